#pragma once

#include "gui/toolkit/XPropertyButtons.h"
#include "gui/toolkit/XPropertyComboBoxes.h"
#include "gui/toolkit/XPropertyInputBox.h"
#include "services/QueltoPropertyIDs.h"
#include "services/XPropertyDataList.h"

#include <array>

class XBaseEditor;
class XGUIIO;
class XGUILink;
class XGUISizableComponent;
class XUndoableContainer;

/** One row of the property catalogue: where a property is shown, how it is edited and what
    its label and tooltip say. Label and tooltip are rows of the text tables with a fixed text
    appended; -1 is no tooltip. */
struct XPropertyCatalogueRow
{
    juce::int32 group;
    juce::int32 kind;
    bool multipleEdit;
    bool systemDefinedLimits;
    int labelRow;
    const char* labelSuffix;
    int tooltipRow;
    const char* tooltipSuffix;
    int optionList;     // 1.. the fixed option list, 0 none
};

/** The property sheet of the selected objects. Every label and widget is built once, one per
    property ID; showing a selection fills, shows, hides and places them group by group. Edits
    come back from the widgets and go to every selected object inside one undo group. */
class XObjectPropertyDisplay : public juce::Component,
                               public XPropertyInputBoxListener
{
public:
    static constexpr int C_propertyCount = PROP_COUNT;
    static constexpr int C_groupCount = 43;
    static constexpr int C_kindCount = 16;

    XObjectPropertyDisplay();
    ~XObjectPropertyDisplay() override;

    void paint (juce::Graphics& g) override;

    /** A widget's edit: applied to the selection (or the editor's container), then shown again. */
    void XpropertyDataChangedHandler (int propertyID, juce::var& value) override;

    /** Shows one entry of the list in the property's widget. */
    void xupdatePropertyData (QueltoPropertyID id, const XPropertyData& data);

    /** Places the shown rows and sizes the sheet. */
    void xrepositionAttributes();

    /** Marks every present property shown (and its group visible), shows it, lays out and
        repaints: the last steps of loading a selection and of applying an edit. */
    void xshowPropertyList();

    /** Gives the objects the sheet shows what was typed into a text box and not yet taken:
        called before the sheet shows other objects (the framework tells the box of its lost
        focus only after the click that moved the focus has been handled). */
    void XtakeTypedText();

    /** A view or editor that goes away leaves the sheet of the run: it must not be edited later. */
    static void XforgetView (const XGUISizableComponent* view);
    static void XforgetView (const XGUIIO* view);
    static void XforgetView (const XGUILink* view);
    static void XforgetEditor (const XBaseEditor* gone);

    /** The widget of a property, or null when it has none. */
    XPropertyInputBox* XgetWidget (QueltoPropertyID id) const;

    juce::int32 visibleHeight = 0;
    juce::int32 sheetWidth = 0;
    XPropertyDataList propertyList;
    std::array<juce::Array<XPropertyInputBox*>, C_groupCount> groupWidgets;
    std::array<juce::Array<juce::int32>, C_groupCount> groupPropertyIDs;
    std::array<bool, C_groupCount> groupVisible {};
    std::array<juce::Label, C_propertyCount> propertyLabels;
    std::array<bool, C_propertyCount> propertyShown {};
    std::array<juce::int32, C_propertyCount> widgetIndex {};
    std::array<juce::int32, C_propertyCount> rowY {};
    std::array<juce::int32, C_propertyCount> rowHeight {};
    std::array<juce::int32, C_groupCount> groupHeight {};

    juce::OwnedArray<XStringInputTextBox> stringInputBoxes;
    juce::OwnedArray<XMultilineInputTextBox> multilineInputBoxes;
    juce::OwnedArray<XMultilineInputTextBox> tallMultilineInputBox;
    juce::OwnedArray<XInt32InputTextBox> int32InputBoxes;
    juce::OwnedArray<XInt64InputTextBox> int64InputBox;
    juce::OwnedArray<XColorComboBox> colorComboBoxes;
    juce::OwnedArray<XNumberComboBox> numberComboBoxes;
    juce::OwnedArray<XStringComboBox> stringComboBoxes;
    juce::OwnedArray<XBooleanComboBox> booleanComboBoxes;
    juce::OwnedArray<XBooleanCheckBox> booleanCheckBoxes;
    juce::OwnedArray<XDateSelectorBox> dateSelectorBox;
    juce::OwnedArray<XTimeSelectorBox> timeSelectorBox;
    juce::OwnedArray<XFileSelectionBox> fileSelectionBoxes;
    juce::OwnedArray<XBaseActionButton> actionButtons;
    juce::OwnedArray<XBaseActionList> actionList;
    juce::OwnedArray<XBasePercentageBar> percentageBars;

    juce::Array<XGUISizableComponent*> selectedComponentViews;
    juce::Array<XGUIIO*> selectedIOViews;
    juce::Array<XGUILink*> selectedLinkViews;
    XBaseEditor* editor = nullptr;
    XUndoableContainer* undoContainer = nullptr;
    bool editingState = false;
    bool supportDragAndDrop = false;

    /** The editor that loaded the sheet last. */
    const XBaseEditor* sourceEditor = nullptr;

    // The catalogue, indexed by property ID.
    static const std::array<XPropertyCatalogueRow, C_propertyCount> C_Catalogue;
    static const std::array<juce::int32, C_propertyCount> C_PropertyGroup;
    static const std::array<juce::int32, C_propertyCount> C_PropertyType;
    static const std::array<bool, C_propertyCount> C_SystemDefinedLimits;
    static const std::array<bool, C_propertyCount> C_EnableMultipleEdit;

    /** Row height and number of pre-built widgets of each editor kind. */
    static const std::array<int, C_kindCount> C_kindRowHeight;
    static const std::array<int, C_kindCount> C_kindWidgetCount;

    static juce::String C_GroupName[C_groupCount + 1];
    static juce::String C_PropertyName[C_propertyCount];
    static juce::String C_PropertyTooltip[C_propertyCount];
    static bool C_initialized;

    // The fixed option lists (text shown, value stored), built by the first sheet.
    static juce::StringArray C_fontSizeString;                 static juce::Array<int> C_fontSizeID;
    static juce::StringArray C_meterNumLEDString;              static juce::Array<int> C_meterNumLEDID;
    static juce::StringArray C_controlPageButtonTypeString;    static juce::Array<int> C_controlPageButtonTypeID;
    static juce::StringArray C_controlDialTypeString;          static juce::Array<int> C_controlDialTypeID;
    static juce::StringArray C_controlMeterTypeString;         static juce::Array<int> C_controlMeterTypeID;
    static juce::StringArray C_controlButtonTypeString;        static juce::Array<int> C_controlButtonTypeID;
    static juce::StringArray C_controlLineTypeString;          static juce::Array<int> C_controlLineTypeID;
    static juce::StringArray C_controlLineThicknessString;     static juce::Array<int> C_controlLineThicknessID;
    static juce::StringArray C_device64IOString;               static juce::Array<int> C_device64IOID;
    static juce::StringArray C_device128IOString;              static juce::Array<int> C_device128IOID;
    static juce::StringArray C_deviceEthernetIOString;         static juce::Array<int> C_deviceEthernetIOID;
    static juce::StringArray C_3rdPartyTransportString;        static juce::Array<int> C_3rdPartyTransportID;
    static juce::StringArray C_firNumOfTapString;              static juce::Array<int> C_firNumOfTapID;
    static juce::StringArray C_wallControlTypeString;          static juce::Array<int> C_wallControlTypeID;
    static juce::StringArray C_controlAccessTimeoutString;     static juce::Array<int> C_controlAccessTimeoutID;
    static juce::StringArray C_dorveSliderTimeoutString;       static juce::Array<int> C_dorveSliderTimeoutID;
    static juce::StringArray C_numOfDecimalString;             static juce::Array<int> C_numOfDecimalID;
    static juce::StringArray C_masterEnableString;             static juce::Array<int> C_masterEnableID;
    static juce::StringArray C_miniButtonActionString;         static juce::Array<int> C_miniButtonActionID;
    static juce::StringArray C_controlPanelLEDColourString;    static juce::Array<int> C_controlPanelLEDColourID;
    static juce::String C_imageFileExtension;

    /** The option list a catalogue row names (1..20); null names for 0 or an unknown list. */
    static const juce::StringArray* XgetOptionNames (int list);
    static const juce::Array<int>* XgetOptionIDs (int list);

    /** The password rows: their text boxes show bullets. */
    static bool XisMaskedProperty (QueltoPropertyID id);

private:
    /** Fills the names, tooltips and option lists once per run. */
    static void xfillTables();

    /** Widget i of an editor kind, or null. */
    XPropertyInputBox* xwidgetOfKind (int kind, int index) const;

    /** Makes the widgets of every kind, as many as the catalogue has rows of it. */
    void xbuildWidgets();

    /** Shows the value of one entry in its widget, kind by kind. */
    void xshowValue (QueltoPropertyID id, int kind, XPropertyInputBox& widget, const XPropertyData& data, bool enabled);

    /** The rows the control list shows (kept here so the list never points into a replaced value). */
    juce::var actionListRows;

    JUCE_DECLARE_NON_COPYABLE (XObjectPropertyDisplay)
};
