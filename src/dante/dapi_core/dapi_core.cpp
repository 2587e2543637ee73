#include "dante/dapi_core/dapi_core.h"

#include <exception>
#include <new>

const dapi_domain_info k_default_domain_info = {
    { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } }, 5, 3,
};

namespace
{
    dapi_core_component* component_of (aud_list_node* node) { return static_cast<dapi_core_component*> (node->data); }

    void send (dapi_core_component* component, dapi_component_event* event, uint32_t type)
    {
        if (component->events_enable == 0 || component->on_event == nullptr)
            return;

        event->type = type;
        component->on_event (component, event);
    }

    /** Sends CHANGING and CHANGED when the event's domain differs from the component's; 1 then. */
    int fire_component_domain_change_event (dapi_core_component* component, dapi_component_event* event)
    {
        if (dante_domain_uuid_equals (&event->uuid, &component->domain_uuid))
            return 0;

        component->domain_changing = 1;
        send (component, event, DAPI_COMPONENT_EVENT_DOMAIN_CHANGING);
        component->domain_uuid = event->uuid;
        component->domain_policy = event->domain_policy;
        component->access_policy = event->access_policy;
        component->domain_changing = 0;
        send (component, event, DAPI_COMPONENT_EVENT_DOMAIN_CHANGED);
        return 1;
    }

    dapi_domain_info active_domain (const dapi_core* core)
    {
        if (core == nullptr || core->config.get_active_domain_info == nullptr)
            return k_default_domain_info;

        return core->config.get_active_domain_info (core->config.context);
    }

    /** Deletes the components whose deletion waited for the dispatch to end. */
    void sweep_pending (dapi_core* core)
    {
        for (aud_list_node* node = core->components.head; node != nullptr;)
        {
            aud_list_node* next = node->next;
            dapi_core_component* component = component_of (node);

            if (component->delete_pending)
            {
                component->delete_pending = 0;
                dapi_component_delete (component);
            }

            node = next;
        }
    }
}

void dapi_component_common::set_callbacks (void* newContext, dapi_component_event_fn event_callback, dapi_ddp_component_recv_fn on_recv_msg)
{
    context = newContext;
    on_event = event_callback;

    if (ddp_component != nullptr)
        ddp_component->set_on_recv_msg (on_recv_msg, newContext);
}

dapi_core_component::dapi_core_component (dapi_core* owner) : core (owner)
{
    node.data = this;
}

dapi_core_component::~dapi_core_component()
{
    if (core != nullptr)
        dapi_core_deregister_component (core, this);

    core = nullptr;
}

aud_error_t dapi_core_component::get_domain_address (unsigned index, aud_sockaddr* address)
{
    if (core == nullptr || core->config.get_domain_address == nullptr)
        return AUD_ERR_NOTCONN;

    return core->config.get_domain_address (core->config.context, index, address);
}

aud_error_t dapi_core_initialise (dapi_core* core, aud_env* env, const dapi_core_config* config)
{
    if (core == nullptr || env == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    core->env = env;
    core->config = config != nullptr ? *config : dapi_core_config {};
    core->components = {};
    core->dispatching = 0;
    aud_env_set_context (env, core, nullptr);
    return AUD_SUCCESS;
}

aud_error_t dapi_core_terminate (dapi_core* core)
{
    if (core->components.count != 0)
        return AUD_ERR_INVALIDSTATE;

    core->env = nullptr;
    return AUD_SUCCESS;
}

uint16_t dapi_core_set_component_id_bounds (dapi_core* core, uint16_t base, uint16_t count)
{
    core->base_id = base;
    core->first_id = (uint16_t) (base + 1);
    const uint32_t sum = (uint32_t) base + count;
    core->last_id = count == 0 || sum >= 0x7FFF ? 0x7FFF : (uint16_t) (sum - 1);
    return core->last_id < base ? 0 : (uint16_t) (core->last_id - base);
}

void dapi_core_update_component_ids (dapi_core* core, uint16_t delta)
{
    for (aud_list_node* node = core->components.head; node != nullptr; node = node->next)
        dapi_component_set_id (component_of (node), (uint16_t) (component_of (node)->get_id() + delta));
}

dapi_component* dapi_core_component_with_id (dapi_core* core, uint16_t id)
{
    for (aud_list_node* node = core->components.head; node != nullptr; node = node->next)
        if (component_of (node)->get_id() == id)
            return component_of (node);

    return nullptr;
}

aud_error_t dapi_core_register_component (dapi_core* core, dapi_core_component* component)
{
    uint16_t id = core->first_id;

    for (;;)
    {
        if (id == 0)
            return AUD_ERR_NOMEMORY;

        if (id != core->base_id && dapi_core_component_with_id (core, id) == nullptr)
            break;

        id = id >= core->last_id ? (uint16_t) (core->base_id + 1) : (uint16_t) (id + 1);

        if (id == core->first_id)
            return AUD_ERR_NOMEMORY;
    }

    component->set_id (id);
    aud_list_insert_tail (&core->components, &component->node);
    return AUD_SUCCESS;
}

void dapi_core_deregister_component (dapi_core* core, dapi_core_component* component)
{
    if (component->node.list == &core->components)
        aud_list_remove (&component->node);
}

aud_error_t dapi_core_set_current_domain_for_component (dapi_component* component, const dante_domain_uuid* uuid)
{
    auto* core_component = dynamic_cast<dapi_core_component*> (component);

    if (core_component == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dapi_component_event event {};

    if (uuid != nullptr)
    {
        if (! dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_ADHOC))
            return AUD_ERR_NOTSUPPORTED;

        event.uuid = *uuid;
        event.access_policy = 3;
        event.domain_policy = core_component->domain_policy;
    }
    else
    {
        const dapi_domain_info info = active_domain (core_component->core);
        event.uuid = info.uuid;
        event.access_policy = info.access_policy;
        event.domain_policy = info.domain_policy;
    }

    fire_component_domain_change_event (core_component, &event);
    return AUD_SUCCESS;
}

void dapi_core_on_active_domain_changed (dapi_core* core)
{
    const dapi_domain_info info = active_domain (core);
    dapi_component_event event {};
    event.uuid = info.uuid;
    event.access_policy = info.access_policy;
    event.domain_policy = info.domain_policy;

    if (core == nullptr)
        return;

    core->dispatching = 1;

    for (aud_list_node* node = core->components.head; node != nullptr; node = node->next)
    {
        dapi_core_component* component = component_of (node);

        if ((component->flags & DAPI_COMPONENT_FLAG_FOLLOWS_ACTIVE_DOMAIN) == 0 || fire_component_domain_change_event (component, &event))
            continue;

        if (event.domain_policy != component->domain_policy)
        {
            component->domain_policy = event.domain_policy;
            send (component, &event, DAPI_COMPONENT_EVENT_DOMAIN_POLICY_CHANGED);
        }

        if (event.access_policy != component->access_policy)
        {
            component->access_policy = event.access_policy;
            send (component, &event, DAPI_COMPONENT_EVENT_ACCESS_POLICY_CHANGED);
        }
    }

    core->dispatching = 0;
    sweep_pending (core);
}

void dapi_core_on_ddm_connection_state_changed (dapi_core* core, uint32_t)
{
    dapi_component_event event {};
    event.type = DAPI_COMPONENT_EVENT_DDM_CONNECTION_CHANGED;
    event.ddm_connection_state = core->config.get_ddm_connection_state != nullptr ? core->config.get_ddm_connection_state (core->config.context) : 0;
    core->dispatching = 1;

    for (aud_list_node* node = core->components.head; node != nullptr; node = node->next)
    {
        dapi_core_component* component = component_of (node);

        if (component->ddm_connection_state != event.ddm_connection_state)
        {
            component->ddm_connection_state = event.ddm_connection_state;
            send (component, &event, DAPI_COMPONENT_EVENT_DDM_CONNECTION_CHANGED);
        }
    }

    core->dispatching = 0;
    sweep_pending (core);
}

dapi_core* aud_env_get_dapi_core (const aud_env* env)
{
    return static_cast<dapi_core*> (aud_env_get_context (env));
}

dapi_component* dapi_component_new (dapi_core* core, void* context, dapi_component_event_fn on_event, dapi_ddp_component_recv_fn on_recv_msg)
{
    auto* component = new dapi_core_component (core);

    try
    {
        const dapi_core_config& config = core->config;
        component->dapi_environment = config.get_dapi_environment != nullptr ? config.get_dapi_environment (config.context) : 3;
        component->flags = DAPI_COMPONENT_FLAG_FOLLOWS_ACTIVE_DOMAIN;
        const dapi_domain_info info = active_domain (core);
        component->domain_uuid = info.uuid;
        component->access_policy = info.access_policy;
        component->domain_policy = info.domain_policy;
        component->ddm_connection_state = config.get_ddm_connection_state != nullptr ? config.get_ddm_connection_state (config.context) : 0;

        if (dapi_core_register_component (core, component) != AUD_SUCCESS)
            throw std::bad_exception();

        dapi_ddp_demux* demux = config.get_ddp_demux != nullptr ? config.get_ddp_demux (config.context) : nullptr;
        dapi_ddp_demux_component* ddp = dapi_ddp_component__new (demux, component->get_id());

        if (ddp == nullptr)
            throw std::bad_alloc();

        component->ddp_component = std::shared_ptr<dapi_ddp_component> (ddp, dapi_ddp_component__delete);
    }
    catch (...)
    {
        delete component;
        throw;
    }

    component->set_callbacks (context, on_event, on_recv_msg);
    return component;
}

void dapi_component_delete (dapi_component* component)
{
    if (component == nullptr)
        return;

    auto* core_component = dynamic_cast<dapi_core_component*> (component);

    // Deleted inside an event of its core: it stays valid until the dispatch ends.
    if (core_component != nullptr && core_component->core != nullptr && core_component->core->dispatching)
    {
        core_component->delete_pending = 1;
        return;
    }

    delete component;
}

aud_error_t dapi_component_set_domain (dapi_component* component, const dante_domain_uuid* uuid)
{
    if (auto* core_component = dynamic_cast<dapi_core_component*> (component))
    {
        if (uuid == nullptr)
            core_component->flags |= DAPI_COMPONENT_FLAG_FOLLOWS_ACTIVE_DOMAIN;
        else
            core_component->flags &= (uint16_t) ~DAPI_COMPONENT_FLAG_FOLLOWS_ACTIVE_DOMAIN;
    }

    return dapi_core_set_current_domain_for_component (component, uuid);
}

void* dapi_component_get_context (const dapi_component* component) { return component->get_context(); }
dapi_ddp_component* dapi_component_get_ddp_component (const dapi_component* component) { return component->get_ddp_component(); }
const dante_domain_uuid* dapi_component_get_domain_uuid (const dapi_component* component) { return component->get_domain_uuid(); }
uint32_t dapi_component_get_domain_policy (const dapi_component* component) { return component->get_domain_policy(); }
uint32_t dapi_component_get_domain_access_policy (const dapi_component* component) { return component->get_domain_access_policy(); }
uint32_t dapi_component_get_ddm_connection_state (const dapi_component* component) { return component->get_ddm_connection_state(); }
uint32_t dapi_component_is_domain_changing (const dapi_component* component) { return component->is_domain_changing(); }
uint32_t dapi_component_get_dapi_environment (const dapi_component* component) { return component->get_dapi_environment(); }
uint16_t dapi_component_get_id (const dapi_component* component) { return component->get_id(); }
void dapi_component_set_events_enable (dapi_component* component, uint32_t enable) { component->set_events_enable (enable); }
void dapi_component_set_id (dapi_component* component, uint16_t id) { component->set_id (id); }

aud_error_t dapi_component_get_domain_address (dapi_component* component, unsigned index, aud_sockaddr* address)
{
    return component->get_domain_address (index, address);
}

uint32_t dapi_component_event_get_type (const dapi_component_event* event) { return event->type; }
const dante_domain_uuid* dapi_component_event_get_active_domain_uuid (const dapi_component_event* event) { return &event->uuid; }
uint32_t dapi_component_event_get_active_domain_policy (const dapi_component_event* event) { return event->domain_policy; }
uint32_t dapi_component_event_get_active_access_policy (const dapi_component_event* event) { return event->access_policy; }
uint32_t dapi_component_event_get_ddm_connection_state (const dapi_component_event* event) { return event->ddm_connection_state; }
