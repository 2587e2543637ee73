/*
 * Implements three panel kinds on top of XControlPanelContainer, and the controller that makes and
 * edits the CAN panels. The panel classes mostly set type values in their constructors, pass their
 * class name to the shared resource loader and trim property rows. A CAN panel starts in
 * XcreateSpecificChild, which loads a template and then gives it its name, bus ID and resource
 * name. The last two are written as attributes and read back by XloadXMLAttribute.
 */
#include "model/panels/XVarnelPanelContainers.h"

#include "model/core/XObjectFactory.h"
#include "model/devices/XDeviceEditors.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XXMLUtility.h"

namespace XVarnelPanelText
{
    // The attribute names in these two texts must match the ones XloadXMLAttribute reads, BUS_ID
    // and RESOURCE; the leading blank parts each from the attribute before it.
    const juce::String busIDTag (" BUS_ID=\"");
    const juce::String resourceTag (" RESOURCE=\"");
}

//==============================================================================
ZorumPanelContainer::ZorumPanelContainer()
{
    pasteBit = 9;
    containerType = 5;
}

bool ZorumPanelContainer::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) { return xwriteElement (stream, a, b, c); }

bool ZorumPanelContainer::XloadContainerXMLFromResource (const char* resourceName)
{
    return xloadFromResource (resourceName, "ZorumPanelContainer");
}

bool ZorumPanelContainer::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    // The base fills the list first; removing rows before that would find nothing to remove.
    XControlPanelContainer::XloadPropertyAttributes (list, editing, layout);

    // Row 70 is the password row, which the CAN panel drops too; 152 and 153 are the logout rows.
    for (auto row : { 70, 152, 153 })
        list.XremovePropertyData (row);

    return true;
}

//==============================================================================
TavlinLEDPanelContainer::TavlinLEDPanelContainer()
{
    // Unlike the two other panel kinds, no pasteBit is set here.
    containerType = 0;
}

bool TavlinLEDPanelContainer::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) { return xwriteElement (stream, a, b, c); }

bool TavlinLEDPanelContainer::XloadContainerXMLFromResource (const char* resourceName)
{
    return xloadFromResource (resourceName, "TavlinLEDPanelContainer");
}

//==============================================================================
XControlPanelCANContainer::XControlPanelCANContainer()
{
    pasteBit = 5;
}

void XControlPanelCANContainer::XobjectClone (XBaseObject* target, bool deep)
{
    XControlPanelContainer::XobjectClone (target, deep);

    // The three fields are copied only when the cast gives a target of this class. They are
    // assigned directly, because XsetCANBusID would also edit the copy's name.
    if (auto* copy = XsameClassCast (target, *this))
    {
        copy->canBusID = canBusID;
        copy->resourceName = resourceName;
        copy->nameSuffix = nameSuffix;
    }
}

bool XControlPanelCANContainer::XloadXMLAttribute (juce::XmlElement* element)
{
    XControlPanelContainer::XloadXMLAttribute (element);
    // The cast keeps the low eight bits. The suffix is not an attribute of its own, so nameSuffix
    // keeps its value here until XsetCANBusID runs.
    canBusID = (juce::uint8) XXMLUtility::XreadInt (element, "BUS_ID");
    resourceName = XXMLUtility::XreadText (element, "RESOURCE");
    return true;
}

// The chain stops at the first failed write, so the bus ID and the resource name follow only when
// the base attributes were written.
bool XControlPanelCANContainer::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // The resource name is one of the program's own template names; escaped all the same, since
    // a project file may carry any text in it.
    return XControlPanelContainer::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, XVarnelPanelText::busIDTag, juce::String ((int) canBusID))
        && XXMLUtility::XappendEscapedTagValue (stream, XVarnelPanelText::resourceTag, resourceName);
}

bool XControlPanelCANContainer::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) { return xwriteElement (stream, a, b, c); }

bool XControlPanelCANContainer::XloadContainerXMLFromResource (const char* name)
{
    return xloadFromResource (name, "XControlPanelCANContainer");
}

bool XControlPanelCANContainer::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlPanelContainer::XloadPropertyAttributes (list, editing, layout);
    list.XremovePropertyData (70);
    return true;
}

void XControlPanelCANContainer::XsetCANBusID (juce::uint8 busID)
{
    // The name carries the bus ID: a new ID renames the panel.
    const auto previous = name;
    canBusID = busID;
    nameSuffix = " (ID:" + juce::String ((int) busID) + ")";
    name = name.replace (nameSuffix, {}) + nameSuffix;

    // Setting the ID that the name already ends in gives the same text: "Lobby (ID:3)" with ID 3
    // stays as it is, and no rename is reported.
    if (name != previous)
        xnameReplaced (previous);
}

//==============================================================================
const juce::String XCANControllerContainer::C_allowedXMLNode[1] = { "CAN_PANEL" };

XCANControllerContainer::XCANControllerContainer()
{
    // The one allowed child is the element name XControlPanelCANContainer gives for itself. The
    // count must follow the array's size when a name is added.
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
}

bool XCANControllerContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // The base is given false where the stored presets flag stands; the caller's flag goes to the
    // children alone. After a failed step nothing more is written, the closing tag included.
    return XXMLUtility::XappendText (stream, "\n<CAN_CONTROLLER")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</CAN_CONTROLLER>");
}

bool XCANControllerContainer::XcreateDefaultChild()
{
    XLogger::Xlog (XLOG_ERROR, "XCANControllerContainer::XcreateDefaultChild: CAN Controller does not support create default child");
    return false;
}

XControlPanelCANContainer* XCANControllerContainer::XcreateSpecificChild (const juce::String& resourceName, const juce::String& panelName,
                                                                         juce::uint8 busID)
{
    // The ID is unsigned, so the upper bound is the whole range test: 15 passes, 16 goes to the
    // log line below.
    if (busID <= 15)
    {
        // The panel is held by an owning pointer until it joins the controller, so a template that
        // does not load leaves nothing behind.
        auto panel = XObjectFactory::XcreateOwned<XControlPanelCANContainer> (130024, this);

        if (panel != nullptr)
        {
            panel->viewObjectID = C_noObjectID;

            if (panel->XloadContainerXMLFromResource (resourceName.toRawUTF8()))
            {
                // Name, ID and resource name are set after the load, so that nothing in the
                // template replaces them. The name comes before the ID, since XsetCANBusID appends
                // to it: "Lobby" on bus 3 becomes "Lobby (ID:3)".
                panel->name = panelName;
                panel->XsetCANBusID (busID);
                panel->resourceName = resourceName;
                // The raw pointer is taken first because release() empties the owner.
                auto* added = panel.get();
                XaddChild (panel.release());
                return added;
            }
        }
    }

    // Reached on each failure: an ID above 15, no object from the factory, or a template that did
    // not load.
    XLogger::Xlog (XLOG_ERROR, "XCANControllerContainer::XcreateSpecificChild: Error creating child web panel :" + resourceName
                                   + " ID :" + juce::String ((int) busID));
    return nullptr;
}

bool XCANControllerContainer::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 1;

    for (auto* child : children)
    {
        // A null child ends the walk; children after it get no editor.
        if (child == nullptr)
            break;

        // A child for which no editor is made is left out, so the editors can be fewer than the
        // children; the result is still true.
        if (auto* editor = XDeviceEditors::XcreateEditorOfKind<XControlPanelCANContainer> (220019, owner, child))
            editors.add (editor);
    }

    return true;
}

XBaseObject* XCANControllerContainer::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    // Membership is tested first, so no editor is made for a foreign object. A child whose editor
    // could not be made gives the same log line and null.
    auto* editor = children.contains (child) ? XDeviceEditors::XcreateEditorOfKind<XControlPanelCANContainer> (220019, owner, child) : nullptr;

    if (editor == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XCANControllerContainer->XcreateObjectEditorForChild: Child not found!");

    return editor;
}
