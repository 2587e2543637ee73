/*
 * Drives the drawing export through its own widgets, with the message boxes and choosers answered
 * by script. A test places DSP devices, hands the project to XsetupDialog so that the screen lists
 * its drawings, picks a format and clicks the export button. It then checks the recorded box
 * requests and the files on disk. Answers must be queued before the click, in the order the export
 * asks: the chooser first, then any question about existing files. The recorded requests pile up
 * from one export to the next, so a test that exports again clears them before indexing.
 */
#include "dialogs/XZidadidProjectPrintDialog.h"
#include "dialogs/support/DSPProjectFixture.h"
#include "gui/schematic/XGUIConstant.h"
#include "services/XTextTables.h"
#include "support/TestGui.h"
#include "support/TestPrograms.h"

// The drawing export: which drawings are offered, the format and save-mode widgets, and the JPEG
// and DXF files read back by independent readers.

class XZidadidProjectPrintDialogTest : public DSPProjectFixture
{
protected:
    // The base fixture goes first, because the project named here comes from it. "Hall" then turns
    // up in the toggle texts, the file names and the result messages the tests expect.
    void SetUp() override
    {
        DSPProjectFixture::SetUp();
        project->XsetName ("Hall");
        dialog = XZidadidProjectPrintDialog::XgetInstance();
    }

    // Reads the static pointer at each call and does not check it, so it is for use after SetUp
    // has fetched the dialog.
    XZidadidProjectPrintScreen& screen() { return *XZidadidProjectPrintDialog::C_PrintScreen; }

    // The synchronous notification runs the box's change handler before this returns, so the next
    // line can already check the other widgets.
    static void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

    /** The entity lines the reader finds in a drawing, after its audit line. */
    static juce::String entitiesOf (const juce::File& file)
    {
        // Starts as a failure value, so a reader that never sets it is not taken for a success.
        int exitCode = -1;
        const auto output = ModelFixtures::readWithEzdxf (file, exitCode);
        // EXPECT and not ASSERT, because ASSERT needs a function returning void and this one
        // returns the reader's output.
        EXPECT_EQ (exitCode, 0) << output;
        EXPECT_TRUE (output.startsWith ("AUDIT 0")) << output;
        return output;
    }

    /** Exports into the folder again and answers "No" to the question naming the existing file:
        the file stays as it was. */
    void exportAgainDeclined (const juce::File& out, const juce::String& existing)
    {
        // Taken before the export, as the value the file must still have after the "No".
        const auto before = out.getChildFile (existing).getLastModificationTime();
        boxes.requests.clear();
        // Two answers in the order they are used: the folder for the chooser, then 0 for the
        // question about existing files.
        boxes.answer (1, out.getFullPathName());
        boxes.answer (0);
        clickNow (screen().exportButton);
        // Exactly two requests: after a "No" there is neither a success message nor a warning. A
        // failing ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ (boxes.requests.size(), 2u);
        EXPECT_TRUE (boxes.requests[1].message.startsWith ("The following files already exists in the directory\n\n"));
        EXPECT_TRUE (boxes.requests[1].message.contains ("\"" + existing + "\"\n")) << boxes.requests[1].message;
        EXPECT_EQ (out.getChildFile (existing).getLastModificationTime(), before);
    }

    XZidadidProjectPrintDialog* dialog = nullptr;
};

TEST_F (XZidadidProjectPrintDialogTest, TheProjectAndEachSchematicAreOffered)
{
    dialog->XsetupDialog (project.get());
    ASSERT_EQ (screen().drawingToggles.size(), 1);
    EXPECT_EQ (screen().drawingToggles[0]->getButtonText(), "Hall - Project Overview");

    placeDSPDevice ("A");
    placeDSPDevice ("B");
    // The second setup must rebuild the list, not add to it: three toggles are expected below,
    // where appending to the first setup's one would give four.
    dialog->XsetupDialog (project.get());
    juce::StringArray texts;

    for (auto* toggle : screen().drawingToggles)
        texts.add (toggle->getButtonText());

    EXPECT_EQ (texts, (juce::StringArray { "Hall - Project Overview", "A - Schematic Design", "B - Schematic Design" }));
    // The names kept for the export are the bare ones, without the endings shown on the toggles.
    EXPECT_EQ (screen().drawingNames, (juce::StringArray { "Hall", "A", "B" }));
    // The height follows the number of drawings: with the overview and two schematics it comes to
    // 325.
    EXPECT_EQ (screen().getHeight(), 150 + 45 + 40 * 2 + 50);

    // Unticking every drawing turns the export off; one tick turns it on again.
    for (auto* toggle : screen().drawingToggles)
        toggle->setToggleState (false, juce::sendNotificationSync);

    EXPECT_FALSE (screen().exportButton.isEnabled());
    screen().drawingToggles[1]->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (screen().exportButton.isEnabled());

    // "Ok" forgets the drawings.
    clickNow (dialog->okButton);
    EXPECT_TRUE (screen().printContainers.isEmpty());
    EXPECT_EQ (screen().project, nullptr);
}

TEST_F (XZidadidProjectPrintDialogTest, TheGroupCaptionsAreInTheUsersLanguage)
{
    // Must come before the first paint and is paired with XreleaseConstant at the end. No ASSERT
    // stands between the two, so a failed check cannot skip the release.
    XGUIConstant::XinitializeConstant();   // the colours the captions are painted in
    dialog->XsetupDialog (project.get());
    auto& s = screen();

    // The captions' strips as the screen paints them.
    const auto captions = [&s]
    {
        // The captions are compared as pixels because the screen draws them in paint().
        juce::Image image (juce::Image::RGB, s.getWidth(), s.getHeight(), true);

        {
            // The inner block ends the Graphics object before the pixels are read, so that all
            // drawing has reached the image.
            juce::Graphics g (image);
            s.paint (g);
        }

        juce::StringArray strips;

        for (int top : { XZidadidProjectPrintScreen::C_formatTop, XZidadidProjectPrintScreen::C_selectionTop })
        {
            juce::String pixels;

            // Covers 15 rows of 400 pixels, 6000 in all. An RGB image has opaque pixels, so each
            // one adds eight hex digits and the strings of two paintings can be compared directly.
            for (int y = top + 2; y < top + 17; ++y)
                for (int x = 55; x < 455; ++x)
                    pixels << juce::String::toHexString ((int) image.getPixelAt (x, y).getARGB());

            strips.add (pixels);
        }

        return strips;
    };

    const auto english = captions();

    for (int language : { 1, 3, 6 })
    {
        XTextTables::XsetCurrentLanguage (language);
        const auto shown = captions();
        // Put back before the checks, since the language is a global setting that later paintings
        // and tests would otherwise inherit.
        XTextTables::XsetCurrentLanguage (0);
        EXPECT_NE (shown[0], english[0]) << language;
        EXPECT_NE (shown[1], english[1]) << language;
    }

    // Painting again in language 0 must give the same pixels as at the start. This shows that the
    // differences above came from the language and not from painting twice.
    EXPECT_EQ (captions(), english);
    XGUIConstant::XreleaseConstant();
}

TEST_F (XZidadidProjectPrintDialogTest, TheSaveModeBelongsToDXF)
{
    drainMessageQueue();
    auto& s = screen();
    EXPECT_EQ (s.formatBox.getSelectedId(), XZidadidProjectPrintScreen::C_jpeg);
    EXPECT_FALSE (s.saveModeBox.isVisible());
    EXPECT_EQ (s.exportButton.getButtonText(), "Export to JPEG files");

    choose (s.formatBox, XZidadidProjectPrintScreen::C_dxf);
    EXPECT_TRUE (s.saveModeBox.isVisible());
    EXPECT_EQ (s.exportButton.getButtonText(), "Export to AutoCAD dxf File");
    choose (s.saveModeBox, XZidadidProjectPrintScreen::C_singleFile);
    EXPECT_EQ (s.noteLabel.getText(), "Selected drawings will be saved to a single .dxf file.");
    choose (s.formatBox, XZidadidProjectPrintScreen::C_jpeg);
    EXPECT_FALSE (s.saveModeBox.isVisible());
    // The save-mode box was left on the single file, yet the note speaks of separate files: with
    // JPEG chosen, the hidden box has no say in it.
    EXPECT_EQ (s.noteLabel.getText(), "Selected drawings will be saved as separated files inside the selected directory.");
}

TEST_F (XZidadidProjectPrintDialogTest, DXFDrawingsGoToOneFileOrOneEach)
{
    placeDSPDevice ("Amp/Left");
    placeDSPDevice ("Mixer");
    dialog->XsetupDialog (project.get());
    drainMessageQueue();
    auto& s = screen();
    choose (s.formatBox, XZidadidProjectPrintScreen::C_dxf);

    // One file each, in the chosen folder; "/" in a drawing's name becomes ":".
    const auto out = folder.child ("drawings");
    ASSERT_TRUE (out.createDirectory());
    choose (s.saveModeBox, XZidadidProjectPrintScreen::C_separateFiles);
    boxes.answer (1, out.getFullPathName());
    clickNow (s.exportButton);
    // Only a lower bound, so the result is read from the last request and not from a fixed index.
    ASSERT_GE (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::chooseFolder);
    EXPECT_EQ (boxes.requests[0].title, "Choose a directory to save files ...");
    EXPECT_EQ (boxes.requests.back().message, "Successfully saved DXF files to Directory:\n\n" + out.getFullPathName()
                                                  + "\n\nFiles written:\nHall.dxf\nAmp:Left.dxf\nMixer.dxf");

    for (auto name : { "Hall.dxf", "Amp:Left.dxf", "Mixer.dxf" })
    {
        ASSERT_TRUE (out.getChildFile (name).existsAsFile()) << name;
        // The returned text is not needed here; the call is made for the exit code and audit
        // checks inside the helper.
        entitiesOf (out.getChildFile (name));
    }

    // "Level" comes from the schematic's level module, so finding it shows that the device's
    // drawing was written and not just an empty file.
    EXPECT_TRUE (entitiesOf (out.getChildFile ("Mixer.dxf")).contains ("Level"));

    // Again into the same folder: asked first; "No" writes nothing.
    exportAgainDeclined (out, "Mixer.dxf");

    // All drawings into one file.
    const auto single = folder.child ("all.dxf");
    choose (s.saveModeBox, XZidadidProjectPrintScreen::C_singleFile);
    boxes.requests.clear();
    boxes.answer (1, single.getFullPathName());
    clickNow (s.exportButton);
    ASSERT_EQ (boxes.requests.size(), 2u);
    // One file for all drawings asks for a file name, where separate files ask for a folder.
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::saveFile);
    EXPECT_EQ (boxes.requests[0].pattern, "*.dxf");
    EXPECT_EQ (boxes.requests[1].message, "Successfully saved DXF to file:\n\n" + single.getFullPathName() + "\n\nFiles written:\nall.dxf");
    // Finding both names shows that the overview and a schematic share the file, so a later
    // drawing has not replaced an earlier one.
    const auto all = entitiesOf (single);
    EXPECT_TRUE (all.contains ("Hall"));
    EXPECT_TRUE (all.contains ("Mixer"));
}

TEST_F (XZidadidProjectPrintDialogTest, JPEGDrawingsArePaintedOneFileEachAtTheirPageSize)
{
    placeDSPDevice ("Amp/Left");
    dialog->XsetupDialog (project.get());
    drainMessageQueue();
    auto& s = screen();
    ASSERT_EQ (s.printContainers.size(), 2);
    choose (s.formatBox, XZidadidProjectPrintScreen::C_jpeg);

    const auto out = folder.child ("pictures");
    ASSERT_TRUE (out.createDirectory());
    boxes.answer (1, out.getFullPathName());
    clickNow (s.exportButton);
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[1].message, "Successfully saved JPEG files to Directory:\n\n" + out.getFullPathName()
                                              + "\n\nFiles written:\nHall.jpg\nAmp:Left.jpg");

    // Each file is a JPEG of its drawing's page, as an independent decoder reads it.
    const juce::String names[] = { "Hall.jpg", "Amp:Left.jpg" };

    // The names stand in the order of printContainers, so one index picks both a file and the page
    // it must match in size.
    for (int i = 0; i < 2; ++i)
    {
        const auto file = out.getChildFile (names[i]);
        ASSERT_TRUE (file.existsAsFile()) << names[i];
        int exitCode = -1;
        const auto seen = runProgram ({ "identify", "-format", "%m %w %h", file.getFullPathName() }, exitCode);
        EXPECT_EQ (exitCode, 0) << seen;
        auto* page = s.printContainers[i];
        EXPECT_EQ (seen.trim(), "JPEG " + juce::String (page->containerWidth) + " " + juce::String (page->containerHeight)) << names[i];
    }

    // The page is white where nothing is drawn.
    const auto picture = juce::ImageFileFormat::loadFrom (out.getChildFile ("Hall.jpg"));
    ASSERT_TRUE (picture.isValid());
    // A point in the middle, 300 pixels above the bottom edge. Were the picture shorter than that,
    // getPixelAt would give transparent black and the brightness check would fail.
    const auto corner = picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() - 300);
    // Not compared with pure white, because JPEG compression is lossy and may shift a pixel
    // slightly.
    EXPECT_GT (corner.getBrightness(), 0.95f);

    // A second export asks before replacing; "No" keeps the files.
    exportAgainDeclined (out, "Hall.jpg");

    // Into a folder that cannot exist: a warning names the drawings, no success is told.
    const auto blocker = folder.child ("plain.txt");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    boxes.requests.clear();
    boxes.answer (1, blocker.getChildFile ("out").getFullPathName());
    clickNow (s.exportButton);
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[1].title, "Warning Detected.");
    // The warning uses the drawing's own name with "/", not the file name "Amp:Left.jpg" made from
    // it.
    EXPECT_TRUE (boxes.requests[1].message.contains ("Amp/Left")) << boxes.requests[1].message;
}

TEST_F (XZidadidProjectPrintDialogTest, DrawingsThatCannotBeWrittenAreNamedAndNoSuccessIsTold)
{
    placeDSPDevice ("Mixer");
    dialog->XsetupDialog (project.get());
    drainMessageQueue();
    auto& s = screen();
    choose (s.formatBox, XZidadidProjectPrintScreen::C_dxf);
    choose (s.saveModeBox, XZidadidProjectPrintScreen::C_separateFiles);

    // A "folder" below a plain file cannot hold anything.
    const auto blocker = folder.child ("plain.txt");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    boxes.answer (1, blocker.getChildFile ("out").getFullPathName());
    clickNow (s.exportButton);
    ASSERT_GE (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests.back().title, "Warning Detected.");
    EXPECT_TRUE (boxes.requests.back().message.contains ("Hall")) << boxes.requests.back().message;
    // Both drawings must be named, so the export may not stop reporting after the first failure.
    EXPECT_TRUE (boxes.requests.back().message.contains ("Mixer"));

    // A cancelled chooser ends quietly.
    boxes.requests.clear();
    boxes.answer (0);
    clickNow (s.exportButton);
    // The chooser is the only request: cancelling brings neither a warning nor a success message.
    EXPECT_EQ (boxes.requests.size(), 1u);
}

TEST_F (XZidadidProjectPrintDialogTest, EachDrawingOfAnExportGetsAFileOfItsOwn)
{
    // Drawing names and the file names expected for them, matched by position.
    struct Case { juce::StringArray drawings, files; };
    const Case cases[] = {
        { { "Hall", "Mixer" }, { "Hall.jpg", "Mixer.jpg" } },
        { { "Hall", "Hall", "Hall" }, { "Hall.jpg", "Hall (2).jpg", "Hall (3).jpg" } },
        // Letter case alone tells no files apart on some file systems.
        { { "Hall", "HALL" }, { "Hall.jpg", "HALL (2).jpg" } },
        // "/" becomes ":", and a name may already end in a number in brackets.
        { { "Amp/Left", "Amp:Left", "Amp:Left (2)" }, { "Amp:Left.jpg", "Amp:Left (2).jpg", "Amp:Left (2) (2).jpg" } },
        { { "", "" }, { ".jpg", " (2).jpg" } },
    };

    // In the bracket case "Amp/Left" takes "Amp:Left.jpg" and "Amp:Left" moves on to "Amp:Left
    // (2).jpg". The third drawing's own name is then taken, so it gets a further " (2)". The
    // joined input names tell which case failed.
    for (const auto& c : cases)
        EXPECT_EQ (XZidadidProjectPrintScreen::XdrawingFileNames (c.drawings, ".jpg"), c.files) << c.drawings.joinIntoString ("|");
}

TEST_F (XZidadidProjectPrintDialogTest, ADeviceNamedAsTheProjectWritesNoFileOverTheProjectsDrawing)
{
    // The project "Hall" with a DSP device "Hall", and one whose name becomes another's.
    placeDSPDevice ("Hall");
    placeDSPDevice ("Amp/Left");
    placeDSPDevice ("Amp:Left");
    dialog->XsetupDialog (project.get());
    drainMessageQueue();
    auto& s = screen();
    // The overview and three schematics, in the order of the file names below.
    ASSERT_EQ (s.printContainers.size(), 4);
    const juce::String files[] = { "Hall.jpg", "Hall (2).jpg", "Amp:Left.jpg", "Amp:Left (2).jpg" };

    for (int format : { XZidadidProjectPrintScreen::C_jpeg, XZidadidProjectPrintScreen::C_dxf })
    {
        SCOPED_TRACE (format == XZidadidProjectPrintScreen::C_jpeg ? "JPEG" : "DXF, one file each");
        choose (s.formatBox, format);
        choose (s.saveModeBox, XZidadidProjectPrintScreen::C_separateFiles);
        // Each format gets a fresh folder, so no question about existing files comes up and the
        // file count covers one export only.
        const auto out = folder.child (format == XZidadidProjectPrintScreen::C_jpeg ? "pictures" : "drawings");
        ASSERT_TRUE (out.createDirectory());
        boxes.requests.clear();
        boxes.answer (1, out.getFullPathName());
        clickNow (s.exportButton);
        ASSERT_EQ (boxes.requests.size(), 2u);

        // Four files, the result naming each.
        juce::StringArray names;

        for (const auto& file : files)
            names.add (format == XZidadidProjectPrintScreen::C_jpeg ? file : file.replace (".jpg", ".dxf"));

        // Counting the folder's files catches a drawing written over another as well as a stray
        // extra file.
        EXPECT_EQ (out.findChildFiles (juce::File::findFiles, false).size(), 4);
        EXPECT_TRUE (boxes.requests[1].message.endsWith ("\n\nFiles written:\n" + names.joinIntoString ("\n"))) << boxes.requests[1].message;

        for (int i = 0; i < 4; ++i)
        {
            const auto file = out.getChildFile (names[i]);
            ASSERT_TRUE (file.existsAsFile()) << names[i];
            auto* page = s.printContainers[i];

            // Each is its own drawing: the project's page at its size, a schematic showing its
            // level module.
            if (format == XZidadidProjectPrintScreen::C_jpeg)
            {
                int exitCode = -1;
                const auto seen = runProgram ({ "identify", "-format", "%w %h", file.getFullPathName() }, exitCode);
                EXPECT_EQ (seen.trim(), juce::String (page->containerWidth) + " " + juce::String (page->containerHeight)) << names[i];
            }
            else
            {
                // Index 0 is the project's overview, which has no level module. If the device
                // "Hall" had been written over it, "Level" would show up in "Hall.dxf" and this
                // would fail.
                EXPECT_EQ (entitiesOf (file).contains ("Level"), i > 0) << names[i];
            }
        }
    }
}

TEST_F (XZidadidProjectPrintDialogTest, DrawingsNotWrittenAreNamedBesideTheFilesThatWere)
{
    placeDSPDevice ("Mixer");
    dialog->XsetupDialog (project.get());
    drainMessageQueue();
    auto& s = screen();
    choose (s.formatBox, XZidadidProjectPrintScreen::C_jpeg);

    // The overview's file cannot be replaced (a folder holds its name); the schematic's can.
    const auto out = folder.child ("pictures");
    // create() also makes the missing parent folders, so "Hall.jpg" becomes a folder with a file
    // in it, which a picture cannot replace.
    ASSERT_TRUE (out.getChildFile ("Hall.jpg").getChildFile ("inside").create().wasOk());
    boxes.answer (1, out.getFullPathName());
    boxes.answer (1);   // replace what exists
    clickNow (s.exportButton);
    // The chooser, the question about the existing name, and one final message that reports the
    // failure and the success together.
    ASSERT_EQ (boxes.requests.size(), 3u);
    EXPECT_EQ (boxes.requests[2].title, "Warning Detected.");
    // The first list holds drawing names and the second file names, hence "Hall" without an ending
    // but "Mixer.jpg" with one.
    EXPECT_EQ (boxes.requests[2].message, "These drawings could not be written:\n\nHall\n\nFiles written:\nMixer.jpg");
    EXPECT_TRUE (out.getChildFile ("Mixer.jpg").existsAsFile());
}
