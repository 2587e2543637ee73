#include "ids/images/XDSPCardPreset.h"
#include "model/devices/VarnelFixtures.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XModulePreset.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/project/XProjectPresets.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "support/MemoryCheck.h"

// The presets a Varnel DSP device's compile puts into its images: a value no slot can carry is
// left out and told, and a site of twenty devices with 200 presets each holds what the presets
// carry, not 1 MiB a slot.

using namespace VarnelFixtures;

class XVarnelDSPDevicePresetsTest : public VarnelDeviceTest
{
protected:
    void SetUp() override
    {
        VarnelDeviceTest::SetUp();
        project = make<XProjectContainer> (130001);
    }

    void TearDown() override
    {
        project.reset();
        VarnelDeviceTest::TearDown();
    }

    /** A device mapped to a unit of its own, with a module of the definition in its schematic. */
    XVarnelDSPDevice* placeMappedDevice (const juce::String& name, juce::uint64 unitID)
    {
        auto* device = placeDevice<XVarnelDSPDevice> (*project, dspID, name);
        addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (unitID, name + " Unit");
        EXPECT_TRUE (device->XmapPhysicalDevice ((juce::int64) unitID));
        return device;
    }

    static XDSPCompilableComponent* addModule (XVarnelDSPDevice& device, QueltoObjectID definition, const juce::String& name, int channels)
    {
        auto* schematic = XDeviceSchematics::XgetSchematics (device.children).getFirst();
        auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (definition, schematic);
        module->inputChannelCount = module->outputChannelCount = channels;
        module->XreConstructIOPointsFromDefinition();
        module->XsetName (name);
        auto* placed = module.get();
        schematic->XaddChild (module.release());
        return placed;
    }

    static constexpr QueltoObjectID dspID = 702100, levelID = 5, customFIRID = 66;
    std::unique_ptr<XProjectContainer> project;
};

TEST_F (XVarnelDSPDevicePresetsTest, AValueMadeOfBytesIsLeftOutOfThePresetsAndToldOnce)
{
    auto* device = placeMappedDevice ("Rack", 7200);
    auto* fir = addModule (*device, customFIRID, "FIR 1", 1);
    auto* gain = addModule (*device, levelID, "Gain", 1);
    auto* presets = project->XgetPresetContainer();
    const unsigned char coefficients[] = { 1, 2, 3, 4 };

    for (juce::uint16 slot : { 3, 5 })
    {
        ASSERT_TRUE (presets->XaddProjectPresetData (slot, "Preset " + juce::String (slot + 1), false));
        fir->xcreateEmptyPreset (slot);
        fir->XgetPreset (slot)->XsetValue (0, 255, 0, 6, juce::var (juce::MemoryBlock (coefficients, sizeof (coefficients))));
        gain->xcreateEmptyPreset (slot);
        gain->XgetPreset (slot)->XsetValue (0, 0, 0, 0, juce::var (-60));
    }

    Compile c;
    ASSERT_TRUE (c.run (*device)) << c.message;
    EXPECT_EQ (c.status, QUELTO_RESULT_WARNING);
    EXPECT_EQ (c.message, "Device \"Rack\": a preset cannot carry a value made of bytes, so its presets leave these values out and recalling "
                          "one keeps what the device holds (preset numbers in brackets): FIR 1 / Coefficients (4, 6)\n");

    // The slot carries the gain and nothing of the coefficients (which a recall would have set to 0).
    juce::uint32 size = 0;
    const auto* bytes = device->presetImage->XgetFilledPresetBuffer (3, size);
    ASSERT_NE (bytes, nullptr);
    const auto text = juce::String::fromUTF8 ((const char*) bytes + XDSPCardPreset::C_headerSize, (int) (size - XDSPCardPreset::C_headerSize));
    EXPECT_EQ (text, "/DSP/Level__0/" + juce::String (gain->componentID) + "/0/0/0/0:-60\r");

    // The netlist keeps the coefficients, as bytes.
    const std::string netlist ((const char*) device->netlistImage->XgetBuffer(), device->netlistImage->XgetDataSize());
    EXPECT_NE (netlist.find ("/D_B/CUSTFIR0/" + std::to_string (fir->componentID) + "/0/255/0/6:"), std::string::npos);
}

TEST_F (XVarnelDSPDevicePresetsTest, TwentyDevicesWith200PresetsHoldWhatThePresetsCarry)
{
    if (! ProcessFootprint::memoryMeasured ("20 devices with 200 presets"))
        return;

    // Twenty devices, each a level module of 24 channels whose 49 values make a preset of about
    // 1.5 KB, stored in all 200 presets.
    auto* presets = project->XgetPresetContainer();

    for (juce::uint16 slot = 0; slot < 200; ++slot)
        ASSERT_TRUE (presets->XaddProjectPresetData (slot, "Preset " + juce::String (slot + 1), false));

    juce::Array<XVarnelDSPDevice*> devices;

    for (int d = 0; d < 20; ++d)
    {
        auto* device = placeMappedDevice ("Rack " + juce::String (d + 1), 7300 + (juce::uint64) d);
        addModule (*device, levelID, "Level", 24);

        for (juce::uint16 slot = 0; slot < 200; ++slot)
            ASSERT_TRUE (device->XsetCurrentValueToPreset (slot));

        devices.add (device);
    }

    // Each compile keeps its images until the push: all twenty are held at the end.
    constexpr long long bound = 64ll * 1024 * 1024;
    const auto before = (long long) *ProcessFootprint::allocatedBytes();
    juce::uint64 slotBytes = 0;

    for (auto* device : devices)
    {
        Compile c;
        ASSERT_TRUE (c.run (*device)) << c.message;
        ASSERT_TRUE (device->presetImage->XhasPreset (199));
        slotBytes += device->presetImage->XgetHeldBytes();
        const auto grown = (long long) *ProcessFootprint::allocatedBytes() - before;
        ASSERT_LT (grown, bound) << device->name << ": " << grown / 1024 << " KiB";
    }

    const auto grown = (long long) *ProcessFootprint::allocatedBytes() - before;
    std::printf ("[   NOTE   ] 20 compiled devices with 200 presets: %lld KiB more held, %llu KiB of it in preset slots\n", grown / 1024,
                 (unsigned long long) slotBytes / 1024);
    RecordProperty ("compiled_kib", (int) (grown / 1024));
    RecordProperty ("preset_slot_kib", (int) (slotBytes / 1024));

    // The slots hold about what they carry: 4,000 presets of about 1.5 KB each.
    juce::uint32 size = 0;
    ASSERT_NE (devices[0]->presetImage->XgetFilledPresetBuffer (0, size), nullptr);
    EXPECT_GT (size, 1200u);
    EXPECT_LT (size, 2000u);
    EXPECT_LT (slotBytes, (juce::uint64) 4000 * 2 * size);
}
