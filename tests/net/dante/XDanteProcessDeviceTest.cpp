/*
 * Drives the shared list of Dante device records, and single records of its own, and checks return
 * values, lookups and log text. A record made by the list is found by the hash of its name and by
 * its ID; the fixture drops the list after each test, so IDs start afresh. Records built directly
 * in a test exercise the setters: the channel counts are set first, XfitChannelTables sizes the
 * tables from them, and then numbers below those counts are accepted. A setter returns true when
 * the stored value changed, so a refusal and an unchanged value both give false and differ in the
 * log.
 */
#include "net/NetTestSupport.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteProcessDevice.h"

#include <functional>

/** The records of Dante devices and their list, with a log of the test's own. */
class XDanteProcessDeviceTest : public NetFixture
{
protected:
    // The list would otherwise live on into the next test with its records and the placeholder IDs
    // already handed out, and the first record there could not be expected to get 2^48.
    void TearDown() override
    {
        XDanteProcessDeviceList::XteardownInstance();
        NetFixture::TearDown();
    }

    // Asks for the instance on each call, so no test keeps a reference to a list that TearDown has
    // dropped.
    XDanteProcessDeviceList& list() { return XDanteProcessDeviceList::XgetInstance(); }
};

TEST_F (XDanteProcessDeviceTest, ANewRecordStartsAsNothingWasHeard)
{
    auto* record = list().XcreateProcessDevice ("amp");
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->danteDeviceName, "amp");
    // 2^48 is one more than the largest number six MAC bytes can hold (0xFFFFFFFFFFFF), so a
    // placeholder cannot equal an ID made from a 48-bit MAC.
    EXPECT_EQ (record->deviceID, 281474976710656ll) << "the first placeholder is 2^48";
    EXPECT_EQ (record->clockServoState, 6);
    EXPECT_EQ (record->routingOpenRetriesLeft, 5);
    EXPECT_EQ (record->pingRetriesLeft, -1);
    EXPECT_EQ (record->routingDevice, nullptr);
    EXPECT_FALSE (record->identityKnown || record->pingConfirmed || record->keepAliveRegistered || record->routingOpen);
    EXPECT_EQ (record->manufacturerID, 0u);
    // The tables get their size from XfitChannelTables, which needs the counts, so code that reads
    // a new record must expect empty tables.
    EXPECT_EQ (record->txChannelName.size(), 0) << "no channel before the device reports its counts";
    EXPECT_EQ (record->rxChannelMute.size(), 0);
    // The list has the record under its ID as well as its name from the moment it is created.
    EXPECT_EQ (list().XgetProcessDeviceByID (record->deviceID), record);
    EXPECT_TRUE (logText().contains ("**** Creating Process Device name:amp ID:281474976710656"));
}

TEST_F (XDanteProcessDeviceTest, PlaceholderIDsReturnToTheGeneratorMacDerivedOnesDoNot)
{
    auto* amp = list().XcreateProcessDevice ("amp");
    // Copied now because the change of ID below overwrites the field in the record.
    const auto placeholder = amp->deviceID;

    // The interface status gives the record its MAC-derived ID: the placeholder is free again.
    list().XchangeProcessDeviceID ("amp", 0x001DC1123456ll);
    // The record stays the same object and moves to another key, so pointers to it held elsewhere
    // remain good; the old ID must then find nothing.
    EXPECT_EQ (amp->deviceID, 0x001DC1123456ll);
    EXPECT_EQ (list().XgetProcessDeviceByID (0x001DC1123456ll), amp);
    EXPECT_EQ (list().XgetProcessDeviceByID (placeholder), nullptr);
    auto* mixer = list().XcreateProcessDevice ("mixer");
    EXPECT_EQ (mixer->deviceID, placeholder);

    // Destroying a record with a MAC-derived ID hands nothing back: the next is a fresh placeholder.
    list().XdestroyProcessDevice ("amp");
    // Both ways to the record must be gone. The amp pointer is not used after this point.
    EXPECT_EQ (list().XgetProcessDevice ("amp"), nullptr);
    EXPECT_EQ (list().XgetProcessDeviceByID (0x001DC1123456ll), nullptr);
    // The mixer still holds 2^48, so the next placeholder is 2^48 + 1. Had the MAC-derived ID gone
    // back to the generator, it could have been handed out here.
    EXPECT_EQ (list().XcreateProcessDevice ("stage")->deviceID, placeholder + 1);

    // Unknown names change nothing and say so.
    list().XdestroyProcessDevice ("ghost");
    list().XchangeProcessDeviceID ("ghost", 7);
    EXPECT_TRUE (logText().contains ("XDanteProcessDeviceList->XdestroyProcessDevice: Device Name not found :ghost"));
    EXPECT_TRUE (logText().contains ("XDanteProcessDeviceList->XchangeProcessDeviceID: Device Name not found :ghost"));
    // The refused change must not leave an entry for ID 7 behind.
    EXPECT_EQ (list().XgetProcessDeviceByID (7), nullptr);

    // A name from the network reaches the log escaped: its line break starts no line of its own.
    ASSERT_NE (list().XcreateProcessDevice ("amp\n2026-01-01 *ERROR* forged\x1b[2J"), nullptr);
    // The unknown-name message takes its own path to the log and has to escape too. The \r here is
    // a carriage return followed by "ost"; escaped, it is written as a backslash and an r.
    list().XdestroyProcessDevice ("gh\rost\nforged");
    EXPECT_TRUE (logText().contains ("**** Creating Process Device name:amp\\n2026-01-01 *ERROR* forged\\x1b[2J ID:")) << logText();
    EXPECT_TRUE (logText().contains ("XDanteProcessDeviceList->XdestroyProcessDevice: Device Name not found :gh\\rost\\nforged"));
    // The checks above would pass even if a raw copy of the name were logged as well, so the raw
    // control characters are looked for separately.
    EXPECT_FALSE (logText().contains ("\nforged") || logText().contains ("\n2026-01-01") || logText().contains ("\x1b"));
}

TEST_F (XDanteProcessDeviceTest, NamesAreKeyedByTheirHashSoAnEqualHashIsTheSameEntry)
{
    // a * 101 + U+00C8 == b * 101 + c
    const juce::String first = juce::String ("a") + juce::String::charToString (0x00C8);
    // "a" is 97 and U+00C8 is 200: 97 * 101 + 200 = 9997. "b" is 98 and "c" is 99: 98 * 101 + 99 =
    // 9997.
    const juce::String second = "bc";
    // Stops the test if the two hashes differ, since nothing below would then exercise a
    // collision.
    ASSERT_EQ (XDanteProcessDeviceList::XhashName (first), XDanteProcessDeviceList::XhashName (second));
    EXPECT_EQ (XDanteProcessDeviceList::XhashName ({}), 0u);
    EXPECT_EQ (XDanteProcessDeviceList::XhashName ("ab"), 97u * 101u + 98u);

    auto* registered = list().XcreateProcessDevice (first);
    ASSERT_NE (registered, nullptr);
    // A name whose hash is taken gets no record, though its text is new, so callers have to expect
    // nullptr.
    EXPECT_EQ (list().XcreateProcessDevice (second), nullptr);
    // The ID stands between these two pieces of the message, so they are checked apart.
    EXPECT_TRUE (logText().contains ("XDanteProcessDeviceList->XcreateProcessDevice: Device name bc or Device ID:"));
    EXPECT_TRUE (logText().contains ("already exists!"));
    EXPECT_EQ (list().XgetProcessDevice (first), registered);
    // The lookup compares hashes and not text: asking for "bc" gives the record whose
    // danteDeviceName is the first name.
    EXPECT_EQ (list().XgetProcessDevice (second), registered);
}

TEST_F (XDanteProcessDeviceTest, SettersStoreOnlyChangesAndRefuseNumbersOutsideTheRecord)
{
    // A router card's counts: every channel the device reports is kept, and only those.
    XDanteProcessDevice record ("amp");
    // The two counts differ so that a transmit setter checked against the receive count, or the
    // reverse, fails below.
    record.numTxChannels = 512;
    record.numRxChannels = 300;
    record.XfitChannelTables();
    const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 1, 2, 3 };

    struct Case
    {
        const char* what;
        // Takes just the number; the value is fixed inside the lambda, so a second call offers the
        // same value again.
        std::function<bool (int)> set;
        // The first number refused. Numbers count from 0, so limit - 1 is the last valid one.
        int limit;
        // The log text up to the refused number, which the loop appends.
        const char* refusal;
    };

    // The lambdas hold record and mac by reference and work on one record, so what a case stores
    // is still there after the loop. Each value has to differ from what a new record holds, or the
    // first call would report no change.
    const std::vector<Case> cases {
        { "tx util", [&] (int n) { return record.XsetDanteDevieIfTxUtil (n, 976); }, 2, "XDanteProcessDevice->XsetDanteDevieIfTxUtil: Invalid interface Number " },
        { "rx util", [&] (int n) { return record.XsetDanteDevieIfRxUtil (n, 5); }, 2, "XDanteProcessDevice->XsetDanteDevieIfRxUtil: Invalid interface Number " },
        { "tx errors", [&] (int n) { return record.XsetDanteDevieIfTxError (n, 5); }, 2, "XDanteProcessDevice->XsetDanteDevieIfTxError: Invalid interface Number " },
        { "rx errors", [&] (int n) { return record.XsetDanteDevieIfRxError (n, 5); }, 2, "XDanteProcessDevice->XsetDanteDevieIfRxError: Invalid interface Number " },
        { "flags", [&] (int n) { return record.XsetDanteDevieIfFlags (n, 3); }, 2, "XDanteProcessDevice->XsetDanteDevieIfFlags: Invalid interface Number " },
        { "clock", [&] (int n) { return record.XsetDanteDeviceClockState (n, 9); }, 2, "XDanteProcessDevice->XsetDanteDeviceClockState: Invalid interface Number " },
        { "mac", [&] (int n) { return record.XsetDanteDeviceInterfaceMac (n, mac); }, 2, "XDanteProcessDevice->XsetDanteDeviceInterfaceMac: Invalid interface Number " },
        { "ip", [&] (int n) { return record.XsetDanteDeviceInterfaceIP (n, 0x0a00000a); }, 2, "XDanteProcessDevice->XsetDanteDeviceInterfaceIP: Invalid interface Number " },
        { "subnet", [&] (int n) { return record.XsetDanteDeviceInterfaceSubnet (n, 0xffffff00); }, 2, "XDanteProcessDevice->XsetDanteDeviceInterfaceSubnet: Invalid interface Number " },
        { "gateway", [&] (int n) { return record.XsetDanteDeviceInterfaceGateway (n, 1); }, 2, "XDanteProcessDevice->XsetDanteDeviceInterfaceGateway: Invalid interface Number " },
        { "dns", [&] (int n) { return record.XsetDanteDeviceInterfaceDNS (n, 1); }, 2, "XDanteProcessDevice->XsetDanteDeviceInterfaceDNS: Invalid interface Number " },
        { "dhcp", [&] (int n) { return record.XsetDanteDeviceInterfaceDHCP (n, true); }, 2, "XDanteProcessDevice->XsetDanteDeviceInterfaceDHCP: Invalid interface Number " },
        { "tx name", [&] (int n) { return record.XupdateTransmitChannelName (n, "01", "Vox"); }, 512, "XDanteProcessDevice->XupdateTransmitChannelName: Invalid Out Channel " },
        { "tx info", [&] (int n) { return record.XupdateTransmitChannelInfo (n, 48000, true, true); }, 512, "XDanteProcessDevice->XupdateTransmitChannelInfo: Invalid Out Channel " },
        { "rx name", [&] (int n) { return record.XupdateReceiveChannelName (n, "In"); }, 300, "XDanteProcessDevice->XupdateReceiveChannelName: Invalid Input Channel " },
        { "rx connection", [&] (int n) { return record.XupdateReceiveChannelConnectionName (n, "01@amp"); }, 300,
          "XDanteProcessDevice->XupdateReceiveChannelConnectionName: Invalid Input Channel " },
        { "rx info", [&] (int n) { return record.XudpateReceiveChannelInfo (n, 48000, true); }, 300, "XDanteProcessDevice->XudpateReceiveChannelInfo: Invalid Input Channel " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (c.set (c.limit - 1)) << "the last valid number stores";
        // Depends on the call before it having stored the value.
        EXPECT_FALSE (c.set (c.limit - 1)) << "the same value again is no change";
        EXPECT_FALSE (c.set (c.limit));
        // For an interface this looks for "Invalid interface Number 2", for a transmit channel
        // "Invalid Out Channel 512". Each prefix names its method, so a line left by an earlier
        // case cannot match.
        EXPECT_TRUE (logText().contains (juce::String (c.refusal) + juce::String (c.limit))) << logText();
        // A negative number has to be refused before it is used as an index, and logged with its
        // sign.
        EXPECT_FALSE (c.set (-1));
        EXPECT_TRUE (logText().contains (juce::String (c.refusal) + "-1"));
    }

    EXPECT_EQ (record.ifTxUtil[1], 976u);
    EXPECT_EQ (record.txChannelLabel[511], "Vox");
    EXPECT_EQ (record.rxChannelConnection[299], "01@amp");
    // The name "01" is what the loop stored; the label goes from "Vox" to empty.
    EXPECT_TRUE (record.XupdateTransmitChannelName (511, "01", "")) << "a changed label alone is a change";

    // A new count keeps what the channels below it hold; channels gained start empty.
    record.numTxChannels = 600;
    record.XfitChannelTables();
    // Channels 0 to 511 keep their contents when the tables grow to 600; 512 to 599 are new.
    EXPECT_EQ (record.txChannelName[511], "01");
    EXPECT_TRUE (record.txChannelName[599].isEmpty());
    // Number 599 was outside the record before the refit, so the limit moved along with the
    // tables.
    EXPECT_TRUE (record.XupdateTransmitChannelName (599, "600", ""));
}

TEST_F (XDanteProcessDeviceTest, ADeviceReportingMoreChannelsThanAreKeptIsADeviceOfTheChannelsKept)
{
    // Anyone on the network can announce a device of 65,535 channels a side.
    XDanteProcessDevice record ("huge");

    // One record goes through all four counts: 65535 and 1025 are cut to 1024, while 1024 and 512
    // stay as reported, the last one shrinking the tables.
    for (const auto& [reported, kept] : { std::pair { 65535, C_danteMaxChannels }, std::pair { C_danteMaxChannels + 1, C_danteMaxChannels },
                                         std::pair { C_danteMaxChannels, C_danteMaxChannels }, std::pair { 512, 512 } })
    {
        SCOPED_TRACE (reported);
        record.numTxChannels = record.numRxChannels = (juce::uint16) reported;
        record.XfitChannelTables();
        // XfitChannelTables writes the kept count back over the reported one. If it did not, a
        // loop running up to the count would pass the end of the tables.
        EXPECT_EQ ((int) record.numTxChannels, kept) << "the count the channels are read and relayed by";
        EXPECT_EQ ((int) record.numRxChannels, kept);
        EXPECT_EQ (record.txChannelLabel.size(), kept);
        EXPECT_EQ (record.rxChannelConnection.size(), kept);
        // The reported count is part of the name because channel 1023 is the last one in three
        // rounds: the same text again would be no change and return false.
        EXPECT_TRUE (record.XupdateReceiveChannelName (kept - 1, "last " + juce::String (reported)));
        EXPECT_FALSE (record.XupdateReceiveChannelName (kept, "past"));
    }

    // Pins the limit because the log text below spells out 1024.
    EXPECT_EQ (C_danteMaxChannels, 1024);
    // The message gives the counts as they were before the cut.
    EXPECT_TRUE (logText().contains ("XDanteProcessDevice->XfitChannelTables: huge reports 65535 transmit and 65535 receive channels; "
                                     "the first 1024 of each side are kept"));
}

// Needs no fixture: the name is worked out from the index alone.
TEST (XDanteBaseNames, DefaultReceiveChannelNamesHaveAtLeastTwoDigits)
{
    // The name is the index plus 1, padded with a zero to two digits: 8 gives "09", 9 gives "10",
    // and 99 grows to "100" with nothing cut off.
    const std::vector<std::pair<int, const char*>> cases { { 0, "01" }, { 8, "09" }, { 9, "10" }, { 59, "60" }, { 99, "100" }, { 127, "128" },
                                                           { 199, "200" }, { 511, "512" } };

    for (const auto& [index, name] : cases)
        EXPECT_EQ (XDanteBase::XdefaultChannelName ((juce::uint32) index), name);
}
