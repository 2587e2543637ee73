#include "ids/XVarnelDeviceID.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// The XML form of the Varnel record: element DEVICE_VARNEL.

bool XVarnelDeviceID::XupdateDeviceIDXML (juce::OutputStream* stream)
{
    return xupdateElement (stream, "DEVICE_VARNEL");
}

bool XVarnelDeviceID::XupdateDeviceIDXMLAttribute (juce::OutputStream* stream)
{
    if (! (XDeviceID::XupdateDeviceIDXMLAttribute (stream)
           && (controlPort == 0 || xwriteNumber (stream, "CONTROL_PORT", (juce::uint32) controlPort))
           && (updatePort == 0 || xwriteNumber (stream, "UPDATE_PORT", (juce::uint32) updatePort))
           && xwriteTextIfSet (stream, "SERIAL_NO", serialNumber)
           && xwriteTextIfSet (stream, "LOCAL_PASS", localPassword)
           && xwriteTextIfSet (stream, "PASSWORD0", devicePassword)
           && xwriteTextIfSet (stream, "MAIN_VER", cardVersion[0])
           && xwriteNumber (stream, "LAST_RECALLED_PRESET", lastRecalledPreset)
           && xwriteNumber (stream, "UNINIT", uninitState)
           && xwriteDanteInterface (stream, 1, danteMac[0], danteIP[0], danteGatewayAddress[0], danteSubnet[0], danteDhcp[0])
           && xwriteDanteInterface (stream, 2, danteMac[1], danteIP[1], danteGatewayAddress[1], danteSubnet[1], danteDhcp[1])
           && XXMLUtility::XappendAttribute (stream, "DNS_IP", XUtility::XconvertIpAddressToString (dnsServer))
           && xwriteFlagIfSet (stream, "REMOTE", wanBased)
           && xwriteFlag (stream, "NTP", ntpEnabled)
           && xwriteTextIfSet (stream, "TIMEZONE", timeZone)
           && xwriteFlag (stream, "SCHEDULER", schedulerEnabled)
           && XXMLUtility::XappendEscapedAttribute (stream, "SCH_HASH", schedulerHash)
           && xwriteFlag (stream, "CONTROLLER", controllerEnabled)
           && XXMLUtility::XappendEscapedAttribute (stream, "CTL_HASH", controllerHash)
           && XXMLUtility::XappendEscapedAttribute (stream, "PRJ_HASH", projectBackupHash)
           && XXMLUtility::XappendEscapedAttribute (stream, "TP_HASH", touchConfigHash)
           && xwriteNumber (stream, "NETLIST_SIZE", netlistSize)
           && XXMLUtility::XappendEscapedAttribute (stream, "NETLIST_HASH", netlistHash)
           && xwriteNumber (stream, "SCHEMATIC_SIZE", schematicSize)
           && XXMLUtility::XappendEscapedAttribute (stream, "SCHEMATIC_HASH", schematicHash)
           && xwriteNumber (stream, "SAMPLING_RATE", samplingRate)
           && xwriteFlagIfSet (stream, "RUDEZ_RECOVERY", recoveryCapable)
           && xwriteFlagIfSet (stream, "TRD_PARTY_CTL", thirdPartyControl)
           && xwriteFlagIfSet (stream, "UPGRADING", firmwareUpgrading)))
        return false;

    // A slot is written only when a card is known in it. Card versions come from the units and
    // are escaped like every other text.
    for (int slot = 1; slot <= C_optionSlotCount; ++slot)
    {
        if (cardObjectID[slot] == 0)
            continue;

        const juce::String n (slot);

        if (! (xwriteNumber (stream, "CARD_" + n, cardObjectID[slot])
               && xwriteNumber (stream, "CARDTYPE_" + n, cardType[slot])
               && XXMLUtility::XappendEscapedAttribute (stream, "CARD_VER_" + n, cardVersion[slot])))
            return false;
    }

    return (cardObjectID[0] == 0 || xwriteNumber (stream, "CARD_DANTE", cardObjectID[0]))
        && (cardType[0] == 0 || xwriteNumber (stream, "CARD_DANTETYPE", cardType[0]));
}

bool XVarnelDeviceID::XloadDeviceIDXMLAttribute (const juce::XmlElement* element)
{
    if (! XDeviceID::XloadDeviceIDXMLAttribute (element))
        return false;

    // Every field of the form is overwritten; LAST_RECALLED_PRESET and UNINIT are not read.
    controlPort = xreadInt32 (element, "CONTROL_PORT");
    updatePort = xreadInt32 (element, "UPDATE_PORT");
    serialNumber = XXMLUtility::XreadText (element, "SERIAL_NO");
    cardVersion[0] = XXMLUtility::XreadText (element, "MAIN_VER");
    samplingRate = xreadInt32 (element, "SAMPLING_RATE");
    recoveryCapable = XXMLUtility::XreadFlag (element, "RUDEZ_RECOVERY");
    thirdPartyControl = XXMLUtility::XreadFlag (element, "TRD_PARTY_CTL");

    for (int slot = 1; slot <= C_optionSlotCount; ++slot)
    {
        const juce::String n (slot);
        cardObjectID[slot] = xreadInt32 (element, "CARD_" + n);
        cardType[slot] = xreadInt32 (element, "CARDTYPE_" + n);
        cardVersion[slot] = XXMLUtility::XreadText (element, "CARD_VER_" + n);
    }

    cardObjectID[0] = xreadInt32 (element, "CARD_DANTE");
    cardType[0] = xreadInt32 (element, "CARD_DANTETYPE");
    localPassword = XXMLUtility::XreadText (element, "LOCAL_PASS");
    devicePassword = XXMLUtility::XreadText (element, "PASSWORD0");

    for (int i = 0; i < 2; ++i)
        xreadDanteInterface (element, i + 1, danteMac[i], danteIP[i], danteGatewayAddress[i], danteSubnet[i], danteDhcp[i]);

    wanBased = XXMLUtility::XreadFlag (element, "REMOTE");
    xreadAddress (element, "DNS_IP", dnsServer);
    ntpEnabled = XXMLUtility::XreadFlag (element, "NTP");
    timeZone = XXMLUtility::XreadText (element, "TIMEZONE");
    netlistSize = (juce::uint32) xreadInteger (element, "NETLIST_SIZE");
    netlistHash = XXMLUtility::XreadText (element, "NETLIST_HASH");
    schematicSize = (juce::uint32) xreadInteger (element, "SCHEMATIC_SIZE");
    schematicHash = XXMLUtility::XreadText (element, "SCHEMATIC_HASH");
    schedulerEnabled = XXMLUtility::XreadFlag (element, "SCHEDULER");
    schedulerHash = XXMLUtility::XreadText (element, "SCH_HASH");
    controllerEnabled = XXMLUtility::XreadFlag (element, "CONTROLLER");
    controllerHash = XXMLUtility::XreadText (element, "CTL_HASH");
    projectBackupHash = XXMLUtility::XreadText (element, "PRJ_HASH");
    touchConfigHash = XXMLUtility::XreadText (element, "TP_HASH");
    firmwareUpgrading = XXMLUtility::XreadFlag (element, "UPGRADING");
    return true;
}
