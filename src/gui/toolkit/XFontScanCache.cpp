/*
 * Remembers scan results between runs by means of two maps keyed by full path: one holds what the
 * file said at construction, the other what this run has confirmed or scanned. A caller asks find
 * for each font file, calls record when it gets null, and finally saveIfChanged. Only the second
 * map is written, so a font file neither found nor recorded before the save is dropped.
 */
#include "gui/toolkit/XFontScanCache.h"

#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"

namespace XFontScanCacheText
{
    // Reading and saving share these names, so the two sides cannot drift apart. Renaming one
    // makes existing cache files unreadable.
    const juce::Identifier root ("FONT_SCAN_CACHE"), fileTag ("FILE"), faceTag ("FACE");
    const juce::Identifier readerAttribute ("READER"), pathAttribute ("PATH"), sizeAttribute ("SIZE"), modifiedAttribute ("MODIFIED");
    const juce::Identifier indexAttribute ("INDEX"), familyAttribute ("FAMILY"), styleAttribute ("STYLE"), monoAttribute ("MONO"),
                           coverageAttribute ("COVERAGE");
}

XFontScanCache::XFontScanCache (const juce::File& f, const juce::String& version)
    : file (f), readerVersion (version)
{
    xread();
}

juce::File XFontScanCache::XdefaultFile()
{
    return XSystemSetting::XgetApplicationDataFolder().getChildFile ("FontScanCache.xml");
}

XFontScanCache::Stamp XFontScanCache::XstampOf (const juce::File& fontFile)
{
    // For a file that does not exist JUCE reports size 0 and time 0, so the stamp is 0, 0 and not
    // an error.
    return { fontFile.getSize(), fontFile.getLastModificationTime().toMilliseconds() };
}

const std::vector<XFontScanCache::Face>* XFontScanCache::find (const juce::File& fontFile, const Stamp& stamp)
{
    const auto kept = read.find (fontFile.getFullPathName());

    // Both parts must match: a kept size of 1000 and time of 5 against 1000 and 6 returns null.
    if (kept == read.end() || ! (kept->second.stamp == stamp))
        return nullptr;

    // Points into the copy in found, not into read. Map nodes do not move, so the pointer survives
    // calls for other files, but a later find or record for the same path overwrites what it
    // points to.
    return &(found[kept->first] = kept->second).faces;
}

void XFontScanCache::record (const juce::File& fontFile, const Stamp& stamp, std::vector<Face> faces)
{
    // Replaces an earlier result for the path. An empty list is stored as well, so the next run
    // gets a non-null empty vector from find and does not scan that file again.
    found[fontFile.getFullPathName()] = { stamp, std::move (faces) };
}

void XFontScanCache::xread()
{
    using namespace XFontScanCacheText;

    if (! file.existsAsFile())
        return;

    const auto document = XXMLUtility::XreadXMLFile (file);

    if (document == nullptr || ! document->hasTagName (root))
    {
        XLogger::Xlog (XLOG_WARNING, "XFontScanCache: " + file.getFullPathName() + " is not a font scan cache; every font file is scanned");
        return;
    }

    // Another reader of font files may name a face otherwise: what it found is not used.
    if (document->getStringAttribute (readerAttribute) != readerVersion)
        return;

    // Entries are gathered here and moved into read only at the end, so an early return leaves
    // read empty and each find gives null.
    std::map<juce::String, Entry> entries;

    for (auto* element : document->getChildWithTagNameIterator (fileTag.toString()))
    {
        const auto fontPath = element->getStringAttribute (pathAttribute);
        Entry entry;
        entry.stamp.size = element->getStringAttribute (sizeAttribute).getLargeIntValue();
        entry.stamp.modified = element->getStringAttribute (modifiedAttribute).getLargeIntValue();
        // The attributes are checked for presence because a missing one would read as 0 and pass
        // for a real value.
        bool whole = juce::File::isAbsolutePath (fontPath) && element->hasAttribute (sizeAttribute) && element->hasAttribute (modifiedAttribute);

        for (auto* faceElement : element->getChildWithTagNameIterator (faceTag.toString()))
        {
            Face face;
            // The default of -1 makes a missing index fail the check below.
            face.index = faceElement->getIntAttribute (indexAttribute, -1);
            face.family = faceElement->getStringAttribute (familyAttribute);
            face.style = faceElement->getStringAttribute (styleAttribute);
            face.monospaced = faceElement->getBoolAttribute (monoAttribute);
            face.coverage = faceElement->getStringAttribute (coverageAttribute);
            // The coverage may be empty but must be there; style and monospacing may be missing.
            whole = whole && face.index >= 0 && face.family.isNotEmpty() && faceElement->hasAttribute (coverageAttribute);
            entry.faces.push_back (std::move (face));
        }

        if (! whole)
        {
            XLogger::Xlog (XLOG_WARNING, "XFontScanCache: " + file.getFullPathName() + " holds an incomplete entry; every font file is scanned");
            return;
        }

        entries[fontPath] = std::move (entry);
    }

    read = std::move (entries);
}

bool XFontScanCache::saveIfChanged()
{
    using namespace XFontScanCacheText;

    // The file must also exist, so a first run that finds no fonts still writes one.
    if (found == read && file.existsAsFile())
        return true;

    juce::XmlElement document (root);
    document.setAttribute (readerAttribute, readerVersion);

    for (const auto& [fontPath, entry] : found)
    {
        auto* element = document.createNewChildElement (fileTag.toString());
        element->setAttribute (pathAttribute, fontPath);
        // Written as text because 64-bit values do not fit an int attribute: a time in
        // milliseconds such as 1700000000000 is far above 2147483647.
        element->setAttribute (sizeAttribute, juce::String (entry.stamp.size));
        element->setAttribute (modifiedAttribute, juce::String (entry.stamp.modified));

        for (const auto& face : entry.faces)
        {
            auto* faceElement = element->createNewChildElement (faceTag.toString());
            faceElement->setAttribute (indexAttribute, face.index);
            faceElement->setAttribute (familyAttribute, face.family);
            faceElement->setAttribute (styleAttribute, face.style);
            faceElement->setAttribute (monoAttribute, face.monospaced ? 1 : 0);
            faceElement->setAttribute (coverageAttribute, face.coverage);
        }
    }

    // Built in memory first, so the exact length is known for the size check before the
    // replacement.
    juce::MemoryOutputStream bytes;
    document.writeTo (bytes);

    // A name of its own for the staged file: several programs of this user may save at once.
    const auto folder = file.getParentDirectory();
    bool saved = false;

    if (folder.isDirectory() || folder.createDirectory().wasOk())
    {
        juce::TemporaryFile staged (file);
        {
            // The inner block closes the stream before the size is checked and the file renamed;
            // Windows refuses to rename a file that is open for writing.
            juce::FileOutputStream stream (staged.getFile());
            saved = stream.openedOk() && stream.write (bytes.getData(), bytes.getDataSize());
            // Buffered bytes may reach the disk only here, so the status is read after the flush
            // to catch a full disk.
            stream.flush();
            saved = saved && stream.getStatus().wasOk();
        }

        // The replacement comes last in the chain, so the kept file is touched only when
        // everything before it succeeded.
        saved = saved && staged.getFile().getSize() == (juce::int64) bytes.getDataSize() && staged.overwriteTargetFileWithTemporary();
    }

    if (! saved)
    {
        XLogger::Xlog (XLOG_WARNING, "XFontScanCache: cannot save " + file.getFullPathName() + "; the next start scans every font file again");
        return false;
    }

    // A second call with nothing new then returns at the top.
    read = found;
    return true;
}
