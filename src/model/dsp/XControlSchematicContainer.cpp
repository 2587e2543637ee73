/*
 * Keeps the control-logic blocks of a project as a document, loads and saves them as XML, and puts
 * them into an ordered sequence with buffers for a compile. XpreCompileForProject installs the
 * buffer allocators and hands over to xpreCompileSchematic, which resets the blocks, spreads hop
 * counts along the links and then assigns buffers level by level. XgenerateNetlistParam is a
 * separate pass that walks the children in child order, not in sequence order. Both passes report
 * a failure as false, an error status and a line added to the message.
 */
#include "model/dsp/XControlSchematicContainer.h"

#include "ids/XGenericParameterID.h"
#include "ids/images/XDSPBrimcastelNetlist.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/core/XObjectFactory.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/dsp/XCompilableComponent.h"
#include "model/dsp/XDSPTextRows.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <vector>

// The constructor passes this array on with a separate count, so another name needs the array
// size, this list and allowedChildElementNameCount changed together.
const juce::String XControlSchematicContainer::C_allowedXMLNode[1] = { "COMPONENT" };
const juce::String XControlSchematicContainer::C_maxIOBufferTag (" MAX_IO_BUF=\"");

XControlSchematicContainer::XControlSchematicContainer()
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
    containerType = 3; // its editors show the control-logic blocks in the palette
    growsOnPaste = true;
}

bool XControlSchematicContainer::XallowComponentPaste (unsigned int pasteTargetMask)
{
    // Other bits are ignored: a mask of 257 (256 + 1) is accepted, 128 is refused.
    return (pasteTargetMask & C_pasteBit) != 0;
}

bool XControlSchematicContainer::XloadXML (juce::XmlElement* element)
{
    // The flag spans attributes and children and is cleared on failure too, as the result is kept
    // in ok instead of being returned early.
    loading = true;
    bool ok = XloadXMLAttribute (element) && XloadContainerXML (element);
    loading = false;
    return ok;
}

bool XControlSchematicContainer::XloadXMLAttribute (juce::XmlElement* element)
{
    XDocumentContainer::XloadXMLAttribute (element);
    maxIOBuffer = XXMLUtility::XreadInt (element, "MAX_IO_BUF");
    installedDriverIDs.clear();

    const auto drivers = XXMLUtility::XreadText (element, "INSTALLED_DRIVERS");

    // An empty text must skip the loop, which would otherwise store an ID 0 for the token that
    // ends with the text.
    if (drivers.isNotEmpty())
    {
        // Every delimiter ends one token, so neighbouring delimiters give empty tokens (0).
        juce::String token;

        for (auto p = drivers.getCharPointer();; )
        {
            const auto c = p.getAndAdvance();

            // The end of the text is a delimiter as well, so the last ID needs no blank after it;
            // the loop may end only once that token is stored. "12  7" with two blanks gives 12, 0
            // and 7.
            if (c == 0 || c == ' ' || c == '\n' || c == '\r' || c == '\t')
            {
                installedDriverIDs.add ((juce::uint32) XUtility::XatoiText (token));
                token = {};

                if (c == 0)
                    break;
            }
            else
            {
                token += juce::String::charToString (c);
            }
        }
    }

    return true;
}

bool XControlSchematicContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // The start tag is left open so that attributes can follow. The base part gets false for
    // storedPresets, the container part the caller's value. The first failed write ends the chain
    // and leaves a partial element in the stream.
    return XXMLUtility::XappendText (stream, "\n<CTL_SCHEMATIC")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</CTL_SCHEMATIC>");
}

bool XControlSchematicContainer::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XDocumentContainer::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    if (! XXMLUtility::XappendTagValue (stream, C_maxIOBufferTag, juce::String (maxIOBuffer)))
        return false;

    if (installedDriverIDs.isEmpty())
        return true;

    juce::StringArray ids;

    for (auto id : installedDriverIDs)
        ids.add (juce::String (id));

    // IDs 12 and 7 are saved as "12 7"; single blanks keep the loader from meeting empty tokens.
    return XXMLUtility::XappendTagValue (stream, " INSTALLED_DRIVERS=\"", ids.joinIntoString (" "));
}

bool XControlSchematicContainer::XaddChild (XBaseObject* child)
{
    // The family is set before the base class takes the child, so it already holds while the child
    // is being added. Children of other types pass unchanged.
    if (auto* block = dynamic_cast<XCompilableComponent*> (child))
        block->dspType = QUELTO_DSP_VARNEL;

    return XDocumentContainer::XaddChild (child);
}

bool XControlSchematicContainer::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    JUCE_ASSERT_MESSAGE_THREAD
    constexpr QueltoObjectID controlSchematicEditorID = 220017;
    panelType = 4;
    auto editor = xcreateEditor (controlSchematicEditorID, owner);

    if (editor == nullptr)
        return false;

    // The array holds raw pointers and deletes nothing, so its receiver takes over the editor.
    editors.add (editor.release());
    return true;
}

// The sequence has to arrive empty, because blocks are appended and its size is compared with
// blockCount: three blocks and one old entry make 4, and the run fails. audioCounter, unlike the
// other three counts, is not restarted here. status is written only on failure, so the caller sets
// its starting value.
bool XControlSchematicContainer::xpreCompileSchematic (juce::Array<XCompilableComponent*>& sequence, juce::uint16& blockCount,
                                                       juce::uint16& pinCount, juce::uint16& audioCounter,
                                                       juce::uint16& logicCounter, QueltoResultStatus& status, juce::String& message)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Stage 1: every block with its definition counts itself and forgets the last compile.
    blockCount = 0;
    pinCount = 0;
    juce::Array<XCompilableComponent*> blocks;

    for (auto* child : children)
    {
        auto* block = dynamic_cast<XCompilableComponent*> (child);

        if (block == nullptr)
            continue;

        // Such a block stays out of the list and of both counts, so the final check does not wait
        // for it.
        if (block->XgetDSPModuleDefinition() == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XcompileInitialization: Connot obtain module definition!");
            continue;
        }

        const int in = block->inputChannelCount, out = block->outputChannelCount;
        ++blockCount;
        // A side without channels borrows the other side's count, and each block adds 1: 2 in and
        // 3 out give 6, 0 in and 3 out give 7, 2 in and 0 out give 5.
        pinCount = (juce::uint16) (pinCount + (in != 0 ? in : out) + (out != 0 ? out : in) + 1);
        block->XresetCompileState ("XCTLCompilableComponent");

        if (block->inputChannelCount <= 0)
            block->inputHopCountKnown = true;

        blocks.add (block);
    }

    // Stage 2: hop counts along the links from the blocks that need no input.
    for (auto* block : blocks)
    {
        bool anyConnected = false;

        // The smaller size bounds the index, since the channel count and the number of points may
        // differ.
        for (int i = 0; i < juce::jmin (block->inputChannelCount, block->inputPoints.size()) && ! anyConnected; ++i)
            anyConnected = block->inputPoints[i] != nullptr && block->inputPoints[i]->connected;

        // A block whose inputs are all unlinked starts a walk too, as no other block leads to it.
        // Blocks in a closed ring that no source feeds get no start here and turn up as missing in
        // the final check.
        if (block->XisSource() || block->inputChannelCount <= 0 || ! anyConnected)
            block->XcompileObject();
    }

    // Stage 3: outputs go last; a feedback block stays where its inputs put it.
    for (auto* block : blocks)
        if (block->XisOutput() && ! block->XisFeedback())
            block->hopCount = blockCount;

    // Stage 4: hop level by hop level, each level in child order.
    logicCounter = 0;
    int sequenced = 0;

    if (blockCount > 0 && ! children.isEmpty())
        XCompilableComponent::XvisitByHopLevel (blocks, (int) blockCount,
                                                [&] (XCompilableComponent& block, int hop)
                                                {
                                                    block.readyForAssignment = true;
                                                    sequence.add (&block);
                                                    ++sequenced;
                                                    // Buffers are drawn in the order the blocks are
                                                    // sequenced. In a schematic of 5 blocks the outputs
                                                    // carry hop 5 from stage 3, so they draw after
                                                    // blocks of lower hops.
                                                    block.XassignIOBuffer (hop, audioCounter, logicCounter);
                                                },
                                                [&] { return sequenced >= (int) blockCount; });

    // Stage 5: every block must have found its place.
    if (sequenced != (int) blockCount || sequence.size() != (int) blockCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlSchematicContainer::xpreCompileSchematic: Invalid Sequence!");
        XCompilableComponent::C_audioIOBufferSequencePtr = nullptr;
        XCompilableComponent::C_logicIOBufferSequencePtr = nullptr;
        message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << "CTL0002\n";
        status = QUELTO_RESULT_ERROR;
        return false;
    }

    // A pool that ran dry handed out 0xFFFF: the units cannot run that.
    if (logicCounter == XUniqueIOBufferID::C_noBuffer)
    {
        // logicCounter ends at the highest buffer handed out, so one test after the walk covers
        // all blocks. The sequence is already filled here, so callers must go by the result and
        // not by its contents.
        XLogger::Xlog (XLOG_ERROR, "XControlSchematicContainer::xpreCompileSchematic: Logic I/O buffer IDs exhausted!");
        message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << "CTL0003\n";
        status = QUELTO_RESULT_ERROR;
        return false;
    }

    return true;
}

void XControlSchematicContainer::XgetListOfLocallyInstalledLuaDriverID (juce::Array<juce::uint32>& list) const
{
    // Repeats among the saved IDs collapse too: 5, 5, 7 added to a list holding 7 gives 7, 5.
    for (auto id : installedDriverIDs)
        list.addIfNotAlreadyThere (id);
}

bool XControlSchematicContainer::XpreCompileForProject (juce::Array<XCompilableComponent*>& sequence, juce::uint16& logicCounter,
                                                       QueltoResultStatus& status, juce::String& message)
{
    // The allocators are declared before the scope so that they outlive it: locals are destroyed
    // in reverse order.
    XUniqueVarnelAudioIOBufferID audio (0, 1, 2);
    XUniqueVarnelLogicIOBufferID logic (0, 1, 2);
    XIOBufferAllocatorScope scope (&audio, &logic);

    // Tested before any block is touched, because the pre-compile resets state that a running
    // compile may still need.
    if (! scope.XisHeld())
    {
        XLogger::Xlog (XLOG_ERROR, "XControlSchematicContainer::XpreCompileForProject: Another compile is running. Abort!");
        message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << "CTL0002\n";
        status = QUELTO_RESULT_ERROR;
        return false;
    }

    juce::uint16 blocks = 0, pins = 0, audioCounter = 0;
    return xpreCompileSchematic (sequence, blocks, pins, audioCounter, logicCounter, status, message);
}

bool XControlSchematicContainer::XgenerateNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount, XDSPQueltoNetlist* netlist,
                                                       QueltoResultStatus& status, juce::String& message, const juce::String& deviceName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto fail = [&status] { status = QUELTO_RESULT_ERROR; return false; };

    // Brimcastel units run no control logic: their netlist has no place for its targets.
    if (dynamic_cast<XDSPBrimcastelNetlist*> (netlist) != nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlSchematicContainer::XgenerateNetlistParam: control logic not supported on this device " + deviceName);
        message << XLiteral::XgetLiteral (XDSPTextRows::deviceQuote) << deviceName << "\" control logic not supported on this device\n";
        return fail();
    }

    // Null for a missing netlist or another kind. This fails the pass only once a control block is
    // met, so a schematic without one still returns true, whereas the Brimcastel test above
    // refuses even an empty schematic.
    auto* varnel = dynamic_cast<XDSPVarnelNetlist*> (netlist);

    for (auto* child : children)
    {
        auto* block = dynamic_cast<XCTLCompilableComponent*> (child);

        if (block == nullptr)
            continue;

        if (varnel == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed");
        }
        else if (block->XwriteNetlistParam (*varnel, parameterCount, meterCount))
        {
            continue;
        }

        // Reached only when a block was not written. The counts tell the cause, parameters first:
        // 16,385 parameters report that limit even if the meters are over too, while exactly
        // 16,384 moves on to the meter test. Entries of earlier blocks stay in the netlist.
        const auto parameterLimit = XCTLCompilableComponent::C_maximumNetlistParameters;
        const auto meterLimit = XCTLCompilableComponent::C_maximumNetlistMeters;

        if (parameterCount > parameterLimit)
        {
            XLogger::Xlog (XLOG_ERROR, "XControlSchematicContainer::XgenerateNetlistParam: Parameter count exceed system limit. Count is:"
                                       + juce::String (parameterCount));
            message << XLiteral::XgetLiteral (XDSPTextRows::parameterCount) << juce::String (parameterCount) << "\n"
                    << XLiteral::XgetLiteral (XDSPTextRows::reachedMaximum) << juce::String (parameterLimit) << "\n";
        }
        else if (meterCount > meterLimit)
        {
            XLogger::Xlog (XLOG_ERROR, "XControlSchematicContainer::XgenerateNetlistParam: Meter count exceed system limit. Count is:"
                                       + juce::String (meterCount));
            message << XLiteral::XgetLiteral (XDSPTextRows::meterCount) << juce::String (meterCount) << "\n"
                    << XLiteral::XgetLiteral (XDSPTextRows::reachedMaximum) << juce::String (meterLimit) << "\n";
        }
        else
        {
            XLogger::Xlog (XLOG_ERROR, "XControlSchematicContainer::XgenerateNetlistParam: Unknown compile error!");
            message << XLiteral::XgetLiteral (XDSPTextRows::internalError) << "SCH0006\n";
        }

        return fail();
    }

    return true;
}

void XControlSchematicContainer::XdetermineGenericProtocol (juce::Array<QueltoObjectID>& protocols) const
{
    // A block of another type, without a parameter or with another kind of parameter casts to null
    // and is passed over. Entries already in the list stay, so results can be gathered over
    // several calls.
    for (auto* child : children)
        if (auto* bridge = dynamic_cast<XCTLIOModuleComponent*> (child))
            if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (bridge->XgetDSPParameter()))
                protocols.addIfNotAlreadyThere ((QueltoObjectID) generic->PROTOCOL);
}
