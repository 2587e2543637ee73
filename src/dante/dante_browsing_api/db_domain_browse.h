/*
 * Declares two parallel back ends, one for device records and one for SDP records, each with its
 * own new, start, stop and delete calls and a function for connection changes of the Domain
 * Manager. The updated and closed functions take an untyped context first, the shape of lookup
 * callbacks. Both structs carry the browser, the lookup, the target tree and a state taken from
 * the shared state values.
 */
#pragma once

// The browser's Domain Manager back ends: one device lookup (or SDP lookup) of the whole domain,
// kept registered while the browser's domain is managed and the Domain Manager connected, whose
// records fill the browse network.

#include "dante/dante_browsing_api/db_browse_network.h"
#include "dante/rodede_core/dapi_domain_lookup.h"

struct db_browse;

// Stopped is zero, so a zero-filled browse reads as stopped.
enum : uint32_t
{
    DB_DOMAIN_BROWSE_STOPPED = 0,
    DB_DOMAIN_BROWSE_WAITING = 1,
    DB_DOMAIN_BROWSE_REGISTERED = 2,
};

enum : uint32_t
{
    // Differs from the key 0 under which the SAP listener stores its descriptions.
    DB_DOMAIN_SDP_KEY = 1,
};

struct db_domain_browse
{
    aud_env* env;
    db_browse* browser;
    uint32_t types;
    db_browse_config config;
    dapi_domain_lookup* lookup;
    db_browse_network* tree;
    // Only the device browse has a filter; the SDP browse has no such field or setter.
    const dante_id64* filter;
    uint32_t state;
    uint32_t lookup_id;
};

struct db_domain_sdp_browse
{
    aud_env* env;
    db_browse* browser;
    uint32_t types;
    db_browse_config config;
    dapi_domain_sdp_lookup* lookup;
    db_browse_network* tree;
    uint32_t state;
    uint32_t lookup_id;
};

aud_error_t db_domain_browse_new (db_browse* browser, uint32_t types, db_browse_network* tree, dapi_domain_lookup* lookup, db_domain_browse** out);
void db_domain_browse_delete (db_domain_browse* browse, int notify);
aud_error_t db_domain_browse_start_config (db_domain_browse* browse, const db_browse_config* config);
aud_error_t db_domain_browse_stop (db_domain_browse* browse, int notify);
void db_domain_browse_on_ddm_connection_state_changed (db_domain_browse* browse);
aud_error_t db_domain_browse_set_id64_filter (db_domain_browse* browse, const dante_id64* filter);
void db_domain_browse_device_updated (void* context, const ddp_domain_device_record* record);
// Takes a status besides the reason, unlike its SDP counterpart, so the two closed callbacks have
// different signatures and cannot be swapped.
void db_domain_browse_device_lookup_closed (void* context, uint32_t reason, uint16_t status);

aud_error_t db_domain_sdp_browse_new (db_browse* browser, uint32_t types, db_browse_network* tree, dapi_domain_sdp_lookup* lookup,
                                      db_domain_sdp_browse** out);
void db_domain_sdp_browse_delete (db_domain_sdp_browse* browse, int notify);
aud_error_t db_domain_sdp_browse_start_config (db_domain_sdp_browse* browse, const db_browse_config* config);
aud_error_t db_domain_sdp_browse_stop (db_domain_sdp_browse* browse, int notify);
void db_domain_sdp_browse_on_ddm_connection_state_changed (db_domain_sdp_browse* browse);
void db_domain_sdp_browse_sdp_updated (void* context, const ddp_domain_sdp_record* record);
void db_domain_sdp_browse_sdp_lookup_closed (void* context, uint32_t reason);
