#pragma once

#include "model/panels/XControlBaseComponent.h"

/** The common base of the keys and knobs of a mini wall panel: the number of the key or knob on
    the unit, its label and (for buttons) the invert switch. Compiled into one 64-byte record per
    bound parameter of the mini-panel table. */
class XControlMiniControlComponent : public XControlBaseComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    bool XisMiniPanelControl() const override { return true; }
    bool XwriteMiniPanelRecords (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                 juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                 juce::HashMap<short, QueltoDSPType>& dspTypes, XPelorandMiniPanelConfig& table,
                                 const juce::Array<juce::uint64>& dspDevices) override;

    juce::uint8 reverse = 0;          // REVERSE (mini buttons)
    juce::uint8 controllerID = 0;     // CONTROLLER_ID
    juce::String miniLabel;           // MINI_LABEL

    static const juce::String C_controllerIDTag;
    static const juce::String C_miniLabelTag;
};

/** A key of a mini wall panel: a toggle, or an action key that sends the action value. */
class XControlMiniButtonComponent : public XControlMiniControlComponent
{
public:
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    bool actAsAction = false;         // AS_ACTION

    static const juce::String C_reverseTag;
    static const juce::String C_asActionTag;
};

/** A knob of a mini wall panel. */
class XControlMiniDialComponent : public XControlMiniControlComponent {};

/** The common base of the keys and knobs of a CAN wall panel: their number on the panel. */
class XControlCANControlComponent : public XControlBaseComponent
{
public:
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;

    juce::uint8 controlID = 0;        // CONTROL_ID

    static const juce::String C_controlIDTag;
};

class XControlCANButtonComponent : public XControlCANControlComponent {};
class XControlCANDialComponent : public XControlCANControlComponent {};

/** One item of a wall controller (up to 32 per unit): its number, a short label (text or a
    rendered picture), the kind of action and what the unit shows for it. */
class XControlZorumControlComponent : public XControlBaseComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    const juce::StringArray& XgetParameterStringList() override;
    juce::String XgetDSPDisplayStringFromDSPValue (int dspRaw) override;
    juce::String XgetDSPDisplayStirngFromDisplayRawValue (int displayRaw) override;

    /** Empties the option list and splits the text into it (commas, single quotes keep an item
        together, nothing trimmed). */
    void XsetGenericControlOptionStringList (const juce::String& text);
    void XsetLabelImageFileName (const juce::String& name);
    void XsetLabelText (const juce::String& text) { label = text; }

    static constexpr int C_maximumLabelLength = 10;
    static constexpr int C_maximumListItems = 64;

    juce::uint8 controllerID = 0;     // CONTROLLER_ID
    juce::String label;               // ZORUM_LABEL
    juce::uint8 reverse = 0;          // REVERSE
    juce::int32 actionType = 0;       // ACTION_TYPE
    juce::String onText;              // TOGGLE_ON_TEXT
    juce::String offText;             // TOGGLE_OFF_TEXT
    juce::StringArray options;        // OPT_STR
    bool advanceOnly = false;         // ADVANCE
    bool labelImage = false;          // LABEL_IMAGE
    juce::String imageName;           // IMAGE
    juce::MemoryBlock imageData;      // IMAGE_DATA
    juce::int32 sliderTimeout = 0;    // SLIDER_TIMEOUT

    static const juce::String C_controllerIDTag;
    static const juce::String C_labelTag;
    static const juce::String C_reverseTag;
    static const juce::String C_actionTypeTag;
    static const juce::String C_onTextTag;
    static const juce::String C_offTextTag;
    static const juce::String C_advanceTag;
    static const juce::String C_labelImageTag;
    static const juce::String C_imageTag;
    static const juce::String C_imageDataTag;
    static const juce::String C_sliderTimeoutTag;
    static const juce::String C_optionTag;
};
