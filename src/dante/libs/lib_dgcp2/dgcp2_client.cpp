/*
 * Runs the client side of a request/response protocol over one datagram socket, in one of two
 * modes. With an event loop, socket readiness and two timers drive it; without one, the owner
 * calls dgcp2_client_process repeatedly, and timestamps stand in for the timers. Outgoing messages
 * all pass through dgcp2_client_send_message, which numbers them from one shared counter, and an
 * incoming message finds its request by that number. The state field decides which opcodes may be
 * sent and which messages are delivered. State changes, replies and server events reach the owner
 * through a single callback, which must not delete the client because the calling code goes on
 * using it.
 */
#include "dante/libs/lib_dgcp2/dgcp2.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct dgcp2_client
{
    aud_env* env;
    bool use_event_loop;
    uint32_t flags;
    bool connection_protocol;
    bool await_disconnect_response;
    dante_instance_id instance_id;
    void* context;
    uint32_t head_type;
    aud_socket_t socket;
    aud_sockaddr server;
    // Number for the next message, shared by requests and keepalives so that their replies can be
    // told apart. It wraps from 65535 to 0.
    uint16_t seqnum;
    aud_utime keepalive_send_period;
    aud_utime keepalive_receive_timeout;
    // The two timestamps below and next_deadline matter only without an event loop; the two timers
    // further down are their counterparts with one.
    aud_utime last_send;
    aud_utime last_server_message;
    aud_utime next_deadline;
    aud_timer_event* keepalive_send_timer;
    aud_timer_event* keepalive_receive_timer;
    dgcp2_message keepalive;
    uint32_t state;
    dgcp2_client_event_fn event_callback;
    uint32_t slot_count;
    uint32_t slots_in_use;
    dgcp2_client_request* slots;
    dgcp2_message received;
    // The request that most recently got a reply, kept after its slot is released so that a
    // connection reset can be reported with it. Null until the first match.
    dgcp2_client_request* last_matched;
};

namespace
{
    constexpr uint32_t kFlagServerAddress = 0x1;
    constexpr uint32_t kFlagKeepalives = 0x2;

    aud_log_t* log_of (dgcp2_client* client) { return client->env != nullptr ? client->env->log : nullptr; }

    // The event lives on this stack frame, so the callback may use the pointer only until it
    // returns. Without a callback the event is dropped.
    void fire (dgcp2_client* client, uint32_t flags, dgcp2_client_request* request, const dgcp2_message* message, aud_error_t error)
    {
        if (client->event_callback == nullptr)
            return;

        const dgcp2_client_event event { flags, request, message, error };
        client->event_callback (client, &event);
    }

    // Releasing a slot twice is harmless to the count: the in_use test stops slots_in_use from
    // going down again, for instance when a caller cancels a request that its reply already
    // released.
    void free_slot (dgcp2_client_request* request)
    {
        if (request->in_use)
        {
            request->in_use = 0;
            request->client->slots_in_use--;
        }
    }

    // Declared ahead because restart_receive_timer registers it, while its body needs
    // disconnect_lost, which comes later.
    void keepalive_receive_fired (uint32_t, aud_timer_event* timer);

    // Moves the moment at which silence counts as a lost server to a full receive timeout from
    // now. Does nothing until dgcp2_client_set_keepalives has set the flag.
    void restart_receive_timer (dgcp2_client* client)
    {
        if ((client->flags & kFlagKeepalives) == 0)
            return;

        // In polled mode the deadline is worked out in check_keepalives from this timestamp, so
        // recording the time is all that is needed.
        if (! client->use_event_loop)
        {
            aud_utime_get_for_timing (&client->last_server_message);
            return;
        }

        aud_error_t result = AUD_SUCCESS;

        // A timer that is still pending is moved; a new one is made when the last one fired or was
        // removed by a disconnect.
        if (client->keepalive_receive_timer != nullptr)
            result = aud_timer_event_update_single (client->keepalive_receive_timer, nullptr, &client->keepalive_receive_timeout);
        else
            result = aud_event_loop_timer_add_single (client->env->event_loop, keepalive_receive_fired, nullptr, &client->keepalive_receive_timeout,
                                                      client, &client->keepalive_receive_timer);

        if (result != AUD_SUCCESS)
            aud_log (log_of (client), AUD_LOGLEVEL_ERROR, "%s: error creating recv keepalive timer: %s\n", "dgcp2_client_restart_keepalive_recv",
                     aud_error_get_name (result));
        else if (client->keepalive_receive_timer != nullptr)
            aud_timer_event_set_tag (client->keepalive_receive_timer, client, "ka recv");
    }

    void remove_receive_timer (dgcp2_client* client)
    {
        if (client->keepalive_receive_timer != nullptr)
        {
            aud_timer_event_remove (client->keepalive_receive_timer);
            client->keepalive_receive_timer = nullptr;
        }
    }

    // Shared end of both timeout paths. State and timer are settled before the callback runs, so
    // the callback already sees a disconnected client. Requests that were waiting keep their
    // slots, and their owner has to cancel them.
    void disconnect_lost (dgcp2_client* client, const char* function)
    {
        aud_log (log_of (client), AUD_LOGLEVEL_ERROR, "%s: server has disappeared, disconnecting!\n", function);
        client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
        remove_receive_timer (client);
        fire (client, DGCP2_CLIENT_EVENT_STATE_CHANGED | DGCP2_CLIENT_EVENT_CONNECTION_LOST, nullptr, nullptr, AUD_ERR_TIMEDOUT);
    }

    void keepalive_receive_fired (uint32_t, aud_timer_event* timer)
    {
        auto* client = static_cast<dgcp2_client*> (aud_timer_event_user (timer));
        aud_log (log_of (client), AUD_LOGLEVEL_INFO, "%s: starting.\n", "dgcp2_client_keepalive_recv_timer");
        aud_utime now {};
        aud_utime_get_for_timing (&now);
        // Lateness is now minus the due time. A timer due at 100 s that runs at 103 s gives 3 and
        // leads to the disconnect; one that runs at 106 s gives 6 and is armed again for another
        // full timeout.
        aud_utime late = now;
        aud_utime_sub (&late, &timer->due);

        // A timer that fired very late says more about this host than about the server.
        if (late.tv_sec >= 6)
        {
            aud_log (log_of (client), AUD_LOGLEVEL_ERROR, "%s: keepalive timer was excessively delayed and therefore unreliable. Not disconnecting.\n",
                     "dgcp2_client_keepalive_recv_timer");
            const aud_error_t result = aud_timer_event_update_single (timer, nullptr, &client->keepalive_receive_timeout);

            // Only a successful re-arm keeps the connection. If it fails, nothing would watch the
            // server any more, so control falls through to the disconnect.
            if (result == AUD_SUCCESS)
            {
                aud_timer_event_set_tag (timer, client, "ka recv");
                return;
            }

            aud_errbuf_t text;
            aud_log (log_of (client), AUD_LOGLEVEL_ERROR, "%s: error resetting keepalive, disconnecting: %s\n", "dgcp2_client_keepalive_recv_timer",
                     aud_error_message (result, text));
        }

        // The one-shot timer frees itself after this callback.
        client->keepalive_receive_timer = nullptr;
        // The timer field has to be null by now: disconnect_lost removes whatever timer the field
        // still names, and this one is already on its way out.
        disconnect_lost (client, "dgcp2_client_keepalive_recv_timer");
    }

    // Runs on the recurring timer, so returning early skips one keepalive but leaves the next ones
    // scheduled.
    void keepalive_send_fired (uint32_t, aud_timer_event* timer)
    {
        auto* client = static_cast<dgcp2_client*> (aud_timer_event_user (timer));
        aud_utime now {};
        aud_utime_get_for_timing (&now);
        // The keepalive is skipped when the callback runs more than one whole period late. With a
        // due time of 10.0 s and a period of 1 s the limit is 11.0 s: running at 10.3 s sends,
        // running at 11.2 s does not.
        aud_utime limit = timer->due;
        aud_utime_add (&limit, &client->keepalive_send_period);

        if (aud_utime_compare (&now, &limit) > 0)
        {
            aud_utime late = now;
            aud_utime_sub (&late, &timer->due);
            aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: keepalive transmit interval expiry was excessively delayed:%ld.%d > %ld.%d. NOT firing.\n",
                     "dgcp2_client_keepalive_send_timer", (long) late.tv_sec, (int) late.tv_usec, (long) client->keepalive_send_period.tv_sec,
                     (int) client->keepalive_send_period.tv_usec);
            return;
        }

        aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: keepalive interval has expired, sending keepalive!\n", "dgcp2_client_keepalive_send_timer");
        dgcp2_client_send_message (client, &client->keepalive);
    }

    // A request that was just sent counts as traffic, so the next keepalive moves a full period
    // away. In polled mode with a period of 1 s, a request at 10.7 s puts the next keepalive after
    // 11.7 s, even if one was due at 11.0 s.
    void restart_send_period (dgcp2_client* client)
    {
        if ((client->flags & kFlagKeepalives) == 0)
            return;

        if (! client->use_event_loop)
            aud_utime_get_for_timing (&client->last_send);
        else if (client->keepalive_send_timer != nullptr)
            aud_timer_event_update_recurring (client->keepalive_send_timer, nullptr, &client->keepalive_send_period);
    }

    // Polled counterpart of the two timers. The receive deadline is tested first, so no keepalive
    // goes out to a server that has just been declared lost.
    aud_error_t check_keepalives (dgcp2_client* client)
    {
        aud_utime now {};
        aud_utime_get_for_timing (&now);
        aud_utime receive_deadline = client->last_server_message;
        aud_utime_add (&receive_deadline, &client->keepalive_receive_timeout);

        if (aud_utime_compare (&now, &receive_deadline) > 0)
        {
            disconnect_lost (client, "dgcp2_client_check_keepalives");
            return AUD_SUCCESS;
        }

        aud_utime send_deadline = client->last_send;
        aud_utime_add (&send_deadline, &client->keepalive_send_period);

        if (aud_utime_compare (&now, &send_deadline) > 0)
        {
            // Sending comes before the log line because the send writes the sequence number that
            // the log line reads from the packet.
            const aud_error_t result = dgcp2_client_send_message (client, &client->keepalive);
            aud_log (log_of (client), AUD_LOGLEVEL_INFO, "%s: keepalive interval has expired, sending keepalive (seqnum=0x%04x)!\n",
                     "dgcp2_client_check_keepalives", (unsigned) dgcp2_head_get_seqnum (client->keepalive.packet));

            // On failure last_send stays as it was, so the keepalive is still overdue and the next
            // check tries again.
            if (result != AUD_SUCCESS)
                return result;

            // dgcp2_client_send_message does not touch last_send, so it is updated here; otherwise
            // each later check would send again.
            client->last_send = now;
            send_deadline = now;
            aud_utime_add (&send_deadline, &client->keepalive_send_period);
        }

        // The nearer deadline tells the owner how long it may wait. With a period of 1 s, a
        // timeout of 4 s, the last send at 10.0 s and the last server message at 9.5 s, the
        // deadlines are 11.0 s and 13.5 s, and 11.0 s is kept.
        client->next_deadline = aud_utime_compare (&send_deadline, &receive_deadline) < 0 ? send_deadline : receive_deadline;
        return AUD_SUCCESS;
    }

    void process_response (dgcp2_client* client, dgcp2_client_request* request, const dgcp2_message* response)
    {
        // The opcode is taken from the stored request, not from the reply, so what was asked
        // decides how the answer is handled.
        const uint16_t opcode = dgcp2_head_get_opcode (request->message.packet);
        client->last_matched = request;

        if (opcode == DGCP2_OPCODE_DISCONNECT || opcode == DGCP2_OPCODE_CONNECT)
        {
            uint32_t flags = DGCP2_CLIENT_EVENT_RESPONSE;

            // A disconnect reply that arrives when the client is already disconnected, say after a
            // timeout, is still reported as a response but not as a second state change.
            if (opcode == DGCP2_OPCODE_DISCONNECT && client->state != DGCP2_CLIENT_STATE_DISCONNECTED)
            {
                client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
                flags |= DGCP2_CLIENT_EVENT_STATE_CHANGED;
            }
            else if (opcode == DGCP2_OPCODE_CONNECT && client->state == DGCP2_CLIENT_STATE_CONNECTING)
            {
                // Any status other than RESPONSE turns the connect down: 1 leads to CONNECTED, 129
                // to DISCONNECTED. A connect reply that arrives after the client has left
                // CONNECTING does not reach this line and leaves the state alone.
                client->state = dgcp2_head_get_status (response->packet) == DGCP2_STATUS_RESPONSE ? DGCP2_CLIENT_STATE_CONNECTED : DGCP2_CLIENT_STATE_DISCONNECTED;
                flags |= DGCP2_CLIENT_EVENT_STATE_CHANGED;
            }

            fire (client, flags, request, response, AUD_SUCCESS);
            free_slot (request);
            fire (client, flags, request, response, AUD_SUCCESS);
            return;
        }

        // With the connection protocol on, replies to ordinary requests are reported only while
        // connected.
        if (client->connection_protocol && client->state != DGCP2_CLIENT_STATE_CONNECTED)
            return;

        // The slot is released before the callback so that the callback can allocate it again and
        // send a follow-up at once. The request's message stays readable until someone does so.
        free_slot (request);
        fire (client, DGCP2_CLIENT_EVENT_RESPONSE, request, response, AUD_SUCCESS);
    }
}

// An event loop is required only when the client is to use one. The environment is kept by pointer
// and has to outlive the client.
dgcp2_client* dgcp2_client_new (aud_env* env, bool use_event_loop, uint32_t head_type, uint32_t request_slots)
{
    if (env == nullptr || (use_event_loop && env->event_loop == nullptr))
        return nullptr;

    // Zero-filling gives the starting values that are not set below: state DISCONNECTED, no flags,
    // no timers, no callback and sequence number 0.
    auto* client = static_cast<dgcp2_client*> (std::calloc (1, sizeof (dgcp2_client)));

    if (client == nullptr)
        return nullptr;

    client->env = env;
    client->use_event_loop = use_event_loop;
    client->head_type = head_type;
    // Zero can be a real descriptor on Linux, so the field is marked invalid explicitly.
    // dgcp2_client_delete relies on this for a client that was never initialised.
    client->socket = AUD_SOCKET_INVALID;

    if (request_slots != 0)
    {
        client->slots = static_cast<dgcp2_client_request*> (std::calloc (1, sizeof (dgcp2_client_request)));

        if (client->slots == nullptr)
        {
            std::free (client);
            return nullptr;
        }

        client->slot_count = 1;
        client->slots[0].client = client;
        // Each message is prepared for the client's head type once, here; allocating a slot later
        // does not prepare it again.
        dgcp2_message_prepare (&client->slots[0].message, head_type);
    }

    dgcp2_message_prepare (&client->keepalive, head_type);
    dgcp2_message_prepare (&client->received, head_type);
    return client;
}

aud_error_t dgcp2_client_initialise (dgcp2_client* client, const dante_instance_id* instance_id, aud_socket_t socket, bool connection_protocol,
                                     bool await_disconnect_response, const aud_sockaddr* server)
{
    if (client == nullptr || ! aud_socket_is_valid (socket))
        return AUD_ERR_INVALIDPARAMETER;

    if (instance_id != nullptr)
    {
        client->instance_id = *instance_id;
    }
    else
    {
        // Without an id from the caller, one is made from the socket's local port: a socket bound
        // to port 50000 gives process_id 50000, with the other fields zero. The socket therefore
        // needs its port before this call.
        aud_sockaddr bound {};
        aud_socket_get_name (socket, &bound);
        client->instance_id = {};
        client->instance_id.process_id = aud_sockaddr_port (&bound);
    }

    client->socket = socket;
    client->connection_protocol = connection_protocol;
    client->await_disconnect_response = await_disconnect_response;

    // Storing an address switches the client to addressed sends and to source checks on receive.
    // With a null server the socket itself has to know its peer.
    if (server != nullptr)
    {
        client->server = *server;
        client->flags |= kFlagServerAddress;
    }

    for (uint32_t i = 0; i < client->slot_count; ++i)
        if (client->head_type == DGCP2_HEAD_TYPE_2)
            dgcp2_head2_set_instance_id (client->slots[i].message.packet, &client->instance_id);

    // From here on the loop holds the raw client pointer, which is why dgcp2_client_delete has to
    // unregister the socket.
    if (client->use_event_loop)
    {
        const aud_error_t result = aud_event_loop_socket_update (client->env->event_loop, socket, AUD_SOCKET_KIND_READ, dgcp2_client_socket_event, client, 0);

        if (result != AUD_SUCCESS)
            return result;
    }

    char text[24];
    aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: Client id is now %s\n", "dgcp2_client_initialise", dante_instance_id_to_string (&client->instance_id, text));
    return AUD_SUCCESS;
}

aud_error_t dgcp2_client_set_keepalives (dgcp2_client* client, uint16_t protocol, const aud_utime* send_period, const aud_utime* receive_timeout)
{
    if (client == nullptr || send_period == nullptr || receive_timeout == nullptr || protocol == 0)
        return AUD_ERR_INVALIDPARAMETER;

    client->flags |= kFlagKeepalives;
    client->keepalive_send_period = *send_period;
    client->keepalive_receive_timeout = *receive_timeout;
    dgcp2_message_init_request (&client->keepalive, protocol, DGCP2_OPCODE_KEEPALIVE);

    if (client->head_type == DGCP2_HEAD_TYPE_2)
        dgcp2_head2_set_instance_id (client->keepalive.packet, &client->instance_id);

    if (! client->use_event_loop)
    {
        // Both times start at now, so that the first check measures from here and not from the
        // zero left by allocation, which would look like a long silence.
        aud_utime_get_for_timing (&client->last_send);
        client->last_server_message = client->last_send;
        return AUD_SUCCESS;
    }

    aud_error_t result = aud_event_loop_timer_add_recurring (client->env->event_loop, keepalive_send_fired, nullptr, send_period, client,
                                                             &client->keepalive_send_timer);

    if (result != AUD_SUCCESS)
        return result;

    aud_timer_event_set_tag (client->keepalive_send_timer, (void*) "dgcp2_client_set_keepalives", "keepalive send");
    result = aud_event_loop_timer_add_single (client->env->event_loop, keepalive_receive_fired, nullptr, receive_timeout, client,
                                              &client->keepalive_receive_timer);

    if (result == AUD_SUCCESS)
        aud_timer_event_set_tag (client->keepalive_receive_timer, (void*) "dgcp2_client_set_keepalives", "keepalive recv");

    return result;
}

void dgcp2_client_set_context (dgcp2_client* client, void* context) { client->context = context; }
void* dgcp2_client_get_context (const dgcp2_client* client) { return client->context; }
void dgcp2_client_set_event_cb (dgcp2_client* client, dgcp2_client_event_fn callback) { client->event_callback = callback; }
uint32_t dgcp2_client_get_state (const dgcp2_client* client) { return client->state; }

// Gives NOTFOUND for a client created without slots and NOBUFS when the slots are all taken. The
// slot's message keeps the contents of its last use, so the caller has to build the new request
// over it.
aud_error_t dgcp2_client_allocate_request (dgcp2_client* client, dgcp2_client_request** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (client->slot_count == 0)
        return AUD_ERR_NOTFOUND;

    for (uint32_t i = 0; i < client->slot_count; ++i)
    {
        if (! client->slots[i].in_use)
        {
            client->slots[i].in_use = 1;
            client->slots[i].index = i;
            client->slots_in_use++;
            *out = &client->slots[i];
            return AUD_SUCCESS;
        }
    }

    return AUD_ERR_NOBUFS;
}

dgcp2_message* dgcp2_client_request_get_message (dgcp2_client_request* request) { return &request->message; }
const dgcp2_message* dgcp2_client_request_get_const_message (const dgcp2_client_request* request) { return &request->message; }

void dgcp2_client_request_cancel (dgcp2_client_request* request)
{
    if (request != nullptr)
        free_slot (request);
}

// Sends a filled request after checking it against the state. A refused request is released, so
// the caller must not cancel or reuse it. After a send error it stays allocated for another try or
// a cancel, except in the disconnect case handled below.
aud_error_t dgcp2_client_request_send (dgcp2_client_request* request)
{
    dgcp2_client* client = request->client;
    const uint16_t opcode = dgcp2_head_get_opcode (request->message.packet);

    if (client->connection_protocol)
    {
        aud_error_t refused = AUD_SUCCESS;

        // Disconnected allows only CONNECT, the two states in transition allow only DISCONNECT,
        // and connected allows anything but CONNECT.
        switch (client->state)
        {
            case DGCP2_CLIENT_STATE_DISCONNECTED: refused = opcode == DGCP2_OPCODE_CONNECT ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE; break;
            case DGCP2_CLIENT_STATE_CONNECTING:
            case DGCP2_CLIENT_STATE_DISCONNECTING: refused = opcode == DGCP2_OPCODE_DISCONNECT ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE; break;
            case DGCP2_CLIENT_STATE_CONNECTED: refused = opcode != DGCP2_OPCODE_CONNECT ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE; break;
            default: refused = AUD_ERR_INVALIDPARAMETER; break;
        }

        if (refused != AUD_SUCCESS)
        {
            free_slot (request);
            return refused;
        }
    }
    else if (opcode == DGCP2_OPCODE_CONNECT || opcode == DGCP2_OPCODE_DISCONNECT)
    {
        free_slot (request);
        return AUD_ERR_INVALIDPARAMETER;
    }

    // The id is written again on each send, so the packet carries the client's current one even if
    // the head was rebuilt after allocation.
    if (client->head_type == DGCP2_HEAD_TYPE_2)
        dgcp2_head2_set_instance_id (request->message.packet, &client->instance_id);

    const aud_error_t result = dgcp2_client_send_message (client, &request->message);

    if (result != AUD_SUCCESS)
    {
        // A server that refuses or resets has nothing left to disconnect from, so a DISCONNECT
        // that fails this way counts as done: the state changes and the caller gets success.
        if ((result == AUD_ERR_CONNREFUSED || result == AUD_ERR_CONNRESET) && opcode == DGCP2_OPCODE_DISCONNECT)
        {
            client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
            free_slot (request);
            fire (client, DGCP2_CLIENT_EVENT_STATE_CHANGED, nullptr, nullptr, AUD_SUCCESS);
            return AUD_SUCCESS;
        }

        return result;
    }

    if (opcode == DGCP2_OPCODE_CONNECT)
    {
        // The state is set before the event so that a callback asking for it sees CONNECTING. The
        // receive timer then limits the wait for the answer when an event loop is used.
        client->state = DGCP2_CLIENT_STATE_CONNECTING;
        fire (client, DGCP2_CLIENT_EVENT_STATE_CHANGED, request, nullptr, AUD_SUCCESS);
        restart_receive_timer (client);
    }
    else if (opcode == DGCP2_OPCODE_DISCONNECT)
    {
        // When a reply is awaited the slot must stay in use, since only slots in use are searched
        // for a matching sequence number. Otherwise the disconnect is complete as soon as it is
        // sent.
        if (client->await_disconnect_response)
        {
            client->state = DGCP2_CLIENT_STATE_DISCONNECTING;
        }
        else
        {
            free_slot (request);
            client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
        }

        fire (client, DGCP2_CLIENT_EVENT_STATE_CHANGED, request, nullptr, AUD_SUCCESS);

        // The server may well go quiet after a disconnect, and a timer left running would report
        // that as a lost connection.
        if (client->use_event_loop)
            remove_receive_timer (client);
    }

    restart_send_period (client);
    return AUD_SUCCESS;
}

// Numbers the message and sends as many bytes as its size field says, so the size has to be final
// before the call. The counter moves on even if the send fails, and a message sent again gets a
// new number.
aud_error_t dgcp2_client_send_message (dgcp2_client* client, dgcp2_message* message)
{
    const size_t length = dgcp2_head_get_size (message->packet);
    aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: sending message (seqnum=0x%04x, opcode=0x%04x len=0x%04zx)\n", "dgcp2_client_send_message",
             (unsigned) client->seqnum, (unsigned) dgcp2_head_get_opcode (message->packet), length);
    dgcp2_head_set_seqnum (message->packet, client->seqnum++);
    size_t sent = length;

    if ((client->flags & kFlagServerAddress) != 0)
        return aud_socket_sendto (client->socket, message->packet, &sent, &client->server);

    return aud_socket_send (client->socket, message->packet, &sent);
}

// Reads datagrams until the socket has no more, which shows up as TIMEDOUT and is the normal way
// out. Unsuitable datagrams are logged and skipped, so one of them does not end the loop. A
// non-null timeout receives the time until the next keepalive deadline, or zero if there is none
// to report.
aud_error_t dgcp2_client_process (dgcp2_client* client, aud_utime* timeout)
{
    aud_log (log_of (client), AUD_LOGLEVEL_VERBOSE, "%s: starting\n", "dgcp2_client_process");

    for (;;)
    {
        aud_sockaddr source {};
        // Carries the buffer size in and the received length out, so it is set afresh on each
        // pass.
        size_t length = DGCP2_PACKET_SIZE;
        const bool from_server = (client->flags & kFlagServerAddress) != 0;
        aud_error_t result = from_server ? aud_socket_recvfrom (client->socket, client->received.packet, &length, &source)
                                         : aud_socket_recv (client->socket, client->received.packet, &length);

        if (result == AUD_ERR_TIMEDOUT)
        {
            aud_log (log_of (client), AUD_LOGLEVEL_VERBOSE, "%s: timed out\n", "dgcp2_client_process");

            if (timeout != nullptr)
                *timeout = AUD_UTIME_ZERO;

            // With an event loop the timers do this work. In polled mode keepalives are checked
            // only here, once the socket is drained, so messages already waiting count before the
            // server is judged silent.
            if (! client->use_event_loop && (client->flags & kFlagKeepalives) != 0 && client->state == DGCP2_CLIENT_STATE_CONNECTED)
            {
                result = check_keepalives (client);

                if (timeout != nullptr)
                {
                    aud_utime now {};
                    aud_utime_get_for_timing (&now);
                    *timeout = client->next_deadline;
                    aud_utime_sub (timeout, &now);

                    // A deadline that has already passed becomes a zero wait, not a negative one.
                    if (timeout->tv_sec < 0)
                        *timeout = AUD_UTIME_ZERO;
                }
            }

            return result;
        }

        // Treated as the end of the connection. The event has STATE_CHANGED without
        // CONNECTION_LOST, so a callback recognises this case by its error value.
        if (result == AUD_ERR_CONNRESET)
        {
            aud_log (log_of (client), AUD_LOGLEVEL_ERROR, "%s: error recving (CONNRESET): disconnecting\n", "dgcp2_client_process");
            client->state = DGCP2_CLIENT_STATE_DISCONNECTED;
            fire (client, DGCP2_CLIENT_EVENT_STATE_CHANGED, client->last_matched, nullptr, AUD_ERR_CONNRESET);
            return AUD_ERR_CONNRESET;
        }

        if (result != AUD_SUCCESS)
        {
            aud_log (log_of (client), AUD_LOGLEVEL_ERROR, "%s: error recving: %s\n", "dgcp2_client_process", aud_error_get_name (result));
            return result;
        }

        char text[64];
        aud_log (log_of (client), AUD_LOGLEVEL_VERBOSE, "%s: read a message (size=%u source=%s\n", "dgcp2_client_process", (unsigned) length,
                 aud_sockaddr_to_string (&source, text, sizeof (text)));

        // This comes before the keepalive restart, so datagrams from other addresses cannot keep a
        // dead connection alive.
        if (from_server && ! aud_sockaddr_equal (&source, &client->server))
        {
            char server[64];
            aud_log (log_of (client), AUD_LOGLEVEL_WARNING, "%s: not from server (server=%s address=%s)\n", "dgcp2_client_process",
                     aud_sockaddr_to_string (&client->server, server, sizeof (server)), text);
            continue;
        }

        if (length < DGCP2_HEAD2_SIZE || length < client->received.head_size)
        {
            aud_log (log_of (client), AUD_LOGLEVEL_WARNING, "%s: message too small (%u < %u)\n", "dgcp2_client_process", (unsigned) length, 20u);
            continue;
        }

        const uint8_t* head = client->received.packet;

        // The size field has to match the datagram exactly: a field of 40 in a datagram of 44
        // bytes is dropped, and so is the reverse.
        if (dgcp2_head_get_size (head) != length)
        {
            aud_log (log_of (client), AUD_LOGLEVEL_WARNING, "%s: invalid size in message (msg=%u, recved=%u)\n", "dgcp2_client_process",
                     (unsigned) dgcp2_head_get_size (head), (unsigned) length);
            continue;
        }

        const uint16_t status = dgcp2_head_get_status (head);

        // A server that answers but no longer knows the connection must not extend it, so
        // NOT_CONNECTED lets the deadline run out.
        if ((client->flags & kFlagKeepalives) != 0 && status != DGCP2_STATUS_NOT_CONNECTED)
        {
            aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: Got a server message, updating keepalives...\n", "dgcp2_client_process");
            restart_receive_timer (client);
        }

        // Events answer no request, so they are handled before the search by sequence number.
        // Outside CONNECTED they are dropped.
        if (status == DGCP2_STATUS_EVENT)
        {
            if (client->state == DGCP2_CLIENT_STATE_CONNECTED)
                fire (client, DGCP2_CLIENT_EVENT_SERVER_EVENT, nullptr, &client->received, AUD_SUCCESS);

            continue;
        }

        const uint16_t seqnum = dgcp2_head_get_seqnum (head);
        dgcp2_client_request* match = nullptr;

        // Takes the first slot in use whose packet carries the reply's number. Once a request is
        // cancelled its late reply finds no slot and is ignored.
        for (uint32_t i = 0; i < client->slot_count && match == nullptr; ++i)
            if (client->slots[i].in_use && dgcp2_head_get_seqnum (client->slots[i].message.packet) == seqnum)
                match = &client->slots[i];

        if (match != nullptr)
            process_response (client, match, &client->received);
        else if ((client->flags & kFlagKeepalives) != 0 && seqnum == dgcp2_head_get_seqnum (client->keepalive.packet))
            aud_log (log_of (client), AUD_LOGLEVEL_VERBOSE, "%s: Got a keepalive response\n", "dgcp2_client_process");
        else
            aud_log (log_of (client), AUD_LOGLEVEL_INFO, "%s: No active request for non-event message with seqnum 0x%04x: ignoring message\n",
                     "dgcp2_client_process", (unsigned) seqnum);
    }
}

// Entry point for the event loop. No timeout is requested because the loop's own timers cover the
// deadlines, and the result is dropped because state changes already reach the owner as events.
void dgcp2_client_socket_event (uint32_t status, int, uint32_t, void* user)
{
    if (status == 0)
        dgcp2_client_process (static_cast<dgcp2_client*> (user), nullptr);
}

// Accepts null. No event is fired for requests still waiting, and their pointers become invalid
// together with the client. The socket is not closed here, so that remains the caller's job.
void dgcp2_client_delete (dgcp2_client* client)
{
    if (client == nullptr)
        return;

    // The loop and both timers hold the raw client pointer, so they have to let go of it before
    // the memory is freed.
    if (client->use_event_loop)
    {
        if (aud_socket_is_valid (client->socket))
            aud_event_loop_socket_update (client->env->event_loop, client->socket, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);

        if (client->keepalive_send_timer != nullptr)
            aud_timer_event_remove (client->keepalive_send_timer);

        remove_receive_timer (client);
    }

    client->socket = AUD_SOCKET_INVALID;
    std::free (client->slots);
    std::free (client);
}
