#include "net/protocols/XBrimcastelService.h"

#include "ids/XBrimcastelDeviceID.h"
#include "net/QueltoBaseNetwork.h"
#include "net/XCertificateChangeQuestion.h"
#include "net/protocols/XBrimcastelMessage.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

#include <algorithm>
#include <limits>

std::atomic<XBrimcastelService*> XBrimcastelService::C_Singleton { nullptr };

const juce::String XBrimcastelService::C_httpPrefix ("https://");
const juce::String XBrimcastelService::C_httpHeader;
const juce::String XBrimcastelService::C_httpLogonHeader ("Content-Type: application/x-www-form-urlencoded");
const juce::String XBrimcastelService::C_textPlainContent ("Content-Type: text/plain");
const juce::String XBrimcastelService::C_binaryContent ("Content-Type: application/octet-stream");
const juce::String XBrimcastelService::C_httpGetCmd ("GET");
const juce::String XBrimcastelService::C_httpPostCmd ("POST");

XBrimcastelService::XBrimcastelService (const XBrimcastelNetworkPlan& networkPlan)
    : juce::Thread ("Brimcastel Network Service"), plan (networkPlan)
{
}

XBrimcastelService::~XBrimcastelService() = default;

bool XBrimcastelService::XstartService (XBrimcastelNetworkPlan& networkPlan, XDeviceID*, juce::Array<int>& failedPorts)
{
    if (C_Singleton.load() != nullptr)
        return false;

    auto* service = new XBrimcastelService (networkPlan);

    // A unit refused for a changed certificate, and declined, is asked about again.
    XCertificateChangeQuestion::XforgetAsked();

    if (networkPlan.discoveryService.isNotEmpty())
    {
        auto list = std::make_unique<XBrimcastelServiceList> (networkPlan.discoveryService, networkPlan.discoveryPort);

        if (list->XisListening())
        {
            networkPlan.discoveryPort = list->XgetPort();
            service->XsetServiceSource (std::move (list));
        }
        else
        {
            failedPorts.add (networkPlan.discoveryPort);
        }
    }

    C_Singleton = service;
    return true;
}

void XBrimcastelService::XstartDiscovery()
{
    const juce::ScopedLock lock (cycleLock);

    if (serviceDiscovery != nullptr && ! isThreadRunning())
        startThread();
}

void XBrimcastelService::XshutdownService()
{
    auto* service = C_Singleton.load();

    if (service == nullptr)
        return;

    // A cycle or a unit's work may be waiting on a unit that does not answer: its requests end,
    // the cycle stops at the next unit, and the threads are gone before anything they use goes.
    service->signalThreadShouldExit();
    XabortRequestsForShutdown();

    while (! service->waitForThreadToExit (10000))
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::XshutdownService: Still waiting for the discovery cycle to end");

    service->xstopUnitWork (true);

    C_Singleton = nullptr;

    std::vector<std::shared_ptr<XBrimcastelConnection>> connections;

    {
        const juce::ScopedLock lock (service->serviceLock);

        for (auto* table : { &service->httpConnections, &service->sseConnections })
        {
            for (auto& entry : *table)
                connections.push_back (entry.second);

            table->clear();
        }
    }

    // Streams end and no connection a caller still holds reports to the deleted service.
    for (auto& connection : connections)
    {
        connection->XremoveListener (service);
        connection->XstopAsyncRequest();
        XNetworkUtility::XstopThread (*connection, 10000);
    }

    delete service;
}

void XBrimcastelService::XabortRequestsForShutdown()
{
    if (auto* service = C_Singleton.load())
    {
        service->streamGate = false;
        service->xstopUnitWork (false);
        service->xabortConnections();
    }
}

//==============================================================================
juce::String XBrimcastelService::XgetBaseURL (const juce::String& address) const
{
    return C_httpPrefix + address + ":" + juce::String (plan.unitPort);
}

std::shared_ptr<XBrimcastelConnection> XBrimcastelService::xmakeConnection (juce::uint64 deviceID)
{
    auto made = std::make_shared<XBrimcastelConnection>();
    made->deviceID = deviceID;
    made->XsetTimeouts (plan.connectTimeoutMs, plan.replyBudgetMs, plan.silenceLimitMs);
    made->XsetStreamAnswerLimit (plan.silenceLimitMs);

    const juce::ScopedLock abort (abortLock);
    madeConnections.erase (std::remove_if (madeConnections.begin(), madeConnections.end(), [] (auto& c) { return c.expired(); }),
                           madeConnections.end());
    madeConnections.push_back (made);

    if (aborting)
        made->XabortRequests();

    return made;
}

std::shared_ptr<XBrimcastelConnection> XBrimcastelService::xgetConnection (ConnectionTable& table, juce::uint64 deviceID,
                                                                           const juce::String& address, const char* failure, bool* made)
{
    std::shared_ptr<XBrimcastelConnection> connection;
    bool created = false;

    {
        const juce::ScopedLock lock (serviceLock);
        auto& slot = table[deviceID];

        if (slot == nullptr)
        {
            slot = xmakeConnection (deviceID);
            slot->XaddListener (this);
            created = true;
        }

        connection = slot;
    }

    if (created && ! xlogonClientConnection (connection.get(), address))
        XLogger::Xlog (XLOG_ERROR, failure);

    if (made != nullptr)
        *made = created;

    return connection;
}

std::shared_ptr<XBrimcastelConnection> XBrimcastelService::xgetHTTPClientConnection (juce::uint64 deviceID, const juce::String& address)
{
    return xgetConnection (httpConnections, deviceID, address, "XBrimcastelService::xgetHTTPClientConnection: Failed to logon to the device");
}

std::shared_ptr<XBrimcastelConnection> XBrimcastelService::xgetSSEClientConnection (juce::uint64 deviceID, const juce::String& address,
                                                                                    bool* created)
{
    return xgetConnection (sseConnections, deviceID, address, "XBrimcastelService::xgetSSEClientConnection: Failed to logon to the device", created);
}

std::shared_ptr<XBrimcastelConnection> XBrimcastelService::xfindSSEConnection (juce::uint64 deviceID)
{
    const juce::ScopedLock lock (serviceLock);
    const auto found = sseConnections.find (deviceID);
    return found != sseConnections.end() ? found->second : nullptr;
}

XBrimcastelService::Route XBrimcastelService::xrouteOf (juce::uint64 deviceID, const juce::String& host) const
{
    Route route;
    route.host = host;
    const juce::ScopedLock lock (contestLock);
    const auto found = contests.find (deviceID);

    if (found == contests.end())
        return route;

    route.contested = true;
    route.allowed = found->second.taken.isNotEmpty();
    route.host = found->second.taken;
    route.fingerprint = found->second.fingerprint;
    return route;
}

void XBrimcastelService::xapplyRoute (XBrimcastelConnection& connection, const Route& route)
{
    connection.certificateLookOnly = false;
    connection.pinOnFirstSight = ! route.contested;
    connection.XsetAcceptedFingerprint (route.contested ? route.fingerprint : juce::String());
}

bool XBrimcastelService::xlogonClientConnection (XBrimcastelConnection* connection, const juce::String& address)
{
    if (connection == nullptr)
        return false;

    // The user's logon goes to the host taken as the unit only: a host that merely announces
    // itself as a contested unit gets none.
    const auto route = xrouteOf (connection->deviceID.load(), address);

    if (! route.allowed || route.host != address)
    {
        XLogger::XlogRepeated (XLOG_WARNING, "XBrimcastelService contested logon",
                               "XBrimcastelService::xlogonClientConnection: Unit " + juce::String (connection->deviceID.load()) + " at " + address
                                   + " is announced from more than one host and not taken there: no logon sent");
        connection->loggedOn = false;
        connection->logonUnanswered = false;
        return false;
    }

    xapplyRoute (*connection, route);
    int status = 0;
    const auto form = XSystemSetting::XgetBrimcastelLogon();
    connection->XsendURLRequest (XgetBaseURL (address) + XBrimcastelMessage::C_logonPrefix, C_httpPostCmd, C_httpLogonHeader,
                                 form.toRawUTF8(), form.getNumBytesAsUTF8(), status, xvalueLimits());
    connection->loggedOn = status == 200;
    // A host that refused, cut off or never answered the logon (no response of any status)
    // is no unit answering.
    connection->logonUnanswered = ! connection->XlastRequestAnswered();
    connection->XsetLogonHost (address);
    return status == 200;
}

XBrimcastelDeviceID* XBrimcastelService::xunit (XDeviceID* device, const char* operation) const
{
    auto* unit = dynamic_cast<XBrimcastelDeviceID*> (device);

    if (unit == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::" + juce::String (operation) + ": Not a Brimcastel device. Operation aborted!");

    return unit;
}

XBrimcastelService::Limits XBrimcastelService::xuploadLimits (size_t length) const
{
    // Sized to the file: the allowance, and the file at the slowest link still served.
    const auto rate = (juce::int64) juce::jmax (1, plan.uploadFloorBytesPerSecond);
    const auto total = (juce::int64) plan.uploadAllowanceMs + (juce::int64) length * 1000 / rate;
    return { (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(), total), plan.busySilenceLimitMs };
}

juce::String XBrimcastelService::xsend (juce::uint64 deviceID, const juce::String& requested, const juce::String& path,
                                        const juce::String& method, const juce::String& header, const void* body,
                                        size_t length, int& status, Limits limits)
{
    status = 400;
    // A contested unit's requests go to the host taken for it, whatever address its record
    // holds (an identity read elsewhere, a cached one); with none taken, to no host.
    const auto route = xrouteOf (deviceID, requested);

    if (! route.allowed)
    {
        XLogger::XlogRepeated (XLOG_WARNING, "XBrimcastelService contested request",
                               "XBrimcastelService::xsend: Unit " + juce::String (deviceID)
                                   + " is announced from more than one host and none is taken for it yet: " + path + " not sent");
        return {};
    }

    const auto& address = route.host;
    auto connection = xgetHTTPClientConnection (deviceID, address);
    xapplyRoute (*connection, route);

    // A logon the unit did not accept is tried again before the next request, and once more
    // when the unit no longer knows the session; one made at another host (the unit announced
    // from two addresses) is no logon at this one.
    if (! connection->loggedOn || connection->XgetLogonHost() != address)
        xlogonClientConnection (connection.get(), address);

    const auto url = XgetBaseURL (address) + path;
    auto reply = connection->XsendURLRequest (url, method, header, body, length, status, limits);

    if (status == 401 && xlogonClientConnection (connection.get(), address))
        reply = connection->XsendURLRequest (url, method, header, body, length, status, limits);

    return reply;
}

juce::String XBrimcastelService::XsendRequest (XDeviceID* device, const juce::String& path, const juce::String& method,
                                               const juce::String& header, const juce::String& body, int& status)
{
    status = 400;
    auto* unit = xunit (device, "XsendRequest");

    if (unit == nullptr)
        return {};

    return xsend (unit->deviceID, unit->deviceIPString, path, method, header, body.toRawUTF8(), body.getNumBytesAsUTF8(), status,
                  xbusyLimits());
}

juce::String XBrimcastelService::xsendValueAction (XDeviceID* device, const juce::String& action, int& status, const char* operation)
{
    status = 400;
    auto* unit = xunit (device, operation);

    if (unit == nullptr)
        return {};

    return xsend (unit->deviceID, unit->deviceIPString, XBrimcastelMessage::C_apiPrefix, C_httpPostCmd, C_httpHeader, action.toRawUTF8(),
                  action.getNumBytesAsUTF8(), status, xvalueLimits());
}

bool XBrimcastelService::XsendDSPWrite (XDeviceID* device, const juce::String& target, juce::String value, int& status)
{
    xsendValueAction (device, XBrimcastelMessage::XbuildSetAction (target, value), status, "XsendDSPWrite");
    return status == 200;
}

bool XBrimcastelService::XsendDSPRead (XDeviceID* device, const juce::String& target, juce::String& reply, int& status)
{
    reply = xsendValueAction (device, XBrimcastelMessage::XbuildGetAction (target), status, "XsendDSPRead");
    return status == 200;
}

bool XBrimcastelService::XsendPresetRecall (XDeviceID* device, int preset, int& status)
{
    XsendRequest (device, XBrimcastelMessage::C_apiPrefix, C_httpPostCmd, C_httpHeader,
                  XBrimcastelMessage::XbuildPresetRecallAction (XSystemSetting::XgetBrimcastelPresetResource(), juce::String (preset)), status);
    return status == 200;
}

bool XBrimcastelService::XreadDeviceCurrentValue (XDeviceID* device, juce::String& reply, int& status)
{
    // A unit that does not answer holds the writes queued behind it no longer than a write of
    // its own would (the silence limit); a large design over a slow link is still read whole.
    status = 400;
    auto* unit = xunit (device, "XreadDeviceCurrentValue");

    if (unit == nullptr)
        return false;

    reply = xsend (unit->deviceID, unit->deviceIPString, XBrimcastelMessage::C_currentValueCommand, C_httpGetCmd, C_httpHeader,
                   "", 0, status, { plan.currentValuesBudgetMs, plan.silenceLimitMs });

    // Routine: the values themselves go to the proxies, not to the log.
    if (status == 200 && XLogger::XisWritten (XLOG_DEBUG))
        XLogger::Xlog (XLOG_DEBUG, "XBrimcastelService::XreadDeviceCurrentValue: " + juce::String (reply.getNumBytesAsUTF8())
                                       + " bytes of current values from unit " + juce::String (unit->deviceID));

    return status == 200;
}

bool XBrimcastelService::XloadDeviceTextFile (XDeviceID* device, const juce::String& path, const juce::String& text, int& status)
{
    return xloadDeviceFile (device, path, C_textPlainContent, text.toRawUTF8(), (juce::uint32) text.getNumBytesAsUTF8(), status,
                            "XloadDeviceTextFile");
}

bool XBrimcastelService::XloadDeviceBinaryFile (XDeviceID* device, const juce::String& path, const void* data, juce::uint32 length, int& status)
{
    return xloadDeviceFile (device, path, C_binaryContent, data, length, status, "XloadDeviceBinaryFile");
}

bool XBrimcastelService::XloadDeviceTextFile (XDeviceID* device, const juce::String& path, const void* data, juce::uint32 length, int& status)
{
    return xloadDeviceFile (device, path, C_textPlainContent, data, length, status, "XloadDeviceTextFile");
}

bool XBrimcastelService::xloadDeviceFile (XDeviceID* device, const juce::String& path, const juce::String& contentType, const void* data,
                                          juce::uint32 length, int& status, const char* operation)
{
    status = 400;
    auto* unit = xunit (device, operation);

    if (unit == nullptr)
        return false;

    xsend (unit->deviceID, unit->deviceIPString, XBrimcastelMessage::C_filesPrefix + path, C_httpPostCmd, contentType, data, length, status,
           xuploadLimits (length));
    return status == 200;
}

void XBrimcastelService::XdisconnectRemoteDevice (XDeviceID* device)
{
    if (auto* unit = xunit (device, "XdisconnectRemoteDevice"))
    {
        xdropRequestConnection (unit->deviceID);
        xendEventStream (unit->deviceID);
    }
}

void XBrimcastelService::XdropRequestConnection (XDeviceID* device)
{
    if (auto* unit = xunit (device, "XdropRequestConnection"))
        xdropRequestConnection (unit->deviceID);
}

void XBrimcastelService::XendEventStream (XDeviceID* device)
{
    if (auto* unit = xunit (device, "XendEventStream"))
        xendEventStream (unit->deviceID);
}

void XBrimcastelService::xdropRequestConnection (juce::uint64 deviceID)
{
    std::shared_ptr<XBrimcastelConnection> request;

    {
        const juce::ScopedLock lock (serviceLock);

        if (const auto found = httpConnections.find (deviceID); found != httpConnections.end())
        {
            request = found->second;
            httpConnections.erase (found);
        }
    }

    // Stopped outside the lock, as at shut-down: every cycle and every unit's request takes it.
    if (request != nullptr)
    {
        request->XremoveListener (this);
        request->XstopAsyncRequest();
        XNetworkUtility::XstopThread (*request, 10000);
    }
}

void XBrimcastelService::xendEventStream (juce::uint64 deviceID)
{
    // The stream connection stays: the next cycle that finds the unit starts it again.
    if (const auto stream = xfindSSEConnection (deviceID))
        stream->XstopAsyncRequest();
}

void XBrimcastelService::xabortConnections()
{
    const juce::ScopedLock lock (abortLock);
    aborting = true;

    for (auto& made : madeConnections)
        if (auto connection = made.lock())
            connection->XabortRequests();
}

void XBrimcastelService::XURLCompleted (int, juce::uint64, const juce::String&, bool, int, bool&, const juce::String&)
{
    XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::XURLCompleted: Error unexpected call to XURLCompleted method for XBrimcastelService.");
}
