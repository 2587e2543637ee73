#include "ids/XDeviceID.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

XDeviceID::XDeviceID() = default;

XDeviceID::~XDeviceID() = default;

bool XDeviceID::XloadDeviceIDXML (const juce::XmlElement* element)
{
    return XloadDeviceIDXMLAttribute (element);
}

bool XDeviceID::XloadDeviceIDXMLAttribute (const juce::XmlElement* element)
{
    if (element == nullptr)
        return true;

    deviceID = (juce::uint64) element->getStringAttribute ("ID").trimStart().initialSectionContainingOnly ("0123456789").getLargeIntValue();
    deviceName = element->getStringAttribute ("NAME");
    deviceModelName = element->getStringAttribute ("MODEL_NAME");
    deviceVersion = element->getStringAttribute ("VERSION");
    XUtility::XconvertStringToMacAddress (element->getStringAttribute ("MAC"), deviceMac);
    XUtility::XconvertStringToIPAddress (element->getStringAttribute ("IP"), deviceIP);
    XUtility::XconvertStringToIPAddress (element->getStringAttribute ("GATEWAY"), deviceGateway);
    XUtility::XconvertStringToIPAddress (element->getStringAttribute ("SUBNET_MASK"), deviceSubnetMask);
    dhcpEnabled = (juce::uint8) (XUtility::XatoiText (element->getStringAttribute ("DHCP")) & 0xff);
    deviceIPString = XUtility::XconvertIpAddressToString (deviceIP);
    xupdateBroadcast();
    return true;
}

bool XDeviceID::xwriteAttribute (juce::OutputStream* stream, const char* name, const juce::String& value)
{
    return XXMLUtility::XappendText (stream, XXMLUtility::C_sspace + name + XXMLUtility::C_sequal
                                                 + XXMLUtility::C_squot + value + XXMLUtility::C_squot);
}

bool XDeviceID::XupdateDeviceIDXMLAttribute (juce::OutputStream* stream)
{
    const auto optional = [stream] (const char* name, const juce::String& text)
    {
        return text.isEmpty() || xwriteAttribute (stream, name, XXMLUtility::XconvertTextForXML (text));
    };

    return xwriteAttribute (stream, "ID", juce::String (deviceID))
        && optional ("NAME", deviceName)
        && optional ("MODEL_NAME", deviceModelName)
        && optional ("VERSION", deviceVersion)
        && xwriteAttribute (stream, "MAC", XUtility::XconvertMacAddressToString (deviceMac))
        && xwriteAttribute (stream, "IP", XUtility::XconvertIpAddressToString (deviceIP))
        && xwriteAttribute (stream, "GATEWAY", XUtility::XconvertIpAddressToString (deviceGateway))
        && xwriteAttribute (stream, "SUBNET_MASK", XUtility::XconvertIpAddressToString (deviceSubnetMask))
        && xwriteAttribute (stream, "DHCP", juce::String ((int) dhcpEnabled));
}

void XDeviceID::XsetDeviceIP (const unsigned char* address)
{
    if (address == nullptr)
        return;

    std::memcpy (deviceIP, address, 4);
    deviceIPString = XUtility::XconvertIpAddressToString (deviceIP);
    xupdateBroadcast();
}

void XDeviceID::xupdateBroadcast()
{
    for (int i = 0; i < 4; ++i)
        deviceBroadcast[i] = (unsigned char) ((deviceIP[i] & deviceSubnetMask[i]) | (unsigned char) ~deviceSubnetMask[i]);

    deviceBroadcastString = XUtility::XconvertIpAddressToString (deviceBroadcast);
}
