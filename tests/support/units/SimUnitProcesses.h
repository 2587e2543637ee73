#pragma once

#include <gtest/gtest.h>

#include "support/units/SimLinkForwarder.h"

#include <memory>
#include <string>
#include <vector>

/** Two network namespaces joined by a veth pair: the test process's own (the PC's: zpc0,
    10.79.0.1/24) and the units' (zunit0, 10.79.0.11, 10.79.0.12, ... as units are added), each
    with lo up and a default route over its veth, so that broadcasts to 255.255.255.255 leave
    through it. The units' namespace is held by a sleeping child process and has no name: it ends
    with its last process. The holder is killed when this object goes, and by the kernel when the
    thread that made it ends (make it on the test's main thread).

    Given a SimLinkShape, the namespaces are joined instead by two TAP devices of those names
    (zunit0 moved into the units' namespace) whose frames a SimLinkForwarder of this object
    carries, shaped: a slow, lossy link. Where no TAP device can be made, that too counts as
    impossible here.

    The test process enters a namespace of its own for good (once per process, as the Dante
    tests do), so a suite that uses this runs in a process of its own (ZUDAZEV_TEST_OWN_PROCESS).
    One object at a time. */
class SimUnitNamespaces
{
public:
    static constexpr const char* C_pcAddress = "10.79.0.1";
    static constexpr const char* C_broadcast = "10.79.0.255";
    static constexpr const char* C_mask = "255.255.255.0";
    static constexpr const char* C_pcInterface = "zpc0";
    static constexpr const char* C_unitInterface = "zunit0";

    SimUnitNamespaces();
    explicit SimUnitNamespaces (const SimLinkShape& link);
    ~SimUnitNamespaces();

    /** Whether both namespaces stand; otherwise why not, and whether the reason is that no
        namespace can be made here at all (a test then skips). */
    bool ok() const { return ready; }
    const std::string& why() const { return reason; }
    bool impossibleHere() const { return impossible; }

    /** Adds the next unit address (10.79.0.11 first) to zunit0; empty when it cannot. */
    std::string addUnitAddress();

    /** The forwarder of a shaped link (its counts), null for a veth pair. */
    const SimLinkForwarder* forwarder() const { return shaped.get(); }

    int holderPid() const { return holder; }
    /** "/proc/<holder>/ns/net". */
    std::string unitNamespacePath() const;

    /** Runs a shell command in the units' namespace (through nsenter); its exit status. */
    int runInUnits (const std::string& command) const;

private:
    void setUp (const SimLinkShape* link);
    bool joinByVeth();
    bool joinByForwarder (const SimLinkShape& link);
    bool fail (const std::string& text);

    std::unique_ptr<SimLinkForwarder> shaped;

    int holder = -1;
    int nextHost = 11;
    bool ready = false, impossible = false, owner = true;
    std::string reason;
};

/** Skips the test (returning from the function) when no namespace can be made here, fails it
    when the namespaces of the object could not be set up. */
#define SIM_UNIT_REQUIRE_NAMESPACES(namespaces)                                                                 \
    do                                                                                                          \
    {                                                                                                           \
        if ((namespaces).impossibleHere())                                                                      \
            GTEST_SKIP() << "this test needs network namespaces of its own and a link between them: "          \
                         << (namespaces).why();                                                                  \
        ASSERT_TRUE ((namespaces).ok()) << (namespaces).why();                                                  \
    } while (0)

/** One zudazev_sim_unit process in the units' namespace, on an address of its own there, with
    its state file, control FIFO and log in a temporary folder of its own (kept across restarts,
    removed with the object). The process is killed when the object goes, and by the kernel when
    the thread that started it ends.

    The program's log has one line per event:
        "state none" | "state loaded N bytes" | "state refused N bytes"     (at start)
        "started <family> <ID, 12 hex digits> at <address>"                 (ready)
        Varnel requests:     "<control|update|udp> <word>[ <first target>] N bytes"
        Pelorand requests:   "<tcp|udp> command <number> N bytes" or "<tcp|udp> payload <type> N bytes"
        Brimcastel requests: "https <method> <path> N bytes"
                             then "https stream asked with a session" after a GET /sse
                             naming a session of this run
        "command <twice|random|silent|oversized|behave|save|quit|release>", "command malformed <count>",
        "command hold <key> <after>", "held <number of requests held>", "command close <key> <after>",
        "command set <target> <value>", "value <target> <current value>", "bad command: <line>"
        "design <what the unit holds of a design: SimDesignSummary>"
        "state saved N bytes" | "state not saved: <reason>"
        "stopped by quit" | "stopped by SIGTERM" */
class SimUnitProcess
{
public:
    /** family: "varnel", "pelorand" or "brimcastel". The address is added to zunit0 here. */
    SimUnitProcess (SimUnitNamespaces& units, const std::string& family, unsigned long long deviceID, const std::string& model = {});
    ~SimUnitProcess();

    SimUnitProcess (const SimUnitProcess&) = delete;
    SimUnitProcess& operator= (const SimUnitProcess&) = delete;

    /** Starts the program and waits until it logs that it started (the n-th "started" line for
        the n-th start); false when it did not start or ended first. */
    bool start (int timeoutMs = 10000);
    /** SIGKILL, and waits for the end. */
    void kill();
    /** SIGTERM (the state is saved), and waits; SIGKILL after the time. False when it had to kill. */
    bool terminate (int timeoutMs = 5000);
    /** The "quit" command, and waits; SIGKILL after the time. False when it had to kill. */
    bool stop (int timeoutMs = 5000);
    bool running();

    /** Writes one line to the control FIFO; false when no process reads it. */
    bool command (const std::string& line) const;

    /** The whole log so far, and what the program printed on its outputs. */
    std::string log() const;
    std::string output() const;
    /** How many log lines contain the text. */
    int logCount (const std::string& text) const;
    /** Polls the log until at least count lines contain the text (the calling thread sleeps
        between looks). */
    bool waitForLog (const std::string& text, int timeoutMs = 5000, int count = 1) const;
    /** The same, running the JUCE message loop while it waits: for window tests whose program
        runs in the test process on the message thread. */
    bool waitForLogPumping (const std::string& text, int timeoutMs = 5000, int count = 1) const;

    /** What the unit holds of a design now (the "design" command's answer), empty when it did
        not answer within the time; with pumping, the JUCE message loop runs meanwhile. */
    std::string design (bool pumping, int timeoutMs = 5000) const;

    const std::string& address() const { return unitAddress; }
    const std::string family;
    const unsigned long long deviceID;
    /** The temporary folder and the files in it. */
    std::string folder, statePath, fifoPath, logPath, outputPath;

    /** The program: ZUDAZEV_SIM_UNIT when set, otherwise zudazev_sim_unit beside the test program. */
    static std::string programPath();

private:
    bool waitForEnd (int timeoutMs);

    SimUnitNamespaces& units;
    std::string unitAddress, model;
    int pid = -1, starts = 0;
};
