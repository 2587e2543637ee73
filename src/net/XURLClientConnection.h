#pragma once

#include "net/XURLCurlClientConnection.h"

#include <deque>
#include <optional>

/** A background request queue on the framework's URL streams: the owner queues requests, the
    connection's thread performs them one at a time, parses each body as JSON and reports
    completion to the listeners. The thread ends by itself when the queue is empty. */
class XURLClientConnection : public juce::Thread
{
public:
    XURLClientConnection();
    ~XURLClientConnection() override;

    /** Queues a request behind those already queued; false when a request for the same URL
        text is already queued or being performed. A GET is queued with empty command, headers
        and body; otherwise the command replaces POST when not empty. */
    bool XqueueRequest (const juce::String& URL, bool isGet, const juce::String& command,
                        const juce::String& headers, const juce::String& body);

    void XaddListener (XURLConnectionListener* listener);
    void XremoveListener (XURLConnectionListener* listener);

    /** Connect time-out and total time-out of a request in milliseconds. */
    void XsetTimeouts (int connectMs, int totalMs);

    /** The JSON value of the last body received by the thread. */
    juce::var XgetLastBackgroundReplyJSON() const;

    void run() override;

    /** Performs one request on the calling thread: the reply's bytes as received (the declared
        length, or up to the end when none is declared; at most
        XURLCurlClientConnection::C_maximumReplyBytes, a longer reply gives nothing) and the
        server's status (0 without a response). */
    juce::MemoryBlock XperformRequest (const juce::String& URL, bool isGet, const juce::String& command,
                                       const juce::String& headers, const juce::String& body, int& status);

    /** Parses a reply as the JSON the clients keep: its UTF-8 text, unescaped, whose top
        level is an object or array (white space alone parses to nothing). */
    static bool XparseReplyJSON (const juce::MemoryBlock& reply, juce::var& json);

    /** Number passed back as the first argument of XURLCompleted. */
    std::atomic<int> clientID { 0 };

    /** JSON of the owner's last synchronous request on this client (filled by the owner). */
    juce::var lastReplyJSON;

private:
    struct PendingRequest
    {
        juce::String URL;
        bool isGet = true;
        juce::String command;
        juce::String headers;
        juce::String body;
    };


    mutable juce::CriticalSection requestLock;
    /** Oldest first. */
    std::deque<PendingRequest> pending;
    /** The URL of the request the thread is performing, taken off the queue. */
    std::optional<juce::String> inFlight;
    juce::var lastBackgroundReplyJSON;
    bool running = false;
    std::atomic<int> connectTimeoutMs { XURLCurlClientConnection::C_defaultConnectTimeoutMs };
    std::atomic<int> totalTimeoutMs { XURLCurlClientConnection::C_defaultTotalTimeoutMs };
    juce::Array<XURLConnectionListener*> listeners;
    juce::CriticalSection listenerLock;

    JUCE_DECLARE_NON_COPYABLE (XURLClientConnection)
};
