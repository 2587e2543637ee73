#include "net/proxies/XBrimcastelDeviceProxyManager.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/XCertificatePinStore.h"
#include "net/proxies/XHeartbeatRecord.h"
#include "services/XLogger.h"

#include <mutex>

XBrimcastelDeviceProxyManager::~XBrimcastelDeviceProxyManager()
{
    // Mapped proxies can outlive the manager (a posted announcement or a hold keeps them) and
    // the DSP proxy manager goes next: their DSP proxy uses are given back now.
    XHeldDSPProxies::XreleaseAllOf<XBrimcastelDSPDeviceProxy> (registry);
}

void XBrimcastelDeviceProxyManager::XDeviceHeartBeatReceived (juce::uint64 deviceID, bool& known)
{
    known = (bool) registry.XfindProxy (deviceID);
}

void XBrimcastelDeviceProxyManager::XNewDeviceHeartBeatReceived (juce::uint64 deviceID, const juce::String& model, const juce::String& IP,
                                                                 const juce::String& gateway, const juce::String& subnet, bool dhcp)
{
    if (model.isEmpty())
        return;

    // As for the Varnel family: a proxy made meanwhile on another service thread keeps the record
    // its identity reply filled in, and its online state.
    if (registry.XfindProxy (deviceID))
        return;

    XBrimcastelDeviceID record;
    XHeartbeatRecord::XfillFromHeartbeat (record, deviceID, model, IP, gateway, subnet, dhcp);
    xcreateDeviceProxy (deviceID, record, false);
}

void XBrimcastelDeviceProxyManager::XupdateDeviceOnlineCount (juce::uint64 deviceID)
{
    // A unit back from offline counts once its identity has answered: its stream ended when it
    // went offline, so the discovery's work for it asks the identity again.
    if (auto proxy = registry.XfindProxy (deviceID); proxy && ! proxy->XisIdentityAwaited())
        proxy->XsetDeviceOnlineStatus (true);
}

//==============================================================================
namespace
{
    std::mutex& modelChangeRuleLock()
    {
        static std::mutex lock;
        return lock;
    }

    XBrimcastelDeviceProxyManager::XModelChangeRule& modelChangeRule()
    {
        static XBrimcastelDeviceProxyManager::XModelChangeRule rule;
        return rule;
    }
}

void XBrimcastelDeviceProxyManager::XsetModelChangeRule (XModelChangeRule rule)
{
    const std::lock_guard<std::mutex> guard (modelChangeRuleLock());
    modelChangeRule() = std::move (rule);
}

bool XBrimcastelDeviceProxyManager::XreportSpeaksForUnit (juce::uint64 deviceID, const XBrimcastelDeviceID& report)
{
    XModelChangeRule rule;

    {
        const std::lock_guard<std::mutex> guard (modelChangeRuleLock());
        rule = modelChangeRule();
    }

    if (rule)
        return rule (deviceID, report);

    // The service checks every connection of a unit against its pin: a report of a pinned unit
    // came from the host holding its certificate.
    return XCertificatePinStore::XgetPinnedFingerprint (deviceID).isNotEmpty();
}

void XBrimcastelDeviceProxyManager::XupdateDeviceStatus (juce::uint64 deviceID, juce::uint32 statusFlags)
{
    if (auto proxy = registry.XfindProxy (deviceID))
        proxy->XsetDeviceIDStatusFlag (statusFlags);
}

//==============================================================================
void XBrimcastelDeviceProxyManager::XDeviceInfoReceived (juce::uint64 deviceID, XBrimcastelDeviceID* record, bool online)
{
    if (record == nullptr)
        return;

    // A unit's reports can come in on several threads at once. A new proxy is mapped only into
    // an empty slot and an old one taken out only while it is still the mapped one, each under the
    // registry's lock: the report that loses a race finds the winner's proxy when it looks again.
    for (int look = 0; look < 4; ++look)
    {
        if (auto proxy = registry.XfindProxy (deviceID))
        {
            const auto known = proxy->XgetDeviceIDSnapshot();
            const bool sameModel = known != nullptr && known->deviceModelName == record->deviceModelName;

            if (sameModel)
            {
                proxy->XcheckAndUpdateDeviceID (record);

                if (online)
                    proxy->XidentityAnswered();

                registry.XannounceUpdated (proxy, [online] (XBrimcastelDeviceProxy& p) { p.XsetDeviceOnlineStatus (online); });
                return;
            }

            // Another model replaces the unit's proxy only from a host that speaks for the unit:
            // a host no certificate vouches for keeps the proxy as it is (and offline while it
            // awaits its identity).
            if (! XreportSpeaksForUnit (deviceID, *record))
            {
                XLogger::Xlog (XLOG_WARNING, "XBrimcastelDeviceProxyManager::XDeviceInfoReceived: unit " + juce::String (deviceID)
                                                 + " reported the model \"" + XLogger::XoutsideText (record->deviceModelName)
                                                 + "\" from a host no pinned certificate vouches for; ignored");
                return;
            }

            // A unit that changed its model gets a proxy of its new model's class, an online one
            // taken offline first.
            if (proxy->XgetProxyOnlineStatus())
                proxy->XsetDeviceOnlineStatus (false);

            xretireDeviceProxy (deviceID, registry.XtakeProxyIfMapped (deviceID, proxy.get()));
        }

        if (xcreateDeviceProxy (deviceID, *record, online))
            return;
    }
}

bool XBrimcastelDeviceProxyManager::xcreateDeviceProxy (juce::uint64 deviceID, XBrimcastelDeviceID& record, bool online)
{
    auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (record.deviceModelName));

    if (definition == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDeviceProxyManager::XDeviceInfoReceived: Unknown device model proxy object NOT created! Device Name=\""
                                       + XLogger::XoutsideText (record.deviceName) + "\" device Model \""
                                       + XLogger::XoutsideText (record.deviceModelName) + "\"");
        return true;
    }

    if (! registry.XadmitNewProxy (deviceID, XProxyLimit::XdescribeUnit (deviceID, record.deviceName, record.deviceModelName)))
        return true;

    auto* copy = new XBrimcastelDeviceID();
    copy->XcopyFromIDObject (&record, false);

    const auto proxyID = definition->deviceModel != nullptr ? definition->deviceModel->proxyObjectID : 0;
    std::unique_ptr<XBaseObject> object (XBaseObject::XcreateObject ((QueltoObjectID) proxyID, nullptr, copy));
    auto* proxy = dynamic_cast<XBrimcastelDeviceProxy*> (object.get());

    if (proxy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDeviceProxyManager::XDeviceInfoReceived: no proxy class for the model \""
                                       + XLogger::XoutsideText (record.deviceModelName) + "\"");

        if (object == nullptr)
            delete copy;   // the factory built nothing, so nothing owns the record

        return true;
    }

    object.release();
    auto hold = XProxyHold<XBrimcastelDeviceProxy> (proxy);
    proxy->XsetDeviceDefinitionCache (definition);

    const auto name = record.deviceName;

    {
        const juce::ScopedLock sl (registry.XgetLock());

        if (! registry.XputProxyIfAbsent (deviceID, proxy))
        {
            // Another report of the unit mapped its proxy first: this one was never announced and
            // goes when the hold lets go of it.
            hold->XmarkRetired();
            return false;
        }

        if (registry.XnameProxy (name, proxy))
            XLogger::Xlog (XLOG_ERROR, "XBrimcastelDeviceProxyManager::xaddDeviceProxy: try to add in duplicate device Name\""
                                           + juce::String (deviceID) + "\" device Name \"" + XLogger::XoutsideText (name) + "\"");
    }

    registry.XannounceAdded (hold, [online] (XBrimcastelDeviceProxy& p) { p.XsetDeviceOnlineStatus (online); });
    return true;
}

void XBrimcastelDeviceProxyManager::xremoveDeviceProxy (juce::int64 deviceID)
{
    auto proxy = registry.XtakeProxy ((juce::uint64) deviceID);

    if (! proxy)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDeviceProxyManager::xremoveDeviceProxy: Cannot find Brimcastel Device Proxy to delete "
                                       + juce::String (deviceID));
        return;
    }

    xretireDeviceProxy ((juce::uint64) deviceID, std::move (proxy));
}

void XBrimcastelDeviceProxyManager::xretireDeviceProxy (juce::uint64 deviceID, XProxyHold<XBrimcastelDeviceProxy> proxy)
{
    if (! proxy)
        return;

    registry.XannounceRemovedAndRetire (std::move (proxy));
    XDSPProxyManager::XgetInstance().XclearAllProxyObjectDeviceIDCache (deviceID);
}
