#pragma once

#include "model/logic/XCTLTCPBlocks.h"
#include "net/QueltoBaseNetwork.h"
#include "net/XUDPClient.h"
#include "net/XUDPProtocolServers.h"

#include <memory>

/** The receiving half shared by the UDP server blocks: a server on the local port whose
    processor threads queue every datagram (cut to 1024 bytes by the server) and notify; one
    datagram leaves per evaluation. */
class XCTLUDPReceiverComponent : public XCTLNetworkReceiverComponent,
                                 public XServerListener
{
public:
    ~XCTLUDPReceiverComponent() override;

    void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override {}
    void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override {}
    void XtcpMessageHandler (int, juce::MemoryBlock&, unsigned int, juce::MemoryBlock&, unsigned int*, unsigned char*) override {}
    void XudpMessageHandler (juce::MemoryBlock& data, unsigned int length, unsigned char* flag) override;

    /** The port the server is bound to, 0 without a running server. */
    int XgetListeningPort() const;

protected:
    explicit XCTLUDPReceiverComponent (const char* ownerClass) : XCTLNetworkReceiverComponent (ownerClass), className (ownerClass) {}

    /** Opens the server on the port; false (logged) when it cannot bind. */
    bool xstartServer (int port);
    void xstopServer();

    const char* const className;
    std::unique_ptr<XUDPControllerServer> server;
};

/** UDP server and client in one: datagrams to the local port come out on Rx, Tx bytes leave
    from that port to the configured remote address, so answers come back to the block. */
class XCTLBUDPIO_CComponent : public XCTLUDPReceiverComponent
{
public:
    XCTLBUDPIO_CComponent() : XCTLUDPReceiverComponent ("XCTLBUDPIO_CComponent") {}
    ~XCTLBUDPIO_CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    bool XneedToProcessModule (bool* changedFlags) override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::String txTarget, rxTarget;
    juce::MemoryBlock txBytes, rxBytes;
    juce::String remoteIP;
    int remotePort = 1024;
    int localPort = 0;
};

/** The receiving half alone. */
class XCTLBUDPIN_CComponent : public XCTLUDPReceiverComponent
{
public:
    XCTLBUDPIN_CComponent() : XCTLUDPReceiverComponent ("XCTLBUDPIN_CComponent") {}
    ~XCTLBUDPIN_CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    bool XneedToProcessModule (bool* changedFlags) override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::String target;
    juce::MemoryBlock rxBytes;
    int port = 1024;
};

/** The sending half alone, through a pool of client sockets (from a fixed local port when one
    is set). */
class XCTLBUDPOUTCComponent : public XCTLCompilableComponent
{
public:
    XCTLBUDPOUTCComponent() = default;
    ~XCTLBUDPOUTCComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::String target;
    juce::MemoryBlock txBytes;
    juce::String ipAddress;
    int remotePort = 1024;
    int localPort = 0;

private:
    std::unique_ptr<XUDPClient> client;
};
