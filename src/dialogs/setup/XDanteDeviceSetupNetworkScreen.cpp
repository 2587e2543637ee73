#include "dialogs/setup/XDanteDeviceSetupNetworkScreen.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "net/proxies/XVarnelDeviceProxy.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XUtility.h"

namespace DanteNetworkTab
{
    // Label rows.
    constexpr int title = 187, statisticsTitle = 358, macCaption = 21, ipCaption = 22, maskCaption = 231, gatewayCaption = 232,
                  dhcpCaption = 233, interfaceHeading = 168, txCaption = 355, rxCaption = 356, change = 228, apply = 225, cancel = 80,
                  resetErrors = 357, forceNote = 654;

    // Message rows.
    constexpr int askSetAddress = 108, proceed = 36, invalidAddress = 53, setupFailed = 55, addressChanged = 231;

    constexpr int networkBoxHeight = 205, statisticsBoxHeight = 105, forceBoxHeight = 180;

    const juce::String& label (int row) { return XLabelText::XgetLabel (row); }
    const juce::String& message (int row) { return XLiteral::XgetLiteral (row); }

    /** An address as one number, first octet most significant. */
    int toNumber (const XIPv4AddressBytes& a)
    {
        return (int) (((juce::uint32) a[0] << 24) | ((juce::uint32) a[1] << 16) | ((juce::uint32) a[2] << 8) | (juce::uint32) a[3]);
    }

    void setFieldEnabled (juce::TextEditor& field, bool enabled)
    {
        field.setEnabled (enabled);
        field.setColour (juce::TextEditor::backgroundColourId, enabled ? XGUIConstant::C_fieldEnabledColour : XGUIConstant::C_fieldDisabledColour);
    }

    void setButtonTexts (juce::Button& change, juce::Button& apply, juce::Button& cancel)
    {
        change.setButtonText (label (DanteNetworkTab::change));
        apply.setButtonText (label (DanteNetworkTab::apply));
        cancel.setButtonText (label (DanteNetworkTab::cancel));
    }

    void drawValue (juce::Graphics& g, const juce::String& text, int x, int y, int width)
    {
        g.setColour (XGUIConstant::C_dialogScreenTextColour);
        g.setFont (XLookAndFeel::C_fontSizeLarge);
        g.drawText (text, x, y, width, 20, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
XDanteInterfaceFields::XDanteInterfaceFields()
{
    for (auto* field : { &ipField, &maskField, &gatewayField })
    {
        field->setFont (XLookAndFeel::C_fontSizeLarge);
        field->setMultiLine (false);
    }
}

void XDanteInterfaceFields::XaddListeners (juce::TextEditor::Listener* fieldListener, juce::Button::Listener* switchListener)
{
    for (auto* field : { &ipField, &maskField, &gatewayField })
        field->addListener (fieldListener);

    dhcpToggle.addListener (switchListener);
}

juce::TextEditor& XDanteInterfaceFields::xfield (int index)
{
    return index == 0 ? ipField : index == 1 ? maskField : gatewayField;
}

XIPv4AddressBytes& XDanteInterfaceFields::xcopy (int index)
{
    return index == 0 ? working.ip : index == 1 ? working.mask : working.gateway;
}

namespace DanteNetworkTab
{
    const std::optional<XIPv4AddressBytes>& unitValue (const XDanteInterfaceAddresses& unit, int index)
    {
        return index == 0 ? unit.ip : index == 1 ? unit.mask : unit.gateway;
    }
}

void XDanteInterfaceFields::XshowUnitValues (const XDanteInterfaceAddresses& unit)
{
    for (int i = 0; i < 3; ++i)
    {
        if (const auto& value = DanteNetworkTab::unitValue (unit, i))
        {
            xcopy (i) = *value;
            xfield (i).setText (XUtility::XconvertIpAddressToString (value->data()), juce::dontSendNotification);
        }
    }

    working.dhcp = unit.dhcp;
    dhcpToggle.setToggleState (unit.dhcp, juce::dontSendNotification);
}

void XDanteInterfaceFields::XshowIn (juce::Component& tab, bool shown)
{
    for (auto* control : std::initializer_list<juce::Component*> { &ipField, &maskField, &gatewayField, &dhcpToggle })
    {
        if (shown)
            tab.addAndMakeVisible (control);
        else
        {
            tab.removeChildComponent (control);
            control->setVisible (false);
        }
    }

    if (shown)
        XsetEditing (false);
}

void XDanteInterfaceFields::XsetEditing (bool editing)
{
    dhcpToggle.setEnabled (editing);

    for (auto* field : { &ipField, &maskField, &gatewayField })
        DanteNetworkTab::setFieldEnabled (*field, editing && ! working.dhcp);
}

int XDanteInterfaceFields::XindexOfField (const juce::TextEditor* field) const
{
    return field == &ipField ? 0 : field == &maskField ? 1 : field == &gatewayField ? 2 : -1;
}

bool XDanteInterfaceFields::XreadField (int index, const XDanteInterfaceAddresses& unit)
{
    auto& field = xfield (index);
    auto& copy = xcopy (index);

    if (XUtility::XconvertStringToIPAddress (field.getText(), copy.data()))
        return true;

    XMessageBox::XshowWarningMessage (DanteNetworkTab::message (DanteNetworkTab::invalidAddress));
    copy = DanteNetworkTab::unitValue (unit, index).value_or (XIPv4AddressBytes {});
    field.setText (XUtility::XconvertIpAddressToString (copy.data()), juce::dontSendNotification);
    return false;
}

bool XDanteInterfaceFields::XreadAll (const XDanteInterfaceAddresses& unit)
{
    for (int i = 0; i < 3; ++i)
        if (! XreadField (i, unit))
            return false;

    working.dhcp = dhcpToggle.getToggleState();
    return true;
}

bool XDanteInterfaceFields::XdiffersFrom (const XDanteInterfaceAddresses& unit) const
{
    return working.ip != unit.ip.value_or (XIPv4AddressBytes {}) || working.mask != unit.mask.value_or (XIPv4AddressBytes {})
           || working.gateway != unit.gateway.value_or (XIPv4AddressBytes {}) || working.dhcp != unit.dhcp;
}

void XDanteInterfaceFields::XsetBounds (int x, int top, int width)
{
    ipField.setBounds (x, top, width, 20);
    maskField.setBounds (x, top + 25, width, 20);
    gatewayField.setBounds (x, top + 50, width, 20);
    dhcpToggle.setBounds (x, top + 75, width, 20);
}

//==============================================================================
void XDanteNetworkEdit::XshowButtons (juce::Component& tab, juce::Button& change, juce::Button& apply, juce::Button& cancel, Shown shown)
{
    if (shown == Shown::viewing)
        tab.addAndMakeVisible (change);
    else
        tab.removeChildComponent (&change);

    for (auto* b : { &apply, &cancel })
    {
        if (shown == Shown::editing)
            tab.addAndMakeVisible (b);
        else
            tab.removeChildComponent (b);
    }
}

void XDanteNetworkEdit::XsetEditing (juce::Component& tab, std::span<XDanteInterfaceFields> fields, bool editing, juce::Button& change,
                                     juce::Button& apply, juce::Button& cancel)
{
    for (auto& f : fields)
        f.XsetEditing (editing);

    if (editing && ! fields.empty() && fields.front().ipField.isShowing())
        fields.front().ipField.grabKeyboardFocus();

    XshowButtons (tab, change, apply, cancel, editing ? Shown::editing : Shown::viewing);
}

void XDanteNetworkEdit::XlayoutButtons (int width, int top, juce::Button& change, juce::Button& apply, juce::Button& cancel)
{
    change.setBounds ((width - 150) / 2, top, 150, 25);
    apply.setBounds (width / 2 - 130, top, 80, 25);
    cancel.setBounds (width / 2 + 50, top, 80, 25);
}

bool XDanteNetworkEdit::XconfirmAddressChange (const juce::String& danteName)
{
    using namespace DanteNetworkTab;
    return XMessageBox::XshowOkCancelMessage (message (askSetAddress) + danteName + message (proceed));
}

void XDanteNetworkEdit::XshowAddressChanged()
{
    XMessageBox::XshowInfoMessage (DanteNetworkTab::message (DanteNetworkTab::addressChanged));
}

void XDanteNetworkEdit::XsendThroughUnit (XPelorandPhysicalDevice& unit, const XDanteInterfaceSetting& first, const XDanteInterfaceSetting& second)
{
    if (! unit.XsetDeviceDanteEthernet (first.ip.data(), first.mask.data(), first.gateway.data(), first.dhcp, second.ip.data(),
                                        second.mask.data(), second.gateway.data(), second.dhcp))
    {
        XMessageBox::XshowInfoMessage (DanteNetworkTab::message (DanteNetworkTab::setupFailed));
        return;
    }

    XshowAddressChanged();
    unit.XcleanupAndDisconnectDevice();
}

void XDanteNetworkEdit::XpaintColumnHeading (juce::Graphics& g, int number, int x, int y, int width)
{
    g.setColour (XGUIConstant::C_dialogScreenTextColour);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.drawText (DanteNetworkTab::label (DanteNetworkTab::interfaceHeading) + juce::String (number), x, y, width, 20,
                juce::Justification::centred, true);
}

void XDanteNetworkEdit::XpaintAddressCaptions (juce::Graphics& g, int top)
{
    using namespace DanteNetworkTab;
    XDeviceSetupScreen::XdrawCaption (g, label (ipCaption), 75, top);
    XDeviceSetupScreen::XdrawCaption (g, label (maskCaption), 75, top + 25);
    XDeviceSetupScreen::XdrawCaption (g, label (gatewayCaption), 75, top + 50);
    XDeviceSetupScreen::XdrawCaption (g, label (dhcpCaption), 75, top + 75);
}

//==============================================================================
XDanteDeviceSetupNetworkScreen::XDanteDeviceSetupNetworkScreen()
{
    DanteNetworkTab::setButtonTexts (changeButton, applyButton, cancelButton);
    resetErrorsButton.setButtonText (DanteNetworkTab::label (DanteNetworkTab::resetErrors));

    for (auto& fields : interfaces)
        fields.XaddListeners (this, this);

    for (auto* b : { &changeButton, &applyButton, &cancelButton, &resetErrorsButton })
        b->addListener (this);

    setSize (576, 10);
}

XDanteDeviceSetupNetworkScreen::~XDanteDeviceSetupNetworkScreen()
{
    // While this tab's own leaving steps (the statistics query) still run.
    xunbind();
}

juce::String XDanteDeviceSetupNetworkScreen::XutilisationText (juce::uint32 kbps)
{
    return kbps > 999 ? juce::String (kbps / 1000) + "Mbps" : juce::String (kbps) + "Kbps";
}

int XDanteDeviceSetupNetworkScreen::xshownInterfaces() const
{
    return juce::jlimit (0, (int) interfaces.size(), interfaceCount);
}

XDanteInterfaceAddresses XDanteDeviceSetupNetworkScreen::xunitAddresses (int n) const
{
    auto* unit = xboundUnit();
    return { XBaseDevice::XgetDanteDeviceIp (unit, n), XBaseDevice::XgetDanteDeviceSubnetMask (unit, n),
             XBaseDevice::XgetDanteDeviceGateway (unit, n), XBaseDevice::XgetDanteDeviceDHCP (unit, n) };
}

void XDanteDeviceSetupNetworkScreen::xupdateNetworkDataFromProxy()
{
    if (editing || detailDevice == nullptr || interfaceCount <= 0)
        return;

    for (int n = 0; n < xshownInterfaces(); ++n)
        interfaces[(size_t) n].XshowUnitValues (xunitAddresses (n));
}

void XDanteDeviceSetupNetworkScreen::xshowBoundDevice()
{
    using Shown = XDanteNetworkEdit::Shown;
    const bool bound = detailDevice != nullptr;
    auto* unit = xboundUnit();

    networkBoxShown = statisticsBoxShown = bound;
    interfaceCount = unit != nullptr ? unit->XgetDanteNumOfInterface() : 0;

    // The controls come back read-only: no edit survives a new binding.
    editing = false;

    // Interfaces the unit lacks go unset, so an earlier unit's addresses never reach this one.
    for (int n = xshownInterfaces(); n < (int) interfaces.size(); ++n)
        interfaces[(size_t) n].working = XDanteInterfaceSetting::XunsetInterface();

    xupdateNetworkDataFromProxy();

    for (int n = 0; n < (int) interfaces.size(); ++n)
        interfaces[(size_t) n].XshowIn (*this, bound && n < interfaceCount);

    int height = 10;

    if (bound)
    {
        networkBoxTop = 10;
        statisticsBoxTop = 225;
        XDanteNetworkEdit::XshowButtons (*this, changeButton, applyButton, cancelButton, Shown::viewing);
        addAndMakeVisible (resetErrorsButton);
        height = 340;
    }
    else
    {
        XDanteNetworkEdit::XshowButtons (*this, changeButton, applyButton, cancelButton, Shown::none);
        removeChildComponent (&resetErrorsButton);
        resetErrorsButton.setVisible (false);
    }

    setBounds (0, 0, getWidth(), height);
    resized();
    repaint();
}

void XDanteDeviceSetupNetworkScreen::xresetTab()
{
    editing = false;
}

void XDanteDeviceSetupNetworkScreen::xjoinTabListeners (XDanteConnectionDetailDevice& device)
{
    XDanteDetailSetupScreen::xjoinTabListeners (device);

    if (auto* unit = xdanteUnit())
        unit->XenableDanteIfstatPeriodicQuery (true);
}

void XDanteDeviceSetupNetworkScreen::xleaveTabListeners (XDanteConnectionDetailDevice& device)
{
    XDanteDetailSetupScreen::xleaveTabListeners (device);

    if (auto* unit = device.mappedUnit; unit != nullptr && unit->XisDanteCapable())
        unit->XenableDanteIfstatPeriodicQuery (false);
}

//==============================================================================
void XDanteDeviceSetupNetworkScreen::buttonClicked (juce::Button* button)
{
    if (detailDevice == nullptr)
        return;

    for (auto& fields : interfaces)
    {
        if (button == &fields.dhcpToggle)
        {
            fields.working.dhcp = fields.dhcpToggle.getToggleState();
            fields.XsetEditing (editing);
        }
    }

    if (button == &changeButton)
    {
        editing = true;
        XDanteNetworkEdit::XsetEditing (*this, std::span (interfaces).first ((size_t) xshownInterfaces()), true, changeButton, applyButton, cancelButton);
    }
    else if (button == &cancelButton)
    {
        editing = false;
        xupdateNetworkDataFromProxy();
        xendEditing();
    }
    else if (button == &applyButton)
        xapply();
    else if (button == &resetErrorsButton)
    {
        if (auto* unit = xdanteUnit())
            unit->XsendDeviceIfstatClearError();
    }

    repaint();
}

void XDanteDeviceSetupNetworkScreen::xapply()
{
    auto* unit = xboundUnit();

    if (! XDanteNetworkEdit::XconfirmAddressChange (unit != nullptr ? unit->XgetDanteDeviceName() : juce::String()))
    {
        xendEditing();
        return;
    }

    // A refused text or address set stops here: the unit gets nothing and the edit goes on.
    for (int n = 0; n < xshownInterfaces(); ++n)
        if (! interfaces[(size_t) n].XreadAll (xunitAddresses (n)))
            return;

    for (int n = 0; n < xshownInterfaces(); ++n)
    {
        const auto& w = interfaces[(size_t) n].working;
        juce::String problem;

        if (! XUtility::XvalidateEthernetSetup (w.ip.data(), w.gateway.data(), w.mask.data(), w.dhcp, problem))
        {
            XMessageBox::XshowWarningMessage (problem);
            return;
        }
    }

    xsendToUnit();
    xendEditing();
}

void XDanteDeviceSetupNetworkScreen::xsendToUnit()
{
    auto* unit = xboundUnit();

    if (unit == nullptr)
        return;

    // The statistics stay off until the tab is bound again: the interfaces are about to change.
    if (auto* dante = xdanteUnit())
        dante->XenableDanteIfstatPeriodicQuery (false);

    // A Pelorand-family unit with its Dante module attached takes the addresses through its own
    // network command; a Varnel unit's module and a Dante unit take them through Dante.
    auto* pelorand = dynamic_cast<XPelorandPhysicalDevice*> (unit);

    if (pelorand != nullptr && unit->XgetDanteAuxDeviceProxy() != nullptr
        && dynamic_cast<XVarnelDeviceProxy*> (unit->XgetDeviceProxy()) == nullptr)
    {
        XDanteNetworkEdit::XsendThroughUnit (*pelorand, interfaces[0].working, interfaces[1].working);
        return;
    }

    bool changed = false;

    for (int n = 0; n < xshownInterfaces(); ++n)
    {
        const auto& fields = interfaces[(size_t) n];

        if (! fields.XdiffersFrom (xunitAddresses (n)))
            continue;

        changed = true;

        if (auto* dante = xdanteUnit())
        {
            const auto& w = fields.working;

            if (w.dhcp)
                dante->XconfigDeviceInterfaceDynamic (n);
            else
                dante->XconfigDeviceInterfaceStatic (n, DanteNetworkTab::toNumber (w.ip), DanteNetworkTab::toNumber (w.mask), 0,
                                                     DanteNetworkTab::toNumber (w.gateway));
        }
    }

    if (changed)
        XDanteNetworkEdit::XshowAddressChanged();
}

void XDanteDeviceSetupNetworkScreen::xendEditing()
{
    editing = false;
    XDanteNetworkEdit::XsetEditing (*this, interfaces, false, changeButton, applyButton, cancelButton);
}

void XDanteDeviceSetupNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (detailDevice == nullptr)
        return;

    for (int n = 0; n < xshownInterfaces(); ++n)
    {
        auto& fields = interfaces[(size_t) n];

        if (const int index = fields.XindexOfField (&editor); index >= 0)
            fields.XreadField (index, xunitAddresses (n));
    }
}

//==============================================================================
void XDanteDeviceSetupNetworkScreen::resized()
{
    if (detailDevice == nullptr)
        return;

    const int w = getWidth(), c = (w - 265) / 2;

    for (int n = 0; n < (int) interfaces.size(); ++n)
        interfaces[(size_t) n].XsetBounds (195 + n * c, networkBoxTop + 65, c - 5);

    XDanteNetworkEdit::XlayoutButtons (w, networkBoxTop + 165, changeButton, applyButton, cancelButton);
    resetErrorsButton.setBounds ((w - 150) / 2, statisticsBoxTop + 70, 150, 20);
}

void XDanteDeviceSetupNetworkScreen::paint (juce::Graphics& g)
{
    using namespace DanteNetworkTab;
    XDeviceSetupScreen::XfillBackground (g, g.getClipBounds());

    const int w = getWidth(), c = (w - 265) / 2, y0 = networkBoxTop, y1 = statisticsBoxTop;

    if (networkBoxShown)
    {
        XDeviceSetupScreen::XdrawGroupBox (g, w, y0, networkBoxHeight, label (title));

        for (int n = 0; n < xshownInterfaces(); ++n)
            XDanteNetworkEdit::XpaintColumnHeading (g, n + 1, 195 + n * c, y0 + 20, c - 5);

        XDeviceSetupScreen::XdrawCaption (g, label (macCaption), 75, y0 + 40);
        XDanteNetworkEdit::XpaintAddressCaptions (g, y0 + 65);
    }

    if (statisticsBoxShown)
    {
        XDeviceSetupScreen::XdrawGroupBox (g, w, y1, statisticsBoxHeight, label (statisticsTitle));
        XDeviceSetupScreen::XdrawCaption (g, label (txCaption), 75, y1 + 20);
        XDeviceSetupScreen::XdrawCaption (g, label (rxCaption), 75, y1 + 45);
    }

    if (detailDevice == nullptr)
        return;

    auto* unit = xboundUnit();

    for (int n = 0; n < xshownInterfaces(); ++n)
    {
        const int x = 195 + n * c;
        const auto mac = unit != nullptr ? unit->XgetDanteDeviceMac (n) : std::nullopt;
        drawValue (g, mac.has_value() ? XUtility::XconvertMacAddressToString (mac->data()) : juce::String(), x, y0 + 40, c - 5);

        const auto tx = unit != nullptr ? unit->XgetDanteInterfaceTxUtil (n) : 0u;
        const auto rx = unit != nullptr ? unit->XgetDanteInterfaceRxUtil (n) : 0u;
        const auto txErrors = unit != nullptr ? unit->XgetDanteInterfaceTxError (n) : 0u;
        const auto rxErrors = unit != nullptr ? unit->XgetDanteInterfaceRxError (n) : 0u;
        drawValue (g, XutilisationText (tx) + "  Error: " + juce::String (txErrors), x, y1 + 20, c - 5);
        drawValue (g, XutilisationText (rx) + "  Error : " + juce::String (rxErrors), x, y1 + 45, c - 5);
    }
}

//==============================================================================
XDeviceSetupForceDanteNetworkScreen::XDeviceSetupForceDanteNetworkScreen()
{
    DanteNetworkTab::setButtonTexts (changeButton, applyButton, cancelButton);
    primary.XaddListeners (this, this);

    for (auto* b : { &changeButton, &applyButton, &cancelButton })
        b->addListener (this);

    setSize (576, 80);
}

XDanteInterfaceAddresses XDeviceSetupForceDanteNetworkScreen::xunitAddresses() const
{
    // A unit of the maker answers from its Dante module when attached, else from its own record.
    auto* unit = physicalDevice;

    if (unit == nullptr)
        return {};

    return { unit->XgetDanteDeviceIp (0), unit->XgetDanteDeviceSubnetMask (0), unit->XgetDanteDeviceGateway (0), unit->XgetDanteDeviceDHCP (0) };
}

void XDeviceSetupForceDanteNetworkScreen::xupdateNetworkDataFromProxy()
{
    if (editing || physicalDevice == nullptr)
        return;

    primary.XshowUnitValues (xunitAddresses());
}

void XDeviceSetupForceDanteNetworkScreen::XactivateScreen (XPhysicalDevice* unit)
{
    using Shown = XDanteNetworkEdit::Shown;
    XDeviceSetupScreen::XactivateScreen (unit);

    const bool bound = unit != nullptr;
    boxShown = bound;
    editing = false;

    xupdateNetworkDataFromProxy();
    primary.XshowIn (*this, bound);
    int height = 80;

    if (bound)
    {
        boxTop = 80;
        XDanteNetworkEdit::XshowButtons (*this, changeButton, applyButton, cancelButton, Shown::viewing);
        changeButton.setEnabled (xisBoundDeviceOnline());
        height = 270;
    }
    else
        XDanteNetworkEdit::XshowButtons (*this, changeButton, applyButton, cancelButton, Shown::none);

    setBounds (0, 0, getWidth(), height);
    resized();
    repaint();
}

void XDeviceSetupForceDanteNetworkScreen::XdeActivateScreen()
{
    editing = false;
    XDeviceSetupScreen::XdeActivateScreen();
}


void XDeviceSetupForceDanteNetworkScreen::buttonClicked (juce::Button* button)
{
    if (physicalDevice == nullptr)
        return;

    if (button == &primary.dhcpToggle)
    {
        primary.working.dhcp = primary.dhcpToggle.getToggleState();
        primary.XsetEditing (editing);
    }
    else if (button == &changeButton)
    {
        editing = true;
        XDanteNetworkEdit::XsetEditing (*this, { &primary, 1 }, true, changeButton, applyButton, cancelButton);
    }
    else if (button == &cancelButton)
    {
        editing = false;
        xupdateNetworkDataFromProxy();
        xendEditing();
    }
    else if (button == &applyButton)
        xapply();

    repaint();
}

void XDeviceSetupForceDanteNetworkScreen::xapply()
{
    if (! XDanteNetworkEdit::XconfirmAddressChange (physicalDevice->XgetDanteDeviceName()))
    {
        xendEditing();
        return;
    }

    // A refused text stops here: the unit gets nothing and the edit goes on.
    if (! primary.XreadAll (xunitAddresses()))
        return;

    // No check of the address set: the unit decides.
    if (auto* pelorand = dynamic_cast<XPelorandPhysicalDevice*> (physicalDevice))
        XDanteNetworkEdit::XsendThroughUnit (*pelorand, primary.working, XDanteInterfaceSetting::XunsetInterface());

    xendEditing();
}

void XDeviceSetupForceDanteNetworkScreen::xendEditing()
{
    editing = false;
    XDanteNetworkEdit::XsetEditing (*this, { &primary, 1 }, false, changeButton, applyButton, cancelButton);
}

void XDeviceSetupForceDanteNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (physicalDevice == nullptr)
        return;

    if (const int index = primary.XindexOfField (&editor); index >= 0)
        primary.XreadField (index, xunitAddresses());
}

void XDeviceSetupForceDanteNetworkScreen::resized()
{
    if (! boxShown)
        return;

    const int w = getWidth();
    primary.XsetBounds (195, boxTop + 45, (w - 265) / 2 - 5);
    XDanteNetworkEdit::XlayoutButtons (w, boxTop + 145, changeButton, applyButton, cancelButton);
}

void XDeviceSetupForceDanteNetworkScreen::paint (juce::Graphics& g)
{
    using namespace DanteNetworkTab;
    XDeviceSetupScreen::XfillBackground (g, g.getClipBounds());

    const int w = getWidth(), y = boxTop;

    if (boxShown)
        XDeviceSetupScreen::XdrawGroupBox (g, w, y, forceBoxHeight, label (title));

    g.setColour (juce::Colours::red);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.drawFittedText (label (forceNote), 50, 20, w - 100, 50, juce::Justification::centred, 10);

    if (! boxShown)
        return;

    XDanteNetworkEdit::XpaintColumnHeading (g, 1, 195, y + 20, (w - 265) / 2 - 5);
    XDanteNetworkEdit::XpaintAddressCaptions (g, y + 45);
}
