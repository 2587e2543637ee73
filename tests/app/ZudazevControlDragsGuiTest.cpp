#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// Controls taken out of a module's window with Ctrl held into the other windows of the project:
// a control page, the control logic and the 3rd-party control list.

namespace
{
    constexpr QueltoObjectID compressorID = 9;   // threshold dial, bypass button, gain-reduction meter
    constexpr QueltoObjectID dialID = 112001, buttonID = 112005, meterID = 112003;

    /** A Varnel DSP device with a module of the definition in its schematic, on the project. */
    struct RackWithModule
    {
        XVarnelDSPDevice* device = nullptr;
        XDSPModuleComponent* module = nullptr;
        XEditorPanel* schematicPanel = nullptr;
        XControlPanel* moduleWindow = nullptr;
    };

    /** The device's schematic opened at a place of the project window and, inside it, the
        module's parameter window opened by a double click on its box. */
    void openModuleWindow (Mouse& mouse, XEditorPanel& projectPanel, RackWithModule& rack, juce::Rectangle<int> place, int windowWidth)
    {
        rack.schematicPanel = openByDoubleClick (mouse, projectPanel, *rack.device);
        ASSERT_NE (rack.schematicPanel, nullptr);
        auto& panel = *rack.schematicPanel;
        panel.XsetSizeAndPosition (place.getX(), place.getY(), place.getWidth(), place.getHeight());
        rack.moduleWindow = openParameterWindow (mouse, panel, *rack.module);
        ASSERT_NE (rack.moduleWindow, nullptr);
        rack.moduleWindow->XsetSizeAndPosition (5, 40, windowWidth, panel.getHeight() - 50);
    }

    /** A page of a panel set shown by a click on its item in the page list, or null. */
    XControlPanelEditor* showPage (Mouse& mouse, XMultiPageEditorPanel& pages, int index)
    {
        auto& list = pages.pageList;

        if (! pumpUntil ([&] { return list.treeView.isShowing() && list.rootItem.getNumSubItems() > index; }))
            return nullptr;

        auto* item = list.rootItem.getSubItem (index);
        mouse.click (list.treeView, list.treeView.getLocalPoint (list.treeView.getViewport()->getViewedComponent(), item->getItemPosition (true).getCentre()));
        auto* page = dynamic_cast<XControlPanelEditor*> (pages.editor);
        return pumpUntil ([&] { return pages.currentPage == index && (page = dynamic_cast<XControlPanelEditor*> (pages.editor)) != nullptr && page->isShowing(); })
                   ? page : nullptr;
    }

    /** The first shown view in a parameter window of a control of the definition bound to the parameter. */
    XGUIControlComponent* controlIn (XControlPanel& window, QueltoObjectID definition, int parameter)
    {
        XGUIControlComponent* found = nullptr;
        const auto fits = [&]
        {
            for (auto* view : viewsOf<XGUIControlComponent> (window))
                if (auto* control = dynamic_cast<XControlBaseComponent*> (view->XgetModel());
                    control != nullptr && control->objectID == definition && control->XgetParameterCount() == 1
                    && control->XgetFirstParameter()->XgetDSPParamID() == parameter)
                    return (found = view)->isShowing();

            return false;
        };

        return pumpUntil (fits) ? found : nullptr;
    }

    /** Where a parameter lives: device, module, channel and parameter. */
    juce::String addressOf (const XDSPParameterID& p)
    {
        return juce::String (p.XgetDeviceProjectPermID()) + "/" + juce::String (p.XgetModulePermID()) + "/"
             + juce::String (p.XgetDSPChannelID()) + "/" + juce::String (p.XgetDSPParamID());
    }

    juce::String addressOf (const XBaseObject* element)
    {
        auto* control = dynamic_cast<const XControlBaseComponent*> (element);
        return control != nullptr && control->XgetParameterCount() == 1 ? addressOf (*control->XgetFirstParameter()) : juce::String ("unbound");
    }
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevControlDragsGui);

TEST (ZudazevControlDragsGui, ADialAButtonAndAMeterTakenOutOfAModulesWindowOntoARoomControllersPageStayBoundWhenSavedAndReopened)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto* projectPanel = controller.projectEditorPanel.get();
    auto* project = controller.projectContainer.get();
    const int width = projectPanel->getWidth(), half = projectPanel->getHeight() / 2;

    RackWithModule rack;
    rack.device = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack");
    ASSERT_NE (rack.device, nullptr);
    rack.module = addModule (*rack.device, compressorID);
    ASSERT_NE (rack.module, nullptr);
    auto* room = placeOnProject<XTundrikControlDevice> (*project, roomControllerID, "Room", { 60, half + 60 });
    ASSERT_NE (room, nullptr);

    // The room controller's panel set on the lower half, on its first page after the LED page.
    Mouse mouse;
    auto* pages = dynamic_cast<XMultiPageEditorPanel*> (openByDoubleClick (mouse, *projectPanel, *room));
    ASSERT_NE (pages, nullptr);
    pages->XsetSizeAndPosition (5, half, width - 10, half - 10);
    auto* page = showPage (mouse, *pages, 1);
    ASSERT_NE (page, nullptr);
    auto* document = dynamic_cast<XControlPanelContainer*> (page->modelContainer);
    ASSERT_NE (document, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return page->isShowing(); }));

    // The compressor's window, whole, on the upper half.
    ASSERT_NO_FATAL_FAILURE (openModuleWindow (mouse, *projectPanel, rack, { 5, 40, width - 10, half - 45 }, 660));

    // Its threshold dial, bypass button and gain-reduction meter, each dropped beside the
    // other on the page: each a copy bound to the parameter of the control it was taken from.
    struct Drag { const char* what; QueltoObjectID definition; int parameter; };
    const Drag drags[] = { { "the dial", dialID, 0 }, { "the button", buttonID, 4 }, { "the meter", meterID, 5 } };
    juce::StringArray bound;
    int x = 30;

    for (const auto& d : drags)
    {
        SCOPED_TRACE (d.what);
        auto* view = controlIn (*rack.moduleWindow, d.definition, d.parameter);
        ASSERT_NE (view, nullptr);
        const auto address = addressOf (view->XgetModel());
        const int before = document->children.size();
        ASSERT_TRUE (dragWithCtrl (*view, view->getLocalBounds().getCentre(), *page, { x, 20 }));
        ASSERT_TRUE (pumpUntil ([&] { return document->children.size() == before + 1; }));
        auto* element = document->children.getLast();
        EXPECT_EQ (element->objectID, d.definition);
        EXPECT_NE (element, view->XgetModel());
        EXPECT_EQ (addressOf (element), address);
        bound.add (juce::String (d.definition) + " " + address);
        x += 100;
    }

    // Each drop is one undo step: Ctrl+Z takes the meter back, and the meter goes on again.
    page->grabKeyboardFocus();
    page->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    ASSERT_EQ (document->children.size(), 2);
    EXPECT_EQ (document->children.getLast()->objectID, buttonID);
    auto* meter = controlIn (*rack.moduleWindow, meterID, 5);
    ASSERT_NE (meter, nullptr);
    ASSERT_TRUE (dragWithCtrl (*meter, meter->getLocalBounds().getCentre(), *page, { x - 100, 20 }));
    ASSERT_TRUE (pumpUntil ([&] { return document->children.size() == 3; }));

    // Saved: an independent reader finds the three bound to the compressor's parameters.
    const auto saved = started.work.child ("Stage.pjxml");
    ASSERT_NO_FATAL_FAILURE (saveProjectAs (started, saved));
    for (const auto& d : drags)
        EXPECT_EQ (xpathOf (saved, "count(//COMPONENT[@DEF_ID='" + juce::String (d.definition) + "'][DSP_CONTROL/@P='"
                                       + juce::String (d.parameter) + "'])"), "1") << d.what;

    // Reopened from the File menu: the page shows the three, bound as they were.
    // The open replaces the project's panel; the old one is watched through a safe pointer, as
    // the new project and panel may take the very addresses the old ones had.
    started.boxes.answer (1, saved.getFullPathName());
    juce::String failure;
    juce::Component::SafePointer<juce::Component> oldPanel (controller.projectEditorPanel.get());
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 0, { XLabelText::XgetLabel (openProjectLabel) }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return oldPanel == nullptr && controller.projectContainer != nullptr
                                         && controller.projectEditorPanel != nullptr && controller.projectEditorPanel->isShowing(); },
                          30000));
    project = controller.projectContainer.get();
    projectPanel = controller.projectEditorPanel.get();
    room = nullptr;

    for (auto* child : project->children)
        if (auto* found = dynamic_cast<XTundrikControlDevice*> (child))
            room = found;

    ASSERT_NE (room, nullptr);
    pages = dynamic_cast<XMultiPageEditorPanel*> (openByDoubleClick (mouse, *projectPanel, *room));
    ASSERT_NE (pages, nullptr);
    page = showPage (mouse, *pages, 1);
    ASSERT_NE (page, nullptr);
    juce::StringArray reopened;

    for (auto* element : page->modelContainer->children)
    {
        reopened.add (juce::String (element->objectID) + " " + addressOf (element));
        auto* view = shownViewOf (*page, element);
        EXPECT_NE (view, nullptr) << element->objectID;
    }

    EXPECT_EQ (reopened, bound);
}

TEST (ZudazevControlDragsGui, AControlTakenOutOfAModulesWindowMakesItsBlockInTheControlLogicAndItsRowInThe3rdPartyList)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();
    const int half = projectPanel.getWidth() / 2;

    RackWithModule rack;
    rack.device = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack");
    ASSERT_NE (rack.device, nullptr);
    rack.module = addLevel (*rack.device);
    ASSERT_NE (rack.module, nullptr);

    // The level's window on the left half; its level dial: the one bound to the gain's parameter 0.
    Mouse mouse;
    ASSERT_NO_FATAL_FAILURE (openModuleWindow (mouse, projectPanel, rack, { 5, 40, half - 10, projectPanel.getHeight() - 50 }, half - 30));
    auto* level = controlIn (*rack.moduleWindow, dialID, 0);
    ASSERT_NE (level, nullptr);

    // The control logic on the right half: the level dragged onto it with Ctrl held.
    auto* logic = project->XgetControlSchematic();
    projectPanel.XeditContainerRequest (XBaseEditor::C_controlSchematicComponentID, QUELTO_CONTAINER_COMPONENT_SELF, logic, 1);
    auto* logicPanel = projectPanel.childEditorPanels[XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, XBaseEditor::C_controlSchematicComponentID)];
    ASSERT_NE (logicPanel, nullptr);
    logicPanel->XsetSizeAndPosition (half + 5, 40, half - 10, projectPanel.getHeight() / 2 - 50);
    ASSERT_TRUE (pumpUntil ([&] { return logicPanel->editor->isShowing(); }));

    const int blocksBefore = logic->children.size();
    auto& logicEditor = *logicPanel->XgetEditor();
    ASSERT_TRUE (dragWithCtrl (*level, level->getLocalBounds().getCentre(), logicEditor, logicEditor.getLocalPoint (logicPanel, logicPanel->getLocalBounds().getCentre())));
    ASSERT_TRUE (pumpUntil ([&] { return logic->children.size() == blocksBefore + 1; }));
    auto* block = dynamic_cast<XCTLIOModuleComponent*> (logic->children.getLast());
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block->objectID, numericIOBlock);
    EXPECT_EQ (block->name, "Device Element");
    ASSERT_NE (block->XgetDSPParameter(), nullptr);
    EXPECT_EQ (addressOf (*block->XgetDSPParameter()), addressOf (level->XgetModel()));

    // A site master placed where the project's drawing still shows; its window below the
    // control logic, on its 3rd-party control list.
    auto* site = placeOnProject<XPelorandSMDevice> (*project, siteMasterID, "Site", { half + 20, projectPanel.getHeight() / 2 });
    ASSERT_NE (site, nullptr);
    auto* siteWindow = dynamic_cast<XSiteManagerEditorPanel*> (openByDoubleClick (mouse, projectPanel, *site));
    ASSERT_NE (siteWindow, nullptr);
    siteWindow->XsetSizeAndPosition (half + 5, projectPanel.getHeight() / 2, half - 10, projectPanel.getHeight() / 2 - 10);
    ASSERT_TRUE (pumpUntil ([&] { return siteWindow->tabBar->isShowing(); }));
    mouse.click (*siteWindow->tabBar->getTabbedButtonBar().getTabButton (2));
    ASSERT_TRUE (pumpUntil ([&] { return siteWindow->editor == siteWindow->thirdPartyEditor.get() && siteWindow->editor->isShowing(); }));
    auto& table = siteWindow->thirdPartyEditor->table;
    auto* list = table.thirdPartyContainer;
    ASSERT_NE (list, nullptr);

    // Dropped into the list: its row; dropped again: "Control parameter already exists.".
    const auto intoList = [&]
    {
        auto& target = *siteWindow->thirdPartyEditor;
        const auto below = juce::Point<int> (40, XListEditorTable::xtableHeight (list->children.size()) + 20);
        const auto visible = target.getLocalArea (siteWindow, siteWindow->getLocalBounds()).getConstrainedPoint (below);
        ASSERT_TRUE (dragWithCtrl (*level, level->getLocalBounds().getCentre(), target, visible));
    };

    ASSERT_NO_FATAL_FAILURE (intoList());
    ASSERT_TRUE (pumpUntil ([&] { return list->children.size() == 1; }));
    ASSERT_EQ (table.rows.size(), 1);
    EXPECT_TRUE (table.rows[0]->name.endsWith ("_1"));
    started.boxes.requests.clear();
    ASSERT_NO_FATAL_FAILURE (intoList());
    ASSERT_TRUE (pumpUntil ([&] { return ! started.boxes.requests.empty(); }));
    EXPECT_EQ (started.boxes.requests.back().message, "Control parameter already exists.\nSome control objects will not be added to this panel.");
    EXPECT_EQ (list->children.size(), 1);

    // Saved: the block with its binding and the row, as an independent reader finds them.
    const auto saved = started.work.child ("Bridges.pjxml");
    ASSERT_NO_FATAL_FAILURE (saveProjectAs (started, saved));
    EXPECT_EQ (xpathOf (saved, "count(//COMPONENT[@DEF_ID='800001']/DSP_CONTROL)"), "1");
    EXPECT_EQ (xpathOf (saved, "string(//COMPONENT[@DEF_ID='800001']/@NAME)"), "Device Element");
    EXPECT_EQ (xpathOf (saved, "string(//THIRD_PARTY_CONTROL_OBJECT/@NAME)"), table.rows[0]->name);
    EXPECT_EQ (xpathOf (saved, "string(//THIRD_PARTY_CONTROL_OBJECT/@P)"), "0");
}
