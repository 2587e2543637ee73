/*
 * Checks PC, touch and mini panel devices from the creation of their first page through saving,
 * compiling and pushing. A test places devices in a project, maps them to units whose proxies
 * record commands, runs Compile and then calls XpushProjectToPhysicalDevice. Compile leaves its
 * result on the device (panelImageConfig or miniPanelConfig), and the push reads it from there, so
 * the calls must come in the order map, compile, push. A successful push clears that result on
 * touch and mini devices, while a PC device keeps its image list for later pushes.
 */
#include "model/devices/DeviceFixtures.h"
#include "model/devices/XPelorandPanelDevices.h"
#include "model/panels/XControlPanelContainer.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLiteral.h"

#include <juce_cryptography/juce_cryptography.h>

using namespace DeviceFixtures;

namespace XPelorandPanelDevicesTestHelpers
{
    // The round-trip test passes these IDs to placeDevice and again to writeAndReload, so a reload
    // must use the ID that was written as DEF_ID.
    constexpr QueltoObjectID pcID = 700100, touchID = 700104, miniID = 700110;
}

using namespace XPelorandPanelDevicesTestHelpers;

class XPelorandPanelDevicesTest : public RecordingUnitTest
{
protected:
    // Set in the constructor because googletest constructs the fixture before it calls SetUp and
    // the test body, so both find the flag in place.
    XPelorandPanelDevicesTest() { defaultChildExpected = true; }
};

TEST_F (XPelorandPanelDevicesTest, NewDevicesStartWithTheirPagesAndRoundTrip)
{
    auto project = make<XProjectContainer> (130001);
    // The ampersand and the quotation marks must be escaped in an XML attribute, so the round trip
    // below also covers the escaping of names.
    auto* pc = placeDevice<XPelorandPCDevice> (*project, pcID, "Desk & \"Co\"");
    auto* touch = placeDevice<XPelorandTouchDevice> (*project, touchID, "Lobby");
    auto* mini = placeDevice<XPelorandMiniDevice> (*project, miniID, "Wall");

    // The test adds no page itself: children[0] is there once the device has been placed. A page
    // of the wrong class turns into null here, and the assertion below stops the test before a
    // null is dereferenced.
    auto* pcPage = dynamic_cast<XControlPanelPCContainer*> (pc->children[0]);
    auto* touchPage = dynamic_cast<XControlPanelTouchContainer*> (touch->children[0]);
    auto* miniPage = dynamic_cast<XControlPanelMiniContainer*> (mini->children[0]);
    ASSERT_TRUE (pcPage != nullptr && touchPage != nullptr && miniPage != nullptr);
    EXPECT_EQ (pcPage->name, "Page 1");
    EXPECT_EQ (touchPage->name, "Page 1");
    EXPECT_EQ (touchPage->containerWidth, 800);
    EXPECT_EQ (touchPage->containerHeight, 430);
    EXPECT_EQ (miniPage->name, "Generic Wall Panel");
    EXPECT_EQ (miniPage->containerWidth, 400);
    EXPECT_EQ (pc->width, 250);
    EXPECT_EQ (pc->XgetDeviceVendor(), "Quelto");

    // Pairs each device with the ID, element tag and page tag expected in its XML, so that one
    // loop can put the three kinds through the same round trip.
    struct Case { XBaseDevice* device; QueltoObjectID id; const char* element; const char* child; };
    const Case cases[] = {
        { pc, pcID, "PELPANEL_PC_DEVICE", "PC_PANEL" },
        { touch, touchID, "PELPANEL_TOUCH_DEVICE", "TOUCH_PANEL" },
        { mini, miniID, "PELPANEL_MINI_DEVICE", "MINI_PANEL" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        auto& object = *dynamic_cast<XBaseObject*> (c.device);
        const auto text = elementText (object);
        // The text must begin with a line break, the tag and then DEF_ID as the first attribute.
        // For the PC device that is a new line with <PELPANEL_PC_DEVICE DEF_ID="700100".
        EXPECT_TRUE (text.startsWith ("\n<" + juce::String (c.element) + " DEF_ID=\"" + juce::String (c.id) + "\"")) << text;
        EXPECT_TRUE (text.contains ("\n<" + juce::String (c.child) + " DEF_ID=")) << text;

        // Read back, the device has its page again; a second save writes the same bytes.
        auto reloaded = writeAndReload<XVarnelBaseDevice> (object, c.id);
        ASSERT_NE (reloaded, nullptr);
        EXPECT_EQ (reloaded->children.size(), 1);
        const auto saved = elementText (*reloaded);
        // The second copy gets a file name of its own. What is compared is the save of the first
        // reload with the save of the second, which shows that loading and saving has settled and
        // adds or loses nothing on a further pass.
        auto again = writeAndReload<XVarnelBaseDevice> (*reloaded, c.id, "again.xml");
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (elementText (*again), saved);
    }

    // A page of another kind in the element is passed over without an error.
    auto element = parse (elementText (*pc).replace ("PC_PANEL", "TOUCH_PANEL"));
    // The replacement changes the page's tag and leaves the device's tag alone, since
    // PELPANEL_PC_DEVICE does not contain the text PC_PANEL. The element is therefore still a PC
    // device, now holding a touch page.
    auto other = make<XPelorandPCDevice> (pcID);
    EXPECT_TRUE (other->XloadXML (element.get()));
    EXPECT_TRUE (other->children.isEmpty());
}

TEST_F (XPelorandPanelDevicesTest, CompileAndPushOfAPCPanel)
{
    auto project = make<XProjectContainer> (130001);
    auto* pc = placeDevice<XPelorandPCDevice> (*project, pcID, "Desk");

    // Not mapped: a warning, no images; the push names the device.
    Compile unmapped;
    // Compiling an unmapped device counts as success, so it does not stop a larger compile. What
    // tells the caller is included being false together with the warning status.
    EXPECT_TRUE (unmapped.run (*pc));
    EXPECT_FALSE (unmapped.included);
    EXPECT_EQ (unmapped.status, QUELTO_RESULT_WARNING);
    EXPECT_EQ (pc->panelImageConfig, nullptr);
    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    EXPECT_FALSE (pc->XpushProjectToPhysicalDevice (units, false, false, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (12) + "Desk" + XLiteral::XgetLiteral (15) + "\n");

    // A push without a compile: the generic push finds no image list.
    auto* unit = addRecordingUnit<XPelorandPCPhysicalDevice, XPelorandPCDeviceProxy> (4100, "Desk Unit");
    // Mapping alone is not enough for a push: panelImageConfig is still null from the unmapped
    // compile, which leads to the other message, literal 68 instead of 12 and 15.
    ASSERT_TRUE (pc->XmapPhysicalDevice (4100));
    message.clear();
    EXPECT_FALSE (pc->XpushProjectToPhysicalDevice (units, false, false, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (68) + "Desk\n");

    Compile mapped;
    EXPECT_TRUE (mapped.run (*pc));
    EXPECT_TRUE (mapped.included && mapped.online);
    EXPECT_EQ (mapped.target, "Desk Unit");
    // Compile must set this value even when there is nothing to report, and 0 is what a mapped
    // panel gives.
    EXPECT_EQ ((int) mapped.modified, 0);
    ASSERT_NE (pc->panelImageConfig, nullptr);
    // An empty list differs from a null one. This panel has no pictures, yet the list object must
    // exist, because its absence is what makes a push fail.
    EXPECT_TRUE (pc->panelImageConfig->XgetImages().isEmpty());

    // The push sends the device's own XML; the scratch file is gone, the image list stays.
    pc->modified = true;
    message.clear();
    EXPECT_TRUE (pc->XpushProjectToPhysicalDevice (units, false, false, message)) << message;
    // Recorded commands are joined with a bar, so a text without one also proves that the push
    // sent a single command.
    EXPECT_EQ (recordOf (unit->XgetDeviceProxy()).commands.joinIntoString ("|"), "17 mode0 image image Desk");
    auto* sent = dynamic_cast<XPelorandPanelConfig*> (recordOf (unit->XgetDeviceProxy()).lastValues[0].getObject());
    ASSERT_NE (sent, nullptr);
    // The bytes are turned into text with an explicit size, so the buffer needs no terminating
    // zero.
    const auto sentText = juce::String::fromUTF8 ((const char*) sent->XgetConfig().getData(), (int) sent->XgetConfig().getSize());
    EXPECT_TRUE (sentText.startsWith ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>")) << sentText;
    EXPECT_TRUE (sentText.contains ("XML_TYPE=\"3\""));
    // Equal first and last positions rule out a second copy of the device element in the file.
    EXPECT_EQ (sentText.indexOf ("<PELPANEL_PC_DEVICE"), sentText.lastIndexOf ("<PELPANEL_PC_DEVICE"));
    // The hash must be taken over exactly the bytes that are sent, XML declaration included.
    EXPECT_EQ (sent->XgetHashText(), juce::MD5 (sent->XgetConfig()).toHexString());
    EXPECT_EQ (units.size(), 1);
    EXPECT_EQ (pc->panelConfig, nullptr);
    EXPECT_NE (pc->panelImageConfig, nullptr);
    // The flag was set to true just before the push, so false here shows that a successful push
    // resets it.
    EXPECT_FALSE (pc->modified);
    EXPECT_TRUE (dataFiles().isEmpty()) << dataFiles().joinIntoString (", ");

    // A second push without a compile still goes (once the first load has ended): the image
    // list is kept.
    recordOf (unit->XgetDeviceProxy()).endCommand (false);
    EXPECT_TRUE (pc->XpushProjectToPhysicalDevice (units, false, false, message));
    // The count covers both pushes: one command from the first and one from the second.
    EXPECT_EQ (recordOf (unit->XgetDeviceProxy()).commands.size(), 2);
}

TEST_F (XPelorandPanelDevicesTest, ATouchPanelCollectsItsPagesImagesAndDropsThemAtThePush)
{
    auto project = make<XProjectContainer> (130001);
    auto* touch = placeDevice<XPelorandTouchDevice> (*project, touchID, "Lobby");
    auto* first = dynamic_cast<XControlPanelContainer*> (touch->children[0]);
    first->backgroundImageName = "hall.png";
    // The length of 9 matches the letters of "png-bytes" and leaves out the terminating zero, as
    // does 4 for "more".
    first->backgroundImageData.append ("png-bytes", 9);
    // The device already has the page it was placed with, so this call adds a second one at index
    // 1, and the compile has two pictures to collect.
    ASSERT_TRUE (touch->XcreateDefaultChild());
    auto* second = dynamic_cast<XControlPanelContainer*> (touch->children[1]);
    second->backgroundImageName = "lobby.png";
    second->backgroundImageData.append ("more", 4);

    auto* unit = addRecordingUnit<XPelorandTouchPhysicalDevice, XPelorandTouchDeviceProxy> (4200);
    ASSERT_TRUE (touch->XmapPhysicalDevice (4200));

    Compile compile;
    EXPECT_TRUE (compile.run (*touch));
    ASSERT_NE (touch->panelImageConfig, nullptr);
    ASSERT_EQ (touch->panelImageConfig->XgetImages().size(), 2);
    // The compile must not write the unit's picture names into the pages, or the next save of the
    // project would lose the user's names.
    EXPECT_EQ (first->backgroundImageName, "hall.png");
    EXPECT_EQ (second->backgroundImageName, "lobby.png");

    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    EXPECT_TRUE (touch->XpushProjectToPhysicalDevice (units, false, false, message)) << message;
    EXPECT_EQ (recordOf (unit->XgetDeviceProxy()).commands.joinIntoString ("|"), "17 mode0 image image Lobby");

    // The unit's file names the pictures as its image list sends them; the pages keep theirs.
    auto* sent = dynamic_cast<XPelorandPanelConfig*> (recordOf (unit->XgetDeviceProxy()).lastValues[0].getObject());
    ASSERT_NE (sent, nullptr);
    const auto file = sent->XgetConfig().toString();
    // The names given to the unit count from 1, so two pages with pictures yield PanelImage_1.img
    // and PanelImage_2.img.
    EXPECT_TRUE (file.contains ("BG_IMAGE=\"PanelImage_1.img\"") && file.contains ("BG_IMAGE=\"PanelImage_2.img\"")) << file;
    EXPECT_FALSE (file.contains ("hall.png")) << file;
    EXPECT_EQ (first->backgroundImageName, "hall.png");
    EXPECT_EQ (touch->panelImageConfig, nullptr);

    // A second push without a compile finds nothing to send.
    EXPECT_FALSE (touch->XpushProjectToPhysicalDevice (units, false, false, message));
    // Only the end is compared because the message was not cleared after the first push.
    EXPECT_TRUE (message.endsWith (XLiteral::XgetLiteral (68) + "Lobby\n")) << message;
    EXPECT_TRUE (dataFiles().isEmpty()) << dataFiles().joinIntoString (", ");
}

TEST_F (XPelorandPanelDevicesTest, AMiniPanelCompilesItsTableAndSendsItsXMLAsTheSchematic)
{
    auto project = make<XProjectContainer> (130001);
    auto* mini = placeDevice<XPelorandMiniDevice> (*project, miniID, "Wall");
    auto* unit = addRecordingUnit<XPelorandMiniPhysicalDevice, XPelorandMiniDeviceProxy> (4300);

    // Mapped to a unit of another kind: compiled like an unmapped device.
    addRecordingUnit<XPelorandPCPhysicalDevice, XPelorandPCDeviceProxy> (4301);
    // Mapping accepts a PC unit for a mini device. The mismatch shows at the compile, which
    // succeeds but leaves the device out and builds no table.
    ASSERT_TRUE (mini->XmapPhysicalDevice (4301));
    Compile wrongKind;
    EXPECT_TRUE (wrongKind.run (*mini));
    EXPECT_FALSE (wrongKind.included);
    EXPECT_EQ (mini->miniPanelConfig, nullptr);

    // This replaces the mapping to unit 4301, so the same device now compiles for a unit of its
    // own kind.
    ASSERT_TRUE (mini->XmapPhysicalDevice (4300));
    Compile compile;
    EXPECT_TRUE (compile.run (*mini));
    ASSERT_NE (mini->miniPanelConfig, nullptr);
    // The generic panel's four keys and knob, unbound: a record of 0xFF each.
    EXPECT_EQ (mini->miniPanelConfig->writePosition, 5u * 64);
    EXPECT_EQ (mini->miniPanelConfig->buffer[0], 0xFF);

    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    EXPECT_TRUE (mini->XpushProjectToPhysicalDevice (units, false, false, message)) << message;
    EXPECT_EQ (recordOf (unit->XgetDeviceProxy()).commands.joinIntoString ("|"), "18 mode0 image image Wall 1");
    // The device's XML travels as the second recorded value, inside a schematic object, and not in
    // a panel config as with the PC and touch devices.
    auto* schematic = dynamic_cast<XDSPQueltoSchematic*> (recordOf (unit->XgetDeviceProxy()).lastValues[1].getObject());
    ASSERT_NE (schematic, nullptr);
    const juce::String xml ((const char*) schematic->XgetBuffer(), (size_t) schematic->XgetBufferSize());
    EXPECT_TRUE (xml.contains ("XML_TYPE=\"6\"")) << xml;
    EXPECT_TRUE (xml.contains ("<PELPANEL_MINI_DEVICE")) << xml;
    EXPECT_EQ (schematic->XgetPowerOnPreset(), 1000);
    // A successful push gives up both the compiled table and the schematic built from it, so
    // sending again needs a new compile.
    EXPECT_TRUE (mini->miniPanelConfig == nullptr && mini->panelSchematic == nullptr);

    // The images went with the first push.
    message.clear();
    EXPECT_FALSE (mini->XpushProjectToPhysicalDevice (units, false, false, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (68) + "Wall\n");
    EXPECT_TRUE (dataFiles().isEmpty()) << dataFiles().joinIntoString (", ");

    // A definition without a template gives no page.
    clearLog();
    // 700100 is the PC device's ID in this file, so the mini device here has a definition without
    // a mini page template. Creating the page must then return false, add nothing and log the
    // error once.
    auto bare = cardDevice<XPelorandMiniDevice> (700100);
    EXPECT_FALSE (bare->XcreateDefaultChild());
    EXPECT_TRUE (bare->children.isEmpty());
    EXPECT_EQ (countLog ("XPelorandMiniDevice::XcreateDefaultChild: Error creating child mini panel"), 1);
}
