#pragma once

#include "model/panels/XControlBaseComponent.h"

/** Every continuous or stepped value control of a panel: round dials, sliders, text and up/down
    dials, option boxes and radio-button groups (DIAL_TYPE tells the view which face to draw).
    An optional remap shows and takes numbers in a range of the user's choosing while the bound
    parameter keeps its own raw range. */
class XControlDialComponent : public XControlBaseComponent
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

    const juce::String& XgetDisplayString() override;
    juce::String XgetDSPDisplayStringFromDSPValue (int dspRaw) override;
    juce::var& XconvertDisplayDoubleToDSPRawValue (double displayValue) override;
    int XconvertDisplayDoubleToDisplayRawValue (double displayValue) override;
    int XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (double displayValue) override;
    double XconvertDisplayRawValueToDisplayDouble (int displayRaw) override;

    /** Whether the remap applies: switched on, and both ranges have a width (a range of no
        width has no mapping, so the remap counts as off). */
    bool XisRemapActive();

    /** The remapped text of a raw value (stored as the remap text). */
    const juce::String& XgetRemapText (int dspRaw);

    static bool XisCustomKind (int kind) noexcept { return kind == 9 || kind == 10 || kind == 11; }

    juce::int32 dialType = 2;          // DIAL_TYPE
    juce::String maxLabel;             // MAX_LABEL
    juce::String minLabel;             // MIN_LABEL
    juce::String optionLabel;          // OPTION_LABEL
    juce::String radioLabel;           // RADIO_LABEL
    juce::String knobColour;           // KNOB_COLOR
    juce::String railColour;           // RAIL_COLOR
    bool noTextInput = false;          // NO_TEXT_INPUT
    juce::String legacyDefinitionName; // DEF_NAME, kept from older files
    bool remapOn = false;              // CTL_REMAP
    double remapMax = 0.0;             // CTL_REMAP_MAX
    double remapMin = 0.0;             // CTL_REMAP_MIN
    juce::int32 remapDecimals = 0;     // CTL_REMAP_DEC
    juce::String remapUnit;            // CTL_REMAP_UNIT
    juce::String remapText;

    static const juce::String C_dialTypeTag;
    static const juce::String C_maxLabelTag;
    static const juce::String C_minLabelTag;
    static const juce::String C_optionLabelTag;
    static const juce::String C_radioLabelTag;
    static const juce::String C_knobColorNameTag;
    static const juce::String C_railColorNameTag;
    static const juce::String C_optionNotextInputTag;
    static const juce::String C_ctlRemapTag;
    static const juce::String C_ctlRemapMaxTag;
    static const juce::String C_ctlRemapMinTag;
    static const juce::String C_ctlRemapDecTag;
    static const juce::String C_ctlRemapUnitTag;
    static const juce::String C_pelconsoleDialTypeTag;

private:
    /** A number in the remap range as the display value of the bound parameter. */
    double xremapIncoming (double x);

    /** The number a raw value shows in the remap range, at the remap's decimals (no unit). */
    juce::String xremapNumberText (int dspRaw);

    /** The radio-button grid of action values, from the highest down; false without a grid. */
    bool xradioGrid (juce::Array<int>& values);
};
