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

    /** The other program online, in the test's home folder or in one of its own, until the
        test lets it end. */
    void runPartnerProgram (bool testsHome)
    {
        const auto given = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        StartedApplication program (C_settings, { C_address });

        if (testsHome)
            ::setenv ("HOME", given.toRawUTF8(), 1);

        program.start();
        ASSERT_TRUE (program.waitForStartup (60000));
        EXPECT_EQ (sharedPortsNotice (program.boxes), juce::String()) << "alone on the ports";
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

TEST (ZudazevUnitPortsGui, TheSecondProgramOnTheUnitsPortsIsToldWhichItShares)
{
    DANTE_REQUIRE_PRIVATE_NETWORK();

    if (::testing::Test::IsSkipped())
        return;

    StartedApplication started (C_settings, { C_address });
    const juce::File data (started.settingsFile().getParentDirectory());

    // Alone: as before, nothing to tell.
    started.start();
    ASSERT_TRUE (started.waitForStartup (60000));
    EXPECT_EQ (sharedPortsNotice (started.boxes), juce::String());
    started.stop();

    for (const auto* partnerTest : { "ZudazevUnitPortsGui.DISABLED_PartnerOnTheSameHome", "ZudazevUnitPortsGui.DISABLED_PartnerOnAnotherHome" })
    {
        SCOPED_TRACE (partnerTest);
        PartnerProcess partner (partnerTest, started.home.get(), data);
        juce::String why;
        ASSERT_TRUE (partner.step (1, why)) << why;

        // The other program holds the ports: this one opens them too and is told, one box
        // naming them all.
        started.boxes.requests.clear();
        started.start();
        ASSERT_TRUE (started.waitForStartup (60000));
        const auto notice = sharedPortsNotice (started.boxes);
        EXPECT_TRUE (notice.contains ("\n    10002\n    10003\n    10006\n    19153\n    1500\n")) << notice;
        EXPECT_TRUE (notice.contains ("may reach that program instead of this one")) << notice;
        EXPECT_FALSE (started.boxes.messages().joinIntoString ("|").contains ("Error on setting server")) << "every port opened";
        started.stop();

        ASSERT_TRUE (partner.step (2, why)) << why;
        EXPECT_TRUE (partner.finish (why)) << why;
    }
}
