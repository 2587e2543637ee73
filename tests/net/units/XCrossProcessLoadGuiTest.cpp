// The real program, started as its entry starts it, loads designs to units that run as processes
// of their own across a real link, and a load is over only when each unit's own download has
// ended: a check of the unit meanwhile does not put the project online, a unit killed halfway
// through its netlist ends the load with its name and takes the design once it is back, and
// the exit asks first while a unit is still taking its design. The units hold the download
// halfway where the test needs it ("hold" on their control input) and report it in their log.

#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "net/units/CrossProcessFixtures.h"
#include "services/XLabelText.h"
#include "support/TestProcess.h"

using namespace CrossProcessFixtures;

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (XCrossProcessLoadGui);

namespace XCrossProcessLoadGuiDetail
{
    constexpr const char* C_pelorandModel = "GENERIC_PELORAND_DSP_UNIT";
    constexpr const char* C_varnelModel = "GENERIC_VARNEL_DSP";

    /** Where each family's unit holds a load halfway through its netlist: the Pelorand unit at
        its sixth netlist segment, the Varnel unit at the netlist's upload. */
    constexpr const char* C_pelorandNetlistHold = "hold 22 5";
    constexpr const char* C_varnelNetlistHold = "hold /Dev/Netlist";

    /** The units, started, listed and made into the project shown (one device each, mapped). */
    struct Site
    {
        Site (SimUnitNamespaces& namespaces, StartedApplication& program, const std::vector<std::pair<const char*, unsigned long long>>& families)
            : started (program)
        {
            for (auto& [family, id] : families)
                units.push_back (std::make_unique<SimUnitProcess> (namespaces, family, id,
                                                                   std::string (family) == "varnel" ? C_varnelModel : C_pelorandModel));
        }

        /** Starts the units and makes the project of their tiles; call it within
            ASSERT_NO_FATAL_FAILURE. */
        void make()
        {
            juce::Array<XNVDeviceGUIComponent*> tiles;

            for (auto& unit : units)
            {
                ASSERT_TRUE (unit->start()) << unit->output();
                tiles.add (waitForOnlineTile (started, unit->deviceID));
                ASSERT_NE (tiles.getLast(), nullptr) << programLog() << unit->log();
            }

            project = projectFromTiles (started, tiles);
            ASSERT_NE (project, nullptr);
            ASSERT_EQ (project->children.size(), (int) units.size());
        }

        XDeviceProxy* proxyOf (size_t unit) const { return liveUnit (units[unit]->deviceID)->XgetDeviceProxy(); }

        /** The units as the program names them to the user. */
        juce::StringArray names() const
        {
            juce::StringArray all;

            for (auto& unit : units)
                all.add (liveUnit (unit->deviceID)->XgetNameAndAddress());

            return all;
        }

        /** Each unit holds its netlist transfer halfway; the load is started and the test
            returns once every unit holds it there. Call it within ASSERT_NO_FATAL_FAILURE. */
        void loadHeldHalfway (const juce::File& projectFile);

        StartedApplication& started;
        std::vector<std::unique_ptr<SimUnitProcess>> units;
        XProjectContainer* project = nullptr;
    };

    XProjectEditorPanel& projectWindow (StartedApplication& started) { return *started.controller().projectEditorPanel; }

    bool overlayShown (XProjectEditorPanel& window) { return window.preparingLabel.getParentComponent() == &window; }

    /** Presses Load and accepts the go-online list; returns once the units are watched, the
        load under way. */
    void startLoad (StartedApplication& started, const juce::File& projectFile)
    {
        pressLoad (started, projectFile);
        ASSERT_FALSE (::testing::Test::HasFailure());
        ASSERT_TRUE (pumpUntil ([&] { return projectWindow (started).monitoring; }));
    }

    void Site::loadHeldHalfway (const juce::File& projectFile)
    {
        for (auto& unit : units)
            ASSERT_TRUE (unit->command (unit->family == "varnel" ? C_varnelNetlistHold : C_pelorandNetlistHold));

        ASSERT_NO_FATAL_FAILURE (startLoad (started, projectFile));

        for (auto& unit : units)
            ASSERT_TRUE (unit->waitForLogPumping ("held 1", scaledWait (30000))) << unit->log() << programLog();
    }

    /** The boxes shown since `from`, as "title|message". */
    juce::StringArray boxesSince (StartedApplication& started, size_t from)
    {
        juce::StringArray shown;

        for (auto i = from; i < started.boxes.requests.size(); ++i)
            shown.add (started.boxes.requests[i].title + "|" + started.boxes.requests[i].message);

        return shown;
    }
}

using namespace XCrossProcessLoadGuiDetail;

TEST (XCrossProcessLoadGui, ACheckOfAPelorandUnitDuringItsDownloadLeavesTheProjectLoadingUntilTheUnitHoldsItsWholeDesign)
{
    SimUnitNamespaces namespaces;
    SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
    ProgramOnLink started;
    ASSERT_NO_FATAL_FAILURE (startProgram (started));
    Site site (namespaces, started, { { "pelorand", 0x001C2A0B1E01ull } });
    ASSERT_NO_FATAL_FAILURE (site.make());
    auto& unit = *site.units[0];
    auto& window = projectWindow (started);

    // The load is under way, the unit held halfway through the netlist.
    ASSERT_TRUE (unit.command (C_pelorandNetlistHold));
    ASSERT_NO_FATAL_FAILURE (startLoad (started, started.work.child ("check.pjxml")));
    ASSERT_TRUE (unit.waitForLogPumping ("held 1", scaledWait (30000))) << unit.log() << programLog();

    // A check of the unit asked for meanwhile (the download holds the unit: it is skipped).
    std::atomic<bool> checked { false };
    ASSERT_TRUE (site.proxyOf (0)->XprocessRemoteCommandThen (C_proxyCommandRecheckOnline, {}, [&checked] (bool) { checked = true; }));
    ASSERT_TRUE (pumpUntil ([&] { return checked.load(); }, scaledWait (20000)));
    ASSERT_TRUE (messageLoopRuns());

    // The project is still loading: not online control on a unit that has half its netlist.
    EXPECT_TRUE (window.monitoring);
    EXPECT_TRUE (overlayShown (window));
    EXPECT_NE (site.proxyOf (0)->XgetReadyStatus(), 1);

    // Released, the unit takes the rest; the load ends with the unit holding the whole design.
    ASSERT_TRUE (unit.command ("release"));
    ASSERT_TRUE (pumpUntil ([&] { return loadEnded (started); }, scaledWait (60000))) << unit.log() << programLog();
    EXPECT_TRUE (window.online);
    EXPECT_EQ (site.proxyOf (0)->XgetReadyStatus(), 1);
    EXPECT_EQ (site.proxyOf (0)->XgetDesignLoad(), XDeviceProxy::XDesignLoad::took);

    for (const auto* line : { "tcp command 24 ", "tcp command 32 ", "tcp command 11 ", "tcp command 80 " })
        EXPECT_TRUE (unit.waitForLogPumping (line)) << line << unit.log();

    EXPECT_TRUE (goOffline (started));
}

TEST (XCrossProcessLoadGui, UnitsKilledHalfwayThroughTheirNetlistEndTheLoadWithTheirNamesAndTakeTheDesignOnceBack)
{
    SimUnitNamespaces namespaces;
    SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
    ProgramOnLink started;
    ASSERT_NO_FATAL_FAILURE (startProgram (started));
    Site site (namespaces, started, { { "pelorand", 0x001C2A0B2E01ull }, { "varnel", 0x001C2A0A2E02ull } });
    ASSERT_NO_FATAL_FAILURE (site.make());
    auto& window = projectWindow (started);
    auto& pelorand = *site.units[0];
    auto& varnel = *site.units[1];
    const auto names = site.names();

    // Both hold their netlist transfer halfway, and are killed there.
    ASSERT_NO_FATAL_FAILURE (site.loadHeldHalfway (started.work.child ("killed.pjxml")));
    const auto before = started.boxes.requests.size();
    pelorand.kill();
    varnel.kill();

    // The closed links end both downloads: the load ends without a time-out, names both units
    // once, finishes the devices it prepared and leaves the project in design mode.
    ASSERT_TRUE (pumpUntil ([&] { return ! window.monitoring && ! window.online; }, scaledWait (60000))) << programLog();
    EXPECT_FALSE (overlayShown (window));
    const auto shown = boxesSince (started, before);
    ASSERT_EQ (shown.size(), 1) << shown.joinIntoString ("\n");
    EXPECT_TRUE (shown[0].startsWith ("Warning Detected.|These devices did not take their design:")) << shown[0];

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_TRUE (shown[0].contains ("\n" + names[i])) << shown[0];
        EXPECT_EQ (site.proxyOf ((size_t) i)->XgetDesignLoad(), XDeviceProxy::XDesignLoad::failed);
        EXPECT_NE (site.proxyOf ((size_t) i)->XgetDeviceIDSnapshot()->localStatusFlags & QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, 0u);
    }

    EXPECT_TRUE (window.preProcessedDevices.isEmpty());
    EXPECT_TRUE (messageLoopRuns());

    // Started again (with what they had saved of the half design), they are back once the
    // program talks to them again on their control channel; then they are loaded again.
    for (auto* unit : { &pelorand, &varnel })
    {
        const std::string request = unit == &pelorand ? "tcp command" : "control ";
        const int seen = unit->logCount (request);
        ASSERT_TRUE (unit->start()) << unit->output();
        ASSERT_TRUE (unit->waitForLogPumping (request, scaledWait (60000), seen + 1)) << unit->log() << programLog();
        ASSERT_TRUE (pumpUntil ([&] { return liveUnit (unit->deviceID)->XisUnitOnline(); }, scaledWait (30000))) << programLog();
    }

    goOnline (started, started.work.child ("killed.pjxml"), {}, scaledWait (90000));
    ASSERT_FALSE (::testing::Test::HasFailure()) << pelorand.log() << varnel.log() << programLog();

    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (site.proxyOf (i)->XgetDesignLoad(), XDeviceProxy::XDesignLoad::took);
        EXPECT_EQ (site.proxyOf (i)->XgetReadyStatus(), 1);
        EXPECT_EQ (site.proxyOf (i)->XgetDeviceIDSnapshot()->localStatusFlags & QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, 0u);
    }

    EXPECT_TRUE (pelorand.waitForLogPumping ("tcp command 24 ")) << pelorand.log();
    EXPECT_TRUE (varnel.waitForLogPumping ("control Run /Dev/NetlistRun")) << varnel.log();
    EXPECT_TRUE (goOffline (started));
}

TEST (XCrossProcessLoadGui, TheExitAsksWhileUnitsStillTakeTheirDesignNamingThemAndExitingAnywayLogsThem)
{
    SimUnitNamespaces namespaces;
    SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
    ProgramOnLink started;
    ASSERT_NO_FATAL_FAILURE (startProgram (started));
    Site site (namespaces, started, { { "pelorand", 0x001C2A0B3E01ull }, { "varnel", 0x001C2A0A3E02ull } });
    ASSERT_NO_FATAL_FAILURE (site.make());
    auto& window = projectWindow (started);
    const auto names = site.names();
    ASSERT_NO_FATAL_FAILURE (site.loadHeldHalfway (started.work.child ("exit.pjxml")));

    // Back to design mode while the units really load: the question says they go on loading.
    auto before = started.boxes.requests.size();
    started.boxes.answer (1);
    Mouse mouse;
    mouse.click (window.XgetProjectTitleBar()->switchButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! window.online; }));
    auto shown = boxesSince (started, before);
    ASSERT_EQ (shown.size(), 1) << shown.joinIntoString ("\n");
    EXPECT_TRUE (shown[0].contains ("device will still continue to load at background")) << shown[0];

    // File > Exit: asked first, naming both units; No keeps the program and its project.
    const auto exitItem = XLabelText::XgetLabel (14);
    juce::String failure;
    before = started.boxes.requests.size();
    started.boxes.answer (0);
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 0, { exitItem }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.size() > before; }));
    shown = boxesSince (started, before);
    ASSERT_EQ (shown.size(), 1) << shown.joinIntoString ("\n");
    EXPECT_TRUE (shown[0].contains ("still taking their design")) << shown[0];
    EXPECT_TRUE (shown[0].contains ("left with part of a design")) << shown[0];

    for (const auto& name : names)
        EXPECT_TRUE (shown[0].contains ("\n" + name)) << name << "\n" << shown[0];

    EXPECT_EQ (started.boxes.requests.back().kind, XMessageBoxRequest::Kind::yesNo);
    ASSERT_TRUE (messageLoopRuns());
    EXPECT_FALSE (started.window().XisExitApproved());
    EXPECT_NE (started.controller().projectContainer, nullptr);
    EXPECT_EQ (programLogCount ("left with part of a design"), 0);

    // Exit again, Yes: the program ends, and its log names the units cut halfway.
    before = started.boxes.requests.size();
    started.boxes.answer (1);
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 0, { exitItem }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); })) << boxesSince (started, before).joinIntoString ("\n");
    const juce::String logged ("Zudazev->XcheckAndPrepareToExitApplication: exiting while a load runs; left with part of a design: ");
    ASSERT_EQ (programLogCount (logged), 1) << programLog();
    const auto line = programLog().fromFirstOccurrenceOf (logged, false, false).upToFirstOccurrenceOf ("\n", false, false);

    for (const auto& name : names)
        EXPECT_TRUE (line.contains (name)) << name << "\n" << line;

    // The units are let go before the program ends.
    for (auto& unit : site.units)
        unit->kill();
}
