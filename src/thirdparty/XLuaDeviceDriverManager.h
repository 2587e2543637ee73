#pragma once

#include "net/XDeviceServiceListeners.h"
#include "ids/XUniqueID.h"
#include "services/XListenerCalls.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>

struct lua_State;
class XLuaDeviceDriverDefinition;
class XDeviceGenericParameterID;
class XLuaDeviceDriverProcessor;

/** The running Lua device drivers: one processor per device address, found by address or by
    processor ID, and the relay of driver events to the listeners (the DSP proxy manager, the
    driver editor).

    Locks, in the order they may be taken: managerLock (registration, removal), then
    C_luaSingleThreadLock (every entry into a driver's Lua state), then the DSP proxy manager's
    lock or a processor's proxy-list lock. The processor maps sit under mapLock, held only for
    a lookup or a change, never while a script runs. The message thread never waits for the
    Lua lock: registration and restart start the script on the processor's own thread, and
    removal unmaps the processor at once and leaves the rest (closing its network objects,
    its Lua state) to that thread, which is then deleted by the network clean-up. */
class XLuaDeviceDriverManager : public XLuaDeviceDriverListener
{
public:
    ~XLuaDeviceDriverManager() override;

    /** The manager, made on first use. */
    static XLuaDeviceDriverManager* XgetInstance();

    /** Exit: clears every driver and deletes the manager. */
    static void XdeleteInstance();

    /** Recursive; held around every entry into any Lua state of the drivers and the script block. */
    static juce::CriticalSection C_luaSingleThreadLock;
    static std::atomic<XLuaDeviceDriverManager*> C_Singleton;
    /** The driver editor's testing mode: XZidadidLog text reaches the console. */
    static std::atomic<bool> C_debugMode;
    /** XZidadidLog text also goes to the program log. */
    static std::atomic<bool> C_queltoDarevivoLogMode;

    //==============================================================================
    /** Starts the driver for the device address: false with message set when the address is
        no usable IPv4 address or already has a driver. The script starts on the processor's
        thread; its errors reach the driver console only. */
    static bool XregisterLuaDeviceDriverProcessing (const juce::String& ipAddress, const XLuaDeviceDriverDefinition* driver,
                                                    XDeviceGenericParameterID* deviceParameters, juce::String& message);

    /** Stops every driver (returns at once) and ends the testing mode. */
    static void XclearAllLuaDeviceDriverProcessing();

    /** Stops the driver of the address; false with message set when there is none. */
    static bool XunregisterLuaDeviceDriverProcessing (const juce::String& ipAddress, juce::String& message);

    /** The processor registered for the address, or null. It stays valid while it is
        registered; a thread that enters it takes the Lua lock and checks XisRegistered first
        (as XcallUIUpdatedCallback does). */
    XLuaDeviceDriverProcessor* XgetDeviceDriverProcessor (const juce::String& ipAddress);

    /** The processor of the ID (mapLock only); null when none. */
    XLuaDeviceDriverProcessor* XgetProcessorByID (int processorID) const;

    /** Whether the processor is still registered. */
    bool XisRegistered (const XLuaDeviceDriverProcessor* processor) const;

    int XgetProcessorCount() const;

    /** A control bound to a parameter of the driver of deviceIP wrote a value: calls the
        script's LuaUIUpdatedCallback; nothing when the address has no driver. */
    static void XcallUIUpdatedCallback (const juce::String& deviceIP, const juce::String& objectName, const juce::String& valueText);

    //==============================================================================
    void XaddListener (XLuaDeviceDriverListener* listener);
    void XremoveListener (XLuaDeviceDriverListener* listener);

    void XLuaDeviceDriverDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool create, XDSPProxy*& proxy) override;
    void XLuaDeviceDriverDataGetState (XDSPGenericParameterID* parameter, juce::var& value) override;
    void XLuaDeviceDriverZidadidLogUpdated (const juce::String& text) override;

    /** The address as a number, first octet in the top byte; 0 for no IPv4 address. */
    static juce::uint32 XaddressOf (const juce::String& ipAddress);

    //==============================================================================
    // The host functions a driver script calls, registered as globals of the same names.
    static int XTCPServerSetup (lua_State* L);
    static int XTCPServerClose (lua_State* L);
    static int XTCPServerReplyMessage (lua_State* L);
    static int XTCPClientSetup (lua_State* L);
    static int XTCPClientClose (lua_State* L);
    static int XTCPClientIsConnected (lua_State* L);
    static int XTCPClientSendMessage (lua_State* L);
    static int XUDPServerSetup (lua_State* L);
    static int XUDPServerClose (lua_State* L);
    static int XUDPServerSendMessage (lua_State* L);
    static int XUDPClientSendMessage (lua_State* L);
    static int XURLClientSetup (lua_State* L);
    static int XURLClientClose (lua_State* L);
    static int XURLSendGetRequest (lua_State* L);
    static int XURLSendBackgroundGetRequest (lua_State* L);
    static int XURLSendRequest (lua_State* L);
    static int XURLSendBackgroundRequest (lua_State* L);
    static int XURLJsonGetString (lua_State* L);
    static int XURLJsonGetInteger (lua_State* L);
    static int XURLJsonGetDouble (lua_State* L);
    static int XHTTPClientSetup (lua_State* L);
    static int XHTTPClientClose (lua_State* L);
    static int XHTTPSetPassword (lua_State* L);
    static int XHTTPSendRequest (lua_State* L);
    static int XHTTPSendBackgroundRequest (lua_State* L);
    static int XUIUpdateRequest (lua_State* L);
    static int XUIGetStatus (lua_State* L);
    static int XStartTimer (lua_State* L);
    static int XStopTimer (lua_State* L);
    static int XSleep (lua_State* L);
    static int XZidadidLog (lua_State* L);

    /** Registers the 31 host functions in the state, in their fixed order. */
    static void XregisterHostFunctions (lua_State* L);

private:
    XLuaDeviceDriverManager();

    bool xregister (const juce::String& ipAddress, const XLuaDeviceDriverDefinition* driver,
                    XDeviceGenericParameterID* deviceParameters, juce::String& message);
    void xclearAll();
    bool xunregister (const juce::String& ipAddress, juce::String& message);

    /** Unmaps the processor (mapLock held by the caller), releases its ID and hands it over to
        its own thread's shut-down. */
    void xstopLocked (XLuaDeviceDriverProcessor* processor);

    juce::CriticalSection managerLock;
    mutable juce::CriticalSection mapLock;
    XUnique32BitID processorIDs;
    std::map<juce::uint32, XLuaDeviceDriverProcessor*> byAddress;
    std::map<int, XLuaDeviceDriverProcessor*> byID;
    XSharedListenerList<XLuaDeviceDriverListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (XLuaDeviceDriverManager)
};
