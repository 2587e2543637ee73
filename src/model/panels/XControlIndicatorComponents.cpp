#include "model/panels/XControlIndicatorComponents.h"

#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XControlIndicatorDetail
{
    juce::String colourChoice (const juce::String& text)
    {
        return text == XUtility::C_defaultColourName ? juce::String() : text;
    }
}

using namespace XControlIndicatorDetail;

//==============================================================================
const juce::String XControlLedComponent::C_ledThresholdTag (" THRESHOLD=\"");
const juce::String XControlLedComponent::C_ledledColorTag (" LED_COLOR=\"");
const juce::String XControlLedComponent::C_ledReverseTag (" REVERSE=\"");

void XControlLedComponent::XobjectInitialize()
{
    threshold = 0;
    ledColour = {};
    invert = false;
    XControlBaseComponent::XobjectInitialize();
    width = 70;
    height = 30;
    onlineAvailable = false;
}

void XControlLedComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    if (auto* copy = XsameClassCast (target, *this))
    {
        copy->threshold = threshold;
        copy->ledColour = ledColour;
        copy->invert = invert;
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XControlLedComponent::XobjectClone: Invalid object type!");
    }
}

bool XControlLedComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    threshold = XXMLUtility::XreadInt (element, "THRESHOLD");
    ledColour = XXMLUtility::XreadText (element, "LED_COLOR");
    invert = XXMLUtility::XreadFlag (element, "REVERSE");
    return true;
}

bool XControlLedComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // The colour is a name from the colour list, escaped all the same: a file may carry any text.
    return XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (threshold == 0 || XXMLUtility::XappendTagValue (stream, C_ledThresholdTag, juce::String (threshold)))
        && (ledColour.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, C_ledledColorTag, ledColour))
        && (! invert || XXMLUtility::XappendTagValue (stream, C_ledReverseTag, "TRUE"));
}

bool XControlLedComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlBaseComponent::XloadPropertyAttributes (list, editing, layout);
    const bool rule = XgetLayoutReadOnly (editing, layout);
    list.XaddPropertyData (29, rule, juce::var (threshold));
    list.XaddPropertyData (30, rule, ledColour);
    list.XaddPropertyData (32, rule, invert);
    return true;
}

bool XControlLedComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XControlBaseComponent::XupdatePropertyAttributes (property, value))
        return true;

    switch (property)
    {
        case 29: threshold = (int) value; break;
        case 30: ledColour = colourChoice (value.toString()); break;
        case 32: invert = (bool) value; break;
        default: return false;
    }

    XpropagateParentModifiedState (true);
    return true;
}

//==============================================================================
const juce::String XControlMeterComponent::C_numLEDTag (" NUM_LED=\"");
const juce::String XControlMeterComponent::C_meterTypeTag (" METER_TYPE=\"");
const juce::String XControlMeterComponent::C_ledColorTag (" LED_COLOR=\"");
const juce::String XControlMeterComponent::C_ledOffColorTag (" LED_OFF_COLOR=\"");
const juce::String XControlMeterComponent::C_maxLabelTag (" MAX_LABEL=\"");
const juce::String XControlMeterComponent::C_minLabelTag (" MIN_LABEL=\"");
const juce::String XControlMeterComponent::C_pelconsoleMeterTypeTag (" DEF_NAME=\"");

void XControlMeterComponent::XobjectInitialize()
{
    segmentCount = 16;
    ledColour = ledOffColour = {};
    meterType = 1;
    maxLabel = minLabel = {};
    XControlBaseComponent::XobjectInitialize();
    onlineAvailable = false;
    width = 50;
    height = 100;
}

void XControlMeterComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    if (auto* copy = XsameClassCast (target, *this))
    {
        copy->meterType = meterType;
        copy->ledColour = ledColour;
        copy->ledOffColour = ledOffColour;
        copy->segmentCount = segmentCount;
        copy->maxLabel = maxLabel;
        copy->minLabel = minLabel;
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XControlMeterComponent::XobjectClone: Invalid object type!");
    }
}

bool XControlMeterComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    segmentCount = juce::jmin (C_maximumSegments, XXMLUtility::XreadInt (element, "NUM_LED", 16));
    ledColour = XXMLUtility::XreadText (element, "LED_COLOR");
    ledOffColour = XXMLUtility::XreadText (element, "LED_OFF_COLOR");
    meterType = XXMLUtility::XreadInt (element, "METER_TYPE");
    maxLabel = XXMLUtility::XreadText (element, "MAX_LABEL");
    minLabel = XXMLUtility::XreadText (element, "MIN_LABEL");
    legacyDefinitionName = XXMLUtility::XreadText (element, "DEF_NAME");

    const std::pair<const char*, int> legacyKinds[] = {
        { "VerticalPeakMeter", 3 }, { "VerticalMeter", 1 }, { "HorizontalPeakMeter", 4 }, { "HorizontalMeter", 2 }
    };

    if (meterType == 0 && legacyDefinitionName.isNotEmpty())
        for (auto& legacy : legacyKinds)
            if (legacyDefinitionName == legacy.first)
                meterType = legacy.second;

    return true;
}

bool XControlMeterComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    auto text = [stream] (const juce::String& value, const juce::String& tag)
    {
        return value.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, tag, value);
    };

    return XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (segmentCount == 16 || XXMLUtility::XappendTagValue (stream, C_numLEDTag, juce::String (segmentCount)))
        && (meterType == 0 || XXMLUtility::XappendTagValue (stream, C_meterTypeTag, juce::String (meterType)))
        && text (ledColour, C_ledColorTag)
        && text (ledOffColour, C_ledOffColorTag)
        && text (maxLabel, C_maxLabelTag)
        && text (minLabel, C_minLabelTag)
        && (! panelFileForm || text (legacyDefinitionName, C_pelconsoleMeterTypeTag));
}

bool XControlMeterComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlBaseComponent::XloadPropertyAttributes (list, editing, layout);
    const bool rule = XgetLayoutReadOnly (editing, layout);
    list.XaddPropertyData (87, rule, juce::var (meterType));
    list.XaddPropertyData (75, rule, juce::var (segmentCount));
    list.XaddPropertyData (76, rule, ledColour);
    list.XaddPropertyData (77, rule, ledOffColour);
    list.XaddPropertyData (90, rule, maxLabel);
    list.XaddPropertyData (91, rule, minLabel);
    return true;
}

bool XControlMeterComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XControlBaseComponent::XupdatePropertyAttributes (property, value))
        return true;

    const auto text = value.toString();

    switch (property)
    {
        case 75: segmentCount = (int) value; break;
        case 76: ledColour = colourChoice (text); break;
        case 77: ledOffColour = colourChoice (text); break;

        case 87:
            if ((int) value == meterType)
                return false;

            meterType = (int) value;
            break;

        case 90:
        case 91:
        {
            auto& caption = property == 90 ? maxLabel : minLabel;

            if (caption == text)
                return false;

            caption = text;
            break;
        }

        default:
            return false;
    }

    XpropagateParentModifiedState (true);
    return true;
}

//==============================================================================
const juce::String XControlTouchPanelLEDComponent::C_colourName[8] = { "Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Amber", "Green" };
const juce::String XControlTouchPanelLEDComponent::C_ledIDTag (" LED_ID=\"");
const juce::String XControlTouchPanelLEDComponent::C_ledLabelTag (" LED_LABEL=\"");
const juce::String XControlTouchPanelLEDComponent::C_ledColourTag (" LED_COLOUR=\"");

XControlTouchPanelLEDComponent::XControlTouchPanelLEDComponent() = default;
XControlTouchPanelLEDComponent::~XControlTouchPanelLEDComponent() = default;

void XControlTouchPanelLEDComponent::XobjectInitialize()
{
    ledID = 0;
    ledLabel = {};
    ledColour = 0;
    XControlBaseComponent::XobjectInitialize();
}

void XControlTouchPanelLEDComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    if (auto* copy = XsameClassCast (target, *this))
    {
        copy->ledID = ledID;
        copy->ledLabel = ledLabel;
        copy->ledColour = ledColour;
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XControlTouchPanelLEDComponent::XobjectClone: Invalid object type!");
    }
}

const juce::String& XControlTouchPanelLEDComponent::XgetColourName() const noexcept
{
    return C_colourName[ledColour < 8 ? ledColour : 0];
}

bool XControlTouchPanelLEDComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    ledID = (juce::uint8) XXMLUtility::XreadInt (element, "LED_ID");
    ledLabel = XXMLUtility::XreadText (element, "LED_LABEL");
    ledColour = (juce::uint8) XXMLUtility::XreadInt (element, "LED_COLOUR");
    return true;
}

bool XControlTouchPanelLEDComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (ledID == 0 || XXMLUtility::XappendTagValue (stream, C_ledIDTag, juce::String ((int) ledID)))
        && (ledLabel.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, C_ledLabelTag, ledLabel))
        && (ledColour == 0 || XXMLUtility::XappendTagValue (stream, C_ledColourTag, juce::String ((int) ledColour)));
}

bool XControlTouchPanelLEDComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlBaseComponent::XloadPropertyAttributes (list, editing, layout);
    list.XaddPropertyData (212, ! (editing && layout), XgetColourName());

    for (auto row : { 95, 23, 24, 25, 161 })
        list.XremovePropertyData (row);

    return true;
}

bool XControlTouchPanelLEDComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XControlBaseComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property != 212)
        return false;

    for (int i = 0; i < 8; ++i)
    {
        if (C_colourName[i] == value.toString())
        {
            ledColour = (juce::uint8) i;
            XpropagateParentModifiedState (true);
            return true;
        }
    }

    return false;
}

void XControlTouchPanelLEDComponent::XupdataLEDLabelName()
{
    ledLabel = parameters.isEmpty() ? "Priority : " + juce::String ((int) ledID + 1) : XgetFirstControlParamDescriptionName();
}
