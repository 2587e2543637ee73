#pragma once

#include "support/TestStreamAcceptor.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

/** A TLS server on 127.0.0.1 and an ephemeral port, written straight on OpenSSL (independent of
    the client under test). It takes one connection at a time on a thread of its own, collects
    what arrives and sends what the test hands it. */
class DanteTlsTestServer
{
public:
    /** Handshakes with the certificate and key files; with handshake false it accepts TCP and
        stays silent. */
    DanteTlsTestServer (const std::string& certificateFile, const std::string& keyFile, bool handshake = true);
    ~DanteTlsTestServer();

    void send (const std::string& bytes);
    /** Everything received so far on the current connection. */
    std::string received() const;
    bool waitForReceived (size_t bytes, int timeoutMs = 3000) const;
    int connections() const { return acceptor->accepted.load(); }
    /** Whether the current connection has been closed by the peer. */
    bool peerClosed() const { return closed.load(); }

    int port = 0;

private:
    void serve (TestStream& stream);

    std::atomic<bool> closed { false };
    mutable std::mutex mutex;
    std::string incoming, outgoing;
    std::unique_ptr<TestStreamAcceptor> acceptor;
};

/** A frame of the TLS link: big-endian sync word, type and length, then the payload. */
std::string danteFrame (uint32_t sync, uint32_t type, const std::string& payload, uint32_t announcedLength = 0xFFFFFFFF);
