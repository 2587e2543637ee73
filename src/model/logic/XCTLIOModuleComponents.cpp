/*
 * Moves values between the value table of a pass and one device parameter reached through
 * boundProxy. XupdateDSPRange takes the limits from a panel control, and the logic and numeric
 * conversions rest on them, so they have to be set before a pass can convert sensibly. An
 * evaluation handles the input first and the proxy's cached value second; when both apply in one
 * pass, the cached value is what stays on the output and in lastState. Reports go to stateTarget,
 * which XinitializeProcessControl sets.
 */
#include "model/logic/XCTLIOModuleComponents.h"

#include "definitions/XParameterDefinition.h"
#include "model/logic/XCTLByteCodec.h"
#include "model/panels/XControlBaseComponent.h"
#include "net/proxies/XDSPProxy.h"
#include "services/XNumberScales.h"

#include <cmath>
#include <limits>

//==============================================================================
// Ranges taken from the panel control a block is made from. The byte bridge maps nothing: it
// takes no range and keeps those of a new block.

bool XCTLIOModuleComponent::XupdateDSPRange (XControlBaseComponent* control)
{
    return control != nullptr;
}

// Takes the overlap of the control's range and its definition's: a definition of 0..100 and a
// control of -10..50 give 0..50. Without a definition the control's own limits and step stand. The
// dsp limits come from the control's getters and are neither clipped nor converted.
void XCTLIOModuleComponent::xtakeControlRange (XControlBaseComponent& control, bool displayUnits)
{
    const auto* definition = control.definitionCache;
    double highest = control.controlMax, lowest = control.controlMin, step = control.controlStep;

    if (definition != nullptr)
    {
        highest = juce::jmin ((double) definition->rawMaximum, highest);
        lowest = juce::jmax ((double) definition->rawMinimum, lowest);
        // The coarser of the two steps wins, unless the control has none set; then the
        // definition's step is taken.
        step = control.XisUnsetStep() ? (double) definition->rawStep : juce::jmax ((double) definition->rawStep, step);
    }

    // Clipping has to come first, because the definition's limits are raw numbers. The conversion
    // takes an int, so each number is cut to a whole one on the way in.
    if (displayUnits)
    {
        highest = control.XconvertDisplayRawValueToDisplayDouble ((int) highest);
        lowest = control.XconvertDisplayRawValueToDisplayDouble ((int) lowest);
        step = control.XconvertDisplayRawValueToDisplayDouble ((int) step);
    }

    uiMaximum = highest;
    uiMinimum = lowest;
    uiStep = step;
    dspMaximum = control.XgetDSPMaxValue();
    dspMinimum = control.XgetDSPMinValue();
}

bool XCTLLogicIOModuleComponent::XcheckDSPRange (XControlBaseComponent* control) const
{
    // The limits must be exactly one apart, as 0 and 1 or 5 and 6. The subtraction is done in 64
    // bits so that limits far apart cannot overflow.
    return control != nullptr && (juce::int64) control->XgetDSPMaxValue() - control->XgetDSPMinValue() == 1;
}

bool XCTLLogicIOModuleComponent::XupdateDSPRange (XControlBaseComponent* control)
{
    // A refused control leaves the ranges as they were.
    if (! XcheckDSPRange (control))
        return false;

    xtakeControlRange (*control, false);
    return true;
}

bool XCTLNumericIOModuleComponent::XupdateDSPRange (XControlBaseComponent* control)
{
    if (control == nullptr)
        return false;

    xtakeControlRange (*control, true);

    // A parameter whose maximum follows the channel count is driven up to the control's own.
    if (control->maxFromInputs || control->maxFromOutputs)
        dspMaximum = (juce::int32) uiMaximum;

    return true;
}

//==============================================================================
void XCTLLogicIOModuleComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    stateTarget = xtarget (9, 255, 0);
    lastState = xasLogic (xstartValue (9, 255, 0));
    xsetUpdatePending();
}

void XCTLLogicIOModuleComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                        XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    // Loaded once, so both halves below work with the same pointer even if the binding changes
    // meanwhile.
    auto* proxy = boundProxy.load();
    const int c = xin (0), r = xout (0);
    const auto deviceValue = [this] { return juce::var (lastState ? dspMaximum : dspMinimum); };

    if (proxy != nullptr && c > 0 && e.XisValid (c) && e.XisChanged (c))
    {
        const bool s = xasLogic (e.Xvalue (c));

        if (s != lastState)
        {
            lastState = s;
            e.Xwrite (r, s);
            e.Xappend (&stateTarget, xlogicText (s));
        }

        // Sent for every changed input, also when the state is the same as before and nothing is
        // written or reported.
        xsendToProxy (deviceValue());
    }

    if (proxy != nullptr && proxy->XisValueValid())
    {
        const bool previous = lastState;
        // Any raw value other than the minimum counts as true, and deviceValue then sends it back
        // as the maximum.
        lastState = xasInteger (proxy->XgetCachedValue()) != dspMinimum;
        const bool wasValid = e.XisValid (r);
        // Stored directly, with the flags set by hand: changed is raised only if the output held
        // no value or the state differs, so a steady device value does not look like a change at
        // every pass.
        e.Xvalue (r) = lastState;

        if (! wasValid || lastState != previous)
        {
            e.changed[r] = true;
            e.Xappend (&stateTarget, xlogicText (lastState));
        }

        e.valid[r] = true;
        xsendToProxy (deviceValue());
    }

    xfinishEvaluation();
}

//==============================================================================
void XCTLNumericIOModuleComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    stateTarget = xtarget (9, 255, 0);
    lastState = xasNumber (xstartValue (9, 255, 0));
    xsetUpdatePending();
}

int XCTLNumericIOModuleComponent::XcontrolToRaw (double value) const
{
    const double uiWidth = uiMaximum - uiMinimum;

    // With no width there is nothing to scale by, so every value goes to the raw minimum.
    if (uiWidth == 0.0)
        return dspMinimum;

    // On the decimals the numbers read as: in binary, 2.3 of 0..10 over 0..100 came to 22.99...
    // and went out as 22.
    const auto dspWidth = (juce::int64) dspMaximum - (juce::int64) dspMinimum;
    // The value is mapped to an offset from zero, and the raw minimum is added afterwards: with
    // 0..10 over -100..100, 2.5 gives the offset 50 and the raw value -50.
    const auto raw = XCTLByteCodec::XtoInt32 ((double) dspMinimum + (double) XNumberScales::XmapDecimal (value, uiMinimum, uiMaximum, 0, dspWidth));

    // A value read back from the device goes out as the raw value it came from (the bridge
    // sends it back at every pass): cut one lower, the device's value would walk down. A
    // neighbour outside the device's range is never taken.
    return (int) XNumberScales::XlandOnOwnValue (value, raw, juce::jmin (dspMinimum, dspMaximum), juce::jmax (dspMinimum, dspMaximum),
                                                 [this] (juce::int64 r) { return XrawToControl ((int) r); });
}

// Also serves XcontrolToRaw, which uses it to see which raw value a control value belongs to. With
// 0..10 over 0..100, raw 23 gives 2.3. A reversed raw range works too: over 100..0, raw 25 gives
// 7.5. Nothing is clipped, so a raw value outside its range gives a control value outside the
// other.
double XCTLNumericIOModuleComponent::XrawToControl (int raw) const
{
    // Both limits are widened before the subtraction, which could overflow in int.
    const double dspWidth = (double) dspMaximum - (double) dspMinimum;

    if (dspWidth == 0.0)
        return uiMinimum;

    return uiMinimum + (uiMaximum - uiMinimum) * ((double) raw - (double) dspMinimum) / dspWidth;
}

void XCTLNumericIOModuleComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                          XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    auto* proxy = boundProxy.load();
    const int c = xin (0), r = xout (0);

    if (proxy != nullptr && c > 0 && e.XisValid (c) && e.XisChanged (c))
    {
        const double v = xasNumber (e.Xvalue (c));

        if (v != lastState)
        {
            lastState = v;
            e.Xwrite (r, v);
            e.Xappend (&stateTarget, xnumberText (v));
        }

        xsendToProxy (XcontrolToRaw (v));
    }

    if (proxy != nullptr && proxy->XisValueValid())
    {
        const double previous = lastState;
        // The state now follows the raw steps of the device: with 0..10 over 0..100, an input of
        // 2.34 goes out as 23, and a cached 23 reads back as 2.3.
        lastState = XrawToControl (xasInteger (proxy->XgetCachedValue()));
        const bool wasValid = e.XisValid (r);
        e.Xvalue (r) = lastState;

        if (! wasValid || lastState != previous)
        {
            e.changed[r] = true;
            e.Xappend (&stateTarget, xnumberText (lastState));
        }

        e.valid[r] = true;
        xsendToProxy (XcontrolToRaw (lastState));
    }

    xfinishEvaluation();
}

//==============================================================================
void XCTLBinaryIOModuleComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    stateTarget = xtarget (9, 255, 0);
    xsetUpdatePending();
}

void XCTLBinaryIOModuleComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    // Initializing runs through here and reads no start value, so the state is empty until bytes
    // arrive.
    lastState.reset();
}

void XCTLBinaryIOModuleComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                         XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    auto* proxy = boundProxy.load();
    const int c = xin (0), r = xout (0);

    if (proxy != nullptr && c > 0 && e.XisValid (c) && e.XisChanged (c))
    {
        // An input that holds no bytes is ignored as a whole: the state, the output and the proxy
        // all stay untouched.
        if (auto* bytes = xasBytes (e.Xvalue (c)))
        {
            lastState = *bytes;
            e.Xappend (&stateTarget, xbinaryText (lastState));
            e.Xwrite (r, lastState);
            xsendToProxy (lastState);
        }
    }

    if (proxy != nullptr && proxy->XisValueValid())
    {
        const auto reported = proxy->XgetCachedValue();

        if (auto* bytes = xasBytes (reported))
        {
            // There is no comparison with the previous bytes here: they are written and reported
            // at every pass in which the proxy holds a valid byte value. Unlike in the other two
            // bridges, nothing is sent back.
            lastState = *bytes;
            e.Xwrite (r, lastState);
            e.Xappend (&stateTarget, xbinaryText (lastState));
        }
    }

    xfinishEvaluation();
}
