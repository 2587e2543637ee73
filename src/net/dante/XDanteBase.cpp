/*
 * Runs the Dante side of the application through one hub, which owns the dapi instance and wires
 * the browse, conmon and routing processors to it. Node events and processor results arrive as
 * handler calls, change the device record kept under the device's name, and are passed on to the
 * application's listeners as copied values on the message thread. A new device gets a record, is
 * asked for its identity and interfaces, and is told online once a ping succeeds after its routing
 * handle opens. A failed ping or a node removal takes the record away again. Start and stop are
 * ordered: the processing starts after all handles are set, and nothing is freed until its thread
 * has ended.
 */
#include "net/dante/XDanteBase.h"

#include "dante/dapi_core/dapi.h"
#include "services/XMonotonicClock.h"
#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteProcessDevice.h"
#include "net/dante/XDanteRefusals.h"
#include "net/dante/XDanteRouteProcessor.h"
#include "net/dante/XDanteText.h"
#include "services/XListenerCalls.h"

#include <juce_events/juce_events.h>

#include <arpa/inet.h>

#include <algorithm>
#include <map>

// Owns the hub. Resetting it runs the destructor and with it the whole clean-up, while releasing
// it leaves the hub and everything it uses allocated.
std::unique_ptr<XDanteBase> XDanteBase::C_Singleton;
// Both ports are read in xstart, so a change has to come before the start. They are cast to 16
// bits there: a value of 70000 would become 4464.
int XDanteBase::C_conmonServerPort = 8900;
int XDanteBase::C_cmmServerPort = 8850;
// The longest wait in milliseconds for the processing thread to end, used both by
// XstopDanteProcessing and by xcleanupDante.
int XDanteBase::C_stopWaitMs = 10000;

juce::String XDanteBase::XdefaultChannelName (juce::uint32 channel)
{
    // Channels count from 0 here and from 1 in the name: 0 gives "01", 9 gives "10" and 99 gives
    // "100", since the padding sets a least width and cuts nothing. The cast comes before the
    // addition, so the highest 32-bit channel does not wrap to 0.
    return juce::String ((juce::int64) channel + 1).paddedLeft ('0', 2);
}

XDanteBase& XDanteBase::XgetInstance()
{
    // The check and the creation are not guarded by a lock, so the first call has to be over
    // before other threads ask for the hub.
    if (C_Singleton == nullptr)
        C_Singleton.reset (new XDanteBase());

    return *C_Singleton;
}

XDanteBase::~XDanteBase()
{
    // Covers a hub that is destroyed without XstopDanteProcessing as well: xcleanupDante stops the
    // processing itself if it still has to.
    xcleanupDante();
}

//==============================================================================
void XDanteBase::XaddNetworkListener (XDanteNetworkListener* listener)
{
    // The listener lists have no lock. They stay consistent because adding, removing and calling
    // all happen on the message thread. Adding a listener twice leaves one entry, so one removal
    // is enough.
    JUCE_ASSERT_MESSAGE_THREAD
    networkListeners.addIfNotAlreadyThere (listener);
}

void XDanteBase::XremoveNetworkListener (XDanteNetworkListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    networkListeners.removeFirstMatchingValue (listener);
}

void XDanteBase::XaddSystemErrorListener (XDanteSystemErrorListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    systemErrorListeners.addIfNotAlreadyThere (listener);
}

void XDanteBase::XremoveSystemErrorListener (XDanteSystemErrorListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    systemErrorListeners.removeFirstMatchingValue (listener);
}

void XDanteBase::XaddCMMNetworkListener (XDanteCMMNetworkListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    cmmListeners.addIfNotAlreadyThere (listener);
}

void XDanteBase::XremoveCMMNetworkListener (XDanteCMMNetworkListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    cmmListeners.removeFirstMatchingValue (listener);
}

// The call runs later and on another thread, so it must carry its values by copy: a record pointer
// captured in it could be gone by then.
void XDanteBase::xtellNetworkListeners (std::function<void (XDanteNetworkListener&)> call)
{
    XrunOnMessageThread ([call = std::move (call)]
    {
        // The hub is looked up when the call runs and not captured, because it may have been
        // destroyed in between; the report is then dropped.
        if (auto* hub = XgetInstanceIfExists())
            XcallListenersLastFirst (hub->networkListeners, call);
    });
}

void XDanteBase::xtellSystemErrorListeners (QueltoDanteErrorType type, const juce::String& text)
{
    XrunOnMessageThread ([type, text]
    {
        if (auto* hub = XgetInstanceIfExists())
            XcallListenersLastFirst (hub->systemErrorListeners, [&] (XDanteSystemErrorListener& listener) { listener.XdanteSystemErrorHandler (type, text); });
    });
}

//==============================================================================
bool XDanteBase::XstartDanteProcessing (XDanteSystemErrorListener* controller)
{
    auto& hub = XgetInstance();

    // Registered before xstart, so that the fatal error of a failed set-up already finds its
    // listener.
    if (controller != nullptr)
        hub.XaddSystemErrorListener (controller);

    XLogger::Xlog (XLOG_INFO, "XDanteBase->XstartDanteProcessing: Starting Dante Network Protocol ...");
    return hub.xstart();
}

// Returns false only when the dapi instance, its runtime or its domain handler cannot be had. A
// routing, conmon, manager or browse part that cannot be created is left out and the start still
// counts as done.
bool XDanteBase::xstart()
{
    // A set dapiHandle is the mark of a running stack. A second start changes nothing and reports
    // success.
    if (dapiHandle != nullptr)
    {
        XLogger::Xlog (XLOG_WARNING, "XDanteBase->XstartDanteProcessing: Dante processing runs already");
        return true;
    }

    // The device list and the three processors exist, with the hub listening to them, before any
    // handle is created that could lead to a callback.
    XDanteProcessDeviceList::XgetInstance();
    auto& processor = XDanteBrowseProcessor::XgetInstance();
    auto& conmon = XDanteConmonProcessor::XgetInstance();
    auto& route = XDanteRouteProcessor::XgetInstance();
    processor.XaddProcessorListener (this);
    conmon.XaddListener (this);
    route.XaddListener (this);

    dapi* instance = nullptr;

    // The order of the tests matters: the runtime and the domain handler are asked for only once
    // the instance is known not to be null.
    if (dapi_new (&instance) != AUD_SUCCESS || instance == nullptr || dapi_get_runtime (instance) == nullptr || dapi_get_domain_handler (instance) == nullptr)
    {
        // An instance without a runtime or domain handler is given back at once. dapiHandle is
        // still null at this point, so a later start tries from the beginning.
        if (instance != nullptr)
            dapi_delete (instance);

        xtellSystemErrorListeners (DANTE_ERROR_FATAL, "Error setting up Dante Environment! Do you want to exit application?");
        return false;
    }

    dapiHandle = instance;
    runtime = dapi_get_runtime (instance);
    domainHandler = dapi_get_domain_handler (instance);

    route.dapiHandle = instance;

    if (dr_devices_new_dapi (instance, &route.routingDevices) != AUD_SUCCESS)
    {
        XLogger::Xlog (XLOG_ERROR, "XinitializeRoutingService->run: Cannot Create devices");
        // Without routing devices the start goes on: browsing and conmon are still set up.
        route.routingDevices = nullptr;
    }
    else
    {
        dr_devices_set_request_limit (route.routingDevices, 100);
    }

    conmon.dapiHandle = instance;

    if (auto* config = conmon_client_config_new ("Quelto Dante Zudazev"))
    {
        // The conmon server is reached on this machine itself, at the loopback address. The
        // configuration serves only to create the client and is deleted straight after.
        aud_sockaddr_init (&config->server_address, AUD_FAMILY_INET, "127.0.0.1", (uint16_t) C_conmonServerPort);
        conmon_client_new_dapi (instance, config, &conmon.conmonClient);
        conmon_client_config_delete (config);
    }

    if (conmon.conmonClient != nullptr)
    {
        // The context and the request limit are in place before the connect request goes out,
        // since its answer comes through the connect handler.
        conmon_client_set_context (conmon.conmonClient, instance);
        conmon_client_set_request_limit (conmon.conmonClient, 100);
        conmon_client_request_id_t connectID = nullptr;
        conmon_client_connect (conmon.conmonClient, XDanteConmonProcessor::XdanteConmonConnectHandler, &connectID);
    }

    conmon.cmmClient = cmm_client_new_dapi (instance);

    if (conmon.cmmClient != nullptr)
    {
        // Port, context and event callback are set before the connect, so the first event already
        // finds them.
        cmm_client_set_port (conmon.cmmClient, (uint16_t) C_cmmServerPort);
        cmm_client_init (conmon.cmmClient, "Conmon Manager Client");
        cmm_client_set_context (conmon.cmmClient, instance);
        cmm_client_set_event_cb (conmon.cmmClient, XDanteConmonProcessor::XdanteCMMCallback);
        cmm_client_connect (conmon.cmmClient);
    }

    processor.dapiHandle = instance;
    processor.runtime = runtime;
    db_browse_new_dapi (instance, DB_BROWSE_TYPES_ALL, &processor.browse);
    // The configuration is kept in the processor rather than in a local variable, so it lasts as
    // long as the browse does. xcleanupDante frees it after the browse is deleted.
    processor.browseConfig = std::make_unique<db_browse_config>();
    db_browse_config_init_defaults (processor.browseConfig.get());

    if (processor.browse != nullptr)
    {
        // The three callbacks are set before the browse starts, so that no node found right at the
        // beginning goes unreported.
        db_browse_set_node_changed_callback (processor.browse, XDanteBrowseProcessor::XdanteBrowseNodeChangedHandler);
        db_browse_set_network_changed_callback (processor.browse, XDanteBrowseProcessor::XdanteBrowseNetworkChangedHandler);
        db_browse_set_sockets_changed_callback (processor.browse, XDanteBrowseProcessor::XdanteBrowseSocketChangedHandler);
        db_browse_start_config (processor.browse, processor.browseConfig.get());
    }

    // Comes last: from here on the handles and callbacks set above may be used by the processing
    // thread.
    processor.XstartProcessing();
    return true;
}

void XDanteBase::XstopDanteProcessing (XDanteSystemErrorListener* controller)
{
    auto* hub = XgetInstanceIfExists();

    if (hub == nullptr)
        return;

    XLogger::Xlog (XLOG_INFO, "XDanteBase->XstopDanteProcessing: Stopping Dante Network Protocol ...");

    // The thread is ended first. Only then are the listeners taken off and the hub destroyed, as
    // the thread may call into either while it runs.
    if (auto* processor = XDanteBrowseProcessor::XgetInstanceIfExists())
    {
        if (! processor->XstopProcessing (C_stopWaitMs))
        {
            // The thread still uses the stack, the processors and the hub: all of it is left.
            XLogger::Xlog (XLOG_ERROR, "XDanteBase->xcleanupDante: The Dante Processing Thread did not end. Dante clean-up skipped!");
            // Gives up ownership without running the destructor, so no clean-up follows.
            // C_Singleton is null afterwards and the old hub stays in memory for the thread.
            C_Singleton.release();
            return;
        }

        processor->XremoveProcessorListener (hub);
    }

    if (auto* conmon = XDanteConmonProcessor::XgetInstanceIfExists())
        conmon->XremoveListener (hub);

    if (auto* route = XDanteRouteProcessor::XgetInstanceIfExists())
        route->XremoveListener (hub);

    if (controller != nullptr)
        hub->XremoveSystemErrorListener (controller);

    // The destructor runs xcleanupDante, which frees the browse, the processors, the device list
    // and the dapi instance.
    C_Singleton.reset();
}

void XDanteBase::xcleanupDante()
{
    auto* processor = XDanteBrowseProcessor::XgetInstanceIfExists();

    // After XstopDanteProcessing the stack is normally released and nothing is waited for here.
    // Otherwise this is the place where the thread is stopped, with up to C_stopWaitMs of waiting,
    // and a failure is remembered in stackAbandoned.
    if (processor != nullptr && ! processor->XhasReleasedStack() && ! processor->XstopProcessing (C_stopWaitMs))
        stackAbandoned = true;

    if (stackAbandoned)
    {
        // The thread still runs in the stack: freeing what it uses would pull it from under it.
        XLogger::Xlog (XLOG_ERROR, "XDanteBase->xcleanupDante: The Dante Processing Thread did not end. Dante clean-up skipped!");
        return;
    }

    if (processor != nullptr)
    {
        if (processor->browse != nullptr)
        {
            // The browse is stopped before it is deleted, and its configuration goes after both.
            db_browse_stop (processor->browse);
            db_browse_delete (processor->browse);
            processor->browse = nullptr;
        }

        processor->browseConfig.reset();
    }

    // The processors hold handles made from the dapi instance, so they are deleted before it.
    // Deleting the instance first would leave them with handles into freed memory.
    XDanteBrowseProcessor::XdeleteInstance();
    XDanteConmonProcessor::XdeleteInstance();
    XDanteRouteProcessor::XdeleteInstance();
    XDanteProcessDeviceList::XteardownInstance();

    if (dapiHandle != nullptr)
        dapi_delete (dapiHandle);

    // Cleared so that dapiHandle again reads as not running.
    dapiHandle = nullptr;
    runtime = nullptr;
    domainHandler = nullptr;
}

//==============================================================================
void XDanteBase::XdanteDeviceNodeDetectedHandler (const juce::String& name, juce::uint32 change)
{
    // Added (0) and modified (1) take the same path, because xcheckForNewModifiedDevice goes by
    // whether a record exists and not by the kind of change. A modification of an unknown name
    // therefore creates its record, and a repeated addition makes no second one. Other values are
    // ignored.
    switch (change)
    {
        case 0:
            XLogger::Xlog (XLOG_ERROR, "******* node added  detected for device:" + XLogger::XoutsideText (name));
            xcheckForNewModifiedDevice (name);
            break;

        case 1:
            XLogger::Xlog (XLOG_ERROR, "******* node modified detected for device:" + XLogger::XoutsideText (name));
            xcheckForNewModifiedDevice (name);
            break;

        case 2:
            XLogger::Xlog (XLOG_ERROR, "******* node remove detected for device:" + XLogger::XoutsideText (name));
            xremoveDevice (name);
            break;

        default:
            break;
    }
}

void XDanteBase::xcheckForNewModifiedDevice (const juce::String& name)
{
    auto& list = XDanteProcessDeviceList::XgetInstance();
    auto& processor = XDanteBrowseProcessor::XgetInstance();
    auto* record = list.XgetProcessDevice (name);

    if (record != nullptr)
    {
        // A known device is pinged again only while its routing handle is open. One that is not
        // open yet gets its ping from XdanteDeviceRoutingOpenHandler.
        if (record->routingOpen)
            processor.XaddPingQueue (record);
    }
    else
    {
        record = list.XcreateProcessDevice (name);

        if (record == nullptr)
            return;

        // Only a new record is queued for keep-alive registration; for a known one that was done
        // when it was created.
        processor.XaddKeepAliveQueue (record);
    }

    // Both questions check for themselves whether they are due, so a burst of node events does not
    // lead to a burst of queries.
    xaskIdentity (*record);
    xaskInterfaces (*record);
}

void XDanteBase::xdropRequestsOf (XDanteProcessDevice& record)
{
    // Requests are kept per processor, so both are cleared. The lookups do not create a processor
    // that is absent, as it would have nothing to drop.
    if (auto* conmon = XDanteConmonProcessor::XgetInstanceIfExists())
        conmon->xclearDeviceRequests (&record);

    if (auto* route = XDanteRouteProcessor::XgetInstanceIfExists())
        route->xclearDeviceRequests (&record);
}

// Asks for the identity until it is known, at most once in three seconds. There is no timer here:
// a repeat needs another call.
void XDanteBase::xaskIdentity (XDanteProcessDevice& record)
{
    if (record.identityKnown)
        return;

    const auto now = XMonotonicClock::XnowMs();

    // 0 means that no wait is set. After a question at 10000 ms the next time is 13000: a call at
    // 12000 returns here, one at 13000 asks again.
    if (record.nextIdentityQueryTime != 0 && record.nextIdentityQueryTime > now)
        return;

    XDanteBrowseProcessor::XgetInstance().XaddBackgroundQueryList (&record, 193);
    record.nextIdentityQueryTime = now + 3000;
}

// Asks for the interface status of a device whose identity is known but whose device ID is not yet
// a MAC one. It is called for each record the pass handler gets, so most of it is there to keep
// one query from being queued twice.
void XDanteBase::xaskInterfaces (XDanteProcessDevice& record)
{
    if (! record.identityKnown || XDanteProcessDevice::XisMacID (record.deviceID))
        return;

    constexpr auto query = XDanteProcessDevice::C_interfaceQuery;

    // A query sits first in the browse processor's queue and then among conmon's outstanding ones,
    // so both are counted. While either holds it nothing is added. When neither does, it was
    // answered or lost, and the flag is cleared so it may be asked again.
    if (record.interfaceQueryQueued)
    {
        auto* conmon = XDanteConmonProcessor::XgetInstanceIfExists();

        if (XDanteBrowseProcessor::XgetInstance().XcountQueuedQueries (&record, query) > 0 || (conmon != nullptr && conmon->XcountQueries (&record, query) > 0))
            return;

        record.interfaceQueryQueued = false;
    }

    // The wait is only read here, not set: this method holds a question back until the time is
    // reached, and 0 means no wait.
    if (record.nextInterfaceQueryTime != 0 && record.nextInterfaceQueryTime > XMonotonicClock::XnowMs())
        return;

    XLogger::Xlog (XLOG_DEBUG, "XDanteBase->xaskInterfaces: no interface status of \"" + XLogger::XoutsideText (record.danteDeviceName) + "\" yet; asked again");
    XDanteBrowseProcessor::XgetInstance().XaddBackgroundQueryList (&record, query);
    record.interfaceQueryQueued = true;
    ++record.interfaceQueryCount;
}

void XDanteBase::XdanteDevicePassHandler (XDanteProcessDevice* record)
{
    if (record == nullptr)
        return;

    // Done on each pass because nothing in xaskInterfaces repeats a lost question by itself.
    xaskInterfaces (*record);

    // A rename that goes ends the record: it is done after the pass, by the record's name.
    if (xrenameOf (*record) != nullptr)
        XDanteBrowseProcessor::XrunOnProcessingThread ([name = record->danteDeviceName]
        {
            // Hub and record are both looked up again, since either may have ended between the
            // pass and this call.
            auto* hub = XgetInstanceIfExists();

            if (auto* r = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (name); r != nullptr && hub != nullptr)
                hub->xrenameWhenDue (*r);
        });
}

// The name now reaches another device. The record is kept under its name, but what was learned
// from or opened for the old device is dropped, and the new one is asked who it is.
void XDanteBase::XdanteDeviceIDChangedHandler (XDanteProcessDevice* record, juce::int64 newID)
{
    if (record == nullptr)
        return;

    const auto name = record->danteDeviceName;
    XLogger::Xlog (XLOG_WARNING, "XDanteBase->XdanteDeviceIDChangedHandler: \"" + XLogger::XoutsideText (name) + "\" is device ID " + juce::String (newID)
                                     + " now, no longer " + juce::String (record->deviceID));

    // What waits for the device the name reached, or is out to it, is not carried to the one it
    // reaches now: each channel change is told refused to the proxy that asked.
    xdropRename (*record);
    xdropRequestsOf (*record);
    auto* route = XDanteRouteProcessor::XgetInstanceIfExists();

    // The record under the old ID ends before any report carries the new one: the name's binding
    // to the old ID goes with it.
    xtellNetworkListeners ([name] (XDanteNetworkListener& listener) { listener.XdeviceOnlineStatusUpdateHandler (name, false); });

    // The routing handle was opened by the name: it and its channels are the other device's.
    if (route != nullptr)
        route->XcloseDevice (record);

    record->routingOpen = false;
    record->routingOpenPending = false;
    record->routingOpenWaitSeconds = 0;
    // The new device starts with the full number of attempts to open it, however many the old one
    // had used up.
    record->routingOpenRetriesLeft = 5;
    record->pingConfirmed = false;
    record->pingPending = false;
    // The same value a finished ping leaves behind. The time-out handler pings again only for a
    // count above 0.
    record->pingRetriesLeft = -1;
    // The counts are zeroed before the tables are fitted, so that no channel of the old device
    // stays behind to be relayed as the new one's.
    record->numTxChannels = 0;
    record->numRxChannels = 0;
    record->XfitChannelTables();

    // The identity is the new device's to tell (a reset one is known by nothing else): its
    // answer is relayed as new.
    record->identityKnown = false;
    // Lifts the three-second wait. Without this, xaskIdentity below would stay silent if the old
    // device had been asked a moment ago.
    record->nextIdentityQueryTime = 0;
    record->manufacturerID = 0;
    record->modelID = 0;
    record->manufacturerName = {};
    record->modelName = {};
    record->modelVersion = {};
    xaskIdentity (*record);
}

// Passes on interface news that belongs to the given deviceID, which need not be the one the
// record carries now. The record itself supplies only the name and is not changed.
void XDanteBase::XdeviceFormerInterfaceHandler (XDanteProcessDevice* record, juce::int64 deviceID, int numInterfaces, int n, const juce::uint8* mac,
                                                juce::uint32 address, bool online, juce::uint32 linkSpeed)
{
    if (record == nullptr)
        return;

    // The six bytes are copied because the caller's pointer may no longer hold when the listeners
    // are called. A null pointer leaves six zeros; any other must point to at least six bytes.
    std::array<juce::uint8, 6> macBytes {};

    if (mac != nullptr)
        std::copy (mac, mac + 6, macBytes.begin());

    xtellNetworkListeners ([name = record->danteDeviceName, deviceID, numInterfaces, n, macBytes, address, online, linkSpeed] (XDanteNetworkListener& listener)
    {
        // An interface number out of range suppresses the address report only. The online status
        // is told with the number as it came.
        if (n >= 0 && n < MAX_DANTE_INTERFACES)
            listener.XdeviceNamesakeInterfaceUpdateHandler (name, deviceID, numInterfaces, n, macBytes.data(), address);

        listener.XdeviceNamesakeInterfaceOnlineStatusUpdateHandler (name, deviceID, n, online, linkSpeed);
    });
}

void XDanteBase::XdanteDeviceFormerDeviceBackHandler (XDanteProcessDevice* record)
{
    // A negative formerDeviceID means that no former device is noted, and there is nothing to go
    // back to.
    if (record == nullptr || record->formerDeviceID < 0)
        return;

    auto& list = XDanteProcessDeviceList::XgetInstance();
    // Both values are taken out first, because XforgetFormerDevice runs before their last use.
    const auto formerID = record->formerDeviceID;
    const bool heard = record->formerHeard;

    // If another record already has the former ID, this one keeps its present ID and just forgets
    // the former device. Going back would leave two records with one ID.
    if (auto* other = list.XgetProcessDeviceByID (formerID); other != nullptr && other != record)
    {
        record->XforgetFormerDevice();
        return;
    }

    XLogger::Xlog (XLOG_WARNING, "XDanteBase->XdanteDeviceFormerDeviceBackHandler: \"" + XLogger::XoutsideText (record->danteDeviceName) + "\" is device ID "
                                     + juce::String (formerID) + " again, no longer " + juce::String (record->deviceID));

    // The handle was opened by the name: it and its channels may be either device's.
    if (auto* route = XDanteRouteProcessor::XgetInstanceIfExists())
        route->XcloseDevice (record);

    record->routingOpen = false;
    record->routingOpenPending = false;
    record->routingOpenWaitSeconds = 0;
    record->routingOpenRetriesLeft = 5;
    record->numTxChannels = 0;
    record->numRxChannels = 0;
    record->XfitChannelTables();
    // The former interfaces are restored before the former device is forgotten, and the ID changes
    // last, when the record's contents already fit it.
    record->XrestoreFormerInterfaces();
    record->XforgetFormerDevice();
    list.XchangeProcessDeviceID (record->danteDeviceName, formerID);
    XDanteConmonProcessor::xsettleOthersOf (record);

    // The routing handle was closed above. It is asked for again only if the former device was
    // heard; otherwise it stays closed here.
    if (heard)
        XDanteBrowseProcessor::XgetInstance().XaddBackgroundRoutingQueryList (record, DANTE_ROUTING_OPEN_DEVICE);
}

void XDanteBase::xcheckForRemoveDevice (const juce::String& name)
{
    // The removal is handed to the processing thread, where the records are worked on. The name is
    // captured instead of a record, which might be gone by then.
    XDanteBrowseProcessor::XrunOnProcessingThread ([name]
    {
        if (auto* hub = XgetInstanceIfExists())
            hub->xremoveDevice (name);
    });
}

// Ends a record in a fixed order: requests, keep-alive registration, offline report, queues,
// routing handle and then the record itself. Pointers to the record are invalid afterwards, so
// callers that hold one must not use it again.
void XDanteBase::xremoveDevice (const juce::String& name)
{
    auto* record = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (name);

    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteBase->xcheckForRemoveDevice: Cannot obtain process device object");
        return;
    }

    // Nothing queued or outstanding may reach the record once it is gone; each channel change
    // among them is told refused first.
    xdropRename (*record);
    xdropRequestsOf (*record);
    auto* conmon = XDanteConmonProcessor::XgetInstanceIfExists();
    auto* route = XDanteRouteProcessor::XgetInstanceIfExists();

    // Unregistering needs the record and is done only for a registration that was confirmed, which
    // keepAliveRegistered tells.
    if (record->keepAliveRegistered && conmon != nullptr)
        conmon->XunRegisterDeviceMessage (record);

    record->keepAliveRegistered = false;
    record->pingConfirmed = false;

    // The report is built from the copied name, so it can still be delivered after the record is
    // destroyed below.
    xtellNetworkListeners ([name] (XDanteNetworkListener& listener) { listener.XdeviceOnlineStatusUpdateHandler (name, false); });

    if (auto* processor = XDanteBrowseProcessor::XgetInstanceIfExists())
        processor->XpurgeRecord (record);

    // Closing works on the record and therefore comes before its destruction.
    if (route != nullptr)
        route->XcloseDevice (record);

    XDanteProcessDeviceList::XgetInstance().XdestroyProcessDevice (name);
}

//==============================================================================
void XDanteBase::XdanteConMonInitConnectionFailedHandler (const juce::String& text)
{
    XLogger::Xlog (XLOG_ERROR, "XDanteBase->XdanteConMonInitConnectionFailedHandler: Fatal Error :" + text);
    xtellSystemErrorListeners (DANTE_ERROR_FATAL, text);

    // Only the stop flag is raised, without waiting for the thread. Freeing the stack is left to
    // XstopDanteProcessing or the destructor.
    if (auto* processor = XDanteBrowseProcessor::XgetInstanceIfExists())
        processor->stopProcessing = true;
}

void XDanteBase::XdanteConMonKeepAliveRegistrationStatusHandler (XDanteProcessDevice* record, bool registered)
{
    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteBase->XdanteConMonKeepAliveRegistrationStatusHandler: Cannot obtain process device object");
        return;
    }

    // xremoveDevice reads this to decide whether there is a registration to take back.
    record->keepAliveRegistered = registered;
}

juce::String XDanteBase::XreceiveStatusText (juce::uint16 status)
{
    switch (status)
    {
        case 0:   return "RX STATUS NONE";
        case 1:   return "RX STATUS PREPARING";
        case 2:   return "RX STATUS RESOLVED";
        case 257: return "RX STATUS ERROR";
        case 258: return "RX STATUS NO CONNECTION";
        case 259: return "RX STATUS INVALID REPLY";
        case 272: return "RX STATUS NO CHANNEL";
        default:  return "Unknow RX Status";
    }
}

void XDanteBase::XdanteDeviceKeepAliveMessageDetectedHandler (XDanteProcessDevice* record, juce::uint16 receiveStatus)
{
    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteBase->XdanteDeviceKeepAliveMessageDetectedHandler: Null process device. Abort!");
        return;
    }

    switch (receiveStatus)
    {
        // These statuses need no log entry. 259 is not among them, so it is logged as "RX STATUS
        // INVALID REPLY". 16 to 18 have no text in XreceiveStatusText, but they return here before
        // it is asked.
        case 0: case 1: case 2: case 16: case 17: case 18: case 257: case 258: case 272:
            return;

        default:
            XLogger::Xlog (XLOG_DEBUG, "XDanteBase->XdanteDeviceKeepAliveMessageDetectedHandler: --> NODE UNKNOWN STATUS Detected name:\""
                                           + XLogger::XoutsideText (record->danteDeviceName) + "\" Status:\"" + XreceiveStatusText (receiveStatus) + "\"");
    }
}

void XDanteBase::XdanteDeviceRoutingOpenHandler (XDanteProcessDevice* record, bool open)
{
    if (record == nullptr)
        return;

    record->routingOpen = open;

    // A closed handle only clears the flag. The device is not told offline for that; it takes a
    // failed ping or a removal.
    if (! open)
        return;

    record->routingOpenPending = false;
    record->routingOpenWaitSeconds = 0;

    // An open handle is not yet taken as proof that the device is there. This ping is, and its
    // success sends the online report. False marks a first ping, as opposed to the repeat after a
    // time-out.
    XDanteRouteProcessor::XgetInstance().XpingDevice (record, false);
}

void XDanteBase::XdanteDevicePingResultHandler (XDanteProcessDevice* record, bool success)
{
    if (record == nullptr)
        return;

    // Cleared for either result, so that a time-out arriving late for the same ping is ignored by
    // XdanteDeviceRequestTimeOutHandler.
    record->pingPending = false;
    record->pingRetriesLeft = -1;
    // Copied because the report is delivered later and because the record ends in xremoveDevice on
    // failure.
    const auto name = record->danteDeviceName;

    if (success)
    {
        record->pingConfirmed = true;
        XLogger::Xlog (XLOG_DEBUG, "XDanteBase::XdanteDevicePingResultHandler: Ping result okay for Device: " + XLogger::XoutsideText (name));
        xtellNetworkListeners ([name] (XDanteNetworkListener& listener) { listener.XdeviceOnlineStatusUpdateHandler (name, true); });
        return;
    }

    // Closed before the flags are cleared, as routingOpen is what tells that there is a handle to
    // close.
    if (record->routingOpen)
        XDanteRouteProcessor::XgetInstance().XcloseDevice (record);

    record->routingOpenPending = false;
    record->routingOpen = false;
    record->routingOpenWaitSeconds = 0;
    XLogger::Xlog (XLOG_ERROR, "XDanteBase::XdanteDevicePingResultHandler: PING request failure for device:" + XLogger::XoutsideText (name));
    xremoveDevice (name);
}

void XDanteBase::XdanteDeviceRequestTimeOutHandler (XDanteProcessDevice* record, QueltoDanteRequestType type)
{
    if (record == nullptr)
        return;

    // Built on the first call and shared by later ones. A type without an entry here passes
    // without a log line.
    static const std::map<QueltoDanteRequestType, const char*> texts {
        { DANTE_REQUEST_CONMON, "XDanteBase::XdanteDeviceRequestTimeOutHandler: ConMon request timeout detected!" },
        { DANTE_REQUEST_CONMON_KEEPALIVE, "XDanteBase::XdanteDeviceRequestTimeOutHandler: ConMon Keepalive request timeout detected!" },
        { DANTE_REQUEST_ROUTING, "XDanteBase::XdanteDeviceRequestTimeOutHandler: routing request timeout detected!" },
        { DANTE_REQUEST_CHANNEL_SUBSCRIBE, "XDanteBase::XdanteDeviceRequestTimeOutHandler: Routig channel subscribe request timeout detected!" },
        { DANTE_REQUEST_CAPABILITY, "XDanteBase::XdanteDeviceRequestTimeOutHandler: Routing capability request timeout detected!" },
        { DANTE_REQUEST_ROUTING_UPDATE, "XDanteBase::XdanteDeviceRequestTimeOutHandler: Routing update request timeout detected!" },
        { DANTE_REQUEST_CHANNEL_OPERATION, "XDanteBase::XdanteDeviceRequestTimeOutHandler: Channel operation request timeout detected!" },
    };

    // Time-outs other than a ping's are only logged here. Losing such a request does not cost the
    // device its record.
    if (type != DANTE_REQUEST_PING)
    {
        const auto text = texts.find (type);

        if (text != texts.end())
            XLogger::Xlog (XLOG_ERROR, text->second);

        return;
    }

    // The ping was answered or dropped in the meantime, so its time-out says nothing about the
    // device any more.
    if (! record->pingPending)
        return;

    auto* route = &XDanteRouteProcessor::XgetInstance();

    // With a count of 2 the ping is sent again and the device is kept. At 0, or at -1, the device
    // is given up and its record removed below.
    if (record->pingRetriesLeft > 0)
    {
        route->XpingDevice (record, true);
        return;
    }

    XLogger::Xlog (XLOG_ERROR, "XDanteBase::XdanteDeviceRequestTimeOutHandler: ping fail after retry!!!!");
    record->pingRetriesLeft = -1;

    if (record->routingOpen)
        route->XcloseDevice (record);

    record->routingOpenPending = false;
    record->routingOpen = false;
    record->routingOpenWaitSeconds = 0;
    record->routingOpenRetriesLeft = 0;
    // Has to be the last step: the record does not exist after it.
    xremoveDevice (record->danteDeviceName);
}

void XDanteBase::XdanteConmonReceiveChannelChangedHandler (XDanteProcessDevice* record)
{
    // The notice names only the device, not what changed, so the routing processor is asked to
    // update its receive channels. The four handlers below work the same way for flows, transmit
    // channels, labels and properties.
    if (record != nullptr)
        XDanteRouteProcessor::XgetInstance().XupdateReceiveChannelInfo (record);
}

void XDanteBase::XdanteConmonReceiveFlowChangedHandler (XDanteProcessDevice* record)
{
    if (record != nullptr)
        XDanteRouteProcessor::XgetInstance().XupdateReceiveChannelFlow (record);
}

void XDanteBase::XdanteConmonTransmitChannelChangedHandler (XDanteProcessDevice* record)
{
    if (record != nullptr)
        XDanteRouteProcessor::XgetInstance().XupdateTransmitChannelInfo (record);
}

void XDanteBase::XdanteConmonTransmitLabelChangedHandler (XDanteProcessDevice* record)
{
    if (record != nullptr)
        XDanteRouteProcessor::XgetInstance().XupdateTransmitLabel (record);
}

void XDanteBase::XdanteConmonPropertyChangedHandler (XDanteProcessDevice* record)
{
    if (record != nullptr)
        XDanteRouteProcessor::XgetInstance().XupdatePropertyInfo (record);
}

//==============================================================================
// Relays: the record's values are copied here, on the processing thread, and told on the
// message thread.
namespace
{
    // Guards the per-interface arrays by their size, not by the number of interfaces the device
    // reports. An interface beyond the device's own count can therefore still be relayed.
    bool xvalidInterface (int n) { return n >= 0 && n < MAX_DANTE_INTERFACES; }
}

void XDanteBase::XdeviceIdentityUpdateHandler (XDanteProcessDevice* record)
{
    if (record == nullptr)
        return;

    // Everything is captured by value, so the listeners see the identity as it was when the update
    // came, even if the record changes or ends before they are called.
    xtellNetworkListeners ([name = record->danteDeviceName, manufacturer = record->manufacturerName, manufacturerID = record->manufacturerID,
                            model = record->modelName, modelID = record->modelID, version = record->modelVersion] (XDanteNetworkListener& listener)
                           { listener.XdeviceIdentityUpdateHandler (name, manufacturer, manufacturerID, model, modelID, version); });
}

void XDanteBase::XdeviceInterfaceUpdateHandler (XDanteProcessDevice* record, int n)
{
    if (record == nullptr || ! xvalidInterface (n))
        return;

    // The address bytes live in the call itself, so the pointer a listener gets is good only until
    // it returns. A listener that keeps the address must copy it.
    xtellNetworkListeners ([name = record->danteDeviceName, id = record->deviceID, count = record->numInterfaces, n, mac = record->interfaceMac[(size_t) n],
                            ip = record->interfaceIP[(size_t) n]] (XDanteNetworkListener& listener)
                           { listener.XdeviceInterfaceUpdateHandler (name, id, count, n, mac.data(), ip); });
}

void XDanteBase::XdeviceInterfaceOnlineStatusUpdateHandler (XDanteProcessDevice* record, int n, bool online, juce::uint32 linkSpeed)
{
    // The number is not checked, because it is passed on and indexes nothing here. Listeners have
    // to check the range before using it as an index.
    if (record == nullptr)
        return;

    xtellNetworkListeners ([name = record->danteDeviceName, id = record->deviceID, n, online, linkSpeed] (XDanteNetworkListener& listener)
                           { listener.XdeviceInterfaceOnlineStatusUpdateHandler (name, id, n, online, linkSpeed); });
}

void XDanteBase::XdeviceInterfaceDetailUpdateHandler (XDanteProcessDevice* record, int n)
{
    if (record == nullptr || ! xvalidInterface (n))
        return;

    const auto i = (size_t) n;
    xtellNetworkListeners ([name = record->danteDeviceName, n, subnet = record->interfaceSubnet[i], gateway = record->interfaceGateway[i],
                            dns = record->interfaceDNS[i], dhcp = record->interfaceDHCP[i]] (XDanteNetworkListener& listener)
                           { listener.XdeviceInterfaceDetailUpdateHandler (name, n, subnet, gateway, dns, dhcp); });
}

void XDanteBase::XdeviceVersionUpdateHandler (XDanteProcessDevice* record)
{
    if (record == nullptr)
        return;

    xtellNetworkListeners ([name = record->danteDeviceName, model = record->danteModelName, software = record->softwareVersion,
                            firmware = record->firmwareVersion, flags = record->capabilityFlags] (XDanteNetworkListener& listener)
                           { listener.XdeviceVersionUpdateHandler (name, model, software, firmware, flags); });
}

void XDanteBase::XdeviceSamplingRateUpdateHandler (XDanteProcessDevice* record)
{
    if (record == nullptr)
        return;

    xtellNetworkListeners ([name = record->danteDeviceName, rate = record->sampleRate, available = record->availableSampleRates] (XDanteNetworkListener& listener)
                           { listener.XdeviceSamplingRateUpdateHandler (name, rate, available); });
}

void XDanteBase::XdeviceEncodingUpdateHandler (XDanteProcessDevice* record)
{
    if (record == nullptr)
        return;

    xtellNetworkListeners ([name = record->danteDeviceName, encoding = record->encoding, available = record->availableEncodings] (XDanteNetworkListener& listener)
                           { listener.XdeviceEncodingUpdateHandler (name, encoding, available); });
}

void XDanteBase::XdeviceClockingDetailUpdateHandler (XDanteProcessDevice* record)
{
    if (record == nullptr)
        return;

    xtellNetworkListeners ([name = record->danteDeviceName, servo = record->clockServoState, preferred = record->clockPreferred, drift = record->clockDrift,
                            maxDrift = record->clockMaxDrift, capabilities = record->clockCapabilities] (XDanteNetworkListener& listener)
                           { listener.XdeviceClockingDetailUpdateHandler (name, servo, preferred, drift, maxDrift, capabilities); });
}

void XDanteBase::XdeviceClockingStateUpdateHandler (XDanteProcessDevice* record, int n)
{
    if (record == nullptr || ! xvalidInterface (n))
        return;

    xtellNetworkListeners ([name = record->danteDeviceName, n, state = record->clockState[(size_t) n]] (XDanteNetworkListener& listener)
                           { listener.XdeviceClockingStateUpdateHandler (name, n, state); });
}

void XDanteBase::XdeviceIfstatUpdateHandler (XDanteProcessDevice* record, int n)
{
    if (record == nullptr || ! xvalidInterface (n))
        return;

    const auto i = (size_t) n;
    // Packs two counters into one value, the utilisation in the upper 32 bits and the errors in
    // the lower. A utilisation of 5 with 3 errors gives 21474836483. The cast comes before the
    // shift, since shifting a 32-bit value by 32 is undefined.
    const auto transmit = ((juce::uint64) record->ifTxUtil[i] << 32) | record->ifTxError[i];
    const auto receive = ((juce::uint64) record->ifRxUtil[i] << 32) | record->ifRxError[i];
    xtellNetworkListeners ([name = record->danteDeviceName, n, transmit, receive, flags = record->ifFlags[i]] (XDanteNetworkListener& listener)
                           { listener.XdeviceIfstatUpdateHandler (name, n, transmit, receive, flags); });
}

void XDanteBase::XdeviceUnicastLatencyUpdateHandler (XDanteProcessDevice* record)
{
    if (record == nullptr)
        return;

    xtellNetworkListeners ([name = record->danteDeviceName, latency = record->unicastLatency] (XDanteNetworkListener& listener)
                           { listener.XdeviceUnicastLatencyUpdateHandler (name, latency[0], latency[1], latency[2]); });
}

void XDanteBase::XdeviceNumberOfDanteIOUpdateHandler (XDanteProcessDevice* record, int inputs, int outputs)
{
    if (record == nullptr)
        return;

    // The counts are the caller's arguments, not the record's own numbers, so the two may differ
    // at this moment.
    xtellNetworkListeners ([name = record->danteDeviceName, inputs, outputs] (XDanteNetworkListener& listener)
                           { listener.XdeviceNumberOfDanteIOUpdateHandler (name, inputs, outputs); });
}

void XDanteBase::XdeviceDanteTransmitChannelNameChangedHandler (XDanteProcessDevice* record, int n)
{
    // The channel tables change size with the device, so a number is checked against the table as
    // it is now. Only the name table is asked, which relies on the label table having the same
    // length.
    if (record == nullptr || ! record->txChannelName.XhasChannel (n))
        return;

    const auto i = (size_t) n;
    xtellNetworkListeners ([name = record->danteDeviceName, n, channel = record->txChannelName[i], label = record->txChannelLabel[i]] (XDanteNetworkListener& listener)
                           { listener.XdeviceDanteTransmitChannelNameChangedHandler (name, n, channel, label); });
}

void XDanteBase::XdeviceDanteTransmitChannelInfoChangedHandler (XDanteProcessDevice* record, int n)
{
    // The sample rate table stands for the enable and mute tables too: all three have to be fitted
    // together.
    if (record == nullptr || ! record->txChannelSampleRate.XhasChannel (n))
        return;

    const auto i = (size_t) n;
    xtellNetworkListeners ([name = record->danteDeviceName, n, rate = record->txChannelSampleRate[i], enabled = record->txChannelEnable[i],
                            muted = record->txChannelMute[i]] (XDanteNetworkListener& listener)
                           { listener.XdeviceDanteTransmitChannelInfoChangedHandler (name, n, rate, enabled, muted); });
}

void XDanteBase::XdeviceDanteReceiveChannelNameChangedHandler (XDanteProcessDevice* record, int n)
{
    if (record == nullptr || ! record->rxChannelName.XhasChannel (n))
        return;

    xtellNetworkListeners ([name = record->danteDeviceName, n, channel = record->rxChannelName[(size_t) n]] (XDanteNetworkListener& listener)
                           { listener.XdeviceDanteReceiveChannelNameChangedHandler (name, n, channel); });
}

void XDanteBase::XdeviceDanteReceiveChannelConnectionChangedHandler (XDanteProcessDevice* record, int n)
{
    // A late update for a channel the record no longer has is dropped here instead of reading past
    // the table.
    if (record == nullptr || ! record->rxChannelConnection.XhasChannel (n))
        return;

    xtellNetworkListeners ([name = record->danteDeviceName, n, subscription = record->rxChannelConnection[(size_t) n]] (XDanteNetworkListener& listener)
                           { listener.XdeviceDanteReceiveChannelConnectionChangedHandler (name, n, subscription); });
}

void XDanteBase::XdeviceDanteReceiveChannelInfoChangedHandler (XDanteProcessDevice* record, int n)
{
    if (record == nullptr || ! record->rxChannelSampleRate.XhasChannel (n))
        return;

    const auto i = (size_t) n;
    xtellNetworkListeners ([name = record->danteDeviceName, n, rate = record->rxChannelSampleRate[i], muted = record->rxChannelMute[i]] (XDanteNetworkListener& listener)
                           { listener.XdeviceDanteReceiveChannelInfoChangedHandler (name, n, rate, muted); });
}

void XDanteBase::XdanteCMMCurrentPrimaryInterfaceUpdated (const juce::String& name)
{
    // Concerns this machine's network interface and no device, so there is no record involved. It
    // goes to the separate list of CMM listeners, by the same way to the message thread as the
    // other reports.
    XrunOnMessageThread ([name]
    {
        if (auto* hub = XgetInstanceIfExists())
            XcallListenersLastFirst (hub->cmmListeners, [&] (XDanteCMMNetworkListener& listener) { listener.XdanteCMMCurrentPrimaryInterfaceUpdated (name); });
    });
}

void XDanteBase::XdanteCMMAvailableNetworkInterfaceUpdated (const juce::StringArray& names)
{
    // The whole list of names is copied into the call, so the caller may change or free its own at
    // once.
    XrunOnMessageThread ([names]
    {
        if (auto* hub = XgetInstanceIfExists())
            XcallListenersLastFirst (hub->cmmListeners, [&] (XDanteCMMNetworkListener& listener) { listener.XdanteCMMAvailableNetworkInterfaceUpdated (names); });
    });
}
