/*
 * Builds and paints the pins and links of a DSP schematic. Local pins share one paint routine, and
 * their subclasses choose only the three shapes it draws from; physical pins draw an outline and a
 * label themselves. Whether a link may land on a physical pin is decided in two parts: one test
 * compares the two points, the other the components that own them.
 */
#include "gui/schematic/XGUIDSPIO.h"

#include "gui/schematic/XGUIConstant.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"

using C = XGUIConstant;

//==============================================================================
XGUIDSPIO::XGUIDSPIO (XComponent* m) : XGUIIO (m)
{
    width = 15;
    height = 10;
}

// Binds references to the pointer variables themselves, so each argument must be a long-lived
// variable: a temporary pointer would leave the member dangling.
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
    xpaintPinShape (g, inputShape, outputShape, inputOutputShape, C::C_localIOColour, C::C_localIOConnectedColour);
}

//==============================================================================
const juce::String XGUIDSPPhysicalAudioIO::C_labelName { "A" };
const juce::String XGUIDSPPhysicalLogicIO::C_labelName { "G" };
const juce::String XGUIDSPPhysicalControlIO::C_labelName { "GC" };
const juce::PathStrokeType XGUIDSPPhysicalAudioIO::C_strokeType { 0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
const juce::PathStrokeType XGUIDSPPhysicalLogicIO::C_strokeType { 0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
const juce::PathStrokeType XGUIDSPPhysicalControlIO::C_strokeType { 0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };

// Label and stroke are kept as references, which holds because the subclasses pass static
// constants. A string literal as labelName would make a temporary that dies with the constructor
// call.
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

    // The test is not symmetric: a pin of direction 0 accepts a point of direction 2, but a pin of
    // direction 2 lands in the default and refuses every partner.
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

    // Two null parents were already refused above as equal, so this accepts a missing dragged
    // parent against a real target.
    if (draggedParent == nullptr)
        return true;

    // Casting null gives null, so a missing target parent passes, as does a card against an
    // ordinary module.
    return ! (dynamic_cast<XDSPPhysicalIOCardComponent*> (draggedParent) != nullptr
              && dynamic_cast<XDSPPhysicalIOCardComponent*> (targetParent) != nullptr);
}

void XGUIDSPPhysicalIO::paint (juce::Graphics& g)
{
    auto* point = XgetModelPoint();

    if (point == nullptr)
    {
        XGUIIO::paint (g);
        return;
    }

    // Only direction 0 counts as input here; 1 and 2 both get the output shape.
    const bool input = point->direction == 0;
    const auto* shape = input ? C::C_physicalInputPath : C::C_physicalOutputPath;

    // A shape that has not been made yet is skipped, but the label below is still drawn.
    if (shape != nullptr)
    {
        g.setColour (xpinColour (C::C_physicalIOColour, C::C_physicalIOConnectedColour));
        g.fillPath (*shape);
        g.setColour (juce::Colours::black);
        g.strokePath (*shape, stroke);
    }

    g.setColour (juce::Colours::lightgrey);
    g.setFont (10.0f);
    // The label box stays within the 15 pixel width: x 0 to 13 for an input, 1 to 15 otherwise.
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
    xshowSelectionStyle (C::C_localLinkColour);
}

void XGUIDSPLocalLink::XshowLinkLoop (bool on)
{
    xshowLoopStyle (on, C::C_localLinkColour);
}
