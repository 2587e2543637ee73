#pragma once

// The environment's log: one record per environment with per-sink maximum levels.
// Levels: 0 None, 1 Critical, 2 Error, 3 Warning, 4 Notice, 5 Info, 6 Debug, 7 Verbose.

#include "dante/platform_all/linux_gcc/platform_shared/aud_sockaddr.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_time.h"

#include <cstdarg>
#include <cstdio>

enum : uint32_t
{
    AUD_LOGLEVEL_NONE = 0,
    AUD_LOGLEVEL_CRITICAL = 1,
    AUD_LOGLEVEL_ERROR = 2,
    AUD_LOGLEVEL_WARNING = 3,
    AUD_LOGLEVEL_NOTICE = 4,
    AUD_LOGLEVEL_INFO = 5,
    AUD_LOGLEVEL_DEBUG = 6,
    AUD_LOGLEVEL_VERBOSE = 7,
};

enum : uint32_t
{
    AUD_LOG_TIMESTAMP_NETWORK = 0x01,
    AUD_LOG_TIMESTAMP_STDOUT = 0x02,
    AUD_LOG_TIMESTAMP_STDERR = 0x04,
    AUD_LOG_TIMESTAMP_FILE = 0x08,
    AUD_LOG_TIMESTAMP_SYSLOG = 0x10,
    AUD_LOG_TIMESTAMP_CALLBACK = 0x20,
};

enum { AUD_LOG_DATAGRAM_MAX = 1458, AUD_LOG_BUFFER_SIZE = 16384 };

struct aud_log_t;
typedef void (*aud_log_callback_fn) (aud_log_t* log, const char* timestamp, uint32_t level, const char* text, size_t length);

struct aud_log_endpoint
{
    aud_sockaddr destination;
    int socket;
};

struct aud_log_t
{
    uint32_t max_level;
    uint32_t network_max;
    uint32_t stdout_max;
    uint32_t stderr_max;
    uint32_t file_max;
    uint32_t syslog_max;
    uint32_t callback_max;
    uint32_t timestamp_flags;
    FILE* file;
    aud_log_endpoint network[2];
    aud_log_callback_fn callback;
    char* buffer;
    size_t buffer_size;
    bool fixed_buffer;
};

aud_log_t* aud_log_new();
void aud_log_delete (aud_log_t* log);
void aud_log (aud_log_t* log, uint32_t level, const char* format, ...) __attribute__ ((format (printf, 3, 4)));
void aud_vlog (aud_log_t* log, uint32_t level, const char* format, va_list arguments);
void aud_vlog_timestamp (aud_log_t* log, uint32_t level, const aud_utime* time, const char* format, va_list arguments);
void aud_log_str (aud_log_t* log, uint32_t level, const char* text);
const char* aud_loglevel_to_string (uint32_t level);
void aud_log_to_stream (FILE* stream, const char* timestamp, uint32_t level, const char* text, size_t length);
void aud_log_to_system (aud_log_t* log, const char* timestamp, uint32_t level, const char* text, size_t length);
/** The 15 characters from month to seconds of the calendar text ("Mar 14 09:26:53"). */
void aud_log_format_timestamp (const aud_utime* time, char* buffer16);
