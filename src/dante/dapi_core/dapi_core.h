#pragma once

// The component core: the stack's components (routing device set, ConMon client, browser, CMM
// client), their 16-bit identifiers, their copy of the active domain and the Domain Manager
// connection state, and the events that tell them when these change.

#include "dante/dante_common/dante_types.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"
#include "dante/rodede_ddp/dapi_ddp.h"

#include <memory>

struct dapi_core;
class dapi_component;

struct dapi_domain_info
{
    dante_domain_uuid uuid;
    uint32_t access_policy;
    uint32_t domain_policy;
};

extern const dapi_domain_info k_default_domain_info;

struct dapi_core_config
{
    void* context;
    uint32_t (*get_dapi_environment) (void* context);
    dapi_ddp_demux* (*get_ddp_demux) (void* context);
    dapi_domain_info (*get_active_domain_info) (void* context);
    aud_error_t (*get_domain_address) (void* context, unsigned index, aud_sockaddr* address);
    uint32_t (*get_ddm_connection_state) (void* context);
};

enum : uint32_t
{
    DAPI_COMPONENT_EVENT_DOMAIN_CHANGING = 0,
    DAPI_COMPONENT_EVENT_DOMAIN_CHANGED = 1,
    DAPI_COMPONENT_EVENT_DDM_CONNECTION_CHANGED = 2,
    DAPI_COMPONENT_EVENT_DOMAIN_POLICY_CHANGED = 3,
    DAPI_COMPONENT_EVENT_ACCESS_POLICY_CHANGED = 4,
};

enum : uint32_t
{
    DAPI_DDM_NOT_CONNECTED = 1,
    DAPI_DDM_CONNECTED = 2,
};

struct dapi_component_event
{
    uint32_t type;
    dante_domain_uuid uuid;
    uint32_t access_policy;
    uint32_t domain_policy;
    uint32_t ddm_connection_state;
};

typedef void (*dapi_component_event_fn) (dapi_component* component, const dapi_component_event* event);

struct dapi_core
{
    aud_env* env;
    aud_list components;
    uint16_t base_id;
    uint16_t last_id;
    uint16_t first_id;
    dapi_core_config config;
    uint32_t dispatching;
};

class dapi_component
{
public:
    virtual ~dapi_component() = default;
    virtual void* get_context() const = 0;
    virtual dapi_ddp_component* get_ddp_component() const = 0;
    virtual const dante_domain_uuid* get_domain_uuid() const = 0;
    virtual uint32_t get_domain_policy() const = 0;
    virtual uint32_t get_domain_access_policy() const = 0;
    virtual uint32_t get_ddm_connection_state() const = 0;
    virtual uint32_t is_domain_changing() const = 0;
    virtual uint32_t get_dapi_environment() const = 0;
    virtual uint16_t get_id() const = 0;
    virtual void set_events_enable (uint32_t enable) = 0;
    virtual void set_id (uint16_t id) = 0;
    virtual aud_error_t get_domain_address (unsigned index, aud_sockaddr* address) = 0;
    virtual void set_callbacks (void* context, dapi_component_event_fn on_event, dapi_ddp_component_recv_fn on_recv_msg) = 0;
};

class dapi_component_common : public dapi_component
{
public:
    void* get_context() const override { return context; }
    dapi_ddp_component* get_ddp_component() const override { return ddp_component.get(); }
    const dante_domain_uuid* get_domain_uuid() const override { return &domain_uuid; }
    uint32_t get_domain_policy() const override { return domain_policy; }
    uint32_t get_domain_access_policy() const override { return access_policy; }
    uint32_t get_ddm_connection_state() const override { return ddm_connection_state; }
    uint32_t is_domain_changing() const override { return domain_changing; }
    uint32_t get_dapi_environment() const override { return dapi_environment; }
    uint16_t get_id() const override { return id; }
    void set_events_enable (uint32_t enable) override { events_enable = enable; }
    void set_id (uint16_t newId) override { id = newId; }
    void set_callbacks (void* newContext, dapi_component_event_fn event_callback, dapi_ddp_component_recv_fn on_recv_msg) override;

    uint32_t dapi_environment = 3;
    uint16_t id = 0;
    void* context = nullptr;
    std::shared_ptr<dapi_ddp_component> ddp_component;
    dante_domain_uuid domain_uuid {};
    uint32_t access_policy = 0;
    uint32_t domain_policy = 0;
    uint32_t ddm_connection_state = 0;
    dapi_component_event_fn on_event = nullptr;
    uint32_t events_enable = 0;
    uint32_t domain_changing = 0;
};

class dapi_core_component : public dapi_component_common
{
public:
    explicit dapi_core_component (dapi_core* owner);
    ~dapi_core_component() override;
    aud_error_t get_domain_address (unsigned index, aud_sockaddr* address) override;

    dapi_core* core;
    aud_list_node node {};
    uint16_t flags = 0;
    uint32_t delete_pending = 0;
};

enum : uint16_t { DAPI_COMPONENT_FLAG_FOLLOWS_ACTIVE_DOMAIN = 0x1 };

aud_error_t dapi_core_initialise (dapi_core* core, aud_env* env, const dapi_core_config* config);
aud_error_t dapi_core_terminate (dapi_core* core);
uint16_t dapi_core_set_component_id_bounds (dapi_core* core, uint16_t base, uint16_t count);
void dapi_core_update_component_ids (dapi_core* core, uint16_t delta);
dapi_component* dapi_core_component_with_id (dapi_core* core, uint16_t id);
aud_error_t dapi_core_register_component (dapi_core* core, dapi_core_component* component);
void dapi_core_deregister_component (dapi_core* core, dapi_core_component* component);
aud_error_t dapi_core_set_current_domain_for_component (dapi_component* component, const dante_domain_uuid* uuid);
void dapi_core_on_active_domain_changed (dapi_core* core);
void dapi_core_on_ddm_connection_state_changed (dapi_core* core, uint32_t state);
dapi_core* aud_env_get_dapi_core (const aud_env* env);

/** May throw (std::bad_exception when no identifier is free, std::bad_alloc without memory). */
dapi_component* dapi_component_new (dapi_core* core, void* context, dapi_component_event_fn on_event, dapi_ddp_component_recv_fn on_recv_msg);
void dapi_component_delete (dapi_component* component);
aud_error_t dapi_component_set_domain (dapi_component* component, const dante_domain_uuid* uuid);
void* dapi_component_get_context (const dapi_component* component);
dapi_ddp_component* dapi_component_get_ddp_component (const dapi_component* component);
const dante_domain_uuid* dapi_component_get_domain_uuid (const dapi_component* component);
uint32_t dapi_component_get_domain_policy (const dapi_component* component);
uint32_t dapi_component_get_domain_access_policy (const dapi_component* component);
uint32_t dapi_component_get_ddm_connection_state (const dapi_component* component);
uint32_t dapi_component_is_domain_changing (const dapi_component* component);
uint32_t dapi_component_get_dapi_environment (const dapi_component* component);
uint16_t dapi_component_get_id (const dapi_component* component);
void dapi_component_set_events_enable (dapi_component* component, uint32_t enable);
void dapi_component_set_id (dapi_component* component, uint16_t id);
aud_error_t dapi_component_get_domain_address (dapi_component* component, unsigned index, aud_sockaddr* address);

uint32_t dapi_component_event_get_type (const dapi_component_event* event);
const dante_domain_uuid* dapi_component_event_get_active_domain_uuid (const dapi_component_event* event);
uint32_t dapi_component_event_get_active_domain_policy (const dapi_component_event* event);
uint32_t dapi_component_event_get_active_access_policy (const dapi_component_event* event);
uint32_t dapi_component_event_get_ddm_connection_state (const dapi_component_event* event);
