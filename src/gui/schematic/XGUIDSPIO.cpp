#include "gui/schematic/XGUIDSPIO.h"

#include "gui/schematic/XGUIConstant.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"

using C = XGUIConstant;

namespace XGUIDSPIODetail
{
    void paintNoModel (juce::Graphics& g, int width, int height)
    {
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, width, height);
    }
}

//==============================================================================
XGUIDSPIO::XGUIDSPIO (XComponent* m) : XGUIIO (m)
{
    width = 15;
    height = 10;
}

XGUIDSPLocalIO::XGUIDSPLocalIO (XComponent* m, juce::Path* const& input, juce::Path* const& output, juce::Path* const& inputOutput)
    : XGUIDSPIO (m), inputShape (input), outputShape (output), inputOutputShape (inputOutput)
{
}

XGUIDSPLocalAudioIO::XGUIDSPLocalAudioIO (XComponent* m)
    : XGUIDSPLocalIO (m, C::C_audioInputPath, C::C_audioOutputPath, C::C_audioInputOutputPath) {}
XGUIDSPLocalLogicIO::XGUIDSPLocalLogicIO (XComponent* m)
    : XGUIDSPLocalIO (m, C::C_logicInputPath, C::C_logicOutputPath, C::C_logicInputOutputPath) {}
XGUIDSPLocalControlIO::XGUIDSPLocalControlIO (XComponent* m)
    : XGUIDSPLocalIO (m, C::C_controlInputPath, C::C_controlOutputPath, C::C_controlInputOutputPath) {}

void XGUIDSPLocalIO::paint (juce::Graphics& g)
{
    if (! xfillPinShape (g, inputShape, outputShape, inputOutputShape, C::C_localIOColour, C::C_localIOConnectedColour))
        XGUIDSPIODetail::paintNoModel (g, width, height);
}

//==============================================================================
const juce::String XGUIDSPPhysicalAudioIO::C_labelName { "A" };
const juce::String XGUIDSPPhysicalLogicIO::C_labelName { "G" };
const juce::String XGUIDSPPhysicalControlIO::C_labelName { "GC" };
const juce::PathStrokeType XGUIDSPPhysicalAudioIO::C_strokeType { 0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
const juce::PathStrokeType XGUIDSPPhysicalLogicIO::C_strokeType { 0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
const juce::PathStrokeType XGUIDSPPhysicalControlIO::C_strokeType { 0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };

XGUIDSPPhysicalIO::XGUIDSPPhysicalIO (XComponent* m, const juce::String& labelName, const juce::PathStrokeType& strokeType,
                                      const juce::String& tooltip)
    : XGUIIO (m), label (labelName), stroke (strokeType)
{
    width = 15;
    height = 10;
    setTooltip (tooltip);
}

XGUIDSPPhysicalAudioIO::XGUIDSPPhysicalAudioIO (XComponent* m)
    : XGUIDSPPhysicalIO (m, C_labelName, C_strokeType, "Physical Audio I/O") {}
XGUIDSPPhysicalLogicIO::XGUIDSPPhysicalLogicIO (XComponent* m)
    : XGUIDSPPhysicalIO (m, C_labelName, C_strokeType, "Physical GPIO I/O") {}
XGUIDSPPhysicalControlIO::XGUIDSPPhysicalControlIO (XComponent* m)
    : XGUIDSPPhysicalIO (m, C_labelName, C_strokeType, "Physical GPIO Voltage I/O") {}

bool XGUIDSPPhysicalIO::XisDropOkay (const RUZ* other)
{
    auto* own = XgetModelPoint();

    // A physical channel takes one link, whichever way it runs.
    if (own == nullptr || other == nullptr || own->connected || own->pointType != other->pointType)
        return false;

    switch (own->direction)
    {
        case 0:  return other->direction == 1 || other->direction == 2;
        case 1:  return other->direction == 0 || other->direction == 2;
        default: return false;
    }
}

bool XGUIDSPPhysicalIO::XisDropParentOkay (XBaseObject* draggedParent, XBaseObject* targetParent)
{
    if (draggedParent == targetParent)
        return false;

    if (draggedParent == nullptr)
        return true;

    return ! (dynamic_cast<XDSPPhysicalIOCardComponent*> (draggedParent) != nullptr
              && dynamic_cast<XDSPPhysicalIOCardComponent*> (targetParent) != nullptr);
}

void XGUIDSPPhysicalIO::paint (juce::Graphics& g)
{
    auto* point = XgetModelPoint();

    if (point == nullptr)
    {
        XGUIDSPIODetail::paintNoModel (g, width, height);
        return;
    }

    const bool input = point->direction == 0;
    const auto* shape = input ? C::C_physicalInputPath : C::C_physicalOutputPath;

    if (shape != nullptr)
    {
        g.setColour (xpinColour (C::C_physicalIOColour, C::C_physicalIOConnectedColour));
        g.fillPath (*shape);
        g.setColour (juce::Colours::black);
        g.strokePath (*shape, stroke);
    }

    g.setColour (juce::Colours::lightgrey);
    g.setFont (10.0f);
    g.drawText (label, input ? juce::Rectangle<int> (0, 0, 13, 8) : juce::Rectangle<int> (1, 0, 14, 8), juce::Justification::centred, true);
}

//==============================================================================
XGUIDSPLink::XGUIDSPLink (XComponent* m) : XGUILink (m)
{
}

XGUIDSPLocalLink::XGUIDSPLocalLink (XComponent* m) : XGUIDSPLink (m)
{
    setStrokeFill (juce::FillType (C::C_localLinkColour));
}

void XGUIDSPLocalLink::xselectStateChanged()
{
    if (wholeLinkSelected)
        xsetStrokeStyle (C::C_highlightedLinkColour, 4.0f);
    else
        xsetStrokeStyle (C::C_localLinkColour, 1.0f);
}

void XGUIDSPLocalLink::XshowLinkLoop (bool on)
{
    xsetStrokeStyle (on ? juce::Colours::red : C::C_localLinkColour, on ? 4.0f : 1.0f);
}
