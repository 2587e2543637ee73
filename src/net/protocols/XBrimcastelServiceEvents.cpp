#include "net/protocols/XBrimcastelService.h"

#include "ids/XBrimcastelDeviceID.h"
#include "net/QueltoBaseNetwork.h"
#include "net/XTCPClient.h"
#include "net/protocols/XBrimcastelEventStream.h"
#include "net/protocols/XBrimcastelMessage.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <jansson.h>

#include <tuple>

namespace XBrimcastelServiceDetail
{
    juce::String keyText (const char* key)
    {
        return XUtility::XdecodeUTF8 (key, std::strlen (key));
    }
}

//==============================================================================
void XBrimcastelService::XsetServiceSource (std::unique_ptr<XBrimcastelServiceSource> source)
{
    const juce::ScopedLock lock (cycleLock);
    serviceDiscovery = std::move (source);
    streamGate = serviceDiscovery != nullptr;
}

void XBrimcastelService::run()
{
    const XCLocaleScope cLocale;

    try
    {
        for (int sleeps = 0; ! threadShouldExit();)
        {
            juce::Thread::sleep (50);

            if (++sleeps == 21)
            {
                sleeps = 0;
                XrunDiscoveryCycle (juce::Time::currentTimeMillis());
            }
        }
    }
    catch (...)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService->run: Exception detected! Skipping...");
    }
}

void XBrimcastelService::XrunDiscoveryCycle (juce::int64 nowMs)
{
    // Not the service lock: the listeners take their proxies' locks, and a proxy's worker that
    // holds one asks the service for a connection under the service lock.
    const juce::ScopedLock lock (cycleLock);

    {
        const juce::ScopedLock workerGuard (workerLock);

        for (int i = workers.size(); --i >= 0;)
            if (! workers.getUnchecked (i)->isThreadRunning())
                workers.remove (i);
    }

    if (! threadShouldExit() && serviceDiscovery != nullptr)
        detectedServices = serviceDiscovery->XgetServices();

    std::set<juce::String> refused, listed;
    std::map<juce::String, int> senders;
    std::set<juce::uint64> reported;
    std::map<juce::uint64, std::set<juce::String>> hostsOf;
    std::vector<UnitToTry> toTry;

    for (const auto& service : detectedServices)
    {
        // Shut-down waits for the cycle: it ends at the next unit.
        if (threadShouldExit())
            break;

        if (service.lastSeen.toMilliseconds() + 1000 <= nowMs)
            continue;

        juce::String host;
        const auto deviceID = xunitOfService (service, host, refused);

        if (deviceID == 0)
            continue;

        // A unit announced at two hosts is reported once.
        if (reported.insert (deviceID).second)
        {
            deviceListeners.Xcall ([&] (XBrimcastelDeviceServiceListener& l)
            {
                bool known = false;
                l.XDeviceHeartBeatReceived (deviceID, known);
            });

            deviceListeners.Xcall ([&] (XBrimcastelDeviceServiceListener& l) { l.XupdateDeviceOnlineCount (deviceID); });
        }

        hostsOf[deviceID].insert (host);
        listed.insert (xtryKey (deviceID, host));

        if (! xstreamRuns (deviceID))
        {
            toTry.push_back ({ deviceID, host, service.address.isNull() ? host : service.address.toString() });
            ++senders[toTry.back().sender];
        }
    }

    for (auto& unit : toTry)
        unit.contested = hostsOf[unit.deviceID].size() > 1;

    // The work runs beside the cycle: a unit whose TLS handshake or answers never come holds no
    // other unit's stream back, nor the heartbeats. Its places go in turn by announcing address
    // (the one served longest ago first; among those never served, the ones announcing fewer
    // units first, a unit announcing itself before a host announcing many), then to the
    // address's units tried longest ago: hosts listed first, or many announced from a few
    // addresses, cannot keep them.
    std::vector<std::tuple<juce::int64, int, juce::int64, size_t>> order;

    {
        const juce::ScopedLock guard (workLock);

        for (size_t i = 0; i < toTry.size(); ++i)
        {
            const auto tried = tries.find (xtryKey (toTry[i].deviceID, toTry[i].host));
            const auto turn = senderTurns.find (toTry[i].sender);
            order.emplace_back (turn != senderTurns.end() ? turn->second : 0, senders[toTry[i].sender],
                                tried != tries.end() ? tried->second.lastStartedMs : 0, i);
        }

        // The tries of units no longer listed are forgotten once their pause is over, and the
        // turns of addresses that announce nothing to try.
        for (auto entry = tries.begin(); entry != tries.end();)
            entry = listed.count (entry->first) == 0 && entry->second.notBeforeMs <= nowMs ? tries.erase (entry) : std::next (entry);

        for (auto entry = senderTurns.begin(); entry != senderTurns.end();)
            entry = senders.count (entry->first) == 0 && workingAddresses.count (entry->first) == 0 ? senderTurns.erase (entry) : std::next (entry);
    }

    std::stable_sort (order.begin(), order.end());

    for (const auto& entry : order)
    {
        if (threadShouldExit())
            break;

        xstartUnitWork (toTry[std::get<3> (entry)], nowMs);
    }

    refusedDescriptions = std::move (refused);
}

juce::uint64 XBrimcastelService::xunitOfService (const juce::NetworkServiceDiscovery::Service& service, juce::String& host,
                                                 std::set<juce::String>& refused)
{
    // A description that names no unit has no device ID to pin the unit's certificate to, and
    // a host that could end early within the URL would send the requests elsewhere.
    const auto deviceID = XBrimcastelMessage::XparseServiceDescription (service.description, host);

    if (deviceID != 0 && XBrimcastelMessage::XisHostText (host))
        return deviceID;

    // Told once while the service stays listed, not at every cycle.
    if (refused.insert (service.description).second && refusedDescriptions.count (service.description) == 0)
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::XrunDiscoveryCycle: Service description \""
                                       + XLogger::XoutsideText (service.description) + "\" names no Brimcastel unit; ignored");

    return 0;
}

//==============================================================================
class XBrimcastelService::XUnitWork : public juce::Thread
{
public:
    XUnitWork (XBrimcastelService& owner, const UnitToTry& toTry)
        : juce::Thread ("Brimcastel Unit Work"), service (owner), unit (toTry)
    {
    }

    ~XUnitWork() override
    {
        XNetworkUtility::XstopThread (*this, 10000);
    }

    void run() override
    {
        const XCLocaleScope cLocale;

        service.xdoUnitWork (unit, *this);
    }

private:
    XBrimcastelService& service;
    const UnitToTry unit;
};

int XBrimcastelService::XgetUnitWorkCount() const
{
    const juce::ScopedLock lock (workLock);
    return working;
}

bool XBrimcastelService::xstreamRuns (juce::uint64 deviceID)
{
    const juce::ScopedLock lock (serviceLock);
    const auto found = sseConnections.find (deviceID);
    return found != sseConnections.end() && found->second != nullptr && found->second->isThreadRunning();
}

juce::String XBrimcastelService::xtryKey (juce::uint64 deviceID, const juce::String& host)
{
    return juce::String (deviceID) + "@" + host;
}

juce::StringArray XBrimcastelService::UnitToTry::addresses() const
{
    // A unit announced by another host counts at both addresses.
    juce::StringArray both (host);
    both.addIfNotAlreadyThere (sender);
    return both;
}

void XBrimcastelService::xcountOut (const UnitToTry& unit)
{
    --working;
    workingUnits.erase (unit.deviceID);

    for (const auto& address : unit.addresses())
        if (--workingAddresses[address] <= 0)
            workingAddresses.erase (address);
}

bool XBrimcastelService::xstartUnitWork (const UnitToTry& unit, juce::int64 nowMs)
{
    const auto addresses = unit.addresses();

    {
        const juce::ScopedLock lock (workLock);

        if (workingUnits.count (unit.deviceID) != 0)
            return false;   // still at it: the next cycle looks again

        auto& tried = tries[xtryKey (unit.deviceID, unit.host)];

        if (tried.notBeforeMs > nowMs)
            return false;   // its last work failed: it waits

        int atAddress = 0;

        for (const auto& address : addresses)
            if (const auto found = workingAddresses.find (address); found != workingAddresses.end())
                atAddress = juce::jmax (atAddress, found->second);

        if (working >= C_maximumUnitWork || atAddress >= C_unitWorkPerAddress)
        {
            // Once until work is started again: a host announcing many units would fill the log.
            if (! workRefusalLogged)
                XLogger::Xlog (XLOG_WARNING, "XBrimcastelService::XrunDiscoveryCycle: Unit " + juce::String (unit.deviceID) + " at " + unit.host
                                                 + " waits: the work of " + juce::String (working) + " units runs, "
                                                 + juce::String (atAddress) + " of them at that address");

            workRefusalLogged = true;
            return false;
        }

        ++working;

        for (const auto& address : addresses)
            ++workingAddresses[address];

        workingUnits.insert (unit.deviceID);
        tried.lastStartedMs = nowMs;
        senderTurns[unit.sender] = nowMs;
        workRefusalLogged = false;
    }

    bool started = false;

    {
        const juce::ScopedLock lock (workerLock);

        if (! workStopped)
            started = workers.add (new XUnitWork (*this, unit))->startThread();
    }

    if (! started)
    {
        const juce::ScopedLock lock (workLock);
        xcountOut (unit);
    }

    return started;
}

void XBrimcastelService::xdoUnitWork (const UnitToTry& unit, juce::Thread& worker)
{
    bool started = false, reached = false;
    const auto workStartMs = juce::Time::getMillisecondCounter();

    // Work cut short by shut-down reports nothing: the listeners are going.
    if (! worker.threadShouldExit())
    {
        reached = xcheckSSEClientConnection (unit.deviceID, unit.host, started, unit.contested);

        if (reached && started && ! worker.threadShouldExit())
            xrequestDeviceInfo (unit.deviceID, unit.host, unit.contested);
    }

    const juce::ScopedLock lock (workLock);
    xcountOut (unit);

    // A unit not reached is tried again after a pause that doubles with each failure in a row.
    auto& tried = tries[xtryKey (unit.deviceID, unit.host)];

    if (reached || worker.threadShouldExit())
    {
        tried.failures = 0;
        tried.notBeforeMs = 0;
    }
    else
    {
        tried.failures = juce::jmin (tried.failures + 1, 16);
        const auto pause = juce::jmin ((juce::int64) C_longestRetryMs, (juce::int64) C_firstRetryMs << (tried.failures - 1));
        // In cycle time, as the cycles compare it: the pause counts from the work's end.
        const auto workMs = (juce::int64) (juce::Time::getMillisecondCounter() - workStartMs);
        tried.notBeforeMs = tried.lastStartedMs + workMs + pause;
    }
}

void XBrimcastelService::xstopUnitWork (bool wait)
{
    const juce::ScopedLock lock (workerLock);
    workStopped = true;

    for (auto* worker : workers)
        worker->signalThreadShouldExit();

    if (! wait)
        return;

    // The aborted connections end their requests within about a second.
    for (int i = workers.size(); --i >= 0;)
    {
        while (! XNetworkUtility::XstopThread (*workers.getUnchecked (i), 10000))
            XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::XshutdownService: Still waiting for the work of a unit to end");

        workers.remove (i);
    }
}

//==============================================================================
bool XBrimcastelService::xcheckSSEClientConnection (juce::uint64 deviceID, const juce::String& host, bool& started, bool contested)
{
    started = false;
    bool created = false;
    const auto connection = xgetSSEClientConnection (deviceID, host, &created, contested);

    if (connection == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::xcheckSSEClientConnection: Error getting sse connection client.");
        return false;
    }

    const juce::ScopedLock starting (connection->streamStartLock);

    if (connection->isThreadRunning())
        return true;

    if (streamGate && XTCPClient::XtestTCPConnection (host, plan.unitPort))
    {
        connection->pinOnFirstSight = ! contested;

        // A unit that restarted no longer knows the session: its stream was refused, and it
        // would be at every start without a new logon. A logon at the unit's other host is
        // none at this one.
        if (connection->XgetStreamStatus() == 401 || connection->XgetLogonHost() != host)
        {
            connection->loggedOn = false;

            if (connection->XgetLogonHost() != host)
                connection->logonUnanswered = false;
        }

        // A logon that got no answer as the connection was made is not tried again at once.
        if (! connection->loggedOn && ! (created && connection->logonUnanswered))
            xlogonClientConnection (connection.get(), host);

        // Nothing answered the logon (a handshake that never ends): no stream and no identity
        // request, which would each wait as long again.
        if (! connection->loggedOn && connection->logonUnanswered)
        {
            XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::xcheckSSEClientConnection: No answer from " + host + " to its logon");
            return false;
        }

        {
            // A new stream starts with nothing left of the previous one.
            const juce::ScopedLock streams (streamLock);
            eventStreams.erase (deviceID);
        }

        connection->XsendAsyncURLRequest (XgetBaseURL (host) + XBrimcastelMessage::C_ssePrefix, C_httpGetCmd, C_httpHeader, {});
        started = true;
        return true;
    }

    XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::xcheckSSEClientConnection: Error connecting to " + host + " http service!");
    return false;
}

void XBrimcastelService::xrequestDeviceInfo (juce::uint64 deviceID, const juce::String& host, bool contested)
{
    int status = 400;
    xgetHTTPClientConnection (deviceID, host, contested)->pinOnFirstSight = ! contested;
    const auto body = xsend (deviceID, host, XBrimcastelMessage::C_deviceInfoCommand, C_httpGetCmd, C_httpHeader, "", 0, status, xvalueLimits());

    if (status != 200)
        return;

    // Routine: what it says goes to the listeners, not to the log.
    if (XLogger::XisWritten (XLOG_DEBUG))
        XLogger::Xlog (XLOG_DEBUG, "XBrimcastelService::xrequestDeviceInfo: " + juce::String (body.getNumBytesAsUTF8()) + " bytes of identity from unit "
                                       + juce::String (deviceID) + " at " + host);

    xhandleDeviceInfoReplyMessage (body, deviceID);
}

bool XBrimcastelService::xhandleDeviceInfoReplyMessage (const juce::String& body, juce::uint64 announcedID)
{
    using namespace XBrimcastelServiceDetail;
    XBrimcastelJSON json (body);

    if (json.value == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::xhandleDeviceInfoReplyMessage: invalid data format: " + json.errorText);
        return false;
    }

    XBrimcastelDeviceID record;
    juce::String address;
    auto* info = json_object_get (json.value, XBrimcastelMessage::C_deviceInfoCommand.toRawUTF8());
    const char* key = nullptr;
    json_t* value = nullptr;

    json_object_foreach (info, key, value)
    {
        const auto text = XBrimcastelMessage::XvalueText (value);
        unsigned char bytes[6] = {};

        switch (XBrimcastelMessage::XdetermineTargetID (keyText (key)))
        {
            case BRIMCASTEL_TARGET_IP:
                if (XUtility::XconvertStringToIPAddress (text, bytes))
                {
                    record.XsetDeviceIP (bytes);
                    address = text;
                }
                break;

            case BRIMCASTEL_TARGET_GATEWAY:
                if (XUtility::XconvertStringToIPAddress (text, bytes))
                    std::memcpy (record.deviceGateway, bytes, 4);
                break;

            case BRIMCASTEL_TARGET_SUBNET:
                if (XUtility::XconvertStringToIPAddress (text, bytes))
                {
                    std::memcpy (record.deviceSubnetMask, bytes, 4);

                    for (int i = 0; i < 4; ++i)
                        record.deviceBroadcast[i] = (unsigned char) ((record.deviceIP[i] & bytes[i]) | (unsigned char) ~bytes[i]);

                    record.deviceBroadcastString = XUtility::XconvertIpAddressToString (record.deviceBroadcast);
                }
                break;

            case BRIMCASTEL_TARGET_DHCP:
                record.dhcpEnabled = text == "true" ? 1 : 0;
                break;

            case BRIMCASTEL_TARGET_MAC:
                if (XUtility::XconvertStringToMacAddress (text, bytes))
                {
                    std::memcpy (record.deviceMac, bytes, 6);
                    record.deviceID = XBrimcastelMessage::XdeviceIDOfMac (bytes);
                }
                break;

            case BRIMCASTEL_TARGET_DANTE_MAC_1:
                if (XUtility::XconvertStringToMacAddress (text, bytes))
                    std::memcpy (record.danteMac[0], bytes, 6);
                break;

            case BRIMCASTEL_TARGET_MODEL_NAME: record.deviceModelName = text; break;
            case BRIMCASTEL_TARGET_NAME:       record.deviceName = text; break;
            default: break;
        }
    }

    if (record.deviceID == 0 || address.isEmpty())
        return false;

    // The reply came over the connection pinned to the announced unit: it speaks for that one.
    if (announcedID != 0 && record.deviceID != announcedID)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::xhandleDeviceInfoReplyMessage: Unit " + juce::String (announcedID)
                                       + " answered with the identity of unit " + juce::String (record.deviceID) + "; ignored");
        return false;
    }

    deviceListeners.Xcall ([&] (XBrimcastelDeviceServiceListener& l) { l.XDeviceInfoReceived (record.deviceID, &record, true); });
    return true;
}

//==============================================================================
void XBrimcastelService::XHTTPAsyncMessageHandler (int, juce::uint64, int, const juce::String&)
{
}

void XBrimcastelService::XHTTPAsyncDataHandler (int, juce::uint64 deviceID, const juce::MemoryBlock& data)
{
    std::shared_ptr<XBrimcastelEventStream> stream;

    {
        const juce::ScopedLock lock (streamLock);
        auto& slot = eventStreams[deviceID];

        if (slot == nullptr)
            slot = std::make_shared<XBrimcastelEventStream> (deviceID);

        stream = slot;
    }

    stream->XappendData (data.getData(), data.getSize(), [this, deviceID] (XBrimcastelJSON& event) { xdeliverEvent (deviceID, event); });
}

void XBrimcastelService::xdeliverEvent (juce::uint64 deviceID, XBrimcastelJSON& json)
{
    using namespace XBrimcastelServiceDetail;
    bool carriesStatus = false;
    const char* key = nullptr;
    json_t* value = nullptr;
    const auto startsWith = [] (const juce::String& name, std::initializer_list<const juce::String*> prefixes)
    {
        for (auto* p : prefixes)
            if (name.startsWith (*p))
                return true;

        return false;
    };

    json_object_foreach (json.value, key, value)
    {
        const auto name = keyText (key);

        if (startsWith (name, { &XBrimcastelMessage::C_targetAWDSPPrefix, &XBrimcastelMessage::C_targetXDSPPrefix,
                                &XBrimcastelMessage::C_targetAppPlugInPrefix, &XBrimcastelMessage::C_targetRemoteVarnelPrefix }))
        {
            dspListeners.Xcall ([&] (XBrimcastelDSPServiceListener& l)
            {
                auto target = name;
                auto valueText = XBrimcastelMessage::XvalueText (value);
                l.XDSPBrimcastelDataUpdated ((juce::int64) deviceID, target, valueText);
            });
        }
        else if (startsWith (name, { &XBrimcastelMessage::C_targetInternalPrefix, &XBrimcastelMessage::C_targetDevicePrefix }))
        {
            deviceListeners.Xcall ([&] (XBrimcastelDeviceServiceListener& l)
            {
                auto target = name;
                auto valueText = XBrimcastelMessage::XvalueText (value);
                l.XDeviceParameterUpdated (deviceID, target, valueText);
            });
        }
        else if (name.startsWith (XBrimcastelMessage::C_targetStatus))
        {
            carriesStatus = true;
        }
    }

    if (carriesStatus)
    {
        auto* status = json_object_get (json.value, XBrimcastelMessage::C_targetStatus.toRawUTF8());

        if (json_is_integer (status) && json_integer_value (status) >= -2147483648LL && json_integer_value (status) <= 0xFFFFFFFFLL)
        {
            const auto flags = (juce::uint32) json_integer_value (status);
            XLogger::Xlog (XLOG_ERROR, "*** Status flag received :" + juce::String (flags));
            deviceListeners.Xcall ([&] (XBrimcastelDeviceServiceListener& l) { l.XupdateDeviceStatus (deviceID, flags); });
        }
    }
}
