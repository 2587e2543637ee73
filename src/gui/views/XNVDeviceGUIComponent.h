#pragma once

#include "gui/schematic/XGUIConnectivityComponent.h"
#include "net/units/QueltoPhysicalDevice.h"

#include <memory>

/** What a network-view tile asks of the display that holds it. */
class XNVDeviceGUIComponentListener
{
public:
    virtual ~XNVDeviceGUIComponentListener() = default;
    virtual void XnvComponentDeleteRequestHandler (XBaseObject* tile) = 0;
    virtual void XnvComponentOpenControlRequestHandler (XBaseObject* device, int x, int y) = 0;
    virtual void XnvComponentLocateDeviceRequestHandler (XBaseObject* device) = 0;
    virtual void XnvComponentSimpleDeviceOpenControlRequestHandler (XBaseObject* device, int x, int y) = 0;
};

/** The tile of one live unit in the network view: name, picture, addresses, model, maker,
    version and an ON/OFF badge; the unit's status flag words as icons, labels and overlays;
    an Identify button that makes the unit's front panel flash (one unit at a time); a popup
    that offers to remove an offline unit. It follows its unit as a status listener and leaves
    the unit's list when it goes. Family tiles derive from it. Message thread only. */
class XNVDeviceGUIComponent : public XGUINamedComponent,
                              public XPhysicalDeviceStatusListener,
                              public juce::Button::Listener
{
public:
    explicit XNVDeviceGUIComponent (XComponent* model);
    ~XNVDeviceGUIComponent() override;

    void XobjectInitialize() override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    void XdeviceOnlineStatusChangedHandler (XComponent*, bool) override { repaint(); }
    void XdeviceReadyStatusChangedHandler (XComponent* component, QueltoDeviceReadyStatus status) override;
    void XdeviceStatusFlagChangedHandler (XComponent*) override;
    void XdeviceLocalStatusFlagChangedHandler (XComponent*) override;
    void XdeviceNetworkTestResultChangedHandler (XComponent*) override { repaint(); }
    void XdeviceDestroyedHandler (XComponent*) override;

    void buttonClicked (juce::Button* button) override;

    /** Applies a status flag word that differs from the last one applied. */
    virtual void xupdateDeviceStatusFlag (juce::uint32 flags);

    /** Applies a local status flag word that differs from the last one applied. */
    virtual void xupdateDeviceLocalStatusFlag (juce::uint32 flags);

    /** The target unit is told to flash its front panel, any other flashing unit to stop. */
    void XsetDeviceFlashingState (XBaseObject* target);

    void XaddTileListener (XNVDeviceGUIComponentListener* listener);
    void XremoveTileListener (XNVDeviceGUIComponentListener* listener) { tileListeners.removeFirstMatchingValue (listener); }

    /** The unit shown, or null. */
    XPhysicalDevice* XgetPhysicalDevice() const;

    /** True when the unit's proxy reports it online. */
    bool XisDeviceOnline() const;

    /** True when the address lies in the subnet (mask) of one of the interfaces. */
    static bool XsharesSubnet (const juce::uint8* address, const juce::uint8* mask, const juce::StringArray& interfaces);

    /** "Device Setup..." and a separator, for tiles whose unit has a set-up dialog. */
    static void XaddDeviceSetupItem (juce::PopupMenu& menu);

    static constexpr int C_removeDeviceItem = 15;
    static constexpr int C_deviceSetupItem = 3;

    juce::Colour tileColour;
    bool showDetails = true;
    juce::Array<XNVDeviceGUIComponentListener*> tileListeners;
    juce::uint32 cachedStatusFlags = 0xFFFFFFFFu;
    juce::uint32 cachedLocalStatusFlags = 0xFFFFFFFFu;

    std::unique_ptr<juce::ImageComponent> busyImage, muteIcon, clockOKIcon, clockErrorIcon, outdatedFirmwareIcon,
        failedUpgradeIcon, incompatibleFirmwareIcon, ampWarningIcon, ampErrorIcon, heatInfoIcon, heatWarningIcon, heatErrorIcon;
    std::unique_ptr<juce::Label> readyStatusLabel, samplingRateLabel, loadingLabel, flashingOverlay, recoveryOverlay;
    std::unique_ptr<juce::ProgressBar> progressBar;
    double progressValue = 0.0;
    juce::TextButton identifyButton;
    juce::Image deviceImage;
    int deviceImageWidth = 0, deviceImageHeight = 0;

protected:
    /** The unit's two flag words as its proxy's identity record holds them (0 without). */
    juce::uint32 xreadStatusFlags (bool local) const;

    /** Shows (creating it on first need) or hides an icon child. */
    void xshowIcon (std::unique_ptr<juce::ImageComponent>& icon, bool shown, const juce::Image& image, const juce::String& tooltip);

    /** Shows (creating it on first need) or hides a label child. */
    void xshowLabel (std::unique_ptr<juce::Label>& label, bool shown, const juce::String& text, juce::Colour background,
                     juce::Colour textColour, const juce::String& tooltip);

    /** A full-tile overlay text ("Flashing", "FW Recovery") that lets clicks through. */
    void xshowOverlay (std::unique_ptr<juce::Label>& overlay, bool shown, const juce::String& text);

    /** Whether the Identify button belongs on the tile for a status word. */
    bool xidentifyShown (juce::uint32 flags) const;

    void xtellTileListeners (const std::function<void (XNVDeviceGUIComponentListener&)>& call);

    /** Makes the button the tile's "Open Device Configuration" button: disabled until the unit's
        state is first applied to it, heard by the tile. */
    void xshowConfigurationButton (juce::TextButton& button);

    /** Enables the configuration button only when every condition holds; its tooltip names the
        first one missing. */
    static void xsetConfigurationButtonState (juce::Button& button, bool online, bool ready, bool supportedFirmware = true,
                                              bool loggedIn = true);

    /** Asks the display to open the unit's control panel at the tile. */
    void xrequestOpenControl();

private:
    XPhysicalDevice* unit = nullptr;
};

/** The tile of a Dante unit of any maker: the plain tile whose "Device Setup..." (and a double
    click) opens the Dante set-up dialog for the unit. */
class XNVDanteDeviceGUIComponent : public XNVDeviceGUIComponent
{
public:
    using XNVDeviceGUIComponent::XNVDeviceGUIComponent;

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
};

/** The tile of an IP-to-serial box: the plain tile whose "Device Setup..." (and a double click)
    opens the box's set-up dialog. */
class XNVIP232DeviceGUIComponent : public XNVDeviceGUIComponent
{
public:
    using XNVDeviceGUIComponent::XNVDeviceGUIComponent;

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
};
