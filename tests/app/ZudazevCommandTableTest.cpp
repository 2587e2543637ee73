/*
 * Checks the command table through its two calls, the id listing and the lookup that fills a
 * juce::ApplicationCommandInfo, with no program or window started. A test picks an id and a State,
 * gets a freshly filled info from a helper, and reads its flags or texts. Nothing is shared
 * between lookups, so the tests may run in any order.
 */
#include <gtest/gtest.h>

#include "app/ZudazevCommandTable.h"

namespace
{
    using namespace ZudazevCommandTable;

    juce::ApplicationCommandInfo infoFor (juce::CommandID id, State state, int startFlags = 0)
    {
        juce::ApplicationCommandInfo info (0);
        // Bits set before the lookup let a test see whether they survive it.
        info.flags = startFlags;
        getCommandInfo (id, info, state);
        return info;
    }

    bool isDisabled (const juce::ApplicationCommandInfo& info) { return (info.flags & juce::ApplicationCommandInfo::isDisabled) != 0; }
    bool isTicked (const juce::ApplicationCommandInfo& info)   { return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0; }
}

// Positions matter as well as membership: index 11 holds 8203 but index 12 holds 8225, so an index
// can't be worked out from an id.
TEST (ZudazevCommandTable, ListsFortyNineCommandsInTableOrder)
{
    juce::Array<juce::CommandID> ids;
    getAllCommands (ids);

    ASSERT_EQ (ids.size(), 49);
    EXPECT_EQ (ids.getFirst(), 8192);
    EXPECT_EQ (ids[2], 8194);
    EXPECT_EQ (ids[11], 8203);
    EXPECT_EQ (ids[12], 8225);
    EXPECT_EQ (ids.getLast(), 8516);
    EXPECT_FALSE (ids.contains (8228));
}

TEST (ZudazevCommandTable, EnabledStateFollowsProjectAndView)
{
    const State noProject { 0, false };
    const State withProject { 2, true };

    struct Case { juce::CommandID id; bool disabledWithout; bool disabledWith; };
    // 8278 stays disabled in both states, while 8288 and 8302 go the other way from most: enabled
    // without a project, disabled with one.
    const Case cases[] = {
        { 8192, false, false }, { 8197, false, false }, { 8225, true, false }, { 8226, true, false },
        { 8227, true, false }, { 8272, true, false }, { 8277, true, false }, { 8278, true, true },
        { 8288, false, true }, { 8302, false, true }, { 8229, false, false }, { 8496, false, false },
        { 8515, false, false }, { 8516, false, false },
    };

    for (const auto& c : cases)
    {
        // The id is streamed because a failure inside the loop would not otherwise tell which case
        // broke.
        EXPECT_EQ (isDisabled (infoFor (c.id, noProject)), c.disabledWithout) << c.id;
        EXPECT_EQ (isDisabled (infoFor (c.id, withProject)), c.disabledWith) << c.id;
    }
}

TEST (ZudazevCommandTable, ViewCommandsTickTheCurrentViewAndKeepOtherBits)
{
    // View 4 belongs to none of 8303, 8304 and 8305, so they are disabled, and 8303 carries no
    // tick.
    const State luaEditor { 4, false };
    EXPECT_TRUE (isDisabled (infoFor (8303, luaEditor)));
    EXPECT_FALSE (isTicked (infoFor (8303, luaEditor)));
    EXPECT_TRUE (isDisabled (infoFor (8304, luaEditor)));
    EXPECT_TRUE (isDisabled (infoFor (8305, luaEditor)));
    EXPECT_TRUE (isDisabled (infoFor (8464, luaEditor)));

    EXPECT_TRUE (isTicked (infoFor (8303, { 0, false })));
    EXPECT_FALSE (isDisabled (infoFor (8464, { 0, false })));
    EXPECT_TRUE (isDisabled (infoFor (8464, { 1, false })));
    EXPECT_TRUE (isDisabled (infoFor (8464, { 2, true })));
    EXPECT_TRUE (isTicked (infoFor (8304, { 1, false })));
    EXPECT_TRUE (isTicked (infoFor (8305, { 2, true })));
    // The current view's command is ticked yet still enabled; the two bits are independent.
    EXPECT_FALSE (isDisabled (infoFor (8305, { 2, true })));

    // setInfo rewrites the flags word; the view rules then set only their own two bits.
    EXPECT_EQ (infoFor (8303, { 0, false }, juce::ApplicationCommandInfo::hiddenFromKeyEditor).flags,
               juce::ApplicationCommandInfo::isTicked);
}

TEST (ZudazevCommandTable, DescriptionsAndUnknownIds)
{
    const auto about = infoFor (8496, {});
    EXPECT_EQ (about.shortName, "About");
    EXPECT_EQ (about.categoryName, "Abort");
    EXPECT_TRUE (about.defaultKeypresses.isEmpty());

    const auto mirel = infoFor (8298, {});
    EXPECT_EQ (mirel.description, "Mirel Amp firmware recovery");
    EXPECT_EQ (infoFor (8290, {}).description, "Varnel USB Main board firmware recovery");

    // 8228 is the id the listing leaves out; looking it up yields no name and no flags, so it
    // reads as neither disabled nor ticked.
    const auto unknown = infoFor (8228, {}, 0);
    EXPECT_TRUE (unknown.shortName.isEmpty());
    EXPECT_EQ (unknown.flags, 0);
}
