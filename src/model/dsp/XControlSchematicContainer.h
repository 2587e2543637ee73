#pragma once

#include "model/core/XDocumentContainer.h"
#include "model/devices/QueltoDevice.h"

class XCompilableComponent;
class XDSPQueltoNetlist;

/** The project's control-logic schematic: the document of the control-logic blocks, with the
    highest logic I/O buffer and the drivers the last project compile found. It saves and loads
    its element and puts its blocks into execution order with their logic buffers before the
    project is saved or compiled. Message thread only. */
class XControlSchematicContainer : public XDocumentContainer
{
public:
    XControlSchematicContainer();
    ~XControlSchematicContainer() override = default;

    /** Its modules are named by component ID: by controls, lists and blocks of the project. */
    bool XareChildIDsNamedElsewhere() const override { return true; }

    bool XallowComponentPaste (unsigned int pasteTargetMask) override;

    /** The paste-target bit of the control-logic schematic: set by its blocks. */
    static constexpr juce::uint32 C_pasteBit = 256;

    /** A control-logic block added here belongs to the Varnel family (DSP_TYPE 1). */
    bool XaddChild (XBaseObject* child) override;
    using XBaseContainer::XremoveChild;
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** The control schematic belongs to no device. */
    juce::uint16 XgetAssociatedDeviceProjectID() override { return 0xFFFE; }

    /** Sequences the blocks by signal flow (outputs last, feedback blocks where they fall) and
        lets each take its logic buffers from the installed allocators, hop by hop. The logic
        counter ends at the highest buffer handed out. False, with status 2 and a line in the
        message, when a block finds no place (a loop no source reaches) or the buffers ran out.
        The caller holds the allocators (XIOBufferAllocatorScope). */
    bool xpreCompileSchematic (juce::Array<XCompilableComponent*>& sequence, juce::uint16& blockCount, juce::uint16& pinCount,
                               juce::uint16& audioCounter, juce::uint16& logicCounter, QueltoResultStatus& status,
                               juce::String& message);

    /** The pre-compile as the project's save and compile run it: fresh logic and audio
        allocators of the control schematic (empty input 0, empty output 1, new buffers from 2)
        held for the call. Refused (status 2, logged) while another compile holds them. */
    bool XpreCompileForProject (juce::Array<XCompilableComponent*>& sequence, juce::uint16& logicCounter,
                                QueltoResultStatus& status, juce::String& message);

    /** Writes every block's parameters as control-logic targets into a Varnel netlist image.
        The counts start where the caller's stand. False with status 2 and one message line
        naming the limit reached (16,384 parameters, 2,048 meters), a refused block, or a
        netlist of another family (Brimcastel units run no control logic). */
    bool XgenerateNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount, XDSPQueltoNetlist* netlist,
                                QueltoResultStatus& status, juce::String& message, const juce::String& deviceName = {});

    /** Appends the protocol of every I/O block bound to a generic-protocol parameter, once. */
    void XdetermineGenericProtocol (juce::Array<QueltoObjectID>& protocols) const;

    /** Appends the IDs of INSTALLED_DRIVERS the list does not hold yet, in their order. */
    void XgetListOfLocallyInstalledLuaDriverID (juce::Array<juce::uint32>& list) const;

    juce::int32 maxIOBuffer = 0;
    juce::Array<juce::uint32> installedDriverIDs;

    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_maxIOBufferTag;
};
