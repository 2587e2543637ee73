#include "net/protocols/XPelorandService.h"

#include "ids/XDeviceID.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"

// Segmented transfers: a begin message, one exchange per segment and an end message.

namespace XPelorandServiceTransfersDetail
{
    // Label rows of the progress texts.
    constexpr int loadingNetlist = 257, readingNetlist = 258, loadingSchematic = 259,
                  readingSchematic = 260, loadingPreset = 261, readingPreset = 262, readingMiniPanel = 280, loadingFile = 281,
                  reading3rdParty = 488, loading3rdParty = 489, firmware = 623;
}

void XPelorandService::xreportProgress (juce::uint64 deviceID, juce::uint32 segment, juce::uint32 count, int labelRow)
{
    const auto& text = XLabelText::XgetLabel (labelRow);
    // A transfer of one segment is done after it: it reports 1.
    const double fraction = count > 1 ? (double) segment / (double) (count - 1) : 1.0;
    const bool first = segment == 0, last = segment + 1 == count;
    deviceListeners.Xcall ([&] (XPelorandDeviceServiceListener& l) { l.XDeviceLocalProgressUpdate (deviceID, first, last, text, fraction); });
}

bool XPelorandService::xtransfer (XDeviceID* device, XPelorandCommandSequenceType type, juce::uint16 beginCommand, juce::uint16 endCommand,
                                  juce::uint16 segmentSize, XPelorandCPUDataLoadMessage& dataMessage, XPelorandCPUMessage& beginMessage,
                                  unsigned char* buffer, juce::uint32 totalSize, bool exactSizeReplies, int labelRow,
                                  const juce::String& logPrefix, const SegmentArrived& segmentArrived)
{
    if (tcpClient == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, logPrefix + "cannot obtain TCP client! Message sending abort");
        return false;
    }

    if (device == nullptr || segmentSize == 0 || segmentSize > dataMessage.XgetDataPayload().maxSegmentSize)
    {
        XLogger::Xlog (XLOG_ERROR, logPrefix + "Invalid device or segment size " + juce::String (segmentSize));
        return false;
    }

    juce::uint16 segmentCommand = 0, item = 0;
    dataMessage.XreadCommand (segmentCommand, item);

    beginMessage.XloadCommand (beginCommand, item, 0);
    XPelorandCPUCommandMessage endMessage;
    endMessage.XinitializeMessage();
    endMessage.XloadCommand (endCommand, item, 0);

    const bool load = type == PELORAND_SEQUENCE_LOAD;
    XPelorandCPUCommandMessage segmentRequest;

    if (! load)
    {
        segmentRequest.XinitializeMessage();
        segmentRequest.XloadCommand (segmentCommand, item, 0);
    }

    dataMessage.XsetupFullMessageSize (totalSize);

    const auto count = (juce::uint32) (((juce::uint64) totalSize + segmentSize - 1) / segmentSize);

    if (count == 0)
    {
        XLogger::Xlog (XLOG_ERROR, logPrefix + "Number of segment is less than or equal zero");
        return false;
    }

    // Segment numbers are 16-bit: a transfer that needs more is refused before anything is sent.
    if (count > (juce::uint32) C_maximumSegments || buffer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, logPrefix + "Transfer of " + juce::String (totalSize) + " bytes needs " + juce::String (count)
                                       + " segments, more than " + juce::String (C_maximumSegments));
        return false;
    }

    if (! xtcpSendCommand (device, beginMessage))
    {
        XLogger::Xlog (XLOG_ERROR, logPrefix + "Error sending begin message:" + juce::String (beginCommand));
        return false;
    }

    for (juce::uint32 i = 0; i < count; ++i)
    {
        const auto offset = i * segmentSize;
        const auto length = (juce::uint16) juce::jmin ((juce::uint32) segmentSize, totalSize - offset);

        if (load)
        {
            dataMessage.XloadPayloadNubmer ((juce::uint16) i);
            dataMessage.XsetupCurrentDataSize (length);
            dataMessage.XreadDataSegment (buffer + offset, length, true);

            if (! xtcpSendCommand (device, dataMessage, ReplyWait::segment))
            {
                XLogger::Xlog (XLOG_ERROR, logPrefix + "Failed to send load command at segment:" + juce::String (i));
                return false;
            }
        }
        else
        {
            segmentRequest.XloadPayloadNubmer ((juce::uint16) i);
            dataMessage.XsetupCurrentDataSize (length);

            // The reply buffer gets the exact size of this segment's reply, so the read ends
            // with it rather than at the end of the reply budget.
            if (exactSizeReplies && dataMessage.XgetBufferLength() != dataMessage.XcalculateMessageLength() + 2)
            {
                // The message allocates at its maximum: for once that is this segment.
                auto& data = dataMessage.XgetDataPayload();
                const auto maximum = data.maxSegmentSize;
                data.maxSegmentSize = length;
                dataMessage.XinitializeMessage();
                data.maxSegmentSize = maximum;
            }

            if (! xtcpSendCommandAndGetReply (device, segmentRequest, dataMessage, ReplyWait::segment))
            {
                XLogger::Xlog (XLOG_ERROR, logPrefix + "Failed to send read command at segment:" + juce::String (i));
                return false;
            }

            if (segmentArrived)
                segmentArrived (i);

            const auto* frame = dataMessage.XgetBuffer();
            const auto sequence = XPelorandCPUMessage::XgetCPUPayloadSequence (frame, dataMessage.XgetBufferLength());
            const auto replySegment = (juce::uint32) XPelorandFrame::XannouncedLength (frame, dataMessage.XgetBufferLength())
                                    - (juce::uint32) XPelorandFrame::C_headerLength - XPelorandCPUPayload::C_headerSize;

            if (sequence != i || replySegment != length || ! dataMessage.XreadDataSegment (buffer + offset, length, false))
            {
                XLogger::Xlog (XLOG_ERROR, logPrefix + "return buffer wrong at segment:" + juce::String (i));
                return false;
            }

            dataMessage.XsetupCurrentDataSize (length);
        }

        xreportProgress (device->deviceID, i, count, labelRow);
    }

    if (! xtcpSendCommand (device, endMessage))
    {
        XLogger::Xlog (XLOG_ERROR, logPrefix + "Error sending end message:" + juce::String (endCommand));
        return false;
    }

    return true;
}

bool XPelorandService::xtcpSendCommandSequenceAndGetReply (XDeviceID* device, XPelorandCommandSequenceType type,
                                                           juce::uint16 beginCommand, juce::uint16 endCommand,
                                                           XPelorandDataLoadType loadType, juce::uint16 segmentSize,
                                                           XPelorandCPUDataLoadMessage& dataMessage, unsigned char* buffer,
                                                           juce::uint32 totalSize, bool exactSizeReplies, int labelRow,
                                                           const SegmentArrived& segmentArrived)
{
    XPelorandCPULoadBeginMessage begin;
    begin.XinitializeMessage();
    begin.XgetPayload().XsetByte (0, (juce::uint8) loadType);
    return xtransfer (device, type, beginCommand, endCommand, segmentSize, dataMessage, begin, buffer, totalSize, exactSizeReplies,
                      labelRow, "XPelorandService->xtcpSendCommandSequenceAndGetReply: ", segmentArrived);
}

bool XPelorandService::XloadFileToDevice (XDeviceID* device, const juce::String& path, const juce::String& hash,
                                          const unsigned char* data, juce::uint32 size)
{
    XPelorandCPUFileLoadMessage message;
    message.XinitializeMessage();
    message.XloadCommand (PELORAND_CPU_FILE_LOAD_SEGMENT, 0, 0);

    XPelorandCPUFileLoadBeginMessage begin;
    begin.XinitializeMessage();
    auto& fields = begin.XgetPayload();
    fields.XsetText (0, XPelorandCPUFileLoadBeginPayload::C_pathWidth, path);
    fields.XsetText (XPelorandCPUFileLoadBeginPayload::C_hashOffset, XPelorandCPUFileLoadBeginPayload::C_hashWidth, hash);
    fields.XsetUInt32 (XPelorandCPUFileLoadBeginPayload::C_sizeOffset, size);

    return xtransfer (device, PELORAND_SEQUENCE_LOAD, PELORAND_CPU_FILE_LOAD_BEGIN, PELORAND_CPU_FILE_LOAD_END, 4096, message, begin,
                      const_cast<unsigned char*> (data), size, false, XPelorandServiceTransfersDetail::loadingFile,
                      "XPelorandService->xtcpSendFileLoadCommandSequenceAndGetReply: ");
}

namespace XPelorandServiceTransfersDetail
{
    /** One transfer of a kind: its data message, commands, segment size and label. */
    template <typename Message>
    bool runTransfer (XPelorandService& service, XDeviceID* device, XPelorandCommandSequenceType type, juce::uint16 begin,
              juce::uint16 segment, juce::uint16 end, juce::uint16 item, juce::uint16 segmentSize, const unsigned char* buffer,
              juce::uint32 size, bool exact, int label)
    {
        Message message;
        message.XgetDataPayload().maxSegmentSize = juce::jmax (message.XgetDataPayload().maxSegmentSize, segmentSize);
        message.XinitializeMessage();
        message.XloadCommand (segment, item, 0);
        return service.xtcpSendCommandSequenceAndGetReply (device, type, begin, end, PELORAND_LOAD_DEFAULT, segmentSize, message,
                                                           const_cast<unsigned char*> (buffer), size, exact, label);
    }
}

bool XPelorandService::XreadNetlistFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUNetlistLoadMessage> (*this, device, PELORAND_SEQUENCE_READ, 19, 21, 23, 0, 1024, buffer, size, true, readingNetlist);
}

bool XPelorandService::XloadNetlistToDevice (XDeviceID* device, const unsigned char* buffer, juce::uint32 size)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUNetlistLoadMessage> (*this, device, PELORAND_SEQUENCE_LOAD, 20, 22, 24, 0, 1024, buffer, size, false, loadingNetlist);
}

bool XPelorandService::XreadSchematicFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUSchematicLoadMessage> (*this, device, PELORAND_SEQUENCE_READ, 27, 29, 31, 0, C_schematicSegmentSize, buffer, size, true, readingSchematic);
}

bool XPelorandService::XloadSchematicToDevice (XDeviceID* device, const unsigned char* buffer, juce::uint32 size)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUSchematicLoadMessage> (*this, device, PELORAND_SEQUENCE_LOAD, 28, 30, 32, 0, C_schematicSegmentSize, buffer, size, false, loadingSchematic);
}

bool XPelorandService::Xread3rdPartyConfigFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPU3rdPartyConfigLoadMessage> (*this, device, PELORAND_SEQUENCE_READ, 82, 84, 86, 0, 512, buffer, size, true, reading3rdParty);
}

bool XPelorandService::Xload3rdPartyConfigToDevice (XDeviceID* device, const unsigned char* buffer, juce::uint32 size)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPU3rdPartyConfigLoadMessage> (*this, device, PELORAND_SEQUENCE_LOAD, 81, 83, 85, 0, 512, buffer, size, false, loading3rdParty);
}

bool XPelorandService::XreadMiniPanelConfigFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUPanelMiniLoadMessage> (*this, device, PELORAND_SEQUENCE_READ, 58, 52, 60, 0, 1024, buffer, size, true, readingMiniPanel);
}

bool XPelorandService::XreadPresetDataFromDevice (XDeviceID* device, juce::uint16 preset, unsigned char* buffer, juce::uint32 size)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUPresetLoadMessage> (*this, device, PELORAND_SEQUENCE_READ, 43, 45, 47, preset, 512, buffer, size, true, readingPreset);
}

bool XPelorandService::XloadPresetDataToDevice (XDeviceID* device, juce::uint16 preset, const unsigned char* buffer, juce::uint32 size)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUPresetLoadMessage> (*this, device, PELORAND_SEQUENCE_LOAD, 44, 46, 48, preset, 512, buffer, size, false, loadingPreset);
}

bool XPelorandService::XreadFirmwareFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size, juce::uint16 segmentSize)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUFirmwareLoadMessage> (*this, device, PELORAND_SEQUENCE_READ, 33, 35, 37, 0, segmentSize, buffer, size, true, firmware);
}

bool XPelorandService::XloadFirmwareToDevice (XDeviceID* device, const unsigned char* buffer, juce::uint32 size, bool zipped)
{
    using namespace XPelorandServiceTransfersDetail;

    if (zipped)
        return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUZipFirmwareLoadMessage> (*this, device, PELORAND_SEQUENCE_LOAD, 34, 36, 37, 0, 4096, buffer, size, false, firmware);

    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUFirmwareLoadMessage> (*this, device, PELORAND_SEQUENCE_LOAD, 34, 36, 37, 0, 512, buffer, size, false, firmware);
}

bool XPelorandService::XreadZipFirmwareFromDevice (XDeviceID* device, unsigned char* buffer, juce::uint32 size, juce::uint16 segmentSize)
{
    using namespace XPelorandServiceTransfersDetail;
    return XPelorandServiceTransfersDetail::runTransfer<XPelorandCPUZipFirmwareLoadMessage> (*this, device, PELORAND_SEQUENCE_READ, 33, 35, 37, 0, segmentSize, buffer, size, true, firmware);
}
