/*
 * Drives the routing model through its own calls: a device is created from a table of record
 * sizes, limits are declared per media type, and capabilities then decide which of the allocated
 * records are in use. The order matters in the tests that reach the records: add the limits,
 * finish with drm_device__limits_done, update the capabilities, then run drm_device_update_model,
 * after which ids can be read. The later tests need no device and work on zeroed records on the
 * stack, covering id sets, names, flow copies, slot buffers and status comparison.
 */
#include "dante/dante_common/drm_device.h"
#include "dante/dante_routing_api/dr_routing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace routing_model_test
{
    struct ModelDeleter
    {
        // Runs for a non-null pointer alone, since unique_ptr skips its deleter when it is empty;
        // a model whose creation failed is therefore not passed to drm_device_delete.
        void operator() (drm_device* device) const { drm_device_delete (device); }
    };

    using Model = std::unique_ptr<drm_device, ModelDeleter>;

    Model newModel()
    {
        drm_struct_sizes sizes {};
        drm_struct_sizes_init_defaults (&sizes);
        drm_device* device = nullptr;
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and does not
        // compile in a function that returns a Model. After a failure the test goes on with
        // whatever pointer is in device.
        EXPECT_EQ (drm_device_new (&sizes, &device), AUD_SUCCESS);
        return Model (device);
    }

    drm_media_capabilities audioLimits (uint16_t rxChannels, uint16_t rxFlows = 4, uint16_t rxSlots = 8)
    {
        // Fields not set below stay zero, among them rx_format_list_length, which the format list
        // test fills in itself.
        drm_media_capabilities limits {};
        limits.interfaces = 1;
        limits.tx_channels = 4;
        limits.tx_flows = 2;
        limits.tx_labels = 4;
        limits.tx_slots = 8;
        limits.rx_channels = rxChannels;
        limits.rx_flows = rxFlows;
        limits.rx_slots = rxSlots;
        return limits;
    }
}

using namespace routing_model_test;

TEST (DanteRoutingModel, SizesBelowTheirDefaultAreRefused)
{
    drm_struct_sizes defaults {};
    drm_struct_sizes_init_defaults (&defaults);

    // One entry at a time goes one below its default while the others keep theirs, so a refusal
    // can be pinned to that entry. The device pointer must still be null afterwards, which is why
    // the loop has nothing to delete.
    for (unsigned entry = 0; entry < DRM_NUM_SIZES; ++entry)
    {
        drm_struct_sizes sizes = defaults;
        sizes.sizes[entry] -= 1;
        drm_device* device = nullptr;
        EXPECT_EQ (drm_device_new (&sizes, &device), AUD_ERR_INVALIDDATA) << "entry " << entry;
        EXPECT_EQ (device, nullptr);
    }

    drm_struct_sizes larger = defaults;
    // A caller may reserve more than the default, here room for the dr_rxchannel of the routing
    // API in place of the model's own channel record.
    larger.sizes[DRM_SIZE_RXCHANNEL] = sizeof (dr_rxchannel);
    drm_device* device = nullptr;
    ASSERT_EQ (drm_device_new (&larger, &device), AUD_SUCCESS);
    drm_device_delete (device);
}

TEST (DanteRoutingModel, LimitsPerMediaTypeAndTheirSixteenBitTotals)
{
    Model model = newModel();
    const drm_media_capabilities audio = audioLimits (8);

    for (uint32_t media : { 0u, 2u, 6u })
        EXPECT_EQ (drm_device__add_limits_for_media (model.get(), media, &audio), AUD_ERR_INVALIDPARAMETER) << media;

    // Totals that do not fit the 16-bit counts of the shared storage are refused before anything
    // is allocated (otherwise the storage would be smaller than what is handed out).
    struct Case
    {
        const char* what;
        drm_media_capabilities limits;
    };

    // The first case needs 300 x (300 + 1) = 90300 receive slots, above 65535. In the second, 16 x
    // (64 + 1) = 1040 slots and 4096 channels both fit in 16 bits, so the refusal has to come from
    // combining them. The third asks for 65535 channels, which the field itself can still hold,
    // and is refused all the same.
    const Case refused[] = {
        { "receive slots x (flows + 1)", audioLimits (8, 300, 300) },
        { "slot bits", audioLimits (4096, 64, 16) },
        { "receive channels", audioLimits (0xFFFF, 4, 8) },
    };

    for (const Case& c : refused)
    {
        // A new model per case, so that the zero counts checked below show what this one refusal
        // left behind, not the outcome of an earlier case.
        Model other = newModel();
        EXPECT_EQ (drm_device__add_limits_for_media (other.get(), DANTE_MEDIA_TYPE_AUDIO, &c.limits), AUD_ERR_INVALIDDATA) << c.what;
        EXPECT_EQ (other->rx->channels.h.count, 0u) << c.what;
        EXPECT_EQ (other->limits_declared, 0u) << c.what;
    }

    // Two media types whose channel counts add up beyond 16 bits.
    Model twice = newModel();
    // 40000 channels pass once, but twice make 80000, more than 65535. One flow and one slot keep
    // the slot totals small, so the channel count is what overflows.
    drm_media_capabilities big = audioLimits (40000, 1, 1);
    ASSERT_EQ (drm_device__add_limits_for_media (twice.get(), DANTE_MEDIA_TYPE_AUDIO, &big), AUD_SUCCESS);
    EXPECT_EQ (drm_device__add_limits_for_media (twice.get(), DANTE_MEDIA_TYPE_VIDEO, &big), AUD_ERR_INVALIDDATA);

    // All counts zero: nothing to allocate.
    const drm_media_capabilities none {};
    // Uses the model that has just refused three media types, so those refusals must not have
    // spoiled it for later calls.
    EXPECT_EQ (drm_device__add_limits_for_media (model.get(), DANTE_MEDIA_TYPE_ANCILLARY, &none), AUD_SUCCESS);
}

TEST (DanteRoutingModel, CurrentCapabilitiesNumberTheActiveRecords)
{
    Model model = newModel();
    const drm_media_capabilities limits = audioLimits (8);
    ASSERT_EQ (drm_device__add_limits_for_media (model.get(), DANTE_MEDIA_TYPE_AUDIO, &limits), AUD_SUCCESS);
    ASSERT_EQ (drm_device__add_limit_for_display_groups (model.get(), 0), AUD_SUCCESS);
    ASSERT_EQ (drm_device__limits_done (model.get()), AUD_SUCCESS);

    // Video has had no limits declared, so there is no list for it, not an empty one. Asking for
    // all media types yields the handles of the shared storage itself.
    EXPECT_EQ (drm_resource_media__all_handles_for_media (&model->rx->channels, DANTE_MEDIA_TYPE_VIDEO), nullptr);
    EXPECT_EQ (drm_resource_media__all_handles_for_media (&model->rx->channels, DRM_MEDIA_TYPE_ALL), &model->rx->channels.h);

    drm_media_capabilities current = limits;
    // Half of the eight declared channels. The limits fix how many records exist; the current
    // capabilities may move below them at run time without another allocation.
    current.rx_channels = 4;
    ASSERT_EQ (drm_device_update_capabilities_for_media (model.get(), DANTE_MEDIA_TYPE_AUDIO, &current), AUD_SUCCESS);
    ASSERT_EQ (drm_device_update_model (model.get()), AUD_SUCCESS);
    const drm_resource_handles* all = drm_resource_media__all_handles_for_media (&model->rx->channels, DANTE_MEDIA_TYPE_AUDIO);
    ASSERT_NE (all, nullptr);
    // The list covers the allocated records, active or not, so it keeps its eight entries while
    // four channels are in use.
    ASSERT_EQ (all->count, 8u);

    for (uint16_t i = 0; i < 8; ++i)
    {
        const auto* channel = static_cast<const drm_rxchannel*> (all->handles[i]);
        EXPECT_EQ (drm_rxchannel_get_media_id (channel), i + 1);
        // The media id is the fixed position, 1 to 8, while the id numbers active records and is 0
        // for the rest: the record with media id 4 has id 4, the one with media id 5 has id 0.
        EXPECT_EQ (drm_rxchannel_get_id (channel), i < 4 ? i + 1 : 0) << "media id " << i + 1;
    }

    // Four inactive records carry id 0 at this point, and a lookup of 0 must not return one of
    // them.
    EXPECT_EQ (drm_rx_media_channel_with_id (model->rx, DANTE_MEDIA_TYPE_AUDIO, 0), nullptr);
    EXPECT_EQ (drm_rx_media_channel_with_id (model->rx, DANTE_MEDIA_TYPE_AUDIO, 5), nullptr);
    EXPECT_NE (drm_rx_media_channel_with_id (model->rx, DANTE_MEDIA_TYPE_AUDIO, 4), nullptr);

    // Beyond any one limit: refused, nothing changes.
    drm_media_capabilities excessive = current;
    // One above the two transmit flows declared by audioLimits. The receive side of the request is
    // valid, yet the whole request is refused and the channel count stays at 4.
    excessive.tx_flows = 3;
    EXPECT_EQ (drm_device_update_capabilities_for_media (model.get(), DANTE_MEDIA_TYPE_AUDIO, &excessive), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (drm_rx_num_channels (model->rx), 4u);

    // Going back up to the limit gives records 5 to 8 their ids again. The handle list fetched
    // earlier is read once more, so the records must have stayed where they were.
    current.rx_channels = 8;
    ASSERT_EQ (drm_device_update_capabilities_for_media (model.get(), DANTE_MEDIA_TYPE_AUDIO, &current), AUD_SUCCESS);
    ASSERT_EQ (drm_device_update_model (model.get()), AUD_SUCCESS);

    for (uint16_t i = 0; i < 8; ++i)
        EXPECT_EQ (drm_rxchannel_get_id (static_cast<const drm_rxchannel*> (all->handles[i])), i + 1);
}

TEST (DanteRoutingModel, ReceiveFormatListsHaveTheirLength)
{
    Model model = newModel();
    drm_media_capabilities limits = audioLimits (3);
    limits.rx_format_list_length = 5;
    ASSERT_EQ (drm_device__add_limits_for_media (model.get(), DANTE_MEDIA_TYPE_AUDIO, &limits), AUD_SUCCESS);
    ASSERT_EQ (drm_rxchannels_allocate_format_lists_for_media (model->rx, DANTE_MEDIA_TYPE_AUDIO, 5), AUD_SUCCESS);
    EXPECT_EQ (drm_rxchannels_allocate_format_lists_for_media (model->rx, DANTE_MEDIA_TYPE_VIDEO, 5), AUD_ERR_NOTFOUND) << "no video limits";
    ASSERT_EQ (drm_device__limits_done (model.get()), AUD_SUCCESS);
    // Entry 2 is the last of the three channels, so the check also shows that the list storage
    // reaches the end of the channel range.
    const auto* channel = static_cast<const drm_rxchannel*> (drm_resource_media__all_handles_for_media (&model->rx->channels, DANTE_MEDIA_TYPE_AUDIO)->handles[2]);
    EXPECT_EQ (dante_media_format_list__max_length (&channel->format_list), 5u);
    EXPECT_EQ (dante_media_format_list__max_length (nullptr), 0u);
}

TEST (DanteRoutingModel, IdSets)
{
    // Two bytes give sixteen bits for the ids 1 to 16.
    uint8_t bits[2] {};
    drm_idset set {};
    ASSERT_EQ (drm_idset_initialise (&set, 2, bits), AUD_SUCCESS);

    struct Step
    {
        uint16_t id;
        int added;
    };

    // Ids 1 and 16 are the two ends of the range, 17 and 0 lie just outside it, and the second 5
    // is a duplicate. Refused and repeated ids both return 0, which leaves three members: 1, 5 and
    // 16.
    for (const Step& step : { Step { 1, 1 }, Step { 16, 1 }, Step { 17, 0 }, Step { 0, 0 }, Step { 5, 1 }, Step { 5, 0 } })
        EXPECT_EQ (drm_idset_add (&set, step.id), step.added) << step.id;

    EXPECT_EQ (set.count, 3u);
    EXPECT_TRUE (drm_idset_contains (&set, 16));

    uint8_t other_bits[2] {};
    drm_idset other {};
    drm_idset_initialise (&other, 2, other_bits);
    drm_idset_add (&other, 9);
    drm_idset_add (&other, 3);
    // Added as 9 then 3 but read as 3 then 9: elements come in ascending order, counted from 0.
    // Past the end the answer is 0, which cannot be mistaken for a member because 0 is refused on
    // adding.
    EXPECT_EQ (drm_idset_get_nth_element (&other, 0), 3u);
    EXPECT_EQ (drm_idset_get_nth_element (&other, 1), 9u);
    EXPECT_EQ (drm_idset_get_nth_element (&other, 2), 0u);
    EXPECT_FALSE (drm_idset_equals (&set, &other));
    // The destination comes first. The copy replaces the former members 3 and 9 instead of merging
    // with them, otherwise the sets would still differ.
    ASSERT_TRUE (drm_idset_copy (&other, &set));
    EXPECT_TRUE (drm_idset_equals (&set, &other));
}

TEST (DanteRoutingModel, RecordNamesAndFlowCopies)
{
    drm_rxchannel channel {};
    // The set name wins over the default name, and with both empty the result is null, not an
    // empty string.
    EXPECT_EQ (drm_rxchannel_get_name (&channel), nullptr);
    std::strcpy (channel.identity.default_name, "01");
    EXPECT_STREQ (drm_rxchannel_get_name (&channel), "01");
    std::strcpy (channel.identity.name, "Vocal");
    EXPECT_STREQ (drm_rxchannel_get_name (&channel), "Vocal");

    // A name equal to the default name is kept empty; the change counts only if one was set.
    drm_rxflow flow {};
    std::strcpy (flow.identity.default_name, "flow-1");
    EXPECT_EQ (drm_resource_identity_apply_name (&flow.identity, "flow-1"), 0);
    EXPECT_EQ (drm_resource_identity_apply_name (&flow.identity, "other"), 1);
    EXPECT_EQ (drm_resource_identity_apply_name (&flow.identity, "flow-1"), 1);
    EXPECT_STREQ (flow.identity.name, "");

    uint32_t changed = 0, manual = 0;
    flow.tx_device[0] = 'a';
    // Source and destination are the same record, so no field can differ and both change masks
    // must stay 0.
    drm_rxflow_copy_config (&flow, &flow, &changed, &manual);
    EXPECT_EQ (changed, 0u);
    EXPECT_EQ (manual, 0u);

    // The sample rate mask alone onto a flow without a single audio format takes the whole format.
    drm_rxflow source {}, destination {};
    source.format.media_type = DANTE_MEDIA_TYPE_AUDIO;
    source.format.form = 0;
    source.format.u.audio.sample_rate = 48000;
    source.format.u.audio.encoding = 24;
    destination.format.media_type = DANTE_MEDIA_TYPE_AUDIO;
    destination.format.form = 1;
    // The mask names the sample rate only, but the encoding of 24 and the form arrive with it. The
    // reported change is still just the sample rate bit, so a caller cannot tell from it that the
    // encoding was replaced too.
    drm_rxflow_copy_config_masked (&destination, &source, DRM_RXFLOW_CHANGE_SAMPLE_RATE, 0, &changed, &manual);
    EXPECT_EQ (changed, (uint32_t) DRM_RXFLOW_CHANGE_SAMPLE_RATE);
    EXPECT_EQ (destination.format.form, 0u);
    EXPECT_EQ (destination.format.u.audio.encoding, 24u) << "the whole format is taken";

    // Slot buffers: the same size again allocates nothing; another size is refused.
    drm_rxflow_buffers buffers {};
    ASSERT_EQ (drm_rxflow_buffers_alloc (&flow, &buffers, 4, 1, 16), AUD_SUCCESS);
    EXPECT_EQ (drm_rxflow_buffers_update_slots (&buffers, 4, 16), AUD_SUCCESS);
    EXPECT_EQ (drm_rxflow_buffers_update_slots (&buffers, 5, 16), AUD_ERR_INVALIDSTATE);
    drm_rxflow_buffers_delete (&buffers);

    drm_media_status zero {};
    // Two missing records count as equal, but a missing record differs from one filled with zeros.
    EXPECT_TRUE (drm_media_status_equal (nullptr, nullptr));
    EXPECT_FALSE (drm_media_status_equal (nullptr, &zero));

    // An invalid default name is stored, reported as a change, and refused.
    drm_resource_identity identity {};
    int any = 0;
    // An error here does not mean the identity is unchanged: a caller has to look at the change
    // flag as well as the result.
    EXPECT_EQ (dr_ident_set_labels (&identity, nullptr, "a.b", &any), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (any, 1);
    EXPECT_STREQ (identity.default_name, "a.b");
}
