#pragma once

#include "gui/editors/XBaseEditor.h"
#include "gui/toolkit/XTableComponents.h"

/** A list table tells its editor the size it took after every refresh. */
class XEditorListResizedListener
{
public:
    virtual ~XEditorListResizedListener() = default;
    virtual void XlistResized (int width, int height) = 0;
};

/** The frame the list editors share: usage hints over a table of the entries, two sort
    buttons (by name, or by a second key), alternate row shading and grid lines. Rows are
    rebuilt from the container by every refresh, which tells the listeners the table's size
    (22-pixel rows under an 80-pixel head, plus the list's margin). */
class XListEditorTable : public XBaseTableScreen,
                         public juce::Button::Listener
{
public:
    XListEditorTable (int width, int labelHeight, int secondSortRow);
    ~XListEditorTable() override;

    /** Rebuilds the rows, sizes the table and tells the listeners. */
    void XupdateScreen();

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void buttonClicked (juce::Button* button) override;

    /** The height of the table with n rows. */
    static int xtableHeight (int rows) { return rows * C_rowHeight + 110; }

    /** The cell grid: the bottom and the right line. */
    static void xpaintGridLines (juce::Graphics& g, int width, int height);

    /** Adds a column (flags visible, resizable, draggable, on the column menu). */
    void xaddColumn (int id, const juce::String& title, int width, int minimumWidth, int maximumWidth = -1);

    const int tableWidth;
    juce::Label instructionLabel;
    juce::TableListBox tableListBox;
    juce::TextButton sortBySecondButton, sortByNameButton;
    bool sortByName = true;
    juce::Array<XEditorListResizedListener*> listResizedListeners;

    static constexpr int C_rowHeight = 22;

protected:
    /** Refills the rows from the container in the chosen order; the number of rows. */
    virtual int xfillRows() = 0;

    /** Sets the bounds of the table and the list for n rows. */
    void xsetBoundsForRows (int rows);
};

/** The editor side of the frame: an editor on the list container whose canvas is the table,
    at least 400 high; entries come by drop or paste. */
class XListEditor : public XBaseEditor,
                    public XEditorListResizedListener
{
public:
    XListEditor (XBaseContainer* container, XListEditorTable& table, const char* className);
    ~XListEditor() override;

    bool XdropOrPasteComponentToContainer (XSizableComponent* component) override;
    void XlistResized (int width, int height) override;
    void itemDragExit (const SourceDetails&) override {}

    /** Shows the table and sizes the document once the editor has found its project. */
    void xstartList (bool inProject);

    /** Stops listening to the table. The table is a member of the derived editor, gone
        before this class's destructor runs, so the derived destructor calls this. */
    void xstopList();

    int minimumHeight = 400;

protected:
    /** Whether the edited container is the kind this editor lists. */
    virtual bool xisListContainer() const = 0;

    XListEditorTable& listTable;
    const char* const editorClassName;
};
