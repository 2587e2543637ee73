#pragma once

#include "gui/toolkit/XLabels.h"

/** What a button cell stands for. */
enum QueltoTableAction : juce::int32
{
    QUELTO_TABLE_DELETE = 0,
    QUELTO_TABLE_EDIT = 1,
    QUELTO_TABLE_COPY = 2,
    QUELTO_TABLE_LOAD = 3,
    QUELTO_TABLE_EXPORT = 4
};

/** The model base of the list screens whose cells hold live controls. The screen decides whether
    a new cell value is accepted; a refused one is rolled back in the cell. */
class XBaseTableScreen : public juce::Component,
                         public juce::TableListBoxModel
{
public:
    ~XBaseTableScreen() override = default;

    virtual bool XupdateStringValue (int row, int column, juce::String& text)  { juce::ignoreUnused (row, column, text); return false; }
    virtual bool XupdateComboBoxValue (int row, int column, int itemID)        { juce::ignoreUnused (row, column, itemID); return false; }
    virtual bool XperformAction (int row, int column, QueltoTableAction action) { juce::ignoreUnused (row, column, action); return false; }

    int getNumRows() override { return 0; }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
};

/** A table cell holding a control; it knows its screen, row and column and draws the grid. */
class XBaseTableComponent : public juce::Component
{
public:
    XBaseTableComponent (int cellRow, int cellColumn, XBaseTableScreen* owner) : screen (owner), row (cellRow), column (cellColumn) {}
    ~XBaseTableComponent() override = default;

    virtual juce::Component* XgetUIComponent() = 0;

    void paint (juce::Graphics& g) override;
    void resized() override;

    XBaseTableScreen* screen = nullptr;
    int row = 0;
    int column = 0;

    /** The item ID that may never be chosen (a date part not set). */
    static constexpr int C_unselectableID = 9999;
};

class XComboBoxTableComponent : public XBaseTableComponent,
                                public juce::ComboBox::Listener
{
public:
    XComboBoxTableComponent (int cellRow, int cellColumn, XBaseTableScreen* owner);
    ~XComboBoxTableComponent() override;

    juce::Component* XgetUIComponent() override { return &combo; }

    /** Adds the pairs whose ID is not 0 and whose text is not empty. */
    void XsetOptions (const juce::String* texts, int* ids, int count);

    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox combo;
    int currentValue = 0;
};

class XButtonTableComponent : public XBaseTableComponent,
                              public juce::Button::Listener
{
public:
    XButtonTableComponent (int cellRow, int cellColumn, XBaseTableScreen* owner, const juce::String& caption, QueltoTableAction tableAction);
    ~XButtonTableComponent() override;

    juce::Component* XgetUIComponent() override { return &button; }
    void buttonClicked (juce::Button* clicked) override;

    juce::TextButton button;
    QueltoTableAction action;
};

class XTextEditorTableComponent : public XBaseTableComponent,
                                  public juce::TextEditor::Listener
{
public:
    XTextEditorTableComponent (int cellRow, int cellColumn, XBaseTableScreen* owner);
    ~XTextEditorTableComponent() override;

    juce::Component* XgetUIComponent() override { return &editor; }

    void textEditorReturnKeyPressed (juce::TextEditor&) override { xaccept(); }
    void textEditorFocusLost (juce::TextEditor&) override { xaccept(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    XTextEditor editor;
    juce::String currentValue;

private:
    void xaccept();
};
