#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "app/support/MouseWheel.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "gui/toolkit/XPropertyButtons.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/panels/XControlButtonComponent.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// The parameters a panel control is bound to, listed in the property sheet: the list showed 32
// of them, so that a control bound to 40 drove all 40 while the last 8 could be neither seen
// nor removed.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevBindingListGui);

namespace
{
    constexpr QueltoObjectID varnelControllerID = 701012, dspButtonID = 112005;
    constexpr QueltoPropertyID bindingList = 19;

    /** Whether the whole of a component shows inside a viewport's visible area. */
    bool showsIn (juce::Viewport& viewport, juce::Component& component)
    {
        const auto area = viewport.getLocalArea (&component, component.getLocalBounds());
        return viewport.getLocalBounds().contains (area) && component.isShowing();
    }
}

TEST (ZudazevBindingListGui, AControlBoundToFortyParametersListsEachAndTheFortiethIsRemoved)
{
    StartedApplication started;
    startWithNewProject (started);
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();

    auto* rack = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack", { 60, 60 });
    ASSERT_NE (rack, nullptr);
    auto* level = addLevel (*rack);
    ASSERT_NE (level, nullptr);
    auto* panelDevice = placeOnProject<XVarnelControlDevice> (*project, varnelControllerID, "Wall", { 600, 60 });
    ASSERT_NE (panelDevice, nullptr);
    ASSERT_FALSE (panelDevice->XgetPanelPages().isEmpty());
    auto* page = panelDevice->XgetPanelPages().getFirst();

    // A button on the device's page driving channels 1 to 40 of the level module.
    auto made = XObjectFactory::XcreateOwned<XControlButtonComponent> (dspButtonID, page);
    ASSERT_NE (made, nullptr);
    made->bindingType = QUELTO_CONTROL_DSP;
    made->x = made->y = 40;

    for (int channel = 0; channel < 40; ++channel)
    {
        auto parameter = std::make_unique<XDSPQueltoParameterID>();
        parameter->XsetDeviceProjectPermID (rack->componentID);
        parameter->XsetModulePermID (level->componentID);
        parameter->XsetDSPChannelID ((juce::uint8) channel);
        ASSERT_TRUE (made->XaddDSPParameter (parameter.release()));
    }

    auto* button = made.get();
    ASSERT_TRUE (page->XaddChild (made.release()));

    // The page opens with a double click on the device's block; a click on the button shows
    // its bindings in the sheet.
    Mouse mouse;
    auto* pages = dynamic_cast<XMultiPageEditorPanel*> (openByDoubleClick (mouse, projectPanel, *panelDevice));
    ASSERT_NE (pages, nullptr);
    auto* pageEditor = pages->editor;
    ASSERT_NE (pageEditor, nullptr);
    auto* view = shownViewOf (*pageEditor, button);
    ASSERT_NE (view, nullptr);
    mouse.click (*view, freePointOf (*view));

    auto& panel = *controller.objectPropertyPanel;
    auto* sheet = panel.propertyDisplay;
    XBaseActionList* list = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (list = dynamic_cast<XBaseActionList*> (sheet->XgetWidget (bindingList))) != nullptr
                                         && sheet->propertyShown[bindingList] && list->isShowing() && list->rowCount == 40; }));
    ASSERT_NE (list->rows, nullptr);
    EXPECT_TRUE ((*list->rows)[39].toString().contains ("Ch 40")) << (*list->rows)[39].toString();
    ASSERT_GE (list->rowButtons.size(), 40);

    // The wheel brings the fortieth row into view; its button removes that binding only.
    auto& last = *list->rowButtons[39];
    EXPECT_TRUE (last.isVisible());

    for (int turn = 0; turn < 100 && ! showsIn (panel.scrollWindow, last); ++turn)
        turnWheel (panel.scrollWindow, -0.5f);

    ASSERT_TRUE (showsIn (panel.scrollWindow, last)) << "the fortieth row never came into view";
    mouse.click (last);
    ASSERT_TRUE (pumpUntil ([&] { return button->parameters.size() == 39; }));

    for (int channel = 0; channel < 39; ++channel)
        EXPECT_EQ (button->parameters[channel]->XgetDSPChannelID(), channel);

    ASSERT_TRUE (pumpUntil ([&] { return list->rowCount == 39; }));
}
