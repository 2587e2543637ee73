#include "app/Zudazev.h"
#include "ids/XBrimcastelDeviceID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/proxies/PelorandDesignSupport.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XHeldDSPProxies.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "services/XUtility.h"
#include "support/TestDefinitions.h"

#include <functional>

/** Shut-down with a DSP unit's proxy still held (its announcement waits on the message queue
    and the test keeps a hold): the proxy managers go in shut-down order and the unit's proxy,
    freed afterwards, must not touch the DSP proxies the DSP proxy manager freed. */
class XDSPProxyReleaseAtExitTest : public ProxyFixture
{
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
    }

    /** The DSP unit's proxy the family's manager made from the unit's identity report (offline;
        the manager's map holds it), or nullptr. */
    template <typename DSPUnit, typename Record, typename Manager, typename... Flags>
    static DSPUnit* reported (Manager& manager, juce::uint64 id, const char* model, Flags... flags)
    {
        Record record;
        record.deviceID = id;
        record.deviceName = "Hall";
        record.deviceModelName = model;
        manager.XDeviceInfoReceived (id, &record, flags...);
        return dynamic_cast<DSPUnit*> (manager.XfindDeviceProxy (id).get());
    }

    void TearDown() override
    {
        Zudazev::XdeleteProxyManagers();
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        TestDefinitions::release();
        ProxyFixture::TearDown();
    }

};

TEST_F (XDSPProxyReleaseAtExitTest, AUnitProxyHeldPastShutdownHasGivenBackItsDSPProxiesFirst)
{
    struct Family
    {
        const char* name;
        juce::uint64 unitID;
        /** Has the family's manager make the unit's proxy, then reads values into it; the unit's
            proxy, held, and how many DSP proxies it holds. */
        std::function<XProxyHold<XDeviceProxy> (juce::uint64, int&)> makeAndRead;
    };

    const Family families[] = {
        { "Varnel", 0x001C2A0A0701ull, [] (juce::uint64 id, int& held)
          {
              auto* dsp = reported<XVarnelDSPDeviceProxy, XVarnelDeviceID> (XVarnelDeviceProxyManager::XgetInstance(), id, "GENERIC_VARNEL_DSP", false, false);

              if (dsp == nullptr)
                  return XProxyHold<XDeviceProxy>();

              unsigned char buffer[256] = {};
              unsigned int position = 0;
              EXPECT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (buffer, sizeof (buffer), position, "/DSP/GAIN/1/12/0/0/1/0", -12));
              EXPECT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (buffer, sizeof (buffer), position, "/DSP/GAIN/1/12/0/0/2/0", 7));
              EXPECT_TRUE (dsp->xapplyDeviceCurrentValueToDSPProxy (buffer, position));
              held = dsp->XgetHeldDSPProxyCount();
              return XProxyHold<XDeviceProxy> (dsp);
          } },
        { "Brimcastel", 0x001C2A0E0701ull, [] (juce::uint64 id, int& held)
          {
              auto* dsp = reported<XBrimcastelDSPDeviceProxy, XBrimcastelDeviceID> (XBrimcastelDeviceProxyManager::XgetInstance(), id, "GENERIC_BRIMCASTEL_DSP", false);

              if (dsp == nullptr)
                  return XProxyHold<XDeviceProxy>();

              EXPECT_TRUE (dsp->xapplyDeviceCurrentValueToDSPProxy (R"({"/system/device.currentvalue":{"/awdsp/Mixer/gain/0":-6,"/DSP/GAIN/1/12/0/0/1/0":"-3"}})"));
              held = dsp->XgetHeldDSPProxyCount();
              return XProxyHold<XDeviceProxy> (dsp);
          } },
        { "Pelorand", 0x001C2A000701ull, [] (juce::uint64 id, int& held)
          {
              auto* dsp = reported<XPelorandDSPDeviceProxy, XPelorandDeviceID> (XPelorandDeviceProxyManager::XgetInstance(), id, "GENERIC_PELORAND_DSP_UNIT", false);

              if (dsp == nullptr)
                  return XProxyHold<XDeviceProxy>();

              // Its value read (over the unit's TCP link) holds each netlist entry's proxy this way.
              PelorandDesign::fillNetlist (dsp->XgetNetlistImage(), id, { { 4, 0, 0, 1, 2 }, { 9, 0, 3, 7, 5 } });

              for (juce::uint32 n = 0; n < 2; ++n)
              {
                  XDSPQueltoParameterID parameter;
                  juce::uint32 index = n;
                  EXPECT_TRUE (dsp->XgetNetlistImage().XobtainParamIDFromIndex (index, parameter));
                  EXPECT_TRUE (dsp->XgetHeldDSPProxies().Xhold (id, parameter));
              }

              held = dsp->XgetRegisteredDSPProxyCount();
              return XProxyHold<XDeviceProxy> (dsp);
          } },
    };

    for (const auto& family : families)
    {
        SCOPED_TRACE (family.name);
        int held = 0;
        auto proxy = family.makeAndRead (family.unitID, held);
        ASSERT_TRUE (proxy);
        EXPECT_EQ (held, 2);
        EXPECT_EQ (XDSPProxyManager::XgetInstance().XgetProxyCount (family.unitID), 2);

        // The added announcement still waits on the queue and the test holds the unit's proxy:
        // both outlive the managers, and the proxy goes only when the last of them lets go.
        Zudazev::XdeleteProxyManagers();
        pumpMessages();
        proxy = {};
        pumpMessages();
    }
}

// A unit's proxy that its manager had let go before the exit (offline, a model change), its
// removal still posted, is in no manager's list at shut-down: the uses it holds went with the
// DSP proxy manager that handed them out, and its own release later gives back nothing.
TEST_F (XDSPProxyReleaseAtExitTest, UsesOfADeletedDSPProxyManagerAreNotGivenBackLater)
{
    const juce::uint64 unitID = 0x001C2A000702ull;
    XDSPPelorandNetlist netlist;
    PelorandDesign::fillNetlist (netlist, unitID, { { 4, 0, 0, 1, 2 } });
    XDSPQueltoParameterID parameter;
    juce::uint32 index = 0;
    ASSERT_TRUE (netlist.XobtainParamIDFromIndex (index, parameter));

    XHeldDSPProxies held;
    ASSERT_TRUE (held.Xhold (unitID, parameter));
    EXPECT_EQ (XDSPProxyManager::XgetInstance().XgetProxyCount (unitID), 1);

    XDSPProxyManager::XdeleteInstance();
    held.XreleaseAll();
    EXPECT_EQ (held.XgetCount(), 0);
}
