#pragma once

#include <juce_core/juce_core.h>

/** What the program knows about one networked unit: its device ID, names, version and IPv4
    settings. Each device family has a record class of its own derived from this one. Plain
    data: holders read and write the fields directly. */
class XDeviceID
{
public:
    XDeviceID();
    virtual ~XDeviceID();

    /** Fills the record from the attributes of one element (its tag is not examined). */
    bool XloadDeviceIDXML (const juce::XmlElement* element);

    /** Reads the attributes; a missing attribute gives an empty text, 0 or 0.0.0.0. */
    virtual bool XloadDeviceIDXMLAttribute (const juce::XmlElement* element);

    /** Writes the attributes, each as a blank, the name, "=" and the quoted value; false at
        the first write the stream refuses. */
    virtual bool XupdateDeviceIDXMLAttribute (juce::OutputStream* stream);

    /** Sets the IP address (first octet first) with its text and recomputes the broadcast
        address from it and the subnet mask. */
    void XsetDeviceIP (const unsigned char* address);

    juce::uint64 deviceID = 0;
    juce::String deviceName;
    juce::String deviceModelName;
    juce::String deviceVersion;
    juce::String deviceIPString;
    juce::String deviceBroadcastString { "255.255.255.255" };
    unsigned char deviceMac[6] = {};
    unsigned char deviceIP[4] = {};
    unsigned char deviceGateway[4] = {};
    unsigned char deviceSubnetMask[4] = {};
    unsigned char deviceBroadcast[4] = { 255, 255, 255, 255 };
    juce::uint8 dhcpEnabled = 1;

protected:
    /** Writes one attribute as a blank, name, "=" and the quoted value. */
    static bool xwriteAttribute (juce::OutputStream* stream, const char* name, const juce::String& value);

private:
    void xupdateBroadcast();

    JUCE_DECLARE_NON_COPYABLE (XDeviceID)
};
