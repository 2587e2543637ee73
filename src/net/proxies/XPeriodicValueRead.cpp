#include "net/proxies/XPeriodicValueRead.h"

#include <juce_core/juce_core.h>

#include <limits>

int XPeriodicValueRead::XrandomStart (int n)
{
    return n > 0 ? -(juce::Random::getSystemRandom().nextInt (std::numeric_limits<int>::max()) % n) : 0;
}

bool XPeriodicValueRead::Xtick (std::atomic<int>& counter, int interval, bool online)
{
    const int count = counter.load();

    if (interval > 0 && online)
    {
        counter = count + 1;

        if (count > interval)
        {
            counter = 0;
            return true;
        }

        return false;
    }

    if (count > 0)
        counter = XrandomStart (interval > 0 ? interval : 60);

    return false;
}
