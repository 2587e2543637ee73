#pragma once

#include <juce_core/juce_core.h>

/** Where a read of a unit's values into the design takes them from (going back to design mode
    with "Save"). Both take what the DSP proxies hold; neither reads from the network.
    - The unit online: the values it gives now (XDSPProxy::XgetUnitGivenValue).
    - A unit gone: one the project followed online from a value mark on (the load's end) that
      went offline since. A value counts only when the unit gave it after that mark and no write
      of the program's is pending or running on it (XDSPProxy::XgetGoneUnitGivenValue). */
struct XUnitValueSource
{
    bool gone = false;
    juce::uint64 givenAfter = 0;

    static XUnitValueSource XunitOnline() noexcept { return {}; }
    static XUnitValueSource XunitGone (juce::uint64 mark) noexcept { return { true, mark }; }
};
