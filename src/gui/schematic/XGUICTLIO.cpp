/*
 * Draws the typed control-logic pins and styles the links between them. Each pin class hands its
 * own three shapes to XGUICTLSignalIO, whose paint passes them on with the shared colours, while
 * the typed links share one set of style calls.
 */
#include "gui/schematic/XGUICTLIO.h"

#include "gui/schematic/XGUIConstant.h"

using C = XGUIConstant;

//==============================================================================
XGUICTLSignalIO::XGUICTLSignalIO (XComponent* m, juce::Path* const& input, juce::Path* const& output, juce::Path* const& inputOutput)
    : XGUICTLIO (m), inputShape (input), outputShape (output), inputOutputShape (inputOutput)
{
}

// The arguments must be the constants' own pointer variables, because the base keeps references to
// them: a temporary pointer would leave those references dangling after construction.
XGUICTLLogicIO::XGUICTLLogicIO (XComponent* m)
    : XGUICTLSignalIO (m, C::C_logicInputPath, C::C_logicOutputPath, C::C_logicInputOutputPath) {}
XGUICTLNumericIO::XGUICTLNumericIO (XComponent* m)
    : XGUICTLSignalIO (m, C::C_numericInputPath, C::C_numericOutputPath, C::C_numericInputOutputPath) {}
XGUICTLByteStreamIO::XGUICTLByteStreamIO (XComponent* m)
    : XGUICTLSignalIO (m, C::C_byteStreamInputPath, C::C_byteStreamOutputPath, C::C_byteStreamInputOutputPath) {}

void XGUICTLSignalIO::paint (juce::Graphics& g)
{
    xpaintPinShape (g, inputShape, outputShape, inputOutputShape, C::C_ctlIOColour, C::C_localIOConnectedColour);
}

//==============================================================================
XGUICTLSignalLink::XGUICTLSignalLink (XComponent* m) : XGUICTLLink (m)
{
    setStrokeFill (juce::FillType (C::C_localLinkColour));
}

void XGUICTLSignalLink::xselectStateChanged()
{
    xshowSelectionStyle (C::C_ctlLinkColour);
}

void XGUICTLSignalLink::XshowLinkLoop (bool on)
{
    xshowLoopStyle (on, C::C_ctlLinkColour);
}
