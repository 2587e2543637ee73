#include "dante/conmon/conmon_client_internal.h"
#include "dante/conmon/conmon_domain.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace
{
    constexpr uint32_t kDefaultChannelMask = 0x15D;
    constexpr uint32_t kOwnChannelTypes = 0xA2;  // metering, serial, vendor_broadcast
    constexpr uint16_t kServerPort = 8900;

    bool is_vivavazo (const uint8_t* vendor_id)
    {
        return vendor_id != nullptr && std::memcmp (vendor_id, CONMON_VENDOR_ID_VIVAVAZO, 8) == 0;
    }

    void clear_remote_state (conmon_client* client)
    {
        for (uint16_t type = 1; type < CONMON_NUM_CHANNEL_TYPES; ++type)
            client->handlers[type][CONMON_DIRECTION_REMOTE] = nullptr;

        if (client->rx_subscriptions != nullptr)
            conmon_client_subscriptions_clear (client->rx_subscriptions);
    }

    void update_domain_state (conmon_client* client)
    {
        const dante_domain_uuid* uuid = conmon_client_get_domain_uuid (client);

        if (dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_NONE))
            client->domain_state = CONMON_DOMAIN_STATE_UNSET;
        else if (dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_ADHOC))
            client->domain_state = CONMON_DOMAIN_STATE_ADHOC;
        else
            client->domain_state = CONMON_DOMAIN_STATE_MANAGED;

        client->max_body_size = client->domain_state == CONMON_DOMAIN_STATE_MANAGED ? CONMON_MESSAGE_MAX_BODY_SIZE_MANAGED : CONMON_MESSAGE_MAX_BODY_SIZE;
    }

    uint32_t environment_kind (const conmon_client* client)
    {
        return client->component != nullptr ? dapi_component_get_dapi_environment (client->component) : 0;
    }

    uint16_t metering_port (conmon_client* client, uint16_t channel_type)
    {
        conmon_channel* channel = conmon_channels_get_channel (client->channels, CONMON_CHANNEL_TYPE_METERING);
        return channel_type == CONMON_CHANNEL_TYPE_METERING && channel != nullptr ? conmon_channel_get_unicast_port (channel) : 0;
    }

    void on_event (dapi_component* component, const dapi_component_event* event)
    {
        auto* client = static_cast<conmon_client*> (dapi_component_get_context (component));

        switch (dapi_component_event_get_type (event))
        {
            case DAPI_COMPONENT_EVENT_DOMAIN_CHANGING:
                if (client->domain_state == CONMON_DOMAIN_STATE_ADHOC)
                    conmon_client_adhoc_on_domain_changing (client->adhoc);
                else
                    conmon_client_domain_on_domain_changing (client->domain);

                clear_remote_state (client);
                return;

            case DAPI_COMPONENT_EVENT_DOMAIN_CHANGED:
            {
                const bool adhoc = dante_domain_uuid_equals (dapi_component_get_domain_uuid (component), &DANTE_DOMAIN_UUID_ADHOC);
                conmon_channels_set_validate_interface_index (client->channels, adhoc);
                conmon_client_adhoc_on_domain_changed (client->adhoc);
                conmon_client_domain_on_domain_changed (client->domain);
                conmon_channels_set_channel_enabled (client->channels, CONMON_CHANNEL_TYPE_SERIAL, adhoc);
                conmon_channels_set_channel_enabled (client->channels, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST, adhoc);
                break;
            }

            case DAPI_COMPONENT_EVENT_DDM_CONNECTION_CHANGED:
            {
                const bool up = dapi_component_get_ddm_connection_state (component) == DAPI_DDM_CONNECTED;
                conmon_client_domain_on_ddm_connection (client->domain, up);

                if (! up && client->domain_state == CONMON_DOMAIN_STATE_MANAGED)
                    clear_remote_state (client);

                break;
            }

            default:
                break;
        }

        update_domain_state (client);
    }

    void on_recv_msg (const dapi_ddp_component__on_recv_msg* record, void* context)
    {
        conmon_client_domain_on_recv_msg (static_cast<conmon_client*> (context)->domain, record);
    }

    void request_timer_fired (uint32_t, aud_timer_event* timer)
    {
        auto* client = static_cast<conmon_client*> (aud_timer_event_user (timer));
        aud_utime now {};
        aud_utime_get_for_timing (&now);
        const aud_utime limit = { CONMON_CLIENT_REQUEST_TIMEOUT_SECONDS, 0 };
        const aud_utime* earliest = nullptr;

        for (uint32_t i = 0; i < client->request_count; ++i)
        {
            conmon_client_request* request = &client->requests[i];

            if (! request->in_use)
                continue;

            aud_utime deadline = request->sent;
            aud_utime_add (&deadline, &limit);

            if (aud_utime_compare (&deadline, &now) <= 0)
            {
                aud_log (conmon_client_log (client), AUD_LOGLEVEL_WARNING, "%s: request seqnum=0x%04x opcode=0x%04x unanswered for %u s\n",
                         "conmon_client_request_timer", (unsigned) request->seqnum, (unsigned) request->opcode, (unsigned) CONMON_CLIENT_REQUEST_TIMEOUT_SECONDS);
                conmon_client_fire_response (client, request, AUD_ERR_TIMEDOUT);
                conmon_client_release_handle (client, request);
            }
            else if (earliest == nullptr || aud_utime_compare (&request->sent, earliest) < 0)
            {
                earliest = &request->sent;
            }
        }

        if (earliest != nullptr)
            aud_timer_event_update_single (timer, earliest, &limit);
    }

    conmon_client_request* acquire (conmon_client* client, uint32_t local)
    {
        if (client->requests == nullptr || client->outstanding >= client->request_limit || client->outstanding >= client->request_count)
            return nullptr;

        for (uint32_t n = 0; n < client->request_count; ++n)
        {
            const uint32_t index = (client->next_slot + n) % client->request_count;
            conmon_client_request* request = &client->requests[index];

            if (request->in_use)
                continue;

            *request = {};
            request->in_use = 1;
            request->local = local;
            client->next_slot = (index + 1) % client->request_count;
            client->outstanding++;
            return request;
        }

        return nullptr;
    }
}

aud_log_t* conmon_client_log (const conmon_client* client) { return client->env != nullptr ? client->env->log : nullptr; }
aud_env* conmon_client_get_env (conmon_client* client) { return client->env; }
char* conmon_client_get_errbuf (conmon_client* client) { return client->errbuf; }
dapi_component* conmon_client_get_component (conmon_client* client) { return client->component; }
const conmon_client_config* conmon_client_get_config (const conmon_client* client) { return &client->config; }
uint8_t* conmon_client_get_request_buffer (conmon_client* client) { return client->request_buffer; }
uint16_t conmon_client_get_server_flags (const conmon_client* client) { return client->server.server_flags; }
conmon_client_subscriptions* conmon_client_get_rx_subscriptions (conmon_client* client) { return client->rx_subscriptions; }
uint32_t conmon_client_get_domain_state (const conmon_client* client) { return client->domain_state; }

const dante_domain_uuid* conmon_client_get_domain_uuid (const conmon_client* client)
{
    return client->component != nullptr ? dapi_component_get_domain_uuid (client->component) : &DANTE_DOMAIN_UUID_ADHOC;
}

void conmon_client_set_config_ipc_version (conmon_client* client, uint16_t version)
{
    if (version < client->config.ipc_version)
        client->config.ipc_version = version;
}

conmon_client_request* conmon_client_acquire_local_handle (conmon_client* client) { return acquire (client, 1); }
conmon_client_request* conmon_client_acquire_domain_handle (conmon_client* client) { return acquire (client, 0); }

void conmon_client_release_handle (conmon_client* client, conmon_client_request* request)
{
    if (request == nullptr || ! request->in_use)
        return;

    request->in_use = 0;

    if (request != &client->local->connect)
        client->outstanding--;
}

conmon_client_request_id_t conmon_client_get_handle_id (const conmon_client_request* request) { return request; }

conmon_client_request* conmon_client_handle_for_ddp_request_id (conmon_client* client, uint16_t ddp_request_id)
{
    for (uint32_t i = 0; i < client->request_count; ++i)
        if (client->requests[i].in_use && ! client->requests[i].local && client->requests[i].ddp_request_id == ddp_request_id)
            return &client->requests[i];

    return nullptr;
}

void conmon_client_fire_response (conmon_client* client, conmon_client_request* request, aud_error_t result)
{
    if (request != nullptr && request->callback != nullptr)
        request->callback (client, request, result);
}

void conmon_client_request_sent (conmon_client* client, conmon_client_request* request)
{
    aud_utime_get_for_timing (&request->sent);

    if (client->request_timer != nullptr && ! aud_timer_event_is_active (client->request_timer))
    {
        const aud_utime limit = { CONMON_CLIENT_REQUEST_TIMEOUT_SECONDS, 0 };
        aud_timer_event_update_single (client->request_timer, &request->sent, &limit);
    }
}

conmon_client_config* conmon_client_config_new (const char* client_name)
{
    auto* config = static_cast<conmon_client_config*> (std::calloc (1, sizeof (conmon_client_config)));

    if (config == nullptr)
        return nullptr;

    if (client_name != nullptr)
        std::memcpy (config->client_name, client_name, strnlen (client_name, DANTE_NAME_LENGTH - 1));

    aud_sockaddr_init (&config->server_address, AUD_FAMILY_INET, "127.0.0.1", kServerPort);
    config->ipc_version = CONMON_IPC_VERSION;
    config->channel_mask = kDefaultChannelMask;
    return config;
}

void conmon_client_config_delete (conmon_client_config* config)
{
    std::free (config);
}

aud_error_t conmon_client_new_dapi (dapi* instance, const conmon_client_config* config, conmon_client** out)
{
    if (instance == nullptr || config == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_env* env = dapi_get_env (instance);
    dapi_core* core = env != nullptr ? aud_env_get_dapi_core (env) : nullptr;

    if (env == nullptr || core == nullptr || core->config.get_dapi_environment == nullptr)
        return AUD_ERR_INVALIDDATA;

    const uint32_t kind = core->config.get_dapi_environment (core->config.context);

    if (kind != 1 && kind != 2)
        return AUD_ERR_INVALIDDATA;

    aud_event_loop_assert_thread (env->event_loop, __func__);
    auto* client = static_cast<conmon_client*> (std::calloc (1, sizeof (conmon_client)));

    if (client == nullptr)
        return AUD_ERR_NOMEMORY;

    client->env = env;
    client->config = *config;
    aud_error_t result = conmon_client_local_new (client, &client->local);

    if (result == AUD_SUCCESS)
        result = conmon_client_adhoc_new (client, client->local, &client->adhoc);

    if (result == AUD_SUCCESS)
    {
        update_domain_state (client);
        client->rx_subscriptions = conmon_client_subscriptions_new (CONMON_CLIENT_RX_SUBSCRIPTIONS);
        client->channels = conmon_channels_new (env, client->errbuf, client->interfaces, &client->server.networks, client->config.channel_mask & kOwnChannelTypes, false);
        result = client->rx_subscriptions != nullptr && client->channels != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
    }

    if (result == AUD_SUCCESS)
    {
        conmon_channels_set_instance_id (client->channels, &client->server.instance_id);
        conmon_channels_set_validate_interface_index (client->channels, client->domain_state == CONMON_DOMAIN_STATE_ADHOC);
        const bool adhoc = client->domain_state == CONMON_DOMAIN_STATE_ADHOC;

        if (conmon_channel* metering = conmon_channels_get_channel (client->channels, CONMON_CHANNEL_TYPE_METERING))
        {
            conmon_channel_set_message_callback (metering, conmon_client_handle_message, client);
            result = conmon_channel_initialise_remote_unicast (metering, client->config.metering_port);

            if (result != AUD_SUCCESS && client->config.tolerate_metering_failure)
                result = AUD_SUCCESS;
        }

        if (conmon_channel* serial = result == AUD_SUCCESS ? conmon_channels_get_channel (client->channels, CONMON_CHANNEL_TYPE_SERIAL) : nullptr)
        {
            uint32_t group = 0;
            aud_inet_aton ("224.0.0.232", &group);
            conmon_channel_set_message_callback (serial, conmon_client_handle_message, client);
            result = conmon_channel_initialise_remote_multicast (serial, 8705, group);
            serial->enabled = adhoc;
        }

        conmon_channel* vendor = result == AUD_SUCCESS ? conmon_channels_get_channel (client->channels, CONMON_CHANNEL_TYPE_VENDOR_BROADCAST) : nullptr;

        if (vendor != nullptr && aud_inaddr_is_multicast (client->config.vendor_broadcast_group))
        {
            conmon_channel_set_message_callback (vendor, conmon_client_handle_message, client);
            result = conmon_channel_initialise_remote_multicast (vendor, 8707, client->config.vendor_broadcast_group);
            vendor->enabled = adhoc;
        }
    }

    if (result == AUD_SUCCESS)
    {
        client->request_limit = 10;
        result = aud_event_loop_timer_alloc (env->event_loop, request_timer_fired, client, &client->request_timer);
    }

    if (result == AUD_SUCCESS)
    {
        try
        {
            client->component = dapi_component_new (core, client, on_event, on_recv_msg);
            client->owns_component = true;
        }
        catch (const std::bad_alloc&)
        {
            result = AUD_ERR_NOMEMORY;
        }
        catch (const std::exception&)
        {
            result = AUD_ERR_NOMEMORY;
        }
    }

    if (result != AUD_SUCCESS)
    {
        conmon_client_delete (client);
        return result;
    }

    if (conmon_client_domain_new (client, &client->domain) != AUD_SUCCESS)
    {
        conmon_client_delete (client);
        return AUD_ERR_NOMEMORY;
    }

    update_domain_state (client);
    dapi_component_set_events_enable (client->component, 1);
    *out = client;
    return AUD_SUCCESS;
}

aud_error_t conmon_client_delete (conmon_client* client)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (client->env->event_loop, __func__);

    if (client->local != nullptr)
        conmon_client_local_disconnect (client->local);

    if (client->request_timer != nullptr)
        aud_timer_event_remove (client->request_timer);

    conmon_client_domain_delete (client->domain);
    std::free (client->requests);
    conmon_client_subscriptions_delete (client->rx_subscriptions);
    conmon_channels_delete (client->channels);
    conmon_client_adhoc_delete (client->adhoc);
    conmon_client_local_delete (client->local);

    if (client->owns_component)
        dapi_component_delete (client->component);

    std::free (client);
    return AUD_SUCCESS;
}

uint32_t conmon_client_set_request_limit (conmon_client* client, uint32_t limit)
{
    if (limit != 0 && client->requests == nullptr)
        client->request_limit = limit;

    return client->request_limit;
}

void conmon_client_set_context (conmon_client* client, void* context) { client->context = context; }
void* conmon_client_get_context (const conmon_client* client) { return client->context; }

aud_error_t conmon_client_connect (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (client->env->event_loop, __func__);
    const aud_error_t result = conmon_client_local_connect (client->local, callback);

    if (result == AUD_SUCCESS && request_id != nullptr)
        *request_id = conmon_client_local_get_connection_req_handle (client->local);

    return result;
}

uint32_t conmon_client_get_state (const conmon_client* client) { return conmon_client_local_get_state (client->local); }

void conmon_client_set_networks_changed_callback (conmon_client* client, conmon_client_event_fn callback) { client->networks_changed = callback; }
void conmon_client_set_dante_device_name_changed_callback (conmon_client* client, conmon_client_event_fn callback) { client->device_name_changed = callback; }
void conmon_client_set_dns_domain_name_changed_callback (conmon_client* client, conmon_client_event_fn callback) { client->dns_domain_name_changed = callback; }
void conmon_client_set_subscriptions_changed_callback (conmon_client* client, conmon_client_subscriptions_changed_fn callback) { client->subscriptions_changed = callback; }

const char* conmon_client_get_dante_device_name (const conmon_client* client)
{
    return conmon_client_get_state (client) == CONMON_CLIENT_STATE_CONNECTED ? client->server.device_name : nullptr;
}

const char* conmon_client_get_dns_domain_name (const conmon_client* client)
{
    return conmon_client_get_state (client) == CONMON_CLIENT_STATE_CONNECTED ? client->server.dns_domain_name : nullptr;
}

const dante_instance_id* conmon_client_get_instance_id (const conmon_client* client)
{
    return conmon_client_get_state (client) == CONMON_CLIENT_STATE_CONNECTED ? &client->server.instance_id : nullptr;
}

const conmon_networks* conmon_client_get_networks (const conmon_client* client)
{
    return conmon_client_get_state (client) == CONMON_CLIENT_STATE_CONNECTED ? &client->server.networks : nullptr;
}

aud_error_t conmon_client_send_control_message (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                                const char* device_name, uint16_t head_word, const uint8_t* vendor_id, const uint8_t* body,
                                                uint16_t body_size, const aud_utime* timeout)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (client->env->event_loop, __func__);
    const char* function = "conmon_client_send_control_message";
    aud_log (conmon_client_log (client), AUD_LOGLEVEL_DEBUG, "%s: starting", function);

    if (client->domain_state == CONMON_DOMAIN_STATE_UNSET)
        return AUD_ERR_INVALIDSTATE;

    if (body_size > client->max_body_size)
        return AUD_ERR_TRUNCATED;

    if (is_vivavazo (vendor_id) && body_size <= 7)
    {
        aud_log (conmon_client_log (client), AUD_LOGLEVEL_ERROR, "%s: message (body) size too small %u\n", function, (unsigned) body_size);
        return AUD_ERR_MSGSIZE;
    }

    bool managed = client->domain_state == CONMON_DOMAIN_STATE_MANAGED;
    const bool local_target = device_name == nullptr || device_name[0] == 0 || std::strcmp (device_name, client->server.device_name) == 0;

    if (client->component != nullptr)
    {
        switch (environment_kind (client))
        {
            case 1: managed = managed && ! local_target; break;
            case 2:
                if (managed && local_target)
                    return AUD_ERR_INVALIDSTATE;

                break;
            case 3: managed = false; break;
            default: return AUD_ERR_INVALIDSTATE;
        }
    }

    if (managed)
        return conmon_client_domain_send_control_message (client->domain, callback, request_id, device_name, head_word, vendor_id, body, body_size, timeout);

    const aud_error_t result = conmon_client_adhoc_send_control_message (client->adhoc, callback, request_id, device_name, head_word, vendor_id, body,
                                                                        body_size, timeout);
    aud_log (conmon_client_log (client), AUD_LOGLEVEL_DEBUG, "%s: finished", function);
    return result;
}

aud_error_t conmon_client_register_monitoring_messages (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                                        uint16_t channel_type, uint16_t direction, conmon_client_handle_monitoring_message_fn handler)
{
    if (client == nullptr || channel_type >= CONMON_NUM_CHANNEL_TYPES || direction > CONMON_DIRECTION_REMOTE)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (client->env->event_loop, __func__);
    const char* function = "conmon_client_register_monitoring_messages";
    aud_log (conmon_client_log (client), AUD_LOGLEVEL_DEBUG, "%s: starting", function);

    if ((client->config.channel_mask & (1u << channel_type)) == 0)
    {
        aud_log (conmon_client_log (client), AUD_LOGLEVEL_ERROR, "%s: not initialised", function);
        return AUD_ERR_NOTINITIALISED;
    }

    bool use_local = true;

    if (direction == CONMON_DIRECTION_REMOTE)
    {
        if (client->domain_state == CONMON_DOMAIN_STATE_UNSET)
            return AUD_ERR_INVALIDSTATE;

        use_local = client->domain_state == CONMON_DOMAIN_STATE_ADHOC;
    }

    if (client->component != nullptr && environment_kind (client) == 2 && client->domain_state == CONMON_DOMAIN_STATE_MANAGED
        && (direction == CONMON_DIRECTION_LOCAL || channel_type == CONMON_CHANNEL_TYPE_LOCAL))
        return AUD_ERR_INVALIDSTATE;

    client->handlers[channel_type][direction] = handler;

    if (use_local && (channel_type == CONMON_CHANNEL_TYPE_SERIAL || channel_type == CONMON_CHANNEL_TYPE_VENDOR_BROADCAST))
    {
        if (request_id != nullptr)
            *request_id = nullptr;

        return AUD_SUCCESS;
    }

    const uint16_t port = handler != nullptr ? metering_port (client, channel_type) : 0;

    if (! use_local)
        return conmon_client_domain_register_monitoring_messages (client->domain, callback, request_id, channel_type, direction, port, handler != nullptr);

    const aud_error_t result = conmon_client_adhoc_register_monitoring_messages (client->adhoc, callback, request_id, channel_type, direction, port,
                                                                                handler != nullptr);
    aud_log (conmon_client_log (client), AUD_LOGLEVEL_DEBUG, "%s: finished", function);
    return result;
}

namespace
{
    aud_error_t subscription_request (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                      uint16_t channel_type, const char* device_name, bool subscribe, const char* function)
    {
        aud_event_loop_assert_thread (client->env->event_loop, function);
        aud_log (conmon_client_log (client), AUD_LOGLEVEL_DEBUG, "%s: starting", function);

        if (channel_type >= CONMON_NUM_CHANNEL_TYPES || (client->config.channel_mask & (1u << channel_type)) == 0)
        {
            aud_log (conmon_client_log (client), AUD_LOGLEVEL_ERROR, "%s: not initialised", function);
            return AUD_ERR_NOTINITIALISED;
        }

        if (client->domain_state == CONMON_DOMAIN_STATE_UNSET)
            return AUD_ERR_INVALIDSTATE;

        const uint16_t port = subscribe ? metering_port (client, channel_type) : 0;
        const aud_error_t result = client->domain_state == CONMON_DOMAIN_STATE_MANAGED
                                     ? conmon_client_domain_subscribe (client->domain, callback, request_id, channel_type, device_name, port, subscribe)
                                     : conmon_client_adhoc_subscribe (client->adhoc, callback, request_id, channel_type, device_name, port, subscribe);
        aud_log (conmon_client_log (client), AUD_LOGLEVEL_DEBUG, "%s: finished", function);
        return result;
    }
}

aud_error_t conmon_client_subscribe (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                     uint16_t channel_type, const char* device_name)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return subscription_request (client, callback, request_id, channel_type, device_name, true, "conmon_client_subscribe");
}

aud_error_t conmon_client_unsubscribe (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                       uint16_t channel_type, const char* device_name)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const aud_error_t result = subscription_request (client, callback, request_id, channel_type, device_name, false, "conmon_client_unsubscribe");
    const conmon_client_subscription_key key { channel_type, device_name, 0 };

    if (conmon_client_subscription* record = conmon_client_subscriptions_get_rx_subscription_ignore_port (client->rx_subscriptions, &key))
        conmon_client_subscriptions_remove_subscription (record);

    return result;
}

aud_error_t conmon_client_subscribe_global (conmon_client* client, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                            uint16_t channel_type)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_event_loop_assert_thread (client->env->event_loop, __func__);
    const char* function = "conmon_client_subscribe_global";
    aud_log (conmon_client_log (client), AUD_LOGLEVEL_DEBUG, "%s: starting", function);

    if (client->domain_state == CONMON_DOMAIN_STATE_UNSET)
        return AUD_SUCCESS;

    if (client->domain_state == CONMON_DOMAIN_STATE_MANAGED)
        return conmon_client_domain_subscribe (client->domain, callback, request_id, channel_type, nullptr, 0, 1);

    const aud_error_t result = conmon_client_adhoc_subscribe (client->adhoc, callback, request_id, channel_type, nullptr, 0, 1);
    aud_log (conmon_client_log (client), AUD_LOGLEVEL_DEBUG, "%s: finished", function);
    return result;
}

const char* conmon_client_device_name_for_instance_id (const conmon_client* client, const dante_instance_id* instance_id)
{
    if (client == nullptr || instance_id == nullptr)
        return nullptr;

    if (dante_instance_id_equals (instance_id, &client->server.instance_id))
        return client->server.device_name;

    for (unsigned i = 0; client->rx_subscriptions != nullptr && i < client->rx_subscriptions->size; ++i)
    {
        const conmon_client_subscription& record = client->rx_subscriptions->records[i];

        if (record.flags != 0 && (record.flags & CONMON_SUBSCRIPTION_FLAG_INSTANCE_ID) != 0
            && std::memcmp (record.instance_id.device_id.data, instance_id->device_id.data, 8) == 0)
            return record.device_name;
    }

    if (client->current_sender_head != nullptr)
    {
        dante_instance_id sender {};
        conmon_message_head_get_instance_id (client->current_sender_head, &sender);

        if (dante_instance_id_equals (&sender, instance_id))
            return client->current_sender_name;
    }

    return nullptr;
}

aud_error_t conmon_client_pre_connect (conmon_client* client)
{
    if (client->requests == nullptr)
    {
        client->requests = static_cast<conmon_client_request*> (std::calloc (client->request_limit, sizeof (conmon_client_request)));

        if (client->requests == nullptr)
            return AUD_ERR_NOMEMORY;

        client->request_count = client->request_limit;
    }

    aud_sockaddr& server = client->config.server_address;

    if (server.family == AUD_FAMILY_UNSET)
    {
        const aud_error_t result = aud_sockaddr_init_dns_datagram (&server, AUD_FAMILY_INET, "127.0.0.1", "8900");

        if (result != AUD_SUCCESS)
        {
            aud_log (conmon_client_log (client), AUD_LOGLEVEL_ERROR, "%s: Unknown address %s port %s", "conmon_client_pre_connect", "127.0.0.1", "8900");
            return result;
        }
    }

    if (aud_sockaddr_port (&server) == 0)
        aud_sockaddr_set_port (&server, kServerPort);

    return AUD_SUCCESS;
}

void conmon_client_on_local_disconnected (conmon_client* client)
{
    if (client->domain_state == CONMON_DOMAIN_STATE_ADHOC)
        clear_remote_state (client);

    for (uint32_t i = 0; i < client->request_count; ++i)
        if (client->requests[i].in_use && client->requests[i].local)
            conmon_client_release_handle (client, &client->requests[i]);

    for (auto& handlers : client->handlers)
        handlers[CONMON_DIRECTION_LOCAL] = nullptr;

    client->server.device_name[0] = 0;
    client->server.networks = {};
    client->server.instance_id = {};
    conmon_channels_set_instance_id (client->channels, &client->server.instance_id);
}

void conmon_client_set_ipc_connect_response_data (conmon_client* client, const conmon_ipc_connect_response_data* data)
{
    client->server = *data;
    conmon_channels_set_instance_id (client->channels, &client->server.instance_id);

    for (unsigned i = 0; i < client->server.networks.count; ++i)
    {
        if (client->server.networks.networks[i].interface_index == 0)
            continue;

        const aud_error_t result = aud_interface_get_by_index (&client->interfaces[i], client->server.networks.networks[i].interface_index);

        if (result != AUD_SUCCESS)
        {
            aud_log (conmon_client_log (client), AUD_LOGLEVEL_WARNING, "%s: Error initialising interfaces: %s", "conmon_client_set_ipc_connect_response_data",
                     aud_error_message (result, client->errbuf));
            return;
        }
    }

    conmon_channels_on_address_change (client->channels);
}

void conmon_client_fire_named_channel_message (conmon_client* client, uint16_t channel_type, uint16_t direction, const char* sender,
                                               const conmon_message_head* head)
{
    if (channel_type >= CONMON_NUM_CHANNEL_TYPES || direction > CONMON_DIRECTION_REMOTE || client->handlers[channel_type][direction] == nullptr)
        return;

    client->current_sender_name = sender;
    client->current_sender_head = head;
    client->handlers[channel_type][direction] (client, channel_type, direction, head, head->bytes + CONMON_MESSAGE_HEAD_SIZE);
    client->current_sender_name = nullptr;
    client->current_sender_head = nullptr;
}

aud_error_t conmon_client_update_subscription (conmon_client* client, unsigned position, const conmon_client_subscription* record)
{
    if (position == 0 || position > client->rx_subscriptions->size)
        return AUD_ERR_INVALIDDATA;

    conmon_client_subscription* stored = &client->rx_subscriptions->records[position - 1];

    if (record != nullptr)
    {
        if (conmon_client_subscription_equals (stored, record))
            return AUD_SUCCESS;

        *stored = *record;
    }
    else
    {
        if (stored->flags == 0)
            return AUD_SUCCESS;

        conmon_client_subscription_clear (stored);
    }

    if (client->subscriptions_changed != nullptr)
        client->subscriptions_changed (client, 1, &stored);

    return AUD_SUCCESS;
}

void conmon_client_handle_message (conmon_channel* channel, const conmon_message_head* head, void* user)
{
    auto* client = static_cast<conmon_client*> (user);
    const uint16_t channel_type = conmon_channel_get_channel_type (channel);
    dante_instance_id sender {};
    conmon_message_head_get_instance_id (head, &sender);
    const uint16_t direction = dante_instance_id_equals (&sender, &client->server.instance_id) ? CONMON_DIRECTION_LOCAL : CONMON_DIRECTION_REMOTE;

    if (client->handlers[channel_type][direction] != nullptr)
        client->handlers[channel_type][direction] (client, channel_type, direction, head, head->bytes + CONMON_MESSAGE_HEAD_SIZE);
}

unsigned conmon_client_handle_subscriptions (conmon_client* client, const uint8_t* message, uint16_t length, conmon_client_subscription** out)
{
    uint16_t kind = 0, count = 0;
    conmon_ipc_read_subscription_changes (message, length, &kind, &count);

    if (kind == 0 || client->rx_subscriptions == nullptr)
        return 0;

    unsigned changed = 0;

    for (unsigned i = 0; i < count && changed < CONMON_CLIENT_RX_SUBSCRIPTIONS; ++i)
    {
        conmon_client_subscription update {};

        if (conmon_ipc_read_subscription_change (message, length, i, &update) != AUD_SUCCESS)
            break;

        const conmon_client_subscription_key key { update.channel_type, update.device_name, 0 };
        conmon_client_subscription* record = conmon_client_subscriptions_get_rx_subscription (client->rx_subscriptions, &key);
        bool modified = false;

        if (record == nullptr)
        {
            if (conmon_client_subscriptions_add_rx_subscription (client->rx_subscriptions, &key, update.rx_status, &record) != AUD_SUCCESS)
            {
                aud_log (conmon_client_log (client), AUD_LOGLEVEL_WARNING, "%s: subscription list full (%u records)", "handle_subscriptions",
                         (unsigned) CONMON_CLIENT_RX_SUBSCRIPTIONS);
                break;
            }

            modified = true;
        }

        modified |= conmon_client_subscription_set_instance_id (record, conmon_client_subscription_get_instance_id (&update)) != 0;
        modified |= conmon_client_subscription_set_addresses (record, conmon_client_subscription_get_addresses (&update)) != 0;
        conmon_client_subscription_update_sockaddrs (record);
        modified |= conmon_client_subscription_set_status (record, update.rx_status) != 0;
        modified |= conmon_client_subscription_set_connections_available (record, update.connections_available) != 0;
        modified |= conmon_client_subscription_set_connections_active (record, update.connections_active) != 0;

        if (modified)
            out[changed++] = record;
    }

    return changed;
}
