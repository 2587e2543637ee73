/*
 * Checks the netlist images of three device families, their cache files and their text dumps. A
 * Pelorand or Varnel image is one buffer: a block per core with a 24-byte header, module data and
 * a size word at its end, then fixed sections, and for Varnel a parameter area that fills up as
 * targets are added. A header call, immediate or deferred, has to come first, since it sets the
 * device ID and the layout that the setters and cache calls rely on. Many checks compare raw
 * bytes, where 0xFF marks space not yet written.
 */
#include "ids/images/ImageTestSupport.h"

#include "ids/XDSPQueltoParameterID.h"
#include "ids/images/XDSPBrimcastelNetlist.h"
#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "services/XUtility.h"

using namespace ImageTestSupport;

using XDSPQueltoNetlistTest = ImagesFixture;

namespace XDSPQueltoNetlistTestDetail
{
    void setBigEndian16 (unsigned char* at, juce::uint16 value)
    {
        at[0] = (unsigned char) (value >> 8);
        at[1] = (unsigned char) value;
    }

    /** A file's bytes as text, zero bytes and all. */
    std::string textOf (const juce::File& file)
    {
        const auto data = bytesOf (file);
        return std::string (static_cast<const char*> (data.getData()), data.getSize());
    }

    juce::File cacheFile (juce::uint64 id)
    {
        // The name is the ID as an unsigned decimal, so 0xFEDCBA9876543210, which is above the
        // signed 64-bit range, gives 18364758544493064720 and no minus sign.
        return juce::File (XSystemSetting::C_Singleton.appDataFolder).getChildFile (juce::String (id) + "_Netlist.dat");
    }
}

TEST_F (XDSPQueltoNetlistTest, FreshPelorandImage)
{
    using namespace XDSPQueltoNetlistTestDetail;
    const auto log = enableLog();
    XDSPPelorandNetlist netlist;
    netlist.XinitializeNetlistHeader (77, 2);
    EXPECT_TRUE (logText().contains ("XDSPPelorandNetlist::XinitializeNetlistHeader: number of core must be 1"));
    EXPECT_EQ (netlist.XgetCapacity(), 0u);
    EXPECT_EQ (netlist.XgetBuffer(), nullptr);

    netlist.XinitializeNetlistHeader (77, 1);
    ASSERT_EQ (netlist.XgetCapacity(), 65536u);
    EXPECT_EQ (netlist.XgetDataSize(), 65536u);
    netlist.XupdateNetlistSize();

    const auto* bytes = netlist.XgetBuffer();
    EXPECT_TRUE (allBytes (bytes, 0, 24, 0x00));
    EXPECT_TRUE (allBytes (bytes, 24, 4092, 0xFF));
    // The first two bytes of the size word are the write position, high byte first: 0x0018 = 24,
    // the end of the header, because no module data was added.
    EXPECT_EQ (hex (bytes + 4092, 4), "00 18 00 00");
    EXPECT_TRUE (allBytes (bytes, 4096, 65536, 0xFF));

    ASSERT_TRUE (netlist.XwriteToCacheFile());
    const auto file = cacheFile (77);
    EXPECT_EQ (file.getSize(), 65536);
    // The file has 65536 bytes but the hash covers 4096, so a change in the sections after the
    // core block does not alter it.
    EXPECT_EQ (netlist.XgenerateHash(), pythonMD5 (file, 4096)) << "the core block only";
    EXPECT_EQ (netlist.XgetHashText(), netlist.XgenerateHash());
}

TEST_F (XDSPQueltoNetlistTest, CoreHeaderFieldsAndModuleRecords)
{
    const auto log = enableLog();
    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (5, 3);
    // The values up to 0x1516 use different bytes, so a swapped field or a wrong offset shows in
    // the hex text below. FIR takes four bytes and the other fields two; bytes 12 and 13 are set
    // by none of these calls and stay 0.
    netlist.XsetHeaderNumOfModule (1, 0x0102);
    netlist.XsetHeaderNumOfAudioIOBuffer (1, 0x0304);
    netlist.XsetHeaderNumOfIOPin (1, 0x0506);
    netlist.XsetHeaderNumOfIIR (1, 0x0708);
    netlist.XsetHeaderNumOfEQ (1, 0x090A);
    netlist.XsetHeaderNumOfBand (1, 0x0B0C);
    netlist.XsetHeaderNumOfInterCoreAudioBuffer (1, 0x0D0E);
    netlist.XsetHeaderNumOfFIR (1, 0x11121314);
    netlist.XsetHeaderNumOfLogicIOBuffer (1, 0x1516);
    netlist.XsetHeaderSamplingRate (1, 2);
    EXPECT_EQ (hex (netlist.XgetBuffer() + 8192, 24), "01 02 03 04 05 06 07 08 09 0a 0b 0c 00 00 0d 0e 11 12 13 14 15 16 00 02");
    EXPECT_TRUE (allBytes (netlist.XgetBuffer(), 0, 24, 0x00)) << "core 0 untouched";

    netlist.XsetHeaderNumOfModule (3, 1);
    EXPECT_TRUE (logText().contains ("XDSPQueltoNetlist::XsetHeaderNumOfModule: Invalid core number :3"));

    // Each core takes values up to its size word, independently of the others.
    for (int i = 0; i < 4082; ++i)
        netlist.XwriteBinaryDataArray (2, (juce::uint16) i);

    EXPECT_EQ (netlist.XgetNetlistPos (2), 8188);
    EXPECT_EQ (netlist.XgetNetlistPos (0), 24);
    // One value too many is not stored. It moves the position to 8192, past the limit of 8188, and
    // the size word then holds 0x2000, which tells an overflow from a block that is exactly full.
    // The last stored values remain 0x0FF0 and 0x0FF1.
    netlist.XwriteBinaryDataArray (2, 0xABCD);
    EXPECT_EQ (netlist.XgetNetlistPos (2), 8192) << "overflowed";
    netlist.XupdateNetlistSize();
    EXPECT_EQ (hex (netlist.XgetBuffer() + 2 * 8192 + 8184, 8), "0f f0 0f f1 20 00 00 00");

    netlist.XwriteBinaryDataArray (3, 1);
    EXPECT_TRUE (logText().contains ("XDSPQueltoNetlist::XwriteBinaryDataArray: Invalid core number :3"));
    EXPECT_EQ (netlist.XgetNetlistPos (3), 0);
    EXPECT_TRUE (logText().contains ("XDSPQueltoNetlist::XgetNetlistPos: Invalid core number :3"));

    XDSPPelorandNetlist pelorand;
    pelorand.XinitializeNetlistHeader (6, 1);

    // The same sum for the smaller block: 4096 - 24 - 4 = 4068 bytes, or 2034 values. The size
    // word behind them is still 0xFF because XupdateNetlistSize has not been called.
    for (int i = 0; i < 2034; ++i)
        pelorand.XwriteBinaryDataArray (0, 0x0A0B);

    EXPECT_EQ (pelorand.XgetNetlistPos (0), 4092);
    EXPECT_EQ (hex (pelorand.XgetBuffer() + 4088, 8), "0a 0b 0a 0b ff ff ff ff");
    pelorand.XwriteBinaryDataArray (0, 1);
    EXPECT_EQ (pelorand.XgetNetlistPos (0), 4096);

    // Without cores the writer is silent; re-initialising keeps the bytes.
    XDSPVarnelNetlist none;
    none.XinitializeNetlistHeader (7, 0);
    // With no core blocks the capacity is 24576 bytes of sections plus 1048576 for parameters. The
    // data size counts only the sections, as no parameter is stored.
    EXPECT_EQ (none.XgetCapacity(), 1073152u);
    EXPECT_EQ (none.XgetDataSize(), 24576u);
    const auto before = logText();
    none.XwriteBinaryDataArray (0, 1);
    EXPECT_EQ (logText(), before);
    EXPECT_EQ (none.XgenerateHash(), "d41d8cd98f00b204e9800998ecf8427e");

    netlist.XinitializeNetlistHeader (5, 4);
    EXPECT_TRUE (logText().contains ("XDSPVarnelNetlist::XinitializeNetlistHeader: exceed max number of core"));
    netlist.XinitializeNetlistHeader (5, 3);
    // The first value written to core 2 was 0, so 00 00 shows that the old data is still there,
    // where a new buffer would have 0xFF. Initialising an image again does not empty it.
    EXPECT_EQ (hex (netlist.XgetBuffer() + 2 * 8192 + 24, 2), "00 00") << "module data stays";
    EXPECT_TRUE (allBytes (netlist.XgetBuffer(), 8192, 8192 + 24, 0x00)) << "headers zeroed again";
}

TEST_F (XDSPQueltoNetlistTest, VarnelParameterSectionOfNumericAndTextSegments)
{
    using namespace XDSPQueltoNetlistTestDetail;
    const auto log = enableLog();
    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (1234, 2);

    // Numeric data ends at the separator, while text data gets a zero byte before it. Semicolons
    // part the segments, and the last one ends with a carriage return.
    ASSERT_TRUE (netlist.XwriteNumericParameterTarget ("/DSP/MatrixM0/25/0/0/0/5", -3));
    ASSERT_TRUE (netlist.XwriteParameterTarget ("/CTL/LDELAY_C/7/9/2/0/1", "0.5"));
    ASSERT_TRUE (netlist.XwriteParameterTarget ("/D_B/BIN____C/3/0/255/0/2", "0a1b"));
    ASSERT_TRUE (netlist.XwriteNumericParameterTarget ("/DSP/X/1/0/0/0/1", 7));

    using namespace std::string_literals;
    // The s suffix keeps the zero bytes inside the literal; as a plain C string it would stop at
    // the first one. The four segments take 28 + 29 + 32 + 19 = 108 bytes.
    const auto golden = "/DSP/MatrixM0/25/0/0/0/5:-3;/CTL/LDELAY_C/7/9/2/0/1:0.5\0;/D_B/BIN____C/3/0/255/0/2:0a1b\0;/DSP/X/1/0/0/0/1:7\r"s;
    const auto used = netlist.XgetParameterFill();
    ASSERT_EQ (used, golden.size());
    EXPECT_EQ (std::memcmp (netlist.XgetParameterSection(), golden.data(), golden.size()), 0);
    EXPECT_EQ (netlist.XgetParameterSection()[used], 0xFF);
    EXPECT_EQ (netlist.XgetDataSize(), 2 * 8192 + 24576 + used);

    // The pairs read back with the utility's reader, text data up to its zero byte.
    struct Pair { const char* target; const char* data; };
    const Pair pairs[] = { { "/DSP/MatrixM0/25/0/0/0/5", "-3" }, { "/CTL/LDELAY_C/7/9/2/0/1", "0.5" },
                           { "/D_B/BIN____C/3/0/255/0/2", "0a1b" }, { "/DSP/X/1/0/0/0/1", "7" } };
    unsigned int position = 0;

    for (const auto& pair : pairs)
    {
        unsigned char* target = nullptr;
        unsigned char* data = nullptr;
        unsigned int targetLength = 0, dataLength = 0;
        // The position is carried from one call to the next, so the pairs come back in the order
        // they were written. A text's zero byte is not counted in its length: 0.5 gives 3.
        ASSERT_TRUE (XUtility::XobtainNextTargetDataPairFromBuffer (netlist.XgetParameterSection(), used, position,
                                                                    target, targetLength, data, dataLength));
        EXPECT_EQ (std::string ((const char*) target, targetLength), pair.target);
        EXPECT_EQ (std::string ((const char*) data, dataLength), pair.data);
    }

    // The cache file holds the core blocks, the sections and the used parameter bytes.
    ASSERT_TRUE (netlist.XwriteToCacheFile());
    // 2 * 8192 + 24576 + 108 = 41068 bytes; the unused rest of the parameter area is not saved.
    EXPECT_EQ (cacheFile (1234).getSize(), (juce::int64) (2 * 8192 + 24576 + golden.size()));

    // The dump lists the segments.
    settings().logDSPDebug = true;
    netlist.XdumpParamSection();
    const auto dump = textOf (folder.child ("DSP_paramDebug.txt"));
    EXPECT_TRUE (dump.find ("******** Perm ID Section *********** \r\n000000: ff ff ff ff  ff ff ff ff    ff ff ff ff  ff ff ff ff \r\n") != std::string::npos);
    EXPECT_TRUE (dump.find ("     * Channel : 63\r\n        ff ff") != std::string::npos);
    EXPECT_TRUE (dump.ends_with ("******** Parameter section *********** \r\n/DSP/MatrixM0/25/0/0/0/5 : -3\r\n/CTL/LDELAY_C/7/9/2/0/1 : 0.5\r\n"
                                "/D_B/BIN____C/3/0/255/0/2 : 0a1b\r\n/DSP/X/1/0/0/0/1 : 7\r\n"));

    // A segment that does not fit the section is refused whole.
    XDSPVarnelNetlist full;
    full.XinitializeNetlistHeader (1, 1);
    // The target has 10 characters, and the colon, the zero byte and the closing carriage return
    // take 3 more, so this text fills the 1048576 bytes exactly. With one more x nothing may be
    // stored, not even a shortened text.
    const auto longData = juce::String::repeatedString ("x", 1048576 - 10 - 3);
    EXPECT_FALSE (full.XwriteParameterTarget ("/CTL/A/1/1", longData + "x"));
    EXPECT_EQ (full.XgetParameterFill(), 0u);
    EXPECT_TRUE (full.XwriteParameterTarget ("/CTL/A/1/1", longData));
    EXPECT_EQ (full.XgetParameterFill(), 1048576u);

    full.XsetNetworkLogicConfig (64, 1, 1);
    full.XsetNetworkLogicConfig (-1, 1, 1);
    EXPECT_TRUE (logText().contains ("XDSPVarnelNetlist->XsetNetworkLogicConfig: Invalid Index : 64"));
    EXPECT_TRUE (logText().contains ("XDSPVarnelNetlist->XsetNetworkLogicConfig: Invalid Index : -1"));
    full.XsetNetworkLogicConfig (63, 0x0102030405060708ull, -2);
    // An entry is 12 bytes, an 8-byte number followed by a signed 4-byte one, both high byte
    // first, so -2 ends as ff ff ff fe. Entry 63, the last valid one, starts at byte 756.
    EXPECT_EQ (hex (full.XgetNetworkLogicTable() + 63 * 12, 12), "01 02 03 04 05 06 07 08 ff ff ff fe");
    EXPECT_TRUE (allBytes (full.XgetNetworkControlTable(), 0, 768, 0));
}

TEST_F (XDSPQueltoNetlistTest, CacheRoundTripRebuildsTheIDMaps)
{
    using namespace XDSPQueltoNetlistTestDetail;
    XDSPPelorandNetlist netlist;
    netlist.XinitializeNetlistHeader (0xFEDCBA9876543210ull, 1);
    netlist.XsetHeaderNumOfModule (0, 2);
    auto* perm = netlist.XgetSection (XDSPPelorandNetlist::C_permIDSection);
    auto* dyn = netlist.XgetSection (XDSPPelorandNetlist::C_dynIDSection);
    auto* names = netlist.XgetSection (XDSPPelorandNetlist::C_moduleNameSection);
    // Two entries of permanent ID 25: the first one's dynamic ID and name win.
    setBigEndian16 (perm, 25);
    setBigEndian16 (perm + 2, 25);
    setBigEndian16 (dyn, 3);
    setBigEndian16 (dyn + 2, 4);
    // A name field has 8 bytes, which leaves no room for a zero byte after MatrixM0. Reading has
    // to stop by length, or the name would run on into Other.
    std::memcpy (names, "MatrixM0", 8);
    std::memcpy (names + 8, "Other\0\0\0", 8);

    // Parameter entry 0: module 25, type 2, channel 3, aux 4, parameter 5.
    auto* base = netlist.XgetSection (XDSPPelorandNetlist::C_moduleNumberSection);
    setBigEndian16 (base, 25);
    // Only the low byte comes back as the channel: 0x0103 is read as 3.
    setBigEndian16 (netlist.XgetSection (XDSPPelorandNetlist::C_channelSection), 0x0103);
    setBigEndian16 (netlist.XgetSection (XDSPPelorandNetlist::C_auxSection), 4);
    setBigEndian16 (netlist.XgetSection (XDSPPelorandNetlist::C_parameterNumberSection), 5);
    *netlist.XgetSection (XDSPPelorandNetlist::C_moduleTypeSection) = 2;

    ASSERT_TRUE (netlist.XwriteToCacheFile());
    const auto written = bytesOf (cacheFile (0xFEDCBA9876543210ull));
    EXPECT_TRUE (cacheFile (0xFEDCBA9876543210ull).getFileName().startsWith ("18364758544493064720"));

    XDSPPelorandNetlist back;
    back.XinitializeNetlistHeader (0xFEDCBA9876543210ull, 1);
    // The header call before this sets the ID that names the file and the layout the bytes go
    // into, so it has to precede the load. The load also rebuilds the ID maps from the sections,
    // which the lookups below depend on.
    ASSERT_TRUE (back.XloadFromCacheFile());
    EXPECT_EQ (back.XgetModuleCount (0), 2);
    EXPECT_EQ (std::memcmp (back.XgetBuffer(), written.getData(), written.getSize()), 0);
    EXPECT_EQ (back.XgenerateHash(), netlist.XgenerateHash());
    juce::uint16 dynamic = 0;
    EXPECT_TRUE (back.XgetDynamicID (25, dynamic));
    EXPECT_EQ (dynamic, 3);
    EXPECT_EQ (back.XgetModuleName (25), "MatrixM0");
    // Unused entries are filled with 0xFF and get mapped as ID 0xFFFF, so a true result for that
    // ID does not mean that a module exists.
    EXPECT_TRUE (back.XgetDynamicID (0xFFFF, dynamic)) << "the entries past the modules are read too";

    XDSPQueltoParameterID parameter;
    juce::uint32 index = 0;
    ASSERT_TRUE (back.XobtainParamIDFromIndex (index, parameter));
    EXPECT_EQ (parameter.XgetDevicePhysicalID(), 0xFEDCBA9876543210ull);
    EXPECT_EQ (parameter.XgetModulePermID(), 25);
    EXPECT_EQ (parameter.XgetModuleDefinitionName(), "MatrixM0");
    EXPECT_EQ (parameter.XgetDSPModType(), 2);
    EXPECT_EQ (parameter.XgetDSPChannelID(), 3);
    EXPECT_EQ (parameter.XgetDSPAuxID(), 4);
    EXPECT_EQ (parameter.XgetDSPParamID(), 5);
    EXPECT_EQ ((juce::uint64) parameter.XgetStoredProxyKey(), (juce::uint64) parameter.XregenerateProxyKey());

    const auto log = enableLog();
    index = 1;
    EXPECT_FALSE (back.XobtainParamIDFromIndex (index, parameter)) << "an empty entry";
    index = 4094;
    EXPECT_FALSE (back.XobtainParamIDFromIndex (index, parameter));
    EXPECT_TRUE (logText().contains ("XDSPPelorandNetlist->XobtainParamIDFromIndex: Index out of range. Max number of module:2 index:4094"));
}

TEST_F (XDSPQueltoNetlistTest, BadCacheFilesLeaveTheImage)
{
    using namespace XDSPQueltoNetlistTestDetail;
    const auto log = enableLog();
    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (42, 2);
    // This one segment takes 16 + 1 + 5 + 1 + 1 = 24 bytes, the fill that must still be there
    // after each failed load.
    netlist.XwriteParameterTarget ("/CTL/A/1/0/0/0/1", "first");
    const auto hashBefore = netlist.XgenerateHash();
    const auto file = cacheFile (42);

    struct Case { const char* name; juce::int64 size; const char* log; };
    // A file has to hold at least the two core blocks, 16384 bytes, and at most the whole buffer,
    // 16384 + 1073152 = 1089536 bytes. Each case misses its limit by one byte.
    const Case cases[] = {
        { "one byte short of the core area", 16383, "File data less than netlist size or larger than buffer. Invalid netlist file42_Netlist.dat" },
        { "one byte over the buffer", 2 * 8192 + 1073152 + 1, "File data less than netlist size or larger than buffer" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock data ((size_t) c.size, true);
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        EXPECT_FALSE (netlist.XloadFromCacheFile()) << c.name;
        EXPECT_TRUE (logText().contains (c.log)) << c.name;
        EXPECT_EQ (netlist.XgenerateHash(), hashBefore) << c.name;
        EXPECT_EQ (netlist.XgetParameterFill(), 24u) << c.name;
    }

    file.deleteFile();
    EXPECT_FALSE (netlist.XloadFromCacheFile());
    EXPECT_TRUE (logText().contains ("XDSPQueltoNetlist->XloadFromCacheFile: File Not Found42_Netlist.dat"));

    // An image that was never initialised has device ID 0, for which no file is read or written,
    // even if one named 0_Netlist.dat exists.
    XDSPVarnelNetlist nobody;
    EXPECT_FALSE (nobody.XloadFromCacheFile());
    EXPECT_TRUE (logText().contains ("XDSPQueltoNetlist->XloadFromCacheFile: Cannot load, device ID 0"));

    // Writing for no device leaves an existing file alone.
    const auto zero = cacheFile (0);
    ASSERT_TRUE (zero.replaceWithText ("kept"));
    EXPECT_FALSE (nobody.XwriteToCacheFile());
    EXPECT_TRUE (logText().contains ("XDSPQueltoNetlist->XwriteToCacheFile: Cannot read, device ID 0"));
    EXPECT_EQ (zero.loadFileAsString(), "kept");

    // The helper ends with a successful write, so the file is valid again when its read permission
    // is taken away below and the load can fail for that reason alone.
    expectFailedWritesKeepTheOldFile (file, [&] { return netlist.XwriteToCacheFile(); });
    EXPECT_TRUE (logText().contains ("XDSPQueltoNetlist->XwriteToCacheFile: error removing old netlist File:42_Netlist.dat"));

    if (makeUnreadable (file))
    {
        EXPECT_FALSE (netlist.XloadFromCacheFile());
        EXPECT_TRUE (logText().contains ("XDSPQueltoNetlist->XloadFromCacheFile: Cannot open File:42_Netlist.dat"));
        EXPECT_EQ (netlist.XgenerateHash(), hashBefore);
    }
}

TEST_F (XDSPQueltoNetlistTest, BrimcastelParameterTargetsAreJSON)
{
    XDSPBrimcastelNetlist netlist;
    netlist.XinitializeNetlistHeader (9, 1);
    EXPECT_EQ (netlist.XgenerateHash(), "d41d8cd98f00b204e9800998ecf8427e") << "an empty text, whatever the buffer";

    // The number before the default picks the target line: 0 gives xdsp1, 1 awdsp and 2 xdsp2,
    // while 3 writes no target line.
    netlist.XwriteParameterTarget ("/awdsp/Amp/gain/0", "Amp gain", "AmpGain", 0, "0", "-100", "12");
    netlist.XwriteParameterTarget ("/awdsp/Amp/mute/0", "Amp mute", "AmpMute", 3, "1", "0", "1");
    EXPECT_EQ (netlist.XgetParameterTargetText(),
               "  {\n    \"resource\":\"/awdsp/Amp/gain/0\",\n    \"alias\":\"Amp gain\",\n    \"dsp string\":\"AmpGain\",\n"
               "    \"target\":\"xdsp1\",\n    \"default\":\"0\",\n    \"min\":\"-100\",\n    \"max\":\"12\"\n  },\n"
               "  {\n    \"resource\":\"/awdsp/Amp/mute/0\",\n    \"alias\":\"Amp mute\",\n    \"dsp string\":\"AmpMute\",\n"
               "    \"default\":\"1\",\n    \"min\":\"0\",\n    \"max\":\"1\"\n  }");
    EXPECT_TRUE (allBytes (netlist.XgetParameterSection(), 0, 1048576, 0xFF));

    // A user's module name with quotes, backslashes and a line break still gives valid JSON.
    netlist.XwriteParameterTarget ("/awdsp/My \"Amp\"/gain/1", "My \"Amp\" \\ left\nright", "K", 1, "0", "0", "1");
    netlist.XwriteParameterTarget ("/awdsp/Zone/gain/1", juce::String (juce::CharPointer_UTF8 ("Zone \xc3\xbc")), "K", 2, "0", "0", "1");
    const auto text = netlist.XgetParameterTargetText();
    const auto file = folder.child ("targets.json");
    // The text is a list of objects parted by commas without outer brackets, so they are added
    // here to make it a JSON document. Python then checks the escaping independently.
    ASSERT_TRUE (file.replaceWithText ("[" + text + "]"));
    EXPECT_EQ (python ("import json,sys; t=json.load(open(sys.argv[1],encoding='utf-8')); print(t[2]['alias']=='My \"Amp\" \\\\ left\\nright', t[2]['target'], t[3]['target'], t[3]['alias'].encode('utf-8').hex())",
                       { file.getFullPathName() }),
               "True awdsp xdsp2 5a6f6e6520c3bc");

    const auto hash = netlist.XgenerateHash();
    // The hash runs over the UTF-8 bytes, where the accented letter counts as two, so the length
    // passed must be the byte count.
    EXPECT_EQ (hash, pythonMD5 (folder.get(), text.toRawUTF8(), text.getNumBytesAsUTF8()));

    netlist.XdumpParamSection();
    EXPECT_TRUE (folder.child ("DSP_BrimcastelParam.txt").loadFileAsString().endsWith ("  }]"));

    // Unlike the module data of a Varnel image, the target text is emptied when the header is
    // initialised again.
    netlist.XinitializeNetlistHeader (9, 1);
    EXPECT_TRUE (netlist.XgetParameterTargetText().isEmpty());
}

TEST_F (XDSPQueltoNetlistTest, PelorandDumpRowsFollowTheirSections)
{
    XDSPPelorandNetlist netlist;
    netlist.XinitializeNetlistHeader (3, 1);
    auto* values = netlist.XgetSection (XDSPPelorandNetlist::C_defaultValueSection);
    // Four signed 32-bit values with the high byte first: 5, -2, 256 and the smallest one,
    // -2147483648. The dump shows them as decimals behind the 16 hex bytes.
    const unsigned char four[] = { 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 1, 0, 0x80, 0, 0, 0 };
    std::memcpy (values, four, 16);
    std::memcpy (netlist.XgetSection (XDSPPelorandNetlist::C_moduleNameSection), "MatrixM0Gain\0\0\0\0", 16);
    netlist.XdumpParamSection();

    using namespace XDSPQueltoNetlistTestDetail;
    using namespace std::string_literals;
    const auto dump = textOf (folder.child ("DSP_paramDebug.txt"));
    EXPECT_TRUE (dump.starts_with ("******** Module Number Section *********** \r\n000000: ff ff"));
    EXPECT_TRUE (dump.find ("ff ff \r\n\r\n\r\n******** Channel Number Section *********** \r\n") != std::string::npos);
    EXPECT_TRUE (dump.find ("000000: 00 00 00 05  ff ff ff fe    00 00 01 00  80 00 00 00     (         5,         -2,        256, -2147483648)\r\n") != std::string::npos);
    // Two 8-byte names share a row, and the zero bytes of the shorter one go into the dump as they
    // are, so the expected text needs the s suffix to keep them.
    EXPECT_TRUE (dump.find ("000000: 4d 61 74 72  69 78 4d 30    47 61 69 6e  00 00 00 00     (MatrixM0 Gain\0\0\0\0)\r\n"s) != std::string::npos);

    std::string rows;

    // Offsets are printed in decimal, so the last of the 64 rows is 001008 and the section has
    // 1024 bytes.
    for (int row = 0; row < 64; ++row)
        rows += juce::String::formatted ("%06d: ff ff ff ff  ff ff ff ff    ff ff ff ff  ff ff ff ff \r\n", row * 16).toStdString();

    EXPECT_TRUE (dump.ends_with ("******** Dynamic ID Section *********** \r\n" + rows));
}

TEST_F (XDSPQueltoNetlistTest, ADeferredHeaderTakesNoBufferUntilALoadOrAReadNeedsOne)
{
    using namespace XDSPQueltoNetlistTestDetail;

    // What a unit holds, cached here.
    XDSPVarnelNetlist cached;
    cached.XinitializeNetlistHeader (42, 2);
    cached.XsetHeaderNumOfModule (1, 3);
    ASSERT_TRUE (cached.XwriteToCacheFile());
    EXPECT_TRUE (XDSPQueltoNetlist::XhasCacheFile (42));
    EXPECT_FALSE (XDSPQueltoNetlist::XhasCacheFile (43));
    EXPECT_FALSE (XDSPQueltoNetlist::XhasCacheFile (0));

    // Deferred, each image comes out as one initialised for the unit would: by its cache file,
    // or, asked for, empty.
    const std::pair<juce::uint64, bool> units[] = { { 42, true }, { 43, false } };

    for (const auto& [id, hasFile] : units)
    {
        SCOPED_TRACE (id);
        XDSPVarnelNetlist deferred, initialised;
        // Deferring records the ID and the layout but creates no buffer, so XgetBuffer returns
        // null until the load or XallocateIfDeferred below has run.
        deferred.XdeferNetlistHeader (id, 2);
        EXPECT_EQ (deferred.XgetBuffer(), nullptr);
        EXPECT_EQ (deferred.XgetDeviceID(), id);
        initialised.XinitializeNetlistHeader (id, 2);

        if (hasFile)
            ASSERT_TRUE (deferred.XloadFromCacheFile() && initialised.XloadFromCacheFile());
        else
            ASSERT_TRUE (deferred.XallocateIfDeferred());

        EXPECT_EQ (deferred.XgetCapacity(), initialised.XgetCapacity());
        EXPECT_EQ (deferred.XgetDataSize(), initialised.XgetDataSize());
        EXPECT_EQ (deferred.XgetModuleCount (1), initialised.XgetModuleCount (1));
        // The two images have separate buffers, so their sections are compared as offsets from the
        // start of each buffer.
        EXPECT_EQ (deferred.XgetPermIDSection() - deferred.XgetBuffer(), initialised.XgetPermIDSection() - initialised.XgetBuffer());
        EXPECT_EQ (deferred.XgetParameterSection() - deferred.XgetBuffer(), initialised.XgetParameterSection() - initialised.XgetBuffer());
        EXPECT_EQ (deferred.XgenerateHash(), initialised.XgenerateHash());
        EXPECT_EQ (std::memcmp (deferred.XgetBuffer(), initialised.XgetBuffer(), deferred.XgetCapacity()), 0);
    }

    // An image that has a buffer keeps it: deferring initialises it as before.
    XDSPVarnelNetlist held;
    held.XinitializeNetlistHeader (43, 1);
    auto* buffer = held.XgetBuffer();
    held.XdeferNetlistHeader (43, 1);
    // The address is compared because section pointers obtained earlier point into this buffer.
    EXPECT_EQ (held.XgetBuffer(), buffer);
}
