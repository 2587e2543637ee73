#pragma once

#include "model/devices/QueltoDevice.h"

/** The answers the Pelorand and Varnel base devices give from their definition, whose flags
    both families name alike. Without a definition a device is of fixed architecture and
    supports nothing. Import answers the definition's export flag and export its import flag
    (the built-in definitions set both alike). */
namespace XDeviceDefinitionFlags
{
    template <typename Definition> bool fixedArchitecture (const Definition* d)     { return d == nullptr || d->FIXED_ARCHI; }
    template <typename Definition> bool supportsImportDesign (const Definition* d)  { return d != nullptr && d->EXPORT_DSG; }
    template <typename Definition> bool supportsExportDesign (const Definition* d)  { return d != nullptr && d->IMPORT_DSG; }
    template <typename Definition> bool supportsConfigMapping (const Definition* d) { return d != nullptr && d->CONF_MAP; }
    template <typename Definition> bool supportsControlMapping (const Definition* d) { return d != nullptr && d->CTL_MAP; }

    template <typename Definition>
    QueltoDSPType dspType (const Definition* d)
    {
        return d != nullptr ? (QueltoDSPType) d->DSP_D_TYPE : QUELTO_DSP_PELORAND;
    }

    /** The mapped unit's picture, else the definition's, else the default one. */
    template <typename Definition>
    juce::String imageName (XPhysicalDevice* mappedUnit, const Definition* d)
    {
        if (mappedUnit != nullptr)
            return mappedUnit->XgetDeviceImageName();

        return (d != nullptr && d->image.isNotEmpty()) ? d->image : XBaseDevice::C_deviceDefaultImageName;
    }

    /** A number field of a definition part as a 16-bit limit; 0 without the part. */
    template <typename Part, typename Field>
    juce::uint16 limit (const Part* part, Field field)
    {
        return part != nullptr ? (juce::uint16) (part->*field) : (juce::uint16) 0;
    }
}
