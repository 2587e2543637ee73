#include "gui/toolkit/XOutlineTypeface.h"

#include "gui/toolkit/XFontScanCache.h"
#include "services/XCLocale.h"
#include "services/XLabelText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace XOutlineTypefaceDetail
{
    /** The FreeType library of our typefaces; it stays while a face of it lives. */
    struct Library
    {
        Library()
        {
            if (FT_Init_FreeType (&library) != 0)
                library = nullptr;
        }

        ~Library()
        {
            if (library != nullptr)
                FT_Done_FreeType (library);
        }

        FT_Library library = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Library)
    };

    /** How a face reaches its file: mapped into memory whole (for drawing, which jumps about
        the glyph data), or read in the pieces FreeType asks for (for the scan, which reads only
        each face's tables: mapping and unmapping every file cost the start more than that). */
    enum class FileAccess { mapped, read };

    /** A face opened from a font file (null when the file does not open as a face). */
    struct OpenFace
    {
        OpenFace (std::shared_ptr<Library> lib, const juce::File& file, int index, FileAccess access = FileAccess::mapped)
            : library (std::move (lib))
        {
            if (library->library == nullptr)
                return;

            const auto path = file.getFullPathName();

            if (access == FileAccess::mapped)
            {
                if (FT_New_Face (library->library, path.toRawUTF8(), index, &face) != 0)
                    face = nullptr;

                return;
            }

            const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);

            if (descriptor < 0)
                return;

            struct stat status {};

            if (::fstat (descriptor, &status) != 0 || status.st_size <= 0)
            {
                ::close (descriptor);
                return;
            }

            // FreeType closes the file with the face, or at once when the face does not open.
            stream = std::make_unique<FT_StreamRec>();
            stream->size = (unsigned long) status.st_size;
            stream->descriptor.value = descriptor;
            stream->read = &readFromFile;
            stream->close = &closeFile;

            FT_Open_Args arguments {};
            arguments.flags = FT_OPEN_STREAM;
            arguments.stream = stream.get();

            if (FT_Open_Face (library->library, &arguments, index, &face) != 0)
                face = nullptr;
        }

        ~OpenFace()
        {
            if (face != nullptr)
                FT_Done_Face (face);
        }

        std::shared_ptr<Library> library;
        FT_Face face = nullptr;

    private:
        /** FreeType's read: count bytes from offset, the number read back (a count of 0 only
            asks whether the offset lies in the file: 0 for yes). */
        static unsigned long readFromFile (FT_Stream s, unsigned long offset, unsigned char* buffer, unsigned long count)
        {
            if (count == 0)
                return offset > s->size ? 1 : 0;

            unsigned long done = 0;

            while (done < count)
            {
                const auto got = ::pread ((int) s->descriptor.value, buffer + done, count - done, (off_t) (offset + done));

                if (got < 0 && errno == EINTR)
                    continue;

                if (got <= 0)
                    break;

                done += (unsigned long) got;
            }

            return done;
        }

        static void closeFile (FT_Stream s)
        {
            ::close ((int) s->descriptor.value);
        }

        /** The stream of a face read in pieces, freed after the destructor has done the face. */
        std::unique_ptr<FT_StreamRec> stream;

        JUCE_DECLARE_NON_COPYABLE (OpenFace)
    };

    /** A scalable face of a font file, as the scan found it. */
    struct KnownFace
    {
        juce::File file;
        juce::String family, style;
        int index = 0;
        bool isMonospaced = false, isSansSerif = false;
        /** The kept coverage text (coverageOf); read into blocks when a character is first looked
            for in the face. */
        juce::String coverage;
        mutable std::vector<std::pair<juce::uint32, juce::uint32>> blocks;
        mutable bool blocksRead = false;
    };

    /** The Unicode character map of a face, else its first. */
    void selectCharacterMap (FT_Face face)
    {
        if (face != nullptr && FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
            FT_Set_Charmap (face, face->charmaps[0]);
    }

    /** Which characters a face holds, in brief: the blocks of 256 characters that hold any, as
        runs of block numbers in hex ("0-5 1e 20-22"). A character a face lacks is then looked for
        only in the faces that may hold it, without opening the others. */
    juce::String coverageOf (FT_Face face)
    {
        juce::String runs;
        long first = -1, last = -1;

        const auto endRun = [&]
        {
            if (first < 0)
                return;

            if (runs.isNotEmpty())
                runs << ' ';

            runs << juce::String::toHexString ((juce::int64) first);

            if (last != first)
                runs << '-' << juce::String::toHexString ((juce::int64) last);
        };

        // One look-up per block: the next character after the last one the block can hold.
        FT_UInt glyph = 0;

        for (auto c = FT_Get_First_Char (face, &glyph); glyph != 0; c = FT_Get_Next_Char (face, c | 0xff, &glyph))
        {
            const auto block = (long) (c >> 8);

            if (first >= 0 && block == last + 1)
            {
                last = block;
                continue;
            }

            endRun();
            first = last = block;
        }

        endRun();
        return runs;
    }

    /** The block runs of a coverage text; none for a text that is not one. */
    std::vector<std::pair<juce::uint32, juce::uint32>> blocksOf (const juce::String& coverage)
    {
        std::vector<std::pair<juce::uint32, juce::uint32>> blocks;
        const juce::String digits ("0123456789abcdef");

        for (const auto& run : juce::StringArray::fromTokens (coverage, " ", ""))
        {
            const auto first = run.upToFirstOccurrenceOf ("-", false, false);
            const auto last = run.containsChar ('-') ? run.fromFirstOccurrenceOf ("-", false, false) : first;

            if (first.isEmpty() || last.isEmpty() || first.length() > 6 || last.length() > 6
                || ! first.containsOnly (digits) || ! last.containsOnly (digits))
                return {};

            const auto from = (juce::uint32) first.getHexValue32(), to = (juce::uint32) last.getHexValue32();

            if (to < from)
                return {};

            blocks.push_back ({ from, to });
        }

        return blocks;
    }

    /** The endings of the family names whose glyph forms the texts of a language (by the column
        order of the text tables) take first for characters the chosen face lacks: a Han character
        is written otherwise in Simplified and in Traditional Chinese. */
    juce::StringArray regionsOfLanguage (int language)
    {
        switch (language)
        {
            case 1:  return { "SC", "CN", "GB" };
            case 2:  return { "TC", "TW", "HK" };
            default: return {};
        }
    }

    bool isSansSerifFamily (const juce::String& family)
    {
        for (auto* name : { "Sans", "Verdana", "Arial", "Ubuntu" })
            if (family.containsIgnoreCase (name))
                return true;

        return false;
    }

    /** Regular styles first, then bold, then italic, then the rest. */
    int styleRank (const juce::String& style)
    {
        if (style == "Regular")                  return 0;
        if (style == "Roman")                    return 1;
        if (style == "Book")                     return 2;
        if (style.containsIgnoreCase ("Bold"))   return 3;
        if (style.containsIgnoreCase ("Italic")) return 4;
        return 5;
    }

    /** A face opened for drawing, its character map chosen. */
    struct CharacterMapFace
    {
        CharacterMapFace (std::shared_ptr<Library> library, const KnownFace& known)
            : open (std::move (library), known.file, known.index)
        {
            selectCharacterMap (open.face);
        }

        OpenFace open;

        JUCE_DECLARE_NON_COPYABLE (CharacterMapFace)
    };

    /** The folders searched for font files: JUCE_FONT_PATH, else the <dir> entries of the font
        configuration (an "xdg" one below the user's data folder), else the old X11 folder. */
    juce::StringArray fontFolders()
    {
        juce::StringArray folders;
        folders.addTokens (juce::SystemStats::getEnvironmentVariable ("JUCE_FONT_PATH", {}), ";,", "");
        folders.removeEmptyStrings (true);

        if (folders.isEmpty())
        {
            for (auto* path : { "/etc/fonts/fonts.conf", "/usr/share/fonts/fonts.conf",
                                "/usr/local/etc/fonts/fonts.conf", "/usr/share/defaults/fonts/fonts.conf" })
            {
                auto configuration = juce::parseXML (juce::File (path));

                if (configuration == nullptr)
                    continue;

                for (auto* entry : configuration->getChildWithTagNameIterator ("dir"))
                {
                    auto folder = entry->getAllSubText().trim();

                    if (folder.isEmpty())
                        continue;

                    if (entry->getStringAttribute ("prefix") == "xdg")
                    {
                        auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

                        if (dataHome.trimStart().isEmpty())
                            dataHome = "~/.local/share";

                        folder = juce::File (dataHome).getChildFile (folder).getFullPathName();
                    }

                    folders.add (folder);
                }

                break;
            }
        }

        if (folders.isEmpty())
            folders.add ("/usr/X11R6/lib/X11/fonts");

        folders.removeDuplicates (false);
        return folders;
    }

    /** Every scalable face of the system's font files, in the order the framework lists them,
        made once. */
    class FaceList
    {
    public:
        static FaceList& get()
        {
            static FaceList list;
            return list;
        }

        /** The family names, sorted, each once. */
        juce::StringArray familyNames() const
        {
            std::set<juce::String> names;

            for (const auto& face : faces)
                names.insert (face.family);

            juce::StringArray list;

            for (const auto& name : names)
                list.add (name);

            return list;
        }

        /** The styles of a family in the list's order (regular styles first). */
        juce::StringArray stylesOf (const juce::String& family) const
        {
            juce::StringArray styles;

            for (const auto& face : faces)
                if (face.family == family)
                    styles.addIfNotAlreadyThere (face.style);

            return styles;
        }

        /** The family the framework puts in place of one of its default names (sans-serif,
            serif, monospaced); any other name as it is. */
        const juce::String& realName (const juce::String& name) const
        {
            if (name == juce::Font::getDefaultSansSerifFontName())  return defaultSans;
            if (name == juce::Font::getDefaultSerifFontName())      return defaultSerif;
            if (name == juce::Font::getDefaultMonospacedFontName()) return defaultFixed;
            return name;
        }

        /** The first face of the family with the style (any style when it is empty). */
        const KnownFace* find (const juce::String& family, const juce::String& style) const
        {
            for (const auto& face : faces)
                if (face.family == family && (style.isEmpty() || face.style.equalsIgnoreCase (style)))
                    return &face;

            return nullptr;
        }

        /** Whether a face may hold the character: its coverage names the character's block. */
        bool mayHold (const KnownFace& face, juce::juce_wchar character) const
        {
            if (! face.blocksRead)
            {
                face.blocks = blocksOf (face.coverage);
                face.blocksRead = true;
            }

            const auto block = (juce::uint32) character >> 8;

            for (const auto& [first, last] : face.blocks)
                if (block >= first && block <= last)
                    return true;

            return false;
        }

        /** The faces that may draw a character the face lacks, best first: the families named
            for one of the regions (in their order), then faces of the face's kind (sans-serif,
            serif, monospaced), then of its style, regular styles before the others, each in the
            list's order. The face itself is not one of them. */
        std::vector<const KnownFace*> fallbacksFor (const KnownFace& face, const juce::StringArray& regions) const
        {
            const auto monospaced = [] (const KnownFace& f) { return f.isMonospaced || f.family.containsIgnoreCase ("Mono"); };
            const auto regionRank = [&regions] (const KnownFace& f)
            {
                const auto ending = f.family.fromLastOccurrenceOf (" ", false, false);

                for (int r = 0; r < regions.size(); ++r)
                    if (ending.equalsIgnoreCase (regions[r]))
                        return r;

                return regions.size();
            };

            std::vector<std::pair<std::tuple<int, int, int, size_t>, const KnownFace*>> ranked;

            for (size_t n = 0; n < faces.size(); ++n)
            {
                const auto& other = faces[n];

                if (&other == &face)
                    continue;

                const int kind = (other.isSansSerif != face.isSansSerif ? 1 : 0) + (monospaced (other) != monospaced (face) ? 1 : 0);
                const int style = other.style.equalsIgnoreCase (face.style) ? 0 : 1 + styleRank (other.style);
                ranked.push_back ({ { regionRank (other), kind, style, n }, &other });
            }

            std::sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

            std::vector<const KnownFace*> order;
            order.reserve (ranked.size());

            for (const auto& entry : ranked)
                order.push_back (entry.second);

            return order;
        }

        /** A face of the list opened to draw characters other faces lack; it stays open for the
            run. Null when it does not open. */
        const CharacterMapFace* borrow (const KnownFace& face)
        {
            auto& opened = borrowed[&face];

            if (opened == nullptr)
                opened = std::make_unique<CharacterMapFace> (library, face);

            return opened->open.face != nullptr ? opened.get() : nullptr;
        }

        std::shared_ptr<Library> library = std::make_shared<Library>();

    private:
        FaceList()
        {
            // A file that did not change since the last run is not opened again: its faces are
            // the ones the last scan found in it.
            cache = std::make_unique<XFontScanCache> (XFontScanCache::XdefaultFile(), readerVersion());

            for (const auto& folder : fontFolders())
            {
                for (const auto& entry : juce::RangedDirectoryIterator (juce::File::getCurrentWorkingDirectory().getChildFile (folder), true))
                {
                    const auto file = entry.getFile();

                    // The framework's own list lacks collections of faces in one file (.ttc,
                    // .otc), where the fonts of Chinese and other scripts usually come.
                    if (! file.hasFileExtension ("ttf;pfb;pcf;otf;ttc;otc"))
                        continue;

                    // The walk has read the file's size and time already.
                    const XFontScanCache::Stamp stamp { entry.getFileSize(), entry.getModificationTime().toMilliseconds() };
                    const auto* kept = cache->find (file, stamp);
                    const auto scanned = kept == nullptr ? scan (file) : std::vector<XFontScanCache::Face>();

                    if (kept == nullptr)
                        cache->record (file, stamp, scanned);

                    for (const auto& face : kept != nullptr ? *kept : scanned)
                        faces.push_back ({ file, face.family, face.style, face.index, face.monospaced, isSansSerifFamily (face.family),
                                           face.coverage });
                }
            }

            const auto key = [] (const KnownFace& f) {
                return std::make_tuple (f.family, styleRank (f.style), f.style, f.isSansSerif, f.isMonospaced, f.index, f.file);
            };

            std::sort (faces.begin(), faces.end(), [&] (const KnownFace& a, const KnownFace& b) { return key (a) < key (b); });

            // The framework's choices for its default names, from its lists of preferred families.
            defaultSans = pickBest ([] (const KnownFace& f) { return f.isSansSerif; },
                                    { "Verdana", "Bitstream Vera Sans", "Luxi Sans", "Liberation Sans", "DejaVu Sans", "Sans" });
            defaultSerif = pickBest ([] (const KnownFace& f) { return ! (f.isSansSerif || f.isMonospaced); },
                                     { "Bitstream Vera Serif", "Times", "Nimbus Roman", "Liberation Serif", "DejaVu Serif", "Serif" });
            defaultFixed = pickBest ([] (const KnownFace& f) { return f.isMonospaced; },
                                     { "DejaVu Sans Mono", "Bitstream Vera Sans Mono", "Sans Mono", "Liberation Mono", "Courier",
                                       "DejaVu Mono", "Mono" });
        }

        /** Of the families whose faces pass the test (in the list's order), the first choice
            that is one of them, else the first that starts with a choice, else the first that
            contains one, else the first family (letter case ignored throughout). */
        juce::String pickBest (const std::function<bool (const KnownFace&)>& test, std::initializer_list<const char*> choices) const
        {
            juce::StringArray names;

            for (const auto& face : faces)
                if (test (face))
                    names.addIfNotAlreadyThere (face.family);

            for (auto* choice : choices)
                if (names.contains (choice, true))
                    return choice;

            for (auto* choice : choices)
                for (const auto& name : names)
                    if (name.startsWithIgnoreCase (choice))
                        return name;

            for (auto* choice : choices)
                for (const auto& name : names)
                    if (name.containsIgnoreCase (choice))
                        return name;

            return names[0];
        }

        /** The scalable faces of the file, in its order. */
        std::vector<XFontScanCache::Face> scan (const juce::File& file)
        {
            std::vector<XFontScanCache::Face> found;
            int count = 1;

            for (int index = 0; index < count; ++index)
            {
                const OpenFace open (library, file, index, FileAccess::read);

                if (open.face == nullptr)
                    continue;

                if (index == 0)
                    count = (int) open.face->num_faces;

                if ((open.face->face_flags & FT_FACE_FLAG_SCALABLE) == 0)
                    continue;

                selectCharacterMap (open.face);
                found.push_back ({ index, juce::String (open.face->family_name), juce::String (open.face->style_name),
                                   (open.face->face_flags & FT_FACE_FLAG_FIXED_WIDTH) != 0, coverageOf (open.face) });
            }

            return found;
        }

        /** The reader of font files and the way this scan reads them: either changed, what a
            scan found before may be named otherwise now. (Scan 2 reads collections too and keeps
            each face's coverage: a file kept by scan 1 lacks both.) */
        juce::String readerVersion() const
        {
            FT_Int major = 0, minor = 0, patch = 0;

            if (library->library != nullptr)
                FT_Library_Version (library->library, &major, &minor, &patch);

            return "FreeType " + juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch) + ", scan 2";
        }

        std::vector<KnownFace> faces;
        juce::String defaultSans, defaultSerif, defaultFixed;
        std::map<const KnownFace*, std::unique_ptr<CharacterMapFace>> borrowed;

    public:
        /** Keeps what this scan found for the next run; only the thread of the background scan
            saves, after the list is made, so that no first text waits for the file. */
        void saveCache()
        {
            if (cache != nullptr)
                cache->saveIfChanged();

            cache.reset();
        }

    private:
        std::unique_ptr<XFontScanCache> cache;
    };

    /** The list is made and faces are opened under one lock: a FreeType library is not safe
        for two threads opening faces at once. */
    juce::CriticalSection& lock()
    {
        // Never destroyed: a typeface that a static font holds may go at the very end.
        static auto* section = new juce::CriticalSection();
        return *section;
    }

    /** A glyph outline in the typeface's units (1 = the face's height), y upwards turned into
        y downwards; false when a cubic segment is cut short. */
    bool outlineToPath (juce::Path& path, const FT_Outline& outline, float scaleX)
    {
        const auto scaleY = -scaleX;
        const auto tag = [&] (int p) { return FT_CURVE_TAG (outline.tags[p]); };
        const auto x = [&] (int p) { return scaleX * (float) outline.points[p].x; };
        const auto y = [&] (int p) { return scaleY * (float) outline.points[p].y; };

        for (int c = 0; c < outline.n_contours; ++c)
        {
            const int first = c == 0 ? 0 : outline.contours[c - 1] + 1;
            const int last = outline.contours[c];

            for (int p = first; p <= last; ++p)
            {
                if (p == first)
                {
                    if (tag (p) == FT_CURVE_TAG_CONIC)
                    {
                        // A contour starting off the curve starts at its last point, or half
                        // way to it when that one is off the curve too.
                        auto startX = x (last), startY = y (last);

                        if (tag (last) != FT_CURVE_TAG_ON)
                        {
                            startX = (x (p) + startX) * 0.5f;
                            startY = (y (p) + startY) * 0.5f;
                        }

                        path.startNewSubPath (startX, startY);
                    }
                    else
                    {
                        path.startNewSubPath (x (p), y (p));
                    }
                }

                if (tag (p) == FT_CURVE_TAG_ON)
                {
                    if (p != first)
                        path.lineTo (x (p), y (p));
                }
                else if (tag (p) == FT_CURVE_TAG_CONIC)
                {
                    // Two conic controls in a row meet half way between them.
                    const auto controlX = x (p), controlY = y (p);
                    const int next = p == last ? first : p + 1;
                    auto endX = x (next), endY = y (next);

                    if (tag (next) == FT_CURVE_TAG_CONIC)
                    {
                        endX = (controlX + endX) * 0.5f;
                        endY = (controlY + endY) * 0.5f;
                    }
                    else
                    {
                        ++p;
                    }

                    path.quadraticTo (controlX, controlY, endX, endY);
                }
                else if (tag (p) == FT_CURVE_TAG_CUBIC)
                {
                    const int control2 = p + 1;
                    const int end = p == last - 1 ? first : p + 2;

                    if (p >= last || tag (control2) != FT_CURVE_TAG_CUBIC || tag (end) != FT_CURVE_TAG_ON)
                        return false;

                    path.cubicTo (x (p), y (p), x (control2), y (control2), x (end), y (end));
                    p += 2;
                }
            }

            path.closeSubPath();
        }

        return true;
    }

    /** A glyph's outline and advance in the typeface's units (1 = the face's height); false
        when it does not load as an outline. */
    bool loadOutline (FT_Face face, FT_UInt glyphIndex, juce::Path& shape, float& advance)
    {
        const auto scale = 1.0f / (float) (face->ascender - face->descender);

        if (FT_Load_Glyph (face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
            || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || ! outlineToPath (shape, face->glyph->outline, scale))
            return false;

        advance = (float) face->glyph->metrics.horiAdvance * scale;
        return true;
    }
}

struct XOutlineTypeface::Face : XOutlineTypefaceDetail::CharacterMapFace
{
    explicit Face (const XOutlineTypefaceDetail::KnownFace& k)
        : CharacterMapFace (XOutlineTypefaceDetail::FaceList::get().library, k), known (&k)
    {
    }

    /** The face in the list (which lives as long as the program). */
    const XOutlineTypefaceDetail::KnownFace* known;
};

juce::Typeface::Ptr XOutlineTypeface::XforFamily (const juce::String& family, const juce::String& style)
{
    using namespace XOutlineTypefaceDetail;
    const juce::ScopedLock scoped (lock());
    const auto& list = FaceList::get();

    const auto* known = list.find (family, style);

    if (known == nullptr)
        known = list.find (family, "Regular");

    if (known == nullptr)
        known = list.find (family, {});

    if (known == nullptr)
        return nullptr;

    auto face = std::make_unique<Face> (*known);

    if (face->open.face == nullptr)
        return nullptr;

    return new XOutlineTypeface (std::move (face), family, style);
}

juce::StringArray XOutlineTypeface::XfamilyNames()
{
    using namespace XOutlineTypefaceDetail;
    const juce::ScopedLock scoped (lock());
    return FaceList::get().familyNames();
}

juce::Typeface::Ptr XOutlineTypeface::XforLookAndFeel (const juce::Font& font, const juce::String& sansSerifName,
                                                       const std::function<juce::Typeface::Ptr()>& frameworkChoice)
{
    using namespace XOutlineTypefaceDetail;
    juce::String family, style;

    {
        const juce::ScopedLock scoped (lock());
        const auto& list = FaceList::get();
        family = font.getTypefaceName();
        style = font.getTypefaceStyle();

        if (family == juce::Font::getDefaultSansSerifFontName() && sansSerifName.isNotEmpty())
        {
            family = sansSerifName;
        }
        else
        {
            // A style the family lacks becomes the family's first (none for an unknown family).
            family = list.realName (family);
            const auto styles = list.stylesOf (family);

            if (! styles.contains (style))
                style = styles[0];
        }
    }

    if (auto ours = XforFamily (family, style))
        return ours;

    return XinPlaceOf (frameworkChoice != nullptr ? frameworkChoice() : nullptr);
}

juce::Typeface::Ptr XOutlineTypeface::XinPlaceOf (juce::Typeface::Ptr frameworkTypeface)
{
    // The framework's typeface carries the family and style it resolved the font to (its
    // default names replaced, a style the family lacks replaced by the family's first).
    if (frameworkTypeface == nullptr || frameworkTypeface->getName().isEmpty()
        || dynamic_cast<XOutlineTypeface*> (frameworkTypeface.get()) != nullptr)
        return frameworkTypeface;

    if (auto ours = XforFamily (frameworkTypeface->getName(), frameworkTypeface->getStyle()))
        return ours;

    return frameworkTypeface;
}

XOutlineTypeface::XOutlineTypeface (std::unique_ptr<Face> f, const juce::String& family, const juce::String& style)
    : face (std::move (f))
{
    const auto* ft = face->open.face;
    setCharacteristics (family, style, (float) ft->ascender / (float) (ft->ascender - ft->descender), L' ');
}

XOutlineTypeface::XBackgroundScan::XBackgroundScan()
{
    // The list is made once, by whichever thread asks first; another that asks meanwhile
    // waits for it.
    thread = XCLocale::XstartThread ([] { XOutlineTypefaceDetail::FaceList::get().saveCache(); });
}

XOutlineTypeface::XBackgroundScan::~XBackgroundScan()
{
    if (thread.joinable())
        thread.join();
}

XOutlineTypeface::~XOutlineTypeface()
{
    const juce::ScopedLock scoped (XOutlineTypefaceDetail::lock());
    face.reset();
}

void XOutlineTypeface::xloadCharactersOf (const juce::String& text)
{
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();

        if (loaded.find (c) == loaded.end() && borrowed.find (c) == borrowed.end() && missing.find (c) == missing.end())
            loadGlyphIfPossible (c);
    }
}

float XOutlineTypeface::getStringWidth (const juce::String& text)
{
    xloadCharactersOf (text);
    return juce::CustomTypeface::getStringWidth (text);
}

void XOutlineTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    xloadCharactersOf (text);
    juce::CustomTypeface::getGlyphPositions (text, glyphs, xOffsets);
}

bool XOutlineTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    if (loaded.find (character) != loaded.end() || borrowed.find (character) != borrowed.end())
        return true;

    if (missing.find (character) != missing.end())
        return false;

    auto* ft = face->open.face;
    const auto glyphIndex = FT_Get_Char_Index (ft, (FT_ULong) character);

    // A character the face lacks takes the glyph of another scanned face that holds it; only
    // where none does is it drawn as this face's missing-glyph shape.
    if (glyphIndex == 0 && xborrowGlyphOf (character))
        return true;

    juce::Path shape;
    float advance = 0.0f;

    if (! XOutlineTypefaceDetail::loadOutline (ft, glyphIndex, shape, advance))
    {
        missing.insert (character);
        return false;
    }

    addGlyph (character, shape, advance);

    if ((ft->face_flags & FT_FACE_FLAG_KERNING) != 0)
        xaddKerningOf (character, glyphIndex);

    loaded.emplace (character, glyphIndex);
    return true;
}

bool XOutlineTypeface::xborrowGlyphOf (juce::juce_wchar character)
{
    using namespace XOutlineTypefaceDetail;

    // Blanks and control characters are not drawn: they keep the face's own glyph.
    if (character < 0x20 || juce::CharacterFunctions::isWhitespace (character))
        return false;

    const juce::ScopedLock scoped (lock());
    auto& list = FaceList::get();

    // The faces are ranked for the language the texts are shown in (the first-run choice of a
    // language changes it once).
    const auto language = (int) XLabelText::C_CurrentLanguage.load (std::memory_order_relaxed);

    if (language != fallbacksLanguage)
    {
        fallbacks = list.fallbacksFor (*face->known, regionsOfLanguage (language));
        fallbacksLanguage = language;
    }

    for (const auto* other : fallbacks)
    {
        if (! list.mayHold (*other, character))
            continue;

        const auto* lender = list.borrow (*other);

        if (lender == nullptr)
            continue;

        const auto glyphIndex = FT_Get_Char_Index (lender->open.face, (FT_ULong) character);
        juce::Path shape;
        float advance = 0.0f;

        // Kerned with no neighbour: the pairs of two faces do not meet.
        if (glyphIndex != 0 && loadOutline (lender->open.face, glyphIndex, shape, advance))
        {
            addGlyph (character, shape, advance);
            borrowed.emplace (character, other);
            return true;
        }
    }

    return false;
}

XOutlineTypeface::GlyphSource XOutlineTypeface::XglyphSourceOf (juce::juce_wchar character)
{
    xloadCharactersOf (juce::String::charToString (character));

    if (const auto lent = borrowed.find (character); lent != borrowed.end())
        return { lent->second->file, lent->second->index };

    if (const auto own = loaded.find (character); own != loaded.end() && own->second != 0)
        return { face->known->file, face->known->index };

    return {};
}

void XOutlineTypeface::xaddKerningOf (juce::juce_wchar character, unsigned int glyphIndex)
{
    auto* ft = face->open.face;
    const auto height = (float) (ft->ascender - ft->descender);

    const auto kerning = [&] (unsigned int left, unsigned int right) {
        FT_Vector amount;

        if (FT_Get_Kerning (ft, left, right, FT_KERNING_UNSCALED, &amount) == 0 && amount.x != 0)
            return (float) amount.x / height;

        return 0.0f;
    };

    // A character the face's map lacks (glyph 0) is never the right one of a pair.
    if (glyphIndex != 0)
        addKerningPair (character, character, kerning (glyphIndex, glyphIndex));

    for (const auto& [other, otherIndex] : loaded)
    {
        if (otherIndex != 0)
            addKerningPair (character, other, kerning (glyphIndex, otherIndex));

        if (glyphIndex != 0)
            addKerningPair (other, character, kerning (otherIndex, glyphIndex));
    }
}
