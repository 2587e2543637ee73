#include "gui/panels/XViewPanels.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "ids/XVarnelDeviceID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XBrimcastelDeviceID.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/editors/XSchematicEditor.h"
#include "gui/panels/XControlPanel.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XBrimcastelDSPDevice.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XBrimcastelSchematicContainer.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/panels/XExpandableControlPanelContainer.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

namespace
{
    constexpr QueltoObjectID schematicObjectID = 130005, brimcastelSchematicObjectID = 130028, controlDocumentObjectID = 130021;
    constexpr QueltoObjectID schematicEditorObjectID = 220001, noViewObjectID = 9999999;
    constexpr QueltoIOType audioIO = 4, networkIO = 2, logicIO = 5;

    /** What a DSP unit's live schematic is built from: its identity, its model and the design
        it holds. */
    struct XUnitDesign
    {
        juce::uint64 deviceID = 0;
        juce::String unitName;
        XVarnelDeviceDefinition* definition = nullptr;
        juce::MemoryBlock data;
        juce::String schematicHash;   // the record's, as the design was copied
    };

    /** The schematic hash the unit's identity record names (empty without one). */
    juce::String recordedSchematicHash (const XDeviceProxy* proxy)
    {
        auto hash = XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (proxy, juce::String(), [] (const XVarnelDeviceID& r) { return r.schematicHash; });

        if (hash.isEmpty())
            hash = XPhysicalDevice::XreadIdentity<XPelorandDeviceID> (proxy, juce::String(), [] (const XPelorandDeviceID& r) { return r.schematicHash; });

        if (hash.isEmpty())
            hash = XPhysicalDevice::XreadIdentity<XBrimcastelDeviceID> (proxy, juce::String(), [] (const XBrimcastelDeviceID& r) { return r.schematicHash; });

        return hash;
    }

    bool readIdentity (XDeviceProxy& proxy, XVarnelDeviceDefinition* definition, XUnitDesign& design)
    {
        if (definition == nullptr)
            return false;

        design.definition = definition;
        design.deviceID = proxy.XgetDeviceIDNumber();
        design.unitName = proxy.XgetDeviceName();
        design.schematicHash = recordedSchematicHash (&proxy);
        return true;
    }

    /** Takes the unit panel out of its map and deletes it; false when it is not one of them. */
    template <typename Panel>
    bool takePanel (juce::HashMap<juce::uint64, Panel*>& panels, juce::Component* component, juce::Component& owner, juce::uint64& id)
    {
        for (auto it = panels.begin(); it != panels.end(); ++it)
        {
            if (it.getValue() != component)
                continue;

            id = it.getKey();
            auto* panel = it.getValue();
            panels.remove (id);
            owner.removeChildComponent (panel);
            delete panel;
            return true;
        }

        return false;
    }

    template <typename Object>
    void deleteEntry (juce::HashMap<juce::uint64, Object*>& objects, juce::uint64 id)
    {
        if (objects.contains (id))
        {
            delete objects[id];
            objects.remove (id);
        }
    }

    void copySchematic (XDSPQueltoSchematic& image, juce::CriticalSection& lock, juce::MemoryBlock& data)
    {
        const juce::ScopedLock held (lock);

        if (image.XgetBuffer() != nullptr && image.XgetBufferSize() > 0)
            data.replaceAll (image.XgetBuffer(), image.XgetBufferSize());
    }
}

//==============================================================================
void XNetworkViewPanel::XopenDSPDeviceControlRequestHandler (XBaseObject* device, int x, int y)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (device);
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;

    if (proxy == nullptr)
        return;

    XUnitDesign design;
    auto* maker = dynamic_cast<XPelorandDeviceProxy*> (proxy);
    XDeviceSchematics::XSetup setup;
    bool brimcastel = false;

    if (dynamic_cast<XPelorandDSPPhysicalDevice*> (unit) != nullptr && maker != nullptr)
    {
        if (! readIdentity (*proxy, maker->XgetDeviceDefinitionCache(), design))
            return;

        if (auto* pelorand = dynamic_cast<XPelorandDSPDeviceProxy*> (proxy))
            copySchematic (pelorand->XgetSchematicImage(), pelorand->XgetDesignLock(), design.data);

        setup = XDeviceSchematics::XsetupOf (*design.definition, design.definition->MAX_HW_MIC_PRE_CHNL, design.definition->MAX_HW_LOGIC_OUT_CHNL,
                                             design.definition->processor);
    }
    else if (auto* varnel = dynamic_cast<XVarnelDSPPhysicalDevice*> (unit); varnel != nullptr && maker != nullptr)
    {
        if (! readIdentity (*proxy, maker->XgetDeviceDefinitionCache(), design))
            return;

        if (auto* dsp = dynamic_cast<XVarnelDSPDeviceProxy*> (proxy))
            copySchematic (dsp->XgetSchematicCache(), dsp->XgetDesignLock(), design.data);

        setup = XDeviceSchematics::XsetupOf (*design.definition, design.definition->MAX_HW_MIC_PRE_CHNL, design.definition->MAX_HW_LOGIC_OUT_CHNL,
                                             design.definition->processor);
        // The unit's own point counts, as its cards give them.
        setup.inputs = varnel->XgetNumIOPoints (audioIO, 0);
        setup.outputs = varnel->XgetNumIOPoints (audioIO, 1);
        setup.networkInputs = varnel->XgetNumIOPoints (networkIO, 0);
        setup.networkOutputs = varnel->XgetNumIOPoints (networkIO, 1);
        setup.logicInputs = varnel->XgetNumIOPoints (logicIO, 0);
        setup.logicOutputs = varnel->XgetNumIOPoints (logicIO, 1);
    }
    else if (auto* aw = dynamic_cast<XBrimcastelDSPDeviceProxy*> (proxy); aw != nullptr && dynamic_cast<XBrimcastelDSPPhysicalDevice*> (unit) != nullptr)
    {
        if (! readIdentity (*proxy, aw->XgetDeviceDefinition(), design))
            return;

        if (design.definition->FIXED_ARCHI)
        {
            XopenSimpleDSPDeviceControlRequestHandler (device, x, y);
            return;
        }

        copySchematic (aw->XgetSchematicCache(), aw->XgetDesignLock(), design.data);
        brimcastel = true;
    }
    else
    {
        return;
    }

    if (deviceEditorPanels.contains (design.deviceID) || design.data.isEmpty())
        return;

    std::unique_ptr<XSchematicContainer> schematic;

    if (brimcastel)
    {
        auto made = XObjectFactory::XcreateOwned<XBrimcastelSchematicContainer> (brimcastelSchematicObjectID, nullptr);

        if (made == nullptr)
            return;

        if (! XSchematicContainer::XloadContainerAWJsonFromDataBuffer (static_cast<const unsigned char*> (design.data.getData()),
                                                                       (juce::uint32) design.data.getSize(), *made))
            return;

        schematic = std::move (made);
    }
    else
    {
        schematic = XObjectFactory::XcreateOwned<XSchematicContainer> (schematicObjectID, nullptr);

        if (schematic == nullptr
            || ! schematic->XloadContainerXMLFromDataBuffer (static_cast<unsigned char*> (design.data.getData()), (unsigned int) design.data.getSize()))
            return;

        XDeviceSchematics::XapplySetup ({ schematic.get() }, setup);
    }

    // The window's controls send only while the unit's record names the design it was built
    // from: between the unit taking another design and the event that rebuilds the window, a
    // control would reach a parameter of the other design.
    schematic->XsetLiveDesignCheck ([id = design.deviceID, builtFrom = design.schematicHash]
    {
        auto* units = XPhysicalDeviceManager::XgetInstanceIfExists();
        auto* live = units != nullptr ? units->XgetDevice (id) : nullptr;
        return live != nullptr && recordedSchematicHash (live->XgetDeviceProxy()) == builtFrom;
    });

    auto* definition = design.definition;
    auto processorName = definition->PROCESSOR;
    auto modelName = definition->name;

    if (auto* panel = xcreateDSPDeviceControlPanel (design.unitName, design.deviceID, modelName, processorName, x, y, schematic.get()))
    {
        deviceEditorPanels.set (design.deviceID, panel);
        deviceSchematics.set (design.deviceID, schematic.release());

        if (! followedUnits.contains (unit))
        {
            followedUnits.add (unit);
            unit->statusListeners.addIfNotAlreadyThere (this);
        }
    }
}

void XNetworkViewPanel::XdeviceDesignChangedHandler (XComponent* component)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (component);
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;

    if (proxy == nullptr)
        return;

    // A window of the old design would drive the parameters of the new one under the old
    // names (a module placed in its place takes its ID): it goes, and the unit's design as it
    // stands now opens where it stood.
    const auto id = proxy->XgetDeviceIDNumber();

    if (! deviceEditorPanels.contains (id))
        return;

    const auto where = deviceEditorPanels[id]->getPosition();
    juce::uint64 closed = 0;

    if (takePanel (deviceEditorPanels, deviceEditorPanels[id], *this, closed))
        deleteEntry (deviceSchematics, closed);

    XopenDSPDeviceControlRequestHandler (unit, where.x, where.y);
}

void XNetworkViewPanel::XdeviceDestroyedHandler (XComponent* component)
{
    if (auto* unit = dynamic_cast<XPhysicalDevice*> (component))
        followedUnits.removeAllInstancesOf (unit);
}

XEditorPanel* XNetworkViewPanel::xcreateDSPDeviceControlPanel (const juce::String& name, juce::uint64 deviceID, const juce::String& modelName,
                                                               const juce::String& processorName, int x, int y, XSchematicContainer* schematic)
{
    if (schematic == nullptr)
        return nullptr;

    auto* editor = new XSchematicEditor (schematic);
    editor->objectID = schematicEditorObjectID;
    editor->XobjectInitialize();
    editor->viewObjectID = noViewObjectID;

    auto* panel = new XEditorPanel (this, 0);
    panel->XsetEditor (editor);

    editor->showTitleBlock = false;
    auto model = modelName, processor = processorName;
    editor->XsetEditingDeviceModelName (model, processor);
    editor->XsetSupportDragAndDrop (false);

    addAndMakeVisible (panel);
    panel->XaddPanelListener (this);
    panel->XsetPanelName (name);
    panel->XsetSizeAndPosition (x, y, 500, 400);
    panel->XsetContentZoomScale (0.7f);
    panel->XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, (juce::int64) deviceID, nullptr);
    panel->XsynchronizePanel3rdPartyControlDataFromNetwork();
    return panel;
}

//==============================================================================
void XNetworkViewPanel::XopenSimpleDSPDeviceControlRequestHandler (XBaseObject* device, int x, int y)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (device);
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;

    if (proxy == nullptr)
        return;

    XUnitDesign design;
    bool plate = false;

    if (auto* maker = dynamic_cast<XPelorandDeviceProxy*> (proxy); maker != nullptr && dynamic_cast<XVarnelQVTIOPhysicalDevice*> (unit) != nullptr)
    {
        if (! readIdentity (*proxy, maker->XgetDeviceDefinitionCache(), design))
            return;

        plate = true;
    }
    else if (auto* aw = dynamic_cast<XBrimcastelDSPDeviceProxy*> (proxy); aw != nullptr && dynamic_cast<XBrimcastelDSPPhysicalDevice*> (unit) != nullptr)
    {
        if (! readIdentity (*proxy, aw->XgetDeviceDefinition(), design))
            return;
    }
    else
    {
        return;
    }

    if (deviceControlContainers.contains (design.deviceID))
        return;

    auto model = XObjectFactory::XcreateOwned<XBaseObject> (design.definition->ID, nullptr);
    auto* modelDevice = dynamic_cast<XVarnelDSPDevice*> (model.get());

    if (modelDevice == nullptr || (plate ? dynamic_cast<XVarnelQVTIODevice*> (modelDevice) == nullptr
                                         : dynamic_cast<XBrimcastelDSPDevice*> (modelDevice) == nullptr))
        return;

    modelDevice->XcreateDefaultChild();

    if (plate)
        modelDevice->XreConstructIOPointsFromDefinition();

    XDSPCompilableComponent* hardware = nullptr;
    XDSPCompilableComponent* system = nullptr;
    XDSPCompilableComponent* cpu = nullptr;
    modelDevice->XgetSystemModules (hardware, system, cpu);
    auto* module = dynamic_cast<XDSPModuleComponent*> (hardware);

    if (module == nullptr)
        return;

    XExpandableControlPanelContainer* container = nullptr;
    auto* panel = xcreateSimpleDSPDeviceControlPanel (design.unitName, design.deviceID, module, x, y, container);

    if (panel == nullptr)
    {
        delete container;
        return;
    }

    deviceControlContainers.set (design.deviceID, container);
    deviceControlPanels.set (design.deviceID, panel);
    model.release();
    deviceModels.set (design.deviceID, modelDevice);
}

XControlPanel* XNetworkViewPanel::xcreateSimpleDSPDeviceControlPanel (const juce::String& name, juce::uint64 deviceID, XDSPModuleComponent* module,
                                                                      int x, int y, XExpandableControlPanelContainer*& container)
{
    container = nullptr;

    if (module == nullptr)
        return nullptr;

    const auto resource = "Quelto_" + (module->definition != nullptr ? module->definition->name : juce::String()) + "_xml";
    auto document = XObjectFactory::XcreateOwned<XExpandableControlPanelContainer> (controlDocumentObjectID, nullptr);

    if (document == nullptr)
        return nullptr;

    document->XobjectInitialize();
    document->viewObjectID = noViewObjectID;
    container = document.release();

    if (! container->XloadContainerXMLFromResource (resource.toRawUTF8()))
        return nullptr;

    juce::Array<XCompilableComponent*> modules { module };
    container->XexpandMultiChannelControlElements (module->inputCount, module->outputCount, 0, 0, nullptr, nullptr, -1, -1, modules);

    auto* display = dynamic_cast<XControlDisplay*> (container->XcreateControlDisplay (nullptr));

    if (display == nullptr)
        return nullptr;

    container->parent = module;

    auto* panel = new XControlPanel (this, 0);
    panel->ownsDisplay = true;
    addAndMakeVisible (panel);
    panel->XsetDisplay (display);
    panel->XaddPanelListener (this);
    panel->XsetPanelName (name);
    panel->XsetSizeAndPosition (x, y, container->containerWidth + 4, container->containerHeight + 27);
    panel->XsetContentZoomScale (1.0f);
    panel->XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, (juce::int64) deviceID, nullptr);
    return panel;
}

//==============================================================================
void XNetworkViewPanel::XpanelCloseHandler (juce::Component* component)
{
    juce::uint64 id = 0;

    if (takePanel (deviceEditorPanels, component, *this, id))
    {
        deleteEntry (deviceSchematics, id);
    }
    else if (takePanel (deviceControlPanels, component, *this, id))
    {
        deleteEntry (deviceControlContainers, id);
        deleteEntry (deviceModels, id);
    }
}

void XNetworkViewPanel::xdestroyDevicePanels()
{
    for (auto* unit : followedUnits)
        unit->statusListeners.removeAllInstancesOf (this);

    followedUnits.clear();

    for (auto* panel : deviceEditorPanels)
    {
        removeChildComponent (panel);
        delete panel;
    }

    for (auto* schematic : deviceSchematics)
        delete schematic;

    for (auto* panel : deviceControlPanels)
    {
        removeChildComponent (panel);
        delete panel;
    }

    for (auto* container : deviceControlContainers)
        delete container;

    for (auto* model : deviceModels)
        delete model;

    deviceEditorPanels.clear();
    deviceSchematics.clear();
    deviceControlPanels.clear();
    deviceControlContainers.clear();
    deviceModels.clear();
}
