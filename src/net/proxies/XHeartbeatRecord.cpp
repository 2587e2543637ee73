#include "net/proxies/XHeartbeatRecord.h"

#include "ids/XDeviceID.h"
#include "services/XUtility.h"

#include <cstring>

void XHeartbeatRecord::XfillFromHeartbeat (XDeviceID& record, juce::uint64 deviceID, const juce::String& model, const juce::String& ip,
                                           const juce::String& gateway, const juce::String& subnet, bool dhcp)
{
    record.deviceID = deviceID;
    record.deviceModelName = model;

    for (int i = 0; i < 6; ++i)
        record.deviceMac[i] = (unsigned char) (deviceID >> (8 * (5 - i)));

    XstoreAddresses (record, ip, gateway, subnet, dhcp);
}

void XHeartbeatRecord::XstoreAddresses (XDeviceID& record, const juce::String& ip, const juce::String& gateway, const juce::String& subnet, bool dhcp)
{
    unsigned char bytes[4] = {};

    if (XUtility::XconvertStringToIPAddress (ip, bytes))
        record.XsetDeviceIP (bytes);

    if (XUtility::XconvertStringToIPAddress (gateway, bytes))
        std::memcpy (record.deviceGateway, bytes, 4);

    if (XUtility::XconvertStringToIPAddress (subnet, bytes))
    {
        std::memcpy (record.deviceSubnetMask, bytes, 4);
        unsigned char address[4];
        std::memcpy (address, record.deviceIP, 4);
        record.XsetDeviceIP (address);   // recomputes the broadcast address with the new mask
    }

    record.dhcpEnabled = dhcp ? 1 : 0;
}
