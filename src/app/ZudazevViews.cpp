#include "app/Zudazev.h"

#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "model/project/XProjectContainer.h"

namespace
{
    constexpr int shownNetworkView = 0;
    constexpr int shownDanteView = 1;
    constexpr int shownProjectView = 2;

    /** The button of the view shown is grey with black text; the others light grey with dark grey. */
    void setViewButtonLook (juce::TextButton* button, bool active)
    {
        if (button == nullptr)
            return;

        const auto colour = active ? juce::Colours::grey : juce::Colours::lightgrey;
        const auto text = active ? juce::Colours::black : juce::Colours::darkgrey;
        button->setColour (juce::TextButton::buttonColourId, colour);
        button->setColour (juce::TextButton::buttonOnColourId, colour);
        button->setColour (juce::TextButton::textColourOffId, text);
        button->setColour (juce::TextButton::textColourOnId, text);
    }

    void setShown (juce::Component* component, bool shown)
    {
        if (component != nullptr)
            component->setVisible (shown);
    }
}

void Zudazev::xapplyView (int view)
{
    // Shows and hides what exists; a switch creates and deletes nothing.
    currentView = view;
    const bool hasProject = projectContainer != nullptr;

    setShown (networkViewPanel.get(), view == shownNetworkView);
    setShown (danteViewPanel.get(), view == shownDanteView);
    setShown (projectEditorPanel.get(), view == shownProjectView);
    setShown (componentSelectionPanel, view == shownProjectView);
    setShown (objectPropertyPanel, view == shownProjectView);

    setShown (networkViewButton.get(), true);
    setViewButtonLook (networkViewButton.get(), view == shownNetworkView);
    setShown (danteViewButton.get(), true);
    setViewButtonLook (danteViewButton.get(), view == shownDanteView);
    setShown (projectViewButton.get(), hasProject);
    setViewButtonLook (projectViewButton.get(), view == shownProjectView);
    setShown (projectInfoLabel.get(), hasProject);
}

void Zudazev::xnetworkViewSelected()
{
    // Drivers downloaded since the last visit bring new devices to the palette.
    if (deviceTreeRefreshPending && componentSelectionPanel != nullptr)
    {
        deviceTreeRefreshPending = false;

        if (auto* display = componentSelectionPanel->selectionDisplay.get())
            display->XreConstructDeviceTree (true);
    }

    xapplyView (shownNetworkView);
}

void Zudazev::xprojectViewSelected()
{
    xapplyView (shownProjectView);
}

void Zudazev::xdanteViewSelected()
{
    xapplyView (shownDanteView);
}
