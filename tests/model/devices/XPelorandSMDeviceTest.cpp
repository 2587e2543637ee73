/*
 * Checks how a site master turns its web pages, schedules and control entries into a folder of
 * HTML, script and configuration files, and how a push lists those files for the unit.
 * addSiteMaster builds a mapped device inside the shared project, compile() fills the shared ID
 * maps from the project's children and runs XcompileDevice, and read() fetches a written file for
 * comparison. A push relies on an earlier compile and leaves its list in webFileList. Some tests
 * call the static XgenericCompile functions directly, to reach empty lists and write failures
 * without a whole device.
 */
#include "model/devices/DeviceFixtures.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XWebPanelFiles.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "resources/XResourceLibrary.h"

#include <sys/stat.h>
#include "net/units/XPhysicalDeviceManager.h"
#include "support/LiveUnits.h"

using namespace DeviceFixtures;
using namespace ProjectFixtures;

namespace XPelorandSMDeviceTestHelpers
{
    // Site masters are created from this one ID, two of them in the same project in one test, so
    // their web folders have to differ by something else.
    constexpr QueltoObjectID siteMasterID = 700070;

    /** The buttons of a home page as python's HTML parser reads them: value, then target. */
    const char* const buttonReader = R"PY(
import sys
from html.parser import HTMLParser
class Buttons(HTMLParser):
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'input' and a.get('class') == 'XPageButton':
            print(a['value'] + '|' + a['onclick'])
Buttons().feed(open(sys.argv[1], encoding='utf-8').read())
)PY";
}

using namespace XPelorandSMDeviceTestHelpers;

class XPelorandSMDeviceTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        project = make<XProjectContainer> (130001);
        // Quotation marks and an ampersand in the project name make project.conf depend on correct
        // escaping.
        project->XsetName ("Grand \"Hotel\" & Spa");
    }

    /** A site master of the project, mapped to a site-master unit with a recording proxy. */
    XPelorandSMDevice* addSiteMaster (const juce::String& deviceName, juce::uint64 unitID, juce::StringArray pageNames)
    {
        auto device = XObjectFactory::XcreateOwned<XPelorandSMDevice> (siteMasterID, project.get());
        // This gives the device its web server with a first page already inside, which the lines
        // below rely on when they take children[0].
        EXPECT_TRUE (device->XcreateDefaultChild());
        device->XsetName (deviceName);
        auto* placed = device.get();
        // Ownership passes to the project here. The plain pointer taken one line earlier stays
        // usable for as long as the project keeps the device.
        project->XaddChild (device.release());

        auto* server = placed->XgetWebServerContainer();
        auto* first = dynamic_cast<XControlPanelWebContainer*> (server->children[0]);
        // The first name goes to the page the device made itself and the loop starts at 1, so
        // three names give three pages and not four. The list needs at least one name.
        first->XsetName (pageNames[0]);

        for (int i = 1; i < pageNames.size(); ++i)
        {
            auto page = XObjectFactory::XcreateOwned<XControlPanelWebContainer> (130015, server);
            page->XsetName (pageNames[i]);
            server->XaddChild (page.release());
        }

        // The fixture keeps ownership of the proxy, and the unit gets a plain pointer to it.
        // Proxies are stored in the order of the site masters, so proxies[0] belongs to the first
        // one added.
        proxies.add (new RecordingProxy<XPelorandSMDeviceProxy> (unitID));
        auto* unit = new XPelorandSMPhysicalDevice (proxies.getLast());
        unit->XobjectInitialize();
        // The unit is registered under its ID before the device is mapped to that ID, so the
        // mapping refers to a unit the manager already holds.
        XPhysicalDeviceManagerTestAccess::XadoptUnit (unitID, unit);
        EXPECT_TRUE (placed->XmapPhysicalDevice ((juce::int64) unitID));
        return placed;
    }

    XControlPanelWebContainer* page (XPelorandSMDevice& device, int index)
    {
        // Gives null if the child is not a web page. Callers use the result at once, so the index
        // must be that of an existing page.
        return dynamic_cast<XControlPanelWebContainer*> (device.XgetWebServerContainer()->children[index]);
    }

    /** A DSP device of the project under a unit ID, with the component ID the maps use. */
    TestSiteDevice* addDSPDevice (juce::int64 mappedID)
    {
        auto* device = addSiteDevice (*project, "DSP " + juce::String (mappedID));
        device->dsp = true;
        // compile() copies this ID into the device map, and the configuration files print it from
        // there: 0xABCDEF12 appears as 0x0000ABCDEF12, padded to twelve digits.
        device->mappedDeviceID = mappedID;
        return device;
    }

    /** A 3rd-party control entry of the site master. */
    XProjectThirdPartyControlComponent* addControl (XPelorandSMDevice& device, const juce::String& controlName, juce::uint16 deviceComponentID,
                                                    int precision)
    {
        auto control = XObjectFactory::XcreateOwned<XProjectThirdPartyControlComponent> (78105, device.XgetThirdPartyControlContainer());
        control->XsetName (controlName);
        control->parameter.XsetDeviceProjectPermID (deviceComponentID);
        // The name holds characters that XML must escape, so translator.conf has to show
        // GAIN&amp;&lt;1&gt;.
        control->parameter.XsetModuleDefinitionName ("GAIN&<1>");
        control->parameter.XsetModulePermID (12);
        control->parameter.XsetDSPChannelID (3);
        control->parameter.XsetDSPParamID (7);
        // This value must not reach the file. The table takes the unit's ID from the device map,
        // by way of the component ID, so DEV shows the mapped ID and never DEAD.
        control->parameter.XsetDevicePhysicalID (0xDEAD);
        control->precision = precision;
        auto* placed = control.get();
        device.XgetThirdPartyControlContainer()->XaddChild (control.release());
        // Set once more after the entry has joined the container, so that the tests can compare
        // with controlName even if adding an entry changes its name.
        placed->XsetName (controlName);
        return placed;
    }

    struct Result
    {
        bool compiled = false, included = false, online = false;
        juce::String message;
        QueltoResultStatus status = QUELTO_RESULT_OK;
        // Starts at a value the tests do not expect, so finding 0 after a compile proves that the
        // compile wrote it.
        QueltoDSPNetlistModifiedType modified = (QueltoDSPNetlistModifiedType) 9;
    };

    Result compile (XPelorandSMDevice& device)
    {
        // The map is rebuilt for each compile, so devices added or mapped since the last one are
        // included and old entries do not linger. The key is the component ID narrowed to short,
        // and the value is the mapped unit ID.
        maps.deviceIDs.clear();

        for (auto* child : project->children)
            if (auto* d = dynamic_cast<XBaseDevice*> (child))
                maps.deviceIDs.set ((short) child->componentID, d->mappedDeviceID);

        Result r;
        juce::String target;
        r.compiled = device.XcompileDevice (maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters, maps.dspTypes,
                                            r.included, target, r.online, r.modified, r.message, r.status);
        return r;
    }

    juce::String read (XPelorandSMDevice& device, const juce::String& file) const
    {
        // JUCE returns an empty string for a file that does not exist, so a missing file shows up
        // in the caller's comparison.
        return device.XgetWebFolder().getChildFile (file).loadFileAsString();
    }

    std::unique_ptr<XProjectContainer> project;
    XDeviceCompileMaps maps;
    // Holds the proxies for the whole test, since units and recordOf work with plain pointers to
    // them.
    juce::OwnedArray<XDeviceProxy> proxies;
};

//==============================================================================
TEST_F (XPelorandSMDeviceTest, ASiteMasterCompilesItsPagesAndConfigurationFiles)
{
    auto* site = addSiteMaster ("Site", 0x5100, { "Main Hall", "Lobby" });
    // Contains the angle brackets, the ampersand and the quotation mark, each of which has to
    // appear as an entity in password.conf.
    page (*site, 0)->password = "se<cr>et&\"1\"";
    auto* dsp = addDSPDevice (0xABCDEF12);
    // Mapped like the other device but without the dsp flag. The exact text expected of
    // project.conf holds a single DEVICE line, so this one must be left out.
    addSiteDevice (*project, "Not DSP")->mappedDeviceID = 77;
    addControl (*site, "Zone1Gain", dsp->componentID, -2);
    ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (4, "Morning", false));
    auto schedule = XObjectFactory::XcreateOwned<XProjectScheduleComponent> (78103, site->XgetScheduleContainer());
    schedule->XsetName ("Morning");
    schedule->presetID = 4;
    // The schedule supplies its own expected line, so the test checks how the file frames it and
    // not the format of the line. It has to be fetched before release() hands the object over.
    const auto scheduleLine = schedule->XgetScheduleConfigLine();
    site->XgetScheduleContainer()->XaddChild (schedule.release());

    auto r = compile (*site);
    ASSERT_TRUE (r.compiled) << r.message;
    EXPECT_TRUE (r.included && r.online);
    EXPECT_EQ ((int) r.modified, 0);
    EXPECT_EQ (r.status, QUELTO_RESULT_OK) << r.message;

    const auto brand = XOem::C_oemName[(int) XOem::C_CurrentOEM];
    // A button shows the page name as typed, while its link uses the file name with the space
    // replaced: "Main Hall" leads to Main_Hall.html. The quotes inside onClick are written as
    // &apos; because the attribute itself sits in double quotes.
    EXPECT_EQ (read (*site, "index.html"),
               "<!DOCTYPE html>\n<html lang=\"en\">\n"
               "<head>\n<meta charset=\"utf-8\" name=\"viewport\" content=\"width=device-width; initial-scale=1.0; maximum-scale=1.0;\">\n"
               "<title>" + brand + " Web Control Home</title>\n"
               "<link rel=\"stylesheet\" href=\"styles/XHome.css\" />\n"
               "</head>\n<body bgcolor=\"black\">\n"
               "<div class=\"XHeader\">\n<p>" + brand + " Web Control Home</p></div>\n"
               "<div class=\"XButtonList\" align=\"center\">\n"
               "<div><input class=\"XPageButton\" type=\"button\" value=\"Main Hall\" onClick=\"window.location=&apos;cgi/XLogin.php?PAGE=Main_Hall.html&apos;\"></div>\n"
               "<div><input class=\"XPageButton\" type=\"button\" value=\"Lobby\" onClick=\"window.location=&apos;cgi/XLogin.php?PAGE=Lobby.html&apos;\"></div>\n"
               "</div>\n</body>\n</html>\n");
    // A page without a password still gets an entry with an empty PASSWORD element. PAGE_INDEX
    // counts from 0 in page order and matches the number in the page's script name.
    EXPECT_EQ (read (*site, "password.conf"),
               "<QUELTO>\n<PAGE>\n  <PAGE_NAME>Main_Hall.html</PAGE_NAME>\n  <PASSWORD>se&lt;cr&gt;et&amp;&quot;1&quot;</PASSWORD>\n"
               "  <PAGE_INDEX>0</PAGE_INDEX>\n</PAGE>\n<PAGE>\n  <PAGE_NAME>Lobby.html</PAGE_NAME>\n  <PASSWORD></PASSWORD>\n"
               "  <PAGE_INDEX>1</PAGE_INDEX>\n</PAGE>\n</QUELTO>");
    // The pages hold no controls, so the data element is written but stays empty.
    EXPECT_EQ (read (*site, "webserver.conf"), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<DSP_DATA>\n</DSP_DATA>\n</QUELTO>");
    EXPECT_EQ (read (*site, "project.conf"),
               "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<PROJECT NAME=\"Grand &quot;Hotel&quot; &amp; Spa\">\n"
               "    <DEVICE ID=\"0x0000ABCDEF12\"></DEVICE>\n</PROJECT>\n</QUELTO>\n");
    EXPECT_EQ (read (*site, "scheduler.conf"),
               "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<SCHEDULE_LIST>\n" + scheduleLine + "</SCHEDULE_LIST>\n</QUELTO>");
    // CONTROL_ID is filled with spaces to 32 characters: the 9 letters of Zone1Gain are followed
    // by 23 spaces. The negative precision is written with its sign.
    EXPECT_EQ (read (*site, "translator.conf"),
               "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<TRANSLATOR_TABLE>\n"
               "<DSP CONTROL_ID=\"Zone1Gain                       \" DEV=\"0x0000ABCDEF12\" NAME=\"GAIN&amp;&lt;1&gt;\" MT=\"0\" MOD=\"12\" CH=\"3\" AUX=\"0\" PARAM=\"7\" PRECISION=\"-2\"></DSP>\n"
               "</TRANSLATOR_TABLE>\n</QUELTO>");

    // The exact comparisons above could also match malformed text, so an independent XML parser
    // has to accept these files too.
    for (auto* file : { "password.conf", "webserver.conf", "project.conf", "scheduler.conf", "translator.conf" })
        EXPECT_TRUE (xmllintAccepts (site->XgetWebFolder().getChildFile (file))) << file;

    // The pages and their object-list scripts, numbered in page order.
    EXPECT_TRUE (read (*site, "Main_Hall.html").contains ("<div class=\"XPageHeader\">\nPage - Main Hall\n</div>"));
    EXPECT_TRUE (read (*site, "Lobby.html").contains ("XObjectList_1.js"));
    // A page without controls still gets its script, with an object array of length 0.
    EXPECT_TRUE (read (*site, "javascript/XObjectList_0.js").startsWith ("var G_pageIndex = 0;\nvar G_objectList = new Array(0);\n"));
    EXPECT_TRUE (read (*site, "javascript/XObjectList_1.js").startsWith ("var G_pageIndex = 1;\n"));

    // The buttons as a browser reads them.
    int exitCode = -1;
    // Python's parser lowers attribute names and resolves entities, so onClick is found as onclick
    // and &apos; comes back as a plain quote, much as in a browser.
    auto buttons = runProgram ({ "/usr/bin/python3", "-c", buttonReader, site->XgetWebFolder().getChildFile ("index.html").getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << buttons;
    EXPECT_EQ (buttons.trim(), "Main Hall|window.location='cgi/XLogin.php?PAGE=Main_Hall.html'\nLobby|window.location='cgi/XLogin.php?PAGE=Lobby.html'");

    // Nothing is left beside the files.
    for (auto& f : site->XgetWebFolder().findChildFiles (juce::File::findFiles, true))
        EXPECT_FALSE (f.getFileName().contains ("temp")) << f.getFullPathName();
}

TEST_F (XPelorandSMDeviceTest, APageWithATextBoxCompilesWithAWarningNamingThatPage)
{
    // A site master's pages cannot show a text box: the compile goes on and warns, by page.
    auto* site = addSiteMaster ("Site", 0x5100, { "Main Hall", "Lobby", "Bar" });
    // Indexed like the pages: boxes[0] stays null for the page without a box, and entries 1 and 2
    // are filled below.
    XControlTextBoxComponent* boxes[3] = {};

    for (int index : { 1, 2 })
    {
        auto box = XObjectFactory::XcreateOwned<XControlTextBoxComponent> (116004, page (*site, index));
        ASSERT_NE (box, nullptr);
        // The pointer is kept before ownership moves to the page, because the second half of the
        // test needs it to remove the box again.
        boxes[index] = box.get();
        ASSERT_TRUE (page (*site, index)->XaddChild (box.release()));
    }

    auto r = compile (*site);
    ASSERT_TRUE (r.compiled) << r.message;
    EXPECT_EQ (r.status, QUELTO_RESULT_WARNING) << r.message;
    EXPECT_TRUE (r.message.contains ("Web page \"Lobby\" holds a text box, which a site master's web page cannot show.")) << r.message;
    EXPECT_TRUE (r.message.contains ("Web page \"Bar\" holds a text box")) << r.message;
    EXPECT_FALSE (r.message.contains ("Main Hall")) << r.message;

    // Pages with a text box are still written, along with their scripts. The warning reports what
    // cannot be shown and does not drop the page.
    for (auto* file : { "Main_Hall.html", "Lobby.html", "Bar.html", "javascript/XObjectList_1.js" })
        EXPECT_TRUE (site->XgetWebFolder().getChildFile (file).existsAsFile()) << file;

    // Without the boxes (the page's undo buffer keeps them) the same site compiles clean.
    for (int index : { 1, 2 })
        page (*site, index)->XremoveChild (boxes[index]);

    // The whole result is replaced, so the status and message checked below come from the second
    // compile alone.
    r = compile (*site);
    ASSERT_TRUE (r.compiled) << r.message;
    EXPECT_EQ (r.status, QUELTO_RESULT_OK) << r.message;
}

TEST_F (XPelorandSMDeviceTest, ThePushListsTheFilesOfItsOwnFolderThenTheAssetsThenThePages)
{
    auto* site = addSiteMaster ("Site", 0x5200, { "Main Hall", "Lobby" });
    auto r = compile (*site);
    ASSERT_TRUE (r.compiled) << r.message;

    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    ASSERT_TRUE (site->XpushProjectToPhysicalDevice (units, false, false, message)) << message;
    // The push sends one command to the unit, while the file list itself is read from the device
    // below.
    EXPECT_EQ (recordOf (proxies[0]).commands.joinIntoString ("|"), "20 mode0 image image Site");
    EXPECT_EQ (units.size(), 1);

    auto& list = *site->webFileList;
    const auto folderPath = site->XgetWebFolder().getFullPathName() + "/";
    // Four configuration files come first, then the home page and the passwords, then a page and
    // its script for each page: 4 + 2 + 2 * 2 = 10 entries. The order is fixed, so the indexes
    // used below depend on it.
    EXPECT_EQ (list.fileTargets.joinIntoString (","), "../conf/project.conf,../conf/webserver.conf,../conf/translator.conf,../conf/scheduler.conf,"
                                                      "index.html,../conf/password.conf,Main_Hall.html,javascript/XObjectList_0.js,"
                                                      "Lobby.html,javascript/XObjectList_1.js");
    // Sources lie directly in the device's folder even where the target goes to ../conf/, so
    // source and target names must be kept in step by index.
    EXPECT_EQ (list.fileSources[0], folderPath + "project.conf");
    EXPECT_EQ (list.fileSources[6], folderPath + "Main_Hall.html");
    EXPECT_EQ (list.fileSources[7], folderPath + "javascript/XObjectList_0.js");

    for (auto& source : list.fileSources)
        EXPECT_TRUE (juce::File (source).existsAsFile()) << source;

    // The assets form three groups of 24, 11 and 5 entries, 40 in all. The second group therefore
    // starts at index 24 and the third at 24 + 11 = 35, which the next lines check.
    ASSERT_EQ (list.resourceNames.size(), 24 + 11 + 5);
    EXPECT_EQ (list.resourceTargets[0], "styles/Dial10X.png");
    EXPECT_EQ (list.resourceTargets[24], "javascript/XBaseCore.js");
    EXPECT_EQ (list.resourceTargets[35], "cgi/XDSPRead.php");

    // Assets are listed by resource name and not by path, so a name the library does not know
    // would only be noticed when the files are sent.
    for (auto& resource : list.resourceNames)
        EXPECT_TRUE (XResourceLibrary::XhasResource (resource)) << resource;

    // A second push lists the same files once.
    ASSERT_TRUE (site->XpushProjectToPhysicalDevice (units, false, false, message));
    // The counts stay at 10 and 40, where a list that was added to would show 20 and 80. The list
    // is read from the device again, since a push may put a new object there.
    EXPECT_EQ (site->webFileList->fileSources.size(), 10);
    EXPECT_EQ (site->webFileList->resourceNames.size(), 40);

    // Unmapped: the not-mapped line; a push before any compile: nothing said.
    site->XunMapPhysicalDevice();
    // Cleared so that the text found below can only come from the push without a mapping.
    message.clear();
    EXPECT_FALSE (site->XpushProjectToPhysicalDevice (units, false, false, message));
    EXPECT_TRUE (message.contains ("is NOT mapped")) << message;

    // Mapped to a unit of its own but never compiled, which separates this case from the unmapped
    // one: the push fails and adds no message.
    auto* fresh = addSiteMaster ("Fresh", 0x5201, { "Only" });
    message.clear();
    EXPECT_FALSE (fresh->XpushProjectToPhysicalDevice (units, false, false, message));
    EXPECT_TRUE (message.isEmpty()) << message;
}

TEST_F (XPelorandSMDeviceTest, TwoSiteMastersKeepTheirFilesApart)
{
    auto* first = addSiteMaster ("First", 0x5300, { "Main Hall" });
    // Both devices have a page called "Main Hall", so a shared folder would make their files
    // collide. Different passwords and an extra page on this one reveal whose files are whose.
    auto* second = addSiteMaster ("Second", 0x5301, { "Main Hall", "Bar" });
    page (*first, 0)->password = "one";
    page (*second, 0)->password = "two";

    ASSERT_TRUE (compile (*first).compiled);
    // The second compile runs before the first device is pushed or read, so anything it overwrote
    // would show in the first device's files.
    ASSERT_TRUE (compile (*second).compiled);

    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    ASSERT_TRUE (first->XpushProjectToPhysicalDevice (units, false, false, message));
    ASSERT_TRUE (second->XpushProjectToPhysicalDevice (units, false, false, message));

    EXPECT_NE (first->XgetWebFolder(), second->XgetWebFolder());

    for (auto* device : { first, second })
    {
        const auto own = device->XgetWebFolder().getFullPathName();

        // The slash after the folder name matters: without it, a folder named 1 would also match
        // sources in a folder named 12.
        for (auto& source : device->webFileList->fileSources)
            EXPECT_TRUE (source.startsWith (own + "/")) << source;
    }

    // The first site master's page password is still its own.
    EXPECT_TRUE (read (*first, "password.conf").contains ("<PASSWORD>one</PASSWORD>"));
    EXPECT_TRUE (read (*second, "password.conf").contains ("<PASSWORD>two</PASSWORD>"));
    // Only the second device has a page named Bar, so its file must not turn up in the first
    // folder.
    EXPECT_FALSE (first->XgetWebFolder().getChildFile ("Bar.html").exists());
}

TEST_F (XPelorandSMDeviceTest, HostilePageNamesAreRefusedOrEscapedAndNothingLeavesTheFolder)
{
    // Four of the seven names are refused: ../x leads out of the folder, .hidden starts with a
    // dot, the last holds a tab, and A_B needs the file A_B.html that "A B" has already taken. The
    // quotation mark and the angle brackets are allowed and must be escaped.
    auto* site = addSiteMaster ("Site", 0x5400, { "a\"b", "<script>", "../x", "A B", "A_B", ".hidden", juce::String ("tab\there") });
    auto r = compile (*site);
    // One refused page makes the compile as a whole fail, although the usable pages are still
    // written, as the checks below show.
    EXPECT_FALSE (r.compiled);
    EXPECT_EQ (r.status, QUELTO_RESULT_ERROR);

    for (auto* refused : { "../x", "A_B", ".hidden" })
        EXPECT_TRUE (r.message.contains ("Web page \"" + juce::String (refused) + "\"")) << r.message;

    EXPECT_TRUE (r.message.contains ("Web page \"tab\there\"")) << r.message;
    // When two names lead to the same file, the earlier page keeps it and only the later one is
    // reported.
    EXPECT_FALSE (r.message.contains ("Web page \"A B\"")) << r.message;

    // The usable pages are written, their names escaped in the home page.
    const auto home = read (*site, "index.html");
    EXPECT_TRUE (home.contains ("value=\"a&quot;b\"")) << home;
    EXPECT_TRUE (home.contains ("value=\"&lt;script&gt;\"")) << home;
    EXPECT_FALSE (home.contains ("<script>"));
    EXPECT_TRUE (home.contains ("PAGE=A_B.html"));
    // The file on disk keeps the quotation mark. Escaping applies to the home page's text and
    // links, not to file names.
    EXPECT_TRUE (site->XgetWebFolder().getChildFile ("a\"b.html").existsAsFile());
    EXPECT_FALSE (home.contains ("x.html"));

    int exitCode = -1;
    auto buttons = runProgram ({ "/usr/bin/python3", "-c", buttonReader, site->XgetWebFolder().getChildFile ("index.html").getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << buttons;
    // The same name takes two forms: the label decodes to a"b, while the link carries the mark
    // percent-encoded as %22, so that it neither ends the script string nor breaks the address.
    EXPECT_TRUE (buttons.contains ("a\"b|window.location='cgi/XLogin.php?PAGE=a%22b.html'")) << buttons;
    EXPECT_TRUE (buttons.contains ("<script>|window.location='cgi/XLogin.php?PAGE=%3Cscript%3E.html'")) << buttons;

    // Nothing was written beside the device's folder.
    EXPECT_FALSE (site->XgetWebFolder().getParentDirectory().getChildFile ("x.html").exists());
    EXPECT_FALSE (folder.child ("x.html").exists());
    // A single entry in the parent directory, the device's own folder, shows that no page name
    // placed anything next to it.
    EXPECT_EQ (site->XgetWebFolder().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
}

TEST_F (XPelorandSMDeviceTest, TheTranslatorTablePadsNamesByLettersAndKeepsTheOldFileOnFailure)
{
    auto* site = addSiteMaster ("Site", 0x5500, { "Main" });
    auto* dsp = addDSPDevice (0x42);
    // Each é takes two bytes in UTF-8, so the name has 9 characters but 11 bytes, and padding by
    // bytes would give a different result from padding by characters.
    const auto accented = juce::String::fromUTF8 ("Salle \xc3\xa9t\xc3\xa9");
    // At 40 characters the name is longer than the padded width. It has to be written in full,
    // neither cut nor padded.
    const auto longName = juce::String::repeatedString ("x", 40);
    addControl (*site, accented, dsp->componentID, 0);
    addControl (*site, longName, dsp->componentID, 3);
    ASSERT_TRUE (compile (*site).compiled);

    const auto table = read (*site, "translator.conf");
    ASSERT_EQ (accented.length(), 9);   // eleven bytes
    // 9 characters and 23 spaces make 32. Counting bytes would leave only 21 spaces and put the
    // column out of line.
    EXPECT_TRUE (table.contains ("CONTROL_ID=\"" + accented + juce::String::repeatedString (" ", 23) + "\"")) << table;
    EXPECT_TRUE (table.contains ("CONTROL_ID=\"" + longName + "\"")) << table;
    EXPECT_TRUE (table.contains ("DEV=\"0x000000000042\""));

    // A control bound to no device is left out (the project's compile names it): the others
    // are written as before.
    addControl (*site, "Stray", 0, 0);
    // The stray entry is skipped without failing the compile, and the file must equal the earlier
    // table exactly, with no blank row where the entry would have been.
    auto r = compile (*site);
    EXPECT_TRUE (r.compiled) << r.message;
    EXPECT_EQ (read (*site, "translator.conf"), table);

    // Something else among the entries fails it; the file of the last compile stays.
    juce::Array<XBaseObject*> entries (site->XgetThirdPartyControlContainer()->children);
    // The array is a copy of the container's list, so adding a web page to it gives the compile a
    // wrong entry without changing the site master.
    entries.add (page (*site, 0));
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    // Uses the device map left by the last compile(), so the genuine entries still resolve and the
    // foreign object is what makes the call fail.
    EXPECT_FALSE (XPelorandSMDevice::XgenericCompile3rdPartyControl (entries, maps.deviceIDs, status, message, site->XgetWebFolder()));
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_TRUE (message.contains ("\nError generating config file."));
    // The good entries come before the bad one, so an unchanged file shows that nothing is written
    // over it until the whole table has been built.
    EXPECT_EQ (read (*site, "translator.conf"), table);
}

TEST_F (XPelorandSMDeviceTest, EmptyListsAndMissingChildren)
{
    juce::Array<XBaseObject*> none;
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    // The test only names this folder. The compile functions called below have to create it before
    // they write.
    const auto web = folder.child ("web").getChildFile ("9");

    // With no pages the call still succeeds, and the home page carries a hint for the user in
    // place of buttons.
    ASSERT_TRUE (XPelorandSMDevice::XgenericCompileWebPanels (project.get(), maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters,
                                                              maps.dspTypes, none, status, message, web));
    const auto home = web.getChildFile ("index.html").loadFileAsString();
    EXPECT_TRUE (home.contains ("<p>No control page defined!</p>"));
    // The application name passes through the same XML conversion as other text, so the expected
    // string has to be converted too.
    EXPECT_TRUE (home.contains ("<p>Please use \"" + XXMLUtility::XconvertTextForXML (XSystemSetting::C_Singleton.applicationName)));
    EXPECT_EQ (web.getChildFile ("password.conf").loadFileAsString(), "<QUELTO>\n</QUELTO>");

    ASSERT_TRUE (XPelorandSMDevice::XgenericCompileScheduler (none, status, message, web));
    EXPECT_EQ (web.getChildFile ("scheduler.conf").loadFileAsString(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<SCHEDULE_LIST>\n</SCHEDULE_LIST>\n</QUELTO>");
    ASSERT_TRUE (XPelorandSMDevice::XgenericCompile3rdPartyControl (none, maps.deviceIDs, status, message, web));
    EXPECT_EQ (web.getChildFile ("translator.conf").loadFileAsString(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<TRANSLATOR_TABLE>\n</TRANSLATOR_TABLE>\n</QUELTO>");
    // The same status and message went through the three calls above, so their starting values
    // here show that an empty list is neither a warning nor an error.
    EXPECT_EQ (status, QUELTO_RESULT_OK);
    EXPECT_TRUE (message.isEmpty());

    // A scheduler file that cannot be written is an error the user is told about.
    const auto blocked = folder.child ("blocked");
    // A plain file occupies the path that should be the output folder, so the folder cannot be
    // created and the write has to fail.
    blocked.replaceWithText ("a file where the folder should be");
    EXPECT_FALSE (XPelorandSMDevice::XgenericCompileScheduler (none, status, message, blocked));
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_TRUE (message.isNotEmpty());

    // A site master without its schedule list does not compile, without a message.
    auto* site = addSiteMaster ("Site", 0x5600, { "Main" });
    auto* schedules = site->XgetScheduleContainer();
    // The pointer is fetched first because removal needs the object itself. Afterwards the device
    // has no schedule container for the compile to find.
    site->XremoveChild (schedules);
    auto r = compile (*site);
    EXPECT_FALSE (r.compiled);
    EXPECT_TRUE (r.message.isEmpty()) << r.message;
}

TEST_F (XPelorandSMDeviceTest, PageNamesOfTheHomePageOrTooLongAreRefusedByNameAndPushesListOnlyCheckedFiles)
{
    // 245 letters and the five characters of .html make 250 bytes, and this name is accepted. The
    // next one, at 251 letters, already exceeds 250 on its own.
    const juce::String longest = juce::String::repeatedString ("L", 245);
    const juce::String tooLong = juce::String::repeatedString ("T", 251);
    // The two refused names sit between usable ones, so the test also shows how later pages are
    // numbered once a page has been passed over.
    auto* site = addSiteMaster ("Site", 0x5500, { "Main Hall", "index", longest, tooLong, "Lobby" });
    page (*site, 0)->password = "secret";

    auto r = compile (*site);
    EXPECT_FALSE (r.compiled);
    EXPECT_EQ (r.status, QUELTO_RESULT_ERROR);
    EXPECT_TRUE (r.message.contains ("Web page \"index\" would replace the home page (index.html).")) << r.message;
    // Called directly with capitals to show that the comparison ignores case, since INDEX.html and
    // index.html are the same file on some file systems.
    EXPECT_EQ (XWebPanelFiles::XgetPageStemProblem ("INDEX"), "would replace the home page (index.html).");
    EXPECT_TRUE (r.message.contains ("Web page \"" + tooLong + "\" has a name too long for a file name (at most 250 bytes).")) << r.message;
    EXPECT_FALSE (r.message.contains ("Web page \"" + longest + "\"")) << r.message;

    // The home page stays the home page; a 245-character page is written; nothing else is left.
    EXPECT_TRUE (read (*site, "index.html").contains ("Web Control Home"));
    EXPECT_TRUE (site->XgetWebFolder().getChildFile (longest + ".html").existsAsFile());
    // Script numbers count written pages, not positions in the container: Main Hall takes 0, the
    // long name takes 1 and Lobby takes 2, although Lobby stands at index 4.
    EXPECT_TRUE (read (*site, "javascript/XObjectList_2.js").startsWith ("var G_pageIndex = 2;")) << "Lobby is the third page written";

    for (auto& f : site->XgetWebFolder().findChildFiles (juce::File::findFiles, true))
        EXPECT_FALSE (f.getFileName().startsWithChar ('.')) << f.getFullPathName();

    // The files that hold page passwords are the user's only.
    struct stat info {};
    ASSERT_EQ (::stat (site->XgetWebFolder().getChildFile ("password.conf").getFullPathName().toRawUTF8(), &info), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions. 0600 means read
    // and write for the owner and nothing for group or others.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_TRUE (read (*site, "password.conf").contains ("<PASSWORD>secret</PASSWORD>"));

    // A push lists the pages as the compile named them, even after a page was renamed to leave
    // the folder: every source lies in the device's folder and no target climbs out.
    for (int i : { 1, 3 })
        page (*site, i)->XsetName ("Room " + juce::String (i));

    // Pages 1 and 3 are now "Room 1" and "Room 3", so no name is refused any more and the compile
    // must succeed before the push can be tested.
    ASSERT_TRUE (compile (*site).compiled);
    // The two renames come after the compile and before the push, so the push meets names that the
    // compile has not checked: one that climbs out of the folder and one that belongs to the home
    // page.
    page (*site, 4)->XsetName ("../../../etc/passwd");
    page (*site, 1)->XsetName ("index");

    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    ASSERT_TRUE (site->XpushProjectToPhysicalDevice (units, false, false, message)) << message;
    const auto& list = *site->webFileList;
    const auto own = site->XgetWebFolder().getFullPathName() + "/";

    for (int i = 0; i < list.fileSources.size(); ++i)
    {
        EXPECT_TRUE (list.fileSources[i].startsWith (own)) << list.fileSources[i];
        // The line above compares plain text, while this one compares parsed paths, so a source
        // has to pass both.
        EXPECT_TRUE (juce::File (list.fileSources[i]).isAChildOf (site->XgetWebFolder())) << list.fileSources[i];
        EXPECT_FALSE (list.fileTargets[i].contains ("etc/passwd")) << list.fileTargets[i];
    }

    EXPECT_EQ (list.fileTargets.joinIntoString (","), "../conf/project.conf,../conf/webserver.conf,../conf/translator.conf,../conf/scheduler.conf,"
                                                      "index.html,../conf/password.conf,Main_Hall.html,javascript/XObjectList_0.js,"
                                                      + longest + ".html,javascript/XObjectList_1.js,Room_3.html,javascript/XObjectList_2.js");
}
