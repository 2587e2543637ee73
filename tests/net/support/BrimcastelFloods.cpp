#include "net/support/BrimcastelFloods.h"

#include "net/protocols/XBrimcastelServiceList.h"
#include "support/ProcessFootprint.h"
#include "support/WaitUntil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace BrimcastelFlood
{
std::string announcement (const std::string& id, const std::string& description)
{
    return "<" + C_type.toStdString() + " id=\"" + id + "\" name=\"" + description + "\" address=\"127.0.0.1\" port=\"443\"/>";
}

std::string sender (int k)
{
    return "127.7." + std::to_string (k / 250) + "." + std::to_string (1 + k % 250);
}

std::string madeUpDescription (juce::uint64 id, const std::string& host)
{
    char mac[18];
    std::snprintf (mac, sizeof (mac), "%02X:%02X:%02X:%02X:%02X:%02X", 0x02u, (unsigned) (id >> 32) & 0xFF, (unsigned) (id >> 24) & 0xFF,
                   (unsigned) (id >> 16) & 0xFF, (unsigned) (id >> 8) & 0xFF, (unsigned) id & 0xFF);
    return std::string ("AMP-") + mac + "-" + host;
}

void giveUpAfterTwoSeconds (SimUnitNetwork& network)
{
    auto& plan = network.brimcastel;
    plan.connectTimeoutMs = plan.silenceLimitMs = plan.busySilenceLimitMs = 2000;
    plan.valueReplyBudgetMs = plan.currentValuesBudgetMs = plan.uploadAllowanceMs = plan.replyBudgetMs = 2000;
}

void familyLimits (SimUnitNetwork& network)
{
    const auto port = network.brimcastel.unitPort;
    network.brimcastel = XBrimcastelNetworkPlan {};
    network.brimcastel.unitPort = port;
}

namespace
{
    sockaddr_in at (const std::string& address, int port)
    {
        sockaddr_in where {};
        where.sin_family = AF_INET;
        where.sin_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET, address.c_str(), &where.sin_addr);
        return where;
    }

    int reusableStreamSocket()
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        const int reuse = 1;
        ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        return fd;
    }
}

SilentHost::SilentHost (const std::string& host, int port) : address (host)
{
    listener = reusableStreamSocket();
    auto where = at (address, port);
    ok = ::bind (listener, reinterpret_cast<sockaddr*> (&where), sizeof where) == 0 && ::listen (listener, 0) == 0;

    // The one place of its queue, taken by a connect never accepted.
    for (auto& fd : filling)
    {
        fd = ::socket (AF_INET, SOCK_STREAM, 0);
        ::fcntl (fd, F_SETFL, O_NONBLOCK);
        ::connect (fd, reinterpret_cast<sockaddr*> (&where), sizeof where);
    }
}

SilentHost::~SilentHost()
{
    for (auto fd : filling)
        ::close (fd);

    ::close (listener);
}

HungHosts::HungHosts (int count, int port)
{
    for (int k = 0; k < count; ++k)
    {
        const int fd = reusableStreamSocket();
        auto where = at (sender (k), port);
        ok = ok && ::bind (fd, reinterpret_cast<sockaddr*> (&where), sizeof where) == 0 && ::listen (fd, 64) == 0;
        listeners.push_back (fd);
    }

    thread = std::thread ([this]
    {
        std::vector<pollfd> fds;

        for (auto fd : listeners)
            fds.push_back ({ fd, POLLIN, 0 });

        while (! stopping)
        {
            if (::poll (fds.data(), fds.size(), 50) <= 0)
                continue;

            for (auto& p : fds)
                if ((p.revents & POLLIN) != 0)
                    if (const int held = ::accept (p.fd, nullptr, nullptr); held >= 0)
                        accepted.push_back (held);
        }
    });
}

HungHosts::~HungHosts()
{
    stopping = true;
    thread.join();

    for (auto fd : accepted)
        ::close (fd);

    for (auto fd : listeners)
        ::close (fd);
}

//==============================================================================
RealTimeRun::RealTimeRun (BrimcastelRig& r) : rig (r)
{
    for (int k = 0; k < C_senders && problem.empty(); ++k)
    {
        senders.push_back (std::make_unique<juce::DatagramSocket>());

        if (! senders.back()->bindToPort (0, sender (k)))
            problem = "no datagram socket could be bound to " + sender (k);
    }
}

RealTimeRun::~RealTimeRun()
{
    senders.clear();
}

int RealTimeRun::restartService()
{
    if (rig.service != nullptr)
    {
        rig.service->XremoveDeviceServiceListener (&rig.devices);
        rig.service->XremoveDSPServiceListener (&rig.values);
    }

    XBrimcastelService::XshutdownService();
    rig.service = nullptr;
    auto plan = rig.network->brimcastel;
    plan.discoveryService = C_type;
    plan.discoveryPort = 0;
    juce::Array<int> failed;

    if (! XBrimcastelService::XstartService (plan, &rig.pc, failed) || ! failed.isEmpty())
        return -1;

    rig.service = XBrimcastelService::XgetInstance();
    rig.service->XaddDeviceServiceListener (&rig.devices);
    rig.service->XaddDSPServiceListener (&rig.values);
    rig.service->XstartDiscovery();
    return plan.discoveryPort;
}

Measured RealTimeRun::run (const Flood& flood, int phaseMs, int limitMs, bool before)
{
    Measured measured;
    const int port = restartService();

    if (port <= 0)
    {
        measured.problem = "the service did not start with its list on a port of its own";
        return measured;
    }

    auto& unit = rig.addUnit (0x001C2A0C0A00ull + (juce::uint64) rig.units.size());
    juce::DatagramSocket fromUnit;

    if (! fromUnit.bindToPort (0, unit.address))
    {
        measured.problem = "the unit's datagram socket could not be bound to " + unit.address;
        return measured;
    }

    const auto genuine = announcement ("unit", unit.description());
    const auto announceUnit = [&] { fromUnit.write ("127.0.0.1", port, genuine.data(), (int) genuine.size()); };
    const int unitPort = rig.network->brimcastel.unitPort;

    if (before)
    {
        for (int i = 0; i < 10 && unit.streamCount() == 0; ++i)
        {
            announceUnit();
            unit.waitForStream (1000);
        }

        if (unit.streamCount() != 1)
        {
            measured.problem = "the unit was not reached before the flood";
            return measured;
        }
    }

    std::unique_ptr<HungHosts> hung;
    std::vector<std::unique_ptr<SilentHost>> silent;

    if (flood.hosts == Hosts::hung)
        hung = std::make_unique<HungHosts> (flood.strangers, unitPort);

    if (flood.hosts == Hosts::silent)
        for (int k = 0; k < flood.strangers; ++k)
            silent.push_back (std::make_unique<SilentHost> (sender (k), unitPort));

    const auto threadsBefore = ProcessFootprint::threadCount();
    const auto rssBefore = ProcessFootprint::residentKiB();
    const auto heap = [] { return (double) ProcessFootprint::allocatedBytes().value_or (0) / (1024.0 * 1024.0); };
    const auto heapBefore = heap();
    std::atomic<bool> stop { false };
    std::atomic<juce::int64> startedMs { 0 };

    // The strangers' datagrams spread over each second, and the unit's once a second.
    std::thread sending ([&]
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        startedMs = (juce::int64) start;
        juce::int64 sent = 0, unitSent = 0, generation = 0;

        while (! stop)
        {
            const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

            // First in its round: last, it would meet the list's queue just filled by the
            // round (on a site the two interleave).
            if (elapsed >= phaseMs + 1000.0 * (double) unitSent)
            {
                announceUnit();
                ++unitSent;
            }

            for (const auto due = (juce::int64) (elapsed * flood.strangers * flood.perSecond / 1000.0); sent < due; ++sent)
            {
                const int k = (int) (sent % flood.strangers);
                generation = flood.changingIDs ? sent : k;
                const auto host = sender (k);
                const auto bytes = flood.hosts == Hosts::namingNoUnit
                                       ? announcement ("junk-" + std::to_string (k), "junk " + std::to_string (k))
                                       : announcement ("made-up-" + std::to_string (generation), madeUpDescription ((juce::uint64) generation, host));
                senders[(size_t) k]->write ("127.0.0.1", port, bytes.data(), (int) bytes.size());
            }

            juce::Thread::sleep (2);
        }
    });

    while (startedMs.load() == 0)
        juce::Thread::yield();

    if (before)
    {
        // 3 s in, the unit restarts: its stream ends, and comes back.
        while (juce::Time::getMillisecondCounterHiRes() < (double) startedMs.load() + 3000)
            juce::Thread::sleep (10);

        unit.endConnections();

        if (! waitUntil ([&] { return unit.streamCount() == 0; }))
            measured.problem = "the unit's stream did not end at its restart";
    }

    const auto from = before ? juce::Time::getMillisecondCounterHiRes() : (double) startedMs.load();

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (unit.streamCount() > 0)
        {
            measured.streamMs = (int) (now - from);
            measured.afterFirstHeardMs = before ? measured.streamMs : measured.streamMs - phaseMs;
            break;
        }

        if (now - from > limitMs)
            break;

        measured.threads = juce::jmax (measured.threads, ProcessFootprint::threadCount() - threadsBefore);
        measured.rssMB = juce::jmax (measured.rssMB, (double) (ProcessFootprint::residentKiB() - rssBefore) / 1024.0);
        measured.heapMB = juce::jmax (measured.heapMB, heap() - heapBefore);
        const auto counts = rig.service->XgetDiscoveryCounts();
        measured.connections = juce::jmax (measured.connections, counts.connections);
        measured.tries = juce::jmax (measured.tries, counts.tries);
        measured.workers = juce::jmax (measured.workers, counts.workers);
        juce::Thread::sleep (20);
    }

    stop = true;
    sending.join();

    const auto outcome = measured.streamMs >= 0 ? "stream after " + std::to_string (measured.streamMs) + " ms ("
                                                      + std::to_string (measured.afterFirstHeardMs) + " ms after its first announcement)"
                                                : "no stream in " + std::to_string (limitMs / 1000) + " s";
    std::printf ("[ strangers ] %s: %d, %d a second, unit first heard at +%d ms: %s, threads +%d, heap +%.1f MB (RSS +%.1f MB), "
                 "connections %d, tries %d, workers %d\n",
                 flood.name, flood.strangers, flood.perSecond, phaseMs, outcome.c_str(),
                 measured.threads, measured.heapMB, measured.rssMB, measured.connections, measured.tries, measured.workers);
    std::fflush (stdout);
    return measured;
}

//==============================================================================
DrivenRun::DrivenRun (BrimcastelRig& r, XMonotonicClock::XScopedManualClock& c) : rig (r), clock (c) {}

bool DrivenRun::settled (std::string& problem)
{
    if (waitUntil ([&] { return rig.service->XgetUnitWorkCount() == 0; }, 20000))
        return true;

    problem = "the tries the service started did not end within 20 s";
    return false;
}

Driven DrivenRun::run (SimBrimcastelUnit& unit, const DrivenFlood& flood)
{
    const auto senderCount = flood.senders, perSecond = flood.perSecond, phaseMs = flood.phaseMs, restartAtMs = flood.restartAtMs;
    Driven driven;
    auto owned = std::make_unique<XBrimcastelServiceList> (C_type, 0);
    auto& list = *owned;
    rig.service->XsetServiceSource (std::move (owned));

    std::vector<std::string> datagrams, hosts;

    for (int k = 0; k < senderCount; ++k)
    {
        hosts.push_back (sender (k));
        datagrams.push_back (announcement ("made-up-" + std::to_string (k), madeUpDescription ((juce::uint64) k, hosts.back())));
    }

    const auto genuine = announcement ("unit", unit.description());
    const auto info = "info " + std::to_string (unit.deviceID);
    const bool before = restartAtMs >= 0;
    const auto base = clock.XnowMs();
    juce::int64 t = 0;
    int cycles = 0;

    const auto hand = [&] (const std::string& bytes, const std::string& from)
    {
        list.XhandleDatagram (bytes.data(), bytes.size(), juce::Time (base + t), from);
    };

    // The service thread's step at the time: every 21st a cycle. Whether it ran, the tries it
    // started ended.
    const auto step = [&] (bool& cycle)
    {
        cycle = (t / C_stepMs) % (C_cycleMs / C_stepMs) == 0;

        if (! settled (driven.problem))
            return false;

        if (cycle)
            rig.service->XrunDiscoveryCycle (base + t);
        else
            rig.service->XhandOutFreedPlaces (base + t);

        return settled (driven.problem);
    };

    const auto listed = [&]
    {
        const auto services = list.XgetServices();
        return std::any_of (services.begin(), services.end(), [&] (const auto& s)
                            { return s.instanceID == "unit" && s.address.toString() == juce::String (unit.address); });
    };

    juce::int64 nextAnnouncement = before ? 0 : phaseMs;
    juce::int64 floodStart = 0;

    if (before)
    {
        // Reached before the flood, announced once a second from the start.
        for (int cyclesStreaming = 0; unit.streamCount() == 0 || cyclesStreaming < flood.cyclesStreamingBefore;)
        {
            if (t >= nextAnnouncement)
            {
                hand (genuine, unit.address);
                nextAnnouncement += 1000;
            }

            t += C_stepMs;
            clock.XsetMs (base + t);
            bool cycle = false;

            if (! step (cycle))
                return driven;

            if (cycle && unit.streamCount() > 0)
                ++cyclesStreaming;

            if (t > 10 * C_cycleMs)
            {
                driven.problem = "the unit was not reached before the flood";
                return driven;
            }
        }

        floodStart = t;
    }

    const auto countFrom = floodStart + (before ? restartAtMs : phaseMs);
    auto infosBefore = rig.devices.events.count (info);
    juce::int64 sent = 0;
    bool restarted = false;

    while (cycles < flood.maxCycles)
    {
        ++t;
        clock.XsetMs (base + t);

        if (t >= nextAnnouncement)
        {
            hand (genuine, unit.address);
            nextAnnouncement += 1000;
        }

        for (const auto due = (t - floodStart) * senderCount * perSecond / 1000; sent < due; ++sent)
            hand (datagrams[(size_t) (sent % senderCount)], hosts[(size_t) (sent % senderCount)]);

        if (before && ! restarted && t >= countFrom)
        {
            infosBefore = rig.devices.events.count (info);
            unit.endConnections();
            restarted = true;

            if (! waitUntil ([&] { return unit.streamCount() == 0; }))
            {
                driven.problem = "the unit's stream did not end at its restart";
                return driven;
            }
        }

        if (t % C_stepMs != 0)
            continue;

        bool cycle = false;

        if (! step (cycle))
            return driven;

        if (cycle && t > countFrom)
        {
            ++cycles;
            driven.cyclesUnlisted += before && ! listed() ? 1 : 0;
        }

        if (t > countFrom && rig.devices.events.count (info) > infosBefore)
        {
            if (! unit.waitForStream())
                driven.problem = "the unit told its identity and has no stream";

            driven.cycles = cycles;
            break;
        }
    }

    driven.simulatedSeconds = (double) t / 1000.0;
    return driven;
}
}
