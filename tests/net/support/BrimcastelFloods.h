#pragma once

#include "net/protocols/XBrimcastelService.h"
#include "net/support/FamilyServiceRig.h"
#include "services/XMonotonicClock.h"
#include "support/units/RecordingServiceListeners.h"
#include "support/units/SimBrimcastelUnit.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class XBrimcastelServiceList;

/** A Brimcastel service on a simulated network, as the tests' fixture and the benchmarks start it. */
using BrimcastelRig = FamilyServiceRig<XBrimcastelService, SimBrimcastelUnit, XBrimcastelDeviceID, RecordingBrimcastelDeviceListener,
                                       RecordingBrimcastelDSPListener, &SimUnitNetwork::brimcastel>;

/** Strangers announcing made-up Brimcastel units beside a genuine one, in real time on loopback
    or handed to the discovery's list on the manual clock. Free of the test framework: the tests
    hold the discovery to its rules with them, the benchmarks measure the times a user waits. */
namespace BrimcastelFlood
{
    inline const juce::String C_type ("QueltoBrimcastelUnit");

    /** An announcement as a flood's senders word it, under the discovery's default service type. */
    std::string announcement (const std::string& id, const std::string& description);

    /** The k-th sender of a flood: an address of its own (127.7.0.1 up, 250 of each /24). */
    std::string sender (int k);

    /** The description of made-up unit id at the host. */
    std::string madeUpDescription (juce::uint64 id, const std::string& host);

    /** The plan's requests give up after 2 s, of silence or in all (the tests' service). */
    void giveUpAfterTwoSeconds (SimUnitNetwork& network);

    /** The family's own limits, as on a site (its unit port kept). */
    void familyLimits (SimUnitNetwork& network);

    /** An address that takes no connect and sends no refusal, as one no host holds on a site: a
        listener on the port that never accepts, its queue filled at once, so that the system
        drops every later connect's first packet (and each one sent again). */
    struct SilentHost
    {
        SilentHost (const std::string& at, int port);
        ~SilentHost();
        SilentHost (const SilentHost&) = delete;
        SilentHost& operator= (const SilentHost&) = delete;

        const std::string address;
        int listener = -1;
        int filling[2] = { -1, -1 };
        bool ok = false;
    };

    /** Hosts that take the connect and never answer the handshake: listeners on one thread that
        accept and hold every connection open, silent (the k-th at sender (k)). */
    class HungHosts
    {
    public:
        HungHosts (int count, int port);
        ~HungHosts();

        bool ok = true;

    private:
        std::vector<int> listeners, accepted;
        std::atomic<bool> stopping { false };
        std::thread thread;
    };

    /** How the strangers' hosts take a try. */
    enum class Hosts { refusing, silent, hung, namingNoUnit };

    struct Flood
    {
        const char* name;
        int strangers;
        int perSecond;
        Hosts hosts;
        /** Each announcement names a new made-up unit. */
        bool changingIDs = false;
    };

    /** What one run measured: the stream's time from the flood's start (-1: none within the
        limit), and the most the process and the discovery held beyond what they held before. */
    struct Measured
    {
        /** From the flood's start (from the restart, for a unit reached before), and from the
            unit's first announcement. */
        int streamMs = -1, afterFirstHeardMs = -1;
        int threads = 0;
        double rssMB = 0;
        /** What the program holds on its heap (the sanitizer's count; 0 without one). */
        double heapMB = 0;
        int connections = 0, tries = 0, workers = 0;
        /** What kept the run from being measured as asked (empty: nothing). */
        std::string problem;
    };

    /** The unit's phases against the cycles (1.05 s apart, from the service's start). */
    constexpr int C_phasesMs[] = { 0, 262, 525, 787 };
    /** When the unit is first heard, for a list the flood has filled. */
    constexpr int C_firstHeardMs = 3000;

    /** Floods in real time on loopback: the program's own list on a port of its own and the
        service's own thread (the rig's service started anew for each run, the family's own
        limits, see familyLimits), a simulated unit announcing once a second, and up to 1,024
        senders of one record each naming a made-up unit at their own address (refusing the
        connect, taking none and refusing nothing, or taking it and never answering the
        handshake), or naming no unit. */
    class RealTimeRun
    {
    public:
        explicit RealTimeRun (BrimcastelRig& rig);
        ~RealTimeRun();

        /** Why the senders could not be made (empty: they were). */
        std::string problem;

        /** One run: the service started anew, the flood and the unit's announcements (the
            first phaseMs after the flood's start, then once a second) for at most limitMs.
            before: the unit is reached before the flood, and restarts (ending its stream) 3 s
            into it. Prints what it measured. */
        Measured run (const Flood& flood, int phaseMs, int limitMs, bool before = false);

        static constexpr int C_senders = 1024;

    private:
        int restartService();

        BrimcastelRig& rig;
        std::vector<std::unique_ptr<juce::DatagramSocket>> senders;
    };

    /** A flood of made-up units at addresses that refuse the connect, handed to the discovery's
        own list in the order a site would bring it, on the manual clock: each millisecond's
        datagrams, the unit's announcement once a second first in its millisecond, and the
        service's steps as its thread takes them (a cycle every 1.05 s, a step every 50 ms
        between), each once the tries it started have ended. Every datagram reaches the list,
        however long it takes it: what a cycle meets does not depend on the machine. */
    struct Driven
    {
        /** Cycles from the unit's first announcement (from its restart, for a unit reached
            before) to its stream: -1 when not within the limit. */
        int cycles = -1;
        /** Cycles in which the record the unit was reached through was not listed (a unit
            reached before), and the simulated time the run covered. */
        int cyclesUnlisted = 0;
        double simulatedSeconds = 0;
        std::string problem;
    };

    /** A driven run: senders of one record each, perSecond announcements a second each; the
        unit first heard phaseMs after the flood's start, reached within maxCycles of it. With
        restartAtMs at 0 or more, the unit is reached before the flood and restarts that long
        into it (its connections ended), and maxCycles count from then: the flood starts as its
        stream comes up, or once cyclesStreamingBefore cycles have seen its stream run (and
        marked the record it was reached through). */
    struct DrivenFlood
    {
        int senders = 1024, perSecond = 16, phaseMs = 0, maxCycles = 10;
        int restartAtMs = -1, cyclesStreamingBefore = 0;
    };

    class DrivenRun
    {
    public:
        /** On the rig's service, with the manual clock installed by the caller. */
        DrivenRun (BrimcastelRig& rig, XMonotonicClock::XScopedManualClock& clock);

        Driven run (SimBrimcastelUnit& unit, const DrivenFlood& flood);

        static constexpr int C_cycleMs = 1050, C_stepMs = 50;

    private:
        /** Waits until the tries the service started have ended; false (and problem set) when
            they did not within the time. */
        bool settled (std::string& problem);

        BrimcastelRig& rig;
        XMonotonicClock::XScopedManualClock& clock;
    };
}
