/*
 * Copies devices, logic blocks or modules in one project's editor, pastes them into another
 * project and reads back preset numbers, names, held values, dangling references and the text of
 * the boxes shown. The copy buffer does not depend on the source, and several tests delete the
 * source project before pasting. Preset numbers start at 0 in the code, while case texts such as
 * "number 1" start at 1. What cannot keep its number is given a free one, searched from 199 down.
 * Editors are closed before the project they show.
 */
#include "model/project/ReferenceFixtures.h"

#include "gui/editors/EditorFixtures.h"
#include "gui/editors/XControlSchematicEditor.h"
#include "gui/editors/XProjectEditor.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectSchedules.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageRows.h"
#include "support/TestLanguage.h"
#include "support/TestMessageBoxes.h"

// Copied in one project and pasted into the next, as a user with two sites does with one copy
// buffer for the whole run: what recalls a preset by number keeps the number only where the
// next project's preset of that number bears the name it had, and a binding to a block of the
// control logic keeps it only with a copy of the block; the rest dangles, is shown as such,
// counted by the paste and named by the compile.

namespace XPasteIntoAnotherProject
{
    using namespace ReferenceFixtures;

    constexpr QueltoObjectID presetButtonID = 112012, scheduleID = 78103;
    constexpr QueltoObjectID projectEditorID = 220000, logicEditorID = 220017, schematicEditorID = 220001;
    // Number of the label a button shows when its preset is gone; in English it reads "Invalid
    // Preset".
    constexpr int invalidPresetLabel = 652;

// The inherited project, called Hall in the tests, is the source, and annex is the target a test
// makes for itself. The member hall is the DSP device and desk the controller, not the project.
class XPasteIntoAnotherProjectTest : public ReferenceSiteTest
{
protected:
    void SetUp() override
    {
        ReferenceSiteTest::SetUp();
        XGUIConstant::XinitializeConstant();
    }

    void TearDown() override
    {
        // Editors go first because they were built on documents inside the two projects. Annex
        // follows, and the base class ends the source project after that.
        editors.clear (true);
        annex.reset();
        EditorFixtures::releaseEditorSingletons();
        ReferenceSiteTest::TearDown();
    }

    /** An editor of the kind on a document, as the factory builds it. */
    XBaseEditor* openEditor (QueltoObjectID id, XBaseContainer& document, XBaseObject* owner)
    {
        auto made = XBaseContainer::XcreateEditorObject (id, owner, &document);
        auto* editor = dynamic_cast<XBaseEditor*> (made.get());

        if (editor != nullptr)
        {
            // The list now owns the editor and the caller gets a borrowed pointer, valid until the
            // list drops it. If the cast failed, the object is freed on return and the caller sees
            // null.
            editors.add (made.release());
            editor->setSize (document.containerWidth, document.containerHeight);
        }

        return editor;
    }

    /** The views of the models selected on the canvas, Ctrl+C. */
    static void copy (XBaseEditor& editor, std::initializer_list<const XBaseObject*> models)
    {
        editor.xdeSelectAll();

        // Finds the view of a model on the canvas and toggles it into the selection, which was
        // emptied just before. Toggling means that a model given twice would end up unselected.
        for (auto* model : models)
            for (auto* child : editor.children)
                if (auto* view = dynamic_cast<XGUIComponent*> (child); view != nullptr && view->model == model)
                    editor.XguiComponentToggleSelectRequestHandler (view);

        // Stops before the copy if a model has no view. An assertion in a helper leaves the helper
        // alone, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ (editor.selectedComponents.size(), (int) models.size());
        editor.keyPressed (EditorFixtures::key ('c', EditorFixtures::command));
    }

    /** Ctrl+V on the canvas; the boxes it showed. */
    juce::StringArray paste (XBaseEditor& editor)
    {
        // Emptied first, so the messages returned belong to this paste alone.
        boxes.requests.clear();
        editor.keyPressed (EditorFixtures::key ('v', EditorFixtures::command));
        drainMessageQueue();
        // Takes the editor out of the static list of dialog listeners, which outlives it; a
        // pointer left there would dangle once the test closes the editor.
        XModalDialog::C_callbackListener.remove (dynamic_cast<XModalDialogResultListener*> (&editor));
        return boxes.messages();
    }

    /** A preset button on a page recalling a preset, named as the preset was when dropped. */
    static XControlPresetButtonComponent* addPresetButton (XBaseContainer& onPage, juce::uint16 preset, const juce::String& shown)
    {
        auto made = XObjectFactory::XcreateOwned<XControlPresetButtonComponent> (presetButtonID, onPage.XgetContainerObject());

        // The description is the preset's name plus " button", so "Evening" gives the "Evening
        // button" that the box texts are compared with.
        if (made == nullptr || ! bindPresetRecall (*made, 0, shown + " button"))
            return nullptr;

        // Number and name belong together: a paste keeps the number only if the target's preset of
        // that number has this name.
        made->presetID = preset;
        made->XsetPresetName (shown);
        // The plain pointer is taken before release() empties the smart pointer, since the caller
        // needs the placed object.
        auto* placed = made.get();
        return onPage.XaddChild (made.release()) ? placed : nullptr;
    }

    static XProjectScheduleComponent* addSchedule (XProjectScheduleContainer& list, juce::uint16 preset, const juce::String& scheduleName)
    {
        auto made = XObjectFactory::XcreateOwned<XProjectScheduleComponent> (scheduleID, &list);

        if (made == nullptr)
            return nullptr;

        made->XsetName (scheduleName);
        // The schedule gets a number and no preset name. The box still quotes "Evening" for it
        // after Hall is deleted, so the name must have been found while Hall existed.
        made->presetID = preset;
        auto* placed = made.get();
        return list.XaddChild (made.release()) ? placed : nullptr;
    }

    /** A text box on a page bound to a block of the project's control logic. */
    static XControlBaseComponent* addBlockControl (XBaseContainer& onPage, XCTLModuleComponent& block, const juce::String& controlName)
    {
        auto* control = addDial (onPage, XReference::C_controllerUnit, nullptr, XReference::C_wholeModule, controlName);

        if (control == nullptr)
            return nullptr;

        // The control names its block by ID and by definition name. The ID alone says little
        // across projects, as another project can have a block with the same one.
        control->XsetDSPParameterModuleID (block.componentID);
        // The cast is unchecked and relies on addDial giving the control a first parameter of this
        // class.
        static_cast<XDSPQueltoParameterID*> (control->parameters[0])->XsetModuleDefinitionName (block.XgetModuleDefinitionName());
        return control;
    }

    /** Hall's preset 1 (number 0) "Noche" (or another name) with its mute option off, held by
        Hall DSP's level and recalled by a preset button on Desk's page. */
    XDSPModuleComponent* holdNoche (const juce::String& presetName = "Noche")
    {
        auto* level = addModule (*design, levelModuleID, "Level");

        // The steps depend on one another: the preset must exist before the level can store values
        // under it, and the DSP must report them before the button is placed. The first step to
        // fail ends the chain, and the caller gets null.
        if (level == nullptr || ! project->XgetPresetContainer()->XaddProjectPresetData (0, presetName, false)
            || ! level->XsetCurrentValueToPreset (0) || ! hall->XhasPresetDefined (0) || addPresetButton (*page, 0, presetName) == nullptr)
            return nullptr;

        return level;
    }

    /** The devices of the kind a project holds, in its order. */
    template <typename Kind>
    static juce::Array<Kind*> devicesOf (XProjectContainer& target)
    {
        // Pasted devices are appended, so getFirst() gives the oldest of a kind and getLast() the
        // one pasted most recently.
        juce::Array<Kind*> found;

        for (auto* child : target.children)
            if (auto* device = dynamic_cast<Kind*> (child))
                found.add (device);

        return found;
    }

    /** The preset button last placed on a controller's first page. */
    static XControlPresetButtonComponent* buttonOf (XVarnelControlDevice& controller)
    {
        auto pages = controller.XgetPanelPages();
        // Null when there is no page or when the last object on it is not a preset button, so a
        // test must place the button last for this to find it.
        return pages.isEmpty() ? nullptr : dynamic_cast<XControlPresetButtonComponent*> (pages.getFirst()->children.getLast());
    }

    /** The numbers of the presets a DSP device holds values for ("57 199"). */
    static juce::String heldBy (XVarnelDSPDevice& dsp)
    {
        juce::StringArray numbers;

        // Goes through the whole range of numbers, so one string shows both that the expected
        // preset is held and that no other is. A DSP without values gives an empty string.
        for (juce::uint16 number = 0; number < XProjectPreset::C_slotCount; ++number)
            if (dsp.XhasPresetDefined (number))
                numbers.add (juce::String ((int) number));

        return numbers.joinIntoString (" ");
    }

    /** The editor opened last, closed. */
    void closeLastEditor() { editors.removeLast(); }

    /** A preset's name and mute option in a preset list, "none" for no preset of the number. */
    static juce::String presetText (XProjectPresetContainer& list, juce::uint16 number)
    {
        auto* preset = list.XgetProjectPreset (number);
        return preset == nullptr ? juce::String ("none") : preset->name + (preset->noMute ? " NOMUTE=TRUE" : " NOMUTE=FALSE");
    }

    std::unique_ptr<XProjectContainer> annex;
    // Declared after annex, so these are destroyed before it even if TearDown does not get to
    // clear them.
    juce::OwnedArray<XBaseObject> editors;
    TestMessageBoxes boxes;
};

TEST_F (XPasteIntoAnotherProjectTest, PresetBindingsKeepTheirNumberOnlyWhereThePresetThereBearsTheirName)
{
    // Hall: preset 4 "Evening" and 5 "Morning"; Desk's page holds a preset button and a dial
    // recalling each; the site master's schedules recall each.
    auto* presets = project->XgetPresetContainer();
    ASSERT_TRUE (presets->XaddProjectPresetData (4, "Evening", false));
    ASSERT_TRUE (presets->XaddProjectPresetData (5, "Morning", false));
    // The order of placing matters: button and dial for 4, then button and dial for 5. The copies
    // are later found by counting back from the end of the page.
    auto* eveningButton = addPresetButton (*page, 4, "Evening");
    auto* eveningDial = addPresetRecall (*page, ReferenceFixtures::dialID, 4, "Evening dial");
    auto* morningButton = addPresetButton (*page, 5, "Morning");
    auto* morningDial = addPresetRecall (*page, ReferenceFixtures::dialID, 5, "Morning dial");
    auto* site = addSiteMaster (*project, "Site");
    ASSERT_TRUE (eveningButton != nullptr && eveningDial != nullptr && morningButton != nullptr && morningDial != nullptr && site != nullptr);
    ASSERT_TRUE (addSchedule (*site->XgetScheduleContainer(), 4, "Nightly") != nullptr);
    ASSERT_TRUE (addSchedule (*site->XgetScheduleContainer(), 5, "Daily") != nullptr);

    auto* hallEditor = openEditor (projectEditorID, *project, project.get());
    ASSERT_NE (hallEditor, nullptr);
    ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { desk, site }));

    // Hall closed; Annex has "Fire alarm" as its preset 4 and "Morning" as its preset 5.
    editors.clear (true);
    // Hall is deleted before the paste, so whatever the paste knows of the old names has to come
    // from the copy buffer.
    project.reset();
    annex = makeProject ("Annex");
    auto* annexPresets = annex->XgetPresetContainer();
    ASSERT_TRUE (annexPresets->XaddProjectPresetData (4, "Fire alarm", false));
    ASSERT_TRUE (annexPresets->XaddProjectPresetData (5, "Morning", false));
    auto* annexEditor = openEditor (projectEditorID, *annex, annex.get());
    ASSERT_NE (annexEditor, nullptr);

    const auto shown = paste (*annexEditor);
    // Annex was made without devices, so children 0 and 1 are the copies of the controller and the
    // site master.
    ASSERT_EQ (annex->children.size(), 2);
    auto* copiedDesk = dynamic_cast<XVarnelControlDevice*> (annex->children[0]);
    auto* copiedSite = dynamic_cast<XPelorandSMDevice*> (annex->children[1]);
    ASSERT_TRUE (copiedDesk != nullptr && copiedSite != nullptr);
    auto& copied = copiedDesk->XgetPanelPages().getFirst()->children;
    ASSERT_GE (copied.size(), 4);
    // The last four objects of the page are the ones placed above, in the same order: size - 4 is
    // the Evening button and size - 1 the Morning dial.
    auto* button = dynamic_cast<XControlPresetButtonComponent*> (copied[copied.size() - 4]);
    auto* dial = dynamic_cast<XControlBaseComponent*> (copied[copied.size() - 3]);
    auto* kept = dynamic_cast<XControlPresetButtonComponent*> (copied[copied.size() - 2]);
    auto* keptDial = dynamic_cast<XControlBaseComponent*> (copied[copied.size() - 1]);
    auto& schedules = copiedSite->XgetScheduleContainer()->children;
    ASSERT_EQ (schedules.size(), 2);
    auto* schedule = dynamic_cast<XProjectScheduleComponent*> (schedules[0]);
    auto* keptSchedule = dynamic_cast<XProjectScheduleComponent*> (schedules[1]);
    ASSERT_TRUE (button != nullptr && dial != nullptr && kept != nullptr && keptDial != nullptr && schedule != nullptr && keptSchedule != nullptr);

    // The three holders of Evening recall no preset of Annex, and one number that none holds.
    auto& references = annex->XgetReferences();
    const auto dangles = [&] (XReferenceHolder& holder, XBaseObject& object) { return references.XhasDanglingReference (holder, object); };
    const auto number = button->presetID;
    EXPECT_NE (number, 4) << "the button recalls Annex's Fire alarm";
    EXPECT_NE (dial->XgetRecalledPreset(), 4) << "the dial recalls Annex's Fire alarm";
    EXPECT_NE (schedule->presetID, 4) << "the schedule recalls Annex's Fire alarm";
    // The three meant the same preset, so they share one new number. With differing numbers they
    // would lose that connection.
    EXPECT_EQ (dial->XgetRecalledPreset(), number);
    EXPECT_EQ (schedule->presetID, number);
    EXPECT_EQ (annexPresets->XgetProjectPreset (number), nullptr);
    EXPECT_TRUE (dangles (*button, *button));
    EXPECT_TRUE (dangles (*dial, *dial));
    EXPECT_TRUE (dangles (*schedule, *schedule));
    EXPECT_TRUE (button->XisPresetGone());
    EXPECT_FALSE (dial->XbindingStands (*dial->parameters[0]));
    EXPECT_EQ (button->XgetShownPresetName(), XLabelText::XgetLabel (invalidPresetLabel)) << "the button still reads as Hall's preset";
    // Two texts are kept apart: what the button shows is the placeholder, while the stored name
    // stays "Evening" so that the preset can still be recognised.
    EXPECT_EQ (button->presetNameText, "Evening") << "the button lost the name of its preset";

    // Morning is Morning in Annex too.
    EXPECT_EQ (kept->presetID, 5);
    EXPECT_EQ (keptDial->XgetRecalledPreset(), 5);
    EXPECT_EQ (keptSchedule->presetID, 5);
    EXPECT_FALSE (dangles (*kept, *kept));
    EXPECT_FALSE (dangles (*keptDial, *keptDial));
    EXPECT_FALSE (dangles (*keptSchedule, *keptSchedule));
    EXPECT_EQ (kept->presetNameText, "Morning");

    // The paste counts and names the three, the compile names them, and a new preset does not
    // take their number while they name it.
    EXPECT_EQ (shown.joinIntoString ("|"), XLiteral::XformatLiteral (XMessageRow::pastedBindingsNamedToNothing,
                                                                  { "3", "Evening button (Page 1, Desk): \"Evening\"\nEvening dial (Page 1, Desk): \"Evening\"\n"
                                                                          "Nightly (System Scheduler Editor, Site): \"Evening\"" }));
    juce::String message;
    auto status = QUELTO_RESULT_OK;
    ASSERT_TRUE (compileProject (*annex, message, status));
    // Dangling references do not stop the compile: it succeeds and reports them with a warning
    // status.
    EXPECT_EQ (status, QUELTO_RESULT_WARNING);

    for (const auto* holder : { "Evening button", "Evening dial", "Nightly" })
        EXPECT_TRUE (message.contains (holder)) << holder << " is not named: " << message;

    for (const auto* holder : { "Morning button", "Morning dial", "Daily" })
        EXPECT_FALSE (message.contains (holder)) << holder << " is named: " << message;
    // The number is entered once although three holders name it. While it is entered, it counts as
    // taken.
    EXPECT_EQ (references.XgetNamedPresets().count (number), 1u);
    EXPECT_EQ (annexPresets->XgetProjectPreset (4)->name, "Fire alarm");
}

TEST_F (XPasteIntoAnotherProjectTest, ABindingToABlockOfTheControlLogicFollowsOnlyACopyOfTheBlock)
{
    // Hall's control logic: two bridges, the second bound to the first as a control on Desk's
    // page is.
    auto* first = addBridge (*project, 0, nullptr, 0);
    auto* second = addBridge (*project, 0, nullptr, 0);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    auto* logic = project->XgetControlSchematic();
    auto* bound = second->XgetDSPParameter();
    // The binding has three parts: the controller as unit, the block's ID and the block's
    // definition name. The same three tie the control on the page to the block.
    bound->XsetDeviceProjectPermID (XReference::C_controllerUnit);
    bound->XsetModulePermID (first->componentID);
    bound->XsetModuleDefinitionName (first->XgetModuleDefinitionName());
    auto* control = addBlockControl (*page, *first, "Logic box");
    ASSERT_NE (control, nullptr);

    auto* hallEditor = openEditor (projectEditorID, *project, project.get());
    auto* hallLogic = openEditor (logicEditorID, *logic, project.get());
    ASSERT_TRUE (hallEditor != nullptr && hallLogic != nullptr);

    // Annex's control logic has a bridge of the same ID and definition as Hall's first.
    annex = makeProject ("Annex");
    auto* annexBlock = addBridge (*annex, 0, nullptr, 0);
    ASSERT_NE (annexBlock, nullptr);
    // The test rests on this match. With different IDs, a binding carried over unchanged would
    // miss Annex's bridge by chance and the check below would prove nothing.
    ASSERT_EQ (annexBlock->componentID, first->componentID);
    auto* annexEditor = openEditor (projectEditorID, *annex, annex.get());
    ASSERT_NE (annexEditor, nullptr);
    auto& references = annex->XgetReferences();

    // The desk alone: its box names no block of Annex.
    ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { desk }));
    // For a single holder there is a row of its own without a count. A block binding has no
    // preset, so no quoted name follows the place.
    EXPECT_EQ (paste (*annexEditor).joinIntoString ("|"), XLiteral::XformatLiteral (XMessageRow::pastedBindingNamedToNothing, { "Logic box (Page 1, Desk)" }));
    auto* copiedDesk = dynamic_cast<XVarnelControlDevice*> (annex->children.getLast());
    ASSERT_NE (copiedDesk, nullptr);
    auto* box = dynamic_cast<XControlBaseComponent*> (copiedDesk->XgetPanelPages().getFirst()->children.getLast());
    ASSERT_NE (box, nullptr);
    // The ID must have changed on the way: left as it was, it would fit Annex's own bridge, and
    // the box would control a block it has nothing to do with.
    EXPECT_NE (box->parameters[0]->XgetModulePermID(), annexBlock->componentID) << "the box drives Annex's block";
    EXPECT_TRUE (references.XhasDanglingReference (*box, *box));

    juce::String message;
    auto status = QUELTO_RESULT_OK;
    ASSERT_TRUE (compileProject (*annex, message, status));
    EXPECT_TRUE (message.contains ("Logic box")) << message;

    // Pasted back into Hall it names Hall's block as before.
    boxes.requests.clear();
    // The buffer still holds the original binding, since the paste into Annex changed its own
    // copies. Back in Hall the ID fits its old block, so there is no box.
    EXPECT_TRUE (paste (*hallEditor).isEmpty());
    auto* backDesk = dynamic_cast<XVarnelControlDevice*> (project->children.getLast());
    // Being different from desk shows that the last child is the new copy and not the original.
    ASSERT_TRUE (backDesk != nullptr && backDesk != desk);
    auto* backBox = dynamic_cast<XControlBaseComponent*> (backDesk->XgetPanelPages().getFirst()->children.getLast());
    ASSERT_NE (backBox, nullptr);
    EXPECT_EQ (backBox->parameters[0]->XgetModulePermID(), first->componentID);

    // The two bridges copied together into Annex's control logic: the second names the first's
    // copy; the second alone names nothing of Annex.
    auto* annexLogicDocument = annex->XgetControlSchematic();
    auto* annexLogic = openEditor (logicEditorID, *annexLogicDocument, annex.get());
    ASSERT_NE (annexLogic, nullptr);

    for (const bool withItsBlock : { true, false })
    {
        SCOPED_TRACE (withItsBlock ? "with its block" : "without its block");
        // Counted again in each round, as the blocks of the first round stay. It is also the index
        // of the first block pasted next.
        const int before = annexLogicDocument->children.size();

        if (withItsBlock)
            ASSERT_NO_FATAL_FAILURE (copy (*hallLogic, { first, second }));
        else
            ASSERT_NO_FATAL_FAILURE (copy (*hallLogic, { second }));

        const auto shown = paste (*annexLogic);
        ASSERT_EQ (annexLogicDocument->children.size(), before + (withItsBlock ? 2 : 1));
        // The second bridge is last in both rounds, whether its block came along or not.
        auto* copied = dynamic_cast<XCTLModuleComponent*> (annexLogicDocument->children.getLast());
        ASSERT_NE (copied, nullptr);
        const auto named = copied->XgetDSPParameter()->XgetModulePermID();

        if (withItsBlock)
        {
            // The child at the old count is the first bridge's copy. Its ID is new, because the
            // original ID was already taken in Annex.
            EXPECT_EQ (named, annexLogicDocument->children[before]->componentID) << "the copy names another block than the first's copy";
            EXPECT_TRUE (shown.isEmpty()) << shown.joinIntoString ("\n");
            EXPECT_FALSE (references.XhasDanglingReference (*copied, *copied));
        }
        else
        {
            // Without its block the copy must not fall back on Annex's bridge of the same ID and
            // definition; it is left dangling and named in the box.
            EXPECT_NE (named, annexBlock->componentID) << "the copy drives Annex's block";
            EXPECT_EQ (shown.joinIntoString ("|"), XLiteral::XformatLiteral (XMessageRow::pastedBindingNamedToNothing, { "Name (Name)" }));
            EXPECT_TRUE (references.XhasDanglingReference (*copied, *copied));
        }
    }
}

TEST_F (XPasteIntoAnotherProjectTest, APresetButtonPastedWithItsDSPRecallsItsPresetNamedAndMutedAsInTheSource)
{
    ASSERT_NE (holdNoche(), nullptr);
    auto* hallEditor = openEditor (projectEditorID, *project, project.get());
    ASSERT_NE (hallEditor, nullptr);
    // DSP and controller are copied together, so the preset's values and the button that recalls
    // them travel in one buffer.
    ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { hall, desk }));
    editors.clear (true);
    project.reset();

    struct Case
    {
        const char* what;
        std::function<bool (XProjectContainer&)> setUp;
        juce::uint16 number;     // where Noche is recalled and held after the paste
        const char* preset;      // what the preset list holds there
        juce::uint16 heldAt;     // the preset the target held before ...
        const char* held;        // ... and what it holds there after the paste (none: "")
    };

    const auto addPreset = [] (juce::uint16 number, const char* name)
    {
        // Annex's presets get the mute option true and Hall's Noche has false, so the texts
        // compared later show whose preset it is. The captures are copies, and the function is
        // called once the target exists.
        return [number, name] (XProjectContainer& target) { return target.XgetPresetContainer()->XaddProjectPresetData (number, name, true); };
    };

    // A free number 0 is kept. Under another name it sends Noche to 199. If the name stands at 5,
    // number 0 is still used, but the newcomer becomes "Noche 2". If number and name both fit,
    // Annex's own preset serves, mute option included, and none is added.
    const Case cases[] = {
        { "a new project", [] (XProjectContainer&) { return true; }, 0, "Noche NOMUTE=FALSE", 0, "" },
        { "number 1 held under another name", addPreset (0, "Fire alarm"), 199, "Noche NOMUTE=FALSE", 0, "Fire alarm NOMUTE=TRUE" },
        { "the name held under another number", addPreset (5, "Noche"), 0, "Noche 2 NOMUTE=FALSE", 5, "Noche NOMUTE=TRUE" },
        { "number 1 held under the name", addPreset (0, "Noche"), 0, "Noche NOMUTE=TRUE", 0, "Noche NOMUTE=TRUE" },
        { "number 1 named by a button left on nothing", [this] (XProjectContainer& target)
          {
              // The lobby's button names number 0 though Annex has no such preset. If Noche came
              // in there, this button would suddenly recall it, so a number merely named counts as
              // taken and Noche goes to 199.
              auto* lobby = placeDevice<XVarnelControlDevice> (target, controllerID, "Lobby");
              return lobby != nullptr && addPresetButton (*lobby->XgetPanelPages().getFirst(), 0, "Gone") != nullptr;
          }, 199, "Noche NOMUTE=FALSE", 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        annex = makeProject ("Annex");
        ASSERT_TRUE (c.setUp (*annex));
        auto* list = annex->XgetPresetContainer();
        // Taken after the case's own set-up, so that the check further down counts just what the
        // paste added.
        const int before = list->children.size();
        auto* annexEditor = openEditor (projectEditorID, *annex, annex.get());
        ASSERT_NE (annexEditor, nullptr);
        EXPECT_TRUE (paste (*annexEditor).isEmpty()) << "nothing left on nothing";

        XVarnelDSPDevice* copiedHall = nullptr;
        XVarnelControlDevice* copiedDesk = nullptr;

        for (auto* child : annex->children)
        {
            // The controller is also matched by name because the last case has a second one,
            // "Lobby", in the project.
            if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child))
                copiedHall = dsp;
            else if (auto* controller = dynamic_cast<XVarnelControlDevice*> (child); controller != nullptr && controller->name == "Desk")
                copiedDesk = controller;
        }

        ASSERT_TRUE (copiedHall != nullptr && copiedDesk != nullptr);
        auto* button = dynamic_cast<XControlPresetButtonComponent*> (copiedDesk->XgetPanelPages().getFirst()->children.getLast());
        ASSERT_NE (button, nullptr);

        // The button recalls the preset that holds the pasted DSP's values, under Hall's name
        // and mute option where the paste brought it; what Annex held stays as it was.
        EXPECT_EQ (button->presetID, c.number);
        EXPECT_EQ (presetText (*list, c.number), c.preset);
        auto* recalled = list->XgetProjectPreset (c.number);
        ASSERT_NE (recalled, nullptr);
        EXPECT_EQ (button->presetNameText, recalled->name);
        EXPECT_FALSE (annex->XgetReferences().XhasDanglingReference (*button, *button));
        EXPECT_TRUE (copiedHall->XhasPresetDefined (c.number));
        // The values must move with the number, not be doubled: number 0 may hold values only
        // where Noche stayed there.
        EXPECT_EQ (copiedHall->XhasPresetDefined (0), c.number == 0) << "the values stayed under another preset";
        // The two texts agree in the fourth case alone, where Annex's preset is used and nothing
        // is added. In the others the list grows by one.
        EXPECT_EQ (list->children.size(), before + (juce::String (c.preset) == c.held ? 0 : 1)) << "no preset made up by the paste";

        // A case with a preset of its own checks that it is unchanged. One without, whose Noche
        // went elsewhere, checks that number 0 is still empty.
        if (juce::String (c.held).isNotEmpty())
            EXPECT_EQ (presetText (*list, c.heldAt), c.held);
        else if (c.number != 0)
            EXPECT_EQ (presetText (*list, 0), "none") << "the button left on nothing recalls something";

        // The editor goes before the project it shows; the next case starts with a new Annex.
        editors.clear (true);
        annex.reset();
    }
}

TEST_F (XPasteIntoAnotherProjectTest, APresetButtonPastedWithoutItsDSPRecallsThePresetOfItsNameOrOneLeftOnNothingFrom199Down)
{
    ASSERT_NE (holdNoche(), nullptr);
    auto* hallEditor = openEditor (projectEditorID, *project, project.get());
    ASSERT_NE (hallEditor, nullptr);
    // This time the controller goes alone, so there are no preset values to bring along.
    ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { desk }));
    editors.clear (true);
    project.reset();

    struct Case { const char* what; juce::uint16 held; const char* name; juce::uint16 number; bool dangles; };
    // C_noPresetID marks a target without presets. Even there the button goes to 199 and not to
    // the free number 0, since no preset comes with it. Where Annex has a Noche at 3, the button
    // follows the name from 0 to 3; with the DSP in the copy, a "Noche 2" would have been made
    // instead.
    const Case cases[] = {
        { "a new project", XProjectPreset::C_noPresetID, "", 199, true },
        { "number 1 held under another name", 0, "Fire alarm", 199, true },
        { "the name held under another number", 3, "Noche", 3, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        annex = makeProject ("Annex");
        auto* list = annex->XgetPresetContainer();

        if (c.held != XProjectPreset::C_noPresetID)
            ASSERT_TRUE (list->XaddProjectPresetData (c.held, c.name, true));

        auto* annexEditor = openEditor (projectEditorID, *annex, annex.get());
        ASSERT_NE (annexEditor, nullptr);
        const auto shown = paste (*annexEditor);
        auto* copiedDesk = dynamic_cast<XVarnelControlDevice*> (annex->children.getLast());
        ASSERT_NE (copiedDesk, nullptr);
        auto* button = dynamic_cast<XControlPresetButtonComponent*> (copiedDesk->XgetPanelPages().getFirst()->children.getLast());
        ASSERT_NE (button, nullptr);

        EXPECT_EQ (button->presetID, c.number);
        EXPECT_EQ (annex->XgetReferences().XhasDanglingReference (*button, *button), c.dangles);

        if (c.dangles)
        {
            // A dangling button must sit on a number without a preset, or it would recall
            // something it never meant.
            EXPECT_EQ (list->XgetProjectPreset (c.number), nullptr);
            EXPECT_EQ (button->XgetShownPresetName(), XLabelText::XgetLabel (invalidPresetLabel));
            EXPECT_EQ (button->presetNameText, "Noche") << "the button lost the name of its preset";
            EXPECT_EQ (shown.joinIntoString ("|"), XLiteral::XformatLiteral (XMessageRow::pastedBindingNamedToNothing, { "Noche button (Page 1, Desk): \"Noche\"" }));
        }
        else
        {
            EXPECT_EQ (button->presetNameText, "Noche");
            EXPECT_TRUE (shown.isEmpty()) << shown.joinIntoString ("\n");
        }

        // A button on its own brings no preset, so the list keeps the one of the case, or stays
        // empty.
        EXPECT_EQ (list->children.size(), c.held != XProjectPreset::C_noPresetID ? 1 : 0) << "no preset made up by the paste";
        editors.clear (true);
        annex.reset();
    }
}

TEST_F (XPasteIntoAnotherProjectTest, AModulePastedIntoAnotherProjectsDesignBringsItsPresetsAsTheProjectPasteDoes)
{
    ASSERT_NE (holdNoche(), nullptr);
    auto* hallDesign = openEditor (schematicEditorID, *design, hall);
    ASSERT_NE (hallDesign, nullptr);
    // holdNoche() added the level to the design as its last module, so the last child is the one
    // wanted.
    auto* level = design->children.getLast();
    ASSERT_NO_FATAL_FAILURE (copy (*hallDesign, { level }));
    editors.clear (true);
    project.reset();

    // Annex holds number 1 under another name: Noche comes at 199 with the level's values.
    annex = makeProject ("Annex");
    auto* list = annex->XgetPresetContainer();
    ASSERT_TRUE (list->XaddProjectPresetData (0, "Fire alarm", true));
    auto* annexDSP = placeDevice<XVarnelDSPDevice> (*annex, ReferenceFixtures::varnelDSPID, "Annex DSP");
    ASSERT_NE (annexDSP, nullptr);
    auto* annexDesign = designOf (*annexDSP);
    auto* editor = openEditor (schematicEditorID, *annexDesign, annexDSP);
    ASSERT_NE (editor, nullptr);
    // Counted beforehand, so the checks hold whatever modules a new DSP's design starts with.
    const int modules = annexDesign->children.size();
    paste (*editor);
    ASSERT_EQ (annexDesign->children.size(), modules + 1);
    auto* copied = dynamic_cast<XDSPModuleComponent*> (annexDesign->children.getLast());
    ASSERT_NE (copied, nullptr);

    EXPECT_EQ (presetText (*list, 199), "Noche NOMUTE=FALSE");
    EXPECT_EQ (presetText (*list, 0), "Fire alarm NOMUTE=TRUE");
    EXPECT_EQ (list->children.size(), 2) << "no preset made up by the paste";
    // The values are moved inside the module itself, from 0 to 199. Left at 0 they would belong to
    // Annex's Fire alarm.
    EXPECT_NE (copied->XgetPreset (199), nullptr);
    EXPECT_EQ (copied->XgetPreset (0), nullptr) << "the level's Noche values recalled by Fire alarm";

    // Pasted again, the level holds Noche's values under the preset the first paste brought.
    paste (*editor);
    ASSERT_EQ (annexDesign->children.size(), modules + 2);
    auto* again = dynamic_cast<XDSPModuleComponent*> (annexDesign->children.getLast());
    ASSERT_NE (again, nullptr);
    // The buffer still has the level with its values under 0. The second paste has to find the
    // preset already brought to 199; bringing it again would use 198, the next free number down.
    EXPECT_NE (again->XgetPreset (199), nullptr);
    EXPECT_EQ (again->XgetPreset (198), nullptr);
    EXPECT_EQ (list->children.size(), 2) << "the second paste brought Noche again";
}

TEST_F (XPasteIntoAnotherProjectTest, ARoomPastedAgainRecallsThePresetTheFirstPasteBroughtThere)
{
    ASSERT_NE (holdNoche(), nullptr);
    auto* hallEditor = openEditor (projectEditorID, *project, project.get());
    ASSERT_NE (hallEditor, nullptr);

    struct Target { const char* what; juce::uint16 held; const char* heldName; juce::uint16 number; const char* name; };
    // Number and name are the state after the first paste, and the second must not change it. In
    // the last row the preset was brought as "Noche 2" beside Annex's own "Noche" at 6.
    const Target targets[] = {
        { "a new project", XProjectPreset::C_noPresetID, "", 0, "Noche" },
        { "number 1 held under another name", 0, "Fire alarm", 199, "Noche" },
        { "the name held under another number", 6, "Noche", 0, "Noche 2" },
    };

    enum class Then { pasteAgain, undoAndPaste, copyAgainAndPaste };
    // The nine combinations cover the ways a second paste can come about: from the same buffer,
    // after an undo, and from a buffer filled anew.
    const std::pair<Then, const char*> actions[] = {
        { Then::pasteAgain, "pasted twice" }, { Then::undoAndPaste, "pasted, undone, pasted" }, { Then::copyAgainAndPaste, "copied again and pasted" },
    };

    for (const auto& target : targets)
    {
        for (const auto& [then, how] : actions)
        {
            SCOPED_TRACE (juce::String (target.what) + ", " + how);
            // A fresh copy and a fresh Annex start each combination, so nothing remembered from
            // the one before can help. Hall stays open for this throughout the test.
            ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { hall, desk }));
            annex = makeProject ("Annex");
            auto* list = annex->XgetPresetContainer();
            const bool held = target.held != XProjectPreset::C_noPresetID;

            if (held)
                ASSERT_TRUE (list->XaddProjectPresetData (target.held, target.heldName, true));

            auto* annexEditor = openEditor (projectEditorID, *annex, annex.get());
            ASSERT_NE (annexEditor, nullptr);
            EXPECT_TRUE (paste (*annexEditor).isEmpty());

            if (then == Then::undoAndPaste)
            {
                annexEditor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
                drainMessageQueue();
                // The undo is checked by the devices alone. Whatever it does to the preset, the
                // next paste must end with a single Noche.
                ASSERT_TRUE (annex->children.isEmpty()) << "the paste was not undone";
            }
            else if (then == Then::copyAgainAndPaste)
            {
                // The buffer is filled anew with the same devices, and the paste must still see
                // that Annex already has their preset.
                ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { hall, desk }));
            }

            EXPECT_TRUE (paste (*annexEditor).isEmpty());

            // One preset brought, as the first paste named it and with Hall's mute option; what
            // Annex held stays as it was.
            EXPECT_EQ (presetText (*list, target.number), juce::String (target.name) + " NOMUTE=FALSE");
            EXPECT_EQ (list->children.size(), held ? 2 : 1) << "the second paste brought Noche again";

            if (held)
                EXPECT_EQ (presetText (*list, target.held), juce::String (target.heldName) + " NOMUTE=TRUE");

            // Every button pasted recalls it, and every DSP pasted holds its values under it.
            const auto desks = devicesOf<XVarnelControlDevice> (*annex);
            const auto dsps = devicesOf<XVarnelDSPDevice> (*annex);
            // The undo removed the first pair of devices, so one remains; the other two ways leave
            // two.
            const int pasted = then == Then::undoAndPaste ? 1 : 2;
            ASSERT_EQ (desks.size(), pasted);
            ASSERT_EQ (dsps.size(), pasted);

            for (auto* each : desks)
            {
                auto* button = buttonOf (*each);
                ASSERT_NE (button, nullptr);
                EXPECT_EQ (button->presetID, target.number);
                EXPECT_EQ (button->XgetShownPresetName(), target.name);
                EXPECT_FALSE (annex->XgetReferences().XhasDanglingReference (*button, *button));
            }

            // Comparing the whole string also shows that no values stayed behind under the number
            // they had in Hall.
            for (auto* each : dsps)
                EXPECT_EQ (heldBy (*each), juce::String ((int) target.number));

            // Closes Annex's editor, the last one opened, and leaves Hall's for the next round's
            // copy.
            closeLastEditor();
            annex.reset();
        }
    }
}

TEST_F (XPasteIntoAnotherProjectTest, APresetRenamedOrATargetReopenedBeforeTheNextPasteIsBroughtAgain)
{
    ASSERT_NE (holdNoche(), nullptr);
    auto* hallEditor = openEditor (projectEditorID, *project, project.get());
    ASSERT_NE (hallEditor, nullptr);
    // Copied once for both rounds, so that the difference between them comes from Annex and not
    // from the buffer.
    ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { hall, desk }));

    // Annex holds number 1 as "Fire alarm": the first paste brings Noche to 199.
    for (const bool reopened : { false, true })
    {
        SCOPED_TRACE (reopened ? "Annex reopened" : "Noche renamed");
        annex = makeProject ("Annex");
        ASSERT_TRUE (annex->XgetPresetContainer()->XaddProjectPresetData (0, "Fire alarm", true));
        auto* annexEditor = openEditor (projectEditorID, *annex, annex.get());
        ASSERT_NE (annexEditor, nullptr);
        EXPECT_TRUE (paste (*annexEditor).isEmpty());
        // Makes sure that the first paste brought Noche to 199, as both rounds build on that.
        ASSERT_EQ (presetText (*annex->XgetPresetContainer(), 199), "Noche NOMUTE=FALSE");
        closeLastEditor();

        if (reopened)
        {
            auto again = reopen (*annex, "Annex.zdz");
            ASSERT_NE (again, nullptr);
            // The move deletes the old Annex. Its editor was closed above, so nothing is left that
            // points into it.
            annex = std::move (again);
        }
        else
        {
            auto* list = annex->XgetPresetContainer();
            list->XgetProjectPreset (199)->name = "Late";
            // The name was written straight into the preset, so the list of option names has to be
            // rebuilt and the change announced by hand.
            list->xregeneratePresetOptionNameIDList();
            list->XnotifyPresetModified();
        }

        annexEditor = openEditor (projectEditorID, *annex, annex.get());
        ASSERT_NE (annexEditor, nullptr);
        EXPECT_TRUE (paste (*annexEditor).isEmpty());
        auto* list = annex->XgetPresetContainer();
        // Renamed, 199 is no longer Noche and the name is free, so 198 gets "Noche". Reopened, 199
        // still bears the name but is not taken for the preset brought earlier, so the newcomer is
        // "Noche 2" at 198.
        EXPECT_EQ (presetText (*list, 198), reopened ? "Noche 2 NOMUTE=FALSE" : "Noche NOMUTE=FALSE");
        EXPECT_EQ (presetText (*list, 199), reopened ? "Noche NOMUTE=FALSE" : "Late NOMUTE=FALSE");
        auto* secondDesk = devicesOf<XVarnelControlDevice> (*annex).getLast();
        auto* secondHall = devicesOf<XVarnelDSPDevice> (*annex).getLast();
        ASSERT_TRUE (secondDesk != nullptr && secondHall != nullptr);
        ASSERT_NE (buttonOf (*secondDesk), nullptr);
        // The second paste's button and values must both be at 198; either one at 199 would mix
        // the two presets.
        EXPECT_EQ (buttonOf (*secondDesk)->presetID, 198);
        EXPECT_EQ (heldBy (*secondHall), "198");
        closeLastEditor();
        annex.reset();
    }
}

TEST_F (XPasteIntoAnotherProjectTest, APresetNoNumberIsFreeForLeavesItsValuesOutOfTheCopiesAndIsNamed)
{
    // Hall's Noche (number 0) and Dawn (number 1), both held by Hall DSP's level; Noche's
    // button on Desk.
    auto* level = holdNoche();
    ASSERT_NE (level, nullptr);
    // Dawn is a second preset with values in the same level but without a button, so losing it
    // shows in the values and the box alone.
    ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (1, "Dawn", true));
    ASSERT_TRUE (level->XsetCurrentValueToPreset (1));
    auto* hallEditor = openEditor (projectEditorID, *project, project.get());
    ASSERT_NE (hallEditor, nullptr);

    struct Case { const char* what; std::vector<int> free; bool withDawn; const char* held; const char* leftOut; };
    // With no number free, Noche is left out and its button dangles. With 57 free it goes there.
    // If Dawn comes too, Noche is served first and Dawn is left out. A null leftOut means that
    // everything found a place.
    const Case cases[] = {
        { "all 200 held", {}, false, "", "Noche" },
        { "one free", { 57 }, false, "57", nullptr },
        { "two to bring, one free", { 57 }, true, "57", "Dawn" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Dawn's values go along only where the case asks for them.
        if (c.withDawn)
            ASSERT_TRUE (level->XsetCurrentValueToPreset (1));
        else
            level->presets[1].reset();

        // Copied again for each case because the buffer takes the level's values as they are at
        // that moment.
        ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { hall, desk }));
        annex = makeProject ("Annex");
        auto* list = annex->XgetPresetContainer();

        // Fills the list except for the numbers a case leaves free. "Scene 1" stands at number 0,
        // so the loop after the paste can recognise each preset by its name.
        for (int number = 0; number < XProjectPreset::C_slotCount; ++number)
            if (std::find (c.free.begin(), c.free.end(), number) == c.free.end())
                ASSERT_TRUE (list->XaddProjectPresetData ((juce::uint16) number, "Scene " + juce::String (number + 1), true));

        auto* annexEditor = openEditor (projectEditorID, *annex, annex.get());
        ASSERT_NE (annexEditor, nullptr);
        const auto shown = paste (*annexEditor);
        auto* copiedHall = devicesOf<XVarnelDSPDevice> (*annex).getFirst();
        auto* copiedDesk = devicesOf<XVarnelControlDevice> (*annex).getFirst();
        ASSERT_TRUE (copiedHall != nullptr && copiedDesk != nullptr);
        auto* button = buttonOf (*copiedDesk);
        ASSERT_NE (button, nullptr);

        // No preset of Annex takes values it was not made with.
        EXPECT_EQ (heldBy (*copiedHall), c.held);
        // The list is full after the paste in all three cases: 200 presets stay 200, and 199 plus
        // Noche make 200.
        EXPECT_EQ (list->children.size(), XProjectPreset::C_slotCount);

        for (int number = 0; number < XProjectPreset::C_slotCount; ++number)
            if (std::find (c.free.begin(), c.free.end(), number) == c.free.end())
                EXPECT_EQ (list->XgetProjectPreset ((juce::uint16) number)->name, "Scene " + juce::String (number + 1));

        if (c.leftOut == nullptr)
        {
            EXPECT_TRUE (shown.isEmpty()) << shown.joinIntoString ("\n");
            EXPECT_EQ (presetText (*list, 57), "Noche NOMUTE=FALSE");
            EXPECT_EQ (button->presetID, 57);
        }
        else
        {
            // One box names the preset left out, and the button where Noche was left out.
            ASSERT_EQ (shown.size(), 1);
            // Looks for the row inside the message instead of comparing the whole, since the same
            // box can also list the button.
            EXPECT_TRUE (shown[0].contains (XLiteral::XformatLiteral (XMessageRow::pastedPresetsWithoutNumber, { c.leftOut }))) << shown[0];
            // Noche is the preset the button recalls, so the button dangles only if that one is
            // left out. Without Dawn it still finds Noche at 57.
            const bool buttonLeft = juce::String (c.leftOut) == "Noche";
            EXPECT_EQ (shown[0].contains ("Noche button"), buttonLeft) << shown[0];
            EXPECT_EQ (annex->XgetReferences().XhasDanglingReference (*button, *button), buttonLeft);

            if (! buttonLeft)
                EXPECT_EQ (presetText (*list, 57), "Noche NOMUTE=FALSE");
        }

        closeLastEditor();
        annex.reset();
    }
}

TEST_F (XPasteIntoAnotherProjectTest, AButtonLeftOnNoPresetKeepsItsNameInEveryLanguageAndRecallsThePresetOfItsNamePastedLater)
{
    ScopedLanguage language;

    ASSERT_NE (holdNoche ("Wanjian"), nullptr);
    auto* hallEditor = openEditor (projectEditorID, *project, project.get());
    ASSERT_NE (hallEditor, nullptr);

    // The controller alone, pasted in Simplified Chinese and saved.
    language.set (ScopedLanguage::simplifiedChinese);
    ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { desk }));
    annex = makeProject ("Annex");
    auto* annexEditor = openEditor (projectEditorID, *annex, annex.get());
    ASSERT_NE (annexEditor, nullptr);
    paste (*annexEditor);
    auto* button = buttonOf (*devicesOf<XVarnelControlDevice> (*annex).getFirst());
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->presetID, 199);
    // The placeholder is expected in the language now set, while the stored name is not touched by
    // it.
    EXPECT_EQ (button->XgetShownPresetName(), XLabelText::XgetLabel (invalidPresetLabel));
    closeLastEditor();
    const auto file = folder.child ("Annex.zdz");
    ASSERT_TRUE (annex->XsaveProjectXML (file));
    // The file must hold the real name beside the number. With the placeholder saved, the button
    // could not be matched to its preset after reopening.
    EXPECT_TRUE (file.loadFileAsString().contains (" PRESET_NAME=\"Wanjian\" PRESET_ID=\"199\"")) << "the placeholder was saved as the button's name";
    annex.reset();

    // Opened in English: the name kept, the placeholder shown in English, and a unit's image
    // shows the placeholder as the window does.
    language.set (ScopedLanguage::english);
    annex = XProjectFile::XopenProjectFile (file);
    ASSERT_NE (annex, nullptr);
    auto* reopenedDesk = devicesOf<XVarnelControlDevice> (*annex).getFirst();
    ASSERT_NE (reopenedDesk, nullptr);
    // The earlier pointer ended with the old Annex, so the button is looked up again in the
    // reopened project.
    button = buttonOf (*reopenedDesk);
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->presetNameText, "Wanjian");
    EXPECT_EQ (button->XgetShownPresetName(), "Invalid Preset");

    {
        const auto image = folder.child ("Desk image.xml");
        {
            // The inner scope ends the stream, which writes out what it still buffers, before the
            // file is read back.
            juce::FileOutputStream stream (image);
            ASSERT_TRUE (stream.openedOk());
            // While this object exists, the XML is written as a unit gets it, with the shown text
            // in place of the stored name. The later project save is outside its scope and writes
            // "Wanjian".
            const XProjectReferences::XWritingUnitImage forUnit;
            ASSERT_TRUE (reopenedDesk->XupdateXML (&stream, true, false, false));
        }
        const auto written = image.loadFileAsString();
        EXPECT_TRUE (written.contains (" PRESET_NAME=\"Invalid Preset\" PRESET_ID=\"199\"")) << written;
    }

    // Hall DSP pasted then brings Wanjian, and the button recalls it.
    ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { hall }));
    annexEditor = openEditor (projectEditorID, *annex, annex.get());
    ASSERT_NE (annexEditor, nullptr);
    EXPECT_TRUE (paste (*annexEditor).isEmpty());
    auto* list = annex->XgetPresetContainer();
    EXPECT_EQ (presetText (*list, 0), "Wanjian NOMUTE=FALSE");
    // The button is not part of this paste, yet it follows its name from 199 to 0, the number the
    // preset kept on arrival.
    EXPECT_EQ (button->presetID, 0);
    EXPECT_EQ (button->XgetShownPresetName(), "Wanjian");
    EXPECT_FALSE (annex->XgetReferences().XhasDanglingReference (*button, *button));
    EXPECT_EQ (heldBy (*devicesOf<XVarnelDSPDevice> (*annex).getFirst()), "0");
    closeLastEditor();
    // Saved again to see that the file follows the new binding, with number 0 in place of 199.
    ASSERT_TRUE (annex->XsaveProjectXML (file));
    EXPECT_TRUE (file.loadFileAsString().contains (" PRESET_NAME=\"Wanjian\" PRESET_ID=\"0\"")) << file.loadFileAsString();
}

TEST_F (XPasteIntoAnotherProjectTest, TheBoxNamesAHolderAsTheWindowShowsItAndThePresetItsBindingMeant)
{
    ScopedLanguage language;

    // Hall's preset 1 "Wanjian", recalled by a preset button without a description on Desk's
    // page and a dial with one; the site master's schedule recalls it too.
    ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (0, "Wanjian", false));
    auto made = XObjectFactory::XcreateOwned<XControlPresetButtonComponent> (presetButtonID, page);
    // Built by hand because addPresetButton() gives a description, and this button must have an
    // empty one.
    ASSERT_TRUE (made != nullptr && bindPresetRecall (*made, 0, {}));
    made->presetID = 0;
    made->XsetPresetName ("Wanjian");
    auto* source = made.get();
    ASSERT_TRUE (page->XaddChild (made.release()));
    // With no description, the box names the button by its kind and this ID, which is the 1 in
    // "Preset Button 1".
    ASSERT_EQ (source->componentID, 1);
    ASSERT_NE (addPresetRecall (*page, ReferenceFixtures::dialID, 0, "Level dial"), nullptr);
    auto* site = addSiteMaster (*project, "Site");
    ASSERT_NE (site, nullptr);
    ASSERT_NE (addSchedule (*site->XgetScheduleContainer(), 0, "Schedule_1"), nullptr);
    auto* hallEditor = openEditor (projectEditorID, *project, project.get());
    ASSERT_NE (hallEditor, nullptr);

    struct Case { int language; const char* scheduler; };
    // The scheduler's title is the one part of the holder lines that changes with the language, so
    // each case brings its own.
    const Case cases[] = { { ScopedLanguage::english, "System Scheduler Editor" }, { ScopedLanguage::simplifiedChinese, "系统调度编辑器" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        // Set before the paste and before the expected text is put together, so that both come
        // from the same language.
        language.set (c.language);

        // The controller alone: one box naming the button as its properties show it.
        ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { desk }));
        annex = makeProject ("Annex");
        auto* annexEditor = openEditor (projectEditorID, *annex, annex.get());
        ASSERT_NE (annexEditor, nullptr);
        // These two lines are the same in both rounds. The button has its fallback name, the dial
        // its description, and both end with the preset they meant.
        const juce::String button ("Preset Button 1 (Page 1, Desk): \"Wanjian\""), dial ("Level dial (Page 1, Desk): \"Wanjian\"");
        EXPECT_EQ (paste (*annexEditor).joinIntoString ("|"),
                   XLiteral::XformatLiteral (XMessageRow::pastedBindingsNamedToNothing, { "2", button + "\n" + dial }));

        // With the site master: its schedule by the scheduler's title.
        closeLastEditor();
        // The assignment deletes the first Annex, whose editor was closed just above. The second
        // paste thus starts without devices from the first.
        annex = makeProject ("Annex");
        annexEditor = openEditor (projectEditorID, *annex, annex.get());
        ASSERT_NE (annexEditor, nullptr);
        ASSERT_NO_FATAL_FAILURE (copy (*hallEditor, { desk, site }));
        // JUCE takes a plain char string for ASCII, so the Chinese title has to be marked as
        // UTF-8.
        const auto schedule = "Schedule_1 (" + juce::String (juce::CharPointer_UTF8 (c.scheduler)) + ", Site): \"Wanjian\"";
        // The count rises to 3, and the schedule comes after the controller's two holders.
        EXPECT_EQ (paste (*annexEditor).joinIntoString ("|"),
                   XLiteral::XformatLiteral (XMessageRow::pastedBindingsNamedToNothing, { "3", button + "\n" + dial + "\n" + schedule }));
        closeLastEditor();
        annex.reset();
    }
}
}
