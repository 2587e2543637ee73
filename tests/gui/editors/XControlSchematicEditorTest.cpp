/*
 * Drives the control-logic schematic editor with simulated drops and key presses, then compares
 * the schematic's children with the editor's selection and views. The fixture makes the schematic
 * first, has the factory build the editor on it by ID, and passes ownership of the editor to a
 * list, so the tests work with a borrowed pointer. Blocks enter through the editor's own drop
 * handler, which lets undo and copy act on them as on a user's blocks.
 */
#include "gui/editors/DocumentEditorFixtures.h"
#include "gui/editors/XControlSchematicEditor.h"

#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLModuleComponent.h"

using namespace DocumentEditorFixtures;

namespace
{
    constexpr QueltoObjectID logicInputID = 800000;   // a control-logic block
    constexpr QueltoObjectID logicAndID = 800100;
}

class XControlSchematicEditorTest : public DocumentEditorTest
{
protected:
    void SetUp() override
    {
        DocumentEditorTest::SetUp();
        schematic = make<XControlSchematicContainer> (130022);
        auto made = XBaseContainer::XcreateEditorObject (220017, project.get(), schematic.get());
        // The cast is checked while the smart pointer still owns the object, so a wrong editor
        // type ends the set-up without a leak. Ownership moves to the list after that.
        editor = dynamic_cast<XControlSchematicEditor*> (made.get());
        ASSERT_NE (editor, nullptr);
        editors.add (made.release());
        editor->setSize (schematic->containerWidth, schematic->containerHeight);
    }

    void TearDown() override
    {
        // Deletes the editor while the schematic it was built on still exists; the other order
        // would run its destructor on a document already gone.
        editors.clear (true);
        schematic.reset();
        DocumentEditorTest::TearDown();
    }

    // Tells a taken drop from a refused one by the child count: exactly one more child returns
    // that child, anything else returns null.
    XBaseObject* dropBlock (int kind, QueltoObjectID id, juce::Point<int> at)
    {
        const auto before = schematic->children.size();
        editor->itemDropped (drop (kind, XDefinitionLibraryManager::XgetDefinition ((juce::uint32) id), at));
        return schematic->children.size() == before + 1 ? schematic->children.getLast() : nullptr;
    }

    std::unique_ptr<XControlSchematicContainer> schematic;
    XControlSchematicEditor* editor = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XControlSchematicEditorTest, BlocksDropOnTheGridWithTheirPointsAndUndoInOneStep)
{
    EXPECT_TRUE (editor->showTitleBlock);
    EXPECT_TRUE (editor->zoomable);

    struct Case { const char* name; int kind; QueltoObjectID id; bool interested, added; };
    const Case cases[] = {
        { "a control-logic block", QUELTO_DRAG_CTL_MODULE, logicInputID, true, true },
        { "a DSP module", QUELTO_DRAG_DSP_MODULE, gainModuleID, false, false },
        { "a block dragged as a device", QUELTO_DRAG_DEVICE, logicInputID, false, false },
        { "points: taken while hovering, dropped nowhere", QUELTO_DRAG_IO_POINTS, logicInputID, true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (editor->isInterestedInDragSource (drop (c.kind, XDefinitionLibraryManager::XgetDefinition ((juce::uint32) c.id), {})), c.interested);
        // The drop reports its outcome separately from the hover answer above, since the points
        // row expects true for the first and false for the second.
        auto* added = dropBlock (c.kind, c.id, { 1234, 567 });
        ASSERT_EQ (added != nullptr, c.added);

        if (added == nullptr)
            continue;

        auto* block = dynamic_cast<XCTLModuleComponent*> (added);
        ASSERT_NE (block, nullptr);
        // Both coordinates go down to the ten below: 1234 gives 1230 and 567 gives 560, where
        // rounding to the nearest would give 570.
        EXPECT_EQ (juce::Point<int> (block->x, block->y), juce::Point<int> (1230, 560));
        EXPECT_GT (block->inputCount + block->outputCount, 0);
        EXPECT_EQ (block->name, XDefinitionLibraryManager::XgetDefinition ((juce::uint32) c.id)->name);
        ASSERT_EQ (editor->selectedComponents.size(), 1);
        EXPECT_EQ (editor->selectedComponents[0]->model, added);
        EXPECT_NE (editor->XgetChildComponent (block->componentID), nullptr);

        // ID and count are kept beforehand because the undo takes the block away, and the pointer
        // is not used after it.
        const auto id = block->componentID;
        const auto count = schematic->children.size();
        editor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
        EXPECT_EQ (schematic->children.size(), count - 1);
        EXPECT_EQ (editor->XgetChildComponent (id), nullptr);
    }

    // The kind and ID accepted in the table's first row are now refused at hover and at drop, so
    // the editing state alone makes the difference.
    editor->editingState = false;
    EXPECT_FALSE (editor->isInterestedInDragSource (drop (QUELTO_DRAG_CTL_MODULE, XDefinitionLibraryManager::XgetDefinition (logicInputID), {})));
    EXPECT_EQ (dropBlock (QUELTO_DRAG_CTL_MODULE, logicInputID, { 100, 100 }), nullptr);
    EXPECT_FALSE (editor->XdropOrPasteComponentToContainer (nullptr));
}

TEST_F (XControlSchematicEditorTest, CopiedBlocksPasteWithTheirLinkAndDSPModulesAreRefused)
{
    // Two linked blocks selected, copied and pasted as the user does: two more blocks, linked
    // the same way, and no notice.
    auto* a = dynamic_cast<XCTLModuleComponent*> (dropBlock (QUELTO_DRAG_CTL_MODULE, logicInputID, { 200, 200 }));
    auto* b = dynamic_cast<XCTLModuleComponent*> (dropBlock (QUELTO_DRAG_CTL_MODULE, logicAndID, { 600, 200 }));
    ASSERT_TRUE (a != nullptr && b != nullptr);
    // The link below runs from output point 0 of one block to input point 0 of the other, so both
    // points must exist.
    ASSERT_GT (a->outputCount, 0);
    ASSERT_GT (b->inputCount, 0);
    ASSERT_NE (a->outputPoints[0]->XcreateNewOutputLink (a->componentID, 0, b->componentID, 0), nullptr);

    // A drop leaves its block selected. Emptying the selection first makes the copy hold just the
    // two blocks picked here.
    editor->xdeSelectAll();
    editor->XguiComponentMultipleSelectRequestHandler (editor->XgetChildComponent (a->componentID));
    editor->XguiComponentMultipleSelectRequestHandler (editor->XgetChildComponent (b->componentID));
    editor->XcopySelectedDataModelComponents();
    const auto before = schematic->children.size();
    editor->XpasteSelectedDataModelComponents();

    EXPECT_TRUE (boxes.messages().isEmpty()) << boxes.messages().joinIntoString ("\n");
    ASSERT_EQ (schematic->children.size(), before + 2);
    // Pasted blocks are appended in the order of the originals, so the first copy is last but one.
    auto* a2 = dynamic_cast<XCTLModuleComponent*> (schematic->children[schematic->children.size() - 2]);
    auto* b2 = dynamic_cast<XCTLModuleComponent*> (schematic->children.getLast());
    ASSERT_TRUE (a2 != nullptr && b2 != nullptr && a2 != a && b2 != b);
    EXPECT_EQ (a2->objectID, a->objectID);
    EXPECT_EQ (b2->objectID, b->objectID);
    ASSERT_EQ (a2->outputPoints[0]->outputLinks.size(), 1);
    // The link must end at the new second block; ending at the old one would tie the copy to its
    // source.
    EXPECT_EQ (dynamic_cast<XLink*> (a2->outputPoints[0]->outputLinks[0])->destinationComponent, b2);

    // A DSP module in the buffer is refused with the notice.
    auto module = XObjectFactory::XcreateOwned<XSizableComponent> (gainModuleID, schematic.get());
    ASSERT_NE (module, nullptr);
    EXPECT_FALSE (schematic->XallowComponentPaste (module->pasteTargetMask));
}
