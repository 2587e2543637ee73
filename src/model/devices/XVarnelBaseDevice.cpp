#include "model/devices/XVarnelBaseDevice.h"

#include "definitions/QueltoObjectDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "model/core/XDxfDocWriter.h"
#include "model/devices/XDeviceDanteSetup.h"
#include "model/devices/XDeviceDefinitionFlags.h"
#include "model/devices/XPelorandDevice.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XVarnelBaseDeviceText
{
    const juce::String mappedDeviceIDTag (" MAPPED_DEVICE_ID=\"");
    const juce::String mappedControlIPTag (" MAPPED_CONTROL_IP=\"");

    /** The name a card carries in the bill of materials: its SKU, else its description. */
    juce::String cardName (const XDeviceIOCard* card)
    {
        if (card == nullptr || card->cardDefinition == nullptr)
            return {};

        return card->cardDefinition->SKU.isNotEmpty() ? card->cardDefinition->SKU : card->cardDefinition->description;
    }
}

XCardBasedDeviceDefinition* XVarnelBaseDevice::XgetCardBasedDefinition() const
{
    return dynamic_cast<XCardBasedDeviceDefinition*> (definition);
}

//==============================================================================
void XVarnelBaseDevice::XobjectInitialize()
{
    autoMapOnLoad = true;
    XCardConnectivityComponent::XobjectInitialize();
    allowedInputTags = RUZ::C_DeviceAllowedInputIO;
    allowedOutputTags = RUZ::C_DeviceAllowedOutputIO;
    allowedInOutTags = RUZ::C_DeviceAllowedInputOutputIO;
    allowedTagCount = 11;
    pasteTargetMask |= XProjectContainer::C_pasteBit;   // a copy may be pasted into the project

    // Every device block starts at this size.
    width = 250;
    height = 120;
}

void XVarnelBaseDevice::XobjectClone (XBaseObject* target, bool deep)
{
    if (dynamic_cast<XVarnelBaseDevice*> (target) == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XVarnelBaseDevice::XobjectClone: Invalid object type!");

    // The mapping stays with the original.
    XCardConnectivityComponent::XobjectClone (target, deep);
}

bool XVarnelBaseDevice::XloadXML (juce::XmlElement* element)
{
    const bool loaded = XCardConnectivityComponent::XloadXML (element);

    if (loaded && autoMapOnLoad && mappedDeviceID > 0)
        XmapPhysicalDevice (mappedDeviceID);

    return loaded;
}

bool XVarnelBaseDevice::XloadXMLAttribute (juce::XmlElement* element)
{
    XCardConnectivityComponent::XloadXMLAttribute (element);
    mappedDeviceID = XXMLUtility::XreadText (element, "MAPPED_DEVICE_ID").getLargeIntValue();
    controlDeviceIP = XXMLUtility::XreadText (element, "MAPPED_CONTROL_IP");
    controlDeviceID = XcomputeControlDeviceID (controlDeviceIP);
    return true;
}

bool XVarnelBaseDevice::xwriteMappingAttributes (juce::FileOutputStream* stream)
{
    if (mappedDeviceID != 0 && ! XXMLUtility::XappendTagValue (stream, XVarnelBaseDeviceText::mappedDeviceIDTag, mappedDeviceID))
        return false;

    // The address is typed by the user: written escaped like every other text.
    return controlDeviceIP.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, XVarnelBaseDeviceText::mappedControlIPTag, controlDeviceIP);
}

bool XVarnelBaseDevice::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XCardConnectivityComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && xwriteMappingAttributes (stream);
}

//==============================================================================
bool XVarnelBaseDevice::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XCardConnectivityComponent::XloadPropertyAttributes (list, editing, layout);

    juce::String manufacturer = overrideManufacturer, model = overrideModel;
    bool readOnly = false;

    if (auto* card = XgetCardBasedDefinition())
    {
        if (card->manufacturer != XBaseDevice::C_3rdPartyVendorName)
        {
            manufacturer = card->manufacturer;
            model = card->description;
            readOnly = true;
        }
        else
        {
            if (manufacturer.isEmpty())
                manufacturer = XBaseDevice::C_3rdPartyVendorName;

            if (model.isEmpty())
                model = card->description;
        }
    }

    list.XaddPropertyData (20, readOnly, juce::var (manufacturer));
    list.XaddPropertyData (42, readOnly, juce::var (model));
    return true;
}

bool XVarnelBaseDevice::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                            unsigned int& handle, unsigned int colour)
{
    XCardConnectivityComponent::XprintDXFAttribute (stream, origin, second, handle, colour);

    if (origin == nullptr)
        return true;

    if (auto* image = XDxfDocWriter::XaddImage (XgetDeviceImageName(), handle))
        XDxfDocWriter::XwriteImage (stream, handle, XdxfPointOf (*origin, 3, 19), width - 4, height, *image);

    if (XisSupportConfigMapping())
    {
        juce::String text ("Mac : Not Mapped");
        unsigned int textColour = 0xB85252;

        if (mappedUnit != nullptr)
        {
            auto* proxy = mappedUnit->XgetDeviceProxy();
            const auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;
            text = "Mac : " + (record != nullptr ? XUtility::XconvertMacAddressToString (record->deviceMac) : juce::String());
            textColour = 0x5A5A5A;
        }

        XDxfDocWriter::XwriteString (stream, handle, text, XdxfPointOf (*origin, 3, (juce::int64) height - 12),
                                     width - 6, 10, 5.0f, C_dxfMiddleCentre, textColour);
    }

    return true;
}

void XVarnelBaseDevice::XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber)
{
    if (data == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelBaseDevice::XfillBOMList: null bomData");
        return;
    }

    auto* card = XgetCardBasedDefinition();
    data->manufacturer = (card != nullptr && overrideManufacturer.isEmpty()) ? &card->manufacturer : &overrideManufacturer;
    data->model = (card != nullptr && overrideModel.isEmpty()) ? &card->description : &overrideModel;

    XCardConnectivityComponent::XfillBOMList (data, add, added, list, newItem, itemNumber, cableNumber);

    if (card == nullptr)
        return;

    juce::StringArray entries;

    if (card->IOCARD_CONFIGURABLE)
    {
        juce::StringArray names;
        juce::Array<int> counts;

        for (int slot = 0; slot < juce::jmin (card->IOCARD_MAX, C_slotCount); ++slot)
        {
            const auto cardName = XVarnelBaseDeviceText::cardName (slotCards[slot].get());

            if (cardName.isEmpty())
                continue;

            const int position = names.indexOf (cardName);

            if (position < 0)
            {
                names.add (cardName);
                counts.add (1);
            }
            else
            {
                counts.set (position, counts[position] + 1);
            }
        }

        for (int i = 0; i < names.size(); ++i)
            entries.add (juce::String (counts[i]) + " x (" + names[i] + ")");
    }

    if (card->DANTE_OPTION_AVAILABLE)
        entries.add ("1 x (" + XVarnelBaseDeviceText::cardName (danteCard.get()) + ")");

    data->deviceOptions += entries.joinIntoString (", ");
}

bool XVarnelBaseDevice::XpropagateChildModifiedState (bool newModified)
{
    XCardConnectivityComponent::XpropagateChildModifiedState (newModified);

    for (auto* child : children)
        if (auto* component = dynamic_cast<XComponent*> (child))
            component->XpropagateChildModifiedState (newModified);

    return true;
}

bool XVarnelBaseDevice::XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded,
                                                                     juce::String& newLabel, juce::String& message)
{
    if (! XDeviceDanteSetup::XcheckOutputLabel (*this, source, newLabel, message))
        return false;

    return XCardConnectivityComponent::XtriggerConnectivityComponentCheckLabelName (propagate, source, excluded, newLabel, message);
}

//==============================================================================
juce::String XVarnelBaseDevice::XgetDeviceModel()
{
    if (auto* device = XgetDeviceDefinition())
        return device->name;

    return XBaseDevice::XgetDeviceModel();
}

juce::String XVarnelBaseDevice::XgetDevicePhysicalModelName()
{
    auto* device = XgetDeviceDefinition();
    return device != nullptr ? device->PHYSICAL_MODEL : juce::String();
}

juce::StringArray XVarnelBaseDevice::XgetMappableUnitModels()
{
    if (auto* definition = XgetDeviceDefinition(); definition != nullptr && ! definition->SERIES_MODEL.isEmpty())
        return definition->SERIES_MODEL;

    return XBaseDevice::XgetMappableUnitModels();
}

juce::String XVarnelBaseDevice::XgetDevicePhysicalProcessorName()
{
    auto* device = XgetDeviceDefinition();
    return device != nullptr ? device->PROCESSOR : juce::String();
}

bool XVarnelBaseDevice::XisDeviceFixedArchitecture() { return XDeviceDefinitionFlags::fixedArchitecture (XgetDeviceDefinition()); }
bool XVarnelBaseDevice::XisSupportImportDesign()     { return XDeviceDefinitionFlags::supportsImportDesign (XgetDeviceDefinition()); }
bool XVarnelBaseDevice::XisSupportExportDesign()     { return XDeviceDefinitionFlags::supportsExportDesign (XgetDeviceDefinition()); }
bool XVarnelBaseDevice::XisSupportControlMapping()   { return XDeviceDefinitionFlags::supportsControlMapping (XgetDeviceDefinition()); }
QueltoDSPType XVarnelBaseDevice::XgetDSPDeviceType() { return XDeviceDefinitionFlags::dspType (XgetDeviceDefinition()); }

bool XVarnelBaseDevice::XisDeviceFixedModules()
{
    auto* device = XgetDeviceDefinition();
    return device != nullptr && device->FIXED_MODS;
}

// A device with a Dante card fitted takes part in the configuration mapping as well.
bool XVarnelBaseDevice::XisSupportConfigMapping()
{
    auto* device = XgetDeviceDefinition();
    return XDeviceDefinitionFlags::supportsConfigMapping (device) || (device != nullptr && device->DANTE_OPTION_AVAILABLE && danteCard != nullptr);
}

int XVarnelBaseDevice::XgetNetworkViewGUIObjectID()
{
    auto* device = XgetDeviceDefinition();

    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_WARNING, "XVarnelBaseDevice::XgetNetworkViewGUIObjectID: Cannot obtain Network View Object ID! Trying Generic Object");
        return 410000;
    }

    if (device->deviceModel != nullptr && device->deviceModel->networkViewObjectID != 0)
        return device->deviceModel->networkViewObjectID;

    return 410000;
}

juce::String XVarnelBaseDevice::XgetDeviceImageName()
{
    return XDeviceDefinitionFlags::imageName (mappedUnit, XgetDeviceDefinition());
}

int XVarnelBaseDevice::XgetNumIOPoints (QueltoIOType ioType, QueltoIOBehavior ioBehavior)
{
    if (! juce::isPositiveAndBelow (ioType, RUZ::C_typeCount) || ! juce::isPositiveAndBelow (ioBehavior, 3))
        return 0;

    return pointTally[ioType][ioBehavior];
}

namespace XVarnelBaseDeviceLimits
{
    const XDeviceProcessorDefinition* processorOf (const XVarnelDeviceDefinition* device)
    {
        return device != nullptr ? device->processor : nullptr;
    }
}

juce::uint16 XVarnelBaseDevice::XgetDeviceMaxAudioIO()        { return XDeviceDefinitionFlags::limit (XVarnelBaseDeviceLimits::processorOf (XgetDeviceDefinition()), &XDeviceProcessorDefinition::maxAudioIO); }
juce::uint16 XVarnelBaseDevice::XgetDeviceMaxNetworkAudioIO() { return XDeviceDefinitionFlags::limit (XVarnelBaseDeviceLimits::processorOf (XgetDeviceDefinition()), &XDeviceProcessorDefinition::maxNetworkIO); }
juce::uint16 XVarnelBaseDevice::XgetDeviceMaxLogicIO()        { return XDeviceDefinitionFlags::limit (XVarnelBaseDeviceLimits::processorOf (XgetDeviceDefinition()), &XDeviceProcessorDefinition::maxLogicIO); }
juce::uint16 XVarnelBaseDevice::XgetDeviceMaxControlIO()      { return XDeviceDefinitionFlags::limit (XVarnelBaseDeviceLimits::processorOf (XgetDeviceDefinition()), &XDeviceProcessorDefinition::maxControlIO); }
juce::uint16 XVarnelBaseDevice::XgetDeviceMaxTriggerIO()      { return XDeviceDefinitionFlags::limit (XVarnelBaseDeviceLimits::processorOf (XgetDeviceDefinition()), &XDeviceProcessorDefinition::maxTriggerIO); }
juce::uint16 XVarnelBaseDevice::XgetDeviceMaxReservedIO()     { return XDeviceDefinitionFlags::limit (XVarnelBaseDeviceLimits::processorOf (XgetDeviceDefinition()), &XDeviceProcessorDefinition::maxReservedIO); }
juce::uint16 XVarnelBaseDevice::XgetDeviceHWModuleID()        { return XDeviceDefinitionFlags::limit (XVarnelBaseDeviceLimits::processorOf (XgetDeviceDefinition()), &XDeviceProcessorDefinition::hardwareModuleID); }
juce::uint16 XVarnelBaseDevice::XgetDeviceCPUModuleID()       { return XDeviceDefinitionFlags::limit (XVarnelBaseDeviceLimits::processorOf (XgetDeviceDefinition()), &XDeviceProcessorDefinition::cpuModuleID); }
juce::uint16 XVarnelBaseDevice::XgetDeviceSysModuleID()       { return XDeviceDefinitionFlags::limit (XVarnelBaseDeviceLimits::processorOf (XgetDeviceDefinition()), &XDeviceProcessorDefinition::systemModuleID); }
juce::uint16 XVarnelBaseDevice::XgetDeviceMaxHWChannel()      { return XDeviceDefinitionFlags::limit (XgetDeviceDefinition(), &XVarnelDeviceDefinition::MAX_HW_CHNL); }
juce::uint16 XVarnelBaseDevice::XgetDeviceMaxCPUChannel()     { return XDeviceDefinitionFlags::limit (XgetDeviceDefinition(), &XVarnelDeviceDefinition::MAX_CPU_CHNL); }
juce::uint16 XVarnelBaseDevice::XgetDeviceMaxSysChannel()     { return XDeviceDefinitionFlags::limit (XgetDeviceDefinition(), &XVarnelDeviceDefinition::MAX_SYS_CHNL); }

//==============================================================================
void XVarnelBaseDevice::XupdateDanteIONamesFromPhysicalDevice (int& inputs, int& outputs)
{
    XDeviceDanteSetup::XupdateNamesFromUnit (*this, mappedUnit, inputs, outputs, true, "XVarnelBaseDevice::XupdateDanteIONamesFromPhysicalDevice");
}

//==============================================================================
bool XVarnelBaseDevice::XcompileDevice (juce::HashMap<short, long long>&, juce::HashMap<short, long long>&,
                                        juce::HashMap<short, XDeviceGenericParameterID*>&, juce::HashMap<short, QueltoDSPType>&,
                                        bool& included, juce::String& target, bool& online, QueltoDSPNetlistModifiedType& modifiedType,
                                        juce::String&, QueltoResultStatus& status)
{
    const bool configMapped = XisSupportConfigMapping();

    if (configMapped && (mappedDeviceID == 0 || mappedUnit == nullptr))
    {
        included = false;
        XraiseStatus (status, QUELTO_RESULT_WARNING);
        return true;
    }

    if (XisSupportControlMapping() && controlDeviceID == 0)
    {
        included = false;
        modifiedType = QUELTO_NETLIST_CONTROL_IP_ONLY;
        XraiseStatus (status, QUELTO_RESULT_WARNING);
        return true;
    }

    included = true;

    if (configMapped)
    {
        modifiedType = QUELTO_NETLIST_NOT_COMPARED;
        online = mappedUnit->XisUnitOnline();
        target = XDeviceCompileStep::XunitName (mappedUnit);
    }
    else if (controlDeviceID != 0)
    {
        modifiedType = QUELTO_NETLIST_CONTROL_IP_ONLY;
        online = false;
        target = controlDeviceIP;
    }

    return true;
}

bool XVarnelBaseDevice::XpushProjectPreProcessing (QueltoResultStatus&, juce::String&)
{
    XDeviceDanteSetup::XmuteTransmitChannels (*this, mappedUnit, true, "XVarnelBaseDevice::XpushProjectPreProcessing");
    return true;
}

bool XVarnelBaseDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>&, bool, bool skipDante, juce::String&)
{
    if (! skipDante)
        XDeviceDanteSetup::XpushLabelsAndSubscriptions (*this, mappedUnit, "XVarnelBaseDevice::XpushProjectToPhysicalDevice");

    return true;
}

bool XVarnelBaseDevice::XpushProjectPostProcessing (QueltoResultStatus&, juce::String&)
{
    XDeviceDanteSetup::XmuteTransmitChannels (*this, mappedUnit, false, "XVarnelBaseDevice::XpushProjectPostProcessing");
    return true;
}
