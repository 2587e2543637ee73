/*
 * Runs network browsing as a set of interchangeable back ends (DNS-SD, SAP, domain devices and
 * domain SDP) that all feed one browse network. The domain and access policies decide which back
 * ends exist: db_browse_configure_domain throws the old ones away and builds new ones, and
 * start_common then sets them up and starts them. With a dapi core the policies come from a
 * component, whose events can repeat that cycle at any time while enabled; without one a fixed ad
 * hoc policy is applied at creation. The browse network and the lookups outlive the back ends, so
 * deletion must go from the back ends down to the component.
 */
#include "dante/dante_browsing_api/db_browse.h"

#include <cstdlib>
#include <cstring>
#include <exception>

namespace browse_impl
{
    // Yields null when the browser has no environment, so callers need no check of their own.
    aud_log_t* log_of (const db_browse* browser) { return browser->env != nullptr ? browser->env->log : nullptr; }

    // Both numbers have bit 0 set, so the access policy passes the test in
    // db_browse_configure_domain and back ends get built.
    const dapi_domain_info kAdhocPolicies = { { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } }, 1, 5 };

    // Stops and frees whatever back ends exist. Each pointer is nulled because this runs
    // repeatedly over a browser's life, on every reconfiguration and again on deletion, and
    // because other methods take a non-null pointer to mean the back end is in use.
    void delete_back_ends (db_browse* browser, int notify)
    {
        if (browser->adhoc != nullptr)
        {
            // A browse with a delayed start pending is not in the stopped state either, so it is
            // also stopped before being freed.
            if (browser->adhoc->state != DB_ADHOC_STATE_STOPPED)
                db_adhoc_browse_stop (browser->adhoc, notify);

            db_adhoc_browse_delete (browser->adhoc);
            browser->adhoc = nullptr;
        }

        if (browser->sap != nullptr)
        {
            db_sap_browse_delete (browser->sap);
            browser->sap = nullptr;
        }

        db_domain_browse_delete (browser->domain_browse, notify);
        browser->domain_browse = nullptr;
        db_domain_sdp_browse_delete (browser->domain_sdp, notify);
        browser->domain_sdp = nullptr;
    }

    // Common path of an explicit start and of a restart after a domain change. The order matters:
    // configuring replaces the back ends, so the filter and the socket limit must be applied after
    // it and before the start, or they would be set on objects that no longer exist.
    aud_error_t start_common (db_browse* browser)
    {
        // A domain change can get here before the user has supplied a configuration; defaults are
        // then used and kept for later starts.
        if (! browser->has_config)
        {
            db_browse_config_init_defaults (&browser->config);
            browser->has_config = 1;
        }

        // The component's current policies are read at start, not at creation, so back ends built
        // earlier are replaced here and pointers to them must not be held across this call.
        if (browser->component != nullptr)
        {
            const aud_error_t result = db_browse_configure_domain (browser, dapi_component_get_domain_uuid (browser->component),
                                                                   dapi_component_get_domain_policy (browser->component),
                                                                   dapi_component_get_domain_access_policy (browser->component));

            if (result != AUD_SUCCESS)
                return result;
        }

        const dante_id64* filter = browser->filter_present ? &browser->filter : nullptr;

        if (browser->adhoc != nullptr)
            db_adhoc_browse_set_id64_filter (browser->adhoc, filter);

        if (browser->domain_browse != nullptr)
            db_domain_browse_set_id64_filter (browser->domain_browse, filter);

        // A DNS-SD failure is remembered instead of returned, because the domain back ends may
        // still be able to run.
        aud_error_t dnssd = AUD_SUCCESS;

        if (browser->adhoc != nullptr)
        {
            // Zero means no limit was requested and leaves the browse's own setting alone.
            if (browser->max_sockets != 0)
            {
                const aud_error_t result = db_adhoc_browse_set_max_sockets (browser->adhoc, browser->max_sockets);

                if (result != AUD_SUCCESS)
                    return result;
            }

            dnssd = db_adhoc_browse_start_config (browser->adhoc, &browser->config, browser->delayed_start_pending ? browser->start_delay : 0);

            // Cleared only after success, so if the start fails the next attempt still waits for
            // start_delay.
            if (dnssd == AUD_SUCCESS)
                browser->delayed_start_pending = 0;
        }

        if (browser->sap != nullptr)
        {
            // A listener that cannot open (no interface chosen yet, no such interface) leaves the
            // other back ends running: the browser still starts and can be stopped as a whole.
            const aud_error_t sap = db_sap_browse_open (browser->sap, browser->config.interface_indexes[0], "239.255.255.255");

            if (sap != AUD_SUCCESS)
                aud_log (log_of (browser), AUD_LOGLEVEL_WARNING, "%s: SAP listener not opened on interface %u: %d\n", "db_browse_start_common",
                         (unsigned) browser->config.interface_indexes[0], (int) sap);
        }

        if (browser->domain_browse != nullptr)
        {
            const aud_error_t result = db_domain_browse_start_config (browser->domain_browse, &browser->config);

            if (result != AUD_SUCCESS)
                return result;
        }

        if (browser->domain_sdp != nullptr)
        {
            const aud_error_t result = db_domain_sdp_browse_start_config (browser->domain_sdp, &browser->config);

            if (result != AUD_SUCCESS)
                return result;
        }

        // The DNS-SD error matters only when no domain back end exists. For example, with DNS-SD
        // failed and domain_browse running the start succeeds, while with DNS-SD and SAP alone the
        // error is returned.
        if (browser->domain_browse == nullptr && browser->domain_sdp == nullptr && dnssd != AUD_SUCCESS)
            return dnssd;

        browser->started = 1;

        // Events are enabled last, once started is set, since a domain event stops and rebuilds
        // the back ends being started above.
        if (browser->component != nullptr)
            dapi_component_set_events_enable (browser->component, 1);

        return AUD_SUCCESS;
    }
}

// Passes the change on to the user of the browser. The context is set only after the ad hoc browse
// has been constructed, hence the null check.
void impl_adhoc_sockets_changed_cb (db_adhoc_browse* adhoc)
{
    auto* browser = static_cast<db_browse*> (db_adhoc_browse_get_context (adhoc));

    if (browser != nullptr && browser->sockets_changed != nullptr)
        browser->sockets_changed (browser);
}

aud_error_t db_browse_new_dapi (dapi* instance, uint32_t types, db_browse** out)
{
    if (instance == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_env* env = dapi_get_env (instance);
    dapi_core* core = env != nullptr ? aud_env_get_dapi_core (env) : nullptr;

    // A missing core is an error here, whereas db_browse_new_internal takes a null core as a
    // request for a browser without a component.
    if (env == nullptr || core == nullptr)
        return AUD_ERR_INVALIDDATA;

    return db_browse_new_internal (env, core, types, out);
}

// Builds the browser, and *out is written only on success. With a core the back ends are not built
// until the start; without one they are built here.
aud_error_t db_browse_new_internal (aud_env* env, dapi_core* core, uint32_t types, db_browse** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (core != nullptr)
    {
        // A core without the callback counts as 0 and is refused, as only 1 and 2 are accepted.
        const uint32_t kind = core->config.get_dapi_environment != nullptr ? core->config.get_dapi_environment (core->config.context) : 0;

        if (kind != 1 && kind != 2)
            return AUD_ERR_INVALIDDATA;
    }

    // At least one of the low eight type bits must be set; 0x100 alone is refused.
    if ((types & 0xFF) == 0)
        return AUD_ERR_INVALIDPARAMETER;

    // Zeroed memory matters: null pointers and cleared flags tell db_browse_delete what was never
    // built if a later step fails.
    auto* browser = static_cast<db_browse*> (std::calloc (1, sizeof (db_browse)));

    if (browser == nullptr)
        return AUD_ERR_NOMEMORY;

    browser->env = env;
    browser->types = types;
    browser->num_dnssd_browses = db_adhoc_browse_num_browses_for_types (types);
    browser->tree = db_browse_network_new (&browser->config, types);
    aud_error_t result = browser->tree != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;

    if (result == AUD_SUCCESS)
        db_browse_network_set_context (browser->tree, browser);

    if (result == AUD_SUCCESS && core != nullptr)
    {
        try
        {
            // An exception is turned into an error code here, so that it does not leave through an
            // interface that reports errors by return value and the half-built browser is still
            // freed.
            browser->component = dapi_component_new (core, browser, db_browse__on_event, db_browse__on_recv_msg);
        }
        catch (const std::exception&)
        {
            result = AUD_ERR_NOMEMORY;
        }

        if (result == AUD_SUCCESS)
            result = dapi_domain_lookup_new (env, browser->component, &browser->device_lookup);

        if (result == AUD_SUCCESS)
            result = dapi_domain_sdp_lookup_new (env, browser->component, &browser->sdp_lookup);
    }
    else if (result == AUD_SUCCESS)
    {
        result = db_browse_configure_domain (browser, &browse_impl::kAdhocPolicies.uuid, browse_impl::kAdhocPolicies.domain_policy, browse_impl::kAdhocPolicies.access_policy);
    }

    if (result != AUD_SUCCESS)
    {
        db_browse_delete (browser);
        return result;
    }

    *out = browser;
    return AUD_SUCCESS;
}

// Kept by the browse network, which survives domain changes, so the callback need not be set again
// when back ends are rebuilt.
void db_browse_set_node_changed_callback (db_browse* browser, db_browse_node_changed_fn callback)
{
    if (browser != nullptr)
        db_browse_network_set_node_changed_callback (browser->tree, callback);
}

void db_browse_set_network_changed_callback (db_browse* browser, db_browse_network_changed_fn callback)
{
    if (browser != nullptr)
        db_browse_network_set_network_changed_callback (browser->tree, callback);
}

void db_browse_set_sockets_changed_callback (db_browse* browser, db_browse_sockets_changed_fn callback)
{
    if (browser != nullptr)
        browser->sockets_changed = callback;
}

// Replaces all back ends with those that both the policy and the requested types allow, but starts
// none of them. A SAP browse that cannot be constructed is logged and does not count as failure;
// an error from the others removes everything built so far.
aud_error_t db_browse_configure_domain (db_browse* browser, const dante_domain_uuid* uuid, uint32_t domain_policy, uint32_t access_policy)
{
    const char* function = "db_browse_configure_domain";
    // The uuid may point at browser->domain itself, as policy events pass it; copying it onto
    // itself is harmless and it is not read again below.
    browser->domain = *uuid;
    // Only the low four policy bits and the lowest access bit are kept: 0x13 is stored as 0x3, and
    // an access policy of 5 as 1. Later comparisons rely on both being masked.
    browser->domain_policy = domain_policy & 0xF;
    browser->access_policy = access_policy & 1;
    db_browse_network_clear (browser->tree, 0);
    browse_impl::delete_back_ends (browser, 0);

    // Without access the browser keeps no back ends, yet this is success: a start then runs
    // normally and finds nothing.
    if ((browser->access_policy & 1) == 0)
        return AUD_SUCCESS;

    aud_error_t result = AUD_SUCCESS;
    const uint32_t policy = browser->domain_policy;

    if ((policy & DB_DOMAIN_POLICY_DNSSD) != 0 && (browser->types & DB_BROWSE_TYPES_DEVICES) != 0)
    {
        result = db_adhoc_browse_new (browser->env, browser->types, browser->tree, &browser->adhoc);

        if (result != AUD_SUCCESS)
        {
            aud_log (browse_impl::log_of (browser), AUD_LOGLEVEL_WARNING, "%s: Error constructing Adhoc browsing : %d\n", function, (int) result);
            browser->adhoc = nullptr;
        }
        else
        {
            // The context has to be in place before the browse is started, or its socket changes
            // would not reach the user.
            db_adhoc_browse_set_context (browser->adhoc, browser);
            db_adhoc_browse_set_sockets_changed_callback (browser->adhoc, impl_adhoc_sockets_changed_cb);
            db_adhoc_browse_set_discover_port_zero (browser->adhoc, browser->discover_port_zero);
        }
    }

    if (result == AUD_SUCCESS && (policy & DB_DOMAIN_POLICY_SAP) != 0 && (browser->types & DB_BROWSE_TYPES_SAP) != 0)
    {
        const aud_error_t sap = db_sap_browse_new (browser->env, browser->tree, &browser->sap);

        if (sap != AUD_SUCCESS)
        {
            browser->sap = nullptr;
            aud_log (browse_impl::log_of (browser), AUD_LOGLEVEL_WARNING, "%s: Error constructing SAP browsing : %d\n", function, (int) sap);
            return AUD_SUCCESS;
        }
    }

    if (result == AUD_SUCCESS && (policy & DB_DOMAIN_POLICY_DDM_DEVICES) != 0 && (browser->types & DB_BROWSE_TYPES_DEVICES) != 0)
        result = db_domain_browse_new (browser, browser->types, browser->tree, browser->device_lookup, &browser->domain_browse);

    if (result == AUD_SUCCESS && (policy & DB_DOMAIN_POLICY_DDM_SDP) != 0 && (browser->types & DB_BROWSE_TYPE_SDP) != 0)
        result = db_domain_sdp_browse_new (browser, browser->types, browser->tree, browser->sdp_lookup, &browser->domain_sdp);

    if (result != AUD_SUCCESS)
    {
        browse_impl::delete_back_ends (browser, 0);
        // No back end serves this domain any more, so the stored uuid must not go on matching it.
        browser->domain = DANTE_DOMAIN_UUID_NONE;
    }

    return result;
}

aud_error_t db_browse_start_config (db_browse* browser, const db_browse_config* config)
{
    if (browser == nullptr || config == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A running browser must be stopped first; checking before the copy keeps its configuration
    // unchanged.
    if (browser->started)
        return AUD_ERR_INVALIDSTATE;

    browser->config = *config;
    browser->has_config = 1;
    return browse_impl::start_common (browser);
}

// Adds the SAP and DNS-SD sockets to the caller's set for use with select. Existing entries stay,
// so the caller clears the set beforehand. With an event loop in the environment the call is
// refused.
aud_error_t db_browse_get_sockets (db_browse* browser, dante_sockets* sockets)
{
    if (browser == nullptr || sockets == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (browser->env != nullptr && browser->env->event_loop != nullptr)
        return AUD_ERR_NOTSUPPORTED;

    const aud_socket_t sap = db_sap_browse_get_socket (browser->sap);

    // FD_SET with a descriptor at or above the set size would write outside the set.
    if (aud_socket_is_valid (sap) && sap < AUD_FD_SETSIZE)
    {
        FD_SET (sap, &sockets->read_fds);

        // The count is the highest descriptor plus one, as select expects: socket 7 raises an n of
        // 5 to 8 but leaves an n of 12 as it is.
        if (sockets->n < sap + 1)
            sockets->n = sap + 1;
    }

    return browser->adhoc != nullptr ? db_adhoc_browse_get_sockets (browser->adhoc, sockets) : AUD_SUCCESS;
}

// Stops the back ends but keeps them, and may be called on a browser that is not started; the
// network is emptied in that case too.
aud_error_t db_browse_stop (db_browse* browser)
{
    if (browser == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    db_browse_network_clear (browser->tree, 0);

    // Must be switched off, since the domain event handler starts the back ends without looking at
    // started and would bring a stopped browser back to life.
    if (browser->component != nullptr)
        dapi_component_set_events_enable (browser->component, 0);

    browser->delayed_start_pending = 0;

    if (browser->started)
    {
        if (browser->adhoc != nullptr)
            db_adhoc_browse_stop (browser->adhoc, 0);

        if (browser->sap != nullptr)
            db_sap_browse_stop (browser->sap);

        if (browser->domain_browse != nullptr && browser->domain_browse->state != DB_DOMAIN_BROWSE_STOPPED)
            db_domain_browse_stop (browser->domain_browse, 0);

        if (browser->domain_sdp != nullptr && browser->domain_sdp->state != DB_DOMAIN_BROWSE_STOPPED)
            db_domain_sdp_browse_stop (browser->domain_sdp, 0);

        browser->started = 0;
    }

    return AUD_SUCCESS;
}

// Tears down in reverse order of dependence: back ends use the browse network and the lookups, and
// the lookups were created on the component, so the component goes after them.
void db_browse_delete (db_browse* browser)
{
    if (browser == nullptr)
        return;

    db_browse_stop (browser);
    browse_impl::delete_back_ends (browser, 0);
    dapi_domain_lookup_delete (browser->device_lookup);
    dapi_domain_sdp_lookup_delete (browser->sdp_lookup);
    db_browse_network_delete (browser->tree);
    dapi_component_delete (browser->component);
    std::free (browser);
}

const char* db_browse_device_get_name (const db_browse_device* device) { return device != nullptr ? device->name : nullptr; }
uint32_t db_browse_device_get_browse_types (const db_browse_device* device) { return device != nullptr ? device->types.browse_types : 0; }
aud_env* db_browse_get_env (const db_browse* browser) { return browser != nullptr ? browser->env : nullptr; }
db_browse_network* db_browse_get_network (const db_browse* browser) { return browser != nullptr ? browser->tree : nullptr; }

// Without a component the ad hoc constant is returned, not the uuid stored in the browser.
const dante_domain_uuid* db_browse_get_domain_uuid (const db_browse* browser)
{
    return browser != nullptr && browser->component != nullptr ? dapi_component_get_domain_uuid (browser->component) : &DANTE_DOMAIN_UUID_ADHOC;
}

uint32_t db_browse_get_ddm_connection_state (const db_browse* browser)
{
    return browser != nullptr && browser->component != nullptr ? dapi_component_get_ddm_connection_state (browser->component) : DAPI_DDM_NOT_CONNECTED;
}

// Stops everything, rebuilds it for the new domain and starts it again, whether or not the browser
// was started before.
void db_browse_dapi_domain_changed (db_browse* browser, const dante_domain_uuid* uuid, uint32_t domain_policy, uint32_t access_policy)
{
    // Masked before the comparison because the stored values are masked; otherwise an unused high
    // bit would look like a policy change.
    domain_policy &= 0xF;
    access_policy &= 1;

    if (! dante_domain_uuid_equals (uuid, &browser->domain))
    {
        if (domain_policy == browser->domain_policy && access_policy == browser->access_policy)
            return;

        // Moving from another domain to ad hoc makes start_common use start_delay for the DNS-SD
        // browse.
        if (dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_ADHOC))
            browser->delayed_start_pending = 1;
    }

    // Has to be noted now, because configuring below deletes the old back ends and the answer
    // would be lost.
    const bool had_local = browser->adhoc != nullptr || browser->sap != nullptr;

    if (browser->adhoc != nullptr)
        db_adhoc_browse_stop (browser->adhoc, 1);

    if (browser->sap != nullptr)
        db_sap_browse_stop (browser->sap);

    if (browser->domain_browse != nullptr && browser->domain_browse->state != DB_DOMAIN_BROWSE_STOPPED)
        db_domain_browse_stop (browser->domain_browse, 1);

    if (browser->domain_sdp != nullptr && browser->domain_sdp->state != DB_DOMAIN_BROWSE_STOPPED)
        db_domain_sdp_browse_stop (browser->domain_sdp, 1);

    browser->started = 0;

    // The lookup outlives the domain back end, so registrations made for the old domain have to be
    // dropped explicitly.
    if (browser->device_lookup != nullptr)
        dapi_domain_lookup_deregister_all (browser->device_lookup);

    if (db_browse_configure_domain (browser, uuid, domain_policy, access_policy) == AUD_SUCCESS)
        browse_impl::start_common (browser);

    // Reported even if the restart failed, since sockets of the old local back ends may be gone
    // and the user must fetch the set again.
    if ((had_local || dante_domain_uuid_equals (&browser->domain, &DANTE_DOMAIN_UUID_ADHOC)) && browser->sockets_changed != nullptr)
        browser->sockets_changed (browser);
}

void db_browse__on_event (dapi_component* component, const dapi_component_event* event)
{
    auto* browser = static_cast<db_browse*> (dapi_component_get_context (component));

    if (browser == nullptr)
        return;

    switch (dapi_component_event_get_type (event))
    {
        case DAPI_COMPONENT_EVENT_DOMAIN_CHANGED:
            db_browse_dapi_domain_changed (browser, dapi_component_event_get_active_domain_uuid (event), dapi_component_event_get_active_domain_policy (event),
                                           dapi_component_event_get_active_access_policy (event));
            break;

        case DAPI_COMPONENT_EVENT_DDM_CONNECTION_CHANGED:
            if (browser->domain_browse != nullptr)
                db_domain_browse_on_ddm_connection_state_changed (browser->domain_browse);

            if (browser->domain_sdp != nullptr)
                db_domain_sdp_browse_on_ddm_connection_state_changed (browser->domain_sdp);

            break;

        // Passing the stored uuid makes the domains compare equal, so the early return is bypassed
        // and the back ends are always rebuilt. The policy that did not change is taken from the
        // browser; the access policy case works the same way.
        case DAPI_COMPONENT_EVENT_DOMAIN_POLICY_CHANGED:
            db_browse_dapi_domain_changed (browser, &browser->domain, dapi_component_event_get_active_domain_policy (event), browser->access_policy);
            break;

        case DAPI_COMPONENT_EVENT_ACCESS_POLICY_CHANGED:
            db_browse_dapi_domain_changed (browser, &browser->domain, browser->domain_policy, dapi_component_event_get_active_access_policy (event));
            break;

        default:
            break;
    }
}

// Offers a message to both lookups, each only while the back end it serves exists; one message may
// therefore be processed twice.
void db_browse__on_recv_msg (const dapi_ddp_component__on_recv_msg* message, void* context)
{
    auto* browser = static_cast<db_browse*> (context);

    if (browser == nullptr)
        return;

    if (browser->domain_browse != nullptr)
        dapi_domain_lookup_process_message (browser->device_lookup, message);

    if (browser->domain_sdp != nullptr)
        dapi_domain_sdp_lookup_process_message (browser->sdp_lookup, message);
}
