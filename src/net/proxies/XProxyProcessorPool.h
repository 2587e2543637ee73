#pragma once

#include "net/XNetworkTimerManager.h"
#include "net/proxies/QueltoBaseProxy.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class XProxyProcessorPool;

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
    std::atomic<bool> busy { false };

    JUCE_DECLARE_NON_COPYABLE (XProxyProcessor)
};

//==============================================================================
/** The process-wide pool of threads that run the proxies' asynchronous commands and the DSP
    proxies' writes and reads. A processor whose command ended takes the oldest waiting command,
    or enters the idle list, its thread parked, and is reused from there (the one idle longest
    first); it is deleted at the 30th network tick of idleness. At most C_maxProcessors run at
    once: when all are busy, a command waits its turn in order (the first wait of a crowding is
    logged), so units a peer makes up on the network cannot grow the program's threads. */
class XProxyProcessorPool : public XNetworkTimerListener
{
public:
    ~XProxyProcessorPool() override;

    /** The pool, created (and registered with the network tick) on first use. */
    static XProxyProcessorPool& XgetInstance();

    /** Shut-down: asks running commands to end, waits until every one has finished, then
        deletes the pool. Requests made afterwards create a new pool. */
    static void XdeleteInstance();

    /** Runs the command on a processor: the oldest idle one, else a new one while fewer than
        C_maxProcessors run; otherwise the command waits (holding a use of the proxy) for the
        next processor whose command ends. onResult, when given, is told the executor's answer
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
    };

    /** Waits in steps of at most a second until no command runs. */
    void xdrain();

    static void xstopAndDelete (XProxyProcessor* processor);

    juce::CriticalSection lock;
    juce::Array<XProxyProcessor*> busyList;
    juce::Array<XProxyProcessor*> idleList;
    std::deque<Waiting> waiting;
    bool crowdingLogged = false;
    juce::WaitableEvent commandEnded;

    static juce::CriticalSection C_createLock;

    JUCE_DECLARE_NON_COPYABLE (XProxyProcessorPool)
};
