/*
 * Checks how a project answers questions about its devices' modules by component ID: a module's
 * name, a parameter's name and a parameter's range. The fixture makes a new project for each test;
 * the test places three devices and puts a gain module into two of them. One table of cases then
 * sends known and unknown IDs through the three queries.
 */
#include "model/devices/VarnelFixtures.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/devices/XZorumDevice.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XSchematicContainer.h"

using namespace VarnelFixtures;

class XProjectDeviceQueriesTest : public VarnelDeviceTest
{
protected:
    void SetUp() override
    {
        VarnelDeviceTest::SetUp();
        project = make<XProjectContainer> (130001);
    }

    /** A gain module named as given in the device's first schematic. */
    static XDSPCompilableComponent* addGain (XBaseContainer& device, const juce::String& moduleName)
    {
        // Works only for a device whose first child is a schematic: the cast result is used at
        // once, and the module is made for that schematic and then added to it.
        auto* schematic = dynamic_cast<XSchematicContainer*> (device.children.getFirst());
        auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (5, schematic);
        // Set before the IO points are rebuilt, so that the rebuild sees one channel each way.
        module->inputChannelCount = module->outputChannelCount = 1;
        module->XreConstructIOPointsFromDefinition();
        module->XsetName (moduleName);
        // Taken before release() empties the unique_ptr; the caller gets a pointer it must not
        // delete.
        auto* placed = module.get();
        schematic->XaddChild (module.release());
        return placed;
    }

    std::unique_ptr<XProjectContainer> project;
};

TEST_F (XProjectDeviceQueriesTest, DesignDevicesAnswerForTheirModulesAndOtherChildrenLeaveTheOutputsNeutral)
{
    auto* pelorand = placeDevice<XPelorandDSPDevice> (*project, 700800, "Main DSP");
    auto* varnel = placeDevice<XVarnelDSPDevice> (*project, 702100, "Rack");
    auto* wall = placeDevice<XZorumDevice> (*project, 701021, "Wall");
    ASSERT_TRUE (pelorand != nullptr && varnel != nullptr && wall != nullptr);
    auto* pelorandGain = addGain (*pelorand, "Lobby Gain");
    auto* varnelGain = addGain (*varnel, "Hall Gain");

    struct Case
    {
        juce::uint16 device, module;
        juce::uint8 parameter;
        const char* moduleName;
        const char* parameterName;
        double minimum, maximum;
        int rawMinimum, rawMaximum;
        const char* unit;
    };

    // The raw limits are ten times the dB values: -80.0 goes with -800 and 12.0 with 120. The IDs
    // are read from the placed objects, so the rows do not depend on how component IDs are handed
    // out.
    const Case cases[] = {
        { pelorand->componentID, pelorandGain->componentID, 0, "Lobby Gain", "Gain", -80.0, 12.0, -800, 120, "dB" },
        { varnel->componentID, varnelGain->componentID, 2, "Hall Gain", "Master Gain", -80.0, 12.0, -800, 120, "dB" },
        // A parameter the module's definition does not have: the name is empty and the range 0.
        { pelorand->componentID, pelorandGain->componentID, 9, "Lobby Gain", "", 0.0, 0.0, 0, 0, "" },
        // No such module, a device without a design, no such child.
        { pelorand->componentID, 999, 0, "", "", 0.0, 0.0, 0, 0, "" },
        { wall->componentID, 1, 0, "", "", 0.0, 0.0, 0, 0, "" },
        { 4321, 1, 0, "", "", 0.0, 0.0, 0, 0, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.device) + "/" + juce::String (c.module) + "/" + juce::String (c.parameter));
        EXPECT_EQ (project->XgetProjectDeviceModuleName (c.device, c.module), c.moduleName);
        EXPECT_EQ (project->XgetProjectDeviceModuleParamName (c.device, c.module, c.parameter), c.parameterName);

        // Stale outputs from an earlier query never show through.
        double minimum = 7.5, maximum = 7.5;
        // No row expects 7.5, 7 or "stale", so an output that the query leaves untouched fails
        // even where 0 is expected.
        int rawMinimum = 7, rawMaximum = 7;
        juce::String unit ("stale");
        project->XgetProjectDeviceModuleParamRange (c.device, c.module, c.parameter, minimum, maximum, rawMinimum, rawMaximum, unit);
        EXPECT_DOUBLE_EQ (minimum, c.minimum);
        EXPECT_DOUBLE_EQ (maximum, c.maximum);
        EXPECT_EQ (rawMinimum, c.rawMinimum);
        EXPECT_EQ (rawMaximum, c.rawMaximum);
        EXPECT_EQ (unit, c.unit);
    }
}
