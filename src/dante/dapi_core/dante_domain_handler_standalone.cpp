#include "dante/dapi_core/dante_domain_handler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const dante_domain_info_internal DANTE_DOMAIN_INFO_INTERNAL_NONE = {};
const dante_domain_info_internal DANTE_DOMAIN_INFO_INTERNAL_ADHOC = {
    { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } }, 0, 0xFFFF, {}, {}, {}, 5, 0xFFFFFFFFu,
};

struct dante_domain_handler
{
    aud_env* env;
    dapi* owner;
    uint32_t credentials;
    uint32_t state;
    dante_domain_info_internal current;
    uint32_t available_count;
    uint32_t available_capacity;
    dante_domain_info_internal* available;
    uint32_t incoming_count;
    uint32_t incoming_capacity;
    dante_domain_info_internal* incoming;
    uint32_t keepalive_seconds;
    aud_timer_event* keepalive_timer;
    uint32_t change_flags;
    dante_domain_handler_callbacks callbacks;
};

namespace
{
    void keepalive_timer_fired (uint32_t, aud_timer_event*)
    {
        // Keepalives go out only on a connected Domain Manager link, which this system never opens.
    }

    /** The ad-hoc entry (or none) becomes current when its identity or access differs. */
    void select_default (dante_domain_handler* handler)
    {
        const dante_domain_info_internal* found = &DANTE_DOMAIN_INFO_INTERNAL_NONE;

        for (uint32_t i = 0; i < handler->available_count; ++i)
            if (dante_domain_uuid_equals (&handler->available[i].uuid, &DANTE_DOMAIN_UUID_ADHOC))
                found = &handler->available[i];

        const bool uuid_differs = ! dante_domain_uuid_equals (&found->uuid, &handler->current.uuid);
        const bool access_differs = found->access_policy != handler->current.access_policy;

        if (uuid_differs)
        {
            handler->current = *found;
            handler->change_flags |= DDH_CHANGE_CURRENT_DOMAIN;
        }

        if ((uuid_differs || access_differs) && handler->callbacks.active_domain_changed != nullptr)
            handler->callbacks.active_domain_changed (handler->owner);
    }
}

bool dante_domain_info_equals (const dante_domain_info_internal* a, const dante_domain_info_internal* b)
{
    return dante_domain_uuid_equals (&a->uuid, &b->uuid) && std::strncmp (a->name, b->name, sizeof (a->name)) == 0
        && std::strncmp (a->role, b->role, sizeof (a->role)) == 0 && a->id16 == b->id16 && a->access_policy == b->access_policy
        && std::memcmp (a->ptp_v1_subdomain, b->ptp_v1_subdomain, sizeof (a->ptp_v1_subdomain)) == 0 && a->access_rights == b->access_rights
        && a->domain_policy == b->domain_policy;
}

aud_error_t dante_domain_handler_new (aud_env* env, dapi* owner, const dante_domain_handler_callbacks* callbacks, const dante_domain_handler_settings* settings,
                                      dante_domain_handler** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* handler = static_cast<dante_domain_handler*> (std::calloc (1, sizeof (dante_domain_handler)));

    if (handler == nullptr)
        return AUD_ERR_NOMEMORY;

    handler->env = env;
    handler->owner = owner;

    if (callbacks != nullptr)
        handler->callbacks = *callbacks;

    handler->keepalive_seconds = settings != nullptr ? settings->keepalive_seconds : 120;

    if (env == nullptr || env->event_loop == nullptr
        || aud_event_loop_timer_alloc (env->event_loop, keepalive_timer_fired, handler, &handler->keepalive_timer) != AUD_SUCCESS)
    {
        std::fprintf (stderr, "%s: Failed to allocate keepalive timer\n", "dante_domain_handler_new");
        handler->keepalive_timer = nullptr;
    }

    handler->available = static_cast<dante_domain_info_internal*> (std::calloc (4, sizeof (dante_domain_info_internal)));
    handler->incoming = static_cast<dante_domain_info_internal*> (std::calloc (4, sizeof (dante_domain_info_internal)));

    if (handler->available == nullptr || handler->incoming == nullptr)
    {
        dante_domain_handler_delete (handler);
        return AUD_ERR_NOMEMORY;
    }

    handler->available_capacity = 4;
    handler->incoming_capacity = 4;
    handler->available[0] = DANTE_DOMAIN_INFO_INTERNAL_ADHOC;
    handler->available_count = 1;
    select_default (handler);
    *out = handler;
    return AUD_SUCCESS;
}

void dante_domain_handler_delete (dante_domain_handler* handler)
{
    if (handler == nullptr)
        return;

    if (handler->keepalive_timer != nullptr)
        aud_timer_event_remove (handler->keepalive_timer);

    std::free (handler->available);
    std::free (handler->incoming);
    std::free (handler);
}

uint32_t dante_domain_handler_get_state (const dante_domain_handler* handler)
{
    if (handler == nullptr)
        return 0;

    const uint32_t c = handler->credentials != 0 ? 1 : 0;

    switch (handler->state)
    {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 3: return c ? 5 : 3;
        case 4: return c ? 5 : 4;
        case 12: return 6;
        default: return handler->state > 12 ? 7 : 5;
    }
}

dante_domain_info dante_domain_handler_get_current_domain (const dante_domain_handler* handler)
{
    const dante_domain_info_internal* found = &DANTE_DOMAIN_INFO_INTERNAL_NONE;

    for (uint32_t i = 0; handler != nullptr && i < handler->available_count; ++i)
        if (dante_domain_uuid_equals (&handler->available[i].uuid, &handler->current.uuid))
            found = &handler->available[i];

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
    return handler != nullptr ? &handler->current.uuid : nullptr;
}

uint32_t dante_domain_handler_get_domain_policy (const dante_domain_handler* handler)
{
    return handler != nullptr ? handler->current.domain_policy : 0;
}

uint32_t dante_domain_handler_get_access_policy (const dante_domain_handler* handler)
{
    return handler != nullptr ? handler->current.access_rights : 0;
}

uint32_t dante_domain_handler_get_current_access_policy_value (const dante_domain_handler* handler)
{
    return handler != nullptr ? handler->current.access_policy : 0;
}

aud_error_t dante_domain_handler_get_domain_address (dante_domain_handler* handler, unsigned, aud_sockaddr*)
{
    // Only a connected Domain Manager link has addresses.
    (void) handler;
    return AUD_ERR_NOTCONN;
}

aud_error_t dante_domain_handler_send_message (dante_domain_handler* handler, const uint8_t*, uint16_t)
{
    if (handler == nullptr || handler->state != DDH_CONNECTED)
        return AUD_ERR_INVALIDSTATE;

    return AUD_ERR_INVALIDSTATE;
}

uint32_t dante_domain_handler_get_dapi_environment (const dante_domain_handler*) { return 2; }
uint32_t dante_domain_handler_get_base_component_id (const dante_domain_handler*) { return 1; }
uint32_t dante_domain_handler_get_max_num_component_ids (const dante_domain_handler*) { return 0; }
unsigned dante_domain_handler_get_available_domain_count (const dante_domain_handler* handler) { return handler != nullptr ? handler->available_count : 0; }

const dante_domain_info_internal* dante_domain_handler_get_available_domain (const dante_domain_handler* handler, unsigned index)
{
    return handler != nullptr && index < handler->available_count ? &handler->available[index] : nullptr;
}

uint32_t dante_domain_handler_get_keepalive_seconds (const dante_domain_handler* handler)
{
    return handler != nullptr ? handler->keepalive_seconds : 0;
}
