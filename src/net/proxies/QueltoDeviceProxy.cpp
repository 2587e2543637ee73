/*
 * Keeps one unit's identity record, online state, readiness and design-load outcome in step while
 * several threads use them. Reports enter through XsetDeviceOnlineStatus, which reloads a
 * countdown; XtimerCallback lowers it and takes the unit offline through that same method once it
 * runs out. Most setters follow one pattern: compare and store under stateLock, leave the lock,
 * then send the action. A design load runs from XbeginDesignLoad through XloadCommandQueued to
 * XendDesignLoad, or to XabandonDesignLoad if its command was not queued; load numbers decide
 * whose outcome counts.
 */
#include "net/proxies/QueltoDeviceProxy.h"

#include "ids/XVarnelDeviceID.h"
#include "net/proxies/XProxyClock.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <cstring>
#include <limits>
#include <optional>

const juce::String XDeviceProxy::C_defaultDeviceImageName ("device_default_png");

XDeviceProxy::XDeviceProxy (XDeviceID* record) : identity (record)
{
}

// The tick is given a bare pointer to this proxy, so the registration has to end before the
// members are destroyed.
XDeviceProxy::~XDeviceProxy()
{
    XNetworkTimerManager::XunregisterTimerListener (this);
}

void XDeviceProxy::XobjectInitialize()
{
    XBaseProxy::XobjectInitialize();

    // Both values are stored directly, without a ready-status action; a countdown of -1 means that
    // nothing is being counted.
    const juce::ScopedLock sl (stateLock);
    heartbeatCountdown = -1;
    readyStatus = 0;
}

//==============================================================================
bool XDeviceProxy::XcheckAndUpdateDeviceID (XDeviceID* fresh)
{
    if (fresh == nullptr)
        return false;

    bool idChanged = false, nameChanged = false, addressChanged = false;

    {
        const juce::ScopedLock sl (stateLock);

        if (identity == nullptr || identity->XisTheSameID (fresh))
            return false;

        // The differences must be taken before XcopyFromIDObject overwrites the old values. They
        // choose the actions sent after the lock is released; a record that differs in some other
        // field is still copied and answers true, with neither action sent.
        idChanged = identity->deviceID != fresh->deviceID;
        nameChanged = identity->deviceName != fresh->deviceName;
        addressChanged = identity->deviceIPString != fresh->deviceIPString;
        identity->XcopyFromIDObject (fresh, true);
    }

    // A unit at a new address is saved in the device list there and its tile shows it.
    if (idChanged || addressChanged)
        XsendAction (C_proxyActionIdentityChanged);

    if (nameChanged)
        XsendAction (C_proxyActionNameChanged);

    return true;
}

juce::String XDeviceProxy::XgetDeviceModelDescription()
{
    // The record keeps the model name; its description text belongs to the model's definition,
    // which the families answer from.
    const juce::ScopedLock sl (stateLock);
    return identity != nullptr ? identity->deviceModelName : juce::String();
}

std::optional<XMacAddressBytes> XDeviceProxy::XgetDeviceMacAddress()
{
    const juce::ScopedLock sl (stateLock);

    if (identity == nullptr)
        return std::nullopt;

    XMacAddressBytes mac;
    std::memcpy (mac.data(), identity->deviceMac, mac.size());
    return mac;
}

juce::String XDeviceProxy::XgetDeviceIPAddressString()
{
    const juce::ScopedLock sl (stateLock);
    return identity != nullptr ? identity->deviceIPString : juce::String();
}

namespace
{
    // The pointer must lead to at least four bytes. Callers hold stateLock during the copy, so the
    // array they return stays valid even if the record is replaced afterwards.
    XIPv4AddressBytes copyAddress (const unsigned char* bytes)
    {
        XIPv4AddressBytes address;
        std::memcpy (address.data(), bytes, address.size());
        return address;
    }
}

std::optional<XIPv4AddressBytes> XDeviceProxy::XgetDeviceIPAddress()
{
    const juce::ScopedLock sl (stateLock);
    return identity != nullptr ? std::optional (copyAddress (identity->deviceIP)) : std::nullopt;
}

std::optional<XIPv4AddressBytes> XDeviceProxy::XgetDeviceSubnetMaskAddress()
{
    const juce::ScopedLock sl (stateLock);
    return identity != nullptr ? std::optional (copyAddress (identity->deviceSubnetMask)) : std::nullopt;
}

std::optional<XIPv4AddressBytes> XDeviceProxy::XgetDeviceGatewayAddress()
{
    const juce::ScopedLock sl (stateLock);
    return identity != nullptr ? std::optional (copyAddress (identity->deviceGateway)) : std::nullopt;
}

bool XDeviceProxy::XgetDeviceDHCPEnableFlag()
{
    const juce::ScopedLock sl (stateLock);
    return identity != nullptr && identity->dhcpEnabled != 0;
}

juce::String XDeviceProxy::XgetDeviceSerialNumber()
{
    const juce::ScopedLock sl (stateLock);
    // The cast gives null both for a missing record and for one of another family, so one test
    // covers the two cases.
    auto* record = dynamic_cast<const XVarnelDeviceID*> (identity.get());
    return record != nullptr ? record->serialNumber : juce::String();
}

juce::String XDeviceProxy::XgetDeviceVersionString()
{
    const juce::ScopedLock sl (stateLock);
    return identity != nullptr ? identity->XgetDeviceVersion() : juce::String();
}

int XDeviceProxy::XgetNumIOPoints (juce::int32, juce::int32)
{
    return 0;
}

//==============================================================================
void XDeviceProxy::XsetDeviceOnlineStatus (bool online)
{
    xchangeOnlineStatus (online);
}

bool XDeviceProxy::xchangeOnlineStatus (bool online)
{
    bool changed = false;

    {
        const juce::ScopedLock sl (stateLock);
        // The flag changes inside the lock so that the countdown moves with it. A repeated report
        // while online gives changed == false but still reloads the countdown; the early return
        // further down then skips the log and the timer registration.
        changed = XsetProxyOnlineStatus (online);

        if (online)
            heartbeatCountdown = baseTimeout + XSystemSetting::C_Singleton.offlineTolerance;
        else if (changed)
            heartbeatCountdown = -1;

        // Each real change to offline restarts the identity cycle, even if an ask from an earlier
        // spell is still unanswered, so XtakeFirstIdentityAsk can grant a new one.
        if (! online && changed)
            identityAwaited = identityNotAsked;
    }

    if (! changed)
        return false;

    xwriteHeartbeatMonitor (online ? XHEARTBEAT_ONLINE : XHEARTBEAT_OFFLINE);
    XLogger::Xlog (XLOG_DEBUG, "XDeviceProxy->XsetDeviceOnlineStatus: Device " + juce::String (XgetDeviceIDNumber())
                                   + (online ? " Go ONLINE" : " Go OFFLINE"));
    xfollowOnlineStateWithTimer();
    return true;
}

bool XDeviceProxy::XqueueOnlineAction()
{
    // The count is read now, at queueing time, not when the command starts. Widening to int64
    // keeps every uint32 value unchanged and positive.
    return XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandOnlineAction, { (juce::int64) XgetOfflineChangeCount() });
}

void XDeviceProxy::XtimerCallback()
{
    bool expired = false, missed = false;

    {
        const juce::ScopedLock sl (stateLock);

        if (onlineFlag)
        {
            // The old count decides expiry, the lowered one decides a miss. With a reload value of
            // 5, the first tick leaves 4 and is normal, the second leaves 3 and is a miss, the
            // fifth leaves 0 and the sixth finds 0 and expires.
            const int count = heartbeatCountdown;
            heartbeatCountdown = count - 1;
            expired = count <= 0;
            missed = ! expired && heartbeatCountdown < baseTimeout + XSystemSetting::C_Singleton.offlineTolerance - 1;
        }
    }

    // The transition is made outside the lock because it ends in logging, timer registration and
    // whatever a derived kind adds to this virtual call.
    if (expired)
        XsetDeviceOnlineStatus (false);
    else if (! XgetProxyOnlineStatus())
        xfollowOnlineStateWithTimer();   // an offline proxy has nothing to count

    if (missed && XLogger::C_heartbeatMonitor && XgetProxyOnlineStatus())
        xwriteHeartbeatMonitor (XHEARTBEAT_MISSED);
}

bool XDeviceProxy::XsetDeviceIDStatusFlag (juce::uint32 flags)
{
    {
        const juce::ScopedLock sl (stateLock);

        // Units repeat their flags, so equal values stop here and listeners hear of real changes
        // alone.
        if (identity == nullptr || identity->statusFlags == flags)
            return false;

        identity->statusFlags = flags;
    }

    XsendAction (C_proxyActionStatusFlags);
    return true;
}

//==============================================================================
void XDeviceProxy::XsetDeviceID (juce::int64 id)
{
    const juce::ScopedLock sl (stateLock);

    if (identity == nullptr)
        return;

    // An old ID of 0 counts as not yet known, so filling it in is not logged. The new ID is stored
    // in either case, and no action is sent.
    const auto old = (juce::int64) identity->deviceID;

    if (old != 0 && old != id)
        XLogger::Xlog (XLOG_WARNING, "XDeviceProxy->XsetDeviceID: Overriding Deivce ID Old " + juce::String (old) + ", New "
                                         + juce::String (id) + " for device \"" + identity->deviceName + "\"");

    identity->deviceID = (juce::uint64) id;
}

void XDeviceProxy::XupdateDeviceIDLocalProgress (bool started, bool stepDone, const juce::String& text, double fraction)
{
    (void) started;

    {
        const juce::ScopedLock sl (stateLock);

        if (identity == nullptr)
            return;

        if (stepDone)
        {
            // The index moves only within a plan. In a plan of 4, finishing the second step makes
            // it 2 and the progress 0.5; finishing the fourth makes it 4, which falls to the
            // branch that clears the bit, text and fraction. Without a plan, the first finished
            // step clears them at once.
            if (stepTotal > 0)
                ++stepIndex;

            if (stepTotal > 0 && stepIndex < stepTotal)
            {
                identity->localStatusFlags |= QUELTO_LOCAL_STATUS_IN_PROGRESS;
                identity->localProgressText = text;
                identity->localProgressFraction = (double) stepIndex / (double) stepTotal;
            }
            else
            {
                identity->localStatusFlags &= ~(juce::uint32) QUELTO_LOCAL_STATUS_IN_PROGRESS;
                identity->localProgressFraction = 0.0;
                identity->localProgressText = {};
            }
        }
        else
        {
            // The fraction is scaled into the current step: with 4 steps, index 1 and fraction 0.5
            // this gives 1.5 / 4 = 0.375. Without a plan the fraction stands for the whole
            // operation.
            identity->localProgressFraction = stepTotal > 0 ? ((double) stepIndex + fraction) / (double) stepTotal : fraction;
            identity->localStatusFlags |= QUELTO_LOCAL_STATUS_IN_PROGRESS;
            identity->localProgressText = text;
        }
    }

    XsendAction (C_proxyActionLocalStatus);
}

void XDeviceProxy::XupdateDeviceIDLocalStatusFlag (juce::uint32 flag, bool set)
{
    {
        const juce::ScopedLock sl (stateLock);

        if (identity == nullptr)
            return;

        if (set)
            identity->localStatusFlags |= flag;
        else
            identity->localStatusFlags &= ~flag;
    }

    XsendAction (C_proxyActionLocalStatus);
}

void XDeviceProxy::XbeginProgressPlan (int totalSteps)
{
    const juce::ScopedLock sl (stateLock);
    multiStepBusy = true;
    // A negative count becomes 0, which the progress update treats as having no plan, so it can't
    // divide by zero.
    stepTotal = juce::jmax (0, totalSteps);
    stepIndex = 0;
}

void XDeviceProxy::XendProgressPlan()
{
    const juce::ScopedLock sl (stateLock);
    multiStepBusy = false;
    stepTotal = 0;
    stepIndex = 0;
}

bool XDeviceProxy::XisMultiStepBusy() const
{
    const juce::ScopedLock sl (stateLock);
    return multiStepBusy;
}

int XDeviceProxy::XgetStepTotal() const
{
    const juce::ScopedLock sl (stateLock);
    return stepTotal;
}

int XDeviceProxy::XgetStepIndex() const
{
    const juce::ScopedLock sl (stateLock);
    return stepIndex;
}

//==============================================================================
std::unique_ptr<XDeviceID> XDeviceProxy::XgetDeviceIDSnapshot() const
{
    const juce::ScopedLock sl (stateLock);
    return identity != nullptr ? identity->XcloneDeviceID() : nullptr;
}

juce::uint64 XDeviceProxy::XgetDeviceIDNumber() const
{
    const juce::ScopedLock sl (stateLock);
    return identity != nullptr ? identity->deviceID : 0;
}

juce::String XDeviceProxy::XgetDeviceName() const
{
    const juce::ScopedLock sl (stateLock);
    return identity != nullptr ? identity->deviceName : juce::String();
}

void XDeviceProxy::XsetDeviceIDObject (XDeviceID* record)
{
    const juce::ScopedLock sl (stateLock);
    // The old record is deleted here, so a pointer obtained from XgetDeviceIDObject must not be
    // kept after the lock is released. No action announces the replacement.
    identity.reset (record);
}

QueltoDeviceReadyStatus XDeviceProxy::XgetReadyStatus() const
{
    const juce::ScopedLock sl (stateLock);
    return readyStatus;
}

// False has two meanings: the status was already stored, or a ready status was held back by a
// running load. Neither sends an action.
bool XDeviceProxy::XsetProxyReadyStatus (QueltoDeviceReadyStatus status)
{
    {
        const juce::ScopedLock sl (stateLock);

        // Ready before the load's own download has ended would put the project online on a
        // unit that does not yet hold its design.
        if (readyStatus == status || (status == 1 && designLoadState == XDesignLoad::running))
            return false;

        readyStatus = status;
    }

    XsendAction (C_proxyActionReadyStatus);
    return true;
}

juce::uint32 XDeviceProxy::XbeginDesignLoad()
{
    juce::uint32 load = 0;

    {
        const juce::ScopedLock sl (stateLock);
        // Counting starts at 1, leaving 0 free to mean no load in commandLoad and endedLoad. An
        // earlier load's commandLoad stays untouched, since its command may still be running.
        load = designLoad = ++loadsBegun;
        designLoadState = XDesignLoad::running;
    }

    // The state is already running at this point, so no ready status from another thread can slip
    // in between; the guard holds back 1 alone and lets this 3 through.
    XsetProxyReadyStatus (3);
    return load;
}

void XDeviceProxy::XendDesignLoad (juce::uint32 load, bool took)
{
    bool becameReady = false, flagged = false;

    {
        // The outcome, the download-failed bit and the ready status change together: the end
        // comes on the command's thread, and whoever sees the load ended sees all of it.
        const juce::ScopedLock sl (stateLock);

        // An end a later load waiting for this one took over is kept, for when that one is
        // dropped before it starts.
        if (load == commandLoad)
        {
            commandLoad = 0;
            // Example: load 1 runs and load 2 has begun. The end of load 1 is stored here as
            // endedLoad 1 and the method returns below, because 2 is the latest. When the ending
            // load is itself the latest, there is nothing to keep.
            endedLoad = load != designLoad ? load : 0;
            endedLoadTook = took;
        }

        if (load != designLoad || designLoadState != XDesignLoad::running)
            return;

        designLoadState = took ? XDesignLoad::took : XDesignLoad::failed;

        if (identity != nullptr)
        {
            flagged = true;

            if (took)
                identity->localStatusFlags &= ~(juce::uint32) QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED;
            else
                identity->localStatusFlags |= (juce::uint32) QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED;
        }

        // Ready is set directly, under the same lock as the outcome, and without a record too.
        // After a failure the ready status is left alone.
        if (took && readyStatus != 1)
        {
            readyStatus = 1;
            becameReady = true;
        }
    }

    // The outcome is stored before its events go out: whoever hears them reads it.
    if (flagged)
        XsendAction (C_proxyActionLocalStatus);

    if (becameReady)
        XsendAction (C_proxyActionReadyStatus);
}

void XDeviceProxy::XabandonDesignLoad (juce::uint32 load, QueltoDeviceReadyStatus before)
{
    std::optional<std::pair<juce::uint32, bool>> replayed;

    {
        const juce::ScopedLock sl (stateLock);

        // Covers a load that was marked by XloadCommandQueued before its hand-over failed;
        // otherwise XisLoadCommandRunning would stay true.
        if (load == commandLoad)
            commandLoad = 0;

        if (load != designLoad || designLoadState != XDesignLoad::running)
            return;

        // A load that waited for an earlier one: that one is the latest again.
        if (commandLoad != 0)
        {
            // The state stays running and the ready status stays as it is: the earlier command is
            // still under way, and its own XendDesignLoad will now match designLoad.
            designLoad = commandLoad;
            return;
        }

        if (endedLoad != 0 && endedLoad < load)
        {
            // The earlier load becomes the latest while the state is still running, which
            // XendDesignLoad requires before it applies an outcome. The replay happens after the
            // lock is released, as it sends actions.
            designLoad = endedLoad;
            replayed.emplace (endedLoad, endedLoadTook);
            endedLoad = 0;
        }
        else
        {
            // Leaving the running state first lets the final call restore a previous status of 1,
            // which would otherwise be held back. A status other than 3 was set by someone else
            // meanwhile and is kept.
            designLoadState = XDesignLoad::none;

            if (readyStatus != 3)
                return;
        }
    }

    if (replayed.has_value())
        XendDesignLoad (replayed->first, replayed->second);
    else
        XsetProxyReadyStatus (before);
}

void XDeviceProxy::XloadCommandQueued (juce::uint32 load)
{
    const juce::ScopedLock sl (stateLock);
    commandLoad = load;
    // Once this load has its command it can no longer be dropped before starting, so the stored
    // end of the earlier load is not needed.
    endedLoad = 0;
}

bool XDeviceProxy::XisLoadCommandRunning() const
{
    const juce::ScopedLock sl (stateLock);
    return commandLoad != 0;
}

XDeviceProxy::XDesignLoad XDeviceProxy::XgetDesignLoad() const
{
    const juce::ScopedLock sl (stateLock);
    return designLoadState;
}

int XDeviceProxy::XgetHeartbeatCountdown() const
{
    const juce::ScopedLock sl (stateLock);
    return heartbeatCountdown;
}

int XDeviceProxy::XgetBaseTimeout() const
{
    const juce::ScopedLock sl (stateLock);
    return baseTimeout;
}

void XDeviceProxy::XsetBaseTimeout (int ticks)
{
    const juce::ScopedLock sl (stateLock);
    // The count in progress keeps its value until the next report or XreloadHeartbeatCountdown;
    // the miss test in XtimerCallback uses the new timeout from the next tick.
    baseTimeout = ticks;
}

void XDeviceProxy::XreloadHeartbeatCountdown()
{
    const juce::ScopedLock sl (stateLock);
    heartbeatCountdown = baseTimeout + XSystemSetting::C_Singleton.offlineTolerance;
}

juce::int64 XDeviceProxy::XgetOfflineTimeMs() const
{
    const juce::ScopedLock sl (stateLock);
    return (juce::int64) (baseTimeout + XSystemSetting::C_Singleton.offlineTolerance) * XNetworkTimerManager::C_tickIntervalMs;
}

void XDeviceProxy::XnoteHeardAtRecordAddress()
{
    const juce::ScopedLock sl (stateLock);

    if (identity != nullptr)
    {
        heardAddress = identity->deviceIPString;
        heardAtMs = XProxyClock::XnowMs();
    }
}

juce::int64 XDeviceProxy::XgetRecordAddressSilenceMs() const
{
    const juce::ScopedLock sl (stateLock);

    // A unit taken offline went unheard for its countdown, from every address.
    if (identity == nullptr || ! onlineFlag.load())
        return std::numeric_limits<juce::int64>::max();

    const auto now = XProxyClock::XnowMs();

    // A changed address is noticed by the query itself, which is why these fields are mutable. If
    // the change is first seen at 9000 ms, this call answers 0 and one at 9500 ms answers 500,
    // unless the unit is heard in between.
    if (heardAddress != identity->deviceIPString)
    {
        heardAddress = identity->deviceIPString;
        heardAtMs = now;
    }

    return now - heardAtMs;
}

//==============================================================================
void XDeviceProxy::XadoptByManager()
{
    XretainProxy();
}

void XDeviceProxy::XretireProxy()
{
    // The mark must come before the release: that release may drop the count to 0, and
    // xuseCountDroppedToZero deletes only a retired proxy. The proxy must not be touched
    // afterwards.
    retired = true;
    XreleaseProxy();
}

void XDeviceProxy::xuseCountDroppedToZero()
{
    // The count can reach 0 more than once, for instance when a hold is taken and released before
    // the posted deletion runs; the exchange lets the first one alone start it. A proxy not
    // retired is left alive at 0.
    if (retired.load() && ! deleting.exchange (true))
        xdeleteOnMessageThread();
}

bool XDeviceProxy::xstartOnlineCheckProcess()
{
    const juce::ScopedLock sl (onlineActionLock);

    if (onlineActionBusy)
    {
        XLogger::Xlog (XLOG_WARNING, "XDeviceProxy->xstartOnlineCheckProcess: --- Online checking already in progress! Skip this one.");
        return false;
    }

    // The flag marks the check as running, so the lock is held just for this moment. Whoever gets
    // true must call xendOnlineCheckProcess, or later checks are refused and waiters keep polling.
    onlineActionBusy = true;
    return true;
}

bool XDeviceProxy::xwaitForOnlineCheckProcess()
{
    constexpr int pollMs = 20;

    for (;;)
    {
        {
            const juce::ScopedLock sl (onlineActionLock);

            // Test and take share one lock scope, so two waiters can't both win. The lock is free
            // during the sleep, which lets the running check clear the flag.
            if (! onlineActionBusy)
            {
                onlineActionBusy = true;
                return true;
            }
        }

        if (! XProxyClock::XsleepMs (pollMs))
            return false;
    }
}

void XDeviceProxy::xendOnlineCheckProcess()
{
    const juce::ScopedLock sl (onlineActionLock);
    onlineActionBusy = false;
}

void XDeviceProxy::xfollowOnlineStateWithTimer()
{
    // Registration changes run on the message thread, where the tick runs: a service thread
    // never waits for the proxy's tick call in progress, and a late call still follows the
    // newest state.
    const auto apply = [] (XDeviceProxy& proxy)
    {
        if (proxy.XgetProxyOnlineStatus())
            XNetworkTimerManager::XregisterTimerListener (&proxy);
        else
            XNetworkTimerManager::XunregisterTimerListener (&proxy);
    };

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        apply (*this);
        return;
    }

    // The closure copies this hold and so keeps the proxy alive until the posted call has run. The
    // flag is read then, not now, so several queued calls all settle on the latest state.
    XProxyHold<XDeviceProxy> hold (this);

    if (! juce::MessageManager::callAsync ([hold, apply] { apply (*hold); }))
        apply (*this);
}

void XDeviceProxy::xwriteHeartbeatMonitor (int kind)
{
    if (! XLogger::C_heartbeatMonitor)
        return;

    juce::String name, mac, ip;

    {
        // The texts are copied under the lock and written after it, keeping log output out of the
        // locked part. Without a record the line goes out with empty texts.
        const juce::ScopedLock sl (stateLock);

        if (identity != nullptr)
        {
            name = identity->deviceName;
            mac = XUtility::XconvertMacAddressToString (identity->deviceMac).toUpperCase();
            ip = identity->deviceIPString;
        }
    }

    XLogger::XheartbeatMonitor ((XHeartBeatMonitorType) kind, name, mac, ip);
}
