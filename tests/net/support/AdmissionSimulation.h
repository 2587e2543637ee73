#pragma once

#include "net/XTCPServer.h"
#include "net/XTCPServerAdmission.h"
#include "services/XMonotonicClock.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <queue>
#include <vector>

/** A TCP server's admission (XTCPAdmission) driven through simulated time, as the server's
    accept thread drives it: each round it gives the newcomers waiting the places they may have
    (XnextToPlace) and closes those that waited too long, then takes one connection from the
    system's queue (first in, first out, XTCPServer::C_backlog long: a connect beyond is dropped
    and sent again a second later) while one could wait (XwaitFor), each accept costing
    acceptCostUs of its time, and places it (XdecideFor), lets it wait, or closes it; with
    newcomers waiting it looks again every XTCPServer::C_acceptRetryMs. It closes the connection
    a newcomer takes the place of, and one refused. Beside it, strangers keep `strangers`
    connections open, each from the next of `addresses` addresses, and open a closed one again
    reconnectUs later; they never speak, or (kind) send a whole message the service refuses at
    each connect (heard while it waits; placed, it is refused refuseUs later and its place goes
    as one that ended silent), or close each connection closeAfterMs after its connect (one
    waiting is dropped as silent; one still in the system's queue keeps its room there until
    accepted). Genuine clients connect, speak after their delay and wait for their answer. The
    server answers a request as soon as it is in a place. What the server's framing makes of
    bytes (a byte or a message begun is no message) is not simulated: such strangers are silent
    ones here. */
class AdmissionSimulation
{
public:
    /** What the strangers send. */
    enum class Strangers { silent, junk, closing };

    struct Setup
    {
        Strangers kind = Strangers::silent;
        int strangers = 128;
        int addresses = 4000;
        /** The accept thread's time per connection: 700 us is about 1,400 refusals a second. */
        juce::int64 acceptCostUs = 700;
        juce::int64 reconnectUs = 100;
        /** Junk strangers: from a place to the service's refusal of their message. */
        juce::int64 refuseUs = 2000;
        /** Closing strangers: from the connect to their own close. */
        int closeAfterMs = 200;
        /** The strangers' connects made one at a time, connectUs apart, as one process's
            blocking connects are (the tests' hostile peer): one the system drops holds up the
            next until it is sent again. Otherwise each stranger connects on its own. */
        bool connectsInTurn = false;
        juce::int64 connectUs = 50;
        XTCPAdmission::Limits limits = defaultLimits();
        int backlog = XTCPServer::C_backlog;
    };

    static XTCPAdmission::Limits defaultLimits()
    {
        XTCPAdmission::Limits limits;
        limits.places = XTCPServer::C_defaultConnectionLimit;
        limits.perAddress = XTCPServer::C_defaultConnectionsPerPeer;
        limits.graceMs = XTCPServer::C_defaultGraceMs;
        limits.talkingMs = XTCPServer::C_defaultIdleLimitMs;
        return limits;
    }

    explicit AdmissionSimulation (const Setup& s) : setup (s)
    {
        for (int i = 0; i < setup.addresses; ++i)
            strangerAddresses.push_back ("10." + juce::String (i / 65536) + "." + juce::String ((i / 256) % 256) + "." + juce::String (i % 256));

        for (int s = 0; s < setup.strangers; ++s)
            at (nowUs, [this] { xconnectStranger (xnewStranger()); });
    }

    juce::int64 nowMs() const noexcept { return nowUs / 1000; }

    /** Runs the simulation until the time. */
    void runUntilMs (juce::int64 ms)
    {
        while (! events.empty() && events.top().atUs <= ms * 1000)
        {
            auto event = events.top();
            events.pop();
            nowUs = event.atUs;
            event.what();
        }

        nowUs = juce::jmax (nowUs, ms * 1000);
    }

    struct Asked
    {
        /** From the first try to the answer; -1: not answered. */
        juce::int64 answeredAfterMs = -1;
        int tries = 0;
        /** Tries whose connection the server closed before the client spoke. */
        int closedBeforeSpeaking = 0;
    };

    /** A genuine client of the address asks from now on: it connects, speaks delayMs after its
        connect and waits waitMs for the answer; closed before it, or not answered within it,
        it tries again retryMs after that try's connect (never with retryMs 0), until giveUpMs
        have passed since its first try. The simulation runs meanwhile. */
    Asked ask (const juce::String& address, int delayMs, int waitMs, int retryMs, int giveUpMs)
    {
        auto client = std::make_shared<Client>();
        client->address = address;
        client->delayMs = delayMs;
        client->waitMs = waitMs;
        client->retryMs = retryMs;
        client->giveUpMs = giveUpMs;
        client->firstUs = nowUs;
        xattempt (client);

        while (! client->done)
            runUntilMs (nowMs() + 10);

        return client->asked;
    }

    XTCPAdmission admission;
    int accepted = 0, refused = 0, evicted = 0, dropped = 0;

private:
    struct Event
    {
        juce::int64 atUs;
        juce::int64 order;
        std::function<void()> what;
        bool operator< (const Event& other) const { return atUs != other.atUs ? atUs > other.atUs : order > other.order; }
    };

    struct Client
    {
        juce::String address;
        int delayMs = 0, waitMs = 0, retryMs = 0, giveUpMs = 0;
        juce::int64 firstUs = 0;
        Asked asked;
        bool done = false;
    };

    struct Connection
    {
        juce::String address;
        std::shared_ptr<Client> client;
        bool placed = false, waits = false, closed = false, spoke = false, cameAgain = false;
        /** A stranger whose whole junk message waits on it (until the service refused it), and
            one that closed its end (seen at the accept, or at the server's next round). */
        bool junk = false, peerClosed = false;
        juce::int64 refusedAtUs = -1;
        juce::int64 waitingSinceMs = 0;
        juce::int64 acceptedMs = 0;
        juce::int64 speakAtUs = -1, connectUs = 0;
    };

    void xattempt (const std::shared_ptr<Client>& client)
    {
        ++client->asked.tries;
        const int id = xnewConnection (client->address, client);
        auto& c = connections[id];
        c.connectUs = nowUs;
        c.speakAtUs = nowUs + (juce::int64) client->delayMs * 1000;

        // The client's own wait for its answer.
        at (c.speakAtUs + (juce::int64) client->waitMs * 1000, [this, id]
        {
            if (auto it = connections.find (id); it != connections.end() && ! it->second.closed)
                xclose (id);
        });

        at (c.speakAtUs, [this, id] { xspeak (id); });
        xconnect (id);
    }

    /** A try ended without its answer: the next one, or the client gives up. */
    void xtryEnded (const Connection& c)
    {
        auto client = c.client;

        if (! c.spoke && c.placed)
            ++client->asked.closedBeforeSpeaking;

        const auto next = juce::jmax (nowUs, c.connectUs + (juce::int64) client->retryMs * 1000);

        if (client->retryMs <= 0 || next - client->firstUs > (juce::int64) client->giveUpMs * 1000)
            client->done = true;
        else
            at (next, [this, client] { xattempt (client); });
    }

    void at (juce::int64 us, std::function<void()> what) { events.push ({ us, order++, std::move (what) }); }

    int xnewConnection (const juce::String& address, std::shared_ptr<Client> client)
    {
        const int id = nextID++;
        connections[id].address = address;
        connections[id].client = std::move (client);
        return id;
    }

    int xnewStranger()
    {
        const auto& address = strangerAddresses[(size_t) (nextStranger++ % (juce::int64) strangerAddresses.size())];
        const int id = xnewConnection (address, nullptr);
        connections[id].junk = setup.kind == Strangers::junk;
        return id;
    }

    bool xrefused (const Connection& c) const { return c.refusedAtUs >= 0 && c.refusedAtUs <= nowUs; }

    /** Whether a whole message waits on a newcomer waiting: a client's once it spoke, a junk
        stranger's from its connect. */
    bool xheard (const Connection& c) const { return c.client != nullptr ? c.speakAtUs >= 0 && c.speakAtUs <= nowUs : c.junk; }

    /** A closing stranger's own close: in the queue it keeps its room until accepted; waiting,
        the server drops it at its next round; placed, its processor sees the end at once. */
    void xpeerClose (int id)
    {
        auto it = connections.find (id);

        if (it == connections.end() || it->second.closed)
            return;

        it->second.peerClosed = true;

        if (it->second.placed)
            xclose (id);
        else
            xwakeServer();
    }

    void xconnect (int id)
    {
        if ((int) backlog.size() >= setup.backlog)
        {
            // The system drops the connect; the peer sends it again a second later.
            ++dropped;
            at (nowUs + 1000000, [this, id] { if (auto it = connections.find (id); it != connections.end() && ! it->second.closed) xconnect (id); });
            return;
        }

        backlog.push_back (id);

        if (connections[id].client == nullptr && setup.kind == Strangers::closing)
            at (nowUs + (juce::int64) setup.closeAfterMs * 1000, [this, id] { xpeerClose (id); });

        xwakeServer();
    }

    void xconnectStranger (int id)
    {
        if (! setup.connectsInTurn)
        {
            xconnect (id);
            return;
        }

        strangerConnects.push_back (id);

        if (! connectorBusy)
            xnextStrangerConnect();
    }

    /** The strangers' one connector: the next connect, or the one dropped sent again. */
    void xnextStrangerConnect()
    {
        connectorBusy = ! strangerConnects.empty();

        if (! connectorBusy)
            return;

        if ((int) backlog.size() >= setup.backlog)
        {
            ++dropped;
            at (nowUs + 1000000, [this] { xnextStrangerConnect(); });
            return;
        }

        const int id = strangerConnects.front();
        strangerConnects.pop_front();
        xconnect (id);
        at (nowUs + setup.connectUs, [this] { xnextStrangerConnect(); });
    }

    void xspeak (int id)
    {
        auto it = connections.find (id);

        if (it == connections.end() || it->second.closed)
            return;

        // Bytes waiting in the queue are read at the accept.
        if (it->second.placed)
            xanswer (id);
    }

    void xanswer (int id)
    {
        auto& c = connections[id];
        c.spoke = true;
        c.client->asked.answeredAfterMs = (nowUs - c.client->firstUs) / 1000;
        c.client->done = true;
        // The client has its answer and goes: a connection that spoke ended.
        xclose (id);
    }

    /** Closes the connection (the client's end or the server's). */
    void xclose (int id)
    {
        auto& c = connections[id];

        if (c.closed)
            return;

        c.closed = true;

        if (c.placed)
        {
            places.erase (std::find (places.begin(), places.end(), id));

            if (c.spoke)
                admission.XnoteAnswered (c.address, nowMs());
            else
                admission.XnoteEndedSilent (c.address, nowMs());
        }
        else if (c.waits)
        {
            waitingList.erase (std::find (waitingList.begin(), waitingList.end(), id));

            // As the server: one on which no whole message waited ended silent.
            if (! xheard (c))
                admission.XnoteEndedSilent (c.address, nowMs());
        }
        else
        {
            backlog.erase (std::remove (backlog.begin(), backlog.end(), id), backlog.end());
        }

        if (c.client == nullptr)
        {
            at (nowUs + setup.reconnectUs, [this] { xconnectStranger (xnewStranger()); });
            connections.erase (id);
        }
        else if (! c.client->done)
        {
            xtryEnded (c);
        }

        xwakeServer();
    }

    std::vector<XTCPAdmission::Place> xplaces (const juce::String& peer)
    {
        std::vector<XTCPAdmission::Place> seen;

        for (const int id : places)
        {
            auto& c = connections[id];

            if (! c.spoke && peer.isNotEmpty() && c.address == peer)
                c.cameAgain = true;

            // A junk message is heard until the service refused it; then the place had its say.
            const bool refused = xrefused (c);
            seen.push_back ({ c.address, c.spoke, true, c.acceptedMs, c.spoke || (c.junk && ! refused), c.cameAgain, refused });
        }

        return seen;
    }

    void xwakeServer()
    {
        if (! serverWaiting)
            return;

        serverWaiting = false;
        at (juce::jmax (nowUs, serverFreeUs), [this] { xserve(); });
    }

    std::vector<XTCPAdmission::Waiting> xwaiting()
    {
        std::vector<XTCPAdmission::Waiting> seen;

        for (const int id : waitingList)
        {
            const auto& c = connections[id];
            seen.push_back ({ c.address, c.waitingSinceMs, xheard (c) });
        }

        return seen;
    }

    /** Places the connection as decided (closing the one whose place it takes). */
    void xplace (int id, const XTCPAdmission::Decision& decision)
    {
        if (decision.verdict == XTCPAdmission::Verdict::inPlaceOf)
        {
            ++evicted;
            xclose (places[(size_t) decision.room]);
        }

        auto& c = connections[id];
        c.placed = true;
        c.waits = false;
        c.acceptedMs = nowMs();
        places.push_back (id);

        if (c.client != nullptr && c.speakAtUs <= nowUs)
            xanswer (id);
        else if (c.peerClosed)
            xclose (id);
        else if (c.junk)
            c.refusedAtUs = nowUs + setup.refuseUs;
    }

    /** One round of the accept thread. */
    void xserve()
    {
        const auto now = nowMs();

        for (size_t i = 0; i < waitingList.size();)
        {
            const auto& w = connections[waitingList[i]];

            if (w.peerClosed || XTCPAdmission::XwaitedTooLong ({ {}, w.waitingSinceMs, false }, setup.limits, now))
                xclose (waitingList[i]);
            else
                ++i;
        }

        for (;;)
        {
            const auto [index, decision] = admission.XnextToPlace (xwaiting(), xplaces ({}), setup.limits, now);

            if (index < 0)
                break;

            const int id = waitingList[(size_t) index];
            waitingList.erase (waitingList.begin() + index);
            xplace (id, decision);
        }

        const bool mayAccept = admission.XwaitFor ({}, xwaiting(), setup.limits, now).verdict != XTCPAdmission::Verdict::refused;

        if (! mayAccept || backlog.empty())
        {
            if (waitingList.empty() && mayAccept)
                serverWaiting = true;
            else
                at (nowUs + (juce::int64) XTCPServer::C_acceptRetryMs * 1000, [this] { xserve(); });

            return;
        }

        const int id = backlog.front();
        backlog.pop_front();
        ++accepted;
        auto& c = connections[id];
        const auto decision = admission.XdecideFor (c.address, xplaces (c.address), setup.limits, now);
        serverFreeUs = nowUs + setup.acceptCostUs;

        if (decision.verdict != XTCPAdmission::Verdict::refused)
        {
            xplace (id, decision);
        }
        else if (admission.XmayWait (decision, xplaces ({}), setup.limits, now))
        {
            const auto waits = admission.XwaitFor (c.address, xwaiting(), setup.limits, now);

            if (waits.verdict == XTCPAdmission::Verdict::inPlaceOf)
                xclose (waitingList[(size_t) waits.room]);

            if (waits.verdict == XTCPAdmission::Verdict::refused)
            {
                ++refused;
                xclose (id);
            }
            else
            {
                c.waits = true;
                c.waitingSinceMs = now;
                waitingList.push_back (id);
            }
        }
        else
        {
            ++refused;
            xclose (id);
        }

        at (serverFreeUs, [this] { xserve(); });
    }

    const Setup setup;
    std::vector<juce::String> strangerAddresses;
    juce::int64 nextStranger = 0;
    std::map<int, Connection> connections;
    std::deque<int> backlog, strangerConnects;
    bool connectorBusy = false;
    std::vector<int> places, waitingList;
    std::priority_queue<Event> events;
    // The program's clock reads far from 0 (XMonotonicClock::C_originMs).
    juce::int64 nowUs = XMonotonicClock::C_originMs * 1000, order = 0, serverFreeUs = 0;
    bool serverWaiting = true;
    int nextID = 1;
};
