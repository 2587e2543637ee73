#pragma once

#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoNetlist.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/devices/XPelorandBaseDevice.h"

/** The device of every unit of the older Pelorand definitions (console). One class stands for
    every kind of unit of that set; the definition's COMPILE_TYPE says which: 1 DSP processor,
    2 touch panel, 3 mini wall panel, 4 PC panel, 5 site manager, 6 Varnel control unit, 7 or 0
    nothing of its own. Compile and push follow the kind, through the routines of the matching
    device classes. */
class XPelZidadidDevice : public XPelorandBaseDevice,
                          public XSchematicDesignDevice
{
public:
    explicit XPelZidadidDevice (XPhysicalDevice* unit = nullptr);
    ~XPelZidadidDevice() override;

    enum CompileType
    {
        C_compileNone = 0,
        C_compileDSP = 1,
        C_compileTouch = 2,
        C_compileMini = 3,
        C_compilePC = 4,
        C_compileSiteManager = 5,
        C_compileVarnelControl = 6,
        C_compileVarnelDSP = 7
    };

    /** The definition's compile type; 0 without a Pelorand definition. */
    int XgetCompileType() const;

    /** Loads the element, maps the stored unit. */
    bool XloadXML (juce::XmlElement* element) override;

    /** PELZIDADID_DEVICE. */
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** The same element under another name (the device files of a push), with the connectivity
        writer's flags false, the given one and true. */
    bool XupdateXMLWithNodeName (juce::FileOutputStream* stream, const juce::String& elementName, bool flag, bool, bool);

    int XgetNetworkViewGUIObjectID() override { return 410001; }
    bool XisDSPDevice() override { return XgetCompileType() == C_compileDSP; }

    /** The one kind of child of the device's compile type. */
    bool XcreateDefaultChild() override;

    bool XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message) override;

    /** A DSP console whose unit is online, or gone, takes the unit's current values into its schematic. */
    bool XretreveDataFromPhysicalDevice (QueltoResultStatus& status, juce::String& message) override;
    bool XretreveDataFromGoneUnit (juce::uint64 givenAfter, int& taken, QueltoResultStatus& status, juce::String& message) override;
    void XsaveDevicePreProcessing (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                   juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                   juce::HashMap<short, QueltoDSPType>& dspTypes) override;
    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;

    /** A point label changed in the schematic: the device block's point follows; a port's label
        reaches the schematic (DSP devices). */
    bool XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* point, XComponent* excluded, bool byOrdinal,
                                                   juce::String& label) override;
    bool XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent* point, XComponent* excluded,
                                                                 juce::String& label) override;

    /** The 3rd-party control requests of the schematic go to the project with this device's ID. */
    bool XpropagateParentCheck3rdPartyControlConfigNameRequest (juce::uint16 deviceComponentID, juce::String& controlName) override;
    int XpropagateParentCheck3rdPartyControlConfigCountRequest (juce::uint16 deviceComponentID) override;
    bool XpropagateParentSet3rdPartyControlConfigRequest (int index, juce::uint16 deviceComponentID, juce::uint16 moduleID, juce::String& controlName) override;
    bool XpropagateParentRemove3rdPartyControlConfigRequest (int index, juce::uint16 deviceComponentID, juce::uint16 moduleID) override;


    // Images between a compile and the push that uses them.
    XDSPQueltoNetlist::Ptr netlistImage;
    XDSPQueltoPreset::Ptr presetImage;
    XDSPQueltoSchematic::Ptr schematicImage;
    XDSPQuelto3rdPartyControlConfig::Ptr thirdPartyConfigImage;
    XPelorandPanelConfig::Ptr panelConfig;
    XPelorandMiniPanelConfig::Ptr miniPanelConfig;
    XPelorandPanelImageConfig::Ptr panelImageList;
    XPelorandWebFileListConfig::Ptr webFileList;

    static const juce::String C_elementName;
    static const juce::String C_queltoVendorName;
    static const juce::String C_deviceDefaultImageName;

protected:
    /** A DSP console holds a design of DSP type 0. */
    bool xholdsDesign() override { return XisDSPDevice(); }
    int xdesignDSPType() override { return QUELTO_DSP_PELORAND; }

    /** A DSP console's schematics take the definition's channel counts, DSP type and processor figures. */
    void xupdateSchematicPhysicalIO() override;

private:
    void xdropImages();

    /** The panel pages among the children rebind their controls; false at the first failure. */
    bool xcompilePages (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                        juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                        juce::HashMap<short, QueltoDSPType>& dspTypes, QueltoResultStatus& status, juce::String& message);

    /** Writes the device file of a panel kind and reads it back into bytes; false with the
        messages of the push. */
    bool xreadBackDeviceFile (int xmlType, const juce::String& elementName, bool flag, juce::MemoryBlock& bytes, juce::String& message);
};
