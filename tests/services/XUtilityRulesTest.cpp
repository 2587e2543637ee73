/*
 * Pins down the behaviour of XUtility's static helpers by calling them with fixed inputs and
 * comparing return values, out parameters and, in one case, the log. Much of it is table driven: a
 * local Case struct holds inputs and expected results, and a loop feeds each row to the helper and
 * names the row when it fails. Out parameters are often preset to a value the helper should not
 * produce, so a result that was never written shows up. Clock tests depend on the process time
 * zone, so they set it before making any text; file tests work in a temporary folder. The CRC
 * lookup table is static state inside XUtility, which its test fills before calculating.
 */
#include "services/XUtility.h"
#include "services/ServicesTestSupport.h"
#include "support/TestChild.h"
#include "support/TestLockedFolder.h"
#include "support/TestTimeZone.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_graphics/juce_graphics.h>

#include <tuple>

//==============================================================================
// Validation rules.

TEST (XUtilityValidation, EthernetSetup)
{
    const unsigned char ip[] = { 192, 168, 1, 20 }, gateway[] = { 192, 168, 1, 1 }, otherGateway[] = { 192, 168, 2, 1 };
    const unsigned char mask[] = { 255, 255, 255, 0 }, zero[] = { 0, 0, 0, 0 };
    // A marker rather than an empty string: the two accepted calls must leave the caller's message
    // exactly as it was, and only a refusal may write to it.
    juce::String message = "untouched";

    // With the DHCP flag set, even three all-zero addresses pass, because static settings are not
    // examined at all.
    EXPECT_TRUE (XUtility::XvalidateEthernetSetup (zero, zero, zero, true, message));
    EXPECT_TRUE (XUtility::XvalidateEthernetSetup (ip, gateway, mask, false, message));
    EXPECT_EQ (message, "untouched");

    EXPECT_FALSE (XUtility::XvalidateEthernetSetup (ip, otherGateway, mask, false, message));
    EXPECT_EQ (message, "IP and gateway need to be on the same network segment. Please fix the issue and try again.");

    EXPECT_FALSE (XUtility::XvalidateEthernetSetup (ip, gateway, zero, false, message));
    EXPECT_EQ (message, "IP or gateway or subnet mask address cannot be 0.0.0.0. Please fix the issue and try again.");
}

TEST (XUtilityValidation, AnAddressOrMaskNoHostCanUseIsRefusedNamingWhy)
{
    // The fields run ip, mask, gateway, while the validator takes ip, gateway, mask; keep that in
    // mind when adding a row. A null message marks a row that must be accepted.
    struct Case { const char *ip, *mask, *gateway, *message; };
    const Case cases[] = {
        { "192.168.1.20", "255.255.255.0", "192.168.1.1", nullptr },
        // A subnet's first and last address belong to the subnet, for the unit and its gateway.
        { "192.168.1.255", "255.255.255.0", "192.168.1.1",
          "192.168.1.255 is the broadcast address of the subnet 192.168.1.0/24: no device can use it. Please fix the issue and try again." },
        { "192.168.1.0", "255.255.255.0", "192.168.1.1",
          "192.168.1.0 is the network address of the subnet 192.168.1.0/24: no device can use it. Please fix the issue and try again." },
        { "192.168.1.20", "255.255.255.0", "192.168.1.255",
          "192.168.1.255 is the broadcast address of the subnet 192.168.1.0/24: no device can use it. Please fix the issue and try again." },
        { "10.20.0.9", "255.255.240.0", "10.20.15.255",
          "10.20.15.255 is the broadcast address of the subnet 10.20.0.0/20: no device can use it. Please fix the issue and try again." },
        { "10.0.0.5", "255.255.255.252", "10.0.0.4",
          "10.0.0.4 is the network address of the subnet 10.0.0.4/30: no device can use it. Please fix the issue and try again." },
        { "10.0.0.5", "255.255.255.252", "10.0.0.6", nullptr },
        // A mask whose ones do not all come first.
        { "192.168.1.20", "255.0.255.0", "192.168.1.1",
          "The subnet mask 255.0.255.0 is not valid: its 1 bits must all come first, with no gap (for example 255.255.255.0). Please fix the issue and try again." },
        { "192.168.1.20", "0.255.255.255", "192.168.1.1",
          "The subnet mask 0.255.255.255 is not valid: its 1 bits must all come first, with no gap (for example 255.255.255.0). Please fix the issue and try again." },
        { "192.168.1.20", "255.255.255.1", "192.168.1.1",
          "The subnet mask 255.255.255.1 is not valid: its 1 bits must all come first, with no gap (for example 255.255.255.0). Please fix the issue and try again." },
        // A /31 is two hosts with no network or broadcast address, a /32 one host.
        { "192.168.1.50", "255.255.255.254", "192.168.1.51", nullptr },
        { "192.168.1.51", "255.255.255.254", "192.168.1.50", nullptr },
        { "192.168.1.0", "255.255.255.254", "192.168.1.1", nullptr },
        { "192.168.1.50", "255.255.255.255", "192.168.1.50", nullptr },
        { "192.168.1.255", "255.255.255.255", "192.168.1.255", nullptr },
        { "10.1.2.3", "255.0.0.0", "10.255.255.254", nullptr },
        { "128.0.0.1", "128.0.0.0", "128.0.0.2", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ip) + " " + c.mask + " " + c.gateway);
        unsigned char ip[4], mask[4], gateway[4];
        // The three arrays start uninitialised, so a row that does not parse has to stop the test
        // here, before the validator reads them.
        ASSERT_TRUE (XUtility::XconvertStringToIPAddress (c.ip, ip) && XUtility::XconvertStringToIPAddress (c.mask, mask)
                     && XUtility::XconvertStringToIPAddress (c.gateway, gateway));
        juce::String message = "untouched";
        // Both sides are booleans: the call must succeed exactly when the row carries no message.
        EXPECT_EQ (XUtility::XvalidateEthernetSetup (ip, gateway, mask, false, message), c.message == nullptr);
        EXPECT_EQ (message, c.message == nullptr ? "untouched" : c.message);

        // DHCP looks at none of them.
        EXPECT_TRUE (XUtility::XvalidateEthernetSetup (ip, gateway, mask, true, message));
    }
}

TEST (XUtilityValidation, NamesAndNumbers)
{
    // The check concerns shape, not hex digits: six pairs joined by dashes, 17 characters. The
    // second name passes although g to l are no hex digits, while colons, 16 characters or 18
    // characters are refused.
    EXPECT_TRUE (XUtility::XisQueltoDanteName ("00-1C-B3-09-85-15"));
    EXPECT_TRUE (XUtility::XisQueltoDanteName ("ab-cd-ef-gh-ij-kl"));
    EXPECT_FALSE (XUtility::XisQueltoDanteName ("00:1C:B3:09:85:15"));
    EXPECT_FALSE (XUtility::XisQueltoDanteName ("00-1C-B3-09-85-1"));
    EXPECT_FALSE (XUtility::XisQueltoDanteName ("00-1C-B3-09-85-155"));

    juce::String invalid = "untouched";
    EXPECT_TRUE (XUtility::Xvalidate3rdPartyControlName ("Volume_Up", invalid));
    EXPECT_EQ (invalid, "untouched");
    // The out parameter collects the offending characters, each once: the space occurs twice in
    // the name but is reported once. The order is not that of appearance, since '=' is listed
    // before the space that precedes it in the name.
    EXPECT_FALSE (XUtility::Xvalidate3rdPartyControlName ("a b=c d", invalid));
    EXPECT_EQ (invalid, "= ");

    // A lone minus or point passes, so a true result does not promise a text that holds a digit.
    // Code that converts the text afterwards has to allow for that.
    for (auto* good : { "12", "-0.5", ".5", "-", "." })
        EXPECT_TRUE (XUtility::XisDoubleNumberString (good)) << good;

    // One row for each limit: a second point, a minus that is not in front, a plus sign, an
    // exponent, and the empty text.
    for (auto* bad : { "1.2.3", "1-2", "+1", "1e5", "" })
        EXPECT_FALSE (XUtility::XisDoubleNumberString (bad)) << bad;

    // An empty block counts as valid. A line feed (0x0a) and a byte above 0x7f are both refused,
    // so one such byte is enough to fail a block.
    EXPECT_TRUE (XUtility::XisASCIIHexData (juce::MemoryBlock()));
    EXPECT_TRUE (XUtility::XisASCIIHexData (juce::MemoryBlock ("abc 12", 6)));
    EXPECT_FALSE (XUtility::XisASCIIHexData (juce::MemoryBlock ("a\nb", 3)));
    EXPECT_FALSE (XUtility::XisASCIIHexData (juce::MemoryBlock ("\x80", 1)));
}

TEST (XUtilityValidation, ClockAgainstTheComputer)
{
    // Builds the text a unit would show if its clock were the given number of seconds off, in the
    // same format the validator reads. The format stops at whole seconds, so a text can be up to a
    // second older than its instant.
    const auto text = [] (int seconds)
    {
        return juce::Time (juce::Time::currentTimeMillis() + seconds * 1000).formatted (XUtility::C_timeFormat);
    };

    bool ahead = true;
    // The offsets of 10 s and 40 s keep well clear of the limit between them, so a second that
    // passes between making the text and checking it cannot change the outcome.
    EXPECT_TRUE (XUtility::XvalidateTimeWithSystemClock (text (10), ahead));
    EXPECT_FALSE (ahead);
    EXPECT_FALSE (XUtility::XvalidateTimeWithSystemClock (text (40), ahead));
    EXPECT_TRUE (ahead);
    // The flag tells the two kinds of refusal apart: out of step with ahead false means the unit
    // is behind.
    EXPECT_FALSE (XUtility::XvalidateTimeWithSystemClock (text (-40), ahead));
    EXPECT_FALSE (ahead);
}

TEST (XUtilityValidation, AUnitEqualToTheComputerIsWithinAroundBothNightsTheClocksChange)
{
    // Chicago: back from 02:00 CDT to 01:00 CST on 2 November 2025 (07:00 UTC), forward from
    // 02:00 CST to 03:00 CDT on 8 March 2026 (08:00 UTC).
    const ScopedTimeZone chicago ("America/Chicago");
    const juce::int64 back = 1762066800000, forward = 1772956800000;
    const auto text = [] (juce::int64 ms) { return juce::Time (ms).formatted (XUtility::C_timeFormat); };
    // Proves that the zone took effect before anything relies on it. The first two instants are 20
    // s apart, yet the later one reads 59 min 40 s earlier, which is why comparing clock fields
    // alone would refuse a correct unit.
    ASSERT_EQ (text (back - 10000), "2025-11-02 01:59:50");
    ASSERT_EQ (text (back + 10000), "2025-11-02 01:00:10");
    ASSERT_EQ (text (forward + 10000), "2026-03-08 03:00:10");

    // The now field is the instant handed over as the computer's clock, and offsetSeconds is how
    // far the unit's clock is from it. The within field is the expected return value and ahead the
    // expected flag.
    struct Case { juce::int64 now; int offsetSeconds; bool within, ahead; const char* what; };
    const Case cases[] = {
        { back - 10000, 0, true, false, "10 s before the clocks go back" },
        { back + 10000, 0, true, false, "10 s after, in the repeated hour" },
        { back + 1800000, 0, true, false, "30 min into the repeated hour" },
        { back + 1800000, 10, true, false, "10 s ahead in the repeated hour" },
        // 40 s ahead of the second 01:30: its first reading is an hour behind, so not ahead.
        { back + 1800000, 40, false, false, "40 s ahead in the repeated hour" },
        { back + 1800000, -40, false, false, "40 s behind in the repeated hour" },
        { back + 3600000 + 1800000, 40, false, true, "40 s ahead after the repeated hour" },
        { forward - 10000, 0, true, false, "10 s before the clocks go forward" },
        { forward + 10000, 0, true, false, "10 s after the clocks go forward" },
        { forward + 10000, 40, false, true, "40 s ahead after the clocks go forward" },
        { forward - 10000, -40, false, false, "40 s behind before the clocks go forward" },
    };

    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected flag, so the row fails if the validator leaves it
        // unwritten, whether the unit is in step or not.
        bool ahead = ! c.ahead;
        // The third argument replaces the computer's real clock, which lets the rows sit on a
        // changeover night whatever the date of the run.
        EXPECT_EQ (XUtility::XvalidateTimeWithSystemClock (text (c.now + c.offsetSeconds * 1000), ahead, c.now), c.within) << c.what;
        EXPECT_EQ (ahead, c.ahead) << c.what;
    }

    // A text the clocks skip is compared by its fields, as before: 02:30 lies between the
    // texts of 01:59:40 and 03:00:40; a text that is no clock reading is never within.
    bool ahead = true;
    // The computer reads 03:00:10 here, and the two texts named above are those of 30 s before and
    // 30 s after it. The skipped 02:30:00 falls between them in text order, so it counts as
    // within.
    EXPECT_TRUE (XUtility::XvalidateTimeWithSystemClock ("2026-03-08 02:30:00", ahead, forward + 10000));
    EXPECT_FALSE (ahead);
    // An empty text sorts before every other text, hence not ahead.
    EXPECT_FALSE (XUtility::XvalidateTimeWithSystemClock ("", ahead, forward + 10000));
    EXPECT_FALSE (ahead);
    EXPECT_FALSE (XUtility::XvalidateTimeWithSystemClock ("garbage", ahead, forward + 10000));
    EXPECT_TRUE (ahead);   // after "2026..." in the order of texts, as before
}

TEST (XUtilityValidation, AUnitEqualToTheComputerIsWithinInBothPassesOfEveryRepeatedHour)
{
    // Each zone's hour (or half hour) that its clocks give twice, by an end of daylight time or
    // by a lasting change of the standard offset (Volgograd +04 to +03, Almaty +06 to +05, where
    // neither side keeps daylight time): the two instants of one text.
    struct Case { const char* zone; juce::int64 first, second; const char* text; };
    // The two instants of a row are 3600 s apart, except for Lord Howe, where they are 1800 s
    // apart. That row fails for any code that takes the repeated stretch to be a full hour.
    const Case cases[] = {
        { "Europe/Volgograd", 1609018200000, 1609021800000, "2020-12-27 01:30:00" },
        { "Asia/Almaty", 1709227800000, 1709231400000, "2024-02-29 23:30:00" },
        { "Europe/Berlin", 1792888200000, 1792891800000, "2026-10-25 02:30:00" },
        { "Australia/Lord_Howe", 1775313900000, 1775315700000, "2026-04-05 01:45:00" },
        { "America/Santiago", 1775356200000, 1775359800000, "2026-04-04 23:30:00" },
    };
    const auto text = [] (juce::int64 ms) { return juce::Time (ms).formatted (XUtility::C_timeFormat); };

    for (const auto& c : cases)
    {
        // Has to be in place before the texts are made, and lives for one pass of the loop, so
        // each row is formatted in its own zone.
        const ScopedTimeZone zone (c.zone);
        // These two checks establish the ambiguity the rest depends on: two different instants,
        // one and the same text.
        ASSERT_EQ (text (c.first), c.text) << c.zone;
        ASSERT_EQ (text (c.second), c.text) << c.zone;

        for (const auto now : { c.first, c.second })
        {
            const auto pass = juce::String (c.zone) + (now == c.first ? ", first pass" : ", second pass");

            // The type of the list comes from its first entry, which is why only that one spells
            // out std::tuple. Offsets of 10 s stay inside the repeated stretch in every zone, so
            // the unit's text is ambiguous each time and must still be accepted in both passes.
            for (const auto& [offsetSeconds, within, isAhead] : { std::tuple { 0, true, false }, { 10, true, false }, { -10, true, false } })
            {
                bool ahead = ! isAhead;
                EXPECT_EQ (XUtility::XvalidateTimeWithSystemClock (text (now + offsetSeconds * 1000), ahead, now), within)
                    << pass << ", unit " << offsetSeconds << " s off";
                EXPECT_EQ (ahead, isAhead) << pass << ", unit " << offsetSeconds << " s off";
            }
        }

        // 40 s ahead in the second pass: out of step, and not called ahead, as its text names an
        // instant an hour behind too.
        bool ahead = true;
        // The same text also belongs to the first pass plus 40 s. With a repeat of 3600 s that
        // instant lies 3560 s before the computer's clock, and for Lord Howe 1760 s before it.
        EXPECT_FALSE (XUtility::XvalidateTimeWithSystemClock (text (c.second + 40000), ahead, c.second)) << c.zone;
        EXPECT_FALSE (ahead) << c.zone;
    }
}

TEST (XUtilityValidation, TheClockGivenToAUnitAndTheClockCheckFollowTheComputersZoneChangedWhileRunning)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a zone file of the test's own needs a mount namespace, which needs root";

    // The computer's zone file replaced under the running program, TZ unset: UTC+2, then UTC-5.
    EXPECT_IN_CHILD_PROCESS (60, {
        ASSERT_EQ (TestLockedFolder::enterPrivateMounts(), "");
        ASSERT_EQ (TestTimeZone::replaceComputerZoneFile ("Etc/GMT-2"), "");

        for (const int offset : { 2 * 3600, -5 * 3600 })
        {
            // The second zone is installed only after the first pass has used the first one, so a
            // zone remembered from then would show up as a wrong text. The signs in the Etc names
            // are reversed: Etc/GMT+5 is five hours behind UTC.
            if (offset < 0)
                ASSERT_EQ (TestTimeZone::replaceComputerZoneFile ("Etc/GMT+5"), "");

            // The text is made at some moment between the two readings, so it is compared with
            // that span; a single reading could fall on the other side of a second boundary.
            const auto before = juce::Time::currentTimeMillis();
            const auto text = XUtility::XgetCurrentTimeStampUpToSecond();
            const auto after = juce::Time::currentTimeMillis();
            EXPECT_TRUE (TestTimeZone::textBetween (text, before, after, offset)) << text << " at UTC" << offset / 3600;

            bool ahead = true;
            // The text and the computer's clock both come from the same instant, so the real
            // difference is zero and only a wrong zone could make the check fail.
            EXPECT_TRUE (XUtility::XvalidateTimeWithSystemClock (TestTimeZone::textAtOffset (after, offset), ahead, after)) << offset;
            EXPECT_FALSE (ahead);
        }
    });
}

TEST (XUtilityValidation, DeviceVersions)
{
    struct Case { const char* required; const char* actual; bool enough; };
    // Parts are compared as numbers: 1.10.0 satisfies 1.2.3 because 10 is more than 2, where a
    // comparison of texts would refuse it. Missing or empty parts count as 0, so 3 equals 3.0.0
    // and .5 equals 0.5. Underscore and dash separate parts just as a point does. A fourth part is
    // ignored, as 1.2.3 is enough for 1.2.3.9.
    const Case cases[] = {
        { "4.1", "4.1.0", true }, { "4.1.0", "4.1", true }, { "1.2.3", "1.10.0", true },
        { "6.0", "5.9.9", false }, { "", "", true }, { "1.0", "", false }, { "2_1-7", "2.1.7", true },
        { "2_1-7", "2.1.6", false }, { "3", "3.0.0", true }, { ".5", "0.5", true }, { "1.2.3.9", "1.2.3", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XcheckDeviceVersion (c.required, c.actual), c.enough) << c.required << " / " << c.actual;
}

TEST (XUtilityValidation, CompoundNames)
{
    juce::String device, channel;
    // The channel comes before the @ and the device after it, the reverse of the order of the out
    // parameters.
    XUtility::XbreakDanteConnectionName ("Left@Stage-Box", device, channel);
    EXPECT_EQ (device, "Stage-Box");
    EXPECT_EQ (channel, "Left");
    // Without an @ the whole text is the device. The channel still holds "Left" from the call
    // before, so this also shows that it is cleared.
    XUtility::XbreakDanteConnectionName ("Stage-Box", device, channel);
    EXPECT_EQ (device, "Stage-Box");
    EXPECT_EQ (channel, "");
    // An @ with nothing before it empties both results; the device name after it is not kept.
    XUtility::XbreakDanteConnectionName ("@Stage-Box", device, channel);
    EXPECT_EQ (device, "");
    EXPECT_EQ (channel, "");

    juce::String name;
    int value = -1;
    XUtility::XbreakActionEventString ("Scene@3", name, value);
    EXPECT_EQ (name, "Scene");
    EXPECT_EQ (value, 3);
    // With no @ this text is read as a bare value: the leading digits give 42, the rest is dropped
    // and the name is emptied.
    XUtility::XbreakActionEventString ("42x", name, value);
    EXPECT_EQ (name, "");
    EXPECT_EQ (value, 42);
    // Unlike in the connection name, an @ in first place does not split here: the whole text
    // becomes the name and the value is 0.
    XUtility::XbreakActionEventString ("@7", name, value);
    EXPECT_EQ (name, "@7");
    EXPECT_EQ (value, 0);
}

//==============================================================================
// Hashes, checksums and signatures.

TEST (XUtilityHashes, FilesAndBlocks)
{
    ScopedTestFolder folder;
    const auto file = folder.child ("abc.txt");
    file.replaceWithText ("abc");
    // The code is the MD5 digest of the file's bytes in lower-case hex; this is the well-known
    // digest of "abc".
    EXPECT_EQ (XUtility::XgenerateFileHashCode (file), "900150983cd24fb0d6963f7d28e17f72");
    // A missing file, a folder and an empty file all give an empty text, so a caller cannot tell
    // them apart by the result.
    EXPECT_EQ (XUtility::XgenerateFileHashCode (folder.child ("missing")), "");
    EXPECT_EQ (XUtility::XgenerateFileHashCode (folder.get()), "");
    folder.child ("empty").create();
    EXPECT_EQ (XUtility::XgenerateFileHashCode (folder.child ("empty")), "");

    const unsigned char bytes[] = { 'a', 'b', 'c' };
    const juce::MemoryBlock block (bytes, 3);
    // The short hash is not part of the digest itself: the block's MD5 is written as hex text and
    // that text goes through the string's hashCode. The 64-bit version does the same with
    // hashCode64, so changing the case or form of the hex text would change both values.
    EXPECT_EQ (XUtility::Xgenerate32BitHashForMemoryBlock (block), (unsigned int) juce::String ("900150983cd24fb0d6963f7d28e17f72").hashCode());
    EXPECT_EQ (XUtility::Xgenerate32BitHashForMemoryBlock (bytes, 3), XUtility::Xgenerate32BitHashForMemoryBlock (block));
    EXPECT_EQ (XUtility::Xgenerate64BitHashForMemoryBlock (block), juce::String ("900150983cd24fb0d6963f7d28e17f72").hashCode64());
    EXPECT_EQ (XUtility::Xgenerate64BitHashForMemoryBlock (bytes, 3), XUtility::Xgenerate64BitHashForMemoryBlock (block));
    // An empty block is treated differently from an empty file: it does get a hash, made from the
    // MD5 of zero bytes.
    EXPECT_EQ (XUtility::Xgenerate32BitHashForMemoryBlock (juce::MemoryBlock()),
               (unsigned int) juce::String ("d41d8cd98f00b204e9800998ecf8427e").hashCode());
}

TEST (XUtilityHashes, FileSignature)
{
    ScopedTestFolder folder;
    const auto file = folder.child ("schematic.xml");
    // Exactly as long as an MD5 digest in hex, so putting the signature in place of the blanks
    // moves nothing else in the file.
    const auto blank = juce::String::repeatedString (" ", 32);
    const juce::String unsigned_ = "<QUELTO><SCHEMATIC FILE_HASH=\"" + blank + "\" NAME=\"x\"/></QUELTO>";

    file.replaceWithText (unsigned_);
    // The blank placeholder itself is no signature.
    EXPECT_FALSE (XUtility::XvalidateFileSignature (file));

    // The digest is taken while the field is still blank, since a text cannot contain its own
    // digest. Validation therefore has to work on the content with that field blanked again.
    const auto signature = juce::MD5 (unsigned_.toUTF8()).toHexString();
    file.replaceWithText (unsigned_.replace (blank, signature));
    EXPECT_TRUE (XUtility::XvalidateFileSignature (file));

    // The digest is compared with regard to case, so whatever signs a file has to write lower-case
    // hex.
    file.replaceWithText (unsigned_.replace (blank, signature.toUpperCase()));
    EXPECT_FALSE (XUtility::XvalidateFileSignature (file));

    // One changed character outside the signature field must be enough to fail the file.
    file.replaceWithText (unsigned_.replace (blank, signature).replace ("NAME=\"x\"", "NAME=\"y\""));
    EXPECT_FALSE (XUtility::XvalidateFileSignature (file));

    // Here the field breaks off after four characters with no closing quote, so the full 32 cannot
    // be taken from it; the answer must be a plain refusal.
    file.replaceWithText ("<a/> FILE_HASH=\"0123");
    EXPECT_FALSE (XUtility::XvalidateFileSignature (file));
    EXPECT_FALSE (XUtility::XvalidateFileSignature (folder.child ("missing")));
}

TEST (XUtilityHashes, CRC32)
{
    XUtility::XinitializeCRC32Table (0xEDB88320);
    // Copied because the next call fills the same static table again. The two polynomials are the
    // standard CRC-32 one in its two bit orders, and either must lead to the same 256 entries.
    const auto table = std::vector<juce::uint32> (XUtility::C_crcLookupTable, XUtility::C_crcLookupTable + 256);
    XUtility::XinitializeCRC32Table (0x04C11DB7);
    EXPECT_EQ (table, std::vector<juce::uint32> (XUtility::C_crcLookupTable, XUtility::C_crcLookupTable + 256));
    EXPECT_TRUE (XUtility::C_crc32Initialized);

    const auto* digits = reinterpret_cast<const unsigned char*> ("123456789");
    // The function handles only the running value: the caller passes the start value of all ones
    // and inverts the result. Done that way, "123456789" gives the standard CRC-32 check value.
    EXPECT_EQ (~XUtility::XcalculateCRC32 (0xffffffffu, digits, 9), 0xCBF43926u);
    // With no bytes the running value comes back unchanged, without the final inversion.
    EXPECT_EQ (XUtility::XcalculateCRC32 (0xffffffffu, digits, 0), 0xffffffffu);
}

//==============================================================================
// Pair buffers.

using XUtilityPairBuffers = ServicesFixture;

TEST_F (XUtilityPairBuffers, AppendAndReadBack)
{
    // Filled with a byte the appends never write, so that a write past the reported position can
    // be seen.
    std::vector<unsigned char> buffer (64, 0xee);
    unsigned int position = 0;

    ASSERT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (buffer.data(), 64, position, "/DSP/a", 5));
    // Six characters of target, a colon, one digit and the closing CR make 9. The position counts
    // the CR.
    EXPECT_EQ (position, 9u);
    EXPECT_EQ (std::string (buffer.begin(), buffer.begin() + 9), "/DSP/a:5\r");
    // A further append turns the previous CR into a semicolon and closes the run with a new one.
    // It adds 11 bytes, "/DSP/b:-12" and the CR, which takes 9 to 20.
    ASSERT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (buffer.data(), 64, position, "/DSP/b", -12));
    EXPECT_EQ (position, 20u);
    EXPECT_EQ (std::string (buffer.begin(), buffer.begin() + 20), "/DSP/a:5;/DSP/b:-12\r");
    EXPECT_EQ (buffer[20], 0xee);

    unsigned char* target = nullptr;
    unsigned char* data = nullptr;
    unsigned int targetLength = 0, dataLength = 0, read = 0;
    juce::StringArray pairs;

    // The reader moves its own position forward from pair to pair and returns false on reaching
    // the CR. Target and data come back as pointer and length, so the strings are built from the
    // length and not up to a zero byte.
    while (XUtility::XobtainNextTargetDataPairFromBuffer (buffer.data(), 64, read, target, targetLength, data, dataLength))
        pairs.add (std::string ((char*) target, targetLength) + "=" + std::string ((char*) data, dataLength));

    EXPECT_EQ (pairs.joinIntoString (","), "/DSP/a=5,/DSP/b=-12");

    // An append that does not fit changes nothing.
    auto full = position;
    // The pair needs 17 bytes, which from position 20 would end at 37, beyond the size of 30
    // passed in. Room has to be checked before the old CR is replaced, or the refused call would
    // leave a run without its end.
    EXPECT_FALSE (XUtility::XaddNextTargetNumericDataToBuffer (buffer.data(), 30, full, "/DSP/long", 123456));
    EXPECT_EQ (full, position);
    EXPECT_EQ (buffer[19], '\r');

    std::vector<unsigned char> exact (11);
    unsigned int start = 0;
    // "/DSP/a:100" and its CR take exactly 11 bytes, so a buffer filled to its last byte is still
    // accepted.
    EXPECT_TRUE (XUtility::XaddNextTargetNumericDataToBuffer (exact.data(), 11, start, "/DSP/a", 100));
    EXPECT_EQ (start, 11u);
    EXPECT_FALSE (XUtility::XaddNextTargetNumericDataToBuffer (nullptr, 11, start, "/DSP/a", 1));
}

TEST_F (XUtilityPairBuffers, NumericAppendToATextTargetIsRefusedAndLogged)
{
    // Must come before the appends, as their error line is what the last check looks for.
    enableLog();
    std::vector<unsigned char> buffer (64, 0);
    unsigned int position = 0;

    EXPECT_FALSE (XUtility::XaddNextTargetNumericDataToBuffer (buffer.data(), 64, position, "/CTL/x", 1));
    EXPECT_FALSE (XUtility::XaddNextTargetNumericDataToBuffer (buffer.data(), 64, position, "/D_B/y", 2));
    EXPECT_EQ (position, 0u);
    EXPECT_EQ (buffer[0], 0);
    EXPECT_TRUE (logText().contains ("*ERROR  * Detected writing numeric data to CTL and D_B target. Warning this can cause error !!!!"));
}

TEST (XUtilityPairBufferRead, EdgesOfTheLayout)
{
    // The bytes are a std::string because one row contains a zero byte; its length of 17 is given
    // explicitly, or the literal would end at that zero. The next field is the position expected
    // after the call.
    struct Case { std::string bytes; unsigned int start; bool ok; const char* target; const char* data; unsigned int next; };
    // In the first row the data keeps its semicolon, because the text of a CTL target ends at the
    // zero byte and not at a separator. The zero is at 10 and the separator at 11, so the next
    // pair starts at 12. In the second row the data is empty, which is still a valid pair.
    const Case cases[] = {
        { std::string ("/CTL/x:a;b\0;/n:1\r", 17), 0, true, "/CTL/x", "a;b", 12 },
        { "/n:;/m:2\r", 0, true, "/n", "", 4 },
        { "/n:7\r", 0, true, "/n", "7", 4 },
        { "/n:7\r", 4, false, nullptr, nullptr, 4 },             // the CR ends the run
        { "/n:7\r", 5, false, nullptr, nullptr, 5 },             // at the end
        { "x/n:7\r", 0, false, nullptr, nullptr, 0 },            // not a target
        { "/n;7:1\r", 0, false, nullptr, nullptr, 0 },           // separator before the colon
        { "/n:77", 0, false, nullptr, nullptr, 0 },              // no terminator
        { "/CTL/x:open", 0, true, "/CTL/x", "ope", 11 },         // text without a zero byte
    };

    for (const auto& c : cases)
    {
        std::vector<unsigned char> buffer (c.bytes.begin(), c.bytes.end());
        unsigned char* target = nullptr;
        unsigned char* data = nullptr;
        unsigned int targetLength = 0, dataLength = 0, position = c.start;

        const auto ok = XUtility::XobtainNextTargetDataPairFromBuffer (buffer.data(), (unsigned int) buffer.size(), position, target, targetLength, data, dataLength);
        EXPECT_EQ (ok, c.ok) << c.bytes;
        // In the failing rows next equals start: a refused read must not move the position.
        EXPECT_EQ (position, c.next) << c.bytes;

        if (ok)
        {
            EXPECT_EQ (std::string ((char*) target, targetLength), c.target);
            EXPECT_EQ (dataLength == 0 ? std::string() : std::string ((char*) data, dataLength), c.data);
            // Empty data is reported as a null pointer with length 0, so callers have to look at
            // the length before using the pointer.
            EXPECT_EQ (data == nullptr, dataLength == 0);
        }
    }

    const unsigned char two[] = { 0x0a, 0xff };
    EXPECT_EQ (XUtility::XformatHexStringData (two, 2), "0a ff");
    EXPECT_EQ (XUtility::XformatHexStringData (two, 0), "");
}

//==============================================================================
// Colour names.

TEST (XUtilityColours, TableAndDXFValues)
{
    EXPECT_EQ (XUtility::C_colourNameString[0], "DEFAULT");
    EXPECT_EQ (XUtility::C_colourID[0], 1);
    EXPECT_EQ (XUtility::C_colourNameString[139], "YellowGreen");
    EXPECT_EQ (XUtility::C_colourID[139], 140);

    for (int i = 0; i < XUtility::C_colourCount; ++i)
    {
        // IDs start at 1 and follow the table's order, so inserting a name in the middle would
        // change the ID of every colour after it.
        EXPECT_EQ (XUtility::C_colourID[i], i + 1);
        EXPECT_EQ (XUtility::C_colourARGB[i] >> 24, 0xffu);

        // Every name but the two special ones is a colour the framework knows by that name.
        if (i >= 2)
        {
            // The lookup returns the fallback passed to it when a name is unknown. Transparent
            // black has the ARGB value 0, so anything other than 0 means the name was found.
            EXPECT_NE (juce::Colours::findColourForName (XUtility::C_colourNameString[i], juce::Colours::transparentBlack).getARGB(), 0u)
                << XUtility::C_colourNameString[i];
        }
    }

    // Names are matched without regard to case, and the result holds red, green and blue only,
    // without the opaque alpha byte of the ARGB table.
    EXPECT_EQ (XUtility::XgetDXFColourOfName ("sTeElBlUe"), 0x4682B4u);
    EXPECT_EQ (XUtility::XgetDXFColourOfName ("DarkGrey"), 0xA9A9A9u);
    // White is also what the empty text, GhostWhite and TransparentBlack give, so a result of
    // 0xFFFFFF does not say which name was asked for.
    EXPECT_EQ (XUtility::XgetDXFColourOfName (""), 0xFFFFFFu);
    EXPECT_EQ (XUtility::XgetDXFColourOfName ("GhostWhite"), 0xFFFFFFu);
    EXPECT_EQ (XUtility::XgetDXFColourOfName ("TransparentBlack"), 0xFFFFFFu);
    EXPECT_EQ (XUtility::C_defaultColourName, "DEFAULT");
    EXPECT_EQ (XUtility::C_transparentColourName, "TransparentBlack");
}
