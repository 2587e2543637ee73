#pragma once

#include "gui/editors/XPageSelectionDisplay.h"
#include "gui/panels/XEditorPanel.h"
#include "services/XMessageBox.h"

/** An editor panel for a document of several pages: a page list on its left and one page
    editor per page, of which it shows the selected page's. The panel owns the page editors.
    Message thread only. */
class XMultiPageEditorPanel : public XEditorPanel,
                              public XPageSelectionDisplayListener,
                              public XTopLevelPanelResizeListener,
                              public XModalDialogResultListener
{
public:
    explicit XMultiPageEditorPanel (XBaseTitleBarPanel* parent = nullptr, QueltoTitleBarTypes type = 0);
    ~XMultiPageEditorPanel() override;

    void XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter) override;
    void resized() override;

    /** Takes the page editors (owned from now on; their views are built), the document and
        its owner, rebuilds the page list and shows page 0. */
    virtual void XsetMultiPageEditors (XBaseObject* documentOwner, juce::Array<XBaseObject*>& editors, XBaseContainer* pages);

    // XPageSelectionDisplayListener
    void XpageSelected (int page, void* item) override;
    void XpageAddRequest() override {}
    void XpageRenameRequest() override {}
    void XpageDeleteRequest() override {}
    void XpageResizeRequest() override {}
    void XpageReorder (int, void*) override {}

    /** The page list was minimised, restored or resized: lays the panel out again. */
    void XtopLevelPanelResizedHandler (QueltoTopLevelPanelType type) override;

    void XmodalDialogResultCallback (int type, int result) override;

    /** Shows the editor of the page (nothing for an index out of range). */
    virtual void xswitchEditor (int page);

    XPageSelectionDisplay pageList;
    int pageListWidth = 140;
    bool pageListMinimised = false;
    int currentPage = -1;
    bool showPageList = true;
    juce::OwnedArray<XBaseObject> pageEditors;
    XBaseContainer* document = nullptr;
    XBaseObject* owner = nullptr;
    bool isCANController = false;

protected:
    /** The page editor at the index as an editor, or null. */
    XBaseEditor* xpageEditor (int page) const;

    /** Every page editor but the shown one takes the mode (editable exactly in design). */
    void xsetHiddenPagesMode (QueltoGUIOperatingMode mode);
};
