#include "net/proxies/XProxyLimit.h"

#include "services/XLogger.h"
#include "services/XSystemSetting.h"

int XProxyLimit::XgetLimit()
{
    const auto limit = XSystemSetting::C_Singleton.proxyLimit.load (std::memory_order_relaxed);
    return limit > 0 ? limit : XSystemSetting::C_defaultProxyLimit;
}

bool XProxyLimit::XadmitOne (size_t held, const juce::String& unit)
{
    const auto decision = XdecideOne (held);

    if (decision.firstRefusal)
        XlogRefusal (unit);

    return decision.admitted;
}

XProxyLimit::Decision XProxyLimit::XdecideOne (size_t held)
{
    if (held < (size_t) XgetLimit())
    {
        refusing.store (false, std::memory_order_relaxed);
        return { true, false };
    }

    return { false, ! refusing.exchange (true, std::memory_order_relaxed) };
}

void XProxyLimit::XlogRefusal (const juce::String& unit) const
{
    XLogger::Xlog (XLOG_ERROR, juce::String (owner) + ": the limit of " + juce::String (XgetLimit()) + " " + what + " is reached: "
                                   + XLogger::XoutsideText (unit) + " is refused, and so is every further new unit until one is removed"
                                   + " (setting DEVICE_PROXY_LIMIT)");
}

juce::String XProxyLimit::XdescribeUnit (juce::uint64 deviceID, const juce::String& name, const juce::String& model)
{
    auto text = "unit " + juce::String (deviceID);

    if (name.isNotEmpty() || model.isNotEmpty())
        text << " (name \"" << name << "\", model \"" << model << "\")";

    return text;
}
