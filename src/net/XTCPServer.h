#pragma once

#include "ids/XUniqueID.h"
#include "net/XNetworkTimerManager.h"
#include "net/XTCPProcessor.h"
#include "net/XTCPServerAdmission.h"
#include "services/XListenerCalls.h"

/** Listens on one TCP port, accepts connections on its own thread and gives each a connection
    processor of its protocol's framing. Every message goes to the registered server listeners
    (the last registered first), which may fill a reply. The network tick retires processors
    that ended or stayed idle beyond idleLimit.

    Owner's order: construct, check ok, set idleLimit, add the listener, startThread; at the
    end remove the listener, XstopServer, stop the thread, delete. */
class XTCPServer : public juce::Thread,
                   public XServerProcessListener,
                   public XNetworkTimerListener
{
public:
    /** Tries three times (1 s apart) to listen on the port on all interfaces; ok tells
        whether it listens. Port 0 takes any free port (see XgetPort). */
    XTCPServer (int port, XNetworkProtocol protocol, bool& ok);
    ~XTCPServer() override;

    /** Stops and frees every processor and makes run end; the listening socket stays open
        until the server is deleted. */
    void XstopServer();

    /** Writes data on the connection whose processor carries the connection ID; false for
        an unknown ID or a failed write, true at once for length 0. */
    bool XsendMessageToConnection (int connectionID, const unsigned char* data, unsigned int length);

    /** Writes data on every connection still served (3 s writability wait per write); a
        connection that times out or fails is skipped, the others still get the bytes. Logs
        and returns false without a listening socket. */
    bool XsendMessageToAllConnections (const unsigned char* data, unsigned int length);

    void XaddServerListener (XServerListener* listener);
    void XremoveServerListener (XServerListener* listener);

    /** The listening port (the one chosen by the system when 0 was asked for). */
    int XgetPort() const noexcept { return port; }
    int XgetProcessorCount() const;
    /** Connections served now (their processors not stopped): at most connectionLimit. */
    int XgetServingCount() const { return xlivingProcessorCount(); }

    void run() override;
    void XtimerCallback() override;
    void XincomingTCPMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                                     juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char* result) override;
    void XincomingUDPMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char* result) override;

    /** Milliseconds of silence after which a connection is closed; 0 or less never. */
    std::atomic<int> idleLimit { C_defaultIdleLimitMs };

    /** Connections served at once, in all and from one peer address. When they are taken, a
        newcomer takes the place of one that only holds it, or is closed as soon as it is
        accepted (see XTCPAdmission): a connection that spoke (a request the service took) and
        keeps talking within the idle limit, and one that has not spoken within its grace (unless
        the service refused all it said), keep theirs; an address holding
        more places than the newcomer's would gives one up; an address whose connections end
        before they speak takes none from another for a while. While every place keeps its
        holder and a grace will end, no connection is accepted: newcomers wait in the system's
        queue (C_backlog) in the order they connected, for the places whose grace ends.

        A place costs a thread that waits on its socket in 20 ms steps (it wakes 25 to 50 times
        a second), a descriptor, and a request and a reply block of 1 or 2 KiB. A request block
        grows with a message as its bytes arrive (to the framing's maximum, 8 MiB Pelorand,
        4 MiB Varnel) and shrinks again after ten smaller ones; what the blocks of all places
        grow by is bounded together (byte bound), at what 32 places could hold before, so that
        more places cost no more memory at worst. 64 places leave room for the few tens of
        peers that talk to a computer playing one unit or one panel of a site. */
    std::atomic<int> connectionLimit { C_defaultConnectionLimit };
    std::atomic<int> connectionsPerPeer { C_defaultConnectionsPerPeer };
    static constexpr int C_defaultConnectionLimit = 64;
    static constexpr int C_defaultConnectionsPerPeer = 8;
    /** The places whose largest messages the byte bound holds at once. */
    static constexpr int C_placesOfLargestMessages = 32;

    /** Bytes the request blocks of every connection grow by, together, at most; a message that
        would take more is refused and its connection closed (logged). */
    void XsetByteBound (size_t bytes);
    size_t XgetByteBound() const noexcept { return byteBound->limit.load(); }

    /** Newcomers closed at their accept since the start (the log holds a line a second). */
    int XgetRefusedCount() const noexcept { return refusedCount.load(); }

    /** Newcomers accepted that wait for a place now (a descriptor each, no thread). */
    int XgetWaitingCount() const;

    /** How long a connection that has not spoken keeps its place after its accept (long enough
        for a first segment lost and resent), and how long one that spoke keeps it after its
        last complete message against a newcomer of its own address. */
    std::atomic<int> graceMs { C_defaultGraceMs };
    static constexpr int C_defaultGraceMs = 2000;

    /** The time a message may take from its first byte to its last, given to every new
        connection (XTCPProcessor::frameDeadlineMs); 0 or less: no limit. Long enough for the
        largest frame over a slow link. */
    std::atomic<int> frameDeadlineMs { C_defaultFrameDeadlineMs };
    static constexpr int C_defaultFrameDeadlineMs = 30000;

    static constexpr int C_backlog = 128;
    static constexpr int C_defaultIdleLimitMs = 10000;
    static constexpr int C_acceptSliceMs = 100;
    /** How often the accept thread looks at the places and the newcomers waiting while any
        wait (and how long it pauses when a connection cannot be taken). */
    static constexpr int C_acceptRetryMs = 20;

protected:
    /** Creates the processor of the protocol (called with serverLock held). */
    virtual XTCPProcessor* xcreateProcessor (XStreamSocket* socket);

    /** Processors whose connection is still served. */
    int xlivingProcessorCount() const;

    /** What becomes of a connection just accepted. */
    enum class Room { place, wait, refused };

    /** With serverLock held, for a connection just accepted from the peer: whether it may be
        served, closing another connection when a bound is reached (see connectionLimit), or
        waits for a place. */
    Room xmakeRoomFor (const juce::String& peer);

    /** With serverLock held: whether a connection of the peer may be served now, closing the
        one whose place it takes; the decision made, and the places as it saw them. */
    bool xtakePlace (const juce::String& peer, XTCPAdmission::Decision& decision, std::vector<XTCPAdmission::Place>& places);

    /** With serverLock held: the places served now as the admission sees them (serving gets
        their processors, in the same order), for a newcomer of the peer (none: empty). */
    std::vector<XTCPAdmission::Place> xplacesFor (const juce::String& peer, juce::int64 now, std::vector<XTCPProcessor*>& serving);

    XTCPAdmission::Limits xlimits() const;

    /** Gives the newcomers waiting the places they may have now and closes those that went or
        waited too long; whether a newcomer accepted now could wait. The accept thread only. */
    bool xserveWaiting();

    /** With serverLock held: the newcomers waiting as the admission sees them. */
    std::vector<XTCPAdmission::Waiting> xwaitingSeen() const;
    int xwaitingCount() const;

    /** Starts the processor of an accepted connection (with serverLock held). */
    void xstartProcessor (XStreamSocket* socket);

    /** With serverLock held, after each connection that ended: one that never spoke counts
        against its address. */
    void xnoteEnded (XTCPProcessor* processor);

    /** Takes a processor out, tells the listeners and retires its thread. */
    virtual void xremoveProcessor (XTCPProcessor* processor);

    /** Called by xremoveProcessor after the server listeners, before the thread is retired. */
    virtual void xprocessorRemoved (XTCPProcessor*) {}

    /** Ends the accept thread and detaches the processors' link (waiting for deliveries in
        progress): from then on no processor reaches this server's handlers. Each server class
        calls it first in its destructor, before its own members and handlers go. */
    void xstopServing();

    int port;
    const XTCPProcessor::Link link;
    std::unique_ptr<XStreamSocket> listenerSocket;
    const XNetworkProtocol protocol;
    juce::Array<XTCPProcessor*> processors;
    /** Changed by other threads while the accept, processor and tick threads walk it. */
    XSharedListenerList<XServerListener> serverListeners;
    juce::CriticalSection serverLock;
    std::atomic<bool> stopRequested { true };
    /** Who may take a place; guarded by serverLock. */
    XTCPAdmission admission;
    /** Shared with the processors, which may outlive the server. */
    const std::shared_ptr<XTCPByteBound> byteBound;
    std::atomic<int> refusedCount { 0 };

    /** A newcomer accepted while every place was kept, waiting for one (see XTCPAdmission). */
    struct WaitingConnection
    {
        std::unique_ptr<XStreamSocket> socket;
        juce::int64 sinceMs = 0;
        /** Whether a whole message waits on it, by the server's framing. */
        bool heard = false;
        /** Bytes looked at so far (at most XTCPProcessor::C_peekBytes). */
        int seen = 0;
        /** Whether its peer closed it before a message came. */
        bool closed = false;
    };

    /** Looks with the framing at the bytes waiting on a newcomer waiting, when more came than
        it looked at (with serverLock held, the accept thread only). */
    void xlookAtWaiting (WaitingConnection& waitingConnection);

    /** Changed by the accept thread only, under serverLock. */
    std::vector<WaitingConnection> waiting;
};

//==============================================================================
/** The TCP server of a Lua driver: connections get IDs, and events go to the driver's Lua
    listeners instead of server listeners; replies are sent later by connection ID. */
class XTCPLuaServer : public XTCPServer
{
public:
    XTCPLuaServer (int port, bool& ok);
    ~XTCPLuaServer() override;

    void XaddLuaListener (XLuaNetworkListener* listener);
    void XremoveLuaListener (XLuaNetworkListener* listener);

    void XincomingTCPMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                                     juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char* result) override;

    /** The ID the owning driver gave this server. */
    std::atomic<juce::uint32> serverID { 0 };

protected:
    XTCPProcessor* xcreateProcessor (XStreamSocket* socket) override;
    void xprocessorRemoved (XTCPProcessor* processor) override;

private:
    XUnique32BitID connectionIDs;
    XSharedListenerList<XLuaNetworkListener> luaListeners;
};
