#include "dante/dante_browsing_api/db_adhoc_browse.h"
#include "dante/support/DanteTestHost.h"
#include "dante/support/DanteTestNetwork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// DNS-SD browsing against a real mDNS daemon in a network namespace of the test's own, with
// services published through the daemon.

namespace dnssd_browse_test
{
    struct NodeEvent
    {
        uint32_t type;
        std::string name;
        db_node_change_t change;
    };
}

using namespace dnssd_browse_test;

struct DanteDnssdBrowseTest : ::testing::Test
{
    void SetUp() override
    {
        DANTE_REQUIRE_MDNS();

        if (IsSkipped())
            return;

        publisher = std::make_unique<DanteMdnsPublisher>();
        ASSERT_TRUE (publisher->ok());
        dante0 = danteInterfaceIndex ("dante0");
        dante1 = danteInterfaceIndex ("dante1");
        ASSERT_NE (dante0, 0u);
        ASSERT_EQ (aud_env_new (AUD_ENV_FLAG_OWNS_EVENT_LOOP | AUD_ENV_FLAG_OWNS_LOG, &env), AUD_SUCCESS);
        capture = std::make_unique<DanteLogCapture> (env->log);
        ASSERT_EQ (dante_runtime_new (env, &runtime), AUD_SUCCESS);
        host = std::make_unique<DanteTestHost> (runtime);
        db_browse_config_init_defaults (&config);
        tree = db_browse_network_new (&config, DB_BROWSE_TYPES_ALL);
        db_browse_network_set_context (tree, this);
        db_browse_network_set_node_changed_callback (tree, [] (void* context, const db_node_t* node, db_node_change_t change)
        {
            auto* self = static_cast<DanteDnssdBrowseTest*> (context);
            const char* name = node->type == DB_NODE_TYPE_DEVICE ? node->_.device->name
                             : node->type == DB_NODE_TYPE_CHANNEL ? node->_.channel->name
                             : node->type == DB_NODE_TYPE_LABEL ? node->_.label->name : "";
            self->events.push_back ({ node->type, name, change });
        });
        ASSERT_EQ (db_adhoc_browse_new (env, 0x3F, tree, &adhoc), AUD_SUCCESS);
    }

    void TearDown() override
    {
        if (adhoc != nullptr)
        {
            db_adhoc_browse_stop (adhoc, 0);
            db_adhoc_browse_delete (adhoc);
        }

        db_browse_network_delete (tree);
        host.reset();

        if (runtime != nullptr)
            dante_runtime_delete (runtime);

        capture.reset();

        if (env != nullptr)
            aud_env_delete (env);

        publisher.reset();
    }

    bool runUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return host->runUntil ([&] { publisher->pump(); return condition(); }, timeoutMs);
    }

    db_browse_device* device (const char* name) { return db_browse_network_find_device (tree, name); }

    bool sawEvent (uint32_t type, const std::string& name, db_node_change_t change) const
    {
        for (const auto& event : events)
            if (event.type == type && event.name == name && event.change == change)
                return true;

        return false;
    }

    std::unique_ptr<DanteMdnsPublisher> publisher;
    unsigned dante0 = 0, dante1 = 0;
    aud_env* env = nullptr;
    std::unique_ptr<DanteLogCapture> capture;
    dante_runtime* runtime = nullptr;
    std::unique_ptr<DanteTestHost> host;
    db_browse_config config {};
    db_browse_network* tree = nullptr;
    db_adhoc_browse* adhoc = nullptr;
    std::vector<NodeEvent> events;
};

TEST_F (DanteDnssdBrowseTest, EverySixTypesIsAddedWithItsAdvertAndRemovedWhenItGoesAway)
{
    config.interface_indexes[0] = dante0;
    ASSERT_EQ (db_adhoc_browse_start_config (adhoc, &config, 0), AUD_SUCCESS);
    const std::vector<int> handles = {
        publisher->addService ("stage-box", "_netaudio-arc._udp", dante0, 4440,
                               { "arcp_vers=2.8.9", "arcp_min=2.6.0", "router_vers=4.1.2", "router_info=Box 64", "mf=Zyb", "model=_0000000100000002" }),
        publisher->addService ("ch-one@stage-box", "_netaudio-chan._udp", dante0, 4441, { "id=1", "rate=48000", "enc=24 32", "default" }),
        publisher->addService ("vocal@stage-box", "_netaudio-chan._udp", dante0, 4441, { "id=1", "rate=48000", "enc=24" }),
        publisher->addService ("stage-box", "_netaudio-cmc._udp", dante0, 8800,
                               { "cmcp_vers=1.2.0", "id=0011223344556677", "process=3", "vba=239.254.1.2", "channels=1f" }),
        publisher->addService ("safe-box", "_dante-safe._udp", dante0, 0, { "safe=2", "id=8899aabbccddeeff", "process=4" }),
        publisher->addService ("upgr-box", "_dante-upgr._udp", dante0, 8700, { "upgr=3", "id=0102030405060708", "process=5" }),
        publisher->addService ("via-box", "_netaudio-via._tcp", dante0, 8750, { "id=a0a1a2a3a4a5a6a7", "process=6", "vers_min=1.0", "vers_curr=1.2.3" }),
    };

    for (int handle : handles)
        ASSERT_NE (handle, 0);

    ASSERT_TRUE (runUntil ([&]
    {
        db_browse_device* box = device ("stage-box");
        db_browse_channel* channel = box != nullptr ? db_browse_device_channel_with_id (box, 1) : nullptr;
        return box != nullptr && box->types.browse_types == (DB_BROWSE_TYPE_MEDIA_DEVICE | DB_BROWSE_TYPE_CONMON_DEVICE) && channel != nullptr
            && channel->num_labels == 1 && std::string (channel->name) == "ch-one" && device ("safe-box") != nullptr && device ("upgr-box") != nullptr && device ("via-box") != nullptr;
    })) << capture->all();

    db_browse_device* box = device ("stage-box");
    EXPECT_EQ (box->routing.port, 4440);
    EXPECT_EQ (box->routing.arcp_vers.major, 2);
    EXPECT_EQ (box->routing.arcp_vers.minor, 8);
    EXPECT_EQ (box->routing.arcp_vers.bugfix, 9);
    EXPECT_EQ (box->routing.router_vers.bugfix, 2);
    EXPECT_STREQ (box->routing.router_info, "Box 64");
    EXPECT_EQ (std::memcmp (box->routing.manufacturer.data, "Zyb\0\0\0\0\0", 8), 0);
    EXPECT_EQ (box->routing.model.data[3], 1);
    EXPECT_EQ (box->conmon.port, 8800);
    EXPECT_EQ (box->conmon.instance_id.device_id.data[7], 0x77);
    EXPECT_EQ (box->conmon.instance_id.process_id, 3);
    EXPECT_EQ (box->conmon.vba[3], 2);
    EXPECT_EQ (box->conmon.channels, 0x1fu);
    EXPECT_EQ (box->types.networks[0], box->types.browse_types) << "everything was advertised on the pinned network";
    EXPECT_NE (std::string (box->host_name), "");

    // The channel's own name comes from the advert with "default" (whichever of the two resolves
    // first); the other is a label of it.
    db_browse_channel* channel = db_browse_device_channel_with_id (box, 1);
    EXPECT_STREQ (channel->name, "ch-one");
    EXPECT_EQ (channel->formats.sample_rate, 48000u);
    EXPECT_EQ (channel->formats.native_encoding, 24);
    EXPECT_NE (channel->formats.pcm_map & 0x4, 0) << "24-bit PCM";
    EXPECT_STREQ (channel->labels[0]->name, "vocal");

    EXPECT_EQ (device ("safe-box")->safe_mode.value, 2);
    EXPECT_EQ (device ("safe-box")->safe_mode.instance_id.device_id.data[0], 0x88);
    EXPECT_TRUE (capture->contains ("safe mode advert safe-box has port zero, discovering anyway", AUD_LOGLEVEL_WARNING));
    EXPECT_EQ (device ("upgr-box")->upgrade_mode.value, 3);
    EXPECT_EQ (device ("upgr-box")->upgrade_mode.instance_id.process_id, 5);
    EXPECT_EQ (device ("via-box")->via.port, 8750);
    EXPECT_EQ (device ("via-box")->via.current_version.bugfix, 3);
    EXPECT_EQ (device ("via-box")->via.instance_id.device_id.data[7], 0xa7);

    for (int handle : handles)
        publisher->remove (handle);

    ASSERT_TRUE (runUntil ([&] { return tree->num_devices == 0; })) << capture->all();

    for (const char* name : { "stage-box", "safe-box", "upgr-box", "via-box" })
        EXPECT_TRUE (sawEvent (DB_NODE_TYPE_DEVICE, name, DB_NODE_CHANGE_REMOVED)) << name;
}

TEST_F (DanteDnssdBrowseTest, SixteenResolvesRunAtOnceAndEachEndsAtItsTimeOut)
{
    config.interface_indexes[0] = dante0;
    config.resolve_timeout = { 1, 500000 };
    ASSERT_EQ (db_adhoc_browse_start_config (adhoc, &config, 0), AUD_SUCCESS);

    // Pointers without service records: found, never resolved.
    for (int i = 0; i < 20; ++i)
        ASSERT_NE (publisher->addPointerOnly ("ghost-" + std::to_string (i), "_netaudio-arc._udp", dante0), 0);

    uint32_t mostActive = 0;
    ASSERT_TRUE (runUntil ([&]
    {
        mostActive = std::max (mostActive, db_adhoc_browse_num_active_resolves (adhoc));
        return db_adhoc_browse_num_active_resolves (adhoc) == 16 && db_adhoc_browse_num_pending_resolves (adhoc) == 4;
    })) << capture->all();

    ASSERT_TRUE (runUntil ([&]
    {
        mostActive = std::max (mostActive, db_adhoc_browse_num_active_resolves (adhoc));
        return capture->count ("timed out, removing and reconfirming") == 20 && db_adhoc_browse_num_active_resolves (adhoc) == 0;
    })) << capture->all();

    EXPECT_EQ (mostActive, 16u);
    EXPECT_EQ (db_adhoc_browse_num_pending_resolves (adhoc), 0u);
    EXPECT_EQ (capture->count ("no reconfirmation", AUD_LOGLEVEL_DEBUG), 20);
    EXPECT_EQ (tree->num_devices, 0u);
}

TEST_F (DanteDnssdBrowseTest, TheFirstAdvertPinsNetworkZeroAndLoopbackAdvertsGoToThePseudoNetwork)
{
    ASSERT_EQ (db_adhoc_browse_start_config (adhoc, &config, 0), AUD_SUCCESS);
    publisher->addService ("pin-first", "_netaudio-arc._udp", dante0, 4450, { "arcp_vers=2.8.9" });
    ASSERT_TRUE (runUntil ([&] { return device ("pin-first") != nullptr; })) << capture->all();
    EXPECT_EQ (adhoc->config.interface_indexes[0], dante0);
    EXPECT_TRUE (capture->contains ("No interface index filter defined for network 0"));

    publisher->addService ("pin-other", "_netaudio-arc._udp", dante1, 4451, { "arcp_vers=2.8.9" });
    publisher->addService ("pin-local", "_netaudio-arc._udp", 1, 4452, { "arcp_vers=2.8.9" });
    ASSERT_TRUE (runUntil ([&] { return device ("pin-local") != nullptr && capture->contains ("Ignoring advertisement pin-other"); })) << capture->all();

    db_browse_device* local = device ("pin-local");
    EXPECT_EQ (local->types.networks[0], 0u);
    EXPECT_EQ (local->types.networks[2], DB_BROWSE_TYPE_MEDIA_DEVICE);
    EXPECT_EQ (device ("pin-other"), nullptr);
    EXPECT_EQ (device ("pin-first")->types.networks[0], DB_BROWSE_TYPE_MEDIA_DEVICE);
}

TEST_F (DanteDnssdBrowseTest, NamesAtTheTypesLimitAreIgnored)
{
    config.interface_indexes[0] = dante0;
    ASSERT_EQ (db_adhoc_browse_start_config (adhoc, &config, 0), AUD_SUCCESS);
    const std::string device31 (31, 'd'), device32 (32, 'e');
    publisher->addService (device32, "_netaudio-arc._udp", dante0, 4460, { "arcp_vers=2.8.9" });
    publisher->addService (device31, "_netaudio-arc._udp", dante0, 4461, { "arcp_vers=2.8.9" });
    publisher->addService ("no-at-sign", "_netaudio-chan._udp", dante0, 4462, { "id=1", "rate=48000", "enc=24", "default" });
    ASSERT_TRUE (runUntil ([&] { return device (device31.c_str()) != nullptr && capture->contains ("no '@' in name \"no-at-sign\""); })) << capture->all();
    EXPECT_TRUE (capture->contains ("Ignoring invalid name \"" + device32 + "\""));
    EXPECT_EQ (device (device32.c_str()), nullptr);
    EXPECT_EQ (device ("no-at-sign"), nullptr);
}

TEST (DanteDnssdSupport, DeferredCallbacksRunOnceAndServicesDisarmTheirs)
{
    static std::vector<intptr_t> ran;
    ran.clear();
    dt_dnssd handle {};
    dt_dnssd_service first {}, second {};
    first.handle = &handle;
    first.shares_connection = 1;
    second.handle = &handle;
    second.shares_connection = 1;
    const auto record = [] (void* context) { ran.push_back (*static_cast<intptr_t*> (context)); };

    EXPECT_EQ (dt_dnssd_postprocess_remove_service (&handle.postprocess, &first), -246) << "nothing deferred yet";

    for (intptr_t i = 1; i <= 20; ++i)
        ASSERT_EQ (dt_dnssd_postprocess_add (&handle.postprocess, record, reinterpret_cast<void*> (i), i % 2 ? &first : &second), AUD_SUCCESS);

    // Releasing a service that shares the connection disarms its deferred callbacks (the handle
    // has no event loop, which the release reports after finishing).
    EXPECT_EQ (dt_dnssd_release_service (&first), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (first.handle, nullptr);
    dt_dnssd_postprocess (&handle.postprocess);
    ASSERT_EQ (ran.size(), 10u);

    for (size_t i = 0; i < ran.size(); ++i)
        EXPECT_EQ (ran[i], (intptr_t) (2 * (i + 1)));

    dt_dnssd_postprocess (&handle.postprocess);
    EXPECT_EQ (ran.size(), 10u) << "each runs once";
    EXPECT_EQ (dt_dnssd_stop_processing (nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (dt_dnssd_stop_processing (&handle), AUD_SUCCESS) << "no shared connection: nothing to end";
}

TEST (DanteDnssdSupport, AQueryDeletedInsideItsCallbackIsOnlyMarked)
{
    auto* query = static_cast<dt_dnssd_query*> (std::calloc (1, sizeof (dt_dnssd_query)));
    query->name = strdup ("_netaudio-ddm._tcp.local.");
    query->rdata[0].count = 2;
    query->rdata[0].blocks = static_cast<uint8_t**> (std::calloc (2, sizeof (uint8_t*)));
    query->rdata[0].blocks[0] = static_cast<uint8_t*> (std::malloc (4));
    query->rdata[0].blocks[1] = static_cast<uint8_t*> (std::malloc (4));
    query->callback = [] (dt_dnssd_query*, void*) {};
    query->flags = DT_DNSSD_QUERY_IN_CALLBACK;
    dt_dnssd_query_delete (query);
    EXPECT_EQ (query->flags & DT_DNSSD_QUERY_DELETE_PENDING, DT_DNSSD_QUERY_DELETE_PENDING);
    EXPECT_EQ (query->callback, nullptr);

    // Out of its callback it is freed with its record data (the leak checker watches).
    query->flags = 0;
    dt_dnssd_query_delete (query);
}

TEST_F (DanteDnssdBrowseTest, AHandleEndsItsSharedConnectionAndRunsWhatWasDeferred)
{
    auto* handle = static_cast<dt_dnssd*> (std::calloc (1, sizeof (dt_dnssd)));
    ASSERT_EQ (dt_dnssd_init (handle, env->event_loop, [] (uint32_t, int, uint32_t, void*) {}, nullptr), AUD_SUCCESS);
    EXPECT_EQ (handle->flags & DT_DNSSD_FLAG_SHARED_PROCESSING, DT_DNSSD_FLAG_SHARED_PROCESSING);
    static int deferred;
    deferred = 0;
    dt_dnssd_postprocess_add (&handle->postprocess, [] (void*) { ++deferred; }, nullptr, nullptr);
    EXPECT_EQ (dt_dnssd_stop_processing (handle), AUD_SUCCESS);
    EXPECT_EQ (deferred, 1);
    EXPECT_EQ (handle->connection, nullptr);
    dt_dnssd_release (handle);
}
