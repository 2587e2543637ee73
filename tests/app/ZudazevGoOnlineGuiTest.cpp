#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "definitions/XObjectDefinition.h"
#include "dialogs/XZidadidGoOnlineDialog.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/PaletteDragWindow.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XProjectEditorPanel.h"
#include "gui/panels/XViewPanels.h"
#include "model/core/RUZ.h"
#include "model/core/XConnectivityComponent.h"
#include "model/devices/XVarnelBaseDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/project/XProjectContainer.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/protocols/XVarnelService.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XUtility.h"
#include "support/TestProcess.h"
#include "support/units/SimVarnelUnit.h"
#include "support/units/SimulatedSite.h"

using AppFixtures::Mouse;
using AppFixtures::StartedApplication;

// The program is started and ended for real.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevGoOnlineGui);

namespace
{
    /** The unit holds current values, as a unit running a design does: the read-back that ends
        a design push reads them (an empty answer is a failed read, and a push then succeeded
        only when another read of the unit happened to be running at that moment). */
    bool holdCurrentValues (SimVarnelUnit& unit)
    {
        unsigned char values[64] = {};
        unsigned int valuesLength = 0;

        if (! XUtility::XaddNextTargetNumericDataToBuffer (values, sizeof (values), valuesLength, "/DSP/GAIN/1/12/0/0/1/0", -12))
            return false;

        unit.setBlob ("/Dev/CurrentValue", std::string (reinterpret_cast<const char*> (values), valuesLength));
        return true;
    }
}

TEST (ZudazevGoOnlineGui, AUnitsTileBecomesAProjectThatGoesOnlineLoadsTheUnitAndComesBack)
{
    StartedApplication started;
    started.boxes.answer (1); // offline work: no interfaces here, the test brings its own network
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    // The site and its unit go before the program ends (its proxies then find the unit gone).
    SimulatedSite site;
    ASSERT_TRUE (site.started);
    SimVarnelUnit unit (site.network, 0x001C2A0A0311ull, "GENERIC_VARNEL_DSP");
    unit.sendHeartbeat();

    ASSERT_TRUE (holdCurrentValues (unit));

    // The unit shows as a tile; a click selects it and the create button makes a project of it.
    auto& panel = *controller.networkViewPanel;
    auto& display = *panel.display;
    ASSERT_TRUE (pumpUntil ([&] { return display.XgetTiles().size() == 1 && display.XgetTiles()[0]->isShowing(); }, 30000));
    auto* live = dynamic_cast<XVarnelDSPPhysicalDevice*> (XPhysicalDeviceManager::XgetInstance()->XgetDevice (unit.deviceID));
    ASSERT_NE (live, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return live->XgetDeviceProxy()->XgetReadyStatus() != 0; }, 30000));

    Mouse mouse;
    // A point of the tile that none of its labels and buttons covers.
    mouse.click (*display.XgetTiles()[0], { 160, 80 });
    ASSERT_TRUE (pumpUntil ([&] { return panel.createButton.isEnabled(); }));
    mouse.click (panel.createButton);
    ASSERT_TRUE (pumpUntil ([&] { return controller.currentView == 2 && controller.projectEditorPanel != nullptr; }));
    auto& window = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();
    ASSERT_NE (project, nullptr);
    ASSERT_EQ (project->children.size(), 1);
    auto* device = dynamic_cast<XVarnelDSPDevice*> (project->children[0]);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->mappedUnit, live);

    // Online: the new project is saved first (the user names it), then the list is accepted.
    const auto projectFile = started.work.child ("site.pjxml");
    started.boxes.answer (1);                                   // save the changes first
    started.boxes.answer (1, projectFile.getFullPathName());   // under this name
    GoOnlineListAnswering answering (started.boxes);
    unit.clearReceived();
    auto* bar = window.XgetProjectTitleBar();
    ASSERT_TRUE (pumpUntil ([&] { return bar->switchButton.isShowing(); }));
    mouse.click (bar->switchButton);
    ASSERT_TRUE (pumpUntil ([&] { return answering.listsShown() == 1; }, 20000));
    EXPECT_TRUE (projectFile.existsAsFile());
    EXPECT_EQ (answering.rows, juce::StringArray (device->name + " -> " + live->XgetDeviceProxy()->XgetDeviceName() + " [x]"));

    // The unit takes the design; the overlay stays until it is ready, then goes.
    ASSERT_TRUE (pumpUntil ([&] { return ! window.monitoring && window.preparingLabel.getParentComponent() == nullptr; }, 60000));
    EXPECT_TRUE (window.online);
    const auto words = unit.receivedWords ("control");
    EXPECT_NE (std::find (words.begin(), words.end(), "Upload"), words.end());
    EXPECT_FALSE (unit.blob ("/Dev/Netlist").empty());
    EXPECT_EQ (live->XgetDeviceProxy()->XgetReadyStatus(), 1);
    EXPECT_TRUE (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled());

    // The project backup holds the saved project.
    const auto backup = XProjectEditorPanel::XgetProjectBackupFile();
    ASSERT_TRUE (backup.existsAsFile());
    {
        juce::ZipFile zip (backup);
        ASSERT_EQ (zip.getNumEntries(), 1);
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (0));
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->readEntireStreamAsString(), projectFile.loadFileAsString());
    }

    // The unit, the project's scheduler master, keeps that backup.
    juce::MemoryBlock zipped;
    ASSERT_TRUE (backup.loadFileAsData (zipped));
    EXPECT_EQ (unit.file ("/root/data/ProjectFileBackup.xml"), std::string (static_cast<const char*> (zipped.getData()), zipped.getSize()));

    // Back to design mode, the units' values not kept.
    started.boxes.answer (2);
    mouse.click (bar->switchButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! window.online; }));
    EXPECT_EQ (started.boxes.requests.back().message, "Do you wish to save the hardware's run-time parameter settings to the project file?");
    EXPECT_FALSE (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled());
}

TEST (ZudazevGoOnlineGui, TheMakersFamiliesArePlacedFromThePaletteAndADroppedDSPDeviceMappedToItsUnitTakesItsDesignOnline)
{
    StartedApplication started;
    started.boxes.answer (1); // offline work: the test brings its own network
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    SimulatedSite site;
    ASSERT_TRUE (site.started);
    SimVarnelUnit unit (site.network, 0x001C2A0A0411ull, "GENERIC_VARNEL_DSP");
    ASSERT_TRUE (holdCurrentValues (unit));
    VarnelHeartbeats running { &unit };
    ASSERT_TRUE (pumpUntil ([&] { return XPhysicalDeviceManager::XgetInstance()->XgetDevice (unit.deviceID) != nullptr; }, 30000));
    auto* live = dynamic_cast<XVarnelDSPPhysicalDevice*> (XPhysicalDeviceManager::XgetInstance()->XgetDevice (unit.deviceID));
    ASSERT_NE (live, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return live->XgetDeviceProxy()->XgetReadyStatus() != 0; }, 30000));

    // A new project: the palette shows the system tree by maker.
    controller.xnewProject();
    ASSERT_TRUE (pumpUntil ([&] { return controller.currentView == 2 && controller.projectEditorPanel != nullptr; }));
    auto* editor = dynamic_cast<XProjectEditor*> (controller.projectEditorPanel->XgetEditor());
    ASSERT_NE (editor, nullptr);
    auto& palette = *controller.componentSelectionPanel->selectionDisplay;
    ASSERT_TRUE (pumpUntil ([&] { return palette.treeView.getRootItem() == palette.systemTreeByMaker.get() && editor->isShowing(); }));
    auto* project = controller.projectContainer.get();
    ASSERT_NE (project, nullptr);

    // One device of each family, found under Devices, Quelto and its family's label, dragged
    // onto the canvas with the pointer.
    const struct { QueltoObjectID id; const char* family; } families[] = {
        { 702100, "Varnel Processors" }, { 700800, "Pelorand Processors" }, { 701023, "I/O Expansion Frames" },
        { 701012, "Control Devices" }, { 701013, "User Interfaces" }, { 701500, "Processors" },
        { 700860, "Amplifiers" } };
    int placed = 0;

    for (const auto& f : families)
    {
        SCOPED_TRACE (f.family);
        auto* leaf = PaletteDragWindow::leafOf (*palette.treeView.getRootItem(), f.id);
        ASSERT_NE (leaf, nullptr);
        auto* family = dynamic_cast<XTreeBranchItem*> (leaf->getParentItem());
        auto* maker = family != nullptr ? dynamic_cast<XTreeBranchItem*> (family->getParentItem()) : nullptr;
        ASSERT_NE (maker, nullptr);
        EXPECT_EQ (family->name, f.family);
        EXPECT_EQ (maker->name, "Quelto");

        const juce::Point<int> onEditor (30 + 265 * (placed % 4), 90 + 430 * (placed / 4));
        const auto failed = PaletteDragWindow::dragDefinitionOnto (palette, f.id, *editor, onEditor);
        ASSERT_TRUE (failed.isEmpty()) << failed.toStdString();
        ASSERT_TRUE (pumpUntil ([&] { return project->children.size() == placed + 1; }));
        EXPECT_EQ ((int) project->children.getLast()->objectID, (int) f.id);

        // Each lands with the points of its cards, to be cabled at once (the Brimcastel DSP
        // device came without any: its main board's inputs and outputs and its Dante points).
        auto* points = dynamic_cast<XConnectivityComponent*> (project->children.getLast());
        ASSERT_NE (points, nullptr);
        juce::StringArray labels;

        for (auto* point : points->inputPoints)
            labels.add (point->baseLabel);

        EXPECT_GT (points->inputPoints.size() + points->outputPoints.size(), 0);

        if (f.id == 701500)
        {
            EXPECT_TRUE (labels.contains ("Input 1")) << labels.joinIntoString (", ");
            EXPECT_TRUE (labels.contains ("Dante In 1")) << labels.joinIntoString (", ");
            juce::StringArray outputs;

            for (auto* point : points->outputPoints)
                outputs.add (point->baseLabel);

            EXPECT_TRUE (outputs.contains ("Output 1")) << outputs.joinIntoString (", ");
            EXPECT_TRUE (outputs.contains ("Dante Out 1")) << outputs.joinIntoString (", ");
        }

        ++placed;
    }

    // The README's picture of a first project is this window, taken when asked for.
    if (const auto path = juce::SystemStats::getEnvironmentVariable ("ZUDAZEV_README_SCREENSHOT", {}); path.isNotEmpty())
    {
        auto& window = started.window();
        const auto image = window.createComponentSnapshot (window.getLocalBounds());
        juce::MemoryOutputStream png;
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));
        ASSERT_TRUE (juce::File (path).replaceWithData (png.getData(), png.getDataSize()));
    }

    // The Varnel DSP device maps to the unit.
    auto* device = dynamic_cast<XVarnelDSPDevice*> (project->children[0]);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->XmapPhysicalDevice ((juce::int64) unit.deviceID));
    EXPECT_EQ (device->mappedUnit, live);

    // Online: the new project is saved under a name, then the list is accepted as it stands.
    // The unit holds no design yet, so its row is ticked; the devices without a unit are not.
    auto& window = *controller.projectEditorPanel;
    auto* bar = window.XgetProjectTitleBar();
    Mouse mouse;
    const auto projectFile = started.work.child ("palette.pjxml");
    started.boxes.answer (1);
    started.boxes.answer (1, projectFile.getFullPathName());
    auto unitName = live->XgetDeviceProxy()->XgetDeviceName();

    // The list's rows as the user should see them, in the order the window lists the devices.
    const auto expectedRows = [&] (bool ticked)
    {
        juce::StringArray rows;

        for (auto* listed : window.deviceList)
            if (auto* placed = dynamic_cast<XVarnelBaseDevice*> (listed))
                rows.add (placed->name + (placed == device ? " -> " + unitName + (ticked ? " [x]" : " [ ]") : " -> Device Not Mapped. [ ]"));

        return rows.joinIntoString ("\n");
    };

    {
        GoOnlineListAnswering answering (started.boxes);
        unit.clearReceived();
        ASSERT_TRUE (pumpUntil ([&] { return bar->switchButton.isShowing(); }));
        mouse.click (bar->switchButton);
        ASSERT_TRUE (pumpUntil ([&] { return answering.listsShown() == 1; }, 20000));
        EXPECT_EQ (window.deviceList.size(), (int) std::size (families));
        EXPECT_EQ (answering.rows.joinIntoString ("\n"), expectedRows (true));
        ASSERT_TRUE (pumpUntil ([&] { return ! window.monitoring && window.preparingLabel.getParentComponent() == nullptr; }, 60000));
    }

    // The unit took the device's design, named after the device, and runs it.
    EXPECT_TRUE (window.online);
    EXPECT_TRUE (projectFile.existsAsFile());
    const auto firstLoad = unit.received();
    const auto uploaded = [] (const std::vector<SimVarnelUnit::Request>& requests, const std::string& target)
    {
        return std::any_of (requests.begin(), requests.end(), [&] (const SimVarnelUnit::Request& r)
        {
            return r.channel == "control" && r.message.word == "Upload" && ! r.message.segments.empty() && r.message.segments[0].target == target;
        });
    };
    EXPECT_TRUE (uploaded (firstLoad, "/Dev/Netlist"));
    EXPECT_TRUE (uploaded (firstLoad, "/Dev/Schematic"));
    const auto netlist = unit.blob ("/Dev/Netlist");
    EXPECT_FALSE (netlist.empty());
    EXPECT_EQ (unit.value ("/Dev/Name"), device->name.toStdString());
    EXPECT_EQ (live->XgetDeviceProxy()->XgetReadyStatus(), 1);
    EXPECT_EQ (live->XgetPhysicalDeviceNetlistHash().toStdString(), unit.value ("/Dev/Netlist/Hash"));

    // Its record took the name the load gave it: the list names it so from now on.
    EXPECT_EQ (live->XgetDeviceProxy()->XgetDeviceName(), device->name);
    unitName = device->name;

    // Back to design mode, the unit's values not kept.
    started.boxes.answer (2);
    mouse.click (bar->switchButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! window.online; }));

    // Online again: the unit now holds the same design, so its row starts unticked ("Skip
    // loading! Use device current parameters"); the user ticks it, and the design is loaded
    // again in full.
    {
        GoOnlineListAnswering answering (started.boxes);
        juce::String remark;
        answering.edit = [&] (XZidadidGoOnlineScreen& screen)
        {
            const int row = window.deviceList.indexOf (device);
            remark = screen.remarkLabels[row]->getText();
            auto* toggle = screen.loadToggles[row];

            if (toggle->isEnabled() && toggle->isVisible())
                toggle->setToggleState (true, juce::sendNotificationSync);
        };
        unit.clearReceived();
        mouse.click (bar->switchButton);
        ASSERT_TRUE (pumpUntil ([&] { return answering.listsShown() == 1; }, 20000));
        EXPECT_EQ (answering.rows.joinIntoString ("\n"), expectedRows (false));
        EXPECT_EQ (remark, "Skip loading! Use device current parameters");
        ASSERT_TRUE (pumpUntil ([&] { return ! window.monitoring && window.preparingLabel.getParentComponent() == nullptr; }, 60000));
    }

    EXPECT_TRUE (window.online);
    EXPECT_TRUE (uploaded (unit.received(), "/Dev/Netlist"));
    EXPECT_EQ (unit.blob ("/Dev/Netlist"), netlist);
    EXPECT_EQ (live->XgetDeviceProxy()->XgetReadyStatus(), 1);

    started.boxes.answer (2);
    mouse.click (bar->switchButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! window.online; }));
}
