#pragma once

#include "net/XNetworkTimerManager.h"
#include "net/proxies/QueltoBaseProxy.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <compare>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

class XProxyProcessorPool;

/** Whose share of the pool a command takes: the unit its proxy talks to, or, for a proxy of no
    unit and a command without a proxy, its own. */
struct XPoolUnitKey
{
    enum Kind : int { unit, proxy, own };

    Kind kind = own;
    juce::uint64 value = 0;

    auto operator<=> (const XPoolUnitKey&) const = default;
};

/** Told the executor's answer of one pooled command, on the pool thread, once the proxy's
    finish hook has run. */
using XProxyCommandResult = std::function<void (bool)>;

/** One worker of the proxy processor pool: a thread that runs remote commands of proxies, one
    at a time, each between the proxy's prepare and finish hooks, and waits parked between them.
    It holds a use of the proxy from the hand-off until the finish hook has run, so the proxy
    outlives the command however its owner lets go of it meanwhile. Owned and deleted by the
    pool only. */
class XProxyProcessor : public juce::Thread
{
public:
    explicit XProxyProcessor (XProxyProcessorPool& owner);
    ~XProxyProcessor() override;

    /** Fills the processor (a use of the proxy, the command, copies of the arguments, the
        handler of its result) and wakes its thread (started on the first command). False when
        the thread could not start (the use is given back, the handler dropped uncalled). The
        pool calls it for a processor it has just listed busy. */
    bool XstartCommand (XBaseProxy* proxy, XProxyCommandType command, const juce::Array<juce::var>& values, XProxyCommandResult onResult);

    void run() override;

    /** True from hand-out until the command's end. */
    bool XisBusy() const noexcept { return busy.load(); }

private:
    friend class XProxyProcessorPool;

    /** Runs the command taken over from the hand-off, then gives the processor back. */
    void xrunCommand (XBaseProxy* target, XProxyCommandType commandNumber, const juce::Array<juce::var>& values,
                      XProxyCommandResult onResult);

    /** Ends the parked thread; the pool calls it only once the processor is in no list. */
    bool xstop();

    /** Fills the hand-off with a command whose proxy use is already held (the processor's
        thread runs it next). */
    void xhandOver (XBaseProxy* target, XProxyCommandType commandNumber, juce::Array<juce::var>&& values, XProxyCommandResult&& onResult);

    XProxyProcessorPool& pool;

    // The hand-off: filled by the handing thread, taken by the processor's thread.
    std::mutex workMutex;
    std::condition_variable workArrived;
    XBaseProxy* proxy = nullptr;
    XProxyCommandType command = C_proxyCommandReset;
    juce::Array<juce::var> arguments;
    XProxyCommandResult resultHandler;
    bool hasWork = false;
    bool stopRequested = false;

    /** Milliseconds left in the idle list; guarded by the pool's lock. */
    int idleCountdown = -1;
    /** The unit of the command it runs; guarded by the pool's lock. */
    XPoolUnitKey unitKey;
    std::atomic<bool> busy { false };

    JUCE_DECLARE_NON_COPYABLE (XProxyProcessor)
};

//==============================================================================
/** The process-wide pool of threads that run the proxies' asynchronous commands and the DSP
    proxies' writes and reads. A processor whose command ended takes a waiting command, or
    enters the idle list, its thread parked, and is reused from there (the one idle longest
    first); it is deleted at the 30th network tick of idleness. At most C_maxProcessors run at
    once, so units a peer makes up on the network cannot grow the program's threads.

    The processors are shared by unit (XPoolUnitKey): a unit's first command takes any free
    processor, its further ones start only while a quarter of the cap stays free, so units that
    no longer answer, whose commands each hold a processor until their limit, leave room for
    those that do. A command that cannot start waits (the first wait of a crowding is logged);
    a free processor goes to the oldest waiting command of a unit with none running, else to
    the oldest waiting one while the quarter stays free. A unit's commands start in the order
    they came. No pooled command may wait for a later pooled command of its own unit. */
class XProxyProcessorPool : public XNetworkTimerListener
{
public:
    ~XProxyProcessorPool() override;

    /** The pool, created (and registered with the network tick) on first use. */
    static XProxyProcessorPool& XgetInstance();

    /** Shut-down: asks running commands to end, waits until every one has finished, then
        deletes the pool. Requests made afterwards create a new pool. */
    static void XdeleteInstance();

    /** Runs the command on a processor when its unit's share allows: the oldest idle one, else
        a new one; otherwise the command waits (holding a use of the proxy) for a processor whose
        command ends. onResult, when given, is told the executor's answer
        once the command has run; a command that never runs (dropped at shut-down, or its
        thread could not start) never calls it. False when a thread could not start. Any thread. */
    bool XsubmitCommand (XBaseProxy* proxy, XProxyCommandType command, const juce::Array<juce::var>& values,
                         XProxyCommandResult onResult = {});

    /** The network tick: idle processors age and the expired are deleted. */
    void XtimerCallback() override;

    int XgetBusyCount() const;
    int XgetIdleCount() const;
    int XgetWaitingCount() const;

    /** The most processors that run at once. */
    static std::atomic<int> C_maxProcessors;

    /** The processors a unit's further commands leave free: a quarter of the cap. */
    static int XgetReservedForOtherUnits (int cap) noexcept { return cap / 4; }

    static constexpr int C_idleLimitMs = 30000;
    static constexpr int C_tickMs = 1000;
    static constexpr int C_stopLimitMs = 10000;

    static std::atomic<XProxyProcessorPool*> C_Singleton;

private:
    XProxyProcessorPool();

    friend class XProxyProcessor;

    /** A processor's command has ended: it takes the oldest waiting command when it may
        (its thread runs), else it moves from the busy list to the end of the idle list. */
    void xprocessorFinished (XProxyProcessor* processor, bool mayTakeWaiting);

    /** Gives back the uses of the commands still waiting; they never run. */
    void xdropWaiting();

    struct Waiting
    {
        XBaseProxy* proxy;
        XProxyCommandType command;
        juce::Array<juce::var> values;
        XProxyCommandResult onResult;
        XPoolUnitKey key;
    };

    /** A unit's commands running and waiting; a unit with neither is not listed. */
    struct UnitShare
    {
        int running = 0;
        int waiting = 0;
    };

    static XPoolUnitKey xkeyOf (XBaseProxy* proxy);

    /** Whether a command of the unit may start now, with busy processors running (the pool's
        lock held). */
    bool xmayStart (const XPoolUnitKey& key, int busy) const;

    /** The oldest waiting command that may start on a processor that stays busy (the pool's
        lock held); waiting.end() for none. */
    std::deque<Waiting>::iterator xnextToStart();

    /** The unit's share after a change (the pool's lock held). */
    void xchangeShare (const XPoolUnitKey& key, int runningChange, int waitingChange);

    /** Waits in steps of at most a second until no command runs. */
    void xdrain();

    static void xstopAndDelete (XProxyProcessor* processor);

    juce::CriticalSection lock;
    juce::Array<XProxyProcessor*> busyList;
    juce::Array<XProxyProcessor*> idleList;
    std::deque<Waiting> waiting;
    std::map<XPoolUnitKey, UnitShare> shares;
    bool crowdingLogged = false;
    juce::WaitableEvent commandEnded;

    static juce::CriticalSection C_createLock;

    JUCE_DECLARE_NON_COPYABLE (XProxyProcessorPool)
};
