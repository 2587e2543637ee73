#pragma once

// The IPC messages exchanged with the local ConMon server: a 10-byte head in host byte order,
// the writers of every request the client sends, the readers of what it receives, and the
// validation every received datagram passes first.

#include "dante/conmon/conmon_types.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_time.h"

enum : uint16_t
{
    CONMON_IPC_HEAD_SIZE = 10,
    CONMON_IPC_BUFFER_SIZE = 6940,
    CONMON_IPC_VERSION = 0x1503,
    CONMON_IPC_STATUS_NO_RESPONSE = 0xF000,
};

enum : uint16_t
{
    CONMON_IPC_OP_KEEPALIVE = 0x0000,
    CONMON_IPC_OP_CONNECT = 0x0100,
    CONMON_IPC_OP_DISCONNECT = 0x0101,
    CONMON_IPC_OP_0200 = 0x0200,
    CONMON_IPC_OP_0210 = 0x0210,
    CONMON_IPC_OP_REGISTER = 0x0300,
    CONMON_IPC_OP_UNREGISTER = 0x0301,
    CONMON_IPC_OP_SUBSCRIBE = 0x0310,
    CONMON_IPC_OP_UNSUBSCRIBE = 0x0311,
    CONMON_IPC_OP_0320 = 0x0320,
    CONMON_IPC_OP_0321 = 0x0321,
    CONMON_IPC_OP_CLEAR_REMOTE = 0x0330,
    CONMON_IPC_OP_SEND_MESSAGE = 0x0400,
    CONMON_IPC_OP_0401 = 0x0401,
    CONMON_IPC_OP_NETWORKS_CHANGED = 0x0500,
    CONMON_IPC_OP_DEVICE_NAME_CHANGED = 0x0501,
    CONMON_IPC_OP_DNS_DOMAIN_NAME_CHANGED = 0x0502,
    CONMON_IPC_OP_LOCAL_MONITORING = 0x0510,
    CONMON_IPC_OP_REMOTE_MONITORING = 0x0511,
    CONMON_IPC_OP_0520 = 0x0520,
    CONMON_IPC_OP_SUBSCRIPTION_CHANGES = 0x0521,
};

enum : uint16_t
{
    CONMON_IPC_STATUS_REQUEST = 0,
    CONMON_IPC_STATUS_RESPONSE = 1,
    CONMON_IPC_STATUS_EVENT = 2,
    CONMON_IPC_STATUS_INVALID_VERSION = 3,
    CONMON_IPC_STATUS_INVALID_SIZE = 4,
    CONMON_IPC_STATUS_INVALID_OPCODE = 5,
    CONMON_IPC_STATUS_INVALID_STATUS = 6,
    CONMON_IPC_STATUS_INVALID_DATA = 7,
    CONMON_IPC_STATUS_NOT_SUPPORTED = 9,
};

struct conmon_client_config;

struct conmon_ipc_connect_response_data
{
    uint16_t server_flags;
    uint32_t server_values[2];
    char device_name[DANTE_NAME_LENGTH];
    char dns_domain_name[256];
    dante_instance_id instance_id;
    conmon_networks networks;
};

uint16_t conmon_ipc_head_version (const uint8_t* message);
uint16_t conmon_ipc_head_length (const uint8_t* message);
uint16_t conmon_ipc_head_seqnum (const uint8_t* message);
uint16_t conmon_ipc_head_opcode (const uint8_t* message);
uint16_t conmon_ipc_head_status (const uint8_t* message);
void conmon_ipc_set_seqnum (uint8_t* message, uint16_t seqnum);
void conmon_ipc_set_status (uint8_t* message, uint16_t status);

/** Each writer returns the length of the request it wrote (0 when refused). */
uint16_t conmon_ipc_write_connect_request (uint8_t* buffer, uint16_t version, uint16_t seqnum, const char* client_name, uint16_t keepalive);
uint16_t conmon_ipc_write_disconnect_request (uint8_t* buffer, uint16_t version, uint16_t seqnum);
uint16_t conmon_ipc_write_clear_remote_request (uint8_t* buffer, uint16_t version, uint16_t seqnum);
uint16_t conmon_ipc_write_register_messages_request (uint8_t* buffer, uint16_t version, uint16_t seqnum, int register_flag, uint16_t channel_type,
                                                     uint16_t direction, uint16_t port);
uint16_t conmon_ipc_write_subscribe_request (uint8_t* buffer, uint16_t version, uint16_t seqnum, uint16_t channel_type, const char* device_name, uint16_t port);
uint16_t conmon_ipc_write_unsubscribe_request (uint8_t* buffer, uint16_t version, uint16_t seqnum, uint16_t channel_type, const char* device_name, uint16_t port);
uint16_t conmon_ipc_write_send_message (uint8_t* buffer, uint16_t version, uint16_t seqnum, uint16_t channel_type, const aud_utime* timeout,
                                        const char* device_name, uint16_t head_word, const uint8_t* vendor_id, const uint8_t* body, uint16_t body_size);

/** Readers take a message that passed validation. */
void conmon_ipc_read_connect_response_data (const uint8_t* message, uint16_t length, conmon_ipc_connect_response_data* data);
uint16_t conmon_ipc_read_networks_changed (const uint8_t* message, uint16_t length, conmon_networks* networks);
void conmon_ipc_read_subscription_changes (const uint8_t* message, uint16_t length, uint16_t* kind, uint16_t* count);
aud_error_t conmon_ipc_read_subscription_change (const uint8_t* message, uint16_t length, unsigned index, conmon_client_subscription* out);
/** The status code of the first fault, or 0. */
uint16_t conmon_ipc_validate (const uint8_t* message, size_t size);
aud_error_t conmon_ipc_status_to_error (uint16_t status);
const char* conmon_ipc_status_to_string (uint16_t status);
