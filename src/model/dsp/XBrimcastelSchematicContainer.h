#pragma once

#include "model/dsp/XSchematicContainer.h"

/** The DSP schematic of a Brimcastel DSP device: the family's own modules mixed with AW modules
    (each with a design file in the application data folder's AWSchematicStore folder). In a
    mixed design an AW module takes a core of its own; the netlist image learns the design file
    of the first AW module. PURE_AW marks a design of AW modules only. */
class XBrimcastelSchematicContainer : public XSchematicContainer
{
public:
    XBrimcastelSchematicContainer();
    ~XBrimcastelSchematicContainer() override = default;

    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** Only a Brimcastel netlist image: the base generation, then the AW design file. */
    bool xgenerateSchematicNetlist (XBaseDevice* device, XModuleList& sequence, XModuleList& componentOrder,
                                    XDSPQueltoNetlist* netlist, juce::uint32 coreCount, juce::uint16 audioCounter,
                                    juce::uint16 logicCounter, juce::uint16& interCoreAudio, juce::uint16& interCoreLogic,
                                    bool multiCore, XRemapTable& audioMap, XRemapTable& logicMap, QueltoResultStatus& status,
                                    juce::String& message) override;

    /** In a mixed design an AW module starts a new core, and the module after it another. */
    bool xcheckOverObjectPerCoreLimit (XDSPCompilableComponent* module, const XCoreBooking& booking) override;
    void xinitialObjectPerCoreLimit() override { awCoreBreakPending = false; }

    bool pureAW = false;
    bool awCoreBreakPending = false;

    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_purelyAWTag;
};
