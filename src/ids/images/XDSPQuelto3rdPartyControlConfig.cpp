/*
 * Fills a fixed-size image with a record count followed by equally sized records that tell
 * controllers which parameters they may operate. Appending writes the fields common to both
 * families, lets the subclass add its own from byte 48, and raises the count last. The count is
 * kept only in the buffer, so XinitializeBuffer is what starts a new set of records.
 */
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"

#include "ids/images/XImageCacheFile.h"
#include "services/XNameByteLimit.h"
#include "services/XUtility.h"

namespace XDSPQuelto3rdPartyControlConfigDetail
{
    void writeBigEndian32 (unsigned char* at, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = (unsigned char) (value >> (24 - 8 * i));
    }
}

XDSPQuelto3rdPartyControlConfig::XDSPQuelto3rdPartyControlConfig (int configs, juce::uint32 size, int count, int record)
    : maxConfigs (configs), bufferSize (size), countBytes (count), recordSize (record)
{
    // Called from a constructor, the virtual call runs this class's version, even if a subclass
    // overrides it.
    XinitializeBuffer();
}

void XDSPQuelto3rdPartyControlConfig::XinitializeBuffer()
{
    buffer.malloc (bufferSize);
    std::memset (buffer.get(), 0xFF, bufferSize);
    // Must follow the 0xFF fill: a count left at 0xFF would read as 255 or 65535 and every append
    // would be refused.
    std::memset (buffer.get(), 0, (size_t) countBytes);
    namesCut.clear();
}

juce::uint16 XDSPQuelto3rdPartyControlConfig::XgetNumOfConfig() const
{
    return countBytes == 1 ? buffer[0] : (juce::uint16) ((buffer[0] << 8) | buffer[1]);
}

juce::String XDSPQuelto3rdPartyControlConfig::XgenerateHash (const void* data, juce::uint32 length)
{
    return XUtility::XgenerateHashText (data, length);
}

bool XDSPQuelto3rdPartyControlConfig::XwriteToCacheFile()
{
    return XImageCacheFile::XwriteToCache ("XDSPQuelto3rdPartyControlConfig", "3rd Party Config", deviceID, "_3rdParty.dat",
                                           buffer.get(), bufferSize);
}

juce::uint8 XDSPQuelto3rdPartyControlConfig::XbehaviourFlags (bool toggle, bool increment, int thirdType, int moduleType)
{
    // Toggle with 3rd-party type 2 and module type 3 gives 1 + 8 + 16 = 25. Types 0 to 3 stay
    // within bits 2 and 3; a larger one runs into the 16.
    return (juce::uint8) ((toggle ? 1 : 0) + (increment ? 2 : 0) + thirdType * 4 + (moduleType != 1 ? 16 : 0));
}

bool XDSPQuelto3rdPartyControlConfig::XappendRecord (const XRecord& record)
{
    using namespace XDSPQuelto3rdPartyControlConfigDetail;
    const auto count = XgetNumOfConfig();

    if (count >= maxConfigs)
        return false;

    // With two records present the next starts at 1 + 64 * 2 = 129 for Pelorand and at 2 + 128 * 2
    // = 258 for Varnel.
    auto* at = buffer.get() + countBytes + recordSize * count;
    XUtility::XfillCharArrayWithString (reinterpret_cast<char*> (at), C_nameFieldSize, XUtility::XtextFittingBytes (record.name, C_nameBytes));

    if (! XNameByteLimit::Xfits (record.name, C_nameBytes))
        namesCut.addIfNotAlreadyThere (record.name);

    at[33] = record.flags;
    at[34] = record.stringType;
    at[35] = record.decimals;
    writeBigEndian32 (at + 36, record.scale);
    // The cast keeps the bit pattern of a negative limit: -1 is stored as four 0xFF bytes.
    writeBigEndian32 (at + 40, (juce::uint32) record.minimum);
    writeBigEndian32 (at + 44, (juce::uint32) record.maximum);
    xwriteRecordTail (at, record);

    // Raised only after the record is complete, so the count never includes a partly written one.
    const auto next = (juce::uint16) (count + 1);

    if (countBytes == 1)
    {
        buffer[0] = (unsigned char) next;
    }
    else
    {
        // High byte first, as XgetNumOfConfig reads it: 300 becomes 0x01 0x2C.
        buffer[0] = (unsigned char) (next >> 8);
        buffer[1] = (unsigned char) next;
    }

    return true;
}

void XDSPPelorand3rdPartyControlConfig::xwriteRecordTail (unsigned char* at, const XRecord& record) const
{
    using namespace XDSPQuelto3rdPartyControlConfigDetail;
    // These four numbers fill bytes 48 to 63 and so end exactly at the 64-byte record size.
    writeBigEndian32 (at + 48, record.componentID);
    writeBigEndian32 (at + 52, record.channel);
    writeBigEndian32 (at + 56, record.aux);
    writeBigEndian32 (at + 60, record.parameterID);
}

void XDSPVarnel3rdPartyControlConfig::xwriteRecordTail (unsigned char* at, const XRecord& record) const
{
    // The target field ends at byte 111 of the 128; the remaining 16 bytes keep the fill of
    // XinitializeBuffer.
    XUtility::XfillCharArrayWithString (reinterpret_cast<char*> (at + 48), 64, record.target);
}
