#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "net/protocols/BrimcastelServiceFixture.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "resources/XResourceLibrary.h"
#include "services/XSystemSetting.h"
#include "support/TestDefinitions.h"

#include <jansson.h>

#include <thread>

namespace XBrimcastelDSPDeviceProxyTestDetail
{

/** The Brimcastel DSP proxy against a simulated unit (HTTPS, self-signed) through the running
    service. */
class XBrimcastelDSPDeviceProxyTest : public BrimcastelServiceFixture
{
protected:
    void SetUp() override
    {
        BrimcastelServiceFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
        XBrimcastelDSPDeviceProxy::C_onlineRetryPauseMs = 0;
        unit = &addUnit (0x001C2A0D0A01ull);
        auto record = recordOf (*unit);
        record->deviceModelName = "GENERIC_BRIMCASTEL_DSP";
        record->deviceName = "Stage";
        proxy = std::make_unique<XBrimcastelDSPDeviceProxy> (record.release());
        proxy->XobjectInitialize();
        proxy->XsetDeviceDefinitionCache (dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ("GENERIC_BRIMCASTEL_DSP")));
    }

    void TearDown() override
    {
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        proxy.reset();
        XDSPProxyManager::XdeleteInstance();
        XBrimcastelDSPDeviceProxy::C_onlineRetryPauseMs = 5000;
        TestDefinitions::release();
        BrimcastelServiceFixture::TearDown();
    }

    bool run (XProxyCommandType command, juce::Array<juce::var> values = {})
    {
        return proxy->XperformRemoteCommand (command, values);
    }

    /** The value the unit's DSP proxy of the target holds ("none" without a proxy). */
    juce::String heldValue (const juce::String& target)
    {
        auto& manager = XDSPProxyManager::XgetInstance();

        if (target.startsWith ("/awdsp/"))
        {
            XDSPBrimcastelParameterID parameter;
            parameter.XsetDevicePhysicalID (unit->deviceID);
            parameter.XdecodeParameterFromControlString (target);
            parameter.XregenerateProxyKey();
            auto found = manager.XfindDSPProxy (unit->deviceID, &parameter);
            return found ? found->XgetCachedValue().toString() : "none";
        }

        XDSPQueltoParameterID parameter;
        parameter.XsetDevicePhysicalID (unit->deviceID);
        parameter.XsetDSPType (QUELTO_DSP_BRIMCASTEL);
        parameter.XdecodeParameterFromControlString (target);
        parameter.XregenerateProxyKey();
        auto found = manager.XfindDSPProxy (unit->deviceID, &parameter);
        return found ? found->XgetCachedValue().toString() : "none";
    }

    juce::uint32 localFlags() const { return proxy->XgetDeviceIDSnapshot()->localStatusFlags; }

    int countRequests (const std::string& line)
    {
        int n = 0;

        for (auto& l : unit->receivedLines())
            n += l == line ? 1 : 0;

        return n;
    }

    SimBrimcastelUnit* unit = nullptr;
    std::unique_ptr<XBrimcastelDSPDeviceProxy> proxy;
};

TEST_F (XBrimcastelDSPDeviceProxyTest, CurrentValueRepliesOfEveryFormReachTheDSPProxies)
{
    struct Case { const char* name; std::string reply; bool result; const char* target; const char* value; };
    const Case cases[] = {
        { "object", R"({"/system/device.currentvalue":{"/awdsp/Mixer/gain/0":-6,"/DSP/GAIN/1/12/0/0/1/0":"-3","bad key":1}})",
          true, "/awdsp/Mixer/gain/0", "-6" },
        { "string literal", R"("{\"/system/device.currentvalue\":{\"/awdsp/Mixer/mute/1\":1}}")", true, "/awdsp/Mixer/mute/1", "1" },
        { "empty in a string literal", R"("{\"/system/device.currentvalue\":{}}")", true, "/awdsp/Mixer/level/2", "none" },
        { "member is a number", R"({"/system/device.currentvalue":12})", true, "/awdsp/Mixer/level/2", "none" },
        { "not JSON", "current values follow", false, "/awdsp/Mixer/level/2", "none" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (proxy->xapplyDeviceCurrentValueToDSPProxy (c.reply), c.result);
        EXPECT_EQ (heldValue (c.target), c.value);
    }

    EXPECT_EQ (heldValue ("/DSP/GAIN/1/12/0/0/1/0"), "-3");
    EXPECT_EQ (proxy->XgetHeldDSPProxyCount(), 3);
    EXPECT_EQ (logCount ("invalid current value format: "), 1);
}

TEST_F (XBrimcastelDSPDeviceProxyTest, ValuesAreReadOverHTTPSAndAProxyIsHeldOnce)
{
    unit->setValue ("/awdsp/Mixer/gain/0", "-12");
    EXPECT_TRUE (proxy->XupdateAllDSPValueFromNetwork());
    EXPECT_EQ (heldValue ("/awdsp/Mixer/gain/0"), "-12");

    unit->setValue ("/awdsp/Mixer/gain/0", "\"-4\"");
    EXPECT_TRUE (proxy->XupdateAllDSPValueFromNetwork());
    EXPECT_EQ (heldValue ("/awdsp/Mixer/gain/0"), "-4");
    EXPECT_EQ (proxy->XgetHeldDSPProxyCount(), 1);

    // A unit that does not answer: false and logged; the next call reads again.
    unit->script ("/system/device.currentvalue", SimBehaviour::status (500));
    EXPECT_FALSE (proxy->XupdateAllDSPValueFromNetwork());
    EXPECT_EQ (logCount ("XupdateAllDSPValueFromNetwork: error reading current value from device.!"), 1);
    unit->clearReceived();
    EXPECT_TRUE (proxy->XupdateAllDSPValueFromNetwork());
    EXPECT_EQ (countRequests ("GET /system/device.currentvalue"), 1);
}

TEST_F (XBrimcastelDSPDeviceProxyTest, OnlineActionTriesThreeTimesAndMakesTheUnitReady)
{
    ProxyEventRecorder events (*proxy);

    // Two failed reads, then one that answers.
    unit->script ("/system/device.currentvalue", SimBehaviour::status (500, 2));
    EXPECT_TRUE (run (C_proxyCommandOnlineAction));
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_EQ (countRequests ("GET /system/device.currentvalue"), 3);
    ASSERT_TRUE (pumpUntil ([&] { return events.count ("b") == 1; }));

    // Three failures leave the ready status as it was.
    proxy->XsetProxyReadyStatus (0);
    unit->script ("/system/device.currentvalue", SimBehaviour::status (500, 3));
    EXPECT_FALSE (run (C_proxyCommandOnlineAction));
    EXPECT_EQ (proxy->XgetReadyStatus(), 0);
    EXPECT_EQ (logCount ("Online Full Read action failed after all retry."), 1);

    EXPECT_TRUE (run (C_proxyCommandOfflineAction));
    EXPECT_FALSE (run ((XProxyCommandType) 99));
}

// An online action belongs to the spell it was queued for (see the Pelorand DSP proxy's tests):
// the unit offline and back within one slice while the action pauses after a failed try, its
// read held, or the action started late by a crowded pool. The old action reads and reports
// nothing more; the new spell's action reads the unit and makes it ready.
TEST_F (XBrimcastelDSPDeviceProxyTest, AnOnlineActionEndsWithItsUnitsOnlineSpell)
{
    XBrimcastelDSPDeviceProxy::C_onlineRetryPauseMs = 5000;
    const auto reads = [this] { return countRequests ("GET /system/device.currentvalue"); };

    {
        SCOPED_TRACE ("offline and back within one slice, the old action in its pause");
        XProxyClock::XScopedManualClock clock;
        unit->script ("/system/device.currentvalue", SimBehaviour::status (500));
        proxy->XsetDeviceOnlineStatus (true);
        ASSERT_TRUE (waitUntil ([] { return XProxyClock::XgetSleeperCount() == 1; }, 5000)) << "a failed read pauses";
        offlineAndBack (*proxy);
        EXPECT_TRUE (waitUntil ([&] { return proxy->XgetReadyStatus() == 1 && poolIdle(); }, 5000)) << "the old action still pauses, the clock standing";
        EXPECT_EQ (reads(), 2);
        proxy->XsetDeviceOnlineStatus (false);
        ASSERT_TRUE (advanceClockUntil (clock, 1000, [] { return poolIdle(); }));
        EXPECT_EQ (reads(), 2);
    }

    {
        SCOPED_TRACE ("the old action's read held");
        XProxyClock::XScopedManualClock clock;
        unit->clearReceived();
        proxy->XsetProxyReadyStatus (0);
        unit->script ("/system/device.currentvalue", SimBehaviour::holdUntilReleased());
        proxy->XsetDeviceOnlineStatus (true);
        ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }, 5000));

        // The new spell's first read fails, so that it pauses: what the old read brings then
        // makes nothing ready.
        unit->script ("/system/device.currentvalue", SimBehaviour::status (500));
        offlineAndBack (*proxy);
        unit->release();
        EXPECT_TRUE (waitUntil ([] { return XProxyProcessorPool::XgetInstance().XgetBusyCount() == 1 && XProxyClock::XgetSleeperCount() == 1; }, 5000))
            << "the old action pauses after its read";
        EXPECT_NE (proxy->XgetReadyStatus(), 1) << "the old spell's read made the unit ready";
        ASSERT_TRUE (advanceClockUntil (clock, 1000, [&] { return proxy->XgetReadyStatus() == 1 && poolIdle(); }));
        EXPECT_EQ (reads(), 3);
        proxy->XsetDeviceOnlineStatus (false);
        ASSERT_TRUE (advanceClockUntil (clock, 1000, [] { return poolIdle(); }));
    }

    {
        SCOPED_TRACE ("a crowded pool starts the old action late");
        unit->clearReceived();
        ASSERT_TRUE (onlineTwiceInACrowdedPool (*proxy));
        EXPECT_EQ (reads(), 1) << "the old action read the unit";
    }

    EXPECT_EQ (logCount ("Online Full Read action failed after all retry."), 0);
}

TEST_F (XBrimcastelDSPDeviceProxyTest, PresetRecallSendsTheSecondArgumentAsJSON)
{
    EXPECT_TRUE (run (C_proxyCommandRecallPreset, { 7, "Eve\"ning\\1" }));
    auto requests = unit->received();
    ASSERT_FALSE (requests.empty());
    const auto& sent = requests.back();
    EXPECT_EQ (sent.method + " " + sent.path, "POST /api");
    ASSERT_TRUE (sent.validJSON) << sent.body;

    json_error_t error;
    auto* body = json_loads (sent.body.c_str(), 0, &error);
    ASSERT_NE (body, nullptr);
    EXPECT_STREQ (json_string_value (json_object_get (body, "action")), "command");
    EXPECT_STREQ (json_string_value (json_array_get (json_object_get (body, "arguments"), 0)), "Eve\"ning\\1");
    EXPECT_EQ (json_array_size (json_object_get (body, "resource")), 1u);
    EXPECT_STREQ (json_string_value (json_array_get (json_object_get (body, "resource"), 0)), "/system/preset.recall");
    json_decref (body);

    // The resource is the user's setting when there is one.
    XSystemSetting::XsetBrimcastelPresetResource ("/site/recall \"main\"");
    EXPECT_TRUE (run (C_proxyCommandRecallPreset, { 7, "Evening" }));
    XSystemSetting::XsetBrimcastelPresetResource (XSystemSetting::C_defaultBrimcastelPresetResource);
    const auto custom = unit->received().back();
    ASSERT_TRUE (custom.validJSON) << custom.body;
    body = json_loads (custom.body.c_str(), 0, &error);
    ASSERT_NE (body, nullptr);
    EXPECT_STREQ (json_string_value (json_array_get (json_object_get (body, "resource"), 0)), "/site/recall \"main\"");
    json_decref (body);

    // Only 200 counts.
    unit->script ("/api", SimBehaviour::status (201));
    EXPECT_FALSE (run (C_proxyCommandRecallPreset, { 7, "Evening" }));
}

TEST_F (XBrimcastelDSPDeviceProxyTest, StatusFlagsFallingFromLoadingReconnectAndReadAgain)
{
    useSource();
    ProxyEventRecorder events (*proxy);

    // Bit 0x80 falling only drops the connections: no read follows, and a unit the program
    // has no connection to is sent nothing (no connection made to be dropped).
    EXPECT_TRUE (proxy->XsetDeviceIDStatusFlag (0x80));
    EXPECT_TRUE (proxy->XsetDeviceIDStatusFlag (0));
    XProxyProcessorPool::XdeleteInstance();
    EXPECT_TRUE (unit->receivedLines().empty()) << ::testing::PrintToString (unit->receivedLines());

    EXPECT_TRUE (proxy->XsetDeviceIDStatusFlag (0x20));
    EXPECT_FALSE (proxy->XsetDeviceIDStatusFlag (0x20));

    // Bit 0x20 falling: a fresh stream and a fresh request connection, one logon each, and the
    // values read again.
    EXPECT_TRUE (proxy->XsetDeviceIDStatusFlag (0));
    ASSERT_TRUE (unit->waitForStream());
    ASSERT_TRUE (pumpUntil ([&] { return countRequests ("GET /system/device.currentvalue") == 1; }));
    EXPECT_EQ (countRequests ("POST /auth"), 2) << ::testing::PrintToString (unit->receivedLines());

    // Dropped once more: the next read logs on anew.
    EXPECT_TRUE (proxy->XsetDeviceIDStatusFlag (0x80));
    XProxyProcessorPool::XdeleteInstance();
    unit->clearReceived();
    EXPECT_TRUE (proxy->XsetDeviceIDStatusFlag (0));
    XProxyProcessorPool::XdeleteInstance();
    EXPECT_TRUE (waitUntil ([&] { return unit->streamCount() == 0; }));
    EXPECT_EQ (countRequests ("GET /system/device.currentvalue"), 0);
    EXPECT_TRUE (proxy->XupdateAllDSPValueFromNetwork());
    EXPECT_EQ (unit->receivedLines(), (std::vector<std::string> { "POST /auth", "GET /system/device.currentvalue" }));
    pumpMessages();
    EXPECT_EQ (events.count ("e"), 6);
}

TEST_F (XBrimcastelDSPDeviceProxyTest, ADesignDownloadSendsFilesAsTheirBytesResourcesAndPanelImages)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto page = folder.getFile().getChildFile ("index.html");
    const std::string pageBytes ("<p>a\0b\xff\xfe</p>", 13);
    ASSERT_TRUE (page.replaceWithData (pageBytes.data(), pageBytes.size()));

    XPelorandWebFileListConfig::Ptr files (new XPelorandWebFileListConfig());
    files->XaddFileNameToList (page.getFullPathName(), "web/index.html");
    files->XaddFileNameToList (folder.getFile().getChildFile ("missing.js").getFullPathName(), "web/missing.js");
    files->XaddResourceNameToList ("LeftArrowIcon.png", "web/left.png");
    files->resourceTargets.add ("web/unpaired.png");   // a target without a source is not sent

    juce::MemoryBlock empty, first ("img1", 4), second ("img2!", 5);
    XPelorandPanelImageConfig::Ptr images (new XPelorandPanelImageConfig());
    images->XsetNextImage (&empty);
    images->XsetNextImage (&first);
    images->XsetNextImage (&second);

    juce::ReferenceCountedObjectPtr<XDSPBrimcastelNetlist> netlist (new XDSPBrimcastelNetlist());
    juce::ReferenceCountedObjectPtr<XDSPQueltoSchematic> schematic (new XDSPQueltoSchematic());
    juce::ReferenceCountedObjectPtr<XDSPBrimcastelPreset> presets (new XDSPBrimcastelPreset());
    juce::ReferenceCountedObjectPtr<XDSPVarnel3rdPartyControlConfig> config (new XDSPVarnel3rdPartyControlConfig());
    const auto arguments = [&] (juce::var filesArgument)
    {
        return juce::Array<juce::var> { juce::var (netlist.get()), juce::var (schematic.get()), juce::var (presets.get()), juce::var (config.get()),
                                        filesArgument, juce::var (images.get()), true, "Stage", "/tmp/project" };
    };

    // A missing or wrong object: nothing is sent.
    EXPECT_FALSE (run (C_proxyCommandLoadDesign, arguments (juce::var (images.get()))));
    EXPECT_TRUE (unit->receivedLines().empty());

    ProxyEventRecorder events (*proxy);
    EXPECT_TRUE (run (C_proxyCommandForceLoadDesign, arguments (juce::var (files.get()))));
    EXPECT_EQ (unit->file ("/web/index.html"), pageBytes);
    EXPECT_EQ (unit->file ("/web/left.png").size(), XResourceLibrary::XgetNamedResource ("LeftArrowIcon_png").getSize());
    EXPECT_EQ (unit->file ("/images/PanelImage_2.img"), "img1");
    EXPECT_EQ (unit->file ("/images/PanelImage_3.img"), "img2!");

    std::vector<std::string> uploads;

    for (auto& r : unit->received())
        if (r.path.rfind ("/files/", 0) == 0)
            uploads.push_back (r.path + " " + r.contentType);

    EXPECT_EQ (uploads, (std::vector<std::string> { "/files/web/index.html text/plain", "/files/web/left.png application/octet-stream",
                                                     "/files/images/PanelImage_2.img application/octet-stream",
                                                     "/files/images/PanelImage_3.img application/octet-stream" }));

    // Skipped entries leave the plan short, yet the busy flags end cleared.
    EXPECT_FALSE (proxy->XisMultiStepBusy());
    EXPECT_EQ (localFlags() & (QUELTO_LOCAL_STATUS_IN_PROGRESS | QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED), 0u);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);

    // A refused upload ends the download and marks it failed.
    unit->script ("/files/web/left.png", SimBehaviour::status (500));
    EXPECT_FALSE (run (C_proxyCommandLoadDesign, arguments (juce::var (files.get()))));
    EXPECT_EQ (logCount ("error loading files to device!"), 1);
    EXPECT_FALSE (proxy->XisMultiStepBusy());
    EXPECT_EQ (localFlags() & (QUELTO_LOCAL_STATUS_IN_PROGRESS | QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED), (juce::uint32) QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED);
    ASSERT_TRUE (pumpUntil ([&] { return events.count ("f") >= 4; }));
}

TEST_F (XBrimcastelDSPDeviceProxyTest, ALoadWaitingAtTheGateStaysLoadingThroughAnOnlineCheckUntilItsOwnDownloadHasEnded)
{
    juce::ReferenceCountedObjectPtr<XDSPBrimcastelNetlist> netlist (new XDSPBrimcastelNetlist());
    juce::ReferenceCountedObjectPtr<XDSPQueltoSchematic> schematic (new XDSPQueltoSchematic());
    juce::ReferenceCountedObjectPtr<XDSPBrimcastelPreset> presets (new XDSPBrimcastelPreset());
    juce::ReferenceCountedObjectPtr<XDSPVarnel3rdPartyControlConfig> config (new XDSPVarnel3rdPartyControlConfig());
    XPelorandWebFileListConfig::Ptr files (new XPelorandWebFileListConfig());
    files->XaddResourceNameToList ("LeftArrowIcon.png", "web/left.png");
    XPelorandPanelImageConfig::Ptr images (new XPelorandPanelImageConfig());
    const juce::Array<juce::var> arguments { juce::var (netlist.get()), juce::var (schematic.get()), juce::var (presets.get()), juce::var (config.get()),
                                             juce::var (files.get()), juce::var (images.get()), true, "Stage", "/tmp/project" };
    XBrimcastelDSPPhysicalDevice live (proxy.get());

    // Every place of the gate is taken: the load waits there.
    FullDownloadGate gate (XBrimcastelDSPDeviceProxy::C_deviceLoadingLock, XBrimcastelDSPDeviceProxy::C_concurrentProcessing);
    ASSERT_TRUE (live.XstartLoadCommand (*proxy, C_proxyCommandForceLoadDesign, arguments));
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);

    // The unit's online read runs meanwhile and succeeds: the unit is still loading.
    ASSERT_TRUE (run (C_proxyCommandOnlineAction));
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    EXPECT_TRUE (proxy->XisDesignLoadRunning());
    EXPECT_TRUE (unit->file ("/web/left.png").empty());

    // A place comes free: the download runs, and only its end makes the unit ready.
    gate.free();
    ASSERT_TRUE (pumpUntil ([&] { return ! proxy->XisDesignLoadRunning(); }, 20000));
    EXPECT_EQ (proxy->XgetDesignLoad(), XDeviceProxy::XDesignLoad::took);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_FALSE (unit->file ("/web/left.png").empty());
}

/** A design of two panel images, and the download's nine arguments. */
struct TwoImageDesign
{
    TwoImageDesign() { images->XsetNextImage (&first); images->XsetNextImage (&second); }

    juce::Array<juce::var> arguments() const
    {
        return { juce::var (netlist.get()), juce::var (schematic.get()), juce::var (presets.get()), juce::var (config.get()),
                 juce::var (files.get()), juce::var (images.get()), true, "Stage", "/tmp/project" };
    }

    static constexpr const char* C_firstPath = "/files/images/PanelImage_1.img";

    juce::MemoryBlock first { "first image!", 12 }, second { "second", 6 };
    juce::ReferenceCountedObjectPtr<XDSPBrimcastelNetlist> netlist { new XDSPBrimcastelNetlist() };
    juce::ReferenceCountedObjectPtr<XDSPQueltoSchematic> schematic { new XDSPQueltoSchematic() };
    juce::ReferenceCountedObjectPtr<XDSPBrimcastelPreset> presets { new XDSPBrimcastelPreset() };
    juce::ReferenceCountedObjectPtr<XDSPVarnel3rdPartyControlConfig> config { new XDSPVarnel3rdPartyControlConfig() };
    XPelorandWebFileListConfig::Ptr files { new XPelorandWebFileListConfig() };
    XPelorandPanelImageConfig::Ptr images { new XPelorandPanelImageConfig() };
};

/** Uploads as long as the family's own limits let them last (30 s of silence: a unit writing
    its flash), so that a unit holding one answers it in the end. */
class XBrimcastelDSPDeviceProxyPatientTest : public XBrimcastelDSPDeviceProxyTest
{
protected:
    void adjustPlan (SimUnitNetwork& net) override
    {
        XBrimcastelDSPDeviceProxyTest::adjustPlan (net);
        const XBrimcastelNetworkPlan own;
        net.brimcastel.busySilenceLimitMs = own.busySilenceLimitMs;
        net.brimcastel.uploadAllowanceMs = own.uploadAllowanceMs;
    }

    /** The unit's uploads, in order. */
    std::vector<std::string> uploads()
    {
        std::vector<std::string> paths;

        for (auto& r : unit->received())
            if (r.path.rfind ("/files/", 0) == 0)
                paths.push_back (r.path);

        return paths;
    }
};

TEST_F (XBrimcastelDSPDeviceProxyPatientTest, AUnitOfflineAMomentDuringAnUploadEndsTheLoadByItsAnswer)
{
    // The unit streams and takes a load's first upload, and says nothing (it writes its flash):
    // its announcements stop for as long, and its proxy goes offline.
    useSource();
    bool started = false;
    ASSERT_TRUE (service->xcheckSSEClientConnection (unit->deviceID, unit->address, started));
    ASSERT_TRUE (unit->waitForStream());
    unit->script (TwoImageDesign::C_firstPath, SimBehaviour::holdUntilReleased());
    TwoImageDesign design;
    std::atomic<int> result { -1 };
    std::thread load ([&] { result = run (C_proxyCommandForceLoadDesign, design.arguments()) ? 1 : 0; });
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));

    // The stream ends at once; the upload's connection, logged on, is left to the load (until
    // it has written the upload the unit takes no new session).
    EXPECT_TRUE (run (C_proxyCommandOfflineAction));
    EXPECT_TRUE (waitUntil ([&] { return unit->streamCount() == 0; }));
    EXPECT_EQ (result.load(), -1);
    unit->script ("/auth", SimBehaviour::status (503, -1));

    // The unit answers: the load goes on and is done whole.
    unit->release();
    load.join();
    unit->script ("/auth", {});
    EXPECT_EQ (result.load(), 1);
    EXPECT_EQ (unit->file ("/images/PanelImage_1.img"), "first image!");
    EXPECT_EQ (unit->file ("/images/PanelImage_2.img"), "second");
    EXPECT_EQ (uploads(), (std::vector<std::string> { TwoImageDesign::C_firstPath, "/files/images/PanelImage_2.img" }));
    EXPECT_EQ (logCount ("error loading files to device!"), 0);

    // Its connection ended with the load: the next request logs on anew.
    unit->clearReceived();
    EXPECT_TRUE (proxy->XupdateAllDSPValueFromNetwork());
    EXPECT_EQ (unit->receivedLines(), (std::vector<std::string> { "POST /auth", "GET /system/device.currentvalue" }));

    // Offline with no load running: the connection goes at once.
    EXPECT_TRUE (run (C_proxyCommandOfflineAction));
    unit->clearReceived();
    EXPECT_TRUE (proxy->XupdateAllDSPValueFromNetwork());
    EXPECT_EQ (unit->receivedLines(), (std::vector<std::string> { "POST /auth", "GET /system/device.currentvalue" }));
}

TEST_F (XBrimcastelDSPDeviceProxyPatientTest, AUnitBackAsAnotherModelDuringAnUploadGetsNothingMoreOfTheLoad)
{
    // The manager's proxy of the unit, of the model it had, runs a load; the unit holds its
    // first upload, goes offline and is heard again as another model, from the host holding its
    // pinned certificate: the proxy is replaced and retired while its upload waits.
    auto& manager = XBrimcastelDeviceProxyManager::XgetInstance();
    XBrimcastelDeviceProxyManager::XsetModelChangeRule ([] (juce::uint64, const XBrimcastelDeviceID&) { return true; });
    auto record = recordOf (*unit);
    record->deviceModelName = "OLD_BRIMCASTEL";
    record->deviceName = "Rack";
    auto* old = new XBrimcastelDSPDeviceProxy (record.release());
    manager.XgetRegistry().XputProxy (unit->deviceID, old);

    {
        auto hold = manager.XfindDeviceProxy (unit->deviceID);
        ASSERT_EQ (hold.get(), old);
        unit->script (TwoImageDesign::C_firstPath, SimBehaviour::holdUntilReleased());
        TwoImageDesign design;
        std::atomic<int> result { -1 };
        std::thread load ([&] { result = old->XperformRemoteCommand (C_proxyCommandForceLoadDesign, design.arguments()) ? 1 : 0; });
        ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));
        EXPECT_TRUE (old->XperformRemoteCommand (C_proxyCommandOfflineAction, {}));

        auto report = recordOf (*unit);
        report->deviceModelName = "GENERIC_BRIMCASTEL_DSP";
        report->deviceName = "Rack";
        manager.XDeviceInfoReceived (unit->deviceID, report.get(), true);
        auto successor = manager.XfindDeviceProxy (unit->deviceID);
        ASSERT_TRUE (successor);
        EXPECT_NE (successor.get(), old);
        EXPECT_TRUE (old->XisRetired());

        // The held upload ends by the unit's answer; nothing after it is sent, and the load
        // fails, named in the log.
        unit->release();
        load.join();
        EXPECT_EQ (result.load(), 0);
        EXPECT_EQ (uploads(), std::vector<std::string> { TwoImageDesign::C_firstPath });
        EXPECT_TRUE (unit->file ("/images/PanelImage_2.img").empty());
        EXPECT_EQ (logCount ("was replaced during the load; /images/PanelImage_2.img and the rest not sent"), 1);
        EXPECT_EQ (old->XgetDeviceIDSnapshot()->localStatusFlags & (juce::uint32) QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED,
                   (juce::uint32) QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED);

        // The successor's requests go on on the unit's connection.
        unit->clearReceived();
        auto* current = dynamic_cast<XBrimcastelDSPDeviceProxy*> (successor.get());
        ASSERT_NE (current, nullptr);
        EXPECT_TRUE (current->XupdateAllDSPValueFromNetwork());
        EXPECT_EQ (countRequests ("POST /auth"), 0) << ::testing::PrintToString (unit->receivedLines());
    }

    XBrimcastelDeviceProxyManager::XsetModelChangeRule ({});
    XProxyProcessorPool::XdeleteInstance();
    XBrimcastelDeviceProxyManager::XdeleteInstance();
    pumpMessages();
}

TEST_F (XBrimcastelDSPDeviceProxyTest, TheFiftyFirstDownloadWaitsForAPlace)
{
    std::recursive_mutex lock;
    int running = 0;
    XConcurrentDownloadGate gate (lock, running);

    for (int i = 0; i < XConcurrentDownloadGate::C_maxRunning; ++i)
        gate.XstartConcurrentProcessing();

    std::atomic<bool> admitted { false };
    std::thread late ([&] { gate.XstartConcurrentProcessing(); admitted = true; });
    juce::Thread::sleep (200);
    EXPECT_FALSE (admitted.load());
    EXPECT_EQ (gate.XgetRunning(), 50);

    gate.XreleaseConcurrentProcessing();
    late.join();
    EXPECT_TRUE (admitted.load());
    EXPECT_EQ (gate.XgetRunning(), 50);

    // Releasing more than were taken never goes below zero.
    for (int i = 0; i < 60; ++i)
        gate.XreleaseConcurrentProcessing();

    EXPECT_EQ (gate.XgetRunning(), 0);
    EXPECT_EQ (running, 0);
}

} // namespace XBrimcastelDSPDeviceProxyTestDetail
