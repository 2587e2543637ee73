#include "model/devices/DeviceFixtures.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/ModuleValueProxies.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "model/dsp/XModulePreset.h"
#include "model/dsp/XSchematicContainer.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

using namespace DeviceFixtures;

namespace XPhysicalDeviceDesignExportTestDetail
{
constexpr QueltoObjectID levelModuleID = 5;
constexpr juce::uint64 pelorandUnitID = 11, varnelUnitID = 0x001C2A0D0E01ull;

class XPhysicalDeviceDesignExportTest : public RecordingUnitTest
{
protected:
    void SetUp() override
    {
        RecordingUnitTest::SetUp();
        project = make<XProjectContainer> (130001);
    }

    static XSchematicContainer* schematicOf (XBaseContainer& device)
    {
        return device.children.isEmpty() ? nullptr : dynamic_cast<XSchematicContainer*> (device.children[0]);
    }

    /** A level module in the device's schematic. */
    static XDSPCompilableComponent* addLevel (XBaseContainer& device, const juce::String& name)
    {
        auto* schematic = schematicOf (device);
        auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (levelModuleID, schematic);
        module->inputChannelCount = module->outputChannelCount = 1;
        module->XreConstructIOPointsFromDefinition();
        module->XsetName (name);
        auto* placed = module.get();
        schematic->XaddChild (module.release());
        return placed;
    }

    /** The schematic file of the device's design, as a unit keeps it. */
    juce::MemoryBlock schematicBytes (XBaseContainer& device)
    {
        const auto file = folder.get().getChildFile ("design-source.xml");
        EXPECT_TRUE (schematicOf (device)->XsaveSchematicXML (file, true));
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    static void holdSchematic (XDSPQueltoSchematic& image, const juce::MemoryBlock& bytes)
    {
        std::memcpy (image.XcreateSchematicBuffer ((juce::uint32) bytes.getSize()), bytes.getData(), bytes.getSize());
    }

    /** The exported file read back into a schematic. */
    static std::unique_ptr<XSchematicContainer> reload (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes));
        auto schematic = XObjectFactory::XcreateOwned<XSchematicContainer> (130005, nullptr);
        EXPECT_TRUE (schematic->XloadContainerXMLFromDataBuffer (static_cast<unsigned char*> (bytes.getData()), (unsigned int) bytes.getSize()));
        return schematic;
    }

    static XCompilableComponent* moduleOf (XSchematicContainer& schematic, juce::uint16 componentID)
    {
        for (auto* system : schematic.XgetSystemComponents())
            if (system != nullptr && system->componentID == componentID)
                return system;

        for (auto* child : schematic.children)
            if (auto* module = dynamic_cast<XCompilableComponent*> (child); module != nullptr && module->componentID == componentID)
                return module;

        return nullptr;
    }

    static int cardCount (XSchematicContainer& schematic)
    {
        int cards = 0;

        for (auto* child : schematic.children)
            cards += dynamic_cast<XDSPPhysicalIOCardComponent*> (child) != nullptr ? 1 : 0;

        return cards;
    }

    /** The preset value of the module's parameter, or a void var. */
    static juce::var presetValue (XCompilableComponent* module, int slot, const XDSPQueltoParameterID& p)
    {
        juce::var value;

        if (auto* preset = module != nullptr ? module->XgetPreset (slot) : nullptr)
            preset->XgetValue (p.XgetDSPModType(), p.XgetDSPChannelID(), p.XgetDSPAuxID(), p.XgetDSPParamID(), value);

        return value;
    }

    std::unique_ptr<XProjectContainer> project;
};

TEST_F (XPhysicalDeviceDesignExportTest, APelorandUnitsCompiledDesignIsExportedWithItsStoredPresetValues)
{
    auto* unit = addRecordingUnit<XPelorandDSPPhysicalDevice, XPelorandDSPDeviceProxy> (pelorandUnitID);
    auto* device = placeDevice<XPelorandDSPDevice> (*project, 700800, "Main DSP");
    ASSERT_NE (device, nullptr);
    auto* gain = addLevel (*device, "Gain");
    ASSERT_TRUE (device->XmapPhysicalDevice (pelorandUnitID));
    ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (3, "Three", false));
    ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (69, "Last", true));
    Compile compile;
    ASSERT_TRUE (compile.run (*device)) << compile.message;

    // The unit holds what was compiled; its stored values are made known ones: entry n of
    // preset 3 holds -100 - n, of preset 69 holds 1000 + n except entry 0, which is not stored.
    auto* proxy = dynamic_cast<XPelorandDSPDeviceProxy*> (unit->XgetDeviceProxy());
    std::vector<XDSPQueltoParameterID> entries;
    {
        const juce::ScopedLock lock (proxy->XgetDesignLock());
        auto& netlist = proxy->XgetNetlistImage();
        netlist.XinitializeNetlistHeader (pelorandUnitID, device->netlistImage->XgetCoreCount());
        ASSERT_TRUE (netlist.XloadFromMemoryBuffer (device->netlistImage->XgetBuffer(), device->netlistImage->XgetDataSize()));
        holdSchematic (proxy->XgetSchematicImage(), juce::MemoryBlock (device->schematicImage->XgetBuffer(), device->schematicImage->XgetBufferSize()));

        for (juce::uint32 n = 0;; ++n)
        {
            XDSPQueltoParameterID parameter;
            auto index = n;

            if (! netlist.XobtainParamIDFromIndex (index, parameter))
                break;

            entries.push_back (parameter);
        }

        auto& presets = proxy->XgetPresetImage();
        presets.XinitializePresetHeader (pelorandUnitID);

        for (juce::uint16 slot : { 3, 69 })
        {
            ASSERT_TRUE (presets.XenablePreset (slot, "P", false));

            for (size_t n = 0; n < entries.size(); ++n)
                ASSERT_TRUE (presets.XwriteNextPresetValue (slot, slot == 3 ? -100 - (int) n : 1000 + (int) n));
        }

        juce::uint32 size = 0;
        presets.XgetEntirePresetBuffer (69, size)[XDSPPelorandPreset::C_flagOffset] = 0xFF;
    }

    ASSERT_FALSE (entries.empty());
    EXPECT_TRUE (std::any_of (entries.begin(), entries.end(), [gain] (auto& e) { return e.XgetModulePermID() == gain->componentID; }));

    const auto file = folder.get().getChildFile ("exported.xml");
    const int parameterLines = countLog ("Pelorand DSP Parameter: Protocol Type: ");
    ASSERT_TRUE (unit->XexportDeviceSchamaticAndPresetToFile (file)) << logLines().joinIntoString ("\n");
    EXPECT_EQ (countLog ("Pelorand DSP Parameter: Protocol Type: "), parameterLines + (int) entries.size());
    EXPECT_EQ (countLog ("Invalid preset ID"), 0);

    auto exported = reload (file);
    ASSERT_NE (moduleOf (*exported, gain->componentID), nullptr);

    for (size_t n = 0; n < entries.size(); ++n)
    {
        SCOPED_TRACE (n);
        auto* module = moduleOf (*exported, entries[n].XgetModulePermID());
        ASSERT_NE (module, nullptr);
        EXPECT_EQ (presetValue (module, 3, entries[n]), juce::var (-100 - (int) n));

        if (n == 0)
            EXPECT_TRUE (presetValue (module, 69, entries[n]).isVoid());
        else
            EXPECT_EQ (presetValue (module, 69, entries[n]), juce::var (1000 + (int) n));

        // Slots the unit does not hold stay empty.
        EXPECT_TRUE (presetValue (module, 4, entries[n]).isVoid());
    }
}

TEST_F (XPhysicalDeviceDesignExportTest, AVarnelUnitsPresetPairsAreStoredAndCardsStayOnlyWithHardCodedCards)
{
    auto* unit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (varnelUnitID);
    auto* device = placeDevice<XVarnelDSPDevice> (*project, 702100, "Rack");
    ASSERT_NE (device, nullptr);
    auto* gain = addLevel (*device, "Gain");
    const auto design = schematicBytes (*device);
    auto* proxy = dynamic_cast<XVarnelDSPDeviceProxy*> (unit->XgetDeviceProxy());
    // The model's definition first: taking it reloads the proxy's images from the unit's cache.
    auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) 702100));
    ASSERT_NE (definition, nullptr);
    proxy->XsetDeviceDefinitionCache (definition);

    // Preset 5 holds one pair for the gain module (-12), an undecodable target and a pair whose
    // module is not in the design; preset 6 holds none.
    XDSPQueltoParameterID target;
    target.XsetDSPType (1);
    target.XsetModuleDefinitionName (juce::String ("LEVEL"));
    target.XsetModulePermID (gain->componentID);
    target.XsetDSPModType (2);
    target.XsetDSPChannelID (1);
    target.XsetDSPAuxID (0);
    target.XsetDSPParamID (3);
    target.XupdateQueltoControlString();
    XDSPQueltoParameterID stranger (target);
    stranger.XsetModulePermID ((juce::uint16) (gain->componentID + 500));
    stranger.XupdateQueltoControlString();
    ASSERT_TRUE (target.XgetControlString().startsWith ("/DSP/")) << target.XgetControlString();
    {
        const juce::ScopedLock lock (proxy->XgetDesignLock());
        holdSchematic (proxy->XgetSchematicCache(), design);
        auto& presets = proxy->XgetPresetCache();
        presets.XinitializePresetHeader (varnelUnitID);
        ASSERT_TRUE (presets.XenablePreset (5, "Five", false));
        ASSERT_TRUE (presets.XwriteNextPresetValue (5, target.XgetControlString(), -12));
        ASSERT_TRUE (presets.XwriteNextPresetValue (5, "/XYZ/nothing/1", 4));
        ASSERT_TRUE (presets.XwriteNextPresetValue (5, stranger.XgetControlString(), 9));
        ASSERT_TRUE (presets.XenablePreset (6, "Six", false));
    }

    const auto sourceCards = cardCount (*reload (folder.get().getChildFile ("design-source.xml")));
    ASSERT_GT (sourceCards, 0);

    struct Case { bool hardcoded; bool cardsKept; };
    const bool wasHardcoded = definition->hardcodedCards;

    for (const auto& c : { Case { false, false }, Case { true, true } })
    {
        SCOPED_TRACE (c.hardcoded);
        definition->hardcodedCards = c.hardcoded;
        const auto file = folder.get().getChildFile (c.hardcoded ? "kept.xml" : "cleared.xml");
        const int undecodable = countLog ("XDSPVarnelPreset->XobtainParamIDAndDateFromBuffer: Cannot decode target : /XYZ/nothing/1");
        ASSERT_TRUE (unit->XexportDeviceSchamaticAndPresetToFile (file)) << logLines().joinIntoString ("\n");
        EXPECT_EQ (countLog ("XDSPVarnelPreset->XobtainParamIDAndDateFromBuffer: Cannot decode target : /XYZ/nothing/1"), undecodable + 1);

        auto exported = reload (file);
        auto* module = moduleOf (*exported, gain->componentID);
        ASSERT_NE (module, nullptr);
        EXPECT_EQ (presetValue (module, 5, target), juce::var (-12));
        EXPECT_TRUE (presetValue (module, 6, target).isVoid());

        if (c.cardsKept)
            EXPECT_EQ (cardCount (*exported), sourceCards);
        else
            EXPECT_LT (cardCount (*exported), sourceCards);
    }

    definition->hardcodedCards = wasHardcoded;
}

TEST_F (XPhysicalDeviceDesignExportTest, TheCurrentValuesAreTheUnitsWhereItGaveThemAndTheStoredSchematicsElsewhere)
{
    auto* unit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (varnelUnitID);
    auto* device = placeDevice<XVarnelDSPDevice> (*project, 702100, "Rack");
    ASSERT_NE (device, nullptr);
    auto* gain = addLevel (*device, "Gain");
    auto stored = ModuleValueProxies::valuesOf (*gain);
    ASSERT_EQ (stored.size(), 3u);

    // Gain (channel 0), Mute (channel 0), Master Gain, as the unit's stored schematic holds them.
    const auto gainKey = XQueltoModuleValue::XmakeParamKey (0, 0, 0, 0), muteKey = XQueltoModuleValue::XmakeParamKey (0, 0, 0, 1),
               masterKey = XQueltoModuleValue::XmakeParamKey (0, 255, 0, 2);
    gain->XgetCurrentValues()->XsetValue (gainKey, juce::var (-50));
    gain->XgetCurrentValues()->XsetValue (muteKey, juce::var (true));
    gain->XgetCurrentValues()->XsetValue (masterKey, juce::var (-30));
    const auto design = schematicBytes (*device);
    auto* proxy = dynamic_cast<XVarnelDSPDeviceProxy*> (unit->XgetDeviceProxy());
    {
        const juce::ScopedLock lock (proxy->XgetDesignLock());
        holdSchematic (proxy->XgetSchematicCache(), design);
    }

    // The unit gave the gain; the mute's proxy never had a value of the unit's; the master gain has none.
    juce::var given (-20);
    ModuleValueProxies::proxyOf (*gain, gainKey, varnelUnitID)->XupdateUIObject (given);
    auto muteProxy = ModuleValueProxies::proxyOf (*gain, muteKey, varnelUnitID);

    const auto file = folder.get().getChildFile ("values.xml");
    const bool exportedOk = unit->XexportDeviceSchamaticAndPresetToFile (file);
    muteProxy = {};
    ASSERT_TRUE (exportedOk) << logLines().joinIntoString ("\n");
    auto reloaded = reload (file);
    auto* module = moduleOf (*reloaded, gain->componentID);
    ASSERT_NE (module, nullptr);
    const auto exported = ModuleValueProxies::valuesOf (*module);
    EXPECT_EQ (exported.at (gainKey), juce::var (-20));
    EXPECT_EQ (exported.at (muteKey), juce::var (true));
    EXPECT_EQ (exported.at (masterKey), juce::var (-30));
    EXPECT_EQ (countLog ("XVarnelDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile: no current value from the unit for some values of "), 1);
    XDSPProxyManager::XdeleteInstance();
}

TEST_F (XPhysicalDeviceDesignExportTest, WithoutItsFamilysDSPProxyOrASchematicNothingIsWritten)
{
    auto* pelorand = addRecordingUnit<XPelorandDSPPhysicalDevice, XPelorandDSPDeviceProxy> (pelorandUnitID);
    auto* varnel = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (varnelUnitID);
    auto* wrongProxy = addRecordingUnit<XVarnelDSPPhysicalDevice, XPelorandDSPDeviceProxy> (varnelUnitID + 1);
    XPelorandDSPPhysicalDevice withoutProxy;

    const auto target = folder.get().getChildFile ("kept.xml");
    ASSERT_TRUE (target.replaceWithText ("the user's own file"));

    struct Case { const char* name; std::function<bool()> exportIt; const char* logged; };
    const Case cases[] = {
        { "Pelorand without schematic", [&] { return pelorand->XexportDeviceSchamaticAndPresetToFile (target); },
          "XPelorandDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile: cannot obtain device schematic or preset data. operation aborted!" },
        { "Varnel without schematic", [&] { return varnel->XexportDeviceSchamaticAndPresetToFile (target); },
          "XVarnelDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile: cannot obtain device schematic or preset data. operation aborted!" },
        { "Varnel unit behind a Pelorand proxy", [&] { return wrongProxy->XexportDeviceSchamaticAndPresetToFile (target); },
          "XVarnelDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile: error creating schematic. Operation aborted!" },
        { "no proxy", [&] { return withoutProxy.XexportDeviceSchamaticAndPresetToFile (target); },
          "XPelorandDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile: error creating schematic. Operation aborted!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int before = countLog (c.logged);
        EXPECT_FALSE (c.exportIt());
        EXPECT_EQ (countLog (c.logged), before + 1);
        EXPECT_EQ (target.loadFileAsString(), "the user's own file");
    }

    // Schematic bytes that are no schematic: refused as well.
    auto* proxy = dynamic_cast<XPelorandDSPDeviceProxy*> (pelorand->XgetDeviceProxy());
    {
        const juce::ScopedLock lock (proxy->XgetDesignLock());
        holdSchematic (proxy->XgetSchematicImage(), juce::MemoryBlock ("<NOT_A_SCHEMATIC/>", 18));
    }
    EXPECT_FALSE (pelorand->XexportDeviceSchamaticAndPresetToFile (target));
    EXPECT_EQ (countLog ("XPelorandDSPPhysicalDevice::XexportDeviceSchamaticAndPresetToFile: Error updating schamatic with current value. operation aborted!"), 1);
    EXPECT_EQ (target.loadFileAsString(), "the user's own file");
}
}
