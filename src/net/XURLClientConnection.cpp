#include "net/XURLClientConnection.h"

#include "net/QueltoBaseNetwork.h"
#include "services/XCLocale.h"
#include "services/XListenerCalls.h"
#include "services/XUtility.h"

#include <algorithm>

XURLClientConnection::XURLClientConnection()
    : juce::Thread ("URL Connection Thread")
{
}

XURLClientConnection::~XURLClientConnection()
{
    {
        const juce::ScopedLock lock (requestLock);
        pending.clear();
        running = false;
    }

    XNetworkUtility::XstopThread (*this, 10000);
}

void XURLClientConnection::XaddListener (XURLConnectionListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    XNetworkUtility::XaddListenerOnce (listeners, listener);
}

void XURLClientConnection::XremoveListener (XURLConnectionListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void XURLClientConnection::XsetTimeouts (int connectMs, int totalMs)
{
    connectTimeoutMs = juce::jmax (0, connectMs);
    totalTimeoutMs = juce::jmax (0, totalMs);
}

juce::var XURLClientConnection::XgetLastBackgroundReplyJSON() const
{
    const juce::ScopedLock lock (requestLock);
    return lastBackgroundReplyJSON;
}

bool XURLClientConnection::XqueueRequest (const juce::String& URL, bool isGet, const juce::String& command,
                                          const juce::String& headers, const juce::String& body)
{
    {
        const juce::ScopedLock lock (requestLock);
        // Keyed by the whole text: different URLs are different requests, whatever their hashes.
        const bool queued = std::any_of (pending.begin(), pending.end(), [&] (const PendingRequest& r) { return r.URL == URL; });

        if (queued || (inFlight && *inFlight == URL))
            return false;

        if (isGet)
            pending.push_back ({ URL, true, {}, {}, {} });
        else
            pending.push_back ({ URL, false, command, headers, body });

        // The thread serves the queue until it finds it empty. Marked running here, before it
        // starts, so that a request queued while it is starting leaves it alone: stopping it
        // then could cut the transfer it has just begun and report an empty reply.
        if (running)
            return true;

        running = true;
    }

    // A thread that has just ended its run after an empty queue is waited for, then started again.
    if (! XNetworkUtility::XstopThread (*this, 10000) || ! startThread())
    {
        // Left queued: the next request tries to start the thread again.
        const juce::ScopedLock lock (requestLock);
        running = false;
    }

    return true;
}

juce::MemoryBlock XURLClientConnection::XperformRequest (const juce::String& URL, bool isGet, const juce::String& command,
                                                        const juce::String& headers, const juce::String& body, int& status)
{
    status = 0;
    auto url = juce::URL (URL);

    if (! isGet)
        url = url.withPOSTData (body);

    // An empty command leaves the stream's own choice (GET, or POST with a body).
    const auto options = juce::URL::InputStreamOptions (isGet ? juce::URL::ParameterHandling::inAddress
                                                              : juce::URL::ParameterHandling::inPostData)
                             .withConnectionTimeoutMs (connectTimeoutMs.load())
                             .withStatusCode (&status)
                             .withExtraHeaders (headers)
                             .withHttpRequestCmd (isGet ? juce::String() : command);

    const auto stream = url.createInputStream (options);

    if (stream == nullptr)
        return {};

    // Read what the response declares (or, without a length, up to its end) as it arrives:
    // a large declared length allocates nothing up front, the total time-out bounds a peer
    // that trickles and the size limit one that never stops.
    const auto declared = stream->getTotalLength();
    const auto limit = (juce::int64) XURLCurlClientConnection::C_maximumReplyBytes;

    if (declared > limit)
        return {};

    juce::MemoryOutputStream received;
    const auto deadline = XNetworkUtility::XnowMs() + totalTimeoutMs.load();
    char chunk[8192];

    while ((declared < 0 || received.getDataSize() < (size_t) declared) && XNetworkUtility::XnowMs() < deadline && ! threadShouldExit())
    {
        const auto remaining = (declared < 0 ? limit + 1 : declared) - (juce::int64) received.getDataSize();
        const int count = stream->read (chunk, (int) juce::jmin ((juce::int64) sizeof (chunk), remaining));

        if (count <= 0)
            break;

        received.write (chunk, (size_t) count);

        if ((juce::int64) received.getDataSize() > limit)
            return {};
    }

    return received.getMemoryBlock();
}

bool XURLClientConnection::XparseReplyJSON (const juce::MemoryBlock& reply, juce::var& json)
{
    if (reply.isEmpty())
        return false;

    // A server may begin its reply with a byte-order mark: the parse skips it (the reply's
    // text stays as it came).
    const auto* bytes = static_cast<const unsigned char*> (reply.getData());
    const size_t mark = reply.getSize() >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf ? 3 : 0;
    const auto text = XUtility::XdecodeUTF8 (bytes + mark, reply.getSize() - mark);

    juce::var parsed;

    if (! juce::JSON::parse (XUtility::XunescapeString (text), parsed).wasOk())
        return false;

    json = parsed;
    return true;
}

void XURLClientConnection::run()
{
    const XCLocaleScope cLocale;

    while (! threadShouldExit())
    {
        PendingRequest request;

        {
            const juce::ScopedLock lock (requestLock);

            if (pending.empty())
            {
                running = false;
                return;
            }

            request = std::move (pending.front());
            pending.pop_front();
            inFlight = request.URL;
        }

        int status = 0;
        const auto reply = XperformRequest (request.URL, request.isGet, request.command, request.headers, request.body, status);
        const auto body = XURLCurlClientConnection::XbytesToText (reply.getData(), reply.getSize());
        juce::var json;
        bool isJSON = XparseReplyJSON (reply, json);

        // Performed: the same URL may be asked for again, also by a listener from its call.
        {
            const juce::ScopedLock lock (requestLock);

            if (isJSON)
                lastBackgroundReplyJSON = json;

            inFlight.reset();
        }

        {
            const int number = clientID;
            const juce::ScopedLock lock (listenerLock);

            XcallListenersLastFirst (listeners, [&] (XURLConnectionListener& listener)
            {
                listener.XURLCompletedData (number, request.URL, request.isGet, status, isJSON, reply);
                listener.XURLCompleted (number, 0, request.URL, request.isGet, status, isJSON, body);
            });
        }

        wait (50);
    }

    const juce::ScopedLock lock (requestLock);
    running = false;
}
