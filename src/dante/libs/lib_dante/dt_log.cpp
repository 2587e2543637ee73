#include "dante/libs/lib_dante/dt_log.h"
#include "dante/libs/lib_dante/sock_util.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <syslog.h>

dt_log_settings g_log_settings = {
    DT_LOG_SINK_STDERR, DT_LOG_WARNING, DT_LOG_WARNING, 1, nullptr, DT_LOG_INFO, 0, {}, -1, 0, 0, nullptr, nullptr,
};

namespace
{
    const char* const k_log_txt[] = { "No error", "Debug", "Info", "Notice", "Warning", "Error", "Critical error", "Fatal error" };

    uint32_t to_env_level (uint32_t level)
    {
        static const uint32_t map[] = { 7, 6, 5, 4, 3, 2, 1, 1, 1 };
        return level <= 8 ? map[level] : 0;
    }

    void write_stream (FILE* stream, const char* timestamp, uint32_t level, const char* text)
    {
        const size_t length = std::strlen (text);

        if (timestamp != nullptr)
            std::fprintf (stream, "%s ", timestamp);

        std::fprintf (stream, "%s: %s%s", dt_log_level_text (level), text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
        std::fflush (stream);
    }

    void write_sinks (uint32_t level, const char* text)
    {
        dt_log_settings& settings = g_log_settings;
        char timestamp[16] = {};

        if (settings.stream_timestamps || settings.network_timestamps)
            aud_log_format_timestamp (nullptr, timestamp);

        if (level >= settings.stream_min_level)
        {
            const char* stamp = settings.stream_timestamps ? timestamp : nullptr;

            if ((settings.sinks & DT_LOG_SINK_STDOUT) != 0)
                write_stream (stdout, stamp, level, text);

            if ((settings.sinks & DT_LOG_SINK_STDERR) != 0)
                write_stream (stderr, stamp, level, text);

            if ((settings.sinks & DT_LOG_SINK_FILE) != 0 && settings.file != nullptr)
                write_stream (settings.file, stamp, level, text);
        }

        if ((settings.sinks & DT_LOG_SINK_SYSLOG) != 0)
        {
            static const int priorities[] = { LOG_INFO, LOG_DEBUG, LOG_INFO, LOG_NOTICE, LOG_WARNING, LOG_ERR, LOG_CRIT, LOG_ALERT };
            syslog (level < 8 ? priorities[level] : LOG_ERR, "%s", text);
        }

        if ((settings.sinks & DT_LOG_SINK_NETWORK) != 0 && level >= settings.network_min_level && ! settings.sending)
        {
            char datagram[4096];
            int used = 0;

            if (settings.network_timestamps)
                used = std::snprintf (datagram, sizeof (datagram), "%s ", timestamp);

            used += std::snprintf (datagram + used, sizeof (datagram) - (size_t) used, "%c %s", dt_log_level_text (level)[0], text);
            size_t length = std::min ((size_t) used, sizeof (datagram) - 1) + 1;
            settings.sending = 1;
            const aud_error_t result = dt_sendto_segments (settings.network_socket, datagram, &length, &settings.network_destination, AUD_LOG_DATAGRAM_MAX);

            if (result != AUD_SUCCESS)
                dt_log (DT_LOG_NOTICE, "%s: network logging failed: %s (%d)", "log_socket", aud_error_get_name (result), (int) result);

            settings.sending = 0;
        }
    }
}

const char* dt_log_level_text (uint32_t level)
{
    return level < 8 ? k_log_txt[level] : "Undefined error";
}

void dt_log (uint32_t level, const char* format, ...)
{
    dt_log_settings& settings = g_log_settings;

    if (settings.linked_log != nullptr)
    {
        va_list arguments;
        va_start (arguments, format);
        aud_vlog (settings.linked_log, to_env_level (level), format, arguments);
        va_end (arguments);
        return;
    }

    if (level < settings.min_level || format == nullptr)
        return;

    va_list arguments;
    va_start (arguments, format);

    if (settings.preformat_buffer != nullptr && settings.preformat_size > 0)
    {
        std::vsnprintf (settings.preformat_buffer, settings.preformat_size, format, arguments);
        va_end (arguments);
        write_sinks (level, settings.preformat_buffer);
        return;
    }

    char* text = nullptr;
    const int length = vasprintf (&text, format, arguments);
    va_end (arguments);

    if (length > 0 && text != nullptr)
        write_sinks (level, text);

    std::free (text);
}

void dt_log_str (uint32_t level, const char* text)
{
    dt_log_settings& settings = g_log_settings;

    if (settings.linked_log != nullptr)
        aud_log_str (settings.linked_log, to_env_level (level), text);

    if (level < settings.min_level || text == nullptr || text[0] == 0)
        return;

    write_sinks (level, text);
}
