// Feeds arbitrary bytes to the DDP packet and domain message readers as a packet from the
// Domain Manager: each must refuse or read only inside the packet, and every walk must end.

#include "dante/lib_ddp/ddp_domain.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Opens the bytes as one packet, routes it, then walks its messages by offset. Readers of
// different message kinds get every message, so each must refuse a kind that is not its own.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A larger size would be cut by the cast to uint16_t: 0x10001 bytes would be announced as 1.
    if (size > 0xFFFF)
        return 0;

    std::vector<uint8_t> bytes (data, data + size);
    ddp_packet_read_info packet {};

    if (ddp_packet_init_read (&packet, bytes.data(), (uint16_t) size) != AUD_SUCCESS)
        return 0;

    dpp_domain_packet_read_routing_headers headers {};
    rodede_ddp_route_inbound_packet (&packet, 0, 1, 1, &headers);
    // The second call gets the headers as the first one left them.
    rodede_ddp_route_inbound_packet (&packet, 7, 2, 1, &headers);
    uint16_t offset = 0;
    ddp_message_read_info message {};

    // The offset is input and output at once: it starts at 0 and each success moves it to the next
    // message. The guard ends the walk after 4096 steps even if the offset stopped moving on.
    for (unsigned guard = 0; guard < 4096 && ddp_packet_next_message_offset (&packet, &offset, offset) == AUD_SUCCESS; ++guard)
    {
        if (ddp_packet_read_message (&packet, &message, offset) != AUD_SUCCESS)
            break;

        ddp_domain_device_lookup_update device {};
        ddp_domain_device_lookup_update_payload_read (&message, &device);
        ddp_domain_sdp_lookup_update sdp {};
        ddp_domain_sdp_lookup_update_payload_read (&message, &sdp);
        ddp_domain_list_msg list {};
        ddp_domain_list_msg__read (&message, &list);

        // The list read's result is not checked, so after a refusal the count comes from whatever
        // was left in the zeroed list.
        for (uint16_t i = 0; i < ddp_domain_list_msg__item_count (&list); ++i)
        {
            ddp_domain_list_item item {};

            // The name is measured only when the item was read and has one; strlen then runs to
            // its terminator, which has to lie inside the packet.
            if (ddp_domain_list_item__read (&message, ddp_domain_list_msg__item_offset (&list, i), &item) == AUD_SUCCESS && item.name != nullptr)
                (void) std::strlen (item.name);
        }

        uint16_t status = 0, request = 0, length = 0;
        const uint8_t* arc = nullptr;
        ddp_domain_read_arcp_response (&message, &status, &request, &arc, &length);
        ddp_domain_conmon_monitoring monitoring {};
        ddp_domain_read_conmon_monitoring_request (&message, &request, &monitoring);
        ddp_domain_conmon_subscription_status subscription {};
        ddp_domain_read_conmon_subscribe_response (&message, &request, &subscription);
        ddp_domain_read_conmon_subscription_status_request (&message, &request, &subscription);
    }

    return 0;
}
