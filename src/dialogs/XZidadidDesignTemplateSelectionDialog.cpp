#include "dialogs/XZidadidDesignTemplateSelectionDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

namespace DesignTemplateText
{
    constexpr int selectTooltip = 199, notLoadedTooltip = 200, headingStart = 416, headingEnd = 417;
    constexpr XLabelTextID title = 854;

    const char* const blankDesign = "Blank Design";
    const char* const blankDescription = "Blank Design - User can design from scratch.";
    const char* const notDownloaded = " (Design Not Downloaded Yet)";
    const char* const clearQuestion = "Are you sure you want to clear all DSP design template cache files so that you can reload those "
                                      "cache files from web site?";
    const char* const badSignature = "Selected application design does not have proper signature.\n"
                                     "It cannot be imported into non Drag & Drop devices.";
}

XZidadidDesignTemplateSelectionDialog* XZidadidDesignTemplateSelectionDialog::C_Singleton = nullptr;
XZidadidDesignTemplateSelectionScreen* XZidadidDesignTemplateSelectionDialog::C_designScreen = nullptr;
XScrollWindow* XZidadidDesignTemplateSelectionDialog::C_designScroll = nullptr;

//==============================================================================
XZidadidDesignTemplateSelectionScreen::XZidadidDesignTemplateSelectionScreen()
{
    headingLabel.setFont (XLookAndFeel::C_fontSizeLarge);
    headingLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    headingLabel.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (headingLabel);

    descriptionLabel.setFont (XLookAndFeel::C_fontSizeMedium);
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    descriptionLabel.setJustificationType (juce::Justification::topLeft);

    updateAllButton.setButtonText ("Update All Design Templates");
    updateAllButton.setTooltip ("Download all design templates that has not been downloaded yet from Web site");
    clearCacheButton.setButtonText ("Clear All Design Template Cache");
    clearCacheButton.setTooltip ("Clear all previously cached design template files so that user can reload the design template from web site.");

    for (auto* button : { &updateAllButton, &clearCacheButton })
        button->addListener (this);

    // The list is one level deep under a hidden root.
    rootItem = new XTreeBranchItem();
    tree.setRootItem (rootItem);
    tree.setRootItemVisible (false);
    rootItem->setOpen (true);

    previewImage.setImagePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    loader.XaddDownloadListener (this);
    setSize (700, 250);
}

XZidadidDesignTemplateSelectionScreen::~XZidadidDesignTemplateSelectionScreen()
{
    // Once removed, the loader neither calls nor is calling this screen.
    loader.XremoveDownloadListener (this);
    stopTimer();
    XcleanupList();
    tree.setRootItem (nullptr);
    delete rootItem;
    rootItem = nullptr;
}

void XZidadidDesignTemplateSelectionScreen::XcleanupList()
{
    removeChildComponent (&updateAllButton);
    removeChildComponent (&clearCacheButton);
    removeChildComponent (&tree);
    removeChildComponent (&descriptionLabel);
    removeChildComponent (&previewImage);

    designItems.clear();

    if (rootItem != nullptr)
        rootItem->clearSubItems();

    designList.clear();
    blankItem = nullptr;
}

void XZidadidDesignTemplateSelectionScreen::XloadScreen (XVarnelDevice* newDevice)
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace DesignTemplateText;

    device = newDevice;
    designImported = false;
    headingLabel.setText (XLiteral::XgetLiteral (headingStart) + (device != nullptr ? device->name : juce::String())
                              + XLiteral::XgetLiteral (headingEnd),
                          juce::dontSendNotification);

    // Every opening starts with nothing selected: a template chosen for another device is
    // never imported into this one.
    XcleanupList();
    selectedDesignFile.clear();

    if (device == nullptr || ! XDSPDesignInfo::XhasDesignDescription (device->XgetDeviceModel()))
        return;

    XDSPDesignInfo::XgetAllDesignDescription (device->XgetDeviceModel(), designList);
    addAndMakeVisible (tree);
    addAndMakeVisible (previewImage);
    addAndMakeVisible (descriptionLabel);

    blankItem = new XTreeLeafItem();
    blankItem->name = blankDesign;
    blankItem->tooltipRow = selectTooltip;
    blankItem->draggable = true;
    blankItem->draggableColour = XGUIConstant::C_objectSelectionTextColour;
    blankItem->notDraggableColour = XGUIConstant::C_objectSelectionTextDisabledColour;
    blankItem->listeners.add (this);
    rootItem->addSubItem (blankItem);

    for (auto* design : designList)
    {
        auto* item = new XTreeLeafItem();
        item->payload = design;
        item->draggableColour = XGUIConstant::C_objectSelectionTextColour;
        item->notDraggableColour = juce::Colours::red;
        xshowItemState (*item, *design);
        item->listeners.add (this);
        rootItem->addSubItem (item);
        designItems.add (item);
    }

    blankItem->setSelected (true, true);
    xupdateButtons();
    addAndMakeVisible (updateAllButton);
    addAndMakeVisible (clearCacheButton);
    setSize (getWidth(), 250);
    resized();
}

void XZidadidDesignTemplateSelectionScreen::xshowItemState (XTreeLeafItem& item, const XDSPDesignDesc& design)
{
    using namespace DesignTemplateText;

    item.name = design.cached ? design.designName : design.designName + notDownloaded;
    item.tooltipRow = design.cached ? selectTooltip : notLoadedTooltip;
    item.draggable = design.cached;
    item.dragKind = 0;
    item.repaintItem();
}

void XZidadidDesignTemplateSelectionScreen::xupdateButtons()
{
    bool anyDownloaded = false, anyMissing = false;

    for (auto* design : designList)
    {
        anyDownloaded = anyDownloaded || design->cached;
        anyMissing = anyMissing || ! design->cached;
    }

    updateAllButton.setEnabled (anyMissing);
    clearCacheButton.setEnabled (anyDownloaded);
}

void XZidadidDesignTemplateSelectionScreen::xshowDesign (const XDSPDesignDesc* design)
{
    if (design == nullptr)
    {
        descriptionLabel.setText (DesignTemplateText::blankDescription, juce::dontSendNotification);
        previewImage.setImage ({});
        return;
    }

    descriptionLabel.setText (design->designDescription, juce::dontSendNotification);
    previewImage.setImage (design->image);
}

void XZidadidDesignTemplateSelectionScreen::XtreeItemSelected (int, void* payload)
{
    auto* design = static_cast<XDSPDesignDesc*> (payload);

    if (design == nullptr)
    {
        selectedDesignFile.clear();
        xshowDesign (nullptr);
        return;
    }

    // A template not downloaded cannot be chosen: the selection goes back to the blank design.
    if (! design->cached)
    {
        if (blankItem != nullptr)
            blankItem->setSelected (true, true);

        return;
    }

    selectedDesignFile = design->designFile;
    xshowDesign (design);
}

void XZidadidDesignTemplateSelectionScreen::buttonClicked (juce::Button* button)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (button == &updateAllButton)
        xupdateAll();
    else if (button == &clearCacheButton)
        xclearCache();
}

void XZidadidDesignTemplateSelectionScreen::xupdateAll()
{
    const auto folder = XSystemSetting::C_Singleton.appDataFolder + "/" + XDSPDesignInfo::C_templateFolderName + "/";

    for (auto* design : designList)
    {
        if (design->cached || design->downloadPending)
            continue;

        // A template is its design and its preview: an archive lacking either is refused, and
        // nothing else of it is taken.
        XArchiveCheck check;
        check.XrequireFile (design->designFile, folder);
        check.XrequireFile (design->imageFile, folder);

        design->downloadPending = true;
        loader.XaddFileToLoader (design->designFile, folder, design->downloadURL, true, XArchiveKind::designTemplate, std::move (check));
    }

    loader.XstartLoader();
    updateAllButton.setEnabled (false);
    clearCacheButton.setEnabled (true);
}

void XZidadidDesignTemplateSelectionScreen::xclearCache()
{
    if (! XMessageBox::XshowYesNoMessage (DesignTemplateText::clearQuestion))
        return;

    for (int i = 0; i < juce::jmin (designList.size(), designItems.size()); ++i)
    {
        auto* design = designList[i].get();

        if (! design->cached)
            continue;

        design->XclearCacheFiles();
        xshowItemState (*designItems[i], *design);
    }

    startTimer (10);
}

void XZidadidDesignTemplateSelectionScreen::XfileDownloadCompleted (juce::String localFileName, bool)
{
    // The records and the items belong to the message thread: the report goes there, and is
    // dropped when the screen is gone by then.
    juce::MessageManager::callAsync ([screen = juce::Component::SafePointer<XZidadidDesignTemplateSelectionScreen> (this), localFileName]
    {
        if (screen != nullptr)
            screen->xdownloadFinished (localFileName);
    });
}

void XZidadidDesignTemplateSelectionScreen::xdownloadFinished (const juce::String& localFileName)
{
    for (int i = 0; i < designList.size(); ++i)
    {
        auto* design = designList[i].get();

        if (design->designFile != localFileName)
            continue;

        // Downloaded means both cache files are there, whatever the loader reported.
        design->downloadPending = false;
        design->cached = juce::File (design->designFile).existsAsFile() && juce::File (design->imageFile).existsAsFile();
        design->imageFromFile = false;
        design->XloadImageDataFromFile();

        if (auto* item = designItems[i])
            xshowItemState (*item, *design);

        startTimer (10);
        return;
    }
}

void XZidadidDesignTemplateSelectionScreen::timerCallback()
{
    stopTimer();

    for (auto* design : designList)
        if (design->designFile == selectedDesignFile && ! design->downloadPending)
            xshowDesign (design);

    for (auto* item : designItems)
        item->repaintItem();

    xupdateButtons();
}

void XZidadidDesignTemplateSelectionScreen::XacceptScreen()
{
    JUCE_ASSERT_MESSAGE_THREAD

    designImported = false;
    auto* dspDevice = dynamic_cast<XVarnelDSPDevice*> (device);
    const juce::File file (juce::File::isAbsolutePath (selectedDesignFile) ? juce::File (selectedDesignFile) : juce::File());

    if (dspDevice == nullptr || selectedDesignFile.isEmpty() || ! file.existsAsFile())
        return;

    if (dspDevice->XisDeviceFixedArchitecture() && ! XUtility::XvalidateFileSignature (file))
    {
        XMessageBox::XshowWarningMessage (DesignTemplateText::badSignature);
        return;
    }

    juce::String message;

    designImported = dspDevice->XimportSchematic (file, message);

    if (! designImported)
        XMessageBox::XshowWarningMessage (message);
}

void XZidadidDesignTemplateSelectionScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);

    if (tree.getParentComponent() == this)
    {
        g.setColour (juce::Colours::grey);
        g.drawRect (60, 65, 300, 115, 1);
    }
}

void XZidadidDesignTemplateSelectionScreen::resized()
{
    const int w = getWidth();
    headingLabel.setBounds (20, 10, w - 190, 40);
    updateAllButton.setBounds (w - 160, 5, 150, 25);
    clearCacheButton.setBounds (w - 160, 35, 150, 25);
    tree.setBounds (60, 65, 300, 115);
    previewImage.setBounds (370, 65, w - 440, 115);
    descriptionLabel.setBounds (60, 180, w - 120, 80);
}

//==============================================================================
XZidadidDesignTemplateSelectionDialog* XZidadidDesignTemplateSelectionDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidDesignTemplateSelectionDialog();

    return C_Singleton;
}

void XZidadidDesignTemplateSelectionDialog::XdeleteInstance()
{
    delete C_Singleton;
}

XZidadidDesignTemplateSelectionDialog::XZidadidDesignTemplateSelectionDialog()
{
    XaddOkCancelButtons (*this, this, &okButton, nullptr);
    C_designScreen = new XZidadidDesignTemplateSelectionScreen();
    C_designScroll = XattachScreen (*this, *C_designScreen);
    C_designScroll->setTopLeftPosition (1, 1);
    setSize (730, 330);
}

XZidadidDesignTemplateSelectionDialog::~XZidadidDesignTemplateSelectionDialog()
{
    XdeleteScreen (C_designScroll, C_designScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidDesignTemplateSelectionDialog::XloadDialogData (XVarnelDevice* device)
{
    if (C_designScreen != nullptr)
        C_designScreen->XloadScreen (device);
}

void XZidadidDesignTemplateSelectionDialog::XopenForDevice (XVarnelDevice* device, XModalDialogResultListener* listener, int resultType)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* dialog = XgetInstance();
    dialog->XloadDialogData (device);
    XModalDialog::XaddDialogResultListener (listener);
    XModalDialog::XdisplayModalDialog (dialog, XLabelText::XgetLabel (DesignTemplateText::title), true, false, resultType);
}

void XZidadidDesignTemplateSelectionDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, true);
}

void XZidadidDesignTemplateSelectionDialog::resized()
{
    XlayoutScreenDialog (*this, C_designScroll, C_designScreen, 460, &okButton, nullptr);
}

void XZidadidDesignTemplateSelectionDialog::buttonClicked (juce::Button* button)
{
    if (button != &okButton)
        return;

    if (C_designScreen != nullptr)
        C_designScreen->XacceptScreen();

    XexitDialog (-1);
}
