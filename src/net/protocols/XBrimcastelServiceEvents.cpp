#include "net/protocols/XBrimcastelService.h"

#include "ids/XBrimcastelDeviceID.h"
#include "net/QueltoBaseNetwork.h"
#include "net/XCertificateChangeQuestion.h"
#include "net/XCertificatePinStore.h"
#include "net/XTCPClient.h"
#include "net/protocols/XBrimcastelEventStream.h"
#include "net/protocols/XBrimcastelMessage.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XMonotonicClock.h"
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

            // The list's stamps, the pauses and the turns read the same clock.
            if (++sleeps == 21)
            {
                sleeps = 0;
                XrunDiscoveryCycle (XMonotonicClock::XnowMs());
            }
            else
            {
                XhandOutFreedPlaces (XMonotonicClock::XnowMs());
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
    xreapFinishedWork();

    if (! threadShouldExit() && serviceDiscovery != nullptr)
        detectedServices = serviceDiscovery->XgetServices();

    // The hosts naming each unit within the list's time-out, not only this cycle's fresh ones:
    // a contest lasts until one of the hosts has been silent that long.
    std::map<juce::uint64, juce::StringArray> hostsOfUnit;

    for (const auto& service : detectedServices)
    {
        juce::String host;

        if (service.lastSeen.toMilliseconds() + XBrimcastelServiceList::C_serviceTimeoutMs >= nowMs)
            if (const auto unit = XBrimcastelMessage::XunitOfDescription (service.description, host); unit != 0)
                hostsOfUnit[unit].addIfNotAlreadyThere (host);
    }

    xupdateContests (hostsOfUnit);

    std::set<juce::String> refused, listed;
    std::map<juce::String, int> senders;
    std::set<juce::uint64> reported;
    std::vector<UnitToTry> toTry;
    std::vector<juce::NetworkServiceDiscovery::Service> fresh;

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

        fresh.push_back (service);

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

        listed.insert (xtryKey (deviceID, host));

        // A contested unit's other hosts are looked at also while its stream runs at one.
        const auto route = xrouteOf (deviceID, host);
        const bool lookOnly = route.contested && route.host != host;
        bool wanted = false;

        if (lookOnly)
        {
            // Looked at until it answers (one that did not is looked at again after its pause).
            const juce::ScopedLock guard (contestLock);

            if (const auto contest = contests.find (deviceID); contest != contests.end())
            {
                const auto look = contest->second.looks.find (host);
                wanted = look == contest->second.looks.end() || look->second.fingerprint.isEmpty();
            }
        }
        else
        {
            wanted = ! xstreamRuns (deviceID);
        }

        if (wanted)
        {
            toTry.push_back ({ deviceID, host, service.address.isNull() ? host : service.address.toString(), service.instanceID,
                               service.address, lookOnly });
            ++senders[toTry.back().sender];
        }
    }

    xnoteReachedRecords (fresh);

    // The work runs beside the cycle: a unit whose TLS handshake or answers never come holds no
    // other unit's stream back, nor the heartbeats. Units never tried go first; then the places
    // go in turn by announcing address (the one served longest ago first; among those never
    // served, the ones announcing fewer units first), then to the address's units tried longest
    // ago. Among units never tried at addresses alike, the one first seen last and the one
    // first seen first take turns: any number of hung hosts seen before a unit keeps it from no
    // more than two places, and hosts seen after it keep it from no more than every other place.
    waitingOrder.clear();

    {
        const juce::ScopedLock guard (workLock);
        using Key = std::tuple<juce::int64, int>;
        std::map<Key, std::vector<size_t>> neverTried;
        std::vector<std::tuple<Key, juce::int64, size_t>> triedBefore;

        for (size_t i = 0; i < toTry.size(); ++i)
        {
            const auto& unit = toTry[i];
            const auto key = xtryKey (unit.deviceID, unit.host);

            // Still at it, or waiting out its pause: it has no place to take this cycle.
            if ((unit.lookOnly ? workingLooks.count (key) : workingUnits.count (unit.deviceID)) != 0)
                continue;

            // First seen now, unless seen before (also while it was out of the list).
            auto& tried = tries[key];

            if (tried.firstSeenMs == 0)
            {
                tried.deviceID = unit.deviceID;
                tried.firstSeenMs = nowMs;
            }

            if (tried.notBeforeMs > nowMs)
                continue;

            const auto turn = senderTurns.find (unit.sender);
            const Key group { turn != senderTurns.end() ? turn->second : 0, senders[unit.sender] };

            if (! tried.started)
                neverTried[group].push_back (i);
            else
                triedBefore.emplace_back (group, tried.lastStartedMs, i);
        }

        auto newest = newestNext;

        for (auto& entry : neverTried)
        {
            auto& units = entry.second;

            // Heard last and first by when the service first saw each unit, not by where its
            // record stands: a flood's records rotating through the list come back at its end.
            std::stable_sort (units.begin(), units.end(), [&] (size_t a, size_t b)
            {
                return tries[xtryKey (toTry[a].deviceID, toTry[a].host)].firstSeenMs < tries[xtryKey (toTry[b].deviceID, toTry[b].host)].firstSeenMs;
            });

            for (size_t first = 0, last = units.size(); first < last; newest = ! newest)
                waitingOrder.push_back ({ toTry[newest ? units[--last] : units[first++]], newest });
        }

        std::stable_sort (triedBefore.begin(), triedBefore.end());

        for (const auto& entry : triedBefore)
            waitingOrder.push_back ({ toTry[std::get<2> (entry)], false });

        // The tries of units no longer listed that were reached are forgotten once their pause
        // is over, and the turns of addresses that announce nothing to try. A failed try, and
        // when a unit never tried was first seen, are remembered past its record, so that a
        // made-up unit coming back counts as tried, or as seen when it was: at most
        // C_maximumRememberedTries of those.
        for (auto entry = tries.begin(); entry != tries.end();)
            entry = listed.count (entry->first) == 0 && entry->second.started && entry->second.failures == 0 && entry->second.notBeforeMs <= nowMs
                        ? tries.erase (entry)
                        : std::next (entry);

        xboundRememberedTries (listed);

        for (auto entry = senderTurns.begin(); entry != senderTurns.end();)
            entry = senders.count (entry->first) == 0 && workingAddresses.count (entry->first) == 0 ? senderTurns.erase (entry) : std::next (entry);
    }

    xhandOutPlaces (nowMs);
    refusedDescriptions = std::move (refused);
}

void XBrimcastelService::XhandOutFreedPlaces (juce::int64 nowMs)
{
    const juce::ScopedLock lock (cycleLock);
    xreapFinishedWork();

    {
        // Mostly every place is taken, or nobody waits: nothing to walk.
        const juce::ScopedLock guard (workLock);

        if (working >= C_maximumUnitWork)
            return;
    }

    xhandOutPlaces (nowMs);
}

void XBrimcastelService::xhandOutPlaces (juce::int64 nowMs)
{
    for (auto waiting = waitingOrder.begin(); waiting != waitingOrder.end() && ! threadShouldExit();)
    {
        const auto& unit = waiting->unit;

        // Its stream started meanwhile (a proxy's resync): it has nothing to try.
        if (! unit.lookOnly && xstreamRuns (unit.deviceID))
        {
            waiting = waitingOrder.erase (waiting);
            continue;
        }

        const bool neverTried = [&]
        {
            const juce::ScopedLock guard (workLock);
            const auto tried = tries.find (xtryKey (unit.deviceID, unit.host));
            return tried == tries.end() || ! tried->second.started;
        }();

        const auto start = xstartUnitWork (unit, nowMs);

        if (start == WorkStart::started && neverTried)
        {
            const juce::ScopedLock guard (workLock);
            newestNext = ! waiting->newest;
        }

        // Every place taken: the rest wait for one to fall free. One whose address is busy
        // waits in its turn; the others have their work, or none to do before the next cycle.
        if (start == WorkStart::allPlacesTaken)
            break;

        waiting = start == WorkStart::addressBusy ? std::next (waiting) : waitingOrder.erase (waiting);
    }
}

void XBrimcastelService::xreapFinishedWork()
{
    const juce::ScopedLock workerGuard (workerLock);

    for (int i = workers.size(); --i >= 0;)
        if (! workers.getUnchecked (i)->isThreadRunning())
            workers.remove (i);
}

void XBrimcastelService::xboundRememberedTries (const std::set<juce::String>& listed)
{
    // The unlisted ones beyond the bound go, the one longest out of its pause first; none whose
    // work runs (its end writes to its entry).
    std::vector<std::pair<juce::int64, juce::String>> unlisted;

    for (const auto& entry : tries)
        if (listed.count (entry.first) == 0)
            unlisted.emplace_back (entry.second.notBeforeMs, entry.first);

    if (unlisted.size() <= (size_t) C_maximumRememberedTries)
        return;

    std::sort (unlisted.begin(), unlisted.end());
    auto excess = unlisted.size() - (size_t) C_maximumRememberedTries;

    for (const auto& entry : unlisted)
    {
        if (excess == 0)
            break;

        if (workingUnits.count (tries[entry.second].deviceID) != 0 || workingLooks.count (entry.second) != 0)
            continue;

        tries.erase (entry.second);
        --excess;
    }
}

void XBrimcastelService::xnoteReachedRecords (const std::vector<juce::NetworkServiceDiscovery::Service>& fresh)
{
    std::vector<Reached> reached;
    std::vector<Failed> failed;

    {
        const juce::ScopedLock guard (workLock);
        reached.swap (reachedRecords);
        failed.swap (failedRecords);
    }

    if (serviceDiscovery == nullptr)
        return;

    // Outside workLock, as the source takes its own lock.
    for (const auto& unit : failed)
        serviceDiscovery->XnoteUnitFailed (unit.unit, unit.host, unit.notBeforeMs);

    // A unit whose stream runs is reached still through the fresh records of the host it streams
    // from (the one taken, while it is contested): so they keep their places while it does.
    for (const auto& service : fresh)
    {
        juce::String host;
        const auto unit = XBrimcastelMessage::XunitOfDescription (service.description, host);

        if (unit == 0 || service.address.isNull() || ! xstreamRuns (unit))
            continue;

        const auto stream = xfindSSEConnection (unit);
        const auto route = xrouteOf (unit, host);

        if (stream != nullptr && stream->XgetLogonHost() == host && route.host == host)
            reached.push_back ({ unit, service.instanceID, service.address });
    }

    for (const auto& record : reached)
        if (! record.address.isNull())
            serviceDiscovery->XnoteUnitReached (record.unit, record.instanceID, record.address);
}

//==============================================================================
void XBrimcastelService::xupdateContests (const std::map<juce::uint64, juce::StringArray>& hostsOfUnit)
{
    // What runs now at the contested units, read before the contests' lock (the service lock
    // is never taken inside it).
    struct Streaming
    {
        juce::String host, fingerprint;
    };

    std::map<juce::uint64, Streaming> streaming;

    for (const auto& entry : hostsOfUnit)
        if (entry.second.size() > 1 && xstreamRuns (entry.first))
            if (const auto stream = xfindSSEConnection (entry.first))
                streaming[entry.first] = { stream->XgetLogonHost(), stream->XgetPresentedFingerprint() };

    std::vector<juce::uint64> toStop;

    {
        const juce::ScopedLock guard (contestLock);

        for (auto contest = contests.begin(); contest != contests.end();)
        {
            const auto hosts = hostsOfUnit.find (contest->first);

            if (hosts != hostsOfUnit.end() && hosts->second.size() > 1)
            {
                ++contest;
                continue;
            }

            XLogger::Xlog (XLOG_WARNING, "XBrimcastelService::XrunDiscoveryCycle: Unit " + juce::String (contest->first)
                                             + " is announced from one host again");
            contest = contests.erase (contest);
        }

        for (const auto& entry : hostsOfUnit)
        {
            if (entry.second.size() < 2)
                continue;

            const auto [found, isNew] = contests.try_emplace (entry.first);
            auto& contest = found->second;

            if (isNew)
            {
                XLogger::Xlog (XLOG_WARNING, "XBrimcastelService::XrunDiscoveryCycle: Unit " + juce::String (entry.first) + " is announced from "
                                                 + entry.second.joinIntoString (", ")
                                                 + ": no host is taken for it before each has been looked at");

                // A stream that runs already was taken at its host with the certificate it presented.
                if (const auto stream = streaming.find (entry.first);
                    stream != streaming.end() && entry.second.contains (stream->second.host) && stream->second.fingerprint.isNotEmpty())
                {
                    contest.looks[stream->second.host] = { true, stream->second.fingerprint };
                    contest.taken = stream->second.host;
                    contest.fingerprint = stream->second.fingerprint;
                }
            }

            contest.hosts = entry.second;

            for (auto look = contest.looks.begin(); look != contest.looks.end();)
                look = contest.hosts.contains (look->first) ? std::next (look) : contest.looks.erase (look);

            if (xdecideContest (entry.first, contest))
                toStop.push_back (entry.first);
        }
    }

    // Nothing of a unit no longer taken at its host is taken from there.
    for (const auto unit : toStop)
        if (const auto stream = xfindSSEConnection (unit))
            stream->XstopAsyncRequest();
}

bool XBrimcastelService::xdecideContest (juce::uint64 deviceID, Contest& contest)
{
    const auto pinned = XCertificatePinStore::XgetPinnedFingerprint (deviceID);
    std::vector<XCertificateChangeQuestion::Candidate> answered;
    juce::StringArray certificates;
    bool allLooked = true;

    for (const auto& host : contest.hosts)
    {
        const auto look = contest.looks.find (host);
        allLooked = allLooked && look != contest.looks.end() && look->second.done;

        if (look != contest.looks.end() && look->second.fingerprint.isNotEmpty())
        {
            answered.push_back ({ host, look->second.fingerprint });
            certificates.addIfNotAlreadyThere (look->second.fingerprint);
        }
    }

    juce::String taken, fingerprint;
    bool ask = false;

    if (pinned.isNotEmpty())
    {
        // The unit is the host presenting its pinned certificate.
        for (const auto& candidate : answered)
            if (candidate.fingerprint == pinned)
            {
                taken = candidate.host;
                fingerprint = pinned;
                break;
            }

        ask = taken.isEmpty() && allLooked && ! answered.empty();
    }
    else if (certificates.size() == 1)
    {
        // One certificate: one unit reachable at several hosts. The host taken before keeps
        // it; before any is, none is taken until every host has been looked at, so that the
        // one that answers first is not the unit by that alone.
        const auto current = contest.looks.find (contest.taken);

        if (current != contest.looks.end() && current->second.fingerprint == certificates[0])
            taken = contest.taken;
        else if (allLooked)
            taken = answered.front().host;

        fingerprint = taken.isNotEmpty() ? certificates[0] : juce::String();
    }
    else if (certificates.size() > 1)
    {
        ask = allLooked;
    }

    if (ask && ! contest.asked)
    {
        contest.asked = true;
        XLogger::Xlog (XLOG_WARNING, "XBrimcastelService::XrunDiscoveryCycle: Unit " + juce::String (deviceID) + " answers at "
                                         + juce::String ((int) answered.size()) + " hosts with "
                                         + (pinned.isNotEmpty() ? juce::String ("none its pinned certificate") : juce::String ("different certificates"))
                                         + ": none is taken until the user chooses");
        XCertificateChangeQuestion::XaskWhichHost (deviceID, pinned, answered);
    }

    if (taken == contest.taken)
        return false;

    const bool stop = contest.taken.isNotEmpty();

    if (taken.isNotEmpty())
        XLogger::Xlog (XLOG_WARNING, "XBrimcastelService::XrunDiscoveryCycle: Unit " + juce::String (deviceID) + " is taken at " + taken
                                         + " (SHA-256 " + fingerprint + ")");
    else if (stop)
        XLogger::Xlog (XLOG_WARNING, "XBrimcastelService::XrunDiscoveryCycle: Unit " + juce::String (deviceID) + " is no longer taken at "
                                         + contest.taken + ": its hosts present different certificates");

    contest.taken = taken;
    contest.fingerprint = fingerprint;
    return stop;
}

bool XBrimcastelService::xlookAtHost (const UnitToTry& unit, juce::Thread& worker)
{
    juce::String fingerprint;

    if (! worker.threadShouldExit() && XTCPClient::XtestTCPConnection (unit.host, plan.unitPort))
    {
        // A connection of its own, with no session and no logon: a request that carries nothing
        // of the user's, answered or not, and the certificate the host presents noted only.
        const auto look = xmakeConnection (unit.deviceID);
        look->pinOnFirstSight = false;
        look->certificateLookOnly = true;
        int status = 0;
        look->XsendURLRequest (XgetBaseURL (unit.host) + XBrimcastelMessage::C_deviceInfoCommand, C_httpGetCmd, C_httpHeader, "", 0, status,
                               xvalueLimits());

        // A host that takes the handshake and then says nothing is no unit answering.
        if (! look->XlastRequestTimedOut())
            fingerprint = look->XgetPresentedFingerprint();
    }

    if (fingerprint.isEmpty())
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::XrunDiscoveryCycle: Unit " + juce::String (unit.deviceID) + " at " + unit.host
                                       + " did not answer as the unit");
    else
        XLogger::Xlog (XLOG_WARNING, "XBrimcastelService::XrunDiscoveryCycle: Unit " + juce::String (unit.deviceID) + " at " + unit.host
                                         + " presents SHA-256 " + fingerprint);

    const juce::ScopedLock guard (contestLock);

    if (const auto contest = contests.find (unit.deviceID); contest != contests.end() && contest->second.hosts.contains (unit.host))
        contest->second.looks[unit.host] = { true, fingerprint };

    return fingerprint.isNotEmpty();
}

juce::uint64 XBrimcastelService::xunitOfService (const juce::NetworkServiceDiscovery::Service& service, juce::String& host,
                                                 std::set<juce::String>& refused)
{
    if (const auto deviceID = XBrimcastelMessage::XunitOfDescription (service.description, host); deviceID != 0)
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

    if (unit.lookOnly)
        workingLooks.erase (xtryKey (unit.deviceID, unit.host));
    else
        workingUnits.erase (unit.deviceID);

    for (const auto& address : unit.addresses())
        if (--workingAddresses[address] <= 0)
            workingAddresses.erase (address);
}

XBrimcastelService::WorkStart XBrimcastelService::xstartUnitWork (const UnitToTry& unit, juce::int64 nowMs)
{
    const auto addresses = unit.addresses();
    const auto key = xtryKey (unit.deviceID, unit.host);

    {
        const juce::ScopedLock lock (workLock);

        // Still at it: the next cycle looks again.
        if (unit.lookOnly ? workingLooks.count (key) != 0 : workingUnits.count (unit.deviceID) != 0)
            return WorkStart::notNow;

        auto& tried = tries[key];

        if (tried.notBeforeMs > nowMs)
            return WorkStart::notNow;   // its last work failed: it waits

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
            return working >= C_maximumUnitWork ? WorkStart::allPlacesTaken : WorkStart::addressBusy;
        }

        ++working;

        for (const auto& address : addresses)
            ++workingAddresses[address];

        if (unit.lookOnly)
            workingLooks.insert (key);
        else
            workingUnits.insert (unit.deviceID);

        tried.deviceID = unit.deviceID;
        tried.started = true;
        tried.lastStartedMs = nowMs;
        senderTurns[unit.sender] = nowMs;
        workRefusalLogged = false;
    }

    bool started = false;

    {
        const juce::ScopedLock lock (workerLock);

        if (! workStopped)
        {
            // Tries that fail at once end faster than a cycle starts the next: reaped here too.
            xreapFinishedWork();

            started = workers.add (new XUnitWork (*this, unit))->startThread();
        }
    }

    if (! started)
    {
        const juce::ScopedLock lock (workLock);
        xcountOut (unit);
    }

    return started ? WorkStart::started : WorkStart::notNow;
}

void XBrimcastelService::xdoUnitWork (const UnitToTry& unit, juce::Thread& worker)
{
    bool started = false, reached = false;
    const auto workStartMs = XMonotonicClock::XnowMs();

    // Work cut short by shut-down reports nothing: the listeners are going.
    if (unit.lookOnly)
    {
        reached = xlookAtHost (unit, worker);
    }
    else if (! worker.threadShouldExit())
    {
        reached = xcheckSSEClientConnection (unit.deviceID, unit.host, started);

        if (reached && started && ! worker.threadShouldExit())
            xrequestDeviceInfo (unit.deviceID, unit.host);

        // A made-up unit tried once keeps nothing: the next try makes its connection anew.
        if (! reached)
            xgiveBackStreamConnection (unit.deviceID);
    }

    const juce::ScopedLock lock (workLock);
    xcountOut (unit);

    if (reached && started)
        reachedRecords.push_back ({ unit.deviceID, unit.instanceID, unit.senderAddress });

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
        const auto workMs = XMonotonicClock::XnowMs() - workStartMs;
        tried.notBeforeMs = tried.lastStartedMs + workMs + pause;

        if (! unit.lookOnly)
            failedRecords.push_back ({ unit.deviceID, unit.host, tried.notBeforeMs });
    }
}

void XBrimcastelService::xgiveBackStreamConnection (juce::uint64 deviceID)
{
    const auto connection = xfindSSEConnection (deviceID);

    // Not one that streams or is being started (a proxy's resync).
    if (connection == nullptr || ! connection->streamStartLock.tryEnter())
        return;

    bool taken = false;

    {
        const juce::ScopedLock lock (serviceLock);
        const auto found = sseConnections.find (deviceID);

        if (found != sseConnections.end() && found->second == connection && ! connection->isThreadRunning())
        {
            sseConnections.erase (found);
            taken = true;
        }
    }

    connection->streamStartLock.exit();

    if (! taken)
        return;

    // A holder keeps its copy, and reports to nobody from now on.
    connection->XremoveListener (this);
    connection->XstopAsyncRequest();
    XNetworkUtility::XstopThread (*connection, 10000);
}

XBrimcastelService::XDiscoveryCounts XBrimcastelService::XgetDiscoveryCounts()
{
    XDiscoveryCounts counts;

    {
        const juce::ScopedLock lock (serviceLock);
        counts.connections = (int) (httpConnections.size() + sseConnections.size());
    }

    {
        const juce::ScopedLock lock (workLock);
        counts.tries = (int) tries.size();
    }

    const juce::ScopedLock lock (workerLock);
    counts.workers = workers.size();
    return counts;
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
bool XBrimcastelService::xcheckSSEClientConnection (juce::uint64 deviceID, const juce::String& requested, bool& started)
{
    started = false;
    // A contested unit streams from the host taken for it only, with the certificate it was
    // taken with.
    const auto route = xrouteOf (deviceID, requested);

    if (! route.allowed)
    {
        XLogger::XlogRepeated (XLOG_WARNING, "XBrimcastelService contested stream",
                               "XBrimcastelService::xcheckSSEClientConnection: Unit " + juce::String (deviceID)
                                   + " is announced from more than one host and none is taken for it yet: no stream");
        return false;
    }

    const auto& host = route.host;

    if (const auto running = xfindSSEConnection (deviceID); running != nullptr && running->isThreadRunning())
        return true;

    // The connect is tested first, within its own short limit: a connection is made, and the
    // logon sent, only to a host that took it (an address no host holds answers nothing, and
    // the handshake's limit is far longer).
    if (! streamGate || ! XTCPClient::XtestTCPConnection (host, plan.unitPort))
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::xcheckSSEClientConnection: Error connecting to " + host + " http service!");
        return false;
    }

    for (int look = 0;; ++look)
    {
        bool created = false;
        const auto connection = xgetSSEClientConnection (deviceID, host, &created);

        if (connection == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::xcheckSSEClientConnection: Error getting sse connection client.");
            return false;
        }

        const juce::ScopedLock starting (connection->streamStartLock);

        // A failed try gave it back while this one waited for it: the table's own is the one
        // to start (the one given back reports to nobody). Held, the lock keeps it there.
        if (look < 2 && xfindSSEConnection (deviceID) != connection)
            continue;

        return xstartStream (deviceID, *connection, created, route, started);
    }
}

bool XBrimcastelService::xstartStream (juce::uint64 deviceID, XBrimcastelConnection& connection, bool created, const Route& route,
                                       bool& started)
{
    const auto& host = route.host;

    if (connection.isThreadRunning())
        return true;

    xapplyRoute (connection, route);

    // A unit that restarted no longer knows the session: its stream was refused, and it
    // would be at every start without a new logon. A logon at the unit's other host is
    // none at this one.
    if (connection.XgetStreamStatus() == 401 || connection.XgetLogonHost() != host)
    {
        connection.loggedOn = false;

        if (connection.XgetLogonHost() != host)
            connection.logonUnanswered = false;
    }

    // A logon that got no answer as the connection was made is not tried again at once.
    if (! connection.loggedOn && ! (created && connection.logonUnanswered))
        xlogonClientConnection (&connection, host);

    // Nothing answered the logon (a handshake that never ends): no stream and no identity
    // request, which would each wait as long again.
    if (! connection.loggedOn && connection.logonUnanswered)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::xcheckSSEClientConnection: No answer from " + host + " to its logon");
        return false;
    }

    {
        // A new stream starts with nothing left of the previous one.
        const juce::ScopedLock streams (streamLock);
        eventStreams.erase (deviceID);
    }

    connection.XsendAsyncURLRequest (XgetBaseURL (host) + XBrimcastelMessage::C_ssePrefix, C_httpGetCmd, C_httpHeader, {});
    started = true;
    return true;
}

void XBrimcastelService::xrequestDeviceInfo (juce::uint64 deviceID, const juce::String& host)
{
    int status = 400;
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
    // Nothing a stream brings is the unit's while no host is taken for it.
    if (! xrouteOf (deviceID, {}).allowed)
        return;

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
