#pragma once

// DDP components and the demultiplexer: each DAPI component sends and receives DDP messages
// through its own DDP component; the demultiplexer fixes the source of outbound packets and
// hands inbound ones to the addressed component.

#include "dante/lib_ddp/ddp_domain.h"

class dapi_ddp_component;
struct dapi_ddp_demux;

/** The record handed to a receive callback; valid only during the call. */
struct dapi_ddp_component__on_recv_msg
{
    dapi_ddp_component* client;
    const ddp_packet_read_info* packet;
    const dpp_domain_packet_read_routing_headers* routing;
    ddp_message_read_info message;
};

typedef void (*dapi_ddp_component_recv_fn) (const dapi_ddp_component__on_recv_msg* record, void* context);
typedef void (*dapi_ddp_component_event_fn) (dapi_ddp_component* component, void* context);

class dapi_ddp_component
{
public:
    virtual ~dapi_ddp_component() = default;
    virtual void set_on_recv_msg (dapi_ddp_component_recv_fn callback, void* context) = 0;
    virtual void set_on_event (dapi_ddp_component_event_fn callback, void* context) = 0;
    virtual aud_error_t send_packet (ddp_packet_write_info* packet) = 0;
    virtual aud_error_t init_packet_to_ddm (ddp_packet_write_info* packet) = 0;
    virtual aud_error_t init_packet_to_address (ddp_packet_write_info* packet, ddp_domain_routing_address address) = 0;
    virtual aud_error_t init_packet_response (ddp_packet_write_info* packet, const ddp_domain_routing_extensions* request) = 0;
    virtual aud_error_t on_inbound_packet (const ddp_packet_read_info* packet, const dpp_domain_packet_read_routing_headers* routing) = 0;
};

class dapi_ddp_component_common : public dapi_ddp_component
{
public:
    void set_on_recv_msg (dapi_ddp_component_recv_fn callback, void* context) override { recv_callback = callback; recv_context = context; }
    void set_on_event (dapi_ddp_component_event_fn callback, void* context) override { event_callback = callback; event_context = context; }
    aud_error_t init_packet_to_ddm (ddp_packet_write_info* packet) override;
    aud_error_t on_inbound_packet (const ddp_packet_read_info* packet, const dpp_domain_packet_read_routing_headers* routing) override;

protected:
    dapi_ddp_component_recv_fn recv_callback = nullptr;
    void* recv_context = nullptr;
    dapi_ddp_component_event_fn event_callback = nullptr;
    void* event_context = nullptr;
};

class dapi_ddp_demux_component : public dapi_ddp_component_common
{
public:
    dapi_ddp_demux_component (dapi_ddp_demux* owner, uint16_t id) : demux (owner), component_id (id) {}
    aud_error_t send_packet (ddp_packet_write_info* packet) override;
    aud_error_t init_packet_to_address (ddp_packet_write_info* packet, ddp_domain_routing_address address) override;
    aud_error_t init_packet_response (ddp_packet_write_info* packet, const ddp_domain_routing_extensions* request) override;
    uint16_t get_component_id() const { return component_id; }

private:
    dapi_ddp_demux* demux;
    uint16_t component_id;
};

typedef dapi_ddp_component* (*dapi_ddp_demux_get_component_fn) (void* context, uint16_t component_id);
typedef aud_error_t (*dapi_ddp_demux_send_fn) (void* context, const uint8_t* bytes, uint16_t length);

struct dapi_ddp_demux
{
    dapi_ddp_demux_get_component_fn get_component;
    void* reserved;
    void* get_component_context;
    dapi_ddp_demux_send_fn on_send_packet;
    void* on_send_packet_context;
    uint16_t component_id;
    size_t buffer_size;
    uint8_t* buffer;
};

dapi_ddp_demux_component* dapi_ddp_component__new (dapi_ddp_demux* demux, uint16_t component_id);
void dapi_ddp_component__delete (dapi_ddp_component* component);
aud_error_t dapi_ddp_component__send_packet (dapi_ddp_component* component, ddp_packet_write_info* packet);
aud_error_t dapi_ddp_component__init_packet_to_ddm (dapi_ddp_component* component, ddp_packet_write_info* packet);
aud_error_t dapi_ddp_component__init_packet_to_address (dapi_ddp_component* component, ddp_packet_write_info* packet, ddp_domain_routing_address address);
aud_error_t dapi_ddp_component__init_packet_response (dapi_ddp_component* component, ddp_packet_write_info* packet, const ddp_domain_routing_extensions* request);
dapi_ddp_component* dapi_ddp_component__on_recv_msg_get_client (const dapi_ddp_component__on_recv_msg* record);
const ddp_message_read_info* dapi_ddp_component__on_recv_msg_get_message (const dapi_ddp_component__on_recv_msg* record);
const ddp_packet_read_info* dapi_ddp_component__on_recv_msg_get_packet (const dapi_ddp_component__on_recv_msg* record);
aud_error_t dapi_ddp_component__on_recv_msg_init_response_packet (const dapi_ddp_component__on_recv_msg* record, ddp_packet_write_info* packet);
aud_error_t dapi_ddp_demux_component__on_inbound_packet (dapi_ddp_component* component, const ddp_packet_read_info* packet,
                                                        const dpp_domain_packet_read_routing_headers* routing);

dapi_ddp_demux* dapi_ddp_demux__alloc();
void dapi_ddp_demux__free (dapi_ddp_demux* demux);
aud_error_t dapi_ddp_demux__init (dapi_ddp_demux* demux, uint8_t* buffer, size_t size);
void dapi_ddp_demux__set_get_component (dapi_ddp_demux* demux, dapi_ddp_demux_get_component_fn callback, void* reserved, void* context);
void dapi_ddp_demux__set_on_send_packet (dapi_ddp_demux* demux, dapi_ddp_demux_send_fn callback, void* context);
void dapi_ddp_demux__config_set_component_id (dapi_ddp_demux* demux, uint16_t component_id);
aud_error_t dapi_ddp_demux__init_packet (dapi_ddp_demux* demux, ddp_packet_write_info* packet, const ddp_domain_routing_extensions* request);
aud_error_t dapi_ddp_demux__process_outbound_packet (dapi_ddp_demux* demux, ddp_packet_write_info* packet, uint16_t sender);
aud_error_t dapi_ddp_demux__process_inbound_packet (dapi_ddp_demux* demux, const ddp_packet_read_info* packet);
