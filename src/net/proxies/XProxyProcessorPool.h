#pragma once

#include "net/XNetworkTimerManager.h"
#include "net/proxies/QueltoBaseProxy.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** One worker of the proxy processor pool: a thread that runs one remote command of one proxy
    per start, between the proxy's prepare and finish hooks. It holds a use of the proxy from
    the hand-off until the finish hook has run, so the proxy outlives the command however its
    owner lets go of it meanwhile. Owned and deleted by the pool only. */
class XProxyProcessor : public juce::Thread
{
public:
    XProxyProcessor();
    ~XProxyProcessor() override;

    /** Fills the processor (a use of the proxy, the command, copies of the arguments) and
        starts its thread. False when the thread could not start (the use is given back). */
    bool XstartCommand (XBaseProxy* proxy, XProxyCommandType command, const juce::Array<juce::var>& values);

    void run() override;

    /** True from hand-out until the end of the run. */
    bool XisBusy() const noexcept { return busy.load(); }

private:
    friend class XProxyProcessorPool;

    XBaseProxy* proxy = nullptr;
    XProxyCommandType command = C_proxyCommandReset;
    int argumentCount = 0;
    juce::var arguments[XBaseProxy::C_maxCommandValues];
    /** Milliseconds left in the idle list; guarded by the pool's lock. */
    int idleCountdown = -1;
    std::atomic<bool> busy { false };

    JUCE_DECLARE_NON_COPYABLE (XProxyProcessor)
};

//==============================================================================
/** The process-wide pool of threads that run the proxies' asynchronous commands and the DSP
    proxies' writes and reads. Finished processors are kept for reuse (the one idle longest
    first) and deleted at the 30th network tick of idleness. There is no upper bound: when all
    are busy, a request creates a new thread. */
class XProxyProcessorPool : public XNetworkTimerListener
{
public:
    ~XProxyProcessorPool() override;

    /** The pool, created (and registered with the network tick) on first use. */
    static XProxyProcessorPool& XgetInstance();

    /** Shut-down: asks running commands to end, waits until every one has finished, then
        deletes the pool. Requests made afterwards create a new pool. */
    static void XdeleteInstance();

    /** A processor ready to be filled and started (XProxyProcessor::XstartCommand): the
        oldest idle one whose thread has ended, else a new one. Any thread. */
    XProxyProcessor* XgetProcessor();

    /** The network tick: finished processors enter the idle list; idle ones age and the
        expired are deleted. */
    void XtimerCallback() override;

    int XgetBusyCount() const;
    int XgetIdleCount() const;

    static constexpr int C_idleLimitMs = 30000;
    static constexpr int C_tickMs = 1000;
    static constexpr int C_stopLimitMs = 10000;

    static std::atomic<XProxyProcessorPool*> C_Singleton;

private:
    XProxyProcessorPool();

    /** Waits in steps of at most a second until no command runs. */
    void xdrain();

    static void xstopAndDelete (XProxyProcessor* processor);

    juce::CriticalSection lock;
    juce::Array<XProxyProcessor*> busyList;
    juce::Array<XProxyProcessor*> idleList;

    static juce::CriticalSection C_createLock;

    JUCE_DECLARE_NON_COPYABLE (XProxyProcessorPool)
};
