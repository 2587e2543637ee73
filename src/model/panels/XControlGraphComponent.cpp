/*
 * Builds the band bindings of a response graph and attaches their proxies. A rebuild takes the
 * device and family from the first ordinary binding, and the module and parameter numbers from the
 * graph binding of the type, and makes one binding per band. Bindings, proxies, definitions and
 * values share the same type and kind indexes, so a rebuild empties them together. Expansion
 * releases the proxies of its type and obtains no new ones, so a remap has to follow before values
 * arrive online. When a device or module is re-pointed, the graph bindings must change along with
 * the band bindings, because the next rebuild reads them.
 */
#include "model/panels/XControlGraphComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XParameterDefinition.h"
#include "ids/XDSPQueltoParameterID.h"
#include "net/proxies/XDSPProxy.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XSameClassCast.h"

// The graph's bindings: one own-family binding per graph type, quantity (kind) and band, made
// from the graph bindings and the control's first ordinary binding, with their proxies.

namespace XControlGraphDetail
{
    const char* const noParameter = "XControlGraphComponent::xexpandDSPParameterBasedOnBand: NO Control Parameter detected! ignore controlling of graph";

    /** The DSP parameter definition of a band binding, looked up without touching the control. */
    XDSPParameterDefinition* definitionOf (XDSPQueltoParameterID& binding)
    {
        // A name that leads to no DSP module definition, or a parameter of another class, ends in
        // null here. The value code then stores the raw number without making display forms.
        auto* module = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition (binding.XgetModuleDefinitionName()));
        return module != nullptr ? dynamic_cast<XDSPParameterDefinition*> (module->XgetParameterDefinition (binding.XgetDSPParamID())) : nullptr;
    }
}

using namespace XControlGraphDetail;

XControlGraphComponent::XControlGraphComponent() = default;

XControlGraphComponent::~XControlGraphComponent()
{
    // The proxies are released while the bindings they were obtained with still exist. The
    // qualified name spells out that this class's version runs, since virtual dispatch inside a
    // destructor would not go further down either.
    XControlGraphComponent::xdetachAllDSPProxy();
    xclearGraphDSPParameters();
}

void XControlGraphComponent::XobjectInitialize()
{
    std::fill (std::begin (bandCounts), std::end (bandCounts), (juce::uint8) 0);
    XControlGraphComponent::xdetachAllDSPProxy();
    xclearGraphDSPParameters();
    xclearGraphDSPProxys();
    XControlBaseComponent::XobjectInitialize();
    // With no proxies attached there is no online value. Starting from false makes the first
    // moment at which the band proxies all hold values count as a change of status.
    onlineAvailable = false;
}

void XControlGraphComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    auto* copy = XsameClassCast (target, *this);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlGraphComponent::XobjectClone: Invalid object type!");
        return;
    }

    std::copy (std::begin (bandCounts), std::end (bandCounts), std::begin (copy->bandCounts));

    // The copy makes its own band bindings from its own graph bindings and first parameter, so the
    // two graphs share no binding pointers. It gets no proxies here; those come with its own
    // remap.
    if (deep)
        for (int t = 0; t < C_typeCount; ++t)
            if (copy->graphBindings[(size_t) t] != nullptr && copy->graphBindings[(size_t) t]->numOfBand > 0)
                copy->xexpandDSPParameterBasedOnBand (t);
}

bool XControlGraphComponent::XloadXML (juce::XmlElement* element)
{
    const bool result = XControlBaseComponent::XloadXML (element);

    if (! result)
        return result;

    // The expansion reads the graph bindings and the first parameter, so it has to come after the
    // base load. Types without a binding or with a band count of 0 are passed over.
    for (int t = 0; t < C_typeCount; ++t)
    {
        auto& graph = graphBindings[(size_t) t];

        if (graph != nullptr && graph->numOfBand > 0)
        {
            bandCounts[t] = graph->numOfBand;
            xexpandDSPParameterBasedOnBand (t);
        }
    }

    // The bindings must exist before this call, as the remap walks them. Its result is not passed
    // on: a graph that finds no proxy still counts as loaded.
    xremapAllDSPProxy();
    return result;
}

//==============================================================================
void XControlGraphComponent::xclearGraphDSPParameters()
{
    for (int t = 0; t < C_typeCount; ++t)
    {
        for (int k = 0; k < C_kindCount; ++k)
        {
            // The array owns its bindings and true deletes them, so a pointer obtained through
            // XgetBandBindings must not be kept across a clear or a rebuild.
            bandBindings[t][k].clear (true);
            definitions[t][k] = nullptr;

            for (auto& value : values[t][k])
            {
                value.raw = 0;
                value.display = value.roundedDisplay = 0.0;
                value.text = {};
            }
        }

        keySets[t].clear();
    }
}

// Forgets the pointers without releasing anything. xdetachAllDSPProxy has to run first, or the
// holds taken in xattachBandProxies would never be given back.
void XControlGraphComponent::xclearGraphDSPProxys()
{
    for (auto& type : bandProxies)
        for (auto& list : type)
            list.clearQuick();
}

void XControlGraphComponent::xreleaseTypeProxies (int graphType)
{
    for (auto& list : bandProxies[graphType])
    {
        // An entry stands for one hold taken in xattachBandProxies, so a proxy listed for several
        // bands is released once per entry.
        for (auto* proxy : list)
            if (proxy != nullptr)
                xreleaseProxy (proxy);

        list.clearQuick();
    }
}

void XControlGraphComponent::xdetachAllDSPProxy()
{
    for (int t = 0; t < C_typeCount; ++t)
        xreleaseTypeProxies (t);
}

void XControlGraphComponent::XsetNumberOfFrequencyBand (juce::uint8 count)
{
    for (int t = 0; t < C_typeCount; ++t)
    {
        if (auto& graph = graphBindings[(size_t) t]; graph != nullptr)
        {
            // The range belongs to the type, so one call can leave different types with different
            // counts. For a type with a range of 1 to 16, a count of 40 becomes 16 and a count of
            // 0 becomes 1.
            const auto clamped = juce::jlimit (XControlGraphID::C_minNumOfBand[t], XControlGraphID::C_maxNumOfBand[t], count);
            bandCounts[t] = clamped;
            graph->numOfBand = clamped;
        }
    }

    // Without a first binding there is no device to build for. The new counts stay stored and the
    // existing band bindings are left as they are.
    if (parameters.isEmpty() || parameters.getFirst() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, noParameter);
    }
    else
    {
        // Releasing comes first, because xclearGraphDSPProxys drops the pointers without giving
        // back their holds.
        xdetachAllDSPProxy();
        xclearGraphDSPParameters();
        xclearGraphDSPProxys();

        for (int t = 0; t < C_typeCount; ++t)
        {
            auto& graph = graphBindings[(size_t) t];

            if (graph == nullptr)
                continue;

            // The slot index in graphBindings is the graph type, and a binding that names another
            // type would be expanded with the wrong limits and kinds.
            if ((int) graph->graphType == t)
                xexpandDSPParameterBasedOnBand (t);
            else
                XLogger::Xlog (XLOG_ERROR, "XControlGraphComponent->xexpandDSPParameterBasedOnBand: Invalid mismatch graphType:" + juce::String ((int) graph->graphType));
        }
    }

    // The message is delivered later, on the message thread, so its listeners find the rebuilt
    // bindings. It is sent even when the rebuild was refused, since the counts may have changed.
    sendChangeMessage();
}

void XControlGraphComponent::xexpandDSPParameterBasedOnBand (int t)
{
    if (t < 0 || t >= C_typeCount)
        return;

    auto* first = parameters.getFirst();

    if (first == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, noParameter);
        return;
    }

    // The type is emptied before its graph binding is checked, so an unbound or mismatched type
    // ends with no bindings instead of those of an earlier setup.
    for (int k = 0; k < C_kindCount; ++k)
    {
        bandBindings[t][k].clear (true);
        definitions[t][k] = nullptr;

        for (auto& value : values[t][k])
        {
            value.raw = 0;
            value.display = value.roundedDisplay = 0.0;
            value.text = {};
        }
    }

    keySets[t].clear();
    xreleaseTypeProxies (t);

    // A first binding of another family is accepted: it still gives the device, and both type
    // numbers become 0.
    auto* own = dynamic_cast<XDSPQueltoParameterID*> (first);
    const int dspType = own != nullptr ? own->XgetDSPType() : 0;
    const int processType = own != nullptr ? own->XgetProcessType() : 0;
    auto& graph = graphBindings[(size_t) t];

    if (graph == nullptr)
        return;

    if ((int) graph->graphType != t)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlGraphComponent->xexpandDSPParameterBasedOnBand: Invalid mismatch graphType:" + juce::String ((int) graph->graphType));
        return;
    }

    // The FIR types address one parameter for every band.
    const bool sharedAux = t == QUELTO_GRAPH_FIR || t == QUELTO_GRAPH_CUSTOM_FIR;

    for (int k = 0; k < C_kindCount; ++k)
    {
        // A kind gets no bindings when the type does not use it, when its parameter number is
        // negative, or when the band count is 0. Its definition then stays null.
        if (! XControlGraphID::C_graphTypeValueParam[t][k] || graph->paramID[k] < 0 || graph->numOfBand == 0)
            continue;

        // Both limits hold: with a type maximum of 16, a count of 10 gives bands 0 to 9 and a
        // count of 20 gives bands 0 to 15.
        for (int b = 0; b < XControlGraphID::C_maxNumOfBand[t] && b < graph->numOfBand; ++b)
        {
            auto* binding = new XDSPQueltoParameterID();
            binding->XsetDevicePhysicalID (first->XgetDevicePhysicalID());
            binding->XsetDeviceProjectPermID (first->XgetDeviceProjectPermID());
            binding->XsetDSPModType (first->XgetDSPModType());
            binding->XsetModulePermID (graph->moduleID);
            binding->XsetModuleDefinitionName (graph->moduleDefinitionName);
            binding->XsetDSPChannelID (255);
            // Band 5 normally gets auxiliary number 5. In the FIR types it gets 0 like its
            // neighbours, so the bindings of a kind are identical and the key set holds their
            // common key once.
            binding->XsetDSPAuxID ((juce::uint8) (sharedAux ? 0 : b));
            binding->XsetDSPParamID ((juce::uint8) (graph->paramID[k] & 0xFF));
            binding->XsetDSPType (dspType);
            binding->XsetProcessType (processType);
            // The keys are made after the setters have run. The parameter key also enters the set
            // by which XcurrentValueUpdatedHandler rejects keys of no interest to this type.
            binding->XregenerateProxyKey();
            keySets[t].insert (binding->XregenerateParamKey());
            bandBindings[t][k].add (binding);
        }

        // The bands of a kind share module name and parameter number, so the definition found for
        // band 0 serves them all.
        if (auto* bandZero = bandBindings[t][k].getFirst())
            definitions[t][k] = definitionOf (*bandZero);
    }
}

//==============================================================================
bool XControlGraphComponent::xremapAllDSPProxy()
{
    // Null leaves the bindings on their own devices and has their modules checked against the
    // project first.
    return xattachBandProxies (nullptr);
}

bool XControlGraphComponent::xremapAllDSPProxyToNewDevice (juce::int64 deviceID, XDeviceGenericParameterID*)
{
    return xattachBandProxies (&deviceID);
}

bool XControlGraphComponent::xattachBandProxies (const juce::int64* newDevice)
{
    // Starting from empty lists keeps a repeated remap from holding the same proxies twice.
    xdetachAllDSPProxy();

    bool available = true;

    for (int t = 0; t < C_typeCount; ++t)
    {
        for (int k = 0; k < C_kindCount; ++k)
        {
            for (auto* binding : bandBindings[t][k])
            {
                // A band of a module the project no longer holds takes no proxy.
                if (binding != nullptr && newDevice == nullptr && ! XbindingStands (*binding))
                {
                    available = false;
                    continue;
                }

                if (binding != nullptr && newDevice != nullptr)
                {
                    // The binding itself moves to the new device, and its keys are made again
                    // before it is handed to xobtainProxy.
                    binding->XsetDevicePhysicalID ((juce::uint64) *newDevice);
                    binding->XregenerateParamKey();
                    binding->XregenerateProxyKey();
                }

                const auto unit = newDevice != nullptr ? *newDevice : (binding != nullptr ? (juce::int64) binding->XgetDevicePhysicalID() : 0);
                auto* proxy = binding != nullptr ? xobtainProxy (unit, binding) : nullptr;

                // This ends the remap at once. Proxies attached so far stay listed until the next
                // detach, and neither the values nor the online status is refreshed.
                if (proxy == nullptr)
                {
                    XLogger::Xlog (XLOG_ERROR, "XControlGraphComponent::xremapAllDSPProxy: Cannot obtain DSP Proxy");
                    return false;
                }

                xholdProxy (proxy);
                bandProxies[t][k].add (proxy);
                // One proxy that is offline or has no valid value makes the whole graph
                // unavailable, but it is attached all the same and can report later.
                available = available && proxy->XgetProxyOnlineStatus() && proxy->XisValueValid();
            }
        }
    }

    // The values are refreshed before the status goes out, so whoever is told that the graph is
    // online finds current values in it.
    XsynchronizeWithProxyDSPValue();
    onlineAvailable = available;
    XnotifyOnlineStatus (available);
    return true;
}

//==============================================================================
// Device and module identities reach the band bindings too.

void XControlGraphComponent::XupdateDSPParameterPhysicalDeviceID (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                                                  juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                                                  juce::HashMap<short, QueltoDSPType>& dspTypes)
{
    XControlBaseComponent::XupdateDSPParameterPhysicalDeviceID (deviceIDs, dspDeviceIDs, genericParameters, dspTypes);

    // A project number of 0 leaves the binding alone. With a map that holds only 3 -> 9001, a
    // binding on device 3 gets 9001 if its module still stands, and one on device 4 gets 0.
    for (auto& type : bandBindings)
        for (auto& list : type)
            for (auto* binding : list)
                if (const auto projectID = (short) binding->XgetDeviceProjectPermID(); projectID != 0)
                    binding->XsetDevicePhysicalID (deviceIDs.contains (projectID) && XbindingStands (*binding) ? (juce::uint64) deviceIDs[projectID] : 0);
}

void XControlGraphComponent::XupdateQueltoDSPParameterDSPDeviceType (QueltoDSPType type)
{
    // The proxy key is made again even when the type was already right. The base version is not
    // called, so the control's own bindings are handled here too.
    auto apply = [type] (XDSPQueltoParameterID& parameter)
    {
        if (parameter.XgetDSPType() != (int) type)
            parameter.XsetDSPType ((int) type);

        parameter.XregenerateProxyKey();
    };

    if (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL)
        for (auto* each : parameters)
            if (auto* own = dynamic_cast<XDSPQueltoParameterID*> (each))
                apply (*own);

    for (auto& kinds : bandBindings)
        for (auto& list : kinds)
            for (auto* binding : list)
                apply (*binding);
}

void XControlGraphComponent::XsetDSPParameterDeviceProjectID (juce::uint16 deviceProjectID)
{
    XControlBaseComponent::XsetDSPParameterDeviceProjectID (deviceProjectID);

    // This sets the project number alone. The physical number follows in
    // XupdateDSPParameterPhysicalDeviceID, which looks it up by this one.
    for (auto& kinds : bandBindings)
        for (auto& list : kinds)
            for (auto* binding : list)
                binding->XsetDeviceProjectPermID (deviceProjectID);
}

void XControlGraphComponent::XsetDSPParameterModuleID (juce::uint16 moduleID)
{
    XControlBaseComponent::XsetDSPParameterModuleID (moduleID);

    for (auto& kinds : bandBindings)
    {
        for (auto& list : kinds)
        {
            for (auto* binding : list)
            {
                binding->XsetModulePermID (moduleID);
                binding->XregenerateProxyKey();
            }
        }
    }

    // The next expansion takes its module from the graph bindings. If they kept the old number, a
    // change of band count would send the bands back to the old module.
    for (auto& graph : graphBindings)
        if (graph != nullptr)
            graph->moduleID = moduleID;
}

void XControlGraphComponent::XforEachReference (const XReferenceVisit& visit)
{
    const auto deviceOf = [this] { auto* first = parameters.getFirst(); return first != nullptr ? first->XgetDeviceProjectPermID() : (juce::uint16) 0; };
    // Read before the base walk, which may re-point the first binding; comparing before and after
    // shows whether the bands need another device.
    const auto deviceBefore = deviceOf();
    XControlBaseComponent::XforEachReference (visit);

    // Only what the walk re-pointed is made again: a look at the bindings changes nothing.
    const auto device = deviceOf();
    bool rebuild = device != deviceBefore;

    for (auto& graph : graphBindings)
    {
        if (graph == nullptr)
            continue;

        XReference reference;
        reference.kind = XReference::Kind::module;
        reference.deviceID = device;
        reference.moduleID = graph->moduleID;
        reference.definitionName = graph->moduleDefinitionName;
        visit (reference);

        // The visitor re-points a module by writing to the reference. If it turns 12 into 15, then
        // 15 is stored and a rebuild follows; changes to the other fields are not taken over.
        if (reference.moduleID != graph->moduleID)
        {
            graph->moduleID = reference.moduleID;
            rebuild = true;
        }
    }

    if (! rebuild)
        return;

    // The rebuild resets the band numbers to 0 and releases the proxies, so it runs once, after
    // the last graph binding has been visited.
    for (int t = 0; t < C_typeCount; ++t)
        if (graphBindings[(size_t) t] != nullptr)
            xexpandDSPParameterBasedOnBand (t);

    XpropagateParentModifiedState (true);
}

void XControlGraphComponent::xnotifyGraphListeners (juce::uint32 graphType)
{
    XcallListenersLastFirst (graphListeners, [this, graphType] (XControlGraphComponentListener& l)
                             { l.XcontrolGraphComponentValueChangedHandler (this, graphType); });
}
