#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "dialogs/XZidadidDocumentDataDialog.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XProjectEditorPanel.h"
#include "gui/panels/XViewPanels.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XXMLUtility.h"
#include "support/TestImages.h"
#include "support/TestLockedFolder.h"
#include "support/TestProcess.h"
#include "support/TestPrograms.h"

using AppFixtures::StartedApplication;

namespace
{
    /** A small project file as this program writes it. */
    juce::File writeFixture (const juce::File& file)
    {
        const juce::String text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n"
                                  "  <QUELTO_HEADER XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\""
                                + juce::String (XSystemSetting::C_programVersion) + "\" XML_OEM_ID=\"9\"></QUELTO_HEADER>\n"
                                  "  <PROJECT DEF_ID=\"130001\" NAME=\"hall\" PROJECT_ID=\"fixture-id\" COMPANY_NAME=\"Acme &amp; Sons\""
                                  " AUTHOR=\"R. Vale\" DESC=\"Main hall\"/>\n</QUELTO>\n";
        file.replaceWithText (text);
        return file;
    }

    juce::StringPairArray projectAttributes (const juce::File& file)
    {
        juce::StringPairArray attributes;
        const auto root = juce::parseXML (file);

        if (auto* project = root != nullptr ? root->getChildByName ("PROJECT") : nullptr)
            for (int i = 0; i < project->getNumAttributes(); ++i)
                attributes.set (project->getAttributeName (i), project->getAttributeValue (i));

        return attributes;
    }

    /** Starts offline with the fixture handed over as the system hands over a file. */
    void startWithFixture (StartedApplication& started, const juce::File& fixture)
    {
        started.boxes.answer (1);
        started.start (fixture.getFullPathName());
        ASSERT_TRUE (started.waitForStartup());
    }

    juce::Colour pixelOf (juce::Component& top, juce::Component& button)
    {
        const auto snapshot = top.createComponentSnapshot (top.getLocalBounds());
        const auto at = top.getLocalPoint (&button, juce::Point<int> (4, button.getHeight() / 2));
        return snapshot.getPixelAt (at.x, at.y);
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevProjectGui);

TEST (ZudazevProjectGui, AHandedOverProjectOpensAndIsSavedUnderANewNameFromTheFileMenu)
{
    StartedApplication started;
    const auto fixture = writeFixture (started.work.child ("hall.pjxml"));
    ASSERT_NO_FATAL_FAILURE (startWithFixture (started, fixture));
    auto& controller = started.controller();
    auto& window = started.window();

    // The project view shows the project.
    ASSERT_NE (controller.projectContainer, nullptr);
    EXPECT_EQ (controller.currentView, 2);
    EXPECT_EQ (controller.projectEditorPanel->XgetPanelName(), "hall");
    EXPECT_TRUE (controller.projectEditorPanel->isVisible());
    EXPECT_TRUE (controller.projectViewButton->isVisible());
    EXPECT_TRUE (controller.projectInfoLabel->isVisible());
    EXPECT_FALSE (controller.networkViewPanel->isVisible());

    // The view buttons as drawn: the project view's grey, the network view's light grey.
    auto* strip = controller.menuBarComponent;
    EXPECT_TRUE (near (pixelOf (*strip, *controller.projectViewButton), juce::Colours::grey, 40));
    EXPECT_TRUE (near (pixelOf (*strip, *controller.networkViewButton), juce::Colours::lightgrey, 40));

    // File, then "Save Project As", with the mouse; the chooser is given a new file. It starts
    // in the folder the last chooser of any kind was left in (here the heartbeat log's).
    const auto logs = started.work.child ("logs");
    ASSERT_TRUE (logs.createDirectory());
    XSystemSetting::C_Singleton.browseFolder = logs;
    const auto saved = started.work.child ("Foyer.pjxml");
    started.boxes.answer (1, saved.getFullPathName());
    AppFixtures::Mouse mouse;
    auto* bar = dynamic_cast<juce::MenuBarComponent*> (window.getMenuBarComponent());
    ASSERT_NE (bar, nullptr);
    const juce::Point<float> fileMenu (12.0f, (float) bar->getHeight() / 2.0f);
    mouse.click (*bar, fileMenu.toInt(), false);

    juce::Component* item = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (item = AppFixtures::findMenuItem ("Save Project As")) != nullptr; }));
    // The mouse onto the item highlights it; Return chooses it.
    mouse.moveOnto (*item);
    auto* menuWindow = item->getParentComponent();
    ASSERT_TRUE (pumpUntil ([&] { return AppFixtures::isHighlighted (*item); }, 3000));
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return saved.existsAsFile(); }));
    drainMessageQueue();

    ASSERT_FALSE (started.boxes.requests.empty());
    const auto& chooser = started.boxes.requests.back();
    EXPECT_EQ (chooser.kind, XMessageBoxRequest::Kind::saveFile);
    EXPECT_EQ (chooser.pattern, "*.pjxml");
    EXPECT_EQ (chooser.title, XLiteral::XgetLiteral (5));
    EXPECT_EQ (chooser.startFolder, logs);
    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, saved.getParentDirectory());

    // An independent reader takes the file.
    juce::ChildProcess xmllint;
    ASSERT_TRUE (xmllint.start (juce::StringArray { "xmllint", "--noout", saved.getFullPathName() }));
    const auto lintOutput = xmllint.readAllProcessOutput();
    EXPECT_EQ (xmllint.getExitCode(), 0u) << lintOutput;

    // The fixture's project, renamed, with a new ID; the name in the title; first recent file.
    auto before = projectAttributes (fixture);
    auto after = projectAttributes (saved);
    EXPECT_EQ (after["NAME"], "Foyer");
    EXPECT_TRUE (saved.loadFileAsString().contains ("XML_OEM_ID=\"9\"")) << "the edition of this build";
    EXPECT_NE (after["PROJECT_ID"], "fixture-id");
    EXPECT_TRUE (after["PROJECT_ID"].isNotEmpty());

    for (const auto& key : before.getAllKeys())
        if (key != "NAME" && key != "PROJECT_ID")
        {
            EXPECT_EQ (after[key], before[key]) << key;
        }

    EXPECT_EQ (controller.projectEditorPanel->XgetPanelName(), "Foyer");
    EXPECT_FALSE (controller.projectContainer->modified);
    EXPECT_EQ (XSystemSetting::C_Singleton.recentProjects[0], saved.getFullPathName());
    EXPECT_TRUE (started.settingsFile().loadFileAsString().contains ("RECENT_0=\"" + saved.getFullPathName() + "\""));

    // Opened again from the recent list and saved again: the same bytes.
    const auto firstBytes = saved.loadFileAsString();
    controller.commandManager->invokeDirectly (8194, false);
    ASSERT_NE (controller.projectContainer, nullptr);
    EXPECT_EQ (controller.projectContainer->name, "Foyer");
    controller.commandManager->invokeDirectly (8225, false);
    EXPECT_EQ (saved.loadFileAsString(), firstBytes);

    // Closing the window ends the program: the saved project needs no question.
    const auto boxesBefore = started.boxes.requests.size();
    window.closeButtonPressed();
    EXPECT_EQ (started.boxes.requests.size(), boxesBefore);
    ASSERT_NE (controller.exitLabel, nullptr);
    EXPECT_TRUE (controller.exitLabel->isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return window.XisExitApproved(); }));
}

TEST (ZudazevProjectGui, ANameTypedWithoutTheExtensionIsSavedAsAProjectFileThatOpensAgain)
{
    StartedApplication started;
    const auto fixture = writeFixture (started.work.child ("hall.pjxml"));
    ASSERT_NO_FATAL_FAILURE (startWithFixture (started, fixture));
    auto& controller = started.controller();

    // "Save Project As" from the File menu, the name typed as people type it.
    const auto typed = started.work.child ("Foyer");
    const auto saved = started.work.child ("Foyer.pjxml");
    started.boxes.answer (1, typed.getFullPathName());
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 0, { "Save Project As" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return saved.existsAsFile(); }));
    drainMessageQueue();

    EXPECT_FALSE (typed.exists());
    EXPECT_EQ (projectAttributes (saved)["NAME"], "Foyer");
    EXPECT_EQ (controller.projectEditorPanel->XgetPanelName(), "Foyer");
    EXPECT_EQ (XSystemSetting::C_Singleton.recentProjects[0], saved.getFullPathName());

    // The open chooser's pattern takes the file, and the recent list opens it again.
    juce::Array<juce::File> listed;
    saved.getParentDirectory().findChildFiles (listed, juce::File::findFiles, false, started.boxes.requests.back().pattern);
    EXPECT_TRUE (listed.contains (saved));
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 0, { "Open Recent Project", saved.getFullPathName() }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return controller.projectContainer != nullptr && controller.projectContainer->projectFilePath == saved.getFullPathName(); }));

    // The same name typed again names that file: asked before it is replaced; No keeps it.
    const auto bytes = saved.loadFileAsString();
    started.boxes.requests.clear();
    started.boxes.answer (1, typed.getFullPathName());
    started.boxes.answer (0);
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 0, { "Save Project As" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.size() >= 2; }));
    drainMessageQueue();

    EXPECT_EQ (started.boxes.requests[1].kind, XMessageBoxRequest::Kind::yesNo);
    EXPECT_TRUE (started.boxes.requests[1].message.contains ("\"Foyer.pjxml\"")) << started.boxes.requests[1].message;
    EXPECT_EQ (saved.loadFileAsString(), bytes);
    EXPECT_FALSE (typed.exists());
}

TEST (ZudazevProjectGui, ClosingAModifiedProjectAsksAndCancelKeepsIt)
{
    // The save question: Yes saves (to its file) and closes, No closes, Cancel keeps the project.
    struct Case { int answer; bool closed; bool saved; };
    const Case cases[] = { { 1, true, true }, { 2, true, false }, { 0, false, false } };

    StartedApplication started;
    const auto fixture = writeFixture (started.work.child ("hall.pjxml"));
    ASSERT_NO_FATAL_FAILURE (startWithFixture (started, fixture));
    auto& controller = started.controller();

    for (const auto& c : cases)
    {
        if (controller.projectContainer == nullptr)
        {
            auto path = fixture.getFullPathName();
            controller.xopenProject (path);
        }

        ASSERT_NE (controller.projectContainer, nullptr);
        controller.projectContainer->description = "changed " + juce::String (c.answer);
        controller.projectContainer->XpropagateParentModifiedState (true);
        const auto fileBefore = fixture.loadFileAsString();

        started.boxes.requests.clear();
        started.boxes.answer (c.answer);
        EXPECT_EQ (controller.xcloseProject(), c.closed) << c.answer;

        ASSERT_EQ (started.boxes.requests.size(), 1u);
        EXPECT_EQ (started.boxes.requests[0].kind, XMessageBoxRequest::Kind::yesNoCancel);
        EXPECT_EQ (started.boxes.requests[0].message, XLiteral::XgetLiteral (16));
        EXPECT_EQ (controller.projectContainer == nullptr, c.closed) << c.answer;
        EXPECT_EQ (controller.projectEditorPanel == nullptr, c.closed) << c.answer;
        EXPECT_EQ (controller.currentView, c.closed ? 0 : 2) << c.answer;
        EXPECT_EQ (fixture.loadFileAsString() != fileBefore, c.saved) << c.answer;
    }

    // The exit check asks the same question; Cancel refuses the exit.
    started.boxes.answer (0);
    EXPECT_FALSE (controller.XcheckAndPrepareToExitApplication());
    EXPECT_NE (controller.projectContainer, nullptr);
    EXPECT_EQ (controller.exitLabel, nullptr);
}

TEST (ZudazevProjectGui, AFailedSaveKeepsTheOldFileAndTheProjectAndSaysSo)
{
    StartedApplication started;
    auto locked = started.work.child ("locked");
    ASSERT_TRUE (locked.createDirectory());
    const auto fixture = writeFixture (locked.getChildFile ("hall.pjxml"));
    ASSERT_NO_FATAL_FAILURE (startWithFixture (started, fixture));
    auto& controller = started.controller();
    ASSERT_NE (controller.projectContainer, nullptr);

    const auto original = fixture.loadFileAsString();
    controller.projectContainer->description = "unsaved work";
    controller.projectContainer->XpropagateParentModifiedState (true);

    // The folder refuses new files (for root too): the write cannot start, and the box names
    // the file and why.
    TestLockedFolder::Locked shut (locked);
    ASSERT_TRUE (shut.locked());
    started.boxes.requests.clear();
    EXPECT_FALSE (controller.xsaveProject());

    ASSERT_FALSE (started.boxes.requests.empty());
    EXPECT_EQ (started.boxes.requests.back().kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (started.boxes.requests.back().message,
               XLiteral::XgetLiteral (6) + "\n\n"
                   + XLiteral::XformatLiteral (XMessageRow::fileNotWritten,
                                               { fixture.getFullPathName(),
                                                 XLiteral::XformatLiteral (XMessageRow::writeReasonNoPermission, { locked.getFullPathName() }) }));
    EXPECT_EQ (fixture.loadFileAsString(), original);
    ASSERT_NE (controller.projectContainer, nullptr);
    EXPECT_TRUE (controller.projectContainer->modified);
    EXPECT_EQ (controller.projectContainer->description, "unsaved work");

    // Closing then: Yes tries to save, fails, and the project stays open.
    started.boxes.answer (1);
    EXPECT_FALSE (controller.xcloseProject());
    EXPECT_NE (controller.projectContainer, nullptr);
    EXPECT_EQ (fixture.loadFileAsString(), original);

    // Refused files leave no project and say why: another program's file, then no project file.
    struct Case { const char* text; juce::String message; };
    const Case cases[] = {
        { "<QUELTO><QUELTO_HEADER XML_TYPE=\"4\" XML_ZIDADID_APP=\"OtherTool\"/><PROJECT/></QUELTO>", XLiteral::XgetLiteral (78) + "OtherTool" },
        { "<QUELTO><QUELTO_HEADER XML_TYPE=\"2\" XML_ZIDADID_APP=\"VarnelZidadid\"/></QUELTO>", XLiteral::XgetLiteral (2) },
    };

    started.boxes.answer (2); // drop the unsaved project first
    for (const auto& c : cases)
    {
        const auto file = started.work.child ("refused.pjxml");
        ASSERT_TRUE (file.replaceWithText (c.text));
        started.boxes.requests.clear();
        auto path = file.getFullPathName();
        controller.xopenProject (path);
        EXPECT_EQ (controller.projectContainer, nullptr) << c.text;
        ASSERT_FALSE (started.boxes.requests.empty()) << c.text;
        EXPECT_EQ (started.boxes.requests.back().message, c.message) << c.text;
        EXPECT_EQ (controller.currentView, 0) << c.text;
    }
}

// Another program saved the project's file since it was opened here: the save asks, and its
// Cancel stops a close as the save question's Cancel does, its Save As saves under a new name.
TEST (ZudazevProjectGui, ASaveOfAFileAnotherProgramSavedSinceAsksAndItsCancelOrSaveAsDoWhatTheySay)
{
    StartedApplication started;
    const auto fixture = writeFixture (started.work.child ("Site.pjxml"));
    ASSERT_NO_FATAL_FAILURE (startWithFixture (started, fixture));
    auto& controller = started.controller();
    ASSERT_NE (controller.projectContainer, nullptr);
    controller.projectContainer->description = "this program's";
    controller.projectContainer->XpropagateParentModifiedState (true);

    const auto others = fixture.loadFileAsString().replace ("Main hall", "the other program's");
    ASSERT_TRUE (fixture.replaceWithText (others));

    // Closing: Yes to the save question, Cancel to the file's: the project stays, unsaved.
    started.boxes.requests.clear();
    started.boxes.answer (1);
    started.boxes.answer (0);
    EXPECT_FALSE (controller.xcloseProject());
    ASSERT_NE (controller.projectContainer, nullptr);
    EXPECT_TRUE (controller.projectContainer->modified);
    EXPECT_EQ (fixture.loadFileAsString(), others);
    ASSERT_EQ (started.boxes.requests.size(), 2u);
    EXPECT_TRUE (started.boxes.requests[1].message.contains ("was changed by another program")) << started.boxes.requests[1].message;

    // Going online: Yes to saving first, Cancel to the file's question: the way online stops
    // there (no compile, no list of units), the project unsaved and the other program's file kept.
    started.boxes.requests.clear();
    started.boxes.answer (1);
    started.boxes.answer (0);
    controller.projectEditorPanel->timerCallback();
    EXPECT_TRUE (controller.projectContainer->modified);
    EXPECT_EQ (fixture.loadFileAsString(), others);
    ASSERT_EQ (started.boxes.requests.size(), 2u);
    EXPECT_TRUE (started.boxes.requests[0].message.contains ("before loading the configuration to hardware")) << started.boxes.requests[0].message;
    EXPECT_TRUE (started.boxes.requests[1].message.contains ("was changed by another program")) << started.boxes.requests[1].message;

    // Saving: Save As, and the chooser names a new file; the other program's file stays.
    const auto mine = started.work.child ("Site mine.pjxml");
    started.boxes.answer (2);
    started.boxes.answer (1, mine.getFullPathName());
    EXPECT_TRUE (controller.xsaveProject());
    EXPECT_EQ (fixture.loadFileAsString(), others);
    EXPECT_EQ (projectAttributes (mine)["DESC"], "this program's");
    EXPECT_EQ (controller.projectContainer->projectFilePath, mine.getFullPathName());
    EXPECT_FALSE (controller.projectContainer->modified);
    EXPECT_EQ (XSystemSetting::C_Singleton.recentProjects[0], mine.getFullPathName());

    // A chooser closed without a file is a cancelled save too.
    started.boxes.answer (0);
    EXPECT_TRUE (controller.xsaveAsProject().XwasCancelled());
}

TEST (ZudazevProjectGui, AProjectOpenedThroughALinkIsSavedIntoTheSharedFileAndAUsersFileBesideAProjectStays)
{
    StartedApplication started;
    const auto own = started.work.child (juce::CharPointer_UTF8 ("Projets \xc3\xa9t\xc3\xa9"));
    const auto shared = started.work.child ("Partage");
    const auto links = started.work.child ("Liens");

    for (const auto& made : { own, shared, links })
        ASSERT_TRUE (made.createDirectory());

    // A note the user keeps beside a project, under a name a staging file of the program had.
    const auto project = writeFixture (own.getChildFile ("Salle 1.pjxml"));
    const auto note = own.getChildFile ("temp_Salle 1.pjxml");
    const juce::String notes ("Bring the spare cable; the rack's second power supply is weak.\n");
    ASSERT_TRUE (note.replaceWithText (notes, false, false, nullptr));
    ASSERT_NO_FATAL_FAILURE (startWithFixture (started, project));
    auto& controller = started.controller();
    ASSERT_NE (controller.projectContainer, nullptr);
    EXPECT_EQ (note.loadFileAsString(), notes) << "the open deleted the user's file";

    controller.projectContainer->description = "saved beside the note";
    controller.projectContainer->XpropagateParentModifiedState (true);
    ASSERT_TRUE (controller.xsaveProject());
    EXPECT_EQ (projectAttributes (project)["DESC"], "saved beside the note");
    EXPECT_EQ (note.loadFileAsString(), notes) << "the save deleted the user's file";

    // A link in the user's folder to the shared folder's project, opened and saved.
    const auto sharedProject = writeFixture (shared.getChildFile ("Salle 2.pjxml"));
    const auto link = links.getChildFile ("Salle 2.pjxml");
    ASSERT_TRUE (sharedProject.createSymbolicLink (link, true));
    started.boxes.requests.clear();
    auto path = link.getFullPathName();
    controller.xopenProject (path);
    ASSERT_NE (controller.projectContainer, nullptr);
    ASSERT_EQ (controller.projectContainer->projectFilePath, link.getFullPathName());

    controller.projectContainer->description = "saved through the link";
    controller.projectContainer->XpropagateParentModifiedState (true);
    ASSERT_TRUE (controller.xsaveProject());
    EXPECT_TRUE (link.isSymbolicLink()) << "the link became a file of its own";
    EXPECT_EQ (link.getLinkedTarget(), sharedProject);
    EXPECT_EQ (projectAttributes (sharedProject)["DESC"], "saved through the link");
    EXPECT_TRUE (shared.getChildFile ("Salle 2.pjxml_Backup_1").existsAsFile()) << "the backup stands beside the shared file";
    EXPECT_EQ (links.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (links.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    EXPECT_EQ (controller.projectContainer->projectFilePath, link.getFullPathName());
}

namespace
{
    /** What the X server shows of a part of a component, read back from the server by an outside
        program: what the user sees, not a fresh paint of the component. */
    juce::Image onScreen (juce::Component& component, juce::Rectangle<int> area)
    {
        auto* top = component.getTopLevelComponent();
        auto* peer = top->getPeer();

        if (peer == nullptr)
            return {};

        const auto inTop = top->getLocalArea (&component, area);
        const auto scale = peer->getPlatformScaleFactor();
        const auto grab = (inTop.toDouble() * scale).getSmallestIntegerContainer();
        const auto file = juce::File::createTempFile (".png");
        int exitCode = -1;
        runProgram ({ "import", "-window", juce::String ((juce::pointer_sized_uint) peer->getNativeHandle()),
                      "-crop", juce::String (grab.getWidth()) + "x" + juce::String (grab.getHeight()) + "+" + juce::String (grab.getX())
                                   + "+" + juce::String (grab.getY()),
                      "+repage", file.getFullPathName() }, exitCode);
        auto image = exitCode == 0 ? juce::ImageFileFormat::loadFrom (file) : juce::Image();
        file.deleteFile();
        return image;
    }

    /** The title block of a page, within what its panel shows of the canvas. */
    juce::Rectangle<int> titleBlockShown (juce::Component& editor, juce::Component& panel)
    {
        return juce::Rectangle<int> (editor.getWidth() - 300, editor.getHeight() - 200, 300, 200)
            .getIntersection (editor.getLocalArea (&panel, panel.getLocalBounds()));
    }

    template <typename Wanted>
    Wanted* findChild (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Wanted*> (child))
                return found;

            if (auto* found = findChild<Wanted> (*child))
                return found;
        }

        return nullptr;
    }
}

TEST (ZudazevProjectGui, ProjectInformationChangedFromTheProjectMenuShowsAtOnceInTheTitleBlock)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithFixture (started, writeFixture (started.work.child ("hall.pjxml"))));
    auto& controller = started.controller();
    auto* editor = findChild<XProjectEditor> (*controller.projectEditorPanel);
    ASSERT_NE (editor, nullptr);

    // A project with changes not yet saved: its title bar shows so already.
    controller.projectContainer->description = "edited";
    controller.projectContainer->XpropagateParentModifiedState (true);

    // The title block as the screen shows it, within what the panel shows of the canvas.
    const auto block = titleBlockShown (*editor, *controller.projectEditorPanel);
    ASSERT_FALSE (block.isEmpty()) << "the title block is not on screen";
    ASSERT_TRUE (pumpUntil ([&] { const auto a = onScreen (*editor, block); drainMessageQueue(); return a.isValid() && TestImages::sameImage (a, onScreen (*editor, block)); }, 10000));
    const auto before = onScreen (*editor, block);

    // The dialog answered as a user does: a new author typed, then Ok.
    DialogAnswerer newAuthor (started.boxes, [] { return XZidadidDocumentDataDialog::C_Singleton; }, []
    {
        XZidadidDocumentDataDialog::C_documentScreen->fields[2].setText ("Somebody Else Entirely");
        XZidadidDocumentDataDialog::C_Singleton->okButton.triggerClick();
        drainMessageQueue();
        return 1;
    });
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 3, { XLabelText::XgetLabel (402) }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return newAuthor.answered == 1; }));
    EXPECT_EQ (controller.projectContainer->author, "Somebody Else Entirely");

    // Without a repaint the old author stays on screen: the block must change within a second.
    EXPECT_TRUE (pumpUntil ([&] { return ! TestImages::sameImage (before, onScreen (*editor, block)); }, 3000));
}

TEST (ZudazevProjectGui, SavedUnderANewNameTheTitleBlockShowsTheNewNameAtOnce)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithFixture (started, writeFixture (started.work.child ("hall.pjxml"))));
    auto& controller = started.controller();
    auto* editor = findChild<XProjectEditor> (*controller.projectEditorPanel);
    ASSERT_NE (editor, nullptr);

    // The title block as the screen shows it, within what the panel shows of the canvas.
    const auto block = titleBlockShown (*editor, *controller.projectEditorPanel);
    ASSERT_FALSE (block.isEmpty()) << "the title block is not on screen";

    // What the screen shows of it is what the editor paints now: no former text left there.
    const auto showsWhatItPaints = [&]
    {
        const auto shown = onScreen (*editor, block);
        const auto painted = editor->createComponentSnapshot (block);

        if (! shown.isValid() || shown.getBounds() != painted.getBounds())
            return false;

        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
                if (shown.getPixelAt (x, y).withAlpha (1.0f) != painted.getPixelAt (x, y).withAlpha (1.0f))
                    return false;

        return true;
    };

    // Without a company name the title line of the block names the project; the screen shows it.
    controller.projectContainer->companyName.clear();
    editor->repaint();
    ASSERT_TRUE (pumpUntil (showsWhatItPaints, 10000));
    const auto before = onScreen (*editor, block);

    // Save As (the File menu's command), the chooser given a new file: the project takes its name.
    const auto saved = started.work.child ("Foyer.pjxml");
    started.boxes.answer (1, saved.getFullPathName());
    controller.commandManager->invokeDirectly (8226, false);
    ASSERT_TRUE (pumpUntil ([&] { return saved.existsAsFile() && ! controller.projectContainer->modified; }));
    EXPECT_EQ (controller.projectContainer->name, "Foyer");

    // Without a repaint the former name stays on screen: the block must show the new one within
    // a second or so.
    EXPECT_TRUE (pumpUntil (showsWhatItPaints, 3000));
    EXPECT_FALSE (TestImages::sameImage (before, onScreen (*editor, block)));
}
