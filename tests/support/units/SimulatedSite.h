#pragma once

#include "dialogs/XZidadidGoOnlineDialog.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/protocols/XPelorandService.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XSystemSetting.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"
#include "support/units/SimUnitNetwork.h"
#include "support/units/SimVarnelUnit.h"

#include <cstring>
#include <functional>

/** The Pelorand and Varnel services of a running program on a network of simulated units, their
    units followed by the family proxy managers, the device manager and the DSP proxy manager as
    an online start wires them (on the network's ports instead of the families' own); all is let
    go again before the program ends. A program started without an interface now has one: the
    test's network. */
struct SimulatedSite
{
    SimulatedSite()
    {
        XSystemSetting::C_Singleton.noNetworkInterface = false;
        const unsigned char mac[6] = { 0x00, 0x1C, 0x2A, 0x00, 0x00, 0x01 };

        for (XDeviceID* pc : { static_cast<XDeviceID*> (&varnelPC), static_cast<XDeviceID*> (&pelorandPC) })
        {
            std::memcpy (pc->deviceMac, mac, 6);
            pc->deviceID = 0x001C2A000001ull;
            pc->deviceModelName = "PC";
        }

        // The program's own reply budgets: the short ones of the unit tests (5 s) failed a design
        // load on a loaded machine whose unit answered a step later, and the project never went
        // online. A window test here drives no unit that stays silent.
        network.varnel.replyBudgetMs = XVarnelNetworkPlan().replyBudgetMs;
        network.pelorand.replyBudgetMs = XPelorandNetworkPlan().replyBudgetMs;

        juce::Array<int> failedVarnel, failedPelorand;
        started = XVarnelService::XstartService (network.varnel, &varnelPC, failedVarnel) && failedVarnel.isEmpty()
               && XPelorandService::XstartService (network.pelorand, &pelorandPC, failedPelorand) && failedPelorand.isEmpty();

        // The program's own online wiring of the Varnel family (its proxies then look for the
        // units' backups, reports and log files, as the program's do).
        previousVarnelMode = XVarnelDeviceProxy::C_varnelDeviceProxyMode.load();
        XVarnelDeviceProxyManager::XgetInstance().XlistenToService (XVarnelService::XgetInstance());

        if (auto* varnel = XVarnelService::XgetInstance())
            varnel->XaddDSPServiceListener (&XDSPProxyManager::XgetInstance());

        if (auto* pelorand = XPelorandService::XgetInstance())
        {
            pelorand->XaddDeviceServiceListener (&XPelorandDeviceProxyManager::XgetInstance());
            pelorand->XaddDSPServiceListener (&XDSPProxyManager::XgetInstance());
        }

        auto* units = XPhysicalDeviceManager::XgetInstance();
        const auto follow = [units] (auto& registry)
        {
            registry.XaddAddListener (units);
            registry.XaddRemoveListener (units);
        };
        follow (XVarnelDeviceProxyManager::XgetInstance().XgetRegistry());
        follow (XPelorandDeviceProxyManager::XgetInstance().XgetRegistry());
    }

    ~SimulatedSite()
    {
        if (auto* varnel = XVarnelService::XgetInstance())
        {
            varnel->XremoveDeviceServiceListener (&XVarnelDeviceProxyManager::XgetInstance());
            varnel->XremoveDSPServiceListener (&XDSPProxyManager::XgetInstance());
        }

        if (auto* pelorand = XPelorandService::XgetInstance())
        {
            pelorand->XremoveDeviceServiceListener (&XPelorandDeviceProxyManager::XgetInstance());
            pelorand->XremoveDSPServiceListener (&XDSPProxyManager::XgetInstance());
        }

        if (auto* units = XPhysicalDeviceManager::XgetInstanceIfExists())
        {
            XVarnelDeviceProxyManager::XgetInstance().XgetRegistry().XremoveListener (units);
            XPelorandDeviceProxyManager::XgetInstance().XgetRegistry().XremoveListener (units);
        }

        // The proxies' commands (the units' online checks) use the services: they end first.
        XProxyProcessorPool::XdeleteInstance();
        XVarnelService::XshutdownService();
        XPelorandService::XshutdownService();
        XSystemSetting::C_Singleton.noNetworkInterface = true;
        XVarnelDeviceProxy::C_varnelDeviceProxyMode = previousVarnelMode;
    }

    SimUnitNetwork network;
    XVarnelDeviceID varnelPC;
    XPelorandDeviceID pelorandPC;
    bool started = false;
    juce::uint8 previousVarnelMode = 0;
};

/** The program's live unit of a simulated one, once the program lists it and its proxy has
    answered; null when that does not come within the time. */
inline XPhysicalDevice* liveUnitOnceReady (unsigned long long deviceID, int timeoutMs = 30000)
{
    XPhysicalDevice* live = nullptr;
    const bool ready = pumpUntil ([&]
    {
        live = XPhysicalDeviceManager::XgetInstance()->XgetDevice (deviceID);
        return live != nullptr && live->XgetDeviceProxy() != nullptr && live->XgetDeviceProxy()->XgetReadyStatus() != 0;
    }, timeoutMs);

    return ready ? live : nullptr;
}

/** Varnel units heard once a second, as running units are: the program takes a unit it no
    longer hears for offline, and a unit heard once only goes offline in the middle of a test. */
struct VarnelHeartbeats : juce::Timer
{
    explicit VarnelHeartbeats (std::initializer_list<SimVarnelUnit*> unitsToRun) : units (unitsToRun)
    {
        timerCallback();
        startTimer (1000);
    }

    ~VarnelHeartbeats() override { stopTimer(); }

    void timerCallback() override
    {
        for (auto* unit : units)
            unit->sendHeartbeat();
    }

    std::vector<SimVarnelUnit*> units;
};

/** Answers the go-online list of a project taken online on the site as the user does: its rows
    are read ("device -> unit [x]"), then the user's changes made (`edit`), then its Ok button
    pressed; every other box goes to the queue. */
struct GoOnlineListAnswering
{
    explicit GoOnlineListAnswering (TestMessageBoxes& queue)
        : answerer (queue, [] { return XZidadidGoOnlineDialog::C_Singleton; }, [this] { return answerList(); })
    {
    }

    int answerList()
    {
        auto& screen = *XZidadidGoOnlineDialog::C_onlineScreen;

        for (int row = 0; row < screen.rowCount; ++row)
            rows.add (screen.nameLabels[row]->getText() + " -> " + screen.physicalNameLabels[row]->getText()
                      + (screen.loadToggles[row]->getToggleState() ? " [x]" : " [ ]"));

        if (edit != nullptr)
            edit (screen);

        auto* dialog = XZidadidGoOnlineDialog::C_Singleton;
        dialog->buttonClicked (&dialog->okButton);
        return XZidadidGoOnlineDialog::C_ok;
    }

    int listsShown() const { return answerer.answered; }

    juce::StringArray rows;
    std::function<void (XZidadidGoOnlineScreen&)> edit;
    DialogAnswerer answerer;
};
