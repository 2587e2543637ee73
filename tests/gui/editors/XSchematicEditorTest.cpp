/*
 * Drives the schematic editor of a DSP device through the calls that a user's drops, selections,
 * keys and property edits end in, then checks the design, the message boxes and the saved project.
 * Each test starts from a fresh project holding one device with its schematic open, and most of
 * them drop gain modules as their material. The gain definition outlives a test, so its limits are
 * saved before and written back after. Refusals are seen in two places: the child count that stays
 * as it was, and the newest entry among the recorded message boxes. The undo tests send Ctrl+Z to
 * the editor and compare the state, or the file written, with what was recorded before the change.
 */
#include "services/XTextTables.h"
#include "gui/editors/DocumentEditorFixtures.h"
#include "gui/editors/SavedXmlDifferences.h"

#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "model/dsp/XDSPModuleComponent.h"

using namespace DocumentEditorFixtures;

// Holds what the tests share: the open editor, the schematic it shows and the gain definition that
// the tests bend to provoke refusals. GoogleTest builds a new object for each test, so the
// pointers and the recorded boxes start afresh, while the definition does not.
class XSchematicEditorTest : public DocumentEditorTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the device is placed into the project it provides. Each step
        // below needs the one before it, hence the fatal assertions: a failure here keeps the test
        // body from running.
        DocumentEditorTest::SetUp();
        device = placeDevice<XVarnelDSPDevice> (*project, varnelDSPID, "Rack");
        ASSERT_NE (device, nullptr);
        schematic = schematicOf (*device);
        ASSERT_NE (schematic, nullptr);
        editor = openSchematic (*device);
        ASSERT_NE (editor, nullptr);
        gain = moduleDefinition (gainModuleID);
        ASSERT_NE (gain, nullptr);
        // Filled by position, so the order must match the members of Saved. It has to happen
        // before a test touches the definition, or TearDown would write back altered limits.
        saved = { gain->limited, gain->totalLimit, gain->perCoreLimit[1], gain->exclusiveModuleIDs, gain->supportedProcessors, gain->excludedSamplingRates };
    }

    void TearDown() override
    {
        // The definitions are the libraries' own: put them back.
        gain->limited = saved.limited;
        // A test that changes a further field of the definition must add it to Saved, to SetUp and
        // to this list, or the change leaks into the tests that run later in the same process.
        gain->totalLimit = saved.total;
        gain->perCoreLimit[1] = saved.perCore;
        gain->exclusiveModuleIDs = saved.exclusive;
        gain->supportedProcessors = saved.processors;
        gain->excludedSamplingRates = saved.rates;
        DocumentEditorTest::TearDown();
    }

    /** Drops the module definition at a point; true when a module was added. */
    bool dropModule (XDSPModuleDefinition* definition, juce::Point<int> at = { 400, 400 })
    {
        // Success is judged by the design and not by the editor's answer: exactly one child more
        // counts as added, so a refusal, which leaves the count alone, gives false.
        const auto before = schematic->children.size();
        editor->itemDropped (drop (QUELTO_DRAG_DSP_MODULE, definition, at));
        return schematic->children.size() == before + 1;
    }

    /** Two gain modules dropped side by side, left first; nulls when a drop failed. */
    std::pair<XDSPModuleComponent*, XDSPModuleComponent*> dropTwoGains()
    {
        // The second drop is not tried when the first fails. If only the second fails, the first
        // module stays in the schematic although the caller gets two nulls.
        if (! dropModule (gain, { 200, 200 }) || ! dropModule (gain, { 600, 200 }))
            return {};

        // A dropped module is appended to the children, so the two newest are the last two, in the
        // order they were dropped. The cast gives null for a child of another type, which callers
        // check for.
        return { dynamic_cast<XDSPModuleComponent*> (schematic->children[schematic->children.size() - 2]),
                 dynamic_cast<XDSPModuleComponent*> (schematic->children.getLast()) };
    }

    /** The module selected and one of its properties edited in the property sheet, as the user does. */
    void editInSheet (XDSPModuleComponent& module, QueltoPropertyID property, juce::var value)
    {
        // The change handler takes a property and a value but no module, so its target comes from
        // what the sheet shows. The module must therefore be selected and the sheet refreshed
        // before the value is sent.
        editor->XguiComponentSingleSelectRequestHandler (editor->XgetChildComponent (module.componentID));
        editor->xupdatePropertyEditor (true);
        XObjectPropertyPanel::XgetInstance()->propertyDisplay->XpropertyDataChangedHandler (property, value);
    }

    /** What differs between two saved projects, one line each ("" for nothing). A component
        an undo brings back stands last among its design's children: the designs' children are
        compared in the order of their IDs. */
    static juce::String savedDifferences (const juce::File& before, const juce::File& after)
    {
        // parseXML gives null for a file that is missing or malformed. That is reported as text,
        // so a caller expecting "" fails instead of taking two unreadable files for equal ones.
        auto a = juce::parseXML (before), b = juce::parseXML (after);

        if (a == nullptr || b == nullptr)
            return "a file does not read";

        struct ById
        {
            // The name and signature are what JUCE's sortChildElements calls on its comparator.
            // The sign of the difference gives the order: IDs 7 and 12 give -5, so 7 stands first.
            // An element without the attribute counts as 0.
            static int compareElements (const juce::XmlElement* x, const juce::XmlElement* y)
            {
                return x->getIntAttribute ("COMP_ID") - y->getIntAttribute ("COMP_ID");
            }
        } byId;

        // Both documents are sorted the same way, in memory only; the files keep their order. Only
        // the children of schematics are reordered, so a changed order elsewhere still reaches the
        // comparison.
        for (auto* xml : { a.get(), b.get() })
            if (auto* inProject = xml->getChildByName ("PROJECT"))
                for (auto* device : inProject->getChildWithTagNameIterator ("VARNEL_DSP_DEVICE"))
                    for (auto* design : device->getChildWithTagNameIterator ("SCHEMATIC"))
                        design->sortChildElements (byId, true);

        std::vector<SavedXmlDifferences::Difference> differences;
        SavedXmlDifferences::compare (*a, *b, a->getTagName(), differences, [] (const juce::String&, int) { return false; });
        juce::StringArray lines;

        for (auto& difference : differences)
            lines.add (difference.describe());

        return lines.joinIntoString ("\n");
    }

    XVarnelDSPDevice* device = nullptr;
    XSchematicContainer* schematic = nullptr;
    XSchematicEditor* editor = nullptr;
    XDSPModuleDefinition* gain = nullptr;
    // Records the message boxes requested during a test. Requests pile up, so a test that counts
    // them, or expects none, clears the list first.
    TestMessageBoxes boxes;

    // The member order is part of the contract with SetUp, which initialises this as an aggregate.
    // Swapping the two int32 members or the two strings would still compile and restore the wrong
    // values.
    struct Saved
    {
        bool limited; juce::int32 total; juce::int32 perCore; juce::Array<juce::int32> exclusive;
        juce::String processors, rates;
    } saved;
};

TEST_F (XSchematicEditorTest, TheDeviceBuildsTheEditorOnItsSchematicWithItsViews)
{
    EXPECT_EQ (editor->modelContainer, schematic);
    EXPECT_EQ (editor->objectID, 220001);
    EXPECT_TRUE (editor->zoomable);
    EXPECT_TRUE (editor->showTitleBlock);
    EXPECT_EQ (editor->projectContainer, project.get());

    // Every child with a view has one on the canvas.
    int withViews = 0;

    for (auto* child : schematic->XgetChildrenInDisplayOrder())
        if (child->viewObjectID != C_noObjectID)
        {
            ++withViews;
            EXPECT_NE (editor->XgetChildComponent (child->componentID), nullptr) << child->objectID;
        }

    // The loop proved that no view is missing; equal counts prove that the canvas holds none
    // beyond those.
    EXPECT_EQ (editor->children.size(), withViews);

    // The palette shows the DSP tree of the schematic.
    EXPECT_EQ ((int) XComponentSelectionPanel::C_Singleton->selectionDisplay->currentKind, 2);
}

TEST_F (XSchematicEditorTest, CountLimitsAndExclusiveTypesRefuseWithTheirMessages)
{
    // One row sets the limits and the core count and gives the number of drops that succeed before
    // the first refusal. A placed of -1 stands for no refusal within the ten tries, and then no
    // message is compared.
    struct Case
    {
        const char* name;
        juce::int32 total, perCore;
        juce::uint32 cores;
        int placed;
        const char* message;
    };

    // The expected figure is the smaller of the total and the per-core limit times the cores: 4
    // against 2 x 1 gives 2, and 4 against 2 x 3 gives 4. A limit of 0 drops out when the other is
    // set, so 0 and 3 x 2 give 6 and 70000 with 0 per core refuses nothing here. With both at 0
    // even the first module is refused.
    const Case cases[] = {
        { "total 4, per core 2, one core", 4, 2, 1, 2, "has reached the maximum: 2 for this design." },
        { "total 4, per core 2, three cores", 4, 2, 3, 4, "has reached the maximum: 4 for this design." },
        { "no total, per core 3, two cores", 0, 3, 2, 6, "has reached the maximum: 6 for this design." },
        { "both 0: none at all", 0, 0, 1, 0, "has reached the maximum: 0 for this design." },
        // The limit is a 32-bit figure: 70,000 is written whole.
        { "above 16 bits", 70000, 0, 1, -1, nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Walks a copy of the child list, since XremoveChild changes the list itself. Without the
        // clearing, modules from the previous row would count towards this row's limit.
        for (auto* child : juce::Array<XBaseObject*> (schematic->children))
            if (child->objectID == gainModuleID)
                schematic->XremoveChild (child);

        gain->limited = true;
        gain->totalLimit = c.total;
        gain->perCoreLimit[1] = c.perCore;
        schematic->numDSPCore = c.cores;
        boxes.requests.clear();
        int placed = 0;

        // Stops at the first refusal, whose message is then the newest one, or after ten modules.
        // The bound is tested first, so no eleventh drop is made.
        while (placed < 10 && dropModule (gain))
            ++placed;

        if (c.placed < 0)
        {
            EXPECT_EQ (placed, 10);
            continue;
        }

        EXPECT_EQ (placed, c.placed);
        // Fatal because back() on an empty vector is undefined behaviour.
        ASSERT_FALSE (boxes.requests.empty());
        EXPECT_EQ (boxes.requests.back().kind, XMessageBoxRequest::Kind::info);
        EXPECT_EQ (boxes.requests.back().message, "DSP module type \"" + gain->name + "\" " + juce::String (c.message));
    }

    // A type that excludes itself stands once; the second is refused naming it twice.
    gain->limited = false;

    for (auto* child : juce::Array<XBaseObject*> (schematic->children))
        if (child->objectID == gainModuleID)
            schematic->XremoveChild (child);

    gain->exclusiveModuleIDs = { (juce::int32) gainModuleID };
    EXPECT_TRUE (dropModule (gain));
    EXPECT_FALSE (dropModule (gain));
    EXPECT_EQ (boxes.requests.back().message,
               "DSP module type \"" + gain->name + "\" cannot co-exists with module type \"" + gain->name + "\" for this design.");

    // In the user's language.
    XTextTables::XsetCurrentLanguage (3);
    // The module accepted above still stands, so this drop is refused for the same reason and only
    // the language of the text differs.
    EXPECT_FALSE (dropModule (gain));
    // The language is shared by the whole process, so it is put back before the text is checked.
    // The check above is an EXPECT, which carries on after a failure and so cannot skip this line.
    XTextTables::XsetCurrentLanguage (0);
    EXPECT_TRUE (boxes.requests.back().message.contains ("kann nicht zusammen mit dem Modultyp \"" + gain->name + "\" bestehen"))
        << boxes.requests.back().message;
}

TEST_F (XSchematicEditorTest, AModuleTheProcessorOrRateDoesNotSuitIsPlacedMarkedAndTold)
{
    gain->supportedProcessors = "OTHER_PROCESSOR";
    // An unsuitable module is not refused: the drop must succeed, and the mismatch shows in the
    // valid flag and the message.
    ASSERT_TRUE (dropModule (gain));
    auto* module = dynamic_cast<XDSPModuleComponent*> (schematic->children.getLast());
    EXPECT_FALSE (module->valid);
    EXPECT_TRUE (boxes.requests.back().message.startsWith ("DSP module type \"" + gain->name + "\" is not supported by device model \"GENERIC_VARNEL_DSP\""))
        << boxes.requests.back().message;

    // The processor condition is lifted first, so that the sampling rate is the sole reason for
    // the second message.
    gain->supportedProcessors = {};
    // Excludes the rate the design has now, whatever it is, by writing its stored number as the
    // text of the exclusion list.
    gain->excludedSamplingRates = juce::String (schematic->samplingRate);
    ASSERT_TRUE (dropModule (gain));
    EXPECT_TRUE (boxes.requests.back().message.contains ("is not supported for device sampling rate : "))
        << boxes.requests.back().message;
    EXPECT_FALSE (dynamic_cast<XDSPModuleComponent*> (schematic->children.getLast())->valid);
}

TEST_F (XSchematicEditorTest, DropsLandOnTheGridInsideThePage)
{
    struct Case { juce::Point<int> at; juce::Point<int> expect; };
    // The grid step is 10 and a point goes down to it, not to the nearest line: 347 becomes 340
    // and 263 becomes 260. A coordinate left of the page is brought to 0, so -7 gives 0 and not
    // -10.
    const Case cases[] = {
        { { -7, 27 }, { 0, 20 } },
        { { 347, 263 }, { 340, 260 } },
    };

    for (auto& c : cases)
    {
        ASSERT_TRUE (dropModule (gain, c.at));
        auto* module = dynamic_cast<XSizableComponent*> (schematic->children.getLast());
        EXPECT_EQ (juce::Point<int> (module->x, module->y), c.expect);
        // After each drop the new module alone is selected; the one from the previous round must
        // have been let go.
        EXPECT_EQ (editor->selectedComponents.size(), 1);
        EXPECT_EQ (editor->selectedComponents[0]->model, module);
    }

    // A component past the right or bottom edge of the page is pulled back onto it and, only
    // then, onto the grid.
    struct Place { juce::Rectangle<int> at; juce::Point<int> expect; };
    const int W = schematic->containerWidth, H = schematic->containerHeight;
    // The first place ends at W + 1, one unit over the edge, so x goes to W - 105 and then down to
    // a multiple of ten: with W = 1000 that is 895, then 890. The second does the same for the
    // bottom edge. In both, the coordinate that is in range proves little; the third fits the page
    // and keeps its off-grid 205, 105.
    const Place places[] = {
        { { W - 104, 100, 105, 40 }, { (W - 105) / 10 * 10, 100 } },
        { { 205, H - 10, 100, 30 }, { 200, (H - 30) / 10 * 10 } },
        { { 205, 105, 100, 30 }, { 205, 105 } },
    };

    for (auto& p : places)
    {
        // Handed to the editor directly and not through itemDropped, so the off-grid positions and
        // chosen sizes arrive as written and only the page rule acts on them.
        auto placed = XObjectFactory::XcreateOwned<XSizableComponent> (gainModuleID, schematic);
        placed->x = p.at.getX();
        placed->y = p.at.getY();
        placed->width = p.at.getWidth();
        placed->height = p.at.getHeight();
        // Taken before release() empties the owning pointer, to read the position once the
        // component is in the design.
        auto* raw = placed.get();
        ASSERT_TRUE (editor->XdropOrPasteComponentToContainer (placed.release()));
        EXPECT_EQ (juce::Point<int> (raw->x, raw->y), p.expect) << p.at.toString();
    }
}

TEST_F (XSchematicEditorTest, AFixedModuleDeviceTakesNoModuleAndKeepsItsOwn)
{
    auto* plate = placeDevice<XVarnelDSPDevice> (*project, qvtID, "Plate");
    ASSERT_NE (plate, nullptr);
    auto* fixedEditor = openSchematic (*plate);
    ASSERT_NE (fixedEditor, nullptr);
    auto* fixedSchematic = schematicOf (*plate);

    // No palette tree for it.
    EXPECT_EQ (fixedSchematic->containerType, 0);
    // Kind 0 goes with a container type of 0; the schematic of the ordinary device shows kind 2.
    EXPECT_EQ ((int) XComponentSelectionPanel::C_Singleton->selectionDisplay->currentKind, 0);

    const auto before = fixedSchematic->children.size();
    fixedEditor->itemDropped (drop (QUELTO_DRAG_DSP_MODULE, gain, { 300, 300 }));
    EXPECT_EQ (fixedSchematic->children.size(), before);
    EXPECT_EQ (boxes.requests.back().message, "This device is a fixed architecture device, you cannot add/delete modules into/from the design.");

    // A pasted module is refused the same way; deleting a selected module too.
    ASSERT_TRUE (dropModule (gain));
    editor->XguiComponentSingleSelectRequestHandler (editor->XgetChildComponent (schematic->children.getLast()->componentID));
    editor->XcopySelectedDataModelComponents();
    fixedEditor->XpasteSelectedDataModelComponents();
    EXPECT_EQ (fixedSchematic->children.size(), before);

    auto* anyView = dynamic_cast<XGUISizableComponent*> (fixedEditor->children.getFirst());
    ASSERT_NE (anyView, nullptr);
    fixedEditor->XguiComponentSingleSelectRequestHandler (anyView);
    // Cleared so that the count below covers the deletion alone: one box, not one for each step of
    // the refusal.
    boxes.requests.clear();
    fixedEditor->XguiComponentDeleteRequestHandler();
    EXPECT_EQ (fixedSchematic->children.size(), before);
    ASSERT_EQ (boxes.requests.size(), 1u);
}

TEST_F (XSchematicEditorTest, CopiesLeaveThirdPartyConfigurationsBehindAndPastedLinksFollowTheCopies)
{
    const auto [a, b] = dropTwoGains();
    ASSERT_TRUE (a != nullptr && b != nullptr);
    ASSERT_GT (a->outputCount, 0);
    ASSERT_GT (b->inputCount, 0);
    // The arguments are the source's ID and output index, then the destination's ID and input
    // index; both indices count from 0.
    ASSERT_NE (a->outputPoints[0]->XcreateNewOutputLink (a->componentID, 0, b->componentID, 0), nullptr);

    a->thirdPartyList = XDSP3rdPartyControlList::XcreateList (a, 1);
    a->thirdPartyList->xaddConfig (std::make_unique<XDSP3rdPartyConfigData>());
    ASSERT_EQ (a->thirdPartyList->XgetConfigCount(), 1);

    // A drop leaves its module selected, so the selection is emptied and then built up from the
    // two modules.
    editor->xdeSelectAll();
    editor->XguiComponentMultipleSelectRequestHandler (editor->XgetChildComponent (a->componentID));
    editor->XguiComponentMultipleSelectRequestHandler (editor->XgetChildComponent (b->componentID));
    editor->XcopySelectedDataModelComponents();
    editor->XpasteSelectedDataModelComponents();

    // The copies are appended in the order of their originals, so the copy of the left module is
    // the last but one.
    auto* a2 = dynamic_cast<XDSPModuleComponent*> (schematic->children[schematic->children.size() - 2]);
    auto* b2 = dynamic_cast<XDSPModuleComponent*> (schematic->children.getLast());
    ASSERT_NE (a2, a);
    // A copy may have no list at all or an empty one; what matters is that the configuration given
    // to the original is not in it.
    EXPECT_TRUE (a2->thirdPartyList == nullptr || a2->thirdPartyList->XgetConfigCount() == 0);
    // Two modules side by side: the copies land one row height lower.
    EXPECT_EQ (juce::Point<int> (a2->x, a2->y), juce::Point<int> (a->x, a->y + a->height + 10));
    ASSERT_EQ (a2->outputPoints[0]->outputLinks.size(), 1);
    // The link must lead to the copied target. One that still led to b would tie the copy to the
    // original pair.
    EXPECT_EQ (dynamic_cast<XLink*> (a2->outputPoints[0]->outputLinks[0])->destinationComponent, b2);
}

// The editor's Delete takes several boxes out of the design at once: a module's 3rd-party names
// still leave the device with it (counted and taken no more), its undo offers them again, and an
// undone placement gives up the names given meanwhile.
TEST_F (XSchematicEditorTest, AModuleDeletedOrItsPlacementUndoneGivesUpItsThirdPartyNames)
{
    ASSERT_TRUE (dropModule (gain));
    auto* module = dynamic_cast<XDSPModuleComponent*> (schematic->children.getLast());
    ASSERT_NE (module, nullptr);
    juce::String offered = "MainGain";
    ASSERT_TRUE (module->XpropagateParentSet3rdPartyControlConfigRequest (0, 0, module->componentID, offered));
    ASSERT_EQ (device->Xget3rdPartyControlConfigCount(), 1u);

    // Asks the device afresh on each call, with a new string each time, so the same question can
    // be put after every delete and undo.
    const auto nameIsFree = [this]
    {
        juce::String name = "MainGain";
        return device->Xcheck3rdPartyControlConfigName (name);
    };

    editor->XguiComponentSingleSelectRequestHandler (editor->XgetChildComponent (module->componentID));
    editor->keyPressed (EditorFixtures::key (juce::KeyPress::deleteKey));
    // Compares addresses without reading the module, which is enough here. After the undo the same
    // address must be back in the list: the module itself returns, not a new one built in its
    // likeness.
    ASSERT_FALSE (schematic->children.contains (module));
    EXPECT_EQ (device->Xget3rdPartyControlConfigCount(), 0u) << "the deleted module's names are counted";
    EXPECT_TRUE (nameIsFree()) << "the deleted module's name stays taken";

    editor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
    ASSERT_TRUE (schematic->children.contains (module));
    EXPECT_EQ (device->Xget3rdPartyControlConfigCount(), 1u);
    EXPECT_FALSE (nameIsFree());
    // The streamed text is evaluated only when the check fails, that is, when there is a first
    // request to read.
    EXPECT_TRUE (boxes.requests.empty()) << boxes.requests.front().message;

    // The drop undone in its turn: the module goes with its name.
    editor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
    // Counted by type and not looked up by pointer, as the module need not exist any more once its
    // placement is undone.
    EXPECT_EQ (countModules (*schematic, gainModuleID), 0);
    EXPECT_EQ (device->Xget3rdPartyControlConfigCount(), 0u) << "an undone placement left its names counted";
    EXPECT_TRUE (nameIsFree()) << "an undone placement left its name taken";
}

TEST_F (XSchematicEditorTest, AnUndoneGestureLeavesTheSavedProjectByteForByte)
{
    // The module is placed before the reference file is written, so each single undo below has to
    // stop at this state and leave the drop alone.
    ASSERT_TRUE (dropModule (gain, { 200, 200 }));
    const auto file = folder.child ("project.pjx");
    ASSERT_TRUE (project->XsaveProjectXML (file));
    juce::MemoryBlock before;
    file.loadFileAsData (before);

    auto* view = editor->XgetChildComponent (schematic->children.getLast()->componentID);
    // The gestures capture view by reference, so they use whatever it points to when they run,
    // including the value renewed at the end of each round.
    auto gestures = std::vector<std::pair<const char*, std::function<void()>>> {
        { "filtered move", [&]
          {
              editor->XguiComponentSingleSelectRequestHandler (view);
              editor->XguiComponentStartMoveResizeRequestHandler();
              editor->XguiComponentDragRequestHandler (40, 30, 0, 0);
              // Calling the timer's callback by hand passes the filtered move on without waiting
              // for the timer. Two moves are passed on between start and end, yet the one Ctrl+Z
              // that follows must take back both.
              XMouseMoveEventFilter::C_Singleton->timerCallback();
              editor->XguiComponentDragRequestHandler (60, 30, 0, 0);
              XMouseMoveEventFilter::C_Singleton->timerCallback();
              editor->XguiComponentEndMoveResizeRequestHandler();
          } },
        { "arrow", [&] { editor->XguiComponentSingleSelectRequestHandler (view); editor->keyPressed (EditorFixtures::key (juce::KeyPress::rightKey)); } },
        { "paste", [&] { editor->XguiComponentSingleSelectRequestHandler (view); editor->XcopySelectedDataModelComponents(); editor->XpasteSelectedDataModelComponents(); } },
        { "delete", [&] { editor->XguiComponentSingleSelectRequestHandler (view); editor->keyPressed (EditorFixtures::key (juce::KeyPress::deleteKey)); } },
        { "drop", [&] { dropModule (gain, { 800, 800 }); } },
    };


    for (auto& [name, gesture] : gestures)
    {
        SCOPED_TRACE (name);
        gesture();
        // One undo per gesture. Each round also starts from the reference state, so an undo that
        // falls short spoils the rounds after it as well.
        editor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
        ASSERT_TRUE (project->XsaveProjectXML (file));
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_EQ (after, before);

        // Deleting and undoing can replace the view, so it is looked up again through the model;
        // the undone gesture leaves the module as the last child once more.
        view = editor->XgetChildComponent (schematic->children.getLast()->componentID);
    }
}

TEST_F (XSchematicEditorTest, AnUndoneRenameGivesTheNameBackAndFreesTheOneUndone)
{
    const auto [first, second] = dropTwoGains();
    ASSERT_TRUE (first != nullptr && second != nullptr);
    const auto original = first->name, secondName = second->name;
    ASSERT_NE (original, secondName);

    // Renamed in the property sheet as the user does, then undone with the keys.
    const auto rename = [this] (XDSPModuleComponent* module, const juce::String& text) { editInSheet (*module, 1, text); };

    rename (first, "GainA");
    ASSERT_EQ (first->name, "GainA");
    editor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
    ASSERT_EQ (first->name, original);

    // The restored name is taken again and the undone one is free: the other module cannot take
    // the first's name, and the first can take the undone one again.
    boxes.requests.clear();
    // Must be refused with a message: after the undo the first module bears this name again, so it
    // counts as taken.
    rename (second, original);
    EXPECT_EQ (second->name, secondName);
    EXPECT_FALSE (boxes.requests.empty());
    rename (first, "GainA");
    EXPECT_EQ (first->name, "GainA");
}

TEST_F (XSchematicEditorTest, AnUndoneChannelCountLeavesEachPointConnectedExactlyWhenLinked)
{
    const auto [source, target] = dropTwoGains();
    ASSERT_TRUE (source != nullptr && target != nullptr);

    // Two channels each, the second ones linked; then one module lowered to one channel in the
    // property sheet (its second points and the link go) and the change undone with the keys.
    const auto setChannels = [this] (XDSPModuleComponent* module, int count) { editInSheet (*module, 10, count); };

    // Each point says it is connected exactly when it holds a link: the compile hands out
    // buffers by that flag.
    const auto consistent = [] (XDSPModuleComponent& module)
    {
        for (auto* p : module.inputPoints)
            if (p != nullptr && p->connected != (p->inputLink != nullptr))
                return false;

        for (auto* p : module.outputPoints)
            if (p != nullptr && p->connected != ! p->outputLinks.isEmpty())
                return false;

        return true;
    };

    // Both ends of the link are tried, because lowering the target takes away the linked input and
    // lowering the source the linked output.
    for (auto* lowered : { target, source })
    {
        SCOPED_TRACE (lowered == source ? "the source lowered" : "the target lowered");
        setChannels (source, 2);
        setChannels (target, 2);
        ASSERT_GE (source->outputCount, 2);
        ASSERT_GE (target->inputCount, 2);

        // In the second round the first round's undo may have brought the link back already; a new
        // one is made only when it is absent.
        if (source->outputPoints[1]->outputLinks.isEmpty())
            ASSERT_NE (source->outputPoints[1]->XcreateNewOutputLink (source->componentID, 1, target->componentID, 1), nullptr);

        setChannels (lowered, 1);
        editor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
        // Shows that the undo reached the channel count before the flags are judged; with one
        // channel left there would be no second point to be wrong.
        ASSERT_GE (lowered->inputCount, 2);
        EXPECT_TRUE (consistent (*source));
        EXPECT_TRUE (consistent (*target));
    }
}

// A change of the design's sampling rate on its own sheet is one step of the design: Ctrl+Z
// there gives back the rate, the card the rate took out (the Dante card of 48 kHz, with its
// card module, its channel count and the cables of its channels) and the resources the modules
// cost at the old rate, so that the project saves as before.
TEST_F (XSchematicEditorTest, AnUndoneSamplingRateGivesBackTheCardsAndCostsItChanged)
{
    constexpr QueltoPropertyID rateProperty = 43, danteCardProperty = 162;
    auto* definition = device->XgetDeviceDefinition();
    ASSERT_NE (definition, nullptr);
    // The names and descriptions run in parallel: the position found by name picks the
    // description, which is the value the property takes.
    const auto at = definition->danteChoiceNames[0].indexOf ("CARD_DANTE_48K");
    ASSERT_GE (at, 0);
    juce::var dante (definition->danteChoiceDescriptions[0][at]);
    ASSERT_TRUE (device->XupdatePropertyAttributes (danteCardProperty, dante));
    const auto dantePoints = device->dantePointCount;

    // The card's first channel carried into the design by an I/O module, on to a gain.
    auto* ioDefinition = moduleDefinition (116);
    ASSERT_NE (ioDefinition, nullptr);
    ASSERT_TRUE (dropModule (ioDefinition, { 300, 200 }));
    auto* io = dynamic_cast<XDSPModuleComponent*> (schematic->children.getLast());
    ASSERT_TRUE (dropModule (gain, { 600, 200 }));
    auto* module = dynamic_cast<XDSPCompilableComponent*> (schematic->children.getLast());
    ASSERT_TRUE (io != nullptr && module != nullptr);
    ASSERT_NE (io->outputPoints[0]->XcreateNewOutputLink (io->componentID, 0, module->componentID, 0), nullptr);

    XDSPModuleComponent* danteInputs = nullptr;

    // The card's module was not dropped by the test but came with the card, so it is found among
    // the children by its object ID.
    for (auto* child : schematic->children)
        if (auto* card = dynamic_cast<XDSPModuleComponent*> (child); card != nullptr && card->objectID == 65525)
            danteInputs = card;

    ASSERT_NE (danteInputs, nullptr);
    ASSERT_FALSE (danteInputs->outputPoints.isEmpty());
    ASSERT_NE (danteInputs->outputPoints[0]->XcreateNewOutputLink (danteInputs->componentID, 0, io->componentID, 0), nullptr);

    const auto saved = [&] (const char* name) { EXPECT_TRUE (project->XsaveProjectXML (folder.child (name))) << boxes.messages().joinIntoString ("\n"); };
    saved ("before.pjx");
    const auto rateBefore = schematic->samplingRate;
    const auto mipsBefore = module->mips;
    const auto projectEntries = project->XgetUndoBuffer().size();
    // Counts the entries that carry a change, leaving out nulls and group start markers, so that
    // markers left in the buffer do not upset the comparison at the end.
    const auto steps = [] (const XUndoableContainer& container)
    {
        const auto& buffer = container.XgetUndoBuffer();
        return std::count_if (buffer.begin(), buffer.end(), [] (const XUndoEntry* e) { return e != nullptr && e->actionType != C_undoGroupStart; });
    };
    const auto designEntries = steps (*schematic);
    ASSERT_EQ (rateBefore, 0);

    // 96 kHz chosen on the design's sheet with nothing selected; the question to take the
    // Dante card out answered yes.
    editor->xdeSelectAll();
    editor->xupdatePropertyEditor (true);
    // The answer is set beforehand because the question comes up while the change below is being
    // handled.
    boxes.answer (1);
    // The sheet's value lies one above the stored rate: choosing 2 gives a samplingRate of 1,
    // while the design began at 0.
    juce::var rate96 (2);
    XObjectPropertyPanel::XgetInstance()->propertyDisplay->XpropertyDataChangedHandler (rateProperty, rate96);
    ASSERT_EQ (schematic->samplingRate, 1);
    EXPECT_TRUE (device->danteCardName.isEmpty()) << "the 48 kHz Dante card stayed at 96 kHz";
    EXPECT_NE (module->mips, mipsBefore) << "the module costs what it did at the old rate";
    // The device changes along with the design, but the whole step belongs to the design's buffer.
    // An entry in the project's buffer would split it, and Ctrl+Z in this editor would give back
    // only a part.
    EXPECT_EQ (project->XgetUndoBuffer().size(), projectEntries) << "the design's step left entries in the project's buffer";

    editor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
    EXPECT_EQ (schematic->samplingRate, rateBefore);
    EXPECT_EQ (device->danteCardName, "CARD_DANTE_48K");
    EXPECT_EQ (device->dantePointCount, dantePoints);
    EXPECT_EQ (module->mips, mipsBefore);
    ASSERT_NE (io->inputPoints[0]->inputLink, nullptr);
    // The cable must come from the very card module found earlier, so the undo returns that object
    // and joins the cable to it.
    EXPECT_EQ (dynamic_cast<XLink*> (io->inputPoints[0]->inputLink)->sourceComponent, danteInputs);
    EXPECT_EQ (project->XgetUndoBuffer().size(), projectEntries);
    saved ("after.pjx");
    // Compared by content and not byte for byte, since the card module brought back may stand at
    // another place among the children.
    EXPECT_EQ (savedDifferences (folder.child ("before.pjx"), folder.child ("after.pjx")), "");
    EXPECT_EQ (steps (*schematic), designEntries) << "the step is undone whole, once";
}
