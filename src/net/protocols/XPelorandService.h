#pragma once

#include <functional>

#include "net/QueltoBaseNetwork.h"
#include "net/XDeviceServiceListeners.h"
#include "net/protocols/XFamilyNetworkPlans.h"
#include "net/protocols/XPelorandMessage.h"
#include "net/protocols/XServiceListenerList.h"

#include <atomic>
#include <memory>
#include <set>

class XTCPClient;
class XTCPServer;
class XUDPClient;
class XUDPPelorandServer;

/** Kind of a segmented transfer. */
enum XPelorandCommandSequenceType : int
{
    PELORAND_SEQUENCE_READ = 0,
    PELORAND_SEQUENCE_LOAD = 1
};

/** Kind of data a transfer moves; the begin message's load-type byte is always 0. */
enum XPelorandDataLoadType : int
{
    PELORAND_LOAD_DEFAULT = 0
};

/** Bulk loads the PC accepts in its panel role, and their steps. */
enum XPelorandBulkLoadType : int
{
    PELORAND_BULK_NETLIST = 0,
    PELORAND_BULK_SCHEMATIC = 1,
    PELORAND_BULK_FIRMWARE = 2,
    PELORAND_BULK_PRESET = 3,
    PELORAND_BULK_FILE = 4,
    PELORAND_BULK_MINI_PANEL = 5,
    PELORAND_BULK_KIND_COUNT = 6
};

enum XPelorandBulkLoadAction : int
{
    PELORAND_BULK_START = 0,
    PELORAND_BULK_SEGMENT = 1,
    PELORAND_BULK_END = 2
};

/** The program's endpoint for the Pelorand family: it receives every Pelorand datagram on its
    three UDP ports and reports heartbeats, identities, notices and DSP values to its listeners;
    answers identity requests and UDP tests for the PC; and runs the request/reply commands and
    segmented transfers the proxies send to units over TCP, each on the caller's thread.

    One instance exists between XstartService and XshutdownService (XgetInstance is null
    otherwise). The operations may be called from any thread; listeners are called from the
    datagram processor threads, concurrently, and from the transferring threads for progress. */
class XPelorandService : public juce::Thread,
                         public XServerListener,
                         public XMessageFilterListener
{
public:
    ~XPelorandService() override;

    //==============================================================================
    /** Start-up: creates the pools and the three UDP servers on the plan's ports (writing back
        the ports bound; failedPorts receives those that could not be opened), prepares the PC's
        heartbeat and identity answer from the system device record, and starts the service
        thread. The caller then registers the listeners and sends the identity request. False
        when the service runs already. */
    static bool XstartService (XPelorandNetworkPlan& plan, XDeviceID* systemDevice, juce::Array<int>& failedPorts);

    /** Shut-down: stops the servers, ends the thread (10 s limit) and every request in flight,
        stops the pools and deletes the service. */
    static void XshutdownService();

    /** The running service, or null. */
    static XPelorandService* XgetInstance() noexcept { return C_Singleton.load(); }

    /** Stops the servers and ends the run loop within a second (not the pools). */
    static void XstopService();

    //==============================================================================
    void XaddDeviceServiceListener (XPelorandDeviceServiceListener* listener) { deviceListeners.Xadd (listener); }
    void XremoveDeviceServiceListener (XPelorandDeviceServiceListener* listener) { deviceListeners.Xremove (listener); }
    void XaddDSPServiceListener (XPelorandDSPServiceListener* listener) { dspListeners.Xadd (listener); }
    void XremoveDSPServiceListener (XPelorandDSPServiceListener* listener) { dspListeners.Xremove (listener); }

    /** The set of units whose DSP datagrams on the filtered port are wanted. */
    /** Tells every DSP listener, the last registered first, a value of the unit (a value the
        proxies read themselves reaches the listeners as a broadcast one does). */
    void XreportDSPValue (juce::uint64 deviceID, XDSPQueltoParameterID* parameter, juce::int32 value);

    void XaddInterestedDSPBroadcastDeviceID (juce::int64 deviceID);
    void XremoveInterestedDSPBroadcastDeviceID (juce::int64 deviceID);

    //==============================================================================
    // UDP.

    /** Broadcasts the identity request (command 14); units answer with their identity. */
    static void XsendDeviceInfoRequest();

    /** Sends the UDP test answer to the unit (a broadcast without one); false without a client. */
    bool XsendDeviceUDPTestResponse (XDeviceID* device);

    /** One datagram to the unit (its address and MAC), or a broadcast without one. */
    bool xudpSendCommand (XDeviceID* device, XPelorandMessage& message);

    /** A broadcast leaves through the default interface and once more through every local
        interface; a datagram to one unit once through every local interface. */
    bool xudpSendCommandToAllInterfaces (XDeviceID* device, XPelorandMessage& message);

    //==============================================================================
    // TCP request and reply. Each returns true on a valid reply with result 0; a busy unit is
    // asked once more after a pause.

    /** How long an exchange waits for its turn on the unit's connection and its reply (the
        plan's reasons): by its frame, a DSP value's valueReplyWaitMs and any other the whole
        replyBudgetMs; or, for a transfer's segment, segmentReplyWaitMs. */
    enum class ReplyWait { byFrame, segment };

    /** The reply message's buffer decides how many bytes are awaited: give it the exact size of
        the unit's reply. */
    bool xtcpSendCommandAndGetReply (XDeviceID* device, XPelorandMessage& request, XPelorandMessage& reply,
                                     ReplyWait wait = ReplyWait::byFrame);
    bool xtcpSendCommand (XDeviceID* device, XPelorandMessage& request, ReplyWait wait = ReplyWait::byFrame);
    bool xtcpSendExtendedMessageCommandAndGetReply (XDeviceID* device, XPelorandMessage& request, XPelorandMessage& reply);

    /** The unit is back (heard again after it went offline): its next exchange connects at
        once, even when a connect while it was away failed and left it refused. */
    void XforgetRefusalOf (XDeviceID* device);

    /** A unit heard from another address than its record's, until its identity answers (it
        may have moved): while held, nothing goes to the record's address, and each exchange
        or datagram to the unit fails at once (logged). */
    void XholdSendsTo (juce::uint64 deviceID, bool held);
    bool XareSendsHeldTo (juce::uint64 deviceID) const;

    /** The unit beats (online): a refusal older than the plan's refusalForgivenAfterMs is
        forgotten (a unit restarted within the offline tolerance, whose connect failed while it
        was away), a younger one kept (a unit that beats without taking connections is not asked
        at every beat). */
    void XforgiveOldRefusalOf (XDeviceID* device);

    bool XsendNetlistInfoRequest (XDeviceID* device, juce::uint32& size, juce::String& hash);
    bool XsendSchematicInfoRequest (XDeviceID* device, juce::uint32& size, juce::String& hash);
    /** Seventy entries each: enable byte (0 = the preset exists), name and hash. */
    bool XsendPresetInfoRequest (XDeviceID* device, juce::uint8* enables, juce::String* names, juce::String* hashes);
    bool XreadFileInfoFromDevice (XDeviceID* device, const juce::String& path, juce::String& hash, juce::uint32& size);
    bool XreadDeviceRTClock (XDeviceID* device, juce::String& clock);
    bool XloadNetlistInfoToDevice (XDeviceID* device, juce::uint32 size, const juce::String& hash);
    bool XloadSchematicInfoToDevice (XDeviceID* device, juce::uint32 size, const juce::String& hash);
    bool XloadPCPanelConfigToDevice (XDeviceID* device, const juce::String& name, const void* data, juce::uint32 size);
    bool XloadPCImageFileToDevice (XDeviceID* device, const juce::String& name, const void* data, juce::uint32 size);
    bool XsendRemoteResetRequest (XDeviceID* device, bool alsoByUDP);
    bool xtcpSendSimpleCPUActionCommandMessage (XDeviceID* device, juce::uint16 command, juce::uint8 action);
    bool XsendDeviceNetlistRunRequest (XDeviceID* device);
    bool XsendDeviceNameChangeRequest (XDeviceID* device, const juce::String& name);
    /** A site master forgets its site configuration (web files and settings) / reads it again. */
    bool XsendDeviceSiteManagerClearConfigRequest (XDeviceID* device);
    bool XsendDeviceSiteManagerConfigReloadRequest (XDeviceID* device);
    /** Which preset slots exist: one byte per slot from slot 0 (0x00 exists, 0xFF not), at most 70. */
    bool XloadPresetMaskToDevice (XDeviceID* device, const juce::uint8* mask, int count);

    //==============================================================================
    // Segmented transfers: begin, one exchange per segment, end. Progress goes to the device
    // listeners after every segment.

    /** Called with a segment's number as soon as its reply of a read has arrived. */
    using SegmentArrived = std::function<void (juce::uint32 segment)>;

    /** For a load the buffer holds the data; for a read it receives it and must hold the total
        size. The data message carries the segment command and item number. */
    bool xtcpSendCommandSequenceAndGetReply (XDeviceID* device, XPelorandCommandSequenceType type,
                                             juce::uint16 beginCommand, juce::uint16 endCommand,
                                             XPelorandDataLoadType loadType, juce::uint16 segmentSize,
                                             XPelorandCPUDataLoadMessage& dataMessage, unsigned char* buffer,
                                             juce::uint32 totalSize, bool exactSizeReplies, int labelRow,
                                             const SegmentArrived& segmentArrived = {});

    bool XloadFileToDevice (XDeviceID* device, const juce::String& path, const juce::String& hash, const unsigned char* data, juce::uint32 size);
    bool XreadNetlistFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size);
    bool XloadNetlistToDevice (XDeviceID* device, const unsigned char* buffer, juce::uint32 size);
    bool XreadSchematicFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size);
    bool XloadSchematicToDevice (XDeviceID* device, const unsigned char* buffer, juce::uint32 size);
    bool Xread3rdPartyConfigFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size);
    bool Xload3rdPartyConfigToDevice (XDeviceID* device, const unsigned char* buffer, juce::uint32 size);
    bool XreadMiniPanelConfigFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size);
    bool XreadPresetDataFromDevice (XDeviceID* device, juce::uint16 preset, unsigned char* buffer, juce::uint32 size);
    bool XloadPresetDataToDevice (XDeviceID* device, juce::uint16 preset, const unsigned char* buffer, juce::uint32 size);
    bool XreadFirmwareFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size, juce::uint16 segmentSize = 512);
    bool XreadZipFirmwareFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size, juce::uint16 segmentSize = 4096);
    /** Loads a firmware image in 512-byte segments, or a zipped one in 4,096-byte segments. */
    bool XloadFirmwareToDevice (XDeviceID* device, const unsigned char* buffer, juce::uint32 size, bool zipped);
    /** A panel's application package in one extended message ("AndroidApp.zip"). */
    bool XloadAndroidFirmwareToDevice (XDeviceID* device, const void* data, juce::uint32 size);
    /** Tells the unit to run the firmware it holds (command 41); the unit restarts without
        answering, so no reply is awaited. */
    bool XsendDeviceFirmwareUpgradeRunRequest (XDeviceID* device);

    //==============================================================================
    // The PC-panel role: units address this PC as a panel over TCP. Off unless switched on.
    // While it is on the PC announces its identity once, sends its heartbeat every second and
    // hears both itself, as it hears the units' (its own datagrams that come back are dropped):
    // its panel unit reaches the device listeners like any other panel on the network.

    /** Opens the role's TCP server on the port (0: any; the port bound is written back), starts
        the heartbeat and has the service thread announce the PC. True at once, with the port
        of the open server, when the role is on already; false when the port cannot be opened
        or there is no system device record (the role stays off). */
    bool XenablePCPanelRole (int& port);

    /** Ends the heartbeat and closes the role's server: its connections end, and a load under
        way is abandoned. Nothing listens for the role afterwards. */
    void XdisablePCPanelRole();

    /** Switches the running service's role: on opens the server on the units' TCP port of the
        network plan (a panel listens where units listen), off closes it. False, with the port
        added to failedPorts, when it could not be opened; true without a running service. */
    static bool XswitchPCPanelRole (bool on, juce::Array<int>& failedPorts);

    bool XisPCPanelRoleOn() const noexcept { return pcPanelRole; }

    /** The role's TCP server (null while the role is off); its tick retires closed connections. */
    XTCPServer* XgetPanelServer() const noexcept { return tcpServer.get(); }

    /** Receiving state of a bulk-load kind (tests and diagnostics). */
    bool XisReceivingBulkLoad (XPelorandBulkLoadType kind) const;

    static const juce::String C_receivingBulkLoadFileName[PELORAND_BULK_KIND_COUNT];

    //==============================================================================
    void run() override;

    void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) override;
    void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) override;
    void XtcpMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                             juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char* result) override;
    void XudpMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char* result) override;
    void XcheckMessageFilter (XNetworkProtocol protocol, const unsigned char* message, unsigned int length, bool* drop) override;

    /** The pools, for the proxies' own sends (command 41 goes without a reply) and the tick. */
    XTCPClient* XgetTCPClient() const noexcept { return tcpClient.get(); }
    XUDPClient* XgetUDPClient() const noexcept { return udpClient.get(); }
    /** The units' UDP port of the network plan. */
    int XgetUnitUDPPort() const noexcept { return plan.unitUDPPort; }

    /** Ports the UDP servers listen on (0 for one that failed). */
    int XgetServerPort (int index) const;

    static constexpr int C_serverCount = 3;
    static constexpr int C_busyRetries = 1;
    static constexpr int C_maximumSegments = 65535;
    /** Schematics travel in 512-byte segments: a larger one does not fit the 16-bit numbers. */
    static constexpr juce::uint16 C_schematicSegmentSize = 512;
    static constexpr juce::uint32 C_maximumSchematicSize = (juce::uint32) C_maximumSegments * C_schematicSegmentSize;

private:
    XPelorandService (const XPelorandNetworkPlan& plan);

    /** One exchange with the busy rule; name begins every log line. */
    bool xexchange (const juce::String& name, XDeviceID* device, XPelorandMessage& request, juce::uint32 total,
                    unsigned char* reply, juce::uint32 replyLength, const juce::String& writeFailure, ReplyWait wait);
    /** The wait of an exchange in milliseconds, -1 for the pool's whole budget. */
    int xreplyWaitMs (const XPelorandMessage& request, juce::uint32 total, ReplyWait wait) const;
    void xstamp (XDeviceID* device, XPelorandMessage& message, juce::uint8 transport) const;
    bool xsingleExchange (XDeviceID* device, XPelorandCPUMessage& request, XPelorandMessage& reply, const juce::String& failure);
    /** A CPU command without payload and its reply. */
    bool xsendBareCommand (XDeviceID* device, juce::uint16 command, const juce::String& failure);
    /** Netlist and schematic size and hash (the two share their payload). */
    bool xreadSizeAndHash (XDeviceID* device, juce::uint16 command, juce::uint32& size, juce::String& hash, const juce::String& failure);
    bool xwriteSizeAndHash (XDeviceID* device, juce::uint16 command, juce::uint32 size, const juce::String& hash, const juce::String& failure);
    bool xloadPCData (XDeviceID* device, juce::uint16 command, const juce::String& name, const void* data,
                      juce::uint32 size, const juce::String& failure);
    bool xtransfer (XDeviceID* device, XPelorandCommandSequenceType type, juce::uint16 beginCommand, juce::uint16 endCommand,
                    juce::uint16 segmentSize, XPelorandCPUDataLoadMessage& dataMessage, XPelorandCPUMessage& beginMessage,
                    unsigned char* buffer, juce::uint32 totalSize, bool exactSizeReplies, int labelRow,
                    const juce::String& logPrefix, const SegmentArrived& segmentArrived = {});
    void xreportProgress (juce::uint64 deviceID, juce::uint32 segment, juce::uint32 count, int labelRow);

    void xsendSystemDeviceInfo();
    void xsendSystemHeartBeat();
    /** In the PC-panel role: the finished frame the PC sent of itself handled as if it came in. */
    void xhearOwnFrame (XPelorandMessage& message);
    /** Stops, waits for and deletes the role's server. */
    void xclosePanelServer();
    unsigned char xhandleUDPCPUMessage (const unsigned char* frame, juce::uint32 length);
    void xreportDSPMultiWrite (const unsigned char* frame, juce::uint32 length, XPelorandDSPReadMessage* lastAddress);
    bool xsendDatagram (const juce::String& destination, const unsigned char* data, juce::uint32 size, const juce::String& interfaceIP);

    // PC-panel role.
    unsigned char xhandleTCPCPUMessage (int connectionID, unsigned char* request, juce::uint32 frameSize,
                                        juce::MemoryBlock& reply, unsigned int& replyLength);
    unsigned char xhandleBulkDataLoadMessage (XPelorandBulkLoadType kind, XPelorandBulkLoadAction action,
                                              const unsigned char* request, juce::uint32 frameSize, int connectionID);
    unsigned char xhandleTCPPCConfigMessage (unsigned char* request, juce::uint32 frameSize, juce::MemoryBlock& reply, unsigned int& replyLength);
    void xfinishReply (XPelorandMessage& message, const unsigned char* request, juce::uint8 result,
                       juce::MemoryBlock& reply, unsigned int& replyLength) const;

    static std::atomic<XPelorandService*> C_Singleton;

    XPelorandNetworkPlan plan;
    XDeviceID* systemDevice = nullptr;
    std::atomic<bool> heartbeatEnabled { false };
    std::atomic<bool> stopRequested { false };
    std::atomic<bool> pcPanelRole { false };
    std::atomic<bool> deviceInfoReplyEnabled { false };
    /** The service thread announces the PC at its next step (the role was switched on). */
    std::atomic<bool> announceRequested { false };
    std::unique_ptr<XTCPServer> tcpServer;
    std::unique_ptr<XTCPClient> tcpClient;
    std::unique_ptr<XUDPPelorandServer> udpServers[C_serverCount];
    std::unique_ptr<XUDPClient> udpClient;
    XServiceListenerList<XPelorandDeviceServiceListener> deviceListeners;
    XServiceListenerList<XPelorandDSPServiceListener> dspListeners;
    juce::CriticalSection interestLock;
    std::set<juce::int64> interestedDeviceIDs;

    /** Units whose sends are held (XholdSendsTo); bounded by the proxies' limit. */
    juce::CriticalSection heldLock;
    std::set<juce::uint64> heldDeviceIDs;

    /** True (logged, naming what) when sends to the unit are held. */
    bool xsendsHeld (const XDeviceID* device, const juce::String& what) const;
    XPelorandCPUCommandMessage heartbeatMessage;
    XPelorandCPUDeviceInfoMessage deviceInfoMessage;
    juce::CriticalSection sendLock;
    juce::uint32 lastStatusFlags = 0;

    /** A rename of the PC in the panel role: its record's name written and saved at once. */
    juce::CriticalSection renameLock;

    /** Bulk loads of the panel role; a load belongs to the connection that started it. */
    juce::CriticalSection bulkLock;
    bool receiving[PELORAND_BULK_KIND_COUNT] = {};
    int receivingConnection[PELORAND_BULK_KIND_COUNT] = {};
    std::unique_ptr<juce::FileOutputStream> receiveStreams[PELORAND_BULK_KIND_COUNT];
    juce::uint16 expectedSequence[PELORAND_BULK_KIND_COUNT] = {};
    /** Segments taken by the load of each kind: at most 65,536, as their numbers are 16-bit. */
    juce::uint32 receivedSegments[PELORAND_BULK_KIND_COUNT] = {};
    std::atomic<int> nextConnectionID { 1 };

    /** Exchanges under way; shut-down waits for them to end before the service goes. */
    std::atomic<int> exchangesInFlight { 0 };

    JUCE_DECLARE_NON_COPYABLE (XPelorandService)
};
