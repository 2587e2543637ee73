#pragma once

#include "model/devices/XVarnelControlDevice.h"

class TavlinLEDPanelContainer;

/** A Tundrik room controller: a Varnel control device whose keys and indicator LEDs are set up
    in an LED panel configuration, a child beside its Varnel pages. Compile, push and design
    export treat the LED panel as one more page. */
class XTundrikControlDevice : public XVarnelControlDevice
{
public:
    explicit XTundrikControlDevice (XPhysicalDevice* unit = nullptr);

    /** Makes sure the LED panel configuration exists (from the template the definition names),
        then adds a first Varnel page, whose size the LED panel takes as its page size. */
    bool XcreateDefaultChild() override;

    /** The LED panel's editor, then one per Varnel page (the room-controller editor panel). */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;

    /** The first LED panel configuration among the children, or null. */
    TavlinLEDPanelContainer* XgetLEDPanel() const;

    static const juce::String C_allowedXMLNode[2];
};
