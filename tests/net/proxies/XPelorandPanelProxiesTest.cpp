#include "model/devices/XPelorandPanelDevices.h"
#include "net/proxies/PelorandPanelProxyFixture.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "support/TestGui.h"

using namespace PelorandPanelProxySupport;

//==============================================================================
/** A mini panel's configuration (command 18) as the project push hands it over. */
struct MiniPanelDesign
{
    XPelorandMiniPanelConfig::Ptr config { new XPelorandMiniPanelConfig() };
    XDSPQueltoSchematic::Ptr schematic { new XDSPQueltoSchematic() };

    MiniPanelDesign (juce::uint32 configBytes, const std::string& schematicText, char fill = 'c')
    {
        std::memset (config->buffer, fill, configBytes);
        config->usedLength = configBytes;
        config->XgenerateHash();
        std::memcpy (schematic->XcreateSchematicBuffer ((juce::uint32) schematicText.size()), schematicText.data(), schematicText.size());
        schematic->XgenerateHash();
    }

    juce::Array<juce::var> arguments (const juce::String& name, bool force) const
    {
        return { juce::var (config.get()), juce::var (schematic.get()), juce::var (name), juce::var (force) };
    }

    /** The bytes that travel: the data and the fill up to whole kilobytes. */
    std::string sent() const { return bytesOf (config->buffer, config->XgetHashedLength()); }
};

class XPelorandMiniDeviceProxyTest : public PelorandPanelProxyFixture<XPelorandMiniDeviceProxy>
{
protected:
    bool load (const MiniPanelDesign& design, bool force, const juce::String& name = "Wall")
    {
        return proxy->XperformRemoteCommand (C_proxyCommandLoadMiniPanelConfig, design.arguments (name, force));
    }

    const std::string schematicText { "<SCHEMATIC NAME=\"wall\"/>" };
};

TEST_F (XPelorandMiniDeviceProxyTest, AConfigurationIsSentInWholeKilobytesReadBackCachedAndTheUnitRestarted)
{
    // 1,000 bytes travel as 1,024: the 24 after the data are the buffer's fill.
    const MiniPanelDesign design (1000, schematicText);
    ProxyEventRecorder events (*proxy);

    ASSERT_TRUE (load (design, true));
    pumpMessages();

    EXPECT_EQ (foldRepeats (unit->receivedCommands()),
               (std::vector<unsigned> { 18, 26, 57, 51, 59, 28, 30, 32, 18, 26, 17, 25, 58, 52, 60, 27, 29, 31, 11, 1 }));
    const auto sent = unit->blob (SimPelorandUnit::Blob::miniPanel);
    ASSERT_EQ (sent.size(), 1024u);
    EXPECT_EQ (sent, design.sent());
    EXPECT_EQ (sent.substr (1000), std::string (24, '\xFF'));
    EXPECT_EQ (unit->netlistInfo().size, 1024u);
    EXPECT_EQ (unit->netlistInfo().hash, SimPelorandUnit::md5 (sent));
    EXPECT_EQ (unit->blob (SimPelorandUnit::Blob::schematic), schematicText);
    EXPECT_EQ (unit->schematicInfo().hash, SimPelorandUnit::md5 (schematicText));
    EXPECT_EQ (unit->identityCopy()->deviceName, "Wall");

    // The proxy's images, cache files and record hold what the panel holds.
    {
        const juce::ScopedLock sl (proxy->XgetImageLock());
        EXPECT_EQ (bytesOf (proxy->XgetMiniPanelConfigImage().buffer, 1024), sent);
        EXPECT_EQ (bytesOf (proxy->XgetSchematicImage().XgetBuffer(), proxy->XgetSchematicImage().XgetBufferSize()), schematicText);
    }

    EXPECT_EQ (fileText (cacheFile ("_MiniPanel.dat")), sent);
    EXPECT_EQ (fileText (cacheFile ("_Schematic.xml")), schematicText);
    auto kept = record();
    EXPECT_EQ (kept->netlistSize, 1024u);
    EXPECT_EQ (kept->netlistHash.toStdString(), SimPelorandUnit::md5 (sent));
    EXPECT_EQ (kept->schematicSize, (juce::uint32) schematicText.size());
    EXPECT_EQ (kept->schematicHash.toStdString(), SimPelorandUnit::md5 (schematicText));
    EXPECT_EQ (events.count ("i"), 1);
    EXPECT_FALSE (proxy->XisMultiStepBusy());
    EXPECT_EQ (proxy->XgetReadyStatus(), 0);   // the load leaves readiness alone

    // The reset went by TCP only.
    for (auto& r : unit->received())
        if (r.frame.command == 1)
        {
            EXPECT_TRUE (r.tcp);
        }
}

TEST_F (XPelorandMiniDeviceProxyTest, WithoutForceOnlyADifferentPanelIsLoaded)
{
    const MiniPanelDesign design (2048, schematicText);
    ASSERT_TRUE (load (design, true));
    unit->clearReceived();

    // The same configuration and schematic: the two info requests and nothing else.
    ASSERT_TRUE (load (design, false, "Other"));
    EXPECT_EQ (unit->receivedCommands(), (std::vector<unsigned> { 17, 25 }));
    EXPECT_EQ (unit->identityCopy()->deviceName, "Wall");

    // Another configuration goes over after the same two questions.
    unit->clearReceived();
    const MiniPanelDesign other (2048, schematicText, 'd');
    ASSERT_TRUE (load (other, false, "Other"));
    const auto commands = foldRepeats (unit->receivedCommands());
    EXPECT_EQ (std::vector<unsigned> (commands.begin(), commands.begin() + 4), (std::vector<unsigned> { 17, 25, 18, 26 }));
    EXPECT_EQ (unit->blob (SimPelorandUnit::Blob::miniPanel), other.sent());
    EXPECT_EQ (unit->identityCopy()->deviceName, "Other");
}

TEST_F (XPelorandMiniDeviceProxyTest, FailuresAreLoggedEndThePlanAndKeepCacheAndRecord)
{
    const MiniPanelDesign design (1000, schematicText);

    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        const char* log;
        bool cached;        // the failure came after the cache files were written
        bool renamed;
    };

    const Case cases[] = {
        { "transfer refused", [this] { unit->script (57, SimBehaviour::result (5)); },
          "XPelorandMiniDeviceProxy::xloadDeviceMiniPanelConfig: error updating device Panel Config!", false, false },
        { "read back differs", [this] { unit->damageReads ({ SimPelorandUnit::Blob::miniPanel }); },
          "XPelorandMiniDeviceProxy::xloadDeviceMiniPanelConfig: error reading device Panel Config!", false, false },
        { "rename refused", [this] { unit->script (11, SimBehaviour::result (5)); },
          "XPelorandMiniDeviceProxy::xloadDeviceMiniPanelConfig: error setting device name!", true, false },
        { "reset refused", [this] { unit->script (1, SimBehaviour::result (5)); },
          "XPelorandMiniDeviceProxy::xloadDeviceMiniPanelConfig: error remote reset device!", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        cacheFile ("_MiniPanel.dat").deleteFile();
        proxy.reset (new XPelorandMiniDeviceProxy (unit->identityCopy().release()));
        proxy->XobjectInitialize();
        unit->clearReceived();
        c.arrange();

        EXPECT_FALSE (load (design, true));
        unit->damageReads ({});
        EXPECT_EQ (logCount (c.log), 1);
        EXPECT_FALSE (proxy->XisMultiStepBusy());
        EXPECT_EQ (cacheFile ("_MiniPanel.dat").existsAsFile(), c.cached);
        EXPECT_EQ (record()->netlistSize, c.cached ? 1024u : 0u);
        EXPECT_EQ (hasCommand (unit->receivedCommands(), 11), c.cached);
        EXPECT_EQ (hasCommand (unit->receivedCommands(), 1), c.renamed);
    }

    // Arguments of the wrong kind send nothing.
    unit->clearReceived();
    EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandLoadMiniPanelConfig,
                                                { juce::var (design.schematic.get()), juce::var (design.config.get()), "Wall", true }));
    EXPECT_TRUE (unit->received().empty());
}

TEST_F (XPelorandMiniDeviceProxyTest, TheReadBackNeverReadsMoreThanTheImageHolds)
{
    unit->setBlob (SimPelorandUnit::Blob::miniPanel, std::string (16384, 'x'));
    unit->setBlob (SimPelorandUnit::Blob::schematic, schematicText);
    unit->setInfo (SimPelorandUnit::Blob::schematic, { (unsigned long) schematicText.size(), SimPelorandUnit::md5 (schematicText) });

    // The largest configuration the image takes is read; one byte more is refused unread.
    unit->setInfo (SimPelorandUnit::Blob::netlist, { 15360, "h" });
    EXPECT_TRUE (proxy->xcheckMiniDeviceOnlineAction (false, false));

    unit->clearReceived();
    unit->setInfo (SimPelorandUnit::Blob::netlist, { 15361, "h" });
    EXPECT_FALSE (proxy->xcheckMiniDeviceOnlineAction (false, false));
    EXPECT_FALSE (hasCommand (unit->receivedCommands(), 58));
    EXPECT_EQ (logCount ("XPelorandMiniDeviceProxy::xcheckMiniDeviceOnlineAction: device reports a config of 15361 bytes"), 1);

    // A schematic no transfer carries is refused before anything is allocated for it.
    unit->clearReceived();
    unit->setInfo (SimPelorandUnit::Blob::netlist, { 15360, "h" });
    unit->setInfo (SimPelorandUnit::Blob::schematic, { 0xFFFFFFFEul, SimPelorandUnit::md5 (schematicText) });
    EXPECT_FALSE (proxy->xcheckMiniDeviceOnlineAction (false, false));
    EXPECT_FALSE (hasCommand (unit->receivedCommands(), 27));
    EXPECT_EQ (logCount ("XPelorandMiniDeviceProxy::xcheckMiniDeviceOnlineAction: device reports a schematic of 4294967294 bytes, "
                         "more than the 33553920 a read-back carries; not read"), 1);

    // A unit without a configuration is not ready.
    unit->setInfo (SimPelorandUnit::Blob::netlist, { 0xFFFFFFFFul, {} });
    EXPECT_FALSE (proxy->xcheckMiniDeviceOnlineAction (false, false));
    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
}

TEST_F (XPelorandMiniDeviceProxyTest, TheCachedConfigurationIsCheckedAgainstTheRecordAndTheOnlineActionStaysLocal)
{
    const auto mismatch = "XPelorandMiniDeviceProxy::XPelorandMiniDeviceProxy: panel mini local cache and hash mismatch";
    const std::string cached (2048, 'k');
    const auto cachedHash = SimPelorandUnit::md5 (cached);

    struct Case { const char* what; std::string file; std::string recordHash; int mismatches; };
    const Case cases[] = {
        { "matching cache", cached, cachedHash, 0 },
        { "another hash", cached, "0123", 1 },
        { "too large", std::string (15361, 'k'), cachedHash, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (cacheFile ("_MiniPanel.dat").replaceWithData (c.file.data(), c.file.size()));
        auto identity = unit->identityCopy();
        identity->netlistHash = c.recordHash;
        const int before = logCount (mismatch);
        XPelorandMiniDeviceProxy fresh (identity.release());

        EXPECT_EQ (logCount (mismatch) - before, c.mismatches);
        EXPECT_EQ (dynamic_cast<XPelorandDeviceID*> (fresh.XgetDeviceIDSnapshot().get())->netlistHash, juce::String (c.recordHash));

        if (c.mismatches == 0)
        {
            EXPECT_EQ (bytesOf (fresh.XgetMiniPanelConfigImage().buffer, 2048), cached);
        }
    }

    EXPECT_EQ (logCount ("XPelorandMiniPanelConfig->XloadFromCacheFile: cache file size too large"), 1);

    // Coming online makes the panel ready without a word to it.
    unit->clearReceived();
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandOnlineAction, {}));
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandOfflineAction, {}));
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_TRUE (unit->received().empty());
}

//==============================================================================
/** PC and touch panels (command 17): the same load under their own file name and log texts. */
template <typename Proxy>
class XPelorandPanelLoadTest : public PelorandPanelProxyFixture<Proxy>
{
protected:
    static const char* fileName() { return std::is_same_v<Proxy, XPelorandPCDeviceProxy> ? "PCPanel.xml" : "TouchPanel.xml"; }
    static juce::String className() { return std::is_same_v<Proxy, XPelorandPCDeviceProxy> ? "XPelorandPCDeviceProxy" : "XPelorandTouchDeviceProxy"; }

    void SetUp() override
    {
        PelorandPanelProxyFixture<Proxy>::SetUp();
        const std::string xml ("<PANEL NAME=\"desk\"/>");
        std::memcpy (config->XcreatePanelConfigBuffer ((juce::uint32) xml.size()), xml.data(), xml.size());
        config->deviceID = this->unit->deviceID;
        first.append ("\x89PNG-one", 8);
        third.append ("\x89PNG-three", 10);
        images->XsetNextImage (&first);
        images->XsetNextImage (nullptr);
        images->XsetNextImage (&third);
    }

    juce::Array<juce::var> arguments (const juce::String& name = "Desk")
    {
        return { juce::var (config.get()), juce::var (images.get()), juce::var (name) };
    }

    XPelorandPanelConfig::Ptr config { new XPelorandPanelConfig() };
    XPelorandPanelImageConfig::Ptr images { new XPelorandPanelImageConfig() };
    juce::MemoryBlock first, third;
};

using PanelProxyKinds = ::testing::Types<XPelorandPCDeviceProxy, XPelorandTouchDeviceProxy>;
TYPED_TEST_SUITE (XPelorandPanelLoadTest, PanelProxyKinds);

TYPED_TEST (XPelorandPanelLoadTest, TheConfigurationAndEachPresentImageGoOverThenNameAndRestart)
{
    auto& unit = *this->unit;
    auto& proxy = *this->proxy;
    ProxyEventRecorder events (proxy);

    // Held at the configuration file: the plan counts it and all three image places.
    unit.script ("pc", SimBehaviour::holdUntilReleased());
    ASSERT_TRUE (proxy.XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandLoadPanelConfig, this->arguments()));
    ASSERT_TRUE (waitUntil ([&] { return unit.heldCount() == 1; }));
    EXPECT_TRUE (proxy.XisMultiStepBusy());
    EXPECT_EQ (proxy.XgetStepTotal(), 4);
    unit.release();
    ASSERT_TRUE (pumpUntil ([&] { return proxy.XgetReadyStatus() == 1; }));
    pumpMessages();

    const auto& xml = this->config->XgetConfig();
    EXPECT_EQ (unit.pcData (this->fileName()), bytesOf (xml.getData(), xml.getSize()));
    EXPECT_EQ (unit.pcData ("PanelImage_1"), std::string ("\x89PNG-one", 8));
    EXPECT_EQ (unit.pcData ("PanelImage_2"), "");
    EXPECT_EQ (unit.pcData ("PanelImage_3"), std::string ("\x89PNG-three", 10));
    EXPECT_EQ (unit.identityCopy()->deviceName, "Desk");
    EXPECT_EQ (fileText (this->cacheFile ("_Panel.xml")), bytesOf (xml.getData(), xml.getSize()));

    const auto commands = unit.receivedCommands();
    ASSERT_GE (commands.size(), 2u);
    EXPECT_EQ (std::vector<unsigned> (commands.end() - 2, commands.end()), (std::vector<unsigned> { 11, 1 }));
    EXPECT_FALSE (proxy.XisMultiStepBusy());
    EXPECT_EQ (events.count ("b"), 1);

    // No images: the configuration alone, then name and restart.
    unit.clearReceived();
    XPelorandPanelImageConfig::Ptr none (new XPelorandPanelImageConfig());
    EXPECT_TRUE (proxy.XperformRemoteCommand (C_proxyCommandLoadPanelConfig, { juce::var (this->config.get()), juce::var (none.get()), "Desk" }));
    EXPECT_EQ (unit.receivedCommands().size(), 3u);
}

TYPED_TEST (XPelorandPanelLoadTest, AFailedStepLeavesTheUnitNotReadyAndWrongArgumentsLeaveItAlone)
{
    auto& unit = *this->unit;
    auto& proxy = *this->proxy;
    const auto name = this->className();

    struct Case { const char* what; SimBehaviour behaviour; std::string key; juce::String log; bool cached; bool reset; };
    const Case cases[] = {
        { "configuration refused", SimBehaviour::result (5), "pc", name + "::xloadDevicePanelConfig: error updating device Panel Config!", false, false },
        { "image refused", SimBehaviour::result (5).afterRequests (1), "pc", name + "->xloadDevicePanelConfig: error loading image to device!", true, false },
        { "rename refused", SimBehaviour::result (5), "11", name + "::xloadDevicePanelConfig: error setting device name!", true, false },
        { "restart refused", SimBehaviour::result (5), "1", name + "::xloadDevicePanelConfig: error remote reset device!", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        this->cacheFile ("_Panel.xml").deleteFile();
        unit.clearReceived();
        proxy.XsetProxyReadyStatus (1);
        unit.script (c.key, c.behaviour);

        EXPECT_FALSE (proxy.XperformRemoteCommand (C_proxyCommandLoadPanelConfig, this->arguments()));
        EXPECT_EQ (proxy.XgetReadyStatus(), 2);
        EXPECT_EQ (this->logCount (c.log), 1);
        EXPECT_FALSE (proxy.XisMultiStepBusy());
        EXPECT_EQ (this->cacheFile ("_Panel.xml").existsAsFile(), c.cached);
        EXPECT_EQ (hasCommand (unit.receivedCommands(), 1), c.reset);
    }

    // An image list of another kind: nothing sent, readiness untouched.
    unit.clearReceived();
    proxy.XsetProxyReadyStatus (1);
    EXPECT_FALSE (proxy.XperformRemoteCommand (C_proxyCommandLoadPanelConfig,
                                               { juce::var (this->config.get()), juce::var (this->config.get()), "Desk" }));
    EXPECT_TRUE (unit.received().empty());
    EXPECT_EQ (proxy.XgetReadyStatus(), 1);

    // Coming online talks to nobody.
    EXPECT_TRUE (proxy.XperformRemoteCommand (C_proxyCommandOnlineAction, {}));
    EXPECT_TRUE (unit.received().empty());
}

//==============================================================================
TEST_F (XPelorandMiniDeviceProxyTest, AProjectPushReachesThePanelThroughItsProxy)
{
    XPelorandMiniPhysicalDevice physical (proxy.get());
    const MiniPanelDesign design (3000, schematicText);
    juce::Array<XPhysicalDevice*> units;
    juce::String message;

    ASSERT_TRUE (XPelorandMiniDevice::XgenericPushProjectToPhysicalDevice ("Wall 1", &physical, design.config.get(), design.schematic.get(),
                                                                         units, message)) << message;
    ASSERT_TRUE (pumpUntil ([&] { return hasCommand (unit->receivedCommands(), 1); }));
    EXPECT_EQ (unit->blob (SimPelorandUnit::Blob::miniPanel), design.sent());
    EXPECT_EQ (unit->blob (SimPelorandUnit::Blob::schematic), schematicText);
    EXPECT_EQ (unit->identityCopy()->deviceName, "Wall 1");
}

TYPED_TEST (XPelorandPanelLoadTest, AProjectPushReachesThePanelThroughItsProxy)
{
    using Physical = std::conditional_t<std::is_same_v<TypeParam, XPelorandPCDeviceProxy>, XPelorandPCPhysicalDevice, XPelorandTouchPhysicalDevice>;
    Physical physical (this->proxy.get());
    juce::Array<XPhysicalDevice*> units;
    juce::String message;

    const bool started = std::is_same_v<TypeParam, XPelorandPCDeviceProxy>
        ? XPelorandPCDevice::XgenericPushProjectToPhysicalDevice ("Foyer", &physical, this->config.get(), this->images.get(), units, message)
        : XPelorandTouchDevice::XgenericPushProjectToPhysicalDevice ("Foyer", &physical, this->config.get(), this->images.get(), units, message);

    ASSERT_TRUE (started) << message;
    ASSERT_TRUE (pumpUntil ([&] { return this->proxy->XgetReadyStatus() == 1; }));
    const auto& xml = this->config->XgetConfig();
    EXPECT_EQ (this->unit->pcData (this->fileName()), bytesOf (xml.getData(), xml.getSize()));
    EXPECT_EQ (this->unit->pcData ("PanelImage_3"), std::string ("\x89PNG-three", 10));
    EXPECT_EQ (this->unit->identityCopy()->deviceName, "Foyer");
}
