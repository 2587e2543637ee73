/*
 * Converts a control's value between device integer, view integer, number and text, and keeps the
 * cached display fields in step with dspValue. xsetFromDisplayRaw starts from the integer the view
 * moves, xrefreshFromDSPValue from the stored device value, and both fill the same fields. The
 * query methods follow the same split: no record, then a definition record whose two raw scales
 * are one, then a third-party or generic record that goes through xmapToDSP and xmapFromDSP. The
 * branch rests on bindingType together with the cached records, so both must be set before a
 * conversion is asked for.
 */
#include "model/panels/XControlBaseComponent.h"

#include "definitions/XGenericLookupTables.h"
#include "definitions/XParameterDefinition.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XGenericParameterID.h"
#include "services/XNumberScales.h"

#include <cmath>
#include <limits>

// The value forms of a control and the conversions between them. A display raw value r is the
// integer the view moves, a DSP raw value d the device's integer, a display value x the number
// the user reads. Kinds 1 and 5 share one scale for r and d; kinds 2 to 4 map r in MIN..MAX
// linearly onto the parameter's DSP range (kinds 3 and 4 try the parameter's value map first),
// and a DSP value maps back onto the r that is sent as it, so that a value read back, shown on
// another control of the parameter or reopened is the one the user set.

namespace XControlValueDetail
{
    double powerOfTen (int exponent) { return std::pow (10.0, (double) exponent); }

    /** floor (x x 10^p + 0.5) on the decimal x reads as (4.35 at one decimal is 44), held at the
        32-bit limits: cutting it to its low 32 bits would turn a huge typed value into a small
        one inside the range (4294967.296 at three decimals into 0). */
    juce::int32 roundToRaw (double x, int precision)
    {
        return XNumberScales::XheldInt (XNumberScales::Xrounded (x, precision));
    }
}

using namespace XControlValueDetail;

//==============================================================================
int XControlBaseComponent::xrecordPrecision() const noexcept
{
    int precision = 0;

    if (bindingType == QUELTO_CONTROL_3RD_PARTY && thirdPartyCache != nullptr)
        precision = thirdPartyCache->XgetDecimals();
    else if ((bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER) && genericCache != nullptr)
        precision = genericCache->DSP_DECIMAL;

    // Decimals outside 1 to 4 count as 0, so the divisor becomes 1 and raw and display number are
    // equal. With 2 decimals a raw 1234 stands for 12.34.
    return (precision >= 1 && precision <= 4) ? precision : 0;
}

int XControlBaseComponent::xmapToDSP (int displayRaw) const
{
    if (genericCache != nullptr && (bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER))
    {
        // The table answers only for the exact raws it lists. contains is asked first so that a
        // raw it lacks falls through to the linear scale below.
        if (genericCache->valueTable != nullptr && genericCache->valueTable->uiToDSP.contains (displayRaw))
            return genericCache->valueTable->uiToDSP[displayRaw];

        // With MIN 0, MAX 100 and a DSP range of 0 to 1000, a display raw of 25 becomes 250.
        return XNumberScales::XlinearOut (displayRaw, controlMin, controlMax, genericCache->DSP_MIN, genericCache->DSP_MAX);
    }

    if (thirdPartyCache != nullptr && bindingType == QUELTO_CONTROL_3RD_PARTY)
        return XNumberScales::XlinearOut (displayRaw, controlMin, controlMax, thirdPartyCache->DSP_MIN, thirdPartyCache->DSP_MAX);

    // Reached for the bindings whose two raw scales are one, and where the record that fits
    // bindingType is null: the value passes unchanged.
    return displayRaw;
}

int XControlBaseComponent::xmapFromDSP (int dspRaw) const
{
    if (genericCache != nullptr && (bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER))
    {
        // The way back has its own map, keyed by the DSP raw, so a value may be listed in one
        // direction and fall to the linear scale in the other.
        if (genericCache->valueTable != nullptr && genericCache->valueTable->dspToUI.contains (dspRaw))
            return genericCache->valueTable->dspToUI[dspRaw];

        return XNumberScales::XlinearBack (dspRaw, controlMin, controlMax, genericCache->DSP_MIN, genericCache->DSP_MAX);
    }

    if (thirdPartyCache != nullptr && bindingType == QUELTO_CONTROL_3RD_PARTY)
        return XNumberScales::XlinearBack (dspRaw, controlMin, controlMax, thirdPartyCache->DSP_MIN, thirdPartyCache->DSP_MAX);

    return dspRaw;
}

juce::String XControlBaseComponent::xdefinitionText (int raw, bool useDynamicNames) const
{
    // The raw itself is the index, so raw 3 takes the fourth name. A negative raw, one past the
    // list or an empty name falls back to the definition's text. A dynamic name is returned
    // without a unit.
    if (useDynamicNames && hasDynamicNames && raw >= 0 && raw < dynamicNames.size() && dynamicNames[raw].isNotEmpty())
        return dynamicNames[raw];

    return definitionCache->XconvertRawValueToDisplayString (raw) + definitionCache->unit;
}

//==============================================================================
void XControlBaseComponent::xrefreshFromDSPValue()
{
    // Without a record there is no scale to convert with, so the display fields keep their last
    // contents.
    if (! xhasRecord())
        return;

    if (definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL))
    {
        const auto raw = (int) dspValue;
        displayRawValue = raw;
        // displayValue is the plain quotient, while roundedDisplayValue comes from the
        // definition's own conversion. At one decimal a raw 435 gives 43.5.
        displayValue = raw / powerOfTen (definitionCache->precision);
        roundedDisplayValue = definitionCache->XconvertDSPtoDoubleDisplayValueWithCorrectDecimal (raw);
        displayText = definitionCache->XconvertRawValueToDisplayString (raw) + (showUnit ? definitionCache->unit : juce::String());
        return;
    }

    // The display raw has to be set first, because the number and the text below are both derived
    // from it.
    displayRawValue = xmapFromDSP ((int) dspValue);
    const int precision = xrecordPrecision();
    displayValue = roundedDisplayValue = displayRawValue / powerOfTen (precision);

    // genericCache is read in the else branch without a null test of its own, so bindingType and
    // the cached records must agree by the time this runs.
    if (thirdPartyCache != nullptr)
        displayText = XDSP3rdPartyParameterID::XconvertUIRawToUIString (thirdPartyCache->XgetDecimals(), displayRawValue)
                    + (showUnit ? thirdPartyCache->XgetDisplayUnit() : juce::String());
    else
        displayText = genericCache->XconvertUIRawToUIString (displayRawValue) + (showUnit ? genericCache->DSP_UNIT : juce::String());
}

void XControlBaseComponent::xsetFromDisplayRaw (int displayRaw)
{
    if (! xhasRecord())
    {
        // With no record both raws take the same number; the display numbers and the text stay as
        // they were.
        displayRawValue = displayRaw;
        dspValue = displayRaw;
        return;
    }

    if (definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL))
    {
        // One scale serves both raws here, so storing the value and refreshing derives everything
        // else.
        dspValue = displayRaw;
        xrefreshFromDSPValue();
        return;
    }

    dspValue = xmapToDSP (displayRaw);
    // The raw passed in is kept instead of being mapped back from dspValue. On a coarser DSP
    // range, say 0 to 100 onto 0 to 10, several display raws share one DSP raw, and a trip back
    // could move what the user set.
    displayRawValue = displayRaw;
    displayValue = roundedDisplayValue = displayRaw / powerOfTen (xrecordPrecision());

    if (thirdPartyCache != nullptr)
        displayText = XDSP3rdPartyParameterID::XconvertUIRawToUIString (thirdPartyCache->XgetDecimals(), displayRaw)
                    + (showUnit ? thirdPartyCache->XgetDisplayUnit() : juce::String());
    else
        displayText = genericCache->XconvertUIRawToUIString (displayRaw) + (showUnit ? genericCache->DSP_UNIT : juce::String());
}

void XControlBaseComponent::XforceUpdateDisplayString()
{
    // The fields are rebuilt before the notification, so that whoever reacts to it reads the new
    // text.
    xrefreshFromDSPValue();
    XnotifyValueChanged();
}

//==============================================================================
const juce::String& XControlBaseComponent::XgetDisplayString()
{
    return displayText;
}

const juce::StringArray& XControlBaseComponent::XgetParameterStringList()
{
    // The result is a reference into the definition, not a copy, so it must not be kept beyond the
    // definition's life.
    if (definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL))
        return definitionCache->valueTexts;

    return C_emptyStringArray;
}

juce::String XControlBaseComponent::XgetDSPDisplayStringFromDSPValue (int dspRaw)
{
    if (! xhasRecord())
        return {};

    if (definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL))
        return xdefinitionText (dspRaw, true);

    if (thirdPartyCache != nullptr)
    {
        const int raw = xmapFromDSP (dspRaw);
        // Format 1 places the record's decimals in the text; other formats show the mapped display
        // raw as a plain integer.
        return thirdPartyCache->XgetValueFormat() == 1 ? XDSP3rdPartyParameterID::XconvertUIRawToUIString (thirdPartyCache->XgetDecimals(), raw)
                                                       : juce::String (raw);
    }

    // The generic record takes the maximum before the minimum, the reverse of the order in the
    // XlinearBack calls.
    return genericCache->XconvertDSPRawToUIString (controlMax, controlMin, dspRaw);
}

juce::String XControlBaseComponent::XgetDSPDisplayStirngFromDisplayRawValue (int displayRaw)
{
    if (! xhasRecord())
        return {};

    // The argument is already on the display scale, so no branch here maps it.
    if (definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL))
        return xdefinitionText (displayRaw, true);

    if (thirdPartyCache != nullptr)
        return XDSP3rdPartyParameterID::XconvertUIRawToUIString (thirdPartyCache->XgetDecimals(), displayRaw);

    return genericCache->XconvertUIRawToUIString (displayRaw);
}

int XControlBaseComponent::XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (double x)
{
    // Without a record x is ignored and the current raw is returned.
    if (! xhasRecord())
        return displayRawValue;

    if (definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL))
        return roundToRaw (x, definitionCache->precision);

    if (genericCache != nullptr)
        return genericCache->XconvertUIDoubleToUIRaw (x);

    return roundToRaw (x, xrecordPrecision());
}

int XControlBaseComponent::XconvertDisplayDoubleToDisplayRawValue (double x)
{
    if (! xhasRecord())
        return displayRawValue;

    // The qualified name binds to this class's own version, without virtual dispatch.
    const int raw = XControlBaseComponent::XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (x);
    int lowest = controlMin, highest = controlMax, step = 0;

    // A definition replaces the control's own MIN and MAX with the effective range.
    if (definitionCache != nullptr)
        XgetEffectiveRange (lowest, highest, step);

    // A value out of range is refused, not clamped: with a range of 0 to 100, typing 120 returns
    // the current raw and not 100.
    return (raw >= lowest && raw <= highest) ? raw : displayRawValue;
}

// Stores its result: the returned reference is dspValue itself. The display fields are not
// touched, so xrefreshFromDSPValue has to follow where they must match.
juce::var& XControlBaseComponent::XconvertDisplayDoubleToDSPRawValue (double x)
{
    if (! xhasRecord())
        return dspValue;

    if (definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL))
    {
        const int raw = roundToRaw (x, definitionCache->precision);
        int lowest = 0, highest = 0, step = 0;
        XgetEffectiveRange (lowest, highest, step);

        if (raw >= lowest && raw <= highest)
            dspValue = raw;

        return dspValue;
    }

    // Rounding to a display raw comes first, because xmapToDSP takes that scale and not the number
    // the user reads.
    dspValue = xmapToDSP (roundToRaw (x, xrecordPrecision()));
    return dspValue;
}

double XControlBaseComponent::XconvertDisplayRawValueToDisplayDouble (int displayRaw)
{
    if (! xhasRecord())
        return 0.0;

    if (definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL))
        return definitionCache->XconvertDSPtoDoubleDisplayValueWithCorrectDecimal (displayRaw);

    return displayRaw / powerOfTen (xrecordPrecision());
}

double XControlBaseComponent::XconvertDSPtoDoubleDisplayValue (int dspRaw)
{
    // Without a record this gives the current display number, where
    // XconvertDisplayRawValueToDisplayDouble gives 0.0.
    if (! xhasRecord())
        return displayValue;

    if (definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL))
        return definitionCache->XconvertDSPtoDoubleDisplayValueWithCorrectDecimal (dspRaw);

    // With MIN 0, MAX 100, a DSP range of 0 to 1000 and one decimal, a DSP raw of 250 maps back to
    // 25 and reads as 2.5.
    return xmapFromDSP (dspRaw) / powerOfTen (xrecordPrecision());
}

int XControlBaseComponent::XgetDSPMaxValue()
{
    // A definition decides whatever bindingType says, and gives its own limits, not the effective
    // range used when a typed value is checked. Where no record fits, the control's own limit is
    // returned.
    if (definitionCache != nullptr)
        return definitionCache->rawMaximum;

    if (thirdPartyCache != nullptr && bindingType == QUELTO_CONTROL_3RD_PARTY)
        return thirdPartyCache->DSP_MAX;

    if (genericCache != nullptr && (bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER))
        return genericCache->DSP_MAX;

    return controlMax;
}

int XControlBaseComponent::XgetDSPMinValue()
{
    if (definitionCache != nullptr)
        return definitionCache->rawMinimum;

    if (thirdPartyCache != nullptr && bindingType == QUELTO_CONTROL_3RD_PARTY)
        return thirdPartyCache->DSP_MIN;

    if (genericCache != nullptr && (bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER))
        return genericCache->DSP_MIN;

    return controlMin;
}

//==============================================================================
void XControlBaseComponent::XcloneDynamicDisplayNames (XBaseObject* target)
{
    XExpandableComponent::XcloneDynamicDisplayNames (target);

    // The range goes along with the names because names are looked up by raw value. A target of
    // another type gets only what the base class copies.
    if (auto* control = dynamic_cast<XControlBaseComponent*> (target))
    {
        control->controlMax = controlMax;
        control->controlMin = controlMin;
        control->controlStep = controlStep;
    }
}

void XControlBaseComponent::XclearDynamicDisplayNames()
{
    XExpandableComponent::XclearDynamicDisplayNames();
    // These are the same marks that XloadXMLAttribute uses for absent attributes, so a cleared
    // control is written without MAX, MIN, STEP and VALUE.
    controlMax = C_unset;
    controlMin = C_unsetMinimum;
    controlStep = C_unset;
    actionValue = -1;
}
