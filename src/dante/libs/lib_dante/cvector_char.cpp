#include "dante/libs/lib_dante/cvector_char.h"

#include <cstdlib>
#include <cstring>

const vector_char_funcs k_vector_char_funcs = {
    vector_char__delete, vector_char__is_empty, vector_char__size, vector_char__capacity, vector_char__at,
    vector_char__insert, vector_char__erase, vector_char__reserve, vector_char__resize, vector_char__shrink_to_fit,
    vector_char__insert_bulk, vector_char__erase_bulk, vector_char__clear, vector_char__assign,
};

namespace
{
    int set_capacity (vector_char* vector, size_t capacity)
    {
        char* storage = static_cast<char*> (std::realloc (vector->data, capacity));

        if (storage == nullptr && capacity != 0)
            return 0;

        vector->data = storage;
        vector->capacity = capacity;
        return 1;
    }
}

void vector_char__init (vector_char* vector)
{
    vector->data = nullptr;
    vector->capacity = 0;
    vector->size = 0;
    vector->funcs = &k_vector_char_funcs;
}

void vector_char__delete (vector_char** vector)
{
    if (vector == nullptr || *vector == nullptr)
        return;

    std::free ((*vector)->data);
    std::free (*vector);
    *vector = nullptr;
}

int vector_char__is_empty (const vector_char* vector) { return vector->size == 0; }
size_t vector_char__size (const vector_char* vector) { return vector->size; }
size_t vector_char__capacity (const vector_char* vector) { return vector->capacity; }
char* vector_char__at (vector_char* vector, size_t index) { return vector->data + index; }

int vector_char__insert_bulk (vector_char* vector, size_t position, const char* bytes, size_t length)
{
    if (vector->size + length > vector->capacity && ! set_capacity (vector, vector->size + length))
        return 0;

    if (position > vector->size)
        position = vector->size;

    std::memmove (vector->data + position + length, vector->data + position, vector->size - position);

    if (length != 0)
        std::memcpy (vector->data + position, bytes, length);

    vector->size += length;
    return 1;
}

int vector_char__insert (vector_char* vector, size_t position, char byte)
{
    return vector_char__insert_bulk (vector, position, &byte, 1);
}

void vector_char__erase_bulk (vector_char* vector, size_t position, size_t count)
{
    std::memmove (vector->data + position, vector->data + position + count, vector->size - position - count);
    vector->size -= count;
}

void vector_char__erase (vector_char* vector, size_t position)
{
    vector_char__erase_bulk (vector, position, 1);
}

int vector_char__reserve (vector_char* vector, size_t n)
{
    return n <= vector->capacity ? 1 : set_capacity (vector, n);
}

int vector_char__resize (vector_char* vector, size_t n)
{
    if (n > vector->capacity && ! set_capacity (vector, n))
        return 0;

    vector->size = n;
    return 1;
}

int vector_char__shrink_to_fit (vector_char* vector)
{
    if (vector->size == 0)
    {
        std::free (vector->data);
        vector->data = nullptr;
        vector->capacity = 0;
        return 1;
    }

    return set_capacity (vector, vector->size);
}

void vector_char__clear (vector_char* vector)
{
    if (vector->data == nullptr)
        return;

    std::free (vector->data);
    vector->data = nullptr;
    vector->size = 0;
    vector->capacity = 0;
}

int vector_char__assign (vector_char* vector, const char* bytes, size_t length)
{
    if (vector->capacity != 0 && vector->capacity != length)
    {
        std::free (vector->data);
        vector->data = nullptr;
        vector->capacity = 0;
        vector->size = 0;
    }

    if (length > vector->capacity && ! set_capacity (vector, length))
        return 0;

    if (length != 0)
        std::memcpy (vector->data, bytes, length);

    vector->size = length;
    return 1;
}
