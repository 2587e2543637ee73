/*
 * Decides which web pages get files, what those files are called and which folder they go in, and
 * writes text files through a staged write. A page name becomes a stem, the stem is tested by
 * XgetPageStemProblem, and both XcheckPageStems and XgetPageFiles build on that test. The first
 * reports refused pages to the user, the second lists the accepted ones, so their rules must stay
 * the same.
 */
#include "model/panels/XWebPanelFiles.h"

#include "model/panels/XControlPanelWebContainer.h"
#include "services/XInstanceHome.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

namespace XWebPanelFilesDetail
{
    constexpr int largestFileNameBytes = 255;
}

XStagedTextFile::XStagedTextFile (const juce::File& targetFile, bool ownerOnly)
    : target (targetFile), staged (targetFile, ownerOnly ? XStagedWrite::Secrecy::secret : XStagedWrite::Secrecy::plain)
{
}

bool XStagedTextFile::XwriteText (const juce::String& text)
{
    auto* stream = staged.Xstream();

    // The flag is never reset: after one failed write, later calls return false and XcommitFile
    // refuses. The null line ending argument leaves the text's line breaks as they are.
    if (stream == nullptr || ! stream->writeText (text, false, false, nullptr))
        failed = true;

    return ! failed;
}

bool XStagedTextFile::XcommitFile()
{
    if (failed || staged.Xstream() == nullptr)
        return false;

    const auto written = staged.Xcommit();

    if (! written)
        XLogger::Xlog (XLOG_ERROR, "XStagedTextFile::XcommitFile: " + written.XlogText());

    return written.ok;
}

//==============================================================================
juce::File XWebPanelFiles::XgetDeviceWebFolder (juce::uint16 componentID)
{
    // The first device of every project is component 1: each instance has its own pages.
    return XInstanceHome::XgetCompileFolder().getChildFile ("web").getChildFile (juce::String ((int) componentID));
}

juce::String XWebPanelFiles::XgetPageFileStem (const juce::String& pageName)
{
    // Two names can meet in one stem: "Main Hall" and "Main_Hall" both give "Main_Hall", which is
    // why stems, not names, are compared for duplicates.
    return pageName.replaceCharacter (' ', '_');
}

juce::String XWebPanelFiles::XgetPageStemProblem (const juce::String& stem)
{
    const juce::String unusable ("cannot be used as a file name.");

    // The leading dot test also covers "." and "..".
    if (stem.isEmpty() || stem.startsWithChar ('.') || stem.containsAnyOf ("/\\"))
        return unusable;

    for (auto c : stem)
        if (c < 0x20 || c == 0x7F)
            return unusable;

    if (stem.equalsIgnoreCase ("index"))
        return "would replace the home page (index.html).";

    // The limit counts UTF-8 bytes with ".html" included: 250 plain letters give 255 and pass,
    // while 126 letters of two bytes each give 257 and fail.
    if ((int) (stem + ".html").getNumBytesAsUTF8() > XWebPanelFilesDetail::largestFileNameBytes)
        return "has a name too long for a file name (at most " + juce::String (XWebPanelFilesDetail::largestFileNameBytes - 5) + " bytes).";

    return {};
}

bool XWebPanelFiles::XcheckPageStems (const juce::Array<XBaseObject*>& pages, QueltoResultStatus& status, juce::String& message)
{
    juce::StringArray stems;
    bool usable = true;

    for (auto* object : pages)
    {
        auto* page = dynamic_cast<XControlPanelWebContainer*> (object);

        if (page == nullptr)
            continue;

        const auto stem = XgetPageFileStem (page->name);
        const auto problem = stems.contains (stem) ? juce::String ("has the same file name as another web page.") : XgetPageStemProblem (stem);

        if (problem.isNotEmpty())
        {
            // The loop goes on after a refusal, so one run names every refused page.
            XraiseStatus (status, QUELTO_RESULT_ERROR);
            message << "\nWeb page \"" << page->name << "\" " << problem;
            usable = false;
        }

        // Refused stems are kept too: a second page named "index" is reported as a duplicate, not
        // as the home page.
        stems.add (stem);
    }

    return usable;
}

std::vector<XWebPanelFiles::XPageFile> XWebPanelFiles::XgetPageFiles (const juce::Array<XBaseObject*>& pages)
{
    std::vector<XPageFile> files;
    juce::StringArray stems;

    for (auto* object : pages)
    {
        auto* page = dynamic_cast<XControlPanelWebContainer*> (object);

        if (page == nullptr)
            continue;

        const auto stem = XgetPageFileStem (page->name);

        // The index is the count of pages accepted so far, so a refused page leaves no gap:
        // accepted, refused, accepted gives 0 and 1.
        if (XisUsablePageStem (stem) && ! stems.contains (stem))
            files.push_back ({ page, stem, (int) files.size() });

        stems.add (stem);
    }

    return files;
}

bool XWebPanelFiles::XprepareFolder (const juce::File& folder)
{
    // An existing folder is left as it is, with its contents.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        XLogger::Xlog (XLOG_ERROR, "XWebPanelFiles::XprepareFolder: Cannot create folder " + folder.getFullPathName());
        return false;
    }

    return folder.isDirectory();
}
