#pragma once

#include "net/XDeviceServiceListeners.h"
#include "net/XURLCurlClientConnection.h"
#include "net/protocols/XFamilyNetworkPlans.h"
#include "net/protocols/XServiceListenerList.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <vector>

class XDeviceID;
class XBrimcastelDeviceID;
class XBrimcastelEventStream;
class XBrimcastelJSON;

/** Where the Brimcastel service learns which units are on the network: records of the
    framework's service discovery (description "<kind>-<MAC>-<host>", last-seen time in
    milliseconds of the program's monotonic clock, XMonotonicClock::XnowMs; address: where the
    announcement came from, or null when not known). */
class XBrimcastelServiceSource
{
public:
    virtual ~XBrimcastelServiceSource() = default;

    /** A copy of the services detected so far, taken under the source's own lock. */
    virtual std::vector<juce::NetworkServiceDiscovery::Service> XgetServices() = 0;

    /** The unit's stream started through the record of this instance from this address (the
        unit answered with its pinned certificate, or the one taken for it). */
    virtual void XnoteUnitReached (juce::uint64 unit, const juce::String& instanceID, const juce::IPAddress& address)
    {
        juce::ignoreUnused (unit, instanceID, address);
    }

    /** The unit announced at this host was tried there and did not answer (no connect, no
        answer to its logon); it is not tried again before notBeforeMs (the monotonic clock). */
    virtual void XnoteUnitFailed (juce::uint64 unit, const juce::String& host, juce::int64 notBeforeMs)
    {
        juce::ignoreUnused (unit, host, notBeforeMs);
    }
};

/** One HTTPS connection to a Brimcastel unit, with its logon state. Shared: a connection
    taken out of the service's tables lives on while a caller still uses it. */
class XBrimcastelConnection : public XURLCurlClientConnection
{
public:
    /** Set once a logon was answered with 200; cleared when a request or a stream is refused
        with 401. */
    std::atomic<bool> loggedOn { false };
    /** Set when the last logon got no response at all (XlastRequestAnswered): not within its
        limits, or the host refused or cut off the connection. */
    std::atomic<bool> logonUnanswered { false };
    /** Held while the unit's stream is checked and started (a cycle's unit work and a proxy may
        both do it). */
    juce::CriticalSection streamStartLock;

    /** The host the last logon went to. */
    juce::String XgetLogonHost() const { const juce::ScopedLock lock (hostLock); return logonHost; }
    void XsetLogonHost (const juce::String& host) { const juce::ScopedLock lock (hostLock); logonHost = host; }

private:
    juce::CriticalSection hostLock;
    juce::String logonHost;
};

/** The network service of the Brimcastel family: per unit one logged-on HTTPS connection for
    requests and one for its event stream, a synchronous command interface for the proxies, and
    the listeners of what units report.

    One instance exists between XstartService and XshutdownService (XgetInstance is null
    otherwise). Discovery cycles and event streams run only once a source of detected services
    is given: the list of units announced on the network that a plan with a discovery service
    asks for, or one of XsetServiceSource. Listeners are called concurrently from the service
    thread, the units' work of its cycles and the stream threads. */
class XBrimcastelService : public juce::Thread,
                           public XURLConnectionListener
{
public:
    ~XBrimcastelService() override;

    /** Creates the service (its thread is not started). With a discovery service in the plan it
        listens for the units' announcements on the plan's discovery port (written back when 0
        asked for any); a port that cannot be opened goes into failedPorts and no unit is found.
        False when the service runs already. */
    static bool XstartService (XBrimcastelNetworkPlan& plan, XDeviceID* systemDevice, juce::Array<int>& failedPorts);

    /** Starts the discovery cycles when the service has a source of detected services (once its
        listeners are in place: a unit's identity is read once, when its stream starts). */
    void XstartDiscovery();

    /** Stops the thread and every connection (streams end, requests in progress are ended) and
        deletes the service. */
    static void XshutdownService();

    /** The first step of shut-down: ends the requests in progress on every connection (within
        about a second) and refuses all later ones, and starts no more streams, so that the
        threads waiting on a unit that does not answer can be joined before the service stops.
        Nothing when the service does not run. */
    static void XabortRequestsForShutdown();

    static XBrimcastelService* XgetInstance() noexcept { return C_Singleton.load(); }

    void XaddDeviceServiceListener (XBrimcastelDeviceServiceListener* l) { deviceListeners.Xadd (l); }
    void XremoveDeviceServiceListener (XBrimcastelDeviceServiceListener* l) { deviceListeners.Xremove (l); }
    void XaddDSPServiceListener (XBrimcastelDSPServiceListener* l) { dspListeners.Xadd (l); }
    void XremoveDSPServiceListener (XBrimcastelDSPServiceListener* l) { dspListeners.Xremove (l); }

    //==============================================================================
    /** The unit's request connection, made and logged on at first use. A failed logon is
        logged; the connection is returned all the same and logs on again before its next
        request. */
    std::shared_ptr<XBrimcastelConnection> xgetHTTPClientConnection (juce::uint64 deviceID, const juce::String& address);
    /** The same for the unit's event-stream connection. created, when given, tells whether this
        call made the connection (and tried its logon). A discovery try that does not reach the
        unit takes it out of the table again, unless it streams (a holder keeps its copy). */
    std::shared_ptr<XBrimcastelConnection> xgetSSEClientConnection (juce::uint64 deviceID, const juce::String& address,
                                                                    bool* created = nullptr);
    /** POST of the logon form to the unit's "/auth"; true on 200. Never to a host of a
        contested unit that is not the one taken for it (false, nothing sent). */
    bool xlogonClientConnection (XBrimcastelConnection* connection, const juce::String& address);

    /** "https://" + address + ":" + the unit port. */
    juce::String XgetBaseURL (const juce::String& address) const;

    /** One request on the unit's request connection: logs on first when the connection is not
        logged on, and once more (then repeats the request) when the unit answers 401. The
        response body; status 400 when the transfer failed. The request goes to the address of
        the unit's record, or, while the unit is contested, to the host taken for it; with none
        taken it is not sent (status 400, logged). */
    juce::String XsendRequest (XDeviceID* device, const juce::String& path, const juce::String& method,
                               const juce::String& header, const juce::String& body, int& status);

    bool XsendDSPWrite (XDeviceID* device, const juce::String& target, juce::String value, int& status);
    bool XsendDSPRead (XDeviceID* device, const juce::String& target, juce::String& reply, int& status);
    bool XsendPresetRecall (XDeviceID* device, int preset, int& status);
    bool XreadDeviceCurrentValue (XDeviceID* device, juce::String& reply, int& status);
    bool XloadDeviceTextFile (XDeviceID* device, const juce::String& path, const juce::String& text, int& status);
    bool XloadDeviceBinaryFile (XDeviceID* device, const juce::String& path, const void* data, juce::uint32 length, int& status);
    /** A text file sent as the bytes it holds (text/plain). */
    bool XloadDeviceTextFile (XDeviceID* device, const juce::String& path, const void* data, juce::uint32 length, int& status);

    /** Drops the unit's request connection (a caller still using it keeps it until done) and
        ends its event stream. Makes no connection and sends nothing: a unit without one has
        nothing to drop. Whatever a stop waits for, it waits outside the service lock, so
        no other unit's request or cycle waits with it. */
    void XdisconnectRemoteDevice (XDeviceID* device);
    /** The first half of it: only the request connection is dropped. */
    void XdropRequestConnection (XDeviceID* device);
    /** The second half: only the event stream ends (its connection stays, to stream again). */
    void XendEventStream (XDeviceID* device);

    //==============================================================================
    // Discovery and event streams.

    /** Gives the detected-service list and lets event streams start. */
    void XsetServiceSource (std::unique_ptr<XBrimcastelServiceSource> source);

    /** One discovery cycle at the given time in milliseconds of the program's monotonic clock
        (XMonotonicClock::XnowMs, which the list's last-seen times, the pauses and the turns
        read too; the service thread's cycles pass it): each unit seen is
        reported (heartbeat, online count) at once, once per cycle; its work (the stream's
        connect test, logon and start, then its identity when the stream started) runs beside
        the cycle, on a worker of its own, at most C_maximumUnitWork at once and
        C_unitWorkPerAddress per address, announced and announcing. A unit whose stream runs has
        no work; one whose work still runs is skipped until it ends. The cycle keeps its order:
        the units it could not start (every place taken, their address busy) take the places
        that fall free until the next cycle, one of the service thread's steps after a try
        ended (XhandOutFreedPlaces). Units never tried go before units tried already (a host
        that hung or failed).
        Then the places go in turn by announcing address: first to the addresses whose last
        work began longest ago (those never served first, the ones announcing fewer units
        first), and within an address to its units tried longest ago, so that an address
        announcing many hung hosts takes one place at a time. Among units never tried at
        addresses alike, the places go by turns to the one first seen last and to the one first
        seen first (when a cycle first found it, remembered while its record is out of the
        list): a unit heard after any number of hung hosts is tried at the first or second
        place that falls free, however their records rotate through the list, and one that
        newer ones keep passing is still reached in the order seen. A made-up unit whose try
        failed counts as tried when it comes back (see C_maximumRememberedTries). A unit whose work failed (no connection, no answer to its logon) is not
        tried again before C_firstRetryMs, doubling at each failure up to C_longestRetryMs.

        A unit named at two hosts by records of the list's time-out (a contest, which lasts
        until one of them has been silent that long) is taken at one of them only: each host
        is first looked at alone (its work a handshake and one request without the logon, its
        certificate noted, pinned by none of it), also while the unit's stream runs at another.
        Once every host has been looked at: with a pinned certificate, the host presenting it
        is taken (no question); without, one certificate among those that answered takes the
        first of them (one unit at two addresses: one logon, one stream); several take none,
        and the user is asked once per contest which host is the unit
        (XCertificateChangeQuestion::XaskWhichHost); the one chosen is pinned. Until a host is
        taken, nothing goes to any host of the unit but those looks (no logon, request or
        stream), and no event of a stream is taken. */
    void XrunDiscoveryCycle (juce::int64 nowMs);

    /** One of the service thread's 50 ms steps between cycles, at the given time: a place that
        fell free since goes to the next unit of the last cycle's order that still waits (its
        stream down, no work of it running, not in its pause), and the workers whose work ended
        are deleted. A try ends on its own thread, starting nothing. */
    void XhandOutFreedPlaces (juce::int64 nowMs);

    static constexpr int C_maximumUnitWork = 8;
    static constexpr int C_unitWorkPerAddress = 1;
    static constexpr int C_firstRetryMs = 4000;
    static constexpr int C_longestRetryMs = 60000;
    /** Tries of units no longer listed that are remembered (beside those listed): failed
        ones, and when units never tried were first seen. */
    static constexpr int C_maximumRememberedTries = 4096;

    /** The units' work of cycles that runs now. */
    int XgetUnitWorkCount() const;

    /** What the discovery holds now: the connections in the tables (request and stream), the
        tries remembered, and the workers not deleted yet. */
    struct XDiscoveryCounts
    {
        int connections = 0, tries = 0, workers = 0;
    };

    XDiscoveryCounts XgetDiscoveryCounts();

    /** Makes sure the unit's event stream runs; started tells whether it was started now. A
        contested unit's stream runs at the host taken for it only (false when none is), with
        the certificate it was taken with, pinned by none of this. */
    bool xcheckSSEClientConnection (juce::uint64 deviceID, const juce::String& host, bool& started);

    /** Reads an identity reply and tells the device listeners; false when it gave no unit, or
        when announcedID is not 0 and the reply names another unit (logged). */
    bool xhandleDeviceInfoReplyMessage (const juce::String& body, juce::uint64 announcedID = 0);

    void run() override;

    void XURLCompleted (int clientNumber, juce::uint64 deviceID, const juce::String& URL, bool isGet,
                        int status, bool& isJSON, const juce::String& body) override;
    /** Stream data comes in as bytes (XHTTPAsyncDataHandler): the text form, cut at a zero
        byte, is not read. */
    void XHTTPAsyncMessageHandler (int connectionNumber, juce::uint64 deviceID, int tag, const juce::String& data) override;
    /** Entry point of stream data: reads the unit's event stream on. */
    void XHTTPAsyncDataHandler (int connectionNumber, juce::uint64 deviceID, const juce::MemoryBlock& data) override;

    static const juce::String C_httpPrefix;
    static const juce::String C_httpHeader;
    static const juce::String C_httpLogonHeader;
    static const juce::String C_textPlainContent;
    static const juce::String C_binaryContent;
    static const juce::String C_httpGetCmd;
    static const juce::String C_httpPostCmd;

private:
    explicit XBrimcastelService (const XBrimcastelNetworkPlan& plan);

    using ConnectionTable = std::map<juce::uint64, std::shared_ptr<XBrimcastelConnection>>;

    std::shared_ptr<XBrimcastelConnection> xgetConnection (ConnectionTable& table, juce::uint64 deviceID,
                                                           const juce::String& address, const char* failure, bool* made = nullptr);
    /** A connection of the service's own, made and counted for shut-down's abort (not in a table). */
    std::shared_ptr<XBrimcastelConnection> xmakeConnection (juce::uint64 deviceID);
    using Limits = XURLCurlClientConnection::Limits;

    /** The limits of the request kinds (see XBrimcastelNetworkPlan). */
    Limits xvalueLimits() const { return { plan.valueReplyBudgetMs, plan.silenceLimitMs }; }
    Limits xbusyLimits() const { return { plan.replyBudgetMs, plan.busySilenceLimitMs }; }
    Limits xuploadLimits (size_t length) const;

    juce::String xsend (juce::uint64 deviceID, const juce::String& address, const juce::String& path, const juce::String& method,
                        const juce::String& header, const void* body, size_t length, int& status, Limits limits);
    /** An "/api" action that sets or reads a value, within the value limits. */
    juce::String xsendValueAction (XDeviceID* device, const juce::String& action, int& status, const char* operation);
    bool xloadDeviceFile (XDeviceID* device, const juce::String& path, const juce::String& contentType, const void* data,
                          juce::uint32 length, int& status, const char* operation);
    /** The unit record, or null (logged) for another family. */
    XBrimcastelDeviceID* xunit (XDeviceID* device, const char* operation) const;
    void xrequestDeviceInfo (juce::uint64 deviceID, const juce::String& host);

    /** Where the unit's requests, logons and stream go, and with which certificate. */
    struct Route
    {
        /** False: the unit is contested and no host is taken for it yet. */
        bool allowed = true;
        bool contested = false;
        /** The host taken for a contested unit (else the one asked for). */
        juce::String host;
        /** The certificate a contested unit was taken with. */
        juce::String fingerprint;
    };

    Route xrouteOf (juce::uint64 deviceID, const juce::String& host) const;
    /** The start of the unit's stream on its connection, whose streamStartLock is held. */
    bool xstartStream (juce::uint64 deviceID, XBrimcastelConnection& connection, bool created, const Route& route, bool& started);
    /** Sets the connection's certificate rules by the route (at every use: a connection made
        while the unit was contested pins again once it no longer is). */
    static void xapplyRoute (XBrimcastelConnection& connection, const Route& route);

    class XUnitWork;
    /** Whether the unit's event stream runs (nothing is made or sent). */
    bool xstreamRuns (juce::uint64 deviceID);
    /** A unit seen in a cycle that may get work. */
    struct UnitToTry
    {
        juce::uint64 deviceID;
        juce::String host, sender;
        /** The record it was seen in: instance and address (null when not known). */
        juce::String instanceID;
        juce::IPAddress senderAddress;
        /** A contested unit's host not taken for it: only looked at (handshake, certificate). */
        bool lookOnly = false;

        /** The addresses its work counts at: the host, and the sender when it is another. */
        juce::StringArray addresses() const;
    };

    /** What a look at one host of a contested unit found. */
    struct HostLook
    {
        bool done = false;
        /** The certificate of a host that answered (empty: it did not). */
        juce::String fingerprint;
    };

    /** A unit named at two hosts or more. */
    struct Contest
    {
        /** In the order first heard. */
        juce::StringArray hosts;
        std::map<juce::String, HostLook> looks;
        /** The host taken as the unit, and the certificate it was taken with (empty: none). */
        juce::String taken, fingerprint;
        bool asked = false;
    };

    /** Follows the cycle's contests (hosts named within the list's time-out) and decides each. */
    void xupdateContests (const std::map<juce::uint64, juce::StringArray>& hostsOfUnit);
    /** The decision of one contest (contestLock held); true when the unit's stream is to stop. */
    bool xdecideContest (juce::uint64 deviceID, Contest& contest);
    /** The look at one contested host (a worker's work); true when it answered. */
    bool xlookAtHost (const UnitToTry& unit, juce::Thread& worker);
    /** The unit's stream connection, when it has one (nothing is made). */
    std::shared_ptr<XBrimcastelConnection> xfindSSEConnection (juce::uint64 deviceID);
    void xdropRequestConnection (juce::uint64 deviceID);
    /** Takes the unit's stream connection out of its table unless it streams, after a try
        that did not reach the unit. */
    void xgiveBackStreamConnection (juce::uint64 deviceID);
    void xendEventStream (juce::uint64 deviceID);

    enum class WorkStart
    {
        started,
        /** Not now: its work runs already, it waits out its pause, or work has stopped. */
        notNow,
        allPlacesTaken,
        addressBusy
    };

    /** Starts the unit's work on a worker within the bounds. */
    WorkStart xstartUnitWork (const UnitToTry& unit, juce::int64 nowMs);
    /** Starts the work of the units of the last cycle's order that still wait, in that order,
        while places are free (cycleLock held). */
    void xhandOutPlaces (juce::int64 nowMs);
    /** Deletes the workers whose work has ended. */
    void xreapFinishedWork();
    /** The work itself, on the worker; counts itself out at its end. */
    void xdoUnitWork (const UnitToTry& unit, juce::Thread& worker);
    /** Counts a unit's work out of what runs (workLock held). */
    void xcountOut (const UnitToTry& unit);
    /** The key of a unit's tries: its device ID and announced host. */
    static juce::String xtryKey (juce::uint64 deviceID, const juce::String& host);
    /** Tells the source of the records the units were reached through, and of the units
        whose tries failed (cycleLock held, workLock not). */
    void xnoteReachedRecords (const std::vector<juce::NetworkServiceDiscovery::Service>& fresh);
    /** Forgets the tries of units no longer listed beyond C_maximumRememberedTries, the one
        longest out of its pause first (workLock held). */
    void xboundRememberedTries (const std::set<juce::String>& listed);
    /** No work starts from now on and the running work is asked to end; with wait, waits for it. */
    void xstopUnitWork (bool wait);
    /** The device ID and host of a detected service; 0 (logged while it stays listed) when its
        description names no unit or no usable host. */
    juce::uint64 xunitOfService (const juce::NetworkServiceDiscovery::Service& service, juce::String& host,
                                 std::set<juce::String>& refused);
    /** Ends the requests of every connection made so far and of each one made from now on. */
    void xabortConnections();
    /** Hands the values of one event to the listeners by their targets' classes. */
    void xdeliverEvent (juce::uint64 deviceID, XBrimcastelJSON& event);

    static std::atomic<XBrimcastelService*> C_Singleton;

    XBrimcastelNetworkPlan plan;

    /** Serialises the discovery cycles and guards their source and state. Taken by nothing
        else, so the listeners a cycle calls may take any lock of theirs. */
    juce::CriticalSection cycleLock;
    std::unique_ptr<XBrimcastelServiceSource> serviceDiscovery;
    std::atomic<bool> streamGate { false };
    XServiceListenerList<XBrimcastelDeviceServiceListener> deviceListeners;
    XServiceListenerList<XBrimcastelDSPServiceListener> dspListeners;

    /** Guards the two tables. Taken before contestLock, never inside it. */
    juce::CriticalSection serviceLock;
    ConnectionTable httpConnections, sseConnections;

    /** The detected services of the last cycle, and the descriptions refused in it. */
    std::vector<juce::NetworkServiceDiscovery::Service> detectedServices;
    std::set<juce::String> refusedDescriptions;

    /** Every connection made, so that shut-down can end the requests a discovery cycle is
        waiting on without the service lock the cycle holds. */
    juce::CriticalSection abortLock;
    std::vector<std::weak_ptr<XBrimcastelConnection>> madeConnections;
    bool aborting = false;

    /** The units' work of cycles: the workers (finished ones go at the next cycle) and what
        runs, in all, by unit and by address. workLock is never held while workerLock is taken
        (a worker counts itself out while shut-down waits for it under workerLock). */
    juce::CriticalSection workerLock;
    juce::OwnedArray<juce::Thread> workers;
    bool workStopped = false;
    mutable juce::CriticalSection workLock;
    int working = 0;
    /** The units whose work runs, and the contested hosts being looked at (by try key). */
    std::set<juce::uint64> workingUnits;
    std::set<juce::String> workingLooks;
    std::map<juce::String, int> workingAddresses;
    bool workRefusalLogged = false;

    /** A unit's tries (under workLock): when its work last started (cycle time), its failures
        in a row and the time before which it is not tried again (cycle time too). */
    struct Tries
    {
        juce::uint64 deviceID = 0;
        /** When a cycle first found it to try (cycle time). */
        juce::int64 firstSeenMs = 0;
        bool started = false;
        juce::int64 lastStartedMs = 0;
        int failures = 0;
        juce::int64 notBeforeMs = 0;
    };

    std::map<juce::String, Tries> tries;

    /** The last cycle's order of the units it could not start yet (cycleLock). */
    struct Waiting
    {
        UnitToTry unit;
        /** Taken as the one heard last among those never tried. */
        bool newest;
    };

    std::vector<Waiting> waitingOrder;
    /** Which end of the units never tried gets the next place: the one heard last (workLock). */
    bool newestNext = true;
    /** The records (unit, instance, address) whose unit's stream started, for the source. */
    struct Reached
    {
        juce::uint64 unit;
        juce::String instanceID;
        juce::IPAddress address;
    };

    std::vector<Reached> reachedRecords;

    /** The units whose tries failed since the source was last told (workLock). */
    struct Failed
    {
        juce::uint64 unit;
        juce::String host;
        juce::int64 notBeforeMs;
    };

    std::vector<Failed> failedRecords;

    /** The contests (a leaf lock: nothing else is taken under it but the pin store's). */
    mutable juce::CriticalSection contestLock;
    std::map<juce::uint64, Contest> contests;
    /** When the work of a unit announced from each address last began (cycle time, workLock):
        the turns of the announcing addresses. */
    std::map<juce::String, juce::int64> senderTurns;

    /** The event stream of each unit (an event read in part waits there for the rest). */
    juce::CriticalSection streamLock;
    std::map<juce::uint64, std::shared_ptr<XBrimcastelEventStream>> eventStreams;

    JUCE_DECLARE_NON_COPYABLE (XBrimcastelService)
};
