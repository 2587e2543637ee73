#include "net/protocols/XBrimcastelMessage.h"
#include "net/protocols/XBrimcastelService.h"

#include <gtest/gtest.h>
#include <jansson.h>

#include <set>

namespace XBrimcastelMessageTestDetail
{
    /** The one resource value of a set body, read back by jansson; empty when the body is not JSON. */
    std::string setValueOf (const juce::String& body, const std::string& target)
    {
        json_error_t error;
        auto* root = json_loads (body.toRawUTF8(), 0, &error);

        if (root == nullptr)
            return "<not JSON>";

        auto* value = json_object_get (json_array_get (json_object_get (root, "resource"), 0), target.c_str());
        auto* text = json_dumps (value, JSON_ENCODE_ANY | JSON_COMPACT);
        std::string result = text != nullptr ? text : "<absent>";
        free (text);
        json_decref (root);
        return result;
    }

TEST (XBrimcastelMessageTest, ActionBodiesAsUnitsReadThem)
{
    EXPECT_EQ (XBrimcastelMessage::XbuildSetAction ("/xdsp/1/gain", "3.5"),
               "{\n\"action\":\"set\",\n\"resource\":[{\"/xdsp/1/gain\":3.5}]\n}");
    EXPECT_EQ (XBrimcastelMessage::XbuildSetAction ("/device/name", "\"Hall\""),
               "{\n\"action\":\"set\",\n\"resource\":[{\"/device/name\":\"Hall\"}]\n}");
    EXPECT_EQ (XBrimcastelMessage::XbuildGetAction ("/awdsp/2/mute"), "{\n\"action\":\"get\",\n\"resource\":[\"/awdsp/2/mute\"]\n}");
    EXPECT_EQ (XBrimcastelMessage::XbuildPresetRecallAction ("/system/preset.recall", "3"),
               "{\n\"action\":\"command\",\n\"resource\":[\"/system/preset.recall\"],\n\"arguments\":[\"3\"]\n}");

    // Whatever the value text, the body stays one JSON object whose resource holds that value.
    struct Case { const char* value; const char* read; };
    const Case cases[] = {
        { "-12", "-12" },
        { "true", "true" },
        { "\"a \\\"b\\\"\"", "\"a \\\"b\\\"\"" },
        { "1}],\"action\":\"reboot\",\"x\":[{", "\"1}],\\\"action\\\":\\\"reboot\\\",\\\"x\\\":[{\"" },
        { "{\"nested\":1}", "\"{\\\"nested\\\":1}\"" },
        { "", "\"\"" },
        { "two words", "\"two words\"" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (setValueOf (XBrimcastelMessage::XbuildSetAction ("/xdsp/1/gain", c.value), "/xdsp/1/gain"), c.read) << c.value;

    // A target with a quote cannot close the string early.
    EXPECT_EQ (setValueOf (XBrimcastelMessage::XbuildSetAction ("/x\":1,\"y", "2"), "/x\":1,\"y"), "2");
}

TEST (XBrimcastelMessageTest, TargetNamesAndTheirHashes)
{
    EXPECT_EQ (XBrimcastelMessage::XcalculateTargetHash ("ab"), 97u * 101u + 98u);
    EXPECT_EQ (XBrimcastelMessage::XcalculateTargetHash (""), 0u);

    std::set<juce::String> names;

    for (int row = 0; row < BRIMCASTEL_TARGET_COUNT; ++row)
    {
        const auto& name = XBrimcastelMessage::XgetSystemTargetString (row);
        EXPECT_TRUE (name.startsWith ("/")) << row;
        names.insert (name);
        EXPECT_EQ (XBrimcastelMessage::XdetermineTargetID (name), row) << name;
    }

    EXPECT_EQ (names.size(), (size_t) BRIMCASTEL_TARGET_COUNT);
    EXPECT_TRUE (XBrimcastelMessage::XgetSystemTargetString (64).isEmpty());
    EXPECT_TRUE (XBrimcastelMessage::XgetSystemTargetString (-1).isEmpty());
    EXPECT_EQ (XBrimcastelMessage::XdetermineTargetID ("/system/unknown"), BRIMCASTEL_TARGET_COUNT);
}

TEST (XBrimcastelMessageTest, ServiceDescriptionsGiveUnitAndHost)
{
    // usable: the host may go into the unit's URLs as it stands.
    struct Case { const char* description; juce::uint64 id; const char* host; bool usable; };
    const Case cases[] = {
        { "X-00:11:22:33:44:55-10.0.0.7", 0x001122334455ull, "10.0.0.7", true },
        { "X-00-11-22-33-44-55-10.0.0.7", 0x001122334455ull, "10.0.0.7", true },
        { "AMP4-00:1C:2A:FF:00:01-unit.local", 0x001C2AFF0001ull, "unit.local", true },
        { "00:11:22:33:44:55 10.0.0.8", 0x001122334455ull, "10.0.0.8", true },
        { "X-zz:11:22:33:44:55-10.0.0.7", 0, "10.0.0.7", true },
        { "", 0, "", false },
        { "X-00:11:22:33:44:55-", 0x001122334455ull, "", false },
        // Hosts that would take the requests (and the logon) elsewhere or break the URL.
        { "X-00:11:22:33:44:55-evil.example/x?", 0x001122334455ull, "evil.example/x?", false },
        { "X-00:11:22:33:44:55-admin@10.0.0.7", 0x001122334455ull, "admin@10.0.0.7", false },
        { "X-00:11:22:33:44:55-10.0.0.7:8443", 0x001122334455ull, "10.0.0.7:8443", false },
        { "X-00:11:22:33:44:55-10.0.0.7#", 0x001122334455ull, "10.0.0.7#", false },
        { "X-00:11:22:33:44:55-10.0.0.7 x", 0x001122334455ull, "10.0.0.7 x", false },
        { "X-00:11:22:33:44:55--unit", 0x001122334455ull, "-unit", false },
        { "X-00:11:22:33:44:55-\xc3\xa9t\xc3\xa9", 0x001122334455ull, "\xc3\xa9t\xc3\xa9", false },
    };

    for (const auto& c : cases)
    {
        const auto description = juce::String (juce::CharPointer_UTF8 (c.description));
        juce::String host;
        EXPECT_EQ (XBrimcastelMessage::XparseServiceDescription (description, host), c.id) << c.description;
        EXPECT_EQ (host, juce::String (juce::CharPointer_UTF8 (c.host))) << c.description;
        EXPECT_EQ (XBrimcastelMessage::XisHostText (host), c.usable) << c.description;
    }

    EXPECT_TRUE (XBrimcastelMessage::XisHostText (juce::String::repeatedString ("a", 253)));
    EXPECT_FALSE (XBrimcastelMessage::XisHostText (juce::String::repeatedString ("a", 254)));
}
} // namespace XBrimcastelMessageTestDetail
