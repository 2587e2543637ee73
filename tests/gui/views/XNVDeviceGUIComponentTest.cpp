/*
 * Exercises device tiles by building units through the fixtures, laying a tile over each, and
 * feeding it status words, ready states, menu actions and clicks. Handlers are mostly called by
 * hand after the unit's record is changed, so each test controls exactly when a tile sees a new
 * state. What a tile asks of the display ends up in the shared requests recorder, and commands to
 * a unit end up in its recording proxy. Tiles must go before the GUI constants and the units they
 * listen to.
 */
#include "model/devices/DeviceFixtures.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "dialogs/setup/XIP232DeviceSetupDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "ids/XDeviceID.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XSystemSetting.h"
#include "support/TestGui.h"
#include "support/TestMenus.h"
#include "support/TestMessageBoxes.h"
#include "gui/views/TileFixtures.h"

using namespace DeviceFixtures;

using TileFixtures::setFlags;

class XNVDeviceGUIComponentTest : public RecordingUnitTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the GUI constants are created on top of it. TearDown
        // undoes both in the reverse order.
        RecordingUnitTest::SetUp();
        XGUIConstant::XinitializeConstant();
    }

    void TearDown() override
    {
        // A tile takes itself off its unit's listener list when it is deleted, so the units must
        // still exist here. That is why the tiles go first and the base tear-down comes last.
        tiles.clear (true);
        XGUIConstant::XreleaseConstant();
        RecordingUnitTest::TearDown();
    }

    // The returned pointer is borrowed. The tile belongs to the tiles array, so removing it there
    // deletes it and leaves the pointer unusable.
    XNVDeviceGUIComponent* tileOf (XPhysicalDevice* unit) { return TileFixtures::makeTile (unit, tiles, requests); }

    // A child counts as shown when it exists, has this very tile as its parent and has its own
    // visible flag set. isVisible reads only that flag, so the answer does not depend on the tile
    // being on a desktop window.
    static bool shows (XNVDeviceGUIComponent& tile, juce::Component* child)
    {
        return child != nullptr && child->getParentComponent() == &tile && child->isVisible();
    }

    // Members are destroyed in reverse order, so the recorder goes before this array. TearDown has
    // emptied the array by then, and no tile is left to report to a recorder that is gone.
    juce::OwnedArray<XNVDeviceGUIComponent> tiles;
    TileFixtures::TileRequests requests;
};

TEST_F (XNVDeviceGUIComponentTest, EachStatusBitShowsItsIconLabelOrOverlay)
{
    auto* unit = addUnit<XPhysicalDevice> (0x10, true);
    auto* tile = tileOf (unit);
    ASSERT_NE (tile, nullptr);
    // A word equal to the cached one is skipped. Starting from all ones lets a first word of 0
    // still differ and be applied.
    EXPECT_EQ (tile->cachedStatusFlags, 0xFFFFFFFFu);

    struct Case
    {
        juce::uint32 status;
        // A function rather than a pointer, so that the tile's member is read after the word has
        // been applied and not when the table is built. It is called again after clearing, to see
        // that the same object is still held.
        std::function<juce::Component*()> child;
        juce::String tooltipOrText;
    };

    // Rows with several bits show that faults sharing one icon join their texts, each ended by a
    // line break: 0x4000 | 0x20000 gives two lines on the warning icon. An empty text means that
    // the icon's tooltip is not compared.
    const Case cases[] = {
        { 0x1, [&] { return tile->busyImage.get(); }, "Device busy" },
        { 0x4, [&] { return tile->muteIcon.get(); }, "Device audio muted" },
        { 0x2, [&] { return tile->flashingOverlay.get(); }, "Flashing" },
        { 0x800, [&] { return tile->recoveryOverlay.get(); }, "FW Recovery" },
        { 0x1000, [&] { return tile->samplingRateLabel.get(); }, "Sampling Rate Error" },
        { 0x2000, [&] { return tile->failedUpgradeIcon.get(); }, "Last Firmware Upgrade to the device was not successful. Recommand to re-do the firmware upgrade procedue to the device." },
        { 0x4000 | 0x20000, [&] { return tile->ampWarningIcon.get(); }, "Amp DC voltage fault\nAmp under voltage fault\n" },
        { 0x8000 | 0x10000 | 0x80000, [&] { return tile->ampWarningIcon.get(); }, "Amp over current fault\nAmp over voltage fault\nAmp over temp warning\n" },
        { 0x400000, [&] { return tile->heatInfoIcon.get(); }, "Attention: Elevated temperature detected and low speed fan activated.\n" },
        { 0x800000, [&] { return tile->heatWarningIcon.get(); }, {} },
        { 0x8, [&] { return tile->heatErrorIcon.get(); }, {} },
        { 0x40000 | 0x100000, [&] { return tile->ampErrorIcon.get(); }, "Amp over temp fault. Shutdown!\nAmp fault shutdown\n" },
        { 0x20, [&] { return tile->loadingLabel.get(); }, "Loading ..." },
    };

    for (const auto& c : cases)
    {
        // Names the failing row by its word in hex, so the row 0x4000 | 0x20000 is traced as
        // 24000.
        SCOPED_TRACE (juce::String::toHexString ((int) c.status));
        tile->xupdateDeviceStatusFlag (c.status);
        auto* child = c.child();
        ASSERT_TRUE (shows (*tile, child));

        // Labels carry the expected string as their text and image icons carry it as their
        // tooltip. A child of neither type is checked for being shown and no more.
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (label->getText(), c.tooltipOrText);
        }
        else if (auto* icon = dynamic_cast<juce::ImageComponent*> (child); icon != nullptr && c.tooltipOrText.isNotEmpty())
        {
            EXPECT_EQ (icon->getTooltip(), c.tooltipOrText);
        }

        // Cleared, the child leaves the tile but is kept.
        tile->xupdateDeviceStatusFlag (0);
        EXPECT_FALSE (shows (*tile, child));
        EXPECT_EQ (c.child(), child);
    }

    // The overlays cover the tile and let clicks through; the icon row starts at x 8.
    tile->xupdateDeviceStatusFlag (0x2 | 0x4 | 0x2000);
    EXPECT_EQ (tile->flashingOverlay->getBounds(), tile->getLocalBounds());
    bool clicks = true, childClicks = true;
    tile->flashingOverlay->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_EQ (tile->muteIcon->getX(), 8);
    EXPECT_EQ (tile->failedUpgradeIcon->getX(), 8 + tile->muteIcon->getWidth());
    EXPECT_EQ (tile->muteIcon->getBottom(), 160 - 7);

    // A word equal to the last applied one changes nothing.
    tile->removeChildComponent (tile->muteIcon.get());
    // The mute icon has just been taken out by hand. If this repeated word were applied again the
    // icon would come back, so its absence proves that the word was skipped.
    tile->xupdateDeviceStatusFlag (0x2 | 0x4 | 0x2000);
    EXPECT_FALSE (shows (*tile, tile->muteIcon.get()));

    // The unit's words arrive through its status events; local bit 6 turns the label into the
    // load error, and loading is not shown over it.
    setFlags (unit, 0x20, 0x40);
    // The status word and the local word arrive through separate events, so both handlers run
    // after both words have changed.
    tile->XdeviceStatusFlagChangedHandler (unit);
    tile->XdeviceLocalStatusFlagChangedHandler (unit);
    EXPECT_EQ (tile->loadingLabel->getText(), "Config. Load Error");
    EXPECT_TRUE (shows (*tile, tile->loadingLabel.get()));
    setFlags (unit, 0x20, 0x0);
    // Status bit 0x20 is still set here and only the local word has changed. The label goes away
    // with the load error, and the local event does not bring "Loading ..." back.
    tile->XdeviceLocalStatusFlagChangedHandler (unit);
    EXPECT_FALSE (shows (*tile, tile->loadingLabel.get()));

    // Local bit 0 shows the progress with the record's text.
    {
        auto* proxy = unit->XgetDeviceProxy();
        // The record is written under the proxy's state lock. The enclosing block releases it
        // before the handler below reads the new values.
        const juce::ScopedLock lock (proxy->XgetStateLock());
        proxy->XgetDeviceIDObject()->localProgressText = "Step 2 of 3";
        proxy->XgetDeviceIDObject()->localProgressFraction = 0.5;
        proxy->XgetDeviceIDObject()->localStatusFlags = 0x1;
    }
    tile->XdeviceLocalStatusFlagChangedHandler (unit);
    ASSERT_TRUE (shows (*tile, tile->progressBar.get()));
    EXPECT_EQ (tile->progressValue, 0.5);
    EXPECT_EQ (tile->progressBar->getBounds(), juce::Rectangle<int> (37, 2, 280, 15));
}

TEST_F (XNVDeviceGUIComponentTest, ReadyStatusTellsATcpErrorFromAnAddressInAnotherSubnet)
{
    auto* unit = addUnit<XPhysicalDevice> (0x11, true);
    {
        auto* record = unit->XgetDeviceProxy()->XgetDeviceIDObject();
        const unsigned char ip[4] = { 192, 168, 1, 20 }, mask[4] = { 255, 255, 255, 0 };
        std::memcpy (record->deviceIP, ip, 4);
        std::memcpy (record->deviceSubnetMask, mask, 4);
    }

    auto* tile = tileOf (unit);
    ASSERT_NE (tile, nullptr);
    // A reference into the application-wide settings, so assigning to it changes what the tile
    // reads. The saved copy is put back at the end of the test.
    auto& interfaces = XSystemSetting::C_Singleton.localInterfaces;
    const auto saved = interfaces;

    struct Case
    {
        QueltoDeviceReadyStatus status;
        juce::StringArray interfaces;
        juce::String text;   // empty: hidden
    };

    const Case cases[] = {
        { 3, {}, "No Data" },
        { 2, { "10.0.0.5", "192.168.1.7" }, "TCP Error" },
        { 2, { "10.0.0.5", "192.168.2.7" }, "IP Issue" },
        { 2, {}, "IP Issue" },
        { 1, {}, {} },
        { 0, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.interfaces.joinIntoString (","));
        interfaces = c.interfaces;
        tile->XdeviceReadyStatusChangedHandler (unit, c.status);
        // The label is kept when it is hidden, so it must exist for the rows with an empty text
        // too.
        ASSERT_NE (tile->readyStatusLabel, nullptr);
        EXPECT_EQ (shows (*tile, tile->readyStatusLabel.get()), c.text.isNotEmpty());

        if (c.text.isNotEmpty())
        {
            EXPECT_EQ (tile->readyStatusLabel->getText(), c.text);
            EXPECT_EQ (tile->readyStatusLabel->getBounds(), juce::Rectangle<int> (6, 19, 61, 13));
        }
    }

    interfaces = saved;
}

TEST_F (XNVDeviceGUIComponentTest, OfflineUnitsOfferTheirRemovalAndOthersNothing)
{
    auto* online = tileOf (addUnit<XPhysicalDevice> (0x12, true));
    auto* offline = tileOf (addUnit<XPhysicalDevice> (0x13, false));
    ASSERT_NE (online, nullptr);
    ASSERT_NE (offline, nullptr);

    juce::PopupMenu onlineMenu, offlineMenu;
    // Preparing returns true for the online tile as well, although its menu stays empty; the
    // result does not tell whether there are items.
    EXPECT_TRUE (online->XpreparePopup (&onlineMenu));
    EXPECT_TRUE (offline->XpreparePopup (&offlineMenu));
    EXPECT_EQ (onlineMenu.getNumItems(), 0);

    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator i (offlineMenu); i.next();)
        if (! i.getItem().isSeparator)
            items.add (juce::String (i.getItem().itemID) + " " + i.getItem().text);

    EXPECT_EQ (items, juce::StringArray { "15 Remove Device From Darevivo" });

    offline->XperformPopupAction (15);
    EXPECT_EQ (requests.events, juce::StringArray { "delete" });
    // An unknown ID is not an error for the caller: it leaves a line in the log and the call
    // returns.
    offline->XperformPopupAction (99);
    EXPECT_EQ (countLog ("XGUIComponent->XperformPopupAction : Invalid Popup menu action ID=99"), 1);
}

TEST_F (XNVDeviceGUIComponentTest, IdentifyFlashesOneUnitAndStopsTheOneFlashing)
{
    // The proxies are given the address of this local object, so the cache is set back to null
    // before the test returns.
    XVarnelDeviceDefinition flashing;
    flashing.FLASH = true;
    auto* a = addRecordingUnit<XPelorandPhysicalDevice, XPelorandDeviceProxy> (0x21);
    auto* b = addRecordingUnit<XPelorandPhysicalDevice, XPelorandDeviceProxy> (0x22);

    for (auto* unit : { a, b })
        dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy())->XsetDeviceDefinitionCache (&flashing);

    // Status bit 0x2 marks B as flashing before its tile exists; reading the model below is what
    // brings the flag to the tile.
    setFlags (b, 0x2, 0);
    auto* tileA = tileOf (a);
    auto* tileB = tileOf (b);
    ASSERT_NE (tileA, nullptr);
    tileA->XobtainDataFromModel();
    tileB->XobtainDataFromModel();

    // The flashing unit has no Identify button; the other one has.
    EXPECT_TRUE (shows (*tileA, &tileA->identifyButton));
    EXPECT_FALSE (shows (*tileB, &tileB->identifyButton));
    EXPECT_TRUE (shows (*tileB, tileB->flashingOverlay.get()));
    EXPECT_EQ (tileA->identifyButton.getBounds(), juce::Rectangle<int> (270, 130, 40, 20));

    tileA->identifyButton.triggerClick();
    // triggerClick posts the click to the message queue instead of running it, so the queue is
    // pumped until the request arrives.
    ASSERT_TRUE (pumpUntil ([&] { return requests.located != nullptr; }));
    EXPECT_EQ (requests.located, static_cast<XBaseObject*> (a));

    // The display tells every online tile the device: A starts, B stops.
    for (auto* tile : { tileA, tileB })
        tile->XsetDeviceFlashingState (requests.located);

    // Each tile compares the given device with its own unit. A is the one asked for and is not
    // flashing, so it sends the value 1; B is another unit and is flashing, so it sends 0.
    EXPECT_EQ (recordOf (a->XgetDeviceProxy()).commands, juce::StringArray { "2 mode0 1" });
    EXPECT_EQ (recordOf (b->XgetDeviceProxy()).commands, juce::StringArray { "2 mode0 0" });

    // Asked again while A reports flashing, nothing more is sent.
    setFlags (a, 0x2, 0);
    tileA->XdeviceStatusFlagChangedHandler (a);
    EXPECT_FALSE (shows (*tileA, &tileA->identifyButton));
    tileA->XsetDeviceFlashingState (a);
    // The count stays at the one command from before. Without the check of the reported flag, each
    // repeated request would queue another start.
    EXPECT_EQ (recordOf (a->XgetDeviceProxy()).commands.size(), 1);

    for (auto* unit : { a, b })
        dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy())->XsetDeviceDefinitionCache (nullptr);
}

TEST_F (XNVDeviceGUIComponentTest, TheTileIsDrawnWithItsBadgeOnTheTileColour)
{
    auto* onlineTile = tileOf (addUnit<XPhysicalDevice> (0x31, true));
    auto* offlineTile = tileOf (addUnit<XPhysicalDevice> (0x32, false));
    ASSERT_NE (onlineTile, nullptr);

    // The snapshot paints the tile into an image without a window, so single pixels can be
    // compared exactly.
    const auto online = onlineTile->createComponentSnapshot (onlineTile->getLocalBounds());
    const auto offline = offlineTile->createComponentSnapshot (offlineTile->getLocalBounds());
    // Inside the badge, right of its text.
    EXPECT_EQ (online.getPixelAt (33, 9), juce::Colour (0xFF008000u));
    EXPECT_EQ (offline.getPixelAt (33, 9), juce::Colour (0xFFFF0000u));
    EXPECT_EQ (online.getPixelAt (160, 150), juce::Colour (0xFF57578Eu));

    // The tile leaves its unit's status list when it goes.
    auto* unit = onlineTile->XgetPhysicalDevice();
    EXPECT_TRUE (unit->statusListeners.contains (onlineTile));
    tiles.removeObject (onlineTile);
    // The unit outlives the tile, so a tile left in this list would be called after its deletion
    // at the unit's next status event.
    EXPECT_EQ (unit->statusListeners.size(), 0);
}

TEST_F (XNVDeviceGUIComponentTest, DanteAndIP232TilesOpenTheirSetupDialogFromTheMenuAndADoubleClick)
{
    TestMessageBoxes boxes;

    struct Case
    {
        const char* name;
        bool dante, online;
    };

    const Case cases[] = { { "Dante online", true, true }, { "Dante offline", true, false },
                           { "IP232 online", false, true }, { "IP232 offline", false, false } };
    juce::uint64 id = 0x700;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both branches are cast to the common base because the conditional needs one type. The ID
        // is raised first, so the units get 0x701 to 0x704 and none is repeated.
        XPhysicalDevice* unit = c.dante ? static_cast<XPhysicalDevice*> (addUnit<XDantePhysicalDevice> (++id, c.online))
                                        : static_cast<XPhysicalDevice*> (addUnit<XIP232PhysicalDevice> (++id, c.online));
        auto* tile = tileOf (unit);
        ASSERT_NE (tile, nullptr);
        // The two tests must differ, which means that the tile is of exactly one of the two kinds.
        EXPECT_NE (dynamic_cast<XNVDanteDeviceGUIComponent*> (tile) != nullptr, dynamic_cast<XNVIP232DeviceGUIComponent*> (tile) != nullptr);

        juce::PopupMenu menu;
        EXPECT_TRUE (tile->XpreparePopup (&menu));
        juce::StringArray expected { "3 Device Setup...", "-" };

        if (! c.online)
            expected.add ("15 Remove Device From Darevivo"); // after the one separator

        EXPECT_EQ (TestMenus::describe (menu), expected);

        // The item, then a double click, each show the kind's dialog bound to the unit; a double
        // click of the right button (two quick menus) shows nothing. The framework hands a
        // double click the buttons of its second press.
        boxes.requests.clear();
        tile->XperformPopupAction (3);
        const auto doubleClick = [tile] (juce::ModifierKeys::Flags button)
        {
            tile->mouseDoubleClick ({ juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys (button), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      tile, tile, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false });
        };
        doubleClick (juce::ModifierKeys::rightButtonModifier);
        // The count is still the one from the menu item, so the right button added nothing; the
        // left one below raises it to two.
        ASSERT_EQ (boxes.requests.size(), 1u);
        doubleClick (juce::ModifierKeys::leftButtonModifier);
        ASSERT_EQ (boxes.requests.size(), 2u);

        for (const auto& request : boxes.requests)
        {
            EXPECT_EQ (request.kind, XMessageBoxRequest::Kind::dialog);
            EXPECT_EQ (request.resultType, 0);

            if (c.dante)
            {
                EXPECT_EQ (request.title, "Dante Device Setup");
                EXPECT_EQ (request.content, dynamic_cast<juce::Component*> (XDanteDeviceSetupDialog::XgetInstance()));
            }
            else
            {
                EXPECT_EQ (request.title, "Device Setup");
                EXPECT_EQ (request.content, dynamic_cast<juce::Component*> (XIP232DeviceSetupDialog::XgetInstance()));
            }
        }

        if (c.dante)
        {
            // The two dialogs hold their unit differently: the Dante one through a working device
            // mapped to the unit, the IP232 one directly.
            auto* bound = XDanteDeviceSetupDialog::XgetInstance()->XgetWorkingDevice();
            ASSERT_NE (bound, nullptr);
            EXPECT_EQ (bound->mappedUnit, unit);
        }
        else
        {
            EXPECT_EQ (XIP232DeviceSetupDialog::XgetInstance()->physicalDevice, unit);
        }

        // Other items reach the base: 15 asks the display to drop the tile.
        requests.events.clear();
        tile->XperformPopupAction (15);
        EXPECT_EQ (requests.events, juce::StringArray ({ "delete" }));
        // The dialogs are shared instances still bound to this row's unit. Deleting them makes the
        // next row start with fresh ones.
        XBaseDialog::XdeleteAllDialogs();
    }
}
