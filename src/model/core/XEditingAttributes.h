#pragma once

#include "model/core/QueltoBaseObject.h"

/** Where the window that edits an object stood, how large it was and its zoom; saved as the
    owner's EDIT_ATTR child element. */
class XComponentEditingAttributes : public XBaseObject
{
public:
    XComponentEditingAttributes() = default;
    ~XComponentEditingAttributes() override = default;

    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    juce::int32 x = 0;
    juce::int32 y = 0;
    juce::int32 width = 0;
    juce::int32 height = 0;
    double scale = 1.0;

    static const juce::String C_editorXTag;
    static const juce::String C_editorXYTag;
    static const juce::String C_editorWidthTag;
    static const juce::String C_editorHeightTag;
    static const juce::String C_editorScaleTag;
};

/** The editing attributes of a container's editor window. */
class XContainerEditingAttributes : public XComponentEditingAttributes
{
public:
    XContainerEditingAttributes() = default;
    ~XContainerEditingAttributes() override = default;
};
