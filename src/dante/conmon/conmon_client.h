#pragma once

// The ConMon client: the stack's entry point to control and monitoring. It connects to the local
// ConMon server, registers monitoring handlers, subscribes to remote devices' channels and sends
// control messages by device name. Everything runs on the stack's thread.

#include "dante/conmon/conmon_types.h"
#include "dante/dapi_core/dapi.h"

struct conmon_client;
struct conmon_client_request;
typedef const conmon_client_request* conmon_client_request_id_t;

typedef void (*conmon_client_response_fn) (conmon_client* client, conmon_client_request_id_t request_id, aud_error_t result);
typedef void (*conmon_client_event_fn) (conmon_client* client);
typedef void (*conmon_client_subscriptions_changed_fn) (conmon_client* client, unsigned count, conmon_client_subscription* const* records);
typedef void (*conmon_client_handle_monitoring_message_fn) (conmon_client* client, uint16_t channel_type, uint16_t direction,
                                                           const conmon_message_head* head, const conmon_message_body_t* body);

struct conmon_client_config
{
    char client_name[DANTE_NAME_LENGTH];
    aud_sockaddr server_address;
    uint16_t ipc_version;
    uint32_t channel_mask;
    uint16_t metering_port;
    uint32_t vendor_broadcast_group;
    uint32_t tolerate_metering_failure;
};

enum : uint32_t
{
    CONMON_CLIENT_STATE_NO_CONNECTION = 0,
    CONMON_CLIENT_STATE_CONNECTING = 1,
    CONMON_CLIENT_STATE_CONNECTED = 2,
    CONMON_CLIENT_STATE_RECONNECT_PENDING = 3,
};

enum : uint32_t
{
    CONMON_DOMAIN_STATE_UNSET = 0,
    CONMON_DOMAIN_STATE_ADHOC = 1,
    CONMON_DOMAIN_STATE_MANAGED = 2,
};

enum : unsigned
{
    CONMON_CLIENT_REQUEST_TIMEOUT_SECONDS = 10,
    CONMON_CLIENT_RX_SUBSCRIPTIONS = 96,
};

conmon_client_config* conmon_client_config_new (const char* client_name);
void conmon_client_config_delete (conmon_client_config* config);
aud_error_t conmon_client_new_dapi (dapi* instance, const conmon_client_config* config, conmon_client** out);
aud_error_t conmon_client_delete (conmon_client* client);
uint32_t conmon_client_set_request_limit (conmon_client* client, uint32_t limit);
void conmon_client_set_context (conmon_client* client, void* context);
void* conmon_client_get_context (const conmon_client* client);
aud_error_t conmon_client_connect (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id);
uint32_t conmon_client_get_state (const conmon_client* client);
const char* conmon_client_state_to_string (uint32_t state);
void conmon_client_set_networks_changed_callback (conmon_client* client, conmon_client_event_fn callback);
void conmon_client_set_dante_device_name_changed_callback (conmon_client* client, conmon_client_event_fn callback);
void conmon_client_set_dns_domain_name_changed_callback (conmon_client* client, conmon_client_event_fn callback);
void conmon_client_set_subscriptions_changed_callback (conmon_client* client, conmon_client_subscriptions_changed_fn callback);
const char* conmon_client_get_dante_device_name (const conmon_client* client);
const char* conmon_client_get_dns_domain_name (const conmon_client* client);
const dante_instance_id* conmon_client_get_instance_id (const conmon_client* client);
const conmon_networks* conmon_client_get_networks (const conmon_client* client);
uint32_t conmon_client_get_domain_state (const conmon_client* client);
aud_error_t conmon_client_send_control_message (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                                const char* device_name, uint16_t head_word, const uint8_t* vendor_id, const uint8_t* body,
                                                uint16_t body_size, const aud_utime* timeout);
aud_error_t conmon_client_register_monitoring_messages (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                                        uint16_t channel_type, uint16_t direction, conmon_client_handle_monitoring_message_fn handler);
aud_error_t conmon_client_subscribe (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                     uint16_t channel_type, const char* device_name);
aud_error_t conmon_client_unsubscribe (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                       uint16_t channel_type, const char* device_name);
aud_error_t conmon_client_subscribe_global (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                            uint16_t channel_type);
const char* conmon_client_device_name_for_instance_id (const conmon_client* client, const dante_instance_id* instance_id);
conmon_client_subscriptions* conmon_client_get_rx_subscriptions (conmon_client* client);
