/*
 * Gives the shared vocabulary for building and parsing DDP packets exchanged with the Domain
 * Manager. Writers take a query or request struct and put it into a ddp_message_write_info;
 * readers take a ddp_message_read_info and fill a record. The lookup and list readers copy short
 * fixed fields but leave longer texts and byte runs as pointers into the message, so the message
 * buffer must outlive those records. Offsets named raw are still in network order and are
 * converted by the function that receives them.
 */
#pragma once

// DDP traffic with the Domain Manager: routing header extensions, the domain packet header, and
// the payloads of lookups, the domain list, ARC requests carried to devices and ConMon.

#include "dante/dante_common/dante_types.h"
#include "dante/lib_ddp/ddp_packet.h"

enum : uint8_t
{
    DDP_EXTENSION_DESTINATION = 0x40,
    DDP_EXTENSION_SOURCE = 0x41,
    DDP_ROUTING_EXTENSION_LENGTH = 8,
};

enum : uint16_t
{
    DDP_OP_CONMON_CONTROL = 0x2002,
    DDP_OP_CONMON_MONITORING = 0x2003,
    DDP_OP_ARCP = 0x2004,
    DDP_OP_DEVICE_LOOKUP_REGISTER = 0x2009,
    DDP_OP_DEVICE_LOOKUP_DEREGISTER = 0x200A,
    DDP_OP_DEVICE_LOOKUP_UPDATE = 0x200B,
    DDP_OP_SDP_LOOKUP_REGISTER = 0x200C,
    DDP_OP_SDP_LOOKUP_DEREGISTER = 0x200D,
    DDP_OP_SDP_LOOKUP_UPDATE = 0x200E,
    DDP_OP_CONMON_REGISTER = 0x2010,
    DDP_OP_CONMON_SUBSCRIBE = 0x2011,
    DDP_OP_CONMON_SET_DOMAIN = 0x2012,
    DDP_OP_CONMON_SUBSCRIPTION_STATUS = 0x2013,
};

/** Node in the low 32 bits, component identifier in bits 32-47. */
typedef uint64_t ddp_domain_routing_address;

enum : uint32_t { DDP_NODE_DOMAIN_MANAGER = 0xFFFFFFFFu };

// The component is widened before the shift, since shifting a 32-bit int by 32 is undefined. Node
// 5 with component 0x0102 gives 0x0000010200000005.
inline ddp_domain_routing_address ddp_domain_routing_address_make (uint32_t node, uint16_t component)
{
    return (uint64_t) node | ((uint64_t) component << 32);
}

// The cast keeps the low 32 bits, so 0x0000010200000005 gives node 5.
inline uint32_t ddp_domain_routing_address_node (ddp_domain_routing_address address) { return (uint32_t) address; }
// The cast after the shift also drops bits 48-63, so anything stored there does not reach the
// component.
inline uint16_t ddp_domain_routing_address_component (ddp_domain_routing_address address) { return (uint16_t) (address >> 32); }

// These are bare pointers: a copy of the struct shares the same bytes, and the packet buffer must
// outlive every copy.
struct ddp_domain_routing_extensions
{
    uint8_t* destination;
    uint8_t* source;
};

// The two addresses are plain values and stay usable after the packet is gone, whereas the
// extensions still point into it.
struct dpp_domain_packet_read_routing_headers
{
    ddp_domain_routing_extensions extensions;
    ddp_domain_routing_address source;
    ddp_domain_routing_address destination;
    uint16_t target_component;
    uint8_t direction;
};

// The device lookup reader makes sure of six bytes before it calls this, the room that a 32-bit
// node and a 16-bit component take. There is no length parameter, so that check belongs to the
// caller.
ddp_domain_routing_address ddp_domain_routing_address_from_raw (const uint8_t* raw);

aud_error_t ddp_domain_packet_header_init (ddp_packet_write_info* packet, void* buffer, uint16_t capacity, uint16_t extra_room);
aud_error_t ddp_domain_packet_header_init_response (ddp_packet_write_info* packet, void* buffer, uint16_t capacity, uint16_t extra_room,
                                                    const ddp_domain_routing_extensions* request);
aud_error_t rodede_ddp_packet_header_init (ddp_packet_write_info* packet, void* buffer, uint16_t capacity, uint16_t room);
// Both addresses have the same integer type, so the compiler will not notice if they are swapped:
// the destination comes first.
aud_error_t ddp_packet_write_add_destination_with_source (ddp_packet_write_info* packet, ddp_domain_routing_address destination,
                                                          ddp_domain_routing_address source);
aud_error_t ddp_packet_write_add_reverse_address (ddp_packet_write_info* packet, const ddp_domain_routing_extensions* request);
/** Extension pointers into a received packet (the routing headers are read-only there; the
    outbound demultiplexer reads its own packet through the same record). */
aud_error_t ddp_domain_packet_get_routing_extensions (const ddp_packet_read_info* packet, ddp_domain_routing_extensions* extensions);
aud_error_t ddp_domain_packet_read_routing_headers (const ddp_packet_read_info* packet, dpp_domain_packet_read_routing_headers* headers);
aud_error_t rodede_ddp_apply_return_path_from_local (dpp_domain_packet_read_routing_headers* headers, uint16_t component);
aud_error_t rodede_ddp_route_inbound_packet (const ddp_packet_read_info* packet, uint32_t local_node, uint16_t local_component,
                                             uint16_t upstream_component, dpp_domain_packet_read_routing_headers* headers);

// Lookups

enum : uint16_t
{
    // The id and the name travel in the message heap with only their offsets in the payload, while
    // the options value sits in the payload itself.
    DDP_DEVICE_LOOKUP_FLAG_ID64 = 0x0001,
    DDP_DEVICE_LOOKUP_FLAG_NAME = 0x0002,
    DDP_DEVICE_LOOKUP_FLAG_OPTIONS = 0x0004,
};

// The flags choose which of options, name and id64_filter are sent. A field without its flag is
// ignored by the writer, so it need not be filled.
struct ddp_domain_device_lookup_query
{
    dante_domain_uuid domain;
    uint32_t lookup_id;
    uint16_t flags;
    uint16_t options;
    // With the name flag set, this must be terminated within its 32 bytes, so 31 characters are
    // the most. A full field is refused with AUD_ERR_INVALIDDATA.
    char name[32];
    dante_id64 id64_filter;
};

// When bit 0 of flags is set, filter must be 1 or the writer refuses the query. When it is clear,
// filter is not looked at.
struct ddp_domain_sdp_lookup_query
{
    dante_domain_uuid domain;
    uint32_t lookup_id;
    uint16_t flags;
    uint16_t filter;
};

// txt is a run of bytes without a promised terminator, so txt_length is its bound. It is null with
// length 0 when the service has no text.
struct ddp_domain_service
{
    const char* type_name;
    const uint8_t* txt;
    uint16_t txt_length;
    uint16_t port;
};

// Bits for services_found, each naming the member of the device record that has been filled.
enum : uint16_t
{
    DDP_DOMAIN_SERVICE_ARC = 0x1,
    DDP_DOMAIN_SERVICE_CMC = 0x2,
    DDP_DOMAIN_SERVICE_VIA = 0x4,
};

struct ddp_domain_device_record
{
    char name[32];
    // 1 when the device carried an info block. Its fields have no presence marks of their own in
    // this record, so a zero in one of them can mean absent as well as zero.
    uint32_t has_info;
    // 0, 1 or 2 as received, and 255 for any other received value. It is also 0 when the message
    // gave no kind.
    uint32_t kind;
    ddp_domain_routing_address address;
    char host_name[32];
    uint8_t value_a[8];
    uint8_t value_b[8];
    uint32_t value_c;
    uint32_t value_d;
    // Test the bit before using arc, cmc or via: a service that was not found is all zeros, with a
    // null type_name.
    uint16_t services_found;
    ddp_domain_service arc;
    ddp_domain_service cmc;
    ddp_domain_service via;
};

// Either pointer is null when the message left that text out.
struct ddp_domain_sdp_record
{
    const char* name;
    const char* sdp;
};

struct ddp_domain_device_lookup_update
{
    dante_domain_uuid domain;
    uint32_t lookup_id;
    // 1 when bit 0 of the update's flags is set, otherwise 0. It is independent of has_record, so
    // one update can carry both.
    uint32_t ends;
    // Set before the record is parsed, so it says that a record was announced. Whether it was read
    // in full is told by the reader's result.
    uint32_t has_record;
    ddp_domain_device_record record;
};

struct ddp_domain_sdp_lookup_update
{
    dante_domain_uuid domain;
    uint32_t lookup_id;
    uint32_t ends;
    uint32_t has_record;
    ddp_domain_sdp_record record;
};

aud_error_t ddp_domain_device_lookup_query_register_payload_write (ddp_message_write_info* message, const ddp_domain_device_lookup_query* query);
aud_error_t ddp_domain_sdp_lookup_query_register_payload_write (ddp_message_write_info* message, const ddp_domain_sdp_lookup_query* query);
aud_error_t ddp_domain_lookup_query_deregister_payload_write (ddp_message_write_info* message, uint32_t lookup_id);
aud_error_t ddp_domain_device_lookup_update_payload_read (const ddp_message_read_info* message, ddp_domain_device_lookup_update* update);
aud_error_t ddp_domain_sdp_lookup_update_payload_read (const ddp_message_read_info* message, ddp_domain_sdp_lookup_update* update);
// raw_offset must be passed as dt_read_raw16 delivers it. Converting it first would swap it twice
// on a little-endian host, turning offset 0x0018 into 0x1800.
aud_error_t ddp_domain_lookup_device_read (const ddp_message_read_info* message, uint16_t raw_offset, ddp_domain_device_record* record);
aud_error_t ddp_domain_lookup_sdp_read (const ddp_message_read_info* message, uint16_t raw_offset, ddp_domain_sdp_record* record);

// Domain list

struct ddp_domain_list_msg
{
    const ddp_message_read_info* message;
    // Points at the item count, with the item offsets starting four bytes further on. It is null
    // when the message has no array or the array does not fit in it.
    const uint8_t* items;
    uint32_t range_first;
    uint32_t range_last;
};

// Fields whose flag is missing are zero or null after a successful read, except policy_bits, which
// then has a default of 0x4.
struct ddp_domain_list_item
{
    uint16_t id16;
    dante_domain_uuid uuid;
    const char* name;
    uint8_t ptp_v1_subdomain[16];
    uint32_t policy_bits;
    uint32_t access_policy;
    dante_capability_mask capability_mask;
    const char* role_name;
};

aud_error_t ddp_domain_list_msg__read (const ddp_message_read_info* message, ddp_domain_list_msg* list);
/** The number of items of a read list (0 without an item array). */
uint16_t ddp_domain_list_msg__item_count (const ddp_domain_list_msg* list);
/** The raw heap offset of item i (callers stay below the count). */
uint16_t ddp_domain_list_msg__item_offset (const ddp_domain_list_msg* list, uint16_t index);
aud_error_t ddp_domain_list_item__read (const ddp_message_read_info* message, uint16_t raw_offset, ddp_domain_list_item* item);

// ARC and ConMon carried through the Domain Manager

aud_error_t ddp_domain_write_arcp_message (ddp_message_write_info* message, const void* request, uint16_t length);
aud_error_t ddp_domain_read_arcp_response (const ddp_message_read_info* message, uint16_t* status, uint16_t* request_id,
                                           const uint8_t** bytes, uint16_t* length);
aud_error_t ddp_domain_write_conmon_set_domain_payload (ddp_message_write_info* message, const dante_domain_uuid* domain);
aud_error_t ddp_domain_write_conmon_control_payload (ddp_message_write_info* message, uint16_t channel, const void* head, uint16_t head_length,
                                                     const void* body, uint16_t body_length);

// conmon_message is bounded only by conmon_message_length, and copying the struct copies neither
// the bytes nor the name.
struct ddp_domain_conmon_monitoring
{
    const char* source_name;
    uint16_t channel_type;
    const uint8_t* conmon_message;
    uint16_t conmon_message_length;
};

aud_error_t ddp_domain_read_conmon_monitoring_request (const ddp_message_read_info* message, uint16_t* request_id, ddp_domain_conmon_monitoring* out);
aud_error_t ddp_domain_read_conmon_monitoring_event (const ddp_message_read_info* message, uint16_t* request_id, ddp_domain_conmon_monitoring* out);

struct ddp_domain_conmon_register
{
    uint32_t enable;
    dante_domain_uuid domain;
    uint16_t channel_type;
    uint16_t handler_index;
    uint8_t value[4];
    uint16_t unicast_port;
};

struct ddp_domain_conmon_subscribe
{
    uint16_t value96;
    uint32_t subscribe;
    dante_domain_uuid domain;
    uint16_t channel_type;
    const char* device_name;
    uint8_t address[4];
    uint16_t unicast_port;
};

// One layout serves three readers: the subscribe response, the status request and the plain status
// reader below. device_name is a pointer, so copying the struct does not copy the text.
struct ddp_domain_conmon_subscription_status
{
    uint16_t index;
    uint8_t value16[16];
    uint16_t channel_type;
    const char* device_name;
    uint8_t address[4];
    uint16_t port;
    uint8_t instance_id[8];
    uint16_t value26;
    uint16_t rx_status;
    uint8_t connections_available;
    uint8_t connections_active;
};

aud_error_t ddp_domain_write_conmon_register_payload (ddp_message_write_info* message, const ddp_domain_conmon_register* request);
aud_error_t ddp_domain_write_conmon_subscribe_payload (ddp_message_write_info* message, const ddp_domain_conmon_subscribe* request);
aud_error_t ddp_domain_read_conmon_subscribe_response (const ddp_message_read_info* message, uint16_t* request_id, ddp_domain_conmon_subscription_status* status);
aud_error_t ddp_domain_read_conmon_subscription_status_request (const ddp_message_read_info* message, uint16_t* request_id,
                                                                ddp_domain_conmon_subscription_status* status);
// Gives back no result to test, unlike the two readers above that fill the same struct.
void ddp_conmon_read_conmon_subscription_status (const ddp_message_read_info* message, ddp_domain_conmon_subscription_status* status);
