#include "net/proxies/PelorandDSPProxyFixture.h"
#include "net/proxies/XProxyClock.h"

#include <thread>

using namespace PelorandDesign;

/** A DSP unit's proxy against a simulated unit: its values read back in one transfer and handed
    to the DSP proxies, preset recalls, and the periodic re-read. */
class XPelorandDSPDeviceProxyTest : public PelorandDSPProxyFixture
{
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
    unit->setInfo (SimPelorandUnit::Blob::netlist, {});   // an empty design, which the record matches
    unit->setInfo (SimPelorandUnit::Blob::schematic, {});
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

    // Going online runs the online check, which reads the values once of its own.
    ASSERT_TRUE (waitUntil ([&] { return proxy->XgetReadyStatus() == 1 && ! proxy->XisReadingValues(); }));
    const int checked = readsOf();

    while (proxy->XgetPeriodicReadCountdown() != 0)
    {
        proxy->XreloadHeartbeatCountdown();
        proxy->XtimerCallback();
    }

    for (int read = 1; read <= 2; ++read)
    {
        for (int second = 1; second <= 7; ++second)
        {
            EXPECT_EQ (readsOf(), checked + read - 1) << second;
            proxy->XreloadHeartbeatCountdown();
            proxy->XtimerCallback();
        }

        ASSERT_TRUE (waitUntil ([&] { return readsOf() == checked + read && ! proxy->XisReadingValues(); })) << readsOf();
    }

    // Offline, or reads switched off: a running countdown gets a new random start.
    proxy->XtimerCallback();
    ASSERT_GT (proxy->XgetPeriodicReadCountdown(), 0);
    settings().dspPeriodicRead = 0;
    proxy->XtimerCallback();
    EXPECT_LE (proxy->XgetPeriodicReadCountdown(), 0);
    EXPECT_GT (proxy->XgetPeriodicReadCountdown(), -60);
}

// A unit found empty (reset to its factory state) forgets the design its images held: the
// record names none, and what shows or drives the unit's design is told at every check that
// finds it so.
TEST_F (XPelorandDSPDeviceProxyTest, AUnitFoundEmptyForgetsTheDesignItHeldAndSaysSo)
{
    giveUnitADesign();
    ProxyEventRecorder events (*proxy);
    ASSERT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandRecheckOnline, {}));
    ASSERT_TRUE (pumpUntil ([&] { return events.count ("i") == 1; }));

    unit->factoryReset();

    for (int check = 2; check <= 3; ++check)
    {
        EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandRecheckOnline, {}));
        ASSERT_TRUE (pumpUntil ([&] { return events.count ("i") == check; })) << "check " << check;
    }

    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    auto after = record();
    ASSERT_NE (after, nullptr);
    EXPECT_TRUE (after->netlistHash.isEmpty());
    EXPECT_TRUE (after->schematicHash.isEmpty());
    EXPECT_EQ (after->netlistSize + after->schematicSize, 0u);

    const juce::ScopedLock sl (proxy->XgetDesignLock());
    EXPECT_EQ (proxy->XgetSchematicImage().XgetBufferSize(), 0u);
    EXPECT_TRUE (proxy->XgetNetlistImage().XgetHashText().isEmpty());
    EXPECT_FALSE (proxy->XgetPresetImage().XhasPreset (0));
    EXPECT_FALSE (proxy->XgetPresetImage().XhasPreset (2));
}

TEST_F (XPelorandDSPDeviceProxyTest, OnlineChecksReadOnlyWhatDiffersAndKeepRecordAndCacheFilesInStep)
{
    giveUnitADesign();
    ProxyEventRecorder events (*proxy);

    // First check: everything differs from the empty images.
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandRecheckOnline, {}));
    pumpMessages();
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_EQ (events.count ("i"), 1);
    EXPECT_EQ (requestsOf (19), 1);   // netlist read
    EXPECT_EQ (requestsOf (27), 1);   // schematic read
    EXPECT_EQ (presetReads(), (std::vector<unsigned> { 0, 2, 70 }));

    auto first = record();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->netlistHash, juce::String (unit->netlistInfo().hash));
    EXPECT_EQ (first->netlistSize, 4096u);
    EXPECT_EQ (first->schematicHash, juce::String (SimPelorandUnit::md5 (schematicText)));
    EXPECT_EQ (first->schematicSize, (juce::uint32) schematicText.size());
    const std::map<juce::uint16, juce::String> bothPresets { { 0, SimPelorandUnit::presetHash (unit->preset (0)) },
                                                             { 2, SimPelorandUnit::presetHash (unit->preset (2)) } };
    EXPECT_EQ (first->presetHashes, bothPresets);
    EXPECT_EQ (proxy->XgetRegisteredDSPProxyCount(), 3);

    // The cache files hold what the unit holds.
    EXPECT_EQ (fileText (cacheFile ("_Schematic.xml")), schematicText);
    EXPECT_EQ (fileText (cacheFile ("_Netlist.dat")).substr (0, 4096), unit->blob (SimPelorandUnit::Blob::netlist).substr (0, 4096));
    const auto presetFile = fileText (cacheFile ("_Preset.dat"));
    ASSERT_EQ (presetFile.size(), (size_t) 70 * XDSPPelorandPreset::C_slotSize);
    EXPECT_EQ (presetFile.substr (2 * XDSPPelorandPreset::C_slotSize, XDSPPelorandPreset::C_slotSize), unit->preset (2));

    // Nothing changed: only the preset table and the values are read, no "i".
    unit->clearReceived();
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandRecheckOnline, {}));
    pumpMessages();
    EXPECT_EQ (requestsOf (19) + requestsOf (27), 0);
    EXPECT_EQ (requestsOf (15), 7);
    EXPECT_EQ (presetReads(), std::vector<unsigned> { 70 });
    EXPECT_EQ (events.count ("i"), 1);

    // Preset 0 changed, preset 2 is gone: 0 is read again, 2 cleared; then the unit reports a
    // slot without a hash: the image slot is cleared, not read.
    struct Step { std::function<void()> onUnit; std::vector<unsigned> reads; std::map<juce::uint16, juce::String> hashes; bool slot0, slot2; };
    const Step steps[] = {
        { [this] { unit->setPreset (0, presetSlot (unit->deviceID, 0, { 5, 6 })); unit->removePreset (2); },
          { 0, 70 }, { { 0, juce::String (SimPelorandUnit::presetHash (presetSlot (unit->deviceID, 0, { 5, 6 }))) } }, true, false },
        { [this] { auto slot = presetSlot (unit->deviceID, 0, { 7 }); std::fill_n (slot.begin() + 33, 32, '\0'); unit->setPreset (0, slot); },
          { 70 }, {}, false, false } };

    for (auto& step : steps)
    {
        step.onUnit();
        unit->clearReceived();
        EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandRecheckOnline, {}));
        pumpMessages();
        EXPECT_EQ (presetReads(), step.reads);
        EXPECT_EQ (record()->presetHashes, step.hashes);
        EXPECT_EQ (proxy->XgetPresetImage().XhasPreset (0), step.slot0);
        EXPECT_EQ (proxy->XgetPresetImage().XhasPreset (2), step.slot2);
    }

    EXPECT_EQ (events.count ("i"), 3);
    EXPECT_EQ ((unsigned char) fileText (cacheFile ("_Preset.dat"))[2 * XDSPPelorandPreset::C_slotSize], 0xFF);

    // A new proxy of the unit takes the design from the cache files; a netlist cache that does
    // not match the record empties the record's netlist hash, so the next check reads it.
    struct Cache { juce::String netlistHash; int mismatches; };
    const Cache caches[] = { { first->netlistHash, 0 }, { "0123456789abcdef0123456789abcdef", 1 } };

    for (auto& c : caches)
    {
        auto copy = record();
        copy->netlistHash = c.netlistHash;
        const int before = logCount ("netlist local cache and hash mismatch");
        XPelorandDSPDeviceProxy fresh (copy.release());
        fresh.XobjectInitialize();
        fresh.XsetDeviceDefinitionCache (nullptr);
        EXPECT_EQ (logCount ("netlist local cache and hash mismatch") - before, c.mismatches);
        EXPECT_EQ (logCount ("schematic local cache and hash mismatch"), 0);
        EXPECT_EQ (fresh.XgetNetlistImage().XgetHashText(), first->netlistHash);
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (fresh.XgetSchematicImage().XgetBuffer()), fresh.XgetSchematicImage().XgetBufferSize()), schematicText);
        EXPECT_FALSE (fresh.XgetPresetImage().XhasPreset (0));
        auto kept = fresh.XgetDeviceIDSnapshot();
        EXPECT_EQ (dynamic_cast<XPelorandDeviceID&> (*kept).netlistHash, c.mismatches == 0 ? first->netlistHash : juce::String());
    }
}

TEST_F (XPelorandDSPDeviceProxyTest, OnlineChecksThatFailSetTheReadyStatusAndTheOnlineActionTriesThreeTimes)
{
    giveUnitADesign();

    struct Case { std::function<void()> onUnit; int readyStatus; const char* logged; };
    const Case cases[] = {
        { [this] { unit->script (17, SimBehaviour::result (5)); }, 2, "error reading Netlist or Schematic info!" },
        { [this] { unit->script (19, SimBehaviour::result (5)); }, 2, "error reading Netlist Data from Device!" },
        { [this] { unit->script (27, SimBehaviour::result (5)); }, 2, "error reading Schematic Data from Device!" },
        { [this] { unit->script (15, SimBehaviour::result (5)); }, 0, "error reading preset info!" },
        // A size no transfer of 16-bit segment numbers carries is refused before anything is
        // allocated for it.
        { [this] { unit->setInfo (SimPelorandUnit::Blob::schematic, { 0xFFFFFFFEul, SimPelorandUnit::md5 ("other") }); }, 2,
          "device reports a schematic of 4294967294 bytes, more than the 33553920 a read-back carries; not read" },
        { [this] { unit->setInfo (SimPelorandUnit::Blob::schematic, { 65535ul * 512ul + 1ul, SimPelorandUnit::md5 ("other") }); }, 2,
          "device reports a schematic of 33553921 bytes, more than the 33553920 a read-back carries; not read" },
        { [this] { unit->setInfo (SimPelorandUnit::Blob::schematic, { 0xFFFFFFFFul, {} }); }, 3, nullptr } };

    for (auto& c : cases)
    {
        proxy->XsetProxyReadyStatus (0);
        c.onUnit();
        EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandRecheckOnline, {}));
        EXPECT_EQ (proxy->XgetReadyStatus(), c.readyStatus);

        if (c.logged != nullptr)
        {
            EXPECT_EQ (logCount (c.logged), 1) << c.logged;
        }
    }

    // No design on the unit: nothing is read, and the online action tries three times, 5 s
    // apart, then gives up.
    unit->clearReceived();
    XProxyClock::XScopedManualClock clock;
    std::atomic<int> result { -1 };
    std::thread action ([&] { result = proxy->XperformRemoteCommand (C_proxyCommandOnlineAction, {}) ? 1 : 0; });

    const bool ended = advanceClockUntil (clock, 5000, [&] { return result.load() >= 0; });
    action.join();
    ASSERT_TRUE (ended);
    EXPECT_EQ (result.load(), 0);
    EXPECT_EQ (requestsOf (17), 3);
    EXPECT_EQ (requestsOf (19) + requestsOf (27) + requestsOf (15) + requestsOf (43), 0);
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    EXPECT_EQ (logCount ("Online Full Read action failed after all retry."), 1);

    // The unit holds a design again: the next try passes and the unit is ready.
    unit->setInfo (SimPelorandUnit::Blob::schematic, { (unsigned long) schematicText.size(), SimPelorandUnit::md5 (schematicText) });
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandOnlineAction, {}));
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
}

// The unit comes back as another model during the online action's pause: its proxy is retired,
// and the action stops there, without the clock moving on, trying nothing more and leaving no
// try due, so the retired proxy holds nothing of the unit the new one has.
TEST_F (XPelorandDSPDeviceProxyTest, AnOnlineActionStopsInItsPauseWhenItsProxyIsRetired)
{
    // As the manager holds it, with a use of the test's own: the retirement deletes nothing, and
    // the fixture does.
    proxy->XadoptByManager();
    proxy->XretainProxy();

    XProxyClock::XScopedManualClock clock;
    std::atomic<int> result { -1 };
    std::thread action ([&] { result = proxy->XperformRemoteCommand (C_proxyCommandOnlineAction, {}) ? 1 : 0; });
    const bool paused = waitUntil ([] { return XProxyClock::XgetSleeperCount() == 1; });

    proxy->XretireProxy();
    const bool ended = waitUntil ([&] { return result.load() >= 0; }, 5000);

    if (! ended)
        advanceClockUntil (clock, 5000, [&] { return result.load() >= 0; });

    action.join();
    ASSERT_TRUE (paused) << "the first try fails on a unit without a design and pauses";
    ASSERT_TRUE (ended) << "the pause ends with the retirement, the clock standing";
    EXPECT_EQ (result.load(), 0);
    EXPECT_EQ (requestsOf (17), 1);
    EXPECT_EQ (logCount ("Online Full Read action failed after all retry."), 0);

    // Retired before it starts, an action tries nothing at all.
    unit->clearReceived();
    EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandOnlineAction, {}));
    EXPECT_EQ (requestsOf (17), 0);
}

// An online action belongs to the spell it was queued for: once the unit went offline, however
// soon it came back (its identity asked first), the old action reads and reports nothing more,
// and the new spell's action makes the unit ready. The unit offline and back within one slice,
// while the old action pauses after a failed try: it ends without the clock moving on.
TEST_F (XPelorandDSPDeviceProxyTest, AnOnlineActionEndsInItsPauseWhenItsUnitGoesOfflineAndBackAtOnce)
{
    XProxyClock::XScopedManualClock clock;
    proxy->XsetDeviceOnlineStatus (true);
    ASSERT_TRUE (waitUntil ([] { return XProxyClock::XgetSleeperCount() == 1; })) << "the first try fails on a unit without a design and pauses";
    ASSERT_EQ (requestsOf (17), 1);

    giveUnitADesign();
    offlineAndBack (*proxy);

    EXPECT_TRUE (waitUntil ([&]
    {
        return proxy->XgetReadyStatus() == 1 && XProxyClock::XgetSleeperCount() == 0 && XProxyProcessorPool::XgetInstance().XgetBusyCount() == 0;
    }, 5000)) << "the old action still pauses, the clock standing";
    EXPECT_EQ (requestsOf (17), 2);   // the new spell's check

    // The old action tries nothing more, and nothing is due or logged as failed.
    for (int second = 0; second < 20; ++second)
    {
        clock.XadvanceMs (1000);
        proxy->XreloadHeartbeatCountdown();
        proxy->XtimerCallback();
    }

    pumpMessages (50);
    EXPECT_TRUE (waitUntil ([] { return XProxyProcessorPool::XgetInstance().XgetBusyCount() == 0; }));
    EXPECT_EQ (requestsOf (17), 2);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_EQ (logCount ("Online Full Read action failed after all retry."), 0);
}

// The old action's check is in its first read when the unit goes offline and back: it reads
// nothing after it, while the new spell's action skips its try (a check runs) and passes after
// its pause.
TEST_F (XPelorandDSPDeviceProxyTest, AnOnlineActionsCheckStopsAfterItsReadWhenItsUnitWentOfflineAndTheNewSpellsActionFollows)
{
    giveUnitADesign();
    unit->script (17, SimBehaviour::holdUntilReleased());
    XProxyClock::XScopedManualClock clock;
    proxy->XsetDeviceOnlineStatus (true);
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));

    offlineAndBack (*proxy);
    ASSERT_TRUE (waitUntil ([] { return XProxyClock::XgetSleeperCount() == 1; })) << "the new spell's try finds the old check running and pauses";

    unit->release();
    EXPECT_TRUE (waitUntil ([] { return XProxyProcessorPool::XgetInstance().XgetBusyCount() == 1; }, 5000)) << "the old action ends after its read";
    pumpMessages (50);
    EXPECT_EQ (requestsOf (17), 1);
    EXPECT_EQ (requestsOf (19) + requestsOf (27) + requestsOf (15) + requestsOf (43), 0) << "the old check read on";
    EXPECT_NE (proxy->XgetReadyStatus(), 1);

    ASSERT_TRUE (advanceClockUntil (clock, 5000, [&] { return proxy->XgetReadyStatus() == 1 && XProxyProcessorPool::XgetInstance().XgetBusyCount() == 0; }));
    EXPECT_EQ (requestsOf (17), 2);
    EXPECT_EQ (logCount ("Online Full Read action failed after all retry."), 0);
}

// A crowded pool starts the old action after its unit went offline and back: it reads nothing,
// and the new spell's action, queued behind it, makes the unit ready.
TEST_F (XPelorandDSPDeviceProxyTest, AnOnlineActionAPoolStartsAfterItsUnitWentOfflineReadsNothing)
{
    giveUnitADesign();
    ASSERT_TRUE (onlineTwiceInACrowdedPool (*proxy));
    EXPECT_EQ (requestsOf (17), 1) << "the old action read the unit";
    EXPECT_EQ (presetReads().size(), 3u);   // presets 0 and 2 and the current values, once
    EXPECT_EQ (logCount ("Online Full Read action failed after all retry."), 0);
}

TEST_F (XPelorandDSPDeviceProxyTest, AReadThatFindsAnotherRunningWaitsAndReadsAgainWhileARepeatedReadIsSkipped)
{
    fillNetlist (proxy->XgetNetlistImage(), unit->deviceID, { { 4, 0, 0, 1, 2 } });
    unit->setPreset (70, currentValues ({ 1 }));
    const auto readsOf = [this]
    {
        int n = 0;

        for (auto command : unit->receivedCommands())
            n += command == 43 ? 1 : 0;

        return n;
    };

    // A periodic read that the unit holds.
    unit->script (43, SimBehaviour::holdUntilReleased());
    std::thread periodic ([&] { proxy->XperformRemoteCommand (C_proxyCommandReadAllValues, {}); });
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));

    // A repeated read finds it and says so instead of reading, or of claiming that it read.
    EXPECT_EQ (proxy->XreadAllValuesUnlessRunning(), XValueReadResult::busy);
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandReadAllValues, {}));
    EXPECT_EQ (readsOf(), 1);

    // The read-back of a download or an online check waits for it, then reads the unit itself.
    std::atomic<bool> readBack { false }, ended { false };
    std::thread download ([&] { readBack = proxy->XupdateAllDSPValueFromNetwork(); ended = true; });
    EXPECT_FALSE (ended.load());
    unit->release();
    periodic.join();
    download.join();
    EXPECT_TRUE (readBack.load());
    EXPECT_EQ (readsOf(), 2);
    EXPECT_FALSE (proxy->XisReadingValues());
}

TEST_F (XPelorandDSPDeviceProxyTest, AReadOfAllValuesTakesPushesByArrivalAndShowsTheUnitsValueWhateverWasLost)
{
    // Over a slow link a read of every value takes seconds. A push is taken against it by
    // arrival: one after the reply of its value's segment stays (the segment may have been read
    // before the unit's change); one before it gives way to the read (a datagram delayed on the
    // link, carrying an older value); one lost is repaired by the read.
    fillNetlist (proxy->XgetNetlistImage(), unit->deviceID, { { 12, 1, 0, 3, 4 }, { 12, 2, 0, 3, 4 } });
    unit->setPreset (70, currentValues ({ 1, 2 }));
    auto& manager = XDSPProxyManager::XgetInstance();
    auto pushedParameter = parameterOf (0), otherParameter = parameterOf (1);
    auto pushed = manager.XgetDSPProxy (unit->deviceID, &pushedParameter);
    auto other = manager.XgetDSPProxy (unit->deviceID, &otherParameter);
    ASSERT_TRUE (pushed && other);

    // The values are in the tenth segment (from byte 4,608, 512 each). The read held at its end
    // (command 47) or at that segment (45) while the unit's push (as the service hands a
    // datagram's value on) arrives.
    const int valueSegment = (int) (XPelorandDSPDeviceProxy::C_valueOffset / 512);
    struct Case { const char* name; int command; SimBehaviour hold; juce::var after; };
    const Case cases[] = {
        { "a push after its value's reply", 47, SimBehaviour::holdUntilReleased(), juce::var (9) },
        { "a push before its value's reply", 45, SimBehaviour::holdUntilReleased().afterRequests (valueSegment), juce::var (1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        unit->script (c.command, c.hold);
        std::thread read ([&] { proxy->XperformRemoteCommand (C_proxyCommandReadAllValues, {}); });
        ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));
        manager.XDSPPelorandDataUpdated (unit->deviceID, &pushedParameter, 9);
        ASSERT_EQ (pushed->XgetCachedValue(), juce::var (9));
        unit->release();
        read.join();
        EXPECT_EQ (pushed->XgetCachedValue(), c.after);
        EXPECT_EQ (other->XgetCachedValue(), juce::var (2));
    }

    // The unit changed both and neither push arrived: a read that began after shows them.
    unit->setPreset (70, currentValues ({ 5, 6 }));
    EXPECT_TRUE (proxy->XupdateAllDSPValueFromNetwork());
    EXPECT_EQ (pushed->XgetCachedValue(), juce::var (5));
    EXPECT_EQ (other->XgetCachedValue(), juce::var (6));
}

TEST_F (XPelorandDSPDeviceProxyTest, AnOnlineActionWhoseCheckFindsAnotherRunningTriesAgainAndSeesTheUnitItself)
{
    // A check has read the unit's design and is held at its presets; the unit then restarts with
    // none (as a unit killed in a load and back at once). An online action meanwhile skips its
    // check, which is no check: it must not report the unit ready but try again and see the unit.
    giveUnitADesign();
    unit->script (15, SimBehaviour::holdUntilReleased());
    std::atomic<int> first { -1 }, action { -1 };
    std::thread running ([&] { first = proxy->XperformRemoteCommand (C_proxyCommandRecheckOnline, {}) ? 1 : 0; });
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }));

    XProxyClock::XScopedManualClock clock;
    std::thread online ([&] { action = proxy->XperformRemoteCommand (C_proxyCommandOnlineAction, {}) ? 1 : 0; });
    ASSERT_TRUE (waitUntil ([&] { return XProxyClock::XgetSleeperCount() > 0 || action.load() >= 0; }));
    EXPECT_EQ (action.load(), -1) << "the online action took a skipped check for a checked unit";

    unit->setInfo (SimPelorandUnit::Blob::schematic, { 0xFFFFFFFFul, {} });
    unit->release();
    running.join();

    const bool ended = advanceClockUntil (clock, 5000, [&] { return action.load() >= 0; });
    online.join();
    ASSERT_TRUE (ended);
    EXPECT_EQ (first.load(), 1);
    EXPECT_EQ (action.load(), 0);
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    EXPECT_EQ (requestsOf (17), 3);   // the first check's, then the action's two tries of its own
}
