// Instances of the program side by side on one application data folder: each holds a place of
// its own for its run, knows the others, takes over the place of one that ended, and writes a
// log of its own.

#include "dialogs/XZidadidPreferenceDialog.h"
#include "services/XInstanceHome.h"
#include "services/ServicesTestSupport.h"
#include "support/PartnerProcess.h"
#include "support/TestGui.h"

#include <csignal>

namespace
{
    /** The test's instance, or the partner beside it on the same folder. */
    class XInstanceHomeTest : public ServicesFixture
    {
    protected:
        void SetUp() override
        {
            ServicesFixture::SetUp();

            if (PartnerProcess::XisPartner())
                settings().appDataFolder = PartnerProcess::applicationData().getFullPathName();
        }

        void TearDown() override
        {
            XInstanceHome::XendRun();
            ServicesFixture::TearDown();
        }

        juce::File data() const { return juce::File (settings().appDataFolder); }

        std::unique_ptr<PartnerProcess> startPartner (const char* test)
        {
            return std::make_unique<PartnerProcess> (juce::String ("XInstanceHomeTest.DISABLED_") + test, folder.get(), data());
        }

        /** The places of the others as "place:process" texts. */
        static juce::StringArray others()
        {
            juce::StringArray texts;

            for (const auto& other : XInstanceHome::XgetOthers())
                texts.add (juce::String (other.place) + ":" + juce::String (other.processID));

            return texts;
        }
    };
}

// The other instance: it takes its place and leaves a file in its compile folder, then waits
// to be killed or told to end.
TEST_F (XInstanceHomeTest, DISABLED_PartnerHoldsAPlace)
{
    if (! PartnerProcess::XisPartner())
        GTEST_SKIP();

    ASSERT_TRUE (PartnerProcess::awaitStep (1));
    const auto leftOver = XInstanceHome::XgetCompileFile ("left-over.conf");
    data().getChildFile ("partner-place.txt").replaceWithText (juce::String (XInstanceHome::XgetPlace()) + (leftOver.exists() ? " found" : ""));
    leftOver.replaceWithText ("what this run compiled");
    PartnerProcess::stepDone (1);
    ASSERT_TRUE (PartnerProcess::awaitStep (2));
    PartnerProcess::stepDone (2);
}

TEST_F (XInstanceHomeTest, EachInstanceHoldsAPlaceAndThePlaceOfOneThatEndedIsTakenOver)
{
    ASSERT_EQ (XInstanceHome::XgetPlace(), 0);
    EXPECT_TRUE (XInstanceHome::XisFirst());
    EXPECT_TRUE (others().isEmpty());

    // A second instance takes the next place; each knows the other.
    auto partner = startPartner ("PartnerHoldsAPlace");
    juce::String why;
    ASSERT_TRUE (partner->step (1, why)) << why;
    EXPECT_EQ (data().getChildFile ("partner-place.txt").loadFileAsString(), "1");
    EXPECT_EQ (others(), juce::StringArray ({ "1:" + juce::String (partner->processID()) }));
    const auto leftOver = XInstanceHome::XgetInstancesFolder (data()).getChildFile ("1").getChildFile ("left-over.conf");
    EXPECT_TRUE (leftOver.existsAsFile());

    // It is killed: its place is free at once and nobody counts it, its folder waits.
    ASSERT_EQ (::kill (partner->processID(), SIGKILL), 0);
    partner->finish (why);
    EXPECT_TRUE (others().isEmpty());
    EXPECT_TRUE (leftOver.existsAsFile());

    // The next start takes the place over and what the ended run left there goes.
    partner = startPartner ("PartnerHoldsAPlace");
    ASSERT_TRUE (partner->step (1, why)) << why;
    EXPECT_EQ (data().getChildFile ("partner-place.txt").loadFileAsString(), "1") << "the ended run's file was still there";
    EXPECT_EQ (others(), juce::StringArray ({ "1:" + juce::String (partner->processID()) }));
    ASSERT_TRUE (partner->step (2, why)) << why;
    EXPECT_TRUE (partner->finish (why)) << why;

    // An instance that ends frees its place and takes its folder with it.
    EXPECT_TRUE (XInstanceHome::XgetCompileFolder().isDirectory());
    const auto own = XInstanceHome::XgetCompileFolder();
    XInstanceHome::XendRun();
    EXPECT_FALSE (own.exists());
}

// The other instance logs two lines and names the file its preferences show.
TEST_F (XInstanceHomeTest, DISABLED_PartnerLogs)
{
    if (! PartnerProcess::XisPartner())
        GTEST_SKIP();

    ASSERT_TRUE (PartnerProcess::awaitStep (1));
    settings().logToFile = true;
    XLogger::Xlog (XLOG_ERROR, "The second instance's first line");
    XLogger::Xlog (XLOG_ERROR, "The second instance's second line");

    auto* preferences = XZidadidPreferenceDialog::XgetInstance();
    preferences->XloadDialogData();
    XZidadidPreferenceDialog::C_debugScreen->XactivateScreen();
    data().getChildFile ("partner-log.txt").replaceWithText (XZidadidPreferenceDialog::C_debugScreen->logPathLabel.getText());
    PartnerProcess::stepDone (1);
}

TEST_F (XInstanceHomeTest, EachInstanceKeepsItsOwnLogWholeAndEndedRunsLeaveOnlyTheirLatestLogs)
{
    // Logs of five ended runs of other instances, the oldest with its older part.
    juce::Array<juce::File> ended;

    for (int i = 0; i < 5; ++i)
    {
        const auto file = data().getChildFile ("VarnelSystem-" + juce::String (3999990 + i) + ".log");
        ASSERT_TRUE (file.replaceWithText ("an ended run"));
        ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (10 - i)));
        ended.add (file);
    }

    const auto oldestPart = data().getChildFile ("VarnelSystem-3999990.1.log");
    ASSERT_TRUE (oldestPart.replaceWithText ("its older part"));
    ASSERT_TRUE (oldestPart.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (11)));

    const auto log = enableLog();
    XLogger::Xlog (XLOG_ERROR, "The first instance's line before the second starts");
    ASSERT_TRUE (log.existsAsFile());

    auto partner = startPartner ("PartnerLogs");
    juce::String why;
    ASSERT_TRUE (partner->step (1, why)) << why;
    XLogger::Xlog (XLOG_ERROR, "The first instance's line after the second started");
    XLogger::XsyncLogFile();

    // Each log whole, each in its own file; the second's preferences name its own.
    const auto first = log.loadFileAsString();
    EXPECT_TRUE (first.contains ("The first instance's line before the second starts")) << first;
    EXPECT_TRUE (first.contains ("The first instance's line after the second started")) << first;
    EXPECT_FALSE (first.contains ("second instance")) << first;

    const auto secondLog = data().getChildFile ("VarnelSystem-" + juce::String (partner->processID()) + ".log");
    const auto second = secondLog.loadFileAsString();
    EXPECT_TRUE (second.contains ("The second instance's first line") && second.contains ("The second instance's second line")) << second;
    EXPECT_EQ (data().getChildFile ("partner-log.txt").loadFileAsString(), secondLog.getFullPathName());
    EXPECT_TRUE (partner->finish (why)) << why;

    // The second's first line kept the latest four logs of ended runs (its own then was live).
    EXPECT_FALSE (ended[0].exists());
    EXPECT_FALSE (oldestPart.exists());

    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE (ended[i].existsAsFile()) << i;

    EXPECT_EQ (XLogger::XgetLogFile(), log);
}
