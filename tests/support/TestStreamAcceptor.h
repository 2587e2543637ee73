#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** One accepted connection of a TestStreamAcceptor: plain TCP or TLS. Used by one thread at a
    time (the handler's). */
class TestStream
{
public:
    /** Waits up to timeoutMs and reads what is there: the count, 0 when nothing came, -1 when
        the peer closed the connection or it was shut down. */
    int read (void* buffer, int size, int timeoutMs);

    /** Writes all the bytes; false when the connection failed. */
    bool write (const void* data, size_t size);
    bool write (const std::string& bytes) { return write (bytes.data(), bytes.size()); }

    /** Ends the connection in both directions (the handler's reads then fail). */
    void shutdown();

    int fd = -1;
    void* ssl = nullptr;
    /** The TLS handshake failed: nothing can be read or written. */
    bool handshakeFailed = false;
};

/** A TCP listener of the tests' own on an address and port, optionally speaking TLS with a
    certificate and key file, written straight on POSIX sockets and OpenSSL (independent of the
    code under test). Every accepted connection goes to the handler (after a failed handshake
    too, marked so): on a thread of its own, or,
    one connection at a time, on the accepting thread. The destructor stops accepting, shuts
    every open connection down and waits for the handlers. */
class TestStreamAcceptor
{
public:
    struct Options
    {
        std::string address = "127.0.0.1";
        /** 0: any free port (see port). */
        int port = 0;
        /** With a certificate the connections speak TLS. */
        std::string certificateFile, keyFile;
        /** The same as PEM text, used when no certificate file is given. */
        std::string certificatePEM, keyPEM;
        /** With TLS: false accepts TCP and stays silent. */
        bool handshake = true;
        bool oneAtATime = false;
    };

    TestStreamAcceptor (const Options& options, std::function<void (TestStream&)> handler);
    ~TestStreamAcceptor();

    /** Whether the PEM certificate and private key can be read and belong together. */
    static bool credentialsUsable (const std::string& certificatePEM, const std::string& keyPEM);

    /** Shuts every open connection down (listening goes on). */
    void closeConnections();

    /** Whether the address and port could be bound (and, with TLS, the certificate and key
        read). */
    bool ok = false;
    int port = 0;
    std::atomic<int> accepted { 0 };

private:
    void run();
    void serve (int fd);

    Options options;
    std::function<void (TestStream&)> handler;
    int listener = -1;
    void* context = nullptr;
    std::atomic<bool> stopping { false };
    std::mutex mutex;
    std::vector<TestStream*> open;
    std::vector<std::thread> workers;
    std::thread thread;
};
