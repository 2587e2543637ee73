#include "dante/conmon/conmon_ipc.h"
#include "dante/conmon/vivavazo_messages/conmon_vivavazo.h"
#include "dante/libs/lib_dgcp2/dgcp2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    void putHost16 (std::vector<uint8_t>& m, size_t at, uint16_t v) { std::memcpy (m.data() + at, &v, 2); }

    /** An IPC message head in host order, the rest of the bytes zero. */
    std::vector<uint8_t> ipc (uint16_t version, uint16_t length, uint16_t opcode, uint16_t status, uint16_t seqnum = 1)
    {
        std::vector<uint8_t> m (length, 0);
        putHost16 (m, 0, version);
        putHost16 (m, 2, length);
        putHost16 (m, 4, seqnum);
        putHost16 (m, 6, opcode);
        putHost16 (m, 8, status);
        return m;
    }
}

TEST (DanteConmonHead, FieldsAndNames)
{
    const uint8_t bytes[24] = { 0xFF, 0xFF, 0x00, 0x20, 0x12, 0x34, 0x00, 0x03, 0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, 0x56,
                                'V', 'i', 'v', 'a', 'v', 'a', 'z', 'o' };
    conmon_message_head head {};
    std::memcpy (head.bytes, bytes, 24);
    EXPECT_EQ (conmon_message_head_get_size (&head), 32);
    EXPECT_EQ (conmon_message_head_get_body_size (&head), 8);
    EXPECT_EQ (conmon_message_head_get_seqnum (&head), 0x1234);
    dante_instance_id id {};
    conmon_message_head_get_instance_id (&head, &id);
    char text[24];
    EXPECT_STREQ (dante_instance_id_to_string (&id, text), "001dc1fffe123456:3");
    EXPECT_EQ (std::memcmp (conmon_message_head_get_vendor_id (&head), CONMON_VENDOR_ID_VIVAVAZO, 8), 0);
    EXPECT_STREQ (conmon_channel_type_to_string (7), "vendor_broadcast");
    EXPECT_EQ (conmon_channel_type_to_string (9), nullptr);

    conmon_endpoint_addresses addresses {};
    char list[64];
    EXPECT_STREQ (conmon_endpoint_addresses_to_string (&addresses, list, sizeof (list)), "[]");
    addresses.count = 1;
    addresses.valid_mask = 1;
    aud_inet_aton ("10.0.0.5", &addresses.entries[0].address);
    addresses.entries[0].port = 8800;
    EXPECT_STREQ (conmon_endpoint_addresses_to_string (&addresses, list, sizeof (list)), "[10.0.0.5:8800]");
}

TEST (DanteConmonIpc, RequestsHaveTheirLayoutsAndLengths)
{
    std::vector<uint8_t> buffer (CONMON_IPC_BUFFER_SIZE);
    EXPECT_EQ (conmon_ipc_write_connect_request (buffer.data(), 0x1503, 7, "Zudazev", 0), 44);
    std::vector<uint8_t> expected = ipc (0x1503, 44, CONMON_IPC_OP_CONNECT, 0, 7);
    std::memcpy (expected.data() + 10, "Zudazev", 7);
    EXPECT_EQ (std::vector<uint8_t> (buffer.begin(), buffer.begin() + 44), expected);
    EXPECT_EQ (conmon_ipc_validate (buffer.data(), 44), 0);

    EXPECT_EQ (conmon_ipc_write_connect_request (buffer.data(), 0x1300, 7, "Zudazev", 0), 11 + 7);
    EXPECT_EQ (buffer[17], 0);

    struct Case { uint16_t version; const char* name; uint16_t length; };
    const std::string longName (31, 'd');
    const Case cases[] = { { 0x1000, nullptr, 23 }, { 0x1503, nullptr, 25 }, { 0x1000, longName.c_str(), 54 }, { 0x1503, longName.c_str(), 56 } };

    for (const auto& c : cases)
    {
        const uint16_t length = conmon_ipc_write_subscribe_request (buffer.data(), c.version, 0, CONMON_CHANNEL_TYPE_STATUS, c.name, 0);
        EXPECT_EQ (length, c.length) << std::hex << c.version;
        EXPECT_EQ (conmon_ipc_validate (buffer.data(), length), 0) << std::hex << c.version;
    }

    const std::vector<uint8_t> body (8, 0x55);
    const aud_utime timeout = { 1, 3000000 };
    const uint16_t sent = conmon_ipc_write_send_message (buffer.data(), 0x1503, 0, 0, &timeout, "Amp-1", 0xFFFF, CONMON_VENDOR_ID_VIVAVAZO, body.data(), 8);
    EXPECT_EQ (sent, 84);
    EXPECT_EQ (buffer[52], 0xFF);
    EXPECT_EQ (buffer[54], 0x00);
    EXPECT_EQ (buffer[55], 32);
    EXPECT_EQ (std::memcmp (buffer.data() + 68, "Vivavazo", 8), 0);
    EXPECT_EQ (conmon_ipc_validate (buffer.data(), sent), 0);
    const std::vector<uint8_t> tooBig (1449, 0);
    EXPECT_EQ (conmon_ipc_write_send_message (buffer.data(), 0x1503, 0, 0, nullptr, nullptr, 0xFFFF, CONMON_VENDOR_ID_VIVAVAZO, tooBig.data(), 1449), 0);
}

TEST (DanteConmonIpc, ValidationOrderAndRules)
{
    struct Case { const char* what; std::vector<uint8_t> message; size_t size; uint16_t expected; };
    auto lengthMismatch = ipc (0x1503, 40, CONMON_IPC_OP_LOCAL_MONITORING, 2);
    putHost16 (lengthMismatch, 2, 41);
    auto localEvent = ipc (0x1503, 40, CONMON_IPC_OP_LOCAL_MONITORING, 2);
    localEvent[18] = 0; localEvent[19] = 24;
    auto shortHead = localEvent;
    shortHead[19] = 8;  // a head claiming less than itself
    auto bigHead = localEvent;
    bigHead[19] = 25;
    const Case cases[] = {
        { "shorter than a head", std::vector<uint8_t> (9, 0), 9, 4 },
        { "bad version", ipc (0x2000, 10, 0, 0), 10, 3 },
        { "length field differs", lengthMismatch, 40, 4 },
        { "error answer", ipc (0x1503, 10, 0x0999, 7), 10, 0 },
        { "unknown opcode", ipc (0x1503, 10, 0x0999, 1), 10, 9 },
        { "local monitoring", localEvent, 40, 0 },
        { "head smaller than itself", shortHead, 40, 7 },
        { "head larger than the datagram", bigHead, 40, 7 },
        { "networks event as response", ipc (0x1503, 16, CONMON_IPC_OP_NETWORKS_CHANGED, 1), 16, 6 },
        { "subscription response without count", ipc (0x1503, 11, CONMON_IPC_OP_SUBSCRIBE, 1), 11, 4 },
        { "connect response too short", ipc (0x1503, 300, CONMON_IPC_OP_CONNECT, 1), 300, 4 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (conmon_ipc_validate (c.message.data(), c.size), c.expected) << c.what;

    EXPECT_EQ (conmon_ipc_status_to_error (4), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (conmon_ipc_status_to_error (0xF001), AUD_ERR_SYSTEM);
    EXPECT_STREQ (conmon_ipc_status_to_string (0xF00D), "Not Found");
    EXPECT_EQ (conmon_ipc_status_to_string (14), nullptr);
}

TEST (DanteConmonIpc, ConnectResponseInBothLayouts)
{
    auto newer = ipc (0x1503, 324 + 36, CONMON_IPC_OP_CONNECT, 1);
    putHost16 (newer, 10, 1);
    std::memcpy (newer.data() + 12, "Console", 8);
    std::memcpy (newer.data() + 44, "example.lan", 12);
    newer[300] = 0x00; newer[301] = 0x1d;
    putHost16 (newer, 308, 3);
    putHost16 (newer, 310, 1);
    putHost16 (newer, 312, 36);
    putHost16 (newer, 314, 324);
    const uint32_t index = 2;
    std::memcpy (newer.data() + 324, &index, 4);
    newer[324 + 20] = 192; newer[324 + 21] = 168; newer[324 + 22] = 1; newer[324 + 23] = 20;
    ASSERT_EQ (conmon_ipc_validate (newer.data(), newer.size()), 0);
    conmon_ipc_connect_response_data data {};
    conmon_ipc_read_connect_response_data (newer.data(), (uint16_t) newer.size(), &data);
    EXPECT_EQ (data.server_flags, 1);
    EXPECT_STREQ (data.device_name, "Console");
    EXPECT_STREQ (data.dns_domain_name, "example.lan");
    EXPECT_EQ (data.instance_id.process_id, 3);
    ASSERT_EQ (data.networks.count, 1);
    EXPECT_EQ (data.networks.networks[0].interface_index, 2u);
    char dotted[16];
    EXPECT_STREQ (aud_inet_ntoa (conmon_network_get_address (&data.networks.networks[0]), dotted, sizeof (dotted)), "192.168.1.20");

    auto older = ipc (0x1100, 56 + 88, CONMON_IPC_OP_CONNECT, 1);
    std::memcpy (older.data() + 12, "Old", 4);
    putHost16 (older, 52, 4);
    putHost16 (older, 54, 1);
    std::memcpy (older.data() + 56 + 64, &index, 4);
    older[56 + 80] = 10; older[56 + 83] = 9;
    ASSERT_EQ (conmon_ipc_validate (older.data(), older.size()), 0);
    conmon_ipc_read_connect_response_data (older.data(), (uint16_t) older.size(), &data);
    EXPECT_STREQ (data.device_name, "Old");
    EXPECT_STREQ (data.dns_domain_name, "");
    EXPECT_EQ (data.instance_id.process_id, 4);
    EXPECT_STREQ (aud_inet_ntoa (conmon_network_get_address (&data.networks.networks[0]), dotted, sizeof (dotted)), "10.0.0.9");
}

TEST (DanteConmonIpc, EveryTruncationOfAValidMessageIsRefused)
{
    auto changes = ipc (0x1503, 16 + 72, CONMON_IPC_OP_SUBSCRIPTION_CHANGES, 2);
    putHost16 (changes, 10, 1);
    putHost16 (changes, 12, 1);

    for (size_t size = 0; size < changes.size(); ++size)
    {
        std::vector<uint8_t> prefix (changes.begin(), changes.begin() + (long) size);
        EXPECT_NE (conmon_ipc_validate (prefix.data(), size), 0) << size;
    }

    EXPECT_EQ (conmon_ipc_validate (changes.data(), changes.size()), 0);
}

TEST (DanteVivavazo, ControlBodiesAsBuilt)
{
    uint8_t body[64] = {};
    conmon_vivavazo_init_srate_control (body, 0);
    uint8_t initial[16];
    std::memcpy (initial, body, 16);
    conmon_vivavazo_srate_control_set_rate (body, 0);
    EXPECT_EQ (std::memcmp (body, initial, 16), 0);
    conmon_vivavazo_srate_control_set_rate (body, 48000);
    EXPECT_EQ (std::vector<uint8_t> (body, body + 16), (std::vector<uint8_t> { 0x07, 0x38, 0x00, 0x81, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0xBB, 0x80 }));

    std::memset (body, 0xEE, sizeof (body));
    conmon_vivavazo_init_interface_control (body, 0);
    conmon_vivavazo_interface_control_set_interface_address_static (body, 0, 0x0A01A8C0, 0x00FFFFFF, 0x0101A8C0, 0x0101A8C0);
    EXPECT_EQ (conmon_vivavazo_interface_control_get_size (body), 44);
    EXPECT_EQ (body[10], 0x0F);
    EXPECT_EQ (body[16 + 3], 2);
    EXPECT_EQ (body[16 + 4], 0xC0);
    conmon_vivavazo_interface_control_set_interface_address_dynamic (body, 1);
    EXPECT_EQ (conmon_vivavazo_interface_control_get_size (body), 44);
    EXPECT_EQ (body[10], 0);

    conmon_vivavazo_init_sys_reset_control (body, 1000000);
    conmon_vivavazo_sys_reset_control_set_mode (body, 0);
    EXPECT_EQ (std::vector<uint8_t> (body, body + 12), (std::vector<uint8_t> { 0x07, 0x38, 0x00, 0x90, 0x00, 0x0F, 0x42, 0x40, 0, 1, 0, 0 }));

    conmon_vivavazo_init_clocking_control (body, 0);
    conmon_vivavazo_clocking_control_set_preferred (body, 1);
    conmon_vivavazo_clocking_control_set_slave_only_enabled (body, 1);
    EXPECT_EQ (body[9], 0x02);
    EXPECT_EQ (body[12], 1);
    EXPECT_EQ (body[33], 0x04);
    EXPECT_EQ (body[35], 0x04);
    EXPECT_EQ (conmon_vivavazo_clocking_control_get_size(), 40);
}

TEST (DanteVivavazo, StatusBodiesByVersion)
{
    EXPECT_STREQ (conmon_vivavazo_port_state_string (10), "PASSIVE_LISTENING");
    EXPECT_STREQ (conmon_vivavazo_port_state_string (11), "unknown");
    EXPECT_STREQ (conmon_vivavazo_servo_state_string (6), "NONE");
    EXPECT_STREQ (conmon_vivavazo_servo_state_string (7), "unknown");

    std::vector<uint8_t> clocking (64, 0);
    clocking[0] = 0x01; clocking[1] = 0x00;
    clocking[21] = 2;
    clocking[24] = 0; clocking[25] = 9;
    clocking[45] = 1;
    clocking[49] = 6;
    const conmon_vivavazo_body v100 { clocking.data(), (uint16_t) clocking.size() };
    EXPECT_EQ (conmon_vivavazo_clocking_status_num_ports (v100), 2);
    EXPECT_EQ (conmon_vivavazo_port_status_get_port_state (conmon_vivavazo_clocking_status_port_at_index (v100, 0)), 9);
    EXPECT_EQ (conmon_vivavazo_clocking_status_port_at_index (v100, 2), nullptr);
    clocking[0] = 0x04;
    clocking[47] = 56;
    clocking[56] = 0; clocking[57] = 3;
    clocking[63] = 0x77;
    const conmon_vivavazo_body v400 { clocking.data(), (uint16_t) clocking.size() };
    EXPECT_EQ (conmon_vivavazo_clocking_status_num_ports (v400), 1);
    EXPECT_EQ (conmon_vivavazo_port_status_get_port_state (conmon_vivavazo_clocking_status_port_at_index (v400, 0)), 6);
    EXPECT_EQ (conmon_vivavazo_clocking_status_get_capabilities (v400), 3);
    EXPECT_EQ (conmon_vivavazo_clocking_status_get_max_drift (v400), 0x77u);
    clocking[0] = 0x03;
    EXPECT_EQ (conmon_vivavazo_clocking_status_get_max_drift (v400), 0u);

    std::vector<uint8_t> srate (24, 0);
    srate[9] = 6;
    srate[11] = 2;
    const conmon_vivavazo_body rates { srate.data(), (uint16_t) srate.size() };
    EXPECT_EQ (conmon_vivavazo_srate_get_available_count (rates), 0);
    srate[9] = 16;
    EXPECT_EQ (conmon_vivavazo_srate_get_available_count (rates), 2);

    std::vector<uint8_t> manf (320, 0);
    manf[0] = 0x07;
    std::memcpy (manf.data() + 52, "Maker", 6);
    manf[311] = 5;
    const conmon_vivavazo_body m700 { manf.data(), (uint16_t) manf.size() };
    EXPECT_EQ (conmon_vivavazo_manf_versions_status_get_manufacturer_name (m700), nullptr);
    EXPECT_EQ (conmon_vivavazo_manf_versions_status_get_model_version (m700), 0u);
    manf[1] = 0x01;
    EXPECT_STREQ (conmon_vivavazo_manf_versions_status_get_manufacturer_name (m700), "Maker");
    EXPECT_EQ (conmon_vivavazo_manf_versions_status_get_model_name (m700), nullptr);
    EXPECT_EQ (conmon_vivavazo_manf_versions_status_get_model_version (m700), 0u);
    manf[1] = 0x04;
    EXPECT_EQ (conmon_vivavazo_manf_versions_status_get_model_version (m700), 5u);

    std::vector<uint8_t> versions (48, 0);
    versions[0] = 0x07; versions[1] = 0x00;
    versions[8] = 4; versions[9] = 2; versions[10] = 1; versions[11] = 3;
    versions[43] = 9;
    const conmon_vivavazo_body v { versions.data(), (uint16_t) versions.size() };
    conmon_vivavazo_version version {};
    uint32_t build = 1;
    conmon_vivavazo_versions_status_get_dante_software_version_build (v, &version, &build);
    EXPECT_EQ (version.major, 4);
    EXPECT_EQ (version.minor, 2);
    EXPECT_EQ (version.patch, 259);
    EXPECT_EQ (build, 0u);
    versions[1] = 0x01;
    conmon_vivavazo_versions_status_get_dante_software_version_build (v, nullptr, &build);
    EXPECT_EQ (build, 9u);

    // A body cut short reads 0 and null instead of past its end.
    const conmon_vivavazo_body cut { versions.data(), 10 };
    conmon_vivavazo_versions_status_get_dante_software_version_build (cut, &version, &build);
    EXPECT_EQ (version.major, 0);
    EXPECT_EQ (conmon_vivavazo_interface_status_interface_at_index (cut, 0), nullptr);
}

TEST (DanteDgcp2Message, HeadAndHeapCodecs)
{
    dgcp2_message message {};
    dgcp2_message_prepare (&message, DGCP2_HEAD_TYPE_2);
    dgcp2_message_init_request (&message, 0x1001, 0x0110);
    EXPECT_EQ (dgcp2_head_get_size (message.packet), 20);
    EXPECT_EQ (dgcp2_head_get_seqnum (message.packet), 0);
    EXPECT_EQ (dgcp2_head_get_status (message.packet), 0);
    EXPECT_EQ (message.max_body_size, 1452);

    uint16_t offset = 0;
    dgcp2_heap_write_fixed_raw (&message, 6, "abcdef", &offset);
    ASSERT_EQ (dgcp2_heap_write_uint32 (&message, 0x01020304, &offset), AUD_SUCCESS);
    EXPECT_EQ (offset, 8);
    EXPECT_EQ (dgcp2_head_get_size (message.packet), 20 + 12);

    dgcp2_message_init_request (&message, 0x1001, 0x0110);
    const uint16_t before = dgcp2_head_get_size (message.packet);
    dgcp2_heap_write_str (&message, "ab", &offset);
    EXPECT_EQ (dgcp2_head_get_size (message.packet), before + 4);
    dgcp2_heap_write_str (&message, "abc", &offset);
    EXPECT_EQ (dgcp2_head_get_size (message.packet), before + 8);

    dgcp2_message_init_request (&message, 0x1001, 0x0110);
    dgcp2_heap_write_fixed_raw (&message, 2, "xy", &offset);
    const uint32_t wide[] = { 'a', 'b', 0x3A9, 0 };
    ASSERT_EQ (dgcp2_heap_write_wcs32 (&message, wide, &offset), AUD_SUCCESS);
    EXPECT_EQ (offset, 4);
    EXPECT_EQ (dgcp2_head_get_size (message.packet), 20 + 2 + 18);
    uint32_t readBack[8];
    size_t count = 8;
    ASSERT_EQ (dgcp2_heap_read_wcs32 (&message, 4, readBack, &count), AUD_SUCCESS);
    EXPECT_EQ (count, 3u);
    EXPECT_EQ (readBack[2], 0x3A9u);

    dgcp2_message_init_request (&message, 0x1001, 0x0110);
    dgcp2_heap_write_str (&message, "sixsix", &offset);
    char text[4];
    size_t size = sizeof (text);
    ASSERT_EQ (dgcp2_heap_read_str (&message, 0, text, &size), AUD_SUCCESS);
    EXPECT_STREQ (text, "six");
    EXPECT_EQ (size, 6u);

    uint32_t value = 0;
    dgcp2_message_init_request (&message, 0x1001, 0x0110);
    dgcp2_heap_write_fixed_raw (&message, 6, "abcdef", &offset);
    EXPECT_EQ (dgcp2_heap_read_uint32 (&message, 4, &value), AUD_ERR_INVALIDPARAMETER);  // starts inside, would end past the body
    dgcp2_array16 array {};
    EXPECT_EQ (dgcp2_heap_get_array16 (&message, 1, &array), AUD_ERR_INVALIDPARAMETER);
    EXPECT_STREQ (dgcp2_status_to_string (129), "Not connected");
    EXPECT_EQ (dgcp2_status_to_error (129), AUD_ERR_NOTCONN);
    EXPECT_EQ (dgcp2_status_to_error (128), AUD_ERR_SYSTEM);
    EXPECT_EQ (dgcp2_status_to_error (33), AUD_ERR_MSGSIZE);
}
