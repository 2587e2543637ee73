#pragma once

#include "gui/views/XNVPelorandDeviceGUIComponent.h"

/** The common base of the Varnel-family unit tiles. */
class XNVVarnelDeviceGUIComponent : public XNVPelorandDeviceGUIComponent
{
public:
    using XNVPelorandDeviceGUIComponent::XNVPelorandDeviceGUIComponent;
};

/** The tile of a Varnel DSP unit: the maker's unit tile with an "Open Device Configuration"
    button, design export, firmware update from the catalogue or a file, I/O card and
    front-panel BIOS updates, mute with a question, and, while the unit reports its recovery
    state, a menu of the firmware recovery alone. */
class XNVVarnelDSPDeviceGUIComponent : public XNVVarnelDeviceGUIComponent
{
public:
    explicit XNVVarnelDSPDeviceGUIComponent (XComponent* model);

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XmodalDialogResultCallback (int resultType, int result) override;

    static constexpr int C_firmwareRecoveryItem = 18;
    static constexpr int C_firmwareChoiceResult = 1;

    juce::TextButton configurationButton;
    QueltoVarnelFWUpgradeType pendingUpgradeKind = QUELTO_VARNEL_UPGRADE_NETWORK_MAIN;

protected:
    juce::TextButton* xgetConfigurationButton() override { return xisVarnelDSPUnit() ? &configurationButton : nullptr; }

    bool xisVarnelDSPUnit() const;

    /** The recovery bit of the unit's status word. */
    bool xisInRecovery() const;

    /** Offers the catalogue's versions of a boot ID for an upgrade of the kind. */
    void xofferUpgrade (QueltoVarnelFWUpgradeType kind, juce::int16 catalogueBootID, bool warnFirst);
};

/** The tile of a QVT I/O wall plate: the Varnel DSP tile whose button reloads the plate's
    built-in settings while they differ from this software's, and which can boot the plate into
    its recovery mode. */
class XNVVarnelQVTIODeviceGUIComponent : public XNVVarnelDSPDeviceGUIComponent
{
public:
    using XNVVarnelDSPDeviceGUIComponent::XNVVarnelDSPDeviceGUIComponent;

    void XperformPopupAction (int itemID) override;
    void buttonClicked (juce::Button* button) override;
    void xupdateDeviceLocalStatusFlag (juce::uint32 flags) override;
    void xupdateUIButtonState() override;

protected:
    bool xoffersRecoveryBoot() const override { return true; }

private:
    bool xsettingsDiffer() const;
};

/** The tile of a Varnel control unit or touch panel: set-up, login, flashing, clearing data,
    firmware update from the catalogue or a file, WAN reconnection and reboot. */
class XNVVarnelControlDeviceGUIComponent : public XNVDeviceGUIComponent,
                                           public XModalDialogResultListener
{
public:
    explicit XNVVarnelControlDeviceGUIComponent (XComponent* model);
    ~XNVVarnelControlDeviceGUIComponent() override;

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XmodalDialogResultCallback (int resultType, int result) override;

    static constexpr int C_firmwareChoiceResult = 3;

    juce::int16 bootID = 0;

protected:
    XPelorandPhysicalDevice* xgetPelorandUnit() const;

    /** Whether the menu offers the recovery boot (wall controllers only). */
    virtual bool xoffersRecoveryBoot() const { return false; }
};

/** The tile of a wall controller: the control tile with firmware recovery (the only item while
    the unit reports its recovery state), the recovery boot request and the firmware-update
    notice over the tile. */
class XNVZorumDeviceGUIComponent : public XNVVarnelControlDeviceGUIComponent
{
public:
    using XNVVarnelControlDeviceGUIComponent::XNVVarnelControlDeviceGUIComponent;

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;

    bool firmwareUpgrading = false;

protected:
    bool xoffersRecoveryBoot() const override { return xisWallController(); }

private:
    bool xisWallController() const;
};

/** The tile of a Brimcastel DSP unit: the plain tile with an "Open Device Configuration" button
    at its foot that asks the display to open the unit's control view. The button can be pressed
    only while the unit is online and ready; its tooltip says why it cannot. */
class XNVBrimcastelDSPDeviceGUIComponent : public XNVDeviceGUIComponent
{
public:
    explicit XNVBrimcastelDSPDeviceGUIComponent (XComponent* model);
    ~XNVBrimcastelDSPDeviceGUIComponent() override;

    void XsetSelectState (bool selected) override;
    void resized() override;
    void XdeviceOnlineStatusChangedHandler (XComponent* component, bool online) override;
    void XdeviceReadyStatusChangedHandler (XComponent* component, QueltoDeviceReadyStatus status) override;
    void buttonClicked (juce::Button* button) override;

    /** Applies the unit's online and ready state to the button. */
    virtual void xupdateUIButtonState();

    juce::TextButton openConfigurationButton;

private:
    bool xisBrimcastelUnit() const;
};
