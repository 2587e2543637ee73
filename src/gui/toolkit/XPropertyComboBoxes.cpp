/*
 * Keeps a combo box, a remembered value and the property's listeners in step. Item 0 is the marker
 * for differing values, so option n of the name and ID lists sits at combo index n + 1. Setters
 * store currentIndex before they select an item, which lets comboBoxChanged tell the late echo of
 * such a selection from a choice by the user. A real choice goes on to the subclass's
 * xacceptInput, which turns the index into a Boolean, name or ID and reports it if it is news.
 */
#include "gui/toolkit/XPropertyComboBoxes.h"

#include "services/XUtility.h"

XBaseComboBox::XBaseComboBox()
{
    combo.addListener (this);
}

XBaseComboBox::~XBaseComboBox()
{
    combo.removeListener (this);
}

void XBaseComboBox::XsetEnable (bool enabled)
{
    combo.setEnabled (enabled);
    combo.setColour (juce::ComboBox::backgroundColourId, enabled ? C_enabledBackgroundColour : C_disabledBackgroundColour);
}

void XBaseComboBox::XsetMultipleDataValue()
{
    // Index 0 also tells the XsetValue methods that no option is showing, so they select again
    // even when the value equals the remembered one. The notification this causes is dropped in
    // comboBoxChanged.
    currentIndex = 0;
    combo.setSelectedItemIndex (0, juce::sendNotificationAsync);
}

// The comparison covers names and IDs in order, with a missing ID read as 0 on both sides. An
// unchanged list returns early and so keeps its selection, which a rebuild would lose.
void XBaseComboBox::XsetOptions (const juce::StringArray& names, const juce::Array<int>& ids)
{
    bool same = names.size() == optionNames.size();

    for (int i = 0; same && i < names.size(); ++i)
    {
        const int newID = i < ids.size() ? ids[i] : 0;
        // xoptionID counts from 1 to match combo indices, hence i + 1.
        same = names[i] == optionNames[i] && newID == xoptionID (i + 1);
    }

    if (same)
        return;

    combo.clear (juce::dontSendNotification);
    optionNames = names;
    optionIDs = ids;
    // Added first so that it takes index 0; the index arithmetic in the whole class family rests
    // on this.
    combo.addItem (C_differingValues, C_markerID);

    for (int i = 0; i < names.size(); ++i)
        combo.addItem (names[i], i < ids.size() ? ids[i] : 0);

    combo.setItemEnabled (C_markerID, false);
    combo.setSelectedItemIndex (-1, juce::sendNotificationAsync);
    // Set to 0 although the combo's own index is -1: the next XsetValue then selects its option
    // even if the value did not change.
    currentIndex = 0;
}

void XBaseComboBox::xselectIndex (int index)
{
    if (index == currentIndex)
        return;

    // The notification is asynchronous and comes after this method has returned. With currentIndex
    // already set, comboBoxChanged finds the two equal and reports nothing.
    currentIndex = index;
    combo.setSelectedItemIndex (index, juce::sendNotificationAsync);
}

void XBaseComboBox::comboBoxChanged (juce::ComboBox*)
{
    const int index = combo.getSelectedItemIndex();

    // Drops the marker (0), an empty selection (-1) and the echo of a selection made in code.
    if (index <= 0 || index == currentIndex)
        return;

    // Must come before xacceptInput, whose overrides read the choice from currentIndex and not
    // from the combo.
    currentIndex = index;
    xacceptInput (combo);
}

//==============================================================================
juce::StringArray XBooleanComboBox::C_booleanString;
juce::Array<int> XBooleanComboBox::C_booleanID;
bool XBooleanComboBox::C_initialized = false;

XBooleanComboBox::XBooleanComboBox()
{
    // The two lists are static and shared by the instances, so only the first constructor fills
    // them; there is no lock around this.
    if (! C_initialized)
    {
        C_booleanString = { "True", "False" };
        C_booleanID = { 1, 2 };
        C_initialized = true;
    }

    XsetOptions (C_booleanString, C_booleanID);
    currentValue = false;

    // XsetOptions leaves nothing selected, so the starting state is chosen here: the marker, or
    // index 2, "False", to agree with currentValue.
    if (XshowsDifferingValues())
        XsetMultipleDataValue();
    else
        xselectIndex (2);
}

void XBooleanComboBox::XsetValue (bool value)
{
    if (xshowDifferingValuesIfAny())
        return;

    // An equal value may be skipped only while an option is showing. If the marker replaced "True"
    // and true arrives again, currentIndex is 0 and item 1 is selected anew.
    if (value == currentValue && currentIndex != 0)
        return;

    currentValue = value;
    xselectIndex (value ? 1 : 2);
}

void XBooleanComboBox::xacceptInput (juce::ComboBox&)
{
    if (currentIndex < 1 || currentIndex > optionNames.size() || optionNames[currentIndex - 1] == C_differingValues)
        return;

    const bool value = currentIndex == 1;

    // When the objects differ, choosing the remembered value still has to be reported, as it is
    // what makes them all equal.
    if (value != currentValue || XshowsDifferingValues())
    {
        currentValue = value;
        xreportChange (value);
    }
}

// Shared by the boxes whose value is the option's name. The caller passes its own currentName,
// which is updated before the report so that listeners see the new state.
void XBaseComboBox::xacceptChosenName (juce::String& currentName)
{
    if (currentIndex < 1 || currentIndex > optionNames.size())
        return;

    const auto& name = optionNames[currentIndex - 1];

    if (name == C_differingValues || (name == currentName && ! XshowsDifferingValues()))
        return;

    currentName = name;
    xreportChange (name);
}

//==============================================================================
XColourThumb::XColourThumb (const juce::String& colourName)
{
    setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 350.0f, 150.0f)));
    // A name JUCE does not know gives a black swatch.
    setFill (juce::FillType (juce::Colours::findColourForName (colourName, juce::Colours::black)));
    setStrokeThickness (0.0f);
}

juce::StringArray XColorComboBox::C_colourString;
juce::Array<int> XColorComboBox::C_colourID;
bool XColorComboBox::C_initialized = false;

XColorComboBox::XColorComboBox()
{
    if (! C_initialized)
    {
        for (int i = 0; i < XUtility::C_colourCount; ++i)
        {
            C_colourString.add (XUtility::C_colourNameString[i]);
            C_colourID.add (XUtility::C_colourID[i]);
        }

        C_initialized = true;
    }

    // The lists are set and the menu is filled by hand in place of XsetOptions, as
    // ComboBox::addItem takes no image. Because names and IDs are stored all the same, a later
    // XsetOptions with equal lists changes nothing and keeps the swatches.
    optionNames = C_colourString;
    optionIDs = C_colourID;

    auto* menu = combo.getRootMenu();
    menu->addItem (juce::PopupMenu::Item (C_differingValues).setID (C_markerID).setEnabled (true).setTicked (false));

    for (int i = 0; i < optionNames.size(); ++i)
        menu->addItem (juce::PopupMenu::Item (optionNames[i]).setID (optionIDs[i])
                           .setImage (std::make_unique<XColourThumb> (optionNames[i])));

    combo.setSelectedItemIndex (-1, juce::sendNotificationAsync);
    // Turns the marker off only now that it is in the menu, since the item is looked up by its ID.
    combo.setItemEnabled (C_markerID, false);
    currentName = {};
    currentIndex = 0;
}

void XColorComboBox::XsetValue (const juce::String& value)
{
    if (xshowDifferingValuesIfAny())
        return;

    if (value.equalsIgnoreCase (currentName) && currentIndex != 0)
        return;

    currentName = value;

    for (int i = 0; i < optionNames.size(); ++i)
        if (optionNames[i].equalsIgnoreCase (value))
        {
            // One is added for the marker: a match at position 4 of the names is item 5 of the
            // combo.
            xselectIndex (i + 1);
            return;
        }
}

void XColorComboBox::xacceptInput (juce::ComboBox&)
{
    xacceptChosenName (currentName);
}

//==============================================================================
void XNumberComboBox::XsetValue (int id)
{
    if (xshowDifferingValuesIfAny())
        return;

    if (id == currentID && currentIndex != 0)
        return;

    currentID = id;
    // Values here are option IDs, not positions. With IDs 10, 20 and 30, the ID 20 is found at
    // position 1 and selects index 2; xacceptInput goes back through xoptionID (2) to 20. An
    // unknown ID leaves the selection as it is.
    const int position = optionIDs.indexOf (id);

    if (position >= 0)
        xselectIndex (position + 1);
}

void XNumberComboBox::xacceptInput (juce::ComboBox&)
{
    if (currentIndex < 1 || currentIndex > optionNames.size())
        return;

    const int id = xoptionID (currentIndex);

    if (id == C_markerID)
        return;

    if (id != currentID || XshowsDifferingValues())
    {
        currentID = id;
        xreportChange (id);
    }
}

//==============================================================================
void XStringComboBox::XsetValue (const juce::String& value)
{
    if (xshowDifferingValuesIfAny())
        return;

    if (value == currentName && currentIndex != 0)
        return;

    currentName = value;
    // indexOf gives -1 for a name that is no option, so the sum is 0, the marker's index, without
    // a separate case.
    xselectIndex (optionNames.indexOf (value) + 1);
}

void XStringComboBox::xacceptInput (juce::ComboBox&)
{
    xacceptChosenName (currentName);
}
