#include "gui/panels/XMultiPageEditorPanel.h"

#include "dialogs/XAsyncCANPanelConfigDialog.h"
#include "dialogs/XAsyncControlPageSizeDialog.h"
#include "dialogs/XAsyncUserInputDialog.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/devices/QueltoDevice.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "model/project/XProjectReferences.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageRows.h"

namespace XPageCommandText
{
    // Label rows.
    constexpr int renamePageTitle = 376, pageNamePrompt = 377, resizePageTitle = 421, newPanelButton = 868, settingsButton = 3;
    // Message rows.
    constexpr int emptyName = 118, sameName = 119, deleteQuestion = 120, nameInUse = 121, tooManyCANPanels = 427;

    const juce::String defaultCANPanelName ("Panel 1");
}

XMultiPageEditorPanel::XMultiPageEditorPanel (XBaseTitleBarPanel* parent, QueltoTitleBarTypes type)
    : XEditorPanel (parent, type)
{
    ownsEditor = false;
    contentLeftInset = pageListWidth;
    pageList.setSize (140, 200);
    pageList.XaddPageListener (this);
    pageList.XaddResizeListener (this);
    addAndMakeVisible (pageList);
}

XMultiPageEditorPanel::~XMultiPageEditorPanel()
{
    XModalDialog::C_callbackListener.remove (this);
    pageList.XremovePageListener (this);
    pageList.XremoveResizeListener (this);
    XclearEditor();
    pageEditors.clear (true);
}

XBaseEditor* XMultiPageEditorPanel::xpageEditor (int page) const
{
    return dynamic_cast<XBaseEditor*> (pageEditors[page]);
}

void XMultiPageEditorPanel::XsetMultiPageEditors (XBaseObject* documentOwner, juce::Array<XBaseObject*>& editors, XBaseContainer* pages)
{
    XclearEditor();
    pageEditors.clear (true);
    pageEditors.addArray (editors);

    // Editors made by the factory show their views already: those are not built twice.
    for (auto* page : pageEditors)
        if (auto* pageEditor = dynamic_cast<XBaseEditor*> (page); pageEditor != nullptr && pageEditor->children.isEmpty())
            pageEditor->XinstantiateContainerGUIComponent();

    document = pages;
    owner = documentOwner;
    currentPage = 0;
    isCANController = dynamic_cast<XCANControllerContainer*> (pages) != nullptr;

    // A CAN controller's panels are made for their wall controllers: no size of their own.
    if (isCANController)
    {
        pageList.minimiseButton.setVisible (false);
        pageList.resizeButton.setVisible (false);
        pageList.addButton.setButtonText (XLabelText::XgetLabel (XPageCommandText::newPanelButton));
        pageList.renameButton.setButtonText (XLabelText::XgetLabel (XPageCommandText::settingsButton));
        pageList.resized();
    }

    if (document != nullptr)
        pageList.XreConstructPageItems (document);

    pageList.XselectPageItem (currentPage);
}

void XMultiPageEditorPanel::XpageSelected (int page, void*)
{
    xswitchEditor (page);
}

void XMultiPageEditorPanel::xswitchEditor (int page)
{
    if (juce::isPositiveAndBelow (currentPage, pageEditors.size()) && xpageEditor (currentPage) == editor)
    {
        XclearEditor();
        currentPage = -1;
    }

    if (auto* pageEditor = xpageEditor (page))
    {
        xenableEditor (pageEditor);
        currentPage = page;
    }
}

void XMultiPageEditorPanel::resized()
{
    const int t = XtitleBarHeight (titleBarType);

    if (showPageList)
        contentLeftInset = pageListMinimised ? 20 : pageListWidth;

    XEditorPanel::resized();
    pageList.setBounds (2, t + contentTopInset + 2, contentLeftInset, getHeight() - contentTopInset - t - 4);
}

void XMultiPageEditorPanel::XtopLevelPanelResizedHandler (QueltoTopLevelPanelType type)
{
    if (type != QUELTO_TOP_LEVEL_PAGE_LIST)
        return;

    if (pageList.minimised != pageListMinimised)
        pageListMinimised = pageList.minimised;
    else if (! pageListMinimised && pageList.getWidth() != contentLeftInset)
        pageListWidth = pageList.getWidth();
    else
        return;

    resized();
}

void XMultiPageEditorPanel::xsetHiddenPagesMode (QueltoGUIOperatingMode mode)
{
    pageList.XsetGUIContainerMode (mode);

    for (int i = 0; i < pageEditors.size(); ++i)
    {
        if (i == currentPage)
            continue;

        if (auto* pageEditor = xpageEditor (i))
        {
            pageEditor->XsetGUIContainerMode (mode);
            pageEditor->XsetEditingState (mode == QUELTO_GUI_DESIGN_MODE);
        }
    }
}

void XMultiPageEditorPanel::XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    xsetHiddenPagesMode (mode);
    XEditorPanel::XsetPanelOperatingMode (mode, deviceID, parameter);
}

//==============================================================================
XBaseObject* XMultiPageEditorPanel::xpageDocument (int page) const
{
    auto* pageEditor = xpageEditor (page);
    return pageEditor != nullptr && pageEditor->modelContainer != nullptr ? pageEditor->modelContainer->XgetContainerObject() : nullptr;
}

void XMultiPageEditorPanel::xshowPageDialog (XBaseDialog& dialog, int titleRow, int resultType)
{
    XModalDialog::XaddDialogResultListener (this);
    dialog.XshowDialog (XLabelText::XgetLabel (titleRow), false, true, resultType);
}

void XMultiPageEditorPanel::xaskPageName (const juce::String& name, int resultType)
{
    auto* dialog = XAsyncUserInputDialog::XgetInstance();
    dialog->XsetDialogSize (350, 150, 20, (int) XLookAndFeel::C_fontSizeLarge);
    dialog->promptLabel.setText (XLabelText::XgetLabel (XPageCommandText::pageNamePrompt), juce::dontSendNotification);
    dialog->textBox.setText (name, false);
    dialog->resultText = name;
    xshowPageDialog (*dialog, XPageCommandText::renamePageTitle, resultType);
}

juce::String XMultiPageEditorPanel::xagreedPageName (const juce::String& wanted)
{
    if (wanted.isEmpty())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (XPageCommandText::emptyName));
        return {};
    }

    const auto suggestion = document->XobtainAvailableName (wanted);

    if (suggestion != wanted && ! XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (XPageCommandText::nameInUse) + suggestion))
        return {};

    return suggestion;
}

void XMultiPageEditorPanel::xmarkDocumentModified()
{
    if (auto* component = dynamic_cast<XComponent*> (document != nullptr ? document->XgetContainerObject() : nullptr))
        component->XpropagateParentModifiedState (true);
}

void XMultiPageEditorPanel::xrelistPages (int select)
{
    pageList.XreConstructPageItems (document);
    pageList.XselectPageItem (select);
}

void XMultiPageEditorPanel::xrenumberPages()
{
    document->XreArrangeChildDisplayOrder();
}

//==============================================================================
void XMultiPageEditorPanel::XpageAddRequest()
{
    if (document == nullptr)
        return;

    if (! isCANController)
    {
        xaskPageName (document->XobtainAvailableName (XBaseDevice::C_deviceDefaultScreenName), C_addPageResult);
        return;
    }

    auto* controller = dynamic_cast<XCANControllerContainer*> (document);

    if (XAsyncCANPanelConfigDialog::XfindFreeBusID (*controller) == XAsyncCANPanelConfigDialog::C_noFreeBusID)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (XPageCommandText::tooManyCANPanels)
                                          + juce::String (XAsyncCANPanelConfigDialog::C_busIDCount));
        return;
    }

    auto* dialog = XAsyncCANPanelConfigDialog::XgetInstance();
    dialog->XsetupDialog (controller, nullptr, document->XobtainAvailableName (XPageCommandText::defaultCANPanelName));
    xshowPageDialog (*dialog, XPageCommandText::renamePageTitle, C_addCANPanelResult);
}

void XMultiPageEditorPanel::XpageRenameRequest()
{
    auto* page = xpageDocument (currentPage);

    if (page == nullptr || document == nullptr)
        return;

    if (isCANController)
    {
        if (auto* panel = dynamic_cast<XControlPanelCANContainer*> (page))
        {
            auto* dialog = XAsyncCANPanelConfigDialog::XgetInstance();
            dialog->XsetupDialog (dynamic_cast<XCANControllerContainer*> (document), panel, {});
            xshowPageDialog (*dialog, XPageCommandText::renamePageTitle, C_CANPanelSettingsResult);
        }

        return;
    }

    if (auto* named = dynamic_cast<XNamedComponent*> (page))
        xaskPageName (named->name, C_renamePageResult);
}

void XMultiPageEditorPanel::XpageDeleteRequest()
{
    auto* page = xpageDocument (currentPage);
    auto* named = dynamic_cast<XNamedComponent*> (page);

    if (named == nullptr || document == nullptr || dynamic_cast<XComponent*> (document->XgetContainerObject()) == nullptr)
        return;

    // The page buttons that open the page are named: they open no page after.
    auto question = XLiteral::XgetLiteral (XPageCommandText::deleteQuestion) + named->name;

    if (const auto buttons = XProjectReferences::XholdersOfPage (*document, named->name); ! buttons.isEmpty())
        question << "\n\n" << XLiteral::XformatLiteral (XMessageRow::pageOpenedBy, { buttons.joinIntoString ("\n") });

    if (! XMessageBox::XshowYesNoMessage (question))
        return;

    const auto deletedName = named->name;

    // The editor goes before the page it shows.
    const int deleted = currentPage;
    XclearEditor();
    pageEditors.remove (deleted, true);
    currentPage = -1;
    document->XremoveChild (page);
    XProjectReferences::XunassignPage (*document, deletedName);
    xrenumberPages();

    pageList.XreConstructPageItems (document);

    if (! pageEditors.isEmpty())
        pageList.XselectPageItem (juce::jmax (0, deleted - 1));

    xmarkDocumentModified();
}

void XMultiPageEditorPanel::XpageResizeRequest()
{
    auto* page = dynamic_cast<XNamedContainer*> (xpageDocument (currentPage));

    if (page == nullptr)
        return;

    juce::StringArray names;

    for (int i = 0; i < page->allowedSizeCount && page->allowedSizeNames != nullptr; ++i)
        names.add (page->allowedSizeNames[i]);

    auto* dialog = XAsyncControlPageSizeDialog::XgetInstance();
    dialog->setSize (350, 180);
    // Sizes other than the preset ones only where the page is not held to them.
    dialog->XloadDialogData (page->allowedSizeCount, page->allowedWidths, page->allowedHeights, names, ! page->sizeRestricted,
                             page->containerWidth, page->containerHeight);
    xshowPageDialog (*dialog, XPageCommandText::resizePageTitle, C_resizePagesResult);
}

void XMultiPageEditorPanel::XpageReorder (int targetIndex, void* draggedPage)
{
    auto* dragged = static_cast<XBaseObject*> (draggedPage);

    // The page moved is the one dragged (the list selects a page as the drag starts, so it is
    // the page shown): its editor and its place in the document move together.
    int from = -1;

    for (int i = 0; i < pageEditors.size() && dragged != nullptr; ++i)
        if (xpageDocument (i) == dragged)
            from = i;

    if (document == nullptr || dynamic_cast<XComponent*> (document->XgetContainerObject()) == nullptr
        || ! juce::isPositiveAndBelow (targetIndex, pageEditors.size()) || from < 0 || targetIndex == from)
        return;

    // The pages from the target on make room; the dragged page takes the target's place.
    for (auto* child : document->children)
        if (child != dragged && child->displayOrder >= targetIndex)
            ++child->displayOrder;

    dragged->displayOrder = targetIndex;

    const int newIndex = juce::jmin (from < targetIndex ? targetIndex - 1 : targetIndex, pageEditors.size() - 1);
    pageEditors.move (from, newIndex);
    document->children.move (document->children.indexOf (dragged), juce::jmin (newIndex, document->children.size() - 1));

    if (currentPage == from)
        currentPage = newIndex;

    // Numbered 0 .. n - 1 in their new order.
    const int n = document->children.size();

    for (auto* child : document->children)
        child->displayOrder += n;

    xrenumberPages();
    xmarkDocumentModified();
    xrelistPages (newIndex);
}

//==============================================================================
void XMultiPageEditorPanel::XmodalDialogResultCallback (int type, int result)
{
    XModalDialog::C_callbackListener.remove (this);

    if (document == nullptr)
        return;

    switch (type)
    {
        case C_renamePageResult:
            if (result == XAsyncUserInputDialog::C_confirmed)
                xpageRenamed();
            break;

        case C_resizePagesResult:
            if (result == XAsyncControlPageSizeDialog::C_confirmed)
                xpagesResized();
            break;

        case C_addPageResult:
            if (result == XAsyncUserInputDialog::C_confirmed)
                xpageAdded();
            break;

        case C_addCANPanelResult:
            if (result == XAsyncCANPanelConfigDialog::C_confirmed)
                xCANPanelAdded();
            break;

        case C_CANPanelSettingsResult:
            if (result == XAsyncCANPanelConfigDialog::C_confirmed)
                xCANPanelChanged();
            break;

        default:
            break;
    }
}

void XMultiPageEditorPanel::xpagesResized()
{
    const auto* dialog = XAsyncControlPageSizeDialog::XgetInstance();

    for (int i = 0; i < pageEditors.size(); ++i)
    {
        auto* page = dynamic_cast<XNamedContainer*> (xpageDocument (i));

        if (page == nullptr || ! page->userResizable)
            continue;

        if (auto* ledPanel = dynamic_cast<TavlinLEDPanelContainer*> (page))
        {
            ledPanel->pageWidth = dialog->width;
            ledPanel->pageHeight = dialog->height;
        }
        else
        {
            page->XsetContainerSize (dialog->width, dialog->height);
        }

        page->XpropagateParentModifiedState (true);
    }
}

void XMultiPageEditorPanel::xtakeNewPage (XBaseObject* page)
{
    if (auto* pageEditor = dynamic_cast<XBaseEditor*> (document->XcreateObjectEditorForChild (owner, page)))
    {
        // As in XsetMultiPageEditors: a page that comes with elements (a CAN panel's keys from
        // its template) already has their views from the factory.
        if (pageEditor->children.isEmpty())
            pageEditor->XinstantiateContainerGUIComponent();

        pageEditors.add (pageEditor);
        xrenumberPages();
        xrelistPages (pageEditors.size() - 1);
    }
}

void XMultiPageEditorPanel::xpageAdded()
{
    const auto name = xagreedPageName (XAsyncUserInputDialog::XgetInstance()->resultText);

    if (name.isNotEmpty() && document->XcreateDefaultChild())
    {
        xmarkDocumentModified();
        auto* page = document->children.getLast();

        // A new page takes the size of the page shown.
        if (auto* added = dynamic_cast<XNamedContainer*> (page))
        {
            if (auto* shown = dynamic_cast<XNamedContainer*> (xpageDocument (currentPage)))
            {
                const auto* shownLED = dynamic_cast<TavlinLEDPanelContainer*> (shown);
                const int w = shownLED != nullptr ? shownLED->pageWidth : shown->containerWidth;
                const int h = shownLED != nullptr ? shownLED->pageHeight : shown->containerHeight;

                if (auto* addedLED = dynamic_cast<TavlinLEDPanelContainer*> (added))
                {
                    addedLED->pageWidth = w;
                    addedLED->pageHeight = h;
                }
                else
                {
                    added->containerWidth = w;
                    added->containerHeight = h;
                }
            }

            added->XreplaceName (name);
        }

        xtakeNewPage (page);
    }

    resized();
}

void XMultiPageEditorPanel::xCANPanelAdded()
{
    juce::String wanted, resource;
    juce::uint8 busID = 0;
    XAsyncCANPanelConfigDialog::XgetInstance()->XgetResult (wanted, resource, busID);
    const auto name = xagreedPageName (wanted);
    auto* controller = dynamic_cast<XCANControllerContainer*> (document);

    if (name.isNotEmpty() && owner != nullptr && controller != nullptr)
    {
        if (auto* panel = controller->XcreateSpecificChild (resource, name, busID))
        {
            xmarkDocumentModified();

            if (auto* shown = dynamic_cast<XNamedContainer*> (xpageDocument (currentPage)))
                panel->XsetContainerSize (shown->containerWidth, shown->containerHeight);

            xtakeNewPage (panel);
        }
    }

    resized();
}

void XMultiPageEditorPanel::xpageRenamed()
{
    auto* named = dynamic_cast<XNamedComponent*> (xpageDocument (currentPage));

    if (named == nullptr)
        return;

    const auto wanted = XAsyncUserInputDialog::XgetInstance()->resultText;

    if (wanted.isNotEmpty() && wanted == named->name)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (XPageCommandText::sameName));
        return;
    }

    const auto name = xagreedPageName (wanted);

    if (name.isEmpty())
        return;

    // The page buttons of the document that open the page follow it (the page's rename does).
    named->XreplaceName (name);

    if (auto* component = dynamic_cast<XComponent*> (named))
        component->XpropagateParentModifiedState (true);

    xrelistPages (currentPage);
}

void XMultiPageEditorPanel::xCANPanelChanged()
{
    auto* panel = dynamic_cast<XControlPanelCANContainer*> (xpageDocument (currentPage));

    if (panel == nullptr)
        return;

    juce::String wanted, resource;
    juce::uint8 busID = 0;
    XAsyncCANPanelConfigDialog::XgetInstance()->XgetResult (wanted, resource, busID);
    const auto name = xagreedPageName (wanted);

    if (name.isEmpty())
        return;

    panel->XreplaceName (name);
    panel->XsetCANBusID (busID);
    panel->XpropagateParentModifiedState (true);
    xrelistPages (currentPage);
}

//==============================================================================
void XMultiPageTundrikEditorPanel::XsetMultiPageEditors (XBaseObject* documentOwner, juce::Array<XBaseObject*>& editors, XBaseContainer* pages)
{
    // The LED page counts as one page that is always there.
    pageList.minimumPageCount = 1;
    XMultiPageEditorPanel::XsetMultiPageEditors (documentOwner, editors, pages);
    pageList.XsetSpecialNonDeletePage (currentPage == 0);
}

void XMultiPageTundrikEditorPanel::XpageReorder (int targetIndex, void* draggedPage)
{
    if (targetIndex == 0 || dynamic_cast<TavlinLEDPanelContainer*> (static_cast<XBaseObject*> (draggedPage)) != nullptr)
        return;

    XMultiPageEditorPanel::XpageReorder (targetIndex, draggedPage);
}

void XMultiPageTundrikEditorPanel::xswitchEditor (int page)
{
    XMultiPageEditorPanel::xswitchEditor (page);
    pageList.XsetSpecialNonDeletePage (page == 0);
    resized();
}
