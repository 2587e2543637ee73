/*
 * Manages the parameters a module offers to 3rd-party control, from offering and withdrawing to
 * undo and the device-wide listing. The module's list owns the offers, while the register of names
 * and the running total come from the caller and must change together with it. That is why each
 * change here updates list, names and total as one step and then marks the parent modified. For an
 * undo only keys and names are kept, and the offers are made anew through the parent.
 */
#include "model/dsp/XDSPModuleComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "ids/XUniqueName.h"
#include "model/project/XProjectReferences.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"

bool XDSPModuleComponent::Xset3rdPartyConfig (juce::int32 key, const juce::String& offerName, XUniqueName& names, juce::uint32& total)
{
    // The list is created at the first request, even one refused below, so a list that exists may
    // still hold no offers.
    if (thirdPartyList == nullptr)
        thirdPartyList = XDSP3rdPartyControlList::XcreateList (this, dspType);

    if (auto* existing = thirdPartyList->XfindConfig (key))
    {
        if (existing->name != offerName)
        {
            // The name is tested before the old one is released, so a refused rename leaves both
            // the register and the offer as they were. A rename does not change the total and is
            // allowed at the limit.
            if (names.XisNameUsedByAnother (offerName, existing->name))
                return false;

            names.XreleaseName (existing->name);
            names.XaddName (offerName);
            existing->name = offerName;
        }
    }
    else
    {
        if (names.XisNameUsed (offerName) || total >= thirdPartyList->maxConfig)
            return false;

        auto config = std::make_unique<XDSP3rdPartyConfigData>();
        // The key packs four bytes, highest first: 0x01020304 gives module type 1, channel 2, aux
        // 3 and parameter 4.
        config->description.dspModType = (juce::uint8) ((juce::uint32) key >> 24);
        config->description.dspChannelID = (juce::uint8) ((juce::uint32) key >> 16);
        config->description.dspAuxID = (juce::uint8) ((juce::uint32) key >> 8);
        config->description.dspParamID = (juce::uint8) key;
        config->name = offerName;

        // The name is registered and counted only once the list has taken the offer, so a failure
        // here leaves both untouched.
        if (! thirdPartyList->xaddConfig (std::move (config)))
            return false;

        names.XaddName (offerName);
        ++total;
    }

    XpropagateParentModifiedState (true);
    return true;
}

bool XDSPModuleComponent::Xremove3rdPartyConfig (juce::int32 key, XUniqueName& names, juce::uint32& total)
{
    if (thirdPartyList == nullptr)
        return false;

    // The key -1 has all four bytes at 255 and is reserved for withdrawing everything, so it
    // cannot address a single offer here.
    if (key == -1)
    {
        for (auto& [k, config] : thirdPartyList->configs)
        {
            if (config != nullptr)
                names.XreleaseName (config->name);

            // The total is unsigned: without the test, a step below 0 would wrap to 4294967295 and
            // block every new offer.
            if (total > 0)
                --total;
        }

        thirdPartyList->configs.clear();
        XpropagateParentModifiedState (true);
        return true;
    }

    auto* config = thirdPartyList->XfindConfig (key);

    if (config == nullptr)
        return false;

    // The name is copied first, because the offer may not outlive its removal from the list.
    const auto releasedName = config->name;

    if (! thirdPartyList->xremoveConfig (key))
        return false;

    names.XreleaseName (releasedName);

    if (total > 0)
        --total;

    XpropagateParentModifiedState (true);
    return true;
}

void XDSPModuleComponent::XholdThirdPartyOffersForUndo()
{
    // Clearing first makes a second hold replace the earlier one instead of adding to it. The
    // offers themselves stay in the list.
    heldThirdPartyOffers.clear();

    if (thirdPartyList != nullptr)
        for (auto& [key, config] : thirdPartyList->configs)
            if (config != nullptr)
                heldThirdPartyOffers.emplace_back (key, config->name);
}

void XDSPModuleComponent::XrejoinAfterUndo (juce::StringArray& notRestored)
{
    // The held offers are moved out before the loop, so they are restored at most once.
    XCompilableComponent::XrejoinAfterUndo (notRestored);

    // Offered again through the device, as the configuration dialog offers them: its register
    // of names and its count take them back.
    for (auto& [key, offerName] : std::exchange (heldThirdPartyOffers, {}))
    {
        // The request gets a copy, which keeps the original name intact for the message. A refused
        // offer is reported and the loop goes on with the next.
        auto text = offerName;

        if (! XpropagateParentSet3rdPartyControlConfigRequest (key, 0, componentID, text))
            notRestored.add (XLiteral::XformatLiteral (XMessageRow::undoThirdPartyNameTaken, { offerName, name }));
    }
}

void XDSPModuleComponent::XfillModule3rdPartyControlConfigList (juce::Array<XDSP3rdPartyConfigData*>& list, int& counter,
                                                                 juce::uint16 deviceID, const juce::String& deviceName)
{
    if (thirdPartyList == nullptr)
        return;

    auto* dsp = XgetDSPModuleDefinition();

    for (auto& [key, config] : thirdPartyList->configs)
    {
        if (config == nullptr)
            continue;

        // Number and channel state are set anew at each gathering, as either may have changed
        // since. With the counter at 5 on entry, the first offer gets 6.
        config->sequenceNo = (juce::uint32) ++counter;
        config->channelGone = ! XProjectReferences::XmoduleHasChannel (*this, config->description.dspChannelID);

        // The details below are filled in once and kept, so a later gathering does not pick up a
        // new module or device name for an offer already filled.
        if (! config->filled)
        {
            config->filled = true;
            config->deviceName = deviceName;
            config->moduleName = name;
            config->deviceID = deviceID;
            config->moduleID = componentID;
            config->channel = config->description.dspChannelID;
            config->isModuleType1 = config->description.dspModType == 1;

            auto* parameter = dsp != nullptr ? dynamic_cast<XDSPParameterDefinition*> (dsp->XgetParameterDefinition (config->description.dspParamID))
                                             : nullptr;

            // If the definition or the parameter is not found, the offer is still listed, but
            // without limits, texts and parameter name.
            if (parameter != nullptr)
            {
                // An aux of -1 marks a module whose parameters have no aux index, as 0 is a
                // possible index.
                config->aux = dsp->usesAux ? (int) config->description.dspAuxID : -1;
                config->parameterName = parameter->name;
                config->thirdType = parameter->thirdPartyType;
                config->thirdToggle = parameter->thirdPartyToggle;
                config->thirdInc = parameter->thirdPartyIncrement;
                config->maxValue = parameter->rawMaximum;
                config->minValue = parameter->rawMinimum;
                config->maxText = parameter->XconvertRawValueToDisplayString (parameter->rawMaximum);
                config->minText = parameter->XconvertRawValueToDisplayString (parameter->rawMinimum);
            }
        }

        // The list receives bare pointers while the module keeps ownership, so they must not be
        // used after an offer is withdrawn.
        XDSP3rdPartyConfigComparator::XinsertSorted (list, config.get());
    }
}

void XDSPModuleComponent::XforEachReference (const XReferenceVisit& visit)
{
    if (thirdPartyList == nullptr)
        return;

    for (auto& [key, config] : thirdPartyList->configs)
    {
        if (config == nullptr)
            continue;

        // A fresh reference is built for each offer, so what a visitor does to one does not carry
        // over to the next or alter the offer.
        XReference reference;
        reference.kind = XReference::Kind::ownChannel;
        reference.channel = config->description.dspChannelID;
        visit (reference);
    }
}
