#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"

class XVarnelDevice;
class XVarnelPhysicalDevice;

/** Slot by slot, the card a unit has beside the card the project device's design expects, each
    slot that does not fit marked; then the Dante option card. A snapshot taken at activation: it
    follows neither the unit nor the device. */
class XDeviceCardConfigWarningScreen : public juce::Component
{
public:
    static constexpr int C_maxSlots = 24;
    static constexpr int C_danteIndex = C_maxSlots;

    XDeviceCardConfigWarningScreen();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Compares the unit's cards with the device's and fills the rows. */
    virtual void XactivateScreen (XVarnelDevice* device, XVarnelPhysicalDevice* unit);

    XVarnelPhysicalDevice* physicalDevice = nullptr; // not owned
    XVarnelDevice* designDevice = nullptr;           // not owned
    bool cardSectionShown = false;
    bool danteSectionShown = false;
    int cardTop = 0, cardHeight = 0, slotCount = 0, danteTop = 0, danteHeight = 0;
    juce::TextEditor designEditors[C_maxSlots + 1];
    juce::TextEditor unitEditors[C_maxSlots + 1];
    bool matched[C_maxSlots + 1] = {};

private:
    /** Fills both editors of a row and shows or hides them. */
    void xfillRow (int row, juce::int32 unitCard, juce::int32 designCard, bool shown);

    /** True when the unit has a definition that offers cards or a Dante option card. */
    bool xhasOptions() const;
};

/** The warning shown when a project device is mapped to a unit whose cards differ from the
    design's. It only informs: Ok closes it. */
class XDeviceCardConfigWarningDialog : public XBaseDialog,
                                       public juce::Component,
                                       public juce::Button::Listener
{
public:
    static XDeviceCardConfigWarningDialog* XgetInstance();
    ~XDeviceCardConfigWarningDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::Label warningLabel;
    juce::TextButton okButton;

    static XDeviceCardConfigWarningDialog* C_Singleton;
    static XDeviceCardConfigWarningScreen* C_warningScreen;
    static XScrollWindow* C_warningScroll;

private:
    XDeviceCardConfigWarningDialog();
};
