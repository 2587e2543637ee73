#include "dialogs/setup/XDeviceSetupNetworkScreen.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/XNetworkInterfaceSelectionDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XVarnelDeviceID.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XSystemSetting.h"
#include "services/XTimeZone.h"
#include "services/XTooltips.h"
#include "services/XUtility.h"

#include <cstring>

namespace NetworkTab
{
    // Label rows.
    constexpr int networkTitle = 229, timeTitle = 685, testTitle = 230, ipCaption = 22, maskCaption = 231, gatewayCaption = 232,
                  dhcpCaption = 233, dnsCaption = 686, ntpCaption = 687, zoneCaption = 688, customZoneCaption = 689,
                  daylightCaption = 690, clockCaption = 350, changeNetwork = 228, changeTime = 691, apply = 225, cancel = 80,
                  tcpTest = 226, udpTest = 227, start = 770, stop = 771, statistic = 772, totalSent = 767, failed = 768,
                  responseTime = 769, interfaceTitle = 206;

    // Message rows.
    constexpr int invalidAddress = 53, setupDone = 54, setupFailed = 55, timeZoneDone = 486, testUnavailable = 59,
                  chooseInterface = 366, noInterface = 365;

    // Tooltip rows.
    constexpr int noNetworkSetup = 177, clockNotSynchronised = 31;

    /** The message row of each test state (idle, running, passed, failed). */
    constexpr int testStateMessage[] = { 56, 60, 57, 58 };

    constexpr const char* histogramLabels[] = { "1", "2", "3", "5", "10", "20", "30", "50", "100", "500", "1000", "2000" };

    constexpr int networkHeight = 180, timeHeight = 205, testHeight = 240;

    const juce::String& label (int row) { return XLabelText::XgetLabel (row); }
    const juce::String& message (int row) { return XLiteral::XgetLiteral (row); }

    const juce::String& zoneCell (int row, int column) { return XTimeZone::XgetCell (row, column); }

    void setFieldEnabled (juce::TextEditor& field, bool enabled)
    {
        field.setEnabled (enabled);
        field.setColour (juce::TextEditor::backgroundColourId, enabled ? XGUIConstant::C_fieldEnabledColour : XGUIConstant::C_fieldDisabledColour);
    }

    void show (juce::Component& parent, juce::Component& child, bool shown)
    {
        if (shown)
            parent.addAndMakeVisible (child);
        else
        {
            parent.removeChildComponent (&child);
            child.setVisible (false);
        }
    }
}

XDeviceSetupNetworkScreen::XDeviceSetupNetworkScreen()
{
    using namespace NetworkTab;

    for (auto* field : { &ipField, &maskField, &gatewayField, &networkDNSField, &timeDNSField, &customTimeZoneField })
    {
        field->setFont (XLookAndFeel::C_fontSizeLarge);
        field->setMultiLine (false);
        field->addListener (this);
    }

    changeNetworkButton.setButtonText (label (changeNetwork));
    networkApplyButton.setButtonText (label (apply));
    networkCancelButton.setButtonText (label (cancel));
    changeTimeButton.setButtonText (label (changeTime));
    timeApplyButton.setButtonText (label (apply));
    timeCancelButton.setButtonText (label (cancel));
    tcpTestButton.setButtonText (label (tcpTest));
    udpTestButton.setButtonText (label (udpTest));
    xsetStatisticButtonText();

    for (auto* b : std::initializer_list<juce::Button*> { &dhcpSwitch, &ntpSwitch, &changeNetworkButton, &networkApplyButton,
                                                          &networkCancelButton, &changeTimeButton, &timeApplyButton, &timeCancelButton,
                                                          &tcpTestButton, &udpTestButton, &statisticButton })
        b->addListener (this);

    // Only shows what the zone rule says.
    daylightSavingSwitch.setEnabled (false);

    for (int row = 0; row < XTimeZone::C_numberOfRows; ++row)
        timeZoneBox.addItem (zoneCell (row, 0), row + 1);

    timeZoneBox.addListener (this);
    setSize (576, 10);
}

XDeviceSetupNetworkScreen::~XDeviceSetupNetworkScreen()
{
    XModalDialog::C_callbackListener.remove (this);
    xleaveClockProxy();
    stopTimer();
}

//==============================================================================
bool XDeviceSetupNetworkScreen::xisMakerNetworkUnit() const
{
    return dynamic_cast<XPelorandPhysicalDevice*> (physicalDevice) != nullptr;
}

XPelorandDeviceProxy* XDeviceSetupNetworkScreen::xpelorandProxy() const
{
    return dynamic_cast<XPelorandDeviceProxy*> (xboundProxy());
}

std::optional<XIPv4AddressBytes> XDeviceSetupNetworkScreen::xunitDNS() const
{
    return XPelorandPhysicalDevice::XgetDeviceDNSIP (xboundProxy());
}

void XDeviceSetupNetworkScreen::xleaveClockProxy()
{
    if (clockProxy != nullptr)
        clockProxy->removeActionListener (this);

    clockProxy = nullptr;
}

void XDeviceSetupNetworkScreen::xsetTestButtonsEnabled (bool enabled)
{
    for (auto* b : { &tcpTestButton, &udpTestButton, &statisticButton })
        b->setEnabled (enabled);
}

void XDeviceSetupNetworkScreen::xsetStatisticButtonText()
{
    using namespace NetworkTab;
    statisticButton.setButtonText (label (statisticRunning ? stop : start) + label (statistic));
}

//==============================================================================
void XDeviceSetupNetworkScreen::XactivateScreen (XPhysicalDevice* unit)
{
    using namespace NetworkTab;
    xleaveClockProxy();
    XDeviceSetupScreen::XactivateScreen (unit);

    const bool makerUnit = xisMakerNetworkUnit();
    varnelUnit = dynamic_cast<XVarnelPhysicalDevice*> (unit) != nullptr;
    clockProxy = dynamic_cast<XVarnelDSPDeviceProxy*> (xboundProxy());

    if (clockProxy != nullptr)
        clockProxy->addActionListener (this);

    networkEditing = timeEditing = false;

    auto* pelorand = xpelorandProxy();
    auto* definition = pelorand != nullptr ? pelorand->XgetDeviceDefinitionCache() : nullptr;
    networkGroupShown = makerUnit;
    timeGroupShown = makerUnit && definition != nullptr && definition->CHECK_CLOCK;
    testGroupShown = makerUnit && definition != nullptr && definition->NET_TEST;
    networkSetupAllowed = makerUnit && definition != nullptr && definition->SET_NET;
    const bool online = xisBoundDeviceOnline();
    int y = 10;

    for (auto* c : std::initializer_list<juce::Component*> { &ipField, &maskField, &gatewayField, &dhcpSwitch, &changeNetworkButton })
        show (*this, *c, networkGroupShown);

    show (*this, networkDNSField, networkGroupShown && varnelUnit);
    show (*this, networkApplyButton, false);
    show (*this, networkCancelButton, false);

    if (networkGroupShown)
    {
        networkGroupTop = y;
        xupdateNetworkDataFromProxy();

        for (auto* field : { &ipField, &maskField, &gatewayField, &networkDNSField })
            setFieldEnabled (*field, false);

        dhcpSwitch.setEnabled (false);
        changeNetworkButton.setEnabled (online && networkSetupAllowed);
        changeNetworkButton.setTooltip (networkSetupAllowed ? juce::String() : XTooltips::XgetTooltip (noNetworkSetup));
        y = 200;
    }

    for (auto* c : std::initializer_list<juce::Component*> { &ntpSwitch, &timeZoneBox, &customTimeZoneField, &daylightSavingSwitch, &changeTimeButton })
        show (*this, *c, timeGroupShown);

    show (*this, timeDNSField, timeGroupShown && ! varnelUnit);
    show (*this, timeApplyButton, false);
    show (*this, timeCancelButton, false);

    if (timeGroupShown)
    {
        timeGroupTop = y;
        xupdateTimeDataFromProxy();
        setFieldEnabled (timeDNSField, false);
        ntpSwitch.setEnabled (false);
        timeZoneBox.setEnabled (false);
        timeZoneBox.setColour (juce::ComboBox::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
        setFieldEnabled (customTimeZoneField, false);
        changeTimeButton.setEnabled (online);
        y += 215;
    }

    for (auto* b : { &tcpTestButton, &udpTestButton, &statisticButton })
        show (*this, *b, testGroupShown);

    if (testGroupShown)
    {
        testGroupTop = y;
        xsetTestButtonsEnabled (online);
        statisticRunning = false;
        xsetStatisticButtonText();
        y += 250;
    }

    startTimer (1000);
    setBounds (0, 0, getWidth(), y);
    resized();
    repaint();
}

void XDeviceSetupNetworkScreen::XdeActivateScreen()
{
    XDeviceSetupScreen::XdeActivateScreen();
    xleaveClockProxy();
    stopTimer();
}

void XDeviceSetupNetworkScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    xupdateNetworkDataFromProxy();
    xupdateTimeDataFromProxy();
}

void XDeviceSetupNetworkScreen::actionListenerCallback (const juce::String& text)
{
    if (text == XBaseProxy::C_actionText[C_proxyActionClockRead])
        repaint();
}

void XDeviceSetupNetworkScreen::timerCallback()
{
    if (clockProxy != nullptr)
        clockProxy->XprocessRemoteCommand (0, C_proxyCommandReadClock, {});
}

//==============================================================================
void XDeviceSetupNetworkScreen::xupdateNetworkDataFromProxy()
{
    if (networkEditing || ! xisMakerNetworkUnit())
        return;

    auto* proxy = xboundProxy();
    const auto read = [] (std::optional<XIPv4AddressBytes> a, unsigned char* to) { std::memcpy (to, a.value_or (XIPv4AddressBytes {}).data(), 4); };
    read (proxy != nullptr ? proxy->XgetDeviceIPAddress() : std::nullopt, ipAddress);
    read (proxy != nullptr ? proxy->XgetDeviceSubnetMaskAddress() : std::nullopt, subnetMask);
    read (proxy != nullptr ? proxy->XgetDeviceGatewayAddress() : std::nullopt, gateway);
    dhcp = proxy != nullptr && proxy->XgetDeviceDHCPEnableFlag();

    ipField.setText (XUtility::XconvertIpAddressToString (ipAddress), juce::dontSendNotification);
    maskField.setText (XUtility::XconvertIpAddressToString (subnetMask), juce::dontSendNotification);
    gatewayField.setText (XUtility::XconvertIpAddressToString (gateway), juce::dontSendNotification);
    dhcpSwitch.setToggleState (dhcp, juce::dontSendNotification);

    if (varnelUnit)
        if (const auto dns = xunitDNS())
        {
            std::memcpy (dnsAddress, dns->data(), 4);
            networkDNSField.setText (XUtility::XconvertIpAddressToString (dnsAddress), juce::dontSendNotification);
        }
}

void XDeviceSetupNetworkScreen::xupdateTimeDataFromProxy()
{
    using namespace NetworkTab;

    if (timeEditing || ! xisMakerNetworkUnit())
        return;

    auto* pelorand = xpelorandProxy();

    if (! varnelUnit)
        std::memcpy (dnsAddress, xunitDNS().value_or (XIPv4AddressBytes {}).data(), 4);

    ntp = pelorand != nullptr && pelorand->XgetDeviceNTPEnabled();
    const auto unitZone = pelorand != nullptr ? pelorand->XgetDeviceTimeZone() : juce::String();

    timeZoneIndex = 0;

    if (unitZone.isNotEmpty())
        for (int row = 1; row < XTimeZone::C_numberOfRows; ++row)
            if (zoneCell (row, 2) == unitZone)
            {
                timeZoneIndex = row;
                break;
            }

    // A rule of no row is the unit's own custom rule: shown and kept, so that an Apply of the
    // other time settings sends it back as it was.
    timeZoneText = timeZoneIndex == 0 ? unitZone : zoneCell (timeZoneIndex, 2);

    if (! varnelUnit)
        timeDNSField.setText (XUtility::XconvertIpAddressToString (dnsAddress), juce::dontSendNotification);

    ntpSwitch.setToggleState (ntp, juce::dontSendNotification);
    timeZoneBox.setSelectedId (timeZoneIndex + 1, juce::sendNotificationAsync);
    customTimeZoneField.setText (timeZoneText, juce::dontSendNotification);
    daylightSavingSwitch.setToggleState (daylightSaving, juce::dontSendNotification);
}

void XDeviceSetupNetworkScreen::xsetNetworkEditorEnableState (bool)
{
    using namespace NetworkTab;

    for (auto* field : { &ipField, &maskField, &gatewayField })
        setFieldEnabled (*field, ! dhcp);

    dhcpSwitch.setEnabled (true);
    setFieldEnabled (networkDNSField, true);
}

void XDeviceSetupNetworkScreen::xsetTimeEditorEnableState (bool enabled)
{
    using namespace NetworkTab;
    setFieldEnabled (timeDNSField, enabled);
    ntpSwitch.setEnabled (enabled);
    timeZoneBox.setEnabled (enabled);
    timeZoneBox.setColour (juce::ComboBox::backgroundColourId, enabled ? XGUIConstant::C_fieldEnabledColour : XGUIConstant::C_fieldDisabledColour);
    setFieldEnabled (customTimeZoneField, enabled && timeZoneIndex == 0);
}

void XDeviceSetupNetworkScreen::xtakeTimeZoneChoice()
{
    using namespace NetworkTab;
    timeZoneIndex = timeZoneBox.getSelectedId() - 1;

    if (timeZoneIndex <= 0)
    {
        timeZoneIndex = juce::jmax (0, timeZoneIndex);
        timeZoneText = customTimeZoneField.getText();
        daylightSaving = false;
        return;
    }

    const bool inTable = timeZoneIndex < XTimeZone::C_numberOfRows;
    timeZoneText = inTable ? zoneCell (timeZoneIndex, 2) : juce::String();
    daylightSaving = inTable && zoneCell (timeZoneIndex, 1) == "true";
}

void XDeviceSetupNetworkScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &timeZoneBox)
        return;

    xtakeTimeZoneChoice();

    if (timeZoneIndex != 0)
        customTimeZoneField.setText (timeZoneText, juce::dontSendNotification);

    daylightSavingSwitch.setToggleState (daylightSaving, juce::dontSendNotification);
    xsetTimeEditorEnableState (timeEditing);
}

bool XDeviceSetupNetworkScreen::xobtainTimeSettingFromUI()
{
    if (xisMakerNetworkUnit() && ! varnelUnit
        && ! xparseAddressField (timeDNSField, dnsAddress, xunitDNS().value_or (XIPv4AddressBytes {})))
        return false;

    ntp = ntpSwitch.getToggleState();
    xtakeTimeZoneChoice();
    return true;
}

bool XDeviceSetupNetworkScreen::xparseAddressField (juce::TextEditor& field, unsigned char* copy, std::optional<XIPv4AddressBytes> unitValue)
{
    if (XUtility::XconvertStringToIPAddress (field.getText(), copy))
        return true;

    XMessageBox::XshowWarningMessage (NetworkTab::message (NetworkTab::invalidAddress));

    std::memcpy (copy, unitValue.value_or (XIPv4AddressBytes {}).data(), 4);
    field.setText (XUtility::XconvertIpAddressToString (copy), juce::dontSendNotification);
    return false;
}

//==============================================================================
void XDeviceSetupNetworkScreen::buttonClicked (juce::Button* button)
{
    if (button == &changeNetworkButton)
    {
        networkEditing = true;
        xsetNetworkEditorEnableState (true);

        if (isShowing())
            ipField.grabKeyboardFocus();

        removeChildComponent (&changeNetworkButton);
        addAndMakeVisible (networkApplyButton);
        addAndMakeVisible (networkCancelButton);
        xsetTestButtonsEnabled (false);
    }
    else if (button == &dhcpSwitch)
    {
        dhcp = dhcpSwitch.getToggleState();
        xsetNetworkEditorEnableState (true);
    }
    else if (button == &networkApplyButton)
        xapplyNetwork();
    else if (button == &networkCancelButton)
    {
        networkEditing = false;
        xupdateNetworkDataFromProxy();
        xleaveNetworkEdit();
    }
    else if (button == &changeTimeButton)
    {
        timeEditing = true;
        xsetTimeEditorEnableState (true);

        if (! varnelUnit && isShowing())
            timeDNSField.grabKeyboardFocus();

        removeChildComponent (&changeTimeButton);
        addAndMakeVisible (timeApplyButton);
        addAndMakeVisible (timeCancelButton);
        xsetTestButtonsEnabled (false);
    }
    else if (button == &timeApplyButton)
        xapplyTime();
    else if (button == &timeCancelButton)
    {
        timeEditing = false;
        xupdateTimeDataFromProxy();
        xleaveTimeEdit();
    }
    else if (xisMakerNetworkUnit())
    {
        if (button == &tcpTestButton)
            XPelorandPhysicalDevice::XperformTCPTest (xboundProxy());
        else if (button == &udpTestButton)
            XPelorandPhysicalDevice::XperformUDPTest (xboundProxy());
        else if (button == &statisticButton)
            xstartOrStopStatistic();
    }

    repaint();
}

void XDeviceSetupNetworkScreen::xapplyNetwork()
{
    auto* unit = dynamic_cast<XPelorandPhysicalDevice*> (physicalDevice);
    auto* proxy = xboundProxy();

    if (unit != nullptr && proxy != nullptr)
    {
        const bool parsed = xparseAddressField (ipField, ipAddress, proxy->XgetDeviceIPAddress())
                            && xparseAddressField (maskField, subnetMask, proxy->XgetDeviceSubnetMaskAddress())
                            && xparseAddressField (gatewayField, gateway, proxy->XgetDeviceGatewayAddress());

        if (parsed)
        {
            dhcp = dhcpSwitch.getToggleState();

            if (varnelUnit && ! xparseAddressField (networkDNSField, dnsAddress, xunitDNS()))
            {
                xleaveNetworkEdit();
                return;
            }

            juce::String problem;

            // A refused combination keeps the edit going, so the user can mend it.
            if (! XUtility::XvalidateEthernetSetup (ipAddress, gateway, subnetMask, dhcp, problem))
            {
                XMessageBox::XshowWarningMessage (problem);
                return;
            }

            if (unit->XsetDeviceEthernet (ipAddress, subnetMask, gateway, dhcp, dnsAddress))
                XMessageBox::XshowInfoMessage (NetworkTab::message (NetworkTab::setupDone));
            else
            {
                XMessageBox::XshowInfoMessage (NetworkTab::message (NetworkTab::setupFailed));
                networkEditing = false;
                xupdateNetworkDataFromProxy();
            }
        }
    }

    xleaveNetworkEdit();
}

void XDeviceSetupNetworkScreen::xleaveNetworkEdit()
{
    networkEditing = false;

    for (auto* field : { &ipField, &maskField, &gatewayField, &networkDNSField })
        NetworkTab::setFieldEnabled (*field, false);

    dhcpSwitch.setEnabled (false);

    if (networkGroupShown)
        addAndMakeVisible (changeNetworkButton);

    removeChildComponent (&networkApplyButton);
    removeChildComponent (&networkCancelButton);
    xsetTestButtonsEnabled (true);
    repaint();
}

void XDeviceSetupNetworkScreen::xapplyTime()
{
    using namespace NetworkTab;
    auto* unit = dynamic_cast<XPelorandPhysicalDevice*> (physicalDevice);

    if (unit != nullptr && xobtainTimeSettingFromUI())
    {
        // An empty rule would clear the unit's zone: nothing is sent and the edit stays open.
        if (timeZoneText.trim().isEmpty())
        {
            XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (XMessageRow::timeZoneEmpty));
            return;
        }

        // The daylight-saving flag is not sent: it follows from the zone rule.
        const bool sent = (varnelUnit || unit->XsetDeviceDNS (dnsAddress))
                          && XPelorandPhysicalDevice::XsetTimeZone (xboundProxy(), ntp, timeZoneText);

        if (sent)
            XMessageBox::XshowInfoMessage (message (timeZoneDone));
        else
        {
            XMessageBox::XshowInfoMessage (message (setupFailed));
            timeEditing = false;
            xupdateTimeDataFromProxy();
        }
    }

    xleaveTimeEdit();
}

void XDeviceSetupNetworkScreen::xleaveTimeEdit()
{
    timeEditing = false;
    xsetTimeEditorEnableState (false);

    if (timeGroupShown)
        addAndMakeVisible (changeTimeButton);

    removeChildComponent (&timeApplyButton);
    removeChildComponent (&timeCancelButton);
    xsetTestButtonsEnabled (true);
    repaint();
}

void XDeviceSetupNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    auto* proxy = xboundProxy();

    if (! xisMakerNetworkUnit() || proxy == nullptr)
        return;

    if (&field == &ipField)
        xparseAddressField (field, ipAddress, proxy->XgetDeviceIPAddress());
    else if (&field == &maskField)
        xparseAddressField (field, subnetMask, proxy->XgetDeviceSubnetMaskAddress());
    else if (&field == &gatewayField)
        xparseAddressField (field, gateway, proxy->XgetDeviceGatewayAddress());
    else if (&field == &networkDNSField || &field == &timeDNSField)
        xparseAddressField (field, dnsAddress, xunitDNS());
}

//==============================================================================
void XDeviceSetupNetworkScreen::xstartOrStopStatistic()
{
    using namespace NetworkTab;

    if (statisticRunning)
    {
        statisticRunning = false;
        XPelorandPhysicalDevice::XperformUDPLoopTestStop (xboundProxy());
    }
    else
    {
        interfaceList = XSystemSetting::C_Singleton.localInterfaces;

        if (interfaceList.isEmpty())
            return;

        if (interfaceList.size() == 1)
        {
            statisticRunning = true;
            XPelorandPhysicalDevice::XperformUDPLoopTestStart (xboundProxy(), interfaceList[0]);
        }
        else
        {
            auto* dialog = XNetworkInterfaceSelectionDialog::XgetInstance();
            dialog->XsetSelectionStringArray (message (chooseInterface), interfaceList);
            XModalDialog::XaddDialogResultListener (this);
            XModalDialog::XdisplayModalDialog (dialog, label (interfaceTitle), true, false, C_interfaceDialogID);
        }
    }

    xsetStatisticButtonText();
}

void XDeviceSetupNetworkScreen::XmodalDialogResultCallback (int dialogID, int result)
{
    using namespace NetworkTab;

    // Called while the listener list is being walked: leaving it later is safe.
    XModalDialog::C_callbackListener.remove (this);

    if (dialogID != C_interfaceDialogID)
        return;

    if (result <= 0 || result > interfaceList.size())
    {
        XMessageBox::XshowInfoMessage (message (noInterface));
        return;
    }

    // The unit may have gone while the dialog was open.
    if (! xisMakerNetworkUnit())
        return;

    statisticRunning = true;
    XPelorandPhysicalDevice::XperformUDPLoopTestStart (xboundProxy(), interfaceList[result - 1]);
    xsetStatisticButtonText();
    repaint();
}

//==============================================================================
void XDeviceSetupNetworkScreen::resized()
{
    const int w = getWidth();
    const auto place = [w] (juce::Component& c, int top, int row) { c.setBounds (195, top + row, w - 265, 20); };
    const auto placeButtons = [w] (juce::Component& change, juce::Component& apply, juce::Component& cancel, int y)
    {
        change.setBounds ((w - 150) / 2, y, 150, 25);
        apply.setBounds (w / 2 - 130, y, 80, 25);
        cancel.setBounds (w / 2 + 50, y, 80, 25);
    };

    if (networkGroupShown)
    {
        const int t = networkGroupTop;
        place (ipField, t, 20);
        place (maskField, t, 45);
        place (gatewayField, t, 70);
        place (dhcpSwitch, t, 95);
        place (networkDNSField, t, 120);
        placeButtons (changeNetworkButton, networkApplyButton, networkCancelButton, t + 145);
    }

    if (timeGroupShown)
    {
        const int t = timeGroupTop;
        place (timeDNSField, t, 45);
        place (ntpSwitch, t, 70);
        place (timeZoneBox, t, 95);
        place (customTimeZoneField, t, 120);
        place (daylightSavingSwitch, t, 145);
        placeButtons (changeTimeButton, timeApplyButton, timeCancelButton, t + 170);
    }

    if (testGroupShown)
    {
        const int t = testGroupTop;
        tcpTestButton.setBounds (75, t + 20, 100, 20);
        udpTestButton.setBounds (75, t + 45, 100, 20);
        statisticButton.setBounds (75, t + 70, 100, 20);
    }
}

void XDeviceSetupNetworkScreen::paint (juce::Graphics& g)
{
    using namespace NetworkTab;
    XfillBackground (g, g.getClipBounds());
    const int w = getWidth();

    if (networkGroupShown)
    {
        const int t = networkGroupTop;
        XdrawGroupBox (g, w, t, networkHeight, label (networkTitle));
        XdrawCaption (g, label (ipCaption), 75, t + 20);
        XdrawCaption (g, label (maskCaption), 75, t + 45);
        XdrawCaption (g, label (gatewayCaption), 75, t + 70);
        XdrawCaption (g, label (dhcpCaption), 75, t + 95);

        if (varnelUnit)
            XdrawCaption (g, label (dnsCaption), 75, t + 120);
    }

    if (timeGroupShown)
    {
        const int t = timeGroupTop;
        XdrawGroupBox (g, w, t, timeHeight, label (timeTitle));

        if (clockProxy != nullptr)
            XdrawCaption (g, label (clockCaption), 75, t + 20);

        if (! varnelUnit)
            XdrawCaption (g, label (dnsCaption), 75, t + 45);

        XdrawCaption (g, label (ntpCaption), 75, t + 70);
        XdrawCaption (g, label (zoneCaption), 75, t + 95);
        XdrawCaption (g, label (customZoneCaption), 75, t + 120);
        XdrawCaption (g, label (daylightCaption), 75, t + 145);
    }

    if (testGroupShown)
        XdrawGroupBox (g, w, testGroupTop, testHeight, label (testTitle));

    if (physicalDevice == nullptr)
        return;

    if (timeGroupShown && clockProxy != nullptr)
    {
        const auto clock = XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (clockProxy, juce::String(),
                                                                            [] (const XVarnelDeviceID& r) { return r.realTimeClockText; });
        bool ahead = false;
        const bool inStep = XUtility::XvalidateTimeWithSystemClock (clock, ahead);
        g.setFont (XLookAndFeel::C_fontSizeLarge);
        g.setColour (inStep ? XGUIConstant::C_dialogScreenTextColour : juce::Colours::red);
        g.drawText (inStep ? clock : clock + " (" + XTooltips::XgetTooltip (clockNotSynchronised) + ")", 195, timeGroupTop + 20, w - 265, 20,
                    juce::Justification::centredLeft, true);
    }

    if (! testGroupShown)
        return;

    auto* pelorand = xisMakerNetworkUnit() ? xpelorandProxy() : nullptr;
    const auto testText = [&] (int state)
    {
        return message (pelorand != nullptr && state >= 0 && state < 4 ? testStateMessage[state] : testUnavailable);
    };

    XdrawCaption (g, testText (pelorand != nullptr ? pelorand->XgetTCPTestState() : -1), 195, testGroupTop + 20, w - 265);
    XdrawCaption (g, testText (pelorand != nullptr ? pelorand->XgetUDPTestState() : -1), 195, testGroupTop + 45, w - 265);

    if (statisticRunning && pelorand != nullptr)
        xpaintStatistic (g, *pelorand, w);
}

void XDeviceSetupNetworkScreen::xpaintStatistic (juce::Graphics& g, XPelorandDeviceProxy& proxy, int w)
{
    using namespace NetworkTab;
    const int t = testGroupTop;
    const int total = proxy.XgetUDPTestsSent();
    const auto counts = proxy.XgetResponseHistogram();

    XdrawCaption (g, label (totalSent) + juce::String (total) + "      " + label (failed) + " : " + juce::String (proxy.XgetUDPTestsLost()),
                  195, t + 70, w - 265);

    g.setColour (juce::Colours::white);
    g.fillRect (195, t + 95, w - 265, 115);
    g.setColour (juce::Colours::black);
    g.drawRect (195, t + 95, w - 265, 115, 1);

    g.setFont (XLookAndFeel::C_fontSizeSmall);
    g.setColour (XGUIConstant::C_dialogScreenTextColour);
    g.drawText (label (responseTime), 75, t + 210, 120, 20, juce::Justification::centredRight, true);

    const int step = (w - 265) / XPelorandDeviceProxy::C_histogramSize;

    for (int k = 0; k < XPelorandDeviceProxy::C_histogramSize; ++k)
    {
        const bool failedColumn = k >= 12;
        g.setColour (failedColumn ? juce::Colours::red : XGUIConstant::C_dialogScreenTextColour);
        g.setFont (XLookAndFeel::C_fontSizeSmall);
        g.drawText (failedColumn ? label (failed) : juce::String (histogramLabels[k]), 195 + k * step, t + 210, step, 20,
                    juce::Justification::centred, true);

        // Nothing sent yet: no bars (and no division by zero).
        const int c = counts[(size_t) k];

        if (total <= 0)
            continue;

        const int h = (int) ((juce::int64) c * 98 / total);
        const auto colour = k <= 9 ? juce::Colours::lightblue : juce::Colours::red;
        g.setColour (colour);
        g.fillRect (196 + k * step, t + 209 - h, step - 2, h);

        if (c >= 1)
            g.drawText (juce::String ((double) c * 100.0 / total, 1) + "%", 196 + k * step, t + 194 - h, step, 20, juce::Justification::centred);
    }
}
