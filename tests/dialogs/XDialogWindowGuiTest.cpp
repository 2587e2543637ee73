/*
 * Shows each dialog three times in a row, setting it up afresh before each showing and closing it
 * by the window's own button. The content must keep the size it had before it was shown, and the
 * second and third windows must match the first.
 */
#include "dialogs/XZidadidDocumentDataDialog.h"
#include "dialogs/XZidadidPreferenceDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "model/project/ProjectFixtures.h"

#include <functional>

// Dialogs the program keeps and shows again, in real windows: each showing fits the window to the
// dialog as it was set up, so a dialog opened, closed and opened again keeps its size.

using namespace ProjectFixtures;

class XDialogWindowGuiTest : public ProjectTest
{
protected:
    void TearDown() override
    {
        // The driver goes first, while the dialogs still exist; then the kept dialogs are deleted,
        // before the base fixture is taken down.
        driver.reset();
        XBaseDialog::XdeleteAllDialogs();
        ProjectTest::TearDown();
    }

    // Optional so that TearDown can end it early; a plain member would live until the fixture's
    // destructor, after the dialogs are deleted.
    std::optional<DialogWindowDriver> driver { std::in_place };
};

TEST_F (XDialogWindowGuiTest, ADialogShownAgainKeepsItsSize)
{
    auto project = make<XProjectContainer> (130001);

    struct Case
    {
        const char* name;
        std::function<XBaseDialog*()> setUp;
    };

    const Case cases[] = {
        { "project information", [&]() -> XBaseDialog*
          {
              auto* dialog = XZidadidDocumentDataDialog::XgetInstance();
              dialog->XsetupDialog (project.get(), nullptr);
              return dialog;
          } },
        { "preferences", []() -> XBaseDialog*
          {
              auto* dialog = XZidadidPreferenceDialog::XgetInstance();
              dialog->XloadDialogData();
              return dialog;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Rectangle<int> firstWindow;

        for (int showing = 0; showing < 3; ++showing)
        {
            auto* dialog = c.setUp();
            auto* content = dialog->XgetDialogComponent();
            ASSERT_NE (content, nullptr);
            // Taken before the window exists, so a resize caused by the showing itself is caught.
            const auto setUpSize = content->getLocalBounds();

            dialog->XshowDialog (c.name, true, true, 0);
            auto* window = DialogWindowDriver::windowOf (*content);
            ASSERT_NE (window, nullptr);
            // Lets messages still queued by the showing run, so late layout changes are measured
            // too.
            drainMessageQueue();

            EXPECT_EQ (content->getLocalBounds().toString(), setUpSize.toString()) << "showing " << showing;

            if (showing == 0)
                firstWindow = window->getLocalBounds();
            else
                EXPECT_EQ (window->getLocalBounds().toString(), firstWindow.toString()) << "showing " << showing;

            DialogWindowDriver::closeByWindowButton (*window);
            // The next showing starts only when the content has left its old window.
            ASSERT_TRUE (pumpUntil ([&] { return content->findParentComponentOfClass<juce::DialogWindow>() == nullptr; }));
        }
    }
}
