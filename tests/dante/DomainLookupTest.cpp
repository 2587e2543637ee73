/*
 * Runs Domain Manager lookups and the browser's back ends against a fake DDP component, without a
 * network. In the lookup tests, packets made by update go in through component.ddp->receive, what
 * the lookup set sends is read back with parse, and the owner's callbacks write into a shared
 * Events. The browse tests skip the packets and hand finished records straight to the back ends,
 * then look at the browser's tree and its change notifications. The last test feeds TXT records to
 * the via advert parser and compares both its result and the line it logs.
 */
#include "dante/dante_browsing_api/db_browse.h"
#include "dante/libs/lib_dante/byte_order.h"
#include "dante/rodede_core/dapi_domain_lookup.h"
#include "dante/support/DanteFakeDdp.h"
#include "dante/support/DanteTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace domain_lookup_test
{
    struct Closed
    {
        uint32_t reason;
        uint16_t status;
    };

    // What the owner's callbacks saw. The order list is needed besides the other two because
    // separate lists cannot tell whether a record came before or after the end.
    struct Events
    {
        std::vector<std::string> records;
        std::vector<Closed> closed;
        std::vector<std::string> order;
    };

    void onRecord (void* context, const ddp_domain_device_record* record)
    {
        auto* events = static_cast<Events*> (context);
        // The name is copied into a string, so the tests can read it after the callback has
        // returned, whatever becomes of the record.
        events->records.push_back (record->name);
        events->order.push_back ("record");
    }

    void onClosed (void* context, uint32_t reason, uint16_t status)
    {
        auto* events = static_cast<Events*> (context);
        events->closed.push_back ({ reason, status });
        events->order.push_back ("closed");
    }

    /** The message of a packet the component sent: opcode, request id, status, payload. */
    struct Sent
    {
        uint16_t opcode = 0, requestId = 0, status = 0;
        uint8_t direction = 0;
        std::string payload;
    };

    Sent parse (const std::string& bytes)
    {
        Sent sent;
        ddp_packet_read_info packet {};
        ddp_message_read_info message {};
        // A failed read is only noted here, as a function that returns a value cannot use ASSERT.
        // The payload is copied below, so the result does not depend on the packet's bytes.
        EXPECT_EQ (ddp_packet_init_read_first_message (&packet, &message, bytes.data(), (uint16_t) bytes.size()), AUD_SUCCESS);
        sent.opcode = message.opcode;
        sent.requestId = ddp_message_request_id (&message);
        sent.status = ddp_message_status (&message);
        sent.direction = ddp_packet_direction (&packet);
        sent.payload.assign (reinterpret_cast<const char*> (message.payload), message.payload_size);
        return sent;
    }

    /** A device lookup update: the head, and a device record with a name when given. */
    std::string update (uint16_t opcode, uint16_t requestId, bool response, uint32_t lookupId, bool ends, const char* name, uint16_t status = 0)
    {
        DanteDdpMessageBuilder builder (opcode, requestId, response, 3, status);
        // The head is 24 bytes long: the lookup id sits at byte 16, the flags at 20 and the offset
        // of the record at 22. Without a name the offset is not written.
        uint8_t* head = builder.payload (24);
        danteWrite32 (head + 16, lookupId);
        // Bit 0 ends the lookup and bit 1 says that a record follows, so an update with a name
        // that also ends the lookup carries 3.
        danteWrite16 (head + 20, (uint16_t) ((ends ? 1 : 0) | (name != nullptr ? 2 : 0)));

        if (name != nullptr)
        {
            // The parts are placed from the inside out: the text first, as the record starts with
            // its offset, then the record, as the head needs the offset of that.
            uint8_t record[8] = {};
            const uint16_t text = builder.text (name);
            danteStoreRaw16 (record, text);
            danteStoreRaw16 (builder.message.payload + 22, builder.heap (record, 8));
        }

        return builder.bytes();
    }
}

using namespace domain_lookup_test;

// A lookup set on a fake component with the number 3. Each message the component receives is
// passed to the set at once, and the result is kept in processed, so a test can call receive and
// check the outcome on the next line.
struct DanteDomainLookupTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ (dapi_domain_lookup_new (nullptr, &component, &set), AUD_SUCCESS);
        component.set_callbacks (this, nullptr, [] (const dapi_ddp_component__on_recv_msg* message, void* context)
        {
            auto* self = static_cast<DanteDomainLookupTest*> (context);
            self->processed.push_back (dapi_domain_lookup_process_message (self->set, message));
        });
    }

    void TearDown() override { dapi_domain_lookup_delete (set); }

    // Registers a lookup by name with the recording callbacks and returns the identifier that the
    // call wrote into the query. The name is copied without a length check, so it has to fit the
    // query's field.
    uint32_t registerLookup (const char* name)
    {
        ddp_domain_device_lookup_query query {};
        std::strcpy (query.name, name);
        query.flags = DDP_DEVICE_LOOKUP_FLAG_NAME;
        EXPECT_EQ (dapi_domain_lookup_register_lookup (set, &events, onRecord, onClosed, &query), AUD_SUCCESS);
        return query.lookup_id;
    }

    DanteFakeComponent component { 3 };
    dapi_domain_lookup* set = nullptr;
    Events events;
    std::vector<aud_error_t> processed;
};

TEST_F (DanteDomainLookupTest, IdentifiersCountPerSetAndSkipZero)
{
    // The upper 16 bits are the component's number, 3, and the lower 16 bits are the set's lookup
    // counter, which starts at 0.
    EXPECT_EQ (registerLookup ("a"), 0x00030000u);
    EXPECT_EQ (registerLookup ("b"), 0x00030001u);
    // The counter holds the next value to hand out: c takes 0xFFFF itself, and d gets the 0 that
    // follows.
    set->lookup_counter = 0xFFFF;
    EXPECT_EQ (registerLookup ("c"), 0x0003FFFFu);
    EXPECT_EQ (registerLookup ("d"), 0x00030000u) << "the lookup counter wraps at 16 bits";

    // The count is asserted before the packets are indexed, as reading past the end of the vector
    // would be undefined.
    ASSERT_EQ (component.ddp->sent.size(), 4u);
    EXPECT_EQ (parse (component.ddp->sent[0]).requestId, 1);
    EXPECT_EQ (parse (component.ddp->sent[1]).requestId, 2);
    const Sent first = parse (component.ddp->sent[0]);
    EXPECT_EQ (first.opcode, DDP_OP_DEVICE_LOOKUP_REGISTER);
    EXPECT_EQ (first.direction, DDP_DIRECTION_REQUEST);
    EXPECT_EQ (dt_read_u32 (first.payload.data() + 16), 0x00030000u);

    // Here too the field holds the next value. Zero is left out for requests, unlike for lookups,
    // so e takes 0xFFFF and f takes 1.
    set->request_counter = 0xFFFF;
    registerLookup ("e");
    registerLookup ("f");
    EXPECT_EQ (parse (component.ddp->sent[4]).requestId, 0xFFFF);
    EXPECT_EQ (parse (component.ddp->sent[5]).requestId, 1) << "request identifiers skip 0";

    // A send that fails leaves no lookup behind and calls nothing.
    component.ddp->sendResult = AUD_ERR_INVALIDSTATE;
    ddp_domain_device_lookup_query query {};
    EXPECT_EQ (dapi_domain_lookup_register_lookup (set, &events, onRecord, onClosed, &query), AUD_ERR_INVALIDSTATE);
    // The six are a to f. The register that could not be sent is not among them.
    EXPECT_EQ (dapi_domain_lookup_set_count (set), 6u);
    EXPECT_TRUE (events.closed.empty());
}

TEST_F (DanteDomainLookupTest, RefusalsUpdatesAndEndsReachTheOwner)
{
    // The order of these two calls matters: the first goes out as request 1 and the second as
    // request 2, and the answers below find their lookup by these numbers.
    registerLookup ("refused");
    const uint32_t kept = registerLookup ("kept");

    // A refused register: closed with reason 4 and the status, once.
    component.ddp->receive (update (DDP_OP_DEVICE_LOOKUP_REGISTER, 1, true, 0, false, nullptr, 6));
    ASSERT_EQ (events.closed.size(), 1u);
    EXPECT_EQ (events.closed[0].reason, DAPI_DOMAIN_LOOKUP_REFUSED);
    EXPECT_EQ (events.closed[0].status, 6);
    // The first refusal removed the lookup, so the same answer again matches nothing: it is
    // reported as not found and the owner is not called a second time.
    component.ddp->receive (update (DDP_OP_DEVICE_LOOKUP_REGISTER, 1, true, 0, false, nullptr, 6));
    EXPECT_EQ (processed.back(), AUD_ERR_NOTFOUND);
    EXPECT_EQ (dapi_domain_lookup_set_count (set), 1u);

    // The register response carries the first record.
    component.ddp->receive (update (DDP_OP_DEVICE_LOOKUP_REGISTER, 2, true, kept, false, "stage-box"));
    ASSERT_EQ (events.records.size(), 1u);
    EXPECT_EQ (events.records[0], "stage-box");

    // An update for a lookup nobody holds is answered with status 5 and calls nothing.
    component.ddp->sent.clear();
    // The identifier has this component's number in its upper half, but no lookup with the lower
    // half 0x9999 was registered. The request number 40 must come back in the answer, so that the
    // sender can match the two.
    component.ddp->receive (update (DDP_OP_DEVICE_LOOKUP_UPDATE, 40, false, 0x00039999, false, "ghost"));
    ASSERT_EQ (component.ddp->sent.size(), 1u);
    Sent answer = parse (component.ddp->sent[0]);
    EXPECT_EQ (answer.opcode, DDP_OP_DEVICE_LOOKUP_UPDATE);
    EXPECT_EQ (answer.direction, DDP_DIRECTION_RESPONSE);
    EXPECT_EQ (answer.requestId, 40);
    EXPECT_EQ (answer.status, 5);
    EXPECT_EQ (events.records.size(), 1u);

    // Another request opcode: status 2.
    component.ddp->receive (update (DDP_OP_CONMON_CONTROL, 41, false, kept, false, nullptr));
    EXPECT_EQ (parse (component.ddp->sent.back()).status, 2);

    // An update with a record and the end flag: record first, then the end.
    events.order.clear();
    // The flags are 1 | 2 = 3. The end takes the lookup out of the set, yet the update is still
    // answered with status 0, as it was accepted.
    component.ddp->receive (update (DDP_OP_DEVICE_LOOKUP_UPDATE, 42, false, kept, true, "stage-box-2"));
    EXPECT_EQ (parse (component.ddp->sent.back()).status, 0);
    const std::vector<std::string> order = { "record", "closed" };
    EXPECT_EQ (events.order, order);
    EXPECT_EQ (events.closed.back().reason, DAPI_DOMAIN_LOOKUP_CLOSED_BY_DDM);
    EXPECT_EQ (dapi_domain_lookup_set_count (set), 0u);
}

TEST_F (DanteDomainLookupTest, OwnersEndLookupsOneByOneOrAllAtOnce)
{
    const uint32_t one = registerLookup ("one");
    registerLookup ("two");
    registerLookup ("three");
    component.ddp->sent.clear();

    EXPECT_EQ (dapi_domain_lookup_deregister_lookup (set, 0x12345678), AUD_ERR_NOTFOUND);
    EXPECT_TRUE (component.ddp->sent.empty());
    // The owner is told within the call itself, without waiting for an answer from the other side.
    ASSERT_EQ (dapi_domain_lookup_deregister_lookup (set, one), AUD_SUCCESS);
    ASSERT_EQ (events.closed.size(), 1u);
    EXPECT_EQ (events.closed[0].reason, DAPI_DOMAIN_LOOKUP_CLOSED_BY_OWNER);
    const Sent deregister = parse (component.ddp->sent.back());
    EXPECT_EQ (deregister.opcode, DDP_OP_DEVICE_LOOKUP_DEREGISTER);
    // In a deregister the identifier stands at the start of the payload, not at byte 16 as in a
    // register.
    EXPECT_EQ (dt_read_u32 (deregister.payload.data()), one);

    // Deleting the set sends a deregister per lookup and calls nobody.
    component.ddp->sent.clear();
    dapi_domain_lookup_delete (set);
    // TearDown deletes whatever set holds, so the pointer is cleared to keep it from deleting the
    // same set twice.
    set = nullptr;
    EXPECT_EQ (component.ddp->sent.size(), 2u);
    EXPECT_EQ (events.closed.size(), 1u);
}

/** The browser's Domain Manager back ends, driven by device and SDP records. */
struct DanteDomainBrowseTest : ::testing::Test
{
    // Each object is built on the ones before it: the log capture and the browser need the
    // environment, the lookups need the component, and the back ends need the browser's tree and a
    // lookup each.
    void SetUp() override
    {
        ASSERT_EQ (aud_env_new (AUD_ENV_FLAG_OWNS_EVENT_LOOP | AUD_ENV_FLAG_OWNS_LOG, &env), AUD_SUCCESS);
        capture = std::make_unique<DanteLogCapture> (env->log);
        ASSERT_EQ (db_browse_new_internal (env, nullptr, DB_BROWSE_TYPES_ALL, &browser), AUD_SUCCESS);
        ASSERT_EQ (dapi_domain_lookup_new (env, &component, &lookup), AUD_SUCCESS);
        ASSERT_EQ (dapi_domain_sdp_lookup_new (env, &component, &sdpLookup), AUD_SUCCESS);
        ASSERT_EQ (db_domain_browse_new (browser, DB_BROWSE_TYPES_ALL, browser->tree, lookup, &devices), AUD_SUCCESS);
        ASSERT_EQ (db_domain_sdp_browse_new (browser, DB_BROWSE_TYPES_ALL, browser->tree, sdpLookup, &sdps), AUD_SUCCESS);
        // The counter is static because the callback is a plain function without captures. It
        // therefore outlives a single test and has to start from 0 here.
        networkChanges = 0;
        db_browse_set_network_changed_callback (browser, [] (void*) { ++networkChanges; });
    }

    void TearDown() override
    {
        // This is the reverse of the set-up. The back ends go before the lookups and the browser
        // they were given, and the capture goes before the environment that owns its log.
        db_domain_browse_delete (devices, 0);
        db_domain_sdp_browse_delete (sdps, 0);
        dapi_domain_lookup_delete (lookup);
        dapi_domain_sdp_lookup_delete (sdpLookup);
        db_browse_delete (browser);
        capture.reset();
        aud_env_delete (env);
    }

    aud_env* env = nullptr;
    std::unique_ptr<DanteLogCapture> capture;
    db_browse* browser = nullptr;
    DanteFakeComponent component { 4 };
    dapi_domain_lookup* lookup = nullptr;
    dapi_domain_sdp_lookup* sdpLookup = nullptr;
    db_domain_browse* devices = nullptr;
    db_domain_sdp_browse* sdps = nullptr;
    static inline int networkChanges = 0;
};

TEST_F (DanteDomainBrowseTest, OutsideAManagedDomainTheBackEndsWait)
{
    // Starting succeeds even though there is no managed domain yet: the back end goes into the
    // waiting state and registers no lookup. Waiting counts as started, so a second start is
    // refused, while one stop is accepted and the next is not.
    EXPECT_EQ (db_domain_browse_start_config (devices, &browser->config), AUD_SUCCESS);
    EXPECT_EQ (devices->state, DB_DOMAIN_BROWSE_WAITING);
    EXPECT_EQ (dapi_domain_lookup_set_count (lookup), 0u);
    EXPECT_EQ (db_domain_browse_start_config (devices, &browser->config), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (db_domain_sdp_browse_start_config (sdps, &browser->config), AUD_SUCCESS);
    EXPECT_EQ (sdps->state, DB_DOMAIN_BROWSE_WAITING);
    EXPECT_EQ (db_domain_browse_stop (devices, 0), AUD_SUCCESS);
    EXPECT_EQ (db_domain_browse_stop (devices, 0), AUD_ERR_INVALIDSTATE);
}

TEST_F (DanteDomainBrowseTest, DeviceRecordsFillTheTree)
{
    // A TXT entry is a length byte followed by its text, here 15 and 11 characters. The literals
    // are split because a and c are hex digits, which the \x escape would otherwise take in.
    const std::string arcTxt = "\x0f" "arcp_vers=2.8.9";
    const std::string cmcTxt = "\x0b" "channels=1f";
    ddp_domain_device_record record {};
    std::strcpy (record.name, "managed-box");
    std::strcpy (record.host_name, "managed-box.local");
    record.has_info = 1;
    record.address = ddp_domain_routing_address_make (0x0A000001, 5);
    record.services_found = DDP_DOMAIN_SERVICE_ARC | DDP_DOMAIN_SERVICE_CMC;
    // The record only points to the TXT bytes, so both strings must live as long as the record is
    // used.
    record.arc = { "_netaudio-arc._udp", reinterpret_cast<const uint8_t*> (arcTxt.data()), (uint16_t) arcTxt.size(), 4440 };
    record.cmc = { "_netaudio-cmc._udp", reinterpret_cast<const uint8_t*> (cmcTxt.data()), (uint16_t) cmcTxt.size(), 8800 };
    db_domain_browse_device_updated (devices, &record);
    db_browse_device* box = db_browse_network_find_device (browser->tree, "managed-box");
    ASSERT_NE (box, nullptr);
    // Both adverts end up in one device, found by its name. The channels value is read as hex, so
    // 1f becomes 0x1f, and the two additions together give a single notification.
    EXPECT_EQ (box->types.browse_types, DB_BROWSE_TYPE_MEDIA_DEVICE | DB_BROWSE_TYPE_CONMON_DEVICE);
    EXPECT_EQ (box->address.address, 0x0A000001u);
    EXPECT_EQ (box->conmon.channels, 0x1fu);
    EXPECT_EQ (networkChanges, 1);

    // An empty routing advert withdraws the media device; the ConMon device is added again (unchanged).
    record.arc.txt_length = 0;
    // The service flag for ARC stays set and only its text is empty, which is what withdraws it.
    // The device itself stays in the tree through its ConMon part, so box can still be read.
    db_domain_browse_device_updated (devices, &record);
    EXPECT_EQ (box->types.browse_types, DB_BROWSE_TYPE_CONMON_DEVICE);
    EXPECT_EQ (networkChanges, 2) << "one notification for the record";

    // A bad via advert is logged and left out.
    const std::string viaTxt = std::string ("\x0b" "id=a0a1a2a3") + "\x09" "process=1" + "\x0c" "vers_min=4.2" + "\x0b" "vers_curr=x";
    record.services_found |= DDP_DOMAIN_SERVICE_VIA;
    record.via = { "_netaudio-via._tcp", reinterpret_cast<const uint8_t*> (viaTxt.data()), (uint16_t) viaTxt.size(), 8750 };
    db_domain_browse_device_updated (devices, &record);
    EXPECT_TRUE (capture->contains ("'id' field has insufficient data for via device \"managed-box\"", AUD_LOGLEVEL_ERROR));
    EXPECT_TRUE (capture->contains ("Error parsing txt_record for via device \"managed-box\"", AUD_LOGLEVEL_ERROR));

    // Neither info nor services: the device is gone.
    ddp_domain_device_record gone {};
    std::strcpy (gone.name, "managed-box");
    // The result is looked up by name, not through box, as that pointer may no longer be valid
    // after the removal.
    db_domain_browse_device_updated (devices, &gone);
    EXPECT_EQ (db_browse_network_find_device (browser->tree, "managed-box"), nullptr);
}

TEST_F (DanteDomainBrowseTest, SdpRecordsAreReadWithoutTheirLastCharacterAndRemovedWhenEmpty)
{
    const std::string text = "v=0\r\no=- 5 1 IN IP4 10.0.0.5\r\ns=Managed\r\nt=0 0\r\n";
    ddp_domain_sdp_record record { "stream-5", text.c_str() };
    db_domain_sdp_browse_sdp_updated (sdps, &record);
    ASSERT_EQ (browser->tree->num_sdps, 1u);
    EXPECT_EQ (browser->tree->sdps[0]->key, (uint32_t) DB_DOMAIN_SDP_KEY);
    // The text still parses without its final line feed because the carriage return before it is
    // left to end the last line.
    EXPECT_EQ (browser->tree->sdps[0]->buffer->length, text.size() - 1) << "the final line feed is left out";

    // A text whose last line loses its end cannot be read.
    const std::string unended = "v=0\r\no=- 6 1 IN IP4 10.0.0.6\r\ns=Other\n";
    ddp_domain_sdp_record bad { "stream-6", unended.c_str() };
    db_domain_sdp_browse_sdp_updated (sdps, &bad);
    EXPECT_TRUE (capture->contains ("Error parsing sdp \"stream-6\"", AUD_LOGLEVEL_ERROR));

    ddp_domain_sdp_record empty { "stream-5", "" };
    db_domain_sdp_browse_sdp_updated (sdps, &empty);
    // Zero also shows that the unreadable stream-6 was not stored, since only stream-5 was
    // removed.
    EXPECT_EQ (browser->tree->num_sdps, 0u);
}

TEST (DanteViaAdvert, KeysAndVersions)
{
    auto txt = [] (const std::vector<std::string>& strings)
    {
        std::string bytes;

        // The length has to fit into one byte, so an entry can have at most 255 characters.
        for (const auto& s : strings)
            bytes += std::string (1, (char) s.size()) + s;

        return bytes;
    };

    struct Case
    {
        std::vector<std::string> entries;
        aud_error_t result;
        std::string line;
    };

    const Case cases[] = {
        { { "id=a0a1a2a3a4a5a6a7", "process=2", "vers_min=4.2", "vers_curr=5" }, AUD_SUCCESS, "" },
        { { "process=2", "vers_min=4.2", "vers_curr=5" }, AUD_ERR_INVALIDDATA, "'id' field missing or empty" },
        { { "id=a0a1a2a3", "process=2", "vers_min=4.2", "vers_curr=5" }, AUD_ERR_INVALIDDATA, "'id' field has insufficient data" },
        { { "id=a0a1a2a3a4a5a6az", "process=2", "vers_min=4.2", "vers_curr=5" }, AUD_ERR_INVALIDDATA, "'id' field has insufficient data" },
        { { "id=a0a1a2a3a4a5a6a7", "vers_min=4.2", "vers_curr=5" }, AUD_ERR_INVALIDDATA, "'process' field missing or empty" },
        { { "id=a0a1a2a3a4a5a6a7", "process=2", "vers_min=x", "vers_curr=5" }, AUD_ERR_INVALIDDATA, "'vers_min' has invalid data" },
        { { "id=a0a1a2a3a4a5a6a7", "process=2", "vers_min=4" }, AUD_ERR_INVALIDDATA, "'vcp_curr' field missing or empty" },
    };

    aud_env* env = nullptr;
    ASSERT_EQ (aud_env_new (AUD_ENV_FLAG_OWNS_LOG, &env), AUD_SUCCESS);
    auto capture = std::make_unique<DanteLogCapture> (env->log);

    for (const auto& c : cases)
    {
        // Some cases expect the same line, such as the short id and the one with a z in it, so a
        // line left from the case before could hide a missing one.
        capture->clear();
        const std::string record = txt (c.entries);
        dante_instance_id id {};
        dante_version min {}, current {};
        EXPECT_EQ (parse_via_txt_record (env, "via-box", reinterpret_cast<const uint8_t*> (record.data()), (uint16_t) record.size(), &id, &min, &current),
                   c.result);

        if (c.result == AUD_SUCCESS)
        {
            // The last of the 8 id bytes shows that all 16 digits were read. A version may leave
            // out its later parts: 4.2 gives a bugfix of 0.
            EXPECT_EQ (id.device_id.data[7], 0xa7);
            EXPECT_EQ (id.process_id, 2);
            EXPECT_EQ (min.major, 4);
            EXPECT_EQ (min.minor, 2);
            EXPECT_EQ (min.bugfix, 0);
            EXPECT_EQ (current.major, 5);
        }
        else
        {
            EXPECT_TRUE (capture->contains (c.line + " for via device \"via-box\"", AUD_LOGLEVEL_ERROR)) << c.line;
        }
    }

    capture.reset();
    aud_env_delete (env);
}
