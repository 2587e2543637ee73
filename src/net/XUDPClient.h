#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/XNetworkTimerManager.h"
#include "net/XSocketIO.h"

#include <atomic>
#include <map>
#include <memory>

/** One pooled, bound datagram socket: broadcasting and port sharing enabled. */
class XUDPClientConnection : public XConnectionUseCount
{
public:
    XUDPClientConnection (const juce::String& remoteIP, const juce::String& interfaceIP, int remotePort, int localPort);
    ~XUDPClientConnection();

    /** Sends one datagram of at most C_maximumDatagram bytes; false (with the connection made
        inactive) when the socket fails. */
    bool XsendMessage (const void* data, unsigned int length);

    /** Closes the socket and makes the connection inactive. */
    void xclose();

    const juce::String remoteIP;
    const juce::String interfaceIP;
    const int remotePort;
    std::unique_ptr<XDatagramSocket> socket;
    std::atomic<int> idleTime { 0 };
    std::atomic<bool> active { false };
    juce::CriticalSection connectionLock;

    static constexpr unsigned int C_maximumDatagram = 2048;

    static const juce::String C_broadcastIP;
    static const juce::String C_emptyInterfaceIP;

private:
    JUCE_DECLARE_NON_COPYABLE (XUDPClientConnection)
};

//==============================================================================
/** Pool of bound UDP sockets for sending: discovery and command broadcasts, device commands,
    test datagrams and user-defined messages. A socket is identified by remote address,
    interface address, remote port and local port; created on first use, closed by the tick
    after the idle time-out. Replies are received by the UDP servers. */
class XUDPClient : public XNetworkTimerListener
{
public:
    XUDPClient();
    ~XUDPClient() override;

    void XstartClient();

    /** Refuses new sends, waits until no socket is in use and frees them all. */
    void XstopClient();

    /** 1 when sent, 0 otherwise. Local port 0 binds any free port. */
    int XsendMessage (const juce::String& remoteIP, int remotePort, int localPort, const void* data, unsigned int length);

    /** The same from a socket bound to the given local interface and interfaceLocalPort. */
    int XsendMessageToInterface (const juce::String& remoteIP, const juce::String& interfaceIP, int remotePort,
                                 const void* data, unsigned int length);

    void XtimerCallback() override;

    int XgetConnectionCount() const;

    std::atomic<int> idleTimeout { 2000 };
    /** Local port of XsendMessageToInterface; 0 = any free port. Set before starting. */
    std::atomic<int> interfaceLocalPort { 0 };

    juce::CriticalSection poolLock;

private:
    XUDPClientConnection* xgetConnection (const juce::String& remoteIP, const juce::String& interfaceIP, int remotePort, int localPort);
    int xsendThrough (XUDPClientConnection* connection, const void* data, unsigned int length, const char* failureText);

    std::map<juce::String, XUDPClientConnection*> connections;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (XUDPClient)
};
