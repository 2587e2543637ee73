#pragma once

// The process-wide debug log of the text and message helpers, with its own level scale:
// 0 "No error", 1 Debug, 2 Info, 3 Notice, 4 Warning, 5 Error, 6 Critical error, 7 Fatal error.
// A message passes when its level is at least the minimum.

#include "dante/platform_all/linux_gcc/platform_shared/aud_log.h"

enum : uint32_t
{
    DT_LOG_DEBUG = 1,
    DT_LOG_INFO = 2,
    DT_LOG_NOTICE = 3,
    DT_LOG_WARNING = 4,
    DT_LOG_ERROR = 5,
    DT_LOG_CRITICAL = 6,
    DT_LOG_FATAL = 7,
};

enum : uint32_t
{
    DT_LOG_SINK_STDOUT = 0x01,
    DT_LOG_SINK_STDERR = 0x02,
    DT_LOG_SINK_SYSLOG = 0x04,
    DT_LOG_SINK_NETWORK = 0x10,
    DT_LOG_SINK_FILE = 0x20,
};

struct dt_log_settings
{
    uint32_t sinks;
    uint32_t min_level;
    uint32_t stream_min_level;
    uint32_t stream_timestamps;
    FILE* file;
    uint32_t network_min_level;
    uint32_t network_timestamps;
    aud_sockaddr network_destination;
    int network_socket;
    uint32_t sending;
    size_t preformat_size;
    char* preformat_buffer;
    aud_log_t* linked_log;
};

extern dt_log_settings g_log_settings;

void dt_log (uint32_t level, const char* format, ...) __attribute__ ((format (printf, 2, 3)));
void dt_log_str (uint32_t level, const char* text);
const char* dt_log_level_text (uint32_t level);
