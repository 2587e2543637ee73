#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XUnitModelNames.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"
#include "gui/panels/XNetworkViewDisplay.h"
#include "gui/panels/XProjectEditorPanel.h"
#include "gui/panels/XViewPanels.h"
#include "model/devices/QueltoDevice.h"
#include "model/project/XProjectContainer.h"
#include "net/proxies/PelorandDesignSupport.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/PhysicalDeviceTestSupport.h"
#include "resources/XResourceLibrary.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "support/TestProcess.h"
#include "support/units/SimPelorandUnit.h"
#include "support/units/SimVarnelUnit.h"
#include "support/units/SimulatedSite.h"

#include <map>
#include <memory>

using AppFixtures::Mouse;
using AppFixtures::StartedApplication;

namespace
{
    /** One simulated unit of a model row of the shipped library. */
    struct ModelUnit
    {
        juce::String model;
        int proxyID = 0;
        int tileID = 0;
        bool pelorand = false;
        std::unique_ptr<SimVarnelUnit> varnel;
        std::unique_ptr<SimPelorandUnit> pelorandUnit;
        /** Resets the unit was told so far, and whether it is restarting (silent). */
        size_t resets = 0;
        bool restarting = false;

        unsigned long long deviceID() const { return varnel != nullptr ? varnel->deviceID : pelorandUnit->deviceID; }
    };

    /** The units as running units behave: a heartbeat once a second (without them the program
        takes a unit for offline), and a Pelorand unit told to reset falls silent until the
        program has seen it go, then announces itself again as a restarted unit does. */
    struct RunningUnits : juce::Timer
    {
        explicit RunningUnits (std::vector<std::unique_ptr<ModelUnit>>& unitsToRun) : units (unitsToRun) { startTimer (1000); }
        ~RunningUnits() override { stopTimer(); }

        void timerCallback() override
        {
            for (auto& unit : units)
            {
                if (! unit->pelorand)
                {
                    unit->varnel->sendHeartbeat();
                    continue;
                }

                auto& sim = *unit->pelorandUnit;
                const auto commands = sim.receivedCommands();
                const auto resets = (size_t) std::count (commands.begin(), commands.end(), 1u);

                if (resets > unit->resets)
                    unit->restarting = true;

                unit->resets = resets;

                if (unit->restarting)
                {
                    auto proxy = XPelorandDeviceProxyManager::XgetInstance().XfindDeviceProxy (unit->deviceID());

                    if (proxy && proxy->XgetProxyOnlineStatus())
                        continue;

                    unit->restarting = false;
                    sim.sendIdentity (0);
                }

                sim.sendHeartbeat (0);
            }
        }

        /** Forgets the requests of every unit. */
        void clearReceived()
        {
            for (auto& unit : units)
            {
                if (unit->pelorand)
                    unit->pelorandUnit->clearReceived();
                else
                    unit->varnel->clearReceived();

                unit->resets = 0;
            }
        }

        std::vector<std::unique_ptr<ModelUnit>>& units;
    };

    /** What a unit of a proxy class is sent when it takes its device's design: the command (a
        Pelorand unit) or the word and first target (a Varnel unit) of its first write; empty for
        a unit without DSP, whose device carries its Dante settings only. */
    std::string designWriteOf (int proxyID)
    {
        static const std::map<int, std::string> writes {
            { 300001, "" },                                 // plain Pelorand unit
            { 300002, "20" },                               // Pelorand DSP: netlist load
            { 300003, "57" },                               // mini panel: configuration load
            { 300004, "33280" }, { 300005, "33280" },       // touch and PC panels: panel data
            { 300009, "33280" },                            // Varnel control unit: its control data
            { 300008, "61" },                               // site master: its files
            { 300007, "Upload /Dev/Netlist" },              // Varnel DSP
            { 300013, "Upload /Dev/Netlist" },              // wall plates and amplifier
            { 300011, "UploadFile /./ControlPanelConfig.xml" }, // touch panel
            { 300012, "UploadFile /./ControlPanelConfig.xml" }, // wall controller
            { 300015, "UploadFile /./ControlPanelConfig.xml" }, // Dorve wall plate
        };
        const auto found = writes.find (proxyID);
        return found != writes.end() ? found->second : std::string ("?");
    }

    /** The commands or "word first-target" lines the unit received. */
    std::vector<std::string> requestsOf (ModelUnit& unit)
    {
        std::vector<std::string> lines;

        if (unit.pelorand)
        {
            for (auto c : unit.pelorandUnit->receivedCommands())
                lines.push_back (std::to_string (c));
        }
        else
        {
            for (auto& r : unit.varnel->received())
            {
                if (r.channel != "control" || r.message.word == "KeepAlive")
                    continue;

                auto target = r.message.segments.empty() ? std::string() : r.message.segments[0].target;
                lines.push_back (r.message.word + " " + target.substr (0, target.find ('[')));
            }
        }

        return lines;
    }

    constexpr int varnelDSPProxyID = 300007;

    /** Whether the unit's record marks it as running a design other than its model's built-in one. */
    bool designDiffers (XPhysicalDevice& live)
    {
        const auto flags = XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (live.XgetDeviceProxy(), 0u, [] (XVarnelDeviceID& r) { return r.localStatusFlags; });
        return (flags & QUELTO_LOCAL_STATUS_DESIGN_DIFFERS) != 0;
    }

    /** The General tab's screen inside a set-up dialog's first tab, or null. */
    XDeviceSetupGeneralScreen* generalScreenOf (juce::TabbedComponent& tabs)
    {
        std::function<XDeviceSetupGeneralScreen* (juce::Component*)> find = [&] (juce::Component* c) -> XDeviceSetupGeneralScreen*
        {
            if (c == nullptr)
                return nullptr;

            if (auto* screen = dynamic_cast<XDeviceSetupGeneralScreen*> (c))
                return screen;

            for (auto* child : c->getChildren())
                if (auto* screen = find (child))
                    return screen;

            return nullptr;
        };

        return find (tabs.getTabContentComponent (0));
    }

    /** The program's log so far (its settings turn it on). */
    juce::String logText()
    {
        return juce::File (XSystemSetting::C_Singleton.appDataFolder).getChildFile ("VarnelSystem.log").loadFileAsString();
    }

    using ShippedModels::isPelorandFamily;
    using ShippedModels::isVarnelFamily;
}

// The program is started and ended for real.
ZUDAZEV_TEST_OWN_PROCESS (XShippedModelsOnlineGui);

// A unit of every model the program carries (each model a row with a boot ID names; the Brimcastel
// units, found by their announcements (XBrimcastelDiscoveryGui), and the row of 3rd-party units
// aside) on the simulated network: the
// program as started finds each with its own definitions, shows its tile, makes a project of the
// selected tiles, and takes the project online: each unit takes its device's design.
TEST (XShippedModelsOnlineGui, AUnitOfEveryModelIsFoundMadeAProjectAndTakesItsDevicesDesign)
{
    // The program logs its warnings too, from its start.
    XLogger::C_CurrentLogLevel = XLOG_WARNING;
    StartedApplication started ("DISPLAY_STARTUP=\"FALSE\" LOG_TO_FILE=\"TRUE\"");
    started.boxes.answer (1); // offline work: the test brings its own network
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    SimulatedSite site;
    ASSERT_TRUE (site.started);

    auto& library = XDefinitionLibraryManager::C_Singleton;
    std::vector<std::unique_ptr<ModelUnit>> units;
    unsigned long long nextID = 0x001C2A0F0001ull;

    for (auto id : library.deviceModelLibrary.XgetDefinitionIDList())
    {
        auto* row = dynamic_cast<XDeviceModelDefinition*> (library.deviceModelLibrary.XgetDefinition (id));

        if (row == nullptr || row->bootID == 0 || ! (isPelorandFamily (row->proxyObjectID) || isVarnelFamily (row->proxyObjectID)))
            continue;

        // One unit of each model the row names (an amplifier's two brand names are two units).
        const auto before = units.size();

        for (const auto& name : row->modelTypeNames)
        {
            if (library.varnelDeviceLibrary.XgetDefinition (name) == nullptr)
                continue;

            auto unit = std::make_unique<ModelUnit>();
            unit->model = name;
            unit->proxyID = row->proxyObjectID;
            unit->tileID = row->networkViewObjectID;
            unit->pelorand = isPelorandFamily (row->proxyObjectID);
            const auto unitName = "unit " + juce::String (units.size() + 1);

            if (unit->pelorand)
            {
                unit->pelorandUnit = std::make_unique<SimPelorandUnit> (site.network, nextID++, unit->model.toStdString());
                unit->pelorandUnit->editIdentity ([&] (XPelorandDeviceID& r) { r.deviceName = unitName; });
            }
            else
            {
                unit->varnel = std::make_unique<SimVarnelUnit> (site.network, nextID++, unit->model.toStdString());
                unit->varnel->identity.deviceName = unitName;
            }

            units.push_back (std::move (unit));
        }

        ASSERT_GT (units.size(), before) << row->name;
    }

    ASSERT_GE (units.size(), 32u);

    // Each is empty, as it left the factory, and answers the reads of current values that the
    // program's checks make.
    unsigned char values[64] = {};
    unsigned int valuesLength = 0;
    ASSERT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (values, sizeof (values), valuesLength, "/DSP/GAIN/1/12/0/0/1/0", -12));

    for (auto& unit : units)
    {
        if (unit->pelorand)
        {
            unit->pelorandUnit->setInfo (SimPelorandUnit::Blob::netlist, { 0xFFFFFFFFul, {} });
            unit->pelorandUnit->setInfo (SimPelorandUnit::Blob::schematic, { 0xFFFFFFFFul, {} });
            unit->pelorandUnit->setPreset (70, PelorandDesign::currentValues ({ 0 }));
        }
        else
        {
            unit->varnel->setBlob ("/Dev/CurrentValue", std::string (reinterpret_cast<const char*> (values), valuesLength));
        }

        // A Varnel DSP unit keeps a backup of the project it runs and a diagnostic report.
        if (unit->proxyID == varnelDSPProxyID)
        {
            unit->varnel->setFile (XVarnelDSPDeviceProxy::C_projectBackupFileName.toStdString(), "<QUELTO/>");
            unit->varnel->setFile (XVarnelDSPDeviceProxy::C_diagnosticFileName.toStdString(), "report");
        }
    }

    for (auto& unit : units)
        if (unit->pelorand)
            unit->pelorandUnit->sendIdentity (0);

    RunningUnits running (units);
    running.timerCallback();

    // Each becomes a live unit of its model's classes and shows its tile.
    auto* physical = XPhysicalDeviceManager::XgetInstance();
    auto& panel = *controller.networkViewPanel;
    auto& display = *panel.display;
    ASSERT_TRUE (pumpUntil ([&] { return display.XgetTiles().size() == (int) units.size(); }, 60000)) << logText();

    for (auto& unit : units)
    {
        SCOPED_TRACE (unit->model.toStdString());
        auto* live = physical->XgetDevice (unit->deviceID());
        ASSERT_NE (live, nullptr);
        ASSERT_NE (live->XgetDeviceProxy(), nullptr);
        EXPECT_EQ ((int) live->XgetDeviceProxy()->objectID, unit->proxyID);
        EXPECT_EQ (live->XgetNetworkViewGUIObjectID(), unit->tileID);
        EXPECT_TRUE (pumpUntil ([&] { return live->XgetDeviceProxy()->XgetReadyStatus() != 0; }, 30000)) << logText();

        // The program's Varnel DSP proxy has looked for the unit's backup and report.
        if (auto* dsp = dynamic_cast<XVarnelDSPDeviceProxy*> (live->XgetDeviceProxy()); dsp != nullptr && unit->proxyID == varnelDSPProxyID)
        {
            EXPECT_TRUE (pumpUntil ([&] { return dsp->XisProjectBackupAvailable() && dsp->XisReportAvailable(); }, 30000)) << logText();
        }
    }

    // Online with no project yet: a unit of a model without built-in design (the KOVA amplifiers)
    // is sent no design and is not shown as running another one; an empty plate keeps its state
    // and is shown as differing from the built-in design we only stand in for.
    for (auto& unit : units)
    {
        const auto* plate = XUnitModelNames::wallPlateOf (unit->model);

        if (plate == nullptr)
            continue;

        SCOPED_TRACE (unit->model.toStdString());
        auto* live = physical->XgetDevice (unit->deviceID());
        auto* proxy = live->XgetDeviceProxy();
        const auto differs = [live] { return designDiffers (*live); };

        // Nor is such a unit taken for an empty one: once checked it is ready.
        if (plate->builtInDesign)
            EXPECT_TRUE (pumpUntil (differs, 30000)) << logText();
        else
            EXPECT_TRUE (pumpUntil ([&] { return proxy->XgetReadyStatus() == 1; }, 30000)) << logText();

        EXPECT_EQ (differs(), plate->builtInDesign);
        const auto requests = requestsOf (*unit);
        EXPECT_EQ (std::count (requests.begin(), requests.end(), "Upload /Dev/Netlist"), 0);
        EXPECT_EQ (std::count (requests.begin(), requests.end(), "Run /Dev/NetlistInit"), 0);
        EXPECT_TRUE (unit->varnel->blob ("/Dev/Netlist").empty());
    }

    // A double click on a unit's tile opens its set-up dialog with the tabs of its model (a unit
    // whose model has Dante adds its Dante tab); a Varnel DSP unit's General tab offers its
    // project backup and its diagnostic report.
    Mouse mouse;

    for (auto* tile : display.XgetTiles())
    {
        auto found = std::find_if (units.begin(), units.end(), [&] (auto& u) { return u->deviceID() == XNetworkViewDisplay::XdeviceIDOf (*tile); });
        ASSERT_NE (found, units.end());
        auto& unit = **found;
        SCOPED_TRACE (unit.model.toStdString());

        if (auto* view = tile->findParentComponentOfClass<juce::Viewport>())
            view->setViewPosition (view->getViewPositionX(), tile->getY());

        ASSERT_TRUE (pumpUntil ([&] { return tile->isShowing(); }));
        const auto asked = started.boxes.requests.size();
        mouse.doubleClick (*tile, { 160, 80 });
        ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.size() > asked; }));
        auto* tabs = dynamic_cast<juce::TabbedComponent*> (started.boxes.requests.back().content);
        ASSERT_NE (tabs, nullptr) << started.boxes.requests.back().message;
        EXPECT_TRUE (tabs->getTabNames().joinIntoString ("|").startsWith (ShippedModels::setupTabsOf (unit.model)))
            << tabs->getTabNames().joinIntoString ("|");

        auto* general = generalScreenOf (*tabs);
        ASSERT_NE (general, nullptr);
        const bool dsp = unit.proxyID == varnelDSPProxyID;
        EXPECT_EQ (general->XisRowShown (XDeviceSetupGeneralScreen::backupRow), dsp);
        EXPECT_EQ (general->XisRowShown (XDeviceSetupGeneralScreen::diagnosticRow), dsp);
    }

    // The tiles selected with the mouse (the first clicked, the others added with Ctrl) make a
    // project: one device of each unit's model, mapped to it.
    const juce::ModifierKeys add (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);

    for (int i = 0; i < display.XgetTiles().size(); ++i)
    {
        auto* tile = display.XgetTiles()[i];

        if (auto* view = tile->findParentComponentOfClass<juce::Viewport>())
            view->setViewPosition (view->getViewPositionX(), tile->getY());

        ASSERT_TRUE (pumpUntil ([&] { return tile->isShowing(); }));

        if (i == 0)
            mouse.click (*tile, { 160, 80 });
        else
            mouse.clickWith (*tile, { 160, 80 }, add);
    }

    ASSERT_TRUE (pumpUntil ([&] { return display.selection.size() == (int) units.size(); })) << display.selection.size();
    mouse.click (panel.createButton);
    ASSERT_TRUE (pumpUntil ([&] { return controller.currentView == 2 && controller.projectEditorPanel != nullptr; }));
    auto* project = controller.projectContainer.get();
    ASSERT_NE (project, nullptr);
    EXPECT_EQ (project->children.size(), (int) units.size()) << logText();

    for (auto& unit : units)
    {
        SCOPED_TRACE (unit->model.toStdString());
        auto* live = physical->XgetDevice (unit->deviceID());
        const auto mapped = std::count_if (project->children.begin(), project->children.end(), [&] (XBaseObject* child)
        {
            auto* device = dynamic_cast<XBaseDevice*> (child);
            return device != nullptr && device->mappedUnit == live;
        });
        EXPECT_EQ (mapped, 1);
    }

    // Online: the new project is saved first, then the list is accepted; every unit takes its
    // device's design and the project window waits until all are ready.
    auto& window = *controller.projectEditorPanel;
    const auto projectFile = started.work.child ("site.pjxml");
    started.boxes.answer (1);
    started.boxes.answer (1, projectFile.getFullPathName());
    GoOnlineListAnswering answering (started.boxes);

    running.clearReceived();
    auto* bar = window.XgetProjectTitleBar();
    ASSERT_TRUE (pumpUntil ([&] { return bar->switchButton.isShowing(); }));
    mouse.click (bar->switchButton);
    ASSERT_TRUE (pumpUntil ([&] { return answering.listsShown() == 1; }, 30000)) << logText();
    EXPECT_EQ (answering.rows.size(), (int) units.size()) << answering.rows.joinIntoString ("\n");

    for (const auto& row : answering.rows)
        EXPECT_TRUE (row.endsWith (" [x]")) << row;

    EXPECT_TRUE (pumpUntil ([&] { return ! window.monitoring && window.preparingLabel.getParentComponent() == nullptr; }, 120000))
        << logText();
    EXPECT_TRUE (window.online) << started.boxes.requests.back().message;

    for (auto& unit : units)
    {
        SCOPED_TRACE (unit->model.toStdString());
        auto* live = physical->XgetDevice (unit->deviceID());
        EXPECT_EQ (live->XgetDeviceProxy()->XgetReadyStatus(), 1);
        const auto write = designWriteOf (unit->proxyID);
        const auto requests = requestsOf (*unit);

        if (write.empty())
            continue;

        EXPECT_NE (std::find (requests.begin(), requests.end(), write), requests.end()) << write;
    }

    // A plate runs the design its device was given, never the built-in one we stand in with; an
    // amplifier without built-in design runs its device's design and is not shown as differing.
    for (auto& unit : units)
    {
        const auto* plate = XUnitModelNames::wallPlateOf (unit->model);

        if (plate == nullptr)
            continue;

        SCOPED_TRACE (unit->model.toStdString());
        const auto sent = unit->varnel->blob ("/Dev/Netlist");
        EXPECT_FALSE (sent.empty());

        if (*plate->netlist != 0)
        {
            const auto builtIn = XResourceLibrary::XgetNamedResource (plate->netlist);
            EXPECT_NE (sent, std::string (static_cast<const char*> (builtIn.getData()), builtIn.getSize()));
        }
        else
        {
            EXPECT_FALSE (designDiffers (*physical->XgetDevice (unit->deviceID())));
        }
    }

    // Nothing the program looked up from its start to here was missing from what it carries.
    const auto log = logText();
    EXPECT_TRUE (log.isNotEmpty());
    EXPECT_FALSE (log.contains ("Definition ID not found")) << log;
    EXPECT_FALSE (log.contains ("Definition Name not found")) << log;
}
