#include "net/NetTestSupport.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "services/XMonotonicClock.h"
#include "support/TakenPort.h"
#include "support/TestPorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace XBrimcastelServiceListTestDetail
{
const juce::String type ("QueltoBrimcastelUnit");

/** An announcement as the framework's advertiser words it. */
std::string announcement (const std::string& id, const std::string& description, const std::string& address = "10.0.0.7", int port = 443)
{
    return "<" + type.toStdString() + " id=\"" + id + "\" name=\"" + description + "\" address=\"" + address + "\" port=\""
           + std::to_string (port) + "\"/>";
}

/** A description naming unit n (MAC 00:1C:2A:0D:..), at a host of its own. */
std::string unitNamed (int n)
{
    char mac[18];
    std::snprintf (mac, sizeof (mac), "00:1C:2A:0D:%02X:%02X", (n >> 8) & 0xFF, n & 0xFF);
    return std::string ("AMP-") + mac + "-10.0.0.7";
}

juce::uint64 unitID (int n)
{
    return 0x001C2A0D0000ull + (juce::uint64) (n & 0xFFFF);
}

class XBrimcastelServiceListTest : public NetFixture
{
protected:
    static constexpr const char* C_sender = "192.0.2.7";

    static void handle (XBrimcastelServiceList& list, const std::string& bytes, juce::Time at)
    {
        list.XhandleDatagram (bytes.data(), bytes.size(), at, C_sender);
    }
};

TEST_F (XBrimcastelServiceListTest, AnnouncementsHeardOnThePortBecomeRecordsThatTimeOut)
{
    XBrimcastelServiceList list (type, 0);
    ASSERT_TRUE (list.XisListening());
    ASSERT_GT (list.XgetPort(), 0);

    juce::DatagramSocket sender;
    const auto send = [&] (const std::string& bytes) { sender.write ("127.0.0.1", list.XgetPort(), bytes.data(), (int) bytes.size()); };
    const auto before = juce::Time (XMonotonicClock::XnowMs());
    send (announcement ("b", "AMP-00:1C:2A:0C:00:02-10.0.0.8", "10.0.0.8"));
    send (announcement ("a", "AMP-00:1C:2A:0C:00:01-10.0.0.7"));
    ASSERT_TRUE (waitUntil ([&] { return list.XgetServices().size() == 2; }));

    // In the order first heard (not by the IDs the announcers pick), stamped with the time
    // heard, the fields as announced but the address: where the announcement came from.
    auto services = list.XgetServices();
    EXPECT_EQ (services[0].instanceID, "b");
    EXPECT_EQ (services[1].instanceID, "a");
    EXPECT_EQ (services[1].description, "AMP-00:1C:2A:0C:00:01-10.0.0.7");
    EXPECT_EQ (services[1].address.toString(), "127.0.0.1");
    EXPECT_EQ (services[1].port, 443);
    EXPECT_GE (services[1].lastSeen, before);

    // The same instance again refreshes its record in its place: a new description replaces
    // the old one.
    const auto seenA = services[1].lastSeen;
    juce::Thread::sleep (20);
    send (announcement ("a", "AMP-00:1C:2A:0C:00:01-10.0.0.9", "10.0.0.9"));
    ASSERT_TRUE (waitUntil ([&] { return list.XgetServices()[1].lastSeen > seenA; }));
    services = list.XgetServices();
    ASSERT_EQ (services.size(), 2u);
    EXPECT_EQ (services[1].description, "AMP-00:1C:2A:0C:00:01-10.0.0.9");

    // A refused announcement names who sent it.
    send ("<QueltoBrimcastelUnit name=\"x\"/>");
    EXPECT_TRUE (waitUntil ([&] { return logCount ("bytes from 127.0.0.1 refused: no instance id") == 1; }));

    // Records not heard for five seconds go.
    list.XremoveTimedOutServices (services[0].lastSeen + juce::RelativeTime::milliseconds (XBrimcastelServiceList::C_serviceTimeoutMs));
    EXPECT_EQ (list.XgetServices().size(), 2u);
    list.XremoveTimedOutServices (services[0].lastSeen + juce::RelativeTime::milliseconds (XBrimcastelServiceList::C_serviceTimeoutMs + 1));
    services = list.XgetServices();
    ASSERT_EQ (services.size(), 1u);
    EXPECT_EQ (services[0].instanceID, "a");
}

TEST_F (XBrimcastelServiceListTest, DatagramsTable)
{
    // recorded: the description kept, or null when the datagram makes no record; logged: the
    // refusal's reason, or null when nothing is logged (another service's announcement).
    struct Case { const char* name; std::string bytes; const char* recorded; const char* logged; };
    const Case cases[] = {
        { "announcement", announcement ("1", "AMP-00:1C:2A:0C:00:01-10.0.0.7"), "AMP-00:1C:2A:0C:00:01-10.0.0.7", nullptr },
        { "entities read", announcement ("1", "A&amp;B &lt;1&gt;"), "A&B <1>", nullptr },
        { "service type in another case", "<queltobrimcastelunit id=\"1\" name=\"x\"/>", "x", nullptr },
        { "another service", "<OtherService id=\"1\" name=\"x\"/>", nullptr, nullptr },
        { "no instance", "<QueltoBrimcastelUnit name=\"x\"/>", nullptr, "no instance id" },
        { "blank instance", "<QueltoBrimcastelUnit id=\"  \" name=\"x\"/>", nullptr, "no instance id" },
        { "not XML", "hello", nullptr, "refused: " },
        { "empty", "", nullptr, "refused: " },
        { "malformed UTF-8", announcement ("1", "AMP-\xC3\x28"), nullptr, "refused: " },
        // Bytes that make the framework's own list of announced services read past its buffer.
        { "cut inside a lead byte", "<QueltoBrimcastelUnit id=\"1\" name=\"\xF1\"", nullptr, "refused: " },
        { "zero byte", std::string ("<QueltoBrimcastelUnit id=\"1\" name=\"a\0b\"/>", 40), nullptr, "refused: " },
    };

    for (const auto& c : cases)
    {
        // Refusals are repeated events, a line a second of each kind: each case has a log of its own.
        XLogger::XforgetLogFile();
        enableLog().deleteFile();
        XBrimcastelServiceList list (type, 0);
        const auto logged = logCount ("XBrimcastelServiceList->XhandleDatagram: Announcement of ");
        handle (list, c.bytes, juce::Time (XMonotonicClock::XnowMs()));
        const auto services = list.XgetServices();

        if (c.recorded != nullptr)
        {
            ASSERT_EQ (services.size(), 1u) << c.name;
            EXPECT_EQ (services[0].description, juce::String (juce::CharPointer_UTF8 (c.recorded))) << c.name;
        }
        else
        {
            EXPECT_TRUE (services.empty()) << c.name;
        }

        EXPECT_EQ (logCount ("XBrimcastelServiceList->XhandleDatagram: Announcement of "), logged + (c.logged != nullptr ? 1 : 0)) << c.name;

        if (c.logged != nullptr)
        {
            EXPECT_GE (logCount (c.logged), 1) << c.name;
            EXPECT_EQ (logCount ("bytes from " + juce::String (C_sender) + " refused: "), logged + 1) << c.name;
        }
    }
}

TEST_F (XBrimcastelServiceListTest, AFloodOfInstancesIsCappedInAllAndBySenderAndAFullListMakesRoomForANewSender)
{
    XBrimcastelServiceList list (type, 0);
    const auto early = juce::Time (XMonotonicClock::XnowMs());
    const auto sender = [] (int i) { return "198.18." + std::to_string (i / 250) + "." + std::to_string (1 + i % 250); };
    const auto announce = [&] (const std::string& id, const std::string& from, juce::Time at, int unit)
    {
        const auto bytes = announcement (id, unitNamed (unit));
        list.XhandleDatagram (bytes.data(), bytes.size(), at, from);
    };

    // One address announcing any number of instances has a few of them recorded, not the list.
    for (int i = 0; i < 300; ++i)
        handle (list, announcement ("one-" + std::to_string (i), unitNamed (i)), early);

    EXPECT_EQ (list.XgetServices().size(), XBrimcastelServiceList::C_servicesPerSender);
    EXPECT_EQ (logCount ("services announced from " + juce::String (C_sender) + ": further ones from there are not recorded"), 1);

    // 63 more addresses, four instances each, fill the list; the discovery reads it.
    constexpr int senders = (int) (XBrimcastelServiceList::C_maximumServices / XBrimcastelServiceList::C_servicesPerSender) - 1;

    for (int i = 0; i < senders; ++i)
        for (int n = 0; n < (int) XBrimcastelServiceList::C_servicesPerSender; ++n)
            announce ("id" + std::to_string (i) + "-" + std::to_string (n), sender (i), early + juce::RelativeTime::milliseconds (i), 1000 + i * 4 + n);

    ASSERT_EQ (list.XgetServices().size(), XBrimcastelServiceList::C_maximumServices);

    // A genuine unit heard after them has its record: the least recently heard of a sender
    // holding the most gives it its place (one of C_sender's, heard earliest).
    const auto later = early + juce::RelativeTime::seconds (1);
    announce ("genuine", "10.9.0.1", later, 2000);
    auto services = list.XgetServices();
    EXPECT_EQ (services.size(), XBrimcastelServiceList::C_maximumServices);
    EXPECT_EQ (services.back().instanceID, "genuine");
    EXPECT_EQ (std::count_if (services.begin(), services.end(), [] (const auto& s) { return s.address.toString() == C_sender; }), 3);
    EXPECT_EQ (logCount ("gives the place of one of its own to one from 10.9.0.1"), 1);

    // The sender that gave a place announces it again and takes one in turn, from a sender now
    // holding the most: records the discovery has read give way to any record naming a unit.
    handle (list, announcement ("one-0", unitNamed (0)), later);
    services = list.XgetServices();
    EXPECT_EQ (services.size(), XBrimcastelServiceList::C_maximumServices);
    EXPECT_EQ (services.back().instanceID, "one-0");
    EXPECT_EQ (std::count_if (services.begin(), services.end(), [&] (const auto& s) { return s.address.toString() == juce::String (sender (0)); }), 3);

    // A recorded instance is still refreshed; once the others time out a new one is taken, and
    // its sender may announce again.
    const auto afterTimeOut = later + juce::RelativeTime::milliseconds (XBrimcastelServiceList::C_serviceTimeoutMs + 1);
    handle (list, announcement ("one-1", "again"), afterTimeOut);
    list.XremoveTimedOutServices (afterTimeOut);
    handle (list, announcement ("newcomer", "y"), afterTimeOut);
    services = list.XgetServices();
    ASSERT_EQ (services.size(), 2u);
    EXPECT_EQ (services[0].description, "again");
    EXPECT_EQ (services[1].instanceID, "newcomer");
}

TEST_F (XBrimcastelServiceListTest, AFullListGivesWayByWhatItsRecordsNameAndKeepsThoseReachedOrNotYetRead)
{
    // The list filled by one-record senders, then a newcomer from an address of its own. fill:
    // what the records name (nothing, or a unit each); read: whether the discovery read the
    // list since; reached: the record the service last reached its unit through (index, or -1);
    // twin: the record 0 names the unit of record 1 from its own sender. taken: whether the
    // newcomer is recorded; gone: the index of the record that gives its place (-1: none).
    struct Case
    {
        const char* name;
        bool fillNamesUnits, read;
        int reached;
        bool twin, newcomerNamesUnit, taken;
        int gone;
    };

    const Case cases[] = {
        { "a unit after records naming none, read", false, true, -1, false, true, true, 0 },
        { "a unit after records naming none, not read yet", false, false, -1, false, true, true, 0 },
        { "nothing after records naming none", false, true, -1, false, false, false, -1 },
        { "nothing after records naming units", true, true, -1, false, false, false, -1 },
        { "a unit after records naming units, read", true, true, -1, false, true, true, 0 },
        { "a unit after records naming units, the least recently heard reached", true, true, 0, false, true, true, 1 },
        { "a unit reached through another sender's record", true, true, 1, true, true, true, 0 },
        { "a unit after records naming units, not read yet", true, false, -1, false, true, false, -1 },
    };

    const auto junkSender = [] (int i) { return "198.19." + std::to_string (i / 250) + "." + std::to_string (1 + i % 250); };
    constexpr int places = (int) XBrimcastelServiceList::C_maximumServices;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        XLogger::XforgetLogFile();
        enableLog().deleteFile();
        XBrimcastelServiceList list (type, 0);
        const auto start = juce::Time (XMonotonicClock::XnowMs());

        // Each sender heard a millisecond after the one before.
        for (int i = 0; i < places; ++i)
        {
            const auto named = c.fillNamesUnits ? unitNamed (c.twin && i == 0 ? 1 : i) : "junk " + std::to_string (i);
            const auto bytes = announcement ("r" + std::to_string (i), named);
            list.XhandleDatagram (bytes.data(), bytes.size(), start + juce::RelativeTime::milliseconds (i), junkSender (i));
        }

        if (c.read)
            ASSERT_EQ (list.XgetServices().size(), (size_t) places);

        if (c.reached >= 0)
            list.XnoteUnitReached (unitID (c.reached), "r" + std::to_string (c.reached), juce::IPAddress (junkSender (c.reached)));

        const auto bytes = announcement ("newcomer", c.newcomerNamesUnit ? unitNamed (4000) : "junk newcomer");
        list.XhandleDatagram (bytes.data(), bytes.size(), start + juce::RelativeTime::seconds (1), "10.9.0.1");
        const auto services = list.XgetServices();
        ASSERT_EQ (services.size(), (size_t) places);
        EXPECT_EQ (services.back().instanceID == "newcomer", c.taken);

        for (int i = 0; i < 3; ++i)
        {
            const auto id = "r" + std::to_string (i);
            const bool listed = std::any_of (services.begin(), services.end(), [&] (const auto& s) { return s.instanceID == juce::String (id); });
            EXPECT_EQ (listed, i != c.gone) << id;
        }

        XLogger::XflushRepeatedLines();
        EXPECT_EQ (logCount ("services announced: further ones are not recorded"), c.taken ? 0 : 1);
    }
}

TEST_F (XBrimcastelServiceListTest, AFullListGivesWayFirstToUnitsThatDidNotAnswerAndAUnitInItsPauseTakesNoOtherPlace)
{
    // The list filled by one-record senders naming units (record i names unit i), read by the
    // discovery or not; some of their units tried and not answering, in their pause (p) or out
    // of it (o); then a newcomer naming unit 4000, or unit 0 after its record went. taken:
    // whether the newcomer is recorded; gone: the record that gives its place (-1: none).
    struct Case
    {
        const char* name;
        bool read;
        std::vector<std::pair<int, char>> failed;
        bool newcomerPaused, reachedAgain, newcomerIsGone;
        bool taken;
        int gone;
    };

    const Case cases[] = {
        { "none failed: the least recently heard read one", true, {}, false, false, false, true, 0 },
        { "one failed, out of its pause", true, { { 5, 'o' } }, false, false, false, true, 5 },
        { "in their pause before out of it", true, { { 5, 'o' }, { 9, 'p' } }, false, false, false, true, 9 },
        { "the least recently heard of those in their pause", true, { { 9, 'p' }, { 7, 'p' } }, false, false, false, true, 7 },
        { "not read yet, but failed", false, { { 6, 'o' } }, false, false, false, true, 6 },
        { "not read yet, none failed", false, {}, false, false, false, false, -1 },
        { "a newcomer in its pause, none failed", true, {}, true, false, false, false, -1 },
        { "a newcomer in its pause, one out of its pause", true, { { 5, 'o' } }, true, false, false, false, -1 },
        { "a newcomer in its pause, one in its pause", true, { { 5, 'o' }, { 8, 'p' } }, true, false, false, true, 8 },
        { "a unit reached since is no failed one", true, { { 5, 'p' } }, false, true, false, true, 0 },
        { "a failed unit coming back after its record went", true, {}, false, false, true, false, -1 },
    };

    constexpr int places = (int) XBrimcastelServiceList::C_maximumServices;
    const auto sender = [] (int i) { return "198.21." + std::to_string (i / 250) + "." + std::to_string (1 + i % 250); };
    const juce::String host ("10.0.0.7");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        XBrimcastelServiceList list (type, 0);
        const auto start = XMonotonicClock::XnowMs();
        const auto at = [&] (int ms) { return juce::Time (start + ms); };

        // Record 0 times out first when the newcomer is the unit it named: the list is full
        // again of the others and one more.
        const int first = c.newcomerIsGone ? 1 : 0;

        if (c.newcomerIsGone)
        {
            const auto bytes = announcement ("r0", unitNamed (0));
            list.XhandleDatagram (bytes.data(), bytes.size(), at (0), sender (0));
            list.XnoteUnitFailed (unitID (0), host, start + 60000);
        }

        for (int i = first; i < places + first; ++i)
        {
            const auto bytes = announcement ("r" + std::to_string (i), unitNamed (i));
            list.XhandleDatagram (bytes.data(), bytes.size(), at (c.newcomerIsGone ? 6000 + i : i), sender (i));
        }

        if (c.newcomerIsGone)
            list.XremoveTimedOutServices (at (6000 + places));

        if (c.read)
            ASSERT_EQ (list.XgetServices().size(), (size_t) places);

        for (const auto& [index, kind] : c.failed)
            list.XnoteUnitFailed (unitID (index), host, start + (kind == 'p' ? 60000 : 0));

        if (c.reachedAgain)
            list.XnoteUnitReached (unitID (c.failed.front().first), "elsewhere", juce::IPAddress ("10.9.9.9"));

        if (c.newcomerPaused)
            list.XnoteUnitFailed (unitID (4000), host, start + 60000);

        const auto newcomer = c.newcomerIsGone ? 0 : 4000;
        const auto bytes = announcement ("newcomer", unitNamed (newcomer));
        list.XhandleDatagram (bytes.data(), bytes.size(), at (7000 + places), "10.9.0.1");
        const auto services = list.XgetServices();
        ASSERT_EQ (services.size(), (size_t) places);
        EXPECT_EQ (services.back().instanceID == "newcomer", c.taken);

        for (int i = first; i < 12; ++i)
        {
            const auto id = "r" + std::to_string (i);
            const bool listed = std::any_of (services.begin(), services.end(), [&] (const auto& s) { return s.instanceID == juce::String (id); });
            EXPECT_EQ (listed, i != c.gone) << id;
        }
    }
}

TEST_F (XBrimcastelServiceListTest, TheUnitsThatDidNotAnswerAreRememberedUpToTheirBoundTheOneLongestOutOfItsPauseGoingFirst)
{
    // One mark beyond the bound, every unit in its pause (unit k's ends k ms later than unit
    // 0's): unit 0's goes. A newcomer naming it is then one out of its pause and takes a read
    // record's place; one naming unit 1 still in its pause takes none.
    XBrimcastelServiceList list (type, 0);
    const auto start = XMonotonicClock::XnowMs();
    const juce::String host ("10.0.0.7");

    for (int k = 0; k <= (int) XBrimcastelServiceList::C_maximumFailedUnits; ++k)
        list.XnoteUnitFailed (unitID (10000 + k), host, start + 60000 + k);

    for (int i = 0; i < (int) XBrimcastelServiceList::C_maximumServices; ++i)
    {
        const auto bytes = announcement ("r" + std::to_string (i), unitNamed (i));
        list.XhandleDatagram (bytes.data(), bytes.size(), juce::Time (start + i), "198.22." + std::to_string (i / 250) + "." + std::to_string (1 + i % 250));
    }

    list.XgetServices();
    const auto arrive = [&] (const std::string& id, int unit)
    {
        const auto bytes = announcement (id, unitNamed (unit));
        list.XhandleDatagram (bytes.data(), bytes.size(), juce::Time (start + 1000), "10.9.0." + std::to_string (unit % 200 + 1));
        const auto services = list.XgetServices();
        return std::any_of (services.begin(), services.end(), [&] (const auto& s) { return s.instanceID == juce::String (id); });
    };

    EXPECT_FALSE (arrive ("paused", 10001));
    EXPECT_TRUE (arrive ("forgotten", 10000));
}

TEST_F (XBrimcastelServiceListTest, AUnitAmongOneRecordSendersNamingMadeUpUnitsIsRecordedWithinATimeThatGrowsWithTheFlood)
{
    // Senders of one record each, naming units nobody answers for, each announcing once a
    // second (spread over the second); a genuine unit announcing once a second too, first heard
    // once the flood has filled the list; the discovery reading the list every 1.05 s. The
    // unit counts as recorded at the first read that finds its record fresh (heard within the
    // second before). Flood sizes relative to the list's 256 places; the unit's phase within
    // the second at steps of 250 ms. Time on the list's own clock: each step a millisecond.
    struct Case { int senders; int withinCycles; };
    const Case cases[] = { { 300, 2 }, { 1024, 14 } };
    constexpr int cycleMs = 1050, startMs = 3000, phases = 4;
    // Each case from the time of day on: a clock far from it would tell a list stamping by the
    // time of day apart by its sweep alone.
    XMonotonicClock::XScopedManualClock clock;

    for (const auto& c : cases)
    {
        int worst = 0, total = 0;

        for (int phase = 0; phase < phases; ++phase)
        {
            clock.XsetMs (juce::Time::currentTimeMillis());
            XBrimcastelServiceList list (type, 0);
            const auto base = clock.XnowMs();
            const auto at = [&] (int ms) { return juce::Time (base + ms); };
            const auto genuine = announcement ("genuine", unitNamed (60000));
            const auto firstHeard = startMs + phase * (1000 / phases);
            int cycles = -1;

            for (int ms = 0; cycles < 0 && ms < firstHeard + 60 * cycleMs; ++ms)
            {
                // The senders whose turn in the second this millisecond is.
                for (int k = (int) ((juce::int64) (ms % 1000) * c.senders / 1000); k < (int) ((juce::int64) (ms % 1000 + 1) * c.senders / 1000); ++k)
                {
                    const auto bytes = announcement ("made-up-" + std::to_string (k), unitNamed (k));
                    list.XhandleDatagram (bytes.data(), bytes.size(), at (ms), "198.20." + std::to_string (k / 250) + "." + std::to_string (1 + k % 250));
                }

                if (ms >= firstHeard && (ms - firstHeard) % 1000 == 0)
                    list.XhandleDatagram (genuine.data(), genuine.size(), at (ms), "10.9.0.1");

                if (ms % cycleMs == 0)
                {
                    list.XremoveTimedOutServices (at (ms));
                    const auto services = list.XgetServices();
                    const bool found = std::any_of (services.begin(), services.end(), [&] (const auto& s)
                                                    { return s.instanceID == "genuine" && s.lastSeen.toMilliseconds() + 1000 > base + ms; });

                    if (found && ms >= firstHeard)
                        cycles = (ms - firstHeard) / cycleMs + 1;
                }
            }

            EXPECT_GT (cycles, 0) << c.senders << " senders, phase " << phase << ": never recorded";
            worst = juce::jmax (worst, cycles);
            total += cycles;
        }

        EXPECT_LE (worst, c.withinCycles) << c.senders << " senders";
        std::printf ("[ made-up units ] %d one-record senders (%.1f times the list), each once a second: the unit recorded within %d cycles "
                     "(%.1f s), %.1f on average\n",
                     c.senders, c.senders / (double) XBrimcastelServiceList::C_maximumServices, worst, worst * cycleMs / 1000.0,
                     total / (double) phases);
    }
}

TEST_F (XBrimcastelServiceListTest, AnInstanceHeardFromTwoAddressesHasARecordFromEach)
{
    XBrimcastelServiceList list (type, 0);
    const auto now = juce::Time (XMonotonicClock::XnowMs());
    const auto unit = [] (int i) { return "198.51.100." + std::to_string (1 + i); };
    const auto ofUnit = [] (int i) { return "unit-" + std::to_string (i); };
    constexpr int units = (int) XBrimcastelServiceList::C_servicesPerSender + 3;

    for (int i = 0; i < units; ++i)
    {
        const auto bytes = announcement (ofUnit (i), "real");
        list.XhandleDatagram (bytes.data(), bytes.size(), now, unit (i));
    }

    // One host re-announcing every real unit's instance takes none of their records: its own
    // few are recorded beside them, and the rest refused (once in the log within the second).
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < units; ++i)
            handle (list, announcement (ofUnit (i), "forged"), now);

    const auto services = list.XgetServices();
    ASSERT_EQ (services.size(), (size_t) units + XBrimcastelServiceList::C_servicesPerSender);

    for (int i = 0; i < units; ++i)
    {
        EXPECT_EQ (services[(size_t) i].address.toString(), juce::String (unit (i))) << i;
        EXPECT_EQ (services[(size_t) i].description, "real") << i;
    }

    for (size_t i = (size_t) units; i < services.size(); ++i)
    {
        EXPECT_EQ (services[i].address.toString(), C_sender);
        EXPECT_EQ (services[i].description, "forged");
    }

    EXPECT_EQ (logCount ("services announced from " + juce::String (C_sender) + ": further ones from there are not recorded"), 1);

    // Each record is refreshed by its own sender's announcements only.
    handle (list, announcement (ofUnit (0), "again"), now);
    EXPECT_EQ (list.XgetServices()[0].description, "real");
    EXPECT_EQ (list.XgetServices()[(size_t) units].description, "again");
}

TEST_F (XBrimcastelServiceListTest, AJunkFloodWithTheLogOnLosesNoAnnouncementAndLogsALineASecond)
{
    // With the log file on, 20,000 junk datagrams of three kinds and a unit's 40 announcements
    // handed to the list in the order a flood on the discovery port brings them (5 junk
    // datagrams a millisecond, an announcement every 25 ms among them): every announcement of
    // the unit is taken, the junk costs a line a second, and the log keeps to its bound. (Over
    // the socket beside such a flood, how many the system's queue keeps for the list depends on
    // the machine: the benchmark measures it.)
    XBrimcastelServiceList list (type, 0);
    const std::string junk[] = { "<QueltoBrimcastelUnit name=\"junk\"/>", "not an announcement at all", std::string (600, '\x01') };
    const auto genuine = announcement ("genuine", "AMP-00:1C:2A:0C:0F:01-127.0.0.1", "127.0.0.1");
    constexpr int junkDatagrams = 20000, announcements = 40;
    const auto start = juce::Time::getMillisecondCounter();
    const auto takenBefore = list.XgetAnnouncementsTaken();

    for (int i = 0; i < junkDatagrams; ++i)
    {
        const auto now = juce::Time (XMonotonicClock::XnowMs());
        list.XhandleDatagram (junk[i % 3].data(), junk[i % 3].size(), now, "127.0.0.1");

        if (i % (junkDatagrams / announcements) == 0)
            list.XhandleDatagram (genuine.data(), genuine.size(), now, "127.0.0.1");
    }

    EXPECT_EQ (list.XgetAnnouncementsTaken() - takenBefore, (juce::uint64) announcements);

    const auto seconds = (juce::Time::getMillisecondCounter() - start) / 1000 + 1;
    XLogger::XflushRepeatedLines();
    const auto lines = logCount ("XBrimcastelServiceList->XhandleDatagram: Announcement of ");
    EXPECT_GE (lines, 1);
    EXPECT_LE (lines, (int) seconds + 1);
    EXPECT_LE (enableLog().getSize(), XLogger::C_logFileLimit.load());
    std::printf ("[   INFO   ] %d junk datagrams in %u s: the unit's %d announcements taken, %d log lines of refusals\n", junkDatagrams,
                 (unsigned) seconds, announcements, lines);
}

TEST_F (XBrimcastelServiceListTest, TheServiceListensOnThePlansPortAndReportsOneItCannotOpen)
{
    // Any free port: the service listens there, alone, and writes it back. (Asked for with port
    // reuse, the system could hand out a port another reusing socket of the user held, and an
    // announcement now and then went to that one: on a machine running many, one of forty.)
    {
        XBrimcastelNetworkPlan plan;
        plan.discoveryService = type;
        juce::Array<int> failed;
        ASSERT_TRUE (XBrimcastelService::XstartService (plan, nullptr, failed));
        EXPECT_TRUE (failed.isEmpty());
        EXPECT_GT (plan.discoveryPort, 0);
        EXPECT_FALSE (NetTestPeer::reusePortBinds (plan.discoveryPort));
        XBrimcastelService::XshutdownService();
    }

    // A port given is shared with another program hearing the same announcements.
    {
        const int port = TestPorts::freeDatagramPort();
        ASSERT_GT (port, 0);

        XBrimcastelServiceList list (type, port);
        ASSERT_TRUE (list.XisListening());
        EXPECT_EQ (list.XgetPort(), port);
        EXPECT_TRUE (NetTestPeer::reusePortBinds (port));
    }

    // A port another program holds: reported, logged, and the service serves requests all the same.
    TakenPort taken (TakenPort::udp);
    ASSERT_TRUE (taken.held);
    XBrimcastelNetworkPlan plan;
    plan.discoveryService = type;
    plan.discoveryPort = taken.port;
    juce::Array<int> failed;
    ASSERT_TRUE (XBrimcastelService::XstartService (plan, nullptr, failed));
    EXPECT_EQ (failed, juce::Array<int> { taken.port });
    EXPECT_EQ (logCount ("XBrimcastelServiceList->XBrimcastelServiceList: Cannot listen on UDP port " + juce::String (taken.port)), 1);
    ASSERT_NE (XBrimcastelService::XgetInstance(), nullptr);
    XBrimcastelService::XgetInstance()->XstartDiscovery();
    EXPECT_FALSE (XBrimcastelService::XgetInstance()->isThreadRunning());
    XBrimcastelService::XshutdownService();
}
} // namespace XBrimcastelServiceListTestDetail
