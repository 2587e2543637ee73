/*
 * Receives SAP datagrams on a UDP socket and turns them into a list of streams whose SDP
 * descriptions are mirrored in the browse network. An announcement adds a node, refreshes it or
 * replaces an older version, a deletion removes it, and an expiry pass drops streams that have
 * gone silent. With an event loop, the socket and a timer drive this through callbacks; without
 * one, the owner takes the socket from the getter and calls the process function itself. Stop
 * empties the list but keeps the object for another open, while delete also frees it.
 */
#include "dante/dante_browsing_api/db_sap_browse.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_interface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sap_browse_impl
{
    db_sap_browse_node* node_of (aud_list_node* node) { return static_cast<db_sap_browse_node*> (node->data); }

    aud_log_t* log_of (const db_sap_browse* sap) { return sap->env != nullptr ? sap->env->log : nullptr; }

    // A zero time in out counts as no deadline yet, so a caller can fold several deadlines into
    // one value: with 50 s stored, 40 s replaces it and 60 s leaves it alone.
    void set_earlier (aud_utime* out, const aud_utime* time)
    {
        if (out != nullptr && (aud_utime_is_zero (out) || aud_utime_compare (out, time) > 0))
            *out = *time;
    }

    db_sap_browse_node* node_with_hash (db_sap_browse* sap, uint16_t hash)
    {
        for (aud_list_node* node = sap->nodes.head; node != nullptr; node = node->next)
            if (node_of (node)->hash == hash)
                return node_of (node);

        return nullptr;
    }

    // Identifies a stream by its origin id and four address bytes and leaves the version out, so
    // an updated description still finds the node of its predecessor.
    db_sap_browse_node* node_of_stream (db_sap_browse* sap, const sdp_descriptor* descriptor)
    {
        for (aud_list_node* node = sap->nodes.head; node != nullptr; node = node->next)
            if (node_of (node)->origin_id == descriptor->origin_id && std::memcmp (node_of (node)->origin_address, descriptor->origin_address, 4) == 0)
                return node_of (node);

        return nullptr;
    }

    /** Removes the node's descriptor and the node; network changed when the tree changed. */
    void remove_node (db_sap_browse* sap, db_sap_browse_node* node)
    {
        int changed = 0;
        db_browse_network_remove_sdp_on_network (sap->network, 0, 0, node->name, &changed);
        // The list link is embedded in the node, so it has to leave the list before the memory is
        // freed. The tree removal above comes first because it still reads the node's name.
        aud_list_remove (&node->node);
        std::free (node);

        if (changed)
            db_browse_network_fire_network_changed (sap->network);
    }

    void sockets_ready_cb (uint32_t status, int, uint32_t kind, void* user)
    {
        // No deadline is asked for here, since the expiry pass inside the process call sets the
        // timer of sap itself.
        if (status == 0 && kind == AUD_SOCKET_KIND_READ && user != nullptr)
            db_sap_browse_process (static_cast<db_sap_browse*> (user), nullptr);
    }

    void process_timer_cb (uint32_t reason, aud_timer_event* timer)
    {
        auto* sap = static_cast<db_sap_browse*> (aud_timer_event_user (timer));

        if (reason == 0 && sap != nullptr)
            db_sap_browse_node_timeout_process (sap, nullptr);
    }

    void announce (db_sap_browse* sap, const sap_header* header, const uint8_t* text, size_t length)
    {
        aud_utime now {};
        aud_utime_get_for_timing (&now);

        // A known hash is taken as a repeat, so only the time is refreshed and the SDP text is not
        // parsed. A changed description is therefore noticed only when it arrives with a new hash.
        if (db_sap_browse_node* known = node_with_hash (sap, header->hash))
        {
            known->last_heard = now;
            return;
        }

        sdp_parsed_buffer* buffer = nullptr;

        if (sdp_parsed_buffer__new (reinterpret_cast<const char*> (text), (uint32_t) length, &buffer) != AUD_SUCCESS)
            return;

        const sdp_descriptor* descriptor = sdp_parsed_buffer__get (buffer);
        db_sap_browse_node* older = node_of_stream (sap, descriptor);

        // An equal or lower version brings nothing new: with version 5 stored, 4 and 5 are
        // dropped, while 6 goes on to replace it.
        if (older != nullptr && older->origin_version >= descriptor->origin_version)
        {
            sdp_parsed_buffer__delete (buffer);
            return;
        }

        auto* node = static_cast<db_sap_browse_node*> (std::calloc (1, sizeof (db_sap_browse_node)));

        if (node == nullptr)
        {
            sdp_parsed_buffer__delete (buffer);
            return;
        }

        // node_of reads this pointer back, so it must be set before the node enters the list.
        node->node.data = node;
        node->hash = header->hash;
        node->origin_id = descriptor->origin_id;
        node->origin_version = descriptor->origin_version;
        node->origin_family = descriptor->origin_family;
        std::memcpy (node->origin_address, descriptor->origin_address, 4);
        node->last_heard = now;

        // A newer version takes over its predecessor's name, so the stream stays under one name in
        // the tree although its hash has changed. Otherwise the name is the hash in hex: 0x1a2b
        // gives "1a2b", and the longest, "ffff", just fits the five bytes with its terminator.
        if (older != nullptr)
            std::memcpy (node->name, older->name, sizeof (node->name));
        else
            std::snprintf (node->name, sizeof (node->name), "%x", (unsigned) header->hash);

        int changed = 0;

        // The buffer is freed here only if the add fails; after a success it is left to the
        // network. The older node is unlinked only further down, so a failed add leaves it in the
        // list.
        if (db_browse_network_add_sdp_on_network (sap->network, 0, 0, node->name, buffer, &changed) != AUD_SUCCESS)
        {
            std::free (node);
            sdp_parsed_buffer__delete (buffer);
            return;
        }

        if (older != nullptr)
        {
            aud_list_remove (&older->node);
            std::free (older);
        }

        aud_list_insert_tail (&sap->nodes, &node->node);

        if (changed)
            db_browse_network_fire_network_changed (sap->network);
    }

    aud_error_t withdraw (db_sap_browse* sap, const sap_header* header, uint8_t* text, size_t length)
    {
        // A matching hash is enough, and the payload is then not read. Otherwise the payload must
        // parse as SDP, so that the stream can be found by its origin.
        if (db_sap_browse_node* known = node_with_hash (sap, header->hash))
        {
            remove_node (sap, known);
            return AUD_SUCCESS;
        }

        sdp_descriptor descriptor {};

        if (sdp_descriptor_read (&descriptor, reinterpret_cast<char*> (text), length) != AUD_SUCCESS)
        {
            aud_log (log_of (sap), AUD_LOGLEVEL_ERROR, "%s: failed to parse SAP + SDP packet", "db_sap_browse_process");
            return AUD_ERR_INVALIDDATA;
        }

        db_sap_browse_node* node = node_of_stream (sap, &descriptor);

        // A deletion meant for an earlier version is ignored: with version 7 stored, one for 6
        // leaves the node, one for 7 or 8 removes it. A stream that is not in the list also counts
        // as success.
        if (node != nullptr && node->origin_version <= descriptor.origin_version)
            remove_node (sap, node);

        return AUD_SUCCESS;
    }
}

aud_error_t db_sap_browse_new (aud_env* env, db_browse_network* network, db_sap_browse** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* sap = static_cast<db_sap_browse*> (std::calloc (1, sizeof (db_sap_browse)));

    if (sap == nullptr)
        return AUD_ERR_NOMEMORY;

    sap->env = env;
    sap->loop = env != nullptr ? env->event_loop : nullptr;
    sap->network = network;
    // calloc leaves 0 here, which can be a real descriptor on Linux, so the field needs the
    // invalid marker before open or stop tests it.
    sap->socket = AUD_SOCKET_INVALID;

    if (sap->loop != nullptr)
    {
        const aud_error_t result = aud_event_loop_timer_alloc (sap->loop, sap_browse_impl::process_timer_cb, sap, &sap->timer);

        // A missing timer does not fail the creation. Expiry then depends on the passes run by
        // open, by process or directly by the caller.
        if (result != AUD_SUCCESS)
        {
            aud_log (sap_browse_impl::log_of (sap), AUD_LOGLEVEL_ERROR, "%s: Error initialising timer : %s (%d)", "db_sap_browse_new", aud_error_get_description (result),
                     (int) result);
            sap->timer = nullptr;
        }
    }

    *out = sap;
    return AUD_SUCCESS;
}

aud_error_t db_sap_browse_open (db_sap_browse* sap, uint32_t interface_index, const char* group)
{
    const char* function = "db_sap_browse_open";

    if (sap == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_sockaddr group_address {};
    uint32_t group_inaddr = 0;

    // The tests run left to right, so the group text is converted only when it is not null. Port 0
    // will do because this address serves only to join the group; the listening port is set in the
    // local address below.
    if (interface_index == 0 || group == nullptr || aud_inet_aton (group, &group_inaddr) != AUD_SUCCESS
        || aud_sockaddr_init_inet (&group_address, group_inaddr, 0) != AUD_SUCCESS)
    {
        // Index 0 also ends listening: an open socket is closed and its streams are dropped, and
        // the call still returns the parameter error.
        if (interface_index == 0 && aud_socket_is_valid (sap->socket))
            db_sap_browse_stop (sap);

        return AUD_ERR_INVALIDPARAMETER;
    }

    aud_sockaddr local {};
    aud_sockaddr_init_unspec (&local, AUD_FAMILY_INET, DB_SAP_PORT);
    aud_error_t result = AUD_SUCCESS;

    if (! aud_socket_is_valid (sap->socket))
    {
        result = aud_socket_init_datagram (&sap->socket, AUD_FAMILY_INET);

        if (result != AUD_SUCCESS)
        {
            aud_log (sap_browse_impl::log_of (sap), AUD_LOGLEVEL_ERROR, "%s: failed to create aes67 udp socket", function);
            sap->socket = AUD_SOCKET_INVALID;
            return result;
        }
    }

    // Both reuse options have to be set before the bind to count for it; they let other sockets on
    // the host share the SAP port. A failure is only logged as a warning, since the bind decides
    // whether the port can be had.
    if ((result = aud_socket_set_reuse_address (sap->socket, 1)) != AUD_SUCCESS)
        aud_log (sap_browse_impl::log_of (sap), AUD_LOGLEVEL_WARNING, "%s: failed to setopt for reusing aes67 sap address : erronum (%d)", function, (int) result);

    if ((result = aud_socket_set_reuse_port (sap->socket, 1)) != AUD_SUCCESS)
        aud_log (sap_browse_impl::log_of (sap), AUD_LOGLEVEL_WARNING, "%s: failed to setopt for reusing aes67 sap port : erronum (%d)", function, (int) result);

    if ((result = aud_socket_bind (sap->socket, &local)) != AUD_SUCCESS)
    {
        aud_log (sap_browse_impl::log_of (sap), AUD_LOGLEVEL_ERROR, "%s: failed to listen bind() for aes67", function);
        return result;
    }

    aud_interface* interfaces = nullptr;
    unsigned count = 0;

    if ((result = aud_interface_list_with_env (sap->env, &interfaces, &count)) != AUD_SUCCESS)
    {
        aud_errbuf_t text;
        aud_log (sap_browse_impl::log_of (sap), AUD_LOGLEVEL_ERROR, "%s: failed to get interface list: %s (%d)", function, aud_error_message (result, text), (int) result);
        return result;
    }

    const aud_interface* chosen = nullptr;

    for (unsigned i = 0; i < count && chosen == nullptr; ++i)
        if (interfaces[i].index == interface_index)
            chosen = &interfaces[i];

    if (chosen == nullptr)
    {
        aud_interface_list_free (interfaces);
        aud_log (sap_browse_impl::log_of (sap), AUD_LOGLEVEL_ERROR, "%s: failed to get active interface index : %d", function, (int) interface_index);
        return AUD_ERR_NODEV;
    }

    // chosen points into the interface array, so the list may be freed only after the join.
    result = aud_socket_add_membership (sap->socket, &group_address, chosen);
    aud_interface_list_free (interfaces);

    if (result != AUD_SUCCESS)
    {
        aud_errbuf_t text;
        aud_log (sap_browse_impl::log_of (sap), AUD_LOGLEVEL_ERROR, "%s: failed to add membership to interface index %d, %s (%d)", function, (int) interface_index,
                 aud_error_message (result, text), (int) result);
        return result;
    }

    // The socket is registered last, once the bind and the join have succeeded, so an open that
    // fails earlier does not add it to the loop.
    if (sap->loop != nullptr)
        aud_event_loop_socket_update (sap->loop, sap->socket, AUD_SOCKET_KIND_READ, sap_browse_impl::sockets_ready_cb, sap, Dante::Platform::kAddOnly);

    // With no streams in the list, this pass sets the timer one hour ahead.
    db_sap_browse_node_timeout_process (sap, nullptr);
    return AUD_SUCCESS;
}

aud_error_t db_sap_browse_stop (db_sap_browse* sap)
{
    if (sap == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (aud_socket_is_valid (sap->socket))
    {
        // The loop has to let go of the descriptor before it is closed, because the system may
        // give the same number to another file or socket.
        if (sap->loop != nullptr)
            aud_event_loop_socket_update (sap->loop, sap->socket, AUD_SOCKET_KIND_READ, nullptr, nullptr, Dante::Platform::kChangeOnly);

        aud_socket_close (&sap->socket);
        sap->socket = AUD_SOCKET_INVALID;
    }

    if (sap->timer != nullptr)
        aud_timer_event_stop (sap->timer);

    // Each pass removes the current head, so the loop ends with an empty list. Listeners get one
    // change event for each stream whose removal altered the tree.
    while (sap->nodes.head != nullptr)
        sap_browse_impl::remove_node (sap, sap_browse_impl::node_of (sap->nodes.head));

    return AUD_SUCCESS;
}

void db_sap_browse_delete (db_sap_browse* sap)
{
    if (sap == nullptr)
        return;

    db_sap_browse_stop (sap);

    // The timer holds sap as its user pointer, so it must be removed before sap is freed; stop has
    // only halted it.
    if (sap->timer != nullptr)
        aud_timer_event_remove (sap->timer);

    std::free (sap);
}

aud_socket_t db_sap_browse_get_socket (const db_sap_browse* sap)
{
    return sap != nullptr ? sap->socket : AUD_SOCKET_INVALID;
}

aud_error_t db_sap_browse_process (db_sap_browse* sap, aud_utime* next_timeout)
{
    // Goes in as the capacity of the buffer and is then used as the size received.
    size_t length = sizeof (sap->buffer);
    const aud_error_t received = aud_socket_recv (sap->socket, sap->buffer, &length);

    if (received != AUD_SUCCESS)
    {
        aud_log (sap_browse_impl::log_of (sap), AUD_LOGLEVEL_ERROR, "%s: failed to get aes67 socket data - errno - %d", "db_sap_browse_process", (int) received);
        return received;
    }

    // An empty datagram has nothing to parse, but the expiry pass below still runs. A receive or
    // parse error returns before that pass.
    if (length != 0)
    {
        sap_header header {};
        const uint8_t* text = nullptr;
        size_t text_length = 0;

        if (parse_sap_header (sap->buffer, length, &header, &text, &text_length) != AUD_SUCCESS)
        {
            aud_log (sap_browse_impl::log_of (sap), AUD_LOGLEVEL_ERROR, "%s: failed to parse SAP + SDP packet", "db_sap_browse_process");
            return AUD_ERR_INVALIDDATA;
        }

        if (header.message_type == SAP_MESSAGE_ANNOUNCEMENT)
        {
            // Failures inside announce, such as unreadable SDP or lack of memory, are not passed
            // on, so this call still reports success.
            sap_browse_impl::announce (sap, &header, text, text_length);
        }
        else
        {
            // Rebuilds a writable pointer to the same place in the buffer, because the header
            // parser hands back a const one. The text lives in the receive buffer and is
            // overwritten by the next datagram.
            const aud_error_t result = sap_browse_impl::withdraw (sap, &header, sap->buffer + (text - sap->buffer), text_length);

            if (result != AUD_SUCCESS)
                return result;
        }
    }

    db_sap_browse_node_timeout_process (sap, next_timeout);
    return AUD_SUCCESS;
}

aud_error_t db_sap_browse_node_timeout_process (db_sap_browse* sap, aud_utime* next_timeout)
{
    aud_utime now {};
    aud_utime_get_for_timing (&now);
    const aud_utime hour = { DB_SAP_TIMEOUT_SECONDS, 0 };
    // Starts at the latest deadline possible, an hour from now; the streams that remain can only
    // pull it closer.
    aud_utime next = now;
    aud_utime_add (&next, &hour);

    for (aud_list_node* node = sap->nodes.head; node != nullptr;)
    {
        db_sap_browse_node* stream = sap_browse_impl::node_of (node);

        // Only whole seconds are compared: a stream heard at 100.9 s is removed from 3700.0 s on,
        // slightly before its computed deadline of 3700.9 s. A timer firing at that deadline
        // therefore finds the stream expired.
        if (now.tv_sec - stream->last_heard.tv_sec >= DB_SAP_TIMEOUT_SECONDS)
        {
            sap_browse_impl::remove_node (sap, stream);

            // An empty list has no deadline to set. The next announcement that is processed runs
            // this pass again and sets the timer.
            if (sap->nodes.head == nullptr)
                return AUD_SUCCESS;

            // The removed node is freed and its next link is gone, so the walk restarts at the
            // head. Streams seen before are checked again, which leaves the minimum unchanged.
            node = sap->nodes.head;
            continue;
        }

        aud_utime due = stream->last_heard;
        aud_utime_add (&due, &hour);

        if (aud_utime_compare (&due, &next) < 0)
            next = due;

        node = node->next;
    }

    sap->next_timeout = next;
    sap_browse_impl::set_earlier (next_timeout, &next);

    if (sap->timer != nullptr)
        aud_timer_event_update_single (sap->timer, &next, nullptr);

    return AUD_SUCCESS;
}
