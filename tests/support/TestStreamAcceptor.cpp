/*
 * Runs a small TCP or TLS server inside a test: the accepting thread takes connections, and serve
 * carries each through the optional handshake, the handler and the close. The mutex guards the
 * list of open streams, through which closeConnections ends a waiting read from another thread. A
 * stream is listed before its handshake and taken off before its descriptor is closed. The
 * destructor depends on that order and on the stopping flag to end and join the threads.
 */
#include "support/TestStreamAcceptor.h"

#include "services/XScopedSigPipeBlock.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace TestStreamAcceptorDetail
{
    /** Gives the context the PEM certificate and its private key; false when either cannot be
        read or they do not belong together. */
    bool useCredentials (SSL_CTX* ctx, const std::string& certificatePEM, const std::string& keyPEM)
    {
        BIO* certificateText = BIO_new_mem_buf (certificatePEM.data(), (int) certificatePEM.size());
        BIO* keyText = BIO_new_mem_buf (keyPEM.data(), (int) keyPEM.size());
        X509* certificate = PEM_read_bio_X509 (certificateText, nullptr, nullptr, nullptr);
        EVP_PKEY* key = PEM_read_bio_PrivateKey (keyText, nullptr, nullptr, nullptr);
        const bool used = certificate != nullptr && key != nullptr && SSL_CTX_use_certificate (ctx, certificate) == 1
                          && SSL_CTX_use_PrivateKey (ctx, key) == 1 && SSL_CTX_check_private_key (ctx) == 1;
        // The context holds references of its own once the use calls succeed, so these are
        // released either way; the free functions accept null.
        X509_free (certificate);
        EVP_PKEY_free (key);
        BIO_free (certificateText);
        BIO_free (keyText);
        // A failed parse leaves entries in this thread's OpenSSL error queue, which a later TLS
        // call on it could take for its own.
        ERR_clear_error();
        return used;
    }
}

int TestStream::read (void* buffer, int size, int timeoutMs)
{
    auto* connection = static_cast<SSL*> (ssl);

    // Bytes OpenSSL has already decrypted no longer show on the socket. After a 100-byte record is
    // read with size 10, 90 are pending, and polling first could wait the whole timeout with data
    // at hand.
    if (connection == nullptr || SSL_pending (connection) <= 0)
    {
        pollfd readable { fd, POLLIN, 0 };

        if (::poll (&readable, 1, timeoutMs) <= 0)
            return 0;
    }

    const int n = connection != nullptr ? SSL_read (connection, buffer, size) : (int) ::recv (fd, buffer, (size_t) size, 0);
    // An orderly close gives 0 from either call; it becomes -1 because 0 already means that
    // nothing came in time.
    return n > 0 ? n : -1;
}

bool TestStream::write (const void* data, size_t size)
{
    // TLS writes to a peer that has gone raise SIGPIPE.
    const XScopedSigPipeBlock guard;
    auto* bytes = static_cast<const char*> (data);
    size_t sent = 0;

    while (sent < size)
    {
        const int n = ssl != nullptr ? SSL_write (static_cast<SSL*> (ssl), bytes + sent, (int) (size - sent))
                                     : (int) ::send (fd, bytes + sent, size - sent, MSG_NOSIGNAL);

        if (n <= 0)
            return false;

        sent += (size_t) n;
    }

    return true;
}

void TestStream::shutdown()
{
    ::shutdown (fd, SHUT_RDWR);
}

//==============================================================================
TestStreamAcceptor::TestStreamAcceptor (const Options& givenOptions, std::function<void (TestStream&)> connectionHandler)
    : options (givenOptions), handler (std::move (connectionHandler))
{
    bool credentialsRead = true;

    if (! options.certificateFile.empty())
    {
        SSL_CTX* ctx = SSL_CTX_new (TLS_server_method());
        SSL_CTX_use_certificate_chain_file (ctx, options.certificateFile.c_str());
        SSL_CTX_use_PrivateKey_file (ctx, options.keyFile.c_str(), SSL_FILETYPE_PEM);
        context = ctx;
    }
    else if (! options.certificatePEM.empty())
    {
        SSL_CTX* ctx = SSL_CTX_new (TLS_server_method());
        credentialsRead = TestStreamAcceptorDetail::useCredentials (ctx, options.certificatePEM, options.keyPEM);
        context = ctx;
    }

    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) options.port);
    ::inet_pton (AF_INET, options.address.c_str(), &address.sin_addr);
    ok = ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof address) == 0 && ::listen (listener, 16) == 0 && credentialsRead;
    socklen_t length = sizeof address;
    ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
    // With options.port 0 the kernel picks the port at bind, so the real one is read back.
    port = ntohs (address.sin_port);
    // Started last, since run uses the listener and the context, and started even when ok is
    // false, since the destructor joins it regardless.
    thread = std::thread ([this] { run(); });
}

TestStreamAcceptor::~TestStreamAcceptor()
{
    // Set before the streams are shut down: a connection that serve lists too late for
    // closeConnections then sees the flag and is shut down there.
    stopping = true;
    closeConnections();
    thread.join();

    // Connections accepted while stopping are shut down too before the handlers are awaited.
    closeConnections();

    // The accepting thread has ended, so no worker can be added. Holding the mutex here would
    // deadlock with serve, which needs it to finish.
    for (auto& worker : workers)
        worker.join();

    ::close (listener);
    SSL_CTX_free (static_cast<SSL_CTX*> (context));
}

bool TestStreamAcceptor::credentialsUsable (const std::string& certificatePEM, const std::string& keyPEM)
{
    SSL_CTX* ctx = SSL_CTX_new (TLS_server_method());
    const bool usable = TestStreamAcceptorDetail::useCredentials (ctx, certificatePEM, keyPEM);
    SSL_CTX_free (ctx);
    return usable;
}

void TestStreamAcceptor::closeConnections()
{
    // serve takes a stream off the list under the same lock before closing it, so shutdown never
    // reaches a destroyed stream or a reused descriptor number.
    const std::lock_guard<std::mutex> lock (mutex);

    for (auto* stream : open)
        stream->shutdown();
}

void TestStreamAcceptor::run()
{
    while (! stopping)
    {
        // The short wait lets the loop notice stopping within about 20 ms while nobody connects.
        pollfd waiting { listener, POLLIN, 0 };

        if (::poll (&waiting, 1, 20) <= 0)
            continue;

        const int fd = ::accept (listener, nullptr, nullptr);

        if (fd < 0)
            continue;

        ++accepted;

        if (options.oneAtATime)
        {
            serve (fd);
            continue;
        }

        const std::lock_guard<std::mutex> lock (mutex);
        workers.emplace_back ([this, fd] { serve (fd); });
    }
}

void TestStreamAcceptor::serve (int fd)
{
    // Handshakes, reads and shut-downs write too.
    const XScopedSigPipeBlock guard;
    TestStream stream;
    stream.fd = fd;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        open.push_back (&stream);

        if (stopping)
            stream.shutdown();
    }

    // Without the handshake stream.ssl stays null, and the handler reads the peer's raw bytes.
    if (context != nullptr && options.handshake)
    {
        auto* ssl = SSL_new (static_cast<SSL_CTX*> (context));
        SSL_set_fd (ssl, fd);

        if (SSL_accept (ssl) == 1)
            stream.ssl = ssl;
        else
        {
            SSL_free (ssl);
            stream.handshakeFailed = true;
        }
    }

    handler (stream);

    {
        const std::lock_guard<std::mutex> lock (mutex);
        open.erase (std::remove (open.begin(), open.end(), &stream), open.end());
    }

    if (auto* ssl = static_cast<SSL*> (stream.ssl))
    {
        SSL_shutdown (ssl);
        SSL_free (ssl);
    }

    ::close (fd);
}
