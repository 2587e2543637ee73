#pragma once

// ConMon values shared by the client, its IPC codec and its receive channels: channel types,
// the 24-byte message head, endpoint addresses, the networks the local server sees, and the
// records of subscriptions to remote devices.

#include "dante/dante_common/dante_types.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_sockaddr.h"

enum : uint16_t
{
    CONMON_CHANNEL_TYPE_CONTROL = 0,
    CONMON_CHANNEL_TYPE_METERING = 1,
    CONMON_CHANNEL_TYPE_STATUS = 2,
    CONMON_CHANNEL_TYPE_BROADCAST = 3,
    CONMON_CHANNEL_TYPE_LOCAL = 4,
    CONMON_CHANNEL_TYPE_SERIAL = 5,
    CONMON_CHANNEL_TYPE_KEEPALIVE = 6,
    CONMON_CHANNEL_TYPE_VENDOR_BROADCAST = 7,
    CONMON_CHANNEL_TYPE_MONITORING = 8,
    CONMON_NUM_CHANNEL_TYPES = 9,
};

enum : uint16_t
{
    CONMON_DIRECTION_LOCAL = 0,
    CONMON_DIRECTION_REMOTE = 1,
};

enum : uint16_t
{
    CONMON_MESSAGE_HEAD_SIZE = 24,
    CONMON_MESSAGE_MAX_SIZE = 1472,
    CONMON_MESSAGE_MAX_BODY_SIZE = 1448,
    CONMON_MESSAGE_MAX_BODY_SIZE_MANAGED = 1320,
};

/** The 24-byte head in its wire layout (big-endian fields). */
struct conmon_message_head
{
    uint8_t bytes[CONMON_MESSAGE_HEAD_SIZE];
};

typedef uint8_t conmon_message_body_t;
typedef uint8_t conmon_vendor_id_t[8];

/** The 8 ASCII bytes "Vivavazo". */
extern const uint8_t* const CONMON_VENDOR_ID_VIVAVAZO;

uint16_t conmon_message_head_get_head_word (const conmon_message_head* head);
uint16_t conmon_message_head_get_size (const conmon_message_head* head);
uint16_t conmon_message_head_get_seqnum (const conmon_message_head* head);
uint16_t conmon_message_head_get_body_size (const conmon_message_head* head);
void conmon_message_head_get_instance_id (const conmon_message_head* head, dante_instance_id* id);
const uint8_t* conmon_message_head_get_vendor_id (const conmon_message_head* head);
const char* conmon_channel_type_to_string (uint16_t channel_type);
const char* conmon_error_message (aud_error_t error, char* buffer);

enum { CONMON_MAX_NETWORKS = 2 };

struct conmon_endpoint_address
{
    uint32_t address;  // network order
    uint16_t port;
    uint16_t pad;
};

struct conmon_endpoint_addresses
{
    uint16_t count;
    uint16_t valid_mask;
    conmon_endpoint_address entries[CONMON_MAX_NETWORKS];
};

int conmon_endpoint_addresses_compare (const conmon_endpoint_addresses* a, const conmon_endpoint_addresses* b);
char* conmon_endpoint_addresses_to_string (const conmon_endpoint_addresses* addresses, char* buffer, size_t size);

/** One network as the local server reports it (the newer record's layout). */
struct conmon_network
{
    char interface_name[64];
    uint32_t interface_index;
    uint32_t attribute_a;
    uint16_t attribute_b;
    uint8_t mac[6];
    uint8_t addresses[16];  // the IPv4 address (network order) in the second word
    uint32_t attribute_c;
};

struct conmon_networks
{
    uint16_t count;
    conmon_network networks[CONMON_MAX_NETWORKS];
};

/** The network's IPv4 address in network order. */
uint32_t conmon_network_get_address (const conmon_network* network);

// Subscriptions to remote devices

enum : uint32_t
{
    CONMON_SUBSCRIPTION_FLAG_CHANNEL_TYPE = 0x0001,
    CONMON_SUBSCRIPTION_FLAG_DEVICE_NAME = 0x0002,
    CONMON_SUBSCRIPTION_FLAG_PORT = 0x0004,
    CONMON_SUBSCRIPTION_FLAG_INSTANCE_ID = 0x0008,
    CONMON_SUBSCRIPTION_FLAG_ADDRESSES = 0x0010,
    CONMON_SUBSCRIPTION_FLAG_RX = 0x0020,
};

struct conmon_client_subscription
{
    uint32_t flags;
    uint16_t channel_type;
    char device_name[DANTE_NAME_LENGTH];
    uint16_t port;
    dante_instance_id instance_id;
    conmon_endpoint_addresses addresses;
    aud_sockaddr socket_addresses[CONMON_MAX_NETWORKS];
    uint16_t rx_status;
    uint16_t connections_available;
    uint16_t connections_active;
};

struct conmon_client_subscription_key
{
    uint16_t channel_type;
    const char* device_name;
    uint16_t port;
};

const char* conmon_client_subscription_get_device_name (const conmon_client_subscription* subscription);
const dante_instance_id* conmon_client_subscription_get_instance_id (const conmon_client_subscription* subscription);
const conmon_endpoint_addresses* conmon_client_subscription_get_addresses (const conmon_client_subscription* subscription);
uint16_t conmon_client_subscription_get_rxstatus (const conmon_client_subscription* subscription);
void conmon_client_subscription_clear (conmon_client_subscription* subscription);
void conmon_client_subscription_initialise_rx (conmon_client_subscription* subscription, const conmon_client_subscription_key* key, uint16_t rx_status);
int conmon_client_subscription_set_instance_id (conmon_client_subscription* subscription, const dante_instance_id* id);
int conmon_client_subscription_set_addresses (conmon_client_subscription* subscription, const conmon_endpoint_addresses* addresses);
int conmon_client_subscription_set_status (conmon_client_subscription* subscription, uint16_t rx_status);
int conmon_client_subscription_set_connections_available (conmon_client_subscription* subscription, uint16_t available);
int conmon_client_subscription_set_connections_active (conmon_client_subscription* subscription, uint16_t active);
void conmon_client_subscription_update_sockaddrs (conmon_client_subscription* subscription);
bool conmon_client_subscription_equals (const conmon_client_subscription* a, const conmon_client_subscription* b);

struct conmon_client_subscriptions
{
    unsigned size;
    conmon_client_subscription* records;
};

conmon_client_subscriptions* conmon_client_subscriptions_new (unsigned n);
void conmon_client_subscriptions_delete (conmon_client_subscriptions* list);
unsigned conmon_client_subscriptions_size (const conmon_client_subscriptions* list);
conmon_client_subscription* conmon_client_subscriptions_subscription_at_index (conmon_client_subscriptions* list, unsigned index);
conmon_client_subscription* conmon_client_subscriptions_get_rx_subscription (conmon_client_subscriptions* list, const conmon_client_subscription_key* key);
conmon_client_subscription* conmon_client_subscriptions_get_rx_subscription_ignore_port (conmon_client_subscriptions* list,
                                                                                        const conmon_client_subscription_key* key);
aud_error_t conmon_client_subscriptions_add_rx_subscription (conmon_client_subscriptions* list, const conmon_client_subscription_key* key,
                                                             uint16_t rx_status, conmon_client_subscription** out);
void conmon_client_subscriptions_remove_subscription (conmon_client_subscription* subscription);
void conmon_client_subscriptions_clear (conmon_client_subscriptions* list);
