#include "ids/images/XVarnelFirmware.h"

#include "services/XLogger.h"

juce::uint16 XVarnelRecoveryFirmware::XValidategetFWFileBootID (const juce::File& file)
{
    juce::MemoryBlock content;

    if (! xisReadableFilePath (file) || ! xreadWholeFile (file, content) || content.getSize() < 6)
        return 0;

    const auto* bytes = static_cast<const unsigned char*> (content.getData());

    if (xcrc32 (bytes + 4, content.getSize() - 4) != xbigEndian32 (bytes))
        return 0;

    return (juce::uint16) ((bytes[4] << 8) | bytes[5]);
}

bool XVarnelRecoveryFirmware::XloadDataFromFirmwareFile (int type, const juce::File& file)
{
    if (! xisReadableFilePath (file))
        return false;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return false;

    const auto length = stream.getTotalLength();
    unsigned char header[6];

    if (length < 6 || stream.read (header, 6) != 6)
        return false;

    fileBootID[0] = header[4];
    fileBootID[1] = header[5];

    // Reads count bytes into a part; the count was checked against the file before.
    auto readPart = [&stream] (juce::MemoryBlock& part, juce::int64 count)
    {
        juce::MemoryBlock content;

        if (count > 0 && stream.readIntoMemoryBlock (content, (ssize_t) count) != (size_t) count)
            return false;

        part.swapWith (content);
        return true;
    };

    auto readLength = [&stream] (juce::uint32& value)
    {
        unsigned char bytes[4];

        if (stream.read (bytes, 4) != 4)
            return false;

        value = xbigEndian32 (bytes);
        return true;
    };

    if (! (type == QUELTO_FIRMWARE_VARNEL && recoveryType == QUELTO_VARNEL_RECOVERY_DSP))
        return readPart (part1, length - 6);

    juce::uint32 l1 = 0, l3 = 0, l4 = 0;

    // Header, part 1, part 2 and the length of part 3 must all be in the file.
    if (length < 10 || ! readLength (l1) || (juce::int64) l1 + 33554446 > length)
        return false;

    if (! readPart (part1, l1) || ! readPart (part2, C_part2Size) || ! readLength (l3))
        return false;

    part3.reset();
    part4.reset();

    if ((juce::int64) l1 + l3 + 33554450 <= length && readPart (part3, l3) && readLength (l4)
        && (juce::int64) l1 + l3 + l4 + 33554450 <= length)
        readPart (part4, l4);

    return true;
}

bool XVarnelRecoveryFirmware::XreplaceDorveFirmwareInfo (juce::uint16 bootID)
{
    if (part1.getSize() <= C_bootIDOffset)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelRecoveryFirmware::XreplaceDorveFirmwareInfo: Invalid data buffer : BootID segment not exists");
        return false;
    }

    auto* bytes = static_cast<unsigned char*> (part1.getData());
    bytes[C_bootIDOffset] = (unsigned char) (bootID & 0xFF);
    bytes[C_bootIDOffset + 1] = (unsigned char) (bootID >> 8);
    return true;
}

bool XVarnelRecoveryFirmware::XprepareRudezNetworkRecoveryBuffer()
{
    if (part1.getSize() == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelRecoveryFirmware::XprepareRudezNetworkRecoveryBuffer: Invalid data buffer");
        return false;
    }

    data.swapWith (part1);
    part1.reset();
    return true;
}
