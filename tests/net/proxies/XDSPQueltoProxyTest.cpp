#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "net/protocols/BrimcastelServiceFixture.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/VarnelDSPUnitFixture.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "support/TestDefinitions.h"

namespace XDSPQueltoProxyTestDetail
{
    /** A Pelorand parameter: module, permanent ID, channel, aux and parameter of the address. */
    XDSPQueltoParameterID pelorandParameter (juce::uint64 unitID, const char* module, juce::uint16 moduleID, int channel, int aux, int number)
    {
        XDSPQueltoParameterID parameter;
        parameter.XsetDevicePhysicalID (unitID);
        parameter.XsetDSPType (QUELTO_DSP_PELORAND);
        parameter.XsetModuleDefinitionName (juce::String (module));
        parameter.XsetModulePermID (moduleID);
        parameter.XsetDSPModType (4);
        parameter.XsetDSPChannelID ((juce::uint8) channel);
        parameter.XsetDSPAuxID ((juce::uint8) aux);
        parameter.XsetDSPParamID ((juce::uint8) number);
        parameter.XregenerateProxyKey();
        return parameter;
    }

    /** A Varnel parameter named by its target text. */
    XDSPQueltoParameterID varnelParameter (juce::uint64 unitID, const juce::String& target)
    {
        XDSPQueltoParameterID parameter;
        parameter.XsetDevicePhysicalID (unitID);
        parameter.XsetDSPType (QUELTO_DSP_VARNEL);
        EXPECT_TRUE (parameter.XdecodeParameterFromControlString (target));
        parameter.XregenerateProxyKey();
        return parameter;
    }

    XDSPProxyManager& manager() { return XDSPProxyManager::XgetInstance(); }

    /** A unit of a family that pushes its values: its value of the proxy's target, a change
        made on it and pushed (returning once the service has handed it on), and the reads it
        has answered so far. */
    struct PushingUnit
    {
        std::function<std::string()> value;
        std::function<void (const std::string&)> push;
        std::function<int()> reads;
    };

    /** Writes through the proxy while the unit pushes a value in the write's window (the pause
        holds: the manual clock does not move), then lets the pause end. A value other than the
        one written is read once and taken; the written value echoed is no reason to read. */
    void writeWithAValueInTheWindow (XDSPProxy& proxy, const PushingUnit& unit, int written, int changed)
    {
        struct Case { const char* name; int written; int pushed; bool readAgain; };
        const Case cases[] = {
            { "changed on the unit", written, changed, true },
            { "the written value, echoed", written - 1, written - 1, false },
        };

        XProxyClock::XScopedManualClock clock;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const int uses = proxy.XgetUseCount();
            const int readsBefore = unit.reads();

            juce::var value (c.written);
            proxy.XupdateNetwork (value, false);
            ASSERT_TRUE (pumpUntil ([&] { return unit.value() == std::to_string (c.written); }));
            EXPECT_EQ (proxy.XgetProxyState(), XDSPProxy::C_stateWriting);

            // Delivered in the window: ignored for now.
            unit.push (std::to_string (c.pushed));
            EXPECT_EQ (proxy.XgetCachedValue().toString(), juce::String (c.written));

            // The pause ends (the clock moves on until the write's thread is done with the proxy).
            ASSERT_TRUE (pumpUntil ([&] { clock.XadvanceMs (50); return proxy.XgetUseCount() == uses; }));
            EXPECT_EQ (proxy.XgetProxyState(), XDSPProxy::C_stateIdle);
            EXPECT_EQ (proxy.XgetCachedValue().toString(), juce::String (c.pushed));
            EXPECT_EQ (unit.reads() - readsBefore, c.readAgain ? 1 : 0);
        }
    }

    /** Lower-case hexadecimal digits of bytes, two per byte. */
    std::string hexOf (const std::string& bytes)
    {
        static const char digits[] = "0123456789abcdef";
        std::string text;

        for (unsigned char c : bytes)
        {
            text += digits[c >> 4];
            text += digits[c & 15];
        }

        return text;
    }
}

using namespace XDSPQueltoProxyTestDetail;

//==============================================================================
/** Own-family DSP proxies of a Pelorand unit against a simulated unit through the running
    service: the unit is known to the Pelorand device proxy manager as discovery leaves it, the
    DSP proxy manager listens to the service as at start-up. */
class XDSPQueltoPelorandTest : public PelorandServiceFixture
{
protected:
    void SetUp() override
    {
        PelorandServiceFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
        unit = &addUnit (0x001C2A000501ull);
        service->XaddDSPServiceListener (&manager());
        auto record = recordOf (*unit);
        record->deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
        XPelorandDeviceProxyManager::XgetInstance().XDeviceInfoReceived (unit->deviceID, record.get(), false);
        ASSERT_TRUE (pumpUntil ([this] { return (bool) XPelorandDeviceProxyManager::XgetInstance().XfindDeviceProxy (unit->deviceID); }));
    }

    void TearDown() override
    {
        XProxyProcessorPool::XdeleteInstance();
        service->XremoveDSPServiceListener (&manager());
        XDSPProxyManager::XdeleteInstance();
        XPelorandDeviceProxyManager::XdeleteInstance();
        pumpMessages();
        TestDefinitions::release();
        PelorandServiceFixture::TearDown();
    }

    SimPelorandUnit* unit = nullptr;
};

TEST_F (XDSPQueltoPelorandTest, AValueIsWrittenToTheUnitAndReadBackToEveryListener)
{
    auto parameter = pelorandParameter (unit->deviceID, "GAIN____", 12, 1, 0, 3);
    auto proxy = manager().XgetDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (proxy);
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());   // as its unit's proxy

    juce::var moved (-1234);
    proxy->XupdateNetwork (moved, false);
    ASSERT_TRUE (pumpUntil ([&] { return unit->dspValue ("GAIN____", 12, 1, 0, 3) == -1234; }));
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyState() == XDSPProxy::C_stateIdle; }));

    // The unit's own value comes back to the proxy and, as a pushed one, to every DSP listener.
    unit->setDSPValue ("GAIN____", 12, 1, 0, 3, 77);
    proxy->XreadProxyDSPValueFromNetwork();
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue() == juce::var (77) && proxy->XisValueValid(); }));
    EXPECT_TRUE (values.events.waitFor ("value " + std::to_string (unit->deviceID) + " GAIN____/12/1/0/3 77"));
    EXPECT_EQ (proxy->XgetProxyState(), XDSPProxy::C_stateIdle);
}

TEST_F (XDSPQueltoPelorandTest, AReadsAnswerLeavesAloneAValueTheUnitPushedAfterTheRequest)
{
    auto parameter = pelorandParameter (unit->deviceID, "GAIN____", 12, 1, 0, 3);
    auto proxy = manager().XgetDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (proxy);

    // The unit answers the read late, as over a slow link; its push of a change comes first.
    unit->setDSPValue ("GAIN____", 12, 1, 0, 3, 77);
    unit->script ("dsp", SimBehaviour::holdUntilReleased());
    proxy->XreadProxyDSPValueFromNetwork();
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));
    unit->sendDSPWrite ({ "GAIN____", 4, 12, 1, 0, 3, 55 });
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue() == juce::var (55); }));
    unit->release();
    ASSERT_TRUE (pumpUntil ([&] { return unit->heldCount() == 0 && proxy->XgetProxyState() == XDSPProxy::C_stateIdle; }));
    pumpMessages();
    EXPECT_EQ (proxy->XgetCachedValue(), juce::var (55));

    // A read asked after the push brings what the unit holds.
    proxy->XreadProxyDSPValueFromNetwork();
    EXPECT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue() == juce::var (77); }));
}

TEST_F (XDSPQueltoPelorandTest, AFailedExchangeIsLoggedAndChangesNothing)
{
    auto parameter = pelorandParameter (unit->deviceID, "GAIN____", 12, 1, 0, 3);
    auto proxy = manager().XgetDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (proxy);

    // A refused write ends its cycle: the unit's values reach the proxy again, and the unit is
    // asked what it holds (a write that failed may have been taken): the control shows it.
    unit->script ("dsp", SimBehaviour::result (5));
    juce::var moved (9);
    proxy->XupdateNetwork (moved, false);
    ASSERT_TRUE (pumpUntil ([&] { return logCount ("XDSPQueltoProxy->xDSPWrite: Error sending Pelorand DSP write command") == 1; }));
    EXPECT_EQ (logCount ("XPelorandService->XsendDSPWriteCommand: Error sending DSP write command. Send Aborted!"), 1);
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyState() == XDSPProxy::C_stateIdle && proxy->XisValueValid(); }));
    EXPECT_EQ (unit->dspValue ("GAIN____", 12, 1, 0, 3), 0);
    EXPECT_EQ (proxy->XgetCachedValue(), juce::var (0));

    // A lost connection during a read leaves the value as it was.
    unit->script ("dsp", SimBehaviour::closeConnection());
    proxy->XreadProxyDSPValueFromNetwork();
    ASSERT_TRUE (pumpUntil ([&] { return logCount ("XDSPQueltoProxy->xDSPRead: Error sending Pelorand DSP read command") == 1; }));
    EXPECT_EQ (logCount ("XPelorandService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!"), 1);
    EXPECT_EQ (proxy->XgetCachedValue(), juce::var (0));
    EXPECT_TRUE (proxy->XisValueValid());
}

TEST_F (XDSPQueltoPelorandTest, CommandTextsAreTheWholeFramesInHexadecimal)
{
    auto parameter = pelorandParameter (unit->deviceID, "GAIN____", 12, 1, 0, 3);
    auto proxy = manager().XgetDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (proxy);

    // The frames as the wire format describes them, from the PC's system device, by TCP.
    using namespace SimPelorandWire;
    const auto address = dspAddress ("GAIN____", 4, 12, 1, 0, 3, false);
    const auto readFrame = frame (1, pc.deviceID, unit->deviceID, 0, 0, address);
    const auto writeFrame = frame (1, pc.deviceID, unit->deviceID, 0, 0, dspAddress ("GAIN____", 4, 12, 1, 0, 3, true) + u32 ((unsigned long) (juce::uint32) -6));

    juce::String text ("old");
    proxy->XobtainDSPReadCommandString (text);
    EXPECT_EQ (text.toStdString(), hexOf (readFrame));
    EXPECT_TRUE (text.startsWith ("04") && text.endsWith ("05"));
    proxy->XobtainDSPWriteCommandString (juce::var (-6), text);
    EXPECT_EQ (text.toStdString(), hexOf (writeFrame));

    // Without its unit the proxy has no text to show.
    XPelorandDeviceProxyManager::XdeleteInstance();
    proxy->XobtainDSPWriteCommandString (juce::var (1), text);
    EXPECT_TRUE (text.isEmpty());
    EXPECT_EQ (logCount ("XDSPQueltoProxy->XobtainDSPWriteCommandString: Null device ID object or Null parameter ID."), 1);
}

TEST_F (XDSPQueltoPelorandTest, OnlyUnitsWithProxiesHaveTheirBroadcastsPassedOn)
{
    // Whether the service's filter drops a unit's value broadcast.
    const auto dropped = [this] (juce::uint64 unitID)
    {
        using namespace SimPelorandWire;
        const auto frameBytes = frame (2, unitID, 0xFFFFFFFFFFFFull, 0, 0, dspAddress ("GAIN____", 4, 12, 1, 0, 3, true) + u32 (5));
        bool drop = false;
        service->XcheckMessageFilter (XNetworkProtocol::Pelorand, reinterpret_cast<const unsigned char*> (frameBytes.data()),
                                      (unsigned int) frameBytes.size(), &drop);
        return drop;
    };

    EXPECT_TRUE (dropped (unit->deviceID));

    // The unit's first proxy makes its broadcasts pass: they reach the proxy.
    auto parameter = pelorandParameter (unit->deviceID, "GAIN____", 12, 1, 0, 3);
    auto proxy = manager().XgetDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (proxy);
    EXPECT_FALSE (dropped (unit->deviceID));
    unit->sendDSPWrite ({ "GAIN____", 4, 12, 1, 0, 3, 2 });
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue() == juce::var (2); }));
    EXPECT_TRUE (proxy->XisValueValid());

    // A Varnel parameter of another unit does not make that unit's broadcasts wanted.
    const juce::uint64 varnelUnit = 0x001C2A0C0C01ull;
    auto varnel = varnelParameter (varnelUnit, "/DSP/GAIN/7/2/1/0/3");
    auto varnelProxy = manager().XgetDSPProxy (varnelUnit, &varnel);
    EXPECT_TRUE (manager().XhasDeviceEntry (varnelUnit));
    EXPECT_TRUE (dropped (varnelUnit));

    // The unit's last proxy gone, its broadcasts are dropped again.
    proxy = {};
    manager().XtimerCallback();
    EXPECT_FALSE (manager().XhasDeviceEntry (unit->deviceID));
    EXPECT_TRUE (dropped (unit->deviceID));
}

//==============================================================================
/** Own-family DSP proxies of a Varnel unit: text targets of each process type, and the pushed
    values a unit sends for the targets its bound controls subscribed. */
class XDSPQueltoVarnelTest : public VarnelDSPUnitFixture
{
protected:
    XDSPQueltoVarnelTest() : VarnelDSPUnitFixture (0x001C2A0C0B01ull) {}

    /** The targets of the update-connection requests of one word, in order. */
    std::vector<std::string> updateTargets (const std::string& word)
    {
        std::vector<std::string> targets;

        for (auto& r : unit->received())
            if (r.channel == "update" && r.message.word == word)
                for (auto& segment : r.message.segments)
                    targets.push_back (segment.target);

        return targets;
    }
};

TEST_F (XDSPQueltoVarnelTest, EachProcessTypeIsWrittenAndReadBackWithItsCommand)
{
    struct Case { const char* target; juce::var written; const char* unitText; const char* unitValue; juce::var read; };
    const Case cases[] = {
        { "/DSP/GAIN/7/2/1/0/3", juce::var (-17), "-17", "25", juce::var (25) },
        { "/CTL/LOGIC/3/2/0/0/1", juce::var (5), "5", "8", juce::var (8) },     // value type 0 without a block definition
        { "/D_B/TABLE/4/2/0/0/2", juce::var (12), "12", "40", juce::var (40) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        auto parameter = varnelParameter (unit->deviceID, c.target);
        auto proxy = manager().XgetDSPProxy (unit->deviceID, &parameter);
        ASSERT_TRUE (proxy);

        auto value = c.written;
        proxy->XupdateNetwork (value, false);
        ASSERT_TRUE (pumpUntil ([&] { return unit->value (c.target) == c.unitText; }));
        ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyState() == XDSPProxy::C_stateIdle; }));

        unit->setValue (c.target, c.unitValue);
        proxy->XreadProxyDSPValueFromNetwork();
        ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue() == c.read; }));
        EXPECT_TRUE (proxy->XisValueValid());
    }

    // The words the unit saw: "Set"/"Get" for DSP targets, "SetStr"/"GetStr" for the others.
    std::vector<std::string> words;

    for (auto& r : unit->received())
        if (r.channel == "control" && r.message.word != "KeepAlive" && r.message.word != "DevInfo")
            words.push_back (r.message.word);

    EXPECT_EQ (words, (std::vector<std::string> { "Set", "Get", "SetStr", "GetStr", "SetStr", "GetStr" }));
}

TEST_F (XDSPQueltoVarnelTest, SubscribedTargetsArePushedByTheUnitUntilTheLastControlLetsGo)
{
    const juce::String target ("/DSP/GAIN/7/1/1/0/3");   // module type 1: pushed on subscription
    auto parameter = varnelParameter (unit->deviceID, target);
    auto proxy = manager().XgetDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (proxy);
    auto* own = dynamic_cast<XDSPQueltoProxy*> (proxy.get());
    ASSERT_NE (own, nullptr);

    // Two controls bind: the unit is asked once, the manager lists the target once.
    own->XaddValueSubscriber();
    own->XaddValueSubscriber();
    ASSERT_TRUE (pumpUntil ([&] { return unit->subscriptions().size() == 1; }));
    EXPECT_EQ (manager().XgetSubscriptionList (unit->deviceID), juce::StringArray (target));
    EXPECT_EQ (updateTargets ("Subscribe"), std::vector<std::string> { target.toStdString() });

    // A value the unit pushes reaches the proxy (the dial's road back).
    unit->setValue (target.toStdString(), "-30");
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue() == juce::var (-30); }));
    EXPECT_TRUE (proxy->XisValueValid());

    // The first control lets go: nothing is sent; the last one unsubscribes.
    own->XremoveValueSubscriber();
    EXPECT_EQ (manager().XgetSubscriptionList (unit->deviceID).size(), 1);
    own->XremoveValueSubscriber();
    ASSERT_TRUE (pumpUntil ([&] { return unit->subscriptions().empty(); }));
    EXPECT_TRUE (manager().XgetSubscriptionList (unit->deviceID).isEmpty());
    EXPECT_EQ (updateTargets ("Unsubscribe"), std::vector<std::string> { target.toStdString() });
    EXPECT_EQ (own->subscriptionCount.load(), 0);

    // A parameter of another module type is not the manager's to follow.
    auto other = varnelParameter (unit->deviceID, "/DSP/GAIN/7/2/1/0/4");
    auto plain = manager().XgetDSPProxy (unit->deviceID, &other);
    EXPECT_FALSE (dynamic_cast<XDSPQueltoProxy*> (plain.get())->XhasProxyListener (&manager()));
    EXPECT_TRUE (own->XhasProxyListener (&manager()));
}

TEST_F (XDSPQueltoVarnelTest, AValueChangedOnTheUnitDuringTheProgramsWriteIsReadOnceTheWriteEnds)
{
    const std::string target ("/DSP/GAIN/7/1/1/0/3");   // pushed on subscription
    auto parameter = varnelParameter (unit->deviceID, target);
    auto proxy = manager().XgetDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (proxy);
    dynamic_cast<XDSPQueltoProxy*> (proxy.get())->XaddValueSubscriber();
    ASSERT_TRUE (pumpUntil ([&] { return unit->subscriptions().size() == 1; }));

    const PushingUnit pushing {
        [&] { return unit->value (target); },
        [&] (const std::string& value)
        {
            // The service hands the pushed value to the manager, then to the fixture's listener.
            values.events.clear();
            unit->setValue (target, value);
            ASSERT_TRUE (values.events.waitFor ("value "));
        },
        [&]
        {
            int gets = 0;

            for (auto& r : unit->received())
                gets += r.channel == "control" && r.message.word == "Get" ? 1 : 0;

            return gets;
        } };

    writeWithAValueInTheWindow (*proxy, pushing, -20, -9);
}

// A write given up (the unit took it, its answer never came, the program gave its link up)
// may hold on the unit: the value counts as not given by the unit, and is read again on a new
// link, or, the unit away then, once it is back; the control then shows the unit's value. A
// newer value of the user's is never replaced by that read.
TEST_F (XDSPQueltoVarnelTest, AWriteGivenUpIsReadAgainFromTheUnitOnceItIsBack)
{
    struct Case { const char* name; bool awayAfter; bool newerValue; };
    const Case cases[] = {
        { "read again on a new link", false, false },
        { "read again once the unit is back", true, false },
        { "a newer user value stays", false, true },
    };

    int channel = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = "/DSP/GAIN/7/2/1/0/" + std::to_string (++channel);
        auto parameter = varnelParameter (unit->deviceID, target);
        auto proxy = manager().XgetDSPProxy (unit->deviceID, &parameter);
        ASSERT_TRUE (proxy);
        unit->setValue (target, "-5");
        proxy->XreadProxyDSPValueFromNetwork();
        ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue() == juce::var (-5) && proxy->XisValueValid(); }));

        // The unit takes the write; its answer is lost (and, the unit away, those of the reads
        // made again until it is back).
        const auto failures = logCount ("Error sending Varnel DSP write command");
        unit->script (target, SimBehaviour::truncateTo (0, c.awayAfter ? -1 : 1));
        juce::var moved (-20);
        proxy->XupdateNetwork (moved, false);
        ASSERT_TRUE (pumpUntil ([&] { return logCount ("Error sending Varnel DSP write command") == failures + 1; }, 15000));
        EXPECT_EQ (unit->value (target), "-20") << "the unit took the write";

        if (c.newerValue)
        {
            // Set before the write's cycle ends: the read waits for it, and never replaces it.
            juce::var newer (-12);
            proxy->XupdateNetwork (newer, false);
        }

        if (c.awayAfter)
        {
            // Away: the value still counts as not given by the unit, however long it takes.
            ASSERT_TRUE (pumpUntil ([&] { return logCount ("Error sending Varnel DSP read command") >= 1; }, 15000));
            EXPECT_TRUE (proxy->XawaitsReadAfterGivenUp()) << "a value the unit never confirmed counts as given";
            EXPECT_EQ (proxy->XgetCachedValue(), juce::var (-5));

            // Back: the unit's proxy finds it offline, then online again.
            unit->script (target, SimBehaviour {});
            manager().XupdateDSPProxyOnlineStatus (unit->deviceID, false);
            manager().XupdateDSPProxyOnlineStatus (unit->deviceID, true);
        }

        const auto shown = c.newerValue ? juce::var (-12) : juce::var (-20);
        ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyState() == XDSPProxy::C_stateIdle && proxy->XgetCachedValue() == shown
                                             && ! proxy->XawaitsReadAfterGivenUp() && proxy->XisValueValid(); }, 15000))
            << "shows " << proxy->XgetCachedValue().toString() << ", valid " << (int) proxy->XisValueValid();
        pumpMessages (300);
        EXPECT_EQ (proxy->XgetCachedValue(), shown);
        EXPECT_EQ (unit->value (target), c.newerValue ? "-12" : "-20");
    }
}

TEST_F (XDSPQueltoVarnelTest, AValueChangedOnTheUnitWhileItsUpdateConnectionWasDownIsReadOnceItIsMadeAgain)
{
    // The unit proxy manager hears of the update connections only (not of online counts, whose
    // online action would read the values anyway).
    struct Connections : RecordingVarnelDeviceListener
    {
        void XupdateConnectionMade (juce::uint64 id) override { XVarnelDeviceProxyManager::XgetInstance().XupdateConnectionMade (id); }
    } connections;
    service->XaddDeviceServiceListener (&connections);
    const std::unique_ptr<void, std::function<void (void*)>> stopListening (&connections, [this, &connections] (void*)
                                                                            { service->XremoveDeviceServiceListener (&connections); });
    const juce::String target ("/DSP/GAIN/7/1/1/0/3");
    auto parameter = varnelParameter (unit->deviceID, target);
    auto proxy = manager().XgetDSPProxy (unit->deviceID, &parameter);
    ASSERT_TRUE (proxy);
    dynamic_cast<XDSPQueltoProxy*> (proxy.get())->XaddValueSubscriber();
    ASSERT_TRUE (pumpUntil ([&] { return unit->subscriptions().size() == 1; }));

    // The control connection's keep-alive answers (every 5 s, the first one now) ask for the
    // update connection, which is there.
    auto record = recordOf (*unit);
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/DSP/GAIN/7/2/1/0/4", 1));
    ASSERT_TRUE (devices.events.waitFor ("online " + std::to_string (unit->deviceID)));
    const auto downloadsBefore = [&]
    {
        int count = 0;

        for (auto& r : unit->received())
            count += r.channel == "control" && r.message.word == "Download" ? 1 : 0;

        return count;
    };
    EXPECT_EQ (downloadsBefore(), 0) << "the first update connection reads nothing";

    // The unit's update side goes away (its subscriptions with it), a value changes there and
    // is pushed to nobody; then it is back.
    unit->setUpdateListening (false);
    unit->setValue (target.toStdString(), "-21");
    unit->setUpdateListening (true);

    // The update connection is made again with its Subscribe, and the unit's values are read
    // after it: the change shows.
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetCachedValue() == juce::var (-21); }, 20000));
    EXPECT_TRUE (pumpUntil ([&] { return unit->subscriptions() == std::vector<std::string> { target.toStdString() }; }));
    EXPECT_EQ (downloadsBefore(), 1) << "read once";
    int subscribes = 0;

    for (auto& r : unit->received())
        subscribes += r.channel == "update" && r.message.word == "Subscribe" ? 1 : 0;

    EXPECT_EQ (subscribes, 2) << "the connection made again opened with the subscription";
}

TEST_F (XDSPQueltoVarnelTest, TheCleanUpUnsubscribesTheTargetsOfTheProxiesItDeletes)
{
    const juce::String first ("/DSP/GAIN/7/1/1/0/3"), second ("/DSP/GAIN/7/9/1/0/4"), kept ("/DSP/GAIN/8/1/1/0/3");
    auto a = varnelParameter (unit->deviceID, first), b = varnelParameter (unit->deviceID, second), c = varnelParameter (unit->deviceID, kept);
    auto proxyA = manager().XgetDSPProxy (unit->deviceID, &a);
    auto proxyB = manager().XgetDSPProxy (unit->deviceID, &b);
    auto proxyC = manager().XgetDSPProxy (unit->deviceID, &c);

    for (auto* proxy : { proxyA.get(), proxyB.get(), proxyC.get() })
        dynamic_cast<XDSPQueltoProxy*> (proxy)->XaddValueSubscriber();

    ASSERT_TRUE (pumpUntil ([&] { return unit->subscriptions().size() == 3; }));

    // Two proxies let go: one message names both targets; the third stays subscribed.
    proxyA = {};
    proxyB = {};
    manager().XtimerCallback();
    ASSERT_TRUE (pumpUntil ([&] { return unit->subscriptions().size() == 1; }));
    EXPECT_EQ (unit->subscriptions(), std::vector<std::string> { kept.toStdString() });
    EXPECT_EQ (manager().XgetSubscriptionList (unit->deviceID), juce::StringArray (kept));
    EXPECT_EQ (manager().XgetProxyCount (unit->deviceID), 1);

    int unsubscribeMessages = 0;

    for (auto& r : unit->received())
        unsubscribeMessages += r.channel == "update" && r.message.word == "Unsubscribe" ? 1 : 0;

    EXPECT_EQ (unsubscribeMessages, 1);
    EXPECT_EQ (updateTargets ("Unsubscribe"), (std::vector<std::string> { first.toStdString(), second.toStdString() }));
}

//==============================================================================
/** DSP proxies of Brimcastel units (named by their control string, and own-family text targets)
    against a simulated unit through the running service (HTTPS). */
class XDSPBrimcastelProxyTest : public BrimcastelServiceFixture
{
protected:
    void SetUp() override
    {
        BrimcastelServiceFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
        XBrimcastelDSPDeviceProxy::C_onlineRetryPauseMs = 0;
        unit = &addUnit (0x001C2A0D0B01ull);
        auto record = recordOf (*unit);
        record->deviceModelName = "GENERIC_BRIMCASTEL_DSP";
        XBrimcastelDeviceProxyManager::XgetInstance().XDeviceInfoReceived (unit->deviceID, record.get(), false);
        ASSERT_TRUE (pumpUntil ([this] { return (bool) XBrimcastelDeviceProxyManager::XgetInstance().XfindDeviceProxy (unit->deviceID); }));
    }

    void TearDown() override
    {
        XProxyProcessorPool::XdeleteInstance();
        XDSPProxyManager::XdeleteInstance();
        XBrimcastelDeviceProxyManager::XdeleteInstance();
        pumpMessages();
        XBrimcastelDSPDeviceProxy::C_onlineRetryPauseMs = 5000;
        TestDefinitions::release();
        BrimcastelServiceFixture::TearDown();
    }

    SimBrimcastelUnit* unit = nullptr;
};

TEST_F (XDSPBrimcastelProxyTest, BothKindsOfParameterAreSetAndReadOnTheUnit)
{
    XDSPBrimcastelParameterID named;
    named.XsetDevicePhysicalID (unit->deviceID);
    ASSERT_TRUE (named.XdecodeParameterFromControlString ("/awdsp/Mixer/Gain/0"));
    named.XregenerateProxyKey();

    XDSPQueltoParameterID text;
    text.XsetDevicePhysicalID (unit->deviceID);
    text.XsetDSPType (QUELTO_DSP_BRIMCASTEL);
    ASSERT_TRUE (text.XdecodeParameterFromControlString ("/DSP/GAIN/7/2/1/0/3"));
    text.XregenerateProxyKey();

    struct Case { XDSPParameterID* parameter; const char* target; juce::var written; const char* unitJSON; juce::var read; };
    const Case cases[] = {
        { &named, "/awdsp/Mixer/Gain/0", juce::var (-12), "4", juce::var ("4") },   // this family reads text back
        { &text, "/DSP/GAIN/7/2/1/0/3", juce::var (6), "-3", juce::var (-3) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        auto proxy = manager().XgetDSPProxy (unit->deviceID, c.parameter);
        ASSERT_TRUE (proxy);

        auto value = c.written;
        proxy->XupdateNetwork (value, false);
        ASSERT_TRUE (pumpUntil ([&] { return unit->value (c.target) == c.written.toString().toStdString(); }));
        ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyState() == XDSPProxy::C_stateIdle; }));

        unit->setValue (c.target, c.unitJSON);
        proxy->XreadProxyDSPValueFromNetwork();
        ASSERT_TRUE (pumpUntil ([&] { return XDSPProxy::XisSameValue (proxy->XgetCachedValue(), c.read); }));
        EXPECT_TRUE (proxy->XisValueValid());
    }

    // The "get" bodies named the control strings as JSON strings.
    int gets = 0;

    for (auto& r : unit->received())
        gets += r.path == "/api" && r.validJSON && r.body.find ("\"get\"") != std::string::npos ? 1 : 0;

    EXPECT_EQ (gets, 2);
}

TEST_F (XDSPBrimcastelProxyTest, AValueChangedOnTheUnitDuringTheProgramsWriteIsReadOnceTheWriteEnds)
{
    // The unit's event stream is open and its values reach the proxies.
    struct Listening
    {
        explicit Listening (XBrimcastelService& s) : service (s) { service.XaddDSPServiceListener (&manager()); }
        ~Listening() { service.XremoveDSPServiceListener (&manager()); }
        XBrimcastelService& service;
    } listening (*service);
    useSource();   // a service that discovers units opens their streams
    bool started = false;
    ASSERT_TRUE (service->xcheckSSEClientConnection (unit->deviceID, juce::String (unit->address), started));
    ASSERT_TRUE (unit->waitForStream());

    const std::string target ("/awdsp/Mixer/Gain/0");
    XDSPBrimcastelParameterID named;
    named.XsetDevicePhysicalID (unit->deviceID);
    ASSERT_TRUE (named.XdecodeParameterFromControlString (target));
    named.XregenerateProxyKey();
    auto proxy = manager().XgetDSPProxy (unit->deviceID, &named);
    ASSERT_TRUE (proxy);

    const PushingUnit pushing {
        [&] { return unit->value (target); },
        [&] (const std::string& value)
        {
            values.events.clear();
            unit->setValue (target, value);
            unit->sendEvent ("{\"" + target + "\":" + value + "}");
            ASSERT_TRUE (values.events.waitFor ("value "));
        },
        [&]
        {
            int gets = 0;

            for (auto& r : unit->received())
                gets += r.path == "/api" && r.body.find ("\"get\"") != std::string::npos ? 1 : 0;

            return gets;
        } };

    writeWithAValueInTheWindow (*proxy, pushing, -12, 7);
}

TEST_F (XDSPBrimcastelProxyTest, AnswersWithoutTheValueOrNotJSON)
{
    XDSPBrimcastelParameterID named;
    named.XsetDevicePhysicalID (unit->deviceID);
    ASSERT_TRUE (named.XdecodeParameterFromControlString ("/awdsp/Mixer/Mute/1"));
    named.XregenerateProxyKey();
    auto proxy = manager().XgetDSPProxy (unit->deviceID, &named);
    ASSERT_TRUE (proxy);

    // The unit does not know the control string: an empty text, announced like any value.
    ProxyEventRecorder events (*proxy);
    proxy->XreadProxyDSPValueFromNetwork();
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XisValueValid() && events.changes >= 1; }));
    EXPECT_EQ (proxy->XgetCachedValue(), juce::var (juce::String()));

    // An answer that is not JSON is logged with the parser's text and changes nothing.
    unit->setRawReply ("/api", "{\"/awdsp/Mixer/Mute/1\": ");
    auto before = proxy->XgetCachedValue();
    proxy->XreadProxyDSPValueFromNetwork();
    ASSERT_TRUE (pumpUntil ([&] { return logCount ("XDSPBrimcastelProxy->xDSPRead: Error sending Brimcastel DSP read command") == 1; }));
    EXPECT_EQ (logCount ("XBrimcastelDSPDeviceProxy->XsendDSPRead: invalid value format: "), 1);
    EXPECT_TRUE (XDSPProxy::XisSameValue (proxy->XgetCachedValue(), before));
}
