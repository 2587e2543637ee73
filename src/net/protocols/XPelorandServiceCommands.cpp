#include "net/protocols/XPelorandService.h"

#include "ids/XDeviceID.h"
#include "net/XTCPClient.h"
#include "services/XLogger.h"
#include "services/XNameByteLimit.h"

#include <cstring>

// The request/reply exchange over the TCP pool and the commands of one exchange each.

namespace
{
    /** The whole size of the Pelorand frame the bytes begin, as far as they tell: its head
        first, then its length (-1 when they begin no frame). */
    juce::int64 pelorandFrameSize (const unsigned char* bytes, unsigned int count)
    {
        if (count == 0)
            return 1;

        if (bytes[0] != XPelorandFrame::C_startByte)
            return -1;

        if (count < (unsigned int) XPelorandFrame::C_payloadOffset)
            return XPelorandFrame::C_payloadOffset;

        const auto length = XPelorandFrame::XannouncedLength (bytes, count);

        if (length == 0)
            return XPelorandFrame::C_extendedLengthOffset + 4;

        return length < (juce::uint32) XPelorandFrame::C_headerLength ? -1 : (juce::int64) length + 2;
    }

    /** Whether the reply answers the request, as far as its bytes so far tell: from the unit it
        was sent to, of the same payload type, for a CPU command its reply command, for a DSP
        read the same address. */
    XTCPClient::FrameVerdict answersRequest (const unsigned char* request, juce::uint32 requestSize, const unsigned char* reply, juce::uint32 count)
    {
        using namespace XPelorandFrame;
        using Verdict = XTCPClient::FrameVerdict;

        if (count < (juce::uint32) C_payloadOffset)
            return Verdict::unknown;

        const auto unit = XdeviceIDFromBytes (request + C_destinationOffset);

        if (unit != 0xFFFFFFFFFFFFull && XdeviceIDFromBytes (reply + C_sourceOffset) != unit)
            return Verdict::stale;

        const auto type = request[C_payloadTypeOffset];

        if (type != PELORAND_PAYLOAD_CPU && type != PELORAND_PAYLOAD_DSP)
            return Verdict::answers;

        if (reply[C_payloadTypeOffset] != type)
            return Verdict::stale;

        const auto payload = [] (const unsigned char* frame, juce::uint32 size)
        {
            const auto length = XannouncedLength (frame, size);
            return length >= (juce::uint32) C_headerLength ? length - (juce::uint32) C_headerLength : 0u;
        };
        const auto requestPayload = payload (request, requestSize), replyPayload = payload (reply, count);
        const auto has = [count] (juce::uint32 payloadBytes) { return count >= (juce::uint32) C_payloadOffset + payloadBytes; };

        if (type == PELORAND_PAYLOAD_CPU)
        {
            if (requestPayload < 2)
                return Verdict::answers;

            if (replyPayload < 2)
                return Verdict::stale;

            if (! has (2))
                return Verdict::unknown;

            const auto asked = juce::ByteOrder::bigEndianShort (request + C_payloadOffset);
            const auto answered = juce::ByteOrder::bigEndianShort (reply + C_payloadOffset);
            return answered == (asked | 0x8000) || (asked >= 0x8200 && answered == asked + 1) ? Verdict::answers : Verdict::stale;
        }

        // A DSP read's reply carries the address read (the write flag aside); a write's is bare.
        constexpr juce::uint32 addressSize = 14;

        if (requestPayload != addressSize)
            return Verdict::answers;

        if (replyPayload < addressSize)
            return Verdict::stale;

        if (! has (addressSize))
            return Verdict::unknown;

        return std::memcmp (request + C_payloadOffset, reply + C_payloadOffset, 9) == 0
                       && (juce::ByteOrder::bigEndianShort (request + C_payloadOffset + 9) & 0x7FFF) == (juce::ByteOrder::bigEndianShort (reply + C_payloadOffset + 9) & 0x7FFF)
                       && std::memcmp (request + C_payloadOffset + 11, reply + C_payloadOffset + 11, 3) == 0
                   ? Verdict::answers : Verdict::stale;
    }
}

void XPelorandService::XforgetRefusalOf (XDeviceID* device)
{
    if (device != nullptr && tcpClient != nullptr)
        tcpClient->XforgetRefusal (device->deviceIPString, plan.unitTCPPort);
}

void XPelorandService::XholdSendsTo (juce::uint64 deviceID, bool held)
{
    const juce::ScopedLock lock (heldLock);

    if (held)
        heldDeviceIDs.insert (deviceID);
    else
        heldDeviceIDs.erase (deviceID);
}

bool XPelorandService::XareSendsHeldTo (juce::uint64 deviceID) const
{
    const juce::ScopedLock lock (heldLock);
    return heldDeviceIDs.count (deviceID) != 0;
}

bool XPelorandService::xsendsHeld (const XDeviceID* device, const juce::String& what) const
{
    if (device == nullptr || ! XareSendsHeldTo (device->deviceID))
        return false;

    XLogger::Xlog (XLOG_ERROR, "XPelorandService->" + what + ": unit " + juce::String::toHexString ((juce::int64) device->deviceID)
                                   + " is heard from another address than " + device->deviceIPString + " and asked where it is: nothing sent");
    return true;
}

void XPelorandService::XforgiveOldRefusalOf (XDeviceID* device)
{
    if (device != nullptr && tcpClient != nullptr)
        tcpClient->XforgetRefusal (device->deviceIPString, plan.unitTCPPort, juce::jmax (1, plan.refusalForgivenAfterMs));
}

int XPelorandService::xreplyWaitMs (const XPelorandMessage& request, juce::uint32 total, ReplyWait wait) const
{
    if (wait == ReplyWait::segment)
        return juce::jmin (plan.segmentReplyWaitMs, plan.replyBudgetMs);

    // A DSP exchange waits a budget of its own: a control's value is no use minutes later.
    const auto* frame = request.XgetBuffer();
    const bool dsp = frame != nullptr && total > (juce::uint32) XPelorandFrame::C_payloadTypeOffset
                  && frame[XPelorandFrame::C_payloadTypeOffset] == PELORAND_PAYLOAD_DSP;
    return dsp ? juce::jmin (plan.valueReplyWaitMs, plan.replyBudgetMs) : -1;
}

bool XPelorandService::xexchange (const juce::String& name, XDeviceID* device, XPelorandMessage& request, juce::uint32 total,
                                  unsigned char* reply, juce::uint32 replyLength, const juce::String& writeFailure, ReplyWait wait)
{
    const auto prefix = "XPelorandService->" + name + ": ";

    if (xsendsHeld (device, name))
        return false;

    const auto unitText = " (unit " + device->deviceIPString + ", " + juce::String::toHexString ((juce::int64) device->deviceID) + ")";
    ++exchangesInFlight;
    const juce::ScopeGuard done { [this] { --exchangesInFlight; } };
    const auto* frame = request.XgetBuffer();
    const int waitMs = xreplyWaitMs (request, total, wait);

    // Sends the request and checks the reply's frame: the result code, or -1 on failure.
    const auto attempt = [&]() -> int
    {
        if (tcpClient == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, prefix + writeFailure + unitText);
            return -1;
        }

        // Bytes left from an earlier exchange (a reply sent twice) are dropped first, and
        // exactly one frame is read; a frame that answers something else (a copy that came
        // after the drain) is read away and the reply awaited behind it.
        const int received = tcpClient->XsendMessageAndGetReply (device->deviceIPString, plan.unitTCPPort, true, frame, total, reply,
                                                                 replyLength, true, false, 0, pelorandFrameSize, waitMs,
                                                                 [&] (const unsigned char* bytes, unsigned int count)
                                                                 { return answersRequest (frame, total, bytes, count); });

        if (received <= 0)
        {
            XLogger::Xlog (XLOG_ERROR, prefix + writeFailure + unitText);
            return -1;
        }

        // The whole frame must have arrived, not only as much as the buffer holds.
        const auto announced = received > 17 ? XPelorandFrame::XannouncedLength (reply, (juce::uint32) received) : 0u;

        if (received <= 17 || replyLength <= 19 || announced + 2 > replyLength || announced + 2 > (juce::uint32) received
            || ! XPelorandMessage::XvalidateMessageCRC (reply, (juce::uint32) received))
        {
            XLogger::Xlog (XLOG_ERROR, prefix + "Error in message length:" + juce::String (announced) + " Larger than available buffer:"
                                           + juce::String (replyLength) + " Or wrong CRC code" + unitText);
            return -1;
        }

        if (answersRequest (frame, total, reply, (juce::uint32) received) != XTCPClient::FrameVerdict::answers)
        {
            XLogger::Xlog (XLOG_ERROR, prefix + "Reply does not answer the request" + unitText);
            return -1;
        }

        return reply[XPelorandFrame::C_resultOffset];
    };

    const auto busyPause = [&]
    {
        XLogger::Xlog (XLOG_WARNING, prefix + "Device Busy waiting to retry" + unitText);

        // A thread asked to exit does not wait out the pause.
        for (int waited = 0; waited < plan.busyWaitMs && ! juce::Thread::currentThreadShouldExit(); waited += XTCPClient::C_pollStepMs)
            juce::Thread::sleep (juce::jmin (XTCPClient::C_pollStepMs, plan.busyWaitMs - waited));
    };

    for (int round = 0; round <= C_busyRetries; ++round)
    {
        const int code = attempt();

        if (code == 0)
            return true;

        if (code < 0)
            return false;

        if (code != XPelorandFrame::C_resultBusy)
        {
            XLogger::Xlog (XLOG_ERROR, prefix + "Error in reply result code :" + juce::String (code) + unitText);
            return false;
        }

        busyPause();
    }

    XLogger::Xlog (XLOG_WARNING, prefix + "Failed after all retry" + unitText);
    return false;
}

bool XPelorandService::xtcpSendCommandAndGetReply (XDeviceID* device, XPelorandMessage& request, XPelorandMessage& reply, ReplyWait wait)
{
    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->xtcpSendCommandAndGetReply: Null device to send to! Operation aborted!");
        return false;
    }

    xstamp (device, request, XPelorandFrame::C_transportTCP);
    request.XupdateMessageLengthAndCRC();
    const auto total = request.XgetFrameSize();

    if (request.XgetBuffer() == nullptr || request.XgetBufferLength() < total)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->xtcpSendCommandAndGetReply: Outgoing message length too large");
        return false;
    }

    return xexchange ("xtcpSendCommandAndGetReply", device, request, total, reply.XgetBuffer(), reply.XgetBufferLength(),
                      "Error writing TCP message to remote. Checking whether need to retry...", wait);
}

bool XPelorandService::xtcpSendCommand (XDeviceID* device, XPelorandMessage& request, ReplyWait wait)
{
    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->xtcpSendCommand: Null device to send to! Operation aborted!");
        return false;
    }

    xstamp (device, request, XPelorandFrame::C_transportTCP);
    request.XupdateMessageLengthAndCRC();
    const auto total = juce::jmin (request.XgetBufferLength(), request.XgetFrameSize());

    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();
    return xexchange ("xtcpSendCommand", device, request, total, reply.XgetBuffer(), reply.XgetBufferLength(),
                      "Error writing TCP message to remote", wait);
}

bool XPelorandService::xtcpSendExtendedMessageCommandAndGetReply (XDeviceID* device, XPelorandMessage& request, XPelorandMessage& reply)
{
    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->xtcpSendExtendedMessageCommandAndGetReply: Null device to send to! Operation aborted!");
        return false;
    }

    xstamp (device, request, XPelorandFrame::C_transportTCP);
    request.XupdateExtendedMessageLengthAndCRC();
    const auto total = request.XgetFrameSize();

    if (request.XgetBuffer() == nullptr || total == 0 || request.XgetBufferLength() < total)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->xtcpSendExtendedMessageCommandAndGetReply: Outgoing message length too large");
        return false;
    }

    return xexchange ("xtcpSendExtendedMessageCommandAndGetReply", device, request, total, reply.XgetBuffer(), reply.XgetBufferLength(),
                      "Error writing TCP message to remote. Checking whether need to retry...", ReplyWait::byFrame);
}

//==============================================================================
bool XPelorandService::xsingleExchange (XDeviceID* device, XPelorandCPUMessage& request, XPelorandMessage& reply, const juce::String& failure)
{
    if (tcpClient != nullptr && xtcpSendCommandAndGetReply (device, request, reply))
        return true;

    XLogger::Xlog (XLOG_ERROR, failure);
    return false;
}

bool XPelorandService::xreadSizeAndHash (XDeviceID* device, juce::uint16 command, juce::uint32& size, juce::String& hash,
                                         const juce::String& failure)
{
    XPelorandCPUCommandMessage request;
    request.XinitializeMessage();
    request.XloadCommand (command, 0, 0);
    XPelorandCPUNetlistInfoMessage reply;
    reply.XinitializeMessage();

    if (! xsingleExchange (device, request, reply, failure))
        return false;

    size = reply.XgetPayload().XgetUInt32 (XPelorandCPUNetlistInfoPayload::C_sizeOffset);
    hash = reply.XgetPayload().XgetText (XPelorandCPUNetlistInfoPayload::C_hashOffset, XPelorandCPUNetlistInfoPayload::C_hashWidth);
    return true;
}

bool XPelorandService::xwriteSizeAndHash (XDeviceID* device, juce::uint16 command, juce::uint32 size, const juce::String& hash,
                                          const juce::String& failure)
{
    XPelorandCPUNetlistInfoMessage request;
    request.XinitializeMessage();
    request.XloadCommand (command, 0, 0);
    request.XgetPayload().XsetUInt32 (XPelorandCPUNetlistInfoPayload::C_sizeOffset, size);
    request.XgetPayload().XsetText (XPelorandCPUNetlistInfoPayload::C_hashOffset, XPelorandCPUNetlistInfoPayload::C_hashWidth, hash);
    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();
    return xsingleExchange (device, request, reply, failure);
}

bool XPelorandService::XsendNetlistInfoRequest (XDeviceID* device, juce::uint32& size, juce::String& hash)
{
    return xreadSizeAndHash (device, PELORAND_CPU_NETLIST_INFO_READ, size, hash,
                             "XPelorandService->XsendNetlistInfoRequest: Error sending Netlist Info Request to device!");
}

bool XPelorandService::XsendSchematicInfoRequest (XDeviceID* device, juce::uint32& size, juce::String& hash)
{
    return xreadSizeAndHash (device, PELORAND_CPU_SCHEMATIC_INFO_READ, size, hash,
                             "XPelorandService->XsendSchematicInfoRequest: Error sending Schematic Info Request to device!");
}

bool XPelorandService::XsendPresetInfoRequest (XDeviceID* device, juce::uint8* enables, juce::String* names, juce::String* hashes)
{
    XPelorandCPUPresetInfoMultiRequestMessage request;
    request.XinitializeMessage();
    XPelorandCPUPresetInfoMultiResponseMessage reply;
    reply.XinitializeMessage();

    for (juce::uint16 start = 0; start < XPelorandCPUPresetInfoMultiMessage::C_presetCount; start += 10)
    {
        request.XloadMultiCommand (start);

        if (tcpClient == nullptr || ! xtcpSendCommandAndGetReply (device, request, reply))
        {
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendPresetInfoRequest: Error sending Preset Info Request to device!");
            return false;
        }

        reply.XreadPresetInfo (start, enables, names, hashes);
    }

    return true;
}

bool XPelorandService::XreadFileInfoFromDevice (XDeviceID* device, const juce::String& path, juce::String& hash, juce::uint32& size)
{
    XPelorandCPUFileInfoReadMessage request;
    request.XinitializeMessage();
    request.XloadCommand (PELORAND_CPU_FILE_INFO_READ, 0, 0);
    request.XgetPayload().XsetText (0, XPelorandCPUFileInfoReadPayload::C_pathWidth, path);
    XPelorandCPUFileInfoMessage reply;
    reply.XinitializeMessage();

    if (! xsingleExchange (device, request, reply, "XPelorandService->XreadFileInfoFromDevice: Error sending File Info Request to device!"))
        return false;

    hash = reply.XgetPayload().XgetText (XPelorandCPUFileInfoPayload::C_hashOffset, XPelorandCPUFileInfoPayload::C_hashWidth);
    size = reply.XgetPayload().XgetUInt32 (XPelorandCPUFileInfoPayload::C_sizeOffset);
    return true;
}

bool XPelorandService::XreadDeviceRTClock (XDeviceID* device, juce::String& clock)
{
    XPelorandCPUCommandMessage request;
    request.XinitializeMessage();
    request.XloadCommand (PELORAND_CPU_RTC_READ, 0, 0);
    XPelorandCPURTCMessage reply;
    reply.XinitializeMessage();

    if (! xsingleExchange (device, request, reply, "XPelorandService->XreadDeviceRTClock: Error sending read RTC Request to device!"))
        return false;

    clock = reply.XgetPayload().XgetText (0, XPelorandCPURTCPayload::C_clockWidth);
    return true;
}

bool XPelorandService::XloadNetlistInfoToDevice (XDeviceID* device, juce::uint32 size, const juce::String& hash)
{
    return xwriteSizeAndHash (device, PELORAND_CPU_NETLIST_INFO_WRITE, size, hash,
                              "XPelorandService->XloadNetlistInfoToDevice: Error sending Netlist Info Load Request to device!");
}

bool XPelorandService::XloadSchematicInfoToDevice (XDeviceID* device, juce::uint32 size, const juce::String& hash)
{
    return xwriteSizeAndHash (device, PELORAND_CPU_SCHEMATIC_INFO_WRITE, size, hash,
                              "XPelorandService->XloadSchematicInfoToDevice: Error sending Schematic Info Load Request to device!");
}

bool XPelorandService::xsendBareCommand (XDeviceID* device, juce::uint16 command, const juce::String& failure)
{
    XPelorandCPUCommandMessage request, reply;
    request.XinitializeMessage();
    request.XloadCommand (command, 0, 0);
    reply.XinitializeMessage();
    return xsingleExchange (device, request, reply, failure);
}

bool XPelorandService::XsendDeviceNetlistRunRequest (XDeviceID* device)
{
    return xsendBareCommand (device, PELORAND_CPU_NETLIST_RUN, "XPelorandService->XsendDeviceNetlistRunRequest: Error sending netlist run command to device");
}

bool XPelorandService::XsendDeviceNameChangeRequest (XDeviceID* device, const juce::String& name)
{
    // The unit's field would keep only the name's start: two names could become one on the site.
    if (juce::String refusal; ! XNameByteLimit::Xcheck (name, XPelorandCPUDeviceNamePayload::C_nameWidth, refusal))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendDeviceNameChangeRequest: not sent: " + refusal);
        return false;
    }

    XPelorandCPUDeviceNameMessage request;
    request.XinitializeMessage();
    request.XloadCommand (PELORAND_CPU_RENAME, 0, 0);
    request.XgetPayload().XsetText (0, XPelorandCPUDeviceNamePayload::C_nameWidth, name);
    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();
    return xsingleExchange (device, request, reply, "XPelorandService->XsendDeviceNameChangeRequest: Error sending TCP name change message to device!");
}

bool XPelorandService::XsendDeviceSiteManagerClearConfigRequest (XDeviceID* device)
{
    return xsendBareCommand (device, PELORAND_CPU_SITE_MASTER_CLEAR,
                             "XPelorandService->XsendDeviceSiteManagerClearConfigRequest: Error sending Site Manager Config clear command to device");
}

bool XPelorandService::XsendDeviceSiteManagerConfigReloadRequest (XDeviceID* device)
{
    return xsendBareCommand (device, PELORAND_CPU_SITE_MASTER_RELOAD,
                             "XPelorandService->XsendDeviceSiteManagerConfigReloadRequest: Error sending Site Manager Config Reload command to device");
}

bool XPelorandService::XloadPresetMaskToDevice (XDeviceID* device, const juce::uint8* mask, int count)
{
    XPelorandCPUPresetEnableMaskMessage request;
    request.XinitializeMessage();
    request.XloadCommand (PELORAND_CPU_PRESET_ENABLE_MASK, 0, 0);
    request.XgetPayload().XsetBytes (0, mask, (juce::uint32) juce::jlimit (0, 70, count));
    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();
    return xsingleExchange (device, request, reply, "XPelorandService->XloadPresetMaskToDevice: Error writing Preset mask to device!");
}

bool XPelorandService::xtcpSendSimpleCPUActionCommandMessage (XDeviceID* device, juce::uint16 command, juce::uint8 action)
{
    XPelorandCPUActionMessage request;
    request.XinitializeMessage();
    request.XloadCommand (command, 0, 0);
    request.XgetPayload().XsetByte (0, action);
    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();
    return xsingleExchange (device, request, reply, "XPelorandService->xtcpSendSimpleCPUActionCommandMessage: Error sending TCP action message to device! Command:"
                                                        + juce::String::formatted ("0x%4x", (unsigned int) command));
}

bool XPelorandService::XsendRemoteResetRequest (XDeviceID* device, bool alsoByUDP)
{
    XPelorandCPUCommandMessage request;
    request.XinitializeMessage();
    request.XloadCommand (PELORAND_CPU_RESET, 0, 0);
    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();
    bool failed = false;

    if (tcpClient == nullptr || ! xtcpSendCommandAndGetReply (device, request, reply))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendRemoteResetRequest: Error sending TCP remote reset message to device!");
        failed = true;
    }

    // The datagram goes out even when the TCP attempt failed.
    if (alsoByUDP && (udpClient == nullptr || ! xudpSendCommandToAllInterfaces (device, request)))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendRemoteResetRequest: Error sending UDP remote reset message to device!");
        failed = true;
    }

    return ! failed;
}

//==============================================================================
bool XPelorandService::xloadPCData (XDeviceID* device, juce::uint16 command, const juce::String& name, const void* data,
                                    juce::uint32 size, const juce::String& failure)
{
    juce::HeapBlock<unsigned char> buffer ((size_t) size + 100, true);
    XPelorandCPUPCDataLoadMessage request;
    request.XinitializeMessage (buffer.get(), size + 100);
    request.XloadCommand (command, 0, 0);
    request.XloadData (name, data, size);
    XPelorandCPUCommandMessage reply;
    reply.XinitializeMessage();

    if (tcpClient != nullptr && xtcpSendExtendedMessageCommandAndGetReply (device, request, reply))
        return true;

    XLogger::Xlog (XLOG_ERROR, failure);
    return false;
}

bool XPelorandService::XloadPCPanelConfigToDevice (XDeviceID* device, const juce::String& name, const void* data, juce::uint32 size)
{
    return xloadPCData (device, PELORAND_CPU_PC_PANEL_CONFIG, name, data, size,
                        "XPelorandService->XloadPCPanelConfigToDevice: Error sending Panel Config Load Request to device!");
}

bool XPelorandService::XloadAndroidFirmwareToDevice (XDeviceID* device, const void* data, juce::uint32 size)
{
    return xloadPCData (device, PELORAND_CPU_PC_PANEL_FIRMWARE, "AndroidApp.zip", data, size,
                        "XPelorandService->XloadAndroidFirmwareToDevice: Error sending Android Firmware upgrade Request to device!");
}

bool XPelorandService::XsendDeviceFirmwareUpgradeRunRequest (XDeviceID* device)
{
    // The unit restarts into the upgrade: the command goes out without waiting for a reply.
    XPelorandCPUCommandMessage request;
    request.XinitializeMessage();
    request.XloadCommand (PELORAND_CPU_FIRMWARE_RUN, 0, 0);

    if (device != nullptr && tcpClient != nullptr && ! xsendsHeld (device, "XsendDeviceFirmwareUpgradeRunRequest"))
    {
        xstamp (device, request, XPelorandFrame::C_transportTCP);
        request.XupdateMessageLengthAndCRC();
        const auto total = juce::jmin (request.XgetBufferLength(), request.XgetFrameSize());

        if (tcpClient->XsendMessage (device->deviceIPString, plan.unitTCPPort, true, request.XgetBuffer(), total))
            return true;

        XLogger::Xlog (XLOG_ERROR, "XPelorandService->xtcpSendCommand: Error writing TCP message with NO reply to remote");
    }

    XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendDeviceFirmwareUpgradeRunRequest: Error sending firmware upgrade run command to device");
    return false;
}

bool XPelorandService::XloadPCImageFileToDevice (XDeviceID* device, const juce::String& name, const void* data, juce::uint32 size)
{
    return xloadPCData (device, PELORAND_CPU_PC_IMAGE_FILE, name, data, size,
                        "XPelorandService->XloadPCImageFileToDevice: Error sending Image Load Request to device!");
}
