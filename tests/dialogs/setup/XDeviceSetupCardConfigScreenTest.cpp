#include "definitions/XDefinitionLibraryManager.h"
#include "dialogs/setup/SetupVarnelUnitFixture.h"
#include "dialogs/setup/XDeviceSetupCardConfigScreen.h"

#include <gtest/gtest.h>

// The Device Option Configuration tab on a simulated Varnel DSP unit: the groups its model
// offers, the cards its record reports, and the sampling rate sent only after the erase question
// (never 192 kHz with a Dante card).

namespace
{
class XDeviceSetupCardConfigScreenTest
    : public SetupScreenFixture<XVarnelDSPDeviceProxy, XVarnelDSPPhysicalDevice, XDeviceSetupCardConfigScreen>
{
protected:
    XDeviceSetupCardConfigScreenTest() : SetupScreenFixture (0x001C2A0D0007ull, "GENERIC_VARNEL_DSP", "GENERIC_VARNEL_DSP") {}

    static juce::int32 idOf (const char* name) { return (juce::int32) XDefinitionLibraryManager::XgetDefinition (juce::String (name))->ID; }

    /** Chooses a rate in the box as the user does. */
    void choose (int itemID) { screen.samplingRateBox.setSelectedId (itemID, juce::sendNotificationSync); }
};

TEST_F (XDeviceSetupCardConfigScreenTest, GroupsFollowTheModelAndSlotsShowTheReportedCards)
{
    setRecord ([] (XVarnelDeviceID& r)
    {
        r.cardObjectID[1] = idOf ("CARD_ANALOG_IN_4");
        r.cardObjectID[2] = idOf ("CARD_ANALOG_OUT_4");
        r.cardVersion[2] = "1.2";
        r.cardObjectID[3] = 424242; // names no card
        r.cardObjectID[0] = idOf ("CARD_DANTE_48K");
        r.samplingRate = 1;
    });

    screen.XactivateScreen (device.get());
    EXPECT_EQ (screen.XgetOptionsGroup().y, 10);
    EXPECT_EQ (screen.XgetCardGroup().y, 75);
    EXPECT_EQ (screen.XgetCardGroup().height, 150);
    EXPECT_EQ (screen.XgetDanteGroup().y, 235);
    EXPECT_EQ (screen.getHeight(), 300);

    EXPECT_EQ (screen.slotFields[0].getText(), "4 Channel Analog Input Card");
    EXPECT_TRUE (screen.slotFields[1].getText().endsWith (" ( Version: 1.2)"));
    EXPECT_EQ (screen.slotFields[2].getText(), "Empty Slot");
    EXPECT_EQ (screen.slotFields[2].findColour (juce::TextEditor::backgroundColourId), XGUIConstant::C_fieldEnabledColour);
    EXPECT_EQ (screen.slotFields[3].getText(), "Empty Slot");
    EXPECT_NE (screen.slotFields[3].getParentComponent(), nullptr);
    EXPECT_EQ (screen.slotFields[4].getParentComponent(), nullptr);
    EXPECT_NE (screen.danteCardField.getText(), "Empty Slot");
    EXPECT_FALSE (screen.slotFields[0].isEnabled());
    EXPECT_EQ (screen.samplingRateBox.getText(), "96KHz");
    EXPECT_TRUE (screen.samplingRateBox.isEnabled());

    // The unit's next report is followed.
    setRecord ([] (XVarnelDeviceID& r) { r.cardObjectID[1] = 0; });
    device->sendSynchronousChangeMessage();
    EXPECT_EQ (screen.slotFields[0].getText(), "Empty Slot");

    // A unit of another family: the no-options line, no fields, 45 high.
    XPelorandPhysicalDevice other (proxy.get());
    screen.XactivateScreen (&other);
    EXPECT_FALSE (screen.XgetOptionsGroup().shown || screen.XgetCardGroup().shown || screen.XgetDanteGroup().shown);
    EXPECT_EQ (screen.getHeight(), 45);
    EXPECT_EQ (screen.slotFields[0].getParentComponent(), nullptr);
    EXPECT_EQ (screen.samplingRateBox.getParentComponent(), nullptr);
}

TEST_F (XDeviceSetupCardConfigScreenTest, ANewRateIsSentOnlyAfterTheEraseQuestion)
{
    setRecord ([] (XVarnelDeviceID& r) { r.samplingRate = 0; });
    screen.XactivateScreen (device.get());

    // The current rate: nothing asked, nothing sent.
    choose (1);
    EXPECT_TRUE (boxes.requests.empty());

    // Cancel: the box shows the unit's rate again.
    choose (2);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::yesCancel);
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("Changing the sample rate will ERASE ALL DATA on the device."));
    EXPECT_EQ (screen.samplingRateBox.getSelectedId(), 1);
    drainMessageQueue();
    EXPECT_TRUE (nothingSentOf ("Run"));

    // 192 kHz with a Dante card: refused before any question.
    setRecord ([] (XVarnelDeviceID& r) { r.cardObjectID[0] = idOf ("CARD_DANTE_48K"); });
    boxes.requests.clear();
    choose (3);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("To run the device at 192K sampling rate"));
    EXPECT_EQ (screen.samplingRateBox.getSelectedId(), 1);

    // Yes: the unit's data is cleared, then the new rate set.
    boxes.answer (1);
    choose (2);
    EXPECT_TRUE (waitForSent ("Set /Dev/SamplingRate:1"));
    const auto lines = sent();
    const auto cleared = std::find_if (lines.begin(), lines.end(), [] (auto& l) { return l.rfind ("Run /Dev/ClearData", 0) == 0; });
    EXPECT_LT (cleared, std::find (lines.begin(), lines.end(), "Set /Dev/SamplingRate:1"));
}

TEST_F (XDeviceSetupCardConfigScreenTest, OfflineTheRateCannotBeChanged)
{
    proxy->XsetProxyOnlineStatus (false);
    screen.XactivateScreen (device.get());
    EXPECT_FALSE (screen.samplingRateBox.isEnabled());

    // A change arriving anyway (the unit went offline after the refresh) sends nothing.
    choose (2);
    EXPECT_TRUE (boxes.requests.empty());
}
}
