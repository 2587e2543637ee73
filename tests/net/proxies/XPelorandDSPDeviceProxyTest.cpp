#include "ids/XDSPQueltoParameterID.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxies.h"

namespace XPelorandDSPDeviceProxyTestDetail
{
    /** One netlist entry: module, channel, aux, parameter number and module type. */
    struct NetlistEntry { juce::uint16 module, channel, aux, parameter; juce::uint8 type; };

    void writeBigEndian16 (unsigned char* at, juce::uint16 value)
    {
        at[0] = (unsigned char) (value >> 8);
        at[1] = (unsigned char) value;
    }

    /** The unit's netlist as read from it: one core holding the entries. */
    void fillNetlist (XDSPPelorandNetlist& netlist, juce::uint64 unitID, const std::vector<NetlistEntry>& entries)
    {
        netlist.XinitializeNetlistHeader (unitID, 1);
        netlist.XsetHeaderNumOfModule (0, (juce::uint16) entries.size());
        auto* base = netlist.XgetBuffer() + XDSPPelorandNetlist::C_blockSize;

        for (size_t n = 0; n < entries.size(); ++n)
        {
            writeBigEndian16 (base + XDSPPelorandNetlist::C_moduleNumberSection + 2 * n, entries[n].module);
            writeBigEndian16 (base + XDSPPelorandNetlist::C_channelSection + 2 * n, entries[n].channel);
            writeBigEndian16 (base + XDSPPelorandNetlist::C_auxSection + 2 * n, entries[n].aux);
            writeBigEndian16 (base + XDSPPelorandNetlist::C_parameterNumberSection + 2 * n, entries[n].parameter);
            base[XDSPPelorandNetlist::C_moduleTypeSection + n] = entries[n].type;
        }

        netlist.XUpdateCacheFromBuffer (netlist.XgetCapacity());
    }

    /** Current values in the preset-slot layout: enabled byte, then big-endian value words. */
    std::string currentValues (const std::vector<juce::int32>& values, char enabled = 0)
    {
        std::string slot (XPelorandDSPDeviceProxy::C_currentValueSize, '\0');
        slot[0] = enabled;

        for (size_t n = 0; n < values.size(); ++n)
            for (int b = 0; b < 4; ++b)
                slot[XPelorandDSPDeviceProxy::C_valueOffset + 4 * n + (size_t) b] = (char) ((juce::uint32) values[n] >> (24 - 8 * b));

        return slot;
    }
}

using namespace XPelorandDSPDeviceProxyTestDetail;

/** A DSP unit's proxy against a simulated unit: its values read back in one transfer and handed
    to the DSP proxies, preset recalls, and the periodic re-read. */
class XPelorandDSPDeviceProxyTest : public PelorandServiceFixture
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

    SimPelorandUnit* unit = nullptr;
    std::unique_ptr<XPelorandDSPDeviceProxy> proxy;
};

TEST_F (XPelorandDSPDeviceProxyTest, CurrentValuesReachTheDSPProxiesOfEveryNetlistEntry)
{
    fillNetlist (proxy->XgetNetlistImage(), unit->deviceID, { { 4, 0, 0, 1, 2 }, { 4, 1, 0, 1, 2 }, { 9, 0, 3, 7, 5 } });
    unit->setPreset (70, currentValues ({ 120, -300, 0x01020304 }));
    auto& manager = XDSPProxyManager::XgetInstance();

    // A proxy somebody holds already is fed but not listed by the unit.
    auto first = parameterOf (0);
    auto held = manager.XgetDSPProxy (unit->deviceID, &first);
    ASSERT_TRUE (held);

    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandReadAllValues, {}));
    EXPECT_EQ (proxy->XgetRegisteredDSPProxyCount(), 2);

    const juce::int32 expected[] = { 120, -300, 0x01020304 };

    for (int n = 0; n < 3; ++n)
    {
        auto parameter = parameterOf (n);
        auto dsp = manager.XfindDSPProxy (unit->deviceID, &parameter);
        ASSERT_TRUE (dsp) << n;
        EXPECT_EQ ((int) dsp->XgetCachedValue(), expected[n]) << n;
        EXPECT_TRUE (dsp->XgetProxyOnlineStatus()) << n;
        EXPECT_TRUE (dsp->XisValueValid()) << n;
    }

    // One transfer of the whole slot 70; the progress plan it showed has ended.
    EXPECT_EQ (unit->receivedCommands().front(), 43u);
    EXPECT_FALSE (proxy->XisMultiStepBusy());

    // Reading again lists nobody twice; the unit's uses go with the unit's proxy.
    EXPECT_TRUE (proxy->XupdateAllDSPValueFromNetwork());
    EXPECT_EQ (proxy->XgetRegisteredDSPProxyCount(), 2);
    auto second = parameterOf (1);
    EXPECT_EQ (manager.XfindDSPProxy (unit->deviceID, &second)->XgetUseCount(), 2);   // the unit's and this look-up's
    proxy.reset();
    EXPECT_EQ (manager.XfindDSPProxy (unit->deviceID, &second)->XgetUseCount(), 1);
    EXPECT_TRUE (XDSPProxy::C_needDSPProxyCleanup.load());
}

TEST_F (XPelorandDSPDeviceProxyTest, ValueReadsThatFindNothingToApply)
{
    struct Case { bool netlist; char enabled; SimBehaviour behaviour; const char* logged; };
    const Case cases[] = {
        { false, 0, SimBehaviour::result (0), "XPelorandDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Invalid Netlist Data" },
        { true, 1, SimBehaviour::result (0), "XPelorandDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Current Preset Value not enabled" },
        { true, 0, SimBehaviour::result (5), nullptr },
    };

    for (const auto& c : cases)
    {
        if (c.netlist)
            fillNetlist (proxy->XgetNetlistImage(), unit->deviceID, { { 4, 0, 0, 1, 2 } });

        unit->setPreset (70, currentValues ({ 5 }, c.enabled));
        unit->script (43, c.behaviour);
        EXPECT_FALSE (proxy->XupdateAllDSPValueFromNetwork());
        EXPECT_FALSE (proxy->XisMultiStepBusy());

        if (c.logged != nullptr)
        {
            EXPECT_EQ (logCount (c.logged), 1) << c.logged;
        }
    }

    EXPECT_EQ (XDSPProxyManager::XgetInstance().XgetProxyCount (unit->deviceID), 0);
    EXPECT_EQ (proxy->XgetRegisteredDSPProxyCount(), 0);
}

TEST_F (XPelorandDSPDeviceProxyTest, PresetRecallSendsTheLowSixteenBitsAndAnswersTheAcknowledgement)
{
    struct Case { juce::int64 preset; unsigned item; bool acknowledged; };
    const Case cases[] = { { 3, 3, true }, { 65536 + 12, 12, true }, { 7, 7, false } };

    for (const auto& c : cases)
    {
        unit->script (49, SimBehaviour::result (c.acknowledged ? 0 : 5));
        EXPECT_EQ (proxy->XperformRemoteCommand (C_proxyCommandRecallPreset, { c.preset, juce::var() }), c.acknowledged);
        EXPECT_EQ (unit->received().back().frame.command, 49u);
        EXPECT_EQ (unit->received().back().frame.item, c.item);
    }

    EXPECT_EQ (logCount ("XPelorandService->XsendDevicePresetRecallRequest: Error sending TCP preset recall message to device!"), 1);

    // One argument is not a recall here.
    unit->clearReceived();
    EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandRecallPreset, { 1 }));
    EXPECT_TRUE (unit->received().empty());
}

TEST_F (XPelorandDSPDeviceProxyTest, PeriodicReadsStartStaggeredAndRunEveryIntervalPlusTwoSeconds)
{
    settings().dspPeriodicRead = 5;

    for (int i = 0; i < 20; ++i)
    {
        XPelorandDSPDeviceProxy fresh (new XPelorandDeviceID());
        EXPECT_LE (fresh.XgetPeriodicReadCountdown(), 0);
        EXPECT_GT (fresh.XgetPeriodicReadCountdown(), -5);
    }

    // Online: every seventh second queues one read of all values.
    fillNetlist (proxy->XgetNetlistImage(), unit->deviceID, { { 4, 0, 0, 1, 2 } });
    unit->setPreset (70, currentValues ({ 1 }));
    proxy->XsetDeviceOnlineStatus (true);
    ASSERT_GT (proxy->XgetHeartbeatCountdown(), 0);
    const auto readsOf = [this]
    {
        int n = 0;

        for (auto command : unit->receivedCommands())
            n += command == 43 ? 1 : 0;

        return n;
    };

    while (proxy->XgetPeriodicReadCountdown() != 0)
    {
        proxy->XreloadHeartbeatCountdown();
        proxy->XtimerCallback();
    }

    for (int read = 1; read <= 2; ++read)
    {
        for (int second = 1; second <= 7; ++second)
        {
            EXPECT_EQ (readsOf(), read - 1) << second;
            proxy->XreloadHeartbeatCountdown();
            proxy->XtimerCallback();
        }

        ASSERT_TRUE (waitUntil ([&] { return readsOf() == read && ! proxy->XisReadingValues(); })) << readsOf();
    }

    // Offline, or reads switched off: a running countdown gets a new random start.
    proxy->XtimerCallback();
    ASSERT_GT (proxy->XgetPeriodicReadCountdown(), 0);
    settings().dspPeriodicRead = 0;
    proxy->XtimerCallback();
    EXPECT_LE (proxy->XgetPeriodicReadCountdown(), 0);
    EXPECT_GT (proxy->XgetPeriodicReadCountdown(), -60);
}
