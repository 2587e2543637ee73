/*
 * Exercises a preset list through its life: presets are added or loaded from element text, looked
 * up by ID, offered as options, announced to listeners, removed, cloned and written back. Each
 * test begins with a fresh list, either empty from newList or filled by loadList, and then
 * compares the views the list gives of the same presets: its children, its slot names and its
 * option arrays. The ID 200 runs through these tests as the mark of no preset, so valid IDs end at
 * 199. Refusals are checked by their log lines, so the log is cleared before each step whose lines
 * are counted.
 */
#include "model/project/ProjectFixtures.h"

using namespace ProjectFixtures;

class XProjectPresetsTest : public ProjectTest
{
protected:
    // The caller owns the list. 78100 is also the DEF_ID in the list texts below, and the presets
    // in them carry 78101.
    std::unique_ptr<XProjectPresetContainer> newList() { return make<XProjectPresetContainer> (78100); }

    /** Loads a list from its element text. */
    std::unique_ptr<XProjectPresetContainer> loadList (const juce::String& text, bool expected = true)
    {
        // The list is returned even when the load is refused, so a test of a refusal must pass
        // expected as false. The parsed element ends with this call, so whatever a test reads
        // afterwards is held by the list itself.
        auto list = newList();
        auto element = parse (text);
        EXPECT_EQ (list->XloadXML (element.get()), expected) << text;
        return list;
    }
};

TEST_F (XProjectPresetsTest, NewListOffersOnlyLastPowerOffValueAndMissingLastPresetsReadAs200)
{
    // A list that was never loaded starts at 1000 for both last presets, while a loaded list
    // without those attributes gets 200. The two starting values must not be merged.
    auto list = newList();
    EXPECT_EQ (list->optionNames, juce::StringArray { "Last Power Off Value" });
    EXPECT_EQ (list->optionIDs, juce::Array<int> { 201 });
    EXPECT_EQ (list->lastOnlinePreset, 1000);
    EXPECT_EQ (list->lastOfflinePreset, 1000);
    EXPECT_EQ (list->viewObjectID, C_noObjectID);
    EXPECT_EQ (list->XgetNameRegistry(), nullptr);

    auto loaded = loadList ("<PROJECT_PRESET_LIST DEF_ID=\"78100\"/>");
    EXPECT_EQ (loaded->lastOnlinePreset, 200);
    EXPECT_EQ (loaded->lastOfflinePreset, 200);
}

TEST_F (XProjectPresetsTest, AddingPresetsFollowsTheIDAndNameRules)
{
    auto list = newList();

    struct Case { int id; juce::String name; bool accepted; juce::String log; };
    // The rows share one list, so their order matters: the first row takes ID 199 and the name
    // Evening, which the last two rows then collide with, one by name and one by ID. 199 and 200
    // sit on either side of the upper limit.
    const Case cases[] = {
        { 199, "Evening", true, {} },
        { 200, "Night", false, "XProjectPresetContainer::XaddProjectPresetData: Invalid preset ID:200" },
        { 5000, "Far", false, "XProjectPresetContainer::XaddProjectPresetData: Invalid preset ID:5000" },
        { 3, "", false, "XProjectPresetContainer::XaddProjectPresetData: Preset name cannot be empty string." },
        { 0, "evening", true, {} },            // names differ in letter case only
        { 1, "Evening", false, "XProjectPresetContainer::XaddProjectPresetData: Duplicate ID or name" },
        { 199, "Late", false, "XProjectPresetContainer::XaddProjectPresetData: Duplicate ID or name" },
    };

    for (const auto& c : cases)
    {
        clearLog();
        EXPECT_EQ (list->XaddProjectPresetData ((juce::uint16) c.id, c.name, true), c.accepted) << c.id << " " << c.name;

        if (c.log.isNotEmpty())
        {
            EXPECT_EQ (countLog (c.log), 1) << c.log;
        }
    }

    // Two of the seven attempts were accepted, and the refused ones left no child behind. The
    // later attempt to put Late on 199 did not replace Evening.
    EXPECT_EQ (list->children.size(), 2);
    EXPECT_EQ (list->XgetSlotName (199), "Evening");
    EXPECT_EQ (list->XgetSlotName (0), "evening");
    EXPECT_TRUE (list->XgetSlotName (5).isEmpty());
    EXPECT_EQ (list->XgetProjectPreset (199)->objectID, 78101);
    EXPECT_TRUE (list->XgetProjectPreset (199)->noMute);
    EXPECT_TRUE (list->modified);
}

TEST_F (XProjectPresetsTest, PresetNamesForNoPresetCodesAndMissingPresets)
{
    auto list = newList();
    // Both 1000 and 200 give the text of the first option. Any other ID without a preset, such as
    // 5 here, gives a fixed text and a log line until that preset is added.
    EXPECT_EQ (list->XgetPresetName (1000), "Last Power Off Value");
    EXPECT_EQ (list->XgetPresetName (200), "Last Power Off Value");

    clearLog();
    EXPECT_EQ (list->XgetPresetName (5), "Invalid Preset");
    EXPECT_EQ (countLog ("XProjectPresetContainer::XgetPresetName: Cannot locate preset:5"), 1);

    list->XaddProjectPresetData (5, "Five", false);
    EXPECT_EQ (list->XgetPresetName (5), "Five");
}

TEST_F (XProjectPresetsTest, OptionIDsArePresetIDPlusOneInListOrder)
{
    auto list = newList();
    list->XaddProjectPresetData (7, "Seven", true);
    list->XaddProjectPresetData (0, "Zero", true);
    list->XaddProjectPresetData (1, "One", true);

    // The first option is 200 + 1 = 201, then 7, 0 and 1 become 8, 1 and 2. The shift keeps preset
    // 0 from getting option ID 0, and nothing is sorted by ID.
    EXPECT_EQ (list->optionNames, (juce::StringArray { "Last Power Off Value", "Seven", "Zero", "One" }));
    EXPECT_EQ (list->optionIDs, (juce::Array<int> { 201, 8, 1, 2 }));
}

TEST_F (XProjectPresetsTest, ListenersHearAdditionsLastRegisteredFirstAndMayLeaveDuringTheCall)
{
    struct Recorder : XProjectPresetContainerListener
    {
        Recorder (juce::StringArray& l, juce::String n, XProjectPresetContainer* leaveFrom) : log (l), name (n), list (leaveFrom) {}
        void XpresetModified (XBaseObject* presetList) override
        {
            // A question mark after the name would show that the argument was not the list itself.
            log.add (name + (dynamic_cast<XProjectPresetContainer*> (presetList) != nullptr ? "" : "?"));

            // Leaving from inside the callback changes the listeners while the list is still
            // calling them; those not yet called must still be heard.
            if (list != nullptr)
                list->XremoveListener (this);
        }
        juce::StringArray& log;
        juce::String name;
        XProjectPresetContainer* list;
    };

    auto list = newList();
    juce::StringArray heard;
    Recorder first (heard, "first", nullptr), second (heard, "second", list.get()), third (heard, "third", nullptr);
    list->XaddListener (&first);
    list->XaddListener (&second);
    // Registering the same listener again must not make it heard twice, and its single removal
    // must be enough.
    list->XaddListener (&second);
    list->XaddListener (&third);

    list->XaddProjectPresetData (1, "A", true);
    list->XaddProjectPresetData (2, "B", true);
    EXPECT_FALSE (list->XaddProjectPresetData (2, "C", true));

    // A reaches third, second and first. Second leaves during that call, so B reaches only third
    // and first. The refused C, a duplicate of ID 2, notifies nobody.
    EXPECT_EQ (heard, (juce::StringArray { "third", "second", "first", "third", "first" }));
}

TEST_F (XProjectPresetsTest, PresetElementsFromFilesAndHowTheyAreWrittenBack)
{
    auto list = loadList ("<PROJECT_PRESET_LIST DEF_ID=\"78100\" NAME=\"Presets\" LAST_ONLINE=\"1000\" LAST_OFFLINE=\"3\">"
                          "<PROJECT_PRESET DEF_ID=\"78101\" COMP_ID=\"1\" ID=\"3\" NAME=\"A &amp; B &lt;&quot;x&apos;&gt;\" NOMUTE=\"TRUE\"/>"
                          "<PROJECT_PRESET DEF_ID=\"78101\" COMP_ID=\"2\" NAME=\"No ID\"/>"
                          "<PROJECT_PRESET DEF_ID=\"78101\" COMP_ID=\"3\" ID=\"4\" NAME=\"Quiet\"/>"
                          "<COMPONENT DEF_ID=\"78101\" ID=\"9\" NAME=\"Not a preset element\"/>"
                          "</PROJECT_PRESET_LIST>");

    // Four elements go in and three children come out: the COMPONENT element is passed over
    // without failing the load, although its DEF_ID is that of a preset.
    ASSERT_EQ (list->children.size(), 3);
    auto* special = dynamic_cast<XProjectPreset*> (list->children[0]);
    auto* noID = dynamic_cast<XProjectPreset*> (list->children[1]);
    auto* quiet = dynamic_cast<XProjectPreset*> (list->children[2]);

    EXPECT_EQ (special->name, "A & B <\"x'>");
    EXPECT_EQ (list->XgetSlotName (3), special->name);
    // A missing ID is accepted and read as 200, whereas an ID written as 200 is refused further
    // down.
    EXPECT_EQ (noID->presetID, 200);
    EXPECT_FALSE (quiet->noMute);
    EXPECT_TRUE (special->noMute);

    EXPECT_EQ (list->XgetSlotName (4), "Quiet");
    EXPECT_EQ (list->lastOfflinePreset, 3);
    // The preset without an ID still takes a place in the options, and 200 + 1 gives it the same
    // option ID as the first entry.
    EXPECT_EQ (list->optionIDs, (juce::Array<int> { 201, 4, 201, 5 }));

    // An ID that cannot be read would be written back without the preset's ID and name (a
    // number beyond 16 bits must not wrap onto slot 4 either): the list is refused.
    for (const char* id : { "65540", "-1", "200" })
    {
        // 65540 - 65536 = 4, so a plain cut to 16 bits would turn the first of these into a valid
        // ID.
        clearLog();
        loadList ("<PROJECT_PRESET_LIST DEF_ID=\"78100\"><PROJECT_PRESET DEF_ID=\"78101\" ID=\"" + juce::String (id) + "\" NAME=\"Wrapped\"/>"
                  "</PROJECT_PRESET_LIST>", false);
        EXPECT_EQ (countLog ("XProjectPreset::XloadXMLAttribute: Invalid preset ID:" + juce::String (id) + " of preset Wrapped"), 1) << id;
    }


    // A preset without a valid ID is written with its component attributes only and cannot be removed.
    EXPECT_EQ (elementText (*noID), "\n<PROJECT_PRESET DEF_ID=\"78101\" COMP_ID=\"2\" DISPLAY_ORDER=\"1\">\n</PROJECT_PRESET>");
    // Removal goes by a valid preset ID, so this child stays in the list and the call leaves only
    // a log line.
    clearLog();
    list->XremoveChild (noID);
    EXPECT_EQ (list->children.size(), 3);
    EXPECT_EQ (countLog ("XProjectPresetContainer::XremoveChild: Invalid preset ID"), 1);

    // Written back and read again, every text comes back unchanged.
    auto text = elementText (*list);
    EXPECT_TRUE (text.startsWith ("\n<PROJECT_PRESET_LIST DEF_ID=\"78100\""));
    EXPECT_TRUE (text.contains (" NAME=\"A &amp; B &lt;&quot;x&apos;&gt;\" NOMUTE=\"TRUE\""));
    EXPECT_TRUE (text.contains (" LAST_ONLINE=\"1000\" LAST_OFFLINE=\"3\">"));
    // The preset without an ID lost its name in the first writing, and it loads again because its
    // ID is absent rather than invalid. Comparing both whole texts therefore shows that a second
    // pass changes nothing more.
    auto again = loadList (text);
    EXPECT_EQ (dynamic_cast<XProjectPreset*> (again->children[0])->name, special->name);
    EXPECT_EQ (elementText (*again), text);
}

TEST_F (XProjectPresetsTest, RemovingAPresetClearsItsSlotOrHandsItToAnotherOfTheSameID)
{
    auto list = loadList ("<PROJECT_PRESET_LIST DEF_ID=\"78100\">"
                          "<PROJECT_PRESET DEF_ID=\"78101\" COMP_ID=\"1\" ID=\"6\" NAME=\"First\"/>"
                          "<PROJECT_PRESET DEF_ID=\"78101\" COMP_ID=\"2\" ID=\"6\" NAME=\"Second\"/>"
                          "<PROJECT_PRESET DEF_ID=\"78101\" COMP_ID=\"3\" ID=\"8\" NAME=\"Eight\"/>"
                          "</PROJECT_PRESET_LIST>");

    // Loading accepts two presets with ID 6, which XaddProjectPresetData would refuse, and the
    // later one holds the slot.
    EXPECT_EQ (list->XgetSlotName (6), "Second");
    list->XremoveChild (list->children[1]);
    EXPECT_EQ (list->XgetSlotName (6), "First");
    // First is still at index 0 after Second has gone. With no other preset of ID 6 left the slot
    // becomes empty, and slot 8 is untouched.
    list->XremoveChild (list->children[0]);
    EXPECT_TRUE (list->XgetSlotName (6).isEmpty());
    EXPECT_EQ (list->XgetSlotName (8), "Eight");

    // A rename needs no slot update: the slot refers to the preset's name.
    list->XgetProjectPreset (8)->name = "Renamed";
    EXPECT_EQ (list->XgetSlotName (8), "Renamed");
}

TEST_F (XProjectPresetsTest, OnlyPresetsPasteIntoTheListAndClonesCopyEveryField)
{
    auto list = newList();
    EXPECT_TRUE (list->XallowComponentPaste (4));
    // The argument is a set of bits: 1 | 2 | 8 is 11, which lacks the bit 4 accepted above.
    EXPECT_FALSE (list->XallowComponentPaste (1 | 2 | 8));

    list->XaddProjectPresetData (12, "Twelve", false);
    auto copy = make<XProjectPreset> (78101);
    // Cloning fills an object the caller has already made, so the target must be of the preset
    // type; the schedule component below gets a log line instead.
    list->children[0]->XobjectClone (copy.get(), false);
    EXPECT_EQ (copy->presetID, 12);
    EXPECT_EQ (copy->name, "Twelve");
    EXPECT_FALSE (copy->noMute);

    clearLog();
    auto other = make<XProjectScheduleComponent> (78103);
    list->children[0]->XobjectClone (other.get(), false);
    EXPECT_EQ (countLog ("XProjectPreset::XobjectClone: Invalid object type!"), 1);
}
