/*
 * Ties a panel control to the device parameters it moves or shows, and keeps the value, display
 * text and tooltip that go with them. The binding type decides which class of parameter ID the
 * control holds and which of three caches is filled, and the first parameter in the list is the
 * usual source of that cache. Adding, cloning or creating a binding therefore sets the binding
 * type first, then puts the parameter and its key in place, and then obtains the cache, which for
 * the definition-based kinds also resets the value to the definition's default. Thread-local
 * scopes let a run of clones reuse one definition lookup or leave the keys to the caller. The
 * remaining methods answer queries, build tooltips, re-aim bindings at other devices and tell
 * listeners about changes.
 */
#include "model/panels/XControlBaseComponent.h"

#include "definitions/XAWDefinitions.h"
#include "definitions/XDSPModuleDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XGenericLookupTables.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "definitions/XParameterDefinition.h"
#include "ids/XControlGraphID.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/project/XProjectContainer.h"
#include "services/XCopyText.h"
#include "services/XLabelText.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XSameClassCast.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

const juce::StringArray XControlBaseComponent::C_emptyStringArray;

XControlBaseComponent::XControlBaseComponent() = default;

// Proxies and the offline module are let go while the parameter IDs still exist; the IDs are
// deleted after that.
XControlBaseComponent::~XControlBaseComponent()
{
    xdetachAllDSPProxy();
    // The qualified name calls this class's own version; any derived part of the object has
    // already been destroyed by now.
    XControlBaseComponent::xdetachOfflineDSPModule();
    rememberedModule = nullptr;
    xdeleteParameters();
    parameterKeys.clear();
}

//==============================================================================
void XControlBaseComponent::XobjectInitialize()
{
    bindingType = QUELTO_CONTROL_DSP;
    xdeleteParameters();
    parameterKeys.clear();

    for (auto& graph : graphBindings)
        graph.reset();

    controlMax = C_unset;
    controlMin = C_unsetMinimum;
    controlStep = C_unset;
    actionValue = -1;
    showUnit = true;
    controlDescription = {};
    nonControllable = onlineDisable = useAux = alwaysOnline = false;
    networkDelay = -1;
    forceSend = false;
    toAllDevices = false;
    allDeviceIDs.clearQuick();
    allDSPTypes.clearQuick();
    dspValue = -1;
    displayRawValue = 0;
    displayValue = roundedDisplayValue = 0.0;
    displayText = {};
    tooltipText = {};
    definitionCache = nullptr;
    thirdPartyCache = nullptr;
    genericCache = nullptr;
    periodicBroadcast = false;
    dataValueMode = QUELTO_CONTROL_ONLINE;
    attachedModule = rememberedModule = nullptr;
    offlineAttached = false;
    proxies.clearQuick();
    onlineAvailable = true;
    subscribed = false;

    XExpandableComponent::XobjectInitialize();

    // Size and paste mask are set after the base class has initialised itself, so that its own
    // defaults cannot overwrite them. The mask is OR-ed in, which keeps the bits the base has set.
    width = 60;
    height = 40;
    pasteTargetMask |= 216u;
}

namespace XControlBaseDetail
{
    /** How many re-addressed-copies scopes live on the thread. */
    thread_local int readdressedCopies = 0;

    /** A parameter ID of the class, copy-constructed from a source of that very class where the
        class can, else made empty and given what the source shares with it. */
    template <typename Kind>
    XDSPParameterID* makeOfKind (const XDSPParameterID& source)
    {
        // The exact type is compared because a dynamic_cast would also accept a class derived from
        // Kind, and the copy would then not be of the class the binding calls for. XcreateCopy may
        // return null, in which case the code below makes the object.
        if (typeid (source) == typeid (Kind))
            if (auto* copy = source.XcreateCopy())
                return copy;

        // Reached for a source of another class too: the result still has the class of the
        // binding, filled with what XcopyFromIDObject takes over from the source.
        auto* made = new Kind();
        made->XcopyFromIDObject (&source);
        return made;
    }
}

// The class of the copy follows this control's binding type, not the class of the source. The
// caller owns the result, and gets null for a binding type that has no parameter class.
XDSPParameterID* XControlBaseComponent::xcopyParameterOfKind (const XDSPParameterID& source) const
{
    using XControlBaseDetail::makeOfKind;

    switch (bindingType)
    {
        case QUELTO_CONTROL_DSP:        return makeOfKind<XDSPQueltoParameterID> (source);
        case QUELTO_CONTROL_3RD_PARTY:  return makeOfKind<XDSP3rdPartyParameterID> (source);
        case QUELTO_CONTROL_GENERIC:
        case QUELTO_CONTROL_LUA_DRIVER: return makeOfKind<XDSPGenericParameterID> (source);
        case QUELTO_CONTROL_BRIMCASTEL: return makeOfKind<XDSPBrimcastelParameterID> (source);
        default:                        return nullptr;
    }
}

// Copies the settings, then replaces the target's parameters and graph bindings with new objects,
// so the two controls share none of them. The target must be of the same class as this one; if it
// is not, only the base class part has been copied when the error is logged.
void XControlBaseComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XExpandableComponent::XobjectClone (target, deep);

    auto* copy = XsameClassCast (target, *this);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent::XobjectClone: Invalid object type!");
        return;
    }

    // A control cloned onto itself must stop here, because the target's parameters are deleted
    // further down before the source's are read.
    if (copy == this)
        return;

    copy->periodicBroadcast = periodicBroadcast;
    // The binding type has to reach the target before its parameters do, since
    // xobtainDSPParameterCache on the target picks the cache by it.
    copy->bindingType = bindingType;
    copy->onlineDisable = onlineDisable;
    copy->showUnit = showUnit;
    copy->controlMax = controlMax;
    copy->controlMin = controlMin;
    copy->controlStep = controlStep;
    copy->actionValue = actionValue;
    XcopyText (copy->controlDescription, controlDescription);
    copy->dspValue = dspValue;
    copy->nonControllable = nonControllable;
    copy->offlineAttached = offlineAttached;
    copy->forceSend = forceSend;
    copy->networkDelay = networkDelay;
    copy->toAllDevices = toAllDevices;
    // Mostly empty in both: an array assignment builds and swaps a copy even then.
    if (! allDeviceIDs.isEmpty() || ! copy->allDeviceIDs.isEmpty())
        copy->allDeviceIDs = allDeviceIDs;

    if (! allDSPTypes.isEmpty() || ! copy->allDSPTypes.isEmpty())
        copy->allDSPTypes = allDSPTypes;

    copy->useAux = useAux;
    copy->alwaysOnline = alwaysOnline;
    XcopyText (copy->tooltipText, tooltipText);

    // A target that was in use before gives up its old parameters and their keys here, so no
    // binding of its former life remains.
    copy->xdeleteParameters();
    copy->parameterKeys.clear();
    // Inside a re-addressed-copies scope the new parameters keep the keys they were copied with
    // and the target's key set stays empty; the caller has to make the keys after changing the
    // addresses.
    const bool keysLeftToCaller = XControlBaseDetail::readdressedCopies > 0;

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* source = parameters[i];

        if (source == nullptr)
            continue;

        // The pointer owns the new parameter until the target's list takes it over, so the early
        // return below leaks nothing.
        std::unique_ptr<XDSPParameterID> parameter (xcopyParameterOfKind (*source));

        // The result depends on the binding type alone, so this happens at the first parameter or
        // not at all. The target is then left without parameters and with the graph bindings it
        // already had.
        if (parameter == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent::XobjectClone: Invalid Control Type");
            return;
        }

        auto* added = copy->parameters.add (parameter.release());

        if (! keysLeftToCaller)
        {
            added->XregenerateProxyKey();
            copy->parameterKeys.insert (added->XregenerateParamKey());
        }

        // One cache serves the whole control, so only the first binding is looked up. For a DSP or
        // Brimcastel binding with a known definition this replaces the dspValue copied above with
        // the definition's default.
        if (i == 0)
            copy->xobtainDSPParameterCache (added);
    }

    // Most controls have none, and a fresh copy has none to drop: one look at all the slots of
    // both, their pointers joined without a test and a branch per slot.
    std::uintptr_t boundBits = 0;

    for (size_t slot = 0; slot < graphBindings.size(); ++slot)
        boundBits |= reinterpret_cast<std::uintptr_t> (graphBindings[slot].get()) | reinterpret_cast<std::uintptr_t> (copy->graphBindings[slot].get());

    // False only when both controls have every slot empty, and then there is nothing to copy and
    // nothing to clear.
    const bool anyGraph = boundBits != 0;

    for (size_t slot = 0; anyGraph && slot < graphBindings.size(); ++slot)
    {
        if (graphBindings[slot] == nullptr)
        {
            // Without this, a target that had a graph in the slot would keep it although the
            // source has none.
            copy->graphBindings[slot].reset();
            continue;
        }

        auto graph = std::make_unique<XControlGraphID>();
        const auto& source = *graphBindings[slot];
        graph->graphType = source.graphType;
        graph->moduleID = source.moduleID;
        graph->moduleDefinitionName = source.moduleDefinitionName;
        std::copy (std::begin (source.paramID), std::end (source.paramID), std::begin (graph->paramID));
        graph->numOfBand = source.numOfBand;
        copy->graphBindings[slot] = std::move (graph);
    }
}

//==============================================================================
void XControlBaseComponent::xdeleteParameters()
{
    // Both caches point at objects in the parameter list and must be cleared before those are
    // deleted. definitionCache points at a definition from the library, so it is left alone. The
    // key set is left as well; callers that empty the list clear it themselves.
    thirdPartyCache = nullptr;
    genericCache = nullptr;
    parameters.clear (true);
}

// Takes ownership of the parameter. Unlike XaddDSPParameter it neither refreshes the cache nor
// reports a modification, so the caller does what it needs of the two.
void XControlBaseComponent::xappendParameter (XDSPParameterID* parameter)
{
    parameterKeys.insert (parameter->XgenerateParamKey());
    parameters.add (parameter);
}

// Looks only at the cache that belongs to the current binding type.
bool XControlBaseComponent::xhasRecord() const noexcept
{
    switch (bindingType)
    {
        case QUELTO_CONTROL_DSP:
        case QUELTO_CONTROL_BRIMCASTEL: return definitionCache != nullptr;
        case QUELTO_CONTROL_3RD_PARTY:  return thirdPartyCache != nullptr;
        case QUELTO_CONTROL_GENERIC:
        case QUELTO_CONTROL_LUA_DRIVER: return genericCache != nullptr;
        default:                        return false;
    }
}

XProjectContainer* XControlBaseComponent::xgetProject() const
{
    // XgetContainerProject cannot be called on a const object, hence the cast. The result is null
    // when the control is not inside an XProjectContainer.
    return dynamic_cast<XProjectContainer*> (const_cast<XControlBaseComponent*> (this)->XgetContainerProject());
}

//==============================================================================
// The parameter caches.

namespace XControlBaseDetail
{
    /** What the live shared-definition scopes of a thread remember. */
    struct SharedDefinitions
    {
        // Counts nested scopes. Nothing is remembered or reused while it is zero.
        int depth = 0;

        // The last own-family definition looked up, by module name and parameter number.
        bool lookedUp = false;
        juce::String moduleName;
        int parameterNumber = 0;
        // Null can be a remembered answer as well: lookedUp tells a lookup that found nothing from
        // one that was not made, so a missing definition is not searched for again.
        XParameterDefinition* definition = nullptr;

        // The display forms of the last default shown, of that definition and unit choice.
        const XParameterDefinition* shownDefinition = nullptr;
        // Part of the match because displayText contains the unit or not, depending on it.
        bool shownWithUnit = false;
        int displayRawValue = 0;
        double displayValue = 0.0, roundedDisplayValue = 0.0;
        juce::String displayText;
    };

    // Each thread has its own copy, so no lock is needed, but a scope must end on the thread where
    // it began.
    thread_local SharedDefinitions shared;

    /** The parameter definition an own-family binding names, or null. */
    XParameterDefinition* findDefinition (XDSPParameterID& parameter)
    {
        const auto& name = parameter.XgetModuleDefinitionName();
        const int number = (int) parameter.XgetDSPParamID();

        // A copy's parameter shares its template's name text: the same text object is the same name.
        if (shared.depth > 0 && shared.lookedUp && shared.parameterNumber == number
            && (shared.moduleName.getCharPointer() == name.getCharPointer() || shared.moduleName == name))
            return shared.definition;

        // A name that leads to no definition, or to one of another class, ends as null here rather
        // than as an error.
        auto* module = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition (name));
        auto* definition = module != nullptr ? module->XgetParameterDefinition (number) : nullptr;

        // Outside a scope nothing is kept, since no scope would end later to drop the pointer.
        if (shared.depth > 0)
        {
            shared.lookedUp = true;
            shared.moduleName = name;
            shared.parameterNumber = number;
            shared.definition = definition;
        }

        return definition;
    }
}

XControlBaseComponent::XSharedDefinitionScope::XSharedDefinitionScope()
{
    ++XControlBaseDetail::shared.depth;
}

// Only the end of the outermost scope forgets the remembered data. It holds plain pointers to
// definitions, so the definitions must stay alive for as long as a scope does.
XControlBaseComponent::XSharedDefinitionScope::~XSharedDefinitionScope()
{
    if (--XControlBaseDetail::shared.depth == 0)
        XControlBaseDetail::shared = {};
}

// A count and not a flag, so that the end of an inner scope does not switch key making back on
// while an outer one is still alive.
XControlBaseComponent::XReaddressedCopiesScope::XReaddressedCopiesScope()
{
    ++XControlBaseDetail::readdressedCopies;
}

XControlBaseComponent::XReaddressedCopiesScope::~XReaddressedCopiesScope()
{
    --XControlBaseDetail::readdressedCopies;
}

// Fills the one cache that fits the binding type. The return value is a definition for the
// definition-based kinds only: third-party, generic and Lua driver bindings return null even on
// success, so use xhasRecord to tell whether a record was found.
XParameterDefinition* XControlBaseComponent::xobtainDSPParameterCache (XDSPParameterID* parameter)
{
    // All three are cleared first, so that no pointer from an earlier binding type or parameter
    // survives and at most one is set afterwards.
    definitionCache = nullptr;
    thirdPartyCache = nullptr;
    genericCache = nullptr;

    if (parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->xobtainDSPParameterCache: Error obtaining parameter definition");
        return nullptr;
    }

    switch (bindingType)
    {
        case QUELTO_CONTROL_3RD_PARTY:
        case QUELTO_CONTROL_GENERIC:
        case QUELTO_CONTROL_LUA_DRIVER:
        {
            if (bindingType == QUELTO_CONTROL_3RD_PARTY)
                thirdPartyCache = dynamic_cast<XDSP3rdPartyParameterID*> (parameter);
            else
                genericCache = dynamic_cast<XDSPGenericParameterID*> (parameter);

            // The casts above give null when the parameter's class does not match the binding
            // type.
            if (! xhasRecord())
            {
                XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->xobtainDSPParameterCache: Error obtaining 3rd party parameter cache");
                return nullptr;
            }

            // These keep the integer the view moves and derive the device value from it.
            xsetFromDisplayRaw (displayRawValue);
            return nullptr;
        }

        case QUELTO_CONTROL_BRIMCASTEL:
        {
            // Brimcastel definitions are looked up by the parameter's description name, while the
            // default case below looks them up by number.
            auto* module = dynamic_cast<XAWDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition (parameter->XgetModuleDefinitionName()));
            auto* definition = (module != nullptr && dynamic_cast<XDSPBrimcastelParameterID*> (parameter) != nullptr)
                                   ? module->XgetParameterDefinition (parameter->XgetParameterDescriptionName())
                                   : nullptr;

            if (definition == nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->xobtainDSPParameterCache: Error obtaining Brimcastel parameter cache");
                return nullptr;
            }

            definitionCache = definition;
            break;
        }

        default:
        {
            // Taken from the parameter before the lookup, so the flag is up to date even when no
            // definition is found.
            periodicBroadcast = parameter->XisPeriodicBroadcastFromNetwork();

            // Without a definition the control keeps its present value and display text.
            if ((definitionCache = XControlBaseDetail::findDefinition (*parameter)) == nullptr)
                return nullptr;

            break;
        }
    }

    // Only the definition-based kinds get here. Each successful lookup thus puts the control back
    // to its default value.
    xresetToDefinitionDefault();
    return definitionCache;
}

// Sets the raw value and all its display forms together, so that they agree. Within a
// shared-definition scope the forms are worked out once and then reused for each following control
// with the same definition and unit choice.
void XControlBaseComponent::xresetToDefinitionDefault()
{
    if (definitionCache == nullptr)
        return;

    dspValue = definitionCache->defaultValue;
    auto& shared = XControlBaseDetail::shared;

    if (shared.depth > 0 && shared.shownDefinition == definitionCache && shared.shownWithUnit == showUnit)
    {
        displayRawValue = shared.displayRawValue;
        displayValue = shared.displayValue;
        roundedDisplayValue = shared.roundedDisplayValue;
        XcopyText (displayText, shared.displayText);
        return;
    }

    // Raw values are integers scaled by the precision: a default of 125 with precision 1 gives 125
    // / 10 = 12.5 as displayValue.
    const auto raw = (int) dspValue;
    displayRawValue = raw;
    displayValue = raw / std::pow (10.0, (double) definitionCache->precision);
    roundedDisplayValue = definitionCache->XconvertDSPtoDoubleDisplayValueWithCorrectDecimal (raw);
    displayText = definitionCache->XconvertRawValueToDisplayString (raw) + (showUnit ? definitionCache->unit : juce::String());

    if (shared.depth > 0)
    {
        shared.shownDefinition = definitionCache;
        shared.shownWithUnit = showUnit;
        shared.displayRawValue = displayRawValue;
        shared.displayValue = displayValue;
        shared.roundedDisplayValue = roundedDisplayValue;
        shared.displayText = displayText;
    }
}

// Works from the first binding only. When it finds a definition, it also resets the control's
// value to the default, so it is more than a refresh of pointers.
void XControlBaseComponent::XupdateDSPParameterCache()
{
    if (parameters.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent::XupdateDSPParameterCache: Parameter ID not found");
        return;
    }

    xobtainDSPParameterCache (parameters.getFirst());
}

//==============================================================================
// Adding and removing bindings.

bool XControlBaseComponent::XaddDSPParameter (XDSPParameterID* parameter)
{
    // On false the control has not taken the parameter and the caller still owns it; on true the
    // list owns it.
    if (parameter == nullptr || (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL))
        return false;

    parameterKeys.insert (parameter->XregenerateParamKey());
    parameters.add (parameter);
    // Adding a second or later binding also goes through this, so the cache is obtained again from
    // the first binding and the value returns to its default.
    XupdateDSPParameterCache();
    XpropagateParentModifiedState (true);
    return true;
}

// Deletes the parameter on success, so the caller's pointer is dead once this returns true. A
// parameter that is not in this control's list is refused.
bool XControlBaseComponent::XremoveDSPParameter (XDSPParameterID* parameter)
{
    // The range test relies on the numeric order of the binding constants, with third-party
    // bindings ruled out separately.
    if (parameter == nullptr || ! parameters.contains (parameter) || bindingType == QUELTO_CONTROL_3RD_PARTY
        || bindingType < QUELTO_CONTROL_DSP || bindingType > QUELTO_CONTROL_BRIMCASTEL)
        return false;

    // The key is read now because the parameter no longer exists when the key set is checked.
    const auto key = parameter->XregenerateParamKey();

    if (thirdPartyCache == parameter)
        thirdPartyCache = nullptr;

    if (genericCache == parameter)
        genericCache = nullptr;

    parameters.removeObject (parameter, true);

    // The key leaves the set only when no binding left uses it: another binding of the same
    // parameter (of another device, say) still hears the module's changes.
    if (std::none_of (parameters.begin(), parameters.end(), [key] (XDSPParameterID* other) { return other != nullptr && other->XgenerateParamKey() == key; }))
        parameterKeys.erase (key);

    XpropagateParentModifiedState (true);
    return true;
}

// Proxies and modules are detached before the parameters are deleted. The binding type is kept, so
// a DSP or Brimcastel control can be given new parameters with XaddDSPParameter straight away.
void XControlBaseComponent::XclearAllDSPControlParameters()
{
    xdetachAllDSPProxy();
    xdetachOfflineDSPModule();
    rememberedModule = nullptr;
    xdeleteParameters();
    parameterKeys.clear();
    toAllDevices = false;
    allDeviceIDs.clearQuick();
    allDSPTypes.clearQuick();
    XpropagateParentModifiedState (true);
}

void XControlBaseComponent::XcreateInitialGenericControlParameter()
{
    // Set first, as xobtainDSPParameterCache chooses the generic cache by it.
    bindingType = QUELTO_CONTROL_GENERIC;
    auto* parameter = new XDSPGenericParameterID();
    parameter->XregenerateProxyKey();
    xappendParameter (parameter);
    xobtainDSPParameterCache (parameter);
}

void XControlBaseComponent::XcreateInitialLuaDriverControlParameter()
{
    bindingType = QUELTO_CONTROL_LUA_DRIVER;
    auto* parameter = new XDSPGenericParameterID();
    XLuaDeviceDriverDefinition::XinitializeLuaDriverParameterIDData (parameter);
    parameter->XregenerateProxyKey();
    xappendParameter (parameter);
    xobtainDSPParameterCache (parameter);
    // Comes last because it reads the parameter back from the list and copies the control's limits
    // into it.
    xupdateLuaControlParameterMaxMinFromUI();
}

void XControlBaseComponent::xupdateLuaControlParameterMaxMinFromUI()
{
    auto* parameter = dynamic_cast<XDSPGenericParameterID*> (parameters.getFirst());

    if (bindingType != QUELTO_CONTROL_LUA_DRIVER || parameter == nullptr)
        return;

    bool changed = false;

    // Each limit is taken over only if the minimum stays at or below the maximum. With 0 to 100 in
    // the parameter and 200 to 300 in the control, the maximum moves to 300 first, after which 200
    // is accepted as the minimum.
    if (parameter->DSP_MAX != controlMax && parameter->DSP_MIN <= controlMax)
    {
        parameter->DSP_MAX = controlMax;
        changed = true;
    }

    if (parameter->DSP_MIN != controlMin && controlMin <= parameter->DSP_MAX)
    {
        parameter->DSP_MIN = controlMin;
        changed = true;
    }

    if (changed)
        XpropagateParentModifiedState (true);
}

//==============================================================================
// Queries.

juce::String XControlBaseComponent::XgetFirstControlParamDescriptionName()
{
    // The label is the answer whenever nothing better can be built: no parameter, no project, or a
    // binding type without a branch below, such as Brimcastel.
    auto text = XLabelText::XgetLabel (60);
    auto* first = parameters.getFirst();
    auto* project = xgetProject();

    if (first == nullptr)
        return text;

    if (bindingType == QUELTO_CONTROL_DSP)
    {
        if (auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (first); parameter != nullptr && project != nullptr)
        {
            // Channel and aux are stored from 0 and shown from 1, so channel 0 with aux 1 reads
            // "Ch: 1 Aux: 2".
            const auto device = parameter->XgetDeviceProjectPermID();
            const auto module = parameter->XgetModulePermID();
            text = project->XgetChildComponentName (device) + "\n" + project->XgetProjectDeviceModuleName (device, module)
                 + "\nCh: " + juce::String ((int) parameter->XgetDSPChannelID() + 1) + " Aux: " + juce::String ((int) parameter->XgetDSPAuxID() + 1)
                 + " - " + project->XgetProjectDeviceModuleParamName (device, module, parameter->XgetDSPParamID());
        }
    }
    else if (bindingType == QUELTO_CONTROL_3RD_PARTY)
    {
        if (auto* parameter = dynamic_cast<XDSP3rdPartyParameterID*> (first))
            text = parameter->XgetParameterDescriptionName();
    }
    else if (bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER)
    {
        if (auto* parameter = dynamic_cast<XDSPGenericParameterID*> (first); parameter != nullptr && project != nullptr)
        {
            const auto device = parameter->XgetDeviceProjectPermID();
            // A device ID of 0 gets the label instead of a lookup in the project.
            text = (device == 0 ? XLabelText::XgetLabel (60) : project->XgetChildComponentName (device))
                 + "\n" + parameter->XgetParameterDescriptionName();
        }
    }

    return text;
}

// Adds to the caller's array without duplicates, so one array can be passed through many controls.
void XControlBaseComponent::XdetermineGenericProtocol (juce::Array<QueltoObjectID>& protocolIDs)
{
    if (bindingType == QUELTO_CONTROL_GENERIC && genericCache != nullptr)
        protocolIDs.addIfNotAlreadyThere (genericCache->PROTOCOL);
}

void XControlBaseComponent::XdetermineLuaDriverProtocol (juce::Array<QueltoObjectID>& driverIDs)
{
    // PROTOCOL holds a driver ID in a Lua driver binding and a protocol ID in a generic one. The
    // binding type test keeps the two sorts of ID out of each other's lists.
    if (bindingType == QUELTO_CONTROL_LUA_DRIVER && genericCache != nullptr)
        driverIDs.addIfNotAlreadyThere (genericCache->PROTOCOL);
}

QueltoDSPType XControlBaseComponent::XgetDSPDeviceType()
{
    if (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL)
        if (auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (parameters.getFirst()))
            return (QueltoDSPType) parameter->XgetDSPType();

    // Also the answer when the control has a matching binding type but no parameter yet.
    return (QueltoDSPType) 3;
}

XComponent* XControlBaseComponent::XgetDSPComponentProjectObject()
{
    // An attached module counts only in offline mode.
    if ((bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL) || dataValueMode != QUELTO_CONTROL_OFFLINE
        || attachedModule == nullptr)
        return nullptr;

    return attachedModule->XgetContainerProject();
}

// Presets run from 0 to 199. One bound parameter stored in the preset is enough for true; the
// others need not be in it.
bool XControlBaseComponent::XhasPresetDefined (juce::uint16 preset)
{
    if ((bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL) || dataValueMode != QUELTO_CONTROL_OFFLINE
        || attachedModule == nullptr || preset > 199)
        return false;

    auto* stored = attachedModule->XgetPreset (preset);

    if (stored == nullptr)
        return false;

    for (auto* parameter : parameters)
        if (parameter != nullptr && stored->XhasKey ((juce::int32) parameter->XgenerateParamKey()))
            return true;

    return false;
}

namespace XControlBaseDetail
{
    /** The attached DSP module and the one bound parameter the 3rd-party offers concern, when
        the control is an offline control of kind 1 or 5 with exactly one binding. */
    XDSPModuleComponent* offerModule (XControlBaseComponent& control)
    {
        // The test of the single parameter for null is what lets the callers use parameters[0]
        // unchecked once they have a module.
        if ((control.bindingType != QUELTO_CONTROL_DSP && control.bindingType != QUELTO_CONTROL_BRIMCASTEL)
            || control.dataValueMode != QUELTO_CONTROL_OFFLINE || control.parameters.size() != 1 || control.parameters[0] == nullptr)
            return nullptr;

        return dynamic_cast<XDSPModuleComponent*> (control.attachedModule);
    }
}

bool XControlBaseComponent::Xhas3rdPartyConfigDefined()
{
    auto* module = XControlBaseDetail::offerModule (*this);
    return module != nullptr && module->thirdPartyList != nullptr
        && module->thirdPartyList->XfindConfig ((juce::int32) parameters[0]->XgenerateParamKey()) != nullptr;
}

bool XControlBaseComponent::Xget3rdPartyConfigName (juce::String& name)
{
    auto* module = XControlBaseDetail::offerModule (*this);
    auto* config = (module != nullptr && module->thirdPartyList != nullptr)
                       ? module->thirdPartyList->XfindConfig ((juce::int32) parameters[0]->XgenerateParamKey())
                       : nullptr;
    // The name is emptied when there is no configuration, so the caller never keeps an old one.
    name = config != nullptr ? config->name : juce::String();
    return config != nullptr;
}

bool XControlBaseComponent::Xremove3rdPartyConfigRequest()
{
    auto* module = XControlBaseDetail::offerModule (*this);
    // Nothing is removed here: the request goes out through the module, and the answer to it is
    // returned.
    return module != nullptr
        && module->XpropagateParentRemove3rdPartyControlConfigRequest ((int) parameters[0]->XgenerateParamKey(), 0, module->componentID);
}

juce::uint8 XControlBaseComponent::Xget3rdPartyConfigDataType()
{
    if (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL)
        return 0;

    // Only XDSPParameterDefinition carries this type, so a definition of another class gives 0, as
    // does a missing one.
    auto* definition = dynamic_cast<XDSPParameterDefinition*> (definitionCache);
    return definition != nullptr ? definition->thirdPartyType : (juce::uint8) 0;
}

juce::String XControlBaseComponent::Xget3rdPartyVarnelControlTargetString()
{
    if (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL)
        return {};

    auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (parameters.getFirst());
    return parameter != nullptr ? parameter->XgetControlString() : juce::String();
}

juce::String XControlBaseComponent::Xget3rdPartyVarnelControlPrecision()
{
    if ((bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL)
        || dynamic_cast<XDSPQueltoParameterID*> (parameters.getFirst()) == nullptr)
        return {};

    static const char* const texts[] = { "No decimal (value x 1)", "1 decimal place (value x 10)", "2 decimal places (value x 100)",
                                         "3 decimal places (value x 1000)", "4 decimal places (value x 10000)" };
    // The precision is the index into the texts: 2 picks "2 decimal places (value x 100)". A
    // missing definition counts as 0, and a precision above 4 gives an empty text.
    const int precision = definitionCache != nullptr ? definitionCache->precision : 0;
    return precision <= 4 ? juce::String (texts[precision]) : juce::String();
}

namespace XControlBaseDetail
{
    /** The control's only bound parameter, when it is one of our own DSP families'. */
    XDSPQueltoParameterID* onlyQueltoParameter (const XControlBaseComponent& control)
    {
        return control.parameters.size() == 1 ? dynamic_cast<XDSPQueltoParameterID*> (control.parameters[0]) : nullptr;
    }

    /** The one bound parameter a tooltip is built from, when the control still wants one. */
    XDSPQueltoParameterID* toolTipParameter (const XControlBaseComponent& control)
    {
        // A control that already has a tooltip wants no new one, so a text once set is not
        // overwritten by xupdateToolTips.
        if (control.tooltipText.isNotEmpty() || (control.bindingType != QUELTO_CONTROL_DSP && control.bindingType != QUELTO_CONTROL_BRIMCASTEL))
            return nullptr;

        return onlyQueltoParameter (control);
    }
}

void XControlBaseComponent::xupdateToolTips()
{
    // The walk up to the project last: most controls already hold their tooltip, which is kept once made.
    if (XControlBaseDetail::toolTipParameter (*this) != nullptr)
        xupdateToolTips (xgetProject());
}

// For callers that already have the project and can spare the walk up to it. The condition is
// tested again here because this version can be called on its own.
void XControlBaseComponent::xupdateToolTips (XProjectContainer* project)
{
    if (project != nullptr && XControlBaseDetail::toolTipParameter (*this) != nullptr)
        xremakeToolTips (xtoolTipParameterName (*project));
}

// Gives an empty name unless the control has exactly one parameter of our own DSP families.
juce::String XControlBaseComponent::xtoolTipParameterName (XProjectContainer& project) const
{
    auto* parameter = XControlBaseDetail::onlyQueltoParameter (*this);

    return parameter != nullptr ? project.XgetProjectDeviceModuleParamName (parameter->XgetDeviceProjectPermID(), parameter->XgetModulePermID(),
                                                                           parameter->XgetDSPParamID())
                                : juce::String();
}

void XControlBaseComponent::xremakeToolTips (const juce::String& name)
{
    // Must come before the call below, which returns null while a text is present. A control that
    // no longer qualifies is thereby left with an empty tooltip.
    tooltipText = {};
    auto* parameter = XControlBaseDetail::toolTipParameter (*this);

    if (parameter == nullptr)
        return;

    const int channel = parameter->XgetDSPChannelID();
    const int aux = parameter->XgetDSPAuxID();

    // A channel or aux of 255 is left out of the text. With useAux, channel 0 and aux 2 give "In 1
    // Out 3" and the name; without useAux, channel 0 gives "Ch 1". With channel 255, aux 4 gives
    // "Band 5", but only for a control that is per frequency or per output.
    if (useAux && channel != 255 && aux != 255)
        tooltipText = "In " + juce::String (channel + 1) + " Out " + juce::String (aux + 1) + " " + name;
    else if (channel != 255)
        tooltipText = "Ch " + juce::String (channel + 1) + " " + name;
    else if (aux == 255 || ! (perFrequency || perOutput))
        tooltipText = name;
    else
        tooltipText = "Band " + juce::String (aux + 1) + " " + name;
}

//==============================================================================
// Compile-time operations.

void XControlBaseComponent::XreMapLuaDriver (QueltoObjectID driverID)
{
    auto* parameter = dynamic_cast<XDSPGenericParameterID*> (parameters.getFirst());

    // The first parameter decides for the whole control, and other binding types are left
    // untouched. A generic control becomes a Lua driver control here.
    if (parameter == nullptr || (bindingType != QUELTO_CONTROL_GENERIC && bindingType != QUELTO_CONTROL_LUA_DRIVER))
        return;

    bindingType = QUELTO_CONTROL_LUA_DRIVER;

    for (auto* each : parameters)
        if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (each))
            generic->PROTOCOL = driverID;
}

void XControlBaseComponent::XupdateVarnelControlObjectTargetDeviceID (juce::uint16 componentID, juce::uint64 deviceID)
{
    if (bindingType != QUELTO_CONTROL_DSP)
        return;

    // Bindings are picked one by one by their DSP type, so those to other types of device keep
    // their target. Project ID and physical ID are set together so that both name the same device.
    for (auto* each : parameters)
    {
        auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (each);

        if (parameter != nullptr && (parameter->XgetDSPType() == QUELTO_DSP_VARNEL || parameter->XgetDSPType() == QUELTO_DSP_BRIMCASTEL))
        {
            parameter->XsetDeviceProjectPermID (componentID);
            parameter->XsetDevicePhysicalID (deviceID);
        }
    }
}

//==============================================================================
void XControlBaseComponent::XnotifyOnlineStatus (bool enabled)
{
    // The state is only passed on to the listeners; the control does not store it here.
    XcallListenersLastFirst (controlListeners, [this, enabled] (XControlComponentListener& l)
                             { l.XcontrolComponentOnlineStatusChangedHandler (this, enabled); });
}

void XControlBaseComponent::XnotifyValueChanged()
{
    // The call carries no value; listeners get the control and read from it, so its fields must be
    // up to date before this is called.
    XcallListenersLastFirst (controlListeners, [this] (XControlComponentListener& l) { l.XcontrolComponentValueChangedHandler (this); });
}

// Narrows the control's own limits by those of the definition: 0 to 100 on the control and -50 to
// 60 in the definition give 0 to 60. Without a definition, or for other binding types, the
// control's own settings are returned as they are.
void XControlBaseComponent::XgetEffectiveRange (int& lowest, int& highest, int& step) const
{
    lowest = controlMin;
    highest = controlMax;
    step = controlStep;

    if (definitionCache == nullptr || (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL))
        return;

    lowest = juce::jmax (controlMin, definitionCache->rawMinimum);
    highest = juce::jmin (controlMax, definitionCache->rawMaximum);
    // The coarser step wins, so 5 on the control and 2 in the definition give 5. C_unset is tested
    // apart, since it is a mark and must not be compared as if it were a step.
    step = controlStep == C_unset ? definitionCache->rawStep : juce::jmax (controlStep, definitionCache->rawStep);
}

int XControlBaseComponent::XgetLowestActionValue() const
{
    // The same lower limit as in XgetEffectiveRange, here decided by the presence of a definition
    // alone.
    return definitionCache != nullptr ? juce::jmax (controlMin, definitionCache->rawMinimum) : controlMin;
}
