/*
 * Registers devices by their protocol description, sends them start-up, periodic and single
 * messages over TCP or UDP, and turns what they send back into parameter values for the listeners.
 * The static functions take C_serviceLock for reading and pass the work to the one instance, which
 * shutting down takes away under the write lock. Inside, serverLock guards the UDP servers and
 * listLock the tables and message lists; where both are needed, serverLock is taken first. A list
 * in use is marked busy, so that sending and interpreting can go on without listLock, and a list
 * taken out of its table is deleted only once it is no longer busy.
 */
#include "thirdparty/XGenericDSPService.h"

#include "definitions/XGenericProtocolDescription.h"
#include "ids/XGenericParameterID.h"
#include "net/XTCPGenericClient.h"
#include "net/XUDPClient.h"
#include "net/XUDPProtocolServers.h"
#include "services/XCLocale.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "thirdparty/XGenericMessage.h"

std::atomic<XGenericDSPService*> XGenericDSPService::C_Singleton { nullptr };
juce::ReadWriteLock XGenericDSPService::C_serviceLock;
XSharedListenerList<XGenericDSPServiceListener> XGenericDSPService::C_listeners;
std::atomic<int> XGenericDSPService::C_replyTimeoutMs { XTCPGenericClient::C_replyBudgetMs };

namespace XGenericDSPServiceDetail
{
    // Rows of the message table.
    constexpr int C_anotherProtocolRow = 236;
    // This row and the next enclose the device text in one error message: row 237, address and
    // port, row 238.
    constexpr int C_cannotConnectRow = 237;
    constexpr int C_connectionHeldRow = 238;
    constexpr int C_cannotStartUDPServerRow = 239;

    juce::String deviceText (const juce::String& ip, int port) { return ip + ":" + juce::String (port); }

    /** Start-up messages copied out of their list, so that sending needs no lock. */
    struct StartupMessages
    {
        // The two arrays run in parallel: the gap at an index belongs to the message at the same
        // index.
        juce::Array<juce::MemoryBlock> bytes;
        juce::Array<int> gaps;

        void copyFrom (const XGenericMessageProcessingList& list)
        {
            for (int i = 0; i < list.XgetCount(); ++i)
            {
                // A negative length is taken as an empty message; cast to size_t unchanged, it
                // would become a huge one.
                bytes.add (juce::MemoryBlock (list.buffers[i], (size_t) juce::jmax (0, list.lengths[i])));
                gaps.add (list.gaps[i]);
            }
        }

        bool sendThrough (XTCPGenericClient& client, const juce::String& ip, const XGenericProtocolDescription* description) const
        {
            // These pointers lead into the blocks of this object, which therefore has to stay
            // unchanged until the client's call returns.
            juce::Array<const void*> messages;
            juce::Array<unsigned int> lengths;

            for (auto& b : bytes)
            {
                messages.add (b.getData());
                lengths.add ((unsigned int) b.getSize());
            }

            return client.XsendStartupMessage (ip, description->REMOTE_PORT, description, ! description->TCP_KEEP, messages, lengths, gaps);
        }
    };
}

XGenericDSPService::XGenericDSPService()
    : juce::Thread ("Generic Control Network Service")
{
}

XGenericDSPService::~XGenericDSPService()
{
    stopFlag = true;
    stopThread (10000);
}

//==============================================================================
bool XGenericDSPService::XstartService (bool runThread)
{
    // Held to the end of the start, so callers of the static functions wait until the clients
    // exist and run.
    const juce::ScopedWriteLock lock (C_serviceLock);

    if (C_Singleton.load() != nullptr)
        return false;

    // Owned here until everything is set up, so an exception on the way frees the service. The
    // release at the end leaves C_Singleton as the one pointer to it, and XshutdownService deletes
    // it.
    auto service = std::unique_ptr<XGenericDSPService> (new XGenericDSPService());
    service->tcpClient = std::make_unique<XTCPGenericClient>();
    // A link opened without TCP_KEEP closes at the first tick in which it is idle.
    service->tcpClient->idleTimeout = 500;
    service->tcpClient->replyBudgetMs = C_replyTimeoutMs.load();
    // Added before the client starts, so that the listener is in place for the first bytes
    // received.
    service->tcpClient->XaddListener (service.get());
    service->tcpClient->XstartClient();
    service->udpClient = std::make_unique<XUDPClient>();
    service->udpClient->XstartClient();
    C_Singleton = service.get();

    if (runThread)
        service->startThread();

    service.release();
    return true;
}

void XGenericDSPService::XshutdownService()
{
    // The order matters: the instance is first made unreachable, then the links and UDP servers
    // are stopped, then the thread, and the clients last, because the thread sends through them.
    XGenericDSPService* service = nullptr;

    {
        // The write lock waits for the calls in progress, which hold the read lock. It is given
        // back before the thread is stopped: XrunCycle takes the read lock, and the thread could
        // not finish while the write lock was held.
        const juce::ScopedWriteLock lock (C_serviceLock);
        service = C_Singleton.exchange (nullptr);
    }

    if (service == nullptr)
        return;

    service->stopFlag = true;
    service->xclearAll();
    service->stopThread (10000);
    service->tcpClient->XstopClient();
    service->tcpClient->XremoveListener (service);
    service->udpClient->XstopClient();
    // Takes out the lists that were still busy when xclearAll did its own clean-up.
    service->xcleanup();
    delete service;
}

bool XGenericDSPService::XisRunning() noexcept
{
    return C_Singleton.load() != nullptr;
}

void XGenericDSPService::XaddDSPServiceListener (XGenericDSPServiceListener* listener)
{
    C_listeners.add (listener);
}

void XGenericDSPService::XremoveDSPServiceListener (XGenericDSPServiceListener* listener)
{
    C_listeners.remove (listener);
}

void XGenericDSPService::xnotify (XDSPGenericParameterID* parameter, juce::var& value, bool createProxyIfNeeded)
{
    C_listeners.callLastFirst ([&] (XGenericDSPServiceListener& l) { l.XDSPGenericDataUpdated (parameter, value, createProxyIfNeeded); });
}

juce::uint32 XGenericDSPService::XdeviceKey (const juce::String& ip, int port)
{
    // Address and port are hashed together, so two ports at one address have entries of their own
    // in the tables.
    return XGenericStringToValueTable::XtextHash (XGenericDSPServiceDetail::deviceText (ip, port));
}

//==============================================================================
bool XGenericDSPService::XregisterGenericProtocolProcessing (const juce::String& ip, const XGenericProtocolDescription* description,
                                                             XDeviceGenericParameterID* deviceParameters, juce::String& errorText)
{
    if (description == nullptr)
        return false;

    // Held during the whole registration, including the opening of the link, so the service cannot
    // be deleted meanwhile.
    const juce::ScopedReadLock lock (C_serviceLock);

    if (auto* service = C_Singleton.load())
        return service->xregister (ip, description, deviceParameters, errorText);

    XLogger::Xlog (XLOG_WARNING, "XGenericDSPService::XregisterGenericProtocolProcessing: Generic control service not running. Device at "
                                     + ip + " NOT registered!");
    // Added to the text already there, whereas xregister replaces the text when it fails.
    errorText << "Generic control service not available. Device at " << ip << " cannot be controlled yet.\n";
    return false;
}

void XGenericDSPService::XclearAllGenericProtocolProcessing()
{
    const juce::ScopedReadLock lock (C_serviceLock);

    if (auto* service = C_Singleton.load())
        service->xclearAll();
}

bool XGenericDSPService::XsendDSPTCPCommand (const XGenericProtocolDescription* description, const XGenericMessageDescription* outMessage,
                                             const XGenericMessageDescription* replyMessage, XDSPGenericParameterID* parameter,
                                             juce::Array<juce::var*>* values, juce::var& value)
{
    // Held until the reply has been dealt with. Being a read lock, it lets several threads send at
    // the same time, but a shut-down waits for them.
    const juce::ScopedReadLock lock (C_serviceLock);
    auto* service = C_Singleton.load();

    if (service == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->XsendDSPTCPCommand: TCP Client not started yet!");
        return false;
    }

    return service->xsendTCP (description, outMessage, replyMessage, parameter, values, value);
}

bool XGenericDSPService::XsendDSPUDPCommand (const XGenericProtocolDescription* description, const XGenericMessageDescription* outMessage,
                                             XDSPGenericParameterID* parameter, juce::Array<juce::var*>* values, juce::var& value)
{
    const juce::ScopedReadLock lock (C_serviceLock);
    auto* service = C_Singleton.load();

    if (service == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->XsendDSPUDPCommand: Error sending DSP outGoing UDP command. Send Aborted!");
        return false;
    }

    return service->xsendUDP (description, outMessage, parameter, values, value);
}

void XGenericDSPService::XrunCycle()
{
    // The thread comes through here too, rather than calling xcycle directly: once a shut-down has
    // cleared the pointer, a late cycle does nothing.
    const juce::ScopedReadLock lock (C_serviceLock);

    if (auto* service = C_Singleton.load())
        service->xcycle();
}

void XGenericDSPService::XcheckAndCleanupProcessingList()
{
    const juce::ScopedReadLock lock (C_serviceLock);

    if (auto* service = C_Singleton.load())
        service->xcleanup();
}

//==============================================================================
XGenericMessageProcessingList* XGenericDSPService::xcreateList (const XGenericProtocolDescription* description, const juce::String& ip,
                                                                int port, int localPort, XDeviceGenericParameterID* deviceParameters)
{
    // Callers hold listLock. The list belongs to allLists; the tables only refer to it, so taking
    // it out of a table does not delete it.
    auto* list = new XGenericMessageProcessingList (description, ip, port, localPort);
    list->parameter = std::make_unique<XDSPGenericParameterID>();
    description->XinitializeParameterIDData (list->parameter.get());

    if (deviceParameters != nullptr)
        list->parameter->XcopyFromDeviceIDObject (deviceParameters);

    // Set last, so that the address being registered stands whatever was copied from the device's
    // parameters.
    list->parameter->IP = ip;
    allLists.add (list);
    return list;
}

void XGenericDSPService::xregisterProcessingMessage (QueltoControlTransportType transport, const juce::String& ip, int port, juce::uint32 key,
                                                     const XGenericProtocolDescription* description, XDeviceGenericParameterID* deviceParameters)
{
    // The caller already holds this lock; a JUCE critical section may be entered again by the same
    // thread.
    const juce::ScopedLock lock (listLock);
    auto& table = transport == QueltoControlTransportType::TCP ? tcpProcessingLists : udpProcessingLists;

    // The first registration under a key stands, and a repeated one changes nothing.
    if (table.count (key) != 0)
        return;

    auto* list = xcreateList (description, ip, port, 0, deviceParameters);

    // Never sent: these only interpret what the device sends.
    for (auto* messageDescription : description->processMessages)
    {
        if (messageDescription == nullptr)
            continue;

        auto message = std::make_unique<XGenericMessage> (messageDescription);
        unsigned int length = 0;
        message->XgenerateMessageBuffer (length);

        // The list takes the message over only when it answers true; otherwise the unique_ptr
        // deletes it. The three -1 values stand where a periodic message has its period, start
        // offset and gap.
        if (list->XaddProcessingMessage (message.get(), -1, -1, -1))
            message.release();
    }

    table[key] = list;
}

void XGenericDSPService::xregisterPeriodicMessage (QueltoControlTransportType transport, const juce::String& ip, int port, juce::uint32 key,
                                                   const XGenericProtocolDescription* description, XDeviceGenericParameterID* deviceParameters,
                                                   int localPort)
{
    const juce::ScopedLock lock (listLock);
    const bool tcp = transport == QueltoControlTransportType::TCP;
    auto& table = tcp ? tcpPeriodicLists : udpPeriodicLists;

    if (table.count (key) != 0)
        return;

    auto* list = xcreateList (description, ip, port, localPort, deviceParameters);
    // For a device with its own UDP server this is the port the server is bound to, so a periodic
    // message can carry it; without a server it is 0.
    juce::var noValue, dynamicPort (localPort);

    // Built once from the default keys: the same bytes go out every time.
    for (auto* entry : tcp ? description->tcpPeriodicMessages : description->udpPeriodicMessages)
    {
        if (entry == nullptr || entry->message == nullptr)
            continue;

        auto message = std::make_unique<XGenericMessage> (entry->message);
        int sequence = 0;
        unsigned int length = 0;

        // A message that cannot be filled in or built is left out, and the others are still
        // registered.
        if (! message->XloadMessageParamID (list->parameter.get(), nullptr, noValue, dynamicPort, sequence)
            || message->XgenerateMessageBuffer (length) == nullptr)
            continue;

        if (list->XaddProcessingMessage (message.get(), entry->PERIODIC_TIME, entry->MSG_START_OFFSET, entry->MSG_SEND_GAP))
            message.release();
    }

    table[key] = list;
}

// Starts the device's own UDP server and enters it in the tables. The caller holds serverLock and
// listLock. The key is made from the port in the description, while boundPort receives the port
// the server really has; the two differ when the description says 0.
bool XGenericDSPService::xstartUDPServer (const juce::String& ip, const XGenericProtocolDescription& description,
                                          XDeviceGenericParameterID* deviceParameters, juce::uint32& key, int& boundPort,
                                          juce::String& errorText)
{
    using namespace XGenericDSPServiceDetail;
    key = XdeviceKey (ip, description.UDP_SERVER_PORT);

    const auto fail = [&]
    {
        errorText = XLiteral::XgetLiteral (C_cannotStartUDPServerRow) + deviceText (ip, description.UDP_SERVER_PORT);
        return false;
    };

    // The key includes the address, so this refuses a second server for the same device and port,
    // not the same port number for another address.
    if (udpServerPorts.count (key) != 0 || udpServers.count (key) != 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericDSPService::xstartUDPServer: *** UDP port already used" + juce::String (description.UDP_SERVER_PORT));
        return fail();
    }

    bool ok = false;
    auto server = std::make_unique<XUDPGenericServer> (description.UDP_SERVER_PORT, ok);

    if (! ok)
        return fail();

    boundPort = server->XgetPort();
    server->XsetPeerLabel (ip);
    server->XsetDescription (&description);
    server->XaddGenericListener (this);
    // A datagram that arrives at once waits in XgenericMessageHandler for listLock, which
    // xregister holds until the tables below are filled.
    server->startThread();

    // The first server bound to a port keeps the entry, and messages sent by local port go through
    // that one.
    if (udpServersByPort.count (boundPort) == 0)
        udpServersByPort[boundPort] = server.get();

    udpServers[key] = std::move (server);

    const juce::ScopedLock lock (listLock);
    udpServerPorts[key] = boundPort;
    // The server hands its datagrams on under the port it is bound to.
    udpDeliveryKeys[XdeviceKey (ip, boundPort)] = key;
    udpDevices[key] = &description;
    udpSequenceNumbers[key] = 0;
    xregisterProcessingMessage (QueltoControlTransportType::UDP, ip, description.UDP_SERVER_PORT, key, &description, deviceParameters);
    return true;
}

// Works in two steps: the tables are filled under both locks, then the TCP start-up is sent with
// neither held. Registering a TCP device again with the same description succeeds without a second
// start-up. A UDP device with its own server is refused the second time, because its port is
// already in use.
bool XGenericDSPService::xregister (const juce::String& ip, const XGenericProtocolDescription* description,
                                    XDeviceGenericParameterID* deviceParameters, juce::String& errorText)
{
    using namespace XGenericDSPServiceDetail;
    StartupMessages startup;
    const int remotePort = description->REMOTE_PORT;
    const auto tcpKey = XdeviceKey (ip, remotePort);
    bool sendStartup = false;

    {
        const juce::ScopedLock servers (serverLock);
        const juce::ScopedLock lists (listLock);
        juce::uint32 udpKey = 0;
        int localPort = 0;

        if (description->NEED_UDP_SERVER && ! xstartUDPServer (ip, *description, deviceParameters, udpKey, localPort, errorText))
            return false;

        if (description->TRANSPORT == X_TRANSPORT_UDP)
        {
            // A device without its own server is keyed by its address and remote port.
            const auto key = description->NEED_UDP_SERVER ? udpKey : tcpKey;
            xregisterPeriodicMessage (QueltoControlTransportType::UDP, ip, remotePort, key, description, deviceParameters, localPort);
        }
        else if (description->TRANSPORT == X_TRANSPORT_TCP)
        {
            const auto existing = tcpDevices.find (tcpKey);

            // Descriptions are compared by address, not by content. The tables keep the bare
            // pointer, so a description has to live as long as its device is registered.
            if (existing != tcpDevices.end() && existing->second != description)
            {
                XLogger::Xlog (XLOG_ERROR, "XGenericDSPService::XregisterGenericProtocolProcessing: *** multiple TCP protocol registered to same IP address:"
                                               + deviceText (ip, remotePort));
                errorText = XLiteral::XgetLiteral (C_anotherProtocolRow) + ip;
                return false;
            }

            if (existing == tcpDevices.end())
            {
                tcpDevices[tcpKey] = description;
                tcpSequenceNumbers[tcpKey] = 0;
                xregisterProcessingMessage (QueltoControlTransportType::TCP, ip, remotePort, tcpKey, description, deviceParameters);

                if (tcpStartLists.count (tcpKey) == 0)
                {
                    auto* list = xcreateList (description, ip, remotePort, 0, deviceParameters);
                    // One number runs through all the start-up messages, each going on from where
                    // the one before left it, and is stored afterwards so that later commands
                    // continue from there. Periodic messages begin at 0 each.
                    int sequence = tcpSequenceNumbers[tcpKey];
                    juce::var noValue, noPort;

                    for (auto* entry : description->tcpStartMessages)
                    {
                        if (entry == nullptr || entry->message == nullptr)
                            continue;

                        auto message = std::make_unique<XGenericMessage> (entry->message);
                        unsigned int length = 0;

                        if (! message->XloadMessageParamID (list->parameter.get(), nullptr, noValue, noPort, sequence)
                            || message->XgenerateMessageBuffer (length) == nullptr)
                            continue;

                        if (list->XaddProcessingMessage (message.get(), -1, entry->MSG_START_OFFSET, entry->MSG_SEND_GAP))
                            message.release();
                    }

                    tcpStartLists[tcpKey] = list;
                    tcpSequenceNumbers[tcpKey] = sequence;
                }

                xregisterPeriodicMessage (QueltoControlTransportType::TCP, ip, remotePort, tcpKey, description, deviceParameters, localPort);
                // Copied while listLock is held; the sending below then works on its own bytes,
                // even if the list is taken out meanwhile.
                startup.copyFrom (*tcpStartLists[tcpKey]);
                sendStartup = true;
            }
        }

        // Lets xsendPeriodic work again after a clear-all, which switches it off.
        active = true;
    }

    // The link opens (and the start-up goes out) without a service lock held: the
    // connection's reader may be delivering meanwhile.
    if (sendStartup && ! startup.sendThrough (*tcpClient, ip, description))
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->XregisterGenericProtocolProcessing: Error sending TCP Startup message! Skipping");
        errorText = XLiteral::XgetLiteral (C_cannotConnectRow) + deviceText (ip, remotePort)
                  + XLiteral::XgetLiteral (C_connectionHeldRow);
        tcpClient->XreleaseConnection (ip, remotePort, description);
        // A link that never started is not registered: a later registration tries again.
        xtakeOutDevice (tcpKey);
        return false;
    }

    return true;
}

// Undoes the TCP part of a registration; the UDP tables are not touched. The lists are flagged
// rather than deleted, because another thread may be sending from one or interpreting with it;
// xcleanup removes them later. Tables without the key are passed over.
void XGenericDSPService::xtakeOutDevice (juce::uint32 tcpKey)
{
    const juce::ScopedLock lock (listLock);

    for (auto* table : { &tcpProcessingLists, &tcpStartLists, &tcpPeriodicLists })
    {
        const auto found = table->find (tcpKey);

        if (found != table->end())
        {
            found->second->removeFlag = true;
            table->erase (found);
        }
    }

    tcpDevices.erase (tcpKey);
    tcpSequenceNumbers.erase (tcpKey);
}

//==============================================================================
void XGenericDSPService::xclearAll()
{
    {
        // Switched off first, so that no new periodic round starts while the links and servers go
        // down. A round that has already taken its lists still finishes them.
        const juce::ScopedLock lock (listLock);
        active = false;
    }

    // The links go at once, not at the next tick: the pushes that follow a clear-all open
    // them anew with their start-up messages.
    tcpClient->XdropAllConnections();

    // Waits for a UDP send in progress, since the senders hold this lock while they use a server.
    const juce::ScopedLock servers (serverLock);

    // Stopped without the list lock: a server's delivery in progress takes it.
    for (auto& entry : udpServers)
    {
        entry.second->XstopServer();
        XNetworkUtility::XstopThread (*entry.second, 120000);
    }

    // Until udpServersByPort is cleared below, it still points to the servers deleted here.
    // serverLock, which is held wherever that table is searched, keeps those pointers from being
    // used.
    udpServers.clear();

    {
        const juce::ScopedLock lock (listLock);
        udpServerPorts.clear();
        udpServersByPort.clear();
        udpDeliveryKeys.clear();

        for (auto* table : { &tcpProcessingLists, &tcpStartLists, &tcpPeriodicLists, &udpProcessingLists, &udpPeriodicLists })
        {
            for (auto& entry : *table)
                entry.second->removeFlag = true;

            table->clear();
        }

        tcpDevices.clear();
        udpDevices.clear();
        tcpSequenceNumbers.clear();
        udpSequenceNumbers.clear();
    }

    xcleanup();
}

// Removes the lists that no table refers to and no thread is using. A list is marked busy only
// under listLock and only when found through a table, so one that is flagged and idle cannot be
// taken up again. The loop runs backwards because a removal shifts the entries behind it.
void XGenericDSPService::xcleanup()
{
    const juce::ScopedLock lock (listLock);

    for (int i = allLists.size(); --i >= 0;)
    {
        auto* list = allLists.getUnchecked (i);

        if (list->removeFlag && ! list->busy)
            allLists.remove (i);
    }
}

//==============================================================================
void XGenericDSPService::run()
{
    const XCLocaleScope cLocale;

    stopFlag = false;

    try
    {
        // Either signal ends the loop: stopFlag from the service or the thread's own exit request.
        // stopThread also wakes the wait, so a shut-down need not sit out a cycle.
        while (! threadShouldExit() && ! stopFlag)
        {
            wait (C_cycleMs);
            XrunCycle();
        }
    }
    catch (...)
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->run: Exception detected! Skipping...");
    }
}

// One round of the thread: TCP messages, UDP messages, and now and then a clean-up. The timer adds
// up nominal cycle lengths, so time spent sending is not counted. With a cycle of 100 and a period
// of 1000, ten cycles after a clean-up count up to 1000 and the eleventh cleans.
void XGenericDSPService::xcycle()
{
    xsendPeriodic (true);
    xsendPeriodic (false);

    if (cleanupTimer >= C_cleanupPeriodMs)
    {
        xcleanup();
        cleanupTimer = 0;
    }
    else
    {
        cleanupTimer += C_cycleMs;
    }
}

// Sends the messages that are due, in two steps: the idle lists are marked busy under listLock,
// then sent from without it, so a slow link does not hold up registrations or incoming data. The
// buffers can be read unlocked because messages are added to a list only before it enters its
// table.
void XGenericDSPService::xsendPeriodic (bool tcp)
{
    juce::Array<XGenericMessageProcessingList*> taken;

    {
        const juce::ScopedLock lock (listLock);

        if (! active || (tcp ? tcpClient == nullptr : udpClient == nullptr))
            return;

        for (auto& entry : tcp ? tcpPeriodicLists : udpPeriodicLists)
        {
            auto* list = entry.second;

            // A list that another call is still sending from is left to that call.
            if (! list->busy)
            {
                list->busy = true;
                taken.add (list);
            }
        }
    }

    for (auto* list : taken)
    {
        // Held through a pointer because UDP alone needs it. It covers the whole list, gaps
        // included, so xclearAll cannot delete the server in the middle, and it is given back
        // between lists.
        std::unique_ptr<juce::ScopedLock> servers;
        XUDPGenericServer* server = nullptr;

        if (! tcp)
        {
            servers = std::make_unique<juce::ScopedLock> (serverLock);

            // A list with a local port is sent through the server bound to that port. When there
            // is none, the shared client sends and is given the port number.
            if (list->localPort > 0)
            {
                const juce::ScopedLock lock (listLock);
                const auto found = udpServersByPort.find (list->localPort);
                server = found != udpServersByPort.end() ? found->second : nullptr;
            }
        }

        for (int i = 0; i < list->XgetCount(); ++i)
        {
            if (! list->XisTimeout (i))
                continue;

            const auto* bytes = list->buffers[i];
            const auto length = (unsigned int) list->lengths[i];

            if (tcp)
                tcpClient->XsendMessage (list->ip, list->port, list->description, false, bytes, length);
            else if (server != nullptr)
                server->XsendMessage (list->ip, list->port, bytes, length);
            else
                udpClient->XsendMessage (list->ip, list->port, list->localPort, bytes, length);

            // The pause follows a message that was really sent, and not the last one in the list.
            // Three due messages with gaps of 20 take two pauses, 40 ms together; if only the
            // second is due, there is one of 20.
            if (list->gaps[i] > 0 && i < list->XgetCount() - 1)
                juce::Thread::sleep (list->gaps[i]);
        }

        // The last use of the list: from here xcleanup may delete it if it was flagged meanwhile.
        list->busy = false;
    }
}

//==============================================================================
void XGenericDSPService::XgenericMessageHandler (QueltoControlTransportType transport, const juce::String& ip, int port,
                                                 const unsigned char* data, unsigned int length)
{
    // Receives the bytes that came from a device, finds its description and processing list, and
    // tells the listeners the values read. The listeners are called without listLock; the busy
    // mark keeps the list alive instead.
    auto key = XdeviceKey (ip, port);
    const XGenericProtocolDescription* description = nullptr;
    XGenericMessageProcessingList* list = nullptr;

    {
        const juce::ScopedLock lock (listLock);
        const bool udp = transport == QueltoControlTransportType::UDP;

        // Only UDP needs this step: a server reports its bound port, while the tables may be keyed
        // by another one.
        if (udp)
        {
            const auto alias = udpDeliveryKeys.find (key);

            if (alias != udpDeliveryKeys.end())
                key = alias->second;
        }

        auto& devices = udp ? udpDevices : tcpDevices;
        auto& lists = udp ? udpProcessingLists : tcpProcessingLists;
        const auto foundDevice = devices.find (key);
        const auto foundList = lists.find (key);

        // Bytes from an unregistered device are not interpreted, nor are bytes for a list in use:
        // its messages and its one parameter object serve a single delivery at a time.
        if (foundDevice == devices.end() || foundList == lists.end() || foundList->second->parameter == nullptr || foundList->second->busy)
            return;

        description = foundDevice->second;
        list = foundList->second;
        list->busy = true;
    }

    auto* parameter = list->parameter.get();
    // The parameter object is used again for each delivery, so it is set up anew from the
    // description before the device's address goes in.
    description->XinitializeParameterIDData (parameter);
    parameter->XsetDevicePhysicalID ((juce::uint64) XUtility::XconvertStringToIPAddress (ip));

    if (description->MV_SPECIAL_HANDLE)
    {
        XGenericMessage::XprocessMVMessage (parameter, data, length,
                                            [parameter] (juce::var& value) { xnotify (parameter, value, false); });
    }
    else
    {
        // The first message that accepts the bytes ends the search, even when its proxies give no
        // value. If two descriptions fit the same bytes, their order in the list decides.
        for (auto* message : list->messages)
        {
            if (stopFlag)
                break;

            if (message == nullptr || message->XgetDescription() == nullptr || ! message->XinterpretMessageBuffer (data, (int) length))
                continue;

            for (auto* proxy : message->XgetDescription()->processingProxies)
            {
                juce::var value;

                // One message may carry values for several parameters. A void value means that
                // nothing was read for this proxy, and no listener is called for it.
                if (proxy != nullptr && message->XreadMessageProxyParam (proxy, parameter, value) && ! value.isVoid())
                {
                    // The proxies share one parameter object, so its key is made again after each
                    // read and before the listeners see it.
                    parameter->XregenerateProxyKey();
                    xnotify (parameter, value, proxy->CREATE_PROXY_IF_NEEDED);
                }
            }

            break;
        }
    }

    list->busy = false;
}

//==============================================================================
bool XGenericDSPService::xsendTCP (const XGenericProtocolDescription* description, const XGenericMessageDescription* outMessage,
                                   const XGenericMessageDescription* replyMessage, XDSPGenericParameterID* parameter,
                                   juce::Array<juce::var*>* values, juce::var& value)
{
    using namespace XGenericDSPServiceDetail;

    // Sends one command and, when a reply is described, waits for it and tells the listeners the
    // values in it. The message is built and sent without listLock: what is needed from the
    // tables, the sequence number and the start-up messages, is copied out first.
    if (description == nullptr || parameter == nullptr)
        return false;

    // A reference into the caller's parameter, which therefore has to keep its address until the
    // call ends.
    const auto& ip = parameter->IP;
    const int remotePort = description->REMOTE_PORT;
    const auto key = XdeviceKey (ip, remotePort);
    int sequence = 0;
    StartupMessages startup;
    bool hasStartup = false;

    {
        const juce::ScopedLock lock (listLock);

        // A TCP command needs a registered device, whereas xsendUDP sends without one.
        if (tcpDevices.count (key) == 0)
        {
            XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->XsendDSPTCPCommand: Protocol not registered yet, skipping TCP out message!");
            return false;
        }

        sequence = tcpSequenceNumbers[key];
        const auto start = tcpStartLists.find (key);

        if ((hasStartup = start != tcpStartLists.end()))
            startup.copyFrom (*start->second);
    }

    // Declared outside the block below because bytes comes from this message and is still used by
    // the sends further down. Without an outMessage, bytes stays null and length 0.
    std::unique_ptr<XGenericMessage> out;
    const unsigned char* bytes = nullptr;
    unsigned int length = 0;

    if (outMessage != nullptr)
    {
        const int before = sequence;
        juce::var noPort;
        out = std::make_unique<XGenericMessage> (outMessage);

        if (! out->XloadMessageParamID (parameter, values, value, noPort, sequence) || (bytes = out->XgenerateMessageBuffer (length)) == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->XsendDSPTCPCommand: Error preparing out Message. Aborted!");
            return false;
        }

        if (sequence != before)
        {
            const juce::ScopedLock lock (listLock);

            // The device may have been taken out while the message was built; writing through the
            // brackets would then put its entry back.
            if (tcpSequenceNumbers.count (key) != 0)
                tcpSequenceNumbers[key] = sequence;
        }
    }

    // Start-up messages go out only when the link has to be opened anew.
    if (hasStartup && ! startup.sendThrough (*tcpClient, ip, description))
        XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->XsendDSPReadCommand: Error sending TCP Startup message! Skipping");

    if (replyMessage == nullptr)
    {
        if (! tcpClient->XsendMessage (ip, remotePort, description, ! description->TCP_KEEP, bytes, length))
        {
            XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->XsendDSPReadCommand: Error sending DSP outGoing TCP command. Send Aborted!");
            return false;
        }

        return true;
    }

    // Without a frame the reply's description tells how far it goes: a device that pauses
    // mid-way (a full segment, then the rest) is waited for.
    XGenericMessage reply (replyMessage);
    juce::MemoryBlock replyBytes;
    const auto wantsMore = [&reply] (const unsigned char* held, int count) { return reply.XbytesStillWanted (held, count) > 0; };
    const int replyLength = tcpClient->XsendMessageAndGetReply (ip, remotePort, description, ! description->TCP_KEEP, bytes, length,
                                                                replyBytes, wantsMore);

    // No reply at all, and a reply that does not fit its description, both count as failure.
    if (replyLength <= 0 || ! reply.XinterpretMessageBuffer (replyBytes.getData(), replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->XsendDSPTCPCommand: Error reading back message. Aborted!");
        return false;
    }

    // Reading the reply works on a copy, so the caller's parameter keeps its identity while each
    // proxy writes its own into the copy.
    XDSPGenericParameterID copy;
    copy.XcopyFromIDObject (parameter);

    for (auto* proxy : replyMessage->processingProxies)
    {
        juce::var replied;

        if (proxy != nullptr && reply.XreadMessageProxyParam (proxy, &copy, replied) && ! replied.isVoid())
        {
            copy.XsetDevicePhysicalID ((juce::uint64) XUtility::XconvertStringToIPAddress (copy.IP));
            copy.XregenerateProxyKey();
            xnotify (&copy, replied, false);
        }
    }

    // Reached once the reply could be interpreted, even if no proxy found a value in it.
    return true;
}

// Sends one command without waiting for an answer. An answer comes in later through the device's
// server, if it has one, and XgenericMessageHandler. The device need not be registered: with no
// stored sequence number, counting starts at 0.
bool XGenericDSPService::xsendUDP (const XGenericProtocolDescription* description, const XGenericMessageDescription* outMessage,
                                   XDSPGenericParameterID* parameter, juce::Array<juce::var*>* values, juce::var& value)
{
    const auto refuse = []
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->XsendDSPUDPCommand: Error sending DSP outGoing UDP command. Send Aborted!");
        return false;
    };

    if (outMessage == nullptr || description == nullptr || parameter == nullptr)
        return refuse();

    const auto& ip = parameter->IP;
    // The same choice of port as in xregister, so that the key finds the entries made there.
    const auto key = XdeviceKey (ip, description->NEED_UDP_SERVER ? description->UDP_SERVER_PORT : description->REMOTE_PORT);
    int sequence = 0;
    int localPort = description->LOCAL_UDP_PORT;

    {
        const juce::ScopedLock lock (listLock);
        const auto found = udpSequenceNumbers.find (key);
        sequence = found != udpSequenceNumbers.end() ? found->second : 0;

        // A local port given in the description is kept. Otherwise, when the server's port was
        // left open, the port it is bound to is used: with both numbers 0 and a server on 50123,
        // localPort becomes 50123 and the message goes out through that server.
        if (description->NEED_UDP_SERVER && description->UDP_SERVER_PORT == 0 && localPort == 0)
        {
            const auto bound = udpServerPorts.find (key);
            localPort = bound != udpServerPorts.end() ? bound->second : 0;
        }
    }

    // The dynamic-port field tells the device where its answers go: the port sent from.
    const int before = sequence;
    juce::var dynamicPort (localPort);
    XGenericMessage out (outMessage);
    unsigned int length = 0;
    const unsigned char* bytes = nullptr;

    if (! out.XloadMessageParamID (parameter, values, value, dynamicPort, sequence) || (bytes = out.XgenerateMessageBuffer (length)) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericDSPService->XsendDSPUDPCommand: Error preparing out Message. Aborted!");
        return false;
    }

    if (sequence != before)
    {
        const juce::ScopedLock lock (listLock);
        // Written without looking for an entry first: a device without its own server has none
        // until its first numbered message creates it.
        udpSequenceNumbers[key] = sequence;
    }

    // Held until the message is sent, so that xclearAll cannot delete the server between finding
    // and using it.
    const juce::ScopedLock servers (serverLock);
    XUDPGenericServer* server = nullptr;

    if (localPort > 0)
    {
        const juce::ScopedLock lock (listLock);
        const auto found = udpServersByPort.find (localPort);
        server = found != udpServersByPort.end() ? found->second : nullptr;
    }

    // The client reports a sent message with 1, so anything else counts as a failure and is logged
    // by refuse.
    const bool sent = server != nullptr ? server->XsendMessage (ip, description->REMOTE_PORT, bytes, length)
                                        : udpClient->XsendMessage (ip, description->REMOTE_PORT, localPort, bytes, length) == 1;
    return sent || refuse();
}
