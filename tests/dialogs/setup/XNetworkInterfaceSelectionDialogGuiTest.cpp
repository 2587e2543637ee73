/*
 * Runs the dialog that XgetInstance hands out, both without a window and inside a real one, and
 * checks the numbers it reports and where its parts lie. The tests reach the controls through the
 * static C_networkScreen and C_networkScroll, so the instance has to be fetched in SetUp first. A
 * result travels from the Ok button to a recorder, which hangs on the dialog's own resultListeners
 * in the first test and on XModalDialog's registry in the last.
 */
#include "dialogs/setup/XNetworkInterfaceSelectionDialog.h"
#include "dialogs/support/DialogWindowDriver.h"

#include <gtest/gtest.h>

// The choice of one text of a list: items numbered by their place in the list (empty entries
// skipped but counted), the chosen number as the result of Ok inside a window and outside one,
// 0 for a window closed without Ok, and the centred layout.

namespace InterfaceSelectionTestSupport
{
    // Stays registered after a callback, unlike RecordingResultListener, so one recorder serves
    // several rounds and the test has to unregister it.
    struct ResultRecorder : XModalDialogResultListener
    {
        void XmodalDialogResultCallback (int type, int result) override { results.push_back ({ type, result }); }
        std::vector<std::pair<int, int>> results;
    };
}

class XNetworkInterfaceSelectionDialogGuiTest : public ::testing::Test
{
protected:
    void SetUp() override { dialog = XNetworkInterfaceSelectionDialog::XgetInstance(); }
    void TearDown() override { XBaseDialog::XdeleteAllDialogs(); }

    juce::ComboBox& box() { return XNetworkInterfaceSelectionDialog::C_networkScreen->choiceBox; }

    XNetworkInterfaceSelectionDialog* dialog = nullptr;
};

TEST_F (XNetworkInterfaceSelectionDialogGuiTest, ItemsKeepTheirPlaceInTheListAndOkGivesTheChosenOne)
{
    InterfaceSelectionTestSupport::ResultRecorder recorder;
    dialog->resultListeners.add (&recorder);
    // Comes back as the first number of the recorded pair; with no XshowDialog call here, the test
    // sets it by hand.
    dialog->resultType = 1;

    // ids are list positions counted from 1, while choose is an index in the box, with -1 for no
    // choice. In the first row the empty second entry leaves ids 1 and 3, so index 1 is id 3 and
    // the result is 3.
    const struct
    {
        juce::StringArray entries;
        std::vector<int> ids;
        int choose, result;
    } cases[] = {
        { { "10.0.0.1", "", "192.168.1.5" }, { 1, 3 }, 1, 3 },
        { { "10.0.0.1", "172.16.0.2" }, { 1, 2 }, 0, 1 },
        { { "", "", "127.0.0.1" }, { 3 }, 0, 3 },
        { {}, {}, -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entries.joinIntoString ("|"));
        dialog->XsetSelectionStringArray ("Pick one", c.entries);
        std::vector<int> ids;

        for (int i = 0; i < box().getNumItems(); ++i)
            ids.push_back (box().getItemId (i));

        EXPECT_EQ (ids, c.ids);
        EXPECT_EQ (box().getSelectedItemIndex(), c.ids.empty() ? -1 : 0) << "the first item is selected";

        if (c.choose >= 0)
            box().setSelectedItemIndex (c.choose, juce::dontSendNotification);

        // Drops the previous row's result, so the comparison below also proves that one click
        // gives exactly one callback.
        recorder.results.clear();
        dialog->buttonClicked (&dialog->okButton);
        EXPECT_EQ (recorder.results, (std::vector<std::pair<int, int>> { { 1, c.result } }));
    }

    // The recorder dies with this function, before TearDown deletes the dialog, which would
    // otherwise keep a dangling pointer.
    dialog->resultListeners.removeAllInstancesOf (&recorder);
}

TEST_F (XNetworkInterfaceSelectionDialogGuiTest, TheScreenCentresItsPromptAndBoxInTheSpaceLeft)
{
    const auto& prompt = XNetworkInterfaceSelectionDialog::C_networkScreen->promptLabel;
    auto* screen = XNetworkInterfaceSelectionDialog::C_networkScreen;
    EXPECT_EQ (prompt.getText(), "Select the IP address you would like to use for\nthis application.");
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 460, 250));

    // The order of the rows matters. At 400 high the view is 350, and (350 - 175) / 2 gives offset
    // 87; at 200 high the view of 150 is below 175, so the 87 of the row before remains.
    const struct
    {
        int w, h, offset;
        juce::Rectangle<int> prompt, box;
    } cases[] = {
        { 460, 250, 12, { 5, 32, 450, 90 }, { 55, 142, 350, 25 } },
        { 600, 400, 87, { 75, 107, 450, 90 }, { 125, 217, 350, 25 } },
        { 400, 200, 87, { 0, 107, 400, 90 }, { 50, 217, 300, 25 } }, // too low: 175 high, offset kept
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.w);
        dialog->setSize (c.w, c.h);
        EXPECT_EQ (XNetworkInterfaceSelectionDialog::C_networkScroll->getBounds().withPosition (0, 0),
                   juce::Rectangle<int> (c.w, c.h - 50));
        EXPECT_EQ (screen->topOffset, c.offset);
        EXPECT_EQ (screen->getHeight(), juce::jmax (175, c.h - 50));
        EXPECT_EQ (prompt.getBounds(), c.prompt);
        EXPECT_EQ (screen->choiceBox.getBounds(), c.box);
        EXPECT_EQ (dialog->okButton.getBounds(), juce::Rectangle<int> ((c.w - 70) / 2, c.h - 40, 70, 30));
    }

    // A prompt with line breaks takes several lines of the 90-pixel label.
    dialog->XsetSelectionStringArray ("Line one\nLine two\nLine three", { "a" });
    EXPECT_EQ (prompt.getText(), "Line one\nLine two\nLine three");
    EXPECT_GE (prompt.getFont().getHeight() * 3, 30.0f);
}

TEST_F (XNetworkInterfaceSelectionDialogGuiTest, InAWindowOkGivesTheChoiceAndTheCloseButtonGivesNothing)
{
    DialogWindowDriver driver;
    InterfaceSelectionTestSupport::ResultRecorder recorder;
    XModalDialog::XaddDialogResultListener (&recorder);

    for (bool byOk : { true, false })
    {
        SCOPED_TRACE (byOk ? "Ok" : "close button");
        recorder.results.clear();
        dialog->XsetSelectionStringArray ("Choose", { "10.1.1.1", "", "10.2.2.2" });
        // Selects by id, not index: 3 is the second item shown. It is chosen in both rounds, so
        // the 0 after closing shows that a choice made is not reported.
        box().setSelectedId (3, juce::dontSendNotification);
        dialog->XshowDialog ("Network Interface Selection", true, false, 1);
        auto* window = DialogWindowDriver::windowOf (*dialog);
        ASSERT_NE (window, nullptr);

        if (byOk)
            driver.click (dialog->okButton);
        else
            DialogWindowDriver::closeByWindowButton (*window);

        // Stops the test if no result came, since front() on an empty vector is undefined.
        ASSERT_TRUE (pumpUntil ([&] { return ! recorder.results.empty(); }, 10000));
        EXPECT_EQ (recorder.results.front(), std::make_pair (1, byOk ? 3 : 0));
    }

    // Must precede the end of scope: the recorder is destroyed before the driver, whose destructor
    // still cancels modal components and drains messages.
    XModalDialog::C_callbackListener.remove (&recorder);
}
