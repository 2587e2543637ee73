#pragma once

#include "dialogs/setup/XDanteDeviceSetupScreen.h"
#include "gui/toolkit/XPropertyInputBox.h"

#include <deque>

/** The "Dante Channel Setup" tab: the names of a Dante unit's receive channels and the labels
    (beside their fixed names) and mutes of its transmit channels. Every edit and mute goes to the
    unit at once (a name or label its channel's field cannot hold is refused here, saying why);
    the unit's channel reports update the row they name. Binding shows as many rows as the unit
    has channels, every one of them: the tab grows with them and its window scrolls. Rows are
    made the first time a unit needs them and kept for the next. */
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

    /** Property IDs of row r: a receive name box C_receiveNameID + r, a transmit label box
        C_transmitLabelID + r (the two ranges apart for every channel a unit can have). */
    static constexpr int C_receiveNameID = 1001, C_transmitLabelID = 100001;

    /** The rows made so far (each holds the four controls of its receive and transmit channel). */
    int XgetRowCount() const noexcept { return (int) receiveNameBoxes.size(); }

    // Row r's controls; a deque keeps each control where it was made as rows are added.
    std::deque<XStringInputTextBox> receiveNameBoxes;
    std::deque<XStringInputTextBox> transmitLabelBoxes;
    std::deque<juce::Label> transmitNameLabels;
    std::deque<juce::TextButton> muteButtons;
    juce::TextButton muteAllButton, unmuteAllButton;
    int shownReceiveRows = 0, shownTransmitRows = 0;

protected:
    void xshowBoundDevice() override;

private:
    /** A channel event names a row of the grid (one beyond it is logged). */
    bool xisRowOfEvent (int channel, XBaseDevice* device, const char* handler) const;

    /** Makes rows until there are at least count (their bounds set, not shown). */
    void xensureRows (int count);
    void xlayoutRow (int r);

    void xshowMuteState (int row, bool muted);
    void xmuteAll (bool mute);

    /** The width the rows were last laid out for. */
    int laidOutWidth = -1;
};
