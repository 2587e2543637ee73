#include "net/protocols/XBrimcastelServiceList.h"

#include "net/protocols/XBrimcastelAnnouncement.h"
#include "net/protocols/XBrimcastelMessage.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XMonotonicClock.h"

#include <algorithm>

XBrimcastelServiceList::XBrimcastelServiceList (const juce::String& type, int port)
    : juce::Thread ("Brimcastel Discovery Listener"), serviceType (type)
{
    // Another program hearing the same announcements may hold the port too.
    listening = juce::isPositiveAndBelow (port, 65536) && socket.isOpen() && socket.bindReusingPort (port, {});

    if (! listening)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelServiceList->XBrimcastelServiceList: Cannot listen on UDP port " + juce::String (port)
                                       + ": Brimcastel units are not found");
        return;
    }

    startThread();
}

XBrimcastelServiceList::~XBrimcastelServiceList()
{
    // The receive loop looks at its exit flag at least every 200 ms; the socket closes after it.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    socket.shutdown();
}

std::vector<juce::NetworkServiceDiscovery::Service> XBrimcastelServiceList::XgetServices()
{
    const juce::ScopedLock lock (listLock);
    std::vector<juce::NetworkServiceDiscovery::Service> services;
    services.reserve (entries.size());

    for (auto& entry : entries)
    {
        services.push_back (entry.service);
        entry.read = true;
    }

    return services;
}

void XBrimcastelServiceList::XnoteUnitReached (juce::uint64 unit, const juce::String& instanceID, const juce::IPAddress& address)
{
    const juce::ScopedLock lock (listLock);

    // Only for a record still listed: the marks never outnumber the records.
    if (unit != 0 && std::any_of (entries.begin(), entries.end(), [&] (const Entry& e)
                                  { return e.service.instanceID == instanceID && e.service.address == address; }))
        reached[unit] = { instanceID, address };

    // It answered: none of its hosts counts as failed any more.
    failed.erase (failed.lower_bound ({ unit, juce::String() }), failed.lower_bound ({ unit + 1, juce::String() }));

    for (auto& e : entries)
        if (e.unit == unit)
            e.failedUntil.reset();
}

void XBrimcastelServiceList::XnoteUnitFailed (juce::uint64 unit, const juce::String& host, juce::int64 notBeforeMs)
{
    if (unit == 0)
        return;

    const juce::ScopedLock lock (listLock);
    failed[{ unit, host }] = notBeforeMs;
    xmarkEntries (unit, host, notBeforeMs);

    if (failed.size() <= C_maximumFailedUnits)
        return;

    // The one longest out of its pause goes.
    auto oldest = failed.begin();

    for (auto mark = failed.begin(); mark != failed.end(); ++mark)
        if (mark->second < oldest->second)
            oldest = mark;

    const auto forgotten = oldest->first;
    failed.erase (oldest);
    xmarkEntries (forgotten.first, forgotten.second, std::nullopt);
}

void XBrimcastelServiceList::xmarkEntries (juce::uint64 unit, const juce::String& host, std::optional<juce::int64> until)
{
    // Kept on the records, so that a full list's choice, made for every newcomer, looks nothing up.
    for (auto& e : entries)
        if (e.unit == unit && e.host == host)
            e.failedUntil = until;
}

std::optional<juce::int64> XBrimcastelServiceList::xfailedUntil (juce::uint64 unit, const juce::String& host) const
{
    const auto found = failed.find ({ unit, host });
    return found != failed.end() ? std::optional<juce::int64> (found->second) : std::nullopt;
}

bool XBrimcastelServiceList::xreachedThrough (const Entry& entry) const
{
    const auto found = reached.find (entry.unit);
    return found != reached.end() && found->second.first == entry.service.instanceID && found->second.second == entry.service.address;
}

void XBrimcastelServiceList::run()
{
    const XCLocaleScope cLocale;

    juce::HeapBlock<char> buffer ((size_t) C_maximumDatagram);

    while (! threadShouldExit())
    {
        if (socket.waitUntilReady (true, 200) == 1)
        {
            juce::uint32 sender = 0;
            const int received = socket.read (buffer.get(), C_maximumDatagram, &sender);

            if (received > 0)
                XhandleDatagram (buffer.get(), (size_t) received, juce::Time (XMonotonicClock::XnowMs()), juce::IPAddress (sender).toString());
        }

        XremoveTimedOutServices (juce::Time (XMonotonicClock::XnowMs()));
    }
}

void XBrimcastelServiceList::XhandleDatagram (const void* data, size_t size, juce::Time now, const juce::String& sender)
{
    XBrimcastelAnnouncement announcement;
    juce::String error;

    if (! XBrimcastelAnnouncement::XreadAnnouncement (data, size, serviceType, announcement, error))
    {
        // Anyone on the network can send these as fast as it likes.
        if (error.isNotEmpty())
            XLogger::XlogRepeated (XLOG_ERROR, "XBrimcastelServiceList refused",
                                   "XBrimcastelServiceList->XhandleDatagram: Announcement of " + juce::String ((juce::uint64) size) + " bytes from "
                                       + XLogger::XoutsideText (sender) + " refused: " + XLogger::XoutsideText (error));
        return;
    }

    const juce::ScopedLock lock (listLock);
    const juce::IPAddress from (sender);
    auto at = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e)
                            { return e.service.address == from && e.service.instanceID == announcement.instanceID; });
    juce::String host;
    const auto unit = XBrimcastelMessage::XunitOfDescription (announcement.description, host);

    if (at == entries.end())
    {
        const auto counted = held.find (from);
        const auto fromSender = counted != held.end() ? counted->second : 0;

        if (fromSender >= C_servicesPerSender)
        {
            XLogger::XlogRepeated (XLOG_ERROR, "XBrimcastelServiceList sender full",
                                   "XBrimcastelServiceList->XhandleDatagram: " + juce::String ((int) C_servicesPerSender) + " services announced from "
                                       + XLogger::XoutsideText (sender) + ": further ones from there are not recorded");
            return;
        }

        if (entries.size() >= C_maximumServices)
        {
            const auto pause = unit != 0 ? xfailedUntil (unit, host) : std::nullopt;
            const auto place = xplaceFor (unit != 0, pause.has_value() && *pause > now.toMilliseconds(), now.toMilliseconds());

            if (place == entries.end())
            {
                XLogger::XlogRepeated (XLOG_ERROR, "XBrimcastelServiceList full",
                                       "XBrimcastelServiceList->XhandleDatagram: " + juce::String ((int) C_maximumServices)
                                           + " services announced: further ones are not recorded");
                return;
            }

            if (place->unit == 0)
                XLogger::XlogRepeated (XLOG_WARNING, "XBrimcastelServiceList replaced no unit",
                                       "XBrimcastelServiceList->XhandleDatagram: " + juce::String ((int) C_maximumServices) + " services announced: "
                                           + place->service.address.toString() + " gives the place of one naming no unit to one from "
                                           + XLogger::XoutsideText (sender));
            else
                XLogger::XlogRepeated (XLOG_WARNING, "XBrimcastelServiceList replaced",
                                       "XBrimcastelServiceList->XhandleDatagram: " + juce::String ((int) C_maximumServices) + " services announced: "
                                           + place->service.address.toString() + " gives the place of one of its own to one from "
                                           + XLogger::XoutsideText (sender));

            if (--held[place->service.address] == 0)
                held.erase (place->service.address);

            entries.erase (place);
        }

        ++held[from];
        at = entries.insert (entries.end(), Entry());
        at->service.instanceID = announcement.instanceID;
        at->service.address = from;
    }

    at->service.description = announcement.description;
    at->service.port = announcement.port;
    at->service.lastSeen = now;
    at->unit = unit;
    at->host = host;
    at->failedUntil = unit != 0 ? xfailedUntil (unit, host) : std::nullopt;
    ++taken;
}

XBrimcastelServiceList::Entries::iterator XBrimcastelServiceList::xplaceFor (bool newcomerNamesUnit, bool newcomerPaused, juce::int64 nowMs)
{
    const auto leastRecentlyHeard = [] (Entries::iterator place, Entries::iterator candidate)
    {
        return candidate->service.lastSeen < place->service.lastSeen ? candidate : place;
    };

    // A record that names no unit never keeps out one that does; it takes no place from another.
    if (! newcomerNamesUnit)
        return entries.end();

    auto place = entries.end();

    for (auto e = entries.begin(); e != entries.end(); ++e)
        if (e->unit == 0)
            place = place == entries.end() ? e : leastRecentlyHeard (place, e);

    if (place != entries.end())
        return place;

    // Then the records of units that were tried and did not answer: those the service waits
    // out first, whatever the discovery has read of them.
    bool placePaused = false;

    for (auto e = entries.begin(); e != entries.end(); ++e)
    {
        if (! e->failedUntil.has_value() || xreachedThrough (*e))
            continue;

        const auto until = e->failedUntil;

        const bool paused = *until > nowMs;

        if (newcomerPaused && ! paused)
            continue;

        if (place == entries.end() || (paused && ! placePaused) || (paused == placePaused && e->service.lastSeen < place->service.lastSeen))
        {
            place = e;
            placePaused = paused;
        }
    }

    // A unit in its pause takes no place from one that may be tried.
    if (place != entries.end() || newcomerPaused)
        return place;

    // Among records naming a unit: never one the discovery has not read yet (a flood of
    // newcomers would drop each before any cycle saw it), nor one its unit was reached through;
    // of the others, one of a sender holding the most, heard least recently.
    size_t most = 0;

    for (auto e = entries.begin(); e != entries.end(); ++e)
    {
        if (! e->read || xreachedThrough (*e))
            continue;

        const auto holds = held.at (e->service.address);

        if (place == entries.end() || holds > most)
        {
            place = e;
            most = holds;
        }
        else if (holds == most)
        {
            place = leastRecentlyHeard (place, e);
        }
    }

    return place;
}

void XBrimcastelServiceList::XremoveTimedOutServices (juce::Time now)
{
    const auto oldest = now - juce::RelativeTime::milliseconds (C_serviceTimeoutMs);
    const juce::ScopedLock lock (listLock);
    const auto timedOut = [oldest] (const Entry& e) { return e.service.lastSeen < oldest; };

    // Swept after every datagram: mostly nothing to do.
    if (std::none_of (entries.begin(), entries.end(), timedOut))
        return;

    const auto gone = std::stable_partition (entries.begin(), entries.end(), [&] (const Entry& e) { return ! timedOut (e); });

    for (auto e = gone; e != entries.end(); ++e)
        if (--held[e->service.address] == 0)
            held.erase (e->service.address);

    entries.erase (gone, entries.end());

    // A unit's mark goes with the record it names.
    for (auto mark = reached.begin(); mark != reached.end();)
        mark = std::any_of (entries.begin(), entries.end(), [&] (const Entry& e)
                            { return e.service.instanceID == mark->second.first && e.service.address == mark->second.second; })
                   ? std::next (mark)
                   : reached.erase (mark);
}
