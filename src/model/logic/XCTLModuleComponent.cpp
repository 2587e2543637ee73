#include "model/logic/XCTLModuleComponent.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDSPModuleDefinition.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/core/RUZ.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLByteCodec.h"
#include "net/proxies/XDSPProxy.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <typeinfo>

const juce::String XCTLModuleComponent::C_compileModIDTag (" COMPILED_ID=\"");
const juce::MemoryBlock XCTLModuleComponent::C_emptyMemoryBlock;
const juce::String XCTLCompilableComponent::C_dynamicIDTag (" DYNAMIC_ID=\"");
const juce::String XCTLIOModuleComponent::C_uiMaxTag (" UI_MAX=\"");
const juce::String XCTLIOModuleComponent::C_uiMinTag (" UI_MIN=\"");
const juce::String XCTLIOModuleComponent::C_uiStepTag (" UI_STEP=\"");
const juce::String XCTLIOModuleComponent::C_dspMaxTag (" DSP_MAX=\"");
const juce::String XCTLIOModuleComponent::C_dspMinTag (" DSP_MIN=\"");

const XCTLCompilableUserDefinedComponent::XCountRow XCTLCompilableUserDefinedComponent::C_countRows[6] = {
    { 193, 17, true }, { 194, 17, false }, { 195, 18, true }, { 196, 18, false }, { 197, 19, true }, { 198, 19, false } };

namespace
{
    /** A new parameter ID of exactly the class of the given one, for the three bridged kinds;
        null for any other class. */
    std::unique_ptr<XDSPParameterID> xmakeSameKind (const XDSPParameterID& parameter)
    {
        const auto& kind = typeid (parameter);

        if (kind == typeid (XDSPQueltoParameterID))   return std::make_unique<XDSPQueltoParameterID>();
        if (kind == typeid (XDSP3rdPartyParameterID)) return std::make_unique<XDSP3rdPartyParameterID>();
        if (kind == typeid (XDSPGenericParameterID))  return std::make_unique<XDSPGenericParameterID>();

        return nullptr;
    }

    double xreadDoubleAttribute (const juce::XmlElement* element, const char* name, double absent)
    {
        if (element == nullptr || ! element->hasAttribute (name))
            return absent;

        return XUtility::XatofText (element->getStringAttribute (name));
    }
}

//==============================================================================
XCTLModuleComponent::~XCTLModuleComponent() = default;

void XCTLModuleComponent::XobjectInitialize()
{
    compiledID = 0;
    parameterReference.reset();
    updatePending = false;
    editingAttributes.reset();
    hopCount = -1;
    maxInputHopCount = 0;
    inputHopCountKnown = compiled = readyForAssignment = inputBuffersReleased = false;

    XCompilableComponent::XobjectInitialize();

    // A copied block may be pasted into the control-logic schematic.
    pasteTargetMask |= XControlSchematicContainer::C_pasteBit;
    dspType = QUELTO_DSP_VARNEL;
    allowedInputTags = RUZ::C_CTLAllowedInputIO;
    allowedOutputTags = RUZ::C_CTLAllowedOutputIO;
    allowedInOutTags = RUZ::C_CTLAllowedInputOutputIO;
    allowedTagCount = 3;
}

void XCTLModuleComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XCompilableComponent::XobjectClone (target, deep);
    auto* copy = dynamic_cast<XCTLModuleComponent*> (target);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLModuleComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->compiledID = compiledID;

    if (parameterReference != nullptr)
    {
        auto parameter = xmakeSameKind (*parameterReference);

        if (parameter != nullptr)
        {
            parameter->XcopyFromIDObject (parameterReference.get());
            parameter->XregenerateProxyKey();
        }

        copy->parameterReference = std::move (parameter);
    }
}

bool XCTLModuleComponent::xloadParameterElement (juce::XmlElement& child, std::unique_ptr<XDSPParameterID> parameter,
                                                 const char* failureText)
{
    if (! parameter->XloadDSPParamXML (&child))
    {
        XLogger::Xlog (XLOG_ERROR, failureText);
        return false;
    }

    parameterReference = std::move (parameter);
    return true;
}

bool XCTLModuleComponent::XloadXML (juce::XmlElement* element)
{
    if (! XCompilableComponent::XloadXML (element))
        return false;

    for (auto* child : element->getChildIterator())
        if (XXMLUtility::XtagIs (child, "DSP_CONTROL")
            && ! xloadParameterElement (*child, std::make_unique<XDSPQueltoParameterID>(),
                                        "XCTLModuleComponent->XloadXML: Error loading parameter ID from XML. XML read aborted!"))
            return false;

    for (const auto* tag : { "THIRD_PARTY_CONTROL", "3RD_PARTY_CONTROL" })
        for (auto* child : element->getChildIterator())
            if (XXMLUtility::XtagIs (child, tag)
                && ! xloadParameterElement (*child, std::make_unique<XDSP3rdPartyParameterID>(),
                                            "XCTLModuleComponent->XloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!"))
                return false;

    for (auto* child : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (child, "GENERIC_CONTROL"))
            continue;

        auto generic = std::make_unique<XDSPGenericParameterID>();
        auto* loaded = generic.get();

        if (! xloadParameterElement (*child, std::move (generic),
                                     "XCTLModuleComponent->XloadXML: Error loading generic parameter ID from XML. XML read aborted!"))
            return false;

        auto* definition = XDefinitionLibraryManager::XgetDefinition ((juce::uint32) loaded->PROTOCOL);

        if (auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (definition))
            loaded->valueTable = protocol->XgetLookupTable (loaded->WRITE_MSG_ID, loaded->WRITE_REPLY_ID,
                                                            loaded->READ_MSG_ID, loaded->READ_REPLY_ID);
    }

    xclampPointCountsToTable();
    return true;
}

bool XCTLModuleComponent::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<COMPONENT")
        && XCompilableComponent::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && (parameterReference == nullptr || parameterReference->XupdateDSPParamXML (stream))
        && XXMLUtility::XappendText (stream, "\n</COMPONENT>");
}

bool XCTLModuleComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XCompilableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, C_compileModIDTag, juce::String (compiledID));
}

bool XCTLModuleComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XModuleConnectivityComponent::XloadPropertyAttributes (list, editing, layout);
    return true;
}

bool XCTLModuleComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XNamedComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property != 10 && property != 11)
        return false;

    auto& count = property == 10 ? inputChannelCount : outputChannelCount;
    const int requested = (int) value;

    if (requested < 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLModuleComponent::XupdatePropertyAttributes: Negative channel count " + juce::String (requested));
        return false;
    }

    const int previous = count;
    count = requested;

    if (! xrebuildForCountChange ("XCTLModuleComponent::XupdatePropertyAttributes"))
    {
        count = previous;
        XreConstructIOPointsFromDefinition();
        return false;
    }

    XpropagateParentModifiedState (true);
    return true;
}

bool XCTLModuleComponent::xrebuildForCountChange (const juce::String& operation)
{
    XreConstructIOPointsFromDefinition();

    if (xpointsFitTable())
        return true;

    XLogger::Xlog (XLOG_ERROR, operation + ": " + juce::String (inputCount) + " input and " + juce::String (outputCount)
                                   + " output points exceed the " + juce::String (C_maxPointsPerDirection) + " a block can have");
    return false;
}

void XCTLModuleComponent::xclampPointCountsToTable()
{
    if (xpointsFitTable())
        return;

    const auto before = juce::String (inputCount) + " input and " + juce::String (outputCount) + " output points";

    if (userPoints)
    {
        // Counts are taken back from the last kind (binary) towards the first.
        for (int pass = 0; pass < 2; ++pass)
        {
            auto* counts = pass == 0 ? userInputCounts : userOutputCounts;
            int total = 0;

            for (auto t : C_userPointTypes)
            {
                counts[t] = juce::jlimit (0, C_maxPointsPerDirection - total, counts[t]);
                total += counts[t];
            }
        }

        XreConstructIOPointsFromDefinition();
    }
    else
    {
        inputChannelCount = juce::jlimit (0, C_maxPointsPerDirection, inputChannelCount);
        outputChannelCount = juce::jlimit (0, C_maxPointsPerDirection, outputChannelCount);
        XreConstructIOPointsFromDefinition();

        while (! xpointsFitTable() && (inputChannelCount > 1 || outputChannelCount > 1))
        {
            if (inputCount > C_maxPointsPerDirection && inputChannelCount > 1)
                --inputChannelCount;
            else if (outputChannelCount > 1)
                --outputChannelCount;
            else
                --inputChannelCount;

            XreConstructIOPointsFromDefinition();
        }
    }

    XLogger::Xlog (XLOG_ERROR, "XCTLModuleComponent::XloadXML: Block " + XLogger::XoutsideText (name) + " (" + XgetModuleDefinitionName() + ") with " + before
                                   + " exceeds the " + juce::String (C_maxPointsPerDirection) + " points per direction a block can have; reduced to "
                                   + juce::String (inputCount) + " input and " + juce::String (outputCount) + " output points");
}

const juce::String& XCTLModuleComponent::XgetModuleDefinitionName()
{
    if (auto* dsp = XgetDSPModuleDefinition())
        return dsp->name;

    return XUtility::C_stringEmpty;
}

XComponentEditingAttributes* XCTLModuleComponent::XcreateEditingAttributes()
{
    if (editingAttributes == nullptr)
    {
        editingAttributes = XObjectFactory::XcreateOwned<XComponentEditingAttributes> (231000, this);

        if (editingAttributes != nullptr)
            editingAttributes->viewObjectID = C_noObjectID;
    }

    return editingAttributes.get();
}

//==============================================================================
bool XCTLModuleComponent::XaddDSPParameter (XDSPParameterID* parameter)
{
    if (parameterReference != nullptr || parameter == nullptr)
        return false;

    auto copy = xmakeSameKind (*parameter);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLModuleComponent::XaddDSPParameter: Unsupported parameter kind");
        return false;
    }

    copy->XcopyFromIDObject (parameter);
    copy->XregenerateProxyKey();
    parameterReference = std::move (copy);
    XpropagateParentModifiedState (true);
    return true;
}

void XCTLModuleComponent::XforEachReference (const XReferenceVisit& visit)
{
    if (parameterReference == nullptr)
        return;

    auto reference = XReference::XofParameter (*parameterReference);
    visit (reference);

    if (XReference::XapplyToParameter (reference, *parameterReference))
        XpropagateParentModifiedState (true);
}

void XCTLModuleComponent::XaddListener (XCTLModuleListener* listener)
{
    const juce::ScopedLock lock (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XCTLModuleComponent::XremoveListener (XCTLModuleListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.removeAllInstancesOf (listener);
}

void XCTLModuleComponent::xnotifyListeners()
{
    // Held through the calls, so that a listener that removes itself is never called after
    // its removal returned; a listener only marks that a pass is wanted.
    const juce::ScopedLock lock (listenerLock);
    XcallListenersLastFirst (listeners, [] (XCTLModuleListener& l) { l.XctlModuleDataPending(); });
}

void XCTLModuleComponent::xsetUpdatePending()
{
    const juce::ScopedLock lock (blockMutex);
    updatePending = true;
}

void XCTLModuleComponent::xclearUpdatePending()
{
    const juce::ScopedLock lock (blockMutex);
    updatePending = false;
}

void XCTLModuleComponent::XinitializeProcessControl()
{
    xsetUpdatePending();
}

bool XCTLModuleComponent::XneedToProcessModule (bool*)
{
    return false;
}

void XCTLModuleComponent::XprocessControlModule (juce::var**, bool*, bool*, int, XCTLTargetList&, juce::StringArray&)
{
    xclearUpdatePending();
}

void XCTLModuleComponent::XupdateModuleParamFromNetwork (juce::uint8, juce::uint8, juce::uint8, juce::String&)
{
    xsetUpdatePending();
}

//==============================================================================
void XCTLCompilableComponent::XobjectInitialize()
{
    XCTLModuleComponent::XobjectInitialize();
    std::fill (std::begin (bufferTable), std::end (bufferTable), 0);
    dynamicID = 0;
    moduleDefinition = XgetDSPModuleDefinition();
}

void XCTLCompilableComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XCTLModuleComponent::XobjectClone (target, deep);

    if (auto* copy = dynamic_cast<XCTLCompilableComponent*> (target))
    {
        const int n = juce::jmin (juce::jmax (inputCount, outputCount), C_maxPointsPerDirection);

        for (int i = 0; i < n; ++i)
        {
            copy->bufferTable[i] = bufferTable[i];
            copy->bufferTable[64 + i] = bufferTable[64 + i];
        }
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XobjectClone: Invalid object type!");
    }
}

bool XCTLCompilableComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XCompilableComponent::XloadXMLAttribute (element);
    compiledID = (juce::uint16) XXMLUtility::XreadInt (element, "COMPILED_ID");
    dynamicID = (juce::uint16) XXMLUtility::XreadInt (element, "DYNAMIC_ID");

    for (int i = 0; i < C_maxPointsPerDirection; ++i)
    {
        bufferTable[i] = i < inputCount ? XXMLUtility::XreadInt (element, "IN_BUF_" + juce::String (i)) : 0;
        bufferTable[64 + i] = i < outputCount ? XXMLUtility::XreadInt (element, "OUT_BUF_" + juce::String (i)) : 0;
    }

    return true;
}

bool XCTLCompilableComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XCTLModuleComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        || ! XXMLUtility::XappendTagValue (stream, C_dynamicIDTag, juce::String (dynamicID)))
        return false;

    for (int i = 0; i < XgetTableInputCount(); ++i)
        if (bufferTable[i] != 0 && ! XXMLUtility::XappendTagValue (stream, " IN_BUF_" + juce::String (i) + "=\"", juce::String (bufferTable[i])))
            return false;

    for (int j = 0; j < XgetTableOutputCount(); ++j)
        if (bufferTable[64 + j] != 0 && ! XXMLUtility::XappendTagValue (stream, " OUT_BUF_" + juce::String (j) + "=\"", juce::String (bufferTable[64 + j])))
            return false;

    return true;
}

bool XCTLCompilableComponent::XisSource()
{
    auto* d = XgetDSPModuleDefinition();
    return d != nullptr && d->isSignalSource;
}

bool XCTLCompilableComponent::XisOutput()
{
    auto* d = XgetDSPModuleDefinition();
    return d != nullptr && d->isSignalOutput;
}

bool XCTLCompilableComponent::xanyInputChanged (const bool* changedFlags) const noexcept
{
    for (int i = 0; i < XgetTableInputCount(); ++i)
        if (changedFlags[bufferTable[i]])
            return true;

    return false;
}

bool XCTLCompilableComponent::XneedToProcessModule (bool* changedFlags)
{
    return updatePending || xanyInputChanged (changedFlags);
}

juce::String XCTLCompilableComponent::xtarget (int moduleType, int channel, int parameter)
{
    return XDSPQueltoParameterID::XgenerateProtocolTargetString (VARNEL_PROCESS_CTL, XgetModuleDefinitionName(), componentID,
                                                                 (juce::uint8) moduleType, (juce::uint8) channel, 0, (juce::uint8) parameter);
}

juce::var XCTLCompilableComponent::xstartValue (int moduleType, int channel, int parameter) const
{
    juce::var value;

    if (auto* values = XgetCurrentValues())
        values->XgetValue ((juce::uint8) moduleType, (juce::uint8) channel, 0, (juce::uint8) parameter, value);

    return value;
}

const juce::String& XCTLCompilableComponent::xlogicText (bool state) noexcept
{
    return state ? XUtility::C_string1 : XUtility::C_string0;
}

juce::String XCTLCompilableComponent::xbinaryText (const juce::MemoryBlock& bytes)
{
    return XUtility::XhexOfBytes (bytes.getData(), bytes.getSize(), "");
}

int XCTLCompilableComponent::xasInteger (const juce::var& value)
{
    if (value.isDouble())
        return XCTLByteCodec::XtoInt32 ((double) value);

    return (int) value;
}

bool XCTLCompilableComponent::xwithinLimits (int parameter, juce::int64 value, const char* operation)
{
    auto* dsp = XgetDSPModuleDefinition();
    auto* parameterDefinition = dsp != nullptr ? dsp->XgetParameterDefinition (parameter) : nullptr;

    if (parameterDefinition == nullptr || (value >= parameterDefinition->rawMinimum && value <= parameterDefinition->rawMaximum))
        return true;

    XLogger::Xlog (XLOG_ERROR, juce::String (operation) + ": " + parameterDefinition->name + " " + juce::String (value) + " of " + XLogger::XoutsideText (name)
                                   + " outside " + juce::String (parameterDefinition->rawMinimum) + " to "
                                   + juce::String (parameterDefinition->rawMaximum) + ". Ignored!");
    return false;
}

bool XCTLCompilableComponent::xisOneText (const juce::String& text)
{
    return text == XUtility::C_string1;
}

juce::MemoryBlock XCTLCompilableComponent::xbytesOf (const juce::var& value)
{
    if (auto* bytes = value.getBinaryData())
        return *bytes;

    return {};
}

//==============================================================================
void XCTLCompilableUserDefinedComponent::XobjectInitialize()
{
    XCTLCompilableComponent::XobjectInitialize();
    userPoints = true;
}

bool XCTLCompilableUserDefinedComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XCTLCompilableComponent::XloadPropertyAttributes (list, editing, layout);
    list.XremovePropertyData (10);
    list.XremovePropertyData (11);
    const bool readOnly = XgetLayoutReadOnly (editing, layout);

    for (auto& row : C_countRows)
        list.XaddPropertyData (row.property, readOnly, juce::var ((row.input ? userInputCounts : userOutputCounts)[row.pointType] + 1));

    return true;
}

bool XCTLCompilableUserDefinedComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    for (auto& row : C_countRows)
    {
        if (row.property != property)
            continue;

        auto& count = (row.input ? userInputCounts : userOutputCounts)[row.pointType];
        const int requested = (int) value - 1;

        if (requested == count)
            return false;

        if (requested < 0)
        {
            XLogger::Xlog (XLOG_ERROR, "XCTLCompilableUserDefinedComponent::XupdatePropertyAttributes: Negative point count " + juce::String (requested));
            return false;
        }

        const int previous = count;
        count = requested;

        if (! xrebuildForCountChange ("XCTLCompilableUserDefinedComponent::XupdatePropertyAttributes"))
        {
            count = previous;
            XreConstructIOPointsFromDefinition();
            return false;
        }

        XpropagateParentModifiedState (true);
        return true;
    }

    return XCTLCompilableComponent::XupdatePropertyAttributes (property, value);
}

//==============================================================================
void XCTLIOModuleComponent::XobjectInitialize()
{
    boundProxy = nullptr;
    dspMaximum = C_unsetMax;
    dspMinimum = C_unsetMin;
    uiMaximum = 2147483647.0;
    uiMinimum = -2147483647.0;
    uiStep = 2147483647.0;
    XCTLCompilableComponent::XobjectInitialize();
}

void XCTLIOModuleComponent::XobjectClone (XBaseObject* target, bool deep)
{
    // The copy carries the compiled ID, the parameter and the buffer table; the target keeps
    // its own ranges.
    if (dynamic_cast<XCTLIOModuleComponent*> (target) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLIOModuleComponent::XobjectClone: Invalid object type!");
        XCTLModuleComponent::XobjectClone (target, deep);
        return;
    }

    XCTLCompilableComponent::XobjectClone (target, deep);
}

bool XCTLIOModuleComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XCTLCompilableComponent::XloadXMLAttribute (element);
    uiMaximum = xreadDoubleAttribute (element, "UI_MAX", 2147483647.0);
    uiMinimum = xreadDoubleAttribute (element, "UI_MIN", -2147483647.0);
    uiStep = xreadDoubleAttribute (element, "UI_STEP", 2147483647.0);
    dspMaximum = XXMLUtility::XreadInt (element, "DSP_MAX", C_unsetMax);
    dspMinimum = XXMLUtility::XreadInt (element, "DSP_MIN", C_unsetMin);
    return true;
}

bool XCTLIOModuleComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XCTLCompilableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, C_uiMaxTag, XUtility::XformatDoubleValue (uiMaximum))
        && XXMLUtility::XappendTagValue (stream, C_uiMinTag, XUtility::XformatDoubleValue (uiMinimum))
        && XXMLUtility::XappendTagValue (stream, C_uiStepTag, XUtility::XformatDoubleValue (uiStep))
        && XXMLUtility::XappendTagValue (stream, C_dspMaxTag, juce::String (dspMaximum))
        && XXMLUtility::XappendTagValue (stream, C_dspMinTag, juce::String (dspMinimum));
}

void XCTLIOModuleComponent::XbindProxy (XDSPProxyHold proxy)
{
    boundProxy = proxy.get();
    std::swap (boundHold, proxy);   // the previous proxy's use goes with the argument
}

void XCTLIOModuleComponent::xsendToProxy (juce::var value)
{
    if (auto* proxy = boundProxy.load(); proxy != nullptr && proxy->XgetProxyOnlineStatus())
        proxy->XupdateNetwork (value, false);
}
