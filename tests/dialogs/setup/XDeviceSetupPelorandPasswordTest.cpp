#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/PelorandSetupFixture.h"
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"
#include "gui/schematic/XGUIConstant.h"
#include "services/XLiteral.h"
#include "services/XTextTables.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <gtest/gtest.h>

// The General tab's password row on a simulated Pelorand unit, whose password travels in a field
// of 8 bytes: a longer one is refused on the tab with the reason and never sent, one that fills
// the field goes whole, and what is said follows the unit's answer.

namespace
{
class XDeviceSetupPelorandPasswordTest : public PelorandSetupFixture
{
protected:
    void SetUp() override
    {
        PelorandSetupFixture::SetUp();
        XGUIConstant::XinitializeConstant();
        definition.SET_PASS = true;
        proxy->XsetDeviceDefinitionCache (&definition);
        screen.XactivateScreen (unit.get());
        ASSERT_TRUE (screen.XisRowShown (XDeviceSetupGeneralScreen::securityRow));
        ASSERT_FALSE (proxy->XisDeviceHasPassword());
    }

    void TearDown() override
    {
        screen.XdeActivateScreen();
        proxy->XsetDeviceDefinitionCache (nullptr);
        XGUIConstant::XreleaseConstant();
        PelorandSetupFixture::TearDown();
    }

    /** Types the new password twice into the prompts of "Add Password". */
    void addPassword (const juce::String& typed)
    {
        boxes.requests.clear();
        boxes.answer (1, typed);
        boxes.answer (1, typed);
        clickNow (screen.changePasswordButton);
    }

    /** The password fields of every password command the unit received. */
    std::vector<std::string> passwordsSent()
    {
        std::vector<std::string> fields;

        for (auto& r : sim->received())
            if (r.frame.command == 3 && r.frame.payload.size() >= 6)
                fields.push_back (r.frame.payload.substr (6, 8));

        return fields;
    }

    static juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    XVarnelDeviceDefinition definition;
    XDeviceSetupGeneralScreen screen;
    TestMessageBoxes boxes;
};

TEST_F (XDeviceSetupPelorandPasswordTest, APasswordLongerThanTheUnitsFieldIsRefusedWithTheReason)
{
    // Counted in bytes of the upper-cased text: nine letters; four of two bytes and one more;
    // six letters and a sign of three bytes.
    const juce::String tooLong[] = { "abcdefghi", utf8 ("\xc3\x84\xc3\x96\xc3\x9c\xc3\x89x"), utf8 ("sieben\xe2\x82\xac") };

    for (const auto& typed : tooLong)
    {
        SCOPED_TRACE (typed);
        addPassword (typed);
        ASSERT_FALSE (boxes.requests.empty());
        EXPECT_EQ (boxes.requests.back().kind, XMessageBoxRequest::Kind::warning);
        EXPECT_TRUE (boxes.requests.back().message.startsWith ("The password is too long for this device: it keeps at most 8 bytes"))
            << boxes.requests.back().message;
    }

    // The refusal is a row of the message table: every language says it, naming the 8 bytes.
    for (int language : { 1, 2, 3, 5, 6 })
    {
        XTextTables::XsetCurrentLanguage (language);
        addPassword ("abcdefghi");
        ASSERT_FALSE (boxes.requests.empty());
        const auto shown = boxes.requests.back().message;
        EXPECT_EQ (shown, XLiteral::XgetLiteral (XMessageRow::passwordTooManyBytes).replace ("%1", "8")) << language;
        EXPECT_FALSE (shown.startsWith ("The password is too long")) << language << ": " << shown;
    }

    XTextTables::XsetCurrentLanguage (0);
    pumpMessages (100);
    EXPECT_TRUE (passwordsSent().empty());
    EXPECT_EQ (proxy->XgetDeviceLocalPassword(), juce::String());

    // Eight bytes fill the field and go whole; the unit's answer brings the message.
    const char* whole = "\xc3\x84\xc3\x96\xc3\x9c\xc3\x89";
    addPassword (utf8 (whole));
    ASSERT_TRUE (pumpUntil ([&] { return boxes.messages().contains ("Password has successfully been set for device."); })) << logText();
    EXPECT_EQ (passwordsSent(), std::vector<std::string> { whole });
    EXPECT_EQ (proxy->XgetDeviceLocalPassword(), utf8 (whole));
}

TEST_F (XDeviceSetupPelorandPasswordTest, AUnitThatRefusesThePasswordIsToldAsAFailure)
{
    sim->script (3, SimBehaviour::result (5));
    addPassword ("night");
    ASSERT_TRUE (pumpUntil ([&] { return boxes.messages().contains ("Password set failed. Please retry."); })) << logText();
    EXPECT_FALSE (boxes.messages().contains ("Password has successfully been set for device."));
    EXPECT_EQ (passwordsSent(), std::vector<std::string> { std::string ("NIGHT\0\0\0", 8) });
    EXPECT_EQ (proxy->XgetDeviceLocalPassword(), juce::String());
}
}
