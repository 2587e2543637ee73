#pragma once

// The browse network: the one tree of everything the browser's back ends find (devices, their
// channels and labels, SDP descriptors of announced streams), kept per network, with a callback
// for every node that is added, changed or removed and one for each finished batch.

#include "dante/dante_common/dante_types.h"
#include "dante/libs/lib_dante/cvector_char.h"
#include "dante/libs/lib_dante_adverts/dante_adverts.h"
#include "dante/libs/lib_sap/sdp.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_time.h"

enum : uint32_t
{
    DB_BROWSE_TYPE_MEDIA_DEVICE = 0x01,
    DB_BROWSE_TYPE_MEDIA_CHANNEL = 0x02,
    DB_BROWSE_TYPE_CONMON_DEVICE = 0x04,
    DB_BROWSE_TYPE_SAFE_MODE_DEVICE = 0x08,
    DB_BROWSE_TYPE_UPGRADE_MODE_DEVICE = 0x10,
    DB_BROWSE_TYPE_VIA_DEVICE = 0x20,
    DB_BROWSE_TYPE_SAP = 0x40,
    DB_BROWSE_TYPE_SDP = 0x80,
    DB_BROWSE_TYPES_DEVICES = 0x3D,
    DB_BROWSE_TYPES_SAP = 0xC0,
    DB_BROWSE_TYPES_ALL = 0xFF,
};

enum : aud_error_t
{
    DB_ERR_NO_SUCH_DEVICE = 512,
    DB_ERR_NO_SUCH_CHANNEL = 513,
    DB_ERR_NO_SUCH_SDP = 514,
};

/** The browse configuration (the caller fills the defaults, the browser keeps a copy). */
struct db_browse_config
{
    uint32_t num_networks;
    uint32_t interface_indexes[2];
    uint32_t enabled_networks;
    uint32_t accept_loopback;
    aud_utime resolve_timeout;
};

void db_browse_config_init_defaults (db_browse_config* config);

enum : uint32_t
{
    DB_NODE_TYPE_DEVICE = 0,
    DB_NODE_TYPE_CHANNEL = 1,
    DB_NODE_TYPE_LABEL = 2,
    DB_NODE_TYPE_SDP_DESCRIPTOR = 3,
};

typedef uint32_t db_node_change_t;

enum : db_node_change_t
{
    DB_NODE_CHANGE_ADDED = 0,
    DB_NODE_CHANGE_MODIFIED = 1,
    DB_NODE_CHANGE_REMOVED = 2,
    DB_NODE_CHANGE_UNCHANGED = 3,
};

struct db_browse_network;
struct db_browse_device;
struct db_browse_channel;
struct db_browse_label;
struct db_browse_sdp_descriptor;

struct db_node_t
{
    uint32_t type;

    union
    {
        db_browse_device* device;
        db_browse_channel* channel;
        db_browse_label* label;
        db_browse_sdp_descriptor* sdp;
    } _;
};

typedef void (*db_browse_node_changed_fn) (void* context, const db_node_t* node, db_node_change_t change);
typedef void (*db_browse_network_changed_fn) (void* context);

/** Which networks advertise a record: networks 0 and 1, then every other index (the loopback
    pseudo-network among them); the browse types are their union. */
struct db_network_types
{
    uint32_t browse_types;
    uint32_t networks[3];
};

struct db_browse_address
{
    uint32_t address;  // network order
    uint16_t port;
};

struct db_browse_conmon_part
{
    uint16_t port;
    dante_instance_id instance_id;
    dante_id64 vendor_id;
    uint8_t vba[4];
    dante_id64 manufacturer;
    dante_id64 model;
    uint32_t channels;
};

struct db_browse_via_part
{
    uint16_t port;
    dante_instance_id instance_id;
    dante_version min_version;
    dante_version current_version;
};

struct db_browse_routing_part
{
    uint16_t port;
    dante_version arcp_vers;
    dante_version arcp_min;
    dante_version router_vers;
    char router_info[64];
    dante_id64 manufacturer;
    dante_id64 model;
};

struct db_browse_mode_part
{
    dante_instance_id instance_id;
    uint16_t value;
};

struct db_browse_device
{
    db_browse_network* network;
    db_network_types types;
    uint32_t changed_aspect;
    char name[DANTE_NAME_LENGTH];
    char host_name[DANTE_NAME_LENGTH];
    vector_char fqdn;
    db_browse_address address;
    db_browse_conmon_part conmon;
    db_browse_via_part via;
    db_browse_routing_part routing;
    uint32_t num_channels;
    uint32_t channel_capacity;
    db_browse_channel** channels;
    db_browse_mode_part safe_mode;
    db_browse_mode_part upgrade_mode;
};

struct db_browse_channel
{
    db_browse_device* device;
    db_network_types types;
    char name[DANTE_NAME_LENGTH];
    uint16_t id;
    dante_formats formats;
    uint16_t legacy_encodings;
    uint32_t num_labels;
    uint32_t label_capacity;
    db_browse_label** labels;
};

struct db_browse_label
{
    db_browse_channel* channel;
    db_network_types types;
    char name[DANTE_NAME_LENGTH];
};

struct db_browse_sdp_descriptor
{
    uint32_t key;
    char* name;
    uint32_t name_length;
    sdp_parsed_buffer* buffer;
};

struct db_browse_network
{
    void* context;
    const db_browse_config* config;
    uint32_t types;
    db_browse_node_changed_fn node_changed;
    db_browse_network_changed_fn network_changed;
    uint32_t num_devices;
    uint32_t device_capacity;
    db_browse_device** devices;
    uint32_t num_sdps;
    uint32_t sdp_capacity;
    db_browse_sdp_descriptor** sdps;
};

db_browse_network* db_browse_network_new (const db_browse_config* config, uint32_t types);
void db_browse_network_delete (db_browse_network* tree);
void db_browse_network_set_context (db_browse_network* tree, void* context);
void db_browse_network_set_node_changed_callback (db_browse_network* tree, db_browse_node_changed_fn callback);
void db_browse_network_set_network_changed_callback (db_browse_network* tree, db_browse_network_changed_fn callback);
void db_browse_network_clear (db_browse_network* tree, int notify);
void db_browse_network_clear_devices (db_browse_network* tree, int notify);
void db_browse_network_clear_sdp_descriptors (db_browse_network* tree, int notify);
void db_browse_network_fire_network_changed (db_browse_network* tree);

aud_error_t db_browse_network_add_media_device_on_network (db_browse_network* tree, unsigned network, const char* name, const char* fqdn,
                                                           const db_browse_address* address, uint16_t port, const dante_advert_arcp* advert,
                                                           int* changed);
aud_error_t db_browse_network_add_conmon_device_on_network (db_browse_network* tree, unsigned network, const char* name, const char* fqdn,
                                                            const db_browse_address* address, uint16_t port, const dante_advert_cmcp* advert,
                                                            int* changed);
aud_error_t db_browse_network_add_via_device_on_network (db_browse_network* tree, unsigned network, const char* name, const char* fqdn,
                                                         const db_browse_address* address, uint16_t port, const dante_instance_id* instance_id,
                                                         const dante_version* min_version, const dante_version* current_version, int* changed);
aud_error_t db_browse_network_add_safe_mode_device_on_network (db_browse_network* tree, unsigned network, const char* name, const char* fqdn,
                                                               const dante_instance_id* instance_id, int* changed, uint16_t value);
aud_error_t db_browse_network_add_upgrade_mode_device_on_network (db_browse_network* tree, unsigned network, const char* name, const char* fqdn,
                                                                  const dante_instance_id* instance_id, int* changed, uint16_t value);
aud_error_t db_browse_network_remove_media_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed);
aud_error_t db_browse_network_remove_conmon_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed);
aud_error_t db_browse_network_remove_via_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed);
aud_error_t db_browse_network_remove_safe_mode_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed);
aud_error_t db_browse_network_remove_upgrade_mode_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed);
aud_error_t db_browse_network_remove_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed);
aud_error_t db_browse_network_add_media_channel_on_network (db_browse_network* tree, unsigned network, const char* device_name, const char* channel_name,
                                                            uint16_t channel_id, const dante_formats* formats, int* changed);
aud_error_t db_browse_network_add_media_label_on_network (db_browse_network* tree, unsigned network, const char* device_name, const char* label_name,
                                                          uint16_t channel_id, const dante_formats* formats, int* changed);
aud_error_t db_browse_network_remove_media_channel_or_label_on_network (db_browse_network* tree, unsigned network, const char* device_name,
                                                                       const char* name, int* changed);
/** On success the tree owns the buffer (also when it is dropped as stale). */
aud_error_t db_browse_network_add_sdp_on_network (db_browse_network* tree, unsigned network, uint32_t key, const char* name, sdp_parsed_buffer* buffer,
                                                  int* changed);
aud_error_t db_browse_network_remove_sdp_on_network (db_browse_network* tree, unsigned network, uint32_t key, const char* name, int* changed);

/** Lookups for readers of the tree (exact, case-sensitive names). */
db_browse_device* db_browse_network_find_device (const db_browse_network* tree, const char* name);
db_browse_channel* db_browse_device_channel_with_id (const db_browse_device* device, uint16_t id);
db_browse_label* db_browse_channel_label_with_name (const db_browse_channel* channel, const char* name);
