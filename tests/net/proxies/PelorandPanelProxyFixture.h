#pragma once

#include "ids/XPelorandDeviceID.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/proxies/PelorandDesignSupport.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XPelorandDeviceProxies.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

/** What the tests of the panel and site-master proxies share. */
namespace PelorandPanelProxySupport
{
    using PelorandDesign::fileText;

    /** The commands with repeated segments folded into one. */
    inline std::vector<unsigned> foldRepeats (const std::vector<unsigned>& commands)
    {
        std::vector<unsigned> out;

        for (auto c : commands)
            if (out.empty() || out.back() != c)
                out.push_back (c);

        return out;
    }

    inline bool hasCommand (const std::vector<unsigned>& commands, unsigned command)
    {
        return std::find (commands.begin(), commands.end(), command) != commands.end();
    }
}

/** A proxy of the kind, made per test, against a simulated Pelorand unit. */
template <typename Proxy>
class PelorandPanelProxyFixture : public PelorandServiceFixture
{
protected:
    void SetUp() override
    {
        PelorandServiceFixture::SetUp();
        unit = &addUnit (0x001C2A000701ull);
        proxy.reset (new Proxy (unit->identityCopy().release()));
        proxy->XobjectInitialize();
    }

    void TearDown() override
    {
        XProxyProcessorPool::XdeleteInstance();
        proxy.reset();
        pumpMessages();
        PelorandServiceFixture::TearDown();
    }

    std::unique_ptr<XPelorandDeviceID> record()
    {
        auto copy = proxy->XgetDeviceIDSnapshot();
        return std::unique_ptr<XPelorandDeviceID> (dynamic_cast<XPelorandDeviceID*> (copy.release()));
    }

    juce::File cacheFile (const char* suffix) const
    {
        return juce::File (settings().appDataFolder).getChildFile (juce::String (unit->deviceID) + suffix);
    }

    SimPelorandUnit* unit = nullptr;
    std::unique_ptr<Proxy> proxy;
};
