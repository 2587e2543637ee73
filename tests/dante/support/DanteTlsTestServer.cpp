#include "dante/support/DanteTlsTestServer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

DanteTlsTestServer::DanteTlsTestServer (const std::string& certificateFile, const std::string& keyFile, bool doHandshake)
    : handshake (doHandshake)
{
    SSL_CTX* ctx = SSL_CTX_new (TLS_server_method());
    SSL_CTX_use_certificate_chain_file (ctx, certificateFile.c_str());
    SSL_CTX_use_PrivateKey_file (ctx, keyFile.c_str(), SSL_FILETYPE_PEM);
    context = ctx;

    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof address);
    ::listen (listener, 4);
    socklen_t length = sizeof address;
    ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);
    thread = std::thread ([this] { run(); });
}

DanteTlsTestServer::~DanteTlsTestServer()
{
    stopping = true;
    thread.join();
    ::close (listener);
    SSL_CTX_free (static_cast<SSL_CTX*> (context));
}

void DanteTlsTestServer::send (const std::string& bytes)
{
    const std::lock_guard<std::mutex> lock (mutex);
    outgoing += bytes;
}

std::string DanteTlsTestServer::received() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return incoming;
}

bool DanteTlsTestServer::waitForReceived (size_t bytes, int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < end)
    {
        if (received().size() >= bytes)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return false;
}

void DanteTlsTestServer::run()
{
    while (! stopping)
    {
        pollfd waiting { listener, POLLIN, 0 };

        if (::poll (&waiting, 1, 20) <= 0)
            continue;

        const int fd = ::accept (listener, nullptr, nullptr);

        if (fd < 0)
            continue;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            incoming.clear();
        }

        closed = false;
        ++accepted;
        SSL* ssl = nullptr;

        if (handshake)
        {
            ssl = SSL_new (static_cast<SSL_CTX*> (context));
            SSL_set_fd (ssl, fd);

            if (SSL_accept (ssl) != 1)
            {
                SSL_free (ssl);
                ::close (fd);
                closed = true;
                continue;
            }
        }

        while (! stopping && ! closed)
        {
            std::string pending;

            {
                const std::lock_guard<std::mutex> lock (mutex);
                pending.swap (outgoing);
            }

            if (! pending.empty() && ssl != nullptr)
                SSL_write (ssl, pending.data(), (int) pending.size());

            pollfd readable { fd, POLLIN, 0 };

            if ((ssl != nullptr && SSL_pending (ssl) > 0) || ::poll (&readable, 1, 10) > 0)
            {
                char buffer[4096];
                const int n = ssl != nullptr ? SSL_read (ssl, buffer, sizeof buffer) : (int) ::read (fd, buffer, sizeof buffer);

                if (n <= 0)
                    closed = true;
                else
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    incoming.append (buffer, (size_t) n);
                }
            }
        }

        if (ssl != nullptr)
        {
            SSL_shutdown (ssl);
            SSL_free (ssl);
        }

        ::close (fd);
    }
}

std::string danteFrame (uint32_t sync, uint32_t type, const std::string& payload, uint32_t announcedLength)
{
    const uint32_t length = announcedLength != 0xFFFFFFFF ? announcedLength : (uint32_t) payload.size();
    std::string frame;

    for (uint32_t word : { sync, type, length })
        for (int shift = 24; shift >= 0; shift -= 8)
            frame.push_back ((char) (word >> shift));

    return frame + payload;
}
