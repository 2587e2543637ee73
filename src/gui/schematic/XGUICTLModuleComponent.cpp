/*
 * Draws the boxes of control-logic blocks and handles their property edits and popup. Fill, title
 * and caption are worked out from the model at each paint, the first two by trying its class with
 * dynamic_cast. The feedback and I/O boxes paint the common box first and then add their own marks
 * on top.
 */
#include "gui/schematic/XGUICTLModuleComponent.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XDSPParameterID.h"
#include "model/logic/XCTLIOModuleComponents.h"
#include "model/logic/XCTLModuleComponent.h"
#include "services/XLabelText.h"

using C = XGUIConstant;

//==============================================================================
XGUICTLModuleComponent::XGUICTLModuleComponent (XComponent* m)
    : XGUIModuleConnectivityComponent (m)
{
    xsetModuleBoxLayout (100, 50);
}

void XGUICTLModuleComponent::XobjectInitialize()
{
    // The base runs first, so the colours set here have the last word.
    XGUIConnectivityComponent::XobjectInitialize();
    ioPointNameColour = juce::Colours::white;
    borderColour = juce::Colours::black;
    baseColour = C::C_ctlModuleDefaultBaseColour;
}

bool XGUICTLModuleComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // A missing model or a refused value returns false and leaves an open editor alone. The editor
    // is reopened only once the model holds the new value.
    if (model == nullptr || ! model->XupdatePropertyAttributes (property, value))
        return false;

    xreopenEditorAfterShapeEdit (property);
    return true;
}

bool XGUICTLModuleComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu != nullptr && editFlag)
        xaddCopyAndDeleteItems (*menu);

    return true;
}

// IDs other than these two go straight to XGUIComponent, which logs them as errors unless they are
// 0.
void XGUICTLModuleComponent::XperformPopupAction (int itemID)
{
    // Blocks offer copy and delete only; restacking IDs are not theirs.
    if (itemID == C_deleteItem || itemID == C_copyItem)
        xperformCanvasItem (itemID);
    else
        XGUIComponent::XperformPopupAction (itemID);
}

// The first match wins. The plain block class is tried last, since a special block that also
// derives from it would otherwise get the default fill. A null model matches nothing and gives
// back the current colour.
juce::Colour XGUICTLModuleComponent::XgetBlockColour (const XComponent* m, juce::Colour current)
{
    if (dynamic_cast<const XCTLIOModuleComponent*> (m) != nullptr)
        return C::C_controlAllowDropColour;

    if (dynamic_cast<const XCTLFeedbackModuleComponent*> (m) != nullptr)
        return C::C_ctlModuleInputOutputBaseColour;

    if (dynamic_cast<const XCTLModuleComponent*> (m) != nullptr)
        return C::C_ctlModuleDefaultBaseColour;

    return current;
}

void XGUICTLModuleComponent::paint (juce::Graphics& g)
{
    // Has to be set before the base draws the box; set afterwards, a new colour would show only at
    // the next paint.
    baseColour = XgetBlockColour (model, baseColour);
    XGUIConnectivityComponent::paint (g);
}

//==============================================================================
void XGUICTLFeedbackModuleComponent::paint (juce::Graphics& g)
{
    XGUICTLModuleComponent::paint (g);
    xpaintFeedbackBar (g);
}

//==============================================================================
XGUICTLIOModuleComponent::XGUICTLIOModuleComponent (XComponent* m)
    : XGUICTLModuleComponent (m)
{
    // The base constructor has already run, so these values replace its 100 and 50.
    xsetModuleBoxLayout (120, 100);
}

// A model of none of the three kinds, null included, gives an empty title, and paint then leaves
// the title out.
juce::String XGUICTLIOModuleComponent::XgetTitle() const
{
    constexpr int logicLabel = 70, numericLabel = 133, binaryLabel = 137;

    if (dynamic_cast<const XCTLLogicIOModuleComponent*> (model) != nullptr)
        return XLabelText::XgetLabel (logicLabel);

    if (dynamic_cast<const XCTLNumericIOModuleComponent*> (model) != nullptr)
        return XLabelText::XgetLabel (numericLabel);

    if (dynamic_cast<const XCTLBinaryIOModuleComponent*> (model) != nullptr)
        return XLabelText::XgetLabel (binaryLabel);

    return {};
}

juce::String XGUICTLIOModuleComponent::XgetCaption() const
{
    auto* block = dynamic_cast<const XCTLModuleComponent*> (model);
    auto* parameter = block != nullptr ? block->XgetDSPParameter() : nullptr;
    return parameter != nullptr ? parameter->XgetParameterDescriptionName() : juce::String();
}

void XGUICTLIOModuleComponent::paint (juce::Graphics& g)
{
    XGUICTLModuleComponent::paint (g);

    const auto title = XgetTitle();

    if (title.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (XLookAndFeel::C_fontSizeLarge);
        g.drawFittedText (title, 0, 20, width, 15, juce::Justification::centred, 1);
    }

    g.setColour (juce::Colours::lightgrey);
    g.setFont (XLookAndFeel::C_fontSizeMedium);
    // Centred between 30 and the bottom edge: in a box 100 high the text lies around 65, on up to
    // three lines.
    g.drawFittedText (XgetCaption(), 0, 30, width, height - 30, juce::Justification::centred, 3);
}
