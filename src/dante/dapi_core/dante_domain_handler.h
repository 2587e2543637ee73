#pragma once

// The domain handler: the stack's link to a Domain Manager. After the HTTPS login it opens a TLS
// link, introduces itself with the token, follows the domains the Domain Manager offers and
// carries DDP packets both ways. Nothing in the application starts the login, so the handler
// stays idle there, offers only the ad-hoc domain and keeps it current.

#include "dante/dante_common/dante_types.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"

struct dapi;

struct dante_domain_info
{
    dante_domain_uuid uuid;
    uint32_t access_policy;
    uint16_t id16;
    char name[128];
    char ptp_v1_subdomain[16];
    char role[128];
};

struct dante_domain_info_internal
{
    dante_domain_uuid uuid;
    uint32_t access_policy;
    uint16_t id16;
    char name[128];
    char ptp_v1_subdomain[16];
    char role[128];
    uint32_t domain_policy;
    uint32_t access_rights;
};

extern const dante_domain_info_internal DANTE_DOMAIN_INFO_INTERNAL_NONE;
extern const dante_domain_info_internal DANTE_DOMAIN_INFO_INTERNAL_ADHOC;

bool dante_domain_info_equals (const dante_domain_info_internal* a, const dante_domain_info_internal* b);

enum : uint32_t
{
    DDH_IDLE = 0,
    DDH_ERROR = 2,
    DDH_IDENTIFYING = 3,
    DDH_IDENTIFIED = 4,
    DDH_LOGGING_IN = 5,
    DDH_ACQUIRING_ENDPOINTS = 7,
    DDH_TLS_CONNECTING = 8,
    DDH_HELLO_SENT = 9,
    DDH_HANDSHAKING = 10,
    DDH_RECEIVING_DOMAINS = 11,
    DDH_CONNECTED = 12,
};

enum : uint32_t
{
    DDH_CHANGE_ERROR = 0x1,
    DDH_CHANGE_STATE = 0x2,
    DDH_CHANGE_CURRENT_DOMAIN = 0x4,
    DDH_CHANGE_AVAILABLE_DOMAINS = 0x8,
};

struct dante_domain_handler_callbacks
{
    aud_error_t (*process_inbound_packet) (dapi* owner, const uint8_t* bytes, uint16_t length);
    void (*active_domain_changed) (dapi* owner);
    void (*ddm_connection_changed) (dapi* owner, uint32_t state);
};

struct dante_domain_handler_settings
{
    uint32_t keepalive_seconds;
};

struct dante_domain_handler;

struct dante_domain_handler_event
{
    dante_domain_handler* handler;
    uint32_t changes;
    aud_error_t error;
};

typedef void (*dante_domain_handler_event_fn) (const dante_domain_handler_event* event);

aud_error_t dante_domain_handler_new (aud_env* env, dapi* owner, const dante_domain_handler_callbacks* callbacks, const dante_domain_handler_settings* settings,
                                      dante_domain_handler** out);
void dante_domain_handler_delete (dante_domain_handler* handler);
uint32_t dante_domain_handler_get_state (const dante_domain_handler* handler);
dante_domain_info dante_domain_handler_get_current_domain (const dante_domain_handler* handler);
const dante_domain_uuid* dante_domain_handler_get_current_domain_uuid (const dante_domain_handler* handler);
uint32_t dante_domain_handler_get_domain_policy (const dante_domain_handler* handler);
uint32_t dante_domain_handler_get_access_policy (const dante_domain_handler* handler);
uint32_t dante_domain_handler_get_current_access_policy_value (const dante_domain_handler* handler);
aud_error_t dante_domain_handler_get_domain_address (dante_domain_handler* handler, unsigned index, aud_sockaddr* address);
aud_error_t dante_domain_handler_send_message (dante_domain_handler* handler, const uint8_t* bytes, uint16_t length);
uint32_t dante_domain_handler_get_dapi_environment (const dante_domain_handler* handler);
uint32_t dante_domain_handler_get_base_component_id (const dante_domain_handler* handler);
uint32_t dante_domain_handler_get_max_num_component_ids (const dante_domain_handler* handler);
unsigned dante_domain_handler_get_available_domain_count (const dante_domain_handler* handler);
const dante_domain_info_internal* dante_domain_handler_get_available_domain (const dante_domain_handler* handler, unsigned index);
uint32_t dante_domain_handler_get_keepalive_seconds (const dante_domain_handler* handler);

// Internal entry points: nothing in the application supplies a Domain Manager; these start the
// link for tests and for a later front end.
uint32_t dante_domain_handler_get_internal_state (const dante_domain_handler* handler);
/** The authority the Domain Manager's certificates chain to, for the login and the TLS link. */
aud_error_t dante_domain_handler_set_ca_certificate (dante_domain_handler* handler, const char* pem);
aud_error_t dante_domain_handler_set_credentials (dante_domain_handler* handler, const char* user, const char* password);
aud_error_t dante_domain_handler_start_identification (dante_domain_handler* handler, const char* base_url);
void dante_domain_handler_set_event_callback (dante_domain_handler* handler, dante_domain_handler_event_fn callback);
