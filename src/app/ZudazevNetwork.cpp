#include "app/Zudazev.h"

#include "net/XNetworkTimerManager.h"
#include "net/XUDPServer.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/protocols/XFamilyNetworkPlans.h"
#include "net/protocols/XPelorandService.h"
#include "net/protocols/XUnitRoles.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XInstanceHome.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "thirdparty/X3rdPartyService.h"
#include "thirdparty/XGenericDSPService.h"
#include "thirdparty/XIP232Service.h"
#include "thirdparty/XLuaDeviceDriverManager.h"

namespace
{
    /** Calls f with each family registry whose proxies become units on the network view. */
    template <typename Function>
    void forEachUnitSource (Function&& f)
    {
        f (XPelorandDeviceProxyManager::XgetInstance().XgetRegistry());
        f (XVarnelDeviceProxyManager::XgetInstance().XgetRegistry());
        f (XIP232DeviceProxyManager::XgetInstance().XgetRegistry());
        f (XBrimcastelDeviceProxyManager::XgetInstance().XgetRegistry());
    }
}

void Zudazev::xstartNetworkServices()
{
    auto* systemDevice = XSystemSetting::C_Singleton.systemDevice.get();

    // Another program holding the units' ports as this one opens them (another instance)
    // takes a share of each unit's replies: it is found before this one's servers bind, and
    // two instances starting at once check and bind one after the other.
    juce::Array<int> shared, failedPorts;

    {
        const XInstanceHome::XStartLock starting;
        const XPelorandNetworkPlan pelorand;
        const XVarnelNetworkPlan varnel;
        shared = XUDPServer::XfindPortsHeldElsewhere ({ pelorand.serverPorts[0], pelorand.serverPorts[2], pelorand.serverPorts[1],
                                                        varnel.serverPort, XIP232Service::C_ip232Port.load() });

        {
            XPelorandNetworkPlan plan;
            juce::Array<int> failed;
            XPelorandService::XstartService (plan, systemDevice, failed);
            XUnitRoles::XshowPortNotice (failed);
            failedPorts.addArray (failed);
        }

        {
            XVarnelNetworkPlan plan;
            juce::Array<int> failed;
            XVarnelService::XstartService (plan, systemDevice, failed);
            XUnitRoles::XshowPortNotice (failed);
            failedPorts.addArray (failed);
        }

        // A failed IP232 port is not reported: its adaptors are rare.
        XIP232Service::XstartService();
    }

    // A port that did not open was named above.
    shared.removeValuesIn (failedPorts);
    XUnitRoles::XshowSharedPortsNotice (shared);
    X3rdPartyService::XstartService();
    XGenericDSPService::XstartService();

    // The Brimcastel service listens for its units' announcements from here on; its discovery
    // cycles start below, once every listener hears it.
    {
        XBrimcastelNetworkPlan plan;
        plan.discoveryService = XSystemSetting::C_Singleton.brimcastelDiscoveryService;
        plan.discoveryPort = XSystemSetting::C_Singleton.brimcastelDiscoveryPort;
        juce::Array<int> failed;
        XBrimcastelService::XstartService (plan, systemDevice, failed);
        XUnitRoles::XshowPortNotice (failed);
    }

    servicesStarted = true;

    // The proxy managers hear their services.
    XIP232Service::XaddDeviceServiceListener (&XIP232DeviceProxyManager::XgetInstance());
    XDanteBase::XgetInstance().XaddNetworkListener (&XDanteDeviceProxyManager::XgetInstance());

    if (auto* pelorand = XPelorandService::XgetInstance())
        pelorand->XaddDeviceServiceListener (&XPelorandDeviceProxyManager::XgetInstance());

    XVarnelDeviceProxyManager::XgetInstance().XlistenToService (XVarnelService::XgetInstance());

    if (auto* brimcastel = XBrimcastelService::XgetInstance())
        brimcastel->XaddDeviceServiceListener (&XBrimcastelDeviceProxyManager::XgetInstance());

    // Units follow the proxies (added and removed); from now on every change of the units
    // rewrites the device list, and the units it remembers come back offline.
    auto* units = XPhysicalDeviceManager::XgetInstance();
    XDanteDeviceProxyManager::XgetInstance().XaddProxyAddedListener (units);
    XDanteDeviceProxyManager::XgetInstance().XaddProxyRemovedListener (units);

    forEachUnitSource ([units] (auto& registry)
    {
        registry.XaddAddListener (units);
        registry.XaddRemoveListener (units);
    });

    units->XsetDeviceListSwitch (true);
    units->XloadDeviceListXML();

    // The DSP proxy manager routes parameter values of every family.
    auto& dsp = XDSPProxyManager::XgetInstance();
    dsp.XsetPeriodicReadEnabled (false);
    dsp.XconstructParamDataTypeCache();

    if (auto* brimcastel = XBrimcastelService::XgetInstance())
        brimcastel->XaddDSPServiceListener (&dsp);

    if (auto* varnel = XVarnelService::XgetInstance())
        varnel->XaddDSPServiceListener (&dsp);

    if (auto* pelorand = XPelorandService::XgetInstance())
        pelorand->XaddDSPServiceListener (&dsp);

    XGenericDSPService::XaddDSPServiceListener (&dsp);
    XLuaDeviceDriverManager::XgetInstance()->XaddListener (&dsp);

    // No timer once the network layer was shut down for good (a second start in one process).
    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XaddTimerListener (&dsp);

    // The computer's own unit roles, as the preferences ask, once everything hears the services
    // (the PC's panel unit is heard like the units). The stop of each service closes them.
    juce::Array<int> failedRolePorts;
    XUnitRoles::XapplySettings (failedRolePorts);
    XUnitRoles::XshowPortNotice (failedRolePorts);

    if (auto* brimcastel = XBrimcastelService::XgetInstance())
        brimcastel->XstartDiscovery();
}

void Zudazev::xstartDante()
{
    // A failure comes back through XdanteSystemErrorHandler, held until stage 2 has ended.
    XDanteBase::XstartDanteProcessing (this);

    // One request for the identity of every Pelorand unit on every interface.
    XPelorandService::XsendDeviceInfoRequest();
}

void Zudazev::xstopNetworkServices()
{
    // Nobody hears a service any more before the services stop.
    XIP232Service::XremoveDeviceServiceListener (&XIP232DeviceProxyManager::XgetInstance());

    if (auto* dante = XDanteBase::XgetInstanceIfExists())
        if (auto* manager = XDanteDeviceProxyManager::XgetInstanceIfExists())
            dante->XremoveNetworkListener (manager);

    if (auto* pelorand = XPelorandService::XgetInstance())
        pelorand->XremoveDeviceServiceListener (&XPelorandDeviceProxyManager::XgetInstance());

    if (auto* varnel = XVarnelService::XgetInstance())
        varnel->XremoveDeviceServiceListener (&XVarnelDeviceProxyManager::XgetInstance());

    if (auto* brimcastel = XBrimcastelService::XgetInstance())
        brimcastel->XremoveDeviceServiceListener (&XBrimcastelDeviceProxyManager::XgetInstance());

    // The last change of the units reaches the device list before the units stop following.
    if (auto* units = XPhysicalDeviceManager::XgetInstanceIfExists())
    {
        units->XflushDeviceList();
        units->XsetDeviceListSwitch (false);

        if (auto* dante = XDanteDeviceProxyManager::XgetInstanceIfExists())
        {
            dante->XremoveProxyAddedListener (units);
            dante->XremoveProxyRemovedListener (units);
        }

        forEachUnitSource ([units] (auto& registry) { registry.XremoveListener (units); });
    }

    auto& dsp = XDSPProxyManager::XgetInstance();

    if (auto* brimcastel = XBrimcastelService::XgetInstance())
        brimcastel->XremoveDSPServiceListener (&dsp);

    if (auto* varnel = XVarnelService::XgetInstance())
        varnel->XremoveDSPServiceListener (&dsp);

    if (auto* pelorand = XPelorandService::XgetInstance())
        pelorand->XremoveDSPServiceListener (&dsp);

    XGenericDSPService::XremoveDSPServiceListener (&dsp);
    XLuaDeviceDriverManager::XgetInstance()->XremoveListener (&dsp);

    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XremoveTimerListener (&dsp);

    // The proxies' commands run on the pool's threads and use the services: they end before
    // the services go (a recovery's boot, which waits without limit, is asked to stop first).
    xstopUpgradeDevice();
    XProxyProcessorPool::XdeleteInstance();

    // Each stop waits for the service's threads to end.
    XPelorandService::XshutdownService();
    XVarnelService::XshutdownService();
    XIP232Service::XshutdownService();
    X3rdPartyService::XshutdownService();
    XGenericDSPService::XshutdownService();
    XBrimcastelService::XshutdownService();
    servicesStarted = false;
}

void Zudazev::xstopDante()
{
    // Stops the browse thread, takes this controller off the error listeners, frees the hub.
    XDanteBase::XstopDanteProcessing (this);
}
