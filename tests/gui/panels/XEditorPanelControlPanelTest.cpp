#include "gui/panels/ControlPanelFixtures.h"

#include "gui/editors/XSchematicEditor.h"
#include "model/core/XEditingAttributes.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XSchematicContainer.h"

using namespace ControlPanelFixtures;

class XEditorPanelControlPanelTest : public ControlPanelTest {};

TEST_F (XEditorPanelControlPanelTest, AModulePanelOpensFromItsTemplateOnceAndKeepsItsPlaceSizeAndZoomInTheModule)
{
    const juce::uint16 id = level->componentID;
    panel->XeditDSPParameterRequest (id, level);

    auto* opened = controlPanel (id);
    ASSERT_NE (opened, nullptr);
    ASSERT_NE (opened->display, nullptr);
    EXPECT_EQ (opened->display->modelContainer, document (id));
    EXPECT_GT (document (id)->children.size(), 0);
    EXPECT_EQ (opened->XgetPanelName(), level->name);
    EXPECT_TRUE (opened->isVisible());
    EXPECT_EQ (panel->openChildCount, 1);
    EXPECT_TRUE (opened->display->pageChangeListeners.contains (panel.get()));

    // The place is the module's + 30 (nothing scrolled, zoom 1); the size the page's + (4, 27).
    auto* attributes = level->editingAttributes.get();
    ASSERT_NE (attributes, nullptr);
    EXPECT_EQ (opened->editingAttributes, attributes);
    const juce::Rectangle<int> stored (attributes->x, attributes->y, attributes->width, attributes->height);
    EXPECT_EQ (stored, juce::Rectangle<int> (200, 100, document (id)->containerWidth + 4, document (id)->containerHeight + 27));
    EXPECT_EQ (opened->getBounds(), stored);

    // Asked again: the same panel, counted open again.
    panel->XeditDSPParameterRequest (id, level);
    EXPECT_EQ (controlPanel (id), opened);
    EXPECT_EQ (panel->openChildCount, 2);

    // A zoom step in design mode is kept in the module and marks its project.
    opened->XsetContentZoomScale (0.5f);
    EXPECT_DOUBLE_EQ (attributes->scale, 0.5);
    EXPECT_TRUE (project->modified);

    // Gone and opened again: the module's place, size and zoom come back.
    EXPECT_TRUE (panel->XdeleteChildControlPanel (id));
    EXPECT_FALSE (panel->XdeleteChildControlPanel (id));
    EXPECT_EQ (controlPanel (id), nullptr);
    EXPECT_EQ (document (id), nullptr);
    panel->XeditDSPParameterRequest (id, level);
    ASSERT_NE (controlPanel (id), nullptr);
    EXPECT_EQ (controlPanel (id)->getBounds(), stored);
    EXPECT_DOUBLE_EQ (controlPanel (id)->XgetTitleBarZoom(), 0.5);
}

TEST_F (XEditorPanelControlPanelTest, PelorandModulesShowOnlyTheirConnectedChannels)
{
    struct Case
    {
        QueltoDSPType family;
        int connected, shown;
    };

    // 16 channels: a Pelorand-family module shows the connected ones when fewer are connected.
    const Case cases[] = {
        { QUELTO_DSP_PELORAND, 4, 4 },
        { QUELTO_DSP_PELORAND, 0, 16 },
        { QUELTO_DSP_PELORAND, 20, 16 },
        { QUELTO_DSP_VARNEL, 4, 16 },
    };

    juce::uint16 id = 500;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (id);
        auto& module = shapedModule (16, c.family, c.connected);
        panel->XeditDSPParameterRequest (id, &module);
        ASSERT_NE (document (id), nullptr);
        EXPECT_EQ (document (id)->lastInputCount, c.shown);
        EXPECT_EQ (document (id)->lastOutputCount, c.shown);
        ++id;
    }
}

TEST_F (XEditorPanelControlPanelTest, ReopeningAfterTheModuleChangedExpandsAgainInPlace)
{
    auto& module = shapedModule (16, QUELTO_DSP_PELORAND, 2);
    panel->XeditDSPParameterRequest (600, &module);
    auto* opened = controlPanel (600);
    ASSERT_NE (opened, nullptr);
    EXPECT_EQ (document (600)->lastInputCount, 2);

    opened->XsetSizeAndPosition (300, 200, 260, 220);
    const auto place = opened->getBounds();
    module.physical = 6;
    panel->XeditDSPParameterRequest (600, &module);

    EXPECT_EQ (controlPanel (600), opened);
    EXPECT_EQ (document (600)->lastInputCount, 6);
    EXPECT_EQ (opened->getBounds(), place);
}

// A panel belongs to the module it was opened for: another module asking under the same ID (the
// ID passed on) gets a panel of its own, expanded for it, and the first one is gone.
TEST_F (XEditorPanelControlPanelTest, AnotherModuleOfTheIDGetsAPanelOfItsOwn)
{
    auto& first = shapedModule (16, QUELTO_DSP_PELORAND, 2);
    first.name = "First";
    panel->XeditDSPParameterRequest (610, &first);
    auto* firstPanel = controlPanel (610);
    ASSERT_NE (firstPanel, nullptr);
    const juce::Component::SafePointer<juce::Component> watched (firstPanel);

    auto& second = shapedModule (16, QUELTO_DSP_PELORAND, 6);
    second.name = "Second";
    panel->XeditDSPParameterRequest (610, &second);

    EXPECT_EQ (watched.getComponent(), nullptr) << "the first module's panel stayed";
    ASSERT_NE (controlPanel (610), nullptr);
    EXPECT_EQ (controlPanel (610)->XgetPanelName(), "Second");
    EXPECT_EQ (document (610)->lastInputCount, 6);

    // Asked again for the second: the same panel.
    auto* secondPanel = controlPanel (610);
    panel->XeditDSPParameterRequest (610, &second);
    EXPECT_EQ (controlPanel (610), secondPanel);
}

TEST_F (XEditorPanelControlPanelTest, DeviceResourcePanelsTakeTheirFamilysTemplateAndAFailureKeepsNothing)
{
    struct Case
    {
        QueltoDSPType family;
        juce::uint16 id;
        const char* document;
    };

    // Each family's resource window opens from its own template, titled "Device Resource".
    const Case cases[] = {
        { QUELTO_DSP_PELORAND, 700, "Pelorand Device Resource" },
        { QUELTO_DSP_VARNEL, 701, "Varnel Device Resource" },
        { QUELTO_DSP_BRIMCASTEL, 702, "Brimcastel Device Resource" },
    };

    XDSPModuleComponent* varnelModule = nullptr;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        boxes.requests.clear();
        auto& first = shapedModule (2, c.family, 0);

        if (c.family == QUELTO_DSP_VARNEL)
            varnelModule = &first;

        panel->XeditSystemMIPsRequest (c.id, &first, &first);
        EXPECT_TRUE (boxes.requests.empty());
        auto* opened = controlPanel (c.id);
        ASSERT_NE (opened, nullptr);
        EXPECT_EQ (opened->XgetPanelName(), "Device Resource");
        EXPECT_TRUE (opened->isVisible());
        ASSERT_NE (document (c.id), nullptr);
        EXPECT_EQ (document (c.id)->name, c.document);
        EXPECT_GT (document (c.id)->children.size(), 0);
    }

    EXPECT_EQ (panel->openChildCount, 3);
    EXPECT_EQ (countLog ("Panel file not found"), 0);

    // Asked again for the same modules: the same window, shown again.
    auto* varnel = controlPanel (701);
    panel->XeditSystemMIPsRequest (701, varnelModule, nullptr);
    EXPECT_EQ (controlPanel (701), varnel);
    EXPECT_EQ (panel->openChildCount, 4);

    // A schematic without its system module: a warning without text, nothing kept.
    boxes.requests.clear();
    panel->XeditSystemMIPsRequest (704, nullptr, nullptr);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_TRUE (boxes.requests[0].message.isEmpty());
    EXPECT_EQ (controlPanel (704), nullptr);
    EXPECT_EQ (document (704), nullptr);

    // A template that is not there: logged, no panel and no document kept.
    auto& module = shapedModule (2, QUELTO_DSP_VARNEL, 0);
    juce::Array<XCompilableComponent*> modules { &module };
    EXPECT_EQ (panel->XcreateChildControlPanel (703, 10, 10, "NoSuchPanel", modules), nullptr);
    EXPECT_EQ (countLog ("Panel file not found : Quelto_NoSuchPanel_xml"), 1);
    EXPECT_EQ (controlPanel (703), nullptr);
    EXPECT_EQ (document (703), nullptr);
}

TEST_F (XEditorPanelControlPanelTest, TheResourceButtonOfASchematicWindowOpensThePanelOfItsSystemModules)
{
    // Another editor, or a schematic without its first system module: nothing opens, no warning.
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_RESOURCE);
    panel->XsetEditor (new XSchematicEditor (schematic));
    schematic->XsetSystemComponent (XSchematicContainer::C_sysSlot, nullptr);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_RESOURCE);
    EXPECT_EQ (panel->childControlPanels.size(), 0);
    EXPECT_TRUE (boxes.requests.empty());

    schematic->XsetSystemComponent (XSchematicContainer::C_sysSlot, XObjectFactory::XcreateOwned<XDSPCompilableComponent> (DocumentEditorFixtures::gainModuleID, nullptr));
    auto* system = schematic->XgetSystemComponent (XSchematicContainer::C_sysSlot);
    ASSERT_NE (system, nullptr);
    system->dspType = QUELTO_DSP_BRIMCASTEL;   // as the unit's set-up gives its system modules
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_RESOURCE);

    // The panel is kept under the system module's ID, from the template of the unit's family.
    auto* opened = controlPanel (system->componentID);
    ASSERT_NE (opened, nullptr);
    EXPECT_EQ (opened->XgetPanelName(), "Device Resource");
    EXPECT_EQ (document (system->componentID)->name, "Brimcastel Device Resource");
    EXPECT_EQ (panel->childControlPanels.size(), 1);
    EXPECT_TRUE (boxes.requests.empty());
}

TEST_F (XEditorPanelControlPanelTest, RefusedRequestsAreLoggedWarnedOnceAndOpenNothing)
{
    struct Case
    {
        std::function<void()> request;
        const char* log;
        bool warned;
    };

    juce::String title ("Plate");
    juce::String name ("CardPanel");

    const Case cases[] = {
        { [&] { panel->XeditDSPParameterRequest (1, nullptr); }, "XEditorPanel::XeditDSPParameterRequest: Cannot edit DSP component.", true },
        { [&] { panel->XeditAWDSPParameterRequest (1, nullptr); }, "XEditorPanel::XeditAWDSPParameterRequest: Cannot edit DSP component.", true },
        { [&] { panel->XeditCTLParameterRequest (1, nullptr); }, "XEditorPanel::XeditCTLParameterRequest: Cannot edit CTL component.", true },
        { [&] { panel->XeditDSPMicPreParameterRequest (1, name, level, nullptr, level); },
          "XEditorPanel::XeditDSPMicPreParameterRequest: Cannot edit DSP component.", true },
        { [&] { panel->XeditSimpleDSPDeviceParameterRequest (1, device, title, nullptr); },
          "XEditorPanel::XeditSimpleDSPDeviceParameterRequest: Cannot edit DSP component.", true },
        { [&] { panel->XeditDeviceControlContainerRequest (1, nullptr); },
          "XEditorPanel::XeditDeviceControlContainerRequest: Cannot edit Device component.", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.log);
        boxes.requests.clear();
        c.request();
        EXPECT_EQ (countLog (c.log), 1);
        ASSERT_EQ (boxes.requests.size(), c.warned ? 1u : 0u);

        if (c.warned)
        {
            EXPECT_EQ (boxes.requests[0].message, "Cannot locate module for editing. Operation aborted.");
        }
    }

    EXPECT_EQ (panel->childControlPanels.size(), 0);
    EXPECT_EQ (panel->deviceControlPanels.size(), 0);
    EXPECT_EQ (panel->openChildCount, 0);
}

TEST_F (XEditorPanelControlPanelTest, AMicPreampPanelOfThreeModulesOpensAtItsDefaultPlaceEachTimeItIsMade)
{
    juce::String name ("Level__0");
    auto& a = shapedModule (2, QUELTO_DSP_VARNEL, 0);
    auto& b = shapedModule (2, QUELTO_DSP_VARNEL, 0);
    panel->XeditDSPMicPreParameterRequest (800, name, &a, &b, &b);

    auto* first = controlPanel (800);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->XgetPanelName(), "Mic/Line Pre Control Panel");
    EXPECT_EQ (first->editingAttributes, nullptr);
    EXPECT_EQ (a.editingAttributes, nullptr);
    const auto defaultPlace = first->getBounds();

    // Another family's card rebuilds its panel on every request, at the default place again.
    first->XsetSizeAndPosition (400, 300, 200, 200);
    panel->XeditDSPMicPreParameterRequest (800, name, &a, &b, &b);
    ASSERT_NE (controlPanel (800), nullptr);
    EXPECT_EQ (controlPanel (800)->getBounds(), defaultPlace);
    EXPECT_EQ (panel->childControlPanels.size(), 1);
}

TEST_F (XEditorPanelControlPanelTest, ASchematicWhoseHardwarePanelIsTheBuiltInMicLinePreOpensItsTemplate)
{
    // A definition may name the built-in "MicPrePanel" as its schematic's hardware panel.
    juce::String name ("MicPrePanel");
    auto& card = shapedModule (2, QUELTO_DSP_VARNEL, 0);
    panel->XeditDSPMicPreParameterRequest (810, name, &card, &card, &card);

    auto* opened = controlPanel (810);
    ASSERT_NE (opened, nullptr);
    EXPECT_EQ (opened->XgetPanelName(), "Mic/Line Pre Control Panel");
    EXPECT_TRUE (opened->isVisible());
    ASSERT_NE (document (810), nullptr);
    EXPECT_EQ (document (810)->name, "Mic/Line Pre");
    EXPECT_GT (document (810)->children.size(), 0);
    EXPECT_EQ (countLog ("Panel file not found"), 0);
}

TEST_F (XEditorPanelControlPanelTest, ADeviceControlPanelShowsTheDevicesPagesBoundToItsControlAddress)
{
    auto& bare = pagedDevice ("Bare");
    panel->XeditDeviceControlContainerRequest (900, &bare);
    EXPECT_EQ (panel->deviceControlPanels.size(), 0);
    EXPECT_TRUE (boxes.requests.empty());

    auto& paged = pagedDevice ("Projector");
    paged.x = 100;
    paged.y = 60;
    paged.controlDeviceID = 0x0F000000C0A80105ULL;
    paged.addPage ("MAIN", 300, 200);
    paged.addPage ("Inputs", 250, 150);

    panel->XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, 77, nullptr);
    panel->XeditDeviceControlContainerRequest (901, &paged);
    ASSERT_EQ (panel->deviceControlPanels.size(), 1);
    auto* opened = panel->deviceControlPanels[901];
    ASSERT_NE (opened, nullptr);
    EXPECT_EQ (opened->XgetPanelName(), "Projector");
    EXPECT_EQ (opened->pages.size(), 2);
    EXPECT_EQ (opened->currentPage, 0);
    EXPECT_EQ (opened->display, opened->pages[0]);

    // The device's own address, not the editor panel's unit; the panel's own is untouched.
    EXPECT_EQ (opened->mappedDeviceID, (juce::int64) paged.controlDeviceID);
    EXPECT_EQ (panel->mappedDeviceID, 77);

    // First opening: place + 30 at zoom 1, size of the first page + (4, 27), kept in the device.
    auto* attributes = paged.XgetEditingAttributes();
    ASSERT_NE (attributes, nullptr);
    EXPECT_EQ (juce::Rectangle<int> (attributes->x, attributes->y, attributes->width, attributes->height), juce::Rectangle<int> (130, 90, 304, 227));
    EXPECT_EQ (opened->editingAttributes, attributes);

    // A page button naming a page in another case changes the page.
    opened->XpageChangeRequestHandler ("inputs");
    EXPECT_EQ (opened->currentPage, 1);

    // Asked again: shown again unchanged; the remove request of its component takes it away.
    panel->XeditDeviceControlContainerRequest (901, &paged);
    EXPECT_EQ (panel->deviceControlPanels[901], opened);
    EXPECT_EQ (opened->currentPage, 1);
    panel->XeditComponentRemoveRequest (901);
    EXPECT_EQ (panel->deviceControlPanels.size(), 0);
    EXPECT_EQ (countLog ("component editing panel not found"), 0);
}

TEST_F (XEditorPanelControlPanelTest, OperatingModeReachesModulePanelsWithThePanelsUnitAndDevicePanelsWithTheirOwn)
{
    panel->XeditDSPParameterRequest (level->componentID, level);
    auto* modulePanel = controlPanel (level->componentID);
    ASSERT_NE (modulePanel, nullptr);

    panel->XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, 1234, nullptr);
    EXPECT_EQ (modulePanel->operatingMode, QUELTO_GUI_CONTROL_MODE);
    EXPECT_EQ (modulePanel->mappedDeviceID, 1234);

    bool opened = false;
    panel->XcheckDSPCTLParameterEditorOpenedRequest (level->componentID, opened);
    EXPECT_TRUE (opened);

    // Hidden, or below a hidden panel, it no longer counts as open.
    modulePanel->XhidePanel();
    panel->XcheckDSPCTLParameterEditorOpenedRequest (level->componentID, opened);
    EXPECT_FALSE (opened);
    modulePanel->XshowPanel();
    panel->XhidePanel();
    panel->XcheckDSPCTLParameterEditorOpenedRequest (level->componentID, opened);
    EXPECT_FALSE (opened);

    // The destroy request of the module takes the panel and its document.
    panel->XdestroyDSPCTLParameterEditorRequest (level->componentID);
    EXPECT_EQ (controlPanel (level->componentID), nullptr);
    EXPECT_EQ (document (level->componentID), nullptr);
}
