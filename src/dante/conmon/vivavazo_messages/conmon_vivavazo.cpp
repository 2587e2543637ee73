#include "dante/conmon/vivavazo_messages/conmon_vivavazo.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstring>

namespace
{
    bool has (conmon_vivavazo_body body, uint32_t offset, uint32_t width)
    {
        return body.data != nullptr && offset + width <= body.size;
    }

    uint16_t u16 (conmon_vivavazo_body body, uint32_t offset) { return has (body, offset, 2) ? dt_read_u16 (body.data + offset) : 0; }
    uint32_t u32 (conmon_vivavazo_body body, uint32_t offset) { return has (body, offset, 4) ? dt_read_u32 (body.data + offset) : 0; }

    /** A NUL-terminated text in a field of the given width, inside the body; null when empty. */
    const char* text_field (conmon_vivavazo_body body, uint32_t offset, uint32_t width)
    {
        if (! has (body, offset, 1) || body.data[offset] == 0)
            return nullptr;

        const uint32_t room = body.size - offset < width ? body.size - offset : width;
        return std::memchr (body.data + offset, 0, room) != nullptr ? reinterpret_cast<const char*> (body.data + offset) : nullptr;
    }

    void init_control (uint8_t* body, uint16_t type, uint32_t parameter, uint32_t clear_from, uint32_t clear_to)
    {
        dt_write_u16 (body, CONMON_VIVAVAZO_VERSION);
        dt_write_u16 (body + 2, type);
        dt_write_u32 (body + 4, parameter);
        std::memset (body + clear_from, 0, clear_to - clear_from);
    }

    /** List offset at 8 (non-zero, a multiple of 4), count at 10. */
    uint16_t available_count (conmon_vivavazo_body body)
    {
        const uint16_t list = u16 (body, 8);
        return list == 0 || (list & 3) != 0 ? 0 : u16 (body, 10);
    }

    uint32_t available_at (conmon_vivavazo_body body, unsigned index)
    {
        return u32 (body, (uint32_t) u16 (body, 8) + 4u * index);
    }

    void version_build (conmon_vivavazo_body body, uint32_t version_offset, uint32_t build_offset, conmon_vivavazo_version* version, uint32_t* build)
    {
        const uint32_t word = u32 (body, version_offset);

        if (version != nullptr)
            *version = { (uint8_t) (word >> 24), (uint8_t) (word >> 16), (uint16_t) word };

        if (build != nullptr)
            *build = conmon_vivavazo_message_get_version (body) >= 0x0701 ? u32 (body, build_offset) : 0;
    }

    void set_interface_record (uint8_t* body, uint16_t interface, uint16_t mode, uint8_t fields)
    {
        body[8] = 1;
        body[9] = 28;
        body[10] = fields;
        body[11] = 16;
        uint8_t* record = body + 16;
        std::memset (record, 0, 28);
        dt_write_u16 (record, interface);
        dt_write_u16 (record + 2, mode);
        dt_write_u16 (record + 20, 2);
    }
}

uint16_t conmon_vivavazo_message_get_version (conmon_vivavazo_body body) { return u16 (body, 0); }
uint16_t conmon_vivavazo_message_get_type (conmon_vivavazo_body body) { return u16 (body, 2); }

void conmon_vivavazo_init_query_message (uint8_t* body, uint16_t type, uint32_t parameter)
{
    dt_write_u16 (body, CONMON_VIVAVAZO_VERSION);
    dt_write_u16 (body + 2, type);
    dt_write_u32 (body + 4, parameter);
}

uint16_t conmon_vivavazo_query_message_get_size() { return 8; }

void conmon_vivavazo_init_clocking_control (uint8_t* body, uint32_t parameter)
{
    init_control (body, CONMON_VIVAVAZO_CLOCKING_CONTROL, parameter, 8, 8);
    dt_write_u16 (body + 8, 0);
    dt_write_u16 (body + 32, 0);
}

void conmon_vivavazo_clocking_control_set_preferred (uint8_t* body, uint8_t value)
{
    body[12] = value;
    dt_write_u16 (body + 8, (uint16_t) (dt_read_u16 (body + 8) | 0x0002));
}

void conmon_vivavazo_clocking_control_set_slave_only_enabled (uint8_t* body, int enabled)
{
    dt_write_u16 (body + 32, (uint16_t) (dt_read_u16 (body + 32) | 0x0004));
    const uint16_t values = dt_read_u16 (body + 34);
    dt_write_u16 (body + 34, (uint16_t) (enabled != 0 ? values | 0x0004 : values & ~0x0004));
}

uint16_t conmon_vivavazo_clocking_control_get_size() { return 40; }

void conmon_vivavazo_init_srate_control (uint8_t* body, uint32_t parameter) { init_control (body, CONMON_VIVAVAZO_SRATE_CONTROL, parameter, 8, 16); }

void conmon_vivavazo_srate_control_set_rate (uint8_t* body, uint32_t rate)
{
    if (rate == 0)
        return;

    dt_write_u32 (body + 12, rate);
    body[11] |= 0x01;
}

uint16_t conmon_vivavazo_srate_control_get_size() { return 16; }
void conmon_vivavazo_init_enc_control (uint8_t* body, uint32_t parameter) { init_control (body, CONMON_VIVAVAZO_ENC_CONTROL, parameter, 8, 12); }
void conmon_vivavazo_enc_control_set_encoding (uint8_t* body, uint32_t encoding) { conmon_vivavazo_srate_control_set_rate (body, encoding); }
uint16_t conmon_vivavazo_enc_control_get_size() { return 16; }
void conmon_vivavazo_init_sys_reset_control (uint8_t* body, uint32_t parameter) { init_control (body, CONMON_VIVAVAZO_SYS_RESET_CONTROL, parameter, 8, 10); }

void conmon_vivavazo_sys_reset_control_set_mode (uint8_t* body, uint16_t mode)
{
    dt_write_u16 (body + 10, mode);
    body[9] |= 0x01;
}

uint16_t conmon_vivavazo_sys_reset_control_get_size() { return 12; }
void conmon_vivavazo_init_ifstats_control (uint8_t* body, uint32_t parameter) { init_control (body, CONMON_VIVAVAZO_IFSTATS_CONTROL, parameter, 8, 20); }

void conmon_vivavazo_ifstats_control_set_clear_errors (uint8_t* body)
{
    const uint8_t clear[8] = { 1, 0, 0, 0, 1, 0, 0, 0 };
    std::memcpy (body + 12, clear, sizeof (clear));
}

uint16_t conmon_vivavazo_ifstats_control_get_size() { return 20; }
void conmon_vivavazo_init_interface_control (uint8_t* body, uint32_t parameter) { init_control (body, CONMON_VIVAVAZO_INTERFACE_CONTROL, parameter, 8, 16); }

void conmon_vivavazo_interface_control_set_interface_address_dynamic (uint8_t* body, uint16_t interface)
{
    set_interface_record (body, interface, 0, 0);
}

void conmon_vivavazo_interface_control_set_interface_address_static (uint8_t* body, uint16_t interface, uint32_t address, uint32_t netmask,
                                                                     uint32_t dns_server, uint32_t gateway)
{
    set_interface_record (body, interface, 2, 0x0F);
    uint8_t* record = body + 16;
    dt_write_host<uint32_t> (record + 4, address);
    dt_write_host<uint32_t> (record + 8, netmask);
    dt_write_host<uint32_t> (record + 12, dns_server);
    dt_write_host<uint32_t> (record + 16, gateway);
}

uint16_t conmon_vivavazo_interface_control_get_size (const uint8_t* body)
{
    const uint8_t first = body[11];

    if (first == 0)
        return 16;

    uint32_t size = first + (uint32_t) body[8] * body[9];

    for (unsigned i = 0; i < body[8]; ++i)
    {
        const uint8_t* record = body + first + i * body[9];
        const uint16_t string_offset = body[9] >= 26 ? dt_read_u16 (record + 24) : 0;

        if (string_offset == 0)
            continue;

        if (string_offset >= 1448)
            return 0;

        const void* end = std::memchr (body + string_offset, 0, 1448u - string_offset);

        if (end == nullptr)
            return 0;

        size += (uint32_t) (static_cast<const uint8_t*> (end) - (body + string_offset)) + 1;
    }

    return (uint16_t) size;
}

uint16_t conmon_vivavazo_clocking_status_get_servo_state (conmon_vivavazo_body body) { return u16 (body, 10); }
int conmon_vivavazo_clocking_status_is_clock_preferred (conmon_vivavazo_body body) { return has (body, 14, 1) && body.data[14] != 0 ? 1 : 0; }
uint32_t conmon_vivavazo_clocking_status_get_drift (conmon_vivavazo_body body) { return u32 (body, 16); }

namespace
{
    uint32_t clocking_extension (conmon_vivavazo_body body)
    {
        return conmon_vivavazo_message_get_version (body) >= 0x0400 ? u16 (body, 46) : 0;
    }

    uint32_t clocking_ports_offset (conmon_vivavazo_body body)
    {
        return conmon_vivavazo_message_get_version (body) == 0x0100 ? 24 : 48;
    }
}

uint32_t conmon_vivavazo_clocking_status_get_max_drift (conmon_vivavazo_body body)
{
    const uint32_t extension = clocking_extension (body);
    return extension != 0 ? u32 (body, extension + 4) : 0;
}

uint16_t conmon_vivavazo_clocking_status_get_capabilities (conmon_vivavazo_body body)
{
    const uint32_t extension = clocking_extension (body);
    return extension != 0 ? u16 (body, extension) : 0;
}

uint16_t conmon_vivavazo_clocking_status_num_ports (conmon_vivavazo_body body)
{
    return u16 (body, conmon_vivavazo_message_get_version (body) == 0x0100 ? 20 : 44);
}

const uint8_t* conmon_vivavazo_clocking_status_port_at_index (conmon_vivavazo_body body, unsigned index)
{
    const uint32_t offset = clocking_ports_offset (body) + 4 * index;

    if (index >= conmon_vivavazo_clocking_status_num_ports (body) || ! has (body, offset, 4))
        return nullptr;

    return body.data + offset;
}

uint16_t conmon_vivavazo_port_status_get_port_state (const uint8_t* port) { return dt_read_u16 (port); }

const char* conmon_vivavazo_port_state_string (uint16_t state)
{
    static const char* const names[] = { "STARTUP", "INITIALIZING", "FAULTY", "DISABLED", "LISTENING", "PRE_MASTER",
                                         "MASTER", "PASSIVE", "UNCALIBRATED", "SLAVE", "PASSIVE_LISTENING" };
    return state <= 10 ? names[state] : "unknown";
}

const char* conmon_vivavazo_servo_state_string (uint16_t state)
{
    static const char* const names[] = { "FAULTY", "RESET", "SYNCING", "SYNC", "UNKNOWN", "DELAY RESET", "NONE" };
    return state <= 6 ? names[state] : "unknown";
}

uint32_t conmon_vivavazo_srate_get_current (conmon_vivavazo_body body) { return u32 (body, 12); }
uint16_t conmon_vivavazo_srate_get_available_count (conmon_vivavazo_body body) { return available_count (body); }
uint32_t conmon_vivavazo_srate_get_available (conmon_vivavazo_body body, unsigned index) { return available_at (body, index); }
uint16_t conmon_vivavazo_enc_get_current (conmon_vivavazo_body body) { return (uint16_t) u32 (body, 12); }
uint16_t conmon_vivavazo_enc_get_available_count (conmon_vivavazo_body body) { return available_count (body); }
uint16_t conmon_vivavazo_enc_get_available (conmon_vivavazo_body body, unsigned index) { return (uint16_t) available_at (body, index); }

uint16_t conmon_vivavazo_ifstats_status_num_interfaces (conmon_vivavazo_body body) { return u16 (body, 8); }

const uint8_t* conmon_vivavazo_ifstats_status_interface_port_at_index (conmon_vivavazo_body body, unsigned interface, unsigned port)
{
    if (interface >= conmon_vivavazo_ifstats_status_num_interfaces (body))
        return nullptr;

    uint32_t record = 0;

    if (conmon_vivavazo_message_get_version (body) <= 0x0200)
    {
        if (port != 0)
            return nullptr;

        record = 12 + 24 * interface;
    }
    else
    {
        if (! has (body, 10 + 2 * interface, 2))
            return nullptr;

        const uint16_t table = u16 (body, 10 + 2 * interface);

        if (! has (body, table, 2) || port >= u16 (body, table) || ! has (body, table + 2 + 2 * port, 2))
            return nullptr;

        record = u16 (body, table + 2 + 2 * port);
    }

    return has (body, record, 20) ? body.data + record : nullptr;
}

uint32_t conmon_vivavazo_ifstats_get_tx_util (const uint8_t* record) { return dt_read_u32 (record); }
uint32_t conmon_vivavazo_ifstats_get_rx_util (const uint8_t* record) { return dt_read_u32 (record + 4); }
uint32_t conmon_vivavazo_ifstats_get_tx_errors (const uint8_t* record) { return dt_read_u32 (record + 8); }
uint32_t conmon_vivavazo_ifstats_get_rx_errors (const uint8_t* record) { return dt_read_u32 (record + 12); }
uint16_t conmon_vivavazo_ifstats_get_flags (const uint8_t* record) { return dt_read_u16 (record + 18); }

uint16_t conmon_vivavazo_interface_status_num_interfaces (conmon_vivavazo_body body) { return u16 (body, 8); }

const uint8_t* conmon_vivavazo_interface_status_interface_at_index (conmon_vivavazo_body body, unsigned index)
{
    const uint32_t offset = 12 + 28 * index;
    return index < conmon_vivavazo_interface_status_num_interfaces (body) && has (body, offset, 28) ? body.data + offset : nullptr;
}

uint32_t conmon_vivavazo_interface_get_link_speed (const uint8_t* record) { return dt_read_u32 (record); }
uint16_t conmon_vivavazo_interface_get_flags (const uint8_t* record) { return dt_read_u16 (record + 4); }
const uint8_t* conmon_vivavazo_interface_get_mac_address (const uint8_t* record) { return record + 6; }
uint32_t conmon_vivavazo_interface_get_ip_address (const uint8_t* record) { return dt_read_host<uint32_t> (record + 12); }
uint32_t conmon_vivavazo_interface_get_netmask (const uint8_t* record) { return dt_read_host<uint32_t> (record + 16); }
uint32_t conmon_vivavazo_interface_get_dns_server (const uint8_t* record) { return dt_read_host<uint32_t> (record + 20); }
uint32_t conmon_vivavazo_interface_get_gateway (const uint8_t* record) { return dt_read_host<uint32_t> (record + 24); }

const uint8_t* conmon_vivavazo_manf_versions_status_get_manufacturer (conmon_vivavazo_body body) { return has (body, 8, 8) ? body.data + 8 : nullptr; }
const uint8_t* conmon_vivavazo_manf_versions_status_get_model_id (conmon_vivavazo_body body) { return has (body, 16, 8) ? body.data + 16 : nullptr; }

const char* conmon_vivavazo_manf_versions_status_get_manufacturer_name (conmon_vivavazo_body body)
{
    return conmon_vivavazo_message_get_version (body) >= 0x0701 ? text_field (body, 52, 128) : nullptr;
}

const char* conmon_vivavazo_manf_versions_status_get_model_name (conmon_vivavazo_body body)
{
    return conmon_vivavazo_message_get_version (body) >= 0x0701 ? text_field (body, 180, 128) : nullptr;
}

uint32_t conmon_vivavazo_manf_versions_status_get_model_version (conmon_vivavazo_body body)
{
    return conmon_vivavazo_message_get_version (body) >= 0x0704 ? u32 (body, 308) : 0;
}

void conmon_vivavazo_versions_status_get_dante_software_version_build (conmon_vivavazo_body body, conmon_vivavazo_version* version, uint32_t* build)
{
    version_build (body, 8, 40, version, build);
}

void conmon_vivavazo_versions_status_get_dante_firmware_version_build (conmon_vivavazo_body body, conmon_vivavazo_version* version, uint32_t* build)
{
    version_build (body, 12, 44, version, build);
}

const char* conmon_vivavazo_versions_status_get_dante_model_name (conmon_vivavazo_body body)
{
    return conmon_vivavazo_message_get_version (body) >= 0x070C ? text_field (body, 64, 0xFFFF) : nullptr;
}

uint32_t conmon_vivavazo_versions_status_get_capability_flags (conmon_vivavazo_body body)
{
    return conmon_vivavazo_message_get_version (body) >= 0x0200 ? u32 (body, 28) : 0;
}
