/*
 * Checks the life of a DSP rack device and its wall plate variant, from placing in a project or
 * loading from XML, through options, served controllers and point counts, to compile, push and
 * design files. The hardware side is a recording unit: it is added under an ID, the device is
 * mapped to that ID, a compile builds images and compares their hashes with what the unit reports,
 * and a push sends them as a recorded command. The images live in the device between the two steps
 * and a push uses them up, so another push needs another compile first. Options and served
 * controllers are kept consistent across the project, which is why several tests place more than
 * one device.
 */
#include "definitions/RUZBoardDefinition.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/devices/VarnelFixtures.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/devices/XZorumDevice.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XSystemIO.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"

using namespace VarnelFixtures;

namespace XVarnelDSPDeviceTestData
{
    // dspID makes the plain rack, qvtID the wall plate class derived from it, and
    // siteMasterModelID the device whose presence takes the scheduler from the others.
    constexpr QueltoObjectID dspID = 702100, qvtID = 705000, siteMasterModelID = 700070;

    /** A device element of the generic model with a built-in controller, a CAN controller,
        served devices 12 and 7 and options. */
    const char* const fullElement =
        "<VARNEL_DSP_DEVICE DEF_ID=\"702100\" NAME=\"Rack &amp; Co\" WEB_OPTION=\"TRUE\" SCHEDULE_OPTION=\"TRUE\""
        " CONTROLLER_OPTION=\"TRUE\" TAVLIN_ID=\"12 7\">"
        "<VARNEL_CONTROL_DEVICE DEF_ID=\"701012\" NAME=\"Built-in\" PASSWORD=\"1&amp;2\" SCREEN_MENU=\"TRUE\">"
        "<VARNEL_PANEL DEF_ID=\"130020\" NAME=\"Page 1\"/></VARNEL_CONTROL_DEVICE>"
        "<CAN_CONTROLLER DEF_ID=\"130025\" NAME=\"first\"/>"
        "<CAN_CONTROLLER DEF_ID=\"130025\" NAME=\"CAN Bus\"/>"
        "</VARNEL_DSP_DEVICE>";

    /** The 12-byte entries of a network table as hex. */
    inline juce::String tableHex (const unsigned char* table, int entries)
    {
        // Group size 0 puts no spaces between the bytes, so one entry is 24 hex digits and 64
        // entries can be compared with "00" repeated 64 * 12 times.
        return juce::String::toHexString (table, entries * XDSPCardNetlist::C_networkTableEntrySize, 0);
    }
}

using namespace XVarnelDSPDeviceTestData;

class XVarnelDSPDeviceTest : public VarnelDeviceTest
{
protected:
    /** A project with a preset list holding named presets of the IDs. */
    std::unique_ptr<XProjectContainer> projectWithPresets (std::initializer_list<int> presetIDs)
    {
        auto project = make<XProjectContainer> (130001);
        auto* presets = project->XgetPresetContainer();

        // The ID is also the slot in the compiled preset image: ID 3 is read back later as slot 3
        // with the name "Preset 3". An empty list adds nothing.
        for (int id : presetIDs)
            EXPECT_TRUE (presets->XaddProjectPresetData ((juce::uint16) id, "Preset " + juce::String (id), true));

        return project;
    }
};

TEST_F (XVarnelDSPDeviceTest, ADeviceWithControllerCANAndOptionsRoundTrips)
{
    // The device gets the project as a plain parent pointer, so the project is declared first and
    // is destroyed last.
    auto project = make<XProjectContainer> (130001);
    auto device = make<XVarnelDSPDevice> (dspID, project.get());
    auto element = parse (fullElement);
    ASSERT_TRUE (device->XloadXML (element.get())) << logLines().joinIntoString ("\n");

    EXPECT_FALSE (device->newlyCreated);
    EXPECT_TRUE (device->webOption && device->scheduleOption && device->controllerOption);
    ASSERT_NE (device->builtInController, nullptr);
    // The entity is decoded on loading: the file's 1&amp;2 is the password 1&2.
    EXPECT_EQ (device->builtInController->password, "1&2");
    ASSERT_NE (device->canController, nullptr);
    // The element has two CAN controllers. The later one takes the place of "first", as the device
    // holds a single one.
    EXPECT_EQ (device->canController->name, "CAN Bus");
    // 0xFFFF is the entry of the built-in controller and goes to the front. The file's IDs follow
    // in their order, unsorted.
    EXPECT_EQ (device->associatedControlDeviceIDs, juce::Array<unsigned short> ({ 0xFFFF, 12, 7 }));

    const auto text = elementText (*device);
    EXPECT_TRUE (text.startsWith ("\n<VARNEL_DSP_DEVICE DEF_ID=\"702100\"")) << text;
    // The list in memory has three entries but the file gets two: 0xFFFF is left out, because
    // loading the nested controller element brings it back.
    EXPECT_TRUE (text.contains (" WEB_OPTION=\"TRUE\" SCHEDULE_OPTION=\"TRUE\" CONTROLLER_OPTION=\"TRUE\" TAVLIN_ID=\"12 7\"")) << text;
    EXPECT_TRUE (text.contains ("\n<VARNEL_CONTROL_DEVICE DEF_ID=\"701012\"")) << text;
    // Equal first and last positions mean that the replaced controller was not saved next to the
    // one that stayed.
    EXPECT_EQ (text.indexOf ("<CAN_CONTROLLER"), text.lastIndexOf ("<CAN_CONTROLLER")) << text;

    auto reloaded = writeAndReload<XVarnelDSPDevice> (*device, dspID);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (reloaded->associatedControlDeviceIDs, device->associatedControlDeviceIDs);
    // The comparison starts from the text of the reloaded device, so it shows that a further save
    // and load changes nothing more.
    const auto saved = elementText (*reloaded);
    auto again = writeAndReload<XVarnelDSPDevice> (*reloaded, dspID, "again.xml");
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (elementText (*again), saved);

    // Lower-case option words are off; only the built-in entry means no TAVLIN_ID.
    auto lower = parse ("<VARNEL_DSP_DEVICE DEF_ID=\"702100\" SCHEDULE_OPTION=\"true\"/>");
    auto plain = make<XVarnelDSPDevice> (dspID, project.get());
    ASSERT_TRUE (plain->XloadXML (lower.get()));
    EXPECT_FALSE (plain->scheduleOption);
    EXPECT_EQ (plain->builtInController, nullptr);
    EXPECT_TRUE (plain->associatedControlDeviceIDs.isEmpty());
    device->associatedControlDeviceIDs = { 0xFFFF };
    EXPECT_FALSE (elementText (*device).contains ("TAVLIN_ID"));
}

TEST_F (XVarnelDSPDeviceTest, ANewDeviceHasItsSchematicWithTheDefaultCardModules)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XVarnelDSPDevice> (*project, dspID, "Rack");
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->children.size(), 1);
    auto* schematic = dynamic_cast<XSchematicContainer*> (device->children[0]);
    ASSERT_NE (schematic, nullptr);
    EXPECT_EQ (schematic->dspType, QUELTO_DSP_VARNEL);
    // The CAN controller comes with placing the device; no file has been loaded here.
    EXPECT_NE (device->canController, nullptr);

    // The generic model: network logic and control and the preset trigger (its Dante card is an option).
    const auto text = elementText (*device);
    EXPECT_TRUE (text.contains ("DEF_ID=\"65511\"")) << text;
    EXPECT_TRUE (text.contains ("DEF_ID=\"65509\"")) << text;
    EXPECT_TRUE (text.contains ("DEF_ID=\"65520\"")) << text;
    EXPECT_FALSE (text.contains ("DEF_ID=\"65525\"")) << text;

    // A wall plate takes its default Dante card only, however its model reads; it stays a plate.
    auto* plate = placeDevice<XVarnelQVTIODevice> (*project, qvtID, "Plate");
    ASSERT_NE (plate, nullptr);
    const auto plateText = elementText (*plate);
    // The plate is written under the same element name as the rack, so the definition ID is what
    // tells the two apart in a file.
    EXPECT_TRUE (plateText.startsWith ("\n<VARNEL_DSP_DEVICE DEF_ID=\"705000\"")) << plateText;
    EXPECT_TRUE (plateText.contains ("DEF_ID=\"65525\"")) << plateText;
    EXPECT_FALSE (plateText.contains ("DEF_ID=\"65511\"") || plateText.contains ("DEF_ID=\"65520\"")) << plateText;
    EXPECT_GE (plate->dantePointCount, 1);

    // The template argument is the base class, yet the object must come back as a plate: the class
    // is chosen by the definition ID.
    auto reloaded = writeAndReload<XVarnelDSPDevice> (*plate, qvtID);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_NE (dynamic_cast<XVarnelQVTIODevice*> (reloaded.get()), nullptr);
    XDSPCompilableComponent *hardware = nullptr, *system = nullptr, *cpu = nullptr;
    dynamic_cast<XVarnelQVTIODevice*> (reloaded.get())->XgetSystemModules (hardware, system, cpu);
    EXPECT_TRUE (hardware != nullptr && system != nullptr && cpu != nullptr);

    // The three pointers still hold the modules found above. A plate without a schematic must set
    // them to null, not leave them as they were, or a caller would go on with modules of another
    // device.
    auto bare = make<XVarnelQVTIODevice> (qvtID);
    bare->XgetSystemModules (hardware, system, cpu);
    EXPECT_TRUE (hardware == nullptr && system == nullptr && cpu == nullptr);
}

TEST_F (XVarnelDSPDeviceTest, TheCardPointCountsAndPointsComeBackFromTheFile)
{
    // A wall plate's Dante and network cards are fitted by its model when it is made; their
    // point counts must survive the file, and with them every point (a cable keeps its
    // point's position in the list).
    auto project = make<XProjectContainer> (130001);
    auto* plate = placeDevice<XVarnelQVTIODevice> (*project, qvtID, "Plate");
    ASSERT_NE (plate, nullptr);
    // The points are built before the Dante count changes, so the property update below has to
    // bring the point lists in line with the new count.
    ASSERT_TRUE (plate->XreConstructIOPointsFromDefinition());

    // The Dante count as the property sheet sets it; the network cards have a fixed count.
    juce::var eight (8);
    EXPECT_TRUE (plate->XupdatePropertyAttributes (184, eight));

    // Flattens the input list and then the output list into one text in list order, with "null"
    // for a gap. Comparing two such texts shows a point that is lost, moved, relabelled or of
    // another type.
    const auto points = [] (XVarnelDSPDevice& d)
    {
        juce::StringArray list;

        for (auto* lists : { &d.inputPoints, &d.outputPoints })
            for (auto* point : *lists)
                list.add (point != nullptr ? juce::String (point->objectID) + " " + point->baseLabel : "null");

        return list.joinIntoString ("|");
    };

    EXPECT_EQ (plate->dantePointCount, 8);
    EXPECT_EQ (plate->networkLogicPointCount, 16);
    EXPECT_EQ (plate->networkControlPointCount, 16);
    // Taken after the Dante count is 8, so the comparison covers the points of the changed count
    // and not those the plate started with.
    const auto before = points (*plate);

    auto reloaded = writeAndReload<XVarnelDSPDevice> (*plate, qvtID);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (reloaded->dantePointCount, 8);
    EXPECT_EQ (reloaded->networkLogicPointCount, 16);
    EXPECT_EQ (reloaded->networkControlPointCount, 16);
    EXPECT_EQ (points (*reloaded), before);

    // Saved again, the counts are written again.
    const auto again = elementText (*reloaded);
    EXPECT_TRUE (again.contains (" DANTE_NUM_PTS=\"8\" NET_LOGIC_NUM_PTS=\"16\" NET_CONTROL_NUM_PTS=\"16\"")) << again;
}

TEST_F (XVarnelDSPDeviceTest, TheProjectOptionsStayWithOneDevice)
{
    auto project = make<XProjectContainer> (130001);
    auto* first = placeDevice<XVarnelDSPDevice> (*project, dspID, "First");
    auto* second = placeDevice<XVarnelDSPDevice> (*project, dspID, "Second");
    // The first device placed takes both project options; the second finds them taken and starts
    // without.
    EXPECT_TRUE (first->scheduleOption && first->controllerOption);
    EXPECT_FALSE (second->scheduleOption || second->controllerOption);
    EXPECT_TRUE (project->XcheckProjectOptionComponentExists (0));
    EXPECT_TRUE (project->XcheckProjectOptionComponentExists (1));

    // The property takes the label text as its value, not a boolean. Property 167 is the
    // controller option and 166 the scheduler.
    const auto enable = XLabelText::XgetLabel (721);
    juce::var on (enable);

    // No leaves both devices as they were; Yes moves the controller.
    boxes.answer (0);
    // A refused change returns false, and the question is asked once. The option must not be
    // switched on before the answer, or both devices would hold it after a No.
    EXPECT_FALSE (second->XupdatePropertyAttributes (167, on));
    EXPECT_TRUE (first->controllerOption);
    EXPECT_FALSE (second->controllerOption);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, XLiteral::XgetLiteral (283));

    boxes.answer (1);
    EXPECT_TRUE (second->XupdatePropertyAttributes (167, on));
    EXPECT_FALSE (first->controllerOption);
    EXPECT_TRUE (second->controllerOption);

    // A site master takes the scheduler from every device, and it cannot be switched back on.
    auto* siteMaster = placeDevice<XPelorandSMDevice> (*project, siteMasterModelID, "Site");
    ASSERT_NE (siteMaster, nullptr);
    EXPECT_TRUE (project->XcheckSiteManagerDeviceExists());
    EXPECT_FALSE (first->scheduleOption || second->scheduleOption);
    // The two controller questions are still recorded here. Clearing them makes the count below
    // stand for the scheduler message alone.
    boxes.requests.clear();
    EXPECT_FALSE (first->XupdatePropertyAttributes (166, on));
    EXPECT_FALSE (first->scheduleOption);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, XLiteral::XgetLiteral (286));

    // A device placed now takes no scheduler.
    auto* third = placeDevice<XVarnelDSPDevice> (*project, dspID, "Third");
    // The two options are missing for different reasons: the site master rules out the scheduler,
    // while the controller is still held by the second device since the Yes.
    EXPECT_FALSE (third->scheduleOption || third->controllerOption);
}

TEST_F (XVarnelDSPDeviceTest, ServedControlDevicesFollowTheProject)
{
    auto project = make<XProjectContainer> (130001);
    auto* dsp = placeDevice<XVarnelDSPDevice> (*project, dspID, "Rack");
    auto* panel = placeDevice<XVarnelControlDevice> (*project, 701012, "Panel");
    auto* other = placeDevice<XZorumDevice> (*project, 701021, "Wall");

    // Adding the same panel twice leaves one entry, and the XZorumDevice is not taken as a served
    // controller, so three calls give a list of one.
    dsp->XaddAssociatedControlDevice (panel);
    dsp->XaddAssociatedControlDevice (panel);
    dsp->XaddAssociatedControlDevice (other);
    EXPECT_EQ (dsp->XgetAssociatedControlDeviceList(), juce::Array<XBaseDevice*> ({ panel }));
    EXPECT_EQ (dsp->XgetAssociatedControlDeviceIDList(), juce::Array<unsigned short> ({ panel->componentID }));

    // An ID no device has keeps its place with a null entry.
    dsp->associatedControlDeviceIDs.add (999);
    dsp->XreGenerateAssociatedControlDeviceObject();
    EXPECT_EQ (dsp->XgetAssociatedControlDeviceList(), juce::Array<XBaseDevice*> ({ panel, nullptr }));

    // Removing a device from the project takes its ID out of the lists of the devices serving it.
    // ID 999 stays, since entries are removed for the device that leaves and not for being
    // unresolved.
    project->XremoveChild (panel);
    EXPECT_EQ (dsp->XgetAssociatedControlDeviceIDList(), juce::Array<unsigned short> ({ 999 }));
}

TEST_F (XVarnelDSPDeviceTest, CompileComparesWithTheUnitAndFillsTheCardList)
{
    auto project = projectWithPresets ({ 3, 199 });
    project->projectID = "P-1";
    auto* device = placeDevice<XVarnelDSPDevice> (*project, dspID, "Rack");
    // The panel is placed now but not served yet, so the compiles before
    // XaddAssociatedControlDevice do not compare its file.
    auto* panel = placeDevice<XVarnelControlDevice> (*project, 701012, "Panel");

    // Unmapped: a warning, nothing made.
    Compile unmapped;
    // An unmapped device does not fail the compile: the call returns true, and the caller has to
    // look at included to learn that there is nothing to push.
    EXPECT_TRUE (unmapped.run (*device));
    EXPECT_FALSE (unmapped.included);
    EXPECT_EQ (unmapped.status, QUELTO_RESULT_WARNING);
    EXPECT_EQ (device->netlistImage, nullptr);

    auto* unit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (7100, "Rack Unit");
    ASSERT_TRUE (device->XmapPhysicalDevice (7100));
    // This is a reference to the identity the unit reports, so each assignment below changes what
    // the next compile compares with. Rate 1 differs from the device's rate 0.
    auto& reported = identityOf<XVarnelDeviceID> (unit);
    reported.samplingRate = 1;

    // Another rate at the unit: 4, whatever the hashes.
    Compile rate;
    // Text from an earlier device must survive, as one message gathers the lines of several
    // devices. It comes back unchanged because this compile has nothing to add.
    rate.message = "earlier device line\n";
    ASSERT_TRUE (rate.run (*device)) << rate.message;
    EXPECT_TRUE (rate.included && rate.online);
    EXPECT_EQ (rate.target, "Rack Unit");
    EXPECT_EQ ((int) rate.modified, 4);
    EXPECT_EQ (rate.message, "earlier device line\n");

    ASSERT_NE (device->presetImage, nullptr);
    EXPECT_EQ (device->presetImage->XgetPresetName (3), "Preset 3");
    EXPECT_EQ (device->presetImage->XgetPresetName (199), "Preset 199");
    EXPECT_EQ (device->presetImage->XgetPresetName (5), "");

    // The same design at the unit but preset 199: 2; all 200 the same: 1.
    reported.samplingRate = 0;
    // With the rates equal again, this compile provides the images whose hashes are copied to the
    // unit, as if this design had been loaded there.
    Compile first;
    ASSERT_TRUE (first.run (*device));
    reported.netlistHash = device->netlistImage->XgetHashText();
    reported.schematicHash = device->schematicImage->XgetHashText();
    device->presetImage->XgenerateAllHash();

    // Slots without a preset have their hash copied too. Just two of the 200 slots are filled
    // here.
    for (juce::uint16 slot = 0; slot < 200; ++slot)
        reported.XsetDevicePresetHash (slot, device->presetImage->XgetHash (slot));

    // One differing slot out of 200 is enough for result 2, with the netlist and schematic hashes
    // still equal.
    reported.XsetDevicePresetHash (199, "other");
    Compile differs;
    ASSERT_TRUE (differs.run (*device));
    EXPECT_EQ ((int) differs.modified, 2);

    reported.XsetDevicePresetHash (199, device->presetImage->XgetHash (199));
    // The unit's netlist and schematic hashes come from the compile named first, two compiles
    // back. Result 1 therefore also needs an unchanged design to give the same hashes each time; a
    // time stamp in the hashed data would break it.
    Compile same;
    ASSERT_TRUE (same.run (*device));
    EXPECT_EQ ((int) same.modified, 1);

    // A served panel: its file's hash (checked by md5sum) must match the unit's too.
    device->XaddAssociatedControlDevice (panel);
    Compile served;
    ASSERT_TRUE (served.run (*device));
    // The design is still the same, but the unit has not been given the hash of the panel file,
    // which alone turns 1 into 2.
    EXPECT_EQ ((int) served.modified, 2);
    // The compile writes the panel file, and its path is found by the unit's ID, 7100, not by the
    // device.
    const auto file = XVarnelDSPDevice::XgetTouchPanelConfigFile (7100);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("<VARNEL_CONTROL_DEVICE")) << file.loadFileAsString();
    // Starting at -1 makes the check below fail if the program never sets an exit code. md5sum
    // prints the hash, then spaces and the file name, so the text is cut at the first space.
    int exitCode = -1;
    const auto md5 = runProgram ({ "md5sum", file.getFullPathName() }, exitCode).upToFirstOccurrenceOf (" ", false, false);
    ASSERT_EQ (exitCode, 0);
    reported.touchConfigHash = md5;
    Compile servedSame;
    ASSERT_TRUE (servedSame.run (*device));
    EXPECT_EQ ((int) servedSame.modified, 1) << md5;

    // The options go with the netlist.
    auto* netlist = dynamic_cast<XDSPVarnelNetlist*> (device->netlistImage.get());
    ASSERT_NE (netlist, nullptr);
    // Web is off unless asked for, while the other two are on because this is the first device
    // placed in the project.
    EXPECT_EQ (netlist->webOption, 0);
    EXPECT_EQ (netlist->scheduleOption, 1);
    EXPECT_EQ (netlist->controllerOption, 1);

    // The card list: IOCARD_MAX 4 with cards in slots 1 and 3.
    auto* analog = dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition ("CARD_ANALOG_IN_4"));
    ASSERT_NE (analog, nullptr);

    // The slots are emptied first, so that cards fitted by the model do not mix with the two set
    // below.
    for (auto& card : device->slotCards)
        card.reset();

    device->slotCards[0] = std::make_unique<XDeviceIOCard> (analog);
    device->slotCards[2] = std::make_unique<XDeviceIOCard> (analog);
    Compile cards;
    ASSERT_TRUE (cards.run (*device));
    // Fetched again after the compile, which may have put a new image into the device.
    netlist = dynamic_cast<XDSPVarnelNetlist*> (device->netlistImage.get());
    ASSERT_NE (netlist, nullptr);
    EXPECT_EQ (netlist->cardCount, 4u);
    // The list goes by slot and not by card: slots 1 to 4 give the card, 9999999 for an empty
    // slot, the card, 9999999. The count is therefore 4 with two cards fitted, and the entry after
    // the last slot is 0.
    const juce::uint32 expected[] = { analog->ID, 9999999, analog->ID, 9999999, 0 };
    EXPECT_TRUE (std::equal (std::begin (expected), std::end (expected), netlist->cardIDs));

    // A fixed card list goes as it is, unless it is longer than the image holds.
    auto* definition = device->XgetDeviceDefinition();
    TestDefinitions::markChanged();
    // The slots still hold the two analog cards, so a count of 3 shows that the fixed list of the
    // definition takes precedence over them.
    definition->hardcodedCards = true;
    definition->hardcodedCardList = { 11, 12, 13 };
    Compile fixed;
    ASSERT_TRUE (fixed.run (*device));
    netlist = dynamic_cast<XDSPVarnelNetlist*> (device->netlistImage.get());
    EXPECT_EQ (netlist->cardCount, 3u);
    EXPECT_EQ (netlist->cardIDs[2], 13u);

    // Adds 14 to 35, which is 22 entries on top of the three, 25 in all.
    for (int k = 3; k < 25; ++k)
        definition->hardcodedCardList.add (k + 11);

    Compile tooMany;
    ASSERT_TRUE (tooMany.run (*device));
    netlist = dynamic_cast<XDSPVarnelNetlist*> (device->netlistImage.get());
    // A list that is too long is dropped as a whole, not cut to fit, and the compile still
    // succeeds.
    EXPECT_EQ (netlist->cardCount, 0u);
    EXPECT_EQ (netlist->cardIDs[0], 0u);
}

TEST_F (XVarnelDSPDeviceTest, PushSendsTheNetworkTablesAndConsumesTheImages)
{
    auto project = projectWithPresets ({});
    auto* device = placeDevice<XVarnelDSPDevice> (*project, dspID, "Rack");
    auto* unit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (7200);
    ASSERT_TRUE (device->XmapPhysicalDevice (7200));

    juce::Array<XPhysicalDevice*> units;
    juce::String message;

    // The project controller takes the drivers of the control logic along.
    ASSERT_TRUE (device->controllerOption);
    ASSERT_NE (project->XgetControlSchematic(), nullptr);
    project->XgetControlSchematic()->installedDriverIDs = { 5, 7 };

    Compile compile;
    ASSERT_TRUE (compile.run (*device)) << compile.message;
    // The push clears the device's image, so a counted reference must be taken before it to look
    // at the netlist afterwards. The push fills in the network tables, which is why they are read
    // from this object later.
    juce::ReferenceCountedObjectPtr<XDSPQueltoNetlist> sentNetlist (device->netlistImage);
    EXPECT_TRUE (device->XpushProjectToPhysicalDevice (units, false, true, message)) << message;
    EXPECT_EQ (commandsOf (unit->XgetDeviceProxy()).joinIntoString ("|"), "13 mode0 image image image image 0 Rack ");
    EXPECT_EQ (units, juce::Array<XPhysicalDevice*> ({ unit }));
    EXPECT_EQ (device->netlistImage, nullptr);

    // A device without network points sends 64 empty entries of each table.
    auto* card = dynamic_cast<XDSPCardNetlist*> (sentNetlist.get());
    ASSERT_NE (card, nullptr);
    // 64 entries of 12 bytes are 768 zero bytes. The table is sent at its full size even when it
    // is empty.
    EXPECT_EQ (tableHex (card->XgetNetworkLogicTable(), 64), juce::String::repeatedString ("00", 64 * 12));
    EXPECT_EQ (tableHex (card->XgetNetworkControlTable(), 64), juce::String::repeatedString ("00", 64 * 12));
    EXPECT_EQ (card->XgetLuaDriverList(), "5 7");
    EXPECT_EQ (card->XgetGenericProtocolLength(), 0u);

    // The images went with the push; the force flag asks for command 14.
    message.clear();
    // No compile lies between this push and the last, so there is nothing to send: the call fails
    // with a message naming the device and sends no command.
    EXPECT_FALSE (device->XpushProjectToPhysicalDevice (units, true, true, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (68) + "Rack\n");

    // Once the load before has ended (one load at a time on a unit).
    recordOf (unit->XgetDeviceProxy()).endCommand (false);
    ASSERT_TRUE (compile.run (*device));
    EXPECT_TRUE (device->XpushProjectToPhysicalDevice (units, true, true, message));
    // Index 1 is the second command recorded. It would be index 2 if the failed push above had
    // sent something.
    EXPECT_TRUE (commandsOf (unit->XgetDeviceProxy())[1].startsWith ("14 mode0"));

    // A refused command keeps the unit out of the list.
    recordOf (unit->XgetDeviceProxy()).endCommand (false);
    recordOf (unit->XgetDeviceProxy()).accept = false;
    ASSERT_TRUE (compile.run (*device));
    // The list still holds the unit from the pushes before. Without clearing it, the check below
    // could not tell whether this push added it.
    units.clear();
    message.clear();
    EXPECT_FALSE (device->XpushProjectToPhysicalDevice (units, false, true, message));
    EXPECT_TRUE (units.isEmpty());
    EXPECT_EQ (message, XLiteral::XgetLiteral (67) + "Rack\n");
    // The images are gone even though the unit refused the command, so a retry has to start with a
    // compile.
    EXPECT_EQ (device->netlistImage, nullptr);
}

TEST_F (XVarnelDSPDeviceTest, DesignExportAndImportKeepTheDevicesCardsAndRate)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XVarnelDSPDevice> (*project, dspID, "Rack");
    auto element = parse (fullElement);
    auto source = make<XVarnelDSPDevice> (dspID, project.get());
    ASSERT_TRUE (source->XloadXML (element.get()));
    // The loaded element has no schematic, so the default one is made here; without it there would
    // be nothing to export.
    ASSERT_TRUE (source->XcreateDefaultChild());

    // The design carries the schematic without cards and the controller.
    auto design = folder.child ("design.dspxml");
    ASSERT_TRUE (source->XexportSchematic (design));
    const auto text = design.loadFileAsString();
    EXPECT_TRUE (text.contains ("XML_TYPE=\"1\"")) << text;
    EXPECT_TRUE (text.contains ("<VARNEL_CONTROL_DEVICE")) << text;
    EXPECT_FALSE (text.contains ("DEF_ID=\"65511\"")) << text;
    int exitCode = -1;
    // The comma makes the program run before its exit code is compared. With --noout, xmllint just
    // parses the file, which shows that it is well-formed XML.
    EXPECT_EQ ((runProgram ({ "xmllint", "--noout", design.getFullPathName() }, exitCode), exitCode), 0);

    // Import: the device's own cards come back, the controller arrives with its entry.
    juce::String message;
    ASSERT_TRUE (device->XimportSchematic (design, message)) << message;
    // The target had no controller element of its own, so this one and its 0xFFFF entry come from
    // the design file.
    ASSERT_NE (device->builtInController, nullptr);
    EXPECT_EQ (device->associatedControlDeviceIDs.getFirst(), 0xFFFF);
    EXPECT_TRUE (elementText (*device).contains ("DEF_ID=\"65511\""));

    // A design at 96 kHz comes in at the device's 48 kHz.
    auto fast = folder.child ("fast.dspxml");
    // Rate 0 is 48 kHz and 1 is 96 kHz. The device keeps its own rate, so the imported schematic
    // must read 0 again.
    ASSERT_TRUE (fast.replaceWithText (text.replace ("SAMPLING_RATE=\"0\"", "SAMPLING_RATE=\"1\"")));
    ASSERT_TRUE (device->XimportSchematic (fast, message)) << message;
    EXPECT_EQ (device->XgetSchematicSamplingRate(), 0);

    // Without a controller in the file the device has none, and no entry for one.
    auto bare = folder.child ("bare.dspxml");
    // The schematic stands before the controller in the file. Cutting there also loses the end tag
    // of the root, which has to be added again for the text to parse.
    ASSERT_TRUE (bare.replaceWithText (text.upToFirstOccurrenceOf ("<VARNEL_CONTROL_DEVICE", false, false) + "\n</QUELTO>"));
    ASSERT_TRUE (device->XimportSchematic (bare, message)) << message;
    EXPECT_EQ (device->builtInController, nullptr);
    EXPECT_FALSE (device->associatedControlDeviceIDs.contains (0xFFFF));

    // A Pelorand design is refused and the schematic stays.
    auto* kept = device->children[0];
    auto pelorand = folder.child ("pelorand.dspxml");
    ASSERT_TRUE (pelorand.replaceWithText (text.replace ("DSP_TYPE=\"1\"", "DSP_TYPE=\"0\"")));
    EXPECT_FALSE (device->XimportSchematic (pelorand, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (261));
    EXPECT_EQ (device->children[0], kept);

    // An export that cannot be written keeps the old target.
    auto locked = folder.child ("locked");
    ASSERT_TRUE (locked.createDirectory());
    auto lockedTarget = locked.getChildFile ("design.dspxml");
    ASSERT_TRUE (lockedTarget.replaceWithText ("old design"));
    ASSERT_TRUE (locked.setReadOnly (true));

    // Some users, such as root, can write to a read-only directory. The probe file finds that out,
    // and the check is left out where the lock has no effect.
    if (! locked.getChildFile ("probe").create().wasOk())
    {
        // The directory is locked but not the file in it. An export that wrote straight into the
        // target would succeed here and lose the old design; one that first makes a new file
        // beside it fails with the old text intact.
        EXPECT_FALSE (device->XexportSchematic (lockedTarget));
        EXPECT_EQ (lockedTarget.loadFileAsString(), "old design");
    }

    // Write access has to come back, or the files in the directory could not be deleted.
    locked.setReadOnly (false);
    auto empty = make<XVarnelDSPDevice> (dspID);
    EXPECT_FALSE (empty->XexportSchematic (folder.child ("none.dspxml")));
    EXPECT_FALSE (folder.child ("none.dspxml").exists());
}

TEST_F (XVarnelDSPDeviceTest, TheNetworkLogicTableTakesTheFirst64ConnectedSources)
{
    auto project = projectWithPresets ({});
    auto* device = placeDevice<XVarnelDSPDevice> (*project, dspID, "Rack");
    auto* source = addSiteDevice (*project, "Source");
    // Eight different bytes, so a wrong byte order would show in the hex text.
    source->mappedDeviceID = 0x0102030405060708;

    // 70 network logic inputs; the first three fed by the source's ports 5, 6 and 7.
    for (int k = 0; k < 70; ++k)
    {
        auto* point = dynamic_cast<RUZ*> (XBaseObject::XcreateObject (RUZ::C_IOTypeToObjectID[3], device, nullptr));
        ASSERT_NE (point, nullptr);
        point->direction = 0;
        // The point goes in at the old count, which then goes up by one, so inputCount - 1 is the
        // position just filled. The point's own index must agree with it.
        device->inputPoints.set (device->inputCount++, point);
        point->XsetPointIndex (device->inputCount - 1);
    }

    // The device may have inputs of its own before the 70. With 4 of them the count is 74 and the
    // first new point is at 4.
    const int firstLogic = device->inputCount - 70;

    for (int k = 0; k < 3; ++k)
    {
        source->addPort (3, 1, "Out " + juce::String (k));
        // The type index differs from the list position on purpose: the link uses positions 0 to
        // 2, while the table must carry 5 to 7.
        source->outputPoints[k]->typeIndex = 5 + k;
        ASSERT_NE (source->outputPoints[k]->XcreateNewOutputLink (source->componentID, k, device->componentID, firstLogic + k), nullptr);
    }

    // The links so far hold component IDs and point positions. Connecting them joins both ends,
    // which the push needs to find the source of an input.
    project->XreConnectChildComponentLinks();
    addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (7300);
    ASSERT_TRUE (device->XmapPhysicalDevice (7300));
    Compile compile;
    ASSERT_TRUE (compile.run (*device)) << compile.message;
    juce::ReferenceCountedObjectPtr<XDSPQueltoNetlist> sent (device->netlistImage);

    // Cleared after the compile, so the warning counted at the end must come from the push.
    clearLog();
    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    ASSERT_TRUE (device->XpushProjectToPhysicalDevice (units, false, true, message)) << message;
    auto* card = dynamic_cast<XDSPCardNetlist*> (sent.get());
    ASSERT_NE (card, nullptr);

    // Big-endian device ID and point, entry by entry; the rest (0, 0).
    EXPECT_EQ (tableHex (card->XgetNetworkLogicTable(), 4),
               "010203040506070800000005" "010203040506070800000006" "010203040506070800000007" "000000000000000000000000");
    // Starts at the fourth entry, 36 bytes in, and covers the 61 entries left of 64.
    EXPECT_EQ (tableHex (card->XgetNetworkLogicTable() + 3 * 12, 61), juce::String::repeatedString ("00", 61 * 12));
    EXPECT_EQ (tableHex (card->XgetNetworkControlTable(), 64), juce::String::repeatedString ("00", 64 * 12));
    // With 70 inputs, six are over the limit. The push still succeeds and logs one line for the
    // device, not one for each extra point.
    EXPECT_EQ (countLog ("has more than 64 network logic or network control points"), 1);
}
