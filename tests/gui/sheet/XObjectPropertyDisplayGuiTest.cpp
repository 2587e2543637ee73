#include "gui/editors/DocumentEditorFixtures.h"
#include "gui/editors/PaletteDragWindow.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "model/panels/XDrawingComponents.h"
#include "model/project/XSystemComponent.h"
#include "support/RealPointer.h"

// Typing into the property sheet in a real window, as a hand does: the pointer clicks a box of
// the sheet, the keys type into it, and the pointer then clicks elsewhere. What was typed
// reaches the object it was typed for, whatever the click does to the selection and the sheet.

using namespace DocumentEditorFixtures;

namespace XObjectPropertyDisplayGuiTestIDs
{
    constexpr QueltoObjectID drawingLabelID = 70010;    // "Label", a drawing element of the project's palette
    constexpr QueltoObjectID ethernetSwitchID = 78000;   // "Ethernet Switch", a named system component
}

using namespace XObjectPropertyDisplayGuiTestIDs;

class XObjectPropertyDisplayGuiTest : public DocumentEditorTest
{
protected:
    void SetUp() override
    {
        DocumentEditorTest::SetUp();
        editor = openProject();
        ASSERT_NE (editor, nullptr);
        sheet = XObjectPropertyPanel::XgetInstance()->propertyDisplay;
        ASSERT_NE (sheet, nullptr);

        // The sheet on the left, the project's page on the right.
        ASSERT_TRUE (window.open (*editor, XObjectPropertyPanel::XgetInstance())) << window.failure;
        ASSERT_TRUE (pointer.isAvailable());
    }

    void TearDown() override
    {
        window.close();
        drainMessageQueue();
        DocumentEditorTest::TearDown();
    }

    /** Drops a system component on the page as the palette drops it; null when none came. */
    template <typename Component>
    Component* place (QueltoObjectID id, juce::Point<int> at)
    {
        auto* definition = XDefinitionLibraryManager::XgetDefinition ((juce::uint32) id);

        if (definition == nullptr)
            return nullptr;

        const auto before = project->children.size();
        editor->itemDropped (drop (QUELTO_DRAG_SYSTEM_COMPONENT, definition, at));
        drainMessageQueue();
        return project->children.size() == before + 1 ? dynamic_cast<Component*> (project->children.getLast()) : nullptr;
    }

    /** Two labels on the page. */
    void placeLabels()
    {
        for (auto at : { juce::Point<int> (100, 100), juce::Point<int> (100, 300) })
        {
            auto* label = place<XDrawingLabelComponent> (drawingLabelID, at);
            ASSERT_NE (label, nullptr);
            label->labelText = at.y == 100 ? "First" : "Second";
            labels.push_back (label);
        }
    }

    /** Clicks a point of a component quickly with the window system's pointer (press and
        release reach the program together) and waits until the program has had the click and
        what it posted. */
    void click (juce::Component& target, juce::Point<int> local)
    {
        ASSERT_TRUE (pointer.moveTo (target.localPointToGlobal (local)));
        ASSERT_TRUE (pointer.click());
        drainMessageQueue();
    }

    void clickOn (juce::Component& target) { click (target, target.getLocalBounds().getCentre()); }

    /** Clicks a block on the page: it becomes the selection, and the sheet shows it. */
    void select (XSizableComponent& block)
    {
        auto* view = dynamic_cast<juce::Component*> (editor->XgetChildComponent (block.componentID));
        ASSERT_NE (view, nullptr);
        clickOn (*view);
        ASSERT_EQ (editor->selectedComponents.size(), 1);
    }

    /** The property's text box, shown in the sheet. */
    XBaseInputTextBox& box (QueltoPropertyID id)
    {
        auto* widget = dynamic_cast<XBaseInputTextBox*> (sheet->XgetWidget (id));
        EXPECT_NE (widget, nullptr);
        EXPECT_TRUE (widget != nullptr && widget->editor.isShowing()) << "property " << id;
        return *widget;
    }

    /** A key as the window hands it to the component holding the keyboard focus. */
    void press (const juce::KeyPress& key)
    {
        window.window->getPeer()->handleKeyPress (key);
        drainMessageQueue();
    }

    /** Clicks into a box, selects its text with Ctrl+A and types over it as the keyboard sends
        keys to the window; a line break is the Return key. */
    void typeInto (XBaseInputTextBox& target, const juce::String& keys)
    {
        clickOn (target.editor);
        ASSERT_TRUE (target.editor.hasKeyboardFocus (false)) << "the box did not take the keyboard";
        press (EditorFixtures::key ('a', EditorFixtures::command));

        for (auto c : keys)
            press (c == '\n' ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress ((int) c, {}, c));
    }

    /** A point of the page away from every block. */
    void clickOnThePage() { click (*editor, { 600, 600 }); }

    XProjectEditor* editor = nullptr;
    XObjectPropertyDisplay* sheet = nullptr;
    PaletteDragWindow window;
    std::vector<XDrawingLabelComponent*> labels;
    RealPointer pointer;
    TestMessageBoxes boxes;
};

TEST_F (XObjectPropertyDisplayGuiTest, TextTypedIntoTheSheetReachesItsObjectWhenThePointerClicksElsewhere)
{
    placeLabels();
    ASSERT_EQ (labels.size(), 2u);
    auto& first = *labels[0];
    auto& second = *labels[1];

    // Label Text takes several lines: Return starts a new one and reports nothing yet.
    select (first);
    ASSERT_TRUE (sheet->propertyShown[PROP_LABEL_TEXT]);
    auto& text = box (PROP_LABEL_TEXT);
    typeInto (text, "Stage\nLeft");
    EXPECT_EQ (text.editor.getText(), "Stage\nLeft");
    EXPECT_EQ (first.labelText, "First");

    // A click on the empty page: the selection goes, the sheet shows the project, the text
    // stays with the label it was typed for.
    clickOnThePage();
    EXPECT_TRUE (editor->selectedComponents.isEmpty());
    EXPECT_EQ (first.labelText, "Stage\nLeft");
    EXPECT_EQ (second.labelText, "Second");

    // A click on the other label: the text goes to the one it was typed for, not to the one
    // the sheet shows next.
    select (first);
    typeInto (box (PROP_LABEL_TEXT), "Stage\nRight");
    select (second);
    EXPECT_EQ (first.labelText, "Stage\nRight");
    EXPECT_EQ (second.labelText, "Second");
    EXPECT_EQ (box (PROP_LABEL_TEXT).editor.getText(), "Second");

    // One undo step takes the typed text back.
    ASSERT_TRUE (editor->hasKeyboardFocus (false));
    press (EditorFixtures::key ('z', EditorFixtures::command));
    EXPECT_EQ (first.labelText, "Stage\nLeft");
}

TEST_F (XObjectPropertyDisplayGuiTest, ReturnInAOneLineBoxTakesTheTextAtOnce)
{
    auto* rackSwitch = place<XSystemComponent> (ethernetSwitchID, { 100, 100 });
    ASSERT_NE (rackSwitch, nullptr);
    select (*rackSwitch);

    // Return takes the name while the box keeps the keyboard.
    auto& name = box (PROP_NAME);
    typeInto (name, "Foyer\n");
    EXPECT_EQ (rackSwitch->name, "Foyer");
    EXPECT_TRUE (name.editor.hasKeyboardFocus (false));
    EXPECT_EQ (name.editor.getText(), "Foyer");

    // Typed on after Return and left by a click on the page: taken as well.
    typeInto (box (PROP_NAME), "Hall");
    clickOnThePage();
    EXPECT_EQ (rackSwitch->name, "Hall");
}
