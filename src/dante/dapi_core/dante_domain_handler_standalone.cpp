/*
 * Runs the session with a Domain Manager as a state machine driven by callbacks. Login results,
 * TLS state changes, TLS messages and the keepalive timer arrive here, and to_internal_state
 * carries out what entering or leaving a state requires. A received domain list is staged in
 * incoming, merged into available, and reselect then settles which domain is current. Changes
 * gather as bits in one shared event, which notify delivers towards the end of a callback.
 * Credentials have to be set before identification completes, or the handler rests at
 * DDH_IDENTIFIED instead of logging in.
 */
#include "dante/dapi_core/dante_domain_handler.h"

#include "dante/dapi_core/ddh_domain_lists.h"

#include "dante/lib_ddp/ddp_domain.h"
#include "dante/lib_ddp/ddp_packet.h"
#include "dante/libs/lib_dante/text_util.h"
#include "dante/libs/lib_tls_client/tls_tcp_client.h"
#include "dante/rodede_core/dapi_auth.h"

#include <jansson.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>


using domain_list = std::vector<dante_domain_info_internal>;

// All state of one link. The handler owns the login, the TLS client and the timer, and passes
// itself to each of them as their user pointer, so it must outlive them and must not be moved.
struct dante_domain_handler
{
    aud_env* env = nullptr;
    dapi* owner = nullptr;
    // A flag, not a secret: 0 until credentials are set, then 1. It stays 1 after the user name
    // and password are wiped, and external_state uses it to choose between waiting and logging in.
    uint32_t credentials = 0;
    uint32_t state = DDH_IDLE;
    // Only descriptors the event loop accepted are listed, so unregister_sockets removes exactly
    // what add_sockets added.
    std::vector<int> registered_sockets;
    // A copy, not a pointer into available, so it survives that list being replaced. reselect
    // brings its policy values up to date.
    dante_domain_info_internal current {};
    domain_list available;
    // Staging area for the list just received. A ranged merge writes to it by zeroing the id16 of
    // entries it has used, so it is not a faithful copy of the message afterwards.
    domain_list incoming;
    dapi_auth* login = nullptr;
    std::string user, password;
    // service_protocol_version is kept from the login because it selects the opening exchange once
    // TLS is up: above 1 the JSON hello, otherwise the binary open and token.
    uint16_t device_port = 0, service_protocol_version = 0;
    tls_tcp_client* tls = nullptr;
    std::string graphql_url, token;
    uint32_t keepalive_seconds = 120;
    aud_timer_event* keepalive_timer = nullptr;
    dante_domain_handler_event_fn event_callback = nullptr;
    // Reused for each notification. The change bits are cleared after delivery but error is not,
    // so error is meaningful only while DDH_CHANGE_ERROR is set.
    dante_domain_handler_event event {};
    dante_domain_handler_callbacks callbacks {};
};

namespace
{
    constexpr uint32_t kReceiveSync = 0xB91A3725, kSendSync = 0xB91A3726;

    // Type numbers given to the TLS client with each payload. MESSAGE_OPEN_V1 and MESSAGE_TOKEN_V1
    // serve the older opening, MESSAGE_JSON carries the newer one, and MESSAGE_DDP goes in both
    // directions.
    enum : uint32_t
    {
        MESSAGE_TOKEN_V1 = 1,
        MESSAGE_DDP = 2,
        MESSAGE_DOMAIN_LIST = 3,
        MESSAGE_OPEN_V1 = 5,
        MESSAGE_KEEPALIVE = 6,
        MESSAGE_JSON = 7,
    };

    // Lets a unique_ptr drop a jansson reference on each return path. Strings and members read
    // from the object are borrowed, so they must not be used after the Json holding it is gone.
    struct JsonRef
    {
        void operator() (json_t* j) const { json_decref (j); }
    };

    using Json = std::unique_ptr<json_t, JsonRef>;

    // Covers 8 to 12 inclusive, the states in which the TLS client's sockets belong in the event
    // loop. It relies on the numeric order of the DDH values, as do the comparisons in
    // to_internal_state.
    bool in_link_range (uint32_t state) { return state >= DDH_TLS_CONNECTING && state <= DDH_CONNECTED; }

    // Folds the internal states into the smaller set callers see. With credentials, 3 and 4 both
    // become 5, because the login follows without a pause; without them they stay apart. States 5
    // to 11 also give 5, and 12 gives 6. For example, a move from 8 to 9 looks like 5 to 5 outside
    // and raises no state change.
    uint32_t external_state (uint32_t state, uint32_t credentials)
    {
        const uint32_t c = credentials != 0 ? 1 : 0;

        switch (state)
        {
            case 0: return 0;
            case 1: return 1;
            case 2: return 2;
            case 3: return c ? 5 : 3;
            case 4: return c ? 5 : 4;
            case 12: return 6;
            default: return state > 12 ? 7 : 5;
        }
    }

    void active_domain_changed (dante_domain_handler* handler)
    {
        if (handler->callbacks.active_domain_changed != nullptr)
            handler->callbacks.active_domain_changed (handler->owner);
    }

    // Returns the first match as a pointer into the list, or null. The pointer is good only until
    // that list is next changed or swapped.
    const dante_domain_info_internal* find_uuid (const domain_list& list, const dante_domain_uuid& uuid)
    {
        for (const auto& entry : list)
            if (dante_domain_uuid_equals (&entry.uuid, &uuid))
                return &entry;

        return nullptr;
    }

    /** The ad-hoc entry (or none) becomes current when its identity or access differs. */
    void select_default (dante_domain_handler* handler)
    {
        // With no ad-hoc entry listed, the NONE record stands in, so found is never null below.
        const dante_domain_info_internal* found = find_uuid (handler->available, DANTE_DOMAIN_UUID_ADHOC);

        if (found == nullptr)
            found = &DANTE_DOMAIN_INFO_INTERNAL_NONE;

        const bool uuid_differs = ! dante_domain_uuid_equals (&found->uuid, &handler->current.uuid);
        const bool access_differs = found->access_policy != handler->current.access_policy;

        if (uuid_differs)
        {
            handler->current = *found;
            handler->event.changes |= DDH_CHANGE_CURRENT_DOMAIN;
        }

        // The owner is told on a change of access alone too, while the change bit is raised only
        // when the identity differs.
        if (uuid_differs || access_differs)
            active_domain_changed (handler);
    }

    /** After a new list: the current domain keeps its place while listed, else ad hoc again. */
    void reselect (dante_domain_handler* handler)
    {
        const dante_domain_info_internal* found = find_uuid (handler->available, handler->current.uuid);

        // The NONE identity is excluded so that having no domain never counts as a place worth
        // keeping, even if a listed entry carries that uuid.
        if (found != nullptr && ! dante_domain_uuid_equals (&found->uuid, &DANTE_DOMAIN_UUID_NONE))
        {
            dante_domain_info_internal& current = handler->current;
            const bool differs = found->access_policy != current.access_policy || found->domain_policy != current.domain_policy
                              || found->access_rights != current.access_rights;
            // Only the policy values are refreshed; the name, role and id16 in current stay as
            // they were when the domain was chosen. Since the identity is the same, the owner is
            // called but DDH_CHANGE_CURRENT_DOMAIN is not raised.
            current.access_policy = found->access_policy;
            current.domain_policy = found->domain_policy;
            current.access_rights = found->access_rights;

            if (differs)
                active_domain_changed (handler);

            return;
        }

        const dante_domain_info_internal* adhoc = &DANTE_DOMAIN_INFO_INTERNAL_NONE;

        for (const auto& entry : handler->available)
        {
            // Here the ad-hoc entry is recognised by its id16 of 0xFFFF, not by uuid as in
            // select_default. The first one wins, and NONE is used if there is none.
            if (entry.id16 == 0xFFFF)
            {
                adhoc = &entry;
                break;
            }
        }

        if (! dante_domain_uuid_equals (&adhoc->uuid, &handler->current.uuid))
        {
            handler->current = *adhoc;
            handler->event.changes |= DDH_CHANGE_CURRENT_DOMAIN;
            active_domain_changed (handler);
        }
        else if (adhoc->access_policy != handler->current.access_policy)
            active_domain_changed (handler);
    }

    /** Takes the incoming list, whole or over an id16 range. Throws std::bad_alloc before
        changing anything when the list cannot grow. */
    void set_available_domains (dante_domain_handler* handler, bool ranged, uint32_t first, uint32_t last)
    {
        domain_list& available = handler->available;
        domain_list& incoming = handler->incoming;

        // An empty list has nothing to merge with, so even a ranged message is then taken whole.
        if (! ranged || available.empty())
        {
            bool same = available.size() == incoming.size();

            // The comparison goes position by position, so the same domains in another order count
            // as a change.
            for (size_t i = 0; same && i < available.size(); ++i)
                same = dante_domain_info_equals (&available[i], &incoming[i]);

            if (! same)
            {
                // The copy is the only step that can throw, and it comes before the swap, which
                // cannot. incoming keeps its contents.
                domain_list copy (incoming);
                available.swap (copy);
                handler->event.changes |= DDH_CHANGE_AVAILABLE_DOMAINS;
            }

            return;
        }

        domain_list result;
        // Each old entry yields at most one result and each unused incoming entry one more, so
        // this is the upper bound. The later push_back calls therefore never allocate, and a
        // failure here comes before either list is touched.
        result.reserve (available.size() + incoming.size());
        bool changed = false;

        // Merges over first to last. With available ids 1, 5, 9, incoming 5 and 6, and range 4 to
        // 8: 1 and 9 lie outside and stay, 5 is replaced by its new version, and 6 is appended
        // below, giving 1, 5, 9, 6.
        for (const auto& entry : available)
        {
            if (entry.id16 < first || entry.id16 > last)
            {
                result.push_back (entry);
                continue;
            }

            bool replaced = false;

            for (auto& candidate : incoming)
            {
                if (candidate.id16 != 0 && candidate.id16 == entry.id16)
                {
                    changed |= ! dante_domain_info_equals (&candidate, &entry);
                    result.push_back (candidate);
                    // Zero marks the candidate as used, so the loop below does not append it
                    // again. This also means an incoming entry that arrives with id16 0 is ignored
                    // in a ranged merge.
                    candidate.id16 = 0;
                    replaced = true;
                    break;
                }
            }

            // An old entry inside the range that the message does not mention has been removed,
            // and that alone counts as a change.
            changed |= ! replaced;
        }

        for (const auto& candidate : incoming)
        {
            if (candidate.id16 != 0)
            {
                result.push_back (candidate);
                changed = true;
            }
        }

        available.swap (result);

        if (changed)
            handler->event.changes |= DDH_CHANGE_AVAILABLE_DOMAINS;
    }

    // Declared early because to_internal_state and socket_event call them ahead of their
    // definitions.
    void unregister_sockets (dante_domain_handler* handler);
    void add_sockets (dante_domain_handler* handler);

    void stop_keepalive (dante_domain_handler* handler)
    {
        if (handler->keepalive_timer != nullptr)
            aud_timer_event_stop (handler->keepalive_timer);
    }

    // Starts the wait again from now. The timer is single-shot, so it has to be armed again after
    // each firing. Without a timer this does nothing and no keepalives are sent.
    void arm_keepalive (dante_domain_handler* handler)
    {
        if (handler->keepalive_timer == nullptr)
            return;

        const aud_utime period { (int64_t) handler->keepalive_seconds, 0 };
        aud_timer_event_update_single (handler->keepalive_timer, nullptr, &period);
    }

    // The one place that changes state after construction. It releases what the old state held,
    // sets up what the new one needs and collects the outside effects. Re-entering the same state
    // does nothing. It raises change bits but does not deliver them; the caller has to reach
    // notify. Its tests compare state numbers, so a new state's value decides which cleanup it
    // gets.
    void to_internal_state (dante_domain_handler* handler, uint32_t state)
    {
        const uint32_t old = handler->state;

        if (state == old)
            return;

        // Taken before anything changes, so that it can be compared with the outside view after
        // the move.
        const uint32_t before = external_state (old, handler->credentials);

        if (old == DDH_CONNECTED)
        {
            // Domains offered by the Domain Manager end with the link, so the list shrinks to the
            // ad-hoc entry alone.
            handler->incoming.assign (1, DANTE_DOMAIN_INFO_INTERNAL_ADHOC);

            try
            {
                set_available_domains (handler, false, 0, 0);
            }
            catch (const std::bad_alloc&)
            {
                // The fallback writes the single entry into the existing list instead of building
                // a new one. It raises no change bit for the list.
                handler->available.assign (1, DANTE_DOMAIN_INFO_INTERNAL_ADHOC);
            }

            // Set ahead of select_default because that may call the owner, who must already find
            // the handler disconnected, for instance when asking for a domain address.
            handler->state = state;
            select_default (handler);
            stop_keepalive (handler);
        }

        handler->state = state;

        if (state == DDH_CONNECTED)
            arm_keepalive (handler);

        // Sockets are touched only when the link range is entered or left. A move within it, such
        // as 9 to 10, leaves the registrations alone.
        if (in_link_range (old) && ! in_link_range (state))
            unregister_sockets (handler);
        else if (! in_link_range (old) && in_link_range (state))
            add_sockets (handler);

        // The three cleanups nest by state number. Idle and error reset the login entirely, up to
        // DDH_IDENTIFIED the login data goes, and up to DDH_HELLO_SENT the handler's copies of URL
        // and token go. take_graphql must therefore run when the next state is DDH_HANDSHAKING or
        // later, or its result would be wiped.
        if (state <= DDH_ERROR)
            dapi_auth__reset (handler->login);

        if (state <= DDH_IDENTIFIED)
            dapi_auth__clear_login (handler->login);

        if (state <= DDH_HELLO_SENT)
        {
            handler->graphql_url.clear();
            handler->token.clear();
        }

        const uint32_t after = external_state (state, handler->credentials);

        // Called only when the outside state 6 is gained or lost, with 2 for connected and 1 for
        // not connected. Moves between other states do not reach the owner this way.
        if ((before == 6) != (after == 6) && handler->callbacks.ddm_connection_changed != nullptr)
            handler->callbacks.ddm_connection_changed (handler->owner, after == 6 ? 2 : 1);

        if (before != after)
            handler->event.changes |= DDH_CHANGE_STATE;
    }

    void record_error (dante_domain_handler* handler, aud_error_t error)
    {
        handler->event.error = error;
        handler->event.changes |= DDH_CHANGE_ERROR;
    }

    // Delivers all bits gathered since the last call as one event and then clears them. Without a
    // callback the bits are dropped, so a callback set later does not receive old changes.
    void notify (dante_domain_handler* handler)
    {
        if (handler->event.changes == 0)
            return;

        if (handler->event_callback != nullptr)
            handler->event_callback (&handler->event);

        handler->event.changes = 0;
    }

    void socket_event (uint32_t status, int, uint32_t, void* user)
    {
        auto* handler = static_cast<dante_domain_handler*> (user);

        if (status != 0 || handler->tls == nullptr)
            return;

        // Processing may run the TLS callbacks and so change the state, and the client's sockets
        // may differ afterwards. The registrations are rebuilt for that reason; if the link has
        // closed meanwhile, add_sockets returns early and none are left.
        tls_tcp_client_process (handler->tls, nullptr);
        unregister_sockets (handler);
        add_sockets (handler);
    }

    void unregister_sockets (dante_domain_handler* handler)
    {
        // A null callback removes the registration. env is read only for listed descriptors, and
        // none can be listed without an event loop because add_sockets returns first.
        for (int fd : handler->registered_sockets)
            aud_event_loop_socket_update (handler->env->event_loop, fd, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);

        handler->registered_sockets.clear();
    }

    void add_sockets (dante_domain_handler* handler)
    {
        if (! in_link_range (handler->state) || handler->env == nullptr || handler->env->event_loop == nullptr)
            return;

        unregister_sockets (handler);
        tls_tcp_client_sockets sockets {};
        FD_ZERO (&sockets.set);
        tls_tcp_client_get_sockets (handler->tls, &sockets);

        // count serves as an exclusive upper bound on descriptor numbers, not as a number of
        // sockets, so each value below it is tested. FD_SETSIZE caps the scan because FD_ISSET is
        // undefined beyond it.
        for (int fd = 0; fd < sockets.count && fd < FD_SETSIZE; ++fd)
        {
            if (FD_ISSET (fd, &sockets.set)
                && aud_event_loop_socket_update (handler->env->event_loop, fd, AUD_SOCKET_KIND_READ, socket_event, handler, 0) == AUD_SUCCESS)
                handler->registered_sockets.push_back (fd);
        }
    }

    void send_json_message (dante_domain_handler* handler, json_t* message)
    {
        char* text = json_dumps (message, 0);

        if (text == nullptr)
        {
            const char* type = json_string_value (json_object_get (message, "type"));
            std::fprintf (stderr, "%s: Failed to generate json string for %s message.\n", "send_json_message", type != nullptr ? type : "<unknown>");
            return;
        }

        // The terminating zero is sent as part of the payload; handle_json accepts such a trailing
        // zero on the way in.
        tls_tcp_client_enqueue_message (handler->tls, MESSAGE_JSON, reinterpret_cast<const uint8_t*> (text), std::strlen (text) + 1);
        std::free (text);
    }

    /** Copies the login's GraphQL URL and token into the handler, when the login has a URL. */
    void take_graphql (dante_domain_handler* handler)
    {
        const char* url = nullptr;
        size_t url_length = 0;
        const char* token = nullptr;
        size_t token_length = 0;

        // Both must be available before either is stored, so the URL and token are taken as a
        // pair. It has to run before dapi_auth__clear_login.
        if (dapi_auth__get_graphql_url (handler->login, &url, &url_length) == AUD_SUCCESS && url != nullptr
            && dapi_auth__get_login_token (handler->login, &token, &token_length) == AUD_SUCCESS)
        {
            handler->graphql_url.assign (url, url_length);
            handler->token.assign (token, token_length);
        }
    }

    void handle_tls_state_changed (tls_tcp_client*, uint32_t state, void* user)
    {
        auto* handler = static_cast<dante_domain_handler*> (user);

        // The newer service waits for a hello_response before it is given the token. The older one
        // gets the open message and the token at once, and so goes straight to DDH_HANDSHAKING.
        if (state == TLS_TCP_CLIENT_CONNECTED && handler->service_protocol_version > 1)
        {
            Json hello (json_pack ("{s:s, s:i}", "type", "hello", "protocolVersion", 2));

            if (hello == nullptr)
                std::fprintf (stderr, "%s: Failed to allocate json for hello message.\n", "handle_tls_tcp_client_state_changed");
            else
                send_json_message (handler, hello.get());

            to_internal_state (handler, DDH_HELLO_SENT);
        }
        else if (state == TLS_TCP_CLIENT_CONNECTED)
        {
            static const uint8_t open[4] = {};
            tls_tcp_client_enqueue_message (handler->tls, MESSAGE_OPEN_V1, open, sizeof open);
            // Skipping DDH_HELLO_SENT matters here: entering that state would clear the URL and
            // token just copied.
            take_graphql (handler);
            const char* token = nullptr;
            size_t length = 0;

            if (dapi_auth__get_login_token (handler->login, &token, &length) == AUD_SUCCESS)
                tls_tcp_client_enqueue_message (handler->tls, MESSAGE_TOKEN_V1, reinterpret_cast<const uint8_t*> (token), length);

            dapi_auth__clear_login (handler->login);
            to_internal_state (handler, DDH_HANDSHAKING);
        }
        else if (state == TLS_TCP_CLIENT_DISCONNECTED)
        {
            // Coming from DDH_CONNECTED, this also puts the ad-hoc domain back and stops the
            // keepalive before the error is recorded.
            to_internal_state (handler, DDH_ERROR);
            record_error (handler, AUD_ERR_NOTCONN);
        }

        notify (handler);
    }

    void handle_json (dante_domain_handler* handler, const uint8_t* payload, size_t length)
    {
        const char* function = "handle_tls_tcp_client_message";
        json_error_t error {};
        // One trailing zero is cut off because jansson would reject it as data after the document.
        // A 10-byte payload ending in zero is parsed as 9 bytes.
        Json message (json_loadb (reinterpret_cast<const char*> (payload), length > 0 && payload[length - 1] == 0 ? length - 1 : length, 0, &error));

        if (message == nullptr)
        {
            std::fprintf (stderr, "%s: Error in server response : %zu bytes that are not JSON (%s)\n", function, length,
                          dapi_auth__json_error_kind (&error));
            return;
        }

        // jansson's getters return null for a missing member or a wrong type, also when given
        // null, so nested lookups need just one check at the end.
        const char* type = json_string_value (json_object_get (message.get(), "type"));

        if (type == nullptr)
        {
            std::fprintf (stderr, "%s: Json message without a type.\n", function);
            return;
        }

        if (std::strcmp (type, "hello_response") == 0)
        {
            // An answer outside the state that waits for it is ignored, so a repeated
            // hello_response does not send the token twice.
            if (handler->state != DDH_HELLO_SENT)
                return;

            const char* token = nullptr;
            size_t token_length = 0;
            dapi_auth__get_login_token (handler->login, &token, &token_length);
            // The token is packed with its explicit length, so it need not end in zero. If the
            // login has none, an empty string goes out.
            Json handshake (json_pack ("{s:s, s:s#}", "type", "handshake", "token", token != nullptr ? token : "", token != nullptr ? (int) token_length : 0));

            if (handshake == nullptr)
            {
                std::fprintf (stderr, "%s: Failed to allocate json for handshake message.\n", function);
                return;
            }

            // The order is fixed: the copies are taken while the login still holds them, the
            // message is queued, the login is cleared, and only then does the state move on.
            take_graphql (handler);
            send_json_message (handler, handshake.get());
            dapi_auth__clear_login (handler->login);
            to_internal_state (handler, DDH_HANDSHAKING);
        }
        else if (std::strcmp (type, "handshake_response") == 0)
        {
            if (handler->state != DDH_HANDSHAKING)
                return;

            const char* result = json_string_value (json_object_get (message.get(), "result"));

            // Only an error is acted on. A successful handshake leaves the state as it is, and the
            // first domain list completes the connection.
            if (result == nullptr || std::strcmp (result, "error") != 0)
                return;

            const char* code = json_string_value (json_object_get (json_object_get (message.get(), "error"), "code"));
            aud_error_t mapped = AUD_ERR_FAULT;

            // An unknown or missing code keeps AUD_ERR_FAULT, and an expired token is reported as
            // not connected.
            if (code != nullptr && std::strcmp (code, "invalid-state") == 0)
                mapped = AUD_ERR_INVALIDSTATE;
            else if (code != nullptr && std::strcmp (code, "not-authorized") == 0)
                mapped = AUD_ERR_ACCES;
            else if (code != nullptr && std::strcmp (code, "token-expired") == 0)
                mapped = AUD_ERR_NOTCONN;

            record_error (handler, mapped);
            to_internal_state (handler, DDH_ERROR);
        }
        else if (std::strcmp (type, "domain_list") == 0)
        {
            // The first list ends the handshake; later ones replace the whole list while
            // connected.
            if (handler->state != DDH_HANDSHAKING && handler->state != DDH_CONNECTED)
                return;

            try
            {
                domain_list incoming;
                // Parsed into a local list first, so running out of memory while reading leaves
                // the handler's incoming list untouched.
                ddh_read_json_domain_list (message.get(), incoming);
                handler->incoming.swap (incoming);
                to_internal_state (handler, DDH_CONNECTED);
                set_available_domains (handler, false, 0, 0);
            }
            catch (const std::bad_alloc&)
            {
                return;  // the message is dropped, both lists as they were
            }

            reselect (handler);
        }
        else
            std::fprintf (stderr, "%s: Unrecognised type for json message (type=%s).\n", function, type);
    }

    void handle_ddp_domain_list (dante_domain_handler* handler, const uint8_t* payload, size_t length)
    {
        // A binary list may come in several parts, so the first one leads to an intermediate state
        // rather than straight to DDH_CONNECTED.
        if (handler->state == DDH_HANDSHAKING)
            to_internal_state (handler, DDH_RECEIVING_DOMAINS);

        if (handler->state != DDH_RECEIVING_DOMAINS && handler->state != DDH_CONNECTED)
            return;

        domain_list incoming;
        ddh_domain_range range {};

        try
        {
            if (ddh_read_ddp_domain_list (payload, length, incoming, &range) != AUD_SUCCESS)
                return;

            handler->incoming.swap (incoming);
            set_available_domains (handler, range.ranged, range.first, range.last);
        }
        catch (const std::bad_alloc&)
        {
            return;  // the message is dropped, both lists as they were
        }

        // A list without a range is complete by itself. With ranges, the part reaching 0xFFFE or
        // beyond is the last: 1 to 0x7FFF keeps the handler receiving, and 0x8000 to 0xFFFE
        // connects it.
        if (! range.ranged || range.last >= 0xFFFE)
            to_internal_state (handler, DDH_CONNECTED);

        reselect (handler);
    }

    void handle_tls_message (tls_tcp_client*, uint32_t type, const uint8_t* payload, size_t length, void* user)
    {
        auto* handler = static_cast<dante_domain_handler*> (user);

        switch (type)
        {
            case MESSAGE_JSON:
                handle_json (handler, payload, length);
                break;

            case MESSAGE_DOMAIN_LIST:
                handle_ddp_domain_list (handler, payload, length);
                break;

            case MESSAGE_DDP:
                // DDP packets are passed on only while connected and only in whole 32-bit words.
                // The upper limit keeps the cast to uint16_t exact, so the longest accepted
                // payload is 65532 bytes.
                if (handler->state == DDH_CONNECTED && length % 4 == 0 && length <= 0xFFFF && handler->callbacks.process_inbound_packet != nullptr)
                    handler->callbacks.process_inbound_packet (handler->owner, payload, (uint16_t) length);

                break;

            default:
                break;
        }

        // While parts are still arriving the change bits are held back, so listeners get one event
        // when the list is complete instead of one for each part.
        if (handler->state != DDH_RECEIVING_DOMAINS)
            notify (handler);
    }

    void keepalive_timer_fired (uint32_t reason, aud_timer_event* timer)
    {
        auto* handler = static_cast<dante_domain_handler*> (aud_timer_event_user (timer));

        // A nonzero reason is not an ordinary expiry. The state check covers a firing that arrives
        // after the link has gone.
        if (reason != 0 || handler->state != DDH_CONNECTED)
            return;

        tls_tcp_client_enqueue_message (handler->tls, MESSAGE_KEEPALIVE, nullptr, 0);
        arm_keepalive (handler);
    }

    /** The login's service endpoint: pin the server to the key seen at identification and open
        the TLS link. */
    void open_link (dante_domain_handler* handler)
    {
        uint16_t service_port = 0;
        const char* ip = nullptr;
        const char* identity = nullptr;
        size_t identity_length = 0;
        dapi_auth__get_service_port (handler->login, &service_port);
        // Stored in the handler because it is needed later, when handle_tls_state_changed picks
        // the opening exchange.
        dapi_auth__get_service_protocol_version (handler->login, &handler->service_protocol_version);
        dapi_auth__get_service_ip (handler->login, &ip);
        dapi_auth__get_host_identity (handler->login, &identity, &identity_length);
        dapi_auth__get_device_port (handler->login, &handler->device_port);

        // A version 1.0 server too is pinned to the key it is known by.
        tls_tcp_client_set_pinned_public_key (handler->tls, identity);
        tls_tcp_client_connect (handler->tls, ip != nullptr ? ip : "", service_port);
        // Old registrations go first. The move to DDH_TLS_CONNECTING then enters the link range,
        // and add_sockets asks the client for its sockets after connect has been called.
        unregister_sockets (handler);
        to_internal_state (handler, DDH_TLS_CONNECTING);
    }

    // Each finished login request ends here. Handler state and login state must agree for a step
    // to count; a success that fits neither step is handled as a failure and ends in DDH_ERROR.
    void on_auth_request_complete (void* context, uint32_t result)
    {
        auto* handler = static_cast<dante_domain_handler*> (context);
        // Read up front, because a move to a low state clears or resets the login.
        const uint32_t login_state = dapi_auth__get_state (handler->login);

        if (result == DAPI_AUTH_RESULT_OK && handler->state == DDH_IDENTIFYING && login_state == DAPI_AUTH_STATE_IDENTIFIED)
        {
            to_internal_state (handler, DDH_IDENTIFIED);

            // Without credentials the handler stops at DDH_IDENTIFIED, having learned which server
            // it faces.
            if (handler->credentials != 0)
            {
                const std::string user = handler->user, password = handler->password;

                if (handler->state == DDH_IDENTIFIED)
                {
                    to_internal_state (handler, DDH_LOGGING_IN);

                    if (dapi_auth__login (handler->login, user.c_str(), password.c_str()) != AUD_SUCCESS)
                    {
                        to_internal_state (handler, DDH_ERROR);
                        record_error (handler, AUD_ERR_FAULT);
                    }
                }
            }

            // The password is kept no longer than it takes to send it.
            handler->user.clear();
            handler->password.clear();
        }
        else if (result == DAPI_AUTH_RESULT_OK
                 && ((handler->state == DDH_LOGGING_IN && login_state == DAPI_AUTH_STATE_TOKEN_ACQUIRED)
                     || (handler->state == DDH_ACQUIRING_ENDPOINTS && login_state == DAPI_AUTH_STATE_ENDPOINTS_ACQUIRED)))
        {
            open_link (handler);
        }
        else
        {
            static const struct { const char* text; aud_error_t error; } table[] = {
                { "Unknown Error occurred.\n", AUD_ERR_FAULT },     { "Request Unauthorised.\n", AUD_ERR_POLICY },
                { "Failed to connect.\n", AUD_ERR_CONNREFUSED },    { "Unknown connection error.\n", AUD_ERR_CONNREFUSED },
                { "SSL Handshake Error.\n", AUD_ERR_CONNREFUSED },  { "CA Certificate Error.\n", AUD_ERR_CONNREFUSED },
                { "Response was malformed.\n", AUD_ERR_INVALIDDATA },
            };
            // Results 1 to 6 pick their own row and anything else falls back to row 0. Result 2
            // prints the failed connection text and records AUD_ERR_CONNREFUSED; result 9 is
            // reported as an unknown error.
            const auto& row = result >= 1 && result <= 6 ? table[result] : table[0];
            std::fputs (row.text, stderr);
            to_internal_state (handler, DDH_ERROR);
            record_error (handler, row.error);
        }

        notify (handler);
    }
}

// Builds the handler with only the ad-hoc domain available. On failure everything made so far is
// released and *out is left unwritten.
aud_error_t dante_domain_handler_new (aud_env* env, dapi* owner, const dante_domain_handler_callbacks* callbacks, const dante_domain_handler_settings* settings,
                                      dante_domain_handler** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* handler = new (std::nothrow) dante_domain_handler;

    if (handler == nullptr)
        return AUD_ERR_NOMEMORY;

    handler->env = env;
    handler->owner = owner;
    handler->event.handler = handler;

    if (callbacks != nullptr)
        handler->callbacks = *callbacks;

    handler->keepalive_seconds = settings != nullptr ? settings->keepalive_seconds : 120;

    // Not fatal: the handler works without a timer, and arm_keepalive and stop_keepalive both
    // check for null.
    if (env == nullptr || env->event_loop == nullptr
        || aud_event_loop_timer_alloc (env->event_loop, keepalive_timer_fired, handler, &handler->keepalive_timer) != AUD_SUCCESS)
    {
        std::fprintf (stderr, "%s: Failed to allocate keepalive timer\n", "dante_domain_handler_new");
        handler->keepalive_timer = nullptr;
    }

    aud_error_t result = dapi_auth__new (env, &handler->login);

    if (result == AUD_SUCCESS)
    {
        dapi_auth__set_context (handler->login, handler);
        dapi_auth__set_callback (handler->login, on_auth_request_complete);
        result = tls_tcp_client_new (env, kReceiveSync, kSendSync, &handler->tls);
    }

    if (result == AUD_SUCCESS)
        result = tls_tcp_client_initialise_from_buffer (handler->tls, caCert);

    if (result != AUD_SUCCESS)
    {
        dante_domain_handler_delete (handler);
        return result;
    }

    // The callbacks are attached only after the client exists and its certificate has loaded, and
    // before any connect can be requested.
    tls_tcp_client_set_user (handler->tls, handler);
    tls_tcp_client_register_on_state_changed_cb (handler->tls, handle_tls_state_changed);
    tls_tcp_client_register_on_message_cb (handler->tls, handle_tls_message);

    try
    {
        handler->available.reserve (4);
        handler->incoming.reserve (4);
        handler->available.assign (1, DANTE_DOMAIN_INFO_INTERNAL_ADHOC);
    }
    catch (const std::bad_alloc&)
    {
        dante_domain_handler_delete (handler);
        return AUD_ERR_NOMEMORY;
    }

    // This may call the owner's active_domain_changed before *out is written, so that callback
    // cannot yet rely on the caller's handler pointer.
    select_default (handler);
    // The starting domain is not news, so the first event carries only later changes.
    handler->event.changes = 0;
    *out = handler;
    return AUD_SUCCESS;
}

// Also used by dante_domain_handler_new on a partly built handler, hence the checks on env and
// timer. Null is accepted.
void dante_domain_handler_delete (dante_domain_handler* handler)
{
    if (handler == nullptr)
        return;

    if (handler->env != nullptr && handler->env->event_loop != nullptr)
        unregister_sockets (handler);

    if (handler->keepalive_timer != nullptr)
        aud_timer_event_remove (handler->keepalive_timer);

    // The TLS client's thread is joined before anything it reports to goes.
    tls_tcp_client_delete (&handler->tls);
    dapi_auth__delete (&handler->login);
    delete handler;
}

uint32_t dante_domain_handler_get_state (const dante_domain_handler* handler)
{
    return handler != nullptr ? external_state (handler->state, handler->credentials) : 0;
}

uint32_t dante_domain_handler_get_internal_state (const dante_domain_handler* handler)
{
    return handler != nullptr ? handler->state : DDH_IDLE;
}

dante_domain_info dante_domain_handler_get_current_domain (const dante_domain_handler* handler)
{
    // Looked up in available rather than read from current, so the details are those of the latest
    // list. If the current domain is not listed, the NONE record is returned. The result is a copy
    // and stays valid after later changes.
    const dante_domain_info_internal* found = handler != nullptr ? find_uuid (handler->available, handler->current.uuid) : nullptr;

    if (found == nullptr)
        found = &DANTE_DOMAIN_INFO_INTERNAL_NONE;

    dante_domain_info info {};
    info.uuid = found->uuid;
    info.access_policy = found->access_policy;
    info.id16 = found->id16;
    std::memcpy (info.name, found->name, sizeof (info.name));
    std::memcpy (info.ptp_v1_subdomain, found->ptp_v1_subdomain, sizeof (info.ptp_v1_subdomain));
    std::memcpy (info.role, found->role, sizeof (info.role));
    return info;
}

const dante_domain_uuid* dante_domain_handler_get_current_domain_uuid (const dante_domain_handler* handler)
{
    // Points into the handler: the address holds for the handler's lifetime, but the value changes
    // when another domain becomes current.
    return handler != nullptr ? &handler->current.uuid : nullptr;
}

uint32_t dante_domain_handler_get_domain_policy (const dante_domain_handler* handler)
{
    return handler != nullptr ? handler->current.domain_policy : 0;
}

uint32_t dante_domain_handler_get_access_policy (const dante_domain_handler* handler)
{
    // Returns access_rights; the access_policy field comes from
    // dante_domain_handler_get_current_access_policy_value.
    return handler != nullptr ? handler->current.access_rights : 0;
}

uint32_t dante_domain_handler_get_current_access_policy_value (const dante_domain_handler* handler)
{
    return handler != nullptr ? handler->current.access_policy : 0;
}

aud_error_t dante_domain_handler_get_domain_address (dante_domain_handler* handler, unsigned index, aud_sockaddr* address)
{
    if (handler == nullptr || handler->state != DDH_CONNECTED)
        return AUD_ERR_NOTCONN;

    // Index 0 asks the TLS client for one address, and any other index asks for the other, so
    // indexes above 1 behave like 1.
    return tls_tcp_client_get_address (handler->tls, index == 0, address);
}

aud_error_t dante_domain_handler_send_message (dante_domain_handler* handler, const uint8_t* bytes, uint16_t length)
{
    if (handler == nullptr || handler->state != DDH_CONNECTED)
        return AUD_ERR_INVALIDSTATE;

    tls_tcp_client_enqueue_message (handler->tls, MESSAGE_DDP, bytes, length);
    // Outgoing traffic restarts the wait, so a keepalive goes out only after a full quiet period.
    // With 120 seconds and a packet at second 100, the next is due at second 220. Success means
    // the packet was handed to the TLS client, not that it was delivered.
    arm_keepalive (handler);
    return AUD_SUCCESS;
}

uint32_t dante_domain_handler_get_dapi_environment (const dante_domain_handler*) { return 2; }
uint32_t dante_domain_handler_get_base_component_id (const dante_domain_handler*) { return 1; }
uint32_t dante_domain_handler_get_max_num_component_ids (const dante_domain_handler*) { return 0; }
unsigned dante_domain_handler_get_available_domain_count (const dante_domain_handler* handler) { return handler != nullptr ? (unsigned) handler->available.size() : 0; }

const dante_domain_info_internal* dante_domain_handler_get_available_domain (const dante_domain_handler* handler, unsigned index)
{
    // The pointer leads into the live list and must not be kept past the next domain list or
    // disconnect.
    return handler != nullptr && index < handler->available.size() ? &handler->available[index] : nullptr;
}

uint32_t dante_domain_handler_get_keepalive_seconds (const dante_domain_handler* handler)
{
    return handler != nullptr ? handler->keepalive_seconds : 0;
}

aud_error_t dante_domain_handler_set_ca_certificate (dante_domain_handler* handler, const char* pem)
{
    if (handler == nullptr || pem == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The login takes the certificate first; if it refuses, the TLS client keeps the authority it
    // had.
    const aud_error_t result = dapi_auth__set_ca_certificate (handler->login, pem);
    return result != AUD_SUCCESS ? result : tls_tcp_client_initialise_from_buffer (handler->tls, pem);
}

aud_error_t dante_domain_handler_set_credentials (dante_domain_handler* handler, const char* user, const char* password)
{
    if (handler == nullptr || user == nullptr || password == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Kept only until identification succeeds, when on_auth_request_complete passes them to the
    // login and clears them.
    handler->user = user;
    handler->password = password;
    handler->credentials = 1;
    return AUD_SUCCESS;
}

aud_error_t dante_domain_handler_start_identification (dante_domain_handler* handler, const char* base_url)
{
    if (handler == nullptr || base_url == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const aud_error_t result = dapi_auth__identify (handler->login, base_url);

    // The state moves only once the login has accepted the request; a refused one leaves the
    // handler as it was. The change bit raised here waits for the next notify.
    if (result == AUD_SUCCESS)
        to_internal_state (handler, DDH_IDENTIFYING);

    return result;
}

void dante_domain_handler_set_event_callback (dante_domain_handler* handler, dante_domain_handler_event_fn callback)
{
    if (handler != nullptr)
        handler->event_callback = callback;
}
