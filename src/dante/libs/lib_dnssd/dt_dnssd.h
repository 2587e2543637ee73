#pragma once

// The stack's DNS-SD support records: a handle with a shared connection and deferred callbacks,
// services (one reference each) and record queries, as the Domain Manager discovery over mDNS
// keeps them. Only their release and teardown run in this system.

#include "dante/libs/lib_dnssd/dt_sd.h"

enum : uint32_t
{
    DT_DNSSD_FLAG_SHARED_PROCESSING = 0x4000,
    DT_DNSSD_QUERY_IN_CALLBACK = 0x100,
    DT_DNSSD_QUERY_DELETE_PENDING = 0x200,
};

enum { DT_DNSSD_POSTPROCESS_BLOCK_ENTRIES = 16 };

typedef void (*dt_dnssd_postprocess_fn) (void* context_copy);

struct dt_dnssd_service;

struct dt_dnssd_postprocess_entry
{
    dt_dnssd_postprocess_fn callback;
    void* context;
    dt_dnssd_service* service;
};

struct dt_dnssd_postprocess_block
{
    uint32_t count;
    dt_dnssd_postprocess_block* next;
    dt_dnssd_postprocess_entry entries[DT_DNSSD_POSTPROCESS_BLOCK_ENTRIES];
};

struct dt_dnssd_postprocess_list
{
    dt_dnssd_postprocess_block* pending;
    dt_dnssd_postprocess_block* running;
};

struct dt_dnssd
{
    aud_event_loop* loop;
    dt_sd_ref* connection;
    uint32_t flags;
    dt_dnssd_postprocess_list postprocess;
};

struct dt_dnssd_service
{
    dt_dnssd* handle;
    dt_sd_ref* ref;
    uint32_t shares_connection;
    aud_socket_event_fn callback;
    void* context;
};

struct dt_dnssd_rdata_list
{
    uint32_t count;
    uint8_t** blocks;
};

struct dt_dnssd_query;
typedef void (*dt_dnssd_query_fn) (dt_dnssd_query* query, void* context);

struct dt_dnssd_query
{
    char* name;
    dt_dnssd_service services[2];
    dt_dnssd_rdata_list rdata[2];
    uint32_t flags;
    dt_dnssd_query_fn callback;
    void* context;
};

/** Processes one result of the reference (the socket argument is not used). */
dt_sd_error dt_dns_sd_process_result (int socket, dt_sd_ref* ref);

/** Opens the handle's shared connection and registers its socket with the loop. */
aud_error_t dt_dnssd_init (dt_dnssd* handle, aud_event_loop* loop, aud_socket_event_fn on_ready, void* context);
/** Defers a callback of a service to the next post-processing run. */
aud_error_t dt_dnssd_postprocess_add (dt_dnssd_postprocess_list* list, dt_dnssd_postprocess_fn callback, void* context, dt_dnssd_service* service);
void dt_dnssd_postprocess (dt_dnssd_postprocess_list* list);
int dt_dnssd_postprocess_remove_service (dt_dnssd_postprocess_list* list, dt_dnssd_service* service);
aud_error_t dt_dnssd_release_service (dt_dnssd_service* service);
aud_error_t dt_dnssd_remove_handler (dt_dnssd_service* service);
aud_error_t dt_dnssd_stop_processing (dt_dnssd* handle);
void dt_dnssd_release (dt_dnssd* handle);
void dt_dnssd_query_delete (dt_dnssd_query* query);
void dt_dnssd_rdata_list_clear (dt_dnssd_rdata_list* list);
