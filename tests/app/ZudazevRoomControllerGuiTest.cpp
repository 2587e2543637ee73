#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "gui/toolkit/XPropertyComboBoxes.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// A room controller's panel set: its touch LED page first, its pages from the page list.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevRoomControllerGui);

TEST (ZudazevRoomControllerGui, ARoomControllersPanelSetOpensOnItsLEDPageWhoseLEDsTakeTheirColourFromTheSheet)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();

    auto* room = placeOnProject<XTundrikControlDevice> (*project, roomControllerID, "Room");
    ASSERT_NE (room, nullptr);

    // A double click on its block opens the panel set on the LED page, which zooms.
    Mouse mouse;
    auto* pages = dynamic_cast<XMultiPageTundrikEditorPanel*> (openByDoubleClick (mouse, projectPanel, *room));
    ASSERT_NE (pages, nullptr);
    pages->XsetSizeAndPosition (10, 40, projectPanel.getWidth() - 20, projectPanel.getHeight() - 50);
    ASSERT_TRUE (pumpUntil ([&] { return pages->pageList.addButton.isShowing(); }));
    ASSERT_GE (pages->pageEditors.size(), 2);
    auto* led = dynamic_cast<TavlinLEDPanelEditor*> (pages->editor);
    ASSERT_NE (led, nullptr);
    EXPECT_EQ (pages->currentPage, 0);
    EXPECT_NE (dynamic_cast<TavlinLEDPanelContainer*> (led->modelContainer), nullptr);
    ASSERT_NE (pages->XgetTitleBar()->slider, nullptr);
    EXPECT_TRUE (pages->XgetTitleBar()->slider->isVisible());

    // The LED page is neither deleted, renamed nor resized; adding a page is offered.
    auto& list = pages->pageList;
    EXPECT_FALSE (list.deleteButton.isEnabled());
    EXPECT_FALSE (list.renameButton.isEnabled());
    EXPECT_FALSE (list.resizeButton.isEnabled());
    EXPECT_TRUE (list.addButton.isEnabled());
    const auto listed = [&list]
    {
        juce::StringArray names;

        for (int i = 0; i < list.rootItem.getNumSubItems(); ++i)
            if (auto* leaf = dynamic_cast<XTreeLeafItem*> (list.rootItem.getSubItem (i)))
                names.add (leaf->name);

        return names;
    };
    const auto ledName = listed()[0];
    const int before = list.rootItem.getNumSubItems();

    // Add: the name dialog answered with a name and its Ok button.
    NameTyping typing (started.boxes, "Stage");
    mouse.click (list.addButton);
    ASSERT_TRUE (pumpUntil ([&] { return list.rootItem.getNumSubItems() == before + 1; }));
    EXPECT_EQ (typing.dialogs, 1);
    EXPECT_EQ (listed()[before], "Stage");
    EXPECT_EQ (pages->currentPage, before);
    EXPECT_TRUE (list.deleteButton.isEnabled());

    // Reorder: nothing goes before the LED page; the new page moves up behind it.
    auto* stage = dynamic_cast<XBaseEditor*> (pages->pageEditors[before])->modelContainer->XgetContainerObject();
    list.XtreeDropped (0, stage);
    EXPECT_EQ (listed()[0], ledName);
    EXPECT_EQ (listed()[before], "Stage");
    list.XtreeDropped (1, stage);
    EXPECT_EQ (listed()[0], ledName);
    EXPECT_EQ (listed()[1], "Stage");
    EXPECT_EQ (pages->currentPage, 1);

    // Switch back to the LED page with a click on its item.
    auto* first = list.rootItem.getSubItem (0);
    mouse.click (list.treeView, list.treeView.getLocalPoint (list.treeView.getViewport()->getViewedComponent(), first->getItemPosition (true).getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return pages->currentPage == 0; }));
    EXPECT_EQ (pages->editor, led);
    EXPECT_FALSE (list.deleteButton.isEnabled());

    // A touch LED chosen with the mouse takes "Green" in the property sheet.
    XControlTouchPanelLEDComponent* lamp = nullptr;
    XGUISizableComponent* lampView = nullptr;

    for (auto* child : led->modelContainer->children)
        if ((lamp = dynamic_cast<XControlTouchPanelLEDComponent*> (child)) != nullptr)
            break;

    ASSERT_NE (lamp, nullptr);
    ASSERT_NE (lampView = shownViewOf (*led, lamp), nullptr);
    mouse.click (*lampView, freePointOf (*lampView));
    auto* sheet = controller.objectPropertyPanel->propertyDisplay;
    XBaseComboBox* colours = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (colours = dynamic_cast<XBaseComboBox*> (sheet->XgetWidget (ledColourRow))) != nullptr && colours->combo.isShowing(); }));
    mouse.click (colours->combo, false);   // the combo opens its menu on the press and wants the release at once
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromOpenMenu ({ "Green" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return lamp->ledColour == 3; }));

    // Saved: an independent reader finds the colour in the project file.
    const auto saved = started.work.child ("Room.pjxml");
    ASSERT_NO_FATAL_FAILURE (saveProjectAs (started, saved));
    const auto wanted = lamp->ledID == 0 ? juce::String ("not(@LED_ID)") : "@LED_ID='" + juce::String (lamp->ledID) + "'";
    EXPECT_EQ (xpathOf (saved, "string(//TOUCH_LED_PANEL/COMPONENT[@DEF_ID='113006'][" + wanted + "]/@LED_COLOUR)"), "3");
}
