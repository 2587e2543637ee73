/*
 * Exercises the behaviour third-party devices share: saving and loading, unit mapping, property
 * rows, bill of materials, drawing, compile and the Dante part of a push. Many tests run a table
 * of cases, each on a fresh device from device(), whose definition ID decides which cards and
 * mappings it has. The Dante tests map a device to a recording unit, report that unit's channels
 * to it, push, and compare the recorded calls as one joined text. In those tests, ports, labels,
 * links and mapping have to be in place before the push, as its calls are worked out from them.
 */
#include "model/devices/DeviceFixtures.h"
#include "model/devices/X3rdPartyDevice.h"
#include "model/devices/XDeviceDanteSetup.h"
#include "net/dante/XDanteRefusals.h"
#include "support/TestGui.h"
#include "model/core/XDxfDocWriter.h"
#include "services/XLiteral.h"
#include "services/XPropertyDataList.h"

using namespace DeviceFixtures;

class XVarnelBaseDeviceTest : public DeviceTest
{
protected:
    // The definition chosen sets the device's abilities. The tests use 4999 where no card-based
    // definition should be found, and 900001 for a device with control mapping but no config
    // mapping.
    std::unique_ptr<X3rdPartyDevice> device (QueltoObjectID definitionID = varnelDSPDefinitionID)
    {
        return cardDevice<X3rdPartyDevice> (definitionID);
    }

    /** Fits cards into the device's slots and its Dante slot, as the property sheet does. */
    static void fitCards (X3rdPartyDevice& d, juce::StringArray slots, const juce::String& danteCard)
    {
        // Slots beyond the given names keep what they had. The list may not be longer than the
        // device's own array of slot names.
        for (int i = 0; i < slots.size(); ++i)
            d.slotCardNames[i] = slots[i];

        d.danteCardName = danteCard;
        // Names come first, then the card objects made from them, then the points. An assertion
        // that fails here leaves only this helper, not the calling test.
        d.xreGenerateIOOptionCardObject();
        ASSERT_TRUE (d.XreConstructIOPointsFromDefinition());
    }

    /** Dante proxies of the test's units: they outlive the units (the fixture's end deletes those). */
    juce::OwnedArray<XDanteDeviceProxy> danteProxies;
};

//==============================================================================
TEST_F (XVarnelBaseDeviceTest, MappingAttributesRoundTripThroughTheProjectFile)
{
    struct Case { const char* what; juce::int64 mapped; const char* ip; bool writesID; bool writesIP; juce::uint64 controlID; };
    const Case cases[] = {
        { "nothing mapped", 0, "", false, false, 0x0F00000000000000ULL },
        { "negative ID", -5, "", true, false, 0x0F00000000000000ULL },
        { "address", 1234, "10.0.0.5", true, true, 0x0F0000000A000005ULL },
        { "no address", 0, "abc<&\"", false, true, 0x0F00000000000000ULL },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto d = device();
        // Set directly and not through the mapping call, so IDs that belong to no unit can be
        // written too.
        d->mappedDeviceID = c.mapped;
        d->controlDeviceIP = c.ip;

        const auto text = elementText (*d);
        EXPECT_EQ (text.contains ("MAPPED_DEVICE_ID=\"" + juce::String (c.mapped) + "\""), c.writesID) << text;
        EXPECT_EQ (text.contains ("MAPPED_CONTROL_IP"), c.writesIP) << text;

        // Loaded back: the ID stays without a lookup (no unit has it), the address gives the control ID.
        auto loaded = writeAndReload<X3rdPartyDevice> (*d, 701005);
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (loaded->mappedDeviceID, c.mapped);
        EXPECT_EQ (loaded->mappedUnit, nullptr);
        EXPECT_EQ (loaded->controlDeviceIP, juce::String (c.ip));
        EXPECT_EQ (loaded->controlDeviceID, c.controlID);
    }
}

TEST_F (XVarnelBaseDeviceTest, OnlyAMasterCardThatIsNotFixedIsWrittenWithTheDevice)
{
    constexpr QueltoObjectID genericThirdPartyID = 701005;   // custom master card

    // The custom master card carries the device's own point counts and comes back with them.
    auto custom = device (genericThirdPartyID);
    // Three inputs and two outputs, read back below with direction 0 for inputs and 1 for outputs.
    setDantePorts (*custom, 3, 2);
    const auto text = elementText (*custom);
    EXPECT_TRUE (text.startsWith ("\n<THIRD_PARTY_DEVICE DEF_ID=\"701005\"")) << text;
    // Equal first and last positions mean at most one card element. Both searches give -1 when
    // there is none, which is why the next check is needed as well.
    EXPECT_EQ (text.indexOf ("<DEVICE_IO_CARD"), text.lastIndexOf ("<DEVICE_IO_CARD")) << text;
    EXPECT_TRUE (text.contains ("<DEVICE_IO_CARD")) << text;

    auto loaded = writeAndReload<X3rdPartyDevice> (*custom, genericThirdPartyID);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->XgetNumIOPoints (2, 0), 3);
    EXPECT_EQ (loaded->XgetNumIOPoints (2, 1), 2);
    // Loads a second time under another file name. Comparing the two loaded devices shows that a
    // further round trip changes nothing in the text.
    auto again = writeAndReload<X3rdPartyDevice> (*loaded, genericThirdPartyID, "again.xml");
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (elementText (*again), elementText (*loaded));

    // A fixed master card comes from the definition and is not written.
    auto fixed = device (pelorandDSPDefinitionID);
    ASSERT_NE (fixed->masterCard, nullptr);
    EXPECT_FALSE (fixed->masterCard->XisConfigurable());
    EXPECT_FALSE (elementText (*fixed).contains ("<DEVICE_IO_CARD")) << elementText (*fixed);
}

TEST_F (XVarnelBaseDeviceTest, AStoredUnitIsMappedOnLoadWhenItIsKnown)
{
    auto project = make<XProjectContainer> (130001);
    auto* unit = addUnit<XPhysicalDevice> (77);

    // One ID that is known, one that is not, none at all, and the known one negated, which must
    // not be taken for 77.
    for (juce::int64 stored : { (juce::int64) 77, (juce::int64) 78, (juce::int64) 0, (juce::int64) -77 })
    {
        SCOPED_TRACE (stored);
        auto d = device();
        d->mappedDeviceID = stored;
        auto loaded = writeAndReload<X3rdPartyDevice> (*d, 701005);
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (loaded->mappedUnit, stored == 77 ? unit : nullptr);
        // The ID survives even where no unit was found, so the mapping is not lost while its unit
        // is away.
        EXPECT_EQ (loaded->mappedDeviceID, stored);
    }

    // Mapping a device of the project marks the project modified; a unit nobody has does not.
    auto owned = cardDevice<X3rdPartyDevice> (varnelDSPDefinitionID, project.get());
    // Kept before release() gives the device to the project, which owns it from then on.
    auto* placed = owned.get();
    project->XaddChild (owned.release());
    // Building the project may have set these flags. They are cleared so that what follows shows
    // the effect of the mapping call alone.
    project->modified = placed->modified = false;
    EXPECT_FALSE (placed->XmapPhysicalDevice (99));
    EXPECT_FALSE (project->modified);
    EXPECT_TRUE (placed->XmapPhysicalDevice (77));
    EXPECT_TRUE (project->modified);
    // Exactly one listener, so the devices loaded in the loop above have left none behind.
    EXPECT_EQ (unit->statusListeners.size(), 1);
    project->modified = placed->modified = false;
    // Has to undo both sides: the project is marked as modified again and the unit loses its
    // listener.
    EXPECT_TRUE (placed->XunMapPhysicalDevice());
    EXPECT_TRUE (project->modified);
    EXPECT_TRUE (unit->statusListeners.isEmpty());
}

TEST_F (XVarnelBaseDeviceTest, QueriesAreAnsweredFromTheDefinitionOrTheFallbacks)
{
    auto d = device();
    EXPECT_EQ (d->XgetDeviceModel(), "GENERIC_VARNEL_DSP");
    EXPECT_EQ (d->XgetDevicePhysicalModelName(), "GENERIC_VARNEL_DSP");
    EXPECT_EQ (d->XgetDevicePhysicalProcessorName(), "PROC_GENERIC_VARNEL");
    EXPECT_EQ ((int) d->XgetDSPDeviceType(), 1);
    EXPECT_FALSE (d->XisDeviceFixedArchitecture());
    EXPECT_TRUE (d->XisSupportImportDesign() && d->XisSupportExportDesign());
    EXPECT_TRUE (d->XisSupportConfigMapping() && d->XisSupportControlMapping());
    EXPECT_EQ (d->XgetDeviceMaxAudioIO(), 64);
    EXPECT_EQ (d->XgetDeviceHWModuleID(), 1025);
    EXPECT_EQ (d->XgetDeviceMaxSysChannel(), 16);
    EXPECT_EQ (d->XgetDeviceProjectPermID(), (juce::int64) d->componentID);
    EXPECT_EQ (d->width, 250);
    EXPECT_EQ (d->height, 120);

    // Its own point counts, not a unit's.
    setDantePorts (*d, 3, 5);
    EXPECT_EQ (d->XgetNumIOPoints (2, 0), 3);
    EXPECT_EQ (d->XgetNumIOPoints (2, 1), 5);
    // A card type the device does not have counts as zero points.
    EXPECT_EQ (d->XgetNumIOPoints (40, 1), 0);

    // Without a card-based definition.
    auto bare = device (4999);
    EXPECT_TRUE (bare->XisDeviceFixedArchitecture());
    EXPECT_FALSE (bare->XisSupportConfigMapping() || bare->XisSupportControlMapping() || bare->XisSupportImportDesign());
    EXPECT_EQ (bare->XgetDeviceMaxAudioIO() + bare->XgetDeviceMaxHWChannel(), 0);
    EXPECT_EQ (bare->XgetDeviceImageName(), "device_default_png");
    // An ID is still returned without a definition, namely the generic one, and the fallback is
    // logged once.
    EXPECT_EQ (bare->XgetNetworkViewGUIObjectID(), 410000);
    EXPECT_EQ (countLog ("XVarnelBaseDevice::XgetNetworkViewGUIObjectID: Cannot obtain Network View Object ID! Trying Generic Object"), 1);
}

TEST_F (XVarnelBaseDeviceTest, ManufacturerAndModelRowsFollowTheDefinitionsVendor)
{
    auto* unknownVendor = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::C_Singleton.varnelDeviceLibrary.XgetDefinition (900001u));
    ASSERT_NE (unknownVendor, nullptr);
    // The definition sits in a library shared through a singleton, so the change would be seen
    // outside this test. It is therefore flagged before it is made.
    TestDefinitions::markChanged();
    unknownVendor->manufacturer = "Unknown";

    // The maker's own devices ignore the overrides and show read-only rows. For an unknown vendor
    // a filled override wins and an empty one falls back to the definition. With no definition
    // there is nothing to fall back on, so an empty model stays empty.
    struct Case { const char* what; QueltoObjectID id; const char* overrideManufacturer; const char* overrideModel;
                  const char* manufacturer; const char* model; bool readOnly; };
    const Case cases[] = {
        { "maker's own", varnelDSPDefinitionID, "Mine", "Mine", "Quelto", "Generic Varnel DSP", true },
        { "unknown vendor", 900001, "", "", "Unknown", "Generic Dante Device", false },
        { "unknown vendor, overrides", 900001, "Acme", "Box 9", "Acme", "Box 9", false },
        { "no definition", 4999, "Acme", "", "Acme", "", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto d = device (c.id);
        d->overrideManufacturer = c.overrideManufacturer;
        d->overrideModel = c.overrideModel;
        XPropertyDataList list;
        EXPECT_TRUE (d->XloadPropertyAttributes (list, true, true));
        // Row 20 holds the manufacturer and row 42 the model.
        EXPECT_EQ (list.XgetPropertyData (20).value.toString(), c.manufacturer);
        EXPECT_EQ (list.XgetPropertyData (42).value.toString(), c.model);
        EXPECT_EQ (list.XgetPropertyData (20).readOnly, c.readOnly);
        EXPECT_EQ (list.XgetPropertyData (42).readOnly, c.readOnly);
    }
}

TEST_F (XVarnelBaseDeviceTest, BillOfMaterialsCountsEqualCardsInTheOrderOfTheirFirstSlot)
{
    // Equal cards are counted together at the place of their first slot. Slots 0 and 2 hold the
    // same input card and give "2 x" in front, slot 1 follows, and the Dante card comes last. A
    // device with the Dante option but no card fitted still gets an entry, with an empty name: "1
    // x ()".
    struct Case { const char* what; juce::StringArray slots; const char* dante; const char* options; };
    const Case cases[] = {
        { "two of a kind, one other, Dante", { "CARD_ANALOG_IN_4", "CARD_ANALOG_OUT_4", "CARD_ANALOG_IN_4" }, "CARD_DANTE_48K",
          "2 x (4 Channel Analog Input Card), 1 x (4 Channel Analog Output Card), 1 x (Dante Card 64x64 (48 kHz))" },
        { "Dante option, no card", {}, "", "1 x ()" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto d = device();
        d->XsetName ("Rack");
        fitCards (*d, c.slots, c.dante);
        XBOMData row;
        XBOMList rows;
        bool added = false;
        int item = 0, cable = 0;
        d->XfillBOMList (&row, true, added, rows, true, item, cable);
        EXPECT_EQ (row.deviceOptions, c.options);
        EXPECT_EQ (*row.manufacturer, "Quelto");
        EXPECT_EQ (*row.model, "Generic Varnel DSP");
        EXPECT_EQ (*row.deviceName, "Rack");
    }

    // No configurable cards and no Dante option: no options text; overrides replace the definition's texts.
    auto fixed = device (pelorandDSPDefinitionID);
    // Only the model is overridden here, so the expected text can come from nowhere but the
    // override.
    fixed->overrideModel = "Custom model";
    XBOMData row;
    XBOMList rows;
    bool added = false;
    int item = 0, cable = 0;
    fixed->XfillBOMList (&row, false, added, rows, true, item, cable);
    EXPECT_TRUE (row.deviceOptions.isEmpty());
    EXPECT_EQ (*row.model, "Custom model");

    // A null row is logged and otherwise ignored.
    fixed->XfillBOMList (nullptr, false, added, rows, true, item, cable);
    EXPECT_EQ (countLog ("XVarnelBaseDevice::XfillBOMList: null bomData"), 1);
}

TEST_F (XVarnelBaseDeviceTest, TheDrawingShowsTheMacLineOnlyForConfigMappedDevices)
{
    auto* unit = addUnit<XPhysicalDevice> (0x42);

    // A null line means that the drawing must not contain the Mac line at all, which is different
    // from the line saying "Not Mapped".
    struct Case { const char* what; QueltoObjectID id; bool map; const char* line; };
    const Case cases[] = {
        { "mapped", pelorandDSPDefinitionID, true, "Mac : 00-1A-2B-3C-4D-42" },
        { "not mapped", pelorandDSPDefinitionID, false, "Mac : Not Mapped" },
        { "no config mapping", 900001, false, nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto d = device (c.id);

        if (c.map)
        {
            // The braces keep the assertion macro's own if and else apart from the if around it.
            ASSERT_TRUE (d->XmapPhysicalDevice (0x42));
        }

        auto file = folder.child ("block.dxf");
        // All cases write to the same file, and a JUCE file stream appends to one that exists.
        // Without the deletion, a Mac line from an earlier case would be found again.
        file.deleteFile();
        {
            // The inner block ends the stream's life, so its buffer is written out before the file
            // is read.
            juce::FileOutputStream stream (file);
            juce::Point<int> origin (0, 1000), size (1000, 1000);
            unsigned int handle = 100;
            EXPECT_TRUE (d->XprintDXFAttribute (&stream, &origin, &size, handle, 0));
        }

        const auto text = file.loadFileAsString();
        // The drawing holds the text in escaped form, so the search text goes through the same
        // escaping.
        EXPECT_EQ (text.contains (XDxfDocWriter::XescapeMText ("Mac : ")), c.line != nullptr);

        if (c.line != nullptr)
        {
            EXPECT_TRUE (text.contains (XDxfDocWriter::XescapeMText (c.line))) << text;
        }
    }

    EXPECT_EQ (unit->XgetDeviceImageName(), "unit_png");
}

TEST_F (XVarnelBaseDeviceTest, DanteOutputLabelsMustBeSetAndUnique)
{
    auto d = device (4999);
    setDantePorts (*d, 2, 3);
    ASSERT_EQ (d->outputPoints.size(), 3);
    // Only the second output has a label of its own; the first and third go by their default names
    // "Dante 1" and "Dante 3".
    d->outputPoints[1]->label = "Main L";
    auto* renamed = d->outputPoints[0];

    // A name is compared with the labels of the other outputs, or with their default names where
    // no label is set. "Dante 3" is therefore taken by the unlabelled third output, while "Dante
    // 1" is the point's own and passes. Inputs are not held against outputs.
    struct Case { const char* what; RUZ* point; const char* label; bool accepted; juce::String message; };
    const Case cases[] = {
        { "empty", renamed, "", false, XLiteral::XgetLiteral (224) },
        { "another output's label", renamed, "Main L", false, XLiteral::XgetLiteral (225) + "Main L" },
        { "another output's default name", renamed, "Dante 3", false, XLiteral::XgetLiteral (225) + "Dante 3" },
        { "its own name", renamed, "Dante 1", true, {} },
        { "new", renamed, "Stage", true, {} },
        { "an input may repeat", d->inputPoints[0], "Main L", true, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String label (c.label), message;
        EXPECT_EQ (d->XtriggerConnectivityComponentCheckLabelName (false, c.point, c.point, label, message), c.accepted);
        // Accepted names must leave the message empty, and a clash adds the contested label to the
        // literal.
        EXPECT_EQ (message, c.message);
    }
}

TEST_F (XVarnelBaseDeviceTest, ConfigIPInUseNamesTheDevice)
{
    auto d = device();
    d->XsetName ("Rack A");
    d->controlDeviceIP = "10.1.2.3";
    juce::String message ("untouched"), other ("10.1.2.4"), same ("10.1.2.3");
    // Another address must leave the message as it was, hence the filler text.
    EXPECT_FALSE (d->XcheckConfigIPUsed (other, message));
    EXPECT_EQ (message, "untouched");
    EXPECT_TRUE (d->XcheckConfigIPUsed (same, message));
    EXPECT_EQ (message, "Device Config IP address 10.1.2.3 is being used by device Rack A\n\nPlease enter another IP Address.");
}

TEST_F (XVarnelBaseDeviceTest, CompileDecidesWhetherTheDeviceTakesPart)
{
    auto* online = addUnit<XPhysicalDevice> (501, true, "Stage Rack");
    addUnit<XPhysicalDevice> (502, false);

    // Two expectations stand for values the call leaves alone: 9 for the comparison result and
    // "before" for the target name. A device that needs an address is left out without one, even
    // when it is mapped to the online unit 501. With an address and no unit it takes part, and the
    // address serves as its target.
    struct Case { const char* what; QueltoObjectID id; juce::int64 unit; const char* ip;
                  bool included; int status; int modified; bool isOnline; const char* target; };
    const Case cases[] = {
        { "config mapping, unmapped", pelorandDSPDefinitionID, 0, "", false, 1, 9, false, "before" },
        { "config mapping, online unit", pelorandDSPDefinitionID, 501, "", true, 0, 0, true, "Stage Rack" },
        { "config mapping, offline unit", pelorandDSPDefinitionID, 502, "", true, 0, 0, false, "Unit 502" },
        { "both mappings, no address", varnelDSPDefinitionID, 501, "", false, 1, 3, false, "before" },
        { "control mapping, no address", 900001, 0, "", false, 1, 3, false, "before" },
        { "control mapping, address", 900001, 0, "10.0.0.9", true, 0, 3, false, "10.0.0.9" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto d = device (c.id);

        if (c.unit != 0)
        {
            ASSERT_TRUE (d->XmapPhysicalDevice (c.unit));
        }

        if (juce::String (c.ip).isNotEmpty())
            d->XsetControlDeviceID (c.ip);
        else
            d->XclearControlDeviceID();

        XDeviceCompileMaps maps;
        // Starts as the opposite of what is expected, so the check fails if the call does not
        // write it.
        bool included = ! c.included, isOnline = false;
        juce::String target ("before"), message;
        auto modified = (QueltoDSPNetlistModifiedType) 9;
        auto status = QUELTO_RESULT_OK;
        // The call succeeds even when the device is left out; that outcome is told through the
        // included flag and the status.
        EXPECT_TRUE (d->XcompileDevice (maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters, maps.dspTypes,
                                        included, target, isOnline, modified, message, status));
        EXPECT_EQ (included, c.included);
        EXPECT_EQ ((int) status, c.status);
        EXPECT_EQ ((int) modified, c.modified);
        EXPECT_EQ (isOnline, c.isOnline);
        EXPECT_EQ (target, c.target);
        EXPECT_TRUE (message.isEmpty());
    }

    // A warning never lowers an error.
    auto d = device();
    XDeviceCompileMaps maps;
    bool included = true, isOnline = false;
    juce::String target, message;
    // This device has neither unit nor address, the situation that gave status 1 above. Starting
    // from an error, the status must stay one.
    auto modified = QUELTO_NETLIST_NOT_COMPARED;
    auto status = QUELTO_RESULT_ERROR;
    d->XcompileDevice (maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters, maps.dspTypes, included, target, isOnline, modified, message, status);
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    // Each device mapped to this unit was destroyed at the end of its pass and must have taken its
    // listener along.
    EXPECT_EQ (online->statusListeners.size(), 0);
}

//==============================================================================
TEST_F (XVarnelBaseDeviceTest, ThePushSubscribesByTheCurrentDanteNameOfTheSourcesUnit)
{
    // A source device feeds receive port 1 of the device under test, its unit varying by case.
    auto project = make<XProjectContainer> (130001);
    auto* unit = addUnit<RecordingDanteUnit<>> (401, true, "Target Unit");
    unit->danteRecord().deviceName = "target";
    // Two receive channels and no transmit channels, so the push is about inputs only.
    unit->report (2, 0);

    auto sourceOwned = cardDevice<X3rdPartyDevice> (4999, project.get());
    auto* source = sourceOwned.get();
    project->XaddChild (sourceOwned.release());
    source->XsetName ("Source");
    setDantePorts (*source, 0, 2);
    source->outputPoints[1]->label = "Out A";

    auto owned = cardDevice<X3rdPartyDevice> (4999, project.get());
    auto* d = owned.get();
    project->XaddChild (owned.release());
    setDantePorts (*d, 2, 0);
    // The inputs begin with the names the unit already reports, which leaves the subscription as
    // the thing to change.
    d->inputPoints[0]->label = unit->XgetDanteReceiveChannelName (0);
    d->inputPoints[1]->label = unit->XgetDanteReceiveChannelName (1);
    // Joins the source's output with index 1 to this device's input with index 1. The source's
    // unit is swapped later, while the link stays.
    ASSERT_NE (source->outputPoints[1]->XcreateNewOutputLink (source->componentID, 1, d->componentID, 1), nullptr);
    project->XreConnectChildComponentLinks();
    ASSERT_TRUE (d->XmapPhysicalDevice (401));

    // What the push asks of receive channel 1, and what it tells the user it did not do.
    const auto push = [&] (juce::String& told)
    {
        // Calls are cleared at the start, so every result is that of one push.
        unit->calls.clear();
        // Not passed to the push, so it has to exist before the push starts in order to gather
        // what is refused meanwhile.
        XDanteRefusals::XCollection refusals;
        XDeviceDanteSetup::XpushLabelsAndSubscriptions (*d, unit, "push");
        told = refusals.XtakeText();
        juce::StringArray channel1;

        // The prefixes would also match channels 10 and up; with two receive channels on this unit
        // they mean channel 1 alone.
        for (const auto& call : unit->calls)
            if (call.startsWith ("connect 1") || call.startsWith ("clear 1"))
                channel1.add (call);

        return channel1.joinIntoString ("|");
    };

    juce::String told;

    // A Dante unit: its proxy's name, as the unit carries it, before and after a rename elsewhere.
    auto* ampRecord = new XDanteDeviceID();
    ampRecord->deviceID = 402;
    ampRecord->deviceName = "amp";
    // The fixture's array owns the proxy. The test keeps the record's pointer to rename the device
    // later.
    auto* ampProxy = danteProxies.add (new XDanteDeviceProxy (ampRecord));
    auto* amp = new XDantePhysicalDevice (ampProxy);
    amp->XobjectInitialize();
    XPhysicalDeviceManagerTestAccess::XadoptUnit (402, amp);
    ASSERT_TRUE (source->XmapPhysicalDevice (402));
    EXPECT_EQ (push (told), "connect 1 amp Out A");
    // Repeated with the unit's own name, to show that for a Dante unit both sources give the same
    // text.
    EXPECT_EQ (push (told), "connect 1 " + amp->name + " Out A") << "what the unit's own name gave";
    EXPECT_TRUE (told.isEmpty());

    {
        // The record's name is changed under the proxy's state lock. The block releases the lock
        // before the action is sent.
        const juce::ScopedLock lock (ampProxy->XgetStateLock());
        ampRecord->deviceName = "amp-stage";
    }

    // The change of the record alone does not rename the unit. It follows from this action, once
    // the waiting messages have been handled.
    ampProxy->XsendAction (C_proxyActionNameChanged);
    drainMessageQueue();
    ASSERT_EQ (amp->name, "amp-stage");
    EXPECT_EQ (push (told), "connect 1 amp-stage Out A");
    EXPECT_EQ (push (told), "connect 1 " + amp->name + " Out A");

    // A unit of the maker: its Dante module's name, not the unit's.
    auto* stage = addUnit<XPhysicalDevice> (403, true, "Stage Left");
    auto* moduleRecord = new XDanteDeviceID();
    moduleRecord->deviceName = "stage-left-dante";
    // Unit and module carry different names on purpose: "Stage Left" must not appear in the
    // subscription, "stage-left-dante" must.
    stage->XsetDanteAuxDeviceProxy (danteProxies.add (new XDanteDeviceProxy (moduleRecord)));
    ASSERT_TRUE (source->XmapPhysicalDevice (403));
    EXPECT_EQ (push (told), "connect 1 stage-left-dante Out A");
    EXPECT_TRUE (told.isEmpty());

    // No Dante name known (the module away): the channel keeps what the device has, and the
    // user is told which channel was not done and why.
    stage->XsetDanteAuxDeviceProxy (nullptr);
    // Empty means neither a connect nor a clear was asked for channel 1. The user's text counts
    // from one, so channel 1 is called "Input 2" there.
    EXPECT_EQ (push (told), "");
    EXPECT_EQ (told, XDanteRefusals::XheadingText() + "\n\"target\" Input 2, subscription: not changed: the unit of its source \"Source\" has no Dante device name known");
    EXPECT_EQ (countLog ("push: Dante device \"" + d->name + "\" did not take 1 channel label, name or subscription changes"), 1);

    // Unmapped: the channel's subscription is cleared, as ever.
    source->XunMapPhysicalDevice();
    EXPECT_EQ (push (told), "clear 1");
    EXPECT_TRUE (told.isEmpty());
}

//==============================================================================
TEST_F (XVarnelBaseDeviceTest, DantePushLabelsSubscribesAndClearsTheUnitsOtherChannels)
{
    // A source device mapped to a Dante unit feeds receive port 1 of the device under test.
    auto project = make<XProjectContainer> (130001);
    auto* sourceUnit = addUnit<RecordingDanteUnit<>> (300, true, "Source Unit");
    auto* unit = addUnit<RecordingDanteUnit<>> (301, true, "Target Unit");
    // Subscriptions name the Dante device, so this is the text expected in the connect call
    // further down.
    sourceUnit->danteRecord().deviceName = "Source Unit";   // its Dante device's name

    auto sourceOwned = cardDevice<X3rdPartyDevice> (4999, project.get());
    auto* source = sourceOwned.get();
    project->XaddChild (sourceOwned.release());
    setDantePorts (*source, 0, 2);
    source->outputPoints[1]->label = "Mix";
    ASSERT_TRUE (source->XmapPhysicalDevice (300));

    auto owned = cardDevice<X3rdPartyDevice> (4999, project.get());
    auto* d = owned.get();
    project->XaddChild (owned.release());
    // Two inputs and four outputs against a unit with sixteen channels each way, so most channels
    // have no port.
    setDantePorts (*d, 2, 4);
    d->inputPoints[0]->label = "Lectern";
    d->outputPoints[2]->label = "Out Two";
    ASSERT_NE (source->outputPoints[1]->XcreateNewOutputLink (source->componentID, 1, d->componentID, 1), nullptr);
    project->XreConnectChildComponentLinks();
    ASSERT_TRUE (d->XmapPhysicalDevice (301));

    // Sixteen channels each way; the unit already calls transmit channel 0 "Dante 1".
    juce::StringArray transmitNames { "Dante 1" }, receiveNames;
    // Receive names are passed first. Transmit channel 0 already has the default name of the first
    // output, so no label call is expected for it.
    unit->report (16, 16, receiveNames, transmitNames);

    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    juce::Array<XPhysicalDevice*> pushed;
    EXPECT_TRUE (d->XpushProjectPreProcessing (status, message));
    // Four outputs give four mutes; transmit channels 4 to 15 have no port and are left alone. The
    // last number is 1 for muting here and 0 for lifting it after the push.
    EXPECT_EQ (unit->calls.joinIntoString ("|"), juce::StringArray (juce::StringArray ({ "mute 0 1", "mute 1 1", "mute 2 1", "mute 3 1" })).joinIntoString ("|"));

    unit->calls.clear();
    EXPECT_TRUE (d->XpushProjectToPhysicalDevice (pushed, false, false, message));
    // Output 2 uses its own label, while 1 and 3 fall back to "Dante 2" and "Dante 4".
    juce::StringArray expected { "label 1 Dante 2", "label 2 Out Two", "label 3 Dante 4" };

    // Channels 4 to 15 get an empty label, which removes names left from earlier use.
    for (int k = 4; k < 16; ++k)
        expected.add ("label " + juce::String (k));

    // Input 0 has a label but no link, so it is named and cleared. Input 1 has a link but no
    // label, so it takes the default name and the subscription to the source.
    expected.addArray ({ "name 0 Lectern", "clear 0", "name 1 Dante 2", "connect 1 Source Unit Mix" });

    // Receive channels 2 to 15 have no port and are only cleared, without being named.
    for (int k = 2; k < 16; ++k)
        expected.add ("clear " + juce::String (k));

    EXPECT_EQ (unit->calls.joinIntoString ("|"), juce::StringArray (expected).joinIntoString ("|"));

    unit->calls.clear();
    EXPECT_TRUE (d->XpushProjectPostProcessing (status, message));
    EXPECT_EQ (unit->calls.joinIntoString ("|"), juce::StringArray (juce::StringArray ({ "mute 0 0", "mute 1 0", "mute 2 0", "mute 3 0" })).joinIntoString ("|"));

    // Skipping Dante sends nothing; a unit that takes nothing costs one warning line, not the push.
    unit->calls.clear();
    EXPECT_TRUE (d->XpushProjectToPhysicalDevice (pushed, false, true, message));
    EXPECT_TRUE (unit->calls.isEmpty());

    // The unit now refuses each request. The push still returns true and logs once for the whole
    // unit, not once per channel.
    unit->accept = false;
    EXPECT_TRUE (d->XpushProjectToPhysicalDevice (pushed, false, false, message));
    EXPECT_EQ (countLog ("XVarnelBaseDevice::XpushProjectToPhysicalDevice: Dante device"), 1);
    EXPECT_TRUE (message.isEmpty() && pushed.isEmpty() && status == QUELTO_RESULT_OK);

    // More ports than the unit has channels: only the unit's channels are labelled.
    unit->accept = true;
    unit->calls.clear();
    // Now one receive and two transmit channels, with no names known. Label 0 is therefore sent
    // this time, outputs 2 and 3 are dropped, and the linked input 1 has no channel to subscribe.
    unit->report (1, 2, {}, {});
    EXPECT_TRUE (d->XpushProjectToPhysicalDevice (pushed, false, false, message));
    EXPECT_EQ (unit->calls.joinIntoString ("|"), juce::StringArray (juce::StringArray ({ "label 0 Dante 1", "label 1 Dante 2", "name 0 Lectern", "clear 0" })).joinIntoString ("|"));
    // Pushing one device must not send anything to the unit of its source.
    EXPECT_TRUE (sourceUnit->calls.isEmpty());
}

TEST_F (XVarnelBaseDeviceTest, AUnitWithoutDanteGetsNoDanteRequests)
{
    // Records like the other units but is based on the plain unit class, so a Dante request would
    // be noticed if one were made.
    struct PlainUnit : public RecordingDanteUnit<XPhysicalDevice>
    {
        using RecordingDanteUnit<XPhysicalDevice>::RecordingDanteUnit;
    };

    auto* unit = addUnit<PlainUnit> (310);
    // Reports eight channels each way, so the silence below cannot come from a lack of channels.
    unit->report (8, 8);
    auto d = device (4999);
    setDantePorts (*d, 2, 2);
    ASSERT_TRUE (d->XmapPhysicalDevice (310));

    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    juce::Array<XPhysicalDevice*> pushed;
    EXPECT_TRUE (d->XpushProjectPreProcessing (status, message));
    EXPECT_TRUE (d->XpushProjectToPhysicalDevice (pushed, false, false, message));
    EXPECT_TRUE (d->XpushProjectPostProcessing (status, message));
    EXPECT_TRUE (unit->calls.isEmpty());

    // Values no count can have, to show that the call leaves them untouched when it ignores the
    // unit.
    int inputs = -1, outputs = -1;
    d->XupdateDanteIONamesFromPhysicalDevice (inputs, outputs);
    EXPECT_EQ (inputs, -1);
    EXPECT_EQ (countLog ("XVarnelBaseDevice::XupdateDanteIONamesFromPhysicalDevice: NON Dante device called. Ignored"), 1);
}

TEST_F (XVarnelBaseDeviceTest, DanteNamesComeBackFromTheUnit)
{
    auto* unit = addUnit<RecordingDanteUnit<>> (320);
    auto d = device (4999);
    setDantePorts (*d, 3, 3);
    d->inputPoints[2]->label = "kept";
    ASSERT_TRUE (d->XmapPhysicalDevice (320));
    // Receive names, transmit names and transmit labels, in that order. The blank entries differ
    // on purpose: an empty label gives way to the name, while one made of a space counts as set
    // and ends up empty after trimming.
    unit->report (2, 3, { "Mic", "  " }, { "Tx1", "Tx2", "Tx3" }, juce::StringArray { "Left", "", " " });

    int inputs = 0, outputs = 0;
    d->XupdateDanteIONamesFromPhysicalDevice (inputs, outputs);
    // Three input ports meet two receive channels, so two are counted; for the outputs both sides
    // have three.
    EXPECT_EQ (inputs, 2);
    EXPECT_EQ (outputs, 3);
    EXPECT_EQ (d->inputPoints[0]->label, "Mic");
    EXPECT_EQ (d->inputPoints[1]->label, "");
    EXPECT_EQ (d->inputPoints[2]->label, "kept");   // beyond the unit's channels
    EXPECT_EQ (d->outputPoints[0]->label, "Left");  // the label before the name
    EXPECT_EQ (d->outputPoints[1]->label, "Tx2");   // no label: the name
    EXPECT_EQ (d->outputPoints[2]->label, "");      // a blank label stands
}
