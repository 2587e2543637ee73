#include "dante/platform_all/linux_gcc/platform_shared/aud_linked_list.h"

void aud_list_insert_head (aud_list* list, aud_list_node* node)
{
    aud_list_remove (node);
    node->list = list;
    node->prev = nullptr;
    node->next = list->head;

    if (list->head != nullptr)
        list->head->prev = node;
    else
        list->tail = node;

    list->head = node;
    list->count++;
}

void aud_list_insert_tail (aud_list* list, aud_list_node* node)
{
    aud_list_remove (node);
    node->list = list;
    node->next = nullptr;
    node->prev = list->tail;

    if (list->tail != nullptr)
        list->tail->next = node;
    else
        list->head = node;

    list->tail = node;
    list->count++;
}

void aud_list_insert_after (aud_list_node* position, aud_list_node* node)
{
    if (position == node)
        return;

    aud_list_remove (node);
    aud_list* list = position->list;
    node->list = list;
    node->prev = position;
    node->next = position->next;

    if (position->next != nullptr)
        position->next->prev = node;
    else
        list->tail = node;

    position->next = node;
    list->count++;
}

aud_list* aud_list_remove (aud_list_node* node)
{
    aud_list* list = node->list;

    if (list == nullptr)
        return nullptr;

    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        list->head = node->next;

    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        list->tail = node->prev;

    node->list = nullptr;
    node->next = nullptr;
    node->prev = nullptr;
    list->count--;
    return list;
}
