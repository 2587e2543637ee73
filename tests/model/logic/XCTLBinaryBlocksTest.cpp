/*
 * Drives one byte block per test through the evaluation driver and compares the exact change list
 * of each pass, so the order of entries counts as much as their text. Buffers and settings live on
 * between passes, so each expectation builds on the ones before it.
 */
#include "model/logic/LogicFixtures.h"

using namespace LogicFixtures;

class XCTLBinaryBlocksTest : public LogicTest
{
protected:
    XCTLCompilableComponent* binary (QueltoObjectID id, int channels, Settings settings = {})
    {
        return opened (id, channels, settings);
    }

    juce::String hexOf (int buffer) const
    {
        auto* block = value (buffer).getBinaryData();
        return block != nullptr ? juce::String::toHexString (block->getData(), (int) block->getSize(), 0) : juce::String ("<none>");
    }
};

TEST_F (XCTLBinaryBlocksTest, ConstantsResendEveryChannelAfterAnUpdate)
{
    // Channel 0 gets no setting and still reports, with empty bytes. The text for channel 1 loses
    // its space and comes back in lower case.
    binary (C_bconst, 2, { { "9/1/0/0", "01 AB ff" } });
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/0=", "9/1/0/0=01abff" }));
    EXPECT_EQ (pass(), juce::StringArray());
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BCONST_C/5/9/0/0/0", "00FF"));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/0=00ff", "9/1/0/0=01abff" }));
}

TEST_F (XCTLBinaryBlocksTest, FixedExtractorClipsItsRangesToTheInput)
{
    // Parameter 2 is the first byte and 3 the last, zero-based and inclusive. With five input
    // bytes, 2..10 is cut to 2..4 and gives 030405; 5..9 starts past the end and 2..1 is reversed,
    // so both give empty fields.
    binary (C_bextra, 3, { { "0/0/0/2", "2" }, { "0/0/0/3", "10" }, { "0/1/0/2", "5" }, { "0/1/0/3", "9" },
                           { "0/2/0/2", "2" }, { "0/2/0/3", "1" } });
    EXPECT_EQ (pass ({ { in (0), bytesValue ("0102030405") } }),
               juce::StringArray ({ "9/255/0/0=0102030405", "9/0/0/1=030405", "9/1/0/1=", "9/2/0/1=" }));

    // New input re-sends every field, also unchanged ones; an unchanged input changes nothing.
    EXPECT_EQ (pass ({ { in (0), bytesValue ("0102030406") } }).size(), 4);
    driver.XsetBufferValue (in (0), bytesValue ("0102030406"));
    EXPECT_EQ (pass().size(), 4);   // reported changed
    EXPECT_EQ (pass().size(), 0);

    // Settings outside the definition's limits are refused with an ERROR and change nothing.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BEXTRA_C/5/0/0/0/2", "-3"));
    // The call returns true for a refused value as well, so the refusal shows only in the log
    // counts and the quiet pass.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BEXTRA_C/5/0/0/0/3", "5000"));
    EXPECT_EQ (countLog ("From Byte -3 of"), 1);
    EXPECT_EQ (countLog ("To Byte 5000 of"), 1);
    EXPECT_EQ (pass().size(), 0);
}

TEST_F (XCTLBinaryBlocksTest, VariableExtractorSplitsFieldsAtTerminatorsOrWidths)
{
    // Two variable channels ended by 00, then one of fixed width 3.
    binary (C_bexvar, 3, { { "0/0/0/2", "1" }, { "0/1/0/2", "1" }, { "0/2/0/3", "3" } });
    // The terminator is not consumed: channel 0 takes 4142 and stops before the 00 at offset 2,
    // channel 1 starts on that 00 and gets nothing, and channel 2 takes its three bytes, 004344,
    // from the same offset.
    EXPECT_EQ (pass ({ { in (0), bytesValue ("414200434400") } }),
               juce::StringArray ({ "9/255/0/0=414200434400", "9/0/0/1=4142", "9/1/0/1=", "9/2/0/1=004344" }));

    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BEXVAR_C/5/0/0/0/2", "0"));
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BEXVAR_C/5/0/0/0/3", "4"));
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BEXVAR_C/5/0/1/0/3", "0"));
    EXPECT_EQ (countLog ("Data Width 0 of"), 1);
    EXPECT_EQ (pass ({ { in (0), bytesValue ("0102") } }), juce::StringArray ({ "9/255/0/0=0102", "9/0/0/1=0102", "9/1/0/1=", "9/2/0/1=" }));
}

TEST_F (XCTLBinaryBlocksTest, CombinerJoinsWhenAllInputsHoldValuesAndOneIsNew)
{
    binary (C_bcomb, 3);
    // Input 1 holds no value yet, so the new inputs are reported but the output stays invalid.
    EXPECT_EQ (pass ({ { in (0), bytesValue ("01") }, { in (2), bytesValue ("02") } }), juce::StringArray ({ "9/0/0/0=01", "9/2/0/0=02" }));
    EXPECT_FALSE (valid (out (0)));
    EXPECT_EQ (pass ({ { in (1), 5.0 } }), juce::StringArray());   // no input is new
    // Equal bytes written again count as new. Input 2 still holds 02 from the first pass, which
    // gives 01 + 02 = 0102.
    EXPECT_EQ (pass ({ { in (0), bytesValue ("01") } }), juce::StringArray ({ "9/0/0/0=01", "9/255/0/1=0102" }));   // a number adds nothing
    EXPECT_EQ (pass(), juce::StringArray());
}

TEST_F (XCTLBinaryBlocksTest, IfSetsTheFirstChannelWhoseConstantEqualsTheInput)
{
    // Channels 0 and 2 share the constant 0a, so a match on it must set channel 0 alone.
    binary (C_bif, 3, { { "0/0/0/3", "0a" }, { "0/1/0/3", "0b" }, { "0/2/0/3", "0a" } });
    EXPECT_EQ (pass ({ { in (0), bytesValue ("0a") } }),
               juce::StringArray ({ "9/255/0/0=0a", "9/0/0/2=1", "9/1/0/2=0", "9/2/0/2=0", "9/255/0/1=1" }));
    EXPECT_EQ (pass ({ { in (0), bytesValue ("0c") } }),
               juce::StringArray ({ "9/255/0/0=0c", "9/0/0/2=0", "9/1/0/2=0", "9/2/0/2=0", "9/255/0/1=0" }));

    // The input is reported in every evaluation that finds bytes, changed or not; a network
    // update makes every output be recomputed.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BIF____C/5/9/255/0/1", "7"));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=0c", "9/0/0/2=0", "9/1/0/2=0", "9/2/0/2=0", "9/255/0/1=0" }));
    EXPECT_TRUE (value (out (0)).isDouble());
}
