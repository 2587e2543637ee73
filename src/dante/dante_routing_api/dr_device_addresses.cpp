/*
 * Finds a device's IPv4 addresses through DNS-SD, with up to two slots that each run their own
 * lookup. A lookup starts with a service resolve whose socket is registered with the device list;
 * when that socket becomes readable, the socket handler processes it and the DNS-SD callbacks run
 * inside that step. The callbacks leave their results in the slot or in the shared last_error, and
 * the processing step then reads them to finish, keep waiting or go on from the resolve to an A
 * record query. Cancelling brings a slot back to idle from either stage without touching an
 * address already found.
 */
#include "dante/dante_routing_api/dr_routing.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_string.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace dr_device_addresses_impl
{
    const char* const kArcRegtype = "_netaudio-arc._udp.";
    const char* const kLocalDomain = "local";

    enum : aud_error_t
    {
        // What the processing reports when the daemon's answer is an error.
        ADDRESS_DNSSD_ERROR = 12,
        // Set when an answer to the address query does not hold exactly four bytes of data.
        ADDRESS_BAD_RECORD = 4,
        // Returned when the socket has nothing to read or the slot has no lookup running. It
        // differs from success, so the socket handler reports no address change.
        ADDRESS_NOTHING_TO_DO = 5,
    };

    aud_log_t* log_of (const dr_device_addresses* addresses)
    {
        return addresses->device != nullptr && addresses->device->env != nullptr ? addresses->device->env->log : nullptr;
    }

    // Never returns null, because the result goes straight to %s in the log and stderr formats.
    const char* name_of (const dr_device* device)
    {
        const char* name = dr_device_get_name (device);
        return name != nullptr ? name : "";
    }

    // Ends the slot's lookup and may be called on an idle slot, since socket -1 and a null ref are
    // skipped. The socket was obtained from the ref, so it is unregistered first; otherwise the
    // event handling could still watch a descriptor whose ref is gone. Address, host and port are
    // kept, and process_socket relies on that when it goes from resolve to query.
    void cancel (dr_device_address* slot)
    {
        if (slot->socket >= 0)
        {
            dr_devices_update_socket (slot->owner->device->devices, slot->socket, nullptr, nullptr);
            slot->socket = -1;
        }

        if (slot->ref != nullptr)
        {
            dt_sd_ref_deallocate (slot->ref);
            slot->ref = nullptr;
        }

        // DR_ADDRESS_VALID stays set, so cancelling after a success keeps the address usable.
        slot->flags &= ~(DR_ADDRESS_RESOLVING | DR_ADDRESS_QUERYING);
    }

    dr_device_address* slot_at (dr_device_addresses* addresses, uint32_t index)
    {
        return addresses != nullptr && index < addresses->count ? &addresses->slots[index] : nullptr;
    }

    /** Whether a reply on this interface is for the slot; a slot without interface adopts it. */
    bool accept_interface (dr_device_address* slot, uint32_t interface_index)
    {
        // Index 0 means that the interface is still open. For example, a slot at 0 that gets a
        // reply on interface 3 stores 3, and a later reply on 5 is refused unless 5 is the
        // localhost interface.
        if (slot->interface_index == 0)
        {
            slot->interface_index = interface_index;
            return true;
        }

        const aud_interface* localhost = dr_devices_get_localhost (slot->owner->device->devices);
        return interface_index == slot->interface_index || (localhost != nullptr && interface_index == localhost->index);
    }

    bool on_localhost (const dr_device_address* slot, uint32_t interface_index)
    {
        const aud_interface* localhost = dr_devices_get_localhost (slot->owner->device->devices);
        return localhost != nullptr && interface_index == localhost->index;
    }

    aud_event_loop* loop_of (const dr_device_address* slot) { return dr_devices_events (slot->owner->device->devices); }
}

// Returns null if allocation fails. The zeroed memory gives each slot a null ref, no flags, no
// port and no error to start with.
dr_device_addresses* dr_device_addresses_new (dr_device* device, uint32_t count)
{
    auto* addresses = static_cast<dr_device_addresses*> (std::calloc (1, sizeof (dr_device_addresses)));

    if (addresses == nullptr)
        return nullptr;

    addresses->device = device;
    // A larger request is cut down without an error: a count of 5 gives 2 slots, and indexes from
    // 2 up are then rejected.
    addresses->count = count < 2 ? count : 2;

    for (dr_device_address& slot : addresses->slots)
    {
        // The DNS-SD and socket callbacks receive only the slot and get back to the device through
        // this pointer.
        slot.owner = addresses;
        // 0 is a valid descriptor, so the zeroed memory cannot stand for "no socket"; cancel tests
        // for >= 0.
        slot.socket = -1;
    }

    return addresses;
}

// Stops running lookups but leaves valid addresses readable. Null is accepted.
void dr_device_addresses_close (dr_device_addresses* addresses)
{
    for (uint32_t i = 0; addresses != nullptr && i < addresses->count; ++i)
        dr_device_addresses_impl::cancel (&addresses->slots[i]);
}

void dr_device_addresses_delete (dr_device_addresses* addresses)
{
    if (addresses == nullptr)
        return;

    // Running lookups hold slot pointers as their callback context, so they must end before the
    // memory is freed.
    dr_device_addresses_close (addresses);
    std::free (addresses);
}

uint32_t dr_device_addresses_num_addresses (const dr_device_addresses* addresses) { return addresses != nullptr ? addresses->count : 0; }

// Returns null for a bad index or a slot without a valid address. The pointer leads into the slot,
// so its contents change when the slot is set or resolved again, and it dies with the object.
const aud_sockaddr* dr_device_addresses_address_at_index (const dr_device_addresses* addresses, uint32_t index)
{
    if (addresses == nullptr || index >= addresses->count || (addresses->slots[index].flags & DR_ADDRESS_VALID) == 0)
        return nullptr;

    return &addresses->slots[index].address;
}

uint32_t dr_device_addresses_num_valid_addresses (const dr_device_addresses* addresses)
{
    uint32_t valid = 0;

    for (uint32_t i = 0; addresses != nullptr && i < addresses->count; ++i)
        if (addresses->slots[i].flags & DR_ADDRESS_VALID)
            ++valid;

    return valid;
}

// Sets an address by hand, or clears it when given null or an unset family. The device is not
// notified, unlike when a lookup finds an address.
void dr_device_addresses_set_address_at_index (dr_device_addresses* addresses, uint32_t index, const aud_sockaddr* address)
{
    dr_device_address* slot = dr_device_addresses_impl::slot_at (addresses, index);

    if (slot == nullptr)
        return;

    // Stops a running lookup first, so that a late answer cannot overwrite the address set here.
    dr_device_addresses_impl::cancel (slot);

    if (address != nullptr && address->family != AUD_FAMILY_UNSET)
    {
        slot->address = *address;
        slot->flags |= DR_ADDRESS_VALID;
    }
    else
    {
        aud_sockaddr_init_null (&slot->address);
        slot->flags &= ~DR_ADDRESS_VALID;
    }
}

// Starts a lookup and returns at once; success means only that the resolve is running. The
// previous address is invalid from here on, even if starting fails.
aud_error_t dr_device_addresses_resolve_address_at_index (dr_device_addresses* addresses, uint32_t index, uint32_t interface_index)
{
    using namespace dr_device_addresses_impl;
    dr_device_address* slot = slot_at (addresses, index);

    if (slot == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    cancel (slot);
    // The resolve callback ignores answers while the slot is valid or has a port, so both must be
    // cleared before a new lookup.
    slot->flags &= ~DR_ADDRESS_VALID;
    slot->host[0] = 0;
    slot->port = 0;
    slot->interface_index = interface_index;
    dr_device* device = addresses->device;

    if (dt_sd_resolve (loop_of (slot), &slot->ref, 0, interface_index, device->requested_name, kArcRegtype, kLocalDomain, device_address_resolve_callback, slot)
        != DT_SD_NO_ERROR)
    {
        // Keeps a later cancel from deallocating a ref that the failed call did not set up.
        slot->ref = nullptr;
        return ADDRESS_DNSSD_ERROR;
    }

    slot->socket = dt_sd_ref_sock_fd (slot->ref);
    aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: Resolving device '%s' on interface %d using socket %d\n", "dr_device_addresses_resolve_address_at_index",
             device->requested_name, (int) interface_index, slot->socket);
    slot->flags |= DR_ADDRESS_RESOLVING;
    dr_devices_update_socket (device->devices, slot->socket, dr_device_addresses_socket_fired, slot);
    return AUD_SUCCESS;
}

// Takes the answer to the resolve, either as a finished loopback address or as a host and port for
// the query that follows. It runs inside dt_sd_process_result and returns nothing, so errors go
// through last_error.
void device_address_resolve_callback (dt_sd_ref*, uint32_t flags, uint32_t interface_index, dt_sd_error error, const char* fullname, const char* host_target,
                                      uint16_t port, uint16_t txt_length, const uint8_t* txt, void* context)
{
    using namespace dr_device_addresses_impl;
    const char* function = "device_address_resolve_callback";
    auto* slot = static_cast<dr_device_address*> (context);
    dr_device_addresses* addresses = slot->owner;
    dr_device* device = addresses->device;

    if (error != DT_SD_NO_ERROR)
    {
        aud_log (log_of (addresses), AUD_LOGLEVEL_ERROR, "%s: dnssd error resolving record '%s': %d\n", function, fullname != nullptr ? fullname : "",
                 (int) error);
        addresses->last_error = ADDRESS_DNSSD_ERROR;
        return;
    }

    if (! accept_interface (slot, interface_index))
    {
        aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: Resolved device '%s' on invalid interface index %u using socket %d\n", function,
                 name_of (device), (unsigned) interface_index, slot->socket);
        return;
    }

    // Only the first answer counts.
    if (slot->port != 0 || (slot->flags & DR_ADDRESS_VALID) != 0)
        return;

    // The port arrives in network byte order. Port 8000 is 0x1F40, which a little-endian machine
    // would read as 0x401F, or 16415, without this swap.
    const uint16_t port_host_order = ntohs (port);
    aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: Resolved device '%s' using socket %d\n", function, name_of (device), slot->socket);
    aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: interface_index=%u flags=0x%08x fullname=%s hosttarget=%s port=%u)\n", function,
             (unsigned) interface_index, (unsigned) flags, fullname != nullptr ? fullname : "", host_target != nullptr ? host_target : "",
             (unsigned) port_host_order);

    if (on_localhost (slot, interface_index))
    {
        // The device is this machine: its loopback address is known without asking.
        const aud_interface* localhost = dr_devices_get_localhost (device->devices);
        aud_sockaddr_init_inet (&slot->address, aud_sockaddr_inaddr (&localhost->ip_address), port_host_order);
        slot->flags |= DR_ADDRESS_VALID;
        // With no host and the valid flag set, process_socket ends the lookup here instead of
        // starting a query.
        slot->host[0] = 0;
        slot->port = 0;
    }
    else
    {
        // A non-empty host tells process_socket that the resolve is done. The port is kept because
        // an A record carries none.
        aud_strlcpy (slot->host, host_target != nullptr ? host_target : "", sizeof (slot->host));
        slot->port = port_host_order;
    }

    // A device in safe mode skips the extraction of ARCP info from its TXT record.
    if (dt_txt_contains_key (txt_length, txt, "safe"))
    {
        aud_log (log_of (addresses), AUD_LOGLEVEL_ERROR, "%s: txt record has 'safe' key, marking as being in safe mode\n", function);
        device->safe_mode = 1;
    }
    else if (dr_device_extract_arcp_info (device, txt, txt_length) != AUD_SUCCESS)
    {
        addresses->last_error = ADDRESS_DNSSD_ERROR;
    }
}

// Completes the address from an A record and the port saved by the resolve.
void device_address_query_callback (dt_sd_ref*, uint32_t flags, uint32_t interface_index, dt_sd_error error, const char*, uint16_t, uint16_t,
                                    uint16_t rdlength, const void* rdata, uint32_t, void* context)
{
    using namespace dr_device_addresses_impl;
    const char* function = "device_address_query_callback";
    auto* slot = static_cast<dr_device_address*> (context);
    dr_device_addresses* addresses = slot->owner;
    dr_device* device = addresses->device;

    // The port is cleared once an address is taken, so if two records arrive in one pass, the
    // first is used and the second is dropped.
    if (slot->port == 0)
        return;

    if (error != DT_SD_NO_ERROR)
    {
        aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: dnssd error querying device %s: %d\n", function, name_of (device), (int) error);
        addresses->last_error = ADDRESS_DNSSD_ERROR;
        return;
    }

    if (! accept_interface (slot, interface_index))
    {
        aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: Query result for %s on invalid interface %u\n", function, name_of (device),
                 (unsigned) interface_index);
        return;
    }

    // An IPv4 address in an A record is exactly four bytes; the check keeps the reads below within
    // the data.
    if (rdlength != 4 || rdata == nullptr)
    {
        aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: invalid rdlen querying device %s: %d\n", function, name_of (device), (int) rdlength);
        addresses->last_error = ADDRESS_BAD_RECORD;
        return;
    }

    const auto* bytes = static_cast<const uint8_t*> (rdata);
    aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: queried device %s on interface %u using socket %d (flags=0x%08x host=%u.%u.%u.%u)\n", function,
             name_of (device), (unsigned) interface_index, slot->socket, (unsigned) flags, bytes[0], bytes[1], bytes[2], bytes[3]);
    uint32_t address = 0;
    // The bytes are copied in the order they arrived, with no swap, and memcpy makes no demand on
    // the alignment of rdata. The slot's port is already in host order.
    std::memcpy (&address, bytes, 4);
    aud_sockaddr_init_inet (&slot->address, address, slot->port);
    slot->host[0] = 0;
    slot->port = 0;
    slot->flags |= DR_ADDRESS_VALID;
}

void dr_device_addresses_socket_fired (uint32_t status, int, uint32_t kind, void* context)
{
    auto* slot = static_cast<dr_device_address*> (context);

    if (status != 0 || kind != AUD_SOCKET_KIND_READ || slot == nullptr)
        return;

    // Read before processing, which may set the flag, so that only the change from invalid to
    // valid is reported.
    const uint32_t was_valid = slot->flags & DR_ADDRESS_VALID;
    const aud_error_t result = dr_device_address_process_socket (slot);

    // An address that became valid (resolved on the local host, or queried) is reported.
    if (result == AUD_SUCCESS && ! was_valid && (slot->flags & DR_ADDRESS_VALID) != 0)
        dr_device_socket_address_changed (slot->owner->device);
}

// Advances the slot's lookup by one step after its socket became readable. Success also covers a
// lookup that is still pending, so callers must check the valid flag to learn whether there is an
// address.
aud_error_t dr_device_address_process_socket (dr_device_address* slot)
{
    using namespace dr_device_addresses_impl;
    const char* function = "dr_device_address_process_socket";
    dr_device_addresses* addresses = slot->owner;
    dr_device* device = addresses->device;
    pollfd descriptor { slot->socket, POLLIN, 0 };
    // A zero timeout only asks whether data is there, since processing a ref with nothing to read
    // could block the event loop.
    const int ready = ::poll (&descriptor, 1, 0);

    if (ready == 0)
    {
        std::fprintf (stderr, "%s(device=%s state=%d sdref=%p socket=%d): ERROR, about to read blocked mDNS socket (%s returned %d)\n", function,
                      name_of (device), (int) device->state, (void*) slot->ref, slot->socket, "poll", 0);
        return ADDRESS_NOTHING_TO_DO;
    }

    if (ready < 0)
        std::fprintf (stderr, "%s(device=%s state=%d sdref=%p socket=%d): ERROR, about to read blocked mDNS socket (%s returned %d errno=%d)\n", function,
                      name_of (device), (int) device->state, (void*) slot->ref, slot->socket, "poll", ready, errno);

    aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result starting!\n", function);
    // The resolve or query callback runs during this call, so the slot's flags, host and port may
    // differ afterwards.
    const dt_sd_error error = dt_sd_process_result (slot->ref);

    if (error != DT_SD_NO_ERROR)
    {
        aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, dns error=%d!\n", function, (int) error);
        cancel (slot);
        return ADDRESS_DNSSD_ERROR;
    }

    // The library can report success although a callback rejected the answer; that rejection shows
    // up only here.
    if (addresses->last_error != 0)
    {
        aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, vivavazo error=%d!\n", function, (int) addresses->last_error);
        cancel (slot);
        return addresses->last_error;
    }

    if (slot->flags & DR_ADDRESS_QUERYING)
    {
        // The query is long-lived and would go on delivering answers, so it is cancelled as soon
        // as one address is in.
        if (slot->flags & DR_ADDRESS_VALID)
        {
            aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, queried an address\n", function);
            cancel (slot);
        }
        else
        {
            aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, query still pending\n", function);
        }

        return AUD_SUCCESS;
    }

    if ((slot->flags & DR_ADDRESS_RESOLVING) == 0)
        return ADDRESS_NOTHING_TO_DO;

    // While resolving, the flag can only come from a localhost answer, which needs no query.
    if (slot->flags & DR_ADDRESS_VALID)
    {
        aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, resolved an address\n", function);
        cancel (slot);
        return AUD_SUCCESS;
    }

    // No usable answer so far, for instance because the reply came on a refused interface. The
    // resolve stays open for the next one.
    if (slot->host[0] == 0)
    {
        aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, resolve still pending\n", function);
        return AUD_SUCCESS;
    }

    // The resolve must be released before the query stores its own ref in the same field, or the
    // old ref and its registered socket would be lost.
    cancel (slot);
    aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: dt_dns_sd_process_result finished, resolve finished, time to query\n", function);

    // The query goes out with interface index 0, not the slot's own, so the query callback checks
    // each reply against the slot's interface.
    if (dt_sd_query_record (loop_of (slot), &slot->ref, DT_SD_FLAG_LONG_LIVED_QUERY | DT_SD_FLAG_FORCE_MULTICAST, 0, slot->host, DT_SD_RR_TYPE_A, DT_SD_RR_CLASS_IN,
                            device_address_query_callback, slot)
        != DT_SD_NO_ERROR)
    {
        slot->ref = nullptr;
        aud_log (log_of (addresses), AUD_LOGLEVEL_ERROR, "%s: Error querying device %s: %d\n", function, name_of (device), (int) ADDRESS_DNSSD_ERROR);
        return ADDRESS_DNSSD_ERROR;
    }

    slot->flags |= DR_ADDRESS_QUERYING;
    slot->socket = dt_sd_ref_sock_fd (slot->ref);
    aud_log (log_of (addresses), AUD_LOGLEVEL_DEBUG, "%s: Querying device %s using socket %d\n", function, name_of (device), slot->socket);
    // The same handler serves both stages; the flags tell process_socket which one is running.
    dr_devices_update_socket (device->devices, slot->socket, dr_device_addresses_socket_fired, slot);
    return AUD_SUCCESS;
}
