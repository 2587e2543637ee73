/*
 * Exercises two kinds of preset storage through their calls: slots of a fixed size holding binary
 * values, and card slots holding an 80-byte header followed by text segments. A test sets the
 * device number with XinitializePresetHeader, enables slots, writes values, then compares the raw
 * slot bytes, sizes, hashes and log lines with expected ones. The device number also names the
 * cache file, so one object can save and a second one with the same number can load what it wrote.
 * Expected card records are built by hand in a helper, and expected hashes come from a separate
 * MD5 calculation, so the storage code is not checked against itself.
 */
#include "ids/images/ImageTestSupport.h"

#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "support/TestFileLimit.h"

using namespace ImageTestSupport;

using XDSPQueltoPresetTest = ImagesFixture;

namespace XDSPQueltoPresetTestDetail
{
    juce::File cacheFile (juce::uint64 id)
    {
        // The name has to match the one the preset classes build from the device number, as in
        // 103_Preset.dat, or a test would prepare one file and load another.
        return juce::File (XSystemSetting::C_Singleton.appDataFolder).getChildFile (juce::String (id) + "_Preset.dat");
    }

    /** One cache record: the 80-byte header of slot s with data size d (name zero-padded, hash
        field 0xFF), then the data. */
    juce::MemoryBlock record (juce::uint16 slot, juce::uint32 size, const juce::MemoryBlock& data, const juce::String& name = "Rec",
                              bool noMute = false)
    {
        juce::MemoryBlock bytes (80);
        // Filling with 0xFF first leaves the hash field (bytes 39 to 70) and the last nine header
        // bytes as they are in a slot that has not been hashed.
        bytes.fillWith (0xFF);
        auto* b = static_cast<unsigned char*> (bytes.getData());
        b[0] = (unsigned char) (slot >> 8);
        b[1] = (unsigned char) slot;

        // The size goes in highest byte first: 19 becomes 00 00 00 13 and 1048577 becomes 00 10 00
        // 01.
        for (int i = 0; i < 4; ++i)
            b[2 + i] = (unsigned char) (size >> (24 - 8 * i));

        b[6] = noMute ? 0xFF : 0x00;
        std::memset (b + 7, 0, 32);
        // The name must be at most 32 bytes in UTF-8, since nothing here cuts it and a longer one
        // would run into the hash field at byte 39. The terminating zero is not counted, the
        // cleared field supplies it.
        std::memcpy (b + 7, name.toRawUTF8(), name.getNumBytesAsUTF8());
        // The size in the header is not taken from the data, so a caller can name 19 bytes and
        // append only 10 to make a cut record.
        bytes.append (data.getData(), data.getSize());
        return bytes;
    }
}

TEST_F (XDSPQueltoPresetTest, PelorandSlotsHoldNumberedValues)
{
    const auto log = enableLog();
    XDSPPelorandPreset presets;
    presets.XinitializePresetHeader (55);
    EXPECT_EQ (presets.XgetSlotCount(), 70u);

    ASSERT_TRUE (presets.XenablePreset (3, "Show", true));
    EXPECT_TRUE (presets.XhasPreset (3));
    EXPECT_EQ (presets.XgetPresetName (3), "Show");
    juce::uint32 size = 0;
    // The pointer is kept and read again after the later writes, so this test also relies on the
    // slot staying at one address while values are added.
    const auto* slot = presets.XgetFilledPresetBuffer (3, size);
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (size, 20992u);
    EXPECT_EQ (hex (slot, 5), "00 53 68 6f 77");
    EXPECT_TRUE (allBytes (slot, 5, 33, 0x00));
    EXPECT_TRUE (allBytes (slot, 33, 65, 0xFF));
    EXPECT_EQ (slot[65], 0xFF);
    EXPECT_TRUE (allBytes (slot, 66, 20992, 0xFF));

    // Positions count every call; a skipped one keeps its flag and value 0xFF.
    EXPECT_TRUE (presets.XwriteNextPresetValue (3, -2));
    EXPECT_TRUE (presets.XwriteNextDisabledPresetValue (3));
    EXPECT_TRUE (presets.XwriteNextPresetValue (3, 0x01020304));
    // Flags are one byte per position from byte 512: 00 for a written value, ff for a skipped one.
    // The fourth position is still untouched and so also reads ff.
    EXPECT_EQ (hex (slot + 512, 4), "00 ff 00 ff");
    // Values are four bytes per position from byte 4608, highest byte first, so -2 reads ff ff ff
    // fe and position 2 starts at 4608 + 2 * 4 = 4616.
    EXPECT_EQ (hex (slot + 4608, 12), "ff ff ff fe ff ff ff ff 01 02 03 04");

    // Three positions are used already, so this fills 3 to 4093 and brings the total to 4094, the
    // most a slot accepts. Skipped positions count towards that limit too.
    for (int i = 3; i < 4094; ++i)
        ASSERT_TRUE (presets.XwriteNextPresetValue (3, i));

    EXPECT_FALSE (presets.XwriteNextPresetValue (3, 9));
    EXPECT_FALSE (presets.XwriteNextDisabledPresetValue (3));
    // There is room for 4096 flags, but the last two stay unused: 512 + 4094 = 4606. Their values
    // start at 4608 + 4094 * 4 = 20984, and the refused calls must leave both areas alone.
    EXPECT_EQ (hex (slot + 4606, 2), "ff ff");
    EXPECT_EQ (hex (slot + 20984, 8), "ff ff ff ff ff ff ff ff");

    // The hash covers the whole slot with its hash field read as 0xFF, and lands in the field.
    juce::MemoryBlock copy (slot, 20992);
    // The copy above was taken while the hash field still held 0xFF. Hashing again after the field
    // is filled must give the same text, which works only if the old hash is left out of the
    // calculation.
    const auto hash = presets.XgenerateHash (3);
    EXPECT_EQ (hash, pythonMD5 (folder.get(), copy.getData(), copy.getSize()));
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) slot + 33, 32), hash);
    EXPECT_EQ (presets.XgenerateHash (3), hash);
    EXPECT_EQ (presets.XgetHash (3), hash);

    // Other families' writers refuse; slot 70 is past the count.
    EXPECT_FALSE (presets.XwriteNextPresetValue (3, "/DSP/A/1/0/0/0/1", 1));
    EXPECT_TRUE (logText().contains ("XDSPQueltoPreset::XwriteNextPresetValue: Program error, should not be called"));
    EXPECT_EQ (presets.XgetHash (70), "");
    EXPECT_TRUE (logText().contains ("XDSPQueltoPreset->XgetHash: Invalid preset ID:70"));
    EXPECT_FALSE (presets.XenablePreset (70, "x", false));
    EXPECT_TRUE (logText().contains ("XDSPQueltoPreset->XenablePreset: Invalid preset ID:70"));
    EXPECT_EQ (presets.XgenerateHash (70), "");
    // The prefix tells which class reports the error: enabling and reading a hash log as
    // XDSPQueltoPreset, generating one logs as XDSPPelorandPreset.
    EXPECT_TRUE (logText().contains ("XDSPPelorandPreset->XgenerateHash: Invalid preset ID:70"));
    EXPECT_EQ (presets.XgetFilledPresetBuffer (4, size), nullptr);
    EXPECT_TRUE (logText().contains ("XDSPQueltoPreset->XgetFilledPresetBuffer: Null buffer detected"));
}

TEST_F (XDSPQueltoPresetTest, CardSlotsHoldTextSegments)
{
    const auto log = enableLog();
    XDSPVarnelPreset presets;
    EXPECT_EQ (presets.XgetSlotSize(), 1048656u) << "the family geometry from the start";
    presets.XinitializePresetHeader (66);

    ASSERT_TRUE (presets.XenablePreset (4, "Night", false));
    // In this family an enabled slot counts as a preset only once it has data, and until then its
    // hash is empty. The binary family above counts a slot as soon as it is enabled.
    EXPECT_FALSE (presets.XhasPreset (4)) << "no data yet";
    EXPECT_EQ (presets.XgenerateHash (4), "");
    ASSERT_TRUE (presets.XwriteNextPresetValue (4, "/DSP/MatrixM0/25/0/0/0/5", 7));
    ASSERT_TRUE (presets.XwriteNextPresetValue (4, "/DSP/MatrixM0/25/0/0/0/5", -3));
    EXPECT_TRUE (presets.XhasPreset (4));
    // The target is 24 characters, so the text is 24 + 2 for ":7", 1 for the semicolon, 24 + 3 for
    // ":-3" and 1 for the closing carriage return, 55 in all. With the 80-byte header that makes
    // 135.
    EXPECT_EQ (presets.XgetPresetDataSize (4), 55);
    EXPECT_EQ (presets.xgetFilledSize (4), 135u);
    EXPECT_EQ (presets.XgetPresetName (4), "Night");

    juce::uint32 size = 0;
    const auto* slot = presets.XgetFilledPresetBuffer (4, size);
    EXPECT_EQ (size, 135u);
    // Slot number 4 in two bytes, data size 0x37 = 55 in four, then 00 for the mute flag because
    // the preset was enabled with false.
    EXPECT_EQ (hex (slot, 7), "00 04 00 00 00 37 00");
    EXPECT_EQ (std::string ((const char*) slot + 80, 55), "/DSP/MatrixM0/25/0/0/0/5:7;/DSP/MatrixM0/25/0/0/0/5:-3\r");

    const auto hash = presets.XgenerateHash (4);
    juce::MemoryBlock copy (slot, 135);
    // This copy is taken after hashing, so the hash text has to be put back to 0xFF before the MD5
    // can match.
    std::memset (static_cast<char*> (copy.getData()) + 39, 0xFF, 32);
    EXPECT_EQ (hash, pythonMD5 (folder.get(), copy.getData(), copy.getSize()));
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) slot + 39, 32), hash);

    // Data beyond 1 MiB is refused whole.
    ASSERT_TRUE (presets.XenablePreset (5, "Full", true));
    // The size counts the ending as well: 5 + 1048569 characters, 2 for ":1" and 1 for the
    // carriage return give 1048577, one byte over. The next attempt is one character shorter and
    // fits exactly.
    const auto target = "/DSP/" + juce::String::repeatedString ("x", 1048569);
    EXPECT_FALSE (presets.XwriteNextPresetValue (5, target, 1));
    // A refused write leaves no part of its text behind, so the slot can still take the next one.
    EXPECT_EQ (presets.XgetPresetDataSize (5), 0);
    EXPECT_TRUE (presets.XwriteNextPresetValue (5, "/DSP/" + juce::String::repeatedString ("x", 1048568), 1));
    EXPECT_EQ (presets.XgetPresetDataSize (5), 1048576);

    EXPECT_FALSE (presets.XwriteNextPresetValue (200, "/DSP/A", 1));
    EXPECT_TRUE (logText().contains ("XDSPVarnelPreset->XwriteNextPresetValue: Invalid preset ID:200"));

    // A whole slot on request; the filled size follows the data size.
    auto* entire = presets.XgetEntirePresetBuffer (9, size);
    ASSERT_NE (entire, nullptr);
    EXPECT_EQ (size, 1048656u);
    EXPECT_TRUE (allBytes (entire, 0, size, 0xFF));
    // Holding a whole buffer does not make it filled: with a data size of 0 only the header
    // counts, and naming 10 bytes raises it to 90.
    EXPECT_EQ (presets.xgetFilledSize (9), 80u);
    presets.XupdatePresetDataSize (9, 10);
    EXPECT_EQ (presets.xgetFilledSize (9), 90u);
    presets.XclearPreset (9);
    EXPECT_FALSE (presets.XhasSlotBuffer (9));

    presets.XclearAllPreset();
    EXPECT_FALSE (presets.XhasSlotBuffer (4));

    XDSPBrimcastelPreset brimcastel;
    brimcastel.XinitializePresetHeader (1);
    EXPECT_FALSE (brimcastel.XhasPreset (2));
    brimcastel.XappendPresetText (2, "{\"a\":1}");
    EXPECT_TRUE (brimcastel.XhasPreset (2)) << "its text decides";
    // Initializing again drops the appended text, so the object can be reused for another preset
    // set without carrying over old slots.
    brimcastel.XinitializePresetHeader (1);
    EXPECT_FALSE (brimcastel.XhasPreset (2));
}

TEST_F (XDSPQueltoPresetTest, ASlotNeverReportsMoreBytesThanItsBufferHoldsWhateverDataSizeAUnitNames)
{
    // The unit's table of data sizes is read back as it comes; what a transfer then sends is
    // the buffer's bytes, never past its end.
    struct Case { bool wholeSlot; int named; juce::uint32 filled; };
    // The expected size is 80 plus the named size, limited to the bytes the buffer holds. An
    // enabled slot without data holds 80, so naming 2000000 still gives 80; a whole slot with 10
    // named gives 90, and the two cases above the limit give the slot size.
    const Case cases[] = {
        { false, 2000000, 80 },                                       // only the header is held
        { true, 10, 90 },
        { true, (int) XDSPCardPreset::C_maxDataSize, XDSPCardPreset::C_slotSize },
        { true, (int) XDSPCardPreset::C_maxDataSize + 1, XDSPCardPreset::C_slotSize },
        { true, std::numeric_limits<int>::max(), XDSPCardPreset::C_slotSize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.named) + (c.wholeSlot ? " after a whole slot" : ""));
        // A new object for each case means the held bytes below belong to slot 3 alone and can
        // serve as the upper bound.
        XDSPVarnelPreset presets;
        presets.XinitializePresetHeader (12);
        ASSERT_TRUE (presets.XenablePreset (3, "Read back", false));
        juce::uint32 size = 0;

        if (c.wholeSlot)
            ASSERT_NE (presets.XgetEntirePresetBuffer (3, size), nullptr);

        presets.XupdatePresetDataSize (3, c.named);
        ASSERT_NE (presets.XgetFilledPresetBuffer (3, size), nullptr);
        EXPECT_EQ (size, c.filled);
        EXPECT_LE ((juce::uint64) size, presets.XgetHeldBytes()) << "the one slot's buffer";
    }
}

TEST_F (XDSPQueltoPresetTest, CacheFilesRoundTrip)
{
    using namespace XDSPQueltoPresetTestDetail;
    XDSPPelorandPreset pelorand;
    pelorand.XinitializePresetHeader (101);
    pelorand.XenablePreset (0, "A", false);
    pelorand.XwriteNextPresetValue (0, 11);
    pelorand.XenablePreset (69, "Last", true);
    // The size is not needed here, so it goes into a temporary that lives until the end of this
    // statement.
    pelorand.XgetEntirePresetBuffer (5, *std::make_unique<juce::uint32>()); // a buffer, but not enabled
    pelorand.XgenerateAllHash();
    ASSERT_TRUE (pelorand.XwriteToCacheFile());
    // This family writes all 70 slots at full size, used or not, so the file length does not
    // depend on what was enabled.
    EXPECT_EQ (cacheFile (101).getSize(), 70 * 20992);

    XDSPPelorandPreset pelorandBack;
    pelorandBack.XinitializePresetHeader (101);
    // Slot 7 is enabled before loading to show that a load replaces the earlier contents instead
    // of merging with them.
    pelorandBack.XenablePreset (7, "Gone", false);
    ASSERT_TRUE (pelorandBack.XloadFromCacheFile());
    EXPECT_TRUE (pelorandBack.XhasPreset (0));
    EXPECT_TRUE (pelorandBack.XhasPreset (69));
    EXPECT_FALSE (pelorandBack.XhasSlotBuffer (5)) << "its marker says empty";
    EXPECT_FALSE (pelorandBack.XhasSlotBuffer (7)) << "the file decides every slot";
    // Generating the hash afresh from the loaded bytes and comparing it with the saved one shows
    // that the slot came back unchanged.
    EXPECT_EQ (pelorandBack.XgenerateHash (0), pelorand.XgetHash (0));
    EXPECT_EQ (pelorandBack.XgetPresetName (69), "Last");

    XDSPVarnelPreset varnel;
    varnel.XinitializePresetHeader (102);
    varnel.XenablePreset (1, "One", false);
    varnel.XwriteNextPresetValue (1, "/DSP/A/1/0/0/0/1", 5);
    varnel.XenablePreset (2, "Empty", false);
    varnel.XenablePreset (199, "Last", true);
    varnel.XwriteNextPresetValue (199, "/DSP/B/2/0/0/0/2", -5);
    varnel.XgenerateAllHash();
    ASSERT_TRUE (varnel.XwriteToCacheFile());
    // Card files hold only slots with data, one after the other. Slot 2 was enabled but never
    // written, so it is left out: 80 + 19 bytes for slot 1 and 80 + 20 for slot 199 make 199.
    EXPECT_EQ (cacheFile (102).getSize(), (80 + varnel.XgetPresetDataSize (1)) + (80 + varnel.XgetPresetDataSize (199)));

    XDSPVarnelPreset varnelBack;
    varnelBack.XinitializePresetHeader (102);
    ASSERT_TRUE (varnelBack.XloadFromCacheFile());
    EXPECT_TRUE (varnelBack.XhasPreset (1));
    EXPECT_FALSE (varnelBack.XhasSlotBuffer (2));
    EXPECT_EQ (varnelBack.XgetHash (1), varnel.XgetHash (1)) << "hashed on loading";
    EXPECT_EQ (varnelBack.XgetHash (199), varnel.XgetHash (199));
    EXPECT_EQ (varnelBack.XgetPresetName (199), "Last");
    juce::uint32 a = 0, b = 0;
    EXPECT_EQ (std::memcmp (varnelBack.XgetFilledPresetBuffer (199, a), varnel.XgetFilledPresetBuffer (199, b), 80 + 14), 0);
}

TEST_F (XDSPQueltoPresetTest, ACacheWriteCutShortByAFullDiskLeavesTheOldFile)
{
    using namespace XDSPQueltoPresetTestDetail;
    juce::MemoryBlock small ("/DSP/A/1/0/0/0/1:5\r", 19);
    juce::MemoryOutputStream file;
    file << record (4, 19, small) << record (9, 19, small);
    ASSERT_TRUE (cacheFile (103).replaceWithData (file.getData(), file.getDataSize()));

    XDSPVarnelPreset presets;
    presets.XinitializePresetHeader (103);
    ASSERT_TRUE (presets.XloadFromCacheFile());
    // The save is passed as a function so that the helper can run it under its own conditions. The
    // slots were loaded from this very file, so there is something to write.
    EXPECT_IN_CHILD_PROCESS (60, TestFileLimit::expectCutSavesKeepTheFile (cacheFile (103), [&] { return presets.XwriteToCacheFile(); }));
}

TEST_F (XDSPQueltoPresetTest, BadCardRecordsAreSkippedOrEndTheLoad)
{
    using namespace XDSPQueltoPresetTestDetail;
    const auto log = enableLog();
    juce::MemoryBlock small ("/DSP/A/1/0/0/0/1:5\r", 19);
    juce::MemoryBlock mebibyte (1048576);
    mebibyte.fillWith ('7');

    // Headers of slot 250 and of more than 1 MiB of data are skipped alone (the next 80 bytes
    // are the next header); a full 1 MiB record loads into a fresh image; a cut record ends the
    // load.
    juce::MemoryOutputStream file;
    file << record (250, 19, {}) << record (3, 1048577, {}) << record (4, 19, small) << record (6, 1048576, mebibyte)
         << record (8, 19, juce::MemoryBlock (small.getData(), 10));
    // The cut record does not make the load fail: it still returns true, and slots 4 and 6, read
    // before the cut, are kept.
    ASSERT_TRUE (cacheFile (103).replaceWithData (file.getData(), file.getDataSize()));

    XDSPVarnelPreset presets;
    presets.XinitializePresetHeader (103);
    ASSERT_TRUE (presets.XloadFromCacheFile());
    EXPECT_FALSE (presets.XhasSlotBuffer (3));
    EXPECT_TRUE (presets.XhasPreset (4));
    EXPECT_EQ (presets.XgetPresetDataSize (4), 19);
    EXPECT_TRUE (presets.XhasPreset (6));
    EXPECT_EQ (presets.XgetPresetDataSize (6), 1048576);
    EXPECT_FALSE (presets.XhasSlotBuffer (8));
    EXPECT_TRUE (logText().contains ("Cannot read in full data segment of size :19"));

    // Device 0, a missing file and (for a user who cannot read everything) an unreadable one.
    XDSPVarnelPreset nobody;
    // This object was never given a device number, so it is still 0 and both loading and saving
    // are refused.
    EXPECT_FALSE (nobody.XloadFromCacheFile());
    EXPECT_TRUE (logText().contains ("XDSPVarnelPreset->XloadFromCacheFile: Cannot load, device ID 0"));
    EXPECT_FALSE (nobody.XwriteToCacheFile());
    EXPECT_TRUE (logText().contains ("XDSPVarnelPreset->XwriteToCacheFile: Cannot read, device ID 0"));

    XDSPPelorandPreset missing;
    missing.XinitializePresetHeader (104);
    EXPECT_FALSE (missing.XloadFromCacheFile());
    EXPECT_TRUE (logText().contains ("XDSPPelorandPreset->XloadFromCacheFile: File Not Found104_Preset.dat"));

    expectFailedWritesKeepTheOldFile (cacheFile (103), [&] { return presets.XwriteToCacheFile(); });
    EXPECT_TRUE (logText().contains ("XDSPVarnelPreset->XwriteToCacheFile: error removing old preset File:103_Preset.dat"));

    // Remembered to show below that a load which cannot read the file fails without clearing the
    // slots already in memory.
    const auto hash = presets.XgetHash (4);

    if (makeUnreadable (cacheFile (103)))
    {
        EXPECT_FALSE (presets.XloadFromCacheFile());
        EXPECT_EQ (presets.XgetHash (4), hash);
    }
}

TEST_F (XDSPQueltoPresetTest, ACardSlotHoldsWhatItCarriesAndSendsSavesAndHashesTheSameBytes)
{
    using namespace XDSPQueltoPresetTestDetail;

    // 200 presets of about 1.5 KB each, appended value by value.
    XDSPVarnelPreset presets;
    presets.XinitializePresetHeader (105);
    juce::StringArray data;

    for (juce::uint16 slot = 0; slot < 200; ++slot)
    {
        ASSERT_TRUE (presets.XenablePreset (slot, "Preset " + juce::String (slot + 1), slot % 2 == 0));
        juce::String text;

        // Each slot ends up with 1627 bytes: 27 for the first value, 9 of 30, 40 of 32, 49
        // semicolons and one carriage return.
        for (int c = 0; c < 50; ++c)
        {
            const auto target = "/DSP/Level__0/" + juce::String (100 + slot) + "/0/" + juce::String (c) + "/0/0";
            ASSERT_TRUE (presets.XwriteNextPresetValue (slot, target, -100 * c));
            text << (c > 0 ? ";" : "") << target << ":" << juce::String (-100 * c);
        }

        data.add (text + "\r");
    }

    // With the header a preset needs 1707 bytes, so 4096 per slot leaves room for buffers that
    // grow in steps, while full-size slots would take 1048656 bytes each.
    EXPECT_LT (presets.XgetHeldBytes(), (juce::uint64) 200 * 4096) << "not 200 MiB";
    presets.XgenerateAllHash();

    // What a transfer sends and the cache file saves: per slot its 80-byte header (number, data
    // size, no-mute flag, name, hash text) and its data, as a slot of the full size held them;
    // the hash is the MD5 of those bytes with the hash field read as 0xFF.
    juce::MemoryOutputStream records;

    for (juce::uint16 slot = 0; slot < 200; ++slot)
    {
        const auto bytes = (juce::uint32) data[slot].getNumBytesAsUTF8();
        auto expected = record (slot, bytes, juce::MemoryBlock (data[slot].toRawUTF8(), bytes), "Preset " + juce::String (slot + 1), slot % 2 == 0);

        // Only the first and last slots are compared with the separate MD5. For the others, the
        // byte comparison below shows that the hash field holds the text XgetHash returns.
        if (slot == 0 || slot == 199)
            EXPECT_EQ (presets.XgetHash (slot), pythonMD5 (folder.get(), expected.getData(), expected.getSize())) << slot;

        // The expected record must be hashed before this line, because the hash text now replaces
        // the 0xFF bytes it was calculated over.
        std::memcpy (static_cast<char*> (expected.getData()) + 39, presets.XgetHash (slot).toRawUTF8(), 32);
        juce::uint32 size = 0;
        const auto* slotBytes = presets.XgetFilledPresetBuffer (slot, size);
        ASSERT_EQ (juce::MemoryBlock (slotBytes, size), expected) << slot;
        records << expected;
    }

    ASSERT_TRUE (presets.XwriteToCacheFile());
    EXPECT_EQ (bytesOf (cacheFile (105)), records.getMemoryBlock());

    // Loaded back: the same hashes, and the slots hold their records only.
    XDSPVarnelPreset back;
    back.XinitializePresetHeader (105);
    ASSERT_TRUE (back.XloadFromCacheFile());
    EXPECT_EQ (back.XgetHash (199), presets.XgetHash (199));
    EXPECT_EQ (back.XgetHash (0), presets.XgetHash (0));
    // The bound is tighter than after appending: a loaded size is known beforehand, and 1707 bytes
    // per slot fit well within 2048.
    EXPECT_LT (back.XgetHeldBytes(), (juce::uint64) 200 * 2048);

    // A read-back from the unit takes a whole slot while it is read, then keeps what its sizes
    // name (the larger of the unit's table and the header, as the cache file writes the header's).
    juce::uint32 size = 0;
    auto* entire = back.XgetEntirePresetBuffer (7, size);
    ASSERT_NE (entire, nullptr);
    EXPECT_EQ (size, 1048656u);
    // Widening a slot to full size keeps its 80 + 1627 bytes, and only the space after them is
    // 0xFF.
    EXPECT_TRUE (allBytes (entire, 80 + (size_t) back.XgetPresetDataSize (7), size, 0xFF));
    const auto whole = back.XgetHeldBytes();
    EXPECT_GT (whole, (juce::uint64) 1048576);
    // Sets the data size in the header to 100 by hand, while the table size passed below is 19, so
    // that the two disagree.
    entire[2] = entire[3] = entire[4] = 0;
    entire[5] = 100;
    std::memcpy (entire + 80, "/DSP/A/1/0/0/0/1:5\r", 19);
    // This call ends the read-back and gives up the unneeded part of the buffer. The pointer from
    // XgetEntirePresetBuffer should not be used after it, since the slot's storage may have moved.
    back.XupdatePresetDataSize (7, 19);
    EXPECT_LT (back.XgetHeldBytes(), whole - 1048576 + 4096);
    // A transfer follows the table size, 80 + 19, although the slot keeps the 100 data bytes its
    // header names.
    EXPECT_EQ (back.xgetFilledSize (7), 99u);
    ASSERT_TRUE (back.XwriteToCacheFile());

    XDSPVarnelPreset again;
    again.XinitializePresetHeader (105);
    ASSERT_TRUE (again.XloadFromCacheFile());
    // The file was written by the header's size, so 100 bytes come back and not 19. Had the slot
    // been trimmed to 19, the save would have lacked the other 81.
    EXPECT_EQ (again.XgetPresetDataSize (7), 100);
    // Slot 8 comes right after the changed one in the file, so its unchanged hash shows that the
    // reader found the next header in the right place.
    EXPECT_EQ (again.XgetHash (8), presets.XgetHash (8));
}

TEST_F (XDSPQueltoPresetTest, PresetNamesKeep32BytesCutBetweenCharactersAndTheCutOnesAreNoted)
{
    // The explicit UTF-8 pointer is needed because a JUCE string made from a plain char pointer
    // expects ASCII only.
    const auto utf8 = [] (const std::string& text) { return juce::String (juce::CharPointer_UTF8 (text.c_str())); };
    // The literal is broken before the d because a hex escape takes in all hex digits that follow,
    // and \xbcd would no longer be one byte.
    const std::string german31 = "Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne M";           // 31 bytes
    // Ten characters of three bytes each. Two more single bytes reach 32 exactly, but another
    // three-byte character would end at 33 and is dropped whole, leaving 30.
    const std::string chinese30 = "\xe4\xbc\x9a\xe8\xae\xae\xe5\xae\xa4\xe4\xb8\x9c\xe5\x8d\x97\xe8\x88\x9e\xe5\x8f\xb0\xe5\xb7\xa6\xe4\xbe\xa7\xe8\xaf\x9d";
    const std::string microphone = "\xf0\x9f\x8e\xa4";
    // Seven characters of four bytes make 28. An eighth fits exactly, but after "ab" only two
    // bytes remain, so the character is left out and 30 are stored.
    const std::string emoji28 = microphone + microphone + microphone + microphone + microphone + microphone + microphone;

    struct Case { std::string name; std::string stored; bool cut; };
    const Case cases[] = {
        { german31 + "i", german31 + "i", false },                     // 32 bytes
        { german31 + "ikrofon links", german31 + "i", true },          // 44 bytes
        { german31 + "\xc3\xbc", german31, true },                     // 33: bytes 32 and 33 make one letter
        { chinese30 + "xy", chinese30 + "xy", false },
        { chinese30 + "\xe4\xb8\x80", chinese30, true },
        { emoji28 + microphone, emoji28 + microphone, false },
        { emoji28 + "ab" + microphone, emoji28 + "ab", true },
    };

    XDSPPelorandPreset pelorand;
    XDSPVarnelPreset varnel;
    pelorand.XinitializePresetHeader (1);
    varnel.XinitializePresetHeader (2);
    juce::SortedSet<int> expectedCut;

    // The slot number is the index of the case, so the slots expected to be noted are 1, 2, 4 and
    // 6.
    for (juce::uint16 slot = 0; slot < (juce::uint16) std::size (cases); ++slot)
    {
        const auto& c = cases[slot];
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (pelorand.XenablePreset (slot, utf8 (c.name), false));
        ASSERT_TRUE (varnel.XenablePreset (slot, utf8 (c.name), false));
        juce::uint32 size = 0;
        const auto* p = pelorand.XgetEntirePresetBuffer (slot, size);
        const auto* v = varnel.XgetEntirePresetBuffer (slot, size);
        EXPECT_EQ (std::string ((const char*) p + 1, c.stored.size()), c.stored);
        // The rest of the 32-byte field must be zero. For a name of exactly 32 bytes the range is
        // empty, as such a name has no terminating zero within its field.
        EXPECT_TRUE (allBytes (p, 1 + c.stored.size(), 33, 0x00));
        EXPECT_EQ (std::string ((const char*) v + 7, c.stored.size()), c.stored);
        EXPECT_TRUE (allBytes (v, 7 + c.stored.size(), 39, 0x00));
        EXPECT_EQ (pelorand.XgetPresetName (slot), utf8 (c.stored));

        if (c.cut)
            expectedCut.add (slot);
    }

    // Both families must note the same slots, and names of exactly 32 bytes are not among them
    // because nothing was lost.
    EXPECT_EQ (pelorand.XgetNamesCut(), expectedCut);
    EXPECT_EQ (varnel.XgetNamesCut(), expectedCut);

    // A slot enabled again with a short name, or cleared, is no longer noted; a new compile
    // starts without notes.
    ASSERT_TRUE (pelorand.XenablePreset (1, "Short", false));
    pelorand.XclearPreset (2);
    EXPECT_FALSE (pelorand.XgetNamesCut().contains (1));
    EXPECT_FALSE (pelorand.XgetNamesCut().contains (2));
    pelorand.XinitializePresetHeader (1);
    EXPECT_TRUE (pelorand.XgetNamesCut().isEmpty());
}
