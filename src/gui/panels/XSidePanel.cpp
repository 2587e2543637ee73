/*
 * Builds the shared frame of a side panel and switches it between an expanded and a collapsed
 * state. Two sets of parts share the same space: the title and collapse button show while
 * expanded, the turned title, expand button and click area while collapsed. xminimizePanel() swaps
 * the sets but leaves the width alone; it tells the resize listeners, which are expected to set
 * the new bounds, and that leads back through resized(). The notice label depends on both the
 * online mode and the collapsed state, so both setters work out its visibility.
 */
#include "gui/panels/XSidePanel.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLabelText.h"
#include "services/XListenerCalls.h"
#include "services/XTooltips.h"

namespace
{
    constexpr int onlineNoticeRow = 274;

    // Uses one image for the normal, hover and pressed states. The button keeps its own size and
    // scales the image to fit, with its proportions kept.
    void setArrow (juce::ImageButton& button, const char* imageName)
    {
        const auto image = XGUIConstant::XloadImageResource (imageName);
        button.setImages (false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
    }
}

// Set no bounds in here: resized() calls xlayoutContent(), which is pure virtual until the derived
// class is constructed.
XSidePanel::XSidePanel (const Look& panelLook)
    : look (panelLook)
{
    const auto title = XLabelText::XgetLabel (look.titleRow);

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFont (juce::Font (XLookAndFeel::C_fontSizeTitle));
    titleLabel.setColour (juce::Label::backgroundColourId, look.titleBackground);
    titleLabel.setColour (juce::Label::textColourId, look.titleText);
    titleLabel.setTooltip (XTooltips::XgetTooltip (look.tooltipRow));
    addAndMakeVisible (titleLabel);

    verticalTitle.text = title;
    verticalTitle.rotation = 1;
    verticalTitle.fontHeight = 20.0f;
    verticalTitle.textColour = look.titleText;
    verticalTitle.backgroundColour = look.titleBackground;
    // Added hidden, like the other collapsed parts, because the panel starts expanded.
    addChildComponent (verticalTitle);

    expandArea.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    expandArea.XaddClickListener (this);
    addChildComponent (expandArea);

    // The arrows point the way the inner edge moves.
    setArrow (collapseButton, look.onLeft ? "LeftArrowIcon_png" : "RightArrowIcon_png");
    setArrow (expandButton, look.onLeft ? "RightArrowIcon_png" : "LeftArrowIcon_png");
    collapseButton.addListener (this);
    expandButton.addListener (this);
    addAndMakeVisible (collapseButton);
    addChildComponent (expandButton);

    // Only prepared here; XsetOnlineMode() makes it a child when the mode is 1.
    onlineLabel.setText (XLabelText::XgetLabel (onlineNoticeRow), juce::dontSendNotification);
    onlineLabel.setJustificationType (juce::Justification::centred);
    onlineLabel.setFont (juce::Font (XLookAndFeel::C_fontSizeTitle));
    onlineLabel.setColour (juce::Label::backgroundColourId, look.disabledBackground);
    onlineLabel.setColour (juce::Label::textColourId, look.titleText);

    constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    // Limits dragging to the width range and leaves the height practically free. Bounds set
    // directly do not pass through the constrainer, so a 20-pixel strip is still possible.
    constrainer->setSizeLimits (C_minimumWidth, 1, C_maximumWidth, 0x3FFFFFFF);
    constrainer->setMinimumOnscreenAmounts (0x0FFFFFFF, 0x0FFFFFFF, 0x0FFFFFFF, 0x0FFFFFFF);
    resizer = std::make_unique<juce::ResizableBorderComponent> (this, constrainer.get());
    // Only the inner edge gets a 3-pixel grip; zero thickness elsewhere keeps the outer edges from
    // being dragged.
    resizer->setBorderThickness (juce::BorderSize<int> (0, look.onLeft ? 0 : 3, 0, look.onLeft ? 3 : 0));
    addAndMakeVisible (*resizer);
}

XSidePanel::~XSidePanel()
{
    collapseButton.removeListener (this);
    expandButton.removeListener (this);
    // The resizer holds a raw pointer to the constrainer, so it goes first.
    resizer.reset();
    constrainer.reset();
    resizeListeners.clear();
}

void XSidePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<int> below (0, 20, w, h - 20);

    xlayoutContent (below);
    resizer->setBounds (getLocalBounds());
    onlineLabel.setBounds (look.onLeft ? juce::Rectangle<int> (0, 20, w - 3, h - 20) : juce::Rectangle<int> (3, 20, w - 6, h - 20));
    // At width 250 a left panel has its button at x 230 and its title from 0 to 230; a right panel
    // has the button at 0 and the title from 20. At width 20 the title shrinks to nothing and the
    // button fills the top of the strip.
    collapseButton.setBounds (look.onLeft ? w - 20 : 0, 0, 20, 20);
    expandButton.setBounds (collapseButton.getBounds());
    // Turned a quarter, the title fills the strip below the button, read upwards.
    verticalTitle.setBounds (-20, 0, h - 20, look.onLeft ? w : 20);
    expandArea.setBounds (below);
    titleLabel.setBounds (look.onLeft ? 0 : 20, 0, w - 20, 20);

    xtellResizeListeners();
}

void XSidePanel::buttonClicked (juce::Button* button)
{
    if (button == &collapseButton)
        xminimizePanel (true);
    else if (button == &expandButton)
        xminimizePanel (false);
}

void XSidePanel::xminimizePanel (bool minimise)
{
    // Asking for the current state must not notify the listeners again.
    if (minimise == minimised)
        return;

    minimised = minimise;
    collapseButton.setVisible (! minimised);

    for (auto* part : { (juce::Component*) &expandButton, (juce::Component*) &verticalTitle, (juce::Component*) &expandArea })
        part->setVisible (minimised);

    onlineLabel.setVisible (! minimised && onlineMode == 1);
    xtellResizeListeners();
}

void XSidePanel::XsetOnlineMode (int mode)
{
    onlineMode = mode;

    if (mode == 1)
    {
        if (onlineLabel.getParentComponent() != this)
            addAndMakeVisible (onlineLabel);
    }
    else if (onlineLabel.getParentComponent() == this)
    {
        removeChildComponent (&onlineLabel);
    }

    // addAndMakeVisible() shows the label even on a collapsed panel, so it is hidden again here.
    onlineLabel.setVisible (! minimised);
}

void XSidePanel::xtellResizeListeners()
{
    const auto type = look.type;
    XcallListenersLastFirst (resizeListeners, [type] (XTopLevelPanelResizeListener& l) { l.XtopLevelPanelResizedHandler (type); });
}
