#include "net/support/ScriptedVarnelPeer.h"
#include "net/support/ForkedPeer.h"
#include "net/support/HostilePeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace ScriptedVarnelPeerDetail
{
    void sendAll (int fd, const char* bytes, size_t count)
    {
        for (size_t done = 0; done < count;)
        {
            pollfd entry { fd, POLLOUT, 0 };

            if (::poll (&entry, 1, 1000) <= 0)
                return;

            const auto n = ::send (fd, bytes + done, count - done, MSG_NOSIGNAL);

            if (n <= 0)
                return;

            done += (size_t) n;
        }
    }
}

/** Everything the child touches, made before the fork. */
struct ScriptedVarnelPeer::ChildState
{
    struct Connection
    {
        int fd = -1;
        char buffer[C_bufferSize];
        size_t held = 0;
        /** The answer whose later bytes are due, or -1. */
        int laterOf = -1;
        long long laterDue = 0;
    };

    Plan plan;
    int listener = -1, reportFd = -1, stopFd = -1, progressFd = -1;
    Connection connections[C_maximumConnections];
    pollfd polls[C_maximumConnections + 1];
    Report report;

    bool keeps (int fd) const
    {
        if (fd == listener || fd == reportFd || fd == stopFd || fd == progressFd)
            return true;

        for (const auto& c : connections)
            if (c.fd == fd)
                return true;

        return false;
    }

    const Answer* answerOf (int index) const
    {
        return index >= 0 && index < (int) plan.script.size() ? &plan.script[(size_t) index] : nullptr;
    }

    /** One byte to the parent: 'L' later bytes sent, 'K' a keep-alive answered. */
    void tell (char what) const
    {
        [[maybe_unused]] const auto told = ::write (progressFd, &what, 1);
    }

    /** Answers the whole requests held, in order, until an answer's later bytes are due. */
    void serve (Connection& c, long long now)
    {
        using ScriptedVarnelPeerDetail::sendAll;

        if (c.laterOf >= 0)
        {
            if (now < c.laterDue)
                return;

            const auto* answer = answerOf (c.laterOf);
            sendAll (c.fd, answer->later.data(), answer->later.size());
            c.laterOf = -1;
            tell ('L');
        }

        for (;;)
        {
            auto* end = static_cast<char*> (std::memchr (c.buffer, '\r', c.held));

            if (end == nullptr)
                return;

            const auto length = (size_t) (end - c.buffer) + 1;
            static const char keepAlive[] = "\x1bKeepAlive";
            const bool isKeepAlive = length >= sizeof (keepAlive) - 1 && std::memcmp (c.buffer, keepAlive, sizeof (keepAlive) - 1) == 0;
            std::memmove (c.buffer, c.buffer + length, c.held - length);
            c.held -= length;

            if (isKeepAlive)
            {
                ++report.keepAlives;
                sendAll (c.fd, plan.keepAliveAnswer.data(), plan.keepAliveAnswer.size());
                tell ('K');
                continue;
            }

            const int index = report.requests++;
            const auto* answer = answerOf (index);
            const auto& bytes = answer != nullptr ? answer->bytes : plan.fallback;
            sendAll (c.fd, bytes.data(), bytes.size());

            if (answer != nullptr && ! answer->later.empty())
            {
                c.laterOf = index;
                c.laterDue = now + answer->laterMs;
                return;
            }
        }
    }

    [[noreturn]] void run()
    {
        using ForkedPeer::nowMs;

        ::alarm ((unsigned) (plan.lifetimeMs / 1000 + 5));

        for (int fd = 3; fd < 4096; ++fd)
            if (! keeps (fd))
                ::close (fd);

        const auto end = nowMs() + plan.lifetimeMs;

        for (;;)
        {
            auto now = nowMs();
            pollfd stop { stopFd, POLLIN, 0 };

            if (now >= end || ::poll (&stop, 1, 0) > 0)
                break;

            int count = 0;
            int map[C_maximumConnections + 1];
            polls[count] = { listener, POLLIN, 0 };
            map[count++] = -1;

            for (int i = 0; i < C_maximumConnections; ++i)
            {
                if (connections[i].fd < 0)
                    continue;

                polls[count] = { connections[i].fd, POLLIN, 0 };
                map[count++] = i;
            }

            ::poll (polls, (nfds_t) count, 5);
            now = nowMs();

            for (int p = 0; p < count; ++p)
            {
                if (map[p] < 0)
                {
                    if (polls[p].revents == 0)
                        continue;

                    const int fd = ::accept4 (listener, nullptr, nullptr, SOCK_NONBLOCK);

                    if (fd < 0)
                        continue;

                    ++report.accepted;
                    bool placed = false;

                    for (auto& c : connections)
                    {
                        if (c.fd < 0)
                        {
                            c.fd = fd;
                            c.held = 0;
                            c.laterOf = -1;
                            placed = true;
                            break;
                        }
                    }

                    if (! placed)
                        ::close (fd);

                    continue;
                }

                auto& c = connections[map[p]];

                if (polls[p].revents != 0)
                {
                    const auto n = ::recv (c.fd, c.buffer + c.held, sizeof (c.buffer) - c.held, 0);

                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || (n > 0 && c.held + (size_t) n >= sizeof (c.buffer)))
                    {
                        // Closed by the program, or more than a request: the connection ends.
                        ::close (c.fd);
                        c.fd = -1;
                        continue;
                    }

                    if (n > 0)
                        c.held += (size_t) n;
                }

                serve (c, now);
            }
        }

        report.complete = true;
        [[maybe_unused]] const auto written = ::write (reportFd, &report, sizeof (report));
        ::_exit (0);
    }
};

ScriptedVarnelPeer::ScriptedVarnelPeer (const Plan& plan)
    : lifetimeMs (plan.lifetimeMs)
{
    // Built here, before the fork: the child only reads it.
    auto state = std::make_unique<ChildState>();
    state->plan = plan;

    state->listener = HostilePeer::listenOn ("127.0.0.1", listeningPort);

    if (state->listener < 0)
        return;

    ::fcntl (state->listener, F_SETFL, ::fcntl (state->listener, F_GETFL) | O_NONBLOCK);
    int reports[2] = { -1, -1 }, stops[2] = { -1, -1 }, progress[2] = { -1, -1 };

    if (::pipe2 (reports, O_CLOEXEC) != 0 || ::pipe2 (stops, O_CLOEXEC) != 0 || ::pipe2 (progress, O_CLOEXEC) != 0)
    {
        for (int fd : { reports[0], reports[1], stops[0], stops[1], progress[0], progress[1], state->listener })
            if (fd >= 0)
                ::close (fd);

        return;
    }

    state->reportFd = reports[1];
    state->stopFd = stops[0];
    state->progressFd = progress[1];
    child = ::fork();

    if (child == 0)
        state->run();

    ::close (reports[1]);
    ::close (stops[0]);
    ::close (progress[1]);
    // The listener belongs to the child now.
    ::close (state->listener);
    reportPipe = reports[0];
    stopPipe = stops[1];
    progressPipe = progress[0];
}

bool ScriptedVarnelPeer::waitForLaterBytes (int count, int timeoutMs)
{
    return xwaitFor (laterSeen, count, timeoutMs);
}

bool ScriptedVarnelPeer::waitForKeepAlives (int count, int timeoutMs)
{
    return xwaitFor (keepAlivesSeen, count, timeoutMs);
}

bool ScriptedVarnelPeer::xwaitFor (const int& seen, int count, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (seen < count && progressPipe >= 0)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();
        pollfd entry { progressPipe, POLLIN, 0 };

        if (left <= 0 || ::poll (&entry, 1, (int) left) <= 0)
            return false;

        char told[16];
        const auto n = ::read (progressPipe, told, sizeof (told));

        if (n <= 0)
            return false;

        for (ssize_t i = 0; i < n; ++i)
            ++(told[i] == 'L' ? laterSeen : keepAlivesSeen);
    }

    return seen >= count;
}

ScriptedVarnelPeer::~ScriptedVarnelPeer()
{
    if (child > 0 && ! finished)
        ForkedPeer::kill (child);

    for (int fd : { reportPipe, stopPipe, progressPipe })
        if (fd >= 0)
            ::close (fd);
}

ScriptedVarnelPeer::Report ScriptedVarnelPeer::finish()
{
    if (child <= 0 || finished)
        return report;

    finished = true;
    ForkedPeer::finish (child, stopPipe, reportPipe, lifetimeMs + 6000, &report, sizeof (report));
    return report;
}
