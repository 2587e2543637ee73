#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/sheet/XObjectPropertyDisplay.h"

namespace
{
    template <typename Panel>
    void minimise (Panel& panel, bool minimise, QueltoTopLevelPanelType type)
    {
        if (panel.collapsed == minimise)
            return;

        panel.collapsed = minimise;

        for (int i = panel.resizeListeners.size(); --i >= 0;)
            if (auto* listener = panel.resizeListeners[juce::jmin (i, panel.resizeListeners.size() - 1)])
                listener->XtopLevelPanelResizedHandler (type);
    }
}

//==============================================================================
XObjectPropertyPanel* XObjectPropertyPanel::C_Singleton = nullptr;

XObjectPropertyPanel::XObjectPropertyPanel()
{
    jassert (C_Singleton == nullptr);
    C_Singleton = this;
    propertyDisplay = new XObjectPropertyDisplay();
    scrollWindow.setViewedComponent (propertyDisplay, true);
    scrollWindow.setScrollBarsShown (true, false);
    addAndMakeVisible (scrollWindow);
}

XObjectPropertyPanel::~XObjectPropertyPanel()
{
    scrollWindow.setViewedComponent (nullptr);
    propertyDisplay = nullptr;

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

XObjectPropertyPanel* XObjectPropertyPanel::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return C_Singleton != nullptr ? C_Singleton : new XObjectPropertyPanel();
}

void XObjectPropertyPanel::XdeleteInstance()
{
    delete C_Singleton;
}

void XObjectPropertyPanel::xminimizePanel (bool minimiseIt)
{
    minimise (*this, minimiseIt, QUELTO_TOP_LEVEL_PROPERTY_PANEL);
}

void XObjectPropertyPanel::resized()
{
    scrollWindow.setBounds (getLocalBounds());

    if (propertyDisplay == nullptr)
        return;

    propertyDisplay->sheetWidth = juce::jmax (getWidth(), 200);
    propertyDisplay->visibleHeight = getHeight();
    propertyDisplay->xrepositionAttributes();
}

//==============================================================================
XComponentSelectionPanel* XComponentSelectionPanel::C_Singleton = nullptr;

XComponentSelectionPanel::XComponentSelectionPanel()
{
    jassert (C_Singleton == nullptr);
    C_Singleton = this;
    selectionDisplay = std::make_unique<XComponentSelectionDisplay>();
    addAndMakeVisible (*selectionDisplay);
}

XComponentSelectionPanel::~XComponentSelectionPanel()
{
    selectionDisplay.reset();

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

XComponentSelectionPanel* XComponentSelectionPanel::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return C_Singleton != nullptr ? C_Singleton : new XComponentSelectionPanel();
}

void XComponentSelectionPanel::XdeleteInstance()
{
    delete C_Singleton;
}

void XComponentSelectionPanel::XsetProjectPreset (XProjectPresetContainer* presets)
{
    if (selectionDisplay != nullptr)
        selectionDisplay->XattachPresetContainer (presets);
}

void XComponentSelectionPanel::xminimizePanel (bool minimiseIt)
{
    minimise (*this, minimiseIt, QUELTO_TOP_LEVEL_PALETTE_PANEL);
}

void XComponentSelectionPanel::resized()
{
    if (selectionDisplay != nullptr)
        selectionDisplay->setBounds (getLocalBounds());
}
