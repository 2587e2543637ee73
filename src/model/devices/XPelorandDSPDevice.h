#pragma once

#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoNetlist.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/devices/XPelorandDevice.h"
#include "model/devices/XSchematicChildDevice.h"

class XProjectContainer;

/** A Pelorand DSP processor as a project device. Its one child is its DSP schematic, which it
    sets up from the model's definition (I/O counts, DSP type, processor resources) and keeps in
    step with the labels of the block's ports. Its compile turns the schematic into the four
    images a unit needs (netlist, presets, schematic file, 3rd-party control configuration) and
    tells whether the mapped unit already holds that design; its push hands them to the unit
    (remote command 13, or 14 for a full load). The design operations of a DSP device go to the
    schematic. */
class XPelorandDSPDevice : public XSchematicChildDevice<XPelorandDevice>,
                           public XSchematicDesignDevice
{
public:
    explicit XPelorandDSPDevice (XPhysicalDevice* unit = nullptr);
    ~XPelorandDSPDevice() override;

    //==============================================================================
    /** Loads the element, maps the stored unit, sets the schematic up from the definition and
        counts its 3rd-party control configurations. */
    bool XloadXML (juce::XmlElement* element) override;

    /** PELORAND_DEVICE. */
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** A label of the schematic's physical I/O reaches the block's port (a port's label reaches
        the schematic, as for every schematic device). */
    bool XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* point, XComponent* excluded, bool byOrdinal,
                                                   juce::String& label) override;

    //==============================================================================
    bool XisDSPDevice() override { return true; }

    /** The schematic of the definition's CHILD resource, set up from the definition. */
    bool XcreateDefaultChild() override;

    bool XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message) override;
    bool XretreveDataFromPhysicalDevice (QueltoResultStatus& status, juce::String& message) override;

    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;


    //==============================================================================
    /** The device's part of compiling its design: fresh images for the mapped unit (presets of
        the project's named slots 0-69 enabled, the others cleared), then the design compile.
        False with the images dropped when the project has no preset list or the compile fails. */
    static bool XcompileDesign (XBaseDevice& device, juce::Array<XBaseObject*>& children, const juce::String& deviceName,
                                XPhysicalDevice* unit, juce::int64 mappedID, XDSPQueltoNetlist::Ptr& netlist, XDSPQueltoPreset::Ptr& presets,
                                XDSPQueltoSchematic::Ptr& schematic, XDSPQuelto3rdPartyControlConfig::Ptr& config, QueltoResultStatus& status,
                                juce::String& message);

    /** Checks the modules of the first schematic child against the device and the unit,
        compiles it into the netlist, preset and 3rd-party images, and puts the schematic's own
        file (written through a scratch file) into the schematic image. */
    static bool XgenericCompileDSPDevice (XBaseDevice* device, juce::Array<XBaseObject*>& children, const juce::String& deviceName,
                                          XPhysicalDevice* unit, XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                          XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                          QueltoResultStatus& status, juce::String& message);

    /** The same for a unit of any DSP family (the caller checks its kind). */
    static bool XcompileSchematicImages (XBaseDevice* device, juce::Array<XBaseObject*>& children, const juce::String& deviceName,
                                         XPhysicalDevice* unit, XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                         XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                         QueltoResultStatus& status, juce::String& message);

    /** Starts command 14 (full load) or 13 with the four images and the device name on a
        Pelorand DSP unit's proxy. */
    static bool XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, juce::Array<XBaseObject*>& children, XPhysicalDevice* unit,
                                                     XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets, XDSPQueltoSchematic* schematic,
                                                     XDSPQuelto3rdPartyControlConfig* config, juce::Array<XPhysicalDevice*>& units,
                                                     bool fullLoad, juce::String& message);

    // Images between a compile and the push that uses them.
    XDSPQueltoNetlist::Ptr netlistImage;
    XDSPQueltoPreset::Ptr presetImage;
    XDSPQueltoSchematic::Ptr schematicImage;
    XDSPQuelto3rdPartyControlConfig::Ptr thirdPartyConfigImage;

    static const juce::String C_elementName;
    static const juce::String C_allowedXMLNode[1];

protected:
    juce::String xgetSchematicDeviceClassName() const override { return "XPelorandDSPDevice"; }
    bool xholdsDesign() override { return true; }

    /** The definition's DSP type; none without a definition. */
    int xdesignDSPType() override;

    /** The schematics take the definition's channel counts, DSP type and processor resources. */
    void xupdateSchematicPhysicalIO() override;

private:
    void xdropImages();
};
