#include "services/XUtility.h"
#include "services/ServicesTestSupport.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
    /** A zip archive of the given (stored name, content) entries. */
    juce::MemoryBlock makeZip (const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        juce::ZipFile::Builder builder;

        for (const auto& [name, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true), 9, name, juce::Time::getCurrentTime());

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock pngOf (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    bool bitAt (const juce::MemoryBlock& bitmap, int x, int y)
    {
        return (((unsigned char) bitmap[(size_t) (y * 14 + x / 8)]) & (0x80 >> (x % 8))) != 0;
    }
}

using XUtilityFiles = ServicesFixture;

TEST_F (XUtilityFiles, DataReplacesAFileOnlyWhenWholeAndLeavesNoStagingFile)
{
    const auto target = folder.child ("list.xml");
    const auto staging = folder.child ("temp_list.xml");
    target.replaceWithText ("old");

    ASSERT_TRUE (XUtility::XreplaceFileWithData (target, "new", 3));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_FALSE (staging.exists());

    // No bytes, or a staging place that cannot be written: the file stays as it was.
    EXPECT_FALSE (XUtility::XreplaceFileWithData (target, "", 0));
    EXPECT_FALSE (XUtility::XreplaceFileWithData (target, nullptr, 3));
    staging.getChildFile ("occupied").create();
    EXPECT_FALSE (XUtility::XreplaceFileWithData (target, "lost", 4));
    EXPECT_EQ (target.loadFileAsString(), "new");
}

TEST_F (XUtilityFiles, ZipArchives)
{
    const auto zip = makeZip ({ { "first.txt", "one" }, { "sub/second.txt", "two" } });

    EXPECT_TRUE (XUtility::XisZipData (zip.getData(), zip.getSize()));
    EXPECT_FALSE (XUtility::XisZipData ("not a zip", 9));
    EXPECT_FALSE (XUtility::XisZipData (nullptr, 0));
    const auto empty = makeZip ({});
    EXPECT_FALSE (XUtility::XisZipData (empty.getData(), empty.getSize()));

    juce::MemoryBlock first;
    ASSERT_TRUE (XUtility::XunzipMemoryToMemory (zip.getData(), zip.getSize(), first));
    EXPECT_EQ (first.toString(), "one");

    juce::MemoryBlock second;
    EXPECT_TRUE (XUtility::XunzipIndividualFileMemoryToMemory (zip.getData(), zip.getSize(), "sub/second.txt", second));
    EXPECT_EQ (second.toString(), "two");
    EXPECT_FALSE (XUtility::XunzipIndividualFileMemoryToMemory (zip.getData(), zip.getSize(), "second.txt", second));
    EXPECT_FALSE (XUtility::XunzipIndividualFileMemoryToMemory (zip.getData(), zip.getSize(), "SUB/second.txt", second));

    const auto target = folder.child ("out");
    target.getChildFile ("first.txt").create();
    ASSERT_TRUE (XUtility::XunzipBinaryData (zip.getData(), zip.getSize(), target));
    EXPECT_EQ (target.getChildFile ("first.txt").loadFileAsString(), "one");
    EXPECT_EQ (target.getChildFile ("sub/second.txt").loadFileAsString(), "two");
}

TEST_F (XUtilityFiles, ZipEntriesNeverLeaveTheirFolder)
{
    enableLog();
    const auto target = folder.child ("inside");

    for (const auto* name : { "../x", "sub/../../x", "/tmp/zudazev-absolute-x", "..\\x" })
    {
        const auto zip = makeZip ({ { "fine.txt", "ok" }, { name, "escaped" } });
        EXPECT_FALSE (XUtility::XunzipBinaryData (zip.getData(), zip.getSize(), target)) << name;
        EXPECT_FALSE (target.getChildFile ("fine.txt").exists()) << name;
    }

    EXPECT_FALSE (folder.child ("x").exists());
    EXPECT_FALSE (juce::File ("/tmp/zudazev-absolute-x").exists());
    EXPECT_TRUE (logText().contains ("XUtility->XunzipBinaryData: Archive entry \"../x\" would leave"));

    // A symbolic link stored in an archive is refused too.
    const auto link = folder.child ("link");
    ASSERT_TRUE (juce::File ("/etc").createSymbolicLink (link, true));
    juce::ZipFile::Builder builder;
    builder.addFile (link, 0, "link");
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    EXPECT_FALSE (XUtility::XunzipBinaryData (out.getData(), out.getDataSize(), target));
    EXPECT_FALSE (target.getChildFile ("link").exists());
}

TEST (XUtilityFirmware, PelorandTrailer)
{
    unsigned int count = 7, length = 7, high = 7, low = 7;
    const std::string thirteen (13, '0');
    EXPECT_FALSE (XUtility::XgetPelorandFirmwareInfo (reinterpret_cast<const unsigned char*> (thirteen.data()), 13, count, length, high, low));
    EXPECT_EQ (count, 7u);
    EXPECT_FALSE (XUtility::XgetPelorandFirmwareInfo (nullptr, 20, count, length, high, low));

    const std::string text = "RECORDS" "00100022012A" "\r\n";
    ASSERT_TRUE (XUtility::XgetPelorandFirmwareInfo (reinterpret_cast<const unsigned char*> (text.data()), (unsigned int) text.size(), count, length, high, low));
    EXPECT_EQ (count, 16u);
    EXPECT_EQ (length, 34u);
    EXPECT_EQ (high, 1u);
    EXPECT_EQ (low, 42u);
}

TEST (XUtilityFirmware, ModelNamesAreWrittenIntoTheRecords)
{
    // Records of 6 characters carry two bytes each; 0x4030 + 2 bytes needs 8217 records.
    constexpr unsigned int recordLength = 6, records = 8220;
    std::string text ((size_t) records * recordLength, '0');
    text += "000000000000\r\n";

    XUtility::XinsertModelStringIntoPelorandFirmware (reinterpret_cast<unsigned char*> (text.data()), records, recordLength,
                                                      (unsigned int) text.size(), "AB", "Z");

    // Image offset 0x4000 is record 0x2000, bytes 'A' (0x41) and 'B' (0x42): low of b0, high of
    // b1, low of b1, high of b0, then the checksum of those four characters.
    const auto record = text.substr ((size_t) 0x2000 * recordLength, recordLength);
    const auto sum = ('1' + '4' + '2' + '4') & 0xff;
    EXPECT_EQ (record, std::string ("1424") + juce::String::toHexString (sum).toUpperCase().paddedLeft ('0', 2).toStdString());

    // The second name at 0x4030 (record 0x2018): 'Z' then the decoded 0.
    EXPECT_EQ (text.substr ((size_t) 0x2018 * recordLength, 4), "A005");
    EXPECT_EQ (text.substr (0, recordLength), "0000C0");
    EXPECT_TRUE (text.substr (text.size() - 14) == "000000000000\r\n");

    // Numbers that do not fit the text change nothing outside it.
    std::string small = "0000000000000000" "000000000000\r\n";
    const auto before = small;
    XUtility::XinsertModelStringIntoPelorandFirmware (reinterpret_cast<unsigned char*> (small.data()), 60000, 6, (unsigned int) small.size(), "AB", "AB");
    EXPECT_EQ (small.substr (small.size() - 14), before.substr (before.size() - 14));
    XUtility::XinsertModelStringIntoPelorandFirmware (reinterpret_cast<unsigned char*> (small.data()), 2, 3, (unsigned int) small.size(), "AB", "AB");
}

TEST_F (XUtilityFiles, FIRCoefficients)
{
    struct Case { const char* text; int maxCount; bool ok; std::vector<float> values; const char* error; };
    const Case cases[] = {
        { "0.5,-0.25,1e-3", 8, true, { 0.5f, -0.25f, 0.001f }, "" },
        { "1;2;3\n", 8, true, { 1.0f }, "" },
        { "1\t2 3", 8, true, { 1.0f, 3.0f }, "" },
        { "+ .", 8, true, { 0.0f, 0.0f }, "" },
        { "x 7 y", 8, true, { 7.0f }, "" },
        { "1 2\xc3\xa9 3", 8, true, { 1.0f, 3.0f }, "" },
        { "1 2 3 4", 4, true, { 1, 2, 3, 4 }, "" },
        { "1 2 3 4 5", 4, false, {}, "Number of coefficient data is : 5 which is larger than the max number of Tap defined in FIR filter." },
        { "abc", 4, false, {}, "No coefficient data available in file! Please select the correct file and retry." },
        { "", 4, false, {}, "No coefficient data available in file! Please select the correct file and retry." },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.child ("fir.txt");
        file.replaceWithData (c.text, std::strlen (c.text));
        file.create();   // an empty text leaves an empty file
        juce::MemoryBlock result ("kept", 4);
        juce::String error;

        EXPECT_EQ (XUtility::XloadFIRCoefficientFromFile (file, result, c.maxCount, error), c.ok) << c.text;

        if (c.ok)
        {
            ASSERT_EQ (result.getSize(), c.values.size() * 4) << c.text;

            for (size_t i = 0; i < c.values.size(); ++i)
            {
                const auto bits = juce::ByteOrder::bigEndianInt (static_cast<const char*> (result.getData()) + i * 4);
                float value = 0;
                std::memcpy (&value, &bits, 4);
                EXPECT_FLOAT_EQ (value, c.values[i]) << c.text;
            }
        }
        else
        {
            EXPECT_TRUE (error.startsWith (c.error)) << error;
            EXPECT_EQ (result.toString(), "kept");
        }
    }

    const auto file = folder.child ("fir.txt");
    file.replaceWithText ("0.5,-0.25,1e-3");
    juce::MemoryBlock result;
    juce::String error;
    ASSERT_TRUE (XUtility::XloadFIRCoefficientFromFile (file, result, 3, error));
    EXPECT_EQ (result.getSize(), 12u);
    EXPECT_EQ (XUtility::XhexOfBytes (result.getData(), 4, ""), "3f000000");

    EXPECT_FALSE (XUtility::XloadFIRCoefficientFromFile (folder.child ("missing.txt"), result, 3, error));
    EXPECT_EQ (error, "Cannot open file : " + folder.child ("missing.txt").getFullPathName());
}

TEST_F (XUtilityFiles, EchoCancellerAndDataFiles)
{
    enableLog();
    juce::MemoryBlock result ("kept", 4);
    juce::String error;

    const auto empty = folder.child ("empty.aec");
    empty.create();
    EXPECT_FALSE (XUtility::XloadAECADIConfigFromFile (empty, result, error));
    EXPECT_EQ (error, "Cannot open file : " + empty.getFullPathName());
    EXPECT_EQ (result.toString(), "kept");
    EXPECT_TRUE (logText().contains ("XUtility->XloadAECADIConfigFromFile: Cannot read " + empty.getFullPathName()));

    const auto unreadable = folder.child ("unreadable.aec");
    unreadable.replaceWithText ("data");
    unreadable.setReadOnly (true);
    ::chmod (unreadable.getFullPathName().toRawUTF8(), 0);
    const bool canStillRead = juce::FileInputStream (unreadable).openedOk();   // root reads anything

    if (! canStillRead)
    {
        EXPECT_FALSE (XUtility::XloadAECADIConfigFromFile (unreadable, result, error));
    }

    EXPECT_FALSE (XUtility::XloadAECADIConfigFromFile (folder.child ("missing.aec"), result, error));
    EXPECT_FALSE (XUtility::XloadAECADIConfigFromFile (folder.get(), result, error));

    const auto config = folder.child ("config.aec");
    config.replaceWithData ("\x01\x02\x00\x03", 4);
    ASSERT_TRUE (XUtility::XloadAECADIConfigFromFile (config, result, error));
    EXPECT_EQ (result.getSize(), 4u);

    unsigned char* data = reinterpret_cast<unsigned char*> (1);
    unsigned int size = 9;
    EXPECT_FALSE (XUtility::XloadDataFromFile (empty.getFullPathName(), &data, size));
    EXPECT_EQ (data, nullptr);
    EXPECT_EQ (size, 0u);
    EXPECT_FALSE (XUtility::XloadDataFromFile ("", &data, size));
    EXPECT_FALSE (XUtility::XloadDataFromFile (folder.get().getFullPathName(), &data, size));

    ASSERT_TRUE (XUtility::XloadDataFromFile (config.getFullPathName(), &data, size));
    EXPECT_EQ (size, 4u);
    EXPECT_EQ (data[3], 3);
    delete[] data;
}

TEST (XUtilityFirmware, DisplayBitmapFromPNG)
{
    const auto checker = [] (int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, ((x + y) % 2 == 0) ? juce::Colours::black : juce::Colour (0xff808080));

        return pngOf (image);
    };

    juce::MemoryBlock bitmap;
    const auto full = checker (112, 112);
    XUtility::XloadPNGImageDataToBitmap (static_cast<const char*> (full.getData()), (int) full.getSize(), bitmap, 0, 0);
    ASSERT_EQ (bitmap.getSize(), 1568u);
    EXPECT_TRUE (bitAt (bitmap, 0, 0));
    EXPECT_FALSE (bitAt (bitmap, 1, 0));
    EXPECT_TRUE (bitAt (bitmap, 111, 111));
    EXPECT_EQ ((unsigned char) bitmap[0], 0xaa);

    const auto small = checker (100, 50);
    XUtility::XloadPNGImageDataToBitmap (static_cast<const char*> (small.getData()), (int) small.getSize(), bitmap, 0, 0);
    EXPECT_FALSE (bitAt (bitmap, 5, 31));
    EXPECT_TRUE (bitAt (bitmap, 6, 31));
    EXPECT_FALSE (bitAt (bitmap, 6, 30));
    EXPECT_FALSE (bitAt (bitmap, 106, 31));

    juce::MemoryBlock untouched ("same", 4);
    const auto wide = checker (113, 10);
    XUtility::XloadPNGImageDataToBitmap (static_cast<const char*> (wide.getData()), (int) wide.getSize(), untouched, 0, 0);
    EXPECT_EQ (untouched.toString(), "same");

    XUtility::XloadPNGImageDataToBitmap ("not an image", 12, bitmap, 0, 0);
    ASSERT_EQ (bitmap.getSize(), 1568u);
    EXPECT_TRUE (bitmap.matches (juce::MemoryBlock (1568, true).getData(), 1568));
}
