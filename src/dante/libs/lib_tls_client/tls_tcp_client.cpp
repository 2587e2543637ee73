/*
 * Runs a TLS client connection on an I/O thread of its own and hands the results to the stack's
 * thread. Connect starts that thread and posts the name lookup; lookup, TCP connect and handshake
 * complete there, each pushing a callable to the event queue, and the next step starts when the
 * stack's thread processes the queue. Once established, a connection object reads header and
 * payload in turn and writes queued frames one at a time. Initialise and set the pin before
 * connecting, then keep waiting on the queue's socket and calling process, or the attempt makes no
 * progress.
 */
#include "dante/libs/lib_tls_client/tls_tcp_client.h"

#include "dante/libs/lib_tls_client/event_queue.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <locale.h>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using asio::ip::tcp;
using tls_stream = asio::ssl::stream<tcp::socket>;

namespace
{
    void print_line (const std::string& line)
    {
        // Both threads print, so text and line end go out in a single call and cannot be split by
        // another line.
        std::fputs ((line + "\n").c_str(), stdout);
        std::fflush (stdout);
    }

    /** The I/O thread's own "C" locale: the process's follows the user's for the length of a
        key press in the program around the stack. Made once, kept for the process. */
    void use_c_locale()
    {
        static const locale_t c = newlocale (LC_ALL_MASK, "C", (locale_t) 0);
        // uselocale changes the calling thread only, so this has to run on the I/O thread itself,
        // ahead of io.run().
        uselocale (c);
    }

    // A system error keeps its errno value. Other categories, such as OpenSSL's, number their
    // errors differently and would read as unrelated errnos, so they become AUD_ERR_FAULT.
    aud_error_t to_aud_error (const std::system_error& e)
    {
        return e.code().category() == std::system_category() || e.code().category() == asio::system_category() ? (aud_error_t) e.code().value() : AUD_ERR_FAULT;
    }
}

// Gives "sha256//" and the Base64 SHA-256 of the certificate's public key structure, not of the
// whole certificate: a renewed certificate with the same key keeps its fingerprint. *text must be
// null or a malloc'ed string on entry, since it is freed first; on success the caller frees the
// new one, on failure it is null.
int get_x509_fingerprint (x509_st* certificate, char** text, size_t* length)
{
    if (text != nullptr)
    {
        std::free (*text);
        *text = nullptr;
    }

    if (certificate == nullptr || text == nullptr)
        return -1;

    unsigned char* der = nullptr;
    // With der null, OpenSSL allocates the output buffer itself; it is released with OPENSSL_free
    // below.
    const int der_length = i2d_X509_PUBKEY (X509_get_X509_PUBKEY (certificate), &der);

    if (der_length <= 0)
        return -1;

    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256 (der, (size_t) der_length, digest);
    OPENSSL_free (der);
    // 32 digest bytes encode to 44 characters and a terminator, which fits; the result then takes
    // 8 + 44 + 1 = 53 bytes.
    unsigned char encoded[64] = {};
    const int encoded_length = EVP_EncodeBlock (encoded, digest, sizeof digest);
    char* out = static_cast<char*> (std::malloc (8 + (size_t) encoded_length + 1));

    if (out == nullptr)
        return -1;

    std::memcpy (out, "sha256//", 8);
    // The extra byte copies the terminator, which the pin comparison needs to find the end of the
    // text.
    std::memcpy (out + 8, encoded, (size_t) encoded_length + 1);
    *text = out;

    if (length != nullptr)
        *length = (size_t) encoded_length + 1;  // the encoder's line break

    return 0;
}

namespace Dante
{
    // Called on the thread that drives the client, either while the queue is processed or directly
    // from inside Connect.
    class ITlsTcpClientListener
    {
    public:
        enum ClientState { NotInitialised = 0, Disconnected = 1, Connecting = 2, Connected = 3 };
        virtual void OnStateChanged (ClientState state) = 0;
        virtual void OnMessage (uint32_t type, const std::vector<uint8_t>& payload) = 0;
        virtual ~ITlsTcpClientListener() = default;
    };

    class tls_tcp_connection;

    // Called on the I/O thread. An implementation must not tear the connection down from here,
    // because teardown joins this very thread.
    class connection_cb
    {
    public:
        enum ErrorType { BadSync = 0, ReadHeader = 1, ReadPayload = 2, Write = 3 };
        virtual void onError (tls_tcp_connection& connection, ErrorType type) = 0;
        virtual void onActive (tls_tcp_connection& connection) = 0;
        virtual void onMessage (tls_tcp_connection& connection, const message_header_t& header, std::vector<uint8_t> payload) = 0;
        virtual ~connection_cb() = default;
    };

    /** One established connection over the TLS stream. Its queue, buffers and phase are touched
        only on the I/O thread. */
    class tls_tcp_connection : public std::enable_shared_from_this<tls_tcp_connection>
    {
    public:
        /** The callback outlives the connection's I/O: its owner joins the I/O thread and runs
            the aborted completions before it goes. */
        tls_tcp_connection (std::shared_ptr<tls_stream> s, uint32_t sync, connection_cb* cb)
            : stream (std::move (s)), receive_sync (sync), callback (cb) {}

        tcp::socket& socket() { return stream->next_layer(); }

        void start()
        {
            // Has to come first: read() and write() do nothing while the flag is false.
            active = true;

            // Reported before the first read is armed, so the Connected callable is queued ahead
            // of any message.
            callback->onActive (*this);

            read();
            write();
        }

        // The flag is cleared before the close, so that the completions the close aborts return at
        // once instead of reporting an error for a disconnect we made ourselves.
        void stop()
        {
            active = false;
            std::error_code ignored;
            socket().close (ignored);
        }

        // Returns false and drops the frame once the connection has stopped. Otherwise the frame
        // waits its turn behind those already queued.
        bool enqueueMessage (std::vector<uint8_t> frame)
        {
            if (! active)
                return false;

            write_queue.push_back (std::move (frame));
            write();
            return true;
        }

        std::atomic<bool> active { false };

    private:
        void read()
        {
            if (! active)
                return;

            // The handler's reference keeps the connection, and with it the buffers being filled,
            // alive until the operation completes. The payload read and the write do the same.
            auto self = shared_from_this();
            // Completes only when all 12 bytes are in or an error occurs, so no partial header is
            // ever parsed.
            asio::async_read (*stream, asio::buffer (header_buffer), [self] (const std::error_code& ec, size_t) { self->handle_read_header (ec); });
        }

        void handle_read_header (const std::error_code& ec)
        {
            if (! active)
                return;

            if (ec)
                return fail (ec, connection_cb::ReadHeader);

            const aud_error_t result = tls_frame_read_header (header_buffer, receive_sync, &header);

            if (result == AUD_ERR_INVALIDDATA)
            {
                print_line ("Bad Sync String (expected=" + std::to_string (receive_sync) + ", received=" + std::to_string (header.sync) + ").");
                // There is no system error here, hence the empty code. After a wrong sync word the
                // frame boundaries are unknown, so reading cannot go on.
                return fail ({}, connection_cb::BadSync);
            }

            // The length comes from the peer: it must not decide how much we hold.
            if (result != AUD_SUCCESS)
            {
                print_line ("Payload too large (announced=" + std::to_string (header.length) + ", limit=" + std::to_string (TLS_TCP_CLIENT_MAX_PAYLOAD)
                            + "): disconnecting.");
                return fail ({}, connection_cb::ReadHeader);
            }

            // Reached only with a length within the limit. The buffer's size is also what tells
            // async_read how many bytes to wait for.
            payload.assign (header.length, 0);
            auto self = shared_from_this();
            asio::async_read (*stream, asio::buffer (payload), [self] (const std::error_code& e, size_t) { self->handle_read_payload (e); });
        }

        void handle_read_payload (const std::error_code& ec)
        {
            if (! active)
                return;

            if (ec)
                return fail (ec, connection_cb::ReadPayload);

            // The payload is passed by value, so the callback gets its own copy and the member can
            // be resized for the next frame.
            callback->onMessage (*this, header, payload);

            // The next header is read only after this message was handed on, which keeps messages
            // in order and a single read pending.
            read();
        }

        // Starts the next frame if none is on its way. Two writes on one TLS stream must not
        // overlap, so frames queued meanwhile wait: with A in flight, B and C stay queued, and A's
        // completion sends B.
        void write()
        {
            if (! active || ! write_ready || write_queue.empty())
                return;

            // The frame moves to a member because asio does not copy the bytes; they must stay in
            // place until handle_write runs.
            in_flight = std::move (write_queue.front());
            write_queue.pop_front();
            write_ready = false;
            auto self = shared_from_this();
            asio::async_write (*stream, asio::buffer (in_flight), [self] (const std::error_code& ec, size_t) { self->handle_write (ec); });
        }

        void handle_write (const std::error_code& ec)
        {
            if (! active)
                return;

            if (ec)
                return fail (ec, connection_cb::Write);

            // Set only on success, so after a failed write nothing more is sent on this
            // connection.
            write_ready = true;
            write();
        }

        // Only reports the failure. The socket stays open and active stays true until the stack's
        // thread has run to_disconnected_state.
        void fail (const std::error_code& ec, connection_cb::ErrorType type)
        {
            last_error = ec;

            callback->onError (*this, type);
        }

        std::shared_ptr<tls_stream> stream;
        uint32_t receive_sync;
        connection_cb* callback;
        bool write_ready = true;
        std::deque<std::vector<uint8_t>> write_queue;
        std::vector<uint8_t> in_flight;
        uint8_t header_buffer[12] {};
        message_header_t header {};
        std::vector<uint8_t> payload;
        std::error_code last_error;
    };

    class TlsTcpClient
    {
    public:
        // Held by shared_ptr so that queued callables can refer to it weakly and a running batch
        // can outlive the handle.
        class Impl;
        TlsTcpClient (uint32_t receive_sync, uint32_t send_sync);
        std::shared_ptr<Impl> impl;
    };

    class TlsTcpClient::Impl : public connection_cb, public std::enable_shared_from_this<TlsTcpClient::Impl>
    {
    public:
        Impl (uint32_t rs, uint32_t ss) : receive_sync (rs), send_sync (ss), resolver (io), connect_timer (io) {}

        // The listener goes first, so the teardown notifies nobody. The queue goes last, after the
        // I/O thread that pushes to it has been joined.
        ~Impl() override
        {
            listener.reset();
            to_disconnected_state();
            queue.reset();
        }

        void InitialiseFromBuffer (const std::string& pem)
        {
            auto context = std::make_unique<asio::ssl::context> (asio::ssl::context::tls_client);
            context->set_verify_mode (asio::ssl::verify_peer | asio::ssl::verify_fail_if_no_peer_cert);
            context->add_certificate_authority (asio::buffer (pem.data(), pem.size()));
            // The steps that can throw come before the member each one sets, so a bad PEM or a
            // failed socket leaves the client as it was. A set tls_context therefore implies a
            // queue.
            queue = std::make_shared<EventQueue>();
            tls_context = std::move (context);
            state = ITlsTcpClientListener::Disconnected;
        }

        void SetPinnedPublicKey (const std::string& pin) { pinned_key = pin; }

        void Connect (const std::string& host, uint16_t port)
        {
            // Also refuses before initialisation, when the state is NotInitialised, and while
            // another attempt is running.
            if (state != ITlsTcpClientListener::Disconnected)
                return;

            // Without a pin any certificate of the trusted authorities would pass for the server.
            if (pinned_key.empty())
            {
                print_line ("Connect refused: no pinned public key.");
                // The state has not changed, but the caller still learns that this request came to
                // nothing.
                notify (ITlsTcpClientListener::Disconnected);
                return;
            }

            state = ITlsTcpClientListener::Connecting;
            // Callables pushed for this attempt carry this number and are ignored once attempt has
            // moved on.
            const uint64_t generation = ++attempt;
            // A TLS stream cannot be reused after a session, so each attempt gets a new one.
            stream = std::make_shared<tls_stream> (io, *tls_context);
            install_verification (*stream);
            // Without the guard io.run() would return, and the thread end, whenever no operation
            // is pending, for instance while a result waits for the stack's thread.
            work.emplace (asio::make_work_guard (io));
            auto weak = weak_from_this();
            auto stream_ref = stream;
            // Posted before the thread exists; it runs as soon as the thread enters io.run().
            asio::post (io, [this, weak, generation, host, port, stream_ref]
            {
                connect_timer.expires_after (std::chrono::milliseconds (connect_timeout_ms));
                // One timer spans lookup, connects and handshake; it is not restarted for each
                // address. On expiry it cancels the lookup and closes the socket, so the pending
                // operation completes with an error and reports through its usual path. A
                // cancelled timer arrives with an error and does nothing.
                connect_timer.async_wait ([this, stream_ref] (const std::error_code& ec)
                {
                    if (ec)
                        return;

                    std::error_code ignored;
                    resolver.cancel();
                    stream_ref->next_layer().close (ignored);
                });
                resolver.async_resolve (host, std::to_string (port), tcp::resolver::address_configured,
                                        [this, weak, generation] (const std::error_code& ec, tcp::resolver::results_type results)
                {
                    std::deque<tcp::endpoint> endpoints;

                    for (const auto& entry : results)
                        endpoints.push_back (entry.endpoint());

                    // Only the result crosses threads; the decision what to do next is taken on
                    // the stack's thread.
                    push (weak, generation, [this, ec, endpoints] { handle_resolve (ec, endpoints); });
                });
            });
            io_thread = std::thread ([this] { use_c_locale(); io.run(); });
            // Runs the callback before Connect returns, on the caller's thread.
            notify (ITlsTcpClientListener::Connecting);
        }

        void EnqueueMessage (uint32_t type, const uint8_t* payload, size_t length)
        {
            // Messages sent before the handshake has been handled, or after a disconnect, are
            // dropped without notice.
            if (connection == nullptr)
                return;

            std::vector<uint8_t> frame;

            // The build copies the payload, so the caller's buffer is free for reuse on return.
            if (tls_frame_build (send_sync, type, payload, length, &frame) == AUD_ERR_MSGSIZE)
            {
                print_line ("Payload size plus header size is too large to be handled");
                return;
            }

            auto target = connection;
            // The write queue belongs to the I/O thread, so the frame is posted to it.
            // handle_handshake posts start() before any frame can be posted here, so the
            // connection is active by then.
            asio::post (io, [target, frame = std::move (frame)]() mutable { target->enqueueMessage (std::move (frame)); });
        }

        aud_error_t GetAddress (bool remote, aud_sockaddr* out) const
        {
            if (state != ITlsTcpClientListener::Connected)
                return AUD_ERR_NOTCONN;

            const tcp::endpoint& endpoint = remote ? remote_endpoint : local_endpoint;

            if (! endpoint.address().is_v4())
                return AUD_ERR_NOTSUPPORTED;

            return aud_sockaddr_init_inet (out, endpoint.address().to_v4().to_uint(), endpoint.port());
        }

        // The one way back to Disconnected, for errors and destruction alike. Must run on the
        // stack's thread, as it joins the I/O thread. A second call finds the state already
        // Disconnected and returns, so a failed read and a failed write together give one
        // notification.
        void to_disconnected_state()
        {
            if (state != ITlsTcpClientListener::Connecting && state != ITlsTcpClientListener::Connected)
                return;

            // Both marks make callables of the old attempt do nothing, including those that a
            // batch now being processed may already hold.
            disconnecting = true;
            ++attempt;

            // The I/O thread stops before anything it may be using is closed or freed.
            work.reset();
            // Makes run() return without waiting for pending operations, which might otherwise
            // keep the join waiting.
            io.stop();

            if (io_thread.joinable())
                io_thread.join();

            std::error_code ignored;

            if (stream != nullptr)
                stream->next_layer().close (ignored);

            // With the thread joined, resolver, timer and stream can be used from here without a
            // lock.
            resolver.cancel();
            connect_timer.cancel();

            if (connection != nullptr && connection->active)
                connection->stop();

            // Run the aborted completions here, while the stream they refer to still exists;
            // what they push is discarded below.
            io.restart();

            // poll() runs handlers on this thread without blocking; the restart above is needed
            // because a stopped context would run none.
            while (io.poll() > 0)
            {
            }

            // Released only now that the handlers have run. The restart below readies the context
            // for the next Connect.
            connection.reset();
            stream.reset();
            io.restart();

            // What onActive and onError push during the poll carries the new attempt number and
            // would pass the check in push(), so it has to be removed here.
            if (queue != nullptr)
                queue->Clear();

            // Everything is reset before the listener hears of it, so its callback may call
            // Connect again at once.
            disconnecting = false;
            state = ITlsTcpClientListener::Disconnected;
            notify (ITlsTcpClientListener::Disconnected);
        }

        // connection_cb, on the I/O thread: each only pushes a callable.
        void onError (tls_tcp_connection&, ErrorType) override
        {
            // The teardown is left to the stack's thread: the I/O thread cannot join itself.
            push (weak_from_this(), attempt, [this] { to_disconnected_state(); });
        }

        void onActive (tls_tcp_connection& c) override
        {
            std::error_code ignored;
            // The error_code overloads do not throw if the peer has already gone; the endpoint is
            // then left empty.
            const tcp::endpoint local = c.socket().local_endpoint (ignored), remote = c.socket().remote_endpoint (ignored);
            // The endpoints are set in the callable, together with the state, so GetAddress sees
            // both change on its own thread.
            push (weak_from_this(), attempt, [this, local, remote]
            {
                local_endpoint = local;
                remote_endpoint = remote;
                state = ITlsTcpClientListener::Connected;
                notify (ITlsTcpClientListener::Connected);
            });
        }

        void onMessage (tls_tcp_connection&, const message_header_t& header, std::vector<uint8_t> payload) override
        {
            const uint32_t type = header.type;
            push (weak_from_this(), attempt, [this, type, payload = std::move (payload)]
            {
                // The local reference keeps the listener alive if its callback deletes the client,
                // which resets the member.
                if (auto l = listener)
                    l->OnMessage (type, payload);
            });
        }

        void Process()
        {
            // A callback may delete the client: both stay alive until the batch has run.
            auto self = shared_from_this();
            auto q = queue;

            if (q != nullptr)
                q->Process();
        }

        uint32_t receive_sync;
        uint32_t send_sync;
        // Declared before resolver, timer and stream, which refer to it: members are destroyed in
        // reverse order, so the context goes last of these.
        asio::io_context io;
        tcp::resolver resolver;
        asio::steady_timer connect_timer;
        std::unique_ptr<asio::ssl::context> tls_context;
        std::shared_ptr<tls_stream> stream;
        std::shared_ptr<tls_tcp_connection> connection;
        std::shared_ptr<ITlsTcpClientListener> listener;
        ITlsTcpClientListener::ClientState state = ITlsTcpClientListener::NotInitialised;
        std::shared_ptr<EventQueue> queue;
        std::thread io_thread;
        std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
        std::string pinned_key;
        int connect_timeout_ms = TLS_TCP_CLIENT_CONNECT_TIMEOUT_MS;
        std::atomic<bool> disconnecting { false };
        // Atomic because the I/O thread reads it when it pushes, while the stack's thread
        // increments it.
        std::atomic<uint64_t> attempt { 0 };
        tcp::endpoint local_endpoint, remote_endpoint;

    private:
        void notify (ITlsTcpClientListener::ClientState s)
        {
            if (auto l = listener)
                l->OnStateChanged (s);
        }

        /** Hands work to the stack's thread; it does nothing once its attempt is over. */
        void push (std::weak_ptr<Impl> weak, uint64_t generation, std::function<void()> work_item)
        {
            if (queue == nullptr)
                return;

            // Holds the client weakly; a strong reference would form a cycle through the queue
            // that the client owns.
            queue->Push ([weak, generation, work_item = std::move (work_item)]
            {
                auto self = weak.lock();

                // The locked reference also keeps alive the raw this captured by work_item while
                // it runs. For example, a connect result of attempt 4 is ignored once a disconnect
                // has made it 5.
                if (self != nullptr && ! self->disconnecting && self->attempt == generation)
                    work_item();
            });
        }

        void install_verification (tls_stream& s)
        {
            // Copied into the callback, which runs on the I/O thread: a pin changed later applies
            // from the next Connect and is not read across threads.
            const std::string pin = pinned_key;
            s.set_verify_callback ([pin] (bool preverified, asio::ssl::verify_context& context)
            {
                X509_STORE_CTX* store = context.native_handle();

                // OpenSSL calls this for the certificates of the chain; depth 0 is the server's
                // own. For the authorities above it the normal verdict stands, as the pin names
                // the server's key.
                if (pin.empty() || X509_STORE_CTX_get_error_depth (store) > 0)
                    return preverified;

                char* text = nullptr;
                size_t length = 0;

                if (get_x509_fingerprint (X509_STORE_CTX_get_current_cert (store), &text, &length) != 0)
                {
                    print_line ("get_x509_fingerprint failed...");
                    return false;
                }

                // The pin adds to the chain check and does not replace it: an untrusted chain
                // fails even when the key matches.
                const bool matches = preverified && pin == text;
                std::free (text);
                return matches;
            });
        }

        void handle_resolve (const std::error_code& ec, std::deque<tcp::endpoint> endpoints)
        {
            // Lookups cut short by the timer arrive here too, as an error.
            if (ec || endpoints.empty())
            {
                print_line ("Resolve failed: " + (ec ? ec.message() : std::string ("no address")));
                return to_disconnected_state();
            }

            if (state == ITlsTcpClientListener::Connecting)
                try_connect (std::move (endpoints));
        }

        // Tries the first address and carries the rest along. With two addresses, a failure of the
        // first comes back to handle_connect with one remaining; a failure of the second finds
        // none and disconnects.
        void try_connect (std::deque<tcp::endpoint> endpoints)
        {
            const tcp::endpoint endpoint = endpoints.front();
            endpoints.pop_front();
            auto weak = weak_from_this();
            const uint64_t generation = attempt;
            auto s = stream;
            // Socket calls are posted, so that the I/O thread alone uses the stream while it is
            // running.
            asio::post (io, [this, weak, generation, s, endpoint, endpoints]
            {
                std::error_code ignored;
                // A socket that failed to connect is not reused, and the next address may be IPv6
                // after an IPv4 one, so it is reopened for the endpoint's protocol.
                s->next_layer().close (ignored);
                s->next_layer().open (endpoint.protocol(), ignored);
                s->next_layer().async_connect (endpoint, [this, weak, generation, endpoints] (const std::error_code& ec)
                {
                    push (weak, generation, [this, ec, endpoints] { handle_connect (ec, endpoints); });
                });
            });
        }

        void handle_connect (const std::error_code& ec, const std::deque<tcp::endpoint>& remaining)
        {
            if (ec)
            {
                if (! remaining.empty())
                    return try_connect (remaining);

                print_line ("Connect failed: " + ec.message());
                return to_disconnected_state();
            }

            if (state != ITlsTcpClientListener::Connecting)
                return;

            auto weak = weak_from_this();
            const uint64_t generation = attempt;
            auto s = stream;
            asio::post (io, [this, weak, generation, s]
            {
                s->async_handshake (asio::ssl::stream_base::client, [this, weak, generation] (const std::error_code& e)
                {
                    // Cancelled here rather than in handle_handshake: the stack's thread may take
                    // a while to process the queue, and the timer would close a good connection
                    // meanwhile.
                    if (! e)
                        connect_timer.cancel();

                    push (weak, generation, [this, e] { handle_handshake (e); });
                });
            });
        }

        void handle_handshake (const std::error_code& ec)
        {
            if (ec)
            {
                print_line ("Handshake failed: " + ec.message());
                return to_disconnected_state();
            }

            // The state stays Connecting until start() has run and its onActive callable is
            // processed. The connection keeps a plain pointer to this object, which is valid
            // because teardown ends its I/O first.
            connection = std::make_shared<tls_tcp_connection> (stream, receive_sync, this);
            auto c = connection;
            asio::post (io, [c] { c->start(); });
        }
    };

    TlsTcpClient::TlsTcpClient (uint32_t receive_sync, uint32_t send_sync) : impl (std::make_shared<Impl> (receive_sync, send_sync)) {}
}

struct tls_tcp_client;

namespace Dante
{
    // Turns listener calls into the plain callbacks of the handle. It points back at the handle
    // without owning it, so the listener must be detached before the handle is deleted.
    class EventListenerProxy : public ITlsTcpClientListener
    {
    public:
        explicit EventListenerProxy (tls_tcp_client* h) : handle (h) {}
        void OnStateChanged (ClientState state) override;
        void OnMessage (uint32_t type, const std::vector<uint8_t>& payload) override;
        tls_tcp_client* handle;
    };
}

struct tls_tcp_client
{
    std::shared_ptr<Dante::TlsTcpClient> client;
    std::shared_ptr<Dante::EventListenerProxy> proxy;
    void* user = nullptr;
    tls_tcp_client_state_cb on_state = nullptr;
    tls_tcp_client_message_cb on_message = nullptr;
};

namespace Dante
{
    void EventListenerProxy::OnStateChanged (ClientState state)
    {
        // The outside numbering starts at Disconnected: 1, 2 and 3 become 0, 1 and 2.
        // NotInitialised has no outside value and is not reported.
        if (handle->on_state != nullptr && state != NotInitialised)
            handle->on_state (handle, (uint32_t) state - 1, handle->user);
    }

    void EventListenerProxy::OnMessage (uint32_t type, const std::vector<uint8_t>& payload)
    {
        // The payload is only lent for the length of the call; when it is empty, size is 0 and the
        // pointer may be null. The callback may delete the handle, as nothing here uses it
        // afterwards.
        if (handle->on_message != nullptr)
            handle->on_message (handle, type, payload.data(), payload.size(), handle->user);
    }
}

// *out is written only on success. If something throws halfway, the unique_ptr frees the handle.
aud_error_t tls_tcp_client_new (aud_env*, uint32_t receive_sync, uint32_t send_sync, tls_tcp_client** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    try
    {
        auto handle = std::make_unique<tls_tcp_client>();
        handle->client = std::make_shared<Dante::TlsTcpClient> (receive_sync, send_sync);
        // The handle lives on the heap, so the pointer stays valid after release() gives it to the
        // caller.
        handle->proxy = std::make_shared<Dante::EventListenerProxy> (handle.get());
        handle->client->impl->listener = handle->proxy;
        *out = handle.release();
        return AUD_SUCCESS;
    }
    catch (...)
    {
        return AUD_ERR_FAULT;
    }
}

// Does nothing for a null or already deleted handle. The listener is detached first so that no
// callback reaches the freed handle. Called from inside a callback, the implementation lives on
// until the running batch ends; otherwise the I/O thread is joined here.
void tls_tcp_client_delete (tls_tcp_client** client)
{
    if (client == nullptr || *client == nullptr)
        return;

    (*client)->client->impl->listener.reset();
    (*client)->client.reset();
    delete *client;
    *client = nullptr;
}

aud_error_t tls_tcp_client_set_user (tls_tcp_client* client, void* user)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Passed back unchanged to both callbacks; the handle does not take ownership.
    client->user = user;
    return AUD_SUCCESS;
}

aud_error_t tls_tcp_client_register_on_state_changed_cb (tls_tcp_client* client, tls_tcp_client_state_cb callback)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Null turns the notifications off; a new callback replaces the old one. The message callback
    // works alike.
    client->on_state = callback;
    return AUD_SUCCESS;
}

aud_error_t tls_tcp_client_register_on_message_cb (tls_tcp_client* client, tls_tcp_client_message_cb callback)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    client->on_message = callback;
    return AUD_SUCCESS;
}

// Takes a null-terminated PEM text. system_error is caught first because it derives from
// std::exception and carries a code worth returning; other exceptions, such as the queue's
// runtime_error, give AUD_ERR_FAULT.
aud_error_t tls_tcp_client_initialise_from_buffer (tls_tcp_client* client, const char* pem)
{
    if (client == nullptr || pem == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    try
    {
        client->client->impl->InitialiseFromBuffer (pem);
        return AUD_SUCCESS;
    }
    catch (const std::system_error& e)
    {
        print_line (std::string ("Failed to initialise tls_tcp_client: ") + e.what());
        return to_aud_error (e);
    }
    catch (const std::exception& e)
    {
        print_line (std::string ("Failed to initialise tls_tcp_client: ") + e.what());
        return AUD_ERR_FAULT;
    }
}

aud_error_t tls_tcp_client_set_pinned_public_key (tls_tcp_client* client, const char* pin)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    try
    {
        // Null clears the pin, after which Connect refuses.
        client->client->impl->SetPinnedPublicKey (pin != nullptr ? pin : "");
        return AUD_SUCCESS;
    }
    catch (const std::exception& e)
    {
        print_line (std::string ("Failed to set pinned public key for tls_tcp_client: ") + e.what());
        return AUD_ERR_FAULT;
    }
}

void tls_tcp_client_connect (tls_tcp_client* client, const char* host, uint16_t port)
{
    // Without a successful initialisation there is no context to build a stream from; the call
    // then ends with no state callback.
    if (client == nullptr || host == nullptr || client->client->impl->tls_context == nullptr)
        return;

    client->client->impl->Connect (host, port);
}

void tls_tcp_client_enqueue_message (tls_tcp_client* client, uint32_t type, const uint8_t* payload, size_t length)
{
    // A null payload is accepted only with length 0, which sends a bare header.
    if (client != nullptr && (payload != nullptr || length == 0))
        client->client->impl->EnqueueMessage (type, payload, length);
}

aud_error_t tls_tcp_client_get_address (tls_tcp_client* client, bool remote, aud_sockaddr* out)
{
    if (client == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return client->client->impl->GetAddress (remote, out);
}

// Adds the queue's socket to the caller's set and leaves the others in it alone. Before
// initialisation there is nothing to add, which still counts as success.
aud_error_t tls_tcp_client_get_sockets (tls_tcp_client* client, tls_tcp_client_sockets* sockets)
{
    if (client == nullptr || sockets == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto& queue = client->client->impl->queue;

    if (queue == nullptr)
        return AUD_SUCCESS;

    const int fd = queue->GetSignalSocket();

    // FD_SET with a descriptor outside this range would write beyond the set.
    if (fd >= 0 && fd < FD_SETSIZE)
    {
        FD_SET (fd, &sockets->set);

        // Kept as select() expects it, the highest descriptor plus one: descriptor 7 raises a
        // count of 5 to 8 and leaves a count of 12.
        if (sockets->count < fd + 1)
            sockets->count = fd + 1;
    }

    return AUD_SUCCESS;
}

aud_error_t tls_tcp_client_process (tls_tcp_client* client, void*)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Callbacks run inside this call and may delete the client, so the handle must not be used
    // after it.
    client->client->impl->Process();
    return AUD_SUCCESS;
}

// Zero and negative values are ignored, keeping the previous timeout. A timer that is already
// armed keeps its time.
void tls_tcp_client_set_connect_timeout_ms (tls_tcp_client* client, int milliseconds)
{
    if (client != nullptr && milliseconds > 0)
        client->client->impl->connect_timeout_ms = milliseconds;
}

uint32_t tls_tcp_client_get_state (const tls_tcp_client* client)
{
    if (client == nullptr)
        return TLS_TCP_CLIENT_DISCONNECTED;

    const auto state = client->client->impl->state;
    // Uses the same numbering as the state callback, with an uninitialised client counted as
    // disconnected.
    return state == Dante::ITlsTcpClientListener::NotInitialised ? TLS_TCP_CLIENT_DISCONNECTED : (uint32_t) state - 1;
}
