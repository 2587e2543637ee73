#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

/** A port of every address held by another program, without address reuse, so that a server
    of ours asking for it is refused: a UDP port, or a listening TCP port. Port 0 takes one the
    system picks; `port` names it. */
struct TakenPort
{
    enum Kind { udp, tcp };

    explicit TakenPort (Kind kind, int wanted = 0)
        : fd (::socket (AF_INET, kind == udp ? SOCK_DGRAM : SOCK_STREAM, 0))
    {
        if (fd < 0)
            return;

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) wanted);
        address.sin_addr.s_addr = htonl (INADDR_ANY);
        socklen_t length = sizeof (address);
        held = ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && (kind == udp || ::listen (fd, 4) == 0)
            && ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0;
        port = ntohs (address.sin_port);
    }

    ~TakenPort()
    {
        if (fd >= 0)
            ::close (fd);
    }

    TakenPort (const TakenPort&) = delete;
    TakenPort& operator= (const TakenPort&) = delete;

    int fd;
    int port = 0;
    bool held = false;
};
