/*
 * Checks the base device record: the XML it writes and reads, the values it derives from address
 * and mask, and its comparing and copying. Records go out through attributesOf, elementOf or a
 * device list file, and come back through load, roundTrip or loadFromDeviceList. Three groups of
 * fields behave differently throughout: identity and network fields, preset hashes, and run-time
 * state, which reading and copying leave untouched. The last test covers the network configuration
 * object and its shared ownership inside a juce::var.
 */
#include "ids/IdentityTestSupport.h"
#include "ids/XDeviceID.h"
#include "ids/XQueltoNetworkConfig.h"

using namespace IdentityTestSupport;

using XDeviceIDTest = ServicesFixture;

TEST_F (XDeviceIDTest, FreshRecordWritesItsBaseAttributesInOrder)
{
    // NAME, MODEL_NAME and VERSION are left out while empty, and DHCP starts at 1. The second half
    // of the test sets the three texts and they take their places between ID and MAC.
    XDeviceID record;
    EXPECT_EQ (attributesOf (record),
               " ID=\"0\" MAC=\"00-00-00-00-00-00\" IP=\"0.0.0.0\" GATEWAY=\"0.0.0.0\" SUBNET_MASK=\"0.0.0.0\" DHCP=\"1\"");
    EXPECT_EQ (elementOf (record),
               "\n<DEVICE ID=\"0\" MAC=\"00-00-00-00-00-00\" IP=\"0.0.0.0\" GATEWAY=\"0.0.0.0\" SUBNET_MASK=\"0.0.0.0\" DHCP=\"1\">\n</DEVICE>");
    EXPECT_EQ (record.deviceBroadcastString, "255.255.255.255");
    // The broadcast text is filled from the start, but the address text stays empty until an
    // address is set or read, although the IP attribute already shows 0.0.0.0.
    EXPECT_TRUE (record.deviceIPString.isEmpty());

    record.deviceName = "Hall";
    record.deviceModelName = "Model";
    record.deviceVersion = "1.2";
    const unsigned char mac[6] = { 0x00, 0x1C, 0x2D, 0x3E, 0x4F, 0x5A };
    std::memcpy (record.deviceMac, mac, 6);
    record.dhcpEnabled = 0;
    EXPECT_EQ (attributesOf (record),
               " ID=\"0\" NAME=\"Hall\" MODEL_NAME=\"Model\" VERSION=\"1.2\" MAC=\"00-1C-2D-3E-4F-5A\" IP=\"0.0.0.0\""
               " GATEWAY=\"0.0.0.0\" SUBNET_MASK=\"0.0.0.0\" DHCP=\"0\"");
}

TEST_F (XDeviceIDTest, TextsWithXMLSpecialCharactersSurviveAFile)
{
    // The text that already contains an entity must have its ampersand escaped again, or it would
    // come back as a bare ampersand. The UTF-8 literal is split before the letter c because c is a
    // hex digit and would otherwise be taken into the escape in front of it.
    const juce::String texts[] = { "A&B", "say \"hi\"", "it's", "<tag>", "&amp; already",
                                   juce::String (juce::CharPointer_UTF8 ("\xc3\xbcn\xc3\xaf" "c \xe5\x90\x8d\xe5\x89\x8d")) };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        XDeviceID record;
        record.deviceName = text;
        record.deviceModelName = text + "M";
        record.deviceVersion = text + "V";
        record.XsetDevicePresetHash (3, text + "H");

        const auto file = writeDeviceList (folder.child ("list.xml"), { &record });
        ASSERT_TRUE (xmllintAccepts (file));
        // xmllint reads the file independently of the record's own reader, so matching mistakes in
        // writing and reading cannot cancel out.
        EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/DEVICES/DEVICE/@PRESET_HASH_3)"), text + "H");

        XDeviceID back;
        ASSERT_TRUE (loadFromDeviceList (file, "DEVICE", back));
        EXPECT_EQ (back.deviceName, text);
        EXPECT_EQ (back.deviceModelName, text + "M");
        EXPECT_EQ (back.deviceVersion, text + "V");
        EXPECT_EQ (back.presetHashes[3], text + "H");
    }
}

TEST_F (XDeviceIDTest, ReadingGivesTheReadersDefaultsForMissingOrMalformedAttributes)
{
    struct Case
    {
        const char* element;
        juce::uint64 id;
        const char* name;
        const char* ip;
        const char* broadcast;
        int dhcp;
        const char* mac;
    };

    // Numbers are read from the front: blanks are skipped and reading stops at the first other
    // character, so "  42abc" gives 42. An ID too large for 64 bits stops at the maximum, and -5
    // gives 0. DHCP keeps one byte, so 257 becomes 1; without the attribute it reads as 0, unlike
    // the 1 of a fresh record.
    const Case cases[] = {
        { "<DEVICE/>", 0, "", "0.0.0.0", "255.255.255.255", 0, "00-00-00-00-00-00" },
        { "<DEVICE ID=\"18446744073709551615\"/>", 18446744073709551615ull, "", "0.0.0.0", "255.255.255.255", 0, "00-00-00-00-00-00" },
        { "<DEVICE ID=\"99999999999999999999\"/>", 18446744073709551615ull, "", "0.0.0.0", "255.255.255.255", 0, "00-00-00-00-00-00" },
        { "<DEVICE ID=\"abc\" DHCP=\"x\"/>", 0, "", "0.0.0.0", "255.255.255.255", 0, "00-00-00-00-00-00" },
        { "<DEVICE ID=\"-5\"/>", 0, "", "0.0.0.0", "255.255.255.255", 0, "00-00-00-00-00-00" },
        { "<DEVICE ID=\"  42abc\" DHCP=\" 257\"/>", 42, "", "0.0.0.0", "255.255.255.255", 1, "00-00-00-00-00-00" },
        { "<DEVICE NAME=\"N\" IP=\"192.168.1.300\" SUBNET_MASK=\"255.255.255.0\"/>", 0, "N", "0.0.0.0", "0.0.0.255", 0, "00-00-00-00-00-00" },
        { "<DEVICE IP=\"192.168.1.20\" SUBNET_MASK=\"255.255.255.0\" DHCP=\"1\"/>", 0, "", "192.168.1.20", "192.168.1.255", 1, "00-00-00-00-00-00" },
        { "<DEVICE IP=\"10.1.2.3\" SUBNET_MASK=\"0.0.0.0\"/>", 0, "", "10.1.2.3", "255.255.255.255", 0, "00-00-00-00-00-00" },
        { "<DEVICE MAC=\"00:1d:c1:0a:0b:0c\"/>", 0, "", "0.0.0.0", "255.255.255.255", 0, "00-1D-C1-0A-0B-0C" },
        { "<DEVICE MAC=\"00-1D-C1\"/>", 0, "", "0.0.0.0", "255.255.255.255", 0, "00-00-00-00-00-00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        XDeviceID record;
        // A missing NAME must clear the old name, so the record starts with one that would show up
        // if it were kept.
        record.deviceName = "before";
        record.statusFlags = 7;
        record.localProgressText = "step";
        load (record, c.element);

        EXPECT_EQ (record.deviceID, c.id);
        EXPECT_EQ (record.deviceName, c.name);
        EXPECT_TRUE (record.deviceModelName.isEmpty());
        EXPECT_TRUE (record.deviceVersion.isEmpty());
        EXPECT_EQ (record.deviceIPString, c.ip);
        EXPECT_EQ (XUtility::XconvertIpAddressToString (record.deviceIP), c.ip);
        EXPECT_EQ (record.deviceBroadcastString, c.broadcast);
        EXPECT_EQ (XUtility::XconvertIpAddressToString (record.deviceBroadcast), c.broadcast);
        EXPECT_EQ ((int) record.dhcpEnabled, c.dhcp);
        EXPECT_EQ (XUtility::XconvertMacAddressToString (record.deviceMac), c.mac);
        // Run-time state is never touched by reading.
        EXPECT_EQ (record.statusFlags, 7u);
        EXPECT_EQ (record.localProgressText, "step");
    }

    // The largest ID is written as that decimal and reads back unchanged.
    XDeviceID big, back;
    big.deviceID = 18446744073709551615ull;
    EXPECT_TRUE (attributesOf (big).startsWith (" ID=\"18446744073709551615\""));
    roundTrip (big, back);
    EXPECT_EQ (back.deviceID, 18446744073709551615ull);

    // A missing element reads nothing.
    EXPECT_FALSE (back.XloadDeviceIDXML (nullptr));
    EXPECT_EQ (back.deviceID, 18446744073709551615ull);
}

TEST_F (XDeviceIDTest, SettingTheAddressKeepsTextAndBroadcastInStep)
{
    struct Case
    {
        unsigned char ip[4];
        unsigned char mask[4];
        const char* broadcast;
    };

    const Case cases[] = {
        { { 192, 168, 1, 20 }, { 255, 255, 255, 0 }, "192.168.1.255" },
        { { 192, 168, 1, 20 }, { 0, 0, 0, 0 }, "255.255.255.255" },
        { { 10, 20, 30, 40 }, { 255, 240, 0, 0 }, "10.31.255.255" },
        { { 172, 16, 5, 9 }, { 255, 255, 255, 255 }, "172.16.5.9" },
    };

    for (const auto& c : cases)
    {
        XDeviceID record;
        // The mask goes in first because XsetDeviceIP works out the broadcast from the mask the
        // record holds at that moment.
        std::memcpy (record.deviceSubnetMask, c.mask, 4);
        record.XsetDeviceIP (c.ip);
        EXPECT_EQ (record.deviceIPString, XUtility::XconvertIpAddressToString (c.ip));
        EXPECT_EQ (record.deviceBroadcastString, c.broadcast);
        EXPECT_EQ (XUtility::XconvertIpAddressToString (record.deviceBroadcast), c.broadcast);
    }

    // The IP attribute comes from the bytes, not from the stored text.
    XDeviceID record;
    record.deviceIPString = "stale";
    record.deviceIP[0] = 10;
    EXPECT_TRUE (attributesOf (record).contains (" IP=\"10.0.0.0\""));
}

TEST_F (XDeviceIDTest, PresetHashesAreKeptForPresetsUpTo199)
{
    XDeviceID record;
    // Numbers from 200 up are dropped without an entry, so three of the five calls count. They are
    // written in ascending order, not in the order they were set, and the empty hash 17 is written
    // too.
    record.XsetDevicePresetHash (199, "h199");
    record.XsetDevicePresetHash (200, "h200");
    record.XsetDevicePresetHash (65535, "hmax");
    record.XsetDevicePresetHash (0, "h0");
    record.XsetDevicePresetHash (17, "");
    EXPECT_EQ (record.presetHashes.size(), 3u);
    EXPECT_TRUE (attributesOf (record).endsWith (" DHCP=\"1\" PRESET_HASH_0=\"h0\" PRESET_HASH_17=\"\" PRESET_HASH_199=\"h199\""));

    // Replacing by an empty text keeps the entry; reading drops empty ones.
    record.XsetDevicePresetHash (0, "");
    XDeviceID back;
    // Reading replaces the whole set, so this entry must vanish even though the incoming element
    // says nothing about preset 5.
    back.XsetDevicePresetHash (5, "held");
    roundTrip (record, back);
    // The element carries hashes 0, 17 and 199, of which the first two are empty, leaving one. The
    // size is checked before indexing, since indexing a standard map adds a missing key.
    EXPECT_EQ (back.presetHashes.size(), 1u);
    EXPECT_EQ (back.presetHashes[199], "h199");
    EXPECT_EQ (back.presetHashes.count (5), 0u);

    // An entry a holder put in directly above 199 is not written.
    record.presetHashes[250] = "direct";
    EXPECT_FALSE (attributesOf (record).contains ("PRESET_HASH_250"));
}

TEST_F (XDeviceIDTest, ComparingLooksAtIdentityAndNetworkFieldsOnly)
{
    const auto prepare = [] (XDeviceID& r)
    {
        r.deviceID = 1;
        r.deviceName = "Hall";
    };

    // Derived values are skipped because address and mask, which are compared, already determine
    // them. DHCP is compared as a number: 2 differs from the initial 1 although both are non-zero.
    expectSameIDCases<XDeviceID> (prepare, {
        { "nothing", [] (XDeviceID&) {}, true },
        { "preset hash", [] (XDeviceID& r) { r.XsetDevicePresetHash (1, "x"); }, true },
        { "run-time state", [] (XDeviceID& r) { r.statusFlags = 1; r.localStatusFlags = 1; r.localProgressText = "p"; r.localProgressFraction = 0.5; }, true },
        { "derived texts and broadcast", [] (XDeviceID& r) { r.deviceIPString = "x"; r.deviceBroadcastString = "y"; r.deviceBroadcast[0] = 1; }, true },
        { "ID", [] (XDeviceID& r) { r.deviceID = 2; }, false },
        { "name case", [] (XDeviceID& r) { r.deviceName = "hall"; }, false },
        { "model", [] (XDeviceID& r) { r.deviceModelName = "M2"; }, false },
        { "version", [] (XDeviceID& r) { r.deviceVersion = "2"; }, false },
        { "last MAC byte", [] (XDeviceID& r) { r.deviceMac[5] = 9; }, false },
        { "IP", [] (XDeviceID& r) { r.deviceIP[3] = 9; }, false },
        { "gateway", [] (XDeviceID& r) { r.deviceGateway[0] = 9; }, false },
        { "mask", [] (XDeviceID& r) { r.deviceSubnetMask[2] = 9; }, false },
        { "DHCP", [] (XDeviceID& r) { r.dhcpEnabled = 2; }, false },
    });

    XDeviceID a;
    EXPECT_FALSE (a.XisTheSameID (nullptr));
}

TEST_F (XDeviceIDTest, CopyingTakesIdentityAndPresetHashesUnlessIdentityOnly)
{
    XDeviceID source;
    source.deviceID = 77;
    source.deviceName = "Src";
    source.deviceModelName = "Model";
    source.deviceVersion = "3.1";
    source.deviceMac[0] = 0xAA;
    const unsigned char mask[4] = { 255, 255, 0, 0 };
    // The mask is copied before XsetDeviceIP is called, so that the broadcast comes out as
    // 10.1.255.255.
    std::memcpy (source.deviceSubnetMask, mask, 4);
    const unsigned char ip[4] = { 10, 1, 2, 3 };
    source.XsetDeviceIP (ip);
    source.deviceGateway[0] = 10;
    source.dhcpEnabled = 0;
    source.XsetDevicePresetHash (4, "src4");
    source.statusFlags = 5;
    source.localProgressText = "source step";

    for (const bool identityOnly : { true, false })
    {
        SCOPED_TRACE (identityOnly);
        XDeviceID target;
        target.XsetDevicePresetHash (9, "own9");
        target.statusFlags = 9;
        target.localProgressText = "own step";
        // Both modes take the identity and network fields together with the derived texts. They
        // differ in the hashes: identity-only keeps entry 9, while a full copy leaves nothing but
        // the source's entry 4.
        target.XcopyFromIDObject (&source, identityOnly);

        EXPECT_TRUE (target.XisTheSameID (&source));
        EXPECT_EQ (target.deviceIPString, "10.1.2.3");
        EXPECT_EQ (target.deviceBroadcastString, "10.1.255.255");
        EXPECT_EQ (target.deviceBroadcast[3], 255);
        EXPECT_EQ (target.statusFlags, 9u);
        EXPECT_EQ (target.localProgressText, "own step");

        if (identityOnly)
        {
            EXPECT_EQ (target.presetHashes.size(), 1u);
            EXPECT_EQ (target.presetHashes[9], "own9");
        }
        else
        {
            EXPECT_EQ (target.presetHashes.size(), 1u);
            EXPECT_EQ (target.presetHashes[4], "src4");
        }
    }

    XDeviceID target;
    target.deviceID = 3;
    // A null source is ignored and the target keeps its values.
    target.XcopyFromIDObject (nullptr, false);
    EXPECT_EQ (target.deviceID, 3u);
}

TEST_F (XDeviceIDTest, WritingStopsAtTheFirstRefusedWrite)
{
    struct Case
    {
        const char* marker;
        const char* acceptedEnd;
    };

    // The element opening, one attribute in the middle, a preset hash and the closing tag.
    const Case cases[] = {
        { "<DEVICE", "" },
        { " MAC=", " ID=\"5\" NAME=\"N\"" },
        { "PRESET_HASH_2", "DHCP=\"1\" PRESET_HASH_1=\"a\"" },
        { "</DEVICE>", "PRESET_HASH_2=\"b\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.marker);
        XDeviceID record;
        record.deviceID = 5;
        record.deviceName = "N";
        record.XsetDevicePresetHash (1, "a");
        record.XsetDevicePresetHash (2, "b");

        RefusingStream stream (c.marker);
        EXPECT_FALSE (record.XupdateDeviceIDXML (&stream));
        // One refusal together with the unchanged end of the accepted text shows that the writer
        // returned at once instead of carrying on with later attributes or the closing tag.
        EXPECT_EQ (stream.refusedWrites, 1);
        EXPECT_TRUE (stream.accepted.endsWith (c.acceptedEnd)) << stream.accepted;
    }

    XDeviceID record;
    EXPECT_FALSE (record.XupdateDeviceIDXML (nullptr));
}

TEST (XQueltoNetworkConfigTest, StartsAtZeroAndTravelsInAVar)
{
    XQueltoNetworkConfig::Ptr config (new XQueltoNetworkConfig());
    const XQueltoNetworkConfig zero;
    EXPECT_EQ (std::memcmp (config->ipAddress, zero.ipAddress, 4), 0);
    EXPECT_EQ (config->dhcpEnabled, 0);
    // The values are joined with a bitwise OR, so the result is 0 only if each of them is 0.
    EXPECT_EQ (config->danteDhcpEnabled[0] | config->danteDhcpEnabled[1], 0);

    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (config->danteIPAddress[i][b] | config->danteSubnetMask[i][b] | config->danteGateway[i][b] | config->dnsServer[b], 0);

    config->danteIPAddress[1][0] = 192;
    const juce::var argument (config.get());
    // The var holds its own reference, so letting go of the Ptr must not delete the object.
    config = nullptr;

    auto* carried = dynamic_cast<XQueltoNetworkConfig*> (argument.getObject());
    ASSERT_NE (carried, nullptr);
    EXPECT_EQ (carried->danteIPAddress[1][0], 192);
    // The raw pointer from the cast adds no reference, which leaves the var as sole owner.
    EXPECT_EQ (carried->getReferenceCount(), 1);
}
