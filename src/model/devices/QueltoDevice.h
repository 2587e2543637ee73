#pragma once

#include "ids/XDSPQueltoParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/core/QueltoContainer.h"
#include "model/core/RUZ.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "net/units/XPhysicalDeviceManager.h"

#include <memory>

class XGenericParameterIDDescription;
struct XDSP3rdPartyConfigData;
class XModuleValue;

/** The result of a validate or compile step: 1 warning (the operation goes on), 2 error. */
enum QueltoResultStatus : int
{
    QUELTO_RESULT_OK = 0,
    QUELTO_RESULT_WARNING = 1,
    QUELTO_RESULT_ERROR = 2
};

/** Raises the status to the level; a status already above it stays (an error is never turned
    into a warning). */
inline void XraiseStatus (QueltoResultStatus& status, QueltoResultStatus level) noexcept
{
    if (status < level)
        status = level;
}

/** How a device's compiled design compares with the design in its unit: 0 mapped unit without
    design comparison, 1 the unit holds the same design, 2 the design differs, 3 reached through
    its control IP only, 4 the unit runs another sampling rate than the design. */
enum QueltoDSPNetlistModifiedType : int
{
    QUELTO_NETLIST_NOT_COMPARED = 0,
    QUELTO_NETLIST_SAME = 1,
    QUELTO_NETLIST_DIFFERENT = 2,
    QUELTO_NETLIST_CONTROL_IP_ONLY = 3,
    QUELTO_NETLIST_SAMPLING_RATE_DIFFERENT = 4
};

/** The four tables of a save or compile, keyed by each device's 16-bit component ID: the
    device ID to address, the same for DSP devices only, the generic control parameter and the
    DSP type of the DSP devices. */
struct XDeviceCompileMaps
{
    juce::HashMap<short, long long> deviceIDs { 101 };
    juce::HashMap<short, long long> dspDeviceIDs { 101 };
    juce::HashMap<short, XDeviceGenericParameterID*> genericParameters { 101 };
    juce::HashMap<short, QueltoDSPType> dspTypes { 101 };
};

/** What every project device shares, whatever its family: the container of its documents
    (schematic, panels, web server, 3rd-party control list, scheduler), the live unit it is
    mapped to, whose events it follows, and the device operations the project, the editors
    and the network view call on any device, each with its default. A family device combines
    it with a component class. */
class XBaseDevice : public XBaseContainer,
                    public XPhysicalDeviceStatusListener,
                    public XPhysicalDanteDeviceStatusListener,
                    public XPhysicalDeviceListener
{
public:
    /** With a unit, the device is mapped to it at once. */
    explicit XBaseDevice (XPhysicalDevice* unit = nullptr);

    /** Leaves the unit's listener lists before the documents go. */
    ~XBaseDevice() override;

    virtual juce::int64 XgetDeviceProjectPermID() { return 0; }
    virtual juce::String XgetDeviceModel();
    virtual juce::String XgetDevicePhysicalModelName() { return {}; }

    /** The unit models the device may be mapped to: its physical model; empty when it names
        none. */
    virtual juce::StringArray XgetMappableUnitModels();

    /** Whether a unit of the model may take the device's design (go online on it): one of its
        mappable models, or the model its definition is named after (the device a unit's tile
        makes); any model when the device names none. */
    bool XacceptsUnitModel (const juce::String& model);
    virtual juce::String XgetDevicePhysicalProcessorName() { return {}; }
    virtual bool XisDeviceFixedArchitecture() { return true; }
    virtual bool XisDeviceFixedModules() { return false; }
    virtual bool XisOnline();
    virtual bool XcheckConfigIPUsed (juce::String& address, juce::String& message);
    virtual int XgetNetworkViewGUIObjectID() { return 410000; }

    /** Maps the device to the unit with that device ID; false (nothing changed but a former
        mapping) when no unit has it. */
    virtual bool XmapPhysicalDevice (juce::int64 deviceID);
    virtual bool XunMapPhysicalDevice();

    /** Control mapping: the device is reached through an IPv4 address instead of a mapped unit. */
    virtual bool XsetControlDeviceID (const juce::String& ipAddress);
    virtual bool XclearControlDeviceID();

    virtual bool XisDSPDevice() { return false; }

    /** Panels of a Pelorand or Varnel device take Varnel-family controls when the device's
        definition says so (VARNEL_CTL). */
    bool XisSupportVarnelControlElement() override;
    virtual bool XisSupportImportDesign() { return false; }
    virtual bool XisSupportExportDesign() { return false; }
    virtual bool XisSupportConfigMapping() { return false; }
    virtual bool XisSupportControlMapping() { return false; }

    /** The parameter record through which a generic-protocol or Lua-driver device is
        controlled (owned by the device); null for other devices. */
    virtual XDeviceGenericParameterID* XgetGenericControlDeviceParameter() { return genericControlDeviceParameter.get(); }

    /** The device-parameter descriptions of the device's protocol or driver, or null. */
    virtual const juce::OwnedArray<XGenericParameterIDDescription>* XgetGenericControlDeviceParamDescription() { return nullptr; }
    virtual void XupdateDanteIONamesFromPhysicalDevice (int& inputs, int& outputs);
    virtual juce::String XgetDeviceVendor() { return C_3rdPartyVendorName; }
    virtual juce::String XgetDeviceImageName();
    virtual int XgetNumIOPoints (QueltoIOType ioType, QueltoIOBehavior ioBehavior);
    virtual QueltoDSPType XgetDSPDeviceType() { return QUELTO_DSP_PELORAND; }

    virtual juce::uint16 XgetDeviceMaxAudioIO()        { return 0; }
    virtual juce::uint16 XgetDeviceMaxNetworkAudioIO() { return 0; }
    virtual juce::uint16 XgetDeviceMaxLogicIO()        { return 0; }
    virtual juce::uint16 XgetDeviceMaxControlIO()      { return 0; }
    virtual juce::uint16 XgetDeviceMaxTriggerIO()      { return 0; }
    virtual juce::uint16 XgetDeviceMaxReservedIO()     { return 0; }
    virtual juce::uint16 XgetDeviceMaxHWChannel()      { return 0; }
    virtual juce::uint16 XgetDeviceHWModuleID()        { return 0; }
    virtual juce::uint16 XgetDeviceMaxCPUChannel()     { return 0; }
    virtual juce::uint16 XgetDeviceCPUModuleID()       { return 0; }
    virtual juce::uint16 XgetDeviceMaxSysChannel()     { return 0; }
    virtual juce::uint16 XgetDeviceSysModuleID()       { return 0; }

    /** Told while the project file is written, with the four tables of the project's devices. */
    virtual void XsaveDevicePreProcessing (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                           juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                           juce::HashMap<short, QueltoDSPType>& dspTypes);

    /** Compiles the device's design for its unit before going online; the base takes no part. */
    virtual bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                 juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                 juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                                 bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                                 QueltoResultStatus& status);

    /** Asked before the project file is written; false with a status and a message line when
        the device should not be saved as it is. */
    virtual bool XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message);
    virtual bool XpushProjectPreProcessing (QueltoResultStatus& status, juce::String& message);
    virtual bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message);
    virtual bool XpushProjectPostProcessing (QueltoResultStatus& status, juce::String& message);
    /** The unit's run-time values into the design (going back to design mode with "Save").
        Where the unit gave no value the design keeps its own; the device then adds a line
        naming itself and those modules to message and raises status to a warning, and still
        succeeds. False only when the values cannot be taken at all (message says why). */
    virtual bool XretreveDataFromPhysicalDevice (QueltoResultStatus& status, juce::String& message);

    /** The same for a device whose unit the project followed online from the value mark on (the
        load's end) and that is offline now: the values that unit last gave after the mark, as
        its DSP proxies still hold them (XDSPProxy::XgetGoneUnitGivenValue), nothing asked of
        the network; the design keeps its own elsewhere, told as above. taken is raised by the
        number of values taken. The base takes none. */
    virtual bool XretreveDataFromGoneUnit (juce::uint64 givenAfter, int& taken, QueltoResultStatus& status, juce::String& message);

    /** A unit that goes away while the device is mapped to it (removed, or replaced by one of
        another class when it reported another model): the device keeps its unit ID, so that a
        saved file keeps the mapping, and is mapped again to the unit that comes under that ID
        (XdeviceAddedHandler). */
    void XdeviceDestroyedHandler (XComponent* device) override;
    /** A new unit: maps it when it has the ID of the unit the device lost. */
    void XdeviceAddedHandler (XComponent* unit) override;
    /** Mapped to the unit that goes: maps the unit that stands for its device now. */
    void XdeviceReplacedHandler (XComponent* device, XComponent* successor) override;

    juce::int64 mappedDeviceID = 0;
    XPhysicalDevice* mappedUnit = nullptr;
    juce::String controlDeviceIP;
    juce::uint64 controlDeviceID = 0;
    bool lastOnlineState = false;   // the unit's online state as the Dante view last drew it

    /** When set, loading the device from the project file maps it again to the unit of the
        stored device ID; the card-slot devices set it when they are initialised. */
    bool autoMapOnLoad = false;
    std::unique_ptr<XDeviceGenericParameterID> genericControlDeviceParameter;

    static const juce::String C_allowedXMLNode[9];
    static const juce::String C_3rdPartyVendorName;
    static const juce::String C_deviceDefaultImageName;
    static const juce::String C_deviceDefaultScreenName;
    static const juce::String C_queltoVendorName;

    /** Stands in for a unit's lists of available settings when the device is mapped to none. */
    static const juce::Array<juce::uint64> C_emptyAvailableList;

    /** The addressing of Dante interface 0 or 1 of a unit (four bytes, first octet first);
        none without a unit, for a unit without Dante, and (logged) for another interface. */
    static std::optional<XIPv4AddressBytes> XgetDanteDeviceIp (XPhysicalDevice* unit, int interfaceNumber);
    static std::optional<XIPv4AddressBytes> XgetDanteDeviceSubnetMask (XPhysicalDevice* unit, int interfaceNumber);
    static std::optional<XIPv4AddressBytes> XgetDanteDeviceGateway (XPhysicalDevice* unit, int interfaceNumber);
    static bool XgetDanteDeviceDHCP (XPhysicalDevice* unit, int interfaceNumber);

    /** The high byte of every control device ID. */
    static constexpr juce::uint64 C_controlDeviceIDBase = 0x0F00000000000000ULL;

    /** The control device ID of an address text: the base OR the IPv4 address as a big-endian
        number, the base alone for a text that is no IPv4 address. */
    static juce::uint64 XcomputeControlDeviceID (const juce::String& ipAddress);

private:
    /** Joins the unit's listener lists (the Dante lists only while the unit can do Dante), or
        leaves all three. */
    void xregisterWithUnit (XPhysicalDevice* unit);
    void xunregisterFromUnit (XPhysicalDevice* unit);
    /** Out of the unit manager's added-listener list (the device no longer waits for a unit). */
    void xstopWaitingForUnit();

    JUCE_DECLARE_NON_COPYABLE (XBaseDevice)
};

/** Implemented by the project devices that carry a DSP schematic: design export and import,
    module and parameter names and ranges, presets and the 3rd-party control configurations of
    their schematics. The defaults are those of a device that holds no DSP design. */
class XDSPBaseDevice
{
public:
    virtual ~XDSPBaseDevice() = default;

    virtual bool XexportSchematic (const juce::File&) { return false; }

    /** Replaces the device's design by the file's; false with the reason (the message is
        replaced) when the file does not suit the device. */
    virtual bool XimportSchematic (const juce::File&, juce::String& message) { juce::ignoreUnused (message); return false; }

    virtual juce::String XgetDSPModuleName (juce::uint16) { return {}; }
    virtual juce::String XgetDSPModuleParamName (juce::uint16, juce::uint8) { return {}; }
    virtual void XgetDSPModuleParameterRange (juce::uint16, juce::uint8, double&, double&, int&, int&, juce::String&) {}

    /** Applies a preset online (the unit recalls it) or offline (to the design). */
    virtual bool XactivateDevicePreset (bool, juce::uint16, const juce::String&) { return true; }

    /** Online, whether the mapped unit holds the preset as the project holds it now: a unit
        holds the presets of its last load, so a preset changed since is not on it and a recall
        there would apply other values. True without a unit of the device's family (nothing is
        recalled there); false with the unit's name and address in unitName otherwise. */
    virtual bool XunitHoldsPreset (juce::uint16 preset, const juce::String& presetName, juce::String& unitName)
    {
        juce::ignoreUnused (preset, presetName, unitName);
        return true;
    }
    virtual bool XhasPresetDefined (juce::uint16) { return false; }
    virtual bool Xhas3rdPartyConfigDefined() { return false; }
    virtual bool XsetCurrentValueToPreset (juce::uint16) { return false; }
    virtual bool XcopyPresetValues (juce::uint16, juce::uint16) { return true; }
    virtual bool XremovePresetValues (juce::uint16) { return true; }

    /** True when the name is free among the device's 3rd-party control names. */
    virtual bool Xcheck3rdPartyControlConfigName (juce::String&) { return false; }

    /** Adds the device's number of 3rd-party control configurations to the count. */
    virtual void Xcheck3rdPartyControlConfigCount (juce::uint32&) {}
    virtual void Xregenerate3rdPartyControlNameChecker() {}
    virtual void XfillDevice3rdPartyControlConfigList (juce::Array<XDSP3rdPartyConfigData*>&) {}
    virtual void XfillDevicePresetList (juce::Array<XModuleValue*>&, juce::uint16) {}
    virtual juce::uint32 Xget3rdPartyControlConfigCount() { return 0; }
    virtual bool Xset3rdPartyControlConfig (int, juce::uint16, juce::String&) { return false; }
    virtual bool Xremove3rdPartyControlConfig (int, juce::uint16) { return false; }

    /** Whether the device's unit runs the project scheduler and the project's control logic
        (the schedule and controller options); the project compile pushes a unit whose roles
        or role files differ from these. */
    virtual bool XhasScheduleOption() { return false; }
    virtual bool XhasControllerOption() { return false; }
};
