#pragma once

#include "ids/XDeviceID.h"

/** Bluetooth state of a Varnel unit as last read from it (run-time only). */
struct XVarnelBluetoothState
{
    bool enabled = false;
    juce::String broadcastName;
    bool pairing = false;
    bool led = false;
    juce::int32 connectionMode = 0;
    juce::int32 supportedProfile = 0;
    bool pinRequired = false;
    juce::String pinCode;
};

/** USB state of a Varnel unit as last read from it (run-time only). */
struct XVarnelUSBState
{
    bool enabled = false;
    juce::String name;
    juce::int32 id = 0;
};

/** State of a Varnel unit's built-in amplifier as last read from it (run-time only). */
struct XVarnelAmplifierState
{
    static constexpr int C_channelCount = 4;

    juce::String microphoneName;
    juce::String channelName[C_channelCount];
    juce::int32 inputStatus = 0;
    juce::int32 outputStatus[C_channelCount] = {};
    juce::int32 outputConfiguration[C_channelCount] = {};
    juce::int32 channelTest[C_channelCount] = {};
    juce::int32 testTone = 0;
    juce::int32 testVolume = 0;
    juce::int32 startTest = 0;
    juce::int32 inputPower = 0;
    bool standby = false;
    juce::int32 impedance[C_channelCount] = {};
    bool masterMute = false;
    bool channelMute[C_channelCount] = {};
};

/** The identity record of a unit of the Varnel family (DSP processors with option-card slots,
    control processors, wall controllers, touch panels, I/O wall plates): ports, serial number,
    passwords, the cards in its slots, Dante interfaces, DNS/NTP/time zone, the design content
    it holds (sizes and hashes) and run-time state read on demand.

    Written as element DEVICE_VARNEL. The passwords are part of the file format: files holding
    these records are written readable by their owner only. */
class XVarnelDeviceID : public XDeviceID
{
public:
    /** Slot 0 is the Dante card (and the main-board version); 1 to 24 the option-card slots. */
    static constexpr int C_slotCount = 25;
    static constexpr int C_optionSlotCount = 24;
    /** resourceUsage: data memory 1 and 2, program memory 1 and 2, external memory 1 and 2,
        temperature, DSP write-error count. */
    static constexpr int C_resourceCount = 8;
    static constexpr int C_dspWriteErrorIndex = 7;

    XVarnelDeviceID();
    ~XVarnelDeviceID() override;

    bool XloadDeviceIDXMLAttribute (const juce::XmlElement* element) override;
    bool XupdateDeviceIDXML (juce::OutputStream* stream) override;
    bool XupdateDeviceIDXMLAttribute (juce::OutputStream* stream) override;
    bool XisTheSameID (const XDeviceID* other) const override;
    void XcopyFromIDObject (const XDeviceID* other, bool identityOnly) override;
    std::unique_ptr<XDeviceID> XcloneDeviceID() const override { return xcloneAs<XVarnelDeviceID>(); }

    /** The main-board part of cardVersion[0]: the text before the first "-" (all of it when
        there is none). */
    juce::String XextractMainBoardVersionFromVersionString() const;

    /** The front-panel part of cardVersion[0]: the text after the first "-" (empty when there
        is none). */
    juce::String XextractFrontPanelVersionFromVersionString() const;

    void XsetDeviceMainBoardVersion (const juce::String& version);
    void XsetDeviceSerialNumber (const juce::String& serial);

    /** Stores the version of option card cardIndex (0 is slot 1, 23 is slot 24); any other
        index is refused with a log line. */
    void XsetCardVersion (unsigned cardIndex, const juce::String& version);

    void XsetDeviceNetlistHash (const juce::String& hash);
    void XsetDeviceSchematicHash (const juce::String& hash);

    //==============================================================================
    juce::int32 controlPort = 0;
    juce::int32 updatePort = 0;
    juce::String serialNumber;
    /** The password entered for the unit in this program. */
    juce::String localPassword;
    /** The password the unit reports; empty when it has none. */
    juce::String devicePassword;
    /** Written to XML only: never read back, compared or copied. */
    juce::uint8 lastRecalledPreset = 0;
    juce::uint8 uninitState = 0;
    juce::int32 samplingRate = 0;
    bool recoveryCapable = false;
    bool thirdPartyControl = false;
    /** Per slot the object ID of the card component (0: no card known). */
    juce::int32 cardObjectID[C_slotCount] = {};
    /** Entry 0: main-board and front-panel versions joined by "-"; 1 to 24: card firmware. */
    juce::String cardVersion[C_slotCount];
    juce::int32 cardType[C_slotCount] = {};
    /** Dante interface 1 at index 0, interface 2 at index 1. */
    unsigned char danteMac[2][6] = {};
    unsigned char danteIP[2][4] = {};
    unsigned char danteGatewayAddress[2][4] = {};
    unsigned char danteSubnet[2][4] = {};
    juce::uint8 danteDhcp[2] = { 1, 1 };
    /** Run-time: the unit's clock as last read. */
    juce::String realTimeClockText;
    unsigned char dnsServer[4] = {};
    bool ntpEnabled = false;
    juce::String timeZone;
    juce::uint32 netlistSize = 0;
    juce::String netlistHash;
    juce::uint32 schematicSize = 0;
    juce::String schematicHash;
    /** Run-time state. */
    juce::int32 resourceUsage[C_resourceCount] = {};
    XVarnelBluetoothState bluetoothState;
    XVarnelUSBState usbState;
    XVarnelAmplifierState amplifierState;
    bool schedulerEnabled = false;
    bool controllerEnabled = false;
    juce::String schedulerHash;
    juce::String controllerHash;
    juce::String projectBackupHash;
    juce::String touchConfigHash;
    /** Set by the proxy from the unit's status flags; a copy never changes it. */
    bool firmwareUpgrading = false;
    /** The unit is reached over a WAN rather than found on the local network. */
    bool wanBased = false;

private:
    JUCE_DECLARE_NON_COPYABLE (XVarnelDeviceID)
};
