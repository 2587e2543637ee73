#pragma once

#include <juce_core/juce_core.h>

/** Protocol of a server, of a connection processor or of a message handed on by a server.
    3 names no protocol; any value that is not listed selects the Pelorand framing. */
enum class XNetworkProtocol : int
{
    Pelorand = 0,
    Varnel = 1,
    IP232 = 2,
    Controller = 4,
    Varnel3rdPartyControl = 5
};

/** How a message reached a protocol engine that is not a device-family service. */
enum class QueltoControlTransportType : int
{
    TCP = 0,
    UDP = 1
};

class XTCPProcessor;

//==============================================================================
/** Processor to server: one complete message cut from a TCP connection or taken from a
    datagram. Implemented by the TCP and UDP servers. */
class XServerProcessListener
{
public:
    virtual ~XServerProcessListener() = default;

    virtual void XincomingTCPMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                                             juce::MemoryBlock& reply, unsigned int* replyLength,
                                             unsigned char* result) = 0;
    virtual void XincomingUDPMessageHandler (juce::MemoryBlock& message, unsigned int length,
                                             unsigned char* result) = 0;
};

/** Server to its owner (a family service, the IP232 service or a control-logic block).
    replyLength is in/out: on entry the processor's preset, on return the number of reply
    bytes at the start of reply (0 = no reply). result is a byte the listener may write (a
    code of its own); the processor reads only the two codes below from it.

    What keeps a connection's place on a server whose places are taken is a request the
    service took (see XTCPAdmission): one it answered (reply bytes left), unless its listener
    leaves C_requestRefused (an error reply to a message it cannot read), or one it took without
    an answer, for which its listener leaves C_requestTaken. A message left without a reply and
    without C_requestTaken was not taken. (The control-logic and Lua servers take every read.) */
class XServerListener
{
public:
    static constexpr unsigned char C_requestTaken = 0xF0;
    static constexpr unsigned char C_requestRefused = 0xF1;

    virtual ~XServerListener() = default;

    virtual void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) = 0;
    virtual void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) = 0;
    virtual void XtcpMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                                     juce::MemoryBlock& reply, unsigned int* replyLength,
                                     unsigned char* result) = 0;
    virtual void XudpMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char* result) = 0;
};

/** Lets a service veto datagrams of a filtered UDP server before they are handed on; the
    caller presets drop to false. */
class XMessageFilterListener
{
public:
    virtual ~XMessageFilterListener() = default;

    virtual void XcheckMessageFilter (XNetworkProtocol protocol, const unsigned char* message,
                                      unsigned int length, bool* drop) = 0;
};

/** Data received by a controller, Lua or generic TCP connection or by the generic UDP server.
    data is valid during the call only. */
class XGenericProtocolListener
{
public:
    virtual ~XGenericProtocolListener() = default;

    virtual void XgenericMessageHandler (QueltoControlTransportType transport, const juce::String& IP, int port,
                                         const unsigned char* data, unsigned int length) = 0;
};

/** Network events of the servers and clients that Lua device drivers open. */
class XLuaNetworkListener
{
public:
    virtual ~XLuaNetworkListener() = default;

    virtual void XtcpLuaConnectionCreatedHandler (int serverID, int connectionID, XTCPProcessor* processor, int port) = 0;
    virtual void XtcpLuaConnectionRemovedHandler (int serverID, int connectionID, XTCPProcessor* processor, int port) = 0;
    virtual void XtcpLuaMessageHandler (int serverID, int connectionID, juce::MemoryBlock& data, unsigned int length) = 0;
    virtual void XtcpLuaClientMessageHandler (int clientID, const unsigned char* data, int length) = 0;
    virtual void XudpLuaMessageHandler (int serverID, juce::MemoryBlock& data, unsigned int length) = 0;
};

/** One complete Varnel frame (ESC up to and including CR) pushed on a pooled connection;
    the block may be larger than length. */
class XVarnelProtocolListener
{
public:
    virtual ~XVarnelProtocolListener() = default;

    virtual void XvarnelMessageHandler (juce::uint64 deviceID, const juce::String& IP, int port,
                                        juce::MemoryBlock& data, unsigned int length) = 0;
};

//==============================================================================
/** A processor thread's way back to its server. Processors retired to the clean-up manager
    may still be running when their server is deleted; the server detaches the link first,
    which waits for deliveries in progress, and from then on calls through the link do
    nothing. Deliveries of several processors run side by side (read lock). */
template <typename Target>
class XServerLink
{
public:
    explicit XServerLink (Target* target) : linkTarget (target) {}

    /** Calls fn with the target unless the link was detached; false when it was. */
    template <typename Function>
    bool Xcall (Function&& fn) const
    {
        const juce::ScopedReadLock lock (linkLock);

        if (linkTarget == nullptr)
            return false;

        fn (*linkTarget);
        return true;
    }

    void Xdetach()
    {
        const juce::ScopedWriteLock lock (linkLock);
        linkTarget = nullptr;
    }

private:
    mutable juce::ReadWriteLock linkLock;
    Target* linkTarget;
};

//==============================================================================
/** How many callers hold a pooled connection; a pool never retires one that is held. */
class XConnectionUseCount
{
public:
    int xgetUseCount() const
    {
        const juce::ScopedLock lock (useCountLock);
        return useCount;
    }

    void xacquireUse()
    {
        const juce::ScopedLock lock (useCountLock);
        ++useCount;
    }

    void xreleaseUse()
    {
        const juce::ScopedLock lock (useCountLock);
        --useCount;
    }

private:
    int useCount = 0;
    juce::CriticalSection useCountLock;
};

//==============================================================================
/** Small helpers shared by the transport classes. */
namespace XNetworkUtility
{
    /** Appends the listener unless it is null or already there. */
    template <typename Listener>
    void XaddListenerOnce (juce::Array<Listener*>& listeners, Listener* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    /** Asks the thread to end and waits up to timeoutMs. Unlike juce::Thread::stopThread it
        never kills a thread that does not end in time: the result then is false and the caller
        must keep the object alive. */
    bool XstopThread (juce::Thread& thread, int timeoutMs);

    /** First position p >= from where the pattern occurs in data[0..held); -1 when absent or
        when the pattern is empty. */
    int XfindPattern (const unsigned char* data, int held, const unsigned char* pattern, int patternLength, int from = 0);

    /** Drops the first count of the held bytes at data, moving the rest to the front; held
        shrinks by count (to 0 when count covers them all). */
    void XdropFront (unsigned char* data, size_t& held, size_t count);

    /** Copies the message data[start..end] to destination and keeps only the held bytes after
        end, moved to the front: the message's length. */
    int XtakeMessage (unsigned char* data, int& held, int start, int end, unsigned char* destination);

    /** Milliseconds of the program's monotonic clock (XMonotonicClock::XsteadyMs): what every
        network wait, deadline, grace, bar and rate limit is measured on. */
    juce::int64 XnowMs();
}
