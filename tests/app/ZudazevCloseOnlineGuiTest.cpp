#include "app/ProjectWindowFixtures.h"

#include "model/dsp/ModuleValueProxies.h"
#include "model/project/XProjectFile.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XUtility.h"
#include "support/TestProcess.h"
#include "support/units/SimulatedSite.h"
#include "thirdparty/XLuaDeviceDriverManager.h"

using namespace ProjectWindowFixtures;

// The program is started and ended for real.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevCloseOnlineGui);

namespace
{
    constexpr int closeProjectLabel = 12;
    const char* const runTimeQuestion = "Do you wish to save the hardware's run-time parameter settings to the project file?";
    const char* const saveQuestion = "Do you wish to save this project?";

    /** A Varnel DSP device whose unit gives its run-time values back only while asked to. */
    class RefusingDevice : public XVarnelDSPDevice
    {
    public:
        bool XretreveDataFromPhysicalDevice (QueltoResultStatus& status, juce::String& message) override
        {
            if (! refuse)
                return XVarnelDSPDevice::XretreveDataFromPhysicalDevice (status, message);

            status = QUELTO_RESULT_ERROR;
            message << "\n" << name << " gave no values back";
            return false;
        }

        static inline bool refuse = false;
    };

    /** The project window of a started program online on a simulated Varnel unit: a project
        "Rack" (one Varnel DSP device with a Level, mapped to the unit) saved to a file, taken
        online, its design loaded unless the unit holds it up. */
    struct OnlineRack
    {
        OnlineRack() { XLuaDeviceDriverManager::C_debugMode = false; }

        void start()
        {
            ASSERT_NO_FATAL_FAILURE (startOnSimulatedSite (started, site));
            unit = std::make_unique<SimVarnelUnit> (site->network, 0x001C2A0A0511ull, "GENERIC_VARNEL_DSP");
            running = std::make_unique<VarnelHeartbeats> (std::initializer_list<SimVarnelUnit*> { unit.get() });
            live = liveUnitOnceReady (unit->deviceID);
            ASSERT_NE (live, nullptr);

            auto& controller = started.controller();
            controller.xnewProject();
            ASSERT_NE (controller.projectContainer, nullptr);

            // The device is made as the factory makes it, of the class that can refuse.
            {
                auto previous = XObjectFactory::XregisterClass ("XVarnelDSPDevice", [] (const void*) -> XBaseObject* { return new RefusingDevice(); });
                device = placeOnProject<XVarnelDSPDevice> (*controller.projectContainer, varnelDSPID, "Rack");
                XObjectFactory::XregisterClass ("XVarnelDSPDevice", previous);
            }

            ASSERT_NE (dynamic_cast<RefusingDevice*> (device), nullptr);
            level = addLevel (*device);
            ASSERT_NE (level, nullptr);
            level->XsetName ("Level 1");
            ASSERT_TRUE (device->XmapPhysicalDevice ((juce::int64) unit->deviceID));
        }

        /** The unit reports the gain of the Level's channel 0 as its current values, as a unit
            running the design does (the read that ends the load takes them). */
        void unitHoldsGain (int gain)
        {
            const auto target = ModuleValueProxies::addressOf (*level, gainKey, unit->deviceID).XgetControlString();
            unsigned char values[128] = {};
            unsigned int length = 0;
            ASSERT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (values, sizeof (values), length, target, gain));
            unit->setBlob ("/Dev/CurrentValue", std::string (reinterpret_cast<const char*> (values), length));
        }

        /** The online switch with the list accepted; true once the switch has started. */
        bool goOnline()
        {
            auto* bar = window().XgetProjectTitleBar();
            started.boxes.answer (1);                                   // save the changes first
            started.boxes.answer (1, file.getFullPathName());           // under this name
            GoOnlineListAnswering answering (started.boxes);
            Mouse mouse;

            if (! pumpUntil ([&] { return bar->switchButton.isShowing(); }))
                return false;

            mouse.click (bar->switchButton);
            return pumpUntil ([&] { return answering.listsShown() == 1; }, 20000) && window().online;
        }

        bool loaded() { return pumpUntil ([&] { return ! window().monitoring && window().preparingLabel.getParentComponent() == nullptr; }, 60000); }

        XProjectEditorPanel& window() { return *started.controller().projectEditorPanel; }

        /** The side panels show their online notice. */
        static bool sideNoticesShown()
        {
            return XComponentSelectionPanel::XgetInstance()->onlineLabel.getParentComponent() != nullptr
                && XObjectPropertyPanel::XgetInstance()->onlineLabel.getParentComponent() != nullptr;
        }

        static constexpr juce::int32 gainKey = 0;   // Gain, channel 0

        StartedApplication started;
        std::unique_ptr<SimulatedSite> site;
        std::unique_ptr<SimVarnelUnit> unit;
        std::unique_ptr<VarnelHeartbeats> running;
        XPhysicalDevice* live = nullptr;
        XVarnelDSPDevice* device = nullptr;
        XDSPModuleComponent* level = nullptr;
        juce::File file = started.work.child ("rack.pjxml");
    };
}

TEST (ZudazevCloseOnlineGui, ClosingAnOnlineProjectGoesBackToDesignModeFirstAndEveryRefusalKeepsItOpenAndOnline)
{
    OnlineRack rack;
    ASSERT_NO_FATAL_FAILURE (rack.start());
    ASSERT_NO_FATAL_FAILURE (rack.unitHoldsGain (-120));
    auto& boxes = rack.started.boxes;
    auto& controller = rack.started.controller();

    // The user's own values of the Level: the gain the unit will report, the others it will not.
    for (auto& [key, value] : ModuleValueProxies::valuesOf (*rack.level))
        rack.level->XgetCurrentValues()->XsetValue (key, value.isBool() ? juce::var (true) : juce::var (-33));

    ASSERT_TRUE (rack.goOnline()) << boxes.messages().joinIntoString ("\n---\n");
    ASSERT_TRUE (rack.loaded());
    auto* project = controller.projectContainer.get();
    auto* panel = &rack.window();
    ASSERT_TRUE (panel->online);
    ASSERT_TRUE (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled());
    XLuaDeviceDriverManager::C_debugMode = true;

    // File > Close, "Cancel" to the run-time values: still open, still online.
    boxes.requests.clear();
    boxes.answer (0);
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (rack.started.window(), 0, { XLabelText::XgetLabel (closeProjectLabel) }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return ! boxes.requests.empty(); }));
    EXPECT_EQ (boxes.messages(), juce::StringArray (runTimeQuestion));
    ASSERT_EQ (controller.projectContainer.get(), project);
    ASSERT_EQ (controller.projectEditorPanel.get(), panel);
    EXPECT_TRUE (panel->online);
    EXPECT_TRUE (OnlineRack::sideNoticesShown());
    EXPECT_TRUE (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled());
    EXPECT_TRUE (XLuaDeviceDriverManager::C_debugMode.load());

    // File > New, "Save" while the unit cannot give its values: the refusal is told, the
    // project stays open and online, and no new project comes.
    RefusingDevice::refuse = true;
    boxes.requests.clear();
    boxes.answer (1);
    controller.xnewProject();
    ASSERT_EQ (boxes.requests.size(), 2u) << boxes.messages().joinIntoString ("\n---\n");
    EXPECT_EQ (boxes.requests[0].message, runTimeQuestion);
    EXPECT_EQ (boxes.requests[1].message, "Error Setting Project OFFLINE:\n\nPlease fix the following error and retry.\n\n\nRack gave no values back");
    ASSERT_EQ (controller.projectContainer.get(), project);
    ASSERT_EQ (controller.projectEditorPanel.get(), panel);
    EXPECT_TRUE (panel->online);

    // Open Recent (a path), "Save": the unit's gain comes into the project, the values it did not
    // give keep the user's (and the user is told), the project goes offline, and only then is
    // the project saved at the save question: the file holds what the user kept.
    RefusingDevice::refuse = false;
    const auto other = AppFixtures::writeEmptyProject (rack.started.work.child ("hall.pjxml"));
    auto path = other.getFullPathName();
    boxes.requests.clear();
    boxes.answer (1);   // Save the run-time values
    boxes.answer (1);   // Ok to what the units did not give
    boxes.answer (1);   // save the project
    controller.xopenProject (path);

    const auto messages = boxes.messages();
    ASSERT_EQ (messages.size(), 3) << messages.joinIntoString ("\n---\n");
    EXPECT_EQ (messages[0], runTimeQuestion);
    EXPECT_TRUE (messages[1].startsWith ("The units gave no run-time values back for some settings of these modules")) << messages[1];
    EXPECT_TRUE (messages[1].contains ("Rack: ") && messages[1].contains ("Level 1")) << messages[1];
    EXPECT_EQ (messages[2], saveQuestion);
    ASSERT_NE (controller.projectContainer, nullptr);
    EXPECT_EQ (controller.projectContainer->name, "hall") << messages.joinIntoString ("\n---\n");

    auto saved = XProjectFile::XopenProjectFile (rack.file);
    ASSERT_NE (saved, nullptr);
    XDSPModuleComponent* savedLevel = nullptr;

    for (auto* child : saved->children)
        if (auto* savedDevice = dynamic_cast<XVarnelDSPDevice*> (child))
            if (auto* schematic = schematicOf (*savedDevice))
                for (auto* module : schematic->children)
                    if (auto* found = dynamic_cast<XDSPModuleComponent*> (module); found != nullptr && found->name == "Level 1")
                        savedLevel = found;

    ASSERT_NE (savedLevel, nullptr);
    const auto values = ModuleValueProxies::valuesOf (*savedLevel);
    EXPECT_EQ (values.at (OnlineRack::gainKey), juce::var (-120));

    for (auto& [key, value] : values)
        if (key != OnlineRack::gainKey)
            EXPECT_TRUE (value == juce::var (true) || value == juce::var (-33)) << key << " " << value.toString();

    // The next project's palette and property sheet are in design mode; the closed project's
    // periodic reads and driver processing stopped.
    EXPECT_FALSE (OnlineRack::sideNoticesShown());
    EXPECT_FALSE (controller.projectEditorPanel->online);
    EXPECT_FALSE (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled());
    EXPECT_FALSE (XLuaDeviceDriverManager::C_debugMode.load());
}

TEST (ZudazevCloseOnlineGui, ClosingWhileTheUnitStillLoadsAsksAsTheSwitchDoesAndNoKeepsItOpen)
{
    OnlineRack rack;
    ASSERT_NO_FATAL_FAILURE (rack.start());
    auto& boxes = rack.started.boxes;
    auto& controller = rack.started.controller();

    // The unit holds the netlist's upload unanswered: the load stops halfway.
    rack.unit->script ("/Dev/Netlist", SimBehaviour::holdUntilReleased());
    ASSERT_TRUE (rack.goOnline()) << boxes.messages().joinIntoString ("\n---\n");
    ASSERT_TRUE (pumpUntil ([&] { return rack.unit->heldCount() == 1; }, 30000));
    auto* panel = &rack.window();
    ASSERT_TRUE (panel->monitoring);
    ASSERT_TRUE (panel->XisLoadRunning());

    // "No": the load goes on, watched, the project open and online.
    boxes.requests.clear();
    boxes.answer (0);
    ASSERT_FALSE (controller.xcloseProject());
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("You are trying to switch back to OFFLINE mode while system is switching the project"));
    ASSERT_EQ (controller.projectEditorPanel.get(), panel);
    EXPECT_TRUE (panel->online);
    EXPECT_TRUE (panel->monitoring);

    // "Yes": design mode, the load left to finish in the background; no question about the
    // run-time values of a load that did not end; then the close goes on.
    boxes.requests.clear();
    boxes.answer (1);   // leave the load
    boxes.answer (2);   // do not save the project
    const bool closed = controller.xcloseProject();
    boxes.answers.clear();
    EXPECT_TRUE (closed);
    EXPECT_FALSE (boxes.messages().contains (runTimeQuestion)) << boxes.messages().joinIntoString ("\n---\n");
    EXPECT_EQ (controller.projectEditorPanel, nullptr);
    EXPECT_EQ (controller.projectContainer, nullptr);
    EXPECT_FALSE (OnlineRack::sideNoticesShown());
    EXPECT_TRUE (rack.live->XgetDeviceProxy()->XisDesignLoadRunning());

    // The unit answers at last: the load ends on its own.
    rack.unit->release();
    EXPECT_TRUE (pumpUntil ([&] { return ! rack.live->XgetDeviceProxy()->XisDesignLoadRunning(); }, 60000));
}
