#include "ids/images/XQueltoFirmware.h"

#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

bool XQueltoFirmware::xisReadableFilePath (const juce::File& file)
{
    return file.getFullPathName().isNotEmpty() && file.existsAsFile();
}

bool XQueltoFirmware::xreadWholeFile (const juce::File& file, juce::MemoryBlock& block)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return false;

    const auto length = stream.getTotalLength();
    const auto limit = XUtility::XgetArchiveLimit (XArchiveKind::firmware);

    if (length > limit)
    {
        XLogger::Xlog (XLOG_ERROR, "XQueltoFirmware::xreadWholeFile: " + file.getFullPathName() + " holds " + juce::String (length)
                                   + " bytes, more than the firmware archive limit of " + juce::String (limit >> 20) + " MiB");
        return false;
    }

    juce::MemoryBlock content;

    if (length > 0 && stream.readIntoMemoryBlock (content, (ssize_t) length) != (size_t) length)
        return false;

    block.swapWith (content);
    return true;
}

juce::uint32 XQueltoFirmware::xcrc32 (const unsigned char* bytes, size_t size)
{
    XUtility::XinitializeCRC32Table (0xEDB88320u);
    return ~XUtility::XcalculateCRC32 (0xFFFFFFFFu, bytes, (int) size);
}

bool XQueltoFirmware::XloadFirmwareFile (int type, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock content;

    if (! xisReadableFilePath (file) || ! xreadWholeFile (file, content))
    {
        XLogger::Xlog (XLOG_ERROR, "XQueltoFirmware::XloadFirmwareFile: cannot read firmware file:" + file.getFullPathName());
        error = XLiteral::XgetLiteral (211);
        return false;
    }

    if (content.getSize() == 0)
    {
        data.reset();
        XLogger::Xlog (XLOG_ERROR, "XQueltoFirmware::XloadFirmwareFile: invalid firmware size for file:" + file.getFileName());
        error = XLiteral::XgetLiteral (211);
        return false;
    }

    data.swapWith (content);
    firmwareType = type;
    return true;
}

juce::String XQueltoFirmware::xtrailerText (const unsigned char* field, int length)
{
    juce::String text ("0x");

    for (int i = 0; i < length && field != nullptr && field[i] != 0; ++i)
        text += juce::String::charToString ((juce::juce_wchar) field[i]);

    return text;
}

juce::uint32 XQueltoFirmware::xhexValue (const juce::String& text)
{
    juce::uint32 value = 0;

    for (auto c : text.substring (2))
        if (const auto digit = juce::CharacterFunctions::getHexDigitValue (c); digit >= 0)
            value = (value << 4) | (juce::uint32) digit;

    return value;
}

bool XQueltoFirmware::XvalidateFirmwareData (juce::uint16 bootID, juce::uint8 deviceType, juce::String& error)
{
    const auto size = data.getSize();
    const auto* trailer = size >= 6 ? XgetData() + size - 6 : nullptr;
    const auto bootText = xtrailerText (trailer, 4);
    const auto typeText = xtrailerText (trailer != nullptr ? trailer + 4 : nullptr, 2);

    if (xhexValue (typeText) != deviceType)
    {
        error = XLiteral::XgetLiteral (213) + juce::String::toHexString ((int) deviceType) + "->" + typeText;
        return false;
    }

    if (xhexValue (bootText) == bootID)
        return true;

    error = XLiteral::XgetLiteral (213) + juce::String::toHexString ((int) bootID) + "->" + bootText;
    return false;
}

void XQueltoFirmware::XreplaceFirmwareBootID (juce::uint16 bootID)
{
    if (data.getSize() < 6)
        return;

    char text[16];
    std::snprintf (text, sizeof (text), "%4x", (unsigned int) bootID);
    std::memcpy (static_cast<char*> (data.getData()) + data.getSize() - 6, text, 4);
}
