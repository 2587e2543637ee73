#pragma once

// An IP-to-serial box for the set-up tab tests: its proxy and live unit as the network view holds
// them, and a simulated box on loopback that receives the configurations the tabs send through
// the proxy (command 22 on the processor pool, over the IP232 service's UDP client).

#include "dialogs/XBaseDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "ids/XIP232DeviceID.h"
#include "net/XUDPClient.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "support/LiveUnits.h"
#include "support/TestGui.h"
#include "support/units/SimIP232Unit.h"
#include "thirdparty/XIP232Service.h"

#include <cstring>
#include <memory>

class IP232SetupFixture : public ProxyFixture
{
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        XGUIConstant::XinitializeConstant();
        client.XstartClient();
        XIP232Service::XsetUDPClient (&client);
        XIP232Service::C_broadcastIP = "127.0.0.1";
        XIP232Service::C_ip232Port = box.port();

        auto* record = new XIP232DeviceID();
        record->deviceID = 0x00A0B0C0D0E0ull;
        record->deviceName = "Projector Box";
        record->deviceModelName = "IP232-A";
        record->ip232VersionString = "1.4";
        const unsigned char mac[6] = { 0x00, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0 }, mask[4] = { 255, 255, 0, 0 },
                            gateway[4] = { 10, 0, 0, 1 }, ip[4] = { 10, 0, 0, 7 }, target[4] = { 10, 0, 0, 99 };
        std::memcpy (record->deviceMac, mac, 6);
        std::memcpy (record->deviceSubnetMask, mask, 4);
        std::memcpy (record->deviceGateway, gateway, 4);
        record->XsetDeviceIP (ip);
        std::memcpy (record->targetIP, target, 4);
        record->targetPort = 4001;
        record->devicePort = 5000;
        record->ip232Mode = 3;
        record->baudRate = 57600;
        record->serialParam = 27;
        proxy = std::make_unique<XIP232DeviceProxy> (record);
        proxy->XsetProxyOnlineStatus (true);
        device = std::make_unique<XIP232PhysicalDevice> (proxy.get());
        drainMessageQueue();
    }

    void TearDown() override
    {
        XBaseDialog::XdeleteAllDialogs();
        device.reset();
        XPhysicalDeviceManager::XdeleteInstance();
        // Commands still running use the proxy and the client.
        XProxyProcessorPool::XdeleteInstance();
        XIP232Service::XsetUDPClient (nullptr);
        XIP232Service::C_broadcastIP = "255.255.255.255";
        XIP232Service::C_ip232Port = 1500;
        client.XstopClient();
        proxy.reset();
        XGUIConstant::XreleaseConstant();
        ProxyFixture::TearDown();
    }

    /** Changes the proxy's record as the box's discovery answers would. */
    template <typename Change>
    void setRecord (Change&& change)
    {
        const juce::ScopedLock lock (proxy->XgetStateLock());
        change (*dynamic_cast<XIP232DeviceID*> (proxy->XgetDeviceIDObject()));
    }

    /** A second unit the manager knows, with that name. */
    void addKnownUnit (const juce::String& name)
    {
        auto* record = new XDeviceID();
        record->deviceName = name;
        otherProxy = std::make_unique<XDeviceProxy> (record);
        XPhysicalDeviceManagerTestAccess::XadoptUnit (0x0A0B0C0D0E01ull, new XPhysicalDevice (otherProxy.get()));
    }

    SimIP232Unit box;
    XUDPClient client;
    std::unique_ptr<XIP232DeviceProxy> proxy;
    std::unique_ptr<XIP232PhysicalDevice> device;
    std::unique_ptr<XDeviceProxy> otherProxy;
};
