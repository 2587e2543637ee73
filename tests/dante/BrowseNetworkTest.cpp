/*
 * Sends adverts into a db_browse_network and checks the tree of devices, channels, labels and SDP
 * descriptors it builds. The fixture makes a new tree for each test and registers a callback that
 * appends each reported change to a list. The tests add and remove through small helpers or
 * directly, then compare four things: the result code, the changed flag, the tree's fields and the
 * recorded changes with their order. Many steps build on the tree left by the steps before them,
 * so their order matters.
 */
#include "dante/dante_browsing_api/db_browse_network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace browse_network_test
{
    // One callback as it was heard, with the name copied out of the node.
    struct Change
    {
        uint32_t type;
        std::string name;
        db_node_change_t change;
        uint32_t aspect;

        // The aspect is left out, so expected lists can give 0 for it; tests that care compare it
        // separately.
        bool operator== (const Change& other) const
        {
            return type == other.type && name == other.name && change == other.change;
        }
    };

    // Lets GoogleTest print a readable change; it stands in the namespace of Change so that the
    // lookup by argument type finds it.
    std::ostream& operator<< (std::ostream& out, const Change& c) { return out << c.type << ":" << c.name << ":" << c.change; }
}

using namespace browse_network_test;

// Owns the tree and the recorded changes of one test.
struct DanteBrowseNetworkTest : ::testing::Test
{
    void SetUp() override
    {
        db_browse_config_init_defaults (&config);
        tree = db_browse_network_new (&config, DB_BROWSE_TYPES_ALL);
        db_browse_network_set_context (tree, this);
        // A C callback takes a lambda only without captures, so the fixture reaches it through the
        // context set just before.
        db_browse_network_set_node_changed_callback (tree, [] (void* context, const db_node_t* node, db_node_change_t change)
        {
            auto* self = static_cast<DanteBrowseNetworkTest*> (context);
            std::string name;
            uint32_t aspect = 0;

            // The node's type tells which member of its data may be read; any type not listed is
            // taken for an SDP descriptor.
            switch (node->type)
            {
                case DB_NODE_TYPE_DEVICE: name = node->_.device->name; aspect = node->_.device->changed_aspect; break;
                // The id is part of the name because a channel may have none of its own: channel 2
                // without a name is recorded as "ch2:".
                case DB_NODE_TYPE_CHANNEL: name = "ch" + std::to_string (node->_.channel->id) + ":" + node->_.channel->name; break;
                case DB_NODE_TYPE_LABEL: name = node->_.label->name; break;
                default: name = node->_.sdp->name; break;
            }

            // The name is held as a string of its own, so the record stays valid after a removed
            // node is gone.
            self->changes.push_back ({ node->type, name, change, aspect });
        });
    }

    void TearDown() override { db_browse_network_delete (tree); }

    // Adds a routing advert with fixed host, port and version, so repeated calls differ in what
    // the caller passes: name, network and text.
    aud_error_t addMedia (const char* name, unsigned network = 0, const char* info = "", int* out = nullptr)
    {
        dante_advert_arcp advert {};
        // The advert is zeroed, so copying at most one byte less than the field leaves a
        // terminator.
        std::strncpy (advert.router_info, info, sizeof (advert.router_info) - 1);
        advert.arcp_vers = { 2, 8, 9 };
        int changed = 0;
        const aud_error_t result = db_browse_network_add_media_device_on_network (tree, network, name, "host-a.local.", nullptr, 4440, &advert, &changed);

        if (out != nullptr)
            *out = changed;

        return result;
    }

    // With label set, name is the label's and id that of the channel it belongs to; the changed
    // flag is dropped, as the callbacks tell enough here.
    aud_error_t addChannel (const char* device, const char* name, uint16_t id, bool label = false, unsigned network = 0)
    {
        dante_formats formats {};
        formats.sample_rate = 48000;
        int changed = 0;
        return label ? db_browse_network_add_media_label_on_network (tree, network, device, name, id, &formats, &changed)
                     : db_browse_network_add_media_channel_on_network (tree, network, device, name, id, &formats, &changed);
    }

    // The name may be a channel's or a label's; the tree decides which one it meets.
    aud_error_t removeChannel (const char* device, const char* name, unsigned network = 0)
    {
        int changed = 0;
        return db_browse_network_remove_media_channel_or_label_on_network (tree, network, device, name, &changed);
    }

    // Makes a parsed SDP text whose origin line carries the stream's id and version. The buffer is
    // handed on to db_browse_network_add_sdp_on_network, which takes it over even when it drops
    // the descriptor.
    sdp_parsed_buffer* stream (uint64_t id, uint64_t version, const char* extra = "")
    {
        const std::string text = "v=0\r\no=- " + std::to_string (id) + " " + std::to_string (version) + " IN IP4 10.0.0.9\r\ns=S\r\nt=0 0\r\n" + extra;
        sdp_parsed_buffer* buffer = nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return one.
        EXPECT_EQ (sdp_parsed_buffer__new (text.data(), (uint32_t) text.size(), &buffer), AUD_SUCCESS);
        return buffer;
    }

    db_browse_config config {};
    db_browse_network* tree = nullptr;
    std::vector<Change> changes;
};

// Adding matches names without regard to case, removing wants the exact spelling; the end checks
// name length and sorting.
TEST_F (DanteBrowseNetworkTest, DevicesAreFoundIgnoringCaseAndRemovedByTheirExactName)
{
    int changed = 0;
    ASSERT_EQ (addMedia ("Stage-Box", 0, "", &changed), AUD_SUCCESS);
    EXPECT_EQ (changed, 1);
    ASSERT_EQ (addMedia ("stage-box", 0, "", &changed), AUD_SUCCESS);
    EXPECT_EQ (changed, 0) << "the same advert again changes nothing";
    EXPECT_EQ (tree->num_devices, 1u);
    // The second advert finds the device under its first spelling and still makes a callback, of
    // kind unchanged.
    const std::vector<Change> expected = { { DB_NODE_TYPE_DEVICE, "Stage-Box", DB_NODE_CHANGE_ADDED, 0 },
                                           { DB_NODE_TYPE_DEVICE, "Stage-Box", DB_NODE_CHANGE_UNCHANGED, 0 } };
    EXPECT_EQ (changes, expected);
    EXPECT_EQ (changes[0].aspect, DB_BROWSE_TYPE_MEDIA_DEVICE);
    // The host is stored without the ".local." of the advert.
    EXPECT_STREQ (tree->devices[0]->host_name, "host-a");

    EXPECT_EQ (db_browse_network_remove_media_device_on_network (tree, 0, "stage-box", &changed), DB_ERR_NO_SUCH_DEVICE);
    EXPECT_EQ (db_browse_network_remove_conmon_device_on_network (tree, 0, "Stage-Box", &changed), AUD_SUCCESS) << "kind not set: nothing happens";
    EXPECT_EQ (tree->num_devices, 1u);
    ASSERT_EQ (db_browse_network_remove_media_device_on_network (tree, 0, "Stage-Box", &changed), AUD_SUCCESS);
    EXPECT_EQ (tree->num_devices, 0u);
    EXPECT_EQ (changes.back(), (Change { DB_NODE_TYPE_DEVICE, "Stage-Box", DB_NODE_CHANGE_REMOVED, 0 }));

    // Names: 31 characters fit, 32 do not and leave the tree alone; the order is case-insensitive.
    EXPECT_EQ (addMedia (std::string (31, 'a').c_str()), AUD_SUCCESS);
    EXPECT_EQ (addMedia (std::string (32, 'b').c_str()), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (addMedia ("Zed"), AUD_SUCCESS);
    EXPECT_EQ (addMedia ("b-box"), AUD_SUCCESS);
    // A plain byte comparison would put "Zed" before "b-box", as capitals come first; here b-box
    // stands at 1 and Zed at 2, although Zed was added earlier.
    ASSERT_EQ (tree->num_devices, 3u);
    EXPECT_STREQ (tree->devices[1]->name, "b-box");
    EXPECT_STREQ (tree->devices[2]->name, "Zed");
    EXPECT_EQ (db_browse_network_remove_media_device_on_network (nullptr, 0, "Zed", &changed), AUD_ERR_INVALIDPARAMETER);
}

// One device is advertised on two networks and by two kinds, then withdrawn one network at a time.
TEST_F (DanteBrowseNetworkTest, AdvertsAreKeptPerNetworkAndAllKindsCanBeWithdrawnAtOnce)
{
    ASSERT_EQ (addMedia ("box", 0), AUD_SUCCESS);
    ASSERT_EQ (addMedia ("box", 1), AUD_SUCCESS);
    dante_advert_cmcp conmon {};
    // Any value but 0 will do: it shows below that the conmon part is cleared.
    conmon.channels = 3;
    int changed = 0;
    ASSERT_EQ (db_browse_network_add_conmon_device_on_network (tree, 0, "box", "host-a.local.", nullptr, 8800, &conmon, &changed), AUD_SUCCESS);
    EXPECT_EQ (db_browse_network_add_conmon_device_on_network (tree, 0, "box", "host-a.local.", nullptr, 8800, nullptr, &changed), AUD_ERR_INVALIDPARAMETER);
    db_browse_device* box = tree->devices[0];
    EXPECT_EQ (box->types.networks[0], DB_BROWSE_TYPE_MEDIA_DEVICE | DB_BROWSE_TYPE_CONMON_DEVICE);
    // The advert added for network 1 is therefore found at index 2.
    EXPECT_EQ (box->types.networks[2], DB_BROWSE_TYPE_MEDIA_DEVICE) << "with one network, index 1 is the loopback pseudo-network";

    // Withdrawing network 0: the media advert on the other network keeps the device and its part.
    changes.clear();
    ASSERT_EQ (db_browse_network_remove_device_on_network (tree, 0, "box", &changed), AUD_SUCCESS);
    EXPECT_EQ (changed, 1);
    // Two kinds leave network 0 in one call, yet one change is reported.
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].change, DB_NODE_CHANGE_MODIFIED);
    EXPECT_EQ (changes[0].aspect, DB_BROWSE_TYPE_MEDIA_DEVICE) << "the remaining browse types";
    // The conmon advert existed on network 0 alone, so its data is reset, while the routing data
    // is still backed by network 1.
    EXPECT_EQ (box->conmon.channels, 0u);
    EXPECT_EQ (box->routing.port, 4440);

    // The last advert goes and the device with it, so box must not be used from here on.
    ASSERT_EQ (db_browse_network_remove_device_on_network (tree, 1, "box", &changed), AUD_SUCCESS);
    EXPECT_EQ (tree->num_devices, 0u);
    EXPECT_EQ (changes.back().change, DB_NODE_CHANGE_REMOVED);
}

// Follows what holds what: a label keeps its channel and a channel keeps its device, until the
// last of them is removed.
TEST_F (DanteBrowseNetworkTest, ChannelsAndLabelsKeepTheirDeviceAndLeaveWithTheLast)
{
    ASSERT_EQ (addMedia ("box"), AUD_SUCCESS);
    // The label comes before any advert of channel 2 itself, so the tree has to make the channel
    // for it.
    ASSERT_EQ (addChannel ("box", "vocal", 2, true), AUD_SUCCESS);
    db_browse_channel* two = db_browse_device_channel_with_id (tree->devices[0], 2);
    ASSERT_NE (two, nullptr);
    EXPECT_STREQ (two->name, "") << "a channel learnt from a label has no name and no bit of its own";
    EXPECT_EQ (two->types.browse_types, 0u);
    ASSERT_EQ (addChannel ("box", "ch-1", 1), AUD_SUCCESS);
    ASSERT_EQ (addChannel ("box", "ch-1", 1), AUD_SUCCESS);
    // Channel 1 was added after channel 2 and still comes first; adding it twice made no
    // difference to that.
    EXPECT_EQ (tree->devices[0]->channels[0]->id, 1) << "channels sorted by id";

    // The device loses its last kind but keeps its channels.
    int changed = 0;
    changes.clear();
    ASSERT_EQ (db_browse_network_remove_media_device_on_network (tree, 0, "box", &changed), AUD_SUCCESS);
    ASSERT_EQ (tree->num_devices, 1u);
    EXPECT_EQ (changes.back().change, DB_NODE_CHANGE_MODIFIED);
    // What came from the device advert is emptied, though the device stays for its channels.
    EXPECT_STREQ (tree->devices[0]->host_name, "");

    // A label named like its channel: the channel's own advert goes.
    ASSERT_EQ (addChannel ("box", "ch-1", 1, true), AUD_SUCCESS);
    changes.clear();
    // Channel and label are both called "ch-1". The channel's advert is withdrawn first, and the
    // label then keeps the channel in the tree without a browse type.
    ASSERT_EQ (removeChannel ("box", "ch-1"), AUD_SUCCESS);
    db_browse_channel* one = db_browse_device_channel_with_id (tree->devices[0], 1);
    ASSERT_NE (one, nullptr);
    EXPECT_EQ (one->types.browse_types, 0u);
    EXPECT_EQ (one->num_labels, 1u);
    EXPECT_EQ (changes.back().change, DB_NODE_CHANGE_MODIFIED);

    EXPECT_EQ (removeChannel ("box", "nothing"), DB_ERR_NO_SUCH_CHANNEL);
    EXPECT_EQ (removeChannel ("nobox", "vocal"), DB_ERR_NO_SUCH_DEVICE);

    // The last label of channel 2 takes the channel; channel 1 keeps the device.
    changes.clear();
    ASSERT_EQ (removeChannel ("box", "vocal"), AUD_SUCCESS);
    // Reported from the inside out: first the label, then the channel it held, which has no name
    // after the colon.
    const std::vector<Change> expected = { { DB_NODE_TYPE_LABEL, "vocal", DB_NODE_CHANGE_REMOVED, 0 },
                                           { DB_NODE_TYPE_CHANNEL, "ch2:", DB_NODE_CHANGE_REMOVED, 0 } };
    EXPECT_EQ (changes, expected);
    EXPECT_EQ (tree->num_devices, 1u);

    // A device known only from its channel leaves with it.
    ASSERT_EQ (addChannel ("solo", "out-1", 1), AUD_SUCCESS);
    EXPECT_EQ (changes.back(), (Change { DB_NODE_TYPE_CHANNEL, "ch1:out-1", DB_NODE_CHANGE_ADDED, 0 }));
    changes.clear();
    ASSERT_EQ (removeChannel ("solo", "out-1"), AUD_SUCCESS);
    const std::vector<Change> gone = { { DB_NODE_TYPE_CHANNEL, "ch1:out-1", DB_NODE_CHANGE_REMOVED, 0 },
                                       { DB_NODE_TYPE_DEVICE, "solo", DB_NODE_CHANGE_REMOVED, 0 } };
    EXPECT_EQ (changes, gone);
    EXPECT_EQ (db_browse_network_find_device (tree, "solo"), nullptr);
}

// The changed flag is judged against what is stored, which may be shorter than what was
// advertised.
TEST_F (DanteBrowseNetworkTest, FqdnAndTextFieldsCountChangesAsTheyAreStored)
{
    // Longer than the 63 characters that are kept.
    const std::string longInfo (70, 'i');
    int changed = 0;
    ASSERT_EQ (addMedia ("box", 0, longInfo.c_str(), &changed), AUD_SUCCESS);
    ASSERT_EQ (addMedia ("box", 0, longInfo.c_str(), &changed), AUD_SUCCESS);
    EXPECT_EQ (changed, 1) << "the text is stored cut, so the same advert differs again";
    EXPECT_EQ (std::strlen (tree->devices[0]->routing.router_info), 63u);

    // An empty FQDN clears the stored one without counting as a change by itself.
    dante_instance_id id {};
    ASSERT_EQ (db_browse_network_add_safe_mode_device_on_network (tree, 0, "safe", "safe-host.local.", &id, &changed, 2), AUD_SUCCESS);
    // Reset before each call, so that the value read afterwards comes from that call.
    changed = 0;
    ASSERT_EQ (db_browse_network_add_safe_mode_device_on_network (tree, 0, "safe", "", &id, &changed, 2), AUD_SUCCESS);
    EXPECT_EQ (changed, 1) << "the host name emptied is the change";
    changed = 0;
    // Name and host are now as stored, both empty, so the same call counts as no change.
    ASSERT_EQ (db_browse_network_add_safe_mode_device_on_network (tree, 0, "safe", "", &id, &changed, 2), AUD_SUCCESS);
    EXPECT_EQ (changed, 0);
    EXPECT_EQ (vector_char__size (&db_browse_network_find_device (tree, "safe")->fqdn), 0u);
}

// A stream is recognised by the id in its text, not by the descriptor's name; version and then key
// decide which copy stays.
TEST_F (DanteBrowseNetworkTest, SdpDescriptorsKeepTheNewestVersionOfAStream)
{
    int changed = 0;
    // Stream 7 in version 2, under key 0 and the name "1a2b".
    ASSERT_EQ (db_browse_network_add_sdp_on_network (tree, 0, 0, "1a2b", stream (7, 2), &changed), AUD_SUCCESS);
    EXPECT_EQ (changes.back(), (Change { DB_NODE_TYPE_SDP_DESCRIPTOR, "1a2b", DB_NODE_CHANGE_ADDED, 0 }));

    // Older version: dropped (and its buffer freed, which the leak checker would report otherwise).
    changes.clear();
    changed = 0;
    ASSERT_EQ (db_browse_network_add_sdp_on_network (tree, 0, 0, "99", stream (7, 1), &changed), AUD_SUCCESS);
    EXPECT_EQ (changed, 0);
    EXPECT_TRUE (changes.empty());
    EXPECT_EQ (tree->num_sdps, 1u);

    // The same version from the Domain Manager (key 1) replaces the SAP copy, never the reverse.
    ASSERT_EQ (db_browse_network_add_sdp_on_network (tree, 0, 1, "from-ddm", stream (7, 2, "a=sendonly\r\n"), &changed), AUD_SUCCESS);
    ASSERT_EQ (tree->num_sdps, 1u);
    EXPECT_EQ (tree->sdps[0]->key, 1u);
    EXPECT_EQ (changes.back(), (Change { DB_NODE_TYPE_SDP_DESCRIPTOR, "from-ddm", DB_NODE_CHANGE_MODIFIED, 0 }));
    // The call succeeds although the copy of lower key is dropped, so the stored key has to be
    // checked.
    ASSERT_EQ (db_browse_network_add_sdp_on_network (tree, 0, 0, "1a2b", stream (7, 2), &changed), AUD_SUCCESS);
    EXPECT_EQ (tree->sdps[0]->key, 1u);

    // An identical text replacing a copy of lower key: no callback, but the tree counts as changed.
    ASSERT_EQ (db_browse_network_add_sdp_on_network (tree, 0, 0, "9", stream (9, 1), &changed), AUD_SUCCESS);
    changes.clear();
    changed = 0;
    // Stream 9 has the same text in both calls; what changes is the key and the name, from "9" to
    // "nine".
    ASSERT_EQ (db_browse_network_add_sdp_on_network (tree, 0, 1, "nine", stream (9, 1), &changed), AUD_SUCCESS);
    EXPECT_EQ (changed, 1);
    EXPECT_TRUE (changes.empty());
    ASSERT_EQ (tree->num_sdps, 2u);
    EXPECT_STREQ (tree->sdps[1]->name, "nine");
    ASSERT_EQ (db_browse_network_remove_sdp_on_network (tree, 0, 1, "nine", &changed), AUD_SUCCESS);

    // Another stream, then removals by key and name.
    ASSERT_EQ (db_browse_network_add_sdp_on_network (tree, 0, 0, "5", stream (8, 1), &changed), AUD_SUCCESS);
    EXPECT_EQ (tree->num_sdps, 2u);
    // Key and name must both match: the name exists, but under key 1.
    EXPECT_EQ (db_browse_network_remove_sdp_on_network (tree, 0, 0, "from-ddm", &changed), DB_ERR_NO_SUCH_SDP);
    // The changed flag is not optional here: a null pointer is refused before anything is removed.
    EXPECT_EQ (db_browse_network_remove_sdp_on_network (tree, 0, 1, "from-ddm", nullptr), AUD_ERR_INVALIDPARAMETER);
    ASSERT_EQ (db_browse_network_remove_sdp_on_network (tree, 0, 1, "from-ddm", &changed), AUD_SUCCESS);
    EXPECT_EQ (changed, 1);
    EXPECT_EQ (changes.back(), (Change { DB_NODE_TYPE_SDP_DESCRIPTOR, "from-ddm", DB_NODE_CHANGE_REMOVED, 0 }));

    // Clearing with notification reports every descriptor removed.
    changes.clear();
    db_browse_network_clear (tree, 1);
    // Streams 7 and 9 were removed above, so stream 8 is the one descriptor left to report.
    EXPECT_EQ (changes.size(), 1u);
    EXPECT_EQ (tree->num_sdps, 0u);
}
