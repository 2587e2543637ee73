#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XQueltoNetworkConfig.h"
#include "ids/images/XQueltoFirmware.h"
#include "ids/images/XVarnelFirmware.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/panels/XWebPanelFiles.h"
#include "model/project/ProjectCompileRun.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectSchedules.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/VarnelProxyFixture.h"
#include "net/proxies/VarnelProxyTestSupport.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XInstanceHome.h"
#include "services/XLiteral.h"
#include "services/XUtility.h"
#include "support/PartnerProcess.h"
#include "support/TestDefinitions.h"
#include "support/TestMessageBoxes.h"

#include <thread>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #include <sanitizer/allocator_interface.h>
  #define XVARNEL_PROXY_TEST_ALLOCATION_HOOKS 1
 #endif
#endif

namespace XVarnelDeviceProxyTestDetail
{
    using SimVarnelWire::Segment;

    using namespace VarnelProxyTestSupport;

    std::string presetPath (int slot)
    {
        return XVarnelMessage::XgetSystemTargetString ((QueltoSystemTargetID) (VARNEL_TARGET_PRESET_1 + slot)).toStdString();
    }

    /** A firmware image of given bytes. */
    struct TestFirmware : XQueltoFirmware
    {
        void setBytes (const std::string& bytes) { data.replaceAll (bytes.data(), bytes.size()); }
    };

    std::string varnelClockText (juce::int64 offsetMs)
    {
        return juce::Time (juce::Time::currentTimeMillis() + offsetMs).formatted (XUtility::C_timeFormat).toStdString();
    }
}

namespace XVarnelDeviceProxyTestDetail
{

/** The Varnel proxies against a simulated unit through the running service. */
class XVarnelDeviceProxyTest : public VarnelProxyFixture<XVarnelDSPDeviceProxy>
{
protected:
    XVarnelDeviceProxyTest() : VarnelProxyFixture (0x001C2A0C0A01ull, "GENERIC_VARNEL_DSP") {}

    void SetUp() override
    {
        VarnelProxyFixture::SetUp();
        makeProxy ("GENERIC_VARNEL_DSP");
    }

    bool run (XProxyCommandType command, juce::Array<juce::var> values = {})
    {
        return proxy->XperformRemoteCommand (command, values);
    }

    /** The unit's current values: each target with its value, as the unit lists them. */
    void giveCurrentValues (std::initializer_list<std::pair<juce::String, int>> values)
    {
        unsigned char buffer[512] = {};
        unsigned int position = 0;

        for (const auto& [target, value] : values)
            ASSERT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (buffer, sizeof (buffer), position, target, value));

        unit->setBlob ("/Dev/CurrentValue", std::string ((const char*) buffer, position));
    }

    /** A design on the unit: netlist and schematic blobs with their config info, one preset. */
    void giveUnitADesign()
    {
        // The hashes the unit reports are those its images compute for the bytes it holds.
        XDSPVarnelNetlist netlist;
        netlist.XinitializeNetlistHeader (unit->deviceID, (juce::uint32) definition()->processor->numberOfCores);
        auto netlistBytes = std::string (netlist.XgetCoreAreaSize(), '\0');
        netlistBytes[1] = 1;
        std::memcpy (netlist.XgetBuffer(), netlistBytes.data(), netlistBytes.size());
        netlist.XUpdateCacheFromBuffer ((juce::uint32) netlistBytes.size());
        unit->setBlob ("/Dev/Netlist", netlistBytes);
        unit->setValue ("/Dev/Netlist/Hash", netlist.XgenerateHash().toStdString());
        unit->setValue ("/Dev/Netlist/Size", std::to_string (netlistBytes.size()));

        const std::string schematic = "<SCHEMATIC>rack</SCHEMATIC>";
        unit->setBlob ("/Dev/Schematic", schematic);
        unit->setValue ("/Dev/Schematic/Hash", XUtility::XgenerateHashText (schematic.data(), schematic.size()).toStdString());
        unit->setValue ("/Dev/Schematic/Size", std::to_string (schematic.size()));
        unit->setValue ("/Sys/Clock", varnelClockText (0));

        XDSPVarnelPreset presets;
        presets.XinitializePresetHeader (unit->deviceID);
        presets.XenablePreset (3, "Evening", false);
        presets.XwriteNextPresetValue (3, "/DSP/GAIN/1/12/0/0/1/0", -6);
        juce::uint32 size = presets.xgetFilledSize (3);
        auto* bytes = presets.XgetFilledPresetBuffer (3, size);
        unit->setBlob (presetPath (3), std::string ((const char*) bytes, size));
        unit->setPresetTable ({ { 3, (unsigned long) presets.XgetPresetDataSize (3), "Evening", presets.XgenerateHash (3).toStdString() } });
    }

};

TEST_F (XVarnelDeviceProxyTest, SettingsCommandsReachTheUnitAsVarnelCommands)
{
    XQueltoNetworkConfig::Ptr network (new XQueltoNetworkConfig());
    const unsigned char ip[4] = { 192, 168, 1, 20 }, dns[4] = { 8, 8, 4, 4 };
    std::memcpy (network->ipAddress, ip, 4);
    std::memcpy (network->dnsServer, dns, 4);
    network->dhcpEnabled = 1;

    struct Case { XProxyCommandType command; juce::Array<juce::var> values; std::vector<std::string> lines; std::vector<Segment> segments; };
    const Case cases[] = {
        { C_proxyCommandSetName, { "Hall A" }, { "SetStr /Dev/Name", "DevInfo /Int/SrcMac" }, { { "/Dev/Name", "Hall A" } } },
        { C_proxyCommandSetPassword, { "secret" }, { "SetStr /Dev/Password" }, { { "/Dev/Password", "secret" } } },
        { C_proxyCommandFlashPanel, { true }, { "Set /Dev/Flash" }, { { "/Dev/Flash", "1" } } },
        { C_proxyCommandMute, { false }, { "Set /Dev/Mute" }, { { "/Dev/Mute", "0" } } },
        { C_proxyCommandSetDNS, { (juce::int64) 0xC0A80114 }, { "SetStr /Sys/DNSIp" }, { { "/Sys/DNSIp", "192.168.1.20" } } },
        { C_proxyCommandSetTimeZone, { true, "Europe/Rome" }, { "SetStr /Sys/TimeZone", "Set /Sys/NTPEnable" }, { { "/Sys/NTPEnable", "1" } } },
        { C_proxyCommandTCPTest, {}, { "Run /Int/TcpTest" }, { { "/Int/TcpTest", "1" } } },
        { C_proxyCommandSetNetwork, { juce::var (network.get()) }, { "Upload /Sys/NetworkConfig", "DevInfo /Int/SrcMac" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.command);
        unit->clearReceived();
        EXPECT_TRUE (run (c.command, c.values));
        EXPECT_EQ (requestLines (*unit), c.lines);

        if (! c.segments.empty())
        {
            // The segments of the last command that carries them.
            auto requests = controlRequests (*unit);
            auto last = std::find_if (requests.rbegin(), requests.rend(), [&] (auto& m) { return ! m.segments.empty() && m.segments[0].target == c.segments[0].target; });
            ASSERT_NE (last, requests.rend());
            EXPECT_EQ (last->segments, c.segments);
        }
    }

    // The network record: address, gateway, mask, DHCP flag and DNS server in 17 bytes.
    const auto config = unit->blob ("/Sys/NetworkConfig");
    ASSERT_EQ (config.size(), 17u);
    EXPECT_EQ ((unsigned char) config[0], 192);
    EXPECT_EQ ((unsigned char) config[12], 1);
    EXPECT_EQ ((unsigned char) config[16], 4);
    EXPECT_EQ (proxy->XgetTCPTestState(), XPelorandDeviceProxy::C_testPassed);

    // A unit that refuses the zone keeps its NTP setting.
    unit->clearReceived();
    unit->script ("/Sys/TimeZone", SimBehaviour::result (1));
    EXPECT_FALSE (run (C_proxyCommandSetTimeZone, { false, "Nowhere" }));
    EXPECT_EQ (requestLines (*unit), (std::vector<std::string> { "SetStr /Sys/TimeZone" }));
}

TEST_F (XVarnelDeviceProxyTest, ClearingUserDataMarksTheUnitEmptyOnlyWhenItAccepted)
{
    giveUnitADesign();
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    ASSERT_TRUE (proxy->XgetPresetCache().XhasPreset (3));
    proxy->XsetProxyReadyStatus (1);
    proxy->XsetProxyOnlineStatus (true);

    // Refused: nothing changes here.
    unit->script ("/Dev/ClearData", SimBehaviour::result (1));
    EXPECT_FALSE (run (C_proxyCommandClearUserData));
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_TRUE (proxy->XgetPresetCache().XhasPreset (3));
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());

    // Accepted: empty, presets gone, offline.
    EXPECT_TRUE (run (C_proxyCommandClearUserData));
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    EXPECT_FALSE (proxy->XgetPresetCache().XhasPreset (3));
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
}

TEST_F (XVarnelDeviceProxyTest, TheOnlineCheckReadsOnlyWhatDiffers)
{
    giveUnitADesign();

    // First sight: everything is read and cached.
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    auto lines = requestLines (*unit);
    for (const auto* part : { "Download /Dev/Netlist", "Download /Dev/Schematic", "Download /Dev/PresetInfo" })
        EXPECT_NE (std::find (lines.begin(), lines.end(), part), lines.end()) << part;
    EXPECT_NE (std::find (lines.begin(), lines.end(), "Download " + presetPath (3)), lines.end());
    auto record = proxy->xgetVarnelSnapshot();
    EXPECT_EQ (record->netlistHash.toStdString(), unit->value ("/Dev/Netlist/Hash"));
    EXPECT_EQ (record->presetHashes.size(), 1u);
    EXPECT_TRUE (proxy->XisTouchConfigAvailable() == false);

    // Unchanged unit: clock, file infos, configuration, scheduler and controller, preset table.
    unit->clearReceived();
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    const std::vector<std::string> unchanged = {
        "GetStr /Sys/Clock", "GetFileInfo /root/report", "GetFileInfo " + XVarnelDeviceProxy::C_logfileFileName.toStdString(),
        "GetFileInfo /root/data/ProjectFileBackup.xml", "GetFileInfo /root/data/TavlinConfig.xml", "GetStr /Dev/ProjectID",
        "Get /Dev/Scheduler/Enable", "Get /Dev/Controller/Enable", "Download /Dev/PresetInfo"
    };
    EXPECT_EQ (requestLines (*unit), unchanged);

    // The cache files bring a new proxy of the unit to the same state: nothing is read again.
    auto second = std::make_unique<XVarnelDSPDeviceProxy> (proxy->XgetDeviceIDSnapshot().release());
    second->XobjectInitialize();
    second->XsetDeviceDefinitionCache (definition());
    unit->clearReceived();
    ASSERT_TRUE (second->xcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_EQ (requestLines (*unit), unchanged);

    // Forced: the netlist and schematic are read although they match.
    unit->clearReceived();
    ASSERT_TRUE (second->xcheckDSPDeviceOnlineAction (true, false, false));
    lines = requestLines (*unit);
    EXPECT_NE (std::find (lines.begin(), lines.end(), "Download /Dev/Netlist"), lines.end());
}

TEST_F (XVarnelDeviceProxyTest, EmptyAndUnreadableUnitsFailTheCheckWithTheirStatus)
{
    struct Case { std::string netlistSize, schematicSize; int status; };
    const Case cases[] = { { "0", "0", 3 }, { "4294967295", "10", 2 }, { "10", "4294967295", 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.netlistSize + " " + c.schematicSize);
        giveUnitADesign();
        ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
        proxy->XsetProxyReadyStatus (1);
        unit->setValue ("/Dev/Netlist/Size", c.netlistSize);
        unit->setValue ("/Dev/Schematic/Size", c.schematicSize);
        EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
        EXPECT_EQ (proxy->XgetReadyStatus(), c.status);
        EXPECT_EQ (proxy->XgetPresetCache().XhasPreset (3), c.status != 3);
    }

    // A schematic larger than one reply can carry is refused before anything is allocated.
    giveUnitADesign();
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    unit->clearReceived();
    unit->setValue ("/Dev/Schematic/Size", "4294967294");
    unit->setValue ("/Dev/Schematic/Hash", "0123456789abcdef0123456789abcdef");
    EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    const auto lines = requestLines (*unit);
    EXPECT_EQ (std::find (lines.begin(), lines.end(), "Download /Dev/Schematic"), lines.end());
    EXPECT_EQ (logCount ("XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: device reports a schematic of 4294967294 bytes, "
                         "more than the 4194304 a read-back carries; not read"), 1);

    // The online action tries three times, then gives up.
    EXPECT_FALSE (run (C_proxyCommandOnlineAction));
    EXPECT_EQ (logCount ("Online Full Read action failed after all retry."), 1);
}

// A unit found empty (reset to its factory state) forgets the design its images held: the
// record names none, and what shows or drives the unit's design is told at every check that
// finds it so, whatever the record held before.
TEST_F (XVarnelDeviceProxyTest, AUnitFoundEmptyForgetsTheDesignItHeldAndSaysSo)
{
    giveUnitADesign();
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));

    {
        const juce::ScopedLock sl (proxy->XgetDesignLock());
        ASSERT_GT (proxy->XgetSchematicCache().XgetBufferSize(), 0u);
        ASSERT_TRUE (proxy->XgetNetlistCache().XgetHashText().isNotEmpty());
    }

    ProxyEventRecorder events (*proxy);
    unit->factoryReset();

    for (int check = 1; check <= 2; ++check)
    {
        EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
        ASSERT_TRUE (pumpUntil ([&] { return events.count ("i") == check; })) << "check " << check;
    }

    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    auto record = proxy->XgetDeviceIDSnapshot();
    auto* varnel = dynamic_cast<XVarnelDeviceID*> (record.get());
    ASSERT_NE (varnel, nullptr);
    EXPECT_TRUE (varnel->netlistHash.isEmpty());
    EXPECT_TRUE (varnel->schematicHash.isEmpty());
    EXPECT_EQ (varnel->netlistSize + varnel->schematicSize, 0u);
    EXPECT_TRUE (varnel->presetHashes.empty());

    const juce::ScopedLock sl (proxy->XgetDesignLock());
    EXPECT_EQ (proxy->XgetSchematicCache().XgetBufferSize(), 0u);
    EXPECT_TRUE (proxy->XgetSchematicCache().XgetHashText().isEmpty());
    EXPECT_TRUE (proxy->XgetNetlistCache().XgetHashText().isEmpty());
    EXPECT_EQ (proxy->XgetNetlistCache().XgetDataSize(), 0u);
    EXPECT_FALSE (proxy->XgetPresetCache().XhasPreset (3));
}

// An online action belongs to the spell it was queued for (see the Pelorand DSP proxy's tests):
// the unit offline and back within one slice while the action pauses after a failed try, its
// check held in its first read, or the action started late by a crowded pool. The old action
// reads and reports nothing more; the new spell's action reads the unit and makes it ready.
TEST_F (XVarnelDeviceProxyTest, AnOnlineActionEndsWithItsUnitsOnlineSpell)
{
    const auto pause = XVarnelDSPDeviceProxy::C_onlineRetryPauseMs.exchange (5000);
    const juce::ScopeGuard restorePause { [pause] { XVarnelDSPDeviceProxy::C_onlineRetryPauseMs = pause; } };
    const auto linesOf = [this] (const std::string& line)
    {
        const auto lines = requestLines (*unit);
        return (int) std::count (lines.begin(), lines.end(), line);
    };
    const auto reads = [&] { return linesOf ("Download /Dev/CurrentValue"); };

    {
        SCOPED_TRACE ("offline and back within one slice, the old action in its pause");
        XProxyClock::XScopedManualClock clock;
        unit->factoryReset();
        proxy->XsetDeviceOnlineStatus (true);
        ASSERT_TRUE (waitUntil ([] { return XProxyClock::XgetSleeperCount() == 1; }, 5000)) << "an empty unit's first try fails and pauses";
        giveUnitADesign();
        giveCurrentValues ({ { "/DSP/GAIN/1/12/0/0/1/0", -6 } });
        unit->clearReceived();
        offlineAndBack (*proxy);
        EXPECT_TRUE (waitUntil ([&] { return proxy->XgetReadyStatus() == 1 && poolIdle(); }, 5000)) << "the old action still pauses, the clock standing";
        EXPECT_EQ (reads(), 1);
        EXPECT_EQ (linesOf ("GetStr /Sys/Clock"), 1);
        proxy->XsetDeviceOnlineStatus (false);
        ASSERT_TRUE (advanceClockUntil (clock, 1000, [] { return poolIdle(); }));
    }

    {
        SCOPED_TRACE ("the old check held in its first read");
        XProxyClock::XScopedManualClock clock;
        unit->clearReceived();
        unit->script ("/Sys/Clock", SimBehaviour::holdUntilReleased());
        proxy->XsetDeviceOnlineStatus (true);
        ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }, 5000));
        offlineAndBack (*proxy);
        unit->release();
        ASSERT_TRUE (advanceClockUntil (clock, 1000, [&] { return proxy->XgetReadyStatus() == 1 && poolIdle(); }));
        EXPECT_EQ (reads(), 1) << "the old check read on";
        EXPECT_EQ (linesOf ("GetStr /Sys/Clock"), 2);
        proxy->XsetDeviceOnlineStatus (false);
        ASSERT_TRUE (advanceClockUntil (clock, 1000, [] { return poolIdle(); }));
    }

    {
        SCOPED_TRACE ("a crowded pool starts the old action late");
        unit->clearReceived();
        ASSERT_TRUE (onlineTwiceInACrowdedPool (*proxy));
        EXPECT_EQ (reads(), 1) << "the old action read the unit";
        EXPECT_EQ (linesOf ("GetStr /Sys/Clock"), 1);
    }

    EXPECT_EQ (logCount ("Online Full Read action failed after all retry."), 0);
}

// A unit that ended a load (its status bit 0x20 falls), another computer's say, is checked as
// coming online: its new design is read, what shows it is told, and its identity is asked for
// the name the load gave it.
TEST_F (XVarnelDeviceProxyTest, AUnitThatEndedALoadIsCheckedAsComingOnline)
{
    giveUnitADesign();
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    ProxyEventRecorder events (*proxy);

    const std::string other = "<SCHEMATIC>other rack</SCHEMATIC>";
    const auto otherHash = XUtility::XgenerateHashText (other.data(), other.size());
    unit->setBlob ("/Dev/Schematic", other);
    unit->setValue ("/Dev/Schematic/Hash", otherHash.toStdString());
    unit->setValue ("/Dev/Schematic/Size", std::to_string (other.size()));
    unit->clearReceived();

    proxy->XsetDeviceIDStatusFlag (0x20);
    proxy->XsetDeviceIDStatusFlag (0);
    ASSERT_TRUE (pumpUntil ([&] { return events.count ("i") == 1; }, 15000));
    ASSERT_TRUE (pumpUntil ([&] { return ! proxy->XisReadingValues() && XProxyProcessorPool::XgetInstance().XgetBusyCount() == 0; }, 15000));
    const auto lines = requestLines (*unit);
    const auto schematicRead = positionOf (lines, "Download /Dev/Schematic");
    EXPECT_LT (schematicRead, (std::ptrdiff_t) lines.size());
    EXPECT_LT (schematicRead, positionOf (lines, "DevInfo /Int/SrcMac")) << "the identity is asked after the new design was read";
    EXPECT_LT (positionOf (lines, "DevInfo /Int/SrcMac"), (std::ptrdiff_t) lines.size());
    const juce::ScopedLock sl (proxy->XgetDesignLock());
    EXPECT_EQ (proxy->XgetSchematicCache().XgetHashText(), otherHash);
}

// The unit's load bit falls while this program's own load runs on (a step of it ended): the
// load's link is left alone and nothing is read; the load's end checks the unit.
TEST_F (XVarnelDeviceProxyTest, ALoadStepEndingDuringThisProgramsLoadTakesNotItsLink)
{
    giveUnitADesign();
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    const auto load = proxy->XbeginDesignLoad();
    unit->clearReceived();

    proxy->XsetDeviceIDStatusFlag (0x20);
    proxy->XsetDeviceIDStatusFlag (0);
    pumpMessages (100);
    ASSERT_TRUE (pumpUntil ([&] { return XProxyProcessorPool::XgetInstance().XgetBusyCount() == 0; }, 15000));
    const auto lines = requestLines (*unit);
    std::string said;

    for (const auto& line : lines)
        said += line + "; ";

    EXPECT_TRUE (lines.empty()) << said;
    proxy->XendDesignLoad (load, true);
}

TEST_F (XVarnelDeviceProxyTest, AnAnswerSentTwiceIsNeverTakenForTheConfigurationOfAnEmptyUnit)
{
    giveUnitADesign();
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    proxy->XsetProxyReadyStatus (1);

    // The request before the configuration read (a file the unit does not hold: a bare "Ok") is
    // answered twice, the second time after the configuration read went out, which takes it for
    // its own answer: a unit holding nothing, by the look of it.
    unit->script (XVarnelDSPDeviceProxy::C_tavlinConfigFileName.toStdString(), SimBehaviour::answeredTwice (200));
    unit->clearReceived();
    EXPECT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_EQ (proxy->XgetReadyStatus(), 1) << "not taken as empty";
    EXPECT_TRUE (proxy->XgetPresetCache().XhasPreset (3)) << "its presets are kept";
    const auto lines = requestLines (*unit);
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "GetStr /Dev/ProjectID"), 2) << "asked once more before it is taken as empty";

    // A unit that does hold nothing is asked twice too, and is then empty.
    unit->setValue ("/Dev/Netlist/Size", "0");
    unit->setValue ("/Dev/Schematic/Size", "0");
    unit->clearReceived();
    EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    EXPECT_FALSE (proxy->XgetPresetCache().XhasPreset (3));
    const auto emptyLines = requestLines (*unit);
    EXPECT_EQ (std::count (emptyLines.begin(), emptyLines.end(), "GetStr /Dev/ProjectID"), 2);
}

TEST_F (XVarnelDeviceProxyTest, AReadOfAllValuesTakesItsReplyOverPushesThatCameBeforeItAndLeavesLaterOnesAlone)
{
    const juce::String first ("/DSP/GAIN/1/12/0/0/1/0"), second ("/DSP/GAIN/1/12/0/0/2/0");
    ASSERT_NO_FATAL_FAILURE (giveCurrentValues ({ { first, -12 }, { second, 7 } }));

    auto& manager = XDSPProxyManager::XgetInstance();
    XDSPQueltoParameterID parameter;
    parameter.XsetDevicePhysicalID (unit->deviceID);
    parameter.XsetDSPType (QUELTO_DSP_VARNEL);
    ASSERT_TRUE (parameter.XdecodeParameterFromControlString (first));
    const auto key = parameter.XregenerateProxyKey();
    auto pushed = manager.XgetDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (pushed);

    // The unit holds the read while a push arrives (by arrival, before the reply: the reply is
    // what the unit holds, as far as the proxy can tell; it keeps no order of the pushes).
    unit->script ("/Dev/CurrentValue", SimBehaviour::holdUntilReleased());
    std::thread read ([&] { run (C_proxyCommandReadAllValues); });
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));
    manager.XDSPVarnelDataUpdated ((juce::int64) unit->deviceID, key, "-3");
    EXPECT_EQ (pushed->XgetCachedValue().toString(), "-3");
    unit->release();
    read.join();
    EXPECT_EQ ((int) pushed->XgetCachedValue(), -12);

    // A push after the reply stays, until a read whose reply comes after it.
    manager.XDSPVarnelDataUpdated ((juce::int64) unit->deviceID, key, "-5");
    EXPECT_EQ (pushed->XgetCachedValue().toString(), "-5");
    ASSERT_NO_FATAL_FAILURE (giveCurrentValues ({ { first, -5 }, { second, 7 } }));
    ASSERT_TRUE (run (C_proxyCommandReadAllValues));
    EXPECT_EQ ((int) pushed->XgetCachedValue(), -5);
}

TEST_F (XVarnelDeviceProxyTest, CurrentValuesReachTheDSPProxiesAndNewProxiesAreHeldOnce)
{
    const juce::String first ("/DSP/GAIN/1/12/0/0/1/0"), second ("/DSP/GAIN/1/12/0/0/2/0");
    ASSERT_NO_FATAL_FAILURE (giveCurrentValues ({ { first, -12 }, { second, 7 } }));

    ASSERT_TRUE (run (C_proxyCommandReadAllValues));
    EXPECT_EQ (proxy->XgetHeldDSPProxyCount(), 2);
    auto& manager = XDSPProxyManager::XgetInstance();
    EXPECT_EQ (manager.XgetProxyCount (unit->deviceID), 2);

    XDSPQueltoParameterID parameter;
    parameter.XsetDevicePhysicalID (unit->deviceID);
    parameter.XsetDSPType (QUELTO_DSP_VARNEL);
    ASSERT_TRUE (parameter.XdecodeParameterFromControlString (first));
    parameter.XregenerateProxyKey();
    auto dsp = manager.XfindDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (dsp);
    EXPECT_EQ ((int) dsp->XgetCachedValue(), -12);
    const int usesAfterFirstRead = dsp->XgetUseCount();

    // A second read updates the values and holds nothing more.
    ASSERT_TRUE (run (C_proxyCommandReadAllValues));
    EXPECT_EQ (proxy->XgetHeldDSPProxyCount(), 2);
    EXPECT_EQ (dsp->XgetUseCount(), usesAfterFirstRead);

    // The unit's proxy going away lets each held proxy go once.
    proxy.reset();
    EXPECT_EQ (dsp->XgetUseCount(), usesAfterFirstRead - 1);
}

#if defined(XVARNEL_PROXY_TEST_ALLOCATION_HOOKS)
namespace AllocationWatch
{
    /** The largest block allocated on the watching thread while it watches. */
    thread_local bool watching = false;
    std::atomic<size_t> largest { 0 };

    void onAllocate (const volatile void*, size_t size)
    {
        if (watching)
            for (auto seen = largest.load(); size > seen && ! largest.compare_exchange_weak (seen, size);) {}
    }

    void onFree (const volatile void*) {}

    bool install()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks (onAllocate, onFree) != 0;
        return installed;
    }
}
#endif

TEST_F (XVarnelDeviceProxyTest, AReadOfTheCurrentValuesTakesMemorySizedToWhatTheUnitSent)
{
#if ! defined(XVARNEL_PROXY_TEST_ALLOCATION_HOOKS)
    GTEST_SKIP() << "the allocations are watched through the address checker's hooks";
#else
    // A few values: the read takes blocks of about their size, not one of the largest the unit
    // may send (every unit's read, at every return of a link, on threads of their own).
    unsigned char buffer[512] = {};
    unsigned int position = 0;
    ASSERT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (buffer, sizeof (buffer), position, "/DSP/GAIN/1/12/0/0/1/0", -12));
    unit->setBlob ("/Dev/CurrentValue", std::string ((const char*) buffer, position));
    ASSERT_TRUE (run (C_proxyCommandReadAllValues));   // the link and the proxies made

    ASSERT_TRUE (AllocationWatch::install());
    AllocationWatch::largest = 0;
    AllocationWatch::watching = true;
    const bool read = run (C_proxyCommandReadAllValues);
    AllocationWatch::watching = false;
    EXPECT_TRUE (read);
    EXPECT_LT (AllocationWatch::largest.load(), (size_t) 64 * 1024) << "the largest block the read took";
    std::printf ("[ value read ] largest block: %zu bytes\n", AllocationWatch::largest.load());
#endif
}

TEST_F (XVarnelDeviceProxyTest, AnOnlineCheckAndAValueReadOfTheUnitRunTogether)
{
    giveUnitADesign();
    unsigned char buffer[128] = {};
    unsigned int position = 0;
    ASSERT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (buffer, sizeof (buffer), position, "/DSP/GAIN/1/12/0/0/1/0", -12));
    unit->setBlob ("/Dev/CurrentValue", std::string ((const char*) buffer, position));

    // The check reads the values with the design lock held, while the periodic read of a pool
    // thread takes the value-read and design locks itself: both take them in one order, so
    // neither waits for the other for good.
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, true, true));
    ASSERT_TRUE (run (C_proxyCommandReadAllValues));

    std::atomic<int> failures { 0 };
    std::thread reader ([&]
    {
        for (int i = 0; i < 5; ++i)
            if (! run (C_proxyCommandReadAllValues))
                ++failures;
    });

    for (int i = 0; i < 5; ++i)
        if (! proxy->xcheckDSPDeviceOnlineAction (false, true, true))
            ++failures;

    reader.join();
    EXPECT_EQ (failures, 0);
    EXPECT_EQ (proxy->XgetHeldDSPProxyCount(), 1);
    EXPECT_FALSE (proxy->XisReadingValues());
}

TEST_F (XVarnelDeviceProxyTest, PresetsResourcesAndSamplingRate)
{
    EXPECT_TRUE (run (C_proxyCommandRecallPreset, { 4, 0 }));
    EXPECT_EQ (unit->value ("/Dev/CurrentPreset"), "4");

    const char* targets[] = { "/CPU/DMDA/Used/1", "/CPU/DMDA/Used/2", "/CPU/PMDA/Used/1", "/CPU/PMDA/Used/2",
                              "/CPU/ExtMem/Used/1", "/CPU/ExtMem/Used/2", "/CPU/Temperature", "/CPU/DspErr/Write" };

    for (int i = 0; i < 7; ++i)   // the write-error count is left unanswered
        unit->setValue (targets[i], std::to_string (10 + i));

    unit->clearReceived();
    EXPECT_TRUE (run (C_proxyCommandReadResources));
    auto requests = controlRequests (*unit);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].segments[0].target, "/CPU/PMDA/Used/1");
    auto record = proxy->xgetVarnelSnapshot();
    const int expected[XVarnelDeviceID::C_resourceCount] = { 10, 11, 12, 13, 14, 15, 16, 0 };
    EXPECT_TRUE (std::equal (std::begin (expected), std::end (expected), record->resourceUsage));

    // An answer holding none of the targets (a bare "Ok", or a write's late second "Ok" taken
    // for the read's answer) fails the read and keeps the usage read before; the read after it
    // goes on a new link (the read's own answer may still be on its way on the old one).
    unit->setValue (targets[0], "90");
    unit->script ("Get", SimBehaviour::answeredBare());
    EXPECT_FALSE (run (C_proxyCommandReadResources));
    EXPECT_TRUE (std::equal (std::begin (expected), std::end (expected), proxy->xgetVarnelSnapshot()->resourceUsage));
    EXPECT_TRUE (run (C_proxyCommandReadResources));
    EXPECT_EQ (proxy->xgetVarnelSnapshot()->resourceUsage[0], 90);

    // The new link's first keep-alive is done before the write below, so that the read, not it,
    // meets the write's second answer.
    ASSERT_TRUE (waitUntil ([&] { return unit->lastLinkKeptAlive(); })) << "no keep-alive on the link of the read";

    unit->setValue (targets[0], "91");
    unit->script ("/Dev/Mute", SimBehaviour::answeredTwice (1500));
    ASSERT_TRUE (XVarnelService::XgetInstance()->XsendDSPWrite (proxy->xgetVarnelSnapshot().get(), "/Dev/Mute", 1));
    EXPECT_FALSE (run (C_proxyCommandReadResources));
    EXPECT_EQ (proxy->xgetVarnelSnapshot()->resourceUsage[0], 90);
    EXPECT_EQ (logCount ("holds none of the resource targets; the usage is kept"), 2);
    EXPECT_TRUE (run (C_proxyCommandReadResources));
    EXPECT_EQ (proxy->xgetVarnelSnapshot()->resourceUsage[0], 91) << "the read after it is answered in step";

    // A new rate clears the unit first; a refused clear sends no rate.
    unit->script ("/Dev/ClearData", SimBehaviour::result (1));
    EXPECT_FALSE (run (C_proxyCommandSetSamplingRate, { 96000 }));
    EXPECT_EQ (unit->value ("/Dev/SamplingRate"), "");
    EXPECT_TRUE (run (C_proxyCommandSetSamplingRate, { -1 }));
    ASSERT_TRUE (pumpUntil ([&] { return unit->value ("/Dev/SamplingRate") == "-1"; }));
}

TEST_F (XVarnelDeviceProxyTest, ClockStatusPasswordsAndTheStatusWord)
{
    struct Case { juce::int64 offsetMs; bool differs, ahead; };
    // Well outside and inside the 30 s the clocks may differ: the unit's clock text counts whole
    // seconds and a loaded machine may take a second or more between setting and reading it.
    const Case cases[] = { { -40000, true, false }, { 40000, true, true }, { 5000, false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offsetMs);
        unit->setValue ("/Sys/Clock", varnelClockText (c.offsetMs));
        juce::String clock;
        ASSERT_TRUE (service->XreadDeviceRTClock (recordOf (*unit).get(), clock));
        proxy->XupdateClockStatus (true, clock);
        const auto flags = proxy->XgetDeviceIDSnapshot()->localStatusFlags;
        EXPECT_EQ ((flags & QUELTO_LOCAL_STATUS_CLOCK_DIFFERS) != 0, c.differs);
        EXPECT_EQ ((flags & QUELTO_LOCAL_STATUS_CLOCK_AHEAD) != 0, c.ahead);
    }

    EXPECT_TRUE (run (C_proxyCommandReadClock));
    {
        const juce::ScopedLock sl (proxy->XgetStateLock());
        EXPECT_EQ (dynamic_cast<XVarnelDeviceID*> (proxy->XgetDeviceIDObject())->realTimeClockText.toStdString(), unit->value ("/Sys/Clock"));
    }

    // Passwords are checked here; a wrong one is kept as the local one.
    proxy->XgetStateLock().enter();
    dynamic_cast<XVarnelDeviceID*> (proxy->XgetDeviceIDObject())->devicePassword = "right";
    proxy->XgetStateLock().exit();
    EXPECT_TRUE (proxy->XisDeviceHasPassword());
    EXPECT_FALSE (proxy->XloginToDevice ("wrong", false));
    EXPECT_EQ (proxy->XgetDeviceLocalPassword(), "wrong");
    EXPECT_FALSE (proxy->XisDevicePasswordValid());
    EXPECT_TRUE (proxy->XloginToDevice ("wrong", true));
    EXPECT_TRUE (proxy->XloginToDevice ("right", false));
    EXPECT_TRUE (proxy->XisDevicePasswordValid());

    // Bit 0x40 is the firmware upgrade; a falling 0x100 asks for the identity again.
    ProxyEventRecorder events (*proxy);
    EXPECT_TRUE (proxy->XsetDeviceIDStatusFlag (0x140));
    EXPECT_TRUE (proxy->XisFirmwareUpgrading());
    EXPECT_FALSE (proxy->XsetDeviceIDStatusFlag (0x140));
    unit->clearReceived();
    EXPECT_TRUE (proxy->XsetDeviceIDStatusFlag (0));
    EXPECT_FALSE (proxy->XisFirmwareUpgrading());
    EXPECT_EQ (requestLines (*unit), (std::vector<std::string> { "DevInfo /Int/SrcMac" }));

    // One online change, two announcements.
    EXPECT_TRUE (proxy->XsetProxyOnlineStatus (true));
    EXPECT_FALSE (proxy->XsetProxyOnlineStatus (true));
    ASSERT_TRUE (pumpUntil ([&] { return events.count ("c") == 2; }));
}

TEST_F (XVarnelDeviceProxyTest, UnitFilesAndFirmware)
{
    const auto local = folder.get().getChildFile ("report.txt");
    ASSERT_TRUE (local.replaceWithText ("old"));

    // An empty unit file leaves the local file alone.
    unit->setFile ("/root/report", "");
    EXPECT_FALSE (run (C_proxyCommandReadDiagnostic, { local.getFullPathName() }));
    EXPECT_EQ (local.loadFileAsString(), "old");

    std::string report ("line 1\n");
    report += std::string (1, '\0') + "\xFF" + "end";
    unit->setFile ("/root/report", report);
    EXPECT_TRUE (run (C_proxyCommandReadDiagnostic, { local.getFullPathName() }));
    juce::MemoryBlock written;
    ASSERT_TRUE (local.loadFileAsData (written));
    EXPECT_EQ (std::string ((const char*) written.getData(), written.getSize()), report);
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, false, "temp_*").size(), 0);

    // Firmware: uploaded, read back, then run.
    juce::ReferenceCountedObjectPtr<TestFirmware> firmware (new TestFirmware());
    firmware->firmwareType = QUELTO_FIRMWARE_VARNEL;
    const std::string image (3000, '\x5A');
    firmware->setBytes (image);
    unit->clearReceived();
    EXPECT_TRUE (run (C_proxyCommandFirmware, { juce::var (firmware.get()) }));
    EXPECT_EQ (unit->file ("/root/tmp/Firmware.zip"), image);
    // The run goes without waiting for an answer.
    EXPECT_TRUE (pumpUntil ([&] { auto lines = requestLines (*unit); return ! lines.empty() && lines.back() == "Run /Dev/FirmwareRun"; }));

    // Other firmware kinds, and USB upgrades of them, are refused.
    firmware->firmwareType = QUELTO_FIRMWARE_PELORAND;
    EXPECT_FALSE (run (C_proxyCommandFirmware, { juce::var (firmware.get()) }));
    EXPECT_FALSE (run (C_proxyCommandUSBFirmware, { juce::var (firmware.get()) }));
    EXPECT_FALSE (run (C_proxyCommandUSBFirmware, { "not firmware" }));

    // Three to seven arguments are never carried out here.
    EXPECT_FALSE (run (C_proxyCommandSetTimeZone, { true, "UTC", 1 }));
}

TEST_F (XVarnelDeviceProxyTest, AProjectBackupUnpacksUnderALimitOfItsOwnAndOneOverItIsRefusedWithTheLocalFileKept)
{
    // The unit keeps the project as a zip archive; what it unpacks to is held to the backup
    // limit (1 MiB here; the fixture's settings start from their defaults), not to the 512 MiB
    // of a help document.
    XSystemSetting::C_Singleton.archiveLimitMB[(int) XArchiveKind::projectBackup] = 1;

    const auto zipped = [] (const std::string& project)
    {
        juce::MemoryOutputStream out;
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (project.data(), project.size(), true), 9, "zipFile.zip", juce::Time::getCurrentTime());
        builder.writeToStream (out, nullptr);
        return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
    };

    const auto local = folder.get().getChildFile ("Site.pjxml");
    ASSERT_TRUE (local.replaceWithText ("<QUELTO>kept</QUELTO>"));
    const auto path = XVarnelDSPDeviceProxy::C_projectBackupFileName.toStdString();

    struct Case { const char* name; size_t size; bool stored; };
    const Case cases[] = { { "over the limit", (1u << 20) + 4096, false }, { "under the limit", 900 * 1024, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto project = "<QUELTO>" + std::string (c.size - 17, 'x') + "</QUELTO>";
        const auto archive = zipped (project);
        ASSERT_LT (archive.size(), (size_t) 64 * 1024);   // it packs small: the limit is on what it unpacks to
        unit->setFile (path, archive);

        EXPECT_EQ (run (C_proxyCommandReadProjectBackup, { local.getFullPathName() }), c.stored);

        // Compared, not printed: a failure shows no megabyte of text.
        const auto stored = local.loadFileAsString().toStdString();

        if (c.stored)
        {
            EXPECT_TRUE (stored == project) << stored.size() << " bytes stored";
        }
        else
        {
            EXPECT_TRUE (stored == "<QUELTO>kept</QUELTO>") << stored.size() << " bytes stored";
            EXPECT_EQ (logCount ("more than the project backup archive limit of 1 MiB; not read"), 1);
            EXPECT_EQ (logCount ("XVarnelDeviceProxy->xreadDeviceFileToLocalFile: " + XVarnelDSPDeviceProxy::C_projectBackupFileName
                                 + " of the unit does not unpack; not stored, the local file is left as it was: " + local.getFullPathName()), 1);
        }

        // The unit keeps its backup either way.
        EXPECT_TRUE (unit->file (path) == archive);
    }
}

TEST_F (XVarnelDeviceProxyTest, AParameterMovedOnlineReachesTheUnitAsASet)
{
    // The unit known to the family's manager, as discovery leaves it.
    auto record = recordOf (*unit);
    XVarnelDeviceProxyManager::XgetInstance().XDeviceInfoReceived (unit->deviceID, record.get(), false, false);

    XDSPQueltoParameterID parameter;
    parameter.XsetDevicePhysicalID (unit->deviceID);
    parameter.XsetDSPType (QUELTO_DSP_VARNEL);
    ASSERT_TRUE (parameter.XdecodeParameterFromControlString ("/DSP/GAIN/7/2/1/0/3"));
    parameter.XregenerateProxyKey();
    auto dsp = XDSPProxyManager::XgetInstance().XgetDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (dsp);
    dsp->XsetProxyOnlineStatus (true);

    juce::var moved (-17);
    dsp->XupdateNetwork (moved, true);
    EXPECT_TRUE (pumpUntil ([&] { return unit->value ("/DSP/GAIN/7/2/1/0/3") == "-17"; }));

    // The write cycle ends before the unit's proxy goes.
    ASSERT_TRUE (pumpUntil ([&] { return dsp->XgetProxyState() == XDSPProxy::C_stateIdle; }));
    dsp.reset();
    XVarnelDeviceProxyManager::XdeleteInstance();
}
}

namespace XVarnelDeviceProxyTestDetail
{

/** A compiled design for the unit: netlist, schematic with one project group, preset slot 3,
    no 3rd-party configuration. */
struct TestDesign
{
    explicit TestDesign (juce::uint64 unitID, XVarnelDeviceDefinition* definition)
    {
        netlist->XinitializeNetlistHeader (unitID, (juce::uint32) definition->processor->numberOfCores);
        netlist->XgetBuffer()[1] = 7;
        netlist->XUpdateCacheFromBuffer (netlist->XgetCoreAreaSize());
        schematic->XsetDeviceID (unitID, "PRJ-42", 3);
        const std::string text = "<SCHEMATIC>stage</SCHEMATIC>";
        std::memcpy (schematic->XcreateSchematicBuffer ((juce::uint32) text.size()), text.data(), text.size());
        schematic->XgenerateHash();
        schematic->XsetProjectGroupID ({ 0x0102030405060708ll });
        presets->XinitializePresetHeader (unitID);
        presets->XenablePreset (3, "Evening", false);
        presets->XwriteNextPresetValue (3, "/DSP/GAIN/1/12/0/0/1/0", -6);
        presets->XgenerateHash (3);
    }

    juce::Array<juce::var> arguments (const juce::String& name = "Stage Rack") const
    {
        return { juce::var (netlist.get()), juce::var (schematic.get()), juce::var (presets.get()), juce::var (config.get()), false, name, "" };
    }

    juce::ReferenceCountedObjectPtr<XDSPVarnelNetlist> netlist { new XDSPVarnelNetlist() };
    juce::ReferenceCountedObjectPtr<XDSPQueltoSchematic> schematic { new XDSPQueltoSchematic() };
    juce::ReferenceCountedObjectPtr<XDSPVarnelPreset> presets { new XDSPVarnelPreset() };
    juce::ReferenceCountedObjectPtr<XDSPVarnel3rdPartyControlConfig> config { new XDSPVarnel3rdPartyControlConfig() };
};

/** The unit's preset table as it holds the design's slot 3 after a download. */
void reportPresetOf (SimVarnelUnit& unit, TestDesign& design)
{
    unsigned char values[64] = {};
    unsigned int position = 0;
    XUtility::XaddNextTargetNumericDataToBuffer (values, sizeof (values), position, "/DSP/GAIN/1/12/0/0/1/0", -6);
    unit.setBlob ("/Dev/CurrentValue", std::string ((const char*) values, position));

    // Each record is the slot's header: its size is the data after it.
    unit.setPresetTable ({ { 3, (unsigned long) design.presets->XgetPresetDataSize (3), "Evening", design.presets->XgetHash (3).toStdString() } });
}

TEST_F (XVarnelDeviceProxyTest, AForcedDownloadSendsTheDesignInOrderAndVerifiesIt)
{
    unit->setValue ("/Sys/Clock", varnelClockText (0));
    TestDesign design (unit->deviceID, definition());
    reportPresetOf (*unit, design);

    ASSERT_TRUE (run (C_proxyCommandForceLoadDesign, design.arguments()));
    const auto lines = requestLines (*unit);
    const std::vector<std::string> order = {
        "Run /Dev/NetlistInit", "SetStr /Dev/ProjectID", "Upload /Dev/Netlist", "Upload /Dev/Schematic", "Upload " + presetPath (3),
        "Upload /Dev/3rdPartyConfig", "ProjectGroup /Dev/GroupID", "Set /Dev/Scheduler/Enable", "Set /Dev/Controller/Enable",
        "Download /Dev/Netlist", "Set /Dev/PowerOnPreset", "SetStr /Dev/Name", "Run /Dev/NetlistRun"
    };

    for (size_t i = 1; i < order.size(); ++i)
    {
        SCOPED_TRACE (order[i]);
        ASSERT_LT (positionOf (lines, order[i]), (std::ptrdiff_t) lines.size());
        EXPECT_LT (positionOf (lines, order[i - 1]), positionOf (lines, order[i]));
    }

    EXPECT_EQ (unit->blob ("/Dev/Schematic"), "<SCHEMATIC>stage</SCHEMATIC>");
    std::string groups;

    for (auto& m : controlRequests (*unit))
        if (m.word == "ProjectGroup" && ! m.segments.empty())
            groups = m.segments[0].data;

    EXPECT_EQ (groups, std::string ("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ (unit->value ("/Dev/Name"), "Stage Rack");
    EXPECT_EQ (unit->value ("/Dev/ProjectID"), "PRJ-42");

    // The record and the caches now hold the design.
    auto record = proxy->xgetVarnelSnapshot();
    EXPECT_EQ (record->netlistHash, design.netlist->XgenerateHash());
    EXPECT_EQ (record->schematicHash, design.schematic->XgetHashText());
    EXPECT_EQ (record->localStatusFlags & (QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED | QUELTO_LOCAL_STATUS_IN_PROGRESS), 0u);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_FALSE (proxy->XisMultiStepBusy());

    // The same design again, not forced: the unit holds it, so only presets, files and
    // settings would go, and no slot changed.
    unit->clearReceived();
    ASSERT_TRUE (run (C_proxyCommandLoadDesign, design.arguments()));
    const auto again = requestLines (*unit);

    for (const auto* absent : { "Run /Dev/NetlistInit", "Upload /Dev/Netlist", "Upload /Dev/Schematic", "Run /Dev/NetlistRun" })
        EXPECT_EQ (positionOf (again, absent), (std::ptrdiff_t) again.size()) << absent;

    EXPECT_EQ (positionOf (again, "Upload " + presetPath (3)), (std::ptrdiff_t) again.size());
    EXPECT_LT (positionOf (again, "SetStr /Dev/Name"), (std::ptrdiff_t) again.size());
}

/** The family's own budget of an exchange (55 s) instead of the tests' 5 s. */
class XVarnelDeviceProxyLoadTest : public XVarnelDeviceProxyTest
{
protected:
    void adjustPlan (SimUnitNetwork& net) override
    {
        XVarnelDeviceProxyTest::adjustPlan (net);
        net.varnel.replyBudgetMs = XVarnelNetworkPlan().replyBudgetMs;
    }
};

TEST_F (XVarnelDeviceProxyLoadTest, ALoadsValueStepsWaitAsItsTransfersDo)
{
    // The unit answers the load's first configuration write only after 10 s (it writes its
    // flash first) and its power-on preset after 4 s: longer than a value's wait, but the load's
    // steps wait as its transfers do. A value read outside a load still gives up within its wait.
    unit->setValue ("/Sys/Clock", varnelClockText (0));
    TestDesign design (unit->deviceID, definition());
    reportPresetOf (*unit, design);
    unit->script ("/Dev/ProjectID", SimBehaviour::delayedBy (10000));
    unit->script ("/Dev/PowerOnPreset", SimBehaviour::delayedBy (4000));

    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (run (C_proxyCommandForceLoadDesign, design.arguments())) << logText();
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 14000u);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_EQ (proxy->xgetVarnelSnapshot()->localStatusFlags & QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, 0u);
    EXPECT_EQ (unit->value ("/Dev/ProjectID"), "PRJ-42");

    unit->script ("/Sys/Clock", SimBehaviour::delayedBy (4000));
    juce::String clock;
    const auto asked = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (XVarnelService::XgetInstance()->XreadDeviceRTClock (proxy->xgetVarnelSnapshot().get(), clock));
    EXPECT_LT (juce::Time::getMillisecondCounter() - asked, 3800u);
}

TEST_F (XVarnelDeviceProxyTest, FilesTheUnitDoesNotTakeLeaveTheDownloadDoneAndAreNamedWithTheUnit)
{
    unit->setValue ("/Sys/Clock", varnelClockText (0));
    TestDesign design (unit->deviceID, definition());
    reportPresetOf (*unit, design);
    TestMessageBoxes boxes;

    // The unit refuses the voltage table; driver 31 of the controller has no cache file here.
    const auto tableBytes = XDSPCardNetlist::C_networkTableEntries * XDSPCardNetlist::C_networkTableEntrySize;
    unit->script ("/root/data/NetworkVoltageConfig.xml[0 " + std::to_string (tableBytes) + " " + std::to_string (tableBytes) + "]",
                  SimBehaviour::result (3));
    design.netlist->controllerOption = 1;
    design.netlist->XsetLuaDriverList ("31");
    const juce::File driver (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (31));
    ASSERT_FALSE (driver.exists());

    ASSERT_TRUE (run (C_proxyCommandForceLoadDesign, design.arguments()));
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_EQ (proxy->xgetVarnelSnapshot()->localStatusFlags & QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, 0u);
    EXPECT_EQ (unit->file ("/root/data/NetworkLogicConfig.xml").size(), (size_t) tableBytes);   // the other table arrived
    EXPECT_EQ (logCount ("error uploading Voltage network config buffer"), 1);

    ASSERT_TRUE (pumpUntil ([&] { return boxes.requests.size() == 1; }));
    const auto record = proxy->xgetVarnelSnapshot();
    EXPECT_EQ (boxes.requests[0].message,
               "Device \"" + record->deviceName + "\" (" + record->deviceIPString + ") did not take every file of the load, which went on without these:"
               "\n  network voltage table (/root/data/NetworkVoltageConfig.xml): not taken by the unit"
               "\n  Lua driver 31: not sent, its file here cannot be read (" + driver.getFullPathName() + ")");

    // In the user's language.
    boxes.requests.clear();
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    unit->script ("/root/data/NetworkVoltageConfig.xml[0 " + std::to_string (tableBytes) + " " + std::to_string (tableBytes) + "]",
                  SimBehaviour::result (3));
    XLiteral::C_CurrentLanguage = 3;
    const bool loaded = run (C_proxyCommandForceLoadDesign, design.arguments());
    XLiteral::C_CurrentLanguage = 0;   // before any assertion can end the test
    ASSERT_TRUE (loaded);
    ASSERT_TRUE (pumpUntil ([&] { return boxes.requests.size() == 1; }));
    EXPECT_EQ (boxes.requests[0].message,
               utf8 ("Das Ger\xc3\xa4t \xe2\x80\x9e") + record->deviceName + utf8 ("\xe2\x80\x9c (") + record->deviceIPString
                   + utf8 (") hat nicht alle Dateien des Ladevorgangs \xc3\xbc" "bernommen; der Ladevorgang wurde ohne diese fortgesetzt:"
                           "\n  Netzwerk-Spannungstabelle (/root/data/NetworkVoltageConfig.xml): vom Ger\xc3\xa4t nicht \xc3\xbc" "bernommen"
                           "\n  Lua-Treiber 31: nicht gesendet, seine Datei hier kann nicht gelesen werden (")
                   + driver.getFullPathName() + ")");

    // Every file taken: nothing to tell.
    boxes.requests.clear();
    design.netlist->XsetLuaDriverList ({});
    ASSERT_TRUE (run (C_proxyCommandForceLoadDesign, design.arguments()));
    pumpMessages (100);
    EXPECT_TRUE (boxes.requests.empty());
}

TEST_F (XVarnelDeviceProxyTest, ALoadWaitingAtTheGateStaysLoadingThroughAnOnlineCheckUntilItsOwnDownloadHasEnded)
{
    giveUnitADesign();
    TestDesign design (unit->deviceID, definition());
    reportPresetOf (*unit, design);
    XVarnelDSPPhysicalDevice live (proxy.get());

    // Every place of the gate is taken: the load waits there.
    FullDownloadGate gate (XVarnelDSPDeviceProxy::C_deviceLoadingLock, XVarnelDSPDeviceProxy::C_concurrentProcessing);
    ASSERT_TRUE (live.XstartLoadCommand (*proxy, C_proxyCommandForceLoadDesign, design.arguments()));
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);

    // The unit's online check runs meanwhile and succeeds: the unit is still loading.
    ASSERT_TRUE (run (C_proxyCommandOnlineAction));
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    EXPECT_TRUE (proxy->XisDesignLoadRunning());
    EXPECT_EQ (positionOf (requestLines (*unit), "Run /Dev/NetlistInit"), (std::ptrdiff_t) requestLines (*unit).size());

    // A place comes free: the download runs, and only its end makes the unit ready.
    gate.free();
    ASSERT_TRUE (pumpUntil ([&] { return ! proxy->XisDesignLoadRunning(); }, 20000));
    EXPECT_EQ (proxy->XgetDesignLoad(), XDeviceProxy::XDesignLoad::took);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_LT (positionOf (requestLines (*unit), "Run /Dev/NetlistRun"), (std::ptrdiff_t) requestLines (*unit).size());
}

// One load at a time on a unit: a load asked while another still runs waits for it, counted
// as the unit's latest load from the moment it was asked (the first load's end is never taken
// for its own), and starts once the first has ended; the unit ends with the later design. A
// waiting load dropped (its project left online) never starts, and the first counts again.
TEST_F (XVarnelDeviceProxyTest, ALoadAskedWhileAnotherRunsWaitsForItAndADroppedOneNeverStarts)
{
    const auto edited = [this]
    {
        auto design = std::make_unique<TestDesign> (unit->deviceID, definition());
        const std::string text = "<SCHEMATIC>edited</SCHEMATIC>";
        std::memcpy (design->schematic->XcreateSchematicBuffer ((juce::uint32) text.size()), text.data(), text.size());
        design->schematic->XgenerateHash();
        return design;
    };

    const auto count = [] (const std::vector<std::string>& lines, const std::string& line) { return std::count (lines.begin(), lines.end(), line); };

    for (const bool dropped : { false, true })
    {
        SCOPED_TRACE (dropped ? "the waiting load dropped" : "the waiting load runs");
        giveUnitADesign();
        TestDesign first (unit->deviceID, definition());
        const auto second = edited();
        reportPresetOf (*unit, first);
        unit->clearReceived();
        XVarnelDSPPhysicalDevice live (proxy.get());

        {
            // The first load waits at the gate, its command queued: the second waits for it.
            FullDownloadGate gate (XVarnelDSPDeviceProxy::C_deviceLoadingLock, XVarnelDSPDeviceProxy::C_concurrentProcessing);
            ASSERT_TRUE (live.XstartLoadCommand (*proxy, C_proxyCommandForceLoadDesign, first.arguments()));
            ASSERT_TRUE (live.XstartLoadCommand (*proxy, C_proxyCommandForceLoadDesign, second->arguments()));
            EXPECT_TRUE (live.XhasWaitingLoad());
            EXPECT_EQ (proxy->XgetReadyStatus(), 3);
            EXPECT_EQ (live.readyStatus, 3);

            if (dropped)
                live.XdropWaitingLoad();

            EXPECT_TRUE (proxy->XisDesignLoadRunning()) << "the load running or waiting counts as loading";
        }

        // Until the last load asked has ended, the unit counts as loading.
        bool endedEarly = false;
        const size_t loads = dropped ? 1 : 2;
        ASSERT_TRUE (pumpUntil ([&]
        {
            // The state first: a load seen ended has had every request of its own received.
            const bool running = proxy->XisDesignLoadRunning();
            const auto lines = requestLines (*unit);
            endedEarly = endedEarly || (! running && (size_t) count (lines, "Run /Dev/NetlistRun") < loads);
            return ! running;
        }, 30000));
        EXPECT_FALSE (endedEarly) << "the first load's end was taken for the second's";
        EXPECT_FALSE (live.XhasWaitingLoad());
        EXPECT_EQ (proxy->XgetDesignLoad(), XDeviceProxy::XDesignLoad::took);
        EXPECT_EQ (proxy->XgetReadyStatus(), 1);

        // One after the other: the second load's first step comes after the first's last.
        const auto lines = requestLines (*unit);
        EXPECT_EQ ((size_t) count (lines, "Run /Dev/NetlistInit"), loads);
        EXPECT_EQ ((size_t) count (lines, "Run /Dev/NetlistRun"), loads);

        if (! dropped)
        {
            const auto firstEnd = positionOf (lines, "Run /Dev/NetlistRun");
            const auto secondStart = std::find (lines.begin() + positionOf (lines, "Run /Dev/NetlistInit") + 1, lines.end(), "Run /Dev/NetlistInit") - lines.begin();
            EXPECT_LT (firstEnd, secondStart) << "the loads ran at once";
        }

        EXPECT_EQ (unit->blob ("/Dev/Schematic"), dropped ? "<SCHEMATIC>stage</SCHEMATIC>" : "<SCHEMATIC>edited</SCHEMATIC>");
        EXPECT_EQ (logCount ("Netlist verification error"), 0);
    }
}

TEST_F (XVarnelDeviceProxyTest, AFailedDownloadSaysWhereAndMarksTheUnit)
{
    unit->setValue ("/Sys/Clock", varnelClockText (0));
    unit->presetTableFollowsUploads = false;   // the unit loses the presets it is given

    struct Case { const char* name; std::function<void (TestDesign&)> change; const char* logged; bool anythingSent; };
    const Case cases[] = {
        { "preset missing on the unit", [] (TestDesign&) {}, "Preset:3 verification error!", true },
        { "no project group", [] (TestDesign& d) { d.schematic->XsetProjectGroupID ({}); }, "error updating empty device group ID!", true },
        { "more than 256 project groups",
          [] (TestDesign& d) { juce::Array<juce::int64> groups; for (int i = 0; i < 257; ++i) groups.add (i + 1); d.schematic->XsetProjectGroupID (groups); },
          "More than 256 project groups.", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestDesign design (unit->deviceID, definition());
        c.change (design);
        unit->setPresetTable ({});
        unit->clearReceived();

        EXPECT_FALSE (run (C_proxyCommandForceLoadDesign, design.arguments()));
        EXPECT_EQ (logCount (c.logged), 1);
        EXPECT_EQ (requestLines (*unit).empty(), ! c.anythingSent);
        EXPECT_EQ (proxy->xgetVarnelSnapshot()->localStatusFlags & (QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED | QUELTO_LOCAL_STATUS_IN_PROGRESS),
                   (juce::uint32) QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED);
        EXPECT_FALSE (proxy->XisMultiStepBusy());
    }

    // Images of the wrong kind are refused.
    EXPECT_FALSE (run (C_proxyCommandLoadDesign, { 1, 2, 3, 4, false, "x", "" }));
    EXPECT_EQ (logCount ("Null netlist, preset, schematic or config passed in!"), 1);
}

} // namespace XVarnelDeviceProxyTestDetail

namespace XVarnelDeviceProxyTestDetail
{

TEST_F (XVarnelDeviceProxyTest, VarnelFirmwarePackagesAreCopiedComparedAndStarted)
{
    const std::string cpu (2000, '\x11'), mainBoard (700, '\x55'), card (300, '\x33'), allCards (40, '\x44');
    const std::string cpuPath = "/root/tmp/Firmware.zip", mainPath = "/root/tmp/board/mainboard.xfw";

    // Model 0x5020 takes network main-board upgrades from main-board version 6.0 on.
    auto* model = definition()->deviceModel;
    ASSERT_NE (model, nullptr);
    TestDefinitions::markChanged();
    const auto savedBootID = model->bootID;

    struct Case
    {
        const char* name;
        juce::uint16 bootID;
        const char* unitVersion;   // the unit's CPU version: from 4.1.0 on it takes the upgrade kind
        const char* unitMainBoard; // the unit's main-board version
        int type;
        std::string cpu, mainBoard, card;
        const char* damaged;       // a unit path the unit stores wrongly at byte 0
        bool result;
        std::vector<std::pair<std::string, std::string>> copied;
        const char* start;         // "SetStr <kind>", "Run" or nothing sent
        const char* logged;
    };

    const Case cases[] = {
        { "CPU image", 0x4001, "4.2.0", "6.1-1.0", QUELTO_VARNEL_UPGRADE_XFW, cpu, "", "", nullptr, true, { { cpuPath, cpu } }, "SetStr 1", nullptr },
        { "bundle for a model without network main-board upgrade", 0x4001, "4.2.0", "6.1-1.0", QUELTO_VARNEL_UPGRADE_BUNDLE, allCards, mainBoard, "", nullptr, true,
          { { cpuPath, allCards } }, "SetStr 1", nullptr },
        { "bundle with a new main board", 0x5020, "4.2.0", "6.1-1.0", QUELTO_VARNEL_UPGRADE_BUNDLE, cpu, mainBoard, "", nullptr, true,
          { { cpuPath, cpu }, { mainPath, mainBoard } }, "SetStr 2", nullptr },
        { "bundle whose main board the unit runs", 0x5020, "4.2.0", "6.2-1.0", QUELTO_VARNEL_UPGRADE_BUNDLE, cpu, mainBoard, "", nullptr, true,
          { { cpuPath, cpu } }, "SetStr 1", nullptr },
        { "bundle on a main board too old for network upgrade", 0x5020, "4.2.0", "5.9-1.0", QUELTO_VARNEL_UPGRADE_BUNDLE, cpu, mainBoard, "", nullptr, true,
          { { cpuPath, cpu } }, "SetStr 1", nullptr },
        { "main board only", 0x5021, "4.2.0", "4.1-1.0", QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, "", mainBoard, "", nullptr, true,
          { { mainPath, mainBoard } }, "SetStr 0", nullptr },
        { "main board only, already there", 0x5021, "4.2.0", "6.2-1.0", QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, "", mainBoard, "", nullptr, true,
          {}, "SetStr 0", nullptr },
        { "older unit: main board copied, CPU run", 0x5020, "4.0.9", "6.1-1.0", QUELTO_VARNEL_UPGRADE_BUNDLE, cpu, mainBoard, "", nullptr, true,
          { { cpuPath, cpu }, { mainPath, mainBoard } }, "Run", nullptr },
        { "I/O card image", 0x4001, "4.2.0", "6.1-1.0", QUELTO_VARNEL_UPGRADE_NETWORK_MAIN_ONLY, "", "", card, nullptr, true,
          { { "/root/tmp/board/io-fp.xfw", card } }, "SetStr 3", nullptr },
        { "all I/O cards", 0x4001, "4.2.0", "6.1-1.0", QUELTO_VARNEL_UPGRADE_PLAIN_ZIP, allCards, "", "", nullptr, true,
          { { "/root/tmp/board/io.zip", allCards } }, "SetStr 7", nullptr },
        { "main board read back wrong at byte 0", 0x5020, "4.2.0", "6.1-1.0", QUELTO_VARNEL_UPGRADE_BUNDLE, cpu, mainBoard, "", mainPath.c_str(), false,
          { { cpuPath, cpu } }, nullptr, "Main board Validation error at positoin :0 value:85 device value:170" },
        { "empty I/O card image", 0x4001, "4.2.0", "6.1-1.0", QUELTO_VARNEL_UPGRADE_NETWORK_MAIN_ONLY, "", "", "", nullptr, false, {}, nullptr,
          "Invalid Front Panel or IO card firmware buffer size!" },
        { "empty all-cards image", 0x4001, "4.2.0", "6.1-1.0", QUELTO_VARNEL_UPGRADE_PLAIN_ZIP, "", "", "", nullptr, false, {}, nullptr,
          "Invalid All IO card firmware buffer size!" },
        { "empty CPU image", 0x4001, "4.2.0", "6.1-1.0", QUELTO_VARNEL_UPGRADE_XFW, "", "", "", nullptr, false, {}, nullptr, "Invalid CPU firmware buffer size!" },
        { "empty main-board image when one is due", 0x5020, "4.2.0", "6.1-1.0", QUELTO_VARNEL_UPGRADE_BUNDLE, cpu, "", "", nullptr, false, {}, nullptr,
          "Invalid main board firmware buffer size!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        model->bootID = c.bootID;

        {
            const juce::ScopedLock sl (proxy->XgetStateLock());
            auto* record = dynamic_cast<XVarnelDeviceID*> (proxy->XgetDeviceIDObject());
            ASSERT_NE (record, nullptr);
            record->deviceVersion = c.unitVersion;
            record->cardVersion[0] = c.unitMainBoard;
        }

        juce::ReferenceCountedObjectPtr<TestVarnelFirmware> firmware (new TestVarnelFirmware());
        firmware->upgradeType = c.type;
        firmware->setBytes (c.cpu);
        firmware->mainBoardImage.replaceAll (c.mainBoard.data(), c.mainBoard.size());
        firmware->mainBoardVersion = "6.2";
        firmware->frontPanelImage.replaceAll (c.card.data(), c.card.size());

        if (c.damaged != nullptr)
            unit->damageStoredFile (c.damaged);

        unit->setValue ("/Dev/FirmwareRun", "");
        unit->clearReceived();
        const auto logged = juce::String ("XVarnelDSPDeviceProxy::xloadDeviceFirmware: ") + (c.logged != nullptr ? c.logged : "");
        const int loggedBefore = logCount (logged);

        EXPECT_EQ (run (C_proxyCommandFirmware, { juce::var (firmware.get()) }), c.result);

        std::vector<std::string> paths;

        for (const auto& [path, bytes] : c.copied)
        {
            paths.push_back (path);
            EXPECT_TRUE (unit->file (path) == bytes) << path << ": " << unit->file (path).size() << " bytes, first " << (int) (unsigned char) unit->file (path)[0];
        }

        if (c.damaged != nullptr)
            paths.push_back (c.damaged);

        EXPECT_EQ (uploadedPaths (*unit), paths);

        if (c.logged != nullptr)
        {
            EXPECT_EQ (logCount (logged), loggedBefore + 1);
        }

        const std::string start = c.start == nullptr ? "" : c.start;

        if (start.rfind ("SetStr ", 0) == 0)
        {
            EXPECT_TRUE (pumpUntil ([&] { return unit->value ("/Dev/FirmwareRun") == start.substr (7); }));
        }
        else if (start == "Run")
        {
            ASSERT_TRUE (pumpUntil ([&] { auto lines = requestLines (*unit); return ! lines.empty() && lines.back() == "Run /Dev/FirmwareRun"; }));
            EXPECT_EQ (controlRequests (*unit).back().segments[0].data, cpuPath);
        }

        // Nothing else reaches the firmware-run target (a failed package starts nothing).
        for (const auto& line : requestLines (*unit))
            if (line.find ("/Dev/FirmwareRun") != std::string::npos)
            {
                EXPECT_EQ (line, start == "Run" ? "Run /Dev/FirmwareRun" : "SetStr /Dev/FirmwareRun");
            }

        if (start.empty())
        {
            EXPECT_EQ (unit->value ("/Dev/FirmwareRun"), "");
        }
    }

    model->bootID = savedBootID;
}

TEST_F (XVarnelDeviceProxyTest, AValueRequestIsSentAgainOnceWhenTheUnitEndsTheLinkAfterItNothingElseIs)
{
    // The unit ends the link after it read the request, without an answer (it restarted, or the
    // link dropped a segment at the wrong moment): it may have taken it or not. A read or a
    // write of a value is sent once more on a new link; a lock, an action, a test or network
    // settings never are (these go by broadcast then, to the unit's MAC).
    XQueltoNetworkConfig::Ptr network (new XQueltoNetworkConfig());
    struct Case { XProxyCommandType command; juce::Array<juce::var> values; std::string target; bool again; bool broadcastAfter = false; };
    const Case cases[] = {
        { C_proxyCommandSetName, { "Hall A" }, "/Dev/Name", true },
        { C_proxyCommandMute, { true }, "/Dev/Mute", true },
        { C_proxyCommandSetDNS, { (juce::int64) 0xC0A80114 }, "/Sys/DNSIp", true },
        { C_proxyCommandSetPassword, { "secret" }, "/Dev/Password", false },
        { C_proxyCommandFlashPanel, { true }, "/Dev/Flash", false },
        { C_proxyCommandTCPTest, {}, "/Int/TcpTest", false },
        { C_proxyCommandSetNetwork, { juce::var (network.get()) }, "/Sys/NetworkConfig", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);

        for (const int ends : { 1, 2 })
        {
            unit->clearReceived();
            unit->script (c.target, SimBehaviour::closeConnection (ends));
            const bool done = run (c.command, c.values);
            int asked = 0;

            for (const auto& line : requestLines (*unit))
                asked += line.find (" " + c.target) != std::string::npos ? 1 : 0;

            // Sent again once at most: a unit that ends the second link too fails the request.
            EXPECT_EQ (asked, c.again ? juce::jmin (ends + 1, 2) : 1) << ends << " ends";
            EXPECT_EQ (done, (c.again && ends == 1) || c.broadcastAfter) << ends << " ends";
            unit->script (c.target, SimBehaviour {});
        }
    }

    EXPECT_EQ (unit->value ("/Dev/Mute"), "1");
    EXPECT_EQ (unit->value ("/Dev/Name"), "Hall A");
}

TEST_F (XVarnelDeviceProxyTest, ALoadTheUnitEndsTheLinkInStartsAgainFromItsFirstStepOnce)
{
    unit->setValue ("/Sys/Clock", varnelClockText (0));
    TestDesign design (unit->deviceID, definition());
    reportPresetOf (*unit, design);

    const auto count = [&] (const std::vector<std::string>& lines, const std::string& line)
    {
        return (int) std::count (lines.begin(), lines.end(), line);
    };

    // The unit ends the link after the load's first request, or after one in its middle (a
    // value it would otherwise send again on its own): the load starts again from NetlistInit
    // on a new link, and ends well with the design on the unit.
    for (const auto* key : { "/Dev/NetlistInit", "/Dev/Scheduler/Enable" })
    {
        SCOPED_TRACE (key);
        unit->clearReceived();
        unit->script (key, SimBehaviour::closeConnection (1));
        EXPECT_TRUE (run (C_proxyCommandForceLoadDesign, design.arguments())) << logText();
        const auto lines = requestLines (*unit);
        EXPECT_EQ (count (lines, "Run /Dev/NetlistInit"), 2);
        EXPECT_EQ (count (lines, "Run /Dev/NetlistRun"), 1);
        EXPECT_LT (positionOf (lines, "Set /Dev/Scheduler/Enable"), (std::ptrdiff_t) lines.size());
        EXPECT_EQ (unit->blob ("/Dev/Schematic"), "<SCHEMATIC>stage</SCHEMATIC>");
        EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    }

    EXPECT_EQ (logCount ("ended the link during the load: the load starts again from its first step"), 2);

    // The unit ends the new link too: the load fails, naming the unit, and is not tried a third time.
    unit->clearReceived();
    unit->script ("/Dev/NetlistInit", SimBehaviour::closeConnection (2));
    EXPECT_FALSE (run (C_proxyCommandForceLoadDesign, design.arguments()));
    EXPECT_EQ (count (requestLines (*unit), "Run /Dev/NetlistInit"), 2);
    EXPECT_EQ (logCount ("Unit " + juce::String::toHexString ((juce::int64) unit->deviceID) + " ended the link during the load"), 3);
}


/** A project of one schedule recalling the preset, compiled as on the way online: it writes
    the scheduler and the control schematic for the loads. */
bool compileScheduleProject (const juce::String& name, juce::uint16 preset, juce::String& message)
{
    auto project = XObjectFactory::XcreateOwned<XProjectContainer> (130001, nullptr);

    if (project == nullptr || ! project->XgetPresetContainer()->XaddProjectPresetData (preset, name + " preset", false))
        return false;

    project->XsetName (name);
    auto schedule = XObjectFactory::XcreateOwned<XProjectScheduleComponent> (78103, project->XgetScheduler());
    schedule->XsetName (name + " evening");
    schedule->presetID = preset;

    if (! project->XgetScheduler()->XaddChild (schedule.release()))
        return false;

    auto status = QUELTO_RESULT_OK;
    return ProjectCompileRun::compileProject (*project, message, status);
}

/** The unit's ID in the tests of this file. */
constexpr juce::uint64 C_unitID = 0x001C2A0C0A01ull;

// The other instance on the same folder compiles "South" (preset 7) with the unit's touch panel
// and a site master's pages as component 1.
TEST (XVarnelDeviceProxyTestPartner, DISABLED_SouthCompilesBeside)
{
    if (! PartnerProcess::XisPartner())
        GTEST_SKIP();

    XSystemSetting::XsingletonInitialization();
    XSystemSetting::C_Singleton.appDataFolder = PartnerProcess::applicationData().getFullPathName();
    ASSERT_TRUE (TestDefinitions::useBuiltIn());
    ASSERT_TRUE (PartnerProcess::awaitStep (1));
    juce::String message;
    ASSERT_TRUE (compileScheduleProject ("South", 7, message)) << message;
    ASSERT_TRUE (XVarnelDSPDevice::XgetTouchPanelConfigFile ((juce::int64) C_unitID).replaceWithText ("<South panel/>"));
    const auto web = XWebPanelFiles::XgetDeviceWebFolder (1);
    ASSERT_TRUE (XWebPanelFiles::XprepareFolder (web));
    ASSERT_TRUE (web.getChildFile ("index.html").replaceWithText ("<html>South</html>"));
    ASSERT_TRUE (web.getChildFile ("password.conf").replaceWithText ("<QUELTO>South's passwords</QUELTO>"));
    PartnerProcess::stepDone (1);
    TestDefinitions::release();
}

TEST_F (XVarnelDeviceProxyTest, ALoadSendsWhatThisInstanceCompiledWhileAnotherCompilesBesideIt)
{
    ASSERT_EQ (unit->deviceID, C_unitID);
    unit->setValue ("/Sys/Clock", varnelClockText (0));
    TestDesign design (unit->deviceID, definition());
    reportPresetOf (*unit, design);
    design.netlist->scheduleOption = 1;
    design.netlist->controllerOption = 1;

    // "North" compiled here, its schedule recalling preset 3, with the unit's touch panel.
    juce::String message;
    ASSERT_TRUE (compileScheduleProject ("North", 3, message)) << message;
    ASSERT_TRUE (XVarnelDSPDevice::XgetTouchPanelConfigFile ((juce::int64) C_unitID).replaceWithText ("<North panel/>"));
    const auto controlSchematic = XInstanceHome::XgetCompileFile ("ProjectControlSchematic.xml").loadFileAsString();

    // Another instance compiles "South" meanwhile; the load sends North as it was compiled here.
    PartnerProcess partner ("XVarnelDeviceProxyTestPartner.DISABLED_SouthCompilesBeside", folder.get(), folder.get());
    juce::String why;
    ASSERT_TRUE (partner.step (1, why)) << why;
    EXPECT_TRUE (partner.finish (why)) << why;

    auto arguments = design.arguments();
    arguments.set (4, true);   // the touch panel too
    ASSERT_TRUE (run (C_proxyCommandForceLoadDesign, arguments)) << logText();
    const auto scheduler = juce::String (unit->file ("/root/data/scheduler.conf"));
    EXPECT_TRUE (scheduler.contains ("PRESET=\"3\"")) << scheduler;
    EXPECT_FALSE (scheduler.contains ("PRESET=\"7\"")) << scheduler;
    EXPECT_EQ (juce::String (unit->file ("/root/data/ProjectControlSchematic.xml")), controlSchematic);
    EXPECT_EQ (unit->file (XVarnelDSPDeviceProxy::C_tavlinConfigFileName.toStdString()), "<North panel/>");

    // What the load read stays for the next load of the run.
    EXPECT_TRUE (XInstanceHome::XgetCompileFile ("systemScheduler.conf").existsAsFile());
}

} // namespace XVarnelDeviceProxyTestDetail
