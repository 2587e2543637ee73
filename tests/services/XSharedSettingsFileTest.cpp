// Two instances of the program on one home folder save the one settings file: each save keeps
// what the other changed since this instance read or wrote the file, under the lock beside it.

#include "services/XFileLock.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"
#include "services/ServicesTestSupport.h"
#include "support/PartnerProcess.h"

#include <cstdlib>

namespace
{
    /** A start of the program on the test's home folder: the settings file as the first start
        left it (written by the test, not by a partner), read at start-up. */
    class XSharedSettingsFileTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto homeFolder = PartnerProcess::XisPartner() ? juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
                                                                 : home.get();
            previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            ::setenv ("HOME", homeFolder.getFullPathName().toRawUTF8(), 1);
            XSystemSetting::XsingletonInitialization();

            if (! PartnerProcess::XisPartner())
            {
                ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
                ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"/>"
                                                             "<SYSTEM_SETTINGS LANGUAGE=\"0\" REGION=\"1\" LOG_TO_FILE=\"TRUE\" RECENT_0=\"/p/Old.pjxml\""
                                                             " INSTALLED_DRIVERS=\"4500000 4500002\"/></QUELTO>"));
            }

            XSystemSetting::XinitializeApplication();
            ASSERT_EQ (settings().appDataFolder, settingsFile().getParentDirectory().getFullPathName());
        }

        void TearDown() override
        {
            XLogger::XforgetLogFile();
            XSystemSetting::XsingletonInitialization();
            XSystemSetting::C_Singleton.appDataFolder = {};
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        }

        static juce::File settingsFile() { return XSystemSetting::XgetApplicationDataFolder().getChildFile ("Settings.xml"); }

        /** The settings element of the file now. */
        static std::unique_ptr<juce::XmlElement> onDisk()
        {
            auto root = XXMLUtility::XreadXMLFile (settingsFile());
            auto* element = XXMLUtility::XfindFirstChild (root.get(), "SYSTEM_SETTINGS");
            return element != nullptr ? std::make_unique<juce::XmlElement> (*element) : nullptr;
        }

        static juce::String attribute (const char* key)
        {
            const auto element = onDisk();
            return element != nullptr ? element->getStringAttribute (key, "(none)") : "(no file)";
        }

        juce::String partnerName (const char* test) const { return juce::String ("XSharedSettingsFileTest.DISABLED_") + test; }

        ScopedTestFolder home;
        juce::String previousHome;
    };
}

// The other instance: a driver made and one removed, then its exit's save after it opened a
// project.
TEST_F (XSharedSettingsFileTest, DISABLED_PartnerInstallsAndRemovesDrivers)
{
    if (! PartnerProcess::XisPartner())
        GTEST_SKIP();

    ASSERT_TRUE (PartnerProcess::awaitStep (1));
    settings().installedLuaDrivers.add (4500001);
    settings().installedLuaDrivers.removeAllInstancesOf (4500002);
    ASSERT_TRUE (XSystemSetting::XsaveSystemXML());
    PartnerProcess::stepDone (1);

    ASSERT_TRUE (PartnerProcess::awaitStep (2));
    XSystemSetting::XupdateRecentProjectList ("/p/South.pjxml");
    ASSERT_TRUE (XSystemSetting::XsaveSystemXML());
    PartnerProcess::stepDone (2);
}

TEST_F (XSharedSettingsFileTest, EachInstancesChangesSurviveTheOthersSaves)
{
    PartnerProcess partner (partnerName ("PartnerInstallsAndRemovesDrivers"), home.get(), settings().appDataFolder);
    juce::String why;

    // The other installs 4500001 and removes 4500002; this one then opens a project and
    // changes its language: the other's drivers stay as it left them.
    ASSERT_TRUE (partner.step (1, why)) << why;
    EXPECT_EQ (attribute ("INSTALLED_DRIVERS"), "4500000 4500001");
    XSystemSetting::XupdateRecentProjectList ("/p/North.pjxml");
    settings().language = 3;
    ASSERT_TRUE (XSystemSetting::XsaveSystemXML());
    EXPECT_EQ (attribute ("INSTALLED_DRIVERS"), "4500000 4500001");
    EXPECT_EQ (attribute ("LANGUAGE"), "3");
    EXPECT_EQ (attribute ("RECENT_0"), "/p/North.pjxml");
    EXPECT_EQ (attribute ("RECENT_1"), "/p/Old.pjxml");

    // The other opens a project and exits: this one's language and project stay, the most
    // recent first.
    ASSERT_TRUE (partner.step (2, why)) << why;
    EXPECT_EQ (attribute ("LANGUAGE"), "3");
    EXPECT_EQ (attribute ("INSTALLED_DRIVERS"), "4500000 4500001");
    EXPECT_EQ (attribute ("RECENT_0"), "/p/South.pjxml");
    EXPECT_EQ (attribute ("RECENT_1"), "/p/North.pjxml");
    EXPECT_EQ (attribute ("RECENT_2"), "/p/Old.pjxml");
    EXPECT_EQ (attribute ("RECENT_3"), "(none)");
    EXPECT_TRUE (partner.finish (why)) << why;

    // This instance's exit: it removes the driver the other removed no more than it was, and
    // a driver it removes itself stays removed.
    XSystemSetting::XremoveLocallyInstalledLuaDriverID (4500000);
    EXPECT_EQ (attribute ("INSTALLED_DRIVERS"), "4500001");
    EXPECT_EQ (attribute ("RECENT_0"), "/p/South.pjxml");
    EXPECT_TRUE (XXMLUtility::XreadXMLFile (settingsFile()) != nullptr);
}

// The other instance takes the settings file's lock and hangs while holding it.
TEST_F (XSharedSettingsFileTest, DISABLED_PartnerHoldsTheLock)
{
    if (! PartnerProcess::XisPartner())
        GTEST_SKIP();

    ASSERT_TRUE (PartnerProcess::awaitStep (1));
    const XFileLock hung (settingsFile());
    ASSERT_TRUE (hung.XisHeld());
    PartnerProcess::stepDone (1);
    ASSERT_TRUE (PartnerProcess::awaitStep (2));
    PartnerProcess::stepDone (2);
}

TEST_F (XSharedSettingsFileTest, AHungHolderOfTheLockDelaysASaveByTheBoundAtMost)
{
    PartnerProcess partner (partnerName ("PartnerHoldsTheLock"), home.get(), settings().appDataFolder);
    juce::String why;
    ASSERT_TRUE (partner.step (1, why)) << why;

    settings().language = 5;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (XSystemSetting::XsaveSystemXML());
    const auto waited = juce::Time::getMillisecondCounterHiRes() - started;

    // Past the bound the save goes on without the lock, and says so.
    EXPECT_GE (waited, XFileLock::C_waitLimitMs - 50);
    EXPECT_LT (waited, XFileLock::C_waitLimitMs + 2500);
    EXPECT_EQ (attribute ("LANGUAGE"), "5");
    const auto log = XSystemSetting::XgetApplicationDataFolder().getChildFile ("VarnelSystem.log").loadFileAsString();
    EXPECT_TRUE (log.contains ("stayed locked by another program")) << log;

    // Once the holder lets go, a save takes the lock at once.
    ASSERT_TRUE (partner.step (2, why)) << why;
    EXPECT_TRUE (partner.finish (why)) << why;
    const auto again = juce::Time::getMillisecondCounterHiRes();
    settings().language = 6;
    EXPECT_TRUE (XSystemSetting::XsaveSystemXML());
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - again, 1000.0);
    EXPECT_EQ (attribute ("LANGUAGE"), "6");
}

// One instance alone writes the file as it always did: exactly the writer's bytes, also after
// a file of an older run was read.
TEST_F (XSharedSettingsFileTest, OneInstanceAloneWritesTheWholeFileAsBefore)
{
    settings().superUser = true;
    settings().recentProjects[4] = "/p/Fourth.pjxml";
    settings().installedLuaDrivers.add (4500000);   // listed twice, as the list was always kept
    ASSERT_TRUE (XSystemSetting::XsaveSystemXML());

    juce::MemoryOutputStream expected;
    ASSERT_TRUE (XXMLUtility::XwriteXMLHeader (&expected, QUELTO_XML_TYPE_GENERAL));
    expected << "\n<SYSTEM_SETTINGS";
    ASSERT_TRUE (settings().XupdateSystemSettingXMLAttribute (&expected));
    expected << ">\n</SYSTEM_SETTINGS>\n";
    ASSERT_TRUE (XXMLUtility::XwriteXMLFooter (&expected));
    EXPECT_EQ (settingsFile().loadFileAsString(), expected.toString());
    EXPECT_EQ (attribute ("INSTALLED_DRIVERS"), "4500000 4500002 4500000");
    EXPECT_EQ (attribute ("RECENT_4"), "/p/Fourth.pjxml");
    EXPECT_EQ (attribute ("RECENT_1"), "(none)");

    // Switched off again: gone from the file, as a false switch always was.
    settings().superUser = false;
    ASSERT_TRUE (XSystemSetting::XsaveSystemXML());
    EXPECT_EQ (attribute ("SUPER_USER"), "(none)");
}
