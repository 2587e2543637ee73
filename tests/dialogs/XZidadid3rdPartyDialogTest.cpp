#include "dialogs/XZidadid3rdPartyDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "dialogs/support/ThirdPartyDialogFixtures.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "net/NetTestSupport.h"
#include "net/XNetworkTimerManager.h"
#include "net/XTCPClient.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"
#include "support/TestProcess.h"
#include "thirdparty/X3rdPartyService.h"

#include <gtest/gtest.h>

// The 3rd-party parameter dialog of a control: what it shows for each kind of control and
// setting, the entries it refuses, Ok and Cancel, and the connection test against loopback
// ports.

using namespace ThirdPartyDialogTestSupport;

// The connection tests end by shutting the network timer and clean-up threads down for good.
ZUDAZEV_TEST_OWN_PROCESS (XZidadid3rdPartyDialogTest);

class XZidadid3rdPartyDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        XBaseDialog::XdeleteAllDialogs();
        XNetworkThreadCleanupManager::XshutdownInstance();
        XNetworkTimerManager::XshutdownInstance();
    }

    XZidadid3rdPartyScreen& screen() { return *XZidadid3rdPartyDialog::C_3rdPartyScreen; }

    /** The dialog filled for the control, as its view fills it, without a window. */
    XZidadid3rdPartyScreen& open (XControlBaseComponent& control)
    {
        auto* dialog = XZidadid3rdPartyDialog::XgetInstance();
        dialog->controlComponent = &control;
        dialog->parameterID = &parameterOf (control);
        screen().XsetupScreen (&control, &parameterOf (control));
        return screen();
    }

    /** Text typed into a command box: it applies at once. */
    static void typeCommand (XZidadid3rdPartyScreen& s, juce::TextEditor& box, const juce::String& text)
    {
        box.setText (text, false);
        s.textEditorTextChanged (box);
    }

    static void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

    static void commit (XZidadid3rdPartyScreen& s, juce::TextEditor& box, const juce::String& text)
    {
        box.setText (text, false);
        s.textEditorReturnKeyPressed (box);
    }

    /** The ARGB of the hex half of the grid cell at x on the grid row starting at top. */
    static juce::uint32 cellAt (XZidadid3rdPartyScreen& s, int x, int top)
    {
        const auto image = s.createComponentSnapshot (s.getLocalBounds());
        return image.getPixelAt (x + 2, top + 14 + 2).getARGB();
    }

    TestMessageBoxes boxes;
};

TEST_F (XZidadid3rdPartyDialogTest, WhatEachSettingAndControlKindShows)
{
    const int t3 = 265;
    auto dial = boundControl<XControlDialComponent>();
    auto& p = parameterOf (*dial);

    // CR LF cannot be chosen here: it opens with no end byte selected; choosing CR replaces it.
    bool changed = false;
    p.XsetEndByteType (X3RDPARTY_END_CRLF, changed);
    p.XsetDecimals (4);
    auto& s = open (*dial);
    EXPECT_EQ (selectedIds (s.endByteCombo), 0);
    EXPECT_EQ (s.endByteCombo.getText(), "");
    choose (s.endByteCombo, XZidadid3rdPartyScreen::C_crID);
    EXPECT_EQ (s.editedParameter.XgetEndByteType(), X3RDPARTY_END_CR);
    EXPECT_EQ (p.XgetEndByteType(), X3RDPARTY_END_CRLF) << "only the edited copy changes before Ok";

    // Four decimals are shown as the text "4" without a selected item.
    EXPECT_EQ (s.decimalsCombo.getText(), "4");
    EXPECT_EQ (selectedIds (s.decimalsCombo), 0);

    // A dial has both sections; the write grid starts at 262 without a start byte, its value
    // bytes 5-8 in the data colour; with a start byte the first row starts one cell earlier.
    EXPECT_TRUE (s.writeToggle.isEnabled());
    EXPECT_TRUE (s.readToggle.isEnabled() && s.readToggle.getToggleState());
    EXPECT_TRUE (s.testWriteButton.isVisible());
    EXPECT_TRUE (s.testReadButton.isVisible());
    EXPECT_EQ (cellAt (s, 262 + 4 * 30, t3 + 195), XGUIConstant::C_3rdPartyDataColour.getARGB());
    EXPECT_EQ (cellAt (s, 262 + 8 * 30, t3 + 195), XGUIConstant::C_3rdPartyStartByteColour.getARGB()) << "CR, the last byte";
    choose (s.startByteCombo, 0x02);
    EXPECT_EQ (s.editedParameter.XgetStartByteType(), X3RDPARTY_START_CUSTOM);
    EXPECT_EQ (s.writeBytes.getSize(), 10u);
    EXPECT_EQ (cellAt (s, 232, t3 + 195), XGUIConstant::C_3rdPartyStartByteColour.getARGB());

    // Sixteen bytes on the first row with a start byte: byte 17 begins the second row at 262.
    typeCommand (s, s.writeBox, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ (s.writeBytes.getSize(), 18u);
    EXPECT_EQ (cellAt (s, 262, t3 + 195 + 30), XGUIConstant::C_3rdPartyStartByteColour.getARGB()) << "byte 18, the end byte";
    EXPECT_EQ (s.editedParameter.WRITE_VALUE_START, 5) << "the value still fits";

    // Shortening the write command past the value field clears its position.
    typeCommand (s, s.writeBox, "VOL");
    EXPECT_EQ (s.editedParameter.WRITE_VALUE_START, -1);
    EXPECT_EQ (s.editedParameter.WRITE_VALUE_LENGTH, -1);
    EXPECT_EQ (selectedIds (s.writeStartCombo), 0);
    EXPECT_EQ (selectedIds (s.writeLengthCombo), 0);

    // The 32-bit binary format takes 4 bytes in both messages and offers only 4.
    choose (s.valueFormatCombo, X3RDPARTY_VALUE_INT32 + 1);
    EXPECT_EQ (s.editedParameter.WRITE_VALUE_LENGTH, 4);
    EXPECT_EQ (s.editedParameter.XgetReadResultValueLength(), 4);
    EXPECT_EQ (itemIds (s.resultLengthCombo), juce::Array<int> (4));
    EXPECT_FALSE (s.decimalsCombo.isVisible());

    // UDP clears reading and hides what only TCP does.
    choose (s.protocolCombo, 2);
    EXPECT_EQ (s.editedParameter.TRANSPORT, 1);
    EXPECT_FALSE (s.editedParameter.XgetReadEnable());
    EXPECT_FALSE (s.readToggle.getToggleState());
    EXPECT_FALSE (s.readToggle.isEnabled());
    EXPECT_FALSE (s.readBox.isEnabled());
    EXPECT_FALSE (s.resultBox.isEnabled());
    EXPECT_FALSE (s.keepConnectedToggle.isVisible());
    EXPECT_FALSE (s.connectionTestButton.isVisible());
    EXPECT_FALSE (s.testStatusLabel.isVisible());
    EXPECT_FALSE (s.testReadButton.isVisible());

    // With every message empty the checksum positions are empty and disabled.
    auto empty = boundControl<XControlDialComponent>();
    auto& q = parameterOf (*empty);
    q.XsetWriteRawString ({}, changed);
    q.XsetReadRawString ({}, changed);
    q.XsetReadResultRawString ({}, changed);
    q.XsetCheckSumType (X3RDPARTY_CHECKSUM_INCLUDE_START, changed);
    open (*empty);
    EXPECT_EQ (s.checkSumStartCombo.getNumItems(), 0);
    EXPECT_FALSE (s.checkSumStartCombo.isEnabled());
    EXPECT_EQ (s.checkSumLengthCombo.getNumItems(), 0);
    EXPECT_FALSE (s.checkSumLengthCombo.isEnabled());
}

TEST_F (XZidadid3rdPartyDialogTest, TheControlKindDecidesWhichSectionsAreOpen)
{
    const struct { const char* what; std::unique_ptr<XControlBaseComponent> control; int buttonType; bool write, read; } cases[] = {
        { "dial", boundControl<XControlDialComponent>(), 0, true, true },
        { "LED", boundControl<XControlLedComponent>(), 0, false, true },
        { "meter", boundControl<XControlMeterComponent>(), 0, false, true },
        { "push button 1", boundControl<XControlButtonComponent>(), 1, true, false },
        { "button 2", boundControl<XControlButtonComponent>(), 2, true, false },
        { "button 3", boundControl<XControlButtonComponent>(), 3, true, false },
        { "button 7", boundControl<XControlButtonComponent>(), 7, true, false },
        { "button 9", boundControl<XControlButtonComponent>(), 9, true, false },
        { "button 14", boundControl<XControlButtonComponent>(), 14, true, false },
        { "button 4", boundControl<XControlButtonComponent>(), 4, true, true },
        { "button 13", boundControl<XControlButtonComponent>(), 13, true, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (auto* button = dynamic_cast<XControlButtonComponent*> (c.control.get()))
            button->buttonType = c.buttonType;

        auto& s = open (*c.control);
        EXPECT_EQ (s.writeSectionAllowed, c.write);
        EXPECT_EQ (s.writeToggle.isEnabled(), c.write);
        EXPECT_EQ (s.writeBox.isEnabled(), c.write);
        EXPECT_EQ (s.testWriteButton.isVisible(), c.write) << "no write grid, no write test";
        EXPECT_EQ (s.readToggle.isEnabled(), c.read);
        EXPECT_EQ (s.editedParameter.XgetReadEnable(), c.read) << "a read flag that cannot hold is cleared";

        // A greyed read section cannot be turned on.
        s.readToggle.setToggleState (true, juce::sendNotificationSync);
        EXPECT_EQ (s.editedParameter.XgetReadEnable(), c.read);
        EXPECT_EQ (s.readToggle.getToggleState(), c.read);

        // The greyed box is filled translucent grey; an open one only outlined.
        const auto image = s.createComponentSnapshot (s.getLocalBounds());
        const auto inside = image.getPixelAt (72, 265 + 135 + 60);
        EXPECT_EQ (inside != XGUIConstant::C_dialogScreenBackgroundColour, ! c.write);
    }
}

TEST_F (XZidadid3rdPartyDialogTest, RefusedEntriesWarnAndKeepTheStoredValue)
{
    auto dial = boundControl<XControlDialComponent>();
    auto& s = open (*dial);
    auto& p = s.editedParameter;
    const auto before = savedForm (p);

    const struct { const char* what; juce::TextEditor& box; const char* typed; const char* warning; const char* shownAfter; } cases[] = {
        { "zero address", s.ipBox, "0.0.0.0", "Invalid IP address format. Please retry.", "127.0.0.1" },
        { "three parts", s.ipBox, "10.0.0", "Invalid IP address format. Please retry.", "127.0.0.1" },
        { "port 0", s.portBox, "0", "Invalid TCP/UDP port: must be between 1 - 65535. Please retry.", "5000" },
        { "port 65536", s.portBox, "65536", "Invalid TCP/UDP port: must be between 1 - 65535. Please retry.", "5000" },
        { "port letters", s.portBox, "http", "Invalid TCP/UDP port: must be between 1 - 65535. Please retry.", "5000" },
        { "max below min", s.maxBox, "-1", "Max value cannot be smaller than the min value", "100" },
        { "min above max", s.minBox, "100.5", "Min value cannot be larger than the max value", "0" },
        // Refused without a word: not a number, an empty address.
        { "max not a number", s.maxBox, "1e3", nullptr, "100" },
        { "empty address", s.ipBox, "", nullptr, "127.0.0.1" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        boxes.requests.clear();
        commit (s, c.box, c.typed);

        if (c.warning != nullptr)
        {
            ASSERT_EQ (boxes.requests.size(), 1u);
            EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
            EXPECT_EQ (boxes.requests[0].message, c.warning);
        }
        else
        {
            EXPECT_TRUE (boxes.requests.empty());
        }

        EXPECT_EQ (c.box.getText(), c.shownAfter);
        EXPECT_EQ (savedForm (p), before);
    }

    // Accepted entries: a port, an address, limits with the decimals of decimal text.
    choose (s.decimalsCombo, 2);
    commit (s, s.portBox, "8080");
    commit (s, s.ipBox, "192.168.1.20");
    commit (s, s.maxBox, "12.34");
    EXPECT_EQ (p.PORT, 8080);
    EXPECT_EQ (p.IP, "192.168.1.20");
    EXPECT_EQ (p.DSP_MAX, 123);
    EXPECT_EQ (s.maxBox.getText(), "12.3");
    EXPECT_TRUE (boxes.requests.empty());
}

TEST_F (XZidadid3rdPartyDialogTest, OkCopiesTheEditedParameterAndFillsUnsetLimitsCancelDropsIt)
{
    auto dial = boundControl<XControlDialComponent>();
    auto& parameter = parameterOf (*dial);
    auto* dialog = XZidadid3rdPartyDialog::XgetInstance();
    // Outside a window the dialog tells its own listeners.
    struct Heard : XModalDialogResultListener
    {
        void XmodalDialogResultCallback (int type, int result) override { results.push_back ({ type, result }); }
        std::vector<std::pair<int, int>> results;
    } listener;
    dialog->resultListeners.add (&listener);

    // Cancel: result 1, the parameter as it was.
    auto& s = open (*dial);
    const auto before = savedForm (parameter);
    commit (s, s.portBox, "9000");
    dialog->buttonClicked (&dialog->cancelButton);
    EXPECT_EQ (savedForm (parameter), before);
    EXPECT_EQ (dial->controlMax, XControlBaseComponent::C_unset);

    // Ok: result 0, the edits reach the parameter, the control takes the device limits.
    open (*dial);
    commit (s, s.portBox, "9000");
    typeCommand (s, s.writeBox, "VOL=0077");
    dialog->controlComponent = dial.get();
    dialog->buttonClicked (&dialog->okButton);
    EXPECT_EQ (parameter.PORT, 9000);
    EXPECT_EQ (parameter.XgetWriteRawString(), "VOL=0077");
    EXPECT_EQ (dial->controlMax, 100);
    EXPECT_EQ (dial->controlMin, 0);
    EXPECT_EQ (dial->controlStep, 1);

    // Limits the control has stay.
    dial->controlMax = 50;
    open (*dial);
    dialog->buttonClicked (&dialog->okButton);
    EXPECT_EQ (dial->controlMax, 50);

    dialog->resultListeners.removeFirstMatchingValue (&listener);
    ASSERT_EQ (listener.results.size(), 3u);
    EXPECT_EQ (listener.results[0].second, XZidadid3rdPartyDialog::C_cancelled);
    EXPECT_EQ (listener.results[1].second, XZidadid3rdPartyDialog::C_accepted);
}

TEST_F (XZidadid3rdPartyDialogTest, TheConnectionTestReportsAnOpenAndAClosedLoopbackPort)
{
    XTCPClient tcp;
    tcp.XstartClient();
    X3rdPartyService::XsetClients (&tcp, nullptr);
    TestTCPPeer listening ([] (int) {});

    const struct { const char* what; int port; int state; const char* status; } cases[] = {
        { "listening", listening.port, 2, "TCP Connection OK." },
        { "closed", NetTestPeer::closedPort(), 3, "Failed. Please check IP or port." },
    };

    auto dial = boundControl<XControlDialComponent>();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& s = open (*dial);
        EXPECT_EQ (s.testStatusLabel.getText(), "Press Test button to start test.");
        commit (s, s.portBox, juce::String (c.port));
        ASSERT_TRUE (s.connectionTestButton.isVisible());
        s.connectionTestButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return s.testStatusLabel.getText() != "Press Test button to start test."; }));
        EXPECT_EQ (s.testStatusLabel.getText(), "Test in Progress ...");
        EXPECT_FALSE (s.connectionTestButton.isEnabled());
        ASSERT_TRUE (pumpUntil ([&] { return s.editedParameter.testStatus != 1 && s.connectionTestButton.isEnabled(); }, 10000));
        EXPECT_EQ (s.editedParameter.testStatus, c.state);
        EXPECT_EQ (s.testStatusLabel.getText(), c.status);
        EXPECT_EQ (parameterOf (*dial).testStatus, 0) << "the test ran on the edited copy";
    }

    XBaseDialog::XdeleteAllDialogs();
    XNetworkThreadCleanupManager::XshutdownInstance();
    X3rdPartyService::XsetClients (nullptr, nullptr);
    tcp.XstopClient();
}
