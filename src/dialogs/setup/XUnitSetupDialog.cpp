/*
 * Keeps one live unit bound to a tabbed dialog and moves that binding from screen to screen as the
 * tabs change. xsetBoundDevice binds no screen, so xactivateCurrentTab has to follow it; from then
 * on currentTabChanged hands the unit over. Done, removal from the window and the unit's
 * destruction each end the binding, leaving physicalDevice null and previousTabIndex at -1. While
 * physicalDevice is null, tab changes and releases do nothing.
 */
#include "dialogs/setup/XUnitSetupDialog.h"

#include "services/XLabelText.h"

XUnitSetupDialog::XUnitSetupDialog() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    constexpr XLabelTextID doneText = 219;
    doneButton.setButtonText (XLabelText::XgetLabel (doneText));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);
}

XUnitSetupDialog::~XUnitSetupDialog()
{
    // Only the listener entry goes here. xreleaseDevice would reach XgetScreenOfTab, which is pure
    // virtual again once the derived part is destroyed.
    xleaveDevice();
}

void XUnitSetupDialog::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    if (physicalDevice == nullptr)
        return;

    // The old screen goes first, while previousTabIndex still names it. At -1 XgetScreenOfTab
    // gives null, so nothing is unbound.
    xdeactivateTab (previousTabIndex);
    previousTabIndex = newCurrentTabIndex;
    xactivateTab (newCurrentTabIndex);
}

void XUnitSetupDialog::xactivateTab (int index)
{
    if (physicalDevice == nullptr)
        return;

    if (auto* screen = XgetScreenOfTab (index))
        screen->XactivateScreen (physicalDevice);
}

void XUnitSetupDialog::xdeactivateTab (int index)
{
    if (auto* screen = XgetScreenOfTab (index))
        screen->XdeActivateScreen();
}

void XUnitSetupDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;

    xreleaseDevice();
    XexitDialog (0);
}

void XUnitSetupDialog::parentHierarchyChanged()
{
    juce::TabbedComponent::parentHierarchyChanged();

    if (getParentComponent() == nullptr)
        xreleaseDevice();
}

void XUnitSetupDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    XpaintSetupDialogFrame (g, *this);
}

void XUnitSetupDialog::XpaintSetupDialogFrame (juce::Graphics& g, const juce::Component& dialog)
{
    g.setColour (juce::Colours::grey);
    g.drawRect (dialog.getLocalBounds(), 1);
}

void XUnitSetupDialog::XlayoutSetupDialog (juce::TabbedComponent& dialog, juce::Button& doneButton,
                                           const std::vector<std::pair<juce::Component*, juce::Component*>>& scrollsAndScreens)
{
    dialog.juce::TabbedComponent::resized();

    const int w = dialog.getWidth(), h = dialog.getHeight();
    doneButton.setBounds ((w - 74) / 2, h - 44, 70, 30);

    for (auto& [scroll, screen] : scrollsAndScreens)
    {
        if (scroll != nullptr)
            scroll->setBounds (scroll->getX(), scroll->getY(), w - 4, h - 79);

        // The two cases meet at 504, where w - 24 is 480: a width of 500 gives 480, one of 600
        // gives 576.
        if (screen != nullptr)
            screen->setSize (w < 504 ? 480 : w - 24, screen->getHeight());
    }
}

void XUnitSetupDialog::xsetBoundDevice (XPhysicalDevice* unit)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (physicalDevice != unit)
        xleaveDevice();

    physicalDevice = unit;

    if (unit != nullptr)
        unit->statusListeners.addIfNotAlreadyThere (this);
}

void XUnitSetupDialog::xactivateCurrentTab()
{
    previousTabIndex = getCurrentTabIndex();
    xactivateTab (previousTabIndex);
}

void XUnitSetupDialog::XdeviceDestroyedHandler (XComponent* unit)
{
    if (unit == nullptr || unit != static_cast<XComponent*> (physicalDevice))
        return;

    // Every screen of the dialog lets the unit go, whichever heard of it first.
    for (auto* screen : xallScreens())
        if (screen != nullptr && screen->XgetBoundDevice() == physicalDevice)
            screen->XdeActivateScreen();

    // Has to run before the pointer is cleared, since xleaveDevice finds the listener list through
    // it.
    xleaveDevice();
    physicalDevice = nullptr;
    previousTabIndex = -1;
    xunitReleased();
}

void XUnitSetupDialog::xreleaseDevice()
{
    // Done followed by the window's removal comes here twice; the second call ends here, so
    // xunitReleased runs once.
    if (physicalDevice == nullptr)
        return;

    xdeactivateTab (getCurrentTabIndex());
    xleaveDevice();
    previousTabIndex = -1;
    physicalDevice = nullptr;
    xunitReleased();
}

void XUnitSetupDialog::xleaveDevice()
{
    if (physicalDevice != nullptr)
        physicalDevice->statusListeners.removeAllInstancesOf (this);
}
