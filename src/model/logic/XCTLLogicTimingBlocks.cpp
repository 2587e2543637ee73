/*
 * Blocks whose output depends on the clock as well as on their inputs, plus a latch that uses no
 * clock. A timed pass reads the time once, turns input changes or settings into due times, and
 * fires those that have been reached. Due times are looked at only during a pass, so an output
 * moves at the first pass that finds its time reached. XneedToProcessModule therefore asks for
 * passes while one is outstanding, even if no input changes. Settings from the network replace the
 * start values and set update-pending, under the same blockMutex as the passes.
 */
#include "model/logic/XCTLLogicTimingBlocks.h"

#include "services/XMonotonicClock.h"
#include "services/XUtility.h"

namespace
{
    /** A due time that counts as set however far back the setting puts it. */
    juce::int64 xdueAfter (juce::int64 now, int delay) { return juce::jmax ((juce::int64) 1, now + delay); }

    /** Removes the entries at or before now and gives them in queue order. */
    template <typename Function>
    void xconsumeDue (std::deque<juce::int64>& queue, juce::int64 now, Function&& each)
    {
        // The whole queue is gone through, so it need not be sorted: with 100, 300, 200 at time
        // 250, each gets 100 and 200, and 300 stays. The function passed in must not add to this
        // queue, since that would upset the loop and the swap.
        std::deque<juce::int64> kept;

        for (auto t : queue)
        {
            if (t <= now)
                each (t);
            else
                kept.push_back (t);
        }

        queue.swap (kept);
    }
}

//==============================================================================
XCTLLDELAY_CComponent::~XCTLLDELAY_CComponent()
{
    XCTLLDELAY_CComponent::XcleanupProcessControl();
}

void XCTLLDELAY_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    const int n = XgetTableInputCount();
    lastInputStates.assign ((size_t) n, false);
    lastOutputStates.assign ((size_t) n, false);
    onQueues.assign ((size_t) n, {});
    offQueues.assign ((size_t) n, {});

    for (int c = 0; c < n; ++c)
    {
        lastInputStates[(size_t) c] = xasLogic (xstartValue (9, c, 0));
        inputTargets.add (new juce::String (xtarget (9, c, 0)));
        lastOutputStates[(size_t) c] = xasLogic (xstartValue (9, c, 1));
        outputTargets.add (new juce::String (xtarget (9, c, 1)));
    }

    // The two times are read with channel 255 and hold for every channel.
    onTime = xasInteger (xstartValue (0, 255, 2));
    offTime = xasInteger (xstartValue (0, 255, 3));
    xsetUpdatePending();
}

void XCTLLDELAY_CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    outputTargets.clear();
    lastInputStates.clear();
    lastOutputStates.clear();
    onQueues.clear();
    offQueues.clear();
    onTime = offTime = 0;
}

// A queued edge has to come out although the inputs are quiet, so a filled queue is reason enough
// for a pass. The inner block ends the lock before the base class is asked.
bool XCTLLDELAY_CComponent::XneedToProcessModule (bool* changedFlags)
{
    {
        const juce::ScopedLock lock (blockMutex);

        // Both queue lists are sized and cleared together, so one index serves both.
        for (size_t c = 0; c < onQueues.size(); ++c)
            if (! onQueues[c].empty() || ! offQueues[c].empty())
                return true;
    }

    return XCTLCompilableComponent::XneedToProcessModule (changedFlags);
}

// Each edge gets its own due time, so several can be under way at once. With onTime 100 and
// offTime 50, a rise at 0 and a fall at 200 come out at 100 and 250.
void XCTLLDELAY_CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const auto now = XMonotonicClock::XnowMs();
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int n = std::min ({ XgetTableInputCount(), XgetTableOutputCount(), (int) onQueues.size() });

    for (int c = 0; c < n; ++c)
    {
        const auto k = (size_t) c;
        const int b = xin (c);

        if (e.XisValid (b))
        {
            const bool s = xasLogic (e.Xvalue (b));

            if (s != lastInputStates[k])
            {
                lastInputStates[k] = s;
                e.Xappend (inputTargets[c], xlogicText (s));
            }

            // A pending update queues the present state without any change, so the output gets a
            // value after initialization and after a new setting.
            if (e.XisChanged (b) || updatePending)
                (s ? onQueues[k] : offQueues[k]).push_back (now + (s ? onTime : offTime));
        }

        juce::int64 latest = 0;
        bool fired = false;

        // If a late pass finds edges from both queues, the one with the later due time must win.
        // At 120, a rise due at 100 is written first, and a fall due at 70 is then skipped because
        // it is not later than latest. With a fall due at 110 instead, both are written and the
        // output ends false. At equal times the rise stays.
        for (const bool on : { true, false })
        {
            xconsumeDue (on ? onQueues[k] : offQueues[k], now, [&] (juce::int64 t)
            {
                if (t <= latest)
                    return;

                e.Xwrite (xout (c), on);
                lastOutputStates[k] = on;
                latest = t;
                fired = true;
            });
        }

        // Reported once, after both queues, so that the text carries the final state and not a
        // step on the way.
        if (fired)
            e.Xappend (outputTargets[c], xlogicText (lastOutputStates[k]));
    }

    xfinishEvaluation();
}

void XCTLLDELAY_CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);
    const bool channelBelow = channel < lastInputStates.size();

    // Parameters 0 and 1 index the state lists, so they need an existing channel. The times in 2
    // and 3 belong to the whole block and may also come with channel 255.
    if ((parameter <= 1 && ! channelBelow) || (parameter >= 2 && parameter <= 3 && ! channelBelow && channel != 255) || parameter > 3)
        return;

    switch (parameter)
    {
        case 0:  lastInputStates[channel] = xisOneText (valueText); break;
        case 1:  lastOutputStates[channel] = xisOneText (valueText); break;
        // Edges already queued keep their due times; the new time counts from the next one on.
        case 2:  onTime = XUtility::XatoiText (valueText); break;
        default: offTime = XUtility::XatoiText (valueText); break;
    }

    xsetUpdatePending();
}

//==============================================================================
void XCTLLTIMER_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    outputTarget = xtarget (9, 255, 0);
    outputState = xasInteger (xstartValue (9, 255, 0)) == 1;
    startTimer = xasInteger (xstartValue (0, 255, 1)) == 1;
    triggerTime = xasInteger (xstartValue (0, 255, 2));
    pulseOut = false;
    // Zero means that no due time is set.
    dueTime = 0;
    xsetUpdatePending();
}

void XCTLLTIMER_CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    outputTarget = {};
    outputState = startTimer = pulseOut = false;
    triggerTime = 0;
    dueTime = 0;
}

bool XCTLLTIMER_CComponent::XneedToProcessModule (bool* changedFlags)
{
    {
        const juce::ScopedLock lock (blockMutex);

        // A running timer needs passes to compare its due time with the clock, and a raised pulse
        // needs one more to be taken back, even after the timer has been stopped.
        if (startTimer || pulseOut || dueTime != 0)
            return true;
    }

    return XCTLCompilableComponent::XneedToProcessModule (changedFlags);
}

// Gives a pulse that lasts from one pass to the next, again and again while startTimer is set.
// With triggerTime 1000, a pass at 5000 sets the due time 6000, a pass at 6001 raises the output,
// and the next, say at 6010, lowers it and sets 7010. The period is thus triggerTime plus the wait
// for the passes.
void XCTLLTIMER_CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const auto now = XMonotonicClock::XnowMs();
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const bool hasOutput = XgetTableOutputCount() > 0;

    // Comes before the timer part, or a pulse raised below would end in the same pass. It does not
    // ask for startTimer, so stopping the timer cannot leave the output raised.
    if (pulseOut)
    {
        pulseOut = false;
        dueTime = 0;
        outputState = false;

        if (hasOutput)
            e.Xwrite (xout (0), false);

        e.Xappend (&outputTarget, XUtility::C_string0);
    }

    if (startTimer)
    {
        // The time must have been passed, not just reached: a pass exactly at dueTime still waits.
        if (dueTime != 0 && dueTime < now)
        {
            pulseOut = true;
            dueTime = 0;
            outputState = true;

            if (hasOutput)
                e.Xwrite (xout (0), true);

            e.Xappend (&outputTarget, XUtility::C_string1);
        }
        else if (dueTime == 0 && triggerTime > 0)
        {
            // A triggerTime of 0 or less sets no due time, so no pulse comes. A changed
            // triggerTime does not move a due time already set.
            dueTime = now + triggerTime;
        }
    }
    else
    {
        // Forgetting the due time makes a restarted timer wait its full triggerTime again.
        dueTime = 0;
    }

    xfinishEvaluation();
}

void XCTLLTIMER_CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    if ((channel != 255 && channel >= XgetTableInputCount()) || parameter > 2)
        return;

    switch (parameter)
    {
        case 0:  outputState = xisOneText (valueText); break;
        case 1:  startTimer = xisOneText (valueText); break;
        default: triggerTime = XUtility::XatoiText (valueText); break;
    }

    xsetUpdatePending();
}

//==============================================================================
XCTLLTRIG__CComponent::~XCTLLTRIG__CComponent()
{
    XCTLLTRIG__CComponent::XcleanupProcessControl();
}

void XCTLLTRIG__CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    const int n = XgetTableInputCount();
    lastInputStates.assign ((size_t) n, false);

    for (int c = 0; c < n; ++c)
    {
        lastInputStates[(size_t) c] = xasLogic (xstartValue (9, c, 0));
        inputTargets.add (new juce::String (xtarget (9, c, 0)));
    }

    outputTarget = xtarget (9, 255, 1);
    outputState = xasLogic (xstartValue (9, 255, 1));
    pulseWidth = xasInteger (xstartValue (0, 255, 2));
    xsetUpdatePending();
}

void XCTLLTRIG__CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    lastInputStates.clear();
    riseQueue.clear();
    fallQueue.clear();
    lastFallTime = 0;
}

// Queued pulses need passes of their own, both to begin and to end.
bool XCTLLTRIG__CComponent::XneedToProcessModule (bool* changedFlags)
{
    {
        const juce::ScopedLock lock (blockMutex);

        if (! riseQueue.empty() || ! fallQueue.empty())
            return true;
    }

    return XCTLCompilableComponent::XneedToProcessModule (changedFlags);
}

// Every rising input adds one pulse of pulseWidth to the shared output, with a gap of the same
// width before the next. With a width of 100 and an idle block, rises at 1000, 1050 and 1060 give
// pulses at 1000..1100, 1200..1300 and 1400..1500.
void XCTLLTRIG__CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const auto now = XMonotonicClock::XnowMs();
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const juce::int64 w = pulseWidth;
    const int n = juce::jmin (XgetTableInputCount(), (int) lastInputStates.size());

    for (int c = 0; c < n; ++c)
    {
        const int b = xin (c);

        if (! e.XisValid (b))
            continue;

        const bool s = xasLogic (e.Xvalue (b));

        if (s == lastInputStates[(size_t) c])
            continue;

        lastInputStates[(size_t) c] = s;
        e.Xappend (inputTargets[c], xlogicText (s));

        // A fall adds no pulse, but its state had to be stored above, or the next rise would not
        // be seen as a change.
        if (! s)
            continue;

        juce::int64 rise, fall;

        if (! fallQueue.empty())
        {
            // The last queued fall is the end of all planned pulses, so the new one goes one width
            // behind it.
            rise = fallQueue.back() + w;
            fall = fallQueue.back() + 2 * w;
        }
        else if (now < lastFallTime + w)
        {
            // Nothing is queued, but the last pulse ended less than one width ago: after a fall at
            // 1100 with width 100, a rise at 1150 starts its pulse at 1200.
            rise = lastFallTime + w;
            fall = lastFallTime + 2 * w;
        }
        else
        {
            // A rise due now is taken from the queue further down in this same pass, so the output
            // does not wait.
            rise = now;
            fall = now + w;
        }

        riseQueue.push_back (rise);
        fallQueue.push_back (fall);
    }

    bool fired = false;
    juce::int64 r = 0;
    // The entries come in queue order, so r ends as the last rise that is due, or stays 0 if there
    // is none.
    xconsumeDue (riseQueue, now, [&] (juce::int64 t) { r = t; fired = true; });

    bool out = true;
    juce::int64 m = r;
    // Only a fall later than the last due rise turns the output off. In a pass at 1250 with rises
    // due at 1000 and 1200 and falls at 1100 and 1300, the fall at 1100 is dropped as out of date,
    // the one at 1300 stays queued and the output is true.
    xconsumeDue (fallQueue, now, [&] (juce::int64 t)
    {
        if (t > m)
        {
            out = false;
            m = t;
            fired = true;
        }
    });

    if (fired)
    {
        if (! out)
            lastFallTime = m;

        if (out != outputState)
        {
            if (XgetTableOutputCount() > 0)
                e.Xwrite (xout (0), out);

            outputState = out;
            e.Xappend (&outputTarget, xlogicText (out));
        }
    }

    xfinishEvaluation();
}

void XCTLLTRIG__CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    if (parameter != 2 || (channel != 255 && channel >= lastInputStates.size()))
        return;

    // Pulses already queued keep the times worked out with the old width.
    pulseWidth = XUtility::XatoiText (valueText);
    xsetUpdatePending();
}

//==============================================================================
XCTLLFLICK_CComponent::~XCTLLFLICK_CComponent()
{
    XCTLLFLICK_CComponent::XcleanupProcessControl();
}

void XCTLLFLICK_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    const int n = XgetTableInputCount();
    lastInputStates.assign ((size_t) n, false);
    outputStates.assign ((size_t) n, false);
    candidates.assign ((size_t) n, false);
    // Zero means that the channel has no candidate waiting; a waiting one has a due time of at
    // least 1.
    dueTimes.assign ((size_t) n, 0);

    for (int c = 0; c < n; ++c)
    {
        lastInputStates[(size_t) c] = xasLogic (xstartValue (9, c, 0));
        inputTargets.add (new juce::String (xtarget (9, c, 0)));
        outputStates[(size_t) c] = xasLogic (xstartValue (9, c, 1));
        outputTargets.add (new juce::String (xtarget (9, c, 1)));
    }

    filterTime = xasInteger (xstartValue (0, 255, 2));
    xsetUpdatePending();
}

void XCTLLFLICK_CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    outputTargets.clear();
    lastInputStates.clear();
    outputStates.clear();
    candidates.clear();
    dueTimes.clear();
    filterTime = 0;
}

bool XCTLLFLICK_CComponent::XneedToProcessModule (bool* changedFlags)
{
    {
        const juce::ScopedLock lock (blockMutex);

        for (auto due : dueTimes)
            if (due > 0)
                return true;
    }

    return XCTLCompilableComponent::XneedToProcessModule (changedFlags);
}

// Lets a new input level through once it has held for filterTime. With 50, a rise at 1000 becomes
// the candidate due at 1050; a fall at 1020 replaces it and moves the time to 1070, where false is
// written again, so the short rise does not reach the output.
void XCTLLFLICK_CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const auto now = XMonotonicClock::XnowMs();
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int n = std::min ({ XgetTableInputCount(), XgetTableOutputCount(), (int) dueTimes.size() });

    for (int c = 0; c < n; ++c)
    {
        const auto k = (size_t) c;
        const int b = xin (c);

        if (e.XisValid (b))
        {
            const bool s = xasLogic (e.Xvalue (b));

            if (s != lastInputStates[k])
            {
                lastInputStates[k] = s;
                e.Xappend (inputTargets[c], xlogicText (s));
            }

            // While a candidate waits, only a different level restarts its time; a steady input
            // lets it run out.
            if (dueTimes[k] > 0)
            {
                if (s != candidates[k])
                {
                    candidates[k] = s;
                    dueTimes[k] = xdueAfter (now, filterTime);
                }
            }
            else if (s != outputStates[k])
            {
                // With a filterTime of 0 the time is due at once, so the check below passes the
                // level on in this same pass.
                candidates[k] = s;
                dueTimes[k] = xdueAfter (now, filterTime);
            }
            else
            {
                continue;
            }
        }

        // Stands outside the validity check, so a waiting candidate still comes out if its input
        // has lost its value meanwhile.
        if (dueTimes[k] > 0 && dueTimes[k] <= now)
        {
            outputStates[k] = candidates[k];
            e.Xwrite (xout (c), (bool) outputStates[k]);
            e.Xappend (outputTargets[c], xlogicText (outputStates[k]));
            // Clears the wait, so that XneedToProcessModule stops asking for passes because of
            // this channel.
            dueTimes[k] = 0;
        }
    }

    xfinishEvaluation();
}

void XCTLLFLICK_CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    if (parameter != 2 || (channel != 255 && channel >= dueTimes.size()))
        return;

    // A candidate already waiting keeps its due time.
    filterTime = XUtility::XatoiText (valueText);
    xsetUpdatePending();
}

//==============================================================================
void XCTLLFLIPF_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);

    for (int k = 0; k < 3; ++k)
    {
        inputTargets[k] = xtarget (9, 255, k);
        lastInputStates[k] = xasLogic (xstartValue (9, 255, k));
    }

    stateTarget = xtarget (5, 255, 4);
    state = xasLogic (xstartValue (5, 255, 4));
    xsetUpdatePending();
}

void XCTLLFLIPF_CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    std::fill (std::begin (lastInputStates), std::end (lastInputStates), false);
    state = false;
}

// Rising inputs act on one stored state: input 0 sets it, input 1 clears it and input 2 inverts
// it. They are taken in that order, so the last one decides when several rise in one pass: all
// three together give true, false and finally true.
void XCTLLFLIPF_CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    // The stored states and targets hold three entries, so further inputs are left out; with
    // fewer, the missing ones do nothing.
    const int inputs = juce::jmin (3, XgetTableInputCount());

    for (int k = 0; k < inputs; ++k)
    {
        const int b = xin (k);

        if (! e.XisValid (b) || ! e.XisChanged (b))
            continue;

        const bool v = xasLogic (e.Xvalue (b));

        // A changed flag alone does not count as a rise, or a true written twice to input 2 would
        // invert the state twice.
        if (v == lastInputStates[k])
            continue;

        if (v)
        {
            state = k == 0 ? true : k == 1 ? false : ! state;
            e.Xappend (&stateTarget, xlogicText (state));

            if (XgetTableOutputCount() > 0)
                e.Xwrite (xout (0), state);
        }

        // Stored for falls as well, so that the next rise differs from it and acts again.
        lastInputStates[k] = v;
        e.Xappend (&inputTargets[k], xlogicText (v));
    }

    xfinishEvaluation();
}

void XCTLLFLIPF_CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    if (parameter != 4 || (channel != 255 && channel >= XgetTableInputCount()))
        return;

    // Text that reads as any number other than 1 clears the state. The next rise of input 2
    // inverts the state set here.
    state = XUtility::XatoiText (valueText) == 1;
    xsetUpdatePending();
}
