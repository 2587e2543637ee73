#pragma once

#include <csignal>
#include <ctime>
#include <pthread.h>

/** Blocks SIGPIPE on the calling thread for its life, and takes a SIGPIPE raised meanwhile off
    again before the thread's mask goes back: a write into a pipe or socket whose reader has gone
    then fails with an error instead of ending the program. */
class XScopedSigPipeBlock
{
public:
    XScopedSigPipeBlock()
    {
        sigemptyset (&brokenPipe);
        sigaddset (&brokenPipe, SIGPIPE);
        pthread_sigmask (SIG_BLOCK, &brokenPipe, &before);
    }

    ~XScopedSigPipeBlock()
    {
        const timespec none {};

        while (sigtimedwait (&brokenPipe, nullptr, &none) > 0) {}

        pthread_sigmask (SIG_SETMASK, &before, nullptr);
    }

    XScopedSigPipeBlock (const XScopedSigPipeBlock&) = delete;
    XScopedSigPipeBlock& operator= (const XScopedSigPipeBlock&) = delete;

private:
    sigset_t brokenPipe {}, before {};
};
