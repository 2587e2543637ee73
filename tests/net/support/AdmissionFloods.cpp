#include "net/support/AdmissionFloods.h"

#include "net/XTCPServer.h"
#include "net/support/LateSpeakers.h"
#include "net/support/NetTestPeer.h"
#include "support/ProcessFootprint.h"
#include "support/WaitUntil.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace AdmissionFlood
{
void AnsweringListener::XtcpMessageHandler (int, juce::MemoryBlock& message, unsigned int length, juce::MemoryBlock& block, unsigned int* replyLength,
                                            unsigned char* result)
{
    if (bytesOf (message.getData(), juce::jmin ((size_t) length, message.getSize())) != request)
    {
        *replyLength = 0;
        *result = XServerListener::C_requestRefused;
        ++refused;
        return;
    }

    block.replaceAll (reply.data(), reply.size());
    *replyLength = (unsigned int) reply.size();
}

const Role& panelRole()
{
    static const Role role { "PC panel", XNetworkProtocol::Pelorand, std::string ("\x04\x00\x03" "Q\x05", 5), std::string ("\x04\x00\x03" "R\x05", 5),
                             "\x04", std::string ("\x04\x00", 2), pelorandFrameOfSize (7, 'j'),
                             pelorandFrameOfSize (7, 'j'), pelorandFrameOfSize (200, 'b').substr (0, 199) };
    return role;
}

const Role& unitRole()
{
    static const Role role { "unit", XNetworkProtocol::Varnel, "\x1bKeepAlive \r", "\x1bOk \r", "\x1b", "\x1b\r", "\x1bKeepA",
                             "\x1b\r", "\x1b" + std::string (198, 'b') };
    return role;
}

const Role& lineRole()
{
    static const Role role { "3rd-party line", XNetworkProtocol::Varnel3rdPartyControl, "KeepAlive\r", "Ok\r", "K", "x\r", "KeepAli",
                             "x\r", std::string (199, 'b') };
    return role;
}

namespace
{
    /** Strangers that send these bytes once, at each connect. */
    void sendingOnce (HostilePeer::Plan& plan, const std::string& bytes)
    {
        plan.message = bytes;
        plan.messageIntervalMs = 10 * 60 * 1000;
    }

    void tricklingFrom (HostilePeer::Plan& plan, const Role& role, int afterMs)
    {
        plan.dribble = role.begun;
        plan.dribbleIntervalMs = 1500;
        plan.dribbleAfterMs = afterMs;
    }
}

const std::vector<Kind>& kindsAlone()
{
    static const std::vector<Kind> kinds {
        { "never speaking", [] (HostilePeer::Plan&, const Role&) {} },
        { "one byte", [] (HostilePeer::Plan& plan, const Role& role) { sendingOnce (plan, role.oneByte); } },
        { "two bytes", [] (HostilePeer::Plan& plan, const Role& role) { sendingOnce (plan, role.twoBytes); } },
        { "seven bytes", [] (HostilePeer::Plan& plan, const Role& role) { sendingOnce (plan, role.sevenBytes); } },
        { "closing again at once", [] (HostilePeer::Plan& plan, const Role&) { plan.closeAfterMs = 200; } },
    };

    return kinds;
}

Kind junkEverySecond()
{
    return { "a refused message every second", [] (HostilePeer::Plan& plan, const Role& role) { plan.message = role.junk; plan.messageIntervalMs = 1000; } };
}

Kind trickling()
{
    return { "a message begun, a byte every 1.5 s", [] (HostilePeer::Plan& plan, const Role& role) { tricklingFrom (plan, role, 0); } };
}

Kind junkOnce()
{
    return { "a refused message at each connect", [] (HostilePeer::Plan& plan, const Role& role) { sendingOnce (plan, role.junk); } };
}

Kind requestOnce()
{
    return { "a request the service takes at each connect", [] (HostilePeer::Plan& plan, const Role& role) { sendingOnce (plan, role.request); } };
}

Kind requestThenTrickle()
{
    return { "a request the service takes, then a message begun a byte every 1.5 s", [] (HostilePeer::Plan& plan, const Role& role)
             {
                 sendingOnce (plan, role.request);
                 tricklingFrom (plan, role, 1500);
             } };
}

Asked askFromConnect (const PlaceChurn::ServedPort& served, const std::string& from, int withinMs)
{
    Asked asked;
    std::optional<juce::uint32> start;

    for (;;)
    {
        const auto connectStart = juce::Time::getMillisecondCounter();
        const int fd = NetTestPeer::connectFrom (from, served.port);
        ++asked.connects;
        asked.longestConnectMs = juce::jmax (asked.longestConnectMs, juce::Time::getMillisecondCounter() - connectStart);

        if (fd >= 0)
        {
            if (! start.has_value())
                start = juce::Time::getMillisecondCounter();

            NetTestPeer::sendAll (fd, served.request);
            const bool answered = served.isReply (NetTestPeer::receiveUntil (fd, 3000, served.isReply));
            ::close (fd);

            if (answered)
            {
                asked.answeredMs = (long) (juce::Time::getMillisecondCounter() - *start);
                return asked;
            }
        }

        if (juce::Time::getMillisecondCounter() - start.value_or (connectStart) >= (juce::uint32) withinMs)
            return asked;

        served.tick();
        juce::Thread::sleep (50);
    }
}

long Outcome::slowestMs() const
{
    long slowest = 0;

    for (const auto& c : clients)
    {
        if (c.asked.answeredMs < 0)
            return -1;

        slowest = std::max (slowest, c.asked.answeredMs);
    }

    return slowest;
}

int Outcome::answeredWithin (long ms) const
{
    return (int) std::count_if (clients.begin(), clients.end(), [ms] (const Client& c) { return c.asked.answeredMs >= 0 && c.asked.answeredMs <= ms; });
}

namespace
{
    /** The role's server, its tick and the strangers: what run and churn share. */
    struct Served
    {
        Served (const Role& r, const Flood& f)
            : role (r), flood (f), listener (r.delivered(), r.reply), started (&listener, r.protocol), residentAtStart (ProcessFootprint::residentKiB())
        {
        }

        /** Samples what the process holds; the server's tick about once a second. */
        void tick()
        {
            peak.sample();
            serving = std::max (serving, started.server.XgetServingCount());
            resident = std::max (resident, ProcessFootprint::residentKiB() - residentAtStart);

            if (juce::Time::getMillisecondCounter() >= nextTick)
            {
                started.server.XtimerCallback();
                nextTick = juce::Time::getMillisecondCounter() + 1000;
            }
        }

        PlaceChurn::ServedPort port()
        {
            return { started.server.XgetPort(), role.request, [this] (const std::string& bytes) { return bytes.size() >= role.reply.size(); },
                     [this] { tick(); } };
        }

        /** The strangers, each kind from a process of its own and a share of the addresses. */
        std::string startStrangers (int lifetimeMs)
        {
            const auto pool = PlaceChurn::strangerAddresses (flood.addresses);
            const auto share = pool.size() / std::max<size_t> (1, flood.strangers.size());

            for (size_t k = 0; k < flood.strangers.size(); ++k)
            {
                const std::vector<std::string> addresses (pool.begin() + (long) (k * share), pool.begin() + (long) ((k + 1) * share));
                auto plan = HostilePeer::rotating (flood.strangers[k].count, addresses, started.server.XgetPort(), lifetimeMs);
                flood.strangers[k].kind.shape (plan, role);
                hosts.push_back (std::make_unique<HostilePeer> (plan));

                if (! hosts.back()->started())
                    return "the strangers' process did not start";
            }

            waitUntil ([&] { tick(); return false; }, flood.settleMs);
            return {};
        }

        void finish (Outcome& outcome)
        {
            for (auto& h : hosts)
            {
                const auto report = h->finish();
                outcome.connected += report.connected;
                outcome.closedByProgram += report.closedByProgram;
            }

            outcome.threadsAbove = peak.threadsAbove;
            outcome.servingAtMost = serving;

            // The threads of the strangers' connections leave once they went (a leak stays).
            const auto above = [this] { return ProcessFootprint::threadCount() - peak.threadsAtStart; };

            outcome.threadsLeft = waitUntil ([&] { started.server.XtimerCallback(); return above() <= ServerPlaces::ownThreadsAtMost; }, 10000);
            outcome.threadsAfter = above();

            outcome.heapAboveBytes = peak.bytesAbove;
            outcome.residentAboveKiB = resident;
            outcome.footprint = peak.describe() + ", resident memory +" + std::to_string (resident / 1024) + " MB";
            outcome.refused = listener.refused.load();
        }

        const Role& role;
        const Flood& flood;
        AnsweringListener listener;
        RunningServer<XTCPServer> started;
        ProcessFootprint::Peak peak;
        const long residentAtStart;
        long resident = 0;
        int serving = 0;
        juce::uint32 nextTick = juce::Time::getMillisecondCounter() + 1000;
        std::vector<std::unique_ptr<HostilePeer>> hosts;
    };
}

Outcome run (const Role& role, const Flood& flood)
{
    Outcome outcome;
    Served served (role, flood);

    if (! served.started.ok)
    {
        outcome.problem = "the server did not start";
        return outcome;
    }

    const auto port = served.port();
    const std::string answeredBefore = "127.0.8.1";

    if (flood.answeredBefore && ! PlaceChurn::ask (port, answeredBefore, 0, 0))
    {
        outcome.problem = "the client answered before was not answered before the strangers came";
        return outcome;
    }

    // The strangers outlive the clients' tries.
    const int clients = flood.newcomers + (flood.answeredBefore ? 1 : 0);
    outcome.problem = served.startStrangers (flood.settleMs + clients * (flood.withinMs + 4000) + 10000);

    for (int client = 0; client < clients && outcome.problem.empty(); ++client)
    {
        const auto from = client < flood.newcomers ? "127.0.7." + std::to_string (client + 1) : answeredBefore;
        outcome.clients.push_back ({ from, askFromConnect (port, from, flood.withinMs) });
        served.tick();
    }

    served.finish (outcome);
    return outcome;
}

ChurnOutcome churn (const Role& role, const Flood& flood)
{
    ChurnOutcome churned;
    Served served (role, flood);

    if (! served.started.ok)
    {
        churned.during.problem = "the server did not start";
        return churned;
    }

    const auto begin = juce::Time::getMillisecondCounter();
    churned.during.problem = served.startStrangers (flood.settleMs + flood.floodMs);
    waitUntil ([&] { served.tick(); return false; }, flood.floodMs);
    served.finish (churned.during);
    churned.closedPerSecond = churned.during.closedByProgram * 1000.0 / std::max<juce::uint32> (1, juce::Time::getMillisecondCounter() - begin);

    // What the server keeps once the strangers went.
    waitUntil ([&] { served.tick(); return false; }, flood.afterMs);
    churned.residentAfterKiB = ProcessFootprint::residentKiB() - served.residentAtStart;
    return churned;
}
}
