/*
 * Checks how a db_browse starts, stops and answers domain events, against DNS-SD services that the
 * test publishes itself. The fixture makes a publisher, a DAPI instance, a log capture, a host
 * that turns the instance's runtime, and a browser; starting the browser is left to the tests. A
 * test publishes a service, runs the host until the browser's tree shows the device, then reads
 * the browser's own fields to see which back ends exist. The publisher has to be pumped while the
 * host turns, which the fixture's runUntil does.
 */
#include "dante/dante_browsing_api/db_browse.h"
#include "dante/support/DanteTestHost.h"
#include "dante/support/DanteTestNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/** A browser of a DAPI instance against the mDNS daemon of the test's network namespace. */
struct DanteBrowserTest : ::testing::Test
{
    void SetUp() override
    {
        DANTE_REQUIRE_MDNS();

        // TearDown runs after a skip too, and then finds the browser and the instance still null.
        if (IsSkipped())
            return;

        publisher = std::make_unique<DanteMdnsPublisher>();
        ASSERT_TRUE (publisher->ok());
        ASSERT_EQ (dapi_new (&instance), AUD_SUCCESS);
        env = dapi_get_env (instance);
        capture = std::make_unique<DanteLogCapture> (env->log);
        host = std::make_unique<DanteTestHost> (dapi_get_runtime (instance));
        ASSERT_EQ (db_browse_new_dapi (instance, DB_BROWSE_TYPES_ALL, &browser), AUD_SUCCESS);
        db_browse_set_sockets_changed_callback (browser, [] (db_browse*) { ++socketsChanged; });
        // The callback captures nothing, so its counter is static and outlives a test; it starts
        // from zero here for each one.
        socketsChanged = 0;
        db_browse_config_init_defaults (&config);
        config.interface_indexes[0] = danteInterfaceIndex ("dante0");
    }

    // Undoes SetUp from the end: the browser goes before the instance it was made from, and the
    // host and the log capture go while that instance, whose runtime and log they were given,
    // still exists.
    void TearDown() override
    {
        db_browse_delete (browser);
        host.reset();
        capture.reset();
        dapi_delete (instance);
        publisher.reset();
    }

    // Pumps the publisher before each look at the condition, so published records go out while the
    // browser's event loop turns. The limit is 10000 ms.
    bool runUntil (const std::function<bool()>& condition)
    {
        return host->runUntil ([&] { publisher->pump(); return condition(); }, 10000);
    }

    std::unique_ptr<DanteMdnsPublisher> publisher;
    dapi* instance = nullptr;
    aud_env* env = nullptr;
    std::unique_ptr<DanteLogCapture> capture;
    std::unique_ptr<DanteTestHost> host;
    db_browse* browser = nullptr;
    db_browse_config config {};
    static inline int socketsChanged = 0;
};

TEST_F (DanteBrowserTest, CreationChecksItsArguments)
{
    db_browse* other = nullptr;
    EXPECT_EQ (db_browse_new_dapi (nullptr, 0xFF, &other), AUD_ERR_INVALIDPARAMETER);
    // The instance is valid here, so the refusal comes from the types: 0x100 is bit 8, outside the
    // low eight bits of 0xFF.
    EXPECT_EQ (db_browse_new_dapi (instance, 0x100, &other), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (db_browse_start_config (nullptr, &config), AUD_ERR_INVALIDPARAMETER);
    dante_sockets sockets {};
    EXPECT_EQ (db_browse_get_sockets (browser, &sockets), AUD_ERR_NOTSUPPORTED) << "the back ends register with the event loop";
    EXPECT_EQ (db_browse_device_get_name (nullptr), nullptr);
    EXPECT_EQ (db_browse_device_get_browse_types (nullptr), 0u);
}

TEST_F (DanteBrowserTest, WithoutAnInterfaceForSapTheBrowserStillStartsAndStopsAsAWhole)
{
    // The default configuration knows no interface yet: the SAP listener cannot open there.
    db_browse_config_init_defaults (&config);
    // A back end that cannot open costs a warning in the log, not the start: the browser counts as
    // started and the component's events are on.
    ASSERT_EQ (db_browse_start_config (browser, &config), AUD_SUCCESS) << capture->all();
    EXPECT_TRUE (browser->started);
    EXPECT_TRUE (dynamic_cast<dapi_component_common*> (browser->component)->events_enable);
    EXPECT_TRUE (capture->contains ("SAP listener not opened on interface 0", AUD_LOGLEVEL_WARNING));
    EXPECT_EQ (db_browse_start_config (browser, &config), AUD_ERR_INVALIDSTATE);

    // DNS-SD browsing runs.
    const int handle = publisher->addService ("whole-box", "_netaudio-arc._udp", danteInterfaceIndex ("dante0"), 4470, { "arcp_vers=2.8.9" });
    ASSERT_TRUE (runUntil ([&] { return db_browse_network_find_device (browser->tree, "whole-box") != nullptr; })) << capture->all();

    // And stopping stops it.
    ASSERT_EQ (db_browse_stop (browser), AUD_SUCCESS);
    EXPECT_FALSE (browser->started);
    // Stopping keeps the DNS-SD back end as an object in the stopped state; a policy that rules it
    // out leaves a null pointer instead, as the domain event test shows.
    EXPECT_EQ (browser->adhoc->state, DB_ADHOC_STATE_STOPPED);
    EXPECT_EQ (browser->tree->num_devices, 0u);
    publisher->remove (handle);

    // A later start with an interface opens the SAP listener as well.
    config.interface_indexes[0] = danteInterfaceIndex ("dante0");
    ASSERT_EQ (db_browse_start_config (browser, &config), AUD_SUCCESS);
    EXPECT_TRUE (aud_socket_is_valid (db_sap_browse_get_socket (browser->sap)));
}

TEST_F (DanteBrowserTest, DomainEventsRebuildTheBackEndsOnlyWhenTheyChangeSomething)
{
    ASSERT_EQ (db_browse_start_config (browser, &config), AUD_SUCCESS);
    ASSERT_NE (browser->adhoc, nullptr);
    ASSERT_NE (browser->sap, nullptr);
    const int handle = publisher->addService ("event-box", "_netaudio-arc._udp", config.interface_indexes[0], 4471, { "arcp_vers=2.8.9" });
    ASSERT_TRUE (runUntil ([&] { return db_browse_network_find_device (browser->tree, "event-box") != nullptr; }));

    // Another domain with the same policies: nothing at all.
    dante_domain_uuid other {};
    other.data[0] = 7;
    db_browse_dapi_domain_changed (browser, &other, browser->domain_policy, browser->access_policy);
    // The event is dropped as a whole: the browser keeps its ad hoc domain, and the device found
    // before stays in the tree.
    EXPECT_TRUE (dante_domain_uuid_equals (&browser->domain, &DANTE_DOMAIN_UUID_ADHOC));
    EXPECT_EQ (socketsChanged, 0);
    EXPECT_NE (browser->tree->num_devices, 0u);

    // The current domain again with the same policies: every back end is rebuilt, its devices
    // reported removed on the way.
    static int removals;
    removals = 0;
    db_browse_set_node_changed_callback (browser, [] (void*, const db_node_t* node, db_node_change_t change)
    {
        if (node->type == DB_NODE_TYPE_DEVICE && change == DB_NODE_CHANGE_REMOVED)
            ++removals;
    });
    db_browse_dapi_domain_changed (browser, &DANTE_DOMAIN_UUID_ADHOC, browser->domain_policy, browser->access_policy);
    // At least one, since other devices in the tree would be reported as well.
    EXPECT_GE (removals, 1);
    // One call covers the whole rebuild, DNS-SD and SAP together.
    EXPECT_EQ (socketsChanged, 1);
    EXPECT_TRUE (browser->started);
    ASSERT_TRUE (runUntil ([&] { return db_browse_network_find_device (browser->tree, "event-box") != nullptr; })) << "found again by the new back end";

    // A policy without DNS-SD (the component reports it as the event does): the tree empties and
    // only the SAP listener is left.
    auto* component = dynamic_cast<dapi_component_common*> (browser->component);
    component->domain_policy = DB_DOMAIN_POLICY_SAP;
    db_browse_dapi_domain_changed (browser, &DANTE_DOMAIN_UUID_ADHOC, DB_DOMAIN_POLICY_SAP, 1);
    EXPECT_EQ (browser->adhoc, nullptr);
    EXPECT_NE (browser->sap, nullptr);
    EXPECT_EQ (browser->tree->num_devices, 0u);

    // Access denied: no back end at all.
    component->domain_policy = 5;
    component->access_policy = 0;
    db_browse_dapi_domain_changed (browser, &DANTE_DOMAIN_UUID_ADHOC, 5, 0);
    EXPECT_EQ (browser->adhoc, nullptr);
    EXPECT_EQ (browser->sap, nullptr);
    publisher->remove (handle);
}
