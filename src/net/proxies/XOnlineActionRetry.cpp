#include "net/proxies/XOnlineActionRetry.h"

#include "net/proxies/XProxyClock.h"
#include "services/XLogger.h"

bool XOnlineActionRetry::XrunTries (XDeviceProxy& proxy, int pauseMs, const std::function<bool()>& check, const juce::String& logName)
{
    const auto retired = [&proxy] { return proxy.XisRetired(); };

    for (int attempt = 1; attempt <= C_tries; ++attempt)
    {
        if (retired())
            return false;

        if (check())
        {
            proxy.XsetProxyReadyStatus (1);
            Xreset();
            return true;
        }

        if (! XProxyClock::XsleepMs (pauseMs, retired))
            return false;
    }

    XactionFailed();
    XLogger::Xlog (XLOG_ERROR, logName + "->XperformRemoteCommand: Online Full Read action failed after all retry. Tried again in "
                                   + juce::String (XgetDelayTicks()) + " s.");
    return false;
}
