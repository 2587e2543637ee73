#pragma once

#include "dante/dapi_core/dapi_core.h"

#include <cstring>
#include <string>
#include <vector>

/** A DDP component that keeps what it sends, for tests of the Domain Manager traffic. */
class DanteFakeDdpComponent : public dapi_ddp_component_common
{
public:
    explicit DanteFakeDdpComponent (uint16_t component) : id (component) {}

    aud_error_t send_packet (ddp_packet_write_info* packet) override
    {
        sent.emplace_back (reinterpret_cast<const char*> (packet->buffer), packet->length);
        return sendResult;
    }

    aud_error_t init_packet_to_address (ddp_packet_write_info* packet, ddp_domain_routing_address address) override
    {
        const aud_error_t result = ddp_domain_packet_header_init (packet, buffer, sizeof (buffer), 0);
        return result != AUD_SUCCESS ? result : ddp_packet_write_add_destination_with_source (packet, address, ddp_domain_routing_address_make (0, id));
    }

    aud_error_t init_packet_response (ddp_packet_write_info* packet, const ddp_domain_routing_extensions* request) override
    {
        return ddp_domain_packet_header_init_response (packet, buffer, sizeof (buffer), 0, request);
    }

    /** Hands a packet to the component's receive callback, message by message. */
    void receive (const std::string& bytes)
    {
        received = bytes;
        ddp_packet_read_info packet {};
        ddp_packet_init_read (&packet, received.data(), (uint16_t) received.size());
        dpp_domain_packet_read_routing_headers headers {};
        ddp_domain_packet_read_routing_headers (&packet, &headers);
        on_inbound_packet (&packet, &headers);
    }

    uint16_t id;
    aud_error_t sendResult = AUD_SUCCESS;
    std::vector<std::string> sent;
    std::string received;
    uint8_t buffer[1500] {};
};

/** A component of no core, with a fake DDP component, a domain and a Domain Manager state. */
class DanteFakeComponent : public dapi_component_common
{
public:
    explicit DanteFakeComponent (uint16_t component) : ddp (std::make_shared<DanteFakeDdpComponent> (component))
    {
        id = component;
        ddp_component = ddp;
        domain_uuid = DANTE_DOMAIN_UUID_ADHOC;
        ddm_connection_state = DAPI_DDM_NOT_CONNECTED;
        dapi_environment = 2;
    }

    aud_error_t get_domain_address (unsigned, aud_sockaddr*) override { return AUD_ERR_NOTCONN; }

    std::shared_ptr<DanteFakeDdpComponent> ddp;
};

/** A DDP packet from the Domain Manager to a component: one message with a request or response
    head, a payload and heap texts, written from the layouts of the domain messages. */
class DanteDdpMessageBuilder
{
public:
    DanteDdpMessageBuilder (uint16_t opcode, uint16_t requestId, bool response, uint16_t component, uint16_t status = 0)
    {
        ddp_domain_packet_header_init (&packet, buffer, sizeof (buffer), 0);
        ddp_packet_write_add_destination_with_source (&packet, ddp_domain_routing_address_make (0, component),
                                                      ddp_domain_routing_address_make (DDP_NODE_DOMAIN_MANAGER, 0));
        if (response)
            ddp_packet_allocate_response_head (&packet, &message, opcode, requestId);
        else
            ddp_packet_allocate_request_head (&packet, &message, opcode, requestId);

        message.subhead[2] = (uint8_t) (status >> 8);
        message.subhead[3] = (uint8_t) status;
    }

    uint8_t* payload (uint16_t size)
    {
        ddp_message_allocate_payload (&message, size);
        std::memset (message.payload, 0, size);
        return message.payload;
    }

    /** A heap block; its offset (network order) to store in a field. */
    uint16_t heap (const void* data, uint16_t length)
    {
        uint16_t offset = 0;
        ddp_message_allocate_data (&message, &offset, length, data);
        return offset;
    }

    uint16_t text (const char* value)
    {
        uint16_t offset = 0;
        ddp_message_allocate_string (&message, &offset, value);
        return offset;
    }

    std::string bytes() const { return std::string (reinterpret_cast<const char*> (packet.buffer), packet.length); }

    uint8_t buffer[1500] {};
    ddp_packet_write_info packet {};
    ddp_message_write_info message {};
};

inline void danteWrite16 (uint8_t* p, uint16_t v) { p[0] = (uint8_t) (v >> 8); p[1] = (uint8_t) v; }
inline void danteWrite32 (uint8_t* p, uint32_t v) { danteWrite16 (p, (uint16_t) (v >> 16)); danteWrite16 (p + 2, (uint16_t) v); }
inline void danteStoreRaw16 (uint8_t* p, uint16_t raw) { std::memcpy (p, &raw, 2); }
