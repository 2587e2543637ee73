#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XDeviceID.h"
#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XSchematicContainer.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

namespace
{
    constexpr QueltoObjectID schematicContainerID = 130005;

    /** The export's temporary schematic and the log prefix of its family. */
    struct DesignExport
    {
        const juce::String prefix;
        std::unique_ptr<XSchematicContainer> schematic;

        bool fail (const juce::String& text) const
        {
            XLogger::Xlog (XLOG_ERROR, prefix + text);
            return false;
        }

        /** The temporary container holding the read-back schematic, with the unit's current
            values; false (logged) when there is none. The schematic bytes are copied under the
            proxy's design lock, which is not held while the values are looked up. */
        template <typename Proxy, typename Schematic>
        bool open (Proxy* proxy, Schematic&& schematicOf)
        {
            if (proxy == nullptr)
                return fail ("error creating schematic. Operation aborted!");

            schematic = XObjectFactory::XcreateOwned<XSchematicContainer> (schematicContainerID, nullptr);

            if (schematic == nullptr)
                return fail ("error creating schematic. Operation aborted!");

            juce::MemoryBlock bytes;
            {
                const juce::ScopedLock design (proxy->XgetDesignLock());
                const XDSPQueltoSchematic& image = schematicOf (*proxy);

                if (image.XgetBuffer() != nullptr)
                    bytes.append (image.XgetBuffer(), image.XgetBufferSize());
            }

            if (bytes.isEmpty())
                return fail ("cannot obtain device schematic or preset data. operation aborted!");

            if (! schematic->XloadContainerXMLFromDataBuffer (static_cast<unsigned char*> (bytes.getData()), (unsigned int) bytes.getSize()))
                return fail ("Error updating schamatic with current value. operation aborted!");

            // The values the unit gave; where it gave none, the value of the schematic it stored
            // stays (not the definition's default).
            const auto deviceID = XPhysicalDevice::XreadIdentity<XDeviceID> (proxy, juce::uint64 (0), [] (XDeviceID& r) { return r.deviceID; });

            if (const auto kept = schematic->XsetCurrentValueFromPhysicalDevice (deviceID); ! kept.isEmpty())
                XLogger::Xlog (XLOG_WARNING, prefix + "no current value from the unit for some values of " + kept.joinIntoString (", ")
                                                 + "; the stored schematic's are kept");

            return true;
        }

        bool save (const juce::File& file) const
        {
            return schematic->XsaveSchematicXML (file, true) || fail ("Error saving schematic to file. operation aborted!");
        }
    };

    void storePresetValue (XSchematicContainer& schematic, juce::uint16 preset, const XDSPQueltoParameterID& parameter, juce::int32 value)
    {
        schematic.XsetDataValueToPreset (preset, parameter.XgetModulePermID(), parameter.XgetDSPModType(), parameter.XgetDSPChannelID(),
                                         parameter.XgetDSPAuxID(), parameter.XgetDSPParamID(), juce::var (value));
    }

    void logParameter (const XDSPQueltoParameterID& p)
    {
        XLogger::Xlog (XLOG_ERROR, "Pelorand DSP Parameter: Protocol Type: " + juce::String (p.XgetDSPType())
                                       + " Varnel processor type: " + juce::String (p.XgetProcessType())
                                       + " Protocol Target String: " + p.XgetControlString()
                                       + " Physical Device: " + juce::String (p.XgetDevicePhysicalID())
                                       + " mod ID:" + juce::String (p.XgetModulePermID()) + " ->" + p.XgetModuleDefinitionName()
                                       + " ModType:" + juce::String (p.XgetDSPModType()) + " Ch:" + juce::String (p.XgetDSPChannelID())
                                       + " Aux:" + juce::String (p.XgetDSPAuxID()) + " Param:" + juce::String (p.XgetDSPParamID()));
    }

    /** Every stored value of netlist entry n in the presets the image holds. */
    void storePelorandEntry (XSchematicContainer& schematic, XDSPPelorandPreset& presets, juce::uint32 n, const XDSPQueltoParameterID& parameter)
    {
        for (juce::uint16 p = 0; p < XPelorandDSPPhysicalDevice::C_presetSlotCount; ++p)
        {
            if (p >= presets.XgetSlotCount())
            {
                XLogger::Xlog (XLOG_ERROR, "XDSPPelorandPreset->XgetPresetDataValue: Invalid preset ID:" + juce::String (p));
                continue;
            }

            if (! presets.XhasPreset (p))
                continue;

            juce::uint32 size = 0;
            const auto* bytes = presets.XgetEntirePresetBuffer (p, size);
            const auto valueAt = (juce::uint32) XDSPPelorandPreset::C_valueOffset + 4 * n;

            if (bytes == nullptr || valueAt + 4 > size || bytes[XDSPPelorandPreset::C_flagOffset + n] != 0)
                continue;

            const auto value = (juce::int32) juce::ByteOrder::bigEndianInt (bytes + valueAt);
            storePresetValue (schematic, p, parameter, value);
        }
    }

    /** The pairs of one Varnel preset's data: a text target and its value in decimal. */
    void storeVarnelPreset (XSchematicContainer& schematic, XDSPVarnelPreset& presets, juce::uint16 p, XDSPQueltoParameterID& parameter)
    {
        if (p >= presets.XgetSlotCount())
        {
            XLogger::Xlog (XLOG_ERROR, "XDSPVarnelPreset->XobtainParamIDAndDateFromBuffer: Invalid preset ID:" + juce::String (p));
            return;
        }

        juce::uint32 filled = 0;
        auto* slot = presets.XgetFilledPresetBuffer (p, filled);

        if (slot == nullptr || filled < XDSPCardPreset::C_headerSize)
            return;

        // The walk reads only the slot's data, never past its filled part.
        auto* data = slot + XDSPCardPreset::C_headerSize;
        const auto limit = juce::jmin (filled - XDSPCardPreset::C_headerSize, XDSPCardPreset::C_maxDataSize);
        unsigned int position = 0;

        for (;;)
        {
            if (position >= limit)
                return;

            if (position > 0xFFFFF)
            {
                XLogger::Xlog (XLOG_ERROR, "XDSPVarnelPreset->XobtainParamIDAndDateFromBuffer: BufferIndex out of range. Max size of buffer:"
                                                   + juce::String (XDSPCardPreset::C_maxDataSize) + " pointer:" + juce::String (position));
                return;
            }

            unsigned char* target = nullptr;
            unsigned char* text = nullptr;
            unsigned int targetLength = 0, textLength = 0;

            if (! XUtility::XobtainNextTargetDataPairFromBuffer (data, limit, position, target, targetLength, text, textLength)
                || target == nullptr || targetLength == 0)
                return;

            const auto targetText = XUtility::XdecodeUTF8 (target, targetLength);
            const auto value = text != nullptr && textLength > 0 ? (juce::int32) XUtility::XatoiText (XUtility::XdecodeUTF8 (text, textLength)) : 0;
            parameter.XsetDevicePhysicalID (presets.XgetDeviceID());

            if (! parameter.XdecodeParameterFromControlString (targetText))
            {
                XLogger::Xlog (XLOG_ERROR, "XDSPVarnelPreset->XobtainParamIDAndDateFromBuffer: Cannot decode target : " + targetText);
                continue;
            }

            parameter.XregenerateProxyKey();
            storePresetValue (schematic, p, parameter, value);
        }
    }
}

//==============================================================================
bool XPelorandDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile (const juce::File& file)
{
    DesignExport design { "XPelorandDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile: ", {} };
    auto* proxy = dynamic_cast<XPelorandDSPDeviceProxy*> (XgetDeviceProxy());

    if (! design.open (proxy, [] (XPelorandDSPDeviceProxy& p) -> const XDSPQueltoSchematic& { return p.XgetSchematicImage(); }))
        return false;

    {
        const juce::ScopedLock lock (proxy->XgetDesignLock());
        auto& netlist = proxy->XgetNetlistImage();
        auto& presets = proxy->XgetPresetImage();

        // The walk ends at the first entry without a module.
        for (juce::uint32 n = 0; n < (juce::uint32) XDSPPelorandPreset::C_maxValues; ++n)
        {
            XDSPQueltoParameterID parameter;
            auto index = n;

            if (! netlist.XobtainParamIDFromIndex (index, parameter))
                break;

            logParameter (parameter);
            storePelorandEntry (*design.schematic, presets, n, parameter);
        }
    }

    return design.save (file);
}

bool XVarnelDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile (const juce::File& file)
{
    DesignExport design { "XVarnelDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile: ", {} };
    auto* proxy = dynamic_cast<XVarnelDSPDeviceProxy*> (XgetDeviceProxy());

    if (! design.open (proxy, [] (XVarnelDSPDeviceProxy& p) -> const XDSPQueltoSchematic& { return p.XgetSchematicCache(); }))
        return false;

    XDSPQueltoParameterID parameter;
    parameter.XsetDSPType (1);
    parameter.XregenerateProxyKey();

    {
        const juce::ScopedLock lock (proxy->XgetDesignLock());
        auto& presets = proxy->XgetPresetCache();

        for (juce::uint16 p = 0; p < XDSPQueltoPreset::C_maxSlots; ++p)
            if (presets.XhasPreset (p))
                storeVarnelPreset (*design.schematic, presets, p, parameter);
    }

    // Card modules stay only on models whose cards are fixed.
    if (auto* definition = proxy->XgetDeviceDefinitionCache(); definition != nullptr && ! definition->hardcodedCards)
        design.schematic->XclearAllCardModuleFromSchematic();

    return design.save (file);
}
