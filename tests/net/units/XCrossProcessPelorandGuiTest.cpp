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
#include "ids/XDSPQueltoParameterID.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/units/CrossProcessFixtures.h"
#include "support/TestProcess.h"

using namespace CrossProcessFixtures;

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (XCrossProcessPelorandGui);

namespace XCrossProcessPelorandGuiDetail
{
    /** The model of the palette's Pelorand DSP device (definition 700800), as its units report it. */
    constexpr const char* C_model = "GENERIC_PELORAND_DSP_UNIT";
    constexpr QueltoObjectID C_pelorandDSPID = 700800;

    /** The identity a Pelorand unit program reports of itself. */
    ReportedIdentity reportedBy (const SimUnitProcess& unit)
    {
        return { "Unit " + juce::String::toHexString ((juce::int64) unit.deviceID), C_model, juce::String (unit.address()), "3.2.1" };
    }

    /** A DSP address of the unit: module, type, permanent ID, channel, aux and parameter, as a
        control of a gain module names it; and its target in the unit program's words. */
    struct Address
    {
        const char* module = "GAIN____";
        int type = 4, moduleID = 12, channel = 1, aux = 0, parameter = 3;

        XDSPQueltoParameterID parameterOf (juce::uint64 unitID) const
        {
            XDSPQueltoParameterID id;
            id.XsetDevicePhysicalID (unitID);
            id.XsetDSPType (QUELTO_DSP_PELORAND);
            id.XsetModuleDefinitionName (juce::String (module));
            id.XsetModulePermID ((juce::uint16) moduleID);
            id.XsetDSPModType ((juce::uint8) type);
            id.XsetDSPChannelID ((juce::uint8) channel);
            id.XsetDSPAuxID ((juce::uint8) aux);
            id.XsetDSPParamID ((juce::uint8) parameter);
            id.XregenerateProxyKey();
            return id;
        }

        std::string target() const
        {
            return std::string (module) + "/" + std::to_string (type) + "/" + std::to_string (moduleID) + "/" + std::to_string (channel) + "/"
                 + std::to_string (aux) + "/" + std::to_string (parameter);
        }
    };

    /** The unit's DSP proxy of one address, as a bound control holds it. */
    struct DSPChannel
    {
        DSPChannel (SimUnitProcess& u, const Address& a)
            : unit (u), target (a.target()), parameter (a.parameterOf (u.deviceID)),
              proxy (XDSPProxyManager::XgetInstance().XgetDSPProxy (u.deviceID, &parameter))
        {
        }

        bool idle (int timeoutMs = 15000)
        {
            return pumpUntil ([this] { return proxy->XgetProxyState() == XDSPProxy::C_stateIdle; }, timeoutMs);
        }

        /** Writes the value through the proxy as a control does. */
        void write (int value)
        {
            juce::var moved (value);
            proxy->XupdateNetwork (moved, false);
        }

        /** Whether the unit holds the value (asked with its value command) within the time. */
        bool unitHolds (int value, int timeoutMs = 8000)
        {
            const auto line = "value " + target + " " + std::to_string (value);
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                if (! unit.command ("value " + target))
                    return false;

                if (unit.waitForLogPumping (line, 500))
                    return true;
            }

            return false;
        }

        /** A write of the value reaches the unit, and a read brings the unit's value back over
            a cached one made up here. */
        bool writeAndRead (int value, int timeoutMs = 8000)
        {
            if (! idle())
                return false;

            write (value);

            if (! unitHolds (value, timeoutMs) || ! idle())
                return false;

            juce::var madeUp (value + 1);
            proxy->XupdateUIObject (madeUp);
            proxy->XreadProxyDSPValueFromNetwork();
            return pumpUntil ([&] { return proxy->XgetCachedValue() == juce::var (value) && proxy->XisValueValid(); }, timeoutMs) && idle();
        }

        SimUnitProcess& unit;
        const std::string target;
        XDSPQueltoParameterID parameter;
        XDSPProxyHold proxy;
    };

    /** The program's log lines written since the log had the length, that name the unit (its
        address or its device ID in the forms the program writes). */
    juce::StringArray linesNaming (const SimUnitProcess& unit, int since)
    {
        const auto id = juce::String::toHexString ((juce::int64) unit.deviceID);
        juce::StringArray lines, naming;
        lines.addLines (programLog().substring (since));

        for (const auto& line : lines)
            if (line.contains (juce::String (unit.address())) || line.containsIgnoreCase (id) || line.contains (juce::String (unit.deviceID)))
                naming.add (line);

        return naming;
    }
}

TEST (XCrossProcessPelorandGui, UnitsOfTheirOwnAreListedTakeTheDesignFollowAValueComeBackAfterAKillAndAreHeldWhenTheyMisbehave)
{
    using namespace XCrossProcessPelorandGuiDetail;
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
