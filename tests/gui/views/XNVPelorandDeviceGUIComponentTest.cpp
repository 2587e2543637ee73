/*
 * Tests the tiles of the Pelorand, Varnel, wall controller and Brimcastel units through their
 * menus, buttons and dialogs. A unit gets a definition that says what it supports, its flags and
 * ready state are set, and the tile made over it then reads them from the model. Message boxes are
 * replaced by a recorder that hands out queued answers, so a whole chain of questions runs without
 * a user. Commands land in the recording proxy and requests to the display in the requests
 * recorder. Answers must be queued before the action that asks, and definitions must outlive their
 * use by the proxies.
 */
#include "model/devices/DeviceFixtures.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/XAsyncUserSelectionDialog.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/views/XNVPelorandDeviceGUIComponent.h"
#include "gui/views/XNVVarnelDeviceGUIComponent.h"
#include "ids/XPelorandDeviceID.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XDeviceFirmwareInfo.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "support/TestGui.h"
#include "support/TestMenus.h"
#include "support/TestMessageBoxes.h"
#include "gui/views/TileFixtures.h"

using namespace DeviceFixtures;
using TileFixtures::setFlags;

namespace
{
    /** A Pelorand proxy reached over a WAN (a test switch). */
    class WanPelorandProxy : public XPelorandDeviceProxy
    {
    public:
        using XPelorandDeviceProxy::XPelorandDeviceProxy;
        // The base class's answer is replaced by a plain member, so a test can turn the WAN menu
        // item on after the proxy has been created.
        bool XisWanBasedDevice() override { return wan; }
        bool wan = false;
    };

    // One string per item: the ID and the text, with "(off)" added when the item is disabled, and
    // "-" for a separator. Comparing the whole list therefore checks order, grouping and enabling
    // at once.
    juce::StringArray itemsOf (juce::PopupMenu& menu)
    {
        return TestMenus::describe (menu);
    }
}

// Sets up and restores the global state that menus and firmware lists depend on: the edition, the
// advanced menu preference and the firmware list. The helpers build a unit with its definition and
// a tile that already shows its state.
class XNVPelorandDeviceGUIComponentTest : public RecordingUnitTest
{
protected:
    void SetUp() override
    {
        RecordingUnitTest::SetUp();
        XGUIConstant::XinitializeConstant();
        // Tests below count and search log lines, so the level is fixed before any tile writes
        // one.
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        savedAdvanced = XSystemSetting::C_Singleton.showAdvancedMenu;
        savedEdition = XOem::C_CurrentOEM;
        XOem::C_CurrentOEM = QUELTO_OEM_ZYB; // the catalogue lists only this edition's firmware
    }

    void TearDown() override
    {
        // Tiles go first, while their units, the GUI constants and the message box recorder still
        // exist.
        tiles.clear (true);

        // The definitions are locals of the test bodies and are gone by now, so the proxies must
        // drop their pointers before the base tears the units down. Proxies outside the Pelorand
        // class hierarchy are passed over by the cast.
        for (auto* proxy : recordingProxies)
            if (auto* pelorand = dynamic_cast<XPelorandDeviceProxy*> (proxy))
                pelorand->XsetDeviceDefinitionCache (nullptr);

        XSystemSetting::C_Singleton.showAdvancedMenu = savedAdvanced;
        XOem::C_CurrentOEM = savedEdition;
        XDeviceFirmwareInfo::XcleanupList();
        XGUIConstant::XreleaseConstant();
        RecordingUnitTest::TearDown();
    }

    /** A unit of the class with a recording proxy of the family that holds the definition. */
    template <typename UnitType = XPelorandPhysicalDevice, typename ProxyType = WanPelorandProxy>
    UnitType* unitWith (juce::uint64 id, XVarnelDeviceDefinition& definition, bool online = true)
    {
        // The ID is written in decimal, so unit 0x81 is called "Rack 129", the name that the
        // question texts below contain.
        auto* unit = addRecordingUnit<UnitType, ProxyType> (id, "Rack " + juce::String ((int) id));
        // The cast is used unchecked, so the proxy type must derive from XPelorandDeviceProxy, as
        // the Varnel proxies used here do.
        auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy());
        // The address of the caller's object is handed over, so the definition has to stay alive
        // for as long as the unit is used.
        proxy->XsetDeviceDefinitionCache (&definition);

        if (! online)
            proxy->XsetProxyOnlineStatus (false);

        // Cleared last, so that a command queued during set-up is not counted as a result of the
        // action under test.
        commandsOf (proxy).clear();
        return unit;
    }

    /** The unit's tile, placed at (40, 200) and showing the unit's state. */
    template <typename TileType = XNVPelorandDeviceGUIComponent>
    TileType* tileOf (XPhysicalDevice* unit)
    {
        auto* made = TileFixtures::makeTile<TileType> (unit, tiles, requests);

        // Null is passed on to the caller, whose assertion then reports the missing tile. The
        // position matters later: the request to open a unit carries it, as "open 40 200".
        if (made != nullptr)
        {
            made->setTopLeftPosition (40, 200);
            made->XobtainDataFromModel();
        }

        return made;
    }

    // A reference to the unit's live record, so assigning to a field through it changes what the
    // tile reads next.
    static XPelorandDeviceID& recordOfUnit (XPhysicalDevice* unit) { return identityOf<XPelorandDeviceID> (unit); }

    juce::OwnedArray<XNVDeviceGUIComponent> tiles;
    TileFixtures::TileRequests requests;
    // Records each box and answers it from the queue filled by answer(). A box with no queued
    // answer behaves as cancelled, which several tests use by queueing nothing.
    TestMessageBoxes boxes;
    bool savedAdvanced = false;
    decltype (XOem::C_CurrentOEM) savedEdition {};
};

TEST_F (XNVPelorandDeviceGUIComponentTest, TheMenuFollowsTheUnitsStateAndItsDefinition)
{
    // One unit state and the full menu expected for it. The define function starts from a default
    // definition, so a row names only the features it turns on.
    struct Case
    {
        const char* name;
        std::function<void (XVarnelDeviceDefinition&)> define;
        bool online;
        juce::String password, entered;
        juce::uint32 status, local;
        int ready;
        bool wan, advanced;
        juce::StringArray expected;
    };

    // Status 0x6 is muted (0x4) and flashing (0x2), so "Mute Device" and "Flash Front Panel" are
    // off and their opposites are usable. Local 0x2 means that the clock differs and brings item
    // 17. A password locks the unit until the entered one equals it, which swaps items 1 and 2.
    // Ready status 2 adds item 21, and a WAN unit gets item 22, disabled while it is online.
    const Case cases[] = {
        { "bare definition, online", [] (auto&) {}, true, {}, {}, 0, 0, 1, false, false, { "3 Device Setup...", "-" } },
        { "locked, online", [] (auto&) {}, true, "PW", "", 0, 0, 1, false, false,
          { "1 Login to Device", "2 Logout from Device (off)", "-", "3 Device Setup...", "-" } },
        { "logged in", [] (auto&) {}, true, "PW", "PW", 0, 0, 1, false, false,
          { "1 Login to Device (off)", "2 Logout from Device", "-", "3 Device Setup...", "-" } },
        { "mute and flash, muted and flashing", [] (auto& d) { d.MUTE = true; d.FLASH = true; }, true, {}, {}, 0x6, 0, 1, false, false,
          { "3 Device Setup...", "-", "8 Mute Device (off)", "9 UnMute Device", "-", "10 Flash Front Panel (off)", "11 Stop Front Panel Flashing", "-" } },
        { "clock differs, clear and upgrade", [] (auto& d) { d.CHECK_CLOCK = true; d.CLEAR_DATA = true; d.FWUPGRADE = true; d.FPFWUPGRADE = true; d.IOFWUPGRADE = true; },
          true, {}, {}, 0, 0x2, 1, false, false,
          { "3 Device Setup...", "-", "13 Clear All User Data", "17 Synchronize Device Clock", "-", "4 Firmware update", "7 Front Panel BIOS Upgrade",
            "5 I/O Card Update (All)", "6 I/O Card Update (Single)", "-" } },
        { "clock in step", [] (auto& d) { d.CHECK_CLOCK = true; }, true, {}, {}, 0, 0, 1, false, false, { "3 Device Setup...", "-" } },
        { "offline Pelorand image: USB recovery and removal", [] (auto& d) { d.FWUPGRADE = true; d.FWTYPE = 1; d.REMOTE_RST = true; }, false, {}, {}, 0, 0, 1, false, false,
          { "3 Device Setup...", "-", "4 Firmware update (off)", "16 USB Firmware Recovery", "-", "14 Reboot Device (off)", "-",
            "15 Remove Device From Darevivo" } },
        { "offline zip firmware: no USB recovery", [] (auto& d) { d.FWUPGRADE = true; d.FWTYPE = 2; }, false, {}, {}, 0, 0, 1, false, false,
          { "3 Device Setup...", "-", "4 Firmware update (off)", "-", "15 Remove Device From Darevivo" } },
        { "connection error and WAN", [] (auto&) {}, true, {}, {}, 0, 0, 2, true, false,
          { "3 Device Setup...", "-", "21 Re-synchronize device data", "-", "22 Re-connect to Wan device (off)", "-" } },
        { "recovery boot needs the preference", [] (auto& d) { d.RUDEZ_RECOVERY = true; }, true, {}, {}, 0, 0, 1, false, false, { "3 Device Setup...", "-" } },
    };

    juce::uint64 id = 0x40;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        XVarnelDeviceDefinition definition;
        c.define (definition);
        auto* unit = unitWith (++id, definition, c.online);
        // Passwords, WAN switch, ready status and flags are all in place before the tile is made,
        // because tileOf reads the model once at the end.
        recordOfUnit (unit).devicePassword = c.password;
        recordOfUnit (unit).localPassword = c.entered;
        dynamic_cast<WanPelorandProxy*> (unit->XgetDeviceProxy())->wan = c.wan;
        unit->XgetDeviceProxy()->XsetProxyReadyStatus (c.ready);
        setFlags (unit, c.status, c.local);
        // This is the application's global preference; TearDown puts the saved value back.
        XSystemSetting::C_Singleton.showAdvancedMenu = c.advanced;
        auto* tile = tileOf (unit);
        ASSERT_NE (tile, nullptr);

        juce::PopupMenu menu;
        EXPECT_TRUE (tile->XpreparePopup (&menu));
        EXPECT_EQ (itemsOf (menu), c.expected);
        // The tile is deleted inside the loop, before the definition of this pass goes out of
        // scope.
        tiles.removeObject (tile);
    }
}

TEST_F (XNVPelorandDeviceGUIComponentTest, MenuActionsAskFirstAndQueueTheirCommands)
{
    XVarnelDeviceDefinition definition;
    definition.MUTE = definition.FLASH = definition.CLEAR_DATA = definition.CHECK_CLOCK = definition.REMOTE_RST = true;

    // One menu item, the answers queued for its boxes and the commands expected from it. The
    // number of boxes must equal the number of answers, so an empty list also states that the item
    // asks nothing.
    struct Case
    {
        int item;
        juce::Array<int> answers;
        juce::StringArray commands;
        juce::String question;   // the first box's text, when one is asked
    };

    // A command is written as its number, "mode0" and, where it has one, its value: item 8 gives
    // "3 mode0 1" and item 9 "3 mode0 0". Answer 0 cancels and must leave the list empty. Item 17
    // queues two commands in this order, 25 and then 0, the second being the one that the reboot
    // item 14 sends. The second row for item 9 has no question because the row before it has
    // checked the text.
    const Case cases[] = {
        { 8, { 1 }, { "3 mode0 1" }, "Will mute device: Rack 129\nDo you want to proceed?" },
        { 9, { 0 }, {}, "Will unmute device: Rack 129\nDo you want to proceed?" },
        { 9, { 1 }, { "3 mode0 0" }, {} },
        { 10, {}, { "2 mode0 1" }, {} },
        { 11, {}, { "2 mode0 0" }, {} },
        { 13, { 1 }, { "16 mode0" }, "Will clear all user data for device: Rack 129\nDo you want to proceed?" },
        { 14, { 0 }, {}, "This will remotely reboot the device : Rack 129\nIt will not affect any user data or Ethernet settings.\n\nDo you want to proceed?" },
        { 14, { 1 }, { "0 mode0" }, {} },
        { 17, { 1 }, { "25 mode0", "0 mode0" }, "Detected Device Clock is different from computer system clock." },
    };

    auto* unit = unitWith<XPelorandDSPPhysicalDevice> (0x81, definition);
    // Local bit 0x2 marks the clock as different, the state that the question of item 17 speaks
    // of.
    setFlags (unit, 0, 0x2);
    auto* tile = tileOf<XNVPelorandDSPDeviceGUIComponent> (unit);
    ASSERT_NE (tile, nullptr);
    // A reference to the proxy's live list, so clearing it for each row also clears what the proxy
    // has recorded.
    auto& commands = commandsOf (unit->XgetDeviceProxy());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        commands.clear();
        boxes.requests.clear();

        for (auto answer : c.answers)
            boxes.answer (answer);

        tile->XperformPopupAction (c.item);
        EXPECT_EQ (commands, c.commands);
        // This has to stop the test on a mismatch, because the first box is read right after it
        // and there may be none.
        ASSERT_EQ (boxes.requests.size(), (size_t) c.answers.size());

        if (c.question.isNotEmpty())
        {
            // Only the beginning is compared, since the text may go on after it; the full message
            // is printed on failure.
            EXPECT_TRUE (boxes.requests.front().message.startsWith (c.question)) << boxes.requests.front().message;
        }
    }

    // Item 14 was pressed twice, once refused and once confirmed. Both are logged, so the line is
    // written whatever the answer is.
    EXPECT_EQ (countLog ("XNVPelorandDeviceGUIComponent->XperformPopupAction ID pressed : 14"), 2);

    // Re-synchronising marks the unit offline for the next discovery to bring it back.
    tile->XperformPopupAction (21);
    EXPECT_FALSE (unit->XgetDeviceProxy()->XgetProxyOnlineStatus());
}

TEST_F (XNVPelorandDeviceGUIComponentTest, LoginTakesTheUpperCasedPasswordAndSaysWhenItIsWrong)
{
    XVarnelDeviceDefinition definition;
    auto* unit = unitWith (0x91, definition);
    recordOfUnit (unit).devicePassword = "OPEN5";
    auto* tile = tileOf (unit);
    ASSERT_NE (tile, nullptr);
    // The password was set after the unit was created, and this brings the tooltip in line with
    // the locked state.
    tile->xupdateUIButtonState();
    EXPECT_EQ (tile->getTooltip(), "Device is Locked, please login to device before you can access it.");

    // A wrong password is refused with a warning; the entered text is never logged.
    boxes.answer (1, "wrong");
    tile->XperformPopupAction (1);
    // The prompt and the warning. No answer is queued for the second, which needs none.
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[0].title, "Change Password");
    EXPECT_TRUE (boxes.requests[0].password);
    EXPECT_EQ (boxes.requests[1].message, "Invalid Password. Please retry.");
    // The refused text stays in the record, in upper case. It does not unlock the unit because it
    // differs from "OPEN5".
    EXPECT_EQ (recordOfUnit (unit).localPassword, "WRONG");

    boxes.answer (1, "open5");
    tile->XperformPopupAction (1);
    // The list was not cleared, so three means one new box: the prompt alone, with no warning
    // after it. The typed "open5" matched as "OPEN5".
    EXPECT_EQ (boxes.requests.size(), 3u);
    EXPECT_EQ (tile->getTooltip(), "Successfully login to device already");

    // A cancelled logout keeps the login; a confirmed one ends it.
    tile->XperformPopupAction (2);
    // No answer was queued for the logout question, so it counted as cancelled.
    EXPECT_EQ (recordOfUnit (unit).localPassword, "OPEN5");
    boxes.answer (1);
    tile->XperformPopupAction (2);
    EXPECT_EQ (recordOfUnit (unit).localPassword, "");
    EXPECT_EQ (tile->getTooltip(), "Device is Locked, please login to device before you can access it.");

    const auto log = folder.child ("VarnelSystem.log").loadFileAsString();
    // The password was typed in lower case and kept in upper case, so the search ignores case to
    // catch either form.
    EXPECT_FALSE (log.containsIgnoreCase ("open5"));
    EXPECT_FALSE (log.containsIgnoreCase ("wrong"));
}

TEST_F (XNVPelorandDeviceGUIComponentTest, DeviceSetupAndADoubleClickOpenTheSetupDialogOfTheUnit)
{
    XVarnelDeviceDefinition definition;
    auto* unit = unitWith (0x92, definition);
    auto* tile = tileOf (unit);
    ASSERT_NE (tile, nullptr);

    tile->XperformPopupAction (3);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (boxes.requests[0].title, "Device Setup");
    // The dialog is a shared instance. The cast reaches its component base, so that the address
    // can be compared with the recorded content.
    EXPECT_EQ (boxes.requests[0].content, dynamic_cast<juce::Component*> (XDeviceSetupDialog::XgetInstance()));
    EXPECT_EQ (XDeviceSetupDialog::XgetInstance()->physicalDevice, unit);

    // A double click of the left button, as the framework hands it the buttons of its second press.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, tile, tile,
                                  juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false);
    tile->mouseDoubleClick (click);
    EXPECT_EQ (boxes.requests.size(), 2u);
    // The dialog still points to this unit and must be gone before the units are torn down.
    XBaseDialog::XdeleteAllDialogs();
}

TEST_F (XNVPelorandDeviceGUIComponentTest, FirmwareUpdateOffersTheCatalogueVersionsOrGoesStraightToAFile)
{
    // An empty file is enough to make version 2.1 count as downloaded. No file is made for 2.2,
    // which is why that one is marked below.
    folder.child ("FirmwareCache/rack-2.1.img").create();
    folder.child ("FirmwareVersion.xml").replaceWithText (R"xml(<?xml version="1.0"?>
<FIRMWARE_LIST FIRMWARE_FILE_VERSION="3">
  <FIRMWARE NAME="Rack" OEM="ZYB" BOOT_ID="0x0104">
    <VERSION FW_VERSION="2.2" FW_FILE="rack-2.2.img" FW_URL="https://h/r22"/>
    <VERSION FW_VERSION="2.1" FW_FILE="rack-2.1.img" FW_URL="https://h/r21"/>
  </FIRMWARE>
</FIRMWARE_LIST>)xml");
    XDeviceFirmwareInfo::XloadFirmwareListFromFile();

    XVarnelDeviceDefinition known, unknown, varnel;
    // Three tiles for three paths: known has the boot ID of the catalogue entry (0x0104), unknown
    // has one that is not listed, and varnel has firmware type 4, which this tile does not load.
    known.FWUPGRADE = unknown.FWUPGRADE = varnel.FWUPGRADE = true;
    known.FWTYPE = unknown.FWTYPE = 1;
    varnel.FWTYPE = 4;
    known.BOOT_ID = 0x104;
    unknown.BOOT_ID = 0x777;
    auto* knownTile = tileOf (unitWith (0xA1, known));
    auto* unknownTile = tileOf (unitWith (0xA2, unknown));
    auto* varnelTile = tileOf (unitWith (0xA3, varnel));
    ASSERT_NE (varnelTile, nullptr);
    auto* selection = XAsyncUserSelectionDialog::XgetInstance();

    // Cancel at the erase warning ends everything.
    knownTile->XperformPopupAction (4);
    // One box only: without a queued answer the warning is cancelled, and neither a selection nor
    // a file chooser follows.
    ASSERT_EQ (boxes.requests.size(), 1u);

    // A known boot ID: the versions, the one not downloaded marked; choosing it says so.
    boxes.requests.clear();
    // The first answer is for the erase warning, the second for the selection dialog.
    boxes.answer (1);
    boxes.answer (XAsyncUserSelectionDialog::C_confirmed);
    knownTile->XperformPopupAction (4);
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[1].title, "Firmware Version Selection");
    EXPECT_EQ (boxes.requests[1].resultType, 3);
    // Three entries for two versions: the versions start at index 1, in the order of the
    // catalogue.
    EXPECT_EQ (selection->optionBox.getNumItems(), 3);
    EXPECT_EQ (selection->optionBox.getItemText (1), "Version :2.2 (Not Loaded Yet!)");
    EXPECT_EQ (selection->optionBox.getItemText (2), "Version :2.1");
    // The dialog's result is delivered through the message queue, so the choice can still be set
    // here, after the action has returned. It must be set before the queue is pumped, or the tile
    // would read another index.
    selection->selectedIndex = 1;
    ASSERT_TRUE (pumpUntil ([&] { return boxes.requests.size() == 3; }));
    EXPECT_EQ (boxes.requests[2].message,
               "Firmware file not yet downloaded to this computer, Please use Device Firmware Manager in top menu bar to download the firmware file first.");
    EXPECT_EQ (commandsOf (knownTile->XgetPhysicalDevice()->XgetDeviceProxy()).size(), 0);

    // An unknown boot ID goes to the file chooser at once; a file that is no firmware is refused
    // with the unit's own reason and nothing is sent.
    const auto bogus = folder.child ("bogus.img");
    bogus.replaceWithText ("not firmware");
    boxes.requests.clear();
    boxes.answer (1);
    boxes.answer (1, bogus.getFullPathName());
    unknownTile->XperformPopupAction (4);
    // The erase warning, the file chooser and the refusal. There is no version selection in
    // between, since the catalogue has nothing for 0x777.
    ASSERT_EQ (boxes.requests.size(), 3u);
    EXPECT_EQ (boxes.requests[1].kind, XMessageBoxRequest::Kind::openFile);
    EXPECT_EQ (boxes.requests[1].pattern, "*.img");
    EXPECT_EQ (boxes.requests[2].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_TRUE (boxes.requests[2].message.isNotEmpty());
    // The folder of the chosen file is remembered even though the file itself was refused.
    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, folder.get());
    EXPECT_EQ (commandsOf (unknownTile->XgetPhysicalDevice()->XgetDeviceProxy()).size(), 0);

    // Varnel firmware is not this tile's to load.
    boxes.requests.clear();
    boxes.answer (1);
    varnelTile->XperformPopupAction (4);
    // The warning is asked before the type is looked at, so it still appears; after it the action
    // ends with the log line.
    EXPECT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (countLog ("XNVPelorandDeviceGUIComponent->XmodalDialogResultCallback Invalid firmware type. Skip operation"), 1);
    XBaseDialog::XdeleteAllDialogs();
}

TEST_F (XNVPelorandDeviceGUIComponentTest, ATileGoneWhileItsSelectionDialogIsOpenHearsNothing)
{
    XVarnelDeviceDefinition definition;
    definition.FWUPGRADE = true;
    definition.FWTYPE = 1;
    // Made offline, the state in which the menu offers the USB recovery.
    auto* unit = unitWith (0xB1, definition, false);
    auto* tile = tileOf (unit);
    ASSERT_NE (tile, nullptr);

    // The two warnings, no file chosen, then the serial ports: the dialog's result arrives
    // after the tile is gone.
    boxes.answer (1);
    boxes.answer (1);
    tile->XperformPopupAction (16);
    // Two warnings, the file chooser and the port selection. The chooser had no answer left, and
    // the action goes on to the ports all the same.
    ASSERT_EQ (boxes.requests.size(), 4u);
    EXPECT_EQ (boxes.requests[3].title, "Serial Port Selection");
    EXPECT_EQ (boxes.requests[3].resultType, 1);
    // The selection has been answered but its result is still in the queue, so the tile is deleted
    // at the critical moment.
    tiles.removeObject (tile);
    drainMessageQueue();
    // A deleted tile left in this list would be called when a dialog result is delivered.
    EXPECT_EQ (XModalDialog::C_callbackListener.size(), 0);
    XBaseDialog::XdeleteAllDialogs();
}

TEST_F (XNVPelorandDeviceGUIComponentTest, LocalFlagsShowTheClockAndFirmwareIconsAndGateTheConfigurationButton)
{
    XVarnelDeviceDefinition definition;
    definition.CHECK_CLOCK = true;
    auto* unit = unitWith<XPelorandDSPPhysicalDevice> (0xC1, definition);
    // Ready status 1 is one of the conditions for an enabled button, so in the table below the
    // local flags alone decide.
    unit->XgetDeviceProxy()->XsetProxyReadyStatus (1);
    auto* tile = tileOf<XNVPelorandDSPDeviceGUIComponent> (unit);
    ASSERT_NE (tile, nullptr);
    EXPECT_EQ (tile->openConfigurationButton.getBounds(), juce::Rectangle<int> (70, 130, 180, 20));

    auto shows = [tile] (juce::Component* child) { return child != nullptr && child->getParentComponent() == tile && child->isVisible(); };

    struct Case
    {
        juce::uint32 local;
        bool clockOK, clockError, outdated, incompatible;
        bool buttonEnabled;
        juce::String buttonTip;
    };

    // Clock icons come as a pair: one of them is shown in each row, the error with bit 0x2 and the
    // OK icon otherwise. Outdated firmware (0x4) only shows its icon, while incompatible firmware
    // (0x8) also disables the button and replaces its tooltip.
    const Case cases[] = {
        { 0x0, true, false, false, false, true, "Open device to control the DSP modules" },
        { 0x2, false, true, false, false, true, "Open device to control the DSP modules" },
        { 0x4, true, false, true, false, true, "Open device to control the DSP modules" },
        { 0x8, true, false, false, true, false, "Does not support this firmware version." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.local);
        setFlags (unit, 0, c.local);
        tile->XdeviceLocalStatusFlagChangedHandler (unit);
        tile->XsetSelectState (false);
        EXPECT_EQ (shows (tile->clockOKIcon.get()), c.clockOK);
        EXPECT_EQ (shows (tile->clockErrorIcon.get()), c.clockError);
        EXPECT_EQ (shows (tile->outdatedFirmwareIcon.get()), c.outdated);
        EXPECT_EQ (shows (tile->incompatibleFirmwareIcon.get()), c.incompatible);
        EXPECT_EQ (tile->openConfigurationButton.isEnabled(), c.buttonEnabled);
        EXPECT_EQ (tile->openConfigurationButton.getTooltip(), c.buttonTip);
    }

    // Not ready, then offline: the button says why.
    setFlags (unit, 0, 0);
    tile->XdeviceLocalStatusFlagChangedHandler (unit);
    // Both the proxy's state and the event are changed, as the tile would see them together when a
    // real unit changes.
    unit->XgetDeviceProxy()->XsetProxyReadyStatus (2);
    tile->XdeviceReadyStatusChangedHandler (unit, 2);
    EXPECT_EQ (tile->openConfigurationButton.getTooltip(), "Device not Ready.");
    unit->XgetDeviceProxy()->XsetProxyOnlineStatus (false);
    tile->XdeviceOnlineStatusChangedHandler (unit, false);
    // The ready status is still 2 at this point, so being offline takes precedence over not being
    // ready in the text.
    EXPECT_EQ (tile->openConfigurationButton.getTooltip(), "Device not Online.");
    EXPECT_FALSE (tile->openConfigurationButton.isEnabled());

    // Enabled, the button asks the display to open the unit's control panel at the tile.
    unit->XgetDeviceProxy()->XsetProxyOnlineStatus (true);
    // Online and ready are both restored before the one event below, which is enough to enable the
    // button again.
    unit->XgetDeviceProxy()->XsetProxyReadyStatus (1);
    tile->XdeviceOnlineStatusChangedHandler (unit, true);
    ASSERT_TRUE (tile->openConfigurationButton.isEnabled());
    tile->openConfigurationButton.triggerClick();
    // The click is posted, not run at once, so the request appears only after the queue has been
    // pumped.
    ASSERT_TRUE (pumpUntil ([&] { return requests.events.size() == 1; }));
    EXPECT_EQ (requests.events[0], "open 40 200");
}

TEST_F (XNVPelorandDeviceGUIComponentTest, TheMakersPanelUnitsGetTilesOfTheirOwnKind)
{
    XVarnelDeviceDefinition definition;
    // No tile type is asked for here, so the casts below show which class was chosen from the
    // unit's own class.
    auto* mini = tileOf (unitWith<XPelorandMiniPhysicalDevice> (0xD1, definition));
    auto* touch = tileOf (unitWith<XPelorandTouchPhysicalDevice> (0xD2, definition));
    auto* pc = tileOf (unitWith<XPelorandPCPhysicalDevice> (0xD3, definition));
    auto* site = tileOf (unitWith<XPelorandSMPhysicalDevice> (0xD4, definition));
    EXPECT_NE (dynamic_cast<XNVPelorandMiniDeviceGUIComponent*> (mini), nullptr);
    EXPECT_NE (dynamic_cast<XNVPelorandTouchDeviceGUIComponent*> (touch), nullptr);
    EXPECT_NE (dynamic_cast<XNVPelorandPCDeviceGUIComponent*> (pc), nullptr);
    EXPECT_NE (dynamic_cast<XNVPelorandSMDeviceGUIComponent*> (site), nullptr);
}

TEST_F (XNVPelorandDeviceGUIComponentTest, VarnelTilesOfferRecoveryAloneInRecoveryAndTheirOwnFirmwareKinds)
{
    // The catalogue holds one entry, boot ID 1. The definition below has 0x555, which is not in
    // it, so a lookup for the unit itself finds nothing.
    folder.child ("FirmwareVersion.xml").replaceWithText (R"xml(<?xml version="1.0"?>
<FIRMWARE_LIST FIRMWARE_FILE_VERSION="3">
  <FIRMWARE NAME="Cards" OEM="ZYB" BOOT_ID="1"><VERSION FW_VERSION="9.1" FW_FILE="cards-9.1.zip" FW_URL="https://h/c"/></FIRMWARE>
</FIRMWARE_LIST>)xml");
    XDeviceFirmwareInfo::XloadFirmwareListFromFile();

    XVarnelDeviceDefinition definition;
    definition.FWUPGRADE = definition.IOFWUPGRADE = definition.RUDEZ_RECOVERY = true;
    definition.FWTYPE = 4;
    definition.BOOT_ID = 0x555;
    // The recovery boot is hidden without this preference, whatever the definition says.
    XSystemSetting::C_Singleton.showAdvancedMenu = true;

    auto* dspUnit = unitWith<XVarnelDSPPhysicalDevice, XVarnelDeviceProxy> (0xE1, definition);
    auto* plateUnit = unitWith<XVarnelQVTIOPhysicalDevice, XVarnelDeviceProxy> (0xE2, definition);

    for (auto* unit : { static_cast<XPhysicalDevice*> (dspUnit), static_cast<XPhysicalDevice*> (plateUnit) })
    {
        // Both units are marked as capable and share one definition, so the difference between
        // their menus comes from the kind of unit alone.
        identityOf<XVarnelDeviceID> (unit).recoveryCapable = true;
        unit->XgetDeviceProxy()->XsetProxyReadyStatus (1);
    }

    auto* dsp = tileOf<XNVVarnelDSPDeviceGUIComponent> (dspUnit);
    auto* plate = tileOf<XNVVarnelQVTIODeviceGUIComponent> (plateUnit);
    ASSERT_NE (plate, nullptr);

    // The recovery boot is offered where it acts: on the plate, not on the DSP unit.
    juce::PopupMenu dspMenu, plateMenu;
    dsp->XpreparePopup (&dspMenu);
    plate->XpreparePopup (&plateMenu);
    const juce::StringArray common { "12 Export Device Design to File ...", "-", "3 Device Setup...", "-", "4 Firmware update", "5 I/O Card Update (All)",
                                     "6 I/O Card Update (Single)" };
    // Both menus begin alike. The DSP unit's ends with a separator, while the plate has item 23
    // between two of them.
    auto dspExpected = common, plateExpected = common;
    dspExpected.add ("-");
    plateExpected.addArray ({ "-", "23 Boot device into Recovery mode", "-" });
    EXPECT_EQ (itemsOf (dspMenu), dspExpected);
    EXPECT_EQ (itemsOf (plateMenu), plateExpected);

    // In recovery, one item, usable online only.
    setFlags (dspUnit, 0x800, 0);
    dspUnit->XgetDeviceProxy()->XsetProxyOnlineStatus (false);
    juce::PopupMenu recoveryMenu;
    dsp->XpreparePopup (&recoveryMenu);
    // Recovery replaces the whole menu: even the removal item of an offline unit is missing, and
    // the one item left is disabled.
    EXPECT_EQ (itemsOf (recoveryMenu), juce::StringArray { "18 Firmware Recovery (off)" });
    // Recovery flag and online state are put back, so the actions below run on a unit in its
    // normal state.
    setFlags (dspUnit, 0, 0);
    dspUnit->XgetDeviceProxy()->XsetProxyOnlineStatus (true);

    struct Case
    {
        int item;
        juce::Array<int> answers;
        juce::String dialogTitle;   // the selection dialog, when shown
        juce::String pattern;       // the file chooser's pattern, when it opens
    };

    // Item 4 needs an answer for its warning, items 6 and 7 ask nothing before the chooser, and
    // item 5 has a single answer, for the selection itself. The whole-unit and all-cards updates
    // look for zip files, the other two for xfw files.
    const Case cases[] = {
        { 4, { 1 }, {}, "*.zip" },                                     // no catalogue for the unit: straight to a file
        { 6, {}, {}, "*.xfw" },                                        // one card: never a selection
        { 7, {}, {}, "*.xfw" },
        { 5, { XAsyncUserSelectionDialog::C_confirmed }, "Firmware Version Selection", "*.zip" }, // every card: boot ID 1's versions
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        boxes.requests.clear();

        for (auto answer : c.answers)
            boxes.answer (answer);

        dsp->XperformPopupAction (c.item);

        if (c.dialogTitle.isNotEmpty())
        {
            ASSERT_FALSE (boxes.requests.empty());
            EXPECT_EQ (boxes.requests.back().title, c.dialogTitle);
            EXPECT_EQ (XAsyncUserSelectionDialog::XgetInstance()->optionBox.getItemText (1), "Version :9.1 (Not Loaded Yet!)");
            // Index 0 is the entry before the versions and leads to the file chooser; version 9.1
            // is at index 1. The index is set before pumping because the result is read only when
            // the queue delivers it.
            XAsyncUserSelectionDialog::XgetInstance()->selectedIndex = 0;
            ASSERT_TRUE (pumpUntil ([&] { return boxes.requests.back().kind == XMessageBoxRequest::Kind::openFile; }));
        }

        // Without a selection dialog the chooser has already been requested when the action
        // returns, so these rows need no pumping.
        ASSERT_FALSE (boxes.requests.empty());
        EXPECT_EQ (boxes.requests.back().kind, XMessageBoxRequest::Kind::openFile);
        EXPECT_EQ (boxes.requests.back().pattern, c.pattern);
    }

    // A tile that waits for a selection is taken off the list once the result has been handled, so
    // nothing is left after the table.
    EXPECT_EQ (XModalDialog::C_callbackListener.size(), 0);
    XBaseDialog::XdeleteAllDialogs();
}

TEST_F (XNVPelorandDeviceGUIComponentTest, APlateWhoseSettingsDifferOffersTheirReloadOnItsButton)
{
    XVarnelDeviceDefinition definition;
    auto* unit = unitWith<XVarnelQVTIOPhysicalDevice, XVarnelDeviceProxy> (0xE3, definition);
    unit->XgetDeviceProxy()->XsetProxyReadyStatus (1);
    auto* plate = tileOf<XNVVarnelQVTIODeviceGUIComponent> (unit);
    ASSERT_NE (plate, nullptr);

    // Local bit 0x80 reports that the settings differ. It changes the button's text, its tooltip
    // and what a click does.
    setFlags (unit, 0, 0x80);
    plate->XdeviceLocalStatusFlagChangedHandler (unit);
    EXPECT_EQ (plate->configurationButton.getButtonText(), "Reload Device Settings");
    EXPECT_EQ (plate->configurationButton.getTooltip(),
               "Detected that the device setting is different from this version of software, click to reload the latest setting to device.");

    // Asked first: Cancel sends nothing, Ok the reload.
    plate->configurationButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return boxes.requests.size() == 1; }));
    EXPECT_EQ (boxes.requests[0].message, "Are you sure you want to reload setting to device?");
    // No answer was queued, so the question was cancelled and the button can be pressed again.
    EXPECT_TRUE (commandsOf (unit->XgetDeviceProxy()).isEmpty());
    boxes.answer (1);
    plate->configurationButton.triggerClick();
    // Waits for the command rather than for the box, since the command is the last effect of a
    // confirmed click.
    ASSERT_TRUE (pumpUntil ([&] { return commandsOf (unit->XgetDeviceProxy()).size() == 1; }));
    EXPECT_EQ (commandsOf (unit->XgetDeviceProxy())[0], "16 mode0");

    // In step again, the button opens the plate's control view.
    setFlags (unit, 0, 0);
    plate->XdeviceLocalStatusFlagChangedHandler (unit);
    EXPECT_EQ (plate->configurationButton.getButtonText(), "Open Device Configuration");
    plate->configurationButton.triggerClick();
    // Exactly one request in total, so the two earlier clicks asked the display for nothing.
    // "simple" is the plate's own request, unlike the "open" with a position from the DSP tiles.
    ASSERT_TRUE (pumpUntil ([&] { return requests.events.size() == 1; }));
    EXPECT_EQ (requests.events[0], "simple");
}

TEST_F (XNVPelorandDeviceGUIComponentTest, ControlAndWallControllerTilesActOnTheirItemsOnly)
{
    XVarnelDeviceDefinition definition;
    definition.MUTE = definition.FLASH = definition.FWUPGRADE = definition.RUDEZ_RECOVERY = true;
    definition.FWTYPE = 0;
    XSystemSetting::C_Singleton.showAdvancedMenu = true;

    auto* controlUnit = unitWith<XVarnelControlPhysicalDevice, XPelorandDeviceProxy> (0xF1, definition);
    // The wall controller needs the Varnel proxy, whose record has the recoveryCapable field set
    // below.
    auto* wallUnit = unitWith<XZorumPhysicalDevice, XVarnelDeviceProxy> (0xF2, definition);
    identityOf<XVarnelDeviceID> (wallUnit).recoveryCapable = true;
    auto* control = tileOf<XNVVarnelControlDeviceGUIComponent> (controlUnit);
    auto* wall = tileOf<XNVZorumDeviceGUIComponent> (wallUnit);
    ASSERT_NE (wall, nullptr);

    // Mute has no action on these units and is not offered; the recovery boot only on the wall.
    juce::PopupMenu controlMenu, wallMenu;
    control->XpreparePopup (&controlMenu);
    wall->XpreparePopup (&wallMenu);
    // The definition has MUTE set, yet items 8 and 9 are missing: a tile can leave out what its
    // definition allows. Item 11 is off because the unit is not flashing.
    EXPECT_EQ (itemsOf (controlMenu), juce::StringArray ({ "3 Device Setup...", "-", "10 Flash Front Panel", "11 Stop Front Panel Flashing (off)", "-",
                                                           "4 Firmware update", "-" }));
    EXPECT_EQ (itemsOf (wallMenu), juce::StringArray ({ "3 Device Setup...", "-", "10 Flash Front Panel", "11 Stop Front Panel Flashing (off)", "-",
                                                        "4 Firmware update", "-", "23 Boot device into Recovery mode", "-" }));

    // Firmware type 0: after the warning only the log line; no chooser opens.
    boxes.answer (1);
    control->XperformPopupAction (4);
    EXPECT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (countLog ("XNVVarnelControlDeviceGUIComponent->XmodalDialogResultCallback FW Type NONE. Skip operation"), 1);

    control->XperformPopupAction (10);
    EXPECT_EQ (commandsOf (controlUnit->XgetDeviceProxy()), juce::StringArray { "2 mode0 1" });
    control->XperformPopupAction (8);
    // An item that the menu does not offer can still be passed in by ID. It is logged as invalid
    // and reaches no command.
    EXPECT_EQ (countLog ("Invalid Popup menu action ID=8"), 1);

    // A wall controller in recovery offers the recovery alone; a file that is not there is
    // only logged, under the recovery's own text.
    setFlags (wallUnit, 0x800, 0);
    juce::PopupMenu recoveryMenu;
    wall->XpreparePopup (&recoveryMenu);
    EXPECT_EQ (itemsOf (recoveryMenu), juce::StringArray { "18 Firmware Recovery" });
    boxes.requests.clear();
    boxes.answer (1);
    // The chooser returns a path whose file was not created, to reach the case where the file
    // cannot be found.
    boxes.answer (1, folder.child ("gone.xfw").getFullPathName());
    wall->XperformPopupAction (18);
    // The warning and the chooser, and no third box: the missing file is not shown to the user.
    // The log line names the file without its folder.
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("--- WARNING ---\n\nPerforming Firmware Recovery to device."));
    EXPECT_EQ (boxes.requests[1].pattern, "*.xfw");
    EXPECT_EQ (countLog ("XNVZorumDeviceGUIComponent::XperformPopupAction Cannot locate firmware recovery file: gone.xfw"), 1);
}

TEST_F (XNVPelorandDeviceGUIComponentTest, ABrimcastelTilesButtonOpensTheUnitOnlyWhileItIsOnlineAndReady)
{
    auto* unit = addRecordingUnit<XBrimcastelDSPPhysicalDevice, XBrimcastelDSPDeviceProxy> (0xF1, "Brim");
    auto* proxy = unit->XgetDeviceProxy();
    // Ready status 3 is the one that a tile labels "No Data", so the unit starts out online but
    // not usable.
    proxy->XsetProxyReadyStatus (3);
    auto* tile = tileOf<XNVBrimcastelDSPDeviceGUIComponent> (unit);
    ASSERT_NE (tile, nullptr);
    // A reference into the tile, valid only while the tile exists. The tile stays until TearDown.
    auto& button = tile->openConfigurationButton;
    EXPECT_EQ (button.getParentComponent(), tile);
    EXPECT_EQ (button.getButtonText(), "Open Device Configuration");
    // Making the tile and reading the model is not enough: until the first online or ready event
    // the button is disabled and gives no reason.
    EXPECT_FALSE (button.isEnabled());
    EXPECT_TRUE (button.getTooltip().isEmpty());

    // Online but holding no data yet: not ready; ready: enabled.
    tile->XdeviceOnlineStatusChangedHandler (unit, true);
    EXPECT_FALSE (button.isEnabled());
    EXPECT_EQ (button.getTooltip(), "Device not Ready.");
    // The proxy is updated before the event, so the tile finds the same status in both places.
    proxy->XsetProxyReadyStatus (1);
    tile->XdeviceReadyStatusChangedHandler (unit, 1);
    EXPECT_TRUE (button.isEnabled());
    EXPECT_EQ (button.getTooltip(), "Open device to control the DSP modules");

    // A click asks the display to open the unit at the tile's place.
    tile->buttonClicked (&button);
    // The handler was called directly, so the request is there at once and no pumping is needed.
    EXPECT_EQ (requests.events, juce::StringArray ({ "open 40 200" }));

    // 300 x 200: the button along the foot.
    tile->setSize (300, 200);
    // The button keeps 70 pixels free on each side, 300 - 2 * 70 = 160, and starts 30 above the
    // lower edge, 200 - 30 = 170.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (70, 170, 160, 20));

    // Offline: disabled, and the unit may be removed.
    proxy->XsetProxyOnlineStatus (false);
    tile->XdeviceOnlineStatusChangedHandler (unit, false);
    EXPECT_FALSE (button.isEnabled());
    EXPECT_EQ (button.getTooltip(), "Device not Online.");
    juce::PopupMenu menu;
    tile->XpreparePopup (&menu);
    // This menu has no "Device Setup..." item, unlike those of the Pelorand tiles; removal is all
    // it offers.
    EXPECT_EQ (itemsOf (menu), juce::StringArray ({ "15 Remove Device From Darevivo" }));

    // Over a unit of another kind the button is never shown and its click asks nothing.
    XVarnelDeviceDefinition definition;
    // Built directly instead of through tileOf, because the pairing of tile and unit is
    // deliberately wrong. It is declared after the definition and so is destroyed before it.
    XNVBrimcastelDSPDeviceGUIComponent other (unitWith (0xF2, definition));
    other.setSize (300, 200);
    other.XsetSelectState (true);
    EXPECT_EQ (other.openConfigurationButton.getParentComponent(), nullptr);
    EXPECT_TRUE (other.openConfigurationButton.getBounds().isEmpty());
    // Removes the "open 40 200" from above, so that an empty list proves that this tile's click
    // asked for nothing.
    requests.events.clear();
    other.XaddTileListener (&requests);
    other.buttonClicked (&other.openConfigurationButton);
    EXPECT_TRUE (requests.events.isEmpty());
}
