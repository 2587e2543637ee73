#include "dialogs/XZidadid3rdPartyTestDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "net/NetTestSupport.h"
#include "net/XTCPClient.h"
#include "net/XUDPClient.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"
#include "support/TestProcess.h"
#include "thirdparty/X3rdPartyService.h"

#include <gtest/gtest.h>

// The 3rd-party command test against loopback TCP and UDP peers: the bytes sent and received as
// the screen shows them, the status line, the cell colours, and a test that is still waiting
// when another is asked for or when the dialog goes.

namespace ThirdPartyTestDialogTestSupport
{
    /** A text parameter "<STX>VOL=0042<CR>" written to a loopback peer, read as "GET VOL<CR>"
        with the reply "VOL=nnnn<CR>" carrying the value in bytes 5 to 8. */
    std::unique_ptr<XDSP3rdPartyParameterID> volumeParameter (int port, int transport)
    {
        auto p = std::make_unique<XDSP3rdPartyParameterID>();
        bool changed = false;
        p->XsetStringFormat (0, changed);
        p->XsetEndByteType (X3RDPARTY_END_CR, changed);
        p->XsetWriteRawString ("VOL=0042", changed);
        p->XsetReadEnable (true, changed);
        p->XsetReadRawString ("GET VOL", changed);
        p->XsetReadResultRawString ("VOL=0000", changed);
        p->XsetReadResultValueField (5, 4);
        p->XsetValueFormat (X3RDPARTY_VALUE_DECIMAL_TEXT);
        p->XsetDisplayUnit ("dB", changed);
        p->WRITE_VALUE_START = 5;
        p->WRITE_VALUE_LENGTH = 4;
        p->IP = "127.0.0.1";
        p->PORT = port;
        p->TRANSPORT = transport;
        return p;
    }

    /** A TCP peer that answers every request with the next queued reply (none: it stays silent). */
    struct AnsweringPeer
    {
        explicit AnsweringPeer (std::vector<std::string> queued)
            : replies (std::move (queued)),
              peer ([this] (int fd)
              {
                  NetTestPeer::serveChunks (fd, [this, fd] (const std::string& request)
                  {
                      std::lock_guard<std::mutex> lock (mutex);
                      requests.push_back (request);

                      if (next < replies.size())
                          NetTestPeer::sendAll (fd, replies[next++]);
                  });
              })
        {
        }

        std::vector<std::string> received()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return requests;
        }

        std::vector<std::string> replies;
        size_t next = 0;
        std::vector<std::string> requests;
        std::mutex mutex;
        TestTCPPeer peer;
    };

    std::string bytes (const juce::MemoryBlock& block) { return std::string (static_cast<const char*> (block.getData()), block.getSize()); }
}

using namespace ThirdPartyTestDialogTestSupport;

// The tests end by shutting the network timer and clean-up threads down for good, so that no retired test
// thread outlives them.
ZUDAZEV_TEST_OWN_PROCESS (XZidadid3rdPartyTestDialogTest);
ZUDAZEV_TEST_OWN_PROCESS (XZidadid3rdPartyTestDialogGuiTest);

class XZidadid3rdPartyTestDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        udp.XstartClient();
        tcp.XstartClient();
        tcp.replyPollBudgetMs = 1500;
        X3rdPartyService::XsetClients (&tcp, &udp);
        dialog = XZidadid3rdPartyTestDialog::XgetInstance();
    }

    void TearDown() override
    {
        XBaseDialog::XdeleteAllDialogs();

        // A retired test may still be in its exchange: it ends, and the clean-up thread deletes
        // it, before the clients go.
        tcp.XmarkAllConnectionsInactive();
        XNetworkThreadCleanupManager::XshutdownInstance();
        X3rdPartyService::XsetClients (nullptr, nullptr);
        tcp.XstopClient();
        udp.XstopClient();
        XNetworkTimerManager::XshutdownInstance();
    }

    XZidadid3rdPartyTestScreen& screen() { return *XZidadid3rdPartyTestDialog::C_3rdPartyScreen; }

    /** Starts a test and waits until its bytes are back. */
    bool runTest (XDSP3rdPartyParameterID& parameter, bool read)
    {
        screen().XactivateScreen (&parameter, read);
        return pumpUntil ([this] { return ! screen().XisTestRunning(); }, 8000) && (drainMessageQueue(), true);
    }

    XTCPClient tcp;
    XUDPClient udp;
    XZidadid3rdPartyTestDialog* dialog = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XZidadid3rdPartyTestDialogTest, TCPRepliesAreShownUpTo99BytesAndReadValuesAreInterpreted)
{
    const std::string cr ("\r");
    const struct
    {
        const char* name;
        bool read;
        int valueFormat;
        std::string reply;  // empty: the peer stays silent
        int shownReply;
        const char* status;
        juce::uint32 colour;
    } cases[] = {
        { "write, 99-byte reply", false, 1, std::string (98, 'x') + cr, 99, "Reply received", 0xFFFF0000 },
        { "write, 100-byte reply", false, 1, std::string (99, 'x') + cr, 0, "No reply message detected yet ... ", 0xFFFF0000 },
        { "write, no reply", false, 1, "", 0, "No reply message detected yet ... ", 0xFFFF0000 },
        { "read, value", true, 1, "VOL=0042" + cr, 9, "Read back data value is : 42dB", 0xFF000000 },
        { "read, other text", true, 1, "VAL=0042" + cr, 9, "Error: Cannot interpret reply value.", 0xFFFF0000 },
        { "read, value format None", true, 0, "VOL=0042" + cr, 9, "Error: Cannot interpret reply value.", 0xFFFF0000 },
        { "read, no reply", true, 1, "", 0, "No reply message detected yet ... ", 0xFFFF0000 },
    };

    for (const auto& c : cases)
    {
        AnsweringPeer peer (c.reply.empty() ? std::vector<std::string>() : std::vector<std::string> { c.reply });
        auto parameter = volumeParameter (peer.peer.port, 0);
        parameter->XsetValueFormat (c.valueFormat);

        ASSERT_TRUE (runTest (*parameter, c.read)) << c.name;
        const std::string request = c.read ? "GET VOL\r" : "VOL=0042\r";
        EXPECT_EQ (bytes (parameter->testRequest), request) << c.name;
        ASSERT_TRUE (waitUntil ([&] { return ! peer.received().empty(); }, 3000)) << c.name;
        EXPECT_EQ (peer.received()[0], request) << c.name;
        EXPECT_EQ (screen().XshownReplySize(), c.shownReply) << c.name;
        const auto [status, colour] = screen().XstatusLine();
        EXPECT_EQ (status, c.status) << c.name;
        EXPECT_EQ (colour.getARGB(), c.colour) << c.name;
        EXPECT_TRUE (screen().replyCaption.isVisible());
    }
}

TEST_F (XZidadid3rdPartyTestDialogTest, UDPWritesAreSentWithoutAReplyAndUDPReadsSendNothing)
{
    TestUDPPeer peer;
    auto parameter = volumeParameter (peer.port, 1);

    ASSERT_TRUE (runTest (*parameter, false));
    EXPECT_EQ (peer.receive (3000), "VOL=0042\r");
    EXPECT_EQ (bytes (parameter->testRequest), "VOL=0042\r");
    EXPECT_EQ (parameter->testReply.getSize(), 0u);
    EXPECT_FALSE (screen().replyCaption.isVisible());
    EXPECT_FALSE (screen().replyHexCaption.isVisible());
    EXPECT_TRUE (screen().XstatusLine().first.isEmpty()) << "no status line for UDP";

    ASSERT_TRUE (runTest (*parameter, true));
    EXPECT_EQ (peer.receive (300), "") << "a UDP read is never sent";
    EXPECT_EQ (parameter->testRequest.getSize(), 0u);
    EXPECT_EQ (parameter->testReply.getSize(), 0u);
}

TEST_F (XZidadid3rdPartyTestDialogTest, CellsAreColouredByFramingChecksumAndValueRange)
{
    auto parameter = volumeParameter (1, 0);
    bool changed = false;
    parameter->XsetStartByteType (X3RDPARTY_START_CUSTOM, changed);
    parameter->XsetCheckSumType (X3RDPARTY_CHECKSUM_INCLUDE_START, changed);
    parameter->XsetCheckSumStart (10, changed);
    parameter->XsetCheckSumLength (2, changed);
    auto& s = screen();
    s.XactivateScreen (parameter.get(), false);
    pumpUntil ([&] { return ! s.XisTestRunning(); }, 8000);

    const auto start = XGUIConstant::C_3rdPartyStartByteColour, sum = XGUIConstant::C_3rdPartyCheckSumColour,
               data = XGUIConstant::C_3rdPartyDataColour, none = juce::Colours::transparentBlack;
    const struct
    {
        int byte, count;
        juce::Colour colour;
    } cases[] = {
        { 1, 12, start }, { 12, 12, start },  // start and end byte
        { 5, 12, data }, { 8, 12, data }, { 9, 12, none }, { 4, 12, none },  // the write value range, 5 to 8
        { 10, 12, sum }, { 11, 12, sum },  // the checksum field, 10 and 11
    };

    for (const auto& c : cases)
        EXPECT_EQ (s.XcellColour (c.byte, c.count, s.writeValueRange), c.colour) << c.byte;

    // The printable checksum is the byte before the end byte, wherever its field was set.
    parameter->XsetCheckSumType (X3RDPARTY_CHECKSUM_PRINTABLE, changed);
    EXPECT_EQ (s.XcellColour (11, 12, s.writeValueRange), sum);
    EXPECT_EQ (s.XcellColour (10, 12, s.writeValueRange), none);

    // Without a value format no byte takes the data colour.
    parameter->XsetValueFormat (X3RDPARTY_VALUE_NONE);
    s.XactivateScreen (parameter.get(), false);
    pumpUntil ([&] { return ! s.XisTestRunning(); }, 8000);
    EXPECT_EQ (s.XcellColour (5, 12, s.writeValueRange), none);
}

TEST_F (XZidadid3rdPartyTestDialogTest, ATestStillWaitingRefusesTheNextAndIsRetiredWithTheDialog)
{
    auto peer = std::make_unique<AnsweringPeer> (std::vector<std::string>());
    tcp.replyPollBudgetMs = 60000;
    auto parameter = volumeParameter (peer->peer.port, 0);
    auto& s = screen();

    s.XactivateScreen (parameter.get(), false);
    ASSERT_TRUE (waitUntil ([&] { return ! peer->received().empty(); }, 3000));
    ASSERT_TRUE (s.XisTestRunning());

    auto other = volumeParameter (peer->peer.port, 0);
    s.XactivateScreen (other.get(), true);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests[0].message, "Previous network test running. Please wait a while before retry.");
    EXPECT_EQ (peer->received().size(), 1u) << "no second test was started";

    // The dialog goes while the thread waits for its peer: nothing waits here, and the thread's
    // late result reaches nobody.
    const auto before = juce::Time::getMillisecondCounter();
    XBaseDialog::XdeleteAllDialogs();
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 1000u);
    peer.reset();
    drainMessageQueue();
    EXPECT_EQ (other->testRequest.getSize(), 0u);
}

TEST (XZidadid3rdPartyTestDialogGuiTest, AWriteTestInARealWindowPaintsTheSentBytes)
{
    DialogWindowDriver driver;
    RecordingResultListener listener;
    XUDPClient udp;
    udp.XstartClient();
    X3rdPartyService::XsetClients (nullptr, &udp);
    TestUDPPeer peer;
    auto parameter = volumeParameter (peer.port, 1);

    XZidadid3rdPartyTestDialog::XshowTest (parameter.get(), false);
    auto* dialog = XZidadid3rdPartyTestDialog::C_Singleton;
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    auto& s = *XZidadid3rdPartyTestDialog::C_3rdPartyScreen;
    EXPECT_EQ (s.getHeight(), 385);
    ASSERT_TRUE (pumpUntil ([&] { return parameter->testRequest.getSize() == 9u; }, 5000));

    // Bytes 5 to 8 carry the value: their hex cells are drawn in the data colour; byte 9, the end
    // byte, in the start/end colour; the others keep the background.
    const auto image = s.createComponentSnapshot (s.getLocalBounds());
    const auto cell = [&] (int byte) { return image.getPixelAt (180 + (byte - 1) * 30 + 1, 10 + 45 + 14 + 1).getARGB(); };
    EXPECT_EQ (cell (5), XGUIConstant::C_3rdPartyDataColour.getARGB());
    EXPECT_EQ (cell (8), XGUIConstant::C_3rdPartyDataColour.getARGB());
    EXPECT_EQ (cell (9), XGUIConstant::C_3rdPartyStartByteColour.getARGB());
    EXPECT_EQ (cell (1), XGUIConstant::C_dialogScreenBackgroundColour.getARGB());

    driver.click (dialog->okButton);
    EXPECT_TRUE (pumpUntil ([&] { return dialog->XgetDialogWindow() == nullptr; }));
    EXPECT_TRUE (listener.results.empty()) << "result type 0 reports to nobody";
    XBaseDialog::XdeleteAllDialogs();
    XNetworkThreadCleanupManager::XshutdownInstance();
    X3rdPartyService::XsetClients (nullptr, nullptr);
    udp.XstopClient();
    XNetworkTimerManager::XshutdownInstance();
}
