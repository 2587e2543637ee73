#pragma once

// The ConMon client's own receive channels (metering, serial, vendor_broadcast), with the check
// of where each datagram came from and the window that drops copies arriving within 2 s.

#include "dante/conmon/conmon_types.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_interface.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"

struct conmon_message_window_entry
{
    uint16_t seqnum;
    dante_instance_id instance_id;
    uint32_t networks;
    aud_utime received;
};

struct conmon_message_window
{
    unsigned count;
    unsigned lifetime_seconds;
    unsigned next;
    conmon_message_window_entry* entries;
};

conmon_message_window* conmon_message_window_new (unsigned count, unsigned lifetime_seconds);
void conmon_message_window_delete (conmon_message_window* window);
/** 1 for a new message, 0 for a duplicate. */
int conmon_message_window_add (conmon_message_window* window, const dante_instance_id* instance_id, uint16_t seqnum, unsigned network_id,
                               const aud_sockaddr* sender, const aud_utime* now);

enum : uint32_t
{
    CONMON_CHANNEL_MODE_REMOTE_UNICAST = 3,
    CONMON_CHANNEL_MODE_REMOTE_MULTICAST = 4,
};

struct conmon_channel;
struct conmon_channels;
typedef void (*conmon_channel_message_fn) (conmon_channel* channel, const conmon_message_head* head, void* user);

struct conmon_channel
{
    conmon_channels* set;
    uint16_t channel_type;
    uint32_t mode;
    conmon_endpoint_addresses unicast_addresses;
    bool enabled;
    uint16_t unicast_port;
    uint16_t multicast_port;
    aud_sockaddr multicast_group;
    aud_interface loopback;
    aud_socket_t normal_socket;
    aud_socket_t alternate_socket;
    uint32_t joined[CONMON_MAX_NETWORKS];
    conmon_channel_message_fn callback;
    void* user;
    conmon_message_window* window;
    uint8_t buffer[CONMON_MESSAGE_MAX_SIZE];
    uint16_t received_size;
};

struct conmon_channels
{
    aud_env* env;
    char* errbuf;
    const aud_interface* interfaces;
    const conmon_networks* networks;
    dante_instance_id instance_id;
    bool multicast_loopback;
    bool validate_interface_index;
    conmon_channel* channels[CONMON_NUM_CHANNEL_TYPES];
};

conmon_channels* conmon_channels_new (aud_env* env, char* errbuf, const aud_interface* interfaces, const conmon_networks* networks, uint32_t type_mask,
                                      bool multicast_loopback);
void conmon_channels_delete (conmon_channels* set);
void conmon_channels_set_instance_id (conmon_channels* set, const dante_instance_id* id);
conmon_channel* conmon_channels_get_channel (conmon_channels* set, uint16_t channel_type);
void conmon_channels_set_channel_enabled (conmon_channels* set, uint16_t channel_type, bool enabled);
void conmon_channels_set_validate_interface_index (conmon_channels* set, bool validate);
void conmon_channels_on_address_change (conmon_channels* set);
aud_error_t conmon_channel_initialise_remote_unicast (conmon_channel* channel, uint16_t port);
aud_error_t conmon_channel_initialise_remote_multicast (conmon_channel* channel, uint16_t multicast_port, uint32_t group);
uint16_t conmon_channel_get_channel_type (const conmon_channel* channel);
uint16_t conmon_channel_get_unicast_port (const conmon_channel* channel);
void conmon_channel_set_message_callback (conmon_channel* channel, conmon_channel_message_fn callback, void* user);
void conmon_channel_handle_message (uint32_t status, int socket, uint32_t kind, void* user);
/** The body of the message last handed on (the bytes after its head). */
const uint8_t* conmon_channel_last_body (const conmon_channel* channel);
