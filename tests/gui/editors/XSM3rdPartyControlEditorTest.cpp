/*
 * Drives the third-party control table through its edit calls and checks entries, rows, message
 * boxes and heights. Setup places a device in the project, finds the control list among its
 * children and opens an editor on it, so tests work on a list that belongs to a project. Entries
 * go into the list first and the table is then refreshed, because rows are looked up by entry.
 * Message boxes are captured, so a test can set the answer beforehand and read the text
 * afterwards.
 */
#include "services/XNameByteLimit.h"
#include "gui/editors/DocumentEditorFixtures.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"

#include "model/devices/XPelorandSMDevice.h"
#include "model/project/XProjectThirdPartyControl.h"
#include "services/XLiteral.h"

using namespace DocumentEditorFixtures;

class XSM3rdPartyControlEditorTest : public DocumentEditorTest
{
protected:
    static constexpr QueltoObjectID siteMasterID = 700070;
    static constexpr QueltoObjectID entryID = 78105;

    void SetUp() override
    {
        DocumentEditorTest::SetUp();
        auto* site = placeDevice<XPelorandSMDevice> (*project, siteMasterID, "Site");
        ASSERT_NE (site, nullptr);

        for (auto* child : static_cast<XBaseContainer*> (site)->children)
            if (auto* found = dynamic_cast<XProjectThirdPartyControlContainer*> (child))
                list = found;

        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
        // list, editor and table without checking them.
        ASSERT_NE (list, nullptr);
        editor = open (list);
        ASSERT_NE (editor, nullptr);
        table = &editor->table;
    }

    // Hands the new editor to editors only when it has the expected type; otherwise made still
    // owns it and destroys it on return. The returned pointer is therefore non-owning.
    XSM3rdPartyControlEditor* open (XBaseContainer* container)
    {
        auto made = XBaseContainer::XcreateEditorObject (220014, project.get(), container);
        auto* made3rd = dynamic_cast<XSM3rdPartyControlEditor*> (made.get());

        if (made3rd != nullptr)
            editors.add (made.release());

        return made3rd;
    }

    /** An entry for a parameter of the device, channel and parameter given. */
    XProjectThirdPartyControlComponent* addEntry (const juce::String& entryName, int channel, int parameter)
    {
        auto* entry = dynamic_cast<XProjectThirdPartyControlComponent*> (XBaseObject::XcreateObject (entryID, list, nullptr));
        entry->XsetName (entryName);
        entry->parameter.XsetDSPType (1);
        entry->parameter.XsetDeviceProjectPermID (2);
        entry->parameter.XsetModulePermID (10);
        entry->parameter.XsetModuleDefinitionName ("MatrixM0");
        entry->parameter.XsetDSPChannelID ((juce::uint8) channel);
        entry->parameter.XsetDSPParamID ((juce::uint8) parameter);
        EXPECT_TRUE (list->XaddChild (entry));
        // Refreshes the rows so that the caller can pass the new entry to rowOf at once.
        table->XupdateScreen();
        return entry;
    }

    // Looked up afresh for each call, since a rename can move the row while the table is sorted by
    // name.
    int rowOf (XProjectThirdPartyControlComponent* entry) const { return table->rows.indexOf (entry); }

    XProjectThirdPartyControlContainer* list = nullptr;
    XSM3rdPartyControlEditor* editor = nullptr;
    XSM3rdPartyControlTable* table = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XSM3rdPartyControlEditorTest, RenamesKeepTheNameRulesAndSayWhatIsWrong)
{
    auto* gain = addEntry ("Gain", 0, 5);
    addEntry ("Mute", 0, 6);

    const juce::String name32 ("Abcdefghij_Abcdefghij_Abcdefghij");
    ASSERT_EQ (name32.length(), 32);
    // The literal is split after \xbc and \x9f because the letters that follow, d and e, are hex
    // digits and would be read as part of the escape.
    const auto umlauts = juce::String::fromUTF8 ("Lautst\xc3\xa4rke_B\xc3\xbchne_S\xc3\xbc" "d_Au\xc3\x9f" "en_Ch_01");
    ASSERT_EQ (umlauts.length(), 32);

    struct Case { const char* name; juce::String text; bool accepted; juce::String box; juce::String after; };
    // Order matters: the cases share one entry, so the refused names come while it is still "Gain"
    // and the accepted ones last. The final text cuts the umlaut name to 28 characters, four of
    // them two bytes long, which makes exactly 32 bytes.
    const Case cases[] = {
        { "unchanged", "Gain", true, {}, "Gain" },
        { "empty: the editor's own message", "", false, XLiteral::XgetLiteral (90), "Gain" },
        { "each invalid character once", "a b=c\"d e=", false, XLiteral::XgetLiteral (154) + "=\" ", "Gain" },
        { "33 characters", name32 + "K", false, XNameByteLimit::XrefusalText (name32 + "K", 32), "Gain" },
        // 32 characters, 36 bytes: the unit's field holds bytes.
        { "32 characters of 36 bytes", umlauts, false, XNameByteLimit::XrefusalText (umlauts, 32), "Gain" },
        { "used by another entry", "Mute", false, "Control object name has already been used. Please select a different name.", "Gain" },
        { "32 characters", name32, true, {}, name32 },
        { "32 bytes of umlauts", umlauts.substring (0, 28), true, {}, umlauts.substring (0, 28) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared for each case so that the count below covers this rename alone.
        boxes.requests.clear();
        auto text = c.text;
        EXPECT_EQ (table->XupdateStringValue (rowOf (gain), 2, text), c.accepted);
        EXPECT_EQ (gain->name, c.after);

        if (c.box.isEmpty())
        {
            EXPECT_TRUE (boxes.requests.empty());
        }
        else
        {
            ASSERT_EQ (boxes.requests.size(), 1u);
            EXPECT_EQ (boxes.requests[0].message, c.box);
        }
    }

    // Sorted by device, a rename leaves the rows where they are.
    table->sortByName = false;
    table->XupdateScreen();
    const auto before = table->rows;
    // By name this would move the row: the entry goes from "Laut...", before "Mute", to
    // "Zone_Gain", after it.
    juce::String renamed ("Zone_Gain");
    EXPECT_TRUE (table->XupdateStringValue (rowOf (gain), 2, renamed));
    EXPECT_EQ (table->rows, before);
}

TEST_F (XSM3rdPartyControlEditorTest, DeletesAskFirstAndTheTableFollowsTheList)
{
    auto* gain = addEntry ("Gain", 0, 5);
    addEntry ("Mute", 0xFF, 6);
    ASSERT_EQ (table->rows.size(), 2);

    // The answer has to be set before the action that asks: 0 keeps the entry, 1 deletes it.
    boxes.answer (0);
    EXPECT_FALSE (table->XperformAction (rowOf (gain), 10, QUELTO_TABLE_DELETE));
    EXPECT_EQ (list->children.size(), 2);
    ASSERT_FALSE (boxes.requests.empty());
    EXPECT_TRUE (boxes.requests.back().message.contains ("\"Gain\".")) << boxes.requests.back().message;

    EXPECT_TRUE (table->XperformAction (rowOf (gain), 10, QUELTO_TABLE_EDIT));
    EXPECT_EQ (list->children.size(), 2);

    boxes.answer (1);
    EXPECT_TRUE (table->XperformAction (rowOf (gain), 10, QUELTO_TABLE_DELETE));
    EXPECT_EQ (list->children.size(), 1);
    EXPECT_EQ (table->rows.size(), 1);

    // Rows that do not exist are refused.
    EXPECT_FALSE (table->XperformAction (5, 10, QUELTO_TABLE_DELETE));
    juce::String text ("X");
    EXPECT_FALSE (table->XupdateStringValue (-1, 2, text));
}

TEST_F (XSM3rdPartyControlEditorTest, TheTableGrowsWithItsRowsAndTheDocumentNeverBelow400)
{
    struct Case { int entries, table, document; };
    // Each row adds 22 to a base of 110, so 10 rows give 330 and 14 give 418, the first count to
    // pass 400. Counts must rise, as the loop only adds entries.
    const Case cases[] = { { 0, 110, 400 }, { 10, 330, 400 }, { 14, 418, 418 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.entries);

        while (list->children.size() < c.entries)
            addEntry ("Entry_" + juce::String (list->children.size()), 0, list->children.size() + 1);

        // Needed for the case of 0 entries, where addEntry never runs.
        table->XupdateScreen();
        EXPECT_EQ (table->getHeight(), c.table);
        EXPECT_EQ (list->containerHeight, c.document);
    }

    // A list outside any project shows a hidden, empty table and takes nothing.
    auto loose = make<XProjectThirdPartyControlContainer> (130016);
    auto* looseEditor = open (loose.get());
    ASSERT_NE (looseEditor, nullptr);
    EXPECT_FALSE (looseEditor->table.isVisible());
    EXPECT_EQ (looseEditor->table.getNumRows(), 0);
    // Removed here because editors belongs to the fixture and would otherwise keep the editor
    // longer than the local container it shows.
    editors.removeObject (looseEditor);
}
