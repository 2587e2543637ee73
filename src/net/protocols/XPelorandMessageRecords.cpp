#include "net/protocols/XPelorandMessage.h"

#include "ids/XDSPQueltoParameterID.h"
#include "ids/XPelorandDeviceID.h"

// The payloads that carry identity records and parameter addresses.

void XPelorandCPUDeviceInfoPayload::XreadIdentity (XPelorandDeviceID& record) const
{
    XgetBytes (C_mac, record.deviceMac, 6);
    record.deviceID = XPelorandFrame::XdeviceIDFromBytes (record.deviceMac);
    record.deviceName = XgetText (C_name, C_nameWidth);
    record.deviceModelName = XgetText (C_model, C_modelWidth);
    record.deviceVersion = XgetText (C_version, C_versionWidth);
    record.devicePassword = XgetText (C_password, C_passwordWidth);

    unsigned char ip[4];
    XgetBytes (C_ip, ip, 4);
    XgetBytes (C_gateway, record.deviceGateway, 4);
    XgetBytes (C_subnet, record.deviceSubnetMask, 4);
    // Setting the address after the mask refreshes its text and the broadcast address from both.
    record.XsetDeviceIP (ip);

    record.dhcpEnabled = XgetByte (C_dhcp) != 0 ? 1 : 0;
    record.danteDhcp[0] = XgetByte (C_danteDhcp1) != 0 ? 1 : 0;
    record.danteDhcp[1] = XgetByte (C_danteDhcp2) != 0 ? 1 : 0;
    record.firmwareUpgradeMode = XgetByte (C_firmwareUpgrade) == 1;

    record.bootID = XgetUInt16 (C_bootID);
    record.analogBoardID = XgetByte (C_analogID);
    record.analogBoardVersion = XgetByte (C_analogVersion);
    record.panelBoardID = XgetByte (C_panelID);
    record.panelBoardVersion = XgetByte (C_panelVersion);
    record.lastRecalledPreset = XgetByte (C_lastPreset);
    record.uninitState = XgetByte (C_uninit);
    record.zidadidApp = XgetByte (C_zidadidApp);
    record.infoByte1 = XgetByte (C_infoByte1);
    record.infoByte2 = XgetByte (C_infoByte2);

    XgetBytes (C_danteIP1, record.danteIP[0], 4);
    XgetBytes (C_danteGateway1, record.danteGatewayAddress[0], 4);
    XgetBytes (C_danteSubnet1, record.danteSubnet[0], 4);
    XgetBytes (C_danteIP2, record.danteIP[1], 4);
    XgetBytes (C_danteGateway2, record.danteGatewayAddress[1], 4);
    XgetBytes (C_danteSubnet2, record.danteSubnet[1], 4);
}

void XPelorandCPUDeviceInfoPayload::XwriteIdentity (const XDeviceID* record)
{
    if (auto* fields = XfieldAt (C_headerSize, C_length - C_headerSize))
        std::memset (fields, 0, C_length - C_headerSize);

    if (record == nullptr)
        return;

    XsetText (C_model, C_modelWidth, record->deviceModelName);
    XsetText (C_version, C_versionWidth, record->XgetDeviceVersion());
    XsetBytes (C_mac, record->deviceMac, 6);
    XsetBytes (C_ip, record->deviceIP, 4);
    XsetBytes (C_gateway, record->deviceGateway, 4);
    XsetBytes (C_subnet, record->deviceSubnetMask, 4);
    XsetText (C_name, C_nameWidth, record->deviceName);
    XsetByte (C_dhcp, record->dhcpEnabled);

    if (auto* pelorand = dynamic_cast<const XPelorandDeviceID*> (record))
    {
        XsetByte (C_analogID, pelorand->analogBoardID);
        XsetByte (C_analogVersion, pelorand->analogBoardVersion);
        XsetText (C_password, C_passwordWidth, pelorand->devicePassword);
        XsetByte (C_lastPreset, pelorand->lastRecalledPreset);
        XsetByte (C_uninit, pelorand->uninitState);
        XsetUInt16 (C_bootID, pelorand->bootID);
        XsetByte (C_panelID, pelorand->panelBoardID);
        XsetByte (C_panelVersion, pelorand->panelBoardVersion);
        XsetByte (C_infoByte1, pelorand->infoByte1);
        XsetByte (C_infoByte2, pelorand->infoByte2);
        XsetBytes (C_danteIP1, pelorand->danteIP[0], 4);
        XsetBytes (C_danteGateway1, pelorand->danteGatewayAddress[0], 4);
        XsetBytes (C_danteSubnet1, pelorand->danteSubnet[0], 4);
        XsetByte (C_danteDhcp1, pelorand->danteDhcp[0]);
        XsetBytes (C_danteIP2, pelorand->danteIP[1], 4);
        XsetBytes (C_danteGateway2, pelorand->danteGatewayAddress[1], 4);
        XsetBytes (C_danteSubnet2, pelorand->danteSubnet[1], 4);
        XsetByte (C_danteDhcp2, pelorand->danteDhcp[1]);
        XsetByte (C_zidadidApp, (juce::uint8) pelorand->zidadidApp);
        XsetByte (C_firmwareUpgrade, pelorand->firmwareUpgradeMode ? 1 : 0xFF);
    }
}

//==============================================================================
void XPelorandDSPReadPayload::XloadDSPParameter (XDSPQueltoParameterID& parameter)
{
    XsetTextAt (0, C_nameWidth, parameter.XgetModuleDefinitionName());
    XsetByteAt (8, parameter.XgetDSPModType());
    XsetUInt16At (9, (juce::uint16) ((parameter.XgetModulePermID() & 0x7FFF) | (writeFlag ? 0x8000 : 0)));
    XsetByteAt (11, parameter.XgetDSPChannelID());
    XsetByteAt (12, parameter.XgetDSPAuxID());
    XsetByteAt (13, parameter.XgetDSPParamID());
}

void XPelorandDSPReadPayload::XreadAddress (XDSPQueltoParameterID& parameter) const
{
    parameter.XsetModuleDefinitionName (XgetTextAt (0, C_nameWidth));
    parameter.XsetDSPModType (XgetByteAt (8));
    parameter.XsetModulePermID ((juce::uint16) (XgetUInt16At (9) & 0x7FFF));
    parameter.XsetDSPChannelID (XgetByteAt (11));
    parameter.XsetDSPAuxID (XgetByteAt (12));
    parameter.XsetDSPParamID (XgetByteAt (13));
    parameter.XregenerateProxyKey();
}

bool XPelorandDSPWriteMessage::XreadDSPParameter (XDSPQueltoParameterID& parameter, juce::int32& value) const
{
    auto& address = XgetPayload();

    if (address.XfieldAt (0, XPelorandDSPReadPayload::C_entrySize) == nullptr)
        return false;

    address.XreadAddress (parameter);
    value = address.XgetValue();
    return true;
}

//==============================================================================
void XPelorandDSPMultiWritePayload::XloadEntry (int index, XDSPQueltoParameterID& parameter, juce::int32 value)
{
    if (index < 0 || index >= C_maximumEntries)
        return;

    // An entry is a write payload laid out at its place in the list.
    XPelorandDSPWritePayload entry;
    auto offset = start + 2 + (juce::uint32) index * XPelorandDSPReadPayload::C_entrySize;
    entry.XinitializeMessage (buffer, bufferLength, offset);
    entry.XloadDSPParameter (parameter);
    entry.XsetValue (value);
}

bool XPelorandDSPMultiWriteMessage::XreadDSPParameter (int index, XDSPQueltoParameterID& parameter, juce::int32& value) const
{
    auto& list = XgetPayload();

    if (! list.XholdsEntry (index))
        return false;

    XPelorandDSPWritePayload entry;
    auto offset = list.XgetStart() + 2 + (juce::uint32) index * XPelorandDSPReadPayload::C_entrySize;
    entry.XinitializeMessage (buffer, bufferLength, offset);
    entry.XreadAddress (parameter);
    value = entry.XgetValue();
    return true;
}
