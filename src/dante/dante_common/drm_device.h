/*
 * Models a device as fixed pools of records reached through untyped handles, and declares the
 * calls that build, fill and read those pools. Record sizes come first, then drm_device_new, then
 * the limits per media type and for display groups; drm_device__limits_done closes that phase.
 * From then on, new capabilities followed by drm_device_update_model decide how many of the
 * allocated records are in use. The transmit and receive sides hang off the device and keep one
 * container per kind of channel, flow or label, each split by media type. A receive flow can also
 * live outside the pools, with its storage in drm_rxflow_buffers.
 */
#pragma once

// The resource model of a routed device: per media type its limits and current capabilities,
// and the records of its transmit channels, labels and flows, receive channels and flows and
// display groups. Everything is allocated once, when the limits are finished; later answers of
// the device only fill records and renumber the active ones.

#include "dante/dante_common/dante_types.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_sockaddr.h"

#include <cstddef>

enum : uint32_t
{
    // This is a value for media_type parameters, while DRM_NUM_MEDIA_TYPES is the length of the
    // per-media arrays, whose indexes run from 0 to 2. Keep the two apart: a container has one
    // lookup by media type and another by index.
    DRM_MEDIA_TYPE_ALL = 1,
    DRM_NUM_MEDIA_TYPES = 3,
};

/** The sizes the model allocates each kind of record and storage entry with. The routing layer
    places its own fields behind the model's in channel and flow records, so it asks for more. */
enum drm_size_index : unsigned
{
    DRM_SIZE_TXCHANNEL = 0,
    DRM_SIZE_TXLABEL,
    DRM_SIZE_TXFLOW_SLOT,
    DRM_SIZE_TXFLOW_ADDRESS,
    DRM_SIZE_TXFLOW,
    DRM_SIZE_RXCHANNEL_STATE,
    DRM_SIZE_RXCHANNEL,
    DRM_SIZE_RXFLOW_SLOTSET,
    DRM_SIZE_RXFLOW_ADDRESS,
    DRM_SIZE_RXFLOW,
    DRM_SIZE_TX,
    DRM_SIZE_RX,
    DRM_SIZE_DEVICE,
    DRM_SIZE_DISPLAY_GROUP,
    // Must stay last, since it sets the length of drm_struct_sizes::sizes. With the entries above
    // it is 14; a new kind goes before it and also needs a default size.
    DRM_NUM_SIZES,
};

struct drm_struct_sizes
{
    // Bytes per record, indexed by drm_size_index. An entry may exceed sizeof of the matching
    // struct, so step through record storage by this size; plain array indexing on a typed pointer
    // would land inside the previous record's extra fields.
    size_t sizes[DRM_NUM_SIZES];
};

/** Counts of one media type; the same record serves as limits and as current capabilities. */
struct drm_media_capabilities
{
    uint16_t interfaces;
    uint16_t tx_channels;
    uint16_t tx_labels;
    uint16_t tx_flows;
    uint16_t tx_slots;
    uint16_t spare;
    uint16_t rx_slots;
    uint16_t rx_channels;
    uint16_t rx_flows;
    uint16_t rx_format_list_length;
};

// Stands first in the channel, label and flow records, so a void handle to one of them can be read
// as an identity without knowing its kind. Putting a field in front of it in one of those structs
// would break such reads.
struct drm_resource_identity
{
    uint16_t id;
    uint32_t media_type;
    // A separate number from id with accessors of its own; the two must not be exchanged in
    // lookups.
    uint16_t media_id;
    uint16_t display_group_id;
    dante_name_t name;
    dante_name_t default_name;
    void* owner;
};

struct drm_media_status
{
    uint16_t status;
    uint16_t detail;
    uint16_t encryption;
};

struct drm_flow_address
{
    aud_sockaddr address;
    uint8_t status;
};

/** A set of ids 1 .. 8 × length: id k is bit (k − 1) mod 8 of byte (k − 1) / 8. */
struct drm_idset
{
    // Id 10 is bit 1 of byte 1, because (10 − 1) mod 8 = 1 and (10 − 1) / 8 = 1. Id 0 has no bit.
    uint16_t count;
    uint16_t capacity;
    // In bytes, not ids: a length of 2 covers ids 1 to 16, and 20 ids need a length of 3.
    uint16_t length;
    uint8_t* bits;
    // Tells whether the bit array belongs to this set. Sets whose bits lie in a larger shared
    // block must not free them one by one.
    uint8_t owns_bits;
};

struct drm_media_format_list
{
    uint16_t count;
    uint16_t max_length;
    uint8_t flags;  // bit 1: the list owns its storage
    dante_media_format* formats;
};

struct drm_aes67
{
    // Raw bytes without terminator or length. The setter takes only a pointer, so the size of 16
    // is an unwritten part of its contract.
    uint8_t sdp_id[16];
    uint32_t media_clock_offset;
    // Four bytes, so there is room for an IPv4 address but not for an IPv6 one.
    uint32_t transmitter_address;
};

struct drm_key_group
{
    uint8_t block[48];
    uint32_t value;
};

struct drm_txchannel
{
    drm_resource_identity identity;
    uint16_t flags;
    uint16_t media_flags;
    drm_media_status media_status;
    uint32_t encryption;
    dante_media_format format;
    uint16_t latency;
};

struct drm_rxchannel
{
    drm_resource_identity identity;
    uint16_t flags;
    uint16_t state_flags;
    uint16_t media_flags;
    uint16_t flow_slot_id;
    dante_name_t subscribed_channel;
    dante_name_t subscribed_device;
    uint8_t subscription_status;
    drm_media_status media_status;
    uint32_t encryption;
    uint32_t flowsub_remove;
    // State entries have a size of their own, DRM_SIZE_RXCHANNEL_STATE, which is why they are
    // reached through references and not embedded here.
    uint8_t** rx_state;
    dante_media_format format;
    // The list sits beside the single format above and may borrow its storage; its flags tell
    // whether it owns it. The receive side keeps one block of formats per media type for this
    // purpose.
    drm_media_format_list format_list;
    uint16_t latency;
};

struct drm_txlabel
{
    drm_resource_identity identity;
};

struct drm_txflow
{
    drm_resource_identity identity;
    uint32_t flags;
    uint32_t flags2;
    // An array of pointers, because address entries are allocated with DRM_SIZE_TXFLOW_ADDRESS,
    // which can be larger than drm_flow_address.
    drm_flow_address** addresses;
    uint16_t num_addresses;
    dante_name_t peer_name;
    dante_name_t peer_name2;
    uint32_t flow_value;
    drm_media_status media_status;
    dante_media_format format;
    void** slots;  // references to slot entries, each holding the channel it carries
    uint16_t num_slots;
    uint16_t fpp;
    uint16_t flow_class;
    drm_aes67 aes67;
    uint32_t encryption;
    drm_key_group key_group;
};

struct drm_rxflow
{
    drm_resource_identity identity;
    uint16_t flags;
    uint32_t manual_flags;
    uint32_t flow_value;
    dante_name_t tx_device;
    dante_name_t peer_name2;
    uint16_t num_interfaces;
    drm_flow_address** addresses;
    uint8_t flow_status;
    uint32_t status_words[2];
    dante_media_format format;
    // One id set per slot, so a slot can feed several receive channels, whereas a transmit slot
    // carries a single channel.
    drm_idset** slot_sets;
    uint16_t num_slots;
    uint16_t slot_capacity;
    uint16_t template_value;
    uint16_t template_status;
    uint16_t flow_class;
    drm_aes67 aes67;
    uint32_t video_value;
    aud_sockaddr video_source;
    uint32_t encryption;
    drm_key_group key_group;
};

struct drm_display_group
{
    uint16_t id;
    dante_name_t name;
};

/** The first four fields of a container header and of a media block have the same shape. */
struct drm_resource_handles
{
    // This header is embedded at the start of both the whole container and each media block, so
    // the lookups can return the same type for all media or for one.
    uint16_t count;
    uint16_t active;
    uint16_t temporaries;
    void** handles;
};

struct drm_media_block
{
    drm_resource_handles h;  // count = maximum, active = current
    void** active_start;
    // Stride within storage: record i starts at storage + i × record_size. With a size of 200,
    // record 3 begins at byte 600.
    size_t record_size;
    uint8_t* storage;
};

struct drm_resource_media
{
    drm_resource_handles h;  // count = allocated, active = in use
    drm_media_block media[DRM_NUM_MEDIA_TYPES];
    uint32_t changed;
};

struct drm_device;

struct drm_tx
{
    // Leads back to the device, so calls that are given only the transmit side can still reach
    // limits and capabilities.
    drm_device* device;
    void** channels_all;
    void** labels_all;
    void** flows_all;
    drm_resource_media channels;
    drm_resource_media flows;
    drm_resource_media labels;
    // Reference arrays held for the transmit side as a whole; a flow's slots and addresses are
    // pointers of the same kind and are not separate allocations to be freed with the flow.
    void** slot_refs;
    void** address_refs;
};

struct drm_rx
{
    drm_device* device;
    void** channels_all;
    void** flows_all;
    drm_resource_media channels;
    drm_resource_media flows;
    void** state_refs;
    void** slotset_refs;
    void** address_refs;
    // Bit storage for the slot sets of the model's receive flows, kept apart from the set headers.
    uint8_t* bits;
    dante_media_format* format_lists[DRM_NUM_MEDIA_TYPES];
};

struct drm_device
{
    drm_struct_sizes sizes;
    drm_media_capabilities aggregate_limits;
    // Upper bounds that fix how much is allocated. The capabilities below use the same record but
    // may change later, and must stay within these bounds because no records exist beyond them.
    drm_media_capabilities limits[DRM_NUM_MEDIA_TYPES];
    drm_media_capabilities aggregate;
    drm_media_capabilities capabilities[DRM_NUM_MEDIA_TYPES];
    uint32_t ready;
    drm_tx* tx;
    drm_rx* rx;
    uint16_t num_display_groups;
    drm_display_group** display_groups;
    // Typed as bytes because groups are spaced by DRM_SIZE_DISPLAY_GROUP, not by sizeof;
    // display_groups holds the usable pointers.
    uint8_t* display_group_storage;
    uint32_t limits_declared;
};

/** The shared empty marker of a finished container without records. */
extern void* const k_drm_empty_handles[1];

// Call this first and then raise single entries where a layer adds fields. An entry below its
// default would leave too little room for the model's own fields.
void drm_struct_sizes_init_defaults (drm_struct_sizes* sizes);
aud_error_t drm_device_new (const drm_struct_sizes* sizes, drm_device** out);
aud_error_t drm_device__add_limits_for_media (drm_device* device, uint32_t media_type, const drm_media_capabilities* limits);
aud_error_t drm_device__add_limit_for_display_groups (drm_device* device, uint16_t count);
// Ends the declaration phase and allocates, so the limits of each media type and of the display
// groups must have been added before. Check the result before using records.
aud_error_t drm_device__limits_done (drm_device* device);
aud_error_t drm_device_update_capabilities_for_media (drm_device* device, uint32_t media_type, const drm_media_capabilities* capabilities);
// Call after the capabilities of the media types have been updated, so that the active records are
// renumbered once for the whole set of changes.
aud_error_t drm_device_update_model (drm_device* device);
void drm_device_delete (drm_device* device);

const drm_media_capabilities* drm_device_media_capabilities (const drm_device* device, uint32_t media_type);
const drm_media_capabilities* drm_device_media_limits (const drm_device* device, uint32_t media_type);
uint16_t drm_device_max_display_group_id (const drm_device* device);
drm_display_group* drm_display_group_at_index (const drm_device* device, unsigned index);
uint16_t drm_display_group_get_id (const drm_display_group* group);

uint16_t drm_rx_num_channels (const drm_rx* rx);
uint16_t drm_rx_num_flows (const drm_rx* rx);
uint16_t drm_tx_num_channels (const drm_tx* tx);
uint16_t drm_tx_num_flows (const drm_tx* tx);
uint16_t drm_tx_num_labels (const drm_tx* tx);
uint16_t drm_rx_num_media_channels (const drm_rx* rx, uint32_t media_type);
uint16_t drm_rx_num_media_flows (const drm_rx* rx, uint32_t media_type);
uint16_t drm_tx_num_media_channels (const drm_tx* tx, uint32_t media_type);
uint16_t drm_tx_num_media_flows (const drm_tx* tx, uint32_t media_type);
uint16_t drm_rx_max_flow_slots (const drm_rx* rx, uint32_t media_type);
uint16_t drm_tx_max_flow_slots (const drm_tx* tx, uint32_t media_type);
drm_rxchannel* drm_rx_media_channel_with_id (const drm_rx* rx, uint32_t media_type, uint16_t id);
drm_txchannel* drm_tx_media_channel_with_id (const drm_tx* tx, uint32_t media_type, uint16_t id);
// Temporary flows are extra records set aside per media type, requested through the temporaries
// argument when the container is allocated and counted apart from the ordinary ones.
drm_rxflow* drm_rx__temp_rxflow_for_media (drm_rx* rx, uint32_t media_type);

// The first step for a container: one call per media type, then drm_resource_media__alloc_final
// once. The current counts and drm_resource_media__update come only after that.
aud_error_t drm_resource_media__alloc_media (drm_resource_media* container, uint32_t media_type, size_t record_size, uint16_t count, uint16_t temporaries);
aud_error_t drm_resource_media__alloc_final (drm_resource_media* container);
aud_error_t drm_resource_media__set_curr_for_media (drm_resource_media* container, uint32_t media_type, uint16_t current);
void drm_resource_media__update (drm_resource_media* container);
const drm_resource_handles* drm_resource_media__all_handles_for_media (const drm_resource_media* container, uint32_t media_type);
const drm_resource_handles* drm_resource_media__all_handles_for_media_index (const drm_resource_media* container, unsigned index);
void drm_resource_media__free (drm_resource_media* container);

// The length is in bytes and storage supplies the bits, so it must hold at least that many bytes
// and outlive a set that borrows it.
aud_error_t drm_idset_initialise (drm_idset* set, uint16_t length, uint8_t* storage);
int drm_idset_equals (const drm_idset* a, const drm_idset* b);
int drm_idset_copy (drm_idset* destination, const drm_idset* source);
void drm_idset_clear (drm_idset* set);
int drm_idset_add (drm_idset* set, uint16_t id);
int drm_idset_contains (const drm_idset* set, uint16_t id);
uint16_t drm_idset_get_nth_element (const drm_idset* set, uint16_t n);
void drm_idset_free (drm_idset* set);

/** Slot entries of a transmit flow. */
struct drm_txchannel* drm_txflow_slot_channel (const drm_txflow* flow, unsigned slot);
// Goes through the slot entry, since slots holds untyped references whose entries may be larger
// than the model's own. Callers should not cast them to drm_txchannel.
void drm_txflow_set_slot_channel (drm_txflow* flow, unsigned slot, drm_txchannel* channel);

// Records (channel and flow accessors and the receive flow operations)

enum : uint32_t
{
    // Single bits that can be combined, used both to choose what a masked copy takes over and to
    // report what changed. Name and slots together are 0x2 | 0x400 = 0x402.
    DRM_RXFLOW_CHANGE_FLAG0 = 0x1,
    DRM_RXFLOW_CHANGE_NAME = 0x2,
    DRM_RXFLOW_CHANGE_SAMPLE_RATE = 0x4,
    DRM_RXFLOW_CHANGE_ENCODING = 0x8,
    DRM_RXFLOW_CHANGE_TEMPLATE = 0x10,
    DRM_RXFLOW_CHANGE_FLOW_VALUE = 0x20,
    DRM_RXFLOW_CHANGE_TX_DEVICE = 0x40,
    DRM_RXFLOW_CHANGE_PEER2 = 0x80,
    DRM_RXFLOW_CHANGE_NUM_SLOTS = 0x100,
    DRM_RXFLOW_CHANGE_NUM_INTERFACES = 0x200,
    DRM_RXFLOW_CHANGE_SLOTS = 0x400,
    DRM_RXFLOW_CHANGE_ADDRESSES = 0x800,
    DRM_RXFLOW_CHANGE_CLASS = 0x8000,
    DRM_RXFLOW_CHANGE_FLAG1 = 0x10000,
    // Covers the named bits and also 0x20000 and 0x40000. Joining the names alone gives 0x18FFF,
    // so the two masks are not interchangeable; 0x1000, 0x2000 and 0x4000 are in neither.
    DRM_RXFLOW_COPY_ALL = 0x78FFF,
};

// Zero is a different value, so a latency field that was merely zero-filled does not read as none.
enum : uint16_t { DRM_LATENCY_NONE = 0x7FFF };

/** The per-flow storage of a receive flow that lives outside the model. */
struct drm_rxflow_buffers
{
    drm_rxflow* flow;
    drm_idset* set_headers;
    // Pointers to the entries of set_headers, in the form that drm_rxflow::slot_sets expects;
    // address_refs does the same for addresses. The flow therefore depends on these buffers and
    // must not be used after they are deleted.
    drm_idset** set_refs;
    uint8_t* bits;
    drm_flow_address* addresses;
    drm_flow_address** address_refs;
};

/** A record's format by its kind (null when the format is of another kind), and its setters (null:
    an empty or invalid format of that kind). */
const dante_formats* drm_media_format_audio_formats (const dante_media_format* format);
const dante_video_format* drm_media_format_video (const dante_media_format* format);
const dante_ancillary_format* drm_media_format_ancillary (const dante_media_format* format);
void drm_media_format_set_audio_formats (dante_media_format* format, const dante_formats* formats);
void drm_media_format_set_video (dante_media_format* format, const dante_video_format* video);
void drm_media_format_set_ancillary (dante_media_format* format, const dante_ancillary_format* ancillary);

uint16_t drm_rxchannel_get_id (const drm_rxchannel* channel);
uint16_t drm_rxchannel_get_media_id (const drm_rxchannel* channel);
uint16_t drm_rxchannel_get_display_group_id (const drm_rxchannel* channel);
const char* drm_rxchannel_get_name (const drm_rxchannel* channel);
const dante_formats* drm_rxchannel_get_audio_formats (const drm_rxchannel* channel);
const dante_video_format* drm_rxchannel_get_video_format (const drm_rxchannel* channel);
const dante_ancillary_format* drm_rxchannel_get_ancillary_format (const drm_rxchannel* channel);
uint32_t drm_rxchannel_get_encryption_scheme (const drm_rxchannel* channel);
void drm_rxchannel_set_audio_formats (drm_rxchannel* channel, const dante_formats* formats);
void drm_rxchannel_set_video_format (drm_rxchannel* channel, const dante_video_format* format);
void drm_rxchannel_set_ancil_format (drm_rxchannel* channel, const dante_ancillary_format* format);

uint16_t drm_txchannel_get_id (const drm_txchannel* channel);
uint16_t drm_txchannel_get_media_id (const drm_txchannel* channel);
uint32_t drm_txchannel_get_media_type (const drm_txchannel* channel);
uint16_t drm_txchannel_get_display_group_id (const drm_txchannel* channel);
const dante_formats* drm_txchannel_get_audio_formats (const drm_txchannel* channel);
const dante_video_format* drm_txchannel_get_video_formats (const drm_txchannel* channel);
const dante_ancillary_format* drm_txchannel_get_ancillary_format (const drm_txchannel* channel);
uint32_t drm_txchannel_get_encryption_scheme (const drm_txchannel* channel);
void drm_txchannel_set_audio_formats (drm_txchannel* channel, const dante_formats* formats);
void drm_txchannel_set_video_format (drm_txchannel* channel, const dante_video_format* format);
void drm_txchannel_set_ancil_format (drm_txchannel* channel, const dante_ancillary_format* format);

const char* drm_txlabel_get_name (const drm_txlabel* label);
uint16_t drm_txlabel_get_media_id (const drm_txlabel* label);
void drm_txlabel_clear_name (drm_txlabel* label);

uint16_t drm_txflow_get_id (const drm_txflow* flow);
void drm_txflow_set_audio_format_samplerate (drm_txflow* flow, uint32_t rate);
void drm_txflow_set_audio_format_encoding (drm_txflow* flow, uint16_t encoding);

uint16_t drm_rxflow_get_id (const drm_rxflow* flow);
uint16_t drm_rxflow_num_slots (const drm_rxflow* flow);
uint16_t drm_rxflow_num_interfaces (const drm_rxflow* flow);
uint32_t drm_rxflow_get_manual_flags (const drm_rxflow* flow);
uint16_t drm_rxflow_get_flow_class (const drm_rxflow* flow);
void drm_rxflow_set_audio_format_samplerate (drm_rxflow* flow, uint32_t rate);
void drm_rxflow_set_audio_format_encoding (drm_rxflow* flow, uint16_t encoding);
void drm_rxflow_set_video_format (drm_rxflow* flow, const dante_video_format* format);
void drm_rxflow_set_ancil_format (drm_rxflow* flow, const dante_ancillary_format* format);
void drm_rxflow_set_media_clock_offset (drm_rxflow* flow, uint32_t offset);
void drm_rxflow_set_rtp_sdp_session_id (drm_rxflow* flow, const uint8_t* sdp_id);
void drm_rxflow_set_rtp_transmitter_addr (drm_rxflow* flow, uint32_t address);
void drm_rxflow_copy_config (drm_rxflow* destination, const drm_rxflow* source, uint32_t* changed, uint32_t* manual_changed);
// Manual flags have a mask and a change word of their own, because they form a separate 32-bit
// field of the flow and their bits are not DRM_RXFLOW_CHANGE values.
void drm_rxflow_copy_config_masked (drm_rxflow* destination, const drm_rxflow* source, uint32_t mask, uint32_t manual_mask, uint32_t* changed,
                                    uint32_t* manual_changed);
void drm_rxflow_copy_status (drm_rxflow* destination, const drm_rxflow* source, uint32_t* changed);
void drm_rxflow_clear_config (drm_rxflow* flow);
void drm_rxflow_clear_status (drm_rxflow* flow);
aud_error_t drm_rxflow_buffers_alloc (drm_rxflow* flow, drm_rxflow_buffers* buffers, uint16_t slots, uint16_t interfaces, uint16_t channels);
// Needs the channel count as well, since it sets the bytes per slot set: 20 channels take 3 bytes,
// so 4 slots need 12. Do not keep pointers to sets or bits across this call.
aud_error_t drm_rxflow_buffers_update_slots (drm_rxflow_buffers* buffers, uint16_t slots, uint16_t channels);
aud_error_t drm_rxflow_buffers_update_interfaces (drm_rxflow_buffers* buffers, uint16_t interfaces);
void drm_rxflow_buffers_delete (drm_rxflow_buffers* buffers);

// Storage is allocated per media type, but drm_rxchannels_free_format_lists takes no media type
// and releases the lists of the whole receive side.
aud_error_t drm_rxchannels_allocate_format_lists_for_media (drm_rx* rx, uint32_t media_type, uint16_t length);
void drm_rxchannels_free_format_lists (drm_rx* rx);
/** The largest number of formats a receive channel's list holds. */
uint16_t dante_media_format_list__max_length (const drm_media_format_list* list);

int drm_resource_identity_apply_name (drm_resource_identity* record, const char* name);
int drm_media_status_equal (const drm_media_status* a, const drm_media_status* b);
