#include "gui/schematic/SchematicFixtures.h"

// A drag with a real mouse on a window: the framework's own drag-and-drop carries the points
// from one box to the other.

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

    /** Sends one mouse event to the window's peer at a position in the window. */
    void mouse (juce::Point<int> at, juce::ModifierKeys mods)
    {
        time += 20;
        sendMouseEvent (*window, at.toFloat(), mods, time);
    }

    /** The centre of a point view in window coordinates. */
    juce::Point<int> centreOf (XGUIIO* point)
    {
        return window->getLocalPoint (point, point->getLocalBounds().getCentre());
    }

    std::unique_ptr<juce::Component> window;
    juce::int64 time = juce::Time::currentTimeMillis();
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

    const auto from = centreOf (outputView (a, 0));
    const auto to = centreOf (inputView (b, 0));
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    mouse (from, {});
    mouse (from, left);
    EXPECT_TRUE (outputView (a, 0)->selectState);

    for (int step = 1; step <= 10; ++step)
    {
        mouse (from + (to - from) * step / 10, left);
        drainMessageQueue();
    }

    EXPECT_TRUE (inputView (b, 0)->dropHighlight);
    mouse (to, {});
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
