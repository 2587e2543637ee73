/*
 * Implements the dt_sd calls on the avahi client, which is driven by the caller's event loop
 * through an AvahiPoll adapter. References on one loop share a Daemon and its client connection.
 * Avahi's events are copied into a Reply and queued on the owning reference, whose eventfd then
 * becomes readable. The caller watches that descriptor and calls dt_sd_process_result, which hands
 * one reply at a time to the user's callback. Sub-references have no descriptor and use their
 * connection's queue. Lookups are freed before the client they belong to, and the client goes with
 * its last reference.
 */
#include "dante/libs/lib_dnssd/dt_sd.h"
#include "dante/libs/lib_dnssd/dt_sd_avahi_library.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>
#include <avahi-common/watch.h>

#include <arpa/inet.h>
#include <sys/eventfd.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// The event loop as avahi's poll API: watches become socket registrations, time-outs become
// loop timers. avahi hands out absolute wall-clock times; they are turned into delays on the
// loop's own clock.

struct AvahiWatch
{
    aud_event_loop* loop;
    int fd;
    AvahiWatchEvent events;
    // The direction that fired last. It is stored before the callback runs, because avahi may ask
    // for it through watch_get_events during that call.
    AvahiWatchEvent revents;
    AvahiWatchCallback callback;
    void* userdata;
};

// Handle that avahi holds from timeout_new to timeout_free. Stopping the timer keeps the object,
// so timeout_update can arm it again later.
struct AvahiTimeout
{
    aud_timer_event* timer;
    AvahiTimeoutCallback callback;
    void* userdata;
};

namespace dt_sd_avahi_impl
{
    aud_event_loop* loop_of (const AvahiPoll* api) { return static_cast<aud_event_loop*> (api->userdata); }

    void watch_ready (uint32_t status, int, uint32_t kind, void* user)
    {
        if (status != 0)
            return;

        auto* watch = static_cast<AvahiWatch*> (user);
        watch->revents = kind == AUD_SOCKET_KIND_WRITE ? AVAHI_WATCH_OUT : AVAHI_WATCH_IN;
        // The callback may free the watch: nothing of it is touched afterwards.
        watch->callback (watch, watch->fd, watch->revents, watch->userdata);
    }

    // Brings both registrations of the descriptor in line with the events mask. A direction that
    // is not wanted gets a null callback. Interest in errors or hang-ups counts as interest in
    // reading, so AVAHI_WATCH_HUP alone still registers the read side.
    void watch_register (AvahiWatch* watch)
    {
        const bool in = (watch->events & (AVAHI_WATCH_IN | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP)) != 0;
        const bool out = (watch->events & AVAHI_WATCH_OUT) != 0;
        aud_event_loop_socket_update (watch->loop, watch->fd, AUD_SOCKET_KIND_READ, in ? watch_ready : nullptr, watch, 0);
        aud_event_loop_socket_update (watch->loop, watch->fd, AUD_SOCKET_KIND_WRITE, out ? watch_ready : nullptr, watch, 0);
    }

    AvahiWatch* watch_new (const AvahiPoll* api, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata)
    {
        auto* watch = new (std::nothrow) AvahiWatch { loop_of (api), fd, events, (AvahiWatchEvent) 0, callback, userdata };

        if (watch != nullptr)
            watch_register (watch);

        return watch;
    }

    void watch_update (AvahiWatch* watch, AvahiWatchEvent events)
    {
        watch->events = events;
        watch_register (watch);
    }

    AvahiWatchEvent watch_get_events (AvahiWatch* watch) { return watch->revents; }

    void watch_free (AvahiWatch* watch)
    {
        // With an empty mask watch_register passes a null callback for both directions. This has
        // to come before the delete, since the registrations carry the watch as their user
        // pointer.
        watch->events = (AvahiWatchEvent) 0;
        watch_register (watch);
        delete watch;
    }

    // The callback may free the timeout or arm it again, so nothing of it is used after the call.
    void timeout_fired (uint32_t, aud_timer_event* timer)
    {
        auto* timeout = static_cast<AvahiTimeout*> (aud_timer_event_user (timer));
        timeout->callback (timeout, timeout->userdata);
    }

    void timeout_arm (AvahiTimeout* timeout, const struct timeval* tv)
    {
        // For avahi a null time means a disabled timer, not one that is due at once.
        if (tv == nullptr)
        {
            aud_timer_event_stop (timeout->timer);
            return;
        }

        timeval now {};
        gettimeofday (&now, nullptr);
        // Worked out in signed 64 bits so that the microsecond parts may borrow. With now at
        // 100.900000 and tv at 102.200000 this is 2 * 1000000 - 700000 = 1300000, which becomes a
        // delay of 1 s and 300000 us.
        int64_t micros = ((int64_t) tv->tv_sec - now.tv_sec) * 1000000 + ((int64_t) tv->tv_usec - now.tv_usec);
        // A time already past fires as soon as possible. Without the clamp the division and
        // remainder below would yield negative parts.
        micros = std::max<int64_t> (micros, 0);
        const aud_utime delay = { micros / 1000000, (int32_t) (micros % 1000000) };
        aud_timer_event_update_single (timeout->timer, nullptr, &delay);
    }

    AvahiTimeout* timeout_new (const AvahiPoll* api, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata)
    {
        auto* timeout = new (std::nothrow) AvahiTimeout { nullptr, callback, userdata };

        if (timeout == nullptr)
            return nullptr;

        // The loop's timer gets the timeout as its user pointer, which timeout_fired reads back.
        // The struct therefore has to exist first and is deleted again if no timer can be had.
        if (aud_event_loop_timer_alloc (loop_of (api), timeout_fired, timeout, &timeout->timer) != AUD_SUCCESS)
        {
            delete timeout;
            return nullptr;
        }

        timeout_arm (timeout, tv);
        return timeout;
    }

    void timeout_update (AvahiTimeout* timeout, const struct timeval* tv) { timeout_arm (timeout, tv); }

    void timeout_free (AvahiTimeout* timeout)
    {
        // The timer goes first, as it still points to the struct that is deleted next.
        aud_timer_event_remove (timeout->timer);
        delete timeout;
    }
}

// References and their reply queues.

namespace dt_sd_avahi_impl
{
    constexpr uint32_t kRefMagic = 0x5D5EF00Du;

    enum RefKind { kConnection, kBrowse, kResolve, kQuery };

    /** The daemon connection shared by every reference of one event loop. */
    struct Daemon
    {
        aud_event_loop* loop = nullptr;
        // Has to live as long as the client, which keeps a pointer to it and calls through it even
        // while it is being freed.
        AvahiPoll poll {};
        AvahiClient* client = nullptr;
        uint32_t references = 0;
        // Set once by client_state_changed and not cleared again. A failed daemon serves no new
        // operation but stays until its last reference is released.
        bool failed = false;
        // References with an eventfd of their own, the ones to wake when the connection fails.
        // Sub-references are not listed, as they are reached through their connection.
        std::vector<dt_sd_ref*> owners;
    };

    // One event, copied out of avahi's arguments because those last only for the duration of its
    // callback. The fields are shared by the three kinds of operation: for a resolve, name holds
    // the full service name, regtype the host name and data the TXT record; for a query, data
    // holds the record's bytes.
    struct Reply
    {
        // Not owned. forget_replies takes out a sub-reference's entries before it is deleted, so
        // that a queued reply does not point to freed memory.
        dt_sd_ref* target = nullptr;
        uint32_t flags = 0;
        uint32_t interface_index = 0;
        dt_sd_error error = DT_SD_NO_ERROR;
        std::string name, regtype, domain;
        uint16_t port = 0;
        std::vector<uint8_t> data;
        uint16_t rrtype = 0, rrclass = 0;
        uint32_t ttl = 0;
    };

    // Covers the list of daemons and their reference counts. It is not recursive and is held while
    // avahi creates or frees a client, so callbacks that avahi makes during those calls must not
    // take it.
    std::mutex g_daemons_lock;
    std::vector<Daemon*> g_daemons;

    void client_state_changed (AvahiClient* client, AvahiClientState state, void* userdata);
}

// A connection or a standalone operation is its own owner and has a descriptor and a queue in use.
// A sub-reference points to its connection as owner, and its fd stays -1. Of the three avahi
// lookups at most one is set, the one that matches kind, and the same goes for the three
// callbacks.
struct dt_sd_ref
{
    uint32_t magic = dt_sd_avahi_impl::kRefMagic;
    dt_sd_avahi_impl::RefKind kind = dt_sd_avahi_impl::kConnection;
    dt_sd_avahi_impl::Daemon* daemon = nullptr;
    dt_sd_ref* owner = nullptr;  // the reference whose socket carries the replies
    int fd = -1;
    std::deque<std::unique_ptr<dt_sd_avahi_impl::Reply>> queue;
    std::vector<dt_sd_ref*> subs;
    AvahiServiceBrowser* browser = nullptr;
    AvahiServiceResolver* resolver = nullptr;
    AvahiRecordBrowser* records = nullptr;
    dt_sd_browse_reply browse_callback = nullptr;
    dt_sd_resolve_reply resolve_callback = nullptr;
    dt_sd_query_reply query_callback = nullptr;
    void* context = nullptr;
};

namespace dt_sd_avahi_impl
{
    /** Loaded before the first daemon connection is made, so there whenever one exists. */
    const dt_sd_avahi_library& avahi() { return *dt_sd_avahi_library_get(); }

    // Negative avahi codes without a case of their own pass through with their number unchanged. A
    // positive value is not an avahi error and becomes DT_SD_ERR_UNKNOWN.
    dt_sd_error avahi_to_error (int avahi_error)
    {
        switch (avahi_error)
        {
            case AVAHI_OK: return DT_SD_NO_ERROR;
            case AVAHI_ERR_NO_MEMORY: return DT_SD_ERR_NO_MEMORY;
            case AVAHI_ERR_NO_DAEMON:
            case AVAHI_ERR_DISCONNECTED: return DT_SD_ERR_SERVICE_NOT_RUNNING;
            default: return avahi_error < 0 ? (dt_sd_error) avahi_error : DT_SD_ERR_UNKNOWN;
        }
    }

    // Adds one to the eventfd's counter, which keeps the descriptor readable until drain reads it.
    void signal (dt_sd_ref* owner)
    {
        const uint64_t one = 1;
        ssize_t ignored = ::write (owner->fd, &one, sizeof (one));
        (void) ignored;
    }

    // One read takes the whole counter back to zero, however many signals were added. The
    // descriptor is non-blocking, so a read without a pending signal returns at once.
    void drain (dt_sd_ref* owner)
    {
        uint64_t value = 0;
        ssize_t ignored = ::read (owner->fd, &value, sizeof (value));
        (void) ignored;
    }

    void enqueue (dt_sd_ref* target, std::unique_ptr<Reply> reply)
    {
        reply->target = target;
        dt_sd_ref* owner = target->owner;
        // One signal covers the whole queue. Three replies arriving in a row write once, and the
        // descriptor stays readable until dt_sd_process_result has taken the third.
        const bool was_empty = owner->queue.empty();
        owner->queue.push_back (std::move (reply));

        if (was_empty)
            signal (owner);
    }

    void client_state_changed (AvahiClient*, AvahiClientState state, void* userdata)
    {
        auto* daemon = static_cast<Daemon*> (userdata);

        // Other states need no action here. The client argument is left unused, because avahi can
        // call this from within avahi_client_new, before daemon->client is set.
        if (state != AVAHI_CLIENT_FAILURE || daemon->failed)
            return;

        // Every socket becomes readable, so that each owner learns of the failure at its next pass.
        daemon->failed = true;

        for (dt_sd_ref* owner : daemon->owners)
            signal (owner);
    }

    dt_sd_error daemon_acquire (aud_event_loop* loop, Daemon** out)
    {
        if (loop == nullptr)
            return DT_SD_ERR_BAD_PARAM;

        // Without the client library the daemon is as unreachable as when it is not running.
        if (dt_sd_avahi_library_get() == nullptr)
            return DT_SD_ERR_SERVICE_NOT_RUNNING;

        // Held over the search and the creation, so that two callers with the same loop cannot
        // each make a client.
        std::lock_guard<std::mutex> guard (g_daemons_lock);

        for (Daemon* daemon : g_daemons)
        {
            // A failed daemon is passed over, so the next operation on that loop gets a fresh
            // connection while older references still hold the failed one. Two entries with the
            // same loop are therefore possible.
            if (daemon->loop == loop && ! daemon->failed)
            {
                daemon->references++;
                *out = daemon;
                return DT_SD_NO_ERROR;
            }
        }

        auto* daemon = new (std::nothrow) Daemon;

        if (daemon == nullptr)
            return DT_SD_ERR_NO_MEMORY;

        daemon->loop = loop;
        // Must be filled before avahi_client_new, which registers its watches through it. The loop
        // goes in as userdata, where loop_of finds it.
        daemon->poll = { loop, watch_new, watch_update, watch_get_events, watch_free, timeout_new, timeout_update, timeout_free };
        int error = 0;
        // Without flags the call fails when the avahi daemon is not running, instead of waiting
        // for it to appear.
        daemon->client = avahi().avahi_client_new (&daemon->poll, (AvahiClientFlags) 0, client_state_changed, daemon, &error);

        if (daemon->client == nullptr)
        {
            delete daemon;
            return avahi_to_error (error);
        }

        daemon->references = 1;
        g_daemons.push_back (daemon);
        *out = daemon;
        return DT_SD_NO_ERROR;
    }

    // Gives back one reference. Only the last one removes the daemon from the list and frees the
    // client.
    void daemon_release (Daemon* daemon)
    {
        std::lock_guard<std::mutex> guard (g_daemons_lock);

        if (--daemon->references != 0)
            return;

        g_daemons.erase (std::remove (g_daemons.begin(), g_daemons.end(), daemon), g_daemons.end());
        // Avahi gives back its watches and timeouts through daemon->poll here, so the daemon is
        // deleted only afterwards.
        avahi().avahi_client_free (daemon->client);
        delete daemon;
    }

    /** A reference with a socket of its own (a connection, or an operation without one). */
    dt_sd_error new_owner (aud_event_loop* loop, RefKind kind, dt_sd_ref** out)
    {
        auto* ref = new (std::nothrow) dt_sd_ref;

        if (ref == nullptr)
            return DT_SD_ERR_NO_MEMORY;

        ref->kind = kind;
        ref->owner = ref;
        // Starts at zero, that is, not readable. Non-blocking mode is what lets drain run when
        // there may be no signal.
        ref->fd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

        if (ref->fd < 0)
        {
            delete ref;
            return DT_SD_ERR_UNKNOWN;
        }

        const dt_sd_error error = daemon_acquire (loop, &ref->daemon);

        if (error != DT_SD_NO_ERROR)
        {
            ::close (ref->fd);
            delete ref;
            return error;
        }

        // Done last, so the failure paths above have no list entry to undo.
        ref->daemon->owners.push_back (ref);
        *out = ref;
        return DT_SD_NO_ERROR;
    }

    /** The reference an operation is started with: a sub-reference of the given connection, or a
        reference of its own. */
    dt_sd_error new_operation (aud_event_loop* loop, dt_sd_ref** io, uint32_t flags, RefKind kind, dt_sd_ref** out)
    {
        if (io == nullptr)
            return DT_SD_ERR_BAD_PARAM;

        if ((flags & DT_SD_FLAG_SHARE_CONNECTION) == 0)
            return new_owner (loop, kind, out);

        dt_sd_ref* connection = *io;

        if (connection == nullptr || connection->magic != kRefMagic || connection->kind != kConnection)
            return DT_SD_ERR_BAD_PARAM;

        if (connection->daemon->failed)
            return DT_SD_ERR_SERVICE_NOT_RUNNING;

        auto* ref = new (std::nothrow) dt_sd_ref;

        if (ref == nullptr)
            return DT_SD_ERR_NO_MEMORY;

        // No descriptor is made and no daemon reference is taken. The connection holds the daemon
        // for its sub-references, which are deleted together with it.
        ref->kind = kind;
        ref->daemon = connection->daemon;
        ref->owner = connection;
        connection->subs.push_back (ref);
        *out = ref;
        return DT_SD_NO_ERROR;
    }

    // Index 0 stands for any interface on the dt_sd side, where avahi uses the negative
    // AVAHI_IF_UNSPEC. from_avahi_interface turns negative indexes back into 0.
    AvahiIfIndex to_avahi_interface (uint32_t index) { return index == 0 ? AVAHI_IF_UNSPEC : (AvahiIfIndex) index; }
    uint32_t from_avahi_interface (AvahiIfIndex index) { return index < 0 ? 0 : (uint32_t) index; }

    /** The name without its final dot, as the daemon takes names. */
    std::string undotted (const char* text)
    {
        std::string name = text != nullptr ? text : "";

        if (! name.empty() && name.back() == '.')
            name.pop_back();

        return name;
    }

    // Adds a final dot only where there is none. Null or empty text gives ".", the root.
    std::string dotted (const char* text)
    {
        std::string name = text != nullptr ? text : "";

        if (name.empty() || name.back() != '.')
            name.push_back ('.');

        return name;
    }

    /** "_type._udp,subtype" browses the subtype "subtype._sub._type._udp". */
    std::string browse_type (const char* regtype)
    {
        // The final dot is removed before the split, so "_t._udp,a." gives "a._sub._t._udp". Only
        // the first comma separates; a type without one is returned as it is.
        std::string type = undotted (regtype);
        const size_t comma = type.find (',');
        return comma == std::string::npos ? type : type.substr (comma + 1) + "._sub." + type.substr (0, comma);
    }

    void browse_event (AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol, AvahiBrowserEvent event, const char* name, const char* type,
                       const char* domain, AvahiLookupResultFlags, void* userdata)
    {
        auto* ref = static_cast<dt_sd_ref*> (userdata);
        auto reply = std::make_unique<Reply>();

        switch (event)
        {
            case AVAHI_BROWSER_NEW: reply->flags = DT_SD_FLAG_ADD; break;
            // Neither the add flag nor an error: this is how the callback recognises a service
            // that has gone.
            case AVAHI_BROWSER_REMOVE: reply->flags = 0; break;
            case AVAHI_BROWSER_FAILURE: reply->error = avahi_to_error (avahi().avahi_client_errno (avahi().avahi_service_browser_get_client (browser))); break;
            // Avahi's notes that its cache is used up or that no more is expected for now make no
            // reply.
            default: return;
        }

        reply->interface_index = from_avahi_interface (interface);
        reply->name = name != nullptr ? name : "";
        reply->regtype = dotted (type);
        reply->domain = dotted (domain);
        enqueue (ref, std::move (reply));
    }

    void resolve_event (AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event, const char* name,
                        const char* type, const char* domain, const char* host_name, const AvahiAddress*, uint16_t port, AvahiStringList* txt,
                        AvahiLookupResultFlags, void* userdata)
    {
        auto* ref = static_cast<dt_sd_ref*> (userdata);
        auto reply = std::make_unique<Reply>();
        reply->interface_index = from_avahi_interface (interface);

        if (event == AVAHI_RESOLVER_FOUND)
        {
            char fullname[DT_SD_MAX_DOMAIN_NAME];

            // A name that does not fit is delivered as an empty string; host, port and TXT data
            // still go out.
            if (dt_sd_construct_full_name (fullname, name, dotted (type).c_str(), dotted (domain).c_str()) != 0)
                fullname[0] = 0;

            reply->name = fullname;
            reply->regtype = dotted (host_name);
            // Avahi reports the port in host order and the reply carries network order. Port 4440
            // (0x1158) becomes 0x5811 on a little-endian machine.
            reply->port = htons (port);
            // Without a buffer the call only reports the size needed; the second call writes the
            // data.
            const size_t length = avahi().avahi_string_list_serialize (txt, nullptr, 0);
            // dt_sd_process_result passes the length as 16 bits, where 65536 would turn into 0.
            reply->data.resize (std::min<size_t> (length, 0xFFFF));
            avahi().avahi_string_list_serialize (txt, reply->data.data(), reply->data.size());
        }
        else
        {
            reply->error = avahi_to_error (avahi().avahi_client_errno (avahi().avahi_service_resolver_get_client (resolver)));

            // The callback can tell a failed resolve from a found service only by the error, so it
            // must not be zero here.
            if (reply->error == DT_SD_NO_ERROR)
                reply->error = DT_SD_ERR_UNKNOWN;
        }

        enqueue (ref, std::move (reply));
    }

    void record_event (AvahiRecordBrowser* browser, AvahiIfIndex interface, AvahiProtocol, AvahiBrowserEvent event, const char* name, uint16_t clazz,
                       uint16_t type, const void* rdata, size_t size, AvahiLookupResultFlags, void* userdata)
    {
        auto* ref = static_cast<dt_sd_ref*> (userdata);
        auto reply = std::make_unique<Reply>();

        // Only new records and failures are queued. Removals and the other browser events end
        // without a reply.
        if (event == AVAHI_BROWSER_NEW)
            reply->flags = DT_SD_FLAG_ADD;
        else if (event == AVAHI_BROWSER_FAILURE)
            reply->error = avahi_to_error (avahi().avahi_client_errno (avahi().avahi_record_browser_get_client (browser)));
        else
            return;

        reply->interface_index = from_avahi_interface (interface);
        reply->name = dotted (name);
        reply->rrtype = type;
        reply->rrclass = clazz;
        // Avahi's record callback carries no time to live, so each reply gets this fixed value.
        reply->ttl = 120;

        if (rdata != nullptr)
            reply->data.assign (static_cast<const uint8_t*> (rdata), static_cast<const uint8_t*> (rdata) + std::min<size_t> (size, 0xFFFF));

        enqueue (ref, std::move (reply));
    }

    // The pointers are cleared afterwards, so a second call on the same reference does nothing.
    void free_lookups (dt_sd_ref* ref)
    {
        if (ref->browser != nullptr)
            avahi().avahi_service_browser_free (ref->browser);

        if (ref->resolver != nullptr)
            avahi().avahi_service_resolver_free (ref->resolver);

        if (ref->records != nullptr)
            avahi().avahi_record_browser_free (ref->records);

        ref->browser = nullptr;
        ref->resolver = nullptr;
        ref->records = nullptr;
    }

    /** Drops the replies meant for the reference from its owner's queue. */
    void forget_replies (dt_sd_ref* ref)
    {
        auto& queue = ref->owner->queue;
        queue.erase (std::remove_if (queue.begin(), queue.end(), [ref] (const std::unique_ptr<Reply>& reply) { return reply->target == ref; }), queue.end());
    }

    /** Starts an operation or gives up its reference. */
    dt_sd_error start (dt_sd_ref* ref, bool started, dt_sd_ref** io)
    {
        if (! started)
        {
            // Read before the deallocation, which may release the last reference to the daemon and
            // free the client with it.
            const dt_sd_error error = avahi_to_error (avahi().avahi_client_errno (ref->daemon->client));
            dt_sd_ref_deallocate (ref);
            return error != DT_SD_NO_ERROR ? error : DT_SD_ERR_UNKNOWN;
        }

        *io = ref;
        return DT_SD_NO_ERROR;
    }
}

dt_sd_error dt_sd_create_connection (aud_event_loop* loop, dt_sd_ref** connection)
{
    if (connection == nullptr)
        return DT_SD_ERR_BAD_PARAM;

    return dt_sd_avahi_impl::new_owner (loop, dt_sd_avahi_impl::kConnection, connection);
}

// A sub-reference yields -1, as do null and a wrong magic. Its replies are announced on the
// connection's descriptor.
int dt_sd_ref_sock_fd (const dt_sd_ref* ref)
{
    return ref != nullptr && ref->magic == dt_sd_avahi_impl::kRefMagic && ref->owner == ref ? ref->fd : -1;
}

// Delivers one reply at most per call. While more are queued the descriptor stays readable, so a
// polling caller comes back for the rest. Sub-references are refused; the call is made on their
// connection.
dt_sd_error dt_sd_process_result (dt_sd_ref* ref)
{
    if (ref == nullptr || ref->magic != dt_sd_avahi_impl::kRefMagic || ref->owner != ref)
        return DT_SD_ERR_BAD_PARAM;

    // Reached after a failure signal, after forget_replies has emptied the queue, or when the
    // caller comes without a signal.
    if (ref->queue.empty())
    {
        dt_sd_avahi_impl::drain (ref);

        if (ref->daemon->failed)
            return DT_SD_ERR_SERVICE_NOT_RUNNING;

        return DT_SD_NO_ERROR;
    }

    // Taken out of the queue first, so the strings and data passed to the callback stay valid even
    // if it deallocates the reference. They are gone once this function returns.
    std::unique_ptr<dt_sd_avahi_impl::Reply> reply = std::move (ref->queue.front());
    ref->queue.pop_front();

    // Has to precede the callback, after which the reference may no longer exist.
    if (ref->queue.empty())
        dt_sd_avahi_impl::drain (ref);

    // The callback may deallocate its reference, or the connection: nothing of either is
    // touched afterwards.
    dt_sd_ref* target = reply->target;

    switch (target->kind)
    {
        case dt_sd_avahi_impl::kBrowse:
            target->browse_callback (target, reply->flags, reply->interface_index, reply->error, reply->name.c_str(), reply->regtype.c_str(),
                                     reply->domain.c_str(), target->context);
            break;

        case dt_sd_avahi_impl::kResolve:
            target->resolve_callback (target, reply->flags, reply->interface_index, reply->error, reply->name.c_str(), reply->regtype.c_str(), reply->port,
                                      (uint16_t) reply->data.size(), reply->data.data(), target->context);
            break;

        case dt_sd_avahi_impl::kQuery:
            target->query_callback (target, reply->flags, reply->interface_index, reply->error, reply->name.c_str(), reply->rrtype, reply->rrclass,
                                    (uint16_t) reply->data.size(), reply->data.data(), reply->ttl, target->context);
            break;

        case dt_sd_avahi_impl::kConnection:
            break;
    }

    return DT_SD_NO_ERROR;
}

void dt_sd_ref_deallocate (dt_sd_ref* ref)
{
    if (ref == nullptr || ref->magic != dt_sd_avahi_impl::kRefMagic)
        return;

    // Comes first so that avahi sends no further events to the reference, and because
    // avahi_client_free also frees the lookups still attached to its client.
    dt_sd_avahi_impl::free_lookups (ref);

    if (ref->owner != ref)
    {
        dt_sd_avahi_impl::forget_replies (ref);
        auto& subs = ref->owner->subs;
        subs.erase (std::remove (subs.begin(), subs.end(), ref), subs.end());
        ref->magic = 0;
        delete ref;
        return;
    }

    // Deallocating a connection ends its operations too, and pointers to its sub-references must
    // not be used afterwards. Their replies go with the queue below, so forget_replies is not
    // needed.
    for (dt_sd_ref* sub : ref->subs)
    {
        dt_sd_avahi_impl::free_lookups (sub);
        sub->magic = 0;
        delete sub;
    }

    ref->subs.clear();
    ref->queue.clear();
    // Kept aside because the daemon is released only after the reference is deleted.
    dt_sd_avahi_impl::Daemon* daemon = ref->daemon;
    daemon->owners.erase (std::remove (daemon->owners.begin(), daemon->owners.end(), ref), daemon->owners.end());
    ::close (ref->fd);
    ref->magic = 0;
    delete ref;
    dt_sd_avahi_impl::daemon_release (daemon);
}

dt_sd_error dt_sd_browse (aud_event_loop* loop, dt_sd_ref** io, uint32_t flags, uint32_t interface_index, const char* regtype, const char* domain,
                          dt_sd_browse_reply callback, void* context)
{
    if (regtype == nullptr || callback == nullptr)
        return DT_SD_ERR_BAD_PARAM;

    dt_sd_ref* ref = nullptr;
    const dt_sd_error error = dt_sd_avahi_impl::new_operation (loop, io, flags, dt_sd_avahi_impl::kBrowse, &ref);

    if (error != DT_SD_NO_ERROR)
        return error;

    // Callback and context are in place before the lookup exists, so a queued reply cannot meet a
    // null callback.
    ref->browse_callback = callback;
    ref->context = context;
    const std::string type = dt_sd_avahi_impl::browse_type (regtype);
    const std::string where = dt_sd_avahi_impl::undotted (domain);
    ref->browser = dt_sd_avahi_impl::avahi().avahi_service_browser_new (ref->daemon->client, dt_sd_avahi_impl::to_avahi_interface (interface_index),
                                                                        AVAHI_PROTO_INET, type.c_str(), where.empty() ? nullptr : where.c_str(),
                                                                        (AvahiLookupFlags) 0, dt_sd_avahi_impl::browse_event, ref);
    return dt_sd_avahi_impl::start (ref, ref->browser != nullptr, io);
}

dt_sd_error dt_sd_resolve (aud_event_loop* loop, dt_sd_ref** io, uint32_t flags, uint32_t interface_index, const char* name, const char* regtype,
                           const char* domain, dt_sd_resolve_reply callback, void* context)
{
    if (name == nullptr || regtype == nullptr || callback == nullptr)
        return DT_SD_ERR_BAD_PARAM;

    dt_sd_ref* ref = nullptr;
    const dt_sd_error error = dt_sd_avahi_impl::new_operation (loop, io, flags, dt_sd_avahi_impl::kResolve, &ref);

    if (error != DT_SD_NO_ERROR)
        return error;

    ref->resolve_callback = callback;
    ref->context = context;
    const std::string type = dt_sd_avahi_impl::undotted (regtype);
    const std::string where = dt_sd_avahi_impl::undotted (domain);
    // AVAHI_LOOKUP_NO_ADDRESS ends the resolve at host name, port and TXT data. A caller that
    // wants the address asks for the host name's A record with dt_sd_query_record.
    ref->resolver = dt_sd_avahi_impl::avahi().avahi_service_resolver_new (ref->daemon->client, dt_sd_avahi_impl::to_avahi_interface (interface_index),
                                                                          AVAHI_PROTO_INET, name, type.c_str(), where.empty() ? nullptr : where.c_str(),
                                                                          AVAHI_PROTO_INET, AVAHI_LOOKUP_NO_ADDRESS, dt_sd_avahi_impl::resolve_event, ref);
    return dt_sd_avahi_impl::start (ref, ref->resolver != nullptr, io);
}

// Accepts only IPv4 address records of the Internet class; other types and classes are refused as
// bad parameters.
dt_sd_error dt_sd_query_record (aud_event_loop* loop, dt_sd_ref** io, uint32_t flags, uint32_t interface_index, const char* fullname, uint16_t rrtype,
                                uint16_t rrclass, dt_sd_query_reply callback, void* context)
{
    if (fullname == nullptr || callback == nullptr || rrtype != DT_SD_RR_TYPE_A || rrclass != DT_SD_RR_CLASS_IN)
        return DT_SD_ERR_BAD_PARAM;

    dt_sd_ref* ref = nullptr;
    const dt_sd_error error = dt_sd_avahi_impl::new_operation (loop, io, flags, dt_sd_avahi_impl::kQuery, &ref);

    if (error != DT_SD_NO_ERROR)
        return error;

    ref->query_callback = callback;
    ref->context = context;
    const std::string name = dt_sd_avahi_impl::undotted (fullname);
    ref->records = dt_sd_avahi_impl::avahi().avahi_record_browser_new (ref->daemon->client, dt_sd_avahi_impl::to_avahi_interface (interface_index),
                                                                       AVAHI_PROTO_INET, name.c_str(), rrclass, rrtype, (AvahiLookupFlags) 0,
                                                                       dt_sd_avahi_impl::record_event, ref);
    return dt_sd_avahi_impl::start (ref, ref->records != nullptr, io);
}

// Only logs and reports success, so callers need no special case for this daemon.
dt_sd_error dt_sd_reconfirm_record (aud_log_t* log, uint32_t, uint32_t interface_index, const char* fullname, uint16_t rrtype, uint16_t)
{
    aud_log (log, AUD_LOGLEVEL_DEBUG, "%s: the mDNS daemon has no reconfirmation; dropping %s (type %u) on interface %u\n", "dt_sd_reconfirm_record",
             fullname != nullptr ? fullname : "", (unsigned) rrtype, (unsigned) interface_index);
    return DT_SD_NO_ERROR;
}

// The buffer must hold DT_SD_MAX_DOMAIN_NAME bytes. Null or empty service gives just type and
// domain. Returns 0, or -1 for a null argument, which leaves the buffer untouched, or for a name
// that is too long.
int dt_sd_construct_full_name (char* fullname, const char* service, const char* regtype, const char* domain)
{
    if (fullname == nullptr || regtype == nullptr || domain == nullptr)
        return -1;

    std::string name;

    for (const char* c = service != nullptr ? service : ""; *c != 0; ++c)
    {
        // A service name is a single label, so its own dots and backslashes are escaped, while
        // those in type and domain separate labels. "Stage.1" with "_http._tcp" and "local" gives
        // "Stage\.1._http._tcp.local."
        if (*c == '.' || *c == '\\')
            name.push_back ('\\');

        name.push_back (*c);
    }

    if (! name.empty())
        name.push_back ('.');

    name += dt_sd_avahi_impl::dotted (regtype);
    name += dt_sd_avahi_impl::dotted (domain);

    // Equality is refused too, since the terminating zero needs a byte of its own.
    if (name.size() >= DT_SD_MAX_DOMAIN_NAME)
    {
        fullname[0] = 0;
        return -1;
    }

    std::memcpy (fullname, name.c_str(), name.size() + 1);
    return 0;
}
