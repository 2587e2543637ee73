#pragma once

// A growable byte vector reached through its operations table.

#include <cstddef>

struct vector_char;

struct vector_char_funcs
{
    void (*del) (vector_char** vector);
    int (*is_empty) (const vector_char* vector);
    size_t (*size) (const vector_char* vector);
    size_t (*capacity) (const vector_char* vector);
    char* (*at) (vector_char* vector, size_t index);
    int (*insert) (vector_char* vector, size_t position, char byte);
    void (*erase) (vector_char* vector, size_t position);
    int (*reserve) (vector_char* vector, size_t n);
    int (*resize) (vector_char* vector, size_t n);
    int (*shrink_to_fit) (vector_char* vector);
    int (*insert_bulk) (vector_char* vector, size_t position, const char* bytes, size_t length);
    void (*erase_bulk) (vector_char* vector, size_t position, size_t count);
    void (*clear) (vector_char* vector);
    int (*assign) (vector_char* vector, const char* bytes, size_t length);
};

struct vector_char
{
    char* data;
    size_t capacity;
    size_t size;
    const vector_char_funcs* funcs;
};

extern const vector_char_funcs k_vector_char_funcs;

void vector_char__init (vector_char* vector);
void vector_char__delete (vector_char** vector);
int vector_char__is_empty (const vector_char* vector);
size_t vector_char__size (const vector_char* vector);
size_t vector_char__capacity (const vector_char* vector);
char* vector_char__at (vector_char* vector, size_t index);
int vector_char__insert (vector_char* vector, size_t position, char byte);
void vector_char__erase (vector_char* vector, size_t position);
int vector_char__reserve (vector_char* vector, size_t n);
int vector_char__resize (vector_char* vector, size_t n);
int vector_char__shrink_to_fit (vector_char* vector);
int vector_char__insert_bulk (vector_char* vector, size_t position, const char* bytes, size_t length);
void vector_char__erase_bulk (vector_char* vector, size_t position, size_t count);
void vector_char__clear (vector_char* vector);
int vector_char__assign (vector_char* vector, const char* bytes, size_t length);
