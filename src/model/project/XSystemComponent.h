#pragma once

#include "model/core/XModuleConnectivityComponent.h"

/** A piece of site equipment on the system view that is cabled but never compiled or pushed:
    loudspeakers, amplifiers, sources, switches and catalogue models. What it is (its picture
    and port groups) comes from its definition; its ports are the system port kinds, and it
    has a row in the bill of materials and a box with its picture in drawings. */
class XSystemComponent : public XModuleConnectivityComponent
{
public:
    XSystemComponent() = default;
    ~XSystemComponent() override = default;

    void XobjectInitialize() override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    void XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber) override;

    /** The picture of the component's definition; empty without a system component definition. */
    juce::String XgetPictureName() const;
};
