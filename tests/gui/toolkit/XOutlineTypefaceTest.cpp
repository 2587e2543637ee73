#include "gui/toolkit/TavlinLookAndFeel.h"
#include "gui/toolkit/XFontScanCache.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/toolkit/XOutlineTypeface.h"
#include "services/XXMLUtility.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** Texts in the order a run meets them: single letters first, so that pairs of letters
        loaded apart are kerned later; kerned pairs, accents, a repeated letter, characters the
        Latin faces lack (drawn as the missing-glyph shape), mixed with kerned ones. */
    const std::vector<const char*>& texts()
    {
        static const std::vector<const char*> list {
            "A", "V", "AV", "To", "T", "o",
            "Darevivo Application Startup", "ZYB Zudazev Startup", "New Project", "Open Project",
            "AVATAR WAVE Yo, Te. LT P. \"quoted\" (x) 1/2",
            "Schn\xc3\xa4pse f\xc3\xbcr \xc3\x84rzte \xc3\x9f \xc3\x96l",
            "\xe6\x96\xb0\xe9\xa1\xb9\xe7\x9b\xae AV \xe6\x89\x93\xe5\xbc\x80", "LLLL", "", " ", "\t",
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

// The look-and-feels pick the face of a font from their own scan of the font files, never asking
// the framework's list: the same family names and, for every kind of font, the same family and
// style as the framework's own pick (its default names, a look-and-feel's sans-serif name, a
// style the family lacks), drawing the same; a family no file holds stays the framework's.
TEST (XOutlineTypefaceTest, TheLookAndFeelsPickTheFaceTheFrameworkPicks)
{
    EXPECT_EQ (XOutlineTypeface::XfamilyNames(), juce::Font::findAllTypefaceNames());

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

    for (auto* file : kept->getChildIterator())
        for (auto* face : file->getChildIterator())
            keptFamilies.addIfNotAlreadyThere (face->getStringAttribute ("FAMILY"));

    keptFamilies.sort (false);
    EXPECT_EQ (keptFamilies, whileScanning);
}
