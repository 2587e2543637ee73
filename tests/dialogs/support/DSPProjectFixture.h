#pragma once

#include "model/devices/DeviceFixtures.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/project/XProjectPresets.h"

/** A project with Pelorand DSP devices whose schematics hold level modules: presets and
    3rd-party control names are kept by the modules and gathered by the project. */
class DSPProjectFixture : public DeviceFixtures::DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        project = make<XProjectContainer> (130001);
    }

    void TearDown() override
    {
        project.reset();
        DeviceTest::TearDown();
    }

    /** A Pelorand DSP device with its default schematic and one level module in it. */
    XPelorandDSPDevice* placeDSPDevice (const juce::String& deviceName)
    {
        auto device = make<XPelorandDSPDevice> (700800, project.get());
        EXPECT_TRUE (device->XcreateDefaultChild());
        device->XsetName (deviceName);
        auto* placed = device.get();
        project->XaddChild (device.release());
        addLevel (*placed, "Level");
        return placed;
    }

    /** A level module in the device's schematic. */
    static XDSPCompilableComponent* addLevel (XPelorandDSPDevice& device, const juce::String& moduleName)
    {
        auto* schematic = dynamic_cast<XSchematicContainer*> (device.children[0]);
        auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (5, schematic);
        module->inputChannelCount = module->outputChannelCount = 1;
        module->XreConstructIOPointsFromDefinition();
        module->XsetName (moduleName);
        auto* placed = module.get();
        schematic->XaddChild (module.release());
        return placed;
    }

    /** Adds a project preset and stores the devices' current values in its slot. */
    void addPreset (juce::uint16 id, const juce::String& name, std::initializer_list<XPelorandDSPDevice*> devices)
    {
        ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (id, name, false));

        for (auto* device : devices)
            ASSERT_TRUE (device->XsetCurrentValueToPreset (id));
    }

    XProjectPresetContainer& presets() { return *project->XgetPresetContainer(); }

    std::unique_ptr<XProjectContainer> project;
    TestMessageBoxes boxes;
};
