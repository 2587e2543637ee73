#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

#include <array>

/** The Resource Usage tab of a Varnel DSP unit: its temperature, DSP error count and the data,
    program and external memory each of its two cores uses, as the unit last reported them.
    Binding asks the unit once for fresh figures (they arrive as a status-flag event); the tab
    changes nothing on the unit. Any other unit gets one red line. Message thread only. */
class XDeviceSetupResourceScreen : public XDeviceSetupScreen,
                                   public juce::TextEditor::Listener,
                                   public juce::ComboBox::Listener
{
public:
    XDeviceSetupResourceScreen();
    ~XDeviceSetupResourceScreen() override;

    void XdeviceStatusFlagChangedHandler (XComponent* unit) override;
    void XactivateScreen (XPhysicalDevice* unit) override;
    void buttonClicked (juce::Button*) override { repaint(); }
    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void comboBoxChanged (juce::ComboBox*) override {}

    /** The figures, in the order of the record's resource fields: data memory core 1 and 2,
        program memory core 1 and 2, external memory core 1 and 2, temperature, DSP errors. */
    std::array<juce::Label, 8> valueLabels;

    bool XisValid() const noexcept { return valid; }

private:
    /** Copies the record's figures into the labels (0 without a Varnel DSP proxy or record). */
    void xupdateResourceUsage();

    bool valid = true;

    JUCE_DECLARE_NON_COPYABLE (XDeviceSetupResourceScreen)
};
