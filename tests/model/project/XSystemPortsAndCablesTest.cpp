/*
 * Checks how ports and the cables between them are named, saved, loaded, edited, cloned and
 * listed. A table pairs the object ID of each port kind with its tag prefix and cable ID, and the
 * naming test walks it. Tests on connected devices build a small project through connect(), which
 * runs a cable between the second points of two devices and leaves the first points free. Load and
 * clone tests clear the log before the calls whose messages they count. The last test also
 * registers live units with the device manager singleton and must delete that instance before it
 * ends.
 */
#include "model/project/ProjectFixtures.h"

#include "services/XPropertyDataList.h"
#include "model/project/QueltoSystem.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "support/LiveUnits.h"

using namespace ProjectFixtures;

namespace XSystemPortsTestHelpers
{
    // One port kind: its object ID, tag prefix, point type and the object ID of the cable it
    // takes. The network flag marks the kinds whose empty element puts its closing tag on a new
    // line.
    struct Kind { QueltoObjectID port; const char* prefix; int pointType; QueltoObjectID cable; bool network; };

    // A port ID is 280000 plus the point type, and the cable ID is usually 290000 plus the same
    // number. The last row breaks that pattern: point type 20 pairs with cable 290017, so a cable
    // ID can't be computed from the point type.
    const Kind kinds[] = {
        { 280002, "NA", 2, 290002, true },    { 280003, "NL", 3, 290003, true },    { 280004, "SA", 4, 290004, false },
        { 280005, "SL", 5, 290005, false },   { 280007, "NC", 7, 290007, true },    { 280008, "SC", 8, 290008, false },
        { 280009, "SE", 9, 290009, false },   { 280010, "S232", 10, 290010, false }, { 280011, "S485", 11, 290011, false },
        { 280012, "SPOT", 12, 290012, false }, { 280013, "DD", 13, 290013, false },  { 280020, "SUSB", 20, 290017, false },
    };
}

using namespace XSystemPortsTestHelpers;

// Fixture that adds builders for a single port and for a cabled pair of devices.
class XSystemPortsAndCablesTest : public ProjectTest
{
protected:
    // The object ID settles the point type but not the direction, which is set afterwards: 0 is
    // input, 1 is output, 2 is both.
    std::unique_ptr<XSystemIO> port (QueltoObjectID id, int direction)
    {
        auto p = make<XSystemIO> (id);
        p->direction = direction;
        return p;
    }

    /** Two stand-in devices in a project joined by a cable of the given point type, from an
        output of the first to an input of the second. */
    struct Pair
    {
        // Owns the project; the pointers below own nothing, so a test must keep the whole Pair
        // alive while it uses them.
        std::unique_ptr<XProjectContainer> project;
        TestSiteDevice* from = nullptr;
        TestSiteDevice* to = nullptr;
        XSystemLink* cable = nullptr;
    };

    // Gives the source two outputs and the sink two inputs, all of one point type, then cables
    // output 1 to input 1. Index 0 stays free at both ends, for a second cable or as the
    // unconnected case.
    Pair connect (int pointType, bool reconnect = true)
    {
        Pair pair;
        pair.project = make<XProjectContainer> (130001);
        pair.from = addSiteDevice (*pair.project, "Source");
        pair.to = addSiteDevice (*pair.project, "Sink");
        pair.from->addPort (pointType, 1, "Out A");
        pair.from->addPort (pointType, 1, "Out B");
        pair.to->addPort (pointType, 0, "In A");
        pair.to->addPort (pointType, 0, "In B");
        pair.cable = dynamic_cast<XSystemLink*> (pair.from->outputPoints[1]->XcreateNewOutputLink (pair.from->componentID, 1, pair.to->componentID, 1));

        // With false the link stays as XcreateNewOutputLink left it. The network GPIO checks use
        // that for point type 7 and still expect the source to be found.
        if (reconnect)
            pair.project->XreConnectChildComponentLinks();

        return pair;
    }
};

TEST_F (XSystemPortsAndCablesTest, EveryKindNamesItsElementsAndCablesByItsPrefix)
{
    for (const auto& k : kinds)
    {
        // 7 is no regular direction. It shows that a value other than 0 or 1 falls into the _INOUT
        // name, so prefix NA with 7 gives NA_INOUT.
        for (int direction : { 0, 1, 2, 7 })
        {
            auto p = port (k.port, direction);
            ASSERT_NE (p, nullptr) << k.port;
            EXPECT_EQ (p->pointType, k.pointType);
            EXPECT_EQ (p->XgetLinkObjectID(), k.cable);
            EXPECT_EQ (p->XgetCableTag(), juce::String (k.prefix) + "_LNK");

            const juce::String name = juce::String (k.prefix) + (direction == 0 ? "_IN" : direction == 1 ? "_OUT" : "_INOUT");
            const auto text = elementText (*p);
            EXPECT_TRUE (text.startsWith ("\n<" + name + " DEF_ID=\"" + juce::String (k.port) + "\"")) << text;
            // Network kinds break the line before the closing tag even without children; the
            // others close on the same line.
            EXPECT_TRUE (text.endsWith ((k.network ? ">\n</" : "></") + name + ">")) << text;
        }

        auto cable = make<XSystemLink> (k.cable);
        ASSERT_NE (cable, nullptr) << k.cable;
        EXPECT_EQ (cable->XgetElementName(), juce::String (k.prefix) + "_LNK");
    }

    // This older-numbered pair has no prefix: its cable element is plain LNK.
    EXPECT_EQ (make<XSystemIO> (80002)->XgetLinkObjectID(), 90002);
    EXPECT_EQ (make<XSystemLink> (90002)->XgetElementName(), "LNK");

    // No point number is set here, and the expected element has no NU attribute.
    auto audio = port (280004, 1);
    audio->baseLabel = "Analog 1";
    EXPECT_EQ (elementText (*audio), "\n<SA_OUT DEF_ID=\"280004\" BLBL=\"Analog 1\" PT=\"4\" IO=\"1\"></SA_OUT>");

    auto ethernet = port (280009, 2);
    ethernet->baseLabel = "Control";
    ethernet->pointNumber = 72;
    EXPECT_EQ (elementText (*ethernet), "\n<SE_INOUT DEF_ID=\"280009\" BLBL=\"Control\" PT=\"9\" IO=\"2\" NU=\"72\"></SE_INOUT>");

    // The direction is left as constructed. The element is then NA_IN without an IO attribute, so
    // input is the value a reader must assume when IO is absent.
    auto dante = make<XSystemNetworkAudioIO> (280002);
    dante->baseLabel = "Dante 2";
    dante->pointNumber = 9;
    dante->danteIndex = 1;
    EXPECT_EQ (elementText (*dante), "\n<NA_IN DEF_ID=\"280002\" BLBL=\"Dante 2\" PT=\"2\" NU=\"9\" DANTE_IDX=\"1\">\n</NA_IN>");
}

TEST_F (XSystemPortsAndCablesTest, PortsReadTheirCablesByTagAndRefuseWhatCannotBeACable)
{
    // An empty log text means that the row makes no claim about the log.
    struct Case { juce::String element; bool loads; int cables; juce::String log; };
    // In the first row just one of four children becomes a cable, and the load still succeeds. The
    // second row has no IO attribute, so the port is an input and keeps no cable, while the in/out
    // port of the third keeps both. The last three rows fail the whole load, because a matching
    // cable tag carries an unknown ID, a project's ID or a port's ID.
    const Case cases[] = {
        { "<SA_OUT DEF_ID=\"280004\" IO=\"1\"><sa_lnk DEF_ID=\"290004\" CABLE=\"C1\"/><SA_LNK def_id=\"290004\"/>"
          "<SA_LNK DEF_ID=\"9999999\"/><SL_LNK DEF_ID=\"290005\"/></SA_OUT>", true, 1, {} },
        { "<SA_IN DEF_ID=\"280004\"><SA_LNK DEF_ID=\"290004\"/></SA_IN>", true, 0, {} },
        { "<SA_INOUT DEF_ID=\"280004\" IO=\"2\"><SA_LNK DEF_ID=\"290004\"/><SA_LNK DEF_ID=\"290004\"/></SA_INOUT>", true, 2, {} },
        { "<SA_OUT DEF_ID=\"280004\" IO=\"1\"><SA_LNK DEF_ID=\"1234567\"/></SA_OUT>", false, 0, "XSystemAudioIO::XloadXML: Not a cable object ID:1234567" },
        { "<SA_OUT DEF_ID=\"280004\" IO=\"1\"><SA_LNK DEF_ID=\"130001\"/></SA_OUT>", false, 0, "XSystemAudioIO::XloadXML: Not a cable object ID:130001" },
        { "<SA_OUT DEF_ID=\"280004\" IO=\"1\"><SA_LNK DEF_ID=\"280004\"/></SA_OUT>", false, 0, "XSystemAudioIO::XloadXML: Not a cable object ID:280004" },
    };

    for (const auto& c : cases)
    {
        auto p = make<XSystemIO> (280004);
        auto element = parse (c.element);
        // Cleared for each row, so that the count of 1 below covers this load alone.
        clearLog();
        EXPECT_EQ (p->XloadXML (element.get()), c.loads) << c.element;
        // Adding both lists lets a row state one number, whichever list the port's direction puts
        // its cables in.
        EXPECT_EQ (p->outputLinks.size() + p->inOutSourceLinks.size(), c.cables) << c.element;

        if (c.log.isNotEmpty())
        {
            EXPECT_EQ (countLog (c.log), 1) << c.element;
        }
    }

    // The Dante index: absent reads as 0 and 0 is not written.
    auto dante = make<XSystemNetworkAudioIO> (280002);
    auto element = parse ("<NA_OUT DEF_ID=\"280002\" IO=\"1\"/>");
    ASSERT_TRUE (dante->XloadXML (element.get()));
    EXPECT_EQ (dante->danteIndex, 0);
    EXPECT_FALSE (elementText (*dante).contains ("DANTE_IDX"));
}

TEST_F (XSystemPortsAndCablesTest, CableTextsAreWrittenOnlyWhenSetEscapedAndReadBackExactly)
{
    auto cable = make<XSystemLink> (290004);
    cable->sourceComponentID = 3;
    // Only the source ID is set, so none of the cable texts appears, not even as an empty
    // attribute.
    EXPECT_EQ (elementText (*cable), "\n<SA_LNK DEF_ID=\"290004\" SRCID=\"3\">\n</SA_LNK>");

    cable->cableID = "C&1";
    cable->cableType = "<CAT6>";
    cable->cableLength = "12 m \"approx\"";
    cable->cableDescription = "O'Brien's run";
    cable->cableColour = "Red";
    const auto text = elementText (*cable);
    // The two literals join into one string, which fixes the attribute order as well as the
    // escaping: C&1 must come out as C&amp;1. The closing bracket after the colour shows that no
    // attribute follows it.
    EXPECT_TRUE (text.contains (" CABLE=\"C&amp;1\" CABLE_TYPE=\"&lt;CAT6&gt;\" CABLE_LENGTH=\"12 m &quot;approx&quot;\""
                                " CABLE_DESC=\"O&apos;Brien&apos;s run\" CABLE_COLOR=\"Red\">")) << text;

    auto reloaded = make<XSystemLink> (290004);
    auto element = parse (text);
    ASSERT_TRUE (reloaded->XloadXML (element.get()));
    EXPECT_EQ (reloaded->cableID, "C&1");
    EXPECT_EQ (reloaded->cableType, "<CAT6>");
    EXPECT_EQ (reloaded->cableLength, "12 m \"approx\"");
    EXPECT_EQ (reloaded->cableDescription, "O'Brien's run");
    // Comparing the whole text also covers the colour and the source ID of 3, which have no check
    // of their own above.
    EXPECT_EQ (elementText (*reloaded), text);
}

TEST_F (XSystemPortsAndCablesTest, CablePropertiesAndColours)
{
    auto cable = make<XSystemLink> (290009);

    // The stored colour and the DXF colour are what the cable holds after the row, even when the
    // row sets another property.
    struct Case { int property; juce::String value; bool taken; juce::String colourStored; juce::uint32 dxf; };
    // The rows share one cable and depend on their order: "green" set in the fifth row is still
    // expected in the four after it. DEFAULT and TransparentBlack store an empty text, which draws
    // as 0xFF2020A0. A colour name is matched without regard to case or outer spaces but stored as
    // typed, so " RED " keeps its spaces and still gives 0xFFFF0000.
    const Case cases[] = {
        { 41, "DEFAULT", true, "", 0xFF2020A0 },
        { 41, "TransparentBlack", true, "", 0xFF2020A0 },
        { 41, "default", true, "default", 0x00000000 },      // not a colour name: transparent black
        { 41, " RED ", true, " RED ", 0xFFFF0000 },
        { 41, "green", true, "green", 0xFF008000 },
        { 34, "ID7", true, "green", 0xFF008000 },
        { 35, "x", false, "green", 0xFF008000 },              // the link's own row; no points here
        { 33, "x", false, "green", 0xFF008000 },
        { 42, "Model", true, "green", 0xFF008000 },           // the component's model text
    };

    for (const auto& c : cases)
    {
        // Reset for each row, since an edit that is taken must set the flag and a refused one must
        // leave it alone.
        cable->modified = false;
        juce::var value (c.value);
        EXPECT_EQ (cable->XupdatePropertyAttributes (c.property, value), c.taken) << c.property << c.value;
        EXPECT_EQ (cable->cableColour, c.colourStored) << c.value;
        EXPECT_EQ (cable->XgetDXFColour(), c.dxf) << c.value;
        EXPECT_EQ (cable->modified, c.taken) << c.property;
    }

    // The ID from the property 34 row has outlived the refused and unrelated edits after it.
    EXPECT_EQ (cable->cableID, "ID7");

    XPropertyDataList list;
    cable->XloadPropertyAttributes (list, true, true);

    // 34 is the cable ID and 41 the colour, as the edits above show; all five must be offered as
    // editable rows.
    for (int property : { 34, 38, 39, 40, 41 })
    {
        EXPECT_TRUE (list.XgetPropertyData (property).present) << property;
        EXPECT_FALSE (list.XgetPropertyData (property).readOnly) << property;
    }

    EXPECT_EQ (list.XgetPropertyData (41).value.toString(), "green");
}

TEST_F (XSystemPortsAndCablesTest, ClonesCopyTheTextsExceptForDanteDetailCables)
{
    auto cable = make<XSystemLink> (290004);
    cable->cableID = "A";
    cable->cableColour = "blue";
    cable->sourceIndex = 4;

    // The target is a cable of another kind, so the texts and the source index carry over between
    // kinds.
    auto copy = make<XSystemLink> (290002);
    cable->XobjectClone (copy.get(), true);
    EXPECT_EQ (copy->cableID, "A");
    EXPECT_EQ (copy->cableColour, "blue");
    EXPECT_EQ (copy->sourceIndex, 4);

    clearLog();
    // A target that is no cable is refused with one log entry.
    auto notACable = make<XProjectPreset> (78101);
    cable->XobjectClone (notACable.get(), true);
    EXPECT_EQ (countLog ("XSystemLink::XobjectClone: Invalid object type!"), 1);

    auto detail = make<XSystemDanteConnectionDetailLink> (290013);
    EXPECT_TRUE (detail->nonEditable);
    EXPECT_EQ (detail->removalPending, 0);
    detail->cableID = "D";
    detail->sourceIndex = 9;
    // The target keeps its constructed values: neither "D" nor index 9 may reach it.
    auto target = make<XSystemLink> (290004);
    detail->XobjectClone (target.get(), true);
    EXPECT_TRUE (target->cableID.isEmpty());
    EXPECT_EQ (target->sourceIndex, 0);
    EXPECT_EQ (countLog ("XSystemDanteConnectionDetailLink::XobjectClone: Does NOT support object clone for Dante Connection Detail Link!"), 1);

    // The port of a Dante detail connection refuses cloning just as its cable does.
    auto detailPort = make<XSystemDanteConnectionDetailIO> (280013);
    EXPECT_TRUE (detailPort->nonEditable);
    EXPECT_EQ (detailPort->pendingSubscriptionMarker, -1);
    auto portCopy = make<XSystemIO> (280013);
    detailPort->label = "L";
    detailPort->XobjectClone (portCopy.get(), false);
    EXPECT_TRUE (portCopy->label.isEmpty());
    EXPECT_EQ (countLog ("XSystemDanteConnectionDetailIO::XobjectClone: Does NOT support object clone for Dante Connection Detail IO!"), 1);
}

TEST_F (XSystemPortsAndCablesTest, BillOfMaterialsRowsOfCables)
{
    auto pair = connect (4);
    pair.cable->cableType = "Speaker cable";
    pair.cable->cableLength = "20m";
    // Made after the first cable but joined at index 0, so the rows below show that order follows
    // the input index and not the order of creation.
    auto* second = dynamic_cast<XSystemLink*> (pair.from->outputPoints[0]->XcreateNewOutputLink (pair.from->componentID, 0, pair.to->componentID, 0));
    second->cableID = "K2";
    // connect() did this before the second cable existed, so it is repeated.
    pair.project->XreConnectChildComponentLinks();

    XBOMList rows;
    juce::OwnedArray<XBOMData> owned;
    // Running counters handed from child to child: the item number counts devices and the cable
    // number counts cables.
    int item = 0, cableNumber = 0;

    for (auto* child : pair.project->children)
    {
        auto* row = new XBOMData();
        bool added = false;
        dynamic_cast<XComponent*> (child)->XfillBOMList (row, true, added, rows, true, item, cableNumber);
    }

    // OwnedArray deletes its entries at the end of the scope, so a record may stand in rows only
    // once. The list itself goes on pointing at the same records.
    for (auto* row : rows)
        owned.add (row);

    // One row for Source, which has no inputs, and one for each cable into Sink. Both Sink rows
    // carry item 2, with cable numbers 1 and 2.
    ASSERT_EQ (rows.size(), 3);
    EXPECT_EQ (*rows[0]->deviceName, "Source");
    EXPECT_EQ (rows[0]->inputConnections, "None");
    EXPECT_EQ (*rows[1]->deviceName, "Sink");
    EXPECT_EQ (rows[1]->itemNumber, 2);
    EXPECT_EQ (*rows[1]->cableID, "K2");
    // Numbered from one: this is the input at index 0.
    EXPECT_EQ (rows[1]->inputConnections, "Input 1(Audio)");
    EXPECT_EQ (rows[1]->cableNumber, 1);
    EXPECT_EQ (rows[2]->itemNumber, 2);
    EXPECT_EQ (rows[2]->cableNumber, 2);
    EXPECT_EQ (*rows[2]->wireType, "Speaker cable");
    EXPECT_EQ (*rows[2]->cableLength, "20m");

    // A missing record is logged and changes nothing.
    clearLog();
    bool changed = false;
    int before = cableNumber;
    pair.cable->XfillBOMList (nullptr, true, changed, rows, false, item, cableNumber);
    EXPECT_FALSE (changed);
    EXPECT_EQ (cableNumber, before);
    EXPECT_EQ (rows.size(), 3);
    EXPECT_EQ (countLog ("XSystemLink::XfillBOMList: null bomData"), 1);
}

TEST_F (XSystemPortsAndCablesTest, DanteAndNetworkGPIOSourcesOfReceivePorts)
{
    auto dantePair = connect (2);
    auto* receive = dynamic_cast<XSystemNetworkAudioIO*> (dantePair.to->inputPoints[1]);
    // Filled beforehand, so that an emptied result proves the call wrote to it.
    juce::String unit = "x", label = "y";

    // Unmapped source device: no unit name, the source's base label.
    juce::String source;
    EXPECT_EQ (receive->XgetConnectedDanteSourceInfo (unit, label, &source), XSystemNetworkAudioIO::XDanteSource::none);
    EXPECT_TRUE (unit.isEmpty());
    EXPECT_EQ (label, "Out B");
    EXPECT_EQ (source, "Source");

    // Mapped to a Dante unit: its Dante device's name and the label that overrides the base label.
    auto* record = new XDanteDeviceID();
    record->deviceName = "Stage Box";
    record->deviceID = 77;
    auto proxy = std::make_unique<XDanteDeviceProxy> (record);
    auto* liveUnit = new XDantePhysicalDevice (proxy.get());
    liveUnit->XobjectInitialize();
    // The unit must be registered under 77 first, as the mapping below is made by that number.
    XPhysicalDeviceManagerTestAccess::XadoptUnit (77, liveUnit);
    ASSERT_TRUE (dantePair.from->XmapPhysicalDevice (77));
    dantePair.from->outputPoints[1]->label = "Mix L";
    EXPECT_EQ (receive->XgetConnectedDanteSourceInfo (unit, label), XSystemNetworkAudioIO::XDanteSource::named);
    EXPECT_EQ (unit, "Stage Box");
    EXPECT_EQ (label, "Mix L");

    // Mapped to a unit with no Dante device: no name known, whatever the unit's own name.
    auto plain = std::make_unique<XDeviceProxy> (new XDeviceID());
    plain->XgetDeviceIDObject()->deviceName = "Rack";
    plain->XgetDeviceIDObject()->deviceID = 78;
    auto* plainUnit = new XPhysicalDevice (plain.get());
    plainUnit->XobjectInitialize();
    XPhysicalDeviceManagerTestAccess::XadoptUnit (78, plainUnit);
    // Replaces the mapping to 77; the label "Mix L" belongs to the port and survives the change.
    ASSERT_TRUE (dantePair.from->XmapPhysicalDevice (78));
    EXPECT_EQ (receive->XgetConnectedDanteSourceInfo (unit, label), XSystemNetworkAudioIO::XDanteSource::nameUnknown);
    EXPECT_TRUE (unit.isEmpty());
    EXPECT_EQ (label, "Mix L");

    // An output port, an unconnected input: nothing.
    for (auto* other : { static_cast<RUZ*> (dantePair.from->outputPoints[1]), static_cast<RUZ*> (dantePair.to->inputPoints[0]) })
    {
        // Refilled on each pass, or the second would succeed on the strings the first one emptied.
        unit = "x";
        label = "y";
        dynamic_cast<XSystemNetworkAudioIO*> (other)->XgetConnectedDanteSourceInfo (unit, label);
        EXPECT_TRUE (unit.isEmpty() && label.isEmpty());
    }

    // Point type 3 is a network logic port and 7 a network control port.
    for (int pointType : { 3, 7 })
    {
        auto pair = connect (pointType, pointType == 3);
        // Set directly, with no unit registered: the lookup has to report the mapped ID without a
        // live device.
        pair.from->mappedDeviceID = 0x1234;
        pair.from->outputPoints[1]->typeIndex = 5;
        juce::uint64 device = 9;
        juce::int32 index = 9;

        // The two port classes are tried by cast, and the results land in device and index, which
        // are captured by reference.
        auto info = [&] (RUZ* p)
        {
            if (auto* logic = dynamic_cast<XSystemNetworkLogicIO*> (p))
                logic->XgetConnectedNetworkGPIOInfo (device, index);
            else
                dynamic_cast<XSystemNetworkControlIO*> (p)->XgetConnectedNetworkGPIOInfo (device, index);
        };

        info (pair.to->inputPoints[1]);
        EXPECT_EQ (device, 0x1234u) << pointType;
        EXPECT_EQ (index, 5) << pointType;

        // The free input must overwrite the 0x1234 and 5 left by the call before with zeros.
        info (pair.to->inputPoints[0]);
        EXPECT_EQ (device, 0u);
        EXPECT_EQ (index, 0);
    }

    // The units adopted as 77 and 78 were built on raw pointers to proxy and plain. Deleting the
    // manager here comes before those locals are destroyed at the end of the scope, and keeps its
    // state out of later tests.
    XPhysicalDeviceManager::XdeleteInstance();
}
