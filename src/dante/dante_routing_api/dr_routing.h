/*
 * Declares the structures and calls of the routing layer. Requests follow one path:
 * dr_device_send_request takes a slot from dr_devices, lets the caller's functor write the packet,
 * and sends it; a failure on the way gives the slot back. Replies come in directly or relayed
 * through a domain, and lead by way of their request to the handle, whose cached records they
 * concern. Stale marks exist for whole components and for single channels, labels and groups.
 * Media views, label slots and group entries are thin layers over the drm_device model.
 */
#pragma once

// Routing: handles to remote Dante devices, opened by their advertised name, through which the
// tool reads and changes their transmit and receive channels, labels, flows, display groups and
// properties with ARC requests. The device set owns the request pool and the UDP socket all
// handles share; everything runs on the stack's thread.

#include "dante/dante_common/drm_device.h"
#include "dante/dapi_core/dapi.h"
#include "dante/libs/lib_arcp/arcp.h"
#include "dante/libs/lib_dnssd/dt_sd.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_interface.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"
#include "dante/rodede_core/dapi_domain_lookup.h"

// Declared ahead so that the callback types and the structures, which point at one another, can
// name them before their definitions.
struct dr_devices;
struct dr_device;
struct dr_request;
struct dr_rxchannel;
struct dr_txchannel;
struct dr_txlabels;
struct dr_txflows;
struct dr_rxflows;
struct dr_display_groups;
struct dr_device_addresses;
struct routing_domain;
struct dr_handles;

/** A request's identity as callers see it: the slot itself, stable until it completes. */
typedef const dr_request* dr_request_id_t;

// changes is a set of DR_CHANGE_ bits joined by or: 0x0102 tells of receive channels and state in
// one call, so test bits and do not compare whole values.
typedef void (*dr_device_changed_fn) (dr_device* device, uint32_t changes);
// request is the address of a pool slot. Slots serve later requests too, so an id kept past
// completion can come to name a different request.
typedef void (*dr_device_response_fn) (dr_device* device, dr_request_id_t request, aud_error_t result);

// Routing results beyond the error codes.
enum : aud_error_t
{
    // These codes travel in the same aud_error_t as the general ones, so they need values that do
    // not collide with those.
    DR_ERR_INVALID_HANDLE = 0x100,
    DR_ERR_NO_MORE_HANDLES = 0x101,
    DR_ERR_CAPABILITIES_CHANGED = 0x140,
    DR_ERR_LABEL_CANONICAL_THIS = 0x150,
    DR_ERR_LABEL_CANONICAL_OTHER = 0x151,
    DR_ERR_LABEL_EXISTS_OTHER = 0x152,
    DR_ERR_LABEL_MISSING = 0x153,
};

enum : int32_t
{
    // The numeric order carries meaning. A check such as state < DR_DEVICE_STATE_QUERYING refuses
    // RESOLVED, RESOLVING, ERROR and DELETING in one comparison, so a new state has to go where
    // such tests still hold.
    DR_DEVICE_STATE_DELETING = 0,
    DR_DEVICE_STATE_ERROR = 1,
    DR_DEVICE_STATE_RESOLVING = 2,
    DR_DEVICE_STATE_RESOLVED = 3,
    DR_DEVICE_STATE_QUERYING = 4,
    DR_DEVICE_STATE_QUERIED = 5,
    // Looking up a channel by its media id and changing the transmit audio delay need exactly this
    // state; the channel lists can be read from QUERYING on.
    DR_DEVICE_STATE_ACTIVE = 6,
};

/** The states callers see (QUERYING covers the internal QUERYING and QUERIED). */
enum : int32_t
{
    DR_PUBLIC_STATE_DELETING = 0,
    DR_PUBLIC_STATE_ERROR = 1,
    DR_PUBLIC_STATE_RESOLVING = 2,
    DR_PUBLIC_STATE_RESOLVED = 3,
    DR_PUBLIC_STATE_QUERYING = 4,
    // Numbered differently from the internal ACTIVE: 5 here and 6 there, while the internal 5 is
    // QUERIED. Values have to be converted between the two sets, not just cast.
    DR_PUBLIC_STATE_ACTIVE = 5,
};

enum : uint32_t
{
    // Up to DR_CHANGE_DISPLAY_GROUPS the bit is 1 shifted by the component's number:
    // DR_COMPONENT_RXFLOWS is 4, and 1 << 4 is 0x0010. Renumbering one enum alone would break that
    // match.
    DR_CHANGE_TXCHANNELS = 0x0001,
    DR_CHANGE_RXCHANNELS = 0x0002,
    DR_CHANGE_TXLABELS = 0x0004,
    DR_CHANGE_TXFLOWS = 0x0008,
    DR_CHANGE_RXFLOWS = 0x0010,
    DR_CHANGE_PROPERTIES = 0x0020,
    DR_CHANGE_DISPLAY_GROUPS = 0x0040,
    // From here on the bits have no component number behind them.
    DR_CHANGE_STATE = 0x0100,
    DR_CHANGE_STALE = 0x0200,
    DR_CHANGE_ROUTER_STATUS = 0x0400,
    DR_CHANGE_ADDRESSES = 0x0800,
};

// The values index the stale array of dr_device, so they run from 0 without gaps.
enum dr_device_component : uint32_t
{
    DR_COMPONENT_TXCHANNELS = 0,
    DR_COMPONENT_RXCHANNELS = 1,
    DR_COMPONENT_TXLABELS = 2,
    DR_COMPONENT_TXFLOWS = 3,
    DR_COMPONENT_RXFLOWS = 4,
    DR_COMPONENT_PROPERTIES = 5,
    DR_COMPONENT_DISPLAY_GROUPS = 6,
    // Sizes that array, so it has to stay last, one above the highest component.
    DR_NUM_COMPONENTS = 7,
};

enum : uint32_t
{
    // Single bits, so flags can be held together: 0x1100 is DR_NODE_FLAG_NAMES_1003 with
    // DR_NODE_FLAG_MEDIA.
    DR_NODE_FLAG_NAMES_1003 = 0x100,
    DR_NODE_FLAG_TX_VALUES = 0x200,
    DR_NODE_FLAG_MEDIA = 0x1000,
};

enum : uint16_t
{
    DR_DEFAULT_REQUEST_SLOTS = 16,
    // In bytes, the size of receive_buffer in dr_devices. UDP hands over one datagram per read, so
    // a datagram longer than 1400 bytes does not fit whole.
    DR_RECEIVE_BUFFER_SIZE = 1400,
    DR_DOMAIN_MAX_PACKET_SIZE = 1380,
};

// One slot of the request pool. Callers hold its address as the request id, so slots must not move
// in memory while requests are outstanding.
struct dr_request
{
    uint32_t in_use;
    // Sixteen bits wide, like the counter in dr_devices, so numbers come round again after 65536
    // steps and can identify a request just among those in flight.
    uint16_t seqnum;
    // A separate number for requests relayed through a domain. dr_devices_process_domain_error is
    // given this one and no seqnum, so a relayed request has to be findable by it.
    uint16_t domain_request_id;
    dr_device* device;
    dr_device_response_fn callback;
    int32_t request_code;
    aud_error_t result_override;
    // Part of the slot, so the packet handed out for writing belongs to the pool and must not be
    // touched after the slot is given back.
    dgcp_msg_buf packet;
};

struct dr_handle_entry
{
    void* reference;
    uint8_t reserved[8];
};

struct dr_handles
{
    uint32_t in_use;
    uint32_t capacity;
    // Flows keep the address of an entry in their link, so this array has to stay in place while a
    // flow is linked.
    dr_handle_entry* entries;
};

struct routing_domain
{
    // Unsigned 16 bits, so counting past 65535 returns to 0.
    uint16_t request_counter;
    aud_env* env;
    dr_devices* devices;
    dapi_domain_lookup* lookup;
    uint16_t max_packet_size;
    uint8_t packet[DAPI_DOMAIN_LOOKUP_PACKET_SIZE];  // the DDP packet of relayed requests
};

struct dr_devices
{
    aud_env* env;
    dapi_component* component;
    aud_event_loop* events;
    routing_domain* routing;
    uint32_t fire_callbacks_on_manual_events;
    dr_handles* handles;
    uint32_t table_size;
    uint32_t in_flight;
    uint32_t next_slot;
    dr_request* requests;
    uint16_t seqnum;
    aud_socket_t socket;
    // A device has a single list node, so it can be in open or in closed but not in both; moving
    // it means unlinking it first.
    aud_list open;
    aud_list closed;
    aud_interface localhost;
    uint32_t localhost_valid;
    uint32_t delete_hook;
    // One buffer for the whole set. A pointer into a received message stays good just until the
    // next receive writes over it, so text worth keeping has to be copied out.
    uint8_t receive_buffer[DR_RECEIVE_BUFFER_SIZE];
    aud_sockaddr source;
    aud_errbuf_t errbuf;
};

// A light view of one media type of a device. It owns nothing: calls on it read the model and the
// channel arrays through device, so it is usable as long as the handle is.
struct dr_media_device
{
    dr_device* device;
    // Has to match the view's place in dr_device::media, where DANTE_MEDIA_TYPE_AUDIO sits at
    // index 0 and the next types follow.
    uint32_t media_type;
};

/** The cached device properties: values as the device reported them. */
struct dr_device_properties
{
    uint32_t available;
    uint32_t settable;
    // Nanoseconds, while the calls that set or return latencies work in microseconds: 1000000 here
    // corresponds to 1000 there.
    uint32_t tx_latency_ns;         // 0x8205
    uint32_t rx_latency_ns;         // 0x8306
    uint16_t tx_fpp;                // 0x210
    uint16_t unicast_fpp;           // 0x211
    uint32_t unicast_latency_ns;    // 0x8301
    uint32_t value_8304;
    uint16_t value_310;
    uint32_t value_8204;
    uint32_t value_8302;
    uint32_t value_8060;
    // The value that dr_media_device_set_tx_audio_delay compares with, so setting the same delay
    // again counts as no change.
    uint32_t tx_audio_delay_us;     // 0x8218, kept in microseconds
    uint32_t value_8219_us;
    uint16_t value_311;
    uint16_t value_303;
    uint32_t value_0f0;
    uint32_t value_022;
    uint32_t value_201;
    uint16_t value_063;
    char text_8021[16];
    uint16_t rx_port_first;
    uint16_t rx_port_last;
};

// The handle for one device. It joins the model with routing state; pointers such as labels and
// display_groups can be null, so code that uses them has to test first.
struct dr_device
{
    // The media view getters test this for null and then report zero channels or
    // AUD_ERR_INVALIDSTATE.
    drm_device* model;
    dr_devices* devices;
    aud_env* env;
    aud_list_node node;
    uint32_t via_ddm;
    ddp_domain_routing_address domain_device;
    uint32_t lookup_id;
    dr_device_changed_fn changed;
    dr_device_addresses* addresses;
    uint32_t address_hook;
    // Holds the internal DR_DEVICE_STATE_ values, not the public ones.
    int32_t state;
    // Marks for whole components, indexed by dr_device_component. They stand apart from the stale
    // fields of single channels, labels and groups, and dr_media_device_first_stale_component
    // looks at those single marks, not at this array.
    int32_t stale[DR_NUM_COMPONENTS];
    uint8_t router_major;
    uint8_t router_minor;
    uint16_t router_patch;
    uint16_t arc_version;
    dante_advertised_name_t requested_name;
    dante_advertised_name_t advertised_name;
    dante_name_t device_name;
    uint32_t router_status;
    uint32_t node_flags;
    // Pointers in global id order, id n at index n - 1, with the channels of one media type side
    // by side. The media views hand out pointers into this array, so changing the order or moving
    // the array would break their lists.
    dr_txchannel** txchannels;
    // Needs the same order as txchannels, for the same reason.
    dr_rxchannel** rxchannels;
    // Null when there is no label table; the stale search then finds no stale label.
    dr_txlabels* labels;
    dr_txflows* txflows;
    dr_rxflows* rxflows;
    dr_device_properties properties;
    uint32_t deferring;
    uint32_t pending;
    uint32_t capability_progress;
    aud_error_t error_code;
    char error_action[128];
    uint8_t media_types;
    // Stored inside the handle, so views are not freed on their own. The channel getters refuse a
    // view whose device pointer is null, so that pointer has to be set before use.
    dr_media_device media[DRM_NUM_MEDIA_TYPES];
    // Made by dr_display_groups_new, then freed and reset to null by dr_display_groups_delete.
    dr_display_groups* display_groups;
    uint32_t safe_mode;
};

// Receive channels (the routing layer's part behind the model's record)

struct dr_rxchannel
{
    // Must remain the first member. The media getters turn a drm_rxchannel pointer into a
    // dr_rxchannel pointer with a plain cast, which is right just while both share one address.
    drm_rxchannel model;
    dr_device* device;
    uint16_t template_id;
    uint8_t available_mask;
    uint8_t receiving_mask;
    char subscription[64];
    uint8_t rx_state_flags[2];
    uint8_t* rx_state_refs[2];
    uint32_t stale;
};

struct dr_txchannel
{
    // First for the same reason as in dr_rxchannel: the transmit getters cast between the two
    // pointer types.
    drm_txchannel model;
    dr_device* device;
    uint32_t stale;
};

/** A label as handed out for a channel. */
struct dr_txlabel
{
    dr_txchannel* channel;
    uint16_t id;
    dante_name_t name;
};

// The position of a slot gives the label id, and ids start at 1: slot 0 is label 1.
struct dr_txlabel_slot
{
    drm_txlabel* label;
    uint32_t stale;
    dr_txchannel* channel;
};

struct dr_txlabels
{
    uint16_t count;
    uint16_t with_channel;
    // count slots long, so the ids 1 to count fall inside it.
    dr_txlabel_slot* slots;
};

/** What a label query or request did to the table: changed (set, never cleared here) and how a
    changed slot's staleness follows (0: just read, fresh; 1: changed on the device's behalf). */
struct dr_txlabel_change
{
    uint32_t changed;
    uint32_t stale_mode;
};

// Flows

struct dr_rxflow
{
    dr_handle_entry* link;
    dr_device* device;
    // Part of this object, whereas dr_txflow points to a flow record held elsewhere.
    drm_rxflow flow;
    drm_rxflow_buffers buffers;
    uint32_t buffers_allocated;
    uint16_t block_size;
};

struct dr_rxflows
{
    dr_device* device;
    dr_handles* handles;
    uint16_t count;
    uint16_t capacity;
    // An array of pointers: growing it moves the pointers and not the flows, so the address of a
    // dr_rxflow survives.
    dr_rxflow** items;
    uint16_t max_slots;
};

struct dr_txflow
{
    dr_handle_entry* link;
    dr_device* device;
    drm_txflow* flow;
};

struct dr_txflows
{
    dr_device* device;
    dr_handles* handles;
    uint16_t count;
    uint16_t capacity;
    // An array of the flows themselves. Growing it can move them, so a dr_txflow pointer has to be
    // fetched again after a flow was added.
    dr_txflow* items;
    uint16_t max_slots;
};

struct dr_display_group_entry
{
    // Belongs to the device model; deleting the table leaves it alone.
    drm_display_group* group;
    // Starts at 1, goes to 0 on a successful dr_display_group_update, and back to 1 when the
    // groups are marked stale.
    uint32_t stale;
};

struct dr_display_groups
{
    // Set at creation to the model's highest group id, so group n is entries[n - 1] and id 0 is
    // not valid.
    uint16_t count;
    dr_display_group_entry* entries;
};

// Device addresses

enum : uint32_t
{
    // These are single bits, so a slot's flags can hold more than one: 0x5 is valid and querying
    // at the same time.
    DR_ADDRESS_VALID = 0x1,
    DR_ADDRESS_RESOLVING = 0x2,
    DR_ADDRESS_QUERYING = 0x4,
};

struct dr_device_address
{
    // Leads from a slot through dr_device_addresses back to the handle, for calls such as
    // dr_device_address_process_socket that are given the slot alone.
    dr_device_addresses* owner;
    uint32_t flags;
    uint32_t interface_index;
    dt_sd_ref* ref;
    int socket;
    char host[1009];
    uint16_t port;
    aud_sockaddr address;
};

struct dr_device_addresses
{
    dr_device* device;
    uint32_t count;
    // Room for two addresses, stored in place, so count must not go above 2.
    dr_device_address slots[2];
    aud_error_t last_error;
};

/** The configuration a handle is opened with: the advertised name and, where the device is
    reached directly at known addresses, those addresses (no resolving). */
struct dr_device_open_config
{
    const char* name;
    // At most 2, the size of the addresses array below.
    uint32_t num_addresses;
    uint32_t flags;
    aud_sockaddr addresses[2];
};

// Device set (request pool, socket, domain events)

aud_error_t dr_devices_new_dapi (dapi* instance, dr_devices** out);
aud_error_t dr_devices_set_request_limit (dr_devices* devices, uint32_t limit);
// Returns a result, unlike dr_device_delete, so the caller can learn that the deletion failed.
aud_error_t dr_devices_delete (dr_devices* devices);
aud_env* dr_devices_get_env (const dr_devices* devices);
aud_event_loop* dr_devices_events (const dr_devices* devices);
dr_handles* dr_devices_get_handles (const dr_devices* devices);
const aud_interface* dr_devices_get_localhost (const dr_devices* devices);
routing_domain* dr_devices_get_routing_domain (const dr_devices* devices);
dapi_component* dr_devices_get_component (const dr_devices* devices);
const dante_domain_uuid* dr_devices_get_domain_uuid (const dr_devices* devices);
bool dr_devices_get_ddm_is_connected (const dr_devices* devices);
uint32_t dr_devices_get_fire_callbacks_on_manual_events (const dr_devices* devices);
aud_error_t dr_devices_update_socket (dr_devices* devices, int socket, aud_socket_event_fn handler, void* context);
aud_error_t dr_devices_enable_protocol (dr_devices* devices, uint32_t protocol, const char* path);
void dr_devices_on_device_created (dr_devices* devices, dr_device* device);
void dr_devices_on_device_deleting (dr_devices* devices, dr_device* device);
void dr_devices_on_device_closed (dr_devices* devices, dr_device* device);
// Claims a slot, and the claim has to be ended. dr_device_send_request shows the pattern:
// dr_devices_cancel_request follows if building or sending the packet fails.
aud_error_t dr_devices_allocate_request (dr_devices* devices, dr_device* device, dr_device_response_fn callback, dr_request_id_t* out);
dgcp_msg_buf* dr_devices_get_request_packet (dr_devices* devices, dr_request_id_t request);
uint64_t dr_devices_get_default_request_packet_size (const dr_devices* devices);
aud_error_t dr_devices_set_request_code (dr_devices* devices, dr_request_id_t request, int32_t code);
int32_t dr_devices_get_request_code (dr_devices* devices, dr_request_id_t request);
aud_error_t dr_devices_set_request_result (dr_devices* devices, dr_request_id_t request, aud_error_t result);
aud_error_t dr_devices_complete_request (dr_devices* devices, dr_request_id_t request, aud_error_t result);
aud_error_t dr_devices_cancel_request (dr_devices* devices, dr_request_id_t request);
dr_request* dr_devices_get_request (dr_devices* devices, const dgcp_msg* message);
uint32_t dr_devices_num_requests_in_flight (const dr_devices* devices);
aud_error_t dr_devices_send_message (dr_devices* devices, dr_request_id_t request, dgcp_msg_buf* packet, dr_device_addresses* addresses);
// The relayed form of dr_devices_send_message: the target is a domain address, where the direct
// call takes the handle's socket addresses.
aud_error_t dr_devices_send_message_via_ddm (dr_devices* devices, dr_request_id_t request, dgcp_msg_buf* packet, ddp_domain_routing_address device);
void dr_devices_dapi_socket_fired (uint32_t status, int socket, uint32_t kind, void* context);
void dr_devices_on_recv_msg (const dapi_ddp_component__on_recv_msg* message, void* context);
aud_error_t dr_devices_process_domain_message (dr_devices* devices, const uint8_t* message, uint16_t size);
aud_error_t dr_devices_process_domain_error (dr_devices* devices, uint16_t domain_request_id, aud_error_t error);
void dr_devices_on_event (dapi_component* component, const dapi_component_event* event);

// Device handle (lifecycle, state, staleness, names)

aud_error_t dr_device_open_remote (dr_devices* devices, const char* name, dr_device** out);
aud_error_t dr_device_open_with_config (dr_devices* devices, const dr_device_open_config* config, dr_device** out);
void dr_device_close (dr_device* device);
aud_error_t dr_device_close_rename (dr_device* device, const char* name);
void dr_device_delete (dr_device* device);
void dr_device_set_changed_callback (dr_device* device, dr_device_changed_fn callback);
int32_t dr_device_get_state (const dr_device* device);
const char* dr_device_get_error_state_action (const dr_device* device);
aud_error_t dr_device_get_error_code (const dr_device* device);
const char* dr_device_get_name (const dr_device* device);
void dr_device_set_state (dr_device* device, int32_t state, aud_error_t code, const char* action);
aud_error_t dr_device_check_state_at_least (const dr_device* device, int32_t state);
// AUD_SUCCESS means that the state matches; dr_display_groups_new passes other results on to its
// caller unchanged.
aud_error_t dr_device_check_state_equals (const dr_device* device, int32_t state);
void dr_device_fire_changes (dr_device* device, uint32_t changes);
void dr_device_mark_component_stale (dr_device* device, uint32_t component);
void dr_device_mark_component_and_children_stale (dr_device* device, uint32_t component, uint32_t manual);
void dr_device_mark_component_stale_inner (dr_device* device, uint32_t component, uint32_t manual);
int32_t dr_device_is_component_stale (const dr_device* device, uint32_t component);
dr_devices* dr_device_get_devices (const dr_device* device);
aud_env* dr_device_get_env (const dr_device* device);
aud_list_node* dr_device_get_list_node (dr_device* device);
uint16_t dr_device_get_request_version (const dr_device* device);
bool dr_device_is_media_supported (const dr_device* device);
bool dr_device_is_media_type_supported (const dr_device* device, uint32_t media_type);
uint16_t dr_device_max_display_group_id (const dr_device* device);
// Channels of all media types together. dr_device_get_media_txchannels comes here for
// DRM_MEDIA_TYPE_ALL and goes through a media view for a single type.
aud_error_t dr_device_get_txchannels__all (const dr_device* device, uint16_t* count, dr_txchannel*** channels);
aud_error_t dr_device_get_rxchannels__all (const dr_device* device, uint16_t* count, dr_rxchannel*** channels);
aud_error_t dr_device_get_txchannels (const dr_device* device, uint16_t* count, dr_txchannel*** channels);
aud_error_t dr_device_get_rxchannels (const dr_device* device, uint16_t* count, dr_rxchannel*** channels);
dr_txchannel* dr_device_get_txchannel_by_id (const dr_device* device, uint16_t id);
dr_txchannel* dr_device_txchannel_with_id (const dr_device* device, uint16_t id);
dr_rxchannel* dr_device_rxchannel_with_id (const dr_device* device, uint16_t id);
uint16_t dr_device_get_num_rxchannels (const dr_device* device);
dr_rxchannel* dr_device_get_rxchannel (const dr_device* device, uint16_t index);
uint16_t dr_device_num_txchannels (const dr_device* device);
uint16_t dr_device_num_rxchannels_all (const dr_device* device);
dr_txchannel* dr_device_txchannel_with_name (const dr_device* device, const char* name, uint32_t flags);
void dr_device_init_packet (dr_device* device, dgcp_msg_buf* packet, uint16_t opcode);
aud_error_t dr_device_send_message_to_device (dr_device* device, dr_request_id_t request, dgcp_msg_buf* packet);
aud_error_t dr_device_ping (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request);
aud_error_t dr_device_extract_arcp_info (dr_device* device, const uint8_t* txt, uint16_t length);
void dr_device_socket_address_changed (dr_device* device);

/** The field takes the value; whether that changed it. */
template <typename T>
inline bool dr_store (T& field, T value)
{
    // T is deduced from both arguments, so their types must agree: a plain 5 for a uint16_t field
    // does not compile without a cast. Storing 7 over 5 returns true, 7 over 7 returns false. To
    // track several fields, join the results with |, since || would skip the later stores.
    if (field == value)
        return false;

    field = value;
    return true;
}

/** One request to the device: allocated with the callback, its packet written by
    build (packet, request) → aud_error_t, then sent. A failure to build or send gives the slot
    back and is returned; on success the request id goes out. */
template <typename Build>
aud_error_t dr_device_send_request (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out, Build&& build)
{
    dr_devices* devices = dr_device_get_devices (device);
    dr_request_id_t request = nullptr;
    // Nothing has been claimed if this fails, so the early return has nothing to give back.
    aud_error_t result = dr_devices_allocate_request (devices, device, callback, &request);

    if (result != AUD_SUCCESS)
        return result;

    dgcp_msg_buf* packet = dr_devices_get_request_packet (devices, request);
    // build runs once, before this function returns, so a lambda may capture locals by reference.
    // It is given the id as well, for calls such as dr_devices_set_request_code.
    result = build (packet, request);

    // Skipped when build failed, so a half-written packet is not sent.
    if (result == AUD_SUCCESS)
        result = dr_device_send_message_to_device (device, request, packet);

    // Failures of build and of sending meet here. The caller gets that first error, not the
    // outcome of the cancel.
    if (result != AUD_SUCCESS)
    {
        dr_devices_cancel_request (devices, request);
        return result;
    }

    // Written after the send has succeeded; on a failure the caller's variable keeps its old
    // value. A caller with no use for the id passes null.
    if (out != nullptr)
        *out = request;

    return AUD_SUCCESS;
}

/** A header and a query range body of one range. */
void dr_device_init_range_packet (dr_device* device, dgcp_msg_buf* packet, uint16_t opcode, uint16_t first, uint16_t last);
/** A request naming one id, {0, id}: mute, unmute, enable, disable, unsubscribe. */
aud_error_t dr_device_send_id_request (dr_device* device, dr_device_response_fn callback, dr_request_id_t* out, uint16_t opcode, uint16_t id);

// Queries and responses

aud_error_t dr_device_update_component (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request, uint32_t component);
aud_error_t dr_device_update_txchannels (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request, uint32_t unused);
aud_error_t dr_device_update_rxchannels (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request, uint32_t unused);
aud_error_t dr_device_update_txlabels (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request);
aud_error_t dr_device_update_txflows (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request);
aud_error_t dr_device_update_rxflows (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request);
aud_error_t dr_device_update_display_groups (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request);
// The packet pointer is passed by address, so the callee can change it; use the pointer as it
// stands after the call.
aud_error_t dr_device_prepare_resource_query (dr_device* device, dgcp_msg_buf** packet, dr_request_id_t request, uint16_t first, uint16_t legacy_opcode,
                                              uint16_t media_opcode);
// The direct path knows the sender and receives it as source. dr_device_handle_response_internal
// has no such parameter, so a check on the sender belongs before that call.
void dr_device_handle_socket_response (dr_device* device, dr_request* request, const aud_sockaddr* source, const dgcp_msg* message);
void dr_device_handle_domain_response (dr_device* device, dr_request* request, const dgcp_msg* message);
void dr_device_handle_response_internal (dr_device* device, dr_request* request, const dgcp_msg* message);
void dr_device_update_flowsub_channels (dr_device* device);

// Capabilities and properties

aud_error_t dr_device_query_capabilities (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request);
aud_error_t dr_device_update_properties (dr_device* device, dr_device_response_fn callback, dr_request_id_t* request);
// The latency is in microseconds, but the cached fields are 32-bit nanoseconds, which hold at most
// 4294967 whole microseconds, a little under 4.3 seconds.
aud_error_t dr_device_set_unicast_performance_us (dr_device* device, uint32_t latency_us, uint16_t fpp, dr_device_response_fn callback,
                                                  dr_request_id_t* request);
uint32_t dr_device_get_tx_latency_min_us (const dr_device* device);
uint32_t dr_device_get_rx_latency_min_us (const dr_device* device);
uint16_t dr_device_get_tx_fpp (const dr_device* device);

// Receive channels

void dr_rxchannel_init (dr_device* device, dr_rxchannel* channel);
aud_error_t dr_rxchannel_update (dr_rxchannel* channel, const uint8_t* entry, const dgcp_msg* message, int* changed);
aud_error_t dr_rxchannel_media_update (dr_rxchannel* channel, const uint8_t* entry, const dgcp_msg* message, int* changed);
aud_error_t dr_rxchannel_update_subscription (dr_rxchannel* channel, uint16_t template_id, const char* tx_channel, const char* tx_device, uint8_t status,
                                              int* changed);
void dr_rxchannel_set_flow_slot_id (dr_rxchannel* channel, uint16_t slot);
void dr_rxchannel_set_flowsub_schedule_remove (dr_rxchannel* channel, uint32_t flag);
uint32_t dr_rxchannel_get_flowsub_schedule_remove (const dr_rxchannel* channel);
uint16_t dr_rxchannel_get_id (const dr_rxchannel* channel);
uint16_t dr_rxchannel_get_global_id (const dr_rxchannel* channel);
uint32_t dr_rxchannel_is_stale (const dr_rxchannel* channel);
const char* dr_rxchannel_get_name (const dr_rxchannel* channel);
const char* dr_rxchannel_get_subscription (const dr_rxchannel* channel);
int dr_rxchannel_is_muted (const dr_rxchannel* channel);
uint32_t dr_rxchannel_get_sample_rate (const dr_rxchannel* channel);
aud_error_t dr_rxchannel_subscribe (dr_rxchannel* channel, dr_device_response_fn callback, dr_request_id_t* request, const char* tx_device,
                                    const char* tx_channel);
aud_error_t dr_rxchannel_set_name (dr_rxchannel* channel, dr_device_response_fn callback, dr_request_id_t* request, const char* name);
aud_error_t dr_rxchannel_set_muted (dr_rxchannel* channel, dr_device_response_fn callback, dr_request_id_t* request, int muted);

// Transmit channels and labels

void dr_txchannel_init (dr_device* device, dr_txchannel* channel);
aud_error_t dr_txchannel_update (dr_txchannel* channel, const uint8_t* entry, const dgcp_msg* message, int* changed);
aud_error_t dr_txchannel_media_update (dr_txchannel* channel, const uint8_t* entry, const dgcp_msg* message, int* changed);
void dr_txchannel_set_flag_internal (dr_txchannel* channel, uint16_t bits, int on);
uint16_t dr_txchannel_get_id (const dr_txchannel* channel);
uint16_t dr_txchannel_get_global_id (const dr_txchannel* channel);
uint32_t dr_txchannel_get_media_type (const dr_txchannel* channel);
uint32_t dr_txchannel_is_stale (const dr_txchannel* channel);
const char* dr_txchannel_get_default_name (const dr_txchannel* channel);
int dr_txchannel_is_muted (const dr_txchannel* channel);
int dr_txchannel_is_enabled (const dr_txchannel* channel);
uint32_t dr_txchannel_get_sample_rate (const dr_txchannel* channel);
aud_error_t dr_txchannel_get_txlabels (const dr_txchannel* channel, uint16_t* count, dr_txlabel* labels);
int dr_txchannel_has_name (const dr_txchannel* channel, const char* name, uint32_t flags);
aud_error_t dr_txchannel_add_txlabel (dr_txchannel* channel, dr_device_response_fn callback, dr_request_id_t* request, const char* text, uint32_t flags);
aud_error_t dr_txchannel_remove_txlabel (dr_txchannel* channel, dr_device_response_fn callback, dr_request_id_t* request, const char* text);
aud_error_t dr_txchannel_set_muted (dr_txchannel* channel, dr_device_response_fn callback, dr_request_id_t* request, int muted);
aud_error_t dr_txchannel_set_enabled (dr_txchannel* channel, dr_device_response_fn callback, dr_request_id_t* request, int enabled);
aud_error_t dr_txchannel_send_relabel_req (dr_txchannel* channel, const char* text, uint16_t label_id, dr_device_response_fn callback,
                                           dr_request_id_t* request, int add);
aud_error_t dr_txlabels_new (dr_device* device);
void dr_txlabels_delete (dr_device* device);
// The changed field of change is set and not cleared, so it has to start at 0 if the caller wants
// to know about this one call.
aud_error_t dr_txlabel_set (dr_device* device, uint16_t label_id, uint16_t channel_id, const char* text, dr_txlabel_change* change);
aud_error_t dr_txlabel_delete (dr_device* device, uint16_t label_id, dr_txlabel_change* change);
aud_error_t dr_txlabels_get_for_channel (const dr_txchannel* channel, uint16_t* count, dr_txlabel* labels);
uint16_t dr_txlabels_id_for_name (const dr_device* device, const char* text);
dr_txchannel* dr_txlabels_channel_for_name (const dr_device* device, const char* text, uint16_t* label_id);
int dr_txlabels_mark_stale_inner (dr_device* device);

// Flows, display groups, media devices, results

const char* dr_error_message (aud_error_t code, char* buffer);
// Several statuses share one result, so keep the raw status where the exact cause matters.
aud_error_t dgcp_status_to_aud_error (uint16_t status);
// Takes the internal state. Given the public ACTIVE, which is 5, it would answer QUERIED.
const char* dr_device_internal_state_to_string (int32_t state);
// first and last are rewritten in place. Use them after a return of 1; on 0, last may already have
// been clamped to count.
int dr_check_arcp_range (uint16_t* first, uint16_t* last, uint16_t count);
dr_rxflows* dr_rxflows_new (dr_device* device, dr_handles* handles, uint16_t max_slots);
void dr_rxflows_delete (dr_rxflows* flows);
void dr_rxflows_clear (dr_rxflows* flows);
aud_error_t dr_rxflow_ensure_space (dr_rxflows* flows);
aud_error_t dr_rxflows_add_flow_internal (dr_rxflows* flows, const arcp_rx_flow* bundle, const dgcp_msg* message);
aud_error_t dr_rxflows_add_media_flow_internal (dr_rxflows* flows, const uint8_t* entry, const dgcp_msg* message);
aud_error_t dr_rxflows_add_template_internal (dr_rxflows* flows, const drm_rxflow* flow, dr_rxflow** out);
dr_txflows* dr_txflows_new (dr_device* device, dr_handles* handles, uint16_t max_slots);
void dr_txflows_delete (dr_txflows* flows);
void dr_txflows_clear (dr_txflows* flows);
aud_error_t dr_txflows_add_flow_internal (dr_txflows* flows, const uint8_t* bundle, const dgcp_msg* message);
aud_error_t dr_txflows_add_media_flow_internal (dr_txflows* flows, const uint8_t* entry, const dgcp_msg* message);
// Call it once the model knows its highest group id: a highest id of 0 gives AUD_ERR_INVALIDDATA.
// A second call without a delete between gives AUD_ERR_ALREADY.
aud_error_t dr_display_groups_new (dr_device* device);
void dr_display_groups_delete (dr_device* device);
// changed is overwritten with the outcome of this one element, so a loop over several elements has
// to gather the results itself. On an error it is left alone.
aud_error_t dr_display_group_update (dr_display_group_entry* entry, const uint8_t* element, const dgcp_msg* message, int* changed);
uint32_t dr_display_group_is_stale (const dr_device* device, uint16_t id);
int dr_display_groups_mark_stale_inner (dr_device* device);
dr_media_device* dr_media_device_for_media_type (dr_device* device, uint32_t media_type);
// 0 covers a null view, a device that is not far enough along and a media type without channels
// alike.
uint16_t dr_media_device_num_rxchannels (const dr_media_device* view);
// Either out parameter may be null. The list is part of the handle's own array and not a copy, so
// the caller must not free it; it is null when the count is 0.
aud_error_t dr_media_device_get_txchannels (const dr_media_device* view, uint16_t* count, dr_txchannel*** channels);
aud_error_t dr_media_device_get_rxchannels (const dr_media_device* view, uint16_t* count, dr_rxchannel*** channels);
// id counts within the media type. If the video channels start at global id 65, id 1 on the video
// view gives the channel with global id 65.
aud_error_t dr_media_device_txchannel_by_id (const dr_media_device* view, uint16_t id, dr_txchannel** channel);
aud_error_t dr_media_device_rxchannel_by_id (const dr_media_device* view, uint16_t id, dr_rxchannel** channel);
aud_error_t dr_device_get_media_txchannels (const dr_device* device, uint32_t media_type, uint16_t* count, dr_txchannel*** channels);
aud_error_t dr_device_get_media_rxchannels (const dr_device* device, uint32_t media_type, uint16_t* count, dr_rxchannel*** channels);
// For a valid view, 0 means that nothing is stale, that the list could not be read, or that the
// component is not one of those searched, so it is no proof of fresh data.
uint16_t dr_media_device_first_stale_component (const dr_media_device* view, uint32_t component);
// Takes no callback and sends no request: it records the delay, in microseconds, in the cached
// properties, and tells through changed whether the value is new.
aud_error_t dr_media_device_set_tx_audio_delay (dr_media_device* view, uint32_t delay, int* changed);

// Shared record helpers

aud_error_t dr_ident_set_labels (drm_resource_identity* record, const char* name, const char* default_name, int* changed);
void dr_read_arcp_channel_formats (const uint8_t* format, dante_formats* formats);
/** A media-form element's format (by its media type) into a record's format; one that does not
    read empties the record's without counting as a change. Whether it changed. */
int dr_read_element_format (const dgcp_msg* message, uint32_t media_type, uint16_t offset, dante_media_format* format);

// Address resolution

dr_device_addresses* dr_device_addresses_new (dr_device* device, uint32_t count);
void dr_device_addresses_close (dr_device_addresses* addresses);
void dr_device_addresses_delete (dr_device_addresses* addresses);
uint32_t dr_device_addresses_num_addresses (const dr_device_addresses* addresses);
const aud_sockaddr* dr_device_addresses_address_at_index (const dr_device_addresses* addresses, uint32_t index);
uint32_t dr_device_addresses_num_valid_addresses (const dr_device_addresses* addresses);
void dr_device_addresses_set_address_at_index (dr_device_addresses* addresses, uint32_t index, const aud_sockaddr* address);
aud_error_t dr_device_addresses_resolve_address_at_index (dr_device_addresses* addresses, uint32_t index, uint32_t interface_index);
void dr_device_addresses_socket_fired (uint32_t status, int socket, uint32_t kind, void* context);
aud_error_t dr_device_address_process_socket (dr_device_address* slot);
// txt holds txt_length bytes of length-prefixed strings, as DNS-SD TXT records do, so it must be
// read by length and not as a C string.
void device_address_resolve_callback (dt_sd_ref* ref, uint32_t flags, uint32_t interface_index, dt_sd_error error, const char* fullname,
                                      const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt, void* context);
// rdata is rdlength raw bytes whose layout depends on rrtype; it has no terminating zero to rely
// on.
void device_address_query_callback (dt_sd_ref* ref, uint32_t flags, uint32_t interface_index, dt_sd_error error, const char* fullname, uint16_t rrtype,
                                    uint16_t rrclass, uint16_t rdlength, const void* rdata, uint32_t ttl, void* context);

// Routing over the Domain Manager

aud_error_t routing_domain_new (dr_devices* devices, routing_domain** out);
void routing_domain_delete (routing_domain* domain);
uint16_t routing_domain_get_max_packet_size (const routing_domain* domain);
uint16_t routing_domain_client_get_ddp_request_id (routing_domain* domain);
aud_error_t routing_domain_send_device_request (routing_domain* domain, ddp_domain_routing_address device, uint16_t request_id, const uint8_t* request,
                                                uint16_t length);
// lookup_id receives the number that routing_domain_cancel_lookup takes. context is meant for the
// callbacks, so it has to outlive the lookup.
aud_error_t routing_domain_lookup_device_with_name (routing_domain* domain, void* context, dapi_domain_lookup_record_fn record_callback,
                                                    dapi_domain_lookup_closed_fn closed_callback, const char* name, uint32_t* lookup_id);
aud_error_t routing_domain_cancel_lookup (routing_domain* domain, uint32_t lookup_id);
// DDP statuses have this conversion of their own; dgcp_status_to_aud_error masks and groups values
// for DGCP and does not fit them.
aud_error_t routing_domain_ddp_status_to_error (uint16_t status);
void routing_domain_handle_receive_msg (routing_domain* domain, const dapi_ddp_component__on_recv_msg* message);
aud_error_t dr_device_create_lookup (dr_device* device);
void dr_device_on_handle_lookup (void* context, const ddp_domain_device_record* record);
void dr_device_on_lookup_closed (void* context, uint32_t reason, uint16_t status);
dr_handles* dr_handles_new (uint32_t capacity);
// Flows hold links to entries of the table, so they have to be gone before it is deleted.
aud_error_t dr_handles_delete (dr_handles* handles);
