#pragma once

#include "dialogs/XBaseDialog.h"
#include "dialogs/setup/XDanteDeviceSetupScreen.h"

#include <memory>

class XScrollWindow;
class XPhysicalDevice;
class XDanteDeviceSetupGeneralScreen;
class XDanteDeviceSetupNetworkScreen;
class XDanteDeviceSetupConfigScreen;
class XDanteDeviceSetupChannelScreen;

/** The set-up dialog of a Dante unit: "Dante", "Dante Network Setup", "Dante Config" and
    "Dante Channel Setup". It works on a Dante detail device: its own one, made for a unit of the
    network view, or the Dante view's device of the unit. Only the current tab's screen is bound
    to it. The tabs are fixed: the tab left current is current again at the next showing. One
    dialog exists, built on first use. Message thread only. */
class XDanteDeviceSetupDialog : public XBaseDialog,
                                public juce::TabbedComponent,
                                public juce::Button::Listener,
                                private XComponentDestroyedListener
{
public:
    static XDanteDeviceSetupDialog* XgetInstance();
    ~XDanteDeviceSetupDialog() override;

    /** Opens the dialog for a unit of the network view: binds it to a new detail device of the
        unit and shows it, returning at once. A null unit opens nothing. */
    static void XopenDeviceSetup (XPhysicalDevice* unit);

    /** Opens the dialog for a device of the Dante view (a tile's model object): nothing unless
        it is a Dante detail device, which the dialog then works on without owning it. */
    static void XopenForDanteViewDevice (XBaseObject* tileModelObject);

    /** Binds the dialog to a unit of the network view (not null): a new detail device of the
        unit replaces the one the dialog owned, and the current tab's screen binds to it. */
    void XsetupPhysicalDevice (XPhysicalDevice* unit);

    /** Binds the dialog to a device of the Dante view, which it does not own. */
    void XsetupDanteViewDevice (XDanteConnectionDetailDevice* device);

    /** A new detail device for a unit of the network view, as the Dante set-up tabs work on it. */
    static std::unique_ptr<XDanteConnectionDetailDevice> XnewDetailDevice (XPhysicalDevice* unit);

    /** The device the tabs work on: the Dante view's when set, else the dialog's own. */
    XDanteConnectionDetailDevice* XgetWorkingDevice() const noexcept;

    /** The screen of a tab index (0 to 3); null for an index that names none. */
    XDanteDeviceSetupScreen* XgetScreenOfTab (int index) const;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Removed from its window (closed by its button or by Escape): the Done steps. */
    void parentHierarchyChanged() override;

    XDanteConnectionDetailDevice* externalDetailDevice = nullptr; // the Dante view's; not owned
    std::unique_ptr<XDanteConnectionDetailDevice> ownedDetailDevice;
    int previousTabIndex = -1;
    juce::TextButton doneButton;

    static XDanteDeviceSetupDialog* C_Singleton;
    static XDanteDeviceSetupGeneralScreen* C_generalScreen;
    static XScrollWindow* C_generalScroll;
    static XDanteDeviceSetupNetworkScreen* C_networkScreen;
    static XScrollWindow* C_networkScroll;
    static XDanteDeviceSetupConfigScreen* C_configScreen;
    static XScrollWindow* C_configScroll;
    static XDanteDeviceSetupChannelScreen* C_channelScreen;
    static XScrollWindow* C_channelScroll;

private:
    XDanteDeviceSetupDialog();

    /** The Dante view's device going away: the dialog forgets it. */
    void XcomponentDestroyedHandler (XComponent* component) override;

    /** Makes the device the Dante view's one (null: none). */
    void xsetExternalDevice (XDanteConnectionDetailDevice* device);

    /** Unbinds the screen of the previous tab index, if any. */
    void xdeactivatePreviousTab();

    /** Binds the current tab's screen to the working device and remembers the tab. */
    void xactivateCurrentTab();

    /** Unbinds the current screen and lets both devices go. */
    void xrelease();
};
