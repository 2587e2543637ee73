#include "dialogs/setup/PelorandSetupFixture.h"
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"
#include "gui/schematic/XGUIConstant.h"
#include "net/protocols/XPelorandService.h"
#include "support/LiveUnits.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <gtest/gtest.h>

// The General tab's rename on a simulated Pelorand unit, whose name travels in a field of 32
// bytes: a longer name is refused at entry naming the limit and never sent (the unit would keep
// its start, and two names that differ after byte 32 would become one on the site), a name
// that fills the field goes whole and the tab shows what the unit holds.

namespace
{
class XDeviceSetupPelorandNameTest : public PelorandSetupFixture
{
protected:
    void SetUp() override
    {
        PelorandSetupFixture::SetUp();
        XGUIConstant::XinitializeConstant();
        screen.XactivateScreen (unit.get());
        ASSERT_TRUE (screen.modifyButton.isEnabled());
    }

    void TearDown() override
    {
        screen.XdeActivateScreen();
        XPhysicalDeviceManager::XdeleteInstance();   // it holds the other unit, over otherProxy
        otherProxy.reset();
        XGUIConstant::XreleaseConstant();
        PelorandSetupFixture::TearDown();
    }

    /** Types the name into the field and applies it, answering Yes to the question. */
    void rename (const juce::String& typed)
    {
        boxes.requests.clear();
        boxes.answer (1);
        clickNow (screen.modifyButton);
        ASSERT_TRUE (screen.XisEditingName());
        screen.nameField.setText (typed, juce::dontSendNotification);
        clickNow (screen.modifyButton);
    }

    /** The name fields of every rename the unit received. */
    std::vector<std::string> namesSent()
    {
        std::vector<std::string> fields;

        for (auto& r : sim->received())
            if (r.frame.command == PELORAND_CPU_RENAME && r.frame.payload.size() >= 6 + 32)
                fields.push_back (r.frame.payload.substr (6, 32));

        return fields;
    }

    static juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    XDeviceSetupGeneralScreen screen;
    TestMessageBoxes boxes;
    std::unique_ptr<XDeviceProxy> otherProxy;
};

TEST_F (XDeviceSetupPelorandNameTest, ANameLongerThanTheUnitsFieldIsRefusedNamingTheLimitAndNeverSent)
{
    // Another unit holds what the unit would keep of the German name: the byte limit refuses
    // the name before the two could become one.
    auto* record = new XDeviceID();
    record->deviceName = utf8 ("Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mi");
    otherProxy = std::make_unique<XDeviceProxy> (record);
    XPhysicalDeviceManagerTestAccess::XadoptUnit (0x0A0B0C0D0E21ull, new XPhysicalDevice (otherProxy.get()));
    const auto before = screen.nameField.getText();

    const struct { const char* name; int bytes; } tooLong[] = {
        { "Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mikrofon links", 44 },
        // 15 Chinese characters.
        { "\xe4\xbc\x9a\xe8\xae\xae\xe5\xae\xa4\xe4\xb8\x9c\xe5\x8d\x97\xe8\x88\x9e\xe5\x8f\xb0\xe5\xb7\xa6\xe4\xbe\xa7"
          "\xe8\xaf\x9d\xe7\xad\x92\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b", 45 },
        { "Stage \xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4", 34 },
        { "abcdefghijklmnopqrstuvwxyz0123456", 33 },
    };

    for (const auto& c : tooLong)
    {
        SCOPED_TRACE (c.name);
        rename (utf8 (c.name));
        ASSERT_EQ (boxes.requests.size(), 1u) << boxes.messages().joinIntoString ("\n");
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests[0].message, "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has " + juce::String (c.bytes) + ".");
        EXPECT_FALSE (screen.XisEditingName());
        EXPECT_EQ (screen.nameField.getText(), before);
        boxes.answers.clear();
    }

    pumpMessages (100);
    EXPECT_TRUE (namesSent().empty());

    // The name the unit would hold is another's: refused as taken.
    rename (utf8 ("Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mi"));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Detected another device on the network with the same name. Please retry.");
    boxes.answers.clear();

    // The service refuses one too, should another path hand it over.
    auto* service = XPelorandService::XgetInstance();
    ASSERT_NE (service, nullptr);
    auto snapshot = proxy->XgetDeviceIDSnapshot();
    EXPECT_FALSE (service->XsendDeviceNameChangeRequest (snapshot.get(), utf8 (tooLong[0].name)));
    pumpMessages (100);
    EXPECT_TRUE (namesSent().empty());
}

TEST_F (XDeviceSetupPelorandNameTest, ANameThatFillsTheFieldGoesWholeAndIsShownAsSet)
{
    const struct { const char* name; } whole[] = {
        { "Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne \xc3\xbc" },                                    // German, 32 bytes
        { "\xe4\xbc\x9a\xe8\xae\xae\xe5\xae\xa4\xe4\xb8\x9c\xe5\x8d\x97\xe8\x88\x9e\xe5\x8f\xb0\xe5\xb7\xa6\xe4\xbe\xa7\xe8\xaf\x9d" "ab" },
        { "Stage\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4" "abc" },
    };

    std::vector<std::string> expected;

    for (const auto& c : whole)
    {
        SCOPED_TRACE (c.name);
        const auto name = utf8 (c.name);
        ASSERT_EQ (name.getNumBytesAsUTF8(), 32u);
        rename (name);
        ASSERT_TRUE (pumpUntil ([&] { return boxes.messages().contains ("Device name set successful."); })) << boxes.messages().joinIntoString ("\n");
        EXPECT_EQ (screen.nameField.getText(), name);
        expected.push_back (c.name);
        ASSERT_TRUE (pumpUntil ([&] { return namesSent() == expected; }));
        EXPECT_EQ (sim->identityCopy()->deviceName, name) << "the unit holds the whole name";
    }
}
}
