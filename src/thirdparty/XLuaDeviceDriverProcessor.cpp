/*
 * Runs one device's Lua script on a thread of its own. Network handlers copy what arrives into
 * events and queue them; the thread takes them in order and calls the matching script callback,
 * while control changes and timer ticks enter the script from other threads. Every entry holds the
 * shared Lua lock and goes through the sandbox's protected call, with errors written to the driver
 * console. A stop request sets flags and wakes the thread, which then closes the network objects
 * before the Lua state and finally returns the proxies it kept.
 */
#include "thirdparty/XLuaDeviceDriverProcessor.h"

#include "definitions/XLuaDeviceDriverDefinition.h"
#include "net/XNetworkTimerManager.h"
#include "net/XTCPControllerClient.h"
#include "net/XTCPServer.h"
#include "net/XUDPClient.h"
#include "net/XUDPProtocolServers.h"
#include "net/XURLClientConnection.h"
#include "net/proxies/XDSPProxy.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XMonotonicClock.h"
#include "services/XUtility.h"
#include "thirdparty/XLuaDeviceDriverManager.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

namespace
{
    using Kind = XLuaDeviceDriverProcessor::XEvent::Kind;

    /** What a protected entry into the script calls: the global's name and the arguments,
        pushed by a plain function (no C++ objects live across a Lua error). */
    struct XScriptCall
    {
        const char* name;
        // Pushes the arguments and returns how many it pushed; that count goes straight to
        // lua_call, so a wrong one would shift the function out of place.
        int (*push) (lua_State*, const void*);
        // Borrowed: it points at an object of the caller, which has to live until the protected
        // call returns.
        const void* context;
    };

    /** Entered as a plain C function with the call as its one (light) argument: no closure is
        made per call. */
    int xenterScript (lua_State* L)
    {
        // The pointer is read before the stack is cleared. After that the script function and its
        // arguments are the only things on the stack.
        const auto* call = static_cast<const XScriptCall*> (lua_touserdata (L, 1));
        lua_settop (L, 0);
        lua_getglobal (L, call->name);
        const int arguments = call->push (L, call->context);
        // An unprotected call on purpose: an error, including the one for a global the script
        // never defined, unwinds to the sandbox's protected call that entered this function.
        lua_call (L, arguments, 0);
        return 0;
    }

    int xpushNothing (lua_State*, const void*) { return 0; }

    void xpushBytes (lua_State* L, const juce::MemoryBlock& data, size_t limit)
    {
        // Lua copies the bytes together with their length, so zero bytes inside a message survive
        // and the event may be freed afterwards. The limit cuts the message; callers that want all
        // of it pass its own size.
        lua_pushlstring (L, static_cast<const char*> (data.getData()), juce::jmin (data.getSize(), limit));
    }

    void xpushText (lua_State* L, const juce::String& text)
    {
        lua_pushlstring (L, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    int xpushEventArguments (lua_State* L, const void* context)
    {
        const auto& event = *static_cast<const XLuaDeviceDriverProcessor::XEvent*> (context);
        // The object's ID is the first argument for every kind, so the counts returned below
        // include it. A urlReply, for example, pushes ID, body, status and JSON flag and returns
        // 4.
        lua_pushnumber (L, (lua_Number) event.objectID);

        switch (event.kind)
        {
            case Kind::tcpCreated:
            case Kind::tcpRemoved:
                lua_pushnumber (L, (lua_Number) event.connectionID);
                return 2;

            case Kind::tcpMessage:
                lua_pushnumber (L, (lua_Number) event.connectionID);
                xpushBytes (L, event.data, event.data.getSize());
                return 3;

            case Kind::tcpClientMessage:
                // The one kind whose message is cut to a maximum before the script sees it; the
                // others are passed in full.
                xpushBytes (L, event.data, (size_t) XLuaDeviceDriverProcessor::C_maximumMessageBytes);
                return 2;

            case Kind::udpMessage:
                xpushBytes (L, event.data, event.data.getSize());
                return 2;

            case Kind::urlReply:
                xpushBytes (L, event.data, event.data.getSize());
                lua_pushnumber (L, (lua_Number) event.number);
                lua_pushboolean (L, event.flag ? 1 : 0);
                return 4;

            case Kind::httpData:
                xpushBytes (L, event.data, event.data.getSize());
                lua_pushnumber (L, (lua_Number) event.number);
                return 3;

            // Start and restart have no script callback. XdeliverEvent turns them away before this
            // point, so the case just keeps the switch complete.
            case Kind::start:
            case Kind::restart:
            default:
                return 1;
        }
    }

    struct XCallbackNames
    {
        const char* name;
        const char* unknownError;
    };

    XCallbackNames xcallbackOf (Kind kind)
    {
        switch (kind)
        {
            case Kind::tcpCreated:       return { "LuaTCPServerConnectionCreatedCallback", "Unknown Error when trying to call LuaTCPServerConnectionCreatedCallback\n" };
            case Kind::tcpRemoved:       return { "LuaTCPServerConnectionClosedCallback", "Unknown Error when trying to call LuaTCPServerConnectionClosedCallback\n" };
            case Kind::tcpMessage:       return { "LuaTCPServerMessageReceivedCallback", "Unknown Error when trying to call LuaTCPServerMessageReceivedCallback\n" };
            case Kind::tcpClientMessage: return { "LuaTCPClientMessageReceivedCallback", "Unknown Error when trying to call LuaTCPClientMessageReceivedCallback\n" };
            case Kind::udpMessage:       return { "LuaUDPServerMessageReceivedCallback", "Unknown Error when trying to call LuaUDPServerMessageReceivedCallback\n" };
            case Kind::urlReply:         return { "LuaURLReplyCallback", "Unknown Error when trying to call LuaURLReplyCallback\n" };
            case Kind::httpData:         return { "LuaHTTPReplyCallback", "Unknown Error when trying to call LuaHTTPReplyCallback\n" };
            // The null names are not used for a call: these kinds belong to no object family, and
            // xisListed rejects them before XdeliverEvent calls the script.
            case Kind::start:
            case Kind::restart:
            default:                     return { nullptr, nullptr };
        }
    }

    /** The same family of objects (so a closed object's queued events go with it). */
    int xfamilyOf (Kind kind)
    {
        // The numbers are a private code shared with the cases in xisListed and the xpurge calls
        // of the close methods; all three places must agree. 0 means that the event belongs to no
        // network object.
        switch (kind)
        {
            case Kind::tcpCreated:
            case Kind::tcpRemoved:
            case Kind::tcpMessage:       return 1;
            case Kind::tcpClientMessage: return 2;
            case Kind::udpMessage:       return 3;
            case Kind::urlReply:         return 4;
            case Kind::httpData:         return 5;
            case Kind::start:
            case Kind::restart:
            default:                     return 0;
        }
    }

    // Pointers into the processor, borrowed for the length of the initialization call. The type
    // has nothing to destroy, so a Lua error may jump over it.
    struct XInitializationArguments
    {
        int processorID;
        const juce::String* deviceIP;
        const XDeviceGenericParameterID* parameters;
        const juce::StringArray* names;
    };

    int xpushInitializationArguments (lua_State* L, const void* context)
    {
        const auto& arguments = *static_cast<const XInitializationArguments*> (context);
        lua_pushnumber (L, (lua_Number) arguments.processorID);
        xpushText (L, *arguments.deviceIP);
        // The third argument is a table from parameter name to value. Names and attributes are
        // matched by index, so both lists have to keep the same order.
        lua_newtable (L);

        const auto& attributes = arguments.parameters->deviceAttributes;

        for (int i = 0; i < attributes.XgetCount(); ++i)
        {
            const auto* value = attributes.XgetValue (i);
            const auto length = attributes.XgetValueLength (i);
            const auto type = attributes.XgetType (i);

            // Skipped before a key is pushed, so that an attribute of another type leaves nothing
            // behind on the stack.
            if (type != X_BINARY && type != X_DOUBLE && type != X_BOOL && type != X_STRING)
                continue;

            xpushText (L, i < arguments.names->size() ? (*arguments.names)[i] : juce::String());

            if (type == X_DOUBLE && length == 8)
            {
                juce::uint64 bits = 0;

                // The eight bytes are stored lowest first, so they are gathered from the last to
                // the first, whatever the byte order of the machine. Bytes 00 00 00 00 00 00 F0 3F
                // become 0x3FF0000000000000, which is 1.0.
                for (int b = 7; b >= 0; --b)
                    bits = (bits << 8) | value[b];

                double number = 0;
                std::memcpy (&number, &bits, sizeof (number));
                lua_pushnumber (L, number);
            }
            else if (type == X_BOOL)
            {
                // A value of no length counts as false and is not read.
                lua_pushboolean (L, length > 0 && value[0] != 0);
            }
            else if (type == X_DOUBLE)
            {
                // A double whose length is not 8 cannot be decoded and reaches the script as 0, so
                // its key is still present.
                lua_pushnumber (L, 0);
            }
            else
            {
                // Text and binary values both arrive as Lua strings of exactly this many bytes; no
                // terminator is needed.
                lua_pushlstring (L, reinterpret_cast<const char*> (value), length);
            }

            // Takes the key and value off the stack and leaves the table on top for the next turn.
            // A name that occurs twice keeps the later value.
            lua_rawset (L, -3);
        }

        return 3;
    }

    struct XUIArguments
    {
        const juce::String* name;
        const juce::String* value;
    };

    int xpushUIArguments (lua_State* L, const void* context)
    {
        const auto& arguments = *static_cast<const XUIArguments*> (context);
        xpushText (L, *arguments.name);
        xpushText (L, *arguments.value);
        return 2;
    }

    int xregisterFunctions (lua_State* L)
    {
        // Wrapped as a C function so that xstartLocked can run the registration in a protected
        // call, where an allocation error comes back as a status.
        XLuaDeviceDriverManager::XregisterHostFunctions (L);
        return 0;
    }
}

//==============================================================================
std::atomic<int> XLuaDeviceDriverProcessor::C_liveCount { 0 };

// Only gathers data; the script is neither loaded nor run until xbegin or XstartProcessor. Without
// a driver the ID is 0 and the script is empty.
XLuaDeviceDriverProcessor::XLuaDeviceDriverProcessor (const juce::String& ip, const XLuaDeviceDriverDefinition* driver,
                                                      XDeviceGenericParameterID* parameters)
    : juce::Thread ("LuaDriverProcessor"),
      deviceIP (ip),
      deviceAddress (XLuaDeviceDriverManager::XaddressOf (ip)),
      driverID (driver != nullptr ? driver->ID : 0),
      driverScript (driver != nullptr ? driver->LUA_SCRIPT : juce::String())
{
    ++C_liveCount;

    // The definition and the device's parameters may change or go while the driver runs:
    // the processor keeps copies.
    if (driver != nullptr)
        for (auto* description : driver->deviceParameters)
            parameterNames.add (description->NAME);

    if (parameters != nullptr)
        deviceParameters.XcopyFromDeviceIDObject (parameters);
}

XLuaDeviceDriverProcessor::~XLuaDeviceDriverProcessor()
{
    // Normally the thread's shut-down did all of this already.
    {
        // The timer can fire on another thread, so it is stopped under its lock and with the flag
        // set; a callback that gets the lock later then does not start it again.
        const juce::ScopedLock lock (timerLock);
        stopping = true;
        stopTimer();
    }

    // May run a second time: the maps, the sandbox, the proxy list and the queue are empty after
    // the first run, so each step finds nothing to do.
    xshutDown();
    --C_liveCount;
}

bool XLuaDeviceDriverProcessor::XownsState (lua_State* L) const noexcept
{
    // The null test comes first so that a processor without a sandbox does not claim a state for
    // which the lookup also gives null.
    return sandbox != nullptr && XLuaSandbox::XgetSandbox (L) == sandbox.get();
}

//==============================================================================
void XLuaDeviceDriverProcessor::xbegin (int id)
{
    processorID = id;
    XEvent start;
    start.kind = Kind::start;
    // Queued before the thread starts. The script is therefore loaded by the processor's own
    // thread, and the caller returns without waiting for the Lua lock.
    xqueue (std::move (start));
    startThread();
}

void XLuaDeviceDriverProcessor::xrequestStop()
{
    {
        // XsetTimer and timerCallback test the flag under this same lock, so once it is set here
        // neither of them can start the timer again.
        const juce::ScopedLock lock (timerLock);
        stopping = true;
        stopTimer();
    }

    // Each signal ends a different wait: a script's XsleepFor, the loop in run through its exit
    // flag, and the pause on an empty queue. Nothing here waits for the thread to finish.
    stopEvent.signal();
    signalThreadShouldExit();
    wakeEvent.signal();
}

void XLuaDeviceDriverProcessor::XstartProcessor (int id)
{
    // Starts on the caller's thread, which waits for the Lua lock and for the script's
    // initialization. xbegin is the way that does not wait.
    const juce::ScopedLock lua (XLuaDeviceDriverManager::C_luaSingleThreadLock);
    xstartLocked (id);
}

void XLuaDeviceDriverProcessor::XrestartProcessor (const juce::String& scriptText)
{
    // Only queued, so the restart happens after the events already waiting, and on the processor's
    // thread. Empty text brings back the driver's own script, because xstartLocked uses the
    // override only when it has text.
    XEvent restart;
    restart.kind = Kind::restart;
    restart.text = scriptText;
    xqueue (std::move (restart));
}

void XLuaDeviceDriverProcessor::xstartLocked (int id)
{
    // The caller holds the Lua lock. The steps build on each other: a new state, the host
    // functions, the loaded script, its top level, then LuaDriverInitialization. A failing step is
    // logged and ends the start, but the sandbox stays, so later events can still try to enter the
    // script.
    processorID = id;

    {
        const juce::ScopedLock lock (consoleLock);
        console.clear();
    }

    XZidadidLog ("-------------------- Start of Lua Driver ---------------------\n");
    XZidadidLog (" Lua Processor ID : " + juce::String (id) + "\n");
    replyInProgress = false;

    XLuaSandbox::XOptions options;
    options.timeFunctions = true;
    // The old state is closed before the new one is built. Assignment alone would build the new
    // one first and hold the memory of both for a while.
    sandbox.reset();
    sandbox = std::make_unique<XLuaSandbox> ("Lua driver " + deviceIP, options);
    auto* L = sandbox->XgetState();

    if (L == nullptr)
    {
        XZidadidLog ("*** Error *** error detected trying to load Lua Script\nnot enough memory\n");
        return;
    }

    lua_pushcfunction (L, &xregisterFunctions);

    if (sandbox->XprotectedCall (0, 0) != LUA_OK)
    {
        // Reported as a memory error whatever the status was, so the text comes from the sandbox
        // and not from the Lua stack.
        xreportFailure (LUA_ERRMEM, "*** Error *** error detected trying to load Lua Script\n");
        return;
    }

    // A reference to one of the two members, not a copy. The raw text pointer below stays valid
    // while that member is unchanged; run changes the override under the Lua lock.
    const auto& script = overrideScript.isNotEmpty() ? overrideScript : driverScript;
    const char* text = script.toRawUTF8();
    const auto length = script.getNumBytesAsUTF8();

    // The chunk is named by its own text, so messages quote the script's beginning.
    int status = sandbox->XloadText (text, length, text);

    if (status != LUA_OK)
    {
        xreportFailure (status, "*** Error *** error detected trying to load Lua Script\n");
        return;
    }

    // Runs the script's top level, which defines the global callbacks. LuaDriverInitialization can
    // be looked up only after this.
    status = sandbox->XprotectedCall (0, 0);

    if (status != LUA_OK)
    {
        xreportFailure (status, "*** Error *** error detected when trying initialization script by pcall\n");
        return;
    }

    const XInitializationArguments arguments { id, &deviceIP, &deviceParameters, &parameterNames };
    const XScriptCall call { "LuaDriverInitialization", &xpushInitializationArguments, &arguments };
    lua_pushcfunction (L, &xenterScript);
    // Lua receives just the address of the local call object, which outlives the protected call
    // below. The cast removes const because Lua takes a plain void pointer; xenterScript only
    // reads it.
    lua_pushlightuserdata (L, const_cast<XScriptCall*> (&call));
    status = sandbox->XprotectedCall (1, 0);

    if (status != LUA_OK)
    {
        xreportFailure (status, "*** Error *** error detected when trying to call LuaDriverInitialization\n");
        return;
    }

    const juce::ScopedLock lock (consoleLock);
    // Added to the text without calling the listeners; they receive it with the next XZidadidLog,
    // which passes on the whole console.
    console << "------ Lua Driver Initialization Complete Successfully -------\n";
}

void XLuaDeviceDriverProcessor::xreportFailure (int status, const char* fixedText)
{
    auto* L = sandbox != nullptr ? sandbox->XgetState() : nullptr;
    juce::String text;
    bool found = false;

    if (L != nullptr)
    {
        // After a memory error the text is asked from the sandbox. For other errors the message is
        // the value on top of the stack, and it may be something that is not text, in which case
        // the fixed text is logged alone.
        if (status == LUA_ERRMEM)
        {
            text = sandbox->XgetErrorText (status);
            found = true;
            lua_settop (L, 0);
        }
        else
        {
            found = xgetStringFromStack (text);
        }
    }

    XZidadidLog (found ? juce::String (fixedText) + text + "\n" : juce::String (fixedText));

    if (L != nullptr)
        lua_settop (L, 0);
}

bool XLuaDeviceDriverProcessor::xgetStringFromStack (juce::String& text)
{
    auto* L = sandbox != nullptr ? sandbox->XgetState() : nullptr;

    if (L == nullptr || lua_gettop (L) == 0)
        return false;

    juce::String value;
    const bool isText = XLuaSandbox::XgetValueText (L, -1, value);
    // Popped whether or not it was text, so the caller never finds the error value left behind.
    // The output keeps its old content when the result is false.
    lua_pop (L, 1);

    if (isText)
        text = value;

    return isText;
}

void XLuaDeviceDriverProcessor::xcallScript (const char* name, const char* unknownErrorText,
                                             int (*push) (lua_State*, const void*), const void* context)
{
    // The caller holds the Lua lock. After a shut-down there is no sandbox any more, and a late
    // call ends here without effect.
    auto* L = sandbox != nullptr ? sandbox->XgetState() : nullptr;

    if (L == nullptr)
        return;

    const XScriptCall call { name, push, context };
    lua_pushcfunction (L, &xenterScript);
    lua_pushlightuserdata (L, const_cast<XScriptCall*> (&call));
    // One argument, the light pointer, and no results: whatever a callback returns is dropped.
    const int status = sandbox->XprotectedCall (1, 0);

    if (status == LUA_OK)
        return;

    juce::String text;

    // Three sources for the message: the sandbox for a memory error, the error value if it is
    // text, otherwise the fixed text of the callback. A failing callback is only logged; the
    // driver goes on with the next event.
    if (status == LUA_ERRMEM)
        XZidadidLog (sandbox->XgetErrorText (status) + "\n");
    else if (xgetStringFromStack (text))
        XZidadidLog (text + "\n");
    else
        XZidadidLog (unknownErrorText);

    lua_settop (L, 0);
}

//==============================================================================
void XLuaDeviceDriverProcessor::XaddDataUpdatedListener (XLuaDeviceDriverListener* listener)
{
    listeners.add (listener);
}

void XLuaDeviceDriverProcessor::XremoveDataUpdatedListener (XLuaDeviceDriverListener* listener)
{
    listeners.remove (listener);
}

void XLuaDeviceDriverProcessor::XcallListeners (const std::function<void (XLuaDeviceDriverListener&)>& call)
{
    listeners.callLastFirst (call);
}

void XLuaDeviceDriverProcessor::XZidadidLog (juce::String text)
{
    juce::String current;

    {
        const juce::ScopedLock lock (consoleLock);
        console << text;

        // Once the text passes the limit, a fixed number of characters is cut from its start, so
        // the oldest output goes first and the cut may fall inside a line.
        if (console.length() > C_consoleLimit)
            console = console.substring (C_consoleDrop);

        // A copy for the calls below, which run without consoleLock; a listener that takes locks
        // of its own therefore cannot block against a thread reading the console. Listeners get
        // the whole text, not just the new part.
        current = console;
    }

    listeners.callLastFirst ([&] (XLuaDeviceDriverListener& listener)
    {
        listener.XLuaDeviceDriverZidadidLogUpdated (current);
    });
}

void XLuaDeviceDriverProcessor::XclearZidadidLog()
{
    {
        const juce::ScopedLock lock (consoleLock);
        console.clear();
    }

    const juce::String empty;

    listeners.callLastFirst ([&] (XLuaDeviceDriverListener& listener)
    {
        listener.XLuaDeviceDriverZidadidLogUpdated (empty);
    });
}

juce::String XLuaDeviceDriverProcessor::XgetZidadidLog() const
{
    const juce::ScopedLock lock (consoleLock);
    return console;
}

//==============================================================================
void XLuaDeviceDriverProcessor::XcallUIUpdatedCallback (const juce::String& objectName, const juce::String& valueText)
{
    // The manager already holds this lock when it calls, which works because the lock may be taken
    // again by its owner.
    const juce::ScopedLock lua (XLuaDeviceDriverManager::C_luaSingleThreadLock);
    auto* manager = XLuaDeviceDriverManager::C_Singleton.load();

    // Tested after the lock is gained, since the driver may have been removed during the wait. An
    // unmapped processor gets no more control updates even though its state may still be open.
    if (stopping || manager == nullptr || ! manager->XisRegistered (this))
        return;

    const XUIArguments arguments { &objectName, &valueText };
    xcallScript ("LuaUIUpdatedCallback", "Unknown Error when trying to call LuaUIUpdatedCallback\n", &xpushUIArguments, &arguments);
}

void XLuaDeviceDriverProcessor::timerCallback()
{
    auto& lua = XLuaDeviceDriverManager::C_luaSingleThreadLock;

    // The framework's timer counts a period from the start of the previous callback: a tick
    // that comes before one interval has passed since the last callback ended waits for it.
    {
        const juce::ScopedLock lock (timerLock);
        // Example: with the next tick due at 1000 ms and the clock at 940, early is 60 and the
        // timer is set for the 60 ms that remain. After XsetTimer the due time is 0, so the first
        // tick passes straight through.
        const auto early = nextTickDueMs - XMonotonicClock::XsteadyMs();

        if (early >= 1 && ! stopping && timerInterval > 0)
        {
            startTimer (juce::jmax (1, (int) early));
            return;
        }
    }

    // The message thread never waits for the Lua lock: a busy lock retries 10 ms later.
    if (! lua.tryEnter())
    {
        // The 10 ms apply to this one retry; the callback that gets through sets the script's
        // interval again. A timer switched off in the meantime is stopped instead.
        const juce::ScopedLock lock (timerLock);

        if (! stopping && timerInterval > 0)
            startTimer (10);
        else
            stopTimer();

        return;
    }

    if (! stopping)
        xcallScript ("LuaTimerCallback", "Unknown Error when trying to call LuaTimerHandler\n", &xpushNothing, nullptr);

    {
        const juce::ScopedLock lock (timerLock);
        // Read after the script has run, because XsetTimer may have changed or cleared the
        // interval during the callback; the newest setting decides.
        const int interval = timerInterval;

        if (! stopping && interval > 0)
        {
            // Counted from the end of the callback: with an interval of 100 and a callback that
            // ends at 5000, the next is due at 5100. A slow callback thus still leaves a full
            // pause for other users of the Lua lock.
            nextTickDueMs = XMonotonicClock::XsteadyMs() + interval;
            startTimer (interval);
        }
        else
        {
            stopTimer();
        }
    }

    // Released by hand because it was gained with tryEnter. Each path after that point has to
    // reach this line.
    lua.exit();
}

bool XLuaDeviceDriverProcessor::XsetTimer (int intervalMs)
{
    const juce::ScopedLock lock (timerLock);

    // Refused once a stop was requested, which keeps a script in its last callback from starting
    // the timer again.
    if (stopping)
        return false;

    // Zero or a negative interval is stored as 0. A timerCallback running at the same time reads
    // that and stops the timer rather than renewing it.
    timerInterval = juce::jmax (0, intervalMs);
    nextTickDueMs = 0;

    if (intervalMs > 0)
        startTimer (intervalMs);
    else
        stopTimer();

    return true;
}

void XLuaDeviceDriverProcessor::XsleepFor (int milliseconds)
{
    // Waits on the stop event instead of sleeping, so xrequestStop cuts a long pause short. Zero
    // or less returns at once.
    if (milliseconds > 0)
        stopEvent.wait (milliseconds);
}

void XLuaDeviceDriverProcessor::XkeepProxy (XDSPProxy* proxy)
{
    if (proxy == nullptr)
        return;

    const juce::ScopedLock lock (proxyListLock);

    // The list holds one use of each proxy until shut-down. If the proxy is already listed, the
    // use that came with this call is given back, or it would never be released.
    if (keptProxies.contains (proxy))
        proxy->XreleaseProxy();
    else
        keptProxies.add (proxy);
}

//==============================================================================
void XLuaDeviceDriverProcessor::xqueue (XEvent&& event)
{
    {
        // Network threads come through here, so it must not take the Lua lock: a close method
        // holds that lock while it waits for those threads to end.
        const juce::ScopedLock lock (queueLock);

        const auto size = event.data.getSize();

        // Both the number of events and their bytes are limited. The test for queuedBytes above 0
        // lets a single event larger than the whole byte limit in when no other bytes wait;
        // otherwise it could never be delivered.
        if (events.size() >= C_maximumQueuedEvents || (queuedBytes > 0 && queuedBytes + size > C_maximumQueuedBytes))
        {
            // Logged once per flood, not once per dropped event. run clears the flag when it finds
            // the queue empty.
            if (! floodLogged)
                XLogger::Xlog (XLOG_ERROR, "XLuaDeviceDriverProcessor: events for the driver at " + deviceIP
                                               + " arrive faster than its script takes them; dropping the excess");

            floodLogged = true;
            return;
        }

        // Goes up here and down when an event is taken or purged, so it stays equal to the bytes
        // in the queue. The size was read before the move empties the event.
        queuedBytes += size;
        events.push_back (std::move (event));
    }

    wakeEvent.signal();
}

void XLuaDeviceDriverProcessor::XtcpLuaConnectionCreatedHandler (int serverID, int connectionID, XTCPProcessor*, int)
{
    // Only the IDs are queued. The connection object is left out, since it may be gone by the time
    // the script hears of the event.
    XEvent event;
    event.kind = Kind::tcpCreated;
    event.objectID = serverID;
    event.connectionID = connectionID;
    xqueue (std::move (event));
}

void XLuaDeviceDriverProcessor::XtcpLuaConnectionRemovedHandler (int serverID, int connectionID, XTCPProcessor*, int)
{
    XEvent event;
    event.kind = Kind::tcpRemoved;
    event.objectID = serverID;
    event.connectionID = connectionID;
    xqueue (std::move (event));
}

void XLuaDeviceDriverProcessor::XtcpLuaMessageHandler (int serverID, int connectionID, juce::MemoryBlock& data, unsigned int length)
{
    XEvent event;
    event.kind = Kind::tcpMessage;
    event.objectID = serverID;
    event.connectionID = connectionID;
    // Copied, because the block belongs to the caller. The smaller of the two lengths is used, so
    // a stated length beyond the block's end reads nothing outside it.
    event.data.append (data.getData(), juce::jmin ((size_t) length, data.getSize()));
    xqueue (std::move (event));
}

void XLuaDeviceDriverProcessor::XtcpLuaClientMessageHandler (int clientID, const unsigned char* data, int length)
{
    XEvent event;
    event.kind = Kind::tcpClientMessage;
    event.objectID = clientID;

    // A null pointer or a length of 0 or less still queues an event, and the script gets an empty
    // message.
    if (data != nullptr && length > 0)
        event.data.append (data, (size_t) length);

    xqueue (std::move (event));
}

void XLuaDeviceDriverProcessor::XudpLuaMessageHandler (int serverID, juce::MemoryBlock& data, unsigned int length)
{
    XEvent event;
    event.kind = Kind::udpMessage;
    event.objectID = serverID;
    event.data.append (data.getData(), juce::jmin ((size_t) length, data.getSize()));
    xqueue (std::move (event));
}

// The script reads replies as bytes: the text forms of these events are not used.
void XLuaDeviceDriverProcessor::XURLCompleted (int, juce::uint64, const juce::String&, bool, int, bool&, const juce::String&) {}
void XLuaDeviceDriverProcessor::XHTTPAsyncMessageHandler (int, juce::uint64, int, const juce::String&) {}

void XLuaDeviceDriverProcessor::XURLCompletedData (int clientNumber, const juce::String&, bool, int status, bool isJSON,
                                                   const juce::MemoryBlock& body)
{
    XEvent event;
    event.kind = Kind::urlReply;
    event.objectID = clientNumber;
    event.number = status;
    event.flag = isJSON;
    event.data = body;
    xqueue (std::move (event));
}

void XLuaDeviceDriverProcessor::XHTTPAsyncDataHandler (int connectionNumber, juce::uint64, const juce::MemoryBlock& data)
{
    XEvent event;
    event.kind = Kind::httpData;
    event.objectID = connectionNumber;
    // The third argument of the reply callback carries nothing defined; it is always 0.
    event.number = 0;
    event.data = data;
    xqueue (std::move (event));
}

bool XLuaDeviceDriverProcessor::xisListed (const XEvent& event) const
{
    // Start and restart fall to the default and count as not listed. The maps belong to the Lua
    // lock, so the caller must hold it.
    switch (xfamilyOf (event.kind))
    {
        case 1:  return tcpServers.count (event.objectID) > 0;
        case 2:  return tcpClients.count (event.objectID) > 0;
        case 3:  return udpServers.count (event.objectID) > 0;
        case 4:  return urlClients.count (event.objectID) > 0;
        case 5:  return httpClients.count (event.objectID) > 0;
        default: return false;
    }
}

void XLuaDeviceDriverProcessor::XdeliverEvent (const XEvent& event)
{
    const juce::ScopedLock lua (XLuaDeviceDriverManager::C_luaSingleThreadLock);

    // Tested again under the lock: the stop may have been requested while this thread waited for
    // another entry to finish.
    if (stopping)
        return;

    if (event.kind == Kind::start)
    {
        xstartLocked (processorID);
        return;
    }

    // The object can have been closed after its event left the queue, where xpurge no longer
    // reaches it. The test also ensures that the index into urlClients below finds an existing
    // entry and does not insert an empty one.
    if (sandbox == nullptr || ! xisListed (event))
        return;

    const auto names = xcallbackOf (event.kind);
    const bool reply = event.kind == Kind::urlReply || event.kind == Kind::httpData;

    // The reply being delivered is what the JSON getters read during its callback.
    if (event.kind == Kind::urlReply && event.flag)
        XURLClientConnection::XparseReplyJSON (event.data, urlClients[event.objectID].backgroundResult);

    // Set for exactly the length of a reply callback, so other code can tell that the script is
    // answering a URL or HTTP reply.
    if (reply)
        replyInProgress = true;

    // The event itself is the context; xpushEventArguments casts the pointer back to the same
    // type, so the two must be changed together.
    xcallScript (names.name, names.unknownError, &xpushEventArguments, &event);

    if (reply)
        replyInProgress = false;
}

//==============================================================================
void XLuaDeviceDriverProcessor::xpurge (int family, int objectID)
{
    // Called after the object stopped reporting to this processor, so no new event follows the
    // purge. Without it, a later object given the same ID could receive the messages of the closed
    // one.
    const juce::ScopedLock lock (queueLock);

    events.erase (std::remove_if (events.begin(), events.end(), [&] (const XEvent& e)
    {
        if (xfamilyOf (e.kind) != family || e.objectID != objectID)
            return false;

        // Keeps the byte count true. It may stand in the predicate because remove_if applies that
        // once to each event.
        queuedBytes -= e.data.getSize();
        return true;
    }), events.end());
}

template <typename Server>
void XLuaDeviceDriverProcessor::xstopAndDelete (Server* server)
{
    // Network threads only queue events and never wait for the Lua lock, so stopping them
    // here ends promptly; the port is free when the close answers.
    server->XstopServer();
    XNetworkUtility::XstopThread (*server, 120000);
    delete server;
}

void XLuaDeviceDriverProcessor::XcloseTCPServer (int serverID)
{
    // The caller holds the Lua lock. An unknown ID is ignored, so closing twice does no harm; the
    // other close methods follow the same pattern.
    const auto found = tcpServers.find (serverID);

    if (found == tcpServers.end())
        return;

    // Copied before the erase, which ends the iterator. The entry goes first, so that an event
    // already taken from the queue is refused by xisListed.
    auto* server = found->second;
    tcpServers.erase (found);
    tcpServerIDs.XreleaseID ((juce::uint32) serverID);

    // An ID may be listed without an object; then freeing the entry and the ID was all there was
    // to do.
    if (server == nullptr)
        return;

    // Detach first, purge second: in the other order an event could slip into the queue between
    // the two steps.
    server->XremoveLuaListener (this);
    xpurge (1, serverID);

    xstopAndDelete (server);
}

void XLuaDeviceDriverProcessor::XcloseTCPClient (int clientID)
{
    const auto found = tcpClients.find (clientID);

    if (found == tcpClients.end())
        return;

    auto* client = found->second;
    tcpClients.erase (found);
    tcpClientIDs.XreleaseID ((juce::uint32) clientID);

    if (client == nullptr)
        return;

    client->XremoveLuaListener (this);
    xpurge (2, clientID);

    // The client is stopped before it is deleted here, on the calling thread; unlike the URL and
    // HTTP clients it is not passed to the clean-up.
    client->XmarkAllConnectionsInactive();
    client->XstopClient();
    delete client;
}

void XLuaDeviceDriverProcessor::XcloseUDPServer (int serverID)
{
    const auto found = udpServers.find (serverID);

    if (found == udpServers.end())
        return;

    auto* server = found->second;
    udpServers.erase (found);
    udpServerIDs.XreleaseID ((juce::uint32) serverID);

    if (server == nullptr)
        return;

    server->XremoveLuaListener (this);
    xpurge (3, serverID);

    xstopAndDelete (server);
}

void XLuaDeviceDriverProcessor::XcloseURLClient (int clientID)
{
    const auto found = urlClients.find (clientID);

    if (found == urlClients.end())
        return;

    auto* client = found->second.client;
    urlClients.erase (found);
    urlClientIDs.XreleaseID ((juce::uint32) clientID);

    if (client == nullptr)
        return;

    client->XremoveListener (this);
    xpurge (4, clientID);
    // Only asks the thread to end. The client is already off the listener list, so a reply that
    // still arrives does not reach the script.
    client->signalThreadShouldExit();
    // A request in progress may take its time-out: the clean-up waits for it, not the script.
    XNetworkThreadCleanupManager::XretireThread (client);
}

void XLuaDeviceDriverProcessor::XcloseHTTPClient (int clientID)
{
    const auto found = httpClients.find (clientID);

    if (found == httpClients.end())
        return;

    auto* client = found->second;
    httpClients.erase (found);
    httpClientIDs.XreleaseID ((juce::uint32) clientID);

    if (client == nullptr)
        return;

    client->XremoveListener (this);
    xpurge (5, clientID);
    // The running request is told to stop before the thread is, and the clean-up then takes the
    // client over without making the script wait.
    client->XstopAsyncRequest();
    client->signalThreadShouldExit();
    XNetworkThreadCleanupManager::XretireThread (client);
}

void XLuaDeviceDriverProcessor::xdetachAll()
{
    // Takes the first entry again on each turn because closing erases it, which would break an
    // ordinary loop over the map. Each close removes its entry even when the object is null, so
    // the loops end.
    while (! tcpServers.empty())
        XcloseTCPServer (tcpServers.begin()->first);

    while (! tcpClients.empty())
        XcloseTCPClient (tcpClients.begin()->first);

    while (! udpServers.empty())
        XcloseUDPServer (udpServers.begin()->first);

    // There is at most one UDP client, without an ID or a listing, so it is stopped and dropped
    // directly.
    if (udpClient != nullptr)
    {
        udpClient->XstopClient();
        udpClient.reset();
    }

    while (! urlClients.empty())
        XcloseURLClient (urlClients.begin()->first);

    while (! httpClients.empty())
        XcloseHTTPClient (httpClients.begin()->first);
}

void XLuaDeviceDriverProcessor::xcleanupAllServersAndClients()
{
    // For callers outside a script entry; the close methods change maps that script calls also
    // use.
    const juce::ScopedLock lua (XLuaDeviceDriverManager::C_luaSingleThreadLock);
    xdetachAll();
}

//==============================================================================
void XLuaDeviceDriverProcessor::run()
{
    const XCLocaleScope cLocale;

    try
    {
        while (! threadShouldExit() && ! stopping)
        {
            XEvent event;
            bool taken = false;

            {
                const juce::ScopedLock lock (queueLock);

                if (! events.empty())
                {
                    event = std::move (events.front());
                    events.pop_front();
                    queuedBytes -= event.data.getSize();
                    // Set under the same lock that removes the event, so XwaitUntilIdle cannot see
                    // an empty queue while an event is still on its way to the script.
                    delivering = true;
                    taken = true;
                }
                else
                {
                    floodLogged = false;
                }
            }

            if (! taken)
            {
                // A new event or a stop request wakes this at once; the 50 ms limit only makes the
                // loop look at its exit flags again.
                wakeEvent.wait (50);
                continue;
            }

            if (event.kind == Kind::restart)
            {
                // A restart first takes away what the old script set up: its timer, then its
                // network objects together with their queued events. Only then is the new state
                // started, so old messages do not reach the new script.
                XsetTimer (0);
                xcleanupAllServersAndClients();

                const juce::ScopedLock lua (XLuaDeviceDriverManager::C_luaSingleThreadLock);

                // The clean-up can take time, so the stop flag is checked again before a new
                // script is started.
                if (! stopping)
                {
                    overrideScript = event.text;
                    xstartLocked (processorID);
                }
            }
            else
            {
                XdeliverEvent (event);
            }

            const juce::ScopedLock lock (queueLock);
            // Cleared only after the script call or restart has returned; until then
            // XwaitUntilIdle counts the processor as busy.
            delivering = false;
        }
    }
    catch (...)
    {
        // The try surrounds the whole loop, so an exception ends event delivery and the driver
        // goes on to its shut-down.
        XLogger::Xlog (XLOG_ERROR, "XLuaDeviceDriverProcessor->run: Exception detected! Skipping...");
    }

    xshutDown();
}

void XLuaDeviceDriverProcessor::xshutDown()
{
    {
        // The timer goes first, so that no new tick is scheduled by it while the objects below are
        // closed.
        const juce::ScopedLock lock (timerLock);
        stopTimer();
    }

    // Before the sandbox, while the objects can still be detached in order; their listeners are
    // removed and their threads stopped or handed over.
    xcleanupAllServersAndClients();

    {
        const juce::ScopedLock lua (XLuaDeviceDriverManager::C_luaSingleThreadLock);
        // Closed under the Lua lock, so no other thread is inside the script at that moment. One
        // that comes later finds a null sandbox and returns.
        sandbox.reset();
    }

    {
        const juce::ScopedLock lock (proxyListLock);

        // Gives back the one use per proxy that XkeepProxy collected. The list is cleared under
        // the same lock, so a second shut-down releases nothing twice.
        for (auto* proxy : keptProxies)
            proxy->XreleaseProxy();

        keptProxies.clear();
    }

    const juce::ScopedLock lock (queueLock);
    // Events that were still waiting are dropped without being delivered. The byte count and the
    // busy flag are reset with them, so XwaitUntilIdle then reports idle.
    events.clear();
    queuedBytes = 0;
    delivering = false;
}

bool XLuaDeviceDriverProcessor::XwaitUntilIdle (int timeoutMs) const
{
    // Call this without the Lua lock and not from the processor's own thread: delivery would be
    // held up by the waiting itself, and the result would be a time-out.
    const auto deadline = XMonotonicClock::XsteadyMs() + timeoutMs;

    for (;;)
    {
        {
            const juce::ScopedLock lock (queueLock);

            // Tested before the deadline, so a time-out of 0 still answers true when nothing is
            // waiting.
            if (events.empty() && ! delivering)
                return true;
        }

        if (XMonotonicClock::XsteadyMs() > deadline)
            return false;

        juce::Thread::sleep (1);
    }
}
