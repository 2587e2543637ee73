#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"
#include "gui/toolkit/XTreeItems.h"
#include "services/XDSPDesignInfo.h"
#include "services/XURLFileLoader.h"

class XVarnelDevice;

/** The design templates that fit one device, under "Blank Design": downloads the missing ones
    into the template cache, empties that cache, and imports the chosen template's design into
    the device. The screen holds the catalogue's records, so a reload of the catalogue leaves
    nothing dangling here. */
class XZidadidDesignTemplateSelectionScreen : public XURLFileLoaderListener,
                                              public XTreeItemListener,
                                              public juce::Component,
                                              public juce::Timer,
                                              public juce::Button::Listener,
                                              public juce::DragAndDropContainer
{
public:
    XZidadidDesignTemplateSelectionScreen();
    ~XZidadidDesignTemplateSelectionScreen() override;

    /** The loader's report, on its thread: handed to the message thread. */
    void XfileDownloadCompleted (juce::String localFileName, bool succeeded) override;

    void XtreeItemDoubleClicked (void*, int, void*) override {}
    void XtreeItemSelected (int row, void* payload) override;
    void XtreeDropped (int, void*) override {}

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;

    /** Lists the templates that fit the device (null: none), "Blank Design" selected. */
    void XloadScreen (XVarnelDevice* device);

    /** Imports the selected template's design into the device; nothing for "Blank Design".
        designImported tells afterwards whether a design went in. */
    void XacceptScreen();

    /** Removes the list and its parts from the screen (the records stay in the catalogue). */
    void XcleanupList();

    XVarnelDevice* device = nullptr;
    juce::Label headingLabel;
    juce::TextButton updateAllButton;
    juce::TextButton clearCacheButton;
    XURLFileLoader loader;
    juce::ImageComponent previewImage;
    juce::Label descriptionLabel;
    juce::TreeView tree;
    XTreeBranchItem* rootItem = nullptr;
    XTreeLeafItem* blankItem = nullptr;
    juce::ReferenceCountedArray<XDSPDesignDesc> designList;
    juce::Array<XTreeLeafItem*> designItems;
    juce::String selectedDesignFile;
    bool designImported = false;

private:
    /** A finished download, on the message thread: the cache files decide. */
    void xdownloadFinished (const juce::String& localFileName);

    /** Text, tooltip and colour of a template's item from its record. */
    static void xshowItemState (XTreeLeafItem& item, const XDSPDesignDesc& design);

    void xshowDesign (const XDSPDesignDesc* design);
    void xupdateAll();
    void xclearCache();

    /** The enabled states of the two buttons from the records. */
    void xupdateButtons();

    JUCE_DECLARE_NON_COPYABLE (XZidadidDesignTemplateSelectionScreen)
};

/** The dialog around the template screen, with "Ok". One exists, made on first use; it is shown
    through XModalDialog. */
class XZidadidDesignTemplateSelectionDialog : public XBaseDialog,
                                              public juce::Component,
                                              public juce::Button::Listener
{
public:
    ~XZidadidDesignTemplateSelectionDialog() override;

    static XZidadidDesignTemplateSelectionDialog* XgetInstance();
    static void XdeleteInstance();

    /** Lists the templates that fit the device (may be null). */
    void XloadDialogData (XVarnelDevice* device);

    /** The opening of every opener: the templates of the device listed, the listener registered
        (may be null), shown modal and resizable as "Select Design Template", Escape not closing
        it, ending with the opener's result type. */
    static void XopenForDevice (XVarnelDevice* device, XModalDialogResultListener* listener, int resultType);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton;

    static XZidadidDesignTemplateSelectionDialog* C_Singleton;
    static XZidadidDesignTemplateSelectionScreen* C_designScreen;
    static XScrollWindow* C_designScroll;

private:
    XZidadidDesignTemplateSelectionDialog();

    JUCE_DECLARE_NON_COPYABLE (XZidadidDesignTemplateSelectionDialog)
};
