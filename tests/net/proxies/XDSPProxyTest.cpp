#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/core/XObjectFactory.h"
#include "net/proxies/XDSP3rdPartyProxy.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyClock.h"

#include <thread>

namespace XDSPProxyTestDetail
{
    /** A DSP proxy whose sends are recorded with the manual clock's time, and fail on request. */
    class PacedProxy : public XDSPProxy
    {
    public:
        bool xDSPWrite() override
        {
            return xrunWriteCycle ([this] (const juce::var& value)
            {
                const juce::ScopedLock sl (recordLock);
                sends.add (juce::String (XProxyClock::XnowMs() - start) + "=" + value.toString());
                return ! failSends.load();
            });
        }

        bool xDSPRead() override
        {
            ++reads;
            xfinishRead (juce::var (77));
            return true;
        }

        bool xcanReadBack() const override { return readable; }

        juce::StringArray copySends() const { const juce::ScopedLock sl (recordLock); return sends; }

        /** The proxy's parameter is one of that unit's. */
        void forUnit (juce::uint64 unitID)
        {
            XDSPQueltoParameterID parameter;
            parameter.XsetDevicePhysicalID (unitID);
            xtakeParameterCopy<XDSPQueltoParameterID> (&parameter);
        }

        juce::int64 start = 0;
        std::atomic<bool> failSends { false };
        /** Whether the kind reads its parameter back (the unit answers 77); reads made. */
        std::atomic<bool> readable { false };
        std::atomic<int> reads { 0 };

    private:
        juce::CriticalSection recordLock;
        juce::StringArray sends;
    };
}

using namespace XDSPProxyTestDetail;

/** The value path every DSP proxy shares: dropping equal values, merging bursts, the pacing of
    writes on the manual clock and the unit values a write hides. */
class XDSPProxyTest : public ProxyFixture
{
protected:
    /** Advances the manual clock in steps of 10 ms, letting the sleepers run between steps. */
    void advance (XProxyClock::XScopedManualClock& clock, int ms)
    {
        for (int i = 0; i < ms; i += 10)
        {
            clock.XadvanceMs (10);
            juce::Thread::sleep (1);
        }
    }

    /** Keeps advancing the clock in 10 ms steps until the condition holds (at most 10 s of
        wall time): a pool thread that starts its pause late still sees the clock move. */
    bool advanceUntil (XProxyClock::XScopedManualClock& clock, const std::function<bool()>& done)
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            clock.XadvanceMs (10);
            juce::Thread::sleep (1);
        }

        return true;
    }
};

TEST_F (XDSPProxyTest, EqualValuesOfTheSameTypeAreDroppedUnlessForced)
{
    struct Case { juce::var a, b; bool same; };
    const juce::MemoryBlock ab ("ab", 2), ac ("ac", 2);
    const Case cases[] = {
        { 1, 1, true }, { 1, 1.0, false }, { 1.5, 1.5, true }, { true, 1, false }, { "x", "x", true }, { "x", "y", false },
        { juce::var (ab), juce::var (ab), true }, { juce::var (ab), juce::var (ac), false }, { juce::var (ab), "ab", false },
        { juce::var(), juce::var(), true }, { juce::var(), 0, false } };

    for (auto& c : cases)
        EXPECT_EQ (XDSPProxy::XisSameValue (c.a, c.b), c.same) << c.a.toString() << " / " << c.b.toString();

    XProxyClock::XScopedManualClock clock;
    PacedProxy proxy;
    CommandsFinishFirst finish;
    proxy.XobjectInitialize();

    juce::var zero (0), zeroDouble (0.0);
    EXPECT_TRUE (proxy.XupdateNetwork (zero, false));   // equal to the initial integer 0
    EXPECT_EQ (proxy.XgetProxyState(), XDSPProxy::C_stateIdle);
    // A write under way: pending, or already writing when a parked pool thread took it at once.
    const auto writeStarted = [&proxy]
    {
        const auto state = proxy.XgetProxyState();
        return state == XDSPProxy::C_stateWritePending || state == XDSPProxy::C_stateWriting;
    };

    EXPECT_TRUE (proxy.XupdateNetwork (zeroDouble, false));
    EXPECT_TRUE (writeStarted());

    ASSERT_TRUE (advanceUntil (clock, [&] { return proxy.XgetProxyState() == XDSPProxy::C_stateIdle; }));
    juce::var same (0.0);
    EXPECT_TRUE (proxy.XupdateNetwork (same, true));    // forced: written again
    EXPECT_TRUE (writeStarted());
    ASSERT_TRUE (advanceUntil (clock, [&] { return proxy.copySends().size() == 2; }));
}

TEST_F (XDSPProxyTest, ABurstIsWrittenEveryHundredMillisecondsWithTheNewestValue)
{
    XProxyClock::XScopedManualClock clock;
    PacedProxy proxy;
    CommandsFinishFirst finish;
    proxy.XobjectInitialize();
    proxy.start = clock.XnowMs();

    // One value every 10 ms for a second.
    for (int i = 1; i <= 100; ++i)
    {
        juce::var v (i);
        proxy.XupdateNetwork (v, false);
        clock.XadvanceMs (10);
        juce::Thread::sleep (2);

        // While a write is pending or running, a unit value changes nothing.
        juce::var unit (-1);
        proxy.XupdateUIObject (unit);
        EXPECT_NE ((int) proxy.XgetCachedValue(), -1);
    }

    ASSERT_TRUE (advanceUntil (clock, [&] { return proxy.XgetProxyState() == XDSPProxy::C_stateIdle; }));

    const auto sends = proxy.copySends();
    ASSERT_GE (sends.size(), 3);
    juce::int64 previous = -1000;

    for (auto& send : sends)
    {
        const auto at = send.upToFirstOccurrenceOf ("=", false, false).getLargeIntValue();
        EXPECT_GE (at - previous, 100) << sends.joinIntoString (" ");
        previous = at;
    }

    // A burst ends with the newest value.
    EXPECT_TRUE (sends[sends.size() - 1].endsWith ("=100")) << sends.joinIntoString (" ");
    EXPECT_LE (sends.size(), 12);
}

TEST_F (XDSPProxyTest, UnitValuesFlowWhenIdleAndAfterAFailedSend)
{
    XProxyClock::XScopedManualClock clock;
    PacedProxy proxy;
    CommandsFinishFirst finish;
    proxy.XobjectInitialize();
    ProxyEventRecorder events (proxy);

    juce::var reported (5);
    proxy.XupdateUIObject (reported);
    proxy.XsetValueValid();
    EXPECT_EQ ((int) proxy.XgetCachedValue(), 5);
    ASSERT_TRUE (pumpUntil ([&] { return events.changes == 1; }));

    // A failed send ends the cycle, and the control shows the unit's last value again; as the
    // unit may have taken the request before its link was given up, a kind that cannot read
    // it back shows it unconfirmed. The next unit value is taken again.
    proxy.failSends = true;
    juce::var user (9);
    proxy.XupdateNetwork (user, false);
    ASSERT_TRUE (advanceUntil (clock, [&] { return proxy.copySends().size() == 1 && proxy.XgetProxyState() == XDSPProxy::C_stateIdle; }));
    EXPECT_EQ ((int) proxy.XgetCachedValue(), 5);
    EXPECT_FALSE (proxy.XisValueValid());
    EXPECT_FALSE (proxy.XawaitsReadAfterGivenUp()) << "nothing to read it with";
    EXPECT_EQ (proxy.reads.load(), 0);
    ASSERT_TRUE (pumpUntil ([&] { return events.changes >= 2; }));

    // A write that went through is what the unit holds from then on.
    proxy.failSends = false;
    juce::var taken (8);
    proxy.XupdateNetwork (taken, false);
    ASSERT_TRUE (advanceUntil (clock, [&] { return proxy.copySends().size() == 2 && proxy.XgetProxyState() == XDSPProxy::C_stateIdle; }));
    proxy.failSends = true;
    juce::var lost (10);
    proxy.XupdateNetwork (lost, false);
    ASSERT_TRUE (advanceUntil (clock, [&] { return proxy.copySends().size() == 3 && proxy.XgetProxyState() == XDSPProxy::C_stateIdle; }));
    EXPECT_EQ ((int) proxy.XgetCachedValue(), 8);

    juce::var later (6);
    proxy.XupdateUIObject (later);
    EXPECT_EQ ((int) proxy.XgetCachedValue(), 6);
}

// A unit marked as not holding the project's design (reset to its factory state, loaded by
// another computer): the project's writes to it go nowhere, and no value it gave counts, not
// even once the mark is lifted; a live window's writes for the design it holds still go.
TEST_F (XDSPProxyTest, AUnitMarkedWithoutTheProjectsDesignTakesNoProjectWriteAndGivesNoValue)
{
    constexpr juce::uint64 unitID = 0x001C2A0B0101ull;
    XProxyClock::XScopedManualClock clock;
    PacedProxy proxy, other;
    CommandsFinishFirst finish;

    for (auto* p : { &proxy, &other })
        p->XobjectInitialize();

    proxy.forUnit (unitID);
    other.forUnit (unitID + 1);
    ProxyEventRecorder events (proxy);
    const auto idleAfter = [&] (int sends) { return proxy.copySends().size() == sends && proxy.XgetProxyState() == XDSPProxy::C_stateIdle; };

    juce::var given (-20), otherGiven (-21);
    proxy.XupdateUIObject (given);
    other.XupdateUIObject (otherGiven);
    ASSERT_TRUE (proxy.XhasUnitGivenValue());

    // Marked: what it gave is of a design it no longer holds; the project's writes are refused,
    // logged once for the mark, and the controls told to show the value again. Another unit's
    // proxy is not concerned.
    XDSPProxy::XmarkUnitWithoutProjectDesign (unitID, true);
    EXPECT_FALSE (XDSPProxy::XholdsProjectDesign (unitID));
    EXPECT_FALSE (proxy.XhasUnitGivenValue());
    EXPECT_TRUE (other.XhasUnitGivenValue());
    const int changesBefore = events.changes;
    juce::var first (-10), second (-11);
    EXPECT_FALSE (proxy.XupdateNetwork (first, false));
    EXPECT_FALSE (proxy.XupdateNetwork (second, true, 500));
    EXPECT_EQ (proxy.XgetProxyState(), XDSPProxy::C_stateIdle);
    EXPECT_EQ ((int) proxy.XgetCachedValue(), -20);
    ASSERT_TRUE (pumpUntil ([&] { return events.changes >= changesBefore + 1; }));
    EXPECT_EQ (logCount ("XDSPProxy->XupdateNetwork: unit 1c2a0b0101 does not hold the project's design; "
                         "the project's writes to it are refused until it is loaded again"), 1);

    // A value it reports now or takes from a live window is of its own design: never given.
    juce::var foreign (-30), live (-40);
    proxy.XupdateUIObject (foreign);
    EXPECT_FALSE (proxy.XhasUnitGivenValue());
    EXPECT_TRUE (proxy.XupdateNetwork (live, false, -1, XDSPProxy::XWriteFor::unitsDesign));
    ASSERT_TRUE (advanceUntil (clock, [&] { return idleAfter (1); }));
    EXPECT_EQ (proxy.copySends()[0].fromFirstOccurrenceOf ("=", false, false), "-40");
    XDSPProxy::XmarkUnitWithoutProjectDesign (unitID, false);
    EXPECT_TRUE (XDSPProxy::XholdsProjectDesign (unitID));
    EXPECT_FALSE (proxy.XhasUnitGivenValue()) << "taken while the unit held another design";
    juce::var value;
    EXPECT_FALSE (proxy.XgetUnitGivenValue (value));

    // The mark lifted: the project's writes go, and what the unit takes or gives counts again.
    juce::var third (-50);
    EXPECT_TRUE (proxy.XupdateNetwork (third, false));
    ASSERT_TRUE (advanceUntil (clock, [&] { return idleAfter (2); }));
    EXPECT_TRUE (proxy.XgetUnitGivenValue (value));
    EXPECT_EQ ((int) value, -50);

    // Marked again: refused again, and said again.
    XDSPProxy::XmarkUnitWithoutProjectDesign (unitID, true);
    juce::var fourth (-60);
    EXPECT_FALSE (proxy.XupdateNetwork (fourth, false));
    EXPECT_EQ (logCount ("does not hold the project's design"), 2);
    XDSPProxy::XmarkUnitWithoutProjectDesign (unitID, false);
}

// A unit gone offline: "Save" takes the value it last gave after the project's mark (the load's
// end), never the cached one of a write it may not have taken, and none while a write is pending
// or running, after one was given up, or while the unit is marked. The online rule is kept.
TEST_F (XDSPProxyTest, AGoneUnitGivesTheValueItLastGaveAfterTheMarkAndNoneWhileAWriteIsUnderWay)
{
    constexpr juce::uint64 unitID = 0x001C2A0B0201ull;
    XProxyClock::XScopedManualClock clock;
    PacedProxy proxy;
    CommandsFinishFirst finish;
    proxy.XobjectInitialize();
    proxy.forUnit (unitID);
    const auto idleAfter = [&] (int sends) { return proxy.copySends().size() == sends && proxy.XgetProxyState() == XDSPProxy::C_stateIdle; };

    // What the gone unit gives after the mark ("none", the value untouched, when nothing).
    const auto goneGives = [&proxy] (juce::uint64 mark)
    {
        juce::var value ("untouched");
        const bool given = proxy.XgetGoneUnitGivenValue (mark, value);
        EXPECT_EQ (given, ! value.isString()) << value.toString();
        return given ? value.toString() : juce::String ("none");
    };

    // Given before the mark (an earlier online spell, or during the load): not taken.
    juce::var earlier (-20);
    proxy.XupdateUIObject (earlier);
    const auto mark = XDSPProxy::XnextValueMark();
    EXPECT_EQ (goneGives (mark), "none");
    juce::var reported (-17);
    proxy.XupdateUIObject (reported);
    EXPECT_EQ (goneGives (mark), "-17");

    // The user's write pending: the online rule counts it given already (the cache), which a
    // unit gone may never have taken; so it gives none, nor while it is sent and paused.
    juce::var user (-12), cached;
    ASSERT_TRUE (proxy.XupdateNetwork (user, false));
    EXPECT_TRUE (proxy.XgetUnitGivenValue (cached));
    EXPECT_EQ ((int) cached, -12);
    EXPECT_EQ (goneGives (mark), "none");
    ASSERT_TRUE (advanceUntil (clock, [&] { return proxy.copySends().size() == 1; }));
    EXPECT_EQ (proxy.XgetProxyState(), XDSPProxy::C_stateWriting);
    EXPECT_EQ (goneGives (mark), "none");

    // Its cycle ended, the unit took it.
    ASSERT_TRUE (advanceUntil (clock, [&] { return idleAfter (1); }));
    EXPECT_EQ (goneGives (mark), "-12");

    // A write given up: the unit may hold it or not.
    proxy.failSends = true;
    juce::var lost (-5);
    ASSERT_TRUE (proxy.XupdateNetwork (lost, false));
    ASSERT_TRUE (advanceUntil (clock, [&] { return idleAfter (2); }));
    EXPECT_EQ (goneGives (mark), "none");

    // Reported again: given; while the unit is marked, none.
    juce::var again (-9);
    proxy.XupdateUIObject (again);
    EXPECT_EQ (goneGives (mark), "-9");
    XDSPProxy::XmarkUnitWithoutProjectDesign (unitID, true);
    EXPECT_EQ (goneGives (mark), "none");
    XDSPProxy::XmarkUnitWithoutProjectDesign (unitID, false);

    // Each source takes its own rule: a mark after the value gives none.
    juce::var value;
    EXPECT_TRUE (proxy.XgetValueForSource (XUnitValueSource::XunitGone (mark), value));
    EXPECT_EQ ((int) value, -9);
    EXPECT_FALSE (proxy.XgetValueForSource (XUnitValueSource::XunitGone (XDSPProxy::XnextValueMark()), value));
    EXPECT_TRUE (proxy.XgetValueForSource (XUnitValueSource::XunitOnline(), value));
    EXPECT_EQ ((int) value, -9);
}

// A kind that reads asks the unit again after a write given up (the unit may hold it), and
// shows what it answers; the value stays valid meanwhile, counted as not given by the unit.
TEST_F (XDSPProxyTest, AWriteGivenUpIsReadAgainByKindsThatRead)
{
    XProxyClock::XScopedManualClock clock;
    PacedProxy proxy;
    CommandsFinishFirst finish;
    proxy.XobjectInitialize();
    proxy.readable = true;
    juce::var reported (5);
    proxy.XupdateUIObject (reported);
    proxy.XsetValueValid();

    proxy.failSends = true;
    juce::var user (9);
    proxy.XupdateNetwork (user, false);
    ASSERT_TRUE (advanceUntil (clock, [&] { return proxy.copySends().size() == 1 && proxy.reads == 1 && proxy.XgetProxyState() == XDSPProxy::C_stateIdle; }));
    EXPECT_EQ ((int) proxy.XgetCachedValue(), 77);
    EXPECT_TRUE (proxy.XisValueValid());
    EXPECT_FALSE (proxy.XawaitsReadAfterGivenUp());
}

TEST_F (XDSPProxyTest, AnotherUnitValueInAWriteWindowIsReadOnceTheLastWindowEndsByKindsThatRead)
{
    // Two user values, the second while the first is written; a unit value other than theirs
    // comes in the first window. A kind that reads asks once, after the second window; one that
    // cannot read keeps the user's value.
    struct Case { const char* name; bool readable; int reads; int ends; };
    const Case cases[] = { { "reads", true, 1, 77 }, { "cannot read", false, 0, 10 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        XProxyClock::XScopedManualClock clock;
        PacedProxy proxy;
        CommandsFinishFirst finish;
        proxy.XobjectInitialize();
        proxy.readable = c.readable;

        juce::var first (9), second (10), unit (-1);
        proxy.XupdateNetwork (first, false);
        ASSERT_TRUE (advanceUntil (clock, [&] { return proxy.copySends().size() == 1; }));
        proxy.XupdateUIObject (unit);
        proxy.XupdateNetwork (second, false);
        EXPECT_EQ ((int) proxy.XgetCachedValue(), 10);

        ASSERT_TRUE (advanceUntil (clock, [&] { return proxy.copySends().size() == 2 && proxy.XgetProxyState() == XDSPProxy::C_stateIdle
                                                       && proxy.reads == c.reads; }));
        advance (clock, 500);
        EXPECT_EQ (proxy.reads.load(), c.reads);
        EXPECT_EQ ((int) proxy.XgetCachedValue(), c.ends);
    }
}

TEST_F (XDSPProxyTest, TheControlsDelayIsKeptOnlyWithinItsRange)
{
    PacedProxy proxy;
    CommandsFinishFirst finish;
    proxy.XobjectInitialize();
    struct Case { int delay, kept; };
    const Case cases[] = { { 100, 100 }, { 2000, 2000 }, { 2001, -1 }, { 99, -1 }, { 500, 500 } };

    for (auto& c : cases)
    {
        juce::var v (0);   // equal: dropped, but the delay is stored all the same
        proxy.XupdateNetwork (v, false, c.delay);
        EXPECT_EQ (proxy.XgetWriteDelay(), c.kept) << c.delay;
    }
}

TEST_F (XDSPProxyTest, OnlineChangesAndTheRefusedEntryPoints)
{
    PacedProxy proxy;
    CommandsFinishFirst finish;
    proxy.XobjectInitialize();
    ProxyEventRecorder events (proxy);

    EXPECT_TRUE (proxy.XsetProxyOnlineStatus (true));
    proxy.XsetValueValid();
    EXPECT_TRUE (proxy.XisValueValid());
    EXPECT_TRUE (proxy.XsetProxyOnlineStatus (false));
    EXPECT_FALSE (proxy.XsetProxyOnlineStatus (false));
    EXPECT_FALSE (proxy.XisValueValid());
    ASSERT_TRUE (pumpUntil ([&] { return events.changes >= 1; }));

    EXPECT_FALSE (proxy.XprocessRemoteCommand (1, C_proxyCommandDSPWrite, {}));
    EXPECT_EQ (logCount ("XDSPProxy->XprocessRemoteCommand: DSPProxy does not support this calling method!"), 1);
    EXPECT_FALSE (proxy.XperformRemoteCommand (C_proxyCommandReset, {}));
    EXPECT_EQ (logCount ("XDSPProxy->XperformRemoteCommand: DSPProxy does not support this calling method!"), 1);

    // Command 100 reports true whatever the write did.
    proxy.failSends = true;
    EXPECT_TRUE (proxy.XperformRemoteCommand (C_proxyCommandDSPWrite, {}));

    juce::String text ("left");
    proxy.XobtainDSPReadCommandString (text);
    EXPECT_TRUE (text.isEmpty());
}

//==============================================================================
/** The DSP proxy manager: one counted proxy per (unit, key), deliveries, clean-up. */
class XDSPProxyManagerTest : public ProxyFixture
{
protected:
    void TearDown() override
    {
        // As at shut-down: running commands end before the proxies go.
        XProxyProcessorPool::XdeleteInstance();
        XDSPProxyManager::XdeleteInstance();
        ProxyFixture::TearDown();
    }

    XDSPProxyManager& manager() { return XDSPProxyManager::XgetInstance(); }

    static XDSPQueltoParameterID varnelParameter (juce::uint64 unit, juce::uint8 moduleType, juce::uint8 parameter)
    {
        XDSPQueltoParameterID address;
        address.XsetModuleDefinitionName ("GAIN");
        address.XsetDSPType (QUELTO_DSP_VARNEL);
        address.XsetDevicePhysicalID (unit);
        address.XsetModulePermID (4);
        address.XsetDSPModType (moduleType);
        address.XsetDSPParamID (parameter);
        address.XregenerateProxyKey();
        return address;
    }
};

TEST_F (XDSPProxyManagerTest, RacingRequestsForOneParameterGetOneCountedProxy)
{
    auto address = varnelParameter (70, 0, 2);
    std::atomic<XDSPProxy*> got[8] {};
    std::vector<std::thread> threads;

    for (int i = 0; i < 8; ++i)
        threads.emplace_back ([&, i]
        {
            auto copy = varnelParameter (70, 0, 2);
            got[i] = manager().XgetDSPProxyObject (70, &copy);
        });

    for (auto& t : threads)
        t.join();

    for (auto& p : got)
        EXPECT_EQ (p.load(), got[0].load());

    ASSERT_NE (got[0].load(), nullptr);
    EXPECT_EQ (got[0].load()->XgetUseCount(), 8);
    EXPECT_EQ (manager().XgetProxyCount (70), 1);
    EXPECT_EQ (dynamic_cast<XDSPQueltoProxy*> (got[0].load())->objectID, 310001);
    EXPECT_TRUE (manager().XhasDSPProxy (70, &address));

    for (auto& p : got)
        p.load()->XreleaseProxy();

    // Collected at the next tick after the last user let go, not before.
    EXPECT_TRUE (XDSPProxy::C_needDSPProxyCleanup.load());
    EXPECT_EQ (manager().XgetProxyCount (70), 1);
    manager().XtimerCallback();
    EXPECT_FALSE (manager().XhasDSPProxy (70, &address));
    EXPECT_FALSE (manager().XhasDeviceEntry (70));
}

namespace XDSPProxyTestDetail
{
    /** A 3rd-party proxy whose reads wait at a gate and which reports its deletion. */
    class GatedReadProxy : public XDSP3rdPartyProxy
    {
    public:
        ~GatedReadProxy() override { deleted = true; }

        bool xDSPRead() override
        {
            gate.pass();
            ++reads;
            return true;
        }

        static TestGate gate;
        static std::atomic<bool> deleted;
        static std::atomic<int> reads;
    };

    TestGate GatedReadProxy::gate;
    std::atomic<bool> GatedReadProxy::deleted { false };
    std::atomic<int> GatedReadProxy::reads { 0 };
}

TEST_F (XDSPProxyManagerTest, AReleasedProxyWithAReadQueuedIsCollectedOnlyAfterTheReadRan)
{
    const ScopedFactoryClass gated ("XDSP3rdPartyProxy", [] (const void*) -> XBaseObject* { return new GatedReadProxy(); });

    // A 3rd-party unit's ID comes from the address and port the key is made with.
    XDSP3rdPartyParameterID parameter;
    parameter.IP = "10.1.2.3";
    parameter.PORT = 5000;
    parameter.XregenerateProxyKey();
    auto proxy = manager().XgetDSPProxy (parameter.XgetDevicePhysicalID(), &parameter);
    ASSERT_NE (dynamic_cast<GatedReadProxy*> (proxy.get()), nullptr);
    EXPECT_EQ (proxy->objectID, 310002);

    proxy->XreadProxyDSPValueFromNetwork();
    ASSERT_TRUE (waitUntil ([&] { return GatedReadProxy::gate.waiting.load() == 1; }));
    auto* raw = proxy.get();
    EXPECT_EQ (raw->XgetUseCount(), 2);   // the test's and the read's
    proxy.reset();
    EXPECT_EQ (raw->XgetUseCount(), 1);

    manager().XtimerCallback();
    EXPECT_TRUE (manager().XhasDSPProxy (parameter.XgetDevicePhysicalID(), &parameter));   // the read holds it
    EXPECT_FALSE (GatedReadProxy::deleted.load());

    XDSPProxy::C_needDSPProxyCleanup = false;
    GatedReadProxy::gate.open();
    ASSERT_TRUE (waitUntil ([&] { return XDSPProxy::C_needDSPProxyCleanup.load(); }));
    manager().XtimerCallback();
    EXPECT_EQ (GatedReadProxy::reads.load(), 1);
    EXPECT_TRUE (GatedReadProxy::deleted.load());
    EXPECT_FALSE (manager().XhasDeviceEntry (parameter.XgetDevicePhysicalID()));
}

TEST_F (XDSPProxyManagerTest, UnitValuesReachTheProxyOfTheirKeyAndCreateNothing)
{
    auto address = varnelParameter (72, 0, 5);
    auto proxy = manager().XgetDSPProxy (72, &address);
    ProxyEventRecorder events (*proxy);
    const auto key = address.XgenerateProxyKey();

    manager().XDSPVarnelDataUpdated (72, key, "-12");
    EXPECT_EQ (proxy->XgetCachedValue(), juce::var (-12));
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    EXPECT_TRUE (proxy->XisValueValid());

    manager().XDSPVarnelDataUpdated (72, key + 1, "3");   // no proxy under that key
    manager().XDSPVarnelDataUpdated (99, key, "3");       // no such unit
    EXPECT_EQ (manager().XgetProxyCount (72), 1);
    EXPECT_FALSE (manager().XhasDeviceEntry (99));
    ASSERT_TRUE (pumpUntil ([&] { return events.changes >= 1; }));

    bool interested = true;
    manager().XDSPQueryInterestedInDevice (99, interested);
    EXPECT_FALSE (interested);
    manager().XDSPQueryInterestedInDevice (72, interested);
    EXPECT_TRUE (interested);

    manager().XupdateDSPProxyOnlineStatus (72, false);
    EXPECT_FALSE (proxy->XgetProxyOnlineStatus());
    EXPECT_FALSE (proxy->XisValueValid());
}

TEST_F (XDSPProxyManagerTest, GenericValuesCreateTheirProxyOnlyWhenAsked)
{
    XDSPGenericParameterID parameter;
    parameter.XsetDevicePhysicalID (0x0F000000C0A80114ull);
    juce::var value (42);

    manager().XDSPGenericDataUpdated (&parameter, value, false);
    EXPECT_FALSE (manager().XhasDSPProxy (parameter.XgetDevicePhysicalID(), &parameter));

    manager().XDSPGenericDataUpdated (&parameter, value, true);
    auto proxy = manager().XfindDSPProxy (parameter.XgetDevicePhysicalID(), &parameter);
    ASSERT_TRUE (proxy);
    EXPECT_EQ (proxy->XgetCachedValue(), juce::var (42));
    EXPECT_TRUE (proxy->XisValueValid());
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());

    juce::var state;
    manager().XLuaDeviceDriverDataGetState (&parameter, state);
    EXPECT_EQ (state, juce::var (42));

    XDSPGenericParameterID unknown;
    unknown.XsetDevicePhysicalID (5);
    manager().XLuaDeviceDriverDataGetState (&unknown, state);
    EXPECT_EQ (state, juce::var (juce::String()));

    manager().XDSPGenericDataUpdated (nullptr, value, true);
    EXPECT_EQ (logCount ("XDSPProxyManager->XDSPGenericDataUpdated: Generic Parameter Parameter ID not valid"), 1);
}

TEST_F (XDSPProxyManagerTest, SubscriptionsAreListedOnceAndLeaveWithTheirProxy)
{
    auto meter = varnelParameter (73, 1, 0);   // module type 1: read periodically
    auto proxy = manager().XgetDSPProxy (73, &meter);
    auto* own = dynamic_cast<XDSPQueltoProxy*> (proxy.get());
    ASSERT_NE (own, nullptr);
    EXPECT_TRUE (own->XhasProxyListener (&manager()));

    const auto* target = &own->XgetQueltoParameterID()->XgetControlString();
    manager().XDSPSubscriptionStateChangedHandler (73, target, true);
    manager().XDSPSubscriptionStateChangedHandler (73, target, true);
    EXPECT_EQ (manager().XgetSubscriptionList (73), juce::StringArray (*target));

    juce::Array<juce::String*> startup;
    manager().XObtainStartupSubscriptionList (73, startup);
    EXPECT_EQ (startup.size(), 1);

    const juce::String other ("/DSP/none");
    manager().XDSPSubscriptionStateChangedHandler (73, &other, false);
    EXPECT_EQ (logCount ("XDSPProxyManager::XDSPSubscriptionStateChangedHandler: Cannot locate target to unsubscribe"), 1);
    manager().XDSPSubscriptionStateChangedHandler (74, &other, true);
    EXPECT_EQ (logCount ("XDSPProxyManager::XDSPSubscriptionStateChangedHandler: Cannot locate device subscription list"), 1);

    proxy.reset();
    manager().XtimerCallback();
    EXPECT_FALSE (manager().XhasDeviceEntry (73));
    EXPECT_TRUE (manager().XgetSubscriptionList (73).isEmpty());
}

TEST_F (XDSPProxyManagerTest, LocalBrimcastelProxiesAreFoundByTheirNameToo)
{
    XDSPBrimcastelLocalParameterID local;
    local.localText1 = "Volume";
    local.XdecodeParameterFromControlString ("/awdsp/Mixer/Gain/0");

    auto proxy = manager().XgetDSPProxy (0, &local);
    ASSERT_TRUE (proxy);
    EXPECT_EQ (proxy->objectID, 310005);
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());   // a local value lives in the program

    manager().XupdateDSPProxyValueFromNetwork (0, "Volume", "17");
    EXPECT_EQ (proxy->XgetCachedValue(), juce::var (17));

    // Its writes send nothing and end at once, so values the program puts in are taken again.
    juce::var user (3);
    proxy->XupdateNetwork (user, false);
    ASSERT_TRUE (waitUntil ([&] { return logCount ("XDSPBrimcastelLocalProxy->xDSPWrite: Unexpected DSP write for local proxy.") == 1; }));
    ASSERT_TRUE (waitUntil ([&] { return proxy->XgetProxyState() == XDSPProxy::C_stateIdle; }));
    manager().XupdateDSPProxyValueFromNetwork (0, "Volume", "21");
    EXPECT_EQ (proxy->XgetCachedValue(), juce::var (21));
}

TEST_F (XDSPProxyManagerTest, PeriodicReadsRunOnlyWhenEnabledAndSet)
{
    struct Case { int seconds; int ticks; int reads; };
    const Case cases[] = { { 0, 3, 0 }, { 1, 3, 3 }, { 2, 4, 2 } };
    const juce::uint64 thirdPartyUnit = 0x0001000000000001ull;   // byte 6 set

    for (auto& c : cases)
    {
        XLogger::XforgetLogFile();
        settings().dsp3rdPartyPeriodicRead = c.seconds;
        auto parameter = varnelParameter (thirdPartyUnit, 0, 9);
        auto proxy = manager().XgetDSPProxy (thirdPartyUnit, &parameter);
        manager().XsetPeriodicReadEnabled (true);

        for (int i = 0; i < c.ticks; ++i)
            manager().XtimerCallback();

        ASSERT_TRUE (waitUntil ([&] { return logCount ("XDSPQueltoProxy->xDSPRead: Null device ID object") == c.reads; }));
        XProxyProcessorPool::XdeleteInstance();
        EXPECT_EQ (logCount ("XDSPQueltoProxy->xDSPRead: Null device ID object"), c.reads) << c.seconds;
        manager().XsetPeriodicReadEnabled (false);
    }
}
