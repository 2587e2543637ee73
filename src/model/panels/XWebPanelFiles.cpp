#include "model/panels/XWebPanelFiles.h"

#include "model/panels/XControlPanelWebContainer.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

XStagedTextFile::XStagedTextFile (const juce::File& targetFile)
    : target (targetFile), scratch (targetFile, juce::TemporaryFile::useHiddenFile)
{
    stream = std::make_unique<juce::FileOutputStream> (scratch.getFile(), 32768);

    if (stream->failedToOpen())
        stream.reset();
}

XStagedTextFile::~XStagedTextFile()
{
    stream.reset();
    scratch.deleteTemporaryFile();
}

bool XStagedTextFile::XwriteText (const juce::String& text)
{
    if (stream == nullptr || ! stream->writeText (text, false, false, nullptr))
        failed = true;

    return ! failed;
}

bool XStagedTextFile::XcommitFile()
{
    if (stream == nullptr)
        return false;

    stream->flush();
    const bool written = ! failed && stream->getStatus().wasOk();
    stream.reset();

    return written && XUtility::XreplaceFile (scratch.getFile(), target);
}

//==============================================================================
juce::File XWebPanelFiles::XgetDeviceWebFolder (juce::uint16 componentID)
{
    return juce::File (XSystemSetting::C_Singleton.appDataFolder).getChildFile ("web").getChildFile (juce::String ((int) componentID));
}

juce::String XWebPanelFiles::XgetPageFileStem (const juce::String& pageName)
{
    return pageName.replaceCharacter (' ', '_');
}

bool XWebPanelFiles::XisUsablePageStem (const juce::String& stem)
{
    if (stem.isEmpty() || stem.startsWithChar ('.') || stem.containsAnyOf ("/\\"))
        return false;

    for (auto c : stem)
        if (c < 0x20 || c == 0x7F)
            return false;

    return true;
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
        const bool taken = stems.contains (stem);

        if (! XisUsablePageStem (stem) || taken)
        {
            XraiseStatus (status, QUELTO_RESULT_ERROR);
            message << "\nWeb page \"" << page->name << "\" "
                    << (taken ? "has the same file name as another web page." : "cannot be used as a file name.");
            usable = false;
        }

        stems.add (stem);
    }

    return usable;
}

bool XWebPanelFiles::XprepareFolder (const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        XLogger::Xlog (XLOG_ERROR, "XWebPanelFiles::XprepareFolder: Cannot create folder " + folder.getFullPathName());
        return false;
    }

    return folder.isDirectory();
}
