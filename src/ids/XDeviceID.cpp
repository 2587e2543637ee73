/*
 * Keeps the identity record of one networked unit in step with its XML attributes and supplies the
 * number, address and flag helpers that family records build on. Loading reads every field from
 * the element's attributes and then derives the IP text and the broadcast address, which have no
 * attribute of their own. Saving runs through xupdateElement, which frames the output and calls
 * the virtual attribute writer, so a family record's own attributes land inside the same opening
 * tag. The writers return true when they leave something out and false when the stream refuses,
 * which lets callers chain them with &&.
 */
#include "ids/XDeviceID.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <cstring>
#include <limits>

XDeviceID::XDeviceID() = default;

XDeviceID::~XDeviceID() = default;

//==============================================================================
bool XDeviceID::XloadDeviceIDXML (const juce::XmlElement* element)
{
    return XloadDeviceIDXMLAttribute (element);
}

bool XDeviceID::XloadDeviceIDXMLAttribute (const juce::XmlElement* element)
{
    // A missing element leaves the record as it was. Past this point every field is overwritten,
    // so a sparse element also clears what the record held before.
    if (element == nullptr)
        return false;

    // The ID uses the whole unsigned 64-bit range, so it goes through xreadUnsigned64; the signed
    // reader would saturate in the upper half.
    deviceID = xreadUnsigned64 (element, "ID");
    deviceName = XXMLUtility::XreadText (element, "NAME");
    deviceModelName = XXMLUtility::XreadText (element, "MODEL_NAME");
    deviceVersion = XXMLUtility::XreadText (element, "VERSION");
    xreadMac (element, "MAC", deviceMac);
    xreadAddress (element, "IP", deviceIP);
    xreadAddress (element, "GATEWAY", deviceGateway);
    xreadAddress (element, "SUBNET_MASK", deviceSubnetMask);
    // The low byte is what counts: 1 stays 1, but 256 becomes 0. A missing attribute gives 0
    // although a new record starts with 1.
    dhcpEnabled = (juce::uint8) xreadInteger (element, "DHCP");
    deviceIPString = XUtility::XconvertIpAddressToString (deviceIP);

    // The element's hashes replace the record's: a preset it does not name loses its hash.
    for (int preset = 0; preset < C_presetHashCount; ++preset)
    {
        // An attribute that is present but empty counts as no hash, so an empty hash stored
        // through XsetDevicePresetHash is gone after saving and loading.
        const auto hash = XXMLUtility::XreadText (element, "PRESET_HASH_" + juce::String (preset));

        if (hash.isNotEmpty())
            presetHashes[(juce::uint16) preset] = hash;
        else
            presetHashes.erase ((juce::uint16) preset);
    }

    // Must follow the reading of both IP and SUBNET_MASK, as the broadcast address is computed
    // from the two.
    xupdateBroadcast();
    return true;
}

//==============================================================================
bool XDeviceID::XupdateDeviceIDXML (juce::OutputStream* stream)
{
    return xupdateElement (stream, "DEVICE");
}

// The attribute writer is called between the tag name and the closing bracket, and through the
// virtual method. A refused write ends the chain, and what was written before it stays in the
// stream.
bool XDeviceID::xupdateElement (juce::OutputStream* stream, const char* elementName)
{
    const juce::String name (elementName);

    return XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + XXMLUtility::C_slt + name)
        && XupdateDeviceIDXMLAttribute (stream)
        && XXMLUtility::XappendText (stream, XXMLUtility::C_sgt + XXMLUtility::C_snewline
                                                 + XXMLUtility::C_scloselt + name + XXMLUtility::C_sgt);
}

bool XDeviceID::XupdateDeviceIDXMLAttribute (juce::OutputStream* stream)
{
    // The ID is turned into text here rather than through xwriteNumber, whose signed parameter
    // would print an ID above 9223372036854775807 as negative, and xreadUnsigned64 reads a leading
    // minus as 0. Empty texts are left out because a missing attribute loads as an empty text
    // anyway.
    if (! (XXMLUtility::XappendAttribute (stream, "ID", juce::String (deviceID))
           && xwriteTextIfSet (stream, "NAME", deviceName)
           && xwriteTextIfSet (stream, "MODEL_NAME", deviceModelName)
           && xwriteTextIfSet (stream, "VERSION", deviceVersion)
           && XXMLUtility::XappendAttribute (stream, "MAC", XUtility::XconvertMacAddressToString (deviceMac))
           && XXMLUtility::XappendAttribute (stream, "IP", XUtility::XconvertIpAddressToString (deviceIP))
           && XXMLUtility::XappendAttribute (stream, "GATEWAY", XUtility::XconvertIpAddressToString (deviceGateway))
           && XXMLUtility::XappendAttribute (stream, "SUBNET_MASK", XUtility::XconvertIpAddressToString (deviceSubnetMask))
           && XXMLUtility::XappendAttribute (stream, "DHCP", juce::String ((int) dhcpEnabled))))
        return false;

    // Hash texts come from the units, so they are escaped like every other text.
    for (const auto& [preset, hash] : presetHashes)
        if (preset < C_presetHashCount
            && ! XXMLUtility::XappendEscapedAttribute (stream, "PRESET_HASH_" + juce::String (preset), hash))
            return false;

    return true;
}

//==============================================================================
bool XDeviceID::XisTheSameID (const XDeviceID* other) const
{
    // The null test has to stay first, since the later terms read through the pointer. Texts
    // compare case-sensitively.
    return other != nullptr
        && deviceID == other->deviceID
        && deviceName == other->deviceName
        && deviceModelName == other->deviceModelName
        && deviceVersion == other->deviceVersion
        && std::memcmp (deviceMac, other->deviceMac, sizeof (deviceMac)) == 0
        && std::memcmp (deviceIP, other->deviceIP, sizeof (deviceIP)) == 0
        && std::memcmp (deviceGateway, other->deviceGateway, sizeof (deviceGateway)) == 0
        && std::memcmp (deviceSubnetMask, other->deviceSubnetMask, sizeof (deviceSubnetMask)) == 0
        && dhcpEnabled == other->dhcpEnabled;
}

void XDeviceID::XcopyFromIDObject (const XDeviceID* other, bool identityOnly)
{
    // Copying from null or from the record itself changes nothing.
    if (other == nullptr || other == this)
        return;

    deviceID = other->deviceID;
    deviceName = other->deviceName;
    deviceModelName = other->deviceModelName;
    deviceVersion = other->deviceVersion;
    // The derived texts and the broadcast bytes are copied, not recomputed, so the receiver
    // matches the source even where a holder has written the source's public fields directly.
    deviceIPString = other->deviceIPString;
    deviceBroadcastString = other->deviceBroadcastString;
    std::memcpy (deviceMac, other->deviceMac, sizeof (deviceMac));
    std::memcpy (deviceIP, other->deviceIP, sizeof (deviceIP));
    std::memcpy (deviceGateway, other->deviceGateway, sizeof (deviceGateway));
    std::memcpy (deviceSubnetMask, other->deviceSubnetMask, sizeof (deviceSubnetMask));
    std::memcpy (deviceBroadcast, other->deviceBroadcast, sizeof (deviceBroadcast));
    dhcpEnabled = other->dhcpEnabled;

    // A full copy replaces the whole map: presets the receiver had and the source lacks lose their
    // hashes.
    if (! identityOnly)
        presetHashes = other->presetHashes;
}

const juce::String& XDeviceID::XgetDeviceVersion() const
{
    return deviceVersion;
}

std::unique_ptr<XDeviceID> XDeviceID::XcloneDeviceID() const
{
    // The class named here is the class created, so a family record needs its own override; this
    // one would return a plain XDeviceID without the family's fields.
    return xcloneAs<XDeviceID>();
}

// Kept apart from XcopyFromIDObject so that an ordinary copy does not carry over another record's
// progress or status. xcloneAs calls it after the full copy.
void XDeviceID::xcopyRunTimeState (const XDeviceID& other)
{
    statusFlags = other.statusFlags;
    localStatusFlags = other.localStatusFlags;
    localProgressText = other.localProgressText;
    localProgressFraction = other.localProgressFraction;
}

//==============================================================================
void XDeviceID::XsetDeviceIP (const unsigned char* address)
{
    if (address == nullptr)
        return;

    std::memcpy (deviceIP, address, sizeof (deviceIP));
    // Text and broadcast derive from the bytes just stored, so the copy comes first. A change of
    // deviceSubnetMask alone does not reach the broadcast address until this method or a load runs
    // again.
    deviceIPString = XUtility::XconvertIpAddressToString (deviceIP);
    xupdateBroadcast();
}

void XDeviceID::XsetDevicePresetHash (juce::uint16 preset, const juce::String& hash)
{
    // Preset 199 is stored and 200 is dropped, the same limit the attribute writer applies.
    if (preset < C_presetHashCount)
        presetHashes[preset] = hash;
}

void XDeviceID::xupdateBroadcast()
{
    // Network bits come from the IP and host bits become 1. IP octet 20 under mask octet 240 gives
    // (20 AND 240) OR 15 = 31; under 255 it stays 20, under 0 it becomes 255. An all-zero mask
    // therefore gives 255 in all four bytes, as in a new record.
    for (int i = 0; i < 4; ++i)
        deviceBroadcast[i] = (unsigned char) ((deviceIP[i] & deviceSubnetMask[i]) | (unsigned char) ~deviceSubnetMask[i]);

    deviceBroadcastString = XUtility::XconvertIpAddressToString (deviceBroadcast);
}

//==============================================================================
bool XDeviceID::xwriteNumber (juce::OutputStream* stream, const juce::String& name, juce::int64 value)
{
    return XXMLUtility::XappendAttribute (stream, name, juce::String (value));
}

bool XDeviceID::xwriteTextIfSet (juce::OutputStream* stream, const juce::String& name, const juce::String& text)
{
    // Leaving out an empty text counts as success, so the caller's chain goes on.
    return text.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, name, text);
}

bool XDeviceID::xwriteFlag (juce::OutputStream* stream, const juce::String& name, bool flag)
{
    return XXMLUtility::XappendAttribute (stream, name, flag ? XXMLUtility::C_strue : XXMLUtility::C_sfalse);
}

bool XDeviceID::xwriteFlagIfSet (juce::OutputStream* stream, const juce::String& name, bool flag)
{
    return ! flag || XXMLUtility::XappendAttribute (stream, name, XXMLUtility::C_strue);
}

bool XDeviceID::xwriteDanteInterface (juce::OutputStream* stream, int number, const unsigned char* mac,
                                      const unsigned char* ip, const unsigned char* gateway,
                                      const unsigned char* subnet, juce::uint8 dhcp)
{
    const juce::String n (number);

    // A null mac skips its attribute and still counts as success; the other three pointers get no
    // such test. Gateway comes before subnet in the parameters, and as both are byte pointers the
    // compiler would not notice a swap.
    return (mac == nullptr || XXMLUtility::XappendAttribute (stream, "DANTE_MAC_" + n, XUtility::XconvertMacAddressToString (mac)))
        && XXMLUtility::XappendAttribute (stream, "DANTE_IP_" + n, XUtility::XconvertIpAddressToString (ip))
        && XXMLUtility::XappendAttribute (stream, "DANTE_GATEWAY_" + n, XUtility::XconvertIpAddressToString (gateway))
        && XXMLUtility::XappendAttribute (stream, "DANTE_SUBNET_" + n, XUtility::XconvertIpAddressToString (subnet))
        && XXMLUtility::XappendAttribute (stream, "DANTE_DHCP_" + n, juce::String ((int) dhcp));
}

void XDeviceID::xreadDanteInterface (const juce::XmlElement* element, int number, unsigned char* mac,
                                     unsigned char* ip, unsigned char* gateway, unsigned char* subnet,
                                     juce::uint8& dhcp)
{
    const juce::String n (number);

    // Without a mac array the attribute is not looked at, which suits families that keep no Dante
    // MAC.
    if (mac != nullptr)
        xreadMac (element, "DANTE_MAC_" + n, mac);

    xreadAddress (element, "DANTE_IP_" + n, ip);
    xreadAddress (element, "DANTE_GATEWAY_" + n, gateway);
    xreadAddress (element, "DANTE_SUBNET_" + n, subnet);
    dhcp = (juce::uint8) xreadInteger (element, "DANTE_DHCP_" + n);
}

//==============================================================================
juce::int64 XDeviceID::xreadInteger (const juce::XmlElement* element, const juce::String& name)
{
    return XUtility::XatollText (XXMLUtility::XreadText (element, name));
}

juce::int32 XDeviceID::xreadInt32 (const juce::XmlElement* element, const juce::String& name)
{
    // Going through the unsigned type keeps the bit pattern: 4294967295 comes back as -1, and
    // 4294967296 as 0.
    return (juce::int32) (juce::uint32) xreadInteger (element, name);
}

juce::uint64 XDeviceID::xreadUnsigned64 (const juce::XmlElement* element, const juce::String& name)
{
    return xparseUnsigned64 (XXMLUtility::XreadText (element, name));
}

juce::uint64 XDeviceID::xparseUnsigned64 (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    constexpr auto maximum = std::numeric_limits<juce::uint64>::max();
    juce::uint64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::uint64) (*p - '0');
        // Tests before multiplying, so nothing wraps. With value 1844674407370955161 a digit 5
        // still fits and gives exactly the maximum, while a digit 6 saturates. Once at the
        // maximum, the value stays there for all further digits.
        value = (value > (maximum - digit) / 10) ? maximum : value * 10 + digit;
    }

    return value;
}

void XDeviceID::xreadAddress (const juce::XmlElement* element, const juce::String& name, unsigned char* address)
{
    // The converter's result is not passed on, so callers cannot tell a malformed text from a real
    // all-zero address.
    XUtility::XconvertStringToIPAddress (XXMLUtility::XreadText (element, name), address);
}

void XDeviceID::xreadMac (const juce::XmlElement* element, const juce::String& name, unsigned char* mac)
{
    XUtility::XconvertStringToMacAddress (XXMLUtility::XreadText (element, name), mac);
}
