#include "net/protocols/XVarnelService.h"

#include "ids/XDeviceID.h"
#include "net/XTCPProcessor.h"
#include "net/XTCPServer.h"
#include "net/XTCPVarnelClient.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

// Update connections, what units push on them, and the PC answering as a Varnel unit.

bool XVarnelService::xcheckAndCreateUpdateTCPConnection (juce::uint64 deviceID, const juce::String& IP, int updatePort)
{
    if (deviceID == 0 || updatePool == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::xcheckAndCreateUpdateTCPConnection: Error writing TCP async message to remote, null connection or ID");
        return false;
    }

    // A port the unit has not named yet (its identity is still out) is asked for nothing.
    if (updatePort <= 0 || updatePool->XcheckTCPConnectionExists (deviceID, IP, updatePort))
        return false;

    juce::StringArray targets;

    dspListeners.Xcall ([&] (XVarnelDSPServiceListener& l)
    {
        // Each listener with targets for the unit replaces what an earlier one gave.
        juce::Array<juce::String*> list;
        l.XObtainStartupSubscriptionList ((juce::int64) deviceID, list);

        if (! list.isEmpty())
        {
            targets.clear();

            for (auto* text : list)
                if (text != nullptr)
                    targets.add (*text);
        }
    });

    // Whether this call made the connection: only then does it carry what opens it.
    bool made = false;

    if (targets.isEmpty())
    {
        if (! updatePool->XsendStartupMessage (deviceID, IP, updatePort, keepAliveMessage.XgetBuffer(), keepAliveMessage.XgetLength(), &made))
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelService::xcheckAndCreateUpdateTCPConnection: Error connectin update TCP connection");
            return false;
        }
    }
    else
    {
        // The connection opens with its subscriptions; a list longer than one message holds is
        // split, the first part opening the connection.
        for (int first = 0; first < targets.size(); first += (int) XVarnelMessage::C_maximumSegments)
        {
            XVarnelNumericMessage message;
            message.XinitializeMessage (VARNEL_COMMAND_SUBSCRIBE);

            for (int i = first; i < juce::jmin (targets.size(), first + (int) XVarnelMessage::C_maximumSegments); ++i)
                message.XaddSegment (VARNEL_COMMAND_SUBSCRIBE, targets[i], {});

            const bool sent = first == 0 ? updatePool->XsendStartupMessage (deviceID, IP, updatePort, message.XgetBuffer(), message.XgetLength(), &made)
                                         : updatePool->XsendMessage (deviceID, IP, updatePort, false, message.XgetBuffer(), message.XgetLength());

            if (! sent)
            {
                XLogger::Xlog (XLOG_ERROR, "XVarnelService::xcheckAndCreateUpdateTCPConnection: Error sending initial startup subscription message");
                made = false;
                break;
            }
        }
    }

    // What the unit changed while it had no update connection was pushed to nobody: its
    // listeners may read it now that the subscriptions are out.
    if (made)
        deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XupdateConnectionMade (deviceID); });

    return true;
}

void XVarnelService::XvarnelMessageHandler (juce::uint64 deviceID, const juce::String& IP, int port, juce::MemoryBlock& data, unsigned int length)
{
    length = (unsigned int) juce::jmin ((size_t) length, data.getSize());
    const auto command = XVarnelMessage::XobtainValidateCommandID (data.getData(), length);

    if (command == VARNEL_COMMAND_NONE)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XvarnelMessageHandler: Invalid command. Skipping message");
        return;
    }

    auto message = XVarnelMessage::XcreateMessageForCommand (command);
    const unsigned char* target = nullptr;
    const unsigned char* value = nullptr;
    juce::uint32 targetLength = 0, valueLength = 0;

    switch (command)
    {
        case VARNEL_COMMAND_UPDATE:
        case VARNEL_COMMAND_UPDATE_STR:
        {
            if (! message->XinterpretMessageBuffer (data.getData(), length))
                return;

            deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XDeviceCheckDSPAllowUpdate (deviceID); });

            while (message->XinterpretNextSegment (target, targetLength, value, valueLength))
            {
                const auto key = XVarnelMessage::XcalculateTargetHash (target, targetLength);
                const auto text = value != nullptr ? XUtility::XdecodeUTF8 (value, valueLength) : juce::String();
                dspListeners.Xcall ([&] (XVarnelDSPServiceListener& l) { l.XDSPVarnelDataUpdated ((juce::int64) deviceID, key, text); });
            }

            return;
        }

        case VARNEL_COMMAND_KEEP_ALIVE:
        {
            // Only a unit's answer on its control connection counts.
            if (port != plan.controlPort || ! message->XinterpretMessageBuffer (data.getData(), length))
                return;

            int updatePort = 0;
            juce::uint32 status = 0;
            bool statusSeen = false, updateWanted = false;

            while (message->XinterpretNextSegment (target, targetLength, value, valueLength))
            {
                const auto row = XVarnelMessage::XdetermineTargetID (target, targetLength);
                const auto text = value != nullptr ? XUtility::XdecodeUTF8 (value, valueLength) : juce::String();

                if (row == VARNEL_TARGET_UPDATE_PORT)
                {
                    updatePort = XUtility::XatoiText (text);
                }
                else if (row == VARNEL_TARGET_STATUS)
                {
                    status = (juce::uint32) XUtility::XatollText (text);
                    statusSeen = statusSeen || value != nullptr;
                    updateWanted = (status & 32) == 0 && deviceID != 99;
                }
            }

            // Asked for: a connect that failed before (a lost SYN, the unit's listener not up
            // yet) is tried again now instead of after its refusal's 30 ticks. The answers come
            // every 5 s, so a unit is tried at most once in that time. A host that only claims
            // the unit's ID (its connection made by an identity request) gets none.
            bool recordHere = true;

            if (updateWanted)
                deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { recordHere = recordHere && l.XisUnitRecordAt (deviceID, IP); });

            if (updateWanted && recordHere && updatePort > 0 && updatePool != nullptr)
            {
                updatePool->XforgetRefusal (deviceID, IP, updatePort);
                xcheckAndCreateUpdateTCPConnection (deviceID, IP, updatePort);
            }

            if (statusSeen)
                deviceListeners.Xcall ([&] (XVarnelDeviceServiceListener& l) { l.XupdateDeviceOnlineCount (deviceID, status); });

            return;
        }

        default:
            XLogger::Xlog (XLOG_ERROR, "XVarnelService->XvarnelMessageHandler: Error Invalid message command detected. Command:" + juce::String ((int) command));
            return;
    }
}

//==============================================================================
bool XVarnelService::XenableUnitRole (int& controlPort, int& updatePort, int* failedPort)
{
    if (unitServers[0] != nullptr || unitServers[1] != nullptr)
    {
        if (unitRoleEnabled && unitServers[0] != nullptr && unitServers[1] != nullptr)
        {
            controlPort = unitServers[0]->XgetPort();
            updatePort = unitServers[1]->XgetPort();
            heartbeatActive = unitRoleEnabled && heartbeatAllowed;
            return true;
        }

        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XenableUnitRole: The role's last servers have not ended yet. The unit role stays off");
        return false;
    }

    int* ports[2] = { &controlPort, &updatePort };

    for (int i = 0; i < 2; ++i)
    {
        bool ok = false;
        auto server = std::make_unique<XTCPServer> (*ports[i], XNetworkProtocol::Varnel, ok);

        if (! ok)
        {
            // Half a unit is none: the server already open is closed again.
            XLogger::Xlog (XLOG_ERROR, "XVarnelService->XenableUnitRole: Cannot listen on port " + juce::String (*ports[i])
                                           + ". The unit role stays off");

            if (failedPort != nullptr)
                *failedPort = *ports[i];

            xcloseUnitServers();
            return false;
        }

        server->XaddServerListener (this);
        *ports[i] = server->XgetPort();
        server->startThread();
        unitServers[i] = std::move (server);
    }

    unitRoleUpdatePort = updatePort;
    unitRoleEnabled = true;
    heartbeatActive = unitRoleEnabled && heartbeatAllowed;
    return true;
}

void XVarnelService::XdisableUnitRole()
{
    xsendLastHeartbeat();
    heartbeatAllowed = false;
    xcloseUnitServers();
}

void XVarnelService::xcloseUnitServers()
{
    unitRoleEnabled = false;

    // Every server stops serving before any is waited for; each goes once its thread ended.
    for (auto& server : unitServers)
        if (server != nullptr)
            server->XstopServer();

    for (auto& server : unitServers)
    {
        if (server != nullptr && XNetworkUtility::XstopThread (*server, 120000))
        {
            server->XremoveServerListener (this);
            server.reset();
        }
    }

    unitRoleUpdatePort = -1;
}

bool XVarnelService::XswitchUnitRole (bool on, juce::Array<int>& failedPorts)
{
    auto* service = C_Singleton.load();

    if (service == nullptr)
        return true;

    if (! on)
    {
        service->XdisableUnitRole();
        return true;
    }

    // The PC announces itself as a unit exactly while it plays one.
    service->heartbeatAllowed = true;
    int controlPort = service->plan.controlPort, updatePort = service->plan.updatePort, failed = 0;

    if (service->XenableUnitRole (controlPort, updatePort, &failed))
        return true;

    service->heartbeatAllowed = false;
    failedPorts.addIfNotAlreadyThere (failed != 0 ? failed : service->plan.controlPort);
    return false;
}

bool XVarnelService::xisUpdateConnection (XTCPProcessor* processor, int port) const
{
    return dynamic_cast<XTCPVarnelProcessor*> (processor) != nullptr && port == unitRoleUpdatePort.load();
}

void XVarnelService::XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port)
{
    if (dynamic_cast<XTCPVarnelProcessor*> (processor) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::XtcpConnectionCreatedHandler: Invalid Protocol");
        return;
    }

    if (! xisUpdateConnection (processor, port))
    {
        XLogger::XlogRepeated (XLOG_WARNING, "XVarnelService connection :" + juce::String (port),
                               "******* TCP other connection type setup -> At Port:" + juce::String (port));
        return;
    }

    juce::uint32 id = 0;

    {
        const juce::ScopedLock lock (connectionLock);

        for (const auto& entry : updateConnections)
        {
            if (entry.second == processor)
            {
                XLogger::Xlog (XLOG_ERROR, "XVarnelService::XtcpConnectionCreatedHandler: duplicate update TCP connection detected. ignore this new one!");
                return;
            }
        }

        id = updateConnectionIDs.XnextID (processor);

        if (id == 0 || updateConnections.count ((juce::int32) id) > 0)
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelService::XtcpConnectionCreatedHandler: Cannot obtain next unique ID. ignore this connection");
            return;
        }

        processor->connectionID = (int) id;
        updateConnections[(juce::int32) id] = processor;
    }

    XLogger::XlogRepeated (XLOG_WARNING, "XVarnelService update connection :" + juce::String (port),
                           "******* TCP Update connection setup ID " + juce::String (id) + " -> Port:" + juce::String (port));
    controlListeners.Xcall ([&] (XVarnelControlCommandListener& l) { l.XupdateConnectionCreated (id); });
}

void XVarnelService::XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port)
{
    // Connections come and go as often as peers make them: their lines are held to one a second.
    XLogger::XlogRepeated (XLOG_WARNING, "XVarnelService connection removed :" + juce::String (port),
                           "*** Detected TCP connection removed : Port: " + juce::String (port));

    if (dynamic_cast<XTCPVarnelProcessor*> (processor) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::XtcpConnectionRemovedHandler: Invalid Protocol");
        return;
    }

    if (! xisUpdateConnection (processor, port))
        return;

    const auto id = (juce::int32) processor->connectionID.load();
    XLogger::XlogRepeated (XLOG_WARNING, "XVarnelService update connection removed :" + juce::String (port),
                           "****** TCP connection removed ID " + juce::String (id) + " -> Port:" + juce::String (port));

    {
        const juce::ScopedLock lock (connectionLock);
        updateConnectionIDs.XreleaseID ((juce::uint32) id);

        if (updateConnections.count (id) == 0)
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelService::XtcpConnectionRemovedHandler: Cannot location connection to remote. Ignore!");
            return;
        }
    }

    controlListeners.Xcall ([&] (XVarnelControlCommandListener& l) { l.XupdateConnectionRemoved ((juce::uint32) id); });

    const juce::ScopedLock lock (connectionLock);
    updateConnections.erase (id);
}

void XVarnelService::xcopyReply (const XVarnelMessage& message, juce::MemoryBlock& reply, unsigned int* replyLength)
{
    const auto size = message.XgetLength();

    if (reply.getSize() < size)
        reply.setSize (size);

    reply.copyFrom (message.XgetBuffer(), 0, size);

    if (replyLength != nullptr)
        *replyLength = size;
}

void XVarnelService::xreplyError (int code, juce::MemoryBlock& reply, unsigned int* replyLength)
{
    XVarnelNumericMessage error;
    error.XinitializeMessage (VARNEL_COMMAND_ERROR);

    if (code >= 0)
        error.XaddNumericSystemSegment (VARNEL_COMMAND_ERROR, VARNEL_TARGET_ERROR, code);

    xcopyReply (error, reply, replyLength);
}

void XVarnelService::XtcpMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length, juce::MemoryBlock& reply,
                                         unsigned int* replyLength, unsigned char* result)
{
    // A message it cannot read is no request taken, whether it gets an error reply or none
    // (the server then keeps no place for it).
    const auto refused = [result]
    {
        if (result != nullptr)
            *result = XServerListener::C_requestRefused;
    };

    const auto refuse = [&] (int code)
    {
        xreplyError (code, reply, replyLength);
        refused();
    };

    length = (unsigned int) juce::jmin ((size_t) length, request.getSize());
    const auto command = XVarnelMessage::XobtainValidateCommandID (request.getData(), length);

    if (command == VARNEL_COMMAND_NONE)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XtcpMessageHandler: Invalid command. Skipping message");

        // Skipped: the processor's reply block (an earlier answer) does not go out.
        if (replyLength != nullptr)
            *replyLength = 0;

        refused();
        return;
    }

    auto message = XVarnelMessage::XcreateMessageForCommand (command);
    auto answer = XVarnelMessage::XcreateMessageForCommand (command);
    const bool parsed = message->XinterpretMessageBuffer (request.getData(), length);
    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;

    switch (command)
    {
        case VARNEL_COMMAND_KEEP_ALIVE:
            xupdateSystemHeartBeatAndKeepAliveMessage();
            xcopyReply (keepAliveReplyMessage, reply, replyLength);
            return;

        case VARNEL_COMMAND_DEV_INFO:
            if (parsed)
            {
                xcopyReply (systemDeviceInfoMessage, reply, replyLength);
                return;
            }

            XLogger::Xlog (XLOG_ERROR, "XVarnelService->XtcpMessageHandler: Error processing device info request message");
            refuse (0);
            return;

        case VARNEL_COMMAND_PROJECT_GROUP:
        {
            const bool haveSegment = parsed && message->XinterpretNextSegment (target, targetLength, data, dataLength);
            const auto row = haveSegment ? XVarnelMessage::XdetermineTargetID (target, targetLength) : VARNEL_TARGET_NONE;

            if (! haveSegment || data == nullptr || row == VARNEL_TARGET_NONE)
            {
                XLogger::Xlog (XLOG_ERROR, "XVarnelService->XtcpMessageHandler: Error processing project group setup message");
                refuse (-1);
                return;
            }

            if (row != VARNEL_TARGET_GROUP_ID)
            {
                refuse (-1);
                return;
            }

            XclearAllGroupDevices();
            controlListeners.Xcall ([] (XVarnelControlCommandListener& l) { l.XprojectGroupCleared(); });
            std::vector<juce::uint64> added;

            if (dataLength >= 8)
            {
                const juce::ScopedLock lock (groupLock);

                for (juce::uint32 offset = 0; offset + 8 <= dataLength; offset += 8)
                {
                    juce::uint64 id = 0;

                    for (int i = 0; i < 8; ++i)
                        id = (id << 8) | data[offset + (juce::uint32) i];

                    if ((systemDevice != nullptr && id == systemDevice->deviceID) || groupDeviceIPs.count (id) > 0)
                        continue;

                    groupDeviceIPs[id] = {};
                    groupDeviceCountdown[id] = -1;
                    added.push_back (id);
                }
            }

            if (connectionID != 0)
                controlListeners.Xcall ([&] (XVarnelControlCommandListener& l) { l.XprojectGroupDevicesAdded (added.data(), (juce::uint32) added.size()); });

            XVarnelBinaryMessage ok;
            ok.XinitializeMessage (VARNEL_COMMAND_OK);
            ok.userFlag = 0;
            xcopyReply (ok, reply, replyLength);
            return;
        }

        case VARNEL_COMMAND_GET_FILE_INFO:
        case VARNEL_COMMAND_DELETE_FILE:
        case VARNEL_COMMAND_UPLOAD_FILE:
        case VARNEL_COMMAND_DOWNLOAD_FILE:
        {
            juce::uint32 pathLength = 0, range[3] = {};
            const bool file = command == VARNEL_COMMAND_UPLOAD_FILE || command == VARNEL_COMMAND_DOWNLOAD_FILE;

            if (! parsed || ! message->XinterpretNextSegment (target, targetLength, data, dataLength)
                || (file && ! XVarnelMessage::XinterpretFileTargetInfo (target, targetLength, pathLength, range)))
            {
                refuse (1);
                return;
            }

            answer->XinitializeMessage (VARNEL_COMMAND_OK);

            controlListeners.Xcall ([&] (XVarnelControlCommandListener& l)
            {
                switch (command)
                {
                    case VARNEL_COMMAND_GET_FILE_INFO: l.XfileInfoRequestReceived (target, targetLength, answer.get()); break;
                    case VARNEL_COMMAND_DELETE_FILE:   l.XfileDeleteRequestReceived (target, targetLength, answer.get()); break;
                    case VARNEL_COMMAND_UPLOAD_FILE:   l.XfileUploadReceived (target, pathLength, data, dataLength, range, answer.get()); break;
                    default:                           l.XfileDownloadRequestReceived (target, pathLength, data, dataLength, range, answer.get()); break;
                }
            });

            xcopyReply (*answer, reply, replyLength);
            return;
        }

        case VARNEL_COMMAND_RESET:
        {
            bool expected = false;

            if (resetPending.compare_exchange_strong (expected, true))
            {
                resetProcessor.listeners = &controlListeners;
                resetProcessor.startThread();
            }

            XVarnelStringMessage ok;
            ok.XinitializeMessage (VARNEL_COMMAND_OK);
            ok.userFlag = 0;
            xcopyReply (ok, reply, replyLength);
            return;
        }

        case VARNEL_COMMAND_GET: case VARNEL_COMMAND_GET_STR: case VARNEL_COMMAND_SET: case VARNEL_COMMAND_SET_STR:
        case VARNEL_COMMAND_SUBSCRIBE: case VARNEL_COMMAND_UNSUBSCRIBE: case VARNEL_COMMAND_UPDATE: case VARNEL_COMMAND_UPDATE_STR:
        case VARNEL_COMMAND_UPLOAD: case VARNEL_COMMAND_DOWNLOAD: case VARNEL_COMMAND_LOCK: case VARNEL_COMMAND_UNLOCK:
        case VARNEL_COMMAND_RUN:
        {
            const bool update = connectionID >= 0;

            // A request that cannot be read gets an error rather than an answer of nothing.
            if (! parsed)
            {
                if (! update)
                    refuse (1);
                else if (replyLength != nullptr)
                    *replyLength = 0;

                refused();
                return;
            }

            answer->XinitializeMessage (VARNEL_COMMAND_OK);

            while (message->XinterpretNextSegment (target, targetLength, data, dataLength))
            {
                if (XVarnelMessage::XisInternalTarget (target, targetLength))
                {
                    if (XVarnelMessage::XdetermineTargetID (target, targetLength) == VARNEL_TARGET_TCP_TEST)
                        answer->userFlag = 0;

                    continue;
                }

                if (update)
                    controlListeners.Xcall ([&] (XVarnelControlCommandListener& l)
                    {
                        l.XupdateMessageReceived ((juce::uint32) connectionID, command, target, targetLength, data, dataLength);
                    });
                else
                    controlListeners.Xcall ([&] (XVarnelControlCommandListener& l)
                    {
                        l.XcontrolRequestReceived (command, target, targetLength, data, dataLength, answer.get());
                    });
            }

            // An update is taken without an answer.
            if (update)
            {
                if (replyLength != nullptr)
                    *replyLength = 0;

                if (result != nullptr)
                    *result = XServerListener::C_requestTaken;

                return;
            }

            if (answer->userFlag == 0)
            {
                xcopyReply (*answer, reply, replyLength);
                return;
            }

            XLogger::Xlog (XLOG_ERROR, "XVarnelService->XtcpMessageHandler: Error processing request message");
            xreplyError ((int) answer->userFlag.load(), reply, replyLength);
            return;
        }

        default:
            XLogger::Xlog (XLOG_ERROR, "XVarnelService->XtcpMessageHandler: Unexpected Message Command for TCP:" + juce::String ((int) command));
            refuse (2);
            return;
    }
}
