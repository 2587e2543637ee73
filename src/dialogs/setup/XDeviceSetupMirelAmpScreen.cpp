#include "dialogs/setup/XDeviceSetupMirelAmpScreen.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "net/proxies/QueltoBaseProxy.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

#include <algorithm>

namespace AmpTab
{
    using Plate = XVarnelQVTIOPhysicalDevice;

    constexpr int statusTop = 10, configurationTop = 150, speakersTop = 295;
    constexpr int columns[XDeviceSetupMirelAmpScreen::C_channelCount] = { 165, 255, 345, 435 };

    /** Speaker items: ID is the unit's value plus 1 (0 none, 3 one, 2 two). */
    constexpr std::pair<const char*, int> speakerItems[] = { { "No Speaker", 1 }, { "1 Speaker", 4 }, { "2 Speakers", 3 } };

    /** The fault bits of the status word, lowest first, with their texts. */
    constexpr std::pair<int, const char*> faults[] = { { 14, "Output DC Voltage Fault" }, { 15, "Over Current Fault" },
                                                       { 16, "Over Voltage Fault" },      { 17, "Under Voltage Fault" },
                                                       { 18, "Over Temperature Shutdown" }, { 20, "Amp Shutdown" } };
    constexpr int warningBit = 19;

    bool (*const nameSetters[]) (XDeviceProxy*, const juce::String&) = { &Plate::XsetPhysicalDeviceAmpCh1Name, &Plate::XsetPhysicalDeviceAmpCh2Name,
                                                                         &Plate::XsetPhysicalDeviceAmpCh3Name, &Plate::XsetPhysicalDeviceAmpCh4Name };
    bool (*const muteSetters[]) (XDeviceProxy*, bool) = { &Plate::XsetPhysicalDeviceAmpCh1Mute, &Plate::XsetPhysicalDeviceAmpCh2Mute,
                                                          &Plate::XsetPhysicalDeviceAmpCh3Mute, &Plate::XsetPhysicalDeviceAmpCh4Mute };
    bool (*const testSetters[]) (XDeviceProxy*, juce::int32) = { &Plate::XsetPhysicalDeviceAmpCh1Test, &Plate::XsetPhysicalDeviceAmpCh2Test,
                                                                 &Plate::XsetPhysicalDeviceAmpCh3Test, &Plate::XsetPhysicalDeviceAmpCh4Test };

    juce::String channelPrefix (int channel) { return "Channel " + juce::String (channel + 1) + " "; }

    void drawDot (juce::Graphics& g, int x, int y, juce::Colour fill)
    {
        g.setColour (fill);
        g.fillEllipse ((float) x, (float) y, 16.0f, 16.0f);
    }

    void drawRing (juce::Graphics& g, int x, int y, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawEllipse ((float) x, (float) y, 16.0f, 16.0f, 2.0f);
    }

    void drawGreyDot (juce::Graphics& g, int x, int y)
    {
        drawDot (g, x, y, juce::Colours::lightgrey);
        drawRing (g, x, y, juce::Colours::black);
    }

    void drawIndicatorText (juce::Graphics& g, const juce::String& text, int x, int y)
    {
        g.setColour (juce::Colours::black);
        g.drawText (text, x, y, 150, 20, juce::Justification::centredLeft, true);
    }
}

XDeviceSetupMirelAmpScreen::XDeviceSetupMirelAmpScreen()
{
    applyButton.setButtonText ("Apply");
    modifyButton.setButtonText ("Modify");
    cancelButton.setButtonText ("Cancel");

    for (auto* b : { &powerButton, &applyButton, &modifyButton, &cancelButton, &autoDetectButton, &masterMuteButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    for (int n = 0; n < C_channelCount; ++n)
    {
        nameFields[(size_t) n].addListener (this);
        addAndMakeVisible (nameFields[(size_t) n]);

        for (auto& [text, id] : AmpTab::speakerItems)
            speakerFields[(size_t) n].addItem (text, id);

        speakerFields[(size_t) n].addListener (this);
        addAndMakeVisible (speakerFields[(size_t) n]);

        for (auto* b : { &muteButtons[(size_t) n], &testButtons[(size_t) n] })
        {
            b->addListener (this);
            addAndMakeVisible (b);
        }
    }

    testToneBox.addItemList ({ "Pink Noise", "White Noise", "1KHz" }, 1);
    testToneBox.addListener (this);
    addAndMakeVisible (testToneBox);

    volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    volumeSlider.setRange (0.0, 50.0, 1.0);
    volumeSlider.addListener (this);
    addAndMakeVisible (volumeSlider);

    for (auto* b : { &applyButton, &modifyButton, &cancelButton })
        b->setVisible (false);

    setSize (576, 530);
}

XDeviceSetupMirelAmpScreen::~XDeviceSetupMirelAmpScreen()
{
    stopTimer();

    for (auto& field : nameFields)
        field.removeListener (this);
}

//==============================================================================
void XDeviceSetupMirelAmpScreen::XactivateScreen (XPhysicalDevice* unit)
{
    XDeviceSetupScreen::XactivateScreen (unit);

    if (! xisPlate())
        return;

    modifying = false;
    xforgetRefusals();
    auto record = xplateRecord();
    statusFlags = record != nullptr ? record->statusFlags : 0;
    xrequestRead (C_proxyCommandReadAmplifier);
    xupdateAmpInfo();
    xupdateAmpModifyState();
    startTimer (1000);

    setBounds (0, 0, getWidth(), 530);
    resized();
}

void XDeviceSetupMirelAmpScreen::XdeActivateScreen()
{
    stopTimer();
    XDeviceSetupPlateScreen::XdeActivateScreen();
}

void XDeviceSetupMirelAmpScreen::XdeviceStatusFlagChangedHandler (XComponent* unit)
{
    xupdateAmpInfo();
    xupdateAmpModifyState();

    auto* device = dynamic_cast<XPhysicalDevice*> (unit);
    statusFlags = XPhysicalDevice::XreadIdentity<XDeviceID> (device != nullptr ? device->XgetDeviceProxy() : nullptr, (juce::uint32) 0,
                                                             [] (const XDeviceID& r) { return r.statusFlags; });
}

void XDeviceSetupMirelAmpScreen::timerCallback()
{
    if (! isShowing())
        stopTimer();

    if (! modifying)
        xrequestRead (C_proxyCommandReadAmplifier);
}

//==============================================================================
void XDeviceSetupMirelAmpScreen::xupdateAmpInfo()
{
    if (xisPlate())
        if (auto record = xplateRecord())
            amp = record->amplifierState;

    if (! modifying)
        for (int n = 0; n < C_channelCount; ++n)
        {
            nameFields[(size_t) n].setText (amp.channelName[n], juce::dontSendNotification);
            speakerFields[(size_t) n].setSelectedId (amp.outputConfiguration[n] + 1, juce::dontSendNotification);
        }

    testToneBox.setSelectedId (amp.testTone + 1, juce::dontSendNotification);
    volumeSlider.setValue (amp.testVolume, juce::dontSendNotification);
    repaint();
}

void XDeviceSetupMirelAmpScreen::xupdateAmpModifyState()
{
    const bool online = xisOnlinePlate();

    if (xisPlate() && ! online)
        modifying = false;

    const bool loggedIn = online && xisLoggedIn();
    const bool testing = amp.startTest != 0;
    const bool idle = ! modifying && loggedIn && ! testing;
    const bool anyChannelTest = std::any_of (std::begin (amp.channelTest), std::end (amp.channelTest), [] (int t) { return t != 0; });

    powerButton.setEnabled (loggedIn && ! testing);
    powerButton.setButtonText (amp.standby ? "Power On" : "Standby");

    const auto fieldColour = modifying && ! testing ? XGUIConstant::C_fieldEnabledColour : XGUIConstant::C_fieldDisabledColour;

    for (int n = 0; n < C_channelCount; ++n)
    {
        auto& name = nameFields[(size_t) n];
        name.setEnabled (modifying && ! testing);
        name.setColour (juce::TextEditor::backgroundColourId, fieldColour);
        speakerFields[(size_t) n].setEnabled (modifying && ! testing);

        testButtons[(size_t) n].setEnabled (idle);
        testButtons[(size_t) n].setButtonText (amp.channelTest[n] != 0 ? "Testing" : "Test Tone");
        muteButtons[(size_t) n].setEnabled (loggedIn);
        muteButtons[(size_t) n].setButtonText (amp.channelMute[n] ? "Unmute" : "Mute");
    }

    modifyButton.setEnabled (idle);
    modifyButton.setVisible (! modifying && ! testing);
    applyButton.setVisible (modifying && ! testing);
    cancelButton.setVisible (modifying && ! testing);

    autoDetectButton.setEnabled (idle);
    autoDetectButton.setButtonText (testing ? "Test In Progress" : "Auto Detect");
    testToneBox.setEnabled (idle && ! anyChannelTest);
    volumeSlider.setEnabled (idle);
    masterMuteButton.setEnabled (loggedIn);
    masterMuteButton.setButtonText (amp.masterMute ? "Master Unmute" : "Master Mute");
}

void XDeviceSetupMirelAmpScreen::xcheckNameOf (juce::TextEditor& editor)
{
    for (int n = 0; n < C_channelCount; ++n)
        if (&editor == &nameFields[(size_t) n])
            xcheckName (editor, AmpTab::channelPrefix (n), amp.channelName[n]);
}

//==============================================================================
void XDeviceSetupMirelAmpScreen::buttonClicked (juce::Button* button)
{
    if (! xcanCommand())
        return;

    auto* proxy = xboundProxy();
    xforgetRefusals();

    // Each switch turns the tab's copy only once the plate took the new state (the operation
    // writes the plate's record then too); a refusal leaves both and is named on the tab.
    if (button == &powerButton)
    {
        if (xtaken (AmpTab::Plate::XsetPhysicalDeviceAmpStandby (proxy, ! amp.standby), "Amp Power"))
            amp.standby = ! amp.standby;
    }
    else if (button == &autoDetectButton)
    {
        if (amp.startTest == 0)
        {
            xtaken (AmpTab::Plate::XsetPhysicalDeviceAmpStartTest (proxy, 1), "Auto Detect");
            xupdateAmpInfo();
        }
    }
    else if (button == &modifyButton)
        modifying = true;
    else if (button == &applyButton)
    {
        if (amp.startTest == 0)
            xapplyChanges();
    }
    else if (button == &cancelButton)
    {
        for (int n = 0; n < C_channelCount; ++n)
            nameFields[(size_t) n].setText (amp.channelName[n], juce::dontSendNotification);

        if (amp.startTest == 0)
            modifying = false;
    }
    else if (button == &masterMuteButton)
    {
        if (xtaken (AmpTab::Plate::XsetPhysicalDeviceAmpMasterMute (proxy, ! amp.masterMute), "Master Mute"))
            amp.masterMute = ! amp.masterMute;
    }
    else
    {
        for (int n = 0; n < C_channelCount; ++n)
        {
            const auto channel = AmpTab::channelPrefix (n);

            if (button == &testButtons[(size_t) n])
            {
                const juce::int32 test = amp.channelTest[n] != 0 ? 0 : 1;

                if (xtaken (AmpTab::testSetters[n] (proxy, test), channel + "Test Tone"))
                    amp.channelTest[n] = test;
            }
            else if (button == &muteButtons[(size_t) n])
            {
                if (xtaken (AmpTab::muteSetters[n] (proxy, ! amp.channelMute[n]), channel + "Mute"))
                    amp.channelMute[n] = ! amp.channelMute[n];
            }
        }
    }

    xupdateAmpModifyState();
    repaint();
}

void XDeviceSetupMirelAmpScreen::xapplyChanges()
{
    auto* proxy = xboundProxy();

    for (int n = 0; n < C_channelCount; ++n)
    {
        // An invalid name is never sent (the check tells it and restores the stored name).
        auto& field = nameFields[(size_t) n];

        if (field.getText() != amp.channelName[n] && xcheckName (field, AmpTab::channelPrefix (n), amp.channelName[n])
            && xtaken (AmpTab::nameSetters[n] (proxy, field.getText()), AmpTab::channelPrefix (n) + "Name"))
            amp.channelName[n] = field.getText();
    }

    xtaken (AmpTab::Plate::XsetPhysicalDeviceAmpChannelConfig (proxy, speakerFields[0].getSelectedId() - 1, speakerFields[1].getSelectedId() - 1,
                                                                speakerFields[2].getSelectedId() - 1, speakerFields[3].getSelectedId() - 1),
            "Spkr/Ch");
    modifying = false;
    xupdateAmpInfo();
}

void XDeviceSetupMirelAmpScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (! xcanCommand())
    {
        xupdateAmpInfo();
        return;
    }

    if (box == &testToneBox)
    {
        xforgetRefusals();
        const juce::int32 tone = testToneBox.getSelectedId() - 1;

        if (xtaken (AmpTab::Plate::XsetPhysicalDeviceAmpTestTone (xboundProxy(), tone), "Test Tone"))
            amp.testTone = tone;
        else
            testToneBox.setSelectedId (amp.testTone + 1, juce::dontSendNotification);
    }
}

void XDeviceSetupMirelAmpScreen::sliderValueChanged (juce::Slider*)
{
    if (! xcanCommand())
    {
        xupdateAmpInfo();
        return;
    }

    xforgetRefusals();
    const auto volume = (juce::int32) volumeSlider.getValue();

    if (xtaken (AmpTab::Plate::XsetPhysicalDeviceAmpTestVolume (xboundProxy(), volume), "Volume"))
        amp.testVolume = volume;
    else
        volumeSlider.setValue (amp.testVolume, juce::dontSendNotification);

    repaint();
}

//==============================================================================
juce::String XDeviceSetupMirelAmpScreen::XgetAmpStatusText (juce::uint32 flags)
{
    for (auto& [bit, text] : AmpTab::faults)
        if ((flags & (1u << bit)) != 0)
            return text;

    return (flags & (1u << AmpTab::warningBit)) != 0 ? "Over Temperature Warning" : "Active";
}

void XDeviceSetupMirelAmpScreen::resized()
{
    powerButton.setBounds (265, 105, 100, 20);
    applyButton.setBounds (225, 250, 100, 20);
    modifyButton.setBounds (285, 250, 100, 20);
    cancelButton.setBounds (345, 250, 100, 20);
    autoDetectButton.setBounds (55, 315, 90, 20);
    masterMuteButton.setBounds (55, 340, 90, 20);

    for (int n = 0; n < C_channelCount; ++n)
    {
        const int x = AmpTab::columns[n];
        nameFields[(size_t) n].setBounds (x, 195, 80, 20);
        speakerFields[(size_t) n].setBounds (x, 225, 80, 20);
        muteButtons[(size_t) n].setBounds (x, 340, 80, 20);
        testButtons[(size_t) n].setBounds (x, 370, 80, 20);
    }

    testToneBox.setBounds (165, 395, 120, 20);
    volumeSlider.setBounds (385, 395, 120, 20);
}

void XDeviceSetupMirelAmpScreen::paint (juce::Graphics& g)
{
    const int w = getWidth();
    XfillBackground (g, getLocalBounds());
    XdrawGroupBox (g, w, AmpTab::statusTop, 130, "Status");
    XdrawGroupBox (g, w, AmpTab::configurationTop, 135, "Configuration");
    XdrawGroupBox (g, w, AmpTab::speakersTop, 135, "Loudspeakers");

    const auto caption = [&g] (const char* text, int x, int y)
    {
        g.setColour (XGUIConstant::C_dialogScreenTextColour);
        g.drawText (text, x, y, 90, 20, juce::Justification::centredRight, true);
    };

    g.setFont (XLookAndFeel::C_fontSizeLarge);
    caption ("Input Power :", 55, 30);
    caption ("Amp Status :", 55, 55);
    caption ("Mic Port PoE :", 55, 80);
    caption ("Amp Power :", 55, 105);
    caption ("Name :", 55, 195);
    caption ("Spkr/Ch :", 55, 225);
    caption ("Test Tone :", 55, 395);
    caption ("Volume :", 275, 395);

    for (int n = 0; n < C_channelCount; ++n)
        g.drawText ("Channel " + juce::String (n + 1), AmpTab::columns[n], 170, 80, 20, juce::Justification::centred, true);

    // Indicators.
    const bool online = xisOnlinePlate();
    const char* powerNames[] = { "PoE", "PoE+", "PoE++" };

    if (online && juce::isPositiveAndBelow (amp.inputPower, 3))
        AmpTab::drawIndicatorText (g, powerNames[amp.inputPower], 165, 30);

    if (! online)
        AmpTab::drawGreyDot (g, 165, 57);
    else
    {
        const auto text = XgetAmpStatusText (statusFlags);
        const bool fault = std::any_of (std::begin (AmpTab::faults), std::end (AmpTab::faults), [this] (auto& f) { return (statusFlags & (1u << f.first)) != 0; });
        AmpTab::drawDot (g, 165, 57, fault ? juce::Colours::red : (statusFlags & (1u << AmpTab::warningBit)) != 0 ? juce::Colours::yellow : juce::Colours::green);
        AmpTab::drawIndicatorText (g, text, 195, 55);
    }

    if (! online)
        AmpTab::drawIndicatorText (g, "Off", 195, 55);

    if (amp.inputStatus == 1)
    {
        AmpTab::drawDot (g, 165, 82, juce::Colours::green);
        AmpTab::drawIndicatorText (g, "Active", 195, 80);
    }
    else if (amp.inputStatus == 0)
    {
        AmpTab::drawGreyDot (g, 165, 82);
        AmpTab::drawIndicatorText (g, "Power off", 195, 80);
    }

    if (! online)
    {
        AmpTab::drawGreyDot (g, 165, 107);
        AmpTab::drawIndicatorText (g, "Off", 195, 105);
    }
    else
    {
        AmpTab::drawDot (g, 165, 107, amp.standby ? juce::Colours::red : juce::Colours::green);
        AmpTab::drawIndicatorText (g, amp.standby ? "Standby" : "On", 195, 105);
    }

    for (int n = 0; n < C_channelCount; ++n)
    {
        const int x = AmpTab::columns[n] + 33, y = 317;

        switch (amp.outputStatus[n])
        {
            case 0: AmpTab::drawRing (g, x, y, juce::Colours::black); break;
            case 1: AmpTab::drawRing (g, x, y, juce::Colours::red); break;
            case 2:
            case 3:
                AmpTab::drawDot (g, x, y, juce::Colours::green);
                g.setColour (juce::Colours::black);
                g.drawText (amp.outputStatus[n] == 2 ? "2" : "1", x, y, 16, 16, juce::Justification::centred, false);
                break;
            default: break;
        }
    }

    // Below the three groups.
    xdrawRefusals (g, 440);
}
