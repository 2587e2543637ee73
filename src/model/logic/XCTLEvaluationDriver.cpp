/*
 * Opens a set of blocks for evaluation, runs passes over them and closes them again. Opening
 * checks the buffer numbers, sorts the blocks, builds the value table and initialises the blocks;
 * a pass then applies queued parameter values, runs the blocks over the table and hands the
 * changes to the callback. Passes come from the driver's thread or from direct calls, but not from
 * both at once. One lock guards the table and another the queue of parameter values, so that
 * values can arrive while a pass is running.
 */
#include "model/logic/XCTLEvaluationDriver.h"

#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLByteCodec.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"

XCTLEvaluationDriver::XCTLEvaluationDriver (XChangeCallback callback)
    : juce::Thread ("Control Logic Evaluation"), onChanges (std::move (callback))
{
}

XCTLEvaluationDriver::~XCTLEvaluationDriver()
{
    // The thread must have ended before the members it uses are destroyed.
    XcloseEvaluation();
}

bool XCTLEvaluationDriver::XopenEvaluation (XControlSchematicContainer& schematic, XProxyResolver resolver)
{
    juce::Array<XCTLModuleComponent*> blocks;

    for (auto* child : schematic.children)
        if (auto* block = dynamic_cast<XCTLModuleComponent*> (child))
            blocks.add (block);

    return XopenEvaluation (blocks, schematic.maxIOBuffer, std::move (resolver));
}

bool XCTLEvaluationDriver::XopenEvaluation (const juce::Array<XCTLModuleComponent*>& blocks, int maxIOBuffer, XProxyResolver resolver)
{
    if (open)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLEvaluationDriver::XopenEvaluation: Evaluation already open");
        return false;
    }

    // Every buffer a block names must lie inside the table: a file may carry any number.
    int largest = juce::jlimit (1, C_largestBuffer, maxIOBuffer);

    // All buffer numbers are checked before any state changes, so a refusal leaves the driver as
    // it was. With a limit of 64 and a block naming buffer 200, largest becomes 200 and the table
    // gets 201 entries, 0 to 200.
    for (auto* block : blocks)
    {
        auto* compilable = dynamic_cast<XCTLCompilableComponent*> (block);

        if (compilable == nullptr)
            continue;

        for (auto entry : compilable->bufferTable)
        {
            if (entry < 0 || entry > C_largestBuffer)
            {
                XLogger::Xlog (XLOG_ERROR, "XCTLEvaluationDriver::XopenEvaluation: Block " + XLogger::XoutsideText (compilable->name) + " ("
                                               + compilable->XgetModuleDefinitionName() + " " + juce::String (compilable->componentID)
                                               + ") names logic buffer " + juce::String (entry) + " outside 0 to "
                                               + juce::String (C_largestBuffer) + ". Evaluation not started");
                return false;
            }

            largest = juce::jmax (largest, (int) entry);
        }
    }

    order.clear();
    feedbackBlocks.clear();
    blocksByTarget.clear();

    for (auto* block : blocks)
        if (block != nullptr)
            order.push_back (block);

    // Blocks that are not compilable sort as 0, ahead of those with a positive dynamicID, and ties
    // keep their given order. IDs 2, none and 1 run as none, 1, 2.
    std::stable_sort (order.begin(), order.end(), [] (XCTLModuleComponent* a, XCTLModuleComponent* b)
    {
        auto* x = dynamic_cast<XCTLCompilableComponent*> (a);
        auto* y = dynamic_cast<XCTLCompilableComponent*> (b);
        return (x != nullptr ? x->dynamicID : 0) < (y != nullptr ? y->dynamicID : 0);
    });

    {
        const juce::ScopedLock lock (tableLock);
        const auto size = (size_t) largest + 1;
        values.assign (size, juce::var());
        valuePointers.resize (size);

        // The pointers refer into values, so that vector must not be resized without rebuilding
        // them.
        for (size_t i = 0; i < size; ++i)
            valuePointers[i] = &values[i];

        // The trailing parentheses clear the flags, so no buffer starts out valid or changed.
        validFlags.reset (new bool[size]());
        changedFlags.reset (new bool[size]());
        targets.clear();
        valueTexts.clear();
    }

    if (! resolver)
        resolver = [] (XCTLIOModuleComponent& bridge) -> XDSPProxyHold
        {
            auto* parameter = bridge.XgetDSPParameter();
            return parameter != nullptr ? XDSPProxyManager::XgetInstance().XfindDSPProxy (parameter->XgetDevicePhysicalID(), parameter)
                                        : XDSPProxyHold();
        };

    for (auto* block : order)
    {
        if (auto* feedback = dynamic_cast<XCTLFeedbackModuleComponent*> (block))
            feedbackBlocks.push_back (feedback);

        if (auto* bridge = dynamic_cast<XCTLIOModuleComponent*> (block))
            bridge->XbindProxy (resolver (*bridge));

        // If two blocks share a name and ID, the later one in the order receives the parameter
        // values.
        blocksByTarget[{ block->XgetModuleDefinitionName(), block->componentID }] = block;
        block->XaddListener (this);
        block->XinitializeProcessControl();
    }

    passCount = 0;
    open = true;
    return true;
}

void XCTLEvaluationDriver::XstartThread (int interval)
{
    if (! open || isThreadRunning())
        return;

    // A negative interval would make the wait in run() endless, and 0 would leave no pause between
    // passes, so 1 ms is the least.
    intervalMs = juce::jmax (1, interval);
    passRequested = true;
    startThread();
}

void XCTLEvaluationDriver::XcloseEvaluation()
{
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        notify();
        // Waits without limit for the current pass to end, because the clean-up below must not
        // overlap it. The change callback must not close the driver from its own thread, which
        // would then wait for itself.
        stopThread (-1);
    }

    if (! open)
        return;

    for (auto* block : order)
    {
        block->XremoveListener (this);
        block->XcleanupProcessControl();

        if (auto* bridge = dynamic_cast<XCTLIOModuleComponent*> (block))
            bridge->XbindProxy ({});
    }

    {
        const juce::ScopedLock lock (updateLock);
        // Queued entries hold plain block pointers and must not outlive this evaluation.
        queuedUpdates.clear();
    }

    order.clear();
    feedbackBlocks.clear();
    blocksByTarget.clear();
    // The table is left in place, so buffer values can still be read after closing.
    open = false;
}

bool XCTLEvaluationDriver::XrunPass()
{
    if (! open || isThreadRunning())
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLEvaluationDriver::XrunPass: No evaluation open, or its thread runs the passes");
        return false;
    }

    // Done before the table lock is taken, so that blocks handle parameter values without it. The
    // true returned below means that a pass ran, not that another is wanted.
    xapplyQueuedUpdates();
    const juce::ScopedLock lock (tableLock);
    xrunPassLocked();
    return true;
}

void XCTLEvaluationDriver::XrequestPass()
{
    // The flag is set before the wake-up and outlasts a pass already running, so a request made
    // during that pass leads to another.
    passRequested = true;
    notify();
}

void XCTLEvaluationDriver::XctlModuleDataPending()
{
    XrequestPass();
}

bool XCTLEvaluationDriver::XupdateParameterFromNetwork (const juce::String& target, const juce::String& valueText)
{
    juce::String name;
    juce::uint16 id = 0;
    juce::uint8 moduleType = 0, channel = 0, aux = 0, parameter = 0;

    if (! XCTLByteCodec::XparseControlTarget (target, name, id, moduleType, channel, aux, parameter))
        return false;

    const auto found = blocksByTarget.find ({ name, id });

    if (found == blocksByTarget.end())
        return false;

    {
        const juce::ScopedLock lock (updateLock);
        queuedUpdates.push_back ({ found->second, channel, aux, parameter, valueText });
    }

    // With the thread running, the value waits for it, so blocks are not updated from two threads;
    // otherwise it is applied here and no pass is run.
    if (isThreadRunning())
        XrequestPass();
    else
        xapplyQueuedUpdates();

    return true;
}

void XCTLEvaluationDriver::xapplyQueuedUpdates()
{
    std::vector<XQueuedUpdate> updates;

    {
        const juce::ScopedLock lock (updateLock);
        // Swapping keeps the lock short: new values can be queued while the blocks take these, in
        // order of arrival.
        updates.swap (queuedUpdates);
    }

    for (auto& update : updates)
        update.block->XupdateModuleParamFromNetwork (update.channel, update.aux, update.parameter, update.text);
}

// Ignores a buffer outside the table. It does not wake the thread, so a caller who wants the value
// used at once must also request a pass.
void XCTLEvaluationDriver::XsetBufferValue (int buffer, const juce::var& value)
{
    const juce::ScopedLock lock (tableLock);

    if (! juce::isPositiveAndBelow (buffer, (int) values.size()))
        return;

    values[(size_t) buffer] = value;
    validFlags[(size_t) buffer] = changedFlags[(size_t) buffer] = true;
}

juce::var XCTLEvaluationDriver::XgetBufferValue (int buffer) const
{
    const juce::ScopedLock lock (tableLock);
    return juce::isPositiveAndBelow (buffer, (int) values.size()) ? values[(size_t) buffer] : juce::var();
}

bool XCTLEvaluationDriver::XisBufferValid (int buffer) const
{
    const juce::ScopedLock lock (tableLock);
    return juce::isPositiveAndBelow (buffer, (int) values.size()) && validFlags[(size_t) buffer];
}

bool XCTLEvaluationDriver::xrunPassLocked()
{
    auto** table = valuePointers.data();
    auto* valid = validFlags.get();
    auto* changed = changedFlags.get();
    const int size = (int) values.size();
    bool wanted = false;

    for (auto* block : order)
    {
        // Feedback blocks run without being asked whether they need to, and do not by themselves
        // call for another pass.
        if (auto* feedback = dynamic_cast<XCTLFeedbackModuleComponent*> (block))
        {
            feedback->XprocessControlModule (table, valid, changed, size, targets, valueTexts);
        }
        else if (block->XneedToProcessModule (changed))
        {
            wanted = true;
            block->XprocessControlModule (table, valid, changed, size, targets, valueTexts);
        }
    }

    for (auto* feedback : feedbackBlocks)
        feedback->XpostProcessControlModule (table, valid, changed, size, targets, valueTexts);

    // Runs with the table lock held, so the callback must not wait for another thread that needs
    // the table. The lists are emptied straight afterwards; whatever should be kept has to be
    // copied.
    if (onChanges && ! targets.isEmpty())
        onChanges (targets, valueTexts);

    targets.clearQuick();
    valueTexts.clearQuick();

    // A value still travelling through a feedback block needs the next pass.
    for (int i = 0; i < size && ! wanted; ++i)
        wanted = changed[i];

    // Must follow the scan above, which reads these flags. Clearing them limits a change to the
    // pass in which it was seen.
    std::fill (changed, changed + size, false);
    ++passCount;
    return wanted;
}

void XCTLEvaluationDriver::run()
{
    const XCLocaleScope cLocale;

    bool wanted = true;

    while (! threadShouldExit())
    {
        if (! passRequested.exchange (false))
        {
            // Paces the passes while blocks ask for them, and otherwise sleeps until notified.
            wait (wanted ? intervalMs : -1);

            if (threadShouldExit())
                break;

            // The coming pass serves this request. Clearing the flag before the queue is emptied
            // means that a value arriving later sets it again and gets its own pass.
            passRequested = false;
        }

        xapplyQueuedUpdates();
        // Released at the end of each round, before the wait, so other threads can reach the table
        // between passes.
        const juce::ScopedLock lock (tableLock);
        wanted = xrunPassLocked();
    }
}
