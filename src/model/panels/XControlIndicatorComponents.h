#pragma once

#include "model/panels/XControlBaseComponent.h"

/** The indicator lamp of a panel: lit while the value is at or above a threshold (below it
    when inverted). */
class XControlLedComponent : public XControlBaseComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;

    /** Whether the lamp is lit at the control's display raw value. */
    bool XisLit() const noexcept { return invert ? displayRawValue < threshold : displayRawValue >= threshold; }

    juce::int32 threshold = 0;    // THRESHOLD
    juce::String ledColour;       // LED_COLOR
    bool invert = false;          // REVERSE

    static const juce::String C_ledThresholdTag;
    static const juce::String C_ledledColorTag;
    static const juce::String C_ledReverseTag;
};

/** A level meter: a bar of LED segments between MIN and MAX (METER_TYPE: vertical or
    horizontal, with or without peak hold). */
class XControlMeterComponent : public XControlBaseComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;

    static constexpr juce::int32 C_maximumSegments = 32;

    juce::int32 meterType = 1;          // METER_TYPE
    juce::int32 segmentCount = 16;      // NUM_LED
    juce::String ledColour;             // LED_COLOR
    juce::String ledOffColour;          // LED_OFF_COLOR
    juce::String maxLabel;              // MAX_LABEL
    juce::String minLabel;              // MIN_LABEL
    juce::String legacyDefinitionName;  // DEF_NAME, kept from older files

    static const juce::String C_numLEDTag;
    static const juce::String C_meterTypeTag;
    static const juce::String C_ledColorTag;
    static const juce::String C_ledOffColorTag;
    static const juce::String C_maxLabelTag;
    static const juce::String C_minLabelTag;
    static const juce::String C_pelconsoleMeterTypeTag;
};

/** One numbered LED of a touch panel's LED page: its label and one of eight colours. */
class XControlTouchPanelLEDComponent : public XControlBaseComponent
{
public:
    XControlTouchPanelLEDComponent();
    ~XControlTouchPanelLEDComponent() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    /** The label from the first binding's description, or "Priority : " and the LED number. */
    void XupdataLEDLabelName();

    /** The colour's name; a colour outside the list (possible from a file) reads as the first. */
    const juce::String& XgetColourName() const noexcept;

    juce::uint8 ledID = 0;        // LED_ID
    juce::String ledLabel;        // LED_LABEL
    juce::uint8 ledColour = 0;    // LED_COLOUR, position in C_colourName

    static const juce::String C_colourName[8];
    static const juce::String C_ledIDTag;
    static const juce::String C_ledLabelTag;
    static const juce::String C_ledColourTag;
};
