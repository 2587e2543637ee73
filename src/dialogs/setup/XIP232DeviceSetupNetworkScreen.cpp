#include "dialogs/setup/XIP232DeviceSetupNetworkScreen.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XUtility.h"

#include <cstring>

namespace IP232NetworkTab
{
    // Label rows.
    constexpr int groupTitle = 604, change = 228, apply = 225, cancel = 80;
    constexpr int captions[] = { 22, 612, 231, 232 };

    // Message rows.
    constexpr int invalidAddress = 53, setupDone = 54, setupFailed = 55;

    const juce::String& label (int row) { return XLabelText::XgetLabel (row); }
}

//==============================================================================
XIP232DeviceID::Ptr IP232Setup::XcopyRecordOf (const XDeviceProxy* proxy)
{
    if (proxy == nullptr)
        return nullptr;

    const juce::ScopedLock lock (proxy->XgetStateLock());
    auto* record = dynamic_cast<XIP232DeviceID*> (proxy->XgetDeviceIDObject());

    if (record == nullptr)
        return nullptr;

    XIP232DeviceID::Ptr copy (new XIP232DeviceID());
    copy->XcopyFromIDObject (record, false);
    return copy;
}

std::optional<juce::uint16> IP232Setup::XreadPort (const juce::String& text)
{
    // As atoi reads it: "80x" is 80, "abc" is 0. Long digit runs are capped so that nothing
    // overflows; they are out of range anyway.
    auto s = text.trimStart();
    bool negative = false;

    if (s.startsWithChar ('+') || s.startsWithChar ('-'))
    {
        negative = s.startsWithChar ('-');
        s = s.substring (1);
    }

    juce::int64 value = 0;

    for (auto c : s)
    {
        if (c < '0' || c > '9')
            break;

        value = juce::jmin<juce::int64> (value * 10 + (c - '0'), 1000000);
    }

    if (negative || value < 1 || value > 65535)
        return std::nullopt;

    return (juce::uint16) value;
}

void IP232Setup::XwarnInvalidAddress()
{
    XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (IP232NetworkTab::invalidAddress));
}

bool IP232Setup::XsendConfiguration (XPhysicalDevice* unit, XIP232DeviceID* configuration, std::function<void()> showUnit)
{
    const auto sendEnded = [showUnit = std::move (showUnit)] (bool sent)
    {
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (sent ? IP232NetworkTab::setupDone : IP232NetworkTab::setupFailed));

        if (! sent && showUnit != nullptr)
            showUnit();
    };

    const bool started = unit != nullptr && XIP232PhysicalDevice::XconfigIP232Device (unit->XgetDeviceProxy(), configuration, sendEnded);

    if (! started)
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (IP232NetworkTab::setupFailed));

    return started;
}

//==============================================================================
XIP232DeviceSetupNetworkScreen::XIP232DeviceSetupNetworkScreen()
{
    using namespace IP232NetworkTab;

    for (auto& field : fields)
    {
        field.setFont (XLookAndFeel::C_fontSizeLarge);
        field.setMultiLine (false);
        field.addListener (this);
    }

    changeButton.setButtonText (label (change));
    applyButton.setButtonText (label (apply));
    cancelButton.setButtonText (label (cancel));

    for (auto* b : { &changeButton, &applyButton, &cancelButton })
        b->addListener (this);
}

void XIP232DeviceSetupNetworkScreen::XactivateScreen (XPhysicalDevice* unit)
{
    XDeviceSetupScreen::XactivateScreen (unit);

    if (auto copy = IP232Setup::XcopyRecordOf (xboundProxy()))
        workingCopy = copy;

    editing = false;
    groupShown = dynamic_cast<XIP232PhysicalDevice*> (unit) != nullptr;

    if (groupShown)
    {
        groupTop = 10;

        for (auto& field : fields)
            addAndMakeVisible (field);

        xupdateNetworkDataFromProxy();
        xendEdit();
        changeButton.setEnabled (xisBoundDeviceOnline());
        setBounds (0, 0, getWidth(), 175);
    }
    else
    {
        for (auto& field : fields)
        {
            removeChildComponent (&field);
            field.setVisible (false);
        }

        for (auto* b : { &changeButton, &applyButton, &cancelButton })
            removeChildComponent (b);

        setBounds (0, 0, getWidth(), 10);
    }

    resized();
    repaint();
}

void XIP232DeviceSetupNetworkScreen::XdeActivateScreen()
{
    XDeviceSetupScreen::XdeActivateScreen();
    workingCopy = nullptr;
}

std::array<unsigned char, 4> XIP232DeviceSetupNetworkScreen::xunitAddress (Field field) const
{
    auto* proxy = xboundProxy();
    std::optional<XIPv4AddressBytes> address;

    if (proxy != nullptr)
        address = field == ipField ? proxy->XgetDeviceIPAddress() : field == maskField ? proxy->XgetDeviceSubnetMaskAddress()
                                                                                      : proxy->XgetDeviceGatewayAddress();

    return address.value_or (XIPv4AddressBytes {});
}

void XIP232DeviceSetupNetworkScreen::xupdateNetworkDataFromProxy()
{
    if (editing || dynamic_cast<XIP232PhysicalDevice*> (physicalDevice) == nullptr)
        return;

    std::memcpy (pendingIP, xunitAddress (ipField).data(), 4);
    std::memcpy (pendingMask, xunitAddress (maskField).data(), 4);
    std::memcpy (pendingGateway, xunitAddress (gatewayField).data(), 4);
    pendingPort = XPhysicalDevice::XreadIdentity<XIP232DeviceID> (dynamic_cast<XIP232DeviceProxy*> (xboundProxy()), (juce::uint16) 0,
                                                                  [] (const XIP232DeviceID& r) { return (juce::uint16) r.devicePort; });

    fields[ipField].setText (XUtility::XconvertIpAddressToString (pendingIP), juce::sendNotification);
    fields[portField].setText (juce::String (pendingPort), juce::sendNotification);
    fields[maskField].setText (XUtility::XconvertIpAddressToString (pendingMask), juce::sendNotification);
    fields[gatewayField].setText (XUtility::XconvertIpAddressToString (pendingGateway), juce::sendNotification);
}

bool XIP232DeviceSetupNetworkScreen::xcheckField (Field field)
{
    auto& editor = fields[(size_t) field];

    if (field == portField)
    {
        if (const auto port = IP232Setup::XreadPort (editor.getText()))
        {
            pendingPort = *port;
            return true;
        }

        IP232Setup::XwarnInvalidAddress();
        editor.setText (juce::String (pendingPort), juce::sendNotification);
        return false;
    }

    auto* pending = field == ipField ? pendingIP : field == maskField ? pendingMask : pendingGateway;

    if (XUtility::XconvertStringToIPAddress (editor.getText(), pending))
        return true;

    IP232Setup::XwarnInvalidAddress();
    std::memcpy (pending, xunitAddress (field).data(), 4);
    editor.setText (XUtility::XconvertIpAddressToString (pending), juce::sendNotification);
    return false;
}

void XIP232DeviceSetupNetworkScreen::buttonClicked (juce::Button* button)
{
    if (button == &changeButton)
    {
        editing = true;

        for (auto& field : fields)
        {
            field.setEnabled (true);
            field.setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldEnabledColour);
        }

        if (isShowing())
            fields[ipField].grabKeyboardFocus();

        removeChildComponent (&changeButton);
        addAndMakeVisible (applyButton);
        addAndMakeVisible (cancelButton);
    }
    else if (button == &applyButton)
    {
        auto* unit = dynamic_cast<XIP232PhysicalDevice*> (physicalDevice);

        // The first refused field stops the checks: the later ones keep what was typed.
        if (unit != nullptr && xcheckField (ipField) && xcheckField (portField) && xcheckField (maskField) && xcheckField (gatewayField))
        {
            // Without a record of the box there is nothing to send: told as a failure.
            if (workingCopy != nullptr)
            {
                std::memcpy (workingCopy->deviceSubnetMask, pendingMask, 4);
                std::memcpy (workingCopy->deviceGateway, pendingGateway, 4);
                workingCopy->XsetDeviceIP (pendingIP); // the broadcast address follows IP and mask
                workingCopy->devicePort = (juce::int16) pendingPort;
            }

            // A send that failed later shows the box's values again, unless a new edit runs.
            const bool started = IP232Setup::XsendConfiguration (unit, workingCopy.get(),
                [screen = juce::Component::SafePointer<XIP232DeviceSetupNetworkScreen> (this)]
                {
                    if (screen != nullptr)
                        screen->xupdateNetworkDataFromProxy();
                });
            xendEdit();

            if (! started)
                xupdateNetworkDataFromProxy();
        }
        else
            xendEdit();
    }
    else if (button == &cancelButton)
    {
        editing = false;
        xupdateNetworkDataFromProxy();
        xendEdit();
    }
}

void XIP232DeviceSetupNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    for (int f = 0; f < fieldCount; ++f)
        if (&editor == &fields[(size_t) f])
            xcheckField ((Field) f);
}

void XIP232DeviceSetupNetworkScreen::xendEdit()
{
    editing = false;

    for (auto& field : fields)
    {
        field.setEnabled (false);
        field.setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
    }

    if (groupShown)
        addAndMakeVisible (changeButton);

    removeChildComponent (&applyButton);
    removeChildComponent (&cancelButton);
    repaint();
}

//==============================================================================
void XIP232DeviceSetupNetworkScreen::resized()
{
    if (! groupShown)
        return;

    const int w = getWidth(), t = groupTop;

    for (int k = 0; k < fieldCount; ++k)
        fields[(size_t) k].setBounds (195, t + 20 + 25 * k, w - 265, 20);

    changeButton.setBounds ((w - 150) / 2, t + 120, 150, 25);
    applyButton.setBounds (w / 2 - 130, t + 120, 80, 25);
    cancelButton.setBounds (w / 2 + 50, t + 120, 80, 25);
}

void XIP232DeviceSetupNetworkScreen::paint (juce::Graphics& g)
{
    using namespace IP232NetworkTab;
    XfillBackground (g, g.getClipBounds());

    if (! groupShown)
        return;

    const int t = groupTop;
    XdrawGroupBox (g, getWidth(), t, 155, label (groupTitle));

    for (int k = 0; k < fieldCount; ++k)
        XdrawCaption (g, label (captions[k]), 75, t + 20 + 25 * k);
}
