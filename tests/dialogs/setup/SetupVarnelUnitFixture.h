#pragma once

// A simulated Varnel unit on loopback with its proxy and the live unit the network view holds for
// it: what the set-up tabs read and command. Proxy commands run on the processor pool as in the
// program; the unit's requests are read back from the simulated unit.

#include "dialogs/XBaseDialog.h"
#include "ids/XVarnelDeviceID.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/VarnelProxyFixture.h"
#include "net/proxies/VarnelProxyTestSupport.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "support/LiveUnits.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "support/TestGui.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

template <typename Proxy, typename Unit>
class SetupVarnelUnitFixture : public VarnelProxyFixture<Proxy>
{
protected:
    SetupVarnelUnitFixture (unsigned long long id, const juce::String& definition, const juce::String& model)
        : VarnelProxyFixture<Proxy> (id, definition), modelName (model) {}

    void SetUp() override
    {
        VarnelProxyFixture<Proxy>::SetUp();
        this->makeProxy (modelName);
        setRecord ([] (XVarnelDeviceID& r) { r.deviceName = "Stage Left"; });
        this->proxy->XsetProxyOnlineStatus (true);
        device = std::make_unique<Unit> (this->proxy.get());
        drainMessageQueue();
    }

    void TearDown() override
    {
        XBaseDialog::XdeleteAllDialogs();
        device.reset();
        XPhysicalDeviceManager::XdeleteInstance();
        VarnelProxyFixture<Proxy>::TearDown();
    }

    /** Changes the proxy's record as the unit's reports would. */
    template <typename Change>
    void setRecord (Change&& change)
    {
        const juce::ScopedLock lock (this->proxy->XgetStateLock());

        if (auto* record = dynamic_cast<XVarnelDeviceID*> (this->proxy->XgetDeviceIDObject()))
            change (*record);
    }

    /** "Word target:data" of every control request since the last clear (keep-alives left out). */
    std::vector<std::string> sent()
    {
        std::vector<std::string> lines;

        for (auto& m : VarnelProxyTestSupport::controlRequests (*this->unit))
        {
            std::string line = m.word;

            for (size_t i = 0; i < m.segments.size(); ++i)
                line += (i == 0 ? " " : ";") + m.segments[i].target + ":" + m.segments[i].data;

            lines.push_back (line);
        }

        return lines;
    }

    /** Waits, running the message loop, until the unit received that request. */
    bool waitForSent (const std::string& line, int timeoutMs = 5000)
    {
        return pumpUntil ([&]
        {
            const auto lines = sent();
            return std::find (lines.begin(), lines.end(), line) != lines.end();
        }, timeoutMs);
    }

    /** Waits until the unit received a request whose line starts so. */
    bool waitForSentStarting (const std::string& start, int timeoutMs = 5000)
    {
        return pumpUntil ([&]
        {
            const auto lines = sent();
            return std::any_of (lines.begin(), lines.end(), [&] (const std::string& l) { return l.rfind (start, 0) == 0; });
        }, timeoutMs);
    }

    /** True when no request of the word reached the unit. */
    bool nothingSentOf (const std::string& word)
    {
        const auto lines = sent();
        return std::none_of (lines.begin(), lines.end(), [&] (const std::string& l) { return l.rfind (word + " ", 0) == 0; });
    }

    /** A second unit the manager knows, with that name. */
    void addKnownUnit (const juce::String& name)
    {
        auto* record = new XDeviceID();
        record->deviceName = name;
        otherProxies.push_back (std::make_unique<XDeviceProxy> (record));
        XPhysicalDeviceManagerTestAccess::XadoptUnit (0x0A0B0C0D0E00ull + otherProxies.size(),
                                                      new XPhysicalDevice (otherProxies.back().get()));
    }

    const juce::String modelName;
    std::unique_ptr<Unit> device;
    std::vector<std::unique_ptr<XDeviceProxy>> otherProxies;
};

#include "gui/schematic/XGUIConstant.h"
#include "support/TestMessageBoxes.h"

/** One set-up tab on the simulated unit, its boxes answered in place of the user (Cancel/No
    unless answers are queued); the tab is let go before the unit. */
template <typename Proxy, typename Unit, typename Screen>
class SetupScreenFixture : public SetupVarnelUnitFixture<Proxy, Unit>
{
protected:
    using SetupVarnelUnitFixture<Proxy, Unit>::SetupVarnelUnitFixture;

    void SetUp() override
    {
        SetupVarnelUnitFixture<Proxy, Unit>::SetUp();
        XGUIConstant::XinitializeConstant();
    }

    void TearDown() override
    {
        screen.XdeActivateScreen();
        XGUIConstant::XreleaseConstant();
        SetupVarnelUnitFixture<Proxy, Unit>::TearDown();
    }

    /** Binds the tab to the unit and waits until it shows what the unit reports (the read the
        binding asked for has come back); the unit's requests so far are forgotten. */
    template <typename Condition>
    void bindAndWaitFor (Condition&& shown)
    {
        screen.XactivateScreen (this->device.get());
        ASSERT_TRUE (pumpUntil (shown));
        this->unit->clearReceived();
    }

    Screen screen;
    TestMessageBoxes boxes;
};
