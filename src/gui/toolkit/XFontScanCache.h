#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** What the scan of the system's font files found in each file, kept in a file between runs:
    opening every face of every font file is the costliest part of the scan (a fraction of a
    millisecond a file, and desktops hold thousands), while the size and the modification time
    of a file that did not change are read in microseconds. A file whose size or time differs
    from the one kept, and a file not kept, are scanned again; a kept file that is gone is
    dropped at the next save. The kept file names the version of the reader of font files
    that scanned: another version scans everything again.

    A cache file that cannot be read, or is not of this kind, is logged and scanned past (it is
    replaced at the next save). The cache is filled and saved by one thread. */
class XFontScanCache
{
public:
    /** A scalable face of a font file, as the scan found it. */
    struct Face
    {
        int index = 0;
        juce::String family, style;
        bool monospaced = false;
        /** The characters the face holds, in the scan's own brief form (kept as it is here). */
        juce::String coverage;

        bool operator== (const Face& other) const
        {
            return index == other.index && family == other.family && style == other.style && monospaced == other.monospaced
                && coverage == other.coverage;
        }
    };

    /** Reads the kept file, if any, made by a reader of font files of this version. */
    XFontScanCache (const juce::File& file, const juce::String& readerVersion);

    /** A font file's size and modification time (milliseconds), as a directory walk gives them. */
    struct Stamp
    {
        juce::int64 size = 0, modified = 0;

        bool operator== (const Stamp& other) const { return size == other.size && modified == other.modified; }
    };

    /** The stamp of a font file that no directory walk has read. */
    static Stamp XstampOf (const juce::File& fontFile);

    /** The faces kept for the font file when its stamp is the one kept; null when it is not
        kept or has changed. A file found is kept again, as it was, at the next save. */
    const std::vector<Face>* find (const juce::File& fontFile, const Stamp& stamp);

    /** The faces a scan found in the font file with this stamp (none, for a file that holds
        no scalable face), for the next save. */
    void record (const juce::File& fontFile, const Stamp& stamp, std::vector<Face> faces);

    /** Saves what this run found, unless it is what was read: through a temporary file renamed
        over the kept one, which stays as it was when anything fails. False on failure (logged). */
    bool saveIfChanged();

    /** The cache file of the program: beside its settings. */
    static juce::File XdefaultFile();

private:
    struct Entry
    {
        Stamp stamp;
        std::vector<Face> faces;

        bool operator== (const Entry& other) const { return stamp == other.stamp && faces == other.faces; }
    };

    void xread();

    juce::File file;
    juce::String readerVersion;
    std::map<juce::String, Entry> read, found;

    JUCE_DECLARE_NON_COPYABLE (XFontScanCache)
};
