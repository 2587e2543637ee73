#pragma once

#include "ids/QueltoID.h"
#include "net/XNetworkTimerManager.h"
#include "net/proxies/QueltoBaseProxy.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>

/** Readiness of a unit: 0 not yet examined, 1 ready, 2 reading or loading its configuration
    failed, 3 the unit holds no design. Every change is broadcast as action "b". */
using QueltoDeviceReadyStatus = juce::int32;

using XMacAddressBytes = std::array<unsigned char, 6>;
using XIPv4AddressBytes = std::array<unsigned char, 4>;

/** The online counterpart of one unit on the network: it owns the unit's identity record,
    follows the unit's heartbeats (the unit goes offline when base timeout + OFFLINE_TORANCE
    network ticks pass without a report), carries its ready status and the local progress of
    multi-step operations, and answers the identity and address questions of the views.

    Threads: reports arrive on the family services' threads, the tick and the views run on the
    message thread, commands on pool threads. One state lock guards the online flag's
    transitions, the countdown, the ready status, the design load, the progress plan and the
    identity record;
    readers outside the proxy take a copy of the record (XgetDeviceIDSnapshot) instead of a
    pointer into it. Action and change messages are posted, never sent under the lock. */
class XDeviceProxy : public XBaseProxy,
                     public XNetworkTimerListener
{
public:
    /** Takes ownership of the identity record (may be null). */
    explicit XDeviceProxy (XDeviceID* record = nullptr);
    ~XDeviceProxy() override;

    /** Countdown -1, ready status 0, offline, display order -1, no view. */
    void XobjectInitialize() override;

    //==============================================================================
    /** Takes a fresh report of the unit: when the stored record describes another state it
        becomes a copy of the fresh one (identity part), with "a" when the 64-bit ID changed and
        "d" when the name changed. True when the record changed. */
    virtual bool XcheckAndUpdateDeviceID (XDeviceID* fresh);

    virtual juce::String XgetDeviceModelDescription();
    virtual bool XisWanBasedDevice() { return false; }

    /** Copies of the record's addresses; empty without a record (or, for kinds that answer
        from another interface, without that interface). */
    virtual std::optional<XMacAddressBytes> XgetDeviceMacAddress();
    virtual juce::String XgetDeviceIPAddressString();
    virtual std::optional<XIPv4AddressBytes> XgetDeviceIPAddress();
    virtual std::optional<XIPv4AddressBytes> XgetDeviceSubnetMaskAddress();
    virtual std::optional<XIPv4AddressBytes> XgetDeviceGatewayAddress();
    virtual bool XgetDeviceDHCPEnableFlag();

    /** 410000, the generic network-view tile. */
    virtual int XgetNetworkViewGUIObjectID() { return 410000; }
    virtual juce::String XgetDeviceImageName() { return C_defaultDeviceImageName; }

    /** The serial number of a Varnel-family record, else empty. */
    virtual juce::String XgetDeviceSerialNumber();
    virtual juce::String XgetDeviceVersionString();
    virtual juce::String XgetDeviceFullVersionString() { return XgetDeviceVersionString(); }

    /** Number of points of a type and direction the unit has; 0 here. */
    virtual int XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior);

    /** A report (true) or the end of the countdown (false): brings the unit online (logged,
        registered with the network tick) or offline (logged, unregistered, countdown -1); while
        online every report reloads the countdown. */
    virtual void XsetDeviceOnlineStatus (bool online);
    virtual void XsetDeviceAsWanBased (bool) {}

    /** Queues the online action (command 6) on a pool thread, its one value the spell it is for
        (the count of changes to offline now, XOnlineSpell): an action that a crowded pool starts
        late knows whether the unit went offline meanwhile. False when it could not be queued. */
    bool XqueueOnlineAction();

    /** Stores the status flags the unit reports; "e" and true when they changed. */
    virtual bool XsetDeviceIDStatusFlag (juce::uint32 flags);

    /** A unit heard again after going offline may have restarted as another (another model,
        firmware, serial number or cards): from the moment it goes offline until its identity
        is answered again (XidentityAnswered) its reports do not bring it online; its manager
        asks its identity first. */
    bool XisIdentityAwaited() const noexcept { return identityAwaited.load() != identityKnown; }

    /** True once after the unit went offline: the first report of it asks its identity. */
    bool XtakeFirstIdentityAsk() noexcept
    {
        int awaited = identityNotAsked;
        return identityAwaited.compare_exchange_strong (awaited, identityAsked);
    }

    /** The ask XtakeFirstIdentityAsk granted was not sent: the next report asks again. */
    void XidentityAskNotStarted() noexcept
    {
        int awaited = identityAsked;
        identityAwaited.compare_exchange_strong (awaited, identityNotAsked);
    }

    void XidentityAnswered() noexcept { identityAwaited = identityKnown; }

    /** The heartbeat tick while the unit is online (message thread). */
    void XtimerCallback() override;

    //==============================================================================
    /** Replaces the record's 64-bit device ID (a change of a known non-zero ID is logged). */
    void XsetDeviceID (juce::int64 id);

    /** Progress of a multi-step operation: a finished step advances the plan; otherwise the
        fraction is placed inside the current step. Announced by "f". */
    void XupdateDeviceIDLocalProgress (bool started, bool stepDone, const juce::String& text, double fraction);

    /** Sets or clears one local status bit; "f" in either case. */
    void XupdateDeviceIDLocalStatusFlag (juce::uint32 flag, bool set);

    /** Starts a progress plan of the given steps (busy flag set, index 0); ends it. */
    void XbeginProgressPlan (int totalSteps);
    void XendProgressPlan();
    bool XisMultiStepBusy() const;
    int XgetStepTotal() const;
    int XgetStepIndex() const;

    //==============================================================================
    /** A copy of the identity record (of its own class, run-time state included), or null. */
    std::unique_ptr<XDeviceID> XgetDeviceIDSnapshot() const;

    /** The record's 64-bit device ID, 0 without a record. */
    juce::uint64 XgetDeviceIDNumber() const;

    /** The record's device ID. */
    juce::uint64 XgetPoolUnitID() const override { return XgetDeviceIDNumber(); }

    /** The record's name, empty without a record. */
    juce::String XgetDeviceName() const;

    /** The record itself, for the proxy's own family code and its tests: read or change it
        only while holding XgetStateLock(). */
    XDeviceID* XgetDeviceIDObject() const noexcept { return identity.get(); }

    /** Replaces the identity record (the old one is deleted). */
    void XsetDeviceIDObject (XDeviceID* record);

    juce::CriticalSection& XgetStateLock() const noexcept { return stateLock; }

    QueltoDeviceReadyStatus XgetReadyStatus() const;

    /** Stores the ready status; when it changed, "b" and true. While a design load runs,
        "ready" (1) is that load's own to set (XendDesignLoad): a 1 from anyone else, such as a
        check that ended or was skipped meanwhile, is held back (false). */
    bool XsetProxyReadyStatus (QueltoDeviceReadyStatus status);

    //==============================================================================
    /** A design load of the program's: a push of a design, panel or configuration to the unit,
        from the moment its command is queued until that command has ended. */
    enum class XDesignLoad { none, running, took, failed };

    /** Starts a new load: ready status 3 ("loading"; "b" when it changed), held until this
        load ends; an earlier load's end no longer counts. Returns the load's number. */
    juce::uint32 XbeginDesignLoad();

    /** The end of a load's command. The latest load takes its outcome: the unit took its design
        (download-failed bit 0x40 cleared, then ready status 1) or it did not (bit 0x40 set, the
        ready status left to what the unit showed); "f" in either case. The end of an older load
        changes nothing. */
    void XendDesignLoad (juce::uint32 load, bool took);

    /** A load whose command was never queued: forgotten, the ready status back to before
        unless it changed meanwhile. A load that waited for an earlier one hands the latest
        place back to it: the earlier load still running counts again, one that ended has its
        end applied now. */
    void XabandonDesignLoad (juce::uint32 load, QueltoDeviceReadyStatus before);

    /** The command of the load is queued; it runs until XendDesignLoad of that load. */
    void XloadCommandQueued (juce::uint32 load);

    /** Whether the command of a load is queued or under way (one load at a time runs on a
        unit; a later one waits for it as the latest load, XgetDesignLoad running). */
    bool XisLoadCommandRunning() const;

    /** Where the latest load stands. */
    XDesignLoad XgetDesignLoad() const;
    bool XisDesignLoadRunning() const { return XgetDesignLoad() == XDesignLoad::running; }

    int XgetHeartbeatCountdown() const;
    int XgetBaseTimeout() const;
    void XsetBaseTimeout (int ticks);

    /** Reloads the countdown with base timeout + OFFLINE_TORANCE (WAN units, whose timeout
        changed). */
    void XreloadHeartbeatCountdown();

    /** The countdown's reload value as a time: how long a unit unheard counts as gone. */
    juce::int64 XgetOfflineTimeMs() const;

    /** The unit was heard (a heartbeat or an identity answer under its ID) from its record's
        address, now (XProxyClock). Kept in memory only, never in the device list. */
    void XnoteHeardAtRecordAddress();

    /** How long the record's address has been unheard: since the last XnoteHeardAtRecordAddress,
        or since the address became the record's when it changed after it; the longest for a
        unit offline (its countdown ran out, or it was never heard). */
    juce::int64 XgetRecordAddressSilenceMs() const;

    /** Whether the record's address has been unheard for the offline time. */
    bool XisRecordAddressSilent() const { return XgetRecordAddressSilenceMs() >= XgetOfflineTimeMs(); }

    static const juce::String C_defaultDeviceImageName;

protected:
    /** Deletes the proxy on the message thread once its manager retired it and the last
        command let go of it. */
    void xuseCountDroppedToZero() override;

public:
    /** The manager's side of the lifetime: the manager holds one use while the proxy is in
        its map (XadoptByManager) and gives it back when it removes the proxy (XretireProxy);
        from then on the last release deletes the proxy on the message thread. */
    void XadoptByManager();
    void XretireProxy();

    /** Marks the proxy retired without giving a use back (the caller's hold gives it). */
    void XmarkRetired() noexcept { retired = true; }
    /** Whether its manager retired it (the unit is gone, or has another proxy now). */
    bool XisRetired() const noexcept { return retired.load(); }

protected:
    /** The transition itself; true when the online state changed. */
    bool xchangeOnlineStatus (bool online);

    /** One online check at a time: false (logged) when one runs already. */
    bool xstartOnlineCheckProcess();
    void xendOnlineCheckProcess();
    /** Waits on the proxy clock until no online check runs, then takes the flag as
        xstartOnlineCheckProcess does; false when the thread is asked to end first. */
    bool xwaitForOnlineCheckProcess();

    /** Registers with the network tick or unregisters, following the online flag (never
        under the state lock: the tick holds its own lock while it calls the proxies). */
    void xfollowOnlineStateWithTimer();

    /** The heartbeat monitor line of a kind, with name, upper-case MAC text and IP text. */
    void xwriteHeartbeatMonitor (int kind);

    mutable juce::CriticalSection stateLock;

private:
    std::unique_ptr<XDeviceID> identity;
    int heartbeatCountdown = -1;
    int baseTimeout = 0;
    QueltoDeviceReadyStatus readyStatus = 0;
    juce::uint32 designLoad = 0;
    juce::uint32 loadsBegun = 0;
    XDesignLoad designLoadState = XDesignLoad::none;
    juce::uint32 commandLoad = 0;   // the load whose command runs, 0 for none
    juce::uint32 endedLoad = 0;     // a load whose command ended while a later one waited, with its outcome
    bool endedLoadTook = false;
    bool multiStepBusy = false;
    int stepTotal = 0;
    int stepIndex = 0;
    // The record's address as last heard, and when (XProxyClock); a changed address starts anew.
    mutable juce::String heardAddress;
    mutable juce::int64 heardAtMs = 0;

    juce::CriticalSection onlineActionLock;
    bool onlineActionBusy = false;

    std::atomic<bool> retired { false };
    std::atomic<bool> deleting { false };

    static constexpr int identityKnown = 0, identityNotAsked = 1, identityAsked = 2;
    std::atomic<int> identityAwaited { identityKnown };

    JUCE_DECLARE_NON_COPYABLE (XDeviceProxy)
};
