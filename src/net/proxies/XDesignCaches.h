#pragma once

#include <juce_core/juce_core.h>

class XDSPQueltoNetlist;
class XDSPQueltoSchematic;
class XDSPQueltoPreset;
class XDSPVarnel3rdPartyControlConfig;
class XVarnelDeviceDefinition;

/** Loads a DSP unit's local design images from their cache files and checks them against what
    the unit's record says it holds. */
struct XDesignCaches
{
    /** What the record reports of the design on the unit. */
    struct XReported
    {
        juce::uint64 unitID = 0;
        /** The netlist image's class, named in its log line. */
        juce::String netlistClass;
        juce::String deviceName, netlistHash, schematicHash;
        juce::uint32 schematicSize = 0;
    };

    /** Which cached image does not match the record (its hash is then to be emptied). */
    struct XResult
    {
        bool netlistStale = false, schematicStale = false;
    };

    /** What a family's record reports (the records name these fields alike). */
    template <typename Record>
    static XReported XreportedOf (const Record& record, const juce::String& netlistClass)
    {
        return { record.deviceID, netlistClass, record.deviceName, record.netlistHash, record.schematicHash, record.schematicSize };
    }

    /** Header for the model's cores (more than the netlist holds: logged, header left; one
        core without a definition), the three cache files loaded, the preset hashes computed;
        mismatches logged under owner. A netlist without a buffer whose unit has no cache file
        stays without one (deferred, and stale): XallocateIfDeferred() before it is read. */
    static XResult XloadAndCheck (XDSPQueltoNetlist& netlist, XDSPQueltoSchematic& schematic, XDSPQueltoPreset& presets,
                                  XVarnelDeviceDefinition* definition, const XReported& reported, const juce::String& owner);

    /** A card-family unit's 3rd-party configuration image, made for the unit on first use:
        its buffer is 128 KiB, and a unit that never answered needs none. With the owner's
        design lock held. */
    static XDSPVarnel3rdPartyControlConfig& XthirdPartyConfigOf (juce::ReferenceCountedObjectPtr<XDSPVarnel3rdPartyControlConfig>& image,
                                                                 juce::uint64 unitID);

    /** Schematic power-on preset of an image with no design. */
    static constexpr juce::uint16 C_noPowerOnPreset = 1000;
};
