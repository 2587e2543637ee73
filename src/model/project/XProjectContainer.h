#pragma once

#include "model/core/XDocumentContainer.h"
#include "model/devices/QueltoDevice.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectReferences.h"
#include "services/XFileStamp.h"

#include <memory>
#include <vector>

class XProjectScheduleContainer;
class XControlSchematicContainer;
class XDSPBaseDevice;
class XSchematicDesignDevice;
struct XDSP3rdPartyConfigData;
struct XWriteOutcome;

/** Told when a 3rd-party control configuration of a device of the project changed. */
class XProject3rdPartyConfigListener
{
public:
    virtual ~XProject3rdPartyConfigListener() = default;
    virtual void X3rdPartyConfigModified() = 0;
};

/** The project document: the devices and system components of a site (its children), the
    project presets, the project's schedule list and the control-logic schematic, with the
    project's own texts, its password key and its power-on preset. It is read from and written
    to the project file. */
class XProjectContainer : public XDocumentContainer,
                          public XProjectPresetContainerListener
{
public:
    XProjectContainer();
    ~XProjectContainer() override;

    /** The project that holds an object, the object itself or further up through components;
        null when none does. */
    static XProjectContainer* XgetEnclosingProject (const XBaseObject* object);

    bool XallowComponentPaste (unsigned int pasteTargetMask) override;

    /** The paste-target bit of the project document: set by the components that may be pasted
        into a project (system components, controllers and wall controllers). */
    static constexpr juce::uint32 C_pasteBit = 1;

    /** Components and devices only: the project's documents are read by their own elements,
        so a document (or another project) among the components would not come back. */
    bool XacceptsChildObjectID (QueltoObjectID objectID) const override;
    bool XpropagateChildModifiedState (bool modified) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XloadXML (juce::XmlElement* element) override;
    void XseeChildElement (juce::XmlElement& child) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XpropagateParentCheck3rdPartyControlConfigNameRequest (juce::uint16 deviceComponentID, juce::String& name) override;
    int XpropagateParentCheck3rdPartyControlConfigCountRequest (juce::uint16 deviceComponentID) override;
    bool XpropagateParentSet3rdPartyControlConfigRequest (int index, juce::uint16 deviceComponentID, juce::uint16 controlID, juce::String& name) override;
    bool XpropagateParentRemove3rdPartyControlConfigRequest (int index, juce::uint16 deviceComponentID, juce::uint16 controlID) override;
    bool XpropagateParentCheckConfigIPUsedRequest (juce::String& address, juce::String& message) override;
    void XpresetModified (XBaseObject* presetList) override;

    bool XisProjectContainer() const override { return true; }
    void XgetProjectFrameTexts (juce::String& company, juce::String& address, juce::String& writer) const override;

    /** A new project ID: the current time in milliseconds since 1970, as decimal text. */
    void XreGenerateProjectID();

    /** Stores the password key (empty removes the password) and marks the project modified. */
    void XsetProjectKey (const juce::String& newKey);

    /** Writes the project file: validates the devices (asking the user about warnings and
        telling about errors), backs up the old file, then writes through a temporary file
        that replaces the old one in one rename. False (the old file untouched, the project
        still modified) when anything fails; the outcome, when asked, carries the reason of a
        failure of the file (it is not touched when the validation refuses or the user cancels). */
    bool XsaveProjectXML (const juce::File& file, XWriteOutcome* outcome = nullptr);

    /** Compiles the whole project before it goes online: the control devices first, then every
        other device, each with the four device tables; then the scheduler file and the compiled
        control-logic schematic file with their hashes, the backup check, and the push and
        backup flags of the Varnel DSP devices. Per compiled device one entry is appended to
        each array (the device, its name, its two flags and text, the first flag again, its
        modified type, its push flag and backup flag). False at the first device or file that
        fails; the arrays keep what came before, the message and status tell why. */
    bool xcompileProject (juce::Array<XBaseDevice*>& devices, juce::Array<juce::String>& names, juce::Array<bool>& included,
                          juce::Array<juce::String>& texts, juce::Array<bool>& onlineFlags, juce::Array<bool>& includedAgain,
                          juce::Array<QueltoDSPNetlistModifiedType>& modifiedTypes, juce::Array<bool>& pushFlags,
                          juce::Array<bool>& backupFlags, juce::String& backupMessage, bool& backupAllowed, juce::String& message,
                          QueltoResultStatus& status);

    /** Whether the project file may be backed up to a unit: true unless it is missing or
        above the size limit; the message tells why. */
    bool XcheckProjectBackupFileSizeLimit (juce::String& message) const;

    /** Every DSP device of the project, in child order, adds its 3rd-party control
        configurations to the list. */
    void XfillProject3rdPartyControlConfigList (juce::Array<XDSP3rdPartyConfigData*>& list);

    /** Adds "Preset n+1" for every preset number a DSP device of the project defines and the
        preset list does not hold (after a design import or a paste); nothing without a list. */
    void XregenerateMissingPresetEntry();

    /** A newly placed Varnel DSP device takes the scheduler and controller options its model
        offers when no other device has them; a site manager takes the scheduler from them all. */
    bool XaddChild (XBaseObject* child) override;
    using XDocumentContainer::XremoveChild;

    /** The DSP devices stop serving a control device that is removed. */
    void XremoveChild (XBaseObject* child) override;

    /** Whether a Varnel DSP device of the project has the option on (0 scheduler, 1 controller). */
    bool XcheckProjectOptionComponentExists (int option) const;

    /** The device that hosts the project's control logic: the first Varnel DSP device whose
        controller option is on, whatever option is asked for; null when none has it. */
    XBaseDevice* XgetProjectOptionComponentDevice (int option) const;

    /** Whether the project holds a site manager (a site master, or a console unit of that kind). */
    /** Whether a site manager (other than the one given) stands in the project. */
    bool XcheckSiteManagerDeviceExists (const XBaseObject* besides = nullptr) const;

    /** The name of a module of the project device with that component ID, from the DSP
        devices that carry a design (Pelorand and Varnel DSP devices, consoles); empty for any
        other child and for no child. */
    juce::String XgetProjectDeviceModuleName (juce::uint16 deviceComponentID, juce::uint16 moduleID);

    /** The name of a parameter of that module, from the same devices; empty otherwise. */
    juce::String XgetProjectDeviceModuleParamName (juce::uint16 deviceComponentID, juce::uint16 moduleID, juce::uint8 parameterID);

    /** The parameter's limits in display units (D_MIN and D_MAX scaled by its precision), its raw
        limits and its unit, from the same devices. The outputs start at 0 and the empty unit, so
        they read as such for a device or parameter the project cannot answer for. */
    void XgetProjectDeviceModuleParamRange (juce::uint16 deviceComponentID, juce::uint16 moduleID, juce::uint8 parameterID,
                                            double& minimum, double& maximum, int& rawMinimum, int& rawMaximum, juce::String& unit);

    void XaddProject3rdPartyConfigListener (XProject3rdPartyConfigListener* listener) { configListeners.addIfNotAlreadyThere (listener); }
    void XremoveProject3rdPartyConfigListener (XProject3rdPartyConfigListener* listener) { configListeners.removeFirstMatchingValue (listener); }

    /** Every binding of the project, through its one home; it answers the ID allocators of the
        project and of its designs too. */
    XProjectReferences& XgetReferences() noexcept { return references; }
    const XProjectReferences& XgetReferences() const noexcept { return references; }

    /** Its devices are named by component ID: by controls, lists and blocks. */
    bool XareChildIDsNamedElsewhere() const override { return true; }

    XProjectPresetContainer* XgetPresetContainer() const noexcept { return presetContainer.get(); }
    XProjectScheduleContainer* XgetScheduler() const noexcept { return scheduler.get(); }
    XControlSchematicContainer* XgetControlSchematic() const noexcept { return controlSchematic.get(); }

    juce::int32 projectType = 0;
    juce::String projectID;
    juce::String projectFilePath;
    /** The project file as this program last opened it or saved it (unknown for a project of
        no file): a save asks before it replaces a file another program wrote since. */
    XFileStamp fileStamp;
    juce::String companyName;
    juce::String companyAddress;
    juce::String author;
    juce::String description;
    juce::String note;
    juce::String key;
    juce::uint16 powerOnPreset = XProjectPreset::C_noPresetID;
    juce::Array<XProject3rdPartyConfigListener*> configListeners;

    static constexpr int C_allowedXMLNodeCount = 16;
    static const juce::String C_allowedXMLNode[C_allowedXMLNodeCount];
    static const juce::String C_powerOnPresetTag;

    /** Backups of project files above this size are refused. */
    static constexpr juce::int64 C_maximumBackupFileSize = 52480000;

    static const juce::String C_schedulerFileName;
    static const juce::String C_controlSchematicFileName;

private:
    bool xoptionTakenBesides (int option, const XBaseObject* besides) const;

    /** The children that are devices, each with its device side. */
    std::vector<std::pair<XBaseObject*, XBaseDevice*>> xdeviceChildren() const;

    /** The four device tables of a save or compile from the devices that are components, and
        those devices in child order. */
    void xfillDeviceMaps (const std::vector<std::pair<XBaseObject*, XBaseDevice*>>& deviceChildren, XDeviceCompileMaps& maps,
                          juce::Array<XBaseDevice*>& devices) const;

    /** Writes the scheduler file from the schedule entries; its hash, or false. */
    bool xcompileScheduler (juce::String& hash);

    /** Sequences the control-logic schematic and writes its compiled file; its hash, or false. */
    bool xcompileControlSchematic (XDeviceCompileMaps& maps, juce::String& hash, juce::String& message, QueltoResultStatus& status);

    /** Raises the push flag of a compiled Varnel DSP device whose unit runs other project roles
        or holds other role files than the device's options ask for, and the backup flag of the
        scheduler master when a backup is allowed. */
    static void xcheckProjectOptions (const juce::Array<XBaseDevice*>& devices, int first, const juce::String& schedulerHash,
                                      const juce::String& controlHash, bool backupAllowed, juce::Array<bool>& pushFlags,
                                      juce::Array<bool>& backupFlags);

    /** The child that handles 3rd-party control requests for a device component ID. */
    XDSPBaseDevice* xfind3rdPartyTarget (juce::uint16 deviceComponentID) const;

    /** The child with that component ID when it is a device that holds a DSP design. */
    XSchematicDesignDevice* xfindDesignDevice (juce::uint16 deviceComponentID);
    void xtell3rdPartyConfigListeners();

    XProjectReferences references { *this };
    std::unique_ptr<XProjectPresetContainer> presetContainer;
    std::unique_ptr<XProjectScheduleContainer> scheduler;
    std::unique_ptr<XControlSchematicContainer> controlSchematic;

    /** The elements of the members, found among the children while a load walks them. */
    struct MemberElements
    {
        juce::XmlElement* presetList = nullptr;
        int presetLists = 0;
        juce::Array<juce::XmlElement*> loosePresets, schedulers, schematics;
    };

    MemberElements* loadingMembers = nullptr;   // set while XloadXML loads the children

    JUCE_DECLARE_WEAK_REFERENCEABLE (XProjectContainer)
};
