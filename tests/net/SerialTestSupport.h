/*
 * Opens a pseudo-terminal pair in raw mode, collects what the port under test writes until enough
 * bytes or a deadline arrive, and can hang up the device side early.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace SerialPortTestDetail
{
    /** A pseudo-terminal pair: the port under test opens the terminal side by its path, the
        test plays the device on the other side. */
    struct TerminalPair
    {
        TerminalPair()
        {
            char name[256] = {};
            /* Raw mode stops echo and line-end translation, so "OK\r\nrest" passes as exactly 8
               bytes. */
            termios raw {};
            ::cfmakeraw (&raw);
            ::openpty (&device, &terminal, name, &raw, nullptr);
            /* If openpty fails, name is still all zeros and path stays empty, which tests can
               assert on. */
            path = name;
        }

        ~TerminalPair()
        {
            closeDevice();

            if (terminal >= 0)
                ::close (terminal);
        }

        void closeDevice()
        {
            if (device >= 0)
                ::close (device);

            /* Keeps the destructor from closing the same descriptor number twice. */
            device = -1;
        }

        std::string readDevice (size_t wanted, int timeoutMs)
        {
            std::string received;
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (received.size() < wanted && juce::Time::getMillisecondCounter() < end)
            {
                pollfd entry { device, POLLIN, 0 };

                /* The short 10 ms wait lets the loop recheck its deadline while the port is
                   silent. */
                if (::poll (&entry, 1, 10) <= 0)
                    continue;

                char chunk[512];
                const auto n = ::read (device, chunk, sizeof (chunk));

                if (n <= 0)
                    break;

                /* The whole chunk is kept, so the result can exceed wanted. */
                received.append (chunk, (size_t) n);
            }

            return received;
        }

        int device = -1;
        int terminal = -1;
        juce::String path;
    };
}
