#include "dialogs/XZidadid3rdPartyDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "dialogs/support/ThirdPartyDialogFixtures.h"
#include "model/panels/XControlDialComponent.h"
#include "net/XNetworkTimerManager.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>

// Bad entries typed into a real 3rd-party device dialog: each warns, and Ok afterwards leaves
// the control's parameter as it was saved before.

using namespace ThirdPartyDialogTestSupport;

// The dialog's connection-test machinery shuts the network threads down for good at the end.
ZUDAZEV_TEST_OWN_PROCESS (XZidadid3rdPartyDialogGuiTest);

TEST (XZidadid3rdPartyDialogGuiTest, BadEntriesTypedIntoTheWindowAreRefusedAndOkLeavesTheParameterAsItWas)
{
    DialogWindowDriver driver;
    RecordingResultListener listener;
    auto dial = boundControl<XControlDialComponent>();
    auto& parameter = parameterOf (*dial);
    dial->controlMax = 100;
    dial->controlMin = 0;
    dial->controlStep = 1;
    const auto before = savedForm (parameter);

    ASSERT_TRUE (XZidadid3rdPartyDialog::XopenForControl (dial.get(), &listener));
    auto* dialog = XZidadid3rdPartyDialog::C_Singleton;
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    auto& s = *XZidadid3rdPartyDialog::C_3rdPartyScreen;
    EXPECT_EQ (s.getHeight(), 265 + 700);

    const struct { juce::TextEditor& box; const char* typed; const char* message; } cases[] = {
        { s.ipBox, "0.0.0.0", "Invalid IP address format. Please retry." },
        { s.portBox, "0", "Invalid TCP/UDP port: must be between 1 - 65535. Please retry." },
        { s.portBox, "65536", "Invalid TCP/UDP port: must be between 1 - 65535. Please retry." },
        { s.portBox, "abc", "Invalid TCP/UDP port: must be between 1 - 65535. Please retry." },
        { s.maxBox, "-5", "Max value cannot be smaller than the min value" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        driver.boxes.clear();
        driver.answerBoxesWith ({ "Ok" });
        ASSERT_TRUE (DialogWindowDriver::focus (c.box));
        c.box.selectAll();
        DialogWindowDriver::type (c.box, c.typed);
        DialogWindowDriver::pressReturn (c.box);
        ASSERT_TRUE (pumpUntil ([&] { return ! driver.boxes.empty(); }));
        EXPECT_EQ (driver.boxes[0].title, "Warning Detected.");
        EXPECT_EQ (driver.boxes[0].message, c.message);
        driver.stopAnsweringBoxes();
    }

    EXPECT_EQ (s.portBox.getText(), "5000");
    driver.click (dialog->okButton);
    ASSERT_TRUE (listener.waitForResult());
    EXPECT_EQ (listener.results[0], std::make_pair (XZidadid3rdPartyDialog::C_resultType, 0));
    EXPECT_EQ (savedForm (parameter), before);
    XBaseDialog::XdeleteAllDialogs();
    XNetworkThreadCleanupManager::XshutdownInstance();
    XNetworkTimerManager::XshutdownInstance();
}
