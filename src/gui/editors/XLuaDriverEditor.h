#pragma once

#include "gui/editors/XBaseEditor.h"

class XLuaDriverContainer;

/** The form page of a Lua driver document: the driver's header (ID, name, description, maker,
    type, version, author, dates, audio and Dante channel counts) and its table of device
    parameters, laid out in pixels on the editor canvas. Every accepted change goes straight
    into the document's driver definition. A duplicated name or description is never stored:
    the user takes the suggested unique text or the edit is dropped. Editable in design mode
    only. Message thread only. */
class XLuaDriverEditor : public XBaseEditor,
                         public juce::ComboBox::Listener,
                         public juce::TextEditor::Listener
{
public:
    explicit XLuaDriverEditor (XBaseContainer* container);
    ~XLuaDriverEditor() override;

    /** Fills every widget from the document (row widgets are made, reused or deleted to match
        the parameter list); also what Escape in any text box does. */
    void XupdateUIWithContainer();

    void XsetGUIContainerMode (QueltoGUIOperatingMode mode) override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override { xacceptTextEditorChange (editor); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { XupdateUIWithContainer(); }
    void textEditorFocusLost (juce::TextEditor& editor) override { xacceptTextEditorChange (editor); }

    /** The height the document needs for its parameter rows: the last row (at 460 + 25 i,
        20 high) inside the display with a row's room below it. */
    static int XminimumDisplayHeight (int rowCount) { return 25 * rowCount + 480; }

    bool editable = true;
    int displayWidth = 600, displayHeight = 800;
    int viewWidth = 600, viewHeight = 800;

    juce::Label titleLabel;
    juce::Label captionLabels[9];
    juce::Label columnLabels[3];
    juce::Label countCaptionLabels[4];
    juce::Label driverIDLabel;
    /** Name, description, manufacturer, version, device type, author. */
    juce::TextEditor nameEditor, descriptionEditor, manufacturerEditor, versionEditor, typeEditor, authorEditor;
    juce::Label createDateLabel, modifiedDateLabel;
    /** Inputs, outputs, Dante inputs, Dante outputs: items "0".."31" with IDs 1..32. */
    juce::ComboBox countBoxes[4];
    juce::Label parametersTitleLabel;
    juce::TextButton addButton;

    int parameterRowCount = 0;
    juce::OwnedArray<juce::Label> rowNumberLabels;
    juce::OwnedArray<juce::TextEditor> rowNameEditors;
    juce::OwnedArray<juce::TextEditor> rowDefaultEditors;
    juce::OwnedArray<juce::ComboBox> rowDataTypeBoxes;
    juce::OwnedArray<juce::TextButton> rowDeleteButtons;

    bool acceptingEdit = false;

    /** The data type box's item IDs and texts; a stored type code is its item ID - 1. */
    static const int C_dataTypeIDs[4];
    static const juce::String C_dataTypeNames[4];

private:
    XLuaDriverContainer* xdriver() const;
    void xacceptTextEditorChange (juce::TextEditor& editor);
    void xupdateEditableState();

    /** Takes the edited name or description unless another driver uses it: asks whether to
        take the suggestion instead; false when the edit is dropped. */
    static bool xtakeUniqueText (juce::String& text, bool isName);

    /** Marks the document modified and tells its change listeners (the panel offers Save). */
    void xsetDocumentChanged();

    /** A parameter list change: refresh, size the document for its rows, repaint. */
    void xparametersChanged();

    /** The left margin of the form at the editor's width. */
    int xmargin() const { return getWidth() <= 600 ? 10 : (getWidth() - 600) / 2; }

    juce::TextEditor* xheaderEditors[6];

    JUCE_DECLARE_NON_COPYABLE (XLuaDriverEditor)
};
