/*
 * Holds the packet reader and writer to exact bytes, written out in full or built by the helpers
 * at the top. Offsets inside a message count from the message's first byte, and routedPacket puts
 * the first message at byte 24, so a field at offset n is changed at packet[24 + n]. Write tests
 * compare the buffer with expected bytes. Read tests set up a read info over a vector and decode
 * it; several then alter a byte, set up again and expect a refusal or another value.
 */
#include "dante/lib_ddp/ddp_domain.h"
#include "dante/support/DanteTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Takes ints so that shifted values, characters and plain numbers mix in one list without
    // casts; each is cut to its low 8 bits.
    std::vector<uint8_t> bytes (std::initializer_list<int> values)
    {
        std::vector<uint8_t> out;

        for (int v : values)
            out.push_back ((uint8_t) v);

        return out;
    }

    void append (std::vector<uint8_t>& to, const std::vector<uint8_t>& more) { to.insert (to.end(), more.begin(), more.end()); }

    /** A packet: 8-byte header with a 16-byte extension area holding destination and source, then
        the messages given. */
    std::vector<uint8_t> routedPacket (uint8_t direction, uint32_t destNode, uint16_t destComponent, uint32_t sourceNode, uint16_t sourceComponent,
                                       const std::vector<uint8_t>& messages)
    {
        auto packet = bytes ({ 0x00, 0x18, 0x00, 0x01, 0x10, 0x00, direction, 0x08 });
        // A routing extension is 8 bytes: length 8, type, node in four bytes and component in two,
        // high byte first. Node 7 with component 3 gives 08 40 00 00 00 07 00 03.
        append (packet, bytes ({ 0x08, 0x40, (int) (destNode >> 24), (int) (destNode >> 16) & 0xFF, (int) (destNode >> 8) & 0xFF, (int) destNode & 0xFF,
                                 destComponent >> 8, destComponent & 0xFF }));
        append (packet, bytes ({ 0x08, 0x41, (int) (sourceNode >> 24), (int) (sourceNode >> 16) & 0xFF, (int) (sourceNode >> 8) & 0xFF, (int) sourceNode & 0xFF,
                                 sourceComponent >> 8, sourceComponent & 0xFF }));
        append (packet, messages);
        return packet;
    }

    /** A request message of the opcode with the payload bytes and heap bytes given. */
    std::vector<uint8_t> message (uint16_t opcode, uint16_t requestId, uint16_t status, const std::vector<uint8_t>& payload, const std::vector<uint8_t>& heap = {})
    {
        // A 12-byte head, the payload rounded up to a multiple of 4, then the heap. A payload of 5
        // takes 8 bytes while its size field still says 5, and a heap of 4 makes the size 12 + 8 +
        // 4 = 24. The heap is not padded, so its length must be a multiple of 4 for the message to
        // be well formed.
        const size_t size = 12 + ((payload.size() + 3) & ~3u) + heap.size();
        auto out = bytes ({ (int) (size >> 8), (int) size & 0xFF, opcode >> 8, opcode & 0xFF, 0, 4, (int) payload.size() >> 8, (int) payload.size() & 0xFF,
                            requestId >> 8, requestId & 0xFF, status >> 8, status & 0xFF });
        append (out, payload);
        out.resize (12 + ((payload.size() + 3) & ~3u), 0);
        append (out, heap);
        return out;
    }
}

TEST (DanteDdpPacket, WrittenRequestMatchesItsLayout)
{
    uint8_t buffer[64];
    ddp_packet_write_info packet {};
    ASSERT_EQ (ddp_packet_init_write_with_extension (&packet, buffer, sizeof (buffer), 0), AUD_SUCCESS);
    ddp_message_write_info written {};
    ASSERT_EQ (ddp_packet_allocate_request_head (&packet, &written, 0x200A, 0x0102), AUD_SUCCESS);
    // Five bytes are asked for and eight are taken, up to the next multiple of 4. The fill below
    // covers all eight, so the padding has known content too.
    ASSERT_EQ (ddp_message_allocate_payload (&written, 5), AUD_SUCCESS);
    std::memset (written.payload, 0xAB, 8);
    const auto expected = bytes ({ 0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x02, 0x00,   // header: request, no extensions
                                   0x00, 0x14, 0x20, 0x0A, 0x00, 0x04, 0x00, 0x05,   // size 20, payload size 5 (grown by 8)
                                   0x01, 0x02, 0x00, 0x00,                           // request id, status
                                   0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB });
    EXPECT_EQ (std::vector<uint8_t> (buffer, buffer + packet.length), expected);

    ddp_message_write_info second {};
    // A packet carries one direction: after a request, another request is taken and a response is
    // refused.
    EXPECT_EQ (ddp_packet_allocate_request_head (&packet, &second, 0x200A, 3), AUD_SUCCESS);
    EXPECT_EQ (ddp_packet_allocate_response_head (&packet, &second, 0x200A, 3), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (ddp_packet_init_write (&packet, buffer, 7), AUD_ERR_NOMEMORY);
}

TEST (DanteDdpPacket, MessageReadingRefusesBadShapes)
{
    struct Case { const char* what; std::vector<uint8_t> message; aud_error_t expected; };
    // In the last row, sub-head 4 and payload 4 need 12 + 4 = 16 bytes against a size of 12. A
    // sub-head size of 2 is refused for opcode 0x2002 but accepted for 0x8005, the one row that
    // succeeds.
    const Case cases[] = {
        { "size not a multiple of 4", bytes ({ 0x00, 0x0A, 0x20, 0x02, 0, 0, 0, 0, 0, 0, 0, 0 }), AUD_ERR_INVALIDDATA },
        { "size below the head", bytes ({ 0x00, 0x04, 0x20, 0x02, 0, 0, 0, 0 }), AUD_ERR_INVALIDDATA },
        { "size beyond the packet", bytes ({ 0x00, 0x20, 0x20, 0x02, 0, 4, 0, 0, 0, 0, 0, 0 }), AUD_ERR_INVALIDDATA },
        { "odd sub-head size", bytes ({ 0x00, 0x0C, 0x20, 0x02, 0, 2, 0, 0, 0, 0, 0, 0 }), AUD_ERR_INVALIDDATA },
        { "odd sub-head of 0x8005", bytes ({ 0x00, 0x0C, 0x80, 0x05, 0, 2, 0, 0, 0, 0, 0, 0 }), AUD_SUCCESS },
        { "parts beyond the size", bytes ({ 0x00, 0x0C, 0x20, 0x02, 0, 4, 0, 4, 0, 0, 0, 0 }), AUD_ERR_INVALIDDATA },
    };

    for (const auto& c : cases)
    {
        auto packet = bytes ({ 0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x02, 0x00 });
        append (packet, c.message);
        ddp_packet_read_info read {};
        // Setting up succeeds even over a bad message; the refusal has to come from
        // ddp_packet_read_message, which is given 8 as the place of the first message.
        ASSERT_EQ (ddp_packet_init_read (&read, packet.data(), (uint16_t) packet.size()), AUD_SUCCESS);
        ddp_message_read_info info {};
        EXPECT_EQ (ddp_packet_read_message (&read, &info, 8), c.expected) << c.what;
    }

    const auto headerOnly = bytes ({ 0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x02, 0x00 });
    ddp_packet_read_info read {};
    ASSERT_EQ (ddp_packet_init_read (&read, headerOnly.data(), 8), AUD_SUCCESS);
    uint16_t next = 0;
    EXPECT_EQ (ddp_packet_next_message_offset (&read, &next, 0), AUD_ERR_NOTFOUND);

    auto version2 = bytes ({ 0x00, 0x08, 0x00, 0x02, 0x10, 0x00, 0x02, 0x00 });
    append (version2, message (0x2002, 1, 0, {}));
    ddp_message_read_info info {};
    ASSERT_EQ (ddp_packet_init_read (&read, version2.data(), (uint16_t) version2.size()), AUD_SUCCESS);
    // The header says version 2. ddp_packet_init_read lets it pass; the refusal comes when a
    // message is looked for, and the combined call below gives it as well.
    EXPECT_EQ (ddp_packet_next_message_offset (&read, &next, 0), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (ddp_packet_init_read_first_message (&read, &info, version2.data(), (uint16_t) version2.size()), AUD_ERR_INVALIDDATA);

    auto single = bytes ({ 0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x02, 0x00 });
    append (single, message (0x2002, 1, 0, {}));
    ASSERT_EQ (ddp_packet_init_read (&read, single.data(), (uint16_t) single.size()), AUD_SUCCESS);
    ASSERT_EQ (ddp_packet_next_message_offset (&read, &next, 0), AUD_SUCCESS);
    EXPECT_EQ (next, 8);
    // Offset 0 asked for the first message; asking from the last one gives NOTFOUND, the normal
    // end of a walk, as opposed to the INVALIDDATA of a bad packet.
    EXPECT_EQ (ddp_packet_next_message_offset (&read, &next, next), AUD_ERR_NOTFOUND);
}

TEST (DanteDdpPacket, HeapReferencesStayInsideTheMessage)
{
    // Payload of 4 bytes; heap text "ab" whose NUL is the message's last byte.
    auto packet = bytes ({ 0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x02, 0x00 });
    append (packet, message (0x2002, 1, 0, bytes ({ 0, 16, 0, 0 }), bytes ({ 'x', 'a', 'b', 0 })));
    ddp_packet_read_info read {};
    ddp_message_read_info info {};
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, packet.data(), (uint16_t) packet.size()), AUD_SUCCESS);
    // The heap begins at 12 + 4 = 16 with 'x', so 17 is 'a' and the NUL sits at 19 in a 20-byte
    // message. Four bytes from 16 end exactly at 20 and resolve; five would pass the end.
    EXPECT_STREQ (ddp_heap_read_string (&info, 17), "ab");
    EXPECT_EQ (ddp_heap_resolve_sized (&info, 16, 4), info.start + 16);
    EXPECT_EQ (ddp_heap_resolve_sized (&info, 16, 5), nullptr);
    EXPECT_EQ (ddp_heap_resolve_sized (&info, 8, 2), nullptr);  // before the payload

    packet.back() = 'c';  // the NUL would now lie past the end
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, packet.data(), (uint16_t) packet.size()), AUD_SUCCESS);
    EXPECT_EQ (ddp_heap_read_string (&info, 17), nullptr);

    auto bare = bytes ({ 0x00, 0x08, 0x00, 0x01, 0x10, 0x00, 0x02, 0x00 });
    append (bare, message (0x2002, 1, 0, {}, bytes ({ 1, 2, 3, 4 })));
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, bare.data(), (uint16_t) bare.size()), AUD_SUCCESS);
    EXPECT_EQ (ddp_heap_resolve_sized (&info, 12, 1), nullptr);  // no payload: nothing resolves
}

TEST (DanteDdpPacket, HeaderExtensionsFitTheirAreaAndWalkSafely)
{
    uint8_t buffer[64];
    ddp_packet_write_info packet {};
    ASSERT_EQ (ddp_packet_init_write_with_extension (&packet, buffer, sizeof (buffer), 16), AUD_SUCCESS);
    uint8_t* extension = nullptr;
    // Two extensions of 8 bytes fill the 16 reserved. The third finds no room and leaves the first
    // two intact, as the walk below shows.
    EXPECT_EQ (ddp_packet_insert_hdr_extension (buffer, 0x50, 8, &extension), AUD_SUCCESS);
    EXPECT_EQ (ddp_packet_insert_hdr_extension (buffer, 0x51, 8, &extension), AUD_SUCCESS);
    EXPECT_EQ (ddp_packet_insert_hdr_extension (buffer, 0x52, 8, &extension), AUD_ERR_NOMEMORY);

    ddp_packet_read_info read {};
    ddp_packet_init_read_from_write (&read, &packet);
    ddp_header_extension_read_info walk {};
    walk.packet = &read;
    // Naming the packet is not enough: a walk has to begin with the read_first call before
    // read_next can be used.
    EXPECT_EQ (ddp_packet_header_extension_read_next (&walk), AUD_ERR_INVALIDSTATE);
    ASSERT_EQ (ddp_packet_header_extension_read_first (&read, &walk), AUD_SUCCESS);
    EXPECT_EQ (walk.type, 0x50);
    ASSERT_EQ (ddp_packet_header_extension_read_next (&walk), AUD_SUCCESS);
    EXPECT_EQ (walk.type, 0x51);
    EXPECT_EQ (ddp_packet_header_extension_read_next (&walk), AUD_ERR_NOTFOUND);

    // A length byte of 1 to 3 rounds down to nothing; the walk ends instead of standing still.
    for (uint8_t length : { 1, 2, 3 })
    {
        // Byte 8 is the length of the first extension. The read info looks at buffer itself, so
        // the change shows without setting it up again.
        buffer[8] = length;
        EXPECT_EQ (ddp_packet_header_extension_read_first (&read, &walk), AUD_ERR_INVALIDDATA) << (int) length;
        ddp_domain_routing_extensions found {};
        EXPECT_EQ (ddp_domain_packet_get_routing_extensions (&read, &found), AUD_ERR_INVALIDDATA);
    }
}

TEST (DanteDdpDomain, DeviceLookupQueryGoldenBytes)
{
    uint8_t buffer[128];
    ddp_packet_write_info packet {};
    ddp_packet_init_write (&packet, buffer, sizeof (buffer));
    ddp_message_write_info written {};
    ASSERT_EQ (ddp_packet_allocate_request_head (&packet, &written, DDP_OP_DEVICE_LOOKUP_REGISTER, 0x0102), AUD_SUCCESS);
    ddp_domain_device_lookup_query query {};
    std::memset (query.domain.data, 0x11, 16);
    query.lookup_id = 0x00050007;
    query.flags = DDP_DEVICE_LOOKUP_FLAG_NAME | DDP_DEVICE_LOOKUP_FLAG_ID64 | DDP_DEVICE_LOOKUP_FLAG_OPTIONS;
    query.options = 0x002A;
    std::strcpy (query.name, "Amp");
    // Copied with memcpy because the first byte is 0, where a string copy would stop.
    std::memcpy (query.id64_filter.data, "\x00\x1d\xc1\xff\xfe\x12\x34\x56", 8);
    ASSERT_EQ (ddp_domain_device_lookup_query_register_payload_write (&written, &query), AUD_SUCCESS);

    // Size 0x38 = 56: head 12, payload 0x20 = 32, name with its NUL 4, filter 8. The payload ends
    // at 12 + 32 = 44, so the name is at 0x2C and the filter right after it at 0x30. The 7 is the
    // three flags set above.
    auto expected = bytes ({ 0x00, 0x38, 0x20, 0x09, 0x00, 0x04, 0x00, 0x20, 0x01, 0x02, 0x00, 0x00 });
    append (expected, std::vector<uint8_t> (16, 0x11));
    append (expected, bytes ({ 0x00, 0x05, 0x00, 0x07, 0x00, 0x00, 0x00, 0x07, 0x00, 0x2C, 0x00, 0x30, 0x00, 0x00, 0x00, 0x2A }));
    append (expected, bytes ({ 'A', 'm', 'p', 0, 0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, 0x56 }));
    EXPECT_EQ (std::vector<uint8_t> (buffer + 8, buffer + packet.length), expected);

    // Thirty-two characters with no NUL among them are refused. The packet and head are begun
    // afresh, so the name is what differs from the query accepted above.
    std::memset (query.name, 'n', 32);
    ddp_packet_init_write (&packet, buffer, sizeof (buffer));
    ddp_packet_allocate_request_head (&packet, &written, DDP_OP_DEVICE_LOOKUP_REGISTER, 1);
    EXPECT_EQ (ddp_domain_device_lookup_query_register_payload_write (&written, &query), AUD_ERR_INVALIDDATA);
}

TEST (DanteDdpDomain, DeviceRecordKeepsTheFirstServiceOfEachKind)
{
    // The whole message by absolute offsets: head, a 24-byte update head, then the heap.
    std::vector<uint8_t> m (136, 0);
    auto put16 = [&m] (size_t at, uint16_t v) { m[at] = (uint8_t) (v >> 8); m[at + 1] = (uint8_t) v; };
    auto putText = [&m] (size_t at, const char* text) { std::memcpy (m.data() + at, text, std::strlen (text) + 1); };
    // Message size 136, sub-head 4, payload 24, request id 4. The heap therefore starts at 12 + 24
    // = 36, where the device record goes.
    put16 (0, 136); put16 (2, DDP_OP_DEVICE_LOOKUP_UPDATE); put16 (4, 4); put16 (6, 24); put16 (8, 4);
    std::memset (m.data() + 12, 0xFF, 16);
    put16 (30, 9); put16 (32, 0x0003); put16 (34, 36);          // lookup 9; ends, device record at 36
    put16 (36, 132); put16 (38, 0x0003); put16 (40, 44); put16 (42, 64);
    // Kind 5 is reported as 255 below, while the 2 tried later is passed on as it is.
    m[45] = 0x30; m[55] = 0x05; m[59] = 7;                      // info: kind 5, value C 7
    // Three service entries: the first two point at the same service at 76, the third at another
    // at 88. The repeat changes nothing: one ARC service is found and its port stays 0x1122.
    put16 (64, 3); put16 (68, 76); put16 (70, 76); put16 (72, 88);
    put16 (76, 0x0005); put16 (78, 100); put16 (84, 0x1122);    // ARC, port 0x1122
    put16 (88, 0x0005); put16 (90, 120); put16 (96, 0x3344);    // another type
    // The texts must not overlap: with their NULs, the first takes 100 to 118, the second 120 to
    // 131 and the name 132 to 135, the last bytes of the message.
    putText (100, "_netaudio-arc._udp");
    putText (120, "_other._tcp");
    putText (132, "Dev");

    auto packet = routedPacket (2, 0, 5, DDP_NODE_DOMAIN_MANAGER, 0, m);
    ddp_packet_read_info read {};
    ddp_message_read_info info {};
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, packet.data(), (uint16_t) packet.size()), AUD_SUCCESS);
    ddp_domain_device_lookup_update update {};
    ASSERT_EQ (ddp_domain_device_lookup_update_payload_read (&info, &update), AUD_SUCCESS);
    EXPECT_EQ (update.lookup_id, 9u);
    EXPECT_EQ (update.ends, 1u);
    EXPECT_EQ (update.has_record, 1u);
    EXPECT_STREQ (update.record.name, "Dev");
    EXPECT_EQ (update.record.kind, 255u);
    EXPECT_EQ (update.record.value_c, 7u);
    EXPECT_EQ (update.record.services_found, DDP_DOMAIN_SERVICE_ARC);
    EXPECT_EQ (update.record.arc.port, 0x1122);

    packet[24 + 55] = 0x12;  // kind keeps its low 4 bits
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, packet.data(), (uint16_t) packet.size()), AUD_SUCCESS);
    ASSERT_EQ (ddp_domain_device_lookup_update_payload_read (&info, &update), AUD_SUCCESS);
    EXPECT_EQ (update.record.kind, 2u);

    // Turns the first service offset from 0x004C into 0x024C, which is 588 and far past the 136
    // bytes. One bad offset fails the whole update; the entry is not just skipped.
    packet[24 + 68] = 0x02;  // a service offset past the message
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, packet.data(), (uint16_t) packet.size()), AUD_SUCCESS);
    EXPECT_EQ (ddp_domain_device_lookup_update_payload_read (&info, &update), AUD_ERR_INVALIDDATA);

    auto shortHead = routedPacket (2, 0, 5, DDP_NODE_DOMAIN_MANAGER, 0, message (DDP_OP_DEVICE_LOOKUP_UPDATE, 4, 0, std::vector<uint8_t> (20, 0)));
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, shortHead.data(), (uint16_t) shortHead.size()), AUD_SUCCESS);
    EXPECT_EQ (ddp_domain_device_lookup_update_payload_read (&info, &update), AUD_ERR_INVALIDDATA);
}

TEST (DanteDdpDomain, DomainListItemsAndRange)
{
    // List head: items present, range 1..0xFFFE; item array at 20 with one item at 24.
    auto payload = bytes ({ 0x00, 0x01, 0x00, 20, 0x00, 0x01, 0xFF, 0xFE });
    // The heap starts at 12 + 8 = 20 with the array: count 1, then at 24 the item offset 28, which
    // is where the 56 item bytes begin after these 8.
    auto heap = bytes ({ 0x00, 0x01, 0x00, 0x00, 0x00, 28, 0, 0 });
    std::vector<uint8_t> item (56, 0);
    item[0] = 0x04; item[1] = 0x0D;  // uuid, id16, access policy, policy flags
    std::memset (item.data() + 2, 0x42, 16);
    item[21] = 7;
    item[23] = 3;
    item[53] = 0x03;
    append (heap, item);
    auto packet = routedPacket (2, 0, 5, DDP_NODE_DOMAIN_MANAGER, 0, message (0x2020, 0, 0, payload, heap));
    ddp_packet_read_info read {};
    ddp_message_read_info info {};
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, packet.data(), (uint16_t) packet.size()), AUD_SUCCESS);
    ddp_domain_list_msg list {};
    ddp_domain_list_msg__read (&info, &list);
    EXPECT_EQ (list.range_last, 0xFFFEu);
    ASSERT_EQ (ddp_domain_list_msg__item_count (&list), 1);
    ddp_domain_list_item read_item {};
    ASSERT_EQ (ddp_domain_list_item__read (&info, ddp_domain_list_msg__item_offset (&list, 0), &read_item), AUD_SUCCESS);
    EXPECT_EQ (read_item.id16, 7);
    EXPECT_EQ (read_item.access_policy, 3u);
    EXPECT_EQ (read_item.policy_bits, 3u);
    EXPECT_EQ (read_item.uuid.data[0], 0x42);

    // An item count whose array would pass 64 KiB does not wrap around into a small one.
    auto huge = packet;
    // Offset 20 is the item count, now 0xFFFF. At two bytes an entry plus the 4 before them that
    // makes 131074 bytes, which would shrink to 2 if kept in 16 bits.
    huge[24 + 20] = 0xFF;
    huge[24 + 21] = 0xFF;
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, huge.data(), (uint16_t) huge.size()), AUD_SUCCESS);
    ddp_domain_list_msg hugeList {};
    ddp_domain_list_msg__read (&info, &hugeList);
    EXPECT_EQ (ddp_domain_list_msg__item_count (&hugeList), 0);

    // Offset 12 + 8 + 8 = 28 is the item's first byte, so this clears 0x0400 in its flag word. The
    // policy bits then read as 4, although the stored 3 is still in the item.
    packet[24 + 12 + 8 + 8] &= ~0x04;  // no policy flags: bit 2
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, packet.data(), (uint16_t) packet.size()), AUD_SUCCESS);
    ASSERT_EQ (ddp_domain_list_item__read (&info, ddp_domain_list_msg__item_offset (&list, 0), &read_item), AUD_SUCCESS);
    EXPECT_EQ (read_item.policy_bits, 4u);
}

TEST (DanteDdpDomain, RoutingOfInboundPacketsAndResponses)
{
    struct Case { const char* what; uint32_t node; uint16_t component; aud_error_t expected; };
    const Case cases[] = {
        { "component 0xFFFF", 5, 0xFFFF, AUD_ERR_INVALIDDATA },
        { "node 0", 0, 3, AUD_ERR_INVALIDDATA },
        { "valid", 5, 3, AUD_SUCCESS },
    };

    for (const auto& c : cases)
    {
        auto packet = routedPacket (2, c.node, c.component, DDP_NODE_DOMAIN_MANAGER, 0, message (0x2002, 1, 0, {}));
        ddp_packet_read_info read {};
        ASSERT_EQ (ddp_packet_init_read (&read, packet.data(), (uint16_t) packet.size()), AUD_SUCCESS);
        dpp_domain_packet_read_routing_headers headers {};
        EXPECT_EQ (rodede_ddp_route_inbound_packet (&read, 0, 1, 1, &headers), c.expected) << c.what;
    }

    // The request goes from node 7, component 3 to node 9, component 2. The response swaps the two
    // addresses and has 3 in byte 6, where the request has 2.
    auto request = routedPacket (2, 9, 2, 7, 3, message (0x2003, 1, 0, {}));
    ddp_packet_read_info read {};
    ASSERT_EQ (ddp_packet_init_read (&read, request.data(), (uint16_t) request.size()), AUD_SUCCESS);
    ddp_domain_routing_extensions extensions {};
    ASSERT_EQ (ddp_domain_packet_get_routing_extensions (&read, &extensions), AUD_SUCCESS);
    uint8_t buffer[64];
    ddp_packet_write_info response {};
    ASSERT_EQ (ddp_domain_packet_header_init_response (&response, buffer, sizeof (buffer), 0, &extensions), AUD_SUCCESS);
    const auto expected = bytes ({ 0x00, 0x18, 0x00, 0x01, 0x10, 0x00, 0x03, 0x08, 0x08, 0x40, 0, 0, 0, 7, 0, 3, 0x08, 0x41, 0, 0, 0, 9, 0, 2 });
    EXPECT_EQ (std::vector<uint8_t> (buffer, buffer + response.length), expected);
}

TEST (DanteDdpDomain, ArcResponsesAndMonitoringOpcodes)
{
    auto refused = routedPacket (3, 5, 3, 9, 2, message (DDP_OP_ARCP, 4, 2, {}));
    ddp_packet_read_info read {};
    ddp_message_read_info info {};
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, refused.data(), (uint16_t) refused.size()), AUD_SUCCESS);
    // length and response start with values that cannot be right, so the checks below show that an
    // answer without a payload resets them. The pointer 1 is not followed.
    uint16_t status = 0, requestId = 0, length = 9;
    const uint8_t* response = reinterpret_cast<const uint8_t*> (1);
    // The call succeeds although the answer is a refusal: the status is handed out for the caller
    // to judge, apart from the return value.
    EXPECT_EQ (ddp_domain_read_arcp_response (&info, &status, &requestId, &response, &length), AUD_SUCCESS);
    EXPECT_EQ (status, 2);
    EXPECT_EQ (requestId, 4);
    EXPECT_EQ (response, nullptr);
    EXPECT_EQ (length, 0);

    // The payload gives length 4 and offset 16, which is 12 + 4, the start of the heap with the
    // four response bytes.
    auto answered = routedPacket (3, 5, 3, 9, 2, message (DDP_OP_ARCP, 4, 0, bytes ({ 0x00, 0x04, 0x00, 16 }), bytes ({ 0x28, 0x09, 0x00, 0x0A })));
    ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, answered.data(), (uint16_t) answered.size()), AUD_SUCCESS);
    ASSERT_EQ (ddp_domain_read_arcp_response (&info, &status, &requestId, &response, &length), AUD_SUCCESS);
    EXPECT_EQ (length, 4);
    EXPECT_EQ (response[0], 0x28);

    for (uint16_t opcode : { (uint16_t) 0x2007, (uint16_t) DDP_OP_CONMON_MONITORING })
    {
        auto monitoring = routedPacket (2, 5, 3, 9, 2, message (opcode, 4, 0, bytes ({ 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0 })));
        ASSERT_EQ (ddp_packet_init_read_first_message (&read, &info, monitoring.data(), (uint16_t) monitoring.size()), AUD_SUCCESS);
        ddp_domain_conmon_monitoring record {};
        // The payload is the same for both opcodes, so the opcode alone decides, and the request
        // and event readers agree on it.
        EXPECT_EQ (ddp_domain_read_conmon_monitoring_request (&info, &requestId, &record), opcode == 0x2007 ? AUD_ERR_INVALIDDATA : AUD_SUCCESS);
        EXPECT_EQ (ddp_domain_read_conmon_monitoring_event (&info, &requestId, &record), opcode == 0x2007 ? AUD_ERR_INVALIDDATA : AUD_SUCCESS);
    }
}

TEST (DanteDdpDomain, EveryTruncationOfAValidPacketIsRefusedWithoutReadingPastIt)
{
    auto payload = std::vector<uint8_t> (16, 0xFF);
    // Lookup 9, flags 2 for a record, and the record at 12 + 24 = 36. Its name offset 0x2C = 44
    // leads to the text just after the 8-byte record, so the message is 48 bytes and the packet
    // 72.
    append (payload, bytes ({ 0, 0, 0, 9, 0x00, 0x02, 0x00, 36 }));
    auto heap = bytes ({ 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'D', 'e', 'v', 0 });
    const auto packet = routedPacket (2, 5, 3, DDP_NODE_DOMAIN_MANAGER, 0, message (DDP_OP_DEVICE_LOOKUP_UPDATE, 4, 0, payload, heap));

    for (size_t cut = 1; cut < packet.size(); ++cut)
    {
        // Each prefix on a heap block of its own size, so a read past it is seen.
        std::vector<uint8_t> prefix (packet.begin(), packet.begin() + (long) cut);
        ddp_packet_read_info read {};
        ddp_message_read_info info {};
        const aud_error_t first = ddp_packet_init_read_first_message (&read, &info, prefix.data(), (uint16_t) prefix.size());

        // Either stage may refuse a prefix; what must not happen is that both accept it.
        if (first == AUD_SUCCESS)
        {
            ddp_domain_device_lookup_update update {};
            EXPECT_NE (ddp_domain_device_lookup_update_payload_read (&info, &update), AUD_SUCCESS) << cut;
        }

        dpp_domain_packet_read_routing_headers headers {};

        // The routing result is not checked, because from 24 bytes on the routing part is complete
        // and may be accepted. The call is made for the reads it does on a short packet.
        if (ddp_packet_init_read (&read, prefix.data(), (uint16_t) prefix.size()) == AUD_SUCCESS)
            rodede_ddp_route_inbound_packet (&read, 0, 1, 1, &headers);
    }
}
