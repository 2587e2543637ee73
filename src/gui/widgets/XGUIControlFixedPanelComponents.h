#pragma once

#include "gui/widgets/XGUIControlComponent.h"

class XControlPresetButtonComponent;
class XDSPQueltoParameterID;

/** What the keys and knobs of the mini and CAN panels share: a green wash while bound, a pink
    one while not, and "Clear Control" while designing. Drops are taken only from widgets bound to
    their family's DSP parameters marked for such a key or knob; a bound one takes only parameters
    of a similar kind. */
class XGUIControlFixedPanelComponent : public XGUIControlComponent
{
public:
    using XGUIControlComponent::XGUIControlComponent;

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void paint (juce::Graphics& g) override;
    bool xcheckDropOkay (XDragAndDropData* data) override;

    static constexpr int C_clearControlItem = 90;

protected:
    /** Whether the model is a control of the panel's kind. */
    virtual bool xisPanelControl() const = 0;
    /** The text written over the wash (none for CAN controls). */
    virtual juce::String xlabel() const { return {}; }
    /** The DSP families whose parameters the panel takes. */
    virtual bool xtakesDSPType (int dspType) const = 0;
    /** Whether the panel takes a parameter of that device (CAN panels: their own device only). */
    virtual bool xtakesDevice (juce::uint16 deviceProjectID, juce::uint16 ownDevice) const { return true; }
    /** Whether a key (2, 3) or a knob (1, 3) is marked so in the parameter's definition. */
    virtual bool xtakesMiniControlType (int type) const = 0;
    /** A project preset dropped on the control (mini keys only). */
    virtual bool xtakesPreset (XDragAndDropData&) { return false; }
};

/** A mini panel's control: its label over the wash; Pelorand-family parameters only. */
class XGUIControlMiniControlComponent : public XGUIControlFixedPanelComponent
{
public:
    using XGUIControlFixedPanelComponent::XGUIControlFixedPanelComponent;

protected:
    bool xisPanelControl() const override;
    juce::String xlabel() const override;
    bool xtakesDSPType (int dspType) const override;
};

/** A mini panel's key: a dropped switching button makes it a toggle, anything else an action
    key sending the dragged control's lowest value; a project preset on an unbound key makes it
    recall that preset on every unit. */
class XGUIControlMiniButtonComponent : public XGUIControlMiniControlComponent
{
public:
    using XGUIControlMiniControlComponent::XGUIControlMiniControlComponent;

    bool xperformDrop (XDragAndDropData* data) override;

protected:
    bool xtakesMiniControlType (int type) const override { return type == 2 || type == 3; }
    bool xtakesPreset (XDragAndDropData& data) override;
};

/** A mini panel's knob. */
class XGUIControlMiniDialComponent : public XGUIControlMiniControlComponent
{
public:
    using XGUIControlMiniControlComponent::XGUIControlMiniControlComponent;

protected:
    bool xtakesMiniControlType (int type) const override { return type == 1 || type == 3; }
};

/** A CAN panel's control: no text; parameters of the card-based DSP families on the panel's own
    device only. */
class XGUIControlCANControlComponent : public XGUIControlFixedPanelComponent
{
public:
    using XGUIControlFixedPanelComponent::XGUIControlFixedPanelComponent;

protected:
    bool xisPanelControl() const override;
    bool xtakesDSPType (int dspType) const override;
    bool xtakesDevice (juce::uint16 deviceProjectID, juce::uint16 ownDevice) const override { return deviceProjectID == ownDevice; }
};

class XGUIControlCANButtonComponent : public XGUIControlCANControlComponent
{
public:
    using XGUIControlCANControlComponent::XGUIControlCANControlComponent;

protected:
    bool xtakesMiniControlType (int type) const override { return type == 2 || type == 3; }
};

class XGUIControlCANDialComponent : public XGUIControlCANControlComponent
{
public:
    using XGUIControlCANControlComponent::XGUIControlCANControlComponent;

protected:
    bool xtakesMiniControlType (int type) const override { return type == 1 || type == 3; }
};

/** A button recalling one project preset: its name, a red frame while the control's value is
    that preset, a pink cover while pressed; the release sends the preset's number. */
class XGUIControlPresetButtonComponent : public XGUIControlComponent
{
public:
    using XGUIControlComponent::XGUIControlComponent;

    void XobjectInitialize() override;
    void paint (juce::Graphics& g) override;
    void xcontrolMouseDown (const juce::MouseEvent& e) override;
    void xcontrolMouseUp (const juce::MouseEvent& e) override;

    bool pressed = false;

private:
    XControlPresetButtonComponent* xgetPresetButton() const;
};

/** The preset update key: its colours only; a click does nothing. */
class XGUIControlPresetUpdateComponent : public XGUIControlComponent
{
public:
    using XGUIControlComponent::XGUIControlComponent;

    void paint (juce::Graphics& g) override;
};
