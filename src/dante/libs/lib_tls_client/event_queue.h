#pragma once

// Carries work from a worker thread to the thread that drives the stack: a worker pushes
// callables and sends a wake-up datagram to a socket of the queue's own; the stack's thread waits
// on that socket with all its others and runs the callables when it becomes readable.

#include "dante/platform_all/linux_gcc/platform_shared/aud_log.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"

#include <deque>
#include <functional>
#include <mutex>

namespace Dante
{
    class EventQueue
    {
    public:
        /** Opens and binds the sockets; throws std::runtime_error when that fails. A callable
            that throws while it runs is logged to `log` (when given). */
        explicit EventQueue (aud_log_t* log = nullptr);
        ~EventQueue();

        EventQueue (const EventQueue&) = delete;
        EventQueue& operator= (const EventQueue&) = delete;

        /** Any thread. */
        void Push (const std::function<void()>& callable);
        /** The stack's thread: runs every callable queued so far, in push order. A callable that
            throws is logged and the rest still run. */
        void Process();
        /** The stack's thread: discards every queued callable without running it. */
        void Clear();
        aud_socket_t GetSignalSocket() const { return signalSocket; }

    private:
        void drainSignalSocket();
        std::deque<std::function<void()>> takeAll();
        void closeSockets();

        aud_log_t* log;
        aud_sockaddr destination {};
        aud_socket_t senderSocket = AUD_SOCKET_INVALID;
        aud_socket_t signalSocket = AUD_SOCKET_INVALID;
        std::deque<std::function<void()>> queue;
        std::mutex mutex;
    };
}
