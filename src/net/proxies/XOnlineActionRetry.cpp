/*
 * Runs an online action's check up to C_tries times for one spell, and names that spell to the
 * running thread so that the check can stop between its reads.
 */
#include "net/proxies/XOnlineActionRetry.h"

#include "net/proxies/XProxyClock.h"
#include "services/XLogger.h"

namespace
{
    // The spell of the online action whose check runs on this thread.
    thread_local const XOnlineSpell* C_checkSpell = nullptr;
}

XOnlineSpell XOnlineSpell::XofAction (const XDeviceProxy& proxy, const juce::Array<juce::var>& values)
{
    // The cast through a 64-bit integer keeps counts above 0x7FFFFFFF whole, so they still equal
    // the proxy's unsigned count.
    if (values.size() == 1)
        return { proxy, (juce::uint32) (juce::int64) values.getReference (0) };

    return { proxy, proxy.XgetOfflineChangeCount() };
}

bool XOnlineSpell::XendedOnThisThread() noexcept
{
    return C_checkSpell != nullptr && C_checkSpell->XhasEnded();
}

bool XOnlineActionRetry::XrunTries (XDeviceProxy& proxy, const XOnlineSpell& spell, int pauseMs, const std::function<bool()>& check,
                                    const juce::String& logName)
{
    const auto ended = [&spell] { return spell.XhasEnded(); };

    for (int attempt = 1; attempt <= C_tries; ++attempt)
    {
        if (ended())
            return false;

        bool passed = false;

        {
            // The earlier pointer is put back, not null, so a run nested in another's check leaves
            // the outer spell named.
            const auto* outer = std::exchange (C_checkSpell, &spell);
            const juce::ScopeGuard restore { [outer] { C_checkSpell = outer; } };
            passed = check();
        }

        // Tested before the result: a pass for an ended spell must not make the proxy ready.
        if (ended())
            return false;

        if (passed)
        {
            proxy.XsetProxyReadyStatus (1);
            Xreset();
            return true;
        }

        if (! XProxyClock::XsleepMs (pauseMs, ended))
            return false;
    }

    if (ended())
        return false;

    // Called first, so that the line logs the new delay: 10 after a first failure, then 20.
    XactionFailed();
    XLogger::Xlog (XLOG_ERROR, logName + "->XperformRemoteCommand: Online Full Read action failed after all retry. Tried again in "
                                   + juce::String (XgetDelayTicks()) + " s.");
    return false;
}
