/*
 * Reads a control from its XML element and writes it back. XloadXMLAttribute sets the binding
 * kind, range, flags and device lists; XloadXML then builds the parameter and graph bindings from
 * the children and finishes with the proxy remap. The attributes have to be in place before the
 * children, because toAllDevices, the device lists and the description decide how a parameter
 * child is handled. Writing leaves out what equals its default, and loading puts the same default
 * back. A write that reports failure ends the output with false.
 */
#include "model/panels/XControlBaseComponent.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "definitions/XParameterDefinition.h"
#include "ids/XControlGraphID.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/project/XProjectReferences.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

#include <cstdlib>

// Each tag holds the leading space, the equals sign and the opening quote. The name in between
// must stay the one XloadXMLAttribute reads, or the value is lost on the next load.
const juce::String XControlBaseComponent::C_controlThirdPartyTag (" THIRD_PARTY=\"");
const juce::String XControlBaseComponent::C_controlGenericTag (" GENERIC=\"");
const juce::String XControlBaseComponent::C_controlLuaDriverTag (" LUA_DRIVER=\"");
const juce::String XControlBaseComponent::C_controlBrimcastelTag (" BRIMCASTEL=\"");
const juce::String XControlBaseComponent::C_controlShowUnitTag (" SHOW_UNIT=\"");
const juce::String XControlBaseComponent::C_controlMaxTag (" MAX=\"");
const juce::String XControlBaseComponent::C_controlMinTag (" MIN=\"");
const juce::String XControlBaseComponent::C_controlStepTag (" STEP=\"");
const juce::String XControlBaseComponent::C_controlTargetTag (" VALUE=\"");
const juce::String XControlBaseComponent::C_controlDescriptionTag (" CTRL_DESC=\"");
const juce::String XControlBaseComponent::C_nonControlTag (" NON_CONTROLLABLE=\"");
const juce::String XControlBaseComponent::C_onlineDisabledTag (" ONLINE_DISABLE=\"");
const juce::String XControlBaseComponent::C_controlUseAuxTag (" USE_AUX=\"");
const juce::String XControlBaseComponent::C_controlAlwaysOnlineTag (" ALWAYS_ONLINE=\"");
const juce::String XControlBaseComponent::C_controlNetworkDelayTag (" NET_DELAY=\"");
const juce::String XControlBaseComponent::C_controlToAllDeviceTag (" TO_ALL_DEVICES=\"");
const juce::String XControlBaseComponent::C_controlDeviceListTag (" ALL_DEVICE_ID=\"");
const juce::String XControlBaseComponent::C_controlDSPTypeListTag (" ALL_DSP_TYPE=\"");

namespace XControlBaseXML
{
    const juce::String trueText ("TRUE");

    /** A device ID token: unsigned 64-bit decimal as written; a leading sign or garbage reads
        as C's conversion reads it. */
    juce::int64 readDeviceID (const juce::String& token)
    {
        const auto text = token.toStdString();
        // IDs above the signed 64-bit maximum need the unsigned conversion. 18446744073709551615
        // is held as -1 here, and XupdateXMLAttribute casts it back to the same digits.
        return text.rfind ('-', 0) == 0 ? (juce::int64) std::strtoll (text.c_str(), nullptr, 10)
                                        : (juce::int64) std::strtoull (text.c_str(), nullptr, 10);
    }

    juce::StringArray tokens (const juce::String& text)
    {
        juce::StringArray list;
        list.addTokens (text, " \t\r\n", {});
        // Runs of white space would leave empty tokens, which would shift the pairing of device
        // IDs and DSP types by position.
        list.removeEmptyStrings();
        return list;
    }

    /** What loading a parameter child of an element name builds, and the log line of a failure. */
    struct ChildKind
    {
        const char* element;
        std::function<XDSPParameterID*()> create;
        const char* failure;
    };

    const std::vector<ChildKind>& childKinds()
    {
        // Built once, on the first call. The order of the entries is the order in which XloadXML
        // takes the children, and the third-party kind is listed under two element names.
        static const std::vector<ChildKind> kinds {
            { "DSP_CONTROL", [] { return (XDSPParameterID*) new XDSPQueltoParameterID(); },
              "XControlBaseComponent->XloadXML: Error loading parameter ID from XML. XML read aborted!" },
            { "THIRD_PARTY_CONTROL", [] { return (XDSPParameterID*) new XDSP3rdPartyParameterID(); },
              "XControlBaseComponent->XloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!" },
            { "3RD_PARTY_CONTROL", [] { return (XDSPParameterID*) new XDSP3rdPartyParameterID(); },
              "XControlBaseComponent->XloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!" },
            { "GENERIC_CONTROL", [] { return (XDSPParameterID*) new XDSPGenericParameterID(); },
              "XControlBaseComponent->XloadXML: Error loading generic parameter ID from XML. XML read aborted!" },
            { "BRIMCASTEL_CONTROL", [] { return (XDSPParameterID*) new XDSPBrimcastelParameterID(); },
              "XControlBaseComponent->XloadXML: Error loading brimcastel parameter ID from XML. XML read aborted!" },
        };

        return kinds;
    }

    /** A graph binding read from an element's own attributes (the form before GRAPH_CONTROL
        children), with the element's module name and ID. */
    std::unique_ptr<XControlGraphID> oldGraph (juce::XmlElement* element, juce::uint32 presetType)
    {
        // The caller's type is set first, then the graph's own attributes are read from the
        // element, and the module name and ID come last.
        auto graph = std::make_unique<XControlGraphID>();
        graph->graphType = presetType;
        graph->XloadControlGraphParamXML (element);
        graph->moduleDefinitionName = XXMLUtility::XreadText (element, "MOD_DEF_NAME");
        graph->moduleID = (juce::uint16) XXMLUtility::XreadInt (element, "DEVICE_PERM_ID");
        return graph;
    }
}

//==============================================================================
bool XControlBaseComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    using namespace XControlBaseXML;

    XExpandableComponent::XloadXMLAttribute (element);

    // The first flag found wins, and an element with no flag is a plain DSP control. Both
    // third-party spellings are read, but only THIRD_PARTY is written.
    if (XXMLUtility::XreadFlag (element, "THIRD_PARTY") || XXMLUtility::XreadFlag (element, "3RD_PARTY"))
        bindingType = QUELTO_CONTROL_3RD_PARTY;
    else if (XXMLUtility::XreadFlag (element, "GENERIC"))
        bindingType = QUELTO_CONTROL_GENERIC;
    else if (XXMLUtility::XreadFlag (element, "LUA_DRIVER"))
        bindingType = QUELTO_CONTROL_LUA_DRIVER;
    else if (XXMLUtility::XreadFlag (element, "BRIMCASTEL"))
        bindingType = QUELTO_CONTROL_BRIMCASTEL;
    else
        bindingType = QUELTO_CONTROL_DSP;

    // Anything but the exact text FALSE shows the unit, a missing attribute included, which is why
    // only FALSE is ever written.
    showUnit = XXMLUtility::XreadText (element, "SHOW_UNIT") != "FALSE";
    // The defaults here must match the absent marks in XupdateXMLAttribute, because a value equal
    // to its mark is not written.
    controlMax = XXMLUtility::XreadInt (element, "MAX", C_unset);
    controlMin = XXMLUtility::XreadInt (element, "MIN", C_unsetMinimum);
    controlStep = XXMLUtility::XreadInt (element, "STEP", C_unset);
    actionValue = XXMLUtility::XreadInt (element, "VALUE", -1);
    controlDescription = XXMLUtility::XreadText (element, "CTRL_DESC");
    nonControllable = XXMLUtility::XreadFlag (element, "NON_CONTROLLABLE");
    onlineDisable = XXMLUtility::XreadFlag (element, "ONLINE_DISABLE");
    useAux = XXMLUtility::XreadFlag (element, "USE_AUX");
    alwaysOnline = XXMLUtility::XreadFlag (element, "ALWAYS_ONLINE");
    networkDelay = XXMLUtility::XreadInt (element, "NET_DELAY", -1);
    toAllDevices = XXMLUtility::XreadFlag (element, "TO_ALL_DEVICES");

    if (toAllDevices)
    {
        const auto devices = tokens (XXMLUtility::XreadText (element, "ALL_DEVICE_ID"));
        const auto types = tokens (XXMLUtility::XreadText (element, "ALL_DSP_TYPE"));

        // Entries pair up by position and the rest of the longer list is dropped: three IDs and
        // two types give two pairs.
        for (int i = 0; i < juce::jmin (devices.size(), types.size()); ++i)
        {
            allDeviceIDs.add (readDeviceID (devices[i]));
            allDSPTypes.add (types[i].getIntValue());
        }
    }

    // Older elements carry the parameter in their own attributes instead of in a child; a module
    // definition name marks that form.
    if (XXMLUtility::XreadText (element, "MOD_DEF_NAME").isNotEmpty())
    {
        auto parameter = std::make_unique<XDSPQueltoParameterID>();

        if (! parameter->XloadDSPParamXML (element))
        {
            XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XloadXMLAttribute: Error loading old version parameter ID from XML. XML read aborted!");
            return false;
        }

        // The cache and the proxy key are dealt with while the pointer still owns the parameter.
        // release() then passes ownership on, so nothing may go through parameter afterwards.
        xobtainDSPParameterCache (parameter.get());
        parameter->XregenerateProxyKey();
        xappendParameter (parameter.release());
    }

    return true;
}

bool XControlBaseComponent::XloadXML (juce::XmlElement* element)
{
    using namespace XControlBaseXML;

    // The null test stands first, so the base class is not called without an element.
    if (element == nullptr || ! XSizableComponent::XloadXML (element))
        return false;

    // Declared outside both loops, so one parameter in the whole element supplies the cached
    // record, not one per kind.
    bool firstChild = true;

    // The children are scanned once per kind, so parameters load in table order and not in
    // document order: a GENERIC_CONTROL written ahead of a DSP_CONTROL is still handled after it.
    for (auto& kind : childKinds())
    {
        for (auto* child : element->getChildIterator())
        {
            if (! XXMLUtility::XtagIs (child, kind.element))
                continue;

            // Owned from the start, so a failed load below frees the parameter on return. Those
            // appended before it stay in the control.
            std::unique_ptr<XDSPParameterID> parameter (kind.create());

            if (! parameter->XloadDSPParamXML (child))
            {
                XLogger::Xlog (XLOG_ERROR, kind.failure);
                return false;
            }

            if (firstChild)
            {
                xobtainDSPParameterCache (parameter.get());
                firstChild = false;
            }

            // The template itself is not appended and is destroyed at the end of this pass, so the
            // expansion must not keep the pointer. With an empty device list the child is appended
            // like an ordinary parameter.
            if (auto* quelto = dynamic_cast<XDSPQueltoParameterID*> (parameter.get()); quelto != nullptr && toAllDevices && ! allDeviceIDs.isEmpty())
            {
                // The element holds the template; the control keeps one copy per unit.
                xexpandToAllDeviceDSPParameterList (quelto);
                continue;
            }

            // Taken before release() empties the owning pointer, because the table lookup after
            // the append still needs the object.
            auto* generic = dynamic_cast<XDSPGenericParameterID*> (parameter.get());

            // A generic parameter without a description of its own takes the control's CTRL_DESC.
            if (generic != nullptr && generic->XgetParameterDescriptionName().isEmpty())
                generic->XsetParameterDescriptionName (controlDescription);

            parameter->XregenerateProxyKey();
            xappendParameter (parameter.release());

            // Only protocol numbers from 2000000 to 3999999 are looked up. Where the definition is
            // absent or of another type, valueTable stays as it was. This table is what xmapToDSP
            // and xmapFromDSP try before their linear scale.
            if (generic != nullptr && generic->PROTOCOL >= 2000000 && generic->PROTOCOL <= 3999999)
                if (auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) generic->PROTOCOL)))
                    generic->valueTable = protocol->XgetLookupTable (generic->WRITE_MSG_ID, generic->WRITE_REPLY_ID,
                                                                     generic->READ_MSG_ID, generic->READ_REPLY_ID);
        }
    }

    for (auto* child : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (child, "GRAPH_CONTROL"))
            continue;

        auto graph = std::make_unique<XControlGraphID>();
        graph->XloadControlGraphParamXML (child);

        // The size test must come first, as it guards the index beside it. A second binding of a
        // type is logged and dropped, the first one stays, and loading goes on.
        if (graph->graphType >= graphBindings.size() || graphBindings[graph->graphType] != nullptr)
            XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XloadXML: Duplicate graph type definition ID:" + juce::String ((int) graph->graphType));
        else
            graphBindings[graph->graphType] = std::move (graph);
    }

    // The older form keeps the graph in the control's own attributes. It is handled after the
    // GRAPH_CONTROL children, so those already hold their slots; -1 means there is no such
    // attribute.
    const auto oldGraphType = XXMLUtility::XreadInt (element, "GRAPH_TYPE", -1);

    if (oldGraphType == 100)
    {
        // The loudspeaker graph: its parametric, high-pass and low-pass sections.
        const juce::uint32 sections[] = { QUELTO_GRAPH_PEQ, QUELTO_GRAPH_HIGH_PASS, QUELTO_GRAPH_LOW_PASS };

        for (auto type : sections)
        {
            // All three slots are checked before the next loop fills one, so a clash leaves none
            // of these sections behind. Unlike a duplicate child, it makes the whole load fail.
            if (graphBindings[type] != nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XloadXML: Error loading PelZidadid LoudSpeaker Graph ID: Duplicate ID");
                return false;
            }
        }

        for (auto type : sections)
            graphBindings[type] = oldGraph (element, type);
    }
    else if (oldGraphType != -1)
    {
        // Every number other than 100 and -1 yields one binding that starts out as
        // QUELTO_GRAPH_PEQ; a taken slot is only logged.
        auto graph = oldGraph (element, QUELTO_GRAPH_PEQ);

        if (graph->graphType >= graphBindings.size() || graphBindings[graph->graphType] != nullptr)
            XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XloadXML: Duplicate PelZidadid graph type definition ID:" + juce::String ((int) graph->graphType));
        else
            graphBindings[graph->graphType] = std::move (graph);
    }

    // The remap comes last because it needs the complete set of parameters, and its result is the
    // result of the load.
    return xremapAllDSPProxy();
}

//==============================================================================
bool XControlBaseComponent::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    // The unnamed second argument is ignored and false is passed to the base class in its place.
    if (! (XXMLUtility::XappendText (stream, "\n<COMPONENT") && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)))
        return false;

    // A control on every unit keeps only its template; loading rebuilds the copies.
    const int written = toAllDevices ? juce::jmin (1, parameters.size()) : parameters.size();

    // A unit's image leaves out a binding to what the project no longer holds (the compile
    // names its control); a project file keeps it as it was read.
    const bool forUnit = XProjectReferences::XwritesUnitImage();

    for (int i = 0; i < written; ++i)
    {
        // Empty slots are skipped. XbindingStands is asked only for a unit's image, so a project
        // file writes a parameter without that test.
        if (parameters[i] == nullptr || (forUnit && ! XbindingStands (*parameters[i])))
            continue;

        if (! parameters[i]->XupdateDSPParamXML (stream))
            return false;
    }

    // Bindings read from the older attribute form sit in the same slots and go out here with the
    // others.
    for (auto& graph : graphBindings)
        if (graph != nullptr && ! graph->XupdateControlGraphParamXML (stream))
            return false;

    return XXMLUtility::XappendText (stream, "\n</COMPONENT>");
}

bool XControlBaseComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    using namespace XControlBaseXML;

    if (! XExpandableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    // Returns true when the flag is off, since nothing had to be written; false therefore means
    // only that a write failed.
    auto flag = [stream] (bool on, const juce::String& tag) { return ! on || XXMLUtility::XappendTagValue (stream, tag, trueText); };
    // A value equal to its absent mark counts as written, because loading supplies the same mark
    // again.
    auto number = [stream] (juce::int32 value, juce::int32 absent, const juce::String& tag)
    {
        return value == absent || XXMLUtility::XappendTagValue (stream, tag, juce::String (value));
    };

    // The chain writes in the order listed and stops at the first failure, so moving a term moves
    // its attribute in the output.
    if (! (flag (bindingType == QUELTO_CONTROL_3RD_PARTY, C_controlThirdPartyTag)
           && flag (bindingType == QUELTO_CONTROL_GENERIC, C_controlGenericTag)
           && flag (bindingType == QUELTO_CONTROL_LUA_DRIVER, C_controlLuaDriverTag)
           && flag (bindingType == QUELTO_CONTROL_BRIMCASTEL, C_controlBrimcastelTag)
           && (showUnit || XXMLUtility::XappendTagValue (stream, C_controlShowUnitTag, "FALSE"))
           && number (controlMax, C_unset, C_controlMaxTag)
           && number (controlMin, C_unsetMinimum, C_controlMinTag)
           && number (controlStep, C_unset, C_controlStepTag)
           && number (actionValue, -1, C_controlTargetTag)
           && (controlDescription.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, C_controlDescriptionTag, controlDescription))
           && flag (nonControllable, C_nonControlTag)
           && flag (onlineDisable, C_onlineDisabledTag)
           && flag (useAux, C_controlUseAuxTag)
           && flag (alwaysOnline, C_controlAlwaysOnlineTag)
           && number (networkDelay, -1, C_controlNetworkDelayTag)
           && flag (toAllDevices, C_controlToAllDeviceTag)))
        return false;

    if (toAllDevices)
    {
        // The lists are written in pairs, up to the shorter one.
        juce::StringArray devices, types;

        for (int i = 0; i < juce::jmin (allDeviceIDs.size(), allDSPTypes.size()); ++i)
        {
            // The cast undoes the signed storage: an ID held as -1 is written as
            // 18446744073709551615, not with a minus sign.
            devices.add (juce::String ((juce::uint64) allDeviceIDs[i]));
            types.add (juce::String (allDSPTypes[i]));
        }

        if (! (XXMLUtility::XappendTagValue (stream, C_controlDeviceListTag, devices.joinIntoString (" "))
               && XXMLUtility::XappendTagValue (stream, C_controlDSPTypeListTag, types.joinIntoString (" "))))
            return false;
    }

    // A project file and a control without a definition record end here successfully. The
    // attributes below serve the touch panel form alone; XloadXMLAttribute does not read them.
    if (! touchPanelForm || definitionCache == nullptr || (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL))
        return true;

    // The unit that draws the control gets its range, unit, decimals and value texts.
    int lowest = 0, highest = 0, step = 0;
    // The effective range is written, which may differ from the MAX, MIN and STEP attributes
    // above: those hold the control's own settings.
    XgetEffectiveRange (lowest, highest, step);

    if (! (XXMLUtility::XappendAttribute (stream, "D_MAX", juce::String (highest))
           && XXMLUtility::XappendAttribute (stream, "D_MIN", juce::String (lowest))
           && XXMLUtility::XappendAttribute (stream, "D_STEP", juce::String (step))
           && XXMLUtility::XappendEscapedAttribute (stream, "UNIT", definitionCache->unit)
           && XXMLUtility::XappendAttribute (stream, "PRECISION", juce::String ((int) definitionCache->precision))))
        return false;

    // Without mapped strings the range, unit and decimals are enough, and no list of texts
    // follows.
    if (! definitionCache->mapString)
        return true;

    if (! XXMLUtility::XappendAttribute (stream, "MAP_STR", trueText))
        return false;

    // Without a step of at least 1 there is no grid: the first entry alone is written.
    for (juce::int64 n = lowest; n <= highest; n += juce::jmax (1, step))
    {
        // The raw value is part of the attribute name: a range of 0 to 4 in steps of 2 gives
        // STR_0, STR_2 and STR_4. The text may be a dynamic name, which takes precedence over the
        // definition's. The 64-bit counter lets the loop end even when highest is the largest
        // 32-bit integer, where a 32-bit one would overflow.
        if (! XXMLUtility::XappendEscapedAttribute (stream, "STR_" + juce::String (n), XgetDSPDisplayStirngFromDisplayRawValue ((int) n)))
            return false;

        if (step < 1)
            break;
    }

    return true;
}
