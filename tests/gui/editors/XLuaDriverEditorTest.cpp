/*
 * Runs the Lua driver form and script page on a driver document filled with known values, and
 * after an action compares the widgets, the driver definition and the document's modified flag.
 * Both pages come from the document's own factory call and work on its one definition: a committed
 * widget edit is written into it, while a direct change to it needs an explicit refresh of the
 * form. Widget events can arrive as posted messages, so the helpers drain the queue before a
 * check. The registers behind the duplicate check are static and outlive a document, so they are
 * emptied after a test.
 */
#include "gui/editors/XLuaDriverEditor.h"
#include "gui/editors/XLuaDriverScriptEditor.h"

#include "gui/schematic/XGUIConstant.h"
#include "model/ModelFixtures.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"
#include "model/panels/XControlPanelContainer.h"
#include "thirdparty/XLuaDriverContainer.h"

using namespace ModelFixtures;

namespace
{
    /** Records what the script page tells its host. */
    class RecordingScriptHost : public XLuaDriverScriptEditorListener
    {
    public:
        void XscriptApplied (juce::String& script) override { calls.add ("applied " + script); }
        void XconsoleLogClear() override { calls.add ("clear"); }

        // Keeps the calls in order of arrival, so one comparison covers their number, order and
        // text.
        juce::StringArray calls;
    };

    // Returns a plain new object. The callers add it to the definition's parameter list at once,
    // and the ID and type are taken as given, without a check.
    XGenericParameterIDDescription* driverParameter (int id, int type, const juce::String& name, const juce::String& value)
    {
        auto* entry = new XGenericParameterIDDescription();
        entry->ID = id;
        entry->PARAM_ID_D_TYPE = type;
        entry->NAME = name;
        entry->DEFAULT = value;
        return entry;
    }
}

/** The driver form and script pages on a real driver document, built as the document builds
    them; typing and clicks reach the widgets as key presses and posted clicks. */
class XLuaDriverEditorTest : public LoggedModelTest
{
protected:
    void SetUp() override
    {
        LoggedModelTest::SetUp();
        // The shared GUI constants come up before the document and its pages, and are released in
        // TearDown after both are gone.
        XGUIConstant::XinitializeConstant();
        document = make<XLuaDriverContainer> (130026);
        ASSERT_NE (document, nullptr);
        auto& d = document->driverDefinition;
        d.ID = 4500012;
        d.name = "Projector";
        d.description = "Room projector";
        d.manufacturer = "Maker";
        d.category1 = "Maker";
        d.category2 = "Video";
        d.VERSION = "1.0";
        d.AUTHOR = "Ann";
        d.C_DATE = "2026-01-02 10:00:00";
        d.M_DATE = "2026-02-03 11:00:00";
        d.NUM_IN = 2;
        // 40 lies beyond the 0 to 31 the count boxes offer, which gives the first test a stored
        // count without an item.
        d.NUM_OUT = 40;
        d.LUA_SCRIPT = "function Init()\nend\n";
        document->XsetContainerSize (600, 800);
        // Cleared after the filling and sizing, so that a flag found set later comes from what the
        // test did.
        document->modified = false;
    }

    void TearDown() override
    {
        // The pages go before the document they were built on.
        editors.clear (true);
        document.reset();
        // Without this, a name registered by one test, such as "Amplifier", would count as a
        // duplicate in the next.
        XLuaDeviceDriverDefinition::C_nameChecker.XclearNames();
        XLuaDeviceDriverDefinition::C_descriptionChecker.XclearNames();
        // Messages still waiting are delivered while the GUI constants exist.
        drainMessageQueue();
        XGUIConstant::XreleaseConstant();
        LoggedModelTest::TearDown();
    }

    /** The form and the script page as the document makes them (its first two editors). */
    void openEditors()
    {
        juce::Array<XBaseObject*> made;
        int panelType = 0;
        ASSERT_TRUE (document->XcreateObjectEditor (nullptr, panelType, made));
        // The list takes ownership before the assertions below can leave the function, so pages of
        // a wrong number or type are still deleted.
        editors.addArray (made);
        ASSERT_GE (made.size(), 2);
        form = dynamic_cast<XLuaDriverEditor*> (made[0]);
        script = dynamic_cast<XLuaDriverScriptEditor*> (made[1]);
        ASSERT_NE (form, nullptr);
        ASSERT_NE (script, nullptr);
        // Both pages take the document's 600 by 800, on which the pixel positions in the layout
        // checks rest.
        form->setSize (document->containerWidth, document->containerHeight);
        script->setSize (document->containerWidth, document->containerHeight);
    }

    /** A pick from a box's list: its change message arrives posted. */
    static void choose (juce::ComboBox& box, int id)
    {
        // Takes an item ID, not a value. JUCE keeps ID 0 for "nothing selected", so in the count
        // boxes the ID is the count plus one: ID 3 means 2.
        box.setSelectedId (id);
        drainMessageQueue();
    }

    // Sets the text without a change message and then sends the key that ends the edit: Return
    // commits, Escape discards.
    static void type (juce::TextEditor& editor, const juce::String& text, int key = juce::KeyPress::returnKey)
    {
        editor.setText (text, false);
        editor.keyPressed (juce::KeyPress (key));
        drainMessageQueue();   // the box tells its listeners through a posted message
    }

    // The parameters as the definition stores them: ID from 0, name, default and type number.
    // Comparing this with shownRows() shows whether form and definition agree.
    juce::StringArray rows() const
    {
        juce::StringArray out;

        for (auto* entry : document->driverDefinition.deviceParameters)
            out.add (juce::String (entry->ID) + " " + entry->NAME + " " + entry->DEFAULT + " " + juce::String (entry->PARAM_ID_D_TYPE));

        return out;
    }

    // The same parameters read from the widgets: the row number starts at 1 and the type appears
    // as its list text, so the stored "0 ... 12" shows as "1 ... String".
    juce::StringArray shownRows() const
    {
        juce::StringArray out;

        for (int i = 0; i < form->parameterRowCount; ++i)
            out.add (form->rowNumberLabels[i]->getText() + " " + form->rowNameEditors[i]->getText() + " "
                     + form->rowDefaultEditors[i]->getText() + " " + form->rowDataTypeBoxes[i]->getText());

        return out;
    }

    /** Red pixels where the form writes that the driver has no parameters. */
    int redPixelsUnderTheLine()
    {
        // Draws the form into an image and counts strongly red pixels in the band from 460 to 479,
        // where the first parameter row would stand. White fails the green and blue limits and
        // black fails the red one, so neither is counted.
        const auto image = form->createComponentSnapshot (form->getLocalBounds());
        int red = 0;

        for (int y = 460; y < 480; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80)
                    ++red;

        return red;
    }

    std::unique_ptr<XLuaDriverContainer> document;
    // Owns the pages; form and script only point into it. Declared after the document, it is also
    // destroyed before it.
    juce::OwnedArray<XBaseObject> editors;
    XLuaDriverEditor* form = nullptr;
    XLuaDriverScriptEditor* script = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XLuaDriverEditorTest, TheFormShowsTheDriverAndItsEmptyParameterList)
{
    // 31 is the highest count the boxes offer. It is set before the pages open so that their first
    // filling has to show it.
    document->driverDefinition.NUM_NET_IN = 31;
    openEditors();

    EXPECT_EQ (form->driverIDLabel.getText(), "4500012");
    EXPECT_EQ (form->nameEditor.getText(), "Projector");
    EXPECT_EQ (form->descriptionEditor.getText(), "Room projector");
    EXPECT_EQ (form->manufacturerEditor.getText(), "Maker");
    // The type field shows the second category; the first one goes with the manufacturer, as the
    // typing test shows.
    EXPECT_EQ (form->typeEditor.getText(), "Video");
    EXPECT_EQ (form->versionEditor.getText(), "1.0");
    EXPECT_EQ (form->authorEditor.getText(), "Ann");
    EXPECT_EQ (form->createDateLabel.getText(), "2026-01-02 10:00:00");
    EXPECT_EQ (form->modifiedDateLabel.getText(), "2026-02-03 11:00:00");
    EXPECT_EQ (form->titleLabel.getText(), "Lua Device Driver Editor");
    EXPECT_EQ (form->countBoxes[0].getNumItems(), 32);

    // Counts 2 and 31 are shown; 40 has no item, so its box stays empty and the count stays.
    EXPECT_EQ (form->countBoxes[0].getText(), "2");
    EXPECT_EQ (form->countBoxes[1].getSelectedId(), 0);
    EXPECT_EQ (form->countBoxes[1].getText(), "");
    EXPECT_EQ (form->countBoxes[2].getText(), "31");
    EXPECT_EQ (document->driverDefinition.NUM_OUT, 40);

    EXPECT_EQ (form->parameterRowCount, 0);
    // A lower limit instead of an exact number, because the pixels of a text depend on font and
    // rendering.
    EXPECT_GT (redPixelsUnderTheLine(), 50);
    EXPECT_FALSE (document->modified);
}

TEST_F (XLuaDriverEditorTest, AddingAndDeletingParametersRenumbersThemAndSizesTheDocument)
{
    openEditors();
    clickNow (form->addButton);

    EXPECT_EQ (rows(), juce::StringArray ({ "0 New Parameter Default 12" }));
    EXPECT_EQ (shownRows(), juce::StringArray ({ "1 New Parameter Default String" }));
    EXPECT_TRUE (document->modified);
    EXPECT_EQ (redPixelsUnderTheLine(), 0);

    auto& list = document->driverDefinition.deviceParameters;
    list.clear();
    list.add (driverParameter (0, 1, "Port", "ff 01"));
    list.add (driverParameter (1, 10, "Gain", "1.5"));
    // Type 7 has no item in the type box, so the row ends in an empty text after its last space.
    // The stored 7 is kept, as the rows() check at the end of the test shows.
    list.add (driverParameter (2, 7, "Odd", "x"));
    // The entries went straight into the list, past the form, so its rows are rebuilt by hand
    // here.
    form->XupdateUIWithContainer();
    EXPECT_EQ (shownRows(), juce::StringArray ({ "1 Port ff 01 Binary (Hex - 'ff ff')", "2 Gain 1.5 Numeric", "3 Odd x " }));

    // Many rows make the document taller than the view so that every row lies inside it.
    for (int i = 0; i < 30; ++i)
        form->addButton.triggerClick();

    // Delivers the thirty posted clicks; with the three rows present that makes 33.
    drainMessageQueue();
    EXPECT_EQ (list.size(), 33);
    EXPECT_EQ (document->containerHeight, XLuaDriverEditor::XminimumDisplayHeight (33));
    EXPECT_EQ (form->getHeight(), document->containerHeight);
    EXPECT_LE (form->rowDeleteButtons.getLast()->getBottom(), form->getHeight());

    // The last button is looked up again for each click because deleting a row takes its button
    // along. Thirty clicks bring 33 rows back to 3.
    while (list.size() > 3)
        clickNow (*form->rowDeleteButtons.getLast());

    // With few rows the height returns to the 800 of the set-up and does not shrink to the rows.
    EXPECT_EQ (document->containerHeight, 800);
    // Deleting "Port" moves the others up: "Gain" goes from ID 1 to 0 and "Odd" from 2 to 1, in
    // the definition as on the form.
    clickNow (*form->rowDeleteButtons[0]);
    EXPECT_EQ (rows(), juce::StringArray ({ "0 Gain 1.5 10", "1 Odd x 7" }));
    EXPECT_EQ (form->rowDeleteButtons.size(), 2);
    EXPECT_EQ (shownRows()[0], "1 Gain 1.5 Numeric");
}

TEST_F (XLuaDriverEditorTest, CountsAndTypesChangeOnlyWhatTheUserChanged)
{
    openEditors();
    auto& d = document->driverDefinition;

    choose (form->countBoxes[0], 3);   // the stored count again
    EXPECT_FALSE (document->modified);

    struct Case { int box; int id; bool confMap; };
    // The flag stays on while either network count is above zero. Box 2 gets 4, box 3 gets 1, then
    // box 2 returns to 0 and the flag holds because of box 3; it drops once box 3 is 0 too. Box 1
    // stores 16 outputs and has no effect on it.
    const Case cases[] = { { 2, 5, true }, { 3, 2, true }, { 2, 1, true }, { 3, 1, false }, { 1, 17, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.box) + " " + juce::String (c.id));
        choose (form->countBoxes[c.box], c.id);
        EXPECT_EQ (d.CONF_MAP, c.confMap);
    }

    EXPECT_EQ (d.NUM_NET_IN, 0);
    EXPECT_EQ (d.NUM_NET_OUT, 0);
    EXPECT_EQ (d.NUM_OUT, 16);
    EXPECT_TRUE (document->modified);

    d.deviceParameters.add (driverParameter (0, 12, "Mode", "auto"));
    form->XupdateUIWithContainer();
    document->modified = false;
    // Item IDs are the type plus one here as well: 13 picks the type 12 already stored and is no
    // change, 12 stores type 11.
    choose (*form->rowDataTypeBoxes[0], 13);
    EXPECT_FALSE (document->modified);
    choose (*form->rowDataTypeBoxes[0], 12);
    EXPECT_EQ (d.deviceParameters[0]->PARAM_ID_D_TYPE, 11);
    EXPECT_TRUE (document->modified);
}

TEST_F (XLuaDriverEditorTest, TypedTextsReachTheDefinitionAndDuplicatesAreRefusedOrRenamed)
{
    // Registered names stand for other drivers. Names and descriptions have separate registers, so
    // both need an entry.
    XLuaDeviceDriverDefinition::C_nameChecker.XaddName ("Amplifier");
    XLuaDeviceDriverDefinition::C_descriptionChecker.XaddName ("Hall amplifier");
    document->driverDefinition.deviceParameters.add (driverParameter (0, 12, "Mode", "auto"));
    openEditors();
    auto& d = document->driverDefinition;

    type (form->manufacturerEditor, "Other Maker");
    EXPECT_EQ (d.manufacturer, "Other Maker");
    // The manufacturer field writes two members, the manufacturer and the first category.
    EXPECT_EQ (d.category1, "Other Maker");
    EXPECT_TRUE (document->modified);

    type (form->versionEditor, "2.0");
    type (form->typeEditor, "Screen");
    type (form->authorEditor, "Bob");
    type (*form->rowNameEditors[0], "Input");
    type (*form->rowDefaultEditors[0], "hdmi");
    EXPECT_EQ (d.VERSION + d.category2 + d.AUTHOR, "2.0ScreenBob");
    EXPECT_EQ (rows(), juce::StringArray ({ "0 Input hdmi 12" }));

    // Another driver's name, answered No: nothing changes and the old name shows again.
    document->modified = false;
    // The comparison ignores case, since "AMPLIFIER" meets the registered "Amplifier". The
    // suggestion keeps the spelling as typed and adds "-1".
    type (form->nameEditor, "AMPLIFIER");
    ASSERT_EQ (boxes.requests.size(), 1u);
    // No answer was prepared for this box, and that counts as No; boxes.answer (1) further down
    // makes the next one a Yes.
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::yesNo);
    EXPECT_EQ (boxes.requests[0].message, "Detected duplicated Lua Device name.\n\nDo you want to use the following suggested name instead.\n\n    - AMPLIFIER-1");
    EXPECT_EQ (d.name, "Projector");
    EXPECT_EQ (form->nameEditor.getText(), "Projector");
    EXPECT_FALSE (document->modified);

    // Yes takes the suggestion; the same for a description.
    boxes.answer (1);
    type (form->nameEditor, "Amplifier");
    EXPECT_EQ (d.name, "Amplifier-1");
    EXPECT_EQ (form->nameEditor.getText(), "Amplifier-1");
    boxes.answer (1);
    type (form->descriptionEditor, "Hall amplifier");
    EXPECT_EQ (d.description, "Hall amplifier-1");
    EXPECT_TRUE (boxes.requests.back().message.startsWith ("Detected duplicated Lua Device description."));

    // Escape throws the typed text away; focus loss takes it like Return.
    type (form->versionEditor, "9.9", juce::KeyPress::escapeKey);
    EXPECT_EQ (form->versionEditor.getText(), "2.0");
    EXPECT_EQ (d.VERSION, "2.0");
    form->authorEditor.setText ("Cy", false);
    // Called directly, so the check does not depend on real window focus.
    form->textEditorFocusLost (form->authorEditor);
    EXPECT_EQ (d.AUTHOR, "Cy");
}

TEST_F (XLuaDriverEditorTest, OnlineTheFormIsReadOnlyAndItsColumnFollowsTheWidth)
{
    // Gives the form one parameter row, so that the row widgets can be checked along with the
    // fixed fields.
    document->driverDefinition.deviceParameters.add (driverParameter (0, 12, "Mode", "auto"));
    openEditors();
    form->XsetGUIContainerMode (QUELTO_GUI_CONTROL_MODE);

    for (auto* editor : { &form->nameEditor, &form->authorEditor, form->rowNameEditors[0], form->rowDefaultEditors[0] })
    {
        EXPECT_FALSE (editor->isEnabled());
        EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), XGUIConstant::C_fieldDisabledColour);
    }

    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (juce::Component* widget : { (juce::Component*) &form->countBoxes[3], (juce::Component*) &form->addButton,
                                     (juce::Component*) form->rowDataTypeBoxes[0], (juce::Component*) form->rowDeleteButtons[0] })
        EXPECT_FALSE (widget->isEnabled());

    form->XsetGUIContainerMode (QUELTO_GUI_DESIGN_MODE);
    EXPECT_TRUE (form->rowDeleteButtons[0]->isEnabled());
    EXPECT_EQ (form->nameEditor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (juce::Colours::white));
    EXPECT_FALSE (document->modified);

    struct Case { int width; int margin; int valueWidth; };

    // At width 600 the name field starts at 10 + 205 = 215 and ends at 585; at 800 it starts at
    // 305 and ends at 695. The delete button moves with the margin, from 540 to 630.
    for (const auto& c : { Case { 600, 10, 370 }, Case { 800, 100, 390 } })
    {
        // The form itself is not resized here; it has to follow its document.
        document->XsetContainerSize (c.width, 800);
        EXPECT_EQ (form->captionLabels[1].getX(), c.margin);
        EXPECT_EQ (form->nameEditor.getX(), c.margin + 205);
        EXPECT_EQ (form->nameEditor.getWidth(), c.valueWidth);
        EXPECT_EQ (form->rowDeleteButtons[0]->getBounds(), juce::Rectangle<int> (c.margin + 530, 460, 50, 20));
    }
}

TEST_F (XLuaDriverEditorTest, TheScriptIsWrittenThroughInDesignAndAppliedOnlyWhenTesting)
{
    openEditors();
    RecordingScriptHost host;
    script->XaddScriptEditorListener (&host);
    // The second registration of the same listener must have no effect: the apply below is
    // recorded once.
    script->XaddScriptEditorListener (&host);

    EXPECT_EQ (script->scriptDocument.getAllContent(), "function Init()\nend\n");
    EXPECT_FALSE (document->modified);
    EXPECT_FALSE (script->applyButton.isVisible());
    EXPECT_FALSE (script->clearButton.isVisible());
    EXPECT_EQ (script->scriptEditor->getBounds(), juce::Rectangle<int> (10, 55, 580, 735));

    // Design: one typed character stores the whole script.
    script->scriptEditor->moveCaretToEnd (false);
    script->scriptEditor->insertTextAtCaret ("x");
    EXPECT_EQ (document->driverDefinition.LUA_SCRIPT, "function Init()\nend\nx");
    EXPECT_TRUE (document->modified);

    // Testing: edits stay in the page until applied; each listener hears the text once.
    script->XsetGUIContainerMode (QUELTO_GUI_CONTROL_MODE);
    EXPECT_TRUE (script->applyButton.isVisible());
    EXPECT_FALSE (script->applyButton.isEnabled());
    EXPECT_TRUE (script->zidadidEditor->isVisible());
    // The script box gives its upper part to zidadidEditor: its top moves from 55 to 395, while
    // the bottom stays at 790 (55 + 735 and 395 + 395).
    EXPECT_EQ (script->scriptEditor->getBounds(), juce::Rectangle<int> (10, 395, 580, 395));
    script->scriptEditor->insertTextAtCaret ("y");
    EXPECT_EQ (document->driverDefinition.LUA_SCRIPT, "function Init()\nend\nx");
    EXPECT_TRUE (script->applyButton.isEnabled());
    EXPECT_TRUE (script->changedWhileOnline);

    // Apply hands the page's text to the listeners and leaves the definition alone. That is why
    // the reload below brings back the text without the "y".
    clickNow (script->applyButton);
    EXPECT_EQ (host.calls, juce::StringArray ({ "applied function Init()\nend\nxy" }));
    EXPECT_FALSE (script->applyButton.isEnabled());
    clickNow (script->clearButton);
    EXPECT_EQ (host.calls[1], "clear");

    // Reloading from the driver is no edit.
    script->XreloadScript();
    EXPECT_EQ (script->scriptDocument.getAllContent(), "function Init()\nend\nx");
    // Loading replaces the page's whole text, yet it must not enable Apply as typing does.
    EXPECT_FALSE (script->applyButton.isEnabled());

    // Back in design the console goes and the script label returns to the top.
    script->XsetGUIContainerMode (QUELTO_GUI_DESIGN_MODE);
    EXPECT_FALSE (script->changedWhileOnline);
    EXPECT_FALSE (script->zidadidEditor->isVisible());
    EXPECT_EQ (script->scriptLabel.getY(), 30);
    // Still the apply and the clear: neither the reload nor the change of mode told the host
    // anything.
    EXPECT_EQ (host.calls.size(), 2);
}

TEST_F (XLuaDriverEditorTest, PagesOfAnotherDocumentChangeNothing)
{
    auto page = make<XControlPanelLuaContainer> (130027);
    ASSERT_NE (page, nullptr);
    // Both pages are built on a document of another class, which has no driver definition to show.
    // Declared after the page document, they are destroyed before it.
    XLuaDriverEditor strangerForm (page.get());
    XLuaDriverScriptEditor strangerScript (page.get());

    strangerForm.addButton.triggerClick();
    strangerScript.scriptEditor->insertTextAtCaret ("z");
    drainMessageQueue();
    EXPECT_EQ (strangerForm.parameterRowCount, 0);
    EXPECT_EQ (strangerForm.nameEditor.getText(), "");
    // The script box still takes typing, but the text stays in the page and the document is not
    // marked as modified.
    EXPECT_EQ (strangerScript.scriptDocument.getAllContent(), "z");
    EXPECT_FALSE (page->modified);
}
