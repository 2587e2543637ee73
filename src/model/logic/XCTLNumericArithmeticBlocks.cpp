#include "model/logic/XCTLNumericArithmeticBlocks.h"

#include "model/logic/XCTLByteCodec.h"
#include "services/XUtility.h"

XCTLArithmeticComponent::~XCTLArithmeticComponent()
{
    XCTLArithmeticComponent::XcleanupProcessControl();
}

void XCTLArithmeticComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    const bool first = xhasFirstInput();
    const int channelParameter = first ? 1 : 0;
    const int channels = XgetTableInputCount() - (first ? 1 : 0);

    if (first)
    {
        firstTarget = xtarget (9, 255, 0);
        lastFirst = xasNumber (xstartValue (9, 255, 0));
    }

    for (int i = 0; i < channels; ++i)
    {
        lastChannels.push_back (xasNumber (xstartValue (9, i, channelParameter)));
        channelTargets.add (new juce::String (xtarget (9, i, channelParameter)));
    }

    const int resultParameter = first ? 2 : 1;
    resultTarget = xtarget (9, 255, resultParameter);
    lastResult = operation == XOperation::divide ? (double) xasInteger (xstartValue (9, 255, resultParameter))
                                                 : xasNumber (xstartValue (9, 255, resultParameter));

    if (operation == XOperation::divide)
    {
        remainderTarget = xtarget (9, 255, 3);
        lastRemainder = xasNumber (xstartValue (9, 255, 3));
    }

    xsetUpdatePending();
}

void XCTLArithmeticComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    channelTargets.clear();
    lastChannels.clear();
    firstTarget = resultTarget = remainderTarget = {};
    lastFirst = lastResult = lastRemainder = 0.0;
}

void XCTLArithmeticComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                     XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const bool first = xhasFirstInput();
    const int offset = first ? 1 : 0;
    const int channels = juce::jmin (XgetTableInputCount() - offset, (int) lastChannels.size());

    if (XgetTableInputCount() == 0)
    {
        xfinishEvaluation();
        return;
    }

    bool allValid = true, anyChanged = false;
    double accumulated = operation == XOperation::multiply || operation == XOperation::divide ? 1.0 : 0.0;
    double d = 0.0;

    if (first)
    {
        const int b = xin (0);

        if (e.XisValid (b))
        {
            anyChanged = e.XisChanged (b);
            d = xasNumber (e.Xvalue (b));

            if (xdiffers (d, lastFirst))
            {
                lastFirst = d;
                e.Xappend (&firstTarget, xnumberText (d));
            }
        }
        else
        {
            allValid = false;
        }
    }

    for (int i = 0; i < channels; ++i)
    {
        const int b = xin (offset + i);

        if (! e.XisValid (b))
        {
            allValid = false;
            continue;
        }

        anyChanged = anyChanged || e.XisChanged (b);
        const double v = xasNumber (e.Xvalue (b));

        switch (operation)
        {
            case XOperation::add:      accumulated += v; break;
            case XOperation::subtract: accumulated += v; break;
            case XOperation::multiply:
            case XOperation::divide:   accumulated *= v; break;
        }

        if (xdiffers (v, lastChannels[(size_t) i]))
        {
            lastChannels[(size_t) i] = v;
            e.Xappend (channelTargets[i], xnumberText (v));
        }
    }

    if (! allValid || ! anyChanged)
    {
        xfinishEvaluation();
        return;
    }

    if (operation == XOperation::divide)
    {
        // A zero divisor writes nothing and keeps update-pending, so the block is asked again.
        if (accumulated == 0.0)
            return;

        const auto quotient = XCTLByteCodec::XtoInt32 (d / accumulated);
        const double remainder = d - (double) quotient * accumulated;
        e.Xwrite (xout (0), quotient);
        e.Xwrite (xout (1), remainder);
        lastResult = quotient;
        e.Xappend (&resultTarget, juce::String (quotient));
        lastRemainder = remainder;
        e.Xappend (&remainderTarget, xnumberText (remainder));
    }
    else
    {
        const double result = operation == XOperation::subtract ? d - accumulated : accumulated;
        e.Xwrite (xout (0), result);
        lastResult = result;
        e.Xappend (&resultTarget, xnumberText (result));
    }

    xfinishEvaluation();
}

//==============================================================================
void XCTLNINC___CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);

    for (int k = 0; k < 3; ++k)
    {
        inputTargets[k] = xtarget (9, 255, k);
        lastInputStates[k] = xasLogic (xstartValue (9, 255, k));
    }

    resultTarget = xtarget (9, 255, 3);
    counter = xasNumber (xstartValue (9, 255, 3));
    step = xasNumber (xstartValue (0, 255, 4));
    lowerLimit = xasNumber (xstartValue (0, 255, 5));
    upperLimit = xasNumber (xstartValue (0, 255, 6));
    initValue = xasNumber (xstartValue (0, 255, 7));
    xsetUpdatePending();
}

void XCTLNINC___CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);

    for (auto& target : inputTargets)
        target = {};

    resultTarget = {};
    std::fill (std::begin (lastInputStates), std::end (lastInputStates), false);
    counter = 0.0;
    step = 1.0;
    lowerLimit = 0.0;
    upperLimit = 1.0;
    initValue = 0.0;
}

void XCTLNINC___CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };

    if (XgetTableOutputCount() == 0)
    {
        xfinishEvaluation();
        return;
    }

    const int out = xout (0);
    const auto publish = [&]
    {
        e.Xappend (&resultTarget, xnumberText (counter));
        e.Xwrite (out, counter);
    };

    if (! e.XisValid (out))
    {
        counter = initValue;
        publish();
    }

    for (int k = 0; k < juce::jmin (3, XgetTableInputCount()); ++k)
    {
        const bool s = xasLogic (e.Xvalue (xin (k)));

        if (s == lastInputStates[k])
            continue;

        lastInputStates[k] = s;
        e.Xappend (&inputTargets[k], xlogicText (s));

        if (s)
            continue;

        if (k == 0)
        {
            counter = initValue;
        }
        else if (k == 1)
        {
            counter += step;

            if (counter > upperLimit)
                counter = upperLimit;
        }
        else
        {
            counter -= step;

            if (lowerLimit > counter)
                counter = lowerLimit;
        }

        publish();
    }

    xfinishEvaluation();
}

void XCTLNINC___CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    if (parameter < 4 || parameter > 7 || (channel != 255 && channel >= XgetTableInputCount()))
        return;

    const double value = XUtility::XatofText (valueText);

    switch (parameter)
    {
        case 4:  step = value; break;
        case 5:  lowerLimit = value; break;
        case 6:  upperLimit = value; break;
        default: initValue = value; break;
    }

    xsetUpdatePending();
}
