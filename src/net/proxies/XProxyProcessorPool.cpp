#include "net/proxies/XProxyProcessorPool.h"

#include "net/QueltoBaseNetwork.h"
#include "services/XLogger.h"

std::atomic<XProxyProcessorPool*> XProxyProcessorPool::C_Singleton { nullptr };
juce::CriticalSection XProxyProcessorPool::C_createLock;

//==============================================================================
XProxyProcessor::XProxyProcessor() : juce::Thread ("Proxy_Processor")
{
}

XProxyProcessor::~XProxyProcessor()
{
    XNetworkUtility::XstopThread (*this, XProxyProcessorPool::C_stopLimitMs);
}

bool XProxyProcessor::XstartCommand (XBaseProxy* target, XProxyCommandType commandNumber, const juce::Array<juce::var>& values)
{
    if (target != nullptr)
        target->XretainProxy();

    proxy = target;
    command = commandNumber;
    argumentCount = values.size();

    for (int i = 0; i < XBaseProxy::C_maxCommandValues; ++i)
        arguments[i] = i < values.size() ? values.getReference (i) : juce::var();

    busy = true;

    if (startThread())
        return true;

    proxy = nullptr;
    busy = false;

    if (target != nullptr)
        target->XreleaseProxy();

    return false;
}

void XProxyProcessor::run()
{
    busy = true;

    if (auto* target = proxy)
    {
        target->XpreppareProxyObjectForAsyncProcessing();

        if (argumentCount >= 0 && argumentCount <= XBaseProxy::C_maxCommandValues)
        {
            juce::Array<juce::var> values;

            for (int i = 0; i < argumentCount; ++i)
                values.add (arguments[i]);

            target->XperformRemoteCommand (command, values);
        }
        else
        {
            XLogger::Xlog (XLOG_ERROR, "XProxyProcessor->run: Invalid number of argument :" + juce::String (argumentCount) + " Operation Skipped");
        }

        target->XfinishProxyObjectForAsyncProcessing();

        // The last touch of the proxy: its owner may delete it from here on.
        proxy = nullptr;
        target->XreleaseProxy();
    }

    busy = false;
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

XProxyProcessor* XProxyProcessorPool::XgetProcessor()
{
    const juce::ScopedLock sl (lock);
    XProxyProcessor* processor = nullptr;

    // A processor is reused only once its previous thread has ended, so its start cannot be lost.
    for (int i = 0; i < idleList.size(); ++i)
    {
        if (! idleList.getUnchecked (i)->isThreadRunning())
        {
            processor = idleList.removeAndReturn (i);
            break;
        }
    }

    if (processor == nullptr)
        processor = new XProxyProcessor();

    processor->busy = true;
    processor->idleCountdown = C_idleLimitMs;
    busyList.add (processor);
    return processor;
}

void XProxyProcessorPool::XtimerCallback()
{
    const juce::ScopedLock sl (lock);
    juce::Array<XProxyProcessor*> finished;

    for (auto* processor : busyList)
        if (! processor->XisBusy())
            finished.add (processor);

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

    for (auto* processor : finished)
    {
        busyList.removeFirstMatchingValue (processor);
        processor->idleCountdown = C_idleLimitMs;
        idleList.add (processor);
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

void XProxyProcessorPool::xdrain()
{
    for (;;)
    {
        juce::Array<XProxyProcessor*> running;

        {
            const juce::ScopedLock sl (lock);

            for (auto* processor : busyList)
            {
                if (processor->XisBusy())
                {
                    // Long waits inside commands check this and end early.
                    processor->signalThreadShouldExit();
                    running.add (processor);
                }
            }
        }

        if (running.isEmpty())
            break;

        // The lock is not held while waiting: a running command may ask for a processor.
        for (auto* processor : running)
            processor->waitForThreadToExit (C_tickMs);

        XtimerCallback();
    }

    XtimerCallback();
}

void XProxyProcessorPool::xstopAndDelete (XProxyProcessor* processor)
{
    // An idle processor's thread has ended; one that would not end in time is left alive
    // rather than deleted while it runs.
    if (XNetworkUtility::XstopThread (*processor, C_stopLimitMs))
        delete processor;
    else
        XLogger::Xlog (XLOG_ERROR, "XProxyProcessorPool: a processor did not end in time and is kept");
}
