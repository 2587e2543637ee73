#include "dialogs/XZidadidNewSWDetectedDialog.h"
#include "services/XDeviceFirmwareInfo.h"
#include "services/XSoftwareLoader.h"
#include "services/XURLFetcher.h"
#include "services/XURLFileLoader.h"
#include "services/XVersionChecker.h"
#include "services/HttpsTestSupport.h"
#include "services/ServicesTestSupport.h"

#include <mutex>
#include <tuple>
#include <vector>

namespace XDownloadsTestSupport
{
    struct RecordingListener : public XVersionCheckerListener, public XURLFileLoaderListener, public XSoftwareLoaderListener
    {
        void XsoftwareVersionModifiedHandler (bool softwareNew, bool firmwareChanged, juce::String& version, juce::String& help,
                                              juce::String& url, juce::String& note) override
        {
            const std::lock_guard<std::mutex> l (mutex);
            calls.add ("software " + juce::String ((int) softwareNew) + juce::String ((int) firmwareChanged) + " " + version
                       + " " + help + " " + url + " " + note);
        }

        void XluaDriverModifiedHandler (juce::String& note) override
        {
            const std::lock_guard<std::mutex> l (mutex);
            calls.add ("lua " + note);
        }

        void XfileDownloadCompleted (juce::String name, bool ok) override
        {
            const std::lock_guard<std::mutex> l (mutex);
            calls.add (juce::File (name).getFileName() + (ok ? " ok" : " failed"));
        }

        void XsoftwareDownloadCompleted (bool ok) override
        {
            const std::lock_guard<std::mutex> l (mutex);
            calls.add (ok ? "release ok" : "release failed");
        }

        juce::StringArray snapshot()
        {
            const std::lock_guard<std::mutex> l (mutex);
            return calls;
        }

        /** Waits until the given number of calls arrived (or a few seconds passed). */
        juce::StringArray waitFor (int count)
        {
            for (int i = 0; i < 1200 && snapshot().size() < count; ++i)
                juce::Thread::sleep (25);

            return snapshot();
        }

        std::mutex mutex;
        juce::StringArray calls;
    };

}

using namespace HttpsTestSupport;
using namespace XDownloadsTestSupport;

class XDownloadsTest : public HttpsServerFixture
{
protected:
    void SetUp() override
    {
        HttpsServerFixture::SetUp();

        for (auto* urls : { XOem::C_oemZidadidVersionCheckURL, XOem::C_oemZidadidFirmwareDetailURL,
                            XOem::C_oemZidadidTemplateDetailURL, XOem::C_oemZidadidLuaDriverDetailURL })
            saved.add (urls[QUELTO_OEM_ZYB]);

        XOem::C_oemZidadidVersionCheckURL[QUELTO_OEM_ZYB] = juce::URL (server->url ("version.xml"));
        XOem::C_oemZidadidFirmwareDetailURL[QUELTO_OEM_ZYB] = juce::URL (server->url ("firmware.xml"));
        XOem::C_oemZidadidTemplateDetailURL[QUELTO_OEM_ZYB] = juce::URL (server->url ("templates.xml"));
        XOem::C_oemZidadidLuaDriverDetailURL[QUELTO_OEM_ZYB] = juce::URL (server->url ("drivers.xml"));
    }

    void TearDown() override
    {
        XOem::C_oemZidadidVersionCheckURL[QUELTO_OEM_ZYB] = saved[0];
        XOem::C_oemZidadidFirmwareDetailURL[QUELTO_OEM_ZYB] = saved[1];
        XOem::C_oemZidadidTemplateDetailURL[QUELTO_OEM_ZYB] = saved[2];
        XOem::C_oemZidadidLuaDriverDetailURL[QUELTO_OEM_ZYB] = saved[3];
        XDeviceFirmwareInfo::XcleanupList();
        XDSPDesignInfo::XcleanupList();
        HttpsServerFixture::TearDown();
    }

    /** Driver entries (local file name in the cache folder, address, whether to unpack there)
        fetched by a fresh loader; the listener's calls, sorted. */
    juce::StringArray loadDrivers (const std::vector<std::tuple<juce::String, juce::String, bool>>& entries)
    {
        cache.createDirectory();
        RecordingListener listener;
        XURLFileLoader loader;
        loader.pauseMs = 10;
        loader.XaddDownloadListener (&listener);

        for (const auto& [name, url, unzip] : entries)
            EXPECT_TRUE (loader.XaddFileToLoader (cache.getChildFile (name).getFullPathName(), unzip ? cache.getFullPathName() : juce::String(),
                                                  url, unzip, XArchiveKind::driver));

        loader.XstartLoader();
        auto calls = listener.waitFor ((int) entries.size());
        calls.sort (false);
        EXPECT_TRUE (loader.waitForThreadToExit (30000));
        loader.XremoveDownloadListener (&listener);
        return calls;
    }

    void serveVersions (const juce::String& software, const juce::String& firmware, const juce::String& templates, const juce::String& lua)
    {
        serve ("version.xml", "<VARNEL_ZIDADID_VERSION ZIDADID_SOFTWARE_VERSION=\"" + software + "\" FIRMWARE_FILE_VERSION=\"" + firmware
                              + "\" DESIGN_TEMPLATE_VERSION=\"" + templates + "\" LUA_DRIVER_LIST_VERSION=\"" + lua
                              + "\" HELP_FILE_VERSION=\"h7\" MAC_SOFTWARE_URL=\"https://dl/new.zip\"><NOTE TEXT=\"One.\"/><note TEXT=\"Two.\"/></VARNEL_ZIDADID_VERSION>");
    }

    void runChecker (RecordingListener& listener)
    {
        XVersionChecker checker;
        checker.listeners.add (&listener);
        checker.startThread();
        ASSERT_TRUE (checker.waitForThreadToExit (30000));
        checker.XshutDown (&listener);
    }

    juce::File cache { folder.child ("cache") };
    juce::Array<juce::URL> saved;
};

TEST_F (XDownloadsTest, VersionCheckerStoresChangedListsAndReports)
{
    serveVersions ("4.12.0", "F2", "T2", "L2");
    // The escaping name is unique to this run, so nothing else on the machine can make it exist.
    const auto escapeName = folder.get().getFileName() + "-escaped";
    serve ("firmware.xml", "<FIRMWARE_LIST FIRMWARE_FILE_VERSION=\"F2\"><FIRMWARE NAME=\"Amp\" OEM=\"ZYB\" BOOT_ID=\"0x104\">"
                           "<VERSION FW_VERSION=\"1\" FW_FILE=\"../../" + escapeName + "\"/><VERSION FW_VERSION=\"2\" FW_FILE=\"amp.bin\"/></FIRMWARE></FIRMWARE_LIST>");
    serve ("templates.xml", "<ROOT><DESIGN_LIST DESIGN_TEMPLATE_VERSION=\"T2\"><DESIGN NAME=\"A\" DESIGN_CACHE_LOCATION=\"a\" IMAGE_CACHE_LOCATION=\"a.png\"/></DESIGN_LIST></ROOT>");
    serve ("drivers.xml", "<LUA_DRIVER_LIST DRIVER_FILE_VERSION=\"L2\" LUA_DRIVER_NOTE=\"New drivers\"/>");

    RecordingListener listener;
    runChecker (listener);

    EXPECT_EQ (listener.snapshot().joinIntoString ("|"), "lua New drivers|software 11 4.12.0 h7 https://dl/new.zip One.Two.");
    EXPECT_EQ (folder.child ("QueltoDarevivoVersion.xml").loadFileAsString(), served.getChildFile ("version.xml").loadFileAsString());
    EXPECT_EQ (folder.child ("FirmwareVersion.xml").loadFileAsString(), served.getChildFile ("firmware.xml").loadFileAsString());
    EXPECT_TRUE (folder.child ("DSPTemplateList.xml").existsAsFile());
    EXPECT_TRUE (folder.child ("LuaOfficalDriver.xml").existsAsFile());
    EXPECT_EQ (settings().firmwareListVersion, "F2");
    EXPECT_EQ (settings().designListVersion, "T2");

    // The list path that would leave the firmware cache is confined: that version is skipped.
    const auto amp = XDeviceFirmwareInfo::XgetFirmwareList (0x104);
    ASSERT_NE (amp, nullptr);
    ASSERT_EQ (amp->versions.size(), 1);
    EXPECT_EQ (amp->versions[0]->firmwareVersion, "2");
    EXPECT_FALSE (folder.get().getParentDirectory().getChildFile (escapeName).exists());
}

TEST_F (XDownloadsTest, EqualVersionsReportNothingAndFailedFetchesAreNotChanges)
{
    serveVersions ("4.11.2", "F1", "T1", "L1");
    settings().firmwareListVersion = "F1";
    settings().designListVersion = "T1";
    settings().luaDriverListVersion = "L1";

    RecordingListener listener;
    runChecker (listener);
    EXPECT_TRUE (listener.snapshot().isEmpty());
    EXPECT_FALSE (folder.child ("FirmwareVersion.xml").exists());
    const auto storedTime = folder.child ("QueltoDarevivoVersion.xml").getLastModificationTime();

    // A newer firmware list is announced but cannot be fetched: the old list stays, nothing is
    // reported as changed, and the stored software list (unchanged) is not rewritten.
    folder.child ("FirmwareVersion.xml").replaceWithText ("<FIRMWARE_LIST FIRMWARE_FILE_VERSION=\"F1\"/>");
    settings().firmwareListVersion = "F0";
    juce::Thread::sleep (20);
    runChecker (listener);
    EXPECT_TRUE (listener.snapshot().isEmpty());
    EXPECT_EQ (folder.child ("FirmwareVersion.xml").loadFileAsString(), "<FIRMWARE_LIST FIRMWARE_FILE_VERSION=\"F1\"/>");
    EXPECT_EQ (folder.child ("QueltoDarevivoVersion.xml").getLastModificationTime(), storedTime);
    EXPECT_TRUE (logText().contains ("XVersionChecker::run: Cannot obtain firmware detail version XML file form web site. Skipping check!"));

    // A page without the marker stops the pass with one line.
    serve ("version.xml", "<html>maintenance</html>");
    runChecker (listener);
    EXPECT_TRUE (logText().contains ("*ERROR  * XVersionChecker::run: Cannot obtain software version XML file form web site. Skipping check!"));
    EXPECT_TRUE (listener.snapshot().isEmpty());
}

TEST_F (XDownloadsTest, UntrustedServersAndOtherSchemesAreRefused)
{
    serve ("version.xml", "<VARNEL_ZIDADID_VERSION/>");
    juce::MemoryBlock body;
    ASSERT_TRUE (XURLFetcher::XfetchURL (juce::URL (server->url ("version.xml")), body));
    EXPECT_EQ (body.toString(), "<VARNEL_ZIDADID_VERSION/>");

    TestServer impostor (served, certificates.untrusted, certificates.untrustedKey);
    ASSERT_TRUE (impostor.started);
    EXPECT_FALSE (XURLFetcher::XfetchURL (juce::URL (impostor.url ("version.xml")), body));
    EXPECT_EQ (body.getSize(), 0u);
    EXPECT_TRUE (logText().contains ("XURLFetcher->XfetchURL: " + impostor.url ("version.xml")));

    EXPECT_FALSE (XURLFetcher::XfetchURL (juce::URL ("file:///etc/hostname"), body));
    EXPECT_FALSE (XURLFetcher::XfetchURL (juce::URL (server->url ("missing.xml")), body));

    // With the edition's empty addresses the checker only logs that it could not check.
    XOem::C_oemZidadidVersionCheckURL[QUELTO_OEM_ZYB] = juce::URL();
    RecordingListener listener;
    runChecker (listener);
    EXPECT_TRUE (listener.snapshot().isEmpty());
    EXPECT_TRUE (logText().contains ("Cannot obtain software version XML file form web site. Skipping check!"));
}

TEST_F (XDownloadsTest, URLFileLoader)
{
    served.getChildFile ("driver.zip").replaceWithData (zipOf ("drivers/one.lua", "-- lua").getData(), zipOf ("drivers/one.lua", "-- lua").getSize());
    const auto escaping = zipOf ("../x", "escaped");
    served.getChildFile ("escaping.zip").replaceWithData (escaping.getData(), escaping.getSize());
    serve ("plain.bin", "new firmware");
    serve ("notzip.bin", "not a zip");

    const auto cache = folder.child ("cache");
    const auto kept = cache.getChildFile ("kept.bin");
    const auto keptZip = cache.getChildFile ("KEPT.ZIP");
    cache.createDirectory();
    kept.replaceWithText ("old firmware");
    keptZip.replaceWithText ("old archive");

    RecordingListener listener;
    XURLFileLoader loader;
    loader.pauseMs = 50;
    loader.XaddDownloadListener (&listener);
    loader.XaddDownloadListener (&listener);

    EXPECT_TRUE (loader.XaddFileToLoader (cache.getChildFile ("plain.bin").getFullPathName(), {}, server->url ("plain.bin"), false));
    EXPECT_FALSE (loader.XaddFileToLoader (cache.getChildFile ("plain.bin").getFullPathName(), {}, server->url ("plain.bin"), false));
    EXPECT_TRUE (loader.XaddFileToLoader (cache.getChildFile ("one.lua").getFullPathName(), cache.getFullPathName(), server->url ("driver.zip"), true));
    EXPECT_TRUE (loader.XaddFileToLoader (cache.getChildFile ("x.lua").getFullPathName(), cache.getFullPathName(), server->url ("escaping.zip"), true));
    EXPECT_TRUE (loader.XaddFileToLoader (kept.getFullPathName(), {}, server->url ("missing.bin"), false));
    EXPECT_TRUE (loader.XaddFileToLoader (keptZip.getFullPathName(), {}, server->url ("notzip.bin"), false));
    loader.XstartLoader();

    auto calls = listener.waitFor (5);
    calls.sort (false);
    EXPECT_EQ (calls.joinIntoString ("|"), "KEPT.ZIP failed|kept.bin failed|one.lua ok|plain.bin ok|x.lua failed");
    EXPECT_EQ (cache.getChildFile ("plain.bin").loadFileAsString(), "new firmware");
    EXPECT_EQ (cache.getChildFile ("drivers/one.lua").loadFileAsString(), "-- lua");
    EXPECT_FALSE (cache.getChildFile ("one.lua").exists());
    EXPECT_FALSE (folder.child ("x").exists());
    EXPECT_EQ (kept.loadFileAsString(), "old firmware");
    EXPECT_EQ (keptZip.loadFileAsString(), "old archive");

    // An entry queued after the thread ended is served by a fresh start.
    ASSERT_TRUE (loader.waitForThreadToExit (5000));
    EXPECT_TRUE (loader.XaddFileToLoader (cache.getChildFile ("again.bin").getFullPathName(), {}, server->url ("plain.bin"), false));
    loader.XstartLoader();
    EXPECT_TRUE (listener.waitFor (6).contains ("again.bin ok"));
    loader.XremoveDownloadListener (&listener);
}

TEST_F (XDownloadsTest, AFileIsLoadingFromItsQueueingUntilItsReportWasMade)
{
    serve ("held.bin", "held firmware");
    const auto target = folder.child ("cache").getChildFile ("held.bin");
    target.getParentDirectory().createDirectory();

    // Asked from the report itself, when the queue no longer holds it: the file still counts as
    // loading while its listeners are told.
    struct Asking : XURLFileLoaderListener
    {
        void XfileDownloadCompleted (juce::String name, bool) override { loadingWhenTold = loader->XisLoading (name); told = true; }
        XURLFileLoader* loader = nullptr;
        std::atomic<bool> loadingWhenTold { false }, told { false };
    } asking;

    XURLFileLoader loader;
    asking.loader = &loader;
    loader.XaddDownloadListener (&asking);
    EXPECT_FALSE (loader.XisLoading (target.getFullPathName()));

    ASSERT_TRUE (loader.XaddFileToLoader (target.getFullPathName(), {}, server->url ("_/held/held.bin"), false));
    EXPECT_TRUE (loader.XisLoading (target.getFullPathName()));   // queued, the thread not yet started
    loader.XstartLoader();
    EXPECT_TRUE (loader.XisLoading (target.getFullPathName()));   // queued or fetched: the server holds it
    EXPECT_FALSE (loader.XisLoading (target.getFullPathName() + ".other"));

    served.getChildFile ("held.bin.release").create();
    ASSERT_TRUE (loader.waitForThreadToExit (20000));
    EXPECT_TRUE (asking.told.load());
    EXPECT_TRUE (asking.loadingWhenTold.load());
    EXPECT_FALSE (loader.XisLoading (target.getFullPathName()));
    EXPECT_EQ (target.loadFileAsString(), "held firmware");
    loader.XremoveDownloadListener (&asking);
}

TEST_F (XDownloadsTest, SoftwareLoader)
{
    const auto release = zipOf ("Zudazev/readme.txt", "new release");
    served.getChildFile ("release.zip").replaceWithData (release.getData(), release.getSize());
    serve ("notzip.zip", "plain text");

    const auto destination = folder.child ("downloads");
    destination.createDirectory();
    XZidadidNewSWDetectedDialog::C_directoryName = destination.getFullPathName();

    RecordingListener listener;
    XSoftwareLoader loader;
    loader.pauseMs = 50;
    loader.XaddDownloadListener (&listener);

    EXPECT_TRUE (loader.XaddSoftwareToLoader (server->url ("release.zip"), {}));
    EXPECT_FALSE (loader.XaddSoftwareToLoader (server->url ("notzip.zip"), {}));
    loader.XstartLoader();
    EXPECT_EQ (listener.waitFor (1).joinIntoString ("|"), "release ok");
    EXPECT_EQ (destination.getChildFile ("Zudazev/readme.txt").loadFileAsString(), "new release");

    ASSERT_TRUE (loader.waitForThreadToExit (5000));
    const auto other = folder.child ("other");
    other.createDirectory();
    XZidadidNewSWDetectedDialog::C_directoryName = other.getFullPathName();
    EXPECT_TRUE (loader.XaddSoftwareToLoader (server->url ("notzip.zip"), {}));
    loader.XstartLoader();
    EXPECT_EQ (listener.waitFor (2).joinIntoString ("|"), "release ok|release failed");
    EXPECT_EQ (other.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    loader.XremoveDownloadListener (&listener);
}

TEST_F (XDownloadsTest, AnHttpsAddressNeverFollowsARedirectToPlainHttp)
{
    serve ("version.xml", "<VARNEL_ZIDADID_VERSION/>");
    TestServer plain (served, {}, {});
    ASSERT_TRUE (plain.started && plain.port > 0);
    const auto plainURL = plain.url ("version.xml");
    const auto redirectTo = [this] (const juce::String& target) { return server->url ("redirect?to=" + juce::URL::addEscapeChars (target, true)); };

    // Lists may come over http; a verified address hands over only to another verified one.
    juce::MemoryBlock body;
    EXPECT_TRUE (XURLFetcher::XfetchURL (juce::URL (plainURL), body));
    EXPECT_TRUE (XURLFetcher::XfetchURL (juce::URL (redirectTo (server->url ("version.xml"))), body));
    EXPECT_EQ (body.toString(), "<VARNEL_ZIDADID_VERSION/>");
    EXPECT_FALSE (XURLFetcher::XfetchURL (juce::URL (redirectTo (plainURL)), body));
    EXPECT_EQ (body.getSize(), 0u);
    EXPECT_TRUE (logText().contains ("XURLFetcher->XfetchURL: " + redirectTo (plainURL))) << logText();

    // What is installed or run comes from https addresses only, redirected or not.
    EXPECT_EQ (loadDrivers ({ { "plain.lua", plainURL, false }, { "redirected.lua", redirectTo (plainURL), false } }).joinIntoString ("|"),
               "plain.lua failed|redirected.lua failed");
    EXPECT_EQ (cache.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (logText().contains ("XURLFileLoader->xdownload: " + cache.getChildFile ("plain.lua").getFullPathName()
                                     + " not fetched, its address is not an https address: " + plainURL));
}

TEST_F (XDownloadsTest, ADownloadedBombStopsAtItsKindsLimitAndWritesNothing)
{
    settings().archiveLimitMB[(int) XArchiveKind::driver] = 2;
    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (juce::MemoryBlock (8 << 20, true), true), 9, "drivers/bomb.lua", juce::Time());
    juce::MemoryOutputStream bomb;
    builder.writeToStream (bomb, nullptr);
    ASSERT_LT (bomb.getDataSize(), (size_t) 64 * 1024);
    served.getChildFile ("bomb.zip").replaceWithData (bomb.getData(), bomb.getDataSize());
    served.getChildFile ("large.bin").replaceWithData (juce::MemoryBlock (3 << 20, true).getData(), 3 << 20);

    EXPECT_EQ (loadDrivers ({ { "bomb.lua", server->url ("bomb.zip"), true }, { "large.lua", server->url ("large.bin"), false } }).joinIntoString ("|"),
               "bomb.lua failed|large.lua failed");
    EXPECT_EQ (cache.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 0);
    EXPECT_TRUE (logText().contains ("unpacks to more than the driver archive limit of 2 MiB (at entry \"drivers/bomb.lua\")")) << logText();
    EXPECT_TRUE (logText().contains (server->url ("large.bin") + ": body larger than 2097152 bytes")) << logText();
    settings().archiveLimitMB[(int) XArchiveKind::driver] = XSystemSetting::C_defaultArchiveLimitMB[(int) XArchiveKind::driver];
}
