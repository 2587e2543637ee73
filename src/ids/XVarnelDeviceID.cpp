#include "ids/XVarnelDeviceID.h"

#include "services/XLogger.h"

#include <algorithm>
#include <cstring>

XVarnelDeviceID::XVarnelDeviceID() = default;

XVarnelDeviceID::~XVarnelDeviceID() = default;

//==============================================================================
bool XVarnelDeviceID::XisTheSameID (const XDeviceID* other) const
{
    const auto* o = dynamic_cast<const XVarnelDeviceID*> (other);

    // Slot 0 (Dante card, main-board version) is compared like the option slots.
    return o != nullptr
        && XDeviceID::XisTheSameID (o)
        && devicePassword == o->devicePassword
        && controlPort == o->controlPort
        && updatePort == o->updatePort
        && serialNumber == o->serialNumber
        && xsameDanteInterfaces (*this, *o)
        && wanBased == o->wanBased
        && std::memcmp (dnsServer, o->dnsServer, sizeof (dnsServer)) == 0
        && ntpEnabled == o->ntpEnabled
        && timeZone == o->timeZone
        && firmwareUpgrading == o->firmwareUpgrading
        && samplingRate == o->samplingRate
        && recoveryCapable == o->recoveryCapable
        && thirdPartyControl == o->thirdPartyControl
        && std::equal (std::begin (cardObjectID), std::end (cardObjectID), std::begin (o->cardObjectID))
        && std::equal (std::begin (cardType), std::end (cardType), std::begin (o->cardType))
        && std::equal (std::begin (cardVersion), std::end (cardVersion), std::begin (o->cardVersion));
}

void XVarnelDeviceID::XcopyFromIDObject (const XDeviceID* other, bool identityOnly)
{
    XDeviceID::XcopyFromIDObject (other, identityOnly);

    const auto* o = dynamic_cast<const XVarnelDeviceID*> (other);

    if (o == nullptr || o == this)
        return;

    controlPort = o->controlPort;
    updatePort = o->updatePort;
    serialNumber = o->serialNumber;
    localPassword = o->localPassword;
    devicePassword = o->devicePassword;
    samplingRate = o->samplingRate;
    recoveryCapable = o->recoveryCapable;
    thirdPartyControl = o->thirdPartyControl;
    std::copy (std::begin (o->cardObjectID), std::end (o->cardObjectID), std::begin (cardObjectID));
    std::copy (std::begin (o->cardType), std::end (o->cardType), std::begin (cardType));
    std::copy (std::begin (o->cardVersion), std::end (o->cardVersion), std::begin (cardVersion));
    xcopyDanteInterfaces (*this, *o);
    wanBased = o->wanBased;
    std::memcpy (dnsServer, o->dnsServer, sizeof (dnsServer));
    ntpEnabled = o->ntpEnabled;
    timeZone = o->timeZone;
    // The DSP write-error count is the program's own tally and stays.
    std::copy (o->resourceUsage, o->resourceUsage + C_dspWriteErrorIndex, resourceUsage);
    bluetoothState = o->bluetoothState;
    usbState = o->usbState;
    amplifierState = o->amplifierState;

    if (identityOnly)
        return;

    netlistSize = o->netlistSize;
    netlistHash = o->netlistHash;
    schematicSize = o->schematicSize;
    schematicHash = o->schematicHash;
    schedulerEnabled = o->schedulerEnabled;
    controllerEnabled = o->controllerEnabled;
    schedulerHash = o->schedulerHash;
    controllerHash = o->controllerHash;
    projectBackupHash = o->projectBackupHash;
    touchConfigHash = o->touchConfigHash;
}

//==============================================================================
juce::String XVarnelDeviceID::XextractMainBoardVersionFromVersionString() const
{
    const auto hyphen = cardVersion[0].indexOfChar ('-');
    return hyphen < 0 ? cardVersion[0] : cardVersion[0].substring (0, hyphen);
}

juce::String XVarnelDeviceID::XextractFrontPanelVersionFromVersionString() const
{
    const auto hyphen = cardVersion[0].indexOfChar ('-');
    return hyphen < 0 ? juce::String() : cardVersion[0].substring (hyphen + 1);
}

void XVarnelDeviceID::XsetDeviceMainBoardVersion (const juce::String& version)
{
    cardVersion[0] = version;
}

void XVarnelDeviceID::XsetDeviceSerialNumber (const juce::String& serial)
{
    serialNumber = serial;
}

void XVarnelDeviceID::XsetCardVersion (unsigned cardIndex, const juce::String& version)
{
    if (cardIndex >= (unsigned) C_optionSlotCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceID->XsetCardVersion: Invalid card index " + juce::String (cardIndex));
        return;
    }

    cardVersion[cardIndex + 1] = version;
}

void XVarnelDeviceID::XsetDeviceNetlistHash (const juce::String& hash)
{
    netlistHash = hash;
}

void XVarnelDeviceID::XsetDeviceSchematicHash (const juce::String& hash)
{
    schematicHash = hash;
}
