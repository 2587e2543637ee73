#include "net/proxies/XProxyProcessorPool.h"

#include "net/QueltoBaseNetwork.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"

std::atomic<XProxyProcessorPool*> XProxyProcessorPool::C_Singleton { nullptr };
std::atomic<int> XProxyProcessorPool::C_maxProcessors { 32 };
juce::CriticalSection XProxyProcessorPool::C_createLock;

//==============================================================================
XProxyProcessor::XProxyProcessor (XProxyProcessorPool& owner) : juce::Thread ("Proxy_Processor"), pool (owner)
{
}

XProxyProcessor::~XProxyProcessor()
{
    xstop();
}

bool XProxyProcessor::XstartCommand (XBaseProxy* target, XProxyCommandType commandNumber, const juce::Array<juce::var>& values,
                                     XProxyCommandResult onResult)
{
    if (target != nullptr)
        target->XretainProxy();

    busy = true;
    xhandOver (target, commandNumber, juce::Array<juce::var> (values), std::move (onResult));

    // The thread starts with the first command and then stays, parked between commands.
    if (isThreadRunning() || startThread())
        return true;

    {
        const std::lock_guard<std::mutex> guard (workMutex);
        proxy = nullptr;
        arguments.clear();
        resultHandler = nullptr;
        hasWork = false;
    }

    if (target != nullptr)
        target->XreleaseProxy();

    // Not started: back to the idle list, where the next request tries again.
    pool.xprocessorFinished (this, false);
    return false;
}

void XProxyProcessor::xhandOver (XBaseProxy* target, XProxyCommandType commandNumber, juce::Array<juce::var>&& values,
                                 XProxyCommandResult&& onResult)
{
    {
        const std::lock_guard<std::mutex> guard (workMutex);
        proxy = target;
        command = commandNumber;
        arguments = std::move (values);
        resultHandler = std::move (onResult);
        hasWork = true;
    }

    workArrived.notify_one();
}

void XProxyProcessor::run()
{
    const XCLocaleScope cLocale;

    for (;;)
    {
        XBaseProxy* target = nullptr;
        XProxyCommandType commandNumber = C_proxyCommandReset;
        juce::Array<juce::var> values;
        XProxyCommandResult onResult;

        {
            std::unique_lock<std::mutex> guard (workMutex);
            workArrived.wait (guard, [this] { return hasWork || stopRequested; });

            // A stop comes only to a processor in no list, so no command can be waiting then.
            if (! hasWork)
                return;

            target = std::exchange (proxy, nullptr);
            commandNumber = command;
            values.swapWith (arguments);
            onResult = std::exchange (resultHandler, nullptr);
            hasWork = false;
        }

        xrunCommand (target, commandNumber, values, std::move (onResult));
    }
}

void XProxyProcessor::xrunCommand (XBaseProxy* target, XProxyCommandType commandNumber, const juce::Array<juce::var>& values,
                                   XProxyCommandResult onResult)
{
    if (target != nullptr)
    {
        target->XpreppareProxyObjectForAsyncProcessing();
        bool result = false;

        if (values.size() <= XBaseProxy::C_maxCommandValues)
            result = target->XperformRemoteCommand (commandNumber, values);
        else
            XLogger::Xlog (XLOG_ERROR, "XProxyProcessor->run: Invalid number of argument :" + juce::String (values.size()) + " Operation Skipped");

        target->XfinishProxyObjectForAsyncProcessing();

        if (onResult != nullptr)
            onResult (result);

        // The last touch of the proxy: its owner may delete it from here on.
        target->XreleaseProxy();
    }

    // What the handler holds goes before the processor is handed back.
    onResult = nullptr;
    pool.xprocessorFinished (this, true);
}

bool XProxyProcessor::xstop()
{
    {
        const std::lock_guard<std::mutex> guard (workMutex);
        stopRequested = true;
    }

    workArrived.notify_one();
    return XNetworkUtility::XstopThread (*this, XProxyProcessorPool::C_stopLimitMs);
}

//==============================================================================
XProxyProcessorPool::XProxyProcessorPool()
{
    XNetworkTimerManager::XregisterTimerListener (this);
}

XProxyProcessorPool::~XProxyProcessorPool()
{
    XNetworkTimerManager::XunregisterTimerListener (this);
    xdrain();

    const juce::ScopedLock sl (lock);

    for (auto* processor : idleList)
        xstopAndDelete (processor);

    for (auto* processor : busyList)
        xstopAndDelete (processor);

    idleList.clear();
    busyList.clear();
}

XProxyProcessorPool& XProxyProcessorPool::XgetInstance()
{
    if (auto* pool = C_Singleton.load())
        return *pool;

    const juce::ScopedLock sl (C_createLock);

    if (C_Singleton.load() == nullptr)
        C_Singleton = new XProxyProcessorPool();

    return *C_Singleton.load();
}

void XProxyProcessorPool::XdeleteInstance()
{
    const juce::ScopedLock sl (C_createLock);
    auto* pool = C_Singleton.load();

    if (pool == nullptr)
        return;

    // Commands still running may hand out further commands to this pool until it is drained.
    pool->xdrain();
    C_Singleton = nullptr;
    delete pool;
}

XPoolUnitKey XProxyProcessorPool::xkeyOf (XBaseProxy* proxy)
{
    static std::atomic<juce::uint64> ownKeys { 0 };

    if (proxy == nullptr)
        return { XPoolUnitKey::own, ++ownKeys };

    if (const auto unit = proxy->XgetPoolUnitID(); unit != 0)
        return { XPoolUnitKey::unit, unit };

    return { XPoolUnitKey::proxy, (juce::uint64) (juce::pointer_sized_uint) proxy };
}

bool XProxyProcessorPool::xmayStart (const XPoolUnitKey& key, int busy) const
{
    const int cap = C_maxProcessors.load();
    const auto found = shares.find (key);

    // A unit's commands start in the order they came.
    if (found != shares.end() && found->second.waiting > 0)
        return false;

    if (found == shares.end() || found->second.running == 0)
        return busy < cap;

    return busy < cap - XgetReservedForOtherUnits (cap);
}

std::deque<XProxyProcessorPool::Waiting>::iterator XProxyProcessorPool::xnextToStart()
{
    const int cap = C_maxProcessors.load();
    // The processor that asks stays busy: the busy list counts it already.
    const int others = busyList.size() - 1;
    auto further = waiting.end();

    for (auto it = waiting.begin(); it != waiting.end(); ++it)
    {
        const auto found = shares.find (it->key);
        const bool noneRunning = found == shares.end() || found->second.running == 0;

        if (noneRunning && others < cap)
            return it;

        if (! noneRunning && further == waiting.end())
            further = it;
    }

    // Each unit's oldest waiting command comes first in the line, so the oldest of a unit
    // that has some running is its own next.
    if (further != waiting.end() && others < cap - XgetReservedForOtherUnits (cap))
        return further;

    return waiting.end();
}

void XProxyProcessorPool::xchangeShare (const XPoolUnitKey& key, int runningChange, int waitingChange)
{
    auto& share = shares[key];
    share.running += runningChange;
    share.waiting += waitingChange;

    if (share.running <= 0 && share.waiting <= 0)
        shares.erase (key);
}

bool XProxyProcessorPool::XsubmitCommand (XBaseProxy* proxy, XProxyCommandType command, const juce::Array<juce::var>& values,
                                          XProxyCommandResult onResult)
{
    // Before the lock: a proxy's answer may take its family manager's lock.
    const auto key = xkeyOf (proxy);
    XProxyProcessor* processor = nullptr;

    {
        const juce::ScopedLock sl (lock);

        if (! xmayStart (key, busyList.size()))
        {
            if (proxy != nullptr)
                proxy->XretainProxy();

            waiting.push_back ({ proxy, command, values, std::move (onResult), key });
            xchangeShare (key, 0, 1);

            if (! crowdingLogged)
            {
                crowdingLogged = true;

                if (busyList.size() >= C_maxProcessors.load())
                    XLogger::Xlog (XLOG_WARNING, "XProxyProcessorPool: all " + juce::String (busyList.size())
                                                     + " processors are busy; further commands wait for one to finish");
                else
                    XLogger::Xlog (XLOG_WARNING, "XProxyProcessorPool: " + juce::String (busyList.size())
                                                     + " processors are busy; a unit's further commands wait while the rest are kept for other units");
            }

            return true;
        }

        if (! idleList.isEmpty())
            processor = idleList.removeAndReturn (0);
        else
            processor = new XProxyProcessor (*this);

        processor->busy = true;
        processor->idleCountdown = C_idleLimitMs;
        processor->unitKey = key;
        xchangeShare (key, 1, 0);
        busyList.add (processor);
    }

    return processor->XstartCommand (proxy, command, values, std::move (onResult));
}

void XProxyProcessorPool::xprocessorFinished (XProxyProcessor* processor, bool mayTakeWaiting)
{
    const juce::ScopedLock sl (lock);
    xchangeShare (processor->unitKey, -1, 0);

    if (mayTakeWaiting && ! waiting.empty())
    {
        const auto found = xnextToStart();

        if (found != waiting.end())
        {
            // The processor stays busy and runs that command next.
            auto next = std::move (*found);
            waiting.erase (found);

            if (waiting.empty())
                crowdingLogged = false;

            processor->unitKey = next.key;
            xchangeShare (next.key, 1, -1);
            processor->xhandOver (next.proxy, next.command, std::move (next.values), std::move (next.onResult));
            return;
        }
    }

    busyList.removeFirstMatchingValue (processor);
    processor->idleCountdown = C_idleLimitMs;
    processor->unitKey = {};
    idleList.add (processor);
    // From here on the processor's thread touches the pool no more: a drain may end and delete it.
    processor->busy = false;
    commandEnded.signal();
}

void XProxyProcessorPool::xdropWaiting()
{
    std::deque<Waiting> dropped;

    {
        const juce::ScopedLock sl (lock);
        dropped.swap (waiting);
        crowdingLogged = false;

        for (const auto& command : dropped)
            xchangeShare (command.key, 0, -1);
    }

    for (auto& command : dropped)
        if (command.proxy != nullptr)
            command.proxy->XreleaseProxy();
}

void XProxyProcessorPool::XtimerCallback()
{
    const juce::ScopedLock sl (lock);

    for (int i = idleList.size(); --i >= 0;)
    {
        auto* processor = idleList.getUnchecked (i);
        const int countdown = processor->idleCountdown;
        processor->idleCountdown = countdown - C_tickMs;

        if (countdown <= C_tickMs)
        {
            idleList.remove (i);
            xstopAndDelete (processor);
        }
    }
}

int XProxyProcessorPool::XgetBusyCount() const
{
    const juce::ScopedLock sl (lock);
    return busyList.size();
}

int XProxyProcessorPool::XgetIdleCount() const
{
    const juce::ScopedLock sl (lock);
    return idleList.size();
}

int XProxyProcessorPool::XgetWaitingCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) waiting.size();
}

void XProxyProcessorPool::xdrain()
{
    for (;;)
    {
        // Commands that never started are not run at shut-down.
        xdropWaiting();

        {
            const juce::ScopedLock sl (lock);
            bool running = false;

            for (auto* processor : busyList)
            {
                // Long waits inside commands check this and end early.
                processor->signalThreadShouldExit();
                running = true;
            }

            if (! running)
                break;
        }

        // The lock is not held while waiting: a running command may ask for a processor.
        commandEnded.wait (C_tickMs);
    }
}

void XProxyProcessorPool::xstopAndDelete (XProxyProcessor* processor)
{
    // An idle processor's thread is parked; one that would not end in time is left alive
    // rather than deleted while it runs.
    if (processor->xstop())
        delete processor;
    else
        XLogger::Xlog (XLOG_ERROR, "XProxyProcessorPool: a processor did not end in time and is kept");
}
