/*
 * Gathers a browser's state in one struct, with the active domain and its policies, the requested
 * types and config, one pointer per back end and the single network they share, and declares the
 * calls that work on it. A browser comes from one of the two constructors and ends with
 * db_browse_delete; start takes the config, and the callbacks are set through calls of their own.
 * Node and network callbacks use the network header's types, while the sockets callback type is
 * declared here.
 */
#pragma once

// The browser: keeps one browse network fed by the back ends the active domain's policy allows
// (DNS-SD browsing, the SAP listener, device and SDP lookups over the Domain Manager), rebuilds
// them when the domain or its policies change, and reports through three callbacks.

#include "dante/dante_browsing_api/db_adhoc_browse.h"
#include "dante/dante_browsing_api/db_browse_network.h"
#include "dante/dante_browsing_api/db_domain_browse.h"
#include "dante/dante_browsing_api/db_sap_browse.h"
#include "dante/dapi_core/dapi.h"

struct db_browse;
// It receives just the browser and no context pointer, so a listener has to reach its own state
// from the browser.
typedef void (*db_browse_sockets_changed_fn) (db_browse* browser);

// These are bits, so one policy value can allow several back ends. The ad-hoc policy 5 is 0x1 +
// 0x4: DNS-SD and SAP, with neither of the Domain Manager lookups.
enum : uint32_t
{
    DB_DOMAIN_POLICY_DNSSD = 0x1,
    DB_DOMAIN_POLICY_DDM_DEVICES = 0x2,
    DB_DOMAIN_POLICY_SAP = 0x4,
    DB_DOMAIN_POLICY_DDM_SDP = 0x8,
};

struct db_browse
{
    aud_env* env;
    uint32_t started;
    dante_domain_uuid domain;
    uint32_t domain_policy;
    uint32_t access_policy;
    dapi_domain_lookup* device_lookup;
    dapi_domain_sdp_lookup* sdp_lookup;
    dapi_component* component;
    // Held by value, whereas a browse network keeps just the pointer to its config; a network
    // given this field must not outlive the browser.
    db_browse_config config;
    uint32_t has_config;
    uint32_t types;
    uint32_t num_dnssd_browses;
    uint32_t max_sockets;
    uint32_t discover_port_zero;
    uint32_t start_delay;
    uint32_t filter_present;
    dante_id64 filter;
    uint32_t delayed_start_pending;
    db_domain_browse* domain_browse;
    db_adhoc_browse* adhoc;
    db_domain_sdp_browse* domain_sdp;
    db_sap_browse* sap;
    // The node and network callbacks have no field here; their slots are node_changed and
    // network_changed in the browse network.
    db_browse_sockets_changed_fn sockets_changed;
    db_browse_network* tree;
};

aud_error_t db_browse_new_dapi (dapi* instance, uint32_t types, db_browse** out);
/** A browser on an environment; without a core it works in the ad-hoc domain (policy 5). */
aud_error_t db_browse_new_internal (aud_env* env, dapi_core* core, uint32_t types, db_browse** out);
void db_browse_set_node_changed_callback (db_browse* browser, db_browse_node_changed_fn callback);
void db_browse_set_network_changed_callback (db_browse* browser, db_browse_network_changed_fn callback);
void db_browse_set_sockets_changed_callback (db_browse* browser, db_browse_sockets_changed_fn callback);
aud_error_t db_browse_start_config (db_browse* browser, const db_browse_config* config);
aud_error_t db_browse_get_sockets (db_browse* browser, dante_sockets* sockets);
aud_error_t db_browse_stop (db_browse* browser);
void db_browse_delete (db_browse* browser);
const char* db_browse_device_get_name (const db_browse_device* device);
uint32_t db_browse_device_get_browse_types (const db_browse_device* device);

aud_env* db_browse_get_env (const db_browse* browser);
const dante_domain_uuid* db_browse_get_domain_uuid (const db_browse* browser);
uint32_t db_browse_get_ddm_connection_state (const db_browse* browser);
void impl_adhoc_sockets_changed_cb (db_adhoc_browse* adhoc);
db_browse_network* db_browse_get_network (const db_browse* browser);

void db_browse__on_event (dapi_component* component, const dapi_component_event* event);
void db_browse__on_recv_msg (const dapi_ddp_component__on_recv_msg* message, void* context);
aud_error_t db_browse_configure_domain (db_browse* browser, const dante_domain_uuid* uuid, uint32_t domain_policy, uint32_t access_policy);
void db_browse_dapi_domain_changed (db_browse* browser, const dante_domain_uuid* uuid, uint32_t domain_policy, uint32_t access_policy);
