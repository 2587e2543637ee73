#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class XDeviceID;
class XPelorandDeviceID;
class XDSPQueltoParameterID;

/** Command numbers of the CPU payload (16-bit). A unit answers a request below 0x8000 with the
    command plus 0x8000, an extended one (0x8200, 0x8202, 0x8204) with the command plus 1. */
enum XPelorandCPUCommand : juce::uint16
{
    PELORAND_CPU_RESET = 1,
    PELORAND_CPU_SET_PASSWORD = 3,
    PELORAND_CPU_RENAME = 11,
    PELORAND_CPU_SET_IP_CONFIG = 12,
    PELORAND_CPU_FLASH = 13,
    PELORAND_CPU_DEVICE_INFO_REQUEST = 14,
    PELORAND_CPU_PRESET_INFO_READ = 15,
    PELORAND_CPU_PRESET_ENABLE_MASK = 16,
    PELORAND_CPU_NETLIST_INFO_READ = 17,
    PELORAND_CPU_NETLIST_INFO_WRITE = 18,
    PELORAND_CPU_NETLIST_READ_BEGIN = 19,
    PELORAND_CPU_NETLIST_LOAD_BEGIN = 20,
    PELORAND_CPU_NETLIST_READ_SEGMENT = 21,
    PELORAND_CPU_NETLIST_LOAD_SEGMENT = 22,
    PELORAND_CPU_NETLIST_READ_END = 23,
    PELORAND_CPU_NETLIST_LOAD_END = 24,
    PELORAND_CPU_SCHEMATIC_INFO_READ = 25,
    PELORAND_CPU_SCHEMATIC_INFO_WRITE = 26,
    PELORAND_CPU_SCHEMATIC_READ_BEGIN = 27,
    PELORAND_CPU_SCHEMATIC_LOAD_BEGIN = 28,
    PELORAND_CPU_SCHEMATIC_READ_SEGMENT = 29,
    PELORAND_CPU_SCHEMATIC_LOAD_SEGMENT = 30,
    PELORAND_CPU_SCHEMATIC_READ_END = 31,
    PELORAND_CPU_SCHEMATIC_LOAD_END = 32,
    PELORAND_CPU_FIRMWARE_READ_BEGIN = 33,
    PELORAND_CPU_FIRMWARE_LOAD_BEGIN = 34,
    PELORAND_CPU_FIRMWARE_READ_SEGMENT = 35,
    PELORAND_CPU_FIRMWARE_LOAD_SEGMENT = 36,
    PELORAND_CPU_FIRMWARE_READ_END = 37,
    PELORAND_CPU_FIRMWARE_LOAD_END = 38,
    PELORAND_CPU_NETLIST_RUN = 39,
    PELORAND_CPU_FIRMWARE_RUN = 41,
    PELORAND_CPU_MUTE = 42,
    PELORAND_CPU_PRESET_READ_BEGIN = 43,
    PELORAND_CPU_PRESET_LOAD_BEGIN = 44,
    PELORAND_CPU_PRESET_READ_SEGMENT = 45,
    PELORAND_CPU_PRESET_LOAD_SEGMENT = 46,
    PELORAND_CPU_PRESET_READ_END = 47,
    PELORAND_CPU_PRESET_LOAD_END = 48,
    PELORAND_CPU_PRESET_RECALL = 49,
    PELORAND_CPU_IGNORED_50 = 50,
    PELORAND_CPU_MINI_PANEL_LOAD_SEGMENT = 51,
    PELORAND_CPU_MINI_PANEL_READ_SEGMENT = 52,
    PELORAND_CPU_TCP_TEST = 54,
    PELORAND_CPU_UDP_TEST = 55,
    PELORAND_CPU_MINI_PANEL_LOAD_BEGIN = 57,
    PELORAND_CPU_MINI_PANEL_READ_BEGIN = 58,
    PELORAND_CPU_MINI_PANEL_LOAD_END = 59,
    PELORAND_CPU_MINI_PANEL_READ_END = 60,
    PELORAND_CPU_FILE_LOAD_BEGIN = 61,
    PELORAND_CPU_FILE_LOAD_SEGMENT = 63,
    PELORAND_CPU_FILE_LOAD_END = 65,
    PELORAND_CPU_FILE_INFO_READ = 67,
    PELORAND_CPU_RTC_SET = 69,
    PELORAND_CPU_RTC_READ = 70,
    PELORAND_CPU_SITE_MASTER_RELOAD = 71,
    PELORAND_CPU_SITE_MASTER_CLEAR = 72,
    PELORAND_CPU_CLEAR_USER_DATA = 73,
    PELORAND_CPU_DNS_SETUP = 76,
    PELORAND_CPU_TIME_ZONE_SETUP = 77,
    PELORAND_CPU_NETWORK_TIME_READ = 79,
    PELORAND_CPU_INITIALIZE = 80,
    PELORAND_CPU_3RD_PARTY_LOAD_BEGIN = 81,
    PELORAND_CPU_3RD_PARTY_READ_BEGIN = 82,
    PELORAND_CPU_3RD_PARTY_LOAD_SEGMENT = 83,
    PELORAND_CPU_3RD_PARTY_READ_SEGMENT = 84,
    PELORAND_CPU_3RD_PARTY_LOAD_END = 85,
    PELORAND_CPU_3RD_PARTY_READ_END = 86,
    PELORAND_CPU_REPLY = 0x8000,
    PELORAND_CPU_HEARTBEAT = 0x8000,
    PELORAND_CPU_RESET_REPLY = 0x8001,
    PELORAND_CPU_PRESET_RECALLED = 0x8002,
    PELORAND_CPU_RENAME_REPLY = 0x800B,
    PELORAND_CPU_FLASH_REPLY = 0x800D,
    PELORAND_CPU_DEVICE_INFO = 0x800E,
    PELORAND_CPU_PRESET_INFO_REPLY = 0x800F,
    PELORAND_CPU_IGNORED_8032 = 0x8032,
    PELORAND_CPU_NETLIST_RENEWED = 0x8035,
    PELORAND_CPU_UDP_TEST_REPLY = 0x8037,
    PELORAND_CPU_PC_PANEL_CONFIG = 0x8200,
    PELORAND_CPU_PC_IMAGE_FILE = 0x8202,
    PELORAND_CPU_PC_PANEL_FIRMWARE = 0x8204
};

/** Payload type byte of a frame. */
enum XPelorandPayloadType : juce::uint8
{
    PELORAND_PAYLOAD_DSP = 0,
    PELORAND_PAYLOAD_CPU = 1,
    PELORAND_PAYLOAD_DSP_MULTI_WRITE = 2,
    PELORAND_PAYLOAD_PC_DATA = 3
};

/** The frame: 0x04, big-endian length L (bytes 1 through the last payload byte; 0xFFFF marks
    an extended frame whose 32-bit length sits at 21..24), an 8-bit checksum, transport (1 TCP,
    2 UDP), source and destination device IDs (six MAC bytes each), payload type, result code,
    the payload, 0x05 at L + 1. All numbers big-endian. */
namespace XPelorandFrame
{
    constexpr int C_lengthOffset = 1;
    constexpr int C_checksumOffset = 3;
    constexpr int C_transportOffset = 4;
    constexpr int C_sourceOffset = 5;
    constexpr int C_destinationOffset = 11;
    constexpr int C_payloadTypeOffset = 17;
    constexpr int C_resultOffset = 18;
    constexpr int C_payloadOffset = 19;
    constexpr int C_extendedLengthOffset = 21;
    /** Bytes of a frame besides its payload. */
    constexpr int C_overhead = 20;
    /** Length field of a frame without payload. */
    constexpr int C_headerLength = 18;
    constexpr juce::uint8 C_startByte = 0x04;
    constexpr juce::uint8 C_endByte = 0x05;
    constexpr juce::uint16 C_extendedMark = 0xFFFF;
    constexpr juce::uint8 C_transportTCP = 1;
    constexpr juce::uint8 C_transportUDP = 2;
    constexpr juce::uint8 C_resultBusy = 20;

    /** The 8-bit sum of bytes 1 through lastByte without byte 3. */
    juce::uint8 XchecksumOver (const unsigned char* frame, juce::uint32 lastByte) noexcept;

    /** The 48-bit big-endian number of six bytes. */
    juce::uint64 XdeviceIDFromBytes (const unsigned char* bytes) noexcept;

    /** The length a frame announces (the 32-bit one for an extended frame); 0 when the bytes
        do not hold the field. */
    juce::uint32 XannouncedLength (const unsigned char* frame, juce::uint32 size) noexcept;

    /** Whether the bytes hold one whole frame: start byte, a length that fits and the end byte
        at L + 1. */
    bool XisWholeFrame (const unsigned char* frame, juce::uint32 size) noexcept;
}

//==============================================================================
/** A payload: field positions inside its message's buffer. Every accessor checks that the
    buffer holds the field; a write outside it does nothing and a read gives 0 or empty. */
class XPelorandPayload
{
public:
    virtual ~XPelorandPayload() = default;

    /** Records the payload's position at offset and advances offset behind it. */
    virtual void XinitializeMessage (unsigned char* buffer, juce::uint32 bufferLength, juce::uint32& offset);

    /** The payload's length in the frame; its maximum (the buffer a message gets); the real
        length of an extended payload (0 for ordinary ones). */
    virtual juce::uint32 XcalculateMessageLength() const = 0;
    virtual juce::uint32 XcalculateMaxMessageLength() const { return XcalculateMessageLength(); }
    virtual juce::uint32 XcalculateExtendedMessageLength() const { return 0; }

    /** Whether the buffer holds the whole payload as its length says. */
    bool XisComplete() const noexcept;

    /** Absolute position of the payload in the buffer. */
    juce::uint32 XgetStart() const noexcept { return start; }

    // Field access at a position relative to the payload's start.
    juce::uint8 XgetByteAt (juce::uint32 at) const noexcept;
    void XsetByteAt (juce::uint32 at, juce::uint8 value) noexcept;
    juce::uint16 XgetUInt16At (juce::uint32 at) const noexcept;
    void XsetUInt16At (juce::uint32 at, juce::uint16 value) noexcept;
    juce::uint32 XgetUInt32At (juce::uint32 at) const noexcept;
    void XsetUInt32At (juce::uint32 at, juce::uint32 value) noexcept;
    /** Copies count bytes out (zeros where the buffer ends) or in. */
    void XgetBytesAt (juce::uint32 at, void* destination, juce::uint32 count) const noexcept;
    void XsetBytesAt (juce::uint32 at, const void* source, juce::uint32 count) noexcept;
    /** A fixed-width text field: written zero-padded and cut at the width; read up to the first
        0x00 or 0xFF byte. */
    juce::String XgetTextAt (juce::uint32 at, juce::uint32 width) const;
    void XsetTextAt (juce::uint32 at, juce::uint32 width, const juce::String& text);
    /** The field's bytes when the buffer holds all of them; null otherwise. */
    unsigned char* XfieldAt (juce::uint32 at, juce::uint32 size) const noexcept;

protected:
    unsigned char* buffer = nullptr;
    juce::uint32 bufferLength = 0;
    juce::uint32 start = 0;
};

//==============================================================================
/** The 6-byte CPU header (command, item number, sequence number) followed by the fields of the
    payload class; field offsets of the subclasses count from behind the header. */
class XPelorandCPUPayload : public XPelorandPayload
{
public:
    explicit XPelorandCPUPayload (juce::uint32 payloadLength = C_headerSize) : length (payloadLength) {}

    juce::uint32 XcalculateMessageLength() const override { return length; }
    juce::uint32 XcalculateExtendedMessageLength() const override { return C_headerSize; }

    void XloadHeader (juce::uint16 command, juce::uint16 itemNumber, juce::uint16 sequenceNumber) noexcept;
    juce::uint16 XgetCommand() const noexcept { return XgetUInt16At (0); }
    juce::uint16 XgetItemNumber() const noexcept { return XgetUInt16At (2); }
    juce::uint16 XgetSequenceNumber() const noexcept { return XgetUInt16At (4); }
    void XsetSequenceNumber (juce::uint16 sequence) noexcept { XsetUInt16At (4, sequence); }

    // Fields behind the header.
    juce::uint8 XgetByte (juce::uint32 at) const noexcept { return XgetByteAt (C_headerSize + at); }
    void XsetByte (juce::uint32 at, juce::uint8 value) noexcept { XsetByteAt (C_headerSize + at, value); }
    juce::uint16 XgetUInt16 (juce::uint32 at) const noexcept { return XgetUInt16At (C_headerSize + at); }
    void XsetUInt16 (juce::uint32 at, juce::uint16 value) noexcept { XsetUInt16At (C_headerSize + at, value); }
    juce::uint32 XgetUInt32 (juce::uint32 at) const noexcept { return XgetUInt32At (C_headerSize + at); }
    void XsetUInt32 (juce::uint32 at, juce::uint32 value) noexcept { XsetUInt32At (C_headerSize + at, value); }
    void XgetBytes (juce::uint32 at, void* destination, juce::uint32 count) const noexcept { XgetBytesAt (C_headerSize + at, destination, count); }
    void XsetBytes (juce::uint32 at, const void* source, juce::uint32 count) noexcept { XsetBytesAt (C_headerSize + at, source, count); }
    juce::String XgetText (juce::uint32 at, juce::uint32 width) const { return XgetTextAt (C_headerSize + at, width); }
    void XsetText (juce::uint32 at, juce::uint32 width, const juce::String& text) { XsetTextAt (C_headerSize + at, width, text); }

    static constexpr juce::uint32 C_headerSize = 6;

protected:
    juce::uint32 length;
};

/** The CPU payload classes with fixed lengths; their field offsets count from behind the
    header. */
struct XPelorandCPUActionPayload : XPelorandCPUPayload
{
    XPelorandCPUActionPayload() : XPelorandCPUPayload (7) {}
};

struct XPelorandCPULoadBeginPayload : XPelorandCPUPayload
{
    XPelorandCPULoadBeginPayload() : XPelorandCPUPayload (7) {}
};

struct XPelorandCPUDeviceDNSSetupPayload : XPelorandCPUPayload
{
    XPelorandCPUDeviceDNSSetupPayload() : XPelorandCPUPayload (10) {}
};

struct XPelorandCPUPasswordPayload : XPelorandCPUPayload
{
    XPelorandCPUPasswordPayload() : XPelorandCPUPayload (14) {}
    static constexpr juce::uint32 C_passwordWidth = 8;
};

struct XPelorandCPURTCPayload : XPelorandCPUPayload
{
    XPelorandCPURTCPayload() : XPelorandCPUPayload (25) {}
    static constexpr juce::uint32 C_clockWidth = 19;
};

struct XPelorandCPUDeviceNamePayload : XPelorandCPUPayload
{
    XPelorandCPUDeviceNamePayload() : XPelorandCPUPayload (38) {}
    static constexpr juce::uint32 C_nameWidth = 32;
};

/** Netlist and schematic info: size at 0, MD5 text (32) at 4. */
struct XPelorandCPUNetlistInfoPayload : XPelorandCPUPayload
{
    XPelorandCPUNetlistInfoPayload() : XPelorandCPUPayload (42) {}
    static constexpr juce::uint32 C_sizeOffset = 0, C_hashOffset = 4, C_hashWidth = 32;
};

struct XPelorandCPUSchematicInfoPayload : XPelorandCPUNetlistInfoPayload {};

/** A file's MD5 text (32) at 0 and size at 32. */
struct XPelorandCPUFileInfoPayload : XPelorandCPUPayload
{
    XPelorandCPUFileInfoPayload() : XPelorandCPUPayload (42) {}
    static constexpr juce::uint32 C_hashOffset = 0, C_hashWidth = 32, C_sizeOffset = 32;
};

/** Unit and Dante IP configuration: addresses in dotted order. */
struct XPelorandCPUEthernetInfoPayload : XPelorandCPUPayload
{
    XPelorandCPUEthernetInfoPayload() : XPelorandCPUPayload (45) {}
    /** Main port, Dante port 1, Dante port 2: address, gateway, mask (4 each), DHCP byte. */
    static constexpr juce::uint32 C_portSize = 13;
};

/** Enable byte (0 = the preset exists), name (32) at 1, MD5 text (32) at 33. */
struct XPelorandCPUPresetInfoPayload : XPelorandCPUPayload
{
    XPelorandCPUPresetInfoPayload() : XPelorandCPUPayload (71) {}
    static constexpr juce::uint32 C_nameOffset = 1, C_hashOffset = 33, C_textWidth = 32;
};

struct XPelorandCPUPresetEnableMaskPayload : XPelorandCPUPayload
{
    XPelorandCPUPresetEnableMaskPayload() : XPelorandCPUPayload (76) {}
};

struct XPelorandCPUDeviceTimeZoneSetupPayload : XPelorandCPUPayload
{
    XPelorandCPUDeviceTimeZoneSetupPayload() : XPelorandCPUPayload (87) {}
    static constexpr juce::uint32 C_ntpOffset = 0, C_timeZoneOffset = 1, C_timeZoneWidth = 80;
};

struct XPelorandCPUFileInfoReadPayload : XPelorandCPUPayload
{
    XPelorandCPUFileInfoReadPayload() : XPelorandCPUPayload (126) {}
    static constexpr juce::uint32 C_pathWidth = 120;
};

struct XPelorandCPUShortDeviceInfoPayload : XPelorandCPUPayload
{
    XPelorandCPUShortDeviceInfoPayload() : XPelorandCPUPayload (134) {}
};

/** Target path (120) at 0, MD5 text (32) at 120, size at 152. */
struct XPelorandCPUFileLoadBeginPayload : XPelorandCPUPayload
{
    XPelorandCPUFileLoadBeginPayload() : XPelorandCPUPayload (162) {}
    static constexpr juce::uint32 C_pathWidth = 120, C_hashOffset = 120, C_hashWidth = 32, C_sizeOffset = 152;
};

/** A unit's identity (1,030 bytes); offsets of its fields. */
struct XPelorandCPUDeviceInfoPayload : XPelorandCPUPayload
{
    XPelorandCPUDeviceInfoPayload() : XPelorandCPUPayload (C_length) {}

    /** Fills the record from the payload: texts up to their first 0x00 or 0xFF, the IP with its
        broadcast address, the flags as the unit sets them. */
    void XreadIdentity (XPelorandDeviceID& record) const;

    /** Writes a record's identity (all zero without one); the upgrade flag goes as 1 or 0xFF. */
    void XwriteIdentity (const XDeviceID* record);

    static constexpr juce::uint32 C_length = 1030;
    static constexpr juce::uint32 C_analogID = 0, C_analogVersion = 1, C_model = 2, C_modelWidth = 32,
        C_version = 34, C_versionWidth = 16, C_password = 50, C_passwordWidth = 8, C_mac = 114, C_ip = 120,
        C_gateway = 124, C_subnet = 128, C_name = 132, C_nameWidth = 32, C_dhcp = 164, C_lastPreset = 165,
        C_uninit = 166, C_bootID = 167, C_panelID = 169, C_panelVersion = 170, C_infoByte1 = 171,
        C_infoByte2 = 172, C_danteIP1 = 173, C_danteGateway1 = 177, C_danteSubnet1 = 181, C_danteDhcp1 = 185,
        C_danteIP2 = 186, C_danteGateway2 = 190, C_danteSubnet2 = 194, C_danteDhcp2 = 198, C_zidadidApp = 199,
        C_firmwareUpgrade = 200;
};

/** NTP flag at 0, time zone (80) at 1, DNS server at 81. */
struct XPelorandCPUDeviceHalvikInfoPayload : XPelorandCPUPayload
{
    XPelorandCPUDeviceHalvikInfoPayload() : XPelorandCPUPayload (1030) {}
    static constexpr juce::uint32 C_ntpOffset = 0, C_timeZoneOffset = 1, C_timeZoneWidth = 80, C_dnsOffset = 81;
};

/** One segment of a transfer behind the header. Besides its position it carries three values
    that are not on the wire: the maximum segment size (the buffer a message gets), the current
    segment size and the size of the whole transfer. */
class XPelorandCPUDataLoadPayload : public XPelorandCPUPayload
{
public:
    explicit XPelorandCPUDataLoadPayload (juce::uint16 maximumSegment) : maxSegmentSize (maximumSegment) {}

    void XinitializeMessage (unsigned char* buffer, juce::uint32 bufferLength, juce::uint32& offset) override;
    juce::uint32 XcalculateMessageLength() const override { return C_headerSize + currentSize; }
    juce::uint32 XcalculateMaxMessageLength() const override { return C_headerSize + maxSegmentSize; }

    juce::uint16 maxSegmentSize;
    juce::uint16 currentSize = 0;
    juce::uint32 fullSize = 0;
};

struct XPelorandCPUNetlistLoadPayload : XPelorandCPUDataLoadPayload { XPelorandCPUNetlistLoadPayload() : XPelorandCPUDataLoadPayload (1024) {} };
struct XPelorandCPUSchematicLoadPayload : XPelorandCPUDataLoadPayload { XPelorandCPUSchematicLoadPayload() : XPelorandCPUDataLoadPayload (512) {} };
struct XPelorandCPUPresetLoadPayload : XPelorandCPUDataLoadPayload { XPelorandCPUPresetLoadPayload() : XPelorandCPUDataLoadPayload (512) {} };
struct XPelorandCPUFirmwareLoadPayload : XPelorandCPUDataLoadPayload { XPelorandCPUFirmwareLoadPayload() : XPelorandCPUDataLoadPayload (512) {} };
struct XPelorandCPUZipFirmwareLoadPayload : XPelorandCPUDataLoadPayload { XPelorandCPUZipFirmwareLoadPayload() : XPelorandCPUDataLoadPayload (4096) {} };
struct XPelorandCPU3rdPartyConfigLoadPayload : XPelorandCPUDataLoadPayload { XPelorandCPU3rdPartyConfigLoadPayload() : XPelorandCPUDataLoadPayload (512) {} };
struct XPelorandCPUPanelMiniLoadPayload : XPelorandCPUDataLoadPayload { XPelorandCPUPanelMiniLoadPayload() : XPelorandCPUDataLoadPayload (1024) {} };
struct XPelorandCPUFileLoadPayload : XPelorandCPUDataLoadPayload { XPelorandCPUFileLoadPayload() : XPelorandCPUDataLoadPayload (4096) {} };

/** A whole file in an extended frame: name (32) at 0, data size at 32, the data at 36. */
class XPelorandCPUPCDataLoadPayload : public XPelorandCPUPayload
{
public:
    XPelorandCPUPCDataLoadPayload() : XPelorandCPUPayload (C_headerSize + C_dataOffset) {}

    juce::uint32 XcalculateMessageLength() const override { return 0xFFFF; }
    juce::uint32 XcalculateMaxMessageLength() const override { return 0xFFFF; }
    juce::uint32 XcalculateExtendedMessageLength() const override { return C_headerSize + C_dataOffset + XgetDataSize(); }

    juce::uint32 XgetDataSize() const noexcept { return XgetUInt32 (C_sizeOffset); }

    /** The data when the buffer holds all the bytes the size field announces; null otherwise. */
    const unsigned char* XgetData() const noexcept;

    static constexpr juce::uint32 C_nameWidth = 32, C_sizeOffset = 32, C_dataOffset = 36;
};

/** A DSP parameter address (14 bytes): module name (8) at 0, module type at 8, module
    permanent ID at 9 (bit 15 set in a write payload, cleared by readers), channel, aux and
    parameter at 11, 12, 13. A write payload adds the signed 32-bit value at 14. */
class XPelorandDSPReadPayload : public XPelorandPayload
{
public:
    explicit XPelorandDSPReadPayload (bool write = false) : writeFlag (write) {}

    juce::uint32 XcalculateMessageLength() const override { return writeFlag ? 18u : 14u; }

    /** Writes the parameter's address; bit 15 of the module ID is the write flag. */
    void XloadDSPParameter (XDSPQueltoParameterID& parameter);

    /** Reads the address into the parameter (bit 15 of the module ID cleared) and lets it
        recompute its proxy key. */
    void XreadAddress (XDSPQueltoParameterID& parameter) const;

    juce::int32 XgetValue() const noexcept { return (juce::int32) XgetUInt32At (14); }
    void XsetValue (juce::int32 value) noexcept { XsetUInt32At (14, (juce::uint32) value); }

    static constexpr juce::uint32 C_addressSize = 14, C_entrySize = 18, C_nameWidth = 8;

    const bool writeFlag;
};

struct XPelorandDSPWritePayload : XPelorandDSPReadPayload
{
    XPelorandDSPWritePayload() : XPelorandDSPReadPayload (true) {}
};

/** A big-endian 16-bit count and count entries of address + value (at most 70). */
class XPelorandDSPMultiWritePayload : public XPelorandPayload
{
public:
    void XinitializeMessage (unsigned char* buffer, juce::uint32 bufferLength, juce::uint32& offset) override;
    juce::uint32 XcalculateMessageLength() const override;
    juce::uint32 XcalculateMaxMessageLength() const override { return 2 + C_maximumEntries * 18; }

    juce::uint16 XgetCount() const noexcept { return XgetUInt16At (0); }
    void XsetCount (juce::uint16 count) noexcept { XsetUInt16At (0, count); }

    /** Whether the buffer holds entry index (index 0 to 69). */
    bool XholdsEntry (int index) const noexcept;

    /** Writes entry index: the parameter's address (write flag set) and the value. */
    void XloadEntry (int index, XDSPQueltoParameterID& parameter, juce::int32 value);

    static constexpr int C_maximumEntries = 70;
};

//==============================================================================
/** A frame over one buffer with one payload. Nothing is copied: fields are read and written in
    place, and a received frame is read by initialising a message over the received bytes. A
    message is initialised once before any field is touched, and again when its buffer changes. */
class XPelorandMessage
{
public:
    XPelorandMessage (XPelorandPayloadType type, std::unique_ptr<XPelorandPayload> payload);
    virtual ~XPelorandMessage();

    /** Lays out the frame over the caller's buffer (not owned) or, without one, over a new
        zeroed buffer of the maximum length (owned). offset is a running offset the caller owns:
        on return it is just behind the payload. */
    virtual void XinitializeMessage (juce::uint32& offset, void* callerBuffer, juce::uint32 callerLength);
    void XinitializeMessage (void* callerBuffer = nullptr, juce::uint32 callerLength = 0);

    virtual juce::uint32 XcalculateMessageLength() const;
    virtual juce::uint32 XcalculateMaxMessageLength() const;
    virtual juce::uint32 XcalculateExtendedMessageLength() const;

    /** Writes length, start and end bytes and checksum; false (logged) without a buffer or when
        the frame does not fit. */
    bool XupdateMessageLengthAndCRC();
    bool XupdateExtendedMessageLengthAndCRC();

    void XsetTransport (juce::uint8 transport) noexcept;
    void XsetSource (const unsigned char* mac) noexcept;
    void XsetDestination (const unsigned char* mac) noexcept;
    void XsetResultCode (juce::uint8 code) noexcept;
    juce::uint8 XgetResultCode() const noexcept;

    /** The frame's size from its length field (L + 2), 0 without a buffer. */
    juce::uint32 XgetFrameSize() const noexcept;

    unsigned char* XgetBuffer() const noexcept { return buffer; }
    juce::uint32 XgetBufferLength() const noexcept { return bufferLength; }
    XPelorandPayload* XgetPayloadObject() const noexcept { return payload.get(); }

    // Readers of a received buffer, usable before any message exists. Each logs and returns its
    // default when the buffer is too short for its field.
    static juce::uint64 XgetDeviceID (const unsigned char* frame, juce::uint32 length);
    static juce::uint8 XgetPayloadType (const unsigned char* frame, juce::uint32 length);
    static juce::uint8 XgetResultCode (const unsigned char* frame, juce::uint32 length);

    /** Whether byte 3 matches the checksum over bytes 1..L; a frame shorter than its length
        says fails too. Logs a mismatch. */
    static bool XvalidateMessageCRC (const unsigned char* frame, juce::uint32 length);

    /** The identity record that stands for this PC; frames go out with its MAC bytes as source
        (zeros without one). Written once at start-up. */
    static XDeviceID* C_systemDevice;

protected:
    const XPelorandPayloadType payloadType;
    std::unique_ptr<XPelorandPayload> payload;
    unsigned char* buffer = nullptr;
    juce::uint32 bufferLength = 0;
    juce::HeapBlock<unsigned char> ownedBuffer;

    JUCE_DECLARE_NON_COPYABLE (XPelorandMessage)
};

/** CPU messages: the header operations on the CPU payload. */
class XPelorandCPUMessage : public XPelorandMessage
{
public:
    explicit XPelorandCPUMessage (std::unique_ptr<XPelorandCPUPayload> cpuPayload, XPelorandPayloadType type = PELORAND_PAYLOAD_CPU);

    void XloadCommand (juce::uint16 command, juce::uint16 itemNumber, juce::uint16 sequenceNumber);
    void XreadCommand (juce::uint16& command, juce::uint16& itemNumber) const;
    void XloadPayloadNubmer (juce::uint16 sequenceNumber);

    XPelorandCPUPayload& XgetCPUPayload() const noexcept { return *static_cast<XPelorandCPUPayload*> (payload.get()); }

    /** Command bytes 19..20 and sequence bytes 23..24 of a received buffer (0xFFFF and 0 when
        too short, logged). */
    static juce::uint16 XgetCPUCommand (const unsigned char* frame, juce::uint32 length);
    static juce::uint16 XgetCPUPayloadSequence (const unsigned char* frame, juce::uint32 length);
};

/** A CPU message holding a payload of the given class. */
template <typename Payload>
class XPelorandCPUMessageOf : public XPelorandCPUMessage
{
public:
    XPelorandCPUMessageOf() : XPelorandCPUMessage (std::make_unique<Payload>()) {}
    Payload& XgetPayload() const noexcept { return static_cast<Payload&> (XgetCPUPayload()); }
};

using XPelorandCPUCommandMessage = XPelorandCPUMessageOf<XPelorandCPUPayload>;
using XPelorandCPUActionMessage = XPelorandCPUMessageOf<XPelorandCPUActionPayload>;
using XPelorandCPULoadBeginMessage = XPelorandCPUMessageOf<XPelorandCPULoadBeginPayload>;
using XPelorandCPUDeviceInfoMessage = XPelorandCPUMessageOf<XPelorandCPUDeviceInfoPayload>;
using XPelorandCPUDeviceHalvikInfoMessage = XPelorandCPUMessageOf<XPelorandCPUDeviceHalvikInfoPayload>;
using XPelorandCPUShortDeviceInfoMessage = XPelorandCPUMessageOf<XPelorandCPUShortDeviceInfoPayload>;
using XPelorandCPUDeviceNameMessage = XPelorandCPUMessageOf<XPelorandCPUDeviceNamePayload>;
using XPelorandCPUPasswordMessage = XPelorandCPUMessageOf<XPelorandCPUPasswordPayload>;
using XPelorandCPUEthernetInfoMessage = XPelorandCPUMessageOf<XPelorandCPUEthernetInfoPayload>;
using XPelorandCPUDeviceDNSSetupMessage = XPelorandCPUMessageOf<XPelorandCPUDeviceDNSSetupPayload>;
using XPelorandCPUDeviceTimeZoneSetupMessage = XPelorandCPUMessageOf<XPelorandCPUDeviceTimeZoneSetupPayload>;
using XPelorandCPURTCMessage = XPelorandCPUMessageOf<XPelorandCPURTCPayload>;
using XPelorandCPUNetlistInfoMessage = XPelorandCPUMessageOf<XPelorandCPUNetlistInfoPayload>;
using XPelorandCPUSchematicInfoMessage = XPelorandCPUMessageOf<XPelorandCPUSchematicInfoPayload>;
using XPelorandCPUPresetEnableMaskMessage = XPelorandCPUMessageOf<XPelorandCPUPresetEnableMaskPayload>;
using XPelorandCPUFileLoadBeginMessage = XPelorandCPUMessageOf<XPelorandCPUFileLoadBeginPayload>;
using XPelorandCPUFileInfoReadMessage = XPelorandCPUMessageOf<XPelorandCPUFileInfoReadPayload>;
using XPelorandCPUFileInfoMessage = XPelorandCPUMessageOf<XPelorandCPUFileInfoPayload>;

/** One segment of a transfer. */
class XPelorandCPUDataLoadMessage : public XPelorandCPUMessage
{
public:
    explicit XPelorandCPUDataLoadMessage (std::unique_ptr<XPelorandCPUDataLoadPayload> dataPayload);

    XPelorandCPUDataLoadPayload& XgetDataPayload() const noexcept { return static_cast<XPelorandCPUDataLoadPayload&> (XgetCPUPayload()); }

    void XsetupFullMessageSize (juce::uint32 totalSize);
    void XsetupCurrentDataSize (juce::uint16 segmentSize);

    /** Copies count bytes of segment data from the caller's buffer into the payload (toPayload)
        or out of it; false when the buffer does not hold them. */
    bool XreadDataSegment (unsigned char* callerBuffer, juce::uint32 count, bool toPayload);
};

template <typename Payload>
class XPelorandCPUDataLoadMessageOf : public XPelorandCPUDataLoadMessage
{
public:
    XPelorandCPUDataLoadMessageOf() : XPelorandCPUDataLoadMessage (std::make_unique<Payload>()) {}
};

using XPelorandCPUNetlistLoadMessage = XPelorandCPUDataLoadMessageOf<XPelorandCPUNetlistLoadPayload>;
using XPelorandCPUSchematicLoadMessage = XPelorandCPUDataLoadMessageOf<XPelorandCPUSchematicLoadPayload>;
using XPelorandCPUPresetLoadMessage = XPelorandCPUDataLoadMessageOf<XPelorandCPUPresetLoadPayload>;
using XPelorandCPUFirmwareLoadMessage = XPelorandCPUDataLoadMessageOf<XPelorandCPUFirmwareLoadPayload>;
using XPelorandCPUZipFirmwareLoadMessage = XPelorandCPUDataLoadMessageOf<XPelorandCPUZipFirmwareLoadPayload>;
using XPelorandCPU3rdPartyConfigLoadMessage = XPelorandCPUDataLoadMessageOf<XPelorandCPU3rdPartyConfigLoadPayload>;
using XPelorandCPUPanelMiniLoadMessage = XPelorandCPUDataLoadMessageOf<XPelorandCPUPanelMiniLoadPayload>;
using XPelorandCPUFileLoadMessage = XPelorandCPUDataLoadMessageOf<XPelorandCPUFileLoadPayload>;

/** A whole file in an extended frame (payload type 3); it never allocates a buffer itself. */
class XPelorandCPUPCDataLoadMessage : public XPelorandCPUMessage
{
public:
    XPelorandCPUPCDataLoadMessage();

    juce::uint32 XcalculateMessageLength() const override { return 0xFFFF; }
    juce::uint32 XcalculateMaxMessageLength() const override { return 0xFFFF; }

    XPelorandCPUPCDataLoadPayload& XgetPayload() const noexcept { return static_cast<XPelorandCPUPCDataLoadPayload&> (XgetCPUPayload()); }

    /** Writes name (32), size and data; false when the buffer cannot hold them. */
    bool XloadData (const juce::String& name, const void* data, juce::uint32 size);
};

/** Ten preset-info payloads one after another: a request of ten headers (80-byte frame) or a
    response of ten preset-info payloads (730-byte frame). */
class XPelorandCPUPresetInfoMultiMessage : public XPelorandCPUMessage
{
public:
    void XinitializeMessage (juce::uint32& offset, void* callerBuffer, juce::uint32 callerLength) override;
    using XPelorandMessage::XinitializeMessage;
    juce::uint32 XcalculateMessageLength() const override;
    juce::uint32 XcalculateMaxMessageLength() const override;

    static constexpr int C_payloadCount = 10;
    static constexpr int C_presetCount = 70;

protected:
    explicit XPelorandCPUPresetInfoMultiMessage (bool response);

    /** Payload k (0 = the message's own). */
    XPelorandCPUPayload& xpayload (int k) const noexcept;

    std::unique_ptr<XPelorandCPUPayload> embedded[C_payloadCount - 1];
};

class XPelorandCPUPresetInfoMultiRequestMessage : public XPelorandCPUPresetInfoMultiMessage
{
public:
    XPelorandCPUPresetInfoMultiRequestMessage() : XPelorandCPUPresetInfoMultiMessage (false) {}

    /** Command 15 with item numbers start .. start + 9, stopping at preset 69 (payloads beyond
        keep what they held). */
    void XloadMultiCommand (juce::uint16 firstPreset);
};

class XPelorandCPUPresetInfoMultiResponseMessage : public XPelorandCPUPresetInfoMultiMessage
{
public:
    XPelorandCPUPresetInfoMultiResponseMessage() : XPelorandCPUPresetInfoMultiMessage (true) {}

    /** Copies payload k's enable byte, name and hash to entry start + k of the 70-entry arrays
        (entries beyond 69 are not written). */
    void XreadPresetInfo (juce::uint16 firstPreset, juce::uint8* enables, juce::String* names, juce::String* hashes) const;
};

//==============================================================================
/** DSP messages (payload type 0): a read (address only), a write (address and value) or the
    bare acknowledgement of a write (no payload, 20 bytes). */
class XPelorandDSPMessage : public XPelorandMessage
{
public:
    explicit XPelorandDSPMessage (std::unique_ptr<XPelorandPayload> dspPayload = nullptr,
                                  XPelorandPayloadType type = PELORAND_PAYLOAD_DSP);
};

class XPelorandDSPReadMessage : public XPelorandDSPMessage
{
public:
    XPelorandDSPReadMessage() : XPelorandDSPMessage (std::make_unique<XPelorandDSPReadPayload>()) {}
    XPelorandDSPReadPayload& XgetPayload() const noexcept { return static_cast<XPelorandDSPReadPayload&> (*payload); }
};

class XPelorandDSPWriteMessage : public XPelorandDSPMessage
{
public:
    XPelorandDSPWriteMessage() : XPelorandDSPMessage (std::make_unique<XPelorandDSPWritePayload>()) {}
    XPelorandDSPReadPayload& XgetPayload() const noexcept { return static_cast<XPelorandDSPReadPayload&> (*payload); }

    /** The address (bit 15 cleared) and the value; false when the buffer does not hold them. */
    bool XreadDSPParameter (XDSPQueltoParameterID& parameter, juce::int32& value) const;
};

class XPelorandDSPMultiWriteMessage : public XPelorandDSPMessage
{
public:
    XPelorandDSPMultiWriteMessage() : XPelorandDSPMessage (std::make_unique<XPelorandDSPMultiWritePayload>(), PELORAND_PAYLOAD_DSP_MULTI_WRITE) {}
    XPelorandDSPMultiWritePayload& XgetPayload() const noexcept { return static_cast<XPelorandDSPMultiWritePayload&> (*payload); }

    /** Entry index (0 to 69) into the parameter and value; false for an index above 69 or an
        entry the buffer does not hold. */
    bool XreadDSPParameter (int index, XDSPQueltoParameterID& parameter, juce::int32& value) const;
};
