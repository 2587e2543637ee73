/*
 * Evaluates logic gates in two shapes: the combiner folds all inputs into one result, and the
 * inverter treats each channel by itself. In both, XinitializeProcessControl loads the start
 * states and report targets, and a pass reads the inputs, reports those that differ from the last
 * seen state and writes results. The stored states decide what is reported about the inputs, while
 * writing depends on the valid and changed flags.
 */
#include "model/logic/XCTLLogicGates.h"

XCTLLogicCombinerComponent::~XCTLLogicCombinerComponent()
{
    XCTLLogicCombinerComponent::XcleanupProcessControl();
}

void XCTLLogicCombinerComponent::XinitializeProcessControl()
{
    // The targets below are appended, so without this a second initialization would leave the old
    // ones at the indexes the pass uses.
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    const int n = XgetTableInputCount();
    lastInputStates.assign ((size_t) n, false);

    for (int i = 0; i < n; ++i)
    {
        lastInputStates[(size_t) i] = xasLogic (xstartValue (9, i, 0));
        inputTargets.add (new juce::String (xtarget (9, i, 0)));
    }

    outputState = xasLogic (xstartValue (9, 255, 1));
    outputTarget = xtarget (9, 255, 1);
    xsetUpdatePending();
}

void XCTLLogicCombinerComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    lastInputStates.clear();
}

void XCTLLogicCombinerComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                        XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    // After a cleanup this is 0; allValid then stays true, but anyChanged stays false, so nothing
    // is written.
    const int n = juce::jmin (XgetTableInputCount(), (int) lastInputStates.size());
    bool allValid = true, anyChanged = false;
    // The fold starts from the value that leaves the first input unaltered: true for allOf, false
    // for the other two.
    bool result = operation == XOperation::allOf;

    for (int i = 0; i < n; ++i)
    {
        const int b = xin (i);

        if (! e.XisValid (b))
        {
            // The loop goes on instead of returning, so that the remaining inputs still have their
            // states followed and reported.
            allValid = false;
            continue;
        }

        anyChanged = anyChanged || e.XisChanged (b);
        const bool a = xasLogic (e.Xvalue (b));

        switch (operation)
        {
            case XOperation::allOf:    result = result && a; break;
            case XOperation::anyOf:    result = result || a; break;
            // Each true input flips the result: three true inputs run from false through true and
            // false to true, two end at false.
            case XOperation::oddCount: result = result != a; break;
        }

        if (a != lastInputStates[(size_t) i])
        {
            lastInputStates[(size_t) i] = a;
            e.Xappend (inputTargets[i], xlogicText (a));
        }
    }

    // The result is not compared with outputState: if one of two false inputs of an allOf block is
    // written as false again, false goes out once more.
    if (allValid && anyChanged)
    {
        e.Xwrite (xout (0), result);
        outputState = result;
        e.Xappend (&outputTarget, xlogicText (result));
    }

    xfinishEvaluation();
}

//==============================================================================
XCTLNOT____CComponent::~XCTLNOT____CComponent()
{
    XCTLNOT____CComponent::XcleanupProcessControl();
}

void XCTLNOT____CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    const int n = XgetTableInputCount();
    lastInputStates.assign ((size_t) n, false);
    lastOutputStates.assign ((size_t) n, false);

    for (int i = 0; i < n; ++i)
    {
        lastInputStates[(size_t) i] = xasLogic (xstartValue (9, i, 0));
        inputTargets.add (new juce::String (xtarget (9, i, 0)));
        lastOutputStates[(size_t) i] = xasLogic (xstartValue (9, i, 1));
        outputTargets.add (new juce::String (xtarget (9, i, 1)));
    }

    xsetUpdatePending();
}

void XCTLNOT____CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    outputTargets.clear();
    lastInputStates.clear();
    lastOutputStates.clear();
}

void XCTLNOT____CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    // Both counts and the stored size limit the loop, so a channel needs an input, an output and a
    // stored state.
    const int n = std::min ({ XgetTableInputCount(), XgetTableOutputCount(), (int) lastInputStates.size() });

    for (int i = 0; i < n; ++i)
    {
        const int b = xin (i);

        if (! e.XisValid (b) || ! e.XisChanged (b))
            continue;

        const bool a = xasLogic (e.Xvalue (b));

        if (a != lastInputStates[(size_t) i])
        {
            lastInputStates[(size_t) i] = a;
            e.Xappend (inputTargets[i], xlogicText (a));
        }

        // A changed flag is enough to write, even if the input has the same state as before and
        // was not reported above.
        e.Xwrite (xout (i), ! a);
        lastOutputStates[(size_t) i] = ! a;
        e.Xappend (outputTargets[i], xlogicText (! a));
    }

    xfinishEvaluation();
}
