#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a titled panel asks of its host: save or close its document, bring it to the front,
    show a preset's components highlighted. */
class XPanelListener
{
public:
    virtual ~XPanelListener() = default;
    virtual void XpanelSaveHandler (juce::Component* panel) = 0;
    virtual void XpanelCloseHandler (juce::Component* panel) = 0;
    virtual void XpanelSelectedRequestHandler (juce::Component* panel) = 0;
    virtual void XpanelPresetModifiedRequestHandler (juce::uint16 presetID) = 0;
};

/** Told by the network view when the user asks for a project made of the selected units. */
class XNetworkViewPanelListener
{
public:
    virtual ~XNetworkViewPanelListener() = default;
    virtual void XcreateNewProjectHandler (juce::Array<juce::int64>& deviceIDs) = 0;
};
