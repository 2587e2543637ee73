#include "gui/toolkit/XOutlineTypeface.h"

#include "gui/toolkit/XFontScanCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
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
    };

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

                    if (! file.hasFileExtension ("ttf;pfb;pcf;otf"))
                        continue;

                    // The walk has read the file's size and time already.
                    const XFontScanCache::Stamp stamp { entry.getFileSize(), entry.getModificationTime().toMilliseconds() };
                    const auto* kept = cache->find (file, stamp);
                    const auto scanned = kept == nullptr ? scan (file) : std::vector<XFontScanCache::Face>();

                    if (kept == nullptr)
                        cache->record (file, stamp, scanned);

                    for (const auto& face : kept != nullptr ? *kept : scanned)
                        faces.push_back ({ file, face.family, face.style, face.index, face.monospaced, isSansSerifFamily (face.family) });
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

                if ((open.face->face_flags & FT_FACE_FLAG_SCALABLE) != 0)
                    found.push_back ({ index, juce::String (open.face->family_name), juce::String (open.face->style_name),
                                       (open.face->face_flags & FT_FACE_FLAG_FIXED_WIDTH) != 0 });
            }

            return found;
        }

        /** The reader of font files and the way this scan reads them: either changed, what a
            scan found before may be named otherwise now. */
        juce::String readerVersion() const
        {
            FT_Int major = 0, minor = 0, patch = 0;

            if (library->library != nullptr)
                FT_Library_Version (library->library, &major, &minor, &patch);

            return "FreeType " + juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch) + ", scan 1";
        }

        std::vector<KnownFace> faces;
        juce::String defaultSans, defaultSerif, defaultFixed;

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
}

struct XOutlineTypeface::Face
{
    explicit Face (const XOutlineTypefaceDetail::KnownFace& known)
        : open (XOutlineTypefaceDetail::FaceList::get().library, known.file, known.index)
    {
        // The Unicode character map, else the face's first.
        if (open.face != nullptr && FT_Select_Charmap (open.face, FT_ENCODING_UNICODE) != 0 && open.face->num_charmaps > 0)
            FT_Set_Charmap (open.face, open.face->charmaps[0]);
    }

    XOutlineTypefaceDetail::OpenFace open;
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
    thread = std::thread ([] { XOutlineTypefaceDetail::FaceList::get().saveCache(); });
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

        if (loaded.find (c) == loaded.end() && missing.find (c) == missing.end())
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
    if (loaded.find (character) != loaded.end())
        return true;

    if (missing.find (character) != missing.end())
        return false;

    auto* ft = face->open.face;
    const auto glyphIndex = FT_Get_Char_Index (ft, (FT_ULong) character);
    const auto scale = 1.0f / (float) (ft->ascender - ft->descender);
    juce::Path shape;

    if (FT_Load_Glyph (ft, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
        || ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE
        || ! XOutlineTypefaceDetail::outlineToPath (shape, ft->glyph->outline, scale))
    {
        missing.insert (character);
        return false;
    }

    addGlyph (character, shape, (float) ft->glyph->metrics.horiAdvance * scale);

    if ((ft->face_flags & FT_FACE_FLAG_KERNING) != 0)
        xaddKerningOf (character, glyphIndex);

    loaded.emplace (character, glyphIndex);
    return true;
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
