/*
 * Carries HTTP and HTTPS requests over one libcurl easy handle in two ways: a blocking request on
 * the caller's thread, and a stream that the object's own thread drives through a multi handle,
 * passing each chunk to the listeners. Both go through xprepareTransfer, which sets the
 * per-request options anew, and both collect bytes in receiveBuffer through the write callback. A
 * blocking request gives up at once while activeTransfers is non-zero, and a new stream first ends
 * the one still running. With a non-zero deviceID the certificate is judged by its SHA-256
 * fingerprint, accepted or pinned, instead of by the authorities.
 */
#include "net/XURLCurlClientConnection.h"

#include "net/QueltoBaseNetwork.h"
#include "net/XCertificateChangeQuestion.h"
#include "net/XCertificatePinStore.h"
#include "services/XCLocale.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XURLFetcher.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>


namespace XURLCurlClientConnectionDetail
{
    CURL* easy (void* handle) { return static_cast<CURL*> (handle); }
    CURLM* multi (void* handle) { return static_cast<CURLM*> (handle); }

    // Hashes the whole encoded certificate: the 32-byte digest becomes 64 lower-case hex digits
    // without separators. A null certificate or a failed hash gives an empty string, which the
    // caller refuses.
    juce::String fingerprintOf (X509* certificate)
    {
        unsigned char digest[EVP_MAX_MD_SIZE] = {};
        unsigned int length = 0;

        if (certificate == nullptr || X509_digest (certificate, EVP_sha256(), digest, &length) != 1)
            return {};

        return juce::String::toHexString (digest, (int) length, 0);
    }

    /** Checks a unit's certificate against its pin (pinning it at first sight). */
    int verifyUnitCertificate (X509_STORE_CTX* store, void* connectionPointer)
    {
        // This is the pointer unitSSLContext registered. OpenSSL calls in during the handshake, on
        // the thread that performs the transfer.
        auto* connection = static_cast<XURLCurlClientConnection*> (connectionPointer);
        const auto unit = connection->deviceID.load();
        const auto presented = fingerprintOf (X509_STORE_CTX_get0_cert (store));

        // Noted before any decision, so the fingerprint of a refused certificate can be read
        // afterwards too.
        connection->XnotePresentedFingerprint (presented);

        if (presented.isEmpty())
        {
            XLogger::Xlog (XLOG_ERROR, "XURLCurlClientConnection->XverifyUnitCertificate: Unit " + juce::String (unit)
                                           + " presented no readable certificate. Connection refused");
            X509_STORE_CTX_set_error (store, X509_V_ERR_CERT_REJECTED);
            return 0;
        }

        // A look-only request stops here: it consults neither the accepted fingerprint nor the pin
        // store, so it leaves no pin behind.
        if (connection->certificateLookOnly.load())
            return 1;

        // The unit was taken with this certificate: another at this connection is not the unit.
        if (const auto accepted = connection->XgetAcceptedFingerprint(); accepted.isNotEmpty() && accepted != presented)
        {
            XLogger::Xlog (XLOG_ERROR, "XURLCurlClientConnection->XverifyUnitCertificate: Unit " + juce::String (unit) + " was taken with SHA-256 "
                                           + accepted + ", presented " + presented + ". Connection refused");
            X509_STORE_CTX_set_error (store, X509_V_ERR_CERT_REJECTED);
            return 0;
        }

        // A unit announced at two hosts has nothing pinned by either: first sight says nothing then.
        if (! connection->pinOnFirstSight.load() && XCertificatePinStore::XgetPinnedFingerprint (unit).isEmpty())
        {
            XLogger::XlogRepeated (XLOG_WARNING, "XURLCurlClientConnection not pinned",
                                   "XURLCurlClientConnection->XverifyUnitCertificate: The certificate of unit " + juce::String (unit) + " (SHA-256 "
                                       + presented + ") is not pinned: the unit is announced from more than one address");
            // Let through without storing a pin, so the next handshake comes to this branch again
            // as long as the store holds none for the unit.
            return 1;
        }

        // With first-sight pinning off, this is reached when the store already had a pin, so the
        // call has something to compare with. With it on, an unknown unit may be pinned here.
        const auto result = XCertificatePinStore::XcheckAndPin (unit, presented);

        if (result == XCertificatePinStore::Result::changed)
        {
            const auto pinned = XCertificatePinStore::XgetPinnedFingerprint (unit);
            XLogger::Xlog (XLOG_ERROR, "XURLCurlClientConnection->XverifyUnitCertificate: The certificate of unit " + juce::String (unit)
                                           + " has changed since it was first seen (pinned SHA-256 " + pinned + ", presented " + presented
                                           + "). Connection refused");

            // Never in silence: the user decides whether the unit's new certificate is trusted;
            // but a host announcing the unit beside another is no unit with a new certificate.
            if (connection->pinOnFirstSight.load())
                XCertificateChangeQuestion::XaskOnce (unit, pinned, presented);
            // This handshake is refused whether or not the question was asked; an answer can count
            // only for a later one.
            X509_STORE_CTX_set_error (store, X509_V_ERR_CERT_REJECTED);
            return 0;
        }

        if (result == XCertificatePinStore::Result::pinnedNow)
            XLogger::Xlog (XLOG_WARNING, "XURLCurlClientConnection->XverifyUnitCertificate: Pinned the certificate of unit "
                                             + juce::String (unit) + " (SHA-256 " + presented + ")");

        return 1;
    }

    /** libcurl's progress callback (at least once a second): non-zero ends the transfer. */
    int abortCheck (void* connection, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
    {
        // The abort flag is tested first: an aborted transfer skips xsilentFor, so that call does
        // not set silenceEnded and the request is not reported as timed out through silence.
        auto* c = static_cast<XURLCurlClientConnection*> (connection);
        return c->XisAborted() || c->xsilentFor (downloaded, uploaded) ? 1 : 0;
    }

    // libcurl calls this with a fresh SSL_CTX before the handshake. Peer verification has to be
    // switched on again here, because xprepareTransfer turns libcurl's own check off, and without
    // it a refusal by the callback would not end the handshake.
    CURLcode unitSSLContext (CURL*, void* sslContext, void* connection)
    {
        auto* context = static_cast<SSL_CTX*> (sslContext);

        // The unit's certificate is checked against its pin instead of the authorities.
        SSL_CTX_set_verify (context, SSL_VERIFY_PEER, nullptr);
        // Replaces OpenSSL's whole chain check, so the return value of verifyUnitCertificate alone
        // decides: 1 goes on, 0 ends the handshake.
        SSL_CTX_set_cert_verify_callback (context, &verifyUnitCertificate, connection);
        return CURLE_OK;
    }
}

//==============================================================================
XURLCurlClientConnection::XURLCurlClientConnection()
    : juce::Thread ("URL Curl Connection Thread"),
      errorText (CURL_ERROR_SIZE + 1, true)
{
    using namespace XURLCurlClientConnectionDetail;
    XURLFetcher::XinitializeCurl();

    // Either call may give null. The connection then still exists, but blocking requests without
    // an easy handle return status 400, and streams without both handles do not start.
    easyHandle = curl_easy_init();
    multiHandle = curl_multi_init();

    if (auto* curl = easy (easyHandle))
    {
        // The options set here last as long as the handle; those that change with each request
        // belong in xprepareTransfer.
        curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, &XURLCurlClientConnection::XcurlWriteFunction);
        curl_easy_setopt (curl, CURLOPT_WRITEDATA, this);
        // The cookie engine without a file: the session cookie lives as long as the handle.
        curl_easy_setopt (curl, CURLOPT_COOKIEFILE, "");
        // Keeps libcurl from using signals for its time-outs, which would disturb a program with
        // several threads.
        curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (curl, CURLOPT_ERRORBUFFER, errorText.get());
        // Plain web requests only: no local files or other protocols behind a URL from outside.
        curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // A pinned certificate must be checked on every handshake, never skipped by a resumed session.
        curl_easy_setopt (curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        // The progress callback is called only with this set to 0; without it neither an abort nor
        // the silence limit would end a blocking request.
        curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, &abortCheck);
        curl_easy_setopt (curl, CURLOPT_XFERINFODATA, this);
    }
}

XURLCurlClientConnection::~XURLCurlClientConnection()
{
    using namespace XURLCurlClientConnectionDetail;

    // The stream's thread uses this connection to its last step: it is gone before anything goes.
    XstopAsyncRequest();

    // Repeats instead of giving up after one wait, because the thread still uses both handles and
    // the buffers freed below.
    while (! XNetworkUtility::XstopThread (*this, 10000))
        XLogger::Xlog (XLOG_ERROR, "XURLCurlClientConnection::~XURLCurlClientConnection: Still waiting for the stream of unit "
                                       + juce::String (deviceID.load()) + " to end");

    const juce::ScopedLock lock (transferLock);

    if (multiHandle != nullptr)
    {
        // The easy handle has to leave the multi handle before either is cleaned up. When no
        // stream is attached, the removal does nothing.
        if (easyHandle != nullptr)
            curl_multi_remove_handle (multi (multiHandle), easy (easyHandle));

        curl_multi_cleanup (multi (multiHandle));
    }

    if (easyHandle != nullptr)
        curl_easy_cleanup (easy (easyHandle));

    // Freed after the easy handle, which keeps a pointer to this list and not a copy. A null list
    // is accepted.
    curl_slist_free_all (static_cast<curl_slist*> (headerList));
}

void XURLCurlClientConnection::XsetAcceptedFingerprint (const juce::String& fingerprint)
{
    const juce::ScopedLock lock (fingerprintLock);
    // Fingerprints are compared as exact text with the lower-case output of fingerprintOf, so
    // "AB12" is kept as "ab12". An empty value turns the comparison off.
    acceptedFingerprint = fingerprint.toLowerCase();
}

juce::String XURLCurlClientConnection::XgetAcceptedFingerprint() const
{
    const juce::ScopedLock lock (fingerprintLock);
    return acceptedFingerprint;
}

juce::String XURLCurlClientConnection::XgetPresentedFingerprint() const
{
    // A lock of its own, because a blocking request holds transferLock until it ends and a reader
    // would have to wait that long.
    const juce::ScopedLock lock (fingerprintLock);
    return presentedFingerprint;
}

void XURLCurlClientConnection::XnotePresentedFingerprint (const juce::String& fingerprint)
{
    const juce::ScopedLock lock (fingerprintLock);
    presentedFingerprint = fingerprint.toLowerCase();
}

void XURLCurlClientConnection::XaddListener (XURLConnectionListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    XNetworkUtility::XaddListenerOnce (listeners, listener);
}

void XURLCurlClientConnection::XremoveListener (XURLConnectionListener* listener)
{
    // run holds this lock while it calls the listeners, so a removal from another thread waits for
    // the delivery in progress. After it returns, this connection no longer calls the listener.
    const juce::ScopedLock lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void XURLCurlClientConnection::XsetTimeouts (int connectMs, int totalMs, int silenceMs)
{
    // Negative values become 0. For the total and the silence 0 means no limit; for connecting,
    // libcurl then uses its own default. A transfer already prepared keeps the values it started
    // with, apart from any given with the request.
    connectTimeoutMs = juce::jmax (0, connectMs);
    totalTimeoutMs = juce::jmax (0, totalMs);
    silenceLimitMs = juce::jmax (0, silenceMs);
}

// Gives each byte the character of the same number and stops at the first zero byte; UTF-8 is not
// decoded. The bytes 41 c3 a9 00 42 become three characters: U+0041, U+00C3 and U+00A9.
juce::String XURLCurlClientConnection::XbytesToText (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes == nullptr)
        return {};

    size_t length = 0;

    while (length < size && bytes[length] != 0)
        ++length;

    // Built in one go: appending character by character measures the text again at every step,
    // so a large reply or stream chunk took minutes and held its thread past every stop.
    juce::HeapBlock<juce::juce_wchar> characters (length + 1);

    for (size_t i = 0; i < length; ++i)
        characters[i] = (juce::juce_wchar) bytes[i];

    // The String constructor reads up to this zero, for which the block has one place more than
    // the text.
    characters[length] = 0;
    return juce::String (juce::CharPointer_UTF32 (characters.get()));
}

// libcurl calls this for each piece of a body. Returning any count other than the one offered
// makes the transfer fail.
size_t XURLCurlClientConnection::XcurlWriteFunction (char* data, size_t size, size_t count, void* target)
{
    const auto bytes = size * count;
    auto* connection = static_cast<XURLCurlClientConnection*> (target);

    if (connection != nullptr && bytes > 0)
    {
        // In a blocking request this thread already holds the lock, which may be entered again; in
        // a stream it is taken here for the first time.
        const juce::ScopedLock lock (connection->transferLock);

        // Beyond the limit the transfer fails instead of holding without bound.
        if (connection->receiveBuffer.getSize() + bytes > C_maximumReplyBytes)
            return 0;

        connection->receiveBuffer.append (data, bytes);
    }

    return bytes;
}

juce::MemoryBlock XURLCurlClientConnection::xtakeReceivedData()
{
    const juce::ScopedLock lock (transferLock);
    juce::MemoryBlock data;
    // The swap empties the buffer without copying, and the listeners can then run outside
    // transferLock. For a stream the size limit thus counts only the bytes not yet taken.
    data.swapWith (receiveBuffer);
    return data;
}

void XURLCurlClientConnection::XsetCredentials (const juce::String& userAndPassword)
{
    using namespace XURLCurlClientConnectionDetail;
    // Waits for a blocking request in progress, since that holds the lock throughout. The
    // credentials then stay on the handle for later requests until they are set again.
    const juce::ScopedLock lock (transferLock);
    credentials = userAndPassword;

    if (easyHandle == nullptr)
        return;

    if (credentials.isEmpty())
    {
        curl_easy_setopt (easy (easyHandle), CURLOPT_HTTPAUTH, (long) CURLAUTH_NONE);
        curl_easy_setopt (easy (easyHandle), CURLOPT_USERPWD, nullptr);
        return;
    }

    curl_easy_setopt (easy (easyHandle), CURLOPT_HTTPAUTH, (long) CURLAUTH_BASIC);
    curl_easy_setopt (easy (easyHandle), CURLOPT_USERPWD, credentials.toRawUTF8());
}

void XURLCurlClientConnection::xprepareTransfer (const juce::String& URL, const juce::String& method, const juce::String& header,
                                                 const void* body, size_t bodyLength, bool streaming, Limits limits)
{
    using namespace XURLCurlClientConnectionDetail;
    // The caller must hold transferLock and have checked that the easy handle exists.
    auto* curl = easy (easyHandle);

    // libcurl does not copy the list, so it is kept until the next request replaces it. An empty
    // header sets null, which drops the previous request's header.
    curl_slist_free_all (static_cast<curl_slist*> (headerList));
    headerList = header.isNotEmpty() ? curl_slist_append (nullptr, header.toRawUTF8()) : nullptr;
    curl_easy_setopt (curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*> (headerList));

    // The body goes out with its length, also when it is empty; the method text is sent as given.
    requestBody.replaceAll (body, bodyLength);
    // The explicit size lets the body contain zero bytes. libcurl reads the body from requestBody
    // without copying it, so that member must stay unchanged until the transfer ends. An empty
    // body is passed as "" because null would make libcurl ask a read callback for it.
    curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) bodyLength);
    curl_easy_setopt (curl, CURLOPT_POSTFIELDS, bodyLength > 0 ? requestBody.getData() : "");
    // Replaces only the method word: the options above still make libcurl treat the request as a
    // POST with a body.
    curl_easy_setopt (curl, CURLOPT_CUSTOMREQUEST, method.toRawUTF8());
    curl_easy_setopt (curl, CURLOPT_URL, URL.toRawUTF8());

    // A stream is quiet between events for as long as it likes: it has neither limit.
    const int totalMs = streaming ? 0 : (limits.totalMs >= 0 ? limits.totalMs : totalTimeoutMs.load());
    // A negative limit takes the connection's setting and 0 switches the limit off. With
    // silenceLimitMs at 5000, a limit of -1 gives 5000, 0 gives none and 800 gives 800.
    const int silenceMs = streaming ? 0 : (limits.silenceMs >= 0 ? limits.silenceMs : silenceLimitMs.load());
    curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) connectTimeoutMs.load());
    curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long) totalMs);
    // A reply announced beyond what is kept fails at its header, not after the link has carried
    // it up to the limit (over a slow link, longer than the request may take).
    curl_easy_setopt (curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) (streaming ? 0 : C_maximumReplyBytes));
    // Silence is judged by the progress callback: libcurl's low-speed check averages over
    // seconds, so bytes sent at the start would hide a silence of as long again.
    transferSilenceMs = silenceMs;
    silenceEnded = false;
    // The silence clock starts before there is a connection, so time spent connecting without a
    // counted byte is silence too.
    lastMoved = { 0, 0, XNetworkUtility::XnowMs() };

    if (deviceID.load() != 0)
    {
        // libcurl's own checks are off for a unit because verifyUnitCertificate takes their place,
        // installed through the context function below.
        curl_easy_setopt (curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt (curl, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt (curl, CURLOPT_SSL_CTX_FUNCTION, &unitSSLContext);
        curl_easy_setopt (curl, CURLOPT_SSL_CTX_DATA, this);
    }
    else
    {
        // All four options are put back, since the handle is reused and may last have served a
        // non-zero deviceID.
        curl_easy_setopt (curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt (curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt (curl, CURLOPT_SSL_CTX_FUNCTION, nullptr);
        curl_easy_setopt (curl, CURLOPT_SSL_CTX_DATA, nullptr);
    }

    // An empty text tells the error paths that libcurl wrote no details, and they fall back to
    // curl_easy_strerror.
    errorText[0] = 0;
    receiveBuffer.reset();
}

juce::String XURLCurlClientConnection::XsendURLRequest (const juce::String& URL, const juce::String& method, const juce::String& header,
                                                        const juce::String& body, int& status)
{
    const auto bytes = body.toRawUTF8();
    // The length counts UTF-8 bytes, not characters: "é" goes out as 2 bytes.
    return XsendURLRequest (URL, method, header, bytes, body.getNumBytesAsUTF8(), status);
}

juce::String XURLCurlClientConnection::XsendURLRequest (const juce::String& URL, const juce::String& method, const juce::String& header,
                                                        const void* body, size_t bodyLength, int& status, Limits limits)
{
    juce::MemoryBlock reply;
    XsendURLRequestData (URL, method, header, body, bodyLength, status, reply, limits);
    // The text ends at the first zero byte of the reply; XsendURLRequestData gives the bytes
    // whole.
    return XbytesToText (reply.getData(), reply.getSize());
}

void XURLCurlClientConnection::XsendURLRequestData (const juce::String& URL, const juce::String& method, const juce::String& header,
                                                    const void* body, size_t bodyLength, int& status, juce::MemoryBlock& reply,
                                                    Limits limits)
{
    using namespace XURLCurlClientConnectionDetail;

    // Held for the whole transfer, so blocking requests from several threads run one after
    // another.
    const juce::ScopedLock lock (transferLock);
    // Stands for a request that got no status of its own. A server's real 400 looks the same here,
    // but also sets lastRequestAnswered.
    status = 400;
    reply.reset();
    lastRequestTimedOut = false;
    lastRequestAnswered = false;

    if (activeTransfers.load() != 0 || easyHandle == nullptr || aborted)
        return;

    xprepareTransfer (URL, method, header, body, bodyLength, false, limits);
    const auto outcome = curl_easy_perform (easy (easyHandle));
    // Silence ends the transfer through the progress callback, so libcurl reports it as an abort;
    // silenceEnded tells it from XabortRequests.
    lastRequestTimedOut = outcome == CURLE_OPERATION_TIMEDOUT || (outcome == CURLE_ABORTED_BY_CALLBACK && silenceEnded);
    // A refused certificate counts as answered, because a peer was there to present it.
    lastRequestAnswered = outcome == CURLE_OK || outcome == CURLE_PEER_FAILED_VERIFICATION;

    if (outcome == CURLE_ABORTED_BY_CALLBACK && silenceEnded)
    {
        XLogger::Xlog (XLOG_ERROR, "XURLCurlClientConnection->XsendURLRequest: Request to unit " + juce::String (deviceID.load())
                                       + " failed: no byte moved for " + juce::String (transferSilenceMs) + " ms");
    }
    else if (outcome == CURLE_OK)
    {
        // A 404 or 500 is CURLE_OK as well and comes back with its status and body.
        long code = 0;
        curl_easy_getinfo (easy (easyHandle), CURLINFO_RESPONSE_CODE, &code);
        status = (int) code;
        reply.swapWith (receiveBuffer);
    }
    else
    {
        // Named by its unit, so that the log tells which unit misbehaved.
        XLogger::Xlog (XLOG_ERROR, "XURLCurlClientConnection->XsendURLRequest: Request to unit " + juce::String (deviceID.load()) + " failed: "
                                       + juce::String (errorText[0] != 0 ? errorText.get() : curl_easy_strerror (outcome)));
    }

    // Drops what a failed transfer had received; its reply stays empty.
    receiveBuffer.reset();
}

void XURLCurlClientConnection::XsendAsyncURLRequest (const juce::String& URL, const juce::String& method, const juce::String& header,
                                                     const juce::String& body)
{
    using namespace XURLCurlClientConnectionDetail;

    // A stream still ending on this connection is finished first.
    if (isThreadRunning())
    {
        // The old thread detaches the easy handle and resets the shared state as it ends, so that
        // has to happen before the new stream is prepared.
        XstopAsyncRequest();
        XNetworkUtility::XstopThread (*this, 10000);
    }

    {
        const juce::ScopedLock lock (transferLock);

        if (easyHandle == nullptr || multiHandle == nullptr || aborted)
            return;

        xprepareTransfer (URL, method, header, body.toRawUTF8(), body.getNumBytesAsUTF8(), true);
        curl_multi_add_handle (multi (multiHandle), easy (easyHandle));
        // Both values are set before the thread starts: run tests them before its first round and
        // would otherwise end at once.
        running = true;
        activeTransfers = 1;
        streamStatus = 0;
    }

    startThread();
}

bool XURLCurlClientConnection::xsilentFor (long long downloaded, long long uploaded)
{
    if (transferSilenceMs <= 0)
        return false;

    const auto now = XNetworkUtility::XnowMs();

    // Any difference restarts the clock, also a count that falls back.
    if (downloaded != lastMoved.downloaded || uploaded != lastMoved.uploaded)
    {
        lastMoved = { downloaded, uploaded, now };
        return false;
    }

    // Strictly longer than the limit: with 5000 ms and the last movement at 1000, a call at 6000
    // goes on and one at 6001 ends the transfer.
    silenceEnded = now - lastMoved.atMs > transferSilenceMs;
    return silenceEnded;
}

bool XURLCurlClientConnection::xstreamAnswered (juce::int64 startedMs)
{
    // The code stays 0 until a response has arrived. It is stored before the limit is looked at,
    // so streamStatus is kept up even when the limit is 0 and every answer is accepted.
    long code = 0;
    curl_easy_getinfo (XURLCurlClientConnectionDetail::easy (easyHandle), CURLINFO_RESPONSE_CODE, &code);
    streamStatus = (int) code;
    const int limit = streamAnswerLimitMs.load();

    if (limit == 0)
        return true;

    if (code == 0 && XNetworkUtility::XnowMs() - startedMs > limit)
    {
        XLogger::Xlog (XLOG_ERROR, "XURLCurlClientConnection->run: Stream of unit " + juce::String (deviceID.load()) + " not answered within "
                                       + juce::String (limit) + " ms; ended");
        return false;
    }

    // Integer division leaves the status class: 204 gives 2 and goes on, 401 gives 4 and ends the
    // stream.
    if (code != 0 && code / 100 != 2)
    {
        XLogger::Xlog (XLOG_ERROR, "XURLCurlClientConnection->run: Stream of unit " + juce::String (deviceID.load()) + " refused with status "
                                       + juce::String ((int) code) + "; ended");
        return false;
    }

    return true;
}

void XURLCurlClientConnection::XabortRequests()
{
    // Set before the stream is stopped. From then on neither kind of request starts, and a
    // blocking one in progress ends at its next progress call.
    aborted = true;
    XstopAsyncRequest();
}

void XURLCurlClientConnection::XstopAsyncRequest()
{
    // Cleared before the wake-up, so that the thread finds it false when its poll returns. The
    // call does not wait for the thread, and it leaves a blocking request alone.
    running = false;

    if (multiHandle != nullptr)
        curl_multi_wakeup (XURLCurlClientConnectionDetail::multi (multiHandle));
}

void XURLCurlClientConnection::run()
{
    const XCLocaleScope cLocale;

    using namespace XURLCurlClientConnectionDetail;

    const auto started = XNetworkUtility::XnowMs();

    while (running && activeTransfers.load() != 0 && ! threadShouldExit())
    {
        int stillRunning = 0;
        curl_multi_perform (multi (multiHandle), &stillRunning);
        // When this falls to 0 the round still goes on, so the bytes that came with the end are
        // delivered before the loop stops.
        activeTransfers = stillRunning;

        // Checked before delivery, so the body of a refusal, such as the page sent with a 401,
        // does not reach the listeners.
        if (! xstreamAnswered (started))
            break;

        const auto data = xtakeReceivedData();
        const auto text = XbytesToText (data.getData(), data.getSize());

        if (! data.isEmpty())
        {
            const int number = connectionID;
            const auto unit = deviceID.load();
            const juce::ScopedLock lock (listenerLock);

            XcallListenersLastFirst (listeners, [&] (XURLConnectionListener& listener)
            {
                // The bytes come first and the text second, for the same chunk. Chunks are cut
                // wherever the network cut them, so a listener has to join the parts of a message
                // itself.
                listener.XHTTPAsyncDataHandler (number, unit, data);

                if (text.isNotEmpty())
                    listener.XHTTPAsyncMessageHandler (number, unit, 0, text);
            });
        }

        // Waits at most 20 ms, less when data arrives or XstopAsyncRequest wakes it, so the loop
        // neither spins nor misses a stop for long.
        if (stillRunning != 0)
            curl_multi_poll (multi (multiHandle), nullptr, 0, 20, nullptr);
    }

    int pending = 0;

    // Read before the handle is removed, because removal discards its message. A stream ended from
    // this side before it finished has none and logs nothing here.
    while (auto* message = curl_multi_info_read (multi (multiHandle), &pending))
        if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK)
            XLogger::Xlog (XLOG_ERROR, "XURLCurlClientConnection->run: Stream of unit " + juce::String (deviceID.load()) + " ended: "
                                           + juce::String (errorText[0] != 0 ? errorText.get() : curl_easy_strerror (message->data.result)));

    const juce::ScopedLock lock (transferLock);
    // libcurl refuses a blocking transfer on a handle that is still attached to a multi handle.
    curl_multi_remove_handle (multi (multiHandle), easy (easyHandle));
    receiveBuffer.reset();
    // Still 1 when the loop was left early; without the reset later blocking requests would keep
    // returning 400.
    activeTransfers = 0;
    running = false;
}
