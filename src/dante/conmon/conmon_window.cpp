#include "dante/conmon/conmon_channels.h"

#include <cstdlib>
#include <cstring>

conmon_message_window* conmon_message_window_new (unsigned count, unsigned lifetime_seconds)
{
    auto* window = static_cast<conmon_message_window*> (std::calloc (1, sizeof (conmon_message_window)));

    if (window == nullptr)
        return nullptr;

    window->entries = static_cast<conmon_message_window_entry*> (std::calloc (count, sizeof (conmon_message_window_entry)));

    if (window->entries == nullptr)
    {
        std::free (window);
        return nullptr;
    }

    window->count = count;
    window->lifetime_seconds = lifetime_seconds;
    return window;
}

void conmon_message_window_delete (conmon_message_window* window)
{
    if (window == nullptr)
        return;

    std::free (window->entries);
    std::free (window);
}

int conmon_message_window_add (conmon_message_window* window, const dante_instance_id* instance_id, uint16_t seqnum, unsigned network_id,
                               const aud_sockaddr*, const aud_utime* now)
{
    const aud_utime lifetime = { (int64_t) window->lifetime_seconds, 0 };

    for (unsigned i = 0; i < window->count; ++i)
    {
        conmon_message_window_entry& entry = window->entries[i];

        if (entry.networks == 0 || entry.seqnum != seqnum)
            continue;

        if (instance_id != nullptr && ! dante_instance_id_equals (&entry.instance_id, instance_id))
            continue;

        aud_utime expiry = entry.received;
        aud_utime_add (&expiry, &lifetime);

        if (aud_utime_compare (now, &expiry) < 0)
        {
            entry.networks |= 1u << network_id;
            return 0;
        }
    }

    conmon_message_window_entry& entry = window->entries[window->next];
    entry.seqnum = seqnum;
    entry.instance_id = instance_id != nullptr ? *instance_id : dante_instance_id {};
    entry.networks = 1u << network_id;
    entry.received = *now;
    window->next = (window->next + 1) % window->count;
    return 1;
}
