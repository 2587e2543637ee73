#pragma once

#include "gui/editors/XBaseEditor.h"
#include "services/XMessageBox.h"

/** The base of the editors of printable documents (project drawing, DSP schematic, control
    schematic): a title block in the lower right corner of the page with the project's company
    and the document's title, number, author and date; the document data dialog opened by a
    double click on it or from the property sheet; and the document sized to its content (plus
    the title block's room) after every move. */
class XDocumentEditor : public XBaseEditor,
                        public XModalDialogResultListener
{
public:
    explicit XDocumentEditor (XBaseContainer* modelContainer);
    ~XDocumentEditor() override;

    void XguiComponentEndMoveResizeRequestHandler() override;
    void paint (juce::Graphics& g) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    void XmodalDialogResultCallback (int dialogID, int result) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** Opens the document data dialog (dialog 1) on the project and the document. */
    void XopenDocumentDataDialog();

    bool showTitleBlock = false;

    /** The dialog IDs of the document editors. */
    static constexpr int C_documentDataDialogID = 1;
    static constexpr int C_cardConfigDialogID = 2;
    static constexpr int C_designTemplateDialogID = 3;

    /** The property-sheet action that opens the dialog. */
    static constexpr int C_documentDetailsProperty = 159;
};
