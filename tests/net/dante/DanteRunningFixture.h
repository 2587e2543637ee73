#pragma once

#include "dante/support/DanteFakeArcDevice.h"
#include "dante/support/DanteFakeConmonServer.h"
#include "services/XMonotonicClock.h"
#include "support/TestPorts.h"
#include "net/dante/DanteIntegrationSupport.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteRouteProcessor.h"

#include <atomic>

/** The Dante integration running as in the program: the stack on its processing thread, the
    local ConMon service played by a fake on loopback, listeners on the message thread (this
    test's thread), which pumps the fakes and the message loop while it waits. */
class DanteRunningFixture : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        XDanteBase::C_conmonServerPort = conmon.port;
        // A port where nothing is bound, and none is meanwhile.
        XDanteBase::C_cmmServerPort = TestPorts::closedDatagramPort();
        XDanteBase::XgetInstance().XaddNetworkListener (&network);
    }

    void TearDown() override
    {
        stop();
        manualClock.reset();
        XDanteBase::C_conmonServerPort = 8900;
        XDanteBase::C_cmmServerPort = 8850;
        NetFixture::TearDown();
    }

    /** Starts the integration and waits until the ConMon client has connected and registered. */
    void start()
    {
        XDanteBase::XgetInstance().XaddNetworkListener (&network);
        ASSERT_TRUE (XDanteBase::XstartDanteProcessing (&errors));
        ASSERT_TRUE (pumpUntil ([&] { return ! conmon.requestsWith (0x0310).empty(); })) << logText();
    }

    void stop()
    {
        if (auto* hub = XDanteBase::XgetInstanceIfExists())
            hub->XremoveNetworkListener (&network);

        XDanteBase::XstopDanteProcessing (&errors);
    }

    /** Pumps the fakes and the message loop until the condition holds. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        for (;;)
        {
            conmon.pump();
            arc.pump();
            extraPump();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

            if (condition())
                return true;

            if (juce::Time::getMillisecondCounter() > end)
                return false;
        }
    }

    /** Pumps for a while without a condition. */
    void pumpFor (int milliseconds)
    {
        pumpUntil ([] { return false; }, milliseconds);
    }

    /** Runs work on the processing thread and waits for it. */
    void onProcessingThread (const std::function<void()>& work)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        XDanteBrowseProcessor::XrunOnProcessingThread ([work, done] { work(); *done = true; });
        ASSERT_TRUE (pumpUntil ([done] { return done->load(); }));
    }

    /** The record's field, read on the processing thread. */
    template <typename Read>
    auto readRecord (const juce::String& name, Read&& read)
    {
        decltype (read (std::declval<XDanteProcessDevice&>())) value {};
        onProcessingThread ([&]
        {
            if (auto* record = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (name))
                value = read (*record);
        });
        return value;
    }

    bool recordExists (const juce::String& name)
    {
        return readRecord (name, [] (XDanteProcessDevice&) { return true; });
    }

    /** Reports the device as the browse side does, on the processing thread. */
    void browseReports (const juce::String& name)
    {
        onProcessingThread ([name] { XDanteBase::XgetInstance().XdanteDeviceNodeDetectedHandler (name, 0); });
    }

    /** Starts the integration with device "amp" reported by the browse side, and waits until
        its keep-alive subscription and identity query reached the ConMon service. */
    void startWithAmp()
    {
        start();

        if (HasFatalFailure())
            return;

        browseReports ("amp");
        ASSERT_TRUE (pumpUntil ([&] { return ! conmon.controlBodiesTo ("amp").empty(); })) << logText();
    }

    /** Puts the integration's clock in the test's hands from now until the integration stopped,
        starting a second ahead of the real one. */
    XMonotonicClock::XScopedManualClock& useManualClock()
    {
        manualClock = std::make_unique<XMonotonicClock::XScopedManualClock> (XMonotonicClock::XnowMs() + 1000);
        return *manualClock;
    }

    std::function<void()> extraPump = [] {};
    std::unique_ptr<XMonotonicClock::XScopedManualClock> manualClock;
    DanteFakeConmonServer conmon;
    DanteFakeArcDevice arc;
    RecordingNetworkListener network;
    RecordingSystemErrorListener errors;
};
