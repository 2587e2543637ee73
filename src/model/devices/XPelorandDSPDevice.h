#pragma once

#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoNetlist.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/devices/XPelorandDevice.h"
#include "model/devices/XSchematicChildDevice.h"

class XProjectContainer;
class XProjectPresetContainer;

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
    /** The values of its Pelorand DSP unit, online or gone. */
    bool XretreveDataFromPhysicalDevice (QueltoResultStatus& status, juce::String& message) override;
    bool XretreveDataFromGoneUnit (juce::uint64 givenAfter, int& taken, QueltoResultStatus& status, juce::String& message) override;

    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;


    //==============================================================================
    /** The device's part of compiling its design: fresh images for the mapped unit (presets of
        the project's named slots 0-69 enabled, the others cleared), then the design compile.
        False with the images dropped when the project has no preset list or the compile fails.
        The project's presets past 70, which the unit cannot take, stay in the project and are
        named once in a warning. */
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

    /** The same for a unit of any DSP family (the caller checks its kind). What the images hold
        cut or leave out is told once each (XtellWhatTheImagesCut). */
    static bool XcompileSchematicImages (XBaseDevice* device, juce::Array<XBaseObject*>& children, const juce::String& deviceName,
                                         XPhysicalDevice* unit, XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                         XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                         QueltoResultStatus& status, juce::String& message);

    //==============================================================================
    // What a compile could not put into the unit as the project holds it: each kind one
    // warning line of the message (status at least 1), naming the device.

    /** Values of presets no slot can carry (bytes, numbers with decimals), preset names and
        3rd-party control names longer than their fields, as the images noted them. */
    static void XtellWhatTheImagesCut (const juce::String& deviceName, const XDSPQueltoPreset& presets,
                                       const XDSPQuelto3rdPartyControlConfig& config, const XProjectPresetContainer* presetList,
                                       QueltoResultStatus& status, juce::String& message);

    /** After a failed compile: the preset whose values went past the 4,094 a Pelorand slot
        takes, with the limit (an error line; nothing for other families or failures). */
    static void XtellPresetTooFull (const juce::String& deviceName, const XDSPQueltoPreset& presets,
                                    const XProjectPresetContainer* presetList, juce::String& message);

    /** The project's presets past the 70 a Pelorand unit takes. */
    static void XtellPresetsBeyondTheUnit (const juce::String& deviceName, const XProjectPresetContainer& presetList,
                                           QueltoResultStatus& status, juce::String& message);

    /** The project's devices that take presets 1 to 70 only: Pelorand DSP devices and consoles
        of the DSP kind. */
    static juce::StringArray XdevicesTakingFirstPresetsOnly (const XProjectContainer& project);

    /** The warning for a preset of the slot that those devices cannot take; empty when the slot
        is below 70 or the project has none of them. */
    static juce::String XpresetBeyondDevicesText (const XProjectContainer& project, int slot);

    /** Preset numbers as the user counts them, runs joined: "71-80, 150". */
    static juce::String XpresetNumbersText (const juce::SortedSet<int>& slots);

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
