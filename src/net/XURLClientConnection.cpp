#include "net/XURLClientConnection.h"

#include "services/XListenerCalls.h"
#include "net/QueltoBaseNetwork.h"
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
    }

    // A thread that is just ending after an empty queue is waited for and started again.
    if (isThreadRunning())
    {
        const juce::ScopedLock lock (requestLock);

        if (running)
            return true;
    }

    XNetworkUtility::XstopThread (*this, 10000);
    startThread();
    return true;
}

juce::String XURLClientConnection::xperform (const PendingRequest& request, int& status)
{
    status = 0;
    auto url = juce::URL (request.URL);

    if (! request.isGet)
        url = url.withPOSTData (request.body);

    // An empty command leaves the stream's own choice (GET, or POST with a body).
    const auto options = juce::URL::InputStreamOptions (request.isGet ? juce::URL::ParameterHandling::inAddress
                                                                      : juce::URL::ParameterHandling::inPostData)
                             .withConnectionTimeoutMs (connectTimeoutMs.load())
                             .withStatusCode (&status)
                             .withExtraHeaders (request.headers)
                             .withHttpRequestCmd (request.isGet ? juce::String() : request.command);

    const auto stream = url.createInputStream (options);

    if (stream == nullptr)
        return {};

    // Read what the response declares, as it arrives: a large declared length allocates
    // nothing up front, and the total time-out bounds a peer that trickles.
    const auto declared = stream->getTotalLength();

    if (declared <= 0)
        return {};

    juce::MemoryOutputStream received;
    const auto deadline = XNetworkUtility::XnowMs() + totalTimeoutMs.load();
    char chunk[8192];

    while (received.getDataSize() < (size_t) declared && XNetworkUtility::XnowMs() < deadline && ! threadShouldExit())
    {
        const auto wanted = (int) juce::jmin ((juce::int64) sizeof (chunk), declared - (juce::int64) received.getDataSize());
        const int count = stream->read (chunk, wanted);

        if (count <= 0)
            break;

        received.write (chunk, (size_t) count);
    }

    return XURLCurlClientConnection::XbytesToText (received.getData(), received.getDataSize());
}

void XURLClientConnection::run()
{
    {
        const juce::ScopedLock lock (requestLock);
        running = true;
    }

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
        const auto body = xperform (request, status);
        juce::var json;
        bool isJSON = body.isNotEmpty() && juce::JSON::parse (XUtility::XunescapeString (body), json).wasOk();

        // Performed: the same URL may be asked for again, also by a listener from its call.
        {
            const juce::ScopedLock lock (requestLock);
            lastBackgroundReplyJSON = json;
            inFlight.reset();
        }

        {
            const int number = clientID;
            const juce::ScopedLock lock (listenerLock);

            XcallListenersLastFirst (listeners, [&] (XURLConnectionListener& listener)
            {
                listener.XURLCompleted (number, 0, request.URL, request.isGet, status, isJSON, body);
            });
        }

        wait (50);
    }

    const juce::ScopedLock lock (requestLock);
    running = false;
}
