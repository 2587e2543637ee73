#pragma once

#include "net/protocols/FamilyServiceFixture.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/support/BrimcastelFloods.h"
#include "services/XMonotonicClock.h"
#include "support/units/RecordingServiceListeners.h"
#include "support/TestStreamAcceptor.h"
#include "support/units/SimBrimcastelUnit.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

/** Detected services as the tests set them. */
class TestServiceSource : public XBrimcastelServiceSource
{
public:
    std::vector<juce::NetworkServiceDiscovery::Service> XgetServices() override
    {
        const std::lock_guard<std::mutex> guard (lock);
        return services;
    }

    void set (std::vector<juce::NetworkServiceDiscovery::Service> list)
    {
        const std::lock_guard<std::mutex> guard (lock);
        services = std::move (list);
    }

    static juce::NetworkServiceDiscovery::Service service (const std::string& description, juce::int64 lastSeenMs)
    {
        return { "id-" + juce::String (description), juce::String (description), {}, 0, juce::Time (lastSeenMs) };
    }

    void XnoteUnitFailed (juce::uint64 unit, const juce::String& host, juce::int64) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        failedUnits.push_back (juce::String (unit) + "@" + host);
    }

    /** "<unit>@<host>" of each failure the service told, in order. */
    std::vector<juce::String> failures()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return failedUnits;
    }

private:
    std::mutex lock;
    std::vector<juce::NetworkServiceDiscovery::Service> services;
    std::vector<juce::String> failedUnits;
};

/** A host that takes TCP connections on the unit port and answers nothing for a while of the
    test's manual clock (from its first connection on), then ends every connection at once: a
    hung host whose work the program's own limit ends, told by the manual clock. */
struct ManualHungHost
{
    ManualHungHost (SimUnitNetwork& network, const std::string& at, juce::int64 holdMs)
        : address (at), hold (holdMs),
          acceptor ({ address, network.brimcastel.unitPort }, [this] (TestStream& stream)
          {
              auto expected = (juce::int64) 0;
              firstMs.compare_exchange_strong (expected, XMonotonicClock::XnowMs());
              ++holding;
              char buffer[256];

              while (! released() && stream.read (buffer, sizeof (buffer), 20) >= 0) {}

              --holding;
          })
    {
    }

    bool released() const { return firstMs.load() != 0 && XMonotonicClock::XnowMs() >= firstMs.load() + hold; }
    /** Whether a work of the program waits on it now. */
    bool holds() const { return holding.load() > 0 && ! released(); }

    /** An announcement of the unit of this ID at this host. */
    std::string description (juce::uint64 deviceID) const
    {
        char mac[18];
        std::snprintf (mac, sizeof (mac), "%02X:%02X:%02X:%02X:%02X:%02X", (unsigned) (deviceID >> 40) & 0xFF, (unsigned) (deviceID >> 32) & 0xFF,
                       (unsigned) (deviceID >> 24) & 0xFF, (unsigned) (deviceID >> 16) & 0xFF, (unsigned) (deviceID >> 8) & 0xFF,
                       (unsigned) deviceID & 0xFF);
        return std::string ("AMP-") + mac + "-" + address;
    }

    const std::string address;
    const juce::int64 hold;
    std::atomic<juce::int64> firstMs { 0 };
    std::atomic<int> holding { 0 };
    TestStreamAcceptor acceptor;
};

/** A Brimcastel service on a simulated network (see FamilyServiceFixture). Requests give up
    after 2 s, of silence or in all. */
class BrimcastelServiceFixture : public FamilyServiceFixture<XBrimcastelService, SimBrimcastelUnit, XBrimcastelDeviceID,
                                                             RecordingBrimcastelDeviceListener, RecordingBrimcastelDSPListener,
                                                             &SimUnitNetwork::brimcastel>
{
protected:
    void adjustPlan (SimUnitNetwork& net) override
    {
        BrimcastelFlood::giveUpAfterTwoSeconds (net);
    }

    /** A record addressing the unit as the proxies do. */
    static std::unique_ptr<XBrimcastelDeviceID> recordOf (SimBrimcastelUnit& unit)
    {
        auto record = std::make_unique<XBrimcastelDeviceID>();
        record->deviceID = unit.deviceID;
        record->deviceIPString = unit.address;
        return record;
    }

    /** Waits until the units' work that cycles started has ended. */
    bool waitForUnitWork (int timeoutMs = 10000)
    {
        return waitUntil ([&] { return service->XgetUnitWorkCount() == 0; }, timeoutMs);
    }

    /** Waits until the units' work that runs is the work waiting on the hosts that hold it: the
        rest (of hosts whose hold ended, of units that answer) has ended. */
    bool waitForHeldWork (const std::vector<std::unique_ptr<ManualHungHost>>& hosts, int timeoutMs = 20000)
    {
        return waitUntil ([&]
        {
            int held = 0;

            for (const auto& h : hosts)
                held += h->holds() ? 1 : 0;

            return service->XgetUnitWorkCount() == held;
        }, timeoutMs);
    }

    /** A manual clock for the rest of the test: it outlives the service and its list, whose
        threads read it until the fixture has shut them down. */
    XMonotonicClock::XScopedManualClock& useManualClock (juce::int64 startMs = 1000000)
    {
        manualClock.reset();
        manualClock = std::make_unique<XMonotonicClock::XScopedManualClock> (startMs);
        return *manualClock;
    }

    /** Gives the service a source of detected services and returns it. */
    TestServiceSource& useSource()
    {
        auto owned = std::make_unique<TestServiceSource>();
        auto& source = *owned;
        service->XsetServiceSource (std::move (owned));
        return source;
    }

    std::unique_ptr<XMonotonicClock::XScopedManualClock> manualClock;
};
