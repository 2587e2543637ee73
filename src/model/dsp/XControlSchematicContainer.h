#pragma once

#include "model/core/XDocumentContainer.h"

/** The project's control-logic schematic: the document of the control-logic blocks, with the
    highest logic I/O buffer and the drivers the last project compile found. This is its
    document part: the element, its attributes and its children. */
class XControlSchematicContainer : public XDocumentContainer
{
public:
    XControlSchematicContainer();
    ~XControlSchematicContainer() override = default;

    bool XallowComponentPaste (unsigned int pasteTargetMask) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** The control schematic belongs to no device. */
    juce::uint16 XgetAssociatedDeviceProjectID() override { return 0xFFFE; }

    juce::int32 maxIOBuffer = 0;
    juce::Array<juce::uint32> installedDriverIDs;

    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_maxIOBufferTag;
};
