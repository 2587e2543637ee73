#include "net/protocols/XBrimcastelServiceList.h"

#include "net/protocols/XBrimcastelAnnouncement.h"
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
        if (error.isNotEmpty())
            XLogger::Xlog (XLOG_ERROR, "XBrimcastelServiceList->XhandleDatagram: Announcement of " + juce::String ((juce::uint64) size)
                                           + " bytes from " + XLogger::XoutsideText (sender) + " refused: "
                                           + XLogger::XoutsideText (error));
        return;
    }

    const juce::ScopedLock lock (listLock);
    const juce::IPAddress from (sender);
    auto at = std::find_if (services.begin(), services.end(), [&] (const auto& s) { return s.instanceID == announcement.instanceID; });

    // A record new to this address counts against its few, whether the instance is new or
    // heard before from elsewhere: one host re-announcing others' instances holds no more.
    if (at == services.end() || at->address != from)
    {
        const auto fromSender = (size_t) std::count_if (services.begin(), services.end(), [&] (const auto& s) { return s.address == from; });

        if (fromSender >= C_servicesPerSender)
        {
            if (sendersLogged.insert (sender).second)
                XLogger::Xlog (XLOG_ERROR, "XBrimcastelServiceList->XhandleDatagram: " + juce::String ((int) C_servicesPerSender)
                                               + " services announced from " + XLogger::XoutsideText (sender)
                                               + ": further ones from there are not recorded");
            return;
        }
    }

    if (at == services.end())
    {
        if (services.size() >= C_maximumServices)
        {
            if (! fullLogged)
                XLogger::Xlog (XLOG_ERROR, "XBrimcastelServiceList->XhandleDatagram: " + juce::String ((int) C_maximumServices)
                                               + " services announced: further ones are not recorded");

            fullLogged = true;
            return;
        }

        at = services.insert (services.end(), juce::NetworkServiceDiscovery::Service());
        at->instanceID = announcement.instanceID;
    }

    // An instance heard from another address moves there (a unit given a new address).
    at->description = announcement.description;
    at->address = from;
    at->port = announcement.port;
    at->lastSeen = now;
}

void XBrimcastelServiceList::XremoveTimedOutServices (juce::Time now)
{
    const auto oldest = now - juce::RelativeTime::milliseconds (C_serviceTimeoutMs);
    const juce::ScopedLock lock (listLock);
    const auto gone = std::remove_if (services.begin(), services.end(), [oldest] (const auto& s) { return s.lastSeen < oldest; });

    if (gone != services.end())
    {
        fullLogged = false;
        sendersLogged.clear();
    }

    services.erase (gone, services.end());
}
