#include "net/protocols/XVarnelService.h"

#include "ids/XVarnelDeviceID.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

// Designs, presets, values and files moved over a unit's control connection.

namespace XVarnelServiceTransfersDetail
{
    // Label rows of the progress texts.
    constexpr int readingCurrentValue = 256, loadingNetlist = 257, readingNetlist = 258, loadingSchematic = 259, readingSchematic = 260,
                  readingPreset = 262, loadingFile = 281, readingFile = 282, reading3rdParty = 488, loading3rdParty = 489,
                  loadingCardConfig = 832;

    constexpr juce::uint32 presetRecordSize = 80;

    juce::String fileTarget (const juce::String& path, juce::uint32 start, juce::uint32 end, juce::uint32 total)
    {
        return path + "[" + juce::String (start) + " " + juce::String (end) + " " + juce::String (total) + "]";
    }

    juce::String fieldText (const unsigned char* field, int width)
    {
        return XUtility::XcreateStringFromCharArray (reinterpret_cast<const char*> (field), width);
    }
}

void XVarnelService::xreportProgress (juce::uint64 deviceID, bool start, bool done, int labelRow, double fraction)
{
    const auto& text = XLabelText::XgetLabel (labelRow);
    deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XDeviceLocalProgressUpdate (deviceID, start, done, text, fraction); });
}

bool XVarnelService::xreadFirstSegment (XVarnelMessage& reader, const juce::MemoryBlock& reply, juce::uint32 replyLength,
                                        const unsigned char*& target, juce::uint32& targetLength, const unsigned char*& data,
                                        juce::uint32& dataLength)
{
    return reader.XinterpretMessageBuffer (reply.getData(), replyLength) && reader.XinterpretNextSegment (target, targetLength, data, dataLength);
}

bool XVarnelService::xupload (XDeviceID* device, const juce::String& target, const void* data, juce::uint32 length, int labelRow)
{
    const auto deviceID = device != nullptr ? device->deviceID : 0;
    xreportProgress (deviceID, true, false, labelRow, 0.0);

    if (! XsendTCPBinaryCommand (device, VARNEL_COMMAND_UPLOAD, target, data, (juce::int32) length))
        return false;

    xreportProgress (deviceID, false, true, labelRow, 1.0);
    return true;
}

bool XVarnelService::XloadDeviceNetlist (XDeviceID* device, const void* data, juce::uint32 length)
{
    return xupload (device, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_NETLIST), data, length, XVarnelServiceTransfersDetail::loadingNetlist);
}

bool XVarnelService::XloadDeviceSchematic (XDeviceID* device, const void* data, juce::uint32 length)
{
    return xupload (device, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_SCHEMATIC), data, length, XVarnelServiceTransfersDetail::loadingSchematic);
}

bool XVarnelService::XloadDevice3rdPartyConfig (XDeviceID* device, const void* data, juce::uint32 length)
{
    return xupload (device, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_3RD_PARTY_CONFIG), data, length,
                    XVarnelServiceTransfersDetail::loading3rdParty);
}

bool XVarnelService::XloadDeviceCardConfigInfo (XDeviceID* device, const void* data, juce::uint32 length)
{
    return xupload (device, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_SLOT_INFO), data, length,
                    XVarnelServiceTransfersDetail::loadingCardConfig);
}

//==============================================================================
bool XVarnelService::xdownload (XDeviceID* device, QueltoSystemTargetID target, void* buffer, juce::uint32& length, bool presize,
                                int labelRow, const juce::String& name, const juce::String& badSegment)
{
    return xdownload (device, target, length, presize, labelRow, name, badSegment, [&] (const unsigned char* data, juce::uint32 size)
    {
        std::memcpy (buffer, data, size);
        length = size;
    });
}

bool XVarnelService::xdownload (XDeviceID* device, QueltoSystemTargetID target, juce::uint32 capacity, bool presize, int labelRow,
                                const juce::String& name, const juce::String& badSegment,
                                const std::function<void (const unsigned char* data, juce::uint32 length)>& take)
{
    if (xunit (device, "XVarnelService::" + name + ": Null device to send to! Operation aborted!") == nullptr)
        return false;

    // The reply block is sized for the capacity before anything arrives: a size a unit
    // reported must not decide that beyond what one reply can carry.
    if (capacity > C_maximumReadBack)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->" + name + ": A read-back of " + juce::String (capacity) + " bytes is more than the "
                                       + juce::String (C_maximumReadBack) + " one reply carries; not read");
        return false;
    }

    xreportProgress (device->deviceID, true, false, labelRow, 0.0);

    XVarnelBinaryMessage request;
    request.XinitializeMessage (VARNEL_COMMAND_DOWNLOAD);
    const auto& path = XVarnelMessage::XgetSystemTargetString (target);
    request.XaddSegment (VARNEL_COMMAND_DOWNLOAD, path.toRawUTF8(), (juce::uint32) path.getNumBytesAsUTF8(), nullptr, 0);
    juce::MemoryBlock reply (presize ? juce::jmax ((size_t) capacity, (size_t) 1024) : 1024);
    juce::uint32 replyLength = 0;

    if (! xtcpSendControlCommandAndGetReply (device, request, reply, replyLength,
                                            target == VARNEL_TARGET_CURRENT_VALUE ? plan.currentValueReplyWaitMs : -1))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->" + name + ": Error writing TCP message to remote. Checking whether need to retry...");
        return false;
    }

    XVarnelBinaryMessage answer;
    const unsigned char* replyTarget = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;

    // An answer whose head or segment does not read is no data (a failure, not a success).
    if (! xreadFirstSegment (answer, reply, replyLength, replyTarget, targetLength, data, dataLength)
        || XVarnelMessage::XdetermineTargetID (replyTarget, targetLength) != target || data == nullptr || dataLength > capacity)
    {
        XLogger::Xlog (XLOG_ERROR, badSegment);
        return false;
    }

    take (data, dataLength);
    xreportProgress (device->deviceID, false, true, labelRow, 1.0);
    return true;
}

bool XVarnelService::XreadDeviceNetlist (XDeviceID* device, void* buffer, juce::uint32 capacity)
{
    return xdownload (device, VARNEL_TARGET_NETLIST, buffer, capacity, true, XVarnelServiceTransfersDetail::readingNetlist, "XreadDeviceNetlist",
                      "XVarnelService->XreadDeviceNetlist: Error reading back Netlist data");
}

bool XVarnelService::XreadDeviceSchematic (XDeviceID* device, void* buffer, juce::uint32 capacity)
{
    return xdownload (device, VARNEL_TARGET_SCHEMATIC, buffer, capacity, true, XVarnelServiceTransfersDetail::readingSchematic,
                      "XreadDeviceSchematic", "XVarnelService->XreadDeviceSchematic: Error reading back Schematic data");
}

bool XVarnelService::XreadDevice3rdPartyConfig (XDeviceID* device, void* buffer, juce::uint32 capacity)
{
    return xdownload (device, VARNEL_TARGET_3RD_PARTY_CONFIG, buffer, capacity, true, XVarnelServiceTransfersDetail::reading3rdParty,
                      "XreadDevice3rdPartyConfig", "XVarnelService->XreadDevice3rdPartyConfig: Error reading back 3rd party config data");
}

bool XVarnelService::XreadDevicePresetData (XDeviceID* device, juce::uint16 preset, void* buffer, juce::uint32 capacity)
{
    // Presets 0 to 199 have a target; others are refused.
    if (preset >= C_presetSlots)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XreadDevicePresetData: Preset " + juce::String (preset) + " is not one of 0 to 199");
        return false;
    }

    return xdownload (device, (QueltoSystemTargetID) (VARNEL_TARGET_PRESET_1 + preset), buffer, capacity, true,
                      XVarnelServiceTransfersDetail::readingPreset, "XreadDevicePresetData",
                      "XVarnelService->XreadDevicePresetData: Error reading back preset data");
}

bool XVarnelService::XreadDeviceCurrentDSPValue (XDeviceID* device, void* buffer, juce::uint32& length)
{
    auto size = length;
    length = 0;

    if (! xdownload (device, VARNEL_TARGET_CURRENT_VALUE, buffer, size, false, XVarnelServiceTransfersDetail::readingCurrentValue,
                     "XreadDeviceCurrentDSPValue", "XVarnelService->XreadDeviceCurrentDSPValue: Error reading back current value data"))
        return false;

    length = size;
    return true;
}

bool XVarnelService::XreadDeviceCurrentDSPValue (XDeviceID* device, juce::MemoryBlock& values, juce::uint32 capacity)
{
    values.reset();
    return xdownload (device, VARNEL_TARGET_CURRENT_VALUE, capacity, false, XVarnelServiceTransfersDetail::readingCurrentValue,
                      "XreadDeviceCurrentDSPValue", "XVarnelService->XreadDeviceCurrentDSPValue: Error reading back current value data",
                      [&] (const unsigned char* data, juce::uint32 length) { values.replaceAll (data, length); });
}

bool XVarnelService::XreadDevicePresetInfo (XDeviceID* device, juce::uint8* flags, juce::int32* sizes, juce::String* names,
                                            juce::String* hashes, juce::uint16)
{
    using XVarnelServiceTransfersDetail::presetRecordSize;

    for (int slot = 0; slot < C_presetSlots; ++slot)
    {
        flags[slot] = 0xFF;
        sizes[slot] = 0;
    }

    if (xunit (device, "XVarnelService::XreadDevicePresetInfo: Null device to send to! Operation aborted!") == nullptr)
        return false;

    XVarnelBinaryMessage request;
    request.XinitializeMessage (VARNEL_COMMAND_DOWNLOAD);
    const auto& path = XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_PRESET_INFO);
    request.XaddSegment (VARNEL_COMMAND_DOWNLOAD, path.toRawUTF8(), (juce::uint32) path.getNumBytesAsUTF8(), nullptr, 0);
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (! xtcpSendControlCommandAndGetReply (device, request, reply, replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XreadDevicePresetInfo: Error writing TCP message to remote. Checking whether need to retry...");
        return false;
    }

    XVarnelBinaryMessage answer;
    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;

    if (xreadFirstSegment (answer, reply, replyLength, target, targetLength, data, dataLength)
        && XVarnelMessage::XdetermineTargetID (target, targetLength) == VARNEL_TARGET_PRESET_INFO && data != nullptr)
    {
        for (juce::uint32 offset = 0; offset + presetRecordSize <= dataLength; offset += presetRecordSize)
        {
            const auto* record = data + offset;
            const auto slot = juce::ByteOrder::bigEndianShort (record);
            const auto size = juce::ByteOrder::bigEndianInt (record + 2);

            if (slot >= C_presetSlots || size == 0)
                continue;

            flags[slot] = 0;
            sizes[slot] = (juce::int32) size;
            names[slot] = XVarnelServiceTransfersDetail::fieldText (record + 7, 32);
            hashes[slot] = XVarnelServiceTransfersDetail::fieldText (record + 39, 32);
        }
    }

    return true;
}

//==============================================================================
bool XVarnelService::XloadDeviceFile (XDeviceID* device, const juce::String& path, const void* data, juce::uint32 total)
{
    using namespace XVarnelServiceTransfersDetail;

    if (xunit (device, "XVarnelService::XloadDeviceFile: Null device to send to! Operation aborted!") == nullptr)
        return false;

    xreportProgress (device->deviceID, true, false, loadingFile, 0.0);
    const auto count = (total + C_fileSegmentSize - 1) / C_fileSegmentSize;
    XVarnelBinaryMessage message;
    message.XinitializeMessage (VARNEL_COMMAND_UPLOAD_FILE);

    for (juce::uint32 i = 0; i < count; ++i)
    {
        const auto start = i * C_fileSegmentSize;
        const auto end = juce::jmin (start + C_fileSegmentSize, total);
        const auto target = fileTarget (path, start, end, total);
        message.XresetMessage (VARNEL_COMMAND_UPLOAD_FILE);
        message.XaddSegment (VARNEL_COMMAND_UPLOAD_FILE, target.toRawUTF8(), (juce::uint32) target.getNumBytesAsUTF8(),
                             static_cast<const unsigned char*> (data) + start, end - start);
        juce::MemoryBlock reply (1024);
        juce::uint32 replyLength = 0;

        if (! xtcpSendControlCommandAndGetReply (device, message, reply, replyLength))
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelService->XloadDeviceFile: Error sending message");
            return false;
        }

        xreportProgress (device->deviceID, false, false, loadingFile, (double) (i + 1) / (double) count);
    }

    xreportProgress (device->deviceID, false, true, loadingFile, 1.0);
    return true;
}

bool XVarnelService::XreadDeviceFile (XDeviceID* device, const juce::String& path, void* buffer, juce::uint32 total)
{
    using namespace XVarnelServiceTransfersDetail;

    if (xunit (device, "XVarnelService::XreadDeviceFile: Null device to send to! Operation aborted!") == nullptr)
        return false;

    juce::MemoryBlock reply (C_fileSegmentSize);
    xreportProgress (device->deviceID, true, false, readingFile, 0.0);
    const auto count = (total + C_fileSegmentSize - 1) / C_fileSegmentSize;
    XVarnelBinaryMessage request;
    request.XinitializeMessage (VARNEL_COMMAND_DOWNLOAD_FILE);

    for (juce::uint32 i = 0; i < count; ++i)
    {
        const auto start = i * C_fileSegmentSize;
        const auto end = juce::jmin (start + C_fileSegmentSize, total);
        const auto target = fileTarget (path, start, end, total);
        request.XresetMessage (VARNEL_COMMAND_DOWNLOAD_FILE);
        request.XaddSegment (VARNEL_COMMAND_DOWNLOAD_FILE, target.toRawUTF8(), (juce::uint32) target.getNumBytesAsUTF8(), nullptr, 0);
        juce::uint32 replyLength = 0;

        if (! xtcpSendControlCommandAndGetReply (device, request, reply, replyLength))
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelService->XreadDeviceFile: Error writing TCP message to remote. Checking whether need to retry...");
            return false;
        }

        XVarnelBinaryMessage answer;
        const unsigned char* replyTarget = nullptr;
        const unsigned char* data = nullptr;
        juce::uint32 targetLength = 0, dataLength = 0;

        if (! xreadFirstSegment (answer, reply, replyLength, replyTarget, targetLength, data, dataLength) || data == nullptr
            || dataLength != end - start)
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelService->XreadDeviceFile: Error reading back firmware data");
            return false;
        }

        std::memcpy (static_cast<unsigned char*> (buffer) + start, data, dataLength);
        xreportProgress (device->deviceID, false, false, readingFile, (double) (i + 1) / (double) count);
    }

    xreportProgress (device->deviceID, false, true, readingFile, 1.0);
    return true;
}

bool XVarnelService::XreadDeviceFileInfo (XDeviceID* device, const juce::String& path, juce::uint32& size, juce::String& hash)
{
    size = 0;
    hash = {};

    if (xunit (device, "XVarnelService::XreadDeviceFileInfo: Null device to send to! Operation aborted!") == nullptr)
        return false;

    XVarnelStringMessage request;
    request.XinitializeMessage (VARNEL_COMMAND_GET_FILE_INFO);
    request.XaddSegment (VARNEL_COMMAND_GET_FILE_INFO, path, "0");
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (! xtcpSendControlCommandAndGetReply (device, request, reply, replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XreadDeviceFileInfo: Error writing TCP message to remote. Checking whether need to retry...");
        return false;
    }

    const auto& info = XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_FILE_INFO);
    const auto sizeTarget = info + "/size", hashTarget = info + "/hash";
    XVarnelStringMessage answer;
    answer.XinterpretMessageBuffer (reply.getData(), replyLength);
    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;
    bool haveSize = false, haveHash = false;

    while (answer.XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        if (targetLength == 0 || data == nullptr)
            continue;

        const auto name = XUtility::XdecodeUTF8 (target, targetLength);
        const auto text = XUtility::XdecodeUTF8 (data, dataLength);

        if (name == sizeTarget)
        {
            size = (juce::uint32) XUtility::XatollText (text);
            haveSize = true;
        }
        else if (name == hashTarget)
        {
            hash = text;
            haveHash = true;
        }
    }

    return haveSize && haveHash;
}

bool XVarnelService::XdeleteDeviceFile (XDeviceID* device, const juce::String& path)
{
    XVarnelStringMessage request;
    request.XinitializeMessage (VARNEL_COMMAND_DELETE_FILE);
    request.XaddSegment (VARNEL_COMMAND_DELETE_FILE, path, "0");
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (xtcpSendControlCommandAndGetReply (device, request, reply, replyLength))
        return true;

    XLogger::Xlog (XLOG_ERROR, "XVarnelService->XdeleteDeviceFile: Error sending file delete message");
    return false;
}
