#pragma once

#include "definitions/XDSPModuleDefinition.h"

/** One AW module class: a DSP module definition with the AW class ID whose parameters are
    also found by name. */
class XAWDSPModuleDefinition : public XDSPModuleDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    /** The parameter whose NAME has the same name hash, or null. */
    XDSPParameterDefinition* XgetParameterDefinition (const juce::String& parameterName) const;

    juce::uint32 classID = 0;
    /** Name hash to parameter; the first parameter of a name wins. Not owning. */
    juce::HashMap<juce::int64, XDSPParameterDefinition*> parameterNameIndex { C_smallTableSlots };
};

/** The AW module classes, also indexed by class ID (the later of two equal IDs wins). */
class XAWDSPDefinitionLibrary : public XObjectDefinitionLibrary
{
public:
    XAWDSPDefinitionLibrary() : XObjectDefinitionLibrary ("XAWDSPDefinitionLibrary") {}

    bool xloadComponentDefinition (const juce::XmlElement* element) override;
    void XcleanupLibraries() override;

    /** Class ID to definition; not owning. */
    juce::HashMap<juce::uint32, XAWDSPModuleDefinition*> classIDIndex;
};

/** One addressable control of an AW sub-module. */
class XAWSubModuleParameterDefinition
{
public:
    juce::String name;
    juce::uint32 handle = 0;
    juce::uint32 mask = 0;
    juce::uint32 size = 0;

    static const juce::String C_awSubModCtrlNameTag, C_awSubModCtrlHandleTag, C_awSubModCtrlMaskTag, C_awSubModCtrlSizeTag;
};

/** One AW sub-module inside a super module, with its controls. */
class XAWSubModuleDefinition
{
public:
    juce::String name;
    juce::uint32 classID = 0;
    juce::int32 IDNumber = 0;
    juce::OwnedArray<XAWSubModuleParameterDefinition> controls;
    /** Name hash to control; not owning. */
    juce::HashMap<juce::int64, XAWSubModuleParameterDefinition*> controlIndex;

    static const juce::String C_awSubModNameTag, C_awSubModClassIDTag, C_awSubModIDTag, C_awSubModControlListTag;
};

/** A composite AW design brought in by the user: a DSP module definition from the user's
    super-module list and the sub-modules of its control-list file. */
class XAWSuperModuleDefinition : public XDSPModuleDefinition
{
public:
    /** The DSP module load, then the control list (a failed list is logged and leaves the
        super module without sub-modules). */
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    /** Reads the control-list file of this super module; false when it is missing, outside
        its folder or not JSON. */
    bool XloadSuperModuleControlList();

    /** The file the control list is read from; false when the name leads outside the folder. */
    bool XgetControlListFile (juce::File& file) const;

    juce::OwnedArray<XAWSubModuleDefinition> subModules;
    /** Name hash to sub-module; not owning. */
    juce::HashMap<juce::int64, XAWSubModuleDefinition*> subModuleIndex;

    static const juce::String C_schematicBinaryDirectory;
    static const juce::String C_modNameTag, C_classIDTag, C_IDTag, C_ctrlListTag;
    static const juce::String C_ctrlNameTag, C_ctrlHandleTag, C_ctrlMaskTag, C_ctrlSizeTag;
};

class XAWSuperModuleDefinitionLibrary : public XDefinitionLibraryOf<XAWSuperModuleDefinition>
{
public:
    XAWSuperModuleDefinitionLibrary() : XDefinitionLibraryOf ("XAWSuperModuleDefinitionLibrary") {}
};
