#pragma once

// The CMM client: talks DGCP2 (protocol 0x1001, 20-byte head) to the local service that decides
// which network interfaces carry Dante traffic. It learns the system information, the interfaces
// that may be used (options) and the current and pending configuration (state), follows the
// service's events, and sends a new configuration when the user picks another interface.

#include "dante/dante_common/dante_types.h"
#include "dante/libs/lib_dgcp2/dgcp2.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"

struct dapi;
struct cmm_client;

enum : uint16_t
{
    CMM_PROTOCOL = 0x1001,
    CMM_DEFAULT_PORT = 8850,
    CMM_OPCODE_SET_CONFIG = 0x110,
    CMM_OPCODE_OPTIONS = 0x100,
    CMM_OPCODE_STATE = 0x101,
};

enum : uint16_t
{
    CMM_STATUS_INVALID_API = 256,
    CMM_STATUS_INVALID_DATA = 257,
    CMM_STATUS_INVALID_STATE = 258,
    CMM_STATUS_SYSTEM_ERROR = 259,
};

enum : uint16_t
{
    CMM_MAX_INTERFACE_NAME = 64,
    CMM_MAX_OPTIONS = 16,
    CMM_MAX_CONFIG = 2,
    CMM_MAX_PROCESS_NAME = 64,
    CMM_MAX_PROCESSES = 16,
    CMM_MAX_DEVICE_NAME = 32,
};

enum : uint16_t
{
    CMM_SYSTEM_STATUS_UNKNOWN = 0,
    CMM_SYSTEM_STATUS_READY = 1,
    CMM_SYSTEM_STATUS_CHANGING = 2,
    CMM_SYSTEM_STATUS_INVALID_CONFIG = 3,
    CMM_SYSTEM_STATUS_OPTIONS_CHANGED = 4,
};

/** Change bits handed to the event callback. */
enum : uint32_t
{
    CMM_CLIENT_CHANGE_REQUEST = 0x01,
    CMM_CLIENT_CHANGE_CONNECTION_STATE = 0x02,
    CMM_CLIENT_CHANGE_PROCESS_FLAG = 0x04,
    CMM_CLIENT_CHANGE_OPTIONS = 0x08,
    CMM_CLIENT_CHANGE_STATE = 0x10,
};

enum : uint32_t
{
    CMM_CLIENT_DISCONNECTED = 0,
    CMM_CLIENT_CONNECTING = 1,
    CMM_CLIENT_CONNECTED = 2,
};

enum : uint16_t
{
    CMM_SYSTEM_CONFIG_FLAG_CONFIG = 0x1,
    CMM_SYSTEM_CONFIG_FLAG_LOCK = 0x2,
};

struct cmm_interface
{
    uint32_t name[CMM_MAX_INTERFACE_NAME];
    uint8_t mac_address[6];
};

struct cmm_options
{
    uint16_t count;
    cmm_interface interfaces[CMM_MAX_OPTIONS];
};

struct cmm_config
{
    uint16_t count;
    cmm_interface interfaces[CMM_MAX_CONFIG];
};

struct cmm_process
{
    char name[CMM_MAX_PROCESS_NAME];
    uint32_t process_id;
    uint32_t flag;
};

struct cmm_state
{
    uint16_t system_status;
    char device_name[CMM_MAX_DEVICE_NAME];
    cmm_config current;
    cmm_config pending;
    uint16_t process_count;
    cmm_process processes[CMM_MAX_PROCESSES];
};

struct cmm_info
{
    uint8_t first;
    uint8_t second;
    uint16_t third;
    uint16_t max_dante_networks;
};

struct cmm_system_config
{
    uint16_t flags;
    const cmm_config* config;
    uint32_t lock;
};

struct cmm_client_event_info_t
{
    uint32_t changes;
    aud_error_t error;
};

typedef void (*cmm_client_event_fn) (cmm_client* client, const cmm_client_event_info_t* info);

cmm_client* cmm_client_new_dapi (dapi* instance);
cmm_client* cmm_client_new (aud_env* env);
aud_error_t cmm_client_init (cmm_client* client, const char* name);
aud_error_t cmm_client_connect (cmm_client* client);
aud_error_t cmm_client_set_system_config (cmm_client* client, const cmm_system_config* config);
void cmm_client_set_context (cmm_client* client, void* context);
void* cmm_client_get_context (const cmm_client* client);
void cmm_client_set_event_cb (cmm_client* client, cmm_client_event_fn callback);
uint32_t cmm_client_get_connection_state (const cmm_client* client);
const cmm_info* cmm_client_get_system_info (const cmm_client* client);
const cmm_options* cmm_client_get_system_options (const cmm_client* client);
const cmm_state* cmm_client_get_system_state (const cmm_client* client);
cmm_config* cmm_client_get_temp_config (cmm_client* client);
/** Deregisters the client's component, stops its timers and closes its socket (shut-down). */
void cmm_client_delete (cmm_client* client);

/** The service's UDP port (0 = the default); set before cmm_client_init. */
void cmm_client_set_port (cmm_client* client, uint16_t port);

const uint32_t* cmm_interface_get_name (const cmm_interface* interface);
const uint8_t* cmm_interface_get_mac_address (const cmm_interface* interface);
uint16_t cmm_info_max_dante_networks (const cmm_info* info);
uint16_t cmm_options_num_interfaces (const cmm_options* options);
const cmm_interface* cmm_options_interface_at_index (const cmm_options* options, unsigned index);
const cmm_interface* cmm_options_interface_with_name (const cmm_options* options, const uint32_t* name);
void cmm_config_reset (cmm_config* config);
uint16_t cmm_config_num_interfaces (const cmm_config* config);
aud_error_t cmm_config_add_interface (cmm_config* config, const cmm_options* options, const uint8_t* mac_address);
aud_error_t cmm_config_add_null_interface (cmm_config* config);
const cmm_interface* cmm_config_interface_at_index (const cmm_config* config, unsigned index);
const cmm_config* cmm_state_get_current_config (const cmm_state* state);

void cmm_log_options (aud_log_t* log, uint32_t level, const cmm_options* options, const char* prefix);
void cmm_log_system_config (aud_log_t* log, uint32_t level, const cmm_system_config* config, const char* prefix);
void cmm_log_state (aud_log_t* log, uint32_t level, const cmm_state* state, const char* prefix);

// Body codecs (the top array of every body at body offset 0).
aud_error_t cmmp_write_process (dgcp2_message* message, const cmm_process* process, uint16_t* offset);
aud_error_t cmmp_read_process (const dgcp2_message* message, uint16_t offset, cmm_process* process);
aud_error_t cmmp_read_info (const dgcp2_message* message, uint16_t offset, cmm_info* info);
aud_error_t cmmp_read_interface (const dgcp2_message* message, uint16_t offset, cmm_interface* interface);
aud_error_t cmmp_write_interfaces (dgcp2_message* message, const cmm_interface* interfaces, uint16_t count, uint16_t* offset);
aud_error_t cmmp_read_options (const dgcp2_message* message, uint16_t offset, cmm_options* options);
aud_error_t cmmp_read_config (const dgcp2_message* message, uint16_t offset, cmm_config* config);
aud_error_t cmmp_write_system_config (dgcp2_message* message, const cmm_system_config* config, uint16_t* offset);
aud_error_t cmmp_read_state (const dgcp2_message* message, uint16_t offset, cmm_state* state);
const char* cmmp_status_to_string (uint16_t status);
aud_error_t cmmp_status_to_error (uint16_t status);
