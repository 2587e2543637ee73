/*
 * Checks how bill of materials rows are numbered, filled and listed when XfillBOMList runs on
 * controls, modules, links, connection points and devices. The caller passes a row, the shared
 * list and two running counters; the used flag tells it whether its row was taken. The fixture's
 * helpers work on one list: fillForChildren puts heap rows in it, describe turns them into one
 * string to compare, and TearDown deletes what remains. A row on the stack must therefore leave
 * the list before its test ends.
 */
#include "model/ModelFixtures.h"

using namespace ModelFixtures;

class XBillOfMaterialsTest : public ModelTest
{
protected:
    /** Frees the rows the list holds at the end of the test. */
    void TearDown() override
    {
        // The project was a local of the test body and is gone by now, so a row's deviceName may
        // dangle: rows can be deleted here but no longer described.
        for (auto* row : rows)
            delete row;

        rows.clear();
        ModelTest::TearDown();
    }

    /** Runs the bill of materials as its dialog does: both counters from 0, one fresh row per
        child with add and new-item set. */
    void fillForChildren (XBaseContainer& container)
    {
        // Declared outside the loop so that numbering runs on from child to child: three devices
        // get items 1, 2 and 3.
        int item = 0, cable = 0;

        for (auto* child : container.children)
        {
            // The row stays owned here until the call reports it used; an unused one is freed at
            // the end of the pass. The call may also list further rows of its own, one for a
            // second cable for instance, so the list can grow by more than one per child.
            auto row = std::make_unique<XBOMData>();
            bool added = false;
            dynamic_cast<XComponent*> (child)->XfillBOMList (row.get(), true, added, rows, true, item, cable);

            // The list now holds the row and TearDown deletes it, so ownership is given up without
            // freeing.
            if (added)
                row.release();
        }
    }

    /** "item/cable name: connections" per row. */
    juce::String describe() const
    {
        juce::StringArray lines;

        // A cable row without a device name prints "-", as in "2/2 -: Input 7(Audio)".
        for (auto* row : rows)
            lines.add (juce::String (row->itemNumber) + "/" + juce::String (row->cableNumber) + " "
                       + (row->deviceName != nullptr ? *row->deviceName : juce::String ("-")) + ": " + row->inputConnections);

        return lines.joinIntoString ("; ");
    }

    TestDevice* addDevice (XBaseContainer& project, const juce::String& deviceName)
    {
        // The cast is not checked, so deviceID has to be a definition that creates a TestDevice.
        auto* device = dynamic_cast<TestDevice*> (XBaseObject::XcreateObject (deviceID, project.XgetContainerObject(), nullptr));
        device->XsetName (deviceName);
        device->XreConstructIOPointsFromDefinition();
        project.XaddChild (device);
        return device;
    }

    /** A panel control and two modules, the first feeding the second. */
    struct Scene
    {
        // The scene owns only the document; the pointers below are plain references and must not
        // be deleted through it.
        std::unique_ptr<TestDocument> document;
        TestControl* control = nullptr;
        TestModule* a = nullptr;
        TestModule* b = nullptr;
        XLink* link = nullptr;
    };

    Scene buildScene()
    {
        Scene scene;
        scene.document = make<TestDocument> (documentID);
        scene.control = dynamic_cast<TestControl*> (XBaseObject::XcreateObject (controlID, scene.document.get(), nullptr));
        scene.document->XaddChild (scene.control);
        scene.a = addModule (*scene.document, "A");
        scene.b = addModule (*scene.document, "B");
        // Output 0 of A feeds input 1 of B, which leaves input 0 of B without a cable.
        scene.link = linkPoints (scene.a, 0, scene.b, 1);
        return scene;
    }

    XBOMList rows;
};

TEST_F (XBillOfMaterialsTest, EachLevelNumbersItsRowAndListsItOnlyWhenAsked)
{
    auto scene = buildScene();
    auto& document = scene.document;
    auto* control = scene.control;
    auto* link = scene.link;
    ASSERT_NE (link, nullptr);

    struct Case
    {
        const char* what;
        XComponent* object;
        bool add, newItem;
        int item, cable;            // counters before
        int itemAfter, cableAfter;  // counters after, also the row's numbers
        bool addedAfter;            // the used flag starts false
        bool named;                 // the row refers to the object's name
    };

    // newItem picks the counter that goes up: the container turns 4/2 into 5/2, a link without it
    // turns 3/5 into 3/6. The add flag decides only about listing, so the last case is numbered
    // but not listed.
    const Case cases[] = {
        { "component, new item",         control,        true,  true,  0, 0, 1, 0, true,  false },
        { "component, cable, not added", control,        false, false, 0, 0, 0, 1, false, false },
        { "named container",             document.get(), true,  true,  4, 2, 5, 2, true,  true },
        { "link, added",                 link,           true,  false, 3, 5, 3, 6, true,  false },
        { "link, not added",             link,           false, false, 3, 5, 3, 6, true,  false },
    };

    for (auto& c : cases)
    {
        XBOMData row;
        bool added = false;
        int item = c.item, cable = c.cable;
        const int listedBefore = rows.size();
        c.object->XfillBOMList (&row, c.add, added, rows, c.newItem, item, cable);

        EXPECT_EQ (item, c.itemAfter) << c.what;
        EXPECT_EQ (cable, c.cableAfter) << c.what;
        EXPECT_EQ (row.itemNumber, c.itemAfter) << c.what;
        EXPECT_EQ (row.cableNumber, c.cableAfter) << c.what;
        EXPECT_EQ (added, c.addedAfter) << c.what;
        EXPECT_EQ (rows.size() - listedBefore, c.add ? 1 : 0) << c.what;
        // Compares addresses, not text: the row must point at the object's own name member.
        EXPECT_EQ (row.deviceName, c.named ? &dynamic_cast<XNamedComponent*> (c.object)->name : nullptr) << c.what;
        // The row lives on the stack, and TearDown would delete it if it stayed in the list.
        rows.removeAllInstancesOf (&row);
    }
}

TEST_F (XBillOfMaterialsTest, AMissingRowIsLoggedAndFillsNothing)
{
    auto scene = buildScene();
    auto& document = scene.document;
    auto* control = scene.control;
    auto* a = scene.a;
    auto* b = scene.b;
    auto* link = scene.link;

    struct Case
    {
        XComponent* object;
        const char* logLine;
        bool addedAfter;   // the used flag starts true
    };

    // The flag starts true so that a reset shows: only the plain component clears it when the row
    // is null.
    const Case cases[] = {
        { control,        "XComponent::XfillBOMList: null bomData",             false },
        { document.get(), "XNamedComponent::XfillBOMList: null bomData",        true },
        { a,              "XConnectivityComponent::XfillBOMList: null bomData", true },
        { link,           "XLink::XfillBOMList: null bomData",                  true },
    };

    for (auto& c : cases)
    {
        clearLog();
        bool added = true;
        // Distinct values other than zero reveal a counter that was raised, reset or swapped.
        int item = 7, cable = 9;
        c.object->XfillBOMList (nullptr, true, added, rows, true, item, cable);
        EXPECT_EQ (countLog (c.logLine), 1) << c.logLine;
        EXPECT_EQ (added, c.addedAfter) << c.logLine;
        EXPECT_EQ (item, 7) << c.logLine;
        EXPECT_EQ (cable, 9) << c.logLine;
        EXPECT_TRUE (rows.isEmpty()) << c.logLine;
    }

    // A point asked for new rows must not be handed one.
    clearLog();
    XBOMData row;
    bool added = false;
    int item = 1, cable = 1;
    b->inputPoints[1]->XfillBOMList (&row, true, added, rows, false, item, cable);
    EXPECT_EQ (countLog ("RUZ::XfillBOMList: bomData should be null"), 1);
    EXPECT_TRUE (row.inputConnections.isEmpty());
    EXPECT_EQ (row.cableNumber, -1);
    EXPECT_EQ (cable, 1);
    EXPECT_FALSE (added);
    EXPECT_TRUE (rows.isEmpty());
}

TEST_F (XBillOfMaterialsTest, APointDescribesItsIncomingCableByNumberAndTypeName)
{
    auto document = make<TestDocument> (documentID);
    auto* a = addModule (*document, "A");
    auto* b = addModule (*document, "B");
    linkPoints (a, 0, b, 1);
    auto* point = b->inputPoints[1];

    const struct { int number; int type; const char* text; } cases[] = {
        { 0, 0,  "Input 1(Audio)" },
        { 2, 14, "Input 3(H/W Audio)" },
        { 9, 20, "Input 10(USB)" },
        { 1, 19, "Input 2(Controller Byte Stream)" },
    };

    for (auto& c : cases)
    {
        // The same linked point is renumbered and retyped for each case while its cable stays.
        // Numbers count from 0 and the text from 1, so number 2 with type 14 reads "Input 3(H/W
        // Audio)".
        point->pointNumber = c.number;
        point->pointType = c.type;
        XBOMData row;
        bool added = false;
        int item = 0, cable = 0;
        point->XfillBOMList (&row, false, added, rows, false, item, cable);
        EXPECT_EQ (row.inputConnections, c.text);
        EXPECT_TRUE (added) << "the link used the row";
        EXPECT_EQ (row.cableNumber, 1);
        EXPECT_TRUE (rows.isEmpty()) << "the caller's row is not listed again";
    }

    // Nothing arrives at the fixed input: nothing to describe.
    XBOMData row;
    bool added = false;
    int item = 0, cable = 0;
    b->inputPoints[0]->XfillBOMList (&row, false, added, rows, false, item, cable);
    EXPECT_TRUE (row.inputConnections.isEmpty());
    EXPECT_FALSE (added);
    EXPECT_EQ (cable, 0);
}

TEST_F (XBillOfMaterialsTest, DevicesGiveOneItemRowAndOneRowPerIncomingCable)
{
    auto project = make<TestProject> (projectID);
    auto* mixer = addDevice (*project, "Mixer");
    auto* amp = addDevice (*project, "Amp");
    auto* spare = addDevice (*project, "Spare");
    // Index 1 is slot 2. addDevice has already built the points, so they are built again once the
    // card object exists; the count of 12 then guarantees that input 6 can be linked below.
    amp->slotCardNames[1] = "ANALOG_8IN";
    amp->xreGenerateIOOptionCardObject();
    amp->XreConstructIOPointsFromDefinition();
    ASSERT_EQ (amp->inputCount, 12);

    ASSERT_NE (linkPoints (mixer, 0, amp, 0), nullptr);
    ASSERT_NE (linkPoints (mixer, 1, amp, 6), nullptr);   // a point of the card in slot 2
    ASSERT_NE (linkPoints (amp, 0, spare, 3), nullptr);

    fillForChildren (*project);

    // A cable row of its own carries no device name: it stands under its device's row.
    EXPECT_EQ (describe(), "1/0 Mixer: None; "
                           "2/1 Amp: Input 1(Audio); 2/2 -: Input 7(Audio); "
                           "3/3 Spare: Input 4(Audio)");
    EXPECT_EQ (rows[1]->deviceName, &amp->name) << "rows refer to the device's own name";
    EXPECT_EQ (rows[3]->deviceName, &spare->name);
}

TEST_F (XBillOfMaterialsTest, EveryCableIntoAnInOutPortHasItsOwnRow)
{
    auto project = make<TestProject> (projectID);
    int none[12] {}, network[12] {};
    network[6] = 1;   // one Network in-out port

    juce::Array<TestDevice*> devices;

    for (auto deviceName : { "Switch", "Left", "Right" })
    {
        auto* device = addDevice (*project, deviceName);
        device->XsetCustomMasterCardConfig (none, network, none);
        ASSERT_EQ (device->inputCount, 1);
        ASSERT_EQ (device->inputPoints[0]->direction, 2);
        devices.add (device);
    }

    auto* sw = devices[0];

    // Both links end at port 0 of the switch, so its single point has two incoming cables.
    for (auto* device : { devices[1], devices[2] })
        ASSERT_NE (device->inputPoints[0]->XcreateNewInputAndOutputSourceLink (device->componentID, 0, sw->componentID, 0), nullptr);

    ASSERT_EQ (sw->inputPoints[0]->inOutDestLinks.size(), 2);
    fillForChildren (*project);

    // Left and Right receive no cable, so their rows just carry the running count of 2 reached at
    // the switch.
    EXPECT_EQ (describe(), "1/1 Switch: Input 1(Network); 1/2 -: Input 1(Network); "
                           "2/2 Left: None; 3/2 Right: None")
        << "the second cable into the same port must not overwrite the first";
}
