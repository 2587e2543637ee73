#pragma once

#include "gui/toolkit/XPropertyInputBox.h"

/** The combo-box widgets: the combo as property UI with a disabled "<-->" marker in front of the
    choices (index 0), the options' names and IDs, and the current index. */
class XBaseComboBox : public XPropertyInputBox,
                      public juce::ComboBox::Listener
{
public:
    XBaseComboBox();
    ~XBaseComboBox() override;

    void XsetEnable (bool enabled) override;
    juce::Component* XgetPropertyUI() override { return &combo; }
    void XsetMultipleDataValue() override;

    /** Replaces the choices unless they are the same; no item is selected afterwards. */
    void XsetOptions (const juce::StringArray& names, const juce::Array<int>& ids);

    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox combo;
    int currentIndex = 0;
    juce::StringArray optionNames;
    juce::Array<int> optionIDs;

    static constexpr int C_markerID = -2147483647;

protected:
    virtual void xacceptInput (juce::ComboBox& source) = 0;

    /** Takes the chosen option's name and reports it when it differs from the current name or
        the objects differed. */
    void xacceptChosenName (juce::String& currentName);

    /** Selects the item at an index (with the marker at 0) unless it is current. */
    void xselectIndex (int index);

    /** The ID of the option at an index counted from 1; 0 when the ID list is shorter. */
    int xoptionID (int index) const { return juce::isPositiveAndBelow (index - 1, optionIDs.size()) ? optionIDs[index - 1] : 0; }
};

class XBooleanComboBox : public XBaseComboBox
{
public:
    XBooleanComboBox();

    void XsetValue (bool value);

    bool currentValue = false;

    static juce::StringArray C_booleanString;
    static juce::Array<int> C_booleanID;
    static bool C_initialized;

protected:
    void xacceptInput (juce::ComboBox& source) override;
};

/** The swatch of a colour item. */
class XColourThumb : public juce::DrawableRectangle
{
public:
    explicit XColourThumb (const juce::String& colourName);
};

class XColorComboBox : public XBaseComboBox
{
public:
    XColorComboBox();

    /** Shows a colour name, matched without regard to case. */
    void XsetValue (const juce::String& value);

    juce::String currentName;

    static juce::StringArray C_colourString;
    static juce::Array<int> C_colourID;
    static bool C_initialized;

protected:
    void xacceptInput (juce::ComboBox& source) override;
};

class XNumberComboBox : public XBaseComboBox
{
public:
    void XsetValue (int id);

    int currentID = 0;

protected:
    void xacceptInput (juce::ComboBox& source) override;
};

class XStringComboBox : public XBaseComboBox
{
public:
    /** Shows a name (exact match); a name that is no option shows the marker. */
    void XsetValue (const juce::String& value);

    juce::String currentName;

protected:
    void xacceptInput (juce::ComboBox& source) override;
};
