#pragma once

#include "gui/widgets/XGUIControlComponent.h"

class XControlPresetButtonComponent;
class XControlZorumControlComponent;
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

/** An item of a wall-controller panel: a mock-up of how the wall controller shows it (a grey key
    while unbound; a green key with its label and an on/off switch, action key, slider, list or
    momentary key). The label is its text or a 128 x 24 one-bit bitmap rendered from the text or
    converted from a small image file; the control keeps the bitmap for the device. The first
    drop decides the item's kind: a project preset or a push button make an action key, a
    switching button an on/off switch, an option dial a list, anything else a slider. */
class XGUIControlZorumComponent : public XGUIControlComponent
{
public:
    using XGUIControlComponent::XGUIControlComponent;

    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void paint (juce::Graphics& g) override;
    bool xcheckDropOkay (XDragAndDropData* data) override;
    bool xperformDrop (XDragAndDropData* data) override;

    /** The label within (5, 0, width, height) in the current colour: its text, or the bitmap
        pixel for pixel from the view's corner (a short bitmap draws its missing bits clear). */
    void xdrawItemLabel (juce::Graphics& g, int width, int height);

    /** The text rendered black on white into a label bitmap (always the full size). */
    static void xconvertPNGImageFromLabel (const juce::String& text, juce::MemoryBlock& block);
    /** A picture of at most the bitmap's size, centred in a label bitmap. */
    static juce::MemoryBlock XlabelBitmapOfImage (const juce::Image& image);
    /** Whether a pixel counts as set in a label bitmap: its brightest component under half. */
    static bool XisDarkPixel (juce::Colour colour);

    /** Reads the picture file the user named for a one-bit bitmap: false, after a warning, when
        the name is not the absolute path of a file, the file is larger than 2 MiB or the picture
        larger than the bitmap; otherwise the file's bytes and its picture (invalid when the
        bytes do not decode). */
    static bool XreadPictureFile (const juce::String& name, int maxWidth, int maxHeight, juce::MemoryBlock& bytes, juce::Image& picture);

    static constexpr int C_bitmapWidth = 128, C_bitmapHeight = 24, C_bitmapRowBytes = C_bitmapWidth / 8;
    static constexpr int C_bitmapBytes = C_bitmapRowBytes * C_bitmapHeight;
    static constexpr juce::int64 C_largestImageFile = 2097152;
    static constexpr QueltoPropertyID C_bitmapLabelProperty = 205, C_bitmapTextProperty = 206, C_imageFileProperty = 207,
                                      C_labelTextProperty = 33;

private:
    XControlZorumControlComponent* xgetItem() const;
    bool xsetBitmapText (XControlZorumControlComponent& item, const juce::String& text);
    bool xsetImageFile (XControlZorumControlComponent& item, const juce::String& name);
    /** An unbound item takes its kind and range from the first dropped widget's control. */
    void xtakeStyleOf (XControlZorumControlComponent& item, XControlBaseComponent& source);
};
