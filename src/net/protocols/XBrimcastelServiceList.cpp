#include "net/protocols/XBrimcastelServiceList.h"

#include "net/protocols/XBrimcastelAnnouncement.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"

#include <algorithm>

XBrimcastelServiceList::XBrimcastelServiceList (const juce::String& type, int port)
    : juce::Thread ("Brimcastel Discovery Listener"), serviceType (type)
{
    // Another program hearing the same announcements may hold the port too.
    socket.setEnablePortReuse (true);
    listening = juce::isPositiveAndBelow (port, 65536) && socket.bindToPort (port);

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
    return services;
}

void XBrimcastelServiceList::run()
{
    const XCLocaleScope cLocale;

    juce::HeapBlock<char> buffer ((size_t) C_maximumDatagram);

    while (! threadShouldExit())
    {
        if (socket.waitUntilReady (true, 200) == 1)
        {
            juce::String sender;
            int senderPort = 0;
            const int received = socket.read (buffer.get(), C_maximumDatagram, false, sender, senderPort);

            if (received > 0)
                XhandleDatagram (buffer.get(), (size_t) received, juce::Time::getCurrentTime(), sender);
        }

        XremoveTimedOutServices (juce::Time::getCurrentTime());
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
    auto at = std::find_if (services.begin(), services.end(), [&] (const auto& s) { return s.instanceID == announcement.instanceID && s.address == from; });

    if (at == services.end())
    {
        const auto fromSender = (size_t) std::count_if (services.begin(), services.end(), [&] (const auto& s) { return s.address == from; });

        if (fromSender >= C_servicesPerSender)
        {
            XLogger::XlogRepeated (XLOG_ERROR, "XBrimcastelServiceList sender full",
                                   "XBrimcastelServiceList->XhandleDatagram: " + juce::String ((int) C_servicesPerSender) + " services announced from "
                                       + XLogger::XoutsideText (sender) + ": further ones from there are not recorded");
            return;
        }

        if (services.size() >= C_maximumServices)
        {
            const auto place = xplaceFor (fromSender);

            if (place == services.end())
            {
                XLogger::XlogRepeated (XLOG_ERROR, "XBrimcastelServiceList full",
                                       "XBrimcastelServiceList->XhandleDatagram: " + juce::String ((int) C_maximumServices)
                                           + " services announced: further ones are not recorded");
                return;
            }

            XLogger::XlogRepeated (XLOG_WARNING, "XBrimcastelServiceList replaced",
                                   "XBrimcastelServiceList->XhandleDatagram: " + juce::String ((int) C_maximumServices) + " services announced: "
                                       + place->address.toString() + " gives the place of one of its own to one from " + XLogger::XoutsideText (sender));
            services.erase (place);
        }

        at = services.insert (services.end(), juce::NetworkServiceDiscovery::Service());
        at->instanceID = announcement.instanceID;
        at->address = from;
    }

    at->description = announcement.description;
    at->port = announcement.port;
    at->lastSeen = now;
    ++taken;
}

std::vector<juce::NetworkServiceDiscovery::Service>::iterator XBrimcastelServiceList::xplaceFor (size_t holding)
{
    std::map<juce::IPAddress, size_t> held;
    size_t most = 0;

    for (const auto& s : services)
        most = std::max (most, ++held[s.address]);

    // Only a sender that would still hold more than the newcomer's sender gives a place up.
    if (most < holding + 2)
        return services.end();

    auto place = services.end();

    for (auto s = services.begin(); s != services.end(); ++s)
        if (held[s->address] == most && (place == services.end() || s->lastSeen < place->lastSeen))
            place = s;

    return place;
}

void XBrimcastelServiceList::XremoveTimedOutServices (juce::Time now)
{
    const auto oldest = now - juce::RelativeTime::milliseconds (C_serviceTimeoutMs);
    const juce::ScopedLock lock (listLock);
    const auto gone = std::remove_if (services.begin(), services.end(), [oldest] (const auto& s) { return s.lastSeen < oldest; });

    services.erase (gone, services.end());
}
