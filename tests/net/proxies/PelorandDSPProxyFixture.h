#pragma once

#include "ids/XDSPQueltoParameterID.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/proxies/PelorandDesignSupport.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XProxyClock.h"

#include <functional>
#include <memory>
#include <vector>

/** A DSP unit's proxy (made per test) against a simulated unit, with a design to give the unit and
    look-ups of what the unit received, the proxy's record and its cache files. */
class PelorandDSPProxyFixture : public PelorandServiceFixture
{
protected:
    void SetUp() override
    {
        PelorandServiceFixture::SetUp();
        unit = &addUnit (0x001C2A000401ull);
        proxy = std::make_unique<XPelorandDSPDeviceProxy> (unit->identityCopy().release());
        proxy->XobjectInitialize();
    }

    void TearDown() override
    {
        // As at shut-down: commands end, the unit's proxy lets its DSP proxies go, then they go.
        XProxyProcessorPool::XdeleteInstance();
        proxy.reset();
        XDSPProxyManager::XdeleteInstance();
        settings().dspPeriodicRead = 0;
        pumpMessages();
        PelorandServiceFixture::TearDown();
    }

    XDSPQueltoParameterID parameterOf (int index)
    {
        XDSPQueltoParameterID parameter;
        juce::uint32 n = (juce::uint32) index;
        EXPECT_TRUE (proxy->XgetNetlistImage().XobtainParamIDFromIndex (n, parameter));
        return parameter;
    }

    /** The unit holds a design: a netlist of three entries, a schematic, presets in slots 0
        and 2 and its current values. */
    void giveUnitADesign()
    {
        XDSPPelorandNetlist unitNetlist;
        PelorandDesign::fillNetlist (unitNetlist, unit->deviceID, { { 4, 0, 0, 1, 2 }, { 4, 1, 0, 1, 2 }, { 9, 0, 3, 7, 5 } });
        unit->setBlob (SimPelorandUnit::Blob::netlist, std::string (reinterpret_cast<const char*> (unitNetlist.XgetBuffer()), unitNetlist.XgetCapacity()));
        unit->setInfo (SimPelorandUnit::Blob::netlist, { 4096, unitNetlist.XgenerateHash().toStdString() });
        unit->setBlob (SimPelorandUnit::Blob::schematic, schematicText);
        unit->setInfo (SimPelorandUnit::Blob::schematic, { (unsigned long) schematicText.size(), SimPelorandUnit::md5 (schematicText) });
        unit->setPreset (0, PelorandDesign::presetSlot (unit->deviceID, 0, { 1, 2 }));
        unit->setPreset (2, PelorandDesign::presetSlot (unit->deviceID, 2, { 3 }));
        unit->setPreset (70, PelorandDesign::currentValues ({ 11, 22, 33 }));
    }

    /** The items of the unit's preset reads (70: the current values), in order. */
    std::vector<unsigned> presetReads()
    {
        std::vector<unsigned> items;

        for (auto& request : unit->received())
            if (request.frame.command == 43)
                items.push_back (request.frame.item);

        return items;
    }

    int requestsOf (unsigned command)
    {
        int n = 0;

        for (auto c : unit->receivedCommands())
            n += c == command ? 1 : 0;

        return n;
    }

    std::unique_ptr<XPelorandDeviceID> record()
    {
        auto copy = proxy->XgetDeviceIDSnapshot();
        return std::unique_ptr<XPelorandDeviceID> (dynamic_cast<XPelorandDeviceID*> (copy.release()));
    }

    juce::File cacheFile (const char* suffix)
    {
        return juce::File (settings().appDataFolder).getChildFile (juce::String (unit->deviceID) + suffix);
    }

    const std::string schematicText { "<SCHEMATIC NAME=\"hall\"><MODULE ID=\"4\"/></SCHEMATIC>" };
    SimPelorandUnit* unit = nullptr;
    std::unique_ptr<XPelorandDSPDeviceProxy> proxy;
};
