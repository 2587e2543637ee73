#pragma once

#include "gui/toolkit/XLabels.h"
#include "ids/XGenericParameterID.h"

class XGenericParameterIDDescription;

/** The rows of typed attributes on a dialog screen: per description its name followed by " :",
    the name of its type and an editor of its value, one row every 25 pixels. */
class XGenericAttributeRows
{
public:
    /** Makes, renames or removes rows to match the descriptions; rows are reused. */
    void Xrebuild (juce::Component& screen, juce::TextEditor::Listener* listener,
                   const juce::Array<XGenericParameterIDDescription*>& newDescriptions);

    /** Every editor shows its attribute by its description's type. */
    void XshowValues (const XGenericAttributeList& attributes) const;

    /** Reads the editor's text back into its attribute; false when it is not a row's editor. */
    bool XapplyEditor (const juce::TextEditor& editor, XGenericAttributeList& attributes) const;

    /** Name at (70, y, 100), type at (175, y, 150), editor at (345, y) of the width. */
    void Xlayout (int top, int editorWidth) const;

    int XgetCount() const noexcept { return valueEditors.size(); }

    juce::Array<XGenericParameterIDDescription*> descriptions; // not owned
    juce::OwnedArray<juce::Label> nameLabels, typeLabels;
    juce::OwnedArray<XTextEditor> valueEditors;

private:
    int xtypeOf (int row) const;
};
