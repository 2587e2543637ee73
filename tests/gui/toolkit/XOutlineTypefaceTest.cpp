#include "gui/toolkit/TavlinLookAndFeel.h"
#include "gui/toolkit/XFontScanCache.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/toolkit/XOutlineTypeface.h"
#include "services/XTextTables.h"
#include "services/XXMLUtility.h"
#include "support/FaceGlyphs.h"
#include "support/TestFolders.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
    /** Texts in the order a run meets them: single letters first, so that pairs of letters
        loaded apart are kerned later; kerned pairs, accents, a repeated letter, a character no
        installed face holds (drawn as the missing-glyph shape), mixed with kerned ones. */
    const std::vector<const char*>& texts()
    {
        static const std::vector<const char*> list {
            "A", "V", "AV", "To", "T", "o",
            "Darevivo Application Startup", "ZYB Zudazev Startup", "New Project", "Open Project",
            "AVATAR WAVE Yo, Te. LT P. \"quoted\" (x) 1/2",
            "Schn\xc3\xa4pse f\xc3\xbcr \xc3\x84rzte \xc3\x9f \xc3\x96l",
            "\xee\x80\x80 AV \xee\x80\x80", "LLLL", "", " ", "\t",
            "ffi fl \xe2\x80\x94 \xe2\x82\xac 100 %",
        };
        return list;
    }

    juce::String textAt (size_t n) { return juce::String (juce::CharPointer_UTF8 (texts()[n])); }

    struct FaceCase
    {
        const char* family;
        const char* style;
    };
}

// Our typeface draws exactly as the framework's typeface of the same font file: the same
// characteristics, widths, glyph positions (kerning), outlines and pixels, whatever order the
// texts come in.
TEST (XOutlineTypefaceTest, DrawsAsTheFrameworksTypefaceOfTheSameFace)
{
    const FaceCase faces[] = {
        { "DejaVu Sans", "Book" }, { "DejaVu Sans", "Bold" }, { "DejaVu Serif", "Book" },
        { "DejaVu Sans Mono", "Book" }, { "DejaVu Sans", "No Such Style" },
    };

    for (const auto& face : faces)
    {
        SCOPED_TRACE (juce::String (face.family) + " / " + face.style);
        const auto frameworks = juce::Typeface::createSystemTypefaceFor (juce::Font (face.family, face.style, 12.0f));
        const auto ours = XOutlineTypeface::XforFamily (face.family, face.style);
        ASSERT_NE (frameworks, nullptr);
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (dynamic_cast<XOutlineTypeface*> (ours.get()), nullptr);

        EXPECT_EQ (ours->getName(), frameworks->getName());
        EXPECT_EQ (ours->getStyle(), frameworks->getStyle());
        EXPECT_EQ (ours->getAscent(), frameworks->getAscent());
        EXPECT_EQ (ours->getDescent(), frameworks->getDescent());

        for (size_t n = 0; n < texts().size(); ++n)
        {
            const auto text = textAt (n);
            SCOPED_TRACE (text);

            EXPECT_EQ (ours->getStringWidth (text), frameworks->getStringWidth (text));

            juce::Array<int> ourGlyphs, theirGlyphs;
            juce::Array<float> ourOffsets, theirOffsets;
            ours->getGlyphPositions (text, ourGlyphs, ourOffsets);
            frameworks->getGlyphPositions (text, theirGlyphs, theirOffsets);
            EXPECT_EQ (ourGlyphs, theirGlyphs);
            EXPECT_EQ (ourOffsets, theirOffsets);

            for (const auto glyph : ourGlyphs)
            {
                juce::Path ourPath, theirPath;
                EXPECT_EQ (ours->getOutlineForGlyph (glyph, ourPath), frameworks->getOutlineForGlyph (glyph, theirPath));
                EXPECT_TRUE (ourPath == theirPath) << "glyph " << glyph;
            }
        }

        // Drawn: every text at a few sizes, each typeface on an image of its own.
        const auto draw = [] (juce::Typeface::Ptr typeface) {
            return TestImages::paintInto (900, 700, [&] (juce::Graphics& g) {
                g.setColour (juce::Colours::black);
                float y = 0.0f;

                for (const auto height : { 11.0f, 15.0f, 30.0f })
                {
                    g.setFont (juce::Font (typeface).withHeight (height));

                    for (size_t n = 0; n < texts().size(); ++n, y += height)
                        g.drawSingleLineText (textAt (n), 3, (int) y + (int) height);
                }
            });
        };

        EXPECT_TRUE (TestImages::sameImage (draw (ours), draw (frameworks)));
    }
}

// A character the chosen face lacks is drawn with the glyph of a scanned face that holds it:
// in Simplified Chinese texts the face named for that region, in Traditional Chinese the one
// for its own, of the chosen face's kind and style (serif, bold), drawn exactly as that face
// draws it; the face's own characters stay its own and a character no face holds stays the
// missing-glyph shape. What the typeface names as the lender is read back with FreeType.
TEST (XOutlineTypefaceFallback, ACharacterTheFaceLacksIsDrawnByAScannedFaceThatHoldsIt)
{
    struct Case
    {
        int language;
        const char* family;
        const char* style;
        const char* text;
        const char* lender;
        const char* lenderStyle;
    };

    const Case cases[] = {
        { 1, "DejaVu Sans", "Book", "\xe6\x96\xb0\xe9\xa1\xb9\xe7\x9b\xae", "Noto Sans CJK SC", "Regular" },          // 新项目
        { 2, "DejaVu Sans", "Book", "\xe6\x96\xb0\xe5\xb0\x88\xe6\xa1\x88", "Noto Sans CJK TC", "Regular" },          // 新專案
        { 1, "DejaVu Sans", "Bold", "\xe6\x89\x93\xe5\xbc\x80", "Noto Sans CJK SC", "Bold" },                           // 打开
        { 2, "DejaVu Serif", "Book", "\xe9\x97\x9c\xe6\x96\xbc", "Noto Serif CJK TC", "Regular" },                      // 關於
    };

    FaceGlyphs reader;

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        SCOPED_TRACE (juce::String (c.family) + " / " + c.style + " in language " + juce::String (c.language) + ": " + text);
        XTextTables::XsetCurrentLanguage (c.language);

        const auto ours = XOutlineTypeface::XforFamily (c.family, c.style);
        const auto lender = XOutlineTypeface::XforFamily (c.lender, c.lenderStyle);
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (lender, nullptr) << "scripts/install-deps installs fonts-noto-cjk";
        auto& typeface = dynamic_cast<XOutlineTypeface&> (*ours);

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto source = typeface.XglyphSourceOf (*p);
            EXPECT_EQ (reader.familyOf (source.file, source.faceIndex), c.lender);
            EXPECT_TRUE (reader.holds (source.file, source.faceIndex, *p));
        }

        // Its own letters stay its own; no face holds a private-use character.
        const auto own = typeface.XglyphSourceOf ('A');
        EXPECT_EQ (reader.familyOf (own.file, own.faceIndex), c.family);
        EXPECT_EQ (typeface.XglyphSourceOf (0xe000).file, juce::File());

        // Drawn as the lender draws it: the same outlines and advances (compared as paths: the
        // renderer's glyph cache knows a font by its name, not by its typeface).
        const auto frameworks = juce::Typeface::createSystemTypefaceFor (juce::Font (c.family, c.style, 24.0f));
        EXPECT_EQ (ours->getStringWidth (text), lender->getStringWidth (text));

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            juce::Path ourPath, lenderPath, frameworkPath;
            EXPECT_TRUE (ours->getOutlineForGlyph ((int) *p, ourPath));
            EXPECT_TRUE (lender->getOutlineForGlyph ((int) *p, lenderPath));
            EXPECT_FALSE (ourPath.isEmpty());
            EXPECT_TRUE (ourPath == lenderPath);

            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            frameworks->getGlyphPositions (juce::String::charToString (*p), glyphs, offsets);
            ASSERT_EQ (glyphs.size(), 1);
            frameworks->getOutlineForGlyph (glyphs[0], frameworkPath);
            EXPECT_FALSE (ourPath == frameworkPath) << "the framework's own typeface draws the missing-glyph shape";
        }
    }

    XTextTables::XsetCurrentLanguage (0);
}

// The look-and-feels pick the face of a font from their own scan of the font files, never asking
// the framework's list: the same family names and, for every kind of font, the same family and
// style as the framework's own pick (its default names, a look-and-feel's sans-serif name, a
// style the family lacks), drawing the same; a family no file holds stays the framework's.
TEST (XOutlineTypefaceTest, TheLookAndFeelsPickTheFaceTheFrameworkPicks)
{
    // Every family the framework lists, and besides them the families of the collections the
    // framework skips (scripts/install-deps installs the Noto CJK collections).
    const auto ours = XOutlineTypeface::XfamilyNames();
    const auto frameworks = juce::Font::findAllTypefaceNames();

    for (const auto& family : frameworks)
        EXPECT_TRUE (ours.contains (family)) << family;

    for (const auto& family : { "Noto Sans CJK SC", "Noto Sans CJK TC" })
    {
        EXPECT_TRUE (ours.contains (family)) << family;
        EXPECT_FALSE (frameworks.contains (family)) << family;
    }

    XLookAndFeel general;
    TavlinLookAndFeel tavlin;
    XLookAndFeel namedSans;
    ASSERT_TRUE (namedSans.XsetDefaultFontTypeFaceName ("DejaVu Sans Mono"));

    struct Case
    {
        const char* family;
        int flags;
        bool known;
    };

    const Case cases[] = {
        { "<Sans-Serif>", juce::Font::plain, true }, { "<Sans-Serif>", juce::Font::bold, true },
        { "<Sans-Serif>", juce::Font::italic, true }, { "<Sans-Serif>", juce::Font::bold | juce::Font::italic, true },
        { "<Serif>", juce::Font::plain, true }, { "<Monospaced>", juce::Font::bold, true },
        { "DejaVu Sans", juce::Font::plain, true }, { "DejaVu Sans", juce::Font::bold, true },
        { "DejaVu Serif", juce::Font::italic, true }, { "DejaVu Sans Mono", juce::Font::plain, true },
        { "No Such Family", juce::Font::plain, false },
    };

    std::vector<std::pair<const char*, juce::LookAndFeel_V3*>> lookAndFeels { { "general", &general }, { "tavlin", &tavlin },
                                                                             { "named sans-serif", &namedSans } };

    for (auto& [name, lookAndFeel] : lookAndFeels)
    {
        for (const auto& c : cases)
        {
            const juce::Font font (c.family, 13.0f, c.flags);
            SCOPED_TRACE (juce::String (name) + ": " + c.family + " / " + font.getTypefaceStyle());

            const auto frameworks = lookAndFeel->juce::LookAndFeel_V3::getTypefaceForFont (font);
            const auto ours = lookAndFeel->getTypefaceForFont (font);
            ASSERT_NE (frameworks, nullptr);
            ASSERT_NE (ours, nullptr);
            EXPECT_EQ (dynamic_cast<XOutlineTypeface*> (ours.get()) != nullptr, c.known);
            EXPECT_EQ (ours->getName(), frameworks->getName());
            EXPECT_EQ (ours->getStyle(), frameworks->getStyle());
            EXPECT_EQ (ours->getStringWidth ("AVATAR Startup"), frameworks->getStringWidth ("AVATAR Startup"));
        }
    }
}

// The look-and-feel hands out our typeface for any font a system font file holds (the
// framework's default names resolved as the framework resolves them), and the framework's own
// where none does.
TEST (XOutlineTypefaceTest, TheLookAndFeelUsesOursWhereAFontFileHoldsTheFace)
{
    XLookAndFeel lookAndFeel;
    const auto sans = juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    const auto frameworkSans = juce::Font::getDefaultTypefaceForFont (sans);
    const auto ourSans = lookAndFeel.getTypefaceForFont (sans);
    ASSERT_NE (ourSans, nullptr);
    EXPECT_NE (dynamic_cast<XOutlineTypeface*> (ourSans.get()), nullptr);
    EXPECT_EQ (ourSans->getName(), frameworkSans->getName());
    EXPECT_EQ (ourSans->getStyle(), frameworkSans->getStyle());
    EXPECT_EQ (ourSans->getStringWidth ("AVATAR Startup"), frameworkSans->getStringWidth ("AVATAR Startup"));

    // A family no font file holds stays the framework's.
    EXPECT_EQ (XOutlineTypeface::XforFamily ("No Such Family", "Regular"), nullptr);
    const auto unknown = juce::Font::getDefaultTypefaceForFont (juce::Font ("No Such Family", 12.0f, juce::Font::plain));
    EXPECT_EQ (XOutlineTypeface::XinPlaceOf (unknown), unknown);
    EXPECT_EQ (XOutlineTypeface::XinPlaceOf (nullptr), nullptr);
}

// A suite of its own, so a process of its own: the scan of the system's fonts is made once per
// process, and here the first to ask for it races the scan started beside it.
TEST (XOutlineTypefaceBackgroundScan, TheFirstUseWhileTheScanRunsGetsTheWholeScan)
{
    juce::StringArray whileScanning;

    {
        XOutlineTypeface::XBackgroundScan scan;
        whileScanning = XOutlineTypeface::XfamilyNames();
    }

    EXPECT_FALSE (whileScanning.isEmpty());
    EXPECT_EQ (whileScanning, XOutlineTypeface::XfamilyNames());
    EXPECT_NE (XOutlineTypeface::XforFamily (whileScanning[0], {}), nullptr);

    // The scan's end kept what it found for the next run, beside the settings: the families
    // of the kept faces are the ones the list names.
    const auto kept = XXMLUtility::XreadXMLFile (XFontScanCache::XdefaultFile());
    ASSERT_NE (kept, nullptr);
    juce::StringArray keptFamilies;
    int collections = 0;

    for (auto* file : kept->getChildIterator())
    {
        collections += juce::File (file->getStringAttribute ("PATH")).hasFileExtension ("ttc;otc") ? 1 : 0;

        for (auto* face : file->getChildIterator())
        {
            keptFamilies.addIfNotAlreadyThere (face->getStringAttribute ("FAMILY"));
            EXPECT_TRUE (face->hasAttribute ("COVERAGE")) << face->getStringAttribute ("FAMILY");
        }
    }

    // The collections are kept too (scripts/install-deps installs the Noto CJK ones).
    EXPECT_GT (collections, 0);

    keptFamilies.sort (false);
    EXPECT_EQ (keptFamilies, whileScanning);
}

// A suite of its own, so a process of its own: its scan is the process's first. A file kept by
// the scan of before (which skipped collections and kept no coverage) is scanned past, in a
// home folder of the test's own: a face it names is not listed, the collections are, and the
// file kept again names this scan and holds every face with its coverage.
TEST (XOutlineTypefaceEarlierScan, AFileKeptByTheScanOfBeforeHidesNoCollection)
{
    ScopedTestFolder home;
    const auto previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);

    FT_Library library = nullptr;
    ASSERT_EQ (FT_Init_FreeType (&library), 0);
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version (library, &major, &minor, &patch);
    FT_Done_FreeType (library);
    const auto freeType = "FreeType " + juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch);

    // Its one entry names a font file of the system, as it is now, under a family of its own.
    const juce::File sans ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE (sans.existsAsFile()) << "scripts/install-deps installs fonts-dejavu-core";
    const auto stamp = XFontScanCache::XstampOf (sans);
    const auto cacheFile = XFontScanCache::XdefaultFile();
    ASSERT_TRUE (cacheFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (cacheFile.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FONT_SCAN_CACHE READER=\"" + freeType + ", scan 1\">\n"
                                            "  <FILE PATH=\"" + sans.getFullPathName() + "\" SIZE=\"" + juce::String (stamp.size)
                                            + "\" MODIFIED=\"" + juce::String (stamp.modified) + "\">\n"
                                            "    <FACE INDEX=\"0\" FAMILY=\"Kept By The Scan Of Before\" STYLE=\"Book\" MONO=\"0\"/>\n"
                                            "  </FILE>\n</FONT_SCAN_CACHE>\n"));

    const auto families = XOutlineTypeface::XfamilyNames();
    EXPECT_FALSE (families.contains ("Kept By The Scan Of Before"));
    EXPECT_TRUE (families.contains ("DejaVu Sans"));
    EXPECT_TRUE (families.contains ("Noto Sans CJK SC")) << "scripts/install-deps installs fonts-noto-cjk";

    // The scan's end keeps what it found.
    {
        XOutlineTypeface::XBackgroundScan scan;
    }

    const auto kept = XXMLUtility::XreadXMLFile (cacheFile);
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("READER"), freeType + ", scan 2");
    juce::StringArray keptFamilies;

    for (auto* file : kept->getChildIterator())
    {
        for (auto* face : file->getChildIterator())
        {
            keptFamilies.addIfNotAlreadyThere (face->getStringAttribute ("FAMILY"));
            EXPECT_TRUE (face->hasAttribute ("COVERAGE")) << face->getStringAttribute ("FAMILY");
        }
    }

    keptFamilies.sort (false);
    EXPECT_EQ (keptFamilies, families);

    ::setenv ("HOME", previousHome.toRawUTF8(), 1);
}
