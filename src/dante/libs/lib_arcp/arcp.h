/*
 * Lays out and reads ARC messages, turning request parameters into message bytes and reply bytes
 * into plain values. A request starts with an init function that writes the header at a version
 * the device understands, after which add or alloc functions append entries and report failure by
 * 0 or null. On the reply side, an index function finds an entry, and the field readers take that
 * entry together with its message, because names, formats and addresses are stored elsewhere and
 * reached by offset. Media flows are first split into a set of segments that the later readers
 * share. Results that are pointers last only as long as the message.
 */
#pragma once

// ARC messages: the request and reply bodies of the routing protocol, each one DGCP message.
// Builders write into a bounded message buffer; readers return pointers into the message (or
// null, or 0) and never read past its size.

#include "dante/dante_common/dante_types.h"
#include "dante/libs/lib_dgcp/dgcp.h"

// Versions compare as plain numbers: the top two hex digits are major and minor, the low byte is
// the patch, so 2.7.17 is 0x2711 because 17 is 0x11. This maximum equals the 2.8.9 value and caps
// what a request announces, so raising it changes the header sent to every newer device.
inline constexpr uint16_t ARCP_VERSION_MAX = 0x2809;
inline constexpr uint16_t ARCP_VERSION_2_6_0 = 0x2600;
inline constexpr uint16_t ARCP_VERSION_2_6_1 = 0x2601;
inline constexpr uint16_t ARCP_VERSION_2_7_3 = 0x2703;
inline constexpr uint16_t ARCP_VERSION_2_7_17 = 0x2711;
inline constexpr uint16_t ARCP_VERSION_2_8_2 = 0x2802;
inline constexpr uint16_t ARCP_VERSION_2_8_7 = 0x2807;
inline constexpr uint16_t ARCP_VERSION_2_8_9 = 0x2809;

// These values go into the message header as they are, so they are fixed by the protocol. The two
// names queries need different readers: 0x1003 answers with records reached by offset, 0x1002 with
// text placed directly in the body.
enum : uint16_t
{
    ARCP_OP_PING = 0x0000,
    ARCP_OP_NODE_QUERY = 0x1000,
    ARCP_OP_DEVICE_RENAME = 0x1001,
    ARCP_OP_NAMES_QUERY_LEGACY = 0x1002,
    ARCP_OP_NAMES_QUERY = 0x1003,
    ARCP_OP_PROPERTIES_QUERY = 0x1100,
    ARCP_OP_PROPERTIES_SET = 0x1101,
    ARCP_OP_PROPERTIES_AVAILABILITY = 0x1102,
    ARCP_OP_TX_PROPERTIES_CHANGED = 0x1F11,
    ARCP_OP_TX_CHANNEL_QUERY = 0x2000,
    ARCP_OP_TX_LABEL_QUERY = 0x2010,
    ARCP_OP_TX_LABEL_SET = 0x2011,
    ARCP_OP_TX_CHANNEL_ENABLE = 0x2020,
    ARCP_OP_TX_CHANNEL_DISABLE = 0x2021,
    ARCP_OP_TX_CHANNEL_UNMUTE = 0x2030,
    ARCP_OP_TX_CHANNEL_MUTE = 0x2031,
    ARCP_OP_TX_CHANNEL_VALUES = 0x2032,
    ARCP_OP_TX_FLOW_QUERY = 0x2200,
    ARCP_OP_TX_CHANNEL_MEDIA_QUERY = 0x2400,
    ARCP_OP_TX_LABEL_MEDIA_SET = 0x2438,
    ARCP_OP_TX_FLOW_MEDIA_QUERY = 0x2600,
    ARCP_OP_RX_CHANNEL_QUERY = 0x3000,
    ARCP_OP_RX_CHANNEL_RENAME = 0x3001,
    ARCP_OP_RX_CHANNEL_SUBSCRIBE = 0x3010,
    ARCP_OP_RX_CHANNEL_UNSUBSCRIBE = 0x3014,
    ARCP_OP_RX_CHANNEL_UNMUTE = 0x3030,
    ARCP_OP_RX_CHANNEL_MUTE = 0x3031,
    ARCP_OP_RX_FLOW_QUERY = 0x3200,
    ARCP_OP_RX_PROPERTIES_CHANGED = 0x3210,
    ARCP_OP_RX_FLOW_TEMPLATE_QUERY = 0x3240,
    ARCP_OP_RX_PORT_RANGE_QUERY = 0x3300,
    ARCP_OP_RX_CHANNEL_MEDIA_QUERY = 0x3400,
    ARCP_OP_RX_FLOW_MEDIA_QUERY = 0x3600,
    ARCP_OP_DISPLAY_GROUP_QUERY = 0x4100,
};

// Both codes are compared against the low 12 bits of a status only. The two tests are independent:
// 0x0112 continues but is not a success, while 0x8112 is both, because bit 15 alone makes a
// success. A caller collecting a list has to ask both questions.
enum : uint16_t
{
    ARCP_STATUS_SUCCESS = 0x001,
    ARCP_STATUS_MORE = 0x112,
};

/** The ARC version of a request to a device of the given version. */
inline uint16_t arcp_request_version (uint16_t device_version) { return device_version < ARCP_VERSION_MAX ? device_version : ARCP_VERSION_MAX; }
/** A success: result code 0x001, or bit 15 set. */
bool arcp_status_is_success (uint16_t status);
/** An answer that continues: the engine asks again from where it stopped. */
bool arcp_status_is_more (uint16_t status);

// Writes the header with the device version capped by arcp_request_version. The builders here call
// it before they size or fill the body, and a new builder should keep that order.
void arcp_msg_head_init_vers (dgcp_msg* message, uint16_t device_version, uint16_t seqnum, uint16_t opcode);
// Returns 1 for usable text and 0 for null, for empty text and for text containing '.', '=' or
// '@'.
int arcp_is_valid_label (const char* text);

// Node query, names and rename

uint16_t arcp_node_query_flags (const dgcp_msg* message);
// The 16-bit node readers return 0 when the field lies beyond the message, and those tied to a
// later version also when the reply's version is too old. A 0 therefore cannot be told apart from
// a stored 0.
uint16_t arcp_node_query_tx_channels (const dgcp_msg* message);
uint16_t arcp_node_query_rx_channels (const dgcp_msg* message);
uint16_t arcp_node_query_tx_slots (const dgcp_msg* message);
uint16_t arcp_node_query_rx_slots (const dgcp_msg* message);
uint16_t arcp_node_query_tx_max_bund (const dgcp_msg* message);
uint16_t arcp_node_query_rx_max_bund (const dgcp_msg* message);
uint16_t arcp_node_query_tx_max_aliases (const dgcp_msg* message);
uint16_t arcp_node_query_intfs (const dgcp_msg* message);
uint32_t arcp_node_query_status (const dgcp_msg* message);
uint16_t arcp_node_query_per_rxflow_error_flags (const dgcp_msg* message);
uint16_t arcp_node_query_per_rxflow_error_fields (const dgcp_msg* message);
uint16_t arcp_node_query_max_display_group_id (const dgcp_msg* message);
// Start of a chain of count segments, or null before version 2.8.2. Pass it to
// arcp_resource_counts_read and follow the next pointer that call hands back.
const uint8_t* arcp_node_query_media_resources (const dgcp_msg* message);

// One set of counts in the fixed order arcp_resource_counts_read gives them, which is not their
// order in the segment. Indexes 4 and 8 are filled only in the second set, and only from a long
// segment.
struct arcp_resource_counts
{
    uint16_t values[9];
};

// Returns the segment's type, or 0 for a null segment or a stored type of 0, in which case neither
// set of counts is written. Each output pointer may be null. For a non-null segment the next
// pointer is set even when the type is 0.
uint16_t arcp_resource_counts_read (const uint8_t* segment, const uint8_t** next, arcp_resource_counts* first, arcp_resource_counts* second);
// Returns 1 when the request is complete and 0 when the name exceeds 31 bytes or the buffer cannot
// hold it. A null name is sent as an empty one.
int arcp_node_relabel_req_init (dgcp_msg_buf* buffer, uint16_t device_version, const char* name);

// The three names point into the message and must be copied if they are to outlive it. After a
// successful read none of them is null, since a missing default or advertised name falls back to
// the device name.
struct arcp_names
{
    const char* device_name;
    const char* default_name;
    const char* advertised_name;
    // Set to 1 only when the version record was found; otherwise the router and ARC versions below
    // stay 0 and carry no information.
    uint32_t has_versions;
    uint8_t router_major, router_minor, router_patch;
    uint16_t arc_version;
};

/** Reads a names reply (0x1003); INVALIDDATA ("Identity query: name record corrupt or missing")
    when the name record or the device name does not resolve. */
aud_error_t arcp_names_read (const dgcp_msg* message, arcp_names* names);
/** The device name of a legacy names reply (0x1002), inline from offset 10. */
const char* arcp_names_legacy_device_name (const dgcp_msg* message);

// Query ranges

void arcp_query_range_init (dgcp_msg_buf* buffer);
// Appends one pair and returns 1, or returns 0 when both ends are 0 or no entry can be allocated.
// The range is stored as given, without ordering its ends or merging it with its neighbours.
int arcp_query_range_add_range (dgcp_msg_buf* buffer, uint16_t first, uint16_t last);
// Adds a single id, growing the last entry when the id directly follows it. Adding ids in
// ascending order therefore keeps the request short.
int arcp_query_range_add_id (dgcp_msg_buf* buffer, uint16_t id);
uint8_t arcp_query_range_count (const dgcp_msg* message);
const uint8_t* arcp_query_range_at_index (const dgcp_msg* message, unsigned index);
void arcp_media_query_range_init (dgcp_msg_buf* buffer);
// Works like the plain range, but its six-byte entries start with the media type. Call
// arcp_media_query_range_init first, because the entry count is read from the message.
int arcp_media_query_range_add_range (dgcp_msg_buf* buffer, uint16_t media_type, uint16_t first, uint16_t last);

// Properties

void arcp_properties_query_init (dgcp_msg_buf* buffer, uint16_t device_version);
/** The 18 keys of a properties query, in order. */
extern const uint16_t k_arcp_properties_query_keys[18];
/** A u32 property behind an offset key (top bit set), or inline for the others; false when absent. */
bool arcp_property_read_u32 (const dgcp_msg* message, uint16_t key, uint32_t* value);
// Treats the property's value as an offset whatever the key, so it suits only keys that refer to
// text. Returns null unless the terminator also lies inside the message.
const char* arcp_property_read_string (const dgcp_msg* message, uint16_t key);

// Channel formats

const uint8_t* arcp_channel_format_resolve (const dgcp_msg* message, uint16_t offset, uint16_t lower);
// The format readers check no bounds themselves. They rely on a pointer from
// arcp_channel_format_resolve, which has already verified the encoding list and the extension.
uint32_t arcp_channel_format_rate (const uint8_t* format);
uint16_t arcp_channel_format_encoding (const uint8_t* format);
uint8_t arcp_channel_format_encoding_count (const uint8_t* format);
// The index must be below arcp_channel_format_encoding_count, as nothing is tested here.
uint16_t arcp_channel_format_encoding_at_index (const uint8_t* format, unsigned index);
// This and the two PCM readers return 0 when the format has no extension.
uint16_t arcp_channel_format_native_encoding (const uint8_t* format);
uint16_t arcp_channel_format_pcm_native (const uint8_t* format);
uint16_t arcp_channel_format_pcm_map (const uint8_t* format);

// Addresses

uint16_t arcp_sockaddr_port_raw (const uint8_t* address);
// Returns the address in the byte order of the message, or 0xFFFFFFFF when the entry is not an
// IPv4 address.
uint32_t arcp_sockaddr_inaddr_raw (const uint8_t* address);
bool arcp_sockaddr_is_zero_addr (const uint8_t* address);
const uint8_t* arcp_sockaddr_resolve (const dgcp_msg* message, uint16_t offset, uint16_t lower);
// Serves at most two addresses, whatever count the segment states; any other index gives null.
const uint8_t* arcp_addr_data_get_addr (const uint8_t* segment, const dgcp_msg* message, unsigned index);

// Transmit side

const uint8_t* arcp_204_tx_channels_at_index (const dgcp_msg* message, unsigned index);
uint16_t arcp_204_tx_channel_id (const uint8_t* entry);
uint16_t arcp_204_tx_channel_flags (const uint8_t* entry);
const uint8_t* arcp_204_tx_channel_format (const uint8_t* entry, const dgcp_msg* message);
const char* arcp_204_tx_channel_label (const uint8_t* entry, const dgcp_msg* message);
const uint8_t* arcp_tx_aliases_at_index (const dgcp_msg* message, unsigned index);
uint16_t arcp_tx_alias_id (const uint8_t* entry);
uint16_t arcp_tx_alias_channel_id (const uint8_t* entry);
const char* arcp_tx_alias_label (const uint8_t* entry, const dgcp_msg* message);
void arcp_tx_alias_set_init (dgcp_msg_buf* buffer, uint16_t device_version);
uint8_t* arcp_tx_aliases_alloc_with_label (dgcp_msg_buf* buffer, uint16_t label_id, uint16_t channel_id, const char* text);
const uint8_t* arcp_tx_value_range_at_index (const dgcp_msg* message, unsigned index);
const uint8_t* arcp_204_tx_flow_at_index (const dgcp_msg* message, unsigned index);
uint8_t* arcp_204_tx_bundles_alloc (dgcp_msg_buf* buffer, uint16_t flow_id, const uint8_t* format, uint16_t address_count, uint16_t slot_count);
const uint8_t* arcp_204_tx_bundle_addr (const uint8_t* record, const dgcp_msg* message, unsigned index);
uint16_t arcp_204_tx_bundle_slot (const uint8_t* record, const dgcp_msg* message, unsigned index);
const uint8_t* arcp_tx_bundle_status (const uint8_t* record, const dgcp_msg* message);

struct arcp_aes67_info
{
    uint8_t rtp_address[4];
    uint64_t sdp_id_high;
    uint64_t sdp_id_low;
    uint32_t media_clock_offset;
};

int arcp_tx_bundle_status_aes67 (const uint8_t* status, const dgcp_msg* message, arcp_aes67_info* out);
int arcp_aes67_flow_info_read (const dgcp_msg* message, uint16_t offset, arcp_aes67_info* out);

// Receive side

const uint8_t* arcp_rx_channels_at_index (const dgcp_msg* message, unsigned index);

enum : int { ARCP_RX_FLOW_NONE = 0, ARCP_RX_FLOW_204 = 1, ARCP_RX_FLOW_280 = 2 };

struct arcp_rx_flow
{
    const uint8_t* record;
    int form;
};

int arcp_rx_bundles_get_at_index (const dgcp_msg* message, unsigned index, arcp_rx_flow* out);
const uint8_t* arcp_204_rx_bundle_addr (const uint8_t* record, const dgcp_msg* message, unsigned index);
const uint8_t* arcp_204_rx_bundle_chan_map (const uint8_t* record, const dgcp_msg* message, unsigned index);
const uint8_t* arcp_rx_bundle_status (const uint8_t* record, const dgcp_msg* message);
int arcp_rx_bundle_status_aes67 (const uint8_t* status, const dgcp_msg* message, arcp_aes67_info* out);
int arcp_rx_channel_map_has_chan (const uint8_t* bitmap, uint16_t channel);
const uint8_t* arcp_280_rx_bundle_addr (const uint8_t* record, const dgcp_msg* message, unsigned index);
int arcp_280_rx_bundle_aes67 (const uint8_t* record, const dgcp_msg* message, arcp_aes67_info* out);
const uint8_t* arcp_280_rx_bundle_channel_map (const uint8_t* record, const dgcp_msg* message);
const uint8_t* arcp_280_rx_first_channel_map (const uint8_t* holder, const dgcp_msg* message);
const uint8_t* arcp_280_rx_next_channel_map (const uint8_t* map, const dgcp_msg* message);
/** INVALIDDATA when a channel map of the flow has a count with bit 0 set. */
aud_error_t arcp_280_rx_bundle_check_channel_maps (const uint8_t* record, const dgcp_msg* message);
void arcp_rx_subscribe_init (dgcp_msg_buf* buffer, uint16_t device_version);
uint8_t* arcp_204_rx_sub_req_alloc_str (dgcp_msg_buf* buffer, uint16_t channel_id, const char* channel_name, const char* device_name);
uint16_t arcp_204_rx_sub_req_find_name (dgcp_msg_buf* buffer, const char* name, bool store);
void arcp_rx_relabel_init (dgcp_msg_buf* buffer, uint16_t device_version);
uint8_t* arcp_204_rx_relabel_alloc_with_label (dgcp_msg_buf* buffer, uint16_t channel_id, const char* name);
void arcp_rx_port_range_read (const dgcp_msg* message, uint16_t* first, uint16_t* second);

// Templates

inline constexpr unsigned ARCP_TEMPLATE_MAX_ADDRESSES = 2;

struct arcp_rx_template_address
{
    uint8_t interface_value;
    uint32_t address;   // network order
    uint16_t port;      // as stored
};

struct arcp_rx_template_flow_info
{
    uint16_t flow_id;
    uint32_t value8;
    uint32_t value12;
    const char* names[3];
    uint8_t format[8];
    uint32_t value32;
    uint16_t value36;
    uint16_t value38;
    uint8_t value41;
    unsigned address_count;
    arcp_rx_template_address addresses[ARCP_TEMPLATE_MAX_ADDRESSES];
};

struct arcp_rx_template_channel
{
    uint16_t channel_id;
    uint8_t value;
    uint16_t second_id;
    const char* name;
};

struct arcp_rx_template_channels
{
    uint16_t flow_id;
    unsigned capacity;
    unsigned count;
    arcp_rx_template_channel* channels;
};

const uint8_t* arcp_rx_template_next_flow (const dgcp_msg* message, const uint8_t* previous);
aud_error_t arcp_rx_template_read_flow (const dgcp_msg* message, const uint8_t* flow, arcp_rx_template_flow_info* info, unsigned address_limit);
const uint8_t* arcp_rx_template_next_chans (const dgcp_msg* message, const uint8_t* previous);
aud_error_t arcp_rx_template_read_chans (const dgcp_msg* message, const uint8_t* list, arcp_rx_template_channels* channels);

// Resources and media (the media forms of channels, flows and display groups)

const uint8_t* arcp_resource_at_index (const dgcp_msg* message, unsigned index);
// A null label is stored as offset 0. On failure null is returned and the entry is taken back out
// of the count, so the request can still be sent with its earlier entries.
uint8_t* arcp_resource_label_alloc_entry (dgcp_msg_buf* buffer, uint16_t channel_id, uint16_t media_type, const char* label);
void arcp_resource_label_init (dgcp_msg_buf* buffer, uint16_t device_version);

// Filled from an element whose length varies, so a field beyond its end reads as 0 or null. Both
// strings point into the message.
struct arcp_resource_element
{
    uint16_t id;
    uint16_t media_type;
    uint16_t media_id;
    uint32_t flags;
    const char* name;
    // Pass this unchanged to the format readers, which expect the offset in the message's own byte
    // order; converting it first would point elsewhere.
    uint16_t format_offset;  // as stored
    uint32_t flow_value;
    uint16_t media_status[2];
    const char* label;
    // Holds 1 or 2 as stored; any other stored value is turned into 0.
    uint8_t encryption;
    uint16_t display_group;
    uint16_t video_formats_offset;  // as stored
};

/** The fields of a media-form element present by its length. */
void arcp_resource_element_read (const uint8_t* element, const dgcp_msg* message, arcp_resource_element* out);
// Returns how many segments were found, or 0 when the offset does not resolve. The array must have
// room for n pointers.
unsigned arcp_get_media_format (const dgcp_msg* message, uint16_t offset, const uint8_t** segments, unsigned n);
aud_error_t arcp_get_video_format (const dgcp_msg* message, uint16_t offset, dante_video_format* out);
// Can return success while the format is still marked invalid, which happens when the second
// segment is too short to hold the two values.
aud_error_t arcp_extract_video_format (const uint8_t* const* segments, unsigned n, dante_video_format* out);
aud_error_t arcp_get_ancil_format (const dgcp_msg* message, uint16_t offset, dante_ancillary_format* out);

// Named views of one flow's segment chain, pointing into the message. A null pointer means the
// chain ended earlier or the segment does not apply. The receive reader leaves slots and audio
// null.
struct arcp_media_flow_segments
{
    uint16_t media_type;
    const uint8_t* element;
    const uint8_t* status;
    const uint8_t* addresses;
    const uint8_t* slots;
    const uint8_t* audio;
};

// The output must have room for three pointers. Clear them beforehand, since a chain of one or two
// segments also counts as success.
aud_error_t arcp_rx_media_flow_get_data (const uint8_t* first, const uint8_t** out);
aud_error_t arcp_rx_flow_audio_get_data (const uint8_t* first, const uint8_t** out);
aud_error_t arcp_util_get_tx_media_flow_segments (const uint8_t* first, arcp_media_flow_segments* out);
aud_error_t arcp_util_get_rx_media_flow_segments (const uint8_t* first, arcp_media_flow_segments* out);
uint16_t arcp_util_tx_media_flow__fpp (const arcp_media_flow_segments* collected);
int arcp_util_tx_media_flow__aes67 (const arcp_media_flow_segments* collected, const dgcp_msg* message, arcp_aes67_info* out);

// The name is cut to 31 bytes and always terminated.
struct arcp_key_group
{
    uint16_t id;
    char name[32];
    uint8_t value[16];
};

int arcp_util_tx_media_flow__key_group (const arcp_media_flow_segments* collected, const dgcp_msg* message, arcp_key_group* out);
int arcp_util_rx_media_flow__key_group (const arcp_media_flow_segments* collected, const dgcp_msg* message, arcp_key_group* out);
// Returns 1 when a complete group was read, 0 otherwise. The output may be null to test for
// presence only, and it is left unchanged on failure.
int arcp_flow_key_group_read (const dgcp_msg* message, const uint8_t* segment, arcp_key_group* out);
