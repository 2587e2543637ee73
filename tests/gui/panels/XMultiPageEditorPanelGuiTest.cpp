#include "gui/panels/XMultiPageEditorPanel.h"

#include "dialogs/XAsyncCANPanelConfigDialog.h"
#include "dialogs/XAsyncControlPageSizeDialog.h"
#include "dialogs/XAsyncUserInputDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "ids/XUniqueName.h"
#include "model/ModelFixtures.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/panels/XDrawingComponents.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "services/XLiteral.h"
#include "thirdparty/XLuaDriverContainer.h"

// The pages of a multi-page document edited from the page list in a real window: the list's
// buttons clicked with the mouse, the page dialogs and the message boxes answered by clicking
// their buttons.

using namespace ModelFixtures;

class XMultiPageEditorPanelGuiTest : public LoggedModelTest
{
protected:
    void TearDown() override
    {
        driver.reset();
        panel.reset();
        window.reset();
        document.reset();
        XComponentSelectionPanel::XdeleteInstance();
        XObjectPropertyPanel::XdeleteInstance();
        XBaseDialog::XdeleteAllDialogs();
        drainMessageQueue();
        LoggedModelTest::TearDown();
    }

    /** The panel on a document, with one editor per page (in page order), in a window. */
    void open (std::unique_ptr<XNamedContainer> pages)
    {
        driver = std::make_unique<DialogWindowDriver>();
        document = std::move (pages);
        document->modified = false;
        panel = std::make_unique<XMultiPageEditorPanel>();
        juce::Array<XBaseObject*> editors;

        for (auto* page : document->XgetChildrenInDisplayOrder())
            editors.add (document->XcreateObjectEditorForChild (nullptr, page));

        panel->XsetMultiPageEditors (nullptr, editors, document.get());
        window = std::make_unique<juce::Component>();
        window->setSize (1000, 700);
        window->addAndMakeVisible (*panel);
        panel->XsetSizeAndPosition (0, 0, 1000, 700);
        window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window->setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return window->getPeer() != nullptr && window->isShowing(); }));
        // The window system's first events for the new window are handled before the first click.
        pumpUntil ([] { return false; }, 300);
    }

    /** A Lua driver's interface with pages of the given names. */
    std::unique_ptr<XNamedContainer> driverPages (const juce::StringArray& names)
    {
        auto pages = make<XLuaDriverContainer> (130026);
        // Page names kept unique, as a device's panel set keeps them.
        pages->XsetNameRegistry (std::make_unique<XUniqueName>());

        for (const auto& name : names)
        {
            auto page = make<XControlPanelLuaContainer> (130027, pages.get());
            page->XsetName (name);
            EXPECT_TRUE (pages->XaddChild (page.release()));
        }

        return pages;
    }

    juce::StringArray listed() const
    {
        juce::StringArray names;
        auto& root = panel->pageList.rootItem;

        for (int i = 0; i < root.getNumSubItems(); ++i)
            if (auto* leaf = dynamic_cast<XTreeLeafItem*> (root.getSubItem (i)))
                names.add (leaf->name);

        return names;
    }

    juce::String pageName (int i) const
    {
        auto* named = dynamic_cast<XNamedComponent*> (shownDocumentOf (i));
        return named != nullptr ? named->name : juce::String();
    }

    XBaseObject* shownDocumentOf (int i) const
    {
        auto* editor = dynamic_cast<XBaseEditor*> (panel->pageEditors[i]);
        return editor != nullptr && editor->modelContainer != nullptr ? editor->modelContainer->XgetContainerObject() : nullptr;
    }

    /** A page item clicked in the list. */
    void pick (int index)
    {
        auto* item = panel->pageList.rootItem.getSubItem (index);
        ASSERT_NE (item, nullptr);
        auto& tree = panel->pageList.treeView;
        tree.scrollToKeepItemVisible (item);
        driver->clickAt (tree, item->getItemPosition (true).getCentre());
        ASSERT_TRUE (item->isSelected());
    }

    /** The text dialog opened by a list button, a name typed and Ok or Cancel clicked. */
    void answerNameDialog (juce::Button& listButton, const juce::String& typed, bool ok, juce::String* shownFirst = nullptr)
    {
        driver->click (listButton);
        auto* dialog = XAsyncUserInputDialog::XgetInstance();
        ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);

        if (shownFirst != nullptr)
            *shownFirst = dialog->textBox.getText();

        DialogWindowDriver::type (dialog->textBox, typed);
        driver->click (ok ? dialog->okButton : dialog->cancelButton);
        ASSERT_TRUE (pumpUntil ([dialog] { return dialog->XgetDialogWindow() == nullptr; }));
        drainMessageQueue();
    }

    std::unique_ptr<DialogWindowDriver> driver;
    std::unique_ptr<XNamedContainer> document;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<XMultiPageEditorPanel> panel;
};

TEST_F (XMultiPageEditorPanelGuiTest, PagesAreAddedRenamedAndDeletedFromTheListsButtons)
{
    open (driverPages ({ "Page 1", "Page 2" }));
    ASSERT_EQ (listed(), juce::StringArray ({ "Page 1", "Page 2" }));
    EXPECT_EQ (panel->currentPage, 0);
    auto& list = panel->pageList;

    // Add: the free name for "Page 1" is proposed; the new page takes the shown page's size and
    // is shown. Cancel adds nothing.
    answerNameDialog (list.addButton, "Never", false);
    EXPECT_EQ (document->children.size(), 2);
    EXPECT_FALSE (document->modified);

    auto* shown = dynamic_cast<XNamedContainer*> (shownDocumentOf (0));
    ASSERT_NE (shown, nullptr);
    shown->containerWidth = 963;
    shown->containerHeight = 601;
    juce::String proposed;
    answerNameDialog (list.addButton, "Mixer", true, &proposed);
    EXPECT_NE (proposed, "Page 1");
    EXPECT_EQ (proposed, document->XobtainAvailableName ("Page 1"));
    ASSERT_EQ (listed(), juce::StringArray ({ "Page 1", "Page 2", "Mixer" }));
    EXPECT_EQ (panel->currentPage, 2);
    EXPECT_EQ (panel->editor, panel->pageEditors[2]);
    auto* added = dynamic_cast<XNamedContainer*> (shownDocumentOf (2));
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (juce::Point<int> (added->containerWidth, added->containerHeight), juce::Point<int> (963, 601));
    EXPECT_TRUE (document->modified);

    // A taken name: the suggestion is offered; No keeps the list, Yes takes the suggestion.
    driver->answerBoxesWith ({ "No" });
    answerNameDialog (list.addButton, "Page 2", true);
    ASSERT_EQ (driver->boxes.size(), 1u);
    const auto suggestion = document->XobtainAvailableName ("Page 2");
    EXPECT_EQ (driver->boxes[0].message, XLiteral::XgetLiteral (121) + suggestion);
    EXPECT_EQ (document->children.size(), 3);

    // Rename the shown page ("Mixer"): empty, unchanged and taken names, then a free one.
    struct Rename { juce::String typed; juce::String box; juce::String pressed; juce::String after; };
    const Rename renames[] = {
        { "", XLiteral::XgetLiteral (118), "Ok", "Mixer" },
        { "Mixer", XLiteral::XgetLiteral (119), "Ok", "Mixer" },
        { "Page 1", XLiteral::XgetLiteral (121) + document->XobtainAvailableName ("Page 1"), "No", "Mixer" },
        { "Page 1", XLiteral::XgetLiteral (121) + document->XobtainAvailableName ("Page 1"), "Yes", document->XobtainAvailableName ("Page 1") },
        { "Matrix", {}, {}, "Matrix" },
    };

    for (const auto& r : renames)
    {
        SCOPED_TRACE (r.typed);
        driver->boxes.clear();
        driver->answerBoxesWith ({ r.pressed.isEmpty() ? juce::String ("Ok") : r.pressed });
        const auto was = pageName (2);
        juce::String shownFirst;
        answerNameDialog (list.renameButton, r.typed, true, &shownFirst);
        EXPECT_EQ (shownFirst, was) << "the dialog shows the page's name";

        if (r.box.isNotEmpty())
        {
            ASSERT_EQ (driver->boxes.size(), 1u);
            EXPECT_EQ (driver->boxes[0].message, r.box);
        }
        else
        {
            EXPECT_TRUE (driver->boxes.empty());
        }

        EXPECT_EQ (pageName (2), r.after);
        EXPECT_EQ (listed()[2], r.after);
        EXPECT_EQ (panel->currentPage, 2);
    }

    // A cancelled rename changes nothing and says nothing.
    driver->boxes.clear();
    answerNameDialog (list.renameButton, "Gone", false);
    EXPECT_TRUE (driver->boxes.empty());
    EXPECT_EQ (pageName (2), "Matrix");

    // Delete the first page: asked by name; No keeps it; Yes removes it and shows the new first.
    pick (0);
    EXPECT_EQ (panel->currentPage, 0);
    driver->boxes.clear();
    driver->answerBoxesWith ({ "No" });
    driver->click (list.deleteButton);
    ASSERT_EQ (driver->boxes.size(), 1u);
    EXPECT_EQ (driver->boxes[0].message, XLiteral::XgetLiteral (120) + "Page 1");
    EXPECT_EQ (document->children.size(), 3);

    driver->answerBoxesWith ({ "Yes" });
    driver->click (list.deleteButton);
    ASSERT_EQ (listed(), juce::StringArray ({ "Page 2", "Matrix" }));
    EXPECT_EQ (panel->currentPage, 0);
    EXPECT_EQ (panel->editor, panel->pageEditors[0]);
    EXPECT_EQ (pageName (0), "Page 2");

    // Deleting the later page shows the one before it; the last one leaves no page shown.
    pick (1);
    driver->click (list.deleteButton);
    EXPECT_EQ (listed(), juce::StringArray ({ "Page 2" }));
    EXPECT_EQ (panel->currentPage, 0);
    driver->click (list.deleteButton);
    EXPECT_TRUE (listed().isEmpty());
    EXPECT_EQ (panel->currentPage, -1);
    EXPECT_EQ (panel->editor, nullptr);
    EXPECT_TRUE (document->children.isEmpty());
}

TEST_F (XMultiPageEditorPanelGuiTest, ADroppedPageMovesWithItsEditorAndTheOrderIsRenumbered)
{
    struct Drop { int dragged; int target; const char* order; int selected; };
    const Drop drops[] = {
        { 0, 2, "B A C", 1 }, // behind page 1
        { 2, 0, "C A B", 0 },
        { 1, 1, "A B C", 1 }, // its own place: nothing
        { 0, 3, "A B C", 0 }, // beyond the list: nothing
    };

    for (const auto& d : drops)
    {
        SCOPED_TRACE (juce::String (d.dragged) + " -> " + juce::String (d.target));
        open (driverPages ({ "A", "B", "C" }));
        pick (d.dragged);
        auto* dragged = shownDocumentOf (d.dragged);
        panel->pageList.XtreeDropped (d.target, dragged);

        EXPECT_EQ (listed().joinIntoString (" "), d.order);
        EXPECT_EQ (panel->currentPage, d.selected);
        EXPECT_EQ (shownDocumentOf (panel->currentPage), dragged) << "the dragged page stays shown";

        // Editors, children and display orders agree: page i is edited by editor i.
        juce::StringArray editorOrder, childOrder;

        for (int i = 0; i < panel->pageEditors.size(); ++i)
            editorOrder.add (pageName (i));

        for (auto* child : document->XgetChildrenInDisplayOrder())
            childOrder.add (dynamic_cast<XNamedComponent*> (child)->name);

        EXPECT_EQ (editorOrder.joinIntoString (" "), d.order);
        EXPECT_EQ (childOrder.joinIntoString (" "), d.order);
        EXPECT_EQ (document->highestDisplayOrder, 2);
        EXPECT_EQ (document->modified, juce::String (d.order) != "A B C");
        panel.reset();
        window.reset();
    }
}

TEST_F (XMultiPageEditorPanelGuiTest, ResizePanelOffersThePageSizesAndResizesEveryPage)
{
    open (driverPages ({ "A", "B" }));
    auto* first = dynamic_cast<XNamedContainer*> (shownDocumentOf (0));
    auto* second = dynamic_cast<XNamedContainer*> (shownDocumentOf (1));
    ASSERT_NE (first, nullptr);
    second->userResizable = false;

    // The page's preset sizes, its own selected; no custom entry for a page held to them.
    driver->click (panel->pageList.resizeButton);
    auto* dialog = XAsyncControlPageSizeDialog::XgetInstance();
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    EXPECT_EQ (dialog->sizeBox.getNumItems(), first->allowedSizeCount);
    EXPECT_EQ (dialog->sizeBox.getSelectedId(), 1);
    EXPECT_FALSE (dialog->widthBox.isEnabled());

    dialog->sizeBox.setSelectedId (2);
    driver->click (dialog->okButton);
    ASSERT_TRUE (pumpUntil ([dialog] { return dialog->XgetDialogWindow() == nullptr; }));
    drainMessageQueue();
    EXPECT_EQ (juce::Point<int> (first->containerWidth, first->containerHeight),
               juce::Point<int> (first->allowedWidths[1], first->allowedHeights[1]));
    EXPECT_EQ (juce::Point<int> (second->containerWidth, second->containerHeight), juce::Point<int> (656, 369))
        << "a page that may not be resized keeps its size";
    EXPECT_TRUE (document->modified);

    // A page free to take any size, at a size of none of its presets: the custom entry, boxes on.
    first->sizeRestricted = false;
    first->containerWidth = 700;
    first->containerHeight = 500;
    driver->click (panel->pageList.resizeButton);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    EXPECT_EQ (dialog->sizeBox.getSelectedId(), XAsyncControlPageSizeDialog::C_customItemID);
    EXPECT_TRUE (dialog->widthBox.isEnabled());
    EXPECT_EQ (dialog->widthBox.getText(), "700");

    // Cancel: nothing changes.
    document->modified = false;
    driver->click (dialog->cancelButton);
    ASSERT_TRUE (pumpUntil ([dialog] { return dialog->XgetDialogWindow() == nullptr; }));
    drainMessageQueue();
    EXPECT_EQ (first->containerWidth, 700);
    EXPECT_FALSE (document->modified);
}

TEST_F (XMultiPageEditorPanelGuiTest, ACANControllerWithSixteenPanelsRefusesAnother)
{
    auto controller = make<XCANControllerContainer> (130025);
    ASSERT_NE (controller, nullptr);

    for (juce::uint8 id = 0; id < 16; ++id)
    {
        auto panelPage = make<XControlPanelCANContainer> (130024, controller.get());
        ASSERT_NE (panelPage, nullptr);
        panelPage->XsetName ("Wall " + juce::String (id));
        panelPage->canBusID = id;
        ASSERT_TRUE (controller->XaddChild (panelPage.release()));
    }

    open (std::move (controller));
    auto& list = panel->pageList;
    EXPECT_TRUE (panel->isCANController);
    EXPECT_EQ (list.addButton.getButtonText(), "New Panel");
    EXPECT_EQ (list.renameButton.getButtonText(), "Settings");
    EXPECT_FALSE (list.resizeButton.isVisible());

    driver->answerBoxesWith ({ "Ok" });
    driver->click (list.addButton);
    ASSERT_EQ (driver->boxes.size(), 1u);
    EXPECT_EQ (driver->boxes[0].message, XLiteral::XgetLiteral (427) + "16");
    EXPECT_EQ (document->children.size(), 16);
    EXPECT_EQ (XAsyncCANPanelConfigDialog::C_Singleton == nullptr || XAsyncCANPanelConfigDialog::C_Singleton->XgetDialogWindow() == nullptr, true);
}

TEST_F (XMultiPageEditorPanelGuiTest, ACANPanelsSettingsRenameItAndItsPageButtonsFollow)
{
    // Two wall panels on the bus; a page button on "Door" opens "Wall".
    auto controller = make<XCANControllerContainer> (130025);
    ASSERT_NE (controller, nullptr);
    auto* wall = controller->XcreateSpecificChild ("CAN_S4_xml", "Wall", 1);
    auto* door = controller->XcreateSpecificChild ("CAN_S4_xml", "Door", 2);
    ASSERT_TRUE (wall != nullptr && door != nullptr);
    auto made = make<XDrawingPageButtonComponent> (112016, door);
    made->pageName = wall->name;
    auto* button = made.get();
    ASSERT_TRUE (door->XaddChild (made.release()));

    open (std::move (controller));
    ASSERT_EQ (listed().indexOf (wall->name), 0) << listed().joinIntoString (", ");
    pick (0);

    // Its settings: another name, another bus ID, Ok.
    driver->click (panel->pageList.renameButton);
    auto* dialog = XAsyncCANPanelConfigDialog::XgetInstance();
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    DialogWindowDriver::type (dialog->nameBox, "Entry");
    DialogWindowDriver::pressReturn (dialog->nameBox);
    dialog->busIDBox.setSelectedId (3 + 1, juce::sendNotificationSync);
    driver->click (dialog->okButton);
    ASSERT_TRUE (pumpUntil ([dialog] { return dialog->XgetDialogWindow() == nullptr; }));
    drainMessageQueue();

    ASSERT_EQ (wall->name, "Entry (ID:3)");
    EXPECT_EQ (button->pageName, "Entry (ID:3)") << "the button opens a panel that is not there";
}
