/*
 * Feeds converter blocks one input at a time and compares the reported change list with the
 * expected text. Rows of block, settings, input and output go through one helper, which opens a
 * fresh one-channel block per row, sends the settings as network updates, runs a pass and looks at
 * the last change. The two closing tests open blocks with several channels themselves, to see
 * which channels stay silent and which values are reported again. In the reports 9/n/0/0 is the
 * input of channel n and 9/n/0/1 its output.
 */
#include "model/logic/LogicFixtures.h"

using namespace LogicFixtures;

class XCTLConverterBlocksTest : public LogicTest
{
protected:
    // The prefix goes in front of each setting's key, so a test writes "2" for the parameter at
    // 0/255/0/2.
    XCTLCompilableComponent* converter (QueltoObjectID id, int channels, Settings settings = {})
    {
        return opened (id, channels, settings, "0/255/0/");
    }

    /** One conversion per row: the block made afresh, one input, the output's text. */
    struct Row
    {
        QueltoObjectID id;
        std::vector<std::pair<const char*, const char*>> settings;
        juce::var input;
        const char* output;
    };

    // A failed open ends the helper at that row and leaves the later rows unchecked, while a wrong
    // output is noted and the loop goes on.
    void check (const std::vector<Row>& rows)
    {
        for (auto& row : rows)
        {
            // Closing comes before clearing because it still cleans up the blocks that were
            // opened.
            driver.XcloseEvaluation();
            blocks.clear();
            auto* b = block (row.id, 1);
            wire (*b);
            ASSERT_TRUE (open());

            // Settings arrive after the open, on the same path as a live update. The address names
            // component 5, so the fresh block has to carry that number.
            for (auto& [parameter, text] : row.settings)
                driver.XupdateParameterFromNetwork (juce::String ("/CTL/") + b->XgetModuleDefinitionName() + "/5/0/255/0/" + parameter, text);

            pass ({ { in (0), row.input } });
            const auto last = changes.isEmpty() ? juce::String ("<none>") : changes[changes.size() - 1];
            EXPECT_EQ (last, juce::String ("9/0/0/1=") + row.output) << b->XgetModuleDefinitionName() << " " << row.input.toString();
        }
    }
};

TEST_F (XCTLConverterBlocksTest, LogicAndNumberConversions)
{
    // The NTOL rows expect numbers to be cut, not rounded, to three decimals before comparing:
    // 1.5004 becomes 1.500 and equals 1.5, while 1.4999 becomes 1.499 and does not. NaN compares
    // as 0, and the unknown operator 9 gives 0.
    check ({
        { C_lton, { { "2", "10" }, { "3", "-5" } }, true, "10" },
        { C_lton, { { "2", "10" }, { "3", "-5" } }, false, "-5" },
        { C_ltob, { { "2", "0a0b" }, { "3", "" } }, true, "0a0b" },
        { C_ntol, { { "2", "0" }, { "3", "1.5" } }, 1.5004, "1" },
        { C_ntol, { { "2", "0" }, { "3", "1.5" } }, 1.4999, "0" },
        { C_ntol, { { "2", "4" }, { "3", "0" } }, -0.0009, "0" },
        { C_ntol, { { "2", "9" } }, 0.0, "0" },
        { C_ntol, { { "2", "0" }, { "3", "0" } }, std::nan (""), "1" },
        { C_btol, { { "2", "0a0b" } }, bytesValue ("0a0b"), "1" },
        { C_btol, { { "2", "0a0b" } }, bytesValue ("0a0b0c"), "0" } });
}

TEST_F (XCTLConverterBlocksTest, NumbersAreEncodedAndDecodedInEitherByteOrder)
{
    // 258 is 0x0102, so the low byte first reads 0201. Fractions are cut (-1.9 gives -1, ff), one
    // byte keeps the low part of 300 (0x12c, 2c), and 1.0e12 stops at the largest 32-bit integer.
    // NTOB has the format in parameter 2 and the byte order in 3; BTON has them the other way
    // round. Surplus bytes are ignored: six bytes read in format 2 use the first four.
    check ({
        { C_ntob, { { "2", "1" } }, 258.0, "0201" },
        { C_ntob, { { "2", "1" }, { "3", "1" } }, 258.0, "0102" },
        { C_ntob, { { "2", "0" } }, -1.9, "ff" },
        { C_ntob, { { "2", "0" } }, 300.0, "2c" },
        { C_ntob, { { "2", "2" } }, 3.7, "03000000" },
        { C_ntob, { { "2", "2" } }, 1.0e12, "ffffff7f" },
        { C_ntob, { { "2", "2" } }, std::nan (""), "00000000" },
        { C_ntob, { { "2", "3" } }, 1.0, "0000803f" },
        { C_ntob, { { "2", "3" }, { "3", "1" } }, 1.0, "3f800000" },
        { C_ntob, { { "2", "4" } }, 1.0, "000000000000f03f" },
        { C_ntob, { { "2", "7" } }, 1.0, "" },
        { C_bton, { { "3", "3" } }, bytesValue ("0000803f"), "1" },
        { C_bton, { { "3", "3" }, { "2", "1" } }, bytesValue ("0000803f"), "4.600602988224807e-41" },
        { C_bton, { { "3", "0" } }, bytesValue ("ff"), "-1" },
        { C_bton, { { "3", "2" } }, bytesValue ("010000000000"), "1" },
        { C_bton, { { "3", "1" }, { "2", "1" } }, bytesValue ("0102"), "258" },
        { C_bton, { { "3", "4" } }, bytesValue ("000000000000f03f"), "1" },
        { C_bton, { { "3", "9" } }, bytesValue ("01"), "0" } });
}

TEST_F (XCTLConverterBlocksTest, DecimalTextInBytes)
{
    // Parameter 2 of NTOBS is the number of decimals, 3 the minimum width and 4 the left
    // alignment. 3.14159 with 2 and 6 gives two spaces and "3.14", while "12345.7" is not cut to
    // width 4. BSTON skips leading spaces and stops at the first byte that does not fit, so "
    // -12.5abc" reads as -12 or -12.5, and a zero byte ends the text.
    check ({
        { C_ntobs, { { "2", "2" }, { "3", "6" } }, 3.14159, "2020332e3134" },
        { C_ntobs, { { "2", "2" }, { "3", "6" }, { "4", "1" } }, 3.14159, "332e31342020" },
        { C_ntobs, { { "2", "2" } }, 3.14159, "332e3134" },
        { C_ntobs, { { "2", "1" }, { "3", "4" } }, 12345.678, "31323334352e37" },
        { C_ntobs, { { "2", "9999" }, { "3", "999999" } }, 1.0, "31" },
        { C_bston, { { "2", "0" } }, bytesValue ("20202d31322e35616263"), "-12" },
        { C_bston, { { "2", "3" } }, bytesValue ("20202d31322e35616263"), "-12.5" },
        { C_bston, { { "2", "4" } }, bytesValue ("20202d31322e35616263"), "-12.5" },
        { C_bston, { { "2", "0" } }, bytesValue ("330034"), "3" },
        { C_bston, { { "2", "1" } }, bytesValue ("3730303030"), "70000" },
        { C_bston, { { "2", "0" } }, bytesValue ("39393939393939393939"), "2147483647" },
        { C_bston, { { "2", "0" } }, bytesValue (""), "0" } });
}

TEST_F (XCTLConverterBlocksTest, ShortOrEmptyDecodingInputsGiveNoOutputAndLaterChannelsGoOn)
{
    // Format 2 needs four bytes. Channel 1 gets two, so its input is reported without an output,
    // and channel 2 must still decode 05000000 to 5.
    converter (C_bton, 3, { { "3", "2" } });
    EXPECT_EQ (pass ({ { in (0), bytesValue ("") }, { in (1), bytesValue ("0102") }, { in (2), bytesValue ("05000000") } }),
               juce::StringArray ({ "9/1/0/0=0102", "9/2/0/0=05000000", "9/2/0/1=5" }));
    EXPECT_FALSE (valid (out (0)));
    EXPECT_FALSE (valid (out (1)));
}

TEST_F (XCTLConverterBlocksTest, InputsAreReportedWhenTheyChangeAndOutputsWhenWritten)
{
    converter (C_lton, 2, { { "2", "10" }, { "3", "-5" } });
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/0/0/0=1", "9/0/0/1=10" }));

    // An update re-sends every channel whose input holds a value; per-channel values need a
    // channel below the channel count.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/LTON___C/5/0/255/0/2", "11"));
    // The address is accepted, but 255 is not below the channel count of 2, so no channel's value
    // changes and the next pass shows just the 11.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/LTON___C/5/9/255/0/0", "1"));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/1=11" }));

    driver.XcloseEvaluation();
    blocks.clear();
    converter (C_ntol, 1);
    EXPECT_EQ (pass ({ { in (0), 2.0 } }), juce::StringArray ({ "9/0/0/0=2.000", "9/0/0/1=0" }));
    // The output's report follows in the same pass, so the input's entry is picked by its index.
    EXPECT_EQ (pass ({ { in (0), std::nan ("") } })[0], "9/0/0/0=nan");
}
