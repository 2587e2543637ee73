/*
 * Keeps one service instance with its TCP and UDP clients and passes accepted reads on to
 * listeners. The instance and the client pointers change together under C_clientLock, so the
 * getters see either a whole service or none. The listeners have a lock of their own and may be
 * registered whether or not the service runs.
 */
#include "thirdparty/X3rdPartyService.h"

#include "net/XTCPClient.h"
#include "net/XUDPClient.h"
#include "services/XCLocale.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"

std::mutex X3rdPartyService::C_clientLock;
std::unique_ptr<X3rdPartyService> X3rdPartyService::C_Singleton;
std::shared_ptr<XTCPClient> X3rdPartyService::C_tcpClient;
std::shared_ptr<XUDPClient> X3rdPartyService::C_udpClient;
juce::Array<X3rdPartyDSPServiceListener*> X3rdPartyService::C_listeners;
juce::CriticalSection X3rdPartyService::C_listenerLock;

X3rdPartyService::X3rdPartyService()
    : juce::Thread ("3rd Party Network Service")
{
}

X3rdPartyService::~X3rdPartyService()
{
    stopFlag = true;
    stopThread (10000);
}

bool X3rdPartyService::XstartService (bool runThread)
{
    // Made before the lock is taken; when a service already runs, the two are dropped without
    // having been started.
    auto tcp = std::make_shared<XTCPClient>();
    tcp->idleTimeout = C_tcpIdleLimitMs;
    auto udp = std::make_shared<XUDPClient>();

    {
        const std::lock_guard<std::mutex> lock (C_clientLock);

        if (C_Singleton != nullptr)
            return false;

        // Started while the lock is still held, so the getters cannot hand out a client that has
        // not been started.
        tcp->XstartClient();
        udp->XstartClient();
        C_tcpClient = std::move (tcp);
        C_udpClient = std::move (udp);
        C_Singleton.reset (new X3rdPartyService());

        if (runThread)
            C_Singleton->startThread();
    }

    return true;
}

void X3rdPartyService::XshutdownService()
{
    std::unique_ptr<X3rdPartyService> service;
    std::shared_ptr<XTCPClient> tcp;
    std::shared_ptr<XUDPClient> udp;

    {
        const std::lock_guard<std::mutex> lock (C_clientLock);

        if (C_Singleton == nullptr)
            return;

        // Moved out under the lock, so from here the getters answer null and a new start is
        // possible, while the wait for the thread, up to 10 seconds, holds nobody up.
        service = std::move (C_Singleton);
        tcp = std::move (C_tcpClient);
        udp = std::move (C_udpClient);
    }

    service->stopFlag = true;
    // stopThread also wakes the thread from its wait, so the idle period need not run out.
    service->stopThread (10000);
    service.reset();

    // A proxy still sending holds its own reference: it sees its send fail and frees the client.
    tcp->XstopClient();
    udp->XstopClient();
}

bool X3rdPartyService::XisRunning() noexcept
{
    const std::lock_guard<std::mutex> lock (C_clientLock);
    return C_Singleton != nullptr;
}

std::shared_ptr<XTCPClient> X3rdPartyService::XgetTCPClient()
{
    const std::lock_guard<std::mutex> lock (C_clientLock);
    return C_tcpClient;
}

std::shared_ptr<XUDPClient> X3rdPartyService::XgetUDPClient()
{
    const std::lock_guard<std::mutex> lock (C_clientLock);
    return C_udpClient;
}

void X3rdPartyService::XsetClients (XTCPClient* tcp, XUDPClient* udp)
{
    const std::lock_guard<std::mutex> lock (C_clientLock);

    if (C_Singleton != nullptr)
        return;

    // Not owned: the installer keeps them alive while installed.
    C_tcpClient = std::shared_ptr<XTCPClient> (std::shared_ptr<XTCPClient>(), tcp);
    // Sharing an empty owner gives a pointer that counts nothing and deletes nothing. A null
    // argument gives one that compares equal to null.
    C_udpClient = std::shared_ptr<XUDPClient> (std::shared_ptr<XUDPClient>(), udp);
}

void X3rdPartyService::run()
{
    const XCLocaleScope cLocale;

    stopFlag = false;

    try
    {
        while (! threadShouldExit() && ! stopFlag)
            wait (C_idleSleepMs);
    }
    catch (...)
    {
        XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->run: Exception detected! Skipping...");
    }
}

void X3rdPartyService::XaddDSPServiceListener (X3rdPartyDSPServiceListener* listener)
{
    const juce::ScopedLock sl (C_listenerLock);

    if (listener != nullptr)
        C_listeners.addIfNotAlreadyThere (listener);
}

void X3rdPartyService::XremoveDSPServiceListener (X3rdPartyDSPServiceListener* listener)
{
    const juce::ScopedLock sl (C_listenerLock);
    C_listeners.removeAllInstancesOf (listener);
}

void X3rdPartyService::XnotifyDSPDataUpdated (XDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& reply)
{
    // Held during the calls: once a removal made on another thread returns, no call to that
    // listener is still in progress.
    const juce::ScopedLock sl (C_listenerLock);
    XcallListenersLastFirst (C_listeners, [&] (X3rdPartyDSPServiceListener& l) { l.XDSP3rdPartyDataUpdated (parameter, reply); });
}
