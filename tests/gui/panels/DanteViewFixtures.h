#pragma once

// The Dante view on live Dante units of the test's own: units with a Dante device of chosen
// channel counts, names, labels and subscriptions, held by the physical device manager, and
// the Dante view panel (or its editors alone) on them.

#include "gui/panels/DanteViewUnits.h"
#include "gui/panels/TitledPanelFixtures.h"
#include "gui/panels/XDanteConnectionViewPanel.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/XNetworkTimerManager.h"
#include "net/units/XPhysicalDeviceManager.h"

namespace DanteViewFixtures
{
    using namespace TitledPanelFixtures;

    class DanteViewTest : public TitledPanelTest
    {
    protected:
        void SetUp() override
        {
            TitledPanelTest::SetUp();
            XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        }

        void TearDown() override
        {
            XPhysicalDeviceManager::XdeleteInstance();
            proxies.clear();
            XDanteDeviceProxyManager::XdeleteInstance();
            XDanteBase::XstopDanteProcessing();
            XDanteConmonProcessor::XdeleteInstance();

            // The Dante proxies joined the network tick: no network thread outlives the test.
            XNetworkTimerManager::XshutdownInstance();
            XNetworkThreadCleanupManager::XshutdownInstance();
            XLogger::C_CurrentLogLevel = XLOG_INFO;
            TitledPanelTest::TearDown();
        }

        /** A Dante unit named name with the channel counts, announced to the manager's listeners. */
        DanteViewUnits::RecordingDanteUnit& danteUnit (const juce::String& name, juce::uint64 id, int receive, int transmit, bool online = true)
        {
            auto& unit = DanteViewUnits::addDanteUnit (proxies, name, id, receive, transmit, online);
            drainMessageQueue();   // the manager announces its new units from the message loop
            return unit;
        }

        static XDanteDeviceProxy& danteOf (XPhysicalDevice& unit) { return *dynamic_cast<XDanteDeviceProxy*> (unit.XgetDeviceProxy()); }

        juce::OwnedArray<XDanteDeviceProxy> proxies;   // outlive the manager's units
    };

    /** A Dante view panel shown in the host, 1200 x 800. */
    class DanteViewPanelTest : public DanteViewTest
    {
    protected:
        void SetUp() override
        {
            DanteViewTest::SetUp();
            panel = std::make_unique<XDanteConnectionViewPanel>();
            host.addAndMakeVisible (*panel);
            panel->setBounds (0, 0, 1200, 800);
        }

        void TearDown() override
        {
            if (panel != nullptr)
                host.removeChildComponent (panel.get());

            panel.reset();
            DanteViewTest::TearDown();
        }

        std::unique_ptr<XDanteConnectionViewPanel> panel;
    };
}
