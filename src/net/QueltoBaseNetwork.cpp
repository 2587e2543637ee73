/*
 * Provides helpers that stop a thread, find and take messages in a byte buffer whose fill count
 * the caller keeps, and read a steady clock.
 */
#include "net/QueltoBaseNetwork.h"

#include "services/XMonotonicClock.h"

bool XNetworkUtility::XstopThread (juce::Thread& thread, int timeoutMs)
{
    if (! thread.isThreadRunning())
        return true;

    // The exit flag is set before the wake-up, so a thread leaving its wait can see it at once.
    // False means that it was still running after timeoutMs.
    thread.signalThreadShouldExit();
    thread.notify();
    return thread.waitForThreadToExit (timeoutMs);
}

int XNetworkUtility::XfindPattern (const unsigned char* data, int held, const unsigned char* pattern, int patternLength, int from)
{
    if (data == nullptr || pattern == nullptr || patternLength <= 0)
        return -1;

    for (int p = juce::jmax (0, from); p + patternLength <= held; ++p)
        if (std::memcmp (data + p, pattern, (size_t) patternLength) == 0)
            return p;

    return -1;
}

void XNetworkUtility::XdropFront (unsigned char* data, size_t& held, size_t count)
{
    // Limited to what is held, as the unsigned subtraction below would otherwise wrap around.
    count = juce::jmin (count, held);

    if (count > 0 && held > count)
        std::memmove (data, data + count, held - count);

    held -= count;
}

int XNetworkUtility::XtakeMessage (unsigned char* data, int& held, int start, int end, unsigned char* destination)
{
    // The end index is inclusive: 2 to 5 copies 4 bytes. Bytes before start are dropped too, so 10
    // held bytes become 4.
    const int length = end - start + 1;
    std::memcpy (destination, data + start, (size_t) length);

    auto rest = (size_t) juce::jmax (0, held);
    XdropFront (data, rest, (size_t) end + 1);
    held = (int) rest;
    return length;
}

juce::int64 XNetworkUtility::XnowMs()
{
    return XMonotonicClock::XsteadyMs();
}
