#pragma once

// Domain lookups: standing queries registered with a Domain Manager (device records or SDP
// descriptions), answered first by the register response and then by update requests until
// either side ends the lookup. One set per owner component.

#include "dante/dapi_core/dapi_core.h"

enum : uint32_t
{
    DAPI_DOMAIN_LOOKUP_CLOSED_BY_DDM = 1,
    DAPI_DOMAIN_LOOKUP_CLOSED_BY_OWNER = 3,
    DAPI_DOMAIN_LOOKUP_REFUSED = 4,
};

enum { DAPI_DOMAIN_LOOKUP_PACKET_SIZE = 1424 };

typedef void (*dapi_domain_lookup_record_fn) (void* context, const ddp_domain_device_record* record);
typedef void (*dapi_domain_lookup_closed_fn) (void* context, uint32_t reason, uint16_t status);
typedef void (*dapi_domain_sdp_lookup_record_fn) (void* context, const ddp_domain_sdp_record* record);
typedef void (*dapi_domain_sdp_lookup_closed_fn) (void* context, uint32_t reason);

struct dapi_domain_lookup_entry
{
    uint32_t lookup_id;
    void* context;
    dapi_domain_lookup_record_fn device_record;
    dapi_domain_lookup_closed_fn device_closed;
    dapi_domain_sdp_lookup_record_fn sdp_record;
    dapi_domain_sdp_lookup_closed_fn sdp_closed;
    uint16_t status;
    uint16_t request_id;
    aud_list_node node;
};

/** The fields of both kinds of set; the kind fixes the opcodes and payloads. */
struct dapi_domain_lookup_set
{
    aud_env* env;
    dapi_component* component;
    uint16_t request_counter;
    uint8_t packet[DAPI_DOMAIN_LOOKUP_PACKET_SIZE];
    uint16_t lookup_counter;
    aud_list entries;
    uint32_t sdp;
};

struct dapi_domain_lookup : dapi_domain_lookup_set {};
struct dapi_domain_sdp_lookup : dapi_domain_lookup_set {};

aud_error_t dapi_domain_lookup_new (aud_env* env, dapi_component* component, dapi_domain_lookup** out);
void dapi_domain_lookup_delete (dapi_domain_lookup* set);
aud_error_t dapi_domain_lookup_deregister_all (dapi_domain_lookup* set);
aud_error_t dapi_domain_lookup_register_lookup (dapi_domain_lookup* set, void* context, dapi_domain_lookup_record_fn record_callback,
                                                dapi_domain_lookup_closed_fn closed_callback, ddp_domain_device_lookup_query* query);
aud_error_t dapi_domain_lookup_deregister_lookup (dapi_domain_lookup* set, uint32_t lookup_id);
aud_error_t dapi_domain_lookup_send_deregister (dapi_domain_lookup* set, uint32_t lookup_id);
aud_error_t dapi_domain_lookup_process_message (dapi_domain_lookup* set, const dapi_ddp_component__on_recv_msg* message);

aud_error_t dapi_domain_sdp_lookup_new (aud_env* env, dapi_component* component, dapi_domain_sdp_lookup** out);
void dapi_domain_sdp_lookup_delete (dapi_domain_sdp_lookup* set);
aud_error_t dapi_domain_sdp_lookup_register_lookup (dapi_domain_sdp_lookup* set, void* context, dapi_domain_sdp_lookup_record_fn record_callback,
                                                    dapi_domain_sdp_lookup_closed_fn closed_callback, ddp_domain_sdp_lookup_query* query);
aud_error_t dapi_domain_sdp_lookup_deregister_lookup (dapi_domain_sdp_lookup* set, uint32_t lookup_id);
aud_error_t dapi_domain_sdp_lookup_send_deregister (dapi_domain_sdp_lookup* set, uint32_t lookup_id);
aud_error_t dapi_domain_sdp_lookup_process_message (dapi_domain_sdp_lookup* set, const dapi_ddp_component__on_recv_msg* message);

/** The error for a lookup the Domain Manager refused with the status. */
aud_error_t dapi_domain_lookup_refusal_to_error (uint16_t status);

/** The number of lookups registered in a set. */
uint32_t dapi_domain_lookup_set_count (const dapi_domain_lookup_set* set);
