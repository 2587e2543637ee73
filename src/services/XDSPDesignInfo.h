#pragma once

#include <juce_graphics/juce_graphics.h>

/** One downloadable DSP design template. Shared: a reader that holds a pointer keeps the
    template alive across a reload of the catalogue. Once listed, its preview and its cache
    operations are used on the message thread; the load (at start-up, or on the version
    checker's thread) fills the preview of a template before it lists it. */
class XDSPDesignDesc : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPDesignDesc>;

    /** Loads the preview from imageFile, or the built-in placeholder when there is none. */
    void XloadImageDataFromFile();

    /** Deletes the downloaded design and image (never anything outside the template folder),
        unless a download of them is pending. */
    void XclearCacheFiles();

    /** Whether the template fits the model: an empty model fits every template. */
    bool XfitsModel (const juce::String& model) const;

    juce::String designName;
    juce::String designDescription;
    /** Full paths inside the template folder. */
    juce::String designFile;
    juce::String imageFile;
    juce::String downloadURL;
    juce::String supportedModels;
    bool cached = false;
    bool downloadPending = false;
    int listIndex = 0;
    bool imageFromFile = false;
    juce::Image image;
};

/** The design-template catalogue, read from "DSPTemplateList.xml" in the application data
    folder. One instance, held by the settings; its operations are static and act on it. */
class XDSPDesignInfo
{
public:
    XDSPDesignInfo();
    ~XDSPDesignInfo();

    /** Rebuilds the catalogue from the template list file. */
    static void XloadDesignListFromFile();

    /** Every template that fits the model, in catalogue order. */
    static void XgetAllDesignDescription (const juce::String& model, juce::ReferenceCountedArray<XDSPDesignDesc>& result);

    /** Whether at least one template fits the model. */
    static bool XhasDesignDescription (const juce::String& model);

    /** Empties the catalogue. */
    static void XcleanupList();

    static const char* const C_listFileName;
    static const char* const C_templateFolderName;
    static const char* const C_placeholderImage;

private:
    juce::CriticalSection lock;
    juce::ReferenceCountedArray<XDSPDesignDesc> designs;

    JUCE_DECLARE_NON_COPYABLE (XDSPDesignInfo)
};
