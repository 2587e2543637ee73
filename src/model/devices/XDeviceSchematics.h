#pragma once

#include "model/devices/QueltoDevice.h"
#include "net/proxies/XUnitValueSource.h"

#include <functional>

class RUZ;
class XConnectivityComponent;
class XDeviceProcessorDefinition;
class XDSPQueltoPreset;
class XDeviceUnitFields;
class XPelorandDeviceDefinition;
class XSchematicContainer;
class XUniqueName;

/** What the DSP devices of the Pelorand family do with the DSP schematics among their children:
    set them up from the device definition, forward the design operations (module names,
    presets, 3rd-party control configurations, validation, values read from the unit, export
    and import), and keep the labels of the device block's ports and of the schematic's
    physical I/O modules in step. Without a schematic every operation gives its neutral answer. */
class XDeviceSchematics
{
public:
    using Children = juce::Array<XBaseObject*>;

    /** Every child that is a schematic, in child order. */
    static juce::Array<XSchematicContainer*> XgetSchematics (const Children& children);

    /** The first child when it is a schematic, else null. */
    static XSchematicContainer* XgetFirstSchematic (const Children& children);

    //==============================================================================
    /** The definition values a schematic takes from its device. */
    struct XSetup
    {
        juce::String hardwarePanelName;
        int hardwareChannels = 0, micPreampChannels = 0, hardwareLogicOutputs = 0;
        int systemChannels = 0, cpuChannels = 0;
        int dspType = 0;
        int cores = 0;                                         // 0: the schematic keeps its count
        int inputs = 0, outputs = 0, networkInputs = 0, networkOutputs = 0, logicInputs = 0, logicOutputs = 0;
        juce::uint32 maxMIPS = 0;
        juce::uint32 memory[7] {};
        juce::uint32 maxAudioIO = 0, maxNetworkIO = 0;
        juce::Array<int> samplingRates;
    };

    /** From a card-based definition and its processor (none: no resources, one core). */
    static XSetup XsetupOf (const XDeviceUnitFields& unit, juce::uint16 micPreampChannels, juce::uint16 hardwareLogicOutputs,
                            const XDeviceProcessorDefinition* processor);

    /** From a definition of the older Pelorand set, which carries its processor figures itself. */
    static XSetup XsetupOf (const XPelorandDeviceDefinition& definition);

    /** Every schematic takes the panel name, the channel counts of its system modules (points
        rebuilt), the DSP type (also of its modules) and, for DSP type 0, the device's physical
        point counts; then the first schematic takes the processor resources. */
    static void XapplySetup (const Children& children, const XSetup& setup);

    //==============================================================================
    static juce::String XgetModuleName (const Children& children, juce::uint16 moduleID);
    static juce::String XgetModuleParameterName (const Children& children, juce::uint16 moduleID, juce::uint8 parameterID);

    /** The range of the module's parameter; the outputs are left alone without such a module. */
    static void XgetModuleParameterRange (const Children& children, juce::uint16 moduleID, juce::uint8 parameterID, double& minimum,
                                          double& maximum, int& rawMinimum, int& rawMaximum, juce::String& unit);

    static bool XhasPresetDefined (const Children& children, juce::uint16 slot);
    static bool Xhas3rdPartyConfigDefined (const Children& children);

    /** The operation on every schematic; false at the first that fails. */
    static bool XsetCurrentValueToPreset (const Children& children, juce::uint16 slot);
    static bool XcopyPresetValues (const Children& children, juce::uint16 source, juce::uint16 target);

    static void XremovePresetValues (const Children& children, juce::uint16 slot);
    static void XapplyOfflinePreset (const Children& children, juce::uint16 slot);
    static void Xcheck3rdPartyControlConfigCount (const Children& children, juce::uint32& count);

    /** Empties the names, then every schematic registers its configuration names. */
    static void XregenerateNames (const Children& children, XUniqueName& names);

    /** Every schematic's configurations, numbered from 0 across them, with the device's ID and name. */
    static void XfillConfigList (const Children& children, juce::Array<XDSP3rdPartyConfigData*>& list, juce::uint16 deviceID,
                                 const juce::String& deviceName);
    static void XfillPresetList (const Children& children, juce::Array<XModuleValue*>& list, juce::uint16 slot, const juce::String& deviceName);

    static bool XsetConfig (const Children& children, int index, juce::uint16 moduleID, const juce::String& configName, XUniqueName& names,
                            juce::uint32& count);
    static bool XremoveConfig (const Children& children, int index, juce::uint16 moduleID, XUniqueName& names, juce::uint32& count);

    /** Whether a unit that recalls presets by number recalls the slot as the project holds
        it now: the slot compiled now, under the name the unit holds it by (a rename alone
        changes nothing such a recall applies; an empty name leaves the project's), hashes as
        the unit reports its slot. False without a compiled image. */
    static bool XslotAsOnUnit (XDSPQueltoPreset* compiled, juce::uint16 slot, const juce::String& nameOnUnit, const juce::String& hashOnUnit);

    /** Each schematic's validation with the device; false at the first failure. */
    static bool XvalidateAll (const Children& children, XBaseDevice* device, QueltoResultStatus& status, juce::String& message);

    /** Each schematic takes the current values the unit gave, as the source gives them, and
        keeps its own where the unit gave none. When it gave none of some, the device's name and
        those modules go into message as one line and status is raised to a warning; true all
        the same. taken, when given, is raised by the number of values taken. */
    static bool XreadValuesFromUnit (const Children& children, juce::uint64 deviceID, const juce::String& deviceName,
                                     QueltoResultStatus& status, juce::String& message,
                                     const XUnitValueSource& source = {}, int* taken = nullptr);

    /** The first child, when a schematic, into the file with its values. */
    static bool XexportFirst (const Children& children, const juce::File& file);

    /** Replaces the device's children by the design of the file when its DSP type is the one
        expected; the message is replaced on refusal, and the children stay as they were. After
        an import the setup runs and the project adds the presets the design defines. */
    static bool Ximport (XBaseContainer& device, const juce::File& file, int expectedDSPType, juce::String& message,
                         const std::function<void()>& setUp);

    //==============================================================================
    /** A label changed on the schematic side: the device block's port of the same direction
        (by ordinal among the ports of the same kind, or by index) takes it; a blank label
        clears it. False when there is no such port. */
    static bool XlabelPortFromSchematic (XConnectivityComponent& device, XComponent* point, bool byOrdinal, const juce::String& label);

    /** A label changed on one of the device block's ports: the schematic's I/O module point of
        the same kind, direction and ordinal takes it. */
    static void XlabelSchematicFromPort (XConnectivityComponent& device, const Children& children, XComponent* point, const juce::String& label);
};

/** The design operations of a DSP device whose design is the DSP schematic among its children
    (a device that is also a container and an XBaseDevice): they go to the schematics while the
    device holds a design and give the neutral answers otherwise. The device keeps the names and
    the count of its 3rd-party control configurations. */
class XSchematicDesignDevice : public XDSPBaseDevice
{
public:
    bool XexportSchematic (const juce::File& file) override;

    /** Refused (message replaced) for a device without a design kind or a design of another DSP type. */
    bool XimportSchematic (const juce::File& file, juce::String& message) override;

    juce::String XgetDSPModuleName (juce::uint16 moduleID) override;
    juce::String XgetDSPModuleParamName (juce::uint16 moduleID, juce::uint8 parameterID) override;
    void XgetDSPModuleParameterRange (juce::uint16 moduleID, juce::uint8 parameterID, double& minimum, double& maximum, int& rawMinimum,
                                      int& rawMaximum, juce::String& unit) override;

    /** Online a Pelorand DSP unit recalls the preset (true without one); offline the schematics apply it. */
    bool XactivateDevicePreset (bool online, juce::uint16 preset, const juce::String& presetName) override;

    /** The mapped Pelorand DSP unit recalls by number: the preset's slot compiled now must be
        the unit's (XslotAsOnUnit). */
    bool XunitHoldsPreset (juce::uint16 preset, const juce::String& presetName, juce::String& unitName) override;
    bool XhasPresetDefined (juce::uint16 preset) override;
    bool Xhas3rdPartyConfigDefined() override;
    bool XsetCurrentValueToPreset (juce::uint16 preset) override;
    bool XcopyPresetValues (juce::uint16 source, juce::uint16 target) override;
    bool XremovePresetValues (juce::uint16 preset) override;
    bool Xcheck3rdPartyControlConfigName (juce::String& controlName) override;
    void Xcheck3rdPartyControlConfigCount (juce::uint32& count) override;
    void Xregenerate3rdPartyControlNameChecker() override;
    void XfillDevice3rdPartyControlConfigList (juce::Array<XDSP3rdPartyConfigData*>& list) override;
    void XfillDevicePresetList (juce::Array<XModuleValue*>& list, juce::uint16 preset) override;
    juce::uint32 Xget3rdPartyControlConfigCount() override;
    bool Xset3rdPartyControlConfig (int index, juce::uint16 moduleID, juce::String& configName) override;
    bool Xremove3rdPartyControlConfig (int index, juce::uint16 moduleID) override;

    /** Counts the configurations again and registers their names (after a load). */
    void XrecountDesignConfigurations();

    std::unique_ptr<XUniqueName> thirdPartyConfigNames;
    juce::uint32 thirdPartyConfigCount = 0;

protected:
    XSchematicDesignDevice();
    ~XSchematicDesignDevice() override;

    /** Whether the device is of a kind that holds a design. */
    virtual bool xholdsDesign() = 0;

    /** The DSP type an imported design must have; below 0 when nothing can be imported. */
    virtual int xdesignDSPType() = 0;

    /** The schematics take the device definition's setup. */
    virtual void xupdateSchematicPhysicalIO() = 0;

private:
    XBaseContainer& xcontainer();
    XBaseDevice& xdevice();
    juce::String xdeviceName();
};
