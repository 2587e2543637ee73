/*
 * Holds web panels as children, creates the first one, writes them all as XML and makes an editor
 * for each. Both container types share this code and differ in two values set at construction: the
 * element name used for the tags, and the panel type given to the first page.
 */
#include "model/project/XProjectWebServer.h"

#include "model/core/XObjectFactory.h"
#include "model/devices/XDeviceEditors.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

const juce::String XProjectWebServerContainer::C_allowedXMLNode[1] = { "WEB_PANEL" };
const juce::String XBrimcastelWebServerContainer::C_allowedXMLNode[1] = { "WEB_PANEL" };

XProjectWebServerContainer::XProjectWebServerContainer()
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
}

// The base constructor has run by now, so these assignments replace its defaults, and the name
// array here is the derived class's own.
XBrimcastelWebServerContainer::XBrimcastelWebServerContainer()
{
    elementName = "BRIMCASTEL_WEB_SERVER";
    webPanelType = 1;
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
}

bool XProjectWebServerContainer::XcreateDefaultChild()
{
    auto panel = XObjectFactory::XcreateOwned<XControlPanelWebContainer> (130015, this);

    if (panel == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectWebServerContainer::XcreateDefaultChild: Error creating child web panel");
        return false;
    }

    // The type is set before the panel joins the container, so the panel is already of its final
    // type when it is added.
    panel->XsetWebPanelType (webPanelType);
    // Gives up ownership only now, so the early return above has nothing to free.
    XaddChild (panel.release());
    return true;
}

bool XProjectWebServerContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // Opening and closing tag come from the same member, so they match for either container type.
    return XXMLUtility::XappendText (stream, "\n<" + elementName)
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</" + elementName + ">");
}

bool XProjectWebServerContainer::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 1;

    for (auto* child : children)
    {
        if (child == nullptr)
            break;

        // A child for which no editor comes back is left out, so positions in the array need not
        // match child positions.
        if (auto* editor = XDeviceEditors::XcreateEditorOfKind<XControlPanelWebContainer> (220013, owner, child))
            editors.add (editor);
    }

    return true;
}

XBaseObject* XProjectWebServerContainer::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    // Membership is tested first, so no editor is requested for an object of another container.
    auto* editor = children.contains (child) ? XDeviceEditors::XcreateEditorOfKind<XControlPanelWebContainer> (220013, owner, child) : nullptr;

    if (editor == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XProjectWebServerContainer->XcreateObjectEditorForChild: Child not found!");

    return editor;
}
