#pragma once

#include "gui/schematic/XGUIConnectivityComponent.h"

/** The box of a control-logic block: grey, green for an I/O block, lilac for a feedback block
    (chosen again at every paint, from the model's class), with a popup that copies or deletes
    it in edit mode. A shape edit reopens the block's open editor. */
class XGUICTLModuleComponent : public XGUIModuleConnectivityComponent
{
public:
    explicit XGUICTLModuleComponent (XComponent* model);

    void XobjectInitialize() override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void paint (juce::Graphics& g) override;

    /** The fill of a block box by its model's class; the current one when the model is none of
        the blocks. */
    static juce::Colour XgetBlockColour (const XComponent* model, juce::Colour current);
};

/** The box of a feedback block: a grey bar down its middle. */
class XGUICTLFeedbackModuleComponent : public XGUICTLModuleComponent
{
public:
    using XGUICTLModuleComponent::XGUICTLModuleComponent;

    void paint (juce::Graphics& g) override;
};

/** The box of an I/O block: titled by its kind of value, with the name of the parameter it
    bridges; it can be deleted but not copied. */
class XGUICTLIOModuleComponent : public XGUICTLModuleComponent
{
public:
    explicit XGUICTLIOModuleComponent (XComponent* model);

    void paint (juce::Graphics& g) override;
    bool XallowCopy() override { return false; }

    /** The title of the box ("Logic", "Numeric", "Binary") and the bound parameter's name. */
    juce::String XgetTitle() const;
    juce::String XgetCaption() const;
};
