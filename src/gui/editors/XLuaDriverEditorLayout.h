#pragma once

#include "gui/editors/XSelectableDisplay.h"
#include "gui/schematic/XGUIConstant.h"

/** What the Lua driver's form and script pages share of their look: captions in the dialog
    text colour that let clicks through, and a plain editor-coloured page without tiles. */
namespace XLuaFormLayout
{
    inline void XsetUpLabel (juce::Component& page, juce::Label& label, const juce::String& text, float fontSize, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (fontSize));
        label.setJustificationType (justification);
        label.setColour (juce::Label::textColourId, XGUIConstant::C_dialogScreenTextColour);
        label.setInterceptsMouseClicks (false, false);
        page.addAndMakeVisible (label);
    }

    inline void XsetPlainBackground (XSelectableDisplay& page)
    {
        page.showTileBackground = false;
        page.showBackgroundColour = true;
        page.backgroundColour = XGUIConstant::C_editorColour;
    }
}
