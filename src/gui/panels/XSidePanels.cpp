/*
 * Supplies the content of the two side panels: a scrolled property sheet on the right and the
 * component selection on the left. Both are singletons that register themselves in their
 * constructor and unregister in their destructor, so XgetInstance() creates a panel on first use
 * and can create a new one after XdeleteInstance(). The base class constructor builds the frame
 * first, then the content is slipped in behind it, and the base's resized() hands it its area
 * through xlayoutContent().
 */
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/sheet/XObjectPropertyDisplay.h"

namespace
{
    constexpr int paletteTitleRow = 238, propertyTitleRow = 239;
    constexpr int paletteTooltipRow = 171, propertyTooltipRow = 172;
}

//==============================================================================
XObjectPropertyPanel* XObjectPropertyPanel::C_Singleton = nullptr;

XObjectPropertyPanel::XObjectPropertyPanel()
    : XSidePanel ({ QUELTO_TOP_LEVEL_PROPERTY_PANEL, false, propertyTitleRow, propertyTooltipRow,
                    juce::Colour (XGUIConstant::C_propertyPanelTitleBackgroundColour), juce::Colour (XGUIConstant::C_propertyPanelTitleTextColour),
                    juce::Colour (XGUIConstant::C_propertyPanelDisabledBackgroundColour) })
{
    jassert (C_Singleton == nullptr);
    C_Singleton = this;
    propertyDisplay = new XObjectPropertyDisplay();
    // The viewport takes ownership of the display; propertyDisplay only refers to it.
    scrollWindow.setViewedComponent (propertyDisplay, true);
    scrollWindow.setScrollBarsShown (true, true);
    // Index 0 puts the content behind the parts the base has already added. In front, it would
    // cover the click area of the collapsed strip and the resize grip.
    addAndMakeVisible (scrollWindow, 0);
}

XObjectPropertyPanel::~XObjectPropertyPanel()
{
    // Deletes the owned display, so the pointer to it is cleared right after.
    scrollWindow.setViewedComponent (nullptr);
    propertyDisplay = nullptr;

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

XObjectPropertyPanel* XObjectPropertyPanel::XgetInstance()
{
    // The check and the creation are not locked, so calls must stay on the message thread.
    JUCE_ASSERT_MESSAGE_THREAD
    return C_Singleton != nullptr ? C_Singleton : new XObjectPropertyPanel();
}

void XObjectPropertyPanel::XdeleteInstance()
{
    // Deleting null does nothing, so this may be called with no panel present. The destructor
    // clears C_Singleton.
    delete C_Singleton;
}

void XObjectPropertyPanel::xlayoutContent (juce::Rectangle<int> area)
{
    scrollWindow.setBounds (area);

    if (propertyDisplay == nullptr)
        return;

    // The sheet never gets narrower than 200: a panel dragged to 150 still lays out 200, one at
    // 300 uses 300.
    propertyDisplay->sheetWidth = juce::jmax (getWidth(), 200);
    propertyDisplay->visibleHeight = getHeight();
    propertyDisplay->xrepositionAttributes();
}

//==============================================================================
XComponentSelectionPanel* XComponentSelectionPanel::C_Singleton = nullptr;

XComponentSelectionPanel::XComponentSelectionPanel()
    : XSidePanel ({ QUELTO_TOP_LEVEL_PALETTE_PANEL, true, paletteTitleRow, paletteTooltipRow,
                    juce::Colour (XGUIConstant::C_objectSelectionTitleBackgroundColour), juce::Colour (XGUIConstant::C_objectSelectionTitleTextColour),
                    juce::Colour (XGUIConstant::C_objectSelectionDisabledBackgroundColour) })
{
    jassert (C_Singleton == nullptr);
    C_Singleton = this;
    selectionDisplay = std::make_unique<XComponentSelectionDisplay>();
    // Behind the frame parts, as in the property panel, but without a viewport around it.
    addAndMakeVisible (*selectionDisplay, 0);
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

void XComponentSelectionPanel::XsetOnlineMode (int mode)
{
    // The base handles the notice; the tree is hidden as well in mode 1 and comes back in any
    // other mode.
    XSidePanel::XsetOnlineMode (mode);

    if (selectionDisplay != nullptr)
        selectionDisplay->treeView.setVisible (mode != 1);
}

void XComponentSelectionPanel::xlayoutContent (juce::Rectangle<int> area)
{
    if (selectionDisplay != nullptr)
        selectionDisplay->setBounds (area);
}
