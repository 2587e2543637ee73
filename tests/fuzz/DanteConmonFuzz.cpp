// Feeds arbitrary bytes to the ConMon readers: the IPC validation and, for what it accepts, the
// readers the client runs on it; the bytes also as a Vivavazo status body of every type.

#include "dante/conmon/conmon_ipc.h"
#include "dante/conmon/vivavazo_messages/conmon_vivavazo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
    // Asks getters of several kinds of status body about the same bytes, with no look at a message
    // type, so each getter has to cope with a body laid out for another kind or shorter than its
    // own fields. The results are dropped, since only the reads matter.
    void readVivavazo (conmon_vivavazo_body body)
    {
        conmon_vivavazo_clocking_status_get_max_drift (body);

        // Unlike the loops below, this one has no cap of its own: it runs for as many ports as the
        // body states. A null record skips that port and the walk goes on.
        for (unsigned i = 0; i < conmon_vivavazo_clocking_status_num_ports (body); ++i)
            if (const uint8_t* port = conmon_vivavazo_clocking_status_port_at_index (body, i))
                conmon_vivavazo_port_status_get_port_state (port);

        // The cap of 64 bounds the work of one input, whatever count the body states.
        for (unsigned i = 0; i < conmon_vivavazo_srate_get_available_count (body) && i < 64; ++i)
            conmon_vivavazo_srate_get_available (body, i);

        for (unsigned i = 0; i < conmon_vivavazo_ifstats_status_num_interfaces (body) && i < 8; ++i)
            if (const uint8_t* record = conmon_vivavazo_ifstats_status_interface_port_at_index (body, i, 0))
                conmon_vivavazo_ifstats_get_flags (record);

        for (unsigned i = 0; i < conmon_vivavazo_interface_status_num_interfaces (body) && i < 8; ++i)
            if (const uint8_t* record = conmon_vivavazo_interface_status_interface_at_index (body, i))
                conmon_vivavazo_interface_get_gateway (record);

        // A name may be absent (null). For one that is there, strlen walks to the terminator, so a
        // text that does not end inside the body shows as a read past it.
        for (const char* text : { conmon_vivavazo_manf_versions_status_get_manufacturer_name (body), conmon_vivavazo_manf_versions_status_get_model_name (body),
                                  conmon_vivavazo_versions_status_get_dante_model_name (body) })
            if (text != nullptr)
                (void) std::strlen (text);

        conmon_vivavazo_version version {};
        uint32_t build = 0;
        conmon_vivavazo_versions_status_get_dante_firmware_version_build (body, &version, &build);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // This limit is the only guard in front of the uint16_t casts of size below.
    if (size > CONMON_IPC_BUFFER_SIZE)
        return 0;

    std::vector<uint8_t> bytes (data, data + size);
    // Runs before the validation, so the getters also meet bytes that are no IPC message. An empty
    // input gives a body of length 0 whose data pointer may be null.
    readVivavazo ({ bytes.data(), (uint16_t) size });

    if (conmon_ipc_validate (bytes.data(), size) != 0)
        return 0;

    const uint16_t length = (uint16_t) size;
    // Only the low 12 bits are compared: 0x1002 counts as 0x0002.
    const uint16_t status = conmon_ipc_head_status (bytes.data()) & 0x0FFF;

    // As the client: error answers carry no body; events and responses are read by their kind.
    if (status > CONMON_IPC_STATUS_EVENT)
        return 0;

    switch (conmon_ipc_head_opcode (bytes.data()))
    {
        case CONMON_IPC_OP_CONNECT:
            if (status == CONMON_IPC_STATUS_RESPONSE)
            {
                conmon_ipc_connect_response_data response {};
                conmon_ipc_read_connect_response_data (bytes.data(), length, &response);
            }
            break;

        case CONMON_IPC_OP_NETWORKS_CHANGED:
        {
            if (status != CONMON_IPC_STATUS_EVENT)
                break;

            conmon_networks networks {};
            conmon_ipc_read_networks_changed (bytes.data(), length, &networks);
            break;
        }

        case CONMON_IPC_OP_SUBSCRIBE:
        case CONMON_IPC_OP_SUBSCRIPTION_CHANGES:
        {
            if (status == CONMON_IPC_STATUS_REQUEST || length < 11)
                break;

            uint16_t kind = 0, count = 0;
            conmon_ipc_read_subscription_changes (bytes.data(), length, &kind, &count);

            // The count is the message's own claim and may be as high as 65535; the first entry
            // the reader refuses ends the walk.
            for (unsigned i = 0; i < count; ++i)
            {
                conmon_client_subscription subscription {};

                if (conmon_ipc_read_subscription_change (bytes.data(), length, i, &subscription) != AUD_SUCCESS)
                    break;
            }

            break;
        }

        case CONMON_IPC_OP_LOCAL_MONITORING:
        case CONMON_IPC_OP_REMOTE_MONITORING:
        {
            if (status != CONMON_IPC_STATUS_EVENT)
                break;

            // The message head starts 16 bytes in for local and 48 for remote monitoring, and the
            // body follows it. The body's size is taken from that head and not compared with size
            // here, so this step relies on the validation having checked that it fits.
            const size_t at = conmon_ipc_head_opcode (bytes.data()) == CONMON_IPC_OP_LOCAL_MONITORING ? 16 : 48;
            const auto* head = reinterpret_cast<const conmon_message_head*> (bytes.data() + at);
            readVivavazo ({ bytes.data() + at + CONMON_MESSAGE_HEAD_SIZE, conmon_message_head_get_body_size (head) });
            break;
        }

        default:
            break;
    }

    return 0;
}
