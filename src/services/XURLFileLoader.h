#pragma once

#include "services/XArchiveKind.h"
#include "services/XDownloadThread.h"

#include <juce_core/juce_core.h>

#include <functional>

/** Told of each finished download of a URL file loader, on the loader's thread. */
class XURLFileLoaderListener
{
public:
    virtual ~XURLFileLoaderListener() = default;

    /** The local file name of the finished entry and whether it was fetched and stored. */
    virtual void XfileDownloadCompleted (juce::String localFileName, bool succeeded) = 0;
};

/** What an archive must hold before anything of it is moved into place: the entries it must
    have (then only those are taken) and a look at the unpacked files in their staging folder
    (false refuses them). */
struct XArchiveCheck
{
    /** Requires the entry that unpacks into the folder as the file (its path below the folder,
        with forward slashes). */
    void XrequireFile (const juce::String& file, const juce::String& folder)
    {
        requiredEntries.add (juce::File (file).getRelativePathFrom (juce::File (folder)).replaceCharacter ('\\', '/'));
    }

    juce::StringArray requiredEntries;
    std::function<bool (const juce::File& staging)> checkStaged;
};

/** A download thread with its own queue ("URL Loader Thread"). A plain entry is stored as
    its local file (through a staging file, so a failed download keeps the old file); a zip
    entry is unpacked into its folder. What it fetches is installed or run (drivers, firmware,
    templates, help), so only https addresses are fetched, and each entry is held to the size
    limit of its archive kind. Users queue entries, then call XstartLoader(). */
class XURLFileLoader : public XDownloadThread<XURLFileLoaderListener>
{
public:
    XURLFileLoader();
    ~XURLFileLoader() override;

    /** Queues a file: local file name, unzip folder, address, whether it is a zip archive,
        what kind of archive it is (its size limit) and what the archive must hold. False when
        the same local file name is already queued and not yet taken. */
    bool XaddFileToLoader (const juce::String& localFileName, const juce::String& unzipFolder,
                           const juce::String& url, bool unzip, XArchiveKind kind = XArchiveKind::designTemplate,
                           XArchiveCheck check = {});

    void run() override;

    /** Whether a download of that local file name is queued or being fetched now (its report
        not yet made). Any thread. */
    bool XisLoading (const juce::String& localFileName) const;

private:
    struct Entry
    {
        juce::String localFileName, unzipFolder, url;
        bool unzip = false;
        XArchiveKind kind = XArchiveKind::designTemplate;
        XArchiveCheck check;
    };

    bool xdownload (const Entry& entry);

    /** Queued entries by local file name. */
    juce::HashMap<juce::String, Entry> queue { 101 };

    /** The local file name of the entry being fetched, until its listeners were told. */
    juce::String fetching;

    JUCE_DECLARE_NON_COPYABLE (XURLFileLoader)
};
