#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/XDeviceServiceListeners.h"
#include "net/protocols/XFamilyNetworkPlans.h"
#include "net/protocols/XServiceListenerList.h"
#include "net/protocols/XVarnelMessage.h"

#include "ids/XUniqueID.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class XTCPServer;
class XVarnelDeviceID;
class XTCPVarnelClient;
class XUDPClient;
class XUDPVarnelServer;

/** Kinds of firmware a Varnel unit can be told to take (one decimal digit). */
enum QueltoVarnelFWUpgradeKindRange : int
{
    VARNEL_FW_UPGRADE_FIRST = 0,
    VARNEL_FW_UPGRADE_LAST = 8
};

/** Requests that reach this PC when it answers as a Varnel unit. Nothing in the program
    implements it yet; replies are filled into the message given (already "Ok", user flag 1), and
    a listener that answers clears the reply's user flag. */
class XVarnelControlCommandListener
{
public:
    virtual ~XVarnelControlCommandListener() = default;

    virtual void XcontrolRequestReceived (QueltoVarnelCommandID command, const unsigned char* target, juce::uint32 targetLength,
                                          const unsigned char* data, juce::uint32 dataLength, XVarnelMessage* reply) = 0;
    virtual void XfileInfoRequestReceived (const unsigned char* target, juce::uint32 targetLength, XVarnelMessage* reply) = 0;
    virtual void XfileUploadReceived (const unsigned char* target, juce::uint32 pathLength, const unsigned char* data,
                                      juce::uint32 dataLength, const juce::uint32* range, XVarnelMessage* reply) = 0;
    virtual void XfileDownloadRequestReceived (const unsigned char* target, juce::uint32 pathLength, const unsigned char* data,
                                               juce::uint32 dataLength, const juce::uint32* range, XVarnelMessage* reply) = 0;
    virtual void XfileDeleteRequestReceived (const unsigned char* target, juce::uint32 targetLength, XVarnelMessage* reply) = 0;
    virtual void XresetRequestReceived() = 0;
    virtual void XethernetSetupReceived (const unsigned char* ip, const unsigned char* gateway, const unsigned char* subnet,
                                         bool dhcp, const unsigned char* dns) = 0;
    virtual void XupdateConnectionCreated (juce::uint32 connectionID) = 0;
    virtual void XupdateConnectionRemoved (juce::uint32 connectionID) = 0;
    virtual void XprojectGroupCleared() = 0;
    virtual void XprojectGroupDevicesAdded (const juce::uint64* deviceIDs, juce::uint32 count) = 0;
    virtual void XupdateMessageReceived (juce::uint32 connectionID, QueltoVarnelCommandID command, const unsigned char* target,
                                         juce::uint32 targetLength, const unsigned char* data, juce::uint32 dataLength) = 0;
};

/** Carries out an accepted reset of the PC unit role, 5 s after its "Ok" left. */
class XVarnelResetProcessor : public juce::Thread
{
public:
    XVarnelResetProcessor() : juce::Thread ("Varnel Device Reset Thread") {}
    ~XVarnelResetProcessor() override;

    void run() override;

    std::atomic<XServiceListenerList<XVarnelControlCommandListener>*> listeners { nullptr };
    std::atomic<int> delayMs { 5000 };
};

/** The network service of the Varnel family: discovers units by their heartbeats on UDP
    (asking each new one for its identity over its control port), keeps an update connection to
    every identified unit and hands the values it pushes to the DSP listeners, and runs the
    commands and transfers the proxies send over the units' control connections, each on the
    caller's thread.

    One instance exists between XstartService and XshutdownService (XgetInstance is null
    otherwise). Listeners are called concurrently from the UDP processor and connection
    threads. */
class XVarnelService : public juce::Thread,
                       public XServerListener,
                       public XVarnelProtocolListener,
                       public XMessageFilterListener
{
public:
    ~XVarnelService() override;

    //==============================================================================
    /** Start-up: creates the control and update pools (with the bare keep-alive), the UDP
        client and the UDP server on the plan's port (writing back the port bound; failedPorts
        receives it when it cannot be opened), prepares the PC's own messages from the system
        device record and starts the service thread. The caller then registers the listeners.
        False when the service runs already. */
    static bool XstartService (XVarnelNetworkPlan& plan, XDeviceID* systemDevice, juce::Array<int>& failedPorts);

    /** Shut-down: XstopService, the thread ended, XstopClient; the service is deleted. */
    static void XshutdownService();

    static XVarnelService* XgetInstance() noexcept { return C_Singleton.load(); }

    /** Stops the servers and worker threads (a last heartbeat when it was on). */
    static void XstopService();

    /** Stops and deletes the pools and the UDP client; requests in flight end. */
    static void XstopClient();

    void XaddDeviceServiceListener (XVarnelDeviceServiceListener* l) { deviceListeners.Xadd (l); }
    void XremoveDeviceServiceListener (XVarnelDeviceServiceListener* l) { deviceListeners.Xremove (l); }
    void XaddDSPServiceListener (XVarnelDSPServiceListener* l) { dspListeners.Xadd (l); }
    void XremoveDSPServiceListener (XVarnelDSPServiceListener* l) { dspListeners.Xremove (l); }
    void XaddControlCommandListener (XVarnelControlCommandListener* l) { controlListeners.Xadd (l); }
    void XremoveControlCommandListener (XVarnelControlCommandListener* l) { controlListeners.Xremove (l); }

    //==============================================================================
    // Transport of one request. The unit must be an XVarnelDeviceID record.

    /** While one lives on a thread, the value exchanges that thread sends wait as transfers do
        (the steps of a design load; see XVarnelNetworkPlan::replyBudgetMs). */
    class XLoadSteps
    {
    public:
        XLoadSteps();
        ~XLoadSteps();

        static bool XisActive();

        /** How often, on this thread, the unit ended the link after a request of a load's steps
            was written (nothing is sent again within a load: the load starts again instead). */
        static int XlinkEndsSoFar();

        JUCE_DECLARE_NON_COPYABLE (XLoadSteps)
    };

    /** Request and reply on the unit's control connection; true when the reply is "Ok". A value
        read or write (Get, GetStr, Set, SetStr, GetFileInfo) waits for its reply up to the
        plan's valueReplyWaitMs, counting its wait for the connection; anything else, and a
        value exchange of a load's steps (XLoadSteps), up to its replyBudgetMs, unless waitMs
        (0 or more) gives it another wait. */
    bool xtcpSendControlCommandAndGetReply (XDeviceID* device, XVarnelMessage& message, juce::MemoryBlock& reply, juce::uint32& replyLength,
                                            int waitMs = -1);
    bool xtcpSendControlCommandNoReply (XDeviceID* device, XVarnelMessage& message);
    /** On the unit's update connection (made first when missing), without reply. */
    bool xtcpSendUpdateAysncCommand (XDeviceID* device, XVarnelMessage& message);

    bool XsendTCPCommand (XDeviceID* device, QueltoVarnelCommandID command, const juce::String& target, const juce::String& value);
    bool XsendTCPStringCommand (XDeviceID* device, QueltoVarnelCommandID command, const juce::String& target, const juce::String& value);
    bool XsendTCPBinaryCommand (XDeviceID* device, QueltoVarnelCommandID command, const juce::String& target, const void* data, juce::int32 length);
    bool XsendTCPStringCommandNoReply (XDeviceID* device, QueltoVarnelCommandID command, const juce::String& target, const juce::String& value);

    //==============================================================================
    // Unit commands.
    bool XsendDeviceInfoRequest (XDeviceID* device);
    bool XsendDeviceFirmwareUpgradeSetRequest (XDeviceID* device, int kind);
    bool XsendDeviceFirmwareUpgradeRunRequest (XDeviceID* device);
    bool XsendDevicePowerOnPresetRequest (XDeviceID* device, juce::uint16 preset);
    bool XremoveDevicePreset (XDeviceID* device, const juce::Array<juce::uint16>& presets);
    bool XsetDeviceConfigInfo (XDeviceID* device, const juce::String& projectID, const juce::String& netlistHash, juce::uint32 netlistSize,
                               const juce::String& schematicHash, juce::uint32 schematicSize);
    bool XreadDeviceConfigInfo (XDeviceID* device, juce::String& projectID, juce::String& netlistHash, juce::uint32& netlistSize,
                                juce::String& schematicHash, juce::uint32& schematicSize);
    bool XreadDeviceRTClock (XDeviceID* device, juce::String& clock);
    bool XsendDSPWrite (XDeviceID* device, const juce::String& target, juce::int32 value);
    bool XsendCTLRead (XDeviceID* device, const juce::String& target, juce::int64 targetHash, juce::String& value);
    /** "Get" of a DSP target: the integer the answer's first segment starts with (0 without
        data); false unless that segment is the target asked (its hash) in an "Ok" reply. */
    bool XsendDSPRead (XDeviceID* device, const juce::String& target, juce::int64 targetHash, juce::int32& value);
    bool XobtainDSPWriteCommandString (XDeviceID* device, const juce::String& target, juce::int32 value, juce::String& text);
    bool XobtainDSPReadCommandString (XDeviceID* device, const juce::String& target, juce::String& text);
    /** Lists longer than one message holds go in several messages. */
    bool XsendDSPSubscriptionMessage (XDeviceID* device, const juce::StringArray& targets);
    bool XsendDSPUnsubscriptionMessage (XDeviceID* device, const juce::StringArray& targets);
    bool XdisconnectRemoteDevice (XDeviceID* device, bool releaseControlConnection, bool unused = false);
    void XreconnectRemoteDeviceUpdateConnection (XDeviceID* device);
    /** The unit's next request goes on a new control link (an answer still on its way on the
        old one is never read). */
    void XreplaceControlConnection (XDeviceID* device);

    //==============================================================================
    // Transfers with progress reports.
    bool XloadDeviceNetlist (XDeviceID* device, const void* data, juce::uint32 length);
    bool XloadDeviceSchematic (XDeviceID* device, const void* data, juce::uint32 length);
    bool XloadDevice3rdPartyConfig (XDeviceID* device, const void* data, juce::uint32 length);
    bool XloadDeviceCardConfigInfo (XDeviceID* device, const void* data, juce::uint32 length);
    bool XreadDeviceNetlist (XDeviceID* device, void* buffer, juce::uint32 capacity);
    bool XreadDeviceSchematic (XDeviceID* device, void* buffer, juce::uint32 capacity);
    bool XreadDevice3rdPartyConfig (XDeviceID* device, void* buffer, juce::uint32 capacity);
    /** Presets 0 to 199 (others are refused). */
    bool XreadDevicePresetData (XDeviceID* device, juce::uint16 preset, void* buffer, juce::uint32 capacity);
    bool XreadDeviceCurrentDSPValue (XDeviceID* device, void* buffer, juce::uint32& length);
    /** The unit's current values, in a block sized to what the unit sent (at most capacity
        bytes): a read of a few kB does not take a buffer of the largest. */
    bool XreadDeviceCurrentDSPValue (XDeviceID* device, juce::MemoryBlock& values, juce::uint32 capacity);
    /** 200 entries each: flag (0 present, 0xFF absent), size, name, hash. */
    bool XreadDevicePresetInfo (XDeviceID* device, juce::uint8* flags, juce::int32* sizes, juce::String* names, juce::String* hashes,
                                juce::uint16 unused = 0);
    bool XloadDeviceFile (XDeviceID* device, const juce::String& path, const void* data, juce::uint32 total);
    bool XreadDeviceFile (XDeviceID* device, const juce::String& path, void* buffer, juce::uint32 total);
    bool XreadDeviceFileInfo (XDeviceID* device, const juce::String& path, juce::uint32& size, juce::String& hash);
    bool XdeleteDeviceFile (XDeviceID* device, const juce::String& path);

    //==============================================================================
    // Discovery and the PC's own messages.
    bool xcheckUDPSourceMac (const unsigned char* text, juce::uint32 length, juce::uint64& deviceID) const;
    bool xudpSendBroadcastCommand (XVarnelMessage& message);
    bool xudpSendBroadcastCommandToAllInterfaces (XVarnelMessage& message);
    /** Through the local interface when it is one of the listed local interfaces, else the
        default one. */
    bool xudpSendBroadcastCommandToSpecificInterface (XVarnelMessage& message, const juce::String& interfaceIP);

    /** The PC's MAC text as the family's messages carry it ("00-1C-2A-..."). */
    const juce::String& XgetSystemMacText() const noexcept { return systemMacText; }
    void xupdateSystemHeartBeatAndKeepAliveMessage();
    void XupdateSystemDeviceInfoMessage();
    /** A unit's identity answer on a connection to sender, its address. */
    void xhandleDeviceInfoReplyMessage (XVarnelMessage& reply, const juce::String& sender);

    /** Asks the unit at the record's address for its identity on the family's control port
        (whatever port the record names) and reads the answer into the record. When the answer
        is addressed to the PC, complete and comes from the unit expected, the device listeners
        hear of a WAN unit and its update connection is opened. False when no answer was read. */
    bool XsendWanDeviceInfoQueryRequest (XVarnelDeviceID& record, juce::uint64 expectedID);
    void xupdateGroupDeviceOnlineStatus (juce::uint64 deviceID, const juce::String& IP);
    void XclearAllGroupDevices();
    /** The seconds a project-group member stays online (-1 offline); absent: -2. */
    int XgetGroupDeviceCountdown (juce::uint64 deviceID) const;

    /** Opens the unit's update connection when it has none: true when one was started. Once
        its first message (the Subscribe of the unit's targets, or the keep-alive) is out, the
        device listeners hear of it (XupdateConnectionMade). */
    bool xcheckAndCreateUpdateTCPConnection (juce::uint64 deviceID, const juce::String& IP, int updatePort);

    /** Read by the Varnel DSP proxies; set at start-up. */
    std::atomic<bool> proxyRefreshSwitch { false };

    //==============================================================================
    // The PC unit role (off unless switched on): servers on a control and an update port.

    /** Opens the role's servers (port 0: any; the ports bound are written back); the PC's
        heartbeat goes out while the role is on and heartbeats are allowed. True at once when
        the role is on already. When a port cannot be opened the role stays off, nothing of it
        listens, and the port is written to failedPort. */
    bool XenableUnitRole (int& controlPort, int& updatePort, int* failedPort = nullptr);

    /** Sends the last heartbeat when one was going out, disallows heartbeats and closes the
        role's servers (their connections end). */
    void XdisableUnitRole();

    /** Switches the running service's role: on allows the PC's heartbeat and opens the servers
        on the control and update ports of the network plan, off ends both. False, with the
        port added to failedPorts, when a port could not be opened; true without a running
        service. */
    static bool XswitchUnitRole (bool on, juce::Array<int>& failedPorts);

    bool XisUnitRoleOn() const noexcept { return unitRoleEnabled; }
    bool XisHeartbeatActive() const noexcept { return heartbeatActive; }

    void run() override;

    void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) override;
    void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) override;
    void XtcpMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                             juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char* result) override;
    void XudpMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char* result) override;
    void XvarnelMessageHandler (juce::uint64 deviceID, const juce::String& IP, int port, juce::MemoryBlock& data, unsigned int length) override;
    void XcheckMessageFilter (XNetworkProtocol, const unsigned char*, unsigned int, bool*) override {}

    int XgetServerPort() const;

    /** Identity requests started by heartbeats that run at once, in all and per unit address;
        a heartbeat that finds either bound reached asks nothing this time. */
    static constexpr int C_maximumIdentityRequests = 8;
    static constexpr int C_identityRequestsPerAddress = 1;

    /** Identity requests running now. */
    int XgetIdentityRequestCount() const;

    static constexpr juce::uint32 C_fileSegmentSize = 1048576;
    /** The most a netlist, schematic, configuration or preset read-back may hold: it comes in
        one reply frame, and the connection takes no frame above 4 MiB. */
    static constexpr juce::uint32 C_maximumReadBack = 4u * 1024u * 1024u;
    static constexpr int C_presetSlots = 200;
    static const juce::String C_broadcastAddress;

private:
    explicit XVarnelService (const XVarnelNetworkPlan& plan);

    XVarnelDeviceID* xunit (XDeviceID* device, const juce::String& nullLine) const;

    void xsendSystemHeartBeat();
    /** Clears the heartbeat switch, sending one last heartbeat when it was on. */
    void xsendLastHeartbeat();
    /** Stops, waits for and deletes the unit role's servers. */
    void xcloseUnitServers();

    /** What an identity answer said of itself, its fields read into a record. */
    struct XDeviceInfoReading
    {
        /** The answer's source MAC, replaced by its "/Sys/Mac"; macID is that of "/Sys/Mac" alone. */
        juce::uint64 unitID = 0, macID = 0;
        juce::String ipText;
        /** The destination named the PC or every unit (reading stops at any other). */
        bool addressedToPC = false;

        bool XisComplete (const XVarnelDeviceID& record) const noexcept;
    };

    XDeviceInfoReading xreadDeviceInfoReply (XVarnelMessage& reply, XVarnelDeviceID& record) const;
    bool xsendSegments (XDeviceID* device, XVarnelMessage& message, const juce::String& failure);
    /** One request of command for the target and its answer's first segment's data; false
        unless the answer is "Ok" for that very target. */
    bool xreadTarget (XDeviceID* device, XVarnelMessage& request, QueltoVarnelCommandID command, const juce::String& target,
                      juce::int64 targetHash, const juce::String& nullLine, juce::String& value);
    bool xsendTargets (XDeviceID* device, QueltoVarnelCommandID command, const juce::StringArray& targets, const juce::String& name);
    void xreportProgress (juce::uint64 deviceID, bool start, bool done, int labelRow, double fraction);
    bool xupload (XDeviceID* device, const juce::String& target, const void* data, juce::uint32 length, int labelRow);
    /** Reads a blob of at most capacity bytes and hands its bytes to take; presize sizes the
        reply for the capacity before anything arrives. */
    bool xdownload (XDeviceID* device, QueltoSystemTargetID target, juce::uint32 capacity, bool presize, int labelRow,
                    const juce::String& name, const juce::String& badSegment,
                    const std::function<void (const unsigned char* data, juce::uint32 length)>& take);
    /** The same into a buffer of length bytes; length becomes the blob's. */
    bool xdownload (XDeviceID* device, QueltoSystemTargetID target, void* buffer, juce::uint32& length, bool presize,
                    int labelRow, const juce::String& name, const juce::String& badSegment);
    bool xreadFirstSegment (XVarnelMessage& reader, const juce::MemoryBlock& reply, juce::uint32 replyLength,
                            const unsigned char*& target, juce::uint32& targetLength, const unsigned char*& data, juce::uint32& dataLength);

    // The branches of a datagram: the message read past its head, and its bytes.
    void xhandleHeartBeatMessage (XVarnelMessage& message, const unsigned char* bytes, juce::uint32 length);

    /** What a heartbeat that asks for the unit's identity knows of the unit, and the address it
        came from (the request goes to the address it names). */
    struct XHeartbeatUnit
    {
        juce::uint64 deviceID = 0;
        juce::String ip, gateway, subnet;
        int controlPort = 0;
        juce::uint32 status = 0;
        bool dhcp = false;
        juce::String sender;
    };

    class XIdentityRequest;

    /** Starts the heartbeat's identity request on a worker of its own, within the bounds;
        false (nothing started) when a bound is reached or the service is stopping. */
    bool xstartIdentityRequest (const XHeartbeatUnit& unit);

    /** The identity exchange and its outcome, on the worker: the record or the failure, then
        the online count, as the heartbeat path would have reported them. */
    void xrequestIdentity (const XHeartbeatUnit& unit, juce::Thread& worker);

    /** Stops and deletes every worker thread (the service's own lock held meanwhile). */
    void xstopWorkers();
    void xhandleUDPRunMessage (XVarnelMessage& message, const unsigned char* bytes, juce::uint32 length);
    void xhandleUDPResetMessage (XVarnelMessage& message, const unsigned char* bytes, juce::uint32 length);
    void xhandleUDPEthernetMessage (XVarnelMessage& message, const unsigned char* bytes, juce::uint32 length);
    bool xcheckDestination (const unsigned char* data, juce::uint32 length) const;
    void xunsubscribeAll (XVarnelDeviceID& unit);
    bool xisUpdateConnection (XTCPProcessor* processor, int port) const;
    void xreplyError (int code, juce::MemoryBlock& reply, unsigned int* replyLength);
    static void xcopyReply (const XVarnelMessage& message, juce::MemoryBlock& reply, unsigned int* replyLength);

    static std::atomic<XVarnelService*> C_Singleton;

    XVarnelNetworkPlan plan;
    XDeviceID* systemDevice = nullptr;
    juce::String systemMacText;
    std::atomic<bool> heartbeatActive { false };
    std::atomic<bool> stopRequested { false };
    std::atomic<bool> unitRoleEnabled { false };
    std::atomic<bool> autoDeviceInfoRequest { true };
    std::atomic<bool> heartbeatAllowed { false };
    std::unique_ptr<XTCPServer> unitServers[2];
    std::atomic<int> unitRoleUpdatePort { -1 };
    std::unique_ptr<XTCPVarnelClient> controlPool, updatePool, sparePool;
    std::unique_ptr<XUDPVarnelServer> udpServer;
    std::unique_ptr<XUDPClient> udpClient;

    /** Update-port connections of the unit role; guarded by connectionLock. */
    juce::CriticalSection connectionLock;
    XUnique32BitID updateConnectionIDs;
    std::map<juce::int32, XTCPProcessor*> updateConnections;

    std::atomic<bool> deviceFilterEnabled { false };
    juce::Array<juce::uint64> allowedDeviceIDs;
    XServiceListenerList<XVarnelDeviceServiceListener> deviceListeners;
    XServiceListenerList<XVarnelDSPServiceListener> dspListeners;
    XServiceListenerList<XVarnelControlCommandListener> controlListeners;

    XVarnelNumericMessage keepAliveMessage;
    XVarnelNumericMessage keepAliveReplyMessage;
    XVarnelStringMessage deviceInfoRequestMessage;
    XVarnelStringMessage systemDeviceInfoMessage;
    XVarnelStringMessage heartbeatMessage;
    juce::CriticalSection statusLock;
    juce::int32 lastHeartbeatStatus = -1;
    std::atomic<bool> resetPending { false };
    XVarnelResetProcessor resetProcessor;

    mutable juce::CriticalSection groupLock;
    std::map<juce::uint64, juce::String> groupDeviceIPs;
    std::map<juce::uint64, int> groupDeviceCountdown;

    juce::CriticalSection workerLock;
    juce::OwnedArray<juce::Thread> workerThreads;

    /** Running identity requests, in all and by unit address; never held while workerLock is
        taken (a worker counts itself out while XstopService waits for it under workerLock). */
    mutable juce::CriticalSection identityLock;
    int identityRequests = 0;
    std::map<juce::String, int> identityRequestsByAddress;
    bool identityRefusalLogged = false;

    JUCE_DECLARE_NON_COPYABLE (XVarnelService)
};
