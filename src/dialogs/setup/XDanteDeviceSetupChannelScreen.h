#pragma once

#include "dialogs/setup/XDanteDeviceSetupScreen.h"
#include "gui/toolkit/XPropertyInputBox.h"

#include <array>

/** The "Dante Channel Setup" tab: the names of a Dante unit's receive channels and the labels
    (beside their fixed names) and mutes of its transmit channels. Every edit and mute goes to the
    unit at once; the unit's channel reports update the row they name. The grid of rows is built
    once; binding shows as many rows as the unit has channels, at most 128 a side. */
class XDanteDeviceSetupChannelScreen : public XDanteConnectionSetupScreen,
                                       public XPropertyInputBoxListener
{
public:
    XDanteDeviceSetupChannelScreen();
    ~XDanteDeviceSetupChannelScreen() override;

    void buttonClicked (juce::Button* button) override;
    void XdanteConnectionInputModifiedHandler (QueltoDanteConnectionChangeType type, XBaseDevice* device, int channel) override;
    void XdanteConnectionOutputModifiedHandler (QueltoDanteConnectionChangeType type, XBaseDevice* device, int channel) override;
    void XpropertyDataChangedHandler (int propertyID, juce::var& value) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int C_rows = 128;
    static constexpr int C_receiveNameID = 1001, C_transmitLabelID = 2001;

    std::array<XStringInputTextBox, C_rows> receiveNameBoxes;
    std::array<XStringInputTextBox, C_rows> transmitLabelBoxes;
    std::array<juce::Label, C_rows> transmitNameLabels;
    std::array<juce::TextButton, C_rows> muteButtons;
    juce::TextButton muteAllButton, unmuteAllButton;
    int shownReceiveRows = 0, shownTransmitRows = 0;

protected:
    void xshowBoundDevice() override;

private:
    /** A channel event names a row of the grid (one beyond it is logged). */
    static bool xisRowOfEvent (int channel, XBaseDevice* device, const char* handler);

    void xshowMuteState (int row, bool muted);
    void xmuteAll (bool mute);
};
