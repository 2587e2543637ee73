#include "model/devices/XPelorandDSPDevice.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDeviceEditors.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

const juce::String XPelorandDSPDevice::C_elementName ("PELORAND_DEVICE");
const juce::String XPelorandDSPDevice::C_allowedXMLNode[1] = { "SCHEMATIC" };

XPelorandDSPDevice::XPelorandDSPDevice (XPhysicalDevice* unit) : XSchematicChildDevice (unit)
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
}

XPelorandDSPDevice::~XPelorandDSPDevice()
{
    xdropImages();
}

void XPelorandDSPDevice::xdropImages()
{
    netlistImage = nullptr;
    presetImage = nullptr;
    schematicImage = nullptr;
    thirdPartyConfigImage = nullptr;
}

int XPelorandDSPDevice::xdesignDSPType()
{
    auto* device = XgetDeviceDefinition();
    return device != nullptr ? device->DSP_D_TYPE : -1;
}

void XPelorandDSPDevice::xupdateSchematicPhysicalIO()
{
    if (auto* device = XgetDeviceDefinition())
        XDeviceSchematics::XapplySetup (children, XDeviceSchematics::XsetupOf (*device, device->MAX_HW_MIC_PRE_CHNL, device->MAX_HW_LOGIC_OUT_CHNL,
                                                                               device->processor));
}

//==============================================================================
bool XPelorandDSPDevice::XloadXML (juce::XmlElement* element)
{
    if (! XPelorandDevice::XloadXML (element))
        return false;

    xupdateSchematicPhysicalIO();
    XrecountDesignConfigurations();
    return true;
}

bool XPelorandDSPDevice::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return xwriteDeviceElement (C_elementName, stream, storedPresets, touchPanelForm, panelFileForm);
}

bool XPelorandDSPDevice::XcreateDefaultChild()
{
    auto schematic = XObjectFactory::XcreateOwned<XSchematicContainer> (130005, this);
    auto* device = XgetDeviceDefinition();

    if (schematic == nullptr || device == nullptr || device->CHILD.isEmpty()
        || ! schematic->XloadContainerXMLFromResource (device->CHILD.toRawUTF8()))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDSPDevice::XcreateDefaultChild: Error creating child schematic");
        return false;
    }

    XaddChild (schematic.release());
    xupdateSchematicPhysicalIO();
    return true;
}

//==============================================================================
bool XPelorandDSPDevice::XtriggerConnectivityComponentLabelChange (bool, XComponent* point, XComponent*, bool byOrdinal, juce::String& label)
{
    return XDeviceSchematics::XlabelPortFromSchematic (*this, point, byOrdinal, label);
}

//==============================================================================
bool XPelorandDSPDevice::XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message)
{
    return XDeviceSchematics::XvalidateAll (children, this, status, message);
}

bool XPelorandDSPDevice::XretreveDataFromPhysicalDevice (QueltoResultStatus& status, juce::String& message)
{
    return ! (dynamic_cast<XPelorandDSPPhysicalDevice*> (mappedUnit) != nullptr && mappedUnit->XisUnitOnline())
        || XDeviceSchematics::XreadValuesFromUnit (children, (juce::uint64) mappedDeviceID, name, status, message);
}

bool XPelorandDSPDevice::XretreveDataFromGoneUnit (juce::uint64 givenAfter, int& taken, QueltoResultStatus& status, juce::String& message)
{
    return dynamic_cast<XPelorandDSPPhysicalDevice*> (mappedUnit) == nullptr
        || XDeviceSchematics::XreadValuesFromUnit (children, (juce::uint64) mappedDeviceID, name, status, message,
                                                   XUnitValueSource::XunitGone (givenAfter), &taken);
}

//==============================================================================
bool XPelorandDSPDevice::XcompileDevice (juce::HashMap<short, long long>&, juce::HashMap<short, long long>&,
                                         juce::HashMap<short, XDeviceGenericParameterID*>&, juce::HashMap<short, QueltoDSPType>&,
                                         bool& included, juce::String& target, bool& online, QueltoDSPNetlistModifiedType& modifiedType,
                                         juce::String& message, QueltoResultStatus& status)
{
    auto* unit = dynamic_cast<XPelorandDSPPhysicalDevice*> (mappedUnit);

    if (XDeviceCompileStep::XtakePart (*this, unit != nullptr, included, target, status) == nullptr)
        return true;

    if (! XcompileDesign (*this, children, name, unit, mappedDeviceID, netlistImage, presetImage, schematicImage, thirdPartyConfigImage,
                          status, message))
        return false;

    if (! unit->XisUnitOnline())
        return true;

    online = true;

    if (netlistImage->XgetHashText() != unit->XgetPhysicalDeviceNetlistHash()
        || schematicImage->XgetHashText() != unit->XgetPhysicalDeviceSchematicHash())
    {
        modifiedType = QUELTO_NETLIST_DIFFERENT;
        return true;
    }

    presetImage->XgenerateAllHash();
    modifiedType = QUELTO_NETLIST_SAME;

    for (juce::uint16 slot = 0; slot < XPelorandDSPPhysicalDevice::C_presetSlotCount; ++slot)
        if (presetImage->XgetHash (slot) != unit->XgetPhysicalDevicePresetHash (slot))
        {
            modifiedType = QUELTO_NETLIST_DIFFERENT;
            break;
        }

    return true;
}

bool XPelorandDSPDevice::XcompileDesign (XBaseDevice& device, juce::Array<XBaseObject*>& children, const juce::String& deviceName,
                                         XPhysicalDevice* unit, juce::int64 mappedID, XDSPQueltoNetlist::Ptr& netlist,
                                         XDSPQueltoPreset::Ptr& presets, XDSPQueltoSchematic::Ptr& schematic,
                                         XDSPQuelto3rdPartyControlConfig::Ptr& config, QueltoResultStatus& status, juce::String& message)
{
    auto* component = dynamic_cast<XComponent*> (&device);
    auto* project = component != nullptr ? dynamic_cast<XProjectContainer*> (component->XgetContainerProject()) : nullptr;
    auto* presetList = project != nullptr ? project->XgetPresetContainer() : nullptr;

    if (presetList == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDSPDevice::XcompileDesign: No project preset list for device " + deviceName);
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        return false;
    }

    const auto id = (juce::uint64) mappedID;
    netlist = new XDSPPelorandNetlist();
    netlist->XinitializeNetlistHeader (id, 1);
    presets = new XDSPPelorandPreset();
    presets->XinitializePresetHeader (id);
    schematic = new XDSPQueltoSchematic();
    schematic->XsetDeviceID (id, {}, project->powerOnPreset);
    config = new XDSPPelorand3rdPartyControlConfig();
    config->deviceID = id;
    config->XinitializeBuffer();

    // The Pelorand images carry slots 0-69 only; the project's higher slots stay in the project.
    for (juce::uint16 slot = 0; slot < XDSPPelorandPreset::C_slotCount; ++slot)
    {
        const auto& slotName = presetList->XgetSlotName (slot);
        auto* preset = presetList->XgetProjectPreset (slot);

        if (slotName.isNotEmpty() && preset != nullptr)
            presets->XenablePreset (slot, slotName, preset->noMute);
        else
            presets->XclearPreset (slot);
    }

    if (XgenericCompileDSPDevice (&device, children, deviceName, unit, netlist.get(), presets.get(), schematic.get(), config.get(), status, message))
    {
        XtellPresetsBeyondTheUnit (deviceName, *presetList, status, message);
        return true;
    }

    netlist = nullptr;
    presets = nullptr;
    schematic = nullptr;
    config = nullptr;
    return false;
}

bool XPelorandDSPDevice::XgenericCompileDSPDevice (XBaseDevice* device, juce::Array<XBaseObject*>& children, const juce::String& deviceName,
                                                   XPhysicalDevice* unit, XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                                   XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                                   QueltoResultStatus& status, juce::String& message)
{
    if (dynamic_cast<XPelorandDSPPhysicalDevice*> (unit) == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (deviceName);
        return false;
    }

    return XcompileSchematicImages (device, children, deviceName, unit, netlist, presets, schematic, config, status, message);
}

bool XPelorandDSPDevice::XcompileSchematicImages (XBaseDevice* device, juce::Array<XBaseObject*>& children, const juce::String& deviceName,
                                                  XPhysicalDevice* unit, XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                                  XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                                  QueltoResultStatus& status, juce::String& message)
{
    XSchematicContainer* design = XDeviceSchematics::XgetSchematics (children).getFirst();

    if (design == nullptr)
    {
        message << XDevicePushStep::XlineFor (69, deviceName);
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        return false;
    }

    // The unsupported modules are added to what earlier devices reported.
    juce::String unsupported;

    if (! design->XvalidateDSPModules (device, unit, unsupported))
    {
        message << XLiteral::XgetLiteral (125) << "\"" << deviceName << "\"\n\n" << unsupported << XLiteral::XgetLiteral (126);
        return false;
    }

    auto* component = dynamic_cast<XComponent*> (device);
    auto* project = component != nullptr ? dynamic_cast<XProjectContainer*> (component->XgetContainerProject()) : nullptr;
    const auto* presetList = project != nullptr ? project->XgetPresetContainer() : nullptr;

    if (! design->XcompileSchematic (device, netlist, presets, config, status, message))
    {
        if (presets != nullptr)
            XtellPresetTooFull (deviceName, *presets, presetList, message);

        return false;
    }

    if (presets != nullptr && config != nullptr)
        XtellWhatTheImagesCut (deviceName, *presets, *config, presetList, status, message);

    // A scratch file of a name unique to this compile, gone on every path.
    auto* proxy = unit->XgetDeviceProxy();
    const auto unitID = proxy != nullptr ? (juce::int64) proxy->XgetDeviceIDNumber() : (juce::int64) 0;
    juce::TemporaryFile scratch (juce::File (XSystemSetting::C_Singleton.appDataFolder).getChildFile (juce::String (unitID) + "temp_Schematic.xml"), 0);

    if (! design->XsaveSchematicXML (scratch.getFile(), false))
    {
        scratch.deleteTemporaryFile();
        message << XDevicePushStep::XlineFor (70, deviceName);
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        return false;
    }

    if (! scratch.getFile().existsAsFile())
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDSPDevice::XcompileSchematicImages: Schematic temp file not found. Abort!");
        message << XLiteral::XgetLiteral (71) << "DSP0001\n";
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        return false;
    }

    juce::MemoryBlock bytes;
    const bool read = scratch.getFile().loadFileAsData (bytes);
    scratch.deleteTemporaryFile();

    if (! read)
    {
        message << XDevicePushStep::XlineFor (68, deviceName);
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        return false;
    }

    if (bytes.getSize() > 0)
        std::memcpy (schematic->XcreateSchematicBuffer ((juce::uint32) bytes.getSize()), bytes.getData(), bytes.getSize());
    else
        schematic->XcreateSchematicBuffer (0);

    schematic->XgenerateHash();
    return true;
}

//==============================================================================
bool XPelorandDSPDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message)
{
    if (mappedDeviceID == 0 || mappedUnit == nullptr)
    {
        xdropImages();
        message << XDevicePushStep::XnotMappedText (name);
        return false;
    }

    const bool pushed = XgenericPushProjectToPhysicalDevice (name, children, mappedUnit, netlistImage.get(), presetImage.get(), schematicImage.get(),
                                                             thirdPartyConfigImage.get(), units, fullLoad, message);
    xdropImages();

    if (! pushed)
        return false;

    XPelorandDevice::XpushProjectToPhysicalDevice (units, fullLoad, skipDante, message);
    return true;
}

bool XPelorandDSPDevice::XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, juce::Array<XBaseObject*>& children,
                                                              XPhysicalDevice* unit, XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                                              XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                                              juce::Array<XPhysicalDevice*>& units, bool fullLoad, juce::String& message)
{
    if (dynamic_cast<XPelorandDSPPhysicalDevice*> (unit) == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (deviceName);
        return false;
    }

    if (netlist == nullptr || presets == nullptr || schematic == nullptr || config == nullptr)
    {
        message << XDevicePushStep::XlineFor (68, deviceName);
        return false;
    }

    if (XDeviceSchematics::XgetSchematics (children).isEmpty())
    {
        message << XDevicePushStep::XlineFor (69, deviceName);
        return false;
    }

    return XDevicePushStep::XstartCommand (dynamic_cast<XPelorandDSPDeviceProxy*> (unit->XgetDeviceProxy()), unit,
                                           fullLoad ? C_proxyCommandForceLoadDesign : C_proxyCommandLoadDesign,
                                           { juce::var (netlist), juce::var (schematic), juce::var (presets), juce::var (config), juce::var (deviceName) },
                                           units, XLiteral::XgetLiteral (67), deviceName, message);
}
