/*
 * Exercises the file, archive, firmware and image routines of XUtility and XStagedWrite against
 * real files in the fixture's folder and against archives and pictures built in memory. The
 * helpers make the input, the routine under test runs, and the test then checks the result, what
 * is left on disk and often the text of the log. Refusals get as much attention as successes: old
 * content has to survive and no staging file or folder may stay behind. Tests that read the log
 * call enableLog first. Archive limits live in a settings singleton shared by the whole process,
 * so changes to them are made in a child process or undone at the end.
 */
#include "services/XStagedWrite.h"
#include "services/XUtility.h"
#include "services/ServicesTestSupport.h"
#include "support/TestChild.h"
#include "support/TestFileLimit.h"
#include "support/TestLockedFolder.h"

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

#include <juce_graphics/juce_graphics.h>

namespace
{
    /** A zip archive of the given (stored name, content) entries. */
    juce::MemoryBlock makeZip (const std::vector<std::pair<juce::String, juce::String>>& entries, int level = 9)
    {
        juce::ZipFile::Builder builder;

        // The builder only keeps the pointer to each stream, reads it in writeToStream and deletes
        // it afterwards, so nothing here frees the streams. The entries are stored in the order
        // given, which matters to tests that expect the first one back.
        for (const auto& [name, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true), level, name, juce::Time::getCurrentTime());

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock pngOf (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    // A row of the display is 112 pixels, which is 14 bytes, and the leftmost pixel of a byte is
    // its highest bit. For x = 6, y = 31 the byte is 31 * 14 + 0 = 434 and the mask is 0x80 >> 6 =
    // 0x02. Coordinates are not checked, so callers keep both within 0 to 111.
    bool bitAt (const juce::MemoryBlock& bitmap, int x, int y)
    {
        return (((unsigned char) bitmap[(size_t) (y * 14 + x / 8)]) & (0x80 >> (x % 8))) != 0;
    }
}

using XUtilityFiles = ServicesFixture;

// The steps build on each other: every refused write is judged by the text that the last
// successful write left in the target, so the order of the steps cannot be changed freely.
TEST_F (XUtilityFiles, DataReplacesAFileOnlyWhenWholeAndLeavesNoStagingFile)
{
    const auto target = folder.child ("list.xml");
    // The staging name tried first is "temp_" followed by the target's name. The test relies on
    // this further down, where it puts a foreign file under that very name.
    const auto staging = folder.child ("temp_list.xml");
    target.replaceWithText ("old");

    ASSERT_TRUE (XUtility::XreplaceFileWithData (target, "new", 3));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_FALSE (staging.exists());

    // No bytes: the file stays as it was.
    EXPECT_FALSE (XUtility::XreplaceFileWithData (target, "", 0));
    EXPECT_FALSE (XUtility::XreplaceFileWithData (target, nullptr, 3));
    EXPECT_EQ (target.loadFileAsString(), "new");

    // The staging name another writer holds (another instance's save under way): that file
    // stays as it is, and the write takes a name of its own.
    ASSERT_TRUE (staging.replaceWithText ("another instance's settings, half written"));
    ASSERT_TRUE (XUtility::XreplaceFileWithData (target, "newer", 5));
    EXPECT_EQ (target.loadFileAsString(), "newer");
    EXPECT_EQ (staging.loadFileAsString(), "another instance's settings, half written");
    // The one file counted is the foreign one. Had the write left a staging file of its own under
    // another name, the count would be 2.
    EXPECT_EQ (TestFileLimit::stagingFilesOf (target), 1);
    staging.deleteFile();

    // A folder in which nothing can be made: the file stays, and the reason names the folder.
    TestLockedFolder::Locked locked (folder.get());
    // Without a lock that really holds, the next write would succeed and overwrite the target, so
    // the test stops here instead of reporting misleading failures.
    ASSERT_TRUE (locked.locked());
    XWriteOutcome outcome;
    EXPECT_FALSE (XUtility::XreplaceFileWithData (target, "lost", 4, &outcome));
    EXPECT_EQ (outcome.file, target);
    EXPECT_TRUE (outcome.error == EACCES || outcome.error == EPERM) << outcome.XlogText();
    EXPECT_EQ (outcome.XuserText(), target.getFullPathName() + " was not written: you have no permission to write in the folder "
                                        + folder.get().getFullPathName() + ".");
    // Unlocked before the content and the staging files are looked at, so that these checks do not
    // themselves depend on the permissions taken away above.
    locked.unlock();
    EXPECT_EQ (target.loadFileAsString(), "newer");
    EXPECT_EQ (TestFileLimit::stagingFilesOf (target), 0);
}

TEST_F (XUtilityFiles, ACopyHoldsTheSourceBytesWithAModeNoWiderThanTheSourceOrFails)
{
    // A folder of the user's: in the program's own, a secret copy is the user's alone.
    ScopedTestFolder user;
    const auto source = user.child ("site.pjxml");
    const auto target = user.child ("site.pjxml_Backup_1");
    const auto modeOf = [] (const juce::File& file)
    {
        // Only the nine permission bits are kept, so the result compares directly with octal
        // values such as 0640. A file that cannot be examined gives -1, which equals no expected
        // mode.
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    };

    using Secrecy = XStagedWrite::Secrecy;

    // Empty, small, and larger than any one step of a copy; over a longer older file, whose
    // mode does not count: the source's does.
    juce::Random random (59);

    // The largest size has to come last. The source keeps its 3 MiB after the loop, and the child
    // process at the end sets the file-size limit to half of that; with an empty source the limit
    // would cut nothing.
    for (const size_t size : { (size_t) 0, (size_t) 5, (size_t) 3 << 20 })
    {
        juce::MemoryBlock bytes (size);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        source.deleteFile();
        // Writing zero bytes through replaceWithData would delete the file, so the empty source is
        // only created and the write is left out for it.
        ASSERT_TRUE (source.create().wasOk() && (size == 0 || source.replaceWithData (bytes.getData(), size)));

        // The columns are the source's mode, the kind of copy and the mode expected of the copy. A
        // plain copy takes the source's mode as it is, while a secret one loses the bits for
        // others: 0644 becomes 0640, and 0660 stays 0660 because it gives others nothing.
        struct Mode { int source; Secrecy secrecy; int copy; };
        const Mode modes[] = { { 0644, Secrecy::plain, 0644 }, { 0640, Secrecy::plain, 0640 }, { 0600, Secrecy::plain, 0600 },
                               { 0644, Secrecy::secret, 0640 }, { 0660, Secrecy::secret, 0660 }, { 0600, Secrecy::secret, 0600 } };

        for (const auto& mode : modes)
        {
            // The older file is longer than the sources of 0 and 5 bytes, so a copy that wrote
            // over it without shortening it would fail the size check.
            ASSERT_TRUE (target.replaceWithText ("an older backup, longer than some of the sources"));
            // chmod sets the modes because, unlike the mode given when a file is created, it is
            // not narrowed by the process's umask. The target starts at 0666, wider than any
            // expected result, so a mode carried over from the old file would show.
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0666), 0);
            ASSERT_EQ (::chmod (source.getFullPathName().toRawUTF8(), (mode_t) mode.source), 0);
            ASSERT_TRUE (XStagedWrite::XcopyFile (source, target, mode.secrecy)) << size;
            juce::MemoryBlock copied;
            // (The framework compares empty blocks through a null pointer.)
            EXPECT_TRUE (target.loadFileAsData (copied) && copied.getSize() == size && (size == 0 || copied == bytes)) << size << " bytes";
            EXPECT_EQ (modeOf (target), mode.copy) << size << " bytes from " << std::oct << mode.source;
        }
    }

    // From another kind of file system, which the system may not copy between itself.
    const juce::File memoryFolder ("/dev/shm");

    // Where the machine has no such folder, this part is skipped and the test still passes. The
    // name is made unique so that test runs at the same time do not meet in the shared folder, and
    // the file is removed by hand because it lies outside the test folder.
    if (memoryFolder.isDirectory())
    {
        const auto elsewhere = memoryFolder.getNonexistentChildFile ("zudazev-copy", ".pjxml");
        ASSERT_TRUE (elsewhere.replaceWithText ("a site kept in memory"));
        EXPECT_TRUE (XStagedWrite::XcopyFile (elsewhere, target));
        EXPECT_EQ (target.loadFileAsString(), "a site kept in memory");
        elsewhere.deleteFile();
    }

    // No source, a folder for one, no folder for the copy, a folder in its place that cannot go.
    const auto occupied = user.child ("occupied");
    // Creating the file also creates the folder around it. The folder is therefore not empty, and
    // a rename cannot put a file in its place.
    occupied.getChildFile ("inside").create();
    // The target has to be gone before the failing copies start, since the check after them takes
    // its absence as proof that none of them produced a file.
    target.deleteFile();

    EXPECT_FALSE (XStagedWrite::XcopyFile (user.child ("missing.pjxml"), target));
    EXPECT_FALSE (XStagedWrite::XcopyFile (occupied, target));
    EXPECT_FALSE (XStagedWrite::XcopyFile (source, user.child ("no folder").getChildFile ("copy")));
    EXPECT_FALSE (XStagedWrite::XcopyFile (source, occupied));
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (occupied.getChildFile ("inside").existsAsFile());
    // The pattern has a leading dot, so it finds hidden staging files, which a look at the visible
    // files would miss.
    EXPECT_EQ (user.get().findChildFiles (juce::File::findFiles, false, ".*.part").size(), 0) << "no staging file left";

    // A copy the disk cuts short (a file-size limit, as a full disk) is no copy, and says why.
    EXPECT_IN_CHILD_PROCESS (60, {
        std::signal (SIGXFSZ, SIG_IGN);
        rlimit cut {};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &cut), 0);
        cut.rlim_cur = (rlim_t) (source.getSize() / 2);
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &cut), 0);
        const auto copied = XStagedWrite::XcopyFile (source, target);
        EXPECT_FALSE (copied);
        EXPECT_EQ (copied.error, EFBIG) << copied.XlogText();
        EXPECT_FALSE (target.exists());
    });
}

TEST_F (XUtilityFiles, ZipArchives)
{
    const auto zip = makeZip ({ { "first.txt", "one" }, { "sub/second.txt", "two" } });

    EXPECT_TRUE (XUtility::XisZipData (zip.getData(), zip.getSize()));
    EXPECT_FALSE (XUtility::XisZipData ("not a zip", 9));
    EXPECT_FALSE (XUtility::XisZipData (nullptr, 0));
    // An archive without entries is only an end record, with no entry header at its start. It is a
    // valid container but holds nothing to unpack, and it counts as no zip data here.
    const auto empty = makeZip ({});
    EXPECT_FALSE (XUtility::XisZipData (empty.getData(), empty.getSize()));

    juce::MemoryBlock first;
    // No name is passed, and the content that comes back is that of the first entry, "one".
    ASSERT_TRUE (XUtility::XunzipMemoryToMemory (zip.getData(), zip.getSize(), first));
    EXPECT_EQ (first.toString(), "one");

    juce::MemoryBlock second;
    EXPECT_TRUE (XUtility::XunzipIndividualFileMemoryToMemory (zip.getData(), zip.getSize(), "sub/second.txt", second));
    EXPECT_EQ (second.toString(), "two");
    // An entry is found by its whole stored path with exact case: neither the bare file name nor a
    // folder in capitals reaches "sub/second.txt".
    EXPECT_FALSE (XUtility::XunzipIndividualFileMemoryToMemory (zip.getData(), zip.getSize(), "second.txt", second));
    EXPECT_FALSE (XUtility::XunzipIndividualFileMemoryToMemory (zip.getData(), zip.getSize(), "SUB/second.txt", second));

    const auto target = folder.child ("out");
    // This makes the folder and an empty first.txt in it, so the unpacking has to replace an
    // existing file as well as add a new one in a subfolder.
    target.getChildFile ("first.txt").create();
    ASSERT_TRUE (XUtility::XunzipBinaryData (zip.getData(), zip.getSize(), target));
    EXPECT_EQ (target.getChildFile ("first.txt").loadFileAsString(), "one");
    EXPECT_EQ (target.getChildFile ("sub/second.txt").loadFileAsString(), "two");
}

TEST_F (XUtilityFiles, ZipEntriesNeverLeaveTheirFolder)
{
    enableLog();
    const auto target = folder.child ("inside");

    // The names cover a direct step up, a step up hidden behind a subfolder, an absolute path and
    // a backslash, which POSIX itself treats as an ordinary character. From "inside", both "../x"
    // and "sub/../../x" lead to "x" in the test folder, which is looked for after the loop.
    for (const auto* name : { "../x", "sub/../../x", "/tmp/zudazev-absolute-x", "..\\x" })
    {
        const auto zip = makeZip ({ { "fine.txt", "ok" }, { name, "escaped" } });
        EXPECT_FALSE (XUtility::XunzipBinaryData (zip.getData(), zip.getSize(), target)) << name;
        // The harmless entry stands first in the archive. Its absence shows that the names are
        // judged before anything reaches the target, so one bad name refuses the whole archive.
        EXPECT_FALSE (target.getChildFile ("fine.txt").exists()) << name;
    }

    EXPECT_FALSE (folder.child ("x").exists());
    EXPECT_FALSE (juce::File ("/tmp/zudazev-absolute-x").exists());
    EXPECT_TRUE (logText().contains ("XUtility->XunzipBinaryData: Archive entry \"../x\" would leave"));

    // A symbolic link stored in an archive is refused too.
    const auto link = folder.child ("link");
    ASSERT_TRUE (juce::File ("/etc").createSymbolicLink (link, true));
    juce::ZipFile::Builder builder;
    builder.addFile (link, 0, "link");
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    EXPECT_FALSE (XUtility::XunzipBinaryData (out.getData(), out.getDataSize(), target));
    // exists follows links, and /etc is there, so a link created in the target would be seen by
    // this check.
    EXPECT_FALSE (target.getChildFile ("link").exists());
}

TEST_F (XUtilityFiles, DamagedOrIncompleteArchivesChangeNothing)
{
    enableLog();
    const auto target = folder.child ("cache");
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (target.getChildFile ("Lua_4000001.xml").replaceWithText ("installed"));

    // Stored entries: a changed byte still unpacks, only its checksum tells.
    auto damaged = makeZip ({ { "Lua_4000001.xml", "new driver" }, { "notes.txt", "text" } }, 0);
    auto* bytes = static_cast<char*> (damaged.getData());
    // The first match is the entry's content, since no stored name contains this text. It can be
    // searched for because the entries are stored without compression.
    const auto at = std::string (bytes, damaged.getSize()).find ("new driver");
    ASSERT_NE (at, std::string::npos);
    // One letter changes and the length stays the same, so sizes and offsets still agree with the
    // headers and the checksum is the only thing left that differs.
    bytes[at] = 'N';

    const auto good = makeZip ({ { "Lua_4000001.xml", "new driver" }, { "Lua_4000002.xml", "another driver" } });
    const auto other = makeZip ({ { "Lua_4000002.xml", "another driver" } });

    // An empty list of required names asks for no particular entry. The value of acceptStaged is
    // what the callback answers, and a null logged means that the case is judged by the files the
    // callback saw instead of by a log line.
    struct Case { const char* name; const juce::MemoryBlock* zip; juce::StringArray required; bool acceptStaged; const char* logged; };
    const Case refused[] = {
        { "checksum", &damaged, {}, true, "Archive entry \"Lua_4000001.xml\" does not match its checksum; nothing extracted" },
        { "required entry missing", &other, { "Lua_4000001.xml" }, true, "lacks \"Lua_4000001.xml\"; nothing extracted" },
        { "refused when staged", &good, { "Lua_4000001.xml" }, false, nullptr },
    };

    for (auto& c : refused)
    {
        juce::StringArray staged;
        // The callback receives the staging folder while the target is still untouched. It notes
        // the relative paths found there, and returning false has to stop the files from being put
        // in place.
        const auto check = [&] (const juce::File& staging)
        {
            for (auto& f : staging.findChildFiles (juce::File::findFiles, true))
                staged.add (f.getRelativePathFrom (staging));

            return c.acceptStaged;
        };

        EXPECT_FALSE (XUtility::XunzipBinaryData (c.zip->getData(), c.zip->getSize(), target, XArchiveKind::driver, c.required, check)) << c.name;
        EXPECT_EQ (target.getChildFile ("Lua_4000001.xml").loadFileAsString(), "installed") << c.name;
        // The first count leaves hidden entries out and the second takes them in. Both must be 1,
        // the installed driver, so a leftover staging folder with a leading dot would fail only
        // the second.
        EXPECT_EQ (target.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false).size(), 1) << c.name;
        EXPECT_EQ (target.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1) << c.name << ": no staging folder left";

        // Only the case refused by the callback has no log text. Its archive holds two drivers,
        // yet the staging folder may contain just the required one.
        if (c.logged != nullptr)
            EXPECT_TRUE (logText().contains (c.logged)) << c.name << "\n" << logText();
        else
            EXPECT_EQ (staged, juce::StringArray { "Lua_4000001.xml" }) << "only the required entry is taken";
    }

    // Read into memory: a damaged entry is refused there too.
    juce::MemoryBlock read;
    EXPECT_FALSE (XUtility::XunzipIndividualFileMemoryToMemory (damaged.getData(), damaged.getSize(), "Lua_4000001.xml", read, XArchiveKind::driver));
    EXPECT_TRUE (logText().contains ("does not match its checksum; not read")) << logText();

    // A good archive: only the required entry lands, the other driver's file is not taken.
    ASSERT_TRUE (XUtility::XunzipBinaryData (good.getData(), good.getSize(), target, XArchiveKind::driver, { "Lua_4000001.xml" }));
    // The text changes from "installed" to "new driver", so the same target that withstood the
    // refused archives does accept a good one.
    EXPECT_EQ (target.getChildFile ("Lua_4000001.xml").loadFileAsString(), "new driver");
    EXPECT_FALSE (target.getChildFile ("Lua_4000002.xml").exists());
}

TEST (XUtilityFirmware, PelorandTrailer)
{
    // The sevens are markers: a refused call must leave them alone. Thirteen characters are one
    // too few for a trailer of twelve with two more behind it, and a null pointer is refused even
    // with a length of 20.
    unsigned int count = 7, length = 7, high = 7, low = 7;
    const std::string thirteen (13, '0');
    EXPECT_FALSE (XUtility::XgetPelorandFirmwareInfo (reinterpret_cast<const unsigned char*> (thirteen.data()), 13, count, length, high, low));
    EXPECT_EQ (count, 7u);
    EXPECT_FALSE (XUtility::XgetPelorandFirmwareInfo (nullptr, 20, count, length, high, low));

    // As the firmware writes it (CR LF), and as an editor or an ASCII-mode transfer leaves
    // its end: the trailer's twelve characters stand before the final line ends; a text
    // without line ends has them before its last two; anything else is no trailer.
    struct Case { const char* name; std::string text; bool reads; };
    // The trailer is four hexadecimal numbers of 4, 4, 2 and 2 digits. "00100022012A" splits into
    // 0010, 0022, 01 and 2A, which read as 16, 34, 1 and 42. The last text has 5 + 10 = 15
    // characters, so it passes a test of length alone, but only five characters remain once the
    // line ends are taken away.
    const Case cases[] = {
        { "CR LF", "A1B2C3D4" "00100022012A" "\r\n", true },
        { "LF only", "A1B2C3D4" "00100022012A" "\n", true },
        { "one more LF", "A1B2C3D4" "00100022012A" "\r\n\n", true },
        { "CR only", "A1B2C3D4" "00100022012A" "\r", true },
        { "two characters of another kind", "A1B2C3D4" "00100022012A" "  ", true },
        { "lower-case digits", "A1B2C3D4" "00100022012a" "\r\n", true },
        { "no hex before the line ends", "A1B2C3D4" "0010002201ZA" "\r\n", false },
        { "only line ends after a short text", "0012A" "\r\n\r\n\r\n\r\n\r\n", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reset for each case, so that values read from the case before cannot pass as the result
        // of this one.
        count = length = high = low = 7;
        EXPECT_EQ (XUtility::XgetPelorandFirmwareInfo (reinterpret_cast<const unsigned char*> (c.text.data()), (unsigned int) c.text.size(),
                                                       count, length, high, low), c.reads);

        if (c.reads)
        {
            EXPECT_EQ (count, 16u);
            EXPECT_EQ (length, 34u);
            EXPECT_EQ (high, 1u);
            EXPECT_EQ (low, 42u);
        }
    }
}

TEST (XUtilityFirmware, ModelNamesAreWrittenIntoTheRecords)
{
    // Records of 6 characters carry two bytes each; 0x4030 + 2 bytes needs 8217 records.
    constexpr unsigned int recordLength = 6, records = 8220;
    // Every digit starts as '0', including the two checksum characters of each record. A record
    // with a correct checksum afterwards has therefore been written by the call.
    std::string text ((size_t) records * recordLength, '0');
    text += "000000000000\r\n";

    XUtility::XinsertModelStringIntoPelorandFirmware (reinterpret_cast<unsigned char*> (text.data()), records, recordLength,
                                                      (unsigned int) text.size(), "AB", "Z");

    // Image offset 0x4000 is record 0x2000, bytes 'A' (0x41) and 'B' (0x42): low of b0, high of
    // b1, low of b1, high of b0, then the checksum of those four characters.
    const auto record = text.substr ((size_t) 0x2000 * recordLength, recordLength);
    // The characters have the codes 49, 52, 50 and 52, which add up to 203, or 0xCB, so the whole
    // record reads "1424CB". The sum is taken over the characters and not over the bytes they
    // stand for.
    const auto sum = ('1' + '4' + '2' + '4') & 0xff;
    EXPECT_EQ (record, std::string ("1424") + juce::String::toHexString (sum).toUpperCase().paddedLeft ('0', 2).toStdString());

    // The second name at 0x4030 (record 0x2018): 'Z' then the decoded 0.
    EXPECT_EQ (text.substr ((size_t) 0x2018 * recordLength, 4), "A005");
    // Records that receive no name get their checksum too: four '0' characters of code 48 make
    // 192, or 0xC0. The trailer behind the records stays as it was.
    EXPECT_EQ (text.substr (0, recordLength), "0000C0");
    EXPECT_TRUE (text.substr (text.size() - 14) == "000000000000\r\n");

    // Numbers that do not fit the text change nothing outside it.
    std::string small = "0000000000000000" "000000000000\r\n";
    // The text has 30 characters: 16 before the trailer and 14 for the trailer with its line end.
    // The 60000 records of 6 characters claimed below would need 360000, so the claimed count
    // cannot be used as the bound for writing.
    const auto before = small;
    XUtility::XinsertModelStringIntoPelorandFirmware (reinterpret_cast<unsigned char*> (small.data()), 60000, 6, (unsigned int) small.size(), "AB", "AB");
    EXPECT_EQ (small.substr (small.size() - 14), before.substr (before.size() - 14));
    // A record of three characters has no room for four digits and a checksum. No expectation
    // follows; the call has to return without disturbing the process.
    XUtility::XinsertModelStringIntoPelorandFirmware (reinterpret_cast<unsigned char*> (small.data()), 2, 3, (unsigned int) small.size(), "AB", "AB");
}

TEST_F (XUtilityFiles, FIRCoefficientsAreTakenOnlyWhenEveryNumberIsReadWholeAndMeansOneThing)
{
    const auto utf16 = [] (const char* text)
    {
        // The length is given for the byte-order mark, and each character is followed by a zero
        // byte, which makes little-endian UTF-16 of plain ASCII. The zero is added as a string of
        // length 1 because an appended "\0" literal would count as empty.
        std::string bytes ("\xff\xfe", 2);

        for (const auto* c = text; *c != 0; ++c)
            bytes += std::string (1, *c) + std::string (1, '\0');

        return bytes;
    };

    const juce::String refused ("The file is not loaded");
    // For a case that reads, values holds the expected numbers. For a refused one, error holds the
    // start of the message, so longer texts need only be given up to the part that matters.
    struct Case { const char* name; std::string text; int maxCount; bool ok; std::vector<float> values; juce::String error; };
    // A comma separates when the file has a decimal point anywhere, or when a line such as
    // "1024,512,3" cannot be one decimal number. It is a decimal sign when semicolons or tabs do
    // the separating: "0,0012;-0,0034;0,5" gives three values. A lone pair such as "1024,512" fits
    // both readings and is refused. The UTF-8 mark is a literal of its own because a hex escape
    // takes in every hex digit that follows, including the '0' of "0.5".
    const Case cases[] = {
        { "commas between numbers with points", "0.5,-0.25,1e-3", 8, true, { 0.5f, -0.25f, 0.001f }, {} },
        { "semicolons separate", "1;2;3\n", 8, true, { 1, 2, 3 }, {} },
        { "tabs and blanks separate", "1\t2 3", 8, true, { 1, 2, 3 }, {} },
        { "decimal commas between semicolons", "0,0012;-0,0034;0,5", 8, true, { 0.0012f, -0.0034f, 0.5f }, {} },
        { "a row of a spreadsheet's tab-separated points", "0,25\t0,5\t-1,5E-2\r\n", 8, true, { 0.25f, 0.5f, -0.015f }, {} },
        { "a point anywhere: commas separate", "0.5\n1,2\n", 8, true, { 0.5f, 1, 2 }, {} },
        { "three whole numbers on a line", "1024,512,3", 8, true, { 1024, 512, 3 }, {} },
        { "UTF-16 with its byte-order mark", utf16 ("0.5\r\n-0.25\r\n"), 8, true, { 0.5f, -0.25f }, {} },
        { "a UTF-8 byte-order mark", "\xef\xbb\xbf" "0.5 0.25", 8, true, { 0.5f, 0.25f }, {} },
        { "as many as the taps", "1 2 3 4", 4, true, { 1, 2, 3, 4 }, {} },

        // One a line with decimal commas (a European spreadsheet's export), and integer pairs:
        // both readings are named, neither is taken.
        { "decimal commas one a line", "0,0012\n-0,0034\n0,5\n", 8, false, {},
          "Line 1 of the coefficient file, \"0,0012\", reads as two numbers (0 and 0012) or as one number with a decimal comma (0.0012)." },
        { "integer pairs", "1024,512", 8, false, {}, "Line 1 of the coefficient file, \"1024,512\", reads as two numbers (1024 and 512)" },
        { "a zero among decimal commas", "0\n0,5\n", 8, false, {}, "Line 2 of the coefficient file, \"0,5\"" },
        { "decimal points and commas on one line", "0,5;0.25", 8, false, {}, "Line 1 of the coefficient file, \"0,5;0.25\", mixes decimal points and decimal commas." },
        { "a number with a tail", "0.5\n1.5x\n", 8, false, {}, "Line 2 of the coefficient file: \"1.5x\" is not a number." },
        { "a word", "x 7 y", 8, false, {}, "Line 1 of the coefficient file: \"x\" is not a number." },
        { "a letter of another script", "1 2\xc3\xa9 3", 8, false, {}, juce::String (juce::CharPointer_UTF8 ("Line 1 of the coefficient file: \"2\xc3\xa9\" is not a number.")) },
        { "signs and points alone", "+ .", 8, false, {}, "Line 1 of the coefficient file: \"+\" is not a number." },
        { "too large for a float", "1e60", 8, false, {}, "Line 1 of the coefficient file: \"1e60\" is not a number." },
        { "more than the taps", "1 2 3 4 5", 4, false, {}, "Number of coefficient data is : 5 which is larger than the max number of Tap defined in FIR filter." },
        { "only blanks", " \n\n", 4, false, {}, "No coefficient data available in file! Please select the correct file and retry." },
        { "empty", "", 4, false, {}, "No coefficient data available in file! Please select the correct file and retry." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.child ("fir.txt");
        file.replaceWithData (c.text.data(), c.text.size());
        file.create();   // an empty text leaves an empty file
        // A known content in the result shows whether a refused file leaves the caller's earlier
        // coefficients alone.
        juce::MemoryBlock result ("kept", 4);
        juce::String error;

        EXPECT_EQ (XUtility::XloadFIRCoefficientFromFile (file, result, c.maxCount, error), c.ok) << error;

        if (c.ok)
        {
            ASSERT_EQ (result.getSize(), c.values.size() * 4);

            for (size_t i = 0; i < c.values.size(); ++i)
            {
                // Each coefficient is stored as a 32-bit float with its highest byte first. The
                // four bytes are turned into an integer in the machine's own order and copied bit
                // by bit into a float, so the check works on either byte order.
                const auto bits = juce::ByteOrder::bigEndianInt (static_cast<const char*> (result.getData()) + i * 4);
                float value = 0;
                std::memcpy (&value, &bits, 4);
                EXPECT_FLOAT_EQ (value, c.values[i]);
            }
        }
        else
        {
            EXPECT_TRUE (error.startsWith (c.error)) << error;
            // Messages that point to a line must also say that the file is not loaded. Those about
            // too many or no coefficients do not start with "Line" and are exempt.
            EXPECT_TRUE (error.contains (refused) || ! error.startsWith ("Line")) << error;
            EXPECT_EQ (result.toString(), "kept");
        }
    }

    const auto file = folder.child ("fir.txt");
    file.replaceWithText ("0.5,-0.25,1e-3");
    juce::MemoryBlock result;
    juce::String error;
    // Three numbers with a maximum of 3 are accepted, so the maximum itself is allowed. They take
    // 3 * 4 = 12 bytes, and the first, 0.5, is stored as 3f 00 00 00.
    ASSERT_TRUE (XUtility::XloadFIRCoefficientFromFile (file, result, 3, error));
    EXPECT_EQ (result.getSize(), 12u);
    EXPECT_EQ (XUtility::XhexOfBytes (result.getData(), 4, ""), "3f000000");

    EXPECT_FALSE (XUtility::XloadFIRCoefficientFromFile (folder.child ("missing.txt"), result, 3, error));
    EXPECT_EQ (error, "Cannot open file : " + folder.child ("missing.txt").getFullPathName());
}

TEST_F (XUtilityFiles, EchoCancellerAndDataFiles)
{
    enableLog();
    juce::MemoryBlock result ("kept", 4);
    juce::String error;

    // An empty file can be opened, yet it gets the same message as one that cannot be, and the
    // earlier result stays.
    const auto empty = folder.child ("empty.aec");
    empty.create();
    EXPECT_FALSE (XUtility::XloadAECADIConfigFromFile (empty, result, error));
    EXPECT_EQ (error, "Cannot open file : " + empty.getFullPathName());
    EXPECT_EQ (result.toString(), "kept");
    EXPECT_TRUE (logText().contains ("XUtility->XloadAECADIConfigFromFile: Cannot read " + empty.getFullPathName()));

    const auto unreadable = folder.child ("unreadable.aec");
    unreadable.replaceWithText ("data");
    unreadable.setReadOnly (true);
    ::chmod (unreadable.getFullPathName().toRawUTF8(), 0);
    // The file is opened here to find out whether the removed permissions have any effect for this
    // user. If they have none, the refusal is not expected and its check is skipped.
    const bool canStillRead = juce::FileInputStream (unreadable).openedOk();   // root reads anything

    if (! canStillRead)
    {
        EXPECT_FALSE (XUtility::XloadAECADIConfigFromFile (unreadable, result, error));
    }

    EXPECT_FALSE (XUtility::XloadAECADIConfigFromFile (folder.child ("missing.aec"), result, error));
    EXPECT_FALSE (XUtility::XloadAECADIConfigFromFile (folder.get(), result, error));

    const auto config = folder.child ("config.aec");
    // The zero in the third place would end a C string. The expected size of 4 shows that the file
    // is taken as bytes and not as text.
    config.replaceWithData ("\x01\x02\x00\x03", 4);
    ASSERT_TRUE (XUtility::XloadAECADIConfigFromFile (config, result, error));
    EXPECT_EQ (result.getSize(), 4u);

    // The outputs start with values that are neither null nor zero, so the checks show that a
    // failed load clears both. The invalid pointer is never read or freed.
    unsigned char* data = reinterpret_cast<unsigned char*> (1);
    unsigned int size = 9;
    EXPECT_FALSE (XUtility::XloadDataFromFile (empty.getFullPathName(), &data, size));
    EXPECT_EQ (data, nullptr);
    EXPECT_EQ (size, 0u);
    EXPECT_FALSE (XUtility::XloadDataFromFile ("", &data, size));
    EXPECT_FALSE (XUtility::XloadDataFromFile (folder.get().getFullPathName(), &data, size));

    // On success the caller owns the buffer and releases it with delete[], as is done below.
    ASSERT_TRUE (XUtility::XloadDataFromFile (config.getFullPathName(), &data, size));
    EXPECT_EQ (size, 4u);
    EXPECT_EQ (data[3], 3);
    delete[] data;
}

TEST (XUtilityFirmware, DisplayBitmapFromPNG)
{
    const auto checker = [] (int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true);

        // Black stands where x + y is even and middle grey elsewhere. Only black is meant to set a
        // bit, so the first byte is 10101010, or 0xaa, and the grey 0x80 has to count as light.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, ((x + y) % 2 == 0) ? juce::Colours::black : juce::Colour (0xff808080));

        return pngOf (image);
    };

    juce::MemoryBlock bitmap;
    const auto full = checker (112, 112);
    XUtility::XloadPNGImageDataToBitmap (static_cast<const char*> (full.getData()), (int) full.getSize(), bitmap, 0, 0);
    // 112 rows of 14 bytes make 1568.
    ASSERT_EQ (bitmap.getSize(), 1568u);
    EXPECT_TRUE (bitAt (bitmap, 0, 0));
    EXPECT_FALSE (bitAt (bitmap, 1, 0));
    EXPECT_TRUE (bitAt (bitmap, 111, 111));
    EXPECT_EQ ((unsigned char) bitmap[0], 0xaa);

    // A smaller picture is centred: (112 - 100) / 2 = 6 columns and (112 - 50) / 2 = 31 rows are
    // left free. Its first black pixel lands at (6, 31), and the picture covers columns 6 to 105,
    // so 106 is already border.
    const auto small = checker (100, 50);
    XUtility::XloadPNGImageDataToBitmap (static_cast<const char*> (small.getData()), (int) small.getSize(), bitmap, 0, 0);
    EXPECT_FALSE (bitAt (bitmap, 5, 31));
    EXPECT_TRUE (bitAt (bitmap, 6, 31));
    EXPECT_FALSE (bitAt (bitmap, 6, 30));
    EXPECT_FALSE (bitAt (bitmap, 106, 31));

    // A picture one pixel too wide leaves the bitmap as it was. Data that is no picture at all
    // behaves differently below: it gives a blank bitmap of full size.
    juce::MemoryBlock untouched ("same", 4);
    const auto wide = checker (113, 10);
    XUtility::XloadPNGImageDataToBitmap (static_cast<const char*> (wide.getData()), (int) wide.getSize(), untouched, 0, 0);
    EXPECT_EQ (untouched.toString(), "same");

    XUtility::XloadPNGImageDataToBitmap ("not an image", 12, bitmap, 0, 0);
    ASSERT_EQ (bitmap.getSize(), 1568u);
    EXPECT_TRUE (bitmap.matches (juce::MemoryBlock (1568, true).getData(), 1568));

    // A logo drawn on a transparent background: the picture over the display's white, so the
    // background stays clear and the mark shows; half-covered pixels count by what shows.
    juce::Image logo (juce::Image::ARGB, 100, 100, true);

    // The band covers columns 10 to 89 and rows 40 to 59, so it has 80 * 20 = 1600 pixels.
    // Centring a picture of 100 by 100 moves everything by 6 in both directions.
    for (int y = 40; y < 60; ++y)
        for (int x = 10; x < 90; ++x)
            logo.setPixelAt (x, y, juce::Colours::black);

    // Over white, black with alpha 200 comes out at 255 - 200 = 55 and is set, while alpha 100
    // gives 155 and stays clear. The opaque grey of 0x40, or 64, is set. That adds two pixels to
    // the band, 1602 in all.
    logo.setPixelAt (5, 5, juce::Colours::black.withAlpha ((juce::uint8) 200));
    logo.setPixelAt (6, 5, juce::Colours::black.withAlpha ((juce::uint8) 100));
    logo.setPixelAt (7, 5, juce::Colour (0xff404040));
    const auto marked = pngOf (logo);
    XUtility::XloadPNGImageDataToBitmap (static_cast<const char*> (marked.getData()), (int) marked.getSize(), bitmap, 0, 0);
    int set = 0;

    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 112; ++x)
            set += bitAt (bitmap, x, y) ? 1 : 0;

    EXPECT_EQ (set, 80 * 20 + 2) << "the mark and the pixels dark enough over white, nothing of the background";
    EXPECT_TRUE (bitAt (bitmap, 6 + 10, 6 + 40));
    EXPECT_FALSE (bitAt (bitmap, 6 + 0, 6 + 0));
    EXPECT_TRUE (bitAt (bitmap, 6 + 5, 6 + 5));
    EXPECT_FALSE (bitAt (bitmap, 6 + 6, 6 + 5));
    EXPECT_TRUE (bitAt (bitmap, 6 + 7, 6 + 5));
}

namespace
{
    /** An archive of entries of the given sizes, every byte zero (a bomb when large). */
    juce::MemoryBlock zerosZip (const std::vector<std::pair<juce::String, size_t>>& entries)
    {
        juce::ZipFile::Builder builder;

        for (const auto& [name, size] : entries)
        {
            juce::MemoryBlock zeros (size, true);
            // The stream has to copy the bytes: zeros goes out of scope at the end of each round,
            // while the builder reads its streams only in writeToStream.
            builder.addEntry (new juce::MemoryInputStream (zeros, true), 9, name, juce::Time());
        }

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    /** The archive with the n-th entry's stated (uncompressed) size changed in both headers. */
    juce::MemoryBlock statedAs (juce::MemoryBlock zip, int n, juce::uint32 size)
    {
        // The archive came in by value, so these bytes belong to a copy and the caller's archive
        // keeps its true sizes.
        auto* bytes = static_cast<juce::uint8*> (zip.getData());
        int locals = 0, centrals = 0;

        for (size_t i = 0; i + 4 <= zip.getSize(); ++i)
        {
            const bool local = bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 3 && bytes[i + 3] == 4;
            const bool central = bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2;

            // The counters go up at every header of their kind, so n counts from 0 and picks the
            // same entry in both places. The stated size lies 22 bytes into a local header and 24
            // bytes into a central one, lowest byte first: 1024 is written as 00 04 00 00. Both
            // have to change, or the two headers would contradict each other.
            if ((local && locals++ == n) || (central && centrals++ == n))
                for (int k = 0; k < 4; ++k)
                    bytes[i + (local ? 22 : 24) + (size_t) k] = (juce::uint8) (size >> (8 * k));
        }

        return zip;
    }

    // Adds up the files at every depth. Links are not followed, so nothing outside the folder can
    // enter the sum.
    juce::int64 bytesUnder (const juce::File& folder)
    {
        juce::int64 total = 0;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            total += file.getSize();

        return total;
    }

    // Called in the child process of the test below, which lowers the limits there. The log
    // arrives as a function because it must be read after the unpacking has written to it.
    void unpackBombs (const juce::File& folder, const std::function<juce::String()>& logText)
    {
        // The limits are in MiB, one for each archive kind. At 4 MiB, small archives are enough to
        // go past them.
        auto& limits = XSystemSetting::C_Singleton.archiveLimitMB;
        limits[(int) XArchiveKind::driver] = 4;
        limits[(int) XArchiveKind::firmware] = 4;
        constexpr size_t mebibyte = 1 << 20;

        const auto target = folder.getChildFile ("cache");
        target.createDirectory();
        target.getChildFile ("keep.lua").replaceWithText ("old driver");

        struct Case { const char* name; juce::MemoryBlock zip; };
        // Each case goes over the limit in its own way. One entry is too large by itself; three
        // entries of 2 MiB fit singly but make 6 together; one states 1 KiB, so only the bytes
        // that really come out give it away; the last holds 10 bytes, and only its stated size is
        // too large.
        const Case refused[] = {
            { "one entry of 8 MiB", zerosZip ({ { "big.lua", 8 * mebibyte } }) },
            { "three entries of 2 MiB", zerosZip ({ { "a.lua", 2 * mebibyte }, { "keep.lua", 2 * mebibyte }, { "c.lua", 2 * mebibyte } }) },
            { "an entry that states 1 KiB and holds 8 MiB", statedAs (zerosZip ({ { "small.lua", 1024 }, { "keep.lua", 8 * mebibyte } }), 1, 1024) },
            { "an entry that states 4 GiB", statedAs (zerosZip ({ { "keep.lua", 10 } }), 0, 0xFFFFFFF0u) },
        };

        for (const auto& c : refused)
        {
            TestChild::say (c.name);
            EXPECT_FALSE (XUtility::XunzipBinaryData (c.zip.getData(), c.zip.getSize(), target, XArchiveKind::driver)) << c.name;

            // Nothing half-written: the folder holds its one old file, and no staging folder.
            EXPECT_EQ (target.getChildFile ("keep.lua").loadFileAsString(), "old driver") << c.name;
            EXPECT_EQ (target.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no).size(), 1) << c.name;

            // In memory, the same archive is refused before its large entry is read.
            juce::MemoryBlock first;
            // The return value is not checked because the cases differ: the first archive has no
            // "keep.lua", and in the second that entry has 2 MiB and fits. What holds for them all
            // is that no more than the limit reaches memory.
            XUtility::XunzipIndividualFileMemoryToMemory (c.zip.getData(), c.zip.getSize(), "keep.lua", first, XArchiveKind::firmware);
            EXPECT_LE (first.getSize(), 4 * mebibyte) << c.name;
        }

        const auto log = logText();
        EXPECT_TRUE (log.contains ("XUtility->XunzipBinaryData: The archive for " + target.getFullPathName()
                                   + " unpacks to more than the driver archive limit of 4 MiB (at entry \"big.lua\"); nothing extracted")) << log;
        // Either message will do for the entry with the false size: unpacking may be stopped by
        // the limit or by the mismatch with the header, whichever is noticed first.
        EXPECT_TRUE (log.contains ("Archive entry \"keep.lua\" goes past the driver archive limit of 4 MiB; nothing extracted")
                     || log.contains ("Archive entry \"keep.lua\" is not what its header states; nothing extracted")) << log;
        // 4294967280 is 0xFFFFFFF0 written in decimal, the size put into the headers of the last
        // case.
        EXPECT_TRUE (log.contains ("XUtility->XunzipIndividualFileMemoryToMemory: Archive entry \"keep.lua\" unpacks to 4294967280 bytes, "
                                   "more than the firmware archive limit of 4 MiB; not read")) << log;

        juce::MemoryBlock image;
        // No kind is passed here, so the default argument decides which limit holds. The refusal
        // of 8 MiB shows that it is one of the two kinds lowered to 4.
        const auto bomb = zerosZip ({ { "image.bin", 8 * mebibyte } });
        EXPECT_FALSE (XUtility::XunzipMemoryToMemory (bomb.getData(), bomb.getSize(), image));
        EXPECT_EQ (image.getSize(), 0u);

        // An archive within the limit replaces the old file and adds its own.
        const auto fits = zerosZip ({ { "keep.lua", 3 * mebibyte }, { "sub/new.lua", 512 * 1024 } });
        EXPECT_TRUE (XUtility::XunzipBinaryData (fits.getData(), fits.getSize(), target, XArchiveKind::driver));
        EXPECT_EQ (target.getChildFile ("keep.lua").getSize(), (juce::int64) (3 * mebibyte));
        EXPECT_EQ (bytesUnder (target), (juce::int64) (3 * mebibyte + 512 * 1024));
        EXPECT_EQ (target.findChildFiles (juce::File::findDirectories, false).size(), 1) << "sub only, no staging folder left";
    }
}

TEST_F (XUtilityFiles, ArchivesStopAtTheLimitOfTheirKindAndLeaveNothingHalfWritten)
{
    enableLog();
    EXPECT_IN_CHILD_PROCESS (120, unpackBombs (folder.get(), [this] { return logText(); }));
}

TEST_F (XUtilityFiles, ArchiveLimitsAreSettingsWithDefaultsAboveRealFiles)
{
    const std::pair<XArchiveKind, int> defaults[] = {
        { XArchiveKind::firmware, 96 }, { XArchiveKind::driver, 32 }, { XArchiveKind::help, 512 },
        { XArchiveKind::designTemplate, 32 }, { XArchiveKind::software, 2048 }, { XArchiveKind::projectBackup, 64 } };

    // The settings count in MiB and the limit comes back in bytes, so 96 is expected as 96 << 20.
    // The widening to 64 bits comes before the shift, because 2048 << 20 does not fit an int.
    for (const auto& [kind, megabytes] : defaults)
        EXPECT_EQ (XUtility::XgetArchiveLimit (kind), (juce::int64) megabytes << 20);

    settings().archiveLimitMB[(int) XArchiveKind::help] = 1024;
    XSystemSetting::XsaveSystemXML();
    const auto saved = XSystemSetting::XgetSettingsFile().loadFileAsString();
    EXPECT_TRUE (saved.contains ("HELP_ARCHIVE_LIMIT_MB=\"1024\"")) << saved;
    EXPECT_FALSE (saved.contains ("FIRMWARE_ARCHIVE_LIMIT_MB")) << "defaults are not written";

    // The reset has to stand between saving and loading. Without it the limit would still be 1024
    // from the direct assignment, and the load would prove nothing.
    XSystemSetting::XsingletonInitialization();
    EXPECT_EQ (XUtility::XgetArchiveLimit (XArchiveKind::help), (juce::int64) 512 << 20);
    const auto element = juce::parseXML (saved);
    ASSERT_NE (element, nullptr);
    XSystemSetting::XloadSystemSettingXMLAttribute (element->getChildByName ("SYSTEM_SETTINGS"));
    EXPECT_EQ (XUtility::XgetArchiveLimit (XArchiveKind::help), (juce::int64) 1024 << 20);

    // A limit of 0 is not taken and the default of 32 stays in force, while the valid value next
    // to it is still read: one bad attribute does not spoil the others.
    juce::XmlElement broken ("SYSTEM_SETTINGS");
    broken.setAttribute ("DRIVER_ARCHIVE_LIMIT_MB", "0");
    broken.setAttribute ("BACKUP_ARCHIVE_LIMIT_MB", "100");
    XSystemSetting::XloadSystemSettingXMLAttribute (&broken);
    EXPECT_EQ (XUtility::XgetArchiveLimit (XArchiveKind::driver), (juce::int64) 32 << 20);
    EXPECT_EQ (XUtility::XgetArchiveLimit (XArchiveKind::projectBackup), (juce::int64) 100 << 20);
    // Puts the defaults back, since the singleton outlives this test.
    XSystemSetting::XsingletonInitialization();
}

TEST_F (XUtilityFiles, ArchivesOfManyDeepTwiceNamedOrHiddenEntries)
{
    enableLog();
    const auto target = folder.child ("many");

    const auto stored = [] (int count, const juce::String& prefix)
    {
        juce::ZipFile::Builder builder;

        // The stream may point straight at the literal "x", which lives as long as the program, so
        // no copy is made for each of the thousands of entries.
        for (int i = 0; i < count; ++i)
            builder.addEntry (new juce::MemoryInputStream ("x", 1, false), 0, prefix + juce::String (i), juce::Time());

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    };

    // Up to the cap every entry is in place; one more and nothing is.
    const auto most = stored (XUtility::C_maximumArchiveEntries, "e");
    ASSERT_TRUE (XUtility::XunzipBinaryData (most.getData(), most.getSize(), target, XArchiveKind::help));
    EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFiles), XUtility::C_maximumArchiveEntries);
    // The folder is emptied so that a missing "e0" after the next call proves the refusal; the
    // files just unpacked have the same names.
    target.deleteRecursively();

    const auto tooMany = stored (XUtility::C_maximumArchiveEntries + 1, "e");
    EXPECT_FALSE (XUtility::XunzipBinaryData (tooMany.getData(), tooMany.getSize(), target, XArchiveKind::help));
    EXPECT_FALSE (target.getChildFile ("e0").exists());
    EXPECT_TRUE (logText().contains ("holds 10001 entries, more than 10000; nothing extracted")) << logText();

    // A path thousands of folders deep is refused before anything is made.
    const auto deep = juce::String::repeatedString ("d/", 3000) + "x";
    const auto deepZip = makeZip ({ { "fine.txt", "ok" }, { deep, "deep" } });
    EXPECT_FALSE (XUtility::XunzipBinaryData (deepZip.getData(), deepZip.getSize(), target));
    EXPECT_FALSE (target.getChildFile ("d").exists());
    EXPECT_TRUE (logText().contains ("is nested 3001 folders deep, more than 64; nothing extracted")) << logText();

    // A name given twice would have joined both contents in one file.
    const auto sameName = makeZip ({ { "a.txt", "one" }, { "a.txt", "two" } });
    EXPECT_FALSE (XUtility::XunzipBinaryData (sameName.getData(), sameName.getSize(), target));
    EXPECT_FALSE (target.getChildFile ("a.txt").exists());
    EXPECT_TRUE (logText().contains ("Archive entry \"a.txt\" is named twice; nothing extracted")) << logText();

    // Hidden files and folders are files like any other: true means they are there.
    const auto hidden = makeZip ({ { ".settings", "s" }, { ".git/config", "c" }, { "plain.txt", "p" } });
    // A leading dot is also how leftovers of a staging step would look, so the clean-up must not
    // sweep away entries that were meant to be there.
    ASSERT_TRUE (XUtility::XunzipBinaryData (hidden.getData(), hidden.getSize(), target));
    EXPECT_EQ (target.getChildFile (".settings").loadFileAsString(), "s");
    EXPECT_EQ (target.getChildFile (".git/config").loadFileAsString(), "c");
    EXPECT_EQ (target.getChildFile ("plain.txt").loadFileAsString(), "p");
}

TEST_F (XUtilityFiles, PaddedFirmwareImagesUnpackUnderTheDefaultLimitAndBombsDoNot)
{
    constexpr size_t mebibyte = 1 << 20;

    // A 2 MiB image that is mostly fill packs to a few KiB.
    juce::MemoryBlock image (2 * mebibyte);
    image.fillWith (0xFF);

    // The first 4096 bytes get a pattern that differs from the fill, so a result made of fill
    // alone would not compare equal.
    for (size_t i = 0; i < 4096; ++i)
        image[i] = (char) (i * 7);

    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (image, true), 9, "image.bin", juce::Time());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    // 2 MiB in under 64 KiB is a ratio above 32 to 1. Genuine images pack this tightly, so a
    // refusal based on the ratio would hit them; the limit on the unpacked size lets them through.
    ASSERT_LT (out.getDataSize(), 64u * 1024u);

    juce::MemoryBlock unpacked;
    ASSERT_TRUE (XUtility::XunzipMemoryToMemory (out.getData(), out.getDataSize(), unpacked, XArchiveKind::firmware));
    EXPECT_EQ (unpacked, image);

    // 40 MiB of zeros is over the default of 32 MiB for design templates, so the refusal needs no
    // lowered setting.
    const auto bomb = zerosZip ({ { "template.xml", 40 * mebibyte } });
    EXPECT_FALSE (XUtility::XunzipBinaryData (bomb.getData(), bomb.getSize(), folder.child ("template"), XArchiveKind::designTemplate));
}
