/*
 * Makes a table of entries the canvas of an editor and keeps the list box, the table around it and
 * the document in step as entries come and go. A refresh has the derived class refill the rows,
 * sizes the table by their number and reports that size; the editor answers by sizing its
 * container. The editor holds a mere reference to the table, so listening starts in xstartList()
 * and has to end in xstopList() while the table still exists.
 */
#include "gui/editors/XListEditorFrame.h"

#include "definitions/XSimpleDefinitions.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/core/XExpandableComponent.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"

XListEditorTable::XListEditorTable (int width, int labelHeight, int secondSortRow)
    : tableWidth (width)
{
    instructionLabel.setBounds (0, 0, width, labelHeight);
    instructionLabel.setColour (juce::Label::backgroundColourId, XGUIConstant::C_editorColour);
    instructionLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (instructionLabel);

    sortBySecondButton.setButtonText (XLabelText::XgetLabel (secondSortRow));
    sortByNameButton.setButtonText (XLabelText::XgetLabel (709));
    sortByNameButton.setBounds (0, 60, 100, 20);
    sortBySecondButton.setBounds (100, 60, 100, 20);

    for (auto* button : { &sortByNameButton, &sortBySecondButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // Grey marks the sort in force, which matches sortByName starting as true.
    sortByNameButton.setColour (juce::TextButton::buttonColourId, juce::Colours::grey);
    sortBySecondButton.setColour (juce::TextButton::buttonColourId, juce::Colours::lightgrey);

    tableListBox.setModel (this);
    tableListBox.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    tableListBox.setOutlineThickness (1);
    addAndMakeVisible (tableListBox);
}

XListEditorTable::~XListEditorTable()
{
    // The list box is a member and outlives this destructor body, so it is detached from the model
    // first.
    tableListBox.setModel (nullptr);
}

void XListEditorTable::xaddColumn (int id, const juce::String& title, int width, int minimumWidth, int maximumWidth)
{
    // The value 15 leaves out JUCE's sortable flag, so a click on the header does not sort; the
    // order comes from the two buttons.
    tableListBox.getHeader().addColumn (title, id, width, minimumWidth, maximumWidth, 15);
}

void XListEditorTable::xsetBoundsForRows (int rows)
{
    setBounds (0, 0, tableWidth, xtableHeight (rows));
    // The list fills the table below the head: with 3 rows the table is 3 * 22 + 110 = 176 high,
    // and the list takes 96 from y = 80.
    tableListBox.setBounds (0, 80, tableWidth, rows * C_rowHeight + 30);
}

void XListEditorTable::XupdateScreen()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const int rows = xfillRows();
    xsetBoundsForRows (rows);
    tableListBox.updateContent();
    // The repaint is needed as well, since a new sort order changes the cells but not the number
    // of rows.
    tableListBox.repaint();

    const int height = xtableHeight (rows);

    // A listener may remove itself or others while being called. The index is therefore clamped to
    // the present size; on an emptied list it becomes -1, for which the array gives null.
    for (int i = listResizedListeners.size(); --i >= 0;)
        if (auto* listener = listResizedListeners[juce::jmin (i, listResizedListeners.size() - 1)])
            listener->XlistResized (tableWidth, height);
}

void XListEditorTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colours::lightblue);
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (0xFFEEEEEE));
}

void XListEditorTable::xpaintGridLines (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::grey);
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
    g.drawLine ((float) width, 0.0f, (float) width, (float) height);
}

void XListEditorTable::buttonClicked (juce::Button* button)
{
    if (button != &sortByNameButton && button != &sortBySecondButton)
        return;

    sortByName = button == &sortByNameButton;
    static_cast<juce::TextButton*> (button)->setColour (juce::TextButton::buttonColourId, juce::Colours::grey);
    (sortByName ? sortBySecondButton : sortByNameButton).setColour (juce::TextButton::buttonColourId, juce::Colours::lightgrey);
    XupdateScreen();
}

//==============================================================================
XListEditor::XListEditor (XBaseContainer* container, XListEditorTable& table, const char* className)
    : XBaseEditor (container), listTable (table), editorClassName (className)
{
    // A plain page behind the table, no tile.
    showTileBackground = false;
    showBackgroundColour = true;
    backgroundColour = XGUIConstant::C_editorColour;
}

// The table is already destroyed here (see xstopList).
XListEditor::~XListEditor() = default;

void XListEditor::xstopList()
{
    listTable.listResizedListeners.removeFirstMatchingValue (this);
}

void XListEditor::xstartList (bool inProject)
{
    if (inProject)
    {
        addAndMakeVisible (listTable);
        // Listening begins before the first refresh, so that refresh already reports its size to
        // this editor. A repeated start does not register it twice.
        listTable.listResizedListeners.addIfNotAlreadyThere (this);
        listTable.XupdateScreen();
    }

    if (xisListContainer())
    {
        const int count = modelContainer->children.size();
        // The document keeps the minimum height while the table takes its own: at the default of
        // 400, 10 entries give a table of 330 in a document of 400, and from 14 entries (418) the
        // table sets both.
        modelContainer->XsetContainerSize (listTable.tableWidth, juce::jmax (minimumHeight, XListEditorTable::xtableHeight (count)));
        listTable.setBounds (0, 0, listTable.tableWidth, XListEditorTable::xtableHeight (count));
    }
}

void XListEditor::XlistResized (int width, int height)
{
    if (! xisListContainer())
        return;

    modelContainer->XsetContainerSize (width, juce::jmax (height, minimumHeight));
    listTable.setBounds (0, 0, width, height);
}

bool XListEditor::XdropOrPasteComponentToContainer (XSizableComponent* component)
{
    if (component == nullptr || modelContainer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String (editorClassName) + "::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    if (xisListContainer())
    {
        // The test covers dragable components; another kind of component goes straight to the
        // container. A dragable one without a control definition, or with one marked varnelOnly,
        // is refused before anything changes.
        if (auto* dragable = dynamic_cast<XDragableComponent*> (component))
        {
            auto* control = dynamic_cast<XControlDefinition*> (dragable->definition);

            if (control == nullptr || control->varnelOnly)
                return false;
        }
    }

    // If the container refuses the child, neither the sizes nor the rows are touched.
    if (! modelContainer->XaddChild (component))
        return false;

    if (xisListContainer())
    {
        const int count = modelContainer->children.size();
        modelContainer->XsetContainerSize (listTable.tableWidth, juce::jmax (minimumHeight, XListEditorTable::xtableHeight (count)));
        listTable.setBounds (0, 0, listTable.tableWidth, XListEditorTable::xtableHeight (count));
    }

    // The new entry gets its row here, in its sorted place, since rows are rebuilt from the
    // container and not added one by one.
    listTable.XupdateScreen();
    return true;
}
