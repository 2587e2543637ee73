/*
 * Adapts the general schematic to designs that mix ordinary modules with Audio Weaver ones. While
 * modules are being spread over cores, a pending flag carries the need for a core break from an AW
 * module to its successor; this makes the result depend on the order of the calls. Netlist
 * generation is left to the base class, and afterwards the image is given the path of an AW design
 * file. The pureAW flag is saved with the schematic and switches the core breaks off.
 */
#include "model/dsp/XBrimcastelSchematicContainer.h"

#include "definitions/XAWDefinitions.h"
#include "ids/images/XDSPBrimcastelNetlist.h"
#include "model/dsp/XAWDSPModuleComponent.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"

const juce::String XBrimcastelSchematicContainer::C_allowedXMLNode[1] = { "COMPONENT" };
const juce::String XBrimcastelSchematicContainer::C_purelyAWTag (" PURE_AW=\"");

XBrimcastelSchematicContainer::XBrimcastelSchematicContainer()
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
    elementName = "BRIMCASTEL_SCHEMATIC";
    dspType = QUELTO_DSP_BRIMCASTEL;
}

bool XBrimcastelSchematicContainer::XloadXMLAttribute (juce::XmlElement* element)
{
    XSchematicContainer::XloadXMLAttribute (element);
    // Only the exact text "TRUE" sets the flag. A missing attribute reads as false, which is why
    // the writer can leave it out for a mixed design.
    pureAW = element->getStringAttribute ("PURE_AW") == "TRUE";
    return true;
}

bool XBrimcastelSchematicContainer::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XSchematicContainer::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    return ! pureAW || XXMLUtility::XappendTagValue (stream, C_purelyAWTag, "TRUE");
}

bool XBrimcastelSchematicContainer::xcheckOverObjectPerCoreLimit (XDSPCompilableComponent* module, const XCoreBooking& booking)
{
    if (! pureAW)
    {
        // The flag must be cleared as it is used, or each later module would start a core. For
        // gain, AW block, mixer, delay: the base decides on the gain, the AW block returns true
        // and sets the flag, the mixer returns true and clears it, and the base decides again on
        // the delay.
        if (awCoreBreakPending)
        {
            awCoreBreakPending = false;
            return true;
        }

        if (dynamic_cast<XAWDSPModuleComponent*> (module) != nullptr)
        {
            awCoreBreakPending = true;
            return true;
        }
    }

    // Reached for ordinary modules with no break pending, and for every module of a pure AW
    // design; the usual limits apply to them.
    return XSchematicContainer::xcheckOverObjectPerCoreLimit (module, booking);
}

bool XBrimcastelSchematicContainer::xgenerateSchematicNetlist (XBaseDevice* device, XModuleList& sequence, XModuleList& componentOrder,
                                                               XDSPQueltoNetlist* netlist, juce::uint32 coreCount, juce::uint16 audioCounter,
                                                               juce::uint16 logicCounter, juce::uint16& interCoreAudio,
                                                               juce::uint16& interCoreLogic, bool multiCore, XRemapTable& audioMap,
                                                               XRemapTable& logicMap, QueltoResultStatus& status, juce::String& message)
{
    auto* brimcastel = dynamic_cast<XDSPBrimcastelNetlist*> (netlist);

    // Checked before the base runs, so nothing is generated into an image of the wrong type.
    if (brimcastel == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelSchematicContainer::xgenerateSchematicNetlist: Invalid netlist type!");
        return false;
    }

    if (! XSchematicContainer::xgenerateSchematicNetlist (device, sequence, componentOrder, netlist, coreCount, audioCounter, logicCounter,
                                                          interCoreAudio, interCoreLogic, multiCore, audioMap, logicMap, status, message))
        return false;

    juce::String path;

    // The search follows the processing sequence and stops at the first AW module. A definition
    // named "Reverb" gives the file "Reverb.awb" in the schematic folder under the application
    // data folder.
    for (auto* module : sequence)
    {
        if (dynamic_cast<XAWDSPModuleComponent*> (module) != nullptr)
        {
            path = XSystemSetting::C_Singleton.appDataFolder + "/" + XAWSuperModuleDefinition::C_schematicBinaryDirectory + "/"
                 + module->XgetModuleDefinitionName() + ".awb";
            break;
        }
    }

    // Called for a design without AW modules too; the image is then given an empty path.
    brimcastel->XsetAWDesignFile (path);
    return true;
}
