#pragma once

#include "gui/editors/XPageSelectionDisplay.h"
#include "gui/panels/XEditorPanel.h"
#include "services/XMessageBox.h"

class XBaseDialog;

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

    // XPageSelectionDisplayListener. Add, rename and resize ask through a dialog and change the
    // document when its result comes back; delete asks at once.
    void XpageSelected (int page, void* item) override;
    void XpageAddRequest() override;
    void XpageRenameRequest() override;
    void XpageDeleteRequest() override;
    void XpageResizeRequest() override;
    /** The dragged page goes to the target position, the shown page with it. */
    void XpageReorder (int targetIndex, void* draggedPage) override;

    /** The page list was minimised, restored or resized: lays the panel out again. */
    void XtopLevelPanelResizedHandler (QueltoTopLevelPanelType type) override;

    /** The answers of the page dialogs (result types 100 to 104); others are ignored. */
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

    /** Result types of the page dialogs. */
    static constexpr int C_renamePageResult = 100, C_resizePagesResult = 101, C_addPageResult = 102,
                         C_addCANPanelResult = 103, C_CANPanelSettingsResult = 104;

protected:
    /** The page editor at the index as an editor, or null. */
    XBaseEditor* xpageEditor (int page) const;

    /** Every page editor but the shown one takes the mode (editable exactly in design). */
    void xsetHiddenPagesMode (QueltoGUIOperatingMode mode);

private:
    /** The document of a page editor as the object it is, or null. */
    XBaseObject* xpageDocument (int page) const;
    /** Registers for the dialog's result and shows it (fixed size, Escape closes). */
    void xshowPageDialog (XBaseDialog& dialog, int titleRow, int resultType);
    /** The text dialog with a page name in it. */
    void xaskPageName (const juce::String& name, int resultType);
    /** The free name for a wanted one: the name itself, the suggestion the user accepts, or
        empty (told: an empty name; refused: the suggestion). */
    juce::String xagreedPageName (const juce::String& wanted);
    /** Adds an editor for a page just added, lists the pages and shows the new one. */
    void xtakeNewPage (XBaseObject* page);
    /** Lists the pages again and shows the one at the index. */
    void xrelistPages (int select);
    void xmarkDocumentModified();
    void xrenumberPages();
    void xpageAdded();
    void xpageRenamed();
    void xCANPanelAdded();
    void xCANPanelChanged();
    void xpagesResized();
};

/** The panel set of a room controller: its first page is the fixed touch LED panel, which is
    neither deleted, renamed, resized nor moved, and before which no page is put. */
class XMultiPageTundrikEditorPanel : public XMultiPageEditorPanel
{
public:
    using XMultiPageEditorPanel::XMultiPageEditorPanel;

    void XsetMultiPageEditors (XBaseObject* documentOwner, juce::Array<XBaseObject*>& editors, XBaseContainer* pages) override;
    void XpageReorder (int targetIndex, void* draggedPage) override;
    void xswitchEditor (int page) override;
};
