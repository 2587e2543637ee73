#pragma once

#include "ids/XDeviceID.h"

/** The identity record of a unit that speaks the Pelorand family protocol: what its
    device-information reply reports (password, boot and board identifiers, Dante interfaces,
    DNS, NTP, time zone, status bytes) and what the program keeps about it between runs (the
    password the user entered, the netlist and schematic last read or loaded, the firmware
    upgrade state). The program's own identity as a unit of this family is one too.

    Written as element DEVICE_PELORAND. The proxy takes over a fresh record with identityOnly
    set, so the locally entered password and the preset hashes survive; everything else is
    taken from the source. Passwords are written to the file: files holding these records are
    written readable by their owner only. */
class XPelorandDeviceID : public XDeviceID
{
public:
    XPelorandDeviceID();
    ~XPelorandDeviceID() override;

    bool XloadDeviceIDXMLAttribute (const juce::XmlElement* element) override;
    bool XupdateDeviceIDXML (juce::OutputStream* stream) override;
    bool XupdateDeviceIDXMLAttribute (juce::OutputStream* stream) override;
    bool XisTheSameID (const XDeviceID* other) const override;
    void XcopyFromIDObject (const XDeviceID* other, bool identityOnly) override;
    std::unique_ptr<XDeviceID> XcloneDeviceID() const override { return xcloneAs<XPelorandDeviceID>(); }

    /** Stores the netlist hash; the caller sets netlistSize itself. */
    void XsetDeviceNetlistHash (const juce::String& hash);

    /** Stores the schematic hash; the caller sets schematicSize itself. */
    void XsetDeviceSchematicHash (const juce::String& hash);

    //==============================================================================
    /** The password the user last entered for the unit in this program. */
    juce::String localPassword;
    /** The unit's password as it reports it; empty when it has none. */
    juce::String devicePassword;
    juce::uint16 bootID = 0;
    juce::uint8 analogBoardID = 0;
    juce::uint8 analogBoardVersion = 0;
    juce::uint8 panelBoardID = 0;
    juce::uint8 panelBoardVersion = 0;
    /** Two further bytes of the device-information reply, stored and passed on unread; never
        in XML. */
    juce::uint8 infoByte1 = 255;
    juce::uint8 infoByte2 = 1;
    juce::uint8 lastRecalledPreset = 0;
    juce::uint8 uninitState = 0;
    /** Dante interface 1 at index 0, interface 2 at index 1. */
    unsigned char danteIP[2][4] = {};
    unsigned char danteGatewayAddress[2][4] = {};
    unsigned char danteSubnet[2][4] = {};
    /** Non-zero means DHCP. */
    juce::uint8 danteDhcp[2] = { 1, 1 };
    unsigned char dnsServerIP[4] = {};
    bool ntpEnabled = false;
    juce::String timeZone;
    /** The console-application number the unit reports. */
    juce::int32 zidadidApp = 0;
    juce::uint32 netlistSize = 0;
    juce::String netlistHash;
    juce::uint32 schematicSize = 0;
    juce::String schematicHash;
    /** The unit reports that it is in its firmware-upgrade state. */
    bool firmwareUpgradeMode = false;
    /** The program has started loading firmware into the unit. */
    bool firmwareUpgrading = false;

private:
    JUCE_DECLARE_NON_COPYABLE (XPelorandDeviceID)
};
