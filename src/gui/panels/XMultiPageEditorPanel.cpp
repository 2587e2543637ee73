#include "gui/panels/XMultiPageEditorPanel.h"

#include "gui/editors/XBaseEditor.h"
#include "model/panels/XVarnelPanelContainers.h"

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

    for (auto* page : pageEditors)
        if (auto* pageEditor = dynamic_cast<XBaseEditor*> (page))
            pageEditor->XinstantiateContainerGUIComponent();

    document = pages;
    owner = documentOwner;
    currentPage = 0;
    isCANController = dynamic_cast<XCANControllerContainer*> (pages) != nullptr;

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

void XMultiPageEditorPanel::XmodalDialogResultCallback (int, int)
{
    XModalDialog::C_callbackListener.remove (this);
}
