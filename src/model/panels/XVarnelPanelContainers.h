#pragma once

#include "model/panels/XControlPanelContainer.h"

/** The panel of a Zorum wall controller (and of a QVT Dorve wall plate), element ZORUM_PANEL:
    800 x 600 with the three default sizes, taking pastes of wall-panel objects. A new panel is
    loaded from the embedded template its device definition names. */
class ZorumPanelContainer : public XControlPanelContainer
{
public:
    ZorumPanelContainer();

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XloadContainerXMLFromResource (const char* resourceName) override;

    /** The panel rows without the password and logout rows. */
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    juce::String XgetElementName() const override { return "ZORUM_PANEL"; }
};

/** The LED panel configuration of a room controller, element TOUCH_LED_PANEL: its keys and
    indicator LEDs. It takes no pastes. The page size (not written) is the size the room
    controller's pages take; 0 x 0 until the device or the editor sets it. */
class TavlinLEDPanelContainer : public XControlPanelContainer
{
public:
    TavlinLEDPanelContainer();

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XloadContainerXMLFromResource (const char* resourceName) override;
    juce::String XgetElementName() const override { return "TOUCH_LED_PANEL"; }

    juce::int32 pageWidth = 0;
    juce::int32 pageHeight = 0;
};

/** One panel of a CAN controller, element CAN_PANEL: a small wall controller on the device's CAN
    bus, with its bus ID (0 to 15, shown in its name) and the template it was made from. */
class XControlPanelCANContainer : public XControlPanelContainer
{
public:
    XControlPanelCANContainer();

    /** Besides the panel, the bus ID, the resource and the name suffix. */
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XloadContainerXMLFromResource (const char* resourceName) override;

    /** The panel rows without the password. */
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    juce::String XgetElementName() const override { return "CAN_PANEL"; }

    /** Stores the bus ID and makes the name end in " (ID:<bus ID>)" once. */
    void XsetCANBusID (juce::uint8 busID);

    /** The compile step of a CAN panel: nothing to build. */
    virtual bool XcompileCANPanel (juce::HashMap<short, long long>&, juce::HashMap<short, long long>&,
                                   juce::HashMap<short, XDeviceGenericParameterID*>&, juce::HashMap<short, QueltoDSPType>&,
                                   QueltoResultStatus&, juce::String&) { return true; }

    juce::uint8 canBusID = 0;
    juce::String resourceName;
    juce::String nameSuffix;
};

/** The CAN bus controller of a Varnel DSP device whose model has a CAN bus, element
    CAN_CONTROLLER inside the device's element: a named container of CAN panels, one per wall
    controller on the bus. Panels are made from their templates only. */
class XCANControllerContainer : public XNamedContainer
{
public:
    XCANControllerContainer();

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** Refused (logged): panels come from their templates. */
    bool XcreateDefaultChild() override;

    /** A panel made from the template resource for a wall controller on bus ID 0 to 15,
        named after it, added to the controller; null (logged) for another bus ID or a
        template that does not load. */
    XControlPanelCANContainer* XcreateSpecificChild (const juce::String& resourceName, const juce::String& panelName, juce::uint8 busID);

    /** One editor per CAN panel, in child order (a multi-page editor panel). */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;

    static const juce::String C_allowedXMLNode[1];
};
