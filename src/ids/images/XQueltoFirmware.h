#pragma once

#include <juce_core/juce_core.h>

/** Kinds of firmware file. */
enum QueltoFirmwareType : int
{
    QUELTO_FIRMWARE_NONE = 0,
    /** A Pelorand unit's firmware, checked with its trailer against the unit. */
    QUELTO_FIRMWARE_PELORAND = 1,
    /** A Pelorand unit's firmware as a zip archive, moved in larger segments. */
    QUELTO_FIRMWARE_PELORAND_ZIP = 2,
    /** A Tavlin touch panel's firmware, not checked. */
    QUELTO_FIRMWARE_TAVLIN = 3,
    /** Varnel firmware: .xfw files, bundles and recovery files. */
    QUELTO_FIRMWARE_VARNEL = 4,
    /** The recovery image of a Rudez network module. */
    QUELTO_FIRMWARE_RUDEZ_RECOVERY = 5
};

/** The in-memory image of one firmware file, loaded when the user starts an upgrade or a
    recovery of a unit, checked against the unit and handed to its proxy, which sends the bytes.
    The base reads a file verbatim and checks the six-character trailer it ends with: four hex
    characters of the boot ID (the number of the unit's board and model) and two of the device
    type. Integrity beyond that is the unit's: the file carries no checksum. Created and checked
    on the message thread; the transfer only reads it. */
class XQueltoFirmware : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XQueltoFirmware>;

    XQueltoFirmware() = default;
    ~XQueltoFirmware() override = default;

    /** Reads the whole file into the image and stores the type. False, with message row 211 in
        error, for an empty path, a missing file, a folder, a file that cannot be read and an
        empty file (the image then keeps what it held, an empty file leaves it empty). */
    virtual bool XloadFirmwareFile (int type, const juce::File& file, juce::String& error);

    /** Whether the trailer names the device type and the boot ID; otherwise false with row 213,
        the expected number in hex, "->" and the trailer's text in error. */
    virtual bool XvalidateFirmwareData (juce::uint16 bootID, juce::uint8 deviceType, juce::String& error);

    /** The port of a USB or serial transfer. */
    void XsetSerialPortName (const juce::String& name) { serialPortName = name; }

    /** Writes the boot ID into the trailer ("%4x": right-aligned with blanks); nothing for an
        image of fewer than six bytes. */
    void XreplaceFirmwareBootID (juce::uint16 bootID);

    const unsigned char* XgetData() const noexcept { return static_cast<const unsigned char*> (data.getData()); }
    juce::uint32 XgetSize() const noexcept { return (juce::uint32) data.getSize(); }

    int firmwareType = QUELTO_FIRMWARE_NONE;
    juce::String serialPortName;
    /** The file of an image handed to a proxy unread: the proxy loads it before the transfer. */
    juce::File sourceFile;

protected:
    /** Whether the path names an existing file (not a folder). */
    static bool xisReadableFilePath (const juce::File& file);

    /** The whole file into block; false when it cannot be opened, fewer bytes arrive or it is
        larger than the firmware archive limit (logged, naming the file). */
    static bool xreadWholeFile (const juce::File& file, juce::MemoryBlock& block);

    /** "0x" and a trailer field's characters up to a zero byte. */
    static juce::String xtrailerText (const unsigned char* field, int length);

    /** The hex digits of a text in order, every other character passed over. */
    static juce::uint32 xhexValue (const juce::String& text);

    /** The IEEE 802.3 CRC-32 of the bytes. */
    static juce::uint32 xcrc32 (const unsigned char* bytes, size_t size);

    /** A big-endian 32-bit number. */
    static juce::uint32 xbigEndian32 (const unsigned char* bytes) noexcept
    {
        return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8) | bytes[3];
    }

    juce::MemoryBlock data;
};
