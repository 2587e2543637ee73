#pragma once

#include "net/protocols/FamilyServiceFixture.h"
#include "net/protocols/XBrimcastelService.h"
#include "support/units/RecordingServiceListeners.h"
#include "support/units/SimBrimcastelUnit.h"

#include <mutex>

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

private:
    std::mutex lock;
    std::vector<juce::NetworkServiceDiscovery::Service> services;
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
        auto& plan = net.brimcastel;
        plan.connectTimeoutMs = plan.silenceLimitMs = plan.busySilenceLimitMs = 2000;
        plan.valueReplyBudgetMs = plan.currentValuesBudgetMs = plan.uploadAllowanceMs = plan.replyBudgetMs = 2000;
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

    /** Gives the service a source of detected services and returns it. */
    TestServiceSource& useSource()
    {
        auto owned = std::make_unique<TestServiceSource>();
        auto& source = *owned;
        service->XsetServiceSource (std::move (owned));
        return source;
    }
};
