/*
 * Builds the list of design templates from an XML file in the application data folder and answers
 * which of them fit a model. A load empties the catalogue, reads the file, checks that both paths
 * of a template stay inside the template folder, fills its preview and swaps the finished list in.
 * The catalogue lives in the settings singleton, guarded by its own lock. Readers get counted
 * pointers, so a template they hold outlives the next load.
 */
#include "services/XDSPDesignInfo.h"

#include "resources/XResourceLibrary.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const char* const XDSPDesignInfo::C_listFileName = "DSPTemplateList.xml";
const char* const XDSPDesignInfo::C_templateFolderName = "DSPDesignTemplate";
const char* const XDSPDesignInfo::C_placeholderImage = "TemplateNotLoaded.png";

XDSPDesignInfo::XDSPDesignInfo() = default;

XDSPDesignInfo::~XDSPDesignInfo() = default;

namespace XDSPDesignInfoDetail
{
    juce::File templateFolder()
    {
        return juce::File (XSystemSetting::C_Singleton.appDataFolder + "/" + XDSPDesignInfo::C_templateFolderName);
    }

    // The absolute-path test comes first because templateFolder builds its juce::File from that
    // same setting. isAChildOf accepts files at any depth but not the folder itself.
    bool isInsideTemplateFolder (const juce::File& file)
    {
        return juce::File::isAbsolutePath (XSystemSetting::C_Singleton.appDataFolder) && file.isAChildOf (templateFolder());
    }
}

//==============================================================================
void XDSPDesignDesc::XloadImageDataFromFile()
{
    // Set once the file's bytes were read. The placeholder leaves it false, so a later call looks
    // for the file again, for instance after a download.
    if (imageFromFile)
        return;

    const juce::File file (juce::File::isAbsolutePath (imageFile) ? juce::File (imageFile) : juce::File());
    juce::MemoryBlock bytes;

    if (file.existsAsFile() && file.loadFileAsData (bytes))
    {
        image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        imageFromFile = true;
        return;
    }

    const auto placeholder = XResourceLibrary::XgetResource (XDSPDesignInfo::C_placeholderImage);
    image = juce::ImageFileFormat::loadFrom (placeholder.getData(), placeholder.getSize());
    imageFromFile = false;
}

void XDSPDesignDesc::XclearCacheFiles()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (downloadPending)
        return;

    // Only files inside the template folder are ever deleted.
    for (const auto& path : { designFile, imageFile })
    {
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File file (path);

        if (file.existsAsFile() && XDSPDesignInfoDetail::isInsideTemplateFolder (file))
            file.deleteFile();
    }

    // With these reset, the next XloadImageDataFromFile looks for the file again instead of
    // returning early.
    cached = false;
    imageFromFile = false;
    image = {};
}

bool XDSPDesignDesc::XfitsModel (const juce::String& model) const
{
    // The brackets keep one model from matching a longer one: A4 is looked for as (A4), which is
    // not found in (A48).
    return model.isEmpty() || supportedModels.contains ("(" + model + ")");
}

//==============================================================================
void XDSPDesignInfo::XcleanupList()
{
    auto& c = XSystemSetting::C_Singleton.designCatalogue;
    // Declared before the lock, so destroyed after it: the old templates are freed once this lock
    // is let go, though a caller such as XloadDesignListFromFile may still hold it.
    juce::ReferenceCountedArray<XDSPDesignDesc> old;
    const juce::ScopedLock sl (c.lock);
    c.designs.swapWith (old);
}

void XDSPDesignInfo::XloadDesignListFromFile()
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    auto& c = XSystemSetting::C_Singleton.designCatalogue;
    const juce::String appFolder = XSystemSetting::C_Singleton.appDataFolder;
    const auto folder = XDSPDesignInfoDetail::templateFolder();

    // Held until the new list is in place, so readers wait and do not see the emptied catalogue in
    // between. The same thread may take a juce::CriticalSection again, which XcleanupList relies
    // on.
    const juce::ScopedLock sl (c.lock);
    XcleanupList();

    const auto root = juce::File::isAbsolutePath (appFolder) ? XXMLUtility::XreadXMLFile (juce::File (appFolder + "/" + C_listFileName)) : nullptr;

    // After this return the catalogue stays empty and designListVersion keeps its earlier value.
    if (root == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPDesignInfo::XloadDesignListFromFile: File not found");
        return;
    }

    juce::ReferenceCountedArray<XDSPDesignDesc> loaded;
    int index = 0;

    for (auto* list = root->getFirstChildElement(); list != nullptr; list = list->getNextElement())
    {
        if (! XXMLUtility::XtagIs (list, "DESIGN_LIST"))
            continue;

        XSystemSetting::C_Singleton.designListVersion = list->getStringAttribute ("DESIGN_TEMPLATE_VERSION");

        for (auto* design = list->getFirstChildElement(); design != nullptr; design = design->getNextElement())
        {
            if (! XXMLUtility::XtagIs (design, "DESIGN"))
                continue;

            // Counted before the path checks, so a skipped template leaves a gap: if the second of
            // three is skipped, the others get listIndex 0 and 2. The count runs on across
            // DESIGN_LIST elements.
            const auto position = index++;
            juce::File designFile, imageFile;

            if (! XUtility::XresolveInsideFolder (folder, design->getStringAttribute ("DESIGN_CACHE_LOCATION"), designFile)
                || ! XUtility::XresolveInsideFolder (folder, design->getStringAttribute ("IMAGE_CACHE_LOCATION"), imageFile))
            {
                XLogger::Xlog (XLOG_ERROR, "XDSPDesignInfo->XloadDesignListFromFile: Template \"" + design->getStringAttribute ("NAME")
                                           + "\" names a file outside the template folder; skipped");
                continue;
            }

            XDSPDesignDesc::Ptr desc (new XDSPDesignDesc());
            desc->designName = design->getStringAttribute ("NAME");
            desc->designDescription = design->getStringAttribute ("DESC");
            desc->downloadURL = design->getStringAttribute ("DESIGN_DOWNLOAD_URL");
            desc->supportedModels = design->getStringAttribute ("SUPPORTED_MODEL");
            desc->designFile = designFile.getFullPathName();
            desc->imageFile = imageFile.getFullPathName();
            desc->cached = designFile.existsAsFile() && imageFile.existsAsFile();
            desc->XloadImageDataFromFile();
            desc->listIndex = position;
            loaded.add (desc);
        }
    }

    c.designs.swapWith (loaded);
}

void XDSPDesignInfo::XgetAllDesignDescription (const juce::String& model, juce::ReferenceCountedArray<XDSPDesignDesc>& result)
{
    auto& c = XSystemSetting::C_Singleton.designCatalogue;
    result.clear();
    const juce::ScopedLock sl (c.lock);

    for (auto* design : c.designs)
        if (design->XfitsModel (model))
            result.add (design);
}

bool XDSPDesignInfo::XhasDesignDescription (const juce::String& model)
{
    auto& c = XSystemSetting::C_Singleton.designCatalogue;
    const juce::ScopedLock sl (c.lock);

    // The first fit is enough; an empty model gives true as soon as the catalogue holds one
    // template.
    for (auto* design : c.designs)
        if (design->XfitsModel (model))
            return true;

    return false;
}
