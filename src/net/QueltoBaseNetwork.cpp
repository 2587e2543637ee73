#include "net/QueltoBaseNetwork.h"

bool XNetworkUtility::XstopThread (juce::Thread& thread, int timeoutMs)
{
    if (! thread.isThreadRunning())
        return true;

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

juce::int64 XNetworkUtility::XnowMs()
{
    return juce::Time::currentTimeMillis();
}
