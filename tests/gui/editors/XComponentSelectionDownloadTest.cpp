#include "gui/editors/PaletteFixtures.h"

#include "services/HttpsTestSupport.h"
#include "services/XURLFetcher.h"
#include "services/XXMLUtility.h"

using namespace PaletteFixtures;

// A device driven by a Lua driver that is not installed: its palette leaf downloads the driver
// from a loopback HTTPS server with its own test authority on a double click.
class XComponentSelectionDownloadTest : public PaletteTest
{
protected:
    static constexpr juce::uint32 driverID = 1000;

    void SetUp() override
    {
        PaletteTest::SetUp();
        ASSERT_TRUE (certificates.ok);
        XURLFetcher::C_certificateAuthorityFile = certificates.ca.getFullPathName();
        served.createDirectory();
        server = std::make_unique<HttpsTestSupport::TestServer> (served, certificates.server, certificates.serverKey);
        ASSERT_TRUE (server->started && server->port > 0);

        auto& l = libraries();
        auto* driver = new XLuaDeviceDriverDefinition();
        driver->ID = driverID;
        driver->custom = false;
        l.luaDriverLibrary.xaddDefinition (driver);

        auto* device = addDefinition<XVarnelDeviceDefinition> (l.varnelDeviceLibrary, driverID, "Driven box", "Quelto", "");
        device->CTL_DRIVER_TYPE = 1;
        device->CTL_PCOL = (juce::int32) driverID;
    }

    void TearDown() override
    {
        XComponentSelectionPanel::XdeleteInstance();
        drainMessageQueue();
        server.reset();
        XURLFetcher::C_certificateAuthorityFile = {};
        PaletteTest::TearDown();
    }

    static XLuaDeviceDriverDefinition* driver()
    {
        return dynamic_cast<XLuaDeviceDriverDefinition*> (XDefinitionLibraryManager::C_Singleton.luaDriverLibrary.XgetDefinition (driverID));
    }

    /** Serves a file under the name; the driver downloads from there. */
    void serve (const juce::String& name, const juce::MemoryBlock& bytes, const juce::String& scheme = "https")
    {
        served.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
        driver()->DL_URL = scheme == "https" ? server->url (name) : "http://127.0.0.1:" + juce::String (server->port) + "/" + name;
    }

    /** The text of a driver file of this driver (or of another). */
    juce::String driverText (juce::uint32 id = driverID)
    {
        XLuaDeviceDriverDefinition written;
        written.ID = id;
        written.CTL_PCOL = (juce::int32) id;
        written.custom = false;
        written.VERSION = "7";
        written.description = "Driven box";
        written.category1 = "Quelto";
        written.category2 = {};
        const auto file = folder.child ("written.xml");
        XXMLUtility::XwriteDocument (file, QUELTO_XML_TYPE_LUA_DRIVER, [&] (juce::OutputStream* stream)
        {
            return XXMLUtility::XappendText (stream, "\n<LIBRARY>\n<DRIVER_DEF>")
                && written.XupdateXML (stream)
                && XXMLUtility::XappendText (stream, "\n</DRIVER_DEF>\n<INTERFACE/>\n</LIBRARY>\n");
        });
        return file.loadFileAsString();
    }

    /** The device's leaf in the system tree. */
    XTreeLeafItem* leaf()
    {
        std::function<XTreeLeafItem* (juce::TreeViewItem&)> find = [&] (juce::TreeViewItem& item) -> XTreeLeafItem*
        {
            if (auto* l = dynamic_cast<XTreeLeafItem*> (&item))
                if (auto* d = dynamic_cast<XVarnelDeviceDefinition*> (static_cast<XObjectDefinition*> (l->payload)); d != nullptr && d->CTL_PCOL == (juce::int32) driverID)
                    return l;

            for (int i = 0; i < item.getNumSubItems(); ++i)
                if (auto* found = find (*item.getSubItem (i)))
                    return found;

            return nullptr;
        };

        return find (*palette().devicesBranch);
    }

    juce::String look (XTreeLeafItem* item)
    {
        return item->name + (item->draggable ? " drag" : " still") + (item->doubleClickEnabled ? " dblclick " : " ") + juce::String (item->tooltipRow);
    }

    void doubleClick (XTreeLeafItem* item)
    {
        palette().loader->pauseMs = 10;
        item->itemDoubleClicked (mouseEvent (palette().treeView, {}, leftButton, {}));
    }

    /** Waits for the palette's loader to finish and its completions to be handled. */
    bool finish()
    {
        palette().loader->waitForThreadToExit (20000);
        return pumpUntil ([] { return ! driver()->downloadRequested; }, 10000);
    }

    juce::File served { folder.child ("served") };
    HttpsTestSupport::TestCertificates certificates { HttpsTestSupport::makeFolder (folder.child ("certificates")) };
    std::unique_ptr<HttpsTestSupport::TestServer> server;
};

TEST_F (XComponentSelectionDownloadTest, TheLeafFollowsTheDriverFromMissingToInstalled)
{
    // Only the driver's own file is taken from its archive: another driver's cache stays.
    const juce::File otherCache (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (1001));
    serve ("driver.zip", HttpsTestSupport::zipOf ({ { "Lua_1000.xml", driverText() }, { "Lua_1001.xml", "not this driver" } }));
    auto* item = leaf();
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (look (item), "Driven box - Not Installed Yet. still dblclick 211");

    doubleClick (item);
    EXPECT_TRUE (driver()->downloadRequested);

    // A second double click while the download runs asks nothing more.
    doubleClick (item);
    EXPECT_EQ (palette().waitingLeaves.size(), 1);

    ASSERT_TRUE (finish());
    EXPECT_TRUE (driver()->cached);
    EXPECT_EQ (driver()->VERSION, "7");
    // The device comes back from the driver file with the driver's own description.
    auto* device = dynamic_cast<XVarnelDeviceDefinition*> (static_cast<XObjectDefinition*> (item->payload));
    EXPECT_EQ (look (item), device->description + " drag 9");
    EXPECT_TRUE (palette().waitingLeaves.isEmpty());
    EXPECT_FALSE (otherCache.exists());
}

TEST_F (XComponentSelectionDownloadTest, AFailedOrRefusedDownloadLeavesTheDriverMissingAndTheLeafReady)
{
    struct Case { const char* name; std::function<void()> prepare; };
    const Case cases[] = {
        { "not found", [this] { driver()->DL_URL = server->url ("missing.zip"); } },
        { "no zip", [this] { serve ("broken.zip", juce::MemoryBlock ("not a zip at all", 16)); } },
        { "entry outside the cache", [this] { serve ("escaping.zip", HttpsTestSupport::zipOf ("../Lua_1000.xml", driverText())); } },
        { "another driver's file only", [this] { serve ("other.zip", HttpsTestSupport::zipOf ("Lua_1001.xml", driverText (1001))); } },
        { "its file defining another driver", [this] { serve ("wrong.zip", HttpsTestSupport::zipOf ("Lua_1000.xml", driverText (1001))); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.prepare();
        auto* item = leaf();
        doubleClick (item);
        ASSERT_TRUE (driver()->downloadRequested);
        ASSERT_TRUE (finish());
        EXPECT_FALSE (driver()->cached);
        EXPECT_EQ (look (item), "Driven box - Not Installed Yet. still dblclick 211");
        EXPECT_FALSE (folder.child ("Lua_1000.xml").exists());
        EXPECT_FALSE (juce::File (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID)).exists());
        EXPECT_FALSE (juce::File (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (1001)).exists());
    }

    // Plain HTTP is never asked for.
    clearLog();
    serve ("driver.zip", HttpsTestSupport::zipOf ("Lua_1000.xml", driverText()), "http");
    doubleClick (leaf());
    EXPECT_FALSE (driver()->downloadRequested);
    EXPECT_FALSE (palette().loader->isThreadRunning());
    EXPECT_EQ (countLog ("Driver 1000 not downloaded, its address is not an HTTPS address: http://"), 1);
    EXPECT_TRUE (palette().waitingLeaves.isEmpty());
}

TEST_F (XComponentSelectionDownloadTest, ADownloadThatOutlivesItsLeafOrItsPaletteStillFinishesTheDriver)
{
    serve ("driver.zip", HttpsTestSupport::zipOf ("Lua_1000.xml", driverText()));

    // The system trees are rebuilt while the download runs: the leaf it waited for is gone.
    doubleClick (leaf());
    palette().XreConstructDeviceTree (false);
    EXPECT_TRUE (palette().waitingLeaves.isEmpty());
    ASSERT_TRUE (finish());
    EXPECT_TRUE (driver()->cached);

    // The palette goes while its loader works: the driver is finished all the same, installed
    // when its file arrived; nothing reaches the palette any more.
    const juce::File cache (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID));
    cache.deleteFile();
    driver()->XupdateDriverDefinitionStatus();
    palette().XreConstructDeviceTree (false);
    doubleClick (leaf());
    ASSERT_TRUE (driver()->downloadRequested);
    XComponentSelectionPanel::XdeleteInstance();
    EXPECT_FALSE (driver()->downloadRequested);
    EXPECT_EQ (driver()->cached, cache.existsAsFile());
    drainMessageQueue();
    EXPECT_FALSE (driver()->downloadRequested);
}
