/*
 * Plays the CMM service on a UDP peer and checks what the running integration tells its listeners
 * and sends back. serve() is hooked into the fixture's pump, so requests are answered only while a
 * test pumps. It answers connects at once and keeps other requests for the test to inspect. The
 * connect also yields the client's port, which event() needs, so SetUp waits for it before a test
 * body runs.
 */
#include "dante/support/DanteFakeCmmService.h"
#include "net/dante/DanteRunningFixture.h"

#include <optional>

using namespace DanteCmmService;

/** The interfaces the CMM listeners hear, on the message thread. */
class RecordingCmmListener : public XDanteCMMNetworkListener
{
public:
    void XdanteCMMCurrentPrimaryInterfaceUpdated (const juce::String& name) override { lines.push_back ("primary " + name.toStdString()); }
    void XdanteCMMAvailableNetworkInterfaceUpdated (const juce::StringArray& names) override
    {
        lines.push_back ("offer " + names.joinIntoString (",").toStdString());
    }

    // One list for both callbacks, so a test can check the order of offers and primary changes as
    // well as their content.
    std::vector<std::string> lines;
};

/** The integration with a local CMM service played on loopback: it connects, hears the service's
    offer and state, and chooses the primary interface. */
class XDanteCmmTest : public DanteRunningFixture
{
protected:
    void SetUp() override
    {
        DanteRunningFixture::SetUp();
        // Port, pump hook and listener are set before start(), so the first connect finds the fake
        // service and no early report is missed.
        XDanteBase::C_cmmServerPort = service.port;
        extraPump = [this] { serve(); };
        XDanteBase::XgetInstance().XaddCMMNetworkListener (&cmm);
        start();

        // A fatal assertion inside a called function leaves only that function, so SetUp has to
        // stop here by itself.
        if (HasFatalFailure())
            return;

        ASSERT_TRUE (pumpUntil ([&] { return connected; })) << logText();
    }

    void TearDown() override
    {
        // The listener is a member of this fixture and must be taken off before the fixture is
        // destroyed; the hub may already be gone.
        if (auto* hub = XDanteBase::XgetInstanceIfExists())
            hub->XremoveCMMNetworkListener (&cmm);

        DanteRunningFixture::TearDown();
    }

    /** Answers the client's connect with a system of two Dante networks; keeps the rest. */
    void serve()
    {
        for (;;)
        {
            const auto request = service.receive (0, &clientPort);

            // An empty result ends the loop, as does anything shorter than the 20 bytes that
            // precede a body. The reads at offsets 4 and 6 below rely on this check.
            if (request.size() < 20)
                return;

            if (cmmBe16 (request, 6) == DGCP2_OPCODE_CONNECT)
            {
                CmmHeap info;
                info.array ({ 0x1ff, 2, 3, 2 });
                // The reply repeats the 16-bit number at offset 4 of the request.
                service.sendTo (clientPort, cmmMessage (cmmBe16 (request, 4), DGCP2_OPCODE_CONNECT, DGCP2_STATUS_RESPONSE, info.body));
                connected = true;
                // The flag stays true after the first connect; only the counter shows a second
                // one.
                ++connects;
            }
            else
            {
                requests.push_back (request);
            }
        }
    }

    void event (uint16_t opcode, const std::string& body) { service.sendTo (clientPort, cmmMessage (++seqnum, opcode, DGCP2_STATUS_EVENT, body)); }

    std::optional<XDanteInterfaceChoice> choose (int index)
    {
        std::optional<XDanteInterfaceChoice> outcome;
        XDanteConmonProcessor::XgetInstance().XsetConmonManagerInterface (index, [&] (XDanteInterfaceChoice c) { outcome = c; });
        // If no outcome arrives before the pump gives up, the optional stays empty and equals none
        // of the expected choices.
        pumpUntil ([&] { return outcome.has_value(); });
        return outcome;
    }

    DanteTestUdpPeer service;
    int clientPort = 0;
    bool connected = false;
    int connects = 0;
    uint16_t seqnum = 0x100;
    std::vector<std::string> requests;
    RecordingCmmListener cmm;
};

TEST_F (XDanteCmmTest, TheOfferAndThePrimaryInterfaceReachTheListenersAndAChoiceIsSent)
{
    event (CMM_OPCODE_OPTIONS, CmmHeap::options (3).body);
    // Waiting here before the state is sent fixes the order of the two recorded lines.
    ASSERT_TRUE (pumpUntil ([&] { return cmm.lines.size() == 1; }));
    event (CMM_OPCODE_STATE, CmmHeap::state (CMM_SYSTEM_STATUS_READY, 1, 1, 0).body);
    ASSERT_TRUE (pumpUntil ([&] { return cmm.lines.size() == 2; }));
    EXPECT_EQ (cmm.lines, (std::vector<std::string> { "offer eth0,eth1,eth2", "primary eth0" }));
    EXPECT_EQ (XDanteConmonProcessor::XgetInstance().XgetAvailableInterfaces(), (juce::StringArray { "eth0", "eth1", "eth2" }));
    EXPECT_EQ (XDanteConmonProcessor::XgetInstance().XgetCurrentPrimaryInterface(), "eth0");

    // The current one: nothing sent. Another: a configuration of it and an empty second entry
    // (the service allows two Dante networks). Beyond the offer: refused, the offer logged.
    EXPECT_EQ (choose (0), XDanteInterfaceChoice::alreadyActive);
    EXPECT_TRUE (logText().contains ("XDanteConmonProcessor::XsetConmonManagerInterface: interface name : eth0 is already active. No need to set interface!"));
    EXPECT_EQ (choose (2), XDanteInterfaceChoice::sent);
    ASSERT_TRUE (pumpUntil ([&] { return ! requests.empty(); }));
    const std::string body = requests.back().substr (20);
    EXPECT_EQ (cmmBe16 (requests.back(), 6), CMM_OPCODE_SET_CONFIG);
    EXPECT_EQ (cmmBe16 (body, 2), 1) << "interfaces given";
    // Offsets count from the start of the body: the value at 4 locates the configuration, and the
    // value 2 bytes into that locates the list, which begins with its entry count.
    const auto config = cmmBe16 (body, 4);
    const auto list = cmmBe16 (body, config + 2);
    EXPECT_EQ (cmmBe16 (body, list), 2) << "the chosen interface and an empty entry";
    // The explicit length matters: built as a plain C string, the pattern would end at its first
    // zero byte and be just 0x02.
    EXPECT_NE (requests.back().find (std::string ("\x02\x00\x00\x00\x00\x02", 6)), std::string::npos) << "eth2's MAC";
    EXPECT_EQ (choose (5), XDanteInterfaceChoice::refused);
    EXPECT_TRUE (logText().contains ("XDanteConmonProcessor::XsetConmonManagerInterface: invalid interface index : 5"));
    EXPECT_TRUE (logText().contains ("XDanteConmonProcessor::XsetConmonManagerInterface: interface index : 2 - name : eth2"));
    EXPECT_EQ (XDanteConmonProcessor::XgetInstance().XgetCurrentPrimaryInterface(), "eth0") << "it follows the service's next state";

    // An event with the options bit and the state bit refreshes the offer only; one with a
    // request bit is ignored whatever else it carries.
    cmm.lines.clear();
    onProcessingThread ([]
    {
        auto& processor = XDanteConmonProcessor::XgetInstance();
        const cmm_client_event_info_t both { CMM_CLIENT_CHANGE_OPTIONS | CMM_CLIENT_CHANGE_STATE, AUD_SUCCESS };
        const cmm_client_event_info_t request { CMM_CLIENT_CHANGE_REQUEST | CMM_CLIENT_CHANGE_STATE, AUD_SUCCESS };
        XDanteConmonProcessor::XdanteCMMCallback (processor.cmmClient, &both);
        XDanteConmonProcessor::XdanteCMMCallback (processor.cmmClient, &request);
    });
    // A fixed wait, since waiting for one line would return before an unwanted second one could
    // show up.
    pumpFor (50);
    EXPECT_EQ (cmm.lines, (std::vector<std::string> { "offer eth0,eth1,eth2" }));
}

TEST_F (XDanteCmmTest, ASecondStartKeepsTheRunningIntegrationAndItsConnections)
{
    // The first start has already made registrations, so the count is compared with this one
    // rather than with zero.
    const auto registrations = conmon.requestsWith (0x0310).size();
    EXPECT_TRUE (XDanteBase::XstartDanteProcessing (&errors));
    EXPECT_TRUE (logText().contains ("XDanteBase->XstartDanteProcessing: Dante processing runs already"));
    // Gives a second client time to show itself; serve() runs meanwhile and would raise connects
    // to 2.
    pumpFor (300);
    EXPECT_EQ (connects, 1) << "no second CMM client";
    EXPECT_EQ (conmon.requestsWith (0x0310).size(), registrations) << "no second ConMon client";
    EXPECT_TRUE (errors.lines.empty());
}
