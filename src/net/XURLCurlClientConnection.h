#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** How the HTTP client connections report: XURLCompleted once per finished background
    request, XHTTPAsyncMessageHandler for every piece of streamed data. */
class XURLConnectionListener
{
public:
    virtual ~XURLConnectionListener() = default;

    virtual void XURLCompleted (int clientNumber, juce::uint64 deviceID, const juce::String& URL, bool isGet,
                                int status, bool& isJSON, const juce::String& body) = 0;
    virtual void XHTTPAsyncMessageHandler (int connectionNumber, juce::uint64 deviceID, int tag, const juce::String& data) = 0;

    /** The same events with the bytes exactly as received (zeros and UTF-8 intact); called just
        before the text forms. Listeners that read bytes override these. */
    virtual void XURLCompletedData (int clientNumber, const juce::String& URL, bool isGet, int status, bool isJSON,
                                    const juce::MemoryBlock& body)
    {
        juce::ignoreUnused (clientNumber, URL, isGet, status, isJSON, body);
    }

    virtual void XHTTPAsyncDataHandler (int connectionNumber, juce::uint64 deviceID, const juce::MemoryBlock& data)
    {
        juce::ignoreUnused (connectionNumber, deviceID, data);
    }
};

//==============================================================================
/** How long one request may take, in milliseconds: in all, and without a byte moving either
    way (0: silence is not limited). -1 takes the connection's (XsetTimeouts). */
struct XURLRequestLimits
{
    int totalMs = -1;
    int silenceMs = -1;
};

/** An HTTP(S) client connection on one libcurl transfer handle kept for its whole life, so a
    session cookie from a logon is sent again on every later request. Synchronous requests
    return the body and the status the server answered (400 when the transfer failed); one
    streaming request (server-sent events) hands its data to the listeners on the connection's
    own thread.

    TLS: a connection that belongs to a unit (deviceID set) accepts the unit's own certificate
    the first time it sees it and pins it for that unit; a different certificate later is
    refused with a logged error. Every other host is verified against the system's authorities.
    Requests have a connect and a total time-out (the stream only the connect time-out), and
    connections never wait for each other. */
class XURLCurlClientConnection : public juce::Thread
{
public:
    XURLCurlClientConnection();
    ~XURLCurlClientConnection() override;

    /** Performs the request: method as given, the one header line (empty: none), the body with
        its length in bytes. The response body up to its first zero byte, one character per byte;
        empty on failure. status: the server's status, 400 when the transfer failed or a stream
        is active on this connection. */
    juce::String XsendURLRequest (const juce::String& URL, const juce::String& method, const juce::String& header,
                                  const juce::String& body, int& status);

    using Limits = XURLRequestLimits;

    /** The same with a binary body, within the limits given. */
    juce::String XsendURLRequest (const juce::String& URL, const juce::String& method, const juce::String& header,
                                  const void* body, size_t bodyLength, int& status, Limits limits = {});

    /** The same with the reply's bytes exactly as received (at most C_maximumReplyBytes; a
        larger reply fails). */
    void XsendURLRequestData (const juce::String& URL, const juce::String& method, const juce::String& header,
                              const void* body, size_t bodyLength, int& status, juce::MemoryBlock& reply, Limits limits = {});

    /** HTTP Basic credentials ("user:password") for every later request; empty: none. */
    void XsetCredentials (const juce::String& userAndPassword);

    /** Starts the stream on the connection's thread and returns at once. */
    void XsendAsyncURLRequest (const juce::String& URL, const juce::String& method, const juce::String& header,
                               const juce::String& body);

    /** Asks a running stream to end; the thread ends within one step. */
    void XstopAsyncRequest();

    /** Ends the request in progress within about a second and refuses every later one (status
        400): for a connection let go while another thread may still wait on it. For good. */
    void XabortRequests();

    bool XisAborted() const noexcept { return aborted.load(); }

    /** Whether a stream is running on this connection. */
    bool XisStreaming() const noexcept { return activeTransfers.load() != 0; }

    void XaddListener (XURLConnectionListener* listener);
    void XremoveListener (XURLConnectionListener* listener);

    /** Connect time-out and total time-out of a request in milliseconds, and how long a
        request may go without a byte moving (0: no limit). */
    void XsetTimeouts (int connectMs, int totalMs, int silenceMs = 0);

    /** A stream whose server has not answered its request within ms (0: no limit), or answers
        with a status other than 2xx, ends (logged) and hands nothing on: for a server whose
        streams are its event streams, so that one that does not answer holds no stream that
        looks alive. */
    void XsetStreamAnswerLimit (int ms) { streamAnswerLimitMs = juce::jmax (0, ms); }

    /** The status the last stream was answered with (0: none yet). */
    int XgetStreamStatus() const noexcept { return streamStatus.load(); }

    /** Whether the last request (not a stream) ended on a time limit: the server never answered
        within it (a connect or handshake that never ends, a silent or trickling server), as
        opposed to one that answered or refused. */
    bool XlastRequestTimedOut() const noexcept { return lastRequestTimedOut.load(); }

    /** Whether the server of the last request (not a stream) answered at all: a response of
        any status, or a certificate that was refused. False when the connect was refused, the
        connection cut off or nothing came within the limits. */
    bool XlastRequestAnswered() const noexcept { return lastRequestAnswered.load(); }

    void run() override;

    /** The text of received bytes: up to the first zero byte, each byte one character. */
    static juce::String XbytesToText (const void* data, size_t size);

    /** Whether the transfer in progress has moved no byte for its silence limit, by the totals
        so far (libcurl's progress callback, on the transfer's thread). */
    bool xsilentFor (long long downloaded, long long uploaded);

    /** libcurl's write callback: appends to the connection's receive buffer. */
    static size_t XcurlWriteFunction (char* data, size_t size, size_t count, void* target);

    /** Number passed back as the first argument of XHTTPAsyncMessageHandler. */
    std::atomic<int> connectionID { 0 };
    /** The unit this connection belongs to (0: none, the host is verified normally). */
    std::atomic<juce::uint64> deviceID { 0 };

    /** Whether a unit's certificate is pinned the first time it is seen (true), or only checked
        against a pin it has (false: while two hosts announce the unit, neither is taken for it). */
    std::atomic<bool> pinOnFirstSight { true };
    /** Whether the unit's certificate is only looked at: taken whatever it is, checked against
        nothing and pinned by nothing (for a request that carries nothing of the user's). */
    std::atomic<bool> certificateLookOnly { false };

    /** The one certificate a unit's connection takes from now on (SHA-256 hex; empty: the pin
        decides, as above): another is refused without a question. */
    void XsetAcceptedFingerprint (const juce::String& fingerprint);
    juce::String XgetAcceptedFingerprint() const;

    /** The SHA-256 fingerprint (hex) of the certificate the unit presented at this connection's
        last handshake; empty before one. */
    juce::String XgetPresentedFingerprint() const;
    /** Notes what the last handshake presented (the certificate check's step). */
    void XnotePresentedFingerprint (const juce::String& fingerprint);

    static constexpr int C_defaultConnectTimeoutMs = 10000;
    static constexpr int C_defaultTotalTimeoutMs = 60000;
    /** A synchronous reply, or what a stream holds unread, is never kept beyond this. */
    static constexpr size_t C_maximumReplyBytes = 16u * 1024u * 1024u;

private:
    /** Sets method, URL, header and body on the transfer handle (under transferLock). */
    void xprepareTransfer (const juce::String& URL, const juce::String& method, const juce::String& header,
                           const void* body, size_t bodyLength, bool streaming, Limits limits = {});
    /** Whether the stream may go on, by its answer so far (logged when it may not). */
    bool xstreamAnswered (juce::int64 startedMs);
    juce::MemoryBlock xtakeReceivedData();

    void* easyHandle = nullptr;
    void* multiHandle = nullptr;
    void* headerList = nullptr;
    juce::MemoryBlock receiveBuffer;
    juce::MemoryBlock requestBody;
    juce::String credentials;
    juce::HeapBlock<char> errorText;
    std::atomic<bool> running { false };
    std::atomic<bool> aborted { false };
    std::atomic<int> activeTransfers { 0 };
    std::atomic<int> connectTimeoutMs { C_defaultConnectTimeoutMs };
    std::atomic<int> totalTimeoutMs { C_defaultTotalTimeoutMs };
    std::atomic<int> silenceLimitMs { 0 };
    std::atomic<int> streamAnswerLimitMs { 0 };
    std::atomic<int> streamStatus { 0 };
    std::atomic<bool> lastRequestTimedOut { false };
    std::atomic<bool> lastRequestAnswered { false };

    /** The silence of the synchronous transfer in progress (set under transferLock before it,
        read by its own progress callbacks). */
    struct Moved
    {
        long long downloaded = 0, uploaded = 0;
        juce::int64 atMs = 0;
    };

    int transferSilenceMs = 0;
    bool silenceEnded = false;
    Moved lastMoved;

    /** Serialises the transfers of this connection only, and guards the receive buffer. */
    juce::CriticalSection transferLock;
    /** Guards the two fingerprints (the handshake runs under transferLock, a caller may ask beside it). */
    mutable juce::CriticalSection fingerprintLock;
    juce::String acceptedFingerprint, presentedFingerprint;
    juce::Array<XURLConnectionListener*> listeners;
    juce::CriticalSection listenerLock;

    JUCE_DECLARE_NON_COPYABLE (XURLCurlClientConnection)
};
