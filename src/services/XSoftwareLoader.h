#pragma once

#include "services/XDownloadThread.h"

#include <juce_core/juce_core.h>

/** Told when the new release has been fetched and unpacked, or has failed. */
class XSoftwareLoaderListener
{
public:
    virtual ~XSoftwareLoaderListener() = default;
    virtual void XsoftwareDownloadCompleted (bool succeeded) = 0;
};

/** The download thread for the archive of a new release ("Software Loader Thread"): one
    request at a time, unpacked into the folder the new-software dialog chose. */
class XSoftwareLoader : public XDownloadThread<XSoftwareLoaderListener>
{
public:
    XSoftwareLoader();
    ~XSoftwareLoader() override;

    /** Accepts a request for the address unless one is pending; the destination is the
        new-software dialog's chosen folder. The second argument is not used. */
    bool XaddSoftwareToLoader (const juce::String& url, const juce::String& unused);

    void run() override;

    /** The folder the new-software dialog's chooser picked (the dialog's C_directoryName names
        this text): it lives here so that the loader needs nothing of the dialogs. */
    static juce::String C_destinationFolder;

private:
    bool pending = false;
    juce::String destinationFolder;
    juce::String downloadURL;

    JUCE_DECLARE_NON_COPYABLE (XSoftwareLoader)
};
