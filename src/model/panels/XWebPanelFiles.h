#pragma once

#include "model/devices/QueltoDevice.h"
#include "services/XStagedWrite.h"

class XControlPanelWebContainer;

/** A text file written through the staged write (XStagedWrite): it replaces the file in one
    rename only when every byte was written; otherwise the old file stays and the staging file
    is deleted. With ownerOnly (files that hold passwords) only the user may read it, from its
    first byte. */
class XStagedTextFile
{
public:
    explicit XStagedTextFile (const juce::File& target, bool ownerOnly = false);

    /** The stream to write to; null when the staging file could not be made. */
    juce::FileOutputStream* XgetStream() { return staged.Xstream(); }

    /** Writes UTF-8 text; false once a write failed. */
    bool XwriteText (const juce::String& text);

    /** Syncs the staging file and moves it onto the target; false (target untouched) when a
        write failed or the move did not happen. */
    bool XcommitFile();

    const juce::File& XgetTarget() const noexcept { return target; }

private:
    juce::File target;
    XStagedWrite staged;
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

    /** Why a stem cannot name a page file of the web folder, or empty when it can. It cannot
        when it is empty, holds "/", "\" or a control character, starts with ".", is "index"
        (the home page's file, in any case) or makes a file name longer than 255 bytes. */
    static juce::String XgetPageStemProblem (const juce::String& stem);
    static bool XisUsablePageStem (const juce::String& stem) { return XgetPageStemProblem (stem).isEmpty(); }

    /** Checks the stems of the web pages among the objects: a stem that cannot name a file, or
        that another page already has, refuses that page with status 2 and a line naming it.
        True when every page can be written. */
    static bool XcheckPageStems (const juce::Array<XBaseObject*>& pages, QueltoResultStatus& status, juce::String& message);

    /** A web page as its files are named: the page, its file stem and its number among the
        pages that get files (the number of its object-list script). */
    struct XPageFile
    {
        XControlPanelWebContainer* page;
        juce::String stem;
        int index;
    };

    /** The web pages among the objects that get files, in order: those whose stem is usable
        and not taken by an earlier page. The compile writes exactly these and a push lists
        exactly these, so a push never names a file outside the web folder. */
    static std::vector<XPageFile> XgetPageFiles (const juce::Array<XBaseObject*>& pages);

    /** Makes the folder (and its parents); false when it is not a folder afterwards. */
    static bool XprepareFolder (const juce::File& folder);
};
