/*
 * Moves values from input channels to outputs in three ways: gated by an enable, merged through a
 * queue, or picked by a numeric selection. Initialisation cleans up and then fills the lists of
 * targets and last values, one entry per channel. Each evaluation reads its table buffers through
 * xin, compares them with those last values, reports the differences and writes results through
 * xout. The public methods hold blockMutex while they touch this state, and the selector helpers
 * rely on their caller holding it. The evaluation loops are bounded by the list sizes, so after a
 * clean-up they find no channel to work on.
 */
#include "model/logic/XCTLNumericRoutingBlocks.h"

#include "model/logic/XCTLByteCodec.h"

namespace
{
    bool xisBinary (XCTLValueKind kind) noexcept { return kind == XCTLValueKind::bytes; }
}

// The call is qualified because virtual dispatch in a destructor reaches no override of a derived
// class; the clean-up that runs is this class's own.
XCTLHolderComponent::~XCTLHolderComponent()
{
    XCTLHolderComponent::XcleanupProcessControl();
}

void XCTLHolderComponent::XinitializeProcessControl()
{
    // The lists below are filled by appending. Without the clean-up a second initialisation would
    // add to the old entries, and entry c would no longer belong to channel c.
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    lastEnable = (bool) XCTLValues::XfromStart (XCTLValueKind::logic, xstartValue (9, 255, 0), xisBinary (kind));
    enableTarget = xtarget (9, 255, 0);

    // Input 0 is the enable, so there is one data channel fewer than table inputs: with 4 inputs,
    // channels 0 to 2 sit on inputs 1 to 3.
    for (int c = 0; c < XgetTableInputCount() - 1; ++c)
    {
        lastInputs.push_back (xisBinary (kind) ? XCTLValues::XemptyOf (kind) : XCTLValues::XfromStart (kind, xstartValue (9, c, 1)));
        inputTargets.add (new juce::String (xtarget (9, c, 1)));
        lastPassed.push_back (xisBinary (kind) ? XCTLValues::XemptyOf (kind) : XCTLValues::XfromStart (kind, xstartValue (9, c, 2)));
        outputTargets.add (new juce::String (xtarget (9, c, 2)));
    }

    levelMode = xasInteger (xstartValue (0, 255, 3)) == 1;
    xsetUpdatePending();
}

void XCTLHolderComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    enableTarget = {};
    inputTargets.clear();
    outputTargets.clear();
    lastEnable = false;
    lastInputs.clear();
    lastPassed.clear();
}

void XCTLHolderComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                 XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };

    if (XgetTableInputCount() > 0)
    {
        const int enableBuffer = xin (0);
        const bool enableValid = e.XisValid (enableBuffer);
        // An enable that holds no value counts as off, and going from on to no value is reported
        // as a change to off.
        const bool enable = enableValid && xasLogic (e.Xvalue (enableBuffer));

        if (enable != lastEnable)
        {
            lastEnable = enable;
            e.Xappend (&enableTarget, xlogicText (enable));
        }

        // The edge comes from the buffer's changed flag, not from lastEnable: an enable flagged as
        // changed while it stays on lets the values through again.
        const bool pass = enableValid && enable && (e.XisChanged (enableBuffer) || levelMode);
        // The smallest of three bounds: 5 inputs give 4 data channels, and with 3 outputs only the
        // first 3 are handled. After a clean-up lastInputs is empty and the bound is 0.
        const int n = std::min ({ XgetTableInputCount() - 1, XgetTableOutputCount(), (int) lastInputs.size() });

        for (int c = 0; c < n; ++c)
        {
            const int b = xin (1 + c);
            juce::var v;

            if (! e.XisValid (b) || ! XCTLValues::XreadAs (kind, e.Xvalue (b), v))
                continue;

            const auto text = XCTLValues::XtextOf (kind, v);

            // Inputs are recorded and reported even while the enable is off; only the output
            // depends on it.
            if (! XCTLValues::XisSame (kind, v, lastInputs[(size_t) c]))
            {
                lastInputs[(size_t) c] = v;
                e.Xappend (inputTargets[c], text);
            }

            // There is no comparison with lastPassed here: in level mode an unchanged value is
            // written and reported again in each evaluation.
            if (pass)
            {
                lastPassed[(size_t) c] = v;
                e.Xappend (outputTargets[c], text);
                e.Xwrite (xout (c), v);
            }
        }
    }

    xfinishEvaluation();
}

void XCTLHolderComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    // The mode belongs to the whole block, so the channel is only checked for range: with 4
    // inputs, channels 0 to 3 and 255 are accepted and 4 is ignored.
    if (parameter != 3 || (channel != 255 && channel >= XgetTableInputCount()))
        return;

    levelMode = xisOneText (valueText);
    xsetUpdatePending();
}

//==============================================================================
XCTLQueueComponent::~XCTLQueueComponent()
{
    XCTLQueueComponent::XcleanupProcessControl();
}

void XCTLQueueComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);

    for (int c = 0; c < XgetTableInputCount(); ++c)
    {
        lastInputs.push_back (xisBinary (kind) ? XCTLValues::XemptyOf (kind) : XCTLValues::XfromStart (kind, xstartValue (9, c, 0)));
        inputTargets.add (new juce::String (xtarget (9, c, 0)));
    }

    lastSent = xisBinary (kind) ? XCTLValues::XemptyOf (kind) : XCTLValues::XfromStart (kind, xstartValue (9, 255, 1));
    outputTarget = xtarget (9, 255, 1);
    xsetUpdatePending();
}

void XCTLQueueComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    lastInputs.clear();

    // Numbers still queued leave in later evaluations, even after a new initialisation.
    if (xisBinary (kind))
    {
        queue.clear();
        lastSent = XCTLValues::XemptyOf (kind);
        outputTarget = {};
    }
}

// Only one value leaves per evaluation, so waiting values must ask for further evaluations even
// when no input changes. The inner block releases blockMutex before the base class decides.
bool XCTLQueueComponent::XneedToProcessModule (bool* changedFlags)
{
    {
        const juce::ScopedLock lock (blockMutex);

        if (! queue.empty())
            return true;
    }

    return XCTLCompilableComponent::XneedToProcessModule (changedFlags);
}

void XCTLQueueComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int n = juce::jmin (XgetTableInputCount(), (int) lastInputs.size());

    for (int c = 0; c < n; ++c)
    {
        const int b = xin (c);
        juce::var v;

        // A value is queued when it differs from the last one or when its buffer is flagged as
        // changed. A repeated 5 with the flag set is therefore queued again, and one without the
        // flag is not.
        if (! e.XisValid (b) || ! XCTLValues::XreadAs (kind, e.Xvalue (b), v)
            || (XCTLValues::XisSame (kind, v, lastInputs[(size_t) c]) && ! e.XisChanged (b)))
            continue;

        lastInputs[(size_t) c] = v;
        e.Xappend (inputTargets[c], XCTLValues::XtextOf (kind, v));
        queue.push_back (v);
    }

    // Inputs that change together are queued in channel order: 7, 8 and 9 arriving in one
    // evaluation leave as 7 now and as 8 and 9 in the next two. Without an output nothing is taken
    // from the queue.
    if (! queue.empty() && XgetTableOutputCount() > 0)
    {
        lastSent = std::move (queue.front());
        queue.pop_front();
        e.Xwrite (xout (0), lastSent);
        e.Xappend (&outputTarget, XCTLValues::XtextOf (kind, lastSent));
    }

    xfinishEvaluation();
}

//==============================================================================
juce::int32 XCTLSelectorBase::xreadSelection (const XCTLEvaluation& e, bool& selectionChanged)
{
    // Cleared before the early return, so the caller can rely on the flag even when the select
    // input holds no value.
    selectionChanged = false;

    if (XgetTableInputCount() == 0 || ! e.XisValid (xin (0)))
        return 0;

    const double d = xasNumber (e.Xvalue (xin (0)));
    const auto s = XCTLByteCodec::XtoInt32 (d);

    // Only the integer parts are compared: going from 2.2 to 2.8 is no change, and lastSelection
    // stays at 2.2.
    if (s != XCTLByteCodec::XtoInt32 (lastSelection))
    {
        lastSelection = d;
        e.Xappend (&selectTarget, xselectionText (s));
        selectionChanged = true;
    }

    return s;
}

juce::var XCTLSelectorBase::xstartState (int channel, int parameter) const
{
    return xisBinary (kind) ? XCTLValues::XemptyOf (kind) : XCTLValues::XfromStart (kind, xstartValue (9, channel, parameter));
}

XCTLInputSelectorComponent::~XCTLInputSelectorComponent()
{
    XCTLInputSelectorComponent::XcleanupProcessControl();
}

void XCTLInputSelectorComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    lastSelection = xasNumber (xstartValue (9, 255, 0));
    selectTarget = xtarget (9, 255, 0);

    for (int c = 0; c < XgetTableInputCount() - 1; ++c)
    {
        lastInputs.push_back (xstartState (c, 1));
        inputTargets.add (new juce::String (xtarget (9, c, 1)));
    }

    lastSent = xstartState (255, 2);
    outputTarget = xtarget (9, 255, 2);
    xsetUpdatePending();
}

// Only the channel lists are emptied. That alone brings the channel bound of an evaluation to 0,
// so nothing is selected; initialisation overwrites the other states.
void XCTLInputSelectorComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    lastInputs.clear();
}

void XCTLInputSelectorComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                        XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    bool selectionChanged = false;
    const auto s = xreadSelection (e, selectionChanged);
    const int n = juce::jmin (XgetTableInputCount() - 1, (int) lastInputs.size());

    // Every input is recorded, not just the selected one, so that a later change of selection
    // finds the current value in lastInputs.
    for (int c = 0; c < n; ++c)
    {
        const int b = xin (1 + c);
        juce::var v;

        if (e.XisValid (b) && XCTLValues::XreadAs (kind, e.Xvalue (b), v) && ! XCTLValues::XisSame (kind, v, lastInputs[(size_t) c]))
        {
            lastInputs[(size_t) c] = v;
            e.Xappend (inputTargets[c], XCTLValues::XtextOf (kind, v));
        }
    }

    // As unsigned, a selection of -1 becomes 4294967295 and fails the upper bound like any other
    // number that is too large. With no table inputs n is -1, but the selection is then 0 and the
    // first test already returns.
    const auto selected = (juce::uint32) s;

    if (selected < 1 || selected > (juce::uint32) n || ! e.XisValid (xin ((int) selected)))
        return;

    // The value recorded for the selected channel: what its input holds (a byte string input
    // that holds none leaves the bytes recorded before).
    if (e.XisValid (xin (0)) && (selectionChanged || e.XisChanged (xin ((int) selected))) && XgetTableOutputCount() > 0)
    {
        // Selection 2 is table input 2 but entry 1 of lastInputs, because input 0 holds the
        // selection itself.
        lastSent = lastInputs[selected - 1];
        e.Xwrite (xout (0), lastSent);
        e.Xappend (&outputTarget, XCTLValues::XtextOf (kind, lastSent));
    }

    xfinishEvaluation();
}

//==============================================================================
XCTLOutputSelectorComponent::~XCTLOutputSelectorComponent()
{
    XCTLOutputSelectorComponent::XcleanupProcessControl();
}

void XCTLOutputSelectorComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    lastSelection = xasNumber (xstartValue (9, 255, 0));
    selectTarget = xtarget (9, 255, 0);
    lastInput = xstartState (255, 1);
    inputTarget = xtarget (9, 255, 1);

    for (int c = 0; c < XgetTableOutputCount(); ++c)
    {
        lastSent.push_back (xstartState (c, 2));
        outputTargets.add (new juce::String (xtarget (9, c, 2)));
    }

    xsetUpdatePending();
}

void XCTLOutputSelectorComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    selectTarget = inputTarget = {};
    lastSelection = 0.0;
    lastInput = XCTLValues::XemptyOf (kind);
    outputTargets.clear();
    lastSent.clear();
}

void XCTLOutputSelectorComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                         XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    bool selectionChanged = false;
    const auto s = xreadSelection (e, selectionChanged);
    bool selectionValid = XgetTableInputCount() > 0 && e.XisValid (xin (0));
    // The 0 is never used as a buffer: without a second input selectionValid becomes false below,
    // and the test before the copy stops there.
    const int data = XgetTableInputCount() > 1 ? xin (1) : 0;
    juce::var v;

    if (XgetTableInputCount() > 1 && e.XisValid (data) && XCTLValues::XreadAs (kind, e.Xvalue (data), v))
    {
        if (! XCTLValues::XisSame (kind, v, lastInput))
        {
            lastInput = v;
            e.Xappend (&inputTarget, XCTLValues::XtextOf (kind, v));
        }
    }
    else
    {
        // Without a readable data value v stays empty, so the copy is blocked. A selection that
        // changed in this evaluation has been stored and reported all the same.
        selectionValid = false;
    }

    const auto selected = (juce::uint32) s;
    const int n = juce::jmin (XgetTableOutputCount(), (int) lastSent.size());

    if (selected < 1 || selected > (juce::uint32) n)
        return;

    // Either change triggers the copy: moving the selection from 1 to 3 writes the current input
    // to output 3 at once, while output 1 is not written and its lastSent entry stays.
    if (selectionValid && (selectionChanged || e.XisChanged (data)))
    {
        const int c = (int) selected - 1;
        lastSent[(size_t) c] = v;
        e.Xwrite (xout (c), v);
        e.Xappend (outputTargets[c], XCTLValues::XtextOf (kind, v));
    }

    xfinishEvaluation();
}
