#include "dante/libs/lib_tls_client/event_queue.h"

#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

#include <stdexcept>

namespace Dante
{
    namespace
    {
        void check (aud_error_t result)
        {
            if (result != AUD_SUCCESS)
            {
                char text[128];
                throw std::runtime_error (aud_error_message (result, text));
            }
        }
    }

    EventQueue::EventQueue (aud_log_t* logToUse) : log (logToUse)
    {
        try
        {
            check (aud_socket_init_datagram (&signalSocket, AUD_FAMILY_INET));
            check (aud_socket_set_blocking (signalSocket, false));
            aud_sockaddr local {};
            check (aud_sockaddr_init (&local, AUD_FAMILY_INET, "127.0.0.1", 0));
            check (aud_socket_bind (signalSocket, &local));
            check (aud_socket_init_datagram (&senderSocket, AUD_FAMILY_INET));
            aud_sockaddr bound {};
            check (aud_socket_get_name (signalSocket, &bound));
            check (aud_sockaddr_init (&destination, AUD_FAMILY_INET, "127.0.0.1", aud_sockaddr_port (&bound)));
        }
        catch (...)
        {
            closeSockets();
            throw;
        }
    }

    EventQueue::~EventQueue()
    {
        closeSockets();
    }

    void EventQueue::closeSockets()
    {
        aud_socket_close (&senderSocket);
        aud_socket_close (&signalSocket);
    }

    void EventQueue::Push (const std::function<void()>& callable)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            queue.push_back (callable);
        }

        // A lost wake-up only delays the callable to the next one.
        static const uint8_t wake[4] = { 0xFF, 0xFF, 0xFF, 0xFF };
        size_t length = sizeof wake;
        aud_socket_sendto (senderSocket, wake, &length, &destination);
    }

    void EventQueue::drainSignalSocket()
    {
        uint8_t buffer[4];

        for (;;)
        {
            size_t length = sizeof buffer;

            if (aud_socket_recv (signalSocket, buffer, &length) != AUD_SUCCESS || length == 0)
                return;
        }
    }

    std::deque<std::function<void()>> EventQueue::takeAll()
    {
        std::deque<std::function<void()>> taken;
        const std::lock_guard<std::mutex> lock (mutex);
        taken.swap (queue);
        return taken;
    }

    void EventQueue::Process()
    {
        drainSignalSocket();
        std::deque<std::function<void()>> batch = takeAll();

        while (! batch.empty())
        {
            std::function<void()> callable = std::move (batch.front());
            batch.pop_front();

            try
            {
                callable();
            }
            catch (const std::exception& e)
            {
                aud_log (log, AUD_LOGLEVEL_ERROR, "EventQueue: a queued callable failed: %s\n", e.what());
            }
            catch (...)
            {
                aud_log (log, AUD_LOGLEVEL_ERROR, "EventQueue: a queued callable failed\n");
            }
        }
    }

    void EventQueue::Clear()
    {
        drainSignalSocket();
        takeAll();
    }
}
