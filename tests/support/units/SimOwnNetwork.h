#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

/** Moves the calling process into a network namespace of its own with its loopback up, so that a
    test may bind the families' real ports whatever else runs on the machine (the program started
    by a user holds them on 0.0.0.0). For a suite declared to run each test in a process of its
    own; returns false with the reason where no namespace can be made (no root). */
inline bool simEnterOwnNetwork (std::string& why)
{
    if (::unshare (CLONE_NEWNET) != 0)
    {
        why = std::string ("no network namespace can be made here: ") + std::strerror (errno);
        return false;
    }

    const int control = ::socket (AF_INET, SOCK_DGRAM, 0);
    ifreq loopback {};
    std::strncpy (loopback.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = control >= 0 && ::ioctl (control, SIOCGIFFLAGS, &loopback) == 0
                 && (loopback.ifr_flags = (short) (loopback.ifr_flags | IFF_UP), ::ioctl (control, SIOCSIFFLAGS, &loopback) == 0);

    if (control >= 0)
        ::close (control);

    if (! up)
        why = std::string ("the namespace's loopback did not come up: ") + std::strerror (errno);

    return up;
}
