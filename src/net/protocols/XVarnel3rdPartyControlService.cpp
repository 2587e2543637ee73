/*
 * Takes in TCP connections from outside controllers, numbers them and passes their messages to the
 * registered listeners, whose answer it copies into the reply block. XopenServer builds the
 * server, which then reports back through the three Xtcp handlers. The create and remove handlers
 * share the connection map and the ID allocator under connectionLock. The service's own thread
 * does no network work; it waits until told to stop.
 */
#include "net/protocols/XVarnel3rdPartyControlService.h"

#include "net/XTCPProcessor.h"
#include "net/XTCPServer.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"

const juce::String XVarnel3rdPartyControlService::C_broadcastAddress ("255.255.255.255");

XVarnel3rdPartyControlService::XVarnel3rdPartyControlService()
    : juce::Thread ("Varnel 3rd Party Control Service")
{
}

XVarnel3rdPartyControlService::~XVarnel3rdPartyControlService()
{
    if (server != nullptr)
    {
        // The service unregisters before the server stops, so connections closed by the shutdown
        // are not reported to an object that is being destroyed.
        server->XremoveServerListener (this);
        server->XstopServer();
        XNetworkUtility::XstopThread (*server, 10000);
    }

    XNetworkUtility::XstopThread (*this, 10000);
}

bool XVarnel3rdPartyControlService::XopenServer (int& port)
{
    bool ok = false;
    auto opened = std::make_unique<XTCPServer> (port, XNetworkProtocol::Varnel3rdPartyControl, ok);

    if (! ok)
        return false;

    // The listener is in place before the thread starts, so the first connection cannot arrive
    // unheard.
    opened->XaddServerListener (this);
    port = opened->XgetPort();
    opened->startThread();
    server = std::move (opened);
    return true;
}

void XVarnel3rdPartyControlService::run()
{
    const XCLocaleScope cLocale;

    stopRequested = false;

    try
    {
        while (! threadShouldExit() && ! stopRequested)
            wait (100);
    }
    catch (...)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnel3rdPartyControlService->run: Exception detected! Skipping...");
    }
}

void XVarnel3rdPartyControlService::XtcpConnectionCreatedHandler (XTCPProcessor* processor, int)
{
    if (processor == nullptr)
        return;

    const juce::ScopedLock lock (connectionLock);

    for (const auto& entry : connections)
    {
        if (entry.second == processor)
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnel3rdPartyControlService::XtcpConnectionCreatedHandler: duplicate TCP connection detected. ignore this new one!");
            return;
        }
    }

    const auto id = connectionIDs.XnextID (processor);

    // An ID of 0 means the allocator had none to give; one still in the map is refused too, as
    // storing it would overwrite a live entry.
    if (id == 0 || connections.count ((juce::int32) id) > 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnel3rdPartyControlService::XtcpConnectionCreatedHandler: Cannot obtain next unique ID. ignore this connection");
        return;
    }

    // The removal handler finds the map entry through this ID, so it is set before the listeners
    // hear of the connection.
    processor->connectionID = (int) id;
    connections[(juce::int32) id] = processor;
    listeners.Xcall ([id] (XVarnel3rdPartyControlListener& l) { l.XcontrolConnectionCreated (id); });
}

void XVarnel3rdPartyControlService::XtcpConnectionRemovedHandler (XTCPProcessor* processor, int)
{
    if (processor == nullptr)
        return;

    const juce::ScopedLock lock (connectionLock);
    const auto id = (juce::int32) processor->connectionID.load();

    // An ID of -1 (a connection refused at accept time) is not one of the allocator's.
    if (id > 0)
        connectionIDs.XreleaseID ((juce::uint32) id);

    if (connections.count (id) == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::XtcpConnectionRemovedHandler: Cannot location connection to remote. Ignore!");
        return;
    }

    listeners.Xcall ([id] (XVarnel3rdPartyControlListener& l) { l.XcontrolConnectionRemoved ((juce::uint32) id); });
    connections.erase (id);
}

void XVarnel3rdPartyControlService::XtcpMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                                                        juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char*)
{
    // The stated length is cut to the block's real size: 50 for a block of 20 bytes passes 20 on.
    length = (unsigned int) juce::jmin ((size_t) length, request.getSize());
    unsigned char buffer[C_replyCapacity];
    juce::uint32 answered = 0;

    listeners.Xcall ([&] (XVarnel3rdPartyControlListener& l)
    {
        l.XcontrolMessageReceived ((juce::uint32) connectionID, static_cast<const unsigned char*> (request.getData()), length, buffer,
                                   C_replyCapacity, answered);
    });

    if (answered > C_replyCapacity)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnel3rdPartyControlService::XtcpMessageHandler: reply message larger than provided buffer");

        // Nothing goes out: the processor's reply block may still hold an earlier answer.
        if (replyLength != nullptr)
            *replyLength = 0;

        return;
    }

    // The block grows but does not shrink, so replyLength tells how much of it counts: a 12-byte
    // answer leaves a 300-byte block at 300.
    if (reply.getSize() < answered)
        reply.setSize (answered);

    if (answered > 0)
        reply.copyFrom (buffer, 0, answered);

    if (replyLength != nullptr)
        *replyLength = answered;
}
