#pragma once

#include "model/core/QueltoBaseObject.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <utility>

/** The numbered remote commands of the proxies. Each family carries out the numbers it knows
    for the argument count it is given; every other (number, count) ends in the base's
    "unknown command" line. */
enum XProxyCommandType : juce::int32
{
    C_proxyCommandReset = 0,
    C_proxyCommandSetName = 1,
    C_proxyCommandFlashPanel = 2,
    C_proxyCommandMute = 3,
    C_proxyCommandSetPassword = 4,
    C_proxyCommandSetNetwork = 5,
    C_proxyCommandOnlineAction = 6,
    C_proxyCommandOfflineAction = 7,
    C_proxyCommandRecheckOnline = 8,
    C_proxyCommandTCPTest = 9,
    C_proxyCommandUDPTest = 10,
    C_proxyCommandUDPLoopTestStart = 11,
    C_proxyCommandUDPLoopTestStop = 12,
    C_proxyCommandLoadDesign = 13,          // keeps what the unit already holds
    C_proxyCommandForceLoadDesign = 14,
    C_proxyCommandReadAllValues = 15,
    C_proxyCommandClearUserData = 16,
    C_proxyCommandLoadPanelConfig = 17,     // PC and touch panels, with their images
    C_proxyCommandLoadMiniPanelConfig = 18,
    C_proxyCommandLoadControlConfig = 19,   // Varnel control units, touch-panel units and wall controllers
    C_proxyCommandLoadSiteManager = 20,
    C_proxyCommandRecallPreset = 21,
    C_proxyCommandIP232Config = 22,
    C_proxyCommandFirmware = 23,
    C_proxyCommandUSBFirmware = 24,
    C_proxyCommandSyncClock = 25,
    C_proxyCommandSetDNS = 26,
    C_proxyCommandSetTimeZone = 27,
    C_proxyCommandRecoveryBoot = 30,
    C_proxyCommandReadDiagnostic = 31,
    C_proxyCommandReadResources = 32,
    C_proxyCommandSetSamplingRate = 36,
    C_proxyCommandReadProjectBackup = 37,
    C_proxyCommandReadTouchConfig = 38,
    C_proxyCommandWanQuery = 39,
    C_proxyCommandReadClock = 40,
    C_proxyCommandReadBluetooth = 41,
    C_proxyCommandReadUSB = 42,
    C_proxyCommandReadRuntimeLog = 43,
    C_proxyCommandReadAmplifier = 44,
    C_proxyCommandReadDiagnosticArchive = 45,
    C_proxyCommandReadValuesAgain = 46,     // Varnel units: every current value, after a read that runs
    C_proxyCommandDSPWrite = 100,
    C_proxyCommandDSPRead = 101
};

/** 0: the command runs on a pool thread; 1: on the caller's thread. */
enum XProxyProcessingMode : juce::int32
{
    C_proxyModeAsynchronous = 0,
    C_proxyModeSynchronous = 1
};

/** The events a proxy tells its action listeners, each the one letter of C_actionText
    (followed by "@" and a number for the per-channel and per-interface ones). */
enum XProxyActionType : juce::int32
{
    C_proxyActionIdentityChanged = 0,       // a
    C_proxyActionReadyStatus = 1,           // b
    C_proxyActionOnlineStatus = 2,          // c
    C_proxyActionNameChanged = 3,           // d
    C_proxyActionStatusFlags = 4,           // e
    C_proxyActionLocalStatus = 5,           // f
    C_proxyActionTCPTest = 6,               // g
    C_proxyActionUDPTest = 7,               // h
    C_proxyActionDesignFiles = 8,           // i
    C_proxyActionFirmwareState = 9,         // j
    C_proxyActionExtendedInfo = 10,         // k
    C_proxyActionUSBProgress = 11,          // l
    C_proxyActionUSBSucceeded = 12,         // m
    C_proxyActionUSBFailed = 13,            // n
    C_proxyActionClockRead = 14,            // o
    C_proxyActionDanteIdentity = 15,        // p
    C_proxyActionDanteOnline = 16,          // q
    C_proxyActionDanteInterfaces = 17,      // r
    C_proxyActionDanteLink = 18,            // s
    C_proxyActionDanteDetails = 19,         // t
    C_proxyActionDanteChannelCount = 20,    // u
    C_proxyActionTxName = 21,               // v@channel
    C_proxyActionTxLabel = 22,              // w@channel
    C_proxyActionTxSampling = 23,           // x@channel
    C_proxyActionTxMute = 24,               // y@channel
    C_proxyActionTxEnable = 25,             // z@channel
    C_proxyActionRxName = 26,               // A@channel
    C_proxyActionRxSampling = 27,           // B@channel
    C_proxyActionRxMute = 28,               // C@channel
    C_proxyActionRxSubscription = 29,       // D@channel
    C_proxyActionTxNameConfirmed = 30,      // E@channel
    C_proxyActionTxLabelConfirmed = 31,     // F@channel
    C_proxyActionTxMuteConfirmed = 32,      // G@channel
    C_proxyActionTxEnableConfirmed = 33,    // H@channel
    C_proxyActionRxNameConfirmed = 34,      // I@channel
    C_proxyActionRxMuteConfirmed = 35,      // J@channel
    C_proxyActionRxSubscriptionConfirmed = 36, // K@channel
    C_proxyActionDanteLatency = 37,         // L
    C_proxyActionDanteClocking = 38,        // M
    C_proxyActionDanteInterfaceStats = 39,  // N@interface
    C_proxyActionIP232Online = 40,          // O
    C_proxyActionNewPhysicalDevices = 41,   // P
    C_proxyActionCount = 42
};

//==============================================================================
/** What every proxy of the program offers: remote commands run on the caller's thread or on
    a thread of the proxy processor pool, an online flag, and two event channels (a plain
    change broadcast and the one-letter action messages of C_actionText).

    Lifetime: a proxy is counted. Whoever keeps a proxy that another thread may retire holds a
    use (XProxyHold); a command handed to the pool holds one from the hand-off until its finish
    hook has run. What happens when the count drops to 0 is the kind's: a device proxy that
    its manager retired is deleted on the message thread; a DSP proxy tells its manager that
    it may be collected. */
class XBaseProxy : public XBaseObject,
                   public juce::ChangeBroadcaster,
                   public juce::ActionBroadcaster
{
public:
    XBaseProxy() = default;
    ~XBaseProxy() override;

    /** Display order -1, no view, not held by an undo buffer, offline. */
    void XobjectInitialize() override;

    /** Proxies are not cloned: logged, the target stays as it is. */
    void XobjectClone (XBaseObject* target, bool deep) override;

    /** Run on the pool thread before and after an asynchronous command. */
    virtual void XpreppareProxyObjectForAsyncProcessing() {}
    virtual void XfinishProxyObjectForAsyncProcessing() {}

    /** The entry point of every remote command; the argument count is the array's size (0 to
        10). Mode 1 runs the executor here and answers its result; mode 0 hands a copy of the
        arguments to a pool thread and answers whether it was handed over; any other mode is
        refused (logged, false). Reference-counted payloads inside the values are shared. */
    virtual bool XprocessRemoteCommand (int mode, XProxyCommandType command, const juce::Array<juce::var>& values);

    /** Mode 0 whose answer comes back: once the command has run on its pool thread, done is
        called on the message thread with the executor's result. False, and done never called,
        when the command could not be handed over; a command that never runs (dropped at
        shut-down) never calls it either. */
    virtual bool XprocessRemoteCommandThen (XProxyCommandType command, const juce::Array<juce::var>& values, std::function<void (bool)> done);

    /** Mode 0 whose end the proxy's own state follows (a load, whose end decides whether the
        unit took its design): ended is called on the pool thread as soon as the executor has
        returned, while the command still holds its use of the proxy, so it never outlives the
        command. False, and ended never called, when the command could not be handed over or
        never runs. */
    virtual bool XprocessRemoteCommandEnding (XProxyCommandType command, const juce::Array<juce::var>& values, std::function<void (bool)> ended);

    /** The executor: a family handles the (command, argument count) pairs it knows and passes
        every other call to its base class; this base logs the unknown command and answers
        false. Callers go through XprocessRemoteCommand. */
    virtual bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values);

    /** The unit whose requests this proxy's pooled commands make, by which the pool shares its
        processors among units (a gone unit's commands each hold a processor to their limit);
        0 for a proxy of no unit. Asked before the pool's lock is taken: a kind may take the
        locks it needs. */
    virtual juce::uint64 XgetPoolUnitID() const { return 0; }

    /** Stores the online flag; true when it changed. Kinds add their reactions. */
    virtual bool XsetProxyOnlineStatus (bool online);
    bool XgetProxyOnlineStatus() const noexcept { return onlineFlag.load(); }

    /** How many times the flag changed to offline: it names the online spell work was queued
        for, which a unit offline and back within one tick still ends (the flag would not). */
    juce::uint32 XgetOfflineChangeCount() const noexcept { return offlineChanges.load(); }

    /** Broadcasts the bare letter of the event. */
    void XsendAction (XProxyActionType type);

    /** Broadcasts the letter of the event, "@" and n in decimal. */
    void XsendActionMessage (XProxyActionType type, int n);

    //==============================================================================
    /** Raises the use count (any thread). */
    void XretainProxy() noexcept { ++useCount; }

    /** Lowers the use count; at 0 the kind's xuseCountDroppedToZero runs. The caller must not
        touch the proxy afterwards. */
    void XreleaseProxy();

    int XgetUseCount() const noexcept { return useCount.load(); }

    static constexpr int C_maxCommandValues = 10;

    /** "a" to "z", then "A" to "P", indexed by XProxyActionType. */
    static const juce::String C_actionText[C_proxyActionCount];

protected:
    /** Called once by the release that brought the count to 0 (or below). */
    virtual void xuseCountDroppedToZero() {}

    /** Deletes the proxy on the message thread: at once when called there, else in a posted
        call (the framework's broadcasters must go there). */
    void xdeleteOnMessageThread();

    std::atomic<bool> onlineFlag { false };
    std::atomic<juce::uint32> offlineChanges { 0 };
    std::atomic<int> useCount { 0 };

private:
    /** Hands the command to the pool, onResult told its answer on the pool thread. */
    bool xsubmitToPool (XProxyCommandType command, const juce::Array<juce::var>& values, std::function<void (bool)> onResult);

    JUCE_DECLARE_NON_COPYABLE (XBaseProxy)
};

//==============================================================================
/** A counted reference to a proxy: holds one use of it while it lives (copies hold one each).
    Closures posted to another thread carry one, so the proxy outlives them. */
template <typename ProxyType>
class XProxyHold
{
public:
    XProxyHold() = default;

    /** Raises the use count of the proxy (null allowed). */
    explicit XProxyHold (ProxyType* p) noexcept : proxy (p)
    {
        if (proxy != nullptr)
            proxy->XretainProxy();
    }

    /** Takes over a use the caller already holds (as XDSPProxyManager::XgetDSPProxyObject
        hands out). */
    static XProxyHold XadoptUse (ProxyType* p) noexcept
    {
        XProxyHold hold;
        hold.proxy = p;
        return hold;
    }

    XProxyHold (const XProxyHold& other) noexcept : XProxyHold (other.proxy) {}
    XProxyHold (XProxyHold&& other) noexcept : proxy (std::exchange (other.proxy, nullptr)) {}

    template <typename Other>
    XProxyHold (XProxyHold<Other>&& other) noexcept : proxy (other.XreleaseUse()) {}

    XProxyHold& operator= (XProxyHold other) noexcept
    {
        std::swap (proxy, other.proxy);
        return *this;
    }

    ~XProxyHold() { reset(); }

    /** Gives the use back. */
    void reset()
    {
        if (auto* p = std::exchange (proxy, nullptr))
            p->XreleaseProxy();
    }

    /** Hands the use to the caller (who must release it) and forgets the proxy. */
    ProxyType* XreleaseUse() noexcept { return std::exchange (proxy, nullptr); }

    ProxyType* get() const noexcept { return proxy; }
    ProxyType* operator->() const noexcept { return proxy; }
    ProxyType& operator*() const noexcept { return *proxy; }
    explicit operator bool() const noexcept { return proxy != nullptr; }

private:
    ProxyType* proxy = nullptr;
};

//==============================================================================
/** How the proxy managers tell the physical device manager about their proxies. The calls
    come on the message thread; each proxy handed over is held by the caller for the call. */
class XProxyListener
{
public:
    virtual ~XProxyListener() = default;

    /** After the manager added a new proxy to its map. */
    virtual void XproxyAddedHandler (XBaseProxy* proxy) = 0;

    /** After the manager took a proxy out of its map, before it gives the proxy up. */
    virtual void XproxyRemovedHandler (XBaseProxy* proxy) = 0;

    /** After an existing proxy's identity or channel counts changed. */
    virtual void XproxyUpdatedHandler (XBaseProxy* proxy) = 0;
};
