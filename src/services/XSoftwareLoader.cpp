#include "services/XSoftwareLoader.h"

#include "services/XCLocale.h"
#include "services/XURLFetcher.h"
#include "services/XUtility.h"

juce::String XSoftwareLoader::C_destinationFolder;

XSoftwareLoader::XSoftwareLoader() : XDownloadThread ("Software Loader Thread") {}

XSoftwareLoader::~XSoftwareLoader()
{
    xshutDown();
}

bool XSoftwareLoader::XaddSoftwareToLoader (const juce::String& url, const juce::String&)
{
    const juce::ScopedLock sl (lock);

    if (pending)
        return false;

    pending = true;
    downloadURL = url;
    destinationFolder = C_destinationFolder;
    return true;
}

void XSoftwareLoader::run()
{
    const XCLocaleScope cLocale;

    for (;;)
    {
        juce::String url, folder;

        {
            const juce::ScopedLock sl (lock);

            if (! pending)
            {
                finishing = true;
                return;
            }

            url = downloadURL;
            folder = destinationFolder;
        }

        // The program's own installer: fetched only from a server that proves who it is.
        juce::MemoryBlock body;
        const auto succeeded = url.startsWithIgnoreCase ("https://")
                            && XURLFetcher::XfetchURL (juce::URL (url), body, nullptr, (size_t) XUtility::XgetArchiveLimit (XArchiveKind::software))
                            && body.getSize() > 0
                            && XUtility::XisZipData (body.getData(), body.getSize())
                            && juce::File::isAbsolutePath (folder)
                            && XUtility::XunzipBinaryData (body.getData(), body.getSize(), juce::File (folder), XArchiveKind::software);
        body.reset();
        xcallListeners ([succeeded] (XSoftwareLoaderListener& l) { l.XsoftwareDownloadCompleted (succeeded); });

        {
            const juce::ScopedLock sl (lock);
            pending = false;
        }

        wait (pauseMs);
    }
}
