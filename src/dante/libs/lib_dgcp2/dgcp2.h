/*
 * Declares the message buffer with its head and heap accessors, and a client that sends requests
 * and reports results to one callback. A caller creates the client, initialises it with a socket,
 * may then turn on keepalives, and from there allocates a request, fills its message and sends it.
 * Replies are read by dgcp2_client_process, run by the owner or by the event loop, and reach the
 * callback as a set of event flags. Requests live inside the client, so pointers to them end with
 * dgcp2_client_delete.
 */
#pragma once

// DGCP2: the request/response datagram protocol of the local CMM service. Messages (a 10- or
// 20-byte head and a body "heap"), their codecs, and the client with its connection state
// machine, request slots and keepalives in both directions.

#include "dante/dante_common/dante_types.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"

enum : uint16_t
{
    DGCP2_PACKET_SIZE = 1472,
    DGCP2_HEAD_SIZE = 10,
    DGCP2_HEAD2_SIZE = 20,
};

enum : uint32_t
{
    DGCP2_HEAD_TYPE_1 = 1,
    DGCP2_HEAD_TYPE_2 = 2,
};

enum : uint16_t
{
    DGCP2_OPCODE_KEEPALIVE = 0,
    DGCP2_OPCODE_CONNECT = 1,
    DGCP2_OPCODE_DISCONNECT = 2,
};

enum : uint16_t
{
    DGCP2_STATUS_REQUEST = 0,
    DGCP2_STATUS_RESPONSE = 1,
    DGCP2_STATUS_EVENT = 2,
    // The client does not take this status as a sign of life: such a message leaves the receive
    // deadline where it was.
    DGCP2_STATUS_NOT_CONNECTED = 129,
};

struct dgcp2_message
{
    uint32_t head_type;
    uint16_t head_size;
    uint16_t max_body_size;
    uint8_t* body;
    uint8_t packet[DGCP2_PACKET_SIZE];
};

uint16_t dgcp2_head_get_size (const uint8_t* head);
uint16_t dgcp2_head_get_seqnum (const uint8_t* head);
uint16_t dgcp2_head_get_opcode (const uint8_t* head);
uint16_t dgcp2_head_get_status (const uint8_t* head);
uint16_t dgcp2_head_get_protocol (const uint8_t* head);
void dgcp2_head_inc_size (uint8_t* head, uint16_t n);
void dgcp2_head_set_seqnum (uint8_t* head, uint16_t seqnum);
void dgcp2_head2_set_instance_id (uint8_t* head2, const dante_instance_id* id);

void dgcp2_message_prepare (dgcp2_message* message, uint32_t head_type);
void dgcp2_message_init_request (dgcp2_message* message, uint16_t protocol, uint16_t opcode);
uint8_t* dgcp2_message_get_packet (dgcp2_message* message);
const uint8_t* dgcp2_message_get_const_packet (const dgcp2_message* message);
uint8_t* dgcp2_message_get_head (dgcp2_message* message);
const uint8_t* dgcp2_message_get_const_head (const dgcp2_message* message);
uint8_t* dgcp2_message_get_head2 (dgcp2_message* message);
uint16_t dgcp2_message_get_head_size (const dgcp2_message* message);
uint16_t dgcp2_message_get_max_body_size (const dgcp2_message* message);
const char* dgcp2_status_to_string (uint16_t status);
aud_error_t dgcp2_status_to_error (uint16_t status);

aud_error_t dgcp2_heap_write_fixed_raw (dgcp2_message* message, uint16_t length, const void* bytes, uint16_t* offset);
aud_error_t dgcp2_heap_read_fixed_raw (const dgcp2_message* message, uint16_t offset, uint16_t length, void* bytes);
aud_error_t dgcp2_heap_write_uint32 (dgcp2_message* message, uint32_t value, uint16_t* offset);
aud_error_t dgcp2_heap_read_uint32 (const dgcp2_message* message, uint16_t offset, uint32_t* value);
aud_error_t dgcp2_heap_write_str (dgcp2_message* message, const char* text, uint16_t* offset);
aud_error_t dgcp2_heap_read_str (const dgcp2_message* message, uint16_t offset, char* buffer, size_t* size);
aud_error_t dgcp2_heap_write_wcs32 (dgcp2_message* message, const uint32_t* text, uint16_t* offset);
aud_error_t dgcp2_heap_read_wcs32 (const dgcp2_message* message, uint16_t offset, uint32_t* characters, size_t* count);

struct dgcp2_array16
{
    uint16_t offset;
    uint16_t count;
    uint8_t* elements;  // big-endian u16 each
};

aud_error_t dgcp2_heap_alloc_array16 (dgcp2_message* message, uint16_t count, dgcp2_array16* out);
aud_error_t dgcp2_heap_get_array16 (const dgcp2_message* message, uint16_t offset, dgcp2_array16* out);

// Client

enum : uint32_t
{
    // Zero has to stay the disconnected state, because a new client is zero-filled and its state
    // is not set separately.
    DGCP2_CLIENT_STATE_DISCONNECTED = 0,
    DGCP2_CLIENT_STATE_CONNECTING = 1,
    DGCP2_CLIENT_STATE_CONNECTED = 2,
    DGCP2_CLIENT_STATE_DISCONNECTING = 3,
};

enum : uint32_t
{
    // Flags combine in one event: a server lost by timeout gives 0x1 | 0x2 = 0x3, a reply that
    // completes a connect gives 0x4 | 0x1 = 0x5.
    DGCP2_CLIENT_EVENT_STATE_CHANGED = 0x1,
    DGCP2_CLIENT_EVENT_CONNECTION_LOST = 0x2,
    DGCP2_CLIENT_EVENT_RESPONSE = 0x4,
    DGCP2_CLIENT_EVENT_SERVER_EVENT = 0x8,
};

struct dgcp2_client;

// One slot of the client's array, lent out by dgcp2_client_allocate_request and not to be freed by
// the caller. The sequence number written into its message on sending is what a reply is matched
// against.
struct dgcp2_client_request
{
    dgcp2_client* client;
    uint32_t index;
    uint32_t in_use;
    dgcp2_message message;
};

struct dgcp2_client_event
{
    uint32_t flags;
    dgcp2_client_request* request;
    // Points at the client's single receive buffer when set. The next datagram overwrites it, so a
    // callback copies what it wants to keep.
    const dgcp2_message* message;
    aud_error_t error;
};

typedef void (*dgcp2_client_event_fn) (dgcp2_client* client, const dgcp2_client_event* event);

dgcp2_client* dgcp2_client_new (aud_env* env, bool use_event_loop, uint32_t head_type, uint32_t request_slots);
aud_error_t dgcp2_client_initialise (dgcp2_client* client, const dante_instance_id* instance_id, aud_socket_t socket, bool connection_protocol,
                                     bool await_disconnect_response, const aud_sockaddr* server);
// Call after dgcp2_client_initialise, since the instance id is copied into the keepalive packet at
// this point.
aud_error_t dgcp2_client_set_keepalives (dgcp2_client* client, uint16_t protocol, const aud_utime* send_period, const aud_utime* receive_timeout);
void dgcp2_client_set_context (dgcp2_client* client, void* context);
void* dgcp2_client_get_context (const dgcp2_client* client);
void dgcp2_client_set_event_cb (dgcp2_client* client, dgcp2_client_event_fn callback);
uint32_t dgcp2_client_get_state (const dgcp2_client* client);
aud_error_t dgcp2_client_allocate_request (dgcp2_client* client, dgcp2_client_request** out);
dgcp2_message* dgcp2_client_request_get_message (dgcp2_client_request* request);
const dgcp2_message* dgcp2_client_request_get_const_message (const dgcp2_client_request* request);
void dgcp2_client_request_cancel (dgcp2_client_request* request);
aud_error_t dgcp2_client_request_send (dgcp2_client_request* request);
// Sends without the state checks and the keepalive postponement that dgcp2_client_request_send
// adds.
aud_error_t dgcp2_client_send_message (dgcp2_client* client, dgcp2_message* message);
aud_error_t dgcp2_client_process (dgcp2_client* client, aud_utime* timeout);
void dgcp2_client_socket_event (uint32_t status, int socket, uint32_t kind, void* user);
void dgcp2_client_delete (dgcp2_client* client);
