/*
 * Declares the state and calls of the DNS-SD browse that db_browse creates, starts and deletes as
 * one of its back ends. DB_INDEX_INFOS pairs each service type with a resolved and a lost handler,
 * and the handlers declared at the end have those two signatures. A resolve is a record of its own
 * that points back to its browse and carries the link for the browse's lists. db_browse uses the
 * calls in a fixed order: new, context and callback, filter and socket limit, start, and stop
 * before delete.
 */
#pragma once

// DNS-SD browsing of the local network: one browse per Dante service type on one shared
// connection, at most a limited number of resolves at a time, each bounded by the resolve
// time-out; what resolves goes into the browse network, what goes away leaves it.

#include "dante/dante_browsing_api/db_browse_network.h"
#include "dante/dante_browsing_api/db_via_advert.h"
#include "dante/libs/lib_dnssd/dt_dnssd.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_interface.h"

enum : uint32_t
{
    DB_ADHOC_STATE_STOPPED = 0,
    DB_ADHOC_STATE_START_PENDING = 1,
    DB_ADHOC_STATE_BROWSING = 2,
};

enum : uint32_t
{
    DB_ADHOC_NUM_TYPES = 6,
    // One past the last valid index, as types run from 0 to 5, so it can mark "no type" but must
    // not index DB_INDEX_INFOS or browses.
    DB_ADHOC_TYPE_NONE = 6,
    DB_ADHOC_DEFAULT_RESOLVE_LIMIT = 16,
    DB_ADHOC_SOCKET_MARKER = 0xFEEDCAFEu,
};

struct db_adhoc_browse;
struct db_adhoc_resolve;

/** The shared socket as registered with the event loop. */
struct db_adhoc_socket
{
    void* owner;
    int socket;
    uint32_t marker;
    uint32_t ready;
};

// One resolve of one instance name on one network. The resolved handler receives this record, so
// it can reach the browse through owner and still know which name and type the answer belongs to.
struct db_adhoc_resolve
{
    db_adhoc_browse* owner;
    uint32_t active;
    uint32_t network;
    uint32_t type_index;
    // Room for 63 bytes and the terminator, which is the longest instance name DNS-SD allows in a
    // label.
    char name[64];
    dt_sd_ref* ref;
    db_adhoc_socket socket;
    // There is a single link, so a record can be on one list at a time and has to leave active,
    // pending or finished before it joins another.
    aud_list_node node;
    aud_utime deadline;
};

// The TXT data is raw bytes with an explicit length and not a C string, so handlers must stay
// within txt_length.
typedef void (*db_adhoc_resolved_fn) (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt);
// No resolve record is passed here, so a handler has to find what was lost from the network and
// the name alone.
typedef void (*db_adhoc_lost_fn) (db_adhoc_browse* browse, uint32_t network, const char* name);
typedef void (*db_adhoc_sockets_changed_fn) (db_adhoc_browse* browse);

struct db_index_info
{
    const char* log_name;
    const char* service;
    const char* regtype;
    db_adhoc_resolved_fn resolved;
    db_adhoc_lost_fn lost;
    uint32_t name_limit;
};

extern const db_index_info DB_INDEX_INFOS[DB_ADHOC_NUM_TYPES];

// Holds everything one browse needs between calls. The three lists sort the resolves by progress,
// and resolve_limit bounds how many may run at once.
struct db_adhoc_browse
{
    aud_env* env;
    aud_event_loop* loop;
    aud_interface localhost;
    db_browse_config config;
    uint32_t state;
    uint32_t types;
    // Borrowed from db_browse, which creates the network before this browse and deletes it
    // afterwards.
    db_browse_network* tree;
    char id64_filter[24];
    uint32_t dnssd_flags;
    dt_sd_ref* connection;
    db_adhoc_socket shared;
    // Has one slot for each service type, the same size as DB_INDEX_INFOS.
    dt_sd_ref* browses[DB_ADHOC_NUM_TYPES];
    aud_timer_event* process_timer;
    uint32_t postproc_hook;
    aud_timer_event* start_timer;
    uint32_t num_browses;
    uint32_t resolve_limit;
    aud_list active;
    aud_list pending;
    aud_list finished;
    uint32_t discover_port_zero;
    // db_browse stores itself here and reads it back in its sockets-changed callback.
    void* context;
    db_adhoc_sockets_changed_fn sockets_changed;
    aud_utime now;
    int network_changed;
};

aud_error_t db_adhoc_browse_new (aud_env* env, uint32_t types, db_browse_network* tree, db_adhoc_browse** out);
void db_adhoc_browse_delete (db_adhoc_browse* browse);
uint32_t db_adhoc_browse_num_browses_for_types (uint32_t types);
// db_browse passes a delay of 0 unless a delayed start is pending.
aud_error_t db_adhoc_browse_start_config (db_adhoc_browse* browse, const db_browse_config* config, uint32_t delay_seconds);
aud_error_t db_adhoc_browse_start_continue (db_adhoc_browse* browse);
aud_error_t db_adhoc_browse_stop (db_adhoc_browse* browse, int notify);
aud_error_t db_adhoc_browse_process_ready_sockets (db_adhoc_browse* browse, aud_utime* next_deadline);
aud_error_t db_adhoc_browse_get_sockets (db_adhoc_browse* browse, dante_sockets* sockets);
// The filter may be null, which is what db_browse passes when no filter is present.
aud_error_t db_adhoc_browse_set_id64_filter (db_adhoc_browse* browse, const dante_id64* filter);
aud_error_t db_adhoc_browse_set_max_sockets (db_adhoc_browse* browse, uint32_t sockets);
void db_adhoc_browse_set_discover_port_zero (db_adhoc_browse* browse, uint32_t on);
void* db_adhoc_browse_get_context (const db_adhoc_browse* browse);
void db_adhoc_browse_set_context (db_adhoc_browse* browse, void* context);
void db_adhoc_browse_set_sockets_changed_callback (db_adhoc_browse* browse, db_adhoc_sockets_changed_fn callback);
uint32_t db_adhoc_browse_num_active_resolves (const db_adhoc_browse* browse);
uint32_t db_adhoc_browse_num_pending_resolves (const db_adhoc_browse* browse);

void db_adhoc_browse_media_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt);
void db_adhoc_browse_media_channel_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt);
void db_adhoc_browse_conmon_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt);
void db_adhoc_browse_safe_mode_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt);
void db_adhoc_browse_upgrade_mode_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length,
                                                   const uint8_t* txt);
void db_adhoc_browse_via_device_resolved (db_adhoc_resolve* record, const char* host_target, uint16_t port, uint16_t txt_length, const uint8_t* txt);
void db_adhoc_browse_media_device_lost (db_adhoc_browse* browse, uint32_t network, const char* name);
void db_adhoc_browse_media_channel_lost (db_adhoc_browse* browse, uint32_t network, const char* name);
void db_adhoc_browse_conmon_device_lost (db_adhoc_browse* browse, uint32_t network, const char* name);
void db_adhoc_browse_safe_mode_device_lost (db_adhoc_browse* browse, uint32_t network, const char* name);
void db_adhoc_browse_upgrade_mode_device_lost (db_adhoc_browse* browse, uint32_t network, const char* name);
void db_adhoc_browse_via_device_lost (db_adhoc_browse* browse, uint32_t network, const char* name);
