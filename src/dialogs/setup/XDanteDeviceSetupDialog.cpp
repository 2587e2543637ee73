/*
 * Binds set-up tabs to one Dante detail device at a time and manages how long that device is held.
 * The first part is the screens' shared binding code, which joins and leaves the device's listener
 * lists; the rest is the dialog that decides which screen is bound to which device. Opening sets a
 * working device, owned or external, and activates the current tab; changing tabs moves the
 * binding from the old screen to the new one. Throughout, a screen must let go of its device
 * before an owned device is deleted. Closing by any route ends in xrelease.
 */
#include "dialogs/setup/XDanteDeviceSetupDialog.h"

#include "dialogs/setup/XDanteDeviceSetupChannelScreen.h"
#include "dialogs/setup/XDanteDeviceSetupConfigScreen.h"
#include "dialogs/setup/XDanteDeviceSetupGeneralScreen.h"
#include "dialogs/setup/XDanteDeviceSetupNetworkScreen.h"
#include "dialogs/setup/XUnitSetupDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XScrollWindow.h"
#include "services/XLabelText.h"

// The screens and scroll windows are static, yet they live and die with the one dialog: its
// constructor fills these pointers and its destructor hands them to XdeleteScreen.
XDanteDeviceSetupDialog* XDanteDeviceSetupDialog::C_Singleton = nullptr;
XDanteDeviceSetupGeneralScreen* XDanteDeviceSetupDialog::C_generalScreen = nullptr;
XScrollWindow* XDanteDeviceSetupDialog::C_generalScroll = nullptr;
XDanteDeviceSetupNetworkScreen* XDanteDeviceSetupDialog::C_networkScreen = nullptr;
XScrollWindow* XDanteDeviceSetupDialog::C_networkScroll = nullptr;
XDanteDeviceSetupConfigScreen* XDanteDeviceSetupDialog::C_configScreen = nullptr;
XScrollWindow* XDanteDeviceSetupDialog::C_configScroll = nullptr;
XDanteDeviceSetupChannelScreen* XDanteDeviceSetupDialog::C_channelScreen = nullptr;
XScrollWindow* XDanteDeviceSetupDialog::C_channelScroll = nullptr;

namespace DanteSetupTabs
{
    // Label rows.
    constexpr XLabelTextID generalTitle = 186, networkTitle = 187, configTitle = 354, channelTitle = 190, doneText = 219,
                           dialogTitle = 185;

    /** The object ID of a unit's detail device and of its view. */
    constexpr QueltoObjectID detailDeviceID = 702000, detailViewID = 420001;

    // Takes the pointers by reference so that it can fill the dialog's static members directly.
    template <typename Screen>
    void build (Screen*& screen, XScrollWindow*& scroll)
    {
        screen = new Screen();
        scroll = new XScrollWindow();
        scroll->setViewedComponent (screen, false);
    }
}

//==============================================================================
XDanteDeviceSetupScreen::~XDanteDeviceSetupScreen()
{
    // The kinds of tab have left their own lists already.
    if (detailDevice != nullptr)
    {
        // Undoes just the two registrations that XactivateScreen makes itself, so the device is
        // not left with a pointer to a deleted screen.
        detailDevice->removeChangeListener (this);
        detailDevice->XremoveDestroyedListener (this);
        detailDevice = nullptr;
    }
}

void XDanteDeviceSetupScreen::XcomponentDestroyedHandler (XComponent* component)
{
    // The pointers are only compared, and the component is not used, as it is being destroyed.
    if (component == nullptr || component != static_cast<XComponent*> (detailDevice))
        return;

    // Cleared before the reset, so nothing that runs from here on can reach the dying device. A
    // later xunbind then returns at once, with no lists to leave.
    detailDevice = nullptr;
    xresetTab();
}

// Rebinding first leaves the old device completely, so one screen listens to one device at most. A
// null device is allowed: the tab then shows its unbound state and joins no lists.
void XDanteDeviceSetupScreen::XactivateScreen (XDanteConnectionDetailDevice* device, bool withModuleOperations)
{
    JUCE_ASSERT_MESSAGE_THREAD

    xunbind();
    detailDevice = device;
    moduleOperations = withModuleOperations;

    if (device != nullptr)
    {
        device->XaddDestroyedListener (this);
        device->addChangeListener (this);
    }

    xshowBoundDevice();

    // The tab's own lists are joined last, after xshowBoundDevice has filled the controls those
    // reports update.
    if (device != nullptr)
        xjoinTabListeners (*device);
}

// Does not call xshowBoundDevice, so the controls keep their last contents until the next
// activation. The reset runs even when no device was bound.
void XDanteDeviceSetupScreen::XdeActivateScreen()
{
    JUCE_ASSERT_MESSAGE_THREAD

    xunbind();
    xresetTab();
}

void XDanteDeviceSetupScreen::xunbind()
{
    if (detailDevice == nullptr)
        return;

    // The tab's lists are left while the pointer is still valid; clearing it comes last. A second
    // call finds null and does nothing.
    xleaveTabListeners (*detailDevice);
    detailDevice->removeChangeListener (this);
    detailDevice->XremoveDestroyedListener (this);
    detailDevice = nullptr;
}

//==============================================================================
XDanteDeviceSetupDialog* XDanteDeviceSetupDialog::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_Singleton == nullptr)
        C_Singleton = new XDanteDeviceSetupDialog();

    return C_Singleton;
}

XDanteDeviceSetupDialog::XDanteDeviceSetupDialog() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    using namespace DanteSetupTabs;
    // The screens must exist before the tabs are added and the bounds are set, because resized
    // passes all four pairs to the layout.
    build (C_generalScreen, C_generalScroll);
    build (C_networkScreen, C_networkScroll);
    build (C_configScreen, C_configScroll);
    build (C_channelScreen, C_channelScroll);

    doneButton.setButtonText (XLabelText::XgetLabel (doneText));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

    // No device yet: the first tab's notice binds nothing and the previous index stays -1.
    const auto colour = XGUIConstant::C_dialogScreenBackgroundColour;
    // The false tells the tabbed component not to delete the content, which the destructor does
    // instead.
    addTab (XLabelText::XgetLabel (generalTitle), colour, C_generalScroll, false);
    addTab (XLabelText::XgetLabel (networkTitle), colour, C_networkScroll, false);
    addTab (XLabelText::XgetLabel (configTitle), colour, C_configScroll, false);
    addTab (XLabelText::XgetLabel (channelTitle), colour, C_channelScroll, false);

    setTabBarDepth (25);
    setBounds (0, 0, 600, 460);
}

XDanteDeviceSetupDialog::~XDanteDeviceSetupDialog()
{
    // The order matters: the screen and the devices part first, then clearTabs makes the tabbed
    // component drop the scroll windows, and only then are they deleted. A tab change reported by
    // clearTabs finds no working device and binds nothing.
    xrelease();
    clearTabs();

    XdeleteScreen (C_generalScroll, C_generalScreen);
    XdeleteScreen (C_networkScroll, C_networkScreen);
    XdeleteScreen (C_configScroll, C_configScreen);
    XdeleteScreen (C_channelScroll, C_channelScreen);

    // Lets the next XgetInstance build a new dialog instead of returning a deleted one.
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XDanteDeviceSetupDialog::XopenDeviceSetup (XPhysicalDevice* unit)
{
    if (unit == nullptr)
        return;

    auto* dialog = XgetInstance();
    dialog->XsetupPhysicalDevice (unit);
    dialog->XshowDialog (XLabelText::XgetLabel (DanteSetupTabs::dialogTitle), true, true, 0);
}

void XDanteDeviceSetupDialog::XopenForDanteViewDevice (XBaseObject* tileModelObject)
{
    // The cast gives null for a null object as well as for one of another type, so one test covers
    // both.
    auto* device = dynamic_cast<XDanteConnectionDetailDevice*> (tileModelObject);

    if (device == nullptr)
        return;

    auto* dialog = XgetInstance();
    dialog->XsetupDanteViewDevice (device);
    dialog->XshowDialog (XLabelText::XgetLabel (DanteSetupTabs::dialogTitle), true, true, 0);
}

void XDanteDeviceSetupDialog::XsetupPhysicalDevice (XPhysicalDevice* unit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (unit != nullptr);

    if (unit == nullptr)
        return;

    // The external device takes precedence in XgetWorkingDevice, so it has to be forgotten for the
    // new owned one to be used. The screen may still be bound to it until the next step.
    xsetExternalDevice (nullptr);
    xdeactivatePreviousTab();
    // This assignment deletes the previously owned device, so the screen must already be unbound.
    ownedDetailDevice = XnewDetailDevice (unit);
    xactivateCurrentTab();
}

std::unique_ptr<XDanteConnectionDetailDevice> XDanteDeviceSetupDialog::XnewDetailDevice (XPhysicalDevice* unit)
{
    auto device = std::make_unique<XDanteConnectionDetailDevice> (unit);
    // Devices made here get the same two IDs whatever their unit, so these IDs cannot tell two
    // units apart.
    device->objectID = DanteSetupTabs::detailDeviceID;
    device->parent = nullptr;
    device->XobjectInitialize();
    device->viewObjectID = DanteSetupTabs::detailViewID;
    return device;
}

// A null device leaves the present binding as it is. Otherwise the screen is unbound before the
// owned device is deleted, and the current tab is bound to the new one last.
void XDanteDeviceSetupDialog::XsetupDanteViewDevice (XDanteConnectionDetailDevice* device)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (device == nullptr)
        return;

    xdeactivatePreviousTab();
    xsetExternalDevice (device);
    ownedDetailDevice.reset();
    xactivateCurrentTab();
}

void XDanteDeviceSetupDialog::xdeactivatePreviousTab()
{
    // The screen lets its device go before the device is replaced (and the owned one deleted).
    if (auto* screen = XgetScreenOfTab (previousTabIndex))
        screen->XdeActivateScreen();
}

XDanteConnectionDetailDevice* XDanteDeviceSetupDialog::XgetWorkingDevice() const noexcept
{
    return externalDetailDevice != nullptr ? externalDetailDevice : ownedDetailDevice.get();
}

XDanteDeviceSetupScreen* XDanteDeviceSetupDialog::XgetScreenOfTab (int index) const
{
    switch (index)
    {
        case 0: return C_generalScreen;
        case 1: return C_networkScreen;
        case 2: return C_configScreen;
        case 3: return C_channelScreen;
        // This covers -1, the previous index when no tab is bound, so callers can look it up
        // without a separate test.
        default: return nullptr;
    }
}

// Going from tab 0 to tab 2 unbinds the general screen, records 2 and binds the config screen.
// Without a working device the index is left alone, since no screen was bound.
void XDanteDeviceSetupDialog::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    auto* device = XgetWorkingDevice();

    if (device == nullptr)
        return;

    if (auto* previous = XgetScreenOfTab (previousTabIndex))
        previous->XdeActivateScreen();

    previousTabIndex = newCurrentTabIndex;

    if (auto* current = XgetScreenOfTab (newCurrentTabIndex))
        current->XactivateScreen (device, true);
}

void XDanteDeviceSetupDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;

    // The screen and devices are let go before the dialog closes. If closing also removes it from
    // its parent, parentHierarchyChanged calls xrelease again, which then finds nothing left to
    // release.
    xrelease();
    XexitDialog (0);
}

void XDanteDeviceSetupDialog::parentHierarchyChanged()
{
    juce::TabbedComponent::parentHierarchyChanged();

    // This callback also comes when the dialog is added to a window or when a parent further up
    // changes, so only the loss of its own parent counts as closing.
    if (getParentComponent() == nullptr)
        xrelease();
}

void XDanteDeviceSetupDialog::XcomponentDestroyedHandler (XComponent* component)
{
    if (component == nullptr || component != static_cast<XComponent*> (externalDetailDevice))
        return;

    // The bound screen has heard of it too and unbound itself.
    externalDetailDevice = nullptr;
    // With no previous tab recorded, the next set-up has no screen to unbind. Until then there is
    // no working device, because taking an external one dropped the owned one, so tab changes bind
    // nothing.
    previousTabIndex = -1;
}

void XDanteDeviceSetupDialog::xsetExternalDevice (XDanteConnectionDetailDevice* device)
{
    // Setting the same device again keeps the existing registration.
    if (externalDetailDevice == device)
        return;

    if (externalDetailDevice != nullptr)
        externalDetailDevice->XremoveDestroyedListener (this);

    externalDetailDevice = device;

    if (device != nullptr)
        device->XaddDestroyedListener (this);
}

void XDanteDeviceSetupDialog::xactivateCurrentTab()
{
    // Recorded so that the next tab change or set-up unbinds this screen. It may be any tab, since
    // the dialog keeps the one last used.
    previousTabIndex = getCurrentTabIndex();

    if (auto* screen = XgetScreenOfTab (previousTabIndex))
        screen->XactivateScreen (XgetWorkingDevice(), true);
}

// Can be called repeatedly, as each step accepts that nothing is bound. The owned device goes last
// because the screen, while unbinding, still removes itself from that device's lists.
void XDanteDeviceSetupDialog::xrelease()
{
    if (auto* screen = XgetScreenOfTab (getCurrentTabIndex()))
        screen->XdeActivateScreen();

    previousTabIndex = -1;
    xsetExternalDevice (nullptr);
    ownedDetailDevice.reset();
}

//==============================================================================
void XDanteDeviceSetupDialog::resized()
{
    // All four pages are passed, not just the current one, so a tab that is opened later already
    // has its layout.
    XUnitSetupDialog::XlayoutSetupDialog (*this, doneButton,
                                          { { C_generalScroll, C_generalScreen }, { C_networkScroll, C_networkScreen },
                                            { C_configScroll, C_configScreen }, { C_channelScroll, C_channelScreen } });
}

void XDanteDeviceSetupDialog::paint (juce::Graphics& g)
{
    // The base class paints first, so the frame is drawn on top of it.
    juce::TabbedComponent::paint (g);
    XUnitSetupDialog::XpaintSetupDialogFrame (g, *this);
}
