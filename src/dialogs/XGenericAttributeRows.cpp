/*
 * Manages rows of two labels and an editor, one per attribute description. Xrebuild matches the
 * rows to the descriptions and must run before the other methods have anything to show or place.
 * The row number is the only link between a description, its widgets and its attribute, so their
 * order must agree. XshowValues and XapplyEditor pass that number and the described type to
 * XGenericAttributeText, which converts between value and text.
 */
#include "dialogs/XGenericAttributeRows.h"

#include "definitions/XGenericParameterIDDescription.h"
#include "dialogs/XBaseDialog.h"
#include "dialogs/XGenericAttributeText.h"
#include "gui/toolkit/XLookAndFeel.h"

int XGenericAttributeRows::xtypeOf (int row) const
{
    // The array returns null for a row out of range, so such a row gets type 0, like one with a
    // null description.
    auto* description = descriptions[row];
    return description != nullptr ? description->PARAM_ID_D_TYPE : 0;
}

void XGenericAttributeRows::Xrebuild (juce::Component& screen, juce::TextEditor::Listener* listener,
                                      const juce::Array<XGenericParameterIDDescription*>& newDescriptions)
{
    // Replaced before the loop, since xtypeOf reads the type from this member.
    descriptions = newDescriptions;
    const int n = descriptions.size();

    for (int i = 0; i < n; ++i)
    {
        // Only missing rows are created. Reused rows keep the listener they were first given, so a
        // different listener passed later reaches new rows only.
        if (i >= valueEditors.size())
        {
            auto* name = nameLabels.add (new juce::Label());
            auto* type = typeLabels.add (new juce::Label());
            auto* value = valueEditors.add (new XTextEditor());
            XBaseDialog::XsetupCaption (*name, {}, juce::Justification::centredRight);
            XBaseDialog::XsetupCaption (*type, {}, juce::Justification::centredLeft);
            XBaseDialog::XsetupTextBox (*value, XLookAndFeel::C_fontSizeLarge);
            value->addListener (listener);
            screen.addAndMakeVisible (name);
            screen.addAndMakeVisible (type);
            screen.addAndMakeVisible (value);
        }

        auto* description = descriptions[i];
        const int type = xtypeOf (i);
        nameLabels[i]->setText ((description != nullptr ? description->NAME : juce::String()) + " :", juce::dontSendNotification);
        // The range check protects the name table; a type outside it leaves the label empty.
        typeLabels[i]->setText (juce::isPositiveAndBelow (type, (int) X_PARAM_TYPE_MAX) ? XDeviceGenericParameterID::C_paramTypeName[type]
                                                                                         : juce::String(),
                                juce::dontSendNotification);
    }

    // The three arrays must stay equally long, so they shrink together. Going from 5 rows to 3
    // removes rows 4 and 3. Each widget leaves the screen before removeLast deletes it.
    while (valueEditors.size() > n)
    {
        screen.removeChildComponent (nameLabels.getLast());
        screen.removeChildComponent (typeLabels.getLast());
        screen.removeChildComponent (valueEditors.getLast());
        nameLabels.removeLast();
        typeLabels.removeLast();
        valueEditors.removeLast();
    }
}

void XGenericAttributeRows::XshowValues (const XGenericAttributeList& attributes) const
{
    // No notification is sent, so filling the editors is not reported to the listener as typing.
    for (int i = 0; i < valueEditors.size(); ++i)
        valueEditors[i]->setText (XGenericAttributeText::XshowAttribute (attributes, i, xtypeOf (i)), juce::dontSendNotification);
}

bool XGenericAttributeRows::XapplyEditor (const juce::TextEditor& editor, XGenericAttributeList& attributes) const
{
    const int row = valueEditors.indexOf (static_cast<XTextEditor*> (const_cast<juce::TextEditor*> (&editor)));

    if (row < 0)
        return false;

    // Without a description there is no type to convert by, so the text is dropped. The result is
    // still true: it says that the editor belongs to a row, not that a value was stored.
    if (descriptions[row] != nullptr)
        XGenericAttributeText::XapplyAttributeText (attributes, row, xtypeOf (row), editor.getText());

    return true;
}

void XGenericAttributeRows::Xlayout (int top, int editorWidth) const
{
    for (int i = 0; i < valueEditors.size(); ++i)
    {
        // Rows are 20 high with a gap of 5: with top 40, row 3 sits at y 115.
        const int y = top + 25 * i;
        nameLabels[i]->setBounds (70, y, 100, 20);
        typeLabels[i]->setBounds (175, y, 150, 20);
        valueEditors[i]->setBounds (345, y, editorWidth, 20);
    }
}
