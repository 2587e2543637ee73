#include "dante/dapi_core/dapi.h"
#include "dante/libs/lib_dante/dt_log.h"

#include <cstdlib>
#include <new>

namespace
{
    uint32_t dapi_get_dapi_environment_cb (void* context)
    {
        return dante_domain_handler_get_dapi_environment (static_cast<dapi*> (context)->domain_handler);
    }

    dapi_ddp_demux* dapi_get_ddp_demux_cb (void* context)
    {
        return context != nullptr ? static_cast<dapi*> (context)->demux : nullptr;
    }

    dapi_domain_info dapi_get_active_domain_info_cb (void* context)
    {
        const dapi* instance = static_cast<const dapi*> (context);

        if (instance == nullptr || instance->domain_handler == nullptr)
            return k_default_domain_info;

        dapi_domain_info info {};
        info.uuid = *dante_domain_handler_get_current_domain_uuid (instance->domain_handler);

        if (! dante_domain_uuid_equals (&info.uuid, &DANTE_DOMAIN_UUID_ADHOC))
        {
            info.domain_policy = dante_domain_handler_get_domain_policy (instance->domain_handler) & 0x0F;
            info.access_policy = dante_domain_handler_get_access_policy (instance->domain_handler);
        }
        else
        {
            info.domain_policy = 5;
            info.access_policy = 0x1FFFFFFF;
        }

        return info;
    }

    aud_error_t dapi_get_domain_address_cb (void* context, unsigned index, aud_sockaddr* address)
    {
        auto* instance = static_cast<dapi*> (context);

        if (instance == nullptr || instance->domain_handler == nullptr)
            return AUD_ERR_NOTCONN;

        return dante_domain_handler_get_domain_address (instance->domain_handler, index, address);
    }

    uint32_t dapi_get_ddm_connection_state_cb (void* context)
    {
        const dapi* instance = static_cast<const dapi*> (context);

        if (instance == nullptr || instance->domain_handler == nullptr)
            return DAPI_DDM_NOT_CONNECTED;

        return dante_domain_handler_get_state (instance->domain_handler) == 6 ? DAPI_DDM_CONNECTED : DAPI_DDM_NOT_CONNECTED;
    }

    void apply_id_bounds (dapi* instance)
    {
        const uint16_t old_base = instance->core.base_id;
        dapi_core_set_component_id_bounds (&instance->core, (uint16_t) dante_domain_handler_get_base_component_id (instance->domain_handler),
                                           (uint16_t) dante_domain_handler_get_max_num_component_ids (instance->domain_handler));

        if (instance->core.base_id != old_base)
            dapi_core_update_component_ids (&instance->core, (uint16_t) (instance->core.base_id - old_base));

        dapi_ddp_demux__config_set_component_id (instance->demux, 1);
    }

    aud_error_t dapi_process_inbound_packet (dapi* instance, const uint8_t* bytes, uint16_t length)
    {
        ddp_packet_read_info packet {};
        const aud_error_t result = ddp_packet_init_read (&packet, bytes, length);
        return result != AUD_SUCCESS ? result : dapi_ddp_demux__process_inbound_packet (instance->demux, &packet);
    }

    void dapi_on_active_domain_changed (dapi* instance)
    {
        dapi_core_on_active_domain_changed (&instance->core);
    }

    void dapi_on_ddm_connection_changed (dapi* instance, uint32_t state)
    {
        if (instance->domain_handler != nullptr && instance->demux != nullptr)
            apply_id_bounds (instance);

        dapi_core_on_ddm_connection_state_changed (&instance->core, state);
    }

    dapi_ddp_component* dapi_get_component_by_id (void* context, uint16_t id)
    {
        dapi_component* component = dapi_core_component_with_id (&static_cast<dapi*> (context)->core, id);
        return component != nullptr ? component->get_ddp_component() : nullptr;
    }

    aud_error_t dapi_on_send_packet (void* context, const uint8_t* bytes, uint16_t length)
    {
        auto* instance = static_cast<dapi*> (context);
        return instance->domain_handler != nullptr ? dante_domain_handler_send_message (instance->domain_handler, bytes, length) : AUD_ERR_NOTSUPPORTED;
    }
}

aud_error_t dapi_new (dapi** out)
{
    return dapi_new_config (nullptr, out);
}

aud_error_t dapi_new_config (const dapi_config* config, dapi** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *out = nullptr;
    auto* instance = static_cast<dapi*> (std::calloc (1, sizeof (dapi)));

    if (instance == nullptr)
        return AUD_ERR_NOMEMORY;

    new (&instance->core) dapi_core {};
    const dapi_core_config core_config { instance, dapi_get_dapi_environment_cb, dapi_get_ddp_demux_cb, dapi_get_active_domain_info_cb,
                                         dapi_get_domain_address_cb, dapi_get_ddm_connection_state_cb };
    aud_error_t result = aud_env_setup_dapi (instance);

    if (result == AUD_SUCCESS)
        result = aud_env_new (AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_EVENT_LOOP, &instance->env);

    if (result == AUD_SUCCESS)
        result = aud_event_loop_sockets__use_poll (instance->env->event_loop);

    if (result == AUD_SUCCESS)
        result = dapi_core_initialise (&instance->core, instance->env, &core_config);

    if (result == AUD_SUCCESS)
        result = dante_runtime_new (instance->env, &instance->runtime);

    if (result == AUD_SUCCESS)
    {
        const dante_domain_handler_callbacks callbacks { dapi_process_inbound_packet, dapi_on_active_domain_changed, dapi_on_ddm_connection_changed };
        result = dante_domain_handler_new (instance->env, instance, &callbacks, config != nullptr ? config->domain_handler_settings : nullptr,
                                           &instance->domain_handler);
    }

    if (result == AUD_SUCCESS)
    {
        instance->demux = dapi_ddp_demux__alloc();
        result = instance->demux != nullptr ? dapi_ddp_demux__init (instance->demux, instance->packet_buffer, sizeof (instance->packet_buffer))
                                            : AUD_ERR_NOMEMORY;
    }

    if (result != AUD_SUCCESS)
    {
        dapi_delete (instance);
        return result;
    }

    if (instance->domain_handler != nullptr)
        apply_id_bounds (instance);

    dapi_ddp_demux__set_get_component (instance->demux, dapi_get_component_by_id, nullptr, instance);
    dapi_ddp_demux__set_on_send_packet (instance->demux, dapi_on_send_packet, instance);
    *out = instance;
    return AUD_SUCCESS;
}

aud_error_t aud_env_setup_dapi (dapi* instance)
{
    if (instance == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return aud_env_acquire_shared (&instance->shared_env);
}

void dapi_delete (dapi* instance)
{
    if (instance == nullptr)
        return;

    dapi_ddp_demux__free (instance->demux);
    instance->demux = nullptr;
    dante_domain_handler_delete (instance->domain_handler);
    instance->domain_handler = nullptr;
    dante_runtime_delete (instance->runtime);
    instance->runtime = nullptr;

    if (dapi_core_terminate (&instance->core) != AUD_SUCCESS)
    {
        // Components still registered (the CMM client is never deleted) must not keep a link
        // to a core, or a DDP component to a demultiplexer, that are freed now.
        while (instance->core.components.head != nullptr)
        {
            auto* component = static_cast<dapi_core_component*> (instance->core.components.head->data);
            dt_log (DT_LOG_WARNING, "%s: component %u is still registered; its link to the stack is cleared", "dapi_delete", (unsigned) component->get_id());
            aud_list_remove (&component->node);
            component->core = nullptr;
            component->ddp_component.reset();
        }

        instance->core.env = nullptr;
    }

    if (instance->env != nullptr)
        aud_env_set_context (instance->env, nullptr, nullptr);

    aud_env_delete (instance->env);
    aud_env_release (instance->shared_env);
    instance->core.~dapi_core();
    std::free (instance);
}

aud_env* dapi_get_env (dapi* instance) { return instance != nullptr ? instance->core.env : nullptr; }
dante_runtime* dapi_get_runtime (dapi* instance) { return instance != nullptr ? instance->runtime : nullptr; }
dante_domain_handler* dapi_get_domain_handler (dapi* instance) { return instance != nullptr ? instance->domain_handler : nullptr; }
