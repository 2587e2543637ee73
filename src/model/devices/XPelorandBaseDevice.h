#pragma once

#include "model/core/XModuleConnectivityComponent.h"
#include "model/devices/XMappedUnitDevice.h"

class XPelorandDeviceDefinition;

/** The base of the devices drawn as one module block with numbered points (the console of the
    older Pelorand definitions): it answers the device queries from its Pelorand definition,
    falling back to the mapped unit, keeps the mapping in the project file, fills its property
    rows, drawing and bill-of-materials row, checks its Dante output labels and sets up the
    Dante channels of a mapped Dante-capable unit around a push. */
class XPelorandBaseDevice : public XMappedUnitDevice<XModuleConnectivityComponent>
{
public:
    explicit XPelorandBaseDevice (XPhysicalDevice* unit = nullptr) : XMappedUnitDevice (unit) {}
    ~XPelorandBaseDevice() override = default;

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    void XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber) override;
    bool XpropagateChildModifiedState (bool modified) override;
    bool XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded,
                                                      juce::String& label, juce::String& message) override;
    juce::uint16 XgetAssociatedDeviceProjectID() override { return componentID; }

    //==============================================================================
    juce::int64 XgetDeviceProjectPermID() override { return componentID; }
    juce::String XgetDeviceModel() override;
    juce::String XgetDevicePhysicalModelName() override;
    juce::String XgetDevicePhysicalProcessorName() override;
    bool XisDeviceFixedArchitecture() override;
    bool XisSupportImportDesign() override;
    bool XisSupportExportDesign() override;
    bool XisSupportConfigMapping() override;
    bool XisSupportControlMapping() override;
    QueltoDSPType XgetDSPDeviceType() override;
    juce::String XgetDeviceVendor() override;
    juce::String XgetDeviceImageName() override;

    /** The definition's counts of audio, network audio and logic points; any other kind the
        mapped unit's. */
    int XgetNumIOPoints (QueltoIOType ioType, QueltoIOBehavior ioBehavior) override;

    juce::uint16 XgetDeviceMaxAudioIO() override;
    juce::uint16 XgetDeviceMaxNetworkAudioIO() override;
    juce::uint16 XgetDeviceMaxLogicIO() override;
    juce::uint16 XgetDeviceMaxReservedIO() override;
    juce::uint16 XgetDeviceMaxHWChannel() override;
    juce::uint16 XgetDeviceHWModuleID() override;
    juce::uint16 XgetDeviceMaxCPUChannel() override;
    juce::uint16 XgetDeviceCPUModuleID() override;
    juce::uint16 XgetDeviceMaxSysChannel() override;
    juce::uint16 XgetDeviceSysModuleID() override;

    void XupdateDanteIONamesFromPhysicalDevice (int& inputs, int& outputs) override;

    /** The Dante step of a push: mute, labels and subscriptions (unless skipDante), unmute. */
    bool XpushProjectPreProcessing (QueltoResultStatus& status, juce::String& message) override;
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;
    bool XpushProjectPostProcessing (QueltoResultStatus& status, juce::String& message) override;

    /** The editors of the device's documents, by the kind of its first child. */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;

    /** The definition as a Pelorand definition, or null. */
    XPelorandDeviceDefinition* XgetPelorandDefinition() const;
};
