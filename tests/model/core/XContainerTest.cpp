/*
 * Checks how a container keeps its children: component IDs, unique names, display orders, its own
 * fitted size, links, and the undo buffer that brings changes back. A test typically makes a
 * document through the factory, places modules with addModule, joins points with linkPoints, then
 * changes something and compares fields, the child list and log lines. Grouped undo tests open a
 * series with XpushUndoBufferStart and keep grouping set during the changes, so one undo takes the
 * series back. A module from XcreateObject is a raw pointer that the container owns once XaddChild
 * accepts it. Point indexes follow the fixture module: input 0 is fixed, channel inputs start at
 * 1, outputs at 0.
 */
#include "model/ModelFixtures.h"

#include "ids/XUniqueName.h"
#include "model/core/XEditingAttributes.h"
#include "model/dsp/XModulePreset.h"

#include <map>
#include <optional>

using namespace ModelFixtures;

// Adds nothing to ModelTest; the name groups these tests, and the fixture classes and definitions
// are set up afresh around each of them.
class XContainerTest : public ModelTest {};

// Follows three ways a child gets its ID: handed out in order, taken again after a removal, or set
// by the caller before the add. A caller's ID that is already in use is logged but does not keep
// the child out.
TEST_F (XContainerTest, ComponentIDsAreHandedOutReusedAndDuplicatesLogged)
{
    auto document = make<TestDocument> (documentID);
    auto* a = addModule (*document);
    auto* b = addModule (*document);
    addModule (*document);
    EXPECT_EQ (a->componentID, 1);
    EXPECT_EQ (b->componentID, 2);

    document->grouping = true; // keep the removed child's memory in the buffer out of the way
    document->XremoveChild (b);
    // IDs 1, 2 and 3 were given and 2 was freed, so the next child takes 2 and the one after it 4.
    EXPECT_EQ (addModule (*document)->componentID, 2) << "a removed child's ID is reused first";
    EXPECT_EQ (addModule (*document)->componentID, 4);

    auto fresh = make<TestDocument> (documentID);
    auto* seven = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, fresh.get(), nullptr));
    seven->componentID = 7;
    fresh->XaddChild (seven);
    // Only 7 is in use and no removal has freed an ID, so the next is 8; the unused numbers 1 to 6
    // are not filled in.
    EXPECT_EQ (addModule (*fresh)->componentID, 8);

    // Empties the log so that the counts below see only the add of the duplicate.
    clearLog();
    auto* dupA = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, fresh.get(), nullptr));
    dupA->componentID = 7;
    fresh->XaddChild (dupA);
    EXPECT_EQ (countLog ("XBaseContainer::XaddChild: duplicate child compID. Cannot add to ID list :7"), 1) << logLines().joinIntoString ("\n");
    // The two texts differ right after compID, a full stop in one and a space in the other, so
    // neither search matches the other's line.
    EXPECT_EQ (countLog ("XBaseContainer::XaddChild: duplicate child compID :7"), 1);
    // The lookup goes on answering with the first holder of 7, while the child list has three
    // entries: 7, 8 and the second 7.
    EXPECT_EQ (fresh->XgetChildComponent (7), seven);
    EXPECT_EQ (fresh->children.size(), 3);
}

// Clashes are settled against the document's registry while a child is added: the later one gets a
// number appended. A document with no registry takes names as they come.
TEST_F (XContainerTest, NamesAreUniqueOnlyWithARegistry)
{
    auto document = make<TestDocument> (documentID);
    ASSERT_NE (document->XgetNameRegistry(), nullptr);
    addModule (*document, "Gain");
    auto* second = addModule (*document, "Gain");
    EXPECT_EQ (second->name, "Gain-1");
    // Letter case is ignored when comparing but kept in the answer: gain clashes with Gain, and
    // Gain-1 is taken too, so the first free form is gain-2.
    EXPECT_EQ (document->XobtainAvailableName ("gain"), "gain-2");

    TestDocument plain; // built without the factory: no registry
    // With the factory bypassed, the object ID and the initialisation have to be supplied by hand.
    plain.objectID = documentID;
    plain.XobjectInitialize();
    addModule (plain, "Gain");
    EXPECT_EQ (addModule (plain, "Gain")->name, "Gain");
}

// A rename touches the component's name and the registry's entry, and must change both or neither.
// Property 1 is the name; refusals come as message boxes, which the fixture's boxes member
// records.
TEST_F (XContainerTest, RenameKeepsTheRegistryInStepAndAFailedRenameRegistersNothing)
{
    auto document = make<TestDocument> (documentID);
    auto* gain = addModule (*document, "Gain");
    addModule (*document, "Trim");
    auto* registry = document->XgetNameRegistry();

    // Its own name in another letter case is no other's: renamed, one entry stays registered.
    juce::var lower ("gain");
    EXPECT_TRUE (gain->XupdatePropertyAttributes (1, lower));
    EXPECT_EQ (gain->name, "gain");
    // Asked with a capital and answered from the entry for gain, because the registry's lookup
    // ignores letter case.
    EXPECT_TRUE (registry->XisNameUsed ("Gain"));
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_EQ (countLog ("XUniqueName::XaddName: Duplicate name"), 0);

    // Another's name, in any letter case, is refused.
    juce::var trim ("TRIM");
    EXPECT_FALSE (gain->XupdatePropertyAttributes (1, trim));
    // The list was still empty after the accepted rename, so this single box belongs to the
    // refused name.
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Name already used. Please select a different name.");
    EXPECT_EQ (boxes.requests[0].title, "Warning Detected.");
    EXPECT_EQ (gain->name, "gain");

    juce::var empty ("");
    EXPECT_FALSE (gain->XupdatePropertyAttributes (1, empty));
    EXPECT_EQ (boxes.requests.back().message, "Component name cannot be empty. Please Retry.");

    juce::var mix ("Mix");
    EXPECT_TRUE (gain->XupdatePropertyAttributes (1, mix));
    EXPECT_TRUE (registry->XisNameUsed ("Mix"));
    // The rename gives the old entry back, so another component could now be called Gain.
    EXPECT_FALSE (registry->XisNameUsed ("Gain"));

    // The old name is not registered (it was set without the container): the rename fails
    // and the new name must not stay registered.
    gain->XsetName ("Unregistered");
    // There is no entry Unregistered to exchange for Fresh. If Fresh stayed registered, it would
    // be blocked for others although no component bears it.
    EXPECT_FALSE (gain->XreplaceName ("Fresh"));
    EXPECT_FALSE (registry->XisNameUsed ("Fresh"));
    EXPECT_EQ (gain->name, "Unregistered");

    // Made without a parent, this module has no container whose registry could be asked, so the
    // rename returns false and logs one line.
    auto orphan = make<TestModule> (moduleID);
    EXPECT_FALSE (orphan->XreplaceName ("X"));
    EXPECT_EQ (countLog ("XNamedComponent::XreplaceName: Error container is null"), 1);
}

// Equal places keep their list order; places far apart (a file's) renumber as close ones do.
TEST_F (XContainerTest, DisplayOrdersAreRenumberedInTheirOrder)
{
    // Both sets rank alike: the last child goes first, then the first child, then the two equal
    // ones in list order, which gives 1, 2, 3 and 0. The second set has the same ranking with
    // values far larger than the number of children.
    const std::vector<int> placesOf[] = { { 4, 9, 9, 2 }, { 400000, 900000, 900000, 200000 } };

    for (const auto& places : placesOf)
    {
        SCOPED_TRACE (places[0]);
        TestDocument document;
        document.XobjectInitialize();

        for (auto place : places)
        {
            auto* module = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, &document, nullptr));
            // Set before the add, so the child comes in with this order instead of the next free
            // one.
            module->displayOrder = place;
            document.XaddChild (module);
        }

        document.XreArrangeChildDisplayOrder();
        EXPECT_EQ (document.children[0]->displayOrder, 1);
        EXPECT_EQ (document.children[1]->displayOrder, 2);
        EXPECT_EQ (document.children[2]->displayOrder, 3);
        EXPECT_EQ (document.children[3]->displayOrder, 0);
        // Renumbering leaves 3 as the highest order, and the next child must continue from there;
        // a counter still at the old highest of 9 would give 10.
        EXPECT_EQ (addModule (document)->displayOrder, 4);
    }
}

// A child given another ID after it was added is still taken out of the lookup when removed.
TEST_F (XContainerTest, ARemovedChildLeavesTheLookupEvenAfterItsIDChanged)
{
    TestDocument document;
    document.XobjectInitialize();
    auto* first = addModule (document);
    auto* second = addModule (document);
    const auto firstID = first->componentID;
    // The lookup was filled under the old ID. A removal that searched for 900 would leave the old
    // entry pointing at a child that is no longer in the list.
    first->componentID = 900;

    document.XremoveChild (first);
    EXPECT_EQ (document.XgetChildComponent (firstID), nullptr);
    EXPECT_EQ (document.XgetChildComponent (second->componentID), second);
    // The removal itself closes the gap at order 0; no separate call to renumber is needed.
    EXPECT_EQ (second->displayOrder, 0);
}

TEST_F (XContainerTest, AChildWithoutAPlaceStaysOutOfTheNumbering)
{
    TestDocument document;
    document.XobjectInitialize();

    for (int i = 0; i < 3; ++i)
        addModule (document);

    // The negative order takes no part in the ranking: 0 and 7 become 0 and 1, and -1 plus the
    // count of three children gives 2, which puts that child last.
    document.children[1]->displayOrder = -1;
    document.children[2]->displayOrder = 7;
    document.XreArrangeChildDisplayOrder();
    EXPECT_EQ (document.children[0]->displayOrder, 0);
    EXPECT_EQ (document.children[1]->displayOrder, 2);   // -1 moved up by the count
    EXPECT_EQ (document.children[2]->displayOrder, 1);
}

TEST_F (XContainerTest, ChildrenInDisplayOrderStopAtTheFirstOrderNoChildHolds)
{
    TestDocument document;
    document.XobjectInitialize();
    // The walk asks for orders 0, 1, 2 and so on, and ends at the first number without a holder.
    // Here 3 is missing, so the child at 5 is left out, and of the two children at 1 only the
    // first in the list appears.
    const int orders[] = { 2, 0, 1, 1, 5 };

    for (auto order : orders)
    {
        auto* module = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, &document, nullptr));
        module->displayOrder = order;
        document.XaddChild (module);
    }

    auto ordered = document.XgetChildrenInDisplayOrder();
    ASSERT_EQ (ordered.size(), 3);
    EXPECT_EQ (ordered[0], document.children[1]);
    EXPECT_EQ (ordered[1], document.children[2]);   // the first child of order 1
    EXPECT_EQ (ordered[2], document.children[0]);

    // With no child at order 0 the walk ends at once and the result is empty.
    TestDocument empty;
    empty.XobjectInitialize();
    EXPECT_TRUE (empty.XgetChildrenInDisplayOrder().isEmpty());
}

// The expected size is the furthest right edge plus 300 and the furthest bottom edge plus 200,
// with 700 as the least in either direction.
TEST_F (XContainerTest, DocumentSizeFollowsItsChildren)
{
    auto document = make<TestDocument> (documentID);
    auto* small = addModule (*document);
    small->x = 100; small->y = 50; small->width = 200; small->height = 100;
    // The fields were written directly after the add, so the fit has to be asked for. Right edge
    // 300 and bottom edge 150 give 600 and 350, both raised to 700.
    document->XresizeDocumentContainerBasedOnChild();
    EXPECT_EQ (document->containerWidth, 700);
    EXPECT_EQ (document->containerHeight, 700);

    auto* large = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, document.get(), nullptr));
    large->x = 900; large->width = 100; large->y = 700; large->height = 100;
    document->XaddChild (large);
    // The new child decides both: 900 + 100 + 300 = 1300 and 700 + 100 + 200 = 1000.
    EXPECT_EQ (document->containerWidth, 1300);
    EXPECT_EQ (document->containerHeight, 1000);

    // The child that set the size may be the one that goes, so a removal has to look at the
    // remaining children again; small alone gives 700.
    document->XremoveChild (large);
    EXPECT_EQ (document->containerWidth, 700);
}

TEST_F (XContainerTest, DocumentSizeAfterEachAddMoveAndUndoIsTheFitOfAllChildren)
{
    // Adding widens the size by the new child alone; a move in between must not be missed.
    auto document = make<TestDocument> (documentID);
    // Works out the expected size from the whole child list after every step, so an edge the
    // container might remember from an earlier add shows up as a difference once it is stale.
    const auto expectFitted = [&document] (const char* step)
    {
        int right = 0, bottom = 0;

        for (auto* child : document->children)
            if (auto* sizable = dynamic_cast<XSizableComponent*> (child))
                right = juce::jmax (right, sizable->x + sizable->width), bottom = juce::jmax (bottom, sizable->y + sizable->height);

        EXPECT_EQ (document->containerWidth, juce::jmax (right + 300, 700)) << step;
        EXPECT_EQ (document->containerHeight, juce::jmax (bottom + 200, 700)) << step;
    };

    // The later places move one edge at a time: the third takes the bottom edge to 1960 while the
    // right edge stays at 1600, the fourth changes neither, and the fifth reaches 1590 across,
    // short of 1600, but 1970 down.
    const std::pair<int, int> places[] = { { 0, 0 }, { 1500, 200 }, { 300, 1900 }, { 20, 40 }, { 1490, 1910 } };
    juce::Array<TestModule*> modules;

    for (auto [x, y] : places)
    {
        auto* module = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, document.get(), nullptr));
        module->x = x; module->y = y; module->width = 100; module->height = 60;
        document->XaddChild (module);
        modules.add (module);
        expectFitted ("add");
    }

    // The furthest child moves in by a property edit; the next add fits the size to all again.
    document->XpushUndoBufferStart();
    document->XpushUndoBuffer (C_undoModified, modules[1]);
    juce::var left (100);
    // Property 3 is x. With this box moved from 1500 to 100, the furthest right edge among the
    // placed boxes is the fifth one's 1590, so a fit that still counted 1600 would come out 10 too
    // wide.
    ASSERT_TRUE (modules[1]->XupdatePropertyAttributes (3, left));
    addModule (*document);
    expectFitted ("move, then add");

    document->XperformUndoAction();   // the added module goes
    document->XperformUndoAction();   // the module moves back
    EXPECT_EQ (modules[1]->x, 1500);
    // The undo put a right edge of 1600 back without any add, so the fit made here must take in
    // the returned place as well as the new child.
    addModule (*document);
    expectFitted ("undone move, then add");
}

TEST_F (XContainerTest, APositionNearTheIntegerLimitIsMovedBackWithALogLine)
{
    // For the first component X plus WIDTH, 2147483600 + 100, is more than a 32-bit int holds, so
    // its right edge cannot be computed from the values as given. The second has a far negative X
    // and a negative WIDTH.
    const auto element = juce::parseXML ("<SCHEMATIC><COMPONENT DEF_ID=\"1\" COMP_ID=\"1\" X=\"2147483600\" Y=\"2147483000\" WIDTH=\"100\" HEIGHT=\"90\"/>"
                                         "<COMPONENT DEF_ID=\"1\" COMP_ID=\"2\" X=\"-2147483600\" WIDTH=\"-2147483600\"/></SCHEMATIC>");
    auto document = make<TestDocument> (documentID);
    clearLog();
    ASSERT_TRUE (document->XloadXML (element.get()));
    ASSERT_EQ (document->children.size(), 2);

    const auto* far = dynamic_cast<TestModule*> (document->children[0]);
    // The largest extent is 16777216, and a box must leave room for its own size and the
    // document's margin: 16777216 - 300 - 100 = 16776816 across and 16777216 - 200 - 90 = 16776926
    // down. The document then measures exactly the largest extent both ways.
    EXPECT_EQ (far->x, XDocumentContainer::C_largestExtent - 300 - 100);
    EXPECT_EQ (far->y, XDocumentContainer::C_largestExtent - 200 - 90);
    EXPECT_EQ (document->containerWidth, XDocumentContainer::C_largestExtent);
    EXPECT_EQ (document->containerHeight, XDocumentContainer::C_largestExtent);
    EXPECT_EQ (countLog ("position of component ID 1 out of range, moved to X=16776816 Y=16776926"), 1) << logLines().joinIntoString ("\n");

    // Far to the left is no overflow and stays where it is; a negative size is none.
    EXPECT_EQ (dynamic_cast<TestModule*> (document->children[1])->x, -2147483600);
    EXPECT_EQ (dynamic_cast<TestModule*> (document->children[1])->width, 0);
    EXPECT_EQ (countLog ("size of component ID 2 out of range (-2147483600 x 0), brought within 0..16777216"), 1);
    // One line for the first component's position and one for the second's size; a third would
    // mean that the far left place was reported too.
    EXPECT_EQ (countLog ("out of range"), 2);
}

TEST_F (XContainerTest, PropertyRulesSnapAndClampPositions)
{
    auto document = make<TestDocument> (documentID);
    auto* module = addModule (*document);
    module->width = 30;
    // Written straight into the field after the add, which would otherwise fit the size again. A
    // box 30 wide in a width of 100 can start at 70 at most.
    document->containerWidth = 100;

    struct Case { int typed; bool accepted; int x; };
    // The rows fit a value cut to whole tens, checked against 0 to 100 and then held so that the
    // box ends inside. 37 gives 30; 95 gives 90, held to 70; 109 gives 100, still in range and
    // held to 70; 110 is refused. Below zero, -5 is cut to 0 and accepted, while -15 becomes -10
    // and is refused.
    const Case cases[] = { { 37, true, 30 }, { 95, true, 70 }, { 109, true, 70 }, { 110, false, 70 }, { -5, true, 0 }, { -15, false, 0 } };

    // The rows share one module, so a refused value expects the x of the row before it: 110 leaves
    // 70 and -15 leaves 0. Changing the order of the rows changes what they must expect.
    for (auto& c : cases)
    {
        juce::var value (c.typed);
        EXPECT_EQ (module->XupdatePropertyAttributes (3, value), c.accepted) << c.typed;
        EXPECT_EQ (module->x, c.x) << c.typed;
    }

    // The word DEFAULT is not stored; property 8 replaces it with an actual colour name.
    juce::var defaultColour ("DEFAULT");
    EXPECT_TRUE (module->XupdatePropertyAttributes (8, defaultColour));
    EXPECT_EQ (module->borderColourName, "darkslategrey");
}

// Links go when either of their ends goes, so bringing B back must also restore three links: two
// that end in it and one that starts from it.
TEST_F (XContainerTest, UndoOfAGroupedDeleteRestoresTheComponentWithEveryLink)
{
    auto document = make<TestDocument> (documentID);
    auto* a = addModule (*document, "A", 2);
    auto* b = addModule (*document, "B", 2);
    auto* c = addModule (*document, "C", 2);
    ASSERT_NE (linkPoints (a, 0, b, 1), nullptr);
    ASSERT_NE (linkPoints (b, 1, c, 2), nullptr);
    ASSERT_NE (linkPoints (a, 1, b, 2), nullptr);
    const auto bID = b->componentID;

    // The editor deletes B as one step.
    document->XpushUndoBufferStart();
    // While grouping is set, the removal of B and of its links join the series opened above.
    // Without it they would be separate steps and one undo would bring back B without its links.
    document->grouping = true;
    document->XremoveChild (b);
    document->grouping = false;

    EXPECT_EQ (document->children.size(), 2);
    // The neighbours must not go on holding links whose other end has left the document.
    EXPECT_TRUE (a->outputPoints[0]->outputLinks.isEmpty());
    EXPECT_EQ (c->inputPoints[2]->inputLink, nullptr);

    document->XperformUndoAction();

    auto* restored = dynamic_cast<TestModule*> (document->XgetChildComponent (bID));
    // The very same object returns, not a copy, so pointers to B taken before the delete can be
    // used again below.
    ASSERT_EQ (restored, b);
    EXPECT_EQ (restored->name, "B");
    ASSERT_EQ (a->outputPoints[0]->outputLinks.size(), 1);
    // The output's list and the input's pointer are stored separately, so both are compared to
    // show that they name the same link.
    EXPECT_EQ (b->inputPoints[1]->inputLink, a->outputPoints[0]->outputLinks[0]);
    EXPECT_EQ (b->inputPoints[2]->inputLink, a->outputPoints[1]->outputLinks[0]);
    ASSERT_EQ (b->outputPoints[1]->outputLinks.size(), 1);
    EXPECT_EQ (c->inputPoints[2]->inputLink, b->outputPoints[1]->outputLinks[0]);
    // Back among the children, the component must no longer carry its undo mark.
    EXPECT_FALSE (b->undoHold);
}

// Without grouping each change is a step of its own and undo runs backwards. The component returns
// first because it was recorded after its link, and a link needs both ends in place before it can
// be joined again.
TEST_F (XContainerTest, UngroupedRemovalUndoesComponentFirstThenLinksOneByOne)
{
    auto document = make<TestDocument> (documentID);
    auto* a = addModule (*document, "A");
    auto* b = addModule (*document, "B");
    linkPoints (a, 0, b, 1);

    document->XremoveChild (b);
    document->XperformUndoAction();
    EXPECT_EQ (document->children.size(), 2) << "the component is back";
    EXPECT_TRUE (a->outputPoints[0]->outputLinks.isEmpty()) << "its link is not yet";

    document->XperformUndoAction();
    ASSERT_EQ (a->outputPoints[0]->outputLinks.size(), 1);
    EXPECT_EQ (b->inputPoints[1]->inputLink, a->outputPoints[0]->outputLinks[0]);

    document->XperformUndoAction(); // the link's creation
    EXPECT_TRUE (a->outputPoints[0]->outputLinks.isEmpty());
    EXPECT_EQ (b->inputPoints[1]->inputLink, nullptr);
}

TEST_F (XContainerTest, SnapshotsOfASeriesAndUndoOfAnAddition)
{
    auto document = make<TestDocument> (documentID);
    auto* a = addModule (*document, "A");
    a->x = 10;
    // Drops the step of the addition, so that the count below covers the two moves alone.
    document->XclearUndoBuffer();

    for (int move = 0; move < 2; ++move)
    {
        document->XpushUndoBufferStart();
        document->grouping = true;
        // The snapshot has to come before the change, because the direct write to x further down
        // records nothing.
        document->XpushUndoBuffer (C_undoModified, a);
        document->XpushUndoBuffer (C_undoModified, a); // the same series: one snapshot
        document->grouping = false;
        a->x += 100;
    }

    // Two series of two entries each: the start and one snapshot of the module.
    EXPECT_EQ (document->XgetUndoBuffer().size(), 4u);
    document->XperformUndoAction();
    // x went from 10 to 110 to 210, and each undo takes back one move.
    EXPECT_EQ (a->x, 110);
    document->XperformUndoAction();
    EXPECT_EQ (a->x, 10);

    auto* added = addModule (*document, "Added");
    juce::ignoreUnused (added);
    EXPECT_EQ (document->children.size(), 2);
    // The add recorded itself although no series was opened, so a single undo takes the child out
    // again.
    document->XperformUndoAction();
    EXPECT_EQ (document->children.size(), 1);
    EXPECT_EQ (document->children[0]->displayOrder, 0);
}

// Undoing a group of additions (a paste) announces each added child as removed; by the first
// announcement the child list already lacks all of them (removing them one by one searched and
// shifted the whole list for each), and the children that stay keep their order.
TEST_F (XContainerTest, UndoingAGroupOfAdditionsTakesThemOutOfTheChildListInOnePass)
{
    auto document = make<TestDocument> (documentID);
    juce::Array<XBaseObject*> staying;

    for (const auto* name : { "A", "B", "C" })
        staying.add (addModule (*document, name));

    // Forgets how the first three were added, so that the undo below can only meet the five pasted
    // ones.
    document->XclearUndoBuffer();
    document->XpushUndoBufferStart();
    document->grouping = true;

    for (int i = 0; i < 5; ++i)
        addModule (*document, "Pasted");

    document->grouping = false;
    ASSERT_EQ (document->children.size(), 8);

    // Notes at each announcement how many children the list has, or -1 when the announced child is
    // still in it.
    struct Sizes : XContainerListener
    {
        explicit Sizes (XBaseContainer& c) : container (c) {}
        void XchildAddedHandler (XBaseObject*) override {}
        void XchildRemovedHandler (XBaseObject* child) override { seen.add (container.children.contains (child) ? -1 : container.children.size()); }
        void XcontainerSizeChangedHandler (int, int) override {}
        XBaseContainer& container;
        juce::Array<int> seen;
    } sizes (*document);

    document->XaddContainerRemovalListener (&sizes);
    document->XperformUndoAction();
    // The listener is a local declared after the document and so is destroyed before it; its
    // registration must not outlive it.
    document->XremoveContainerRemovalListener (&sizes);

    // Taken out one at a time, the children would leave counts of 7, 6, 5, 4 and 3. Five times 3
    // means that the list was cut before the first announcement.
    EXPECT_EQ (sizes.seen, juce::Array<int> ({ 3, 3, 3, 3, 3 }));
    EXPECT_EQ (document->children, staying);

    for (int i = 0; i < document->children.size(); ++i)
    {
        // Display orders and the ID lookup are kept beside the list, so cutting the list in one
        // pass must bring both into step with it.
        EXPECT_EQ (document->children[i]->displayOrder, i);
        EXPECT_EQ (document->XgetChildComponent (document->children[i]->componentID), document->children[i]);
    }
}

TEST_F (XContainerTest, ClearingAnUndoableContainerFreesEverything)
{
    auto document = make<TestDocument> (documentID);

    for (int i = 0; i < 5; ++i)
        addModule (*document, "M", 2);

    linkPoints (dynamic_cast<TestModule*> (document->children[0]), 0, dynamic_cast<TestModule*> (document->children[1]), 1);

    // Unbounded buffer: many removals and re-additions stay undoable and are freed with it.
    for (int round = 0; round < 50; ++round)
    {
        auto* m = addModule (*document, "Temp");
        // The removed module can still come back through an undo, so it cannot be deleted here;
        // each round leaves one more for the buffer to look after.
        document->XremoveChild (m);
    }

    // Both groups have to go: the children still listed and those kept for undo. Entries left in
    // the buffer would refer to components the container no longer has.
    document->XclearContainer();
    EXPECT_TRUE (document->children.isEmpty());
    EXPECT_TRUE (document->XgetUndoBuffer().empty());
}

// A link and a label typed by the user belong to a channel, so they have to stay with it while the
// number of points grows or shrinks.
TEST_F (XContainerTest, ChannelCountChangesKeepLinksOnTheirPoints)
{
    auto document = make<TestDocument> (documentID);
    auto* source = addModule (*document, "S", 3);
    auto* module = addModule (*document, "M", 2);
    // One fixed input plus one for each channel gives 1 + 2 = 3. The fixed one comes first, which
    // puts channel 1 at index 1.
    ASSERT_EQ (module->inputCount, 3);
    EXPECT_EQ (module->inputPoints[1]->baseLabel, "In 1");

    auto* first = linkPoints (source, 0, module, 1);
    auto* second = linkPoints (source, 1, module, 2);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    module->inputPoints[2]->label = "Vocal";

    juce::var three (3);
    // Property 10 is the number of input channels. The new point joins at the end as In 3, so
    // indexes 1 and 2 still stand for the same channels and must hold the same link objects.
    ASSERT_TRUE (module->XupdatePropertyAttributes (10, three));
    ASSERT_EQ (module->inputCount, 4);
    EXPECT_EQ (module->inputPoints[1]->inputLink, first);
    EXPECT_EQ (module->inputPoints[2]->inputLink, second);
    EXPECT_EQ (module->inputPoints[2]->label, "Vocal");
    EXPECT_EQ (module->inputPoints[3]->baseLabel, "In 3");
    EXPECT_EQ (module->inputOffset, 1);

    juce::var one (1);
    // Down to one channel, only the fixed input and index 1 remain. The link into index 2 has lost
    // its point, so it must disappear from its source's output too, not just from this module.
    ASSERT_TRUE (module->XupdatePropertyAttributes (10, one));
    EXPECT_EQ (module->inputCount, 2);
    EXPECT_EQ (module->inputPoints[1]->inputLink, first);
    EXPECT_EQ (module->inputPoints[1]->baseLabel, "In") << "one channel: no number";
    EXPECT_EQ (source->outputPoints[1]->outputLinks.size(), 0) << "the link of the removed point went with it";
}

// Fewer output channels as a step of the document: the undo gives the module its channels back
// with the links that started at the channels it had dropped.
TEST_F (XContainerTest, FewerChannelsUndoneGiveBackTheLinksOfTheDroppedPoints)
{
    auto document = make<TestDocument> (documentID);
    auto* source = addModule (*document, "S", 3);
    auto* sink = addModule (*document, "M", 3);
    ASSERT_EQ (source->outputCount, 3);
    auto* kept = linkPoints (source, 0, sink, 1);
    auto* dropped = linkPoints (source, 2, sink, 3);
    ASSERT_TRUE (kept != nullptr && dropped != nullptr);

    document->XpushUndoBufferStart();
    document->grouping = true;
    // The snapshot with three outputs goes in before the edit, and in the same series as the link
    // that the edit removes, so that one undo can restore the points and then have an output 2 for
    // the link to start from.
    document->XpushUndoBuffer (C_undoModified, source);
    juce::var one (1);
    // Property 11 is the number of output channels. Going from 3 to 1 takes away outputs 1 and 2,
    // and with them the link that ends in input 3 of the sink.
    ASSERT_TRUE (source->XupdatePropertyAttributes (11, one));
    document->grouping = false;
    ASSERT_EQ (source->outputCount, 1);
    EXPECT_EQ (sink->inputPoints[3]->inputLink, nullptr);

    document->XperformUndoAction();
    ASSERT_EQ (source->outputCount, 3);
    // The link of the surviving output is expected to be the same object. The dropped one is
    // compared through its two ends instead, which only asks that output 2 and input 3 are joined
    // again.
    EXPECT_EQ (sink->inputPoints[1]->inputLink, kept);
    ASSERT_EQ (source->outputPoints[2]->outputLinks.size(), 1) << "the dropped channel's link is gone";
    EXPECT_EQ (sink->inputPoints[3]->inputLink, source->outputPoints[2]->outputLinks[0]);
}

// A refusal must come before anything is altered, so the channel count, the number of points and
// the link are compared after each refused value.
TEST_F (XContainerTest, ChannelCountsBeyondWhatAFileCarriesAreRefused)
{
    auto document = make<TestDocument> (documentID);
    auto* source = addModule (*document, "S", 1);
    auto* module = addModule (*document, "M", 2);
    auto* link = linkPoints (source, 0, module, 2);
    ASSERT_NE (link, nullptr);
    const auto inputs = module->inputPoints.size();

    // 300 channels and the fixed input would make 301 points, more than the 256 allowed; -1 is
    // below any possible count.
    for (const int refused : { 300, -1 })
    {
        juce::var count (refused);
        EXPECT_FALSE (module->XupdatePropertyAttributes (10, count)) << refused;
        EXPECT_EQ (module->inputChannelCount, 2) << refused;
        EXPECT_EQ (module->inputPoints.size(), inputs) << refused;
        EXPECT_EQ (module->inputPoints[2]->inputLink, link) << refused;
    }

    EXPECT_EQ (countLog ("XModuleConnectivityComponent::XupdatePropertyAttributes: 300 channels need more than 256 points"), 1);

    // The largest count whose points still fit is accepted, and every point survives a save.
    juce::var fits (255);
    ASSERT_TRUE (module->XupdatePropertyAttributes (10, fits));
    // 255 channels and the one fixed input make exactly 256, the highest number that is accepted.
    EXPECT_EQ (module->inputPoints.size(), 256);
    // Saves the whole document and reads it into a new one, since the link can only be joined
    // again when both modules are present. The children come back in their order, so index 1 is
    // the large module.
    const auto reloaded = writeAndReload<TestDocument> (*document, documentID);
    ASSERT_NE (reloaded, nullptr);
    ASSERT_EQ (reloaded->children.size(), 2);
    auto* copy = dynamic_cast<XConnectivityComponent*> (reloaded->children[1]);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->inputPoints.size(), 256);
    EXPECT_NE (copy->inputPoints[2]->inputLink, nullptr);
}

// The cards' points lie one after another, so removing a card moves those of later cards to lower
// indexes. Labels and links must follow their own slot and not the index they used to have.
TEST_F (XContainerTest, RemovingACardDoesNotHandItsLinksToTheNextCard)
{
    auto project = make<TestProject> (projectID);
    auto* feeder = dynamic_cast<TestDevice*> (XBaseObject::XcreateObject (deviceID, project.get(), nullptr));
    feeder->XreConstructIOPointsFromDefinition();
    project->XaddChild (feeder);

    auto* device = dynamic_cast<TestDevice*> (XBaseObject::XcreateObject (deviceID, project.get(), nullptr));
    device->slotCardNames[0] = device->slotCardNames[1] = "ANALOG_8IN";
    // Card objects have to be made from the slot names first, because the points are then built
    // from the cards.
    device->xreGenerateIOOptionCardObject();
    device->XreConstructIOPointsFromDefinition();
    project->XaddChild (device);
    // The master card gives 4 inputs and each slot card 8, so 4 + 8 + 8 = 20. The first slot card
    // starts at index 4 and the second at 12.
    ASSERT_EQ (device->inputCount, 20);

    device->inputPoints[4]->label = "Slot 1 first";
    device->inputPoints[12]->label = "Slot 2 first";
    // The feeder has no slot cards, just the two outputs of its master card, which is enough for
    // one link into each slot.
    auto* toSlot1 = feeder->outputPoints[0]->XcreateNewOutputLink (feeder->componentID, 0, device->componentID, 4);
    auto* toSlot2 = feeder->outputPoints[1]->XcreateNewOutputLink (feeder->componentID, 1, device->componentID, 12);
    ASSERT_TRUE (toSlot1 != nullptr && toSlot2 != nullptr);

    juce::var none ("None");
    // Property 114 sets the card of the first slot, and None takes it out, which leaves 4 + 8 = 12
    // inputs.
    ASSERT_TRUE (device->XupdatePropertyAttributes (114, none));
    EXPECT_EQ (device->slotChanges.joinIntoString (","), "1:9999999:0");
    ASSERT_EQ (device->inputCount, 12);

    EXPECT_EQ (device->inputPoints[4]->label, "Slot 2 first") << "slot 2 keeps its own points";
    EXPECT_EQ (device->inputPoints[4]->inputLink, toSlot2);
    // The link object stays the same, but its stored index has to change from 12 to 4. Left at 12
    // it would point past the last input, which is now 11.
    EXPECT_EQ (toSlot2->destinationIndex, 4);
    EXPECT_EQ (device->inputPoints[4]->cardSlot, 2);
    EXPECT_TRUE (feeder->outputPoints[0]->outputLinks.isEmpty()) << "the removed card's link is gone";

    for (int i = 0; i < device->inputCount; ++i)
        EXPECT_NE (device->inputPoints[i]->label, "Slot 1 first");
}

TEST_F (XContainerTest, SlotChecksAndMasterCardLimits)
{
    auto device = make<TestDevice> (deviceID);
    device->slotCardNames[0] = "ANALOG_8IN";
    device->xreGenerateIOOptionCardObject();
    device->XreConstructIOPointsFromDefinition();

    juce::String reason;
    juce::String eightIn ("8 Analog In");
    device->slotCardNames[1] = "ANALOG_8IN";
    device->xreGenerateIOOptionCardObject();
    // The two filled slots already use 8 + 8 of the 16 analog inputs in the device's definition,
    // so a third such card would make 24.
    EXPECT_FALSE (device->XvalidateCardSlotChange (2, eightIn, reason)) << "8 + 8 + 8 exceeds 16";
    EXPECT_EQ (reason, "The number of analog input channels is limited to a maximum of 16.");
    // Without the replaced card the sum is 8 + 8 = 16, which is just allowed. That this passes
    // also shows that the master card's own 4 inputs are not counted towards the limit.
    EXPECT_TRUE (device->XvalidateCardSlotChange (0, eightIn, reason)) << "replacing a card is counted without it";

    juce::String fourOut ("4 Analog Out");
    // An output card adds no inputs, so it is accepted although the analog inputs are used up.
    EXPECT_TRUE (device->XvalidateCardSlotChange (2, fourOut, reason));

    int inputs[12] {}, inOuts[12] {}, outputs[12] {};
    inputs[0] = 2;
    // Takes twelve counts for each direction, here all zero but two inputs in the first place. The
    // custom card replaces the fixed master's 4 inputs, so the device has 2 + 8 + 8 = 18.
    device->XsetCustomMasterCardConfig (inputs, inOuts, outputs);
    ASSERT_NE (device->masterCard, nullptr);
    EXPECT_TRUE (device->masterCard->XisConfigurable());
    EXPECT_EQ (device->inputCount, 2 + 16);

    juce::var tooMany (256 - 16 + 2);
    EXPECT_FALSE (device->XupdatePropertyAttributes (101, tooMany));
    EXPECT_EQ (boxes.requests.back().message, "Component number of input points has exceed the maximum of :256");
    juce::var fits (256 - 16 + 1);
    EXPECT_TRUE (device->XupdatePropertyAttributes (101, fits));
}

TEST_F (XContainerTest, ACloneIntoAContainerWhoseIDsAreTakenGetsFreeIDsAndKeepsItsLinks)
{
    auto source = make<TestDocument> (documentID);
    auto* a = addModule (*source, "A");
    auto* b = addModule (*source, "B");
    ASSERT_NE (linkPoints (a, 0, b, 0), nullptr);
    ASSERT_EQ (a->componentID, 1);
    ASSERT_EQ (b->componentID, 2);

    // The target holds 2 but not 1: the copy of A keeps 1, the copy of B moves.
    auto target = make<TestDocument> (documentID);
    auto* gone = addModule (*target, "Gone");
    auto* kept = addModule (*target, "Kept");
    // Set so that the removal does not keep ID 1 occupied; the copy of A needs to find it free.
    target->grouping = true;
    target->XremoveChild (gone);
    ASSERT_EQ (target->XgetChildComponent (2), kept);

    clearLog();
    source->XcontainerClone (target.get());
    ASSERT_EQ (target->children.size(), 3);
    EXPECT_EQ (countLog ("duplicate child compID"), 0) << logLines().joinIntoString ("\n");

    // The copies are appended behind Kept in the order of the source, so A's copy is child 1 and
    // B's is child 2.
    auto* copyA = dynamic_cast<TestModule*> (target->children[1]);
    auto* copyB = dynamic_cast<TestModule*> (target->children[2]);
    ASSERT_TRUE (copyA != nullptr && copyB != nullptr);
    EXPECT_EQ (copyA->componentID, 1);
    // Which new ID the copy gets is left open; it must differ from Kept's and the lookup must find
    // the copy under it.
    EXPECT_NE (copyB->componentID, 2);
    EXPECT_EQ (target->XgetChildComponent (copyB->componentID), copyB);
    EXPECT_EQ (target->XgetChildComponent (2), kept);

    // The copied link joins the two copies, not the child that held the ID before.
    auto* link = dynamic_cast<XLink*> (copyB->inputPoints[0]->inputLink);
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->sourceComponent, copyA);
    // A link names its target by component ID. If the copied link kept the 2 from the source, it
    // would lead to Kept, so it has to receive the new ID of B's copy.
    EXPECT_EQ (link->destinationComponentID, copyB->componentID);
    EXPECT_EQ (kept->inputPoints[0]->inputLink, nullptr);

    // Into an empty container every copy keeps its ID.
    auto empty = make<TestDocument> (documentID);
    source->XcontainerClone (empty.get());
    ASSERT_EQ (empty->children.size(), 2);
    EXPECT_EQ (empty->children[0]->componentID, 1);
    EXPECT_EQ (empty->children[1]->componentID, 2);
}

TEST_F (XContainerTest, AChildTheContainerDoesNotTakeIsRefusedAndStaysTheCallersToFree)
{
    auto document = make<TestDocument> (documentID);

    struct Case { const char* name; std::function<XBaseObject* ()> make; const char* log; };
    // The rows share one document and their order matters: the last one fills the ID lookup, which
    // is emptied again only after the loop.
    const Case cases[] = {
        { "null", [] { return nullptr; }, "XBaseContainer::XaddChild: trying to add null child" },
        { "a view in a model container", []
          {
              auto* view = new XComponent();
              // The object is built directly, so its object ID is set by hand; the refusal is
              // logged with this number.
              view->objectID = 500000;
              return view;
          }, "XBaseContainer::XaddChild: Object ID not allowed in this container:500000" },
        { "no component ID left", [&]
          {
              // Every ID is taken by the time the child arrives.
              for (int id = 1; id < 65535; ++id)
                  document->usedIDs.set ((juce::int16) id, document.get());

              // IDs are narrowed to 16 bits, so the loop's values from 32768 to 65534 take up the
              // negative IDs -32768 to -2.
              return XBaseObject::XcreateObject (moduleID, document.get(), nullptr);
          }, "XBaseContainer::XaddChild: No free component ID left. Child not added" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearLog();
        // Keeps the refused child and frees it at the end of the turn. If the container took it as
        // well, it would be deleted twice. In the first row it holds nothing.
        std::unique_ptr<XBaseObject> child (c.make());

        // Read after the child was made, so that only XaddChild can be the cause of a difference.
        const auto before = document->children.size();
        const auto undoBefore = document->XgetUndoBuffer().size();
        EXPECT_FALSE (document->XaddChild (child.get()));
        EXPECT_EQ (document->children.size(), before);
        EXPECT_EQ (document->XgetUndoBuffer().size(), undoBefore);
        EXPECT_EQ (countLog (c.log), 1) << logLines().joinIntoString ("\n");
    }

    // A child that was taken is the container's.
    document->usedIDs.clear();
    auto* module = XBaseObject::XcreateObject (moduleID, document.get(), nullptr);
    EXPECT_TRUE (document->XaddChild (module));
    // With the lookup emptied after the loop, numbering starts again from 1.
    EXPECT_EQ (module->componentID, 1);
}

TEST_F (XContainerTest, AFileWhoseChildTheContainerRefusesDoesNotLoadAndLeaksNothing)
{
    // The second child needs an ID when none is left.
    auto xml = juce::parseXML ("<SCHEMATIC><COMPONENT DEF_ID=\"1\" COMP_ID=\"1\"/><COMPONENT DEF_ID=\"1\" COMP_ID=\"0\"/></SCHEMATIC>");
    auto document = make<TestDocument> (documentID);

    for (int id = 1; id < 65535; ++id)
        document->usedIDs.set ((juce::int16) id, document.get());

    // Leaves exactly the ID that the first child brings with it, so that child gets in and the
    // shortage is met by the second one.
    document->usedIDs.remove ((juce::int16) 1);
    clearLog();
    EXPECT_FALSE (document->XloadXML (xml.get()));
    // The failed load does not take back the child it had already added.
    EXPECT_EQ (document->children.size(), 1);
}

// Boxes deleted together come back where they were in the stacking order, with their links,
// whatever their places: removed one by one (each renumbering the rest) or in batches (the rest
// renumbered once when a batch ends, the removed keeping the orders from before it).
TEST_F (XContainerTest, UndoOfAMultiBoxDeleteRestoresTheStackingOrder)
{
    // Lists the names in display order. The walk ends at the first order without a holder, so a
    // hole in the numbering shortens the text and fails the comparison just as a wrong order does.
    const auto stacking = [] (XBaseContainer& container)
    {
        juce::StringArray names;

        for (auto* child : container.XgetChildrenInDisplayOrder())
            names.add (dynamic_cast<XNamedComponent*> (child)->name);

        return names.joinIntoString (" ");
    };

    // Every link as "A0>B1" (output 0 of A to input 1 of B), marked "!" when the input does
    // not hold it.
    const auto links = [] (XBaseContainer& container)
    {
        juce::StringArray found;

        for (auto* child : container.children)
        {
            auto* from = dynamic_cast<TestModule*> (child);

            // The null check in the loop condition passes over a child that is not a TestModule.
            for (int k = 0; from != nullptr && k < from->outputPoints.size(); ++k)
            {
                for (auto* held : from->outputPoints[k]->outputLinks)
                {
                    auto* link = dynamic_cast<XLink*> (held);
                    // Looks the target up by the ID stored in the link, so an entry missing from
                    // the container's lookup is noticed too and listed with a question mark.
                    auto* to = link != nullptr ? dynamic_cast<TestModule*> (container.XgetChildComponent (link->destinationComponentID)) : nullptr;

                    if (to == nullptr)
                    {
                        found.add (from->name + juce::String (k) + ">?");
                        continue;
                    }

                    // The index is checked first, since a link with a stale index may point beyond
                    // the inputs the target has now.
                    const bool attached = juce::isPositiveAndBelow (link->destinationIndex, to->inputPoints.size())
                                          && to->inputPoints[link->destinationIndex]->inputLink == held;
                    found.add (from->name + juce::String (k) + ">" + to->name + juce::String (link->destinationIndex) + (attached ? "" : "!"));
                }
            }
        }

        // Sorted because the list order of the children is not what is compared here; only the set
        // of links has to be the same.
        found.sort (false);
        return found.joinIntoString (" ");
    };

    // Names removed one by one; a bracketed run is removed in one batch.
    const char* const cases[] = { "B C", "C B", "A E", "B D", "D A C",
                                  "[B C]", "[C B]", "[A E]", "[B D]", "[D A C]", "[E B] [A]", "[B D] C", "A [E C]", "[A B C D E]" };

    for (const auto* removals : cases)
    {
        SCOPED_TRACE (removals);
        auto document = make<TestDocument> (documentID);
        // Hides the fixture's message box member of the same name within this loop. The pointers
        // stay usable after a removal because the undo buffer keeps the modules.
        std::map<juce::String, TestModule*> boxes;
        const juce::StringArray names { "A", "B", "C", "D", "E" };

        for (const auto& name : names)
            boxes[name] = addModule (*document, name, 2);

        // A ring of links and one past the next box from each.
        for (int i = 0; i < names.size(); ++i)
        {
            // With two channels a module has outputs 0 and 1 and channel inputs 1 and 2. Output 0
            // goes to the next box and output 1 to the one after it, wrapping round: E links to A
            // and B. That makes ten links, so every removal breaks some.
            ASSERT_NE (linkPoints (boxes[names[i]], 0, boxes[names[(i + 1) % 5]], 1), nullptr);
            ASSERT_NE (linkPoints (boxes[names[i]], 1, boxes[names[(i + 2) % 5]], 2), nullptr);
        }

        ASSERT_EQ (stacking (*document), "A B C D E");
        const auto linksBefore = links (*document);
        ASSERT_EQ (linksBefore.upToFirstOccurrenceOf (" ", false, false), "A0>B1");
        // Forgets the steps that built the document, so that the deletion is the only one left and
        // the last check can show that a single undo used it up.
        document->XclearUndoBuffer();

        document->XpushUndoBufferStart();
        document->grouping = true;
        // An optional gives the batch a lifetime that follows the brackets: it begins at an
        // opening one and ends at a closing one, possibly several times in one series.
        std::optional<XBaseContainer::XBatchRemoval> batch;
        int removed = 0;

        for (const auto& token : juce::StringArray::fromTokens (removals, false))
        {
            if (token.startsWith ("["))
                batch.emplace (*document);

            // Stands between the two bracket checks, so the first and the last name of a run are
            // both removed while the batch is open. For [B D] C the batch ends after D, and C is
            // removed on its own.
            document->XremoveChild (boxes[token.removeCharacters ("[]")]);
            ++removed;

            if (token.endsWith ("]"))
                batch.reset();
        }

        document->grouping = false;
        ASSERT_EQ (document->children.size(), 5 - removed);
        // The five boxes hold orders 0 to 4, and the rest must close up after the removals: two
        // removed leaves 2 as the highest, all five removed leaves -1.
        EXPECT_EQ (document->highestDisplayOrder, 4 - removed);

        document->XperformUndoAction();
        EXPECT_EQ (stacking (*document), "A B C D E");
        EXPECT_EQ (document->highestDisplayOrder, 4);
        EXPECT_EQ (links (*document), linksBefore);
        EXPECT_FALSE (document->XcanUndo()) << "one step";
    }
}

// Adding or removing many children under a hold resizes the document once, to the fit of all
// its children, however the holds nest and whatever moved meanwhile; an undo of a batch
// deletion puts the size back.
TEST_F (XContainerTest, HeldChangesFitTheDocumentOnceWhenTheLastHoldEnds)
{
    // Writes down each announced size, so that the number of entries tells how often the document
    // was resized.
    struct SizeWitness : XContainerListener
    {
        void XchildAddedHandler (XBaseObject*) override {}
        void XchildRemovedHandler (XBaseObject*) override {}
        void XcontainerSizeChangedHandler (int width, int height) override { sizes.add (juce::String (width) + "x" + juce::String (height)); }
        juce::StringArray sizes;
    };

    auto document = make<TestDocument> (documentID);
    SizeWitness witness;
    document->XaddContainerListener (&witness);

    // Computes the fit from the children as they are now, for comparison with what the container
    // announced.
    const auto fitted = [&document]
    {
        int right = 0, bottom = 0;

        for (auto* child : document->children)
            if (auto* sizable = dynamic_cast<XSizableComponent*> (child))
                right = juce::jmax (right, sizable->x + sizable->width), bottom = juce::jmax (bottom, sizable->y + sizable->height);

        return juce::String (juce::jmax (right + 300, 700)) + "x" + juce::String (juce::jmax (bottom + 200, 700));
    };

    const std::pair<int, int> places[] = { { 0, 0 }, { 1500, 200 }, { 300, 1900 }, { 20, 40 }, { 1490, 1910 } };
    juce::Array<TestModule*> modules;
    const auto add = [&] (int i)
    {
        auto* module = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, document.get(), nullptr));
        module->x = places[i].first; module->y = places[i].second; module->width = 100; module->height = 60;
        ASSERT_TRUE (document->XaddChild (module));
        modules.add (module);
    };

    {
        // Holds end with their scope. The inner one ends while the outer is still alive, so the
        // fit has to wait for the outer one's end.
        const XBaseContainer::XSizeFitHold outer (*document);

        {
            const XBaseContainer::XSizeFitHold inner (*document);
            add (0), add (1), add (2);
        }

        EXPECT_TRUE (witness.sizes.isEmpty()) << "an inner hold's end fits nothing";
        add (3), add (4);
        EXPECT_TRUE (witness.sizes.isEmpty());
    }

    // One announcement for five adds: the second box reaches 1500 + 100 across and the fifth 1910
    // + 60 down, which gives 1600 + 300 and 1970 + 200.
    EXPECT_EQ (witness.sizes.joinIntoString (" "), "1900x2170");
    EXPECT_EQ (witness.sizes[0], fitted());

    // The furthest box moves in; a batch deletion of two others refits over every child once.
    juce::var left (100);
    ASSERT_TRUE (modules[4]->XupdatePropertyAttributes (3, left));
    witness.sizes.clear();
    // Taken after the move and before the deletion, since this is the state that the undo of the
    // batch has to bring back.
    const auto sizeBefore = juce::String (document->containerWidth) + "x" + juce::String (document->containerHeight);

    document->XpushUndoBufferStart();
    document->grouping = true;

    {
        // A batch removal holds back the fit too, so nothing is announced until its scope ends.
        const XBaseContainer::XBatchRemoval batch (*document);
        document->XremoveChild (modules[1]);
        document->XremoveChild (modules[2]);
        EXPECT_TRUE (witness.sizes.isEmpty());
    }

    document->grouping = false;
    // The boxes left reach 100 + 100 across and 1970 down. 200 + 300 is below the least width, so
    // the size becomes 700 by 2170.
    EXPECT_EQ (witness.sizes.joinIntoString (" "), "700x2170");
    EXPECT_EQ (witness.sizes[0], fitted());

    // Outside a hold each removal fits at once, as before.
    addModule (*document);
    document->XremoveChild (document->children.getLast());
    EXPECT_EQ (juce::String (document->containerWidth) + "x" + juce::String (document->containerHeight), fitted());

    document->XperformUndoAction();   // the plain removal
    document->XperformUndoAction();   // the plain addition
    document->XperformUndoAction();   // the batch
    EXPECT_EQ (document->children.size(), 5);
    EXPECT_EQ (juce::String (document->containerWidth) + "x" + juce::String (document->containerHeight), sizeBefore);
    // The witness is destroyed before the document, so it must be taken off the listener list
    // first.
    document->XremoveContainerListener (&witness);
}

TEST_F (XContainerTest, AParentIsAComponentExactlyWhenTheCheckedCastSaysSo)
{
    // More classes of parents than are remembered, components and others, asked in turns and
    // again in another order: each answer is the checked cast's.
    auto document = make<TestDocument> (documentID);
    auto project = make<TestProject> (projectID);
    auto* module = addModule (*document);
    TestLink link;
    TestPoint point;
    XModulePreset preset;
    XComponentEditingAttributes editing;
    XContainerEditingAttributes containerEditing;
    // Mixes components with other objects and ends with null, for which the checked cast gives
    // null as well.
    const XBaseObject* parents[] = { document.get(), &preset, project.get(), &editing, module, &containerEditing, &link, &point, nullptr };

    TestModule child;

    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < (int) std::size (parents); ++i)
        {
            // Round 1 runs backwards. The others advance by 5 among 9 entries, which visits each
            // once because 5 and 9 share no factor: 0, 5, 1, 6, 2, 7, 3, 8, 4.
            const auto* parent = parents[round == 1 ? (int) std::size (parents) - 1 - i : (i * 5) % (int) std::size (parents)];
            // The parent is swapped directly in the field, without adding the child anywhere, so
            // the answer has to follow the present parent and not one seen earlier.
            child.parent = parent;
            EXPECT_EQ (child.XgetParentComponent(), dynamic_cast<const XComponent*> (parent)) << round << " " << i;
        }
    }

    // The child never belonged to any of these parents, so the link to the last one is dropped
    // before the objects are destroyed.
    child.parent = nullptr;
}
