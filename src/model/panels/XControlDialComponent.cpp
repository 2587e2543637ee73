/*
 * Holds the state of one panel dial, slider or radio button and carries it between memory, the
 * panel XML and the property rows. An optional remap lets the user see and type numbers on a scale
 * of their own while the bound parameter keeps its range. Outgoing raw values become text through
 * xremapNumberText, and incoming numbers pass through xremapIncoming before the base converters
 * see them; when XisRemapActive is false the base methods work alone. For type 12 the rows that
 * pick the action value are built in XloadPropertyAttributes and read back in
 * XupdatePropertyAttributes, and the two must take the same branches and build the same texts.
 */
#include "model/panels/XControlDialComponent.h"

#include "definitions/XParameterDefinition.h"
#include "services/XCLocale.h"
#include "services/XCopyText.h"
#include "services/XLogger.h"
#include "services/XNumberScales.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <cmath>

// Tags include the leading space and the opening quote, ready for the append helpers. The loader
// uses the bare names as literals, so both places must change together.
const juce::String XControlDialComponent::C_dialTypeTag (" DIAL_TYPE=\"");
const juce::String XControlDialComponent::C_maxLabelTag (" MAX_LABEL=\"");
const juce::String XControlDialComponent::C_minLabelTag (" MIN_LABEL=\"");
const juce::String XControlDialComponent::C_optionLabelTag (" OPTION_LABEL=\"");
const juce::String XControlDialComponent::C_radioLabelTag (" RADIO_LABEL=\"");
const juce::String XControlDialComponent::C_knobColorNameTag (" KNOB_COLOR=\"");
const juce::String XControlDialComponent::C_railColorNameTag (" RAIL_COLOR=\"");
const juce::String XControlDialComponent::C_optionNotextInputTag (" NO_TEXT_INPUT=\"");
const juce::String XControlDialComponent::C_ctlRemapTag (" CTL_REMAP=\"");
const juce::String XControlDialComponent::C_ctlRemapMaxTag (" CTL_REMAP_MAX=\"");
const juce::String XControlDialComponent::C_ctlRemapMinTag (" CTL_REMAP_MIN=\"");
const juce::String XControlDialComponent::C_ctlRemapDecTag (" CTL_REMAP_DEC=\"");
const juce::String XControlDialComponent::C_ctlRemapUnitTag (" CTL_REMAP_UNIT=\"");
const juce::String XControlDialComponent::C_pelconsoleDialTypeTag (" DEF_NAME=\"");

namespace XControlDialDetail
{
    /** The legacy definition names and the kinds they stand for. */
    const std::pair<const char*, int> dialLegacyKinds[] = {
        { "Dial", 1 }, { "VerticalSlider", 2 }, { "HorizontalSlider", 3 }, { "TextDial", 4 },
        { "UpDownDial", 5 }, { "UpDownScaleDial", 6 }, { "OptionDial", 7 }
    };

    /** A radio-button grid larger than this is offered as a typed value instead. */
    constexpr juce::int64 maximumGridSize = 4096;

    // The digit count can come straight from a document, so it is limited to 0..20 here. A
    // negative precision would count as none given in a printf format and yield six digits.
    juce::String fixed (double value, int decimals)
    {
        return XCLocale::Xformatted ("%.*f", juce::jlimit (0, 20, decimals), value);
    }
}

using namespace XControlDialDetail;

void XControlDialComponent::XobjectInitialize()
{
    dialType = 2;
    maxLabel = minLabel = optionLabel = radioLabel = {};
    knobColour = railColour = {};
    noTextInput = false;
    remapOn = false;
    // Equal ends keep the remap inactive until a real range is entered, even once remapOn is set.
    remapMax = remapMin = 0.0;
    remapDecimals = 0;
    remapUnit = remapText = {};

    // The base reset comes before the size and onlineAvailable, so that 50 by 100 and false are
    // what remain.
    XControlBaseComponent::XobjectInitialize();
    width = 50;
    height = 100;
    onlineAvailable = false;
}

void XControlDialComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    auto* copy = XsameClassCast (target, *this);

    // On a class mismatch the dial's own fields are not copied, though the base call above has
    // already run.
    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlDialComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->dialType = dialType;
    XcopyText (copy->maxLabel, maxLabel);
    XcopyText (copy->minLabel, minLabel);
    XcopyText (copy->optionLabel, optionLabel);
    XcopyText (copy->radioLabel, radioLabel);
    XcopyText (copy->knobColour, knobColour);
    XcopyText (copy->railColour, railColour);
    copy->noTextInput = noTextInput;
    copy->remapOn = remapOn;
    copy->remapMax = remapMax;
    copy->remapMin = remapMin;
    copy->remapDecimals = remapDecimals;
    XcopyText (copy->remapUnit, remapUnit);
    XcopyText (copy->remapText, remapText);
}

//==============================================================================
// The remap.

bool XControlDialComponent::XisRemapActive()
{
    // Both ranges must have a width. xremapNumberText divides by the width of the parameter range,
    // and a remap whose ends are equal could not be mapped back. Whenever this is false, the
    // overrides below fall through to the base behaviour.
    return remapOn && remapMax != remapMin && XgetDSPMaxValue() != XgetDSPMinValue();
}

// Takes a number on the remap scale and returns the matching display value of the parameter, not
// the raw value, because the display converters below hand the result to base methods that expect
// a display number. Call it only while the remap is active.
double XControlDialComponent::xremapIncoming (double x)
{
    // On the decimals the numbers read as: "2.3" of 0..10 over 0..100 is 23 (22.999... in binary).
    const auto lowest = XgetDSPMinValue(), highest = XgetDSPMaxValue();
    const auto landed = XNumberScales::XmapDecimal (x, remapMin, remapMax, lowest, highest);

    // The dial's own text, rounded to its decimals, goes to the value it shows: "-59.3" of
    // -60..12 over 0..100 is raw 1's text, whose decimal maps to 0.97 and was cut to 0.
    const auto raw = XNumberScales::XlandOnOwnValue (x, landed, lowest, highest,
                                                     [this] (juce::int64 r) { return XUtility::XatofText (xremapNumberText ((int) r)); });
    return XconvertDSPtoDoubleDisplayValue ((int) raw);
}

// Linear mapping from the parameter range to the remap range, without the unit. With -60..12 over
// 0..100 and one decimal, raw 50 gives 72 * 50 / 100 - 60 = -24, shown as "-24.0". The parameter
// range must not be empty, since its width is the divisor. The unit is kept out because
// xremapIncoming parses this text back into a number.
juce::String XControlDialComponent::xremapNumberText (int dspRaw)
{
    const double parameterMax = XgetDSPMaxValue(), parameterMin = XgetDSPMinValue();
    const double shown = (remapMax - remapMin) * ((double) dspRaw - parameterMin) / (parameterMax - parameterMin) + remapMin;
    return fixed (shown, remapDecimals);
}

// The returned reference points to the member remapText, so the next call overwrites it. Copy the
// text if two values are needed at once.
const juce::String& XControlDialComponent::XgetRemapText (int dspRaw)
{
    remapText = xremapNumberText (dspRaw) + (showUnit ? remapUnit : juce::String());
    return remapText;
}

const juce::String& XControlDialComponent::XgetDisplayString()
{
    return XisRemapActive() ? XgetRemapText ((int) dspValue) : XControlBaseComponent::XgetDisplayString();
}

juce::String XControlDialComponent::XgetDSPDisplayStringFromDSPValue (int dspRaw)
{
    return XisRemapActive() ? XgetRemapText (dspRaw) : XControlBaseComponent::XgetDSPDisplayStringFromDSPValue (dspRaw);
}

// The remap is undone first, so the base applies its own conversion to an ordinary display number.
// The two converters that follow work in the same way.
juce::var& XControlDialComponent::XconvertDisplayDoubleToDSPRawValue (double x)
{
    return XControlBaseComponent::XconvertDisplayDoubleToDSPRawValue (XisRemapActive() ? xremapIncoming (x) : x);
}

int XControlDialComponent::XconvertDisplayDoubleToDisplayRawValue (double x)
{
    return XControlBaseComponent::XconvertDisplayDoubleToDisplayRawValue (XisRemapActive() ? xremapIncoming (x) : x);
}

int XControlDialComponent::XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (double x)
{
    return XControlBaseComponent::XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (XisRemapActive() ? xremapIncoming (x) : x);
}

double XControlDialComponent::XconvertDisplayRawValueToDisplayDouble (int displayRaw)
{
    if (! XisRemapActive())
        return XControlBaseComponent::XconvertDisplayRawValueToDisplayDouble (displayRaw);

    return XControlBaseComponent::XconvertDisplayRawValueToDisplayDouble ((int) XNumberScales::Xtruncated (xremapIncoming (displayRaw), 0));
}

//==============================================================================
// XML.

bool XControlDialComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    dialType = XXMLUtility::XreadInt (element, "DIAL_TYPE");
    maxLabel = XXMLUtility::XreadText (element, "MAX_LABEL");
    minLabel = XXMLUtility::XreadText (element, "MIN_LABEL");
    optionLabel = XXMLUtility::XreadText (element, "OPTION_LABEL");
    radioLabel = XXMLUtility::XreadText (element, "RADIO_LABEL");
    knobColour = XXMLUtility::XreadText (element, "KNOB_COLOR");
    railColour = XXMLUtility::XreadText (element, "RAIL_COLOR");
    noTextInput = XXMLUtility::XreadFlag (element, "NO_TEXT_INPUT");
    remapOn = XXMLUtility::XreadFlag (element, "CTL_REMAP");
    // A missing maximum reads as 1.0, unlike the 0.0 of XobjectInitialize. The ends are taken as
    // they stand, without the ordering that the property rows enforce.
    remapMax = element->hasAttribute ("CTL_REMAP_MAX") ? XUtility::XatofText (XXMLUtility::XreadText (element, "CTL_REMAP_MAX")) : 1.0;
    remapMin = XUtility::XatofText (XXMLUtility::XreadText (element, "CTL_REMAP_MIN"));
    remapDecimals = XXMLUtility::XreadInt (element, "CTL_REMAP_DEC");
    remapUnit = XXMLUtility::XreadText (element, "CTL_REMAP_UNIT");
    legacyDefinitionName = XXMLUtility::XreadText (element, "DEF_NAME");

    // DEF_NAME is consulted only when the type is 0: "OptionDial" then gives 7. An unknown name
    // leaves 0, and a non-zero DIAL_TYPE always wins.
    if (dialType == 0 && legacyDefinitionName.isNotEmpty())
        for (auto& legacy : dialLegacyKinds)
            if (legacyDefinitionName == legacy.first)
                dialType = legacy.second;

    return true;
}

bool XControlDialComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    // An empty text counts as success and writes nothing, so the && chain goes on to the next
    // attribute.
    auto text = [stream] (const juce::String& value, const juce::String& tag)
    {
        return value.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, tag, value);
    };

    // Type 0 is not written, which leaves the choice to DEF_NAME at the next load.
    if (! ((dialType == 0 || XXMLUtility::XappendTagValue (stream, C_dialTypeTag, juce::String (dialType)))
           && text (maxLabel, C_maxLabelTag) && text (minLabel, C_minLabelTag) && text (optionLabel, C_optionLabelTag)
           && text (radioLabel, C_radioLabelTag) && text (knobColour, C_knobColorNameTag) && text (railColour, C_railColorNameTag)
           && (! noTextInput || XXMLUtility::XappendTagValue (stream, C_optionNotextInputTag, "TRUE"))))
        return false;

    // The remap is saved as a whole or not at all. With remapOn false its range, decimals and unit
    // are not written, so they do not survive saving and loading. When it is on, the unit is
    // written even if empty.
    if (remapOn
        && ! (XXMLUtility::XappendTagValue (stream, C_ctlRemapTag, "TRUE")
              && XXMLUtility::XappendTagValue (stream, C_ctlRemapMaxTag, XUtility::XformatDoubleValue (remapMax))
              && XXMLUtility::XappendTagValue (stream, C_ctlRemapMinTag, XUtility::XformatDoubleValue (remapMin))
              && XXMLUtility::XappendTagValue (stream, C_ctlRemapDecTag, juce::String (remapDecimals))
              && XXMLUtility::XappendEscapedTagValue (stream, C_ctlRemapUnitTag, remapUnit)))
        return false;

    return ! panelFileForm || legacyDefinitionName.isEmpty()
        || XXMLUtility::XappendEscapedTagValue (stream, C_pelconsoleDialTypeTag, legacyDefinitionName);
}

//==============================================================================
// Property rows.

bool XControlDialComponent::xradioGrid (juce::Array<int>& values)
{
    int lowest = 0, highest = 0, step = 0;
    XgetEffectiveRange (lowest, highest, step);

    // No step, or more values than a list can show: no grid (the value is typed instead).
    if (step <= 0 || highest < lowest || ((juce::int64) highest - lowest) / step > maximumGridSize)
        return false;

    const juce::int64 count = ((juce::int64) highest - lowest) / step;

    // The 64-bit counter lets the last subtraction pass below the lowest int without wrapping,
    // which would keep the loop running.
    for (juce::int64 v = lowest + count * step; v >= lowest; v -= step)
        values.add ((int) v);

    return true;
}

bool XControlDialComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlBaseComponent::XloadPropertyAttributes (list, editing, layout);

    const bool rule = XgetLayoutReadOnly (editing, layout);
    // The remap rows use their own flag, which is false only when editing and layout are both set.
    const bool layoutOnly = ! (editing && layout);

    list.XaddPropertyData (86, rule, juce::var (dialType));

    if (dialType != 12)
    {
        list.XaddPropertyData (90, rule, maxLabel);
        list.XaddPropertyData (91, rule, minLabel);
    }

    if (dialType != 7 && dialType != 12)
        list.XaddPropertyData (164, rule, noTextInput);

    if (XisCustomKind (dialType))
    {
        list.XaddPropertyData (93, rule, knobColour);
        list.XaddPropertyData (94, rule, railColour);
    }

    // The option label is offered for type 7 only, and then only with these three binding types.
    if (dialType == 7 && (bindingType == QUELTO_CONTROL_3RD_PARTY || bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER))
        list.XaddPropertyData (92, rule, optionLabel);

    if (dialType == 12)
    {
        const auto& texts = XgetParameterStringList();
        int lowest = 0, highest = 0, step = 0;
        XgetEffectiveRange (lowest, highest, step);
        juce::Array<int> grid;

        // A negative lowest value selects the full text list, with the ids of the definition when
        // there is one and an empty id list otherwise. XupdatePropertyAttributes makes the same
        // test to read the row back, so change both together.
        if (! texts.isEmpty() && lowest < 0)
        {
            list.XsetPropertyOptions (27, texts, definitionCache != nullptr ? definitionCache->valueIDs : juce::Array<int>());
            list.XaddPropertyData (27, rule, XgetDSPDisplayStirngFromDisplayRawValue (actionValue));
        }
        else if (! texts.isEmpty() && xradioGrid (grid))
        {
            juce::StringArray names;
            juce::Array<int> ids;

            for (auto v : grid)
            {
                // The raw value in brackets tells apart entries whose texts are equal. Row 27 is
                // matched by comparing this whole text, so its format must stay identical in the
                // update method.
                names.add (XgetDSPDisplayStirngFromDisplayRawValue (v) + " (" + juce::String (v) + ")");
                // The lowest value is not negative in this branch, so adding 1 keeps each id above
                // zero: raw 0 gets id 1.
                ids.add (v + 1);
            }

            list.XsetPropertyOptions (27, names, ids);
            list.XaddPropertyData (27, rule, XgetDSPDisplayStirngFromDisplayRawValue (actionValue) + " (" + juce::String (actionValue) + ")");
        }
        else
        {
            // Without texts or a usable grid, the action value is typed as a number in row 26.
            list.XaddPropertyData (26, rule, XgetDSPDisplayStringFromDSPValue (actionValue));
        }

        list.XaddPropertyData (204, rule, radioLabel);
        list.XremovePropertyData (145);
    }

    // The test is remapOn and not XisRemapActive, so the ends can still be entered while they are
    // equal.
    if (remapOn)
    {
        list.XaddPropertyData (169, layoutOnly, fixed (remapMax, remapDecimals));
        list.XaddPropertyData (170, layoutOnly, fixed (remapMin, remapDecimals));
        // The row carries the decimals plus one, and the update subtracts it again: 2 decimals
        // travel as 3.
        list.XaddPropertyData (171, layoutOnly, juce::var (remapDecimals + 1));
        list.XaddPropertyData (172, layoutOnly, remapUnit);

        // This has to come last, because rows 90 and 91 may have been added further up in this
        // method.
        for (auto row : { 23, 24, 25, 90, 91 })
            list.XremovePropertyData (row);
    }

    return true;
}

bool XControlDialComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XControlBaseComponent::XupdatePropertyAttributes (property, value))
        return true;

    const auto text = value.toString();
    bool changed = false;

    // The comparison must precede the assignment, or no edit would ever count as a change.
    auto setText = [&] (juce::String& field, const juce::String& newValue)
    {
        changed = field != newValue;
        field = newValue;
    };

    switch (property)
    {
        case 26:
            // Text that is not a number is ignored and the old action value stays. The conversion
            // is the override above, so with an active remap the number is read on the remap
            // scale.
            if (XUtility::XisDoubleNumberString (text))
            {
                const int raw = XconvertDisplayDoubleToDisplayRawValue (XUtility::XatofText (text));
                changed = raw != actionValue;
                actionValue = raw;
            }
            break;

        case 27:
        {
            const auto& texts = XgetParameterStringList();
            int lowest = 0, highest = 0, step = 0;
            XgetEffectiveRange (lowest, highest, step);
            juce::Array<int> grid;

            if (texts.isEmpty())
                break;

            // If the grid cannot be built, row 27 changes nothing; the dial then offers row 26
            // instead.
            if (lowest < 0)
            {
                xupdateActionValueRow (27, value, changed);
            }
            else if (xradioGrid (grid))
            {
                // From the top down, so that the lowest matching value stays.
                for (auto v : grid)
                {
                    if (XgetDSPDisplayStirngFromDisplayRawValue (v) + " (" + juce::String (v) + ")" == text)
                    {
                        actionValue = v;
                        changed = true;
                    }
                }
            }
            break;
        }

        case 86:
            changed = (int) value != dialType;
            dialType = (int) value;
            break;

        case 90: setText (maxLabel, text); break;
        case 91: setText (minLabel, text); break;
        case 92: setText (optionLabel, text); break;
        case 204: setText (radioLabel, text); break;
        // Choosing the default colour clears the field, and an empty field is not written to the
        // XML.
        case 93: setText (knobColour, text == XUtility::C_defaultColourName ? juce::String() : text); break;
        case 94: setText (railColour, text == XUtility::C_defaultColourName ? juce::String() : text); break;

        case 164:
            changed = (bool) value != noTextInput;
            noTextInput = (bool) value;
            break;

        case 169:
        {
            const double number = XUtility::XatofText (text);
            // The maximum must stay above the minimum, and otherwise the entry is dropped. Going
            // from 0..1 to 5..10 therefore needs the maximum first, since a minimum of 5 is
            // refused while the maximum is 1. The finite test is what stops infinity, which would
            // pass the comparison.
            changed = std::isfinite (number) && number != remapMax && number > remapMin;

            if (changed)
                remapMax = number;
            break;
        }

        case 170:
        {
            const double number = XUtility::XatofText (text);
            changed = std::isfinite (number) && number != remapMin && number < remapMax;

            if (changed)
                remapMin = number;
            break;
        }

        case 171:
            // Undoes the offset of one under which the row was listed.
            changed = (int) value - 1 != remapDecimals;
            remapDecimals = (int) value - 1;
            break;

        case 172: setText (remapUnit, text); break;

        default:
            return false;
    }

    // Refused entries and repeated values end here with false, so the panel is not marked as
    // modified.
    if (! changed)
        return false;

    XpropagateParentModifiedState (true);
    return true;
}
