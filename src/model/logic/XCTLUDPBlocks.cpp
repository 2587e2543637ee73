#include "model/logic/XCTLUDPBlocks.h"

#include "net/XUDPClient.h"
#include "net/XUDPProtocolServers.h"
#include "services/XLogger.h"

XCTLUDPReceiverComponent::~XCTLUDPReceiverComponent()
{
    xstopServer();
}

bool XCTLUDPReceiverComponent::xstartServer (int port)
{
    bool bound = false;
    server = std::make_unique<XUDPControllerServer> (port, bound);

    if (! bound)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String (className) + "::XinitializeProcessControl: Error setting up UDP Server Port : " + juce::String (port));
        return false;
    }

    server->XaddServerListener (this);
    server->startThread();
    return true;
}

void XCTLUDPReceiverComponent::xstopServer()
{
    if (server != nullptr)
    {
        // Processor threads may still be delivering: deleting the server cuts them off (it
        // waits for deliveries in progress), so the listener list is left to die with it
        // rather than changed under them.
        server->XstopServer();
        XNetworkUtility::XstopThread (*server, 120000);
        server.reset();
    }

    receiveQueue.Xclear();
}

int XCTLUDPReceiverComponent::XgetListeningPort() const
{
    return server != nullptr && server->isThreadRunning() ? server->XgetPort() : 0;
}

void XCTLUDPReceiverComponent::XudpMessageHandler (juce::MemoryBlock& data, unsigned int length, unsigned char* flag)
{
    xqueueReceived (data.getData(), juce::jmin ((size_t) length, data.getSize()));

    if (flag != nullptr)
        *flag = 0;
}

//==============================================================================
XCTLBUDPIO_CComponent::~XCTLBUDPIO_CComponent()
{
    XCTLBUDPIO_CComponent::XcleanupProcessControl();
}

void XCTLBUDPIO_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    txTarget = xtarget (9, 255, 0);
    rxTarget = xtarget (9, 255, 1);
    remoteIP = xstartValue (0, 255, 2).toString();
    remotePort = xasInteger (xstartValue (0, 255, 3));
    localPort = xasInteger (xstartValue (0, 255, 4));

    if (localPort <= 0 || xstartServer (localPort))
        xsetUpdatePending();
}

void XCTLBUDPIO_CComponent::XcleanupProcessControl()
{
    txTarget = rxTarget = {};
    txBytes.reset();
    rxBytes.reset();
    remoteIP = {};
    remotePort = 1024;
    localPort = 0;
    xstopServer();
}

bool XCTLBUDPIO_CComponent::XneedToProcessModule (bool* changedFlags)
{
    const juce::ScopedLock lock (receiveQueue.XgetLock());
    return ! receiveQueue.XisEmpty() || updatePending || xanyInputChanged (changedFlags);
}

void XCTLBUDPIO_CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int tx = xin (0);

    if (XgetTableInputCount() > 0 && e.XisValid (tx) && e.XisChanged (tx))
    {
        if (auto* bytes = xasBytes (e.Xvalue (tx)))
        {
            txBytes = *bytes;
            e.Xappend (&txTarget, xbinaryText (txBytes));

            if (server != nullptr && txBytes.getSize() > 0
                && ! server->XsendMessage (remoteIP, remotePort, static_cast<const unsigned char*> (txBytes.getData()),
                                           (unsigned int) txBytes.getSize()))
                XLogger::Xlog (XLOG_ERROR, "XCTLBUDPIO_CComponent::XprocessControlModule: Error sending UDP message to remote " + remoteIP
                                               + ":" + juce::String (remotePort));
        }
    }

    xreleaseOneReceived (e, rxBytes, rxTarget);
    xfinishEvaluation();
}

//==============================================================================
XCTLBUDPIN_CComponent::~XCTLBUDPIN_CComponent()
{
    XCTLBUDPIN_CComponent::XcleanupProcessControl();
}

void XCTLBUDPIN_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    target = xtarget (9, 255, 0);
    port = xasInteger (xstartValue (0, 255, 1));

    if (port <= 0 || xstartServer (port))
        xsetUpdatePending();
}

void XCTLBUDPIN_CComponent::XcleanupProcessControl()
{
    target = {};
    rxBytes.reset();
    port = 1024;
    xstopServer();
}

bool XCTLBUDPIN_CComponent::XneedToProcessModule (bool*)
{
    return ! receiveQueue.XisEmpty();
}

void XCTLBUDPIN_CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    xreleaseOneReceived (e, rxBytes, target);
    xfinishEvaluation();
}

//==============================================================================
XCTLBUDPOUTCComponent::~XCTLBUDPOUTCComponent()
{
    XCTLBUDPOUTCComponent::XcleanupProcessControl();
}

void XCTLBUDPOUTCComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    target = xtarget (9, 255, 0);
    ipAddress = xstartValue (0, 255, 1).toString();
    remotePort = xasInteger (xstartValue (0, 255, 2));
    localPort = xasInteger (xstartValue (0, 255, 3));

    if (ipAddress.isEmpty() || remotePort <= 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLBUDPOUTCComponent::XinitializeProcessControl: Empty IP address or invalid port. Port : " + juce::String (remotePort));
        return;
    }

    client = std::make_unique<XUDPClient>();
    client->XstartClient();
    xsetUpdatePending();
}

void XCTLBUDPOUTCComponent::XcleanupProcessControl()
{
    target = {};
    txBytes.reset();
    ipAddress = {};
    remotePort = 1024;
    localPort = 0;

    if (client != nullptr)
    {
        client->XstopClient();
        client.reset();
    }
}

void XCTLBUDPOUTCComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int tx = xin (0);

    if (XgetTableInputCount() > 0 && e.XisValid (tx) && e.XisChanged (tx))
    {
        if (auto* bytes = xasBytes (e.Xvalue (tx)))
        {
            txBytes = *bytes;
            e.Xappend (&target, xbinaryText (txBytes));

            if (client != nullptr && client->XsendMessage (ipAddress, remotePort, localPort, txBytes.getData(), (unsigned int) txBytes.getSize()) == 0)
                XLogger::Xlog (XLOG_ERROR, "XCTLBUDPOUTCComponent::XprocessControlModule: Error sending UDP message to remote " + ipAddress
                                               + ":" + juce::String (remotePort));
        }
    }

    xfinishEvaluation();
}
