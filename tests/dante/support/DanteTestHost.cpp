#include "dante/support/DanteTestHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

aud_error_t DanteTestHost::turn (int maxWaitMs)
{
    dante_sockets sockets;
    sockets.n = 0;
    FD_ZERO (&sockets.read_fds);
    FD_ZERO (&sockets.write_fds);
    FD_ZERO (&sockets.error_fds);
    aud_utime timeout {};
    const aud_error_t query = dante_runtime_get_sockets_and_timeout (runtime, &sockets, &timeout);

    if (query != AUD_SUCCESS)
        return query;

    lastTimeout = timeout;
    lastSocketCount = sockets.n;
    const int64_t askedMs = timeout.tv_sec * 1000 + timeout.tv_usec / 1000;
    const int waitMs = (int) std::min<int64_t> (askedMs, maxWaitMs);
    std::vector<pollfd> entries;

    for (int fd = 0; fd < sockets.n; ++fd)
    {
        short events = 0;

        if (FD_ISSET (fd, &sockets.read_fds))
            events |= POLLIN;

        if (FD_ISSET (fd, &sockets.write_fds))
            events |= POLLOUT;

        if (events != 0)
            entries.push_back ({ fd, events, 0 });
    }

    if (entries.empty())
    {
        if (waitMs > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (waitMs));
    }
    else if (::poll (entries.data(), entries.size(), waitMs) < 0)
    {
        return AUD_ERR_SYSTEM;
    }

    // Only what is ready stays marked.
    FD_ZERO (&sockets.read_fds);
    FD_ZERO (&sockets.write_fds);
    FD_ZERO (&sockets.error_fds);

    for (const auto& entry : entries)
    {
        if ((entry.revents & (POLLIN | POLLERR | POLLHUP)) != 0 && (entry.events & POLLIN) != 0)
            FD_SET (entry.fd, &sockets.read_fds);

        if ((entry.revents & POLLOUT) != 0)
            FD_SET (entry.fd, &sockets.write_fds);
    }

    return dante_runtime_process_with_sockets (runtime, &sockets);
}

bool DanteTestHost::runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        turn (10);
    }

    return true;
}

namespace
{
    std::atomic<int64_t> g_fake_micros { 1000000000 };

    aud_error_t fakeClock (aud_utime* out)
    {
        const int64_t micros = g_fake_micros.load();
        out->tv_sec = micros / 1000000;
        out->tv_usec = (int32_t) (micros % 1000000);
        return AUD_SUCCESS;
    }
}

ScopedDanteClock::ScopedDanteClock()
{
    g_fake_micros = 1000000000;  // 1000 s: far from zero, as a monotonic clock is
    aud_utime_set_timing_clock (&fakeClock);
}

ScopedDanteClock::~ScopedDanteClock()
{
    aud_utime_set_timing_clock (nullptr);
}

void ScopedDanteClock::set (int64_t seconds, int32_t microseconds)
{
    g_fake_micros = seconds * 1000000 + microseconds;
}

void ScopedDanteClock::advanceMs (int64_t milliseconds)
{
    g_fake_micros += milliseconds * 1000;
}

aud_utime ScopedDanteClock::now() const
{
    aud_utime time {};
    fakeClock (&time);
    return time;
}

DanteTestUdpPeer::DanteTestUdpPeer()
{
    fd = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    socklen_t length = sizeof (address);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);
}

DanteTestUdpPeer::~DanteTestUdpPeer()
{
    ::close (fd);
}

std::string DanteTestUdpPeer::receive (int timeoutMs, int* senderPort)
{
    pollfd entry { fd, POLLIN, 0 };

    if (::poll (&entry, 1, timeoutMs) <= 0)
        return {};

    char buffer[65536];
    sockaddr_in from {};
    socklen_t length = sizeof (from);
    const auto n = ::recvfrom (fd, buffer, sizeof (buffer), 0, reinterpret_cast<sockaddr*> (&from), &length);

    if (senderPort != nullptr)
        *senderPort = ntohs (from.sin_port);

    return n > 0 ? std::string (buffer, (size_t) n) : std::string();
}

void DanteTestUdpPeer::sendTo (int toPort, const std::string& bytes)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) toPort);
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ::sendto (fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*> (&address), sizeof (address));
}

namespace
{
    std::mutex g_capture_lock;
    std::vector<std::pair<int, std::string>> g_capture_lines;

    void captureLine (aud_log_t*, const char*, uint32_t level, const char* text, size_t length)
    {
        std::lock_guard<std::mutex> guard (g_capture_lock);
        g_capture_lines.emplace_back ((int) level, std::string (text, length));
    }
}

DanteLogCapture::DanteLogCapture (aud_log_t* capturedLog) : log (capturedLog)
{
    clear();

    if (log != nullptr)
    {
        log->max_level = AUD_LOGLEVEL_VERBOSE;
        log->callback_max = AUD_LOGLEVEL_VERBOSE;
        log->callback = captureLine;
    }
}

DanteLogCapture::~DanteLogCapture()
{
    if (log != nullptr)
        log->callback = nullptr;
}

int DanteLogCapture::count (const std::string& text, int level) const
{
    std::lock_guard<std::mutex> guard (g_capture_lock);
    int n = 0;

    for (const auto& line : g_capture_lines)
        if ((level < 0 || line.first == level) && line.second.find (text) != std::string::npos)
            ++n;

    return n;
}

std::string DanteLogCapture::all() const
{
    std::lock_guard<std::mutex> guard (g_capture_lock);
    std::string text;

    for (const auto& line : g_capture_lines)
        text += std::to_string (line.first) + " " + line.second + (line.second.empty() || line.second.back() != '\n' ? "\n" : "");

    return text;
}

void DanteLogCapture::clear()
{
    std::lock_guard<std::mutex> guard (g_capture_lock);
    g_capture_lines.clear();
}
