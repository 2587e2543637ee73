#include "dante/support/DanteFakeArcDevice.h"
#include "dante/support/DanteFakeConmonServer.h"
#include "dante/support/DanteTestNetwork.h"
#include "services/XMonotonicClock.h"
#include "support/TestPorts.h"
#include "net/dante/DanteIntegrationSupport.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/QueltoBaseProxy.h"

/** The physical-device layer as the manager sees it: it listens to every proxy announced. */
class ListeningProxyListener : public XProxyListener, public juce::ActionListener
{
public:
    void XproxyAddedHandler (XBaseProxy* proxy) override
    {
        JUCE_ASSERT_MESSAGE_THREAD
        lines.push_back ("added");
        announced = dynamic_cast<XDanteDeviceProxy*> (proxy);
        proxy->addActionListener (this);
    }

    void XproxyRemovedHandler (XBaseProxy* proxy) override
    {
        lines.push_back ("removed");
        proxy->removeActionListener (this);
    }

    void XproxyUpdatedHandler (XBaseProxy*) override {}
    void actionListenerCallback (const juce::String& message) override { events.push_back (message.toStdString()); }

    bool hasEvent (const std::string& event) const { return std::find (events.begin(), events.end(), event) != events.end(); }

    std::vector<std::string> lines;
    std::vector<std::string> events;
    XDanteDeviceProxy* announced = nullptr;
};

/** A Dante device "amp" on this machine: advertised by the private mDNS daemon, its routing side
    a fake device on loopback, its ConMon side played by the fake local ConMon service. The whole
    integration runs as in the program, proxies and their manager included. */
class XDanteEndToEndTest : public NetFixture
{
protected:
    void SetUp() override
    {
        DANTE_REQUIRE_MDNS();

        if (IsSkipped())
            return;

        NetFixture::SetUp();
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;

        // Everything that opens a socket comes after the move into the private network.
        publisher = std::make_unique<DanteMdnsPublisher>();
        ASSERT_TRUE (publisher->ok());
        conmon = std::make_unique<DanteFakeConmonServer>();
        arc = std::make_unique<DanteFakeArcDevice>();
        arc->name = "amp";
        arc->tx = { { "01" }, { "02" } };
        arc->txChannels = 2;
        arc->rx = { { "in-1", "", "" }, { "in-2", "", "" }, { "in-3", "", "" }, { "in-4", "", "" } };

        // The device answers its identity query with its manufacturer-versions status.
        conmon->onControl = [this] (const std::string& device, const std::string& body)
        {
            if (device == "amp" && body.size() >= 4 && (uint8_t) body[3] == 0xC1)
            {
                DanteBodyWriter identity (0x0704, 0x00C0, 312);
                identity.bytes (52, std::string ("Maker\0", 6)).bytes (180, std::string ("Amp 4\0", 6)).u32 (308, 0x01000002);
                conmon->sendStatus ("amp", identity.data());
            }
        };

        XDanteBase::C_conmonServerPort = conmon->port;
        // A port where nothing is bound, and none is meanwhile.
        XDanteBase::C_cmmServerPort = TestPorts::closedDatagramPort();

        manager = &XDanteDeviceProxyManager::XgetInstance();
        manager->XaddProxyAddedListener (&layer);
        manager->XaddProxyRemovedListener (&layer);
        XDanteBase::XgetInstance().XaddNetworkListener (manager);
        ASSERT_TRUE (XDanteBase::XstartDanteProcessing (&errors));
    }

    void TearDown() override
    {
        if (IsSkipped())
            return;

        if (auto* hub = XDanteBase::XgetInstanceIfExists())
            hub->XremoveNetworkListener (manager);

        XDanteBase::XstopDanteProcessing (&errors);
        clock.reset();

        if (layer.announced != nullptr && XDanteDeviceProxyManager::XgetInstanceIfExists() != nullptr)
            if (auto* proxy = manager->XgetProxyByName ("amp"))
                proxy->removeActionListener (&layer);

        XDanteDeviceProxyManager::XdeleteInstance();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        publisher.reset();
        XDanteBase::C_conmonServerPort = 8900;
        XDanteBase::C_cmmServerPort = 8850;
        NetFixture::TearDown();
    }

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        for (;;)
        {
            publisher->pump();
            conmon->pump();
            arc->pump();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

            if (condition())
                return true;

            if (juce::Time::getMillisecondCounter() > end)
                return false;
        }
    }

    /** The status body of amp's two interfaces, both online, interface 0 by DHCP. */
    static std::string interfaceStatus()
    {
        DanteBodyWriter body (0x0738, 0x0011, 12 + 2 * 28);
        body.u16 (8, 2);

        for (size_t i = 0; i < 2; ++i)
        {
            const size_t at = 12 + 28 * i;
            body.u32 (at, 1000).u16 (at + 4, (uint16_t) (i == 0 ? 0x0001 : 0x0003));
            body.bytes (at + 6, std::string ("\x00\x1d\xc1\x12\x34", 5) + (char) (0x56 + i));
            body.bytes (at + 12, std::string ("\x7f\x00\x00\x01", 4)).bytes (at + 16, "\xff\x00\x00\x00");
        }

        return body.data();
    }

    std::unique_ptr<DanteMdnsPublisher> publisher;
    std::unique_ptr<DanteFakeConmonServer> conmon;
    std::unique_ptr<DanteFakeArcDevice> arc;
    std::unique_ptr<XMonotonicClock::XScopedManualClock> clock;
    XDanteDeviceProxyManager* manager = nullptr;
    ListeningProxyListener layer;
    RecordingSystemErrorListener errors;
};

TEST_F (XDanteEndToEndTest, AnAdvertisedDeviceBecomesAProxyIsRoutedFromTheWindowAndGoesOfflineWhenItFallsSilent)
{
    const juce::int64 macID = 0x001dc1123456ll;

    // Advertised: the keep-alive subscription and the identity query reach the ConMon service.
    publisher->addService ("amp", "_netaudio-arc._udp", danteInterfaceIndex ("lo"), (uint16_t) arc->port(), { "arcp_vers=2.8.9", "router_vers=4.2.0" });
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (const auto& request : conmon->requestsWith (0x0310))
            if (request.deviceName() == "amp" && request.channelType() == 6)
                return true;

        return false;
    })) << logText();

    // Its interface status gives its MAC ID; the routing handle opens, is confirmed and pinged;
    // the channels are read; the proxy is announced once, under the real ID.
    conmon->sendStatus ("amp", interfaceStatus());
    ASSERT_TRUE (pumpUntil ([&] { return layer.announced != nullptr; })) << logText();
    ASSERT_TRUE (pumpUntil ([&] { return layer.hasEvent ("A@3") && layer.hasEvent ("v@1"); })) << logText();
    EXPECT_EQ (layer.lines, (std::vector<std::string> { "added" }));
    auto* proxy = layer.announced;
    EXPECT_EQ (manager->XgetProxyByDeviceID (macID), proxy);
    EXPECT_EQ (proxy->XgetDeviceName(), "amp");
    EXPECT_EQ (proxy->XgetDanteNumOfInput(), 4);
    EXPECT_EQ (proxy->XgetDanteNumOfOutput(), 2);
    EXPECT_EQ (proxy->XgetDanteReceiveChannelName (3), "in-4");
    EXPECT_EQ (proxy->XgetDanteTransmitChannelName (1), "02");
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus(); })) << "the confirmed ping brought it online";
    EXPECT_TRUE (logText().contains ("XDanteBase::XdanteDevicePingResultHandler: Ping result okay for Device: amp"));

    // From the window: subscribe receive channel 3 to channel 01 of amp.
    arc->requests.clear();
    proxy->XconfigConnectDeviceReceiveChannel (3, "amp", "01");
    EXPECT_EQ (proxy->XgetDanteReceiveConnectionName (3), "01@amp");
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (const auto& request : arc->requests)
            if (request.opcode() == 0x3010)
                return true;

        return false;
    }));
    std::string subscribe;

    for (const auto& request : arc->requests)
        if (request.opcode() == 0x3010)
            subscribe = request.bytes;

    std::string expected = bytesOf ({ 0x28, 0x09, 0x00, 0x27, 0, 0, 0x30, 0x10, 0x00, 0x00, 0x01, 0x01, 0x00, 0x04, 0x00, 0x20, 0x00, 0x23 });
    expected += std::string (14, '\0') + std::string ("01\0amp\0", 7);
    subscribe[4] = subscribe[5] = 0;
    EXPECT_EQ (subscribe, expected);

    // The device says its receive channels changed; the reading confirms the request.
    conmon->sendStatus ("amp", DanteBodyWriter (0x0738, 0x0102, 8).data());
    ASSERT_TRUE (pumpUntil ([&] { return layer.hasEvent ("K@3"); })) << logText();
    EXPECT_EQ (proxy->channelPendingChanges[3], 0);

    // The device falls silent. A report of it makes the thread ping it; unanswered, the ping is
    // tried ten times more, one per time-out, and the device is dropped: its proxy goes offline
    // and stays.
    arc->answering = false;
    clock = std::make_unique<XMonotonicClock::XScopedManualClock> (XMonotonicClock::XnowMs() + 1000);
    XDanteBrowseProcessor::XrunOnProcessingThread ([] { XDanteBase::XgetInstance().XdanteDeviceNodeDetectedHandler ("amp", 1); });
    auto& thread = XDanteBrowseProcessor::XgetInstance();
    int seconds = 0;

    while (proxy->XgetProxyOnlineStatus() && seconds < 40)
    {
        const auto pass = thread.XgetPassCount();
        clock->XadvanceMs (1000);
        ASSERT_TRUE (pumpUntil ([&] { return thread.XgetPassCount() > pass; }, 3000));
        pumpUntil ([] { return false; }, 20);
        ++seconds;
    }

    EXPECT_FALSE (proxy->XgetProxyOnlineStatus()) << logText().fromLastOccurrenceOf ("K@3", false, false).substring (0, 20000);
    EXPECT_GE (seconds, 22);
    EXPECT_LE (seconds, 34);
    EXPECT_TRUE (logText().contains ("XDanteBase::XdanteDeviceRequestTimeOutHandler: ping fail after retry!!!!"));
    EXPECT_TRUE (layer.hasEvent ("q"));
    EXPECT_EQ (manager->XgetProxyByDeviceID (macID), proxy) << "the proxy stays until the layer removes it";

    // Removed by the layer: told first, then deleted.
    layer.announced = nullptr;
    EXPECT_TRUE (manager->XremoveOfflineProxy ((juce::uint64) macID));
    EXPECT_EQ (layer.lines, (std::vector<std::string> { "added", "removed" }));
    EXPECT_EQ (manager->XgetProxyByName ("amp"), nullptr);
}
