#include "dante/conmon/conmon_client_internal.h"

#include <cstdlib>
#include <cstring>

namespace
{
    const char* const kStateNames[] = { "NO_CONNECTION", "CONNECTING", "CONNECTED", "RECONNECT_PENDING" };

    aud_log_t* log_of (const conmon_client_local* local) { return local->env != nullptr ? local->env->log : nullptr; }

    void change_state (conmon_client_local* local, uint32_t state, const char* caller, const char* reason)
    {
        aud_log (log_of (local), AUD_LOGLEVEL_INFO, "%s(%s): %s->%s (%s)\n", "conmon_client_local_set_state", caller != nullptr ? caller : "???",
                 conmon_client_state_to_string (local->state), conmon_client_state_to_string (state), reason != nullptr ? reason : "???");
        local->state = state;
    }

    /** The next sequence number: 1, 2, ... 65535, 1, ...; never 0. */
    uint16_t next_seqnum (conmon_client_local* local)
    {
        const uint16_t seqnum = local->seqnum != 0 ? local->seqnum : 1;
        local->seqnum = (uint16_t) (seqnum + 1);
        return seqnum;
    }

    aud_error_t send_raw (conmon_client_local* local, uint8_t* request, uint16_t length)
    {
        if (conmon_ipc_head_seqnum (request) == 0)
            conmon_ipc_set_seqnum (request, next_seqnum (local));

        size_t sent = length;
        return aud_socket_send (local->socket, request, &sent);
    }

    void close_socket (conmon_client_local* local)
    {
        if (! aud_socket_is_valid (local->socket))
            return;

        aud_event_loop_socket_update (local->env->event_loop, local->socket, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);
        aud_socket_close (&local->socket);
    }

    void ccl_handle_socket_event (uint32_t status, int socket, uint32_t kind, void* user)
    {
        auto* local = static_cast<conmon_client_local*> (user);

        if (status != 0)
            return;

        if (kind != AUD_SOCKET_KIND_READ)
        {
            aud_log (log_of (local), AUD_LOGLEVEL_ERROR, "%s: unhandled event type %u for socket %d\n", "ccl_handle_socket_event", (unsigned) kind, socket);
            return;
        }

        conmon_client_process_sockets_inner (local->client);
    }

    aud_error_t send_connect (conmon_client_local* local, conmon_client_response_fn callback)
    {
        conmon_client* client = local->client;
        uint8_t* buffer = conmon_client_get_request_buffer (client);
        const conmon_client_config* config = conmon_client_get_config (client);
        const uint16_t length = conmon_ipc_write_connect_request (buffer, config->ipc_version, 0, config->client_name, 0);

        if (local->connect.in_use)
            return AUD_ERR_INVALIDSTATE;

        conmon_ipc_set_seqnum (buffer, next_seqnum (local));
        size_t sent = length;
        const aud_error_t result = aud_socket_send (local->socket, buffer, &sent);

        if (result != AUD_SUCCESS)
            return result;

        local->connect = {};
        local->connect.in_use = 1;
        local->connect.local = 1;
        local->connect.seqnum = conmon_ipc_head_seqnum (buffer);
        local->connect.opcode = CONMON_IPC_OP_CONNECT;
        local->connect.callback = callback;
        return AUD_SUCCESS;
    }

    /** Ends the connect request: the slot is free before its callback runs (which may connect
        again), and the callback gets the slot's identity, the connect's request id. */
    void finish_connect (conmon_client_local* local, aud_error_t result)
    {
        const conmon_client_response_fn callback = local->connect.callback;
        local->connect = {};

        if (callback != nullptr)
            callback (local->client, &local->connect, result);
    }

    /** A connect that cannot go on: the socket closes and a later connect starts afresh. */
    void abandon_connect (conmon_client_local* local, aud_error_t error, const char* reason)
    {
        close_socket (local);
        conmon_client_on_local_disconnected (local->client);
        change_state (local, CONMON_CLIENT_STATE_NO_CONNECTION, "conmon_client_local_on_connect_response", reason);
        finish_connect (local, error);
    }
}

const char* conmon_client_state_to_string (uint32_t state)
{
    return state < 4 ? kStateNames[state] : "???";
}

aud_error_t conmon_client_local_new (conmon_client* client, conmon_client_local** out)
{
    auto* local = static_cast<conmon_client_local*> (std::calloc (1, sizeof (conmon_client_local)));

    if (local == nullptr)
        return AUD_ERR_NOMEMORY;

    local->env = conmon_client_get_env (client);
    local->client = client;
    local->socket = AUD_SOCKET_INVALID;
    local->state = CONMON_CLIENT_STATE_NO_CONNECTION;
    *out = local;
    return AUD_SUCCESS;
}

void conmon_client_local_delete (conmon_client_local* local)
{
    std::free (local);
}

uint32_t conmon_client_local_get_state (const conmon_client_local* local) { return local->state; }
conmon_client_request* conmon_client_local_get_connection_req_handle (conmon_client_local* local) { return &local->connect; }

aud_error_t conmon_client_local_connect (conmon_client_local* local, conmon_client_response_fn callback)
{
    const char* function = "conmon_client_local_connect";

    if (local->state != CONMON_CLIENT_STATE_NO_CONNECTION)
    {
        aud_log (log_of (local), AUD_LOGLEVEL_WARNING, "%s: Invalid state (Already connecting / connected)", function);
        return AUD_ERR_INVALIDSTATE;
    }

    aud_error_t result = conmon_client_pre_connect (local->client);

    if (result != AUD_SUCCESS)
        return result;

    if (aud_socket_is_valid (local->socket))
    {
        aud_log (log_of (local), AUD_LOGLEVEL_WARNING, "%s: Already connected", function);
        return AUD_ERR_ISCONN;
    }

    result = aud_socket_connect_datagram (&local->socket, &conmon_client_get_config (local->client)->server_address);

    if (result != AUD_SUCCESS)
    {
        aud_log (log_of (local), AUD_LOGLEVEL_ERROR, "%s: Error initialising socket", function);
        return result;
    }

    aud_log (log_of (local), AUD_LOGLEVEL_DEBUG, "%s: opened conmon client socket %d\n", function, local->socket);

    if (aud_socket_set_blocking (local->socket, false) != AUD_SUCCESS)
        aud_log (log_of (local), AUD_LOGLEVEL_WARNING, "%s: Could not set conmon socket %d to blocking", function, local->socket);

    result = aud_event_loop_socket_update (local->env->event_loop, local->socket, AUD_SOCKET_KIND_READ, ccl_handle_socket_event, local, 0);

    if (result != AUD_SUCCESS)
    {
        aud_log (log_of (local), AUD_LOGLEVEL_WARNING, "%s: Could not add ConMon socket %d to event loop: %s (%d)", function, local->socket,
                 aud_error_get_name (result), (int) result);
        aud_socket_close (&local->socket);
        return result;
    }

    result = send_connect (local, callback);

    if (result != AUD_SUCCESS)
    {
        close_socket (local);
        return result;
    }

    change_state (local, CONMON_CLIENT_STATE_CONNECTING, function, "Connecting");
    return AUD_SUCCESS;
}

aud_error_t conmon_client_local_disconnect (conmon_client_local* local)
{
    aud_log (log_of (local), AUD_LOGLEVEL_INFO, "%s: disconnecting", "conmon_client_local_disconnect");

    if (aud_socket_is_valid (local->socket))
    {
        aud_event_loop_socket_update (local->env->event_loop, local->socket, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);
        uint8_t* buffer = conmon_client_get_request_buffer (local->client);
        const uint16_t length = conmon_ipc_write_disconnect_request (buffer, conmon_client_get_config (local->client)->ipc_version, 0);
        send_raw (local, buffer, length);
        aud_socket_close (&local->socket);
    }

    conmon_client_on_local_disconnected (local->client);
    change_state (local, CONMON_CLIENT_STATE_NO_CONNECTION, "conmon_client_local_disconnect", "manual connection disconnected");
    local->connect = {};
    return AUD_SUCCESS;
}

aud_error_t conmon_client_local_send_message (conmon_client_local* local, uint8_t* request, uint16_t length)
{
    if (local->state == CONMON_CLIENT_STATE_NO_CONNECTION)
        return AUD_ERR_NOTCONN;

    return send_raw (local, request, length);
}

aud_error_t conmon_client_local_send_message_with_handler (conmon_client_local* local, conmon_client_response_fn callback,
                                                         conmon_client_request_id_t* request_id, uint8_t* request, uint16_t length)
{
    if (local->state == CONMON_CLIENT_STATE_NO_CONNECTION)
        return AUD_ERR_NOTCONN;

    conmon_client* client = local->client;

    if (callback == nullptr && request_id == nullptr)
    {
        if ((conmon_client_get_server_flags (client) & 1) != 0)
            conmon_ipc_set_status (request, (uint16_t) (conmon_ipc_head_status (request) | CONMON_IPC_STATUS_NO_RESPONSE));

        return send_raw (local, request, length);
    }

    conmon_client_request* slot = conmon_client_acquire_local_handle (client);

    if (slot == nullptr)
        return AUD_ERR_NOBUFS;

    conmon_ipc_set_seqnum (request, next_seqnum (local));
    size_t sent = length;
    const aud_error_t result = aud_socket_send (local->socket, request, &sent);

    if (result != AUD_SUCCESS)
    {
        conmon_client_release_handle (client, slot);
        return result;
    }

    slot->seqnum = conmon_ipc_head_seqnum (request);
    slot->opcode = conmon_ipc_head_opcode (request);
    slot->callback = callback;
    conmon_client_request_sent (client, slot);

    if (request_id != nullptr)
        *request_id = conmon_client_get_handle_id (slot);

    return AUD_SUCCESS;
}

aud_error_t conmon_client_local_process_sockets (conmon_client_local* local, uint8_t* buffer, size_t* size)
{
    if (! aud_socket_is_valid (local->socket))
    {
        *size = 0;
        return AUD_SUCCESS;
    }

    return aud_socket_recv (local->socket, buffer, size);
}

namespace
{
    /** CONNREFUSED or CONNRESET from the receive: handled (true) only while connecting. */
    bool on_socket_error (conmon_client_local* local, aud_error_t error)
    {
        if (local->state != CONMON_CLIENT_STATE_CONNECTING)
            return false;

        aud_log (log_of (local), AUD_LOGLEVEL_INFO, "%s: Got a CONNREFUSED while waiting for a connect response, aborting connect\n",
                 "conmon_client_local_on_socket_error");
        abandon_connect (local, error, "connection refused");
        return true;
    }

    void on_connect_response (conmon_client_local* local, const uint8_t* message, uint16_t length)
    {
        conmon_client* client = local->client;
        const uint16_t status = conmon_ipc_head_status (message) & 0x0FFF;

        if (status == CONMON_IPC_STATUS_RESPONSE)
        {
            conmon_ipc_connect_response_data data {};
            conmon_ipc_read_connect_response_data (message, length, &data);
            conmon_client_set_ipc_connect_response_data (client, &data);
            change_state (local, CONMON_CLIENT_STATE_CONNECTED, "conmon_client_local_on_connect_response", "manual connection completed");
            finish_connect (local, AUD_SUCCESS);
            return;
        }

        const uint16_t version = conmon_ipc_head_version (message);

        if (status == CONMON_IPC_STATUS_INVALID_SIZE && conmon_client_get_config (client)->ipc_version >= 0x1400 && version <= 0x13FF)
        {
            // The server only speaks an older version: ask again in its layout.
            conmon_client_set_config_ipc_version (client, version);
            const conmon_client_response_fn callback = local->connect.callback;
            local->connect = {};

            if (send_connect (local, callback) == AUD_SUCCESS)
                return;

            local->connect.callback = callback;
        }

        // An error answer: close, so that the owner may connect again.
        abandon_connect (local, conmon_ipc_status_to_error (conmon_ipc_head_status (message)), "connect refused by the server");
    }

    void handle_event (conmon_client* client, const uint8_t* message, uint16_t length)
    {
        switch (conmon_ipc_head_opcode (message))
        {
            case CONMON_IPC_OP_NETWORKS_CHANGED:
            {
                conmon_networks networks {};
                conmon_ipc_read_networks_changed (message, length, &networks);

                if (std::memcmp (&networks, &client->server.networks, sizeof (networks)) == 0)
                    return;

                client->server.networks = networks;
                bool interfaces_ok = true;

                for (unsigned i = 0; i < networks.count && interfaces_ok; ++i)
                {
                    if (networks.networks[i].interface_index == 0)
                        continue;

                    const aud_error_t result = aud_interface_get_by_index (&client->interfaces[i], networks.networks[i].interface_index);

                    if (result != AUD_SUCCESS)
                    {
                        aud_log (conmon_client_log (client), AUD_LOGLEVEL_WARNING, "%s: Error initialising interfaces: %s", "conmon_client_handle_event",
                                 aud_error_message (result, client->errbuf));
                        interfaces_ok = false;
                    }
                }

                if (interfaces_ok)
                    conmon_channels_on_address_change (client->channels);

                if (client->networks_changed != nullptr)
                    client->networks_changed (client);

                return;
            }

            case CONMON_IPC_OP_DEVICE_NAME_CHANGED:
            {
                char name[DANTE_NAME_LENGTH] = {};
                std::memcpy (name, message + 10, strnlen (reinterpret_cast<const char*> (message + 10), DANTE_NAME_LENGTH - 1));

                if (std::strcmp (name, client->server.device_name) != 0)
                {
                    std::memcpy (client->server.device_name, name, sizeof (name));

                    if (client->device_name_changed != nullptr)
                        client->device_name_changed (client);
                }

                return;
            }

            case CONMON_IPC_OP_DNS_DOMAIN_NAME_CHANGED:
            {
                char name[256] = {};
                std::memcpy (name, message + 10, strnlen (reinterpret_cast<const char*> (message + 10), 255));

                if (std::strcmp (name, client->server.dns_domain_name) != 0)
                {
                    std::memcpy (client->server.dns_domain_name, name, sizeof (name));

                    if (client->dns_domain_name_changed != nullptr)
                        client->dns_domain_name_changed (client);
                }

                return;
            }

            case CONMON_IPC_OP_LOCAL_MONITORING:
            {
                const uint16_t channel_type = dt_read_host_u16 (message + 10);
                const uint16_t direction = dt_read_host_u16 (message + 12);

                if (channel_type >= CONMON_NUM_CHANNEL_TYPES || direction > CONMON_DIRECTION_REMOTE || client->handlers[channel_type][direction] == nullptr)
                    return;

                if (channel_type == CONMON_CHANNEL_TYPE_CONTROL && client->component != nullptr)
                {
                    const uint8_t scope = message[15] & 3;

                    if ((scope == 2 && client->domain_state != CONMON_DOMAIN_STATE_ADHOC) || (scope == 3 && client->domain_state != CONMON_DOMAIN_STATE_MANAGED))
                        return;
                }

                const auto* head = reinterpret_cast<const conmon_message_head*> (message + 16);
                client->handlers[channel_type][direction] (client, channel_type, direction, head, message + 40);
                return;
            }

            case CONMON_IPC_OP_REMOTE_MONITORING:
            {
                char sender[DANTE_NAME_LENGTH] = {};
                std::memcpy (sender, message + 16, strnlen (reinterpret_cast<const char*> (message + 16), DANTE_NAME_LENGTH - 1));
                conmon_client_fire_named_channel_message (client, dt_read_host_u16 (message + 10), dt_read_host_u16 (message + 12),
                                                          sender[0] != 0 ? sender : nullptr, reinterpret_cast<const conmon_message_head*> (message + 48));
                return;
            }

            case CONMON_IPC_OP_SUBSCRIPTION_CHANGES:
            {
                conmon_client_subscription* changed[CONMON_CLIENT_RX_SUBSCRIPTIONS];
                const unsigned count = conmon_client_handle_subscriptions (client, message, length, changed);

                if (count != 0 && client->subscriptions_changed != nullptr)
                    client->subscriptions_changed (client, count, changed);

                return;
            }

            default:
                return;
        }
    }
}

aud_error_t conmon_client_process_sockets_inner (conmon_client* client)
{
    conmon_client_local* local = client->local;
    const char* function = "conmon_client_process_sockets_inner";
    size_t size = sizeof (client->receive_buffer);
    const aud_error_t result = conmon_client_local_process_sockets (local, client->receive_buffer, &size);

    if (result == AUD_ERR_TIMEDOUT)
        return AUD_SUCCESS;

    if (result == AUD_ERR_INTERRUPTED)
        return result;

    if (result == AUD_ERR_CONNREFUSED || result == AUD_ERR_CONNRESET)
    {
        if (on_socket_error (local, result))
            return AUD_SUCCESS;
    }

    if (result != AUD_SUCCESS)
    {
        aud_log (conmon_client_log (client), AUD_LOGLEVEL_ERROR, "%s: Error reading local socket: %s", function, aud_error_message (result, client->errbuf));
        return result;
    }

    if (size == 0)
        return AUD_SUCCESS;

    const uint8_t* message = client->receive_buffer;
    const uint16_t fault = conmon_ipc_validate (message, size);

    if (fault != 0)
    {
        aud_log (conmon_client_log (client), AUD_LOGLEVEL_ERROR, "%s: Error validating: %s!", function, conmon_ipc_status_to_string (fault));
        return AUD_SUCCESS;
    }

    const uint16_t length = (uint16_t) size;
    const uint16_t status = conmon_ipc_head_status (message);

    if ((status & 0x0FFF) == CONMON_IPC_STATUS_EVENT)
    {
        handle_event (client, message, length);
        return AUD_SUCCESS;
    }

    const uint16_t seqnum = conmon_ipc_head_seqnum (message);
    const uint16_t opcode = conmon_ipc_head_opcode (message);
    conmon_client_request* slot = nullptr;

    if (local->connect.in_use && local->connect.seqnum == seqnum)
        slot = &local->connect;

    for (uint32_t i = 0; slot == nullptr && i < client->request_count; ++i)
        if (client->requests[i].in_use && client->requests[i].local && client->requests[i].seqnum == seqnum)
            slot = &client->requests[i];

    if (slot == nullptr)
    {
        aud_log (conmon_client_log (client), AUD_LOGLEVEL_INFO, "%s: Unhandled response seqnum=0x%04x opcode=0x%04x", function, (unsigned) seqnum, (unsigned) opcode);
        return AUD_SUCCESS;
    }

    if (opcode != slot->opcode)
    {
        aud_log (conmon_client_log (client), AUD_LOGLEVEL_ERROR, "%s: Response seqnum=0x%04x has opcode 0x%04x, expected 0x%04x", function, (unsigned) seqnum,
                 (unsigned) opcode, (unsigned) slot->opcode);
        if (slot == &local->connect)
        {
            finish_connect (local, AUD_ERR_INVALIDDATA);
        }
        else
        {
            conmon_client_fire_response (client, slot, AUD_ERR_INVALIDDATA);
            conmon_client_release_handle (client, slot);
        }

        return AUD_SUCCESS;
    }

    if (opcode == CONMON_IPC_OP_CONNECT)
    {
        if (slot == &local->connect)
            on_connect_response (local, message, length);

        return AUD_SUCCESS;
    }

    if (opcode == CONMON_IPC_OP_SUBSCRIBE && (status & 0x0FFF) == CONMON_IPC_STATUS_RESPONSE && length >= 11)
    {
        conmon_client_subscription* changed[CONMON_CLIENT_RX_SUBSCRIPTIONS];
        const unsigned count = conmon_client_handle_subscriptions (client, message, length, changed);
        conmon_client_fire_response (client, slot, AUD_SUCCESS);
        conmon_client_release_handle (client, slot);

        if (count != 0 && client->subscriptions_changed != nullptr)
            client->subscriptions_changed (client, count, changed);

        return AUD_SUCCESS;
    }

    if (slot == &local->connect)
        return AUD_SUCCESS;

    conmon_client_fire_response (client, slot, conmon_ipc_status_to_error (status));
    conmon_client_release_handle (client, slot);
    return AUD_SUCCESS;
}
