#include "services/XUtility.h"
#include "services/XZipArchive.h"
#include "services/ServicesTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
    void put16 (std::string& out, unsigned int v) { out += (char) (v & 0xff); out += (char) ((v >> 8) & 0xff); }
    void put32 (std::string& out, juce::uint32 v) { put16 (out, v & 0xffff); put16 (out, v >> 16); }

    struct RawEntry
    {
        std::string name, content;
        juce::uint32 externalAttributes = 0;
        unsigned int madeBy = 20;
    };

    /** The CRC-32 of zip records, bit by bit. */
    juce::uint32 crc32Of (const std::string& bytes)
    {
        juce::uint32 crc = 0xffffffffu;

        for (unsigned char b : bytes)
        {
            crc ^= b;

            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xedb88320u : 0u);
        }

        return ~crc;
    }

    /** A zip archive of stored entries written byte by byte, so that names can hold any bytes. */
    std::string rawZip (const std::vector<RawEntry>& entries)
    {
        std::string out, directory;

        for (const auto& e : entries)
        {
            const auto offset = (juce::uint32) out.size();
            const auto crc = crc32Of (e.content);
            put32 (out, 0x04034b50); put16 (out, 20); put16 (out, 0); put16 (out, 0); put32 (out, 0);
            put32 (out, crc); put32 (out, (juce::uint32) e.content.size()); put32 (out, (juce::uint32) e.content.size());
            put16 (out, (unsigned int) e.name.size()); put16 (out, 0);
            out += e.name + e.content;

            put32 (directory, 0x02014b50); put16 (directory, e.madeBy); put16 (directory, 20); put16 (directory, 0); put16 (directory, 0);
            put32 (directory, 0); put32 (directory, crc); put32 (directory, (juce::uint32) e.content.size());
            put32 (directory, (juce::uint32) e.content.size()); put16 (directory, (unsigned int) e.name.size());
            put16 (directory, 0); put16 (directory, 0); put16 (directory, 0); put16 (directory, 0);
            put32 (directory, e.externalAttributes); put32 (directory, offset);
            directory += e.name;
        }

        const auto directoryOffset = (juce::uint32) out.size();
        out += directory;
        put32 (out, 0x06054b50); put16 (out, 0); put16 (out, 0); put16 (out, (unsigned int) entries.size());
        put16 (out, (unsigned int) entries.size()); put32 (out, (juce::uint32) directory.size()); put32 (out, directoryOffset);
        put16 (out, 0);
        return out;
    }

    juce::String contentOf (const XZipArchive& zip, int index)
    {
        auto in = zip.XcreateStreamForEntry (index);
        return in != nullptr ? in->readEntireStreamAsString() : juce::String ("(no stream)");
    }
}

using XZipArchiveTest = ServicesFixture;

TEST_F (XZipArchiveTest, EntryNamesAreDecodedByTheCheckedHelperAndMalformedOnesAreRefused)
{
    enableLog();

    struct Case { std::string name; bool valid; const char* decoded; };
    const Case cases[] = {
        { "plain.txt", true, "plain.txt" },
        { "Gr\xc3\xbc\xc3\x9f" "e/\xe2\x82\xac.txt", true, "Gr\xc3\xbc\xc3\x9f" "e/\xe2\x82\xac.txt" },
        { "over\xc0\xaflong", false, "over\xef\xbf\xbd\xef\xbf\xbdlong" },               // overlong "/"
        { "cut\xe2\x82", false, nullptr },                                                  // truncated at the end
        { "sur\xed\xa0\x80" "rogate", false, nullptr },                                     // UTF-16 surrogate
        { "\x80lone", false, "\xef\xbf\xbdlone" },                                          // lone continuation byte
        { "big\xf4\x90\x80\x80", false, nullptr },                                          // above U+10FFFF
        { std::string ("nul\0.txt", 8), false, nullptr },                                   // NUL inside the name
        { "\xff\xfe", false, "\xef\xbf\xbd\xef\xbf\xbd" },
    };

    for (const auto& c : cases)
    {
        const auto bytes = rawZip ({ { "first.txt", "one" }, { c.name, "two" } });
        XZipArchive zip;
        ASSERT_TRUE (zip.XreadFromMemory (bytes.data(), bytes.size())) << c.name;
        ASSERT_EQ (zip.XgetNumEntries(), 2);
        EXPECT_EQ (zip.XgetEntry (1)->validName, c.valid) << c.name;
        EXPECT_EQ (contentOf (zip, 1), "two") << c.name;

        if (c.decoded != nullptr)
        {
            EXPECT_EQ (zip.XgetEntry (1)->filename, juce::String::fromUTF8 (c.decoded)) << c.name;
        }

        EXPECT_EQ (zip.XgetEntry (1)->filename, XUtility::XdecodeUTF8 (c.name.data(), c.name.size())) << c.name;

        // Unpacking refuses the whole archive over a malformed name; looking one entry up skips it.
        const auto target = folder.child ("out");
        EXPECT_EQ (XUtility::XunzipBinaryData (bytes.data(), bytes.size(), target), c.valid) << c.name;
        EXPECT_EQ (target.getChildFile ("first.txt").existsAsFile(), c.valid) << c.name;
        juce::MemoryBlock found;
        EXPECT_EQ (XUtility::XunzipIndividualFileMemoryToMemory (bytes.data(), bytes.size(), zip.XgetEntry (1)->filename, found), c.valid)
            << c.name;
        target.deleteRecursively();
    }

    EXPECT_TRUE (logText().contains ("XUtility->XunzipBinaryData: Archive entry 1 has a name that is not UTF-8; nothing extracted"));
}

TEST_F (XZipArchiveTest, DirectoriesAndEntriesThatLieAboutTheirPlaceAreNotRead)
{
    enableLog();
    const auto good = rawZip ({ { "a.txt", "alpha" }, { "b.txt", "beta" } });
    const auto directoryOffset = good.size() - 22 - 2 * (46 + 5);

    struct Case { const char* what; std::function<void (std::string&)> damage; bool opens; int streams; };
    const Case cases[] = {
        { "as written", [] (std::string&) {}, true, 2 },
        { "end record cut", [] (std::string& z) { z.resize (z.size() - 1); }, false, 0 },
        { "more entries stated", [] (std::string& z) { z[z.size() - 12] = 3; z[z.size() - 14] = 3; }, false, 0 },
        { "directory past its end", [] (std::string& z) { z[z.size() - 10] = 0x7f; }, false, 0 },
        { "split archive", [] (std::string& z) { z[z.size() - 18] = 1; }, false, 0 },
        { "zip64 marker", [] (std::string& z) { z[z.size() - 12] = (char) 0xff; z[z.size() - 11] = (char) 0xff;
                                                 z[z.size() - 14] = (char) 0xff; z[z.size() - 13] = (char) 0xff; }, false, 0 },
        { "local header offset outside", [=] (std::string& z) { z[directoryOffset + 46 + 5 + 45] = 0x70; }, true, 1 },
        { "size past the data", [=] (std::string& z) { z[directoryOffset + 22] = 0x7f; }, true, 1 },
        { "unknown method", [=] (std::string& z) { z[directoryOffset + 10] = 12; }, true, 1 },
        { "comment after the end", [] (std::string& z) { z[z.size() - 2] = 3; z += "abc"; }, true, 2 },
    };

    for (const auto& c : cases)
    {
        auto bytes = good;
        c.damage (bytes);
        XZipArchive zip;
        EXPECT_EQ (zip.XreadFromMemory (bytes.data(), bytes.size()), c.opens) << c.what;
        int streams = 0;

        for (int i = 0; i < zip.XgetNumEntries(); ++i)
            streams += zip.XcreateStreamForEntry (i) != nullptr ? 1 : 0;

        EXPECT_EQ (streams, c.streams) << c.what;
    }

    EXPECT_TRUE (logText().contains ("XZipArchive: a split or zip64 archive is not read"));
    EXPECT_TRUE (logText().contains ("XZipArchive: the archive's directory ends after 2 of its 3 entries"));

    // Nothing at all, or bytes that are no archive.
    XZipArchive none;
    EXPECT_FALSE (none.XreadFromMemory (nullptr, 0));
    EXPECT_FALSE (none.XreadFromMemory ("PK\x05\x06", 4));
    EXPECT_EQ (none.XgetEntry (0), nullptr);
}

TEST_F (XZipArchiveTest, ArchivesOfTheFrameworkReadTheSameFromMemoryAndTheirFilesDirectory)
{
    // Deflated and stored entries as the framework's writer makes them, and a link made on Unix.
    juce::ZipFile::Builder builder;
    const juce::String text = juce::String::repeatedString ("compress me ", 400);
    builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, "deflated.txt", juce::Time());
    builder.addEntry (new juce::MemoryInputStream ("raw", 3, true), 0, "sub/stored.bin", juce::Time());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);

    XZipArchive zip;
    ASSERT_TRUE (zip.XreadFromMemory (out.getData(), out.getDataSize()));
    ASSERT_EQ (zip.XgetNumEntries(), 2);
    EXPECT_EQ (zip.XgetEntry (0)->filename, "deflated.txt");
    EXPECT_EQ (zip.XgetEntry (0)->uncompressedSize, (juce::int64) text.getNumBytesAsUTF8());
    EXPECT_LT (zip.XgetEntry (0)->compressedSize, zip.XgetEntry (0)->uncompressedSize);
    EXPECT_EQ (contentOf (zip, 0), text);
    EXPECT_EQ (contentOf (zip, 1), "raw");

    const auto file = folder.child ("bundle.zip");
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
    XZipArchive listed;
    ASSERT_TRUE (listed.XreadDirectoryOfFile (file));
    ASSERT_EQ (listed.XgetNumEntries(), 2);
    EXPECT_EQ (listed.XgetEntry (1)->filename, "sub/stored.bin");
    EXPECT_TRUE (listed.XgetEntry (1)->validName);
    EXPECT_EQ (listed.XcreateStreamForEntry (0), nullptr);
    EXPECT_FALSE (listed.XreadDirectoryOfFile (folder.child ("missing.zip")));

    const auto link = rawZip ({ { "link", "/etc", 0120777u << 16, 0x0314 }, { "file", "x", 0100644u << 16, 0x0314 } });
    XZipArchive links;
    ASSERT_TRUE (links.XreadFromMemory (link.data(), link.size()));
    EXPECT_TRUE (links.XgetEntry (0)->isSymbolicLink);
    EXPECT_FALSE (links.XgetEntry (1)->isSymbolicLink);
}
