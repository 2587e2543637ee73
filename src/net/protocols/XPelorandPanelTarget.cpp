#include "net/protocols/XPelorandService.h"

#include "ids/XDSPQueltoParameterID.h"
#include "ids/XDeviceID.h"
#include "net/XTCPProcessor.h"
#include "net/XTCPServer.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <regex>

// The PC-panel role: units address this PC as a Pelorand panel over TCP.

const juce::String XPelorandService::C_receivingBulkLoadFileName[PELORAND_BULK_KIND_COUNT] = {
    "TempNetlistReceiveBuffer", "TempSchematicReceiveBuffer", "TempDigitalUpgradeReceiveBuffer",
    "TempPresetReceiveBuffer", "TempFileReceiveBuffer", "TempPanelMiniReceiveBuffer"
};

namespace XPelorandPanelTargetDetail
{
    constexpr unsigned char unexpectedStep = 0x83, alreadyReceiving = 0x85, notReceiving = 0x86, fileFailed = 0x87,
                            outOfSequence = 0x88, oldFileFailed = 0x89, unexpectedPayload = 0x82;

    /** The bulk-load commands: start, segment, end of each kind. */
    constexpr juce::uint16 bulkCommands[PELORAND_BULK_KIND_COUNT][3] = {
        { 20, 22, 24 }, { 28, 30, 32 }, { 34, 36, 38 }, { 44, 46, 48 }, { 61, 63, 65 }, { 57, 51, 59 }
    };

    /** The largest segment a unit sends of each kind (firmware: a zipped package's). */
    constexpr juce::uint32 maximumSegment[PELORAND_BULK_KIND_COUNT] = { 1024, 512, 4096, 512, 4096, 1024 };

    /** Segment numbers are 16-bit, so a load has at most this many. */
    constexpr juce::uint32 maximumSegments = 65536;

    bool findBulkStep (juce::uint16 command, XPelorandBulkLoadType& kind, XPelorandBulkLoadAction& action)
    {
        for (int k = 0; k < PELORAND_BULK_KIND_COUNT; ++k)
            for (int a = 0; a < 3; ++a)
                if (bulkCommands[k][a] == command)
                {
                    kind = (XPelorandBulkLoadType) k;
                    action = (XPelorandBulkLoadAction) a;
                    return true;
                }

        return false;
    }

    juce::File settingsFile (const juce::String& name)
    {
        return juce::File (XSystemSetting::C_Singleton.appDataFolder + "/" + name);
    }

    /** A panel image from a unit is stored under the name units give panel images,
        "PanelImage_" and its number (with an extension of up to four letters or digits), so
        that it can never replace another file of the settings folder (Settings.xml, the device
        list, the receive buffers). */
    bool isPanelImageName (const juce::String& name)
    {
        static const std::regex form ("PanelImage_[0-9]{1,5}(\\.[A-Za-z0-9]{1,4})?");
        return name.length() <= (int) XPelorandCPUPCDataLoadPayload::C_nameWidth && std::regex_match (name.toStdString(), form);
    }
}

bool XPelorandService::XenablePCPanelRole (int& port)
{
    if (tcpServer != nullptr)
    {
        if (pcPanelRole)
        {
            port = tcpServer->XgetPort();
            return true;
        }

        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XenablePCPanelRole: The role's last server has not ended yet. The PC panel role stays off");
        return false;
    }

    // A panel without an identity could neither announce itself nor sign its replies.
    if (systemDevice == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XenablePCPanelRole: No system device. The PC panel role stays off");
        return false;
    }

    bool ok = false;
    auto server = std::make_unique<XTCPServer> (port, XNetworkProtocol::Pelorand, ok);

    if (! ok)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XenablePCPanelRole: Cannot listen on port " + juce::String (port)
                                       + ". The PC panel role stays off");
        return false;
    }

    server->XaddServerListener (this);
    port = server->XgetPort();
    server->startThread();
    tcpServer = std::move (server);
    pcPanelRole = true;
    heartbeatEnabled = pcPanelRole && deviceInfoReplyEnabled;
    announceRequested = true;
    return true;
}

void XPelorandService::XdisablePCPanelRole()
{
    heartbeatEnabled = false;
    xclosePanelServer();
}

void XPelorandService::xclosePanelServer()
{
    pcPanelRole = false;

    if (tcpServer == nullptr)
        return;

    // The server's thread and its connections' threads end before the server goes; closing a
    // connection abandons the load it began.
    tcpServer->XstopServer();

    if (XNetworkUtility::XstopThread (*tcpServer, 120000))
    {
        tcpServer->XremoveServerListener (this);
        tcpServer.reset();
    }
}

bool XPelorandService::XswitchPCPanelRole (bool on, juce::Array<int>& failedPorts)
{
    auto* service = C_Singleton.load();

    if (service == nullptr)
        return true;

    if (! on)
    {
        service->XdisablePCPanelRole();
        return true;
    }

    int port = service->plan.unitTCPPort;

    if (service->XenablePCPanelRole (port))
        return true;

    failedPorts.addIfNotAlreadyThere (service->plan.unitTCPPort);
    return false;
}

bool XPelorandService::XisReceivingBulkLoad (XPelorandBulkLoadType kind) const
{
    const juce::ScopedLock lock (bulkLock);
    return kind >= 0 && kind < PELORAND_BULK_KIND_COUNT && receiving[kind];
}

void XPelorandService::XtcpConnectionCreatedHandler (XTCPProcessor* processor, int)
{
    // Connections get numbers, so that a bulk load stays with the connection that began it.
    if (processor != nullptr)
        processor->connectionID = nextConnectionID.fetch_add (1);
}

void XPelorandService::XtcpConnectionRemovedHandler (XTCPProcessor* processor, int)
{
    if (processor == nullptr)
        return;

    const juce::ScopedLock lock (bulkLock);

    for (int kind = 0; kind < PELORAND_BULK_KIND_COUNT; ++kind)
    {
        if (receiving[kind] && receivingConnection[kind] == processor->connectionID.load())
        {
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->XtcpConnectionRemovedHandler: Connection closed during the load into "
                                           + C_receivingBulkLoadFileName[kind] + ". Load abandoned");
            receiving[kind] = false;
            expectedSequence[kind] = 0;
            receiveStreams[kind].reset();
        }
    }
}

//==============================================================================
void XPelorandService::xfinishReply (XPelorandMessage& message, const unsigned char* request, juce::uint8 result,
                                     juce::MemoryBlock& reply, unsigned int& replyLength) const
{
    message.XsetResultCode (result);
    message.XsetDestination (request + XPelorandFrame::C_sourceOffset);
    message.XsetSource (XPelorandMessage::C_systemDevice != nullptr ? XPelorandMessage::C_systemDevice->deviceMac : nullptr);
    message.XsetTransport (XPelorandFrame::C_transportTCP);

    if (! message.XupdateMessageLengthAndCRC())
    {
        replyLength = 0;
        return;
    }

    const auto size = message.XgetFrameSize();

    if (reply.getSize() < size)
        reply.setSize (size);

    reply.copyFrom (message.XgetBuffer(), 0, size);
    replyLength = size;
}

void XPelorandService::XtcpMessageHandler (int connectionID, juce::MemoryBlock& requestBlock, unsigned int length,
                                           juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char* result)
{
    using namespace XPelorandPanelTargetDetail;

    auto* request = static_cast<unsigned char*> (requestBlock.getData());
    const auto frameSize = (juce::uint32) juce::jmin ((size_t) length + 2, requestBlock.getSize());
    unsigned int written = 0;
    unsigned char outcome = 0;

    if (frameSize < (juce::uint32) XPelorandFrame::C_overhead)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XtcpMessageHandler: Message of " + juce::String (frameSize) + " bytes is too short. Skipping");
        outcome = unexpectedPayload;
    }
    else
    {
        const auto type = request[XPelorandFrame::C_payloadTypeOffset];

        switch (type)
        {
            case PELORAND_PAYLOAD_DSP:
            case PELORAND_PAYLOAD_DSP_MULTI_WRITE:
            {
                // The answer carries the address of the value taken (an empty one when none was).
                XPelorandDSPReadMessage answer;
                answer.XinitializeMessage();

                if (type == PELORAND_PAYLOAD_DSP_MULTI_WRITE)
                {
                    xreportDSPMultiWrite (request, frameSize, &answer);
                }
                else
                {
                    XPelorandDSPWriteMessage message;
                    message.XinitializeMessage (request, frameSize);
                    XDSPQueltoParameterID parameter;
                    juce::int32 value = 0;

                    if (! message.XreadDSPParameter (parameter, value))
                    {
                        XLogger::Xlog (XLOG_ERROR, "XPelorandService->XtcpMessageHandler: DSP write of " + juce::String (frameSize)
                                                       + " bytes is too short. Skipping");
                        break;
                    }

                    const auto deviceID = XPelorandMessage::XgetDeviceID (request, frameSize);
                    dspListeners.Xcall ([&] (XPelorandDSPServiceListener& l) { l.XDSPPelorandDataUpdated (deviceID, &parameter, value); });
                    answer.XgetPayload().XloadDSPParameter (parameter);
                }

                xfinishReply (answer, request, 0, reply, written);
                break;
            }

            case PELORAND_PAYLOAD_CPU:
                outcome = xhandleTCPCPUMessage (connectionID, request, frameSize, reply, written);
                break;

            case PELORAND_PAYLOAD_PC_DATA:
                outcome = xhandleTCPPCConfigMessage (request, frameSize, reply, written);
                break;

            default:
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->XtcpMessageHandler: Unexpected Payload :" + juce::String ((int) type));
                outcome = unexpectedPayload;
                break;
        }
    }

    if (replyLength != nullptr)
        *replyLength = written;

    if (result != nullptr)
        *result = outcome;

}

unsigned char XPelorandService::xhandleTCPCPUMessage (int connectionID, unsigned char* request, juce::uint32 frameSize,
                                                      juce::MemoryBlock& reply, unsigned int& replyLength)
{
    using namespace XPelorandPanelTargetDetail;

    const auto command = XPelorandCPUMessage::XgetCPUCommand (request, frameSize);
    const auto requestLength = frameSize - 2;
    juce::uint16 item = 0;

    if (requestLength > 20)
        item = juce::ByteOrder::bigEndianShort (request + 21);
    else
        XLogger::Xlog (XLOG_ERROR, "XPelorandCPUMessage->XgetCPUPresetNumber: Message length too short %" + juce::String (requestLength));

    const auto sequence = XPelorandCPUMessage::XgetCPUPayloadSequence (request, frameSize);

    const auto answer = [&] (juce::uint16 replyCommand, unsigned char code)
    {
        XPelorandCPUCommandMessage message;
        message.XinitializeMessage();
        message.XloadCommand (replyCommand, item, sequence);
        xfinishReply (message, request, code, reply, replyLength);
        return code;
    };

    XPelorandBulkLoadType kind {};
    XPelorandBulkLoadAction action {};

    if (findBulkStep (command, kind, action))
        return answer ((juce::uint16) (command + PELORAND_CPU_REPLY), xhandleBulkDataLoadMessage (kind, action, request, frameSize, connectionID));

    switch (command)
    {
        case PELORAND_CPU_RESET:
        case PELORAND_CPU_TCP_TEST:
            return answer (PELORAND_CPU_RESET_REPLY, 0);

        case PELORAND_CPU_RENAME:
        {
            XPelorandCPUDeviceNameMessage message;
            message.XinitializeMessage (request, frameSize);

            // Units rename the PC on connections of their own, each on its own thread.
            if (systemDevice != nullptr)
            {
                const juce::ScopedLock lock (renameLock);
                systemDevice->deviceName = message.XgetPayload().XgetText (0, XPelorandCPUDeviceNamePayload::C_nameWidth);
                XSystemSetting::XsaveSystemDeviceXML();
            }

            return answer (PELORAND_CPU_RENAME_REPLY, 0);
        }

        case PELORAND_CPU_FLASH:
        {
            XPelorandCPUActionMessage message;
            message.XinitializeMessage (request, frameSize);
            const bool flash = message.XgetPayload().XgetByte (0) == 1;
            deviceListeners.Xcall ([&] (XPelorandDeviceServiceListener& l) { l.XDeviceFlashActionReceived (flash); });
            return answer (PELORAND_CPU_FLASH_REPLY, 0);
        }

        default:
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleTCPCPUMessage: Unexpected CPU command received :"
                                           + juce::String::formatted ("0x%4x", (unsigned int) command));
            return unexpectedStep;
    }
}

unsigned char XPelorandService::xhandleBulkDataLoadMessage (XPelorandBulkLoadType kind, XPelorandBulkLoadAction action,
                                                            const unsigned char* request, juce::uint32 frameSize, int connectionID)
{
    using namespace XPelorandPanelTargetDetail;

    const juce::ScopedLock lock (bulkLock);
    // A load belongs to the connection that began it; to every other one it is not in progress.
    const bool mine = receiving[kind] && receivingConnection[kind] == connectionID;

    const auto abandon = [&]
    {
        receiving[kind] = false;
        expectedSequence[kind] = 0;
        receiveStreams[kind].reset();
    };

    switch (action)
    {
        case PELORAND_BULK_START:
        {
            if (receiving[kind])
                return alreadyReceiving;

            receiving[kind] = true;
            receivingConnection[kind] = connectionID;
            expectedSequence[kind] = 0;
            receivedSegments[kind] = 0;
            const auto file = settingsFile (C_receivingBulkLoadFileName[kind]);

            if (file.existsAsFile() && ! file.deleteFile())
            {
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleBulkDataLoadMessage: Error deleting old temp file :" + file.getFullPathName());
                abandon();
                return fileFailed;
            }

            auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);

            if (stream->failedToOpen() || stream->getStatus().failed())
            {
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleBulkDataLoadMessage: Error opening temp file :" + file.getFullPathName());
                abandon();
                return fileFailed;
            }

            receiveStreams[kind] = std::move (stream);
            return 0;
        }

        case PELORAND_BULK_SEGMENT:
        {
            if (! mine)
                return notReceiving;

            if (receiveStreams[kind] == nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleBulkDataLoadMessage: No temp file stream for " + C_receivingBulkLoadFileName[kind]);
                abandon();
                return fileFailed;
            }

            // The segment is what the frame holds behind the CPU header.
            const auto length = XPelorandFrame::XannouncedLength (request, frameSize);
            const auto size = length > 24 ? length - 24 : 0u;
            const auto sequence = XPelorandCPUMessage::XgetCPUPayloadSequence (request, frameSize);

            // A load holds what its 65,536 segments of the kind's size can: one that goes on beyond
            // them is abandoned, its file removed.
            if (receivedSegments[kind] >= maximumSegments)
            {
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleBulkDataLoadMessage: More than " + juce::String (maximumSegments)
                                               + " segments for " + C_receivingBulkLoadFileName[kind] + ". Load abandoned");
                abandon();
                settingsFile (C_receivingBulkLoadFileName[kind]).deleteFile();
                return outOfSequence;
            }

            if (sequence == expectedSequence[kind] && size > 0 && size <= maximumSegment[kind] && (juce::uint64) 25 + size <= frameSize)
            {
                if (! receiveStreams[kind]->write (request + 25, size))
                {
                    XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleBulkDataLoadMessage: Error writing temp file " + C_receivingBulkLoadFileName[kind]);
                    abandon();
                    return fileFailed;
                }

                ++expectedSequence[kind];
                ++receivedSegments[kind];
                return 0;
            }

            XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleBulkDataLoadMessage: Invalid sequence with size:" + juce::String (size)
                                           + " Expecting sequence:" + juce::String (expectedSequence[kind]) + " Got sequence:" + juce::String (sequence));
            return outOfSequence;
        }

        case PELORAND_BULK_END:
            if (! mine)
                return notReceiving;

            receiving[kind] = false;
            expectedSequence[kind] = 0;
            receiveStreams[kind].reset();
            return 0;

        default:
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleBulkDataLoadMessage: Unexpected Action :" + juce::String ((int) action));
            return unexpectedStep;
    }
}

unsigned char XPelorandService::xhandleTCPPCConfigMessage (unsigned char* request, juce::uint32 frameSize, juce::MemoryBlock& reply,
                                                           unsigned int& replyLength)
{
    using namespace XPelorandPanelTargetDetail;

    const auto command = XPelorandCPUMessage::XgetCPUCommand (request, frameSize);
    juce::String storedName, removeText;
    juce::uint16 replyCommand = 0;
    bool firmware = false;

    switch (command)
    {
        case PELORAND_CPU_PC_PANEL_CONFIG:
            storedName = "ControlPanelConfig.xml";
            removeText = "XPelorandService::xhandleTCPPCConfigMessage: error removing old config File:";
            break;

        case PELORAND_CPU_PC_IMAGE_FILE:
            removeText = "XPelorandService::xhandleTCPPCConfigMessage: error removing old iamge File:";
            break;

        case PELORAND_CPU_PC_PANEL_FIRMWARE:
            storedName = "VarnelControlFW.zip";
            removeText = "XPelorandService::xhandleTCPPCConfigMessage: error removing old firmware File:";
            firmware = true;
            break;

        default:
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->xhandleTCPPCConfigMessage: Unexpected CPU command received :"
                                           + juce::String::formatted ("0x%4x", (unsigned int) command));
            return unexpectedStep;
    }

    replyCommand = (juce::uint16) (command + 1);

    XPelorandCPUPCDataLoadMessage message;
    message.XinitializeMessage (request, frameSize);
    const auto& payload = message.XgetPayload();
    const auto name = payload.XgetText (0, XPelorandCPUPCDataLoadPayload::C_nameWidth);
    const auto size = payload.XgetDataSize();
    const auto* data = payload.XgetData();

    if (storedName.isEmpty())
        storedName = name;

    const auto answer = [&] (unsigned char code)
    {
        XPelorandCPUCommandMessage replyMessage;
        replyMessage.XinitializeMessage();
        replyMessage.XloadCommand (replyCommand, 0, 0);
        xfinishReply (replyMessage, request, code, reply, replyLength);
        return code;
    };

    // The data must be in the frame, and a name from a unit must be a panel image's.
    if (data == nullptr || (command == PELORAND_CPU_PC_IMAGE_FILE && ! isPanelImageName (storedName)))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService::xhandleTCPPCConfigMessage: refused file \"" + XLogger::XoutsideText (name) + "\" of "
                                       + juce::String (size) + " bytes: the name is not a panel image's or the frame does not hold the data");
        return answer (oldFileFailed);
    }

    const auto file = settingsFile (storedName);

    if (file.exists() && (file.isDirectory() || ! file.deleteFile()))
    {
        XLogger::Xlog (XLOG_ERROR, removeText + file.getFileName());
        return answer (oldFileFailed);
    }

    if (! XUtility::XreplaceFileWithData (file, data, size))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandService::xhandleTCPPCConfigMessage: error writing File:" + file.getFileName());
        return answer (fileFailed);
    }

    if (firmware)
        deviceListeners.Xcall ([] (XPelorandDeviceServiceListener& l) { l.XAndroidFirmwareLoadReceived(); });
    else
        deviceListeners.Xcall ([] (XPelorandDeviceServiceListener& l) { l.XConfigReLoadReceived(); });

    return answer (0);
}
