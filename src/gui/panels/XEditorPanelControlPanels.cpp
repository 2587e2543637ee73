#include "gui/panels/XEditorPanel.h"

#include "definitions/XObjectDefinition.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/panels/XControlPanel.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "model/core/XEditingAttributes.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/QueltoDevice.h"
#include "model/dsp/XAWDSPModuleComponent.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XExpandableControlPanelContainer.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"

namespace
{
    constexpr int noModuleRow = 242, noPreviousPanelRow = 243;
    constexpr QueltoObjectID expandablePanelObjectID = 130021;
    constexpr QueltoObjectID containerAttributesObjectID = 231001;

    void warnNoModule() { XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (noModuleRow)); }
    void warnNoPreviousPanel() { XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (noPreviousPanelRow)); }

    /** What a module control panel is expanded for: the module's channels, bands and labels. */
    struct XChannelShape
    {
        int inputs = 0, outputs = 0, bands = 0, offset = 0;
        int physicalInputs = -1, physicalOutputs = -1;
        juce::Array<juce::String*> inputLabels, outputLabels;

        void expand (XExpandableControlPanelContainer& document, juce::Array<XCompilableComponent*>& modules, bool withLabels) const
        {
            XExpandableControlPanelContainer::XLabelArray in, out;

            if (withLabels)
            {
                for (auto* label : inputLabels)
                    in.add (label);

                for (auto* label : outputLabels)
                    out.add (label);
            }

            document.XexpandMultiChannelControlElements (inputs, outputs, bands, offset, &in, &out, physicalInputs, physicalOutputs, modules);
        }
    };

    /** The channel part of a module's points (the points after its fixed ones) and, for DSP
        modules, what their panels are expanded for; a Pelorand-family module shows no more
        channels than are physically connected. */
    XChannelShape shapeOf (XCompilableComponent& module)
    {
        XChannelShape shape;
        shape.inputs = module.inputCount - module.inputOffset;
        shape.outputs = module.outputCount - module.outputOffset;
        module.XgetInputPointLabelList (module.inputOffset, shape.inputLabels);
        module.XgetOutputPointLabelList (module.outputOffset, shape.outputLabels);

        if (auto* aw = dynamic_cast<XAWDSPModuleComponent*> (&module))
        {
            shape.inputs = aw->numChannels;
            return shape;
        }

        if (auto* dsp = dynamic_cast<XDSPModuleComponent*> (&module))
        {
            shape.physicalInputs = dsp->XgetPhysicalInputConnection();
            shape.physicalOutputs = dsp->XgetPhysicalOutputConnection();
            shape.bands = dsp->XgetBandCount();
            shape.offset = dsp->XgetModuleChannelOffset();

            if (module.XgetDSPDeviceType() == QUELTO_DSP_PELORAND)
            {
                if (shape.physicalInputs > 0 && shape.physicalInputs < shape.inputs)
                    shape.inputs = shape.physicalInputs;

                if (shape.physicalOutputs > 0 && shape.physicalOutputs < shape.outputs)
                    shape.outputs = shape.physicalOutputs;
            }
        }

        return shape;
    }

    /** The module's panel attributes, placed at the given point and sized to the document
        the first time they are made. */
    XComponentEditingAttributes* attributesOf (XCompilableComponent& module, juce::Point<int> placed, const XBaseContainer& document)
    {
        const bool fresh = module.editingAttributes == nullptr;
        auto* attributes = module.XcreateEditingAttributes();

        if (fresh && attributes != nullptr)
        {
            attributes->x = placed.x;
            attributes->y = placed.y;
            attributes->scale = 1.0;
            attributes->width = document.containerWidth + 4;
            attributes->height = document.containerHeight + 27;
        }

        return attributes;
    }

    juce::String definitionNameOf (const XComponent& component)
    {
        return component.definition != nullptr ? component.definition->name : juce::String();
    }

    template <typename Object>
    juce::String nameOf (Object* object)
    {
        auto* named = dynamic_cast<XNamedComponent*> (object);
        return named != nullptr ? named->name : juce::String();
    }

    /** A module control panel's document from its template, before any expansion. */
    std::unique_ptr<XExpandableControlPanelContainer> loadPanelDocument (const juce::String& templateName)
    {
        auto document = XObjectFactory::XcreateOwned<XExpandableControlPanelContainer> (expandablePanelObjectID, nullptr);

        if (document == nullptr || ! document->XloadContainerXMLFromResource (("Quelto_" + templateName + "_xml").toRawUTF8()))
            return nullptr;

        return document;
    }
}

//==============================================================================
juce::Point<int> XEditorPanel::xviewPosition() const
{
    return scrollWindow != nullptr ? scrollWindow->getViewPosition() : juce::Point<int>();
}

juce::Point<int> XEditorPanel::xchildPlace (const XSizableComponent* sizable) const
{
    if (sizable != nullptr)
        return juce::Point<int> (sizable->x, sizable->y) - xviewPosition() + juce::Point<int> (30, 30);

    return { 10, 10 };
}

juce::Point<int> XEditorPanel::xzoomedPlace (juce::Point<int> place) const
{
    const double zoom = XgetTitleBarZoom();
    const int top = XtitleBarHeight (titleBarType);
    return { (int) (place.x * zoom), top + (int) ((place.y - top) * zoom) };
}

void XEditorPanel::xshowChildPanel (XBaseTitleBarPanel& child, const juce::String& title)
{
    if (child.XgetTitleBar() != nullptr)
        child.XsetPanelName (title);

    child.XshowPanel();
    ++openChildCount;
}

XExpandableControlPanelContainer* XEditorPanel::xopenControlDocument (juce::uint16 componentID) const
{
    auto* panel = childControlPanels.contains (componentID) ? childControlPanels[componentID] : nullptr;

    if (panel == nullptr || panel->display == nullptr)
        return nullptr;

    return dynamic_cast<XExpandableControlPanelContainer*> (panel->display->modelContainer);
}

void XEditorPanel::xrefitChildControlPanel (juce::uint16 componentID)
{
    if (auto* panel = childControlPanels[componentID])
    {
        panel->XupdateMaximumPanelSize();
        panel->XsetContentZoomScale ((float) panel->XgetTitleBarZoom());
    }
}

//==============================================================================
XControlPanel* XEditorPanel::xbuildChildControlPanel (juce::uint16 componentID, XComponent& owner, std::unique_ptr<XExpandableControlPanelContainer> document,
                                                      XBaseDevice* device, XComponentEditingAttributes* attributes,
                                                      juce::Rectangle<int> place, juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    auto* display = dynamic_cast<XControlDisplay*> (document->XcreateControlDisplay (editor));

    if (display == nullptr)
        return nullptr;

    if (! display->pageChangeListeners.contains (this))
        display->pageChangeListeners.add (this);

    auto* panel = new XControlPanel (this, 0);
    childControlPanels.set (componentID, panel);
    childControlContainers.set (componentID, document.release());
    childControlDevices.set (componentID, device);
    childControlOwners.set (componentID, &owner);
    addAndMakeVisible (panel);
    panel->XsetDisplay (display);

    if (attributes != nullptr)
    {
        panel->XsetSizeAndPosition (attributes->x, attributes->y, attributes->width, attributes->height);
        panel->XsetContentZoomScale ((float) attributes->scale);
        panel->editingAttributes = attributes;
    }
    else
    {
        panel->XsetSizeAndPosition (place.getX(), place.getY(), place.getWidth(), place.getHeight());
        panel->XsetContentZoomScale (1.0f);
    }

    panel->XaddPanelListener (this);
    panel->XsetPanelOperatingMode (operatingMode, deviceID, parameter);
    panel->XsynchronizePanel3rdPartyControlDataFromNetwork();

    if (auto* project = editor->projectContainer)
        if (auto* presets = project->XgetPresetContainer())
            panel->XsetPanelComponentPresetHighlightState (operatingMode == QUELTO_GUI_CONTROL_MODE ? presets->lastOnlinePreset : presets->lastOfflinePreset);

    panel->XsetPanelComponent3rdPartyControlConfigHighlightState();
    return panel;
}

XControlPanel* XEditorPanel::XcreateChildControlPanel (juce::uint16 componentID, int x, int y, const juce::String& name,
                                                       juce::Array<XCompilableComponent*>& modules)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (editor == nullptr || modules.isEmpty() || modules.getFirst() == nullptr)
        return nullptr;

    auto& first = *modules.getFirst();
    const auto shape = shapeOf (first);

    // A document that cannot be loaded, expanded and shown leaves nothing behind.
    auto document = loadPanelDocument (name);

    if (document == nullptr)
        return nullptr;

    shape.expand (*document, modules, true);

    // One module keeps its panel's place, size and zoom; a panel of several keeps none.
    const auto placed = xzoomedPlace ({ x, y });
    auto* attributes = modules.size() == 1 ? attributesOf (first, placed, *document) : nullptr;
    const juce::Rectangle<int> place (placed.x, placed.y, document->containerWidth + 4, document->containerHeight + 17);
    return xbuildChildControlPanel (componentID, first, std::move (document), nullptr, attributes, place, mappedDeviceID, genericParameter);
}

//==============================================================================
bool XEditorPanel::xexpandOpenPanel (juce::uint16 componentID, const std::function<void (XExpandableControlPanelContainer&)>& expand)
{
    auto* document = xopenControlDocument (componentID);

    if (document == nullptr)
    {
        warnNoPreviousPanel();
        return false;
    }

    expand (*document);
    xrefitChildControlPanel (componentID);
    return true;
}

void XEditorPanel::xopenModuleControlPanel (juce::uint16 componentID, XCompilableComponent& module,
                                            const std::function<void (XExpandableControlPanelContainer&)>& expandAgain)
{
    if (xkeepControlPanelOf (componentID, module))
    {
        if (! xexpandOpenPanel (componentID, expandAgain))
            return;
    }
    else
    {
        juce::Array<XCompilableComponent*> modules { &module };
        const auto at = xchildPlace (&module);

        if (XcreateChildControlPanel (componentID, at.x, at.y, definitionNameOf (module), modules) == nullptr)
        {
            warnNoModule();
            return;
        }
    }

    xshowChildPanel (*childControlPanels[componentID], module.name);
}

void XEditorPanel::XeditDSPParameterRequest (juce::uint16 componentID, XDSPModuleComponent* module)
{
    if (module == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XEditorPanel::XeditDSPParameterRequest: Cannot edit DSP component.");
        warnNoModule();
        return;
    }

    xopenModuleControlPanel (componentID, *module, [module] (XExpandableControlPanelContainer& document)
    {
        juce::Array<XCompilableComponent*> modules { module };
        shapeOf (*module).expand (document, modules, true);
    });
}

void XEditorPanel::XeditAWDSPParameterRequest (juce::uint16 componentID, XAWDSPModuleComponent* module)
{
    if (module == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XEditorPanel::XeditAWDSPParameterRequest: Cannot edit DSP component.");
        warnNoModule();
        return;
    }

    xopenModuleControlPanel (componentID, *module, [module] (XExpandableControlPanelContainer& document)
    {
        juce::Array<XCompilableComponent*> modules { module };
        XChannelShape shape;
        shape.inputs = module->numChannels;
        shape.physicalInputs = shape.physicalOutputs = 0;
        shape.expand (document, modules, false);
    });
}

void XEditorPanel::XeditCTLParameterRequest (juce::uint16 componentID, XCTLModuleComponent* block)
{
    if (block == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XEditorPanel::XeditCTLParameterRequest: Cannot edit CTL component.");
        warnNoModule();
        return;
    }

    xopenModuleControlPanel (componentID, *block, [block] (XExpandableControlPanelContainer& document)
    {
        juce::Array<XCompilableComponent*> modules { block };
        auto shape = shapeOf (*block);
        shape.bands = shape.offset = 0;
        shape.physicalInputs = shape.physicalOutputs = 0;
        shape.expand (document, modules, true);
    });
}

void XEditorPanel::XeditDSPMicPreParameterRequest (juce::uint16 componentID, juce::String& name, XDSPModuleComponent* first,
                                                   XDSPModuleComponent* second, XDSPModuleComponent* third)
{
    if (first == nullptr || second == nullptr || third == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XEditorPanel::XeditDSPMicPreParameterRequest: Cannot edit DSP component.");
        warnNoModule();
        return;
    }

    juce::Array<XCompilableComponent*> modules { first, second, third };
    const bool pelorand = first->XgetDSPDeviceType() == QUELTO_DSP_PELORAND;

    // Other families rebuild the panel: their card's channels may have changed kind.
    if (xkeepControlPanelOf (componentID, *first) && ! pelorand)
        XdeleteChildControlPanel (componentID);

    if (childControlPanels.contains (componentID))
    {
        if (! xexpandOpenPanel (componentID, [&] (XExpandableControlPanelContainer& document) { shapeOf (*first).expand (document, modules, true); }))
            return;
    }
    else
    {
        const auto at = xchildPlace (first);

        if (XcreateChildControlPanel (componentID, at.x, at.y, name, modules) == nullptr)
        {
            warnNoModule();
            return;
        }
    }

    const auto title = dynamic_cast<XDSPPhysicalIOCardComponent*> (first) != nullptr ? first->name : juce::String ("Mic/Line Pre Control Panel");
    xshowChildPanel (*childControlPanels[componentID], title);
}

void XEditorPanel::XeditSystemMIPsRequest (juce::uint16 componentID, XDSPModuleComponent* first, XDSPModuleComponent* second)
{
    if (first == nullptr || ! xkeepControlPanelOf (componentID, *first))
    {
        juce::Array<XCompilableComponent*> modules { first, second };
        const auto type = first != nullptr ? first->XgetDSPDeviceType() : QUELTO_DSP_PELORAND;
        const char* templateName = type == QUELTO_DSP_PELORAND ? "DeviceResource" : type == QUELTO_DSP_VARNEL ? "VarnelDeviceResource" : "BrimcastelDeviceResource";
        const auto at = juce::Point<int> (30, 30) - xviewPosition();

        if (XcreateChildControlPanel (componentID, at.x, at.y, templateName, modules) == nullptr)
        {
            XMessageBox::XshowWarningMessage ({});
            return;
        }
    }

    xshowChildPanel (*childControlPanels[componentID], "Device Resource");
}

void XEditorPanel::XeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, XBaseDevice* device, juce::String& title, XDSPModuleComponent* module)
{
    if (module == nullptr || device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XEditorPanel::XeditSimpleDSPDeviceParameterRequest: Cannot edit DSP component.");
        warnNoModule();
        return;
    }

    const auto at = xchildPlace (dynamic_cast<XSizableComponent*> (device));
    juce::Array<XCompilableComponent*> modules { module };

    // The device's own points name the channels of its single module.
    XChannelShape shape;
    shape.inputs = module->inputCount;
    shape.outputs = module->outputCount;
    shape.physicalInputs = shape.physicalOutputs = 0;

    if (auto* points = dynamic_cast<XConnectivityComponent*> (device))
    {
        points->XgetInputPointLabelList (0, shape.inputLabels);
        points->XgetOutputPointLabelList (0, shape.outputLabels);
    }

    if (xkeepControlPanelOf (componentID, *module))
    {
        if (! xexpandOpenPanel (componentID, [&] (XExpandableControlPanelContainer& document) { shape.expand (document, modules, true); }))
            return;
    }
    else
    {
        auto document = editor != nullptr ? loadPanelDocument (definitionNameOf (*module)) : nullptr;

        if (document == nullptr)
        {
            warnNoModule();
            return;
        }

        shape.expand (*document, modules, true);
        const auto placed = xzoomedPlace (at);
        auto* attributes = attributesOf (*module, placed, *document);
        const juce::Rectangle<int> place (placed.x, placed.y, document->containerWidth + 4, document->containerHeight + 17);

        if (xbuildChildControlPanel (componentID, *module, std::move (document), device, attributes, place, device->mappedDeviceID, nullptr) == nullptr)
        {
            warnNoModule();
            return;
        }
    }

    xshowChildPanel (*childControlPanels[componentID], title);
}

//==============================================================================
void XEditorPanel::XeditDeviceControlContainerRequest (juce::uint16 componentID, XBaseDevice* device)
{
    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XEditorPanel::XeditDeviceControlContainerRequest: Cannot edit Device component.");
        return;
    }

    const auto title = nameOf (device);

    // The pages of another device that had the ID go first.
    if (deviceControlPanels.contains (componentID) && deviceControlDevices[componentID] != device)
        XdestroyDeviceControlContainerRequest (componentID, deviceControlDevices[componentID]);

    if (auto* open = deviceControlPanels.contains (componentID) ? deviceControlPanels[componentID] : nullptr)
    {
        xshowChildPanel (*open, title);
        return;
    }

    if (editor == nullptr)
        return;

    juce::Array<XBaseObject*> pages;
    juce::StringArray pageNames;

    // A device without pages opens nothing, and says nothing.
    if (! device->XcreateObjectControlPanel (editor, pages, pageNames) || pages.isEmpty())
    {
        for (auto* page : pages)
            delete page;

        return;
    }

    auto* firstPage = dynamic_cast<XControlDisplay*> (pages.getFirst());

    if (device->XgetEditingAttributes() == nullptr)
    {
        const auto placed = xzoomedPlace (xchildPlace (dynamic_cast<XSizableComponent*> (device)));
        auto attributes = std::make_unique<XContainerEditingAttributes>();
        attributes->objectID = containerAttributesObjectID;
        attributes->XobjectInitialize();
        attributes->viewObjectID = C_noObjectID;
        attributes->x = placed.x;
        attributes->y = placed.y;
        attributes->scale = 1.0;
        attributes->width = firstPage != nullptr && firstPage->modelContainer != nullptr ? firstPage->modelContainer->containerWidth + 4 : 404;
        attributes->height = firstPage != nullptr && firstPage->modelContainer != nullptr ? firstPage->modelContainer->containerHeight + 27 : 427;
        device->XsetEditingAttributes (std::move (attributes));
    }

    // The pages act on the device's own control address, not on this panel's unit.
    const auto deviceID = (juce::int64) device->controlDeviceID;
    auto* parameter = device->XgetGenericControlDeviceParameter();
    const auto projectID = (juce::uint16) device->XgetDeviceProjectPermID();

    auto* panel = new XMultiPageControlPanel (this, 0);
    panel->pages = pages;
    panel->pageNames = pageNames;
    panel->currentPage = -1;
    const auto origin = XMultiPageControlPanel::XpageOrigin (0);

    for (auto* page : pages)
    {
        if (auto* display = dynamic_cast<XControlDisplay*> (page))
        {
            auto* document = display->modelContainer;
            display->setBounds (origin.x, origin.y, document != nullptr ? document->containerWidth : 0, document != nullptr ? document->containerHeight : 0);
            if (display->children.isEmpty())
                display->XinstantiateContainerGUIComponent();

            if (! display->pageChangeListeners.contains (panel))
                display->pageChangeListeners.add (panel);
        }
    }

    panel->xchangePage (0);
    deviceControlPanels.set (componentID, panel);
    deviceControlDevices.set (componentID, device);

    auto* attributes = device->XgetEditingAttributes();
    addAndMakeVisible (panel);
    panel->XsetSizeAndPosition (attributes->x, attributes->y, attributes->width, attributes->height);
    panel->XsetContentZoomScale ((float) attributes->scale);
    panel->editingAttributes = attributes;
    panel->XaddPanelListener (this);

    for (auto* page : pages)
        if (auto* display = dynamic_cast<XControlDisplay*> (page))
            for (auto* child : display->children)
                if (auto* view = dynamic_cast<XGUIComponent*> (child))
                    if (auto* control = dynamic_cast<XControlBaseComponent*> (view->model))
                        control->XsetDSPParameterDeviceProjectID (projectID);

    panel->XsetPanelOperatingMode (operatingMode, deviceID, parameter);
    panel->XsynchronizePanel3rdPartyControlDataFromNetwork();
    xshowChildPanel (*panel, title);
}

//==============================================================================
bool XEditorPanel::XdeleteChildControlPanel (juce::uint16 componentID)
{
    if (! childControlPanels.contains (componentID) || ! childControlContainers.contains (componentID) || ! childControlDevices.contains (componentID))
        return false;

    auto* panel = childControlPanels[componentID];
    auto* document = childControlContainers[componentID];

    if (panel == nullptr || document == nullptr)
        return false;

    if (panel->getParentComponent() == this)
        removeChildComponent (panel);

    // The panel's display leaves the document before the document goes.
    childControlPanels.remove (componentID);
    childControlContainers.remove (componentID);
    childControlDevices.remove (componentID);
    childControlOwners.remove (componentID);
    delete panel;
    delete document;
    return true;
}

bool XEditorPanel::xkeepControlPanelOf (juce::uint16 componentID, const XComponent& owner)
{
    if (! childControlPanels.contains (componentID))
        return false;

    if (childControlOwners.contains (componentID) && childControlOwners[componentID].get() == &owner)
        return true;

    XdeleteChildControlPanel (componentID);
    return false;
}

void XEditorPanel::XdestroyDSPCTLParameterEditorRequest (juce::uint16 componentID)
{
    XdeleteChildControlPanel (componentID);
}

void XEditorPanel::XcheckDSPCTLParameterEditorOpenedRequest (juce::uint16 componentID, bool& opened)
{
    opened = false;

    if (! childControlPanels.contains (componentID) || ! childControlContainers.contains (componentID) || ! childControlDevices.contains (componentID))
        return;

    auto* panel = childControlPanels[componentID];
    opened = panel != nullptr && isParentOf (panel) && panel->XisShownUpwards();
}

void XEditorPanel::XdestroyDeviceControlContainerRequest (juce::uint16 componentID, XBaseDevice*)
{
    if (! deviceControlPanels.contains (componentID) || ! deviceControlDevices.contains (componentID))
        return;

    auto* panel = deviceControlPanels[componentID];

    if (panel != nullptr && panel->getParentComponent() == this)
        removeChildComponent (panel);

    deviceControlPanels.remove (componentID);
    deviceControlDevices.remove (componentID);
    delete panel;
}

void XEditorPanel::XrecheckChildControlPanelVisibility()
{
    for (juce::HashMap<int, XEditorPanel*>::Iterator i (childEditorPanels); i.next();)
        if (auto* child = i.getValue())
            child->XrecheckChildControlPanelVisibility();

    for (juce::HashMap<int, XControlPanel*>::Iterator i (childControlPanels); i.next();)
        if (auto* panel = i.getValue(); panel != nullptr && panel->display != nullptr)
            panel->display->XcheckControlDisplayVarnelSubscriptionState (panel->XisShownUpwards(), panel->operatingMode == QUELTO_GUI_CONTROL_MODE);
}
