/*
 * Takes Lua drivers through creation, writing, installing, reinstalling, removal and download. One
 * driver file feeds two libraries, a driver definition and a device definition under the same ID,
 * and the tests compare both with the settings, the log and the reported errors. The fixture
 * writes real driver files, mostly at the cache path the program itself computes. The download
 * tests add a local HTTPS server; there the loader's thread only stores files, and the message
 * loop has to run before the libraries change.
 */
#include "definitions/DefinitionsTestSupport.h"
#include "ids/XGenericParameterID.h"
#include "services/HttpsTestSupport.h"
#include "services/XURLFetcher.h"

#include <juce_events/juce_events.h>

#include <algorithm>

class XLuaDriverTest : public DefinitionsFixture
{
protected:
    using Edit = std::function<void (XLuaDeviceDriverDefinition&)>;

    /** Writes a Lua driver file holding one driver definition of that ID. */
    static bool writeDriverFile (const juce::File& file, juce::uint32 driverID, const Edit& edit = {},
                                 QueltoXMLType type = QUELTO_XML_TYPE_LUA_DRIVER, const juce::String& extraDefinitions = {})
    {
        // A new definition is already a complete custom driver with a script, so a case changes
        // just what it is about. The edit runs after the ID is set and could replace that as well.
        XLuaDeviceDriverDefinition driver;
        driver.ID = driverID;
        driver.CTL_PCOL = (juce::int32) driverID;

        if (edit)
            edit (driver);

        // The cache folder may not exist yet when a test writes its first driver file.
        file.getParentDirectory().createDirectory();
        return XXMLUtility::XwriteDocument (file, type, [&] (juce::OutputStream* stream)
        {
            // Extra definitions go in front of the driver's own, which lets a case place a faulty
            // definition first. The chain stops at the first write that fails.
            return XXMLUtility::XappendText (stream, "\n<LIBRARY>\n<DRIVER_DEF>" + extraDefinitions)
                && driver.XupdateXML (stream)
                && XXMLUtility::XappendText (stream, "\n</DRIVER_DEF>\n<INTERFACE/>\n</LIBRARY>\n");
        });
    }

    static juce::File cacheFile (juce::uint32 driverID)
    {
        return juce::File (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID));
    }

    static XLuaDeviceDriverDefinition* driver (juce::uint32 driverID)
    {
        // Null stands both for an unknown ID and for a definition of another class, so the tests
        // can read it as "no such driver".
        return dynamic_cast<XLuaDeviceDriverDefinition*> (manager().luaDriverLibrary.XgetDefinition (driverID));
    }

    static XVarnelDeviceDefinition* device (juce::uint32 driverID)
    {
        return dynamic_cast<XVarnelDeviceDefinition*> (manager().varnelDeviceLibrary.XgetDefinition (driverID));
    }
};

//==============================================================================
TEST_F (XLuaDriverTest, ANewDefinitionIsANewCustomDriver)
{
    // Two new drivers in a row get the same name, because constructing one does not register its
    // name. Only after XaddName does the next one become "NewDriver-1".
    XLuaDeviceDriverDefinition first, second;
    EXPECT_EQ (first.name, "NewDriver");
    EXPECT_EQ (second.name, "NewDriver");
    EXPECT_EQ (first.description, "Custom Lua Driver");
    EXPECT_EQ (first.category1, "Custom Defined");
    EXPECT_EQ (first.manufacturer, "User Defined");
    EXPECT_EQ (first.BOOT_ID, 0x4001);
    EXPECT_EQ (first.MASTER_IO_CARD, "CARD_CUSTOM_MASTER");
    EXPECT_EQ (first.CTL_DRIVER_TYPE, 1);
    EXPECT_TRUE (first.CTL_MAP && first.custom);
    EXPECT_EQ (first.VERSION, "1.0.0");
    EXPECT_EQ (first.C_DATE, first.M_DATE);
    EXPECT_EQ (first.LUA_SCRIPT, XLuaDeviceDriverDefinition::C_scriptTemplate);

    XLuaDeviceDriverDefinition::C_nameChecker.XaddName ("NewDriver");
    XLuaDeviceDriverDefinition third;
    EXPECT_EQ (third.name, "NewDriver-1");
    // Names are compared without regard to case, but the suffix is added to the spelling that was
    // passed in.
    EXPECT_EQ (XDefinitionLibraryManager::XgenerateLuaDriverName ("newdriver"), "newdriver-1");
    EXPECT_EQ (XDefinitionLibraryManager::XgenerateLuaDriverDescription ("Custom Lua Driver"), "Custom Lua Driver");
    // The name checker is static. Without clearing it, later tests in this process would get
    // suffixed names.
    XLuaDeviceDriverDefinition::C_nameChecker.XclearNames();

    // The template is Lua with every function the controller calls, and ends with an empty line.
    const auto& script = XLuaDeviceDriverDefinition::C_scriptTemplate;
    EXPECT_TRUE (script.endsWith ("end\n\n"));
    // indexOf gives -1 for a missing function, which is not greater than -1 or any found position.
    // One comparison thus catches both a missing function and one that is out of order.
    int previous = -1;

    for (auto* function : { "LuaDriverInitialization", "LuaTCPServerConnectionCreatedCallback", "LuaTCPServerConnectionClosedCallback",
                            "LuaTCPServerMessageReceivedCallback", "LuaTCPClientMessageReceivedCallback", "LuaUDPServerMessageReceivedCallback",
                            "LuaUIUpdatedCallback", "LuaTimerCallback" })
    {
        const auto at = script.indexOf ("function " + juce::String (function) + "(");
        EXPECT_GT (at, previous) << function;
        previous = at;
    }

    EXPECT_TRUE (script.contains (juce::String::repeatedString ("-", 82) + "\n"));
    const auto file = folder.child ("template.lua");
    file.replaceWithText (script);
    int exitCode = -1;
    // With -p luac only parses the script and writes no compiled file.
    const auto output = runProgram ({ "luac5.3", "-p", file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << output;
}

TEST_F (XLuaDriverTest, DefinitionReadWriteAndParameterData)
{
    auto element = parse ("<DEFINITION ID=\"4500009\" NAME=\"D\" NUM_IN=\"70000\" DL_URL=\"https://example.invalid/a.xml\" CUSTOM=\"true\">"
                          "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" NAME=\"Bytes\" DEFAULT=\"01 ff 1A\"/>"
                          "<device_param_id ID=\"1\" PARAM_ID_D_TYPE=\"12\" NAME=\"User\" DEFAULT=\"admin\"/>"
                          "<DEVICE_PARAM_ID NAME=\"dropped\"/></DEFINITION>");
    XLuaDeviceDriverDefinition d;
    ASSERT_EQ (d.XloadXML (element.get()), 4500009u);
    // NUM_IN keeps 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ (d.NUM_IN, 4464);
    EXPECT_FALSE (d.custom);
    // The entry in small letters is taken; the one without an ID is left out.
    EXPECT_EQ (d.deviceParameters.size(), 2);
    // The constructor filled in the script template, and loading an element without a script
    // clears it.
    EXPECT_TRUE (d.LUA_SCRIPT.isEmpty());

    // A later read without DL_URL keeps the download location.
    auto again = parse ("<DEFINITION ID=\"4500009\" NAME=\"D\"/>");
    d.XloadXML (again.get());
    EXPECT_EQ (d.DL_URL, "https://example.invalid/a.xml");
    // Device parameters follow the element that was read last, unlike the download location, so
    // the first element is loaded again below for the checks that need them.
    EXPECT_TRUE (d.deviceParameters.isEmpty());
    d.XloadXML (element.get());

    XDeviceGenericParameterID image;
    // An attribute is already present before the call. The count of 2 shows that the old one is
    // replaced, not added to.
    image.XaddDeviceAttr (7);
    d.XinitializeDeviceParameterIDData (&image);
    ASSERT_EQ (image.deviceAttributes.XgetCount(), 2);
    EXPECT_EQ (juce::String::toHexString (image.deviceAttributes.XgetValue (0), 3), "01 ff 1a");
    juce::String user;
    EXPECT_TRUE (image.deviceAttributes.XreadText (1, user));
    EXPECT_EQ (user, "admin");
    // Null is accepted and does nothing.
    d.XinitializeDeviceParameterIDData (nullptr);

    XDSPGenericParameterID parameter;
    // The old key must give way to the single key "Default".
    parameter.XaddKeyAttr (juce::String ("old"));
    XLuaDeviceDriverDefinition::XinitializeLuaDriverParameterIDData (&parameter);
    juce::String key;
    ASSERT_EQ (parameter.keyAttributes.XgetCount(), 1);
    EXPECT_TRUE (parameter.XreadKeyAttr (0, key));
    EXPECT_EQ (key, "Default");

    // Empty script, zero counts: no LUA_SCRIPT and no counts, but always a SIGN.
    juce::MemoryOutputStream written;
    // The count is still 4464 from the load and would be written otherwise.
    d.NUM_IN = 0;
    EXPECT_TRUE (d.XupdateXML (&written));
    EXPECT_TRUE (written.toString().contains (" SIGN=\"\""));
    EXPECT_FALSE (written.toString().contains ("LUA_SCRIPT"));
    EXPECT_FALSE (written.toString().contains ("NUM_IN"));
    // The definition still holds its download location here; it is read from XML but not written.
    EXPECT_FALSE (written.toString().contains ("DL_URL"));
    EXPECT_TRUE (written.toString().contains ("\n<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" NAME=\"Bytes\" DEFAULT=\"01 ff 1A\"></DEVICE_PARAM_ID>"));

    // Thirty characters run out inside the element, and the failure has to reach the caller.
    LimitedOutputStream limited (30);
    EXPECT_FALSE (d.XupdateXML (&limited));

    // Cache file names.
    EXPECT_EQ (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileName (4500001), "Lua_4500001.xml");
    EXPECT_EQ (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (7), folder.get().getFullPathName() + "/LuaDriverCache/Lua_7.xml");

    // A folder in front of the name is ignored. Another prefix, another extension or missing
    // digits give 0, which stands for no driver.
    for (auto& [name, id] : { std::pair<const char*, int> { "Lua_4500002.xml", 4500002 }, { "/a/b/Lua_4500002.xml", 4500002 },
                              { "Driver_12.xml", 0 }, { "Lua_12.txt", 0 }, { "Lua_.xml", 0 } })
        EXPECT_EQ (XLuaDeviceDriverDefinition::XgetLuaDriverIDFromFileName (name), id) << name;

    // The copy takes the script, the custom flag and the parameters, not the signature.
    XLuaDeviceDriverDefinition target;
    d.SIGN = "S";
    d.LUA_SCRIPT = "return";
    d.XcloneObject (&target);
    EXPECT_EQ (target.LUA_SCRIPT, "return");
    EXPECT_EQ (target.deviceParameters.size(), 2);
    EXPECT_TRUE (target.SIGN.isEmpty());
    EXPECT_EQ (target.ID, 4500009u);
}

//==============================================================================
TEST_F (XLuaDriverTest, WriteInstallReinstallFindAndRemove)
{
    // These are the characters that have to be escaped in an XML attribute, so a signature that
    // survives shows that both writing and reading handle them.
    const juce::String signature = "sig \"A\" <b> & 'c'";
    const auto file = cacheFile (4500001);

    ASSERT_TRUE (writeDriverFile (file, 4500001, [&] (XLuaDeviceDriverDefinition& d)
    {
        d.name = "Driver One";
        d.description = "First driver";
        d.SIGN = signature;
        d.NUM_IN = 2;
        d.NUM_NET_OUT = 4;
        d.DANTE = true;
        // CONF_MAP is not set by hand in this edit, yet the file and the installed device below
        // have it as TRUE.
        d.XupdateDefinitionForLuaDriverSave();
        d.deviceParameters.add (new XGenericParameterIDDescription());
        d.deviceParameters[0]->ID = 0;
        d.deviceParameters[0]->PARAM_ID_D_TYPE = 12;
        d.deviceParameters[0]->NAME = "User <name>";
    }));

    // The file is XML that an independent reader takes, the signature escaped.
    ASSERT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/QUELTO_HEADER/@XML_TYPE)"), "15");
    EXPECT_EQ (xmllintXPath (file, "string(//DRIVER_DEF/DEFINITION/@SIGN)"), signature);
    EXPECT_EQ (xmllintXPath (file, "string(//DRIVER_DEF/DEFINITION/@CONF_MAP)"), "TRUE");
    EXPECT_EQ (xmllintXPath (file, "string(//DEFINITION/DEVICE_PARAM_ID/@NAME)"), "User <name>");

    juce::String error;
    // A single call reads the cache file into both libraries, records the ID in the settings and
    // saves them to disk, as the checks below show one by one.
    ASSERT_TRUE (XDefinitionLibraryManager::XreInstallSpecificLuaDriverDefinition (4500001, error));
    EXPECT_TRUE (error.isEmpty());
    auto* installed = driver (4500001);
    ASSERT_NE (installed, nullptr);
    EXPECT_EQ (installed->SIGN, signature);
    EXPECT_TRUE (installed->cached);
    // The line break at the end of the searched text shows that the script's lines survive the way
    // through the file.
    EXPECT_TRUE (installed->LUA_SCRIPT.contains ("function LuaTimerCallback()\n"));
    ASSERT_NE (device (4500001), nullptr);
    EXPECT_EQ (device (4500001)->NUM_NET_OUT, 4);
    EXPECT_TRUE (device (4500001)->CONF_MAP);
    EXPECT_EQ (settings().installedLuaDrivers, juce::Array<unsigned int> ({ 4500001u }));
    EXPECT_TRUE (XSystemSetting::XgetSettingsFile().loadFileAsString().contains ("4500001"));

    EXPECT_EQ (XDefinitionLibraryManager::XsearchLuaDefinitionIDWithSignature (signature), 4500001u);
    // Signatures are compared with regard to case, and 0 means that none was found.
    EXPECT_EQ (XDefinitionLibraryManager::XsearchLuaDefinitionIDWithSignature (signature.toUpperCase()), 0u);
    // Installing registers the driver's name, so a name differing only in case now gets a suffix.
    EXPECT_EQ (XDefinitionLibraryManager::XgenerateLuaDriverName ("driver one"), "driver one-1");
    // The general lookup does not hand out the driver definition for this ID. Whoever needs the
    // driver has to ask with XgetLuaDeviceDriverDefinition.
    EXPECT_EQ (dynamic_cast<XLuaDeviceDriverDefinition*> (XDefinitionLibraryManager::XgetDefinition (4500001u)), nullptr);
    EXPECT_EQ (XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition (4500001), installed);

    // A reinstall reads the new file over the same definitions, and the driver is listed once.
    ASSERT_TRUE (writeDriverFile (file, 4500001, [&] (XLuaDeviceDriverDefinition& d)
    {
        d.name = "Driver One";
        d.SIGN = "new signature";
        d.VERSION = "2.0.0";
    }));
    ASSERT_TRUE (XDefinitionLibraryManager::XreInstallSpecificLuaDriverDefinition (4500001, error));
    // The object stays the same and only its contents change, so pointers taken before the
    // reinstall remain valid. The old signature no longer finds it.
    EXPECT_EQ (driver (4500001), installed);
    EXPECT_EQ (installed->VERSION, "2.0.0");
    EXPECT_EQ (XDefinitionLibraryManager::XsearchLuaDefinitionIDWithSignature ("new signature"), 4500001u);
    EXPECT_EQ (XDefinitionLibraryManager::XsearchLuaDefinitionIDWithSignature (signature), 0u);
    EXPECT_EQ (settings().installedLuaDrivers.size(), 1);

    // Removing marks both definitions; nothing is deleted.
    settings().installedLuaDrivers.removeAllInstancesOf (4500001u);
    XDefinitionLibraryManager::XremoveLuaDeviceAndDriverID (4500001);
    EXPECT_TRUE (installed->removedMark);
    EXPECT_TRUE (device (4500001)->removedMark);
    // The signature search passes over marked drivers, but the lookup by ID still returns them.
    // Code using the latter must check removedMark itself.
    EXPECT_EQ (XDefinitionLibraryManager::XsearchLuaDefinitionIDWithSignature ("new signature"), 0u);
    EXPECT_EQ (XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition (4500001), installed);
    EXPECT_TRUE (file.existsAsFile());

    EXPECT_EQ (XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition (4500077), nullptr);
    EXPECT_EQ (countLog ("XDefinitionLibraryManager->XgetLuaDeviceDriverDefinition: Definition ID not found: 4500077"), 1);
}

TEST_F (XLuaDriverTest, BadDriverFilesAreRefusedAndReported)
{
    juce::String error;
    // ID 0 means there is nothing to install and counts as success, without an error text.
    EXPECT_TRUE (XDefinitionLibraryManager::XreInstallSpecificLuaDriverDefinition (0, error));
    EXPECT_TRUE (error.isEmpty());

    // A file of another type.
    ASSERT_TRUE (writeDriverFile (cacheFile (4500002), 4500002, {}, QUELTO_XML_TYPE_GENERAL));
    EXPECT_FALSE (XDefinitionLibraryManager::XreInstallSpecificLuaDriverDefinition (4500002, error));
    EXPECT_EQ (error, "Lua Driver ID : 4500002 Error loading in driver definition cache file : " + cacheFile (4500002).getFullPathName() + "\n");
    EXPECT_EQ (countLog ("XLuaDeviceDriverDefinitionLibrary->XinstallLuaDriverXML: invalid XML Type detected in file:"), 1);
    EXPECT_TRUE (settings().installedLuaDrivers.isEmpty());

    // A missing file.
    EXPECT_FALSE (XDefinitionLibraryManager::XreInstallSpecificLuaDriverDefinition (4500003, error));
    EXPECT_EQ (countLog ("XLuaDeviceDriverDefinitionLibrary->XinstallLuaDriverXML: Driver file not found. Skipping config file : "), 1);

    // A first definition without ID: the driver part installs the second, the device part stops.
    ASSERT_TRUE (writeDriverFile (cacheFile (4500004), 4500004, {}, QUELTO_XML_TYPE_LUA_DRIVER, "\n<DEFINITION NAME=\"no id\"></DEFINITION>"));
    // False does not mean that nothing changed: the definition after the faulty one is in the
    // driver library all the same. The device library gives up at the faulty one, so the driver
    // has no device here.
    EXPECT_FALSE (manager().luaDriverLibrary.XreInstallLuaDriverXML (cacheFile (4500004).getFullPathName()));
    EXPECT_NE (driver (4500004), nullptr);
    EXPECT_FALSE (manager().varnelDeviceLibrary.XreInstallLuaDriverDeviceXML (cacheFile (4500004).getFullPathName()));
    EXPECT_EQ (device (4500004), nullptr);
    // Each of the two libraries logs the missing ID once.
    EXPECT_EQ (countLog ("Cannot obtain proper protocol ID for file : "), 2);

    // A cache file that is no Lua driver file leaves a driver not cached.
    cacheFile (4500004).replaceWithText ("<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"/></QUELTO>");
    // The file exists and is well-formed XML, but its header has type 4 where a driver file has
    // 15. Existence alone does not make a driver cached.
    driver (4500004)->XupdateDriverDefinitionStatus();
    EXPECT_FALSE (driver (4500004)->cached);
}

TEST_F (XLuaDriverTest, StartUpReadsTheOfficialListAndReinstallsCachedAndInstalledDrivers)
{
    // The list is found below a root element of another name and with its own tag in small
    // letters. Its definitions give name, description and address, while scripts come from the
    // driver files.
    folder.child ("LuaOfficalDriver.xml").replaceWithText (
        "<ANY><lua_driver_list DRIVER_FILE_VERSION=\"V3\">"
        "<DEFINITION ID=\"1000\" NAME=\"Official\" DESC=\"Official driver\" DL_URL=\"https://example.invalid/1000.xml\"/>"
        "<DEFINITION ID=\"1001\" NAME=\"Cached\" DESC=\"From the list\"/>"
        "<DEFINITION NAME=\"no id\"/></lua_driver_list></ANY>");
    ASSERT_TRUE (writeDriverFile (cacheFile (1001), 1001, [] (XLuaDeviceDriverDefinition& d) { d.name = "Cached"; d.description = "From the cache"; d.custom = false; }));
    ASSERT_TRUE (writeDriverFile (cacheFile (4500007), 4500007, [] (XLuaDeviceDriverDefinition& d) { d.name = "Mine"; d.description = "Mine"; d.SIGN = "mine"; }));
    // This driver is not in the official list. It is read at start-up because its ID is in the
    // settings.
    settings().installedLuaDrivers = { 4500007u };

    EXPECT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries());
    EXPECT_EQ (settings().luaDriverListVersion, "V3");
    ASSERT_NE (driver (1000), nullptr);
    EXPECT_EQ (driver (1000)->DL_URL, "https://example.invalid/1000.xml");
    // Being listed is enough for a driver and a device definition; cached needs a file in the
    // cache folder.
    EXPECT_FALSE (driver (1000)->cached);
    EXPECT_NE (device (1000), nullptr);
    ASSERT_NE (driver (1001), nullptr);
    // Driver 1001 is in the list and in the cache, and the cache file is read later, so its
    // description replaces the one from the list.
    EXPECT_EQ (driver (1001)->description, "From the cache");
    EXPECT_TRUE (driver (1001)->cached);
    ASSERT_NE (driver (4500007), nullptr);
    EXPECT_NE (device (4500007), nullptr);
    // The highest ID is static and may already be larger from an earlier test, hence no check for
    // equality.
    EXPECT_GE (XLuaDeviceDriverDefinition::C_maxCustomDriverID, 4500007u);
    EXPECT_EQ (XDefinitionLibraryManager::XsearchLuaDefinitionIDWithSignature ("mine"), 4500007u);

    // The 5 put in beforehand must disappear. Of the listed drivers 1001 has its cache file, so
    // 1000 alone remains.
    juce::Array<juce::uint32> missing { 5 };
    XDefinitionLibraryManager::XgetListOfAllNonCachedOfficialLuaDriverID (missing);
    EXPECT_EQ (missing, juce::Array<juce::uint32> ({ 1000u }));

    // A second reading of the list reads every driver again over the existing definitions.
    auto* official = driver (1000);
    XDefinitionLibraryManager::XreloadDeviceAndDriverFromConfigFile();
    EXPECT_EQ (driver (1000), official);
    // Drivers 1000, 1001 and 4500007 are there once each after two readings; the entry without an
    // ID added nothing.
    EXPECT_EQ (manager().luaDriverLibrary.XgetDefinitionIDList().size(), 3);
}

TEST_F (XLuaDriverTest, StartUpReportsEveryDriverThatDidNotInstallOncePerPass)
{
    folder.child ("LuaOfficalDriver.xml").replaceWithText (
        "<ANY><lua_driver_list DRIVER_FILE_VERSION=\"V3\"><DEFINITION ID=\"1001\" NAME=\"Cached\"/></lua_driver_list></ANY>");
    const auto goodCache = [] { return writeDriverFile (cacheFile (1001), 1001, [] (XLuaDeviceDriverDefinition& d) { d.custom = false; }); };
    // Still a driver file, so still marked cached, but its first definition has no ID.
    const auto brokenCache = [] { return writeDriverFile (cacheFile (1001), 1001, {}, QUELTO_XML_TYPE_LUA_DRIVER, "\n<DEFINITION NAME=\"no id\"></DEFINITION>"); };
    ASSERT_TRUE (writeDriverFile (cacheFile (4500007), 4500007, [] (XLuaDeviceDriverDefinition& d) { d.SIGN = "mine"; }));

    // This is the exact line a failed driver leaves in a report, line break included, so several
    // failures can be compared by joining lines.
    const auto line = [] (juce::uint32 id)
    {
        return "Lua Driver ID : " + juce::String (id) + " Error loading in driver definition cache file : " + cacheFile (id).getFullPathName() + "\n";
    };

    ASSERT_TRUE (brokenCache());
    // The same ID is listed twice and has no file, yet the report names it once.
    settings().installedLuaDrivers = { 4500008u, 4500008u };
    XLuaDriverInstallReport report;
    EXPECT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries (nullptr, &report));
    ASSERT_TRUE (driver (1001) != nullptr && driver (1001)->cached);
    EXPECT_EQ (report.cachedDrivers, line (1001));
    // When both passes fail, the report on installed drivers starts with the lines of the cached
    // pass, followed by its own. If no drivers are installed it stays empty, even though a cached
    // one failed, as the second case below shows.
    EXPECT_EQ (report.installedDrivers, line (1001) + line (4500008));

    // The highest installed ID is taken even when its file did not install.
    struct Case { const char* name; bool cacheBroken; juce::Array<unsigned int> installed; juce::String cached, installedReport; juce::uint32 highest; };
    // Each row gives the cache state, the installed IDs, both expected reports and the expected
    // highest ID. In the third row 0 is skipped without a line and the repeated 4500008 is
    // reported once. In the second row nothing is installed, so the highest ID stays 0.
    const Case cases[] = {
        { "all install", false, { 4500007u, 4500007u }, {}, {}, 4500007u },
        { "a cached driver fails", true, {}, line (1001), {}, 0u },
        { "an installed driver fails, named twice, and 0", false, { 4500008u, 0u, 4500008u }, {}, line (4500008), 4500008u },
        { "both passes fail", true, { 4500008u, 4500007u }, line (1001), line (1001) + line (4500008), 4500008u },
    };
    // The highest ID is static. It is saved here and put back after the loop, as each case starts
    // it from 0 to see the effect of that case alone.
    const auto savedHighest = XLuaDeviceDriverDefinition::C_maxCustomDriverID;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one cache file, so it is written anew each time, good or faulty.
        ASSERT_TRUE (c.cacheBroken ? brokenCache() : goodCache());
        settings().installedLuaDrivers = c.installed;
        XLuaDeviceDriverDefinition::C_maxCustomDriverID = 0;
        const auto result = XDefinitionLibraryManager::XreInstallCachedAndInstalledLuaDrivers();
        EXPECT_EQ (result.cachedDrivers, c.cached);
        EXPECT_EQ (result.installedDrivers, c.installedReport);

        EXPECT_EQ (XLuaDeviceDriverDefinition::C_maxCustomDriverID, c.highest);

        if (c.installed.contains (4500007u))
        {
            EXPECT_NE (device (4500007), nullptr);
        }
    }

    XLuaDeviceDriverDefinition::C_maxCustomDriverID = savedHighest;
}

//==============================================================================
class XLuaDriverDownloadTest : public XLuaDriverTest
{
protected:
    void SetUp() override
    {
        XLuaDriverTest::SetUp();
        ASSERT_TRUE (certificates.ok);
        // The local server's certificate comes from a test authority that the fetcher would not
        // accept by default.
        XURLFetcher::C_certificateAuthorityFile = certificates.ca.getFullPathName();
        served.createDirectory();
        server = std::make_unique<HttpsTestSupport::TestServer> (served, certificates.server, certificates.serverKey);
        ASSERT_TRUE (server->started && server->port > 0);
    }

    void TearDown() override
    {
        // The server stops first, then the authority path is cleared, since that is static and
        // would otherwise carry over into later tests. The base is torn down last, the reverse of
        // SetUp.
        server.reset();
        XURLFetcher::C_certificateAuthorityFile = {};
        XLuaDriverTest::TearDown();
    }

    /** Pumps the message loop until the condition holds or a few seconds passed. */
    static bool waitFor (const std::function<bool()>& condition)
    {
        // At most 200 rounds of 25 ms, about five seconds. Whatever the loader hands to the
        // message thread can only run while this loop runs.
        for (int i = 0; i < 200 && ! condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (25);

        // The condition is asked once more, so a change made in the last round still counts.
        return condition();
    }

    // Members are built in this order and destroyed in reverse, so the server goes before the
    // certificates and the folder path it was given.
    juce::File served { folder.child ("served") };
    HttpsTestSupport::TestCertificates certificates { HttpsTestSupport::makeFolder (folder.child ("certificates")) };
    std::unique_ptr<HttpsTestSupport::TestServer> server;
};

TEST_F (XLuaDriverDownloadTest, OfficialDriversComeOnlyFromVerifiedHTTPSAndInstallOnTheMessageThread)
{
    // Leaves the driver file in the served folder and returns its text as well. For driver 1000
    // the file itself is what matters; for the archives the text is packed.
    const auto driverText = [this] (juce::uint32 id)
    {
        const auto file = served.getChildFile ("driver_" + juce::String (id) + ".xml");
        writeDriverFile (file, id, [id] (XLuaDeviceDriverDefinition& d) { d.name = "Official " + juce::String (id); d.custom = false; d.VERSION = "9"; });
        return file.loadFileAsString();
    };

    driverText (1000);
    const auto zipped = HttpsTestSupport::zipOf ("Lua_1002.xml", driverText (1002));
    served.getChildFile ("driver_1002.zip").replaceWithData (zipped.getData(), zipped.getSize());
    // The entry name points one folder up. Unpacked in LuaDriverCache, it would end up beside that
    // folder.
    const auto escaping = HttpsTestSupport::zipOf ("../Lua_1003.xml", driverText (1003));
    served.getChildFile ("driver_1003.zip").replaceWithData (escaping.getData(), escaping.getSize());

    folder.child ("LuaOfficalDriver.xml").replaceWithText (
        "<LIST><LUA_DRIVER_LIST DRIVER_FILE_VERSION=\"1\">"
        "<DEFINITION ID=\"1000\" NAME=\"Official 1000\" DL_URL=\"" + server->url ("driver_1000.xml") + "\"/>"
        "<DEFINITION ID=\"1001\" NAME=\"Plain\" DL_URL=\"http://127.0.0.1:" + juce::String (server->port) + "/driver_1000.xml\"/>"
        "<DEFINITION ID=\"1002\" NAME=\"Official 1002\" DL_URL=\"" + server->url ("driver_1002.zip") + "\"/>"
        "<DEFINITION ID=\"1003\" NAME=\"Official 1003\" DL_URL=\"" + server->url ("driver_1003.zip") + "\"/>"
        "<DEFINITION ID=\"1004\" NAME=\"Nowhere\"/>"
        "</LUA_DRIVER_LIST></LIST>");

    XURLFileLoader loader;
    loader.pauseMs = 10;
    EXPECT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries (&loader));

    // The flag is set as soon as a download is queued and stays off for the plain HTTP address,
    // which is refused before any request is made.
    EXPECT_TRUE (driver (1000)->downloadRequested);
    EXPECT_FALSE (driver (1001)->downloadRequested);
    EXPECT_EQ (countLog ("Driver 1001 not downloaded, its address is not an HTTPS address: http://127.0.0.1:"), 1);

    // The loader's thread only stores the files; the libraries change on the message thread.
    ASSERT_TRUE (loader.waitForThreadToExit (20000));
    EXPECT_TRUE (cacheFile (1000).existsAsFile());
    EXPECT_FALSE (driver (1000)->cached);
    EXPECT_TRUE (driver (1000)->downloadRequested);

    // A failed download clears downloadRequested too, and that is how the wait knows driver 1003
    // has been dealt with.
    ASSERT_TRUE (waitFor ([] { return driver (1000)->cached && driver (1002)->cached && ! driver (1003)->downloadRequested; }));
    EXPECT_EQ (driver (1000)->VERSION, "9");
    EXPECT_EQ (driver (1002)->VERSION, "9");
    EXPECT_NE (device (1002), nullptr);

    // An archive entry that would leave the cache folder is not unpacked at all.
    EXPECT_FALSE (driver (1003)->cached);
    // This is where "../Lua_1003.xml" would have landed, seen from the cache folder.
    EXPECT_FALSE (folder.child ("Lua_1003.xml").exists());
    EXPECT_FALSE (cacheFile (1001).exists());

    // Official drivers are not recorded as installed custom drivers.
    EXPECT_TRUE (settings().installedLuaDrivers.isEmpty());

    juce::Array<juce::uint32> missing;
    XDefinitionLibraryManager::XgetListOfAllNonCachedOfficialLuaDriverID (missing);
    missing.sort();
    // Driver 1001 had a refused address, 1003 a rejected archive and 1004 no address. The IDs are
    // sorted first so that the check does not depend on the order of the list.
    EXPECT_EQ (missing, juce::Array<juce::uint32> ({ 1001u, 1003u, 1004u }));
}

TEST_F (XLuaDriverDownloadTest, BadDriverArchivesInstallNothingAndLeaveEveryCacheFileAsItWas)
{
    // File ID and defined ID are separate so that a file made for one driver can define another.
    // The files are made outside the served folder.
    const auto driverText = [this] (juce::uint32 fileID, juce::uint32 definedID)
    {
        const auto file = folder.child ("made").getChildFile ("driver_" + juce::String (fileID) + ".xml");
        writeDriverFile (file, definedID, [] (XLuaDeviceDriverDefinition& d) { d.custom = false; d.VERSION = "9"; });
        return file.loadFileAsString();
    };

    const auto serve = [this] (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        served.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    };

    // Driver 1000 is in the cache already: no archive below may change its file.
    ASSERT_TRUE (writeDriverFile (cacheFile (1000), 1000, [] (XLuaDeviceDriverDefinition& d) { d.custom = false; d.VERSION = "1"; }));
    const auto kept = cacheFile (1000).loadFileAsString();

    // A good archive that also carries another driver's file: only its own file is taken.
    serve ("good.zip", HttpsTestSupport::zipOf ({ { "Lua_1010.xml", driverText (1010, 1010) }, { "Lua_1000.xml", "<overwritten/>" } }));
    serve ("notzip.zip", { "plain text", 10 });

    // An entry stored as it is, one byte of it changed after its checksum was written.
    {
        const auto content = driverText (1013, 1013);
        juce::ZipFile::Builder builder;
        // Compression level 0 stores the text unchanged, so the version can be found and altered
        // in the archive's bytes. The builder takes over the stream, which keeps its own copy of
        // the text.
        builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true), 0, "Lua_1013.xml", juce::Time());
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        auto bytes = out.getMemoryBlock();
        // Still a good driver file of driver 1013 (version 8): only the checksum tells.
        const std::string marker ("VERSION=\"9\"");
        const auto* begin = static_cast<const char*> (bytes.getData());
        const auto* found = std::search (begin, begin + bytes.getSize(), marker.begin(), marker.end());
        // Without a match the write below would go past the end of the block, so the test has to
        // stop here.
        ASSERT_NE (found, begin + bytes.getSize()) << "the entry is stored as it is";
        // The marker has 11 characters, and 11 - 2 = 9 is the index of the digit between its
        // quotes.
        bytes[(size_t) (found - begin) + marker.size() - 2] = '8';
        serve ("crc.zip", bytes);
    }

    serve ("noentry.zip", HttpsTestSupport::zipOf ("driver.xml", driverText (1014, 1014)));
    // The entry carries the right file name for driver 1015 but defines driver 1000, which is
    // already cached. The name alone must not be enough to install it.
    serve ("foreign.zip", HttpsTestSupport::zipOf ("Lua_1015.xml", driverText (1015, 1000)));

    const auto entry = [this] (int id, const juce::String& file)
    {
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"Official " + juce::String (id) + "\" DL_URL=\"" + server->url (file) + "\"/>";
    };

    folder.child ("LuaOfficalDriver.xml").replaceWithText ("<LIST><LUA_DRIVER_LIST DRIVER_FILE_VERSION=\"1\">"
                                                          "<DEFINITION ID=\"1000\" NAME=\"Cached\"/>"
                                                          + entry (1010, "good.zip") + entry (1011, "notzip.zip") + entry (1012, "gone.zip")
                                                          + entry (1013, "crc.zip") + entry (1014, "noentry.zip") + entry (1015, "foreign.zip")
                                                          + "</LUA_DRIVER_LIST></LIST>");

    XURLFileLoader loader;
    loader.pauseMs = 10;
    EXPECT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries (&loader));
    ASSERT_TRUE (loader.waitForThreadToExit (20000));

    const juce::uint32 bad[] = { 1011, 1012, 1013, 1014, 1015 };
    // Waits for the good driver to be installed and for the requests of all bad ones to be closed;
    // checking earlier could miss a late change.
    ASSERT_TRUE (waitFor ([&]
    {
        return driver (1010)->cached && std::none_of (std::begin (bad), std::end (bad), [] (juce::uint32 id) { return driver (id)->downloadRequested; });
    }));

    for (auto id : bad)
    {
        SCOPED_TRACE (id);
        EXPECT_FALSE (driver (id)->cached);
        EXPECT_FALSE (cacheFile (id).exists());
    }

    EXPECT_EQ (countLog ("The archive of driver 1015 does not define that driver; not installed"), 1);
    // Two archives could have touched this file: good.zip carries an entry of that name, and
    // foreign.zip defines that driver.
    EXPECT_EQ (cacheFile (1000).loadFileAsString(), kept);

    // Nothing else is left in the cache folder: no staging file, no stray entry.
    juce::StringArray names;

    // Folders are listed as well as files, so a leftover staging folder would show up too.
    for (const auto& file : cacheFile (1000).getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());

    // The order in which the folder is listed is not fixed, so the names are sorted before they
    // are joined.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (" "), "Lua_1000.xml Lua_1010.xml");
}
