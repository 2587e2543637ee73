#include "net/protocols/XPelorandMessage.h"

#include "services/XLogger.h"
#include "services/XUtility.h"

#include <cstring>

XDeviceID* XPelorandMessage::C_systemDevice = nullptr;

//==============================================================================
juce::uint8 XPelorandFrame::XchecksumOver (const unsigned char* frame, juce::uint32 lastByte) noexcept
{
    juce::uint8 sum = 0;

    for (juce::uint32 i = 1; i <= lastByte; ++i)
        if (i != (juce::uint32) C_checksumOffset)
            sum = (juce::uint8) (sum + frame[i]);

    return sum;
}

juce::uint64 XPelorandFrame::XdeviceIDFromBytes (const unsigned char* bytes) noexcept
{
    juce::uint64 id = 0;

    for (int i = 0; i < 6; ++i)
        id = (id << 8) | bytes[i];

    return id;
}

juce::uint32 XPelorandFrame::XannouncedLength (const unsigned char* frame, juce::uint32 size) noexcept
{
    if (frame == nullptr || size < 3)
        return 0;

    const auto length = (juce::uint32) ((frame[1] << 8) | frame[2]);

    if (length != C_extendedMark)
        return length;

    if (size < (juce::uint32) C_extendedLengthOffset + 4)
        return 0;

    return juce::ByteOrder::bigEndianInt (frame + C_extendedLengthOffset);
}

bool XPelorandFrame::XisWholeFrame (const unsigned char* frame, juce::uint32 size) noexcept
{
    const auto length = XannouncedLength (frame, size);

    return length >= (juce::uint32) C_headerLength && frame[0] == C_startByte
        && (juce::uint64) length + 2 <= size && frame[length + 1] == C_endByte;
}

//==============================================================================
void XPelorandPayload::XinitializeMessage (unsigned char* newBuffer, juce::uint32 newLength, juce::uint32& offset)
{
    buffer = newBuffer;
    bufferLength = newLength;
    start = offset;
    offset += XcalculateMessageLength();
}

bool XPelorandPayload::XisComplete() const noexcept
{
    return buffer != nullptr && (juce::uint64) start + XcalculateMessageLength() <= bufferLength;
}

unsigned char* XPelorandPayload::XfieldAt (juce::uint32 at, juce::uint32 size) const noexcept
{
    if (buffer == nullptr || (juce::uint64) start + at + size > bufferLength)
        return nullptr;

    return buffer + start + at;
}

juce::uint8 XPelorandPayload::XgetByteAt (juce::uint32 at) const noexcept
{
    const auto* field = XfieldAt (at, 1);
    return field != nullptr ? field[0] : 0;
}

void XPelorandPayload::XsetByteAt (juce::uint32 at, juce::uint8 value) noexcept
{
    if (auto* field = XfieldAt (at, 1))
        field[0] = value;
}

juce::uint16 XPelorandPayload::XgetUInt16At (juce::uint32 at) const noexcept
{
    const auto* field = XfieldAt (at, 2);
    return field != nullptr ? juce::ByteOrder::bigEndianShort (field) : 0;
}

void XPelorandPayload::XsetUInt16At (juce::uint32 at, juce::uint16 value) noexcept
{
    if (auto* field = XfieldAt (at, 2))
    {
        field[0] = (unsigned char) (value >> 8);
        field[1] = (unsigned char) value;
    }
}

juce::uint32 XPelorandPayload::XgetUInt32At (juce::uint32 at) const noexcept
{
    const auto* field = XfieldAt (at, 4);
    return field != nullptr ? juce::ByteOrder::bigEndianInt (field) : 0;
}

void XPelorandPayload::XsetUInt32At (juce::uint32 at, juce::uint32 value) noexcept
{
    if (auto* field = XfieldAt (at, 4))
        for (int i = 0; i < 4; ++i)
            field[i] = (unsigned char) (value >> (24 - 8 * i));
}

void XPelorandPayload::XgetBytesAt (juce::uint32 at, void* destination, juce::uint32 count) const noexcept
{
    if (const auto* field = XfieldAt (at, count))
        std::memcpy (destination, field, count);
    else
        std::memset (destination, 0, count);
}

void XPelorandPayload::XsetBytesAt (juce::uint32 at, const void* source, juce::uint32 count) noexcept
{
    if (auto* field = XfieldAt (at, count))
        std::memcpy (field, source, count);
}

juce::String XPelorandPayload::XgetTextAt (juce::uint32 at, juce::uint32 width) const
{
    const auto* field = XfieldAt (at, width);
    return field != nullptr ? XUtility::XcreateStringFromCharArray (reinterpret_cast<const char*> (field), (int) width)
                            : juce::String();
}

void XPelorandPayload::XsetTextAt (juce::uint32 at, juce::uint32 width, const juce::String& text)
{
    if (auto* field = XfieldAt (at, width))
        XUtility::XfillCharArrayWithString (reinterpret_cast<char*> (field), (int) width, text);
}

//==============================================================================
void XPelorandCPUPayload::XloadHeader (juce::uint16 command, juce::uint16 itemNumber, juce::uint16 sequenceNumber) noexcept
{
    XsetUInt16At (0, command);
    XsetUInt16At (2, itemNumber);
    XsetUInt16At (4, sequenceNumber);
}

void XPelorandCPUDataLoadPayload::XinitializeMessage (unsigned char* newBuffer, juce::uint32 newLength, juce::uint32& offset)
{
    // The segment data is last in the frame: only the header is stepped over.
    XPelorandCPUPayload::XinitializeMessage (newBuffer, newLength, offset);
    offset = start + C_headerSize;
}

const unsigned char* XPelorandCPUPCDataLoadPayload::XgetData() const noexcept
{
    return XfieldAt (C_headerSize + C_dataOffset, XgetDataSize());
}

void XPelorandDSPMultiWritePayload::XinitializeMessage (unsigned char* newBuffer, juce::uint32 newLength, juce::uint32& offset)
{
    buffer = newBuffer;
    bufferLength = newLength;
    start = offset;
    offset += 2;
}

juce::uint32 XPelorandDSPMultiWritePayload::XcalculateMessageLength() const
{
    return 2 + (juce::uint32) juce::jmin ((int) XgetCount(), C_maximumEntries) * XPelorandDSPReadPayload::C_entrySize;
}

bool XPelorandDSPMultiWritePayload::XholdsEntry (int index) const noexcept
{
    return index >= 0 && index < C_maximumEntries
        && XfieldAt (2 + (juce::uint32) index * XPelorandDSPReadPayload::C_entrySize, XPelorandDSPReadPayload::C_entrySize) != nullptr;
}

//==============================================================================
XPelorandMessage::XPelorandMessage (XPelorandPayloadType type, std::unique_ptr<XPelorandPayload> messagePayload)
    : payloadType (type), payload (std::move (messagePayload))
{
}

XPelorandMessage::~XPelorandMessage() = default;

void XPelorandMessage::XinitializeMessage (void* callerBuffer, juce::uint32 callerLength)
{
    juce::uint32 offset = 0;
    XinitializeMessage (offset, callerBuffer, callerLength);
}

void XPelorandMessage::XinitializeMessage (juce::uint32& offset, void* callerBuffer, juce::uint32 callerLength)
{
    ownedBuffer.free();
    buffer = nullptr;
    bufferLength = 0;

    if (callerBuffer != nullptr)
    {
        buffer = static_cast<unsigned char*> (callerBuffer);
        bufferLength = callerLength;
    }
    else
    {
        const auto maximum = XcalculateMaxMessageLength();

        if (maximum == 0xFFFF)
        {
            XLogger::Xlog (XLOG_ERROR, "XPelroandMessage->XinitializeMessage: Message cannot create buffer for Extended message. Need to provie buffer to this message.");
            return;
        }

        ownedBuffer.calloc (maximum);
        buffer = ownedBuffer.get();
        bufferLength = maximum;
    }

    offset = XPelorandFrame::C_payloadOffset;
    XsetResultCode (0);

    if (payload != nullptr)
        payload->XinitializeMessage (buffer, bufferLength, offset);

    if (bufferLength > (juce::uint32) XPelorandFrame::C_payloadTypeOffset)
        buffer[XPelorandFrame::C_payloadTypeOffset] = payloadType;
}

juce::uint32 XPelorandMessage::XcalculateMessageLength() const
{
    return (payload != nullptr ? payload->XcalculateMessageLength() : 0) + XPelorandFrame::C_headerLength;
}

juce::uint32 XPelorandMessage::XcalculateMaxMessageLength() const
{
    return (payload != nullptr ? payload->XcalculateMaxMessageLength() : 0) + XPelorandFrame::C_overhead;
}

juce::uint32 XPelorandMessage::XcalculateExtendedMessageLength() const
{
    return (payload != nullptr ? payload->XcalculateExtendedMessageLength() : 0) + XPelorandFrame::C_headerLength;
}

bool XPelorandMessage::XupdateMessageLengthAndCRC()
{
    if (buffer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMessage->XupdateMessageLengthAndCRC: Invalid Buffer");
        return false;
    }

    const auto length = XcalculateMessageLength();

    if (bufferLength < 2 || bufferLength - 2 < length || length > 0xFFFE)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMessage->XupdateMessageLengthAndCRC: Message length larger than buffer");
        return false;
    }

    buffer[0] = XPelorandFrame::C_startByte;
    buffer[1] = (unsigned char) (length >> 8);
    buffer[2] = (unsigned char) length;
    buffer[length + 1] = XPelorandFrame::C_endByte;
    buffer[XPelorandFrame::C_checksumOffset] = XPelorandFrame::XchecksumOver (buffer, length);
    return true;
}

bool XPelorandMessage::XupdateExtendedMessageLengthAndCRC()
{
    if (buffer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMessage->XupdateExtendedMessageLengthAndCRC: Invalid Buffer");
        return false;
    }

    const auto length = XcalculateExtendedMessageLength();

    if (bufferLength < (juce::uint32) XPelorandFrame::C_extendedLengthOffset + 4 || (juce::uint64) length + 2 > bufferLength)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMessage->XupdateExtendedMessageLengthAndCRC: Message length larger than buffer");
        return false;
    }

    buffer[0] = XPelorandFrame::C_startByte;
    buffer[1] = 0xFF;
    buffer[2] = 0xFF;

    for (int i = 0; i < 4; ++i)
        buffer[XPelorandFrame::C_extendedLengthOffset + i] = (unsigned char) (length >> (24 - 8 * i));

    buffer[length + 1] = XPelorandFrame::C_endByte;
    buffer[XPelorandFrame::C_checksumOffset] = XPelorandFrame::XchecksumOver (buffer, length);
    return true;
}

void XPelorandMessage::XsetTransport (juce::uint8 transport) noexcept
{
    if (bufferLength > (juce::uint32) XPelorandFrame::C_transportOffset)
        buffer[XPelorandFrame::C_transportOffset] = transport;
}

void XPelorandMessage::XsetSource (const unsigned char* mac) noexcept
{
    if (bufferLength >= (juce::uint32) XPelorandFrame::C_sourceOffset + 6)
    {
        if (mac != nullptr)
            std::memcpy (buffer + XPelorandFrame::C_sourceOffset, mac, 6);
        else
            std::memset (buffer + XPelorandFrame::C_sourceOffset, 0, 6);
    }
}

void XPelorandMessage::XsetDestination (const unsigned char* mac) noexcept
{
    if (bufferLength >= (juce::uint32) XPelorandFrame::C_destinationOffset + 6)
    {
        if (mac != nullptr)
            std::memcpy (buffer + XPelorandFrame::C_destinationOffset, mac, 6);
        else
            std::memset (buffer + XPelorandFrame::C_destinationOffset, 0xFF, 6);
    }
}

void XPelorandMessage::XsetResultCode (juce::uint8 code) noexcept
{
    if (bufferLength > (juce::uint32) XPelorandFrame::C_resultOffset)
        buffer[XPelorandFrame::C_resultOffset] = code;
}

juce::uint8 XPelorandMessage::XgetResultCode() const noexcept
{
    return bufferLength > (juce::uint32) XPelorandFrame::C_resultOffset ? buffer[XPelorandFrame::C_resultOffset] : 0;
}

juce::uint32 XPelorandMessage::XgetFrameSize() const noexcept
{
    const auto length = XPelorandFrame::XannouncedLength (buffer, bufferLength);
    return length > 0 ? length + 2 : 0;
}

juce::uint64 XPelorandMessage::XgetDeviceID (const unsigned char* frame, juce::uint32 length)
{
    if (frame == nullptr || length <= 10)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMessage->XgetDeviceID: Message length too short %" + juce::String (length));
        return 0;
    }

    return XPelorandFrame::XdeviceIDFromBytes (frame + XPelorandFrame::C_sourceOffset);
}

juce::uint8 XPelorandMessage::XgetPayloadType (const unsigned char* frame, juce::uint32 length)
{
    if (frame == nullptr || length <= (juce::uint32) XPelorandFrame::C_payloadTypeOffset)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMessage->XgetPayloadType: Message length too short " + juce::String (length));
        return 99;
    }

    return frame[XPelorandFrame::C_payloadTypeOffset];
}

juce::uint8 XPelorandMessage::XgetResultCode (const unsigned char* frame, juce::uint32 length)
{
    if (frame == nullptr || length <= (juce::uint32) XPelorandFrame::C_resultOffset)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMessage->XgetResultCode: Message length too short " + juce::String (length));
        return 0;
    }

    return frame[XPelorandFrame::C_resultOffset];
}

bool XPelorandMessage::XvalidateMessageCRC (const unsigned char* frame, juce::uint32 length)
{
    const auto announced = XPelorandFrame::XannouncedLength (frame, length);

    // The sum runs over bytes 1..L: a frame shorter than that is refused before any byte beyond
    // it is read.
    if (announced <= (juce::uint32) XPelorandFrame::C_checksumOffset || announced >= length)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMessage->XvalidateMessageCRC: Message length " + juce::String (announced)
                                       + " does not fit the " + juce::String (length) + " bytes received");
        return false;
    }

    const auto expected = XPelorandFrame::XchecksumOver (frame, announced);

    if (frame[XPelorandFrame::C_checksumOffset] != expected)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMessage->XvalidateMessageCRC: Invalid CRC value " + juce::String ((int) frame[XPelorandFrame::C_checksumOffset])
                                       + " expected " + juce::String ((int) expected));
        return false;
    }

    return true;
}

//==============================================================================
XPelorandCPUMessage::XPelorandCPUMessage (std::unique_ptr<XPelorandCPUPayload> cpuPayload, XPelorandPayloadType type)
    : XPelorandMessage (type, std::move (cpuPayload))
{
}

void XPelorandCPUMessage::XloadCommand (juce::uint16 command, juce::uint16 itemNumber, juce::uint16 sequenceNumber)
{
    XgetCPUPayload().XloadHeader (command, itemNumber, sequenceNumber);
}

void XPelorandCPUMessage::XreadCommand (juce::uint16& command, juce::uint16& itemNumber) const
{
    command = XgetCPUPayload().XgetCommand();
    itemNumber = XgetCPUPayload().XgetItemNumber();
}

void XPelorandCPUMessage::XloadPayloadNubmer (juce::uint16 sequenceNumber)
{
    XgetCPUPayload().XsetSequenceNumber (sequenceNumber);
}

juce::uint16 XPelorandCPUMessage::XgetCPUCommand (const unsigned char* frame, juce::uint32 length)
{
    if (frame == nullptr || length <= 20)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandCPUMessage->XgetCPUCommand: Message length too short %" + juce::String (length));
        return 0xFFFF;
    }

    return juce::ByteOrder::bigEndianShort (frame + XPelorandFrame::C_payloadOffset);
}

juce::uint16 XPelorandCPUMessage::XgetCPUPayloadSequence (const unsigned char* frame, juce::uint32 length)
{
    if (frame == nullptr || length <= 24)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandCPUMessage->XgetCPUPayloadSequence: Message length too short %" + juce::String (length));
        return 0;
    }

    return juce::ByteOrder::bigEndianShort (frame + XPelorandFrame::C_payloadOffset + 4);
}

//==============================================================================
XPelorandCPUDataLoadMessage::XPelorandCPUDataLoadMessage (std::unique_ptr<XPelorandCPUDataLoadPayload> dataPayload)
    : XPelorandCPUMessage (std::move (dataPayload))
{
}

void XPelorandCPUDataLoadMessage::XsetupFullMessageSize (juce::uint32 totalSize)
{
    XgetDataPayload().fullSize = totalSize;
}

void XPelorandCPUDataLoadMessage::XsetupCurrentDataSize (juce::uint16 segmentSize)
{
    XgetDataPayload().currentSize = segmentSize;
}

bool XPelorandCPUDataLoadMessage::XreadDataSegment (unsigned char* callerBuffer, juce::uint32 count, bool toPayload)
{
    auto& data = XgetDataPayload();
    auto* field = count <= data.maxSegmentSize ? data.XfieldAt (XPelorandCPUPayload::C_headerSize, count) : nullptr;

    if (field == nullptr || callerBuffer == nullptr)
        return count == 0;

    if (toPayload)
        std::memcpy (field, callerBuffer, count);
    else
        std::memcpy (callerBuffer, field, count);

    return true;
}

//==============================================================================
XPelorandCPUPCDataLoadMessage::XPelorandCPUPCDataLoadMessage()
    : XPelorandCPUMessage (std::make_unique<XPelorandCPUPCDataLoadPayload>(), PELORAND_PAYLOAD_PC_DATA)
{
}

bool XPelorandCPUPCDataLoadMessage::XloadData (const juce::String& name, const void* data, juce::uint32 size)
{
    auto& pcPayload = XgetPayload();
    auto* field = pcPayload.XfieldAt (XPelorandCPUPayload::C_headerSize + XPelorandCPUPCDataLoadPayload::C_dataOffset, size);

    if (field == nullptr)
        return false;

    pcPayload.XsetText (0, XPelorandCPUPCDataLoadPayload::C_nameWidth, name);
    pcPayload.XsetUInt32 (XPelorandCPUPCDataLoadPayload::C_sizeOffset, size);

    if (size > 0)
        std::memcpy (field, data, size);

    return true;
}

//==============================================================================
XPelorandCPUPresetInfoMultiMessage::XPelorandCPUPresetInfoMultiMessage (bool response)
    : XPelorandCPUMessage (response ? std::unique_ptr<XPelorandCPUPayload> (std::make_unique<XPelorandCPUPresetInfoPayload>())
                                    : std::make_unique<XPelorandCPUPayload>())
{
    for (auto& entry : embedded)
        entry = response ? std::unique_ptr<XPelorandCPUPayload> (std::make_unique<XPelorandCPUPresetInfoPayload>())
                         : std::make_unique<XPelorandCPUPayload>();
}

XPelorandCPUPayload& XPelorandCPUPresetInfoMultiMessage::xpayload (int k) const noexcept
{
    return k == 0 ? XgetCPUPayload() : *embedded[k - 1];
}

void XPelorandCPUPresetInfoMultiMessage::XinitializeMessage (juce::uint32& offset, void* callerBuffer, juce::uint32 callerLength)
{
    XPelorandMessage::XinitializeMessage (offset, callerBuffer, callerLength);

    if (buffer == nullptr)
        return;

    for (auto& entry : embedded)
        entry->XinitializeMessage (buffer, bufferLength, offset);
}

juce::uint32 XPelorandCPUPresetInfoMultiMessage::XcalculateMessageLength() const
{
    return XgetCPUPayload().XcalculateMessageLength() + XPelorandFrame::C_headerLength
         + (C_payloadCount - 1) * embedded[0]->XcalculateMessageLength();
}

juce::uint32 XPelorandCPUPresetInfoMultiMessage::XcalculateMaxMessageLength() const
{
    return XgetCPUPayload().XcalculateMaxMessageLength() + XPelorandFrame::C_overhead
         + (C_payloadCount - 1) * embedded[0]->XcalculateMessageLength();
}

void XPelorandCPUPresetInfoMultiRequestMessage::XloadMultiCommand (juce::uint16 firstPreset)
{
    for (int k = 0; k < C_payloadCount; ++k)
        if (k == 0 || firstPreset + k < C_presetCount)
            xpayload (k).XloadHeader (PELORAND_CPU_PRESET_INFO_READ, (juce::uint16) (firstPreset + k), 0);
}

void XPelorandCPUPresetInfoMultiResponseMessage::XreadPresetInfo (juce::uint16 firstPreset, juce::uint8* enables,
                                                                  juce::String* names, juce::String* hashes) const
{
    for (int k = 0; k < C_payloadCount; ++k)
    {
        const int entry = firstPreset + k;

        if (entry >= C_presetCount)
            break;

        const auto& info = xpayload (k);
        enables[entry] = info.XgetByte (0);
        names[entry] = info.XgetText (XPelorandCPUPresetInfoPayload::C_nameOffset, XPelorandCPUPresetInfoPayload::C_textWidth);
        hashes[entry] = info.XgetText (XPelorandCPUPresetInfoPayload::C_hashOffset, XPelorandCPUPresetInfoPayload::C_textWidth);
    }
}

//==============================================================================
XPelorandDSPMessage::XPelorandDSPMessage (std::unique_ptr<XPelorandPayload> dspPayload, XPelorandPayloadType type)
    : XPelorandMessage (type, std::move (dspPayload))
{
}
