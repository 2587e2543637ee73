/*
 * Plays the unit at the device end of a pseudo-terminal pair while a serial dialogue talks to the
 * other end, opened by path. One test finds a prompt, sends a packet and drains the input; the
 * other shows the ways a wait ends without a match. Wait timeouts run on XProxyClock, so a
 * ten-second wait can be stepped through by hand.
 */
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XSerialDialogue.h"
#include "net/SerialTestSupport.h"


namespace XSerialDialogueTestDetail
{
    using SerialPortTestDetail::TerminalPair;

    /** The unit's end of a pseudo-terminal pair; the dialogue opens the other end by path. */
    void say (TerminalPair& unit, std::initializer_list<int> bytes)
    {
        for (auto b : bytes)
        {
            const char c = (char) b;
            (void) ::write (unit.device, &c, 1);
        }
    }

    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        // Copies just the first byte in memory of each int, which is the low one on a
        // little-endian machine.
        for (auto v : values)
            block.append (&v, 1);

        return block;
    }
}

using namespace XSerialDialogueTestDetail;

class XSerialDialogueTest : public ProxyFixture {};

TEST_F (XSerialDialogueTest, APromptSplitAcrossReadsIsFoundAndBytesReachTheUnit)
{
    TerminalPair unit;
    XSerialDialogue dialogue;
    ASSERT_TRUE (dialogue.XopenPort (unit.path, {}));

    say (unit, { 0x41, 0x03 });
    // The first 0x03 comes in behind 0x41, so the wait has to keep it and match it with the
    // second, written 150 ms later.
    std::thread later ([&unit] { juce::Thread::sleep (150); say (unit, { 0x03 }); });
    EXPECT_EQ (dialogue.XwaitFor (bytes ({ 0x03, 0x03 }), 3000, nullptr), XSerialDialogue::C_found);
    later.join();

    const auto packet = bytes ({ 0x02, 0x10, 0x00, 0x03 });
    EXPECT_TRUE (dialogue.XsendBytes (packet.getData(), packet.getSize()));
    // The explicit length keeps the zero byte, which would otherwise end the string after two
    // characters.
    EXPECT_EQ (unit.readDevice (4, 2000), std::string ("\x02\x10\x00\x03", 4));

    // Drained: the earlier prompt is gone.
    dialogue.XdrainInput();
    EXPECT_EQ (dialogue.XwaitFor (bytes ({ 0x03, 0x03 }), 0, nullptr), XSerialDialogue::C_timedOut);
}

TEST_F (XSerialDialogueTest, WaitsEndOnTheClockOrTheAbortFlag)
{
    TerminalPair unit;
    XSerialDialogue dialogue;
    ASSERT_TRUE (dialogue.XopenPort (unit.path, {}));
    const auto ack = bytes ({ 0x06, 0x02, 0x03 });

    {
        XProxyClock::XScopedManualClock clock;
        std::atomic<bool> done { false };
        XSerialDialogue::XWaitResult result = XSerialDialogue::C_found;
        std::thread waiter ([&] { result = dialogue.XwaitFor (ack, 10000, nullptr); done = true; });

        // 9,980 ms of the clock are not enough; the 10,000th is.
        for (int ms = 0; ms < 9980; ms += 20)
        {
            clock.XadvanceMs (20);
            juce::Thread::sleep (0);
        }

        juce::Thread::sleep (50);
        EXPECT_FALSE (done.load());

        // The waiter may have started after some of the steps above, so the clock moves on until
        // it ends, not by one fixed step.
        while (! done.load())
        {
            clock.XadvanceMs (20);
            juce::Thread::sleep (1);
        }

        // result is not atomic, so it is read only after the join.
        waiter.join();
        EXPECT_EQ (result, XSerialDialogue::C_timedOut);
    }

    std::atomic<bool> abort { true };
    EXPECT_EQ (dialogue.XwaitFor (ack, 10000, &abort), XSerialDialogue::C_aborted);

    XSerialDialogue missing;
    EXPECT_FALSE (missing.XopenPort ("/dev/no-such-port", {}));
    EXPECT_FALSE (missing.XisOpen());
}
