#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

/** A hostile host on the network in a process of its own: a forked child that sends the given
    datagrams (built by the test beforehand) from loopback to a port on 127.0.0.1, in bursts,
    round after round, and then ends. It is bounded in count (rounds times the datagrams) and in
    time (an alarm ends it). The child makes raw system calls only, so that nothing the test
    process's other threads held at the fork (an allocator's or a sanitizer's lock) is needed. */
class SpoofingPeer
{
public:
    struct Plan
    {
        int port = 0;
        int rounds = 1;
        /** Datagrams sent before each pause, and the pause. */
        int burst = 50;
        int pauseMs = 5;
        /** The child is ended by SIGALRM after this long, whatever it is doing. */
        unsigned int seconds = 20;
    };

    SpoofingPeer (std::vector<std::string> datagramsToSend, const Plan& plan) : datagrams (std::move (datagramsToSend))
    {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons ((uint16_t) plan.port);
        to.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        const timespec pause { plan.pauseMs / 1000, (long) (plan.pauseMs % 1000) * 1000000L };

        pid = ::fork();

        if (pid == 0)
        {
            ::syscall (SYS_alarm, plan.seconds);
            const auto fd = (int) ::syscall (SYS_socket, AF_INET, SOCK_DGRAM, 0);

            for (int round = 0; fd >= 0 && round < plan.rounds; ++round)
            {
                for (size_t i = 0; i < datagrams.size(); ++i)
                {
                    ::syscall (SYS_sendto, fd, datagrams[i].data(), datagrams[i].size(), 0, &to, sizeof (to));

                    if ((int) (i + 1) % plan.burst == 0)
                        ::syscall (SYS_nanosleep, &pause, nullptr);
                }

                ::syscall (SYS_nanosleep, &pause, nullptr);
            }

            ::syscall (SYS_exit_group, fd >= 0 ? 0 : 3);
        }
    }

    ~SpoofingPeer()
    {
        if (pid > 0 && ! ended)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool started() const noexcept { return pid > 0; }

    /** Whether the child has ended (looked at without waiting). */
    bool hasEnded()
    {
        int status = 0;

        if (pid > 0 && ! ended && ::waitpid (pid, &status, WNOHANG) == pid)
        {
            ended = true;
            exitedCleanly = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        }

        return ended;
    }

    /** Ended by itself, having sent everything (not stopped by its alarm). */
    bool endedCleanly() const noexcept { return ended && exitedCleanly; }

    int count() const noexcept { return (int) datagrams.size(); }

private:
    const std::vector<std::string> datagrams;
    pid_t pid = -1;
    bool ended = false, exitedCleanly = false;
};
