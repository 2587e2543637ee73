#include "gui/toolkit/XFontScanCache.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

// The kept results of the font scan: a font file is found with the faces kept for it only
// while its size and time are the kept ones; a cache file of another reader version, or one
// that is not whole, gives nothing and is replaced at the next save; a save that cannot be
// made leaves the kept file as it was.

namespace XFontScanCacheTestDetail
{
    using Face = XFontScanCache::Face;
    const juce::String version = "FreeType 2.12.1, scan 1";

    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    juce::File fontFile (const juce::File& folder, const juce::String& name, const juce::String& bytes)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (bytes));
        return file;
    }

    /** The kept faces of a font file as it is now. */
    const std::vector<Face>* findNow (XFontScanCache& cache, const juce::File& fontFile)
    {
        return cache.find (fontFile, XFontScanCache::XstampOf (fontFile));
    }

    class XFontScanCacheTest : public ::testing::Test
    {
    protected:
        ScopedTestFolder folder;
        juce::File cacheFile = folder.get().getChildFile ("kept/FontScanCache.xml");
        juce::File sans = fontFile (folder.get(), "Sans.ttf", "sans bytes");
        juce::File mono = fontFile (folder.get(), "Mono & <Co>.otf", "mono bytes");
        juce::File bitmap = fontFile (folder.get(), "Bitmap.pcf", "no scalable face");

        const std::vector<Face> sansFaces { { 0, "DejaVu Sans", "Book", false, "0-5 1d-1f" }, { 1, "DejaVu Sans", "Bold", false, "0-4" } };
        const std::vector<Face> monoFaces { { 0, utf8 ("Mono \"&\" <Co> \xc3\xa9t\xc3\xa9"), utf8 ("R\xc3\xa9gulier"), true, "" } };

        /** A cache file made by a scan that found the three files. */
        void keepAll()
        {
            XFontScanCache cache (cacheFile, version);
            cache.record (sans, XFontScanCache::XstampOf (sans), sansFaces);
            cache.record (mono, XFontScanCache::XstampOf (mono), monoFaces);
            cache.record (bitmap, XFontScanCache::XstampOf (bitmap), {});
            ASSERT_TRUE (cache.saveIfChanged());
        }
    };

    TEST_F (XFontScanCacheTest, AFileIsFoundWithItsFacesUntilItChangesAndAGoneOneIsDropped)
    {
        keepAll();

        {
            XFontScanCache cache (cacheFile, version);
            const auto* kept = findNow (cache, sans);
            ASSERT_NE (kept, nullptr);
            EXPECT_EQ (*kept, sansFaces);
            ASSERT_NE (findNow (cache, mono), nullptr);
            EXPECT_EQ (*findNow (cache, mono), monoFaces);
            ASSERT_NE (findNow (cache, bitmap), nullptr);
            EXPECT_TRUE (findNow (cache, bitmap)->empty());
            EXPECT_EQ (cache.find (folder.get().getChildFile ("Unknown.ttf"), {}), nullptr);

            // Nothing changed: the kept file is not written again.
            const juce::Time past (2020, 0, 1, 0, 0);
            ASSERT_TRUE (cacheFile.setLastModificationTime (past));
            EXPECT_TRUE (cache.saveIfChanged());
            EXPECT_EQ (cacheFile.getLastModificationTime(), past);
        }

        // One file grows, one changes its time, one goes.
        ASSERT_TRUE (sans.appendText ("more"));
        ASSERT_TRUE (mono.setLastModificationTime (mono.getLastModificationTime() - juce::RelativeTime::seconds (60)));
        ASSERT_TRUE (bitmap.deleteFile());

        {
            XFontScanCache cache (cacheFile, version);
            EXPECT_EQ (findNow (cache, sans), nullptr);
            EXPECT_EQ (findNow (cache, mono), nullptr);
            cache.record (sans, XFontScanCache::XstampOf (sans), { sansFaces[0] });
            EXPECT_TRUE (cache.saveIfChanged());
        }

        XFontScanCache cache (cacheFile, version);
        ASSERT_NE (findNow (cache, sans), nullptr);
        EXPECT_EQ (*findNow (cache, sans), std::vector<Face> { sansFaces[0] });
        EXPECT_EQ (findNow (cache, mono), nullptr);

        // The gone file was not found, so it was not kept.
        EXPECT_FALSE (cacheFile.loadFileAsString().contains ("Bitmap.pcf"));
    }

    TEST_F (XFontScanCacheTest, AnotherReaderVersionOrABrokenFileGivesNothingAndIsReplaced)
    {
        keepAll();
        const auto whole = cacheFile.loadFileAsString();

        struct Case
        {
            const char* name;
            juce::String content;
            juce::String readerVersion;
        };

        const Case cases[] = {
            { "another reader version", whole, "FreeType 2.13.0, scan 1" },
            { "cut short", whole.substring (0, whole.length() / 2), version },
            { "not a cache", "<?xml version=\"1.0\"?>\n<SETTINGS READER=\"" + version + "\"/>", version },
            { "a relative path", whole.replace (sans.getFullPathName(), "Sans.ttf"), version },
            { "a face without a family", whole.replace ("FAMILY=\"DejaVu Sans\"", "FAMILY=\"\""), version },
            { "a face without its coverage", whole.replace (" COVERAGE=\"0-4\"", ""), version },
            { "not XML", "\x01\x02 binary", version },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            ASSERT_TRUE (cacheFile.replaceWithText (c.content));

            {
                XFontScanCache cache (cacheFile, c.readerVersion);
                EXPECT_EQ (findNow (cache, sans), nullptr);
                EXPECT_EQ (findNow (cache, mono), nullptr);
                cache.record (sans, XFontScanCache::XstampOf (sans), sansFaces);
                EXPECT_TRUE (cache.saveIfChanged());
            }

            XFontScanCache cache (cacheFile, c.readerVersion);
            ASSERT_NE (findNow (cache, sans), nullptr);
            EXPECT_EQ (*findNow (cache, sans), sansFaces);
            ASSERT_TRUE (cacheFile.replaceWithText (whole));
        }
    }

    TEST_F (XFontScanCacheTest, ASaveThatCannotBeMadeLeavesWhatWasThere)
    {
        // The cache's place is taken by a folder: the rename over it fails, and the folder
        // stays with what it holds.
        ASSERT_TRUE (cacheFile.createDirectory().wasOk());
        const auto inside = fontFile (cacheFile, "kept.txt", "kept");

        XFontScanCache cache (cacheFile, version);
        cache.record (sans, XFontScanCache::XstampOf (sans), sansFaces);
        EXPECT_FALSE (cache.saveIfChanged());
        EXPECT_TRUE (cacheFile.isDirectory());
        EXPECT_EQ (inside.loadFileAsString(), "kept");

        // No staged file is left beside it.
        EXPECT_EQ (cacheFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 0);
    }
}
