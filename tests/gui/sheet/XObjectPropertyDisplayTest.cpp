/*
 * Drives the property sheet of the panel singleton the way the editor does and reads the outcome
 * back from its widgets, row positions and the document's undo buffer. Some fixture tests select
 * real components, links or points and let the editor fill the sheet; others feed a hand-written
 * property list through show(), so that layout and display can be checked against exact numbers.
 * Edits enter through typeInto() or straight through the sheet's handler. The last two tests use a
 * sheet of their own and check the static catalogue behind it: widget counts, flags, names and
 * option lists.
 */
#include "gui/editors/EditorFixtures.h"
#include "gui/sheet/XObjectPropertyDisplay.h"

#include <set>

using namespace EditorFixtures;

namespace
{
    // Keeps each report as "id=value", so a failing test can print which property spoke up and
    // with what.
    struct ReportedEdits : XPropertyInputBoxListener
    {
        void XpropertyDataChangedHandler (int id, juce::var& value) override { edits.add (juce::String (id) + "=" + value.toString()); }
        juce::StringArray edits;
    };

    /** The user types a text into a box and presses Return. */
    void typeInto (XBaseInputTextBox& box, const juce::String& text)
    {
        // The second argument asks the editor to tell its listeners about the change, as real
        // typing would. The Return handler is then called directly, so the box needs neither
        // keyboard focus nor a window.
        box.editor.setText (text, true);
        box.textEditorReturnKeyPressed (box.editor);
    }
}

class XObjectPropertyDisplayTest : public EditorTest
{
protected:
    // The sheet is borrowed from the panel and is not deleted here. The height of 5000 keeps room
    // for a scroll bar out of the expected widths; a test that changes either size restores it
    // before it relies on these defaults again.
    void SetUp() override
    {
        EditorTest::SetUp();
        sheet = XObjectPropertyPanel::XgetInstance()->propertyDisplay;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null sheet.
        ASSERT_NE (sheet, nullptr);
        sheet->sheetWidth = 300;
        sheet->visibleHeight = 5000;
    }

    // Widget has to be the class the sheet built for this property, or a base of it. The check is
    // an EXPECT because ASSERT macros can only be used in functions that return void.
    template <typename Widget>
    Widget& widget (QueltoPropertyID id)
    {
        auto* w = dynamic_cast<Widget*> (sheet->XgetWidget (id));
        EXPECT_NE (w, nullptr) << "property " << id;
        return *w;
    }

    /** Shows only what the given reports put into the list. */
    void show (const std::function<void (XPropertyDataList&)>& report)
    {
        // Both resets come before the report, so that neither a property nor a group from an
        // earlier call takes part in the new layout.
        sheet->propertyList.XclearAll();
        sheet->groupVisible.fill (false);
        report (sheet->propertyList);
        sheet->xshowPropertyList();
    }

    // The order matters: the single selection starts afresh with the first box, the multiple
    // selection adds the second to it, and only then is the sheet filled from both.
    void selectBoth (GuiTestModule* a, GuiTestModule* b)
    {
        editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
        editor->XguiComponentMultipleSelectRequestHandler (viewOf (b));
        editor->xupdatePropertyEditor (true);
    }

    XObjectPropertyDisplay* sheet = nullptr;
};

TEST_F (XObjectPropertyDisplayTest, TwoBoxesShowTheirCommonColourAndEditBothInOneUndoGroup)
{
    auto* a = addPastable (100, 100);
    auto* b = addPastable (400, 100);
    // One value in common and one that differs, so a single selection covers both ways of showing
    // a property.
    a->objectColourName = b->objectColourName = "Blue";
    a->XsetName ("Left");
    b->XsetName ("Right");
    selectBoth (a, b);

    auto& name = widget<XStringInputTextBox> (PROP_NAME);
    EXPECT_EQ (name.editor.getText(), "<-->");
    auto& colour = widget<XColorComboBox> (PROP_OBJECT_COLOR);
    EXPECT_EQ (colour.combo.getText(), "Blue");
    EXPECT_TRUE (sheet->propertyShown[PROP_X] && sheet->rowY[PROP_X] > 0);
    // -1 is the row position of a property that has no row in the present list.
    EXPECT_EQ (sheet->rowY[PROP_LABEL_TEXT], -1);

    // The saved form of the whole document is the measure for the undo below: it reveals any trace
    // left in either box, not just a wrong name. It has to be taken before the edit, as does the
    // count of undo entries.
    const auto file = juce::File::createTempFile ("sheet.xml");
    const auto before = savedBytes (*document, file);
    const auto undoEntries = document->XgetUndoBuffer().size();

    typeInto (name, "Mixer");
    EXPECT_EQ (a->name, "Mixer");
    EXPECT_EQ (b->name, "Mixer");
    EXPECT_EQ (name.editor.getText(), "Mixer");

    // One group: its start and one snapshot per box.
    const auto& buffer = document->XgetUndoBuffer();
    // Fatal, because the next lines index into the new entries. If the buffer held 5 entries
    // before, it holds 8 now: the group start at 5 and the two snapshots at 6 and 7.
    ASSERT_EQ (buffer.size(), undoEntries + 3);
    EXPECT_EQ (buffer[undoEntries]->actionType, C_undoGroupStart);
    EXPECT_EQ (buffer[undoEntries + 1]->actionType, C_undoModified);

    // A single undo has to take back both names, which is what the group is for.
    document->XperformUndoAction();
    EXPECT_EQ (savedBytes (*document, file), before);
    file.deleteFile();
}

TEST_F (XObjectPropertyDisplayTest, TheSourceOfPropertiesAndWhereAnEditIsRecorded)
{
    // The module needs an output: the link starts there, and the point edit further down renames
    // that same output.
    auto* module = addPastable (100, 100, 1, 1);
    auto* other = addPastable (400, 100, 1, 0);
    connect (module, 0, other, 0);

    // Nothing selected: the editor's container.
    editor->xdeSelectAll();
    editor->xupdatePropertyEditor (true);
    EXPECT_EQ (sheet->editor, editor.get());
    EXPECT_TRUE (sheet->selectedComponentViews.isEmpty());
    EXPECT_EQ (sheet->undoContainer, document.get());

    // Component views win over link views, link views over point views.
    editor->XguiComponentSingleSelectRequestHandler (viewOf (module));
    // The link goes straight into the selection list, so that a component and a link are selected
    // at the same moment. It is cleared again afterwards to keep it out of the cases that follow.
    editor->selectedLinks.add (linkView (module, 0));
    editor->xupdatePropertyEditor (true);
    EXPECT_EQ (sheet->selectedComponentViews.size(), 1);
    EXPECT_TRUE (sheet->selectedLinkViews.isEmpty());
    EXPECT_EQ (sheet->editor, nullptr);
    editor->selectedLinks.clear();

    // A point edit is recorded as a change of the component that owns the point.
    editor->xdeSelectAll();
    // The component had to be deselected first: component views win, so the point would not have
    // reached the sheet.
    editor->XguiIOMultipleSelectRequestHandler (outputView (module, 0));
    editor->xupdatePropertyEditor (true);
    ASSERT_EQ (sheet->selectedIOViews.size(), 1);
    ASSERT_TRUE (sheet->propertyShown[PROP_IO_LABEL]);

    typeInto (widget<XStringInputTextBox> (PROP_IO_LABEL), "Main L");
    EXPECT_EQ (module->outputPoints[0]->label, "Main L");
    const auto& buffer = document->XgetUndoBuffer();
    ASSERT_FALSE (buffer.empty());
    EXPECT_EQ (buffer.back()->actionType, C_undoModified);
    EXPECT_NE (buffer.back()->object, nullptr);
    // The entry is matched by component ID rather than by pointer, so the check does not depend on
    // whether the entry holds the module itself or a copy.
    EXPECT_EQ (buffer.back()->object->componentID, module->componentID);

    // An edit the view refuses still reloads the list: the old value shows again.
    editor->XguiComponentSingleSelectRequestHandler (viewOf (module));
    editor->xupdatePropertyEditor (true);
    auto& type = widget<XStringInputTextBox> (PROP_TYPE);
    const auto shownType = type.editor.getText();
    // The handler takes its value by non-const reference, so a temporary would not compile.
    juce::var refused ("Something else");
    sheet->XpropertyDataChangedHandler (PROP_TYPE, refused);
    EXPECT_EQ (type.editor.getText(), shownType);
    EXPECT_TRUE (sheet->propertyShown[PROP_TYPE]);
}

TEST_F (XObjectPropertyDisplayTest, LayoutOfRowsGroupsAndWidths)
{
    show ([] (XPropertyDataList&) {});
    // An empty list is a case of its own: the sum used below would give -22 for a sheet without
    // groups.
    EXPECT_EQ (sheet->getHeight(), 0);

    // One group with one 18-high row: 20 + 20 + 30 - 22.
    show ([] (XPropertyDataList& l) { l.XaddPropertyData (PROP_NAME, false, "A"); });
    EXPECT_EQ (sheet->getHeight(), 48);
    EXPECT_EQ (sheet->groupHeight[0], 20);
    EXPECT_EQ (sheet->rowY[PROP_NAME], 20);

    struct Case { int width, labelColumn; };

    // The expected columns fit a third of the width less 12, rounded down and held between 40 and
    // 100. 200 gives 188 / 3 = 62; 131 would give 39 and is raised to 40; 132 and 312 hit the
    // limits exactly; 900 is cut to 100.
    for (auto c : { Case { 131, 40 }, Case { 132, 40 }, Case { 200, 62 }, Case { 312, 100 }, Case { 900, 100 } })
    {
        sheet->sheetWidth = c.width;
        // A new width takes effect only with this call; the property list itself stays as it was
        // shown.
        sheet->xrepositionAttributes();
        auto& name = widget<XStringInputTextBox> (PROP_NAME);
        EXPECT_EQ (sheet->propertyLabels[PROP_NAME].getWidth(), c.labelColumn + 20) << c.width;
        // The column cancels out at the right edge, which is always 22 short of the sheet. For 200
        // the box starts at 62 + 25 = 87 and is 200 - 62 - 47 = 91 wide, so it ends at 178.
        EXPECT_EQ (name.editor.getBounds(), juce::Rectangle<int> (c.labelColumn + 25, 20, c.width - c.labelColumn - 47, 18)) << c.width;
        EXPECT_EQ (sheet->getWidth(), c.width);
    }

    // Taller than the visible height: room for the scroll bar; the rows keep their places.
    sheet->sheetWidth = 312;
    // 40 is less than the 48 the content needs, so the sheet gives up 12 of its 312. The label
    // column must still come from 312: worked out from the narrowed 300 it would be 288 / 3 = 96
    // instead of 100.
    sheet->visibleHeight = 40;
    sheet->xrepositionAttributes();
    EXPECT_EQ (sheet->getWidth(), 300);
    EXPECT_EQ (sheet->propertyLabels[PROP_NAME].getWidth(), 100 + 20);

    // The control list sits at x 10 and grows 35 per entry; a lone entry keeps its button off.
    sheet->sheetWidth = 300;
    // Back to the values of SetUp, which the remaining layouts count on.
    sheet->visibleHeight = 5000;
    juce::Array<juce::var> three { "a", "b", "c" };
    show ([&] (XPropertyDataList& l) { l.XaddPropertyData (PROP_CONTROL_LIST, false, three); });
    auto& list = widget<XBaseActionList> (PROP_CONTROL_LIST);
    // 18 + 35 * 3 = 123, and 18 + 35 = 53 for the single entry below.
    EXPECT_EQ (sheet->rowHeight[PROP_CONTROL_LIST], 123);
    // The list starts further left than a text box but ends at the same right edge: 10 + 268 =
    // 278, which is 22 short of 300.
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (10, 20, 300 - 32, 123));
    EXPECT_TRUE (list.rowButtons[2]->isEnabled());

    juce::Array<juce::var> one { "a" };
    show ([&] (XPropertyDataList& l) { l.XaddPropertyData (PROP_CONTROL_LIST, false, one); });
    EXPECT_EQ (sheet->rowHeight[PROP_CONTROL_LIST], 53);
    // The reference taken for three entries is still used here and for forty, so the sheet has to
    // refill its widgets rather than build new ones for each list.
    EXPECT_FALSE (list.rowButtons[0]->isEnabled());

    // Forty entries: forty rows, each with its button, and a sheet tall enough for the last.
    juce::Array<juce::var> forty;

    for (int i = 0; i < 40; ++i)
        forty.add ("entry " + juce::String (i + 1));

    show ([&] (XPropertyDataList& l) { l.XaddPropertyData (PROP_CONTROL_LIST, false, forty); });
    EXPECT_EQ (sheet->rowHeight[PROP_CONTROL_LIST], 18 + 35 * 40);
    EXPECT_EQ (list.getHeight(), 18 + 35 * 40);
    ASSERT_EQ (list.rowButtons.size(), 40);
    EXPECT_TRUE (list.rowButtons[39]->isVisible() && list.rowButtons[39]->isEnabled());
    EXPECT_GE (sheet->getHeight(), list.getBottom());

    // Groups in index order, rows in ID order, 30 between groups.
    show ([] (XPropertyDataList& l)
    {
        // Reported out of order on purpose: Y before X, and the name, whose group comes first,
        // between them. The rows must still land at 20 for the name, 70 for X and 90 for Y.
        l.XaddPropertyData (PROP_Y, false, 2);
        l.XaddPropertyData (PROP_NAME, false, "A");
        l.XaddPropertyData (PROP_X, false, 1);
    });
    EXPECT_EQ (sheet->rowY[PROP_NAME], 20);
    EXPECT_EQ (sheet->rowY[PROP_X], 20 + 20 + 30);
    EXPECT_EQ (sheet->rowY[PROP_Y], 20 + 20 + 30 + 20);
    // The previous call showed this row, so a property that drops out of the list has to be hidden
    // again.
    EXPECT_FALSE (sheet->propertyLabels[PROP_CONTROL_LIST].isVisible());
}

TEST_F (XObjectPropertyDisplayTest, ValuesAsEachKindShowsThem)
{
    // The cases stand on both sides of each limit: grey below 90, yellow from 90, red from 99.9.
    struct Bar { double percent; juce::Colour colour; const char* text; };

    for (auto c : { Bar { 89.99, juce::Colours::grey, "89.99%" }, Bar { 90.0, juce::Colours::yellow, "90.00%" },
                    Bar { 99.89, juce::Colours::yellow, "99.89%" }, Bar { 99.9, juce::Colours::red, "99.90%" },
                    Bar { 150.0, juce::Colours::red, "150.00%" } })
    {
        show ([&] (XPropertyDataList& l) { l.XaddPropertyData (PROP_MODULE_MIPS, true, c.percent); });
        auto& bar = widget<XBasePercentageBar> (PROP_MODULE_MIPS);
        EXPECT_EQ (bar.bar.findColour (juce::ProgressBar::foregroundColourId), c.colour) << c.percent;
        EXPECT_EQ (bar.text, c.text);
    }

    // The last case was 150 percent: the text tells the true value, while the bar stops just short
    // of full. A juce::ProgressBar draws a moving "busy" pattern for values outside 0 to 1, so the
    // value must not be passed on uncapped.
    EXPECT_EQ (widget<XBasePercentageBar> (PROP_MODULE_MIPS).progress, 0.9999);

    // Options the objects give: only the common ones; a fixed list stays as built.
    show ([] (XPropertyDataList& l)
    {
        // Options belong to the property added just before them, once per object. The sets 2, 4, 8
        // and 4, 8, 16 leave 4 and 8.
        l.XaddPropertyData (PROP_NUM_INPUTS, false, 4);
        l.XsetPropertyOptions (PROP_NUM_INPUTS, { "2", "4", "8" }, { 2, 4, 8 });
        l.XaddPropertyData (PROP_NUM_INPUTS, false, 4);
        l.XsetPropertyOptions (PROP_NUM_INPUTS, { "4", "8", "16" }, { 4, 8, 16 });
        l.XaddPropertyData (PROP_DIAL_TYPE, false, 1);
        l.XsetPropertyOptions (PROP_DIAL_TYPE, { "Only" }, { 1 });
    });
    auto& inputs = widget<XNumberComboBox> (PROP_NUM_INPUTS);
    EXPECT_EQ (inputs.optionNames, juce::StringArray ("4", "8"));
    EXPECT_EQ (inputs.combo.getText(), "4");
    auto& dial = widget<XNumberComboBox> (PROP_DIAL_TYPE);
    EXPECT_EQ (dial.optionNames.size(), 12);
    // The value is looked up among the IDs, not used as an index: ID 1 stands at index 6 of the
    // built-in list. The "Only" offered with the same ID must not replace it.
    EXPECT_EQ (dial.combo.getText(), "Round Dial");

    // Several objects: a property without the multi-edit flag is disabled although the values
    // agree; read-only disables always; check boxes show the first value, never "<-->".
    show ([] (XPropertyDataList& l)
    {
        // Adding a property twice stands for two selected objects that both have it.
        for (int i = 0; i < 2; ++i)
        {
            l.XaddPropertyData (PROP_3RD_PARTY_DESCRIPTION, false, "same");
            l.XaddPropertyData (PROP_DEVICE_IP, false, "10.0.0.1");
            // Only the second object is read-only here, which is enough to disable the row for
            // both.
            l.XaddPropertyData (PROP_CABLE_ID, i == 1, "C1");
            l.XaddPropertyData (PROP_KEEP_CONNECTED, false, i == 0);
        }
    });
    EXPECT_FALSE (widget<XStringInputTextBox> (PROP_3RD_PARTY_DESCRIPTION).editor.isEnabled());
    EXPECT_TRUE (widget<XStringInputTextBox> (PROP_DEVICE_IP).editor.isEnabled());
    EXPECT_FALSE (widget<XStringInputTextBox> (PROP_CABLE_ID).editor.isEnabled());
    auto& keep = widget<XBooleanCheckBox> (PROP_KEEP_CONNECTED);
    EXPECT_TRUE (keep.toggle.getToggleState());
    EXPECT_EQ (keep.toggle.getButtonText(), keep.onText);

    // Password rows show bullets; others do not.
    for (int id : { PROP_PANEL_SETTINGS_PASSWORD, PROP_CONTROL_INTERFACE_PASSWORD, PROP_REMOTE_LOADING_PASSWORD, PROP_PANEL_MASTER_PASSWORD })
        EXPECT_TRUE (widget<XStringInputTextBox> (id).XisMasked()) << id;

    EXPECT_FALSE (widget<XStringInputTextBox> (PROP_NAME).XisMasked());
}

TEST_F (XObjectPropertyDisplayTest, DifferingValuesAreNeverReportedAsEdits)
{
    show ([] (XPropertyDataList& l)
    {
        for (int i = 0; i < 2; ++i)
        {
            l.XaddPropertyData (PROP_NAME, false, "N" + juce::String (i));
            l.XaddPropertyData (PROP_OBJECT_COLOR, false, i == 0 ? "Red" : "Blue");
            l.XaddPropertyData (PROP_DIAL_TYPE, false, i + 1);
            l.XaddPropertyData (PROP_INVERT, false, i == 0);
            l.XaddPropertyData (PROP_ACT_AS_ACTION_BUTTON, false, i == 0 ? "x" : "y");
            l.XaddPropertyData (PROP_PORT, false, i);
            l.XaddPropertyData (PROP_BG_IMAGE, false, "p" + juce::String (i));
        }
    });

    // The listener joins after the values are shown, so what it could catch are reports still
    // waiting in the message queue.
    ReportedEdits reports;

    for (int id = 0; id < XObjectPropertyDisplay::C_propertyCount; ++id)
        if (auto* w = sheet->XgetWidget (id))
            w->listeners.add (&reports);

    // JUCE combo boxes and text editors can post their change messages instead of sending them at
    // once. Without running the queue, a wrong report would not arrive before the check and the
    // test would pass for nothing.
    drainMessageQueue();

    // A combo box has one extra item in front of its options, and differing values select that
    // item at index 0.
    for (int id : { PROP_OBJECT_COLOR, PROP_DIAL_TYPE, PROP_INVERT, PROP_ACT_AS_ACTION_BUTTON })
        EXPECT_EQ (dynamic_cast<XBaseComboBox*> (sheet->XgetWidget (id))->combo.getSelectedItemIndex(), 0) << id;

    EXPECT_EQ (widget<XStringInputTextBox> (PROP_NAME).editor.getText(), "<-->");
    EXPECT_EQ (widget<XInt32InputTextBox> (PROP_PORT).editor.getText(), "<-->");
    EXPECT_EQ (widget<XFileSelectionBox> (PROP_BG_IMAGE).fileName.getText(), "<-->");

    // Losing the focus without typing reports nothing either.
    widget<XStringInputTextBox> (PROP_NAME).textEditorFocusLost (widget<XStringInputTextBox> (PROP_NAME).editor);
    EXPECT_TRUE (reports.edits.isEmpty()) << reports.edits.joinIntoString (", ");

    // The listener lives on this test's stack while the sheet belongs to the panel, so a pointer
    // left behind would dangle. The checks above are EXPECTs, which carry on after a failure, so
    // that this loop is still reached.
    for (int id = 0; id < XObjectPropertyDisplay::C_propertyCount; ++id)
        if (auto* w = sheet->XgetWidget (id))
            w->listeners.removeFirstMatchingValue (&reports);
}

//==============================================================================
TEST (XPropertyCatalogueTest, WidgetsAndFlagsFollowTheCatalogue)
{
    XObjectPropertyDisplay sheet;

    // Widgets per kind: rows of that kind; the kinds without rows still get one.
    const std::array<int, 16> widgets { 42, 5, 16, 1, 11, 52, 32, 2, 15, 1, 1, 7, 4, 1, 25, 1 };
    // The position in the array is the kind: 0 for string boxes, 5 for number combo boxes. The
    // numbers have to follow when properties are added to the catalogue or change their kind.
    EXPECT_EQ (XObjectPropertyDisplay::C_kindWidgetCount, widgets);
    EXPECT_EQ (sheet.stringInputBoxes.size(), 42);
    EXPECT_EQ (sheet.numberComboBoxes.size(), 52);

    // Every property has its own widget.
    std::set<XPropertyInputBox*> distinct;

    for (int id = 0; id < XObjectPropertyDisplay::C_propertyCount; ++id)
    {
        auto* w = sheet.XgetWidget (id);
        ASSERT_NE (w, nullptr) << id;
        EXPECT_EQ (w->propertyID, id);
        EXPECT_TRUE (w->listeners.contains (&sheet));
        distinct.insert (w);
    }

    // A set keeps a pointer once, so two properties sharing a widget would make it smaller than
    // the property count.
    EXPECT_EQ ((int) distinct.size(), XObjectPropertyDisplay::C_propertyCount);

    // Exactly these properties stay read-only in a multi-object selection.
    juce::Array<int> single;

    for (int id = 0; id < XObjectPropertyDisplay::C_propertyCount; ++id)
        if (! XObjectPropertyDisplay::C_EnableMultipleEdit[(size_t) id])
            single.add (id);

    // These are plain property IDs, so renumbering the properties changes this list even if no
    // flag does.
    EXPECT_EQ (single, juce::Array<int> ({ 19, 138, 146, 156, 157, 158, 159, 165, 166, 167, 181, 182, 199, 202, 203, 211, 212 }));

    // Names, suffixes and tooltips.
    struct Name { int id; const char* text; };

    for (auto c : { Name { PROP_ID, "ID" }, Name { PROP_FIRST_CORE_DATA_MEM_A, "Data Mem A" },
                    Name { PROP_LAST_CORE_INSTRUCTION_MEM_B, "Instruction Mem B" }, Name { PROP_CARD_SLOT_1, "Card Slot 1" },
                    Name { PROP_CARD_SLOT_24, "Card Slot 24" }, Name { PROP_CONTROL_ACTION_OPTION, "Control Action Value" } })
        EXPECT_EQ (XObjectPropertyDisplay::C_PropertyName[c.id], c.text) << c.id;

    EXPECT_EQ (XObjectPropertyDisplay::C_GroupName[25], "Resource Usage (1st Core)");
    EXPECT_EQ (XObjectPropertyDisplay::C_GroupName[26], "Resource Usage (Last Core)");
    EXPECT_EQ (XObjectPropertyDisplay::C_GroupName[37], "SuperUser");
    EXPECT_TRUE (XObjectPropertyDisplay::C_GroupName[43].isEmpty());
    EXPECT_EQ (XObjectPropertyDisplay::C_PropertyTooltip[PROP_LAST_CORE_MIPS], "DSP processing resource usage (MIPS) in core 2.");
    EXPECT_EQ (sheet.propertyLabels[PROP_CARD_SLOT_8].getTooltip(), "Configurable device IO card slot.");
    // Slots 8 and 9 are the two sides of a limit: the tooltip ends with slot 8.
    EXPECT_TRUE (sheet.propertyLabels[PROP_CARD_SLOT_9].getTooltip().isEmpty());
    EXPECT_EQ (dynamic_cast<XFileSelectionBox*> (sheet.XgetWidget (PROP_IMAGE_FILE_NAME))->fileExtension, ".png");
}

TEST (XPropertyCatalogueTest, FixedOptionListsAndTheirUse)
{
    using D = XObjectPropertyDisplay;
    // Held by pointer so that the sheet can be destroyed and built again halfway through the test.
    auto sheet = std::make_unique<D>();

    // The lists are held by reference, so the second check() sees them as they are then, including
    // anything a second sheet might have added.
    struct Entry { const juce::StringArray& names; const juce::Array<int>& ids; int size, index; const char* text; int id; };

    // An ID follows neither from the text nor from the place: "64" stands at index 64 with ID 65,
    // "Round Dial" at index 6 with ID 1, and the timeouts hold milliseconds or -1.
    const Entry entries[] {
        { D::C_fontSizeString, D::C_fontSizeID, 13, 12, "72", 72 },
        { D::C_controlDialTypeString, D::C_controlDialTypeID, 12, 0, "Vertical Slider", 2 },
        { D::C_controlDialTypeString, D::C_controlDialTypeID, 12, 6, "Round Dial", 1 },
        { D::C_controlButtonTypeString, D::C_controlButtonTypeID, 13, 3, "Image Push/Action Button", 7 },
        { D::C_wallControlTypeString, D::C_wallControlTypeID, 6, 2, "Momentary ON/OFF Button", 6 },
        { D::C_device64IOString, D::C_device64IOID, 65, 64, "64", 65 },
        { D::C_device128IOString, D::C_device128IOID, 129, 128, "128", 129 },
        { D::C_deviceEthernetIOString, D::C_deviceEthernetIOID, 9, 0, "None", 1 },
        { D::C_numOfDecimalString, D::C_numOfDecimalID, 4, 3, "3", 4 },
        { D::C_controlAccessTimeoutString, D::C_controlAccessTimeoutID, 12, 0, "No timeout", -1 },
        { D::C_controlAccessTimeoutString, D::C_controlAccessTimeoutID, 12, 6, "20 mins", 1200000 },
        { D::C_dorveSliderTimeoutString, D::C_dorveSliderTimeoutID, 6, 0, "Default", 99 },
        { D::C_dorveSliderTimeoutString, D::C_dorveSliderTimeoutID, 6, 5, "Never", -1 },
        { D::C_controlLineThicknessString, D::C_controlLineThicknessID, 10, 9, "10", 10 },
        { D::C_firNumOfTapString, D::C_firNumOfTapID, 10, 9, "4096 Taps", 10 },
        { D::C_masterEnableString, D::C_masterEnableID, 2, 0, "Disable", 1 },
        { D::C_miniButtonActionString, D::C_miniButtonActionID, 2, 1, "Act as action button", 2 },
        { D::C_controlPanelLEDColourString, D::C_controlPanelLEDColourID, 8, 3, "Green", 4 },
        { D::C_controlPanelLEDColourString, D::C_controlPanelLEDColourID, 8, 7, "Green", 8 },
    };

    auto check = [&]
    {
        for (const auto& e : entries)
        {
            EXPECT_EQ (e.names.size(), e.size) << e.text;
            EXPECT_EQ (e.ids.size(), e.size) << e.text;
            EXPECT_EQ (e.names[e.index], e.text);
            EXPECT_EQ (e.ids[e.index], e.id) << e.text;
        }

        // Every timeout text names the duration its value holds.
        for (int i = 1; i < D::C_controlAccessTimeoutID.size(); ++i)
        {
            const auto text = D::C_controlAccessTimeoutString[i];
            // The number leading the text times its unit: "20 mins" gives 20 * 60000 = 1200000.
            // Entry 0, "No timeout", is left out because its -1 is no duration.
            const int unit = text.contains ("sec") ? 1000 : text.contains ("min") ? 60000 : 3600000;
            EXPECT_EQ (D::C_controlAccessTimeoutID[i], text.getIntValue() * unit) << text;
        }
    };

    check();

    // A second sheet appends nothing.
    sheet.reset();
    // The first sheet is gone before this one is built; assigning without the reset would have had
    // both alive for a moment.
    sheet = std::make_unique<D>();
    check();

    // The lists reach the combo boxes of exactly the flagged number and string properties; the
    // twice-listed "Green" selects the first of the two.
    for (int id = 0; id < D::C_propertyCount; ++id)
    {
        const int kind = D::C_PropertyType[(size_t) id];
        auto* combo = dynamic_cast<XBaseComboBox*> (sheet->XgetWidget (id));
        const auto* names = D::XgetOptionNames (D::C_Catalogue[(size_t) id].optionList);

        // Checked in both directions: kinds 5 and 6 with the flag must have a list and show it
        // unchanged, and every other property must have none. The combo pointer may be null for
        // other kinds and is used only in this branch.
        if ((kind == 5 || kind == 6) && D::C_SystemDefinedLimits[(size_t) id])
        {
            ASSERT_NE (names, nullptr) << id;
            EXPECT_EQ (combo->optionNames, *names) << id;
        }
        else
            EXPECT_EQ (names, nullptr) << id;
    }

    auto& led = *dynamic_cast<XStringComboBox*> (sheet->XgetWidget (PROP_TOUCH_LED_COLOR));
    led.XsetValue ("Green");
    // "Green" stands at 3 and 7 in the list; the extra item in front moves the first of them to 4.
    EXPECT_EQ (led.combo.getSelectedItemIndex(), 4);
}
