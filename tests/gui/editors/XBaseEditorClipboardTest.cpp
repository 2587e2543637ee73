/*
 * Copies objects in one editor, pastes them there or in another, and checks where they land, what
 * the target refuses and what is selected or recorded afterwards. The copy lies in a static buffer
 * shared between editors, so it also outlasts them, and a test that needs it empty has to clear
 * it. Pasted objects join the end of the container's children, which is how the tests find them:
 * by index, or as the last child.
 */
#include "gui/editors/EditorFixtures.h"

#include "model/dsp/XDSPModuleComponent.h"

using namespace EditorFixtures;

class XBaseEditorClipboardTest : public EditorTest
{
protected:
    /** Selects the models and copies them. */
    void copy (std::initializer_list<XBaseObject*> models)
    {
        // Select requests add to the selection, and a paste leaves its result selected; without
        // this an earlier paste would be copied along.
        editor->xdeSelectAll();

        for (auto* m : models)
            editor->XguiComponentMultipleSelectRequestHandler (viewOf (m));

        editor->XcopySelectedDataModelComponents();
    }

    /** The positions of the children after the first n, as "x,y". */
    juce::StringArray pastedPositions (int n)
    {
        // Children are listed in the order they were added, so n has to be the number present
        // before the paste.
        auto all = positions();
        all.removeRange (0, n);
        return all;
    }
};

TEST_F (XBaseEditorClipboardTest, PasteOffsetsFollowTheLayoutOfTheCopyAndGrowWithEachPaste)
{
    struct Case
    {
        const char* name;
        std::vector<juce::Rectangle<int>> boxes;
        std::vector<juce::String> firstPaste;
    };

    // Boxes sharing a left edge move right past the widest: from x 50 with widths up to 100 they
    // end at 150, and the copies start at 220 with y unchanged. Boxes sharing a top move down past
    // the tallest, which ends at 110, to 120. The other cases move by 20 both ways.
    const Case cases[] = {
        { "single", { { 100, 100, 100, 60 } }, { "120,120" } },
        { "column", { { 50, 100, 80, 60 }, { 50, 300, 100, 60 }, { 50, 500, 90, 60 } }, { "220,100", "220,300", "220,500" } },
        { "row", { { 100, 40, 100, 60 }, { 300, 40, 100, 70 }, { 500, 40, 100, 50 } }, { "100,120", "300,120", "500,120" } },
        { "x 0 fixes no column", { { 0, 100, 100, 60 }, { 200, 100, 100, 60 } }, { "20,120", "220,120" } },
        { "scattered", { { 100, 100, 100, 60 }, { 400, 300, 100, 60 } }, { "120,120", "420,320" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->xdeSelectAll();
        // Each case starts on an empty page, so the box count is also the index of the first
        // pasted object.
        document->XclearContainer();
        juce::Array<XBaseObject*> models;

        for (auto& b : c.boxes)
        {
            auto* m = addPastable (b.getX(), b.getY());
            m->width = b.getWidth();
            m->height = b.getHeight();
            models.add (m);
        }

        editor->xdeSelectAll();

        for (auto* m : models)
            editor->XguiComponentMultipleSelectRequestHandler (viewOf (m));

        editor->XcopySelectedDataModelComponents();
        editor->XpasteSelectedDataModelComponents();
        EXPECT_EQ (pastedPositions ((int) c.boxes.size()), juce::StringArray (c.firstPaste.data(), (int) c.firstPaste.size()));
    }
}

TEST_F (XBaseEditorClipboardTest, RepeatedPastesStepFurtherUntilTheNextCopy)
{
    auto* a = addPastable (100, 100);
    copy ({ a });

    // The distance from the original grows by 20 with each paste: 20, 40, then 60.
    for (int i = 0; i < 3; ++i)
        editor->keyPressed (key ('v', command));

    EXPECT_EQ (pastedPositions (1), (juce::StringArray { "120,120", "140,140", "160,160" }));

    // What is pasted ends up selected: the last paste.
    ASSERT_EQ (editor->selectedComponents.size(), 1);
    EXPECT_EQ (editor->selectedComponents[0]->model, document->children.getLast());

    copy ({ a });
    editor->XpasteSelectedDataModelComponents();
    // Index 0 is the original and 1 to 3 are the earlier pastes. The new copy starts the steps
    // over, so this paste lands on the first one.
    EXPECT_EQ (positions().getReference (4), "120,120");
}

TEST_F (XBaseEditorClipboardTest, ACopyPastesIntoTheContainerAGrowingOneWidens)
{
    // A panel-like container that keeps the size it is given.
    struct Panel : XUndoableContainer
    {
        bool XallowComponentPaste (unsigned int mask) override { return (mask & 2u) != 0; }
    } panel;

    panel.containerWidth = 1000;
    panel.containerHeight = 800;
    XBaseEditor onPanel (&panel);
    onPanel.XinstantiateContainerGUIComponent();

    // The object is copied from the document and pasted into the panel, so source and target
    // differ. The result is the panel's last child; after a refused paste that would still be the
    // one before.
    auto pasteAt = [&] (int x, int width)
    {
        XBaseEditor::C_globalCopyBuffer.clear();
        auto* entry = addPastable (x, 100);
        entry->width = width;
        copy ({ entry });
        onPanel.XpasteSelectedDataModelComponents();
        auto* pasted = dynamic_cast<XSizableComponent*> (panel.children.getLast());
        return pasted != nullptr ? juce::String (pasted->x) + "," + juce::String (pasted->y) : juce::String ("none");
    };

    // Near the right edge the copy is pulled back so that it ends at the edge.
    EXPECT_EQ (pasteAt (880, 100), "900,120");

    // Objects that reach past the edge by themselves are not shifted; a growing container
    // widens to them, another keeps its size.
    panel.growsOnPaste = true;
    // 950 + 100 reaches 1050, past the width of 1000: x stays, y still moves by 20, and the panel
    // grows to 1050, with its editor following.
    EXPECT_EQ (pasteAt (950, 100), "950,120");
    EXPECT_EQ (panel.containerWidth, 1050);
    EXPECT_EQ (onPanel.getWidth(), 1050);

    panel.growsOnPaste = false;
    // 1000 + 100 would need 1100, but the width stays at the 1050 left by the step before.
    EXPECT_EQ (pasteAt (1000, 100), "1000,120");
    EXPECT_EQ (panel.containerWidth, 1050);
}

TEST_F (XBaseEditorClipboardTest, WhatTheTargetRefusesIsLeftOutWithOneWarning)
{
    auto* a = addPastable (100, 100);
    auto* b = addModule (300, 100, 0, 0);   // paste mask 0: no container takes it
    auto* fixed = addPastable (500, 100);
    fixed->nonEditable = true;
    copy ({ a, b, fixed });
    // Copying filters nothing; the refusal comes at the paste, where one of the three gets in and
    // the two refusals share one warning.
    ASSERT_EQ (XBaseEditor::C_globalCopyBuffer.size(), 3);

    editor->XpasteSelectedDataModelComponents();
    EXPECT_EQ (document->children.size(), 4);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests[0].message, "Some components cannot be pasted into this container. Please try again.");

    // The buffer outlives the editor and its document: another editor takes the copy.
    editor.reset();
    PasteDocument other;
    XBaseEditor second (&other);
    second.XpasteSelectedDataModelComponents();
    EXPECT_EQ (other.children.size(), 1);
}

TEST_F (XBaseEditorClipboardTest, AnEmptyBufferPastesNothingAndKeepsTheSelection)
{
    auto* a = addPastable (100, 100);
    editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
    XBaseEditor::C_globalCopyBuffer.clear();
    // Comparing the size also catches an undo group opened for a paste of nothing.
    const auto undoSize = document->XgetUndoBuffer().size();

    editor->XpasteSelectedDataModelComponents();
    EXPECT_EQ (document->children.size(), 1);
    EXPECT_EQ (editor->selectedComponents.size(), 1);
    EXPECT_EQ (document->XgetUndoBuffer().size(), undoSize);
}
