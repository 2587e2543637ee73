#include "model/logic/XCTLNumericBlocks.h"

#include "model/logic/XCTLByteCodec.h"
#include "services/XMonotonicClock.h"
#include "services/XUtility.h"


XCTLConstantComponent::~XCTLConstantComponent()
{
    XCTLConstantComponent::XcleanupProcessControl();
}

void XCTLConstantComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);

    for (int c = 0; c < XgetTableOutputCount(); ++c)
    {
        constantTargets.add (new juce::String (xtarget (9, c, 0)));
        constants.push_back (XCTLValues::XfromStart (kind, xstartValue (9, c, 0)));
    }

    xsetUpdatePending();
}

void XCTLConstantComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    constantTargets.clear();
    constants.clear();
}

void XCTLConstantComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int n = juce::jmin (XgetTableOutputCount(), (int) constants.size());

    for (int c = 0; c < n; ++c)
    {
        if (e.XisValid (xout (c)) && ! updatePending)
            continue;

        e.Xwrite (xout (c), constants[(size_t) c]);
        e.Xappend (constantTargets[c], XCTLValues::XtextOf (kind, constants[(size_t) c]));
    }

    xfinishEvaluation();
}

void XCTLConstantComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    if (parameter != 0 || channel >= constants.size())
        return;

    constants[channel] = XCTLValues::XparseText (kind, valueText);
    xsetUpdatePending();
}

//==============================================================================
XCTLNRCONV_CComponent::~XCTLNRCONV_CComponent()
{
    XCTLNRCONV_CComponent::XcleanupProcessControl();
}

void XCTLNRCONV_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);

    for (int c = 0; c < XgetTableInputCount(); ++c)
    {
        lastInputs.push_back (xasNumber (xstartValue (9, c, 0)));
        inputTargets.add (new juce::String (xtarget (9, c, 0)));
        outputTargets.add (new juce::String (xtarget (9, c, 1)));
    }

    inputHigh = xasNumber (xstartValue (0, 255, 2));
    inputLow = xasNumber (xstartValue (0, 255, 3));
    outputHigh = xasNumber (xstartValue (0, 255, 4));
    outputLow = xasNumber (xstartValue (0, 255, 5));
    xsetUpdatePending();
}

void XCTLNRCONV_CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    outputTargets.clear();
    lastInputs.clear();
    inputHigh = inputLow = outputHigh = outputLow = 0.0;
}

double XCTLNRCONV_CComponent::XconvertValue (double x) const noexcept
{
    if (x <= inputHigh)
        return outputHigh;

    if (x >= inputLow)
        return outputLow;

    return outputHigh + (x - inputHigh) / (inputLow - inputHigh) * (outputLow - outputHigh);
}

void XCTLNRCONV_CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int n = std::min ({ XgetTableInputCount(), XgetTableOutputCount(), (int) lastInputs.size() });

    for (int c = 0; c < n; ++c)
    {
        const int b = xin (c);

        if (! e.XisValid (b))
            continue;

        const double x = xasNumber (e.Xvalue (b));

        if (xdiffers (x, lastInputs[(size_t) c]))
        {
            lastInputs[(size_t) c] = x;
            e.Xappend (inputTargets[c], xnumberText (x));
        }

        if (e.XisChanged (b) || updatePending)
        {
            const double y = XconvertValue (x);
            e.Xwrite (xout (c), y);
            e.Xappend (outputTargets[c], xnumberText (y));
        }
    }

    xfinishEvaluation();
}

void XCTLNRCONV_CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);
    const bool channelBelow = channel < lastInputs.size();

    if (parameter > 5 || (parameter <= 1 && ! channelBelow) || (parameter >= 2 && ! channelBelow && channel != 255))
        return;

    const double value = XUtility::XatofText (valueText);

    switch (parameter)
    {
        case 0:  lastInputs[channel] = value; break;
        case 1:  break;
        case 2:  inputHigh = value; break;
        case 3:  inputLow = value; break;
        case 4:  outputHigh = value; break;
        default: outputLow = value; break;
    }

    xsetUpdatePending();
}

//==============================================================================
XCTLNIF____CComponent::~XCTLNIF____CComponent()
{
    XCTLNIF____CComponent::XcleanupProcessControl();
}

bool XCTLNIF____CComponent::XconditionHolds (int op, juce::int64 x, juce::int64 c) noexcept
{
    switch (op)
    {
        case 0:  return x == c;
        case 1:  return x != c;
        case 2:  return x > c;
        case 3:  return x >= c;
        case 4:  return x < c;
        case 5:  return x <= c;
        default: return false;
    }
}

void XCTLNIF____CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    inputTarget = xtarget (9, 255, 0);
    matchTarget = xtarget (9, 255, 1);

    for (int c = 0; c < XgetTableOutputCount(); ++c)
    {
        stateTargets.add (new juce::String (xtarget (9, c, 2)));
        operators.push_back (xasInteger (xstartValue (0, c, 3)));
        constants.push_back (xasNumber (xstartValue (0, c, 4)));
    }

    xsetUpdatePending();
}

void XCTLNIF____CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTarget = matchTarget = {};
    stateTargets.clear();
    operators.clear();
    constants.clear();
    lastInput = lastMatched = 0.0;
}

void XCTLNIF____CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int b = xin (0);

    if (XgetTableInputCount() > 0 && e.XisValid (b))
    {
        const double x = xasNumber (e.Xvalue (b));

        if (xdiffers (x, lastInput))
        {
            lastInput = x;
            e.Xappend (&inputTarget, xnumberText (x));
        }

        if (e.XisChanged (b) || updatePending)
        {
            const int conditions = juce::jmax (0, juce::jmin (XgetTableOutputCount(), (int) operators.size()) - 1);
            const auto scaled = XCTLByteCodec::XtoInt64 (x * 1000.0);
            int matched = 0;

            for (int c = 0; c < conditions; ++c)
            {
                const bool holds = matched == 0
                                && XconditionHolds (operators[(size_t) c], scaled, XCTLByteCodec::XtoInt64 (constants[(size_t) c] * 1000.0));

                if (holds)
                    matched = c + 1;

                e.Xwrite (xout (1 + c), holds);
                e.Xappend (stateTargets[c], xlogicText (holds));
            }

            lastMatched = matched;
            e.Xwrite (xout (0), (double) matched);
            e.Xappend (&matchTarget, xnumberText (matched));
        }
    }

    xfinishEvaluation();
}

void XCTLNIF____CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);
    const bool channelBelow = channel < operators.size();

    if (parameter > 4 || (! channelBelow && (channel != 255 || parameter >= 2)))
        return;

    switch (parameter)
    {
        case 0:  lastInput = XUtility::XatofText (valueText); break;
        case 1:  lastMatched = XUtility::XatofText (valueText); break;
        case 2:  break;
        case 3:  operators[channel] = XUtility::XatoiText (valueText); break;
        default: constants[channel] = XUtility::XatofText (valueText); break;
    }

    xsetUpdatePending();
}

//==============================================================================
XCTLValueDelayComponent::~XCTLValueDelayComponent()
{
    XCTLValueDelayComponent::XcleanupProcessControl();
}

void XCTLValueDelayComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    const int n = XgetTableInputCount();
    const auto none = kind == XCTLValueKind::bytes ? XCTLValues::XemptyOf (kind) : juce::var();
    lastInputs.assign ((size_t) n, none);
    lastOutputs.assign ((size_t) n, none);
    pending.assign ((size_t) n, {});

    for (int c = 0; c < n; ++c)
    {
        inputTargets.add (new juce::String (xtarget (9, c, 0)));
        outputTargets.add (new juce::String (xtarget (9, c, 1)));
    }

    delay = xasInteger (xstartValue (0, 255, 2));
    xsetUpdatePending();
}

void XCTLValueDelayComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    outputTargets.clear();
    lastInputs.clear();
    lastOutputs.clear();
    pending.clear();
}

bool XCTLValueDelayComponent::XneedToProcessModule (bool* changedFlags)
{
    {
        const juce::ScopedLock lock (blockMutex);

        for (auto& list : pending)
            if (! list.empty())
                return true;
    }

    return XCTLCompilableComponent::XneedToProcessModule (changedFlags);
}

void XCTLValueDelayComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                     XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const auto now = XMonotonicClock::XnowMs();
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int n = std::min ({ XgetTableInputCount(), XgetTableOutputCount(), (int) pending.size() });

    for (int c = 0; c < n; ++c)
    {
        const auto k = (size_t) c;
        const int b = xin (c);
        juce::var input;

        if (e.XisValid (b) && XCTLValues::XreadAs (kind, e.Xvalue (b), input))
        {
            if (! XCTLValues::XisSame (kind, input, lastInputs[k]))
            {
                lastInputs[k] = input;
                e.Xappend (inputTargets[c], XCTLValues::XtextOf (kind, input));
            }

            if (e.XisChanged (b) || updatePending)
                pending[k].emplace_back (now + delay, input);
        }

        auto& list = pending[k];
        const auto due = std::find_if (list.begin(), list.end(), [now] (const auto& entry) { return entry.first <= now; });

        if (due != list.end())
        {
            lastOutputs[k] = due->second;
            e.Xwrite (xout (c), due->second);
            e.Xappend (outputTargets[c], XCTLValues::XtextOf (kind, due->second));
            list.erase (due);
        }
    }

    xfinishEvaluation();
}

void XCTLValueDelayComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    if (parameter != 2 || (channel != 255 && channel >= pending.size()))
        return;

    delay = XUtility::XatoiText (valueText);
    xsetUpdatePending();
}
