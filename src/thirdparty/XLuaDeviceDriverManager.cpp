/*
 * Keeps track of the running Lua drivers, starts and stops their processors, and passes on what
 * they report. A registration checks the address, creates a processor, enters it in two maps and
 * then starts its thread; a removal takes it out of both maps first and leaves the shut-down to
 * that thread. managerLock makes each registration or removal one step, while mapLock covers just
 * the map accesses, so lookups from other threads wait briefly. The manager listens to each
 * processor it creates and relays the calls to its own listeners.
 */
#include "thirdparty/XLuaDeviceDriverManager.h"

#include "net/XNetworkTimerManager.h"
#include "net/proxies/XDSPProxy.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "thirdparty/XLuaDeviceDriverProcessor.h"

#include <lua.hpp>

juce::CriticalSection XLuaDeviceDriverManager::C_luaSingleThreadLock;
// Null until XgetInstance makes a manager, and null again from the moment XdeleteInstance begins.
// Code that loads it directly, instead of through XgetInstance, has to accept null.
std::atomic<XLuaDeviceDriverManager*> XLuaDeviceDriverManager::C_Singleton { nullptr };
std::atomic<bool> XLuaDeviceDriverManager::C_debugMode { false };
std::atomic<bool> XLuaDeviceDriverManager::C_queltoDarevivoLogMode { false };

namespace
{
    // A function-local static is built on the first call, and by one thread only, so the lock is
    // ready even when another file's static initialisation asks for the manager.
    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }
}

XLuaDeviceDriverManager::XLuaDeviceDriverManager() = default;

XLuaDeviceDriverManager::~XLuaDeviceDriverManager()
{
    xclearAll();
}

XLuaDeviceDriverManager* XLuaDeviceDriverManager::XgetInstance()
{
    // Once the manager exists, callers take this path and no lock. The test is repeated under the
    // lock below, because two threads can both see null here and just one of them may create the
    // manager.
    if (auto* manager = C_Singleton.load())
        return manager;

    const juce::ScopedLock lock (creationLock());

    if (C_Singleton.load() == nullptr)
        C_Singleton = new XLuaDeviceDriverManager();

    return C_Singleton.load();
}

void XLuaDeviceDriverManager::XdeleteInstance()
{
    const juce::ScopedLock lock (creationLock());
    // The pointer is cleared before the destructor runs, so code that loads it meanwhile sees no
    // manager rather than one being torn down. A thread in XgetInstance waits on the creation lock
    // until the delete is finished.
    delete C_Singleton.exchange (nullptr);
}

juce::uint32 XLuaDeviceDriverManager::XaddressOf (const juce::String& ipAddress)
{
    return XUtility::XconvertStringToIPAddress (ipAddress);
}

//==============================================================================
bool XLuaDeviceDriverManager::XregisterLuaDeviceDriverProcessing (const juce::String& ipAddress, const XLuaDeviceDriverDefinition* driver,
                                                                  XDeviceGenericParameterID* deviceParameters, juce::String& message)
{
    return XgetInstance()->xregister (ipAddress, driver, deviceParameters, message);
}

void XLuaDeviceDriverManager::XclearAllLuaDeviceDriverProcessing()
{
    // Loads the pointer instead of calling XgetInstance, so clearing when nothing was ever
    // registered does not create a manager. The testing mode ends in either case.
    if (auto* manager = C_Singleton.load())
        manager->xclearAll();

    C_debugMode = false;
}

bool XLuaDeviceDriverManager::XunregisterLuaDeviceDriverProcessing (const juce::String& ipAddress, juce::String& message)
{
    return XgetInstance()->xunregister (ipAddress, message);
}

bool XLuaDeviceDriverManager::xregister (const juce::String& ipAddress, const XLuaDeviceDriverDefinition* driver,
                                         XDeviceGenericParameterID* deviceParameters, juce::String& message)
{
    // Held to the end, so the duplicate check and the insertion further down act as one step
    // although mapLock is released between them. Two registrations of one address cannot both pass
    // the check.
    const juce::ScopedLock lock (managerLock);
    const auto address = XaddressOf (ipAddress);

    if (address == 0)
    {
        message = "Invalid IP address for Lua driver : " + ipAddress;
        return false;
    }

    if (driver == nullptr)
    {
        message = "No Lua driver definition for IP address : " + ipAddress;
        return false;
    }

    {
        const juce::ScopedLock maps (mapLock);

        if (byAddress.count (address) > 0)
        {
            message = "Device Driver already registered for IP address : " + ipAddress;
            return false;
        }
    }

    // Built outside mapLock, so copying the script and the parameters does not hold up lookups.
    // The manager becomes a listener before the thread starts and so receives the console text
    // from the first line on.
    auto* processor = new XLuaDeviceDriverProcessor (ipAddress, driver, deviceParameters);
    processor->XaddDataUpdatedListener (this);

    int id = 0;

    {
        const juce::ScopedLock maps (mapLock);
        // Both maps change under one hold of mapLock, so a lookup by address and one by ID agree
        // on whether the processor is there.
        id = (int) processorIDs.XnextID (processor);
        byAddress[address] = processor;
        byID[id] = processor;
    }

    // Started only after both maps hold the processor, so a lookup by ID made during the script's
    // first run finds it. managerLock is still held, which keeps a removal from reading the
    // processor's ID before it is stored here.
    processor->xbegin (id);
    return true;
}

void XLuaDeviceDriverManager::xstopLocked (XLuaDeviceDriverProcessor* processor)
{
    // Needs mapLock, and managerLock as well in both callers. It only unmaps and frees the ID; the
    // caller then calls xrequestStop and XretireThread, after mapLock is released. The ID is read
    // from the processor, so this has to come before the processor is handed over.
    byAddress.erase (processor->XgetDeviceAddress());
    byID.erase (processor->XgetProcessorID());
    processorIDs.XreleaseID ((juce::uint32) processor->XgetProcessorID());
}

void XLuaDeviceDriverManager::xclearAll()
{
    const juce::ScopedLock lock (managerLock);
    // The pointers are collected first because xstopLocked erases from byAddress, which would
    // invalidate the iterator of a loop running over that map.
    juce::Array<XLuaDeviceDriverProcessor*> stopping;

    {
        const juce::ScopedLock maps (mapLock);

        for (auto& [address, processor] : byAddress)
            stopping.add (processor);

        for (auto* processor : stopping)
            xstopLocked (processor);
    }

    for (auto* processor : stopping)
    {
        // Stop requests go out with mapLock released, and none of them waits for its thread, so
        // clearing many drivers does not add up their shut-down times. After XretireThread the
        // pointer must not be used here again.
        processor->xrequestStop();
        XNetworkThreadCleanupManager::XretireThread (processor);
    }
}

bool XLuaDeviceDriverManager::xunregister (const juce::String& ipAddress, juce::String& message)
{
    const juce::ScopedLock lock (managerLock);
    const auto address = XaddressOf (ipAddress);
    XLuaDeviceDriverProcessor* processor = nullptr;

    {
        const juce::ScopedLock maps (mapLock);
        const auto found = byAddress.find (address);

        // Address 0 stands for text that is no IPv4 address. xregister refuses it, so such text
        // ends in the same message as an address without a driver.
        if (address != 0 && found != byAddress.end())
        {
            processor = found->second;
            xstopLocked (processor);
        }
    }

    if (processor == nullptr)
    {
        message = "Cannot find Lua processor for IP address : " + ipAddress;
        return false;
    }

    processor->xrequestStop();
    XNetworkThreadCleanupManager::XretireThread (processor);
    return true;
}

//==============================================================================
XLuaDeviceDriverProcessor* XLuaDeviceDriverManager::XgetDeviceDriverProcessor (const juce::String& ipAddress)
{
    const juce::ScopedLock maps (mapLock);
    const auto found = byAddress.find (XaddressOf (ipAddress));
    return found != byAddress.end() ? found->second : nullptr;
}

XLuaDeviceDriverProcessor* XLuaDeviceDriverManager::XgetProcessorByID (int processorID) const
{
    const juce::ScopedLock maps (mapLock);
    const auto found = byID.find (processorID);
    return found != byID.end() ? found->second : nullptr;
}

bool XLuaDeviceDriverManager::XisRegistered (const XLuaDeviceDriverProcessor* processor) const
{
    const juce::ScopedLock maps (mapLock);
    // The processor is dereferenced for its ID, so it must still exist when this is called. The
    // pointer is compared too: an entry that now belongs to another processor under the same ID
    // does not count as this one.
    const auto found = byID.find (processor->XgetProcessorID());
    return found != byID.end() && found->second == processor;
}

int XLuaDeviceDriverManager::XgetProcessorCount() const
{
    const juce::ScopedLock maps (mapLock);
    return (int) byID.size();
}

void XLuaDeviceDriverManager::XcallUIUpdatedCallback (const juce::String& deviceIP, const juce::String& objectName, const juce::String& valueText)
{
    // A control's update does not create a manager; without one there is no script to call.
    auto* manager = C_Singleton.load();

    if (manager == nullptr)
        return;

    // Under the Lua lock a registered processor cannot go: its state closes under this lock
    // after it was unmapped, and it is deleted only after that.
    const juce::ScopedLock lua (C_luaSingleThreadLock);

    if (auto* processor = manager->XgetDeviceDriverProcessor (deviceIP))
        processor->XcallUIUpdatedCallback (objectName, valueText);
}

//==============================================================================
void XLuaDeviceDriverManager::XaddListener (XLuaDeviceDriverListener* listener)
{
    // The manager is itself a listener of its processors. In its own list it would relay each call
    // to itself without end.
    if (listener != this)
        listeners.add (listener);
}

void XLuaDeviceDriverManager::XremoveListener (XLuaDeviceDriverListener* listener)
{
    listeners.remove (listener);
}

void XLuaDeviceDriverManager::XLuaDeviceDriverDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool create, XDSPProxy*& proxy)
{
    // One proxy comes back, with one use for the caller; a second answer gives its use back.
    listeners.callLastFirst ([&] (XLuaDeviceDriverListener& listener)
    {
        XDSPProxy* answer = nullptr;
        listener.XLuaDeviceDriverDataUpdated (parameter, value, create, answer);

        // Example: if two listeners answer with A and then B, A is handed back and B is released
        // at once. A proxy the caller passed in already set counts as the first answer, so every
        // later one is released.
        if (answer != nullptr && proxy != nullptr)
            answer->XreleaseProxy();
        else if (answer != nullptr)
            proxy = answer;
    });
}

void XLuaDeviceDriverManager::XLuaDeviceDriverDataGetState (XDSPGenericParameterID* parameter, juce::var& value)
{
    listeners.callLastFirst ([&] (XLuaDeviceDriverListener& listener)
    {
        listener.XLuaDeviceDriverDataGetState (parameter, value);
    });
}

void XLuaDeviceDriverManager::XLuaDeviceDriverZidadidLogUpdated (const juce::String& text)
{
    listeners.callLastFirst ([&] (XLuaDeviceDriverListener& listener)
    {
        listener.XLuaDeviceDriverZidadidLogUpdated (text);
    });
}

//==============================================================================
void XLuaDeviceDriverManager::XregisterHostFunctions (lua_State* L)
{
    // Each name becomes a global of the script, so renaming an entry breaks the drivers that call
    // it.
    static constexpr struct { const char* name; lua_CFunction function; } hostFunctions[] =
    {
        { "XTCPServerSetup", &XTCPServerSetup },
        { "XTCPServerClose", &XTCPServerClose },
        { "XTCPServerReplyMessage", &XTCPServerReplyMessage },
        { "XTCPClientSetup", &XTCPClientSetup },
        { "XTCPClientClose", &XTCPClientClose },
        { "XTCPClientIsConnected", &XTCPClientIsConnected },
        { "XTCPClientSendMessage", &XTCPClientSendMessage },
        { "XUDPServerSetup", &XUDPServerSetup },
        { "XUDPServerClose", &XUDPServerClose },
        { "XUDPServerSendMessage", &XUDPServerSendMessage },
        { "XUDPClientSendMessage", &XUDPClientSendMessage },
        { "XURLClientSetup", &XURLClientSetup },
        { "XURLClientClose", &XURLClientClose },
        { "XURLSendGetRequest", &XURLSendGetRequest },
        { "XURLSendBackgroundGetRequest", &XURLSendBackgroundGetRequest },
        { "XURLSendRequest", &XURLSendRequest },
        { "XURLSendBackgroundRequest", &XURLSendBackgroundRequest },
        { "XURLJsonGetString", &XURLJsonGetString },
        { "XURLJsonGetInteger", &XURLJsonGetInteger },
        { "XURLJsonGetDouble", &XURLJsonGetDouble },
        { "XHTTPClientSetup", &XHTTPClientSetup },
        { "XHTTPClientClose", &XHTTPClientClose },
        { "XHTTPSetPassword", &XHTTPSetPassword },
        { "XHTTPSendRequest", &XHTTPSendRequest },
        { "XHTTPSendBackgroundRequest", &XHTTPSendBackgroundRequest },
        { "XUIUpdateRequest", &XUIUpdateRequest },
        { "XUIGetStatus", &XUIGetStatus },
        { "XStartTimer", &XStartTimer },
        { "XStopTimer", &XStopTimer },
        { "XSleep", &XSleep },
        { "XZidadidLog", &XZidadidLog },
    };

    // lua_register allocates and can raise a Lua error when memory runs out, so this function has
    // to be called from inside a protected call, as the processor does with xregisterFunctions.
    for (const auto& entry : hostFunctions)
        lua_register (L, entry.name, entry.function);
}
