/*
 * Checks the Dante device record against exact XML text: which attributes it writes, how it reads
 * them back, and how it compares and copies itself. Several tests start from the record that
 * fillDante sets, so the long expected string below also explains numbers checked elsewhere, such
 * as the 172 that opens the second interface's address. The interface count decides how many of
 * the two interface entries take part in writing, reading, comparing and copying.
 */
#include "ids/IdentityTestSupport.h"

using namespace IdentityTestSupport;

using XDanteDeviceIDTest = ServicesFixture;

TEST_F (XDanteDeviceIDTest, FreshRecordWritesExactlyItsAlwaysAttributes)
{
    // Texts, identifiers and clock flags are absent while unset, but counts, rates and lists
    // appear even as 0 or empty. With a count of 0 no interface attribute follows
    // DANTE_NUM_INTERFACE.
    XDanteDeviceID record;
    EXPECT_EQ (ownAttributesOf (record),
               " DANTE_SRATE=\"0\" DANTE_ENC=\"0\" DANTE_CAP_MASK=\"0\" DANTE_NUM_IN=\"0\" DANTE_NUM_OUT=\"0\""
               " DANTE_NUM_INTERFACE=\"0\" DANTE_AVAIL_SRATE=\"\" DANTE_AVAIL_ENC=\"\"");
    EXPECT_TRUE (elementOf (record).startsWith ("\n<DEVICE_DANTE ID=\"0\""));
    EXPECT_TRUE (elementOf (record).endsWith (" DANTE_AVAIL_ENC=\"\">\n</DEVICE_DANTE>"));
}

TEST_F (XDanteDeviceIDTest, FullRecordWritesInOrderAndSurvivesAFile)
{
    XDanteDeviceID record;
    fillDante (record);

    // The extremes pin down width and sign: both identifiers exceed a signed 64-bit range, the
    // capability mask fills 32 unsigned bits, and the output count keeps its minus sign.
    EXPECT_EQ (ownAttributesOf (record),
               " DANTE_MANUFACTURER_ID=\"18446744073709551615\" DANTE_MODEL_ID=\"9223372036854775808\""
               " DANTE_VENDOR_NAME=\"Vendor &amp; Co\" DANTE_PRODUCT_TYPE=\"Type\" DANTE_PRODUCT_VERSION=\"1.0\""
               " DANTE_MODEL_NAME=\"Model &lt;X&gt;\" DANTE_SW_VERSION=\"4.2\" DANTE_FW_VERSION=\"4.1\""
               " DANTE_SRATE=\"48000\" DANTE_ENC=\"24\" DANTE_CAP_MASK=\"4294967295\""
               " DANTE_CLOCK_PREFERRED_MASTER=\"TRUE\" DANTE_CLOCK_SLAVE_ONLY=\"TRUE\""
               " DANTE_NUM_IN=\"64\" DANTE_NUM_OUT=\"-1\" DANTE_NUM_INTERFACE=\"2\""
               " DANTE_MAC_ADDRESS_0=\"00-1D-C1-0A-0B-0C\" DANTE_IP_ADDRESS_0=\"169.254.0.0\" DANTE_SUBNET_0=\"255.0.0.0\""
               " DANTE_GATEWAY_0=\"0.0.0.0\" DANTE_DNS_0=\"0.0.0.53\" DANTE_DHCP_0=\"TRUE\""
               " DANTE_MAC_ADDRESS_1=\"00-00-00-00-00-01\" DANTE_IP_ADDRESS_1=\"172.0.0.0\" DANTE_SUBNET_1=\"0.255.0.0\""
               " DANTE_GATEWAY_1=\"0.0.0.1\" DANTE_DNS_1=\"0.0.0.0\" DANTE_DHCP_1=\"FALSE\""
               " DANTE_AVAIL_SRATE=\"44100 48000\" DANTE_AVAIL_ENC=\"16 24 32\"");

    const auto file = writeDeviceList (folder.child ("Devices.xml"), { &record });
    ASSERT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "string(//DEVICE_DANTE/@DANTE_SUBNET_1)"), "0.255.0.0");

    XDanteDeviceID back;
    ASSERT_TRUE (loadFromDeviceList (file, "DEVICE_DANTE", back));
    // The comparison passes over identifiers and lists, so a loss there would go unseen; they are
    // therefore checked one by one below.
    EXPECT_TRUE (back.XisTheSameID (&record));
    EXPECT_EQ (back.danteManufacturerID, 18446744073709551615ull);
    EXPECT_EQ (back.danteModelID, 9223372036854775808ull);
    EXPECT_EQ (back.danteVendor, "Vendor & Co");
    EXPECT_EQ (back.danteCapability, 0xFFFFFFFFu);
    EXPECT_EQ (back.danteAvailableSRate, juce::Array<juce::uint64> ({ 44100, 48000 }));
    EXPECT_EQ (back.danteAvailableEnc, juce::Array<juce::uint64> ({ 16, 24, 32 }));
    EXPECT_EQ (XUtility::XconvertMacAddressToString (back.danteMac[0]), "00-1D-C1-0A-0B-0C");
}

TEST_F (XDanteDeviceIDTest, ListsSplitAtEverySeparator)
{
    struct Case
    {
        const char* value;
        juce::Array<juce::uint64> expected;
    };

    // An empty piece between, before or after separators counts as a 0, so two blanks in a row
    // give 44100, 0, 48000. Only an entirely empty value gives an empty list. The character
    // reference for a line feed splits like a blank. Pieces that are no unsigned number, such as x
    // and -5, read as 0, while the largest 64-bit value is kept.
    const Case cases[] = {
        { "44100 48000", { 44100, 48000 } },
        { "44100  48000", { 44100, 0, 48000 } },
        { "", {} },
        { " 1", { 0, 1 } },
        { "1 ", { 1, 0 } },
        { "96000&#10;192000", { 96000, 192000 } },
        { "x 18446744073709551615 -5", { 0, 18446744073709551615ull, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        XDanteDeviceID record;
        // Old entries must be replaced, not extended: the empty value has to leave no trace of 1,
        // 2, 3.
        record.danteAvailableSRate = { 1, 2, 3 };
        load (record, juce::String ("<DEVICE_DANTE DANTE_AVAIL_SRATE=\"") + c.value + "\" DANTE_AVAIL_ENC=\"" + c.value + "\"/>");
        EXPECT_EQ (record.danteAvailableSRate, c.expected);
        EXPECT_EQ (record.danteAvailableEnc, c.expected);
    }

    // The setters copy, and handing in the record's own list changes nothing.
    XDanteDeviceID record;
    juce::Array<juce::uint64> rates { 32000 };
    record.XsetDanteDeviceAvailableSRate (rates);
    rates.add (1);
    EXPECT_EQ (record.danteAvailableSRate.size(), 1);
    // A setter that emptied its list before copying the argument would lose the 32000 here,
    // because both are the same array.
    record.XsetDanteDeviceAvailableSRate (record.danteAvailableSRate);
    record.XsetDanteDeviceAvailableEnc (record.danteAvailableEnc);
    EXPECT_EQ (record.danteAvailableSRate, juce::Array<juce::uint64> ({ 32000 }));
}

TEST_F (XDanteDeviceIDTest, InterfacesAreReadUpToTheCountAndNeverBeyondTwo)
{
    const juce::String interface0 = " DANTE_MAC_ADDRESS_0=\"00-1D-C1-0A-0B-0C\" DANTE_IP_ADDRESS_0=\"10.0.0.1\" DANTE_DHCP_0=\"TRUE\"";
    const juce::String interface1 = " DANTE_MAC_ADDRESS_1=\"zz\" DANTE_IP_ADDRESS_1=\"10.0.1.1\" DANTE_SUBNET_1=\"255.255.0.0\" DANTE_DHCP_1=\"true\"";
    // A third interface's attribute is present in every case, so a reader going past index 1 would
    // have something to find.
    const juce::String interface2 = " DANTE_IP_ADDRESS_2=\"10.0.2.1\"";

    struct Case
    {
        juce::String count;
        int storedCount;
        const char* ip0;
        const char* ip1;
        bool logged;
    };

    const Case cases[] = {
        { "", 0, "9.9.9.9", "9.9.9.9", false },
        { " DANTE_NUM_INTERFACE=\"1\"", 1, "10.0.0.1", "9.9.9.9", false },
        { " DANTE_NUM_INTERFACE=\"2\"", 2, "10.0.0.1", "10.0.1.1", false },
        { " DANTE_NUM_INTERFACE=\"5\"", 2, "10.0.0.1", "10.0.1.1", true },
        { " DANTE_NUM_INTERFACE=\"-1\"", -1, "9.9.9.9", "9.9.9.9", false },
        { " DANTE_NUM_INTERFACE=\"x\"", 0, "9.9.9.9", "9.9.9.9", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        enableLog();
        XDanteDeviceID record;
        const unsigned char nines[4] = { 9, 9, 9, 9 };
        std::memcpy (record.danteIP[0], nines, 4);
        std::memcpy (record.danteIP[1], nines, 4);
        load (record, "<DEVICE_DANTE ID=\"3\"" + c.count + interface0 + interface1 + interface2 + "/>");

        EXPECT_EQ (record.danteNumOfInterface, c.storedCount);
        EXPECT_EQ (XUtility::XconvertIpAddressToString (record.danteIP[0]), c.ip0);
        EXPECT_EQ (XUtility::XconvertIpAddressToString (record.danteIP[1]), c.ip1);
        // The searched message contains the number 5, so only the row with that count may find it.
        EXPECT_EQ (logText().contains ("XDanteDeviceID->XloadDeviceIDXMLAttribute: Interface count 5 above 2"), c.logged);

        if (c.storedCount == 2)
        {
            // The second interface's mask is read under the name ending in 1; its unreadable
            // MAC reads as zeros and "true" is not "TRUE".
            EXPECT_EQ (XUtility::XconvertIpAddressToString (record.danteSubnet[1]), "255.255.0.0");
            EXPECT_EQ (XUtility::XconvertMacAddressToString (record.danteMac[1]), "00-00-00-00-00-00");
            EXPECT_TRUE (record.danteDhcp[0]);
            EXPECT_FALSE (record.danteDhcp[1]);
        }

        // The log has to start empty in each round; otherwise the message from the row with count
        // 5 would still be found by the row with -1, which expects none.
        XLogger::XforgetLogFile();
        folder.child ("VarnelSystem.log").deleteFile();
    }

    // A count above two set directly writes two interfaces and says so.
    XDanteDeviceID record;
    fillDante (record);
    record.danteNumOfInterface = 3;
    const auto own = ownAttributesOf (record);
    EXPECT_TRUE (own.contains (" DANTE_NUM_INTERFACE=\"2\""));
    EXPECT_TRUE (own.contains ("DANTE_DHCP_1="));
    EXPECT_FALSE (own.contains ("_2="));

    XDanteDeviceID copy;
    // Writing limits only the output and leaves the field at 3, and copying passes that 3 on
    // unchanged.
    copy.XcopyFromIDObject (&record, false);
    EXPECT_EQ (copy.danteNumOfInterface, 3);
    EXPECT_TRUE (copy.XisTheSameID (&record));
}

TEST_F (XDanteDeviceIDTest, InterfaceAccessorsTakeZeroAndOneOnly)
{
    enableLog();
    XDanteDeviceID record;
    fillDante (record);
    // The accessors check against the two existing entries and not against the count in use, so
    // interface 1 can still be reached with a count of 1.
    record.danteNumOfInterface = 1;

    EXPECT_EQ (record.XgetDanteDeviceMac (0), &record.danteMac[0][0]);
    EXPECT_EQ (record.XgetDanteDeviceIP (1), &record.danteIP[1][0]);
    EXPECT_EQ (record.XgetDanteDeviceIP (1)[0], 172);

    EXPECT_EQ (record.XgetDanteDeviceIP (2), nullptr);
    EXPECT_EQ (record.XgetDanteDeviceIP (-3), nullptr);
    EXPECT_EQ (record.XgetDanteDeviceMac (2), nullptr);
    EXPECT_TRUE (logText().contains ("XDanteDeviceID->XgetDanteDeviceIP: Invalid interface Number 2"));
    EXPECT_TRUE (logText().contains ("XDanteDeviceID->XgetDanteDeviceIP: Invalid interface Number -3"));
    EXPECT_TRUE (logText().contains ("XDanteDeviceID->XgetDanteDeviceMac: Invalid interface Number 2"));
}

TEST_F (XDanteDeviceIDTest, ComparingSkipsIdentifiersAndLists)
{
    // Each row pairs a change to a filled record with the answer expected of the comparison. Texts
    // differ by case alone, and interface 1 matters here because the filled count is 2.
    expectSameIDCases<XDanteDeviceID> (fillDante, {
        { "manufacturer and model IDs", [] (XDanteDeviceID& r) { r.danteManufacturerID = 1; r.danteModelID = 2; }, true },
        { "lists", [] (XDanteDeviceID& r) { r.danteAvailableSRate.clear(); r.danteAvailableEnc.add (8); }, true },
        { "preset hashes", [] (XDanteDeviceID& r) { r.XsetDevicePresetHash (0, "h"); }, true },
        { "inputs", [] (XDanteDeviceID& r) { r.danteNumOfInput = 2; }, false },
        { "interface count", [] (XDanteDeviceID& r) { r.danteNumOfInterface = 1; }, false },
        { "vendor case", [] (XDanteDeviceID& r) { r.danteVendor = "vendor & co"; }, false },
        { "firmware version", [] (XDanteDeviceID& r) { r.danteFWVersion = "4.0"; }, false },
        { "sample rate", [] (XDanteDeviceID& r) { r.danteSRate = 96000; }, false },
        { "encoding", [] (XDanteDeviceID& r) { r.danteEnc = 32; }, false },
        { "capabilities", [] (XDanteDeviceID& r) { r.danteCapability = 1; }, false },
        { "slave only", [] (XDanteDeviceID& r) { r.danteClockSlaveOnly = false; }, false },
        { "interface 1 DNS", [] (XDanteDeviceID& r) { r.danteDnsServer[1][0] = 8; }, false },
        { "interface 0 DHCP", [] (XDanteDeviceID& r) { r.danteDhcp[0] = false; }, false },
    });

    // With one interface in use the second one's entries are not compared.
    const auto oneInterface = [] (XDanteDeviceID& r)
    {
        fillDante (r);
        r.danteNumOfInterface = 1;
    };

    expectSameIDCases<XDanteDeviceID> (oneInterface, {
        { "entries beyond the count", [] (XDanteDeviceID& r) { r.danteIP[1][0] = 1; r.danteDhcp[1] = true; }, true },
    });

    XDanteDeviceID dante;
    XBrimcastelDeviceID other;
    // Records of different kinds are unequal whichever side is asked.
    EXPECT_FALSE (dante.XisTheSameID (&other));
    EXPECT_FALSE (other.XisTheSameID (&dante));
}

TEST_F (XDanteDeviceIDTest, CopyingKeepsTheIdentifiersAndEntriesBeyondTheCount)
{
    XDanteDeviceID source;
    fillDante (source);
    source.danteNumOfInterface = 1;
    source.XsetDevicePresetHash (3, "src");

    for (const bool identityOnly : { true, false })
    {
        SCOPED_TRACE (identityOnly);
        XDanteDeviceID target;
        target.danteManufacturerID = 5;
        target.danteModelID = 6;
        // The source uses one interface, so copying brings over entry 0 with its 169 and must
        // leave this 99 in entry 1.
        target.danteIP[1][0] = 99;
        target.XsetDevicePresetHash (4, "own");

        target.XcopyFromIDObject (&source, identityOnly);

        EXPECT_TRUE (target.XisTheSameID (&source));
        EXPECT_EQ (target.danteManufacturerID, 5u);
        EXPECT_EQ (target.danteModelID, 6u);
        EXPECT_EQ (target.danteAvailableEnc, source.danteAvailableEnc);
        EXPECT_EQ (target.danteIP[0][0], 169);
        EXPECT_EQ (target.danteIP[1][0], 99);
        // A full copy replaces the whole set of preset hashes, so the target's own entry 4
        // disappears; an identity-only copy leaves the set alone.
        EXPECT_EQ (target.presetHashes.count (4), identityOnly ? 1u : 0u);
    }

    XDeviceID base;
    base.deviceName = "Base";
    XDanteDeviceID target;
    fillDante (target);
    // A plain base record has no Dante fields to offer, so only the base part changes and the
    // Dante part stays as filled.
    target.XcopyFromIDObject (&base, false);
    EXPECT_EQ (target.deviceName, "Base");
    EXPECT_EQ (target.danteVendor, "Vendor & Co");
    EXPECT_EQ (target.danteNumOfInterface, 2);
}
