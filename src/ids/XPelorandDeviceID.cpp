#include "ids/XPelorandDeviceID.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <cstring>

XPelorandDeviceID::XPelorandDeviceID() = default;

XPelorandDeviceID::~XPelorandDeviceID() = default;

//==============================================================================
bool XPelorandDeviceID::XupdateDeviceIDXML (juce::OutputStream* stream)
{
    return xupdateElement (stream, "DEVICE_PELORAND");
}

bool XPelorandDeviceID::XupdateDeviceIDXMLAttribute (juce::OutputStream* stream)
{
    return XDeviceID::XupdateDeviceIDXMLAttribute (stream)
        && xwriteTextIfSet (stream, "LOCAL_PASS", localPassword)
        && xwriteTextIfSet (stream, "PASSWORD0", devicePassword)
        && xwriteNumber (stream, "BOOT_ID", bootID)
        && xwriteNumber (stream, "ANALOG_ID", analogBoardID)
        && xwriteNumber (stream, "ANALOG_VERSION", analogBoardVersion)
        && xwriteNumber (stream, "PANEL_ID", panelBoardID)
        && xwriteNumber (stream, "PANEL_VERSION", panelBoardVersion)
        && xwriteNumber (stream, "LAST_RECALLED_PRESET", lastRecalledPreset)
        && xwriteNumber (stream, "UNINIT", uninitState)
        && xwriteDanteInterface (stream, 1, nullptr, danteIP[0], danteGatewayAddress[0], danteSubnet[0], danteDhcp[0])
        && xwriteDanteInterface (stream, 2, nullptr, danteIP[1], danteGatewayAddress[1], danteSubnet[1], danteDhcp[1])
        && XXMLUtility::XappendAttribute (stream, "DNS_IP", XUtility::XconvertIpAddressToString (dnsServerIP))
        && xwriteFlag (stream, "NTP", ntpEnabled)
        && xwriteTextIfSet (stream, "TIMEZONE", timeZone)
        && xwriteNumber (stream, "ZIDADID_APP", zidadidApp)
        && xwriteNumber (stream, "NETLIST_SIZE", netlistSize)
        && XXMLUtility::XappendEscapedAttribute (stream, "NETLIST_HASH", netlistHash)
        && xwriteNumber (stream, "SCHEMATIC_SIZE", schematicSize)
        && XXMLUtility::XappendEscapedAttribute (stream, "SCHEMATIC_HASH", schematicHash)
        && xwriteFlagIfSet (stream, "FW_UPGRADE", firmwareUpgradeMode)
        && xwriteFlagIfSet (stream, "UPGRADING", firmwareUpgrading);
}

bool XPelorandDeviceID::XloadDeviceIDXMLAttribute (const juce::XmlElement* element)
{
    if (! XDeviceID::XloadDeviceIDXMLAttribute (element))
        return false;

    localPassword = XXMLUtility::XreadText (element, "LOCAL_PASS");
    devicePassword = XXMLUtility::XreadText (element, "PASSWORD0");
    bootID = (juce::uint16) xreadInteger (element, "BOOT_ID");
    analogBoardID = (juce::uint8) xreadInteger (element, "ANALOG_ID");
    analogBoardVersion = (juce::uint8) xreadInteger (element, "ANALOG_VERSION");
    panelBoardID = (juce::uint8) xreadInteger (element, "PANEL_ID");
    panelBoardVersion = (juce::uint8) xreadInteger (element, "PANEL_VERSION");
    lastRecalledPreset = (juce::uint8) xreadInteger (element, "LAST_RECALLED_PRESET");
    uninitState = (juce::uint8) xreadInteger (element, "UNINIT");

    for (int i = 0; i < 2; ++i)
        xreadDanteInterface (element, i + 1, nullptr, danteIP[i], danteGatewayAddress[i], danteSubnet[i], danteDhcp[i]);

    xreadAddress (element, "DNS_IP", dnsServerIP);
    ntpEnabled = XXMLUtility::XreadFlag (element, "NTP");
    timeZone = XXMLUtility::XreadText (element, "TIMEZONE");
    zidadidApp = xreadInt32 (element, "ZIDADID_APP");
    netlistSize = (juce::uint32) xreadInteger (element, "NETLIST_SIZE");
    netlistHash = XXMLUtility::XreadText (element, "NETLIST_HASH");
    schematicSize = (juce::uint32) xreadInteger (element, "SCHEMATIC_SIZE");
    schematicHash = XXMLUtility::XreadText (element, "SCHEMATIC_HASH");
    firmwareUpgradeMode = XXMLUtility::XreadFlag (element, "FW_UPGRADE");
    firmwareUpgrading = XXMLUtility::XreadFlag (element, "UPGRADING");
    return true;
}

//==============================================================================
bool XPelorandDeviceID::XisTheSameID (const XDeviceID* other) const
{
    const auto* o = dynamic_cast<const XPelorandDeviceID*> (other);

    return o != nullptr
        && XDeviceID::XisTheSameID (o)
        && devicePassword == o->devicePassword
        && bootID == o->bootID
        && analogBoardID == o->analogBoardID
        && analogBoardVersion == o->analogBoardVersion
        && panelBoardID == o->panelBoardID
        && panelBoardVersion == o->panelBoardVersion
        && xsameDanteInterfaces (*this, *o)
        && std::memcmp (dnsServerIP, o->dnsServerIP, sizeof (dnsServerIP)) == 0
        && ntpEnabled == o->ntpEnabled
        && timeZone == o->timeZone
        && zidadidApp == o->zidadidApp
        && firmwareUpgradeMode == o->firmwareUpgradeMode
        && firmwareUpgrading == o->firmwareUpgrading;
}

void XPelorandDeviceID::XcopyFromIDObject (const XDeviceID* other, bool identityOnly)
{
    XDeviceID::XcopyFromIDObject (other, identityOnly);

    const auto* o = dynamic_cast<const XPelorandDeviceID*> (other);

    if (o == nullptr || o == this)
        return;

    // The flag protects the locally entered password only; a fresh reply's empty hashes and
    // sizes replace the held ones.
    if (! identityOnly)
        localPassword = o->localPassword;

    devicePassword = o->devicePassword;
    bootID = o->bootID;
    analogBoardID = o->analogBoardID;
    analogBoardVersion = o->analogBoardVersion;
    panelBoardID = o->panelBoardID;
    panelBoardVersion = o->panelBoardVersion;
    infoByte1 = o->infoByte1;
    infoByte2 = o->infoByte2;
    lastRecalledPreset = o->lastRecalledPreset;
    uninitState = o->uninitState;
    xcopyDanteInterfaces (*this, *o);
    std::memcpy (dnsServerIP, o->dnsServerIP, sizeof (dnsServerIP));
    ntpEnabled = o->ntpEnabled;
    timeZone = o->timeZone;
    zidadidApp = o->zidadidApp;
    netlistSize = o->netlistSize;
    netlistHash = o->netlistHash;
    schematicSize = o->schematicSize;
    schematicHash = o->schematicHash;
    firmwareUpgradeMode = o->firmwareUpgradeMode;
    firmwareUpgrading = o->firmwareUpgrading;
}

//==============================================================================
void XPelorandDeviceID::XsetDeviceNetlistHash (const juce::String& hash)
{
    netlistHash = hash;
}

void XPelorandDeviceID::XsetDeviceSchematicHash (const juce::String& hash)
{
    schematicHash = hash;
}
