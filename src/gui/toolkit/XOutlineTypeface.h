#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace XOutlineTypefaceDetail
{
    struct KnownFace;
}

/** A typeface read from one of the system's font files, drawing exactly as the framework's own
    typeface of that font (the same face, glyph outlines, advances and kerning), but quicker to
    set up: the framework's typeface, for each glyph it loads, asks the face for the kerning
    against every character the face holds (thousands in a large face), which made the first
    texts of a run the costliest part of the program's start. This one asks only for the
    kerning between the characters it has loaded, and loads every character of a text before
    it measures or places it, so each pair a text uses is known when it is needed.

    The face is found as the framework finds it: the font files below the folders the font
    configuration names (or JUCE_FONT_PATH), in the same order, by family and style; the
    collections of faces in one file (.ttc, .otc), which the framework skips, are read too. A
    font file that did not change since the last run is not opened to list its faces: the
    scan's results are kept beside the settings (XFontScanCache).

    A character the face lacks is drawn with the glyph of another scanned face that holds it
    (the face of the texts' region first for a Chinese language, then one of the same kind
    and style), so that a text in a script the chosen font lacks shows its letters, not the
    missing-glyph box; the kept coverage of each face says where to look without opening the
    others. */
class XOutlineTypeface : public juce::CustomTypeface
{
public:
    /** The typeface to use in place of the one the framework made for a system font: one of
        ours for the family and style the framework resolved the font to, when a font file of
        the system holds it; else the framework's own. (A typeface the framework made from font
        data in memory names its family too: it is not to be handed here.) */
    static juce::Typeface::Ptr XinPlaceOf (juce::Typeface::Ptr frameworkTypeface);

    /** The typeface a look-and-feel of the framework hands out for a font, as one of ours:
        the framework's default sans-serif name stands for the look-and-feel's own sans-serif
        typeface name when it has one (the font's style kept); else the framework's default
        names stand for the families it picks among the system's fonts, and a style the family
        lacks for the family's first. The framework's own choice (asked only then) where no
        font file of the system holds the result. The look-and-feels here never set a default
        typeface object, only a name. */
    static juce::Typeface::Ptr XforLookAndFeel (const juce::Font& font, const juce::String& sansSerifName,
                                                const std::function<juce::Typeface::Ptr()>& frameworkChoice);

    /** The family names of the system's font files (sorted, each once): the framework's list
        and the families of the collections it skips, from the same scan of the files that our
        typefaces are found in: asking the framework would scan every font file a second time. */
    static juce::StringArray XfamilyNames();

    /** One of ours for a family and style (the style matched as the framework matches it:
        the style itself, else "Regular", else the family's first); null when no font file of
        the system holds the family. */
    static juce::Typeface::Ptr XforFamily (const juce::String& family, const juce::String& style);

    /** Scans the system's font files on a thread of its own while it lives, so that the scan
        is done, or under way, when the first text is measured (that use waits for the scan
        to end): the program starts one before it makes its window, which waits mostly on the
        windowing system. After the scan, its thread keeps what the scan found for the next
        run. Its end waits for both. */
    class XBackgroundScan
    {
    public:
        XBackgroundScan();
        ~XBackgroundScan();

    private:
        std::thread thread;

        JUCE_DECLARE_NON_COPYABLE (XBackgroundScan)
    };

    ~XOutlineTypeface() override;

    /** The font file and face whose glyph draws a character: this typeface's own face, or the
        scanned face that lends a glyph this face lacks. An empty file for a character drawn as
        the face's missing-glyph shape, or not drawn (a blank or control character). */
    struct GlyphSource
    {
        juce::File file;
        int faceIndex = 0;
    };

    GlyphSource XglyphSourceOf (juce::juce_wchar character);

    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    struct Face;

    XOutlineTypeface (std::unique_ptr<Face> face, const juce::String& family, const juce::String& style);

    /** Loads each character of the text that is neither loaded nor known to be missing. */
    void xloadCharactersOf (const juce::String& text);

    /** The kerning of the new glyph before and after every glyph loaded so far. */
    void xaddKerningOf (juce::juce_wchar character, unsigned int glyphIndex);

    /** Loads the glyph of another scanned face for a character this face lacks; false when no
        face holds it. */
    bool xborrowGlyphOf (juce::juce_wchar character);

    std::unique_ptr<Face> face;
    /** The loaded characters and their glyph index in the face (0: drawn as the face's
        missing-glyph shape, and kerned only as the left one of a pair, as the face's character
        map does not list it). */
    std::unordered_map<juce::juce_wchar, unsigned int> loaded;
    /** Characters whose glyph could not be loaded (drawn by the fallback typeface). */
    std::unordered_set<juce::juce_wchar> missing;
    /** Characters this face lacks, drawn with the glyph of the face named (never kerned). */
    std::unordered_map<juce::juce_wchar, const XOutlineTypefaceDetail::KnownFace*> borrowed;
    /** The faces tried for them, best first, and the language of the texts they were ranked for. */
    std::vector<const XOutlineTypefaceDetail::KnownFace*> fallbacks;
    int fallbacksLanguage = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XOutlineTypeface)
};
