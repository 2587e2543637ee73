#pragma once

// A unit of the Pelorand family on the simulated network, with its proxy and the live unit the
// network view holds for it: what the set-up tabs command through the unit's own network
// command (12), read back from the simulated unit.

#include "dialogs/XBaseDialog.h"
#include "net/dante/XDanteBase.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"

#include <memory>
#include <string>
#include <vector>

class PelorandSetupFixture : public PelorandServiceFixture
{
protected:
    void SetUp() override
    {
        PelorandServiceFixture::SetUp();
        sim = &addUnit (0x001C2A000311ull);
        proxy = std::make_unique<XPelorandDeviceProxy> (sim->identityCopy().release());
        proxy->XobjectInitialize();
        proxy->XsetProxyOnlineStatus (true);
        unit = std::make_unique<XPelorandPhysicalDevice> (proxy.get());
    }

    void TearDown() override
    {
        XBaseDialog::XdeleteAllDialogs();
        unit.reset();
        module.reset();
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        proxy.reset();
        // A unit disconnected from the Dante integration made the integration's hub.
        XDanteBase::XstopDanteProcessing();
        PelorandServiceFixture::TearDown();
    }

    /** The fields of every network command the unit received, in order. */
    std::vector<std::string> networkCommands()
    {
        std::vector<std::string> fields;

        for (auto& r : sim->received())
            if (r.frame.command == 12 && r.frame.payload.size() >= 6)
                fields.push_back (r.frame.payload.substr (6));

        return fields;
    }

    /** The control port's part of a network command: as the unit's proxy reports it (address,
        gateway, mask, DHCP). */
    std::string controlPart()
    {
        std::string s;

        for (const auto& a : { proxy->XgetDeviceIPAddress(), proxy->XgetDeviceGatewayAddress(), proxy->XgetDeviceSubnetMaskAddress() })
            s += a.has_value() ? std::string (a->begin(), a->end()) : std::string (4, '\0');

        return s + (char) (proxy->XgetDeviceDHCPEnableFlag() ? 1 : 0);
    }

    static std::string bytes (std::initializer_list<int> values)
    {
        std::string s;

        for (int v : values)
            s += (char) v;

        return s;
    }

    SimPelorandUnit* sim = nullptr;
    std::unique_ptr<XPelorandDeviceProxy> proxy;
    std::unique_ptr<XDanteDeviceProxy> module; // the unit's Dante module, once attached
    std::unique_ptr<XPelorandPhysicalDevice> unit;
};
