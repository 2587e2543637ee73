#pragma once

// The Domain Manager login: HTTPS requests, one at a time, driven by libcurl on the stack's
// event loop. Identification learns the API version, the server's public-key pin and the address
// it answered from; login trades user name and password for a token and the service endpoint;
// endpoint acquisition gets the endpoint for a token already held.

#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"

#include <cstddef>
#include <cstdint>

struct dapi_auth;

enum : uint32_t
{
    DAPI_AUTH_STATE_IDLE = 0,
    DAPI_AUTH_STATE_IDENTIFYING = 1,
    DAPI_AUTH_STATE_IDENTIFIED = 2,
    DAPI_AUTH_STATE_ACQUIRING_TOKEN = 3,
    DAPI_AUTH_STATE_TOKEN_ACQUIRED = 4,
    DAPI_AUTH_STATE_ACQUIRING_ENDPOINTS = 5,
    DAPI_AUTH_STATE_ENDPOINTS_ACQUIRED = 6,
};

enum : uint32_t
{
    DAPI_AUTH_RESULT_OK = 0,
    DAPI_AUTH_RESULT_UNAUTHORISED = 1,
    DAPI_AUTH_RESULT_CONNECT_FAILED = 2,
    DAPI_AUTH_RESULT_CONNECTION_ERROR = 3,
    DAPI_AUTH_RESULT_SSL_HANDSHAKE = 4,
    DAPI_AUTH_RESULT_CA_CERTIFICATE = 5,
    DAPI_AUTH_RESULT_MALFORMED = 6,
    DAPI_AUTH_RESULT_UNSUPPORTED_VERSION = 7,
    DAPI_AUTH_RESULT_INTERNAL = 8,
};

/** Answers longer than this are refused as malformed. */
constexpr size_t DAPI_AUTH_MAX_RESPONSE = 64 * 1024;

typedef void (*dapi_auth_callback_fn) (void* context, uint32_t result);

/** The authority the Domain Manager's certificates chain to (PEM), and the public-key pin of
    version 1.0 servers. Both are placeholders of our own until real values are configured. */
extern const char* const caCert;
extern const char* const DDMV1_0_X_FINGERPRINT;

aud_error_t dapi_auth__new (aud_env* env, dapi_auth** out);
void dapi_auth__delete (dapi_auth** login);
aud_error_t dapi_auth__reset (dapi_auth* login);
aud_error_t dapi_auth__set_context (dapi_auth* login, void* context);
aud_error_t dapi_auth__set_callback (dapi_auth* login, dapi_auth_callback_fn callback);
uint32_t dapi_auth__get_state (const dapi_auth* login);
aud_error_t dapi_auth__login (dapi_auth* login, const char* user, const char* password);
aud_error_t dapi_auth__clear_login (dapi_auth* login);
aud_error_t dapi_auth__get_host_identity (const dapi_auth* login, const char** text, size_t* length);
aud_error_t dapi_auth__get_api_version (const dapi_auth* login, uint16_t* version);
aud_error_t dapi_auth__get_login_token (const dapi_auth* login, const char** text, size_t* length);
aud_error_t dapi_auth__get_service_port (const dapi_auth* login, uint16_t* port);
aud_error_t dapi_auth__get_service_protocol_version (const dapi_auth* login, uint16_t* version);
aud_error_t dapi_auth__get_device_port (const dapi_auth* login, uint16_t* port);
aud_error_t dapi_auth__get_service_ip (const dapi_auth* login, const char** text);
aud_error_t dapi_auth__get_graphql_url (const dapi_auth* login, const char** text, size_t* length);
void dapi_auth__handle_socket_event (uint32_t status, int socket, uint32_t kind, void* user);

/* The kind of a JSON reader's error ("invalid syntax", "ends early" ...) for a log line: the
   reader's own text may quote the answer, which can hold a token, so it is never logged. */
struct json_error_t;
const char* dapi_auth__json_error_kind (const struct json_error_t* error);
void dapi_auth__timer_fired (uint32_t reason, aud_timer_event* timer);

// Internal entry points (no operation of the application starts these).
/** Identification: a GET of the base URL, which answers with the API versions it speaks. */
aud_error_t dapi_auth__identify (dapi_auth* login, const char* base_url);
/** Endpoint acquisition for the token held: a GET of /dapi/v2/endpoints with the token. */
aud_error_t dapi_auth__acquire_endpoints (dapi_auth* login);
/** Replaces the trusted authority (PEM) for this login's requests. */
aud_error_t dapi_auth__set_ca_certificate (dapi_auth* login, const char* pem);
const char* dapi_auth__get_ca_certificate (const dapi_auth* login);
