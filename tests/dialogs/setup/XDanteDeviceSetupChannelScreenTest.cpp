#include "dialogs/setup/DanteSetupFixture.h"
#include "dialogs/setup/XDanteDeviceSetupChannelScreen.h"
#include "services/XNameByteLimit.h"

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

        for (int r = 0; r < screen.XgetRowCount(); ++r)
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

    // A router card: a row for every channel, the last one reached at the bottom of the tab;
    // none: the headers only and no mute-all.
    unit.reportChannels (512, 512);
    screen.XactivateScreen (device.get(), true);
    EXPECT_EQ (receiveRowsShown(), 512);
    EXPECT_EQ (transmitRowsShown(), 512);
    EXPECT_EQ (screen.getHeight(), 512 * 23 + 115);
    EXPECT_EQ (screen.receiveNameBoxes[511].editor.getText(), "In 512");
    EXPECT_EQ (screen.transmitLabelBoxes[511].editor.getText(), "Label 512");
    EXPECT_EQ (screen.transmitNameLabels[299].getText(), "Out 300");
    EXPECT_EQ (screen.muteButtons[510].getBounds().getBottom(), 95 + 23 * 510 + 20);
    EXPECT_LE (screen.receiveNameBoxes[511].editor.getBounds().getBottom(), screen.getHeight());

    unit.reportChannels (200, 0);
    screen.XactivateScreen (device.get(), true);
    EXPECT_EQ (receiveRowsShown(), 200);
    EXPECT_EQ (transmitRowsShown(), 0);
    EXPECT_EQ (screen.getHeight(), 200 * 23 + 115);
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

namespace
{
TEST_F (XDanteDeviceSetupChannelScreenTest, NamesAreCheckedAtEntryAgainstTheThirtyOneBytesOfTheirField)
{
    unit.reportChannels (200, 200);
    screen.XactivateScreen (device.get(), true);

    // At the limit: sent as typed, whatever the script.
    const juce::String german (juce::CharPointer_UTF8 ("B\xc3\xbchne-S\xc3\xbc" "d-Ost-Mikro-links-Nr1"));                      // 31 bytes
    const juce::String emoji (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xb8\xf0\x9f\xa5\x81\xf0\x9f\x8e\xb9\xf0\x9f\x8e\xba\xf0\x9f\x8e\xb7\xf0\x9f\x8e\xbb" "abc"));
    type (screen.receiveNameBoxes[199], german);
    type (screen.transmitLabelBoxes[150], emoji);
    EXPECT_EQ (unit.calls.joinIntoString ("|"), "name 199 " + german + "|label 150 " + emoji);
    EXPECT_TRUE (boxes.requests.empty());

    // Past it: refused at once, naming the limit and the name's size; the box shows the unit's
    // own name again and nothing is sent.
    unit.calls.clear();
    const juce::String chinese (juce::CharPointer_UTF8 ("\xe6\x80\xbb\xe7\xba\xbf\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94\xe5\x85\xad\xe4\xb8\x83\xe5\x85\xab\xe4\xb9\x9d"));
    type (screen.receiveNameBoxes[120], chinese);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests[0].message, XNameByteLimit::XrefusalText (chinese, 31));
    EXPECT_TRUE (boxes.requests[0].message.contains ("31") && boxes.requests[0].message.contains ("33"));
    EXPECT_EQ (screen.receiveNameBoxes[120].editor.getText(), "In 121");

    const juce::String emojiPast (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xb8\xf0\x9f\xa5\x81\xf0\x9f\x8e\xb9\xf0\x9f\x8e\xba\xf0\x9f\x8e\xb7\xf0\x9f\x8e\xbb\xf0\x9f\x8e\xa7"));
    type (screen.transmitLabelBoxes[199], emojiPast);
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[1].message, XNameByteLimit::XrefusalText (emojiPast, 31));
    EXPECT_EQ (screen.transmitLabelBoxes[199].editor.getText(), "Label 200");
    EXPECT_TRUE (unit.calls.isEmpty());
}
}
