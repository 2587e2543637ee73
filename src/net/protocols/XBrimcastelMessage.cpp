/*
 * Builds the JSON texts of the set, get and preset recall actions, and translates system target
 * names to numbers and back through one table built on first use. It also takes a unit's device ID
 * and host out of its service description, where an ID of 0 means that no usable unit is named.
 * XBrimcastelJSON reads incoming bytes in up to three ways and keeps either the parsed value or
 * the error of the last try.
 */
#include "net/protocols/XBrimcastelMessage.h"

#include "services/XLogger.h"
#include "services/XUtility.h"

#include <jansson.h>

#include <array>
#include <cstring>

const juce::String XBrimcastelMessage::C_logonPrefix ("/auth");
const juce::String XBrimcastelMessage::C_apiPrefix ("/api");
const juce::String XBrimcastelMessage::C_filesPrefix ("/files");
const juce::String XBrimcastelMessage::C_ssePrefix ("/sse");
const juce::String XBrimcastelMessage::C_deviceInfoCommand ("/system/device.info");
const juce::String XBrimcastelMessage::C_currentValueCommand ("/system/device.currentvalue");
// Carries the event type that XBrimcastelEventStream hands on. The JSON follows it, and a blank
// line must end the event.
const juce::String XBrimcastelMessage::C_sseReplyPrefix ("event: sse-message\ndata: ");
const juce::String XBrimcastelMessage::C_targetStatus ("/system/status");
const juce::String XBrimcastelMessage::C_targetInternalPrefix ("/Int/");
const juce::String XBrimcastelMessage::C_targetDevicePrefix ("/device/");
const juce::String XBrimcastelMessage::C_targetXDSPPrefix ("/xdsp/");
const juce::String XBrimcastelMessage::C_targetAWDSPPrefix ("/awdsp/");
const juce::String XBrimcastelMessage::C_targetRemoteVarnelPrefix ("/remote/");
const juce::String XBrimcastelMessage::C_targetAppPlugInPrefix ("/app/");
// Opens both the object and the resource array, which the suffix closes in reverse order; change
// the two together.
const juce::String XBrimcastelMessage::C_setActionPrefix ("{\n\"action\":\"set\",\n\"resource\":[");
const juce::String XBrimcastelMessage::C_setActionSuffix ("]\n}");
const juce::String XBrimcastelMessage::C_getActionPrefix ("{\n\"action\":\"get\",\n\"resource\":[");
const juce::String XBrimcastelMessage::C_getActionSuffix ("]\n}");
// Stops before the resource key, unlike the set and get prefixes: XbuildPresetRecallAction writes
// both arrays itself, so the suffix closes just the object.
const juce::String XBrimcastelMessage::C_presetRecallActionPrefix ("{\n\"action\":\"command\",\n");
const juce::String XBrimcastelMessage::C_presetRecallActionSuffix ("\n}");

namespace
{
    // PLACEHOLDER names: the units' own names of their system targets are not known here. They
    // are consistent with the simulated units of the tests; rows 7-10, 13, 16, 25, 26 and 54 are
    // the ones the program acts on.
    constexpr std::array<const char*, BRIMCASTEL_TARGET_COUNT> targetNames {
        "/system/firmware.version", "/system/hardware.version", "/system/serial.number", "/system/boot.id",
        "/system/uptime", "/system/hostname", "/system/network.mode", "/system/network.ip",
        "/system/network.gateway", "/system/network.netmask", "/system/network.dhcp", "/system/network.dns1",
        "/system/network.dns2", "/system/network.mac", "/system/network.link", "/system/network.speed",
        "/system/dante1.mac", "/system/dante1.ip", "/system/dante1.gateway", "/system/dante1.netmask",
        "/system/dante1.dhcp", "/system/dante2.mac", "/system/dante2.ip", "/system/dante2.gateway",
        "/system/dante2.netmask", "/system/model.name", "/system/device.name", "/system/device.location",
        "/system/device.group", "/system/project.id", "/system/netlist.hash", "/system/netlist.size",
        "/system/schematic.hash", "/system/schematic.size", "/system/presets.hash", "/system/presets.size",
        "/system/preset.current", "/system/preset.poweron", "/system/clock", "/system/timezone",
        "/system/temperature", "/system/fan.speed", "/system/power.state", "/system/standby",
        "/system/mute.all", "/system/identify", "/system/locked", "/system/panel.lock",
        "/system/log.level", "/system/reboot", "/system/factory.reset", "/system/firmware.upgrade",
        "/system/file.list", "/system/file.delete", "/system/preset.recall", "/system/preset.store",
        "/system/preset.delete", "/system/preset.names", "/system/app.version", "/system/app.state",
        "/system/remote.count", "/system/remote.list", "/system/sse.interval", "/system/reserved"
    };

    // Two-way lookup: a target's number is its row in names, and byHash leads from a name's hash
    // back to that row.
    struct TargetTable
    {
        TargetTable()
        {
            for (int i = 0; i < BRIMCASTEL_TARGET_COUNT; ++i)
            {
                names.add (targetNames[(size_t) i]);
                // Were two rows to share a hash, the later would replace the earlier here and the
                // earlier name would no longer be found, so the names must hash differently.
                byHash[XBrimcastelMessage::XcalculateTargetHash (names[i])] = i;
            }
        }

        juce::StringArray names;
        std::unordered_map<juce::uint64, int> byHash;
    };

    const TargetTable& targetTable()
    {
        // Built on the first call and unchanged afterwards, so references into its names stay
        // valid while the program runs.
        static const TargetTable table;
        return table;
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + XUtility::XconvertTextForJSON (text) + "\"";
    }
}

const juce::String& XBrimcastelMessage::XgetSystemTargetString (int target)
{
    // The function returns a reference, so a number out of range, BRIMCASTEL_TARGET_COUNT
    // included, needs a lasting empty string to refer to.
    static const juce::String none;
    const auto& table = targetTable();
    return juce::isPositiveAndBelow (target, table.names.size()) ? table.names.getReference (target) : none;
}

// An unknown name gives BRIMCASTEL_TARGET_COUNT, one past the last valid number.
int XBrimcastelMessage::XdetermineTargetID (const juce::String& name)
{
    const auto& table = targetTable();
    const auto found = table.byHash.find (XcalculateTargetHash (name));

    // Two names may share a hash: only the name itself counts.
    if (found == table.byHash.end() || table.names[found->second] != name)
        return BRIMCASTEL_TARGET_COUNT;

    return found->second;
}

juce::uint64 XBrimcastelMessage::XcalculateTargetHash (const juce::String& name) noexcept
{
    // Polynomial hash to the base 101, wrapping at 64 bits: "ab" gives 97 * 101 + 98 = 9895.
    juce::uint64 hash = 0;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        hash = hash * 101 + (juce::uint64) p.getAndAdvance();

    return hash;
}

bool XBrimcastelMessage::XisJSONScalar (const juce::String& text)
{
    json_error_t error;
    // JSON_DECODE_ANY is needed because jansson otherwise takes just an object or array at the
    // top. 12, true and "x" in quotes pass; a bare abc or 12 dB does not parse.
    auto* value = json_loads (text.toRawUTF8(), JSON_DECODE_ANY, &error);

    if (value == nullptr)
        return false;

    const bool scalar = ! json_is_object (value) && ! json_is_array (value);
    json_decref (value);
    return scalar;
}

juce::String XBrimcastelMessage::XbuildSetAction (const juce::String& target, const juce::String& value)
{
    // A value that already is a JSON scalar goes in unchanged, so -12.5 stays a number and true a
    // boolean. Anything else, such as abc or [1], is sent as a string.
    const auto shown = XisJSONScalar (value) ? value : quoted (value);
    return C_setActionPrefix + "{" + quoted (target) + ":" + shown + "}" + C_setActionSuffix;
}

juce::String XBrimcastelMessage::XbuildGetAction (const juce::String& target)
{
    return C_getActionPrefix + quoted (target) + C_getActionSuffix;
}

juce::String XBrimcastelMessage::XbuildPresetRecallAction (const juce::String& resource, const juce::String& argument)
{
    // The argument is quoted even when it is a number: 5 goes out as "5", unlike in
    // XbuildSetAction.
    return C_presetRecallActionPrefix + "\"resource\":[" + quoted (resource)
           + "],\n\"arguments\":[" + quoted (argument) + "]" + C_presetRecallActionSuffix;
}

// jsonValue must point to a json_t or be null; it is borrowed and not released here.
juce::String XBrimcastelMessage::XvalueText (const void* jsonValue)
{
    const auto* value = static_cast<const json_t*> (jsonValue);

    if (value == nullptr || json_is_null (value))
        return {};

    if (json_is_string (value))
        return XUtility::XdecodeUTF8 (json_string_value (value), json_string_length (value));

    if (json_is_integer (value))
        return juce::String ((juce::int64) json_integer_value (value));

    if (json_is_real (value))
        return juce::String (json_real_value (value));

    if (json_is_boolean (value))
        return json_is_true (value) ? "1" : "0";

    // Objects and arrays are what is left, given as compact JSON. The caller owns the dumped text,
    // so it is freed after decoding; a failed dump gives the empty text.
    auto* text = json_dumps (value, JSON_COMPACT | JSON_ENCODE_ANY);
    const auto result = text != nullptr ? XUtility::XdecodeUTF8 (text, strlen (text)) : juce::String();
    free (text);
    return result;
}

//==============================================================================
juce::uint64 XBrimcastelMessage::XdeviceIDOfMac (const unsigned char* mac) noexcept
{
    juce::uint64 id = 0;

    // The first byte ends up highest: 00 00 00 00 01 02 gives 1 * 256 + 2 = 258. The top 16 bits
    // stay 0.
    for (int i = 0; i < 6; ++i)
        id = (id << 8) | mac[i];

    return id;
}

juce::uint64 XBrimcastelMessage::XparseServiceDescription (const juce::String& description, juce::String& host)
{
    // The first dash is followed by 17 characters of MAC, one separator and the host. With the
    // dash at 4, the MAC is characters 5 to 21 and the host starts at 23. Without a dash, the MAC
    // is read from the start.
    const int dash = description.indexOfChar ('-');
    unsigned char mac[6] = {};
    XUtility::XconvertStringToMacAddress (description.substring (dash + 1, dash + 18), mac);
    host = description.substring (dash + 19);
    return XdeviceIDOfMac (mac);
}

// The permitted characters leave out the colon, slash and at sign that divide a URL, so a host
// with a port or an IPv6 address is refused.
bool XBrimcastelMessage::XisHostText (const juce::String& host)
{
    // The longest name DNS carries.
    return host.isNotEmpty() && host.length() <= 253 && ! host.startsWithChar ('-') && ! host.startsWithChar ('.')
           && host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-");
}

juce::uint64 XBrimcastelMessage::XunitOfDescription (const juce::String& description, juce::String& host)
{
    // A description that names no unit has no device ID to pin the unit's certificate to, and
    // a host that could end early within the URL would send the requests elsewhere.
    const auto deviceID = XparseServiceDescription (description, host);
    // host is filled in even when 0 is returned, so test the result before using it.
    return deviceID != 0 && XisHostText (host) ? deviceID : 0;
}

//==============================================================================
namespace
{
    /** Received bytes as text, one character per byte up to the first zero (built in one go). */
    juce::String textOf (const char* bytes, size_t size)
    {
        size_t length = 0;

        while (length < size && bytes[length] != 0)
            ++length;

        juce::HeapBlock<juce::juce_wchar> characters (length + 1);

        // Going through unsigned char keeps byte 0xE9 at 233; a signed char would be negative and
        // turn into a huge character.
        for (size_t i = 0; i < length; ++i)
            characters[i] = (juce::juce_wchar) (unsigned char) bytes[i];

        characters[length] = 0;
        return juce::String (juce::CharPointer_UTF32 (characters.get()));
    }

    /** Received text holds one character per byte: the bytes again. */
    std::string bytesOf (const juce::String& text)
    {
        std::string bytes;
        bytes.reserve ((size_t) text.length());

        // Keeps the low eight bits of a character, so text with characters above 255 does not come
        // back whole.
        for (auto c : text)
            bytes.push_back ((char) (unsigned char) c);

        return bytes;
    }
}

XBrimcastelJSON::XBrimcastelJSON (const juce::String& text)
{
    const auto bytes = bytesOf (text);
    xread (bytes.data(), bytes.size());
}

XBrimcastelJSON::XBrimcastelJSON (const char* bytes, size_t size)
{
    xread (bytes, size);
}

void XBrimcastelJSON::xread (const char* bytes, size_t size)
{
    json_error_t error {};
    // First try: the bytes as they are. JSON_DECODE_ANY lets a top-level string through, which may
    // hold the real message as JSON text.
    value = json_loadb (bytes, size, JSON_DECODE_ANY, &error);

    if (value != nullptr && json_is_string (value))
    {
        // Copied first, because the string's bytes belong to value and go with its release.
        const std::string inner (json_string_value (value), json_string_length (value));
        json_decref (value);
        value = json_loadb (inner.data(), inner.size(), 0, &error);
    }

    // Reached when the bytes did not parse or the inner text was no object or array. The last try
    // unescapes the original bytes, up to their first zero, and again accepts just an object or
    // array.
    if (value == nullptr)
    {
        const auto unescaped = bytesOf (XUtility::XunescapeString (textOf (bytes, size)));
        value = json_loadb (unescaped.data(), unescaped.size(), 0, &error);
    }

    if (value == nullptr)
    {
        // The tries share one error record, so this text describes the unescaped form, not the
        // bytes as received.
        errorText = XUtility::XdecodeUTF8 (error.text, std::strlen (error.text));
        cutShort = json_error_code (&error) == json_error_premature_end_of_input;
    }
}

XBrimcastelJSON::~XBrimcastelJSON()
{
    // After a failed read value is null, which json_decref accepts. Pointers borrowed from value
    // must not outlive this object.
    json_decref (value);
}
