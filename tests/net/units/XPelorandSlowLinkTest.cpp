// The program's Pelorand service and a unit in a process of its own over the slow, lossy link
// of a site (SimLinkShape::site: 150 ms ± 50 ms each way, 3 % loss, 1 Mbit/s): value exchanges
// go beside a design transfer, and a unit that stops answering in the middle of one holds
// neither the transfer nor the value exchanges queued behind it longer than their own waits.

#include "net/protocols/PelorandServiceFixture.h"
#include "ids/XPelorandDeviceID.h"
#include "net/XTCPClient.h"
#include "support/TestProcess.h"
#include "support/units/SimUnitProcesses.h"

#include <chrono>
#include <cstring>
#include <future>
#include <iostream>

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (XPelorandSlowLink);

namespace XPelorandSlowLinkTestDetail
{
    using Clock = std::chrono::steady_clock;
    constexpr unsigned long long C_unitID = 0x001C2A0B5201ull;

    double secondsSince (Clock::time_point began) { return std::chrono::duration<double> (Clock::now() - began).count(); }

    /** The unit's record as the program keeps it: address, ID and MAC. */
    std::unique_ptr<XPelorandDeviceID> recordOf (const SimUnitProcess& unit)
    {
        auto record = std::make_unique<XPelorandDeviceID>();
        record->deviceID = unit.deviceID;
        record->deviceIPString = unit.address();

        for (int i = 0; i < 6; ++i)
            record->deviceMac[i] = (unsigned char) (unit.deviceID >> (40 - 8 * i));

        return record;
    }

    XDSPQueltoParameterID gain()
    {
        XDSPQueltoParameterID id;
        id.XsetModuleDefinitionName ("GAIN____");
        id.XsetDSPModType (4);
        id.XsetModulePermID (12);
        id.XsetDSPChannelID (1);
        id.XsetDSPAuxID (0);
        id.XsetDSPParamID (3);
        return id;
    }
}

using namespace XPelorandSlowLinkTestDetail;

class XPelorandSlowLink : public NetFixture
{
protected:
    void TearDown() override
    {
        XPelorandService::XshutdownService();
        NetFixture::TearDown();
    }

    /** Writes the value to the unit's gain; true when the unit acknowledged it. */
    bool writeValue (XDeviceID& record, juce::int32 value)
    {
        auto id = gain();
        return writePelorandValue (*service, &record, id, value);
    }

    /** Loads the netlist on a thread of its own: whether it ended well, and its time. */
    std::future<std::pair<bool, double>> startLoad (XDeviceID& record, const std::string& netlist)
    {
        return std::async (std::launch::async, [this, &record, &netlist]
        {
            const auto began = Clock::now();
            const bool ok = service->XloadNetlistToDevice (&record, reinterpret_cast<const unsigned char*> (netlist.data()),
                                                           (juce::uint32) netlist.size());
            return std::make_pair (ok, secondsSince (began));
        });
    }

    XPelorandService* service = nullptr;
};

TEST_F (XPelorandSlowLink, ValuesGoBesideADesignTransferAndAUnitFallenSilentHoldsNeitherLongerThanItsOwnWait)
{
    SimUnitNamespaces namespaces (SimLinkShape::site());
    SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
    SimUnitProcess unit (namespaces, "pelorand", C_unitID);
    ASSERT_TRUE (unit.start()) << unit.output();

    // The program's own plan: its waits are what is under test.
    XPelorandNetworkPlan plan;
    plan.broadcastIP = SimUnitNamespaces::C_broadcast;
    XPelorandDeviceID pc;
    pc.deviceID = 0x001C2A000001ull;
    const unsigned char pcMac[6] = { 0x00, 0x1C, 0x2A, 0x00, 0x00, 0x01 };
    std::memcpy (pc.deviceMac, pcMac, 6);
    juce::Array<int> failed;
    ASSERT_TRUE (XPelorandService::XstartService (plan, &pc, failed));
    service = XPelorandService::XgetInstance();
    auto record = recordOf (unit);
    const double valueWait = plan.valueReplyWaitMs / 1000.0, segmentWait = plan.segmentReplyWaitMs / 1000.0;
    std::cout << "[ slow link ] " << namespaces.forwarder()->shape.describe() << std::endl;

    // 1. Over the slow link, values written while a 32-segment netlist goes over are each
    // answered within a value's wait, and the transfer ends well: slow is not dead.
    const std::string netlist (32 * 1024, '\x5A');
    auto transfer = startLoad (*record, netlist);
    ASSERT_TRUE (unit.waitForLog ("tcp command 22 ", 20000, 2)) << unit.log();
    double slowest = 0;
    int written = 0;

    for (; transfer.wait_for (std::chrono::milliseconds (0)) != std::future_status::ready && written < 40; ++written)
    {
        const auto asked = Clock::now();
        EXPECT_TRUE (writeValue (*record, -100 - written)) << "value " << written << "\n" << logText();
        slowest = std::max (slowest, secondsSince (asked));
    }

    ASSERT_EQ (transfer.wait_for (std::chrono::seconds (60)), std::future_status::ready);
    const auto [loaded, loadSeconds] = transfer.get();
    EXPECT_TRUE (loaded) << logText();
    EXPECT_GE (written, 3) << "values written during the transfer";
    EXPECT_LT (slowest, valueWait);
    std::cout << "[ slow link ] 32 segments in " << loadSeconds << " s, " << written << " values written meanwhile, the slowest in "
              << slowest << " s" << std::endl;

    // 2. The unit falls silent in the middle of the next transfer: a value written then gives up
    // within its own wait, whether it waits behind the unanswered segment or is itself
    // unanswered, and the transfer ends within the segment's wait.
    const int segments = unit.logCount ("tcp command 22 ");
    transfer = startLoad (*record, netlist);
    ASSERT_TRUE (unit.waitForLog ("tcp command 22 ", 20000, segments + 3)) << unit.log();
    ASSERT_TRUE (unit.command ("silent"));
    ASSERT_TRUE (unit.waitForLog ("command silent"));
    const auto fellSilent = Clock::now();
    auto value = std::async (std::launch::async, [&]
    {
        const auto asked = Clock::now();
        const bool ok = writeValue (*record, -7);
        return std::make_pair (ok, secondsSince (asked));
    });
    ASSERT_EQ (value.wait_for (std::chrono::duration<double> (valueWait + 2.0)), std::future_status::ready)
        << "a value exchange waited on for the silent unit";
    const auto [valueWritten, valueSeconds] = value.get();
    EXPECT_FALSE (valueWritten);
    ASSERT_EQ (transfer.wait_for (std::chrono::duration<double> (segmentWait + 5.0)), std::future_status::ready)
        << "the transfer waited on for the silent unit";
    EXPECT_FALSE (transfer.get().first);
    const double transferEnded = secondsSince (fellSilent);
    std::cout << "[ slow link ] silent unit: the value gave up after " << valueSeconds << " s, the transfer " << transferEnded
              << " s after the unit fell silent" << std::endl;

    // 3. Answering again, the unit takes the next value on a new link (allowing for a connect
    // whose handshake the link loses twice, which refuses the address for 30 ticks).
    ASSERT_TRUE (unit.command ("behave"));
    ASSERT_TRUE (unit.waitForLog ("command behave"));
    bool taken = false;

    for (int attempt = 0; attempt < 40 && ! taken; ++attempt)
    {
        taken = writeValue (*record, -8);

        // The tick the fixture does not run: it retires the closed link and counts a refusal down.
        if (! taken)
            service->XgetTCPClient()->XtimerCallback();
    }

    EXPECT_TRUE (taken) << logText();
    std::cout << "[ slow link ] link " << namespaces.forwarder()->describeCounts() << std::endl;
}
