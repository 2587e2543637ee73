#include "net/proxies/PelorandDSPProxyFixture.h"
#include "net/proxies/XProxyClock.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "support/TestLockedFolder.h"

#include <thread>

namespace XPelorandDesignDownloadTestDetail
{
    using namespace PelorandDesign;

    /** A compiled design as the push hands it over. */
    struct Design
    {
        juce::ReferenceCountedObjectPtr<XDSPPelorandNetlist> netlist { new XDSPPelorandNetlist() };
        XDSPQueltoSchematic::Ptr schematic { new XDSPQueltoSchematic() };
        juce::ReferenceCountedObjectPtr<XDSPPelorandPreset> presets { new XDSPPelorandPreset() };
        juce::ReferenceCountedObjectPtr<XDSPPelorand3rdPartyControlConfig> config { new XDSPPelorand3rdPartyControlConfig() };

        Design (juce::uint64 unitID, const std::string& schematicText, const std::map<juce::uint16, std::vector<juce::int32>>& slots,
                int configEntries)
        {
            fillNetlist (*netlist, unitID, { { 4, 0, 0, 1, 2 }, { 9, 0, 3, 7, 5 } });
            schematic->XsetDeviceID (unitID, {}, 1000);
            std::memcpy (schematic->XcreateSchematicBuffer ((juce::uint32) schematicText.size()), schematicText.data(), schematicText.size());
            presets->XinitializePresetHeader (unitID);

            for (auto& [slot, values] : slots)
            {
                presets->XenablePreset (slot, "P" + juce::String (slot), false);

                for (auto value : values)
                    presets->XwriteNextPresetValue (slot, value);
            }

            config->XinitializeBuffer();

            for (int n = 0; n < configEntries; ++n)
            {
                XDSPQuelto3rdPartyControlConfig::XRecord record;
                record.name = "Gain " + juce::String (n);
                record.componentID = 4;
                record.parameterID = 1;
                config->XappendRecord (record);
            }
        }

        /** The five arguments in the order the project push queues them. */
        juce::Array<juce::var> arguments (const juce::String& name) const
        {
            return { juce::var (netlist.get()), juce::var (schematic.get()), juce::var (presets.get()), juce::var (config.get()), juce::var (name) };
        }

        std::string slot (juce::uint16 n) const
        {
            juce::uint32 size = 0;
            auto* bytes = presets->XgetFilledPresetBuffer (n, size);
            return std::string (reinterpret_cast<const char*> (bytes), size);
        }
    };

    /** The commands with repeats (segments, preset table pages) folded into one. */
    std::vector<unsigned> folded (const std::vector<unsigned>& commands)
    {
        std::vector<unsigned> out;

        for (auto c : commands)
            if (out.empty() || out.back() != c)
                out.push_back (c);

        return out;
    }

    std::vector<unsigned> concat (std::initializer_list<std::vector<unsigned>> parts)
    {
        std::vector<unsigned> out;

        for (auto& part : parts)
            out.insert (out.end(), part.begin(), part.end());

        return out;
    }

    const std::vector<unsigned> loadsAll { 18, 26, 20, 22, 24, 28, 30, 32, 18, 26, 44, 46, 48, 44, 46, 48, 81, 83, 85 };
    const std::vector<unsigned> verifiesAll { 17, 25, 19, 21, 23, 27, 29, 31, 15, 43, 45, 47, 43, 45, 47, 82, 84, 86 };
    const std::vector<unsigned> finishes { 16, 11, 80, 39, 43, 45, 47 };
}

using namespace XPelorandDesignDownloadTestDetail;

/** Design downloads (commands 13 and 14) to a simulated Pelorand DSP unit. */
class XPelorandDesignDownloadTest : public PelorandDSPProxyFixture
{
protected:
    void SetUp() override
    {
        PelorandDSPProxyFixture::SetUp();
        unit->setPreset (70, currentValues ({ 11, 22 }));
    }

    Design design (const std::map<juce::uint16, std::vector<juce::int32>>& slots = { { 0, { 1, 2 } }, { 2, { 3 } } }, int configEntries = 1)
    {
        return Design (unit->deviceID, schematicText, slots, configEntries);
    }

    bool download (const Design& d, bool force, const juce::String& name = "Hall")
    {
        return proxy->XperformRemoteCommand (force ? C_proxyCommandForceLoadDesign : C_proxyCommandLoadDesign, d.arguments (name));
    }

    const SimPelorandWire::Frame* firstFrame (unsigned command)
    {
        frames = unit->received();

        for (auto& request : frames)
            if (request.frame.command == command)
                return &request.frame;

        return nullptr;
    }

    std::vector<SimPelorandUnit::Request> frames;
};

TEST_F (XPelorandDesignDownloadTest, ADownloadPutsTheDesignOnTheUnitVerifiesItAndKeepsRecordAndCacheFilesInStep)
{
    // 14 sends everything at once; 13 first asks for the unit's netlist and schematic, which
    // differ here (the unit holds another design).
    struct Case { bool force; std::vector<unsigned> commands; };
    const Case cases[] = { { true, concat ({ loadsAll, verifiesAll, finishes }) },
                           { false, concat ({ { 17, 25 }, loadsAll, verifiesAll, finishes }) } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.force ? "14" : "13");
        giveUnitADesign();
        unit->clearReceived();
        auto fresh = std::make_unique<XPelorandDSPDeviceProxy> (unit->identityCopy().release());
        fresh->XobjectInitialize();
        std::swap (proxy, fresh);
        ProxyEventRecorder events (*proxy);
        const auto pushed = design();

        ASSERT_TRUE (download (pushed, c.force));
        pumpMessages();
        EXPECT_EQ (folded (unit->receivedCommands()), c.commands);

        // The unit holds what was pushed and runs it under its new name.
        const auto netlistBytes = std::string (reinterpret_cast<const char*> (pushed.netlist->XgetBuffer()), pushed.netlist->XgetDataSize());
        EXPECT_EQ (unit->blob (SimPelorandUnit::Blob::netlist), netlistBytes);
        EXPECT_EQ (unit->blob (SimPelorandUnit::Blob::schematic), schematicText);
        EXPECT_EQ (unit->netlistInfo().size, 4096u);
        EXPECT_EQ (juce::String (unit->netlistInfo().hash), pushed.netlist->XgetHashText());
        EXPECT_EQ (unit->schematicInfo().hash, SimPelorandUnit::md5 (schematicText));
        EXPECT_EQ (unit->preset (0), pushed.slot (0));
        EXPECT_EQ (unit->preset (2), pushed.slot (2));
        EXPECT_EQ (unit->blob (SimPelorandUnit::Blob::thirdParty),
                   std::string (reinterpret_cast<const char*> (pushed.config->XgetBuffer()), pushed.config->XgetBufferSize()));
        EXPECT_EQ (unit->identityCopy()->deviceName, "Hall");

        // Golden frames: the slot number rides in every preset frame; the mask marks slots 0
        // and 2; the initialise action is 1.
        for (auto& request : unit->received())
            if (request.frame.command >= 44 && request.frame.command <= 48 && request.frame.command % 2 == 0)
                EXPECT_TRUE (request.frame.item == 0 || request.frame.item == 2) << request.frame.command;

        std::string mask (70, '\xFF');
        mask[0] = mask[2] = '\0';
        ASSERT_NE (firstFrame (16), nullptr);
        EXPECT_EQ (firstFrame (16)->payload, SimPelorandWire::cpu (16) + mask);
        EXPECT_EQ (firstFrame (80)->payload, SimPelorandWire::cpu (80) + '\x01');

        // The proxy's images, record and cache files hold the verified design.
        auto kept = record();
        EXPECT_EQ (kept->netlistHash, pushed.netlist->XgetHashText());
        EXPECT_EQ (kept->netlistSize, 4096u);
        EXPECT_EQ (kept->schematicHash, juce::String (SimPelorandUnit::md5 (schematicText)));
        EXPECT_EQ (kept->schematicSize, (juce::uint32) schematicText.size());
        EXPECT_EQ (fileText (cacheFile ("_Schematic.xml")), schematicText);
        EXPECT_EQ (fileText (cacheFile ("_Preset.dat")).substr (2 * XDSPPelorandPreset::C_slotSize, XDSPPelorandPreset::C_slotSize), pushed.slot (2));
        EXPECT_EQ (proxy->XgetReadyStatus(), 1);
        EXPECT_GE (events.count ("i"), 1);
        EXPECT_FALSE (proxy->XisMultiStepBusy());
    }
}

TEST_F (XPelorandDesignDownloadTest, AnUnchangedDesignSendsItsEmptyConfigurationVerifiesItsCountThenMaskNameInitialiseAndTheValueRead)
{
    ASSERT_TRUE (download (design(), true));
    ASSERT_EQ (unit->blob (SimPelorandUnit::Blob::thirdParty)[0], '\x01');
    cacheFile ("_Schematic.xml").deleteFile();
    cacheFile ("_Preset.dat").deleteFile();
    unit->clearReceived();
    proxy->XsetProxyReadyStatus (0);
    ProxyEventRecorder events (*proxy);

    // Slot 2 gone from the design (the unit keeps it, only its mask byte changes); no 3rd-party
    // entries: the unit's configuration is replaced by the empty one (8,192 bytes, count 0,
    // every other byte 0xFF) and read back, so it maps no old names onto the design.
    ASSERT_TRUE (download (design ({ { 0, { 1, 2 } } }, 0), false, "Stage"));
    pumpMessages();
    EXPECT_EQ (folded (unit->receivedCommands()),
               (std::vector<unsigned> { 17, 25, 81, 83, 85, 17, 25, 15, 82, 84, 86, 16, 11, 80, 43, 45, 47 }));
    std::string mask (70, '\xFF');
    mask[0] = '\0';
    EXPECT_EQ (firstFrame (16)->payload, SimPelorandWire::cpu (16) + mask);
    EXPECT_FALSE (unit->preset (2).empty());
    std::string empty (8192, '\xFF');
    empty[0] = '\0';
    EXPECT_EQ (unit->blob (SimPelorandUnit::Blob::thirdParty), empty);
    EXPECT_EQ (fileText (cacheFile ("_3rdParty.dat")), empty);
    EXPECT_EQ (unit->identityCopy()->deviceName, "Stage");
    EXPECT_GE (events.count ("i"), 1);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_FALSE (proxy->XisMultiStepBusy());

    // A changed preset alone: sent with the empty configuration, both read back, then the
    // finish without a netlist run.
    unit->clearReceived();
    ASSERT_TRUE (download (design ({ { 0, { 9, 9 } } }, 0), false));
    EXPECT_EQ (folded (unit->receivedCommands()),
               (std::vector<unsigned> { 17, 25, 44, 46, 48, 81, 83, 85, 17, 25, 15, 43, 45, 47, 82, 84, 86, 16, 11, 80, 43, 45, 47 }));
    EXPECT_EQ (firstFrame (44)->item, 0u);
}

TEST_F (XPelorandDesignDownloadTest, AFailedStepEndsTheDownloadLogsItsTextAndNeverRunsTheNetlist)
{
    // A design with entries (1) or without (0): a unit that refuses or garbles the empty
    // configuration fails the download as one with entries does, and says which it was.
    struct Case { std::function<void()> arrange; const char* logged; bool maskSent; int entries = 1; };
    const Case cases[] = {
        { [this] { unit->script (18, SimBehaviour::result (5)); }, "error updating device Netlist/Schematic!", false },
        { [this] { unit->script (44, SimBehaviour::result (5).afterRequests (1)); }, "error loading preset data for Preset ID:2", false },
        { [this] { unit->script (81, SimBehaviour::result (5)); }, "error updating device 3rd Party Config!", false },
        { [this] { unit->script (81, SimBehaviour::result (5)); },
          "error updating device 3rd Party Config! The unit refused the empty configuration (no 3rd-party entries).", false, 0 },
        { [this] { unit->script (83, SimBehaviour::result (5)); },
          "error updating device 3rd Party Config! The unit refused the empty configuration (no 3rd-party entries).", false, 0 },
        { [this] { unit->damageReads ({ SimPelorandUnit::Blob::netlist }); }, "Netlist verification error", false },
        { [this] { unit->damageReads ({ SimPelorandUnit::Blob::thirdParty }); }, "3rd party config verification error!", false },
        { [this] { unit->damageReads ({ SimPelorandUnit::Blob::thirdParty }); }, "3rd party config verification error!", false, 0 },
        { [this] { unit->script (16, SimBehaviour::result (5)); }, "error loading preset mask", true },
        { [this] { unit->script (80, SimBehaviour::result (5)); }, "error initializing device!", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.logged + juce::String (" with ") + juce::String (c.entries) + " entries");
        unit->damageReads ({});
        unit->clearReceived();
        c.arrange();
        const auto before = logCount (juce::String ("XPelorandDSPDeviceProxy->xloadDeviceNetlistPresetSchematic: ") + c.logged);
        EXPECT_FALSE (download (design ({ { 0, { 1, 2 } }, { 2, { 3 } } }, c.entries), true));
        EXPECT_EQ (logCount (juce::String ("XPelorandDSPDeviceProxy->xloadDeviceNetlistPresetSchematic: ") + c.logged), before + 1);
        EXPECT_FALSE (proxy->XisMultiStepBusy());
        EXPECT_NE (proxy->XgetReadyStatus(), 1);
        EXPECT_EQ (firstFrame (16) != nullptr, c.maskSent);
        EXPECT_EQ (firstFrame (39), nullptr);
    }

    EXPECT_EQ (logCount ("XPelorandService->XloadPresetMaskToDevice: Error writing Preset mask to device!"), 1);
}

TEST_F (XPelorandDesignDownloadTest, AFailedCacheWriteReportsFalseAndLeavesTheRecordsHashes)
{
    // The cache's folder refuses new files: the netlist cache's staging file cannot be made.
    // (The log, in the same folder, is started before.)
    const auto before = record();
    XLogger::Xlog (XLOG_ERROR, "test: the cache folder refuses new files from here");

    {
        TestLockedFolder::Locked locked (cacheFile ("_Netlist.dat").getParentDirectory());
        ASSERT_TRUE (locked.locked());
        EXPECT_FALSE (download (design(), true));
    }

    EXPECT_EQ (logCount ("error saving netlist, schematic, preset or 3rd party config to cache file!"), 1);
    EXPECT_EQ (unit->blob (SimPelorandUnit::Blob::schematic), schematicText);
    EXPECT_EQ (record()->netlistHash, before->netlistHash);
    EXPECT_EQ (record()->schematicHash, before->schematicHash);
    EXPECT_EQ (firstFrame (16), nullptr);
}

TEST_F (XPelorandDesignDownloadTest, ASecondDownloadIsRefusedAndTheVerificationWaitsForARunningCheck)
{
    giveUnitADesign();
    XProxyClock::XScopedManualClock clock;

    // An online check holds the flag while the unit keeps it waiting.
    unit->script (17, SimBehaviour::holdUntilReleased());
    std::thread check ([&] { proxy->XperformRemoteCommand (C_proxyCommandRecheckOnline, {}); });
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));

    // The download waits for the flag; a second one meanwhile is refused at once.
    std::atomic<int> first { -1 };
    std::thread download1 ([&] { first = download (design ({ { 0, { 5, 6 } }, { 2, { 7 } } }), true) ? 1 : 0; });
    ASSERT_TRUE (waitUntil ([] { return XProxyClock::XgetSleeperCount() == 1; }));
    EXPECT_FALSE (download (design(), true));
    EXPECT_EQ (logCount ("a design download of this device runs already!"), 1);

    unit->release();
    check.join();
    const auto checkRequests = unit->receivedCommands().size();
    unit->clearReceived();
    clock.XadvanceMs (20);
    download1.join();

    // The download ran its own verification after the check ended.
    EXPECT_GT (checkRequests, 0u);
    EXPECT_EQ (first.load(), 1);
    EXPECT_EQ (folded (unit->receivedCommands()), concat ({ loadsAll, verifiesAll, finishes }));
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
}

TEST_F (XPelorandDesignDownloadTest, ALoadStaysLoadingThroughTheEndOfARunningCheckAndASkippedOneUntilItsOwnDownloadHasEnded)
{
    giveUnitADesign();
    XPelorandPhysicalDevice live (proxy.get());

    // The unit's online check is under way (its netlist info request held) when the load is
    // pressed: the load waits for it.
    unit->script (17, SimBehaviour::holdUntilReleased());
    std::thread check ([&] { proxy->XperformRemoteCommand (C_proxyCommandRecheckOnline, {}); });
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));
    const auto pushed = design();
    ASSERT_TRUE (live.XstartLoadCommand (*proxy, C_proxyCommandForceLoadDesign, pushed.arguments ("Hall")));
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);

    // The check ends well: the unit is still loading; the download starts, and is held at its
    // first netlist segment.
    unit->script (22, SimBehaviour::holdUntilReleased());
    unit->release();
    check.join();
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    EXPECT_TRUE (proxy->XisDesignLoadRunning());

    // A check asked for meanwhile is skipped (the download holds the unit's design), which is no
    // check: it says so and leaves the unit loading.
    EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandRecheckOnline, {}));
    EXPECT_GE (logCount ("Online checking already in progress! Skip this one."), 1);
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);

    // The download's own end makes it ready, with the design on the unit.
    unit->release();
    ASSERT_TRUE (pumpUntil ([&] { return ! proxy->XisDesignLoadRunning(); }, 20000));
    EXPECT_EQ (proxy->XgetDesignLoad(), XDeviceProxy::XDesignLoad::took);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_EQ (unit->identityCopy()->deviceName, "Hall");
    EXPECT_EQ (record()->localStatusFlags & QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, 0u);

    // A download that fails ends its load with the download-failed bit and no ready status.
    unit->script (18, SimBehaviour::result (5));
    ASSERT_TRUE (live.XstartLoadCommand (*proxy, C_proxyCommandForceLoadDesign, design ({ { 0, { 4 } } }).arguments ("Hall")));
    ASSERT_TRUE (pumpUntil ([&] { return ! proxy->XisDesignLoadRunning(); }, 20000));
    EXPECT_EQ (proxy->XgetDesignLoad(), XDeviceProxy::XDesignLoad::failed);
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    EXPECT_EQ (record()->localStatusFlags & QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, (juce::uint32) QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED);
}
