#pragma once

#include "gui/views/XNVDeviceGUIComponent.h"
#include "ids/images/XVarnelFirmware.h"
#include "services/XMessageBox.h"

class XPelorandDeviceProxy;
class XPelorandPhysicalDevice;
class XVarnelDeviceDefinition;

/** The steps the tiles of the maker's units share: the questions before a command, the login,
    the design export and the firmware choice (the catalogue's versions of a boot ID, else a
    file). Message thread. */
namespace XNVUnitActions
{
    /** Asks for the password; on Ok logs in with it upper-cased (the text goes nowhere else) and
        warns when the unit refuses it. False when the box was cancelled. */
    bool XloginToUnit (XDeviceProxy* proxy);

    /** Asks, then logs out. */
    void XlogoutFromUnit (XDeviceProxy* proxy);

    /** Asks, then queues the mute (or unmute) on the unit's proxy. */
    void XconfirmMute (XDeviceProxy* proxy, const juce::String& unitName, bool mute);

    /** Asks, then queues the clearing of the unit's user data. */
    void XconfirmClearData (XDeviceProxy* proxy, const juce::String& unitName);

    /** Logs the item, asks, then queues the reboot. */
    void XconfirmReboot (XDeviceProxy* proxy, const juce::String& unitName, const juce::String& logClass);

    /** Lets the user choose a design file of the pattern and writes it; tells the outcome. */
    void XexportDesign (const std::function<bool (const juce::File&)>& write, const juce::String& pattern = "*.sxml");

    /** Shows the firmware versions the catalogue lists for the boot ID (with "Select from file
        system ..." first), the listener registered for the result; false, with the dialog given
        the one option unshown, when the boot ID is 0 or the catalogue has no list for it. */
    bool XofferFirmwareVersions (juce::int16 bootID, XModalDialogResultListener* listener, int resultType);

    /** After the version selection: the chosen catalogue entry (when downloaded), else a file
        of the pattern chosen by the user, goes to the unit's firmware upgrade; the outcome is
        told. Missing files are logged under the class name. */
    void XupgradeFromChoice (XPelorandPhysicalDevice& unit, int result, juce::int16 bootID, int firmwareType,
                             QueltoVarnelFWUpgradeType kind, const juce::String& pattern, const juce::String& logClass);

    /** Asks, lets the user choose an .xfw file and starts the unit's network recovery with it;
        a missing file is logged with the text given. */
    void XrecoverFirmware (XPelorandPhysicalDevice& unit, int firmwareType, const juce::String& missingFileLog);

    /** Asks the unit to boot into its recovery system at its next firmware run. */
    void XrequestRecoveryBoot (XDeviceProxy* proxy);

    /** The translucent notice drawn over a unit whose firmware is being updated. */
    void XpaintFirmwareNotice (juce::Graphics& g, int width, int height);

    /** The unit's name as its identity record holds it. */
    juce::String XgetUnitName (XPhysicalDevice* unit);
}

/** The tile of a live unit of the maker: its lock state, the firmware-update overlay, the clock
    and firmware-version icons, and the popup of the unit's operations (login and logout, set-up,
    front-panel flash, clearing user data, clock synchronisation, firmware update from the
    catalogue or a file, USB recovery, re-synchronisation, WAN reconnection, reboot). The unit's
    definition decides which items it offers. A firmware update and a USB recovery end in a
    selection dialog whose result the tile takes as a dialog result listener; the tile leaves that
    list when it goes, so a dialog still open then reaches nothing. Message thread only. */
class XNVPelorandDeviceGUIComponent : public XNVDeviceGUIComponent,
                                      public XModalDialogResultListener
{
public:
    explicit XNVPelorandDeviceGUIComponent (XComponent* model);
    ~XNVPelorandDeviceGUIComponent() override;

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void XsetSelectState (bool selected) override;
    void XdeviceOnlineStatusChangedHandler (XComponent* component, bool online) override;
    void XdeviceReadyStatusChangedHandler (XComponent* component, QueltoDeviceReadyStatus status) override;
    void buttonClicked (juce::Button* button) override;
    void xupdateDeviceLocalStatusFlag (juce::uint32 flags) override;
    void XmodalDialogResultCallback (int resultType, int result) override;

    /** The tile's tooltip from the unit's lock state and, on a tile with a configuration
        button, the button's state. */
    virtual void xupdateUIButtonState();

    /** Item IDs the maker's tiles share (the same item on every tile that offers it). */
    enum PopupItem
    {
        C_loginItem = 1, C_logoutItem = 2, C_firmwareUpdateItem = 4, C_ioCardUpdateAllItem = 5, C_ioCardUpdateSingleItem = 6,
        C_frontPanelBiosItem = 7, C_muteItem = 8, C_unmuteItem = 9, C_flashItem = 10, C_stopFlashItem = 11, C_exportDesignItem = 12,
        C_clearDataItem = 13, C_rebootItem = 14, C_usbRecoveryItem = 16, C_syncClockItem = 17, C_resyncItem = 21, C_wanReconnectItem = 22,
        C_recoveryBootItem = 23
    };

    /** Dialog result types: serial port chosen, USB recovery dialog closed, firmware chosen. */
    static constexpr int C_serialPortResult = 1, C_usbRecoveryResult = 2, C_firmwareVersionResult = 3;

    juce::String pendingFirmwarePath;
    juce::int16 bootID = 0;
    bool firmwareUpgrading = false;

protected:
    /** The unit when it is one of the maker's, with its family proxy; null otherwise. */
    XPelorandPhysicalDevice* xgetPelorandUnit() const;
    XPelorandDeviceProxy* xgetPelorandProxy() const;
    XVarnelDeviceDefinition* xgetDefinition() const;

    /** The unit's name as its identity record holds it. */
    juce::String xgetUnitName() const;

    /** The unit's ready status (0 without a proxy). */
    int xgetReadyStatus() const;

    /** A proxy command in mode 0 on the unit's proxy. */
    void xsendCommand (int command, const juce::Array<juce::var>& values = {});

    /** Whether the menu offers the recovery boot: only tiles that act on it. */
    virtual bool xoffersRecoveryBoot() const { return false; }

    /** The "Open Device Configuration" button of a DSP unit's tile, placed at the tile's foot
        and kept to the unit's state; null on other tiles. A click asks the display to open the
        unit's control panel at the tile. */
    virtual juce::TextButton* xgetConfigurationButton() { return nullptr; }

private:
    void xstartFirmwareUpdate();
    void xstartUSBRecovery();
    void xfirmwareVersionChosen (int result);
    void xserialPortChosen();
};

/** The tile of a Pelorand DSP unit: the Pelorand tile with an "Open Device Configuration" button
    that opens the unit's control panel, design export and the mute items. */
class XNVPelorandDSPDeviceGUIComponent : public XNVPelorandDeviceGUIComponent
{
public:
    explicit XNVPelorandDSPDeviceGUIComponent (XComponent* model);

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;

    juce::TextButton openConfigurationButton;

protected:
    juce::TextButton* xgetConfigurationButton() override { return xisDSPUnit() ? &openConfigurationButton : nullptr; }

private:
    bool xisDSPUnit() const;
};

/** The maker's panel units (mini, touch and PC control panels, the site master): the Pelorand
    tile under a class of their own for each kind. */
class XNVPelorandMiniDeviceGUIComponent : public XNVPelorandDeviceGUIComponent
{
public:
    using XNVPelorandDeviceGUIComponent::XNVPelorandDeviceGUIComponent;
};

class XNVPelorandTouchDeviceGUIComponent : public XNVPelorandDeviceGUIComponent
{
public:
    using XNVPelorandDeviceGUIComponent::XNVPelorandDeviceGUIComponent;
};

class XNVPelorandPCDeviceGUIComponent : public XNVPelorandDeviceGUIComponent
{
public:
    using XNVPelorandDeviceGUIComponent::XNVPelorandDeviceGUIComponent;
};

class XNVPelorandSMDeviceGUIComponent : public XNVPelorandDeviceGUIComponent
{
public:
    using XNVPelorandDeviceGUIComponent::XNVPelorandDeviceGUIComponent;
};
