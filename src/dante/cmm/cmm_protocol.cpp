#include "dante/cmm/cmm_client.h"

#include "dante/platform_all/linux_gcc/platform_shared/aud_string.h"

#include <cstdio>
#include <cstring>

// Every body is built from DGCP2 16-bit arrays whose elements are either values or body offsets.

namespace
{
    uint16_t element (const dgcp2_array16& array, unsigned index)
    {
        return (uint16_t) ((array.elements[2 * index] << 8) | array.elements[2 * index + 1]);
    }

    void set_element (dgcp2_array16& array, unsigned index, uint16_t value)
    {
        array.elements[2 * index] = (uint8_t) (value >> 8);
        array.elements[2 * index + 1] = (uint8_t) value;
    }

    /** The array at the offset, NODATA when it has fewer elements than the body needs. */
    aud_error_t get_array (const dgcp2_message* message, uint16_t offset, uint16_t minimum, dgcp2_array16* array)
    {
        const aud_error_t result = dgcp2_heap_get_array16 (message, offset, array);
        return result == AUD_SUCCESS && array->count < minimum ? AUD_ERR_NODATA : result;
    }

    aud_error_t read_text (const dgcp2_message* message, uint16_t offset, char* buffer, size_t capacity)
    {
        size_t size = capacity;
        return dgcp2_heap_read_str (message, offset, buffer, &size);
    }

    /** A list of offsets of interface arrays, read into at most `limit` interfaces. */
    aud_error_t read_interface_list (const dgcp2_message* message, uint16_t offset, cmm_interface* interfaces, uint16_t limit, uint16_t* count)
    {
        dgcp2_array16 list {};
        aud_error_t result = dgcp2_heap_get_array16 (message, offset, &list);

        if (result != AUD_SUCCESS)
            return result;

        const uint16_t n = list.count < limit ? list.count : limit;

        for (uint16_t i = 0; i < n; ++i)
        {
            if ((result = cmmp_read_interface (message, element (list, i), &interfaces[i])) != AUD_SUCCESS)
                return result;

            *count = (uint16_t) (i + 1);
        }

        return AUD_SUCCESS;
    }

    void log_interface (aud_log_t* log, uint32_t level, const char* prefix, int index, const cmm_interface& interface)
    {
        char name[1024];
        aud_wchar_print_to_ascii_or_hex (interface.name, name, sizeof name);
        const uint8_t* m = interface.mac_address;
        aud_log (log, level, "%sInterface %d: %s (%02x:%02x:%02x:%02x:%02x:%02x)\n", prefix, index, name, m[0], m[1], m[2], m[3], m[4], m[5]);
    }

    void log_config (aud_log_t* log, uint32_t level, const cmm_config& config, const char* prefix)
    {
        for (unsigned i = 0; i < config.count && i < CMM_MAX_CONFIG; ++i)
            log_interface (log, level, prefix, (int) i, config.interfaces[i]);
    }

    const char* system_status_text (uint16_t status)
    {
        static const char* const texts[] = { "Unknown", "Ready", "Changing", "Invalid Config", "Options Changed" };
        return status <= 4 ? texts[status] : "???";
    }
}

aud_error_t cmmp_write_process (dgcp2_message* message, const cmm_process* process, uint16_t* offset)
{
    if (message == nullptr || process == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dgcp2_array16 array {};
    uint16_t name = 0, pid = 0;
    aud_error_t result = dgcp2_heap_alloc_array16 (message, 3, &array);

    if (result == AUD_SUCCESS)
        result = dgcp2_heap_write_str (message, process->name, &name);

    if (result == AUD_SUCCESS)
        result = dgcp2_heap_write_uint32 (message, process->process_id, &pid);

    if (result != AUD_SUCCESS)
        return result;

    set_element (array, 0, name);
    set_element (array, 1, pid);
    set_element (array, 2, process->flag != 0 ? 1 : 0);

    if (offset != nullptr)
        *offset = array.offset;

    return AUD_SUCCESS;
}

aud_error_t cmmp_read_process (const dgcp2_message* message, uint16_t offset, cmm_process* process)
{
    if (message == nullptr || process == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (process, 0, sizeof *process);
    dgcp2_array16 array {};
    aud_error_t result = get_array (message, offset, 3, &array);

    if (result == AUD_SUCCESS)
        result = read_text (message, element (array, 0), process->name, sizeof process->name);

    if (result == AUD_SUCCESS)
        result = dgcp2_heap_read_uint32 (message, element (array, 1), &process->process_id);

    if (result == AUD_SUCCESS)
        process->flag = element (array, 2);

    return result;
}

aud_error_t cmmp_read_info (const dgcp2_message* message, uint16_t offset, cmm_info* info)
{
    if (message == nullptr || info == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (info, 0, sizeof *info);
    dgcp2_array16 array {};
    const aud_error_t result = get_array (message, offset, 4, &array);

    if (result != AUD_SUCCESS)
        return result;

    info->first = (uint8_t) element (array, 0);
    info->second = (uint8_t) element (array, 1);
    info->third = element (array, 2);
    info->max_dante_networks = element (array, 3);
    return AUD_SUCCESS;
}

aud_error_t cmmp_read_interface (const dgcp2_message* message, uint16_t offset, cmm_interface* interface)
{
    if (message == nullptr || interface == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (interface, 0, sizeof *interface);
    dgcp2_array16 array {};
    aud_error_t result = get_array (message, offset, 2, &array);

    if (result == AUD_SUCCESS)
    {
        size_t count = CMM_MAX_INTERFACE_NAME;
        result = dgcp2_heap_read_wcs32 (message, element (array, 0), interface->name, &count);
    }

    if (result == AUD_SUCCESS)
        result = dgcp2_heap_read_fixed_raw (message, element (array, 1), 6, interface->mac_address);

    return result;
}

aud_error_t cmmp_write_interfaces (dgcp2_message* message, const cmm_interface* interfaces, uint16_t count, uint16_t* offset)
{
    if (message == nullptr || (interfaces == nullptr && count > 0))
        return AUD_ERR_INVALIDPARAMETER;

    dgcp2_array16 list {};
    aud_error_t result = dgcp2_heap_alloc_array16 (message, count, &list);

    for (uint16_t i = 0; result == AUD_SUCCESS && i < count; ++i)
    {
        dgcp2_array16 pair {};
        uint16_t name = 0, mac = 0;
        result = dgcp2_heap_alloc_array16 (message, 2, &pair);

        if (result == AUD_SUCCESS)
            result = dgcp2_heap_write_wcs32 (message, interfaces[i].name, &name);

        if (result == AUD_SUCCESS)
            result = dgcp2_heap_write_fixed_raw (message, 6, interfaces[i].mac_address, &mac);

        if (result == AUD_SUCCESS)
        {
            set_element (pair, 0, name);
            set_element (pair, 1, mac);
            set_element (list, i, pair.offset);
        }
    }

    if (result == AUD_SUCCESS && offset != nullptr)
        *offset = list.offset;

    return result;
}

aud_error_t cmmp_read_options (const dgcp2_message* message, uint16_t offset, cmm_options* options)
{
    if (message == nullptr || options == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (options, 0, sizeof *options);
    dgcp2_array16 array {};
    const aud_error_t result = get_array (message, offset, 1, &array);
    return result != AUD_SUCCESS ? result : read_interface_list (message, element (array, 0), options->interfaces, CMM_MAX_OPTIONS, &options->count);
}

aud_error_t cmmp_read_config (const dgcp2_message* message, uint16_t offset, cmm_config* config)
{
    if (message == nullptr || config == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (config, 0, sizeof *config);
    dgcp2_array16 array {};
    const aud_error_t result = get_array (message, offset, 1, &array);
    return result != AUD_SUCCESS ? result : read_interface_list (message, element (array, 0), config->interfaces, CMM_MAX_CONFIG, &config->count);
}

aud_error_t cmmp_write_system_config (dgcp2_message* message, const cmm_system_config* config, uint16_t* offset)
{
    if (message == nullptr || config == nullptr || ((config->flags & CMM_SYSTEM_CONFIG_FLAG_CONFIG) != 0 && config->config == nullptr))
        return AUD_ERR_INVALIDPARAMETER;

    dgcp2_array16 top {};
    aud_error_t result = dgcp2_heap_alloc_array16 (message, 3, &top);

    if (result != AUD_SUCCESS)
        return result;

    set_element (top, 0, config->flags);
    set_element (top, 1, 0);
    set_element (top, 2, 0);

    if ((config->flags & CMM_SYSTEM_CONFIG_FLAG_CONFIG) != 0)
    {
        dgcp2_array16 configuration {};
        uint16_t list = 0;
        const uint16_t count = config->config->count < CMM_MAX_CONFIG ? config->config->count : (uint16_t) CMM_MAX_CONFIG;
        result = dgcp2_heap_alloc_array16 (message, 1, &configuration);

        if (result == AUD_SUCCESS)
            result = cmmp_write_interfaces (message, config->config->interfaces, count, &list);

        if (result != AUD_SUCCESS)
            return result;

        set_element (configuration, 0, list);
        set_element (top, 1, configuration.offset);
    }

    if ((config->flags & CMM_SYSTEM_CONFIG_FLAG_LOCK) != 0)
    {
        set_element (top, 2, config->lock != 0 ? 1 : 0);
        std::fprintf (stderr, "writing lock value %d\n", (int) config->lock);
    }

    if (offset != nullptr)
        *offset = top.offset;

    return AUD_SUCCESS;
}

aud_error_t cmmp_read_state (const dgcp2_message* message, uint16_t offset, cmm_state* state)
{
    if (message == nullptr || state == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (state, 0, sizeof *state);
    dgcp2_array16 array {};
    aud_error_t result = get_array (message, offset, 5, &array);

    if (result != AUD_SUCCESS)
        return result;

    state->system_status = element (array, 0);

    if ((result = read_text (message, element (array, 1), state->device_name, sizeof state->device_name)) != AUD_SUCCESS)
        return result;

    if ((result = cmmp_read_config (message, element (array, 2), &state->current)) != AUD_SUCCESS)
        return result;

    if (element (array, 3) != 0 && (result = cmmp_read_config (message, element (array, 3), &state->pending)) != AUD_SUCCESS)
        return result;

    // Offset 0 is the state's own array, never a process list: no processes.
    if (element (array, 4) == 0)
        return AUD_SUCCESS;

    dgcp2_array16 processes {};

    if ((result = dgcp2_heap_get_array16 (message, element (array, 4), &processes)) != AUD_SUCCESS)
        return result;

    const uint16_t n = processes.count < CMM_MAX_PROCESSES ? processes.count : (uint16_t) CMM_MAX_PROCESSES;

    for (uint16_t i = 0; i < n; ++i)
    {
        if ((result = cmmp_read_process (message, element (processes, i), &state->processes[i])) != AUD_SUCCESS)
            return result;

        state->process_count = (uint16_t) (i + 1);
    }

    return AUD_SUCCESS;
}

const char* cmmp_status_to_string (uint16_t status)
{
    switch (status)
    {
        case CMM_STATUS_INVALID_API: return "Invalid API";
        case CMM_STATUS_INVALID_DATA: return "Invalid Data";
        case CMM_STATUS_INVALID_STATE: return "Invalid State";
        case CMM_STATUS_SYSTEM_ERROR: return "System error";
        default: return dgcp2_status_to_string (status);
    }
}

aud_error_t cmmp_status_to_error (uint16_t status)
{
    switch (status)
    {
        case CMM_STATUS_INVALID_API:
        case CMM_STATUS_INVALID_DATA: return AUD_ERR_INVALIDDATA;
        case CMM_STATUS_INVALID_STATE: return AUD_ERR_INVALIDSTATE;
        case CMM_STATUS_SYSTEM_ERROR: return AUD_ERR_SYSTEM;
        default: return dgcp2_status_to_error (status);
    }
}

// Records

const uint32_t* cmm_interface_get_name (const cmm_interface* interface)
{
    return interface != nullptr ? interface->name : nullptr;
}

const uint8_t* cmm_interface_get_mac_address (const cmm_interface* interface)
{
    return interface != nullptr ? interface->mac_address : nullptr;
}

uint16_t cmm_info_max_dante_networks (const cmm_info* info)
{
    return info != nullptr ? info->max_dante_networks : 0;
}

uint16_t cmm_options_num_interfaces (const cmm_options* options)
{
    return options != nullptr ? options->count : 0;
}

const cmm_interface* cmm_options_interface_at_index (const cmm_options* options, unsigned index)
{
    return options != nullptr && index < options->count && index < CMM_MAX_OPTIONS ? &options->interfaces[index] : nullptr;
}

const cmm_interface* cmm_options_interface_with_name (const cmm_options* options, const uint32_t* name)
{
    if (options == nullptr || name == nullptr)
        return nullptr;

    for (unsigned i = 0; i < options->count && i < CMM_MAX_OPTIONS; ++i)
    {
        const uint32_t* candidate = options->interfaces[i].name;
        unsigned c = 0;

        while (c < CMM_MAX_INTERFACE_NAME && candidate[c] == name[c] && name[c] != 0)
            ++c;

        if (c < CMM_MAX_INTERFACE_NAME && candidate[c] == name[c])
            return &options->interfaces[i];
    }

    return nullptr;
}

void cmm_config_reset (cmm_config* config)
{
    if (config != nullptr)
        config->count = 0;
}

uint16_t cmm_config_num_interfaces (const cmm_config* config)
{
    return config != nullptr ? config->count : 0;
}

aud_error_t cmm_config_add_interface (cmm_config* config, const cmm_options* options, const uint8_t* mac_address)
{
    if (config == nullptr || options == nullptr || mac_address == nullptr || config->count >= CMM_MAX_CONFIG)
        return AUD_ERR_INVALIDPARAMETER;

    for (unsigned i = 0; i < options->count && i < CMM_MAX_OPTIONS; ++i)
    {
        if (std::memcmp (options->interfaces[i].mac_address, mac_address, 6) == 0)
        {
            config->interfaces[config->count++] = options->interfaces[i];
            return AUD_SUCCESS;
        }
    }

    return AUD_ERR_INVALIDDATA;
}

aud_error_t cmm_config_add_null_interface (cmm_config* config)
{
    if (config == nullptr || config->count >= CMM_MAX_CONFIG)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (&config->interfaces[config->count++], 0, sizeof (cmm_interface));
    return AUD_SUCCESS;
}

const cmm_interface* cmm_config_interface_at_index (const cmm_config* config, unsigned index)
{
    return config != nullptr && index < config->count && index < CMM_MAX_CONFIG ? &config->interfaces[index] : nullptr;
}

const cmm_config* cmm_state_get_current_config (const cmm_state* state)
{
    return state != nullptr && state->system_status != CMM_SYSTEM_STATUS_UNKNOWN ? &state->current : nullptr;
}

// Log lines

void cmm_log_options (aud_log_t* log, uint32_t level, const cmm_options* options, const char* prefix)
{
    if (options == nullptr)
        return;

    for (unsigned i = 0; i < options->count && i < CMM_MAX_OPTIONS; ++i)
        log_interface (log, level, prefix != nullptr ? prefix : "", (int) i, options->interfaces[i]);
}

void cmm_log_system_config (aud_log_t* log, uint32_t level, const cmm_system_config* config, const char* prefix)
{
    if (config == nullptr)
        return;

    const char* p = prefix != nullptr ? prefix : "";

    if ((config->flags & CMM_SYSTEM_CONFIG_FLAG_CONFIG) != 0 && config->config != nullptr)
    {
        char inner[256];
        std::snprintf (inner, sizeof inner, "%s  ", p);
        aud_log (log, level, "%sConfig:\n", p);
        log_config (log, level, *config->config, inner);
    }

    if ((config->flags & CMM_SYSTEM_CONFIG_FLAG_LOCK) != 0)
        aud_log (log, level, "%sLock: %s\n", p, config->lock != 0 ? "true" : "false");
}

void cmm_log_state (aud_log_t* log, uint32_t level, const cmm_state* state, const char* prefix)
{
    if (state == nullptr)
        return;

    const char* p = prefix != nullptr ? prefix : "";
    char inner[256];
    std::snprintf (inner, sizeof inner, "%s  ", p);
    aud_log (log, level, "%sSystem status: %s\n", p, system_status_text (state->system_status));
    aud_log (log, level, "%sDevice Name: %s\n", p, state->device_name);
    aud_log (log, level, "%sCurrent config:\n", p);
    log_config (log, level, state->current, inner);
    aud_log (log, level, "%sPending config:\n", p);
    log_config (log, level, state->pending, inner);
    aud_log (log, level, "%sProcesses:\n", p);

    for (unsigned i = 0; i < state->process_count && i < CMM_MAX_PROCESSES; ++i)
    {
        const cmm_process& process = state->processes[i];
        aud_log (log, level, "%s  %d: %s %d %s\n", p, (int) i, process.name, (int) process.process_id, process.flag != 0 ? "true" : "false");
    }
}
