#pragma once

#include "ids/XDeviceID.h"

/** The identity record of an IP-to-serial adaptor (an IP232 box): the base identity plus the
    adaptor's firmware version and relay settings (target address and port, own port, mode,
    serial line). Reference counted, so that a record can travel inside a juce::var as the
    argument of the IP232 configuration command; one made for that is freed with its last
    reference. Written as element DEVICE_IP232. */
class XIP232DeviceID : public XDeviceID,
                       public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XIP232DeviceID>;

    /** The vendor text shown for every adaptor. */
    static const juce::String C_defaultManufacture;
    /** The name and model name of a new record. */
    static const juce::String C_defaultModelName;
    /** The target address shown when there is no record. */
    static const unsigned char C_defaultIPAddress[4];

    XIP232DeviceID();
    ~XIP232DeviceID() override;

    bool XloadDeviceIDXMLAttribute (const juce::XmlElement* element) override;
    bool XupdateDeviceIDXML (juce::OutputStream* stream) override;
    bool XupdateDeviceIDXMLAttribute (juce::OutputStream* stream) override;
    bool XisTheSameID (const XDeviceID* other) const override;
    void XcopyFromIDObject (const XDeviceID* other, bool identityOnly) override;
    std::unique_ptr<XDeviceID> XcloneDeviceID() const override { return xcloneAs<XIP232DeviceID>(); }

    /** The adaptor's version text (set by discovery, never read from XML). */
    const juce::String& XgetDeviceVersion() const override;

    //==============================================================================
    /** High 4 bits major, low 4 bits minor. */
    juce::uint8 ip232Version = 0;
    /** "major.minor", set by the discovery from the reply. */
    juce::String ip232VersionString;
    /** Dotted text of targetIP. */
    juce::String targetIPString;
    unsigned char targetIP[4] = {};
    /** Ports are 16-bit: one above 32767 is held (and written) as its negative complement. */
    juce::int16 targetPort = 0;
    juce::int16 devicePort = 0;
    juce::uint8 ip232Mode = 2;
    juce::uint32 baudRate = 115200;
    /** Packed like a UART line-control byte: bits 0-1 data bits minus 5, bit 2 two stop bits,
        bits 3-5 parity. 3 is 8 data bits, 1 stop bit, no parity. */
    juce::uint8 serialParam = 3;
    juce::uint16 ip232ID = 0;
    juce::uint8 ip232IDType = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (XIP232DeviceID)
};
