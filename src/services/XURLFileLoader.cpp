#include "services/XURLFileLoader.h"

#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XURLFetcher.h"
#include "services/XUtility.h"

XURLFileLoader::XURLFileLoader() : XDownloadThread ("URL Loader Thread") {}

XURLFileLoader::~XURLFileLoader()
{
    {
        const juce::ScopedLock sl (lock);
        queue.clear();
    }

    xshutDown();
}

bool XURLFileLoader::XaddFileToLoader (const juce::String& localFileName, const juce::String& unzipFolder,
                                       const juce::String& url, bool unzip, XArchiveKind kind, XArchiveCheck check)
{
    const juce::ScopedLock sl (lock);

    if (queue.contains (localFileName))
        return false;

    queue.set (localFileName, { localFileName, unzipFolder, url, unzip, kind, std::move (check) });
    return true;
}

bool XURLFileLoader::XisLoading (const juce::String& localFileName) const
{
    const juce::ScopedLock sl (lock);
    return queue.contains (localFileName) || (fetching.isNotEmpty() && fetching == localFileName);
}

void XURLFileLoader::run()
{
    const XCLocaleScope cLocale;

    for (;;)
    {
        Entry entry;

        {
            const juce::ScopedLock sl (lock);
            juce::HashMap<juce::String, Entry>::Iterator first (queue);

            if (! first.next())
            {
                finishing = true;
                return;
            }

            entry = first.getValue();
            queue.remove (first.getKey());
            fetching = entry.localFileName;
        }

        const auto succeeded = xdownload (entry);
        xcallListeners ([&] (XURLFileLoaderListener& l) { l.XfileDownloadCompleted (entry.localFileName, succeeded); });

        {
            const juce::ScopedLock sl (lock);
            fetching.clear();
        }

        wait (pauseMs);
    }
}

bool XURLFileLoader::xdownload (const Entry& entry)
{
    if (! entry.url.startsWithIgnoreCase ("https://"))
    {
        XLogger::Xlog (XLOG_ERROR, "XURLFileLoader->xdownload: " + entry.localFileName + " not fetched, its address is not an https address: "
                                   + XLogger::XoutsideText (entry.url));
        return false;
    }

    juce::MemoryBlock body;

    if (! XURLFetcher::XfetchURL (juce::URL (entry.url), body, nullptr, (size_t) XUtility::XgetArchiveLimit (entry.kind)) || body.getSize() == 0)
        return false;

    const auto isZip = XUtility::XisZipData (body.getData(), body.getSize());

    if (entry.unzip)
        return isZip && juce::File::isAbsolutePath (entry.unzipFolder)
            && XUtility::XunzipBinaryData (body.getData(), body.getSize(), juce::File (entry.unzipFolder), entry.kind,
                                         entry.check.requiredEntries, entry.check.checkStaged);

    if (! juce::File::isAbsolutePath (entry.localFileName))
        return false;

    const juce::File target (entry.localFileName);

    if (target.getFileExtension().equalsIgnoreCase (".zip") && ! isZip)
        return false;

    // The old file stays until the new one is whole.
    target.getParentDirectory().createDirectory();
    return XUtility::XreplaceFileWithData (target, body.getData(), body.getSize());
}
