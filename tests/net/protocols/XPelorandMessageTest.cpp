#include "net/protocols/XPelorandMessage.h"

#include "ids/XDSPQueltoParameterID.h"
#include "ids/XPelorandDeviceID.h"
#include "net/NetTestSupport.h"

#include <vector>

namespace XPelorandMessageTestDetail
{
    std::vector<unsigned char> bytesOfMessage (const XPelorandMessage& message, size_t count)
    {
        return std::vector<unsigned char> (message.XgetBuffer(), message.XgetBuffer() + count);
    }

    XDSPQueltoParameterID parameter (const juce::String& name, juce::uint8 type, juce::uint16 module, juce::uint8 channel,
                                     juce::uint8 aux, juce::uint8 number)
    {
        XDSPQueltoParameterID id;
        id.XsetModuleDefinitionName (name);
        id.XsetDSPModType (type);
        id.XsetModulePermID (module);
        id.XsetDSPChannelID (channel);
        id.XsetDSPAuxID (aux);
        id.XsetDSPParamID (number);
        return id;
    }
}

class XPelorandMessageTest : public NetFixture
{
protected:
    void TearDown() override
    {
        XPelorandMessage::C_systemDevice = nullptr;
        NetFixture::TearDown();
    }
};

TEST_F (XPelorandMessageTest, CommandFrameHasTheLayoutUnitsExpect)
{
    XPelorandDeviceID pc;
    const unsigned char pcMac[6] = { 0x00, 0x1C, 0x2A, 0x10, 0x20, 0x30 };
    std::memcpy (pc.deviceMac, pcMac, 6);
    XPelorandMessage::C_systemDevice = &pc;

    XPelorandCPUCommandMessage message;
    message.XinitializeMessage();
    message.XloadCommand (PELORAND_CPU_NETLIST_RUN, 0, 0);
    message.XsetTransport (XPelorandFrame::C_transportTCP);
    message.XsetSource (pc.deviceMac);
    const unsigned char unit[6] = { 0x00, 0x1C, 0x2A, 0xAA, 0xBB, 0xCC };
    message.XsetDestination (unit);
    ASSERT_TRUE (message.XupdateMessageLengthAndCRC());

    std::vector<unsigned char> expected { 0x04, 0x00, 0x18, 0x00, 0x01, 0x00, 0x1C, 0x2A, 0x10, 0x20, 0x30,
                                          0x00, 0x1C, 0x2A, 0xAA, 0xBB, 0xCC, 0x01, 0x00, 0x00, 0x27, 0x00, 0x00,
                                          0x00, 0x00, 0x05 };
    unsigned sum = 0;

    for (int i = 1; i <= 24; ++i)
        if (i != 3)
            sum += expected[(size_t) i];

    expected[3] = (unsigned char) sum;
    EXPECT_EQ (message.XgetFrameSize(), 26u);
    EXPECT_EQ (XPelorandMessageTestDetail::bytesOfMessage (message, 26), expected);
    EXPECT_TRUE (XPelorandMessage::XvalidateMessageCRC (message.XgetBuffer(), 26));
    EXPECT_EQ (XPelorandMessage::XgetDeviceID (message.XgetBuffer(), 26), 0x001C2A102030ull);

    // The start and end bytes lie outside the sum; the checksum byte itself does not.
    auto frame = expected;
    frame[0] = 0x7F;
    frame[25] = 0x7F;
    EXPECT_TRUE (XPelorandMessage::XvalidateMessageCRC (frame.data(), 26));
    frame[3] = (unsigned char) (frame[3] + 1);
    EXPECT_FALSE (XPelorandMessage::XvalidateMessageCRC (frame.data(), 26));
    EXPECT_EQ (logCount ("XPelorandMessage->XvalidateMessageCRC: Invalid CRC value " + juce::String ((int) frame[3]) + " expected "
                         + juce::String ((int) expected[3])), 1);
}

TEST_F (XPelorandMessageTest, DSPAddressCarriesTheWriteFlagInTheModuleID)
{
    auto id = XPelorandMessageTestDetail::parameter ("LEVEL", 4, 291, 2, 0, 7);

    XPelorandDSPWriteMessage write;
    write.XinitializeMessage();
    write.XgetPayload().XloadDSPParameter (id);
    write.XgetPayload().XsetValue (-5);
    ASSERT_TRUE (write.XupdateMessageLengthAndCRC());
    EXPECT_EQ (write.XgetFrameSize(), 38u);

    const auto* p = write.XgetBuffer() + XPelorandFrame::C_payloadOffset;
    EXPECT_EQ (std::string ((const char*) p, 8), std::string ("LEVEL\0\0\0", 8));
    EXPECT_EQ (p[8], 4);
    EXPECT_EQ (p[9], 0x81);
    EXPECT_EQ (p[10], 0x23);
    EXPECT_EQ (std::vector<unsigned char> (p + 14, p + 18), (std::vector<unsigned char> { 0xFF, 0xFF, 0xFF, 0xFB }));

    XPelorandDSPReadMessage read;
    read.XinitializeMessage();
    read.XgetPayload().XloadDSPParameter (id);
    ASSERT_TRUE (read.XupdateMessageLengthAndCRC());
    EXPECT_EQ (read.XgetFrameSize(), 34u);
    EXPECT_EQ (read.XgetBuffer()[XPelorandFrame::C_payloadOffset + 9], 0x01);
    EXPECT_EQ (read.XgetBuffer()[XPelorandFrame::C_payloadOffset + 10], 0x23);

    // A received write read back: bit 15 cleared, the value signed, the key recomputed.
    XPelorandDSPWriteMessage received;
    received.XinitializeMessage (write.XgetBuffer(), 38);
    XDSPQueltoParameterID back;
    juce::int32 value = 0;
    ASSERT_TRUE (received.XreadDSPParameter (back, value));
    EXPECT_EQ (back.XgetModulePermID(), 291);
    EXPECT_EQ (back.XgetModuleDefinitionName(), "LEVEL");
    EXPECT_EQ (back.XgetDSPChannelID(), 2);
    EXPECT_EQ (back.XgetDSPParamID(), 7);
    EXPECT_EQ (value, -5);
    EXPECT_EQ (back.XgenerateProxyKey(), id.XgenerateProxyKey());

    // A received write cut short is refused instead of read past its end.
    XPelorandDSPWriteMessage shortWrite;
    shortWrite.XinitializeMessage (write.XgetBuffer(), 36);
    EXPECT_FALSE (shortWrite.XreadDSPParameter (back, value));
}

TEST_F (XPelorandMessageTest, MultiWriteHoldsSeventyEntries)
{
    XPelorandDSPMultiWriteMessage message;
    message.XinitializeMessage();
    EXPECT_EQ (message.XgetBufferLength(), 1262u + 20u);
    message.XgetPayload().XsetCount (70);

    for (int i = 0; i < 70; ++i)
    {
        auto id = XPelorandMessageTestDetail::parameter ("GAIN", 3, (juce::uint16) (100 + i), 0, 0, 1);
        message.XgetPayload().XloadEntry (i, id, i * 10);
    }

    EXPECT_EQ (message.XgetPayload().XcalculateMessageLength(), 1262u);
    ASSERT_TRUE (message.XupdateMessageLengthAndCRC());
    EXPECT_EQ (message.XgetFrameSize(), 1282u);
    EXPECT_EQ (message.XgetBuffer()[XPelorandFrame::C_payloadTypeOffset], 2);

    XDSPQueltoParameterID id;
    juce::int32 value = 0;
    ASSERT_TRUE (message.XreadDSPParameter (69, id, value));
    EXPECT_EQ (id.XgetModulePermID(), 169);
    EXPECT_EQ (value, 690);
    EXPECT_FALSE (message.XreadDSPParameter (70, id, value));

    // Count 70 in a frame that holds three entries: entries past the frame are refused.
    XPelorandDSPMultiWriteMessage cut;
    cut.XinitializeMessage (message.XgetBuffer(), 19 + 2 + 3 * 18);
    EXPECT_TRUE (cut.XreadDSPParameter (2, id, value));
    EXPECT_FALSE (cut.XreadDSPParameter (3, id, value));
}

TEST_F (XPelorandMessageTest, DataLoadSegmentsSizeTheirFrames)
{
    XPelorandCPUNetlistLoadMessage message;
    message.XinitializeMessage();
    EXPECT_EQ (message.XgetBufferLength(), 1050u);
    message.XloadCommand (PELORAND_CPU_NETLIST_LOAD_SEGMENT, 0, 3);
    message.XsetupCurrentDataSize (100);
    std::vector<unsigned char> data (100, 0xAB);
    ASSERT_TRUE (message.XreadDataSegment (data.data(), 100, true));
    ASSERT_TRUE (message.XupdateMessageLengthAndCRC());
    EXPECT_EQ (juce::ByteOrder::bigEndianShort (message.XgetBuffer() + 1), 124);
    EXPECT_EQ (message.XgetBuffer()[125], 0x05);
    EXPECT_EQ (XPelorandCPUMessage::XgetCPUPayloadSequence (message.XgetBuffer(), 126), 3);

    // A segment beyond the buffer is refused, and so is a frame longer than its buffer.
    std::vector<unsigned char> tooMuch (1025, 1);
    EXPECT_FALSE (message.XreadDataSegment (tooMuch.data(), 1025, true));
    message.XsetupCurrentDataSize (1030);
    EXPECT_FALSE (message.XupdateMessageLengthAndCRC());
    EXPECT_EQ (logCount ("XPelorandMessage->XupdateMessageLengthAndCRC: Message length larger than buffer"), 1);
}

TEST_F (XPelorandMessageTest, ExtendedFrameCarriesAWholeFile)
{
    XPelorandCPUPCDataLoadMessage withoutBuffer;
    withoutBuffer.XinitializeMessage();
    EXPECT_EQ (withoutBuffer.XgetBuffer(), nullptr);
    EXPECT_EQ (logCount ("XPelroandMessage->XinitializeMessage: Message cannot create buffer for Extended message. Need to provie buffer to this message."), 1);

    std::vector<unsigned char> file (5000);

    for (size_t i = 0; i < file.size(); ++i)
        file[i] = (unsigned char) (i * 7);

    std::vector<unsigned char> buffer (file.size() + 100);
    XPelorandCPUPCDataLoadMessage message;
    message.XinitializeMessage (buffer.data(), (juce::uint32) buffer.size());
    message.XloadCommand (PELORAND_CPU_PC_PANEL_CONFIG, 0, 0);
    ASSERT_TRUE (message.XloadData ("panel.xml", file.data(), (juce::uint32) file.size()));
    ASSERT_TRUE (message.XupdateExtendedMessageLengthAndCRC());

    EXPECT_EQ (buffer[1], 0xFF);
    EXPECT_EQ (buffer[2], 0xFF);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (buffer.data() + 21), 5060u);
    EXPECT_EQ (buffer[5061], 0x05);
    EXPECT_EQ (buffer[17], 3);
    EXPECT_TRUE (XPelorandMessage::XvalidateMessageCRC (buffer.data(), 5062));
    EXPECT_EQ (std::vector<unsigned char> (buffer.begin() + 61, buffer.begin() + 5061), file);

    // Read back over the received bytes: the data only when the frame holds all of it.
    XPelorandCPUPCDataLoadMessage received;
    received.XinitializeMessage (buffer.data(), 5062);
    EXPECT_EQ (received.XgetPayload().XgetText (0, 32), "panel.xml");
    ASSERT_NE (received.XgetPayload().XgetData(), nullptr);
    XPelorandCPUPCDataLoadMessage cut;
    cut.XinitializeMessage (buffer.data(), 3000);
    EXPECT_EQ (cut.XgetPayload().XgetData(), nullptr);
}

TEST_F (XPelorandMessageTest, PresetInfoRequestsStopAtTheLastPreset)
{
    struct Case { juce::uint16 start; int lastItem; };

    for (const auto c : { Case { 0, 9 }, Case { 60, 69 }, Case { 65, 69 } })
    {
        XPelorandCPUPresetInfoMultiRequestMessage request;
        request.XinitializeMessage();
        ASSERT_EQ (request.XgetBufferLength(), 80u);
        // Payloads beyond preset 69 keep what they held.
        std::memset (request.XgetBuffer() + 19, 0xEE, 60);
        request.XloadMultiCommand (c.start);
        ASSERT_TRUE (request.XupdateMessageLengthAndCRC());
        EXPECT_EQ (request.XgetFrameSize(), 80u);

        for (int k = 0; k < 10; ++k)
        {
            const auto* header = request.XgetBuffer() + 19 + 6 * k;
            const int item = c.start + k;

            if (item <= c.lastItem)
            {
                EXPECT_EQ (juce::ByteOrder::bigEndianShort (header), 15);
                EXPECT_EQ (juce::ByteOrder::bigEndianShort (header + 2), item);
            }
            else
            {
                EXPECT_EQ (header[0], 0xEE) << "start " << c.start << " payload " << k;
            }
        }
    }

    XPelorandCPUPresetInfoMultiResponseMessage response;
    response.XinitializeMessage();
    EXPECT_EQ (response.XgetBufferLength(), 730u);
}

TEST_F (XPelorandMessageTest, ReadersOfShortBuffersGiveDefaults)
{
    const unsigned char frame[20] = { 0x04, 0x00, 0x12 };

    EXPECT_EQ (XPelorandCPUMessage::XgetCPUCommand (frame, 20), 0xFFFF);
    EXPECT_EQ (logCount ("XPelorandCPUMessage->XgetCPUCommand: Message length too short %20"), 1);
    EXPECT_EQ (XPelorandMessage::XgetPayloadType (frame, 17), 99);
    EXPECT_EQ (XPelorandMessage::XgetDeviceID (frame, 10), 0u);
    EXPECT_EQ (XPelorandCPUMessage::XgetCPUPayloadSequence (frame, 24), 0);

    // A checksum over more bytes than arrived is refused.
    const unsigned char claimsMore[6] = { 0x04, 0x00, 0x40, 0x00, 0x01, 0x05 };
    EXPECT_FALSE (XPelorandMessage::XvalidateMessageCRC (claimsMore, 6));
}
