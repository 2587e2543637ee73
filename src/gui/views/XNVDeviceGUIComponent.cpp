#include "gui/views/XNVDeviceGUIComponent.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "dialogs/setup/XIP232DeviceSetupDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XDeviceID.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"
#include "services/XUtility.h"

namespace
{
    namespace Bit
    {
        constexpr juce::uint32 busy = 0x1, flashing = 0x2, heatError = 0x8, muted = 0x4, loading = 0x20, recovery = 0x800,
                               samplingRate = 0x1000, failedUpgrade = 0x2000, danteError = 0x200000, heatInfo = 0x400000,
                               heatWarning = 0x800000;
        constexpr juce::uint32 localProgress = 0x1, localConfigError = 0x40;
    }

    struct FlagText
    {
        juce::uint32 mask;
        const char* text;
    };

    // The amplifier faults in the order their tooltips list them.
    const FlagText ampWarnings[] = { { 0x4000, "Amp DC voltage fault\n" }, { 0x8000, "Amp over current fault\n" },
                                     { 0x10000, "Amp over voltage fault\n" }, { 0x20000, "Amp under voltage fault\n" },
                                     { 0x80000, "Amp over temp warning\n" } };
    const FlagText ampErrors[] = { { 0x40000, "Amp over temp fault. Shutdown!\n" }, { 0x100000, "Amp fault shutdown\n" } };

    juce::String faultText (juce::uint32 flags, const FlagText* rows, size_t count, bool& any)
    {
        juce::String text;
        any = false;

        for (size_t i = 0; i < count; ++i)
            if ((flags & rows[i].mask) != 0)
            {
                text << rows[i].text;
                any = true;
            }

        return text;
    }

    constexpr XLabelTextID deviceSetupLabel = 29, openConfigurationLabel = 570;

    namespace Tip
    {
        constexpr int notOnline = 0, notReady = 1, unsupportedFirmware = 2, notLoggedIn = 3, openControl = 4;
    }

    const char* const identifyTooltip = "To identify a device, the front panel of the device will start flashing and it will stop front panel flashing of all other devices in the network.";
}

XNVDeviceGUIComponent::XNVDeviceGUIComponent (XComponent* model)
    : XGUINamedComponent (model),
      tileColour (XGUIConstant::C_networkViewDeviceColour)
{
    identifyButton.setButtonText ("Identify");
    identifyButton.setTooltip (identifyTooltip);
    identifyButton.addListener (this);

    unit = dynamic_cast<XPhysicalDevice*> (model);

    if (unit == nullptr)
        return;

    unit->statusListeners.addIfNotAlreadyThere (this);
    deviceImage = XGUIConstant::XloadImageResource (unit->XgetDeviceImageName());

    if (deviceImage.isValid())
    {
        deviceImageWidth = deviceImage.getWidth();
        deviceImageHeight = deviceImage.getHeight();
    }
}

XNVDeviceGUIComponent::~XNVDeviceGUIComponent()
{
    if (unit != nullptr)
        unit->statusListeners.removeFirstMatchingValue (this);

    identifyButton.removeListener (this);
}

void XNVDeviceGUIComponent::XdeviceDestroyedHandler (XComponent* component)
{
    if (component == unit)
        unit = nullptr;
}

void XNVDeviceGUIComponent::XobjectInitialize()
{
    XGUINamedComponent::XobjectInitialize();

    // The display places and sizes the tile.
    positionFromModel = false;
    sizeFromModel = false;
    cachedStatusFlags = 0xFFFFFFFFu;
    cachedLocalStatusFlags = 0xFFFFFFFFu;
}

XPhysicalDevice* XNVDeviceGUIComponent::XgetPhysicalDevice() const
{
    return unit;
}

bool XNVDeviceGUIComponent::XisDeviceOnline() const
{
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;
    return proxy != nullptr && proxy->XgetProxyOnlineStatus();
}

juce::uint32 XNVDeviceGUIComponent::xreadStatusFlags (bool local) const
{
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;
    const auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;

    if (record == nullptr)
        return 0;

    return local ? record->localStatusFlags : record->statusFlags;
}

void XNVDeviceGUIComponent::XaddTileListener (XNVDeviceGUIComponentListener* listener)
{
    if (listener != nullptr)
        tileListeners.addIfNotAlreadyThere (listener);
}

void XNVDeviceGUIComponent::xtellTileListeners (const std::function<void (XNVDeviceGUIComponentListener&)>& call)
{
    // A removal request may destroy this tile during the call (its unit goes at once when the
    // request runs on the message thread): the walk ends with the tile.
    const juce::Component::SafePointer<juce::Component> alive (this);
    const auto listed = tileListeners;

    for (int i = listed.size(); --i >= 0 && alive != nullptr;)
        if (tileListeners.contains (listed.getUnchecked (i)))
            call (*listed.getUnchecked (i));
}

//==============================================================================
bool XNVDeviceGUIComponent::xidentifyShown (juce::uint32 flags) const
{
    if (dynamic_cast<XPelorandPhysicalDevice*> (unit) == nullptr)
        return false;

    auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy());
    auto* definition = proxy != nullptr ? proxy->XgetDeviceDefinitionCache() : nullptr;
    return definition != nullptr && definition->FLASH && (flags & Bit::flashing) == 0;
}

void XNVDeviceGUIComponent::XobtainDataFromModel()
{
    if (unit != nullptr)
    {
        if (const auto flags = xreadStatusFlags (false); flags != cachedStatusFlags)
            xupdateDeviceStatusFlag (flags);

        if (const auto flags = xreadStatusFlags (true); flags != cachedLocalStatusFlags)
            xupdateDeviceLocalStatusFlag (flags);
    }

    if (xidentifyShown (cachedStatusFlags))
        addAndMakeVisible (identifyButton);
    else
        removeChildComponent (&identifyButton);

    XGUINamedComponent::XobtainDataFromModel();
}

void XNVDeviceGUIComponent::XdeviceStatusFlagChangedHandler (XComponent*)
{
    if (unit == nullptr)
        return;

    if (const auto flags = xreadStatusFlags (false); flags != cachedStatusFlags)
        xupdateDeviceStatusFlag (flags);
}

void XNVDeviceGUIComponent::XdeviceLocalStatusFlagChangedHandler (XComponent*)
{
    if (unit == nullptr)
        return;

    if (const auto flags = xreadStatusFlags (true); flags != cachedLocalStatusFlags)
        xupdateDeviceLocalStatusFlag (flags);

    repaint();
}

//==============================================================================
void XNVDeviceGUIComponent::xshowIcon (std::unique_ptr<juce::ImageComponent>& icon, bool shown, const juce::Image& image, const juce::String& tooltip)
{
    if (! shown)
    {
        if (icon != nullptr)
            removeChildComponent (icon.get());

        return;
    }

    if (icon == nullptr)
    {
        icon = std::make_unique<juce::ImageComponent>();
        icon->setImage (image);
        icon->setInterceptsMouseClicks (false, false);
    }

    icon->setTooltip (tooltip);
    addAndMakeVisible (*icon);
}

void XNVDeviceGUIComponent::xshowLabel (std::unique_ptr<juce::Label>& label, bool shown, const juce::String& text, juce::Colour background,
                                        juce::Colour textColour, const juce::String& tooltip)
{
    if (! shown)
    {
        if (label != nullptr)
            removeChildComponent (label.get());

        return;
    }

    if (label == nullptr)
        label = std::make_unique<juce::Label>();

    label->setText (text, juce::dontSendNotification);
    label->setColour (juce::Label::backgroundColourId, background);
    label->setColour (juce::Label::textColourId, textColour);
    label->setTooltip (tooltip);
    addAndMakeVisible (*label);
}

void XNVDeviceGUIComponent::xshowOverlay (std::unique_ptr<juce::Label>& overlay, bool shown, const juce::String& text)
{
    const bool created = overlay == nullptr;
    xshowLabel (overlay, shown, text, juce::Colours::black.withAlpha ((juce::uint8) 0x80), juce::Colour (0xFF00FF00), {});

    if (shown && created)
    {
        overlay->setFont (juce::Font (25.0f));
        overlay->setJustificationType (juce::Justification::centred);
        overlay->setInterceptsMouseClicks (false, false);
    }
}

void XNVDeviceGUIComponent::xupdateDeviceStatusFlag (juce::uint32 flags)
{
    if (flags == cachedStatusFlags)
        return;

    cachedStatusFlags = flags;
    auto set = [flags] (juce::uint32 mask) { return (flags & mask) != 0; };

    xshowIcon (busyImage, set (Bit::busy), XGUIConstant::C_deviceBusyImageData, "Device busy");
    xshowIcon (muteIcon, set (Bit::muted), XGUIConstant::C_deviceMuteImageData, "Device audio muted");
    xshowOverlay (flashingOverlay, set (Bit::flashing), "Flashing");

    if (xidentifyShown (flags))
        addAndMakeVisible (identifyButton);
    else
        removeChildComponent (&identifyButton);

    xshowOverlay (recoveryOverlay, set (Bit::recovery), "FW Recovery");
    xshowLabel (samplingRateLabel, set (Bit::samplingRate), "Sampling Rate Error", juce::Colours::red, juce::Colours::white,
                "Detected the device sampling rate is different from Dante system sampling rate. This could be caused by Dante card "
                "replacement or incorrectly changing Dante sampling rate. To fix the issue, you can go to Dante configuration setup to "
                "change back the Dante sampling rate to match with the device.");
    xshowIcon (failedUpgradeIcon, set (Bit::failedUpgrade), XGUIConstant::C_warningIconImageData,
               "Last Firmware Upgrade to the device was not successful. Recommand to re-do the firmware upgrade procedue to the device.");

    bool anyWarning = false, anyError = false;
    const auto warnings = faultText (flags, ampWarnings, std::size (ampWarnings), anyWarning);
    xshowIcon (ampWarningIcon, anyWarning, XGUIConstant::C_warningIconImageData, warnings);
    xshowIcon (heatInfoIcon, set (Bit::heatInfo), XGUIConstant::C_heatInfoIconImageData,
               "Attention: Elevated temperature detected and low speed fan activated.\n");
    xshowIcon (heatWarningIcon, set (Bit::heatWarning), XGUIConstant::C_heatWarningIconImageData,
               "Warning: Device temperature is approaching critical level, and high speed fan has been activated. Please ensure proper "
               "ventilation and cooling to prevent overheating and potential damage.\n");
    xshowIcon (heatErrorIcon, set (Bit::heatError), XGUIConstant::C_heatErrorIconImageData,
               "Urgent: Device temperature has reached critical level. Immediate action is required to prevent hardware damage. Please "
               "turn off device and allow it to cool down completely before additional use.\n");
    const auto errors = faultText (flags, ampErrors, std::size (ampErrors), anyError);
    xshowIcon (ampErrorIcon, anyError, XGUIConstant::C_errorIconImageData, errors);

    const bool loading = set (Bit::loading) && (cachedLocalStatusFlags == 0xFFFFFFFFu || (cachedLocalStatusFlags & Bit::localConfigError) == 0);
    xshowLabel (loadingLabel, loading, "Loading ...", juce::Colours::white, juce::Colours::grey, "Loading configuration to device. Please wait...");
    resized();
}

void XNVDeviceGUIComponent::xupdateDeviceLocalStatusFlag (juce::uint32 flags)
{
    if (flags == cachedLocalStatusFlags)
        return;

    cachedLocalStatusFlags = flags;
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;
    const auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;

    if ((flags & Bit::localProgress) != 0 && record != nullptr)
    {
        // The bar reads a value of the tile's own, set from the record on every update.
        progressValue = record->localProgressFraction;

        if (progressBar == nullptr)
        {
            progressBar = std::make_unique<juce::ProgressBar> (progressValue);
            progressBar->setPercentageDisplay (false);
        }

        progressBar->setTextToDisplay (record->localProgressText);
        addAndMakeVisible (*progressBar);
    }
    else if (progressBar != nullptr)
    {
        removeChildComponent (progressBar.get());
    }

    xshowLabel (loadingLabel, (flags & Bit::localConfigError) != 0, "Config. Load Error", juce::Colours::red, juce::Colours::white,
                "Config loading error. Please retry loading to config to device.");
    resized();
}

//==============================================================================
bool XNVDeviceGUIComponent::XsharesSubnet (const juce::uint8* address, const juce::uint8* mask, const juce::StringArray& interfaces)
{
    for (const auto& text : interfaces)
    {
        const juce::IPAddress own (text);
        bool match = true;

        for (int i = 0; i < 4 && match; ++i)
            match = ((own.address[i] ^ address[i]) & mask[i]) == 0;

        if (match)
            return true;
    }

    return false;
}

void XNVDeviceGUIComponent::XdeviceReadyStatusChangedHandler (XComponent* component, QueltoDeviceReadyStatus status)
{
    if (readyStatusLabel == nullptr)
    {
        readyStatusLabel = std::make_unique<juce::Label>();
        readyStatusLabel->setFont (juce::Font (XLookAndFeel::C_fontSizeLarge));
        readyStatusLabel->setText ("No Data", juce::dontSendNotification);
        readyStatusLabel->setColour (juce::Label::backgroundColourId, juce::Colours::yellow);
        readyStatusLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    }

    if (status == 3)
    {
        xshowLabel (readyStatusLabel, true, "No Data", juce::Colours::yellow, juce::Colours::black,
                    "Device does not have configuration data loaded in yet. Not ready for control operation. You can load in a design "
                    "to the device to start the operation.");
    }
    else if (status == 2)
    {
        bool sameSubnet = true;

        if (auto* device = dynamic_cast<XPhysicalDevice*> (component))
        {
            auto* proxy = device->XgetDeviceProxy();
            const auto address = proxy != nullptr ? proxy->XgetDeviceIPAddress() : std::nullopt;
            const auto mask = proxy != nullptr ? proxy->XgetDeviceSubnetMaskAddress() : std::nullopt;

            if (! XSystemSetting::C_classInitialized)
                XSystemSetting::XsingletonInitialization();

            sameSubnet = address.has_value() && mask.has_value()
                         && XsharesSubnet (address->data(), mask->data(), XSystemSetting::C_Singleton.localInterfaces);
        }

        if (sameSubnet)
            xshowLabel (readyStatusLabel, true, "TCP Error", juce::Colours::red, juce::Colours::white,
                        "Detected TCP Connection error. Not able to obtain information from device. Device is NOT ready for control "
                        "operation from Darevivo Software. You can use the 'Re-synchronize device data' option in the popup menu to try "
                        "resolve it. If problem presists you may need to fix up your network setting.");
        else
            xshowLabel (readyStatusLabel, true, "IP Issue", juce::Colours::red, juce::Colours::white,
                        "Detected TCP Connection error. Detected device network address is different from console network address (They "
                        "belong to different subnets). This could be a potential problem. Please fix the device IP address.");
    }
    else
    {
        xshowLabel (readyStatusLabel, false, {}, {}, {}, {});
    }

    resized();
}

//==============================================================================
void XNVDeviceGUIComponent::XsetDeviceFlashingState (XBaseObject* target)
{
    if (dynamic_cast<XPelorandPhysicalDevice*> (unit) == nullptr)
        return;

    auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy());

    if (proxy == nullptr)
        return;

    const bool flashing = (cachedStatusFlags != 0xFFFFFFFFu) && (cachedStatusFlags & Bit::flashing) != 0;
    const bool mine = target == static_cast<XBaseObject*> (unit);

    if (mine && ! flashing)
        proxy->XprocessRemoteCommand (0, C_proxyCommandFlashPanel, { true });
    else if (! mine && flashing)
        proxy->XprocessRemoteCommand (0, C_proxyCommandFlashPanel, { false });
}

void XNVDeviceGUIComponent::buttonClicked (juce::Button* button)
{
    if (button != &identifyButton || unit == nullptr)
        return;

    auto* device = static_cast<XBaseObject*> (unit);
    xtellTileListeners ([device] (XNVDeviceGUIComponentListener& l) { l.XnvComponentLocateDeviceRequestHandler (device); });
}

void XNVDeviceGUIComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // As on a canvas: a double click of the right button is two menus asked for.
    if (! e.mods.isLeftButtonDown())
        return;

    XperformPopupAction (C_deviceSetupItem);
    auto* self = static_cast<XBaseObject*> (this);
    xsendRequest ([self] (XGUIComponentListener& l) { l.XguiComponentDoubleClickRequestHandler (self); });
}

bool XNVDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu != nullptr && ! XisDeviceOnline())
    {
        menu->addSeparator();
        menu->addItem (C_removeDeviceItem, "Remove Device From Darevivo", true);
    }

    return true;
}

void XNVDeviceGUIComponent::XperformPopupAction (int itemID)
{
    if (itemID != C_removeDeviceItem)
    {
        XGUINamedComponent::XperformPopupAction (itemID);
        return;
    }

    auto* self = static_cast<XBaseObject*> (this);
    xtellTileListeners ([self] (XNVDeviceGUIComponentListener& l) { l.XnvComponentDeleteRequestHandler (self); });
}

void XNVDeviceGUIComponent::XaddDeviceSetupItem (juce::PopupMenu& menu)
{
    menu.addItem (C_deviceSetupItem, XLabelText::XgetLabel (deviceSetupLabel), true);
    menu.addSeparator();
}

void XNVDeviceGUIComponent::xshowConfigurationButton (juce::TextButton& button)
{
    button.setButtonText (XLabelText::XgetLabel (openConfigurationLabel));
    button.setEnabled (false);
    button.addListener (this);
    addAndMakeVisible (button);
}

void XNVDeviceGUIComponent::xsetConfigurationButtonState (juce::Button& button, bool online, bool ready, bool supportedFirmware, bool loggedIn)
{
    const int tip = ! online ? Tip::notOnline : ! ready ? Tip::notReady : ! supportedFirmware ? Tip::unsupportedFirmware
                  : ! loggedIn ? Tip::notLoggedIn : Tip::openControl;
    button.setEnabled (online && ready && supportedFirmware && loggedIn);
    button.setTooltip (XTooltips::XgetTooltip (tip));
}

void XNVDeviceGUIComponent::xrequestOpenControl()
{
    auto* device = static_cast<XBaseObject*> (unit);
    const int x = getX(), y = getY();
    xtellTileListeners ([device, x, y] (XNVDeviceGUIComponentListener& l) { l.XnvComponentOpenControlRequestHandler (device, x, y); });
}

//==============================================================================
void XNVDeviceGUIComponent::paint (juce::Graphics& g)
{
    if (unit == nullptr)
        return;

    const int w = getWidth(), h = getHeight();
    auto* proxy = unit->XgetDeviceProxy();
    const auto address = proxy != nullptr ? proxy->XgetDeviceIPAddress() : std::nullopt;
    const auto mac = proxy != nullptr ? proxy->XgetDeviceMacAddress() : std::nullopt;

    juce::String ip = address.has_value() ? XUtility::XconvertIpAddressToString (address->data()) : juce::String ("0.0.0.0");
    ip << (proxy != nullptr && proxy->XgetDeviceDHCPEnableFlag() ? " (DHCP)" : " (FIXED IP)");

    if (proxy != nullptr && proxy->XisWanBasedDevice())
        ip << " (Remote)";

    const auto macText = mac.has_value() ? XUtility::XconvertMacAddressToString (mac->data()) : juce::String();
    const auto model = proxy != nullptr ? proxy->XgetDeviceModelDescription() : juce::String();
    const bool online = XisDeviceOnline();
    const bool dante = unit->XgetDanteAuxDeviceProxy() != nullptr || dynamic_cast<XDantePhysicalDevice*> (unit) != nullptr;
    const bool danteError = (xreadStatusFlags (false) & Bit::danteError) != 0;

    baseColour = juce::Colours::transparentBlack;
    layoutCursor = 0;
    XGUINamedComponent::paint (g);
    int y = layoutCursor;

    g.setColour (tileColour);
    g.fillRoundedRectangle (3.0f, (float) y, (float) (w - 6), (float) (h - y - 2), 5.0f);

    if (deviceImage.isValid())
    {
        g.drawImageAt (deviceImage, (w - 6 - deviceImageWidth) / 2, y + 3);

        if (dante && XGUIConstant::C_danteIconImageData.isValid())
            g.drawImageAt (XGUIConstant::C_danteIconImageData, w - XGUIConstant::C_danteIconImageData.getWidth() - 3, y + 3);

        if (danteError && XGUIConstant::C_danteErrorIconImageData.isValid())
            g.drawImageAt (XGUIConstant::C_danteErrorIconImageData, w - XGUIConstant::C_danteErrorIconImageData.getWidth() - 3, y + 3);

        y += deviceImageHeight + 6;
    }

    if (showDetails)
    {
        g.setFont (juce::Font (XLookAndFeel::C_fontSizeLarge));
        const char* captions[] = { "Mac Addr. :", "IP Addr. :", "Model :", "Manufacturer :", "Version :" };
        const juce::String values[] = { macText, ip, model, unit->XgetDeviceVendor(), unit->XgetDeviceVersionString() };

        for (int row = 0; row < 5; ++row)
        {
            g.setColour (juce::Colours::lightgrey);
            g.drawText (captions[row], 3, y + row * 15, 90, 15, juce::Justification::centredRight, true);
            g.setColour (juce::Colours::white);
            g.drawText (values[row], 98, y + row * 15, w - 97, 15, juce::Justification::centredLeft, true);
        }

        y += 60;
    }

    g.setColour (online ? juce::Colour (0xFF008000) : juce::Colours::red);
    g.fillRoundedRectangle (5.0f, 3.0f, 30.0f, 13.0f, 5.0f);
    g.setColour (juce::Colours::white);
    g.drawText (online ? "ON" : "OFF", 6, 3, 26, 13, juce::Justification::centred, false);
    layoutCursor = y;
}

void XNVDeviceGUIComponent::resized()
{
    XGUINamedComponent::resized();
    const int w = getWidth(), h = getHeight();
    auto placed = [this] (juce::Component* c) { return c != nullptr && c->getParentComponent() == this && c->isVisible(); };

    for (auto* overlay : { flashingOverlay.get(), recoveryOverlay.get() })
        if (placed (overlay))
            overlay->setBounds (0, 0, w, h);

    const int danteWidth = XGUIConstant::C_danteIconImageData.getWidth();

    for (auto* label : { samplingRateLabel.get(), loadingLabel.get() })
        if (placed (label))
            label->setBounds (w - danteWidth - 100, 19, 96, 13);

    if (placed (busyImage.get()))
    {
        const auto& image = busyImage->getImage();
        busyImage->setBounds ((w - image.getWidth()) / 2, (h - image.getHeight()) / 2, image.getWidth(), image.getHeight());
    }

    int x = 8;
    const int y = h - XGUIConstant::C_deviceMuteImageData.getHeight() - 7;

    for (auto* icon : { muteIcon.get(), clockOKIcon.get(), clockErrorIcon.get(), outdatedFirmwareIcon.get(), failedUpgradeIcon.get(),
                        incompatibleFirmwareIcon.get(), ampWarningIcon.get(), ampErrorIcon.get(), heatInfoIcon.get(), heatWarningIcon.get(),
                        heatErrorIcon.get() })
        if (placed (icon))
        {
            const auto& image = icon->getImage();
            icon->setBounds (x, y, image.getWidth(), image.getHeight());
            x += image.getWidth();
        }

    if (placed (readyStatusLabel.get()))
        readyStatusLabel->setBounds (6, 19, 61, 13);

    if (progressBar != nullptr)
        progressBar->setBounds (37, 2, w - 40, 15);

    identifyButton.setBounds (w - 50, h - 30, 40, 20);
}

//==============================================================================
bool XNVDanteDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu != nullptr)
        XaddDeviceSetupItem (*menu);

    return XNVDeviceGUIComponent::XpreparePopup (menu);
}

void XNVDanteDeviceGUIComponent::XperformPopupAction (int itemID)
{
    if (itemID != C_deviceSetupItem)
        XNVDeviceGUIComponent::XperformPopupAction (itemID);
    else if (auto* dante = dynamic_cast<XDantePhysicalDevice*> (XgetPhysicalDevice()))
        XDanteDeviceSetupDialog::XopenDeviceSetup (dante);
}

//==============================================================================
bool XNVIP232DeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu != nullptr)
        XaddDeviceSetupItem (*menu);

    return XNVDeviceGUIComponent::XpreparePopup (menu);
}

void XNVIP232DeviceGUIComponent::XperformPopupAction (int itemID)
{
    // The dialog is shown also for a unit gone meanwhile; it then binds to nothing.
    if (itemID == C_deviceSetupItem)
        XIP232DeviceSetupDialog::XopenDeviceSetup (XgetPhysicalDevice());
    else
        XNVDeviceGUIComponent::XperformPopupAction (itemID);
}
