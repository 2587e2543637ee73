/*
 * Signs in to a server over HTTPS without blocking the event loop, in up to three requests:
 * identify, login and acquire endpoints. Each one is set up by init_curl, begun by start and then
 * driven by process, which socket events and one timer call. Once libcurl has nothing left to run,
 * the handler for the current state reads the outcome, releases the request, sets the new state
 * and reports through the callback. The state also decides which calls and getters are allowed.
 * The fingerprint taken while identifying pins the server's key for the two later requests.
 */
#include "dante/rodede_core/dapi_auth.h"

#include "dante/libs/lib_tls_client/tls_tcp_client.h"

#include <curl/curl.h>
#include <jansson.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// One login session with at most one request at a time. The handles, the header list and the
// registered sockets belong to that request and go in cleanup_request; the timer, the callback and
// the CA certificate live on from one request to the next.
struct dapi_auth
{
    aud_env* env;
    void* context;
    uint32_t state;
    CURL* easy;
    CURLM* multi;
    // Highest descriptor in the three sets below, or -1 when there is none, which makes the loops
    // over them run zero times.
    int max_fd;
    // Besides taking libcurl's answer, these sets record what is registered with the event loop,
    // so remove_sockets can undo exactly that.
    fd_set read_set, write_set, error_set;
    aud_timer_event* timer;
    std::string response;
    // Tells an answer that write_data cut off from other transfer errors, since libcurl reports
    // both through a general code.
    bool response_too_large;
    std::string base_url;
    std::string host_identity;
    std::string graphql_url;
    // Bearer token of the login. It is kept while endpoints are being acquired and dropped when
    // that request fails.
    std::string token;
    // These numbers are not cleared by a reset; the getters check the state first, so old values
    // are not handed out.
    uint16_t service_port, service_protocol_version, device_port, api_version;
    dapi_auth_callback_fn callback;
    // libcurl writes here during a transfer, so the buffer must live as long as the easy handle.
    char error_buffer[CURL_ERROR_SIZE];
    char service_ip[17];
    std::string ca_certificate;
    // libcurl keeps only the pointer to this list, so it may be freed only after the easy handle
    // is gone.
    curl_slist* headers;
};

namespace
{
    aud_log_t* log_of (const dapi_auth* login) { return login->env != nullptr ? login->env->log : nullptr; }

    // True exactly in the states that start sets. Callers use it to decide whether a request has
    // to be released before the state changes.
    bool in_flight (const dapi_auth* login)
    {
        return login->state == DAPI_AUTH_STATE_IDENTIFYING || login->state == DAPI_AUTH_STATE_ACQUIRING_TOKEN
            || login->state == DAPI_AUTH_STATE_ACQUIRING_ENDPOINTS;
    }

    // The token and the endpoint values may be read only in these two states. While endpoints are
    // being acquired it is false, so the getters refuse until that request has ended.
    bool holds_endpoint (const dapi_auth* login)
    {
        return login->state == DAPI_AUTH_STATE_TOKEN_ACQUIRED || login->state == DAPI_AUTH_STATE_ENDPOINTS_ACQUIRED;
    }

    // Called by libcurl for each piece of the body, so the answer grows over several calls.
    // Returning fewer bytes than were offered makes libcurl abort the transfer, and
    // completion_result then finds the flag and reports a malformed answer.
    size_t write_data (char* data, size_t size, size_t count, void* user)
    {
        auto* login = static_cast<dapi_auth*> (user);
        const size_t bytes = size * count;

        // An answer is a small JSON document; a longer one is not read into memory.
        if (login->response.size() + bytes > DAPI_AUTH_MAX_RESPONSE)
        {
            login->response.clear();
            login->response_too_large = true;
            return 0;
        }

        login->response.append (data, bytes);
        return bytes;
    }

    /** The authority of the Domain Manager joins the system's authorities in the store. */
    CURLcode sslctx_function (CURL*, void* ssl_context, void* user)
    {
        auto* login = static_cast<dapi_auth*> (user);
        BIO* bio = BIO_new_mem_buf (login->ca_certificate.data(), (int) login->ca_certificate.size());
        X509* certificate = bio != nullptr ? PEM_read_bio_X509 (bio, nullptr, nullptr, nullptr) : nullptr;
        BIO_free (bio);

        // An unreadable certificate does not stop the handshake; it goes on with the authorities
        // already in the store, and verification decides.
        if (certificate == nullptr)
        {
            std::puts ("PEM_read_bio_X509 failed...");
            return CURLE_OK;
        }

        if (X509_STORE_add_cert (SSL_CTX_get_cert_store (static_cast<SSL_CTX*> (ssl_context)), certificate) != 1)
            std::puts ("error adding certificate");

        // The store takes its own reference when it adds the certificate, so the local one is
        // released in either case.
        X509_free (certificate);
        return CURLE_OK;
    }

    // Unregisters by passing a null callback for each recorded socket and kind. Clearing the sets
    // afterwards makes a second call do nothing.
    void remove_sockets (dapi_auth* login)
    {
        for (int fd = 0; fd <= login->max_fd && fd < FD_SETSIZE; ++fd)
        {
            if (FD_ISSET (fd, &login->read_set))
                aud_event_loop_socket_update (login->env->event_loop, fd, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);

            if (FD_ISSET (fd, &login->write_set))
                aud_event_loop_socket_update (login->env->event_loop, fd, AUD_SOCKET_KIND_WRITE, nullptr, nullptr, 0);

            if (FD_ISSET (fd, &login->error_set))
                aud_event_loop_socket_update (login->env->event_loop, fd, AUD_SOCKET_KIND_ERROR, nullptr, nullptr, 0);
        }

        FD_ZERO (&login->read_set);
        FD_ZERO (&login->write_set);
        FD_ZERO (&login->error_set);
        login->max_fd = -1;
    }

    void arm_timer (dapi_auth* login, long milliseconds)
    {
        if (login->timer == nullptr)
            return;

        // Splits milliseconds into seconds and microseconds: 980 becomes 0 s and 980000 us, 1000
        // becomes 1 s and 0 us.
        const aud_utime delay { milliseconds / 1000, (int32_t) (milliseconds % 1000) * 1000 };
        aud_timer_event_update_single (login->timer, nullptr, &delay);
    }

    /** Registers libcurl's sockets and arms the timer; while libcurl has no socket yet the timer
        comes back in 100 ms instead of the thread sleeping. */
    void add_sockets (dapi_auth* login)
    {
        if (login->multi == nullptr)
            return;

        // curl_multi_fdset only adds bits and does not clear the sets, so they have to start
        // empty.
        FD_ZERO (&login->read_set);
        FD_ZERO (&login->write_set);
        FD_ZERO (&login->error_set);
        login->max_fd = -1;

        if (curl_multi_fdset (login->multi, &login->read_set, &login->write_set, &login->error_set, &login->max_fd) != CURLM_OK)
            return;

        // The second bound keeps FD_ISSET inside the fixed size of an fd_set.
        for (int fd = 0; fd <= login->max_fd && fd < FD_SETSIZE; ++fd)
        {
            if (FD_ISSET (fd, &login->read_set))
                aud_event_loop_socket_update (login->env->event_loop, fd, AUD_SOCKET_KIND_READ, dapi_auth__handle_socket_event, login, 0);

            if (FD_ISSET (fd, &login->write_set))
                aud_event_loop_socket_update (login->env->event_loop, fd, AUD_SOCKET_KIND_WRITE, dapi_auth__handle_socket_event, login, 0);

            if (FD_ISSET (fd, &login->error_set))
                aud_event_loop_socket_update (login->env->event_loop, fd, AUD_SOCKET_KIND_ERROR, dapi_auth__handle_socket_event, login, 0);
        }

        // libcurl answers -1 when it has no time-out of its own. With sockets present, -1 becomes
        // 980 ms and 2500 becomes 1000, so process runs about once a second even when no socket
        // wakes it; 0 stays 0.
        long timeout = -1;
        curl_multi_timeout (login->multi, &timeout);

        if (login->max_fd < 0)
            timeout = 100;
        else if (timeout < 0)
            timeout = 980;
        else if (timeout > 1000)
            timeout = 1000;

        arm_timer (login, timeout);
    }

    // Releases whatever a request holds and can be repeated, because each handle is tested and
    // then set to null. It leaves the state alone, so the caller must set it. The body is cleared
    // too: a handler that needs it copies it first.
    void cleanup_request (dapi_auth* login)
    {
        if (login->timer != nullptr)
            aud_timer_event_stop (login->timer);

        // The sockets leave the event loop before libcurl closes them; otherwise the loop would go
        // on watching closed descriptors.
        remove_sockets (login);

        // libcurl wants this order: take the easy handle out of the multi handle, clean it up,
        // then clean up the multi handle.
        if (login->multi != nullptr && login->easy != nullptr)
            curl_multi_remove_handle (login->multi, login->easy);

        if (login->easy != nullptr)
            curl_easy_cleanup (login->easy);

        if (login->multi != nullptr)
            curl_multi_cleanup (login->multi);

        curl_slist_free_all (login->headers);
        login->headers = nullptr;
        login->easy = nullptr;
        login->multi = nullptr;
        login->response.clear();
        login->response_too_large = false;
    }

    /** Host name checked against the certificate, the chain verified, time-outs bounded. */
    aud_error_t init_curl (dapi_auth* login, const std::string& url)
    {
        login->easy = curl_easy_init();
        login->multi = curl_multi_init();

        if (login->easy == nullptr || login->multi == nullptr)
        {
            // One of the two may have been created; the cleanup frees that one and skips the null
            // one.
            cleanup_request (login);
            return AUD_ERR_NOMEMORY;
        }

        login->error_buffer[0] = 0;
        login->response.clear();
        login->response_too_large = false;
        curl_easy_setopt (login->easy, CURLOPT_URL, url.c_str());
        // Checks the chain and, with 2, the host name. The pin that later requests add comes on
        // top of these checks and does not replace them.
        curl_easy_setopt (login->easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt (login->easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // Makes libcurl keep the server's certificates, which server_fingerprint reads after the
        // transfer.
        curl_easy_setopt (login->easy, CURLOPT_CERTINFO, 1L);
        curl_easy_setopt (login->easy, CURLOPT_WRITEFUNCTION, write_data);
        // Both callbacks get the session itself as user data, so it must stay in place until the
        // handle is cleaned up.
        curl_easy_setopt (login->easy, CURLOPT_WRITEDATA, login);
        curl_easy_setopt (login->easy, CURLOPT_SSL_CTX_DATA, login);
        curl_easy_setopt (login->easy, CURLOPT_SSL_CTX_FUNCTION, sslctx_function);
        curl_easy_setopt (login->easy, CURLOPT_ERRORBUFFER, login->error_buffer);
        curl_easy_setopt (login->easy, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
        curl_easy_setopt (login->easy, CURLOPT_TIMEOUT_MS, 30000L);
        // Keeps libcurl from using signals for its time-outs, which would affect the whole
        // process.
        curl_easy_setopt (login->easy, CURLOPT_NOSIGNAL, 1L);
        // A URL with another scheme fails here, so a login is not sent over plain HTTP.
        curl_easy_setopt (login->easy, CURLOPT_PROTOCOLS_STR, "https");
        curl_multi_add_handle (login->multi, login->easy);
        return AUD_SUCCESS;
    }

    // The first perform sets the transfer going. Its running count is not needed: even a transfer
    // that ends at once is picked up by process on the next timer tick, so the callback does not
    // run inside the call that started the request.
    void start (dapi_auth* login, uint32_t state)
    {
        int running = 0;
        curl_multi_perform (login->multi, &running);
        login->state = state;
        add_sockets (login);
    }

    /** libcurl's completion report as a result code. */
    uint32_t completion_result (dapi_auth* login, const char* function, bool pinned)
    {
        // Remains internal when libcurl has no completion message to give.
        uint32_t result = DAPI_AUTH_RESULT_INTERNAL;
        int left = 0;

        while (CURLMsg* message = curl_multi_info_read (login->multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;

            const CURLcode code = message->data.result;

            if (code == CURLE_OK)
                result = DAPI_AUTH_RESULT_OK;
            else if (login->response_too_large)
                result = DAPI_AUTH_RESULT_MALFORMED;
            else if (code == CURLE_COULDNT_CONNECT)
                result = DAPI_AUTH_RESULT_CONNECT_FAILED;
            else if (code == CURLE_SSL_CONNECT_ERROR)
                result = DAPI_AUTH_RESULT_SSL_HANDSHAKE;
            else if (code == CURLE_PEER_FAILED_VERIFICATION)
                result = DAPI_AUTH_RESULT_CA_CERTIFICATE;
            else
            {
                if (pinned && code == CURLE_SSL_PINNEDPUBKEYNOTMATCH)
                    aud_log (log_of (login), AUD_LOGLEVEL_ERROR, "%s: Fingerprint mismatch: expected %s\n", function, login->host_identity.c_str());
                else
                    aud_log (log_of (login), AUD_LOGLEVEL_ERROR, "%s: Connect Error cURL code: %s\n", function, curl_easy_strerror (code));

                result = DAPI_AUTH_RESULT_CONNECTION_ERROR;
            }

            if (result != DAPI_AUTH_RESULT_OK && login->error_buffer[0] != 0)
                aud_log (log_of (login), AUD_LOGLEVEL_ERROR, "%s: cURL error: %s\n", function, login->error_buffer);
        }

        return result;
    }

    // Reads from the easy handle, so it has to run before cleanup_request. It stays 0 when no
    // answer arrived.
    long http_status (dapi_auth* login)
    {
        long status = 0;
        curl_easy_getinfo (login->easy, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    /** The pin of the server's certificate from libcurl's certificate information. */
    bool server_fingerprint (dapi_auth* login, std::string& out)
    {
        curl_certinfo* info = nullptr;

        if (curl_easy_getinfo (login->easy, CURLINFO_CERTINFO, &info) != CURLE_OK || info == nullptr)
            return false;

        // libcurl lists the server's own certificate first, and the function returns at the first
        // PEM entry it meets, so the issuers further on are not looked at.
        for (int i = 0; i < info->num_of_certs; ++i)
        {
            for (curl_slist* entry = info->certinfo[i]; entry != nullptr; entry = entry->next)
            {
                // Entries have the form name:value. The 5 is the length of "Cert:", and the PEM
                // text begins right after it.
                if (std::strncmp (entry->data, "Cert:", 5) != 0)
                    continue;

                const char* pem = entry->data + 5;
                BIO* bio = BIO_new_mem_buf (pem, (int) std::strlen (pem));
                X509* certificate = bio != nullptr ? PEM_read_bio_X509 (bio, nullptr, nullptr, nullptr) : nullptr;
                BIO_free (bio);

                if (certificate == nullptr)
                {
                    std::puts ("PEM_read_bio_X509 failed...");
                    return false;
                }

                char* text = nullptr;
                size_t length = 0;
                const int failed = get_x509_fingerprint (certificate, &text, &length);
                X509_free (certificate);

                if (failed != 0)
                {
                    std::puts ("get_x509_fingerprint failed...");
                    return false;
                }

                // The text is copied into the string before the buffer from get_x509_fingerprint
                // is freed.
                out = text;
                std::free (text);
                return true;
            }
        }

        return false;
    }

    struct JsonRef
    {
        // Gives back the one reference that json_loadb handed over. Values fetched with
        // json_object_get or json_array_get are borrowed from the document, so they must not be
        // released and end with it.
        void operator() (json_t* j) const { json_decref (j); }
    };

    using Json = std::unique_ptr<json_t, JsonRef>;
}

// Turns a jansson error into fixed words. The library's own message can quote the input near the
// error, and a login answer may contain the token, so that message stays out of the log. A null
// error gives "unreadable".
const char* dapi_auth__json_error_kind (const json_error_t* error)
{
    switch (error != nullptr ? json_error_code (error) : json_error_unknown)
    {
        case json_error_out_of_memory: return "out of memory";
        case json_error_stack_overflow: return "nested too deeply";
        case json_error_invalid_utf8: return "invalid UTF-8";
        case json_error_premature_end_of_input: return "ends early";
        case json_error_end_of_input_expected: return "text after the end";
        case json_error_invalid_syntax: return "invalid syntax";
        case json_error_null_character: return "zero byte";
        case json_error_numeric_overflow: return "number out of range";
        case json_error_duplicate_key: return "duplicate key";
        default: return "unreadable";
    }
}

namespace
{
    // Returns null when the body is not JSON, and logs only its size and the kind of error.
    // jansson's lookups and type checks accept null, so callers can pass the result on directly.
    Json parse (dapi_auth* login, const std::string& body, const char* function)
    {
        json_error_t error {};
        Json document (json_loadb (body.data(), body.size(), 0, &error));

        if (document == nullptr)
            aud_log (log_of (login), AUD_LOGLEVEL_ERROR, "%s: Error in server response: %zu bytes that are not JSON (%s)\n", function,
                     body.size(), dapi_auth__json_error_kind (&error));

        return document;
    }

    // Returns 0 for a number, 1 for too large, 2 for too small and 3 for text that is not wholly a
    // number; the output is written only on 0. "401" gives 401, while "401x" gives 3 and leaves
    // the caller's value as it was.
    int str2int (int* out, const char* text, int base)
    {
        // strtol would skip leading white space, so it is refused beforehand.
        if (text == nullptr || text[0] == 0 || std::isspace ((unsigned char) text[0]))
            return 3;

        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // be taken for a new one.
        errno = 0;
        const long value = std::strtol (text, &end, base);

        if ((errno == ERANGE && value == LONG_MAX) || value > INT_MAX)
            return 1;

        if ((errno == ERANGE && value == LONG_MIN) || value < INT_MIN)
            return 2;

        if (*end != 0)
            return 3;

        *out = (int) value;
        return 0;
    }

    /** "serviceProtocolVersions": the first 2 or 1; none of them in a non-empty array is
        unsupported; anything else means version 1. */
    bool protocol_version (json_t* document, uint16_t* version)
    {
        json_t* versions = json_object_get (document, "serviceProtocolVersions");
        *version = 1;

        if (! json_is_array (versions) || json_array_size (versions) == 0)
            return true;

        // The server's order decides: [3, 2, 1] gives 2, and [3] gives false.
        for (size_t i = 0; i < json_array_size (versions); ++i)
        {
            json_t* v = json_array_get (versions, i);

            if (json_is_integer (v) && (json_integer_value (v) == 1 || json_integer_value (v) == 2))
            {
                *version = (uint16_t) json_integer_value (v);
                return true;
            }
        }

        return false;
    }

    // The handlers call this last, after the request is released and the new state is set. The
    // callback therefore sees the final state and may begin the next request from within.
    void finish (dapi_auth* login, uint32_t result)
    {
        if (login->callback != nullptr)
            login->callback (login->context, result);
    }

    void process_identifying (dapi_auth* login)
    {
        const char* function = "dapi_auth__process_identifying_internal";
        uint32_t result = completion_result (login, function, false);
        // A copy, because cleanup_request clears the response before the body is parsed.
        const std::string body = login->response;
        std::string fingerprint;

        // Later requests pin the server to this fingerprint, so an identification without one
        // cannot succeed.
        if (! server_fingerprint (login, fingerprint))
            result = DAPI_AUTH_RESULT_INTERNAL;

        const long status = http_status (login);
        char* ip = nullptr;
        curl_easy_getinfo (login->easy, CURLINFO_PRIMARY_IP, &ip);
        // The address text belongs to the easy handle, so it is copied before the cleanup below.
        std::snprintf (login->service_ip, sizeof login->service_ip, "%s", ip != nullptr ? ip : "");
        cleanup_request (login);

        // A version 1.0 server is known by its key; its status counts like any other's.
        const bool v1_0 = fingerprint == DDMV1_0_X_FINGERPRINT;

        if (result == DAPI_AUTH_RESULT_OK && (status < 200 || status > 299))
            result = DAPI_AUTH_RESULT_CONNECT_FAILED;

        if (result != DAPI_AUTH_RESULT_OK)
        {
            // The state is still identifying, so reset runs the cleanup a second time; it finds
            // null handles and no sockets.
            dapi_auth__reset (login);
            return finish (login, result);
        }

        // 0 stands for no version found yet. A server recognised by its key starts at 1 and
        // therefore passes even without a usable body.
        uint16_t version = v1_0 ? 1 : 0;
        bool any_string = false;
        Json document = body.empty() ? nullptr : parse (login, body, function);

        if (json_is_array (document.get()))
        {
            // The first known entry wins: ["v3", "v2"] gives 2. ["v3"] alone leaves version 0 and
            // ends as unsupported, while an array without strings ends as malformed.
            for (size_t i = 0; i < json_array_size (document.get()); ++i)
            {
                json_t* item = json_array_get (document.get(), i);

                if (! json_is_string (item))
                    continue;

                any_string = true;

                if (std::strcmp (json_string_value (item), "v1") == 0 || std::strcmp (json_string_value (item), "v2") == 0)
                {
                    version = json_string_value (item)[1] == '1' ? 1 : 2;
                    break;
                }
            }
        }

        if (! any_string && ! v1_0)
            result = DAPI_AUTH_RESULT_MALFORMED;
        else if (version == 0)
            result = DAPI_AUTH_RESULT_UNSUPPORTED_VERSION;

        if (result == DAPI_AUTH_RESULT_OK)
        {
            // The only place where the API version is set, and it is 1 or 2 here. login chooses
            // its path by it.
            login->api_version = version;
            login->host_identity = fingerprint;
            login->state = DAPI_AUTH_STATE_IDENTIFIED;
        }
        else
            dapi_auth__reset (login);

        finish (login, result);
    }

    /** Back to identified after a failed login or endpoint request, keeping the identity. */
    void back_to_identified (dapi_auth* login)
    {
        login->token.clear();
        login->graphql_url.clear();
        login->state = DAPI_AUTH_STATE_IDENTIFIED;
    }

    void process_acquiring_token (dapi_auth* login)
    {
        const char* function = "dapi_auth__process_acquiring_token_internal";
        // Result, status and body are all taken before cleanup_request, which frees the handle and
        // clears the response.
        uint32_t result = completion_result (login, function, true);
        const long status = http_status (login);
        const std::string body = login->response;
        cleanup_request (login);
        std::string token;
        uint16_t service_port = 0, device_port = 0, version = 1;
        bool endpoint = false;
        login->graphql_url.clear();

        if (result == DAPI_AUTH_RESULT_OK && body.empty())
            result = DAPI_AUTH_RESULT_MALFORMED;

        if (result == DAPI_AUTH_RESULT_OK)
        {
            // The answer holds the token: only its size goes to the log.
            aud_log (log_of (login), AUD_LOGLEVEL_INFO, "%s: Response from server (%zu bytes)\n", function, body.size());
            Json document = parse (login, body, function);

            if (document == nullptr)
                result = DAPI_AUTH_RESULT_MALFORMED;
            else if (login->api_version == 1)
            {
                // With API version 1 a refusal is read from the "error" text: "401" gives code 401
                // and unauthorised. Text that is not a number leaves the code at 0, and the checks
                // below decide. With version 2 the HTTP status is judged instead.
                if (json_t* error = json_object_get (document.get(), "error"); json_is_string (error))
                {
                    // Only the code: the rest of the answer's text is the server's, not ours to log.
                    int code = 0;
                    str2int (&code, json_string_value (error), 10);
                    aud_log (log_of (login), AUD_LOGLEVEL_ERROR, "%s: Error returned from server: code %d\n", function, code);

                    if (code == 400 || code == 401 || code == 404)
                        result = DAPI_AUTH_RESULT_UNAUTHORISED;
                }
            }
            else if (status < 200 || status > 299)
                result = status == 401 || status == 403 ? DAPI_AUTH_RESULT_UNAUTHORISED : DAPI_AUTH_RESULT_CONNECT_FAILED;

            if (result == DAPI_AUTH_RESULT_OK)
            {
                json_t* auth = json_object_get (document.get(), "authToken");

                if (! json_is_string (auth))
                    result = DAPI_AUTH_RESULT_MALFORMED;
                else
                {
                    // At most 255 characters of the token are kept.
                    token.assign (json_string_value (auth), std::min<size_t> (std::strlen (json_string_value (auth)), 255));
                    aud_log (log_of (login), AUD_LOGLEVEL_INFO, "%s: Received authToken from server (%zu characters)\n", function, token.size());
                    // Starting values. Either branch below takes the service port from the answer
                    // or fails; the device port stays 8000 unless a version 2 answer names
                    // another.
                    service_port = 8001;
                    device_port = 8000;
                }
            }

            if (result == DAPI_AUTH_RESULT_OK && login->api_version == 1)
            {
                char host[99] = {};
                unsigned port = 0;
                json_t* service = json_object_get (document.get(), "service");

                // Expects "host:port". "name:8001" fills both fields and gives port 8001;
                // "name:70000" is above 65535 and counts as malformed. The host is read only to
                // get past the colon, and the width of 98 leaves room for the final zero in the 99
                // bytes.
                if (json_is_string (service) && std::sscanf (json_string_value (service), "%98[^:]:%99u", host, &port) == 2 && port <= 0xFFFF)
                {
                    service_port = (uint16_t) port;
                    endpoint = true;
                }
                else
                    result = DAPI_AUTH_RESULT_MALFORMED;
            }
            else if (result == DAPI_AUTH_RESULT_OK)
            {
                json_t* port = json_object_get (document.get(), "servicePort");
                // A version 2 answer must name its service port; without it the login fails even
                // though a token came.
                endpoint = json_is_integer (port);

                if (endpoint)
                    service_port = (uint16_t) json_integer_value (port);

                if (! protocol_version (document.get(), &version))
                {
                    result = DAPI_AUTH_RESULT_UNSUPPORTED_VERSION;
                    endpoint = false;
                }

                if (json_t* d = json_object_get (document.get(), "devicePort"); json_is_integer (d))
                    device_port = (uint16_t) json_integer_value (d);

                // Stored before the outcome is settled; if the login fails after all,
                // back_to_identified clears it again.
                if (json_t* g = json_object_get (document.get(), "graphQl"); json_is_string (g))
                    login->graphql_url = json_string_value (g);

                if (! endpoint && result == DAPI_AUTH_RESULT_OK)
                    result = DAPI_AUTH_RESULT_MALFORMED;
            }
        }

        // The session takes the new values only when all of them are good. An empty "authToken"
        // passes the type check above and is turned away here as malformed.
        if (result == DAPI_AUTH_RESULT_OK && endpoint && ! token.empty())
        {
            login->token = token;
            login->service_port = service_port;
            login->service_protocol_version = version;
            login->device_port = device_port;
            login->state = DAPI_AUTH_STATE_TOKEN_ACQUIRED;
        }
        else
        {
            if (result == DAPI_AUTH_RESULT_OK)
                result = DAPI_AUTH_RESULT_MALFORMED;

            back_to_identified (login);
        }

        finish (login, result);
    }

    void process_acquiring_endpoints (dapi_auth* login)
    {
        const char* function = "dapi_auth__process_acquiring_endpoints_internal";
        uint32_t result = completion_result (login, function, true);
        const long status = http_status (login);
        const std::string body = login->response;
        cleanup_request (login);
        // These defaults also cover optional members: an answer without "devicePort" leaves 8000,
        // and one without "serviceProtocolVersions" leaves version 1.
        uint16_t service_port = 8001, device_port = 8000, version = 1;
        login->graphql_url.clear();

        if (result == DAPI_AUTH_RESULT_OK)
        {
            if (status == 401 || status == 403)
                result = DAPI_AUTH_RESULT_UNAUTHORISED;
            else if (status == 404)
            {
                service_port = 8444;
                device_port = 8000;
            }
            else if (status < 200 || status > 299)
                result = DAPI_AUTH_RESULT_CONNECT_FAILED;
            else
            {
                aud_log (log_of (login), AUD_LOGLEVEL_INFO, "%s: Response from server (%zu bytes)\n", function, body.size());
                Json document = body.empty() ? nullptr : parse (login, body, function);
                // Works for a null document as well, since json_object_get then returns null; the
                // test below turns that into a malformed answer.
                json_t* port = json_object_get (document.get(), "servicePort");

                if (document == nullptr || ! json_is_integer (port))
                    result = DAPI_AUTH_RESULT_MALFORMED;
                else
                    service_port = (uint16_t) json_integer_value (port);

                if (document != nullptr && ! protocol_version (document.get(), &version))
                    result = DAPI_AUTH_RESULT_UNSUPPORTED_VERSION;

                if (json_t* d = json_object_get (document.get(), "devicePort"); json_is_integer (d))
                    device_port = (uint16_t) json_integer_value (d);

                if (json_t* g = json_object_get (document.get(), "graphQl"); result == DAPI_AUTH_RESULT_OK && json_is_string (g))
                    login->graphql_url = json_string_value (g);

                if (result == DAPI_AUTH_RESULT_OK && login->token.empty())
                {
                    aud_log (log_of (login), AUD_LOGLEVEL_ERROR, "%s: failed to acquire endpoints\n", function);
                    result = DAPI_AUTH_RESULT_INTERNAL;
                }
            }
        }

        if (result == DAPI_AUTH_RESULT_OK)
        {
            login->service_port = service_port;
            login->device_port = device_port;
            login->service_protocol_version = version;
            login->state = DAPI_AUTH_STATE_ENDPOINTS_ACQUIRED;
        }
        else
            back_to_identified (login);

        finish (login, result);
    }

    // The single entry for socket and timer events. One call either registers the sockets anew or
    // finishes the request.
    void process (dapi_auth* login)
    {
        // An event that arrives after the request has ended finds no live handle, so it must stop
        // here.
        if (! in_flight (login))
            return;

        // libcurl may open or close sockets during the perform, so the old registrations go first
        // and add_sockets registers the current ones afterwards.
        remove_sockets (login);
        int running = 0;
        curl_multi_perform (login->multi, &running);

        if (running > 0)
            return add_sockets (login);

        switch (login->state)
        {
            case DAPI_AUTH_STATE_IDENTIFYING: return process_identifying (login);
            case DAPI_AUTH_STATE_ACQUIRING_TOKEN: return process_acquiring_token (login);
            // in_flight lets just three states through, so what remains is the endpoint request.
            default: return process_acquiring_endpoints (login);
        }
    }
}

aud_error_t dapi_auth__new (aud_env* env, dapi_auth** out)
{
    if (out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    curl_global_init (CURL_GLOBAL_ALL);
    auto* login = new (std::nothrow) dapi_auth {};

    if (login == nullptr)
        return AUD_ERR_NOMEMORY;

    login->env = env;
    login->max_fd = -1;
    FD_ZERO (&login->read_set);
    FD_ZERO (&login->write_set);
    FD_ZERO (&login->error_set);
    login->ca_certificate = caCert;

    // Without an event loop there is no timer and identify refuses to start, but the object can
    // still be created, configured and deleted.
    if (env != nullptr && env->event_loop != nullptr)
        aud_event_loop_timer_alloc (env->event_loop, dapi_auth__timer_fired, login, &login->timer);

    *out = login;
    return AUD_SUCCESS;
}

void dapi_auth__delete (dapi_auth** login)
{
    if (login == nullptr || *login == nullptr)
        return;

    // Ends a running request while its timer and buffers still exist; only then may the timer and
    // the session go.
    dapi_auth__reset (*login);

    if ((*login)->timer != nullptr)
        aud_timer_event_remove ((*login)->timer);

    delete *login;
    *login = nullptr;
}

// Returns the session to idle and drops identity, token and URLs. A running request is cancelled
// without a callback. The callback, its context and the CA certificate are kept.
aud_error_t dapi_auth__reset (dapi_auth* login)
{
    if (login == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Must come before the state changes, because in_flight judges by the state.
    if (in_flight (login))
        cleanup_request (login);

    login->token.clear();
    login->graphql_url.clear();
    login->base_url.clear();
    login->host_identity.clear();
    login->state = DAPI_AUTH_STATE_IDLE;
    return AUD_SUCCESS;
}

aud_error_t dapi_auth__set_context (dapi_auth* login, void* context)
{
    if (login == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    login->context = context;
    return AUD_SUCCESS;
}

aud_error_t dapi_auth__set_callback (dapi_auth* login, dapi_auth_callback_fn callback)
{
    if (login == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    login->callback = callback;
    return AUD_SUCCESS;
}

uint32_t dapi_auth__get_state (const dapi_auth* login)
{
    return login != nullptr ? login->state : DAPI_AUTH_STATE_IDLE;
}

// Begins a new session with the server at base_url and forgets the previous identity and token. A
// success code only means that the request has started; its outcome comes through the callback. If
// the set-up fails, the state stays idle and no callback follows.
aud_error_t dapi_auth__identify (dapi_auth* login, const char* base_url)
{
    if (login == nullptr || base_url == nullptr || login->env == nullptr || login->env->event_loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dapi_auth__reset (login);
    login->base_url = base_url;
    const aud_error_t result = init_curl (login, login->base_url);

    if (result == AUD_SUCCESS)
        start (login, DAPI_AUTH_STATE_IDENTIFYING);

    return result;
}

// Sends the user name and password as a form to the identified server. It may be called again
// while a login is running or done: the old request is cancelled without a callback and the old
// token is dropped.
aud_error_t dapi_auth__login (dapi_auth* login, const char* user, const char* password)
{
    if (login == nullptr || user == nullptr || password == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Compares by size, so the state constants must keep their order from identified up to
    // endpoints acquired.
    if (login->state < DAPI_AUTH_STATE_IDENTIFIED || login->state > DAPI_AUTH_STATE_ENDPOINTS_ACQUIRED)
        return AUD_ERR_INVALIDSTATE;

    if (in_flight (login))
        cleanup_request (login);

    back_to_identified (login);
    const char* path = login->api_version == 1 ? "/api/login" : login->api_version == 2 ? "/dapi/v2/login" : nullptr;

    if (path == nullptr)
        return AUD_ERR_FAULT;

    // The path is appended as it stands, so base_url should not end in a slash.
    const std::string url = login->base_url + path;
    aud_error_t result = init_curl (login, url);

    if (result != AUD_SUCCESS)
        return result;

    aud_log (log_of (login), AUD_LOGLEVEL_ERROR, "%s: Attempting to login on: %s\n", "dapi_auth__login", url.c_str());
    // libcurl compares the server's key with the fingerprint from identify and gives up before the
    // form is sent if they differ.
    curl_easy_setopt (login->easy, CURLOPT_PINNEDPUBLICKEY, login->host_identity.c_str());
    // Escaping keeps the form intact: "a&b" becomes "a%26b" instead of starting a new field. A
    // length of 0 makes libcurl measure the text itself.
    char* escaped_user = curl_easy_escape (login->easy, user, 0);
    char* escaped_password = curl_easy_escape (login->easy, password, 0);

    if (escaped_user == nullptr || escaped_password == nullptr)
        result = AUD_ERR_NOMEMORY;
    else
    {
        const std::string body = std::string ("username=") + escaped_user + "&password=" + escaped_password;
        // Makes the request a POST and has libcurl copy the body, which is needed because the
        // string ends with this block.
        curl_easy_setopt (login->easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }

    curl_free (escaped_user);
    curl_free (escaped_password);

    if (result != AUD_SUCCESS)
    {
        // The state is still identified at this point, so a later reset would not see a request to
        // release; the handles have to go now.
        cleanup_request (login);
        return result;
    }

    start (login, DAPI_AUTH_STATE_ACQUIRING_TOKEN);
    return AUD_SUCCESS;
}

// Asks again for ports and protocol version with the token already held. The states allowed here
// have no request in flight, so there is nothing to cancel first. If the set-up fails, the state
// and the token remain as they were.
aud_error_t dapi_auth__acquire_endpoints (dapi_auth* login)
{
    if (login == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (! holds_endpoint (login) || login->token.empty())
        return AUD_ERR_INVALIDSTATE;

    const std::string token = login->token;
    aud_error_t result = init_curl (login, login->base_url + "/dapi/v2/endpoints");

    if (result != AUD_SUCCESS)
        return result;

    curl_easy_setopt (login->easy, CURLOPT_PINNEDPUBLICKEY, login->host_identity.c_str());
    // The list is stored in the session because it must last until the transfer ends;
    // cleanup_request frees it.
    login->headers = curl_slist_append (nullptr, ("Authorization: Bearer " + token).c_str());
    curl_easy_setopt (login->easy, CURLOPT_HTTPHEADER, login->headers);
    start (login, DAPI_AUTH_STATE_ACQUIRING_ENDPOINTS);
    return AUD_SUCCESS;
}

// Logs out locally: it cancels a running login or endpoint request without a callback and forgets
// the token, and nothing is sent to the server. In the earlier states it changes nothing and still
// succeeds.
aud_error_t dapi_auth__clear_login (dapi_auth* login)
{
    if (login == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (login->state >= DAPI_AUTH_STATE_ACQUIRING_TOKEN && login->state <= DAPI_AUTH_STATE_ENDPOINTS_ACQUIRED)
    {
        if (in_flight (login))
            cleanup_request (login);

        back_to_identified (login);
    }

    return AUD_SUCCESS;
}

// The text stays owned by the session and is good only until the next reset, identify or delete.
// The length is optional.
aud_error_t dapi_auth__get_host_identity (const dapi_auth* login, const char** text, size_t* length)
{
    if (login == nullptr || text == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (login->state < DAPI_AUTH_STATE_IDENTIFIED)
        return AUD_ERR_INVALIDSTATE;

    *text = login->host_identity.c_str();

    if (length != nullptr)
        *length = login->host_identity.size();

    return AUD_SUCCESS;
}

aud_error_t dapi_auth__get_api_version (const dapi_auth* login, uint16_t* version)
{
    if (login == nullptr || version == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (login->state < DAPI_AUTH_STATE_IDENTIFIED)
        return AUD_ERR_INVALIDSTATE;

    *version = login->api_version;
    return AUD_SUCCESS;
}

namespace
{
    // One guard for the three numeric getters: the member pointer selects the field, and the
    // output is left untouched when the state does not allow reading.
    template <typename T>
    aud_error_t get_endpoint_value (const dapi_auth* login, T* out, T dapi_auth::* field)
    {
        if (login == nullptr || out == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        if (! holds_endpoint (login))
            return AUD_ERR_INVALIDSTATE;

        *out = login->*field;
        return AUD_SUCCESS;
    }
}

// The pointer leads into the session's own string. A new login, a failed endpoint request or a
// reset clears that string, so a caller that needs the token longer copies it.
aud_error_t dapi_auth__get_login_token (const dapi_auth* login, const char** text, size_t* length)
{
    if (login == nullptr || text == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (! holds_endpoint (login))
        return AUD_ERR_INVALIDSTATE;

    *text = login->token.c_str();

    if (length != nullptr)
        *length = login->token.size();

    return AUD_SUCCESS;
}

aud_error_t dapi_auth__get_service_port (const dapi_auth* login, uint16_t* port) { return get_endpoint_value (login, port, &dapi_auth::service_port); }
aud_error_t dapi_auth__get_service_protocol_version (const dapi_auth* login, uint16_t* v) { return get_endpoint_value (login, v, &dapi_auth::service_protocol_version); }
aud_error_t dapi_auth__get_device_port (const dapi_auth* login, uint16_t* port) { return get_endpoint_value (login, port, &dapi_auth::device_port); }

// Gives the address that identify connected to, not one named in the login answer.
aud_error_t dapi_auth__get_service_ip (const dapi_auth* login, const char** text)
{
    if (login == nullptr || text == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (! holds_endpoint (login))
        return AUD_ERR_INVALIDSTATE;

    *text = login->service_ip;
    return AUD_SUCCESS;
}

// Here the length is required. A server that named no URL is a success with a null text and length
// 0, so callers must test the pointer.
aud_error_t dapi_auth__get_graphql_url (const dapi_auth* login, const char** text, size_t* length)
{
    if (login == nullptr || text == nullptr || length == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (! holds_endpoint (login))
        return AUD_ERR_INVALIDSTATE;

    *text = login->graphql_url.empty() ? nullptr : login->graphql_url.c_str();
    *length = login->graphql_url.size();
    return AUD_SUCCESS;
}

// Replaces the built-in certificate for connections set up from now on. The text is copied but not
// parsed here; unreadable PEM shows up only when a handshake begins.
aud_error_t dapi_auth__set_ca_certificate (dapi_auth* login, const char* pem)
{
    if (login == nullptr || pem == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    login->ca_certificate = pem;
    return AUD_SUCCESS;
}

const char* dapi_auth__get_ca_certificate (const dapi_auth* login)
{
    return login != nullptr ? login->ca_certificate.c_str() : caCert;
}

// Socket and kind are ignored because curl_multi_perform checks all of its sockets itself.
void dapi_auth__handle_socket_event (uint32_t status, int, uint32_t, void* user)
{
    if (status == 0)
        process (static_cast<dapi_auth*> (user));
}

// Keeps libcurl's own time-outs going when no socket becomes ready. The session comes from the
// timer's user value, set when the timer was allocated.
void dapi_auth__timer_fired (uint32_t reason, aud_timer_event* timer)
{
    if (reason == 0)
        process (static_cast<dapi_auth*> (aud_timer_event_user (timer)));
}
