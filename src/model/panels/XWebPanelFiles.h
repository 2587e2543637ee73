#pragma once

#include "model/devices/QueltoDevice.h"

/** A text file written through a scratch file beside it (a name unique to this use) that
    replaces the file in one rename only when every byte was written; otherwise the old file
    stays and the scratch file is deleted. */
class XStagedTextFile
{
public:
    explicit XStagedTextFile (const juce::File& target);
    ~XStagedTextFile();

    /** The stream to write to; null when the scratch file could not be opened. */
    juce::FileOutputStream* XgetStream() noexcept { return stream.get(); }

    /** Writes UTF-8 text; false once a write failed. */
    bool XwriteText (const juce::String& text);

    /** Closes the scratch file and moves it onto the target; false (target untouched) when a
        write failed or the move did not happen. */
    bool XcommitFile();

    const juce::File& XgetTarget() const noexcept { return target; }

private:
    juce::File target;
    juce::TemporaryFile scratch;
    std::unique_ptr<juce::FileOutputStream> stream;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (XStagedTextFile)
};

/** Where a web-serving device's compile writes its files, and the page file names it gives its
    web pages. Every device writes into a folder of its own, so that the compile of one device
    cannot replace what another device's push sends. */
class XWebPanelFiles
{
public:
    /** The device's web folder: the settings folder, "web", then the device's component ID. */
    static juce::File XgetDeviceWebFolder (juce::uint16 componentID);

    /** The page file name of a web page without ".html": its name with every blank made an
        underscore. */
    static juce::String XgetPageFileStem (const juce::String& pageName);

    /** Whether a stem can name a file of the web folder: not empty, no "/", "\" or control
        character, not starting with ".". */
    static bool XisUsablePageStem (const juce::String& stem);

    /** Checks the stems of the web pages among the objects: a stem that cannot name a file, or
        that another page already has, refuses that page with status 2 and a line naming it.
        True when every page can be written. */
    static bool XcheckPageStems (const juce::Array<XBaseObject*>& pages, QueltoResultStatus& status, juce::String& message);

    /** Makes the folder (and its parents); false when it is not a folder afterwards. */
    static bool XprepareFolder (const juce::File& folder);
};
