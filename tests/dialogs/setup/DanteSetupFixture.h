#pragma once

// The Dante set-up tabs on a Dante view of a live unit: the detail device as the Dante set-up
// dialogs make it, one tab bound to it, message boxes answered in place of the user.

#include "dialogs/XBaseDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/devices/DeviceFixtures.h"
#include "model/devices/XDanteDevice.h"
#include "services/ServicesTestSupport.h"
#include "services/XUtility.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <gtest/gtest.h>

#include <memory>

namespace DanteSetupFixtures
{
    /** A detail device of the unit as the set-up dialogs and the Dante view make it. */
    inline std::unique_ptr<XDanteConnectionDetailDevice> danteViewDevice (XPhysicalDevice* unit)
    {
        auto device = std::make_unique<XDanteConnectionDetailDevice> (unit);
        device->objectID = 702000;
        device->XobjectInitialize();
        return device;
    }

    /** An address as the Dante stack hands it over: the bytes in their wire order, first octet
        in the lowest byte. */
    inline juce::uint32 stackAddress (const char* dotted)
    {
        return juce::ByteOrder::swap ((juce::uint32) XUtility::XconvertStringToIPAddress (juce::String (dotted)));
    }

    /** The network addressing the Dante integration reports for an interface of a Dante device. */
    inline void reportInterface (XDanteDeviceProxy& dante, int interfaces, int n, const char* ip, const char* mask, const char* gateway,
                                 bool dhcp)
    {
        const juce::uint8 mac[6] = { 0x00, 0x1d, 0xc1, 0x0a, 0x0b, (juce::uint8) (0x10 + n) };
        dante.XdeviceInterfaceUpdateHandler (interfaces, n, mac, stackAddress (ip));
        dante.XdeviceInterfaceDetailUpdate (n, stackAddress (mask), stackAddress (gateway), 0, dhcp);
    }

    /** A number that holds an address (first octet most significant) as dotted text. */
    inline juce::String dotted (int number)
    {
        const auto a = (juce::uint32) number;
        return juce::String (a >> 24) + "." + juce::String ((a >> 16) & 0xff) + "." + juce::String ((a >> 8) & 0xff) + "."
               + juce::String (a & 0xff);
    }

    /** A Dante unit named "Stage-Rack" with two interfaces as the Dante integration reported them;
        its interface and channel commands are recorded. */
    class DanteUnitForNetwork : public DeviceFixtures::RecordingDanteUnit<>
    {
    public:
        DanteUnitForNetwork()
        {
            danteRecord().deviceName = "Stage-Rack";
            reportInterface (*dante, 2, 0, "192.168.1.20", "255.255.255.0", "192.168.1.1", false);
            reportInterface (*dante, 2, 1, "172.16.0.20", "255.255.0.0", "172.16.0.1", false);
        }

        bool XsendDeviceIfstatClearError() override { calls.add ("clear errors"); return true; }
        bool XconfigDeviceInterfaceDynamic (int n) override { calls.add ("dynamic " + juce::String (n)); return true; }

        bool XconfigDeviceInterfaceStatic (int n, int address, int subnet, int dns, int gateway) override
        {
            calls.add ("static " + juce::String (n) + " " + dotted (address) + " " + dotted (subnet) + " " + dotted (dns) + " " + dotted (gateway));
            return true;
        }
    };
}

/** One Dante tab bound to the detail device of a unit of the test's kind, with the log on. The
    tab lets go of the device before the device goes, and the device before the unit. */
template <typename Unit, typename Screen>
class DanteScreenFixture : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        enableLog();
        XGUIConstant::XinitializeConstant();
        device = DanteSetupFixtures::danteViewDevice (&unit);
        screen.setSize (576, 10);
    }

    void TearDown() override
    {
        screen.XdeActivateScreen();
        device.reset();
        XBaseDialog::XdeleteAllDialogs();
        XGUIConstant::XreleaseConstant();
        ServicesFixture::TearDown();
    }

    /** The log lines that hold the text. */
    int logCount (const juce::String& text) const
    {
        int n = 0;

        for (auto& line : juce::StringArray::fromLines (logText()))
            n += line.contains (text) ? 1 : 0;

        return n;
    }

    Unit unit;
    std::unique_ptr<XDanteConnectionDetailDevice> device;
    Screen screen;
    TestMessageBoxes boxes;
};
