#pragma once

// The stack's DNS-SD client: browse, resolve, record query and reconfirm in the shape the
// browsing and address resolution code uses, served by the system's mDNS daemon through
// avahi-client. One daemon connection per event loop serves every reference; its watches and
// time-outs live on the event loop, so replies arrive inside the host's processing call.
//
// Each reference that owns a socket (a connection, or an operation started without one) queues
// the replies meant for it and its sub-references; the socket is readable while replies wait,
// and dt_sd_process_result hands out the oldest one to its callback.

#include "dante/platform_all/linux_gcc/platform_shared/aud_event_loop.h"
#include "dante/libs/lib_dnssd/dt_txt.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_log.h"

struct dt_sd_ref;

typedef int32_t dt_sd_error;

enum : dt_sd_error
{
    DT_SD_NO_ERROR = 0,
    DT_SD_ERR_UNKNOWN = -65537,
    DT_SD_ERR_NO_MEMORY = -65539,
    DT_SD_ERR_BAD_PARAM = -65540,
    DT_SD_ERR_BAD_STATE = -65541,
    DT_SD_ERR_SERVICE_NOT_RUNNING = -65563,
};

enum : uint32_t
{
    DT_SD_FLAG_MORE_COMING = 0x1,
    DT_SD_FLAG_ADD = 0x2,
    DT_SD_FLAG_LONG_LIVED_QUERY = 0x100,
    DT_SD_FLAG_FORCE_MULTICAST = 0x400,
    DT_SD_FLAG_SHARE_CONNECTION = 0x4000,
};

enum : uint16_t
{
    DT_SD_RR_TYPE_A = 1,
    DT_SD_RR_TYPE_PTR = 12,
    DT_SD_RR_CLASS_IN = 1,
};

enum { DT_SD_MAX_DOMAIN_NAME = 1009 };

typedef void (*dt_sd_browse_reply) (dt_sd_ref* ref, uint32_t flags, uint32_t interface_index, dt_sd_error error, const char* name, const char* regtype,
                                     const char* domain, void* context);
/** Port in network order; the TXT record as received (length-prefixed strings). */
typedef void (*dt_sd_resolve_reply) (dt_sd_ref* ref, uint32_t flags, uint32_t interface_index, dt_sd_error error, const char* fullname,
                                      const char* hosttarget, uint16_t port, uint16_t txt_length, const uint8_t* txt, void* context);
typedef void (*dt_sd_query_reply) (dt_sd_ref* ref, uint32_t flags, uint32_t interface_index, dt_sd_error error, const char* fullname, uint16_t rrtype,
                                    uint16_t rrclass, uint16_t rdlength, const void* rdata, uint32_t ttl, void* context);

/** A connection whose socket carries the replies of every operation started on it. */
dt_sd_error dt_sd_create_connection (aud_event_loop* loop, dt_sd_ref** connection);
/** The socket to wait on for reading; -1 for a sub-reference (its replies come through its
    connection's socket) or a null reference. */
int dt_sd_ref_sock_fd (const dt_sd_ref* ref);
/** Hands out one waiting reply (if any) of this socket to its callback; an error when the
    daemon connection has failed. */
dt_sd_error dt_sd_process_result (dt_sd_ref* ref);
/** Ends the operation (or the connection with every operation on it); queued replies for it are
    dropped. Safe inside its own callback. */
void dt_sd_ref_deallocate (dt_sd_ref* ref);

/** Operations. With flag DT_SD_FLAG_SHARE_CONNECTION, *ref holds the connection on entry and the
    new sub-reference on return; otherwise the loop serves a new reference with its own socket.
    Interface 0 means any. */
dt_sd_error dt_sd_browse (aud_event_loop* loop, dt_sd_ref** ref, uint32_t flags, uint32_t interface_index, const char* regtype, const char* domain,
                          dt_sd_browse_reply callback, void* context);
dt_sd_error dt_sd_resolve (aud_event_loop* loop, dt_sd_ref** ref, uint32_t flags, uint32_t interface_index, const char* name, const char* regtype,
                           const char* domain, dt_sd_resolve_reply callback, void* context);
/** Only IPv4 address records (type A, class IN) are served. */
dt_sd_error dt_sd_query_record (aud_event_loop* loop, dt_sd_ref** ref, uint32_t flags, uint32_t interface_index, const char* fullname, uint16_t rrtype,
                                uint16_t rrclass, dt_sd_query_reply callback, void* context);
/** The daemon offers no reconfirmation: the request is logged (level 6) and dropped. */
dt_sd_error dt_sd_reconfirm_record (aud_log_t* log, uint32_t flags, uint32_t interface_index, const char* fullname, uint16_t rrtype, uint16_t rrclass);

/** "instance.regtype.domain." with '.' and '\' of the instance escaped; -1 when it does not fit
    DT_SD_MAX_DOMAIN_NAME bytes. */
int dt_sd_construct_full_name (char* fullname, const char* service, const char* regtype, const char* domain);
