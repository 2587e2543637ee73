#include "model/devices/VarnelFixtures.h"
#include "model/devices/XControlDeviceSupport.h"
#include "model/devices/XTundrikControlDevice.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "services/XLiteral.h"
#include "support/TestFileLimit.h"

#include <juce_cryptography/juce_cryptography.h>

#include <sys/stat.h>

using namespace VarnelFixtures;

namespace XVarnelControlDeviceTestData
{
    constexpr QueltoObjectID controllerID = 701012, roomControllerID = 701046;
    constexpr QueltoObjectID protocolID = 2000000; // the built-in generic protocol
}

using namespace XVarnelControlDeviceTestData;

class XVarnelControlDeviceTest : public VarnelDeviceTest
{
};

TEST_F (XVarnelControlDeviceTest, SettingsAndListsRoundTripEscaped)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XVarnelControlDevice> (*project, controllerID, "Front & \"Desk\"");
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->children.size(), 1);
    EXPECT_EQ (dynamic_cast<XControlPanelContainer*> (device->children[0])->name, "Page 1");
    EXPECT_TRUE (device->displayScreenMenu);
    EXPECT_EQ (device->accessTimeout, -1);

    device->password = "1&2<3\"4";
    device->loadPassword = "<load>";
    device->accessPassword = "a'b";
    device->accessTimeout = 30000;
    device->displayScreenMenu = false;
    device->installedDriverIDs = { 5, 7 };
    device->dspDeviceIDs = { 42, (juce::int64) 0x8000000000000001ull };
    device->dspDeviceHashes = { "ab&<cd", "" };

    const auto text = elementText (*device);
    EXPECT_TRUE (text.startsWith ("\n<VARNEL_CONTROL_DEVICE DEF_ID=\"701012\"")) << text;
    EXPECT_TRUE (text.contains (" PASSWORD=\"1&amp;2&lt;3&quot;4\"")) << text;
    EXPECT_TRUE (text.contains (" ACCESS_TIMEOUT=\"30000\"")) << text;
    EXPECT_FALSE (text.contains ("SCREEN_MENU")) << text;
    EXPECT_TRUE (text.contains (" INSTALLED_DRIVERS=\"5 7\" DSP_DEVICES=\"42 9223372036854775809\"")) << text;
    EXPECT_TRUE (text.contains (" DSP_HASH_0=\"ab&amp;&lt;cd\" DSP_HASH_1=\"\"")) << text;

    auto reloaded = writeAndReload<XVarnelControlDevice> (*device, controllerID);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (reloaded->password, device->password);
    EXPECT_EQ (reloaded->loadPassword, "<load>");
    EXPECT_EQ (reloaded->accessPassword, "a'b");
    EXPECT_EQ (reloaded->accessTimeout, 30000);
    EXPECT_FALSE (reloaded->displayScreenMenu);
    EXPECT_EQ (reloaded->installedDriverIDs, device->installedDriverIDs);
    EXPECT_EQ (reloaded->dspDeviceIDs, device->dspDeviceIDs);
    EXPECT_EQ (reloaded->dspDeviceHashes, device->dspDeviceHashes);
    ASSERT_EQ (reloaded->children.size(), 1);

    const auto saved = elementText (*reloaded);
    auto again = writeAndReload<XVarnelControlDevice> (*reloaded, controllerID, "again.xml");
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (elementText (*again), saved);

    // The default launchpad switch is the one value written at its default.
    auto fresh = make<XVarnelControlDevice> (controllerID);
    EXPECT_TRUE (elementText (*fresh).contains (" SCREEN_MENU=\"TRUE\""));
}

TEST_F (XVarnelControlDeviceTest, AttributeEdgeCases)
{
    struct Case { const char* attributes; juce::Array<juce::uint32> drivers; juce::Array<juce::int64> dsp; juce::StringArray hashes; int timeout; bool menu; };
    const Case cases[] = {
        { "INSTALLED_DRIVERS=\"5  7\"", { 5, 0, 7 }, {}, {}, -1, false },
        { "INSTALLED_DRIVERS=\" 5\t\" SCREEN_MENU=\"true\"", { 0, 5, 0 }, {}, {}, -1, false },
        { "INSTALLED_DRIVERS=\"x12 9y\" SCREEN_MENU=\"TRUE\"", { 0, 9 }, {}, {}, -1, true },
        { "DSP_DEVICES=\"3 4\" DSP_HASH_0=\"h0\" DSP_HASH_7=\"stray\"", {}, { 3, 4 }, { "h0", "" }, -1, false },
        { "DSP_HASH_0=\"alone\" ACCESS_TIMEOUT=\"abc\"", {}, {}, {}, 0, false },
        { "ACCESS_TIMEOUT=\"-250ms\"", {}, {}, {}, -250, false },
        { "DSP_DEVICES=\"18446744073709551615 9223372036854775808\"", {}, { -1, std::numeric_limits<juce::int64>::min() }, { "", "" }, -1, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto element = parse ("<VARNEL_CONTROL_DEVICE DEF_ID=\"701012\" " + juce::String (c.attributes) + "/>");
        auto device = make<XVarnelControlDevice> (controllerID);
        ASSERT_TRUE (device->XloadXML (element.get()));
        EXPECT_EQ (device->installedDriverIDs, c.drivers);
        EXPECT_EQ (device->dspDeviceIDs, c.dsp);
        EXPECT_EQ (device->dspDeviceHashes, c.hashes);
        EXPECT_EQ (device->accessTimeout, c.timeout);
        EXPECT_EQ (device->displayScreenMenu, c.menu);
    }

    // A driver named twice by a hand-edited file goes to the unit once.
    EXPECT_EQ (XControlDeviceSupport::XdriverListText ({ 7, 5, 7, 0 }), "7 5 0");
    EXPECT_EQ (XControlDeviceSupport::XdriverListText ({}), "");
}

TEST_F (XVarnelControlDeviceTest, PropertyRowsAndClone)
{
    auto device = make<XVarnelControlDevice> (controllerID);
    const struct { int id; juce::var value; } edits[] = {
        { 69, "12345678" }, { 173, "not digits" }, { 174, "" }, { 175, 1500 }, { 200, false },
    };

    for (auto& e : edits)
    {
        auto value = e.value;
        EXPECT_TRUE (device->XupdatePropertyAttributes (e.id, value)) << e.id;
    }

    EXPECT_EQ (device->password, "12345678");
    EXPECT_EQ (device->loadPassword, "not digits");
    EXPECT_EQ (device->accessTimeout, 1500);
    EXPECT_FALSE (device->displayScreenMenu);
    juce::var other (1);
    EXPECT_FALSE (device->XupdatePropertyAttributes (70, other));

    device->installedDriverIDs = { 3 };
    auto copy = make<XVarnelControlDevice> (controllerID);
    device->XobjectClone (copy.get(), true);
    EXPECT_EQ (copy->password, "12345678");
    EXPECT_EQ (copy->accessTimeout, 1500);
    EXPECT_FALSE (copy->displayScreenMenu);
    EXPECT_TRUE (copy->installedDriverIDs.isEmpty());
}

TEST_F (XVarnelControlDeviceTest, ARoomControllerHasItsLEDPanelAndPages)
{
    auto project = make<XProjectContainer> (130001);
    auto* room = placeDevice<XTundrikControlDevice> (*project, roomControllerID, "Room");
    ASSERT_NE (room, nullptr);
    ASSERT_EQ (room->children.size(), 2);
    auto* led = dynamic_cast<TavlinLEDPanelContainer*> (room->children[0]);
    auto* page = dynamic_cast<XVarnelControlPanelContainer*> (room->children[1]);
    ASSERT_TRUE (led != nullptr && page != nullptr);
    EXPECT_EQ (led->name, "LED Panel Config");
    EXPECT_EQ (page->name, "Page 1");
    EXPECT_EQ (led->pageWidth, page->containerWidth);
    EXPECT_EQ (led->pageHeight, page->containerHeight);

    // A second default child is one more page; the LED panel stays the one it was.
    room->XcreateDefaultChild();
    EXPECT_EQ (room->children.size(), 3);
    EXPECT_EQ (room->children[0], led);

    const auto text = elementText (*room);
    EXPECT_TRUE (text.startsWith ("\n<VARNEL_CONTROL_DEVICE DEF_ID=\"701046\"")) << text;
    EXPECT_TRUE (text.contains ("\n<TOUCH_LED_PANEL DEF_ID=\"130030\"")) << text;

    auto reloaded = writeAndReload<XTundrikControlDevice> (*room, roomControllerID);
    ASSERT_NE (reloaded, nullptr);
    ASSERT_EQ (reloaded->children.size(), 3);
    EXPECT_NE (dynamic_cast<TavlinLEDPanelContainer*> (reloaded->children[0]), nullptr);
    const auto saved = elementText (*reloaded);
    auto again = writeAndReload<XTundrikControlDevice> (*reloaded, roomControllerID, "again.xml");
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (elementText (*again), saved);

    // A plain controller takes no LED panel from a file; the room controller's editors skip it.
    auto plain = make<XVarnelControlDevice> (controllerID);
    auto element = parse (text);
    ASSERT_TRUE (plain->XloadXML (element.get()));
    EXPECT_EQ (plain->children.size(), 2);
    clearLog();
    EXPECT_EQ (room->XcreateObjectEditorForChild (nullptr, led), nullptr);
    EXPECT_EQ (countLog ("XVarnelControlDevice->XcreateObjectEditorForChild: Child not found!"), 1);

    // Without a template the new room controller has its page alone.
    auto bare = cardDevice<XTundrikControlDevice> (controllerID);
    bare->XcreateDefaultChild();
    ASSERT_EQ (bare->children.size(), 1);
    EXPECT_EQ (dynamic_cast<XControlPanelContainer*> (bare->children[0])->name, "Page 1");
}

TEST_F (XVarnelControlDeviceTest, CompileCollectsDriversAndPushSendsTheConfiguration)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XVarnelControlDevice> (*project, controllerID, "Desk");
    auto& page = *dynamic_cast<XControlPanelContainer*> (device->children[0]);
    auto* bound = addControl (page, 7, protocolID);
    addControl (page, 5, protocolID);
    addControl (page, 7);
    bound->targetComponent = 9;

    // Unmapped: a warning; the page is rebound all the same, the push refuses.
    Compile unmapped;
    unmapped.maps.deviceIDs.set (9, 1234);
    EXPECT_TRUE (unmapped.run (*device));
    EXPECT_FALSE (unmapped.included);
    EXPECT_FALSE (unmapped.online);
    EXPECT_EQ (unmapped.status, QUELTO_RESULT_WARNING);
    EXPECT_EQ ((int) unmapped.modified, 0);
    EXPECT_EQ (bound->boundDevice, 1234);
    EXPECT_EQ (device->installedDriverIDs, juce::Array<juce::uint32> ({ 7, 5 }));

    juce::Array<XPhysicalDevice*> units;
    juce::String message = "earlier line\n";
    EXPECT_FALSE (device->XpushProjectToPhysicalDevice (units, false, true, message));
    EXPECT_EQ (message, "earlier line\n" + XLiteral::XgetLiteral (12) + "Desk" + XLiteral::XgetLiteral (15) + "\n");
    EXPECT_TRUE (dataFiles().isEmpty());

    auto* unit = addRecordingUnit<XVarnelControlPhysicalDevice, XVarnelControlDeviceProxy> (5100, "Desk Unit");
    ASSERT_TRUE (device->XmapPhysicalDevice (5100));
    Compile mapped;
    EXPECT_TRUE (mapped.run (*device));
    EXPECT_TRUE (mapped.included && mapped.online);
    EXPECT_EQ (mapped.target, "Desk Unit");
    EXPECT_EQ (mapped.status, QUELTO_RESULT_OK);

    device->modified = true;
    message.clear();
    EXPECT_TRUE (device->XpushProjectToPhysicalDevice (units, false, true, message)) << message;
    auto& record = recordOf (unit->XgetDeviceProxy());
    EXPECT_EQ (record.commands.joinIntoString ("|"), "19 mode0 image Desk");
    auto* sent = dynamic_cast<XPelorandPanelConfig*> (record.lastValues[0].getObject());
    ASSERT_NE (sent, nullptr);
    EXPECT_EQ ((juce::int64) sent->deviceID, 5100);
    const auto sentText = sent->XgetConfig().toString();
    EXPECT_TRUE (sentText.contains ("XML_TYPE=\"3\"")) << sentText;
    EXPECT_EQ (sentText.indexOf ("<VARNEL_CONTROL_DEVICE"), sentText.lastIndexOf ("<VARNEL_CONTROL_DEVICE"));
    EXPECT_TRUE (sentText.contains (" INSTALLED_DRIVERS=\"7 5\"")) << sentText;
    EXPECT_EQ (sent->XgetHashText(), juce::MD5 (sent->XgetConfig()).toHexString());

    // The protocol both controls use is exported once; an independent parser reads it.
    const auto protocols = sent->XgetGenericProtocol().toString();
    EXPECT_EQ (protocols.indexOf ("GENERIC_TCP_TEXT"), protocols.lastIndexOf ("GENERIC_TCP_TEXT"));
    EXPECT_TRUE (protocols.contains ("GENERIC_TCP_TEXT")) << protocols;
    EXPECT_NE (juce::parseXML (protocols), nullptr);

    EXPECT_EQ (units, juce::Array<XPhysicalDevice*> ({ unit }));
    EXPECT_EQ (device->panelConfig, nullptr);
    EXPECT_FALSE (device->modified);
    EXPECT_TRUE (dataFiles().isEmpty()) << dataFiles().joinIntoString (", ");

    // A proxy that refuses: the unit does not enter the list of units pushed to.
    record.endCommand (false);   // the load before has ended: one load at a time on a unit
    record.accept = false;
    units.clear();
    message.clear();
    EXPECT_FALSE (device->XpushProjectToPhysicalDevice (units, false, true, message));
    EXPECT_TRUE (units.isEmpty());
    EXPECT_EQ (message, XLiteral::XgetLiteral (75) + "Desk\n");

    // A touch-panel unit also receives the driver list; pages without protocols send none.
    for (auto* control : page.children)
        dynamic_cast<BindingControl*> (control)->protocol = 0;

    auto* touch = addRecordingUnit<XTavlinPhysicalDevice, XTavlinDeviceProxy> (5200);
    ASSERT_TRUE (device->XmapPhysicalDevice (5200));
    EXPECT_TRUE (device->XpushProjectToPhysicalDevice (units, false, true, message)) << message;
    EXPECT_EQ (commandsOf (touch->XgetDeviceProxy()).joinIntoString ("|"), "19 mode0 image 7 5 Desk");
    auto* touchSent = dynamic_cast<XPelorandPanelConfig*> (recordOf (touch->XgetDeviceProxy()).lastValues[0].getObject());
    ASSERT_NE (touchSent, nullptr);
    EXPECT_TRUE (touchSent->XgetGenericProtocol().isEmpty());
}

TEST_F (XVarnelControlDeviceTest, APanelDesignCutShortByAFullDiskLeavesTheOldFile)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XVarnelControlDevice> (*project, controllerID, "Desk");
    const auto target = folder.child ("design.xml");
    EXPECT_IN_CHILD_PROCESS (120, TestFileLimit::expectCutSavesKeepTheFile (target, [&] { return device->XexportUniversalControlDesign (target); }));
}

TEST_F (XVarnelControlDeviceTest, DesignExportReplacesOnlyWithACompleteFile)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XVarnelControlDevice> (*project, controllerID, "Desk");
    auto target = folder.child ("design.xml");
    ASSERT_TRUE (target.replaceWithText ("old design"));

    ASSERT_TRUE (device->XexportUniversalControlDesign (target));
    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.contains ("XML_TYPE=\"3\"")) << text;

    // A design holds passwords: the user's only.
    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (text.indexOf ("<VARNEL_PANEL"), text.lastIndexOf ("<VARNEL_PANEL"));
    EXPECT_FALSE (text.contains ("<VARNEL_CONTROL_DEVICE"));
    int exitCode = -1;
    EXPECT_EQ ((runProgram ({ "xmllint", "--noout", target.getFullPathName() }, exitCode), exitCode), 0);

    // A folder that cannot be written and a device that takes no bytes leave the old target.
    auto locked = folder.child ("locked");
    ASSERT_TRUE (locked.createDirectory());
    auto lockedTarget = locked.getChildFile ("design.xml");
    ASSERT_TRUE (lockedTarget.replaceWithText ("old design"));
    ASSERT_TRUE (locked.setReadOnly (true));

    if (! locked.getChildFile ("probe").create().wasOk()) // not when the tests run as root
    {
        EXPECT_FALSE (device->XexportUniversalControlDesign (lockedTarget));
        EXPECT_EQ (lockedTarget.loadFileAsString(), "old design");
    }

    locked.setReadOnly (false);
    const juce::File full ("/dev/full");

    if (full.exists())
    {
        EXPECT_FALSE (device->XexportUniversalControlDesign (full));
        EXPECT_TRUE (full.exists());
    }
}
