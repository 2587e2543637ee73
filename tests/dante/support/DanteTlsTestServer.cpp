#include "dante/support/DanteTlsTestServer.h"

#include <chrono>

DanteTlsTestServer::DanteTlsTestServer (const std::string& certificateFile, const std::string& keyFile, bool handshake)
{
    TestStreamAcceptor::Options options;
    options.certificateFile = certificateFile;
    options.keyFile = keyFile;
    options.handshake = handshake;
    options.oneAtATime = true;
    acceptor = std::make_unique<TestStreamAcceptor> (options, [this] (TestStream& stream) { serve (stream); });
    port = acceptor->port;
}

DanteTlsTestServer::~DanteTlsTestServer()
{
    acceptor.reset();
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

void DanteTlsTestServer::serve (TestStream& stream)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        incoming.clear();
    }

    closed = stream.handshakeFailed;

    while (! closed)
    {
        std::string pending;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            pending.swap (outgoing);
        }

        if (! pending.empty() && stream.ssl != nullptr)
            stream.write (pending);

        char buffer[4096];
        const int n = stream.read (buffer, sizeof buffer, 10);

        if (n < 0)
            closed = true;
        else if (n > 0)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            incoming.append (buffer, (size_t) n);
        }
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
