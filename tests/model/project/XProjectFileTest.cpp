/*
 * Saves and opens project files on a real file system and checks the files left on disk, the log
 * and the message boxes. The save tests cover the envelope, backups, failing disks, changes by
 * another program, staging files and file modes; the open tests cover refused, older, malformed,
 * password-protected and renamed files. Answers are queued in boxes before the call that may ask,
 * and the recorded requests are checked after it. The OEM, software version and super user flag
 * are process-wide, so the fixture sets the first two and restores them afterwards.
 */
#include "model/project/ProjectFixtures.h"

#include "services/XLiteral.h"
#include "services/XOem.h"
#include "services/XStagedWrite.h"
#include "services/XXMLUtility.h"
#include "support/TestFileLimit.h"
#include "support/TestLockedFolder.h"
#include "support/TestMessageBoxes.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ProjectFixtures;

namespace XProjectFileTestHelpers
{
    /** A project file of the envelope with the given header attributes and body. */
    juce::String projectFile (const juce::String& header, const juce::String& body)
    {
        // Header and body are put in as they are, without escaping or checking, so that tests can
        // also build broken files. The body stands beside the header, inside QUELTO.
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n  <QUELTO_HEADER " + header + "></QUELTO_HEADER>" + body + "</QUELTO>";
    }

    juce::String ownHeader()
    {
        // Reads the version and the OEM when it is called, so it matches the running program only
        // after SetUp has set them. Tables that use it must be built inside a test.
        return "XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\"" + XSystemSetting::C_Singleton.softwareVersion
             + "\" XML_OEM_ID=\"" + juce::String ((int) XOem::C_CurrentOEM) + "\"";
    }
}

using namespace XProjectFileTestHelpers;

class XProjectFileTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        previousOEM = XOem::C_CurrentOEM;
        previousVersion = XSystemSetting::C_Singleton.softwareVersion;
        XOem::C_CurrentOEM = QUELTO_OEM_ZYB;
        // A fixed version lets the tables say which files are older: 4.10.3 is, 4.11.2 is not.
        XSystemSetting::C_Singleton.softwareVersion = "4.11.2";
    }

    void TearDown() override
    {
        XOem::C_CurrentOEM = previousOEM;
        XSystemSetting::C_Singleton.softwareVersion = previousVersion;
        // Set to false without remembering an earlier value; one test turns it on, and it would
        // otherwise let files of other editions open in later tests.
        XSystemSetting::C_Singleton.superUser = false;
        ProjectTest::TearDown();
    }

    juce::File writeFile (const juce::String& name, const juce::String& text)
    {
        auto file = folder.child (name);
        // EXPECT and not ASSERT, since GoogleTest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    QueltoOemID previousOEM = QUELTO_OEM_QUELTO;
    juce::String previousVersion;
};

TEST_F (XProjectFileTest, SavingWritesTheEnvelopeBacksUpTheOldFileAndClearsModified)
{
    auto project = make<XProjectContainer> (130001);
    project->XsetName ("Site");
    addSiteDevice (*project, "Rack");
    auto target = folder.child ("Site.pjxml");
    ASSERT_TRUE (target.replaceWithText ("old content"));

    ASSERT_TRUE (project->XsaveProjectXML (target));
    EXPECT_FALSE (project->modified);
    EXPECT_EQ (folder.child ("Site.pjxml_Backup_1").loadFileAsString(), "old content");
    // The text is written by way of another file; neither the backup nor the new project may leave
    // one of this name behind.
    EXPECT_FALSE (folder.child ("temp_Site.pjxml").exists());

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n  <QUELTO_HEADER XML_TYPE=\"4\""));
    EXPECT_TRUE (text.endsWith ("\n</PROJECT></QUELTO>"));

    juce::String app, version;
    QueltoOemID oem;
    // The reader must find in the written file the same type 4 that the header check above expects
    // as text.
    EXPECT_EQ (XXMLUtility::XretrieverQueltoXMLType (target, app, version, oem), 4);
}

TEST_F (XProjectFileTest, DevicesAreHandedTheTablesOfTheProjectsDevicesWhileSaving)
{
    auto project = make<XProjectContainer> (130001);
    auto* plain = addSiteDevice (*project, "Plain");
    auto* dsp = addSiteDevice (*project, "DSP");
    auto* controlled = addSiteDevice (*project, "Controlled");
    plain->mappedDeviceID = 0x1234;
    dsp->dsp = true;
    dsp->mappedDeviceID = 0x55;
    dsp->genericControlDeviceParameter = std::make_unique<XDeviceGenericParameterID>();
    controlled->controlMapped = true;
    controlled->mappedDeviceID = 0x99;
    controlled->XsetControlDeviceID ("10.0.0.5");

    ASSERT_TRUE (project->XsaveProjectXML (folder.child ("tables.pjxml")));

    const juce::StringArray expected { "1=1234", "2=55 dsp 1 generic", "3=f0000000a000005" };

    // Every device is expected to get the rows of all three devices, not just its own.
    for (auto* device : { plain, dsp, controlled })
        EXPECT_EQ (device->savedTables, expected);
}

TEST_F (XProjectFileTest, AFailedSaveLeavesTheOldFileAndTheProjectModified)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = addSiteDevice (*project, "Rack");
    auto target = folder.child ("Site.pjxml");

    // arrange brings about the failure and returns false if that was not possible; restore undoes
    // it and must also work after an arrange that failed.
    struct Case { juce::String name; std::function<bool()> arrange; std::function<void()> restore; juce::String log, message; };
    auto lockedFolder = folder.child ("locked");
    ASSERT_TRUE (lockedFolder.createDirectory());
    // Kept outside the table so that one lambda can take the lock and another can drop it;
    // destroying the object ends the lock.
    std::unique_ptr<TestLockedFolder::Locked> lock;

    const Case cases[] = {
        // The writer stops half-way through the project: no reason of the system to tell.
        { "half-way", [&] { device->failWrite = true; return true; }, [&] { device->failWrite = false; }, "Error writing project XML",
          "Error Saving Project to File." },
        // A folder in which no file can be made: the user is told which and why.
        { "read-only", [&] { target = lockedFolder.getChildFile ("Site.pjxml"); target.replaceWithText ("previous project");
                             // The old project is written before the folder is locked, because no
                             // file can be made there afterwards.
                             lock = std::make_unique<TestLockedFolder::Locked> (lockedFolder); return lock->locked(); },
          [&] { lock.reset(); target = folder.child ("Site.pjxml"); }, "Error creating temp file",
          "Error Saving Project to File.\n\n" + lockedFolder.getChildFile ("Site.pjxml").getFullPathName()
              + " was not written: you have no permission to write in the folder " + lockedFolder.getFullPathName() + "." },
    };

    for (const auto& c : cases)
    {
        // At this point target is again the file in the test's own folder, since each restore sets
        // it back. The read-only case writes its own old project after changing target.
        target.replaceWithText ("previous project");

        if (! c.arrange())
        {
            // Needed on this path as well: without it the next case would start with target still
            // pointing into the other folder.
            c.restore();
            ADD_FAILURE() << c.name << ": the folder could not be locked here";
            continue;
        }

        // Set by hand so that the check below can tell a failed save that leaves the flag alone
        // from one that clears it.
        project->modified = true;
        clearLog();
        const bool saved = project->XsaveProjectXML (target);

        EXPECT_FALSE (saved) << c.name;
        EXPECT_EQ (target.loadFileAsString(), "previous project") << c.name;
        EXPECT_TRUE (project->modified) << c.name;
        EXPECT_EQ (countLog ("XProjectContainer::XsaveProjectXML: " + c.log), 1) << c.name;
        // A failed save must also remove its half-written staging file, or such files would pile
        // up beside the project.
        EXPECT_EQ (TestFileLimit::stagingFilesOf (target), 0) << c.name;

        // Through the file helper the user is told.
        boxes.requests.clear();
        EXPECT_FALSE (XProjectFile::XsaveProjectFile (*project, target));
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].message, c.message) << c.name;
        // The project has never been saved with success, so a failed attempt must not tie it to
        // the path.
        EXPECT_TRUE (project->projectFilePath.isEmpty());

        c.restore();
    }
}

TEST_F (XProjectFileTest, ASaveCutShortByAFullDiskLeavesTheOldFile)
{
    auto project = make<XProjectContainer> (130001);
    addSiteDevice (*project, "Rack");
    const auto target = folder.child ("Site.pjxml");
    // Run in a child process, so that whatever limit is set on the process ends with it and cannot
    // reach the other tests.
    EXPECT_IN_CHILD_PROCESS (120, TestFileLimit::expectCutSavesKeepTheFile (target, [&] { return project->XsaveProjectXML (target); }));
}

TEST_F (XProjectFileTest, ASaveToAReadOnlyOrFullDiskNamesTheFileAndTheReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a disk of the test's own needs a mount namespace, which needs root";

    auto project = make<XProjectContainer> (130001);
    addSiteDevice (*project, "Rack");

    // Each on a memory disk of its own, in a mount namespace of the test's child process.
    struct Case { const char* name; bool readOnly; bool full; int reasonRow; };
    const Case cases[] = {
        { "a read-only share", true, false, XMessageRow::writeReasonReadOnly },
        { "a full disk", false, true, XMessageRow::writeReasonNoSpace },
    };

    for (const auto& c : cases)
    {
        // The mounts belong to the child's own namespace and disappear with it, so neither the
        // next case nor the machine sees the disk.
        EXPECT_IN_CHILD_PROCESS (60, {
            TestChild::say (c.name);
            ASSERT_EQ (TestLockedFolder::enterPrivateMounts(), "");
            const auto disk = folder.child ("disk");
            const auto target = disk.getChildFile ("Hall.pjxml");
            ASSERT_EQ (TestLockedFolder::mountDisk (disk, 256 * 1024, c.readOnly, [&]
            {
                // Written while the disk still takes writes, so that the read-only case has an old
                // project to keep as well.
                ASSERT_TRUE (target.replaceWithText ("previous project"));

                // Every block taken but the old file's.
                if (c.full)
                {
                    juce::FileOutputStream filler (disk.getChildFile ("filler"));
                    const juce::MemoryBlock block (4096, true);

                    // The disk holds 256 * 1024 bytes, at most 64 blocks of 4096, so a write soon
                    // fails and ends the loop. The limit of 1 << 20 bytes, four times the disk,
                    // stops it if the disk should be larger than asked for. flush() sends each
                    // block on at once instead of leaving it in the stream's buffer.
                    while (filler.write (block.getData(), block.getSize()) && filler.getPosition() < (1 << 20))
                        filler.flush();
                }
            }), "");

            boxes.requests.clear();
            EXPECT_FALSE (XProjectFile::XsaveProjectFile (*project, target));
            ASSERT_EQ (boxes.requests.size(), 1u);
            EXPECT_EQ (boxes.requests[0].message, "Error Saving Project to File.\n\n" + target.getFullPathName() + " was not written: "
                                                      + XLiteral::XgetLiteral (c.reasonRow));
            EXPECT_EQ (target.loadFileAsString(), "previous project");
            EXPECT_EQ (TestFileLimit::stagingFilesOf (target), 0);
        });
    }
}

// Two programs open Site.pjxml and each adds a device: the second save asks before it removes
// what the first saved, and each answer does what it says.
TEST_F (XProjectFileTest, ASaveOfAFileAnotherSavedSinceAsksAndEachAnswerDoesWhatItSays)
{
    // Hides the boxes the other tests use: the answers and counts in this test refer to this
    // object only.
    TestMessageBoxes boxes;
    const auto file = folder.child ("Site.pjxml");
    auto site = make<XProjectContainer> (130001);
    addSiteDevice (*site, "Stage");
    ASSERT_TRUE (XProjectFile::XsaveProjectFile (*site, file));

    // Tells whose save stands in the file. The names come out in the order of the list here, not
    // of the file, so the expected text does not depend on how devices are written. The quotes
    // make it match whole attribute values.
    const auto devices = [&file]
    {
        juce::StringArray names;
        const auto text = file.loadFileAsString();

        for (auto* name : { "Stage", "Foyer DSP", "Hall DSP" })
            if (text.contains ("\"" + juce::String (name) + "\""))
                names.add (name);

        return names.joinIntoString (",");
    };

    // Both are opened before either saves, so each remembers the same state of the file, with
    // "Stage" alone.
    auto first = XProjectFile::XopenProjectFile (file);
    auto second = XProjectFile::XopenProjectFile (file);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    addSiteDevice (*first, "Foyer DSP");
    addSiteDevice (*second, "Hall DSP");

    // The first save finds the file as it opened it: no question.
    ASSERT_TRUE (XProjectFile::XsaveProjectFile (*first, file));
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_EQ (devices(), "Stage,Foyer DSP");

    // The second is asked; Cancel and Save As leave the file as the first saved it.
    boxes.answer (0);
    // An answer is the button's value and not its place in the list: 1 is Replace, 2 is Save
    // Project As and 0 is Cancel, though Cancel stands last among the buttons.
    EXPECT_TRUE (XProjectFile::XsaveProjectFile (*second, file).XwasCancelled());
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::yesNoCancel);
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("\"" + file.getFullPathName() + "\" was changed by another program")) << boxes.requests[0].message;
    EXPECT_EQ (boxes.requests[0].buttons, juce::StringArray ({ "Replace", "Save Project As", "Cancel" }));
    EXPECT_EQ (devices(), "Stage,Foyer DSP");
    // After Cancel the added device is still unsaved, so the project must go on saying so.
    EXPECT_TRUE (second->modified);

    boxes.answer (2);
    EXPECT_TRUE (XProjectFile::XsaveProjectFile (*second, file).XwantsSaveAs());
    // The requests are not cleared in this test, so the count grows by one for each question.
    // Where it stays the same after a later save, no question was asked.
    EXPECT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (devices(), "Stage,Foyer DSP");

    // Replace: the user's choice, the second's project stands in the file.
    boxes.answer (1);
    EXPECT_TRUE (XProjectFile::XsaveProjectFile (*second, file));
    EXPECT_EQ (boxes.requests.size(), 3u);
    EXPECT_EQ (devices(), "Stage,Hall DSP");

    // The second's next save finds the file as it left it.
    EXPECT_TRUE (XProjectFile::XsaveProjectFile (*second, file));
    EXPECT_EQ (boxes.requests.size(), 3u);

    // A file only touched since (the same content) is no other program's save.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::minutes (5)));
    // With the time moved five minutes ahead, a comparison of times alone would ask here; the
    // content is still what the second wrote.
    EXPECT_TRUE (XProjectFile::XsaveProjectFile (*second, file));
    EXPECT_EQ (boxes.requests.size(), 3u);

    // The file deleted since: the first's save writes it without a question.
    ASSERT_TRUE (file.deleteFile());
    EXPECT_TRUE (XProjectFile::XsaveProjectFile (*first, file));
    EXPECT_EQ (boxes.requests.size(), 3u);
    EXPECT_EQ (devices(), "Stage,Foyer DSP");

    // Moved away and back as another file of that name: the second is asked again.
    boxes.answer (0);
    // The second last left "Stage,Hall DSP" in the file and now finds "Stage,Foyer DSP". That the
    // file was deleted in between makes no difference to the question.
    EXPECT_TRUE (XProjectFile::XsaveProjectFile (*second, file).XwasCancelled());
    EXPECT_EQ (boxes.requests.size(), 4u);
}

TEST_F (XProjectFileTest, AUsersFileNamedLikeAStagingFileStaysThroughOpenAndSave)
{
    // A folder of the user's, outside the program's own: the note beside the project is the
    // user's, whatever its name.
    ScopedTestFolder user;
    const auto target = user.child ("Salle 1.pjxml");
    const auto note = user.child ("temp_Salle 1.pjxml");
    const juce::String notes ("Notes for the hall: check the second amplifier before the show.\n");
    auto project = make<XProjectContainer> (130001);
    addSiteDevice (*project, "Rack");
    ASSERT_TRUE (project->XsaveProjectXML (target));
    ASSERT_TRUE (note.replaceWithText (notes, false, false, nullptr));

    // Opening is checked separately from saving, because both clear away left-over staging files
    // and either could take the note for one of them.
    const auto opened = XProjectFile::XopenProjectFile (target);
    ASSERT_NE (opened, nullptr);
    EXPECT_EQ (note.loadFileAsString(), notes) << "the open deleted the user's file";

    ASSERT_TRUE (opened->XsaveProjectXML (target));
    EXPECT_EQ (note.loadFileAsString(), notes) << "the save deleted the user's file";
    EXPECT_NE (XProjectFile::XopenProjectFile (target), nullptr);
    // The helper counts by name and so includes the note; 1 means that the two saves left nothing
    // of their own.
    EXPECT_EQ (TestFileLimit::stagingFilesOf (target), 1) << "only the user's note";
}

TEST_F (XProjectFileTest, OnlyTheStagingFilesOfGoneProcessesOfThisComputerAreRemoved)
{
    ScopedTestFolder user;
    const auto target = user.child ("Hall.pjxml");
    auto project = make<XProjectContainer> (130001);
    addSiteDevice (*project, "Rack");
    ASSERT_TRUE (project->XsaveProjectXML (target));

    // A process of this computer that is gone: started and waited for.
    const auto gone = ::fork();

    // _Exit ends the child without running exit handlers or destructors, which belong to the
    // parent's copy of the test.
    if (gone == 0)
        std::_Exit (0);

    ASSERT_GT (gone, 0);
    // Until it is waited for, an ended child still occupies its process ID. Only after this call
    // does the number stand for no process.
    ASSERT_EQ (::waitpid (gone, nullptr, 0), gone);

    // Builds a name of the form .Hall.pjxml.<host>.<pid>.<16 hex digits>.part, in which the host
    // and the process ID decide whether the file is left over.
    const auto left = [&] (const juce::String& host, int pid)
    {
        return user.child ("." + target.getFileName() + "." + host + "." + juce::String (pid) + ".00000000deadbeef.part");
    };

    const auto host = XStagedWrite::XhostPart();
    const auto ofGone = left (host, (int) gone);
    // The parent of the test process serves as a process that is still running and may yet need
    // its file.
    const auto ofLiving = left (host, (int) ::getppid());
    // Carries the same ended process ID under another host name: whether that process runs on the
    // other computer cannot be told from here, so its file must stay.
    const auto ofAnotherComputer = left (host + "-other", (int) gone);
    const auto hiddenByTheUser = user.child ("." + target.getFileName() + ".notes.part");

    // All four get the same half-written text, so that only their names can make the difference.
    for (const auto& file : { ofGone, ofLiving, ofAnotherComputer, hiddenByTheUser })
        ASSERT_TRUE (file.replaceWithText ("<QUELTO><PROJECT NAME=\"half"));

    ASSERT_NE (XProjectFile::XopenProjectFile (target), nullptr);
    EXPECT_FALSE (ofGone.exists());
    EXPECT_TRUE (ofLiving.existsAsFile());
    EXPECT_TRUE (ofAnotherComputer.existsAsFile());
    EXPECT_TRUE (hiddenByTheUser.existsAsFile());
    EXPECT_EQ (countLog ("XStagedWrite: Removed " + ofGone.getFullPathName()), 1);

    // The same before a save.
    ASSERT_TRUE (ofGone.replaceWithText ("half"));
    ASSERT_TRUE (project->XsaveProjectXML (target));
    EXPECT_FALSE (ofGone.exists());
    EXPECT_TRUE (ofLiving.existsAsFile());
}

TEST_F (XProjectFileTest, ValidationWarningsAskAndErrorsRefuse)
{
    struct Case { QueltoResultStatus status; int answer; bool saved; XMessageBoxRequest::Kind kind; };
    const Case cases[] = {
        { QUELTO_RESULT_WARNING, 1, true, XMessageBoxRequest::Kind::okCancel },
        { QUELTO_RESULT_WARNING, 0, false, XMessageBoxRequest::Kind::okCancel },
        { QUELTO_RESULT_ERROR, 1, false, XMessageBoxRequest::Kind::warning },
        { QUELTO_RESULT_OK, 1, true, XMessageBoxRequest::Kind::info },
    };

    for (const auto& c : cases)
    {
        auto project = make<XProjectContainer> (130001);
        auto* device = addSiteDevice (*project, "Rack");
        // This device warns in every row, so even the row whose own status is OK brings up the
        // box.
        addSiteDevice (*project, "Other")->validationStatus = QUELTO_RESULT_WARNING;
        device->validationStatus = c.status;

        auto target = folder.child ("v.pjxml");
        target.replaceWithText ("old");
        boxes.requests.clear();
        // Queued for the error row too, where consent must not help: the answer is 1 and the
        // project is still not saved.
        boxes.answer (c.answer);

        EXPECT_EQ (project->XsaveProjectXML (target), c.saved) << (int) c.status << c.answer;
        EXPECT_EQ (target.loadFileAsString() != "old", c.saved);
        ASSERT_EQ (boxes.requests.size(), 1u);
        // One error turns the question into a plain warning. Without an error the box offers OK
        // and Cancel, and the answer decides whether the file is written.
        EXPECT_EQ (boxes.requests[0].kind, c.status == QUELTO_RESULT_ERROR ? XMessageBoxRequest::Kind::warning
                                                                           : XMessageBoxRequest::Kind::okCancel);
        EXPECT_TRUE (boxes.requests[0].message.contains ("Device Other needs attention\n"));
        // An answer that was not used up would otherwise be given to the next row's question.
        boxes.answers.clear();
    }
}

TEST_F (XProjectFileTest, BackupSizeLimitEdges)
{
    auto project = make<XProjectContainer> (130001);
    juce::String message;

    // No path at all counts as success, with a message that the backup is skipped; a path to a
    // file that does not exist counts as failure.
    EXPECT_TRUE (project->XcheckProjectBackupFileSizeLimit (message));
    EXPECT_EQ (message, "Warning : No project file specified. Project backup will be skipped.");

    project->projectFilePath = folder.child ("none.pjxml").getFullPathName();
    EXPECT_FALSE (project->XcheckProjectBackupFileSizeLimit (message));
    EXPECT_EQ (message, "Warning : Project file not found : " + project->projectFilePath);

    auto file = folder.child ("big.pjxml");
    project->projectFilePath = file.getFullPathName();

    // The limit itself is still allowed: 52480000 bytes pass and one byte more is refused.
    for (juce::int64 size : { (juce::int64) 52480000, (juce::int64) 52480001 })
    {
        file.create();
        // truncate() lengthens the file to the exact size without writing its content, but needs
        // an existing file, hence create() first.
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) size), 0);

        const bool ok = project->XcheckProjectBackupFileSizeLimit (message);
        EXPECT_EQ (ok, size == 52480000);
        EXPECT_EQ (message, ok ? juce::String ("Project backup file okay to be saved.")
                               : "Warning : Project file size : 52480001Bytes is larger than system supoorted backup size 50MB. Please backup project file manually.");
    }
}

TEST_F (XProjectFileTest, FilesThatAreNoProjectOfThisProgramAreRefusedWithAMessage)
{
    struct Case { juce::String text; juce::String message; };
    // The rows go from faults in the header to faults in the body; those that use ownHeader() get
    // past the header, so their refusal comes from the body. The row with XML_OEM_ID 3 must stay
    // at index 4, as the end of the test uses it again.
    const Case cases[] = {
        { projectFile ("XML_TYPE=\"1\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_OEM_ID=\"9\"", "<PROJECT DEF_ID=\"130001\"/>"),
          "Invalid Project File. Cannot Open. Please retry with a different file." },
        { "<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"><PROJECT", "Invalid Project File. Cannot Open. Please retry with a different file." },
        { "plain text", "Invalid Project File. Cannot Open. Please retry with a different file." },
        { projectFile ("XML_TYPE=\"4\" XML_ZIDADID_APP=\"SomethingElse\"", "<PROJECT DEF_ID=\"130001\"/>"),
          "XML generated from invalid Darevivo Software:SomethingElse" },
        { projectFile ("XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\"4.11.2\" XML_OEM_ID=\"3\"", "<PROJECT DEF_ID=\"130001\"/>"),
          "Project file is NOT generated by this application. Cannot open project." },
        { projectFile (ownHeader(), "<NOT_A_PROJECT/>"), "Invalid Project File. Cannot Open. Please retry with a different file.\n\n" },
        { projectFile (ownHeader(), "<PROJECT DEF_ID=\"130001\"><PELORAND_DEVICE DEF_ID=\"699999\"/></PROJECT>"),
          "Invalid Project File. Cannot Open. Please retry with a different file.\n\n"
          "The file was written with definitions this computer lacks (a newer version of the program or a library this computer does not have):\n"
          "Definition ID 699999: device \"PELORAND_DEVICE\"" },
    };

    for (const auto& c : cases)
    {
        auto file = writeFile ("bad.pjxml", c.text);
        boxes.requests.clear();
        EXPECT_EQ (XProjectFile::XopenProjectFile (file), nullptr) << c.text;
        ASSERT_EQ (boxes.requests.size(), 1u) << c.text;
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests[0].message, c.message);
    }

    // A missing file or a folder: nothing to tell.
    boxes.requests.clear();
    EXPECT_EQ (XProjectFile::XopenProjectFile (folder.child ("missing.pjxml")), nullptr);
    EXPECT_EQ (XProjectFile::XopenProjectFile (folder.get()), nullptr);
    // Neither call may have shown anything; the list was emptied after the refusals above.
    EXPECT_TRUE (boxes.requests.empty());

    // With SUPER_USER another edition opens.
    XSystemSetting::C_Singleton.superUser = true;
    auto other = writeFile ("other.pjxml", cases[4].text);
    // The same text was refused in the loop above for its OEM ID, so only the flag can account for
    // its opening now.
    EXPECT_NE (XProjectFile::XopenProjectFile (other), nullptr);
}

TEST_F (XProjectFileTest, OlderFilesAreCopiedAndOldApplicationFilesNeedConsent)
{
    struct Case { juce::String header; int answer; bool opens; juce::String backup; bool asked; };
    // The backup is named after the version in the file: 4.10.3 gives Site.pjxml_4.10.3. The third
    // row has the running version but another application, and is copied too. "../x" loses its
    // slash and becomes "..x"; "/" has nothing left and is named like a missing version. The
    // refused row leaves no copy.
    const Case cases[] = {
        { ownHeader(), 1, true, {}, false },
        { "XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\"4.10.3\" XML_OEM_ID=\"0\"", 1, true, "_4.10.3", false },
        { "XML_TYPE=\"4\" XML_ZIDADID_APP=\"PelZidadid\" XML_APP_VERSION=\"4.11.2\" XML_OEM_ID=\"7\"", 1, true, "_4.11.2", true },
        { "XML_TYPE=\"4\" XML_OEM_ID=\"8\"", 1, true, "_UnknownVersion", true },
        { "XML_TYPE=\"4\" XML_ZIDADID_APP=\"PelZidadid\" XML_APP_VERSION=\"1.0\"", 0, false, {}, true },
        // A version text from the file names the backup only by its plain characters: it
        // stays beside the file.
        { "XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\"../x\" XML_OEM_ID=\"0\"", 1, true, "_..x", false },
        { "XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\"/\" XML_OEM_ID=\"0\"", 1, true, "_UnknownVersion", false },
    };

    for (const auto& c : cases)
    {
        // The distance from the start of the table is the row's index, which needs c to be a
        // reference into it. A folder for each row keeps one row's copies out of the next row's
        // count.
        auto sub = folder.child ("c" + juce::String (&c - cases));
        ASSERT_TRUE (sub.createDirectory());
        auto file = sub.getChildFile ("Site.pjxml");
        ASSERT_TRUE (file.replaceWithText (projectFile (c.header, "<PROJECT DEF_ID=\"130001\" NAME=\"Site\"/>")));

        boxes.requests.clear();
        boxes.answer (c.answer);
        auto project = XProjectFile::XopenProjectFile (file);
        // Rows that ask nothing leave their answer in the queue; it must not reach the next row.
        boxes.answers.clear();

        EXPECT_EQ (project != nullptr, c.opens) << c.header;
        EXPECT_EQ (boxes.requests.size(), c.asked ? 1u : 0u) << c.header;

        if (c.asked)
        {
            EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::yesNo);
        }

        // The underscore in the pattern keeps Site.pjxml itself out of the count.
        const auto copies = sub.findChildFiles (juce::File::findFiles, false, "Site.pjxml_*");
        EXPECT_EQ (copies.size(), c.backup.isEmpty() ? 0 : 1) << c.header;

        if (c.backup.isNotEmpty())
        {
            // The copy equals the file after opening too, so opening has not rewritten the
            // original.
            EXPECT_EQ (sub.getChildFile ("Site.pjxml" + c.backup).loadFileAsString(), file.loadFileAsString());
        }

        if (project != nullptr)
        {
            EXPECT_EQ (project->projectFilePath, file.getFullPathName());
            EXPECT_FALSE (project->modified);
        }
    }
}

TEST_F (XProjectFileTest, AMalformedFileThatWouldAskIsRefusedBeforeAnyQuestionOrBackup)
{
    // Many elements, then the file ends inside the project.
    juce::String body ("<PROJECT DEF_ID=\"130001\" NAME=\"Site\">");

    // projectFile() closes QUELTO but nothing closes PROJECT. The 3000 elements put the break far
    // behind an intact header, so a check of the header or of the first part alone would not
    // notice it.
    for (int i = 0; i < 3000; ++i)
        body << "<UNKNOWN_PART N=\"" << i << "\"/>";

    const char* headers[] = {
        "XML_TYPE=\"4\" XML_OEM_ID=\"0\"",                                                               // no application: the conversion question
        "XML_TYPE=\"4\" XML_ZIDADID_APP=\"PelZidadid\" XML_APP_VERSION=\"4.11.2\" XML_OEM_ID=\"0\"",       // the older application: the question
        "XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\"4.10.3\" XML_OEM_ID=\"0\"",    // an older version: the backup
    };

    for (const auto* header : headers)
    {
        auto sub = folder.child ("h" + juce::String (&header - headers));
        ASSERT_TRUE (sub.createDirectory());
        auto file = sub.getChildFile ("Site.pjxml");
        ASSERT_TRUE (file.replaceWithText (projectFile (header, body)));

        boxes.requests.clear();
        // Consent is queued, so a question asked too early would be answered and would show up as
        // an extra request below.
        boxes.answer (1);
        EXPECT_EQ (XProjectFile::XopenProjectFile (file), nullptr) << header;
        boxes.answers.clear();

        ASSERT_EQ (boxes.requests.size(), 1u) << header;
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests[0].message, "Invalid Project File. Cannot Open. Please retry with a different file.");
        // The one file is Site.pjxml itself.
        EXPECT_EQ (sub.getNumberOfChildFiles (juce::File::findFiles), 1) << header << ": no backup";
    }
}

TEST_F (XProjectFileTest, PasswordAndNameAreCheckedAfterLoading)
{
    // The file holds the decimal text of JUCE's 64-bit hash of the password, not the password.
    const auto key = juce::String (juce::String ("open sesame").hashCode64());
    auto file = writeFile ("Renamed.pjxml", projectFile (ownHeader(), "<PROJECT DEF_ID=\"130001\" NAME=\"Site\" KEY=\"" + key + "\"/>"));

    struct Case { int button; juce::String typed; bool opens; int boxes; };
    // Leaving the password box ends without a further message, a wrong password adds a second box
    // that says so, and the right one needs no more than the first.
    const Case cases[] = { { 0, {}, false, 1 }, { 1, "wrong", false, 2 }, { 1, "open sesame", true, 1 } };

    for (const auto& c : cases)
    {
        boxes.requests.clear();
        boxes.answer (c.button, c.typed);
        auto project = XProjectFile::XopenProjectFile (file);
        boxes.answers.clear();

        EXPECT_EQ (project != nullptr, c.opens) << c.typed;
        // ASSERT, because the lines below index into the requests.
        ASSERT_EQ ((int) boxes.requests.size(), c.boxes) << c.typed;
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::textInput);
        EXPECT_TRUE (boxes.requests[0].password);
        EXPECT_EQ (boxes.requests[0].message, "Please enter project password");

        if (c.boxes == 2)
        {
            EXPECT_EQ (boxes.requests[1].message, "Invalid Password. Please retry.");
        }

        if (project != nullptr)
        {
            // The file was renamed outside the program: the project takes the file's name.
            EXPECT_EQ (project->name, "Renamed");
            // The name in memory now differs from the one in the file, "Site", so the project
            // counts as changed right after opening.
            EXPECT_TRUE (project->modified);
        }
    }
}

TEST_F (XProjectFileTest, ProjectFilesAndTheirBackupsKeepTheirGroupAndAreClosedToOthers)
{
    // Projects hold device and page passwords: a new one is the user's alone, one saved over
    // keeps the group it was shared with but never anything for others, and a backup is never
    // wider than the project.
    const auto modeOf = [] (const juce::File& file)
    {
        // The mask keeps the nine permission bits and drops the file type. A file that is missing
        // gives -1, which equals no expected mode.
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    };

    auto project = make<XProjectContainer> (130001);
    addSiteDevice (*project, "Rack");
    ScopedTestFolder team;

    const auto fresh = team.child ("New.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (fresh));
    EXPECT_EQ (modeOf (fresh), 0600);

    struct Case { int before, saved; };
    // The saved mode is the old one with its last octal digit set to 0: 0644 becomes 0640 and 0666
    // becomes 0660. Nothing is added either, so 0600 stays 0600.
    const Case cases[] = { { 0644, 0640 }, { 0664, 0660 }, { 0660, 0660 }, { 0640, 0640 }, { 0600, 0600 }, { 0666, 0660 } };

    for (const auto& c : cases)
    {
        const auto target = team.child ("Team " + juce::String::formatted ("%o", c.before) + ".pjxml");
        ASSERT_TRUE (target.replaceWithText ("a project of an older version"));
        // chmod sets the exact mode, whatever the umask of the test process made of the new file.
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), (mode_t) c.before), 0);

        ASSERT_TRUE (project->XsaveProjectXML (target));
        EXPECT_EQ (modeOf (target), c.saved) << std::oct << c.before;
        EXPECT_EQ (modeOf (target.getSiblingFile (target.getFileName() + "_Backup_1")), c.saved & c.before)
            << std::oct << c.before << ": the backup of the older file";

        // The second save moves the older backup on to _Backup_2 and puts the project of the first
        // save into _Backup_1. The modes must survive that move, and the text check below proves
        // which file went where.
        ASSERT_TRUE (project->XsaveProjectXML (target));
        EXPECT_EQ (modeOf (target), c.saved) << std::oct << c.before;
        EXPECT_EQ (modeOf (target.getSiblingFile (target.getFileName() + "_Backup_1")), c.saved) << std::oct << c.before;
        EXPECT_EQ (modeOf (target.getSiblingFile (target.getFileName() + "_Backup_2")), c.saved & c.before) << std::oct << c.before;
        EXPECT_EQ (target.getSiblingFile (target.getFileName() + "_Backup_2").loadFileAsString(), "a project of an older version");
    }

    // In the program's own folder, the user's alone, a project is the user's alone.
    const auto own = folder.child ("Own.pjxml");
    ASSERT_TRUE (own.replaceWithText ("older"));
    ASSERT_EQ (::chmod (own.getFullPathName().toRawUTF8(), 0664), 0);
    // The old file is open to its group here as well, at 0664, yet the result is 0600: in this
    // folder the old mode is not carried over.
    ASSERT_TRUE (project->XsaveProjectXML (own));
    EXPECT_EQ (modeOf (own), 0600);
}
