#pragma once

// The intrusive doubly linked list that every module of the stack uses for its collections.

#include <cstdint>

struct aud_list;

struct aud_list_node
{
    void* data;
    aud_list* list;
    aud_list_node* next;
    aud_list_node* prev;
};

struct aud_list
{
    uint32_t count;
    aud_list_node* head;
    aud_list_node* tail;
};

void aud_list_insert_head (aud_list* list, aud_list_node* node);
void aud_list_insert_tail (aud_list* list, aud_list_node* node);
void aud_list_insert_after (aud_list_node* position, aud_list_node* node);
/** Unlinks the node; the list it was in, or null. */
aud_list* aud_list_remove (aud_list_node* node);
