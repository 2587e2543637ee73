#pragma once

// The real program in the test process, talking over the veth link of SimUnitNamespaces to
// simulated units that run as processes of their own (SimUnitProcess), whatever their family:
// the program started on the PC's address with its log on, the units' tiles and live units
// found, a project made from selected tiles, taken online and back, and the message loop
// checked while a unit is away. The suite that uses it runs in a process of its own
// (ZUDAZEV_TEST_OWN_PROCESS), makes its SimUnitNamespaces before the program starts (the
// program binds its servers to the PC's address) and declares the units after the program
// (they go first: the program then finds them gone instead of the other way round).

#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "gui/panels/XNetworkViewDisplay.h"
#include "gui/panels/XProjectEditorPanel.h"
#include "gui/panels/XViewPanels.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "model/project/XProjectContainer.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XSystemSetting.h"
#include "support/TestChild.h"
#include "support/units/SimUnitProcesses.h"
#include "support/units/SimulatedSite.h"

namespace CrossProcessFixtures
{
    using AppFixtures::Mouse;
    using AppFixtures::StartedApplication;

    /** A value set on a unit reaches the program as the program follows it: a Varnel unit
        pushes only the parameters of periodic modules (which the program subscribes to), and a
        level's gain is none; a Pelorand unit's push is one datagram, which a lossy link may
        lose. While this lives the program reads all the unit's values every two seconds, as the
        DSP_PERIODIC_READ setting does (off in the built-in settings); without it only a full
        read that something else started would bring a value not pushed. */
    struct PeriodicValueRead
    {
        PeriodicValueRead() : before (XSystemSetting::C_Singleton.dspPeriodicRead) { XSystemSetting::C_Singleton.dspPeriodicRead = 2; }
        ~PeriodicValueRead() { XSystemSetting::C_Singleton.dspPeriodicRead = before; }

        const int before;
        JUCE_DECLARE_NON_COPYABLE (PeriodicValueRead)
    };

    /** A wait for what crosses the link and the program's threads, longer under
        ThreadSanitizer, which makes every thread many times slower. */
    inline int scaledWait (int ms)
    {
#if defined(TEST_CHILD_UNDER_THREAD_SANITIZER)
        return ms * 4;
#else
        return ms;
#endif
    }

    /** The program's settings: no start-up screen, its log written to its file. */
    inline constexpr const char* C_programSettings = "DISPLAY_STARTUP=\"FALSE\" LOG_TO_FILE=\"TRUE\"";

    /** The program as started on the PC's side of the link: its one interface is the PC's
        address. Make it after the SimUnitNamespaces. */
    struct ProgramOnLink : StartedApplication
    {
        ProgramOnLink() : StartedApplication (C_programSettings, { juce::IPAddress (SimUnitNamespaces::C_pcAddress) }) {}
    };

    /** Starts the program and waits for its start-up; the Dante start's question (no local
        Dante services on the link) is answered to go on without Dante. */
    inline void startProgram (StartedApplication& started)
    {
        started.boxes.answer (1);
        started.start();
        ASSERT_TRUE (started.waitForStartup (60000));
    }

    /** The program's log so far (its settings turn it on). */
    inline juce::String programLog()
    {
        return juce::File (XSystemSetting::C_Singleton.appDataFolder).getChildFile ("VarnelSystem.log").loadFileAsString();
    }

    /** How often the text stands in the program's log. */
    inline int programLogCount (const juce::String& text)
    {
        const auto log = programLog();
        int count = 0;

        for (int at = log.indexOf (text); at >= 0; at = log.indexOf (at + 1, text))
            ++count;

        return count;
    }

    /** The network view's tile of a unit, or null. */
    inline XNVDeviceGUIComponent* tileOf (XNetworkViewDisplay& display, juce::uint64 deviceID)
    {
        for (auto* tile : display.XgetTiles())
            if (XNetworkViewDisplay::XdeviceIDOf (*tile) == deviceID)
                return tile;

        return nullptr;
    }

    inline XNetworkViewDisplay& networkView (StartedApplication& started) { return *started.controller().networkViewPanel->display; }

    /** The live unit of a device ID, or null. */
    inline XPhysicalDevice* liveUnit (juce::uint64 deviceID)
    {
        return XPhysicalDeviceManager::XgetInstance()->XgetDevice (deviceID);
    }

    /** Waits until the unit's tile shows it online and its proxy has read its state (ready
        status known); the tile, or null. */
    inline XNVDeviceGUIComponent* waitForOnlineTile (StartedApplication& started, juce::uint64 deviceID, int timeoutMs = 30000)
    {
        auto& display = networkView (started);
        const bool found = pumpUntil ([&]
        {
            auto* tile = tileOf (display, deviceID);
            auto* live = liveUnit (deviceID);
            return tile != nullptr && tile->isShowing() && tile->XisDeviceOnline() && live != nullptr
                && live->XgetDeviceProxy() != nullptr && live->XgetDeviceProxy()->XgetReadyStatus() != 0;
        }, timeoutMs);

        return found ? tileOf (display, deviceID) : nullptr;
    }

    /** What the program holds of a unit as the unit reported it, in the words a unit program's
        identity uses, for comparison with what the unit says of itself. */
    struct ReportedIdentity
    {
        juce::String name, model, address, version;
        bool operator== (const ReportedIdentity&) const = default;
    };

    inline ReportedIdentity identityOf (XPhysicalDevice& live)
    {
        auto* proxy = live.XgetDeviceProxy();

        if (proxy == nullptr)
            return {};

        const auto id = proxy->XgetDeviceIDSnapshot();
        return { proxy->XgetDeviceName(), id->deviceModelName, proxy->XgetDeviceIPAddressString(), live.XgetDeviceVersionString() };
    }

    inline void PrintTo (const ReportedIdentity& r, std::ostream* out)
    {
        *out << "{ name \"" << r.name << "\", model \"" << r.model << "\", address " << r.address << ", version \"" << r.version << "\" }";
    }

    /** Each unit's tile comes online and the program holds what the unit reports of itself
        (reported), the unit logged the program's first request of it (firstRequest), and the
        view has a tile for each unit and no other; the tiles, in the units' order. Call it
        within ASSERT_NO_FATAL_FAILURE. */
    inline void expectListed (StartedApplication& started, const std::vector<SimUnitProcess*>& units,
                              const std::function<ReportedIdentity (const SimUnitProcess&)>& reported, const std::string& firstRequest,
                              std::vector<XNVDeviceGUIComponent*>& tiles)
    {
        tiles.clear();

        for (auto* unit : units)
        {
            SCOPED_TRACE (unit->address());
            tiles.push_back (waitForOnlineTile (started, unit->deviceID));
            ASSERT_NE (tiles.back(), nullptr) << programLog() << unit->log();
            EXPECT_EQ (identityOf (*liveUnit (unit->deviceID)), reported (*unit));
            EXPECT_TRUE (unit->waitForLogPumping (firstRequest)) << unit->log();
        }

        EXPECT_EQ (networkView (started).XgetTiles().size(), units.size());
    }

    /** Selects the tiles with the mouse (a click on the first, Ctrl-clicks on the others, on a
        point that none of a tile's labels and buttons covers) and presses the network view's
        create button: a project of the selected units, shown in the project view. Null when no
        project came. */
    inline XProjectContainer* projectFromTiles (StartedApplication& started, const juce::Array<XNVDeviceGUIComponent*>& tiles)
    {
        auto& controller = started.controller();
        auto& panel = *controller.networkViewPanel;
        Mouse mouse;

        for (int i = 0; i < tiles.size(); ++i)
        {
            if (i == 0)
                mouse.click (*tiles[i], { 160, 80 });
            else
                mouse.clickWith (*tiles[i], { 160, 80 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
        }

        if (! pumpUntil ([&] { return panel.createButton.isEnabled(); }))
            return nullptr;

        mouse.click (panel.createButton);

        if (! pumpUntil ([&] { return controller.currentView == 2 && controller.projectEditorPanel != nullptr; }))
            return nullptr;

        return controller.projectContainer.get();
    }

    /** Presses the shown project's online switch as the user does: the project saved under the
        file when asked first, the go-online list read and accepted (with the user's changes made
        by `edit`). The rows the list showed ("device -> unit [x]"); the test fails when no list
        came. The load then runs: loadEnded tells when it has. */
    inline juce::StringArray pressLoad (StartedApplication& started, const juce::File& projectFile,
                                        const std::function<void (XZidadidGoOnlineScreen&)>& edit = {})
    {
        auto& window = *started.controller().projectEditorPanel;
        auto* bar = window.XgetProjectTitleBar();

        if (! projectFile.existsAsFile())
        {
            started.boxes.answer (1);                                  // save the changes first
            started.boxes.answer (1, projectFile.getFullPathName());  // under this name
        }

        GoOnlineListAnswering answering (started.boxes);
        answering.edit = edit;
        Mouse mouse;
        EXPECT_TRUE (pumpUntil ([&] { return bar->switchButton.isShowing(); }));
        mouse.click (bar->switchButton);
        EXPECT_TRUE (pumpUntil ([&] { return answering.listsShown() == 1; }, 20000)) << "no go-online list";
        return answering.rows;
    }

    /** Whether the shown project's load has ended: no unit watched, the overlay gone. */
    inline bool loadEnded (StartedApplication& started)
    {
        auto& window = *started.controller().projectEditorPanel;
        return ! window.monitoring && window.preparingLabel.getParentComponent() == nullptr;
    }

    /** Takes the shown project online (pressLoad) and waits until the overlay of the load has
        gone. The rows the list showed; the test fails when it did not get online. */
    inline juce::StringArray goOnline (StartedApplication& started, const juce::File& projectFile,
                                       const std::function<void (XZidadidGoOnlineScreen&)>& edit = {}, int timeoutMs = 60000)
    {
        const auto rows = pressLoad (started, projectFile, edit);
        EXPECT_TRUE (pumpUntil ([&] { return loadEnded (started); }, timeoutMs)) << "the load did not end";
        EXPECT_TRUE (started.controller().projectEditorPanel->online);
        return rows;
    }

    /** Back to design mode, the units' run-time values not kept in the project. */
    inline bool goOffline (StartedApplication& started)
    {
        auto& window = *started.controller().projectEditorPanel;
        started.boxes.answer (2);
        Mouse mouse;
        mouse.click (window.XgetProjectTitleBar()->switchButton);
        return pumpUntil ([&] { return ! window.online; });
    }

    /** The program's log lines written since the log had the length that name the unit: its
        address or its device ID in the forms the program writes. */
    inline juce::StringArray linesNaming (const SimUnitProcess& unit, int since)
    {
        const auto id = juce::String::toHexString ((juce::int64) unit.deviceID);
        juce::StringArray lines, naming;
        lines.addLines (programLog().substring (since));

        for (const auto& line : lines)
            if (line.contains (juce::String (unit.address())) || line.containsIgnoreCase (id) || line.contains (juce::String ((juce::int64) unit.deviceID)))
                naming.add (line);

        return naming;
    }

    /** Whether the message loop runs: a message posted now is handled within the time. */
    inline bool messageLoopRuns (int timeoutMs = 2000)
    {
        auto handled = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([handled] { *handled = true; });
        return pumpUntil ([handled] { return *handled; }, timeoutMs);
    }
}

// A palette device placed in the shown project and mapped to a unit from its block's menu, for
// any family.
#include "app/ProjectWindowFixtures.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "model/devices/QueltoDevice.h"

namespace CrossProcessFixtures
{
    /** What placeAndMapFromPalette placed: the device, its block, the editor showing it. */
    struct PlacedDevice
    {
        XBaseDevice* device = nullptr;
        XGUISizableComponent* block = nullptr;
        XProjectEditor* editor = nullptr;
    };

    /** Drags the palette's device of the definition onto the shown project's editor at the
        point (the project then has one child more, not mapped) and maps it to the unit from its
        block's menu ("Map Physical Device ..." and the unit's entry); with unmapAfter, unmaps it
        the same way. Fails the test when a step does not come; call it within
        ASSERT_NO_FATAL_FAILURE. */
    inline void placeAndMapFromPalette (StartedApplication& started, XProjectContainer& project, QueltoObjectID definition,
                                        juce::uint64 deviceID, PlacedDevice& placed, bool unmapAfter = false,
                                        juce::Point<int> at = { 320, 90 })
    {
        auto& controller = started.controller();
        placed.editor = dynamic_cast<XProjectEditor*> (controller.projectEditorPanel->XgetEditor());
        ASSERT_NE (placed.editor, nullptr);
        auto& editor = *placed.editor;
        auto& palette = *controller.componentSelectionPanel->selectionDisplay;
        ASSERT_TRUE (pumpUntil ([&] { return palette.treeView.getRootItem() == palette.systemTreeByMaker.get() && editor.isShowing(); }));

        const int before = project.children.size();
        const auto dropped = PaletteDragWindow::dragDefinitionOnto (palette, definition, editor, at);
        ASSERT_TRUE (dropped.isEmpty()) << dropped.toStdString();
        ASSERT_TRUE (pumpUntil ([&] { return project.children.size() == before + 1; }));
        placed.device = dynamic_cast<XBaseDevice*> (project.children[before]);
        ASSERT_NE (placed.device, nullptr);
        EXPECT_EQ (placed.device->mappedDeviceID, 0);
        ASSERT_TRUE (ProjectWindowFixtures::settleDragImage());

        placed.block = ProjectWindowFixtures::shownViewOf (editor, project.children[before]);
        ASSERT_NE (placed.block, nullptr);
        auto& block = *placed.block;
        auto* device = placed.device;
        const juce::StringArray mapPath { "Map Physical Device ...", XDeviceGUIComponent::XgetUnitText (liveUnit (deviceID)) };
        juce::String failure;
        ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (block, { block.getWidth() / 2, 20 }, mapPath, failure)) << failure;
        ASSERT_TRUE (pumpUntil ([&] { return device->mappedDeviceID == (juce::int64) deviceID; }));

        if (! unmapAfter)
            return;

        ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (block, { block.getWidth() / 2, 20 }, mapPath, failure)) << failure;
        ASSERT_TRUE (pumpUntil ([&] { return device->mappedDeviceID == 0; }));
    }
}
