#include "model/panels/XPanelImageFiles.h"

#include "resources/XResourceLibrary.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <cstring>

bool XPanelImageFiles::XisSafeImageName (const juce::String& name)
{
    if (name.isEmpty() || juce::File::isAbsolutePath (name) || name.startsWithChar ('/') || name.startsWithChar ('\\')
        || name.startsWithChar ('~') || name.containsChar (':'))
        return false;

    juce::StringArray steps;
    steps.addTokens (name, "/\\", {});
    return ! steps.contains ("..");
}

bool XPanelImageFiles::XloadImageFile (const juce::File& file, const juce::String& shownName, juce::MemoryBlock& data, juce::String& error)
{
    if (shownName.isEmpty() || ! file.existsAsFile())
    {
        error = XLiteral::XgetLiteral (80) + shownName;
        return false;
    }

    const auto size = file.getSize();

    if (size > C_maximumImageSize)
    {
        error = XLiteral::XgetLiteral (81) + juce::String (size);
        return false;
    }

    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        error = XLiteral::XgetLiteral (82) + shownName;
        return false;
    }

    juce::MemoryBlock bytes;

    if (size > 0)
        in.readIntoMemoryBlock (bytes, (ssize_t) size);

    data = std::move (bytes);
    return true;
}

bool XPanelImageFiles::XloadImageFileByName (const juce::String& name, bool chosenByUser, juce::MemoryBlock& data, juce::String& error)
{
    if (! chosenByUser && ! XisSafeImageName (name))
    {
        if (name.isNotEmpty())
            XLogger::Xlog (XLOG_WARNING, "XPanelImageFiles::XloadImageFileByName: Picture name outside the picture folders refused: " + name);

        error = XLiteral::XgetLiteral (80) + name;
        return false;
    }

    const auto file = name.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (name);
    return XloadImageFile (file, name, data, error);
}

bool XPanelImageFiles::XloadImageByName (const juce::String& name, bool chosenByUser, juce::MemoryBlock& data, juce::String& error)
{
    if (name.isEmpty())
    {
        error = XLiteral::XgetLiteral (83);
        return false;
    }

    const auto settingsPath = XSystemSetting::C_Singleton.appDataFolder + "/" + name;

    if (XloadImageFileByName (name, chosenByUser, data, error))
        return true;

    if (XisSafeImageName (name) && juce::File::isAbsolutePath (settingsPath) && XloadImageFile (juce::File (settingsPath), settingsPath, data, error))
        return true;

    auto resource = XResourceLibrary::XgetNamedResource (XUtility::XconvertFileNameToResourceName (name));

    if (resource.isEmpty())
    {
        error = XLiteral::XgetLiteral (80) + settingsPath;
        return false;
    }

    data = std::move (resource);
    return true;
}

XPanelImageFiles::XPick XPanelImageFiles::XtakePickedImage (const juce::String& value, juce::String& name, juce::MemoryBlock& data)
{
    if (value.isEmpty() || ! juce::File::isAbsolutePath (value))
        return XPick::notPicked;

    const juce::File file (value);
    juce::MemoryBlock bytes;
    juce::String error;

    if (! XloadImageFile (file, file.getFileName(), bytes, error))
    {
        XLogger::Xlog (XLOG_WARNING, "XPanelImageFiles::XtakePickedImage: Picked picture not taken: " + error);
        XMessageBox::XshowWarningMessage (error);
        return XPick::refused;
    }

    name = file.getFileName();
    data = std::move (bytes);
    return XPick::taken;
}

bool XPanelImageFiles::XapplyImageRow (const juce::String& value, juce::String& name, juce::MemoryBlock& data, bool& reloadPending,
                                       bool& bytesGiven)
{
    switch (XtakePickedImage (value, name, data))
    {
        case XPick::refused:
            return false;

        case XPick::taken:
            reloadPending = false;
            bytesGiven = true;
            return true;

        case XPick::notPicked:
            break;
    }

    // The bytes the name loads are not the user's: a reload by name replaces them.
    name = value;
    reloadPending = true;
    bytesGiven = false;
    return true;
}

bool XPanelImageFiles::XwritesImageData (const juce::String& name, const juce::MemoryBlock& data, bool bytesGiven)
{
    if (data.isEmpty())
        return false;

    size_t size = 0;
    const auto* resource = XResourceLibrary::XgetResourceBytes (name, size);

    if (resource == nullptr)
        return true;

    return bytesGiven && ! (size == data.getSize() && std::memcmp (resource, data.getData(), size) == 0);
}
