#pragma once

#include "model/core/XCardConnectivityComponent.h"
#include "model/devices/XMappedUnitDevice.h"

class XCardBasedDeviceDefinition;

/** The base of every device drawn as a block with option-card slots and described by a
    card-based device definition: the Varnel family, the Pelorand units other than the console,
    and the Dante, generic-protocol, 3rd-party and Lua-driver devices. It answers the device
    queries from its definition, keeps the mapping in the project file, fills its property rows,
    its DXF block and its bill-of-materials row, and sets up the Dante channels of a mapped
    Dante-capable unit around a push. The family classes construct both bases. */
class XVarnelBaseDevice : public XMappedUnitDevice<XCardConnectivityComponent>
{
public:
    explicit XVarnelBaseDevice (XPhysicalDevice* unit = nullptr) : XMappedUnitDevice (unit) {}
    ~XVarnelBaseDevice() override = default;

    //==============================================================================
    // Component side
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;

    /** Loads the block, its points and cards; then maps the stored unit when map-on-load is set. */
    bool XloadXML (juce::XmlElement* element) override;

    /** Card attributes, then MAPPED_DEVICE_ID (not looked up here) and MAPPED_CONTROL_IP. */
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    void XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber) override;
    bool XpropagateChildModifiedState (bool modified) override;

    /** Dante outputs must carry a label, and one that no other Dante output of the device shows. */
    bool XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded,
                                                      juce::String& label, juce::String& message) override;
    bool XtriggerConnectivityComponentLabelChange (bool, XComponent*, XComponent*, bool, juce::String&) override { return true; }
    bool XtriggerConnectivityComponentPostLabelChangeProcessing (bool, XComponent*, XComponent*, juce::String&) override { return true; }
    juce::uint16 XgetAssociatedDeviceProjectID() override { return componentID; }

    //==============================================================================
    // Device side, answered from the definition
    juce::int64 XgetDeviceProjectPermID() override { return componentID; }
    juce::String XgetDeviceModel() override;
    juce::String XgetDevicePhysicalModelName() override;
    /** The definition's series of models when it names one, else the physical model. */
    juce::StringArray XgetMappableUnitModels() override;
    juce::String XgetDevicePhysicalProcessorName() override;
    bool XisDeviceFixedArchitecture() override;
    bool XisDeviceFixedModules() override;
    bool XisSupportImportDesign() override;
    bool XisSupportExportDesign() override;
    bool XisSupportConfigMapping() override;
    bool XisSupportControlMapping() override;
    QueltoDSPType XgetDSPDeviceType() override;
    int XgetNetworkViewGUIObjectID() override;
    juce::String XgetDeviceImageName() override;

    /** The device's own count of points of a type and direction (not the unit's). */
    int XgetNumIOPoints (QueltoIOType ioType, QueltoIOBehavior ioBehavior) override;

    juce::uint16 XgetDeviceMaxAudioIO() override;
    juce::uint16 XgetDeviceMaxNetworkAudioIO() override;
    juce::uint16 XgetDeviceMaxLogicIO() override;
    juce::uint16 XgetDeviceMaxControlIO() override;
    juce::uint16 XgetDeviceMaxTriggerIO() override;
    juce::uint16 XgetDeviceMaxReservedIO() override;
    juce::uint16 XgetDeviceMaxHWChannel() override;
    juce::uint16 XgetDeviceHWModuleID() override;
    juce::uint16 XgetDeviceMaxCPUChannel() override;
    juce::uint16 XgetDeviceCPUModuleID() override;
    juce::uint16 XgetDeviceMaxSysChannel() override;
    juce::uint16 XgetDeviceSysModuleID() override;

    void XupdateDanteIONamesFromPhysicalDevice (int& inputs, int& outputs) override;

    /** Decides whether and how the device takes part in the push; the family classes compile. */
    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;

    /** The Dante step of the push: mute, labels and subscriptions (unless skipDante), unmute. */
    bool XpushProjectPreProcessing (QueltoResultStatus& status, juce::String& message) override;
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;
    bool XpushProjectPostProcessing (QueltoResultStatus& status, juce::String& message) override;

    /** The definition as a card-based definition, or null. */
    XCardBasedDeviceDefinition* XgetCardBasedDefinition() const;

    /** Stands in for the definition's name list where a device has no definition. */
    static const juce::StringArray C_emptyStringArray;

protected:
    /** The mapping attributes every card-slot device writes after its card attributes. */
    bool xwriteMappingAttributes (juce::FileOutputStream* stream);
};
