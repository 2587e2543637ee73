/*
 * Sets up the project and document data dialog from a project, a page, both or neither, then reads
 * the static screen's fields or edits them and clicks a button. Fields 0 to 2 hold project values
 * and fields 5 and 6 document values, so a single edit shows which object is written and marked.
 * XsetupDialog comes before every edit because it fills the fields from the objects.
 */
#include "dialogs/XZidadidDocumentDataDialog.h"
#include "model/project/ProjectFixtures.h"
#include "support/TestGui.h"

// The project and document data: the groups shown, and only changed values written back, each
// changed object marked modified.

using namespace ProjectFixtures;

class XZidadidDocumentDataDialogTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        project = make<XProjectContainer> (130001);
        project->companyName = "ZYB";
        project->author = "Ana";
        page.title = "Rack";
        page.number = "7";
        dialog = XZidadidDocumentDataDialog::XgetInstance();
    }

    XZidadidDocumentDataScreen& screen() { return *XZidadidDocumentDataDialog::C_documentScreen; }

    std::unique_ptr<XProjectContainer> project;
    ModelFixtures::TestDocument page;
    XZidadidDocumentDataDialog* dialog = nullptr;
};

TEST_F (XZidadidDocumentDataDialogTest, TheGroupsShownFollowWhatWasGiven)
{
    struct Case { bool withProject, withDocument; int height, documentTop; bool projectShown, documentShown; };
    // The heights add up: 285 for the project group plus 125 for the document group gives 410. The
    // document group starts at 285 + 10 = 295 below the project, or at 10 when it stands alone.
    const Case cases[] = {
        { true, false, 285, 295, true, false },
        { true, true, 410, 295, true, true },
        { false, true, 125, 10, false, true },
        { false, false, 0, 10, false, false },
    };

    for (auto& c : cases)
    {
        // The same dialog is set up four times in a row, so nothing of an earlier layout may
        // remain: the document group has to move back from 295 to 10 in the third case.
        dialog->XsetupDialog (c.withProject ? project.get() : nullptr, c.withDocument ? &page : nullptr);
        EXPECT_EQ (screen().getHeight(), c.height);
        EXPECT_EQ (screen().documentTop, c.documentTop);
        EXPECT_EQ (screen().fields[0].isVisible(), c.projectShown);
        EXPECT_EQ (screen().fields[5].isVisible(), c.documentShown);
    }

    dialog->XsetupDialog (project.get(), &page);
    EXPECT_EQ (screen().fields[0].getText(), "ZYB");
    EXPECT_EQ (screen().fields[2].getText(), "Ana");
    EXPECT_EQ (screen().fields[5].getText(), "Rack");
    EXPECT_EQ (screen().fields[6].getText(), "7");
    // Document fields are placed relative to documentTop, here at 295 + 20 = 315.
    EXPECT_EQ (screen().fields[5].getY(), 295 + 20);
}

TEST_F (XZidadidDocumentDataDialogTest, OkWritesOnlyWhatChangedAndMarksItsOwner)
{
    TestMessageBoxes boxes;

    // Unchanged: nothing marked.
    dialog->XsetupDialog (project.get(), &page);
    clickNow (dialog->okButton);
    EXPECT_FALSE (project->modified);
    EXPECT_FALSE (page.modified);

    // Only the document number: the document alone.
    dialog->XsetupDialog (project.get(), &page);
    screen().fields[6].setText ("8");
    clickNow (dialog->okButton);
    EXPECT_EQ (page.number, "8");
    EXPECT_TRUE (page.modified);
    EXPECT_FALSE (project->modified);
    // Cleared so that the mark checked after the next Ok can only come from the project's change.
    page.modified = false;

    // Only the author: the project, and the page it was opened from.
    dialog->XsetupDialog (project.get(), &page);
    screen().fields[2].setText ("Bo");
    screen().fields[1].setText ("Line 1\nLine 2");
    clickNow (dialog->okButton);
    EXPECT_EQ (project->author, "Bo");
    EXPECT_EQ (project->companyAddress, "Line 1\nLine 2");
    EXPECT_TRUE (project->modified);
    EXPECT_TRUE (page.modified);

    // Cancel writes nothing.
    project->modified = page.modified = false;
    dialog->XsetupDialog (project.get(), &page);
    screen().fields[0].setText ("Other");
    clickNow (dialog->cancelButton);
    EXPECT_EQ (project->companyName, "ZYB");
    EXPECT_FALSE (project->modified);
}
