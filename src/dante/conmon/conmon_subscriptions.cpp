#include "dante/conmon/conmon_types.h"

#include <cstdlib>
#include <cstring>

const char* conmon_client_subscription_get_device_name (const conmon_client_subscription* subscription) { return subscription->device_name; }
uint16_t conmon_client_subscription_get_rxstatus (const conmon_client_subscription* subscription) { return subscription->rx_status; }

const dante_instance_id* conmon_client_subscription_get_instance_id (const conmon_client_subscription* subscription)
{
    return (subscription->flags & CONMON_SUBSCRIPTION_FLAG_INSTANCE_ID) != 0 ? &subscription->instance_id : nullptr;
}

const conmon_endpoint_addresses* conmon_client_subscription_get_addresses (const conmon_client_subscription* subscription)
{
    return (subscription->flags & CONMON_SUBSCRIPTION_FLAG_ADDRESSES) != 0 ? &subscription->addresses : nullptr;
}

void conmon_client_subscription_clear (conmon_client_subscription* subscription)
{
    std::memset (subscription, 0, sizeof (*subscription));
}

void conmon_client_subscription_initialise_rx (conmon_client_subscription* subscription, const conmon_client_subscription_key* key, uint16_t rx_status)
{
    conmon_client_subscription_clear (subscription);
    subscription->flags = CONMON_SUBSCRIPTION_FLAG_CHANNEL_TYPE | CONMON_SUBSCRIPTION_FLAG_DEVICE_NAME | CONMON_SUBSCRIPTION_FLAG_PORT
                        | CONMON_SUBSCRIPTION_FLAG_RX;
    subscription->channel_type = key->channel_type;

    if (key->device_name != nullptr)
    {
        const size_t length = strnlen (key->device_name, DANTE_NAME_LENGTH - 1);
        std::memcpy (subscription->device_name, key->device_name, length);
    }

    subscription->port = key->port;
    subscription->rx_status = rx_status;
}

int conmon_client_subscription_set_instance_id (conmon_client_subscription* subscription, const dante_instance_id* id)
{
    if (id == nullptr)
    {
        if ((subscription->flags & CONMON_SUBSCRIPTION_FLAG_INSTANCE_ID) == 0)
            return 0;

        subscription->flags &= ~CONMON_SUBSCRIPTION_FLAG_INSTANCE_ID;
        subscription->instance_id = {};
        return 1;
    }

    if ((subscription->flags & CONMON_SUBSCRIPTION_FLAG_INSTANCE_ID) != 0 && dante_instance_id_equals (&subscription->instance_id, id))
        return 0;

    subscription->flags |= CONMON_SUBSCRIPTION_FLAG_INSTANCE_ID;
    subscription->instance_id = *id;
    return 1;
}

int conmon_client_subscription_set_addresses (conmon_client_subscription* subscription, const conmon_endpoint_addresses* addresses)
{
    if (addresses == nullptr)
    {
        if ((subscription->flags & CONMON_SUBSCRIPTION_FLAG_ADDRESSES) == 0)
            return 0;

        subscription->flags &= ~CONMON_SUBSCRIPTION_FLAG_ADDRESSES;
        subscription->addresses = {};
        return 1;
    }

    if ((subscription->flags & CONMON_SUBSCRIPTION_FLAG_ADDRESSES) != 0 && conmon_endpoint_addresses_compare (&subscription->addresses, addresses) == 0)
        return 0;

    subscription->flags |= CONMON_SUBSCRIPTION_FLAG_ADDRESSES;
    subscription->addresses = *addresses;
    return 1;
}

int conmon_client_subscription_set_status (conmon_client_subscription* subscription, uint16_t rx_status)
{
    const int changed = subscription->rx_status != rx_status;
    subscription->rx_status = rx_status;
    return changed;
}

int conmon_client_subscription_set_connections_available (conmon_client_subscription* subscription, uint16_t available)
{
    const uint16_t active = (uint16_t) (subscription->connections_active & available);
    const int changed = subscription->connections_available != available || subscription->connections_active != active;
    subscription->connections_available = available;
    subscription->connections_active = active;
    return changed;
}

int conmon_client_subscription_set_connections_active (conmon_client_subscription* subscription, uint16_t active)
{
    const int changed = subscription->connections_active != active;
    subscription->connections_active = active;
    return changed;
}

void conmon_client_subscription_update_sockaddrs (conmon_client_subscription* subscription)
{
    if ((subscription->flags & CONMON_SUBSCRIPTION_FLAG_ADDRESSES) == 0)
        return;

    for (unsigned i = 0; i < CONMON_MAX_NETWORKS; ++i)
        if ((subscription->addresses.valid_mask & (1u << i)) != 0)
            aud_sockaddr_init_inet (&subscription->socket_addresses[i], subscription->addresses.entries[i].address, subscription->addresses.entries[i].port);
}

bool conmon_client_subscription_equals (const conmon_client_subscription* a, const conmon_client_subscription* b)
{
    if (a == nullptr || b == nullptr || a->flags != b->flags)
        return false;

    const uint32_t flags = a->flags;

    if ((flags & CONMON_SUBSCRIPTION_FLAG_CHANNEL_TYPE) != 0 && a->channel_type != b->channel_type)
        return false;

    if ((flags & CONMON_SUBSCRIPTION_FLAG_DEVICE_NAME) != 0 && std::strncmp (a->device_name, b->device_name, DANTE_NAME_LENGTH) != 0)
        return false;

    if ((flags & CONMON_SUBSCRIPTION_FLAG_PORT) != 0 && a->port != b->port)
        return false;

    if ((flags & CONMON_SUBSCRIPTION_FLAG_INSTANCE_ID) != 0 && ! dante_instance_id_equals (&a->instance_id, &b->instance_id))
        return false;

    if ((flags & CONMON_SUBSCRIPTION_FLAG_ADDRESSES) != 0 && conmon_endpoint_addresses_compare (&a->addresses, &b->addresses) != 0)
        return false;

    return true;
}

conmon_client_subscriptions* conmon_client_subscriptions_new (unsigned n)
{
    auto* list = static_cast<conmon_client_subscriptions*> (std::calloc (1, sizeof (conmon_client_subscriptions)));

    if (list == nullptr)
        return nullptr;

    list->records = static_cast<conmon_client_subscription*> (std::calloc (n, sizeof (conmon_client_subscription)));

    if (list->records == nullptr && n != 0)
    {
        std::free (list);
        return nullptr;
    }

    list->size = n;
    return list;
}

void conmon_client_subscriptions_delete (conmon_client_subscriptions* list)
{
    if (list == nullptr)
        return;

    std::free (list->records);
    std::free (list);
}

unsigned conmon_client_subscriptions_size (const conmon_client_subscriptions* list) { return list->size; }

conmon_client_subscription* conmon_client_subscriptions_subscription_at_index (conmon_client_subscriptions* list, unsigned index)
{
    return &list->records[index];
}

namespace
{
    conmon_client_subscription* find (conmon_client_subscriptions* list, const conmon_client_subscription_key* key, bool compare_port)
    {
        const uint32_t key_flags = CONMON_SUBSCRIPTION_FLAG_CHANNEL_TYPE | CONMON_SUBSCRIPTION_FLAG_DEVICE_NAME | CONMON_SUBSCRIPTION_FLAG_PORT;
        const char* name = key->device_name != nullptr ? key->device_name : "";

        for (unsigned i = 0; i < list->size; ++i)
        {
            conmon_client_subscription& record = list->records[i];

            if ((record.flags & key_flags) != 0 && record.channel_type == key->channel_type && dante_name_equals (record.device_name, name)
                && (! compare_port || record.port == key->port))
                return &record;
        }

        return nullptr;
    }
}

conmon_client_subscription* conmon_client_subscriptions_get_rx_subscription (conmon_client_subscriptions* list, const conmon_client_subscription_key* key)
{
    return find (list, key, true);
}

conmon_client_subscription* conmon_client_subscriptions_get_rx_subscription_ignore_port (conmon_client_subscriptions* list,
                                                                                        const conmon_client_subscription_key* key)
{
    return find (list, key, false);
}

aud_error_t conmon_client_subscriptions_add_rx_subscription (conmon_client_subscriptions* list, const conmon_client_subscription_key* key,
                                                             uint16_t rx_status, conmon_client_subscription** out)
{
    for (unsigned i = 0; i < list->size; ++i)
    {
        if (list->records[i].flags == 0)
        {
            conmon_client_subscription_initialise_rx (&list->records[i], key, rx_status);

            if (out != nullptr)
                *out = &list->records[i];

            return AUD_SUCCESS;
        }
    }

    return AUD_ERR_NOBUFS;
}

void conmon_client_subscriptions_remove_subscription (conmon_client_subscription* subscription)
{
    conmon_client_subscription_clear (subscription);
}

void conmon_client_subscriptions_clear (conmon_client_subscriptions* list)
{
    std::memset (list->records, 0, list->size * sizeof (conmon_client_subscription));
}
