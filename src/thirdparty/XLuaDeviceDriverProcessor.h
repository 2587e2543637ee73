#pragma once

#include "ids/XGenericParameterID.h"
#include "ids/XUniqueID.h"
#include "net/QueltoBaseNetwork.h"
#include "net/XURLCurlClientConnection.h"
#include "services/XListenerCalls.h"
#include "thirdparty/XLuaSandbox.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class XLuaDeviceDriverDefinition;
class XLuaDeviceDriverListener;
class XDSPProxy;
class XTCPLuaServer;
class XTCPLuaClient;
class XUDPLuaServer;
class XUDPClient;
class XURLClientConnection;

/** One running Lua driver for one device address: its sandboxed Lua state, the network
    objects its script made, its timer and its console.

    Threads. The processor's own thread ("LuaDriverProcessor") starts and restarts the script
    and delivers every network event to it, in arrival order, one at a time under the Lua lock:
    network threads only queue their events and never wait for the Lua lock, so closing an
    object never waits for a thread that waits for the lock. Timer ticks run on the message
    thread and only try the lock; control writes come from the proxy pool threads. Every entry
    re-checks under the Lua lock that the processor still runs (and for an event that its
    object is still listed).

    The tables of network objects are read and changed only under the Lua lock. Closing an
    object takes it out of its table and off its listener list, drops its queued events and
    stops it: its threads never wait for the Lua lock, so they end promptly (URL and HTTP
    clients, whose requests may run to their time-out, go to the network clean-up instead).
    Removal sets the stop flag; the thread then closes every object and the Lua state under the
    lock, gives back the proxy uses and ends; the network clean-up deletes the processor. */
class XLuaDeviceDriverProcessor : public XLuaNetworkListener,
                                  public XURLConnectionListener,
                                  public juce::Thread,
                                  public juce::Timer
{
public:
    XLuaDeviceDriverProcessor (const juce::String& deviceIP, const XLuaDeviceDriverDefinition* driver,
                               XDeviceGenericParameterID* deviceParameters);
    ~XLuaDeviceDriverProcessor() override;

    //==============================================================================
    /** (Re)creates the Lua state, runs the script and calls LuaDriverInitialization, under the
        Lua lock. Runs on the processor's thread (registration and restart queue it). */
    void XstartProcessor (int processorID);

    /** Closes the old script's objects and timer and starts the script text instead (on the
        processor's thread; returns at once). */
    void XrestartProcessor (const juce::String& scriptText);

    void XaddDataUpdatedListener (XLuaDeviceDriverListener* listener);
    void XremoveDataUpdatedListener (XLuaDeviceDriverListener* listener);

    /** Appends to the console (keeping at most about 3000 characters) and tells the listeners. */
    void XZidadidLog (juce::String text);
    void XclearZidadidLog();
    juce::String XgetZidadidLog() const;

    /** The text of the string or number on top of the stack, popped; false (popped, text
        unchanged) for any other value. Lua lock held. */
    bool xgetStringFromStack (juce::String& text);

    /** A control bound to a parameter of this driver wrote a value: LuaUIUpdatedCallback with
        the object name and the value text, under the Lua lock; nothing once the processor was
        removed. */
    void XcallUIUpdatedCallback (const juce::String& objectName, const juce::String& valueText);

    /** Closes every network object of the script (on the processor's thread). */
    void xcleanupAllServersAndClients();

    int XgetProcessorID() const noexcept { return processorID.load(); }
    const juce::String& XgetDeviceIP() const noexcept { return deviceIP; }
    juce::uint32 XgetDeviceAddress() const noexcept { return deviceAddress; }
    juce::uint32 XgetDriverID() const noexcept { return driverID; }
    int XgetTimerInterval() const noexcept { return timerInterval.load(); }
    bool XisStopping() const noexcept { return stopping.load(); }

    /** Whether the state is this processor's (the calling script runs in it). */
    bool XownsState (lua_State* L) const noexcept;

    /** Processors not yet deleted (removed ones wait for the network clean-up). */
    static int XgetLiveCount() noexcept { return C_liveCount.load(); }

    /** Waits until no start or event is queued or being delivered; false on time-out. */
    bool XwaitUntilIdle (int timeoutMs) const;

    //==============================================================================
    void XtcpLuaConnectionCreatedHandler (int serverID, int connectionID, XTCPProcessor* processor, int port) override;
    void XtcpLuaConnectionRemovedHandler (int serverID, int connectionID, XTCPProcessor* processor, int port) override;
    void XtcpLuaMessageHandler (int serverID, int connectionID, juce::MemoryBlock& data, unsigned int length) override;
    void XtcpLuaClientMessageHandler (int clientID, const unsigned char* data, int length) override;
    void XudpLuaMessageHandler (int serverID, juce::MemoryBlock& data, unsigned int length) override;
    void XURLCompleted (int clientNumber, juce::uint64 requestID, const juce::String& URL, bool isGet,
                        int status, bool& isJSON, const juce::String& body) override;
    void XHTTPAsyncMessageHandler (int connectionNumber, juce::uint64 requestID, int tag, const juce::String& data) override;
    void XURLCompletedData (int clientNumber, const juce::String& URL, bool isGet, int status, bool isJSON,
                            const juce::MemoryBlock& body) override;
    void XHTTPAsyncDataHandler (int connectionNumber, juce::uint64 deviceID, const juce::MemoryBlock& data) override;

    void run() override;
    void timerCallback() override;

    //==============================================================================
    /** A network event queued for the script. */
    struct XEvent
    {
        enum class Kind { start, restart, tcpCreated, tcpRemoved, tcpMessage, tcpClientMessage, udpMessage, urlReply, httpData };

        Kind kind = Kind::start;
        int objectID = 0;
        int connectionID = 0;
        int number = 0;
        bool flag = false;
        juce::MemoryBlock data;
        juce::String text;
    };

    /** Delivers one event to the script (Lua lock taken here). */
    void XdeliverEvent (const XEvent& event);

    /** Events beyond this many waiting, or beyond this many bytes of data waiting, are
        dropped (logged once per flood); an event arriving at an empty queue is always taken. */
    static constexpr size_t C_maximumQueuedEvents = 10000;
    static constexpr size_t C_maximumQueuedBytes = 16 * 1024 * 1024;
    static constexpr int C_minimumTimerInterval = 50;
    static constexpr int C_consoleLimit = 3000;
    static constexpr int C_consoleDrop = 1500;
    /** A TCP client's read; a datagram reaches the script whole. */
    static constexpr int C_maximumMessageBytes = 1024;

    //==============================================================================
    // Used by the host functions, with the Lua lock held.
    XLuaSandbox* XgetSandbox() const noexcept { return sandbox.get(); }

    struct XURLClientEntry
    {
        XURLClientConnection* client = nullptr;
        juce::var blockingResult;
        juce::var backgroundResult;
    };

    XUnique32BitID tcpServerIDs, tcpClientIDs, udpServerIDs, urlClientIDs, httpClientIDs;
    std::map<int, XTCPLuaServer*> tcpServers;
    std::map<int, XTCPLuaClient*> tcpClients;
    std::map<int, XUDPLuaServer*> udpServers;
    std::unique_ptr<XUDPClient> udpClient;
    std::map<int, XURLClientEntry> urlClients;
    std::map<int, XURLCurlClientConnection*> httpClients;

    /** Takes the object off the table and off its listener list, stops it and deletes it (Lua
        lock held; URL and HTTP clients, whose requests may take their time-out, go to the
        network clean-up instead). */
    void XcloseTCPServer (int serverID);
    void XcloseTCPClient (int clientID);
    void XcloseUDPServer (int serverID);
    void XcloseURLClient (int clientID);
    void XcloseHTTPClient (int clientID);

    /** Starts (interval above 0) or stops the timer, unless the processor is stopping. */
    bool XsetTimer (int intervalMs);

    /** Waits up to the duration; ends early when the processor stops. */
    void XsleepFor (int milliseconds);

    /** Keeps the proxy (one use held until the processor goes); a proxy already kept gives
        its extra use back. */
    void XkeepProxy (XDSPProxy* proxy);

    /** Calls every listener, the last added first. */
    void XcallListeners (const std::function<void (XLuaDeviceDriverListener&)>& call);

    /** Set while LuaURLReplyCallback or LuaHTTPReplyCallback runs. */
    bool replyInProgress = false;

private:
    friend class XLuaDeviceDriverManager;

    /** Registration: the processor's ID, then its thread runs the first start. */
    void xbegin (int processorID);

    /** Removal: stop flag, timer off, the thread told; nothing waits. */
    void xrequestStop();

    void xqueue (XEvent&& event);
    void xstartLocked (int processorID);
    /** Pushes the callback's global and its arguments and calls it protected; failures reach
        the console. Lua lock held. */
    void xcallScript (const char* name, const char* unknownErrorText, int (*push) (lua_State*, const void*), const void* context);
    void xreportFailure (int status, const char* unknownErrorText);
    /** Closes every object (Lua lock held). */
    void xdetachAll();
    /** Drops the queued events of a closed object (family: its kind of object). */
    void xpurge (int family, int objectID);
    template <typename Server>
    static void xstopAndDelete (Server* server);
    void xshutDown();
    bool xisListed (const XEvent& event) const;

    static std::atomic<int> C_liveCount;

    const juce::String deviceIP;
    const juce::uint32 deviceAddress;
    const juce::uint32 driverID;
    const juce::String driverScript;
    juce::StringArray parameterNames;
    XDeviceGenericParameterID deviceParameters;

    std::atomic<int> processorID { 0 };
    std::unique_ptr<XLuaSandbox> sandbox;
    juce::String overrideScript;
    std::atomic<int> timerInterval { 0 };
    std::atomic<bool> stopping { false };
    juce::WaitableEvent stopEvent { true };
    juce::CriticalSection timerLock;
    /** When the next tick may run the script (message thread; 0: at once). */
    juce::int64 nextTickDueMs = 0;

    mutable juce::CriticalSection consoleLock;
    juce::String console;

    XSharedListenerList<XLuaDeviceDriverListener> listeners;

    juce::CriticalSection proxyListLock;
    juce::Array<XDSPProxy*> keptProxies;

    mutable juce::CriticalSection queueLock;
    std::deque<XEvent> events;
    /** The data bytes of the queued events. */
    size_t queuedBytes = 0;
    bool delivering = false;
    bool floodLogged = false;
    juce::WaitableEvent wakeEvent;

    JUCE_DECLARE_NON_COPYABLE (XLuaDeviceDriverProcessor)
};
