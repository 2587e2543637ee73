// The program's Pelorand service and a unit in a process of its own over the slow, lossy link
// of a site (SimLinkShape::site: 150 ms ± 50 ms each way, 3 % loss, 1 Mbit/s): value exchanges
// go beside a design transfer, and a unit that stops answering in the middle of one holds
// neither the transfer nor the value exchanges queued behind it longer than their own waits;
// a read of all values shows the unit's values whatever pushes the link lost, and takes the
// pushes that arrive while it runs by their arrival against its replies.

#include "net/protocols/PelorandServiceFixture.h"
#include "ids/XPelorandDeviceID.h"
#include "net/XTCPClient.h"
#include "net/proxies/PelorandDesignSupport.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XProxyProcessorPool.h"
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

namespace XPelorandSlowLinkTestDetail
{
    /** The module of the unit's design whose gains the value test follows, named as a
        compiled design names it (a pushed value carries the name). */
    constexpr const char* C_moduleName = "GAIN____";

    /** The gain of a channel of that module as a bound control names it. */
    XDSPQueltoParameterID gainOf (juce::uint64 unitID, int channel)
    {
        auto id = gain();
        id.XsetDevicePhysicalID (unitID);
        id.XsetDSPType (QUELTO_DSP_PELORAND);
        id.XsetModuleDefinitionName (C_moduleName);
        id.XsetDSPChannelID ((juce::uint8) channel);
        id.XregenerateProxyKey();
        return id;
    }

    /** The gain of the channel in the unit program's words. */
    std::string targetOf (int channel) { return std::string (C_moduleName) + "/4/12/" + std::to_string (channel) + "/0/3"; }

    /** Whether the proxy shows the value within the time. */
    bool shows (XDSPProxy& proxy, int value, int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

        while (proxy.XgetCachedValue() != juce::var (value))
        {
            if (Clock::now() > deadline)
                return false;

            juce::Thread::sleep (10);
        }

        return true;
    }
}

using namespace XPelorandSlowLinkTestDetail;

class XPelorandSlowLink : public NetFixture
{
protected:
    void TearDown() override
    {
        // As at shut-down: commands end, the unit's proxy lets its DSP proxies go, then they go.
        if (service != nullptr)
            service->XremoveDSPServiceListener (&XDSPProxyManager::XgetInstance());

        XProxyProcessorPool::XdeleteInstance();
        deviceProxy.reset();
        XDSPProxyManager::XdeleteInstance();
        pumpMessages();
        XPelorandService::XshutdownService();
        NetFixture::TearDown();
    }

    /** The service on the program's own plan (its waits are what is under test). */
    void startService (XPelorandNetworkPlan& plan)
    {
        plan.broadcastIP = SimUnitNamespaces::C_broadcast;
        givePCIdentity (pc);
        juce::Array<int> failed;
        ASSERT_TRUE (XPelorandService::XstartService (plan, &pc, failed));
        service = XPelorandService::XgetInstance();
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

    /** The PC's own record, which the service keeps while it runs. */
    XPelorandDeviceID pc;
    XPelorandService* service = nullptr;
    std::unique_ptr<XPelorandDSPDeviceProxy> deviceProxy;
};

TEST_F (XPelorandSlowLink, ValuesGoBesideADesignTransferAndAUnitFallenSilentHoldsNeitherLongerThanItsOwnWait)
{
    SimUnitNamespaces namespaces (SimLinkShape::site());
    SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
    SimUnitProcess unit (namespaces, "pelorand", C_unitID);
    ASSERT_TRUE (unit.start()) << unit.output();

    XPelorandNetworkPlan plan;
    ASSERT_NO_FATAL_FAILURE (startService (plan));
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

TEST_F (XPelorandSlowLink, AReadOfAllValuesShowsTheUnitsValuesWhateverPushesTheLinkLostAndTakesPushesByArrival)
{
    SimUnitNamespaces namespaces (SimLinkShape::site());
    SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
    SimUnitProcess unit (namespaces, "pelorand", C_unitID + 0x10);
    ASSERT_TRUE (unit.start()) << unit.output();
    XPelorandNetworkPlan plan;
    ASSERT_NO_FATAL_FAILURE (startService (plan));
    auto& manager = XDSPProxyManager::XgetInstance();
    service->XaddDSPServiceListener (&manager);

    // The unit holds a design of two gains of one module; the program's proxy of the unit knows
    // it, and a control of each gain holds its proxy. The periodic read is off (the default):
    // only the reads of all values this test starts read the unit's values.
    const std::vector<PelorandDesign::NetlistEntry> entries { { 12, 1, 0, 3, 4 }, { 12, 2, 0, 3, 4 } };
    XDSPPelorandNetlist netlist;
    PelorandDesign::fillNetlist (netlist, unit.deviceID, entries, C_moduleName);
    ASSERT_TRUE (service->XloadNetlistToDevice (recordOf (unit).get(), netlist.XgetBuffer(), netlist.XgetCapacity())) << logText();
    deviceProxy = std::make_unique<XPelorandDSPDeviceProxy> (recordOf (unit).release());
    deviceProxy->XobjectInitialize();
    PelorandDesign::fillNetlist (deviceProxy->XgetNetlistImage(), unit.deviceID, entries, C_moduleName);
    auto firstGain = gainOf (unit.deviceID, 1), secondGain = gainOf (unit.deviceID, 2);
    auto first = manager.XgetDSPProxy (unit.deviceID, &firstGain);
    auto second = manager.XgetDSPProxy (unit.deviceID, &secondGain);
    ASSERT_TRUE (first && second);

    // A read of all values on a thread of its own, as the proxy's commands run; whether it
    // ended well within the time of a read over this link (about 14 s) and a half minute more.
    const auto readAll = [this] { return std::async (std::launch::async, [this] { return deviceProxy->XupdateAllDSPValueFromNetwork(); }); };
    const auto ended = [&] (std::future<bool>& read)
    {
        const auto waited = read.wait_for (std::chrono::seconds (45)) == std::future_status::ready;
        EXPECT_TRUE (waited) << "the read of all values did not end within 45 s\n" << unit.log();
        return waited && read.get();
    };
    // The unit's change with its push (one datagram, which this link may lose: set again,
    // a fixed number of times, until the program took it) or with its push lost.
    const auto pushed = [&] (int channel, XDSPProxy& proxy, int value)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
            if (unit.command ("set " + targetOf (channel) + " " + std::to_string (value)) && shows (proxy, value, 1500))
                return true;

        ADD_FAILURE() << "five pushes of " << value << " never reached the program\n" << unit.log();
        return false;
    };
    const auto changed = [&] (int channel, int value)
    {
        const auto line = "command change " + targetOf (channel) + " " + std::to_string (value);
        const bool taken = unit.command ("change " + targetOf (channel) + " " + std::to_string (value)) && unit.waitForLog (line);
        EXPECT_TRUE (taken) << line << "\n" << unit.log();
        return taken;
    };
    const auto holdNext = [&] (const std::string& command, int after)
    {
        const auto line = "command hold " + command + " " + std::to_string (after);
        return unit.command ("hold " + command + " " + std::to_string (after)) && unit.waitForLog (line);
    };
    // A request is held once the unit says so (its request line may be logged after a command
    // sent later); released once it says none is held.
    const auto heldWithin = [&] (int heldBefore) { return unit.waitForLog ("held 1", 45000, heldBefore + 1); };
    const auto released = [&]
    {
        const int none = unit.logCount ("held 0");
        return unit.command ("release") && unit.waitForLog ("held 0", 5000, none + 1);
    };

    // 1. Every push lost: a read that began after the unit's changes shows them, and so does the
    // next one after the next change.
    ASSERT_TRUE (changed (1, -301) && changed (2, -302));
    auto read = readAll();
    ASSERT_TRUE (ended (read)) << logText();
    EXPECT_EQ (first->XgetCachedValue(), juce::var (-301));
    EXPECT_EQ (second->XgetCachedValue(), juce::var (-302));
    ASSERT_TRUE (changed (1, -303));
    read = readAll();
    ASSERT_TRUE (ended (read)) << logText();
    EXPECT_EQ (first->XgetCachedValue(), juce::var (-303));
    EXPECT_EQ (second->XgetCachedValue(), juce::var (-302));

    // 2. The unit's change pushed after the read's reply for its value (the read held at its
    // end): the pushed value stays, it is the unit's.
    ASSERT_TRUE (holdNext ("47", 0));
    int helds = unit.logCount ("held 1");
    read = readAll();
    ASSERT_TRUE (heldWithin (helds)) << unit.log();
    ASSERT_TRUE (pushed (1, *first, -304));
    ASSERT_TRUE (released());
    ASSERT_TRUE (ended (read)) << logText();
    EXPECT_EQ (first->XgetCachedValue(), juce::var (-304));
    EXPECT_EQ (second->XgetCachedValue(), juce::var (-302));

    // 3. A change pushed while the read waits for its value's segment, then a change whose push
    // the link lost: the reply for the value arrives after the push and shows the unit's last
    // value (taking the push for newer than the read would leave the control showing -305).
    const int valueSegment = (int) (XPelorandDSPDeviceProxy::C_valueOffset / 512);
    ASSERT_TRUE (holdNext ("45", valueSegment));
    helds = unit.logCount ("held 1");
    read = readAll();
    ASSERT_TRUE (heldWithin (helds)) << unit.log();
    ASSERT_TRUE (pushed (1, *first, -305));
    ASSERT_TRUE (changed (1, -306));
    ASSERT_TRUE (released());
    ASSERT_TRUE (ended (read)) << logText();
    EXPECT_EQ (first->XgetCachedValue(), juce::var (-306));
    EXPECT_EQ (second->XgetCachedValue(), juce::var (-302));

    std::cout << "[ slow link ] pushes against reads of all values: link " << namespaces.forwarder()->describeCounts() << std::endl;
}
