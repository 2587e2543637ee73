#include "dante/dante_routing_api/dr_routing.h"
#include "net/dante/DanteRunningFixture.h"
#include "net/dante/XDanteDeviceProxy.h"

#include <arpa/inet.h>

#include <optional>
#include <set>

/** The message thread using the integration while the processing thread runs it. The stack
    stops the program when it is entered from another thread than the one that drives it, so a
    command that reached it from here would end the test. */
class XDanteThreadsTest : public DanteRunningFixture
{
protected:
    void SetUp() override
    {
        DanteRunningFixture::SetUp();
        startWithAmp();

        if (HasFatalFailure())
            return;

        // A handle to the fake routing device, opened on the processing thread; its state changes
        // confirm, ping and read it.
        arc.name = "amp";
        onProcessingThread ([this]
        {
            auto* record = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice ("amp");
            dr_device_open_config config {};
            config.name = "amp";
            config.num_addresses = 1;
            aud_sockaddr_init_inet (&config.addresses[0], htonl (INADDR_LOOPBACK), (uint16_t) arc.port());
            dr_device_open_with_config (XDanteRouteProcessor::XgetInstance().routingDevices, &config, &record->routingDevice);
            dr_device_set_changed_callback (record->routingDevice, XDanteRouteProcessor::XdanteRoutingDeviceChangedHandler);
            record->routingOpenPending = true;
        });
        ASSERT_TRUE (pumpUntil ([&] { return readRecord ("amp", [] (XDanteProcessDevice& r) { return r.routingOpen; }); })) << logText();
        ASSERT_TRUE (pumpUntil ([&] { return readRecord ("amp", [] (XDanteProcessDevice& r) { return (int) r.numRxChannels; }) == 8; }));

        proxy = makeDanteProxy ("amp", 8, 8);
    }

    void TearDown() override
    {
        proxy.reset();
        DanteRunningFixture::TearDown();
    }

    std::unique_ptr<XDanteDeviceProxy> proxy;
};

TEST_F (XDanteThreadsTest, EveryCommandFromTheMessageThreadRunsOnTheProcessingThread)
{
    const auto controlsBefore = conmon.controlBodiesTo ("amp").size();

    proxy->XsendDeviceSoftReset();
    proxy->XsendDeviceIdentify();
    proxy->XsendDeviceIfstatClearError();
    proxy->XconfigDeviceClockingPerferredMaster (true);
    proxy->XconfigDeviceClockingSlaveOnly (true);
    proxy->XconfigDeviceSamplingRate (96000);
    proxy->XconfigDeviceEncodingFormat (24);
    proxy->XconfigDeviceInterfaceDynamic (0);
    proxy->XconfigDeviceInterfaceStatic (1, (int) 0xC0A80114, (int) 0xFFFFFF00, 0, (int) 0xC0A80101);
    proxy->XconfigDeviceUnicastPerformance (1000, 16);
    proxy->XconfigConnectDeviceReceiveChannel (1, "amp", "01");
    proxy->XconfigClearDeviceReceiveChannel (2);
    proxy->receiveChannelNames[5] = "Vox";
    proxy->XconfigSetDeviceReceiveChannelName (5, "");
    proxy->XconfigSetDeviceTransmitChannelLabel (0, "Vox");
    proxy->XconfigSetDeviceReceiveChannelMute (3, false);
    proxy->XconfigSetDeviceTransmitChannelMute (4, false);
    proxy->XconfigSetDeviceTransmitChannelEnable (5, true);
    XDanteBase::XgetInstance().XsendDeviceIfstatQuery ("amp");

    // The ConMon controls: eleven, the two address controls each followed by a reset.
    ASSERT_TRUE (pumpUntil ([&] { return conmon.controlBodiesTo ("amp").size() >= controlsBefore + 12; }, 8000)) << logText();

    // The routing requests, with the receive channel renamed to its default name 06.
    ASSERT_TRUE (pumpUntil ([&]
    {
        std::set<uint16_t> opcodes;

        for (const auto& request : arc.requests)
            opcodes.insert (request.opcode());

        return opcodes.count (0x3010) && opcodes.count (0x3001) && opcodes.count (0x2011) && opcodes.count (0x3030) && opcodes.count (0x2030)
               && opcodes.count (0x2020) && opcodes.count (0x1101);
    }, 8000)) << [&]
    {
        std::string sent;

        for (const auto& request : arc.requests)
            sent += juce::String::toHexString ((int) request.opcode()).toStdString() + " ";

        return sent;
    }() << logText();

    bool renamedToDefault = false;

    for (const auto& request : arc.requests)
        if (request.opcode() == 0x3001 && request.bytes.find (std::string ("06\0", 3)) != std::string::npos)
            renamedToDefault = true;

    EXPECT_TRUE (renamedToDefault);
    EXPECT_EQ (proxy->channelPendingChanges[1], XDanteDeviceProxy::PENDING_RX_CONNECTION);

    // The interface choice: the CMM service offers nothing here, so it is refused, on this thread.
    std::optional<XDanteInterfaceChoice> choice;
    XDanteConmonProcessor::XgetInstance().XsetConmonManagerInterface (0, [&] (XDanteInterfaceChoice outcome)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        choice = outcome;
    });
    ASSERT_TRUE (pumpUntil ([&] { return choice.has_value(); }));
    EXPECT_EQ (*choice, XDanteInterfaceChoice::refused);
    EXPECT_TRUE (logText().contains ("XDanteConmonProcessor::XsetConmonManagerInterface: invalid interface index : 0"));

    // Renaming ends with the old record removed: the listeners hear the old name went offline.
    proxy->XconfigSetDeviceName ("amp-2");
    ASSERT_TRUE (pumpUntil ([&] { return network.has ("online amp 0"); }));
    EXPECT_TRUE (logText().contains ("XDanteBase::XconfigSetDeviceName: Device Renamed to :amp-2"));
    EXPECT_FALSE (recordExists ("amp"));
}

TEST_F (XDanteThreadsTest, RemovalFromTheMessageThreadAndAStopWithHandlesOpenAndWorkQueued)
{
    XDanteBase::XgetInstance().xcheckForRemoveDevice ("amp");
    ASSERT_TRUE (pumpUntil ([&] { return network.has ("online amp 0"); }));
    EXPECT_FALSE (recordExists ("amp"));

    // Another device with an open handle, a waiting request queue and handed-over work: the stop
    // closes every handle before the routing set and frees the stack (the leak checker watches).
    browseReports ("mixer");
    onProcessingThread ([this]
    {
        auto* record = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice ("mixer");
        dr_device_open_config config {};
        config.name = "mixer";
        config.num_addresses = 1;
        aud_sockaddr_init_inet (&config.addresses[0], htonl (INADDR_LOOPBACK), (uint16_t) arc.port());
        dr_device_open_with_config (XDanteRouteProcessor::XgetInstance().routingDevices, &config, &record->routingDevice);
    });

    for (int i = 0; i < 20; ++i)
        XDanteBase::XgetInstance().XsendDeviceIdentify ("mixer");

    XDanteBase::XstopDanteProcessing (&errors);
    EXPECT_EQ (XDanteBase::XgetInstanceIfExists(), nullptr);
    EXPECT_FALSE (logText().contains ("Cannot delete the routing devices"));
    EXPECT_FALSE (logText().contains ("Dante clean-up skipped"));
}
