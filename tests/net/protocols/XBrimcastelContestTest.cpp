// A Brimcastel unit announced from more than one host: each host is looked at alone (a handshake
// and one request without the logon), and the unit is taken at one of them only: the one with its
// pinned certificate, the one certificate they all present, or the one the user chooses.

#include "net/XCertificatePinStore.h"
#include "net/protocols/BrimcastelServiceFixture.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <jansson.h>

#include <algorithm>

namespace XBrimcastelContestTestDetail
{
/** A host that takes the TLS handshake with a certificate of its own and answers nothing. */
struct SilentHost
{
    SilentHost (SimUnitNetwork& network, const std::pair<std::string, std::string>& credentials)
        : address (network.allocateAddress()), acceptor (options (network, credentials), [] (TestStream& stream)
          {
              char buffer[256];
              while (stream.read (buffer, sizeof (buffer), 50) >= 0) {}
          })
    {
    }

    TestStreamAcceptor::Options options (SimUnitNetwork& network, const std::pair<std::string, std::string>& credentials) const
    {
        TestStreamAcceptor::Options made;
        made.address = address;
        made.port = network.brimcastel.unitPort;
        made.certificatePEM = credentials.first;
        made.keyPEM = credentials.second;
        return made;
    }

    const std::string address;
    TestStreamAcceptor acceptor;
};

class XBrimcastelContestTest : public BrimcastelServiceFixture
{
protected:
    void SetUp() override
    {
        BrimcastelServiceFixture::SetUp();
        source = &useSource();
    }

    /** A host answering as the unit (a simulated unit of the same ID), with a certificate of its
        own unless told to present the process's one. */
    SimBrimcastelUnit& answeringHost (juce::uint64 id, bool ownCertificate = true)
    {
        auto& host = addUnit (id);

        if (ownCertificate)
        {
            const auto credentials = SimBrimcastelUnit::makeCertificate ("impostor");
            const auto state = host.saveState();
            json_error_t error;
            auto* root = json_loadb (state.data(), state.size(), 0, &error);
            json_object_set_new (root, "certificate", json_string (credentials.first.c_str()));
            json_object_set_new (root, "key", json_string (credentials.second.c_str()));
            char* text = json_dumps (root, JSON_COMPACT);
            EXPECT_TRUE (host.loadState (text));
            std::free (text);
            json_decref (root);
        }

        return host;
    }

    /** The description of the unit with another host's address in it, as a host announcing
        itself as the unit words it. */
    static std::string announcedAt (SimBrimcastelUnit& unit, const std::string& host)
    {
        auto description = unit.description();
        description.replace (description.rfind (unit.address), unit.address.size(), host);
        return description;
    }

    /** One cycle with the hosts announcing the unit now, in this order, each from its own
        address; waits for the cycle's work. */
    void cycle (const std::vector<std::pair<std::string, std::string>>& announcers)
    {
        const auto now = XMonotonicClock::XnowMs();
        std::vector<juce::NetworkServiceDiscovery::Service> list;

        for (const auto& announcer : announcers)
        {
            list.push_back (TestServiceSource::service (announcer.first, now));
            list.back().address = juce::IPAddress (announcer.second);
        }

        source->set (list);
        service->XrunDiscoveryCycle (now);
        EXPECT_TRUE (waitForUnitWork (15000));
    }

    static int count (const std::vector<std::string>& lines, const std::string& line)
    {
        return (int) std::count (lines.begin(), lines.end(), line);
    }

    TestServiceSource* source = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XBrimcastelContestTest, HostsAnsweringAsTheUnitWithOtherCertificatesTakeNothingUntilTheUserChooses)
{
    // Hosts heard before the unit announce its instance naming themselves: answering as the
    // unit with certificates of their own (twice), or one of them saying nothing after the
    // handshake. Nothing is pinned for the unit.
    struct Case { const char* name; bool firstAnswers; int choose; };
    const Case cases[] = {
        { "two answering hosts, the user chooses the unit", true, 3 },
        { "a silent host and an answering one, the user declines", false, 0 },
    };
    juce::uint64 id = 0x001C2A0C0070ull;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& unit = addUnit (++id);
        XCertificatePinStore::XforgetCertificate (unit.deviceID);
        std::unique_ptr<SilentHost> silent;
        SimBrimcastelUnit* firstHost = nullptr;
        std::string firstAddress;

        if (c.firstAnswers)
        {
            firstHost = &answeringHost (unit.deviceID);
            firstAddress = firstHost->address;
        }
        else
        {
            silent = std::make_unique<SilentHost> (*network, SimBrimcastelUnit::makeCertificate ("silent"));
            ASSERT_TRUE (silent->acceptor.ok);
            firstAddress = silent->address;
        }

        auto& second = answeringHost (unit.deviceID);
        const std::vector<std::pair<std::string, std::string>> announcers {
            { announcedAt (unit, firstAddress), firstAddress }, { announcedAt (unit, second.address), second.address },
            { unit.description(), unit.address } };
        std::vector<SimBrimcastelUnit*> answering { &second, &unit };

        if (firstHost != nullptr)
            answering.push_back (firstHost);

        boxes.answer (c.choose);
        const auto asked = boxes.requests.size();
        const auto record = recordOf (unit);
        int cycles = 0;

        // Each host is looked at, then the question comes, once.
        while (boxes.requests.size() == asked && cycles++ < 6)
        {
            cycle (announcers);
            drainMessageQueue();
        }

        ASSERT_EQ (boxes.requests.size(), asked + 1) << "no question in " << cycles << " cycles";
        const auto& question = boxes.requests.back();
        EXPECT_EQ (question.kind, XMessageBoxRequest::Kind::choice);
        const auto hosts = c.firstAnswers ? 3 : 2;
        ASSERT_EQ (question.buttons.size(), hosts + 1);
        EXPECT_EQ (question.buttons[hosts - 1], juce::String (unit.address));
        EXPECT_TRUE (question.message.contains (unit.macText()) || question.message.contains (juce::String (unit.macText()).replaceCharacter (':', '-')))
            << question.message;

        for (const auto* host : answering)
            EXPECT_TRUE (question.message.contains (host->address)) << question.message;

        if (! c.firstAnswers)
            EXPECT_FALSE (question.message.contains (firstAddress)) << "a silent host is no candidate";

        // Until the user's answer is in, and after a declined one: no logon, no stream, no
        // identity, no command to any of them, and no second question.
        if (c.choose == 0)
            for (int i = 0; i < 3; ++i)
            {
                cycle (announcers);
                drainMessageQueue();
            }

        int status = 0;
        EXPECT_FALSE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "-6", status));

        for (const auto* host : answering)
        {
            const auto lines = const_cast<SimBrimcastelUnit*> (host)->receivedLines();
            EXPECT_EQ (count (lines, "POST /auth"), 0) << host->address << ::testing::PrintToString (lines);
            EXPECT_EQ (count (lines, "POST /api"), 0) << host->address;
            EXPECT_EQ (count (lines, "GET /sse"), 0) << host->address;
        }

        EXPECT_EQ (devices.events.count ("info " + std::to_string (unit.deviceID)), 0u);
        EXPECT_EQ (boxes.requests.size(), asked + 1);

        if (c.choose == 0)
        {
            EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (unit.deviceID), juce::String());
            source->set ({});
            continue;
        }

        // Chosen: its certificate is pinned, the unit is taken there and streams; the other
        // hosts never get the logon.
        EXPECT_TRUE (pumpUntil ([&] { return XCertificatePinStore::XgetPinnedFingerprint (unit.deviceID).isNotEmpty(); }));
        cycle (announcers);
        EXPECT_TRUE (unit.waitForStream());
        EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));
        EXPECT_TRUE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "-6", status));
        EXPECT_EQ (unit.value ("/xdsp/1/gain"), "-6");
        unit.sendEvent ("{\"/awdsp/1/gain\":-9}");
        EXPECT_TRUE (values.events.waitFor ("value " + std::to_string (unit.deviceID) + " /awdsp/1/gain=-9"));

        for (auto* host : { &second, firstHost })
            if (host != nullptr)
            {
                EXPECT_EQ (count (host->receivedLines(), "POST /auth"), 0) << host->address;
                EXPECT_EQ (host->streamCount(), 0) << host->address;
            }

        source->set ({});
    }
}

TEST_F (XBrimcastelContestTest, SilentHostsBesideTheUnitLeaveItTakenWithoutAQuestion)
{
    // Two hosts announcing the unit that take the handshake and say nothing (the hung control):
    // no candidate but the unit, which is taken and streams; nothing is pinned while they announce.
    auto& unit = addUnit (0x001C2A0C0078ull);
    XCertificatePinStore::XforgetCertificate (unit.deviceID);
    SilentHost first (*network, SimBrimcastelUnit::makeCertificate ("silent-1"));
    SilentHost second (*network, SimBrimcastelUnit::makeCertificate ("silent-2"));
    ASSERT_TRUE (first.acceptor.ok && second.acceptor.ok);
    const std::vector<std::pair<std::string, std::string>> announcers {
        { announcedAt (unit, first.address), first.address }, { announcedAt (unit, second.address), second.address },
        { unit.description(), unit.address } };

    for (int i = 0; i < 4 && unit.streamCount() == 0; ++i)
    {
        cycle (announcers);
        unit.waitForStream (500);
    }

    EXPECT_GE (unit.streamCount(), 1);
    EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));
    drainMessageQueue();
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (unit.deviceID), juce::String());
    EXPECT_GE (first.acceptor.accepted.load(), 1);
    EXPECT_GE (second.acceptor.accepted.load(), 1);
    source->set ({});
}

TEST_F (XBrimcastelContestTest, AUnitHeardFirstKeepsItsStreamAndGetsItBackAfterItsRestartWithoutAQuestion)
{
    // The unit alone first: pinned on first sight, streaming. Then two hosts announce it,
    // answering with certificates of their own: they are looked at and refused by its pin.
    auto& unit = addUnit (0x001C2A0C0079ull);
    XCertificatePinStore::XforgetCertificate (unit.deviceID);
    cycle ({ { unit.description(), unit.address } });
    ASSERT_TRUE (unit.waitForStream());
    ASSERT_TRUE (XCertificatePinStore::XgetPinnedFingerprint (unit.deviceID).isNotEmpty());

    auto& first = answeringHost (unit.deviceID);
    auto& second = answeringHost (unit.deviceID);
    const std::vector<std::pair<std::string, std::string>> announcers {
        { announcedAt (unit, first.address), first.address }, { announcedAt (unit, second.address), second.address },
        { unit.description(), unit.address } };

    for (int i = 0; i < 3; ++i)
        cycle (announcers);

    EXPECT_EQ (unit.streamCount(), 1) << "the stream at the unit stopped";
    EXPECT_TRUE (first.waitForRequests (1) && second.waitForRequests (1)) << "the hosts were not looked at";

    // The unit restarts: its stream ends, it knows no session. While the others announce it,
    // it gets its stream back with a new logon, and nobody is asked.
    unit.expireSessions();
    unit.endConnections();
    ASSERT_TRUE (waitUntil ([&] { return unit.streamCount() == 0; }));

    for (int i = 0; i < 4 && unit.streamCount() == 0; ++i)
    {
        cycle (announcers);
        unit.waitForStream (500);
    }

    EXPECT_EQ (unit.streamCount(), 1);
    drainMessageQueue();
    EXPECT_TRUE (boxes.requests.empty());

    for (auto* host : { &first, &second })
    {
        EXPECT_EQ (count (host->receivedLines(), "POST /auth"), 0) << host->address;
        EXPECT_EQ (host->streamCount(), 0) << host->address;
    }

    source->set ({});
}

TEST_F (XBrimcastelContestTest, AUnitAtTwoAddressesWithOneCertificateHasOneLogonOneStreamAndEachEventOnce)
{
    // The same unit (its certificate) answering at two addresses: looked at at both, taken at
    // the first heard; the other gets no logon.
    auto& unit = addUnit (0x001C2A0C007Aull);
    XCertificatePinStore::XforgetCertificate (unit.deviceID);
    auto& other = answeringHost (unit.deviceID, false);
    const std::vector<std::pair<std::string, std::string>> announcers {
        { unit.description(), unit.address }, { other.description(), other.address } };

    for (int i = 0; i < 4 && unit.streamCount() == 0; ++i)
    {
        cycle (announcers);
        unit.waitForStream (500);
    }

    ASSERT_EQ (unit.streamCount(), 1);
    EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));

    for (int i = 0; i < 2; ++i)
        cycle (announcers);

    const auto lines = unit.receivedLines();
    EXPECT_EQ (count (lines, "GET /sse"), 1) << ::testing::PrintToString (lines);
    // A logon each for the stream and the requests, at one host only.
    EXPECT_EQ (count (lines, "POST /auth"), 2) << ::testing::PrintToString (lines);
    EXPECT_EQ (count (other.receivedLines(), "POST /auth"), 0) << ::testing::PrintToString (other.receivedLines());
    EXPECT_EQ (other.streamCount(), 0);
    EXPECT_EQ (devices.events.count ("info "), 1u);

    // The same change told by both: heard once.
    unit.sendEvent ("{\"/awdsp/1/gain\":-3}");
    other.sendEvent ("{\"/awdsp/1/gain\":-3}");
    EXPECT_TRUE (values.events.waitFor ("value "));
    cycle (announcers);
    EXPECT_EQ (values.events.count ("value "), 1u);
    drainMessageQueue();
    EXPECT_TRUE (boxes.requests.empty());
    source->set ({});
}
} // namespace XBrimcastelContestTestDetail
