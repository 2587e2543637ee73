/*
 * Supplies what the Pelorand devices have in common: stored mapping, properties, drawing and parts
 * list data, capability queries, Dante steps around a push, and editors for the children. The
 * queries ask XgetPelorandDefinition at each call and keep no copy, so they follow the definition
 * currently set and need an answer for when there is none. The mapping is saved as a unit ID and a
 * control IP, and the control ID is worked out again on load. Editors are picked by the class of
 * the child, not by the definition.
 */
#include "model/devices/XPelorandBaseDevice.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/core/XDxfDocWriter.h"
#include "model/devices/XDeviceDanteSetup.h"
#include "model/devices/XDeviceDefinitionFlags.h"
#include "model/devices/XDeviceEditors.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XXMLUtility.h"

XPelorandDeviceDefinition* XPelorandBaseDevice::XgetPelorandDefinition() const
{
    // The cast gives null both when no definition is set and when it is of another class. Callers
    // that read a member have to test for this and bring their own fallback.
    return dynamic_cast<XPelorandDeviceDefinition*> (definition);
}

void XPelorandBaseDevice::XobjectInitialize()
{
    // The base initialiser runs first so that the tags and the size set below are the ones that
    // remain. The paste bit is or-ed in, which keeps any target the base has already allowed.
    XModuleConnectivityComponent::XobjectInitialize();
    allowedInputTags = RUZ::C_DeviceAllowedInputIO;
    allowedOutputTags = RUZ::C_DeviceAllowedOutputIO;
    allowedInOutTags = RUZ::C_DeviceAllowedInputOutputIO;
    allowedTagCount = 11;
    pasteTargetMask |= XProjectContainer::C_pasteBit;   // a copy may be pasted into the project
    width = 250;
    height = 120;
}

void XPelorandBaseDevice::XobjectClone (XBaseObject* target, bool deep)
{
    if (dynamic_cast<XPelorandBaseDevice*> (target) == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XPelorandBaseDevice::XobjectClone: Invalid object type!");

    // The mapping stays with the original.
    XModuleConnectivityComponent::XobjectClone (target, deep);
}

bool XPelorandBaseDevice::XloadXMLAttribute (juce::XmlElement* element)
{
    XModuleConnectivityComponent::XloadXMLAttribute (element);
    // Missing or empty text converts to 0, which stands for unmapped. This stores the ID but does
    // not look up the unit; XPelZidadidDevice does that after the whole element has loaded.
    mappedDeviceID = XXMLUtility::XreadText (element, "MAPPED_DEVICE_ID").getLargeIntValue();
    controlDeviceIP = XXMLUtility::XreadText (element, "MAPPED_CONTROL_IP");
    // The control ID is not stored in the XML, so it is derived from the address here and has to
    // be computed after controlDeviceIP is read.
    controlDeviceID = XcomputeControlDeviceID (controlDeviceIP);
    return true;
}

bool XPelorandBaseDevice::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // An attribute is left out when it has no value, and leaving it out counts as success. With ID
    // 0 and an empty IP neither is written and the result is that of the base writer. The IP is
    // free text and goes through the escaping writer; the number needs no escaping.
    return XModuleConnectivityComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (mappedDeviceID == 0 || XXMLUtility::XappendTagValue (stream, " MAPPED_DEVICE_ID=\"", mappedDeviceID))
        && (controlDeviceIP.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, " MAPPED_CONTROL_IP=\"", controlDeviceIP));
}

bool XPelorandBaseDevice::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XModuleConnectivityComponent::XloadPropertyAttributes (list, editing, layout);

    // Without a definition the device's own override texts are shown and can be edited. With an
    // ordinary definition its texts are shown read-only. A third-party definition stays editable
    // and each text is chosen on its own: with an override model but no override manufacturer, the
    // list shows the definition's manufacturer beside the override model.
    juce::String manufacturer = overrideManufacturer, model = overrideModel;
    bool readOnly = false;

    if (auto* device = XgetPelorandDefinition())
    {
        manufacturer = device->manufacturer;
        model = device->description;
        readOnly = true;

        if (device->manufacturer == C_3rdPartyVendorName)
        {
            if (overrideManufacturer.isNotEmpty())
                manufacturer = overrideManufacturer;

            if (overrideModel.isNotEmpty())
                model = overrideModel;

            readOnly = false;
        }
    }

    list.XaddPropertyData (20, readOnly, juce::var (manufacturer));
    list.XaddPropertyData (42, readOnly, juce::var (model));
    return true;
}

bool XPelorandBaseDevice::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                              unsigned int& handle, unsigned int colour)
{
    XModuleConnectivityComponent::XprintDXFAttribute (stream, origin, second, handle, colour);

    // The picture is optional: without an origin, or when XaddImage gives nothing for the name,
    // the block is drawn without it and the result is still true. handle is a reference shared by
    // the whole drawing, so it must be passed on and not copied.
    if (origin != nullptr)
        if (auto* image = XDxfDocWriter::XaddImage (XgetDeviceImageName(), handle))
            XDxfDocWriter::XwriteImage (stream, handle, XdxfPointOf (*origin, 3, 19), width - 4, height, *image);

    return true;
}

void XPelorandBaseDevice::XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber)
{
    if (data == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandBaseDevice::XfillBOMList: null bomData");
        return;
    }

    auto* device = XgetPelorandDefinition();
    // data receives pointers to strings owned by the definition or by this device, so it must not
    // be used after either is gone. An override that is filled in wins over any definition here,
    // whereas XloadPropertyAttributes lets it win only for third-party ones. Without a definition
    // the override is used even if empty. Both pointers are set before the base call, which is
    // given data.
    data->manufacturer = (device != nullptr && overrideManufacturer.isEmpty()) ? &device->manufacturer : &overrideManufacturer;
    data->model = (device != nullptr && overrideModel.isEmpty()) ? &device->description : &overrideModel;
    XModuleConnectivityComponent::XfillBOMList (data, add, added, list, newItem, itemNumber, cableNumber);
}

bool XPelorandBaseDevice::XpropagateChildModifiedState (bool newModified)
{
    XModuleConnectivityComponent::XpropagateChildModifiedState (newModified);

    // The new state is also passed down to each child that is an XComponent; other children are
    // skipped. Without this loop the contents of the device would keep their old state.
    for (auto* child : children)
        if (auto* component = dynamic_cast<XComponent*> (child))
            component->XpropagateChildModifiedState (newModified);

    return true;
}

bool XPelorandBaseDevice::XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded,
                                                                       juce::String& newLabel, juce::String& message)
{
    // The Dante check can reject the name before the base class sees it, and its reason is then in
    // message. A name has to pass both checks.
    if (! XDeviceDanteSetup::XcheckOutputLabel (*this, source, newLabel, message))
        return false;

    return XModuleConnectivityComponent::XtriggerConnectivityComponentCheckLabelName (propagate, source, excluded, newLabel, message);
}

//==============================================================================
juce::String XPelorandBaseDevice::XgetDeviceModel()
{
    if (auto* device = XgetPelorandDefinition())
        return device->name;

    return XBaseDevice::XgetDeviceModel();
}

juce::String XPelorandBaseDevice::XgetDevicePhysicalModelName()
{
    auto* device = XgetPelorandDefinition();
    return device != nullptr ? device->physicalModel : juce::String();
}

juce::String XPelorandBaseDevice::XgetDevicePhysicalProcessorName()
{
    auto* device = XgetPelorandDefinition();
    return device != nullptr ? device->processorName : juce::String();
}

// These getters hand over the definition pointer without testing it, so the XDeviceDefinitionFlags
// functions have to cope with null. The same holds for the limits further down.
bool XPelorandBaseDevice::XisDeviceFixedArchitecture() { return XDeviceDefinitionFlags::fixedArchitecture (XgetPelorandDefinition()); }
bool XPelorandBaseDevice::XisSupportImportDesign()     { return XDeviceDefinitionFlags::supportsImportDesign (XgetPelorandDefinition()); }
bool XPelorandBaseDevice::XisSupportExportDesign()     { return XDeviceDefinitionFlags::supportsExportDesign (XgetPelorandDefinition()); }
bool XPelorandBaseDevice::XisSupportConfigMapping()    { return XDeviceDefinitionFlags::supportsConfigMapping (XgetPelorandDefinition()); }
bool XPelorandBaseDevice::XisSupportControlMapping()   { return XDeviceDefinitionFlags::supportsControlMapping (XgetPelorandDefinition()); }
QueltoDSPType XPelorandBaseDevice::XgetDSPDeviceType() { return XDeviceDefinitionFlags::dspType (XgetPelorandDefinition()); }

juce::String XPelorandBaseDevice::XgetDeviceVendor()
{
    auto* device = XgetPelorandDefinition();
    // A definition with an empty manufacturer counts as having none, so the result is the default
    // vendor name in both cases.
    return (device != nullptr && device->manufacturer.isNotEmpty()) ? device->manufacturer : C_queltoVendorName;
}

juce::String XPelorandBaseDevice::XgetDeviceImageName()
{
    return XDeviceDefinitionFlags::imageName (mappedUnit, XgetPelorandDefinition());
}

int XPelorandBaseDevice::XgetNumIOPoints (QueltoIOType ioType, QueltoIOBehavior ioBehavior)
{
    if (auto* device = XgetPelorandDefinition())
    {
        // Behaviour 0 selects the input count and 1 the output count: type 2 with behaviour 1
        // gives NUM_NET_OUT. Any other type or behaviour, like a missing definition, drops through
        // to the answer of XBaseDevice.
        if (ioBehavior == 0 || ioBehavior == 1)
        {
            const bool in = ioBehavior == 0;

            switch (ioType)
            {
                case 4: return in ? device->NUM_IN : device->NUM_OUT;
                case 2: return in ? device->NUM_NET_IN : device->NUM_NET_OUT;
                case 5: return in ? device->NUM_LOG_IN : device->NUM_LOG_OUT;
                default: break;
            }
        }
    }

    return XBaseDevice::XgetNumIOPoints (ioType, ioBehavior);
}

// Each limit names its definition field through a pointer to member, so the handling of the
// definition stays in one function. A further limit takes one more line of this form.
juce::uint16 XPelorandBaseDevice::XgetDeviceMaxAudioIO()        { return XDeviceDefinitionFlags::limit (XgetPelorandDefinition(), &XPelorandDeviceDefinition::maxIO); }
juce::uint16 XPelorandBaseDevice::XgetDeviceMaxNetworkAudioIO() { return XDeviceDefinitionFlags::limit (XgetPelorandDefinition(), &XPelorandDeviceDefinition::maxNetworkIO); }
juce::uint16 XPelorandBaseDevice::XgetDeviceMaxLogicIO()        { return XDeviceDefinitionFlags::limit (XgetPelorandDefinition(), &XPelorandDeviceDefinition::maxLogicIO); }
juce::uint16 XPelorandBaseDevice::XgetDeviceMaxReservedIO()     { return XDeviceDefinitionFlags::limit (XgetPelorandDefinition(), &XPelorandDeviceDefinition::maxReservedIO); }
juce::uint16 XPelorandBaseDevice::XgetDeviceMaxHWChannel()      { return XDeviceDefinitionFlags::limit (XgetPelorandDefinition(), &XPelorandDeviceDefinition::MAX_HW_CHNL); }
juce::uint16 XPelorandBaseDevice::XgetDeviceHWModuleID()        { return XDeviceDefinitionFlags::limit (XgetPelorandDefinition(), &XPelorandDeviceDefinition::hardwareModuleID); }
juce::uint16 XPelorandBaseDevice::XgetDeviceMaxCPUChannel()     { return XDeviceDefinitionFlags::limit (XgetPelorandDefinition(), &XPelorandDeviceDefinition::MAX_CPU_CHNL); }
juce::uint16 XPelorandBaseDevice::XgetDeviceCPUModuleID()       { return XDeviceDefinitionFlags::limit (XgetPelorandDefinition(), &XPelorandDeviceDefinition::cpuModuleID); }
juce::uint16 XPelorandBaseDevice::XgetDeviceMaxSysChannel()     { return XDeviceDefinitionFlags::limit (XgetPelorandDefinition(), &XPelorandDeviceDefinition::MAX_SYS_CHNL); }
juce::uint16 XPelorandBaseDevice::XgetDeviceSysModuleID()       { return XDeviceDefinitionFlags::limit (XgetPelorandDefinition(), &XPelorandDeviceDefinition::systemModuleID); }

//==============================================================================
void XPelorandBaseDevice::XupdateDanteIONamesFromPhysicalDevice (int& inputs, int& outputs)
{
    XDeviceDanteSetup::XupdateNamesFromUnit (*this, mappedUnit, inputs, outputs, false, "XPelorandBaseDevice::XupdateDanteIONamesFromPhysicalDevice");
}

bool XPelorandBaseDevice::XpushProjectPreProcessing (QueltoResultStatus&, juce::String&)
{
    // Mutes with true what XpushProjectPostProcessing releases with false. The two have to be run
    // as a pair around the push, or the transmit channels stay muted.
    XDeviceDanteSetup::XmuteTransmitChannels (*this, mappedUnit, true, "XPelorandBaseDevice::XpushProjectPreProcessing");
    return true;
}

bool XPelorandBaseDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>&, bool, bool skipDante, juce::String&)
{
    // The unit list, the full load flag and the message are not used at this level. With skipDante
    // set nothing is sent, and the result is true either way.
    if (! skipDante)
        XDeviceDanteSetup::XpushLabelsAndSubscriptions (*this, mappedUnit, "XPelorandBaseDevice::XpushProjectToPhysicalDevice");

    return true;
}

bool XPelorandBaseDevice::XpushProjectPostProcessing (QueltoResultStatus&, juce::String&)
{
    XDeviceDanteSetup::XmuteTransmitChannels (*this, mappedUnit, false, "XPelorandBaseDevice::XpushProjectPostProcessing");
    return true;
}

//==============================================================================
bool XPelorandBaseDevice::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    // The first child decides for the whole device. With no children it is null, every cast below
    // fails, and the call ends with the log entry and false. panelType is 0 for one document and
    // becomes 1 when the children are opened as pages.
    auto* first = children.isEmpty() ? nullptr : children[0];
    panelType = 0;

    // kind is a null pointer passed for its type alone; the page class is taken from it, so one
    // lambda serves the PC, touch and Varnel control pages.
    auto pages = [&] (QueltoObjectID editorID, auto* kind)
    {
        panelType = 1;
        XDeviceEditors::XcreatePageEditors (*this, [owner, editorID] (XBaseObject* child)
        {
            return XDeviceEditors::XcreateEditorOfKind<std::remove_pointer_t<decltype (kind)>> (editorID, owner, child);
        }, editors);
        return true;
    };

    auto single = [&] (QueltoObjectID editorID, XBaseContainer* document)
    {
        // An editor that could not be created is not added, but the result is still true, so a
        // caller has to look at editors as well.
        if (auto* editor = XDeviceEditors::XcreateEditor (editorID, owner, document))
            editors.add (editor);

        return true;
    };

    if (auto* schematic = dynamic_cast<XSchematicContainer*> (first))
        return single (220001, schematic);

    if (auto* mini = dynamic_cast<XControlPanelMiniContainer*> (first))
        return single (220005, mini);

    if (dynamic_cast<XControlPanelPCContainer*> (first) != nullptr)     return pages (220004, (XControlPanelPCContainer*) nullptr);
    if (dynamic_cast<XControlPanelTouchContainer*> (first) != nullptr)  return pages (220011, (XControlPanelTouchContainer*) nullptr);
    if (dynamic_cast<XVarnelControlPanelContainer*> (first) != nullptr) return pages (220011, (XVarnelControlPanelContainer*) nullptr);

    XLogger::Xlog (XLOG_ERROR, "XPelorandBaseDevice::XcreateObjectEditor: Not able to obtain child for device");
    return false;
}

XBaseObject* XPelorandBaseDevice::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    // Only direct children are accepted; null or an object from elsewhere is logged and gives
    // null.
    if (child == nullptr || ! children.contains (child))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandBaseDevice->XcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    struct Kind { QueltoObjectID editorID; std::function<bool (XBaseObject*)> is; };
    // The rows are tried in order and the first match wins. A second touch page, for example,
    // passes over the schematic, mini and PC rows and opens with 220011, whatever the first child
    // is. A web page has a row here but no test in XcreateObjectEditor, so a new kind may need an
    // entry in both.
    const Kind kinds[] = {
        { 220001, [] (XBaseObject* c) { return dynamic_cast<XSchematicContainer*> (c) != nullptr; } },
        { 220005, [] (XBaseObject* c) { return dynamic_cast<XControlPanelMiniContainer*> (c) != nullptr; } },
        { 220004, [] (XBaseObject* c) { return dynamic_cast<XControlPanelPCContainer*> (c) != nullptr; } },
        { 220011, [] (XBaseObject* c) { return dynamic_cast<XControlPanelTouchContainer*> (c) != nullptr; } },
        { 220013, [] (XBaseObject* c) { return dynamic_cast<XControlPanelWebContainer*> (c) != nullptr; } },
        { 220011, [] (XBaseObject* c) { return dynamic_cast<XVarnelControlPanelContainer*> (c) != nullptr; } },
    };

    for (auto& kind : kinds)
        if (kind.is (child))
            return XDeviceEditors::XcreateEditor (kind.editorID, owner, dynamic_cast<XBaseContainer*> (child));

    XLogger::Xlog (XLOG_ERROR, "XPelorandBaseDevice::XcreateObjectEditorForChild: Not able to obtain child for device");
    return nullptr;
}
