#pragma once

#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "support/units/SimPelorandUnit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

/** A Pelorand DSP unit's design as the unit holds it, for the proxy tests. */
namespace PelorandDesign
{
    /** One netlist entry: module, channel, aux, parameter number and module type. */
    struct NetlistEntry { juce::uint16 module, channel, aux, parameter; juce::uint8 type; };

    inline void writeBigEndian16 (unsigned char* at, juce::uint16 value)
    {
        at[0] = (unsigned char) (value >> 8);
        at[1] = (unsigned char) value;
    }

    /** The unit's netlist as read from it: one core holding the entries. With a module name,
        every module of the entries is named so, as a compiled design names its modules (the
        name a value the unit pushes carries, and so the proxy it reaches). */
    inline void fillNetlist (XDSPPelorandNetlist& netlist, juce::uint64 unitID, const std::vector<NetlistEntry>& entries,
                             const char* moduleName = nullptr)
    {
        netlist.XinitializeNetlistHeader (unitID, 1);
        netlist.XsetHeaderNumOfModule (0, (juce::uint16) entries.size());
        auto* base = netlist.XgetBuffer() + XDSPPelorandNetlist::C_blockSize;

        for (size_t n = 0; n < entries.size(); ++n)
        {
            writeBigEndian16 (base + XDSPPelorandNetlist::C_moduleNumberSection + 2 * n, entries[n].module);
            writeBigEndian16 (base + XDSPPelorandNetlist::C_channelSection + 2 * n, entries[n].channel);
            writeBigEndian16 (base + XDSPPelorandNetlist::C_auxSection + 2 * n, entries[n].aux);
            writeBigEndian16 (base + XDSPPelorandNetlist::C_parameterNumberSection + 2 * n, entries[n].parameter);
            base[XDSPPelorandNetlist::C_moduleTypeSection + n] = entries[n].type;
        }

        if (moduleName != nullptr)
        {
            std::vector<juce::uint16> modules;

            for (const auto& entry : entries)
                if (std::find (modules.begin(), modules.end(), entry.module) == modules.end())
                    modules.push_back (entry.module);

            for (size_t m = 0; m < modules.size(); ++m)
            {
                writeBigEndian16 (base + XDSPPelorandNetlist::C_permIDSection + 2 * m, modules[m]);
                std::memcpy (base + XDSPPelorandNetlist::C_moduleNameSection + 8 * m, moduleName, std::min ((size_t) 8, std::strlen (moduleName)));
            }
        }

        netlist.XUpdateCacheFromBuffer (netlist.XgetCapacity());
    }

    /** Current values in the preset-slot layout: enabled byte, then big-endian value words. */
    inline std::string currentValues (const std::vector<juce::int32>& values, char enabled = 0)
    {
        std::string slot (XPelorandDSPDeviceProxy::C_currentValueSize, '\0');
        slot[0] = enabled;

        for (size_t n = 0; n < values.size(); ++n)
            for (int b = 0; b < 4; ++b)
                slot[XPelorandDSPDeviceProxy::C_valueOffset + 4 * n + (size_t) b] = (char) ((juce::uint32) values[n] >> (24 - 8 * b));

        return slot;
    }

    /** The unit holds a netlist of the entries, reported with its hash, and the current values. */
    inline void giveUnitNetlist (SimPelorandUnit& unit, const std::vector<NetlistEntry>& entries, const std::vector<juce::int32>& values)
    {
        XDSPPelorandNetlist netlist;
        fillNetlist (netlist, unit.deviceID, entries);
        unit.setBlob (SimPelorandUnit::Blob::netlist, std::string (reinterpret_cast<const char*> (netlist.XgetBuffer()), netlist.XgetCapacity()));
        unit.setInfo (SimPelorandUnit::Blob::netlist, { 4096, netlist.XgenerateHash().toStdString() });
        unit.setPreset (70, currentValues (values));
    }

    /** A preset slot as the PC builds it: enabled, named, its values, its hash in its header. */
    inline std::string presetSlot (juce::uint64 unitID, juce::uint16 slot, const std::vector<juce::int32>& values)
    {
        XDSPPelorandPreset image;
        image.XinitializePresetHeader (unitID);
        image.XenablePreset (slot, "P" + juce::String (slot), false);

        for (auto value : values)
            image.XwriteNextPresetValue (slot, value);

        image.XgenerateHash (slot);
        juce::uint32 size = 0;
        auto* bytes = image.XgetFilledPresetBuffer (slot, size);
        return std::string (reinterpret_cast<const char*> (bytes), size);
    }

    /** A file's bytes (empty when missing). */
    inline std::string fileText (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data.getSize() == 0 ? std::string() : std::string (static_cast<const char*> (data.getData()), data.getSize());
    }
}
