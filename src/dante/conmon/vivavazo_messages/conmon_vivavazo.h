/*
 * Declares the calls that build this vendor's ConMon control bodies and read its status bodies. A
 * sender runs an init function on its own buffer, then the setters, and then the matching get_size
 * to learn how many bytes to send. A reader passes the received bytes and their count by value,
 * checks the message type and then uses the getters for that type. Repeated parts such as ports
 * and interfaces are reached through an at_index call, whose record pointer is handed to the
 * per-record getters.
 */
#pragma once

// Bodies of ConMon messages whose vendor id is "Vivavazo": status readers and control builders.
// Multi-byte fields are big-endian except addresses, which stay in network order. Readers take
// the body and its size and return 0 or null for anything outside it.

#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

// The fixed 16-bit type matches what conmon_vivavazo_message_get_type returns and what
// conmon_vivavazo_init_query_message takes, so these constants pass through both without
// narrowing.
enum : uint16_t
{
    CONMON_VIVAVAZO_VERSION = 0x0738,
    CONMON_VIVAVAZO_INTERFACE_STATUS = 0x0011,
    // A control id cannot be computed from its status id: the interface pair is 0x0011 and 0x0013,
    // while the clocking pair is 0x0020 and 0x0021.
    CONMON_VIVAVAZO_INTERFACE_CONTROL = 0x0013,
    CONMON_VIVAVAZO_CLOCKING_STATUS = 0x0020,
    CONMON_VIVAVAZO_CLOCKING_CONTROL = 0x0021,
    CONMON_VIVAVAZO_IFSTATS_STATUS = 0x0040,
    CONMON_VIVAVAZO_IFSTATS_CONTROL = 0x0041,
    CONMON_VIVAVAZO_VERSION_STATUS = 0x0060,
    CONMON_VIVAVAZO_SRATE_STATUS = 0x0080,
    CONMON_VIVAVAZO_SRATE_CONTROL = 0x0081,
    CONMON_VIVAVAZO_ENC_STATUS = 0x0082,
    CONMON_VIVAVAZO_ENC_CONTROL = 0x0083,
    CONMON_VIVAVAZO_SYS_RESET_CONTROL = 0x0090,
    CONMON_VIVAVAZO_MANF_VERSIONS_STATUS = 0x00C0,
};

/** A received body: the bytes after the head and their number. */
struct conmon_vivavazo_body
{
    // Copying the struct copies this pointer and not the bytes, so the buffer must stay alive
    // while any copy of the struct is in use.
    const uint8_t* data;
    // Holds at most 65535; a longer length must be rejected before it is stored here, since 65536
    // would wrap to 0.
    uint16_t size;
};

uint16_t conmon_vivavazo_message_get_version (conmon_vivavazo_body body);
uint16_t conmon_vivavazo_message_get_type (conmon_vivavazo_body body);
// The builders receive a bare pointer with no capacity, so the caller must supply a large enough
// buffer. The query size call takes no arguments, so the buffer can be sized before the body
// exists.
void conmon_vivavazo_init_query_message (uint8_t* body, uint16_t type, uint32_t parameter);
uint16_t conmon_vivavazo_query_message_get_size();

void conmon_vivavazo_init_clocking_control (uint8_t* body, uint32_t parameter);
void conmon_vivavazo_clocking_control_set_preferred (uint8_t* body, uint8_t value);
void conmon_vivavazo_clocking_control_set_slave_only_enabled (uint8_t* body, int enabled);
uint16_t conmon_vivavazo_clocking_control_get_size();
void conmon_vivavazo_init_srate_control (uint8_t* body, uint32_t parameter);
void conmon_vivavazo_srate_control_set_rate (uint8_t* body, uint32_t rate);
uint16_t conmon_vivavazo_srate_control_get_size();
void conmon_vivavazo_init_enc_control (uint8_t* body, uint32_t parameter);
void conmon_vivavazo_enc_control_set_encoding (uint8_t* body, uint32_t encoding);
uint16_t conmon_vivavazo_enc_control_get_size();
void conmon_vivavazo_init_sys_reset_control (uint8_t* body, uint32_t parameter);
void conmon_vivavazo_sys_reset_control_set_mode (uint8_t* body, uint16_t mode);
uint16_t conmon_vivavazo_sys_reset_control_get_size();
void conmon_vivavazo_init_ifstats_control (uint8_t* body, uint32_t parameter);
void conmon_vivavazo_ifstats_control_set_clear_errors (uint8_t* body);
uint16_t conmon_vivavazo_ifstats_control_get_size();
void conmon_vivavazo_init_interface_control (uint8_t* body, uint32_t parameter);
void conmon_vivavazo_interface_control_set_interface_address_dynamic (uint8_t* body, uint16_t interface);
// The four addresses are passed as they lie in memory: bytes 1, 2, 3, 4 are the value 0x04030201
// on a little-endian host. Converting them to host order first would reverse them in the message.
void conmon_vivavazo_interface_control_set_interface_address_static (uint8_t* body, uint16_t interface, uint32_t address, uint32_t netmask,
                                                                     uint32_t dns_server, uint32_t gateway);
/** The bytes to send; 0 when a record's string has no end (a malformed body). */
uint16_t conmon_vivavazo_interface_control_get_size (const uint8_t* body);

uint16_t conmon_vivavazo_clocking_status_get_servo_state (conmon_vivavazo_body body);
int conmon_vivavazo_clocking_status_is_clock_preferred (conmon_vivavazo_body body);
uint32_t conmon_vivavazo_clocking_status_get_drift (conmon_vivavazo_body body);
uint32_t conmon_vivavazo_clocking_status_get_max_drift (conmon_vivavazo_body body);
uint16_t conmon_vivavazo_clocking_status_get_capabilities (conmon_vivavazo_body body);
uint16_t conmon_vivavazo_clocking_status_num_ports (conmon_vivavazo_body body);
// The returned record carries no length, so the per-port getter has nothing to check bounds with.
// Take the pointer from this call and test it for null, which marks an index outside the body.
const uint8_t* conmon_vivavazo_clocking_status_port_at_index (conmon_vivavazo_body body, unsigned index);
uint16_t conmon_vivavazo_port_status_get_port_state (const uint8_t* port);
const char* conmon_vivavazo_port_state_string (uint16_t state);
const char* conmon_vivavazo_servo_state_string (uint16_t state);

uint32_t conmon_vivavazo_srate_get_current (conmon_vivavazo_body body);
uint16_t conmon_vivavazo_srate_get_available_count (conmon_vivavazo_body body);
uint32_t conmon_vivavazo_srate_get_available (conmon_vivavazo_body body, unsigned index);
uint16_t conmon_vivavazo_enc_get_current (conmon_vivavazo_body body);
uint16_t conmon_vivavazo_enc_get_available_count (conmon_vivavazo_body body);
uint16_t conmon_vivavazo_enc_get_available (conmon_vivavazo_body body, unsigned index);

uint16_t conmon_vivavazo_ifstats_status_num_interfaces (conmon_vivavazo_body body);
// Needs both indexes, because a record belongs to one port of one interface; the ifstats getters
// below then work on that single record.
const uint8_t* conmon_vivavazo_ifstats_status_interface_port_at_index (conmon_vivavazo_body body, unsigned interface, unsigned port);
uint32_t conmon_vivavazo_ifstats_get_tx_util (const uint8_t* record);
uint32_t conmon_vivavazo_ifstats_get_rx_util (const uint8_t* record);
uint32_t conmon_vivavazo_ifstats_get_tx_errors (const uint8_t* record);
uint32_t conmon_vivavazo_ifstats_get_rx_errors (const uint8_t* record);
uint16_t conmon_vivavazo_ifstats_get_flags (const uint8_t* record);

uint16_t conmon_vivavazo_interface_status_num_interfaces (conmon_vivavazo_body body);
const uint8_t* conmon_vivavazo_interface_status_interface_at_index (conmon_vivavazo_body body, unsigned index);
uint32_t conmon_vivavazo_interface_get_link_speed (const uint8_t* record);
uint16_t conmon_vivavazo_interface_get_flags (const uint8_t* record);
const uint8_t* conmon_vivavazo_interface_get_mac_address (const uint8_t* record);
uint32_t conmon_vivavazo_interface_get_ip_address (const uint8_t* record);
uint32_t conmon_vivavazo_interface_get_netmask (const uint8_t* record);
uint32_t conmon_vivavazo_interface_get_dns_server (const uint8_t* record);
uint32_t conmon_vivavazo_interface_get_gateway (const uint8_t* record);

const uint8_t* conmon_vivavazo_manf_versions_status_get_manufacturer (conmon_vivavazo_body body);
const uint8_t* conmon_vivavazo_manf_versions_status_get_model_id (conmon_vivavazo_body body);
const char* conmon_vivavazo_manf_versions_status_get_manufacturer_name (conmon_vivavazo_body body);
const char* conmon_vivavazo_manf_versions_status_get_model_name (conmon_vivavazo_body body);
uint32_t conmon_vivavazo_manf_versions_status_get_model_version (conmon_vivavazo_body body);

// A version split into its three numbers, with a wider patch: major and minor stop at 255, patch
// at 65535.
struct conmon_vivavazo_version
{
    uint8_t major;
    uint8_t minor;
    uint16_t patch;
};

// Delivers its results through the two pointers and returns nothing, so a caller gets no separate
// sign of failure.
void conmon_vivavazo_versions_status_get_dante_software_version_build (conmon_vivavazo_body body, conmon_vivavazo_version* version, uint32_t* build);
void conmon_vivavazo_versions_status_get_dante_firmware_version_build (conmon_vivavazo_body body, conmon_vivavazo_version* version, uint32_t* build);
const char* conmon_vivavazo_versions_status_get_dante_model_name (conmon_vivavazo_body body);
uint32_t conmon_vivavazo_versions_status_get_capability_flags (conmon_vivavazo_body body);
