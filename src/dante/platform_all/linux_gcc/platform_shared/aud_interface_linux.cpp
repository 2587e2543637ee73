/*
 * Builds a list of network interfaces from getifaddrs and adds link facts read from sysfs. One
 * record is made for each packet-level entry whose link can be read, and the first IPv4 address
 * found under the same name is joined to it. The lookups by index, for the loopback and for
 * identifiers each take a fresh list, copy what they need and free it, so nothing is cached
 * between calls. The sysfs root is the one piece of state they share.
 */
#include "dante/platform_all/linux_gcc/platform_shared/aud_interface.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <sys/stat.h>

namespace
{
    // Shared by the whole process and not locked, so it must not be changed while a listing runs.
    std::string g_sysfs_root = "/sys/class/net";

    bool read_text (const std::string& path, std::string& text)
    {
        FILE* file = std::fopen (path.c_str(), "r");

        if (file == nullptr)
            return false;

        char buffer[128] = {};
        // Takes at most 127 bytes, enough for the one-word files read here. If the file opens but
        // the read fails, the text is empty and the result is still true; Linux does this for the
        // carrier file of an interface that is down.
        const size_t length = std::fread (buffer, 1, sizeof (buffer) - 1, file);
        std::fclose (file);
        text.assign (buffer, length);

        // Sysfs values end in a newline, so "up\n" must become "up" for the comparisons to work.
        while (! text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();

        return true;
    }

    bool exists (const std::string& path)
    {
        struct stat info {};
        return stat (path.c_str(), &info) == 0;
    }
}

void aud_interface_set_sysfs_root (const char* root)
{
    // A null root restores the default.
    g_sysfs_root = root != nullptr ? root : "/sys/class/net";
}

bool aud_interface_read_link (const char* root, const char* name, bool loopback, aud_interface_link* link)
{
    *link = {};

    if (loopback)
    {
        link->media_type = AUD_INTERFACE_MEDIA_LOOPBACK;
        link->link_active = true;
        return true;
    }

    const std::string folder = std::string (root) + "/" + name;
    std::string type;

    // The type file decides whether the query fails. The others may be missing and then count as
    // no carrier or unknown speed.
    if (! read_text (folder + "/type", type))
        return false;

    std::string operstate, carrier, speed;
    read_text (folder + "/operstate", operstate);
    const bool has_carrier = read_text (folder + "/carrier", carrier) && carrier == "1";
    // Drivers that do not report an operational state leave it at "unknown", so with a carrier
    // that counts as up.
    const bool active = has_carrier && (operstate == "up" || operstate == "unknown");

    if (std::atoi (type.c_str()) == ARPHRD_LOOPBACK)
    {
        link->media_type = AUD_INTERFACE_MEDIA_LOOPBACK;
        link->link_active = true;
    }
    else if (std::atoi (type.c_str()) != ARPHRD_ETHER)
    {
        // The link stays inactive here, so the listing reports such an interface, a tunnel for
        // example, as not usable.
        link->media_type = AUD_INTERFACE_MEDIA_NONE;
    }
    else if (exists (folder + "/wireless"))
    {
        // Tested before the device folder, because a wireless card normally has one as well and
        // would otherwise be taken for wired.
        link->media_type = AUD_INTERFACE_MEDIA_WIFI;
        link->link_active = active;
    }
    else if (exists (folder + "/bridge") || exists (folder + "/bonding") || exists (folder + "/device") == false)
    {
        // Bridges, aggregates, VLANs and other software links: Ethernet without a known medium.
        link->media_type = AUD_INTERFACE_MEDIA_OTHER;
        // Carrier and operational state are not consulted for these; whether the record is usable
        // then rests on the interface flags in the listing.
        link->link_active = true;
    }
    else
    {
        link->media_type = AUD_INTERFACE_MEDIA_WIRED;
        link->link_active = active;

        if (active && read_text (folder + "/speed", speed))
        {
            const long mbits = std::atol (speed.c_str());
            // The kernel gives the speed in Mbit/s and may give -1 when it is unknown. "1000"
            // becomes 1000, and "-1" becomes 0.
            link->link_speed = mbits > 0 ? (uint32_t) mbits : 0;
        }
    }

    return true;
}

aud_error_t aud_interface_list (aud_interface** records, unsigned* count)
{
    return aud_interface_list_with_env (nullptr, records, count);
}

// On success the caller owns the list and frees it with aud_interface_list_free. The count can be
// 0 either with a null list, when no interface was found, or with an allocated one, when no link
// could be read, so the list should be freed in both cases.
aud_error_t aud_interface_list_with_env (aud_env* env, aud_interface** records, unsigned* count)
{
    if (records == nullptr || count == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *records = nullptr;
    *count = 0;
    ifaddrs* addresses = nullptr;

    if (getifaddrs (&addresses) != 0)
        return aud_error_get_last();

    // These point into the memory from getifaddrs, which is why it is released after the records
    // are filled.
    const ifaddrs* candidates[AUD_INTERFACE_LIST_MAX];
    unsigned candidate_count = 0;

    // getifaddrs returns an entry per address, so an interface can appear several times. The
    // AF_PACKET entry stands for the interface itself and carries its hardware address and index.
    // Entries beyond AUD_INTERFACE_LIST_MAX are left out.
    for (const ifaddrs* entry = addresses; entry != nullptr && candidate_count < AUD_INTERFACE_LIST_MAX; entry = entry->ifa_next)
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_PACKET)
            candidates[candidate_count++] = entry;

    if (candidate_count == 0)
    {
        freeifaddrs (addresses);
        return AUD_SUCCESS;
    }

    // Zeroed, so an interface without an IPv4 address keeps an empty address and netmask.
    auto* list = static_cast<aud_interface*> (std::calloc (candidate_count, sizeof (aud_interface)));

    if (list == nullptr)
    {
        freeifaddrs (addresses);
        return AUD_ERR_NOMEMORY;
    }

    unsigned filled = 0;

    for (unsigned i = 0; i < candidate_count; ++i)
    {
        const ifaddrs* entry = candidates[i];
        const bool loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        aud_interface_link link {};

        if (! aud_interface_read_link (g_sysfs_root.c_str(), entry->ifa_name, loopback, &link))
        {
            if (env != nullptr && env->log != nullptr)
            {
                aud_errbuf_t text;
                aud_log (env->log, 3, "%s: couldn't get media interface properties for '%s': %s (%d)", "aud_interface_list_with_env",
                         entry->ifa_name, aud_error_message (AUD_ERR_NODEV, text), (int) AUD_ERR_NODEV);
            }

            continue;
        }

        // Advances just for interfaces that were read, so the records stay contiguous when one is
        // skipped. With three candidates and the second unreadable, the third goes into slot 1 and
        // the count is 2.
        aud_interface& record = list[filled++];
        std::snprintf (record.name, sizeof (record.name), "%s", entry->ifa_name);
        record.media_type = link.media_type;
        record.link_speed = link.link_speed;
        record.loopback = loopback ? 1 : 0;
        record.multicast = (entry->ifa_flags & IFF_MULTICAST) != 0 ? 1 : 0;
        const auto* packet = reinterpret_cast<const sockaddr_ll*> (entry->ifa_addr);

        // Shorter hardware addresses are not copied and leave the field zero.
        if (packet->sll_halen >= 6)
            std::memcpy (record.mac_address, packet->sll_addr, 6);

        record.index = packet->sll_ifindex != 0 ? (uint32_t) packet->sll_ifindex : if_nametoindex (entry->ifa_name);
        // The link must be active and the interface both enabled and running. A cable that is
        // unplugged or an interface that is switched off is enough to make it 0.
        record.usable = link.link_active && (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0 ? 1 : 0;

        for (const ifaddrs* other = addresses; other != nullptr; other = other->ifa_next)
        {
            // Names are compared over the 63 characters that a record can hold. An alias label
            // such as eth0:1 does not match eth0, so its address is not taken.
            if (other->ifa_addr == nullptr || other->ifa_addr->sa_family != AF_INET || std::strncmp (other->ifa_name, entry->ifa_name, 63) != 0)
                continue;

            aud_sockaddr_init_inet (&record.ip_address, reinterpret_cast<const sockaddr_in*> (other->ifa_addr)->sin_addr.s_addr, 0);

            if (other->ifa_netmask != nullptr)
                aud_sockaddr_init_inet (&record.netmask, reinterpret_cast<const sockaddr_in*> (other->ifa_netmask)->sin_addr.s_addr, 0);

            // Further IPv4 addresses of the interface are ignored.
            break;
        }
    }

    freeifaddrs (addresses);
    *records = list;
    *count = filled;
    return AUD_SUCCESS;
}

void aud_interface_list_free (aud_interface* records)
{
    std::free (records);
}

aud_error_t aud_interface_get_by_index (aud_interface* record, uint32_t index)
{
    aud_interface* list = nullptr;
    unsigned count = 0;
    aud_error_t result = aud_interface_list (&list, &count);

    if (result != AUD_SUCCESS)
        return result;

    result = AUD_ERR_NOTFOUND;

    for (unsigned i = 0; i < count; ++i)
    {
        if (list[i].index == index)
        {
            // The record may be null, which makes the call a plain test of whether the index
            // exists.
            if (record != nullptr)
                *record = list[i];

            result = AUD_SUCCESS;
            break;
        }
    }

    aud_interface_list_free (list);
    return result;
}

aud_error_t aud_interface_get_loopback (aud_interface* record)
{
    if (record == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_interface* list = nullptr;
    unsigned count = 0;
    aud_error_t result = aud_interface_list (&list, &count);

    if (result != AUD_SUCCESS)
        return result;

    result = AUD_ERR_NOTFOUND;

    for (unsigned i = 0; i < count; ++i)
    {
        // Goes by the flag from the system, not by the media type, which can also be loopback
        // because of the sysfs type. The first match wins.
        if (list[i].loopback)
        {
            *record = list[i];
            result = AUD_SUCCESS;
            break;
        }
    }

    aud_interface_list_free (list);
    return result;
}

aud_error_t aud_interface_get_identifiers (aud_env* env, aud_interface_identifier* identifiers, unsigned count)
{
    if (identifiers == nullptr || count == 0)
        return AUD_ERR_INVALIDPARAMETER;

    aud_interface* list = nullptr;
    unsigned interface_count = 0;
    const aud_error_t result = aud_interface_list_with_env (env, &list, &interface_count);

    if (result != AUD_SUCCESS)
        return result;

    if (interface_count == 0)
    {
        // A count of 0 can still come with allocated memory, so the list is freed here too.
        aud_interface_list_free (list);
        return AUD_ERR_NOTFOUND;
    }

    for (unsigned i = 0; i < count; ++i)
    {
        aud_interface_identifier& identifier = identifiers[i];
        const uint32_t given = identifier.flags;
        // Cleared before the search, so flags of 0 afterwards tell the caller that this identifier
        // matched nothing. The call as a whole still returns success.
        identifier.flags = 0;

        for (unsigned j = 0; j < interface_count; ++j)
        {
            // The index takes precedence when both flags are set. Given index 2 and the name
            // "eth0", the interface with index 2 is chosen whatever its name, and the name is then
            // overwritten with the real one. With neither flag set nothing matches.
            const bool match = (given & AUD_INTERFACE_IDENTIFIER_INDEX) != 0 ? list[j].index == identifier.index
                             : (given & AUD_INTERFACE_IDENTIFIER_NAME) != 0 && std::strcmp (list[j].name, identifier.name) == 0;

            if (match)
            {
                std::snprintf (identifier.name, sizeof (identifier.name), "%s", list[j].name);
                identifier.index = list[j].index;
                identifier.flags = AUD_INTERFACE_IDENTIFIER_NAME | AUD_INTERFACE_IDENTIFIER_INDEX;
                break;
            }
        }
    }

    aud_interface_list_free (list);
    return AUD_SUCCESS;
}
