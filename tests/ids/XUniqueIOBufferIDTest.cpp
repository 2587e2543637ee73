/*
 * Checks allocators that hand out 16-bit buffer IDs from fixed ranges and from one general pool.
 * The Pelorand allocators derive their range borders from device counts, while the Varnel ones
 * take the two empty-buffer IDs and the first general ID directly. A refused request returns
 * 0xFFFF, and the tests look for its message in the log, so logging is switched on first. Within a
 * test the calls build on each other, because an ID handed out stays taken until it is released.
 */
#include "ids/XUniqueIOBufferID.h"
#include "services/ServicesTestSupport.h"

#include <gtest/gtest.h>

using XUniqueIOBufferIDTest = ServicesFixture;

TEST_F (XUniqueIOBufferIDTest, PelorandRangesFollowTheDeviceCounts)
{
    const auto log = enableLog();
    // The borders come from adding up the counts: analog inputs 0 to 7, network inputs 8 to 11,
    // analog outputs 12 to 19, network outputs from 20. The 8 and the 4 count twice and the 2
    // once, 2 * (8 + 4) + 2 = 26, which is the empty input ID.
    XUniquePelorandAudioIOBufferID audio (8, 4, 2);
    EXPECT_EQ (audio.XgetEmptyInputIOBufferID(), 26);
    EXPECT_EQ (audio.XgetEmptyOutputIOBufferID(), 27);
    EXPECT_EQ (audio.XgetFirstGeneralIOBufferID(), 28);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (audio.XgetNextAnalogInputID(), i);

    EXPECT_EQ (audio.XgetNextAnalogInputID(), 0xFFFF);
    EXPECT_TRUE (logText().contains ("XUniquePelorandAudioIOBufferID::XgetNextAnalogInputID: Object ID exceed maximum count"));
    EXPECT_EQ (audio.XgetNextNetworkInputID(), 8);
    EXPECT_EQ (audio.XgetNextAnalogOutputID(), 12);
    EXPECT_EQ (audio.XgetNextNetworkOutputID(), 20);

    // The categories never touch the general pool.
    EXPECT_EQ (audio.XgetNextIOBufferID(), 28);
    EXPECT_EQ (audio.XgetNextIOBufferID(), 29);
    EXPECT_EQ (audio.XgetNextIOBufferID(), 30);
    audio.XreleaseIOBufferID (29);
    // Despite its name the call yields the lowest free ID without taking it: 29 while 30 is still
    // in use, and the next request gets the same 29.
    EXPECT_EQ (audio.XgetLargestIOBufferID(), 29);
    EXPECT_EQ (audio.XgetNextIOBufferID(), 29);
    EXPECT_EQ (audio.XgetNextIOBufferID(), 31);
    EXPECT_EQ (audio.XgetLargestIOBufferID(), 32);

    // Here 3 and 2 count twice and 1 once, so the empty IDs are 11 and 12 and the general pool
    // begins at 13.
    XUniquePelorandLogicIOBufferID logic (3, 2, 1);
    const juce::uint16 firsts[] = { logic.XgetNextLogicInputID(), logic.XgetNextLogicOutputID(), logic.XgetNextControlInputID(),
                                    logic.XgetNextControlOutputID(), logic.XgetNextTriggerOutputID() };
    const juce::uint16 expected[] = { 0, 3, 6, 8, 10 };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (firsts[i], expected[i]);

    EXPECT_EQ (logic.XgetNextTriggerOutputID(), 0xFFFF);
    EXPECT_EQ (logic.XgetEmptyInputIOBufferID(), 11);
    EXPECT_EQ (logic.XgetNextIOBufferID(), 13);

    XUniquePelorandLogicIOBufferID none (0, 0, 0);
    EXPECT_EQ (none.XgetNextLogicInputID(), 0xFFFF) << "a count of 0 is an empty range";
}

TEST_F (XUniqueIOBufferIDTest, GeneralPoolEndsAtFFF3)
{
    const auto log = enableLog();
    XUniqueVarnelAudioIOBufferID audio (0xFFF0, 0xFFF1, 0xFFF2);
    EXPECT_EQ (audio.XgetNextIOBufferID(), 0xFFF2);
    EXPECT_EQ (audio.XgetNextIOBufferID(), 0xFFF3);
    EXPECT_EQ (audio.XgetNextIOBufferID(), 0xFFFF);
    // A full pool is reported as 0 here, not as 0xFFFF.
    EXPECT_EQ (audio.XgetLargestIOBufferID(), 0);
    EXPECT_TRUE (logText().contains ("XUniqueAudioIOBufferID::XgetNextIOBufferID: Object ID exceed maximum count"));
    EXPECT_TRUE (logText().contains ("XUniqueAudioIOBufferID::XgetLargestIOBufferID: Object ID exceed maximum count"));

    // A pool whose first ID lies past 0xFFF3 is full from the start.
    XUniqueVarnelLogicIOBufferID above (0, 1, 0xFFF4);
    EXPECT_EQ (above.XgetNextIOBufferID(), 0xFFFF);
    EXPECT_TRUE (logText().contains ("XUniqueLogicIOBufferID::XgetNextIOBufferID: Object ID exceed maximum count"));
}

TEST_F (XUniqueIOBufferIDTest, VarnelAllocatorsRefuseCategories)
{
    const auto log = enableLog();
    XUniqueVarnelAudioIOBufferID device (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID control (0, 1, 2);
    EXPECT_EQ (device.XgetNextIOBufferID(), 4098);
    EXPECT_EQ (control.XgetNextIOBufferID(), 2);
    EXPECT_EQ (control.XgetEmptyInputIOBufferID(), 0);
    EXPECT_EQ (control.XgetEmptyOutputIOBufferID(), 1);

    EXPECT_EQ (device.XgetNextAnalogInputID(), 0xFFFF);
    EXPECT_EQ (device.XgetNextNetworkOutputID(), 0xFFFF);
    EXPECT_EQ (control.XgetNextTriggerOutputID(), 0xFFFF);
    EXPECT_EQ (control.XgetNextControlInputID(), 0xFFFF);
    EXPECT_TRUE (logText().contains ("XUniqueVarnelAudioIOBufferID::XgetNextAnalogInputID: Should not be called. Error"));
    EXPECT_TRUE (logText().contains ("XUniqueVarnelAudioIOBufferID::XgetNextNetworkOutputID: Should not be called. Error"));
    EXPECT_TRUE (logText().contains ("XUniqueVarnelLogicIOBufferID::XgetNextTriggerOutputID: Should not be called. Error"));
    EXPECT_TRUE (logText().contains ("XUniqueVarnelLogicIOBufferID::XgetNextControlInputID: Should not be called. Error"));
}
