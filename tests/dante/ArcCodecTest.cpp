/*
 * Pins the byte layouts and the acceptance rules of the DGCP and ARC message functions. Requests
 * are built in a dgcp_msg_buf and compared through messageBytes; replies are written by hand into
 * a byte vector with put16, turned into a message by received and then read back. Numbers in a
 * message stand high byte first, and offsets count from the message's first byte. The size field
 * at bytes 2 and 3 decides how much of a message exists, so most reply tests fill it in before
 * reading.
 */
#include "dante/libs/lib_arcp/arcp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Copies as many bytes as the size field states, so a wrong size shows up as a vector of
    // another length.
    std::vector<uint8_t> messageBytes (const dgcp_msg& message)
    {
        return std::vector<uint8_t> (message.bytes, message.bytes + dgcp_size (&message));
    }

    /** A received message made from bytes: the size field is taken from the bytes. */
    dgcp_msg received (const std::vector<uint8_t>& bytes)
    {
        // Zeroed first, so bytes beyond the given ones read as 0. The vector must not be longer
        // than message.bytes, since the copy has no check of its own.
        dgcp_msg message {};
        std::memcpy (message.bytes, bytes.data(), bytes.size());
        return message;
    }

    // High byte first: put16 (m, 2, 120) writes 0x00 0x78. Both at and at + 1 must lie inside the
    // vector.
    void put16 (std::vector<uint8_t>& m, size_t at, uint16_t v) { m[at] = (uint8_t) (v >> 8); m[at + 1] = (uint8_t) v; }
}

// Follows one buffer through header, size limit, aligned allocation and string storage; each part
// sets the size it starts from.
TEST (DanteDgcp, HeaderAndCapacity)
{
    dgcp_msg_buf buffer {};
    dgcp_init (&buffer.message, 0x2809, 0x1234, 0x3010);
    EXPECT_EQ (dgcp_size (&buffer.message), 10);
    // The version fills bytes 0 and 1, the size 0x000A (10, the bare header) bytes 2 and 3, then
    // come the two other arguments, 0x1234 and 0x3010, and two zero bytes.
    EXPECT_EQ (messageBytes (buffer.message), (std::vector<uint8_t> { 0x28, 0x09, 0x00, 0x0A, 0x12, 0x34, 0x30, 0x10, 0x00, 0x00 }));
    EXPECT_EQ (dgcp_set_msg_size (&buffer, 1400), 1400);
    EXPECT_EQ (buffer.capacity, 1400u);
    // A size above the capacity gives 0 and leaves the previous size of 1400 standing.
    EXPECT_EQ (dgcp_set_msg_size (&buffer, 1401), 0);
    EXPECT_EQ (dgcp_size (&buffer.message), 1400);

    dgcp_set_msg_size (&buffer, 14);
    uint8_t* block = nullptr;
    // The alignment argument is a power of two: 2 asks for a multiple of 4. From size 14 the block
    // therefore starts at 16, and its 3 bytes bring the size to 19.
    const uint16_t offset = dgcp_offset_allocate (&buffer, 3, 2, &block);
    EXPECT_EQ (offset, 0x1000);  // 16, as stored in network order: 0x00 0x10
    EXPECT_EQ (reinterpret_cast<const uint8_t*> (&offset)[1], 0x10);
    EXPECT_EQ (dgcp_size (&buffer.message), 19);

    // Storing an empty string costs one byte for its terminator, 10 to 11; allocating one by
    // offset gives 0 and adds nothing.
    dgcp_set_msg_size (&buffer, 10);
    EXPECT_NE (dgcp_store_string (&buffer, ""), 0);
    EXPECT_EQ (dgcp_size (&buffer.message), 11);
    EXPECT_EQ (dgcp_offset_allocate_string (&buffer, ""), 0);
    EXPECT_EQ (dgcp_size (&buffer.message), 11);
}

// Each refused offset breaks one rule while the message stays at 24 bytes.
TEST (DanteDgcp, ResolvingChecksRangeRoomAndAlignment)
{
    dgcp_msg_buf buffer {};
    dgcp_init (&buffer.message, 1, 0, 0);
    dgcp_set_msg_size (&buffer, 24);
    // Swaps the two bytes, giving the offset as it is stored in the message: 24 becomes 0x1800.
    auto raw = [] (uint16_t host) { return (uint16_t) ((host >> 8) | (host << 8)); };
    // Offset 9 still lies in the 10-byte header and 24 is the first byte past the end. From 20, 5
    // bytes would end at 25. At 18, 4 bytes fit but 18 is no multiple of 4; at 20 they end exactly
    // at 24.
    EXPECT_EQ (dgcp_offset_resolve (&buffer.message, raw (9), 0, 0, 1), nullptr);
    EXPECT_EQ (dgcp_offset_resolve (&buffer.message, raw (24), 0, 0, 1), nullptr);
    EXPECT_EQ (dgcp_offset_resolve (&buffer.message, raw (20), 0, 0, 5), nullptr);
    EXPECT_EQ (dgcp_offset_resolve (&buffer.message, raw (18), 0, 2, 4), nullptr);
    EXPECT_NE (dgcp_offset_resolve (&buffer.message, raw (20), 0, 2, 4), nullptr);
    EXPECT_EQ (dgcp_offset_resolve_sized (&buffer.message, raw (12), 14, 13, 0, 1, nullptr), nullptr);

    dgcp_msg_buf reserved {};
    dgcp_init (&reserved.message, 1, 0, 0);
    EXPECT_EQ (dgcp_array_msg_buffer_init (&reserved, 1, 20), 32);
    // Room was reserved for one entry of 20 bytes, so the first request uses it up and the second
    // gets null.
    EXPECT_NE (dgcp_array_msg_buffer_alloc_entry (&reserved, 20), nullptr);
    EXPECT_EQ (dgcp_array_msg_buffer_alloc_entry (&reserved, 20), nullptr);

    dgcp_msg_buf statics {};
    EXPECT_EQ (dgcp_static_array_msg_init (&statics, 3, 5), 36);
    EXPECT_EQ (dgcp_static_array_msg_init (&statics, 0, 5), 20);

    dgcp_msg_buf props {};
    dgcp_array_msg_buffer_init (&props, 2, 4);
    dgcp_props_alloc (&props, 0x0211, 0x0100);
    dgcp_props_alloc (&props, 0x0211, 0x0200);
    // The key was added twice and the first entry wins: 0x0100 is 1 in network order, while the
    // second would read as 2.
    EXPECT_EQ (dgcp_prop_valint (dgcp_props_by_key (&props.message, 0x0211)), 1);
}

// Checks the step to the next segment on a bare chain, then the resolving of a whole chain inside
// a received message.
TEST (DanteDgcp, ExtensibleChainRules)
{
    // The first pair are bytes 0 and 1 of the first segment, the second pair those of the segment
    // at byte 8: its own length, then the total from there on.
    struct Case { const char* what; uint8_t first0, first1, second0, second1; bool accepted; };
    // Both are counted in 2-byte words, so length 4 puts the successor at byte 8. A total of 10
    // holds 4 + 6 words; 9 is one too few. A second segment of length 6 cannot have a total of 5.
    const Case cases[] = {
        { "no successor", 4, 0, 6, 6, false },
        { "successor within the chain", 4, 10, 6, 6, true },
        { "successor total below its length", 4, 10, 6, 5, false },
        { "successor past the chain", 4, 9, 6, 6, false },
    };

    for (const auto& c : cases)
    {
        uint8_t chain[32] = { c.first0, c.first1 };
        chain[8] = c.second0;
        chain[9] = c.second1;
        EXPECT_EQ (dgcp_extensible_data_next_segment (chain) != nullptr, c.accepted) << c.what;
    }

    // A received chain whose extent passes the message is not resolved at all.
    std::vector<uint8_t> m (24, 0);
    put16 (m, 2, 24);
    m[12] = 4;
    m[13] = 10;  // claims 20 bytes from offset 12: past the end
    const dgcp_msg message = received (m);
    EXPECT_EQ (dgcp_extensible_data_resolve (&message, 0x0C00, 10, 1, 2), nullptr);
    // A first segment longer than the chain it claims: its own length must fit too.
    m[13] = 2;
    m[12] = 10;
    const dgcp_msg longer = received (m);
    EXPECT_EQ (dgcp_extensible_data_resolve (&longer, 0x0C00, 10, 1, 2), nullptr);
    // The size field says 24: with 23 bytes received the message is refused, with 24 it is
    // accepted.
    EXPECT_EQ (dgcp_msg_validate_received (&message, 23), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (dgcp_msg_validate_received (&message, 24), AUD_SUCCESS);
}

TEST (DanteArc, HeadVersionAndLabels)
{
    dgcp_msg message {};
    arcp_msg_head_init_vers (&message, 0x2A00, 0, ARCP_OP_RX_CHANNEL_SUBSCRIBE);
    // A requested version of 0x2A00 is written as 0x2809, while the lower 0x2600 is kept as given.
    EXPECT_EQ (dgcp_version (&message), 0x2809);
    arcp_msg_head_init_vers (&message, 0x2600, 0, ARCP_OP_RX_CHANNEL_SUBSCRIBE);
    EXPECT_EQ (dgcp_version (&message), 0x2600);

    struct Case { std::string label; int valid; };
    // 32 characters is the longest label accepted. Empty text and the characters '.', '=' and '@'
    // are refused; a space is allowed.
    const Case cases[] = { { std::string (32, 'a'), 1 }, { std::string (33, 'a'), 0 }, { "", 0 }, { "a.b", 0 }, { "a=b", 0 }, { "x@y", 0 }, { "Mic 1", 1 } };

    for (const auto& c : cases)
        EXPECT_EQ (arcp_is_valid_label (c.label.c_str()), c.valid) << c.label;

    EXPECT_EQ (arcp_is_valid_label (nullptr), 0);
    EXPECT_TRUE (arcp_status_is_success (0x0001));
    // 0x8112 counts as a success and also says that more is to come, so both questions are
    // answered yes.
    EXPECT_TRUE (arcp_status_is_success (0x8112));
    EXPECT_TRUE (arcp_status_is_more (0x8112));
    EXPECT_FALSE (arcp_status_is_success (0x0003));
}

TEST (DanteArc, RenameAndQueryRangeLayouts)
{
    dgcp_msg_buf buffer {};
    const std::string name (31, 'n');
    ASSERT_EQ (arcp_node_relabel_req_init (&buffer, 0x2809, name.c_str()), 1);
    // The size 0x002A is 42: 10 header bytes, 31 characters and the terminator.
    auto expected = std::vector<uint8_t> { 0x28, 0x09, 0x00, 0x2A, 0x00, 0x00, 0x10, 0x01, 0x00, 0x00 };
    expected.insert (expected.end(), name.begin(), name.end());
    expected.push_back (0);
    EXPECT_EQ (messageBytes (buffer.message), expected);
    // A device name ends at 31 characters, one fewer than arcp_is_valid_label accepts.
    EXPECT_EQ (arcp_node_relabel_req_init (&buffer, 0x2809, std::string (32, 'n').c_str()), 0);

    struct Case { std::vector<uint16_t> ids; std::vector<uint8_t> body; };
    // The body is a count of ranges, then a first and last id for each. Neighbouring ids join into
    // one range, and a single id has 0 as its last: 3, 4, 5, 9 gives two ranges, 3 to 5 and 9 to
    // 0.
    const Case cases[] = {
        { { 1, 2, 3 }, { 0, 1, 0, 1, 0, 3 } },
        { { 2, 4 }, { 0, 2, 0, 0, 0, 2, 0, 0, 0, 4 } },
        { { 3, 4, 5, 9 }, { 0, 2, 0, 3, 0, 5, 0, 0, 0, 9 } },
    };

    for (const auto& c : cases)
    {
        // The buffer is shared by the rows; writing the header again drops the ranges of the row
        // before.
        arcp_msg_head_init_vers (&buffer.message, 0x2809, 0, ARCP_OP_TX_LABEL_QUERY);
        arcp_query_range_init (&buffer);

        for (uint16_t id : c.ids)
            ASSERT_EQ (arcp_query_range_add_id (&buffer, id), 1);

        const auto all = messageBytes (buffer.message);
        EXPECT_EQ (std::vector<uint8_t> (all.begin() + 10, all.end()), c.body);
    }

    EXPECT_EQ (arcp_query_range_add_range (&buffer, 0, 0), 0);

    arcp_msg_head_init_vers (&buffer.message, 0x2809, 0, ARCP_OP_RX_CHANNEL_MEDIA_QUERY);
    arcp_media_query_range_init (&buffer);
    ASSERT_EQ (arcp_media_query_range_add_range (&buffer, 1, 5, 0), 1);
    // The media form differs from the plain one: the count stands at byte 17 instead of 11, the
    // range follows at 18, and the size is 34 although the range ends at 24.
    EXPECT_EQ (dgcp_size (&buffer.message), 34);
    EXPECT_EQ (buffer.message.bytes[17], 1);
    EXPECT_EQ (std::vector<uint8_t> (buffer.message.bytes + 18, buffer.message.bytes + 24), (std::vector<uint8_t> { 0, 1, 0, 5, 0, 0 }));
}

TEST (DanteArc, SubscriptionRequestsShareStoredNames)
{
    dgcp_msg_buf buffer {};
    arcp_rx_subscribe_init (&buffer, 0x2809);
    EXPECT_EQ (dgcp_size (&buffer.message), 32);
    ASSERT_NE (arcp_204_rx_sub_req_alloc_str (&buffer, 7, "Mic", "Stage"), nullptr);
    // A request without its second name is refused.
    EXPECT_EQ (arcp_204_rx_sub_req_alloc_str (&buffer, 8, "Mic", nullptr), nullptr);
    // "MIC" finds the stored "Mic", so the search ignores case. Asking again with true returns the
    // same offset and leaves the size alone: a name that is present is not stored twice.
    const uint16_t stored = arcp_204_rx_sub_req_find_name (&buffer, "MIC", false);
    EXPECT_NE (stored, 0);
    const uint16_t size = dgcp_size (&buffer.message);
    EXPECT_EQ (arcp_204_rx_sub_req_find_name (&buffer, "mic", true), stored);
    EXPECT_EQ (dgcp_size (&buffer.message), size);
}

TEST (DanteArc, NodeQueryFieldsFollowTheVersion)
{
    // Every field is filled in, so a 0 read below comes from the version or the size and not from
    // empty bytes.
    std::vector<uint8_t> m (48, 0);
    put16 (m, 2, 48);
    put16 (m, 10, 0x1000);
    put16 (m, 22, 16);
    m[35] = 0x09;
    put16 (m, 46, 12);

    // Each version unlocks more: 0x25FF lies just below 0x2600 and gives the flags alone, 0x2703
    // adds the bundle limit and the status, and 0x2807 the display group.
    for (uint16_t version : { (uint16_t) 0x25FF, (uint16_t) 0x2703, (uint16_t) 0x2807 })
    {
        put16 (m, 0, version);
        const dgcp_msg message = received (m);
        EXPECT_EQ (arcp_node_query_flags (&message), 0x1000);
        EXPECT_EQ (arcp_node_query_tx_max_bund (&message), version >= 0x2600 ? 16 : 0) << std::hex << version;
        EXPECT_EQ (arcp_node_query_status (&message), version >= 0x2703 ? 9u : 0u) << std::hex << version;
        EXPECT_EQ (arcp_node_query_max_display_group_id (&message), version >= 0x2807 ? 12 : 0) << std::hex << version;
    }

    // Fields past a short message read as 0.
    put16 (m, 2, 20);
    // The version is still 0x2807 from the last pass, so the 0 is due to the size: the field at 22
    // lies past 20 bytes.
    const dgcp_msg shortMessage = received (m);
    EXPECT_EQ (arcp_node_query_tx_max_bund (&shortMessage), 0);
}

TEST (DanteArc, ChannelMapsAndMediaElements)
{
    // Two 16-bit words, high byte first: channel 1 is the lowest bit of the first word, channel 32
    // the highest bit of the second. Channels count from 1, so 0 is not found.
    const uint8_t word0[] = { 0x00, 0x01, 0x80, 0x00 };
    EXPECT_EQ (arcp_rx_channel_map_has_chan (word0, 1), 1);
    EXPECT_EQ (arcp_rx_channel_map_has_chan (word0, 32), 1);
    EXPECT_EQ (arcp_rx_channel_map_has_chan (word0, 2), 0);
    EXPECT_EQ (arcp_rx_channel_map_has_chan (word0, 0), 0);

    // A resource reply with one 14-word and one 19-word transmit channel element.
    std::vector<uint8_t> m (120, 0);
    put16 (m, 0, 0x2809);
    put16 (m, 2, 120);
    // Two elements, whose offsets 24 and 56 follow at bytes 18 and 20; index 2 therefore gives
    // null at the end.
    m[17] = 2;
    put16 (m, 18, 24);
    put16 (m, 20, 56);
    // 14 words are 28 bytes, so this element ends before the places of label and display group,
    // which read as null and 0.
    m[24] = 14; put16 (m, 26, 1); put16 (m, 30, 3);
    // 19 words are 38 bytes, 56 to 94. Beyond the first 28 come the media status at 84, the
    // label's offset 100 at 86, the encryption at 90 and the display group at 92.
    m[56] = 19; put16 (m, 58, 2); put16 (m, 62, 3); put16 (m, 84, 0x0005); put16 (m, 86, 100); m[90] = 1; put16 (m, 92, 4);
    std::memcpy (m.data() + 100, "Vox", 4);
    const dgcp_msg message = received (m);
    arcp_resource_element element {};
    const uint8_t* first = arcp_resource_at_index (&message, 0);
    ASSERT_NE (first, nullptr);
    arcp_resource_element_read (first, &message, &element);
    EXPECT_EQ (element.id, 1);
    EXPECT_EQ (element.label, nullptr);
    EXPECT_EQ (element.display_group, 0);
    const uint8_t* second = arcp_resource_at_index (&message, 1);
    ASSERT_NE (second, nullptr);
    arcp_resource_element_read (second, &message, &element);
    EXPECT_EQ (element.media_status[0], 5);
    EXPECT_STREQ (element.label, "Vox");
    EXPECT_EQ (element.encryption, 1);
    EXPECT_EQ (element.display_group, 4);
    EXPECT_EQ (arcp_resource_at_index (&message, 2), nullptr);
}

TEST (DanteArc, Aes67InformationByFlags)
{
    std::vector<uint8_t> m (60, 0);
    put16 (m, 0, 0x2809);
    put16 (m, 2, 60);
    m[20] = 14;  // segment of 14 words at 20
    put16 (m, 22, 0x0009);
    m[24] = 10; m[25] = 0; m[26] = 0; m[27] = 5;
    m[44] = 0; m[45] = 0; m[46] = 0x12; m[47] = 0x34;
    const dgcp_msg message = received (m);
    arcp_aes67_info info {};
    // 0x1400 is offset 20 in network order. With the flags 0x0009, address and clock offset are
    // read while the SDP id stays 0.
    ASSERT_EQ (arcp_aes67_flow_info_read (&message, 0x1400, &info), 1);
    EXPECT_EQ (info.rtp_address[0], 10);
    EXPECT_EQ (info.rtp_address[3], 5);
    EXPECT_EQ (info.media_clock_offset, 0x1234u);
    EXPECT_EQ (info.sdp_id_high, 0u);
    EXPECT_EQ (info.sdp_id_low, 0u);
}

TEST (DanteArc, ReceiveFlowFormsAndInvalidChannelMaps)
{
    // Receive flow reply: one record offset at 12 (entries end at 14); record at 16 in the 2.8.0
    // form with its first channel map at 60.
    std::vector<uint8_t> m (72, 0);
    put16 (m, 0, 0x2809);
    put16 (m, 2, 72);
    m[11] = 1;
    put16 (m, 12, 16);
    put16 (m, 16 + 2, 0x4000);
    put16 (m, 16 + 38, 60);
    put16 (m, 60, 1);
    put16 (m, 62, 2);
    m[66] = 1; m[67] = 2;
    const dgcp_msg good = received (m);
    arcp_rx_flow flow {};
    ASSERT_EQ (arcp_rx_bundles_get_at_index (&good, 0, &flow), ARCP_RX_FLOW_280);
    EXPECT_EQ (arcp_280_rx_bundle_check_channel_maps (flow.record, &good), AUD_SUCCESS);
    // Just the value at 62 changes, from 2 to 3: the record is still recognised as the same form,
    // and it is the map check that refuses it.
    put16 (m, 62, 3);
    const dgcp_msg odd = received (m);
    // Read again, so that flow.record belongs to the message it is checked against.
    ASSERT_EQ (arcp_rx_bundles_get_at_index (&odd, 0, &flow), ARCP_RX_FLOW_280);
    EXPECT_EQ (arcp_280_rx_bundle_check_channel_maps (flow.record, &odd), AUD_ERR_INVALIDDATA);
}

TEST (DanteArc, EveryTruncatedReplyReadsNothingPastItsEnd)
{
    // A names reply with a name record and a version record; cut at every length.
    std::vector<uint8_t> m (64, 0);
    put16 (m, 0, 0x2809);
    put16 (m, 2, 64);
    // The words at 10 and 12 both lead to the record at 20, whose word at 22 points to the text at
    // 52. The word at 14 leads to the record at 36, with the version at 44.
    put16 (m, 10, 20);
    put16 (m, 12, 20);
    put16 (m, 14, 36);
    put16 (m, 22, 52);
    m[40] = 4; m[41] = 2; m[42] = 1;
    put16 (m, 44, 0x2809);
    std::memcpy (m.data() + 52, "Console-1", 10);
    const dgcp_msg whole = received (m);
    arcp_names names {};
    ASSERT_EQ (arcp_names_read (&whole, &names), AUD_SUCCESS);
    EXPECT_STREQ (names.device_name, "Console-1");
    EXPECT_STREQ (names.advertised_name, "Console-1");
    EXPECT_EQ (names.arc_version, 0x2809);

    for (uint16_t size = 0; size < 64; ++size)
    {
        std::vector<uint8_t> cut (m.begin(), m.begin() + size);
        // Refilled with zeros to full length, so a reader that went past the stated size would
        // meet a terminator and wrongly succeed.
        cut.resize (64, 0);
        put16 (cut, 2, size);
        dgcp_msg message = received (cut);
        EXPECT_EQ (dgcp_msg_validate_received (&message, size), size >= 10 ? AUD_SUCCESS : AUD_ERR_INVALIDDATA);

        if (size >= 10)
        {
            // The text starts at 52 and takes 9 characters and a terminator, so 62 bytes are the
            // least that hold it; at 61 the terminator is cut off.
            EXPECT_EQ (arcp_names_read (&message, &names), size >= 62 ? AUD_SUCCESS : AUD_ERR_INVALIDDATA) << size;
        }
    }
}
