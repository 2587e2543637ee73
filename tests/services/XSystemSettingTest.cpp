/*
 * Checks the application's settings: their defaults, the XML attributes they are saved as, how odd
 * values are read, and what a failed save leaves behind. The tests change the one shared object
 * behind settings(), save it with XsaveSystemXML and read the file back, or feed attributes
 * straight to XloadSystemSettingXMLAttribute. XsingletonInitialization puts defaults back between
 * steps, so that a value found later must have come from the element just loaded. Where exact
 * output matters, the file is compared with stored golden bytes.
 */
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"
#include "services/XXMLUtility.h"
#include "services/ServicesTestSupport.h"
#include "support/TestFileLimit.h"
#include "support/TestLockedFolder.h"

#include <sys/stat.h>

#include <thread>

namespace
{
    /** Saves and reads the SYSTEM_SETTINGS element back with the program's reader. */
    std::unique_ptr<juce::XmlElement> saveAndRead()
    {
        // The root element is returned, so callers still have to find SYSTEM_SETTINGS below it.
        // The result of the save is not looked at here; a file that cannot be read back shows as a
        // null pointer, which callers assert on.
        XSystemSetting::XsaveSystemXML();
        return XXMLUtility::XreadXMLFile (XSystemSetting::XgetSettingsFile());
    }

    // Keeps the order of the file, so a comparison of the joined names checks the order of the
    // attributes as well as their presence.
    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;

        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));

        return names;
    }

    // Applies attributes without going through a file. The text is pasted into the element as it
    // stands, so special characters must already be escaped. The return type has to be void
    // because a failing ASSERT returns without a value, and it then leaves this helper, not the
    // calling test.
    void loadAttributes (const juce::String& attributes)
    {
        const auto element = juce::parseXML ("<SYSTEM_SETTINGS " + attributes + "/>");
        ASSERT_NE (element, nullptr);
        XSystemSetting::XloadSystemSettingXMLAttribute (element.get());
    }
}

using XSystemSettingTest = ServicesFixture;

TEST_F (XSystemSettingTest, DefaultsOfTheFirstAccess)
{
    const auto& s = settings();
    EXPECT_TRUE (XSystemSetting::C_classInitialized);
    EXPECT_EQ (s.offlineTolerance, 3);
    EXPECT_EQ (s.dsp3rdPartyPeriodicRead, 5);
    EXPECT_EQ (s.region, 1);
    EXPECT_EQ (s.language, 0);
    EXPECT_TRUE (s.displayStartup);
    EXPECT_TRUE (s.fullParamRead);
    EXPECT_TRUE (s.displayNewVersionMessage);
    EXPECT_FALSE (s.logToFile);
    EXPECT_FALSE (s.pelorandPCPanelRole) << "the computer plays no unit unless asked";
    EXPECT_FALSE (s.varnelUnitRole);
    EXPECT_EQ (s.softwareVersion, "4.11.2");
    EXPECT_EQ (s.browseFolder, juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    // The font tables have one entry for each language. No font name is stored at first, and the
    // size class starts at 1 for every language.
    for (int n = 0; n < XSystemSetting::C_languageCount; ++n)
    {
        EXPECT_EQ (s.fontSize[n], 1);
        EXPECT_TRUE (s.selectedFont[n].isEmpty());
    }

    EXPECT_EQ (XLabelText::C_CurrentLanguage.load(), 0);

    // Setting the field alone does not reach the text tables; XapplyLanguageToTextTables passes it
    // on to all three. The reset below must bring them back too, or texts would stay in language 3
    // while the setting says 0.
    settings().language = 3;
    XSystemSetting::XapplyLanguageToTextTables();
    EXPECT_EQ (XLabelText::C_CurrentLanguage.load(), 3);
    EXPECT_EQ (XLiteral::C_CurrentLanguage.load(), 3u);
    EXPECT_EQ (XTooltips::C_CurrentLanguage.load(), 3u);
    XSystemSetting::XsingletonInitialization();
    EXPECT_EQ (XLiteral::C_CurrentLanguage.load(), 0u);

    EXPECT_EQ (XSystemSetting::C_languageName[1], "Simplify Chinese");
    EXPECT_EQ (XSystemSetting::C_regionName[7], "Others");
    EXPECT_TRUE (XSystemSetting::C_swReleaseNote.startsWith ("Version 4.11.2"));
}

TEST_F (XSystemSettingTest, ASaveCutShortByAFullDiskLeavesTheOldFileAndStaysModified)
{
    const auto file = XSystemSetting::XgetSettingsFile();
    // The callback returns what the save reported, and the modified flag must be its opposite:
    // cleared by a save that worked, still set after one that was cut, so the change is not taken
    // as stored. The flag is set before each attempt because a successful one clears it.
    EXPECT_IN_CHILD_PROCESS (60, TestFileLimit::expectCutSavesKeepTheFile (file, []
    {
        settings().settingsModified = true;
        const bool saved = XSystemSetting::XsaveSystemXML();
        EXPECT_EQ (settings().settingsModified, ! saved);
        return saved;
    }));
}

TEST_F (XSystemSettingTest, RecentProjects)
{
    // Copies the array on each call, so each check sees the list as it is at that point.
    const auto places = [] { return juce::StringArray (settings().recentProjects, XSystemSetting::C_recentProjectCount); };

    // Eleven paths go into ten places. The newest is put in front each time, so /p/10 leads and
    // /p/0 has dropped off the end.
    for (int i = 0; i < 11; ++i)
        XSystemSetting::XupdateRecentProjectList ("/p/" + juce::String (i));

    EXPECT_EQ (places().joinIntoString (","), "/p/10,/p/9,/p/8,/p/7,/p/6,/p/5,/p/4,/p/3,/p/2,/p/1");

    // A listed path moves to the front; places behind it are unchanged.
    XSystemSetting::XupdateRecentProjectList ("/p/7");
    // /p/7 stood fourth. The three paths ahead of it each move down one place and the list keeps
    // its length, with no second entry for the same path.
    EXPECT_EQ (places().joinIntoString (","), "/p/7,/p/10,/p/9,/p/8,/p/6,/p/5,/p/4,/p/3,/p/2,/p/1");

    XSystemSetting::XupdateRecentProjectList ("/p/7");
    EXPECT_EQ (places()[0], "/p/7");
    EXPECT_EQ (places()[1], "/p/10");

    // Paths are compared with regard to case, as /P/7 and /p/7 can be two different files. The new
    // spelling is therefore a new entry in front of the old one.
    XSystemSetting::XupdateRecentProjectList ("/P/7");
    EXPECT_EQ (places()[0], "/P/7");
    EXPECT_EQ (places()[1], "/p/7");

    // Each change was saved.
    EXPECT_TRUE (XSystemSetting::XgetSettingsFile().loadFileAsString().contains ("RECENT_0=\"/P/7\""));
    EXPECT_FALSE (settings().settingsModified);
}

TEST_F (XSystemSettingTest, RemovingLuaDrivers)
{
    // The ID 5 is in the list twice, and one call has to remove both while keeping the order of
    // the others.
    settings().installedLuaDrivers.addArray ({ 5u, 7u, 5u, 9u });
    XSystemSetting::XremoveLocallyInstalledLuaDriverID (5);
    EXPECT_EQ (settings().installedLuaDrivers, juce::Array<unsigned int> ({ 7u, 9u }));

    // With the file deleted first, its presence afterwards proves that the call saves even when
    // the ID, here 42, is not in the list.
    XSystemSetting::XgetSettingsFile().deleteFile();
    XSystemSetting::XremoveLocallyInstalledLuaDriverID (42);
    EXPECT_EQ (settings().installedLuaDrivers, juce::Array<unsigned int> ({ 7u, 9u }));
    EXPECT_TRUE (XSystemSetting::XgetSettingsFile().existsAsFile());
}

TEST_F (XSystemSettingTest, FreshFileIsExactlyTheGoldenBytes)
{
    XSystemSetting::XsaveSystemXML();
    const auto file = XSystemSetting::XgetSettingsFile();

    juce::MemoryBlock written, golden;
    ASSERT_TRUE (file.loadFileAsData (written));
    ASSERT_TRUE (testDataFolder().getChildFile ("services/Settings-fresh.xml").loadFileAsData (golden));
    // Any change to a default value, to the order of the attributes or to the spacing makes this
    // fail, and the golden file then has to change with it.
    EXPECT_EQ (written.toString(), golden.toString());
    EXPECT_FALSE (folder.child ("temp_Settings.xml").exists());

    EXPECT_TRUE (xmllintAccepts (file));
    // The key is checked in the spelling that stored files use. A different spelling in the code
    // would no longer find the value in settings saved earlier.
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/SYSTEM_SETTINGS/@OFFLINE_TORANCE)"), "3");
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/QUELTO_HEADER/@XML_OEM_ID)"), "9");
}

TEST_F (XSystemSettingTest, EveryStoredMemberComesBack)
{
    // This reference stays good for the whole test: the reset further down refills the same
    // object, and the checks after the reload read through it.
    auto& s = settings();
    s.language = 5;
    s.region = 6;
    s.superUser = s.factoryMode = s.supportMode = s.skipDante = s.logDSPDebug = s.advanceProperty = true;
    s.pelorandPCPanelRole = s.varnelUnitRole = true;
    s.displayStartup = false;
    s.lastUsedIP = "10.0.0.2";
    s.lastUsedMAC = "00-1C-B3-09-85-15";
    s.lastControlWidth = -20;
    s.lastControlHeight = 30;
    s.eulaVersion = 2;
    s.editingSimplifyCount = 10;
    s.offlineTolerance = 12;
    s.dspPeriodicRead = 60;
    s.dsp3rdPartyPeriodicRead = 0;
    // Quotes, ampersands, angle brackets and an apostrophe are spread over several values, so each
    // of them has to be escaped on the way out and restored on the way in.
    s.selectedFont[5] = "Font \"Quoted\" & <Co>";
    s.fontSize[5] = 4;
    s.recentProjects[3] = "/home/u/Tom & Jerry's <site>.pjxml";
    s.lastDetectedSoftwareVersion = "4.12.0";
    s.lastDetectedHelpVersion[2] = "7";
    s.installedLuaDrivers.addArray ({ 12u, 34u });
    s.pelorandBrandTree = "(Pelorand->Amps)(Pelorand->DSP)";
    s.ctlTree = "(Logic->Timers)";
    s.ip232ConfigCode = "AB12&Z";
    s.cpuBoardEraseCode = 0x0000A5F0u;
    // The largest 32-bit value: reading it through a signed 32-bit integer would overflow.
    s.bootLoaderEraseCode = 0xFFFFFFFFu;
    XSystemSetting::XsetBrimcastelPresetResource ("/recall \"A&B\"");
    s.brimcastelDiscoveryService = "Site-Units.2";
    s.brimcastelDiscoveryPort = 20001;

    const auto element = saveAndRead();
    ASSERT_NE (element, nullptr);
    const auto* e = XXMLUtility::XfindFirstChild (element.get(), "SYSTEM_SETTINGS");
    ASSERT_NE (e, nullptr);

    const auto text = XSystemSetting::XgetSettingsFile().loadFileAsString();
    // The blank at the start of each searched text makes the match begin at a whole attribute
    // name, not at the tail of a longer one.
    EXPECT_TRUE (text.contains (" RECENT_3=\"/home/u/Tom &amp; Jerry&apos;s &lt;site&gt;.pjxml\""));
    EXPECT_TRUE (text.contains (" SELECTED_FONT_5=\"Font &quot;Quoted&quot; &amp; &lt;Co&gt;\" FONT_SIZE_5=\"4\""));
    // The tree is written with its > signs as they are, unlike the recent path above. XML allows a
    // bare > inside an attribute value, and xmllint confirms below that the file is well formed.
    EXPECT_TRUE (text.contains (" SYSTEM_PELORAND_BRAND_TREE=\"(Pelorand->Amps)(Pelorand->DSP)\""));
    EXPECT_TRUE (text.contains (" INSTALLED_DRIVERS=\"12 34\""));
    EXPECT_TRUE (text.contains (" IP232_CONFIG_CODE=\"AB12&amp;Z\""));
    // Erase codes are written as 0x and eight upper-case digits, with leading zeros kept: A5F0
    // becomes 0x0000A5F0.
    EXPECT_TRUE (text.contains (" VARNEL_CPU_ERASE_CODE=\"0x0000A5F0\" VARNEL_BOOT_ERASE_CODE=\"0xFFFFFFFF\""));
    EXPECT_TRUE (text.contains (" BRIMCASTEL_PRESET_RESOURCE=\"/recall &quot;A&amp;B&quot;\""));
    EXPECT_TRUE (text.contains (" BRIMCASTEL_DISCOVERY_SERVICE=\"Site-Units.2\" BRIMCASTEL_DISCOVERY_PORT=\"20001\""));
    EXPECT_TRUE (xmllintAccepts (XSystemSetting::XgetSettingsFile()));
    EXPECT_EQ (xmllintXPath (XSystemSetting::XgetSettingsFile(), "string(/QUELTO/SYSTEM_SETTINGS/@PELORAND_PC_PANEL_ROLE)"), "TRUE");
    EXPECT_EQ (xmllintXPath (XSystemSetting::XgetSettingsFile(), "string(/QUELTO/SYSTEM_SETTINGS/@VARNEL_UNIT_ROLE)"), "TRUE");

    const auto before = XSystemSetting::XgetSettingsFile().loadFileAsString();
    // Defaults are put back and the driver list is emptied before the load, so the values checked
    // afterwards can only come from the element. The element was parsed before and is held in
    // memory, so saving over the file does not disturb it.
    XSystemSetting::XsingletonInitialization();
    s.installedLuaDrivers.clear();
    XSystemSetting::XloadSystemSettingXMLAttribute (e);
    XSystemSetting::XsaveSystemXML();
    // Loading and saving again must give the same text, which catches an attribute that is written
    // but not read, or read differently, even if it has no check of its own.
    EXPECT_EQ (XSystemSetting::XgetSettingsFile().loadFileAsString(), before);
    EXPECT_EQ (s.recentProjects[3], "/home/u/Tom & Jerry's <site>.pjxml");
    EXPECT_TRUE (s.recentProjects[0].isEmpty());
    EXPECT_EQ (s.selectedFont[5], "Font \"Quoted\" & <Co>");
    EXPECT_EQ (s.region, 6);
    EXPECT_EQ (s.ip232ConfigCode, "AB12&Z");
    EXPECT_EQ (s.cpuBoardEraseCode.load(), 0x0000A5F0u);
    EXPECT_EQ (s.bootLoaderEraseCode.load(), 0xFFFFFFFFu);
    EXPECT_EQ (XSystemSetting::XgetBrimcastelPresetResource(), "/recall \"A&B\"");
    EXPECT_EQ (s.brimcastelDiscoveryService, "Site-Units.2");
    EXPECT_EQ (s.brimcastelDiscoveryPort, 20001);
    EXPECT_TRUE (s.pelorandPCPanelRole);
    EXPECT_TRUE (s.varnelUnitRole);
    XSystemSetting::XsingletonInitialization();
}

TEST_F (XSystemSettingTest, AllSwitchesOffWritesOnlyTheAlwaysAttributes)
{
    auto& s = settings();
    // These three are on by default, so they have to be turned off by hand for a file without any
    // switches.
    s.displayStartup = s.fullParamRead = s.displayNewVersionMessage = false;

    const auto element = saveAndRead();
    ASSERT_NE (element, nullptr);
    const auto* e = XXMLUtility::XfindFirstChild (element.get(), "SYSTEM_SETTINGS");
    ASSERT_NE (e, nullptr);
    // A switch that is off is left out, not written as FALSE. That is enough, because the reader
    // takes a missing switch as off. Fonts, control sizes, drivers and recent projects are also
    // absent while they hold nothing of their own.
    EXPECT_EQ (attributeNames (*e).joinIntoString (" "),
               "LANGUAGE REGION LAST_USED_IP LAST_USED_MAC ZIDADID_EDITING_SIMPLIFY_COUNT OFFLINE_TORANCE DSP_PERIODIC_READ "
               "DSP_3RD_PARTY_PERIODIC_READ LAST_DETECTED_SW_VERSION LAST_DETECTED_HELP_VERSION_0 LAST_DETECTED_HELP_VERSION_1 "
               "LAST_DETECTED_HELP_VERSION_2 LAST_DETECTED_HELP_VERSION_3 LAST_DETECTED_HELP_VERSION_4 LAST_DETECTED_HELP_VERSION_5 "
               "LAST_DETECTED_HELP_VERSION_6");
}

// A missing key does not always mean the default: without REGION the region becomes 0 although it
// starts at 1, and the three display and read switches become off although they start on. The
// tolerance, font size and discovery values keep their defaults. A region outside its table, such
// as -2, gives 1.
TEST_F (XSystemSettingTest, ReadingRules)
{
    // The condition is a function because it must be evaluated after the attributes are loaded;
    // the last member names the case in a failure message.
    struct Case { const char* attributes; std::function<bool()> holds; const char* what; };
    // Integers are read from their leading digits, so " 42abc" gives 42 and "abc" gives 0. Driver
    // lists are split at each blank: two blanks enclose an empty item that reads as 0, so "12  34"
    // gives 12, 0, 34, and "12 " gives 12, 0. An empty attribute gives an empty list. Switches
    // count as on only when spelled TRUE in capitals.
    const Case cases[] = {
        { "", [] { return settings().region == 0 && settings().offlineTolerance == 3 && settings().dsp3rdPartyPeriodicRead == 5
                          && ! settings().displayStartup && ! settings().fullParamRead && ! settings().displayNewVersionMessage
                          && settings().fontSize[3] == 1 && settings().brimcastelDiscoveryService == "QueltoBrimcastelUnit"
                          && settings().brimcastelDiscoveryPort == 19160; }, "absent keys" },
        { "SUPER_USER=\"true\" FACTORY_MODE=\"1\" SUPPORT_MODE=\"TRUE\"", [] { return ! settings().superUser && ! settings().factoryMode && settings().supportMode; }, "switch spelling" },
        { "OFFLINE_TORANCE=\" 42abc\" EULA_VERSIOIN=\"abc\" LAST_CONTROL_WIDTH=\"-7\"", [] { return settings().offlineTolerance == 42 && settings().eulaVersion == 0 && settings().lastControlWidth == -7; }, "integer prefix" },
        { "INSTALLED_DRIVERS=\"12 34\"", [] { return settings().installedLuaDrivers == juce::Array<unsigned int> ({ 12u, 34u }); }, "one blank" },
        { "INSTALLED_DRIVERS=\"12  34\"", [] { return settings().installedLuaDrivers == juce::Array<unsigned int> ({ 12u, 0u, 34u }); }, "two blanks" },
        { "INSTALLED_DRIVERS=\"12 \"", [] { return settings().installedLuaDrivers == juce::Array<unsigned int> ({ 12u, 0u }); }, "trailing blank" },
        { "INSTALLED_DRIVERS=\"\"", [] { return settings().installedLuaDrivers.isEmpty(); }, "empty list" },
        { "RECENT_3=\"/x\"", [] { return settings().recentProjects[3] == "/x" && settings().recentProjects[0].isEmpty(); }, "recent place 3 alone" },
        { "LANGUAGE=\"9\" REGION=\"-2\"", [] { return settings().language == 0 && settings().region == 1; }, "indices outside their tables" },
        { "LANGUAGE=\"6\" REGION=\"7\" FONT_SIZE_6=\"9\"", [] { return settings().language == 6 && settings().region == 7 && settings().fontSize[6] == 9; }, "last entries" },
        { "VARNEL_CPU_ERASE_CODE=\"0x1a2B3c4D\" VARNEL_BOOT_ERASE_CODE=\"12\"",
          [] { return settings().cpuBoardEraseCode == 0x1A2B3C4Du && settings().bootLoaderEraseCode == XSystemSetting::C_defaultBootLoaderEraseCode; },
          "erase codes: hexadecimal, else the default" },
        { "VARNEL_CPU_ERASE_CODE=\"0x123456789\" VARNEL_BOOT_ERASE_CODE=\"0xG1\"",
          [] { return settings().cpuBoardEraseCode == XSystemSetting::C_defaultCPUBoardEraseCode
                      && settings().bootLoaderEraseCode == XSystemSetting::C_defaultBootLoaderEraseCode; }, "erase codes too long or not hexadecimal" },
        { "BRIMCASTEL_DISCOVERY_SERVICE=\"1st units\" BRIMCASTEL_DISCOVERY_PORT=\"65536\"",
          [] { return settings().brimcastelDiscoveryService == XSystemSetting::C_defaultBrimcastelDiscoveryService
                      && settings().brimcastelDiscoveryPort == XSystemSetting::C_defaultBrimcastelDiscoveryPort; },
          "Brimcastel discovery: not an XML name, not a UDP port" },
        { "BRIMCASTEL_DISCOVERY_SERVICE=\"\" BRIMCASTEL_DISCOVERY_PORT=\"0\"",
          [] { return settings().brimcastelDiscoveryService == XSystemSetting::C_defaultBrimcastelDiscoveryService
                      && settings().brimcastelDiscoveryPort == XSystemSetting::C_defaultBrimcastelDiscoveryPort; },
          "Brimcastel discovery: empty service, port 0" },
        { "BRIMCASTEL_DISCOVERY_SERVICE=\"_units\" BRIMCASTEL_DISCOVERY_PORT=\"1\"",
          [] { return settings().brimcastelDiscoveryService == "_units" && settings().brimcastelDiscoveryPort == 1; },
          "Brimcastel discovery: the smallest port" },
    };

    // For erase codes the default replaces a value without 0x, with more than eight digits, or
    // with a letter that is not hexadecimal. Ports run from 1 to 65535, so 0 and 65536 both fall
    // back, and a service name may begin with an underscore but not with a digit.
    for (const auto& c : cases)
    {
        XSystemSetting::XsingletonInitialization();
        // The driver 99 is planted so that the list cases also prove that a load replaces the list
        // and does not add to it.
        settings().installedLuaDrivers.add (99u);
        loadAttributes (c.attributes);
        EXPECT_TRUE (c.holds()) << c.what;
    }

    enableLog();
    loadAttributes ("LANGUAGE=\"12\" LOG_TO_FILE=\"TRUE\"");
    EXPECT_TRUE (logText().contains ("XSystemSetting->XloadSystemSettingXMLAttribute: LANGUAGE 12 is out of range")) << logText();
}

TEST_F (XSystemSettingTest, FailedSaveKeepsTheOldFile)
{
    // A good save comes first, so there is an old file whose content can be compared.
    XSystemSetting::XsaveSystemXML();
    const auto file = XSystemSetting::XgetSettingsFile();
    const auto before = file.loadFileAsString();

    // A folder in which no staging file can be made makes the save fail.
    {
        TestLockedFolder::Locked locked (folder.get());
        ASSERT_TRUE (locked.locked());
        // The changed language makes a save that went through visible: the file would then differ
        // from the text read before.
        settings().language = 3;
        settings().settingsModified = true;
        XSystemSetting::XsaveSystemXML();
    }

    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_TRUE (settings().settingsModified);

    // Without an application data folder nothing is written anywhere.
    settings().appDataFolder = {};
    // With an empty folder name, a path put together by simple joining would land in the root of
    // the disk. That is where the two checks below look.
    XSystemSetting::XsaveSystemXML();
    // The folder is put back so that anything done after this point works on the test's own folder
    // again.
    settings().appDataFolder = folder.get().getFullPathName();
    EXPECT_FALSE (juce::File ("/temp_Settings.xml").exists());
    EXPECT_FALSE (juce::File ("/Settings.xml").exists());
}

TEST_F (XSystemSettingTest, SavesFromTwoThreadsNeverMix)
{
    // Four threads make 160 saves in total while nobody changes a setting, so every save should
    // produce the same golden bytes. In the program's own folder the staging name is fixed, so
    // saves that did not take turns would meet in one temporary file.
    std::vector<std::thread> savers;

    for (int t = 0; t < 4; ++t)
    {
        savers.emplace_back ([t]
        {
            for (int i = 0; i < 40; ++i)
                XSystemSetting::XsaveSystemXML();

            juce::ignoreUnused (t);
        });
    }

    // The threads must be joined before the file is read, and before the vector goes: destroying a
    // thread that can still be joined ends the process.
    for (auto& t : savers)
        t.join();

    const auto file = XSystemSetting::XgetSettingsFile();
    EXPECT_TRUE (xmllintAccepts (file));
    juce::MemoryBlock golden;
    testDataFolder().getChildFile ("services/Settings-fresh.xml").loadFileAsData (golden);
    EXPECT_EQ (file.loadFileAsString(), golden.toString());
    EXPECT_FALSE (folder.child ("temp_Settings.xml").exists());
}

TEST_F (XSystemSettingTest, BrimcastelLogonIsStoredOnlyWhenChangedAndOnlyForItsOwner)
{
    // The default form is not written; a changed one is, escaped, in a file only its owner reads.
    EXPECT_EQ (XSystemSetting::XgetBrimcastelLogon(), XSystemSetting::C_defaultBrimcastelLogon);
    auto element = saveAndRead();
    ASSERT_NE (element, nullptr);
    EXPECT_FALSE (XXMLUtility::XfindFirstChild (element.get(), "SYSTEM_SETTINGS")->hasAttribute ("BRIMCASTEL_LOGON"));

    // The value holds an ampersand, a quote and angle brackets, so the stored form must be escaped
    // to read back unchanged.
    XSystemSetting::XsetBrimcastelLogon ("username=admin&password=a\"<b>");
    element = saveAndRead();
    ASSERT_NE (element, nullptr);
    const auto file = XSystemSetting::XgetSettingsFile();
    EXPECT_TRUE (xmllintAccepts (file));

    struct stat status {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &status), 0);
    // The mask keeps only the permission bits; 0600 means the owner may read and write, and nobody
    // else may do either.
    EXPECT_EQ (status.st_mode & 0777, 0600);

    XSystemSetting::XsingletonInitialization();
    // Sets the default logon explicitly after the reset, so the text found after the load must
    // come from the stored attribute.
    XSystemSetting::XsetBrimcastelLogon (XSystemSetting::C_defaultBrimcastelLogon);
    XSystemSetting::XloadSystemSettingXMLAttribute (XXMLUtility::XfindFirstChild (element.get(), "SYSTEM_SETTINGS"));
    EXPECT_EQ (XSystemSetting::XgetBrimcastelLogon(), "username=admin&password=a\"<b>");
    // The logon holds a password, so no part of the save or load may write it to the log.
    EXPECT_FALSE (logText().contains ("password=a"));
    // Puts the default back, so that a later test in the same process does not start with this
    // logon.
    XSystemSetting::XsetBrimcastelLogon (XSystemSetting::C_defaultBrimcastelLogon);
}
