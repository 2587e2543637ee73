#include "gui/views/DeviceBlockFixture.h"

// A device block in a real window, driven by the mouse: its menu, and Delete removing the device.

class XDeviceGUIComponentGuiTest : public DeviceBlockFixture
{
};

TEST_F (XDeviceGUIComponentGuiTest, ARightClickOnABlockInAWindowOffersItsMenuAndDeleteRemovesTheDevice)
{
    auto* kept = place<X3rdPartyDevice> (400010, true, true, 100);
    auto* removed = place<X3rdPartyDevice> (400010, true, true, 400);
    openEditor();

    juce::Component window;
    window.setSize (800, 500);
    editor->setBounds (0, 0, 800, 500);
    window.addAndMakeVisible (*editor);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return window.getPeer() != nullptr && window.isShowing(); }));

    auto* block = blockOf (removed);
    ASSERT_NE (block, nullptr);
    AppFixtures::Mouse mouse;
    // A quick right-click: a menu that sees the button held takes a late release for its first item.
    mouse.clickWith (*block, { block->getWidth() / 2, block->getHeight() - 8 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), false);

    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromOpenMenu ({ "Delete" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return project->children.size() == 1; }));
    EXPECT_EQ (dynamic_cast<X3rdPartyDevice*> (project->children[0]), kept);
    EXPECT_NE (blockOf (kept), nullptr);

    window.removeAllChildren();
}
