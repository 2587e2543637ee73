#pragma once

// The TLS framed-message client: one TCP connection secured with TLS, over which frames of a
// 12-byte header (sync word, message type, payload length; big-endian) and a payload travel both
// ways. An I/O thread of its own drives the connection; everything it learns is handed to the
// stack's thread through the client's event queue and runs there inside tls_tcp_client_process.

#include "dante/libs/lib_tls_client/tls_frame.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"

#include <cstddef>
#include <cstdint>
#include <sys/select.h>

struct tls_tcp_client;
struct x509_st;

enum : uint32_t
{
    TLS_TCP_CLIENT_DISCONNECTED = 0,
    TLS_TCP_CLIENT_CONNECTING = 1,
    TLS_TCP_CLIENT_CONNECTED = 2,
};

/** Connection steps (resolution, connect, handshake) must end within this time. */
constexpr int TLS_TCP_CLIENT_CONNECT_TIMEOUT_MS = 10000;

typedef void (*tls_tcp_client_state_cb) (tls_tcp_client* client, uint32_t state, void* user);
typedef void (*tls_tcp_client_message_cb) (tls_tcp_client* client, uint32_t type, const uint8_t* payload, size_t length, void* user);

struct tls_tcp_client_sockets
{
    int count;
    fd_set set;
};

aud_error_t tls_tcp_client_new (aud_env* env, uint32_t receive_sync, uint32_t send_sync, tls_tcp_client** out);
void tls_tcp_client_delete (tls_tcp_client** client);
aud_error_t tls_tcp_client_set_user (tls_tcp_client* client, void* user);
aud_error_t tls_tcp_client_register_on_state_changed_cb (tls_tcp_client* client, tls_tcp_client_state_cb callback);
aud_error_t tls_tcp_client_register_on_message_cb (tls_tcp_client* client, tls_tcp_client_message_cb callback);
aud_error_t tls_tcp_client_initialise_from_buffer (tls_tcp_client* client, const char* pem);
/** The server's public-key pin ("sha256//" and the Base64 SHA-256 of its key); a client without
    one refuses to connect. */
aud_error_t tls_tcp_client_set_pinned_public_key (tls_tcp_client* client, const char* pin);
void tls_tcp_client_connect (tls_tcp_client* client, const char* host, uint16_t port);
void tls_tcp_client_enqueue_message (tls_tcp_client* client, uint32_t type, const uint8_t* payload, size_t length);
aud_error_t tls_tcp_client_get_address (tls_tcp_client* client, bool remote, aud_sockaddr* out);
aud_error_t tls_tcp_client_get_sockets (tls_tcp_client* client, tls_tcp_client_sockets* sockets);
aud_error_t tls_tcp_client_process (tls_tcp_client* client, void* unused);
/** Shortens the connection steps' time-out (tests). */
void tls_tcp_client_set_connect_timeout_ms (tls_tcp_client* client, int milliseconds);
/** The client's state as reported to the state callback. */
uint32_t tls_tcp_client_get_state (const tls_tcp_client* client);

/** The pin text of a certificate's public key into a new buffer (freed first when given);
    length gets the encoder's length with its line break (45). 0, or -1 on failure. */
int get_x509_fingerprint (x509_st* certificate, char** text, size_t* length);
