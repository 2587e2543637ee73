// Two programs online on one computer both open the units' UDP ports (their servers share
// them), and each unit's datagrams to the computer reach only one: the second one started is
// told which ports it shares, whatever its home folder; a program alone is told nothing.

#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "dante/support/DanteTestNetwork.h"
#include "support/PartnerProcess.h"
#include "support/TestProcess.h"

using AppFixtures::StartedApplication;

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevUnitPortsGui);

namespace ZudazevUnitPortsGuiDetail
{
    const juce::String C_settings ("DISPLAY_STARTUP=\"FALSE\" SKIP_DANTE=\"TRUE\"");
    const juce::IPAddress C_address ("10.77.0.1");

    /** The warning of shared ports among the boxes shown, or empty. */
    juce::String sharedPortsNotice (const TestMessageBoxes& boxes)
    {
        for (const auto& text : boxes.messages())
            if (text.contains ("units' ports"))
                return text;

        return {};
    }

    /** Another program online, in the test's home folder or in one of its own, until the test
        lets it end: the notice it got (none when it is alone on the ports) goes into the file
        "notice.txt" of the folder the test shares. */
    void runPartnerProgram (bool testsHome)
    {
        const auto given = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        StartedApplication program (C_settings, { C_address });

        if (testsHome)
            ::setenv ("HOME", given.toRawUTF8(), 1);

        program.start();
        ASSERT_TRUE (program.waitForStartup (120000));
        ASSERT_TRUE (PartnerProcess::applicationData().getChildFile ("notice.txt").replaceWithText (sharedPortsNotice (program.boxes), false, false, "\n"));
        ASSERT_TRUE (PartnerProcess::awaitStep (1));
        PartnerProcess::stepDone (1);
        ASSERT_TRUE (PartnerProcess::awaitStep (2));
        program.stop();
        PartnerProcess::stepDone (2);
    }
}

using namespace ZudazevUnitPortsGuiDetail;

TEST (ZudazevUnitPortsGui, DISABLED_PartnerOnTheSameHome)
{
    if (PartnerProcess::XisPartner())
        runPartnerProgram (true);
}

TEST (ZudazevUnitPortsGui, DISABLED_PartnerOnAnotherHome)
{
    if (PartnerProcess::XisPartner())
        runPartnerProgram (false);
}

// One start of each program: each start online in a process of its own.
TEST (ZudazevUnitPortsGui, TheSecondProgramOnTheUnitsPortsIsToldWhichItShares)
{
    DANTE_REQUIRE_PRIVATE_NETWORK();

    if (::testing::Test::IsSkipped())
        return;

    const auto expectTold = [] (const juce::String& notice, const char* who)
    {
        EXPECT_TRUE (notice.contains ("\n    10002\n    10003\n    10006\n    19153\n    1500\n")) << who << ": " << notice;
        EXPECT_TRUE (notice.contains ("may reach that program instead of this one")) << who << ": " << notice;
    };

    // The first program, alone on the ports (its home its own): as before, nothing to tell.
    ScopedTestFolder firstsFolder;
    PartnerProcess first ("ZudazevUnitPortsGui.DISABLED_PartnerOnAnotherHome", firstsFolder.get(), firstsFolder.get());
    juce::String why;
    ASSERT_TRUE (first.step (1, why)) << why;
    EXPECT_EQ (firstsFolder.child ("notice.txt").loadFileAsString(), juce::String()) << "a program alone on the ports";

    // This one, with another home: it opens the ports too and is told, one box naming them all.
    StartedApplication started (C_settings, { C_address });
    started.start();
    ASSERT_TRUE (started.waitForStartup (120000));
    expectTold (sharedPortsNotice (started.boxes), "the second");
    EXPECT_FALSE (started.boxes.messages().joinIntoString ("|").contains ("Error on setting server")) << "every port opened";

    // A third in this one's home is told as well.
    const juce::File data (started.settingsFile().getParentDirectory());
    PartnerProcess third ("ZudazevUnitPortsGui.DISABLED_PartnerOnTheSameHome", started.home.get(), data);
    ASSERT_TRUE (third.step (1, why)) << why;
    expectTold (data.getChildFile ("notice.txt").loadFileAsString(), "the third");

    for (auto* partner : { &third, &first })
    {
        ASSERT_TRUE (partner->step (2, why)) << why;
        EXPECT_TRUE (partner->finish (why)) << why;
    }

    started.stop();
}
