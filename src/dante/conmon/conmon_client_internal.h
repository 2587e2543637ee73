#pragma once

// The parts of the ConMon client shared by its core, its link to the local server and its ad-hoc
// back end; not for use outside the client.

#include "dante/conmon/conmon_channels.h"
#include "dante/conmon/conmon_client.h"
#include "dante/conmon/conmon_ipc.h"

struct conmon_client_request
{
    uint32_t in_use;
    uint32_t local;
    uint16_t seqnum;
    uint16_t opcode;
    uint16_t ddp_request_id;
    conmon_client_response_fn callback;
    aud_utime sent;
};

struct conmon_client_local
{
    aud_env* env;
    conmon_client* client;
    aud_socket_t socket;
    uint32_t state;
    uint16_t seqnum;
    conmon_client_request connect;
};

struct conmon_client_adhoc
{
    aud_env* env;
    char* errbuf;
    conmon_client* client;
    conmon_client_local* local;
};

struct conmon_client_domain;

struct conmon_client
{
    aud_env* env;
    aud_errbuf_t errbuf;
    dapi_component* component;
    bool owns_component;
    conmon_client_config config;
    conmon_channels* channels;
    conmon_client_local* local;
    conmon_client_adhoc* adhoc;
    conmon_client_domain* domain;  // the back end in a managed domain
    conmon_ipc_connect_response_data server;  // what the server told at connect and since
    aud_interface interfaces[CONMON_MAX_NETWORKS];
    uint32_t domain_state;
    uint64_t max_body_size;
    const char* current_sender_name;
    const conmon_message_head* current_sender_head;
    uint32_t request_limit;
    uint32_t outstanding;
    uint32_t next_slot;
    conmon_client_request* requests;
    uint32_t request_count;
    aud_timer_event* request_timer;
    conmon_client_subscriptions* rx_subscriptions;
    void* context;
    conmon_client_event_fn networks_changed;
    conmon_client_event_fn device_name_changed;
    conmon_client_event_fn dns_domain_name_changed;
    conmon_client_subscriptions_changed_fn subscriptions_changed;
    conmon_client_handle_monitoring_message_fn handlers[CONMON_NUM_CHANNEL_TYPES][2];
    uint8_t request_buffer[CONMON_IPC_BUFFER_SIZE];
    uint8_t receive_buffer[CONMON_IPC_BUFFER_SIZE];
};

aud_log_t* conmon_client_log (const conmon_client* client);
aud_env* conmon_client_get_env (conmon_client* client);
char* conmon_client_get_errbuf (conmon_client* client);
dapi_component* conmon_client_get_component (conmon_client* client);
const conmon_client_config* conmon_client_get_config (const conmon_client* client);
uint8_t* conmon_client_get_request_buffer (conmon_client* client);
uint16_t conmon_client_get_server_flags (const conmon_client* client);
const dante_domain_uuid* conmon_client_get_domain_uuid (const conmon_client* client);
void conmon_client_set_config_ipc_version (conmon_client* client, uint16_t version);
conmon_client_request* conmon_client_acquire_local_handle (conmon_client* client);
conmon_client_request* conmon_client_acquire_domain_handle (conmon_client* client);
void conmon_client_release_handle (conmon_client* client, conmon_client_request* request);
conmon_client_request_id_t conmon_client_get_handle_id (const conmon_client_request* request);
conmon_client_request* conmon_client_handle_for_ddp_request_id (conmon_client* client, uint16_t ddp_request_id);
void conmon_client_fire_response (conmon_client* client, conmon_client_request* request, aud_error_t result);
/** Arms the time-out check after a tracked request went out. */
void conmon_client_request_sent (conmon_client* client, conmon_client_request* request);
aud_error_t conmon_client_pre_connect (conmon_client* client);
void conmon_client_on_local_disconnected (conmon_client* client);
void conmon_client_set_ipc_connect_response_data (conmon_client* client, const conmon_ipc_connect_response_data* data);
void conmon_client_fire_named_channel_message (conmon_client* client, uint16_t channel_type, uint16_t direction, const char* sender,
                                               const conmon_message_head* head);
aud_error_t conmon_client_update_subscription (conmon_client* client, unsigned position, const conmon_client_subscription* record);
void conmon_client_handle_message (conmon_channel* channel, const conmon_message_head* head, void* user);
/** Applies the subscription changes of an IPC message; the number of changed records in out. */
unsigned conmon_client_handle_subscriptions (conmon_client* client, const uint8_t* message, uint16_t length, conmon_client_subscription** out);

aud_error_t conmon_client_local_new (conmon_client* client, conmon_client_local** out);
void conmon_client_local_delete (conmon_client_local* local);
aud_error_t conmon_client_local_connect (conmon_client_local* local, conmon_client_response_fn callback);
aud_error_t conmon_client_local_disconnect (conmon_client_local* local);
uint32_t conmon_client_local_get_state (const conmon_client_local* local);
conmon_client_request* conmon_client_local_get_connection_req_handle (conmon_client_local* local);
aud_error_t conmon_client_local_send_message (conmon_client_local* local, uint8_t* request, uint16_t length);
aud_error_t conmon_client_local_send_message_with_handler (conmon_client_local* local, conmon_client_response_fn callback,
                                                         conmon_client_request_id_t* request_id, uint8_t* request, uint16_t length);
aud_error_t conmon_client_local_process_sockets (conmon_client_local* local, uint8_t* buffer, size_t* size);
aud_error_t conmon_client_process_sockets_inner (conmon_client* client);

aud_error_t conmon_client_adhoc_new (conmon_client* client, conmon_client_local* local, conmon_client_adhoc** out);
void conmon_client_adhoc_delete (conmon_client_adhoc* adhoc);
aud_error_t conmon_client_adhoc_send_control_message (conmon_client_adhoc* adhoc, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                                      const char* device_name, uint16_t head_word, const uint8_t* vendor_id, const uint8_t* body,
                                                      uint16_t body_size, const aud_utime* timeout);
aud_error_t conmon_client_adhoc_register_monitoring_messages (conmon_client_adhoc* adhoc, conmon_client_response_fn callback,
                                                              conmon_client_request_id_t* request_id, uint16_t channel_type, uint16_t direction, uint16_t port,
                                                              int enable);
aud_error_t conmon_client_adhoc_subscribe (conmon_client_adhoc* adhoc, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                           uint16_t channel_type, const char* device_name, uint16_t port, int subscribe);
void conmon_client_adhoc_on_domain_changing (conmon_client_adhoc* adhoc);
void conmon_client_adhoc_on_domain_changed (conmon_client_adhoc* adhoc);
