/*
 * Exercises message boxes, file choosers and modal dialogs without a user: a TestMessageBoxes
 * object supplies queued answers and records each request, so a test can check both what was asked
 * and what came back. Dialog results travel separately, through a static listener list and the
 * message loop. The last two tests work as a pair, one starting this same executable to run the
 * other in a child process.
 */
#include "support/TestFolders.h"
#include "support/TestMessageBoxes.h"
#include "support/TestPrograms.h"

#include <gtest/gtest.h>

#include <thread>

#include <juce_gui_basics/juce_gui_basics.h>

TEST (XMessageBoxTest, BoxesGoThroughTheResponderWithTheirCaptions)
{
    TestMessageBoxes boxes;
    // One answer serves one box. The warning uses it up, and the yes/no box that follows finds
    // none and returns false.
    boxes.answer (1);
    EXPECT_TRUE (XMessageBox::XshowWarningMessage ("careful"));
    EXPECT_FALSE (XMessageBox::XshowYesNoMessage ("sure?"));

    // An assertion, not an expectation, because the lines below index into the vector.
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests[0].title, "Warning Detected.");
    EXPECT_EQ (boxes.requests[0].buttons.joinIntoString ("/"), "Ok/Cancel");
    EXPECT_EQ (boxes.requests[1].title, "Please Select");
    EXPECT_EQ (boxes.requests[1].buttons.joinIntoString ("/"), "Yes/No");

    juce::String value ("old");
    // Result 0 is a cancel: the text that comes with it must not reach the caller's variable,
    // which keeps "old".
    boxes.answer (0, "ignored");
    EXPECT_FALSE (XMessageBox::XgetUserStringInput ("T", "M", value, true));
    EXPECT_EQ (value, "old");
    boxes.answer (1, "typed");
    EXPECT_TRUE (XMessageBox::XgetUserStringInput ("T", "M", value, true));
    EXPECT_EQ (value, "typed");
    EXPECT_TRUE (boxes.requests.back().password);

    juce::File chosen;
    // For a chooser, the second argument is the path the user picks.
    boxes.answer (1, "/tmp/design.dspxml");
    EXPECT_TRUE (XMessageBox::XbrowseForFileToOpen ("Pick", juce::File ("/tmp"), "*.dspxml", chosen));
    EXPECT_EQ (chosen.getFullPathName(), "/tmp/design.dspxml");
    EXPECT_EQ (boxes.requests.back().pattern, "*.dspxml");
    // No answer is queued for this chooser, so it counts as cancelled.
    EXPECT_FALSE (XMessageBox::XbrowseForFileToSave ("Save", {}, "*.dxf", true, chosen));
}

TEST (XMessageBoxTest, ASavedNameGetsTheExtensionOfItsChoosersSinglePattern)
{
    const ScopedTestFolder scoped;
    const auto& folder = scoped.get();
    // Answers are full paths, as a chooser would return them, so both the typed and the expected
    // name are placed in the scoped folder.
    const auto path = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName(); };

    struct Case { const char* pattern; const char* typed; const char* saved; };
    const Case cases[] = {
        { "*.pjxml", "Foyer", "Foyer.pjxml" },
        { "*.pjxml", "Foyer.PJXML", "Foyer.PJXML" },     // its extension in other letters
        { "*.xlsx", "Hall.v2", "Hall.v2.xlsx" },         // another extension is kept, the pattern's added
        { "*", "log", "log" },                           // no extension named
        { "*.*", "log", "log" },
        { "*.img;*.zip", "fw", "fw" },                   // more than one pattern
    };

    for (const auto& c : cases)
    {
        // A new responder for each case keeps the request count below to that case alone.
        TestMessageBoxes boxes;
        boxes.answer (1, path (c.typed));
        juce::File chosen;
        EXPECT_TRUE (XMessageBox::XbrowseForFileToSave ("Save", folder, c.pattern, true, chosen)) << c.pattern;
        EXPECT_EQ (chosen.getFullPathName(), path (c.saved)) << c.pattern << " " << c.typed;
        // The overwrite warning is on, yet the chooser is the sole request: choosing a name
        // creates no file, so no case finds one left by the case before.
        EXPECT_EQ (boxes.requests.size(), 1u) << "no question without a file to replace";
    }

    // The completed name names a file: the user is asked, and No chooses nothing.
    ASSERT_TRUE (folder.getChildFile ("Site.pjxml").replaceWithText ("kept"));
    {
        TestMessageBoxes boxes;
        // Answers are used in order: the first goes to the chooser, the second to the replace
        // question. The typed "Site" does not exist but "Site.pjxml" does, so the check for an
        // existing file has to come after the extension is added.
        boxes.answer (1, path ("Site"));
        boxes.answer (0);
        juce::File chosen;
        EXPECT_FALSE (XMessageBox::XbrowseForFileToSave ("Save", folder, "*.pjxml", true, chosen));
        ASSERT_EQ (boxes.requests.size(), 2u);
        EXPECT_EQ (boxes.requests[1].kind, XMessageBoxRequest::Kind::yesNo);
        EXPECT_TRUE (boxes.requests[1].message.contains ("\"Site.pjxml\"")) << boxes.requests[1].message;
        EXPECT_TRUE (boxes.requests[1].message.contains ("Do you want to replace it?"));

        boxes.answer (1, path ("Site"));
        boxes.answer (1);
        EXPECT_TRUE (XMessageBox::XbrowseForFileToSave ("Save", folder, "*.pjxml", true, chosen));
        EXPECT_EQ (chosen.getFullPathName(), path ("Site.pjxml"));

        // Without the overwrite warning nobody is asked.
        boxes.requests.clear();
        boxes.answer (1, path ("Site"));
        EXPECT_TRUE (XMessageBox::XbrowseForFileToSave ("Save", folder, "*.pjxml", false, chosen));
        // The recorded requests were cleared just before, so this counts the last chooser alone.
        EXPECT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (chosen.getFullPathName(), path ("Site.pjxml"));
    }

    // Opening takes the name as chosen.
    {
        TestMessageBoxes boxes;
        boxes.answer (1, path ("Site"));
        juce::File chosen;
        EXPECT_TRUE (XMessageBox::XbrowseForFileToOpen ("Open", folder, "*.pjxml", chosen));
        // No extension is added even though the pattern names a single one, and the choice is
        // accepted although no file called "Site" exists.
        EXPECT_EQ (chosen.getFullPathName(), path ("Site"));
    }
}

TEST (XMessageBoxTest, DialogResultsReachTheListenersLastRegisteredFirst)
{
    struct Listener : XModalDialogResultListener
    {
        // The log is held by reference, so it has to be declared before the listeners and outlive
        // them.
        Listener (juce::StringArray& l, juce::String n, bool r) : log (l), name (std::move (n)), removeSelf (r) {}
        void XmodalDialogResultCallback (int type, int result) override
        {
            log.add (name + ":" + juce::String (type) + ":" + juce::String (result));

            // Leaves the list in the middle of a delivery; the listeners still waiting for their
            // turn must be called all the same.
            if (removeSelf)
                XModalDialog::C_callbackListener.remove (this);
        }
        juce::StringArray& log;
        juce::String name;
        bool removeSelf;
    };

    juce::StringArray log;
    Listener a (log, "A", false), b (log, "B", true), c (log, "C", false);
    XModalDialog::XaddDialogResultListener (&a);
    XModalDialog::XaddDialogResultListener (&b);
    XModalDialog::XaddDialogResultListener (&c);
    // A second registration and a null one must both be ignored, or C would appear twice in the
    // log.
    XModalDialog::XaddDialogResultListener (&c);
    XModalDialog::XaddDialogResultListener (nullptr);

    TestMessageBoxes boxes;
    boxes.answer (7);
    juce::Component content;
    XModalDialog::XdisplayModalDialog (&content, "Dialog", true, false, 3);
    EXPECT_TRUE (log.isEmpty()) << "the result arrives after the call";
    // The result is delivered through the message loop, so the loop has to run before the log can
    // be read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Registered as A, B, C and called as C, B, A. Each entry is name, type and result, with 3
    // from the call and 7 from the queued answer. A is still reached after B has removed itself.
    EXPECT_EQ (log.joinIntoString (","), "C:3:7,B:3:7,A:3:7");

    log.clear();
    XModalDialog::XdisplayModalDialog (&content, "Dialog", true, false, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (log.isEmpty()) << "result type 0: nobody hears of it";

    // The listener list is static and these objects are local, so they must leave it before they
    // are destroyed. B has already gone.
    XModalDialog::C_callbackListener.remove (&a);
    XModalDialog::C_callbackListener.remove (&c);
}

// Run only as the child of the next test: a worker thread opens a message box.
TEST (XMessageBoxTest, DISABLED_ABoxFromAWorkerThread)
{
    TestMessageBoxes boxes;
    std::thread worker ([] { XMessageBox::XshowWarningMessage ("from a worker"); });
    // The join keeps the responder alive until the worker's box is answered, and a std::thread
    // destroyed while still joinable ends the process.
    worker.join();
}

// The message thread contract runs: a box opened off the message thread is reported (and the
// test runner fails any test whose output carries a framework assertion).
TEST (XMessageBoxTest, ABoxOffTheMessageThreadIsReported)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    int exitCode = -1;
    // The flag is needed because a DISABLED_ test is otherwise skipped, and the filter keeps the
    // child to that one test. In a child, the expected assertion lands in captured text instead of
    // this test's own output.
    const auto output = runProgram ({ self.getFullPathName(), "--gtest_also_run_disabled_tests",
                                      "--gtest_filter=XMessageBoxTest.DISABLED_ABoxFromAWorkerThread" }, exitCode);
    // Without this check, a filter that matched nothing would look the same as a missing report.
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << "the child ran";
    EXPECT_TRUE (output.contains ("Assertion failure in XMessageBox.cpp")) << "the worker's box was reported";
}
