#include "dante/conmon/conmon_channels.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>

namespace
{
    const char* name_of (const conmon_channel* channel)
    {
        const char* name = conmon_channel_type_to_string (channel->channel_type);
        return name != nullptr ? name : "?";
    }

    aud_log_t* log_of (const conmon_channel* channel)
    {
        return channel->set->env != nullptr ? channel->set->env->log : nullptr;
    }

    bool is_multicast_mode (const conmon_channel* channel) { return channel->mode == CONMON_CHANNEL_MODE_REMOTE_MULTICAST; }

    void close_sockets (conmon_channel* channel)
    {
        aud_event_loop* loop = channel->set->env != nullptr ? channel->set->env->event_loop : nullptr;

        if (aud_socket_is_valid (channel->alternate_socket))
        {
            aud_event_loop_socket_update (loop, channel->alternate_socket, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);
            aud_socket_close (&channel->alternate_socket);
            aud_log (log_of (channel), AUD_LOGLEVEL_DEBUG, "%s(%s/alternate): closed socket\n", "conmon_channel_terminate_sockets", name_of (channel));
        }

        if (aud_socket_is_valid (channel->normal_socket))
        {
            aud_event_loop_socket_update (loop, channel->normal_socket, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);
            aud_socket_close (&channel->normal_socket);
            aud_log (log_of (channel), AUD_LOGLEVEL_DEBUG, "%s(%s/normal): closed socket\n", "conmon_channel_terminate_sockets", name_of (channel));
        }
    }

    aud_error_t open_socket (conmon_channel* channel, aud_socket_t* socket, const char* which, const aud_sockaddr* address, bool port_reuse)
    {
        static const char* function = "conmon_channel_open_sockets";
        aud_errbuf_t text;
        aud_error_t result = aud_socket_init_datagram (socket, AUD_FAMILY_INET);

        if (result != AUD_SUCCESS)
        {
            aud_log (log_of (channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error initialising socket: %s\n", function, name_of (channel), which,
                     aud_error_message (result, text));
            return result;
        }

        if (channel->mode != CONMON_CHANNEL_MODE_REMOTE_UNICAST)
        {
            aud_log (log_of (channel), AUD_LOGLEVEL_DEBUG, "%s(%s/%s): socket is %d, setting socket re-use\n", function, name_of (channel), which, *socket);
            result = aud_socket_set_reuse_address (*socket, 1);

            if (result != AUD_SUCCESS)
                aud_log (log_of (channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error enabling address re-use: %s\n", function, name_of (channel), which,
                         aud_error_message (result, text));
        }

        if (port_reuse)
        {
            result = aud_socket_set_reuse_port (*socket, 1);

            if (result == AUD_ERR_NOTSUPPORTED)
                aud_log (log_of (channel), AUD_LOGLEVEL_NOTICE, "%s(%s/%s): Can't enable port re-use, continuing anyway: %s\n", function, name_of (channel),
                         which, aud_error_message (result, text));
            else if (result != AUD_SUCCESS)
                aud_log (log_of (channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error enabling port re-use: %s\n", function, name_of (channel), which,
                         aud_error_message (result, text));
        }

        aud_log (log_of (channel), AUD_LOGLEVEL_DEBUG, "%s(%s/%s): binding to address 0x%08x:%u\n", function, name_of (channel), which,
                 (unsigned) ntohl (aud_sockaddr_inaddr (address)), (unsigned) aud_sockaddr_port (address));
        result = aud_socket_bind (*socket, address);
        char where[64];

        if (result != AUD_SUCCESS)
        {
            aud_log (log_of (channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error binding to %s: %s", function, name_of (channel), which,
                     aud_sockaddr_to_string (address, where, sizeof (where)), aud_error_message (result, text));
            return result;
        }

        if ((result = aud_socket_set_recv_destination (*socket, 1)) != AUD_SUCCESS)
        {
            aud_log (log_of (channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error enabling recv destination: %s", function, name_of (channel), which,
                     aud_error_message (result, text));
            return result;
        }

        result = aud_event_loop_socket_update (channel->set->env->event_loop, *socket, AUD_SOCKET_KIND_READ, conmon_channel_handle_message, channel, 0);

        if (result != AUD_SUCCESS)
        {
            aud_log (log_of (channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error adding socket to event loop: %s", function, name_of (channel), which,
                     aud_error_message (result, text));
            return result;
        }

        if ((result = aud_socket_set_blocking (*socket, false)) != AUD_SUCCESS)
        {
            aud_log (log_of (channel), AUD_LOGLEVEL_ERROR, "%s(%s/%s): Error making socket non-blocking: %s", function, name_of (channel), which,
                     aud_error_message (result, text));
            return result;
        }

        return AUD_SUCCESS;
    }

    void update_memberships (conmon_channel* channel)
    {
        if (! is_multicast_mode (channel) || channel->set->networks == nullptr)
            return;

        for (unsigned i = 0; i < channel->set->networks->count && i < CONMON_MAX_NETWORKS; ++i)
        {
            const aud_interface* interface = channel->set->interfaces != nullptr ? &channel->set->interfaces[i] : nullptr;
            const uint32_t address = interface != nullptr ? aud_sockaddr_inaddr (&interface->ip_address) : 0;
            const bool up = interface != nullptr && interface->usable != 0;
            aud_log (log_of (channel), AUD_LOGLEVEL_INFO, "%s(%s/%d): link=%s iface=0x%08x join=0x%08x \n", "conmon_channel_update_sockets", name_of (channel),
                     (int) i, up ? "up" : "down", address, channel->joined[i]);

            if (up && address == channel->joined[i])
                continue;

            channel->joined[i] = 0;

            if (! up || address == 0)
                continue;

            const aud_error_t result = aud_socket_add_membership (channel->normal_socket, &channel->multicast_group, interface);

            if (result == AUD_SUCCESS)
            {
                channel->joined[i] = address;
                aud_log (log_of (channel), AUD_LOGLEVEL_INFO, "%s(%s/%d): Added multicast membership\n", "conmon_channel_update_sockets", name_of (channel), (int) i);
            }
            else
            {
                aud_errbuf_t text;
                aud_log (log_of (channel), result == AUD_ERR_ADDRINUSE ? AUD_LOGLEVEL_NOTICE : AUD_LOGLEVEL_ERROR, "%s(%s/%d): Error adding multicast membership: %s\n",
                         "conmon_channel_update_sockets", name_of (channel), (int) i, aud_error_message (result, text));
            }
        }
    }

    void fill_unicast_addresses (conmon_channel* channel)
    {
        channel->unicast_addresses = {};

        if (channel->unicast_port == 0 || channel->set->networks == nullptr)
            return;

        for (unsigned i = 0; i < channel->set->networks->count && i < CONMON_MAX_NETWORKS; ++i)
        {
            channel->unicast_addresses.entries[i].address = conmon_network_get_address (&channel->set->networks->networks[i]);
            channel->unicast_addresses.entries[i].port = channel->unicast_port;
            channel->unicast_addresses.valid_mask |= (uint16_t) (1u << i);
            channel->unicast_addresses.count = (uint16_t) (i + 1);
        }

        char text[64];
        aud_log (log_of (channel), AUD_LOGLEVEL_DEBUG, "%s(%s): unicast channel addresses are %s\n", "conmon_channel_open", name_of (channel),
                 conmon_endpoint_addresses_to_string (&channel->unicast_addresses, text, sizeof (text)));
    }

    aud_error_t open_sockets (conmon_channel* channel)
    {
        aud_log (log_of (channel), AUD_LOGLEVEL_DEBUG, "%s(%s): creating socket\n", "conmon_channel_open_sockets", name_of (channel));
        const bool two = channel->unicast_port != 0 && channel->multicast_port != 0 && channel->unicast_port != channel->multicast_port;
        aud_sockaddr normal {};

        if (channel->multicast_port != 0 && two)
            aud_sockaddr_init_inet (&normal, aud_sockaddr_inaddr (&channel->multicast_group), channel->multicast_port);
        else
            aud_sockaddr_init_unspec (&normal, AUD_FAMILY_INET, channel->multicast_port != 0 ? channel->multicast_port : channel->unicast_port);

        aud_error_t result = open_socket (channel, &channel->normal_socket, "normal", &normal, is_multicast_mode (channel));

        if (result == AUD_SUCCESS && two)
        {
            aud_sockaddr alternate {};
            aud_sockaddr_init_unspec (&alternate, AUD_FAMILY_INET, channel->unicast_port);
            result = open_socket (channel, &channel->alternate_socket, "alternate", &alternate, false);
        }

        if (result != AUD_SUCCESS)
        {
            close_sockets (channel);
            return result;
        }

        aud_log (log_of (channel), AUD_LOGLEVEL_DEBUG, "%s(%s): finished\n", "conmon_channel_open_sockets", name_of (channel));
        update_memberships (channel);
        return AUD_SUCCESS;
    }
}

conmon_channels* conmon_channels_new (aud_env* env, char* errbuf, const aud_interface* interfaces, const conmon_networks* networks, uint32_t type_mask,
                                      bool multicast_loopback)
{
    auto* set = static_cast<conmon_channels*> (std::calloc (1, sizeof (conmon_channels)));

    if (set == nullptr)
        return nullptr;

    set->env = env;
    set->errbuf = errbuf;
    set->interfaces = interfaces;
    set->networks = networks;
    set->multicast_loopback = multicast_loopback;
    set->validate_interface_index = true;

    for (uint16_t type = 0; type < CONMON_NUM_CHANNEL_TYPES; ++type)
    {
        if ((type_mask & (1u << type)) == 0)
            continue;

        auto* channel = static_cast<conmon_channel*> (std::calloc (1, sizeof (conmon_channel)));

        if (channel == nullptr || (channel->window = conmon_message_window_new (32, 2)) == nullptr)
        {
            std::free (channel);
            conmon_channels_delete (set);
            return nullptr;
        }

        channel->set = set;
        channel->channel_type = type;
        channel->enabled = true;
        channel->normal_socket = AUD_SOCKET_INVALID;
        channel->alternate_socket = AUD_SOCKET_INVALID;
        set->channels[type] = channel;
    }

    return set;
}

void conmon_channels_delete (conmon_channels* set)
{
    if (set == nullptr)
        return;

    for (conmon_channel* channel : set->channels)
    {
        if (channel == nullptr)
            continue;

        close_sockets (channel);
        conmon_message_window_delete (channel->window);
        std::free (channel);
    }

    std::free (set);
}

void conmon_channels_set_instance_id (conmon_channels* set, const dante_instance_id* id)
{
    set->instance_id = id != nullptr ? *id : dante_instance_id {};
}

conmon_channel* conmon_channels_get_channel (conmon_channels* set, uint16_t channel_type)
{
    return set != nullptr && channel_type < CONMON_NUM_CHANNEL_TYPES ? set->channels[channel_type] : nullptr;
}

void conmon_channels_set_channel_enabled (conmon_channels* set, uint16_t channel_type, bool enabled)
{
    if (conmon_channel* channel = conmon_channels_get_channel (set, channel_type))
        channel->enabled = enabled;
}

void conmon_channels_set_validate_interface_index (conmon_channels* set, bool validate)
{
    set->validate_interface_index = validate;
}

void conmon_channels_on_address_change (conmon_channels* set)
{
    for (conmon_channel* channel : set->channels)
    {
        if (channel == nullptr)
            continue;

        for (unsigned i = 0; i < CONMON_MAX_NETWORKS; ++i)
            if ((channel->unicast_addresses.valid_mask & (1u << i)) != 0 && set->networks != nullptr && i < set->networks->count)
                channel->unicast_addresses.entries[i].address = conmon_network_get_address (&set->networks->networks[i]);

        update_memberships (channel);
    }
}

aud_error_t conmon_channel_initialise_remote_unicast (conmon_channel* channel, uint16_t port)
{
    aud_log (log_of (channel), AUD_LOGLEVEL_DEBUG, "%s (%s): initialising channel as REMOTE_ANYCAST\n", "conmon_channel_initialise_remote_unicast", name_of (channel));
    channel->mode = CONMON_CHANNEL_MODE_REMOTE_UNICAST;
    channel->unicast_port = port;
    aud_error_t result = aud_interface_get_loopback (&channel->loopback);

    if (result != AUD_SUCCESS)
        return result;

    if ((result = open_sockets (channel)) != AUD_SUCCESS)
        return result;

    aud_sockaddr bound {};
    aud_socket_get_name (channel->normal_socket, &bound);
    channel->unicast_port = aud_sockaddr_port (&bound);
    fill_unicast_addresses (channel);
    return AUD_SUCCESS;
}

aud_error_t conmon_channel_initialise_remote_multicast (conmon_channel* channel, uint16_t multicast_port, uint32_t group)
{
    channel->mode = CONMON_CHANNEL_MODE_REMOTE_MULTICAST;
    aud_log (log_of (channel), AUD_LOGLEVEL_DEBUG, "%s(%s): initialising channel as REMOTE_MULTICAST\n", "conmon_channel_initialise_remote_multicast",
             name_of (channel));
    channel->unicast_port = 0;
    channel->multicast_port = multicast_port;
    aud_sockaddr_init_inet (&channel->multicast_group, group, multicast_port);
    return open_sockets (channel);
}

uint16_t conmon_channel_get_channel_type (const conmon_channel* channel) { return channel->channel_type; }
uint16_t conmon_channel_get_unicast_port (const conmon_channel* channel) { return channel->unicast_port; }

void conmon_channel_set_message_callback (conmon_channel* channel, conmon_channel_message_fn callback, void* user)
{
    channel->callback = callback;
    channel->user = user;
}

const uint8_t* conmon_channel_last_body (const conmon_channel* channel)
{
    return channel->buffer + CONMON_MESSAGE_HEAD_SIZE;
}

void conmon_channel_handle_message (uint32_t status, int socket, uint32_t, void* user)
{
    if (status != 0)
        return;

    auto* channel = static_cast<conmon_channel*> (user);
    conmon_channels* set = channel->set;
    aud_log_t* log = log_of (channel);
    const char* function = "conmon_channel_handle_message";
    aud_log (log, AUD_LOGLEVEL_DEBUG, "\n");
    aud_log (log, AUD_LOGLEVEL_DEBUG, "-------------------------------------------------------\n");
    aud_log (log, AUD_LOGLEVEL_DEBUG, "%s(%s): starting\n", function, name_of (channel));

    aud_recv_destination info {};
    info.flags = AUD_RECV_DESTINATION_SOURCE | AUD_RECV_DESTINATION_ADDRESS | AUD_RECV_DESTINATION_IFINDEX;
    size_t length = sizeof (channel->buffer);
    const aud_error_t result = aud_socket_recv_destination (socket, channel->buffer, &length, &info);

    if (result != AUD_SUCCESS)
    {
        aud_errbuf_t text;
        aud_log (log, AUD_LOGLEVEL_ERROR, "%s(%s) error recving message: %s\n", function, name_of (channel), aud_error_message (result, text));
        return;
    }

    const auto* head = reinterpret_cast<const conmon_message_head*> (channel->buffer);

    if (length < CONMON_MESSAGE_HEAD_SIZE)
    {
        aud_log (log, AUD_LOGLEVEL_ERROR, "%s(%s) receved invalid message: size %u < conmon message head size %d\n", function, name_of (channel),
                 (unsigned) length, (int) CONMON_MESSAGE_HEAD_SIZE);
        return;
    }

    if (conmon_message_head_get_size (head) != length)
    {
        aud_log (log, AUD_LOGLEVEL_ERROR, "%s(%s) receved invalid message: size %u != expected size %d\n", function, name_of (channel), (unsigned) length,
                 (int) conmon_message_head_get_size (head));
        return;
    }

    channel->received_size = (uint16_t) length;
    dante_instance_id sender_id {};
    conmon_message_head_get_instance_id (head, &sender_id);

    if (set->multicast_loopback && dante_instance_id_equals (&sender_id, &set->instance_id))
    {
        aud_log (log, AUD_LOGLEVEL_DEBUG, "%s(%s) recv'ed message from self, ignoring\n", function, name_of (channel));
        return;
    }

    const char* missing = (info.flags & AUD_RECV_DESTINATION_SOURCE) == 0    ? "from"
                        : (info.flags & AUD_RECV_DESTINATION_ADDRESS) == 0   ? "to"
                        : (info.flags & AUD_RECV_DESTINATION_IFINDEX) == 0   ? "index"
                                                                             : nullptr;

    if (missing != nullptr)
    {
        aud_log (log, AUD_LOGLEVEL_ERROR, "%s(%s) error recving message: no '%s' information\n", function, name_of (channel), missing);
        return;
    }

    int network_id = 0;

    if (set->validate_interface_index)
    {
        network_id = -1;

        for (unsigned i = 0; set->networks != nullptr && i < set->networks->count && i < CONMON_MAX_NETWORKS; ++i)
            if (set->networks->networks[i].interface_index == info.interface_index)
                network_id = (int) i;

        if (network_id < 0 && channel->mode == CONMON_CHANNEL_MODE_REMOTE_UNICAST && info.interface_index == channel->loopback.index)
        {
            aud_log (log, AUD_LOGLEVEL_INFO, "%s(%s): mapping localhost index %d to network id 0\n", function, name_of (channel), (int) info.interface_index);
            network_id = 0;
        }

        if (network_id < 0)
        {
            aud_log (log, AUD_LOGLEVEL_ERROR, "%s(%s): error finding network id for interface index %d\n", function, name_of (channel), (int) info.interface_index);
            return;
        }
    }

    if (! channel->enabled)
        return;

    char from[64], to[64];
    aud_log (log, AUD_LOGLEVEL_DEBUG, "%s(%s): got a message (length=%lu from=%s to=%s network_id=%d)\n", function, name_of (channel), (unsigned long) length,
             aud_sockaddr_to_string (&info.source, from, sizeof (from)), aud_sockaddr_to_string (&info.destination, to, sizeof (to)), network_id);
    const bool to_multicast = aud_sockaddr_is_multicast (&info.destination);

    if (is_multicast_mode (channel) && ! to_multicast)
    {
        aud_log (log, AUD_LOGLEVEL_DEBUG, "%s(%s): ignoring unexpected unicast message\n", function, name_of (channel));
        return;
    }

    if (! is_multicast_mode (channel) && to_multicast)
    {
        aud_log (log, AUD_LOGLEVEL_DEBUG, "%s(%s): ignoring unexpected multicast message\n", function, name_of (channel));
        return;
    }

    aud_utime now {};
    aud_utime_get_for_timing (&now);

    if (conmon_message_window_add (channel->window, &sender_id, conmon_message_head_get_seqnum (head), (unsigned) network_id, &info.source, &now))
    {
        if (channel->callback != nullptr)
            channel->callback (channel, head, channel->user);

        aud_log (log, AUD_LOGLEVEL_DEBUG, "%s(%s): finished (new message)\n", function, name_of (channel));
    }
    else
    {
        aud_log (log, AUD_LOGLEVEL_DEBUG, "%s(%s): finished (duplicate message)\n", function, name_of (channel));
    }
}
