#include "dante/dante_browsing_api/db_domain_browse.h"
#include "dante/dante_browsing_api/db_adhoc_browse.h"
#include "dante/dante_browsing_api/db_browse.h"

#include <cstdlib>
#include <cstring>

namespace domain_browse_impl
{
    aud_log_t* log_of (aud_env* env) { return env != nullptr ? env->log : nullptr; }

    /** A managed domain (neither all zero nor all ones) with its Domain Manager connected. */
    bool managed_and_connected (db_browse* browser)
    {
        const dante_domain_uuid* uuid = db_browse_get_domain_uuid (browser);
        return ! dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_NONE) && ! dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_ADHOC)
            && db_browse_get_ddm_connection_state (browser) == DAPI_DDM_CONNECTED;
    }

    aud_error_t register_devices (db_domain_browse* browse)
    {
        ddp_domain_device_lookup_query query {};
        query.domain = *db_browse_get_domain_uuid (browse->browser);

        if (browse->filter != nullptr)
        {
            query.flags = DDP_DEVICE_LOOKUP_FLAG_ID64;
            query.id64_filter = *browse->filter;
        }

        const aud_error_t result = dapi_domain_lookup_register_lookup (browse->lookup, browse, db_domain_browse_device_updated,
                                                                       db_domain_browse_device_lookup_closed, &query);

        if (result != AUD_SUCCESS)
            return result;

        db_browse_network_clear_devices (browse->tree, 0);
        browse->lookup_id = query.lookup_id;
        browse->state = DB_DOMAIN_BROWSE_REGISTERED;
        return AUD_SUCCESS;
    }

    aud_error_t register_sdps (db_domain_sdp_browse* browse)
    {
        ddp_domain_sdp_lookup_query query {};
        query.domain = *db_browse_get_domain_uuid (browse->browser);
        query.flags = 1;
        query.filter = 1;
        const aud_error_t result = dapi_domain_sdp_lookup_register_lookup (browse->lookup, browse, db_domain_sdp_browse_sdp_updated,
                                                                           db_domain_sdp_browse_sdp_lookup_closed, &query);

        if (result != AUD_SUCCESS)
            return result;

        db_browse_network_clear_sdp_descriptors (browse->tree, 0);
        browse->lookup_id = query.lookup_id;
        browse->state = DB_DOMAIN_BROWSE_REGISTERED;
        return AUD_SUCCESS;
    }

    // The device and the SDP back end share their life cycle; only the lookup and the part of
    // the tree they fill differ.
    void clear_tree (db_domain_browse* browse, int notify) { db_browse_network_clear_devices (browse->tree, notify); }
    void clear_tree (db_domain_sdp_browse* browse, int notify) { db_browse_network_clear_sdp_descriptors (browse->tree, notify); }
    aud_error_t deregister (db_domain_browse* browse, uint32_t id) { return dapi_domain_lookup_deregister_lookup (browse->lookup, id); }
    aud_error_t deregister (db_domain_sdp_browse* browse, uint32_t id) { return dapi_domain_sdp_lookup_deregister_lookup (browse->lookup, id); }
    aud_error_t register_lookup (db_domain_browse* browse) { return register_devices (browse); }
    aud_error_t register_lookup (db_domain_sdp_browse* browse) { return register_sdps (browse); }

    template <typename Browse, typename Lookup>
    aud_error_t create (db_browse* browser, uint32_t types, db_browse_network* tree, Lookup* lookup, Browse** out)
    {
        if (out == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        auto* browse = static_cast<Browse*> (std::calloc (1, sizeof (Browse)));

        if (browse == nullptr)
            return AUD_ERR_NOMEMORY;

        browse->env = db_browse_get_env (browser);
        browse->browser = browser;
        browse->types = types;
        browse->tree = tree;
        browse->lookup = lookup;
        *out = browse;
        return AUD_SUCCESS;
    }

    template <typename Browse>
    void destroy (Browse* browse, int notify)
    {
        if (browse == nullptr)
            return;

        if (browse->state != DB_DOMAIN_BROWSE_STOPPED)
        {
            clear_tree (browse, notify);

            if (browse->lookup_id != 0)
                deregister (browse, browse->lookup_id);
        }

        std::free (browse);
    }

    template <typename Browse>
    aud_error_t start (Browse* browse, const db_browse_config* config)
    {
        if (browse == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        if (browse->state != DB_DOMAIN_BROWSE_STOPPED)
            return AUD_ERR_INVALIDSTATE;

        browse->state = DB_DOMAIN_BROWSE_WAITING;

        if (config != nullptr)
            browse->config = *config;

        if (! managed_and_connected (browse->browser))
            return AUD_SUCCESS;

        const aud_error_t result = register_lookup (browse);

        if (result != AUD_SUCCESS)
            browse->state = DB_DOMAIN_BROWSE_STOPPED;

        return result;
    }

    template <typename Browse>
    aud_error_t stop (Browse* browse, int notify)
    {
        if (browse == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        if (browse->state == DB_DOMAIN_BROWSE_STOPPED)
            return AUD_ERR_INVALIDSTATE;

        clear_tree (browse, notify);
        aud_error_t result = AUD_SUCCESS;

        if (browse->lookup_id != 0)
        {
            const uint32_t lookup_id = browse->lookup_id;
            browse->lookup_id = 0;
            result = deregister (browse, lookup_id);
        }

        browse->state = DB_DOMAIN_BROWSE_STOPPED;
        return result;
    }

    /** On a change of the Domain Manager connection: registered while managed and connected. */
    template <typename Browse>
    void check_state (Browse* browse)
    {
        if (browse == nullptr)
            return;

        if (browse->state == DB_DOMAIN_BROWSE_REGISTERED)
        {
            if (managed_and_connected (browse->browser))
                return;

            deregister (browse, browse->lookup_id);
            browse->lookup_id = 0;
            browse->state = DB_DOMAIN_BROWSE_WAITING;
        }
        else if (browse->state == DB_DOMAIN_BROWSE_WAITING && managed_and_connected (browse->browser))
        {
            register_lookup (browse);
        }
    }

    db_browse_address address_of (const ddp_domain_device_record* record)
    {
        return { ddp_domain_routing_address_node (record->address), ddp_domain_routing_address_component (record->address) };
    }
}

aud_error_t db_domain_browse_new (db_browse* browser, uint32_t types, db_browse_network* tree, dapi_domain_lookup* lookup, db_domain_browse** out)
{
    return domain_browse_impl::create (browser, types, tree, lookup, out);
}

void db_domain_browse_delete (db_domain_browse* browse, int notify) { domain_browse_impl::destroy (browse, notify); }
aud_error_t db_domain_browse_start_config (db_domain_browse* browse, const db_browse_config* config) { return domain_browse_impl::start (browse, config); }
aud_error_t db_domain_browse_stop (db_domain_browse* browse, int notify) { return domain_browse_impl::stop (browse, notify); }
void db_domain_browse_on_ddm_connection_state_changed (db_domain_browse* browse) { domain_browse_impl::check_state (browse); }

aud_error_t db_domain_browse_set_id64_filter (db_domain_browse* browse, const dante_id64* filter)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (filter != nullptr)
        browse->filter = filter;

    return AUD_SUCCESS;
}

void db_domain_browse_device_updated (void* context, const ddp_domain_device_record* record)
{
    auto* browse = static_cast<db_domain_browse*> (context);
    const char* function = "db_domain_browse_device_updated";
    int changed = 0;

    if (! record->has_info && record->services_found == 0)
    {
        db_browse_network_remove_device_on_network (browse->tree, 0, record->name, &changed);
    }
    else if (record->name[0] != 0 && record->host_name[0] != 0)
    {
        const db_browse_address address = domain_browse_impl::address_of (record);

        if ((browse->types & DB_BROWSE_TYPE_MEDIA_DEVICE) != 0 && (record->services_found & DDP_DOMAIN_SERVICE_ARC) != 0)
        {
            if (record->arc.txt_length == 0)
            {
                db_browse_network_remove_media_device_on_network (browse->tree, 0, record->name, &changed);
            }
            else
            {
                dante_advert_arcp advert {};

                if (dante_advert_txt_arcp_read (&advert, record->arc.txt, record->arc.txt_length) != AUD_SUCCESS)
                    aud_log (domain_browse_impl::log_of (browse->env), AUD_LOGLEVEL_ERROR, "%s: Error parsing txt_record for media device \"%s\"\n", function, record->name);
                else if (db_browse_network_add_media_device_on_network (browse->tree, 0, record->name, record->host_name, &address, record->arc.port, &advert,
                                                                        &changed)
                         != AUD_SUCCESS)
                    aud_log (domain_browse_impl::log_of (browse->env), AUD_LOGLEVEL_ERROR, "%s: Error adding media device \"%s\" to tree\n", function, record->name);
            }
        }

        if ((browse->types & DB_BROWSE_TYPE_CONMON_DEVICE) != 0 && (record->services_found & DDP_DOMAIN_SERVICE_CMC) != 0)
        {
            if (record->cmc.txt_length == 0)
            {
                db_browse_network_remove_conmon_device_on_network (browse->tree, 0, record->name, &changed);
            }
            else
            {
                dante_advert_cmcp advert {};

                if (dante_advert_txt_cmcp_read (&advert, record->cmc.txt, record->cmc.txt_length) != AUD_SUCCESS)
                    aud_log (domain_browse_impl::log_of (browse->env), AUD_LOGLEVEL_ERROR, "%s: Error parsing txt_record for conmon device \"%s\"\n", function, record->name);
                else if (db_browse_network_add_conmon_device_on_network (browse->tree, 0, record->name, record->host_name, &address, record->cmc.port, &advert,
                                                                         &changed)
                         != AUD_SUCCESS)
                    aud_log (domain_browse_impl::log_of (browse->env), AUD_LOGLEVEL_ERROR, "%s: Error adding conmon device \"%s\" to tree\n", function, record->name);
            }
        }

        if ((browse->types & DB_BROWSE_TYPE_VIA_DEVICE) != 0 && (record->services_found & DDP_DOMAIN_SERVICE_VIA) != 0)
        {
            if (record->via.txt_length == 0)
            {
                db_browse_network_remove_via_device_on_network (browse->tree, 0, record->name, &changed);
            }
            else
            {
                dante_instance_id instance_id {};
                dante_version min_version {}, current_version {};

                if (parse_via_txt_record (browse->env, record->name, record->via.txt, record->via.txt_length, &instance_id, &min_version, &current_version)
                    != AUD_SUCCESS)
                    aud_log (domain_browse_impl::log_of (browse->env), AUD_LOGLEVEL_ERROR, "%s: Error parsing txt_record for via device \"%s\"\n", function, record->name);
                else if (db_browse_network_add_via_device_on_network (browse->tree, 0, record->name, record->host_name, &address, record->via.port,
                                                                      &instance_id, &min_version, &current_version, &changed)
                         != AUD_SUCCESS)
                    aud_log (domain_browse_impl::log_of (browse->env), AUD_LOGLEVEL_ERROR, "%s: Error adding via device \"%s\" to tree\n", function, record->name);
            }
        }
    }

    if (changed)
        db_browse_network_fire_network_changed (browse->tree);
}

void db_domain_browse_device_lookup_closed (void* context, uint32_t, uint16_t)
{
    auto* browse = static_cast<db_domain_browse*> (context);
    db_browse_network_clear_devices (browse->tree, 1);
    browse->lookup_id = 0;
}

aud_error_t db_domain_sdp_browse_new (db_browse* browser, uint32_t types, db_browse_network* tree, dapi_domain_sdp_lookup* lookup,
                                      db_domain_sdp_browse** out)
{
    return domain_browse_impl::create (browser, types, tree, lookup, out);
}

void db_domain_sdp_browse_delete (db_domain_sdp_browse* browse, int notify) { domain_browse_impl::destroy (browse, notify); }
aud_error_t db_domain_sdp_browse_start_config (db_domain_sdp_browse* browse, const db_browse_config* config) { return domain_browse_impl::start (browse, config); }
aud_error_t db_domain_sdp_browse_stop (db_domain_sdp_browse* browse, int notify) { return domain_browse_impl::stop (browse, notify); }
void db_domain_sdp_browse_on_ddm_connection_state_changed (db_domain_sdp_browse* browse) { domain_browse_impl::check_state (browse); }

void db_domain_sdp_browse_sdp_updated (void* context, const ddp_domain_sdp_record* record)
{
    auto* browse = static_cast<db_domain_sdp_browse*> (context);
    const char* function = "db_domain_sdp_browse_sdp_updated";
    const char* name = record->name != nullptr ? record->name : "";
    int changed = 0;

    if (record->sdp == nullptr || record->sdp[0] == 0)
    {
        db_browse_network_remove_sdp_on_network (browse->tree, 0, DB_DOMAIN_SDP_KEY, name, &changed);
    }
    else
    {
        sdp_parsed_buffer* buffer = nullptr;
        const uint32_t length = (uint32_t) std::strlen (record->sdp);

        if (length < 2 || sdp_parsed_buffer__new (record->sdp, length - 1, &buffer) != AUD_SUCCESS)
        {
            aud_log (domain_browse_impl::log_of (browse->env), AUD_LOGLEVEL_ERROR, "%s: Error parsing sdp \"%s\"\n", function, name);
        }
        else if (db_browse_network_add_sdp_on_network (browse->tree, 0, DB_DOMAIN_SDP_KEY, name, buffer, &changed) != AUD_SUCCESS)
        {
            aud_log (domain_browse_impl::log_of (browse->env), AUD_LOGLEVEL_ERROR, "%s: Error adding sdp \"%s\" to tree\n", function, name);
            sdp_parsed_buffer__delete (buffer);
        }
    }

    if (changed)
        db_browse_network_fire_network_changed (browse->tree);
}

void db_domain_sdp_browse_sdp_lookup_closed (void* context, uint32_t)
{
    auto* browse = static_cast<db_domain_sdp_browse*> (context);
    db_browse_network_clear_sdp_descriptors (browse->tree, 1);
    browse->lookup_id = 0;
}
