/*
 * Sends hub commands to device amp and compares what reaches the fake ConMon service with expected
 * byte strings. The set-up freezes the stack's clock, starts the integration with amp reported and
 * keeps the hub pointer; `sent` cuts out the bodies that one command adds. Two tests also take
 * over the integration's clock to check spacing and a full request table. A stop destroys the hub,
 * so its pointer must be fetched again after each restart. The last test uses a plain fixture and
 * starts with the ConMon port closed.
 */
#include "net/dante/DanteRunningFixture.h"
#include "support/TestPorts.h"

/** The hub's commands called from the message thread while the processing thread runs: the
    bodies the ConMon service receives, byte by byte. */
class XDanteBaseCommandsTest : public DanteRunningFixture
{
protected:
    void SetUp() override
    {
        // Must come before the start: it points the static server ports at the fake and at a
        // closed port.
        DanteRunningFixture::SetUp();
        // The stack's own time stands still: none of its request time-outs frees a table entry.
        stackClock = std::make_unique<ScopedDanteClock>();
        startWithAmp();

        // An ASSERT inside a helper leaves only that helper, so its failure is looked for here.
        // GoogleTest then skips the test body but still calls TearDown.
        if (HasFatalFailure())
            return;

        hub = &XDanteBase::XgetInstance();
    }

    /** The control bodies the next command sends to amp. */
    std::vector<std::string> sent (const std::function<void()>& command, size_t count)
    {
        // Bodies sent during the start are already recorded; this count keeps them out of the
        // result.
        const auto before = conmon.controlBodiesTo ("amp").size();
        command();
        pumpUntil ([&] { return conmon.controlBodiesTo ("amp").size() >= before + count; });
        // Requests leave 50 ms apart, so 120 ms more lets a surplus body arrive and spoil the
        // comparison.
        pumpFor (120);
        const auto all = conmon.controlBodiesTo ("amp");
        return std::vector<std::string> (all.begin() + (std::ptrdiff_t) before, all.end());
    }

    static std::string zeros (size_t n) { return std::string (n, '\0'); }

    void TearDown() override
    {
        // The integration stops while the stack's time still stands; with the clock released
        // first, the running thread would see time move again.
        DanteRunningFixture::TearDown();
        stackClock.reset();
    }

    XDanteBase* hub = nullptr;
    std::unique_ptr<ScopedDanteClock> stackClock;
};

TEST_F (XDanteBaseCommandsTest, EveryConmonCommandSendsItsBody)
{
    const std::string head = bytesOf ({ 0x07, 0x38 });
    const std::string reset = head + bytesOf ({ 0x00, 0x90, 0x00, 0x0f, 0x42, 0x40, 0x00, 0x01, 0x00, 0x00 });

    struct Case
    {
        const char* what;
        std::function<void()> command;
        std::vector<std::string> bodies;
    };

    // The static case passes 0xC0A80114, which appears as 192, 168, 1, 20, followed by the mask, a
    // zero address and 0xC0A80101. In the dynamic body, 18 zeros take the place of the two bytes
    // 0, 2 and these four addresses, so both bodies have the same length.
    std::string staticControl = head + bytesOf ({ 0x00, 0x13 }) + zeros (4) + bytesOf ({ 1, 28, 0x0f, 16 }) + zeros (4);
    staticControl += bytesOf ({ 0x00, 0x01, 0x00, 0x02, 192, 168, 1, 20, 255, 255, 255, 0, 0, 0, 0, 0, 192, 168, 1, 1, 0x00, 0x02 }) + zeros (6);
    std::string dynamicControl = head + bytesOf ({ 0x00, 0x13 }) + zeros (4) + bytesOf ({ 1, 28, 0x00, 16 }) + zeros (4);
    dynamicControl += bytesOf ({ 0x00, 0x00 }) + zeros (18) + bytesOf ({ 0x00, 0x02 }) + zeros (6);

    // Numbers go out with the high byte first: 96000 is 0x00017700, sent as 00 01 77 00 after a
    // byte 1. For rate 0 that byte is zero too, hence 12 zeros. Each address command is followed
    // by the soft reset body, so it expects two bodies in this order.
    const std::vector<Case> cases {
        { "identify", [&] { hub->XsendDeviceIdentify ("amp"); }, { head + bytesOf ({ 0x00, 0x63, 0x00, 0x0f, 0x42, 0x40 }) } },
        { "soft reset", [&] { hub->XsendDeviceSoftReset ("amp"); }, { reset } },
        { "ifstat query", [&] { hub->XsendDeviceIfstatQuery ("amp"); }, { head + bytesOf ({ 0x00, 0x41 }) + zeros (16) } },
        { "clear errors", [&] { hub->XsendDeviceIfstatClearError ("amp"); }, { head + bytesOf ({ 0x00, 0x41 }) + zeros (8) + bytesOf ({ 1, 0, 0, 0, 1, 0, 0, 0 }) } },
        { "preferred master", [&] { hub->XconfigClockingPerferredMaster ("amp", true); },
          { head + bytesOf ({ 0x00, 0x21 }) + zeros (4) + bytesOf ({ 0x00, 0x02 }) + zeros (2) + bytesOf ({ 1 }) + zeros (27) } },
        { "slave only", [&] { hub->XconfigClockingSlaveOnly ("amp", true); },
          { head + bytesOf ({ 0x00, 0x21 }) + zeros (28) + bytesOf ({ 0x00, 0x04, 0x00, 0x04 }) + zeros (4) } },
        { "sample rate", [&] { hub->XconfigSamplingRate ("amp", 96000); },
          { head + bytesOf ({ 0x00, 0x81 }) + zeros (7) + bytesOf ({ 0x01, 0x00, 0x01, 0x77, 0x00 }) } },
        { "no sample rate", [&] { hub->XconfigSamplingRate ("amp", 0); }, { head + bytesOf ({ 0x00, 0x81 }) + zeros (12) } },
        { "encoding", [&] { hub->XconfigEncodingFormat ("amp", 24); }, { head + bytesOf ({ 0x00, 0x83 }) + zeros (7) + bytesOf ({ 0x01, 0, 0, 0, 24 }) } },
        { "static address", [&] { hub->XconfigDeviceInterfaceStatic ("amp", 1, 0xC0A80114, 0xFFFFFF00, 0, 0xC0A80101); }, { staticControl, reset } },
        { "dynamic address", [&] { hub->XconfigDeviceInterfaceDynamic ("amp", 0); }, { dynamicControl, reset } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (sent (c.command, c.bodies.size()), c.bodies);
    }

    // A device without record: logged, nothing sent.
    hub->XsendDeviceIdentify ("ghost");
    hub->XconfigSetDeviceReceiveChannelName ("ghost", 2, "x");
    // An absence cannot be waited for, so the loop is given time in which a wrong body would show
    // up.
    pumpFor (100);
    EXPECT_TRUE (logText().contains ("XDanteBase::XsendDeviceIdentify: Cannot obtain destination device :ghost"));
    EXPECT_TRUE (logText().contains ("XDanteBase::XconfigSetDeviceReceiveChannelName: Cannot obtain dante device:ghost"));
    EXPECT_TRUE (conmon.controlBodiesTo ("ghost").empty());
}

TEST_F (XDanteBaseCommandsTest, RequestsMadeAtOnceLeaveFiftyMillisecondsApartOnTheClock)
{
    auto& clock = useManualClock();
    const auto before = conmon.controlBodiesTo ("amp").size();

    for (int i = 0; i < 10; ++i)
        hub->XsendDeviceIdentify ("amp");

    std::vector<juce::int64> arrivals;

    ASSERT_TRUE (pumpUntil ([&]
    {
        // Each new body is stamped before the clock moves. Two bodies seen in the same round would
        // get the same time and fail the gap check.
        while (conmon.controlBodiesTo ("amp").size() > before + arrivals.size())
            arrivals.push_back (clock.XnowMs());

        if (arrivals.size() < 10)
            clock.XadvanceMs (5);

        return arrivals.size() >= 10;
    }, 20000)) << arrivals.size();

    // The clock moves in steps of 5 ms, so a stamp can be a step off: 45 is accepted for a gap of
    // 50. Nine gaps make the 450 below.
    for (size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_GE (arrivals[i] - arrivals[i - 1], 45) << i;

    EXPECT_GE (arrivals.back() - arrivals.front(), 450);
}

TEST_F (XDanteBaseCommandsTest, AFullTableDropsTheHundredAndFirstAfterTenSecondsWhileTheThreadServes)
{
    auto& clock = useManualClock();
    // Without answers, and with the stack's time frozen, no request leaves the table.
    conmon.answering = false;
    const auto before = conmon.controlBodiesTo ("amp").size();

    for (int i = 0; i < 101; ++i)
        hub->XsendDeviceIdentify ("amp");

    // A hundred leave, 50 ms of the clock apart; they stay outstanding (nobody answers).
    auto& processor = XDanteBrowseProcessor::XgetInstance();

    // Waiting for body n before each step keeps the requests in pace with the clock, which has
    // moved 100 x 50 = 5000 ms at the end. The 101st request is then 5 s old, too young to be
    // given up.
    for (size_t n = 1; n <= 100; ++n)
    {
        ASSERT_TRUE (pumpUntil ([&] { return conmon.controlBodiesTo ("amp").size() >= before + n; }, 3000)) << n;
        clock.XadvanceMs (50);
    }

    EXPECT_FALSE (logText().contains ("XDanteConmonProcessor->xsendConMonControlMessage: Too many outstanding requests! Abort!"));
    const auto passes = processor.XgetPassCount();

    // The last one is given up 10 s after it was asked for, while the thread goes on working.
    std::atomic<bool> served { false };
    XDanteBrowseProcessor::XrunOnProcessingThread ([&] { served = true; });

    // Six steps of a second bring the age of the last request from 5 s to 11 s, past the limit of
    // 10 s. Each step waits for a new pass, so the passes cannot merge into one.
    for (int second = 0; second < 6; ++second)
    {
        const auto pass = processor.XgetPassCount();
        clock.XadvanceMs (1000);
        ASSERT_TRUE (pumpUntil ([&] { return processor.XgetPassCount() > pass; }, 3000)) << second;
    }

    EXPECT_TRUE (logText().contains ("XDanteConmonProcessor->xsendConMonControlMessage: Too many outstanding requests! Abort!"));
    EXPECT_TRUE (served);
    EXPECT_GE (processor.XgetPassCount() - passes, 6) << "the once-per-second pass kept running";
    pumpFor (50);
    EXPECT_EQ (conmon.controlBodiesTo ("amp").size(), before + 100);
}

TEST_F (XDanteBaseCommandsTest, StoppingAndStartingAgainWithWorkStillQueued)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);

        // Work in flight and queued when the stop comes.
        for (int i = 0; i < 5; ++i)
            hub->XsendDeviceIdentify ("amp");

        XDanteBase::XstopDanteProcessing (&errors);
        EXPECT_EQ (XDanteBase::XgetInstanceIfExists(), nullptr);
        EXPECT_EQ (XDanteBrowseProcessor::XgetInstanceIfExists(), nullptr);
        EXPECT_TRUE (logText().contains ("XDanteBase->XstopDanteProcessing: Stopping Dante Network Protocol ..."));

        // Requests left from the earlier run would satisfy the wait in start() before the new
        // client has registered.
        conmon.requests.clear();
        startWithAmp();
        ASSERT_FALSE (HasFatalFailure());
        hub = &XDanteBase::XgetInstance();
    }

    EXPECT_TRUE (errors.lines.empty());
}

class XDanteBaseStartTest : public NetFixture
{
};

TEST_F (XDanteBaseStartTest, WithoutTheLocalConmonServiceTheStartReportsTheFailureAndFindsNothing)
{
    // A port where nothing is bound, and none is meanwhile.
    XDanteBase::C_conmonServerPort = TestPorts::closedDatagramPort();
    ASSERT_GT (XDanteBase::C_conmonServerPort, 0);

    RecordingSystemErrorListener errors;
    // The start itself succeeds; the failure comes later through the error listener, which needs
    // the message loop to run.
    ASSERT_TRUE (XDanteBase::XstartDanteProcessing (&errors));
    ASSERT_TRUE (waitUntil ([&]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return ! errors.lines.empty();
    }, 5000));
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix "1 ".
    EXPECT_EQ (errors.lines[0].rfind ("1 ", 0), 0u) << errors.lines[0];
    EXPECT_TRUE (waitUntil ([] { return XDanteBrowseProcessor::XgetInstance().XhasReleasedStack(); })) << "the processing loop ended";
    XDanteBase::XstopDanteProcessing (&errors);
    // The port is static and would otherwise stay closed for the tests that follow.
    XDanteBase::C_conmonServerPort = 8900;
}
