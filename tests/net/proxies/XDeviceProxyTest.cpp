/*
 * Drives device proxies from the test thread, with calls to XtimerCallback in place of passing
 * time. What the proxies did is read back through their getters, through counted log lines and
 * through the one-letter announcements a ProxyEventRecorder collects. Announcements arrive when
 * messages are pumped and online or offline actions run on the command pool, so checks on either
 * wait or pump first. A record given to a proxy's constructor belongs to that proxy from then on;
 * readers get snapshots, which are copies. The later tests repeat the pattern for the Pelorand
 * proxy, whose answers also depend on the device definition set on it.
 */
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/QueltoID.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XPelorandDeviceProxies.h"

/** The device proxy base: the heartbeat countdown and the online transitions, identity
    refreshes, the local progress plan and the snapshots readers take. */
class XDeviceProxyTest : public ProxyFixture
{
protected:
    // The base set-up runs first, then the values these tests depend on are fixed: debug logging,
    // because log lines are counted, and an offline tolerance of 3, from which the countdown
    // numbers follow.
    void SetUp() override
    {
        ProxyFixture::SetUp();
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        settings().offlineTolerance = 3;
    }

    // The caller owns the returned record. It is either handed straight to a proxy, which takes it
    // over, or wrapped in a unique_ptr when the test keeps it.
    static XDeviceID* record (juce::uint64 id, const juce::String& name)
    {
        // The record is a Pelorand one even for a plain XDeviceProxy, so the proxy has to cope
        // with a class derived from the one it knows.
        auto* r = new XPelorandDeviceID();
        r->deviceID = id;
        r->deviceName = name;
        return r;
    }
};

namespace XDeviceProxyTestDetail
{
    /** A Pelorand proxy that counts its online and offline actions. */
    class CountingPelorandProxy : public XPelorandDeviceProxy
    {
    public:
        using XPelorandDeviceProxy::XPelorandDeviceProxy;

        // Counts before passing the command on, so an action is counted as soon as it starts,
        // whatever its result.
        bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override
        {
            if (command == C_proxyCommandOnlineAction)
                ++onlineActions;
            else if (command == C_proxyCommandOfflineAction)
                ++offlineActions;

            // The base still has to run the action: the ready status of 1 expected later comes
            // from it.
            return XPelorandDeviceProxy::XperformRemoteCommand (command, values);
        }

        // Atomic because a pool thread raises them while the test thread polls them.
        std::atomic<int> onlineActions { 0 }, offlineActions { 0 };
    };
}

using namespace XDeviceProxyTestDetail;

// With a tolerance of 3, a report loads 3, three silent ticks count 2, 1, 0 with the unit still
// online, and the fourth takes it to -1 and offline.
TEST_F (XDeviceProxyTest, AUnitFallingSilentGoesOfflineAtTheFourthTickWithOneActionPerTransition)
{
    // The proxy is declared before finish and is therefore destroyed after it. Swapping the two
    // would reverse that order while commands may still use the proxy.
    CountingPelorandProxy proxy (record (41, "Hall"));
    CommandsFinishFirst finish;
    proxy.XobjectInitialize();
    ProxyEventRecorder events (proxy);

    // Reports between ticks only reload the countdown.
    proxy.XsetDeviceOnlineStatus (true);
    EXPECT_EQ (proxy.XgetHeartbeatCountdown(), 3);
    proxy.XtimerCallback();
    // The tick before left 2. This report puts the countdown back to 3 and, as the unit is online
    // already, queues no second online action.
    proxy.XsetDeviceOnlineStatus (true);
    EXPECT_EQ (proxy.XgetHeartbeatCountdown(), 3);

    // Zero still counts as online; the unit is given up when the countdown drops below it.
    const int expected[] = { 2, 1, 0 };

    for (auto left : expected)
    {
        proxy.XtimerCallback();
        EXPECT_TRUE (proxy.XgetProxyOnlineStatus());
        EXPECT_EQ (proxy.XgetHeartbeatCountdown(), left);
    }

    proxy.XtimerCallback();
    EXPECT_FALSE (proxy.XgetProxyOnlineStatus());
    EXPECT_EQ (proxy.XgetHeartbeatCountdown(), -1);

    // Offline twice changes nothing; a tick of an offline unit does nothing.
    proxy.XsetDeviceOnlineStatus (false);
    proxy.XtimerCallback();

    // The actions run on another thread, so their counts are waited for. The log counts below show
    // one line per transition although offline was reported twice.
    ASSERT_TRUE (waitUntil ([&] { return proxy.onlineActions.load() == 1 && proxy.offlineActions.load() == 1; }));
    EXPECT_EQ (logCount ("XDeviceProxy->XsetDeviceOnlineStatus: Device 41 Go ONLINE"), 1);
    EXPECT_EQ (logCount ("XDeviceProxy->XsetDeviceOnlineStatus: Device 41 Go OFFLINE"), 1);

    // One "c" for each of the two transitions, and one "b" for the single change of the ready
    // status.
    ASSERT_TRUE (pumpUntil ([&] { return events.count ("c") == 2 && events.count ("b") == 1; }));
    EXPECT_EQ (proxy.XgetReadyStatus(), 1);   // the online action of a plain unit
    // The wait above would also pass if a surplus action came later, so the counts are taken once
    // more after the pool is gone.
    XProxyProcessorPool::XdeleteInstance();
    EXPECT_EQ (proxy.onlineActions.load(), 1);
    EXPECT_EQ (proxy.offlineActions.load(), 1);
}

// The tick right after a report is normal and takes 3 to 2. Ticks two and three are logged as
// missed, and the fourth is logged as offline instead of as a third miss.
TEST_F (XDeviceProxyTest, TheHeartbeatMonitorMissesFromTheSecondSilentTick)
{
    const auto monitorFile = folder.child ("heartbeat.txt");
    XLogger::XheartbeatMonitorStart (monitorFile);
    XDeviceProxy proxy (record (7, "Lobby"));
    proxy.XsetDeviceOnlineStatus (true);

    proxy.XtimerCallback();
    EXPECT_EQ (countOccurrences (monitorFile.loadFileAsString(), " MISSED "), 0);
    proxy.XtimerCallback();
    proxy.XtimerCallback();
    EXPECT_EQ (countOccurrences (monitorFile.loadFileAsString(), " MISSED "), 2);
    proxy.XtimerCallback();
    // Stopped before the final read, so that nothing more is written to the text being counted.
    XLogger::XheartbeatMonitorStop();

    const auto text = monitorFile.loadFileAsString();
    EXPECT_EQ (countOccurrences (text, " ONLINE  Lobby - "), 1);
    EXPECT_EQ (countOccurrences (text, " OFFLINE"), 1);
    EXPECT_EQ (countOccurrences (text, " MISSED "), 2);
}

// An ID of 0 means not yet known: going from 0 to 5 is silent, 5 to 5 is no change, and 5 to 6
// warns.
TEST_F (XDeviceProxyTest, ADeviceIDChangeIsLoggedOnlyWhenAKnownIDIsReplaced)
{
    struct Case { juce::uint64 before; juce::int64 after; bool warned; };
    const Case cases[] = { { 0, 5, false }, { 5, 5, false }, { 5, 6, true } };

    for (auto& c : cases)
    {
        XLogger::XforgetLogFile();
        XDeviceProxy proxy (record (c.before, "Stage"));
        proxy.XsetDeviceID (c.after);
        // The setter takes a signed number while the record holds an unsigned one, hence the cast.
        EXPECT_EQ (proxy.XgetDeviceIDNumber(), (juce::uint64) c.after);
        // The text must match the proxy's log line letter for letter, spelling included.
        EXPECT_EQ (logCount ("XDeviceProxy->XsetDeviceID: Overriding Deivce ID Old 5, New 6 for device \"Stage\""), c.warned ? 1 : 0);
    }
}

TEST_F (XDeviceProxyTest, TheProgressPlanAndLocalFlagsAnnounceEveryChange)
{
    XDeviceProxy proxy (record (3, "Rack"));
    ProxyEventRecorder events (proxy);
    // Puts the busy bit, the fraction to four places and the text into one string, from a new
    // snapshot at each call, so one comparison covers all three.
    const auto state = [&proxy]
    {
        auto r = proxy.XgetDeviceIDSnapshot();
        return juce::String (r->localStatusFlags & 1) + " " + juce::String (r->localProgressFraction, 4) + " " + r->localProgressText;
    };

    // A plan of three steps. A true second argument moves on to the next step, and the shown
    // fraction is (step + part) / 3, so the first move gives (1 + 0) / 3 = 0.3333.
    proxy.XbeginProgressPlan (3);
    proxy.XupdateDeviceIDLocalProgress (false, true, "Loading Netlist", 0.0);
    EXPECT_EQ (state(), "1 0.3333 Loading Netlist");
    proxy.XupdateDeviceIDLocalProgress (false, false, "Loading Netlist", 0.5);
    EXPECT_EQ (state(), "1 0.5000 Loading Netlist");   // (1 + 0.5) / 3
    proxy.XupdateDeviceIDLocalProgress (false, true, "Loading Preset", 0.0);
    // The third move reaches 3 of 3. A finished plan is shown as idle, with the busy bit off,
    // fraction 0 and no text, not as 1.0000.
    proxy.XupdateDeviceIDLocalProgress (false, true, "done", 0.0);
    EXPECT_EQ (state(), "0 0.0000 ");
    proxy.XendProgressPlan();

    // Without a plan the fraction is taken as it is.
    proxy.XupdateDeviceIDLocalProgress (true, false, "Reading", 0.25);
    EXPECT_EQ (state(), "1 0.2500 Reading");

    // Setting a local flag that is already set is announced again. That makes seven "f" in all:
    // four progress calls within the plan, one after it and these two.
    proxy.XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, true);
    proxy.XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, true);
    EXPECT_EQ (proxy.XgetDeviceIDSnapshot()->localStatusFlags & 0x40u, 0x40u);

    ASSERT_TRUE (pumpUntil ([&] { return events.count ("f") == 7; }));

    // Nothing changes, and nothing is announced, without a record.
    XDeviceProxy empty;
    ProxyEventRecorder none (empty);
    empty.XupdateDeviceIDLocalProgress (false, true, "x", 0.0);
    empty.XupdateDeviceIDLocalStatusFlag (0x40, true);
    EXPECT_FALSE (empty.XsetDeviceIDStatusFlag (3));
    // Without pumping, the list would be empty even if something had been announced.
    pumpMessages();
    EXPECT_TRUE (none.actions.isEmpty());
}

// XbeginDesignLoad returns a token that the matching end or abandon must present. A token that is
// outdated or already used changes nothing.
TEST_F (XDeviceProxyTest, ADesignLoadKeepsTheUnitLoadingUntilItsOwnEndAndAnEarlierLoadsEndCountsNoMore)
{
    XDeviceProxy proxy (record (5, "Rack"));
    proxy.XsetProxyReadyStatus (1);
    const auto failedBit = [&proxy] { return (proxy.XgetDeviceIDSnapshot()->localStatusFlags & QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED) != 0; };

    // Loading: a check that ends meanwhile (or is skipped) cannot call the unit ready; what
    // else it finds stays told.
    const auto first = proxy.XbeginDesignLoad();
    EXPECT_EQ (proxy.XgetReadyStatus(), 3);
    EXPECT_TRUE (proxy.XisDesignLoadRunning());
    // During a load, status 1 is refused and the call returns false, while status 2 is accepted
    // and replaces the 3.
    EXPECT_FALSE (proxy.XsetProxyReadyStatus (1));
    EXPECT_EQ (proxy.XgetReadyStatus(), 3);
    EXPECT_TRUE (proxy.XsetProxyReadyStatus (2));

    // Its own end, well: the unit is ready. A failed bit of a load before is cleared.
    proxy.XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, true);
    // Delivers what the steps so far announced before the recorder is attached, so it sees the end
    // of the load alone: first the cleared flag, then the ready status.
    pumpMessages();
    ProxyEventRecorder events (proxy);
    proxy.XendDesignLoad (first, true);
    EXPECT_EQ (proxy.XgetDesignLoad(), XDeviceProxy::XDesignLoad::took);
    EXPECT_EQ (proxy.XgetReadyStatus(), 1);
    EXPECT_FALSE (failedBit());
    ASSERT_TRUE (pumpUntil ([&] { return events.actions.joinIntoString ("") == "fb"; })) << events.actions.joinIntoString ("");

    // A second load given up and a third begun: only the third's end counts, and a failure
    // sets the bit and leaves the status as the unit showed it.
    const auto second = proxy.XbeginDesignLoad();
    // Beginning again makes the second token outdated, so the success reported with it below is
    // ignored and the load still runs.
    const auto third = proxy.XbeginDesignLoad();
    EXPECT_NE (second, third);
    proxy.XendDesignLoad (second, true);
    EXPECT_TRUE (proxy.XisDesignLoadRunning());
    EXPECT_EQ (proxy.XgetReadyStatus(), 3);
    proxy.XendDesignLoad (third, false);
    EXPECT_EQ (proxy.XgetDesignLoad(), XDeviceProxy::XDesignLoad::failed);
    EXPECT_EQ (proxy.XgetReadyStatus(), 3);
    EXPECT_TRUE (failedBit());
    // The failed end used up the token, so a later success with it cannot turn the result round.
    proxy.XendDesignLoad (third, true);
    EXPECT_EQ (proxy.XgetDesignLoad(), XDeviceProxy::XDesignLoad::failed) << "a load ends once";

    // After the load a check may call the unit ready again.
    EXPECT_TRUE (proxy.XsetProxyReadyStatus (1));

    // A load whose command was never queued: forgotten, the status back unless it moved.
    const auto refused = proxy.XbeginDesignLoad();
    // The second argument is the status to return to. Beginning the load moved 1 to 3, and as it
    // is still 3 here, 1 is restored.
    proxy.XabandonDesignLoad (refused, 1);
    EXPECT_EQ (proxy.XgetDesignLoad(), XDeviceProxy::XDesignLoad::none);
    EXPECT_EQ (proxy.XgetReadyStatus(), 1);
    const auto moved = proxy.XbeginDesignLoad();
    proxy.XsetProxyReadyStatus (2);
    // The status went from 3 to 2 meanwhile. That is newer than the remembered 1, so it stays.
    proxy.XabandonDesignLoad (moved, 1);
    EXPECT_EQ (proxy.XgetReadyStatus(), 2);
}

// A refresh returns true and is announced only if it differs from what the proxy holds: the name
// gives "d", the ID "a".
TEST_F (XDeviceProxyTest, IdentityRefreshesAnnounceIDAndNameChanges)
{
    XDeviceProxy proxy (record (10, "Old"));
    ProxyEventRecorder events (proxy);

    // The test keeps and alters this one object. The differences are found because the proxy
    // compares it with a record of its own.
    std::unique_ptr<XDeviceID> fresh (record (10, "Old"));
    EXPECT_FALSE (proxy.XcheckAndUpdateDeviceID (fresh.get()));
    fresh->deviceName = "New";
    EXPECT_TRUE (proxy.XcheckAndUpdateDeviceID (fresh.get()));
    fresh->deviceID = 11;
    EXPECT_TRUE (proxy.XcheckAndUpdateDeviceID (fresh.get()));
    EXPECT_TRUE (proxy.XsetDeviceIDStatusFlag (0x20));
    // Unlike the local flags, a status flag that is set already returns false and adds no second
    // "e".
    EXPECT_FALSE (proxy.XsetDeviceIDStatusFlag (0x20));

    ASSERT_TRUE (pumpUntil ([&] { return events.actions.size() == 3; }));
    EXPECT_EQ (events.actions, juce::StringArray ({ "d", "a", "e" }));
    EXPECT_EQ (proxy.XgetDeviceName(), "New");
}

TEST_F (XDeviceProxyTest, SnapshotsAreIndependentCopiesOfTheRecordsOwnClass)
{
    auto* varnel = new XVarnelDeviceID();
    varnel->serialNumber = "SN-1";
    auto* ip232 = new XIP232DeviceID();
    ip232->baudRate = 9600;

    // The order matters: the checks after the loop use index 1 for the serial number and index 4
    // for the baud rate.
    std::unique_ptr<XDeviceProxy> proxies[] = {
        std::make_unique<XDeviceProxy> (record (1, "P")), std::make_unique<XDeviceProxy> (varnel),
        std::make_unique<XDeviceProxy> (new XBrimcastelDeviceID()), std::make_unique<XDeviceProxy> (new XDanteDeviceID()),
        std::make_unique<XDeviceProxy> (ip232) };

    for (auto& proxy : proxies)
    {
        proxy->XupdateDeviceIDLocalStatusFlag (0x40, true);
        auto snapshot = proxy->XgetDeviceIDSnapshot();
        ASSERT_NE (snapshot, nullptr);
        // typeid of plain references: the expressions in it would not be evaluated (and warn).
        const auto& copied = *snapshot;
        const auto& original = *proxy->XgetDeviceIDObject();
        // Compares the dynamic classes. A snapshot cut down to the base class would lose the
        // derived fields and fail here.
        EXPECT_EQ (typeid (copied), typeid (original));
        EXPECT_TRUE (snapshot->XisTheSameID (proxy->XgetDeviceIDObject()));
        EXPECT_EQ (snapshot->localStatusFlags, 0x40u);

        snapshot->deviceName = "changed";
        EXPECT_NE (proxy->XgetDeviceName(), "changed");
    }

    EXPECT_EQ (proxies[1]->XgetDeviceSerialNumber(), "SN-1");
    // The cast to a reference throws if the snapshot has another class, so this checks the class
    // as well as the copied field.
    EXPECT_EQ (dynamic_cast<XIP232DeviceID&> (*proxies[4]->XgetDeviceIDSnapshot()).baudRate, 9600u);
}

//==============================================================================
/** The Pelorand proxy's own rules: passwords checked here, firmware status, version text. */
class XPelorandDeviceProxyTest : public XDeviceProxyTest {};

// The login result and the password's validity are separate: a forced login with a wrong password
// succeeds, yet the password stays invalid.
TEST_F (XPelorandDeviceProxyTest, PasswordsAreCheckedOnThisComputerAndTheEnteredOneIsKept)
{
    struct Case { const char* unit; const char* entered; bool force; bool login; bool validAfter; };
    // A unit without a password accepts any entry as valid, and the comparison respects case, so
    // "secret" does not open "Secret".
    const Case cases[] = {
        { "", "anything", false, true, true },
        { "secret", "secret", false, true, true },
        { "secret", "wrong", false, false, false },
        { "secret", "wrong", true, true, false },
        { "Secret", "secret", false, false, false } };

    for (auto& c : cases)
    {
        auto* r = new XPelorandDeviceID();
        r->devicePassword = c.unit;
        XPelorandDeviceProxy proxy (r);
        EXPECT_EQ (proxy.XisDeviceHasPassword(), juce::String (c.unit).isNotEmpty());
        EXPECT_EQ (proxy.XloginToDevice (c.entered, c.force), c.login) << c.unit << " " << c.entered;
        // The entry is kept even when the login was refused.
        EXPECT_EQ (proxy.XgetDeviceLocalPassword(), c.entered);
        EXPECT_EQ (proxy.XisDevicePasswordValid(), c.validAfter);
    }

    // A plain record has no password to check against, so even a forced login fails and the entry
    // is not kept.
    XPelorandDeviceProxy other (new XDeviceID());
    EXPECT_FALSE (other.XloginToDevice ("x", true));
    EXPECT_FALSE (other.XisDevicePasswordValid());
    EXPECT_EQ (other.XgetDeviceLocalPassword(), "");
}

// An older major number gives 0x08, an older minor number within the same major gives 0x04, and an
// equal version or an empty reference gives neither.
TEST_F (XPelorandDeviceProxyTest, FirmwareStatusFollowsTheModelsReferenceVersion)
{
    XDeviceModelDefinition model;
    XVarnelDeviceDefinition definition;
    definition.deviceModel = &model;

    struct Case { const char* reference; const char* unit; juce::uint32 flags; };
    // Parts compare as numbers, so 9.9 is older than 10.0, and a suffix such as "-beta" does not
    // disturb the minor number. An empty unit version counts as older.
    const Case cases[] = {
        { "2.0", "1.9", 0x08 }, { "2.0", "2.0", 0 }, { "2.5", "2.1", 0x04 }, { "", "0.1", 0 }, { "2.0", "", 0x08 },
        { "3.1-beta", "3.0.9", 0x04 }, { "10.0", "9.9", 0x08 } };

    for (auto& c : cases)
    {
        model.cpuFirmwareVersion = c.reference;
        auto* r = new XPelorandDeviceID();
        r->deviceVersion = c.unit;
        // Both bits start set, so a case that expects 0 proves that they are cleared and not
        // merely left alone.
        r->localStatusFlags = 0x0C;
        XPelorandDeviceProxy proxy (r);
        ProxyEventRecorder events (proxy);
        // Setting the definition triggers the comparison. The definition and its model are
        // declared outside the loop and outlive each proxy that points to them.
        proxy.XsetDeviceDefinitionCache (&definition);
        EXPECT_EQ (proxy.XgetDeviceIDSnapshot()->localStatusFlags & 0x0Cu, c.flags) << c.reference << " / " << c.unit;
        // Two announcements come in each case, even where just one of the bits changes.
        ASSERT_TRUE (pumpUntil ([&] { return events.count ("f") == 2; }));
    }
}

TEST_F (XPelorandDeviceProxyTest, VersionTextModelAnswersAndUpgradeState)
{
    auto* r = new XPelorandDeviceID();
    r->deviceVersion = "1.2.3";
    r->analogBoardID = 4;
    r->analogBoardVersion = 5;
    r->panelBoardID = 6;
    r->panelBoardVersion = 7;
    r->deviceModelName = "MODEL_X";
    XPelorandDeviceProxy proxy (r);
    EXPECT_EQ (proxy.XgetDeviceFullVersionString(), "Digital(1.2.3) Analog(4:5) Panel(6:7)");

    // Without a definition: the record's model name, the default picture and tile, no points.
    EXPECT_EQ (proxy.XgetDeviceModelDescription(), "MODEL_X");
    EXPECT_EQ (proxy.XgetDeviceImageName(), "device_default_png");
    EXPECT_EQ (proxy.XgetNetworkViewGUIObjectID(), 410000);
    EXPECT_EQ (proxy.XgetNumIOPoints (4, 0), 0);

    XDeviceModelDefinition model;
    model.networkViewObjectID = 410002;
    XVarnelDeviceDefinition definition;
    definition.deviceModel = &model;
    definition.description = "Eight channel processor";
    definition.image = "proc_png";
    definition.NUM_IN = 8;
    definition.NUM_NET_OUT = 16;
    definition.NUM_LOG_IN = 4;
    proxy.XsetDeviceDefinitionCache (&definition);
    EXPECT_EQ (proxy.XgetDeviceModelDescription(), "Eight channel processor");
    EXPECT_EQ (proxy.XgetDeviceImageName(), "proc_png");
    EXPECT_EQ (proxy.XgetNetworkViewGUIObjectID(), 410002);

    struct Case { int type, behaviour, count; };
    // 4/0 reads NUM_IN, 2/1 NUM_NET_OUT and 5/0 NUM_LOG_IN; the other pairs answer 0.
    const Case points[] = { { 4, 0, 8 }, { 4, 1, 0 }, { 2, 1, 16 }, { 5, 0, 4 }, { 3, 0, 0 }, { 4, 2, 0 } };

    for (auto& c : points)
        EXPECT_EQ (proxy.XgetNumIOPoints (c.type, c.behaviour), c.count) << c.type << "/" << c.behaviour;

    // A report that differs only in the upgrade state says "j" and nothing else.
    ProxyEventRecorder events (proxy);
    // Starting from a snapshot keeps all other fields equal, so the upgrade state is the sole
    // difference.
    auto fresh = proxy.XgetDeviceIDSnapshot();
    dynamic_cast<XPelorandDeviceID&> (*fresh).firmwareUpgrading = true;
    proxy.XcheckAndUpdateDeviceID (fresh.get());
    // Pumps for a fixed time, because the absence of "a" and "d" cannot be waited for.
    pumpMessages (50);
    EXPECT_EQ (events.count ("j"), 1);
    EXPECT_EQ (events.count ("a") + events.count ("d"), 0);
}
