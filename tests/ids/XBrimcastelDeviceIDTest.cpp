/*
 * Checks which attributes a Brimcastel record writes after the base ones, what survives a trip
 * through a device list file, and which fields count when records are compared or copied. Most
 * tests start from fillBrimcastel, so a lost field shows up as a changed value, and go through the
 * shared helpers for writing, loading and comparing. The fixture's folder holds the file that
 * xmllint and the program's reader both open.
 */
#include "ids/IdentityTestSupport.h"

using namespace IdentityTestSupport;

using XBrimcastelDeviceIDTest = ServicesFixture;

TEST_F (XBrimcastelDeviceIDTest, FreshRecordWritesExactlyItsAttributes)
{
    XBrimcastelDeviceID record;
    EXPECT_EQ (ownAttributesOf (record),
               " DANTE_MAC_1=\"00-00-00-00-00-00\" DANTE_IP_1=\"0.0.0.0\" DANTE_GATEWAY_1=\"0.0.0.0\" DANTE_SUBNET_1=\"0.0.0.0\" DANTE_DHCP_1=\"1\""
               " DANTE_MAC_2=\"00-00-00-00-00-00\" DANTE_IP_2=\"0.0.0.0\" DANTE_GATEWAY_2=\"0.0.0.0\" DANTE_SUBNET_2=\"0.0.0.0\" DANTE_DHCP_2=\"1\""
               " NETLIST_SIZE=\"0\" NETLIST_HASH=\"\" SCHEMATIC_SIZE=\"0\" SCHEMATIC_HASH=\"\" PRESETS_SIZE=\"0\" PRESETS_HASH=\"\"");
    EXPECT_TRUE (elementOf (record).endsWith (" PRESETS_HASH=\"\">\n</DEVICE_BRIMCASTEL>"));
}

TEST_F (XBrimcastelDeviceIDTest, FullRecordSurvivesAFile)
{
    XBrimcastelDeviceID record;
    fillBrimcastel (record);
    // 3000000000 is above 2147483647, the signed 32-bit maximum, so the size must stay unsigned on
    // the way out and on the way back in.
    EXPECT_TRUE (ownAttributesOf (record).contains (" NETLIST_SIZE=\"3000000000\" NETLIST_HASH=\"&lt;n&gt;\""));

    const auto file = writeDeviceList (folder.child ("Devices.xml"), { &record });
    ASSERT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "string(//DEVICE_BRIMCASTEL/@NETLIST_HASH)"), "<n>");

    XBrimcastelDeviceID back;
    ASSERT_TRUE (loadFromDeviceList (file, "DEVICE_BRIMCASTEL", back));
    EXPECT_TRUE (back.XisTheSameID (&record));
    EXPECT_EQ (back.netlistSize, 3000000000u);
    EXPECT_EQ (back.netlistHash, "<n>");
    EXPECT_EQ (back.presetsHash, "p&");
    EXPECT_EQ (back.presetsSize, 6u);
    EXPECT_EQ (back.danteMac[1][5], 0xCD);

    // Missing DHCP flags read as off although a new record has them on.
    XBrimcastelDeviceID bare;
    load (bare, "<DEVICE_BRIMCASTEL DANTE_IP_1=\"1.2.3.4\"/>");
    EXPECT_EQ (bare.danteDhcp[0], 0);
    EXPECT_EQ (bare.danteDhcp[1], 0);
    EXPECT_EQ (bare.danteIP[0][3], 4);
    EXPECT_TRUE (bare.presetsHash.isEmpty());
}

TEST_F (XBrimcastelDeviceIDTest, ComparingAndCopying)
{
    // Both records start out equal, so a row shows the effect of its change alone: sizes and
    // hashes take no part in the identity, but one changed address byte or DHCP flag does.
    expectSameIDCases<XBrimcastelDeviceID> (fillBrimcastel, {
        { "sizes and hashes", [] (XBrimcastelDeviceID& r) { r.netlistSize = 1; r.schematicHash = "x"; r.presetsSize = 0; r.presetsHash = {}; }, true },
        { "Dante 2 MAC", [] (XBrimcastelDeviceID& r) { r.danteMac[1][0] = 1; }, false },
        { "Dante 1 gateway", [] (XBrimcastelDeviceID& r) { r.danteGatewayAddress[0][1] = 1; }, false },
        { "Dante 2 DHCP", [] (XBrimcastelDeviceID& r) { r.danteDhcp[1] = 1; }, false },
        { "base", [] (XBrimcastelDeviceID& r) { r.deviceID = 1; }, false },
    });

    XBrimcastelDeviceID source;
    fillBrimcastel (source);

    for (const bool identityOnly : { true, false })
    {
        SCOPED_TRACE (identityOnly);
        XBrimcastelDeviceID target;
        // These two values differ from the source's, so they reveal an overwrite: an identity-only
        // copy must leave 9 and "own", a full copy must bring 3000000000 and "p&".
        target.netlistSize = 9;
        target.presetsHash = "own";
        target.XcopyFromIDObject (&source, identityOnly);
        EXPECT_TRUE (target.XisTheSameID (&source));
        EXPECT_EQ (target.danteMac[0][0], 0xAB);
        EXPECT_EQ (target.netlistSize, identityOnly ? 9u : 3000000000u);
        EXPECT_EQ (target.presetsHash, identityOnly ? "own" : "p&");
    }

    XVarnelDeviceID varnel;
    XBrimcastelDeviceID target;
    fillBrimcastel (target);
    // A source of another record type still hands over the base part: deviceID goes from
    // 0x112233445566 to the fresh Varnel record's 0, while the MAC and hash filled in above stay.
    target.XcopyFromIDObject (&varnel, false);
    EXPECT_EQ (target.deviceID, 0u);
    EXPECT_EQ (target.danteMac[0][0], 0xAB);
    EXPECT_EQ (target.presetsHash, "p&");
    EXPECT_FALSE (target.XisTheSameID (&varnel));
}
