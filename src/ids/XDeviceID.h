#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <map>
#include <memory>

/** What the program knows about one networked unit independently of any project: its device
    ID, names, version, MAC and IPv4 settings and the hashes of the presets stored in it. Each
    device family has a record class of its own derived from this one.

    Plain data: holders (services, proxies, dialogs) read and write the fields directly. The
    record has no lock; whoever shares one between threads serialises access to it.

    XML form: one element per record, written by hand as a line feed, the opening tag with every
    attribute on one line, ">", a line feed and the closing tag. Reading never fails: a missing
    or malformed attribute gives an empty text, 0, 0.0.0.0 or an all-zero MAC address, which is
    not always what a new record starts with. */
class XDeviceID
{
public:
    XDeviceID();
    virtual ~XDeviceID();

    /** Fills the record from the attributes of one element (its tag is not examined) through
        XloadDeviceIDXMLAttribute. */
    virtual bool XloadDeviceIDXML (const juce::XmlElement* element);

    /** Reads the record's attributes; false only for a missing element. */
    virtual bool XloadDeviceIDXMLAttribute (const juce::XmlElement* element);

    /** Writes the record's whole element at the stream's position; false at the first write
        the stream refuses (the element then stays incomplete). */
    virtual bool XupdateDeviceIDXML (juce::OutputStream* stream);

    /** Writes the attributes, each as a blank, the name, "=" and the quoted value; false at
        the first write the stream refuses. */
    virtual bool XupdateDeviceIDXMLAttribute (juce::OutputStream* stream);

    /** Whether the identity and network fields equal those of the other record (preset hashes,
        derived texts and run-time state aside). A missing record is never the same. */
    virtual bool XisTheSameID (const XDeviceID* other) const;

    /** Makes this record a copy of the other. With identityOnly the receiver keeps its preset
        hashes (and what each family keeps of its own). Run-time state is never copied. */
    virtual void XcopyFromIDObject (const XDeviceID* other, bool identityOnly);

    /** The unit's version text. */
    virtual const juce::String& XgetDeviceVersion() const;

    /** A record of the same class holding everything this one holds, run-time state
        included: what readers outside a device proxy take instead of a pointer into the
        proxy's record. */
    virtual std::unique_ptr<XDeviceID> XcloneDeviceID() const;

    /** Sets the IP address (first octet first) with its text and recomputes the broadcast
        address from it and the subnet mask. */
    void XsetDeviceIP (const unsigned char* address);

    /** Stores the hash of a preset (an empty text too); presets above 199 are ignored. */
    void XsetDevicePresetHash (juce::uint16 preset, const juce::String& hash);

    /** Presets 0 to 199 can carry a hash. */
    static constexpr int C_presetHashCount = 200;

    //==============================================================================
    juce::uint64 deviceID = 0;
    juce::String deviceName;
    juce::String deviceModelName;
    juce::String deviceVersion;
    /** Dotted text of deviceIP, kept in step by the reader and XsetDeviceIP. */
    juce::String deviceIPString;
    /** Dotted text of deviceBroadcast. */
    juce::String deviceBroadcastString { "255.255.255.255" };
    unsigned char deviceMac[6] = {};
    unsigned char deviceIP[4] = {};
    unsigned char deviceGateway[4] = {};
    unsigned char deviceSubnetMask[4] = {};
    /** (IP AND mask) OR (NOT mask), byte by byte. */
    unsigned char deviceBroadcast[4] = { 255, 255, 255, 255 };
    /** Non-zero means the unit takes its address by DHCP. */
    juce::uint8 dhcpEnabled = 1;
    /** Hash text of each preset stored in the unit, by preset number (0 to 199). */
    std::map<juce::uint16, juce::String> presetHashes;

    // Run-time state of the device proxies: never written, read, compared or copied.
    juce::uint32 statusFlags = 0;
    /** Bit 0 is set while a local multi-step operation on the unit runs. */
    juce::uint32 localStatusFlags = 0;
    juce::String localProgressText;
    double localProgressFraction = 0.0;

protected:
    /** The clone of a family record: a new Record with every field copied. */
    template <typename Record>
    std::unique_ptr<XDeviceID> xcloneAs() const
    {
        auto copy = std::make_unique<Record>();
        copy->XcopyFromIDObject (this, false);
        copy->xcopyRunTimeState (*this);
        return copy;
    }

    /** Copies the device proxies' run-time state (status flags, local status and progress). */
    void xcopyRunTimeState (const XDeviceID& other);

    /** The element framing shared by every record: "\n<NAME", the attributes, ">\n</NAME>". */
    bool xupdateElement (juce::OutputStream* stream, const char* elementName);

    /** Writes a number in decimal (a negative one with its "-"). */
    static bool xwriteNumber (juce::OutputStream* stream, const juce::String& name, juce::int64 value);

    /** Writes the attribute, escaped, unless the text is empty. */
    static bool xwriteTextIfSet (juce::OutputStream* stream, const juce::String& name, const juce::String& text);

    /** Writes "TRUE" or "FALSE". */
    static bool xwriteFlag (juce::OutputStream* stream, const juce::String& name, bool flag);

    /** Writes "TRUE" when the flag is set and nothing otherwise. */
    static bool xwriteFlagIfSet (juce::OutputStream* stream, const juce::String& name, bool flag);

    /** Writes one Dante interface (number counted from 1) as DANTE_MAC_n (left out when mac is
        null), DANTE_IP_n, DANTE_GATEWAY_n, DANTE_SUBNET_n and DANTE_DHCP_n (a decimal byte). */
    static bool xwriteDanteInterface (juce::OutputStream* stream, int number, const unsigned char* mac,
                                      const unsigned char* ip, const unsigned char* gateway,
                                      const unsigned char* subnet, juce::uint8 dhcp);

    /** Reads what xwriteDanteInterface writes; mac may be null. */
    static void xreadDanteInterface (const juce::XmlElement* element, int number, unsigned char* mac,
                                     unsigned char* ip, unsigned char* gateway, unsigned char* subnet,
                                     juce::uint8& dhcp);

    /** Whether two records of a family hold the same two Dante interfaces (MAC when the family
        keeps one, address, gateway, subnet mask, DHCP flag). */
    template <typename Record>
    static bool xsameDanteInterfaces (const Record& a, const Record& b) noexcept
    {
        if constexpr (requires { a.danteMac; })
            if (std::memcmp (a.danteMac, b.danteMac, sizeof (a.danteMac)) != 0)
                return false;

        return std::memcmp (a.danteIP, b.danteIP, sizeof (a.danteIP)) == 0
            && std::memcmp (a.danteGatewayAddress, b.danteGatewayAddress, sizeof (a.danteGatewayAddress)) == 0
            && std::memcmp (a.danteSubnet, b.danteSubnet, sizeof (a.danteSubnet)) == 0
            && std::memcmp (a.danteDhcp, b.danteDhcp, sizeof (a.danteDhcp)) == 0;
    }

    /** Copies the two Dante interfaces of a family's record. */
    template <typename Record>
    static void xcopyDanteInterfaces (Record& to, const Record& from) noexcept
    {
        if constexpr (requires { to.danteMac; })
            std::memcpy (to.danteMac, from.danteMac, sizeof (to.danteMac));

        std::memcpy (to.danteIP, from.danteIP, sizeof (to.danteIP));
        std::memcpy (to.danteGatewayAddress, from.danteGatewayAddress, sizeof (to.danteGatewayAddress));
        std::memcpy (to.danteSubnet, from.danteSubnet, sizeof (to.danteSubnet));
        std::memcpy (to.danteDhcp, from.danteDhcp, sizeof (to.danteDhcp));
    }

    /** A decimal number the way the C library reads one (strtoll): leading white space, an
        optional sign, the digits up to the first other character; 0 without digits. 64-bit
        range, saturating; callers keep the low bits their field holds. */
    static juce::int64 xreadInteger (const juce::XmlElement* element, const juce::String& name);

    /** xreadInteger's low 32 bits as a signed number (an unsigned decimal the writer produced
        for a 32-bit field reads back to the same bits). */
    static juce::int32 xreadInt32 (const juce::XmlElement* element, const juce::String& name);

    /** An unsigned 64-bit decimal: leading white space, then the digits up to the first other
        character (no sign); 0 without digits, the largest value when it overflows. */
    static juce::uint64 xreadUnsigned64 (const juce::XmlElement* element, const juce::String& name);
    static juce::uint64 xparseUnsigned64 (const juce::String& text);

    /** Dotted IPv4 text into four bytes; all zero when missing or malformed. */
    static void xreadAddress (const juce::XmlElement* element, const juce::String& name, unsigned char* address);

    /** MAC text into six bytes; all zero when missing or malformed. */
    static void xreadMac (const juce::XmlElement* element, const juce::String& name, unsigned char* mac);

private:
    void xupdateBroadcast();

    JUCE_DECLARE_NON_COPYABLE (XDeviceID)
};
