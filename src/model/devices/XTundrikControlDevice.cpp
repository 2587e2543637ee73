#include "model/devices/XTundrikControlDevice.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDeviceEditors.h"
#include "model/panels/XVarnelPanelContainers.h"

XTundrikControlDevice::XTundrikControlDevice (XPhysicalDevice* unit) : XVarnelControlDevice (unit)
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 2;
}

TavlinLEDPanelContainer* XTundrikControlDevice::XgetLEDPanel() const
{
    for (auto* child : children)
        if (auto* panel = dynamic_cast<TavlinLEDPanelContainer*> (child))
            return panel;

    return nullptr;
}

bool XTundrikControlDevice::XcreateDefaultChild()
{
    auto* ledPanel = XgetLEDPanel();

    if (ledPanel == nullptr)
    {
        auto created = XObjectFactory::XcreateOwned<TavlinLEDPanelContainer> (130030, this);
        auto* device = XgetDeviceDefinition();

        // Without a template the device goes on with its pages alone.
        if (created != nullptr && device != nullptr && device->CHILD.isNotEmpty()
            && created->XloadContainerXMLFromResource (device->CHILD.toRawUTF8()))
        {
            created->viewObjectID = C_noObjectID;
            created->pageWidth = created->pageHeight = 0;
            created->XsetName ("LED Panel Config");
            ledPanel = created.get();
            XaddChild (created.release());
        }
    }

    const int pagesBefore = children.size();

    if (! XVarnelControlDevice::XcreateDefaultChild() || children.size() == pagesBefore)
        return false;

    auto* page = dynamic_cast<XControlPanelContainer*> (children.getLast());

    if (ledPanel != nullptr && page != nullptr)
    {
        ledPanel->pageWidth = page->containerWidth;
        ledPanel->pageHeight = page->containerHeight;
    }

    return true;
}

bool XTundrikControlDevice::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    if (auto* ledPanel = XgetLEDPanel())
        if (auto* editor = XDeviceEditors::XcreateEditor (220022, owner, ledPanel))
            editors.add (editor);

    XVarnelControlDevice::XcreateObjectEditor (owner, panelType, editors);
    panelType = 5;
    return true;
}
