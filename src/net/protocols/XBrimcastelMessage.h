#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>

struct json_t;

/** The system targets of Brimcastel units (0-63). Only some are acted on. */
enum QueltoBrimcastelTargetID : int
{
    BRIMCASTEL_TARGET_IP = 7,
    BRIMCASTEL_TARGET_GATEWAY = 8,
    BRIMCASTEL_TARGET_SUBNET = 9,
    BRIMCASTEL_TARGET_DHCP = 10,
    BRIMCASTEL_TARGET_MAC = 13,
    BRIMCASTEL_TARGET_DANTE_MAC_1 = 16,
    BRIMCASTEL_TARGET_MODEL_NAME = 25,
    BRIMCASTEL_TARGET_NAME = 26,
    BRIMCASTEL_TARGET_PRESET_RECALL = 54,
    BRIMCASTEL_TARGET_COUNT = 64
};

/** The HTTPS interface of Brimcastel units: paths, the texts of the "/api" actions and the
    names of the system targets with their hash lookup. */
class XBrimcastelMessage
{
public:
    XBrimcastelMessage() = delete;

    static const juce::String C_logonPrefix;
    static const juce::String C_apiPrefix;
    static const juce::String C_filesPrefix;
    static const juce::String C_ssePrefix;
    static const juce::String C_deviceInfoCommand;
    static const juce::String C_currentValueCommand;
    static const juce::String C_sseReplyPrefix;
    static constexpr int C_sseReplyPrefixLen = 25;
    static const juce::String C_targetStatus;
    static const juce::String C_targetInternalPrefix;
    static const juce::String C_targetDevicePrefix;
    static const juce::String C_targetXDSPPrefix;
    static const juce::String C_targetAWDSPPrefix;
    static const juce::String C_targetRemoteVarnelPrefix;
    static const juce::String C_targetAppPlugInPrefix;
    static const juce::String C_setActionPrefix;
    static const juce::String C_setActionSuffix;
    static const juce::String C_getActionPrefix;
    static const juce::String C_getActionSuffix;
    static const juce::String C_presetRecallActionPrefix;
    static const juce::String C_presetRecallActionSuffix;

    /** The unit's name of a system target; empty outside 0-63. */
    static const juce::String& XgetSystemTargetString (int target);

    /** The target a name stands for; BRIMCASTEL_TARGET_COUNT when it names none. */
    static int XdetermineTargetID (const juce::String& name);

    /** h = h * 101 + code point over the name, modulo 2^64. */
    static juce::uint64 XcalculateTargetHash (const juce::String& name) noexcept;

    /** The set action for one target. The value goes in unchanged when it is one JSON scalar
        (a number, a quoted string, true, false, null); anything else goes as an escaped
        string, so the body stays one valid JSON object. The target is escaped. */
    static juce::String XbuildSetAction (const juce::String& target, const juce::String& value);
    static juce::String XbuildGetAction (const juce::String& target);
    /** The preset-recall command of the units' recall resource (a setting) with its argument
        as a string. */
    static juce::String XbuildPresetRecallAction (const juce::String& resource, const juce::String& argument);

    /** A JSON value as the units' values are handed on: numbers in decimal, strings without
        their quotes, true and false as 1 and 0, null empty, lists and objects as compact JSON. */
    static juce::String XvalueText (const void* jsonValue);

    /** Whether the text is exactly one JSON scalar. */
    static bool XisJSONScalar (const juce::String& text);

    /** The MAC and host in a service description "<kind>-<MAC>-<host>"; the device ID from the
        MAC (0 when it does not parse). */
    static juce::uint64 XparseServiceDescription (const juce::String& description, juce::String& host);

    /** Whether a host text from outside may go into a unit's URLs: a name or dotted address of
        letters, digits, dots and dashes, nothing that could end the host within the URL. */
    static bool XisHostText (const juce::String& host);

    /** The unit a service description names: its device ID and host when both are usable (a
        MAC that parses, a host text XisHostText takes); 0 when it names no unit. */
    static juce::uint64 XunitOfDescription (const juce::String& description, juce::String& host);

    /** Six MAC bytes as one big-endian 48-bit number, the unit's device ID. */
    static juce::uint64 XdeviceIDOfMac (const unsigned char* mac) noexcept;
};

/** A JSON document a unit sent (received text: one character per byte). A text sent as one
    quoted JSON string is read inside its quotes; a text that does not parse is tried once more
    with its outer quotes and escaped quotes taken off. */
class XBrimcastelJSON
{
public:
    explicit XBrimcastelJSON (const juce::String& text);
    /** The same from the bytes as received. */
    XBrimcastelJSON (const char* bytes, size_t size);
    ~XBrimcastelJSON();

    /** Null when the text did not parse. */
    json_t* value = nullptr;
    juce::String errorText;
    /** The text ended inside the document. */
    bool cutShort = false;

private:
    void xread (const char* bytes, size_t size);

    JUCE_DECLARE_NON_COPYABLE (XBrimcastelJSON)
};
