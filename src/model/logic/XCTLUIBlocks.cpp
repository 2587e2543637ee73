#include "model/logic/XCTLUIBlocks.h"

#include "model/logic/XCTLByteCodec.h"
#include "services/XUtility.h"

void XCTLUIBTN__CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    inTarget = xtarget (9, 255, 0);
    outTarget = xtarget (9, 255, 1);
    currentTarget = xtarget (9, 255, 3);
    inState = xasLogic (xstartValue (9, 255, 0));
    outState = xasLogic (xstartValue (9, 255, 1));
    buttonType = xasInteger (xstartValue (0, 255, 2));
    currentState = xasLogic (xstartValue (9, 255, 3));
    uiOnly = xasInteger (xstartValue (0, 255, 4)) == 1;
    outState = currentState;
    xsetUpdatePending();
}

void XCTLUIBTN__CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const bool inputValid = XgetTableInputCount() > 0 && e.XisValid (xin (0));
    bool v = false;

    if (inputValid)
    {
        v = xasLogic (e.Xvalue (xin (0)));
        inState = v;
        e.Xappend (&inTarget, xlogicText (v));
    }

    if (currentState != outState && ! uiOnly)
    {
        e.Xwrite (xout (0), currentState);
        outState = currentState;
        e.Xappend (&outTarget, xlogicText (outState));
    }
    else if (inputValid)
    {
        if (! uiOnly)
        {
            e.Xwrite (xout (0), v);

            if (outState != v)
            {
                outState = v;
                e.Xappend (&outTarget, xlogicText (v));
            }
        }

        currentState = v;
        e.Xappend (&currentTarget, xlogicText (v));
    }
    else if (updatePending)
    {
        e.Xwrite (xout (0), currentState);
        outState = currentState;
        e.Xappend (&outTarget, xlogicText (outState));
    }

    xfinishEvaluation();
}

void XCTLUIBTN__CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    if (channel != 255 || parameter > 4)
        return;

    const juce::ScopedLock lock (blockMutex);

    switch (parameter)
    {
        case 0:  inState = xisOneText (valueText); break;
        case 1:  outState = xisOneText (valueText); break;
        case 2:  buttonType = XUtility::XatoiText (valueText); break;
        case 3:  currentState = xisOneText (valueText); break;
        default: uiOnly = xisOneText (valueText); break;
    }

    xsetUpdatePending();
}

//==============================================================================
void XCTLUIMBTN_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    outTarget = xtarget (9, 255, 0);
    currentTarget = xtarget (9, 255, 1);
    outState = xasLogic (xstartValue (9, 255, 0));
    currentState = xasLogic (xstartValue (9, 255, 1));
    xsetUpdatePending();
}

void XCTLUIMBTN_CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };

    if (currentState != outState)
    {
        e.Xwrite (xout (0), currentState);
        outState = currentState;
        e.Xappend (&outTarget, xlogicText (outState));
    }

    xfinishEvaluation();
}

void XCTLUIMBTN_CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    if (channel != 255 || parameter > 1)
        return;

    const juce::ScopedLock lock (blockMutex);
    (parameter == 0 ? outState : currentState) = xisOneText (valueText);
    xsetUpdatePending();
}

//==============================================================================
double XCTLPositionControlComponent::XvalueOfPosition (int position) const noexcept
{
    return (double) position * (rangeLow - rangeHigh) / 1000.0 + rangeHigh;
}

int XCTLPositionControlComponent::XpositionOfValue (double value) const noexcept
{
    if (value <= rangeHigh)
        return 0;

    if (value >= rangeLow)
        return 1000;

    return XCTLByteCodec::XtoInt32 ((value - rangeHigh) / (rangeLow - rangeHigh) * 1000.0);
}

void XCTLPositionControlComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    inTarget = xtarget (9, 255, 0);
    outTarget = xtarget (9, 255, 1);
    currentTarget = xtarget (9, 255, 4);
    inValue = xasNumber (xstartValue (9, 255, 0));
    outValue = xasNumber (xstartValue (9, 255, 1));
    rangeHigh = xasNumber (xstartValue (0, 255, 2));
    rangeLow = xasNumber (xstartValue (0, 255, 3));
    currentValue = xasInteger (xstartValue (9, 255, 4));
    uiOnly = xasInteger (xstartValue (0, 255, 5)) == 1;
    xsetUpdatePending();
}

void XCTLPositionControlComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                          XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const bool inputValid = XgetTableInputCount() > 0 && e.XisValid (xin (0));
    double x = 0.0;

    if (inputValid)
    {
        x = xasNumber (e.Xvalue (xin (0)));
        inValue = x;
        e.Xappend (&inTarget, xnumberText (x));
    }

    const double t = XvalueOfPosition (currentValue);

    if (t != outValue && ! uiOnly)
    {
        outValue = t;
        e.Xwrite (xout (0), t);
        e.Xappend (&outTarget, xnumberText (outValue));
    }
    else if (inputValid)
    {
        const int p = XpositionOfValue (x);

        if (! uiOnly)
        {
            e.Xwrite (xout (0), x);
            outValue = x;
            e.Xappend (&outTarget, xnumberText (x));
        }

        currentValue = p;
        e.Xappend (&currentTarget, juce::String (p));
    }
    else if (updatePending && currentValue != XpositionOfValue (outValue))
    {
        outValue = t;
        e.Xwrite (xout (0), t);
        e.Xappend (&outTarget, xnumberText (outValue));
    }

    xfinishEvaluation();
}

void XCTLPositionControlComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    if (channel != 255 || parameter > 5)
        return;

    const juce::ScopedLock lock (blockMutex);

    switch (parameter)
    {
        case 0:  inValue = XUtility::XatofText (valueText); break;
        case 1:  outValue = XUtility::XatofText (valueText); break;
        case 2:  rangeHigh = XUtility::XatofText (valueText); break;
        case 3:  rangeLow = XUtility::XatofText (valueText); break;
        case 4:  currentValue = XUtility::XatoiText (valueText); break;
        default: uiOnly = xisOneText (valueText); break;
    }

    xsetUpdatePending();
}
