/*
 * Writes the module's stored preset values and its 3rd-party offers into the images of a device
 * compile. XwritePresetData walks channels, aux positions and the definition's parameter order,
 * with one extra round for module-wide values, and lets the duplicate policy pick what each round
 * writes. Card and Brimcastel images get an address with each value, while a Pelorand image relies
 * on position alone and so needs an entry even for a missing value.
 * Xwrite3rdPartyControlConfigData builds one record per offer and hands it to the image, whichever
 * family that is.
 */
#include "model/dsp/XDSPCompilableComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "model/project/XProjectReferences.h"
#include "services/XLogger.h"

#include <cmath>

// The module's share of the preset images and of the 3rd-party control configuration image.

namespace
{
    /** Whether a number goes into a slot's 32-bit integer as it is. */
    bool isWholeInt32 (double x) noexcept
    {
        // 3.0 and -2147483648.0 pass; 0.5, 2147483648.0, infinities and NaN do not. The later cast
        // to a 32-bit integer therefore neither drops decimals nor overflows.
        return std::isfinite (x) && std::trunc (x) == x && x >= -2147483648.0 && x <= 2147483647.0;
    }
}

bool XDSPCompilableComponent::XwritePresetData (juce::uint16 presetID, XDSPQueltoPreset* image)
{
    XDSPQueltoParameterID address;
    auto* dsp = XgetDSPModuleDefinition();

    if (dsp == nullptr || image == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwritePresetData: Cannot obtain Module Definition. Preset build failed");
        return false;
    }

    // A slot the module has no preset for may give null. This is no failure: the values then count
    // as not stored, so Pelorand gets disabled positions and the other families get nothing.
    auto* preset = XgetPreset (presetID);
    // The image's class and dspType are both checked before a value goes out; where they do not
    // match, nothing is written for it.
    auto* pelorand = dynamic_cast<XDSPPelorandPreset*> (image);
    auto* brimcastel = dynamic_cast<XDSPBrimcastelPreset*> (image);
    auto* card = dynamic_cast<XDSPCardPreset*> (image);
    int channels = 0;

    if (dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL)
    {
        channels = juce::jmax (1, inputChannelCount);
        // These address parts are the same for the whole module; module type, channel, aux and
        // parameter are set per value in the loop.
        address.XsetDSPType (dspType);
        address.XregenerateProxyKey();
        address.XsetModulePermID (componentID);
        address.XsetModuleDefinitionName (dsp->name);
    }
    else if (dspType == QUELTO_DSP_PELORAND)
    {
        const int physicalIn = XgetPhysicalInputConnection(), physicalOut = XgetPhysicalOutputConnection();
        // A physical count is used only if it is positive and differs from the plain point count,
        // inputs before outputs. With inputCount 1 and physicalIn 8 the loop covers 8 channels;
        // with both counts at 8 the input side is passed over and the outputs are tried.
        channels = (physicalIn != inputCount && physicalIn > 0) ? physicalIn
                 : (physicalOut != outputCount && physicalOut > 0) ? physicalOut : juce::jmax (1, inputChannelCount);
    }

    // Output channels take precedence over bands: no output channels and 4 bands give 4 aux
    // positions, and neither gives 1, so the loop body runs at least once.
    const int auxes = juce::jmax (1, outputChannelCount > 0 ? outputChannelCount : numFrequencyBands);

    if (dsp->parameterOrder.isEmpty())
        return true;

    // The bound is inclusive on purpose: with 2 channels, c = 0 and 1 are the channels and c = 2
    // is the round for module-wide values.
    for (int c = 0; c <= channels; ++c)
    {
        const bool modulePass = c == channels;

        for (int a = 0; a < auxes; ++a)
        {
            // The definition's order fixes the sequence of entries, which a Pelorand slot depends
            // on because its values carry no address.
            for (auto p8 : dsp->parameterOrder)
            {
                const auto p = (juce::uint8) p8;
                auto* parameter = dynamic_cast<XDSPParameterDefinition*> (dsp->XgetParameterDefinition (p8));

                if (parameter == nullptr)
                {
                    XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwritePresetData: Not able to locate parameter Definition for ID:" + juce::String ((int) p));
                    continue;
                }

                const int policy = parameter->duplicatePolicy;

                // These parameters have no place in a slot at all, so they are passed over without
                // even a disabled position.
                if (parameter->nonCurrentValue || parameter->noPreset || policy < 1 || policy > 5)
                    continue;

                // Policy 1 writes once per module, 2 once per channel, 3 and 4 once per aux, and 5
                // once per channel and aux. With 2 channels and 3 auxes that makes 1, 2, 3, 3 and
                // 6 entries.
                if ((policy == 1 && ! (modulePass && a == 0)) || (policy == 2 && ! (! modulePass && a == 0))
                    || ((policy == 3 || policy == 4) && ! modulePass) || (policy == 5 && modulePass))
                    continue;

                // Module-wide values of policies 1 and 3 are stored under channel 0xFF and those
                // of policy 4 under channel 0. Policies 2 and 5 use c, which is then a real
                // channel, as they are skipped in the module round.
                const auto channel = (juce::uint8) ((policy == 1 || policy == 3) ? 0xFF : (policy == 4 ? 0 : c));
                juce::var value;
                bool stored = preset != nullptr && preset->XgetValue (parameter->moduleType, channel, (juce::uint8) a, p, value);
                bool written = true;

                // A slot carries whole 32-bit numbers only: a value made of bytes, or a number with
                // decimals (a gain of 0.5), is left out (a Pelorand slot skips its position) rather
                // than sent as 0, and the compile tells which.
                if (stored && parameter->valueType == QUELTO_VALUE_BINARY)
                {
                    image->XnoteValueLeftOut (presetID, name + " / " + parameter->name);
                    stored = false;
                }
                else if (stored && parameter->valueType == QUELTO_VALUE_DOUBLE && ! isWholeInt32 ((double) value))
                {
                    image->XnoteValueLeftOut (presetID, name + " / " + parameter->name, true);
                    stored = false;
                }

                if (! stored)
                {
                    // A Pelorand slot keeps every position; a value the module lacks is skipped.
                    if (dspType == QUELTO_DSP_PELORAND && pelorand != nullptr)
                        written = pelorand->XwriteNextDisabledPresetValue (presetID);
                }
                else if (dspType == QUELTO_DSP_PELORAND && pelorand != nullptr)
                {
                    written = pelorand->XwriteNextPresetValue (presetID, (juce::int32) (int) value);
                }
                else if ((dspType == QUELTO_DSP_VARNEL && card != nullptr && brimcastel == nullptr)
                         || (dspType == QUELTO_DSP_BRIMCASTEL && brimcastel != nullptr))
                {
                    address.XsetDSPModType (parameter->moduleType);
                    address.XsetDSPChannelID (channel);
                    address.XsetDSPAuxID ((juce::uint8) a);
                    address.XsetDSPParamID (p);
                    // Regenerated after the setters and before the control string is read, so that
                    // the string belongs to this value and not to the one before.
                    address.XregenerateProxyKey();
                    const auto number = (juce::int32) (int) value;

                    if (brimcastel == nullptr)
                    {
                        written = card->XwriteNextPresetValue (presetID, address.XgetControlString(), number);
                    }
                    else
                    {
                        // The slot's text is a list under construction: the first entry goes in
                        // bare, and later ones are preceded by a comma and a line break.
                        const auto& text = brimcastel->XgetPresetText (presetID);
                        brimcastel->XappendPresetText (presetID, juce::String (text.isNotEmpty() ? ",\n" : "") + "      {\""
                                                                     + address.XgetControlString() + "\":\"" + juce::String (number) + "\"}");
                    }
                }

                // A refusal ends the module's share at once; values already written stay in the
                // image.
                if (! written)
                    return false;
            }
        }
    }

    return true;
}

bool XDSPCompilableComponent::Xwrite3rdPartyControlConfigData (XDSPQuelto3rdPartyControlConfig* image)
{
    // Checked before the definition and the image, so a module that offers nothing succeeds even
    // without them.
    if (thirdPartyList == nullptr || thirdPartyList->configs.empty())
        return true;

    auto* dsp = XgetDSPModuleDefinition();

    if (dsp == nullptr || image == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::Xwrite3rdPartyControlConfigData: Cannot obtain Module Definition. 3rd party control config build failed");
        return false;
    }

    auto* pelorand = dynamic_cast<XDSPPelorand3rdPartyControlConfig*> (image);
    auto* varnel = dynamic_cast<XDSPVarnel3rdPartyControlConfig*> (image);

    // The two casts settle the family once; after this line exactly the family whose pointer is
    // set decides on the target string and the log text.
    if (pelorand == nullptr && varnel == nullptr)
        return false;

    for (auto& [key, config] : thirdPartyList->configs)
    {
        // A name for a channel the module no longer has stays listed, shown so, and is not
        // given to the unit.
        if (config == nullptr || ! XProjectReferences::XmoduleHasChannel (*this, config->description.dspChannelID))
            continue;

        auto* parameter = dynamic_cast<XDSPParameterDefinition*> (dsp->XgetParameterDefinition (config->description.dspParamID));

        // Stricter than XwritePresetData, which logs a missing parameter and carries on: here one
        // offer without its definition fails the whole module.
        if (parameter == nullptr)
            return false;

        XDSPQuelto3rdPartyControlConfig::XRecord record;
        record.name = config->name;
        record.flags = XDSPQuelto3rdPartyControlConfig::XbehaviourFlags (parameter->thirdPartyToggle, parameter->thirdPartyIncrement,
                                                                         parameter->thirdPartyType, parameter->moduleType);
        record.stringType = parameter->thirdPartyStringType;
        record.decimals = (juce::uint8) parameter->displayDecimals;
        // The factor for the decimals: precision 2 gives 100. Rounding up guards against a power
        // that comes out just below the whole number, which the cast alone would cut to 99.
        record.scale = (juce::uint32) std::ceil (std::pow (10.0, (double) parameter->precision));
        record.minimum = parameter->rawMinimum;
        record.maximum = parameter->rawMaximum;
        record.componentID = componentID;
        record.channel = config->description.dspChannelID;
        record.aux = config->description.dspAuxID;
        record.parameterID = config->description.dspParamID;

        // Only Varnel records are given a target string; for Pelorand the record keeps its initial
        // one.
        if (varnel != nullptr)
            record.target = XDSPQueltoParameterID::XgenerateProtocolTargetString (parameter->valueType != 0 ? VARNEL_PROCESS_BINARY : VARNEL_PROCESS_DSP,
                                                                                   dsp->name, componentID, parameter->moduleType, config->description.dspChannelID,
                                                                                   config->description.dspAuxID, config->description.dspParamID);

        // A refused record is reported as a full image, and the offers after it are not tried.
        if (! image->XappendRecord (record))
        {
            XLogger::Xlog (XLOG_ERROR, juce::String (pelorand != nullptr ? "XDSPPelorand3rdPartyControlConfig->XwritePelorandNextConfigValue"
                                                                         : "XDSPVarnel3rdPartyControlConfig->XwriteVarnelNextConfigValue")
                                           + ": reached max number of 3rd Party control config :" + juce::String (image->XgetMaxConfigs()));
            return false;
        }
    }

    return true;
}
