// The real program, started as its entry starts it, works with a Brimcastel unit that runs as
// a process of its own in another network namespace, over a real veth link: the unit announces
// itself under the settings' service type to the settings' discovery port and answers HTTPS on
// the family's port. The program lists it, makes a project of it, maps a palette device to it,
// loads the design, follows a value both ways, takes the unit back after a kill and holds every
// misbehaviour of its channel. What the unit received is judged from its own log.

#include <gtest/gtest.h>

#include "model/devices/XBrimcastelDSPDevice.h"
#include "net/units/CrossProcessBrimcastel.h"
#include "support/TestProcess.h"

#include <chrono>

namespace XCrossProcessBrimcastelGuiTestDetail
{
using namespace CrossProcessBrimcastel;

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (XCrossProcessBrimcastelGui);

TEST (XCrossProcessBrimcastelGui, AUnitOfItsOwnIsListedTakesTheDesignFollowsAValueComesBackAfterAKillAndMisbehavesHarmlessly)
{
    const auto began = std::chrono::steady_clock::now();
    SimUnitNamespaces namespaces;
    SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
    ProgramOnLink started;
    ASSERT_NO_FATAL_FAILURE (startProgram (started));

    SimUnitProcess unit (namespaces, "brimcastel", 0x001C2A0D0E01ull, C_model);
    ASSERT_TRUE (unit.start()) << unit.output();

    //==============================================================================
    // 1. Listed with what it reports of itself.
    auto* tile = waitForOnlineTile (started, unit.deviceID);
    ASSERT_NE (tile, nullptr) << programLog() << unit.log();
    const auto reported = identityOf (*liveUnit (unit.deviceID));
    EXPECT_EQ (reported.name, "Unit " + juce::String (unit.address()));
    EXPECT_EQ (reported.model, C_model);
    EXPECT_EQ (reported.address, juce::String (unit.address()));
    EXPECT_TRUE (unit.waitForLogPumping ("https GET /system/device.info")) << unit.log();
    EXPECT_EQ (networkView (started).XgetTiles().size(), 1);

    //==============================================================================
    // 2. A project of the unit's tile: a Brimcastel DSP device mapped to it. Apart, a Brimcastel
    // DSP device from the palette, mapped to the unit from its block's menu and unmapped again.
    auto* project = projectFromTiles (started, { tile });
    ASSERT_NE (project, nullptr);
    ASSERT_EQ (project->children.size(), 1) << programLog();
    auto* device = dynamic_cast<XBrimcastelDSPDevice*> (project->children[0]);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->mappedDeviceID, (juce::int64) unit.deviceID);
    EXPECT_EQ (device->mappedUnit, liveUnit (unit.deviceID));
    EXPECT_EQ (device->name, reported.name);

    PlacedDevice placed;
    ASSERT_NO_FATAL_FAILURE (placeAndMapFromPalette (started, *project, C_brimcastelDSPID, unit.deviceID, placed, true));
    EXPECT_NE (dynamic_cast<XBrimcastelDSPDevice*> (placed.device), nullptr);
    auto* editor = placed.editor;
    auto* block = placed.block;

    //==============================================================================
    // 3. Loaded: the unit takes the design's uploads and the project reaches online control.
    const int uploadsBefore = unit.logCount ("https POST /files/");
    const auto rows = goOnline (started, started.work.child ("cross.pjxml"));
    ASSERT_FALSE (::testing::Test::HasFailure()) << unit.log() << programLog();
    EXPECT_EQ (rows.size(), 2) << rows.joinIntoString ("\n"); // the palette device's row: not mapped
    EXPECT_TRUE (unit.waitForLogPumping ("https POST /files/", 10000, uploadsBefore + 1)) << unit.log();
    EXPECT_EQ (liveUnit (unit.deviceID)->XgetDeviceProxy()->XgetReadyStatus(), 1);

    //==============================================================================
    // 4. A value through the program's DSP proxy of the unit: written in the program, it reaches
    // the unit; set on the unit, it reaches the program over the event stream.
    auto proxy = proxyOf (unit.deviceID);
    ASSERT_TRUE (proxy);
    write (*proxy, -6);
    EXPECT_TRUE (unit.waitForLogPumping ("https POST /api")) << unit.log();
    EXPECT_TRUE (unitHolds (unit, "-6", 10000)) << unit.log();

    unit.command (std::string ("set ") + C_target + " -12");
    EXPECT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue().toString() == "-12"; }, scaledWait (15000)))
        << proxy->XgetCachedValue().toString() << "\n" << unit.log();

    //==============================================================================
    // 5. Killed, the unit shows offline and the program goes on; started again with its state
    // (its certificate), it is online again, and its event stream with it: the restarted unit
    // knows no session of its run before, so the stream it takes is one asked after a new logon
    // (whether a stream under the old session is asked and refused first, or the logon comes
    // first, is the threads' timing).
    auto* live = liveUnit (unit.deviceID);
    const int streamsBefore = unit.logCount ("https stream asked with a session");
    unit.kill();
    ASSERT_TRUE (pumpUntil ([&] { return ! live->XisUnitOnline(); }, 30000)) << programLog();
    EXPECT_FALSE (tileOf (networkView (started), unit.deviceID)->XisDeviceOnline());
    EXPECT_TRUE (messageLoopRuns());
    Mouse mouse;
    mouse.click (*block);
    EXPECT_TRUE (pumpUntil ([&] { return editor->selectedComponents.contains (block); })) << "the click was not taken";

    ASSERT_TRUE (unit.start()) << unit.output();
    EXPECT_TRUE (unit.log().find ("state loaded") != std::string::npos) << unit.log();
    EXPECT_TRUE (pumpUntil ([&] { return live->XisUnitOnline(); }, 30000)) << programLog();
    EXPECT_TRUE (tileOf (networkView (started), unit.deviceID)->XisDeviceOnline());
    EXPECT_TRUE (unit.waitForLogPumping ("https stream asked with a session", scaledWait (15000), streamsBefore + 1)) << unit.log();
    unit.command (std::string ("set ") + C_target + " -9");
    EXPECT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue().toString() == "-9"; }, scaledWait (15000)))
        << proxy->XgetCachedValue().toString() << "\n" << unit.log() << programLog();
    write (*proxy, -3);
    EXPECT_TRUE (unitHolds (unit, "-3", 15000)) << unit.log() << programLog();
    EXPECT_EQ (programLogCount ("The certificate of unit " + juce::String ((juce::int64) unit.deviceID)), 0);

    //==============================================================================
    // 6. Each misbehaviour of the channel: the program stays up and says which unit misbehaved;
    // once the unit behaves, a write reaches it again. A reply sent twice never reaches the
    // program (its HTTP client reads one reply a request): that one is held without a word.
    // Malformed announcements are logged with their sender.
    struct Case { const char* command; bool logged; int withinMs; };
    const Case cases[] = {
        { "twice", false, 10000 },  { "random", true, 15000 }, { "oversized", true, 15000 },
        { "silent", true, 25000 },  { "malformed 20", true, 10000 },
    };
    double next = -20;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.command);
        const int mark = programLog().length();
        unit.command (c.command);
        EXPECT_TRUE (unit.waitForLogPumping ("command " + std::string (c.command))) << unit.log();
        write (*proxy, next--);

        if (c.logged)
            EXPECT_TRUE (pumpUntil ([&] { return ! linesNaming (unit, mark).isEmpty(); }, c.withinMs)) << programLog().substring (mark);

        EXPECT_TRUE (messageLoopRuns());

        // The write after "behave" must find the unit behaving: the command goes through a
        // FIFO the unit reads in its own time.
        const int behaving = unit.logCount ("command behave");
        unit.command ("behave");
        EXPECT_TRUE (unit.waitForLogPumping ("command behave", 5000, behaving + 1)) << unit.log();
        const auto value = next--;
        write (*proxy, value);
        EXPECT_TRUE (unitHolds (unit, juce::String (value), c.withinMs)) << unit.log() << programLog().substring (mark);

        if (! c.logged)
            EXPECT_EQ (linesNaming (unit, mark).joinIntoString ("\n"), "");
    }

    EXPECT_TRUE (live->XisUnitOnline());
    EXPECT_TRUE (goOffline (started));

    //==============================================================================
    // 7. The program ends within seconds while the unit holds a write it never answers and its
    // event stream is open: the write ends instead of waiting out its reply budget, and every
    // thread is gone before what it uses.
    const int writes = unit.logCount ("https POST /api");
    unit.command ("silent");
    EXPECT_TRUE (unit.waitForLogPumping ("command silent", 5000, 2)) << unit.log();
    write (*proxy, 1);
    EXPECT_TRUE (unit.waitForLogPumping ("https POST /api", 10000, writes + 1)) << unit.log();
    proxy = {};
    const auto stopping = std::chrono::steady_clock::now();
    started.stop();
    const auto stopSeconds = std::chrono::duration_cast<std::chrono::seconds> (std::chrono::steady_clock::now() - stopping).count();
    EXPECT_LT (stopSeconds, 15) << "the program took " << stopSeconds << " s to end";
    std::cout << "[ time ] " << std::chrono::duration_cast<std::chrono::seconds> (std::chrono::steady_clock::now() - began).count()
              << " s, of which the program's end " << stopSeconds << " s\n";
}
} // namespace XCrossProcessBrimcastelGuiTestDetail
