/*
 * Passes changed inputs to their outputs and reports each one under two targets, the input state
 * and the stored value. Initialisation fills four parallel lists, one entry per channel, and
 * evaluations and network updates work on them under blockMutex.
 */
#include "model/logic/XCTLStorageBlocks.h"

XCTLStorageComponent::~XCTLStorageComponent()
{
    XCTLStorageComponent::XcleanupProcessControl();
}

void XCTLStorageComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    const int n = XgetTableInputCount();

    for (int c = 0; c < n; ++c)
    {
        inputTargets.add (new juce::String (xtarget (9, c, 0)));
        storedTargets.add (new juce::String (xtarget (5, c, 2)));
        lastInputs.push_back (XCTLValues::XfromStart (kind, xstartValue (9, c, 0)));
        storedValues.push_back (XCTLValues::XfromStart (kind, xstartValue (5, c, 2), true));
    }

    xsetUpdatePending();
}

void XCTLStorageComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    storedTargets.clear();
    lastInputs.clear();
    storedValues.clear();
}

void XCTLStorageComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                  XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int n = std::min ({ XgetTableInputCount(), XgetTableOutputCount(), (int) lastInputs.size() });

    for (int c = 0; c < n; ++c)
    {
        const int b = xin (c);
        juce::var value;

        // Both tests must pass: the buffer is flagged as changed and the value differs from the
        // last one. As lastInputs begins with the start value, a first input equal to it is
        // neither reported nor written.
        if (! e.XisValid (b) || ! e.XisChanged (b) || ! XCTLValues::XreadAs (kind, e.Xvalue (b), value)
            || XCTLValues::XisSame (kind, value, lastInputs[(size_t) c]))
            continue;

        const auto text = XCTLValues::XtextOf (kind, value);
        lastInputs[(size_t) c] = value;
        e.Xappend (inputTargets[c], text);
        storedValues[(size_t) c] = value;
        e.Xappend (storedTargets[c], text);
        e.Xwrite (xout (c), value);
    }

    xfinishEvaluation();
}

void XCTLStorageComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    // The list size is checked as well because storedValues is empty after a clean-up; an update
    // arriving then is ignored.
    if (parameter != 2 || channel >= XgetTableOutputCount() || channel >= storedValues.size())
        return;

    // Only the stored value changes. lastInputs stays, so the next input is still compared with
    // the previous input and not with this value.
    storedValues[channel] = XCTLValues::XparseText (kind, valueText, true);
    xsetUpdatePending();
}
