/*
 * Serves scripted replies over TCP and records what arrives over TCP and UDP, so a test can act as
 * the far end of a connection. The acceptor hands each connection to serve, which cuts the bytes
 * into messages, records them and writes the answer's pieces; a second thread records datagrams.
 * Both sides store into lists guarded by one mutex, and the test reads copies of them. Ports are
 * picked by the system and can be read once the constructor returns.
 */
#pragma once

#include "support/TestStreamAcceptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A 3rd-party device on loopback, written on plain sockets (independent of the code under
    test): a TCP listener that cuts what it receives into messages at CR (or keeps each read
    whole) and answers through a function, at once or in pieces with pauses between them (a
    sender that holds back the rest of a reply), and a UDP socket that records datagrams with
    their sender's port and sends from 127.0.0.1 or another loopback address. */
class SimGenericDevice
{
public:
    using Answer = std::function<std::string (const std::string& message)>;

    /** Part of an answer: its bytes, written once afterMs have passed since the part before. */
    struct Piece
    {
        std::string bytes;
        // Counted from the end of the previous piece's write, not from the message: {"AB", 0},
        // {"C\r", 200} sends AB at once and the rest 200 ms later.
        int afterMs = 0;
    };

    using PiecedAnswer = std::function<std::vector<Piece> (const std::string& message)>;

    struct Received
    {
        // Keeps the closing CR when messages are cut at CR.
        std::string bytes;
        long long atMs;
        // Numbered from 1 in the order serve starts; clear() does not restart the count.
        int connection;
    };

    // Wraps the whole answer as a single piece without a pause. With no function the piece is
    // empty and serve writes nothing, so a default device only listens.
    explicit SimGenericDevice (Answer answerFunction = {}, bool cutAtCR = true)
        : SimGenericDevice (PiecedAnswer ([whole = std::move (answerFunction)] (const std::string& message)
                            {
                                return std::vector<Piece> { { whole ? whole (message) : std::string() } };
                            }), cutAtCR)
    {
    }

    explicit SimGenericDevice (PiecedAnswer answerFunction, bool cutAtCR = true)
        : answer (std::move (answerFunction)), cut (cutAtCR), started (std::chrono::steady_clock::now()),
          acceptor (TestStreamAcceptor::Options {}, [this] (TestStream& s) { serve (s); })
    {
        // The port is copied out here because callers read tcpPort, while the acceptor itself
        // stays private.
        tcpPort = acceptor.port;
        udp = ::socket (AF_INET, SOCK_DGRAM, 0);
        udpPort = bindTo (udp, "127.0.0.1", 0);
        udpThread = std::thread ([this] { receiveDatagrams(); });
    }

    ~SimGenericDevice()
    {
        // The flag comes first so that the join can end, and the socket is closed only after it,
        // so the thread never polls a closed descriptor.
        stopping = true;
        udpThread.join();
        ::close (udp);
    }

    std::vector<Received> received()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return messages;
    }

    // Takes no lock itself: received() does, and the mutex is not recursive.
    std::vector<std::string> receivedBytes()
    {
        std::vector<std::string> result;
        for (auto& m : received())
            result.push_back (m.bytes);
        return result;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock (mutex);
        messages.clear();
        datagramList.clear();
    }

    /** Writes to the newest open connection; false when there is none. */
    bool push (const std::string& bytes)
    {
        // Held during the write as well: serve needs this mutex before it can return, so the
        // stream cannot go away under the pointer.
        std::lock_guard<std::mutex> lock (mutex);
        return current != nullptr && current->write (bytes);
    }

    void closeConnections() { acceptor.closeConnections(); }
    int connections() const { return acceptor.accepted.load(); }

    std::vector<std::pair<std::string, int>> datagrams()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return datagramList;
    }

    /** One datagram to 127.0.0.1:port from fromAddress (a loopback address). */
    static void sendDatagram (int port, const std::string& bytes, const char* fromAddress = "127.0.0.1")
    {
        const int fd = ::socket (AF_INET, SOCK_DGRAM, 0);
        // Port 0 lets the system choose the sending port, so a receiver sees a port unrelated to
        // udpPort.
        bindTo (fd, fromAddress, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons ((uint16_t) port);
        to.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::sendto (fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*> (&to), sizeof (to));
        ::close (fd);
    }

    // Returns the port really bound, in host byte order. With port 0 that is the one the system
    // chose, which is why it is read back with getsockname.
    static int bindTo (int fd, const char* address, int port)
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET, address, &a.sin_addr);
        ::bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a));
        socklen_t length = sizeof (a);
        ::getsockname (fd, reinterpret_cast<sockaddr*> (&a), &length);
        return ntohs (a.sin_port);
    }

    int tcpPort = 0;
    int udpPort = 0;

    /** Milliseconds since the device started (the clock of Received::atMs). */
    long long nowMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count();
    }

private:
    void serve (TestStream& stream)
    {
        int connection = 0;

        {
            std::lock_guard<std::mutex> lock (mutex);
            // The latest connection to start becomes the target of push, even while older ones are
            // still served.
            current = &stream;
            connection = ++connectionCount;
        }

        std::string pending;
        char buffer[2048];

        for (;;)
        {
            // The short timeout brings the loop round regularly; a result of 0 adds nothing to
            // pending, and only a negative one ends the connection.
            const int n = stream.read (buffer, sizeof (buffer), 50);

            if (n < 0)
                break;

            pending.append (buffer, (size_t) std::max (0, n));

            // One read may hold several messages, or only part of one. With cutting on,
            // "ON\rOFF\rVO" gives "ON\r" and "OFF\r", and "VO" waits for the next read.
            for (;;)
            {
                // Without cutting, the end is the last pending byte, so everything read so far
                // becomes one message.
                const auto end = cut ? pending.find ('\r') : (pending.empty() ? std::string::npos : pending.size() - 1);

                if (end == std::string::npos)
                    break;

                const auto message = pending.substr (0, end + 1);
                pending.erase (0, end + 1);

                {
                    // Recorded before the answer goes out, so a test that has seen the reply also
                    // finds the message. The lock ends with this block, which lets the answer
                    // function call received() without a deadlock.
                    std::lock_guard<std::mutex> lock (mutex);
                    messages.push_back ({ message, nowMs(), connection });
                }

                for (const auto& piece : answer ? answer (message) : std::vector<Piece>())
                {
                    // The pause holds up this connection's loop: later messages on it are read and
                    // answered only after the last piece.
                    if (piece.afterMs > 0)
                        std::this_thread::sleep_for (std::chrono::milliseconds (piece.afterMs));

                    // A peer gone takes no more pieces.
                    if (! piece.bytes.empty() && ! stream.write (piece.bytes))
                        break;
                }
            }
        }

        std::lock_guard<std::mutex> lock (mutex);

        // A newer connection may have taken over meanwhile; an older one that ends must not clear
        // its pointer.
        if (current == &stream)
            current = nullptr;
    }

    void receiveDatagrams()
    {
        while (! stopping)
        {
            pollfd entry { udp, POLLIN, 0 };

            // Waiting at most 20 ms lets the loop notice stopping soon without a wake-up
            // descriptor; timeouts and errors both just go round again.
            if (::poll (&entry, 1, 20) <= 0)
                continue;

            char buffer[2048];
            sockaddr_in from {};
            socklen_t length = sizeof (from);
            const auto n = ::recvfrom (udp, buffer, sizeof (buffer), 0, reinterpret_cast<sockaddr*> (&from), &length);

            // Empty datagrams and failed reads are not recorded; a datagram over 2048 bytes is
            // kept only up to the buffer's size.
            if (n > 0)
            {
                std::lock_guard<std::mutex> lock (mutex);
                datagramList.push_back ({ std::string (buffer, (size_t) n), ntohs (from.sin_port) });
            }
        }
    }

    PiecedAnswer answer;
    const bool cut;
    const std::chrono::steady_clock::time_point started;
    std::mutex mutex;
    std::vector<Received> messages;
    std::vector<std::pair<std::string, int>> datagramList;
    // Not owned: it points at the stream serve is working on and is read and changed under the
    // mutex.
    TestStream* current = nullptr;
    int connectionCount = 0;
    std::atomic<bool> stopping { false };
    int udp = -1;
    std::thread udpThread;
    // Declared last, so it is built after the state serve uses and destroyed before it.
    TestStreamAcceptor acceptor;
};
