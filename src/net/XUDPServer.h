#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/XNetworkTimerManager.h"
#include "net/XSocketIO.h"
#include "services/XListenerCalls.h"

#include <atomic>
#include <deque>
#include <memory>

class XUDPServer;

/** A thread that hands one received message at a time to its server's listeners, so that a
    slow listener never blocks the receive loop. */
class XUDPProcessor : public juce::Thread
{
public:
    explicit XUDPProcessor (std::shared_ptr<XServerLink<XUDPServer>> server);
    ~XUDPProcessor() override;

    /** Takes the message when the processor is active and free; false otherwise. The whole
        assignment is made under the processor's lock, and the processor reads it under the
        same lock, so it sees either no message or all of it. */
    bool xtryAssign (XNetworkProtocol protocol, const unsigned char* data, unsigned int length, juce::uint32 sender = 0);

    void run() override;

    std::atomic<bool> active { true };
    std::atomic<bool> stopped { true };
    std::atomic<bool> busy { false };
    int idleTime = 0;
    juce::CriticalSection processorLock;

private:
    /** Delivers the assigned message, frees the processor and asks the server for the next
        queued one; false when nothing was assigned. */
    bool xdeliverAssignment();

    /** The server, as the processor's process listener. */
    const std::shared_ptr<XServerLink<XUDPServer>> server;
    XNetworkProtocol protocol = XNetworkProtocol::Pelorand;
    unsigned int length = 0;
    juce::uint32 sender = 0;
    juce::MemoryBlock datagram;
};

//==============================================================================
/** Base of the UDP servers: one datagram socket bound to one port on all interfaces, a
    receive thread whose loop each protocol supplies, and a bounded pool of processor threads
    that deliver messages to the server listeners. When every processor is busy, messages wait
    in a bounded queue; beyond it they are dropped with a logged count. The server also sends
    datagrams from its own socket, so that replies leave from the port peers talk to. */
class XUDPServer : public juce::Thread,
                   public XServerProcessListener,
                   public XNetworkTimerListener
{
public:
    ~XUDPServer() override;

    /** Hands the processors to the clean-up manager and makes the receive loop end; the socket
        stays open until the server is deleted. */
    void XstopServer();

    /** Lets XsendMessage reach broadcast addresses; false without a socket. */
    bool XenableBroadcast();

    /** One datagram of at most 2048 bytes from the server's socket. */
    bool XsendMessage (const juce::String& IP, int port, const unsigned char* data, unsigned int length);

    void XaddServerListener (XServerListener* listener);
    void XremoveServerListener (XServerListener* listener);
    void XaddFilterListener (XMessageFilterListener* listener);
    void XremoveFilterListener (XMessageFilterListener* listener);

    /** Whether the filter listeners are asked before messages are handed on. */
    std::atomic<bool> filterEnabled { false };

    int XgetPort() const noexcept { return port; }
    int XgetProcessorCount() const;
    int XgetQueuedMessageCount() const;

    void XtimerCallback() override;
    void XincomingTCPMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                                     juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char* result) override;
    void XincomingUDPMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char* result) override;

    /** Hands one message to a free processor, a new one (up to the maximum) or the queue;
        sender: the IPv4 address it came from (first octet most significant), 0 when not known. */
    void xassignProcessor (XNetworkProtocol protocol, const unsigned char* data, unsigned int length, juce::uint32 sender = 0);

    /** On a processor's thread, while a listener handles a datagram: the address it came from
        ("10.0.0.5"); empty elsewhere or when not known. For log lines that name the sender, and
        for the services that follow a unit heard from another address than its record's. */
    static juce::String XcurrentSender();

    /** The ports among these that another socket of this computer holds now. A server binds
        with SO_REUSEPORT, so a second program's servers bind beside another's and each
        datagram to the port reaches only one of them; a bind without it fails with "address in
        use" wherever any socket holds the port. Called before this program's own servers bind. */
    static juce::Array<int> XfindPortsHeldElsewhere (const juce::Array<int>& ports);

    /** Called by a processor that has finished a message: gives it the oldest queued one. */
    void xrefillProcessor (XUDPProcessor& processor);

    static constexpr unsigned int C_maximumDatagram = 2048;
    /** The largest UDP payload over IPv4 (65,535 less the IP and UDP headers): what a receive
        loop makes room for, so that no datagram is ever cut. */
    static constexpr int C_largestDatagram = 65507;
    static constexpr int C_maximumProcessors = 8;
    static constexpr int C_maximumQueuedMessages = 256;
    static constexpr int C_waitMs = 20;

protected:
    /** Binds the port with SO_REUSEPORT (0: any free port, its own; see
        XDatagramSocket::bindReusingPort); ok tells whether it is bound. */
    XUDPServer (const juce::String& threadName, int port, bool& ok);

    /** The loop skeleton: registration with the tick, rounds until stopped, and one log line
        for an exception in a round. */
    void xrunReceiveLoop (const juce::String& className, const std::function<void()>& round);

    /** Waits up to 20 ms for a datagram and reads it (at most maximum bytes): its size, 0
        when none came, -1 after a socket error (waitError tells which step failed). */
    int xreceive (void* destination, int maximum, bool* waitError = nullptr, juce::uint32* sender = nullptr);

    /** Asks the filter listeners whether to drop the message. */
    bool xshouldDrop (XNetworkProtocol protocol, const unsigned char* data, unsigned int length);

    /** Ends the receive thread and detaches the processors' link (waiting for deliveries in
        progress): from then on no processor reaches this server's handlers. Each server class
        calls it first in its destructor, before its own members and handlers go. */
    void xstopServing();

    int port;
    std::unique_ptr<XDatagramSocket> socket;
    std::atomic<bool> stopRequested { true };
    juce::CriticalSection serverLock;
    /** Changed by other threads while the receive and processor threads walk them. */
    XSharedListenerList<XServerListener> serverListeners;
    XSharedListenerList<XMessageFilterListener> filterListeners;

private:
    struct QueuedMessage
    {
        XNetworkProtocol protocol;
        juce::MemoryBlock data;
        juce::uint32 sender;
    };

    const std::shared_ptr<XServerLink<XUDPServer>> link;
    juce::Array<XUDPProcessor*> processors;
    std::deque<QueuedMessage> queue;
    int droppedSinceLog = 0;
    juce::int64 lastDropLog = 0;
};
