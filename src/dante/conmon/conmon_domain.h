#pragma once

// The ConMon client's back end in a managed domain: requests travel as DDP messages through the
// Domain Manager. Not for use outside the client.

#include "dante/conmon/conmon_client.h"
#include "dante/dapi_core/dapi_core.h"
#include "dante/rodede_ddp/dapi_ddp.h"

struct conmon_client_domain;

aud_error_t conmon_client_domain_new (conmon_client* client, conmon_client_domain** out);
/** The back end over a component of the caller's (tests give one that records its packets). */
aud_error_t conmon_client_domain_new_on (conmon_client* client, dapi_component* component, conmon_client_domain** out);
/** Frees the back end; control messages still queued fail with NOTFOUND first. */
void conmon_client_domain_delete (conmon_client_domain* domain);
aud_error_t conmon_client_domain_send_control_message (conmon_client_domain* domain, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                                       const char* device_name, uint16_t head_word, const uint8_t* vendor_id, const uint8_t* body,
                                                       uint16_t body_size, const aud_utime* timeout);
aud_error_t conmon_client_domain_register_monitoring_messages (conmon_client_domain* domain, conmon_client_response_fn callback,
                                                               conmon_client_request_id_t* request_id, uint16_t channel_type, uint16_t handler_index,
                                                               uint16_t unicast_port, int enable);
aud_error_t conmon_client_domain_subscribe (conmon_client_domain* domain, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                            uint16_t channel_type, const char* device_name, uint16_t unicast_port, int subscribe);
void conmon_client_domain_on_domain_changing (conmon_client_domain* domain);
void conmon_client_domain_on_domain_changed (conmon_client_domain* domain);
void conmon_client_domain_on_ddm_connection (conmon_client_domain* domain, bool up);
void conmon_client_domain_on_recv_msg (conmon_client_domain* domain, const dapi_ddp_component__on_recv_msg* record);
