#include "dante/cmm/cmm_client.h"

#include "dante/dapi_core/dapi.h"
#include "dante/dapi_core/dapi_core.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct cmm_client
{
    aud_env* env;
    dapi_component* component;
    uint16_t port;
    aud_socket_t socket;
    dgcp2_client* dgcp2;
    void* context;
    dgcp2_client_request* outstanding;
    uint32_t connection_state;
    cmm_client_event_fn event_callback;
    cmm_process process;
    uint32_t valid;
    cmm_info info;
    cmm_options options;
    cmm_state state;
    cmm_config scratch;
};

namespace
{
    constexpr uint32_t kValidInfo = 0x1;
    constexpr uint32_t kValidOptions = 0x2;
    constexpr uint32_t kValidState = 0x4;
    constexpr const char* kName = "cmm_client";

    aud_log_t* log_of (const cmm_client* client) { return client->env != nullptr ? client->env->log : nullptr; }

    void set_connection_state (cmm_client* client, uint32_t state, uint32_t& changes)
    {
        if (client->connection_state == state)
            return;

        aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: state is now %u (was %u)\n", "_cmm_client_set_connection_state", state, client->connection_state);
        client->connection_state = state;
        changes |= CMM_CLIENT_CHANGE_CONNECTION_STATE;
    }

    /** Losing the service: everything the client knew goes. */
    void forget_everything (cmm_client* client, uint32_t& changes)
    {
        if (client->outstanding != nullptr)
        {
            dgcp2_client_request_cancel (client->outstanding);
            client->outstanding = nullptr;
            changes |= CMM_CLIENT_CHANGE_REQUEST;
        }

        if ((client->valid & kValidInfo) != 0)
            std::memset (&client->info, 0, sizeof client->info);

        if ((client->valid & kValidOptions) != 0)
        {
            std::memset (&client->options, 0, sizeof client->options);
            changes |= CMM_CLIENT_CHANGE_OPTIONS;
        }

        if ((client->valid & kValidState) != 0)
        {
            std::memset (&client->state, 0, sizeof client->state);
            changes |= CMM_CLIENT_CHANGE_STATE;
        }

        client->valid = 0;

        if (client->process.flag != 0)
        {
            client->process.flag = 0;
            changes |= CMM_CLIENT_CHANGE_PROCESS_FLAG;
        }

        set_connection_state (client, CMM_CLIENT_DISCONNECTED, changes);
    }

    void take_state (cmm_client* client, const cmm_state& state, uint32_t& changes)
    {
        const bool had = (client->valid & kValidState) != 0;
        client->valid |= kValidState;

        if (had && std::memcmp (&client->state, &state, sizeof state) == 0)
            return;

        client->state = state;
        changes |= CMM_CLIENT_CHANGE_STATE;

        for (unsigned i = 0; i < state.process_count && i < CMM_MAX_PROCESSES; ++i)
        {
            if (state.processes[i].process_id == client->process.process_id)
            {
                if (state.processes[i].flag != client->process.flag)
                {
                    client->process.flag = state.processes[i].flag;
                    changes |= CMM_CLIENT_CHANGE_PROCESS_FLAG;
                }

                break;
            }
        }
    }

    void read_and_take_state (cmm_client* client, const dgcp2_message* message, const char* heading, uint32_t& changes, aud_error_t& error)
    {
        cmm_state state;
        const aud_error_t result = cmmp_read_state (message, 0, &state);

        if (result != AUD_SUCCESS)
        {
            aud_log (log_of (client), AUD_LOGLEVEL_ERROR, "%s: Error reading state: %s\n", kName, aud_error_get_name (result));
            error = result;
            return;
        }

        aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, heading, kName);
        cmm_log_state (log_of (client), AUD_LOGLEVEL_DEBUG, &state, "  ");
        take_state (client, state, changes);
    }

    void on_event (dgcp2_client* dgcp2, const dgcp2_client_event* event)
    {
        auto* client = static_cast<cmm_client*> (dgcp2_client_get_context (dgcp2));
        uint32_t changes = 0;
        aud_error_t error = AUD_SUCCESS;
        aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: flags=0x%08x\n", kName, event->flags);

        if ((event->flags & DGCP2_CLIENT_EVENT_CONNECTION_LOST) != 0)
            forget_everything (client, changes);

        if ((event->flags & DGCP2_CLIENT_EVENT_STATE_CHANGED) != 0)
        {
            switch (dgcp2_client_get_state (dgcp2))
            {
                case DGCP2_CLIENT_STATE_CONNECTING:
                    set_connection_state (client, CMM_CLIENT_CONNECTING, changes);
                    break;

                case DGCP2_CLIENT_STATE_CONNECTED:
                    if (event->message != nullptr)
                    {
                        cmm_info info;

                        if (cmmp_read_info (event->message, 0, &info) == AUD_SUCCESS)
                        {
                            if ((client->valid & kValidInfo) == 0 || std::memcmp (&info, &client->info, sizeof info) != 0)
                                client->info = info;

                            client->valid |= kValidInfo;
                        }
                    }

                    set_connection_state (client, CMM_CLIENT_CONNECTED, changes);
                    break;

                default:
                    forget_everything (client, changes);
                    break;
            }
        }

        if ((event->flags & DGCP2_CLIENT_EVENT_RESPONSE) != 0 && event->request != nullptr)
        {
            const uint16_t opcode = dgcp2_head_get_opcode (dgcp2_message_get_const_head (dgcp2_client_request_get_const_message (event->request)));

            if (opcode == CMM_OPCODE_SET_CONFIG)
            {
                if (event->message != nullptr)
                {
                    const uint16_t status = dgcp2_head_get_status (dgcp2_message_get_const_head (event->message));

                    if (status != DGCP2_STATUS_RESPONSE)
                        aud_log (log_of (client), AUD_LOGLEVEL_ERROR, "%s: SET_CONFIG response status=%s\n", kName, cmmp_status_to_string (status));

                    read_and_take_state (client, event->message, "%s: SET_CONFIG: state is now:\n", changes, error);
                }
                else
                    aud_log (log_of (client), AUD_LOGLEVEL_ERROR, "%s: SET_CONFIG failed: no response\n", kName);
            }

            if (event->request == client->outstanding)
            {
                client->outstanding = nullptr;
                changes |= CMM_CLIENT_CHANGE_REQUEST;

                if (event->message != nullptr)
                {
                    const aud_error_t status_error = cmmp_status_to_error (dgcp2_head_get_status (dgcp2_message_get_const_head (event->message)));

                    if (status_error != AUD_SUCCESS)
                        error = status_error;
                }
            }
        }

        if ((event->flags & DGCP2_CLIENT_EVENT_SERVER_EVENT) != 0 && event->message != nullptr)
        {
            const uint16_t opcode = dgcp2_head_get_opcode (dgcp2_message_get_const_head (event->message));

            if (opcode == CMM_OPCODE_OPTIONS)
            {
                cmm_options options;
                const aud_error_t result = cmmp_read_options (event->message, 0, &options);

                if (result != AUD_SUCCESS)
                {
                    aud_log (log_of (client), AUD_LOGLEVEL_ERROR, "%s: Error reading options: %s\n", kName, aud_error_get_name (result));
                    error = result;
                }
                else
                {
                    aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: options are:\n", kName);
                    cmm_log_options (log_of (client), AUD_LOGLEVEL_DEBUG, &options, "  ");
                    const bool had = (client->valid & kValidOptions) != 0;
                    client->valid |= kValidOptions;

                    if (! had || std::memcmp (&options, &client->options, sizeof options) != 0)
                    {
                        client->options = options;
                        changes |= CMM_CLIENT_CHANGE_OPTIONS;
                    }
                }
            }
            else if (opcode == CMM_OPCODE_STATE)
                read_and_take_state (client, event->message, "%s: state is:\n", changes, error);
        }

        if (changes != 0 && client->event_callback != nullptr)
        {
            const cmm_client_event_info_t info { changes, event->error != AUD_SUCCESS ? event->error : error };
            client->event_callback (client, &info);
        }
    }

    /** Takes the one request slot and writes a request head for the opcode. */
    aud_error_t begin_request (cmm_client* client, uint16_t opcode, dgcp2_client_request** out)
    {
        if (client->outstanding != nullptr)
            return AUD_ERR_INVALIDSTATE;

        const aud_error_t result = dgcp2_client_allocate_request (client->dgcp2, out);

        if (result == AUD_SUCCESS)
            dgcp2_message_init_request (dgcp2_client_request_get_message (*out), CMM_PROTOCOL, opcode);

        return result;
    }

    aud_error_t send_request (cmm_client* client, dgcp2_client_request* request)
    {
        // The state machine may report synchronously (connect: connecting); the request is
        // outstanding from before that report so its end can be matched.
        client->outstanding = request;
        const aud_error_t result = dgcp2_client_request_send (request);

        if (result != AUD_SUCCESS)
        {
            if (client->outstanding == request)
                client->outstanding = nullptr;

            dgcp2_client_request_cancel (request);
        }

        return result;
    }
}

cmm_client* cmm_client_new_dapi (dapi* instance)
{
    aud_env* env = instance != nullptr ? dapi_get_env (instance) : nullptr;
    dapi_core* core = env != nullptr ? aud_env_get_dapi_core (env) : nullptr;

    if (core == nullptr || core->config.get_dapi_environment == nullptr)
        return nullptr;

    const uint32_t kind = core->config.get_dapi_environment (core->config.context);
    return kind == 1 || kind == 2 ? cmm_client_new (env) : nullptr;
}

cmm_client* cmm_client_new (aud_env* env)
{
    if (env == nullptr)
        return nullptr;

    auto* client = static_cast<cmm_client*> (std::calloc (1, sizeof (cmm_client)));

    if (client == nullptr)
        return nullptr;

    client->env = env;
    client->socket = AUD_SOCKET_INVALID;

    if (dapi_core* core = aud_env_get_dapi_core (env))
    {
        try
        {
            client->component = dapi_component_new (core, client, nullptr, nullptr);
        }
        catch (const std::exception&)
        {
            std::free (client);
            return nullptr;
        }
    }

    client->dgcp2 = dgcp2_client_new (env, env->event_loop != nullptr, DGCP2_HEAD_TYPE_2, 1);

    if (client->dgcp2 == nullptr)
    {
        dapi_component_delete (client->component);
        std::free (client);
        return nullptr;
    }

    return client;
}

aud_error_t cmm_client_init (cmm_client* client, const char* name)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_sockaddr address {};
    aud_error_t result = aud_sockaddr_init (&address, AUD_FAMILY_INET, "127.0.0.1", client->port != 0 ? client->port : (uint16_t) CMM_DEFAULT_PORT);

    if (result == AUD_SUCCESS)
        result = aud_socket_connect_datagram (&client->socket, &address);

    if (result != AUD_SUCCESS)
        return result;

    aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: opened cmm client socket %d\n", kName, client->socket);

    if ((result = aud_socket_set_blocking (client->socket, false)) != AUD_SUCCESS)
        return result;

    aud_sockaddr local {};

    if ((result = aud_socket_get_name (client->socket, &local)) != AUD_SUCCESS)
        return result;

    dante_instance_id id {};
    id.process_id = aud_sockaddr_port (&local);

    if ((result = dgcp2_client_initialise (client->dgcp2, &id, client->socket, true, false, nullptr)) != AUD_SUCCESS)
        return result;

    const aud_utime send = { 10, 0 }, receive = { 31, 0 };

    if ((result = dgcp2_client_set_keepalives (client->dgcp2, CMM_PROTOCOL, &send, &receive)) != AUD_SUCCESS)
        return result;

    dgcp2_client_set_context (client->dgcp2, client);
    dgcp2_client_set_event_cb (client->dgcp2, on_event);

    if (name != nullptr)
    {
        std::strncpy (client->process.name, name, CMM_MAX_PROCESS_NAME - 1);
        client->process.name[CMM_MAX_PROCESS_NAME - 1] = 0;
    }

    aud_pid_get (&client->process.process_id);
    client->process.flag = 0;
    return AUD_SUCCESS;
}

aud_error_t cmm_client_connect (cmm_client* client)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dgcp2_client_request* request = nullptr;
    aud_error_t result = begin_request (client, DGCP2_OPCODE_CONNECT, &request);

    if (result != AUD_SUCCESS)
        return result;

    if ((result = cmmp_write_process (dgcp2_client_request_get_message (request), &client->process, nullptr)) != AUD_SUCCESS)
    {
        dgcp2_client_request_cancel (request);
        return result;
    }

    return send_request (client, request);
}

aud_error_t cmm_client_set_system_config (cmm_client* client, const cmm_system_config* config)
{
    if (client == nullptr || config == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dgcp2_client_request* request = nullptr;
    aud_error_t result = begin_request (client, CMM_OPCODE_SET_CONFIG, &request);

    if (result != AUD_SUCCESS)
        return result;

    if ((result = cmmp_write_system_config (dgcp2_client_request_get_message (request), config, nullptr)) != AUD_SUCCESS)
    {
        dgcp2_client_request_cancel (request);
        return result;
    }

    aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: Sending SET CONFIG request with config:\n", kName);
    cmm_log_system_config (log_of (client), AUD_LOGLEVEL_DEBUG, config, "  ");

    if ((result = send_request (client, request)) == AUD_SUCCESS)
        aud_log (log_of (client), AUD_LOGLEVEL_DEBUG, "%s: Sent request, request id is %p\n", kName, (void*) request);

    return result;
}

void cmm_client_set_context (cmm_client* client, void* context)
{
    if (client != nullptr)
        client->context = context;
}

void* cmm_client_get_context (const cmm_client* client)
{
    return client != nullptr ? client->context : nullptr;
}

void cmm_client_set_event_cb (cmm_client* client, cmm_client_event_fn callback)
{
    if (client != nullptr)
        client->event_callback = callback;
}

void cmm_client_set_port (cmm_client* client, uint16_t port)
{
    if (client != nullptr)
        client->port = port;
}

uint32_t cmm_client_get_connection_state (const cmm_client* client)
{
    return client != nullptr ? client->connection_state : CMM_CLIENT_DISCONNECTED;
}

const cmm_info* cmm_client_get_system_info (const cmm_client* client)
{
    return client != nullptr && (client->valid & kValidInfo) != 0 ? &client->info : nullptr;
}

const cmm_options* cmm_client_get_system_options (const cmm_client* client)
{
    return client != nullptr && (client->valid & kValidOptions) != 0 ? &client->options : nullptr;
}

const cmm_state* cmm_client_get_system_state (const cmm_client* client)
{
    return client != nullptr && (client->valid & kValidState) != 0 ? &client->state : nullptr;
}

cmm_config* cmm_client_get_temp_config (cmm_client* client)
{
    return client != nullptr ? &client->scratch : nullptr;
}

void cmm_client_delete (cmm_client* client)
{
    if (client == nullptr)
        return;

    // The DGCP2 client leaves the event loop (socket and keepalive timers) before the socket goes.
    dgcp2_client_delete (client->dgcp2);
    aud_socket_close (&client->socket);
    dapi_component_delete (client->component);
    std::free (client);
}
