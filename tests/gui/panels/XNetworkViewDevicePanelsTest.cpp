/*
 * Checks the windows that a network view opens over itself for a unit: an editor on the schematic
 * a DSP unit holds, or the hardware controls of a wall plate. A test registers a recording unit,
 * gives its proxy a definition and, for a DSP unit, puts design bytes in the proxy's image before
 * it calls an open handler with the unit and a position. What opened is read back from the panel's
 * maps, which are keyed by the unit's ID. A changed design is announced through the unit's action
 * callback, so the new bytes have to be in the image before that call. Closing by the title button
 * is complete once the message queue has been drained.
 */
#include "gui/panels/TitledPanelFixtures.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XVarnelDeviceID.h"
#include "gui/editors/XSchematicEditor.h"
#include "gui/panels/XControlPanel.h"
#include "gui/panels/XViewPanels.h"
#include "model/panels/XExpandableControlPanelContainer.h"
#include "net/proxies/XDSPProxyManager.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "model/devices/XDeviceSchematics.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

using namespace TitledPanelFixtures;

// Gives each test a fresh panel inside the host and one definition to put on its units. The
// helpers build the state a unit would have after a load, so a test can go straight to the open
// handlers.
class XNetworkViewDevicePanelsTest : public TitledPanelTest
{
protected:
    // The base fixture goes first because the panel is placed in its host. At 1000 x 800 the panel
    // holds a 500 x 400 window at (40, 60) whole.
    void SetUp() override
    {
        TitledPanelTest::SetUp();
        panel = std::make_unique<XNetworkViewPanel>();
        host.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, 1000, 800);
        definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ("GENERIC_VARNEL_DSP"));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // definition.
        ASSERT_NE (definition, nullptr);
    }

    // The panel leaves the host while it still exists, and is freed before the proxy manager its
    // controls were bound through is deleted.
    void TearDown() override
    {
        host.removeChildComponent (panel.get());
        panel.reset();
        // The controls bound online left their parameter proxies with the manager.
        XDSPProxyManager::XdeleteInstance();
        TitledPanelTest::TearDown();
    }

    /** A Varnel DSP unit of the model holding the design of a project device (compiled for it). */
    XVarnelDSPPhysicalDevice* unitWithDesign (juce::uint64 id, const juce::String& name)
    {
        // The unit is registered before the device is placed, so that the device can be mapped to
        // this ID and then compiled for it.
        auto* unit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (id, name);
        auto* proxy = dynamic_cast<XVarnelDSPDeviceProxy*> (unit->XgetDeviceProxy());
        proxy->XsetDeviceDefinitionCache (definition);

        auto* device = placeDevice<XVarnelDSPDevice> (*project, DeviceFixtures::varnelDSPDefinitionID, name + " design");
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value. A
        // failed mapping or compile is reported, and the caller still gets the unit.
        EXPECT_TRUE (device->XmapPhysicalDevice ((juce::int64) id));
        DeviceFixtures::Compile compile;
        EXPECT_TRUE (compile.run (*device)) << compile.message;

        // Without a compiled image nothing is copied, and the unit comes back with no design from
        // here.
        if (device->schematicImage != nullptr)
            holdDesign (*proxy, { device->schematicImage->XgetBuffer(), device->schematicImage->XgetBufferSize() });

        return unit;
    }

    // Replaces the proxy's image by a copy of the bytes. The buffer stays with the image, so
    // nobody frees it here. An empty block still asks for a buffer of size 0 but skips the copy.
    static void holdDesign (XVarnelDSPDeviceProxy& proxy, const juce::MemoryBlock& bytes)
    {
        // Held from making the buffer to the end of the copy, so that a reader taking the same
        // lock never meets a half-filled image.
        const juce::ScopedLock lock (proxy.XgetDesignLock());
        auto& image = proxy.XgetSchematicCache();

        if (auto* buffer = image.XcreateSchematicBuffer ((juce::uint32) bytes.getSize()); buffer != nullptr && bytes.getSize() > 0)
            std::memcpy (buffer, bytes.getData(), bytes.getSize());
    }

    // Reset in TearDown and not left to the fixture's destructor, which would run only after the
    // base had been torn down.
    std::unique_ptr<XNetworkViewPanel> panel;
    // Borrowed from the definition library; the fixture never deletes it.
    XVarnelDeviceDefinition* definition = nullptr;
};

TEST_F (XNetworkViewDevicePanelsTest, ADSPUnitsSchematicOpensOnceOverTheViewOnTheUnitAndClosesWithItsPanel)
{
    auto* unit = unitWithDesign (0x7A01, "Rack");
    // The last two arguments are the window's top left corner within the panel, so (40, 60) with
    // the size 500 x 400 ends at (540, 460).
    panel->XopenDSPDeviceControlRequestHandler (unit, 40, 60);

    // Asserted, so that a window that did not open ends the test before its pointer is used.
    ASSERT_TRUE (panel->deviceEditorPanels.contains (0x7A01));
    auto* opened = panel->deviceEditorPanels[0x7A01];
    EXPECT_EQ (opened->getParentComponent(), panel.get());
    EXPECT_EQ (opened->getBounds(), juce::Rectangle<int> (40, 60, 500, 400));
    EXPECT_EQ (opened->XgetPanelName(), "Rack");
    EXPECT_EQ (opened->operatingMode, QUELTO_GUI_CONTROL_MODE);
    EXPECT_EQ (opened->mappedDeviceID, 0x7A01);
    // 0.7 has no exact binary form, so the zoom is compared with a tolerance that suits a float as
    // well as a double.
    EXPECT_NEAR (opened->XgetTitleBarZoom(), 0.7, 1e-6);
    EXPECT_TRUE (opened->panelListeners.contains (panel.get()));

    // The unit's own design, in an editor that shows no title block and takes no drops.
    ASSERT_TRUE (panel->deviceSchematics.contains (0x7A01));
    auto* schematic = panel->deviceSchematics[0x7A01];
    auto* editor = dynamic_cast<XSchematicEditor*> (opened->editor);
    ASSERT_NE (editor, nullptr);
    // Pointers are compared: the editor has to work on the very schematic the map holds, not on a
    // copy of it.
    EXPECT_EQ (editor->modelContainer, schematic);
    EXPECT_FALSE (editor->showTitleBlock);
    EXPECT_EQ (editor->editingDeviceModelName, definition->name);
    EXPECT_EQ (editor->editingDeviceProcessorName, definition->PROCESSOR);
    EXPECT_EQ (schematic->hwPanelName, definition->HW_PANEL_NAME);
    EXPECT_EQ (schematic->dspType, definition->DSP_D_TYPE);

    // A second request leaves the open panel as it is.
    opened->setTopLeftPosition (100, 100);
    // The window opened at (40, 60), was moved to (100, 100) and is now requested at (300, 300).
    // Still finding it at (100, 100) tells an untouched window from one that was moved or built
    // again.
    panel->XopenDSPDeviceControlRequestHandler (unit, 300, 300);
    EXPECT_EQ (panel->deviceEditorPanels.size(), 1);
    EXPECT_EQ (panel->deviceEditorPanels[0x7A01], opened);
    EXPECT_EQ (opened->getPosition(), juce::Point<int> (100, 100));

    // Its close button closes it for good: panel and schematic go.
    opened->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_CLOSE);
    // The window is expected to be gone only after the posted messages have run. From here on the
    // pointers to the window, its editor and its schematic must not be used, so the checks go by
    // the maps.
    drainMessageQueue();
    EXPECT_TRUE (panel->deviceEditorPanels.size() == 0);
    EXPECT_TRUE (panel->deviceSchematics.size() == 0);
    // Empty maps alone would not show that the component left the panel, so its children are
    // searched as well.
    for (auto* child : panel->getChildren())
        EXPECT_EQ (dynamic_cast<XEditorPanel*> (child), nullptr);

    // Opened again, it is left open when the view goes (the view frees it).
    panel->XopenDSPDeviceControlRequestHandler (unit, 40, 60);
    EXPECT_EQ (panel->deviceEditorPanels.size(), 1);
}

// A unit's design changes (a load ended, or a check found another design on it): its window is
// built again from the design the unit now holds, where it stood, or closed when the unit
// holds none; a window of the old design never stays to drive the new one.
TEST_F (XNetworkViewDevicePanelsTest, ADSPWindowFollowsTheDesignTheUnitNowHolds)
{
    auto* unit = unitWithDesign (0x7A02, "Rack");
    auto* proxy = dynamic_cast<XVarnelDSPDeviceProxy*> (unit->XgetDeviceProxy());
    panel->XopenDSPDeviceControlRequestHandler (unit, 40, 60);
    ASSERT_TRUE (panel->deviceEditorPanels.contains (0x7A02));
    panel->deviceEditorPanels[0x7A02]->setTopLeftPosition (120, 90);
    auto* oldSchematic = panel->deviceSchematics[0x7A02];
    // Kept as a number, because the old schematic cannot be counted on once the window has been
    // built again.
    const auto oldCount = oldSchematic->children.size();

    // The unit's record names another design before the event comes: the window's controls
    // send nothing meanwhile.
    const auto recordHash = [proxy] (const juce::String& hash)
    {
        // The device ID record is guarded by the state lock, not by the design lock that guards
        // the image.
        const juce::ScopedLock lock (proxy->XgetStateLock());
        dynamic_cast<XVarnelDeviceID*> (proxy->XgetDeviceIDObject())->schematicHash = hash;
    };
    // Both checks are first seen to be true with the record untouched, so that the false results
    // further down come from the changed hash alone.
    EXPECT_TRUE (oldSchematic->XisLiveDesignCurrent());
    ASSERT_GT (oldSchematic->children.size(), 0);
    auto* shown = dynamic_cast<XCompilableComponent*> (oldSchematic->children[0]);
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (shown->XisInTheUnitsDesign());
    // Only the record changes here: the image keeps its old bytes and no event is sent, which is
    // the gap between a load and its announcement.
    recordHash ("another design");
    EXPECT_FALSE (oldSchematic->XisLiveDesignCurrent());
    EXPECT_FALSE (shown->XisInTheUnitsDesign());

    // The unit takes another design: one module more.
    auto* other = placeDevice<XVarnelDSPDevice> (*project, DeviceFixtures::varnelDSPDefinitionID, "Other design");
    // A second project device is mapped to the same unit, so that its design is compiled for
    // 0x7A02 too.
    ASSERT_TRUE (other->XmapPhysicalDevice (0x7A02));
    auto* design = XDeviceSchematics::XgetSchematics (other->children).getFirst();
    auto module = XObjectFactory::XcreateOwned<XDSPModuleComponent> (5, design);
    ASSERT_NE (module, nullptr);
    // The module's IO points are built from its definition before it joins the design and the
    // design is compiled.
    module->XreConstructIOPointsFromDefinition();
    // release gives the module up to the design, which holds it as a child from here on.
    ASSERT_TRUE (design->XaddChild (module.release()));
    DeviceFixtures::Compile compile;
    ASSERT_TRUE (compile.run (*other)) << compile.message;
    holdDesign (*proxy, { other->schematicImage->XgetBuffer(), other->schematicImage->XgetBufferSize() });
    // The callback is called directly and no queue is drained afterwards, so the window has to be
    // built again by the time it returns. Sent before the bytes were in place, the event would
    // find the old design.
    unit->actionListenerCallback (XBaseProxy::C_actionText[C_proxyActionDesignFiles]);

    ASSERT_TRUE (panel->deviceEditorPanels.contains (0x7A02)) << "built again";
    auto* rebuilt = panel->deviceEditorPanels[0x7A02];
    // The test last wrote "another design" to the record and does not touch it again, yet the
    // window built from the new bytes has to count as current.
    EXPECT_TRUE (panel->deviceSchematics[0x7A02]->XisLiveDesignCurrent()) << "the rebuilt window follows the record";
    // This is where the window had been moved to, not the (40, 60) it was first opened at.
    EXPECT_EQ (rebuilt->getPosition(), juce::Point<int> (120, 90));
    auto* schematic = panel->deviceSchematics[0x7A02];
    EXPECT_EQ (dynamic_cast<XSchematicEditor*> (rebuilt->editor)->modelContainer, schematic);
    EXPECT_EQ (schematic->children.size(), oldCount + 1) << "the window shows the old design";
    EXPECT_EQ (panel->deviceEditorPanels.size(), 1);

    // The unit holds no design it can show: the window goes.
    holdDesign (*proxy, {});
    {
        const juce::ScopedLock lock (proxy->XgetDesignLock());
        proxy->XgetSchematicCache().XcreateSchematicBuffer (0);
    }
    // The same event that built the window again now finds an empty image and closes it. Unlike
    // after the title button, no messages are drained before the checks.
    unit->actionListenerCallback (XBaseProxy::C_actionText[C_proxyActionDesignFiles]);
    EXPECT_EQ (panel->deviceEditorPanels.size(), 0);
    EXPECT_EQ (panel->deviceSchematics.size(), 0);
    for (auto* child : panel->getChildren())
        EXPECT_EQ (dynamic_cast<XEditorPanel*> (child), nullptr);
}

// The other families' windows follow their unit's design the same way: a Pelorand unit's
// schematic image, a Brimcastel unit's design (its modules as the unit lists them).
TEST_F (XNetworkViewDevicePanelsTest, PelorandAndBrimcastelWindowsFollowTheDesignTheirUnitNowHolds)
{
    // Pelorand: the schematic as a project device's compile gives it, one module more the second time.
    auto* pelorandDefinition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ("GENERIC_PELORAND_DSP_UNIT"));
    auto* brimcastelDefinition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ("GENERIC_BRIMCASTEL_DSP"));
    ASSERT_TRUE (pelorandDefinition != nullptr && brimcastelDefinition != nullptr);
    // The Brimcastel half needs a definition with FIXED_ARCHI off, so the test stops if the
    // library says otherwise.
    ASSERT_FALSE (brimcastelDefinition->FIXED_ARCHI);

    auto* pelorand = addRecordingUnit<XPelorandDSPPhysicalDevice, XPelorandDSPDeviceProxy> (0x7A03, "Pelorand Rack");
    auto* pelorandProxy = dynamic_cast<XPelorandDSPDeviceProxy*> (pelorand->XgetDeviceProxy());
    pelorandProxy->XsetDeviceDefinitionCache (pelorandDefinition);
    auto* brimcastel = addRecordingUnit<XBrimcastelDSPPhysicalDevice, XBrimcastelDSPDeviceProxy> (0x7A04, "Brimcastel Rack");
    auto* brimcastelProxy = dynamic_cast<XBrimcastelDSPDeviceProxy*> (brimcastel->XgetDeviceProxy());
    brimcastelProxy->XsetDeviceDefinitionCache (brimcastelDefinition);

    // Does the work of holdDesign with the image and its lock passed separately, since one proxy
    // gives its image through XgetSchematicImage and the other through XgetSchematicCache.
    const auto hold = [] (XDSPQueltoSchematic& image, juce::CriticalSection& lock, const juce::MemoryBlock& bytes)
    {
        const juce::ScopedLock held (lock);

        if (auto* buffer = image.XcreateSchematicBuffer ((juce::uint32) bytes.getSize()); buffer != nullptr && bytes.getSize() > 0)
            std::memcpy (buffer, bytes.getData(), bytes.getSize());
    };

    // Returns the image of a design with this many modules added. The count also makes the ID of
    // the unit compiled for, 1 giving 0x7B01 and 2 giving 0x7B02, so a count should be asked for
    // once per test.
    const auto compiled = [this] (int modules)
    {
        // Compiled for a unit of its own, as a project device mapped to it is.
        const auto compiledFor = (juce::uint64) (0x7B00 + modules);
        addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (compiledFor, "Compile " + juce::String (modules));
        auto* device = placeDevice<XVarnelDSPDevice> (*project, DeviceFixtures::varnelDSPDefinitionID, "Design " + juce::String (modules));
        EXPECT_TRUE (device->XmapPhysicalDevice ((juce::int64) compiledFor));
        auto* design = XDeviceSchematics::XgetSchematics (device->children).getFirst();

        for (int i = 0; i < modules; ++i)
        {
            auto module = XObjectFactory::XcreateOwned<XDSPModuleComponent> (5, design);
            module->XreConstructIOPointsFromDefinition();
            design->XaddChild (module.release());
        }

        DeviceFixtures::Compile compile;
        EXPECT_TRUE (compile.run (*device)) << compile.message;
        // A device without an image gives an empty block, which hold turns into a unit without a
        // design.
        return device->schematicImage != nullptr ? juce::MemoryBlock (device->schematicImage->XgetBuffer(), device->schematicImage->XgetBufferSize())
                                                 : juce::MemoryBlock();
    };

    // Writes the module list as JSON text. For 2 the array has the entries "Zone 0" and "Zone 1",
    // alike in class and controls.
    const auto awDesign = [] (int modules)
    {
        juce::StringArray entries;

        for (int i = 0; i < modules; ++i)
            entries.add ("{\"mod_name\":\"Zone " + juce::String (i) + "\",\"classID\":\"11000\",\"ctrlList\":[{\"ctrl_name\":\"gain\",\"size\":2}]}");

        const auto text = "[" + entries.joinIntoString (",") + "]";
        // The block copies the text, so it outlives the local string. The byte count leaves out
        // the terminating null.
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    };

    struct Case
    {
        const char* family;
        XPhysicalDevice* unit;
        juce::uint64 id;
        // Puts a design of that many modules in the unit's image, or an empty one when the count
        // is negative.
        std::function<void (int modules)> give;
    };

    const Case cases[] = {
        { "Pelorand", pelorand, 0x7A03, [&] (int n) { hold (pelorandProxy->XgetSchematicImage(), pelorandProxy->XgetDesignLock(), n < 0 ? juce::MemoryBlock() : compiled (n)); } },
        { "Brimcastel", brimcastel, 0x7A04, [&] (int n) { hold (brimcastelProxy->XgetSchematicCache(), brimcastelProxy->XgetDesignLock(), n < 0 ? juce::MemoryBlock() : awDesign (n)); } },
    };

    // Both families go through the same three states: one module and open, two modules and an
    // event, nothing and an event. The first case ends with its window closed, so the second
    // starts on a panel without any.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        c.give (1);
        panel->XopenDSPDeviceControlRequestHandler (c.unit, 30, 40);
        ASSERT_TRUE (panel->deviceEditorPanels.contains (c.id));
        // Only the difference counts, as a schematic may hold children besides the modules added
        // here.
        const auto before = panel->deviceSchematics[c.id]->children.size();

        c.give (2);
        c.unit->actionListenerCallback (XBaseProxy::C_actionText[C_proxyActionDesignFiles]);
        ASSERT_TRUE (panel->deviceEditorPanels.contains (c.id)) << "built again";
        EXPECT_EQ (panel->deviceSchematics[c.id]->children.size(), before + 1) << "the window shows the old design";
        EXPECT_EQ (panel->deviceEditorPanels[c.id]->getPosition(), juce::Point<int> (30, 40));

        c.give (-1);
        c.unit->actionListenerCallback (XBaseProxy::C_actionText[C_proxyActionDesignFiles]);
        EXPECT_FALSE (panel->deviceEditorPanels.contains (c.id)) << "a window of a design the unit no longer holds";
        EXPECT_FALSE (panel->deviceSchematics.contains (c.id));
    }
}

TEST_F (XNetworkViewDevicePanelsTest, UnitsWithoutModelDesignOrAReadableDesignOpenNothing)
{
    // This unit does hold a compiled design; taking its definition away leaves that as the one
    // thing it lacks.
    auto* noModel = unitWithDesign (0x7B01, "No model");
    dynamic_cast<XVarnelDSPDeviceProxy*> (noModel->XgetDeviceProxy())->XsetDeviceDefinitionCache (nullptr);

    auto* noDesign = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (0x7B02, "Empty");
    dynamic_cast<XVarnelDSPDeviceProxy*> (noDesign->XgetDeviceProxy())->XsetDeviceDefinitionCache (definition);

    auto* garbled = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (0x7B03, "Garbled");
    auto* garbledProxy = dynamic_cast<XVarnelDSPDeviceProxy*> (garbled->XgetDeviceProxy());
    garbledProxy->XsetDeviceDefinitionCache (definition);
    // The text breaks off inside a tag, so the image is not empty but cannot be parsed as XML.
    const juce::String notXML = "<SCHEMATIC><broken";
    holdDesign (*garbledProxy, { notXML.toRawUTF8(), notXML.getNumBytesAsUTF8() });

    auto* plain = addUnit<XPhysicalDevice> (0x7B04);

    // The list type is written out because pointers to different unit classes and nullptr have no
    // common type to deduce. Both handlers are tried with all five.
    for (auto* unit : std::initializer_list<XPhysicalDevice*> { noModel, noDesign, garbled, plain, nullptr })
    {
        panel->XopenDSPDeviceControlRequestHandler (unit, 10, 10);
        panel->XopenSimpleDSPDeviceControlRequestHandler (unit, 10, 10);
    }

    EXPECT_TRUE (panel->deviceEditorPanels.size() == 0);
    EXPECT_TRUE (panel->deviceSchematics.size() == 0);
    EXPECT_TRUE (panel->deviceControlPanels.size() == 0);
    // The models are checked too: a refused request may not leave a half-built entry behind.
    EXPECT_TRUE (panel->deviceModels.size() == 0);
}

TEST_F (XNetworkViewDevicePanelsTest, AWallPlateOpensItsHardwareControlsOnceAndItsClosingFreesThem)
{
    auto* plateModel = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ("QVT-IO-XLR"));
    ASSERT_NE (plateModel, nullptr);
    auto* plate = addRecordingUnit<XVarnelQVTIOPhysicalDevice, XVarnelQVTIODeviceProxy> (0x7C01, "Lectern");
    dynamic_cast<XVarnelQVTIODeviceProxy*> (plate->XgetDeviceProxy())->XsetDeviceDefinitionCache (plateModel);

    // Its tile may ask for the schematic too: a plate has only its controls.
    panel->XopenDSPDeviceControlRequestHandler (plate, 30, 50);
    EXPECT_EQ (panel->deviceEditorPanels.size(), 0);

    panel->XopenSimpleDSPDeviceControlRequestHandler (plate, 30, 50);
    ASSERT_TRUE (panel->deviceControlPanels.contains (0x7C01));
    auto* opened = panel->deviceControlPanels[0x7C01];
    // Window, document and model are kept in three maps under the same unit ID.
    auto* document = panel->deviceControlContainers[0x7C01];
    ASSERT_NE (document, nullptr);
    ASSERT_NE (dynamic_cast<XVarnelQVTIODevice*> (panel->deviceModels[0x7C01]), nullptr);
    EXPECT_EQ (opened->XgetPanelName(), "Lectern");
    EXPECT_EQ (opened->getPosition(), juce::Point<int> (30, 50));
    // The window is sized from its document, 4 wider and 27 higher: a container of 300 x 200 would
    // give 304 x 227.
    EXPECT_EQ (opened->getWidth(), document->containerWidth + 4);
    EXPECT_EQ (opened->getHeight(), document->containerHeight + 27);
    EXPECT_EQ (opened->operatingMode, QUELTO_GUI_CONTROL_MODE);
    EXPECT_EQ (opened->mappedDeviceID, 0x7C01);
    EXPECT_NE (opened->display, nullptr);

    panel->XopenSimpleDSPDeviceControlRequestHandler (plate, 300, 300);
    EXPECT_EQ (panel->deviceControlPanels.size(), 1);

    opened->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_CLOSE);
    drainMessageQueue();
    // The three maps have to be emptied together. The pointers taken from them above are no longer
    // valid here.
    EXPECT_EQ (panel->deviceControlPanels.size(), 0);
    EXPECT_EQ (panel->deviceControlContainers.size(), 0);
    EXPECT_EQ (panel->deviceModels.size(), 0);
}
