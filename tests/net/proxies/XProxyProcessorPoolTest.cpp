#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XDeviceProxyRegistry.h"

/** Remote commands: the modes, the hooks around a pooled command, the argument slots and the
    base executor's refusals. */
class XProxyDispatchTest : public ProxyFixture {};

TEST_F (XProxyDispatchTest, ModeOneRunsOnTheCallersThreadWithoutHooksAndModeZeroBetweenThemOnAWorker)
{
    RecordingCommandProxy proxy;
    CommandsFinishFirst finish;
    EXPECT_TRUE (proxy.XprocessRemoteCommand (1, C_proxyCommandSetTimeZone, { true, "Europe/Rome", 3 }));
    EXPECT_FALSE (proxy.XprocessRemoteCommand (1, (XProxyCommandType) 99, {}));   // the executor's result comes back
    EXPECT_EQ (proxy.copyCommands(), juce::StringArray ({ "27/3 1 Europe/Rome 3", "99/0" }));
    EXPECT_EQ (proxy.copyEvents(), juce::StringArray ({ "run 27", "run 99" }));
    EXPECT_EQ (proxy.copyThreads()[0], nullptr);   // the test's own (message) thread

    TestGate gate;
    proxy.gate = &gate;
    juce::Array<juce::var> ten;

    for (int i = 1; i <= 10; ++i)
        ten.add (i * 11);

    EXPECT_TRUE (proxy.XprocessRemoteCommand (0, C_proxyCommandReadAllValues, ten));
    EXPECT_EQ (proxy.commandCount(), 2);   // answered before the executor ran
    gate.open();
    ASSERT_TRUE (waitUntil ([&] { return proxy.copyEvents().size() == 5; }));

    EXPECT_EQ (proxy.copyCommands()[2], "15/10 11 22 33 44 55 66 77 88 99 110");
    EXPECT_EQ (proxy.copyEvents(), juce::StringArray ({ "run 27", "run 99", "prepare", "run 15", "finish" }));
    EXPECT_EQ (proxy.copyThreads()[2]->getThreadName(), "Proxy_Processor");
}

TEST_F (XProxyDispatchTest, RefusalsAreLoggedAndRunNothing)
{
    RecordingCommandProxy proxy;
    CommandsFinishFirst finish;
    EXPECT_FALSE (proxy.XprocessRemoteCommand (2, C_proxyCommandReset, {}));
    EXPECT_EQ (logCount ("XBaseProxy->XprocessRemoteCommand: Invalid proxy command mode! command operation aborted!"), 1);
    EXPECT_EQ (XProxyProcessorPool::C_Singleton.load(), nullptr);   // the pool was not even made

    // Eleven arguments reach a worker, which runs the hooks but no executor.
    juce::Array<juce::var> eleven;

    for (int i = 0; i < 11; ++i)
        eleven.add (i);

    EXPECT_TRUE (proxy.XprocessRemoteCommand (0, C_proxyCommandReset, eleven));
    ASSERT_TRUE (waitUntil ([&] { return proxy.copyEvents().size() == 2; }));
    EXPECT_EQ (proxy.copyEvents(), juce::StringArray ({ "prepare", "finish" }));
    EXPECT_EQ (logCount ("XProxyProcessor->run: Invalid number of argument :11 Operation Skipped"), 1);

    // A (command, count) no family knows ends in the base executor.
    XDeviceProxy plain (new XDeviceID());
    struct Case { XProxyCommandType command; int count; const char* line; };
    const Case cases[] = {
        { C_proxyCommandOfflineAction, 2, "XBaseProxy->XperformRemoteCommand: unknown command with 2 argument :7" },
        { C_proxyCommandDSPWrite, 0, "XBaseProxy->XperformRemoteCommand: unknown command with 0 argument :100" },
        { C_proxyCommandRecallPreset, 10, "XBaseProxy->XperformRemoteCommand: unknown command with 10 argument :21" } };

    for (auto& c : cases)
    {
        juce::Array<juce::var> values;
        values.resize (c.count);
        EXPECT_FALSE (plain.XprocessRemoteCommand (1, c.command, values));
        EXPECT_EQ (logCount (c.line), 1) << c.line;
    }

    // Proxies are not cloned.
    XDeviceProxy target (new XDeviceID());
    target.componentID = 7;
    plain.XobjectClone (&target, true);
    EXPECT_EQ (target.componentID, 7);
    EXPECT_EQ (logCount ("XBaseProxy::XobjectClone: Does NOT support object clone for Proxy!"), 1);
}

TEST_F (XProxyDispatchTest, AnAnswerAskedForComesBackOnTheMessageThreadOnceTheCommandHasRun)
{
    const auto cap = XProxyProcessorPool::C_maxProcessors.exchange (1);
    const juce::ScopeGuard restore { [cap] { XProxyProcessorPool::C_maxProcessors = cap; } };
    RecordingCommandProxy proxy;
    CommandsFinishFirst finish;
    TestGate gate;
    proxy.gate = &gate;

    struct Answer { int command; bool result; bool onMessageThread; juce::StringArray eventsThen; };
    std::vector<Answer> answers;
    const auto answerOf = [&] (int command)
    {
        return [&answers, &proxy, command] (bool result)
        {
            answers.push_back ({ command, result, juce::MessageManager::getInstance()->isThisTheMessageThread(), proxy.copyEvents() });
        };
    };

    // The second waits for the one processor: its answer comes all the same, after the first's.
    ASSERT_TRUE (proxy.XprocessRemoteCommandThen (C_proxyCommandReset, {}, answerOf (0)));
    ASSERT_TRUE (proxy.XprocessRemoteCommandThen ((XProxyCommandType) 99, {}, answerOf (99)));
    ASSERT_TRUE (waitUntil ([&] { return gate.waiting.load() == 1; }));
    pumpMessages (50);
    EXPECT_TRUE (answers.empty());   // nothing is said before the executor has answered

    gate.open();
    ASSERT_TRUE (pumpUntil ([&] { return answers.size() == 2; }));
    EXPECT_EQ (answers[0].command, 0);
    EXPECT_TRUE (answers[0].result);
    EXPECT_EQ (answers[1].command, 99);
    EXPECT_FALSE (answers[1].result);   // the executor's false comes back as it is

    for (const auto& a : answers)
    {
        EXPECT_TRUE (a.onMessageThread) << a.command;
        EXPECT_EQ (a.eventsThen[a.eventsThen.indexOf ("run " + juce::String (a.command)) + 1], "finish") << a.command;
    }

    // An end the proxy follows comes on the command's own thread, while it still holds the
    // proxy: nothing is posted that could outlive it.
    std::atomic<int> endedUses { -1 };
    std::atomic<juce::Thread*> endedOn { nullptr };
    ASSERT_TRUE (proxy.XprocessRemoteCommandEnding (C_proxyCommandReset, {}, [&] (bool result)
    {
        endedUses = result ? proxy.XgetUseCount() : -2;
        endedOn = juce::Thread::getCurrentThread();
    }));
    ASSERT_TRUE (waitUntil ([&] { return endedOn.load() != nullptr; }));
    EXPECT_EQ (endedOn.load()->getThreadName(), "Proxy_Processor");
    EXPECT_EQ (endedUses.load(), 1);

    // A command dropped at shut-down before it ran never answers.
    gate.close();
    ASSERT_TRUE (proxy.XprocessRemoteCommandThen (C_proxyCommandMute, { true }, answerOf (3)));
    ASSERT_TRUE (proxy.XprocessRemoteCommandThen (C_proxyCommandFlashPanel, { true }, answerOf (2)));
    ASSERT_TRUE (waitUntil ([&] { return gate.waiting.load() == 1 && XProxyProcessorPool::XgetInstance().XgetWaitingCount() == 1; }));
    std::thread opener ([&gate] { juce::Thread::sleep (300); gate.open(); });
    XProxyProcessorPool::XdeleteInstance();
    opener.join();
    ASSERT_TRUE (pumpUntil ([&] { return answers.size() == 3; }));
    pumpMessages (50);
    EXPECT_EQ (answers.size(), 3u);
    EXPECT_EQ (answers.back().command, 3);
}

TEST_F (XProxyDispatchTest, ActionMessagesCarryTheirLetterAndNumber)
{
    XDeviceProxy proxy (new XDeviceID());
    ProxyEventRecorder events (proxy);

    proxy.XsendActionMessage (C_proxyActionTxNameConfirmed, 5);
    proxy.XsendActionMessage (C_proxyActionIdentityChanged, -3);
    proxy.XsendAction (C_proxyActionNewPhysicalDevices);
    proxy.XsendAction (C_proxyActionIP232Online);

    // Numbers at both ends of the channel range and beyond it, the first and last letters; a
    // type out of range sends nothing.
    proxy.XsendActionMessage (C_proxyActionIdentityChanged, 0);
    proxy.XsendActionMessage (C_proxyActionNewPhysicalDevices, 127);
    proxy.XsendActionMessage (C_proxyActionRxMuteConfirmed, 128);
    proxy.XsendActionMessage (C_proxyActionTxName, 2147483647);
    proxy.XsendActionMessage ((XProxyActionType) C_proxyActionCount, 1);
    proxy.XsendActionMessage ((XProxyActionType) -1, 1);
    proxy.XsendAction ((XProxyActionType) C_proxyActionCount);
    proxy.XsendAction (C_proxyActionIdentityChanged);

    ASSERT_TRUE (pumpUntil ([&] { return events.actions.size() == 9; }));
    EXPECT_EQ (events.actions, juce::StringArray ({ "E@5", "a@-3", "P", "O", "a@0", "P@127", "J@128", "v@2147483647", "a" }));

    EXPECT_FALSE (proxy.XsetProxyOnlineStatus (false));   // unchanged
    EXPECT_TRUE (proxy.XsetProxyOnlineStatus (true));
    EXPECT_FALSE (proxy.XsetProxyOnlineStatus (true));
}

//==============================================================================
/** The pool: a finished processor parks its thread in the idle list at once, the oldest idle
    one is reused, the idle countdown, and shut-down waiting for running commands. */
class XProxyProcessorPoolTest : public ProxyFixture
{
protected:
    XProxyProcessorPool& pool() { return XProxyProcessorPool::XgetInstance(); }

    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            pool().XtimerCallback();
    }
};

TEST_F (XProxyProcessorPoolTest, AFinishedProcessorParksInTheIdleListAndTheOldestIdleOneIsReused)
{
    // Two proxies with gates of their own, so the test decides which command ends first.
    RecordingCommandProxy first, second;
    CommandsFinishFirst finish;
    TestGate firstGate, secondGate;
    first.gate = &firstGate;
    second.gate = &secondGate;

    ASSERT_TRUE (first.XprocessRemoteCommand (0, C_proxyCommandReset, {}));
    ASSERT_TRUE (second.XprocessRemoteCommand (0, C_proxyCommandSetName, { "x" }));
    ASSERT_TRUE (waitUntil ([&] { return firstGate.waiting.load() == 1 && secondGate.waiting.load() == 1; }));
    EXPECT_EQ (pool().XgetBusyCount(), 2);
    EXPECT_EQ (pool().XgetIdleCount(), 0);

    // No tick needed: an ended command hands its processor back, the thread stays parked.
    secondGate.open();
    ASSERT_TRUE (waitUntil ([&] { return pool().XgetIdleCount() == 1; }));
    firstGate.open();
    ASSERT_TRUE (waitUntil ([&] { return pool().XgetIdleCount() == 2; }));
    EXPECT_EQ (pool().XgetBusyCount(), 0);

    const auto firstThread = first.copyThreads()[0];
    const auto secondThread = second.copyThreads()[0];
    ASSERT_NE (firstThread, secondThread);
    EXPECT_TRUE (firstThread->isThreadRunning());
    EXPECT_TRUE (secondThread->isThreadRunning());

    // The one idle longest (the second proxy's) first, then the other; no new thread. Each
    // command's arguments are its own, not the previous command's of that thread.
    ASSERT_TRUE (first.XprocessRemoteCommand (0, C_proxyCommandMute, { true }));
    ASSERT_TRUE (waitUntil ([&] { return first.commandCount() == 2 && pool().XgetIdleCount() == 2; }));
    ASSERT_TRUE (first.XprocessRemoteCommand (0, C_proxyCommandClearUserData, {}));
    ASSERT_TRUE (waitUntil ([&] { return first.commandCount() == 3 && pool().XgetIdleCount() == 2; }));

    const auto threads = first.copyThreads();
    EXPECT_EQ (threads[1], secondThread);
    EXPECT_EQ (threads[2], firstThread);

    const auto commands = first.copyCommands();
    EXPECT_EQ (commands[1], juce::String ((int) C_proxyCommandMute) + "/1 1");
    EXPECT_EQ (commands[2], juce::String ((int) C_proxyCommandClearUserData) + "/0");
    EXPECT_EQ (first.copyEvents().joinIntoString (","),
               "prepare,run 0,finish,prepare,run " + juce::String ((int) C_proxyCommandMute) + ",finish,prepare,run "
                   + juce::String ((int) C_proxyCommandClearUserData) + ",finish");
}

TEST_F (XProxyProcessorPoolTest, AnIdleProcessorIsDeletedAtTheThirtiethTickNotTheTwentyNinth)
{
    RecordingCommandProxy proxy;
    CommandsFinishFirst finish;
    ASSERT_TRUE (proxy.XprocessRemoteCommand (0, C_proxyCommandReset, {}));
    ASSERT_TRUE (waitUntil ([&] { return proxy.commandCount() == 1 && pool().XgetIdleCount() == 1; }));

    tick (29);
    EXPECT_EQ (pool().XgetIdleCount(), 1);
    tick();
    EXPECT_EQ (pool().XgetIdleCount(), 0);

    // A command after that gets a processor of its own again.
    ASSERT_TRUE (proxy.XprocessRemoteCommand (0, C_proxyCommandMute, { false }));
    ASSERT_TRUE (waitUntil ([&] { return proxy.commandCount() == 2 && pool().XgetIdleCount() == 1; }));
}

TEST_F (XProxyProcessorPoolTest, ShutDownWaitsForTheRunningCommand)
{
    RecordingCommandProxy proxy;
    CommandsFinishFirst finish;
    TestGate gate;
    proxy.gate = &gate;
    ASSERT_TRUE (proxy.XprocessRemoteCommand (0, C_proxyCommandReset, {}));
    ASSERT_TRUE (waitUntil ([&] { return gate.waiting.load() == 1; }));

    std::thread opener ([&gate] { juce::Thread::sleep (300); gate.open(); });
    XProxyProcessorPool::XdeleteInstance();
    EXPECT_EQ (proxy.commandCount(), 1);   // it ran to its end before the pool went
    EXPECT_EQ (XProxyProcessorPool::C_Singleton.load(), nullptr);
    opener.join();
}

TEST_F (XProxyProcessorPoolTest, CommandsBeyondTheCapWaitTheirTurnOnTheSameThreads)
{
    // Units made up by a peer on the network each start commands; their threads stay capped.
    // One unit's commands leave a quarter of the cap to the others: 3 of 4 run at once.
    const auto cap = XProxyProcessorPool::C_maxProcessors.exchange (4);
    const juce::ScopeGuard restore { [cap] { XProxyProcessorPool::C_maxProcessors = cap; } };
    RecordingCommandProxy proxy;
    CommandsFinishFirst finish;
    TestGate gate;
    proxy.gate = &gate;

    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (proxy.XprocessRemoteCommand (0, C_proxyCommandSetName, { i }));

    ASSERT_TRUE (waitUntil ([&] { return gate.waiting.load() == 3; }));
    EXPECT_EQ (pool().XgetBusyCount(), 3);
    EXPECT_EQ (pool().XgetWaitingCount(), 17);
    EXPECT_EQ (logCount ("XProxyProcessorPool: 3 processors are busy; a unit's further commands wait while the rest are kept for other units"), 1);

    // Each waiting command runs, in order, on a thread whose command ended.
    gate.open();
    ASSERT_TRUE (waitUntil ([&] { return proxy.commandCount() == 20 && pool().XgetIdleCount() == 3; }));
    EXPECT_EQ (pool().XgetBusyCount(), 0);
    EXPECT_EQ (pool().XgetWaitingCount(), 0);

    juce::Array<juce::Thread*> threads;

    for (auto* thread : proxy.copyThreads())
        threads.addIfNotAlreadyThere (thread);

    EXPECT_EQ (threads.size(), 3);
    const auto commands = proxy.copyCommands();
    EXPECT_EQ (commands.size(), 20);

    for (int i = 3; i < 20; ++i)
        EXPECT_TRUE (commands.contains (juce::String ((int) C_proxyCommandSetName) + "/1 " + juce::String (i))) << i;

    // Crowded again later: logged again.
    gate.close();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (proxy.XprocessRemoteCommand (0, C_proxyCommandReset, {}));

    ASSERT_TRUE (waitUntil ([&] { return gate.waiting.load() == 3 && pool().XgetWaitingCount() == 2; }));
    EXPECT_EQ (logCount ("processors are busy"), 2);
    gate.open();
    ASSERT_TRUE (waitUntil ([&] { return proxy.commandCount() == 25 && pool().XgetIdleCount() == 3; }));
}

namespace XProxyProcessorPoolTestDetail
{
    /** A proxy of a unit of its own ID whose commands block at the gate. */
    struct UnitProxy : public RecordingCommandProxy
    {
        UnitProxy (juce::uint64 id, TestGate* held) : RecordingCommandProxy (recordOf (id)) { gate = held; }

        static XDeviceID* recordOf (juce::uint64 id)
        {
            auto* record = new XDeviceID();
            record->deviceID = id;
            return record;
        }
    };
}

TEST_F (XProxyProcessorPoolTest, UnitsThatDoNotAnswerLeaveAQuarterOfTheProcessorsToTheUnitsThatDo)
{
    using XProxyProcessorPoolTestDetail::UnitProxy;
    const auto cap = XProxyProcessorPool::C_maxProcessors.exchange (32);
    const juce::ScopeGuard restore { [cap] { XProxyProcessorPool::C_maxProcessors = cap; } };
    TestGate gone, answering;
    std::vector<std::unique_ptr<UnitProxy>> units;

    for (juce::uint64 id = 1; id <= 16; ++id)
        units.push_back (std::make_unique<UnitProxy> (0x001C2A000000ull + id, &gone));

    UnitProxy live (0x001C2A0000FFull, &answering), other (0x001C2A0000FEull, nullptr);
    CommandsFinishFirst finish;
    const juce::ScopeGuard release { [&] { gone.open(); answering.open(); } };

    // 16 units gone (a switch lost), three recalls each, held to their limit: each unit's
    // first, then further ones while a quarter of the 32 stays free.
    for (int round = 0; round < 3; ++round)
        for (auto& unit : units)
            ASSERT_TRUE (unit->XprocessRemoteCommand (0, C_proxyCommandRecallPreset, { round, "P" }));

    EXPECT_TRUE (waitUntil ([&] { return gone.waiting.load() == 24; })) << gone.waiting.load() << " held";
    EXPECT_EQ (pool().XgetBusyCount(), 24);
    EXPECT_EQ (pool().XgetWaitingCount(), 24);

    // A unit that answers gets a free processor at once while the 48 are still held; its
    // further commands follow one at a time, each first in line while it has none running.
    ASSERT_TRUE (live.XprocessRemoteCommand (0, C_proxyCommandRecallPreset, { 1, "A" }));
    ASSERT_TRUE (live.XprocessRemoteCommand (0, C_proxyCommandRecallPreset, { 2, "B" }));
    ASSERT_TRUE (waitUntil ([&] { return answering.waiting.load() == 1; })) << "the answering unit's command waits behind the gone ones";
    EXPECT_EQ (pool().XgetBusyCount(), 25);
    EXPECT_EQ (pool().XgetWaitingCount(), 25);
    answering.open();
    ASSERT_TRUE (waitUntil ([&] { return live.commandCount() == 2; }));
    EXPECT_EQ (live.copyCommands()[1], juce::String ((int) C_proxyCommandRecallPreset) + "/2 2 B");

    // Another proxy's command beside it, too.
    ASSERT_TRUE (other.XprocessRemoteCommand (0, C_proxyCommandMute, { true }));
    ASSERT_TRUE (waitUntil ([&] { return other.commandCount() == 1; }));
    EXPECT_EQ (gone.waiting.load(), 24);
    EXPECT_EQ (pool().XgetWaitingCount(), 24);

    gone.open();
    ASSERT_TRUE (waitUntil ([&]
    {
        int ran = 0;

        for (auto& unit : units)
            ran += unit->commandCount();

        return ran == 48 && pool().XgetBusyCount() == 0;
    }));
    EXPECT_EQ (pool().XgetWaitingCount(), 0);
}

TEST_F (XProxyProcessorPoolTest, OneUnitRunsAtMostThreeQuartersOfTheCapAndAnotherUnitStartsBesideIt)
{
    using XProxyProcessorPoolTestDetail::UnitProxy;
    const auto cap = XProxyProcessorPool::C_maxProcessors.exchange (32);
    const juce::ScopeGuard restore { [cap] { XProxyProcessorPool::C_maxProcessors = cap; } };
    TestGate held;
    UnitProxy unit (0x001C2A000101ull, &held), other (0x001C2A000102ull, nullptr);
    CommandsFinishFirst finish;
    const juce::ScopeGuard release { [&] { held.open(); } };

    // A dial across one unit's parameters on an idle pool: 24 side by side, the 25th waits.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE (unit.XprocessRemoteCommand (0, C_proxyCommandSetName, { i }));

    ASSERT_TRUE (waitUntil ([&] { return held.waiting.load() == 24; })) << held.waiting.load() << " held";
    EXPECT_EQ (pool().XgetBusyCount(), 24);
    EXPECT_EQ (pool().XgetWaitingCount(), 1);

    ASSERT_TRUE (other.XprocessRemoteCommand (0, C_proxyCommandReset, {}));
    ASSERT_TRUE (waitUntil ([&] { return other.commandCount() == 1; })) << "another unit's command waits behind one unit's";
    EXPECT_EQ (held.waiting.load(), 24);
    EXPECT_EQ (pool().XgetWaitingCount(), 1);

    held.open();
    ASSERT_TRUE (waitUntil ([&] { return unit.commandCount() == 25 && pool().XgetBusyCount() == 0; }));
}

//==============================================================================
namespace XProxyProcessorPoolTestDetail
{
    /** A proxy that reports its own deletion. */
    class WatchedProxy : public RecordingCommandProxy
    {
    public:
        explicit WatchedProxy (std::atomic<bool>& deletedFlag) : deleted (deletedFlag) {}
        ~WatchedProxy() override { deleted = true; }
        std::atomic<bool>& deleted;
    };
}

using namespace XProxyProcessorPoolTestDetail;

TEST_F (XProxyProcessorPoolTest, ARemovedProxyWithACommandQueuedGoesOnlyAfterTheCommandRan)
{
    std::atomic<bool> deleted { false };
    auto* proxy = new WatchedProxy (deleted);
    TestGate gate;
    proxy->gate = &gate;

    {
        XDeviceProxyRegistry<XDeviceProxy> registry;
        ProxyListenerLog log;
        registry.XaddRemoveListener (&log);
        EXPECT_FALSE (registry.XputProxy (5, proxy));

        ASSERT_TRUE (proxy->XprocessRemoteCommand (0, C_proxyCommandClearUserData, {}));
        ASSERT_TRUE (waitUntil ([&] { return gate.waiting.load() == 1; }));

        registry.XannounceRemovedAndRetire (registry.XtakeProxy (5));
        EXPECT_FALSE (registry.XfindProxy (5));
        ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 1; }));
        EXPECT_EQ (log.lines[0], "removed " + juce::String ((juce::pointer_sized_int) (XBaseProxy*) proxy));
        pumpMessages (50);
        EXPECT_FALSE (deleted.load());   // the command still holds it

        gate.open();
        ASSERT_TRUE (pumpUntil ([&] { return deleted.load(); }));
    }
}

TEST_F (XProxyProcessorPoolTest, ADuplicateIDHandsTheDisplacedProxyBackInsteadOfOrphaningIt)
{
    std::atomic<bool> firstDeleted { false }, secondDeleted { false };
    XDeviceProxyRegistry<XDeviceProxy> registry;
    ProxyListenerLog log;
    registry.XaddAddListener (&log);
    registry.XaddRemoveListener (&log);

    auto* first = new WatchedProxy (firstDeleted);
    auto* second = new WatchedProxy (secondDeleted);
    registry.XannounceAdded (XProxyHold<XDeviceProxy> (first));
    EXPECT_FALSE (registry.XputProxy (9, first));
    auto displaced = registry.XputProxy (9, second);
    ASSERT_EQ (displaced.get(), first);
    registry.XannounceRemovedAndRetire (std::move (displaced));
    registry.XannounceAdded (XProxyHold<XDeviceProxy> (second));

    ASSERT_TRUE (pumpUntil ([&] { return log.lines.size() == 3 && firstDeleted.load(); }));
    const auto id = [] (XDeviceProxy* p) { return juce::String ((juce::pointer_sized_int) (XBaseProxy*) p); };
    EXPECT_EQ (log.lines.joinIntoString (","), "added " + id (first) + ",removed " + id (first) + ",added " + id (second));
    EXPECT_EQ (registry.XfindProxy (9).get(), second);
    EXPECT_FALSE (secondDeleted.load());
}

TEST_F (XProxyProcessorPoolTest, ShutDownDropsTheCommandsThatStillWait)
{
    const auto cap = XProxyProcessorPool::C_maxProcessors.exchange (1);
    const juce::ScopeGuard restore { [cap] { XProxyProcessorPool::C_maxProcessors = cap; } };
    std::atomic<bool> deleted { false };
    auto* proxy = new WatchedProxy (deleted);
    proxy->XadoptByManager();
    TestGate gate;
    proxy->gate = &gate;
    ASSERT_TRUE (proxy->XprocessRemoteCommand (0, C_proxyCommandReset, {}));
    ASSERT_TRUE (proxy->XprocessRemoteCommand (0, C_proxyCommandMute, { true }));
    ASSERT_TRUE (waitUntil ([&] { return gate.waiting.load() == 1; }));
    auto* live = &pool();
    EXPECT_EQ (live->XgetWaitingCount(), 1);

    // The shut-down drops the waiting command at once, then waits for the running one.
    std::thread closing ([] { XProxyProcessorPool::XdeleteInstance(); });
    EXPECT_TRUE (waitUntil ([&] { return live->XgetWaitingCount() == 0; }));
    gate.open();
    closing.join();
    EXPECT_EQ (proxy->commandCount(), 1);   // the waiting one never ran

    // The waiting command gave its use back: the manager's is the last.
    proxy->XretireProxy();
    ASSERT_TRUE (pumpUntil ([&] { return deleted.load(); }));
}
