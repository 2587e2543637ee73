#include "dante/platform_all/linux_gcc/platform_shared/aud_log.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <syslog.h>
#include <unistd.h>

namespace
{
    const char* const AUD_LOGLEVEL_STRINGS[] = { "None", "Critical", "Error", "Warning", "Notice", "Info", "Debug", "Verbose" };

    void write_all_sinks (aud_log_t* log, uint32_t level, const aud_utime* time, const char* text, size_t length);

    /** Reports a sink failure without the log's message buffer, which holds the text being sent. */
    void report (aud_log_t* log, uint32_t level, const char* format, ...) __attribute__ ((format (printf, 3, 4)));

    void report (aud_log_t* log, uint32_t level, const char* format, ...)
    {
        if (level > log->max_level)
            return;

        char text[256];
        va_list arguments;
        va_start (arguments, format);
        const int length = std::vsnprintf (text, sizeof (text), format, arguments);
        va_end (arguments);

        if (length > 0)
            write_all_sinks (log, level, nullptr, text, std::min ((size_t) length, sizeof (text) - 1));
    }

    void send_to_endpoint (aud_log_t* log, aud_log_endpoint& endpoint, const char* data, size_t length)
    {
        if (endpoint.socket < 0)
            return;

        size_t sent = length;
        aud_error_t result = aud_socket_sendto (endpoint.socket, data, &sent, &endpoint.destination);

        if (result == AUD_SUCCESS && sent == 0)
            result = AUD_ERR_FAULT;

        if (result == AUD_SUCCESS)
            return;

        if (result == AUD_ERR_NOTSOCK)
        {
            const int socket = endpoint.socket;
            aud_sockaddr_init_null (&endpoint.destination);
            ::close (endpoint.socket);
            endpoint.socket = -1;
            report (log, AUD_LOGLEVEL_ERROR, "aud_log: bad network logging socket %d - network logging disabled: %s (%d)", socket, "NOTSOCK", 44);
            return;
        }

        char where[64];
        aud_sockaddr_to_string (&endpoint.destination, where, sizeof (where));
        const int socket = endpoint.socket;
        endpoint.socket = -1;  // hidden while reporting, so the report does not loop back here
        report (log, AUD_LOGLEVEL_NOTICE, "aud_log: network logging to %s (fd %d) failed: %s (%d)", where, socket,
                 aud_error_get_name (result) != nullptr ? aud_error_get_name (result) : "?", (int) result);
        endpoint.socket = socket;
    }

    void write_network (aud_log_t* log, const char* timestamp, uint32_t level, const char* text, size_t length)
    {
        char datagram[AUD_LOG_DATAGRAM_MAX];
        int head = std::snprintf (datagram, sizeof (datagram), "%s %c ",
                                  (log->timestamp_flags & AUD_LOG_TIMESTAMP_NETWORK) != 0 && timestamp != nullptr ? timestamp : "",
                                  aud_loglevel_to_string (level)[0]);

        if ((log->timestamp_flags & AUD_LOG_TIMESTAMP_NETWORK) == 0 || timestamp == nullptr)
            head = std::snprintf (datagram, sizeof (datagram), " %c ", aud_loglevel_to_string (level)[0]);

        size_t offset = 0;
        size_t take = std::min (length, sizeof (datagram) - (size_t) head);
        std::memcpy (datagram + head, text, take);

        for (auto& endpoint : log->network)
            send_to_endpoint (log, endpoint, datagram, (size_t) head + take);

        offset += take;

        while (offset < length)
        {
            take = std::min (length - offset, sizeof (datagram));

            for (auto& endpoint : log->network)
                send_to_endpoint (log, endpoint, text + offset, take);

            offset += take;
        }
    }

    void write_stream (FILE* stream, bool stamped, const char* timestamp, uint32_t level, const char* text, size_t length)
    {
        if (stamped && timestamp != nullptr)
            std::fprintf (stream, "%s ", timestamp);

        std::fprintf (stream, "%s %.*s%s", aud_loglevel_to_string (level), (int) length, text,
                      length > 0 && text[length - 1] == '\n' ? "" : "\n");
        std::fflush (stream);
    }
}

const char* aud_loglevel_to_string (uint32_t level)
{
    return level < 8 ? AUD_LOGLEVEL_STRINGS[level] : "Undef";
}

void aud_log_format_timestamp (const aud_utime* time, char* buffer16)
{
    char calendar[32] = {};
    aud_utime_ctime (time, calendar);
    std::memcpy (buffer16, calendar + 4, 15);
    buffer16[15] = 0;
}

aud_log_t* aud_log_new()
{
    auto* log = static_cast<aud_log_t*> (std::calloc (1, sizeof (aud_log_t)));

    if (log == nullptr)
        return nullptr;

    log->network[0].socket = -1;
    log->network[1].socket = -1;
    log->timestamp_flags = AUD_LOG_TIMESTAMP_STDOUT | AUD_LOG_TIMESTAMP_STDERR | AUD_LOG_TIMESTAMP_FILE;
    return log;
}

void aud_log_delete (aud_log_t* log)
{
    if (log == nullptr)
        return;

    for (auto& endpoint : log->network)
        if (endpoint.socket >= 0)
            ::close (endpoint.socket);

    if (! log->fixed_buffer)
        std::free (log->buffer);

    std::free (log);
}

void aud_log (aud_log_t* log, uint32_t level, const char* format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    aud_vlog_timestamp (log, level, nullptr, format, arguments);
    va_end (arguments);
}

void aud_vlog (aud_log_t* log, uint32_t level, const char* format, va_list arguments)
{
    aud_vlog_timestamp (log, level, nullptr, format, arguments);
}

namespace
{
    void write_all_sinks (aud_log_t* log, uint32_t level, const aud_utime* time, const char* text, size_t length)
    {
        char timestamp[16] = {};
        const char* stamp = nullptr;

        if (log->timestamp_flags != 0)
        {
            aud_utime now {};

            if (time == nullptr)
            {
                aud_utime_get_for_reporting (&now);
                time = &now;
            }

            aud_log_format_timestamp (time, timestamp);
            stamp = timestamp;
        }

        if (level <= log->stdout_max)
            write_stream (stdout, (log->timestamp_flags & AUD_LOG_TIMESTAMP_STDOUT) != 0, stamp, level, text, length);

        if (level <= log->stderr_max)
            write_stream (stderr, (log->timestamp_flags & AUD_LOG_TIMESTAMP_STDERR) != 0, stamp, level, text, length);

        if (log->file != nullptr && level <= log->file_max)
            write_stream (log->file, (log->timestamp_flags & AUD_LOG_TIMESTAMP_FILE) != 0, stamp, level, text, length);

        if (level <= log->network_max)
            write_network (log, stamp, level, text, length);

        if (level <= log->syslog_max)
            aud_log_to_system (log, stamp, level, text, length);

        if (log->callback != nullptr && level <= log->callback_max)
            log->callback (log, (log->timestamp_flags & AUD_LOG_TIMESTAMP_CALLBACK) != 0 ? stamp : nullptr, level, text, length);
    }
}

void aud_vlog_timestamp (aud_log_t* log, uint32_t level, const aud_utime* time, const char* format, va_list arguments)
{
    if (log == nullptr || level > log->max_level || format == nullptr)
        return;

    if (log->buffer == nullptr)
    {
        if (log->fixed_buffer)
            return;

        log->buffer = static_cast<char*> (std::malloc (AUD_LOG_BUFFER_SIZE));

        if (log->buffer == nullptr)
            return;

        log->buffer_size = AUD_LOG_BUFFER_SIZE;
    }

    const int length = std::vsnprintf (log->buffer, log->buffer_size, format, arguments);

    if (length <= 0)
        return;

    write_all_sinks (log, level, time, log->buffer, std::min ((size_t) length, log->buffer_size - 1));
}

void aud_log_str (aud_log_t* log, uint32_t level, const char* text)
{
    if (log == nullptr || level > log->max_level || text == nullptr || text[0] == 0)
        return;

    write_all_sinks (log, level, nullptr, text, std::strlen (text));
}

void aud_log_to_stream (FILE* stream, const char* timestamp, uint32_t level, const char* text, size_t length)
{
    write_stream (stream, timestamp != nullptr, timestamp, level, text, length);
}

void aud_log_to_system (aud_log_t* log, const char* timestamp, uint32_t level, const char* text, size_t length)
{
    static const int priorities[] = { LOG_ERR, LOG_CRIT, LOG_ERR, LOG_WARNING, LOG_NOTICE, LOG_INFO, LOG_DEBUG };
    const int priority = level >= 1 && level <= 6 ? priorities[level] : LOG_ERR;
    syslog (priority, "%s %.*s", aud_loglevel_to_string (level), (int) length, text);
}
