/*
 * Carries captured values from the end of one pass to the start of the next.
 * XpostProcessControlModule stores changed inputs in lastInputs and marks their channels in fresh;
 * XprocessControlModule writes the marked ones out and clears the marks. The per-channel lists
 * share one index, are filled by XinitializeProcessControl and emptied by XcleanupProcessControl,
 * and these methods hold blockMutex while they touch them.
 */
#include "model/logic/XCTLFeedbackBlocks.h"

XCTLFeedbackComponent::~XCTLFeedbackComponent()
{
    XCTLFeedbackComponent::XcleanupProcessControl();
}

void XCTLFeedbackComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    const int n = XgetTableInputCount();

    for (int c = 0; c < n; ++c)
    {
        inputTargets.add (new juce::String (xtarget (9, c, 0)));
        lastInputs.push_back (XCTLValues::XfromStart (kind, xstartValue (9, c, 0)));
        // Parameter 2 is the one XupdateModuleParamFromNetwork replaces later; both conversions
        // pass the same true flag.
        initialValues.push_back (XCTLValues::XfromStart (kind, xstartValue (0, c, 2), true));
    }

    // No mark is set yet, so the start values in lastInputs are not written out; they are what the
    // first capture is compared with.
    fresh.assign ((size_t) n, false);
    xsetUpdatePending();
}

void XCTLFeedbackComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    lastInputs.clear();
    initialValues.clear();
    fresh.clear();
}

bool XCTLFeedbackComponent::XhasFreshValue() const
{
    const juce::ScopedLock lock (blockMutex);
    return std::find (fresh.begin(), fresh.end(), true) != fresh.end();
}

void XCTLFeedbackComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    // After a cleanup fresh is empty, so the loop handles no channel.
    const int n = juce::jmin (XgetTableOutputCount(), (int) fresh.size());

    for (int c = 0; c < n; ++c)
    {
        const int o = xout (c);

        if (fresh[(size_t) c])
        {
            e.Xwrite (o, lastInputs[(size_t) c]);
            fresh[(size_t) c] = false;
        }
        else if (! e.XisValid (o))
        {
            e.Xwrite (o, initialValues[(size_t) c]);
        }
    }

    xfinishEvaluation();
}

void XCTLFeedbackComponent::XpostProcessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                       XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int n = juce::jmin (XgetTableInputCount(), (int) fresh.size());

    for (int c = 0; c < n; ++c)
    {
        const int i = xin (c);
        juce::var value;

        if (! e.XisValid (i) || ! e.XisChanged (i) || ! XCTLValues::XreadAs (kind, e.Xvalue (i), value))
            continue;

        // An equal value is not reported again, but the mark below is still set, so the value is
        // written out again in the next pass.
        if (! XCTLValues::XisSame (kind, value, lastInputs[(size_t) c]))
        {
            lastInputs[(size_t) c] = value;
            e.Xappend (inputTargets[c], XCTLValues::XtextOf (kind, value));
        }

        fresh[(size_t) c] = true;
    }
}

void XCTLFeedbackComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    // The check against initialValues.size() keeps the index below in range after a cleanup has
    // emptied the list.
    if (parameter != 2 || channel >= XgetTableOutputCount() || channel >= initialValues.size())
        return;

    initialValues[channel] = XCTLValues::XparseText (kind, valueText, true);
    xsetUpdatePending();
}
