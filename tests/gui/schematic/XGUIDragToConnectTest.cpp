/*
 * Drives the schematic's drag-to-connect gesture without a real mouse and checks which drags a
 * point accepts, which links a drop makes and what state is left behind. A test opens the editor,
 * places boxes, marks the dragged points with startDrag, then calls the target point's
 * isInterestedInDragSource directly, followed by itemDropped or itemDragExit. The group being
 * dragged and the inputs it would land on sit in static lists of XGUIIO, shared by all points, so
 * a gesture has to be brought to an end before the next one starts.
 */
#include "gui/schematic/SchematicFixtures.h"

using namespace SchematicFixtures;

class XGUIDragToConnectTest : public SchematicTest
{
protected:
    /** Whether the target accepts a drag of the points (selected on the editor first). */
    bool accepts (std::initializer_list<XGUIIO*> dragged, XGUIIO* target)
    {
        startDrag (dragged);
        // The details name just the first dragged point; the rest of a group is known from the
        // selection that startDrag made.
        const bool answer = target->isInterestedInDragSource (pointDrag (*dragged.begin()));
        // Ends the hover without a drop, so no link is made and many cases can be asked of the
        // same boxes in turn.
        target->itemDragExit (pointDrag (*dragged.begin()));
        return answer;
    }

    /** Drags the points onto the target and drops them. */
    void drop (std::initializer_list<XGUIIO*> dragged, XGUIIO* target)
    {
        startDrag (dragged);
        const auto details = pointDrag (*dragged.begin());

        // Follows the order of JUCE's drag container, which delivers a drop only to a target that
        // showed interest. A refused drag ends quietly here, so the caller has to check the links
        // to learn what happened.
        if (target->isInterestedInDragSource (details))
            target->itemDropped (details);
        else
            target->itemDragExit (details);
    }
};

TEST_F (XGUIDragToConnectTest, DropRules)
{
    openEditor();
    auto* a = addModule (0, 100, 2, 2);
    auto* b = addModule (400, 100, 2, 1);
    auto* c = addModule (400, 400, 0, 0);
    c->addPoint (2, 0, "io 1");
    c->addPoint (2, 0, "io 2");
    c->addPoint (0, 1, "logic in");
    // Sent synchronously so that the box's view knows the added points before inputView looks them
    // up. The two in-out points come first, which makes the logic input index 2.
    c->sendSynchronousChangeMessage();
    connect (a, 1, b, 1);                       // b's input 1 is taken

    struct Case { const char* what; XGUIIO* dragged; XGUIIO* target; bool accepted; };
    const Case cases[] = {
        { "output onto a free input",            outputView (a, 0), inputView (b, 0), true },
        { "input onto an output (reverse drag)", inputView (b, 0), outputView (a, 0), true },
        { "output onto a connected input",       outputView (a, 0), inputView (b, 1), false },
        { "output onto an output",               outputView (a, 0), outputView (b, 0), false },
        { "input onto an input",                 inputView (a, 0), inputView (b, 0), false },
        { "output onto its own box",             outputView (a, 0), inputView (a, 0), false },
        { "audio output onto a logic input",     outputView (a, 0), inputView (c, 2), false },
        { "output onto an in-out point",         outputView (a, 0), inputView (c, 0), true },
        { "in-out onto an in-out point",         inputView (c, 0), inputView (c, 1), false },   // same box
    };

    for (const auto& k : cases)
        EXPECT_EQ (accepts ({ k.dragged }, k.target), k.accepted) << k.what;

    // An in-out point that already has an input link takes no output, but still an in-out one.
    auto* d = addModule (0, 400, 0, 0);
    d->addPoint (2, 0, "io");
    d->sendSynchronousChangeMessage();
    drop ({ outputView (a, 0) }, inputView (c, 0));
    ASSERT_EQ (inputView (c, 0)->inOutDestLinks.size(), 1);   // an output's link ends in the in-out list
    // The link made by the drop above sits in inOutDestLinks and does not block a second output;
    // the next lines show that inputLink does.
    EXPECT_TRUE (accepts ({ outputView (b, 0) }, inputView (c, 0)));

    inputView (c, 0)->inputLink = linkView (a, 1);
    EXPECT_FALSE (accepts ({ outputView (b, 0) }, inputView (c, 0)));
    EXPECT_TRUE (accepts ({ inputView (d, 0) }, inputView (c, 0)));
    // The pointer was borrowed from the link that ends in b's input 1, so it is taken back before
    // the boxes are torn down.
    inputView (c, 0)->inputLink = nullptr;
}

TEST_F (XGUIDragToConnectTest, AGroupKeepsItsSpacingAndIsRefusedWhenItDoesNotFit)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 6);
    auto* four = addModule (400, 100, 4, 0);
    auto* three = addModule (400, 300, 3, 0);

    // Outputs 2, 3 and 5 land on inputs 0, 1 and 3; with only three inputs the drag is refused.
    EXPECT_FALSE (accepts ({ outputView (a, 2), outputView (a, 3), outputView (a, 5) }, inputView (three, 0)));
    startDrag ({ outputView (a, 2), outputView (a, 3), outputView (a, 5) });
    // Asked and dropped by separate calls instead of through drop(), so the destination list and
    // the highlight can be read in between.
    ASSERT_TRUE (inputView (four, 0)->isInterestedInDragSource (pointDrag (outputView (a, 2))));
    // Each point keeps its distance from the first one dragged: 3 - 2 = 1 and 5 - 2 = 3, so input
    // 2 is skipped and the box needs at least four inputs.
    EXPECT_EQ (XGUIIO::C_draggingDestPoints, (juce::Array<XGUIIO*> { inputView (four, 0), inputView (four, 1), inputView (four, 3) }));
    EXPECT_TRUE (inputView (four, 1)->dropHighlight);
    inputView (four, 0)->itemDropped (pointDrag (outputView (a, 2)));

    for (auto [output, input] : { std::pair { 2, 0 }, { 3, 1 }, { 5, 3 } })
    {
        ASSERT_EQ (a->outputPoints[output]->outputLinks.size(), 1) << output;
        auto* link = dynamic_cast<XLink*> (a->outputPoints[output]->outputLinks[0]);
        EXPECT_EQ (link->destinationComponentID, four->componentID);
        EXPECT_EQ (link->destinationIndex, input);
    }

    // The drop cleared the highlights, selected the new links and made one undo step.
    EXPECT_FALSE (inputView (four, 1)->dropHighlight);
    EXPECT_TRUE (XGUIIO::C_draggingDestPoints.isEmpty());
    EXPECT_EQ (editor->selectedLinks.size(), 3);
    document->XperformUndoAction();

    for (int output : { 2, 3, 5 })
        EXPECT_TRUE (a->outputPoints[output]->outputLinks.isEmpty());
}

TEST_F (XGUIDragToConnectTest, ALowerTargetInputTakesTheGroupFromTheLastPointToTheFirst)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 2);
    auto* low = addModule (400, 300, 2, 0);
    auto* high = addModule (400, 0, 2, 0);

    // The selection lists the new links in the order they were made. The target lies below the
    // outputs here, and output 1's link comes first.
    drop ({ outputView (a, 0), outputView (a, 1) }, inputView (low, 0));
    ASSERT_EQ (editor->selectedLinks.size(), 2);
    EXPECT_EQ (editor->selectedLinks[0]->model, a->outputPoints[1]->outputLinks[0]);
    EXPECT_EQ (editor->selectedLinks[1]->model, a->outputPoints[0]->outputLinks[0]);

    drop ({ outputView (a, 0), outputView (a, 1) }, inputView (high, 0));
    ASSERT_EQ (editor->selectedLinks.size(), 2);
    // Index 1, because the first drop already left each output a link at index 0. The selection
    // holds two links again, not four, so the second drop replaced it.
    EXPECT_EQ (editor->selectedLinks[0]->model, a->outputPoints[0]->outputLinks[1]);
    EXPECT_EQ (editor->selectedLinks[1]->model, a->outputPoints[1]->outputLinks[1]);
}

namespace
{
    /** Answers the loop warning and notes how the links looked while it was up. */
    class LoopWitness : public XMessageBoxResponder
    {
    public:
        // Members are initialised in declaration order, so the callback is ready before this
        // object is registered. The replaced responder is kept and put back by the destructor.
        explicit LoopWitness (std::function<void()> look) : witness (std::move (look)), previous (XMessageBox::XsetResponder (this)) {}
        ~LoopWitness() override { XMessageBox::XsetResponder (previous); }

        int XrespondToBox (const XMessageBoxRequest& request, juce::String&) override
        {
            messages.add (request.message);
            // Runs before the answer is returned, while the code that raised the warning is still
            // inside its call; this is the moment at which the highlighted loop can be observed.
            witness();
            return 1;
        }

        juce::StringArray messages;

    private:
        std::function<void()> witness;
        XMessageBoxResponder* previous;
    };
}

TEST_F (XGUIDragToConnectTest, ADropThatWouldCloseALoopIsRefusedWithTheLoopShownWhileTheWarningIsUp)
{
    openEditor();
    auto* a = addModule (0, 100, 1, 1);
    auto* b = addModule (300, 100, 1, 1);
    auto* c = addModule (600, 100, 1, 1);
    connect (a, 0, b, 0);
    connect (b, 0, c, 0);
    auto* ab = linkView (a, 0);
    auto* bc = linkView (b, 0);
    // Starts at zero, so the 4.0 checks fail if the warning never comes up.
    float thicknessDuringWarning[2] {};
    LoopWitness witness ([&] { thicknessDuringWarning[0] = ab->getStrokeType().getStrokeThickness(); thicknessDuringWarning[1] = bc->getStrokeType().getStrokeThickness(); });

    // With a to b and b to c in place, c to a would close the ring; both existing links should be
    // thickened from 1 to 4 during the warning and restored after it.
    drop ({ outputView (c, 0) }, inputView (a, 0));

    EXPECT_EQ (witness.messages, juce::StringArray { "Signal loop has been detected.  Cannot add in such link." });
    EXPECT_EQ (thicknessDuringWarning[0], 4.0f);
    EXPECT_EQ (thicknessDuringWarning[1], 4.0f);
    EXPECT_EQ (ab->getStrokeType().getStrokeThickness(), 1.0f);
    EXPECT_EQ (bc->getStrokeType().getStrokeThickness(), 1.0f);
    EXPECT_TRUE (c->outputPoints[0]->outputLinks.isEmpty());

    // A feedback module breaks the loop; an in-out target is never checked.
    c->feedback = a->feedback = true;
    drop ({ outputView (c, 0) }, inputView (a, 0));
    EXPECT_EQ (c->outputPoints[0]->outputLinks.size(), 1);
    // Still the one message from the first attempt, so this drop raised no warning.
    EXPECT_EQ (witness.messages.size(), 1);
}

TEST_F (XGUIDragToConnectTest, TheLoopWalkOfALongChainNeedsNoDeepStack)
{
    openEditor();
    std::vector<GuiTestModule*> chain;

    for (int i = 0; i < 1000; ++i)
        chain.push_back (addModule ((i % 20) * 150, (i / 20) * 100, 1, 1));

    // Makes 999 links and leaves the first input and the last output free for the drop that closes
    // the ring.
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        connect (chain[i], 0, chain[i + 1], 0);

    LoopWitness witness ([&] { EXPECT_EQ (linkView (chain[500], 0)->getStrokeType().getStrokeThickness(), 4.0f); });
    drop ({ outputView (chain.back(), 0) }, inputView (chain.front(), 0));

    // Also proves that the thickness check inside the callback really ran.
    EXPECT_EQ (witness.messages.size(), 1);
    EXPECT_EQ (linkView (chain[500], 0)->getStrokeType().getStrokeThickness(), 1.0f);
    EXPECT_TRUE (chain.back()->outputPoints[0]->outputLinks.isEmpty());
}

TEST_F (XGUIDragToConnectTest, DragStateNeverKeepsADeletedPoint)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 2);
    auto* b = addModule (400, 100, 2, 0);
    startDrag ({ outputView (a, 0), outputView (a, 1) });
    ASSERT_TRUE (inputView (b, 0)->isInterestedInDragSource (pointDrag (outputView (a, 0))));
    // Both lists must be filled first, or finding them empty at the end would prove nothing.
    ASSERT_EQ (XGUIIO::C_draggingPoints.size(), 2);
    ASSERT_EQ (XGUIIO::C_draggingDestPoints.size(), 2);

    // The boxes go while the drag is under way: neither list keeps their points.
    editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
    editor->XguiComponentToggleSelectRequestHandler (viewOf (b));
    editor->XguiComponentMultipleSelectRequestHandler (viewOf (b));
    // Removes the boxes owning the dragged outputs and the target inputs. No drop or drag exit is
    // called, so the lists have to be emptied without either.
    editor->XguiComponentDeleteRequestHandler();
    EXPECT_TRUE (XGUIIO::C_draggingPoints.isEmpty());
    EXPECT_TRUE (XGUIIO::C_draggingDestPoints.isEmpty());
}
