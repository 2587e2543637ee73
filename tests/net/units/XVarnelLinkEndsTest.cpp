// The program's Varnel service and a unit in a process of its own, joined by a veth pair or by
// the slow, lossy link of a site (SimLinkShape::site): a write the program reports as not done,
// its link cut before the unit answered, never reaches the unit once the link is back; a load
// whose link the unit ends after one of its requests (as a unit restarting then) starts again
// from its first step and ends well.

#include "net/protocols/FamilyServiceFixture.h"
#include "ids/XVarnelDeviceID.h"
#include "net/protocols/XVarnelService.h"
#include "support/TestProcess.h"
#include "support/units/RecordingServiceListeners.h"
#include "support/units/SimUnitProcesses.h"

#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (XVarnelLinkEnds);

namespace XVarnelLinkEndsTestDetail
{
    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point began) { return std::chrono::duration<double> (Clock::now() - began).count(); }

    /** The veth pair, or the site's slow link. */
    std::optional<SimLinkShape> linkOf (bool slow)
    {
        return slow ? std::optional<SimLinkShape> (SimLinkShape::site()) : std::nullopt;
    }

    std::string cutCommand() { return std::string ("ip link set ") + SimUnitNamespaces::C_unitInterface + " down"; }

    std::string restoreCommand()
    {
        return std::string ("ip link set ") + SimUnitNamespaces::C_unitInterface + " up && ip route replace default dev "
             + SimUnitNamespaces::C_unitInterface;
    }
}

namespace XVarnelLinkEndsTestDetail
{
class XVarnelLinkEnds : public NetFixture
{
protected:
    void TearDown() override
    {
        XVarnelService::XshutdownService();
        NetFixture::TearDown();
    }

    /** The program's own plan on the units' network: its waits are what is under test. */
    void startService()
    {
        XVarnelNetworkPlan plan;
        plan.broadcastIP = SimUnitNamespaces::C_broadcast;
        givePCIdentity (pc);
        juce::Array<int> failed;
        ASSERT_TRUE (XVarnelService::XstartService (plan, &pc, failed));
        service = XVarnelService::XgetInstance();
        valueWaitMs = plan.valueReplyWaitMs;
        controlPort = plan.controlPort;
        updatePort = plan.updatePort;
    }

    std::unique_ptr<XVarnelDeviceID> recordOf (const SimUnitProcess& unit) const
    {
        auto record = std::make_unique<XVarnelDeviceID>();
        record->deviceID = unit.deviceID;
        record->deviceIPString = unit.address();
        record->controlPort = controlPort;
        record->updatePort = updatePort;

        for (int i = 0; i < 6; ++i)
            record->deviceMac[i] = (unsigned char) (unit.deviceID >> (40 - 8 * i));

        return record;
    }

    /** The unit's value of the target, as it answers its control input. */
    static std::string unitValue (SimUnitProcess& unit, const std::string& target)
    {
        const auto before = unit.logCount ("value " + target + " ");

        if (! unit.command ("value " + target) || ! unit.waitForLog ("value " + target + " ", 5000, before + 1))
            return "(no answer)";

        std::string last;

        for (const auto& line : juce::StringArray::fromLines (juce::String (unit.log())))
            if (line.startsWith ("value " + juce::String (target) + " "))
                last = line.fromLastOccurrenceOf (" ", false, false).toStdString();

        return last;
    }

    XVarnelService* service = nullptr;
    XVarnelDeviceID pc;
    int valueWaitMs = 0, controlPort = 0, updatePort = 0;
};

TEST_F (XVarnelLinkEnds, AWriteReportedAsNotDoneNeverReachesTheUnitOnceTheLinkIsBack)
{
    for (const bool slow : { false, true })
    {
        SCOPED_TRACE (slow ? "over the site's slow link" : "over a veth pair");
        const auto link = linkOf (slow);
        std::unique_ptr<SimUnitNamespaces> namespaces (link ? new SimUnitNamespaces (*link) : new SimUnitNamespaces());
        SIM_UNIT_REQUIRE_NAMESPACES (*namespaces);
        SimUnitProcess unit (*namespaces, "varnel", 0x001C2A0B5301ull + (slow ? 1 : 0));
        ASSERT_TRUE (unit.start()) << unit.output();
        startService();
        auto record = recordOf (unit);

        // The unit's connection stands: the first write is taken.
        ASSERT_TRUE (service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, "/Dev/Mute", "0")) << logText();
        ASSERT_TRUE (unit.waitForLog ("control Set /Dev/Mute"));

        // The link is cut under the next write, a second after the link's keep-alive (sent every
        // 5 s) was answered: the write is the request in flight, and it is reported as not done
        // within its wait.
        const auto keepAlives = unit.logCount ("control KeepAlive");
        ASSERT_TRUE (unit.waitForLog ("control KeepAlive", 10000, keepAlives + 1));
        juce::Thread::sleep (1000);
        ASSERT_EQ (namespaces->runInUnits (cutCommand()), 0);
        const auto asked = Clock::now();
        EXPECT_FALSE (service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, "/Dev/Mute", "1"));
        const auto failedAfter = secondsSince (asked);
        EXPECT_LT (failedAfter, valueWaitMs / 1000.0 + 2.0);

        // The link is back: the system has nothing left of the write to send after the program
        // gave its link up, so the unit never takes it, however long the system would have gone
        // on resending it (its resends double: a cut of a few seconds is resent within seconds).
        // A resend already on a slow link's way when the program gave up cannot be called back:
        // the link comes back once such frames arrived at the cut or were lost.
        if (link)
            juce::Thread::sleep (link->mostInFlightMs() + 100);

        ASSERT_EQ (namespaces->runInUnits (restoreCommand()), 0);
        juce::Thread::sleep (15000);
        EXPECT_EQ (unit.logCount ("control Set /Dev/Mute"), 1) << unit.log();
        EXPECT_EQ (unitValue (unit, "/Dev/Mute"), "0");

        std::cout << "[ link cut ] " << (slow ? namespaces->forwarder()->describeCounts() : std::string ("veth"))
                  << ": the write failed after " << failedAfter << " s" << std::endl;

        XVarnelService::XshutdownService();
        service = nullptr;
    }
}

TEST_F (XVarnelLinkEnds, AValueWriteTheUnitEndsTheLinkAfterIsSentAgainOnANewLink)
{
    for (const bool slow : { false, true })
    {
        SCOPED_TRACE (slow ? "over the site's slow link" : "over a veth pair");
        const auto link = linkOf (slow);
        std::unique_ptr<SimUnitNamespaces> namespaces (link ? new SimUnitNamespaces (*link) : new SimUnitNamespaces());
        SIM_UNIT_REQUIRE_NAMESPACES (*namespaces);
        SimUnitProcess unit (*namespaces, "varnel", 0x001C2A0B5311ull + (slow ? 1 : 0));
        ASSERT_TRUE (unit.start()) << unit.output();
        startService();
        auto record = recordOf (unit);
        ASSERT_TRUE (service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, "/Dev/Mute", "0")) << logText();

        // The unit ends the link after reading the next write (as a unit restarting then): the
        // write is sent again on a new link, and taken; a flash of its panel, an action, is not.
        ASSERT_TRUE (unit.command ("close /Dev/Mute"));
        ASSERT_TRUE (unit.waitForLog ("command close /Dev/Mute"));
        EXPECT_TRUE (service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, "/Dev/Mute", "1")) << logText();
        EXPECT_TRUE (unit.waitForLog ("control Set /Dev/Mute", 5000, 3));
        EXPECT_EQ (unit.logCount ("control Set /Dev/Mute"), 3);
        EXPECT_EQ (unitValue (unit, "/Dev/Mute"), "1");

        ASSERT_TRUE (unit.command ("close /Dev/Flash"));
        ASSERT_TRUE (unit.waitForLog ("command close /Dev/Flash"));
        EXPECT_FALSE (service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, "/Dev/Flash", "1"));
        EXPECT_TRUE (unit.waitForLog ("control Set /Dev/Flash"));
        juce::Thread::sleep (1000);
        EXPECT_EQ (unit.logCount ("control Set /Dev/Flash"), 1);

        XVarnelService::XshutdownService();
        service = nullptr;
    }
}
} // namespace XVarnelLinkEndsTestDetail
