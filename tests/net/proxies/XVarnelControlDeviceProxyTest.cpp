/*
 * Pushes panel configurations through a control unit's proxy to a simulated Pelorand unit and
 * compares what the unit received with the proxy's return value, ready status, log and cache file.
 * A push runs in a fixed order: configuration bytes, new name, reset. The tests cover a full push,
 * a failure at each of these steps, and calls that must send nothing. Ready status 1 stands for
 * success and 2 for a failed push.
 */
#include "ids/XVarnelDeviceID.h"
#include "ids/images/XImageCacheFile.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/protocols/XPelorandMessage.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"

#include <algorithm>
#include <cstring>

namespace XVarnelControlDeviceProxyTestDetail
{
/** A Varnel control unit's proxy against a simulated unit of the Pelorand protocol it speaks. */
class XVarnelControlDeviceProxyTest : public PelorandServiceFixture
{
protected:
    void SetUp() override
    {
        PelorandServiceFixture::SetUp();
        unit = &addUnit (0x001C2A000501ull);
        // The proxy takes over the record released here, while the unit itself stays with the base
        // fixture, which is why only a plain pointer to it is kept.
        proxy = std::make_unique<XVarnelControlDeviceProxy> (recordOf (*unit).release());
        proxy->XobjectInitialize();
    }

    void TearDown() override
    {
        // The order matters: the pool goes first, then pending messages are delivered while the
        // proxy still exists, and the proxy goes before the base fixture takes down the network it
        // talks to.
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        proxy.reset();
        PelorandServiceFixture::TearDown();
    }

    /** A panel configuration of the bytes given, with a generic-protocol part. */
    juce::ReferenceCountedObjectPtr<XPelorandPanelConfig> panel (const std::string& bytes)
    {
        // Each create call returns a buffer of the size asked for, which is filled by memcpy, so
        // zero bytes in the configuration are kept.
        juce::ReferenceCountedObjectPtr<XPelorandPanelConfig> p (new XPelorandPanelConfig());
        p->deviceID = unit->deviceID;
        std::memcpy (p->XcreatePanelConfigBuffer ((juce::uint32) bytes.size()), bytes.data(), bytes.size());
        const std::string generic = "<PROTOCOLS/>";
        std::memcpy (p->XcreatePanelGenericProtocolBuffer ((juce::uint32) generic.size()), generic.data(), generic.size());
        return p;
    }

    bool run (XProxyCommandType command, juce::Array<juce::var> values = {})
    {
        return proxy->XperformRemoteCommand (command, values);
    }

    juce::File cacheFile() const { return XImageCacheFile::XgetCacheFile (unit->deviceID, "_Panel.xml"); }

    SimPelorandUnit* unit = nullptr;
    std::unique_ptr<XVarnelControlDeviceProxy> proxy;
};

TEST_F (XVarnelControlDeviceProxyTest, ThePanelConfigurationGoesAsItsBytesThenTheNameAndAReset)
{
    // The length is given because of the embedded zero: 8 characters, the 3 bytes 00 FF 01, then 9
    // characters make 20. A push that treated the configuration as text would stop after 8.
    const std::string bytes ("<CONFIG>\0\xFF\x01</CONFIG>", 20);
    ProxyEventRecorder events (*proxy);

    EXPECT_TRUE (run (C_proxyCommandLoadControlConfig, { juce::var (panel (bytes).get()), "Lobby Desk" }));

    EXPECT_EQ (unit->pcData ("ControlPanelConfig.xml"), bytes);
    EXPECT_EQ (unit->receivedCommands(), (std::vector<unsigned> { PELORAND_CPU_PC_PANEL_CONFIG, PELORAND_CPU_RENAME, PELORAND_CPU_RESET }));
    EXPECT_EQ (unit->identityCopy()->deviceName, "Lobby Desk");

    juce::MemoryBlock cached;
    // The local copy must match byte for byte too, including the zero.
    ASSERT_TRUE (cacheFile().loadFileAsData (cached));
    EXPECT_EQ (std::string (static_cast<const char*> (cached.getData()), cached.getSize()), bytes);

    // Only the configuration bytes go to a control unit; the dropped protocol part is logged.
    EXPECT_EQ (logCount ("the generic protocol part is not sent to a control unit"), 1);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    // The "b" event arrives through the message queue, so it is counted only after pumping.
    pumpMessages();
    EXPECT_EQ (events.count ("b"), 1);
}

TEST_F (XVarnelControlDeviceProxyTest, TheFirstFailedStepEndsThePushWithReadyStatusTwo)
{
    struct Case
    {
        const char* name;
        std::string refused;   // the simulated unit's script key
        SimBehaviour behaviour;
        const char* logged;
        std::vector<unsigned> sent;
        // Whether the cache file exists afterwards. It does once the unit has taken the
        // configuration, even if the name or the reset then fails.
        bool cached;
    };

    // Each row logs a text of its own, since the log is not cleared between rows and each text is
    // expected exactly once.
    const std::vector<Case> cases {
        { "name refused", std::to_string (PELORAND_CPU_RENAME), SimBehaviour::result (0x86), "XVarnelControlDeviceProxy::xloadDevicePanelConfig: error setting device name!",
          { PELORAND_CPU_PC_PANEL_CONFIG, PELORAND_CPU_RENAME }, true },
        { "reset refused", std::to_string (PELORAND_CPU_RESET), SimBehaviour::result (0x86), "XVarnelControlDeviceProxy::xloadDevicePanelConfig: error remote reset device!",
          { PELORAND_CPU_PC_PANEL_CONFIG, PELORAND_CPU_RENAME, PELORAND_CPU_RESET }, true },
        { "configuration refused (last: the unit drops the connection)", "pc", SimBehaviour::closeConnection (10), "XVarnelControlDeviceProxy::xloadDevicePanelConfig: error updating device Panel Config!",
          { PELORAND_CPU_PC_PANEL_CONFIG }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Received commands, cache file and ready status outlive a row, so they are reset here;
        // otherwise a 2 or a file left by the previous row could pass for this one's result.
        unit->clearReceived();
        cacheFile().deleteFile();
        proxy->XsetProxyReadyStatus (0);
        unit->script (c.refused, c.behaviour);

        EXPECT_FALSE (run (C_proxyCommandLoadControlConfig, { juce::var (panel ("<CONFIG/>").get()), "Desk" }));
        // A request the connection lost may go again: each command counts once.
        auto commands = unit->receivedCommands();
        // Merges neighbouring repeats only: a configuration sent twice in a row counts as one,
        // while the order of different commands is still checked.
        commands.erase (std::unique (commands.begin(), commands.end()), commands.end());
        EXPECT_EQ (commands, c.sent);
        EXPECT_EQ (logCount (c.logged), 1) << logText();
        EXPECT_EQ (cacheFile().existsAsFile(), c.cached);
        EXPECT_EQ (proxy->XgetReadyStatus(), 2);
        // Puts the default behaviour back, so that the next row meets no refusal but its own.
        unit->script (c.refused, SimBehaviour {});
    }
}

TEST_F (XVarnelControlDeviceProxyTest, ARecordOfAnotherFamilyOrAnotherArgumentSendsNothing)
{
    // A Varnel record: the push is refused before anything is sent.
    auto varnel = std::make_unique<XVarnelDeviceID>();
    // ID and address are those of the simulated unit, so the record's type alone is the reason for
    // the refusal, and anything sent by mistake would show up at that unit.
    varnel->deviceID = unit->deviceID;
    varnel->deviceIPString = unit->address;
    XVarnelControlDeviceProxy misaddressed (varnel.release());

    EXPECT_FALSE (misaddressed.XperformRemoteCommand (C_proxyCommandLoadControlConfig, { juce::var (panel ("<CONFIG/>").get()), "Desk" }));
    EXPECT_EQ (logCount ("XVarnelControlDeviceProxy::xloadDevicePanelConfig: Invalid Device ID object"), 1);
    EXPECT_EQ (misaddressed.XgetReadyStatus(), 2);

    // Not a panel configuration: nothing at all, the ready status stays.
    EXPECT_FALSE (run (C_proxyCommandLoadControlConfig, { juce::var ("<CONFIG/>"), "Desk" }));
    // Unlike the wrong record above, which sets 2, a plain string in place of the configuration
    // object leaves the status at its initial 0.
    EXPECT_EQ (proxy->XgetReadyStatus(), 0);

    // Online and offline actions never reach the unit; three or four arguments answer false.
    EXPECT_TRUE (run (C_proxyCommandOnlineAction));
    // The online action sets the ready status by itself, without asking the unit.
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_TRUE (run (C_proxyCommandOfflineAction));
    EXPECT_FALSE (run (C_proxyCommandLoadControlConfig, { juce::var (panel ("<CONFIG/>").get()), "Desk", 1 }));
    EXPECT_FALSE (run (C_proxyCommandLoadControlConfig, { juce::var (panel ("<CONFIG/>").get()), "Desk", 1, 2 }));
    // Checked last, so that it covers every call above, including those of the misaddressed proxy.
    EXPECT_TRUE (unit->receivedCommands().empty());
}
}
