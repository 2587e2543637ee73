#include "gui/editors/DocumentEditorFixtures.h"
#include "gui/editors/XControlSchematicEditor.h"

#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLModuleComponent.h"

using namespace DocumentEditorFixtures;

namespace
{
    constexpr QueltoObjectID logicInputID = 800000;   // a control-logic block
}

class XControlSchematicEditorTest : public DocumentEditorTest
{
protected:
    void SetUp() override
    {
        DocumentEditorTest::SetUp();
        schematic = make<XControlSchematicContainer> (130022);
        auto made = XBaseContainer::XcreateEditorObject (220017, project.get(), schematic.get());
        editor = dynamic_cast<XControlSchematicEditor*> (made.get());
        ASSERT_NE (editor, nullptr);
        editors.add (made.release());
        editor->setSize (schematic->containerWidth, schematic->containerHeight);
    }

    void TearDown() override
    {
        editors.clear (true);
        schematic.reset();
        DocumentEditorTest::TearDown();
    }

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
        auto* added = dropBlock (c.kind, c.id, { 1234, 567 });
        ASSERT_EQ (added != nullptr, c.added);

        if (added == nullptr)
            continue;

        auto* block = dynamic_cast<XCTLModuleComponent*> (added);
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (juce::Point<int> (block->x, block->y), juce::Point<int> (1230, 560));
        EXPECT_GT (block->inputCount + block->outputCount, 0);
        EXPECT_EQ (block->name, XDefinitionLibraryManager::XgetDefinition ((juce::uint32) c.id)->name);
        ASSERT_EQ (editor->selectedComponents.size(), 1);
        EXPECT_EQ (editor->selectedComponents[0]->model, added);
        EXPECT_NE (editor->XgetChildComponent (block->componentID), nullptr);

        const auto id = block->componentID;
        const auto count = schematic->children.size();
        editor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
        EXPECT_EQ (schematic->children.size(), count - 1);
        EXPECT_EQ (editor->XgetChildComponent (id), nullptr);
    }

    editor->editingState = false;
    EXPECT_FALSE (editor->isInterestedInDragSource (drop (QUELTO_DRAG_CTL_MODULE, XDefinitionLibraryManager::XgetDefinition (logicInputID), {})));
    EXPECT_EQ (dropBlock (QUELTO_DRAG_CTL_MODULE, logicInputID, { 100, 100 }), nullptr);
    EXPECT_FALSE (editor->XdropOrPasteComponentToContainer (nullptr));
}
