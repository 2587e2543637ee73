#pragma once

#include "dialogs/setup/XDeviceSetupPlateScreen.h"

#include "ids/XVarnelDeviceID.h"

#include <array>

/** The Amp Config tab of the four-channel amplifier wall plate: power, input and fault state;
    channel names and loudspeakers per output, edited after Modify and sent by Apply; standby,
    mutes and the loudspeaker tests, which act at once. While shown and not being edited it asks
    the plate for its amplifier state once a second; each answer arrives as a status-flag event. */
class XDeviceSetupMirelAmpScreen : public XDeviceSetupPlateScreen,
                                   public juce::Slider::Listener,
                                   public juce::Timer
{
public:
    XDeviceSetupMirelAmpScreen();
    ~XDeviceSetupMirelAmpScreen() override;

    void XdeviceStatusFlagChangedHandler (XComponent* unit) override;
    void XactivateScreen (XPhysicalDevice* unit) override;
    void XdeActivateScreen() override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void timerCallback() override;

    static constexpr int C_channelCount = XVarnelAmplifierState::C_channelCount;

    /** The text of the amplifier status row for a status-flag word of an online plate: the
        lowest fault, else the temperature warning, else "Active". */
    static juce::String XgetAmpStatusText (juce::uint32 statusFlags);

    const XVarnelAmplifierState& XgetAmplifierState() const noexcept { return amp; }

    juce::TextButton powerButton, applyButton, modifyButton, cancelButton, autoDetectButton, masterMuteButton;
    std::array<juce::TextEditor, C_channelCount> nameFields;
    std::array<juce::ComboBox, C_channelCount> speakerFields;
    std::array<juce::TextButton, C_channelCount> muteButtons, testButtons;
    juce::ComboBox testToneBox;
    juce::Slider volumeSlider;

private:
    void xcheckNameOf (juce::TextEditor& editor) override;

    /** The plate's amplifier values (names and loudspeakers only outside edit mode). */
    void xupdateAmpInfo();
    void xupdateAmpModifyState();
    void xapplyChanges();

    /** An online plate: what every control needs to act. */
    bool xcanCommand() const { return xisOnlinePlate(); }

    XVarnelAmplifierState amp;
    juce::uint32 statusFlags = 0;

    JUCE_DECLARE_NON_COPYABLE (XDeviceSetupMirelAmpScreen)
};
