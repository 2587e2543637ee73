/*
 * Saves files through symbolic links and checks that the content reaches the real file, that the
 * links stay links, and that a refused save leaves both folders as they were. The link tests run
 * the same steps through a table of writers, so the plain data path and the XML document paths
 * must behave alike. Error codes and user messages are then read from an XWriteOutcome filled by
 * the plain data path. Later tests hand XStagedWrite a callback, which lets them look into the
 * folder, or change it, while a write is still under way.
 */
#include "services/ServicesTestSupport.h"
#include "services/XLiteral.h"
#include "services/XStagedWrite.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"
#include "support/TestFileLimit.h"
#include "support/TestLockedFolder.h"

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** The writers that replace a whole file, each as a user's save reaches it. */
    struct Writer
    {
        const char* name;
        std::function<bool (const juce::File&, const juce::String&)> write;
    };

    // The length passed for plain data is the UTF-8 byte count, not the character count, since an
    // accented letter takes more than one byte. The document writers can put more in the file than
    // the given text, which is why the loops below search the result with contains instead of
    // comparing it whole.
    const Writer writers[] = {
        { "data", [] (const juce::File& file, const juce::String& text)
          { return XUtility::XreplaceFileWithData (file, text.toRawUTF8(), text.getNumBytesAsUTF8()); } },
        { "document", [] (const juce::File& file, const juce::String& text)
          { return XXMLUtility::XwriteDocument (file, QUELTO_XML_TYPE_GENERAL, [&text] (juce::OutputStream* s) { return XXMLUtility::XappendText (s, text); }); } },
        { "document with passwords, if changed", [] (const juce::File& file, const juce::String& text)
          { return XXMLUtility::XwriteDocumentIfChanged (file, QUELTO_XML_TYPE_GENERAL, [&text] (juce::OutputStream* s) { return XXMLUtility::XappendText (s, text); }, true); } },
    };

    // Uses lstat, which reports on the link itself; stat would follow it and describe the target.
    // A link whose target is missing still counts as a link, and a path that does not exist gives
    // false.
    bool isLink (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }

    // The target is a string, not a File, because symlink stores the text as given. A relative
    // target is later resolved from the folder holding the link, and the target need not exist.
    // The call fails if the link's name is already taken.
    bool makeLink (const juce::String& to, const juce::File& link)
    {
        return ::symlink (to.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
    }

    /** Every name in the folder, for a message. */
    juce::String listing (const juce::File& folder)
    {
        // The search does not go into subfolders, but it does include hidden names, so a staging
        // file left behind with a leading dot would show up. Directory order is not defined, hence
        // the sort: callers compare the result as one string.
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names.joinIntoString (", ");
    }
}

// The user's folders: a project folder with links into a shared folder, outside the program's
// own folder.
class XStagedWriteTest : public ServicesFixture
{
protected:
    // The listing checks rely on both folders starting empty in each test. The fixture's own
    // folder is a third one, and files there are staged under a different name.
    ScopedTestFolder user, shared;
};

TEST_F (XStagedWriteTest, ASaveThroughALinkWritesTheRealFileAndTheLinkStays)
{
    for (const auto& writer : writers)
    {
        SCOPED_TRACE (writer.name);
        const auto real = shared.child ("Salle 2.pjxml");
        const auto link = user.child ("Salle 2.pjxml");
        ASSERT_TRUE (real.replaceWithText ("the shared file"));
        ASSERT_TRUE (makeLink (real.getFullPathName(), link));

        ASSERT_TRUE (writer.write (link, "saved through the link"));
        // A rename onto the link's own name would replace the link and leave the shared file with
        // its old text, so both the link and the real file are checked.
        EXPECT_TRUE (isLink (link)) << "the link became a plain file";
        EXPECT_TRUE (real.loadFileAsString().contains ("saved through the link"));
        EXPECT_EQ (listing (user.get()), "Salle 2.pjxml") << "nothing staged or left beside the link";
        EXPECT_EQ (listing (shared.get()), "Salle 2.pjxml");

        // The backups stand beside the real file.
        XXMLUtility::XbackupFile (link, true);
        // The backup is taken through the link after the save, so it has to match the new content
        // of the real file, not "the shared file".
        EXPECT_EQ (shared.child ("Salle 2.pjxml_Backup_1").loadFileAsString(), real.loadFileAsString());
        EXPECT_EQ (listing (user.get()), "Salle 2.pjxml");

        // The next writer needs a clean start: symlink fails on a name that exists, and a backup
        // still in the shared folder would upset both the expected number 1 and the listing.
        link.deleteFile();
        shared.get().deleteRecursively();
        shared.get().createDirectory();
    }
}

TEST_F (XStagedWriteTest, AChainOfLinksIsFollowedAndALoopOrAChainTooLongIsRefused)
{
    // Relative links, one leading to the next: the last names the real file.
    const auto real = shared.child ("site.xml");
    ASSERT_TRUE (real.replaceWithText ("before"));
    // This relative path works because the two test folders have the same parent. The full way is
    // first.xml, second, third, then site.xml in the shared folder, with an absolute link first
    // and relative ones after it.
    ASSERT_TRUE (makeLink ("../" + shared.get().getFileName() + "/site.xml", user.child ("third")));
    ASSERT_TRUE (makeLink ("third", user.child ("second")));
    ASSERT_TRUE (makeLink (user.child ("second").getFullPathName(), user.child ("first.xml")));

    for (const auto& writer : writers)
    {
        SCOPED_TRACE (writer.name);
        // The writer's name is part of the text, so each pass has to find its own write and cannot
        // pass on what the previous writer left. It also gives the writer that saves on change
        // something new to save.
        ASSERT_TRUE (writer.write (user.child ("first.xml"), juce::String ("after ") + writer.name));
        EXPECT_TRUE (real.loadFileAsString().contains (juce::String ("after ") + writer.name));

        for (const auto* name : { "first.xml", "second", "third" })
            EXPECT_TRUE (isLink (user.child (name))) << name;
    }

    // Two links naming each other, and a chain longer than the bound: refused, nothing made.
    ASSERT_TRUE (makeLink ("loop-b", user.child ("loop-a")));
    ASSERT_TRUE (makeLink ("loop-a", user.child ("loop-b")));
    ASSERT_TRUE (makeLink ("chain-0", user.child ("long.xml")));

    // Makes one link more than the bound, and long.xml adds another in front. With a bound of 4,
    // for example, chain-0 to chain-4 are links, chain-5 is the plain file, and a save to long.xml
    // would have to follow six links.
    for (int i = 0; i < XStagedWrite::C_maximumLinks + 1; ++i)
        ASSERT_TRUE (makeLink ("chain-" + juce::String (i + 1), user.child ("chain-" + juce::String (i))));

    // The chain ends in a real file, so its length is the reason for the refusal and not a missing
    // target.
    ASSERT_TRUE (user.child ("chain-" + juce::String (XStagedWrite::C_maximumLinks + 1)).replaceWithText ("too far"));
    const auto before = listing (user.get());

    for (const auto* name : { "loop-a", "long.xml" })
    {
        for (const auto& writer : writers)
            EXPECT_FALSE (writer.write (user.child (name), "lost")) << name << ", " << writer.name;

        XWriteOutcome outcome;
        EXPECT_FALSE (XUtility::XreplaceFileWithData (user.child (name), "lost", 4, &outcome));
        // A true loop and a chain that is merely too long give the same error and the same user
        // text, so the caller need not tell them apart.
        EXPECT_EQ (outcome.error, ELOOP) << outcome.XlogText();
        EXPECT_EQ (outcome.XuserText(), user.child (name).getFullPathName() + " was not written: "
                                            + XLiteral::XgetLiteral (XMessageRow::writeReasonLinkLoop));
    }

    // Neither a staging file nor a new target may appear, and no link may vanish, over all the
    // refused saves above.
    EXPECT_EQ (listing (user.get()), before);
    EXPECT_EQ (user.child ("chain-" + juce::String (XStagedWrite::C_maximumLinks + 1)).loadFileAsString(), "too far");
}

TEST_F (XStagedWriteTest, ALinkToAMissingFileWritesItWhereItsFolderIsAndIsRefusedWithoutTheFolder)
{
    const auto link = user.child ("Hall.pjxml");
    const auto missing = shared.child ("Hall.pjxml");
    // The link is made before its target exists; from here on each save has to create the target
    // in the shared folder.
    ASSERT_TRUE (makeLink (missing.getFullPathName(), link));

    for (const auto& writer : writers)
    {
        SCOPED_TRACE (writer.name);
        ASSERT_TRUE (writer.write (link, "made through the link"));
        EXPECT_TRUE (isLink (link));
        EXPECT_TRUE (missing.loadFileAsString().contains ("made through the link"));
        // Removed again so that the next writer also meets a link without a target, not a file to
        // replace.
        ASSERT_TRUE (missing.deleteFile());
    }

    // The link's target stands in a folder that is not there (a share not mounted): refused,
    // naming the link and its target, and nothing written beside the link.
    const auto gone = shared.child ("not mounted").getChildFile ("Hall.pjxml");
    // The old link has to go first, since symlink does not overwrite an existing name.
    ASSERT_TRUE (link.deleteFile());
    ASSERT_TRUE (makeLink (gone.getFullPathName(), link));

    for (const auto& writer : writers)
        EXPECT_FALSE (writer.write (link, "lost")) << writer.name;

    XWriteOutcome outcome;
    EXPECT_FALSE (XUtility::XreplaceFileWithData (link, "lost", 4, &outcome));
    EXPECT_EQ (outcome.XuserText(), link.getFullPathName() + " was not written: it is a link to " + gone.getFullPathName()
                                        + ", whose folder does not exist.");
    EXPECT_TRUE (isLink (link));
    EXPECT_EQ (listing (user.get()), "Hall.pjxml");
    // The missing folder must not be created by the save: on an unmounted share that would put the
    // file on the local disk, where the user would not look for it.
    EXPECT_FALSE (shared.child ("not mounted").exists());

    // A file named in a folder that went (a stick pulled out after the chooser): the program
    // says so in its own words, not as the system's.
    const auto unplugged = shared.child ("stick").getChildFile ("Hall.pjxml");
    // The same outcome object is used again, so its text must now describe this call and not the
    // link refused before.
    EXPECT_FALSE (XUtility::XreplaceFileWithData (unplugged, "lost", 4, &outcome));
    EXPECT_EQ (outcome.XuserText(), unplugged.getFullPathName() + " was not written: its folder " + shared.child ("stick").getFullPathName()
                                        + " does not exist.");
}

TEST_F (XStagedWriteTest, ATargetFolderThatCannotBeWrittenIsRefusedNeverWrittenBesideTheLink)
{
    const auto real = shared.child ("Hall.pjxml");
    const auto link = user.child ("Hall.pjxml");
    ASSERT_TRUE (real.replaceWithText ("the shared file"));
    ASSERT_TRUE (makeLink (real.getFullPathName(), link));
    TestLockedFolder::Locked locked (shared.get());
    // The premise is checked first: if the folder could still be written, the saves below would
    // succeed and the refusal would go untested.
    ASSERT_TRUE (locked.locked());

    for (const auto& writer : writers)
        EXPECT_FALSE (writer.write (link, "lost")) << writer.name;

    XWriteOutcome outcome;
    EXPECT_FALSE (XUtility::XreplaceFileWithData (link, "lost", 4, &outcome));
    EXPECT_EQ (outcome.XuserText(), link.getFullPathName() + " was not written: you have no permission to write in the folder "
                                        + shared.get().getFullPathName() + ".");
    // The folder is unlocked before it is read, so the checks below see its real content whatever
    // rights the lock took away.
    locked.unlock();

    EXPECT_EQ (real.loadFileAsString(), "the shared file");
    EXPECT_TRUE (isLink (link));
    EXPECT_EQ (listing (user.get()), "Hall.pjxml");
    EXPECT_EQ (listing (shared.get()), "Hall.pjxml");
}

TEST_F (XStagedWriteTest, AHardLinkedFileGetsItsNewContentUnderTheNameSavedOnly)
{
    // The save replaces the name it was given in one rename; the file's other name keeps the
    // content it had, which a save in place could not keep whole on a failure.
    const auto saved = user.child ("Hall.pjxml");
    const auto other = shared.child ("Hall copy.pjxml");
    ASSERT_TRUE (saved.replaceWithText ("before"));
    // Gives one file two names, one in each folder. Hard links cannot cross file systems, so both
    // test folders must be on the same one.
    ASSERT_EQ (::link (saved.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (XUtility::XreplaceFileWithData (saved, "after", 5));
    EXPECT_EQ (saved.loadFileAsString(), "after");
    EXPECT_EQ (other.loadFileAsString(), "before");
}

TEST_F (XStagedWriteTest, AUsersFileIsStagedUnderAHiddenNameOfThisProcessAndTheProgramsOwnUnderTemp)
{
    // Seen while the write is under way: the staging file beside the real file.
    juce::StringArray seen;
    // Writes to the target and, from inside the callback, collects each other name in the same
    // folder. The staging file exists only during the write, so this is the moment to see it.
    const auto watchWrite = [&seen] (const juce::File& target)
    {
        const auto written = XStagedWrite::XwriteWith (target, [&] (juce::FileOutputStream& stream)
        {
            for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, "*", juce::File::findFilesAndDirectories))
                if (entry.getFile().getFileName() != target.getFileName())
                    seen.add (entry.getFile().getFileName());

            // The callback's result tells XwriteWith whether the content was written.
            return stream.writeText ("content", false, false, nullptr);
        });

        return written.ok;
    };

    ASSERT_TRUE (watchWrite (user.child ("Hall.pjxml")));
    ASSERT_EQ (seen.size(), 1) << seen.joinIntoString (", ");
    // For process 1234 the name reads .Hall.pjxml, the host part, 1234, a further part and .part,
    // joined by dots. Host and process keep two programs saving the same shared file from using
    // one staging name.
    EXPECT_TRUE (seen[0].startsWith (".Hall.pjxml." + XStagedWrite::XhostPart() + "." + juce::String ((int) ::getpid()) + "."));
    EXPECT_TRUE (seen[0].endsWith (".part")) << seen[0];
    // The callback leaves out only the current target's name, so this file would be counted as a
    // second entry in the long-name case below.
    ASSERT_TRUE (user.child ("Hall.pjxml").deleteFile());

    seen.clear();
    ASSERT_TRUE (watchWrite (folder.child ("Settings.xml")));
    EXPECT_EQ (seen, juce::StringArray ("temp_Settings.xml"));

    // A name too long for the suffixes is cut where a character starts.
    seen.clear();
    // 120 letters of two bytes each plus .pjxml make 246 bytes. That fits the usual limit of 255
    // for a file name, but not with the dot, host, process and ending added. A cut at an odd byte
    // could split a letter, hence the UTF-8 check below.
    const auto longName = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 120) + ".pjxml";
    ASSERT_TRUE (watchWrite (user.child (longName)));
    ASSERT_EQ (seen.size(), 1) << seen.joinIntoString (", ");
    EXPECT_LE (seen[0].getNumBytesAsUTF8(), (size_t) NAME_MAX);
    EXPECT_TRUE (XUtility::XisValidUTF8 (seen[0].toRawUTF8(), seen[0].getNumBytesAsUTF8()));
    EXPECT_EQ (TestFileLimit::stagingFilesOf (user.child (longName)), 0);
}

TEST_F (XStagedWriteTest, AFirstSaveNeverReplacesAFileThatIsThere)
{
    using Replace = XStagedWrite::Replace;
    const auto target = folder.child ("Lua_4500001.xml");

    ASSERT_TRUE (XStagedWrite::XwriteData (target, "Matrix", 6, XStagedWrite::Secrecy::plain, Replace::never));
    // The target now holds "Matrix", so the second first save has to fail with EEXIST and leave
    // both the content and the folder as they were.
    const auto clash = XStagedWrite::XwriteData (target, "Mixer", 5, XStagedWrite::Secrecy::plain, Replace::never);
    EXPECT_FALSE (clash);
    EXPECT_EQ (clash.error, EEXIST);
    EXPECT_EQ (target.loadFileAsString(), "Matrix");
    EXPECT_EQ (TestFileLimit::stagingFilesOf (target), 0);

    // A file that appears while the first save is under way (another instance's save): the
    // write itself refuses to take its place.
    const auto raced = folder.child ("Lua_4500002.xml");
    // The file is created inside the callback, after the write has begun, so a check made at the
    // start would miss it. The step that puts the staging file in place must itself refuse an
    // existing name.
    const auto late = XStagedWrite::XwriteWith (raced, [&raced] (juce::FileOutputStream& stream)
    {
        return raced.replaceWithText ("the other instance's driver") && stream.writeText ("Mixer", false, false, nullptr);
    }, XStagedWrite::Secrecy::plain, Replace::never);
    EXPECT_EQ (late.error, EEXIST) << late.XlogText();
    EXPECT_EQ (raced.loadFileAsString(), "the other instance's driver");
    EXPECT_EQ (TestFileLimit::stagingFilesOf (raced), 0);

    // An edit replaces its own file as ever.
    ASSERT_TRUE (XStagedWrite::XwriteData (target, "Matrix 2", 8));
    EXPECT_EQ (target.loadFileAsString(), "Matrix 2");
}
