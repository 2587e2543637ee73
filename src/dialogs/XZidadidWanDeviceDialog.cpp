#include "dialogs/XZidadidWanDeviceDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XVarnelDeviceID.h"
#include "model/core/XObjectFactory.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XVarnelDeviceProxy.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

namespace WanDeviceText
{
    constexpr XLabelTextID heading = 930, ipAddress = 210, macAddress = 211, deviceName = 188, model = 23, search = 586,
                           connect = 735, title = 929;
    constexpr int invalidAddress = 394, enterAnother = 235, detected = 454, notFound = 455;
    constexpr QueltoObjectID wanProxyObject = 300014;

    const char* const prompt = "Please enter the IP address of remote device.";
}

XZidadidWanDeviceDialog* XZidadidWanDeviceDialog::C_Singleton = nullptr;
XZidadidWanDeviceScreen* XZidadidWanDeviceDialog::C_wanScreen = nullptr;

//==============================================================================
XZidadidWanDeviceScreen::XZidadidWanDeviceScreen()
{
    using namespace WanDeviceText;
    XBaseDialog::XsetupCaption (headingLabel, XLabelText::XgetLabel (heading), juce::Justification::centred);
    headingLabel.setFont (XLookAndFeel::C_fontSizeTitle);

    XBaseDialog::XsetupCaption (ipCaption, XLabelText::XgetLabel (ipAddress), juce::Justification::centredRight);
    XBaseDialog::XsetupCaption (macCaption, XLabelText::XgetLabel (macAddress), juce::Justification::centredRight);
    XBaseDialog::XsetupCaption (nameCaption, XLabelText::XgetLabel (deviceName), juce::Justification::centredRight);
    XBaseDialog::XsetupCaption (modelCaption, XLabelText::XgetLabel (model), juce::Justification::centredRight);
    XBaseDialog::XsetupTextBox (ipEditor, XLookAndFeel::C_fontSizeTitle);

    for (auto* value : { &macLabel, &nameLabel, &modelLabel })
    {
        XBaseDialog::XsetupCaption (*value, {}, juce::Justification::centredLeft);
        value->setInterceptsMouseClicks (false, false);
    }

    XBaseDialog::XsetupCaption (statusLabel, {}, juce::Justification::centred);
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::red);
    statusLabel.setInterceptsMouseClicks (false, false);

    searchButton.setButtonText (XLabelText::XgetLabel (search));
    connectButton.setButtonText (XLabelText::XgetLabel (connect));
    cancelButton.setButtonText (XDialogText::label (XDialogText::cancel));

    for (auto* child : std::initializer_list<juce::Component*> { &headingLabel, &ipCaption, &macCaption, &nameCaption, &modelCaption,
                                                                 &ipEditor, &macLabel, &nameLabel, &modelLabel, &statusLabel,
                                                                 &searchButton, &connectButton, &cancelButton })
        addAndMakeVisible (child);

    for (auto* button : { &searchButton, &connectButton, &cancelButton })
        button->addListener (this);
}

XZidadidWanDeviceScreen::~XZidadidWanDeviceScreen()
{
    xletGoOfProxy();
}

void XZidadidWanDeviceScreen::XresetScreen()
{
    ipEditor.clear();
    statusLabel.setText (WanDeviceText::prompt, juce::dontSendNotification);

    for (auto* value : { &macLabel, &nameLabel, &modelLabel })
        value->setText ({}, juce::dontSendNotification);

    searchButton.setEnabled (true);
    connectButton.setEnabled (false);
}

void XZidadidWanDeviceScreen::resized()
{
    headingLabel.setBounds (75, 20, 450, 20);
    statusLabel.setBounds (75, 60, 450, 20);
    ipCaption.setBounds (75, 100, 150, 20);
    ipEditor.setBounds (225, 100, 220, 20);
    searchButton.setBounds (455, 95, 70, 30);

    juce::Label* captions[] = { &macCaption, &nameCaption, &modelCaption };
    juce::Label* values[] = { &macLabel, &nameLabel, &modelLabel };

    for (int i = 0; i < 3; ++i)
    {
        captions[i]->setBounds (75, 140 + 20 * i, 150, 20);
        values[i]->setBounds (225, 140 + 20 * i, 300, 20);
    }

    const int c = (getWidth() - 60) / 2;
    connectButton.setBounds (c - 70, getHeight() - 35, 70, 30);
    cancelButton.setBounds (c + 60, getHeight() - 35, 70, 30);
}

void XZidadidWanDeviceScreen::buttonClicked (juce::Button* button)
{
    if (button == &searchButton)
        xsearch();
    else if (button == &connectButton)
        xconnect();
    else if (button == &cancelButton)
        XsendScreenAction (dialogs, QUELTO_DIALOG_SCREEN_CANCEL);
}

//==============================================================================
void XZidadidWanDeviceScreen::xletGoOfProxy()
{
    if (auto* old = std::exchange (proxy, nullptr))
    {
        old->removeChangeListener (this);
        // Deleted on the message thread once a query still running on the pool has let go.
        old->XretireProxy();
    }
}

void XZidadidWanDeviceScreen::xreCreateWanProxy()
{
    auto record = std::make_unique<XVarnelDeviceID>();
    record->deviceID = remoteID;
    record->XsetDeviceIP (remoteIP.data());

    auto made = XObjectFactory::XcreateOwned<XVarnelDeviceProxy> (WanDeviceText::wanProxyObject, nullptr, record.get());
    xletGoOfProxy();

    if (made == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XZidadidWanDeviceScreen::xreCreateWanProxy: Cannot create the remote device proxy");
        return;
    }

    record.release();
    proxy = made.release();
    proxy->XadoptByManager();
}

void XZidadidWanDeviceScreen::xsearch()
{
    searchButton.setEnabled (false);

    if (! XUtility::XconvertStringToIPAddress (ipEditor.getText(), remoteIP.data()))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (WanDeviceText::invalidAddress) + XLiteral::XgetLiteral (WanDeviceText::enterAnother));
        ipEditor.clear();
        return;
    }

    remoteID = C_searching;
    xreCreateWanProxy();

    if (proxy == nullptr)
        return;

    proxy->addChangeListener (this);

    if (! proxy->XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandWanQuery, {}))
    {
        // Never queued: no answer will come, so the screen does not wait for one.
        proxy->removeChangeListener (this);
        searchButton.setEnabled (true);
    }
}

void XZidadidWanDeviceScreen::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (proxy == nullptr || source != proxy)
        return;

    proxy->removeChangeListener (this);

    if (auto record = proxy->xgetVarnelSnapshot())
    {
        if (auto* service = XVarnelService::XgetInstance())
            service->XdisconnectRemoteDevice (record.get(), true);
    }

    proxy->XsetProxyOnlineStatus (false);

    const auto mac = proxy->XgetDeviceMacAddress();
    const std::array<unsigned char, 6> none {};
    remoteMacText = XUtility::XconvertMacAddressToString (mac ? mac->data() : none.data());

    std::array<unsigned char, 6> readBack {};
    remoteID = 0;

    if (XUtility::XconvertStringToMacAddress (remoteMacText, readBack.data()))
        for (auto byte : readBack)
            remoteID = (remoteID << 8) | byte;

    const auto record = proxy->xgetVarnelSnapshot();
    macLabel.setText (remoteMacText, juce::dontSendNotification);
    nameLabel.setText (record != nullptr ? record->deviceName : juce::String(), juce::dontSendNotification);
    modelLabel.setText (record != nullptr ? record->deviceModelName : juce::String(), juce::dontSendNotification);
    statusLabel.setText (XLiteral::XgetLiteral (remoteID != 0 ? WanDeviceText::detected : WanDeviceText::notFound), juce::dontSendNotification);

    connectButton.setEnabled (remoteID != 0);
    searchButton.setEnabled (true);
}

void XZidadidWanDeviceScreen::xconnect()
{
    if (remoteID == 0 || remoteID == C_searching)
        return;

    xreCreateWanProxy();

    if (proxy == nullptr)
        return;

    proxy->XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandWanQuery, {});
    XsendScreenAction (dialogs, QUELTO_DIALOG_SCREEN_ACCEPT);
}

//==============================================================================
XZidadidWanDeviceDialog* XZidadidWanDeviceDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidWanDeviceDialog();

    return C_Singleton;
}

XZidadidWanDeviceDialog::XZidadidWanDeviceDialog()
{
    cancelResult = C_cancelled;
    C_wanScreen = new XZidadidWanDeviceScreen();
    C_wanScreen->dialogs.addIfNotAlreadyThere (this);
    addAndMakeVisible (C_wanScreen);
    setSize (600, 280);
}

XZidadidWanDeviceDialog::~XZidadidWanDeviceDialog()
{
    if (C_wanScreen != nullptr)
    {
        C_wanScreen->dialogs.removeAllInstancesOf (this);
        delete C_wanScreen;
        C_wanScreen = nullptr;
    }

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidWanDeviceDialog::XopenDialog()
{
    C_wanScreen->XresetScreen();
    XshowDialog (XLabelText::XgetLabel (WanDeviceText::title), true, false, 1);
}

void XZidadidWanDeviceDialog::XdialogScreenActionHandler (QueltoDialogScreenAction action)
{
    if (action == QUELTO_DIALOG_SCREEN_CANCEL)
        XexitDialog (C_cancelled);
    else if (action == QUELTO_DIALOG_SCREEN_ACCEPT)
        XexitDialog (C_connected);
}

void XZidadidWanDeviceDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidWanDeviceDialog::resized()
{
    C_wanScreen->setBounds (C_wanScreen->getX(), C_wanScreen->getY(), getWidth() - 4, getHeight() - 4);
}
