#include "services/XUtility.h"
#include "services/XZipArchive.h"

#include "services/XLogger.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool XUtility::XreplaceFile (const juce::File& source, const juce::File& target)
{
    if (! source.existsAsFile() || target.isDirectory())
        return false;

    if (std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;

    // The rename lives in the folder: until the folder is synced a power loss may undo it.
    // A file system that cannot sync folders has nothing to lose here, so its refusal is no failure.
    const int folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }

    return true;
}

bool XUtility::XfinishStagedStream (std::unique_ptr<juce::FileOutputStream> stream, const juce::File& file, bool sync)
{
    if (stream == nullptr || ! stream->openedOk())
        return false;

    // flush() also syncs the file (POSIX), but drops the result of writing what it held, as
    // closing does: the position counts every byte the stream took, the file's size what
    // reached it.
    if (sync)
        stream->flush();

    const bool ok = stream->getStatus().wasOk();
    const auto taken = stream->getPosition();
    stream.reset();

    return ok && file.getSize() == taken;
}

bool XUtility::XsyncFileSystemOf (const juce::File& folder)
{
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    const bool synced = ::syncfs (descriptor) == 0;
    ::close (descriptor);
    return synced;
}

bool XUtility::XisClosedToOthers (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IRWXO) == 0;
}

bool XUtility::XresolveInsideFolder (const juce::File& folder, const juce::String& name, juce::File& result)
{
    if (name.isEmpty())
    {
        result = folder;
        return true;
    }

    const auto normalised = name.replaceCharacter ('\\', '/');
    juce::StringArray parts;
    parts.addTokens (normalised, "/", {});

    if (normalised.startsWithChar ('/') || normalised.startsWithChar ('~') || parts.contains (".."))
        return false;

    const auto candidate = folder.getChildFile (normalised);

    if (! candidate.isAChildOf (folder))
        return false;

    result = candidate;
    return true;
}

//==============================================================================
namespace XUtilityFilesDetail
{
    const char* const kindNames[] = { "firmware", "driver", "help", "design template", "software", "project backup" };

    juce::String limitText (XArchiveKind kind)
    {
        return juce::String ("the ") + kindNames[(int) kind] + " archive limit of "
             + juce::String (XUtility::XgetArchiveLimit (kind) >> 20) + " MiB";
    }

    std::unique_ptr<XZipArchive> openArchive (const void* data, size_t size)
    {
        auto zip = std::make_unique<XZipArchive>();

        if (data == nullptr || size == 0 || ! zip->XreadFromMemory (data, size))
            return {};

        return zip;
    }

    /** Whether an entry's stored name stays inside the folder it is extracted into. */
    bool staysInside (const XZipArchive::Entry& entry, const juce::File& folder)
    {
        juce::File target;
        return ! entry.isSymbolicLink && XUtility::XresolveInsideFolder (folder, entry.filename, target);
    }

    /** Copies an entry's stream to the output, stopping with false as soon as more arrives
        than the entry states or than the budget left. */
    bool copyEntry (juce::InputStream& in, juce::OutputStream& out, juce::int64 stated, juce::int64& budget,
                    juce::uint32* crc = nullptr)
    {
        char chunk[65536];
        juce::int64 copied = 0;

        for (;;)
        {
            const auto got = in.read (chunk, (int) sizeof (chunk));

            if (got <= 0)
                return copied == stated;

            copied += got;
            budget -= got;

            if (copied > stated || budget < 0 || ! out.write (chunk, (size_t) got))
                return false;

            if (crc != nullptr)
                *crc = XUtility::XcalculateCRC32 (*crc, reinterpret_cast<const unsigned char*> (chunk), got);
        }
    }

    bool readEntry (const XZipArchive& zip, int index, juce::MemoryBlock& result, XArchiveKind kind, const char* caller)
    {
        const auto& entry = *zip.XgetEntry (index);
        const auto length = entry.uncompressedSize;

        if (length > XUtility::XgetArchiveLimit (kind))
        {
            XLogger::Xlog (XLOG_ERROR, juce::String ("XUtility->") + caller + ": Archive entry \"" + entry.filename + "\" unpacks to "
                                       + juce::String (length) + " bytes, more than " + limitText (kind) + "; not read");
            return false;
        }

        auto in = zip.XcreateStreamForEntry (index);

        if (in == nullptr || length <= 0)
            return false;

        // The archive's stated length only confirms what arrived: a crafted header must not
        // decide how much is allocated, and reading stops once more arrives than it states.
        juce::MemoryBlock content;
        auto budget = length;

        juce::uint32 crc = 0xFFFFFFFFu;
        XUtility::XinitializeCRC32Table (0xEDB88320u);

        {
            juce::MemoryOutputStream out (content, false);

            if (! copyEntry (*in, out, length, budget, &crc))
                return false;
        }

        if (~crc != entry.crc32)
        {
            XLogger::Xlog (XLOG_ERROR, juce::String ("XUtility->") + caller + ": Archive entry \"" + entry.filename
                                       + "\" does not match its checksum; not read");
            return false;
        }

        if (result.getSize() == 0)
        {
            result.swapWith (content);
            return true;
        }

        if ((juce::int64) result.getSize() < length)
            result.setSize ((size_t) length, false);

        result.copyFrom (content.getData(), 0, content.getSize());
        return true;
    }

    /** A file unpacked into the staging folder: its path below it and its size. */
    struct Unpacked
    {
        juce::String path;
        juce::int64 size;
    };

    /** Moves the unpacked files to the same places under the folder, then syncs the moves
        once: true only when every file is in its place. */
    bool moveInto (const juce::File& staging, const juce::File& folder, const std::vector<Unpacked>& files)
    {
        for (const auto& file : files)
        {
            const auto target = folder.getChildFile (file.path);

            if (! target.getParentDirectory().createDirectory() || target.isDirectory()
                || std::rename (staging.getChildFile (file.path).getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            {
                XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: Cannot put " + target.getFullPathName() + " in place");
                return false;
            }
        }

        // A file system that cannot sync has nothing to lose here: its refusal is no failure.
        XUtility::XsyncFileSystemOf (folder);

        for (const auto& file : files)
        {
            const auto target = folder.getChildFile (file.path);

            if (! target.existsAsFile() || target.getSize() != file.size)
            {
                XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: " + target.getFullPathName() + " is not in place after the unpack");
                return false;
            }
        }

        return true;
    }

    bool unpackInto (const XZipArchive& zip, const juce::File& staging, XArchiveKind kind, const juce::StringArray& onlyEntries,
                     std::vector<Unpacked>& unpacked)
    {
        auto budget = XUtility::XgetArchiveLimit (kind);
        XUtility::XinitializeCRC32Table (0xEDB88320u);

        for (int i = 0; i < zip.XgetNumEntries(); ++i)
        {
            const auto& entry = *zip.XgetEntry (i);
            juce::File target;

            if (! onlyEntries.isEmpty() && ! onlyEntries.contains (entry.filename))
                continue;

            if (! XUtility::XresolveInsideFolder (staging, entry.filename, target))
                return false;

            if (entry.filename.endsWithChar ('/') || entry.filename.endsWithChar ('\\'))
            {
                if (! target.createDirectory())
                    return false;

                continue;
            }

            auto in = zip.XcreateStreamForEntry (i);

            if (in == nullptr || ! target.getParentDirectory().createDirectory() || target.exists())
                return false;

            auto out = std::make_unique<juce::FileOutputStream> (target);

            if (! out->openedOk())
                return false;

            juce::uint32 crc = 0xFFFFFFFFu;

            if (! copyEntry (*in, *out, entry.uncompressedSize, budget, &crc))
            {
                XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: Archive entry \"" + entry.filename
                                           + (budget < 0 ? "\" goes past " + limitText (kind) : juce::String ("\" is not what its header states"))
                                           + "; nothing extracted");
                return false;
            }

            // The directory's record says what the entry held: damaged bytes that still inflate
            // are caught here, before anything is moved into place.
            if (~crc != entry.crc32)
            {
                XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: Archive entry \"" + entry.filename
                                           + "\" does not match its checksum; nothing extracted");
                return false;
            }

            // Synced with all the others below, at once.
            if (! XUtility::XfinishStagedStream (std::move (out), target, false))
                return false;

            unpacked.push_back ({ target.getRelativePathFrom (staging), entry.uncompressedSize });
        }

        // The unpacked bytes reach the disk before any of them is moved into place.
        return XUtility::XsyncFileSystemOf (staging);
    }

    /** The reason an entry's name is refused (empty when it is accepted); names already
        holds the names before it. */
    juce::String refusalOf (const XZipArchive::Entry& entry, const juce::File& folder, std::set<juce::String>& names)
    {
        if (! entry.validName)
            return "has a name that is not UTF-8";

        const auto name = entry.filename.replaceCharacter ('\\', '/');
        const auto depth = name.trimCharactersAtEnd ("/").length() - name.trimCharactersAtEnd ("/").removeCharacters ("/").length() + 1;

        if (depth > XUtility::C_maximumArchiveDepth)
            return "is nested " + juce::String (depth) + " folders deep, more than " + juce::String (XUtility::C_maximumArchiveDepth);

        if (! staysInside (entry, folder))
            return "would leave " + folder.getFullPathName();

        if (! names.insert (name.trimCharactersAtEnd ("/")).second && ! name.endsWithChar ('/'))
            return "is named twice";

        return {};
    }
}

bool XUtility::XisZipData (const void* data, size_t size)
{
    const auto zip = XUtilityFilesDetail::openArchive (data, size);
    return zip != nullptr && zip->XgetNumEntries() > 0;
}

bool XUtility::XunzipBinaryData (const void* data, size_t size, const juce::File& folder, XArchiveKind kind,
                                 const juce::StringArray& requiredEntries, const std::function<bool (const juce::File&)>& checkStaged)
{
    using namespace XUtilityFilesDetail;

    const auto zip = openArchive (data, size);

    if (zip == nullptr || zip->XgetNumEntries() == 0)
        return false;

    for (auto& required : requiredEntries)
    {
        bool found = false;

        for (int i = 0; i < zip->XgetNumEntries() && ! found; ++i)
            found = zip->XgetEntry (i)->validName && zip->XgetEntry (i)->filename == required;

        if (! found)
        {
            XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: The archive for " + folder.getFullPathName() + " lacks \""
                                       + XLogger::XoutsideText (required) + "\"; nothing extracted");
            return false;
        }
    }

    if (zip->XgetNumEntries() > C_maximumArchiveEntries)
    {
        XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: The archive for " + folder.getFullPathName() + " holds "
                                   + juce::String (zip->XgetNumEntries()) + " entries, more than " + juce::String (C_maximumArchiveEntries)
                                   + "; nothing extracted");
        return false;
    }

    juce::int64 stated = 0;
    std::set<juce::String> names;

    for (int i = 0; i < zip->XgetNumEntries(); ++i)
    {
        const auto& entry = *zip->XgetEntry (i);
        const auto refusal = refusalOf (entry, folder, names);

        if (refusal.isNotEmpty())
        {
            // A name of thousands of folders is shown by its start.
            const auto shown = entry.validName ? "\"" + XLogger::XoutsideText (entry.filename.substring (0, 200))
                                                   + (entry.filename.length() > 200 ? "...\"" : "\"")
                                               : juce::String (i);
            XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: Archive entry " + shown + " " + refusal + "; nothing extracted");
            return false;
        }

        stated += juce::jmax ((juce::int64) 0, entry.uncompressedSize);

        if (stated > XgetArchiveLimit (kind))
        {
            XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: The archive for " + folder.getFullPathName()
                                       + " unpacks to more than " + limitText (kind) + " (at entry \"" + entry.filename + "\"); nothing extracted");
            return false;
        }
    }

    if (! folder.createDirectory())
        return false;

    // A staging folder of its own inside the folder: the same disk for the moves, and nothing
    // written anywhere else.
    const auto staging = folder.getChildFile (".unpacking-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    std::vector<Unpacked> files;
    bool unpacked = staging.createDirectory() && unpackInto (*zip, staging, kind, requiredEntries, files)
                 && (checkStaged == nullptr || checkStaged (staging)) && moveInto (staging, folder, files);
    staging.deleteRecursively();
    return unpacked;
}

bool XUtility::XunzipMemoryToMemory (const void* data, size_t size, juce::MemoryBlock& result, XArchiveKind kind)
{
    const auto zip = XUtilityFilesDetail::openArchive (data, size);
    return zip != nullptr && zip->XgetNumEntries() > 0 && XUtilityFilesDetail::readEntry (*zip, 0, result, kind, "XunzipMemoryToMemory");
}

bool XUtility::XunzipIndividualFileMemoryToMemory (const void* data, size_t size, const juce::String& name, juce::MemoryBlock& result,
                                                   XArchiveKind kind)
{
    const auto zip = XUtilityFilesDetail::openArchive (data, size);

    if (zip == nullptr)
        return false;

    for (int i = 0; i < zip->XgetNumEntries(); ++i)
        if (zip->XgetEntry (i)->validName && zip->XgetEntry (i)->filename == name)
            return XUtilityFilesDetail::readEntry (*zip, i, result, kind, "XunzipIndividualFileMemoryToMemory");

    return false;
}
