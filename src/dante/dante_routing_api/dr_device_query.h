#pragma once

// The response side of routing requests, shared by the component queries and the capability
// and property queries: one context per matched response.

#include "dante/dante_routing_api/dr_routing.h"

struct dr_response_context
{
    dr_device* device;
    dr_request* request;
    const dgcp_msg* message;
    uint16_t status;
    uint16_t code;   // status & 0x0FFF
    uint16_t flags;  // status & 0xF000
    uint16_t opcode;
    bool more;       // a success that the device will continue
};

void dr_device_handle_success_response (const dr_response_context& context);
/** Completes the context's request; the result again. */
aud_error_t dr_response_complete (const dr_response_context& context, aud_error_t result);
/** A component read to its end: its stale flag cleared (told when it was set). */
void dr_device_clear_component (dr_device* device, uint32_t component);

// Capabilities and properties
void dr_device_progress_query (const dr_response_context& context);
/** The node query answer; no_routing for the bare refusal of a device without routing. */
void dr_device_handle_router_query (const dr_response_context& context, bool no_routing);
void dr_device_handle_router_identity (const dr_response_context& context);
void dr_device_handle_router_prop_query (const dr_response_context& context);
void dr_device_handle_rx_port_range_query (const dr_response_context& context);
void dr_device_handle_properties_availability (const dr_response_context& context);
void dr_device_handle_properties_set (const dr_response_context& context);
