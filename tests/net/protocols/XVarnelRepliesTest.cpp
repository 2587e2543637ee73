// Every reply a unit may send is taken on a link that stays: a bare "Ok" to a read (the unit
// holds none of its targets), a read's answer that names the target asked but not first, line
// ends between frames. What no unit sends still closes the link. The unit is a peer in a
// process of its own that answers in order, as a unit does.

#include "net/protocols/VarnelServiceFixture.h"
#include "net/support/ScriptedVarnelPeer.h"

#include <functional>

namespace XVarnelRepliesTestDetail
{
    using Answer = ScriptedVarnelPeer::Answer;

    juce::int64 hashOf (const char* target) { return XVarnelMessage::XcalculateTargetHash (target, (juce::uint32) std::strlen (target)); }

    /** The exchanges, each one request of the service. */
    bool readControl (XVarnelService& service, XVarnelDeviceID& unit)
    {
        juce::String value;
        return service.XsendCTLRead (&unit, "/CTL/a", hashOf ("/CTL/a"), value) && value == "5";
    }

    bool readValue (XVarnelService& service, XVarnelDeviceID& unit)
    {
        juce::int32 value = 0;
        return service.XsendDSPRead (&unit, "/DSP/a", hashOf ("/DSP/a"), value) && value == 2;
    }

    bool readClock (XVarnelService& service, XVarnelDeviceID& unit)
    {
        juce::String clock;
        return service.XreadDeviceRTClock (&unit, clock) && clock == "2024-01-02 03:04:05";
    }

    bool readConfiguration (XVarnelService& service, XVarnelDeviceID& unit)
    {
        juce::String projectID, netlistHash, schematicHash;
        juce::uint32 netlistSize = 1, schematicSize = 1;
        return service.XreadDeviceConfigInfo (&unit, projectID, netlistHash, netlistSize, schematicHash, schematicSize) && netlistHash.isEmpty()
            && netlistSize == 0 && schematicSize == 0;
    }

    bool writeValue (XVarnelService& service, XVarnelDeviceID& unit) { return service.XsendDSPWrite (&unit, "/DSP/a", 5); }

    class XVarnelRepliesTest : public QuickVarnelServiceFixture {};
}

using namespace XVarnelRepliesTestDetail;
using namespace std::string_literals;

TEST_F (XVarnelRepliesTest, EveryReplyAUnitMaySendIsTakenOnALinkThatStaysAndOthersStillCloseIt)
{
    struct Case
    {
        const char* name;
        std::function<bool (XVarnelService&, XVarnelDeviceID&)> exchange;
        Answer answer;
        bool result, linkStays;
    };

    const Case cases[] = {
        { "a read's own answer",                      readControl,       { "\x1bOk /CTL/a:5\0\r"s },                        true,  true },
        { "a bare Ok to a GetStr",                    readControl,       { "\x1bOk \r"s },                                  false, true },
        { "a bare Ok to a Get",                       readValue,         { "\x1bOk \r"s },                                  false, true },
        { "the target asked, not first (GetStr)",     readControl,       { "\x1bOk /CTL/b:1\0;/CTL/a:5\0\r"s },             false, true },
        { "the target asked, not first (Get)",        readValue,         { "\x1bOk /DSP/b:1;/DSP/a:2\r"s },                 false, true },
        { "the clock, not first",                     readClock,         { "\x1bOk /Dev/Name:x\0;/Sys/Clock:2024-01-02 03:04:05\0\r"s }, true, true },
        { "a bare Ok to the clock",                   readClock,         { "\x1bOk \r"s },                                  false, true },
        { "a bare Ok to the configuration",           readConfiguration, { "\x1bOk \r"s },                                  true,  true },
        { "a line end behind a reply",                writeValue,        { "\x1bOk \r\r\n"s },                              true,  true },
        { "padding behind a reply, later",            writeValue,        { "\x1bOk \r"s, " \t\n"s, 150 },                   true,  true },
        // What no unit sends.
        { "no target asked",                          readControl,       { "\x1bOk /CTL/b:1\0\r"s },                        false, false },
        { "another command's reply",                  readControl,       { "\x1bKeepAlive /Sys/Status:0\r"s },              false, false },
        { "an Ok with values to a Set",               writeValue,        { "\x1bOk /DSP/a:5\r"s },                          false, false },
        { "a value's tail behind a reply",            writeValue,        { "\x1bOk \rx\0\r"s },                             true,  false },
        { "a second frame behind a reply",            writeValue,        { "\x1bOk \r\x1bOk \r"s },                         true,  false },
        { "a second frame, later",                    writeValue,        { "\x1bOk \r"s, "\x1bOk \r"s, 150 },               true,  false },
    };

    juce::uint64 id = 0x001C2A0E0100ull;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScriptedVarnelPeer::Plan plan;
        plan.script = { c.answer };
        ScriptedVarnelPeer peer (plan);
        ASSERT_TRUE (peer.started());

        XVarnelDeviceID unit;
        unit.deviceID = ++id;
        unit.deviceIPString = "127.0.0.1";
        unit.controlPort = peer.port();
        unit.updatePort = peer.port();

        EXPECT_EQ (c.exchange (*service, unit), c.result);

        // Bytes that come after the reply are on the link before the next request leaves.
        if (! c.answer.later.empty())
            EXPECT_TRUE (peer.waitForLaterBytes (1));

        // The next request is answered in step, on the same link or on a new one.
        EXPECT_TRUE (service->XsendDSPWrite (&unit, "/DSP/after", 1));
        const auto report = peer.finish();
        ASSERT_TRUE (report.complete);
        EXPECT_EQ (report.requests, 2);
        EXPECT_EQ (report.accepted, c.linkStays ? 1 : 2);
    }

    EXPECT_EQ (logCount ("does not begin with the value of /CTL/a"), 2) << "the first-segment check of the reads names the unit and target";
    EXPECT_EQ (logCount ("does not begin with the value of /DSP/a"), 2);
}

TEST_F (XVarnelRepliesTest, AWriteAnsweredTwiceLooksLikeAnEmptyConfigurationUntilItIsAskedAgainOnANewLink)
{
    const auto configuration = "\x1bOk /Dev/ProjectID:site\0;/Dev/Netlist/Hash:abc\0;/Dev/Netlist/Size:10\0;"
                               "/Dev/Schematic/Hash:def\0;/Dev/Schematic/Size:20\0\r"s;
    ScriptedVarnelPeer::Plan plan;
    plan.script = { { "\x1bOk \r"s }, { "\x1bOk \r"s, "\x1bOk \r"s, 200 }, { configuration }, { configuration } };
    ScriptedVarnelPeer peer (plan);
    ASSERT_TRUE (peer.started());

    XVarnelDeviceID unit;
    unit.deviceID = 0x001C2A0E0180ull;
    unit.deviceIPString = "127.0.0.1";
    unit.controlPort = unit.updatePort = peer.port();
    juce::String projectID, netlistHash, schematicHash;
    juce::uint32 netlistSize = 0, schematicSize = 0;

    // The link's first keep-alive is out of the way (it would take the surplus answer for its
    // own and close the link).
    ASSERT_TRUE (writeValue (*service, unit));
    ASSERT_TRUE (peer.waitForKeepAlives (1));

    // The write's second "Ok" comes after the configuration read left: the read takes it, and
    // the unit looks as if it held nothing.
    ASSERT_TRUE (writeValue (*service, unit));
    ASSERT_TRUE (service->XreadDeviceConfigInfo (&unit, projectID, netlistHash, netlistSize, schematicHash, schematicSize));
    EXPECT_TRUE (netlistHash.isEmpty());
    EXPECT_EQ (netlistSize, 0u);

    // Asked again on a new link, the unit's own answer comes (the one on its way on the old link
    // is never read).
    service->XreplaceControlConnection (&unit);
    ASSERT_TRUE (service->XreadDeviceConfigInfo (&unit, projectID, netlistHash, netlistSize, schematicHash, schematicSize));
    EXPECT_EQ (projectID, "site");
    EXPECT_EQ (netlistHash, "abc");
    EXPECT_EQ (netlistSize, 10u);
    EXPECT_EQ (schematicHash, "def");
    EXPECT_EQ (schematicSize, 20u);

    const auto report = peer.finish();
    EXPECT_EQ (report.requests, 4);
    EXPECT_EQ (report.accepted, 2);
}
