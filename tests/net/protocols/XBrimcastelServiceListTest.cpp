#include "net/NetTestSupport.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "net/support/HostilePeer.h"
#include "support/TakenPort.h"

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
    const auto before = juce::Time::getCurrentTime();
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
        handle (list, c.bytes, juce::Time::getCurrentTime());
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
    const auto early = juce::Time::getCurrentTime();
    const auto sender = [] (int i) { return "198.18." + std::to_string (i / 250) + "." + std::to_string (1 + i % 250); };
    const auto announce = [&] (const std::string& id, const std::string& from, juce::Time at)
    {
        const auto bytes = announcement (id, "x");
        list.XhandleDatagram (bytes.data(), bytes.size(), at, from);
    };

    // One address announcing any number of instances has a few of them recorded, not the list.
    for (int i = 0; i < 300; ++i)
        handle (list, announcement ("one-" + std::to_string (i), "x"), early);

    EXPECT_EQ (list.XgetServices().size(), XBrimcastelServiceList::C_servicesPerSender);
    EXPECT_EQ (logCount ("services announced from " + juce::String (C_sender) + ": further ones from there are not recorded"), 1);

    // 63 more addresses, four instances each, fill the list.
    constexpr int senders = (int) (XBrimcastelServiceList::C_maximumServices / XBrimcastelServiceList::C_servicesPerSender) - 1;

    for (int i = 0; i < senders; ++i)
        for (int n = 0; n < (int) XBrimcastelServiceList::C_servicesPerSender; ++n)
            announce ("id" + std::to_string (i) + "-" + std::to_string (n), sender (i), early + juce::RelativeTime::milliseconds (i));

    ASSERT_EQ (list.XgetServices().size(), XBrimcastelServiceList::C_maximumServices);

    // A genuine unit heard after them has its record: the oldest heard of a sender holding the
    // most gives it its place (one of C_sender's, heard earliest).
    const auto later = early + juce::RelativeTime::seconds (1);
    announce ("genuine", "10.9.0.1", later);
    auto services = list.XgetServices();
    EXPECT_EQ (services.size(), XBrimcastelServiceList::C_maximumServices);
    EXPECT_EQ (services.back().instanceID, "genuine");
    EXPECT_EQ (std::count_if (services.begin(), services.end(), [] (const auto& s) { return s.address.toString() == C_sender; }), 3);
    EXPECT_EQ (logCount ("gives the place of one of its own to one from 10.9.0.1"), 1);

    // The sender that gave a place announces it again: it would hold no more than one more than
    // the others, so the full list takes it no more; a second record of the new sender neither.
    handle (list, announcement ("one-0", "x"), later);
    announce ("genuine-2", "10.9.0.1", later);
    EXPECT_EQ (list.XgetServices().size(), XBrimcastelServiceList::C_maximumServices);
    EXPECT_EQ (logCount ("services announced: further ones are not recorded"), 1);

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

TEST_F (XBrimcastelServiceListTest, AnInstanceHeardFromTwoAddressesHasARecordFromEach)
{
    XBrimcastelServiceList list (type, 0);
    const auto now = juce::Time::getCurrentTime();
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
    // With the log file on, a burst of junk datagrams on the discovery port from a process of
    // its own, and a unit announcing itself among them: every announcement of the unit is taken,
    // the junk costs a line a second, and the log keeps to its bound.
    XBrimcastelServiceList list (type, 0);
    ASSERT_TRUE (list.XisListening());

    HostilePeer::Plan plan;
    plan.datagrams = { "<QueltoBrimcastelUnit name=\"junk\"/>", "not an announcement at all", std::string (600, '\x01') };
    plan.datagramPort = list.XgetPort();
    plan.datagramIntervalMs = 1;
    plan.datagramBurst = 5;
    plan.datagramCount = 20000;
    plan.lifetimeMs = 60000;
    HostilePeer junk (plan);
    ASSERT_TRUE (junk.started());

    juce::DatagramSocket unitSocket;
    const auto genuine = announcement ("genuine", "AMP-00:1C:2A:0C:0F:01-127.0.0.1", "127.0.0.1");
    const auto start = juce::Time::getMillisecondCounter();
    const auto takenBefore = list.XgetAnnouncementsTaken();
    constexpr int announcements = 40;

    for (int i = 0; i < announcements; ++i)
    {
        unitSocket.write ("127.0.0.1", list.XgetPort(), genuine.data(), (int) genuine.size());
        juce::Thread::sleep (25);
    }

    const auto report = junk.finish();
    EXPECT_EQ (report.datagramsSent, plan.datagramCount);
    EXPECT_TRUE (waitUntil ([&] { return list.XgetAnnouncementsTaken() - takenBefore == (juce::uint64) announcements; }, 10000))
        << list.XgetAnnouncementsTaken() - takenBefore << " of " << announcements;

    const auto seconds = (juce::Time::getMillisecondCounter() - start) / 1000 + 1;
    XLogger::XflushRepeatedLines();
    const auto lines = logCount ("XBrimcastelServiceList->XhandleDatagram: Announcement of ");
    EXPECT_LE (lines, (int) seconds + 1);
    EXPECT_LE (enableLog().getSize(), XLogger::C_logFileLimit.load());
    std::printf ("[   INFO   ] %d junk datagrams in %u s: the unit's %d announcements taken, %d log lines of refusals\n", report.datagramsSent,
                 (unsigned) seconds, announcements, lines);
}

TEST_F (XBrimcastelServiceListTest, TheServiceListensOnThePlansPortAndReportsOneItCannotOpen)
{
    // Any free port: the service listens there and writes it back.
    {
        XBrimcastelNetworkPlan plan;
        plan.discoveryService = type;
        juce::Array<int> failed;
        ASSERT_TRUE (XBrimcastelService::XstartService (plan, nullptr, failed));
        EXPECT_TRUE (failed.isEmpty());
        EXPECT_GT (plan.discoveryPort, 0);
        XBrimcastelService::XshutdownService();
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
