/*
 * Runs the TLS client against loopback servers and checks pinning, framing and the ways a
 * connection ends. Each test starts with a new client whose callbacks append to two vectors,
 * states and messages. Tests wait by polling through runUntil(), which also calls the client's
 * processing function. Pins are computed from the certificate files, and console output is
 * captured where a printed line shows why a connection ended.
 */
#include "dante/libs/lib_tls_client/tls_tcp_client.h"
#include "dante/support/DanteTlsTestServer.h"
#include "services/HttpsTestSupport.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{
    // Named from the client's side: it expects the first on incoming frames and writes the second
    // on outgoing ones. In decimal they are 3105503013 and 3105503014, the form in which the
    // client prints them.
    constexpr uint32_t kReceiveSync = 0xB91A3725, kSendSync = 0xB91A3726;

    /** The pin text of a certificate file, computed by the openssl tool. */
    std::string pinOf (const juce::File& certificate)
    {
        // The pipeline takes the public key out of the certificate, converts it to DER, hashes it
        // with SHA-256 and encodes the digest. The -A option keeps the base64 on one line, so no
        // newline enters the pin.
        const std::string command = "openssl x509 -in '" + certificate.getFullPathName().toStdString()
                                    + "' -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | openssl base64 -A";
        std::string out;

        if (FILE* pipe = ::popen (command.c_str(), "r"))
        {
            char buffer[128];

            while (std::fgets (buffer, sizeof buffer, pipe) != nullptr)
                out += buffer;

            ::pclose (pipe);
        }

        return "sha256//" + out;
    }

    /** A loopback TCP port that nothing listens on. */
    int unusedLoopbackPort()
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so bind() lets the kernel choose a free one, and getsockname() reads
        // back which it was. The socket never listens and is closed before returning.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
        ::close (fd);
        return ntohs (address.sin_port);
    }
}

/** The client against loopback TLS servers with certificates of a test authority. */
struct DanteTlsTcpClientTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (certificates.ok);
        ASSERT_EQ (tls_tcp_client_new (nullptr, kReceiveSync, kSendSync, &client), AUD_SUCCESS);
        // The callbacks are lambdas without captures, as a plain function pointer requires, and
        // find the fixture through this user pointer.
        tls_tcp_client_set_user (client, this);
        tls_tcp_client_register_on_state_changed_cb (client, [] (tls_tcp_client*, uint32_t state, void* user)
        {
            static_cast<DanteTlsTcpClientTest*> (user)->states.push_back (state);
        });
        tls_tcp_client_register_on_message_cb (client, [] (tls_tcp_client*, uint32_t type, const uint8_t* payload, size_t length, void* user)
        {
            static_cast<DanteTlsTcpClientTest*> (user)->messages.emplace_back (type, std::string ((const char*) payload, length));
        });
        ASSERT_EQ (tls_tcp_client_initialise_from_buffer (client, certificates.ca.loadFileAsString().toRawUTF8()), AUD_SUCCESS);
    }

    // Also runs after a test that deleted the client itself, when the pointer is already null.
    void TearDown() override { tls_tcp_client_delete (&client); }

    /** Drives the client as the stack's thread does: wait on its sockets, then process. */
    bool runUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            // Rebuilt on each round because select() overwrites the set and, on Linux, the timeout
            // as well. The wait lasts 20 ms at most, and processing follows even if select() found
            // nothing to read.
            tls_tcp_client_sockets sockets {};
            FD_ZERO (&sockets.set);
            tls_tcp_client_get_sockets (client, &sockets);
            timeval wait { 0, 20000 };
            ::select (sockets.count, &sockets.set, nullptr, nullptr, &wait);
            tls_tcp_client_process (client, nullptr);
        }

        return true;
    }

    // Looks at the last recorded state only and returns at once if it already matches. A state
    // left by an earlier connection must therefore be cleared, or followed by a newer one, before
    // waiting for the same state again.
    bool stateReaches (uint32_t state) { return runUntil ([&] { return ! states.empty() && states.back() == state; }); }

    void connectTo (const DanteTlsTestServer& server, const std::string& pin)
    {
        tls_tcp_client_set_pinned_public_key (client, pin.c_str());
        tls_tcp_client_connect (client, "127.0.0.1", (uint16_t) server.port);
    }

    ScopedTestFolder folder;
    HttpsTestSupport::TestCertificates certificates { folder.get() };
    tls_tcp_client* client = nullptr;
    std::vector<uint32_t> states;
    std::vector<std::pair<uint32_t, std::string>> messages;
};

TEST_F (DanteTlsTcpClientTest, FramesTravelBothWaysOverThePinnedConnection)
{
    DanteTlsTestServer server (certificates.server.getFullPathName().toStdString(), certificates.serverKey.getFullPathName().toStdString());
    tls_tcp_client_enqueue_message (client, 1, (const uint8_t*) "early", 5);
    connectTo (server, pinOf (certificates.server));
    EXPECT_EQ (states, (std::vector<uint32_t> { TLS_TCP_CLIENT_CONNECTING }));
    aud_sockaddr address {};
    EXPECT_EQ (tls_tcp_client_get_address (client, true, &address), AUD_ERR_NOTCONN);
    tls_tcp_client_connect (client, "127.0.0.1", (uint16_t) server.port);
    ASSERT_TRUE (stateReaches (TLS_TCP_CLIENT_CONNECTED));
    EXPECT_EQ (server.connections(), 1) << "a connect while connecting does nothing";
    ASSERT_EQ (tls_tcp_client_get_address (client, true, &address), AUD_SUCCESS);
    EXPECT_EQ (aud_sockaddr_port (&address), server.port);

    // A, B (empty) and C go out in order; nothing of the early message.
    tls_tcp_client_enqueue_message (client, 0x10, (const uint8_t*) "AAAA", 4);
    tls_tcp_client_enqueue_message (client, 0x11, nullptr, 0);
    tls_tcp_client_enqueue_message (client, 0x12, (const uint8_t*) "CC", 2);
    const std::string expected = danteFrame (kSendSync, 0x10, "AAAA") + danteFrame (kSendSync, 0x11, "") + danteFrame (kSendSync, 0x12, "CC");
    // Each frame has 12 bytes besides its payload, so payloads of 4, 0 and 2 bytes give 16, 12 and
    // 14.
    ASSERT_EQ (expected.size(), 16u + 12u + 14u);
    ASSERT_TRUE (server.waitForReceived (expected.size()));
    // Compares the whole stream: the message queued before connecting would stand in front if it
    // had been kept.
    EXPECT_EQ (server.received(), expected);

    // Two frames from the server in one write, one with an empty payload.
    server.send (danteFrame (kReceiveSync, 7, "{\"type\":\"hello\"}") + danteFrame (kReceiveSync, 8, ""));
    ASSERT_TRUE (runUntil ([&] { return messages.size() == 2; }));
    EXPECT_EQ (messages[0], std::make_pair (7u, std::string ("{\"type\":\"hello\"}")));
    EXPECT_EQ (messages[1], std::make_pair (8u, std::string()));

    // Deleting while connected: no state callback, the I/O thread has ended on return.
    const size_t before = states.size();
    tls_tcp_client_delete (&client);
    EXPECT_EQ (client, nullptr);
    EXPECT_EQ (states.size(), before);
}

TEST_F (DanteTlsTcpClientTest, WrongPinUntrustedServerAndMissingPinAreRefused)
{
    DanteTlsTestServer server (certificates.server.getFullPathName().toStdString(), certificates.serverKey.getFullPathName().toStdString());
    DanteTlsTestServer untrusted (certificates.untrusted.getFullPathName().toStdString(), certificates.untrustedKey.getFullPathName().toStdString());

    struct Case { const char* what; const DanteTlsTestServer* peer; std::string pin; const char* line; };
    // The first two rows separate the two checks: a trusted chain does not make up for a wrong
    // pin, nor a matching pin for an untrusted chain.
    const Case cases[] = {
        { "pin of another key, chain trusted", &server, pinOf (certificates.untrusted), "Handshake failed: " },
        { "certificate of no trusted authority, its own pin", &untrusted, pinOf (certificates.untrusted), "Handshake failed: " },
        { "no pin", &server, "", "Connect refused: no pinned public key." },
    };

    for (const auto& c : cases)
    {
        // Without this, the DISCONNECTED of the previous case could satisfy the wait below.
        states.clear();
        testing::internal::CaptureStdout();
        connectTo (*c.peer, c.pin);
        const bool ended = stateReaches (TLS_TCP_CLIENT_DISCONNECTED);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE (ended) << c.what;
        EXPECT_NE (printed.find (c.line), std::string::npos) << c.what << ": " << printed;
        EXPECT_TRUE (messages.empty());
    }

    // Only the first case reached this server: the second went to the other one, and the third
    // stopped before connecting.
    EXPECT_EQ (server.connections(), 1) << "without a pin nothing is even attempted";
}

TEST_F (DanteTlsTcpClientTest, BadSyncOversizedFramesAndSilentPeersEndTheConnection)
{
    DanteTlsTestServer server (certificates.server.getFullPathName().toStdString(), certificates.serverKey.getFullPathName().toStdString());
    const std::string pin = pinOf (certificates.server);

    testing::internal::CaptureStdout();
    connectTo (server, pin);
    ASSERT_TRUE (stateReaches (TLS_TCP_CLIENT_CONNECTED));
    // The frame carries the client's own outgoing sync value and is otherwise well formed, so the
    // sync check alone has to reject it.
    server.send (danteFrame (kSendSync, 7, "x"));
    EXPECT_TRUE (stateReaches (TLS_TCP_CLIENT_DISCONNECTED));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE (printed.find ("Bad Sync String (expected=3105503013, received=3105503014)."), std::string::npos) << printed;

    // 2 MiB announced: the link ends before any of it is held.
    testing::internal::CaptureStdout();
    connectTo (server, pin);
    ASSERT_TRUE (stateReaches (TLS_TCP_CLIENT_CONNECTED));
    // The header announces 2 * 1024 * 1024 = 2097152 bytes but no payload follows, so the client
    // has to decide on the header alone.
    server.send (danteFrame (kReceiveSync, 7, "", 2 * 1024 * 1024));
    EXPECT_TRUE (stateReaches (TLS_TCP_CLIENT_DISCONNECTED));
    printed = testing::internal::GetCapturedStdout();
    EXPECT_NE (printed.find ("Payload too large (announced=2097152"), std::string::npos) << printed;
    EXPECT_TRUE (messages.empty());

    // A peer that accepts but never answers the handshake: the connection steps time out.
    DanteTlsTestServer silent (certificates.server.getFullPathName().toStdString(), certificates.serverKey.getFullPathName().toStdString(), false);
    // 300 ms is far below the 5000 ms that runUntil() allows, so the client's own timeout has to
    // end the attempt.
    tls_tcp_client_set_connect_timeout_ms (client, 300);
    testing::internal::CaptureStdout();
    connectTo (silent, pin);
    // The DISCONNECTED of the previous connection cannot match here, because connecting records
    // CONNECTING before the call returns, as the first test checks.
    EXPECT_TRUE (stateReaches (TLS_TCP_CLIENT_DISCONNECTED));
    printed = testing::internal::GetCapturedStdout();
    EXPECT_NE (printed.find ("Handshake failed: "), std::string::npos) << printed;

    // Nobody listening: one "Connect failed" line.
    const int closedPort = unusedLoopbackPort();
    testing::internal::CaptureStdout();
    tls_tcp_client_connect (client, "127.0.0.1", (uint16_t) closedPort);
    EXPECT_TRUE (stateReaches (TLS_TCP_CLIENT_DISCONNECTED));
    printed = testing::internal::GetCapturedStdout();
    EXPECT_NE (printed.find ("Connect failed: "), std::string::npos) << printed;
    // Equal first and last positions mean a single occurrence. The check above is needed too,
    // since both searches would also agree if the text were absent.
    EXPECT_EQ (printed.find ("Connect failed: "), printed.rfind ("Connect failed: "));
}
