/*
 * Checks that the proxies made by three family managers stay small until a unit's design is
 * needed. Each family's manager is given twenty made-up units, and the growth in allocated bytes
 * is divided among them. One Varnel proxy is then opened up to show that its netlist cache knows
 * its unit but has no buffer until asked for one. The managers are singletons, so teardown deletes
 * them before the next test.
 */
#include "ids/XPelorandDeviceID.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "support/MemoryCheck.h"
#include "support/TestDefinitions.h"

#include <functional>

/** The design images the DSP proxies keep of their units (XDesignCaches), as the family
    managers make the proxies. */
class XDesignCachesTest : public ProxyFixture
{
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
    }

    void TearDown() override
    {
        XPelorandDeviceProxyManager::XdeleteInstance();
        XVarnelDeviceProxyManager::XdeleteInstance();
        XBrimcastelDeviceProxyManager::XdeleteInstance();
        XProxyProcessorPool::XdeleteInstance();
        // Pumped while XDSPProxyManager still exists, so messages left by the deleted family
        // managers and the pool are handled before it goes too.
        pumpMessages();
        XDSPProxyManager::XdeleteInstance();
        TestDefinitions::release();
        ProxyFixture::TearDown();
    }
};

TEST_F (XDesignCachesTest, AProxyOfAUnitThatNeverAnsweredHoldsNoDesignBuffers)
{
    // A card family's netlist buffer is over 1 MiB and its 3rd-party configuration 128 KiB; the
    // Pelorand netlist is 64 KiB. None is needed before the unit's design is read.
    constexpr int units = 20;

    const std::pair<const char*, std::function<void (juce::uint64)>> cases[] = {
        { "Varnel DSP",
          [] (juce::uint64 id)
          { XVarnelDeviceProxyManager::XgetInstance().XNewDeviceHeartBeatReceived (id, "GENERIC_VARNEL_DSP", "10.0.0.5", "10.0.0.1",
                                                                                     "255.255.255.0", false, 19150); } },
        { "Brimcastel DSP",
          [] (juce::uint64 id)
          { XBrimcastelDeviceProxyManager::XgetInstance().XNewDeviceHeartBeatReceived (id, "GENERIC_BRIMCASTEL_DSP", "10.0.0.7", "10.0.0.1",
                                                                                         "255.255.255.0", false); } },
        { "Pelorand DSP",
          [] (juce::uint64 id)
          {
              XPelorandDeviceID record;
              record.deviceID = id;
              record.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
              XPelorandDeviceProxyManager::XgetInstance().XDeviceInfoReceived (id, &record, false);
          } },
    };

    // Runs on through all three cases, so no ID is reported twice: Varnel gets the IDs ending in
    // 01 to 14 (hex), Brimcastel 15 to 28 and Pelorand 29 to 3C.
    juce::uint64 next = 0x001C2A120000ull;
    const bool measured = ProcessFootprint::memoryMeasured ("bytes per unit proxy");

    for (const auto& [name, report] : cases)
    {
        SCOPED_TRACE (name);
        pumpMessages();
        const auto before = ProcessFootprint::allocatedBytes();

        for (int i = 0; i < units; ++i)
            report (++next);

        pumpMessages();

        if (measured)
        {
            // Signed, so that a footprint that shrank gives a negative figure instead of wrapping
            // round. A growth of 400,000 bytes over 20 units is 20,000 each and passes; one 64 KiB
            // netlist per proxy would already fail.
            const auto perProxy = ((juce::int64) *ProcessFootprint::allocatedBytes() - (juce::int64) *before) / units;
            EXPECT_LT (perProxy, 32 * 1024) << perProxy << " bytes per proxy";
        }
    }

    auto proxy = XVarnelDeviceProxyManager::XgetInstance().XfindDeviceProxy (0x001C2A120001ull);
    // A null proxy casts to null as well, so the assertion below catches both a missing unit and
    // one of another type.
    auto* dsp = dynamic_cast<XVarnelDSPDeviceProxy*> (proxy.get());
    ASSERT_NE (dsp, nullptr);
    const juce::ScopedLock sl (dsp->XgetDesignLock());
    EXPECT_EQ (dsp->XgetNetlistCache().XgetBuffer(), nullptr);
    EXPECT_EQ (dsp->XgetNetlistCache().XgetDeviceID(), 0x001C2A120001ull);

    // Asked for, the buffer is made for the unit as a read of its netlist needs it.
    ASSERT_TRUE (dsp->XgetNetlistCache().XallocateIfDeferred());
    EXPECT_GE (dsp->XgetNetlistCache().XgetCapacity(), XDSPCardNetlist::C_sectionAreaSize);
    EXPECT_EQ (dsp->XgetThirdPartyConfigCache().deviceID, 0x001C2A120001ull);
}
