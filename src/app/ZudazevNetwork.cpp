#include "app/Zudazev.h"

#include "net/XNetworkTimerManager.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/protocols/XFamilyNetworkPlans.h"
#include "net/protocols/XPelorandService.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "thirdparty/XGenericDSPService.h"
#include "thirdparty/XIP232Service.h"
#include "thirdparty/XLuaDeviceDriverManager.h"

namespace
{
    constexpr int portNoticeHeadRow = 116;
    constexpr int portNoticeTailRow = 117;

    /** The warning listing the UDP ports a service could not open; nothing when all opened. */
    void showPortNotice (const juce::Array<int>& failedPorts)
    {
        if (failedPorts.isEmpty())
            return;

        auto text = XLiteral::XgetLiteral (portNoticeHeadRow);

        for (const auto port : failedPorts)
            text << "    " << port << "\n";

        XMessageBox::XshowWarningMessage (text + XLiteral::XgetLiteral (portNoticeTailRow));
    }
}

void Zudazev::xstartNetworkServices()
{
    auto* systemDevice = XSystemSetting::C_Singleton.systemDevice.get();

    {
        XPelorandNetworkPlan plan;
        juce::Array<int> failed;
        XPelorandService::XstartService (plan, systemDevice, failed);
        showPortNotice (failed);
    }

    {
        XVarnelNetworkPlan plan;
        juce::Array<int> failed;
        XVarnelService::XstartService (plan, systemDevice, failed);
        showPortNotice (failed);
    }

    // A failed IP232 port is not reported: its adaptors are rare.
    XIP232Service::XstartService();
    XGenericDSPService::XstartService();
    servicesStarted = true;

    // The proxy managers hear their services.
    XIP232Service::XaddDeviceServiceListener (&XIP232DeviceProxyManager::XgetInstance());
    XDanteBase::XgetInstance().XaddNetworkListener (&XDanteDeviceProxyManager::XgetInstance());

    if (auto* pelorand = XPelorandService::XgetInstance())
        pelorand->XaddDeviceServiceListener (&XPelorandDeviceProxyManager::XgetInstance());

    if (auto* varnel = XVarnelService::XgetInstance())
        varnel->XaddDeviceServiceListener (&XVarnelDeviceProxyManager::XgetInstance());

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

    XLuaDeviceDriverManager::XgetInstance()->XaddListener (&dsp);
    XNetworkTimerManager::XgetInstance()->XaddTimerListener (&dsp);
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

    auto& dsp = XDSPProxyManager::XgetInstance();

    if (auto* pelorand = XPelorandService::XgetInstance())
    {
        pelorand->XremoveDeviceServiceListener (&XPelorandDeviceProxyManager::XgetInstance());
        pelorand->XremoveDSPServiceListener (&dsp);
    }

    if (auto* varnel = XVarnelService::XgetInstance())
    {
        varnel->XremoveDeviceServiceListener (&XVarnelDeviceProxyManager::XgetInstance());
        varnel->XremoveDSPServiceListener (&dsp);
    }

    if (auto* brimcastel = XBrimcastelService::XgetInstance())
        brimcastel->XremoveDSPServiceListener (&dsp);

    XLuaDeviceDriverManager::XgetInstance()->XremoveListener (&dsp);

    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XremoveTimerListener (&dsp);

    // Each stop waits for the service's threads to end.
    XPelorandService::XshutdownService();
    XVarnelService::XshutdownService();
    XIP232Service::XshutdownService();
    XGenericDSPService::XshutdownService();
    servicesStarted = false;
}

void Zudazev::xstopDante()
{
    // Stops the browse thread, takes this controller off the error listeners, frees the hub.
    XDanteBase::XstopDanteProcessing (this);
}
