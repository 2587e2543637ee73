/*
 * Runs a device proxy against a simulated unit and checks what the unit received, what it holds
 * afterwards and where the proxy's ready status ends. The fixture prepares one list of web files
 * and resources and one list of images, and the tests hand them over either directly as a remote
 * command or through a project push. A direct deployment is finished when the command returns,
 * while a push returns earlier and has to be waited for by pumping messages. The clock test uses
 * neither list: it runs the online action with unit clocks set apart from the local time and reads
 * the resulting status flags.
 */
#include "definitions/XVarnelDeviceDefinition.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/panels/XWebPanelFiles.h"
#include "net/proxies/PelorandPanelProxyFixture.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "resources/XResourceLibrary.h"
#include "services/XInstanceHome.h"
#include "services/XUtility.h"
#include "support/PartnerProcess.h"
#include "support/TestGui.h"

using namespace PelorandPanelProxySupport;

/** A site master's deployment (command 20) and online clock check against a simulated unit. */
class XPelorandSMDeviceProxyTest : public PelorandPanelProxyFixture<XPelorandSMDeviceProxy>
{
protected:
    // Sets up one item of each kind a deployment must handle: a file on disk, a listed file that
    // does not exist (Gone.html), an embedded resource, and images in slots 1 and 3 with a null
    // between them. The traffic expected later has no question for Gone.html and names
    // PanelImage_1 and PanelImage_3, so missing items are passed over and an empty slot still uses
    // up its number.
    void SetUp() override
    {
        // Comes first because the lines below already need the settings' data folder.
        PelorandPanelProxyFixture::SetUp();
        page = juce::File (settings().appDataFolder).getChildFile ("web").getChildFile ("Home.html");
        ASSERT_TRUE (page.create());
        ASSERT_TRUE (page.replaceWithText ("<html>home</html>"));
        files->XaddFileNameToList (page.getFullPathName(), "Home.html");
        files->XaddFileNameToList (page.getSiblingFile ("Gone.html").getFullPathName(), "Gone.html");
        files->XaddResourceNameToList ("XButton.css", "styles/XButton.css");
        first.append ("IMG1", 4);
        third.append ("IMG3", 4);
        images->XsetNextImage (&first);
        images->XsetNextImage (nullptr);
        images->XsetNextImage (&third);
    }

    bool deploy (const juce::String& name = "Site")
    {
        // The order of the arguments matters: file list, image list, then the name the unit is to
        // take. With the two lists swapped the command is refused.
        return proxy->XperformRemoteCommand (C_proxyCommandLoadSiteManager, { juce::var (files.get()), juce::var (images.get()), juce::var (name) });
    }

    /** The targets the unit was asked about (67) and sent (61), in order, as "?target" and "+target". */
    std::vector<std::string> itemTraffic()
    {
        std::vector<std::string> out;

        // In both commands the target starts at byte 6 of the payload and ends at the first zero
        // byte within the next 120. Six bytes followed by "Home.html" and zeros give "?Home.html"
        // for a 67 and "+Home.html" for a 61. The size test also keeps substr from throwing on a
        // shorter payload.
        for (auto& r : unit->received())
            if ((r.frame.command == 67 || r.frame.command == 61) && r.frame.payload.size() > 6)
            {
                auto target = r.frame.payload.substr (6, 120);
                target = target.substr (0, target.find ('\0'));
                out.push_back ((r.frame.command == 67 ? "?" : "+") + target);
            }

        return out;
    }

    static std::string resourceBytes()
    {
        // The library is asked by a converted name, not by the file name itself, so the same
        // conversion has to precede each lookup.
        const auto block = XResourceLibrary::XgetNamedResource (XUtility::XconvertFileNameToResourceName ("XButton.css"));
        return bytesOf (block.getData(), block.getSize());
    }

    juce::File page;
    XPelorandWebFileListConfig::Ptr files { new XPelorandWebFileListConfig() };
    XPelorandPanelImageConfig::Ptr images { new XPelorandPanelImageConfig() };
    // The image list is given the addresses of these blocks, so they are members and last through
    // the whole test, not just through SetUp.
    juce::MemoryBlock first, third;
};

TEST_F (XPelorandSMDeviceProxyTest, OnlyItemsTheUnitHoldsDifferentlyAreSentBetweenClearAndReload)
{
    // Without this, a resource that could not be found would give empty bytes, and the "unit
    // already holds it" case below would compare nothing with nothing.
    ASSERT_FALSE (resourceBytes().empty());

    // The unit holds the resource as it is and the first image with the same MD5 text but
    // another size: the resource stays, the image goes again.
    unit->setFile ("styles/XButton.css", resourceBytes());
    unit->setFile ("images/PanelImage_1", "IMG1");
    // The stored image has 4 bytes but is reported as 5 with a matching MD5, so a comparison by
    // hash alone would wrongly leave it out.
    unit->reportFileInfo ("images/PanelImage_1", SimPelorandUnit::md5 ("IMG1"), 5);
    ProxyEventRecorder events (*proxy);

    ASSERT_TRUE (deploy());
    pumpMessages();

    // Files come first, then resources, then images, and each item is asked about right before it
    // is sent. The stylesheet has a question but no transfer because size and hash both match.
    EXPECT_EQ (itemTraffic(), (std::vector<std::string> { "?Home.html", "+Home.html", "?styles/XButton.css", "?images/PanelImage_1",
                                                          "+images/PanelImage_1", "?images/PanelImage_3", "+images/PanelImage_3" }));
    const auto commands = unit->receivedCommands();
    // The clear (72) opens the deployment, and the name (11) and reload (71) close it, so the unit
    // reloads only once its items are in place. The clear leaves the stored files alone: the
    // stylesheet put there beforehand still counts as present.
    EXPECT_EQ (commands.front(), 72u);
    EXPECT_EQ (std::vector<unsigned> (commands.end() - 2, commands.end()), (std::vector<unsigned> { 11, 71 }));
    EXPECT_EQ (unit->file ("Home.html"), "<html>home</html>");
    EXPECT_EQ (unit->file ("images/PanelImage_3"), "IMG3");
    EXPECT_EQ (unit->identityCopy()->deviceName, "Site");
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_FALSE (proxy->XisMultiStepBusy());
    EXPECT_GE (events.count ("f"), 3);

    // Deployed again: one question per item, nothing sent.
    unit->clearReceived();
    // The first image is not sent this time, so its transfer in the first run also replaced the
    // false size reported for it.
    ASSERT_TRUE (deploy());
    EXPECT_EQ (itemTraffic(), (std::vector<std::string> { "?Home.html", "?styles/XButton.css", "?images/PanelImage_1", "?images/PanelImage_3" }));

    // Empty lists: the clear, the name and the reload.
    unit->clearReceived();
    XPelorandWebFileListConfig::Ptr noFiles (new XPelorandWebFileListConfig());
    XPelorandPanelImageConfig::Ptr noImages (new XPelorandPanelImageConfig());
    ASSERT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandLoadSiteManager, { juce::var (noFiles.get()), juce::var (noImages.get()), "Site" }));
    EXPECT_EQ (unit->receivedCommands(), (std::vector<unsigned> { 72, 11, 71 }));
}

TEST_F (XPelorandSMDeviceProxyTest, AFailedStepStopsTheDeploymentWithoutTheReload)
{
    struct Case { const char* what; std::function<void()> arrange; std::vector<juce::String> logs; };
    // The rows run in order on one unit and one file list, and their state carries over. A refusal
    // must be over by the next row, which has to get past that step: "file info refused" needs its
    // clear accepted. Likewise, "rename refused" first puts back the resource name that "unknown
    // resource" spoiled. In "image info refused" two questions pass, for Home.html and the
    // stylesheet, so the third, for the first image, is the one refused.
    const Case cases[] = {
        { "clear refused", [this] { unit->script (72, SimBehaviour::result (5)); },
          { "XPelorandService->XsendDeviceSiteManagerClearConfigRequest: Error sending Site Manager Config clear command to device",
            "XPelorandSMDeviceProxy::xloadDeviceSMConfig: error sending config clear command!" } },
        { "file info refused", [this] { unit->script (67, SimBehaviour::result (5)); },
          { "XPelorandSMDeviceProxy::xloadDeviceSMConfig: error reading file info from device!" } },
        { "file refused", [this] { unit->script (61, SimBehaviour::result (5)); },
          { "XPelorandSMDeviceProxy::xloadDeviceSMConfig: error loading files to device!" } },
        { "image info refused", [this] { unit->script (67, SimBehaviour::result (5).afterRequests (2)); },
          { "XPelorandSMDeviceProxy::xloadDeviceSMConfig: error reading image file info from device!" } },
        { "unknown resource", [this] { files->resourceNames.set (0, "NoSuchAsset.css"); },
          { "XPelorandSMDeviceProxy::xloadDeviceSMConfig: no embedded resource named NoSuchAsset.css" } },
        { "rename refused", [this] { files->resourceNames.set (0, "XButton.css"); unit->script (11, SimBehaviour::result (5)); },
          { "XPelorandSMDeviceProxy::xloadDeviceSMConfig: error setting device name!" } },
        { "reload refused", [this] { unit->script (71, SimBehaviour::result (5)); },
          { "XPelorandService->XsendDeviceSiteManagerConfigReloadRequest: Error sending Site Manager Config Reload command to device",
            "XPelorandSMDeviceProxy::xloadDeviceSMConfig: error sending config reload command!" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        unit->clearReceived();
        // Differs from the page on disk, so a run that gets this far has to send Home.html; "file
        // refused" depends on that transfer taking place.
        unit->setFile ("Home.html", "old");
        // Starts from 1 so that the 2 expected below comes from this row's failure and is not left
        // over from the row before.
        proxy->XsetProxyReadyStatus (1);
        c.arrange();

        EXPECT_FALSE (deploy());
        EXPECT_EQ (proxy->XgetReadyStatus(), 2);
        EXPECT_FALSE (proxy->XisMultiStepBusy());

        for (auto& log : c.logs)
            EXPECT_EQ (logCount (log), 1) << log;

        const auto commands = unit->receivedCommands();
        // Only the last row gets as far as the reload, which is sent and then refused. The
        // juce::String makes this a comparison of text; two plain char pointers would be compared
        // by address.
        EXPECT_EQ (hasCommand (commands, 71), juce::String (c.what) == "reload refused");
    }

    // Arguments of the wrong kind: nothing sent, readiness untouched.
    unit->clearReceived();
    // The lists are in each other's place here. The status of 2 checked below is the one the last
    // row left behind.
    EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandLoadSiteManager, { juce::var (images.get()), juce::var (files.get()), "Site" }));
    EXPECT_TRUE (unit->received().empty());
    EXPECT_EQ (proxy->XgetReadyStatus(), 2);
}

TEST_F (XPelorandSMDeviceProxyTest, ComingOnlineChecksTheClockOfModelsThatAskForIt)
{
    XVarnelDeviceDefinition definition;
    // The definition is handed over once by pointer, and the rows then change CHECK_CLOCK in
    // place.
    proxy->XsetDeviceDefinitionCache (&definition);
    pumpMessages();

    struct Case { bool checkClock; juce::int64 offsetMs; bool differs; bool ahead; int clockReads; };
    // The order of the rows matters. The first expects flags that nothing has set yet, so it must
    // precede the rows that set them. The last follows a row that leaves both flags set, so it
    // also shows that a clock only 5 s off clears them again. Offsets are in milliseconds, so
    // 3600000 is one hour, and a positive one puts the unit ahead.
    const Case cases[] = {
        { false, -3600000, false, false, 0 },   // no clock check: nothing read, flags left
        { true, -3600000, true, false, 1 },
        { true, 3600000, true, true, 1 },
        { true, 5000, false, false, 1 },       // within 30 s: neither flag
    };

    for (const auto& c : cases)
    {
        definition.CHECK_CLOCK = c.checkClock;
        unit->setClock (juce::Time (juce::Time::currentTimeMillis() + c.offsetMs).formatted (XUtility::C_timeFormat).toStdString());
        unit->clearReceived();
        // Reset before the recorder is made, so that the 1 expected afterwards is the work of the
        // online action.
        proxy->XsetProxyReadyStatus (0);
        ProxyEventRecorder events (*proxy);

        EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandOnlineAction, {}));
        pumpMessages();

        const auto commands = unit->receivedCommands();
        EXPECT_EQ ((int) std::count (commands.begin(), commands.end(), 70u), c.clockReads);
        EXPECT_EQ (proxy->XgetReadyStatus(), 1);
        const auto flags = proxy->XgetDeviceIDSnapshot()->localStatusFlags;
        EXPECT_EQ ((flags & QUELTO_LOCAL_STATUS_CLOCK_DIFFERS) != 0, c.differs);
        EXPECT_EQ ((flags & QUELTO_LOCAL_STATUS_CLOCK_AHEAD) != 0, c.ahead);
        // A checked clock gives two of these events whether or not it differs.
        EXPECT_EQ (events.count ("f"), c.checkClock ? 2 : 0);
    }

    // A unit that does not answer its clock: the check is skipped, the unit still ready.
    definition.CHECK_CLOCK = true;
    proxy->XsetProxyReadyStatus (0);
    unit->script (70, SimBehaviour::result (5));
    // Taken after the last row, when both clock flags are clear. The whole flag word is compared,
    // so the refused read may not change any other bit either.
    const auto before = proxy->XgetDeviceIDSnapshot()->localStatusFlags;
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandOnlineAction, {}));
    EXPECT_EQ (proxy->XgetDeviceIDSnapshot()->localStatusFlags, before);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
}

TEST_F (XPelorandSMDeviceProxyTest, AProjectPushPutsTheWebFilesAndEveryWebAssetOnTheUnit)
{
    // The list built in SetUp does not name index.html, so its arrival on the unit shows that the
    // push itself takes files from the folder it is given.
    const auto webFolder = juce::File (settings().appDataFolder).getChildFile ("site");
    ASSERT_TRUE (webFolder.getChildFile ("index.html").create());
    ASSERT_TRUE (webFolder.getChildFile ("index.html").replaceWithText ("<html>index</html>"));
    XPelorandSMPhysicalDevice physical (proxy.get());
    juce::Array<XBaseObject*> pages;
    juce::Array<XPhysicalDevice*> units;
    juce::String message;

    ASSERT_TRUE (XPelorandSMDevice::XgenericPushProjectToPhysicalDevice ("Site", &physical, pages, files.get(), images.get(), units, message, webFolder))
        << message;
    // The push marks the unit as loading (3); the deployment ends it at 1 or 2.
    ASSERT_TRUE (pumpUntil ([&] { const auto status = proxy->XgetReadyStatus(); return status == 1 || status == 2; }, 30000));
    // The wait above accepts either end status, so a failed deployment shows up here at once
    // instead of using up the 30 s.
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_EQ (logCount ("no embedded resource named"), 0);

    // The generated page and each embedded asset under its target name, byte for byte.
    EXPECT_EQ (unit->file ("index.html"), "<html>index</html>");

    // resourceNames and resourceTargets run in parallel: entry i of one is the source and entry i
    // of the other the path on the unit.
    for (int i = 0; i < files->resourceNames.size(); ++i)
    {
        const auto bytes = XResourceLibrary::XgetNamedResource (XUtility::XconvertFileNameToResourceName (files->resourceNames[i]));
        EXPECT_EQ (unit->file (files->resourceTargets[i].toStdString()), bytesOf (bytes.getData(), bytes.getSize())) << files->resourceNames[i];
    }

    EXPECT_EQ (unit->identityCopy()->deviceName, "Site");
}

TEST_F (XPelorandSMDeviceProxyTest, APushSendsThePagesThisInstanceCompiledWhileAnotherCompilesBesideIt)
{
    // This instance's site master is component 1, as the first device of any project is.
    const auto web = XWebPanelFiles::XgetDeviceWebFolder (1);
    ASSERT_TRUE (XWebPanelFiles::XprepareFolder (web));
    ASSERT_TRUE (web.getChildFile ("index.html").replaceWithText ("<html>North</html>"));
    ASSERT_TRUE (web.getChildFile ("password.conf").replaceWithText ("<QUELTO>North's passwords</QUELTO>"));

    // Another instance on the same folder compiles its own site master meanwhile.
    const juce::File data (settings().appDataFolder);
    // GoogleTest skips tests with the DISABLED_ prefix in a normal run, so this one runs only when
    // asked for, here in a second process. It works after this instance's pages are written and
    // before they are pushed, so any overwriting would reach the unit and fail the comparisons
    // below.
    PartnerProcess partner ("XVarnelDeviceProxyTestPartner.DISABLED_SouthCompilesBeside", data, data);
    juce::String why;
    ASSERT_TRUE (partner.step (1, why)) << why;
    EXPECT_TRUE (partner.finish (why)) << why;

    XPelorandSMPhysicalDevice physical (proxy.get());
    juce::Array<XBaseObject*> pages;
    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    ASSERT_TRUE (XPelorandSMDevice::XgenericPushProjectToPhysicalDevice ("Site", &physical, pages, files.get(), images.get(), units, message, web))
        << message;
    ASSERT_TRUE (pumpUntil ([&] { const auto status = proxy->XgetReadyStatus(); return status == 1 || status == 2; }, 30000));
    EXPECT_EQ (unit->file ("index.html"), "<html>North</html>");
    // The password file does not land beside the pages: its target climbs out of their folder into
    // conf.
    EXPECT_EQ (unit->file ("../conf/password.conf"), "<QUELTO>North's passwords</QUELTO>");

    // The pages outlive the push; the end of the run takes them.
    EXPECT_TRUE (web.getChildFile ("index.html").existsAsFile());
    // Comes after the deployment has ended, because it removes the folder the push takes its files
    // from.
    XInstanceHome::XendRun();
    EXPECT_FALSE (web.exists());
}
