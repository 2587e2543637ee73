#include "app/ProjectWindowFixtures.h"

#include "dialogs/XZidadidPresetManagerDialog.h"
#include "model/dsp/ModuleValueProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XUtility.h"
#include "support/TestProcess.h"
#include "support/units/SimulatedSite.h"

using namespace ProjectWindowFixtures;

// The program is started and ended for real.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevOnlinePresetsGui);

namespace
{
    constexpr int presetsCommand = 8274;
    const char* const applied = "Successfully applied Preset to Online Device";
}

TEST (ZudazevOnlinePresetsGui, APresetChangedSinceTheLoadIsNotRecalledOnTheUnitAndSaysSoWhileARenamedOneIsRecalled)
{
    StartedApplication started;
    started.boxes.answer (1); // offline work: the test brings its own network
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& boxes = started.boxes;
    auto& controller = started.controller();

    SimulatedSite site;
    ASSERT_TRUE (site.started);
    SimVarnelUnit unit (site.network, 0x001C2A0A0611ull, "GENERIC_VARNEL_DSP");
    VarnelHeartbeats running { &unit };
    auto* live = dynamic_cast<XVarnelDSPPhysicalDevice*> (liveUnitOnceReady (unit.deviceID));
    ASSERT_NE (live, nullptr);

    // A rack with a Level and two presets of it: "Day" (gain -10) and "Night" (gain -20).
    controller.xnewProject();
    auto* project = controller.projectContainer.get();
    ASSERT_NE (project, nullptr);
    auto* device = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack");
    ASSERT_NE (device, nullptr);
    auto* level = addLevel (*device);
    ASSERT_NE (level, nullptr);
    ASSERT_TRUE (device->XmapPhysicalDevice ((juce::int64) unit.deviceID));
    auto* presets = project->XgetPresetContainer();
    const auto storeGain = [&] (int slot, int gain)
    {
        level->XgetCurrentValues()->XsetValue (0, juce::var (gain));
        return device->XsetCurrentValueToPreset ((juce::uint16) slot);
    };
    ASSERT_TRUE (presets->XaddProjectPresetData (0, "Day", false) && storeGain (0, -10));
    ASSERT_TRUE (presets->XaddProjectPresetData (1, "Night", false) && storeGain (1, -20));
    presets->XnotifyPresetModified();

    // The unit runs the design: it reports a current value, as a unit running one does.
    {
        unsigned char values[128] = {};
        unsigned int length = 0;
        const auto target = ModuleValueProxies::addressOf (*level, 0, unit.deviceID).XgetControlString();
        ASSERT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (values, sizeof (values), length, target, -10));
        unit.setBlob ("/Dev/CurrentValue", std::string (reinterpret_cast<const char*> (values), length));
    }

    // Online: saved first, the list accepted, the design and both presets loaded.
    auto& window = *controller.projectEditorPanel;
    auto* bar = window.XgetProjectTitleBar();
    Mouse mouse;
    {
        boxes.answer (1);
        boxes.answer (1, started.work.child ("presets.pjxml").getFullPathName());
        GoOnlineListAnswering answering (boxes);
        ASSERT_TRUE (pumpUntil ([&] { return bar->switchButton.isShowing(); }));
        mouse.click (bar->switchButton);
        ASSERT_TRUE (pumpUntil ([&] { return answering.listsShown() == 1; }, 20000)) << boxes.messages().joinIntoString ("\n---\n");
        ASSERT_TRUE (pumpUntil ([&] { return ! window.monitoring && window.preparingLabel.getParentComponent() == nullptr; }, 60000));
    }

    ASSERT_TRUE (window.online) << boxes.messages().joinIntoString ("\n---\n");
    ASSERT_TRUE (live->XgetPhysicalDevicePresetHash (0).isNotEmpty());
    ASSERT_TRUE (live->XgetPhysicalDevicePresetHash (1).isNotEmpty());

    // A pick of the title bar's preset list recalls it: what the unit was told, and what the user.
    const auto recall = [&] (int preset)
    {
        drainMessageQueue();
        unit.clearReceived();
        boxes.requests.clear();
        bar->presetPicker.setSelectedId (201, juce::dontSendNotification);   // "Select Preset"
        bar->presetPicker.setSelectedId (preset + 1, juce::sendNotificationSync);
        drainMessageQueue();
        std::string told;

        for (auto& request : unit.received())
            if (request.channel == "control" && request.message.word == "Set" && ! request.message.segments.empty()
                && request.message.segments[0].target == "/Dev/CurrentPreset")
                told += request.message.segments[0].data + ";";

        return told;
    };

    // Unchanged since the load: recalled, as ever.
    EXPECT_EQ (recall (0), "0;");
    EXPECT_EQ (boxes.messages(), juce::StringArray (applied));

    // Only renamed, in the preset manager: the unit recalls by number, and still holds it.
    auto* manager = XZidadidPresetManagerDialog::XgetInstance();
    manager->XsetupDialog (project, presets);
    XZidadidPresetManagerDialog::C_managerScreen->xsetPresetName (1, "Evening");
    ASSERT_EQ (presets->XgetPresetName (1), "Evening");
    EXPECT_EQ (recall (1), "1;");
    EXPECT_EQ (boxes.messages(), juce::StringArray (applied));

    // Changed since the load ("Day" now holds gain -30): the unit holds the old one, so it is
    // told nothing and the user is told which unit does not hold it.
    ASSERT_TRUE (storeGain (0, -30));
    EXPECT_EQ (recall (0), "");
    ASSERT_EQ (boxes.requests.size(), 1u) << boxes.messages().joinIntoString ("\n---\n");
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests[0].message, "Preset (1) - Day is not on these units as the project holds it now: it changed after their last load, "
                                          "and nothing was recalled there. Load the design to them again to take it.\n" + live->XgetNameAndAddress());

    // The preset manager says so while the project is online, and not in design mode.
    ASSERT_TRUE (controller.invokeDirectly (presetsCommand, false));
    EXPECT_TRUE (manager->onlineNote.isVisible());
    EXPECT_EQ (manager->onlineNote.getText(), "The project is online: changes made here reach the units at their next load.");
    boxes.answer (2);   // the units' values not kept
    mouse.click (bar->switchButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! window.online; }));
    ASSERT_TRUE (controller.invokeDirectly (presetsCommand, false));
    EXPECT_FALSE (manager->onlineNote.isVisible());
}
