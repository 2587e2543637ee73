#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

#include <array>

/** The Device Option Configuration tab: the card in each I/O slot of a Varnel unit with its
    version, its Dante option card and, for a DSP unit, its sampling rate, which can be changed
    here (the unit's data is erased first, so it is asked). The tab follows the unit's reports
    through its change messages. Message thread only. */
class XDeviceSetupCardConfigScreen : public XDeviceSetupScreen,
                                     public juce::ComboBox::Listener
{
public:
    XDeviceSetupCardConfigScreen();
    ~XDeviceSetupCardConfigScreen() override;

    void XactivateScreen (XPhysicalDevice* unit) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    static constexpr int C_slotCount = 24;

    /** A shown group: its top and height. */
    struct Group
    {
        bool shown = false;
        int y = 0, height = 0;
    };

    const Group& XgetOptionsGroup() const noexcept { return optionsGroup; }
    const Group& XgetCardGroup() const noexcept { return cardGroup; }
    const Group& XgetDanteGroup() const noexcept { return danteGroup; }

    std::array<juce::TextEditor, C_slotCount> slotFields;
    juce::TextEditor danteCardField;
    juce::ComboBox samplingRateBox;

private:
    /** Lays out the groups the unit's definition offers and fills them from its record. */
    void xupdateCardDescription();

    /** The unit's current sampling rate (0 without a DSP proxy or record). */
    int xcurrentSamplingRate() const;

    Group optionsGroup, cardGroup, danteGroup;
    int slotCount = 0;

    JUCE_DECLARE_NON_COPYABLE (XDeviceSetupCardConfigScreen)
};
