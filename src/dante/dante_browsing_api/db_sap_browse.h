#pragma once

// The SAP listener: joins the SAP group, keeps one node per announced AES67 stream and stores
// each stream's SDP description in the browse network (key 0); streams not heard for an hour,
// and streams deleted by their sender, leave the tree.

#include "dante/dante_browsing_api/db_browse_network.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"

enum : uint16_t { DB_SAP_PORT = 9875 };
enum { DB_SAP_RECEIVE_BUFFER = 1500, DB_SAP_TIMEOUT_SECONDS = 3600 };

struct db_sap_browse_node
{
    aud_list_node node;
    aud_utime last_heard;
    char name[5];
    uint16_t hash;
    uint64_t origin_id;
    uint64_t origin_version;
    uint32_t origin_family;
    uint8_t origin_address[4];
};

struct db_sap_browse
{
    aud_env* env;
    aud_event_loop* loop;
    db_browse_network* network;
    aud_list nodes;
    aud_socket_t socket;
    uint8_t buffer[DB_SAP_RECEIVE_BUFFER];
    aud_timer_event* timer;
    aud_utime next_timeout;
};

aud_error_t db_sap_browse_new (aud_env* env, db_browse_network* network, db_sap_browse** out);
aud_error_t db_sap_browse_open (db_sap_browse* sap, uint32_t interface_index, const char* group);
aud_error_t db_sap_browse_stop (db_sap_browse* sap);
void db_sap_browse_delete (db_sap_browse* sap);
aud_socket_t db_sap_browse_get_socket (const db_sap_browse* sap);
aud_error_t db_sap_browse_process (db_sap_browse* sap, aud_utime* next_timeout);
aud_error_t db_sap_browse_node_timeout_process (db_sap_browse* sap, aud_utime* next_timeout);
