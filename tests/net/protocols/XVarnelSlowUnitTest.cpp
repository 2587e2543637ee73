// A slow unit is not a dead one, a silent one holds up only its own requests, and a unit whose
// update connection could not be made gets it (with its subscriptions) at its next keep-alive
// answer. The units answer on real connections, with the family's own waits.

#include "net/XTCPVarnelClient.h"
#include "net/protocols/VarnelServiceFixture.h"

#include <future>

namespace XVarnelSlowUnitTestDetail
{
    juce::uint32 counterMs() { return juce::Time::getMillisecondCounter(); }

    /** Reads every current value of the unit; the time it took goes to tookMs. */
    bool readCurrentValues (XVarnelService& service, XVarnelDeviceID& record, juce::uint32& tookMs)
    {
        juce::HeapBlock<unsigned char> buffer (65536, true);
        juce::uint32 length = 65536;
        const auto started = counterMs();
        const bool read = service.XreadDeviceCurrentDSPValue (&record, buffer.get(), length);
        tookMs = counterMs() - started;
        return read;
    }

    /** The family's own waits: the simulated network's short budget for a reply (5 s) would
        cap the read of every value at the late unit's own delay, and whether that read was
        answered would be a race between the two. */
    class XVarnelSlowUnitTest : public VarnelServiceFixture
    {
    protected:
        void adjustPlan (SimUnitNetwork& net) override
        {
            VarnelServiceFixture::adjustPlan (net);
            net.varnel.replyBudgetMs = XVarnelNetworkPlan().replyBudgetMs;
        }

        /** The wait of the read of every value, as the service gives it. */
        int currentValueWaitMs() const { return juce::jmin (network->varnel.currentValueReplyWaitMs, network->varnel.replyBudgetMs); }
    };
}

using namespace XVarnelSlowUnitTestDetail;

TEST_F (XVarnelSlowUnitTest, AUnitThatStartsItsCurrentValuesLateIsReadAndASilentOneHoldsOnlyItsOwnRequests)
{
    auto& slow = addUnit (0x001C2A0E0201ull);
    auto& other = addUnit (0x001C2A0E0202ull);
    auto slowRecord = recordOf (slow), otherRecord = recordOf (other);
    slow.setValue ("/DSP/LEVEL/1/0/1/0/2", "-4");
    ASSERT_TRUE (service->XsendDSPWrite (slowRecord.get(), "/DSP/LEVEL/1/0/1/0/3", 2));

    // Five seconds before the first byte of its values: longer than a value's wait, read all the
    // same (well within the read's own wait).
    ASSERT_GE (currentValueWaitMs(), 5000 + 5000);
    slow.script ("/Dev/CurrentValue", SimBehaviour::delayedBy (5000));
    juce::uint32 took = 0;
    EXPECT_TRUE (readCurrentValues (*service, *slowRecord, took));
    EXPECT_GE (took, 4900u);

    // Silent on its values: the read waits its own limit, and a write queued behind it gives up
    // within a value's wait instead of waiting for that read; another unit is not held at all.
    slow.script ("/Dev/CurrentValue", SimBehaviour::holdUntilReleased());
    auto held = std::async (std::launch::async, [&] { juce::uint32 ms = 0; return readCurrentValues (*service, *slowRecord, ms); });
    ASSERT_TRUE (waitUntil ([&] { return slow.heldCount() == 1; }));

    auto started = counterMs();
    EXPECT_TRUE (service->XsendDSPWrite (otherRecord.get(), "/DSP/LEVEL/1/0/1/0/2", 3));
    EXPECT_LT (counterMs() - started, 1000u);

    const auto sets = slow.receivedWords ("control").size();
    started = counterMs();
    EXPECT_FALSE (service->XsendDSPWrite (slowRecord.get(), "/DSP/LEVEL/1/0/1/0/2", 4));
    const auto queuedMs = counterMs() - started;
    EXPECT_GE (queuedMs, (juce::uint32) network->varnel.valueReplyWaitMs - 100);
    EXPECT_LT (queuedMs, (juce::uint32) network->varnel.valueReplyWaitMs + 1000) << "the write waited for the read before it";
    EXPECT_EQ (slow.receivedWords ("control").size(), sets) << "a write that never got the link is not sent";
    EXPECT_GT (logCount ("stayed busy with another exchange for " + juce::String (network->varnel.valueReplyWaitMs) + " ms. Request not sent"), 0);

    slow.release();
    EXPECT_TRUE (held.get()) << "released within its limit, the read is answered";
}

TEST_F (XVarnelSlowUnitTest, AnUpdateConnectionRefusedOnceIsMadeAtTheNextKeepAliveAnswerWithItsSubscriptions)
{
    auto& unit = addUnit (0x001C2A0E0203ull);
    auto record = recordOf (unit);
    const auto id = std::to_string (unit.deviceID);
    const juce::String level ("/DSP/LEVEL/1/0/1/0/2");
    values.setTargets ({ level });

    // Its update listener is not up yet: the connect that its first keep-alive answer asks for
    // is refused.
    unit.setUpdateListening (false);
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/DSP/LEVEL/1/0/1/0/3", 1));
    ASSERT_TRUE (waitUntil ([&] { return logCount ("Cannot form connection to remore host " + juce::String (unit.address) + ":"
                                                   + juce::String (network->varnel.updatePort)) > 0; }, 6000));
    EXPECT_EQ (devices.events.count ("subscribed " + id), 0u);

    // Up now: the next answer (5 s later) tries again at once, not after the refusal's 30 ticks,
    // and the connection opens with the unit's subscriptions.
    unit.setUpdateListening (true);
    const auto upAt = counterMs();
    ASSERT_TRUE (waitUntil ([&] { return unit.subscriptions() == std::vector<std::string> { level.toStdString() }; }, 9000));
    EXPECT_LT (counterMs() - upAt, (juce::uint32) XTCPVarnelClientConnection::C_keepAliveIntervalMs + 2500);
    EXPECT_TRUE (devices.events.waitFor ("subscribed " + id));

    // A value set on the unit now is pushed.
    unit.setValue (level.toStdString(), "-9");
    EXPECT_TRUE (values.events.waitFor ("value " + id + " " + std::to_string (XVarnelMessage::XcalculateTargetHash (level.toRawUTF8(), 20)) + " -9"));
}
