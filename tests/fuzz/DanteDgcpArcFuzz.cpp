// Feeds arbitrary bytes to the routing reply readers as a received datagram: every reader must
// stay inside the message (and the datagram) and end.

#include "dante/libs/lib_arcp/arcp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
    // Walks a text to its terminator, so one that starts outside the message or does not end
    // inside it shows as a read past the block. Null stands for a text the message does not have
    // and is accepted.
    void touch (const char* text)
    {
        if (text != nullptr)
            (void) std::strlen (text);
    }
}

// Once the message is validated, every reader is called on it without asking whether the reply is
// of its kind, so one input reaches them all. Each must therefore answer with null or a failure
// for tables the message lacks.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > DGCP_DEFAULT_CAPACITY)
        return 0;

    // The received bytes on a heap block of exactly their size, so a read past them is seen.
    auto* message = static_cast<dgcp_msg*> (std::malloc (size > 0 ? size : 1));
    // Only size bytes of the structure exist, so a field beyond them must not be touched even
    // though the type declares it. An empty input still gets a block of one byte, because malloc
    // (0) may return null.
    std::memcpy (message->bytes, data, size);

    // The readers below get the message without its size, so they depend on this check having held
    // the message's own length against what arrived.
    if (dgcp_msg_validate_received (message, size) != AUD_SUCCESS)
    {
        std::free (message);
        return 0;
    }

    arcp_names names {};
    arcp_names_read (message, &names);
    touch (arcp_names_legacy_device_name (message));
    arcp_node_query_flags (message);
    arcp_node_query_status (message);
    arcp_node_query_max_display_group_id (message);
    const uint8_t* next = nullptr;
    arcp_resource_counts counts[2] {};

    // The reader has to set next on each call, to null after the last segment. If it left next
    // alone at the second segment, next would still point to that segment and the loop would never
    // end.
    for (const uint8_t* segment = arcp_node_query_media_resources (message); segment != nullptr; segment = next)
        arcp_resource_counts_read (segment, &next, &counts[0], &counts[1]);

    uint32_t value = 0;

    for (uint16_t key : k_arcp_properties_query_keys)
        arcp_property_read_u32 (message, key, &value);

    touch (arcp_property_read_string (message, 0x8021));

    // Indices 0 to 7 are asked of each table whatever it holds: one with three entries is also
    // asked for 3 to 7 and must answer null.
    for (unsigned i = 0; i < 8; ++i)
    {
        if (const uint8_t* entry = arcp_204_tx_channels_at_index (message, i))
        {
            // A channel entry may come without a format, so this pointer needs its own check. The
            // number of encodings is then taken from the format itself, with no cap here.
            if (const uint8_t* format = arcp_204_tx_channel_format (entry, message))
            {
                arcp_channel_format_pcm_map (format);
                arcp_channel_format_native_encoding (format);

                for (unsigned e = 0; e < arcp_channel_format_encoding_count (format); ++e)
                    arcp_channel_format_encoding_at_index (format, e);
            }

            touch (arcp_204_tx_channel_label (entry, message));
        }

        if (const uint8_t* alias = arcp_tx_aliases_at_index (message, i))
            touch (arcp_tx_alias_label (alias, message));

        if (const uint8_t* record = arcp_204_tx_flow_at_index (message, i))
        {
            arcp_204_tx_bundle_addr (record, message, 0);
            arcp_204_tx_bundle_slot (record, message, 0);
            arcp_aes67_info info {};
            // The status goes on unchecked, so the AES67 reader has to accept whatever the lookup
            // returns, for a flow without a status too.
            arcp_tx_bundle_status_aes67 (arcp_tx_bundle_status (record, message), message, &info);
        }

        // Fresh for each index: the second branch tests the form stored in flow rather than the
        // returned one, and a form left from an earlier entry would send the wrong record to the
        // 280 readers.
        arcp_rx_flow flow {};

        if (arcp_rx_bundles_get_at_index (message, i, &flow) == ARCP_RX_FLOW_204)
        {
            arcp_204_rx_bundle_addr (flow.record, message, 0);
            arcp_204_rx_bundle_chan_map (flow.record, message, 0);
            arcp_aes67_info info {};
            arcp_rx_bundle_status_aes67 (arcp_rx_bundle_status (flow.record, message), message, &info);
        }
        else if (flow.form == ARCP_RX_FLOW_280)
        {
            arcp_280_rx_bundle_addr (flow.record, message, 1);
            arcp_aes67_info info {};
            arcp_280_rx_bundle_aes67 (flow.record, message, &info);
            arcp_280_rx_bundle_check_channel_maps (flow.record, message);
        }

        if (const uint8_t* element = arcp_resource_at_index (message, i))
        {
            arcp_resource_element resource {};
            // The result is not checked. If the element is refused and resource left untouched,
            // format_offset is still 0 and both format readers below start there. They share the
            // offset, so the same bytes are read as a video and as an ancillary format.
            arcp_resource_element_read (element, message, &resource);
            dante_video_format video {};
            arcp_get_video_format (message, resource.format_offset, &video);
            dante_ancillary_format ancillary {};
            arcp_get_ancil_format (message, resource.format_offset, &ancillary);
            arcp_media_flow_segments tx {}, rx {};

            // Segments are used only after a success, as their pointers are not filled in
            // otherwise. The same element is tried as a transmit and as a receive flow.
            if (arcp_util_get_tx_media_flow_segments (element, &tx) == AUD_SUCCESS)
            {
                arcp_util_tx_media_flow__fpp (&tx);
                arcp_aes67_info info {};
                arcp_util_tx_media_flow__aes67 (&tx, message, &info);
                arcp_key_group group {};
                arcp_util_tx_media_flow__key_group (&tx, message, &group);
                arcp_addr_data_get_addr (tx.addresses, message, 1);
            }

            if (arcp_util_get_rx_media_flow_segments (element, &rx) == AUD_SUCCESS)
            {
                arcp_key_group group {};
                arcp_util_rx_media_flow__key_group (&rx, message, &group);
            }
        }
    }

    arcp_rx_template_channel channels[4] {};
    // The list points into the channels array and is handed to each record of the second walk
    // below, so a later record meets what earlier ones stored.
    arcp_rx_template_channels list { 0, 4, 0, channels };

    // Null starts the walk and null ends it; in between, the last flow is passed back to find the
    // one after it. The walk ends only if each step moves forward, even for a record that claims
    // no length.
    for (const uint8_t* flow = arcp_rx_template_next_flow (message, nullptr); flow != nullptr; flow = arcp_rx_template_next_flow (message, flow))
    {
        arcp_rx_template_flow_info info {};
        arcp_rx_template_read_flow (message, flow, &info, 2);
    }

    for (const uint8_t* chans = arcp_rx_template_next_chans (message, nullptr); chans != nullptr; chans = arcp_rx_template_next_chans (message, chans))
        arcp_rx_template_read_chans (message, chans, &list);

    uint16_t first = 0, second = 0;
    arcp_rx_port_range_read (message, &first, &second);
    // Freed only after the last reader, because the records and segments found above point into
    // this block.
    std::free (message);
    return 0;
}
