#include "net/protocols/XVarnelService.h"

#include "ids/XVarnelDeviceID.h"
#include "net/XTCPVarnelClient.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

// Commands of one request each on a unit's control or update connection.

namespace XVarnelServiceCommandsDetail
{
    /** The XLoadSteps living on this thread, and the links ended under them. */
    thread_local int loadSteps = 0;
    thread_local int loadLinkEnds = 0;
}

XVarnelService::XLoadSteps::XLoadSteps() { ++XVarnelServiceCommandsDetail::loadSteps; }
XVarnelService::XLoadSteps::~XLoadSteps() { --XVarnelServiceCommandsDetail::loadSteps; }
bool XVarnelService::XLoadSteps::XisActive() { return XVarnelServiceCommandsDetail::loadSteps > 0; }
int XVarnelService::XLoadSteps::XlinkEndsSoFar() { return XVarnelServiceCommandsDetail::loadLinkEnds; }

XVarnelDeviceID* XVarnelService::xunit (XDeviceID* device, const juce::String& nullLine) const
{
    auto* unit = dynamic_cast<XVarnelDeviceID*> (device);

    if (unit == nullptr && nullLine.isNotEmpty())
        XLogger::Xlog (XLOG_ERROR, nullLine);

    return unit;
}

bool XVarnelService::xtcpSendControlCommandAndGetReply (XDeviceID* device, XVarnelMessage& message, juce::MemoryBlock& reply,
                                                        juce::uint32& replyLength, int waitMs)
{
    auto* unit = xunit (device, "XVarnelService::xtcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!");

    if (unit == nullptr)
        return false;

    const auto command = message.XgetCommand();
    const bool valueExchange = command == VARNEL_COMMAND_GET || command == VARNEL_COMMAND_GET_STR || command == VARNEL_COMMAND_SET
                            || command == VARNEL_COMMAND_SET_STR || command == VARNEL_COMMAND_GET_FILE_INFO;

    if (waitMs < 0 && valueExchange && ! XLoadSteps::XisActive())
        waitMs = plan.valueReplyWaitMs;

    juce::uint32 length = 0;
    int received = -1;
    bool endedLink = false;

    // A value exchange counts its turn on the connection against its wait, and its reply is
    // whole within it; a transfer waits its turn and then has the whole budget (one given its
    // own wait, the read of every value, counts its turn as well).
    const auto exchange = [&]
    {
        if (controlPool != nullptr && waitMs >= 0)
            received = controlPool->XsendMessageAndGetReplyWaiting (unit->deviceID, unit->deviceIPString, unit->controlPort, true,
                                                                    message.XgetBuffer(), message.XgetLength(), reply, length,
                                                                    juce::jmin (waitMs, plan.replyBudgetMs), ! valueExchange, &endedLink);
        else if (controlPool != nullptr)
            received = controlPool->XsendMessageAndGetReply (unit->deviceID, unit->deviceIPString, unit->controlPort, true, message.XgetBuffer(),
                                                             message.XgetLength(), reply, length, &endedLink);
    };

    exchange();

    // The unit ended the link after the request was written (it restarted, or the link dropped a
    // segment at the wrong moment): it may have taken the request or not. A load starts again
    // from its first step; a read or a write of values is sent once more, on a new link.
    if (received <= 0 && endedLink)
    {
        if (XLoadSteps::XisActive())
        {
            ++XVarnelServiceCommandsDetail::loadLinkEnds;
        }
        else if (XVarnelMessage::XisRepeatableRequest (message.XgetBuffer(), message.XgetLength()))
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelService->xtcpSendControlCommandAndGetReply: " + unit->deviceIPString + " ("
                                             + juce::String::toHexString ((juce::int64) unit->deviceID) + ") ended the link after "
                                             + XVarnelMessage::XgetCommandWord (command) + ": sent again on a new link");
            exchange();
        }
    }

    if (received <= 0 || XVarnelMessage::XobtainValidateCommandID (reply.getData(), length) != VARNEL_COMMAND_OK)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->xtcpSendControlCommandAndGetReply: No \"Ok\" from " + unit->deviceIPString + " ("
                                       + juce::String::toHexString ((juce::int64) unit->deviceID) + ") to "
                                       + XVarnelMessage::XgetCommandWord (command) + (received <= 0 ? ": no reply" : ""));
        return false;
    }

    replyLength = length;
    return true;
}

bool XVarnelService::xtcpSendControlCommandNoReply (XDeviceID* device, XVarnelMessage& message)
{
    auto* unit = xunit (device, "XVarnelService::xtcpSendControlCommandNoReply: Null device to send to! Operation aborted!");

    if (unit == nullptr)
        return false;

    if (controlPool == nullptr
        || ! controlPool->XsendMessage (unit->deviceID, unit->deviceIPString, unit->controlPort, true, message.XgetBuffer(), message.XgetLength()))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->xtcpSendControlCommandNoReply: Error writing TCP message to remote. Checking whether need to retry...");
        return false;
    }

    return true;
}

bool XVarnelService::xtcpSendUpdateAysncCommand (XDeviceID* device, XVarnelMessage& message)
{
    auto* unit = xunit (device, "XVarnelService::xtcpSendAysncCommand: Null device to send to! Operation aborted!");

    if (unit == nullptr)
        return false;

    if (updatePool == nullptr || unit->deviceID == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::xtcpSendAysncCommand: Error writing TCP async message to remote, null connection or ID");
        return false;
    }

    xcheckAndCreateUpdateTCPConnection (unit->deviceID, unit->deviceIPString, unit->updatePort);
    return updatePool->XsendMessage (unit->deviceID, unit->deviceIPString, unit->updatePort, false, message.XgetBuffer(), message.XgetLength());
}

//==============================================================================
bool XVarnelService::xsendSegments (XDeviceID* device, XVarnelMessage& message, const juce::String& failure)
{
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (message.XgetSegmentCount() > 0 && xtcpSendControlCommandAndGetReply (device, message, reply, replyLength))
        return true;

    XLogger::Xlog (XLOG_ERROR, failure);
    return false;
}

bool XVarnelService::XsendTCPCommand (XDeviceID* device, QueltoVarnelCommandID, const juce::String& target, const juce::String& value)
{
    XVarnelNumericMessage message;
    message.XinitializeMessage (VARNEL_COMMAND_SET);
    message.XaddSegment (VARNEL_COMMAND_SET, target, value);
    return xsendSegments (device, message, "XVarnelService->XsendTCPCommand: Error sending message");
}

bool XVarnelService::XsendTCPStringCommand (XDeviceID* device, QueltoVarnelCommandID command, const juce::String& target, const juce::String& value)
{
    XVarnelStringMessage message;
    message.XinitializeMessage (command);
    message.XaddSegment (command, target, value);
    return xsendSegments (device, message, "XVarnelService->XsendTCPStringCommand: Error sending message");
}

bool XVarnelService::XsendTCPBinaryCommand (XDeviceID* device, QueltoVarnelCommandID command, const juce::String& target,
                                            const void* data, juce::int32 length)
{
    XVarnelBinaryMessage message;
    message.XinitializeMessage (command);
    message.XaddSegment (command, target.toRawUTF8(), (juce::uint32) target.getNumBytesAsUTF8(), data, (juce::uint32) juce::jmax (0, length));
    return xsendSegments (device, message, "XVarnelService->XsendTCPBinaryCommand: Error sending message");
}

bool XVarnelService::XsendTCPStringCommandNoReply (XDeviceID* device, QueltoVarnelCommandID command, const juce::String& target,
                                                   const juce::String& value)
{
    XVarnelStringMessage message;
    message.XinitializeMessage (command);

    if (message.XaddSegment (command, target, value) > 0 && xtcpSendControlCommandNoReply (device, message))
        return true;

    XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendTCPStringCommandNoReply: Error sending message");
    return false;
}

//==============================================================================
bool XVarnelService::XsendDeviceInfoRequest (XDeviceID* device)
{
    auto* unit = xunit (device, "XVarnelService::XsendDeviceInfoRequest: Null device to send to! Operation aborted!");
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    const int received = unit != nullptr && controlPool != nullptr
                             ? controlPool->XsendMessageAndGetReply (unit->deviceID, unit->deviceIPString, unit->controlPort, true,
                                                                     deviceInfoRequestMessage.XgetBuffer(), deviceInfoRequestMessage.XgetLength(),
                                                                     reply, replyLength)
                             : -1;

    // Whatever its command, a reply whose head parses is read as the unit's identity.
    XVarnelStringMessage answer;

    if (received <= 0 || ! answer.XinterpretMessageBuffer (reply.getData(), replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::XsendDeviceInfoRequest: Error getting device info from device");
        return false;
    }

    xhandleDeviceInfoReplyMessage (answer, unit->deviceIPString);
    return true;
}

bool XVarnelService::XsendDeviceFirmwareUpgradeSetRequest (XDeviceID* device, int kind)
{
    if (kind < VARNEL_FW_UPGRADE_FIRST || kind > VARNEL_FW_UPGRADE_LAST)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendDeviceFirmwareUpgradeSetRequest: Error invalid Varnel FW upgrade type");
        return false;
    }

    return XsendTCPStringCommandNoReply (device, VARNEL_COMMAND_SET_STR, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_FIRMWARE_RUN),
                                         juce::String (kind));
}

bool XVarnelService::XsendDeviceFirmwareUpgradeRunRequest (XDeviceID* device)
{
    return XsendTCPStringCommandNoReply (device, VARNEL_COMMAND_RUN, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_FIRMWARE_RUN),
                                         "/root/tmp/Firmware.zip");
}

bool XVarnelService::XsendDevicePowerOnPresetRequest (XDeviceID* device, juce::uint16 preset)
{
    return XsendTCPCommand (device, VARNEL_COMMAND_SET, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_POWER_ON_PRESET), juce::String (preset));
}

bool XVarnelService::XremoveDevicePreset (XDeviceID* device, const juce::Array<juce::uint16>& presets)
{
    XVarnelNumericMessage message;
    message.XinitializeMessage (VARNEL_COMMAND_SET);

    for (auto preset : presets)
    {
        if (message.XaddNumericSystemSegment (VARNEL_COMMAND_SET, VARNEL_TARGET_PRESET_DELETE, preset) == 0)
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelService->XremoveDevicePreset: Error sending message");
            return false;
        }
    }

    // An empty list still asks, with no segment.
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (xtcpSendControlCommandAndGetReply (device, message, reply, replyLength))
        return true;

    XLogger::Xlog (XLOG_ERROR, "XVarnelService->XremoveDevicePreset: Error sending message");
    return false;
}

bool XVarnelService::XsetDeviceConfigInfo (XDeviceID* device, const juce::String& projectID, const juce::String& netlistHash,
                                           juce::uint32 netlistSize, const juce::String& schematicHash, juce::uint32 schematicSize)
{
    XVarnelStringMessage message;
    message.XinitializeMessage (VARNEL_COMMAND_SET_STR);
    const auto add = [&] (QueltoSystemTargetID row, const juce::String& value)
    {
        return message.XaddSegment (VARNEL_COMMAND_SET_STR, XVarnelMessage::XgetSystemTargetString (row), value) > 0;
    };

    if (! (add (VARNEL_TARGET_PROJECT_ID, projectID) && add (VARNEL_TARGET_NETLIST_HASH, netlistHash)
           && add (VARNEL_TARGET_NETLIST_SIZE, juce::String (netlistSize)) && add (VARNEL_TARGET_SCHEMATIC_HASH, schematicHash)
           && add (VARNEL_TARGET_SCHEMATIC_SIZE, juce::String (schematicSize))))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendTCPMultiSegmentStringCommand: Error sending message");
        return false;
    }

    return xsendSegments (device, message, "XVarnelService->XsendTCPMultiSegmentStringCommand: Error sending message");
}

bool XVarnelService::XreadDeviceConfigInfo (XDeviceID* device, juce::String& projectID, juce::String& netlistHash, juce::uint32& netlistSize,
                                            juce::String& schematicHash, juce::uint32& schematicSize)
{
    projectID = netlistHash = schematicHash = {};
    netlistSize = schematicSize = 0;

    if (xunit (device, "XVarnelService::XreadDeviceConfigInfo: Null device to send to! Operation aborted!") == nullptr)
        return false;

    XVarnelStringMessage request;
    request.XinitializeMessage (VARNEL_COMMAND_GET_STR);

    for (auto row : { VARNEL_TARGET_PROJECT_ID, VARNEL_TARGET_NETLIST_HASH, VARNEL_TARGET_NETLIST_SIZE, VARNEL_TARGET_SCHEMATIC_HASH,
                      VARNEL_TARGET_SCHEMATIC_SIZE })
        request.XaddSegment (VARNEL_COMMAND_GET_STR, XVarnelMessage::XgetSystemTargetString (row), "0");

    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (! xtcpSendControlCommandAndGetReply (device, request, reply, replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XreadDeviceConfigInfo: Error writing TCP message to remote. Checking whether need to retry...");
        return false;
    }

    XVarnelStringMessage answer;
    answer.XinterpretMessageBuffer (reply.getData(), replyLength);
    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;

    while (answer.XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        const auto text = data != nullptr ? XUtility::XdecodeUTF8 (data, dataLength) : juce::String();

        switch (XVarnelMessage::XdetermineTargetID (target, targetLength))
        {
            case VARNEL_TARGET_NETLIST_HASH:   netlistHash = text; break;
            case VARNEL_TARGET_NETLIST_SIZE:   netlistSize = (juce::uint32) XUtility::XatollText (text); break;
            case VARNEL_TARGET_SCHEMATIC_HASH: schematicHash = text; break;
            case VARNEL_TARGET_SCHEMATIC_SIZE: schematicSize = (juce::uint32) XUtility::XatollText (text); break;
            case VARNEL_TARGET_PROJECT_ID:     projectID = text; break;
            default: break;
        }
    }

    return true;
}

bool XVarnelService::XreadDeviceRTClock (XDeviceID* device, juce::String& clock)
{
    if (xunit (device, "XVarnelService::XreadDeviceRTClock: Null device to send to! Operation aborted!") == nullptr)
        return false;

    XVarnelStringMessage request;
    request.XinitializeMessage (VARNEL_COMMAND_GET_STR);
    request.XaddSegment (VARNEL_COMMAND_GET_STR, XVarnelMessage::XgetSystemTargetString (VARNEL_TARGET_CLOCK), "0");
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (! xtcpSendControlCommandAndGetReply (device, request, reply, replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XreadDeviceRTClock: Error writing TCP message to remote. Checking whether need to retry...");
        return false;
    }

    XVarnelStringMessage answer;
    answer.XinterpretMessageBuffer (reply.getData(), replyLength);
    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;

    while (answer.XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        if (data != nullptr && XVarnelMessage::XdetermineTargetID (target, targetLength) == VARNEL_TARGET_CLOCK)
        {
            clock = XUtility::XdecodeUTF8 (data, dataLength);
            return true;
        }
    }

    return false;
}

bool XVarnelService::XsendDSPWrite (XDeviceID* device, const juce::String& target, juce::int32 value)
{
    return XsendTCPCommand (device, VARNEL_COMMAND_SET, target, juce::String (value));
}

bool XVarnelService::xreadTarget (XDeviceID* device, XVarnelMessage& request, QueltoVarnelCommandID command, const juce::String& target,
                                  juce::int64 targetHash, const juce::String& nullLine, juce::String& value)
{
    if (xunit (device, nullLine) == nullptr)
        return false;

    request.XinitializeMessage (command);
    request.XaddSegment (command, target, {});
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (! xtcpSendControlCommandAndGetReply (device, request, reply, replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendDSPRead: Error sending message");
        return false;
    }

    const unsigned char* replyTarget = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;

    // Only the answer for the target asked counts; a unit that holds none of it answers a bare
    // "Ok", which still answers the request (the link stays).
    if (! xreadFirstSegment (request, reply, replyLength, replyTarget, targetLength, data, dataLength)
        || XVarnelMessage::XcalculateTargetHash (replyTarget, targetLength) != targetHash)
    {
        const auto* unit = xunit (device, {});
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendDSPRead: The answer of " + unit->deviceIPString + " ("
                                       + juce::String::toHexString ((juce::int64) unit->deviceID) + ") does not begin with the value of "
                                       + XLogger::XoutsideText (target));
        return false;
    }

    value = data != nullptr ? XUtility::XdecodeUTF8 (data, dataLength) : juce::String();
    return true;
}

bool XVarnelService::XsendCTLRead (XDeviceID* device, const juce::String& target, juce::int64 targetHash, juce::String& value)
{
    XVarnelStringMessage request;
    return xreadTarget (device, request, VARNEL_COMMAND_GET_STR, target, targetHash,
                        "XVarnelService::XsendCTLRead: Null device to send to! Operation aborted!", value);
}

bool XVarnelService::XsendDSPRead (XDeviceID* device, const juce::String& target, juce::int64 targetHash, juce::int32& value)
{
    XVarnelNumericMessage request;
    juce::String text;

    if (! xreadTarget (device, request, VARNEL_COMMAND_GET, target, targetHash,
                       "XVarnelService::XsendDSPRead: Null device to send to! Operation aborted!", text))
        return false;

    value = XUtility::XatoiText (text);
    return true;
}

bool XVarnelService::XobtainDSPWriteCommandString (XDeviceID*, const juce::String& target, juce::int32 value, juce::String& text)
{
    XVarnelNumericMessage message;
    message.XinitializeMessage (VARNEL_COMMAND_SET);
    message.XaddSegment (VARNEL_COMMAND_SET, target, juce::String (value));
    text = message.XgetTextWithoutFrame();
    return true;
}

bool XVarnelService::XobtainDSPReadCommandString (XDeviceID*, const juce::String& target, juce::String& text)
{
    XVarnelNumericMessage message;
    message.XinitializeMessage (VARNEL_COMMAND_GET);
    message.XaddSegment (VARNEL_COMMAND_GET, target, {});
    text = message.XgetTextWithoutFrame();
    return true;
}

bool XVarnelService::xsendTargets (XDeviceID* device, QueltoVarnelCommandID command, const juce::StringArray& targets, const juce::String& name)
{
    if (xunit (device, "XVarnelService::" + name + ": Null device to send to! Operation aborted!") == nullptr)
        return false;

    if (targets.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::" + name + ": empty subscription list! Operation aborted!");
        return false;
    }

    // A message holds at most 255 segments: longer lists go in several messages.
    bool sent = true;

    for (int first = 0; first < targets.size(); first += (int) XVarnelMessage::C_maximumSegments)
    {
        XVarnelNumericMessage message;
        message.XinitializeMessage (command);

        for (int i = first; i < juce::jmin (targets.size(), first + (int) XVarnelMessage::C_maximumSegments); ++i)
            message.XaddSegment (command, targets[i], {});

        sent = xtcpSendUpdateAysncCommand (device, message) && sent;
    }

    return sent;
}

bool XVarnelService::XsendDSPSubscriptionMessage (XDeviceID* device, const juce::StringArray& targets)
{
    return xsendTargets (device, VARNEL_COMMAND_SUBSCRIBE, targets, "XsendDSPSubscriptionMessage");
}

bool XVarnelService::XsendDSPUnsubscriptionMessage (XDeviceID* device, const juce::StringArray& targets)
{
    return xsendTargets (device, VARNEL_COMMAND_UNSUBSCRIBE, targets, "XsendDSPUnsubscriptionMessage");
}

//==============================================================================
bool XVarnelService::XdisconnectRemoteDevice (XDeviceID* device, bool releaseControlConnection, bool)
{
    auto* unit = xunit (device, {});

    if (unit == nullptr)
        return false;

    if (releaseControlConnection && controlPool != nullptr)
        controlPool->XreleaseConnection (unit->deviceID, unit->deviceIPString, unit->controlPort);

    if (updatePool != nullptr)
    {
        xunsubscribeAll (*unit);
        updatePool->XreleaseConnection (unit->deviceID, unit->deviceIPString, unit->updatePort);
    }

    return true;
}

void XVarnelService::xunsubscribeAll (XVarnelDeviceID& unit)
{
    if (unit.deviceID == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::xunscribeAllforUpdateTCPConnection: Error writing TCP async message to remote, null connection or ID");
        return;
    }

    if (! updatePool->XcheckTCPConnectionExists (unit.deviceID, unit.deviceIPString, unit.updatePort) || dspListeners.XgetSize() == 0)
        return;

    juce::StringArray targets;

    dspListeners.Xcall ([&] (XVarnelDSPServiceListener& l)
    {
        juce::Array<juce::String*> list;
        l.XObtainStartupSubscriptionList ((juce::int64) unit.deviceID, list);

        for (auto* text : list)
            if (text != nullptr)
                targets.add (*text);
    });

    for (int first = 0; first < targets.size(); first += (int) XVarnelMessage::C_maximumSegments)
    {
        XVarnelNumericMessage message;
        message.XinitializeMessage (VARNEL_COMMAND_UNSUBSCRIBE);

        for (int i = first; i < juce::jmin (targets.size(), first + (int) XVarnelMessage::C_maximumSegments); ++i)
            message.XaddSegment (VARNEL_COMMAND_UNSUBSCRIBE, targets[i], {});

        if (! updatePool->XsendMessage (unit.deviceID, unit.deviceIPString, unit.updatePort, false, message.XgetBuffer(), message.XgetLength()))
            XLogger::Xlog (XLOG_ERROR, "XVarnelService::xunscribeAllforUpdateTCPConnection: Error sending unsubscribe all message");
    }
}

void XVarnelService::XreconnectRemoteDeviceUpdateConnection (XDeviceID* device)
{
    if (auto* unit = xunit (device, {}))
        xcheckAndCreateUpdateTCPConnection (unit->deviceID, unit->deviceIPString, unit->updatePort);
}

void XVarnelService::XreplaceControlConnection (XDeviceID* device)
{
    if (auto* unit = xunit (device, {}); unit != nullptr && controlPool != nullptr)
        controlPool->XreplaceConnection (unit->deviceID, unit->deviceIPString, unit->controlPort);
}
