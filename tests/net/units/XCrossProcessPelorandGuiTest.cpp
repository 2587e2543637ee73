// The real program, started as its entry starts it, works with Pelorand units that run as
// processes of their own in another network namespace, over a real veth link and on the
// family's own ports: it lists them, makes a project of one and maps a palette device to the
// other, loads the design, follows a DSP value both ways, takes a killed unit back once it runs
// again and holds out against units that misbehave. What each unit received is judged from
// its own log.

#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "net/units/CrossProcessPelorand.h"
#include "support/TestProcess.h"

using namespace CrossProcessFixtures;

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (XCrossProcessPelorandGui);

TEST (XCrossProcessPelorandGui, UnitsOfTheirOwnAreListedTakeTheDesignFollowAValueComeBackAfterAKillAndAreHeldWhenTheyMisbehave)
{
    using namespace CrossProcessPelorand;
    SimUnitNamespaces namespaces;
    SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
    ProgramOnLink started;
    ASSERT_NO_FATAL_FAILURE (startProgram (started));

    SimUnitProcess first (namespaces, "pelorand", 0x001C2A0B0E01ull, C_model);
    SimUnitProcess second (namespaces, "pelorand", 0x001C2A0B0E02ull, C_model);
    ASSERT_TRUE (first.start()) << first.output();
    ASSERT_TRUE (second.start()) << second.output();

    //==============================================================================
    // 1. Both are listed with what they report of themselves.
    SimUnitProcess* units[2] = { &first, &second };
    std::vector<XNVDeviceGUIComponent*> tiles;
    ASSERT_NO_FATAL_FAILURE (expectListed (started, { &first, &second }, reportedBy, "udp command 14 ", tiles));

    //==============================================================================
    // 2. A project of the first unit's tile; and a Pelorand DSP device from the palette,
    // mapped to the second unit from its block's menu.
    auto* project = projectFromTiles (started, { tiles[0] });
    ASSERT_NE (project, nullptr);
    ASSERT_EQ (project->children.size(), 1);
    auto* device = dynamic_cast<XPelorandDSPDevice*> (project->children[0]);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->mappedUnit, liveUnit (first.deviceID));

    PlacedDevice placement;
    ASSERT_NO_FATAL_FAILURE (placeAndMapFromPalette (started, *project, C_pelorandDSPID, second.deviceID, placement));
    auto* placed = dynamic_cast<XPelorandDSPDevice*> (placement.device);
    ASSERT_NE (placed, nullptr);
    auto* block = placement.block;

    //==============================================================================
    // 3. Loaded: both units take a netlist and a schematic (their load ends, commands 24 and
    // 32) and the project reaches online control.
    const auto rows = goOnline (started, started.work.child ("cross.pjxml"));
    ASSERT_FALSE (::testing::Test::HasFailure()) << first.log() << programLog();
    EXPECT_EQ (rows.size(), 2) << rows.joinIntoString ("\n");

    for (auto* unit : units)
    {
        SCOPED_TRACE (unit->address());
        EXPECT_TRUE (unit->waitForLogPumping ("tcp command 24 ")) << unit->log();
        EXPECT_TRUE (unit->waitForLogPumping ("tcp command 32 ")) << unit->log();
        EXPECT_EQ (liveUnit (unit->deviceID)->XgetDeviceProxy()->XgetReadyStatus(), 1);
    }

    //==============================================================================
    // 4. A DSP value both ways, through the unit's DSP proxy as a bound control uses it (the
    // built-in design has no block with a parameter window): written in the program it
    // reaches the unit; set on the unit, its datagram reaches the program.
    DSPChannel channel (first, {});
    ASSERT_TRUE (channel.proxy);
    EXPECT_TRUE (channel.writeAndRead (-1234)) << first.log() << programLog();
    first.command ("set " + channel.target + " 77");
    EXPECT_TRUE (pumpUntil ([&] { return channel.proxy->XgetCachedValue() == juce::var (77); }, 10000)) << first.log();

    //==============================================================================
    // 5. Killed, the unit shows offline and the program goes on; started again with its
    // state, it is online again.
    auto* live = liveUnit (first.deviceID);
    first.kill();
    ASSERT_TRUE (pumpUntil ([&] { return ! live->XisUnitOnline(); }, 30000)) << programLog();
    EXPECT_FALSE (tileOf (networkView (started), first.deviceID)->XisDeviceOnline());
    EXPECT_TRUE (messageLoopRuns());
    Mouse mouse;
    mouse.click (*block, { block->getWidth() / 2, 20 });
    EXPECT_TRUE (pumpUntil ([&] { return block->selectState; }));

    ASSERT_TRUE (first.start()) << first.output();
    EXPECT_TRUE (first.log().find ("state loaded") != std::string::npos) << first.log();
    EXPECT_TRUE (pumpUntil ([&] { return live->XisUnitOnline(); }, 30000)) << programLog();
    EXPECT_TRUE (tileOf (networkView (started), first.deviceID)->XisDeviceOnline());
    EXPECT_TRUE (channel.writeAndRead (-1300)) << first.log() << programLog();

    //==============================================================================
    // 6. Misbehaving on its channel, the unit is named in the log, the program stays up and
    // the channel works again once the unit behaves.
    struct Misbehaviour { const char* command; bool onTCP; };
    const Misbehaviour misbehaviours[] = { { "twice", true }, { "random", true }, { "silent", true }, { "oversized", true },
                                           { "malformed 20", false } };
    int value = 100;

    for (const auto& bad : misbehaviours)
    {
        SCOPED_TRACE (bad.command);
        const int since = programLog().length();
        const auto began = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (first.command (bad.command));

        if (bad.onTCP)
        {
            ASSERT_TRUE (first.waitForLogPumping (std::string ("command ") + bad.command));
            EXPECT_TRUE (channel.idle());
            channel.write (++value);
            EXPECT_TRUE (first.waitForLogPumping ("tcp payload 0 18 bytes", 5000, first.logCount ("tcp payload 0 18 bytes") + 1));
            channel.proxy->XreadProxyDSPValueFromNetwork();
            EXPECT_TRUE (channel.idle());

            // A reply taken twice gives the read the value written, not the write's echo.
            if (juce::String (bad.command) == "twice")
                EXPECT_EQ (channel.proxy->XgetCachedValue(), juce::var (value));
        }

        EXPECT_TRUE (pumpUntil ([&] { return ! linesNaming (first, since).isEmpty(); }, 15000)) << programLog().substring (since);
        EXPECT_TRUE (messageLoopRuns());
        ASSERT_TRUE (first.command ("behave"));
        ASSERT_TRUE (first.waitForLogPumping ("command behave", 5000, first.logCount ("command behave") + 0));
        EXPECT_TRUE (channel.writeAndRead (++value)) << first.log() << programLog().substring (since);
        EXPECT_TRUE (live->XisUnitOnline());
        // A read the misbehaviour broke (the full read of the unit's state) is made again by
        // the proxy's next check.
        EXPECT_TRUE (pumpUntil ([&] { return live->XgetDeviceProxy()->XgetReadyStatus() == 1; }, 20000))
            << live->XgetDeviceProxy()->XgetReadyStatus() << programLog().substring (since);
        std::cout << bad.command << ": " << (juce::Time::getMillisecondCounter() - began) << " ms, lines naming the unit:\n"
                  << linesNaming (first, since).joinIntoString ("\n") << std::endl;
    }

    EXPECT_TRUE (goOffline (started));
}
