#include "gui/schematic/SchematicFixtures.h"
#include "support/RealPointer.h"
#include "support/TestGui.h"

// A drag with the window system's own pointer on a window: the framework's own drag-and-drop
// carries the points from one box to the other. Made-up mouse events are not enough: while the
// drag runs, its image asks the server which buttons are held, and under load its timer took the
// never-pressed button for a release half-way.

class XGUIDragToConnectGuiTest : public SchematicFixtures::SchematicTest
{
protected:
    void TearDown() override
    {
        if (window != nullptr)
        {
            window->removeAllChildren();
            window.reset();
        }

        SchematicTest::TearDown();
    }

    /** The centre of a point view on the screen. */
    static juce::Point<int> centreOf (XGUIIO* point)
    {
        return point->localPointToGlobal (point->getLocalBounds().getCentre());
    }

    std::unique_ptr<juce::Component> window;
};

TEST_F (XGUIDragToConnectGuiTest, ARealDragMakesTheLinkItsViewAndSelectsIt)
{
    openEditor();
    auto* a = addModule (100, 100, 0, 1);
    auto* b = addModule (400, 200, 1, 0);

    window = std::make_unique<juce::Component>();
    window->setSize (800, 600);
    editor->setBounds (0, 0, 800, 600);
    window->addAndMakeVisible (*editor);
    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible (true);
    ASSERT_TRUE (pumpUntil ([this] { return window->getPeer() != nullptr && window->isShowing(); }));

    window->toFront (true);
    ASSERT_TRUE (settleWindowFocus (*window));

    // The input point lights up while the drag is over it, and the drop makes the link.
    bool pressedPointSelected = false;
    bool highlightedAtDrop = false;
    {
        RealPointer pointer;
        ASSERT_TRUE (pointer.isAvailable());
        const auto dragFailed = pointer.drag (centreOf (outputView (a, 0)),
                                              [&] { return centreOf (inputView (b, 0)); },
                                              [&] {
                                                  pressedPointSelected = pressedPointSelected || outputView (a, 0)->selectState;
                                                  return XGUIIO::C_draggingIO;
                                              },
                                              [&] { return highlightedAtDrop = inputView (b, 0)->dropHighlight; });
        ASSERT_TRUE (dragFailed.isEmpty()) << dragFailed;
    }

    EXPECT_TRUE (pressedPointSelected);
    EXPECT_TRUE (highlightedAtDrop);
    ASSERT_TRUE (pumpUntil ([&] { return ! a->outputPoints[0]->outputLinks.isEmpty(); }));

    auto* link = dynamic_cast<XLink*> (a->outputPoints[0]->outputLinks[0]);
    EXPECT_EQ (link->destinationComponentID, b->componentID);
    EXPECT_EQ (link->destinationIndex, 0);
    auto* view = linkView (a, 0);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->destinationView, viewOf (b));
    EXPECT_TRUE (editor->selectedLinks.contains (view));
    EXPECT_FALSE (inputView (b, 0)->dropHighlight);
    EXPECT_FALSE (XGUIIO::C_draggingIO);
}

// Selecting a box on a showing canvas repaints around the box and its thumbs only: each thumb
// was shown at the canvas's top left and moved to its corner after, so every selection also
// repainted that corner of the window. Probes lying over the window tell which parts it painted
// again: over its top left corner, over the box, and over its far corner, which shows a round in
// which the window system had the whole window painted again (such a round proves nothing).
TEST_F (XGUIDragToConnectGuiTest, SelectingABoxRepaintsAroundTheBoxNotTheCanvasCorner)
{
    openEditor();
    auto* a = addModule (400, 300, 1, 1);

    struct Probe : juce::Component
    {
        Probe() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    } corner, atBox, far;

    window = std::make_unique<juce::Component>();
    window->setSize (800, 600);
    editor->setBounds (0, 0, 800, 600);
    window->addAndMakeVisible (*editor);
    corner.setBounds (0, 0, 20, 20);
    atBox.setBounds (viewOf (a)->getBounds().withSizeKeepingCentre (20, 20));
    far.setBounds (780, 580, 20, 20);

    for (auto* probe : { &corner, &atBox, &far })
        window->addAndMakeVisible (*probe);

    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return window->isShowing() && corner.paints > 0 && atBox.paints > 0; }));

    auto repaintNow = [this]
    {
        drainMessageQueue();
        window->getPeer()->performAnyPendingRepaintsNow();
        drainMessageQueue();
    };

    int cleanRounds = 0, cornerRepaints = 0;

    for (int round = 0; round < 8; ++round)
    {
        juce::Thread::sleep (20);
        repaintNow();
        corner.paints = atBox.paints = far.paints = 0;

        editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
        ASSERT_NE (viewOf (a)->thumbs[0], nullptr);
        repaintNow();
        editor->xdeSelectAll();
        repaintNow();

        if (far.paints > 0)
            continue;

        ++cleanRounds;
        EXPECT_GT (atBox.paints, 0) << "round " << round;
        cornerRepaints += corner.paints > 0 ? 1 : 0;
    }

    EXPECT_GE (cleanRounds, 3);
    EXPECT_EQ (cornerRepaints, 0) << "of " << cleanRounds << " rounds";
}

// The Delete key on a shown canvas takes the selected links away: their views leave the window
// (which paints again where they were, and keeps its mouse and focus up to date on each), and
// every box and link that stays keeps its place in the stacking.
TEST_F (XGUIDragToConnectGuiTest, TheDeleteKeyTakesTheSelectedLinksOffAShownCanvas)
{
    openEditor();
    auto* a = addModule (60, 100, 2, 2);
    auto* b = addModule (330, 300, 2, 2);
    auto* c = addModule (600, 100, 2, 2);

    for (int k = 0; k < 2; ++k)
    {
        ASSERT_NE (connect (a, k, b, k), nullptr);
        ASSERT_NE (connect (b, k, c, k), nullptr);
    }

    struct Probe : juce::Component
    {
        Probe() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    } overLink;

    window = std::make_unique<juce::Component>();
    window->setSize (800, 600);
    editor->setBounds (0, 0, 800, 600);
    window->addAndMakeVisible (*editor);
    overLink.setBounds (linkView (a, 0)->getBounds().withSizeKeepingCentre (4, 4));
    window->addAndMakeVisible (overLink);
    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return window->isShowing() && overLink.paints > 0; }));
    window->toFront (true);
    ASSERT_TRUE (settleWindowFocus (*window));
    editor->grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([this] { return editor->hasKeyboardFocus (true); }));

    // The lowest link and one above the links that stay.
    const std::vector<XGUILink*> links { linkView (a, 0), linkView (b, 1) };
    const std::vector<juce::Component*> going (links.begin(), links.end());
    editor->xdeSelectAll();

    for (auto* link : links)
        editor->XguiLinkMultipleSelectRequestHandler (link);

    drainMessageQueue();
    window->getPeer()->performAnyPendingRepaintsNow();
    drainMessageQueue();

    juce::Array<juce::Component*> staying;

    for (auto* child : editor->getChildren())
        if (dynamic_cast<XGUIThumb*> (child) == nullptr && std::find (going.begin(), going.end(), child) == going.end())
            staying.add (child);

    std::vector<juce::Component::SafePointer<juce::Component>> gone (going.begin(), going.end());
    overLink.paints = 0;
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::deleteKey));

    EXPECT_TRUE (a->outputPoints[0]->outputLinks.isEmpty());
    EXPECT_TRUE (b->outputPoints[1]->outputLinks.isEmpty());

    for (auto& view : gone)
        EXPECT_EQ (view, nullptr);

    EXPECT_TRUE (editor->selectedLinks.isEmpty());
    EXPECT_EQ (editor->getChildren(), staying);
    EXPECT_TRUE (editor->hasKeyboardFocus (true));
    EXPECT_TRUE (pumpUntil ([&] { window->getPeer()->performAnyPendingRepaintsNow(); return overLink.paints > 0; }));

    for (auto* model : { a, b })
        for (int k = 0; k < 2; ++k)
            if (model != a || k != 0)
                if (model != b || k != 1)
                    EXPECT_EQ (linkView (model, k)->getParentComponent(), editor.get());
}
