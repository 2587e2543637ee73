/*
 * Fills device configuration images through their public calls, then checks the bytes in memory,
 * the files they write and the log lines of refused calls. An image gets its device ID first,
 * because the ID names its cache file and an ID of 0 makes reading and writing fail. Content goes
 * in next, then the write, and a second object with the same ID reads the file back. Hashes are
 * compared with an MD5 that Python computes from the file, so the expected value does not come
 * from the code under test.
 */
#include "ids/images/ImageTestSupport.h"

#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "ids/images/XPelorandPanelConfig.h"

using namespace ImageTestSupport;

using XDeviceConfigImagesTest = ImagesFixture;

namespace XDeviceConfigImagesTestDetail
{
    // The ID is printed in decimal in front of the suffix, so 31 with "_3rdParty.dat" gives
    // "31_3rdParty.dat". The folder is read from the shared settings at each call.
    juce::File cacheFile (juce::uint64 id, const char* suffix)
    {
        return juce::File (XSystemSetting::C_Singleton.appDataFolder).getChildFile (juce::String (id) + suffix);
    }
}

TEST_F (XDeviceConfigImagesTest, ThirdPartyConfigurationBuffers)
{
    using namespace XDeviceConfigImagesTestDetail;
    XDSPPelorand3rdPartyControlConfig pelorand;
    XDSPVarnel3rdPartyControlConfig varnel;
    EXPECT_EQ (pelorand.XgetNumOfConfig(), 0);
    EXPECT_EQ (varnel.XgetNumOfConfig(), 0);
    EXPECT_EQ (pelorand.XgetBufferSize(), 8192u);
    EXPECT_EQ (varnel.XgetBufferSize(), 131072u);
    EXPECT_EQ (pelorand.XgetBuffer()[0], 0);
    // The end of the range is exclusive. One zero count byte is followed by 0xFF up to the end of
    // the buffer, and the later checks of unused space rely on that fill.
    EXPECT_TRUE (allBytes (pelorand.XgetBuffer(), 1, 8192, 0xFF));
    EXPECT_EQ (hex (varnel.XgetBuffer(), 2), "00 00");
    EXPECT_TRUE (allBytes (varnel.XgetBuffer(), 2, 131072, 0xFF));
    EXPECT_NE (XDSPQuelto3rdPartyControlConfig::XgenerateHash (pelorand.XgetBuffer(), pelorand.XgetBufferSize()),
               XDSPQuelto3rdPartyControlConfig::XgenerateHash (varnel.XgetBuffer(), varnel.XgetBufferSize()));

    // Records follow the count at their fixed places; a name keeps 32 bytes of its 33 and the
    // zero that ends it.
    EXPECT_EQ (XDSPQuelto3rdPartyControlConfig::XbehaviourFlags (true, false, 1, 1), 0x05);
    // The arguments are the opposite of the call above, and 0x12 (bits 1 and 4) shares no bit with
    // 0x05 (bits 0 and 2).
    EXPECT_EQ (XDSPQuelto3rdPartyControlConfig::XbehaviourFlags (false, true, 0, 0), 0x12);
    XDSPQuelto3rdPartyControlConfig::XRecord record;
    record.name = juce::String::repeatedString ("N", 40);
    record.flags = 0x05;
    record.stringType = 2;
    record.decimals = 1;
    record.scale = 10;
    record.minimum = -100;
    record.maximum = 120;
    record.componentID = 7;
    record.channel = 1;
    record.aux = 2;
    record.parameterID = 3;
    record.target = "/DSP/MatrixM0/25/0/0/0/5";

    // 100 records is the limit. They take 1 + 64 * 100 = 6401 of the 8192 bytes, so the next
    // append is refused by the count and not for want of space.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (pelorand.XappendRecord (record));

    EXPECT_FALSE (pelorand.XappendRecord (record));
    EXPECT_EQ (pelorand.XgetNumOfConfig(), 100);
    // The window starts at the last kept letter of record 99 and runs to the record's end, 31 + 33
    // = 64. After 4e and the closing zero come three single bytes, then seven big-endian 32-bit
    // numbers: 10 is 00 00 00 0a and -100 is ff ff ff 9c.
    EXPECT_EQ (hex (pelorand.XgetBuffer() + 1 + 64 * 99 + 31, 33),
               "4e 00 05 02 01 00 00 00 0a ff ff ff 9c 00 00 00 78 00 00 00 07 00 00 00 01 00 00 00 02 00 00 00 03");
    // The refused append must not have touched the bytes after the last record.
    EXPECT_TRUE (allBytes (pelorand.XgetBuffer(), 1 + 64 * 100, 8192, 0xFF));

    record.name = "Gain";
    ASSERT_TRUE (varnel.XappendRecord (record));
    EXPECT_EQ (varnel.XgetNumOfConfig(), 1);
    // Varnel records start after a two-byte count and are 128 bytes long.
    const auto* first = varnel.XgetBuffer() + 2;
    EXPECT_EQ (hex (first, 6), "47 61 69 6e 00 00");
    // Reading it as a C string also proves that a zero ends the target. Its 24 characters fill
    // bytes 48 to 71, and the tail from byte 112 keeps the 0xFF fill.
    EXPECT_EQ (std::string ((const char*) first + 48), "/DSP/MatrixM0/25/0/0/0/5");
    EXPECT_TRUE (allBytes (first, 112, 128, 0xFF));

    // The cache always holds the whole buffer; a fresh buffer keeps the device.
    varnel.deviceID = 31;
    // The count is read from the buffer itself, high byte first, so changing its low byte gives 2
    // although one record was appended.
    varnel.XgetBuffer()[1] = 2;
    EXPECT_EQ (varnel.XgetNumOfConfig(), 2);
    ASSERT_TRUE (varnel.XwriteToCacheFile());
    const auto file = cacheFile (31, "_3rdParty.dat");
    EXPECT_EQ (file.getSize(), 131072);
    EXPECT_EQ (pythonMD5 (file), XDSPQuelto3rdPartyControlConfig::XgenerateHash (varnel.XgetBuffer(), 131072));
    varnel.XinitializeBuffer();
    EXPECT_EQ (varnel.XgetNumOfConfig(), 0);
    // The ID has to survive, since the failed writes below go to the same file.
    EXPECT_EQ (varnel.deviceID, 31u);

    const auto log = enableLog();
    // This image was never given a device ID, so the write is refused before a file is involved.
    EXPECT_FALSE (pelorand.XwriteToCacheFile());
    EXPECT_TRUE (logText().contains ("XDSPQuelto3rdPartyControlConfig->XwriteToCacheFile: Cannot read, device ID 0"));
    // The buffer has been emptied since the file was written, so a write that got through would
    // change the file.
    expectFailedWritesKeepTheOldFile (file, [&] { return varnel.XwriteToCacheFile(); });
    EXPECT_TRUE (logText().contains ("XDSPQuelto3rdPartyControlConfig->XwriteToCacheFile: error removing old 3rd Party Config File:31_3rdParty.dat"));
}

TEST_F (XDeviceConfigImagesTest, ConfigurationNamesKeep32BytesCutOnlyBetweenCharactersAndTheCutOnesAreNoted)
{
    // The names hold bytes above 0x7F, so they are decoded explicitly as UTF-8.
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };

    // At and past the field: plain letters, German (2-byte letters), Chinese (3 bytes), emoji (4);
    // a cut falls between characters.
    const std::string a31 (31, 'a');
    // The literal is split after \xbc and \x9f because the d and e that follow are hex digits and
    // would be read as part of the escape.
    const std::string german31 = "Lautst\xc3\xa4rke_B\xc3\xbchne_S\xc3\xbc" "d_Au\xc3\x9f" "en_";
    const std::string chinese30 = "\xe9\x9f\xb3\xe9\x87\x8f\xe8\x88\x9e\xe5\x8f\xb0\xe5\x8d\x97\xe5\x8c\xba\xe8\xaf\x9d\xe7\xad\x92\xe4\xb8\x80\xe5\x8f\xb7";
    const std::string microphone = "\xf0\x9f\x8e\xa4";
    std::string emoji28;

    for (int i = 0; i < 7; ++i)
        emoji28 += microphone;

    // The expected field content is given in bytes. In the last case the emoji would take bytes 32
    // to 35, so 31 bytes are stored and the rest of the field is zero.
    struct Case { std::string name; std::string stored; bool cut; };
    const Case cases[] = {
        { a31 + "b", a31 + "b", false },
        { a31 + "bc", a31 + "b", true },
        { german31 + "C", german31 + "C", false },                  // 32 bytes
        { german31 + "\xc3\xbc" "ber", german31, true },              // 36 bytes: bytes 32 and 33 make one letter
        { chinese30 + "xy", chinese30 + "xy", false },              // 32 bytes
        { chinese30 + "\xe5\xb7\xa6", chinese30, true },               // 33 bytes
        { emoji28 + microphone, emoji28 + microphone, false },      // 32 bytes
        { emoji28 + "abc" + microphone, emoji28 + "abc", true },    // 35 bytes
    };

    XDSPVarnel3rdPartyControlConfig image;
    juce::StringArray expectedCut;

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        XDSPQuelto3rdPartyControlConfig::XRecord record;
        record.name = utf8 (c.name.c_str());
        ASSERT_TRUE (image.XappendRecord (record));
        // Every case therefore fills two slots, and case i starts at record 2 * i: case 1 is found
        // at 2 + 128 * 2 = 258.
        ASSERT_TRUE (image.XappendRecord (record)) << "a second record of the name is noted once";

        const auto* field = reinterpret_cast<const char*> (image.XgetBuffer() + 2 + 128 * (2 * i));
        EXPECT_EQ (std::string (field, c.stored.size()), c.stored);
        EXPECT_TRUE (allBytes (image.XgetBuffer() + 2 + 128 * (2 * i), c.stored.size(), 33, 0x00)) << "zero to the end of the field";

        // The list holds the full name as it was given, not the shortened one, in the order of the
        // appends.
        if (c.cut)
            expectedCut.add (record.name);
    }

    EXPECT_EQ (image.XgetNamesCut(), expectedCut);
    // Starting a new buffer also forgets the cut names, so they describe the current content only.
    image.XinitializeBuffer();
    EXPECT_TRUE (image.XgetNamesCut().isEmpty());
}

TEST_F (XDeviceConfigImagesTest, SchematicImageCachesItsDocument)
{
    using namespace XDeviceConfigImagesTestDetail;
    XDSPQueltoSchematic schematic;
    EXPECT_EQ (schematic.XgetPowerOnPreset(), 1000);
    EXPECT_TRUE (schematic.XgetProjectID().isEmpty());
    EXPECT_EQ (schematic.XgetBufferSize(), 0u);
    EXPECT_EQ (schematic.XgenerateHash(), "d41d8cd98f00b204e9800998ecf8427e");

    schematic.XsetDeviceID (12, "P-1", 3);
    schematic.XsetProjectGroupID ({ 1, -2 });
    const juce::String document ("<QUELTO><SCHEMATIC/></QUELTO>");
    // The image hands out a buffer of the requested size and the caller fills it. The character
    // count serves as the byte count only because this document is plain ASCII.
    std::memcpy (schematic.XcreateSchematicBuffer ((juce::uint32) document.length()), document.toRawUTF8(), (size_t) document.length());
    ASSERT_TRUE (schematic.XwriteToCacheFile());
    const auto file = cacheFile (12, "_Schematic.xml");
    EXPECT_EQ (file.loadFileAsString(), document);
    EXPECT_EQ (schematic.XgenerateHash(), pythonMD5 (file));

    // Any length loads, none too.
    XDSPQueltoSchematic back;
    // Only the ID matches the object that wrote the file; the other two arguments differ, which
    // shows that the ID alone finds it.
    back.XsetDeviceID (12, {}, 1000);
    ASSERT_TRUE (back.XloadFromCacheFile());
    EXPECT_EQ (back.XgenerateHash(), schematic.XgetHashText());
    ASSERT_TRUE (file.replaceWithText (""));
    // Makes sure that an empty file exists, whatever the replacement left behind. A length of zero
    // must load as a valid document and not count as a missing file.
    file.create();
    ASSERT_TRUE (back.XloadFromCacheFile());
    EXPECT_EQ (back.XgetBufferSize(), 0u);

    const auto log = enableLog();
    XDSPQueltoSchematic nobody;
    EXPECT_FALSE (nobody.XwriteToCacheFile());
    EXPECT_FALSE (nobody.XloadFromCacheFile());
    EXPECT_TRUE (logText().contains ("XDSPQueltoSchematic->XwriteToCacheFile: Cannot read, device ID 0"));
    EXPECT_TRUE (logText().contains ("XDSPQueltoSchematic->XloadFromCacheFile: Cannot load, device ID 0"));
    expectFailedWritesKeepTheOldFile (file, [&] { return schematic.XwriteToCacheFile(); });

    // Permissions cannot be taken away in every environment, so this part runs only where that
    // worked.
    if (makeUnreadable (file))
    {
        EXPECT_FALSE (schematic.XloadFromCacheFile());
        // A failed read keeps the document that was already in memory, unlike the mini panel image
        // below, which drops its used length to 0.
        EXPECT_EQ (schematic.XgetBufferSize(), (juce::uint32) document.length());
    }
}

TEST_F (XDeviceConfigImagesTest, PanelImagesHashAndCacheWhatTheyCarry)
{
    using namespace XDeviceConfigImagesTestDetail;
    XPelorandMiniPanelConfig mini;
    EXPECT_TRUE (allBytes (mini.buffer, 0, XPelorandMiniPanelConfig::C_bufferSize, 0xFF));
    mini.deviceID = 8;

    // The used length rounded up to whole kilobytes travels.
    struct Case { juce::uint32 used, bytes; };
    const Case cases[] = { { 0, 0 }, { 1, 1024 }, { 1024, 1024 }, { 1025, 2048 }, { 15360, 15360 } };
    const auto file = cacheFile (8, "_MiniPanel.dat");

    for (const auto& c : cases)
    {
        mini.usedLength = c.used;
        // The first byte alternates between 0 and 1 from case to case (1024 gives 0, 1025 gives
        // 1), so content changes along with the length.
        mini.buffer[0] = (unsigned char) c.used;
        ASSERT_TRUE (mini.XwriteToCacheFile());
        EXPECT_EQ (file.getSize(), (juce::int64) c.bytes);
        EXPECT_EQ (mini.XgenerateHash(), pythonMD5 (file)) << c.used;
    }

    XPelorandMiniPanelConfig back;
    back.deviceID = 8;
    ASSERT_TRUE (back.XloadFromCacheFile());
    // The file carries no separate length; its size becomes the used length. The last case left
    // 15360 bytes, already whole kilobytes, so the value comes back unchanged.
    EXPECT_EQ (back.usedLength, 15360u);
    EXPECT_EQ (std::memcmp (back.buffer, mini.buffer, 15360), 0);

    const auto log = enableLog();
    // One byte more than the largest length in the table above.
    juce::MemoryBlock tooLong (15361);
    ASSERT_TRUE (file.replaceWithData (tooLong.getData(), tooLong.getSize()));
    EXPECT_FALSE (back.XloadFromCacheFile());
    EXPECT_EQ (back.usedLength, 0u);
    EXPECT_TRUE (logText().contains ("XPelorandMiniPanelConfig->XloadFromCacheFile: cache file size too large"));
    file.deleteFile();
    EXPECT_FALSE (back.XloadFromCacheFile());
    EXPECT_TRUE (logText().contains ("XPelorandMiniPanelConfig->XloadFromCacheFile: File Not Found"));
    XPelorandMiniPanelConfig nobody;
    EXPECT_FALSE (nobody.XloadFromCacheFile());
    EXPECT_TRUE (logText().contains ("XPelorandMiniPanelConfig->XloadFromCacheFile: Cannot load, device ID 0"));
    EXPECT_FALSE (nobody.XwriteToCacheFile());
    EXPECT_TRUE (logText().contains ("XPelorandMiniPanelConfig->XwriteToCacheFile: Cannot read, device ID 0"));
    expectFailedWritesKeepTheOldFile (file, [&] { return mini.XwriteToCacheFile(); });

    XPelorandPanelConfig panel;
    panel.deviceID = 9;
    const char config[] = "panel records";
    // sizeof counts the closing zero, so 14 bytes are copied into a buffer of exactly that size.
    std::memcpy (panel.XcreatePanelConfigBuffer (sizeof (config)), config, sizeof (config));
    panel.XcreatePanelGenericProtocolBuffer (4);
    ASSERT_TRUE (panel.XwriteToCacheFile());
    EXPECT_EQ (panel.XgenerateHash(), pythonMD5 (cacheFile (9, "_Panel.xml")));
    EXPECT_EQ (panel.XgetGenericProtocol().getSize(), 4u);
    XPelorandPanelConfig noPanel;
    EXPECT_FALSE (noPanel.XwriteToCacheFile());
    EXPECT_TRUE (logText().contains ("XPelorandPanelConfig->XwriteToCacheFile: Cannot read, device ID 0"));

    XPelorandPanelImageConfig images;
    juce::MemoryBlock picture ("png", 3);
    EXPECT_EQ (images.XsetNextImage (&picture), "PanelImage_1.img");
    images.XsetNextImage (&picture);
    // The number in the name counts calls, and the same picture is not recognised as a repeat: the
    // unchecked call in between took number 2.
    EXPECT_EQ (images.XsetNextImage (&picture), "PanelImage_3.img");

    XPelorandWebFileListConfig web;
    web.XaddFileNameToList ("/a/index.html", "index.html");
    web.XaddFileNameToList ("/a/index.html", "index.html");
    web.XaddResourceNameToList ("logo_png", "logo.png");
    // Adding the same pair twice keeps both entries, and the source and target lists stay equally
    // long.
    EXPECT_EQ (web.fileSources.size(), 2);
    EXPECT_EQ (web.fileTargets.size(), 2);
    EXPECT_EQ (web.resourceTargets[0], "logo.png");
    web.XclearArrays();
    EXPECT_EQ (web.fileSources.size() + web.resourceNames.size(), 0);
}
