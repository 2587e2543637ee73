#pragma once

#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoNetlist.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/devices/XPelorandDevice.h"
#include "model/devices/XSchematicChildDevice.h"
#include "model/project/XReference.h"

class XCANControllerContainer;
class XDSPCompilableComponent;
class XProjectContainer;
class XSchematicContainer;
class XVarnelControlDevice;

/** The Varnel family devices drawn as card-slot blocks. */
class XVarnelDevice : public XPelorandDevice
{
public:
    using XPelorandDevice::XPelorandDevice;
};

/** A Varnel DSP processor as a project device: a block with the unit's audio, network and logic
    ports and option-card slots, one DSP schematic child (whose card modules follow the slots), an
    optional built-in controller and an optional CAN bus controller. It carries the three project
    options (web interface, scheduler, controller; at most one device of a project runs the
    scheduler and one the controller) and the control devices whose pages it serves. Its compile
    turns the schematic, the project's presets and the served pages into the images the unit
    needs and tells whether the unit holds them already; its push hands them to the unit with the
    network GPIO tables, protocols and driver list of the project controller. */
class XVarnelDSPDevice : public XSchematicChildDevice<XVarnelDevice>,
                         public XSchematicDesignDevice,
                         public XReferenceHolder
{
public:
    explicit XVarnelDSPDevice (XPhysicalDevice* unit = nullptr);
    ~XVarnelDSPDevice() override;

    //==============================================================================
    /** Options off, no controller; a CAN controller when the model has a CAN bus. */
    void XobjectInitialize() override;

    /** Options, the built-in controller (its pages retargeted to the copy) and the CAN
        controller; not the association list. */
    void XobjectClone (XBaseObject* target, bool deep) override;
    /** What the device holds, with the association list: a paste points the copy to the
        copies of its controllers pasted along (XforEachReference). */
    void XcontainerClone (XBaseContainer* target) override;

    /** The served controllers as the project's references see them: each serves this device
        alone, so that a copy keeps only the copies of its controllers. */
    void XforEachReference (const XReferenceVisit& visit) override;
    /** The built-in and CAN controllers, whose pages hold bindings. */
    void XforEachDocumentBeside (const std::function<void (XBaseContainer&)>& visit) override;

    /** The card block with its schematic, then the built-in controller and the last CAN
        controller element; a controller or CAN element that does not load fails the load. */
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;

    /** VARNEL_DSP_DEVICE with the options and TAVLIN_ID, then the controller and CAN elements. */
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** The scheduler and controller rows of a model that offers them. */
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;

    /** Switching an option on asks before taking it from the device that has it; the scheduler
        is refused while the project holds a site manager. */
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    /** The block, then the "Project Controller" and "Project Scheduler" badges of the options on. */
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;

    bool XpropagateChildModifiedState (bool modified) override;

    /** The built-in and CAN controllers' pages come back with the device too. */
    void XrejoinAfterUndo (juce::StringArray& notRestored) override;

    /** The slots' cards change only together with the design (a card change is one step with
        what it does to the design): a snapshot of another step leaves them as they are, and the
        points of cards fitted since keep the labels typed on them. */
    void XkeepThroughUndoSnapshot (XBaseObject& snapshot) override;

    /** A label of the schematic's physical I/O reaches the block's port, and the device's
        views are told. */
    bool XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* point, XComponent* excluded, bool byOrdinal,
                                                   juce::String& label) override;

    /** SAMPLING_RATE of the first schematic; 0 without one. */
    QueltoDSPSamplingRate XgetComponentSamplingRate() override { return XgetSchematicSamplingRate(); }
    QueltoDSPSamplingRate XgetSchematicSamplingRate() const;

    // The card modules of the schematic follow the slots; a change made on a property sheet
    // is one step with what it does to the schematic.
    void xchangeSlotsAsStep (const std::function<void()>& change) override;
    void xpostCardSlotChangedAction (unsigned int slot, QueltoObjectID cardModule, int points) override;
    void xpostDanteCardSlotChangedAction (QueltoObjectID cardModule, int points) override;
    void xpostNetworkLogicCardSlotChangedAction (QueltoObjectID cardModule, int points) override;
    void xpostNetworkControlCardSlotChangedAction (QueltoObjectID cardModule, int points) override;
    bool xconstructCardPoints (XDeviceIOCard* card, unsigned int limit, int slot, QueltoIOCardAvailableType kind, QueltoIOType type,
                               QueltoIOBehavior behaviour, juce::Array<RUZ*>& oldPoints, juce::Array<RUZ*>& newPoints,
                               int& oldIndex, int& newCount) override;

    //==============================================================================
    bool XisDSPDevice() override { return true; }

    /** The schematic of the definition's template set up from the definition, with the default
        network and preset-trigger card modules. */
    bool XcreateDefaultChild() override;

    bool XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message) override;
    /** The values of a Varnel or a Brimcastel DSP unit (XisDesignUnit), online or gone. */
    bool XretreveDataFromPhysicalDevice (QueltoResultStatus& status, juce::String& message) override;
    bool XretreveDataFromGoneUnit (juce::uint64 givenAfter, int& taken, QueltoResultStatus& status, juce::String& message) override;

    /** Whether the unit can hold the design of a Varnel or Brimcastel DSP device: a Varnel or a
        Brimcastel DSP unit. Its compile goes to such a unit, and its values come from one. */
    static bool XisDesignUnit (const XPhysicalDevice* unit);

    //==============================================================================
    /** Fresh images of the design for the mapped unit (presets of the project's slots 0-199, the
        project controller's logic, the served pages' file) and the comparison with what the
        unit holds (4 another sampling rate, 2 another design, 1 the same). */
    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;

    /** Completes the netlist with the network GPIO tables and the project controller's protocols
        and drivers and starts the design download (14 forced, else 13); the images go whatever
        the result; then the Dante step. */
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;

    /** The design compile the Varnel and Brimcastel devices share: the schematic's images, its
        file image, and the file of the served control devices' elements (its hash out; empty
        without any). */
    static bool XgenericCompileDSPDevice (XBaseDevice* device, juce::Array<XBaseObject*>& children, const juce::String& deviceName,
                                          XPhysicalDevice* unit, XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                          XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                          juce::Array<XBaseDevice*>& controlDevices, juce::String& touchPanelHash,
                                          QueltoResultStatus& status, juce::String& message);

    /** The file of the served control devices' elements for a unit ID (it stays for the push). */
    static juce::File XgetTouchPanelConfigFile (juce::int64 unitID);

    /** The hardware, system and CPU modules of the first schematic (null without one), for the
        simple control views of wall plates and Brimcastel units. */
    void XgetSystemModules (XDSPCompilableComponent*& hardware, XDSPCompilableComponent*& system, XDSPCompilableComponent*& cpu);

    //==============================================================================
    /** The schematic without its card modules (unless the model's cards are fixed) and the
        built-in controller, into a design file; an existing target is replaced only by a
        complete file. */
    bool XexportSchematic (const juce::File& file) override;

    /** Replaces the schematic and the built-in controller by the design file's, keeping the
        device's cards and sampling rate; a design of another DSP type is refused. */
    bool XimportSchematic (const juce::File& file, juce::String& message) override;

    /** Online the unit recalls the preset (command 21); offline the schematics apply it. */
    bool XactivateDevicePreset (bool online, juce::uint16 preset, const juce::String& presetName) override;

    /** The mapped Varnel DSP unit recalls by number: the preset's slot compiled now must be
        the unit's (XDeviceSchematics::XslotAsOnUnit). */
    bool XunitHoldsPreset (juce::uint16 preset, const juce::String& presetName, juce::String& unitName) override;

    bool XhasScheduleOption() override { return scheduleOption; }
    bool XhasControllerOption() override { return controllerOption; }

    // The control devices (Varnel controllers) whose pages the unit serves; 0xFFFF stands for
    // the built-in controller and is then the first entry.
    /** Serves the control device too, at the place given (the end for -1 or beyond). */
    void XaddAssociatedControlDevice (XBaseDevice* device, int position = -1);
    void XremoveAssoicatedControlDevice (XBaseDevice* device);
    juce::Array<XBaseDevice*> XgetAssociatedControlDeviceList() const { return associatedControlDevices; }
    juce::Array<unsigned short> XgetAssociatedControlDeviceIDList() const { return associatedControlDeviceIDs; }

    /** The device objects of the IDs again, from the project's children (null for an ID no
        device has). */
    void XreGenerateAssociatedControlDeviceObject();

    //==============================================================================
    XDSPQueltoNetlist::Ptr netlistImage;
    XDSPQueltoPreset::Ptr presetImage;
    XDSPQueltoSchematic::Ptr schematicImage;
    XDSPQuelto3rdPartyControlConfig::Ptr thirdPartyConfigImage;
    bool webOption = false;
    bool scheduleOption = false;
    bool controllerOption = false;
    bool newlyCreated = true;
    juce::Array<unsigned short> associatedControlDeviceIDs;
    juce::Array<XBaseDevice*> associatedControlDevices;
    std::unique_ptr<XVarnelControlDevice> builtInController;
    std::unique_ptr<XCANControllerContainer> canController;

    static constexpr unsigned short C_builtInControllerID = 0xFFFF;
    static constexpr int C_presetSlotCount = 200;

    static const juce::String C_elementName;
    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_webOptionTag;
    static const juce::String C_scheduleOptionTag;
    static const juce::String C_controllerOptionTag;
    static const juce::String C_tavlinAssocTag;

protected:
    juce::String xgetSchematicDeviceClassName() const override { return "XVarnelDSPDevice"; }
    bool xholdsDesign() override { return true; }
    int xdesignDSPType() override { return QUELTO_DSP_VARNEL; }
    void xupdateSchematicPhysicalIO() override;

    /** The first child when it is a schematic. */
    XSchematicContainer* xgetSchematic() const;

    /** Default Dante card module (the Dante point count kept within the board's range); with
        allModules also the network-logic, network-control and preset-trigger modules. */
    void xaddDefaultCardModules (XSchematicContainer& schematic, bool allModules);

    /** A network card module into the schematic unless the architecture is fixed. */
    void xplaceNetworkCardModule (juce::uint32 slot, QueltoObjectID cardModule, int points);

    /** The device's present cards into an imported design. */
    void xaddImportedCardModules (XSchematicContainer& schematic);

    void xaddDefaultControlDeviceToAssociateList();

    /** The card count and IDs the push sends: a fixed card list, else slot by slot. */
    void xgenerateDeviceCardConfigInfo (XDSPQueltoNetlist* netlist);

    /** The netlist and preset images of the family, not yet initialised. */
    virtual void xmakeFamilyImages();

    /** Fills the images for the mapped unit and compiles the design into them (dropped on
        failure). For a push, the served control devices' pages go into the file the push
        leaves to the unit's proxy; otherwise they are left out. */
    bool xcompileImages (XProjectContainer& project, XPhysicalDevice* unit, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::String& touchPanelHash, QueltoResultStatus& status, juce::String& message, bool forPush = true);

    /** The presets a load to the unit would take, compiled now into an image of their own (null
        when the compile fails): the images the device holds for a push stay as they are. */
    XDSPQueltoPreset::Ptr xcompilePresetsNow (XPhysicalDevice& unit);

    /** The network GPIO tables and, for the project controller, the protocols and Lua drivers
        of the project's control logic, into a card netlist. */
    void xcompleteNetlistForPush();

    /** The start of every push of the family: an unmapped device drops its images and says so
        (false); a mapped one completes its netlist and gives the project file's path. */
    bool xstartPush (juce::String& message, juce::String& projectPath);

    /** Online the unit of the family recalls the preset through its proxy (true without such a
        unit, false without its proxy); offline the schematics apply it. */
    template <typename Unit, typename Proxy>
    bool xactivatePreset (bool online, juce::uint16 preset, const juce::String& presetName)
    {
        if (! online)
        {
            XDeviceSchematics::XapplyOfflinePreset (children, preset);
            return true;
        }

        if (dynamic_cast<Unit*> (mappedUnit) == nullptr)
            return true;

        auto* proxy = dynamic_cast<Proxy*> (mappedUnit->XgetDeviceProxy());
        return proxy != nullptr && proxy->XprocessRemoteCommand (0, C_proxyCommandRecallPreset, { juce::var ((int) preset), juce::var (presetName) });
    }

    /** The project of a compile: with its preset list and the device's definition, else null
        (status 2, logged). */
    XProjectContainer* xgetProjectForCompile (QueltoResultStatus& status);

    /** The project up the parent chain, or null. */
    XProjectContainer* xgetProject();

    /** Loads a VARNEL_CONTROL_DEVICE element as the built-in controller, retargeted here. */
    bool xloadBuiltInController (juce::XmlElement& element);

    void xretargetControllerPages (XVarnelControlDevice& controller, juce::uint64 deviceID);
    void xdropImages();

    /** An option of the project switched here (0 scheduler, 1 controller). */
    bool xswitchProjectOption (int option, bool on);
};

/** A QVT I/O wall plate or small amplifier with its own DSP: a Varnel DSP device whose schematic
    the model fixes and which carries no network or preset-trigger card modules. */
class XVarnelQVTIODevice : public XVarnelDSPDevice
{
public:
    using XVarnelDSPDevice::XVarnelDSPDevice;

    /** The schematic of the model's template with the default Dante card module only. */
    bool XcreateDefaultChild() override;
};
