#include "dialogs/setup/XIP232DeviceSetupSerialScreen.h"

#include "dialogs/setup/XIP232DeviceSetupNetworkScreen.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XUtility.h"

#include <cstring>

namespace IP232SerialTab
{
    // Label rows.
    constexpr int modeTitle = 606, serialTitle = 605, targetTitle = 611, serialControlMode = 613, tcpTargetMode = 614, modify = 615,
                  apply = 225, cancel = 80, baudCaption = 607, dataCaption = 608, stopCaption = 609, parityCaption = 610,
                  targetIPCaption = 616, targetPortCaption = 612;

    // Message rows.
    constexpr int serialControlExplained = 205, tcpTargetExplained = 206;

    constexpr juce::uint32 baudRates[] = { 600, 1200, 2400, 9600, 14400, 19200, 38400, 56000, 57600, 115200 };

    /** Each serial box's items: text and item ID (the box's part of the line-control byte + 1). */
    struct Item
    {
        const char* text;
        int id;
    };

    constexpr Item dataItems[] = { { "5 bits", 1 }, { "6 bits", 2 }, { "7 bits", 3 }, { "8 bits", 4 } };
    constexpr Item stopItems[] = { { "1 stop bit", 1 }, { "2 stop bits", 5 } };
    constexpr Item parityItems[] = { { "None", 1 }, { "Odd", 9 }, { "Even", 25 }, { "Mark", 41 }, { "Clear", 57 } };

    template <size_t n>
    void fill (juce::ComboBox& box, const Item (&items)[n])
    {
        for (auto& item : items)
            box.addItem (item.text, item.id);
    }

    const juce::String& label (int row) { return XLabelText::XgetLabel (row); }
}

XIP232DeviceSetupSerialScreen::XIP232DeviceSetupSerialScreen()
{
    using namespace IP232SerialTab;

    modeBox.addItem (label (serialControlMode), C_serialControlMode + 1);
    modeBox.addItem (label (tcpTargetMode), C_tcpTargetMode + 1);

    for (auto rate : baudRates)
        baudBox.addItem (juce::String (rate), (int) rate + 1);

    fill (dataBox, dataItems);
    fill (stopBox, stopItems);
    fill (parityBox, parityItems);

    for (auto* box : { &modeBox, &baudBox, &dataBox, &stopBox, &parityBox })
        box->addListener (this);

    for (auto* field : { &targetIPField, &targetPortField })
    {
        field->setFont (XLookAndFeel::C_fontSizeLarge);
        field->setMultiLine (false);
        field->addListener (this);
    }

    modifyButton.setButtonText (label (modify));
    applyButton.setButtonText (label (apply));
    cancelButton.setButtonText (label (cancel));

    for (auto* b : { &modifyButton, &applyButton, &cancelButton })
        b->addListener (this);
}

void XIP232DeviceSetupSerialScreen::XactivateScreen (XPhysicalDevice* unit)
{
    XDeviceSetupScreen::XactivateScreen (unit);

    if (auto copy = IP232Setup::XcopyRecordOf (xboundProxy()))
        workingCopy = copy;

    editing = false;
    xupdateDataFromProxy();

    modeGroupShown = serialGroupShown = true;
    addAndMakeVisible (modeBox);

    for (auto* box : { &baudBox, &dataBox, &stopBox, &parityBox })
        addAndMakeVisible (box);

    addAndMakeVisible (modifyButton);
    removeChildComponent (&applyButton);
    removeChildComponent (&cancelButton);

    setBounds (0, 0, getWidth(), 420);
    xsetEditorEnableState (false);
}

void XIP232DeviceSetupSerialScreen::XdeActivateScreen()
{
    XDeviceSetupScreen::XdeActivateScreen();
    workingCopy = nullptr;
}

void XIP232DeviceSetupSerialScreen::xreadUnitTargetIP (unsigned char* address) const
{
    const auto target = XPhysicalDevice::XreadIdentity<XIP232DeviceID> (
        dynamic_cast<XIP232DeviceProxy*> (xboundProxy()), std::array<unsigned char, 4> {},
        [] (const XIP232DeviceID& r) { return std::array<unsigned char, 4> { r.targetIP[0], r.targetIP[1], r.targetIP[2], r.targetIP[3] }; });

    std::memcpy (address, target.data(), 4);
}

void XIP232DeviceSetupSerialScreen::xupdateDataFromProxy()
{
    if (editing || dynamic_cast<XIP232PhysicalDevice*> (physicalDevice) == nullptr)
        return;

    struct Values
    {
        juce::uint8 mode = C_tcpTargetMode;
        juce::uint32 baudRate = 600;
        juce::uint8 serialParam = 3;
        juce::uint16 targetPort = 0;
    };

    const auto values = XPhysicalDevice::XreadIdentity<XIP232DeviceID> (
        dynamic_cast<XIP232DeviceProxy*> (xboundProxy()), Values {},
        [] (const XIP232DeviceID& r) { return Values { r.ip232Mode, r.baudRate, r.serialParam, (juce::uint16) r.targetPort }; });

    pendingMode = values.mode;
    pendingBaudRate = values.baudRate;
    pendingSerialParam = values.serialParam;
    pendingTargetPort = values.targetPort;
    xreadUnitTargetIP (pendingTargetIP);

    // A value without an item leaves its box without a selection.
    modeBox.setSelectedId (pendingMode + 1, juce::dontSendNotification);
    baudBox.setSelectedId ((int) pendingBaudRate + 1, juce::dontSendNotification);
    dataBox.setSelectedId ((pendingSerialParam & 3) + 1, juce::dontSendNotification);
    stopBox.setSelectedId ((pendingSerialParam & 4) | 1, juce::dontSendNotification);
    parityBox.setSelectedId ((pendingSerialParam & 56) | 1, juce::dontSendNotification);

    targetIPField.setText (XUtility::XconvertIpAddressToString (pendingTargetIP), juce::dontSendNotification);
    targetPortField.setText (juce::String (pendingTargetPort), juce::dontSendNotification);
}

void XIP232DeviceSetupSerialScreen::xsetEditorEnableState (bool enable)
{
    if (dynamic_cast<XIP232PhysicalDevice*> (physicalDevice) == nullptr)
        return;

    const bool online = xisBoundDeviceOnline();
    modeGroupShown = serialGroupShown = true;
    targetGroupShown = pendingMode == C_tcpTargetMode;

    for (auto* field : { &targetIPField, &targetPortField })
    {
        if (targetGroupShown)
            addAndMakeVisible (field);
        else
        {
            removeChildComponent (field);
            field->setVisible (false);
        }
    }

    if (! editing)
    {
        addAndMakeVisible (modifyButton);
        modifyButton.setEnabled (online);
        removeChildComponent (&applyButton);
        removeChildComponent (&cancelButton);
    }
    else
    {
        removeChildComponent (&modifyButton);
        modifyButton.setEnabled (false);
        addAndMakeVisible (applyButton);
        addAndMakeVisible (cancelButton);
    }

    const auto background = enable ? XGUIConstant::C_fieldEnabledColour : XGUIConstant::C_fieldDisabledColour;

    for (auto* box : { &modeBox, &baudBox, &dataBox, &stopBox, &parityBox })
    {
        box->setEnabled (enable);
        box->setColour (juce::ComboBox::backgroundColourId, background);
    }

    for (auto* field : { &targetIPField, &targetPortField })
    {
        field->setEnabled (enable);
        field->setColour (juce::TextEditor::backgroundColourId, background);
    }

    modeTop = 10;
    serialTop = 125;
    targetTop = targetGroupShown ? 265 : 0;
    buttonsTop = targetGroupShown ? 355 : 265;

    resized();
    repaint();
}

void XIP232DeviceSetupSerialScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &modeBox)
        return;

    pendingMode = (juce::uint8) (modeBox.getSelectedId() - 1);
    xsetEditorEnableState (true);
}

bool XIP232DeviceSetupSerialScreen::xcheckTargetIP()
{
    if (XUtility::XconvertStringToIPAddress (targetIPField.getText(), pendingTargetIP))
        return true;

    IP232Setup::XwarnInvalidAddress();
    xreadUnitTargetIP (pendingTargetIP);
    targetIPField.setText (XUtility::XconvertIpAddressToString (pendingTargetIP), juce::dontSendNotification);
    return false;
}

bool XIP232DeviceSetupSerialScreen::xcheckTargetPort()
{
    if (const auto port = IP232Setup::XreadPort (targetPortField.getText()))
    {
        pendingTargetPort = *port;
        return true;
    }

    IP232Setup::XwarnInvalidAddress();
    targetPortField.setText (juce::String (pendingTargetPort), juce::dontSendNotification);
    return false;
}

void XIP232DeviceSetupSerialScreen::buttonClicked (juce::Button* button)
{
    if (button == &modifyButton)
    {
        editing = true;
        xsetEditorEnableState (true);

        if (isShowing())
            modeBox.grabKeyboardFocus();
    }
    else if (button == &applyButton)
    {
        auto* unit = dynamic_cast<XIP232PhysicalDevice*> (physicalDevice);
        bool started = true;

        if (unit != nullptr)
        {
            pendingMode = (juce::uint8) (modeBox.getSelectedId() - 1);
            pendingBaudRate = (juce::uint32) (baudBox.getSelectedId() - 1);
            pendingSerialParam = (juce::uint8) (dataBox.getSelectedId() + stopBox.getSelectedId() + parityBox.getSelectedId() - 3);
            bool valid = true;

            if (pendingMode == C_tcpTargetMode)
                valid = xcheckTargetIP() && xcheckTargetPort();
            else
            {
                std::memset (pendingTargetIP, 0, 4);
                pendingTargetPort = 0;
            }

            if (valid)
            {
                // Without a record of the box there is nothing to send: told as a failure.
                if (workingCopy != nullptr)
                {
                    workingCopy->ip232Mode = pendingMode;
                    workingCopy->baudRate = pendingBaudRate;
                    workingCopy->serialParam = pendingSerialParam;
                    std::memcpy (workingCopy->targetIP, pendingTargetIP, 4);
                    workingCopy->targetIPString = XUtility::XconvertIpAddressToString (pendingTargetIP);
                    workingCopy->targetPort = (juce::int16) pendingTargetPort;
                }

                // A send that failed later shows the box's values again, unless a new edit runs.
                started = IP232Setup::XsendConfiguration (unit, workingCopy.get(),
                    [screen = juce::Component::SafePointer<XIP232DeviceSetupSerialScreen> (this)]
                    {
                        if (screen != nullptr && ! screen->editing)
                        {
                            screen->xupdateDataFromProxy();
                            screen->xsetEditorEnableState (false);
                        }
                    });
            }
        }

        xendEdit();

        if (! started)
        {
            xupdateDataFromProxy();
            xsetEditorEnableState (false);
        }
    }
    else if (button == &cancelButton)
    {
        editing = false;
        xupdateDataFromProxy();
        xendEdit();
    }
}

void XIP232DeviceSetupSerialScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &targetIPField)
        xcheckTargetIP();
    else if (&editor == &targetPortField)
        xcheckTargetPort();
}

void XIP232DeviceSetupSerialScreen::xendEdit()
{
    editing = false;
    xsetEditorEnableState (false);
}

//==============================================================================
void XIP232DeviceSetupSerialScreen::resized()
{
    const int w = getWidth();

    if (modeGroupShown)
        modeBox.setBounds (195, modeTop + 20, w - 265, 20);

    if (serialGroupShown)
    {
        int k = 0;

        for (auto* box : { &baudBox, &dataBox, &stopBox, &parityBox })
            box->setBounds (195, serialTop + 20 + 25 * k++, w - 265, 20);
    }

    if (targetGroupShown)
    {
        targetIPField.setBounds (195, targetTop + 20, w - 265, 20);
        targetPortField.setBounds (195, targetTop + 45, w - 265, 20);
    }

    modifyButton.setBounds ((w - 150) / 2, buttonsTop + 20, 150, 25);
    applyButton.setBounds (w / 2 - 130, buttonsTop + 20, 80, 25);
    cancelButton.setBounds (w / 2 + 50, buttonsTop + 20, 80, 25);
}

void XIP232DeviceSetupSerialScreen::paint (juce::Graphics& g)
{
    using namespace IP232SerialTab;
    XfillBackground (g, g.getClipBounds());
    const int w = getWidth();

    if (modeGroupShown)
    {
        XdrawGroupBox (g, w, modeTop, 105, label (modeTitle));
        XdrawCaption (g, label (modeTitle), 75, modeTop + 20);

        const int explanation = pendingMode == C_tcpTargetMode ? tcpTargetExplained : pendingMode == C_serialControlMode ? serialControlExplained : 0;

        if (explanation != 0)
        {
            g.setColour (XGUIConstant::C_dialogScreenTextColour);
            g.setFont (XLookAndFeel::C_fontSizeLarge);
            g.drawFittedText (XLiteral::XgetLiteral (explanation), 195, modeTop + 45, w - 265, 60, juce::Justification::centredLeft, 4);
        }
    }

    if (serialGroupShown)
    {
        XdrawGroupBox (g, w, serialTop, 130, label (serialTitle));
        int k = 0;

        for (int caption : { baudCaption, dataCaption, stopCaption, parityCaption })
            XdrawCaption (g, label (caption), 75, serialTop + 20 + 25 * k++);
    }

    if (targetGroupShown)
    {
        XdrawGroupBox (g, w, targetTop, 80, label (targetTitle));
        XdrawCaption (g, label (targetIPCaption), 75, targetTop + 20);
        XdrawCaption (g, label (targetPortCaption), 75, targetTop + 45);
    }
}
