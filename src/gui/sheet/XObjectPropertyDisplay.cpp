/*
 * Shows the properties of the selected objects as labelled rows in framed groups and writes edits
 * back to those objects. The constructor ties each property ID to one widget of its kind for the
 * life of the sheet. Showing works from propertyList: xshowPropertyList fills the widgets of the
 * present entries, then lays out the rows, and paint draws the frames from the group heights the
 * layout left behind. An edit travels from a widget to XpropertyDataChangedHandler, into the
 * selected views or the editor, and back through a freshly loaded propertyList.
 */
#include "gui/sheet/XObjectPropertyDisplay.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"
#include "gui/schematic/XGUISizableComponent.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/core/XLink.h"
#include "model/core/XUndoableContainer.h"
#include "services/XLogger.h"

namespace
{
    // This kind takes its row height from its contents, not from C_kindRowHeight. The number has
    // to match case 13 in xwidgetOfKind and the count used in xbuildWidgets.
    constexpr int C_kindActionList = 13;

    template <typename Widget>
    void makeWidgets (juce::OwnedArray<Widget>& widgets, int count)
    {
        for (int i = 0; i < count; ++i)
            widgets.add (new Widget());
    }

    /** A value as the text the text kinds show. */
    juce::String textOf (const juce::var& value)
    {
        return value.isVoid() ? juce::String() : value.toString();
    }
}

XObjectPropertyDisplay::XObjectPropertyDisplay()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! C_initialized)
    {
        // A plain flag is enough because sheets are built on the message thread only. The tables
        // must be filled before the loop below copies names and tooltips into the labels.
        C_initialized = true;
        xfillTables();
    }

    for (int id = 0; id < C_propertyCount; ++id)
    {
        auto& label = propertyLabels[(size_t) id];
        label.setFont (juce::Font (XLookAndFeel::C_fontSizeMedium, juce::Font::plain));
        label.setJustificationType (juce::Justification::centredRight);
        label.setColour (juce::Label::textColourId, XGUIConstant::C_propertyPanelTextColour);
        label.setText (C_PropertyName[id], juce::dontSendNotification);
        label.setTooltip (C_PropertyTooltip[id]);
        addChildComponent (label);
    }

    xbuildWidgets();

    // Counts the widgets handed out so far for each kind. If IDs 0, 1 and 2 had kinds 2, 0 and 2,
    // they would get int32InputBoxes[0], stringInputBoxes[0] and int32InputBoxes[1].
    std::array<int, C_kindCount> nextWidget {};

    for (int id = 0; id < C_propertyCount; ++id)
    {
        // -1 means the row is not placed on the sheet.
        rowY[(size_t) id] = -1;
        const int kind = C_PropertyType[(size_t) id];

        // A property of unknown kind keeps its hidden label but joins no group, so the layout
        // never reaches it.
        if (! juce::isPositiveAndBelow (kind, C_kindCount))
        {
            rowHeight[(size_t) id] = 0;
            widgetIndex[(size_t) id] = -1;
            XLogger::Xlog (XLOG_ERROR, "XObjectPropertyDisplay::XObjectPropertyDisplay: Unknown property editor");
            continue;
        }

        const int index = nextWidget[(size_t) kind]++;
        // An index past the end of an OwnedArray gives null, so a kind with fewer widgets than
        // catalogue rows leaves the surplus properties with widgetIndex -1.
        auto* widget = xwidgetOfKind (kind, index);
        widgetIndex[(size_t) id] = widget != nullptr ? index : -1;
        rowHeight[(size_t) id] = C_kindRowHeight[(size_t) kind];

        if (widget == nullptr)
            continue;

        const auto& row = C_Catalogue[(size_t) id];

        // Combo boxes with a fixed list get their options once, here; the others get them with
        // each entry in xupdatePropertyData. Only the names are tested for null, so XgetOptionIDs
        // must know every list that XgetOptionNames knows.
        if ((kind == 5 || kind == 6) && row.systemDefinedLimits)
            if (auto* names = XgetOptionNames (row.optionList))
                static_cast<XBaseComboBox*> (widget)->XsetOptions (*names, *XgetOptionIDs (row.optionList));

        if (kind == 11 && id == PROP_IMAGE_FILE_NAME && row.systemDefinedLimits)
            static_cast<XFileSelectionBox*> (widget)->fileExtension = C_imageFileExtension;

        if (kind == 0 && XisMaskedProperty (id))
            static_cast<XStringInputTextBox*> (widget)->XsetMasked (true);

        if (kind == C_kindActionList)
            static_cast<XBaseActionList*> (widget)->keepLastRow = true;

        if (kind == 14)
        {
            auto* bar = static_cast<XBasePercentageBar*> (widget);
            bar->warningLevel = 0.9;
            bar->alarmLevel = 0.999;
        }

        // The two arrays grow in step, so the same position in both means the same property;
        // xrepositionAttributes relies on it. Because IDs are visited in rising order, the rows of
        // a group also appear in ID order.
        groupWidgets[(size_t) row.group].add (widget);
        groupPropertyIDs[(size_t) row.group].add (id);

        widget->listeners.addIfNotAlreadyThere (this);
        // The edit handler is given a property ID, not a widget, so each widget has to carry the
        // ID it edits.
        widget->propertyID = id;

        if (auto* ui = widget->XgetPropertyUI())
        {
            ui->setVisible (true);
            addChildComponent (ui);
        }

        widget->XsetVisible (false);
    }
}

XObjectPropertyDisplay::~XObjectPropertyDisplay()
{
    // Listeners and child components are detached while the widgets still exist; the owned arrays
    // delete them only after this body has run.
    for (int id = 0; id < C_propertyCount; ++id)
        if (auto* widget = XgetWidget (id))
            widget->listeners.removeFirstMatchingValue (this);

    removeAllChildren();
}

void XObjectPropertyDisplay::xbuildWidgets()
{
    // The number of a kind must name the same array here and in xwidgetOfKind, and xshowValue
    // casts by it too. Kinds 1 and 15 share a widget class but keep separate arrays, since each
    // kind has its own row height and count.
    makeWidgets (stringInputBoxes, C_kindWidgetCount[0]);
    makeWidgets (multilineInputBoxes, C_kindWidgetCount[1]);
    makeWidgets (int32InputBoxes, C_kindWidgetCount[2]);
    makeWidgets (int64InputBox, C_kindWidgetCount[3]);
    makeWidgets (colorComboBoxes, C_kindWidgetCount[4]);
    makeWidgets (numberComboBoxes, C_kindWidgetCount[5]);
    makeWidgets (stringComboBoxes, C_kindWidgetCount[6]);
    makeWidgets (booleanComboBoxes, C_kindWidgetCount[7]);
    makeWidgets (booleanCheckBoxes, C_kindWidgetCount[8]);
    makeWidgets (dateSelectorBox, C_kindWidgetCount[9]);
    makeWidgets (timeSelectorBox, C_kindWidgetCount[10]);
    makeWidgets (fileSelectionBoxes, C_kindWidgetCount[11]);
    makeWidgets (actionButtons, C_kindWidgetCount[12]);
    makeWidgets (actionList, C_kindWidgetCount[13]);
    makeWidgets (percentageBars, C_kindWidgetCount[14]);
    makeWidgets (tallMultilineInputBox, C_kindWidgetCount[15]);
}

XPropertyInputBox* XObjectPropertyDisplay::xwidgetOfKind (int kind, int index) const
{
    switch (kind)
    {
        case 0:  return stringInputBoxes[index];
        case 1:  return multilineInputBoxes[index];
        case 2:  return int32InputBoxes[index];
        case 3:  return int64InputBox[index];
        case 4:  return colorComboBoxes[index];
        case 5:  return numberComboBoxes[index];
        case 6:  return stringComboBoxes[index];
        case 7:  return booleanComboBoxes[index];
        case 8:  return booleanCheckBoxes[index];
        case 9:  return dateSelectorBox[index];
        case 10: return timeSelectorBox[index];
        case 11: return fileSelectionBoxes[index];
        case 12: return actionButtons[index];
        case 13: return actionList[index];
        case 14: return percentageBars[index];
        case 15: return tallMultilineInputBox[index];
        default: return nullptr;
    }
}

namespace
{
    XObjectPropertyDisplay* theSheet()
    {
        // Without a panel or a display there is no sheet to clean, and the forget methods then do
        // nothing.
        auto* panel = XObjectPropertyPanel::C_Singleton;
        return panel != nullptr ? panel->propertyDisplay : nullptr;
    }
}

void XObjectPropertyDisplay::XforgetView (const XGUISizableComponent* view)
{
    // Only the address is compared and the view is never touched through it, so this also works
    // while the view is being destroyed.
    if (auto* sheet = theSheet())
        sheet->selectedComponentViews.removeAllInstancesOf (const_cast<XGUISizableComponent*> (view));
}

void XObjectPropertyDisplay::XforgetView (const XGUIIO* view)
{
    if (auto* sheet = theSheet())
        sheet->selectedIOViews.removeAllInstancesOf (const_cast<XGUIIO*> (view));
}

void XObjectPropertyDisplay::XforgetView (const XGUILink* view)
{
    if (auto* sheet = theSheet())
        sheet->selectedLinkViews.removeAllInstancesOf (const_cast<XGUILink*> (view));
}

void XObjectPropertyDisplay::XforgetEditor (const XBaseEditor* gone)
{
    auto* sheet = theSheet();

    // A match with either pointer is enough: the sheet may show views loaded by sourceEditor while
    // editor is null.
    if (sheet == nullptr || (sheet->editor != gone && sheet->sourceEditor != gone))
        return;

    // The views and the undo container are dropped along with the editor. The rows stay on screen
    // until the next showing; an edit made before that finds no target and leaves an empty sheet.
    sheet->editor = nullptr;
    sheet->sourceEditor = nullptr;
    sheet->undoContainer = nullptr;
    sheet->selectedComponentViews.clear();
    sheet->selectedLinkViews.clear();
    sheet->selectedIOViews.clear();
}

XPropertyInputBox* XObjectPropertyDisplay::XgetWidget (QueltoPropertyID id) const
{
    // The range test has to come first because the ID is used as an index. A null result also
    // covers an unknown kind and a property whose widget was not made.
    if (! juce::isPositiveAndBelow (id, C_propertyCount) || widgetIndex[(size_t) id] < 0)
        return nullptr;

    return xwidgetOfKind (C_PropertyType[(size_t) id], widgetIndex[(size_t) id]);
}

//==============================================================================
void XObjectPropertyDisplay::xupdatePropertyData (QueltoPropertyID id, const XPropertyData& data)
{
    if (! juce::isPositiveAndBelow (id, C_propertyCount))
        return;

    const int kind = C_PropertyType[(size_t) id];

    if (! juce::isPositiveAndBelow (kind, C_kindCount))
    {
        XLogger::Xlog (XLOG_ERROR, "XObjectPropertyDisplay::XObjectPropertyDisplay: Unknown property type");
        return;
    }

    auto* widget = XgetWidget (id);

    if (widget == nullptr)
        return;

    // A property that does not allow multiple editing is still shown for several objects, but
    // disabled; with one object selected the same property can be edited unless it is read-only.
    const bool enabled = ! data.readOnly && (! data.severalObjects || C_EnableMultipleEdit[(size_t) id]);

    // New options go in before xshowValue sets the value, so that the value is chosen from the
    // current list and not from that of the previous object.
    if ((kind == 5 || kind == 6) && ! C_SystemDefinedLimits[(size_t) id])
        static_cast<XBaseComboBox*> (widget)->XsetOptions (data.optionNames, data.optionIDs);

    widget->XsetEnable (enabled);
    // Set before xshowValue, which asks the widget whether it shows differing values and must not
    // get the answer for the previous selection.
    widget->severalObjects = data.severalObjects;
    widget->sameValue = data.sameValue;
    xshowValue (id, kind, *widget, data, enabled);
}

void XObjectPropertyDisplay::xshowValue (QueltoPropertyID id, int kind, XPropertyInputBox& widget,
                                         const XPropertyData& data, bool enabled)
{
    const auto& value = data.value;

    // The casts are unchecked and rest on the kind table: the widgets of kinds 0, 1, 9, 10 and 15
    // all have to derive from XStringInputTextBox.
    switch (kind)
    {
        case 0: case 1: case 9: case 10: case 15:
            static_cast<XStringInputTextBox&> (widget).XsetValue (textOf (value));
            break;

        case 2:
            static_cast<XInt32InputTextBox&> (widget).XsetValue ((juce::int32) (int) value);
            break;

        case 3:
            // Read as 64 bits, since going through int as kind 2 does would cut large values.
            static_cast<XInt64InputTextBox&> (widget).XsetValue ((juce::int64) value);
            break;

        case 4:
            static_cast<XColorComboBox&> (widget).XsetValue (textOf (value));
            break;

        case 5:
            static_cast<XNumberComboBox&> (widget).XsetValue ((int) value);
            break;

        case 6:
            static_cast<XStringComboBox&> (widget).XsetValue (textOf (value));
            break;

        case 7:
            static_cast<XBooleanComboBox&> (widget).XsetValue ((bool) value);
            break;

        case 8:
        {
            // Check boxes have no differing state: they show the first object's value.
            auto& box = static_cast<XBooleanCheckBox&> (widget);
            const bool on = (bool) value;

            if (on != box.currentValue || widget.XshowsDifferingValues())
                box.XsetValue (on);

            break;
        }

        case 11:
        {
            auto& box = static_cast<XFileSelectionBox&> (widget);

            if (widget.XshowsDifferingValues())
                box.XsetMultipleDataValue();
            else if (textOf (value) != box.currentPath || box.currentPath == XPropertyInputBox::C_differingValues)
                box.XsetValue (textOf (value));

            break;
        }

        case 12:
        {
            auto& button = static_cast<XBaseActionButton&> (widget);

            if (button.actionText != textOf (value))
            {
                button.XsetValue (textOf (value));
                button.button.repaint();
            }

            break;
        }

        case C_kindActionList:
        {
            auto& list = static_cast<XBaseActionList&> (widget);
            // Anything but an array becomes an empty one, so getArray never returns null. The list
            // must get its new rows straight after this, as the array it was given before may be
            // released here.
            actionListRows = value.isArray() ? value : juce::var (juce::Array<juce::var>());
            list.XsetRows (actionListRows.getArray());
            list.XsetEnable (enabled);
            // The height follows the number of rows, so the layout has to run after the values are
            // shown, as it does in xshowPropertyList.
            rowHeight[(size_t) id] = XBaseActionList::XheightFor (list.rowCount);
            break;
        }

        case 14:
            static_cast<XBasePercentageBar&> (widget).XsetValue ((double) value);
            break;

        default:
            break;
    }
}

//==============================================================================
void XObjectPropertyDisplay::xshowPropertyList()
{
    // This loop rewrites propertyShown for every ID but only ever switches groups on. Callers
    // therefore clear groupVisible first, or groups of the previous selection would stay.
    for (int id = 0; id < C_propertyCount; ++id)
    {
        const auto& entry = propertyList.XgetPropertyData (id);
        propertyShown[(size_t) id] = entry.present;

        if (! entry.present)
            continue;

        groupVisible[(size_t) C_PropertyGroup[(size_t) id]] = true;
        xupdatePropertyData (id, entry);
    }

    xrepositionAttributes();
    // The frames can change while the sheet keeps its size, and then setBounds alone would not
    // redraw them.
    repaint();
}

void XObjectPropertyDisplay::xrepositionAttributes()
{
    const int w = sheetWidth;
    // A third of the width, capped at 100: width 300 gives 96, width 400 gives 100. At 132 the
    // formula yields 40, so the change from the fixed value makes no jump.
    const int labelWidth = w < 132 ? 40 : juce::jmin ((w - 12) / 3, 100);
    // paint starts its first frame at 3, so 17 pixels stay free for the group title above the
    // first row. Both methods advance by the group's height plus 30 and must be changed together.
    int y = 20;

    for (int group = 0; group < C_groupCount; ++group)
    {
        groupHeight[(size_t) group] = 0;
        const auto& widgets = groupWidgets[(size_t) group];
        const auto& ids = groupPropertyIDs[(size_t) group];

        for (int i = 0; i < widgets.size(); ++i)
        {
            auto* widget = widgets[i];
            const int id = ids[i];

            if (widget == nullptr)
                continue;

            auto& label = propertyLabels[(size_t) id];

            if (! groupVisible[(size_t) group] || ! propertyShown[(size_t) id])
            {
                rowY[(size_t) id] = -1;
                widget->XsetVisible (false);
                label.setVisible (false);
                continue;
            }

            const int h = rowHeight[(size_t) id];

            // The control list covers the label column as well. Both forms end at w - 22: for
            // width 300 an ordinary row runs from 121 to 278, the list from 10 to 278.
            if (id == PROP_CONTROL_LIST)
                widget->XsetSizeAndPosition (10, y, w - 32, h);
            else
                widget->XsetSizeAndPosition (labelWidth + 25, y, w - labelWidth - 47, h);

            widget->XsetVisible (true);
            label.setBounds (5, y, labelWidth + 20, 18);
            label.setVisible (true);
            rowY[(size_t) id] = y;
            y += h + 2;
            groupHeight[(size_t) group] += h + 2;
        }

        if (groupVisible[(size_t) group])
            y += 30;
    }

    // With no visible group y is still 20 and the sheet gets height 0. One group with a single
    // 18-pixel row ends at y 70, giving 48: its frame ends at 47 and the last pixel holds the
    // lower half of the outline.
    const int contentHeight = y < 42 ? 0 : y - 22;
    // A sheet taller than the visible area is made 12 pixels narrower. The rows need no new layout
    // for that, as they end at w - 22.
    setBounds (0, 0, contentHeight > visibleHeight ? w - 12 : w, contentHeight);
}

void XObjectPropertyDisplay::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_propertyPanelBackgroundColour);
    g.setFont (juce::Font (XLookAndFeel::C_fontSizeSmall));

    const int w = getWidth();
    int y = 3;

    for (int group = 0; group < C_groupCount; ++group)
    {
        if (! groupVisible[(size_t) group])
            continue;

        // The frame is 24 higher than its rows and the step is 30, which leaves 6 pixels between
        // two frames.
        const int h = groupHeight[(size_t) group];
        g.setColour (XGUIConstant::C_propertyPanelGroupBoxColour);
        g.drawRoundedRectangle ((float) 5, (float) y, (float) (w - 10), (float) (h + 24), 5.0f, 2.0f);
        g.setColour (XGUIConstant::C_propertyPanelGroupTextColour);
        g.drawText (C_GroupName[group], 10, y + 3, w - 20, 15, juce::Justification::centredLeft, true);
        y += h + 30;
    }
}

//==============================================================================
void XObjectPropertyDisplay::XtakeTypedText()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // One box at most holds typed text; its report refills the sheet, which keeps the boxes.
    const auto take = [] (auto& boxes)
    {
        for (auto* box : boxes)
            if (box != nullptr && box->XhasTypedText())
                box->XtakeTypedText();
    };

    take (stringInputBoxes);
    take (multilineInputBoxes);
    take (tallMultilineInputBox);
    take (int32InputBoxes);
    take (int64InputBox);
}

void XObjectPropertyDisplay::XpropertyDataChangedHandler (int propertyID, juce::var& value)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (undoContainer != nullptr)
    {
        undoContainer->XpushUndoBufferStart();
        // Stays on for all pushes of this edit, so three selected views are undone in one step. A
        // return added before it is switched off would let later edits join the group.
        undoContainer->grouping = true;
    }

    // The value is read again for every target below, so it must not refer to an entry of this
    // list.
    propertyList.XclearAll();
    groupVisible.fill (false);
    propertyShown.fill (false);

    // Each target takes the edit and reports its new state, so the list ends up holding all of them.
    auto apply = [&] (XBaseObject& view, XBaseObject* recorded)
    {
        // Pushed before the view changes anything, so that the state before the edit is recorded.
        // Without a recorded object the edit still takes effect but leaves no undo entry.
        if (undoContainer != nullptr && recorded != nullptr)
            undoContainer->XpushUndoBuffer (C_undoModified, recorded);

        view.XupdatePropertyAttributes (propertyID, value);
        view.XloadPropertyAttributes (propertyList, editingState, supportDragAndDrop);
    };

    // Only the first non-empty list receives the edit: component views come before links, links
    // before points, and the editor is used when all three are empty.
    if (! selectedComponentViews.isEmpty())
    {
        for (auto* view : selectedComponentViews)
            if (view != nullptr)
                apply (*view, view->XgetModel());
    }
    else if (! selectedLinkViews.isEmpty())
    {
        for (auto* view : selectedLinkViews)
            if (view != nullptr)
                apply (*view, view->XgetModelLink());
    }
    else if (! selectedIOViews.isEmpty())
    {
        // A point's edit is recorded as a change of the component that owns it.
        for (auto* view : selectedIOViews)
            if (view != nullptr)
            {
                auto* point = view->XgetModelPoint();
                apply (*view, point != nullptr ? const_cast<XBaseObject*> (point->parent) : nullptr);
            }
    }
    else if (editor != nullptr)
    {
        // No undo entry is pushed here for the editor's own properties.
        editor->XupdatePropertyAttributes (propertyID, value);
        editor->XloadPropertyAttributes (propertyList, editingState, supportDragAndDrop);
    }

    if (undoContainer != nullptr)
        undoContainer->grouping = false;

    // Runs after all targets have loaded their state, so each row shows the combined result and
    // properties that vanished through the edit are hidden.
    xshowPropertyList();
}
