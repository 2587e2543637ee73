/*
 * Checks the Varnel device record: how it is written as a DEVICE_VARNEL element, read back,
 * compared and copied. Several tests start from fillVarnel, which gives the fields known values,
 * then change or seed a few and look at what survives. Writing, reading, comparing and copying
 * cover different fields: some are written but ignored on reading, some are copied but not
 * compared, and run-time readings are left alone by a read. A new field therefore needs a decision
 * for each operation and for both kinds of copy.
 */
#include "ids/IdentityTestSupport.h"

using namespace IdentityTestSupport;

using XVarnelDeviceIDTest = ServicesFixture;

TEST_F (XVarnelDeviceIDTest, FreshRecordWritesExactlyItsAlwaysAttributes)
{
    XVarnelDeviceID record;
    // The comparison is exact, so the order of the attributes counts as well as their values, and
    // an attribute that depends on a set field, such as UPGRADING or CARD_3, must be absent.
    EXPECT_EQ (ownAttributesOf (record),
               " LAST_RECALLED_PRESET=\"0\" UNINIT=\"0\""
               " DANTE_MAC_1=\"00-00-00-00-00-00\" DANTE_IP_1=\"0.0.0.0\" DANTE_GATEWAY_1=\"0.0.0.0\" DANTE_SUBNET_1=\"0.0.0.0\" DANTE_DHCP_1=\"1\""
               " DANTE_MAC_2=\"00-00-00-00-00-00\" DANTE_IP_2=\"0.0.0.0\" DANTE_GATEWAY_2=\"0.0.0.0\" DANTE_SUBNET_2=\"0.0.0.0\" DANTE_DHCP_2=\"1\""
               " DNS_IP=\"0.0.0.0\" NTP=\"FALSE\" SCHEDULER=\"FALSE\" SCH_HASH=\"\" CONTROLLER=\"FALSE\" CTL_HASH=\"\""
               " PRJ_HASH=\"\" TP_HASH=\"\" NETLIST_SIZE=\"0\" NETLIST_HASH=\"\" SCHEMATIC_SIZE=\"0\" SCHEMATIC_HASH=\"\""
               " SAMPLING_RATE=\"0\"");
    EXPECT_TRUE (elementOf (record).startsWith ("\n<DEVICE_VARNEL ID=\"0\""));
    EXPECT_TRUE (elementOf (record).endsWith (" SAMPLING_RATE=\"0\">\n</DEVICE_VARNEL>"));

    for (int slot = 0; slot < XVarnelDeviceID::C_slotCount; ++slot)
        EXPECT_TRUE (record.cardObjectID[slot] == 0 && record.cardType[slot] == 0 && record.cardVersion[slot].isEmpty());

    EXPECT_EQ (record.danteDhcp[0], 1);
    EXPECT_EQ (record.danteDhcp[1], 1);
}

TEST_F (XVarnelDeviceIDTest, SlotsAreWrittenOnlyWhenACardIsKnown)
{
    XVarnelDeviceID record;
    record.firmwareUpgrading = true;
    record.cardObjectID[3] = 5;
    record.cardType[3] = 2;
    record.cardVersion[3] = "1.0";
    // Type and version without a card object ID are not carried.
    record.cardType[7] = 4;
    record.cardVersion[7] = "lost";
    // Index 0 follows another rule than the numbered slots: its type is written as CARD_DANTETYPE
    // even though cardObjectID[0] is 0 and CARD_DANTE is left out.
    record.cardType[0] = 9;

    const auto own = ownAttributesOf (record);
    EXPECT_TRUE (own.endsWith (" UPGRADING=\"TRUE\" CARD_3=\"5\" CARDTYPE_3=\"2\" CARD_VER_3=\"1.0\" CARD_DANTETYPE=\"9\"")) << own;
    EXPECT_FALSE (own.contains ("_7="));
    EXPECT_FALSE (own.contains ("CARD_DANTE="));

    XVarnelDeviceID back;
    // Seeded so that the 0 expected below can only come from the read clearing slot 7, which has
    // no attributes in the XML.
    back.cardType[7] = 1;
    roundTrip (record, back);
    EXPECT_EQ (back.cardObjectID[3], 5);
    EXPECT_EQ (back.cardType[3], 2);
    EXPECT_EQ (back.cardVersion[3], "1.0");
    EXPECT_EQ (back.cardType[7], 0);
    EXPECT_TRUE (back.cardVersion[7].isEmpty());
    EXPECT_EQ (back.cardObjectID[0], 0);
    EXPECT_EQ (back.cardType[0], 9);
}

TEST_F (XVarnelDeviceIDTest, FullRecordSurvivesAFileButForTheWriteOnlyAndRunTimeFields)
{
    XVarnelDeviceID record;
    fillVarnel (record);
    // The port is written as an unsigned 32-bit number, so -1 becomes 2^32 - 1 = 4294967295 and
    // has to wrap back to -1 on reading.
    record.controlPort = -1;
    record.XsetDevicePresetHash (12, "p12");

    // xmllint reads the file independently of the record's own reader, so a mistake made alike in
    // writing and reading still shows.
    const auto file = writeDeviceList (folder.child ("Devices.xml"), { &record });
    ASSERT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "string(//DEVICE_VARNEL/@CARD_VER_3)"), record.cardVersion[3]);
    EXPECT_EQ (xmllintXPath (file, "string(//DEVICE_VARNEL/@CONTROL_PORT)"), "4294967295");
    EXPECT_EQ (xmllintXPath (file, "string(//DEVICE_VARNEL/@NETLIST_SIZE)"), "3000000000");
    EXPECT_EQ (xmllintXPath (file, "string(//DEVICE_VARNEL/@REMOTE)"), "TRUE");
    EXPECT_EQ (xmllintXPath (file, "string(//DEVICE_VARNEL/@CARD_24)"), "9999999");

    XVarnelDeviceID back;
    // Own values set before loading let the checks at the end tell a field that was left alone
    // from one that was read.
    back.lastRecalledPreset = 99;
    back.realTimeClockText = "own clock";
    ASSERT_TRUE (loadFromDeviceList (file, "DEVICE_VARNEL", back));

    EXPECT_TRUE (back.XisTheSameID (&record));
    EXPECT_EQ (back.controlPort, -1);
    EXPECT_EQ (back.localPassword, record.localPassword);
    // 3000000000 lies above the signed 32-bit limit of 2147483647, so the size must stay unsigned
    // all the way through the file.
    EXPECT_EQ (back.netlistSize, 3000000000u);
    // The ampersand here and the less-than sign below must be escaped in an attribute, so these
    // two hashes check escaping and its reversal.
    EXPECT_EQ (back.netlistHash, "n&h");
    EXPECT_EQ (back.schematicHash, "s<h");
    EXPECT_TRUE (back.schedulerEnabled && back.controllerEnabled);
    EXPECT_EQ (back.schedulerHash + back.controllerHash + back.projectBackupHash + back.touchConfigHash, "schctlprjtp");
    EXPECT_EQ (back.presetHashes[12], "p12");
    // Written but not read back; never written.
    EXPECT_EQ (back.lastRecalledPreset, 99);
    // uninitState is 2 in a filled record, yet the 0 of the new record remains because UNINIT is
    // not read.
    EXPECT_EQ (back.uninitState, 0);
    EXPECT_EQ (back.realTimeClockText, "own clock");
    EXPECT_FALSE (back.bluetoothState.enabled);
}

TEST_F (XVarnelDeviceIDTest, ReadingOverwritesEveryFieldOfTheForm)
{
    const auto runTimeStateStays = [] (const XVarnelDeviceID& r)
    {
        // Both values come from fillVarnel and must outlast the read, since the element does not
        // carry them.
        EXPECT_EQ (r.resourceUsage[6], 45);
        EXPECT_EQ (r.usbState.name, "usb");
    };

    // Each case pairs the attributes of an element with a check of a record that was filled before
    // the read. A missing attribute therefore has to reset its field: the empty element must turn
    // port 19150 into 0, and the DHCP flags into 0 as well, not into the 1 of a fresh record.
    expectReadCases<XVarnelDeviceID> ("DEVICE_VARNEL", fillVarnel, {
        { "", [] (const XVarnelDeviceID& r) {
              EXPECT_EQ (r.controlPort, 0);
              EXPECT_EQ (r.updatePort, 0);
              EXPECT_TRUE (r.serialNumber.isEmpty() && r.localPassword.isEmpty() && r.devicePassword.isEmpty());
              EXPECT_EQ (r.danteDhcp[0], 0);
              EXPECT_EQ (r.danteDhcp[1], 0);
              EXPECT_FALSE (r.wanBased || r.ntpEnabled || r.recoveryCapable || r.thirdPartyControl || r.firmwareUpgrading);
              EXPECT_EQ (r.cardObjectID[3], 0);
              EXPECT_TRUE (r.cardVersion[0].isEmpty() && r.cardVersion[3].isEmpty());
              EXPECT_EQ (r.netlistSize, 0u); } },
        { "REMOTE=\"true\" NTP=\"True\" RUDEZ_RECOVERY=\"1\" UPGRADING=\"yes\"", [] (const XVarnelDeviceID& r) {
              // Only the exact text TRUE switches a flag on; true, True, 1 and yes read as off.
              EXPECT_FALSE (r.wanBased || r.ntpEnabled || r.recoveryCapable || r.firmwareUpgrading); } },
        { "REMOTE=\"TRUE\" TRD_PARTY_CTL=\"TRUE\" SCHEDULER=\"TRUE\"", [] (const XVarnelDeviceID& r) {
              EXPECT_TRUE (r.wanBased && r.thirdPartyControl && r.schedulerEnabled);
              EXPECT_FALSE (r.controllerEnabled); } },
        { "CONTROL_PORT=\"19150abc\" SAMPLING_RATE=\"-2\" CARD_5=\"12\" CARDTYPE_5=\"3\" CARD_VER_5=\"&amp;1\"", [] (const XVarnelDeviceID& r) {
              // The number is taken from the leading digits and the rest is dropped.
              EXPECT_EQ (r.controlPort, 19150);
              EXPECT_EQ (r.samplingRate, -2);
              EXPECT_EQ (r.cardObjectID[5], 12);
              EXPECT_EQ (r.cardType[5], 3);
              EXPECT_EQ (r.cardVersion[5], "&1"); } },
        { "DANTE_DHCP_2=\"1\" DANTE_MAC_1=\"00-1d-c1-0a-0b-0c\" DANTE_IP_2=\"1.2.3\" DNS_IP=\"8.8.4.4\"", [] (const XVarnelDeviceID& r) {
              EXPECT_EQ (r.danteDhcp[0], 0);
              EXPECT_EQ (r.danteDhcp[1], 1);
              EXPECT_EQ (XUtility::XconvertMacAddressToString (r.danteMac[0]), "00-1D-C1-0A-0B-0C");
              // An address with three parts is not taken over in part but gives 0.0.0.0.
              EXPECT_EQ (XUtility::XconvertIpAddressToString (r.danteIP[1]), "0.0.0.0");
              EXPECT_EQ (XUtility::XconvertIpAddressToString (r.dnsServer), "8.8.4.4"); } },
        { "SERIAL_NO=\"a&amp;b\" MAIN_VER=\"1.2-3\" LAST_RECALLED_PRESET=\"3\" UNINIT=\"1\"", [] (const XVarnelDeviceID& r) {
              EXPECT_EQ (r.serialNumber, "a&b");
              EXPECT_EQ (r.cardVersion[0], "1.2-3");
              // The 3 and the 1 in the element are ignored, so the 7 and the 2 from fillVarnel
              // remain.
              EXPECT_EQ (r.lastRecalledPreset, 7);
              EXPECT_EQ (r.uninitState, 2); } },
    }, runTimeStateStays);

    // A zero port writes no attribute.
    XVarnelDeviceID record;
    record.updatePort = 19151;
    EXPECT_FALSE (attributesOf (record).contains ("CONTROL_PORT"));
    EXPECT_TRUE (attributesOf (record).contains (" UPDATE_PORT=\"19151\""));
}

TEST_F (XVarnelDeviceIDTest, MainBoardVersionSplitsAtTheFirstHyphen)
{
    struct Case
    {
        const char* text;
        const char* mainBoard;
        const char* frontPanel;
    };

    // With no hyphen the whole text belongs to the main board and the front panel gets nothing.
    // With two, the second stays in the front panel part, so 1.2-3-4 gives 1.2 and 3-4. The record
    // keeps the text whole, so neither part is lost by storing it.
    const Case cases[] = {
        { "1.2.3-4.5", "1.2.3", "4.5" },
        { "1.2.3", "1.2.3", "" },
        { "-4.5", "", "4.5" },
        { "1.2-3-4", "1.2", "3-4" },
        { "1.2.3-", "1.2.3", "" },
        { "", "", "" },
    };

    for (const auto& c : cases)
    {
        XVarnelDeviceID record;
        record.XsetDeviceMainBoardVersion (c.text);
        EXPECT_EQ (record.cardVersion[0], c.text);
        EXPECT_EQ (record.XextractMainBoardVersionFromVersionString(), c.mainBoard) << c.text;
        EXPECT_EQ (record.XextractFrontPanelVersionFromVersionString(), c.frontPanel) << c.text;
    }

    // Characters, not bytes.
    XVarnelDeviceID record;
    // Each Greek letter takes two bytes in UTF-8, so the hyphen is at character 2 but at byte 4;
    // mixing the two offsets would cut the text in the wrong place.
    record.XsetDeviceMainBoardVersion (juce::String (juce::CharPointer_UTF8 ("\xce\xb1\xce\xb2-\xce\xb3")));
    EXPECT_EQ (record.XextractMainBoardVersionFromVersionString(), juce::String (juce::CharPointer_UTF8 ("\xce\xb1\xce\xb2")));
    EXPECT_EQ (record.XextractFrontPanelVersionFromVersionString(), juce::String (juce::CharPointer_UTF8 ("\xce\xb3")));
}

TEST_F (XVarnelDeviceIDTest, SettersStoreTheirTextOnly)
{
    const auto log = enableLog();
    XVarnelDeviceID record;
    // The setter counts cards from 0 while entry 0 of the array holds the main-board version, so
    // card 0 goes to entry 1 and card 23 to entry 24.
    record.XsetCardVersion (0, "slot1");
    record.XsetCardVersion (23, "slot24");
    EXPECT_EQ (record.cardVersion[1], "slot1");
    EXPECT_EQ (record.cardVersion[24], "slot24");
    EXPECT_TRUE (record.cardVersion[0].isEmpty());

    // An index outside the slots is refused instead of writing past the array.
    record.XsetCardVersion (24, "beyond");
    // The message must show 4000000000 and not a negative number, so the index has to stay
    // unsigned.
    record.XsetCardVersion (4000000000u, "far beyond");
    EXPECT_TRUE (logText().contains ("XVarnelDeviceID->XsetCardVersion: Invalid card index 24"));
    EXPECT_TRUE (logText().contains ("XVarnelDeviceID->XsetCardVersion: Invalid card index 4000000000"));
    EXPECT_TRUE (log.existsAsFile());

    // Set first to show that storing a netlist hash leaves the size as it was.
    record.netlistSize = 10;
    record.XsetDeviceNetlistHash ("n");
    record.XsetDeviceSchematicHash ("s");
    record.XsetDeviceSerialNumber ("sn");
    EXPECT_EQ (record.netlistHash + record.schematicHash + record.serialNumber, "nssn");
    EXPECT_EQ (record.netlistSize, 10u);
}

TEST_F (XVarnelDeviceIDTest, ComparingCoversIdentityCardsAndNetworkButNotContentOrRunTimeState)
{
    // Each case changes a filled record in the named way and states whether it still counts as the
    // same ID. A change must differ from the value in fillVarnel to mean anything: the serial case
    // only turns SN&001 into small letters, which shows that the comparison is case-sensitive.
    expectSameIDCases<XVarnelDeviceID> (fillVarnel, {
        { "local password", [] (XVarnelDeviceID& r) { r.localPassword = "x"; }, true },
        { "write-only bytes", [] (XVarnelDeviceID& r) { r.lastRecalledPreset = 1; r.uninitState = 1; }, true },
        { "contents", [] (XVarnelDeviceID& r) { r.netlistSize = 1; r.netlistHash = "x"; r.schematicSize = 1; r.schematicHash = "x";
                                                 r.schedulerHash = "x"; r.controllerHash = "x"; r.projectBackupHash = "x"; r.touchConfigHash = "x"; }, true },
        { "scheduler and controller switches", [] (XVarnelDeviceID& r) { r.schedulerEnabled = false; r.controllerEnabled = false; }, true },
        { "run-time state", [] (XVarnelDeviceID& r) { r.realTimeClockText = "x"; r.resourceUsage[0] = 1; r.bluetoothState.led = true;
                                                       r.usbState.id = 3; r.amplifierState.standby = true; }, true },
        { "device password", [] (XVarnelDeviceID& r) { r.devicePassword = "other"; }, false },
        { "one card version", [] (XVarnelDeviceID& r) { r.cardVersion[24] = "10"; }, false },
        { "main-board version", [] (XVarnelDeviceID& r) { r.cardVersion[0] = "1.2.3-4.6"; }, false },
        { "card type of slot 3", [] (XVarnelDeviceID& r) { r.cardType[3] = 0; }, false },
        { "Dante card", [] (XVarnelDeviceID& r) { r.cardObjectID[0] = 0; }, false },
        { "upgrading", [] (XVarnelDeviceID& r) { r.firmwareUpgrading = false; }, false },
        { "ports", [] (XVarnelDeviceID& r) { r.updatePort = 1; }, false },
        { "serial", [] (XVarnelDeviceID& r) { r.serialNumber = "sn&001"; }, false },
        { "Dante 2 MAC", [] (XVarnelDeviceID& r) { r.danteMac[1][0] = 1; }, false },
        { "Dante 1 DHCP", [] (XVarnelDeviceID& r) { r.danteDhcp[0] = 1; }, false },
        { "WAN", [] (XVarnelDeviceID& r) { r.wanBased = false; }, false },
        { "DNS", [] (XVarnelDeviceID& r) { r.dnsServer[3] = 1; }, false },
        { "time zone", [] (XVarnelDeviceID& r) { r.timeZone = "UTC"; }, false },
        { "sampling rate", [] (XVarnelDeviceID& r) { r.samplingRate = 0; }, false },
        { "recovery", [] (XVarnelDeviceID& r) { r.recoveryCapable = false; }, false },
        { "3rd-party control", [] (XVarnelDeviceID& r) { r.thirdPartyControl = false; }, false },
    });

    XVarnelDeviceID varnel;
    XPelorandDeviceID pelorand;
    // Asked both ways, since each record must recognise that the other belongs to another family.
    EXPECT_FALSE (varnel.XisTheSameID (&pelorand));
    EXPECT_FALSE (pelorand.XisTheSameID (&varnel));
}

TEST_F (XVarnelDeviceIDTest, CopyingWithAndWithoutIdentityOnly)
{
    XVarnelDeviceID source;
    fillVarnel (source);
    source.XsetDevicePresetHash (1, "src");

    for (const bool identityOnly : { true, false })
    {
        SCOPED_TRACE (identityOnly);
        XVarnelDeviceID target;
        // The target gets values of its own in fields the copy may skip, so that a field kept and
        // a field copied cannot look the same.
        target.netlistSize = 77;
        target.netlistHash = "own";
        target.touchConfigHash = "ownTP";
        target.firmwareUpgrading = false;
        target.realTimeClockText = "own clock";
        target.lastRecalledPreset = 4;
        target.uninitState = 9;
        target.resourceUsage[XVarnelDeviceID::C_dspWriteErrorIndex] = 11;
        target.XsetDevicePresetHash (2, "own");

        target.XcopyFromIDObject (&source, identityOnly);

        // Always taken: cards, passwords, ports, Dante interfaces, run-time readings.
        EXPECT_EQ (target.cardVersion[3], source.cardVersion[3]);
        EXPECT_EQ (target.cardObjectID[24], 9999999);
        EXPECT_EQ (target.localPassword, source.localPassword);
        EXPECT_EQ (target.devicePassword, source.devicePassword);
        EXPECT_EQ (target.controlPort, 19150);
        EXPECT_EQ (target.danteMac[1][5], 0xFF);
        EXPECT_EQ (target.resourceUsage[6], 45);
        EXPECT_EQ (target.bluetoothState.pinCode, "1234");
        EXPECT_EQ (target.amplifierState.channelName[2], "Ch3");
        EXPECT_TRUE (target.amplifierState.channelMute[1]);

        // Never taken.
        EXPECT_FALSE (target.firmwareUpgrading);
        EXPECT_EQ (target.realTimeClockText, "own clock");
        EXPECT_EQ (target.lastRecalledPreset, 4);
        EXPECT_EQ (target.uninitState, 9);
        // This one entry stays with the target although entry 6 of the same array is copied.
        EXPECT_EQ (target.resourceUsage[XVarnelDeviceID::C_dspWriteErrorIndex], 11);

        // Taken only by a full copy.
        EXPECT_EQ (target.netlistSize, identityOnly ? 77u : 3000000000u);
        EXPECT_EQ (target.netlistHash, identityOnly ? "own" : "n&h");
        EXPECT_EQ (target.touchConfigHash, identityOnly ? "ownTP" : "tp");
        EXPECT_EQ (target.schedulerEnabled, ! identityOnly);
        EXPECT_EQ (target.controllerHash, identityOnly ? "" : "ctl");
        // A full copy replaces the whole preset map, so the target's own hash 2 disappears instead
        // of being merged with hash 1.
        EXPECT_EQ (target.presetHashes.count (2), identityOnly ? 1u : 0u);
        EXPECT_EQ (target.presetHashes.count (1), identityOnly ? 0u : 1u);

        // Equal but for the upgrading flag, which the copy leaves.
        target.firmwareUpgrading = true;
        EXPECT_TRUE (target.XisTheSameID (&source));
    }

    // From another family only the base part.
    XPelorandDeviceID pelorand;
    pelorand.deviceName = "P";
    XVarnelDeviceID target;
    fillVarnel (target);
    // Even with identityOnly off, the Varnel serial number and netlist hash outlast a copy from a
    // Pelorand record.
    target.XcopyFromIDObject (&pelorand, false);
    EXPECT_EQ (target.deviceName, "P");
    EXPECT_EQ (target.serialNumber, "SN&001");
    EXPECT_EQ (target.netlistHash, "n&h");
}

TEST_F (XVarnelDeviceIDTest, WritingStopsAtTheFirstRefusedPiece)
{
    struct Case
    {
        const char* marker;
        const char* acceptedEnd;
    };

    // Each pair names a text the stream refuses and the attribute that comes directly before it.
    // Output ending there, with one refused write, shows that the writer gives up at once; the
    // cases cover the fixed part, a numbered slot and the Dante card.
    const Case cases[] = {
        { "SERIAL_NO", " UPDATE_PORT=\"19151\"" },
        { "CARD_VER_3", " CARDTYPE_3=\"-2\"" },
        { "CARD_DANTETYPE", " CARD_DANTE=\"301001\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.marker);
        XVarnelDeviceID record;
        fillVarnel (record);
        RefusingStream stream (c.marker);
        EXPECT_FALSE (record.XupdateDeviceIDXML (&stream));
        EXPECT_EQ (stream.refusedWrites, 1);
        EXPECT_TRUE (stream.accepted.endsWith (c.acceptedEnd)) << stream.accepted;
    }
}
