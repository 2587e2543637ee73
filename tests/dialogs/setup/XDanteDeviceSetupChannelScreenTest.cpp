#include "dialogs/setup/DanteSetupFixture.h"
#include "dialogs/setup/XDanteDeviceSetupChannelScreen.h"

// The Dante channel tab: rows for the unit's channels (shown and taken out only as the counts
// change), names and labels sent as typed, mutes sent as the opposite of the unit's state, and
// the unit's channel reports written into the row they name.

namespace
{
/** A Dante unit with channels as the Dante integration reported them; its channel commands are
    recorded. */
class DanteUnitForChannels : public DeviceFixtures::RecordingDanteUnit<>
{
public:
    /** Channels named "In n" and "Out n", labelled "Label n", every third transmit channel muted. */
    void reportChannels (int receive, int transmit)
    {
        juce::StringArray in, out, labels;

        for (int i = 0; i < receive; ++i)
            in.add ("In " + juce::String (i + 1));

        for (int i = 0; i < transmit; ++i)
        {
            out.add ("Out " + juce::String (i + 1));
            labels.add ("Label " + juce::String (i + 1));
        }

        report (receive, transmit, in, out, labels);

        for (int i = 0; i < transmit; ++i)
            dante->transmitChannelMuteStates[(size_t) i] = i % 3 == 0;
    }
};

class XDanteDeviceSetupChannelScreenTest : public DanteScreenFixture<DanteUnitForChannels, XDanteDeviceSetupChannelScreen>
{
protected:
    int rowsShown (std::function<const juce::Component& (int)> control) const
    {
        int n = 0;

        for (int r = 0; r < XDanteDeviceSetupChannelScreen::C_rows; ++r)
            n += control (r).getParentComponent() != nullptr ? 1 : 0;

        return n;
    }

    int receiveRowsShown() const { return rowsShown ([this] (int r) -> const juce::Component& { return screen.receiveNameBoxes[(size_t) r].editor; }); }
    int transmitRowsShown() const { return rowsShown ([this] (int r) -> const juce::Component& { return screen.muteButtons[(size_t) r]; }); }

    /** Types into a box and presses Return, as the user does. */
    static void type (XStringInputTextBox& box, const juce::String& text)
    {
        box.editor.setText (text);
        box.textEditorReturnKeyPressed (box.editor);
    }
};

TEST_F (XDanteDeviceSetupChannelScreenTest, RowsFollowTheUnitsChannelCounts)
{
    unit.reportChannels (16, 8);
    screen.XactivateScreen (device.get(), true);
    EXPECT_EQ (receiveRowsShown(), 16);
    EXPECT_EQ (transmitRowsShown(), 8);
    EXPECT_EQ (screen.getHeight(), 16 * 23 + 115);
    EXPECT_EQ (screen.receiveNameBoxes[15].editor.getText(), "In 16");
    EXPECT_EQ (screen.transmitNameLabels[7].getText(), "Out 8");
    EXPECT_EQ (screen.transmitLabelBoxes[7].editor.getText(), "Label 8");
    EXPECT_EQ (screen.muteButtons[0].getButtonText(), "UnMute");
    EXPECT_EQ (screen.muteButtons[1].getButtonText(), "Mute");
    EXPECT_NE (screen.muteAllButton.getParentComponent(), nullptr);

    // A bigger unit, then a smaller one: rows come and go.
    screen.XdeActivateScreen();
    unit.reportChannels (64, 64);
    screen.XactivateScreen (device.get(), true);
    EXPECT_EQ (receiveRowsShown(), 64);
    unit.reportChannels (2, 2);
    screen.XactivateScreen (device.get(), true);
    EXPECT_EQ (receiveRowsShown(), 2);
    EXPECT_EQ (transmitRowsShown(), 2);
    EXPECT_EQ (screen.transmitLabelBoxes[2].editor.getParentComponent(), nullptr);
    EXPECT_EQ (screen.transmitNameLabels[63].getParentComponent(), nullptr);

    // More than the grid holds: 128 rows; none: the headers only and no mute-all.
    unit.reportChannels (200, 0);
    screen.XactivateScreen (device.get(), true);
    EXPECT_EQ (receiveRowsShown(), 128);
    EXPECT_EQ (transmitRowsShown(), 0);
    EXPECT_EQ (screen.getHeight(), 128 * 23 + 115);
    EXPECT_EQ (screen.muteAllButton.getParentComponent(), nullptr);
    EXPECT_NE (screen.unmuteAllButton.getParentComponent(), nullptr);
}

TEST_F (XDanteDeviceSetupChannelScreenTest, EditsAndMutesGoToTheUnitAsTheyAre)
{
    unit.reportChannels (4, 4);
    screen.XactivateScreen (device.get(), true);

    // Return sends once; the focus leaving afterwards sends nothing more. Empty text is sent too.
    type (screen.receiveNameBoxes[2], "Vocal");
    screen.receiveNameBoxes[2].textEditorFocusLost (screen.receiveNameBoxes[2].editor);
    type (screen.transmitLabelBoxes[0], "");

    // A channel's button sends the opposite of the unit's state; the text waits for its report.
    screen.buttonClicked (&screen.muteButtons[0]);
    screen.buttonClicked (&screen.muteButtons[1]);
    EXPECT_EQ (screen.muteButtons[1].getButtonText(), "Mute");
    screen.buttonClicked (&screen.muteAllButton);
    EXPECT_EQ (unit.calls, juce::StringArray ({ "name 2 Vocal", "label 0", "mute 0 0", "mute 1 1", "mute 0 1", "mute 1 1", "mute 2 1",
                                                "mute 3 1" }));

    // An ID outside the grid is logged and dropped; unbound, nothing is sent.
    unit.calls.clear();
    juce::var value ("x");
    screen.XpropertyDataChangedHandler (5000, value);
    EXPECT_EQ (logCount ("XDanteDeviceSetupChannelScreen::XpropertyDataChangedHandler: Invalid Property ID:5000"), 1);
    screen.XdeActivateScreen();
    screen.buttonClicked (&screen.unmuteAllButton);
    type (screen.receiveNameBoxes[1], "Drums");
    EXPECT_TRUE (unit.calls.isEmpty());
}

TEST_F (XDanteDeviceSetupChannelScreenTest, ChannelReportsUpdateTheRowTheyName)
{
    unit.reportChannels (8, 8);
    screen.XactivateScreen (device.get(), true);

    // The report carries no value: the row reads the unit again.
    unit.dante->transmitChannelLabels[3] = "Wedge";
    unit.dante->transmitChannelLabels[4] = "Not told";
    device->XdeviceDanteTransmitLabelChanged (true, 3, "Wedge");
    EXPECT_EQ (screen.transmitLabelBoxes[3].editor.getText(), "Wedge");
    EXPECT_EQ (screen.transmitLabelBoxes[4].editor.getText(), "Label 5");

    unit.dante->transmitChannelMuteStates[1] = true;
    screen.XdanteConnectionOutputModifiedHandler (C_danteTransmitMuteChanged, device.get(), 1);
    EXPECT_EQ (screen.muteButtons[1].getButtonText(), "UnMute");

    unit.dante->transmitChannelNames[2] = "Aux";
    screen.XdanteConnectionOutputModifiedHandler (C_danteTransmitEnableChanged, device.get(), 2);
    EXPECT_EQ (screen.transmitNameLabels[2].getText(), "Out 3");
    screen.XdanteConnectionOutputModifiedHandler (C_danteTransmitNameSettled, device.get(), 2);
    EXPECT_EQ (screen.transmitNameLabels[2].getText(), "Aux");

    unit.dante->receiveChannelNames[5] = "Choir";
    screen.XdanteConnectionInputModifiedHandler (C_danteReceiveMuteChanged, device.get(), 5);
    EXPECT_EQ (screen.receiveNameBoxes[5].editor.getText(), "In 6");
    device->XdeviceDanteReceiveNameChanged (true, 5, "Choir");
    EXPECT_EQ (screen.receiveNameBoxes[5].editor.getText(), "Choir");

    // A channel beyond the grid: one error line, no control touched.
    screen.XdanteConnectionOutputModifiedHandler (C_danteTransmitLabelChanged, device.get(), 130);
    EXPECT_EQ (logCount ("XDanteDeviceSetupChannelScreen::XdanteConnectionOutputModifiedHandler: channel number too large:130"), 1);
    EXPECT_EQ (screen.transmitLabelBoxes[3].editor.getText(), "Wedge");
}
}
