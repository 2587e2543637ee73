/*
 * Runs the program's start-up with the home folder pointed at a test folder, and checks the
 * folders it makes, the settings and device record it reads, and the fonts it picks. ScopedHome
 * has to be in place before XinitializeApplication, because the data folder is found from HOME
 * during that call. Files that do not read are kept aside under a new name and reported through
 * notices that can be taken once. The device tests skip the full start-up and call
 * XinitializeSystemDevice on the fixture's folder; the font tests build their look-and-feels
 * directly.
 */
#include "gui/toolkit/XLookAndFeels.h"
#include "ids/XPelorandDeviceID.h"
#include "services/XLabelText.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"
#include "services/ServicesTestSupport.h"

#include <cstdlib>

#include <sys/stat.h>

namespace
{
    // One instance serves the whole process. Its look-and-feel pointers stay null until the
    // start-up step has run, which the tests use to tell whether it did.
    XLookAndFeels& lookAndFeels() { return XLookAndFeels::C_Singleton; }

    /** Points the home folder at the test's own folder while it lives; start-up builds the
        look-and-feels as in the program, unless told there is no user interface. */
    struct ScopedHome
    {
        // The old value of HOME is read in the initializer list, so it is saved before the body
        // overwrites it.
        explicit ScopedHome (const juce::File& home, bool withUserInterface = true)
            : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        {
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

            // Installed before XinitializeApplication is called, since start-up only runs a step
            // that is already there.
            if (withUserInterface)
                XLookAndFeels::XinstallStartUpStep();
        }

        ~ScopedHome()
        {
            ::setenv ("HOME", previous.toRawUTF8(), 1);
            // The hook is static and would outlive this object. Left in place, it would build
            // look-and-feels in a later start-up that asked for none. Those already made are
            // deleted for the same reason.
            XSystemSetting::C_userInterfaceStartUp = nullptr;
            XLookAndFeels::XdeleteLookAndFeels();
        }

        juce::String previous;
    };

    // The header is closed with its own end tag, so "/>" occurs once in the text, at the end of
    // DEVICE. A test below relies on this when it replaces "/>" to add a second device.
    juce::String deviceElement (const juce::String& attributes)
    {
        return "<?xml version=\"1.0\"?>\n<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"></QUELTO_HEADER>\n<DEVICE " + attributes + "/>\n</QUELTO>";
    }
}

using XSystemStartupTest = ServicesFixture;

TEST_F (XSystemStartupTest, FirstRunCreatesTheFoldersAndKeepsTheDefaults)
{
    const ScopedHome home (folder.get());
    XSystemSetting::XinitializeApplication();

    // The data folder lies two levels below the home folder, and the stored path and the File
    // returned by the getter must name the same place.
    const auto expected = folder.child (".ZYB/ZYB");
    EXPECT_EQ (settings().appDataFolder, expected.getFullPathName());
    EXPECT_EQ (XSystemSetting::XgetApplicationDataFolder(), expected);
    EXPECT_EQ (settings().applicationName, "ZYB");
    EXPECT_TRUE (settings().showNativeControlString);
    EXPECT_FALSE (settings().webViewEnabled);

    for (auto* name : { "FirmwareCache", "DSPDesignTemplate", "LuaDriverCache" })
        EXPECT_TRUE (expected.getChildFile (name).isDirectory()) << name;

    // Start-up makes folders but no settings file: the defaults live in memory until something
    // saves them, and the modified flag stays clear.
    EXPECT_FALSE (expected.getChildFile ("Settings.xml").exists());
    EXPECT_EQ (settings().language, 0);
    EXPECT_EQ (settings().offlineTolerance, 3);
    EXPECT_FALSE (settings().settingsModified);
    ASSERT_NE (lookAndFeels().generalLookAndFeel, nullptr);
    ASSERT_NE (lookAndFeels().tavlinLargeLabelLookAndFeel, nullptr);
}

TEST_F (XSystemStartupTest, StartUpWithoutAUserInterfaceMakesNoLookAndFeel)
{
    const ScopedHome home (folder.get(), false);
    XSystemSetting::XinitializeApplication();

    EXPECT_TRUE (folder.child (".ZYB/ZYB/FirmwareCache").isDirectory());
    EXPECT_EQ (lookAndFeels().generalLookAndFeel, nullptr);
    // No font is chosen either, since that choice belongs to the user interface step.
    EXPECT_TRUE (settings().selectedFont[0].isEmpty());
}

TEST_F (XSystemStartupTest, ReadsTheSettingsFileIgnoringTheElementsLetterCase)
{
    const ScopedHome home (folder.get());
    const auto appFolder = folder.child (".ZYB/ZYB");
    // Creates the missing parent folder as well; start-up then finds the settings already in
    // place.
    appFolder.createDirectory();
    appFolder.getChildFile ("Settings.xml").replaceWithText (
        "<QUELTO><QUELTO_HEADER/><system_settings LANGUAGE=\"5\" REGION=\"3\" SELECTED_FONT_5=\"No Such Font\" FONT_SIZE_5=\"9\"/></QUELTO>");

    XSystemSetting::XinitializeApplication();
    EXPECT_EQ (settings().language, 5);
    EXPECT_EQ (settings().region, 3);
    // The language read from the file must also reach the text tables during start-up, not just
    // the settings object.
    EXPECT_EQ (XLabelText::C_CurrentLanguage.load(), 5);

    // The stored font is not installed and no preferred one is: the name stays, and the stored
    // class 9 is applied without changing the scale factor.
    EXPECT_EQ (settings().selectedFont[5], "No Such Font");
    EXPECT_EQ (lookAndFeels().generalLookAndFeel->fontSizeIndex, 9);
    EXPECT_FLOAT_EQ (XLookAndFeel::C_fontSizeLarge, 15.0f * XLookAndFeel::C_fontScaleFactor);

    // A file that is not XML leaves the defaults (and is kept aside).
    appFolder.getChildFile ("Settings.xml").replaceWithText ("<QUELTO><SYSTEM_SETTINGS LANGUAGE=\"4\"");
    // The values of the first start would otherwise still be in the object, and language 5 could
    // not be told from a failed return to the defaults.
    XSystemSetting::XsingletonInitialization();
    XSystemSetting::XinitializeApplication();
    EXPECT_EQ (settings().language, 0);
    EXPECT_EQ (XSystemSetting::XtakeUnreadableFileNotices().size(), 1);
}

TEST_F (XSystemStartupTest, SettingsFixedByHandInAnotherEncodingAreReadAndSettingsThatDoNotReadAreKeptAside)
{
    const ScopedHome home (folder.get());
    const auto appFolder = folder.child (".ZYB/ZYB");
    ASSERT_TRUE (appFolder.createDirectory());
    const auto file = appFolder.getChildFile ("Settings.xml");

    // A recent project's path fixed by hand in an editor that saves Latin-1 ("Projets été",
    // E9 twice), beside a UTF-8 name and a windows-1252 quotation mark (0x93 0x94).
    const std::string edited = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"></QUELTO_HEADER>\n"
                               "<SYSTEM_SETTINGS LANGUAGE=\"3\" REGION=\"2\" LOG_TO_FILE=\"TRUE\" RECENT_0=\"/home/u/Projets \xe9t\xe9/Salle 1.pjxml\" "
                               "RECENT_1=\"/home/u/H\xc3\xb6hen.pjxml\" RECENT_2=\"/home/u/\x93Saal\x94.pjxml\" INSTALLED_DRIVERS=\"4500001\"/>\n</QUELTO>";
    // Written as raw bytes, because the text mixes encodings and would not survive a conversion
    // through juce::String.
    ASSERT_TRUE (file.replaceWithData (edited.data(), edited.size()));
    XSystemSetting::XinitializeApplication();

    EXPECT_EQ (settings().language, 3);
    EXPECT_EQ (settings().region, 2);
    // The decision is made byte by byte, not for the whole file: a lone E9 becomes é, while the
    // valid pair C3 B6 in the next path stays ö. The bytes 93 and 94 become curly quotation marks.
    EXPECT_EQ (settings().recentProjects[0], juce::String (juce::CharPointer_UTF8 ("/home/u/Projets \xc3\xa9t\xc3\xa9/Salle 1.pjxml")));
    EXPECT_EQ (settings().recentProjects[1], juce::String (juce::CharPointer_UTF8 ("/home/u/H\xc3\xb6hen.pjxml")));
    EXPECT_EQ (settings().recentProjects[2], juce::String (juce::CharPointer_UTF8 ("/home/u/\xe2\x80\x9cSaal\xe2\x80\x9d.pjxml")));
    EXPECT_TRUE (settings().installedLuaDrivers.contains (4500001));
    EXPECT_TRUE (XSystemSetting::XtakeUnreadableFileNotices().isEmpty());
    // Two E9 bytes plus 93 and 94 make the 4 bytes reported. Both logs are searched, since these
    // settings turn on logging to a file in the data folder and the message may be in either
    // place.
    EXPECT_TRUE ((logText() + appFolder.getChildFile ("VarnelSystem.log").loadFileAsString())
                     .contains (file.getFullPathName() + " is not all UTF-8: 4 bytes read as windows-1252"));

    // Settings that do not read at all: kept aside byte for byte before anything is written,
    // a new copy each time, never over an earlier one; the user is told once per file.
    const std::string broken = "<QUELTO><SYSTEM_SETTINGS LANGUAGE=\"4\" RECENT_0=\"/home/u/cut";
    juce::Array<juce::File> copies;

    // Two starts with the same broken file: the first must leave one copy and the second two.
    for (int start = 0; start < 2; ++start)
    {
        ASSERT_TRUE (file.replaceWithData (broken.data(), broken.size()));
        XSystemSetting::XsingletonInitialization();
        XSystemSetting::XinitializeApplication();
        EXPECT_EQ (settings().language, 0);
        EXPECT_FALSE (file.exists()) << "the defaults are not written before the program saves";
        // This save writes a new Settings.xml where the broken one stood, so the copies checked
        // next must have been made before it.
        ASSERT_TRUE (XSystemSetting::XsaveSystemXML());

        const auto aside = appFolder.findChildFiles (juce::File::findFiles, false, "Settings.xml.unreadable-*");
        ASSERT_EQ (aside.size(), start + 1);

        // Every copy is compared, including the one from the first start, which shows that the
        // second start did not write over it.
        for (const auto& copy : aside)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (copy.loadFileAsData (kept));
            EXPECT_EQ (kept.toString().toStdString(), broken) << copy.getFileName();
        }

        const auto notices = XSystemSetting::XtakeUnreadableFileNotices();
        ASSERT_EQ (notices.size(), 1);
        EXPECT_TRUE (notices[0].startsWith (file.getFullPathName() + " could not be read (")) << notices[0];
        // Taking the notices empties the list, so the same message is not shown twice.
        EXPECT_TRUE (XSystemSetting::XtakeUnreadableFileNotices().isEmpty());
    }
}

TEST_F (XSystemStartupTest, LookAndFeelFontsAndSizes)
{
    enableLog();
    // The message checked below is logged at the info level, so that level has to be let through.
    XLogger::C_CurrentLogLevel = XLOG_INFO;
    XLookAndFeel lookAndFeel;

    settings().language = 3;
    // Arial is picked although it is listed second: the order comes from the preferences of the
    // language, not from the list of installed fonts.
    lookAndFeel.installedTypefaceNames = { "DejaVu Sans", "Arial" };
    ASSERT_TRUE (lookAndFeel.XpickPerferredFonts());
    EXPECT_EQ (lookAndFeel.currentTypefaceName, "Arial");
    EXPECT_EQ (lookAndFeel.fontSizeIndex, 2);
    // The large size is 15 times the scale factor, so 13.5 means a factor of 0.9 for size class 2.
    // The sizes are static: a change made through one look-and-feel applies to all of them.
    EXPECT_FLOAT_EQ (XLookAndFeel::C_fontSizeLarge, 13.5f);
    EXPECT_FLOAT_EQ (XLookAndFeel::C_fontSizeHuge, 27.0f);
    EXPECT_TRUE (logText().contains ("*INFO   * XLookAndFeel::xpickPerferredFonts: Pick preferred font for language :3 Font name :Arial"));

    settings().language = 1;
    lookAndFeel.installedTypefaceNames = { "Hiragino Sans GB", "Hannotate SC" };
    ASSERT_TRUE (lookAndFeel.XpickPerferredFonts());
    EXPECT_EQ (lookAndFeel.currentTypefaceName, "Hannotate SC");
    // Language 1 brings a larger scale: 15 times 1.3 gives 19.5.
    EXPECT_FLOAT_EQ (XLookAndFeel::C_fontSizeLarge, 19.5f);

    // Font names are matched with regard to case, so "arial" satisfies neither the preferred fonts
    // nor a request for "Arial".
    lookAndFeel.installedTypefaceNames = { "arial" };
    settings().language = 0;
    EXPECT_FALSE (lookAndFeel.XpickPerferredFonts());
    EXPECT_FALSE (lookAndFeel.XsetDefaultFontTypeFaceName ("Arial"));
    lookAndFeel.installedTypefaceNames = { "Arial" };
    EXPECT_TRUE (lookAndFeel.XsetDefaultFontTypeFaceName ("Arial"));

    // The order matters for the last pair: class 9 leaves the factor as it is, so it shows the 0.8
    // that class 3 has just set.
    const std::pair<int, float> classes[] = { { 0, 1.3f }, { 4, 1.2f }, { 5, 1.1f }, { 1, 1.0f }, { 3, 0.8f }, { 9, 0.8f } };

    for (const auto& [fontClass, factor] : classes)
    {
        lookAndFeel.XsetFontSizeClass (fontClass);
        EXPECT_FLOAT_EQ (XLookAndFeel::C_fontScaleFactor, factor) << fontClass;
        EXPECT_FLOAT_EQ (XLookAndFeel::C_fontSizeTinny, 10.0f * factor) << fontClass;
    }

    juce::TextButton button;
    lookAndFeel.XsetFontSizeClass (0);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 30).getHeight(), 15.0f);
    // At class 2 the button font is 10.8 for a height of 20 and of 21, so a pixel more does not
    // change it here.
    lookAndFeel.XsetFontSizeClass (2);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 20).getHeight(), 10.8f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 21).getHeight(), 10.8f);

    lookAndFeel.XsetFontSizeClass (1);
    juce::ComboBox box;
    // The font follows the height of the box, so a size must be set first: 32 is 0.8 of the 40
    // pixels.
    box.setSize (100, 40);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 32.0f);
    juce::MenuBarComponent bar;
    bar.setSize (400, 24);
    // Even a title of one letter gets a width of at least 40.
    EXPECT_GE (lookAndFeel.getMenuBarItemWidth (bar, 0, "a"), 40);
}

TEST_F (XSystemStartupTest, TouchPanelLookAndFeels)
{
    // The three variants differ in the label font alone: 20, 24 and 28. Buttons, combo boxes and
    // popup menus keep the common 28, as checked below on the small one.
    TavlinLookAndFeel base;
    TavlinSmallLabelLookAndFeel small;
    TavlinMediumLabelLookAndFeel medium;
    TavlinLargeLabelLookAndFeel large;
    juce::Label label;
    juce::TextButton button;
    juce::ComboBox box;

    EXPECT_FLOAT_EQ (base.getLabelFont (label).getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (small.getLabelFont (label).getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (medium.getLabelFont (label).getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (large.getLabelFont (label).getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (small.getTextButtonFont (button, 60).getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (small.getComboBoxFont (box).getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (small.getPopupMenuFont().getHeight(), 28.0f);

    box.setSize (200, 40);
    base.positionComboBoxText (box, label);
    // The label leaves 40 pixels free on each side, so 200 minus 80 gives a width of 120. Equal
    // margins keep the text centred in the box.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (40, 0, 120, 40));

    EXPECT_EQ (base.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff1b4201u);
    EXPECT_EQ (base.findColour (juce::ComboBox::arrowColourId).getARGB(), 0xff019b08u);
    EXPECT_EQ (base.findColour (juce::ScrollBar::thumbColourId).getARGB(), 0xff38a401u);
}

//==============================================================================
TEST_F (XSystemStartupTest, SystemDeviceFromTheBuiltInDefault)
{
    // The new record is handed over and read back through settings().systemDevice; the test does
    // not delete it.
    XSystemSetting::XinitializeSystemDevice (new XPelorandDeviceID(), "00:1C:B3:09:85:15", "10.0.0.7", { "10.0.0.7", "192.168.1.3" });
    auto* record = settings().systemDevice.get();
    ASSERT_NE (record, nullptr);

    EXPECT_EQ (record->deviceName, "VARNEL_ZIDADID");
    EXPECT_EQ (record->deviceModelName, "VARNEL_ZIDADID");
    EXPECT_EQ (record->deviceIPString, "10.0.0.7");
    // The ID is the MAC address read as one number: 00:1C:B3:09:85:15 becomes 0x001CB3098515.
    EXPECT_EQ (record->deviceID, 0x001CB3098515ull);
    EXPECT_EQ (record->deviceVersion, "4.11.2");
    EXPECT_EQ (settings().localInterfaces, juce::StringArray ({ "10.0.0.7", "192.168.1.3" }));
    // Making the record does not write a device file, but the address and MAC last used are stored
    // in the settings at once.
    EXPECT_FALSE (folder.child ("SystemDevice.xml").exists());
    EXPECT_TRUE (XSystemSetting::XgetSettingsFile().loadFileAsString().contains ("LAST_USED_IP=\"10.0.0.7\" LAST_USED_MAC=\"00:1C:B3:09:85:15\""));

    // Without a MAC the default's MAC and ID stay; an IP that does not parse gives 0.0.0.0.
    XSystemSetting::XinitializeSystemDevice (new XPelorandDeviceID(), "", "not an address", {});
    // The default's ID and MAC agree: 101 is 0x65, the last byte of the address below.
    EXPECT_EQ (settings().systemDevice->deviceID, 101u);
    EXPECT_EQ (XUtility::XconvertMacAddressToString (settings().systemDevice->deviceMac), "00-00-00-00-00-65");
    EXPECT_EQ (settings().systemDevice->deviceIPString, "0.0.0.0");

    // A MAC that is present but not hexadecimal is not the same as an empty one: the ID becomes 0
    // and not the default's 101.
    XSystemSetting::XinitializeSystemDevice (new XPelorandDeviceID(), "zz", "", {});
    EXPECT_EQ (settings().systemDevice->deviceID, 0u);
}

TEST_F (XSystemStartupTest, SystemDeviceFileGoldenBytesAndModelNameUpdate)
{
    XSystemSetting::XinitializeSystemDevice (new XPelorandDeviceID(), "", "192.168.0.21", {});
    // The record is written only by this call, so the file compared below holds the built-in
    // default.
    XSystemSetting::XsaveSystemDeviceXML();

    const auto file = folder.child ("SystemDevice.xml");
    juce::MemoryBlock golden;
    ASSERT_TRUE (testDataFolder().getChildFile ("services/SystemDevice-default.xml").loadFileAsData (golden));
    EXPECT_EQ (file.loadFileAsString(), golden.toString());
    EXPECT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "count(/QUELTO/DEVICE)"), "1");

    // The record carries the unit's password: only its owner may read the file.
    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The mask leaves the permission bits only: read and write for the owner, nothing for others.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_FALSE (folder.child ("temp_SystemDevice.xml").exists());

    // The same model name: the file is not rewritten at start-up.
    file.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    // The file's time was set to January 2020 (juce counts months from 0), so any rewrite would
    // give it a newer time.
    XSystemSetting::XinitializeSystemDevice (new XPelorandDeviceID(), "", "10.1.1.1", {});
    EXPECT_EQ (file.getLastModificationTime(), juce::Time (2020, 0, 1, 0, 0));

    // Another model name: rewritten with the default's, the rest kept; two elements load in order.
    file.replaceWithText (deviceElement ("ID=\"7\" NAME=\"First\" MODEL_NAME=\"OLD\"").replace ("/>", "/><DEVICE ID=\"8\" NAME=\"Mine &amp; yours\" MODEL_NAME=\"OLD\" IP=\"10.9.9.9\"/>"));
    // The replaced "/>" gives the file two devices, with IDs 7 and 8. They are loaded into one
    // record in turn, so the values of the second remain.
    XSystemSetting::XinitializeSystemDevice (new XPelorandDeviceID(), "", "10.1.1.1", {});
    EXPECT_EQ (settings().systemDevice->deviceName, "Mine & yours");
    // The file itself is read again, because the new model name must be on disk after start-up and
    // not just in memory.
    const auto rewritten = XXMLUtility::XreadXMLFile (file);
    ASSERT_NE (rewritten, nullptr);
    const auto* device = XXMLUtility::XfindFirstChild (rewritten.get(), "DEVICE");
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getStringAttribute ("MODEL_NAME"), "VARNEL_ZIDADID");
    EXPECT_EQ (device->getStringAttribute ("ID"), "8");
    EXPECT_EQ (device->getStringAttribute ("NAME"), "Mine & yours");
    EXPECT_EQ (device->getStringAttribute ("IP"), "10.9.9.9");
    EXPECT_TRUE (file.loadFileAsString().contains ("NAME=\"Mine &amp; yours\""));
}

TEST_F (XSystemStartupTest, ASystemDeviceFileThatDoesNotReadIsKeptAsideBeforeTheRecordIsWritten)
{
    const auto file = folder.child ("SystemDevice.xml");

    // A name fixed by hand in Latin-1 reads as it was meant.
    const std::string edited = "<?xml version=\"1.0\"?>\n<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"></QUELTO_HEADER>\n"
                               "<DEVICE ID=\"7\" NAME=\"B\xfcro\" MODEL_NAME=\"VARNEL_ZIDADID\"/>\n</QUELTO>";
    // The single byte FC is not valid UTF-8 and reads as ü, so the name is recovered and no notice
    // is due.
    ASSERT_TRUE (file.replaceWithData (edited.data(), edited.size()));
    XSystemSetting::XinitializeSystemDevice (new XPelorandDeviceID(), "", "10.1.1.1", {});
    EXPECT_EQ (settings().systemDevice->deviceName, juce::String (juce::CharPointer_UTF8 ("B\xc3\xbcro")));
    EXPECT_TRUE (XSystemSetting::XtakeUnreadableFileNotices().isEmpty());

    // One that does not read is kept aside as it was before the built-in record is saved.
    const std::string broken = "<QUELTO><DEVICE ID=\"7\" NAME=\"Rack\"";
    // The text ends inside the DEVICE element, so no part of it is used and the built-in name
    // appears below instead of "Rack".
    ASSERT_TRUE (file.replaceWithData (broken.data(), broken.size()));
    XSystemSetting::XinitializeSystemDevice (new XPelorandDeviceID(), "", "10.1.1.1", {});
    EXPECT_EQ (settings().systemDevice->deviceName, "VARNEL_ZIDADID");
    // Saved only after the failed read. The copy compared below must hold the broken bytes, which
    // shows it was made before this save wrote the new record.
    XSystemSetting::XsaveSystemDeviceXML();

    const auto aside = folder.get().findChildFiles (juce::File::findFiles, false, "SystemDevice.xml.unreadable-*");
    ASSERT_EQ (aside.size(), 1);
    juce::MemoryBlock kept;
    ASSERT_TRUE (aside[0].loadFileAsData (kept));
    EXPECT_EQ (kept.toString().toStdString(), broken);
    // The new record stands under the original name as a well-formed file, next to the copy.
    EXPECT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (XSystemSetting::XtakeUnreadableFileNotices().size(), 1);
}
