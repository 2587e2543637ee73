#include "definitions/XAWDefinitions.h"

#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XAWSuperModuleDefinition::C_schematicBinaryDirectory ("AWSchematicStore");
const juce::String XAWSuperModuleDefinition::C_modNameTag ("mod_name");
const juce::String XAWSuperModuleDefinition::C_classIDTag ("classID");
const juce::String XAWSuperModuleDefinition::C_IDTag ("ID");
const juce::String XAWSuperModuleDefinition::C_ctrlListTag ("ctrlList");
const juce::String XAWSuperModuleDefinition::C_ctrlNameTag ("ctrl_name");
const juce::String XAWSuperModuleDefinition::C_ctrlHandleTag ("handle");
const juce::String XAWSuperModuleDefinition::C_ctrlMaskTag ("mask");
const juce::String XAWSuperModuleDefinition::C_ctrlSizeTag ("size");
const juce::String XAWSubModuleDefinition::C_awSubModNameTag ("mod_name");
const juce::String XAWSubModuleDefinition::C_awSubModClassIDTag ("classID");
const juce::String XAWSubModuleDefinition::C_awSubModIDTag ("ID");
const juce::String XAWSubModuleDefinition::C_awSubModControlListTag ("ctrlList");
const juce::String XAWSubModuleParameterDefinition::C_awSubModCtrlNameTag ("ctrl_name");
const juce::String XAWSubModuleParameterDefinition::C_awSubModCtrlHandleTag ("handle");
const juce::String XAWSubModuleParameterDefinition::C_awSubModCtrlMaskTag ("mask");
const juce::String XAWSubModuleParameterDefinition::C_awSubModCtrlSizeTag ("size");

namespace XAWDefinitionsDetail
{
    /** A JSON value's text read as hexadecimal, as the list's handles, masks and IDs are. */
    juce::uint32 hexOf (const juce::var& value)
    {
        return (juce::uint32) value.toString().getHexValue32();
    }

    bool hasAll (const juce::var& object, std::initializer_list<const juce::String*> names)
    {
        auto* dynamic = object.getDynamicObject();

        if (dynamic == nullptr)
            return false;

        for (auto* n : names)
            if (! dynamic->hasProperty (juce::Identifier (*n)))
                return false;

        return true;
    }
}

//==============================================================================
juce::uint32 XAWDSPModuleDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XDSPModuleDefinition::XloadXML (element);

    if (element == nullptr)
        return result;

    if (result != 0)
        classID = (juce::uint32) XXMLUtility::XreadText (element, "CLASS_ID").getHexValue32();

    for (auto* child : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (child, "AW_DSP_PARAMETER"))
            continue;

        auto parameter = std::make_unique<XDSPParameterDefinition>();
        const auto loaded = parameter->XloadXML (child);

        if (auto* stored = dynamic_cast<XDSPParameterDefinition*> (xaddParameter (std::move (parameter), loaded, "XAWDSPModuleDefinition")))
        {
            const auto hash = stored->name.hashCode64();

            if (! parameterNameIndex.contains (hash))
                parameterNameIndex.set (hash, stored);
        }
    }

    return result;
}

XDSPParameterDefinition* XAWDSPModuleDefinition::XgetParameterDefinition (const juce::String& parameterName) const
{
    return parameterNameIndex[parameterName.hashCode64()];
}

//==============================================================================
bool XAWDSPDefinitionLibrary::xloadComponentDefinition (const juce::XmlElement* element)
{
    XObjectDefinition* registered = nullptr;

    if (! xloadAndRegister (std::make_unique<XAWDSPModuleDefinition>(), element, &registered))
        return false;

    if (auto* module = dynamic_cast<XAWDSPModuleDefinition*> (registered))
        classIDIndex.set (module->classID, module);

    return true;
}

void XAWDSPDefinitionLibrary::XcleanupLibraries()
{
    classIDIndex.clear();
    XObjectDefinitionLibrary::XcleanupLibraries();
}

//==============================================================================
juce::uint32 XAWSuperModuleDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XDSPModuleDefinition::XloadXML (element);

    if (! XloadSuperModuleControlList())
        XLogger::Xlog (XLOG_ERROR, "XAWSuperModuleDefinition->XloadXML: Error loading super module control list.");

    return result;
}

bool XAWSuperModuleDefinition::XgetControlListFile (juce::File& file) const
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    const juce::File folder (XSystemSetting::C_Singleton.appDataFolder + "/" + C_schematicBinaryDirectory);
    return XUtility::XresolveInsideFolder (folder, name + ".controlList", file);
}

bool XAWSuperModuleDefinition::XloadSuperModuleControlList()
{
    using namespace XAWDefinitionsDetail;
    juce::File file;

    // The name comes from the user's file; it must not lead the path out of the folder.
    if (! XgetControlListFile (file))
    {
        XLogger::Xlog (XLOG_ERROR, "XAWSuperModuleDefinition::XloadSuperModuleControlList: Control list name leaves its folder : " + XLogger::XoutsideText (name));
        return false;
    }

    if (! file.existsAsFile())
    {
        XLogger::Xlog (XLOG_ERROR, "XAWSuperModuleDefinition::XloadSuperModuleControlList: File Not Found : " + file.getFullPathName());
        return false;
    }

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);

    // The text up to the first zero byte, as editors write it: UTF-8 (its byte-order mark
    // left out), or bytes of a Western single-byte encoding where they are no UTF-8.
    size_t length = 0;

    while (length < bytes.getSize() && bytes[length] != 0)
        ++length;

    const auto text = XUtility::XdecodeWrittenText (bytes.getData(), length);

    juce::var parsed;
    const auto result = juce::JSON::parse (XUtility::XunescapeString (text), parsed);

    if (result.failed())
    {
        XLogger::Xlog (XLOG_ERROR, "XAWSuperModuleDefinition::XloadSuperModuleControlList: Error loading in control list : " + result.getErrorMessage());
        return false;
    }

    auto* modules = parsed.getArray();

    if (modules == nullptr)
        return true;

    for (auto& element : *modules)
    {
        if (! hasAll (element, { &C_modNameTag, &C_classIDTag }))
            continue;

        auto subModule = std::make_unique<XAWSubModuleDefinition>();
        subModule->name = element[juce::Identifier (C_modNameTag)].toString();
        subModule->classID = hexOf (element[juce::Identifier (C_classIDTag)]);
        subModule->IDNumber = XUtility::XatoiText (element[juce::Identifier (C_IDTag)].toString());

        const auto hash = subModule->name.hashCode64();

        if (subModuleIndex.contains (hash))
        {
            XLogger::Xlog (XLOG_ERROR, "XAWSuperModuleDefinition::XaddSubModule: Duplicate sub module name : " + XLogger::XoutsideText (subModule->name));
            continue;
        }

        auto* added = subModules.add (subModule.release());
        subModuleIndex.set (hash, added);

        // A ctrlList that is not an array holds no controls.
        if (auto* controls = element[juce::Identifier (C_ctrlListTag)].getArray())
        {
            for (auto& entry : *controls)
            {
                if (! hasAll (entry, { &C_ctrlNameTag, &C_ctrlHandleTag, &C_ctrlMaskTag, &C_ctrlSizeTag }))
                    continue;

                auto control = std::make_unique<XAWSubModuleParameterDefinition>();
                control->name = entry[juce::Identifier (C_ctrlNameTag)].toString();
                control->handle = hexOf (entry[juce::Identifier (C_ctrlHandleTag)]);
                control->mask = hexOf (entry[juce::Identifier (C_ctrlMaskTag)]);
                control->size = hexOf (entry[juce::Identifier (C_ctrlSizeTag)]);

                const auto controlHash = control->name.hashCode64();

                if (added->controlIndex.contains (controlHash))
                {
                    XLogger::Xlog (XLOG_ERROR, "XAWSubModuleDefinition::XaddControl: Duplicate control name : " + XLogger::XoutsideText (control->name));
                    continue;
                }

                added->controlIndex.set (controlHash, added->controls.add (control.release()));
            }
        }
    }

    return true;
}
