#include "ids/XIP232DeviceID.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <cstring>

const juce::String XIP232DeviceID::C_defaultManufacture = "Quelto";
const juce::String XIP232DeviceID::C_defaultModelName = "IP232";
const unsigned char XIP232DeviceID::C_defaultIPAddress[4] = { 0, 0, 0, 0 };

XIP232DeviceID::XIP232DeviceID()
{
    deviceName = C_defaultModelName;
    deviceModelName = C_defaultModelName;
    dhcpEnabled = 0;
}

XIP232DeviceID::~XIP232DeviceID() = default;

const juce::String& XIP232DeviceID::XgetDeviceVersion() const
{
    return ip232VersionString;
}

//==============================================================================
bool XIP232DeviceID::XupdateDeviceIDXML (juce::OutputStream* stream)
{
    return xupdateElement (stream, "DEVICE_IP232");
}

bool XIP232DeviceID::XupdateDeviceIDXMLAttribute (juce::OutputStream* stream)
{
    return XDeviceID::XupdateDeviceIDXMLAttribute (stream)
        && xwriteNumber (stream, "IP232_VER", ip232Version)
        && XXMLUtility::XappendAttribute (stream, "TARGET_IP", XUtility::XconvertIpAddressToString (targetIP))
        && xwriteNumber (stream, "TARGET_PORT", targetPort)
        && xwriteNumber (stream, "DEVICE_PORT", devicePort)
        && xwriteNumber (stream, "IP232_MODE", ip232Mode)
        && xwriteNumber (stream, "BAUDRATE", baudRate)
        && xwriteNumber (stream, "IP232_PARAM", serialParam)
        && xwriteNumber (stream, "IP232_ID", ip232ID)
        && xwriteNumber (stream, "IP232_IDTYPE", ip232IDType);
}

bool XIP232DeviceID::XloadDeviceIDXMLAttribute (const juce::XmlElement* element)
{
    if (! XDeviceID::XloadDeviceIDXMLAttribute (element))
        return false;

    // Each value is cut to its field's width; a missing one reads as 0, not as the default.
    ip232Version = (juce::uint8) xreadInteger (element, "IP232_VER");
    xreadAddress (element, "TARGET_IP", targetIP);
    targetIPString = XUtility::XconvertIpAddressToString (targetIP);
    targetPort = (juce::int16) (juce::uint16) xreadInteger (element, "TARGET_PORT");
    devicePort = (juce::int16) (juce::uint16) xreadInteger (element, "DEVICE_PORT");
    ip232Mode = (juce::uint8) xreadInteger (element, "IP232_MODE");
    baudRate = (juce::uint32) xreadInteger (element, "BAUDRATE");
    serialParam = (juce::uint8) xreadInteger (element, "IP232_PARAM");
    ip232ID = (juce::uint16) xreadInteger (element, "IP232_ID");
    ip232IDType = (juce::uint8) xreadInteger (element, "IP232_IDTYPE");
    return true;
}

//==============================================================================
bool XIP232DeviceID::XisTheSameID (const XDeviceID* other) const
{
    const auto* o = dynamic_cast<const XIP232DeviceID*> (other);

    return o != nullptr
        && XDeviceID::XisTheSameID (o)
        && ip232Version == o->ip232Version
        && std::memcmp (targetIP, o->targetIP, sizeof (targetIP)) == 0
        && targetPort == o->targetPort
        && devicePort == o->devicePort
        && ip232Mode == o->ip232Mode
        && baudRate == o->baudRate
        && serialParam == o->serialParam
        && ip232ID == o->ip232ID
        && ip232IDType == o->ip232IDType;
}

void XIP232DeviceID::XcopyFromIDObject (const XDeviceID* other, bool identityOnly)
{
    XDeviceID::XcopyFromIDObject (other, identityOnly);

    const auto* o = dynamic_cast<const XIP232DeviceID*> (other);

    if (o == nullptr || o == this)
        return;

    ip232Version = o->ip232Version;
    ip232VersionString = o->ip232VersionString;
    std::memcpy (targetIP, o->targetIP, sizeof (targetIP));
    targetPort = o->targetPort;
    targetIPString = o->targetIPString;
    devicePort = o->devicePort;
    ip232Mode = o->ip232Mode;
    baudRate = o->baudRate;
    serialParam = o->serialParam;
    ip232ID = o->ip232ID;
    ip232IDType = o->ip232IDType;
}
