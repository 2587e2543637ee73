/*
 * Browses DNS-SD for six kinds of service adverts and keeps a device tree in step with what it
 * finds. A start opens one shared connection and one browse per requested type; each added advert
 * becomes a resolve record that moves from the pending list to the active list and then to the
 * finished list. An answer goes through the type table to a handler that adds to the tree, and a
 * removed advert goes to the matching lost handler. Socket readiness and timers both lead to one
 * processing pass, which runs the DNS-SD callbacks, expires late resolves, starts waiting ones and
 * reports tree changes once.
 */
#include "dante/dante_browsing_api/db_adhoc_browse.h"
#include "dante/libs/lib_dante/text_util.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_string.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The row number is also the bit number in the types mask and the index into the browses array, so
// rows must keep their order. The regtype is compared in full with what DNS-SD reports, trailing
// dot included. The last number is an exclusive name limit: with 32, the longest accepted name has
// 31 characters.
const db_index_info DB_INDEX_INFOS[DB_ADHOC_NUM_TYPES] = {
    { "media device", "_netaudio-arc", "_netaudio-arc._udp.", db_adhoc_browse_media_device_resolved, db_adhoc_browse_media_device_lost, 32 },
    { "media channel", "_netaudio-chan", "_netaudio-chan._udp.", db_adhoc_browse_media_channel_resolved, db_adhoc_browse_media_channel_lost, 64 },
    { "conmon device", "_netaudio-cmc", "_netaudio-cmc._udp.", db_adhoc_browse_conmon_device_resolved, db_adhoc_browse_conmon_device_lost, 32 },
    { "safe mode", "_dante-safe", "_dante-safe._udp.", db_adhoc_browse_safe_mode_device_resolved, db_adhoc_browse_safe_mode_device_lost, 32 },
    { "upgrade mode", "_dante-upgr", "_dante-upgr._udp.", db_adhoc_browse_upgrade_mode_device_resolved, db_adhoc_browse_upgrade_mode_device_lost, 32 },
    { "via device", "_netaudio-via", "_netaudio-via._tcp.", db_adhoc_browse_via_device_resolved, db_adhoc_browse_via_device_lost, 32 },
};

namespace adhoc_browse_impl
{
    // Relies on db_adhoc_browse_add_resolve having pointed node.data at the record that contains
    // the node; nothing else ties a list entry back to its record.
    db_adhoc_resolve* resolve_of (aud_list_node* node) { return static_cast<db_adhoc_resolve*> (node->data); }

    // A browse may be created without an environment, so log calls go through here instead of
    // reading env directly.
    aud_log_t* log_of (const db_adhoc_browse* browse) { return browse->env != nullptr ? browse->env->log : nullptr; }

    /** A TXT value as a terminated text; false when absent (or without '='). */
    bool txt_text (const uint8_t* txt, uint16_t length, const char* key, char* buffer, size_t size)
    {
        // Eight bits are enough, because a TXT string is preceded by a single length byte and
        // cannot exceed 255 bytes.
        uint8_t value_length = 0;
        const void* value = dt_txt_get_value_ptr (length, txt, key, &value_length);

        if (value == nullptr)
            return false;

        // Clips the value so the terminator always fits: a 100-byte value in a 64-byte buffer
        // gives 63 bytes and a zero at index 63. The size must be at least 1, or the subtraction
        // wraps.
        const size_t take = value_length < size - 1 ? value_length : size - 1;
        std::memcpy (buffer, value, take);
        buffer[take] = 0;
        return true;
    }

    // Treats a missing key and an empty value alike. When the key is missing the buffer is not
    // written, so callers may read it only after a true result.
    bool txt_nonempty (const uint8_t* txt, uint16_t length, const char* key, char* buffer, size_t size)
    {
        return txt_text (txt, length, key, buffer, size) && buffer[0] != 0;
    }

    /** Releases a resolve (ending its DNS-SD work) into the finished list. */
    void release_resolve (db_adhoc_browse* browse, db_adhoc_resolve* record)
    {
        // A pending record has no ref yet and is merely moved between lists; an active one must
        // end its DNS-SD work first, or an answer could still arrive for a record that is about to
        // be reused or freed.
        if (record->ref != nullptr)
            dt_sd_ref_deallocate (record->ref);

        record->ref = nullptr;
        record->active = 0;
        aud_list_remove (&record->node);
        aud_list_insert_tail (&browse->finished, &record->node);
    }

    void free_finished (db_adhoc_browse* browse)
    {
        // Reads the head afresh on each turn, because the list node lives inside the record.
        // Unlinking has to come before the free, since it still reads the node.
        while (browse->finished.head != nullptr)
        {
            db_adhoc_resolve* record = resolve_of (browse->finished.head);
            aud_list_remove (&record->node);
            std::free (record);
        }
    }

    // Declared ahead because sockets_ready_cb queues it, while its body uses log_pass_failure,
    // which is defined in between.
    void process_now_cb (uint32_t cause, aud_event_loop*, uint32_t, void* user);

    void sockets_ready_cb (uint32_t status, int, uint32_t, void* user)
    {
        auto* record = static_cast<db_adhoc_socket*> (user);

        // The marker is written by db_adhoc_browse_start_continue, so a record that was not set up
        // there is ignored, as is a readiness event with an error status.
        if (status != 0 || record == nullptr || record->marker != DB_ADHOC_SOCKET_MARKER)
            return;

        // Only notes that data is waiting; the reading itself happens in
        // db_adhoc_browse_process_ready_sockets, which tests this flag and clears it.
        record->ready = 1;
        auto* browse = static_cast<db_adhoc_browse*> (record->owner);

        // A nonzero hook means a pass is already queued, so several readiness events before it
        // runs still lead to one pass.
        if (browse->postproc_hook == 0)
            aud_event_loop_postproc_add (browse->loop, &browse->postproc_hook, process_now_cb, browse);
    }

    void log_pass_failure (db_adhoc_browse* browse, aud_error_t result)
    {
        if (result != AUD_SUCCESS)
        {
            aud_errbuf_t text;
            aud_log (log_of (browse), AUD_LOGLEVEL_ERROR, "Error processing fdset: %s\n", aud_error_message (result, text));
        }
    }

    void process_now_cb (uint32_t cause, aud_event_loop*, uint32_t, void* user)
    {
        auto* browse = static_cast<db_adhoc_browse*> (user);
        // Cleared before the work starts, so that a readiness event after this point can queue the
        // next pass. It is also cleared when a nonzero cause means that no pass is run.
        browse->postproc_hook = 0;

        if (cause == 0)
            log_pass_failure (browse, db_adhoc_browse_process_ready_sockets (browse, nullptr));
    }

    // Fires at the deadline of the oldest active resolve. The socket need not be ready then: the
    // pass simply skips reading and goes on to expire late resolves and start waiting ones.
    void process_timer_cb (uint32_t, aud_timer_event* timer)
    {
        auto* browse = static_cast<db_adhoc_browse*> (aud_timer_event_user (timer));
        log_pass_failure (browse, db_adhoc_browse_process_ready_sockets (browse, nullptr));
    }

    void delayed_start_cb (uint32_t, aud_timer_event* timer)
    {
        // The result can be dropped, because db_adhoc_browse_start_continue logs its own failures
        // and returns the browse to the stopped state when DNS-SD refuses.
        db_adhoc_browse_start_continue (static_cast<db_adhoc_browse*> (aud_timer_event_user (timer)));
    }

    // Receives the answer for one active record. An error or an answer from the expected interface
    // ends the resolve; an answer from another interface leaves it running until a better one
    // comes or its deadline passes.
    void db_dnssd_resolve (dt_sd_ref*, uint32_t, uint32_t interface_index, dt_sd_error error, const char*, const char* host_target, uint16_t port,
                           uint16_t txt_length, const uint8_t* txt, void* context)
    {
        auto* record = static_cast<db_adhoc_resolve*> (context);
        db_adhoc_browse* browse = record->owner;
        const char* function = "db_dnssd_resolve";

        if (error != DT_SD_NO_ERROR)
        {
            aud_log (log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Error resolving '%s' using socket %d (dns error=%d)\n", function, record->name,
                     record->socket.socket, (int) error);
        }
        else
        {
            if (record->network < browse->config.num_networks)
            {
                // A network number below num_networks is a configured network, whose answers must
                // come from its own interface. The number num_networks itself stands for loopback:
                // with two networks, a record with network 2 takes the other branch and is checked
                // against the localhost index.
                const uint32_t wanted = browse->config.interface_indexes[record->network < 2 ? record->network : 1];

                if (interface_index != wanted)
                {
                    aud_log (log_of (browse), AUD_LOGLEVEL_WARNING, "%s: ignoring resolve for %s on interface %u (not %u)", function, record->name,
                             (unsigned) interface_index, (unsigned) wanted);
                    // Leaves the record on the active list with its ref intact, so the right
                    // interface can still answer.
                    return;
                }
            }
            else if (interface_index != browse->localhost.index)
            {
                return;
            }

            aud_log (log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Resolved '%s' on network %u using socket %d (device_fqdn=%s port=%d)\n", function,
                     record->name, (unsigned) record->network, record->socket.socket, host_target, (int) ntohs (port));
            // The port arrives in network byte order, so ntohs is needed: the bytes 0x12 0x34 mean
            // 4660, but read unconverted on a little-endian host they give 13330. The handler must
            // run before the reset below, because it reads the record's name and network.
            DB_INDEX_INFOS[record->type_index].resolved (record, host_target, ntohs (port), txt_length, txt);
        }

        // A resolve ends with its first answer from the right interface.
        if (record->active)
        {
            // Ends only this resolve. The ref was made on the shared connection, which stays open
            // for the browses and the other resolves.
            dt_sd_ref_deallocate (record->ref);
            record->ref = nullptr;
            record->active = 0;
        }

        // Wipes the identity so a finished record no longer names a service. It waits on the
        // finished list, where db_adhoc_browse_add_resolve may pick it up again before the pass
        // ends.
        record->network = 0;
        record->type_index = DB_ADHOC_TYPE_NONE;
        record->name[0] = 0;
        aud_list_remove (&record->node);
        aud_list_insert_tail (&browse->finished, &record->node);
    }

    // Moves records from pending to active while the limit allows. It returns success if at least
    // one resolve started or nothing needed starting, and otherwise the last error met.
    aud_error_t adhoc_browse_start_pending_resolves (db_adhoc_browse* browse)
    {
        aud_error_t last = AUD_SUCCESS;
        bool started = false;

        // With a limit of 3, two active and five pending records, one resolve starts and four keep
        // waiting. Each path through the body takes the head off the pending list, which is what
        // makes the loop end even when resolves fail.
        while (browse->active.count < browse->resolve_limit && browse->pending.head != nullptr)
        {
            db_adhoc_resolve* record = resolve_of (browse->pending.head);

            // A record should become active only when it leaves this list, so one that is already
            // active here is released instead of being started twice.
            if (record->active)
            {
                aud_log (log_of (browse), AUD_LOGLEVEL_ERROR, "Error resolving %s: already resolving\n", record->name);
                release_resolve (browse, record);
                last = AUD_ERR_INVALIDSTATE;
                continue;
            }

            // Keeps the subscript at 0 or 1, because the loopback number can be 2 when two
            // networks are configured.
            const uint32_t network = record->network < 2 ? record->network : 1;
            // Goes in holding the shared connection and comes back as the ref of this one resolve.
            // The local copy keeps the call from overwriting browse->connection.
            dt_sd_ref* ref = browse->connection;
            const dt_sd_error error = dt_sd_resolve (browse->loop, &ref, browse->dnssd_flags, browse->config.interface_indexes[network], record->name,
                                                     DB_INDEX_INFOS[record->type_index].regtype, "local", db_dnssd_resolve, record);

            if (error != DT_SD_NO_ERROR)
            {
                aud_log (log_of (browse), AUD_LOGLEVEL_ERROR, "Error resolving %s: %d\n", record->name, (int) error);
                // The record never became active and has no ref, so it is moved directly to the
                // finished list, and the loop tries the next one.
                aud_list_remove (&record->node);
                aud_list_insert_tail (&browse->finished, &record->node);
                last = AUD_ERR_DNSSDFAIL;
                continue;
            }

            record->ref = ref;
            record->socket = browse->shared;
            // Counts from the time taken at the start of the pass. Since each record gets the same
            // timeout and joins the tail of the active list, that list stays in deadline order,
            // and db_adhoc_browse_process_ready_sockets relies on this when it treats the head as
            // the earliest.
            record->deadline = browse->now;
            aud_utime_add (&record->deadline, &browse->config.resolve_timeout);
            aud_utime_normalise (&record->deadline);
            // Set only once the ref and deadline are in place, because the answer callback uses
            // this flag to decide whether there is a ref to end.
            record->active = 1;
            aud_log (log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: resolve '%s' initiated using socket %d\n", "db_resolve_resolve", record->name,
                     record->socket.socket);
            aud_list_remove (&record->node);
            aud_list_insert_tail (&browse->active, &record->node);
            started = true;
        }

        return started ? AUD_SUCCESS : last;
    }

    // Queues a resolve for one advert and tries to start it at once. When the active list is full,
    // the record stays pending until a later call finds a free slot.
    void db_adhoc_browse_add_resolve (db_adhoc_browse* browse, uint32_t network, uint32_t type_index, const char* name)
    {
        db_adhoc_resolve* record = nullptr;

        if (browse->finished.head != nullptr)
        {
            // Reuses a finished record before allocating, so a burst of adverts in one pass
            // recycles memory that would otherwise be freed at its end. It must be unlinked first,
            // because the assignment below also wipes the links in its node.
            record = resolve_of (browse->finished.head);
            aud_list_remove (&record->node);
        }
        else
        {
            record = static_cast<db_adhoc_resolve*> (std::calloc (1, sizeof (db_adhoc_resolve)));

            // When memory runs out the advert is dropped without a resolve, and the browse itself
            // carries on.
            if (record == nullptr)
                return;
        }

        *record = {};
        record->node.data = record;
        record->owner = browse;
        // Marks the record as having no socket yet; zero would not do, as it is a valid
        // descriptor. Starting the resolve replaces this with a copy of the shared socket.
        record->socket.socket = -1;
        record->network = network;
        record->type_index = type_index;
        aud_strlcpy (record->name, name, sizeof (record->name));
        aud_list_insert_tail (&browse->pending, &record->node);
        aud_log (log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: scheduling resolve for browse type: %s\n", "db_adhoc_browse_acquire_resolve",
                 DB_INDEX_INFOS[type_index].log_name);
        adhoc_browse_start_pending_resolves (browse);
    }

    void cancel_resolves_of (db_adhoc_browse* browse, aud_list* list, uint32_t network, const char* name)
    {
        for (aud_list_node* node = list->head; node != nullptr;)
        {
            // Fetched before the release, which relinks the node into the finished list; following
            // node->next afterwards would walk the wrong list.
            aud_list_node* next = node->next;
            db_adhoc_resolve* record = resolve_of (node);

            if (record->network == network && std::strcmp (record->name, name) == 0)
                release_resolve (browse, record);

            node = next;
        }
    }

    // Handles one added or removed advert. It maps the interface to a network number, finds the
    // row for the service type, checks the name, and then either queues a resolve or removes the
    // entry from the tree and cancels its resolves.
    void db_dnssd_browse (dt_sd_ref*, uint32_t flags, uint32_t interface_index, dt_sd_error error, const char* name, const char* regtype,
                          const char* domain, void* context)
    {
        auto* browse = static_cast<db_adhoc_browse*> (context);
        const char* function = "db_dnssd_browse";

        if (error != DT_SD_NO_ERROR)
        {
            aud_log (log_of (browse), AUD_LOGLEVEL_WARNING, "%s: browse %s.%s.%s failed: %d\n", function, name, regtype, domain, (int) error);
            return;
        }

        // Taken by reference, because the loop below may store a learnt interface index that later
        // adverts and resolves must see.
        db_browse_config& config = browse->config;
        bool taken = false;
        uint32_t network = 0;

        for (uint32_t n = 0; n < config.num_networks && n < 2 && ! taken; ++n)
        {
            // Bit n enables network n: a mask of 2 skips network 0 and considers only network 1.
            if ((config.enabled_networks & (1u << n)) == 0)
                continue;

            if (config.interface_indexes[n] == 0)
            {
                aud_log (log_of (browse), AUD_LOGLEVEL_WARNING, "%s: No interface index filter defined for network %u, setting interface index to %d\n",
                         function, (unsigned) n, (int) interface_index);
                // An index of zero means the interface is not known yet, so the first advert to
                // get here fixes it. If that advert came on interface 3, later ones on interface 5
                // no longer match this network.
                config.interface_indexes[n] = interface_index;
                network = n;
                taken = true;
            }
            else if (config.interface_indexes[n] == interface_index)
            {
                network = n;
                taken = true;
            }
            else if (config.accept_loopback && interface_index == browse->localhost.index)
            {
                // Loopback gets the number just past the configured networks, for example 1 when
                // one network is configured. db_dnssd_resolve recognises that number and compares
                // the answer with the localhost index.
                network = config.num_networks;
                taken = true;
            }
        }

        if (! taken)
        {
            aud_log (log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Ignoring advertisement %s.%s.%s flags=0x%08x on invalid interface index %d", function, name,
                     regtype, domain, (unsigned) flags, (int) interface_index);
            return;
        }

        aud_log (log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: name=\"%s\" type=\"%s\" domain=\"%s\" flags=0x%08x intf=%u (net=%u)\n", function, name, regtype,
                 domain, (unsigned) flags, (unsigned) interface_index, (unsigned) network);
        // The table size serves as the "not found" value, since valid rows end one below it.
        uint32_t type_index = DB_ADHOC_NUM_TYPES;

        for (uint32_t i = 0; i < DB_ADHOC_NUM_TYPES; ++i)
            if (std::strcmp (DB_INDEX_INFOS[i].regtype, regtype) == 0)
                type_index = i;

        if (type_index == DB_ADHOC_NUM_TYPES)
        {
            aud_log (log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: unknown service type %s\n", function, regtype);
            return;
        }

        // The length test compares with the row's own limit, so a channel advert, which carries
        // both a channel and a device name, may have up to 63 characters where a device advert may
        // have 31.
        if (name == nullptr || name[0] == 0 || std::strlen (name) >= DB_INDEX_INFOS[type_index].name_limit)
        {
            aud_log (log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Ignoring invalid name \"%s\" for service type %s\n", function, name != nullptr ? name : "",
                     regtype);
            return;
        }

        if ((flags & DT_SD_FLAG_ADD) != 0)
        {
            // Nothing enters the tree yet. The advert gives only a name; host, port and TXT data
            // come with the resolve.
            db_adhoc_browse_add_resolve (browse, network, type_index, name);
            return;
        }

        // The tree entry goes first, and then both lists are searched, because the service may
        // still be waiting or in progress. A resolve left running could put the lost entry back
        // into the tree.
        DB_INDEX_INFOS[type_index].lost (browse, network, name);
        cancel_resolves_of (browse, &browse->active, network, name);
        cancel_resolves_of (browse, &browse->pending, network, name);
    }

    bool port_refused (db_adhoc_resolve* record, uint16_t port, const char* function, const char* format)
    {
        db_adhoc_browse* browse = record->owner;

        // Port zero is refused unless discover_port_zero is set. The caller's format must take two
        // strings, the function name and then the record name.
        if (port != 0 || browse->discover_port_zero)
            return false;

        aud_log (log_of (browse), AUD_LOGLEVEL_WARNING, format, function, record->name);
        return true;
    }

    /** The device id and process id of a safe- or upgrade-mode advert, logged when missing. */
    void read_mode_identity (db_adhoc_resolve* record, const uint8_t* txt, uint16_t txt_length, const char* function, const char* kind,
                             dante_instance_id* instance_id)
    {
        db_adhoc_browse* browse = record->owner;
        char text[64];

        if (! txt_nonempty (txt, txt_length, "id", text, sizeof (text)))
        {
            aud_log (log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'id' field missing or empty for %s conmon device \"%s\"\n", function,
                     kind, record->name);
        }
        else
        {
            // Sixteen hex digits make eight bytes: "0123456789abcdef" becomes 01 23 45 67 89 ab cd
            // ef. Length and digits are checked first, so a malformed id leaves the caller's
            // device id untouched.
            uint8_t bytes[8] = {};
            bool hex = std::strlen (text) == 16;

            for (size_t i = 0; hex && i < 16; ++i)
                hex = dt_hexchar_to_value (text[i]) >= 0;

            if (hex && dt_hex_to_bytes (text, bytes, 8) == 8)
                std::memcpy (instance_id->device_id.data, bytes, 8);
            else
                aud_log (log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'id' field has insufficient data for conmon device \"%s\"\n",
                         function, record->name);
        }

        // Parsed into a local, so a missing or unparsable value leaves process_id as the caller
        // set it.
        uint16_t process = 0;

        if (txt_nonempty (txt, txt_length, "process", text, sizeof (text)) && aud_strto_uint16_with_range (text, &process, nullptr, 10, 65535, 0) == AUD_SUCCESS)
            instance_id->process_id = process;
        else
            aud_log (log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'process' field missing or empty for conmon device \"%s\"\n", function,
                     record->name);
    }

    // Shared by safe and upgrade mode, which differ in the TXT key, the log texts and the tree
    // call. Unlike the other resolved handlers it never refuses a device: a zero port, a missing
    // id or a missing process number is only logged, and the device is still added.
    void mode_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt, bool safe)
    {
        db_adhoc_browse* browse = record->owner;
        const char* function = safe ? "db_adhoc_browse_safe_mode_device_resolved" : "db_adhoc_browse_upgrade_mode_device_resolved";

        if (port == 0 && ! browse->discover_port_zero)
            aud_log (log_of (browse), AUD_LOGLEVEL_WARNING,
                     safe ? "%s: Warning: safe mode advert %s has port zero, discovering anyway\n" : "%s: Warning: upgrade mode advert %s has port zero, discovering anyway\n",
                     function, record->name);

        char text[64];
        // Stays zero when the advert lacks the mode's key, and that zero is then passed to the
        // tree.
        uint16_t value = 0;

        if (txt_nonempty (txt, txt_length, safe ? "safe" : "upgr", text, sizeof (text)))
            aud_strto_uint16_with_range (text, &value, nullptr, 10, 65535, 0);

        // Zeroed here because read_mode_identity fills in only the parts it could read.
        dante_instance_id instance_id {};
        read_mode_identity (record, txt, txt_length, function, safe ? "safe mode" : "upgrade mode", &instance_id);
        const aud_error_t result = safe
            ? db_browse_network_add_safe_mode_device_on_network (browse->tree, record->network, record->name, host_target, &instance_id, &browse->network_changed, value)
            : db_browse_network_add_upgrade_mode_device_on_network (browse->tree, record->network, record->name, host_target, &instance_id, &browse->network_changed, value);

        if (result != AUD_SUCCESS)
            aud_log (log_of (browse), AUD_LOGLEVEL_ERROR,
                     safe ? "%s: Error adding safe mode device \"%s\" on network %u to tree\n" : "%s: Error adding upgrade mode device \"%s\" on network %u to tree\n",
                     function, record->name, (unsigned) record->network);
    }

    /** "channel@device": false (logged) without '@'. */
    bool split_channel_name (db_adhoc_browse* browse, const char* instance, const char* function, char* channel, char* device)
    {
        // Splits at the first '@': "Mic@Stage" gives channel "Mic" and device "Stage", while
        // "a@b@c" gives "a" and "b@c".
        const char* at = std::strchr (instance, '@');

        if (at == nullptr)
        {
            aud_log (log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Browse error:... no '@' in name \"%s\"\n", function, instance);
            return false;
        }

        const size_t length = (size_t) (at - instance);
        // Clips a long channel part to leave room for the terminator. Both output buffers must
        // hold DANTE_NAME_LENGTH bytes, since no sizes are passed in.
        const size_t take = length < DANTE_NAME_LENGTH - 1 ? length : DANTE_NAME_LENGTH - 1;
        std::memcpy (channel, instance, take);
        channel[take] = 0;
        aud_strlcpy (device, at + 1, DANTE_NAME_LENGTH);
        return true;
    }
}

void db_adhoc_browse_media_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt)
{
    db_adhoc_browse* browse = record->owner;
    const char* function = "db_adhoc_browse_media_device_resolved";
    aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Resolved media device \"%s port %u\"\n", function, record->name, (unsigned) port);

    if (adhoc_browse_impl::port_refused (record, port, function, "%s: Warning: NOT adding media device %s with target port of zero\n"))
        return;

    // Zeroed because a TXT record that fails to parse is only logged here and the device is added
    // anyway. The conmon and via handlers below drop the device in that case.
    dante_advert_arcp advert {};

    if (dante_advert_txt_arcp_read (&advert, txt, txt_length) != AUD_SUCCESS)
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Error parsing txt_record for media device \"%s\"\n", function, record->name);

    if (db_browse_network_add_media_device_on_network (browse->tree, record->network, record->name, host_target, nullptr, port, &advert,
                                                       &browse->network_changed)
        != AUD_SUCCESS)
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Error adding media device \"%s\" to tree\n", function, record->name);
}

// Builds a channel from its name and TXT data. The id, rate and enc keys must all be present with
// a value, and a missing one drops the advert before the tree is touched.
void db_adhoc_browse_media_channel_resolved (db_adhoc_resolve* record, const char*, uint16_t port, uint16_t txt_length, const uint8_t* txt)
{
    db_adhoc_browse* browse = record->owner;
    const char* function = "db_adhoc_browse_media_channel_resolved";

    if (adhoc_browse_impl::port_refused (record, port, function, "%s: Warning: NOT adding media channel %s with target port of zero\n"))
        return;

    aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: starting(channel=\"%s\")\n", function, record->name);
    char channel[DANTE_NAME_LENGTH], device[DANTE_NAME_LENGTH];

    if (! adhoc_browse_impl::split_channel_name (browse, record->name, function, channel, device))
        return;

    char text[256];
    uint16_t id = 0;

    if (! adhoc_browse_impl::txt_nonempty (txt, txt_length, "id", text, sizeof (text)))
    {
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Resolve error: txt record 'id' field missing or empty for channel \"%s\"\n", function, record->name);
        return;
    }

    aud_strto_uint16_with_range (text, &id, nullptr, 10, 65535, 0);
    // Only the presence of the key counts, with or without a value. It decides below whether the
    // name is added as a channel or as a label.
    const bool is_default = dt_txt_contains_key (txt_length, txt, "default") != 0;
    dante_formats formats {};

    if (! adhoc_browse_impl::txt_nonempty (txt, txt_length, "rate", text, sizeof (text)))
    {
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'rate' field missing or empty for channel \"%s\"\n", function, record->name);
        return;
    }

    aud_strto_uint32_with_range (text, &formats.sample_rate, nullptr, 10, 0xFFFFFFFFu, 0);

    if (! adhoc_browse_impl::txt_nonempty (txt, txt_length, "enc", text, sizeof (text)))
    {
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'enc' field missing or empty for channel \"%s\"\n", function, record->name);
        return;
    }

    unsigned spaces = 0;

    for (const char* c = text; *c != 0; ++c)
        spaces += *c == ' ' ? 1 : 0;

    // There is one more encoding than there are spaces: "16 24 32" has two spaces and three
    // encodings. A space count equal to the maximum therefore already means one encoding too many.
    // Consecutive spaces count too, so the test can only err towards refusing.
    if (spaces >= DANTE_FORMATS_MAX_ENCODINGS)
    {
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Resolve error: out of memory while allocating encodings for channel \"%s\"\n", function,
                 record->name);
        return;
    }

    for (char* cursor = text; cursor != nullptr && *cursor != 0;)
    {
        char* space = std::strchr (cursor, ' ');

        // Cuts the text in place. For "16 24" the first turn ends the token after "16" and moves
        // on to "24"; the second finds no space and ends the loop with a null cursor.
        if (space != nullptr)
            *space = 0;

        uint16_t encoding = 0;

        // A token that does not parse as a number is skipped, and the remaining ones are still
        // added.
        if (aud_strto_uint16_with_range (cursor, &encoding, nullptr, 10, 65535, 0) == AUD_SUCCESS)
            dante_formats_add_encoding (&formats, encoding);

        cursor = space != nullptr ? space + 1 : nullptr;
    }

    const aud_error_t result = is_default
        ? db_browse_network_add_media_channel_on_network (browse->tree, record->network, device, channel, id, &formats, &browse->network_changed)
        : db_browse_network_add_media_label_on_network (browse->tree, record->network, device, channel, id, &formats, &browse->network_changed);

    // A failure from either tree call is logged and goes no further, as the DNS-SD callback has no
    // caller to report to.
    if (result != AUD_SUCCESS)
    {
        aud_errbuf_t message;
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Resolve error: failed to add network channel \"%s\": %s\n", function, record->name,
                 aud_error_message (result, message));
    }

    aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: finished\n", function);
}

void db_adhoc_browse_conmon_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt)
{
    db_adhoc_browse* browse = record->owner;
    const char* function = "db_adhoc_browse_conmon_device_resolved";

    if (adhoc_browse_impl::port_refused (record, port, function, "%s: Warning: NOT adding conmon device %s with target port of zero\n"))
        return;

    dante_advert_cmcp advert {};

    // Without a readable TXT record the device is left out of the tree, and nothing is logged
    // here.
    if (dante_advert_txt_cmcp_read (&advert, txt, txt_length) != AUD_SUCCESS)
        return;

    aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Adding conmon device \"%s\" (device_fqdn='%s')\n", function, record->name, host_target);

    if (db_browse_network_add_conmon_device_on_network (browse->tree, record->network, record->name, host_target, nullptr, port, &advert,
                                                        &browse->network_changed)
        != AUD_SUCCESS)
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Error adding conmon device \"%s\" to tree\n", function, record->name);
}

void db_adhoc_browse_safe_mode_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt)
{
    adhoc_browse_impl::mode_device_resolved (record, host_target, port, txt_length, txt, true);
}

void db_adhoc_browse_upgrade_mode_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length,
                                                   const uint8_t* txt)
{
    adhoc_browse_impl::mode_device_resolved (record, host_target, port, txt_length, txt, false);
}

void db_adhoc_browse_via_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt)
{
    db_adhoc_browse* browse = record->owner;
    const char* function = "db_adhoc_browse_via_device_resolved";

    if (adhoc_browse_impl::port_refused (record, port, function, "%s: Warning: NOT adding media device %s with target port of zero\n"))
        return;

    dante_instance_id instance_id {};
    dante_version min_version {}, current_version {};

    // Fills the instance id and both versions from the TXT record; any failure drops the device
    // before the tree is changed.
    if (parse_via_txt_record (browse->env, record->name, txt, txt_length, &instance_id, &min_version, &current_version) != AUD_SUCCESS)
        return;

    aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Adding via device \"%s\" (device_fqdn='%s' target_port=%d)\n", function, record->name, host_target,
             (int) port);

    if (db_browse_network_add_via_device_on_network (browse->tree, record->network, record->name, host_target, nullptr, port, &instance_id, &min_version,
                                                     &current_version, &browse->network_changed)
        != AUD_SUCCESS)
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Error adding via device \"%s\" to tree\n", function, record->name);
}

void db_adhoc_browse_media_device_lost (db_adhoc_browse* browse, uint32_t network, const char* name)
{
    // Only marks network_changed and does not notify. The notice is sent once, at the end of the
    // processing pass that delivered the removal.
    db_browse_network_remove_media_device_on_network (browse->tree, network, name, &browse->network_changed);
}

void db_adhoc_browse_media_channel_lost (db_adhoc_browse* browse, uint32_t network, const char* name)
{
    char channel[DANTE_NAME_LENGTH], device[DANTE_NAME_LENGTH];

    // The tree keeps the device and channel names apart, so the advert name has to be split again
    // exactly as it was when added. A name without '@' was never added, and so there is nothing to
    // remove.
    if (adhoc_browse_impl::split_channel_name (browse, name, "db_adhoc_browse_media_channel_lost", channel, device))
        db_browse_network_remove_media_channel_or_label_on_network (browse->tree, network, device, channel, &browse->network_changed);
}

void db_adhoc_browse_conmon_device_lost (db_adhoc_browse* browse, uint32_t network, const char* name)
{
    aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Removing conmon device \"%s\" from network %u\n", "db_adhoc_browse_conmon_device_lost", name,
             (unsigned) network);
    db_browse_network_remove_conmon_device_on_network (browse->tree, network, name, &browse->network_changed);
}

void db_adhoc_browse_safe_mode_device_lost (db_adhoc_browse* browse, uint32_t network, const char* name)
{
    aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Removing safe mode device \"%s\" from network %u\n", "db_adhoc_browse_safe_mode_device_lost", name,
             (unsigned) network);
    db_browse_network_remove_safe_mode_device_on_network (browse->tree, network, name, &browse->network_changed);
}

void db_adhoc_browse_upgrade_mode_device_lost (db_adhoc_browse* browse, uint32_t network, const char* name)
{
    aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Removing upgrade mode device \"%s\" from network %u\n", "db_adhoc_browse_upgrade_mode_device_lost",
             name, (unsigned) network);
    db_browse_network_remove_upgrade_mode_device_on_network (browse->tree, network, name, &browse->network_changed);
}

void db_adhoc_browse_via_device_lost (db_adhoc_browse* browse, uint32_t network, const char* name)
{
    aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Removing via device \"%s\" from network %u\n", "db_adhoc_browse_via_device_lost", name,
             (unsigned) network);
    db_browse_network_remove_via_device_on_network (browse->tree, network, name, &browse->network_changed);
}

uint32_t db_adhoc_browse_num_browses_for_types (uint32_t types)
{
    // Counts only the six bits that have a table row: 0x05 gives 2, and 0x45 also gives 2 because
    // bit 6 is masked off.
    return (uint32_t) __builtin_popcount (types & 0x3F);
}

// Creates a stopped browse and opens no DNS-SD connection yet. The out pointer is written only on
// success; earlier failures free whatever was already made.
aud_error_t db_adhoc_browse_new (aud_env* env, uint32_t types, db_browse_network* tree, db_adhoc_browse** out)
{
    const char* function = "db_adhoc_browse_new";

    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_log (env != nullptr ? env->log : nullptr, AUD_LOGLEVEL_DEBUG, "%s: creating new browse (types=0x%08x)\n", function, (unsigned) types);

    // Unknown bits alone are not enough; at least one of the six table rows must be selected.
    if ((types & 0x3F) == 0)
        return AUD_ERR_INVALIDPARAMETER;

    auto* browse = static_cast<db_adhoc_browse*> (std::calloc (1, sizeof (db_adhoc_browse)));

    if (browse == nullptr)
        return AUD_ERR_NOMEMORY;

    browse->env = env;
    // Without an event loop no timers are created. The owner then gets the socket from
    // db_adhoc_browse_get_sockets and calls db_adhoc_browse_process_ready_sockets itself.
    browse->loop = env != nullptr ? env->event_loop : nullptr;
    browse->types = types;
    browse->num_browses = db_adhoc_browse_num_browses_for_types (types);
    browse->resolve_limit = DB_ADHOC_DEFAULT_RESOLVE_LIMIT;
    // Zero from calloc would look like a valid descriptor, while the validity checks below test
    // for a negative value.
    browse->shared.socket = -1;
    db_browse_config_init_defaults (&browse->config);

    if (browse->loop != nullptr)
    {
        aud_error_t result = aud_event_loop_timer_alloc (browse->loop, adhoc_browse_impl::process_timer_cb, browse, &browse->process_timer);

        if (result != AUD_SUCCESS)
        {
            aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Error initialising timer : %s (%d)", function, aud_error_get_description (result), (int) result);
            std::free (browse);
            return result;
        }

        result = aud_event_loop_timer_alloc (browse->loop, adhoc_browse_impl::delayed_start_cb, browse, &browse->start_timer);

        if (result != AUD_SUCCESS)
        {
            aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: Error initialising startup timer : %s (%d)", function, aud_error_get_description (result),
                     (int) result);
            // The first timer already exists and holds a pointer to the browse, so it must go
            // before the browse is freed.
            aud_timer_event_remove (browse->process_timer);
            std::free (browse);
            return result;
        }
    }

    // The tree is borrowed: db_adhoc_browse_delete does not free it, so it must outlive the
    // browse.
    browse->tree = tree;
    const aud_error_t loopback = aud_interface_get_loopback (&browse->localhost);

    // Not fatal, because the localhost index is needed only for adverts and answers that arrive
    // over loopback.
    if (loopback != AUD_SUCCESS)
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_WARNING, "%s: Error getting localhost interface index: %d\n", function, (int) loopback);
    else
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Found localhost interface with index %d\n", function, (int) browse->localhost.index);

    *out = browse;
    return AUD_SUCCESS;
}

// Frees the browse with its timers, queued pass and finished records. The connection, the browses
// and unfinished resolves are ended in db_adhoc_browse_stop, so a running browse has to be stopped
// first.
void db_adhoc_browse_delete (db_adhoc_browse* browse)
{
    if (browse == nullptr)
        return;

    if (browse->process_timer != nullptr)
        aud_timer_event_remove (browse->process_timer);

    if (browse->start_timer != nullptr)
        aud_timer_event_remove (browse->start_timer);

    // The queued pass holds a pointer to this browse and would otherwise run on freed memory.
    if (browse->postproc_hook != 0)
        aud_event_loop_postproc_remove (browse->loop, browse->postproc_hook, adhoc_browse_impl::process_now_cb, browse);

    adhoc_browse_impl::free_finished (browse);
    std::free (browse);
}

// Begins a browse from the stopped state, at once or after a delay. With a delay, success means
// only that the start is scheduled; a later failure shows up in the log and in the state.
aud_error_t db_adhoc_browse_start_config (db_adhoc_browse* browse, const db_browse_config* config, uint32_t delay_seconds)
{
    if (browse == nullptr || config == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (browse->state != DB_ADHOC_STATE_STOPPED)
        return AUD_ERR_INVALIDSTATE;

    db_browse_network_clear_devices (browse->tree, 0);
    // Copied by value, so interface indexes learnt while browsing change this copy and leave the
    // caller's config alone.
    browse->config = *config;
    char list[128] = {};

    for (uint32_t n = 0; n < browse->config.num_networks && n < 2; ++n)
    {
        char one[16];
        // Puts the comma before every entry but the first, so interfaces 2 and 5 are logged as
        // "2,5".
        std::snprintf (one, sizeof (one), n == 0 ? "%d" : ",%d", (int) browse->config.interface_indexes[n]);
        aud_strl_concat (list, sizeof (list), one, nullptr);
    }

    aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: starting browse on %d interfaces: %s\n", "db_adhoc_browse_start_config",
             (int) browse->config.num_networks, list);
    // Must be set before the call below, because db_adhoc_browse_start_continue refuses any other
    // state.
    browse->state = DB_ADHOC_STATE_START_PENDING;

    if (browse->start_timer != nullptr)
        aud_timer_event_stop (browse->start_timer);

    // A delay needs the start timer, so a browse without an event loop starts immediately whatever
    // delay was asked for.
    if (delay_seconds == 0 || browse->start_timer == nullptr)
        return db_adhoc_browse_start_continue (browse);

    const aud_utime delay = { delay_seconds, 0 };
    aud_timer_event_update_single (browse->start_timer, nullptr, &delay);
    return AUD_SUCCESS;
}

aud_error_t db_adhoc_browse_start_continue (db_adhoc_browse* browse)
{
    if (browse->state != DB_ADHOC_STATE_START_PENDING)
    {
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "Not in start-delay state");
        return AUD_ERR_INVALIDSTATE;
    }

    dt_sd_error error = dt_sd_create_connection (browse->loop, &browse->connection);

    if (error != DT_SD_NO_ERROR)
    {
        // A null connection makes db_adhoc_browse_stop skip the DNS-SD teardown while it still
        // stops the timers, clears the devices and resets the state.
        browse->connection = nullptr;
        db_adhoc_browse_stop (browse, 0);
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "Error connecting to DNS-SD service (dnssd err=%d)\n", (int) error);
        return AUD_ERR_DNSSDFAIL;
    }

    browse->shared = { browse, dt_sd_ref_sock_fd (browse->connection), DB_ADHOC_SOCKET_MARKER, 0 };
    // The loop keeps a pointer to browse->shared, so this record must stay in place until
    // db_adhoc_browse_stop removes the registration.
    aud_event_loop_socket_update (browse->loop, browse->shared.socket, AUD_SOCKET_KIND_READ, adhoc_browse_impl::sockets_ready_cb, &browse->shared, 0);
    // Must be set before the first browse is made, so that browses and resolves all use the one
    // connection and its socket.
    browse->dnssd_flags |= DT_SD_FLAG_SHARE_CONNECTION;

    for (uint32_t i = 0; i < DB_ADHOC_NUM_TYPES; ++i)
    {
        if ((browse->types & (1u << i)) == 0)
            continue;

        char regtype[64];
        aud_strlcpy (regtype, DB_INDEX_INFOS[i].regtype, sizeof (regtype));

        if (browse->id64_filter[0] != 0)
        {
            char filtered[50] = {};
            // A comma after the service type introduces a DNS-SD subtype, which limits the browse
            // to adverts registered under that filter text. The filter is read only here, so a
            // change takes effect at the next start.
            std::snprintf (filtered, sizeof (filtered), "%s,%s", DB_INDEX_INFOS[i].regtype, browse->id64_filter);
            aud_strlcpy (regtype, filtered, sizeof (regtype));
        }

        dt_sd_ref* ref = browse->connection;
        error = dt_sd_browse (browse->loop, &ref, browse->dnssd_flags, 0, regtype, "local", adhoc_browse_impl::db_dnssd_browse, browse);

        if (error != DT_SD_NO_ERROR || ref == nullptr)
        {
            // Browses started on earlier turns are already stored in the array, so the stop ends
            // them together with the connection, and a partial start leaves nothing running.
            db_adhoc_browse_stop (browse, 0);
            aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "Error starting %s (%s) browse (dnssd err=%d)\n", DB_INDEX_INFOS[i].log_name,
                     DB_INDEX_INFOS[i].regtype, (int) error);
            return AUD_ERR_DNSSDFAIL;
        }

        browse->browses[i] = ref;
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Started browsing for type %s (%s) using socket %d\n", "db_adhoc_browse_start_continue",
                 DB_INDEX_INFOS[i].log_name, DB_INDEX_INFOS[i].regtype, browse->shared.socket);
    }

    browse->state = DB_ADHOC_STATE_BROWSING;
    return AUD_SUCCESS;
}

// Ends all DNS-SD work and returns to the stopped state. On a browse that has no connection it
// skips the teardown, yet still cancels timers and any queued pass and clears the devices.
aud_error_t db_adhoc_browse_stop (db_adhoc_browse* browse, int notify)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (browse->connection != nullptr)
    {
        for (uint32_t i = 0; i < DB_ADHOC_NUM_TYPES; ++i)
        {
            if (browse->browses[i] == nullptr)
                continue;

            aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Stopping browsing for type %s using socket %d\n", "db_adhoc_browse_stop",
                     DB_INDEX_INFOS[i].log_name, browse->shared.socket);
            // The browses and resolves live on the shared connection and have to be ended before
            // it is; their refs would be invalid once it is gone.
            dt_sd_ref_deallocate (browse->browses[i]);
            browse->browses[i] = nullptr;
        }

        // Each release takes the head off this list, so the loop ends when the list is empty. The
        // records gather on the finished list and are freed together below.
        while (browse->active.head != nullptr)
            adhoc_browse_impl::release_resolve (browse, adhoc_browse_impl::resolve_of (browse->active.head));

        while (browse->pending.head != nullptr)
            adhoc_browse_impl::release_resolve (browse, adhoc_browse_impl::resolve_of (browse->pending.head));

        adhoc_browse_impl::free_finished (browse);
        // The loop has to stop watching the socket before the connection that owns it is closed;
        // otherwise it would watch a descriptor that is closed or reused.
        aud_event_loop_socket_update (browse->loop, browse->shared.socket, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);
        browse->shared = {};
        browse->shared.socket = -1;
        dt_sd_ref_deallocate (browse->connection);
        browse->connection = nullptr;
        browse->dnssd_flags &= ~DT_SD_FLAG_SHARE_CONNECTION;
    }

    if (browse->postproc_hook != 0)
    {
        // A pass queued before the stop would find no connection and log an error, so it is
        // withdrawn.
        aud_event_loop_postproc_remove (browse->loop, browse->postproc_hook, adhoc_browse_impl::process_now_cb, browse);
        browse->postproc_hook = 0;
    }

    if (browse->process_timer != nullptr)
        aud_timer_event_stop (browse->process_timer);

    if (browse->start_timer != nullptr)
        aud_timer_event_stop (browse->start_timer);

    // The failed-start paths pass zero for notify, while other callers choose the value
    // themselves.
    db_browse_network_clear_devices (browse->tree, notify);
    browse->state = DB_ADHOC_STATE_STOPPED;
    return AUD_SUCCESS;
}

// Runs one pass in a fixed order: read the socket, expire late resolves, start waiting ones, free
// finished records, report changes, and set the next deadline.
aud_error_t db_adhoc_browse_process_ready_sockets (db_adhoc_browse* browse, aud_utime* next_deadline)
{
    const char* function = "db_adhoc_browse_process_ready_sockets";
    // Taken once at the start, because resolves begun by the callbacks below base their deadlines
    // on it and the expiry test uses the same instant.
    aud_utime_get_for_timing (&browse->now);
    // Reset here and set by the tree calls during the pass, so several changes lead to a single
    // notice.
    browse->network_changed = 0;

    if (browse->connection == nullptr || browse->shared.socket < 0)
    {
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "%s: shared DNS-SD socket is invalid", function);
        return AUD_ERR_DNSSDFAIL;
    }

    if (browse->shared.ready)
    {
        const int socket = browse->shared.socket;
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: processing shared socket %d\n", function, socket);
        // The browse and resolve callbacks run inside this call, so the lists and the tree may
        // have changed when it returns.
        const dt_sd_error error = dt_dns_sd_process_result (socket, browse->connection);
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: processed shared socket %d with err %d\n", function, socket, (int) error);
        browse->shared.ready = 0;

        if (error != DT_SD_NO_ERROR)
            return AUD_ERR_DNSSDFAIL;
    }

    for (aud_list_node* node = browse->active.head; node != nullptr;)
    {
        aud_list_node* next = node->next;
        db_adhoc_resolve* record = adhoc_browse_impl::resolve_of (node);

        // Strictly earlier, so a resolve whose deadline equals the current time gets until the
        // next pass.
        if (aud_utime_compare (&record->deadline, &browse->now) < 0)
        {
            char fullname[DT_SD_MAX_DOMAIN_NAME];
            dt_sd_construct_full_name (fullname, record->name, DB_INDEX_INFOS[record->type_index].regtype, "local");
            aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_DEBUG, "%s: Resolve %s/%s (%s) timed out, removing and reconfirming\n", function,
                     DB_INDEX_INFOS[record->type_index].log_name, record->name, fullname);
            const uint32_t network = record->network < 2 ? record->network : 1;
            adhoc_browse_impl::release_resolve (browse, record);
            // Asks DNS-SD to check whether the advert still exists. The tree is not touched here;
            // if the record turns out to be stale, its removal arrives through the browse
            // callback.
            dt_sd_reconfirm_record (adhoc_browse_impl::log_of (browse), 0, browse->config.interface_indexes[network], fullname, DT_SD_RR_TYPE_PTR, DT_SD_RR_CLASS_IN);
        }

        node = next;
    }

    // Comes after the expiry loop, so that slots freed by timeouts go to waiting records in the
    // same pass.
    adhoc_browse_impl::adhoc_browse_start_pending_resolves (browse);
    adhoc_browse_impl::free_finished (browse);

    if (browse->network_changed)
        db_browse_network_fire_network_changed (browse->tree);

    if (browse->active.head != nullptr)
    {
        // The head has the earliest deadline, because records join the tail in start order with
        // equal timeouts.
        const aud_utime* first = &adhoc_browse_impl::resolve_of (browse->active.head)->deadline;

        // Only ever brings the caller's deadline forward, with zero meaning none is set: against a
        // first deadline of 10, a caller's 12 becomes 10 and an 8 stays. One variable can thus
        // collect the earliest deadline of several sources.
        if (next_deadline != nullptr && (aud_utime_is_zero (next_deadline) || aud_utime_compare (next_deadline, first) > 0))
            *next_deadline = *first;

        // Passes an absolute time as the second argument, whereas the delayed start passes a
        // relative one as the third.
        if (browse->process_timer != nullptr)
            aud_timer_event_update_single (browse->process_timer, first, nullptr);
    }

    return AUD_SUCCESS;
}

aud_error_t db_adhoc_browse_get_sockets (db_adhoc_browse* browse, dante_sockets* sockets)
{
    if (browse == nullptr || sockets == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // With an event loop the socket is already registered there, so handing it out for a separate
    // select would have two readers competing for it.
    if (browse->loop != nullptr)
        return AUD_ERR_NOTSUPPORTED;

    if (browse->state != DB_ADHOC_STATE_BROWSING)
        return AUD_ERR_INVALIDSTATE;

    if (browse->connection == nullptr)
    {
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "Shared DNS-SD socket has not been initialised");
        return AUD_ERR_INVALIDSTATE;
    }

    if (browse->shared.socket < 0)
    {
        aud_log (adhoc_browse_impl::log_of (browse), AUD_LOGLEVEL_ERROR, "Shared DNS-SD socket is invalid");
        return AUD_ERR_INVALIDSTATE;
    }

    // An fd_set has a fixed number of bits, and FD_SET on a descriptor beyond them would write
    // outside the set.
    if (browse->shared.socket < AUD_FD_SETSIZE)
    {
        FD_SET (browse->shared.socket, &sockets->read_fds);

        // Select wants the highest descriptor plus one, so socket 7 needs at least 8. The caller's
        // sets are added to and not cleared, which lets several sources share them.
        if (sockets->n < browse->shared.socket + 1)
            sockets->n = browse->shared.socket + 1;
    }

    return AUD_SUCCESS;
}

aud_error_t db_adhoc_browse_set_id64_filter (db_adhoc_browse* browse, const dante_id64* filter)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // An empty text is what db_adhoc_browse_start_continue reads as "no filter", so passing null
    // removes an earlier filter.
    browse->id64_filter[0] = 0;

    if (filter != nullptr && dante_id64_to_dnssd_text (filter, browse->id64_filter) == nullptr)
        browse->id64_filter[0] = 0;

    return AUD_SUCCESS;
}

aud_error_t db_adhoc_browse_set_max_sockets (db_adhoc_browse* browse, uint32_t sockets)
{
    // Equality is refused as well, so that at least one resolve can run; a limit of zero would
    // leave records pending for good.
    if (browse == nullptr || sockets <= browse->num_browses)
        return AUD_ERR_INVALIDPARAMETER;

    // The budget covers browses and resolves together: with two browse types and 10 sockets, up to
    // 8 resolves run at once.
    const uint32_t limit = sockets - browse->num_browses;

    // While browsing, only a call that leaves the limit unchanged is accepted.
    if (browse->state == DB_ADHOC_STATE_BROWSING && limit != browse->resolve_limit)
        return AUD_ERR_INVALIDSTATE;

    browse->resolve_limit = limit;
    return AUD_SUCCESS;
}

// Applies to adverts resolved from now on; those already refused are not looked at again.
void db_adhoc_browse_set_discover_port_zero (db_adhoc_browse* browse, uint32_t on) { if (browse != nullptr) browse->discover_port_zero = on; }
void* db_adhoc_browse_get_context (const db_adhoc_browse* browse) { return browse != nullptr ? browse->context : nullptr; }
// The pointer is only stored and handed back. Deleting the browse does not free it, so it stays
// the caller's to manage.
void db_adhoc_browse_set_context (db_adhoc_browse* browse, void* context) { if (browse != nullptr) browse->context = context; }
void db_adhoc_browse_set_sockets_changed_callback (db_adhoc_browse* browse, db_adhoc_sockets_changed_fn callback) { if (browse != nullptr) browse->sockets_changed = callback; }
// Stays within the resolve limit, because records join the active list only while its count is
// below it.
uint32_t db_adhoc_browse_num_active_resolves (const db_adhoc_browse* browse) { return browse != nullptr ? browse->active.count : 0; }
uint32_t db_adhoc_browse_num_pending_resolves (const db_adhoc_browse* browse) { return browse != nullptr ? browse->pending.count : 0; }
