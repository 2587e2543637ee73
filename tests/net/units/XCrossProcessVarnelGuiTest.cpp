// The real program, started as its entry starts it, works with Varnel units that run as
// processes of their own in another network namespace, over a real veth link and on the
// family's own ports: it lists them, makes a project of one and maps a palette device to the
// other, loads the design, follows a gain both ways, takes a killed unit back once it runs
// again and gets over a unit whose control channel misbehaves or whose datagrams are no
// messages. What each unit received is judged from its own log.

#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "net/units/CrossProcessVarnel.h"
#include "support/TestProcess.h"

using namespace CrossProcessVarnel;

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (XCrossProcessVarnelGui);

TEST (XCrossProcessVarnelGui, UnitsOfTheirOwnAreListedTakeTheDesignFollowAGainAndComeBackAfterAKill)
{
    SimUnitNamespaces namespaces;
    SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
    ProgramOnLink started;
    ASSERT_NO_FATAL_FAILURE (startProgram (started));
    auto& controller = started.controller();

    SimUnitProcess first (namespaces, "varnel", 0x001C2A0A0E01ull, C_model);
    SimUnitProcess second (namespaces, "varnel", 0x001C2A0A0E02ull, C_model);
    ASSERT_TRUE (first.start()) << first.output();
    ASSERT_TRUE (second.start()) << second.output();

    //==============================================================================
    // 1. Both are listed with what they report of themselves.
    SimUnitProcess* units[2] = { &first, &second };
    std::vector<XNVDeviceGUIComponent*> tiles;
    ASSERT_NO_FATAL_FAILURE (expectListed (started, { &first, &second }, reportedBy, "control DevInfo", tiles));

    //==============================================================================
    // 2. A project of the first unit's tile, a level module in its device's design; and a
    // Varnel DSP device from the palette, mapped to the second unit from its block's menu.
    auto* project = projectFromTiles (started, { tiles[0] });
    ASSERT_NE (project, nullptr);
    ASSERT_EQ (project->children.size(), 1);
    auto* device = dynamic_cast<XVarnelDSPDevice*> (project->children[0]);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->mappedUnit, liveUnit (first.deviceID));
    auto* level = ProjectWindowFixtures::addLevel (*device);
    ASSERT_NE (level, nullptr);

    auto& window = *controller.projectEditorPanel;
    PlacedDevice placement;
    ASSERT_NO_FATAL_FAILURE (placeAndMapFromPalette (started, *project, ProjectWindowFixtures::varnelDSPID, second.deviceID, placement));
    ASSERT_NE (dynamic_cast<XVarnelDSPDevice*> (placement.device), nullptr);

    //==============================================================================
    // 3. Loaded: both units take their design (named after their devices) and the project
    // reaches online control.
    const auto rows = goOnline (started, started.work.child ("cross.pjxml"));
    ASSERT_FALSE (::testing::Test::HasFailure()) << first.log() << programLog();
    EXPECT_EQ (rows.size(), 2) << rows.joinIntoString ("\n");

    for (auto* unit : units)
    {
        SCOPED_TRACE (unit->address());
        EXPECT_TRUE (unit->waitForLogPumping ("control Upload /Dev/Netlist")) << unit->log();
        EXPECT_EQ (liveUnit (unit->deviceID)->XgetDeviceProxy()->XgetReadyStatus(), 1);
    }

    first.command ("value /Dev/Name");
    EXPECT_TRUE (first.waitForLogPumping ("value /Dev/Name " + device->name.toStdString())) << first.log();

    //==============================================================================
    // 4. The level's gain, from its parameter window: set in the program, it reaches the
    // unit; set on the unit, it reaches the program.
    Mouse mouse;
    GainDial gainView;
    ASSERT_NO_FATAL_FAILURE (openGainDial (mouse, window, *device, *level, gainView));
    auto* parameters = gainView.parameters;
    auto* gainDial = gainView.dial;
    const auto target = gainView.target;
    auto* box = gainView.box;

    // Typed into the dial's value; its window takes the focus back first (the label's editor
    // goes as soon as its window loses the focus).
    const auto typeGain = [&] (const juce::String& text)
    {
        AppFixtures::regainWindowFocus (*gainDial);
        ProjectWindowFixtures::typeInto (mouse, *gainDial->valueLabel, text);
    };

    ASSERT_NO_FATAL_FAILURE (typeGain ("-10"));
    EXPECT_TRUE (first.waitForLogPumping ("control Set " + target)) << first.log();
    first.command ("value " + target);
    EXPECT_TRUE (first.waitForLogPumping ("value " + target + " -100")) << first.log();

    {
        // Set on the unit, the gain reaches the program through a read of the unit's values.
        const PeriodicValueRead read;
        first.command ("set " + target + " -250");
        EXPECT_TRUE (pumpUntil ([&] { return gainDial->XgetShownValue() == -250 && gainDial->valueLabel->getText().startsWith ("-25.0"); }, scaledWait (15000)))
            << gainDial->valueLabel->getText() << "\n" << first.log() << programLog();
    }

    //==============================================================================
    // 5. Killed, the unit shows offline and the program goes on; started again with its
    // state, it is online again.
    auto* live = liveUnit (first.deviceID);
    first.kill();
    ASSERT_TRUE (pumpUntil ([&] { return ! live->XisUnitOnline(); }, 30000)) << programLog();
    EXPECT_FALSE (tileOf (networkView (started), first.deviceID)->XisDeviceOnline());
    EXPECT_TRUE (messageLoopRuns());
    auto* closeButton = parameters->XgetTitleBar()->buttons[QUELTO_TITLE_BUTTON_CLOSE].get();
    ASSERT_NE (closeButton, nullptr);
    mouse.click (*closeButton);
    EXPECT_TRUE (pumpUntil ([&] { return parameters->hidden; }));

    const int valueReads = first.logCount ("control Download /Dev/CurrentValue");
    ASSERT_TRUE (first.start()) << first.output();
    EXPECT_TRUE (first.log().find ("state loaded") != std::string::npos) << first.log();
    EXPECT_TRUE (pumpUntil ([&] { return live->XisUnitOnline(); }, 30000)) << programLog();
    EXPECT_TRUE (tileOf (networkView (started), first.deviceID)->XisDeviceOnline());

    // Back under online control: the program has read the unit's values again and the gain's
    // offline cover has gone from its dial.
    EXPECT_TRUE (first.waitForLogPumping ("control Download /Dev/CurrentValue", 15000, valueReads + 1)) << first.log() << programLog();
    ProjectWindowFixtures::doubleClick (mouse, *box);
    ASSERT_TRUE (pumpUntil ([&] { return ! parameters->hidden && parameters->isShowing(); }));
    const auto covered = [&] { return gainDial->offlineCover != nullptr && gainDial->offlineCover->getParentComponent() == gainDial; };
    EXPECT_TRUE (pumpUntil ([&] { return ! covered(); }, 15000)) << programLog();

    //==============================================================================
    // 6. A unit that misbehaves on its control channel, or sends datagrams that are no
    // messages: the program goes on, logs it with the unit's address, and a gain typed once
    // the unit behaves again reaches it within 10 s.
    const auto& address = first.address();
    int dB = -10;

    // Typed into the dial; true once the unit holds it.
    const auto typedReachesUnit = [&] (int timeoutMs)
    {
        --dB;
        typeGain (juce::String (dB));
        const auto held = "value " + target + " " + std::to_string (dB * 10);
        return pumpUntil ([&] { return first.command ("value " + target) && first.waitForLogPumping (held, 300); }, timeoutMs);
    };

    for (const std::string mode : { "twice", "random", "silent", "oversized", "malformed 20" })
    {
        SCOPED_TRACE (mode);
        const auto logBefore = programLog();
        const int setsBefore = first.logCount ("control Set " + target);
        ASSERT_TRUE (first.command (mode));
        ASSERT_TRUE (first.waitForLogPumping ("command " + mode)) << first.log();

        if (mode.rfind ("malformed", 0) == 0)
        {
            EXPECT_TRUE (pumpUntil ([&] { return programLog().substring (logBefore.length()).contains (address); }, 10000)) << programLog();
        }
        else
        {
            // The gain typed now reaches the unit, whose answer is not one.
            --dB;
            typeGain (juce::String (dB));
            EXPECT_TRUE (first.waitForLogPumping ("control Set " + target, 10000, setsBefore + 1)) << first.log() << programLog();
            EXPECT_TRUE (pumpUntil ([&] { return programLog().substring (logBefore.length()).contains (address); }, 10000)) << programLog();
            ASSERT_TRUE (first.command ("behave"));
        }

        EXPECT_TRUE (messageLoopRuns());
        EXPECT_TRUE (typedReachesUnit (10000)) << first.log() << programLog().substring (logBefore.length());
    }

    EXPECT_TRUE (goOffline (started));
}
