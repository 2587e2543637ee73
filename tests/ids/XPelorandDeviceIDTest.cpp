#include "ids/IdentityTestSupport.h"
#include "ids/XPelorandDeviceID.h"

using namespace IdentityTestSupport;

using XPelorandDeviceIDTest = ServicesFixture;

TEST_F (XPelorandDeviceIDTest, FreshRecordWritesExactlyItsAlwaysAttributes)
{
    XPelorandDeviceID record;
    EXPECT_EQ (ownAttributesOf (record),
               " BOOT_ID=\"0\" ANALOG_ID=\"0\" ANALOG_VERSION=\"0\" PANEL_ID=\"0\" PANEL_VERSION=\"0\""
               " LAST_RECALLED_PRESET=\"0\" UNINIT=\"0\""
               " DANTE_IP_1=\"0.0.0.0\" DANTE_GATEWAY_1=\"0.0.0.0\" DANTE_SUBNET_1=\"0.0.0.0\" DANTE_DHCP_1=\"1\""
               " DANTE_IP_2=\"0.0.0.0\" DANTE_GATEWAY_2=\"0.0.0.0\" DANTE_SUBNET_2=\"0.0.0.0\" DANTE_DHCP_2=\"1\""
               " DNS_IP=\"0.0.0.0\" NTP=\"FALSE\" ZIDADID_APP=\"0\" NETLIST_SIZE=\"0\" NETLIST_HASH=\"\""
               " SCHEMATIC_SIZE=\"0\" SCHEMATIC_HASH=\"\"");
    EXPECT_TRUE (elementOf (record).startsWith ("\n<DEVICE_PELORAND ID=\"0\" MAC="));
    EXPECT_TRUE (elementOf (record).endsWith (" SCHEMATIC_HASH=\"\">\n</DEVICE_PELORAND>"));
    EXPECT_EQ (record.infoByte1, 255);
    EXPECT_EQ (record.infoByte2, 1);
}

TEST_F (XPelorandDeviceIDTest, FullRecordWritesEveryAttributeInOrderAndReadsBack)
{
    XPelorandDeviceID record;
    fillPelorand (record);
    record.XsetDevicePresetHash (2, "p2");

    EXPECT_EQ (ownAttributesOf (record),
               " LOCAL_PASS=\"entered\" PASSWORD0=\"unitpw\" BOOT_ID=\"65535\" ANALOG_ID=\"1\" ANALOG_VERSION=\"2\""
               " PANEL_ID=\"3\" PANEL_VERSION=\"4\" LAST_RECALLED_PRESET=\"5\" UNINIT=\"6\""
               " DANTE_IP_1=\"192.168.10.2\" DANTE_GATEWAY_1=\"192.0.0.0\" DANTE_SUBNET_1=\"0.0.0.0\" DANTE_DHCP_1=\"0\""
               " DANTE_IP_2=\"192.168.11.2\" DANTE_GATEWAY_2=\"0.0.0.0\" DANTE_SUBNET_2=\"255.0.0.0\" DANTE_DHCP_2=\"0\""
               " DNS_IP=\"0.0.0.53\" NTP=\"TRUE\" TIMEZONE=\"UTC+8\" ZIDADID_APP=\"-3\" NETLIST_SIZE=\"4096\""
               " NETLIST_HASH=\"0123456789abcdef0123456789abcdef\" SCHEMATIC_SIZE=\"4294967295\""
               " SCHEMATIC_HASH=\"fedcba9876543210fedcba9876543210\" FW_UPGRADE=\"TRUE\" UPGRADING=\"TRUE\"");

    const auto file = writeDeviceList (folder.child ("Devices.xml"), { &record });
    ASSERT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "string(//DEVICE_PELORAND/@SCHEMATIC_SIZE)"), "4294967295");

    XPelorandDeviceID back;
    ASSERT_TRUE (loadFromDeviceList (file, "DEVICE_PELORAND", back));

    EXPECT_TRUE (back.XisTheSameID (&record));
    EXPECT_EQ (back.localPassword, "entered");
    EXPECT_EQ (back.lastRecalledPreset, 5);
    EXPECT_EQ (back.uninitState, 6);
    EXPECT_EQ (back.netlistSize, 4096u);
    EXPECT_EQ (back.netlistHash, record.netlistHash);
    EXPECT_EQ (back.schematicSize, 4294967295u);
    EXPECT_EQ (back.schematicHash, record.schematicHash);
    EXPECT_EQ (back.presetHashes[2], "p2");
    // Never in the file: the info bytes keep what the reading record had.
    EXPECT_EQ (back.infoByte1, 255);
    EXPECT_EQ (back.infoByte2, 1);
}

TEST_F (XPelorandDeviceIDTest, ReadingConvertsEachAttributeTheWayTheFileFormatSays)
{
    const auto prepare = [] (XPelorandDeviceID& r)
    {
        fillPelorand (r);
        r.infoByte1 = 42;
    };

    // The info bytes are never in the file.
    const auto infoBytesStay = [] (const XPelorandDeviceID& r)
    {
        EXPECT_EQ (r.infoByte1, 42);
        EXPECT_EQ (r.infoByte2, 11);
    };

    expectReadCases<XPelorandDeviceID> ("DEVICE_PELORAND", prepare, {
        { "", [] (const XPelorandDeviceID& r) {
              EXPECT_EQ (r.danteDhcp[0], 0);
              EXPECT_EQ (r.danteDhcp[1], 0);
              EXPECT_FALSE (r.ntpEnabled);
              EXPECT_TRUE (r.netlistHash.isEmpty());
              EXPECT_TRUE (r.localPassword.isEmpty());
              EXPECT_EQ (r.lastRecalledPreset, 0); } },
        { "DANTE_DHCP_2=\"1\"", [] (const XPelorandDeviceID& r) { EXPECT_EQ (r.danteDhcp[0], 0); EXPECT_EQ (r.danteDhcp[1], 1); } },
        { "NTP=\"true\" FW_UPGRADE=\"1\" UPGRADING=\"True\"", [] (const XPelorandDeviceID& r) {
              EXPECT_FALSE (r.ntpEnabled);
              EXPECT_FALSE (r.firmwareUpgradeMode);
              EXPECT_FALSE (r.firmwareUpgrading); } },
        { "NTP=\"TRUE\" FW_UPGRADE=\"TRUE\"", [] (const XPelorandDeviceID& r) { EXPECT_TRUE (r.ntpEnabled); EXPECT_TRUE (r.firmwareUpgradeMode); } },
        { "BOOT_ID=\"70000\" ANALOG_ID=\"300\" PANEL_VERSION=\"-1\"", [] (const XPelorandDeviceID& r) {
              EXPECT_EQ (r.bootID, 4464);
              EXPECT_EQ (r.analogBoardID, 44);
              EXPECT_EQ (r.panelBoardVersion, 255); } },
        { "NETLIST_SIZE=\"4294967295\" SCHEMATIC_SIZE=\"12abc\" ZIDADID_APP=\" -7\"", [] (const XPelorandDeviceID& r) {
              EXPECT_EQ (r.netlistSize, 4294967295u);
              EXPECT_EQ (r.schematicSize, 12u);
              EXPECT_EQ (r.zidadidApp, -7); } },
        // Numbers beyond 64 bits saturate before the field keeps its low bits; "+" is a sign.
        { "NETLIST_SIZE=\"99999999999999999999\" SCHEMATIC_SIZE=\"-99999999999999999999\" BOOT_ID=\"+9\"", [] (const XPelorandDeviceID& r) {
              EXPECT_EQ (r.netlistSize, 4294967295u);
              EXPECT_EQ (r.schematicSize, 0u);
              EXPECT_EQ (r.bootID, 9); } },
        { "DANTE_IP_1=\"10.0.0.256\" DNS_IP=\"8.8.8.8\"", [] (const XPelorandDeviceID& r) {
              EXPECT_EQ (XUtility::XconvertIpAddressToString (r.danteIP[0]), "0.0.0.0");
              EXPECT_EQ (XUtility::XconvertIpAddressToString (r.dnsServerIP), "8.8.8.8"); } },
    }, infoBytesStay);
}

TEST_F (XPelorandDeviceIDTest, PasswordsAndTimeZoneWithSpecialCharactersSurviveAFile)
{
    for (const juce::String text : { "a&b", "q\"uote", "it's", "<x>", "&lt;" })
    {
        SCOPED_TRACE (text);
        XPelorandDeviceID record;
        record.localPassword = text;
        record.devicePassword = text + "1";
        record.timeZone = text + "2";
        record.netlistHash = text + "3";

        const auto file = writeDeviceList (folder.child ("Devices.xml"), { &record });
        ASSERT_TRUE (xmllintAccepts (file));
        EXPECT_EQ (xmllintXPath (file, "string(//DEVICE_PELORAND/@LOCAL_PASS)"), text);

        XPelorandDeviceID back;
        ASSERT_TRUE (loadFromDeviceList (file, "DEVICE_PELORAND", back));
        EXPECT_EQ (back.localPassword, text);
        EXPECT_EQ (back.devicePassword, text + "1");
        EXPECT_EQ (back.timeZone, text + "2");
        EXPECT_EQ (back.netlistHash, text + "3");
    }
}

TEST_F (XPelorandDeviceIDTest, ComparingSkipsLocalAndContentFields)
{
    expectSameIDCases<XPelorandDeviceID> (fillPelorand, {
        { "local password", [] (XPelorandDeviceID& r) { r.localPassword = "other"; }, true },
        { "status bytes", [] (XPelorandDeviceID& r) { r.lastRecalledPreset = 9; r.uninitState = 9; r.infoByte1 = 0; r.infoByte2 = 0; }, true },
        { "contents", [] (XPelorandDeviceID& r) { r.netlistSize = 1; r.netlistHash = "n"; r.schematicSize = 1; r.schematicHash = "s"; }, true },
        { "device password", [] (XPelorandDeviceID& r) { r.devicePassword = "UNITPW"; }, false },
        { "boot ID", [] (XPelorandDeviceID& r) { r.bootID = 1; }, false },
        { "panel version", [] (XPelorandDeviceID& r) { r.panelBoardVersion = 9; }, false },
        { "Dante 2 subnet", [] (XPelorandDeviceID& r) { r.danteSubnet[1][3] = 1; }, false },
        { "Dante 1 DHCP", [] (XPelorandDeviceID& r) { r.danteDhcp[0] = 1; }, false },
        { "DNS", [] (XPelorandDeviceID& r) { r.dnsServerIP[0] = 1; }, false },
        { "NTP", [] (XPelorandDeviceID& r) { r.ntpEnabled = false; }, false },
        { "time zone", [] (XPelorandDeviceID& r) { r.timeZone = "utc+8"; }, false },
        { "console application", [] (XPelorandDeviceID& r) { r.zidadidApp = 0; }, false },
        { "upgrade mode", [] (XPelorandDeviceID& r) { r.firmwareUpgradeMode = false; }, false },
        { "upgrading", [] (XPelorandDeviceID& r) { r.firmwareUpgrading = false; }, false },
        { "base name", [] (XPelorandDeviceID& r) { r.deviceName = "x"; }, false },
    });

    XPelorandDeviceID pelorand;
    XDeviceID base;
    EXPECT_FALSE (pelorand.XisTheSameID (&base));
    EXPECT_FALSE (pelorand.XisTheSameID (nullptr));
}

TEST_F (XPelorandDeviceIDTest, CopyingProtectsOnlyTheLocalPasswordAndPresetHashes)
{
    // A record as built from a reply: empty contents, not upgrading.
    XPelorandDeviceID reply;
    fillPelorand (reply);
    reply.localPassword = {};
    reply.netlistSize = 0;
    reply.netlistHash = {};
    reply.schematicSize = 0;
    reply.schematicHash = {};
    reply.firmwareUpgrading = false;
    reply.XsetDevicePresetHash (1, "reply");

    for (const bool identityOnly : { true, false })
    {
        SCOPED_TRACE (identityOnly);
        XPelorandDeviceID held;
        held.localPassword = "typed";
        held.netlistSize = 4096;
        held.netlistHash = "held";
        held.schematicHash = "heldS";
        held.firmwareUpgrading = true;
        held.XsetDevicePresetHash (7, "held7");
        held.statusFlags = 3;

        held.XcopyFromIDObject (&reply, identityOnly);

        EXPECT_TRUE (held.XisTheSameID (&reply));
        EXPECT_EQ (held.localPassword, identityOnly ? "typed" : "");
        EXPECT_EQ (held.presetHashes.count (7), identityOnly ? 1u : 0u);
        EXPECT_EQ (held.presetHashes.count (1), identityOnly ? 0u : 1u);
        EXPECT_EQ (held.netlistSize, 0u);
        EXPECT_TRUE (held.netlistHash.isEmpty());
        EXPECT_TRUE (held.schematicHash.isEmpty());
        EXPECT_FALSE (held.firmwareUpgrading);
        EXPECT_EQ (held.infoByte1, 10);
        EXPECT_EQ (held.lastRecalledPreset, 5);
        EXPECT_EQ (held.statusFlags, 3u);
    }

    // From another family only the base part is taken.
    XDeviceID other;
    other.deviceID = 99;
    other.deviceName = "Other";
    XPelorandDeviceID held;
    fillPelorand (held);
    held.XcopyFromIDObject (&other, false);
    EXPECT_EQ (held.deviceID, 99u);
    EXPECT_EQ (held.deviceName, "Other");
    EXPECT_EQ (held.devicePassword, "unitpw");
    EXPECT_EQ (held.bootID, 65535);
    EXPECT_EQ (held.timeZone, "UTC+8");
}

TEST_F (XPelorandDeviceIDTest, HashSettersLeaveTheSizes)
{
    XPelorandDeviceID record;
    record.netlistSize = 4096;
    record.schematicSize = 100;
    record.XsetDeviceNetlistHash ("n");
    record.XsetDeviceSchematicHash ("s");
    EXPECT_EQ (record.netlistHash, "n");
    EXPECT_EQ (record.schematicHash, "s");
    EXPECT_EQ (record.netlistSize, 4096u);
    EXPECT_EQ (record.schematicSize, 100u);
}

TEST_F (XPelorandDeviceIDTest, WritingStopsAtTheFirstRefusedPiece)
{
    XPelorandDeviceID record;
    fillPelorand (record);

    RefusingStream stream ("PASSWORD0");
    EXPECT_FALSE (record.XupdateDeviceIDXML (&stream));
    EXPECT_EQ (stream.refusedWrites, 1);
    EXPECT_TRUE (stream.accepted.endsWith (" LOCAL_PASS=\"entered\""));

    RefusingStream base (" VERSION=");
    EXPECT_FALSE (record.XupdateDeviceIDXMLAttribute (&base));
    EXPECT_EQ (base.refusedWrites, 1);
    EXPECT_FALSE (base.accepted.contains ("LOCAL_PASS"));
}
