#include "net/NetTestSupport.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "support/TakenPort.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST_F (XBrimcastelServiceListTest, AFloodOfInstancesIsCappedInAllAndBySenderUntilOthersTimeOut)
{
    XBrimcastelServiceList list (type, 0);
    const auto early = juce::Time::getCurrentTime();
    const auto sender = [] (int i) { return "192.0." + std::to_string (2 + i / 250) + "." + std::to_string (1 + i % 250); };

    // One address announcing any number of instances has a few of them recorded, not the list.
    for (int i = 0; i < 300; ++i)
        handle (list, announcement ("one-" + std::to_string (i), "x"), early);

    EXPECT_EQ (list.XgetServices().size(), XBrimcastelServiceList::C_servicesPerSender);
    EXPECT_EQ (logCount ("services announced from " + juce::String (C_sender) + ": further ones from there are not recorded"), 1);

    // Many addresses, two instances each: the list holds its most, and a genuine unit's
    // announcement from yet another address finds it full.
    for (int i = 0; i < (int) XBrimcastelServiceList::C_maximumServices; ++i)
        for (const char* n : { "a", "b" })
            list.XhandleDatagram (announcement ("id" + std::to_string (i) + n, "x").c_str(), announcement ("id" + std::to_string (i) + n, "x").size(),
                                  early, sender (i));

    EXPECT_EQ (list.XgetServices().size(), XBrimcastelServiceList::C_maximumServices);
    EXPECT_EQ (logCount ("services announced: further ones are not recorded"), 1);

    // A recorded instance is still refreshed; once the others time out a new one is taken, and
    // its sender may announce again.
    const auto later = early + juce::RelativeTime::milliseconds (XBrimcastelServiceList::C_serviceTimeoutMs + 1);
    handle (list, announcement ("one-0", "again"), later);
    list.XremoveTimedOutServices (later);
    handle (list, announcement ("newcomer", "y"), later);
    const auto services = list.XgetServices();
    ASSERT_EQ (services.size(), 2u);
    EXPECT_EQ (services[0].description, "again");
    EXPECT_EQ (services[1].instanceID, "newcomer");
}

TEST_F (XBrimcastelServiceListTest, InstancesMovedToAnAddressCountAgainstItsFew)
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

    // One host re-announcing every real unit's instance takes over a few of them, no more;
    // the rest stay where they were heard, and the refusal is logged once.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < units; ++i)
            handle (list, announcement (ofUnit (i), "forged"), now);

    const auto services = list.XgetServices();
    ASSERT_EQ (services.size(), (size_t) units);
    const auto fromSender = std::count_if (services.begin(), services.end(), [] (const auto& s) { return s.address.toString() == C_sender; });
    EXPECT_EQ ((size_t) fromSender, XBrimcastelServiceList::C_servicesPerSender);

    for (int i = (int) XBrimcastelServiceList::C_servicesPerSender; i < units; ++i)
    {
        EXPECT_EQ (services[(size_t) i].address.toString(), juce::String (unit (i))) << i;
        EXPECT_EQ (services[(size_t) i].description, "real") << i;
    }

    EXPECT_EQ (logCount ("services announced from " + juce::String (C_sender) + ": further ones from there are not recorded"), 1);

    // An instance already recorded at the address is still refreshed there.
    handle (list, announcement (ofUnit (0), "again"), now);
    EXPECT_EQ (list.XgetServices()[0].description, "again");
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
