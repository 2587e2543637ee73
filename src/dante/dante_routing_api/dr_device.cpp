/*
 * Runs the life of a remote device handle: open it, find its address, move it through its states,
 * then close and delete it. Open assigns the first state directly; later steps go through
 * dr_device_set_state, which refuses to go backwards. Changes travel as bit masks through
 * dr_device_fire_changes, which calls the changed callback at once or collects the bits while
 * deferring is set. Close ends callbacks, queued work and lookups and hands the handle to
 * dr_devices, while delete releases the memory. Around this sit stale marking, channel lookup by
 * id, index or name, and the building and routing of request packets.
 */
#include "dante/dante_routing_api/dr_routing.h"
#include "dante/libs/lib_dnssd/dt_txt.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dr_device_impl
{
    // Null when the device has no environment; the device itself must not be null.
    aud_log_t* log_of (const dr_device* device) { return device->env != nullptr ? device->env->log : nullptr; }

    // The log lines print this with %s, which needs a string, while dr_device_get_name returns
    // null for a device without any name.
    const char* name_or_empty (const dr_device* device)
    {
        const char* name = dr_device_get_name (device);
        return name != nullptr ? name : "";
    }

    // QUERYING and QUERIED share one public state, and a value not listed here is shown as an
    // error.
    int32_t public_state (int32_t state)
    {
        switch (state)
        {
            case DR_DEVICE_STATE_DELETING: return DR_PUBLIC_STATE_DELETING;
            case DR_DEVICE_STATE_ERROR: return DR_PUBLIC_STATE_ERROR;
            case DR_DEVICE_STATE_RESOLVING: return DR_PUBLIC_STATE_RESOLVING;
            case DR_DEVICE_STATE_RESOLVED: return DR_PUBLIC_STATE_RESOLVED;
            case DR_DEVICE_STATE_QUERYING:
            case DR_DEVICE_STATE_QUERIED: return DR_PUBLIC_STATE_QUERYING;
            case DR_DEVICE_STATE_ACTIVE: return DR_PUBLIC_STATE_ACTIVE;
            default: return DR_PUBLIC_STATE_ERROR;
        }
    }

    /** Whether the component exists on this device. */
    bool component_exists (const dr_device* device, uint32_t component)
    {
        // The model is used unchecked; both callers test it for null earlier in the same
        // condition.
        const drm_device* model = device->model;

        switch (component)
        {
            // Labels and flows count as present only when there are channels on their side, so a
            // device with no transmit channels has no transmit flows to mark stale either.
            case DR_COMPONENT_TXCHANNELS:
            case DR_COMPONENT_TXLABELS:
            case DR_COMPONENT_TXFLOWS: return model->tx->channels.h.count != 0;
            case DR_COMPONENT_RXCHANNELS:
            case DR_COMPONENT_RXFLOWS: return model->rx->channels.h.count != 0;
            case DR_COMPONENT_PROPERTIES: return true;
            case DR_COMPONENT_DISPLAY_GROUPS: return drm_device_max_display_group_id (model) != 0;
            default: return false;
        }
    }

    // A stale mark with manual set to 0 is announced regardless; one with manual set is announced
    // only if the dr_devices object is set to fire callbacks on manual events.
    void notify_stale (dr_device* device, uint32_t manual)
    {
        if (! manual || dr_devices_get_fire_callbacks_on_manual_events (device->devices))
            dr_device_fire_changes (device, DR_CHANGE_STALE);
    }

    /** The delayed consequence of changed addresses: RESOLVED once one is valid. */
    void address_hook (uint32_t cause, aud_event_loop*, uint32_t, void* user)
    {
        auto* device = static_cast<dr_device*> (user);
        // Cleared first, because this pass is no longer queued: a further address change can then
        // queue a new one, and dr_device_close will not try to remove one that has already run.
        device->address_hook = 0;

        if (cause != 0)
            return;

        // While deferring is set, the STATE bit raised by dr_device_set_state is added to pending.
        // The owner then gets ADDRESSES and STATE in one call instead of two.
        device->deferring = 1;
        device->pending = DR_CHANGE_ADDRESSES;

        if (device->state == DR_DEVICE_STATE_RESOLVING && dr_device_addresses_num_valid_addresses (device->addresses) != 0)
            dr_device_set_state (device, DR_DEVICE_STATE_RESOLVED, AUD_SUCCESS, nullptr);

        // Both fields are reset before the callback, so changes fired from inside it go out
        // directly. The callback is the last use of the device in this function.
        device->deferring = 0;
        const uint32_t changes = device->pending;
        device->pending = 0;

        if (changes != 0 && device->changed != nullptr)
            device->changed (device, changes);
    }

    /** The value of a TXT key as text (1 to 63 bytes), false when missing or empty. */
    bool txt_field (const uint8_t* txt, uint16_t length, const char* key, char* buffer)
    {
        // The buffer must have 64 bytes. Values longer than 63 bytes are refused rather than cut,
        // and clearing the buffer first supplies the terminator, since a TXT value carries none.
        uint8_t size = 0;
        const void* value = dt_txt_get_value_ptr (length, txt, key, &size);

        if (value == nullptr || size == 0 || size > 63)
            return false;

        std::memset (buffer, 0, 64);
        std::memcpy (buffer, value, size);
        return true;
    }
}

// Opens by name with no addresses given, so on an ad hoc domain the address has to be resolved.
aud_error_t dr_device_open_remote (dr_devices* devices, const char* name, dr_device** out)
{
    const dr_device_open_config config { name, 0, 0, {} };
    return dr_device_open_with_config (devices, &config, out);
}

aud_error_t dr_device_open_with_config (dr_devices* devices, const dr_device_open_config* config, dr_device** out)
{
    const char* function = "dr_device_open_remote";
    // Logged ahead of the parameter check, so devices has to be tested for null here as well.
    aud_log (devices != nullptr && devices->env != nullptr ? devices->env->log : nullptr, AUD_LOGLEVEL_DEBUG, "%s: starting\n", function);

    if (devices == nullptr || config == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The domain decides the route. With no domain the open is refused, on the ad hoc domain the
    // device is found by name or by the given addresses, and on any other domain it is found by a
    // lookup.
    const dante_domain_uuid* uuid = dr_devices_get_domain_uuid (devices);

    if (dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_NONE))
        return AUD_ERR_INVALIDSTATE;

    const bool adhoc = dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_ADHOC);

    // Only the ad hoc route insists on a name.
    if (adhoc && (config->name == nullptr || config->name[0] == 0))
        return AUD_ERR_INVALIDPARAMETER;

    // At most two addresses are used. On an ad hoc domain, num_addresses 0 gives one slot for the
    // address to be resolved, 1 gives one slot, and 5 gives two slots with the last three
    // addresses ignored. On other domains there are no slots at the start.
    const uint32_t given = config->num_addresses < 2 ? config->num_addresses : 2;
    const uint32_t slots = adhoc ? (given != 0 ? given : 1) : 0;
    // The zeroed memory matters: an address_hook or lookup_id of 0 means that nothing is pending,
    // and the null pointers mean that the parts are not built yet.
    auto* device = static_cast<dr_device*> (std::calloc (1, sizeof (dr_device)));

    if (device == nullptr)
        return AUD_ERR_NOMEMORY;

    device->addresses = dr_device_addresses_new (device, slots);

    if (device->addresses == nullptr)
    {
        std::free (device);
        return AUD_ERR_NOMEMORY;
    }

    device->devices = devices;
    device->env = devices->env;
    device->node.data = device;
    // Starting value until dr_device_extract_arcp_info stores the version that the device
    // announces.
    device->arc_version = ARCP_VERSION_MAX;
    dante_advertised_name_copy (device->requested_name, config->name);

    // Each entry gets a link back to the device and its media type; index 0 is audio.
    for (uint32_t m = 0; m < DRM_NUM_MEDIA_TYPES; ++m)
        device->media[m] = { device, DANTE_MEDIA_TYPE_AUDIO + m };

    // The device is registered before resolving starts, so the failure path below has to take it
    // out again before freeing it.
    dr_devices_on_device_created (devices, device);
    aud_error_t result = AUD_SUCCESS;

    if (adhoc && given != 0)
    {
        // Addresses given: nothing to resolve; the handle is resolved at the next pass.
        for (uint32_t i = 0; i < given; ++i)
            dr_device_addresses_set_address_at_index (device->addresses, i, &config->addresses[i]);

        // The state must be RESOLVING before the queued pass runs, because address_hook moves only
        // such a device on to RESOLVED. Assigning the field directly fires no change, and as the
        // pass runs later from the event loop, a callback set after open returns can still see the
        // move.
        device->state = DR_DEVICE_STATE_RESOLVING;
        dr_device_socket_address_changed (device);
    }
    else if (adhoc)
    {
        // A failure of any kind is reported to the caller as AUD_ERR_NOTFOUND.
        result = dr_device_addresses_resolve_address_at_index (device->addresses, 0, 0) == AUD_SUCCESS ? AUD_SUCCESS : AUD_ERR_NOTFOUND;

        if (result == AUD_SUCCESS)
            device->state = DR_DEVICE_STATE_RESOLVING;
    }
    else
    {
        // Without a connection no lookup is started here; the open still succeeds and the handle
        // waits in RESOLVING.
        if (dr_devices_get_ddm_is_connected (devices))
            result = dr_device_create_lookup (device);

        if (result == AUD_SUCCESS)
            device->state = DR_DEVICE_STATE_RESOLVING;
    }

    // No address pass can be queued at this point, since the branch that queues one leaves result
    // at success. Unregistering and freeing is therefore enough, and out is not written.
    if (result != AUD_SUCCESS)
    {
        dr_devices_on_device_deleting (devices, device);
        dr_device_addresses_delete (device->addresses);
        std::free (device);
        return result;
    }

    *out = device;
    aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_DEBUG, "%s: finished\n", function);
    return AUD_SUCCESS;
}

// Does not free the handle itself; that is the work of dr_device_delete.
void dr_device_close (dr_device* device)
{
    if (device == nullptr)
        return;

    aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_DEBUG, "%s: starting, device '%s'\n", "dr_device_close", dr_device_impl::name_or_empty (device));
    // Dropped before the state change, so the owner gets no callback for its own close.
    device->changed = nullptr;
    dr_device_set_state (device, DR_DEVICE_STATE_DELETING, AUD_SUCCESS, nullptr);

    // The queued pass holds the raw device pointer, so it must be taken out of the event loop
    // before the device can go away.
    if (device->address_hook != 0)
    {
        aud_event_loop_postproc_remove (dr_devices_events (device->devices), device->address_hook, dr_device_impl::address_hook, device);
        device->address_hook = 0;
    }

    // An unfinished lookup is cancelled while its id is still known.
    if (device->lookup_id != 0)
    {
        routing_domain_cancel_lookup (dr_devices_get_routing_domain (device->devices), device->lookup_id);
        device->lookup_id = 0;
    }

    dr_device_addresses_close (device->addresses);
    // The last step, with no use of the device after it.
    dr_devices_on_device_closed (device->devices, device);
}

// Sends the new name and then closes the handle. A null or empty name is sent as an empty string
// and skips the name check. On success the handle is closed and must not be used further; if
// sending fails, it stays open in the ERROR state and the caller still has to close it.
aud_error_t dr_device_close_rename (dr_device* device, const char* name)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (device->state == DR_DEVICE_STATE_DELETING)
        return AUD_ERR_CLOSING;

    // The device must have got past resolving, because the message needs somewhere to go.
    if (device->state == DR_DEVICE_STATE_ERROR || device->state == DR_DEVICE_STATE_RESOLVING)
        return AUD_ERR_INVALIDSTATE;

    if (name != nullptr && name[0] != 0 && ! dante_name_is_valid_device_name (name))
        return AUD_ERR_INVALIDDATA;

    const char* wanted = name != nullptr ? name : "";
    aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_DEBUG, "%s: renaming device '%s' to '%s'\n", "dr_device_close_rename",
             dr_device_impl::name_or_empty (device), wanted);
    auto* packet = static_cast<dgcp_msg_buf*> (std::calloc (1, sizeof (dgcp_msg_buf)));

    if (packet == nullptr)
        return AUD_ERR_NOMEMORY;

    packet->capacity = DGCP_DEFAULT_CAPACITY;
    aud_error_t result = arcp_node_relabel_req_init (packet, dr_device_get_request_version (device), wanted) ? AUD_SUCCESS : AUD_ERR_INVALIDDATA;

    // The request argument is null, so success here means that the send call worked, not that the
    // device has accepted the name.
    if (result == AUD_SUCCESS)
        result = dr_device_send_message_to_device (device, nullptr, packet);

    // The packet is still owned here and is freed whether or not it could be sent.
    std::free (packet);

    if (result != AUD_SUCCESS)
    {
        dr_device_set_state (device, DR_DEVICE_STATE_ERROR, result, "CloseRename: Error setting name");
        return result;
    }

    dr_device_close (device);
    return AUD_SUCCESS;
}

// Frees the handle and its parts but does not remove a queued address pass or cancel a lookup, so
// dr_device_close must come first. The label and display group functions take the device itself
// and so run while it and its model still exist.
void dr_device_delete (dr_device* device)
{
    if (device == nullptr)
        return;

    aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_DEBUG, "%s: starting, device '%s'\n", "dr_device_delete", dr_device_impl::name_or_empty (device));
    dr_txflows_delete (device->txflows);
    dr_rxflows_delete (device->rxflows);
    dr_txlabels_delete (device);
    std::free (device->txchannels);
    std::free (device->rxchannels);
    dr_device_addresses_delete (device->addresses);
    dr_display_groups_delete (device);
    drm_device_delete (device->model);
    aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_DEBUG, "%s: finished\n", "dr_device_delete");
    std::free (device);
}

// Ignored once the device is closing, so the callback that dr_device_close removed cannot be put
// back.
void dr_device_set_changed_callback (dr_device* device, dr_device_changed_fn callback)
{
    if (device != nullptr && device->state != DR_DEVICE_STATE_DELETING)
        device->changed = callback;
}

int32_t dr_device_get_state (const dr_device* device)
{
    return device != nullptr ? dr_device_impl::public_state (device->state) : DR_PUBLIC_STATE_ERROR;
}

// The text is stored by dr_device_set_state and replaced on each accepted state change; a change
// without an action empties it, which reads as null here.
const char* dr_device_get_error_state_action (const dr_device* device)
{
    return device != nullptr && device->error_action[0] != 0 ? device->error_action : nullptr;
}

aud_error_t dr_device_get_error_code (const dr_device* device) { return device != nullptr ? device->error_code : AUD_ERR_INVALIDPARAMETER; }

// The advertised name comes first, then device_name, then the name given at open. A handle opened
// without a name returns null until one of the others is filled in. The text belongs to the
// handle.
const char* dr_device_get_name (const dr_device* device)
{
    if (device == nullptr)
        return nullptr;

    if (device->advertised_name[0] != 0)
        return device->advertised_name;

    if (device->device_name[0] != 0)
        return device->device_name;

    return device->requested_name[0] != 0 ? device->requested_name : nullptr;
}

// A request for the current state is ignored completely, so its code and action are not stored
// either.
void dr_device_set_state (dr_device* device, int32_t state, aud_error_t code, const char* action)
{
    if (device == nullptr || state == device->state)
        return;

    const int32_t old = device->state;
    // From a live state the device may move to any later one, skipping steps if need be, or to
    // ERROR or DELETING. RESOLVING to ACTIVE is accepted, ACTIVE to QUERYING is refused and
    // logged, and a device in ERROR can still move to DELETING.
    const bool from_live = old >= DR_DEVICE_STATE_RESOLVING && old <= DR_DEVICE_STATE_ACTIVE;
    const bool allowed = (from_live && (state == DR_DEVICE_STATE_DELETING || state == DR_DEVICE_STATE_ERROR || state > old))
                      || (old == DR_DEVICE_STATE_ERROR && state == DR_DEVICE_STATE_DELETING);

    if (! allowed)
    {
        aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_NOTICE, "%s(%s): Unable to set state from %s to %s\n", "dr_device_set_state",
                 dr_device_impl::name_or_empty (device), dr_device_internal_state_to_string (old), dr_device_internal_state_to_string (state));
        return;
    }

    aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_DEBUG, "%s(%s): Setting state to %s (was %s)\n", "dr_device_set_state",
             dr_device_impl::name_or_empty (device), dr_device_internal_state_to_string (state), dr_device_internal_state_to_string (old));
    // State, code and action are stored before the change is fired, so a callback that asks for
    // them gets the new values.
    device->state = state;
    device->error_code = code;
    aud_strlcpy (device->error_action, action != nullptr ? action : "", sizeof (device->error_action));

    // The public states are compared, so the step from QUERYING to QUERIED goes unannounced.
    if (dr_device_impl::public_state (old) != dr_device_impl::public_state (state))
        dr_device_fire_changes (device, DR_CHANGE_STATE);
}

aud_error_t dr_device_check_state_at_least (const dr_device* device, int32_t state)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDDATA;

    // Tested before the comparison, so a closing device gives AUD_ERR_CLOSING whatever state was
    // asked for.
    if (device->state == DR_DEVICE_STATE_DELETING)
        return AUD_ERR_CLOSING;

    return (uint32_t) device->state >= (uint32_t) state ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE;
}

// Asking for DR_DEVICE_STATE_DELETING does not give success even when the device is in it, because
// the closing check comes first.
aud_error_t dr_device_check_state_equals (const dr_device* device, int32_t state)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDDATA;

    if (device->state == DR_DEVICE_STATE_DELETING)
        return AUD_ERR_CLOSING;

    return device->state == state ? AUD_SUCCESS : AUD_ERR_INVALIDSTATE;
}

void dr_device_fire_changes (dr_device* device, uint32_t changes)
{
    if (device == nullptr || changes == 0)
        return;

    // The collected bits are merged into one mask, which address_hook delivers when it ends the
    // deferral.
    if (device->deferring)
    {
        device->pending |= changes;
        return;
    }

    if (device->changed != nullptr)
        device->changed (device, changes);
}

// Marks as a manual request, so whether the owner is told depends on the dr_devices setting.
void dr_device_mark_component_stale (dr_device* device, uint32_t component)
{
    dr_device_mark_component_and_children_stale (device, component, 1);
}

// Does nothing before the device has reached QUERYING, without a model, or for a component that
// the device lacks. The component number is checked before it is used as an index. However many
// channels are marked, the owner gets at most one STALE change.
void dr_device_mark_component_and_children_stale (dr_device* device, uint32_t component, uint32_t manual)
{
    if (device == nullptr || device->state < DR_DEVICE_STATE_QUERYING || component >= DR_NUM_COMPONENTS || device->model == nullptr
        || ! dr_device_impl::component_exists (device, component))
        return;

    bool changed = false;

    if (device->stale[component] == 0)
    {
        device->stale[component] = 1;
        changed = true;
    }

    // The single channels, labels and groups are marked only on an active device. A component that
    // was already stale still raises the change if one of its children was fresh.
    if (device->state == DR_DEVICE_STATE_ACTIVE)
    {
        switch (component)
        {
            case DR_COMPONENT_TXCHANNELS:
                for (uint16_t i = 0; i < dr_device_num_txchannels (device); ++i)
                    if (device->txchannels[i]->stale == 0)
                        device->txchannels[i]->stale = 1, changed = true;
                break;

            case DR_COMPONENT_RXCHANNELS:
                for (uint16_t i = 0; i < dr_device_num_rxchannels_all (device); ++i)
                    if (device->rxchannels[i]->stale == 0)
                        device->rxchannels[i]->stale = 1, changed = true;
                break;

            // With |= the function on the right runs even if changed is already true, so the
            // labels are marked in every case.
            case DR_COMPONENT_TXLABELS: changed |= dr_txlabels_mark_stale_inner (device) != 0; break;
            case DR_COMPONENT_DISPLAY_GROUPS: changed |= dr_display_groups_mark_stale_inner (device) != 0; break;
            default: break;
        }
    }

    if (changed)
        dr_device_impl::notify_stale (device, manual);
}

// Marks the component alone and not its children. One that is already stale returns early, so
// repeated calls do not repeat the change.
void dr_device_mark_component_stale_inner (dr_device* device, uint32_t component, uint32_t manual)
{
    if (device == nullptr || device->state < DR_DEVICE_STATE_QUERYING || component >= DR_NUM_COMPONENTS || device->model == nullptr
        || ! dr_device_impl::component_exists (device, component) || device->stale[component] != 0)
        return;

    device->stale[component] = 1;
    dr_device_impl::notify_stale (device, manual);
}

int32_t dr_device_is_component_stale (const dr_device* device, uint32_t component)
{
    return device != nullptr && component < DR_NUM_COMPONENTS ? device->stale[component] : 0;
}

dr_devices* dr_device_get_devices (const dr_device* device) { return device != nullptr ? device->devices : nullptr; }
aud_env* dr_device_get_env (const dr_device* device) { return device != nullptr ? device->env : nullptr; }
aud_list_node* dr_device_get_list_node (dr_device* device) { return device != nullptr ? &device->node : nullptr; }
uint16_t dr_device_get_request_version (const dr_device* device) { return arcp_request_version (device->arc_version); }
bool dr_device_is_media_supported (const dr_device* device) { return device != nullptr && (device->node_flags & DR_NODE_FLAG_MEDIA) != 0; }

// The limit of 8 keeps the shift in range. The bit is numbered by the raw media type, so type 2
// tests 1 << 2 = 4, whereas limits_declared in the device model counts from the audio type.
bool dr_device_is_media_type_supported (const dr_device* device, uint32_t media_type)
{
    return device != nullptr && media_type < 8 && (device->media_types & (1u << media_type)) != 0;
}

uint16_t dr_device_max_display_group_id (const dr_device* device)
{
    return device != nullptr && device->state > DR_DEVICE_STATE_QUERYING ? drm_device_max_display_group_id (device->model) : 0;
}

// The count is 0 until both the model and the channel array exist, so a loop up to this count can
// index txchannels without a check of its own.
uint16_t dr_device_num_txchannels (const dr_device* device)
{
    return device != nullptr && device->model != nullptr && device->txchannels != nullptr ? drm_tx_num_channels (device->model->tx) : 0;
}

uint16_t dr_device_num_rxchannels_all (const dr_device* device)
{
    return device != nullptr && device->model != nullptr && device->rxchannels != nullptr ? drm_rx_num_channels (device->model->rx) : 0;
}

// Hands out the handle's own array, not a copy, so the caller must not free it or use it after the
// device is deleted. Either output may be null if it is not wanted.
aud_error_t dr_device_get_txchannels__all (const dr_device* device, uint16_t* count, dr_txchannel*** channels)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (device->state < DR_DEVICE_STATE_QUERIED || device->model == nullptr)
        return AUD_ERR_INVALIDSTATE;

    if (count != nullptr)
        *count = dr_device_num_txchannels (device);

    if (channels != nullptr)
        *channels = device->txchannels;

    return AUD_SUCCESS;
}

aud_error_t dr_device_get_rxchannels__all (const dr_device* device, uint16_t* count, dr_rxchannel*** channels)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (device->state < DR_DEVICE_STATE_QUERIED || device->model == nullptr)
        return AUD_ERR_INVALIDSTATE;

    if (count != nullptr)
        *count = dr_device_num_rxchannels_all (device);

    if (channels != nullptr)
        *channels = device->rxchannels;

    return AUD_SUCCESS;
}

// The plain name covers audio channels only; dr_device_get_txchannels__all gives every media type.
aud_error_t dr_device_get_txchannels (const dr_device* device, uint16_t* count, dr_txchannel*** channels)
{
    return dr_device_get_media_txchannels (device, DANTE_MEDIA_TYPE_AUDIO, count, channels);
}

aud_error_t dr_device_get_rxchannels (const dr_device* device, uint16_t* count, dr_rxchannel*** channels)
{
    return dr_device_get_media_rxchannels (device, DANTE_MEDIA_TYPE_AUDIO, count, channels);
}

// Answers null until querying is done, unlike dr_device_txchannel_with_id, which looks at the
// arrays alone and not at the state.
dr_txchannel* dr_device_get_txchannel_by_id (const dr_device* device, uint16_t id)
{
    return device != nullptr && device->state > DR_DEVICE_STATE_QUERYING ? dr_device_txchannel_with_id (device, id) : nullptr;
}

// Ids start at 1, so id 1 is entry 0. Id 0 and ids above the count give null, as does a null
// device, whose count is 0.
dr_txchannel* dr_device_txchannel_with_id (const dr_device* device, uint16_t id)
{
    return id != 0 && id <= dr_device_num_txchannels (device) ? device->txchannels[id - 1] : nullptr;
}

dr_rxchannel* dr_device_rxchannel_with_id (const dr_device* device, uint16_t id)
{
    return id != 0 && id <= dr_device_num_rxchannels_all (device) ? device->rxchannels[id - 1] : nullptr;
}

uint16_t dr_device_get_num_rxchannels (const dr_device* device)
{
    return device != nullptr && device->state > DR_DEVICE_STATE_QUERYING ? dr_device_num_rxchannels_all (device) : 0;
}

// The index starts at 0, so index 0 is the channel that dr_device_rxchannel_with_id finds under id
// 1. The count is 0 for a null device or before querying is done, which also guards the array
// access.
dr_rxchannel* dr_device_get_rxchannel (const dr_device* device, uint16_t index)
{
    return index < dr_device_get_num_rxchannels (device) ? device->rxchannels[index] : nullptr;
}

// The channels are tried in array order and the first match wins.
dr_txchannel* dr_device_txchannel_with_name (const dr_device* device, const char* name, uint32_t flags)
{
    for (uint16_t i = 0; i < dr_device_num_txchannels (device); ++i)
        if (dr_txchannel_has_name (device->txchannels[i], name, flags))
            return device->txchannels[i];

    return nullptr;
}

void dr_device_init_packet (dr_device* device, dgcp_msg_buf* packet, uint16_t opcode)
{
    dgcp_init (&packet->message, dr_device_get_request_version (device), 0, opcode);
}

void dr_device_init_range_packet (dr_device* device, dgcp_msg_buf* packet, uint16_t opcode, uint16_t first, uint16_t last)
{
    dr_device_init_packet (device, packet, opcode);
    arcp_query_range_init (packet);
    arcp_query_range_add_range (packet, first, last);
}

aud_error_t dr_device_send_id_request (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out, uint16_t opcode, uint16_t id)
{
    // Opcode and id are captured by value, and the packet is filled in when dr_device_send_request
    // calls this builder.
    return dr_device_send_request (device, callback, out, [=] (dgcp_msg_buf* packet, dr_request_id_t) {
        dr_device_init_range_packet (device, packet, opcode, 0, id);
        return AUD_SUCCESS;
    });
}

// A device reached through the DDM is addressed by its domain_device, any other by its own
// addresses; callers do not need to know which applies.
aud_error_t dr_device_send_message_to_device (dr_device* device, dr_request_id_t request, dgcp_msg_buf* packet)
{
    if (device->via_ddm)
        return dr_devices_send_message_via_ddm (device->devices, request, packet, device->domain_device);

    return dr_devices_send_message (device->devices, request, packet, device->addresses);
}

aud_error_t dr_device_ping (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_DEBUG, "%s: pinging device '%s'\n", "dr_device_ping", dr_device_impl::name_or_empty (device));
    return dr_device_send_request (device, callback, out, [device] (dgcp_msg_buf* packet, dr_request_id_t) {
        dr_device_init_packet (device, packet, ARCP_OP_PING);
        return AUD_SUCCESS;
    });
}

// Both version fields are required. The ARCP version is stored before router_vers is read, so a
// failure on the second field still leaves the new arc_version in place.
aud_error_t dr_device_extract_arcp_info (dr_device* device, const uint8_t* txt, uint16_t length)
{
    const char* function = "dr_device_extract_arcp_info";
    char value[64];

    if (! dr_device_impl::txt_field (txt, length, "arcp_vers", value))
    {
        aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_ERROR, "%s: txt record has missing or empty field 'arcp_vers'\n", function);
        return AUD_ERR_NOTFOUND;
    }

    unsigned major = 0, minor = 0, patch = 0;

    // All three numbers are needed: "2.8" converts two and is refused.
    if (std::sscanf (value, "%u.%u.%u", &major, &minor, &patch) < 3)
    {
        aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_ERROR, "%s: error parsing txt record field 'arcp_vers'\n", function);
        return AUD_ERR_NOTFOUND;
    }

    // Packs the version into 16 bits, with major from bit 12 up, minor in 4 bits and patch in 8.
    // "2.8.1" becomes 0x2000 | 0x0800 | 0x01 = 0x2801.
    device->arc_version = (uint16_t) ((major << 12) | ((minor & 0xF) << 8) | (patch & 0xFF));
    aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_DEBUG, "%s: device %s has arcp version %u.%u.%u (0x%04x)\n", function, device->requested_name, major,
             minor, patch, (unsigned) device->arc_version);

    if (! dr_device_impl::txt_field (txt, length, "router_vers", value))
    {
        aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_ERROR, "%s: txt record has missing or empty field 'router_vers'\n", function);
        return AUD_ERR_NOTFOUND;
    }

    // Reset because sscanf leaves numbers it does not find untouched, and the ARCP values would
    // otherwise show through. This field is read more leniently: "4.2" gives 4, 2 and 0, and only
    // a major of 0 is refused.
    major = minor = patch = 0;
    std::sscanf (value, "%u.%u.%u", &major, &minor, &patch);

    if (major == 0)
    {
        aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_ERROR, "%s: error parsing txt record field 'router_vers'\n", function);
        return AUD_ERR_NOTFOUND;
    }

    device->router_major = (uint8_t) major;
    device->router_minor = (uint8_t) minor;
    device->router_patch = (uint16_t) patch;
    aud_log (dr_device_impl::log_of (device), AUD_LOGLEVEL_DEBUG, "%s: device %s has apec version %u.%u.%u\n", function, device->requested_name, major, minor,
             patch);
    return AUD_SUCCESS;
}

// A pass that is already queued covers this change too, so several address changes before the loop
// gets to it lead to a single run of address_hook.
void dr_device_socket_address_changed (dr_device* device)
{
    if (device == nullptr || device->address_hook != 0)
        return;

    aud_event_loop* loop = dr_devices_events (device->devices);

    // With no loop, or when queueing fails, the id goes back to 0, so the next address change
    // tries again instead of waiting for a pass that will not come.
    if (loop == nullptr || aud_event_loop_postproc_add (loop, &device->address_hook, dr_device_impl::address_hook, device) != AUD_SUCCESS)
        device->address_hook = 0;
}
