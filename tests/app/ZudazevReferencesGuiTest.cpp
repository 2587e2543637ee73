#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XDrawingComponents.h"
#include "model/project/XProjectPresets.h"
#include "model/project/ProjectCompileRun.h"
#include "services/XLiteral.h"
#include "services/XMessageRows.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// What the bindings of a project's controls name through the user's edits in the window: a
// module deleted and another dropped, a controller pasted into another project.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevReferencesGui);

namespace ZudazevReferencesGuiFixtures
{
    constexpr QueltoObjectID deskID = 701012, boundDialID = 112000, muteModuleID = 6;

    /** A key as the window system hands it to the window. */
    void pressWindowKey (juce::Component& window, const juce::KeyPress& key)
    {
        ASSERT_NE (window.getPeer(), nullptr);
        window.getPeer()->handleKeyPress (key);
        drainMessageQueue();
    }

    /** A dial on the controller's first page bound to channel 1 of a module of a device. */
    XControlBaseComponent* addDial (XVarnelControlDevice& desk, XBaseObject& device, XDSPModuleComponent& module)
    {
        auto* page = desk.XgetPanelPages().getFirst();
        auto made = XObjectFactory::XcreateOwned<XControlBaseComponent> (boundDialID, page);

        if (made == nullptr)
            return nullptr;

        made->bindingType = QUELTO_CONTROL_DSP;
        made->controlDescription = "Stage level";
        made->x = made->y = 40;
        auto parameter = std::make_unique<XDSPQueltoParameterID>();
        parameter->XsetDSPType (QUELTO_DSP_VARNEL);
        parameter->XsetDeviceProjectPermID (device.componentID);
        parameter->XsetModulePermID (module.componentID);
        parameter->XsetModuleDefinitionName (module.XgetModuleDefinitionName());
        made->XaddDSPParameter (parameter.release());
        auto* placed = made.get();
        return page->XaddChild (made.release()) ? placed : nullptr;
    }

    const juce::String& boundToNothing() { return XLiteral::XgetLiteral (XMessageRow::boundToNothing); }

    /** Hall's preset 1 (number 0) "Noche", its mute option off: "Hall DSP" whose level holds
        values for it, and "Desk" with a preset button recalling it. */
    struct NocheSite
    {
        XVarnelDSPDevice* hall = nullptr;
        XVarnelControlDevice* desk = nullptr;

        explicit NocheSite (XProjectContainer& project)
        {
            auto* dsp = placeOnProject<XVarnelDSPDevice> (project, varnelDSPID, "Hall DSP", { 60, 60 });
            auto* controller = placeOnProject<XVarnelControlDevice> (project, deskID, "Desk", { 600, 60 });
            auto* level = dsp != nullptr ? addLevel (*dsp) : nullptr;

            if (level == nullptr || controller == nullptr || ! project.XgetPresetContainer()->XaddProjectPresetData (0, "Noche", false)
                || ! level->XsetCurrentValueToPreset (0))
                return;

            auto* page = controller->XgetPanelPages().getFirst();
            auto button = XObjectFactory::XcreateOwned<XControlPresetButtonComponent> (presetButtonID, page);
            auto parameter = XControlBaseComponent::XnewPresetRecallParameter();
            button->bindingType = QUELTO_CONTROL_DSP;
            button->controlDescription = "Night";
            button->toAllDevices = true;
            button->actionValue = 0;
            button->presetID = 0;
            button->XsetPresetName ("Noche");
            button->x = button->y = 40;

            if (button->XaddDSPParameter (parameter.release()) && page->XaddChild (button.release()))
            {
                hall = dsp;
                desk = controller;
            }
        }
    };

    /** The preset button of the pasted copy of Desk in a project, or null. */
    XControlPresetButtonComponent* pastedButtonOf (XProjectContainer& project)
    {
        for (auto* child : project.children)
            if (auto* desk = dynamic_cast<XVarnelControlDevice*> (child); desk != nullptr && desk->name == "Desk")
                return dynamic_cast<XControlPresetButtonComponent*> (desk->XgetPanelPages().getFirst()->children.getLast());

        return nullptr;
    }

    /** File > New Project, the project before closed without saving; the new one, or null. */
    XProjectContainer* chooseNewProject (StartedApplication& started)
    {
        const auto before = started.controller().projectContainer->projectID;
        started.boxes.answers.clear();
        started.boxes.answer (2);
        juce::String failure;

        if (! AppFixtures::chooseFromMenuBar (started.window(), 0, { XLabelText::XgetLabel (newProjectLabel) }, failure))
        {
            ADD_FAILURE() << failure;
            return nullptr;
        }

        const bool opened = pumpUntil ([&]
        {
            auto* p = started.controller().projectContainer.get();
            return p != nullptr && p->projectID != before && p->children.isEmpty();
        });
        started.boxes.answers.clear();
        return opened ? started.controller().projectContainer.get() : nullptr;
    }

    /** The blocks of the devices chosen in the project's drawing, the first with a click and
        each other with Ctrl and a click, and Ctrl+C. */
    void copyBlocks (StartedApplication& started, Mouse& mouse, std::initializer_list<XBaseObject*> devices)
    {
        auto* editor = started.controller().projectEditorPanel->editor;
        juce::Array<XGUISizableComponent*> blocks;
        ASSERT_TRUE (pumpUntil ([&]
        {
            blocks.clear();

            for (auto* device : devices)
                if (auto* block = shownViewOf (*editor, device); block != nullptr && block->isShowing())
                    blocks.add (block);

            return editor->isShowing() && blocks.size() == (int) devices.size();
        }));

        // The drawing takes the keyboard first: the click that gives it the window's focus
        // chooses nothing.
        mouse.click (*editor, { 400, 400 });
        ASSERT_TRUE (pumpUntil ([&] { return editor->hasKeyboardFocus (true); }));
        mouse.click (*blocks[0], freePointOf (*blocks[0]));
        ASSERT_TRUE (pumpUntil ([&] { return blocks[0]->selectState; }));

        for (int i = 1; i < blocks.size(); ++i)
            mouse.clickWith (*blocks[i], freePointOf (*blocks[i]), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));

        ASSERT_TRUE (pumpUntil ([&] { return editor->selectedComponents.size() == blocks.size() && editor->hasKeyboardFocus (true); }))
            << editor->selectedComponents.size() << " chosen";
        pressWindowKey (*editor->getTopLevelComponent(), juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0));
    }

    /** A click on the drawing of the project and Ctrl+V there: the boxes the paste showed. */
    juce::StringArray pasteIntoDrawing (StartedApplication& started, Mouse& mouse, int childrenAfter)
    {
        auto* editor = started.controller().projectEditorPanel->editor;
        auto* project = started.controller().projectContainer.get();

        if (! pumpUntil ([&] { return editor != nullptr && editor->isShowing(); }))
            return { "no drawing shown" };

        mouse.click (*editor, { 400, 400 });

        if (! pumpUntil ([&] { return editor->hasKeyboardFocus (true); }))
            return { "no keyboard focus" };

        started.boxes.requests.clear();
        pressWindowKey (*editor->getTopLevelComponent(), juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));

        if (! pumpUntil ([&] { return project->children.size() == childrenAfter; }))
            return { "not pasted" };

        return started.boxes.messages();
    }
}

using namespace ZudazevReferencesGuiFixtures;

TEST (ZudazevReferencesGui, AModuleDeletedInItsWindowAndAnotherDroppedLeavesTheDialOnNothingAndSaysSo)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();

    // "Hall DSP" with "Level", and "Desk" with a dial on Level.
    auto* hall = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Hall DSP", { 60, 60 });
    ASSERT_NE (hall, nullptr);
    auto* level = addLevel (*hall);
    auto* desk = placeOnProject<XVarnelControlDevice> (*project, deskID, "Desk", { 60, 320 });
    ASSERT_TRUE (level != nullptr && desk != nullptr);
    auto* dial = addDial (*desk, *hall, *level);
    ASSERT_NE (dial, nullptr);
    const auto levelID = level->componentID;

    // The design's window opens with a double click; a click on Level and Delete take it away.
    Mouse mouse;
    auto* designWindow = openByDoubleClick (mouse, projectPanel, *hall);
    ASSERT_NE (designWindow, nullptr);
    const int half = projectPanel.getWidth() / 2;
    designWindow->XsetSizeAndPosition (half, 40, half - 10, projectPanel.getHeight() - 50);
    auto* designEditor = designWindow->editor;
    ASSERT_NE (designEditor, nullptr);
    auto* design = schematicOf (*hall);
    auto* levelView = shownViewOf (*designEditor, level);
    ASSERT_NE (levelView, nullptr);
    mouse.click (*levelView, freePointOf (*levelView));
    ASSERT_TRUE (pumpUntil ([&] { return designEditor->hasKeyboardFocus (true) && paletteKind() == QUELTO_TREE_DSP; }));
    pressWindowKey (*designEditor->getTopLevelComponent(), juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (pumpUntil ([&] { return design->XgetChildComponent (levelID) == nullptr; }));

    // A gain dropped from the palette is a module of its own: it takes another ID.
    const int before = design->children.size();
    ASSERT_TRUE (dragFromPalette ([] { return paletteLeafOf (levelModuleID); }, *designEditor, { 200, 160 },
                                  [&] { return design->children.size() == before + 1; }));
    auto* trim = design->children.getLast();
    EXPECT_NE (trim->componentID, levelID) << "the dropped module took over the dial";
    EXPECT_EQ (dial->parameters[0]->XgetModulePermID(), levelID);

    // The dial's page shows it bound to nothing.
    auto* pages = dynamic_cast<XMultiPageEditorPanel*> (openByDoubleClick (mouse, projectPanel, *desk));
    ASSERT_NE (pages, nullptr);
    auto* dialView = dynamic_cast<XGUIControlComponent*> (shownViewOf (*pages->editor, dial));
    ASSERT_NE (dialView, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return dialView->getTooltip().startsWith (boundToNothing()); })) << dialView->getTooltip();

    // On the way online the compile names it and leaves it out.
    juce::String message;
    auto status = QUELTO_RESULT_OK;
    ASSERT_TRUE (ProjectCompileRun::compileProject (*project, message, status));
    EXPECT_EQ (status, QUELTO_RESULT_WARNING);
    EXPECT_TRUE (message.contains ("Stage level")) << message;

    // Ctrl+Z in the design's window brings Level back, and the dial stands again.
    mouse.click (*designEditor, { 20, 20 });
    ASSERT_TRUE (pumpUntil ([&] { return designEditor->hasKeyboardFocus (true); }));
    pressWindowKey (*designEditor->getTopLevelComponent(), juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    pressWindowKey (*designEditor->getTopLevelComponent(), juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    ASSERT_TRUE (pumpUntil ([&] { return design->XgetChildComponent (levelID) == level; }));
    EXPECT_TRUE (pumpUntil ([&] { return ! dialView->getTooltip().startsWith (boundToNothing()); })) << dialView->getTooltip();
}

TEST (ZudazevReferencesGui, AControllerPastedIntoAnotherProjectSaysWhichOfItsBindingsNameNothingThere)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto* project = started.controller().projectContainer.get();
    auto* hall = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Hall DSP", { 60, 60 });
    ASSERT_NE (hall, nullptr);
    auto* level = addLevel (*hall);
    auto* desk = placeOnProject<XVarnelControlDevice> (*project, deskID, "Desk", { 600, 60 });
    ASSERT_TRUE (level != nullptr && desk != nullptr);
    ASSERT_NE (addDial (*desk, *hall, *level), nullptr);
    const auto levelID = level->componentID;

    // Desk copied with a click and Ctrl+C.
    auto* editor = started.controller().projectEditorPanel->editor;
    auto* deskBlock = shownViewOf (*editor, desk);
    ASSERT_NE (deskBlock, nullptr);
    Mouse mouse;
    mouse.click (*deskBlock, freePointOf (*deskBlock));
    ASSERT_TRUE (pumpUntil ([&] { return editor->hasKeyboardFocus (true); }));
    pressWindowKey (*editor->getTopLevelComponent(), juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0));

    // A new project (not saving the first): "Annex DSP" of the same model, a mute where Hall's
    // level is. It is told by its ID, not its address: it may take the memory of the one it
    // replaces.
    const auto firstID = project->projectID;
    started.boxes.answer (2);
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 0, { XLabelText::XgetLabel (newProjectLabel) }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { auto* p = started.controller().projectContainer.get(); return p != nullptr && p->projectID != firstID && p->children.isEmpty(); }));
    auto* annex = started.controller().projectContainer.get();
    auto* annexDSP = placeOnProject<XVarnelDSPDevice> (*annex, varnelDSPID, "Annex DSP", { 60, 60 });
    ASSERT_NE (annexDSP, nullptr);
    ASSERT_EQ (annexDSP->componentID, 1);
    auto* mute = addModule (*annexDSP, muteModuleID);
    ASSERT_NE (mute, nullptr);
    ASSERT_EQ (mute->componentID, levelID);

    // Ctrl+V in Annex's drawing: the desk comes, its dial on nothing, and the paste says so.
    auto* annexEditor = started.controller().projectEditorPanel->editor;
    ASSERT_TRUE (pumpUntil ([&] { return annexEditor != nullptr && annexEditor->isShowing(); }));
    mouse.click (*annexEditor, { 400, 400 });
    ASSERT_TRUE (pumpUntil ([&] { return annexEditor->hasKeyboardFocus (true); }));
    started.boxes.requests.clear();
    pressWindowKey (*annexEditor->getTopLevelComponent(), juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));
    ASSERT_TRUE (pumpUntil ([&] { return annex->children.size() == 2; }));
    EXPECT_EQ (started.boxes.messages().joinIntoString ("|"), XLiteral::XformatLiteral (XMessageRow::pastedBindingNamedToNothing, { "Stage level (Page 1, Desk)" }));

    auto* copiedDesk = dynamic_cast<XVarnelControlDevice*> (annex->children.getLast());
    ASSERT_NE (copiedDesk, nullptr);
    auto* copiedDial = dynamic_cast<XControlBaseComponent*> (copiedDesk->XgetPanelPages().getFirst()->children.getFirst());
    ASSERT_NE (copiedDial, nullptr);
    const bool movesMute = copiedDial->parameters[0]->XgetDeviceProjectPermID() == annexDSP->componentID
                        && copiedDial->parameters[0]->XgetModulePermID() == mute->componentID;
    EXPECT_FALSE (movesMute) << "the dial copied from Hall moves Annex's mute";
    EXPECT_TRUE (copiedDial->XhasDanglingBinding());
}

TEST (ZudazevReferencesGui, APageRenamedInItsWindowTakesItsPageButtonsAlongAndOneDeletedLeavesThemOpeningNoPage)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();

    // "Desk" with a second page "Lobby", and a button on its first page that opens it.
    auto* desk = placeOnProject<XVarnelControlDevice> (*project, deskID, "Desk", { 60, 60 });
    ASSERT_NE (desk, nullptr);
    auto* first = desk->XgetPanelPages().getFirst();
    auto lobby = XObjectFactory::XcreateOwned<XControlPanelContainer> (first->objectID, desk);
    lobby->XsetName ("Lobby");
    ASSERT_TRUE (desk->XaddChild (lobby.release()));
    auto made = XObjectFactory::XcreateOwned<XDrawingPageButtonComponent> (pageButtonID, first);
    made->pageName = "Lobby";
    made->buttonLabel = "To the lobby";
    made->x = made->y = 40;
    auto* button = made.get();
    ASSERT_TRUE (first->XaddChild (made.release()));

    Mouse mouse;
    auto* pages = dynamic_cast<XMultiPageEditorPanel*> (openByDoubleClick (mouse, projectPanel, *desk));
    ASSERT_NE (pages, nullptr);
    pages->XsetSizeAndPosition (10, 40, projectPanel.getWidth() - 20, projectPanel.getHeight() - 50);
    auto& list = pages->pageList;
    ASSERT_TRUE (pumpUntil ([&] { return list.renameButton.isShowing() && list.rootItem.getNumSubItems() == 2; }));

    // "Lobby" chosen in the page list and renamed "Foyer" with its button and the dialog.
    auto* item = list.rootItem.getSubItem (1);
    mouse.click (list.treeView, list.treeView.getLocalPoint (list.treeView.getViewport()->getViewedComponent(), item->getItemPosition (true).getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return pages->currentPage == 1 && list.renameButton.isEnabled(); }));

    {
        NameTyping typing (started.boxes, "Foyer");
        mouse.click (list.renameButton);
        ASSERT_TRUE (pumpUntil ([&] { return desk->XgetPanelPages()[1]->name == "Foyer"; }));
    }

    EXPECT_EQ (button->pageName, "Foyer") << "the button opens a page that is not there";

    // Deleted: the question names the button, which opens no page after.
    started.boxes.requests.clear();
    started.boxes.answer (1);
    mouse.click (list.deleteButton);
    ASSERT_TRUE (pumpUntil ([&] { return desk->XgetPanelPages().size() == 1; }));
    ASSERT_EQ (started.boxes.messages().size(), 1);
    EXPECT_TRUE (started.boxes.messages()[0].contains ("To the lobby")) << started.boxes.messages()[0];
    EXPECT_TRUE (button->pageName.isEmpty()) << button->pageName;
}

TEST (ZudazevReferencesGui, APresetButtonPastedWithItsDSPIntoAnotherProjectRecallsItsPresetNamedAndMutedAsInTheSourceAndOneAloneRecallsNothing)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    Mouse mouse;

    // Desk alone, chosen with a click, copied with Ctrl+C and pasted into a new project: its
    // button recalls a number from 199 down that no preset holds, and the box names it.
    {
        NocheSite hall (*started.controller().projectContainer);
        ASSERT_NE (hall.desk, nullptr);
        ASSERT_NO_FATAL_FAILURE (copyBlocks (started, mouse, { hall.desk }));
    }

    auto* annex = chooseNewProject (started);
    ASSERT_NE (annex, nullptr);
    EXPECT_EQ (pasteIntoDrawing (started, mouse, 1).joinIntoString ("|"),
               XLiteral::XformatLiteral (XMessageRow::pastedBindingNamedToNothing, { "Night (Page 1, Desk): \"Noche\"" }));
    auto* alone = pastedButtonOf (*annex);
    ASSERT_NE (alone, nullptr);
    EXPECT_EQ (alone->presetID, 199);
    EXPECT_TRUE (alone->XhasDanglingBinding());
    EXPECT_TRUE (annex->XgetPresetContainer()->children.isEmpty()) << "a preset made up by the paste";

    // Hall again in a new project; Hall DSP and Desk chosen and copied together.
    auto* site = chooseNewProject (started);
    ASSERT_NE (site, nullptr);

    {
        NocheSite hall (*site);
        ASSERT_NE (hall.desk, nullptr);
        ASSERT_NO_FATAL_FAILURE (copyBlocks (started, mouse, { hall.hall, hall.desk }));
    }

    // Pasted into a new project, one holding number 1, one holding the name: the button recalls
    // the preset that holds the pasted DSP's values, as Hall named it and with its mute option.
    struct Case { const char* what; juce::uint16 held; const char* heldName; juce::uint16 number; const char* name; };
    const Case cases[] = {
        { "a new project", XProjectPreset::C_noPresetID, "", 0, "Noche" },
        { "number 1 held", 0, "Fire alarm", 199, "Noche" },
        { "the name held", 5, "Noche", 0, "Noche 2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* target = chooseNewProject (started);
        ASSERT_NE (target, nullptr);
        auto* list = target->XgetPresetContainer();

        if (c.held != XProjectPreset::C_noPresetID)
            ASSERT_TRUE (list->XaddProjectPresetData (c.held, c.heldName, true));

        const int presetsBefore = list->children.size();
        const auto shown = pasteIntoDrawing (started, mouse, 2);
        EXPECT_TRUE (shown.isEmpty()) << shown.joinIntoString ("\n");
        auto* button = pastedButtonOf (*target);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->presetID, c.number);
        EXPECT_EQ (button->presetNameText, c.name);
        EXPECT_FALSE (button->XhasDanglingBinding());
        auto* preset = list->XgetProjectPreset (c.number);
        ASSERT_NE (preset, nullptr);
        EXPECT_EQ (preset->name, c.name);
        EXPECT_FALSE (preset->noMute) << "the mute option as Hall had it";
        EXPECT_EQ (list->children.size(), presetsBefore + 1);

        if (c.held != XProjectPreset::C_noPresetID)
            EXPECT_EQ (list->XgetProjectPreset (c.held)->name, c.heldName);

        auto* dsp = dynamic_cast<XVarnelDSPDevice*> (target->children.getFirst());
        ASSERT_NE (dsp, nullptr);
        EXPECT_TRUE (dsp->XhasPresetDefined (c.number));
        EXPECT_EQ (dsp->XhasPresetDefined (0), c.number == 0);
    }
}
