/*
 * Stores a channel count for a block made of Audio Weaver sub-modules and writes the block's
 * control values into a Brimcastel netlist. The count goes through initialise, clone, load and
 * save, each time after the base class has done its part. XwriteNetlistParam joins two sources:
 * the super-module definition says which controls exist and how many elements they have, and the
 * module's current values, or else the class defaults, say what to write.
 */
#include "model/dsp/XAWDSPModuleComponent.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/images/XDSPBrimcastelNetlist.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XAWDSPModuleComponent::C_numChannelTag (" NUM_CH=\"");

void XAWDSPModuleComponent::XobjectInitialize()
{
    XDSPCompilableComponent::XobjectInitialize();
    width = 150;
    height = 80;
    numChannels = 2;
}

void XAWDSPModuleComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XDSPCompilableComponent::XobjectClone (target, deep);

    if (auto* copy = dynamic_cast<XAWDSPModuleComponent*> (target))
        copy->numChannels = numChannels;
    else
        XLogger::Xlog (XLOG_ERROR, "XAWDSPModuleComponent::XobjectClone: Invalid object type!");
}

bool XAWDSPModuleComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XDSPCompilableComponent::XloadXMLAttribute (element);
    // The default of 1 pairs with the writer below, which leaves NUM_CH out for a count of 1. With
    // a default of 2 here, a saved one-channel module would come back with two.
    numChannels = XXMLUtility::XreadInt (element, "NUM_CH", 1);
    return true;
}

bool XAWDSPModuleComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XDSPCompilableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (numChannels == 1 || XXMLUtility::XappendTagValue (stream, C_numChannelTag, juce::String (numChannels)));
}

bool XAWDSPModuleComponent::XwriteNetlistParam (juce::uint32&, juce::uint32&, XDSPQueltoNetlist* netlist)
{
    auto* brimcastel = dynamic_cast<XDSPBrimcastelNetlist*> (netlist);
    auto* superModule = dynamic_cast<XAWSuperModuleDefinition*> (definition);

    // Another kind of netlist or definition has nothing to write, which counts as success so that
    // generation goes on.
    if (brimcastel == nullptr || superModule == nullptr)
        return true;

    XDSPBrimcastelParameterID address;
    auto& classes = XDefinitionLibraryManager::C_Singleton.awDSPLibrary.classIDIndex;

    for (auto* subModule : superModule->subModules)
    {
        // The sub-module names only its class; parameter types, limits and defaults come from the
        // library entry found by that class ID.
        auto* awModule = subModule != nullptr && classes.contains (subModule->classID) ? classes[subModule->classID] : nullptr;

        if (awModule == nullptr || subModule->controls.isEmpty())
            continue;

        for (auto* control : subModule->controls)
        {
            auto* parameter = control != nullptr ? awModule->XgetParameterDefinition (control->name) : nullptr;

            // A control unknown to the class, or one with no elements, is skipped without ending
            // the sub-module.
            if (parameter == nullptr || control->size == 0)
                continue;

            for (juce::uint32 k = 0; k < control->size; ++k)
            {
                address.awDescription.moduleName = subModule->name;
                address.awDescription.controlName = control->name;
                address.awDescription.offset = (juce::uint8) k;
                // The address object is reused for each element, so the string has to be rebuilt
                // after the names and offset change. It is read back below as the target's name.
                address.XupdateBrimcastelControlString();

                juce::var value;

                // The module's own value comes first. The definition's default is used when there
                // is no value list or when the list lacks this key.
                if (currentValues == nullptr || ! currentValues->XgetValue ((juce::int32) address.XregenerateParamKey(), value))
                    value = parameter->defaultValue;

                // For sub-module 30001, handle 0x1A2B and element 3 this gives "dspctrl 1 0 30001
                // 0x00001a2b 3 1": the handle is padded to eight hex digits and the element index
                // is decimal.
                const auto command = "dspctrl 1 0 " + juce::String ((juce::uint32) subModule->IDNumber) + " 0x"
                                   + juce::String::toHexString ((juce::int64) control->handle).paddedLeft ('0', 8) + " "
                                   + juce::String (k) + " 1";

                // A double parameter (a gain of 0.5) goes as its number; integers as integers.
                const auto valueText = parameter->valueType == QUELTO_VALUE_DOUBLE
                                     ? XUtility::XconvertVarDataValueToString (value, QUELTO_VALUE_DOUBLE)
                                     : juce::String ((int) value);

                // The alias is a fixed text on these targets.
                brimcastel->XwriteParameterTarget (address.XgetControlString(), "AliasTest", command, (juce::uint32) coreNumber,
                                                   valueText, juce::String (parameter->rawMinimum),
                                                   juce::String (parameter->rawMaximum));
            }
        }
    }

    return true;
}
