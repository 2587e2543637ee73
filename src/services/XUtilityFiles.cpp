#include "services/XUtility.h"

#include "services/XLogger.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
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

bool XUtility::XwriteFileSynced (const juce::File& file, const void* data, size_t size)
{
    if (! file.getParentDirectory().isDirectory() || (file.exists() && ! file.deleteFile()))
        return false;

    // juce::FileOutputStream::flush() syncs the file on POSIX systems.
    juce::FileOutputStream stream (file);

    if (! stream.openedOk() || (size > 0 && ! stream.write (data, size)))
        return false;

    stream.flush();
    return stream.getStatus().wasOk();
}

bool XUtility::XreplaceFileWithData (const juce::File& target, const void* data, size_t size)
{
    const auto staging = target.getSiblingFile ("temp_" + target.getFileName());

    // Without its folder nothing can be staged (and the framework's writer would assert).
    if (! target.getParentDirectory().isDirectory())
        return false;

    if (data != nullptr && size > 0 && XwriteFileSynced (staging, data, size) && XreplaceFile (staging, target))
        return true;

    staging.deleteFile();
    return false;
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
    std::unique_ptr<juce::ZipFile> openArchive (const void* data, size_t size, juce::MemoryInputStream& stream)
    {
        if (data == nullptr || size == 0)
            return {};

        return std::make_unique<juce::ZipFile> (stream);
    }

    /** Whether an entry's stored name stays inside the folder it is extracted into. */
    bool staysInside (const juce::ZipFile::ZipEntry& entry, const juce::File& folder)
    {
        juce::File target;
        return ! entry.isSymbolicLink && XUtility::XresolveInsideFolder (folder, entry.filename, target);
    }

    bool readEntry (juce::ZipFile& zip, int index, juce::MemoryBlock& result)
    {
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

        if (in == nullptr)
            return false;

        const auto length = zip.getEntry (index)->uncompressedSize;

        if (length <= 0)
            return false;

        // The archive's stated length only confirms what arrived: a crafted header must not
        // decide how much is allocated.
        juce::MemoryOutputStream content;
        char chunk[65536];

        while ((juce::int64) content.getDataSize() < length)
        {
            const auto wanted = (int) juce::jmin ((juce::int64) sizeof (chunk), length - (juce::int64) content.getDataSize());
            const auto got = in->read (chunk, wanted);

            if (got <= 0)
                return false;

            content.write (chunk, (size_t) got);
        }

        if ((juce::int64) result.getSize() < length)
            result.setSize ((size_t) length, false);

        result.copyFrom (content.getData(), 0, content.getDataSize());
        return true;
    }
}

bool XUtility::XisZipData (const void* data, size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    const auto zip = XUtilityFilesDetail::openArchive (data, size, stream);
    return zip != nullptr && zip->getNumEntries() > 0;
}

bool XUtility::XunzipBinaryData (const void* data, size_t size, const juce::File& folder)
{
    juce::MemoryInputStream stream (data, size, false);
    const auto zip = XUtilityFilesDetail::openArchive (data, size, stream);

    if (zip == nullptr || zip->getNumEntries() == 0)
        return false;

    for (int i = 0; i < zip->getNumEntries(); ++i)
    {
        if (! XUtility::XhasValidZipEntryName (*zip->getEntry (i)))
        {
            XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: Archive entry " + juce::String (i)
                                       + " has a name that is not UTF-8; nothing extracted");
            return false;
        }

        if (! XUtilityFilesDetail::staysInside (*zip->getEntry (i), folder))
        {
            XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: Archive entry \"" + zip->getEntry (i)->filename
                                       + "\" would leave " + folder.getFullPathName() + "; nothing extracted");
            return false;
        }
    }

    if (! folder.createDirectory())
        return false;

    const auto result = zip->uncompressTo (folder, true);

    if (result.failed())
        XLogger::Xlog (XLOG_ERROR, "XUtility->XunzipBinaryData: " + result.getErrorMessage());

    return result.wasOk();
}

bool XUtility::XhasValidZipEntryName (const juce::ZipFile::ZipEntry& entry)
{
    // The stored bytes end at their terminator however malformed they are.
    const auto* raw = entry.filename.toRawUTF8();
    return XisValidUTF8 (raw, std::strlen (raw));
}

bool XUtility::XunzipMemoryToMemory (const void* data, size_t size, juce::MemoryBlock& result)
{
    juce::MemoryInputStream stream (data, size, false);
    const auto zip = XUtilityFilesDetail::openArchive (data, size, stream);
    return zip != nullptr && zip->getNumEntries() > 0 && XUtilityFilesDetail::readEntry (*zip, 0, result);
}

bool XUtility::XunzipIndividualFileMemoryToMemory (const void* data, size_t size, const juce::String& name, juce::MemoryBlock& result)
{
    juce::MemoryInputStream stream (data, size, false);
    const auto zip = XUtilityFilesDetail::openArchive (data, size, stream);

    if (zip == nullptr)
        return false;

    for (int i = 0; i < zip->getNumEntries(); ++i)
        if (XUtility::XhasValidZipEntryName (*zip->getEntry (i)) && zip->getEntry (i)->filename == name)
            return XUtilityFilesDetail::readEntry (*zip, i, result);

    return false;
}
