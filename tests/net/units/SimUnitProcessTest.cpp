/*
 * Starts simulated units as processes of their own in a network namespace and checks them from
 * outside, through sockets, curl and their logs. startUnit opens the PC socket before it starts
 * the unit, so what the unit sends at its start already finds a receiver. The tests then match
 * datagrams by sender address and content, and compare the network side with lines of the unit's
 * log. Two tests kill the process and start the same SimUnitProcess again, to show which state
 * outlives it. Each test has to ask unitRuns after startUnit, because a failure or a skip in a
 * helper doesn't end the test body.
 */
#include "support/TestPrograms.h"
#include "support/TestProcess.h"
#include "support/units/SimPelorandUnit.h"
#include "support/units/SimUnitProcesses.h"
#include "services/XSystemSetting.h"
#include "support/units/SimVarnelUnit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (SimUnitProcesses);

namespace
{
    /** A datagram socket on the PC side, on every address of a port, that may broadcast. */
    class PCSocket
    {
    public:
        explicit PCSocket (int port) : fd (::socket (AF_INET, SOCK_DGRAM, 0))
        {
            const int on = 1;
            ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));
            ::setsockopt (fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof (on));
            // The zeroed address is INADDR_ANY, so the socket also gets datagrams sent to a
            // broadcast address, which a socket bound to one unicast address would not.
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons ((uint16_t) port);
            bound = ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
        }

        ~PCSocket() { ::close (fd); }

        void send (const std::string& to, int port, const std::string& bytes) const
        {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons ((uint16_t) port);
            ::inet_pton (AF_INET, to.c_str(), &address.sin_addr);
            ::sendto (fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        }

        /** Waits for a datagram from the address that the test accepts; its bytes, or empty. */
        std::string receiveFrom (const std::string& from, const std::function<bool (const std::string&)>& wanted, int timeoutMs = 5000) const
        {
            // The deadline is fixed once. A stream of unwanted datagrams, such as repeated
            // heartbeats, can't prolong the wait by starting the time anew.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

            while (std::chrono::steady_clock::now() < end)
            {
                pollfd entry { fd, POLLIN, 0 };

                // Waits in slices of 50 ms; a timeout and a poll error both go back to the
                // deadline check, so the call may overrun timeoutMs by about one slice.
                if (::poll (&entry, 1, 50) <= 0)
                    continue;

                // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no datagram is
                // cut.
                std::string bytes (65536, '\0');
                sockaddr_in source {};
                socklen_t size = sizeof (source);
                const auto n = ::recvfrom (fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*> (&source), &size);
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop (AF_INET, &source.sin_addr, text, sizeof (text));
                bytes.resize (n > 0 ? (size_t) n : 0);

                // A datagram that fails the test is consumed and lost, so a later call can't find
                // it. Empty ones are passed over because an empty result stands for the timeout.
                if (n > 0 && from == text && wanted (bytes))
                    return bytes;
            }

            return {};
        }

        bool bound = false;

    private:
        int fd;
    };

    bool contains (const std::string& bytes, const std::string& text) { return bytes.find (text) != std::string::npos; }

    // The sender's ID in the requests of both families: as MAC text in the Varnel message, as a
    // number in the Pelorand frame.
    constexpr unsigned long long C_pcDeviceID = 0x001C2A0000FEull;
}

/** The namespaces, one unit process in the units' and, for port > 0, a PC socket on the port. */
class SimUnitProcesses : public testing::Test
{
protected:
    // Fatal assertions need a void function, so the outcome is not returned but read from the
    // test's state by unitRuns. With port 0 pc stays null, and the test must not use it.
    void startUnit (const std::string& family, unsigned long long deviceID, int port, const std::string& model = {})
    {
        SIM_UNIT_REQUIRE_NAMESPACES (units);

        if (port > 0)
        {
            pc = std::make_unique<PCSocket> (port);
            ASSERT_TRUE (pc->bound) << "port " << port;
        }

        unit = std::make_unique<SimUnitProcess> (units, family, deviceID, model);
        ASSERT_TRUE (unit->start()) << unit->log() << unit->output();
    }

    // ASSERT and GTEST_SKIP return from the function they stand in, here startUnit; without this
    // check the test would go on with a null or unstarted unit.
    bool unitRuns() const { return ! IsSkipped() && ! HasFatalFailure(); }

    // Declared first and so destroyed last: the unit process and the socket go before the
    // namespaces they were made for.
    SimUnitNamespaces units;
    std::unique_ptr<PCSocket> pc;
    std::unique_ptr<SimUnitProcess> unit;
};

TEST_F (SimUnitProcesses, VarnelUnitSendsHeartbeatsAndAnswersBroadcastUDPTests)
{
    startUnit ("varnel", 0x001C2A000011ull, 19153);

    if (! unitRuns())
        return;

    const auto mac = SimVarnelWire::macText (unit->deviceID);

    const auto heartbeat = pc->receiveFrom (unit->address(), [] (const std::string& b) { return contains (b, "HeartBeat"); });
    ASSERT_FALSE (heartbeat.empty()) << "no heartbeat from " << unit->address() << "\n" << unit->log();
    EXPECT_TRUE (contains (heartbeat, mac));
    EXPECT_TRUE (contains (heartbeat, unit->address()));

    const auto test = SimVarnelWire::encode ("Run", { { "/Int/SrcMac", SimVarnelWire::macText (C_pcDeviceID) },
                                                      { "/Int/DestMac", "00-00-00-00-00-00" },
                                                      { "/Int/UdpTest", "1" } });
    // Counts the requests sent so far. The second round waits for two log lines, so the line left
    // by the first broadcast can't pass for the second.
    int asked = 0;

    for (const auto* broadcast : { SimUnitNamespaces::C_broadcast, "255.255.255.255" })
    {
        SCOPED_TRACE (broadcast);
        pc->send (broadcast, 19153, test);
        ++asked;
        EXPECT_FALSE (pc->receiveFrom (unit->address(), [] (const std::string& b) { return contains (b, "/Int/UdpTestResp"); }).empty());
        EXPECT_TRUE (unit->waitForLog ("udp Run /Int/SrcMac", 5000, asked)) << unit->log();
    }
}

TEST_F (SimUnitProcesses, PelorandUnitAnswersTheBroadcastIdentityRequest)
{
    startUnit ("pelorand", 0x001C2A000021ull, 10002, "PELORAND AMP 8");

    if (! unitRuns())
        return;

    const auto isCommand = [] (unsigned command)
    {
        return [command] (const std::string& bytes)
        {
            // takeFrame takes the string by reference and may change it, while the predicate is
            // handed a const one; hence the copy.
            auto rest = bytes;
            SimPelorandWire::Frame frame;
            return SimPelorandWire::takeFrame (rest, frame) && frame.checksumOk && frame.command == command;
        };
    };

    EXPECT_FALSE (pc->receiveFrom (unit->address(), isCommand (0x8000)).empty()) << "no heartbeat\n" << unit->log();

    pc->send ("255.255.255.255", 10002, SimPelorandWire::frame (1, C_pcDeviceID, 0xFFFFFFFFFFFFull, 1, 0, SimPelorandWire::cpu (14)));
    // The answer carries the request's number on top of 0x8000: 14 is 0x0E, which gives 0x800E.
    // Heartbeats (0x8000) that arrive in between are passed over.
    auto identity = pc->receiveFrom (unit->address(), isCommand (0x800E));
    ASSERT_FALSE (identity.empty()) << unit->log();
    SimPelorandWire::Frame frame;
    ASSERT_TRUE (SimPelorandWire::takeFrame (identity, frame));
    EXPECT_EQ (frame.source, unit->deviceID);
    EXPECT_TRUE (contains (frame.payload, "PELORAND AMP 8"));
    EXPECT_TRUE (unit->waitForLog ("udp command 14 ")) << unit->log();
}

TEST_F (SimUnitProcesses, BrimcastelUnitAnnouncesItselfAndServesHTTPS)
{
    startUnit ("brimcastel", 0x001C2A000031ull, 19160);

    if (! unitRuns())
        return;

    const auto announcement = pc->receiveFrom (unit->address(), [] (const std::string& b) { return contains (b, "QueltoBrimcastelUnit"); });
    ASSERT_FALSE (announcement.empty()) << unit->log();
    EXPECT_TRUE (contains (announcement, "address=\"" + unit->address() + "\"")) << announcement;

    // Without a session the unit refuses: an answer over TLS on the family's port all the same.
    int exitCode = -1;
    // -k accepts a certificate that curl can't verify, and -w prints the status code while the
    // body is thrown away, so the output is the bare number.
    const auto status = runProgram ({ "curl", "-k", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10",
                                      juce::String ("https://") + unit->address() + "/system/device.info" },
                                    exitCode);
    // Without --fail curl exits with 0 on a 401 too; another exit code means that the connection,
    // TLS or the transfer itself failed.
    EXPECT_EQ (exitCode, 0) << status;
    EXPECT_EQ (status.trim(), "401");
    EXPECT_TRUE (unit->waitForLog ("https GET /system/device.info")) << unit->log();
}

TEST_F (SimUnitProcesses, BrimcastelUnitRestartedWithItsStateAnnouncesItselfOnlyOnceTheStateIsLoaded)
{
    const int port = XSystemSetting::C_defaultBrimcastelDiscoveryPort;
    startUnit ("brimcastel", 0x001C2A000032ull, port);

    if (! unitRuns())
        return;

    // Killed before this line, the unit might leave no state behind for the restart to load.
    ASSERT_TRUE (unit->waitForLog ("state saved")) << unit->log();
    unit->kill();

    // Until its state is loaded the restarted unit holds the process's fresh certificate: a
    // program that heard it then would take it for a unit whose certificate changed.
    pc = std::make_unique<PCSocket> (port);
    // The new socket is bound while pc still holds the old one, which SO_REUSEADDR on both
    // permits. Announcements of the first run stay queued in the old socket and can't be mistaken
    // for one of the restarted unit.
    ASSERT_TRUE (pc->bound);
    // Listens before the restart and reads the log at the moment of the first announcement. If
    // start fails below, the future's destructor waits for this task, so the captured references
    // stay valid.
    auto loadedWhenHeard = std::async (std::launch::async, [&]
    {
        const auto heard = pc->receiveFrom (unit->address(), [] (const std::string& b) { return contains (b, "QueltoBrimcastelUnit"); }, 15000);
        // Three outcomes stay apart: -1 for nothing heard, 0 for an announcement ahead of the
        // load, 1 for the right order.
        return heard.empty() ? -1 : unit->logCount ("state loaded");
    });

    ASSERT_TRUE (unit->start()) << unit->log() << unit->output();
    EXPECT_EQ (loadedWhenHeard.get(), 1) << unit->log();
}

TEST_F (SimUnitProcesses, VarnelUnitKeepsItsValuesThroughSIGKILLAndIgnoresBadCommands)
{
    startUnit ("varnel", 0x001C2A000012ull, 0);

    if (! unitRuns())
        return;

    for (const auto* line : { "frobnicate", "set /Dev/Gain", "malformed many", "twice now" })
    {
        ASSERT_TRUE (unit->command (line));
        EXPECT_TRUE (unit->waitForLog (std::string ("bad command: ") + line)) << unit->log();
    }

    // A fresh unit's state is saved once at its start; the value is saved within the poll after
    // it, without a save command: a SIGKILL gives it no other chance.
    const int savesBefore = unit->logCount ("state saved");
    ASSERT_TRUE (unit->command ("set /Dev/Gain -12.5"));
    ASSERT_TRUE (unit->waitForLog ("command set /Dev/Gain -12.5")) << unit->log();
    ASSERT_TRUE (unit->waitForLog ("state saved", 5000, savesBefore + 1)) << unit->log();

    unit->kill();
    // A command to the killed process has to report failure, which also shows that the value read
    // below comes from the restarted one.
    EXPECT_FALSE (unit->command ("value /Dev/Gain"));
    ASSERT_TRUE (unit->start()) << unit->log() << unit->output();
    EXPECT_EQ (unit->logCount ("state loaded"), 1) << unit->log();
    ASSERT_TRUE (unit->command ("value /Dev/Gain"));
    EXPECT_TRUE (unit->waitForLog ("value /Dev/Gain -12.5")) << unit->log();

    EXPECT_TRUE (unit->stop());
    EXPECT_EQ (unit->logCount ("stopped by quit"), 1) << unit->log();
}
