// The real program with units of each family in processes of their own, over the slow, lossy
// link of a site (SimLinkShape::site: 150 ms ± 50 ms each way, 3 % loss, 1 Mbit/s): the units
// are listed, a design is loaded (also when Load is pressed while a unit's first full read still
// runs) and the project shown online only once every unit holds its whole design, a value goes
// both ways, a unit killed and started again comes back, a Varnel load whose link the unit ends
// after one of its requests starts again and ends well, and a unit killed during its download
// makes the load report that it failed. Each step has a stated time; the measured times and the
// link's counts are printed.

#include <gtest/gtest.h>

#include "model/core/XNamedComponent.h"
#include "model/devices/XBrimcastelDSPDevice.h"
#include "net/units/CrossProcessBrimcastel.h"
#include "net/units/CrossProcessPelorand.h"
#include "net/units/CrossProcessVarnel.h"
#include "support/TestProcess.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (XSlowLinkGui);

namespace XSlowLinkGuiTestDetail
{
    using namespace CrossProcessFixtures;
    using Clock = std::chrono::steady_clock;

    /** The steps of a test with their stated times: each measured, printed and held to it. */
    class Steps
    {
    public:
        explicit Steps (const char* familyName) : family (familyName) {}

        void begin (const std::string& name, int limitSeconds)
        {
            step = name;
            limit = limitSeconds;
            began = Clock::now();
        }

        /** The time of the step begun last, in seconds; the test fails when it is over the limit. */
        double end()
        {
            const double seconds = std::chrono::duration<double> (Clock::now() - began).count();
            std::printf ("[ slow link ] %s: %s took %.1f s (stated %d s)\n", family, step.c_str(), seconds, limit);
            std::fflush (stdout);
            EXPECT_LE (seconds, limit) << step;
            return seconds;
        }

        int limitMs() const { return limit * 1000; }

    private:
        const char* family;
        std::string step;
        int limit = 0;
        Clock::time_point began;
    };

    /** What sets one family's test apart. The unit log lines name the program's requests: its
        first of a unit, the first of its full read when the unit comes online, and one of a
        design's transfer. */
    struct Family
    {
        const char* name;
        const char* model;
        unsigned long long firstID;
        std::function<ReportedIdentity (const SimUnitProcess&)> reportedBy;
        std::string firstRequest, fullReadRequest, downloadRequest;
        /** Whether a unit's design summary (SimDesignSummary) holds a design at all, and no
            transfer is left open. */
        std::function<bool (const std::string&)> holdsADesign;
        /** Whether the unit comes back with its state (Brimcastel: the certificate the program
            pinned) rather than as a unit reset on site, with no design. */
        bool restartsWithState = false;
        /** Readies the project for the value step before the first load (Varnel: a level module). */
        std::function<void (XProjectContainer&)> prepare;
        /** A value written in the program reaches the first unit, and one set on the unit
            reaches the program, each within the time. */
        std::function<void (StartedApplication&, XProjectContainer&, SimUnitProcess&, int timeoutMs)> valueBothWays;
        /** Whether the program may learn a value set on the unit only from reads of the unit's
            values (Varnel: a level's gain is not pushed). The periodic read is then on from the
            first value step to the end: turned on just before it is needed, its first read could
            come a minute later, as a proxy's countdown is re-randomised over 60 s while the
            setting is off. */
        bool learnsValuesByReading = false;
        /** A request every load of the family sends whose link the unit ends (as one restarting
            just then) in one load: the load starts again from its first step; empty: none. */
        std::string linkEndedInLoad = {};
    };

    /** What each unit holds of a design once the load is shown done, to be compared with what it
        holds once every transfer has long ended. */
    using Designs = std::vector<std::string>;

    Designs designsOf (const std::vector<SimUnitProcess*>& units)
    {
        Designs designs;

        for (auto* unit : units)
            designs.push_back (unit->design (true));

        return designs;
    }

    /** Starts a killed unit again: with its state, or as a unit reset on site (same ID, no
        state, no design). */
    bool startAgain (SimUnitProcess& unit, bool withState)
    {
        unit.kill();

        if (! withState)
            std::remove (unit.statePath.c_str());

        return unit.start();
    }

    /** Presses Load (the list accepted as it stands) and waits until the project is shown online;
        what each unit holds then. */
    Designs loadAndWait (StartedApplication& started, const juce::File& file, const std::vector<SimUnitProcess*>& units, Steps& steps)
    {
        pressLoad (started, file);
        EXPECT_TRUE (pumpUntil ([&] { return loadEnded (started); }, steps.limitMs())) << "the load did not end\n" << programLog();
        steps.end();
        EXPECT_TRUE (started.controller().projectEditorPanel->online);
        return designsOf (units);
    }

    /** Whether every unit held, when the project was shown online, its whole design: what it
        held then is what it holds once the load's transfers have long ended, and that is a
        design with no transfer open. Each unit that did not is added to the list. */
    void checkWholeDesigns (const Family& family, const Designs& whenShownOnline, const std::vector<SimUnitProcess*>& units,
                            const char* load, std::vector<std::string>& notWhole)
    {
        const auto now = designsOf (units);

        for (size_t i = 0; i < units.size(); ++i)
        {
            const bool whole = whenShownOnline[i] == now[i] && family.holdsADesign (now[i]);

            if (! whole)
            {
                notWhole.push_back (std::string (load) + ": unit " + units[i]->address() + " held \"" + whenShownOnline[i]
                                    + "\" when the project was shown online, and holds \"" + now[i] + "\"");
                std::cout << "[ slow link ] " << family.name << ": " << notWhole.back() << std::endl;
            }
        }
    }

    void run (const Family& family)
    {
        Steps steps (family.name);
        const auto began = Clock::now();
        SimUnitNamespaces namespaces (SimLinkShape::site());
        SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
        ProgramOnLink started;
        ASSERT_NO_FATAL_FAILURE (startProgram (started));
        const auto& link = *namespaces.forwarder();
        std::cout << "[ slow link ] " << family.name << ": " << link.shape.describe() << std::endl;

        // Units not holding their whole design when the project was shown online, across loads.
        std::vector<std::string> notWhole;
        SimUnitProcess first (namespaces, family.name, family.firstID, family.model);
        SimUnitProcess second (namespaces, family.name, family.firstID + 1, family.model);
        const std::vector<SimUnitProcess*> units { &first, &second };

        //==============================================================================
        // 1. Both are listed with what they report of themselves.
        steps.begin ("units listed", 60);
        ASSERT_TRUE (first.start()) << first.output();
        ASSERT_TRUE (second.start()) << second.output();
        std::vector<XNVDeviceGUIComponent*> tiles;
        ASSERT_NO_FATAL_FAILURE (expectListed (started, units, family.reportedBy, family.firstRequest, tiles));
        steps.end();

        auto* project = projectFromTiles (started, { tiles[0], tiles[1] });
        ASSERT_NE (project, nullptr);
        ASSERT_EQ (project->children.size(), 2);

        if (family.prepare != nullptr)
            family.prepare (*project);

        const auto file = started.work.child ("slow.pjxml");

        //==============================================================================
        // 2. Loaded: the project is shown online only once both units hold their whole design.
        steps.begin ("first load", 150);
        const auto firstLoad = loadAndWait (started, file, units, steps);
        ASSERT_FALSE (::testing::Test::HasFatalFailure());

        //==============================================================================
        // 3. A value both ways.
        std::optional<PeriodicValueRead> periodicRead;

        if (family.learnsValuesByReading)
            periodicRead.emplace();

        steps.begin ("value both ways", 40);
        ASSERT_NO_FATAL_FAILURE (family.valueBothWays (started, *project, first, steps.limitMs() / 2));
        steps.end();
        checkWholeDesigns (family, firstLoad, units, "first load", notWhole);

        //==============================================================================
        // 4. Killed, the unit shows offline; started again (as a unit reset on site, with no
        // design; a Brimcastel unit with its state, whose certificate the program pinned), it
        // is online again; Load pressed while its first full read still runs: the project is
        // shown online only once every unit holds its whole design.
        ASSERT_TRUE (goOffline (started));
        auto* live = liveUnit (first.deviceID);
        steps.begin ("killed unit shown offline", 45);
        first.kill();
        EXPECT_TRUE (pumpUntil ([&] { return ! live->XisUnitOnline(); }, steps.limitMs())) << programLog();
        steps.end();

        steps.begin ("unit started again, its full read begun", 60);
        const int fullReads = first.logCount (family.fullReadRequest);
        ASSERT_TRUE (startAgain (first, family.restartsWithState)) << first.output();
        EXPECT_TRUE (first.waitForLogPumping (family.fullReadRequest, steps.limitMs(), fullReads + 1)) << first.log() << programLog();
        steps.end();

        steps.begin ("load pressed during the full read", 150);
        const auto secondLoad = loadAndWait (started, file, units, steps);
        EXPECT_TRUE (live->XisUnitOnline());
        // Time for any transfer still going on to end before what the units hold is compared.
        steps.begin ("value both ways after the second load", 40);
        ASSERT_NO_FATAL_FAILURE (family.valueBothWays (started, *project, first, steps.limitMs() / 2));
        steps.end();
        checkWholeDesigns (family, secondLoad, units, "load pressed during the full read", notWhole);

        //==============================================================================
        // 4b. The unit ends its link after a request of the next load (as one restarting just
        // then): the load starts again from its first step on a new link and ends as any does.
        if (! family.linkEndedInLoad.empty())
        {
            ASSERT_TRUE (goOffline (started));
            ASSERT_TRUE (first.command ("close " + family.linkEndedInLoad));
            ASSERT_TRUE (first.waitForLogPumping ("command close " + family.linkEndedInLoad));
            const int restarts = countOccurrences (programLog(), "ended the link during the load: the load starts again from its first step");
            steps.begin ("a load whose link the unit ends, started again", 150);
            const auto restartedLoad = loadAndWait (started, file, units, steps);
            EXPECT_EQ (countOccurrences (programLog(), "ended the link during the load: the load starts again from its first step"), restarts + 1)
                << programLog();
            steps.begin ("value both ways after the load started again", 40);
            ASSERT_NO_FATAL_FAILURE (family.valueBothWays (started, *project, first, steps.limitMs() / 2));
            steps.end();
            checkWholeDesigns (family, restartedLoad, units, "a load whose link the unit ended", notWhole);
        }

        //==============================================================================
        // 5. A unit killed during its download: the load is reported failed, naming the unit,
        // and the project is not shown online.
        // Load is pressed once the program has reached the unit's new process (its full read
        // begun): pressed in the instant of a restart, before the program can know of it, the
        // load's first request may go over the link the old process had, and the load is
        // rightly reported failed before it sends anything.
        ASSERT_TRUE (goOffline (started));
        first.kill();
        EXPECT_TRUE (pumpUntil ([&] { return ! live->XisUnitOnline(); }, 60000)) << programLog();
        const int fullReadsBefore = first.logCount (family.fullReadRequest);
        ASSERT_TRUE (startAgain (first, family.restartsWithState)) << first.output();
        EXPECT_TRUE (pumpUntil ([&] { return live->XisUnitOnline(); }, 60000)) << programLog();
        EXPECT_TRUE (first.waitForLogPumping (family.fullReadRequest, 60000, fullReadsBefore + 1)) << first.log() << programLog();
        const int downloads = first.logCount (family.downloadRequest);
        const int boxes = (int) started.boxes.requests.size();
        auto* firstDevice = dynamic_cast<XNamedComponent*> (project->children[0]);
        ASSERT_NE (firstDevice, nullptr);
        const auto deviceName = firstDevice->name;
        steps.begin ("unit killed during its download, the load reported failed", 60);
        pressLoad (started, file);
        ASSERT_TRUE (first.waitForLogPumping (family.downloadRequest, steps.limitMs(), downloads + 1)) << first.log() << programLog();
        first.kill();
        const auto named = [&]
        {
            for (size_t i = (size_t) boxes; i < started.boxes.requests.size(); ++i)
                if (started.boxes.requests[i].message.contains (deviceName) || started.boxes.requests[i].message.contains (first.address()))
                    return true;

            return false;
        };
        const bool reported = pumpUntil ([&] { return loadEnded (started) && named(); }, steps.limitMs());
        const bool shownOnline = loadEnded (started) && started.controller().projectEditorPanel->online;

        EXPECT_TRUE (reported) << "a load whose unit was killed during its download was not reported failed within "
                               << steps.limitMs() / 1000 << " s, " << (shownOnline ? "shown online" : "still running") << "\n"
                               << programLog();
        steps.end();
        EXPECT_FALSE (shownOnline);

        std::cout << "[ slow link ] " << family.name << ": link " << link.describeCounts() << "; whole test "
                  << std::chrono::duration_cast<std::chrono::seconds> (Clock::now() - began).count() << " s" << std::endl;

        EXPECT_TRUE (notWhole.empty()) << notWhole.size() << " unit(s) did not hold their whole design when the project was shown online";
    }

    //==============================================================================
    /** The level module the Varnel test adds to its first device. */
    XDSPModuleComponent* varnelLevel = nullptr;

    const Family varnel {
        "varnel", CrossProcessVarnel::C_model, 0x001C2A0A5101ull, CrossProcessVarnel::reportedBy, "control DevInfo",
        "control GetFileInfo", "control Upload",
        [] (const std::string& design) { return design.find ("/Dev/Netlist ") != std::string::npos && design.find ("/Dev/Schematic ") != std::string::npos; },
        false,
        [] (XProjectContainer& project)
        {
            auto* device = dynamic_cast<XVarnelDSPDevice*> (project.children[0]);
            ASSERT_NE (device, nullptr);
            varnelLevel = ProjectWindowFixtures::addLevel (*device);
            ASSERT_NE (varnelLevel, nullptr);
        },
        [] (StartedApplication& started, XProjectContainer& project, SimUnitProcess& unit, int timeoutMs)
        {
            using namespace CrossProcessVarnel;
            auto* device = dynamic_cast<XVarnelDSPDevice*> (project.children[0]);
            ASSERT_NE (device, nullptr);
            ASSERT_NE (varnelLevel, nullptr);
            Mouse mouse;
            GainDial gain;
            ASSERT_NO_FATAL_FAILURE (openGainDial (mouse, *started.controller().projectEditorPanel, *device, *varnelLevel, gain));
            auto* gainDial = gain.dial;
            auto* parameters = gain.parameters;
            const auto& target = gain.target;

            // Typed into the dial: the unit holds it within the time.
            static int dB = -5;
            --dB;
            AppFixtures::regainWindowFocus (*gainDial);
            ASSERT_NO_FATAL_FAILURE (ProjectWindowFixtures::typeInto (mouse, *gainDial->valueLabel, juce::String (dB)));
            const auto held = "value " + target + " " + std::to_string (dB * 10);
            EXPECT_TRUE (pumpUntil ([&] { return unit.command ("value " + target) && unit.waitForLogPumping (held, 300); }, timeoutMs))
                << unit.log() << programLog();

            // Set on the unit: the dial shows it within the time (through a periodic read of the
            // unit's values: a level's gain is not pushed).
            const int set = dB * 10 - 150;
            unit.command ("set " + target + " " + std::to_string (set));
            EXPECT_TRUE (pumpUntil ([&] { return gainDial->XgetShownValue() == set; }, timeoutMs))
                << gainDial->valueLabel->getText() << "\n" << unit.log() << programLog();

            auto* closeButton = parameters->XgetTitleBar()->buttons[QUELTO_TITLE_BUTTON_CLOSE].get();
            ASSERT_NE (closeButton, nullptr);
            mouse.click (*closeButton);
            EXPECT_TRUE (pumpUntil ([&] { return parameters->hidden; }));
        },
        true,
        // Every load sends the project groups.
        "/Dev/GroupID",
    };

    const Family pelorand {
        "pelorand", CrossProcessPelorand::C_model, 0x001C2A0B5101ull, CrossProcessPelorand::reportedBy, "udp command 14 ",
        "tcp command 17 ", "tcp command 22 ",
        [] (const std::string& design)
        {
            // What the unit reports of its netlist and schematic is written last: size 0 while a
            // load runs, 4294967295 when it holds none.
            for (const auto* info : { "netlist info ", "schematic info " })
            {
                const auto at = design.find (info);

                if (at == std::string::npos || design.compare (at + std::strlen (info), 2, "0 ") == 0
                    || design.compare (at + std::strlen (info), 11, "4294967295 ") == 0)
                    return false;
            }

            return design.find ("open transfers 0") != std::string::npos;
        },
        false, {},
        [] (StartedApplication&, XProjectContainer&, SimUnitProcess& unit, int timeoutMs)
        {
            using namespace CrossProcessPelorand;
            DSPChannel channel (unit, {});
            ASSERT_TRUE (channel.proxy);
            static int value = -1200;
            --value;
            EXPECT_TRUE (channel.writeAndRead (value, timeoutMs)) << unit.log() << programLog();
            // Set on the unit, its push is one datagram, which this link may lose, and a read of
            // all values cannot bring it (the address is none of the design's): set again, a
            // fixed number of times, until the program shows it.
            const auto shown = [&] { return channel.proxy->XgetCachedValue() == juce::var (value - 100); };
            const auto attemptMs = juce::jmax (3000, timeoutMs / 5);

            for (int attempt = 0; attempt < 5 && ! shown(); ++attempt)
                pumpUntil ([&] { return shown(); }, unit.command ("set " + channel.target + " " + std::to_string (value - 100)) ? attemptMs : 0);

            EXPECT_TRUE (shown()) << "five pushes of " << value - 100 << " never reached the program\n" << unit.log();
        },
        false,
    };

    const Family brimcastel {
        "brimcastel", CrossProcessBrimcastel::C_model, 0x001C2A0D5101ull,
        [] (const SimUnitProcess& unit) -> ReportedIdentity
        {
            // The family's identity has no firmware version of its own to compare.
            return { "Unit " + juce::String (unit.address()), CrossProcessBrimcastel::C_model, juce::String (unit.address()),
                     identityOf (*liveUnit (unit.deviceID)).version };
        },
        "https GET /system/device.info", "https GET /system/device.info", "https POST /files/",
        [] (const std::string& design) { return design.find ("/index.html ") != std::string::npos; }, true, {},
        [] (StartedApplication&, XProjectContainer&, SimUnitProcess& unit, int timeoutMs)
        {
            using namespace CrossProcessBrimcastel;
            auto proxy = proxyOf (unit.deviceID);
            ASSERT_TRUE (proxy);
            static double value = -6;
            value -= 1;
            write (*proxy, value);
            EXPECT_TRUE (unitHolds (unit, juce::String (value), timeoutMs)) << unit.log() << programLog();
            // Set on the unit, it comes over the unit's event stream, which over this link arrives
            // in other pieces than the events (it does over the veth link).
            unit.command (std::string ("set ") + C_target + " " + juce::String (value - 10).toStdString());

            EXPECT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue().toString() == juce::String (value - 10); }, timeoutMs))
                << unit.log() << programLog();
        },
    };
}

using namespace XSlowLinkGuiTestDetail;

TEST (XSlowLinkGui, VarnelUnitsAreListedLoadedOnlyWhenWholeFollowAGainComeBackAndReportADownloadCutShort)
{
    run (varnel);
}

TEST (XSlowLinkGui, PelorandUnitsAreListedLoadedOnlyWhenWholeFollowAValueComeBackAndReportADownloadCutShort)
{
    run (pelorand);
}

TEST (XSlowLinkGui, BrimcastelUnitsAreListedLoadedOnlyWhenWholeFollowAValueComeBackAndReportADownloadCutShort)
{
    run (brimcastel);
}
