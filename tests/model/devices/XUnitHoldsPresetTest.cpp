/*
 * Asks a DSP device whether its mapped unit still holds a project preset as the project has it
 * now, after a series of changes to that preset. Each test stores a gain in slot 0, compiles the
 * device, gives the unit's proxy the state of a finished load and then walks through steps that
 * rename the preset or alter its values. The steps build on one another, so their order matters.
 * Varnel and Pelorand units are judged by the values alone, a Brimcastel unit by name and values
 * together.
 */
#include "model/devices/DeviceFixtures.h"

#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "model/devices/XBrimcastelDSPDevice.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XModulePreset.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/project/XProjectPresets.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

using namespace DeviceFixtures;

// Whether a unit holds a project preset as the project holds it now: it holds the presets of
// its last load, so a recall of one changed since would apply other values there.

class XUnitHoldsPresetTest : public RecordingUnitTest
{
protected:
    void SetUp() override
    {
        RecordingUnitTest::SetUp();
        // The project owns the preset container, so the plain pointer below is good for as long as
        // the project is.
        project = make<XProjectContainer> (130001);
        presets = project->XgetPresetContainer();
        // Slot 0 starts as "Day" in every test; the renaming steps change it to "Dawn".
        ASSERT_TRUE (presets->XaddProjectPresetData (0, "Day", false));
    }

    /** A Level in the device's schematic whose gain (channel 0) each preset stores as given. */
    XDSPCompilableComponent* addLevel (XBaseContainer& device)
    {
        // Needs the device's first child to be its schematic, as the result of the cast is used
        // without a check.
        auto* schematic = dynamic_cast<XSchematicContainer*> (device.children[0]);
        auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (5, schematic);
        // One channel each way, set before the points are built so that they are made for these
        // counts.
        module->inputChannelCount = module->outputChannelCount = 1;
        module->XreConstructIOPointsFromDefinition();
        module->XsetName ("Level 1");
        // Remembered before release() hands the module to the schematic. The member follows the
        // latest call, so storeGain() works on the level added last.
        level = module.get();
        schematic->XaddChild (module.release());
        return level;
    }

    // Sets the level's live gain first and then stores the device's current values in the slot, so
    // the live gain also stays at the new value.
    bool storeGain (XDSPBaseDevice& device, int slot, int gain)
    {
        level->XgetCurrentValues()->XsetValue (0, juce::var (gain));
        return device.XsetCurrentValueToPreset ((juce::uint16) slot);
    }

    std::unique_ptr<XProjectContainer> project;
    XProjectPresetContainer* presets = nullptr;
    XDSPCompilableComponent* level = nullptr;
};

TEST_F (XUnitHoldsPresetTest, AUnitRecallingByNumberHoldsAPresetUnchangedOrOnlyRenamedSinceItsLoadAndNotOneWithOtherValues)
{
    const juce::String families[] = { "Varnel", "Pelorand" };
    // Counted up before use: the Varnel unit becomes 0x5101 and the Pelorand unit 0x5102.
    juce::uint64 id = 0x5100;

    for (const auto& family : families)
    {
        SCOPED_TRACE (family);
        XBaseDevice* device = nullptr;
        XDSPBaseDevice* dsp = nullptr;
        XPhysicalDevice* unit = nullptr;
        // Points at the device's own reference and not at an image, because the image is read
        // after the compile has filled that reference.
        XDSPQueltoPreset::Ptr* image = nullptr;

        if (family == "Varnel")
        {
            auto* varnel = placeDevice<XVarnelDSPDevice> (*project, varnelDSPDefinitionID, "Rack");
            unit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (++id, "Rack unit");
            // Two base views of one object: the mapping and the compile use the first, the preset
            // calls the second.
            device = varnel, dsp = varnel, image = &varnel->presetImage;
        }
        else
        {
            auto* pelorand = placeDevice<XPelorandDSPDevice> (*project, pelorandDSPDefinitionID, "Amp");
            unit = addRecordingUnit<XPelorandDSPPhysicalDevice, XPelorandDSPDeviceProxy> (++id, "Amp unit");
            device = pelorand, dsp = pelorand, image = &pelorand->presetImage;
        }

        ASSERT_NE (addLevel (*dynamic_cast<XBaseContainer*> (device)), nullptr);
        // Stored before the compile, so that -10 is the value in the image the unit is said to
        // have loaded.
        ASSERT_TRUE (storeGain (*dsp, 0, -10));
        ASSERT_TRUE (device->XmapPhysicalDevice ((juce::int64) id));

        // The load: the unit holds the slot as compiled, under its name, and reports its hash.
        Compile compile;
        ASSERT_TRUE (compile.run (*device)) << compile.message;
        ASSERT_NE (*image, nullptr);
        // Taken from the compiled image for slot 0 and then written into the unit's identity, so
        // unit and image agree before the first step.
        const auto loadedHash = (*image)->XgenerateHash (0);
        ASSERT_TRUE (loadedHash.isNotEmpty());

        auto* proxy = unit->XgetDeviceProxy();

        // No load is sent in this test. The branches write by hand what the unit would report
        // after one: the hash in its identity, and the slot's name in its proxy's preset cache.
        // The two families differ in identity type and in the accessor for that cache.
        if (family == "Varnel")
        {
            identityOf<XVarnelDeviceID> (unit).presetHashes[0] = loadedHash;
            auto& cache = dynamic_cast<XVarnelDSPDeviceProxy*> (proxy)->XgetPresetCache();
            // The header is set up before the slot is enabled in it.
            cache.XinitializePresetHeader (id);
            cache.XenablePreset (0, "Day", false);
        }
        else
        {
            identityOf<XPelorandDeviceID> (unit).presetHashes[0] = loadedHash;
            auto& cache = dynamic_cast<XPelorandDSPDeviceProxy*> (proxy)->XgetPresetImage();
            cache.XinitializePresetHeader (id);
            cache.XenablePreset (0, "Day", false);
        }

        struct Step { const char* what; std::function<void()> change; bool holds; };
        // Changes add up. The rename to "Dawn" still stands in the last two steps, so going from
        // -10 to -30 and back flips the answer to false and to true again under a name the unit
        // never loaded.
        const Step steps[] = {
            { "unchanged", [] {}, true },
            { "renamed", [&] { presets->XgetProjectPreset (0)->name = "Dawn"; }, true },
            { "other values", [&] { storeGain (*dsp, 0, -30); }, false },
            { "the values of the load again", [&] { storeGain (*dsp, 0, -10); }, true },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.what);
            step.change();
            juce::String unitName;
            EXPECT_EQ (dsp->XunitHoldsPreset (0, presets->XgetPresetName (0), unitName), step.holds);
            // The unit is named only when the answer is no; otherwise the string stays empty.
            EXPECT_EQ (unitName, step.holds ? juce::String() : unit->XgetNameAndAddress());
        }

        // What the device holds for a push is not touched by the look.
        EXPECT_EQ ((*image)->XgetHash (0), loadedHash);
        // Name and device are put back for the next family, which again compiles slot 0 as "Day"
        // in a project without the first device.
        presets->XgetProjectPreset (0)->name = "Day";
        project->XremoveChild (dynamic_cast<XBaseObject*> (device));
    }
}

TEST_F (XUnitHoldsPresetTest, ABrimcastelUnitRecallingByNameHoldsOnlyAPresetOfTheNameWithTheValuesOfItsLoad)
{
    auto* device = placeDevice<XBrimcastelDSPDevice> (*project, 701500, "Stage");
    ASSERT_NE (device, nullptr);
    auto* unit = addRecordingUnit<XBrimcastelDSPPhysicalDevice, XBrimcastelDSPDeviceProxy> (0x5201, "Stage unit");
    ASSERT_NE (addLevel (*device), nullptr);
    ASSERT_TRUE (storeGain (*device, 0, -10));
    ASSERT_TRUE (device->XmapPhysicalDevice (0x5201));

    // No load of this run: nothing is known of the unit's presets, and it recalls by name as ever.
    juce::String unitName;
    // Asked after mapping but before any load, so there is nothing to compare with and the answer
    // is yes.
    EXPECT_TRUE (device->XunitHoldsPreset (0, "Day", unitName));

    Compile compile;
    ASSERT_TRUE (compile.run (*device)) << compile.message;
    auto* loaded = dynamic_cast<XDSPBrimcastelPreset*> (device->presetImage.get());
    ASSERT_NE (loaded, nullptr);
    ASSERT_TRUE (loaded->XhasPreset (0));
    auto* proxy = dynamic_cast<XBrimcastelDSPDeviceProxy*> (unit->XgetDeviceProxy());
    // The load goes through the proxy itself, with the images the compile left in the device, so
    // nothing has to be filled in by hand as for the other families.
    ASSERT_TRUE (proxy->xloadDeviceNetlistPresetSchematic (device->netlistImage.get(), loaded, device->schematicImage.get(),
                                                           device->thirdPartyConfigImage.get(), nullptr, nullptr, false, "Stage", {}, true));

    struct Step { const char* what; std::function<void()> change; bool holds; };
    // Name and values must both match. "Dawn" fails although the gain is still -10, "Day" holds
    // again, and "Day" with -30 fails.
    const Step steps[] = {
        { "unchanged", [] {}, true },
        { "renamed: the unit knows no preset of the new name", [&] { presets->XgetProjectPreset (0)->name = "Dawn"; }, false },
        { "its name again", [&] { presets->XgetProjectPreset (0)->name = "Day"; }, true },
        { "made again under its name with other values", [&] { storeGain (*device, 0, -30); }, false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        // The string is declared outside the loop, so the unit's name from a failed step would
        // otherwise remain for the next one.
        unitName.clear();
        EXPECT_EQ (device->XunitHoldsPreset (0, presets->XgetPresetName (0), unitName), step.holds);
        EXPECT_EQ (unitName, step.holds ? juce::String() : unit->XgetNameAndAddress());
    }
}
