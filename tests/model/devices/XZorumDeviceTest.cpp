/*
 * Drives the wall controller devices through the life of a project: placing or loading a device,
 * editing its properties, saving and reloading it, cloning it, compiling it and pushing it to a
 * unit. Devices are judged by their fields, their saved XML text, the log, the recorded message
 * boxes and the commands a recording proxy received. The push checks need a mapping and a
 * successful compile first, so in those tests the order of the steps matters.
 */
#include "model/devices/VarnelFixtures.h"
#include "model/devices/XZorumDevice.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLiteral.h"

using namespace VarnelFixtures;

namespace XZorumDeviceTestData
{
    // These IDs appear again as literal DEF_ID values in the XML the tests parse and expect, so
    // both places have to change together.
    constexpr QueltoObjectID zorumID = 701021, dorveID = 701026;

    /** A bitmap of the display's size with a pattern of its own. */
    inline juce::MemoryBlock patternBitmap()
    {
        juce::MemoryBlock bitmap (XZorumDevice::C_logoBitmapSize);

        // The cast keeps the low byte: index 0 gives 3, index 1 gives 10, and index 37 gives 262,
        // stored as 6. As 7 is odd, the values repeat only after 256 bytes, so a shifted or
        // shortened copy does not compare equal.
        for (size_t i = 0; i < bitmap.getSize(); ++i)
            bitmap[i] = (char) (i * 7 + 3);

        return bitmap;
    }
}

using namespace XZorumDeviceTestData;

class XZorumDeviceTest : public VarnelDeviceTest
{
};

TEST_F (XZorumDeviceTest, ANewWallControllerHasItsPanelAndInitialLogoAndRoundTrips)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XZorumDevice> (*project, zorumID, "Hall <1>");
    ASSERT_NE (device, nullptr);
    // An assertion, not an expectation, because the next line indexes the first child.
    ASSERT_EQ (device->children.size(), 1);
    EXPECT_NE (dynamic_cast<ZorumPanelContainer*> (device->children[0]), nullptr);
    EXPECT_EQ (device->logoName, "defaultLogo.png");
    EXPECT_EQ (device->logoBitmap.getSize(), XZorumDevice::C_logoBitmapSize);
    EXPECT_EQ (device->containerWidth, 200);
    EXPECT_EQ (device->containerHeight, 800);

    // Passwords are kept as the file had them, whatever they hold.
    device->password = "12&\"<";
    device->controlPassword = "4321";
    // Set by hand to show two different rules below: the driver list survives a save and reload,
    // but a clone starts with an empty one.
    device->installedDriverIDs = { 9 };
    // A copy taken now, because the device's own logo is replaced before the clone check.
    const auto initialLogo = device->logoBitmap;

    const auto text = elementText (*device);
    EXPECT_TRUE (text.startsWith ("\n<ZORUM_DEVICE DEF_ID=\"701021\"")) << text;
    // The logo data opens with its byte count and a dot, as JUCE's base-64 text of a memory block
    // does, so 1568 is the bitmap size.
    EXPECT_TRUE (text.contains (" PASSWORD=\"12&amp;&quot;&lt;\" CTRL_PASSWORD=\"4321\" LOGO=\"defaultLogo.png\" LOGO_DATA=\"1568.")) << text;
    EXPECT_TRUE (text.contains ("\n<ZORUM_PANEL DEF_ID=\"130023\"")) << text;

    auto reloaded = writeAndReload<XZorumDevice> (*device, zorumID);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (reloaded->password, "12&\"<");
    EXPECT_EQ (reloaded->controlPassword, "4321");
    EXPECT_EQ (reloaded->logoBitmap, initialLogo);
    EXPECT_EQ (reloaded->installedDriverIDs, juce::Array<juce::uint32> ({ 9 }));
    ASSERT_EQ (reloaded->children.size(), 1);
    const auto saved = elementText (*reloaded);
    auto again = writeAndReload<XZorumDevice> (*reloaded, zorumID, "again.xml");
    ASSERT_NE (again, nullptr);
    // Saving what was loaded has to give the same text again, so repeated load and save cycles do
    // not make the file drift.
    EXPECT_EQ (elementText (*again), saved);

    // A clone takes the settings and its own copy of the logo.
    device->logoBitmap = patternBitmap();
    auto copy = make<XZorumDevice> (zorumID);
    device->XobjectClone (copy.get(), true);
    EXPECT_EQ (copy->password, device->password);
    EXPECT_EQ (copy->logoBitmap, patternBitmap());
    EXPECT_TRUE (copy->installedDriverIDs.isEmpty());
}

TEST_F (XZorumDeviceTest, LogoDataIsTakenOnlyWhenItIsAWholeBitmap)
{
    const auto pattern = patternBitmap();
    const auto validText = pattern.toBase64Encoding();
    ASSERT_TRUE (validText.startsWith ("1568."));

    // The framework's own base-64 round trip is what the file carries.
    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (validText));
    ASSERT_EQ (decoded, pattern);

    // Encodes correctly but holds 10 bytes instead of 1568, so it separates a wrong size from text
    // that cannot be decoded.
    juce::MemoryBlock small (10);
    small.fillWith (0x55);

    // Only the first case is taken. The others include a huge, a small, a negative and a missing
    // byte count, and a foreign character: index 10 lies past the five characters of "1568.", so
    // the asterisk lands in the encoded data.
    struct Case { juce::String value; bool taken; };
    const Case cases[] = {
        { validText, true },
        { "2000000000.AAAA", false },
        { "10.xxxx", false },
        { small.toBase64Encoding(), false },
        { "1568" + validText.fromFirstOccurrenceOf (".", false, false).dropLastCharacters (3), false },
        { validText.fromFirstOccurrenceOf (".", false, false), false },
        { "-5.AAAA", false },
        { "-1568." + validText.fromFirstOccurrenceOf (".", false, false), false },
        { validText.replaceSection (10, 1, "*"), false },
    };

    for (auto& c : cases)
    {
        // The valid text runs to over 2000 characters, so the trace shows only its start.
        SCOPED_TRACE (c.value.substring (0, 24));
        // Cleared for each case, since the count below must cover this load alone.
        clearLog();
        auto device = make<XZorumDevice> (zorumID);
        const auto initial = device->logoBitmap;
        ASSERT_EQ (initial.getSize(), XZorumDevice::C_logoBitmapSize);
        auto element = parse ("<ZORUM_DEVICE DEF_ID=\"701021\" NAME=\"Wall 3\" LOGO_DATA=\"" + c.value + "\"/>");
        // Bad logo data does not fail the load: the device keeps the logo it was made with and
        // logs one line naming itself.
        ASSERT_TRUE (device->XloadXML (element.get()));
        EXPECT_EQ (device->logoBitmap, c.taken ? pattern : initial);
        EXPECT_EQ (countLog ("XZorumDevice::XloadXMLAttribute: Invalid logo data of device \"Wall 3\""), c.taken ? 0 : 1);
    }

    // No attribute at all keeps the initial logo without a word.
    clearLog();
    auto device = make<XZorumDevice> (zorumID);
    auto element = parse ("<ZORUM_DEVICE DEF_ID=\"701021\"/>");
    ASSERT_TRUE (device->XloadXML (element.get()));
    EXPECT_EQ (device->logoBitmap.getSize(), XZorumDevice::C_logoBitmapSize);
    // Searches for the short text without a device name, because this element has no NAME.
    EXPECT_EQ (countLog ("Invalid logo data"), 0);
}

TEST_F (XZorumDeviceTest, PasswordsOfTheSheetAreFourDigits)
{
    // Empty is accepted and means no password. The last case is eight bytes that form four
    // characters outside ASCII, so a length of four alone is not enough.
    struct Case { const char* text; bool accepted; };
    const Case cases[] = {
        { "", true }, { "1234", true }, { "0000", true },
        { "123", false }, { "12345", false }, { "12a4", false }, { " 123", false }, { "\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4", false },
    };

    // Property 69 edits the password and 70 the control password; both follow the same rule.
    for (int property : { 69, 70 })
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (property) + " '" + juce::String::fromUTF8 (c.text) + "'");
            auto device = make<XZorumDevice> (zorumID);
            // A known value in both fields, so that a refused edit can be seen to leave the old
            // password in place.
            device->password = device->controlPassword = "9999";
            boxes.requests.clear();

            juce::var value (juce::String::fromUTF8 (c.text));
            EXPECT_EQ (device->XupdatePropertyAttributes (property, value), c.accepted);
            const auto& field = property == 69 ? device->password : device->controlPassword;
            EXPECT_EQ (field, c.accepted ? juce::String::fromUTF8 (c.text) : juce::String ("9999"));

            if (c.accepted)
            {
                EXPECT_TRUE (boxes.requests.empty());
            }
            else
            {
                // Stops here if no box was requested, because the next line reads the first one.
                ASSERT_EQ (boxes.requests.size(), 1u);
                EXPECT_EQ (boxes.requests[0].message, XLiteral::XgetLiteral (424));
            }
        }
    }
}

TEST_F (XZorumDeviceTest, CompileRefusesAPasswordTheKeypadCannotEnterAndPushSendsThePanel)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XZorumDevice> (*project, zorumID, "Hall");
    auto& panel = *dynamic_cast<XControlPanelContainer*> (device->children[0]);
    // Both controls name 11, yet the compile below lists it once among the installed drivers.
    addControl (panel, 11, 2000000);
    addControl (panel, 11);

    // A device mapped to a unit of another kind compiles as unmapped and its push fails late.
    auto* unit = addRecordingUnit<XZorumPhysicalDevice, XZorumDeviceProxy> (6100, "Hall Unit");
    addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (6199);
    ASSERT_TRUE (device->XmapPhysicalDevice (6199));
    Compile wrongKind;
    // The run succeeds with a warning and leaves the device out, so one wrongly mapped device does
    // not stop the compile. The push is where it fails.
    EXPECT_TRUE (wrongKind.run (*device));
    EXPECT_FALSE (wrongKind.included);
    EXPECT_EQ (wrongKind.status, QUELTO_RESULT_WARNING);
    EXPECT_TRUE (device->installedDriverIDs.isEmpty());
    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    EXPECT_FALSE (device->XpushProjectToPhysicalDevice (units, false, true, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (12) + "Hall" + XLiteral::XgetLiteral (15) + "\n");
    EXPECT_TRUE (units.isEmpty());

    // A project file's password of five digits: the compile refuses the device by name.
    ASSERT_TRUE (device->XmapPhysicalDevice (6100));
    // Written straight to the field, past the property check that would refuse five digits, as
    // loading a file would do.
    device->password = "12345";
    Compile refused;
    // Text from an earlier device has to stay in front, which shows that the compile appends to
    // the message.
    refused.message = "earlier device\n";
    EXPECT_FALSE (refused.run (*device));
    EXPECT_EQ (refused.status, QUELTO_RESULT_ERROR);
    EXPECT_TRUE (refused.message.startsWith ("earlier device\n")) << refused.message;
    EXPECT_TRUE (refused.message.contains ("Hall")) << refused.message;
    EXPECT_TRUE (refused.message.endsWith ("\n"));

    device->password = "1234";
    Compile compile;
    EXPECT_TRUE (compile.run (*device));
    EXPECT_TRUE (compile.included && compile.online);
    EXPECT_EQ (compile.target, "Hall Unit");
    EXPECT_EQ (device->installedDriverIDs, juce::Array<juce::uint32> ({ 11 }));

    // Drops the text of the failed push, so that a failure printed below shows only its own
    // message.
    message.clear();
    EXPECT_TRUE (device->XpushProjectToPhysicalDevice (units, false, true, message)) << message;
    // The 11 is the installed driver ID from the compile. A device without drivers leaves that
    // place empty, as the Dorve push shows with two spaces in a row.
    EXPECT_EQ (commandsOf (unit->XgetDeviceProxy()).joinIntoString ("|"), "19 mode0 image 11 Hall");
    auto* sent = dynamic_cast<XPelorandPanelConfig*> (recordOf (unit->XgetDeviceProxy()).lastValues[0].getObject());
    ASSERT_NE (sent, nullptr);
    const auto sentText = sent->XgetConfig().toString();
    EXPECT_TRUE (sentText.contains ("XML_TYPE=\"13\"")) << sentText;
    // First and last position agree, so the device element is not repeated in the configuration.
    EXPECT_EQ (sentText.indexOf ("<ZORUM_DEVICE"), sentText.lastIndexOf ("<ZORUM_DEVICE"));
    EXPECT_TRUE (sent->XgetGenericProtocol().toString().contains ("GENERIC_TCP_TEXT"));
    EXPECT_EQ ((int) unit->readyStatus, 3);
    EXPECT_EQ (units, juce::Array<XPhysicalDevice*> ({ unit }));
    // After the push the device holds no panel configuration and no data files remain; the one
    // checked above is reached through the proxy's record.
    EXPECT_EQ (device->panelConfig, nullptr);
    EXPECT_TRUE (dataFiles().isEmpty()) << dataFiles().joinIntoString (", ");
}

TEST_F (XZorumDeviceTest, ADorveLoadsFromItsOwnElementAndIsSavedAsAWallController)
{
    auto project = make<XProjectContainer> (130001);
    auto element = parse ("<PROJECT DEF_ID=\"130001\" NAME=\"P\">"
                          "<QVT_DORVE_DEVICE DEF_ID=\"701026\" NAME=\"Plate\" CTRL_PASSWORD=\"0042\">"
                          "<ZORUM_PANEL DEF_ID=\"130023\" NAME=\"Zorum Panel\"/></QVT_DORVE_DEVICE></PROJECT>");
    ASSERT_TRUE (project->XloadXML (element.get())) << logLines().joinIntoString ("\n");

    XQVTDorveDevice* dorve = nullptr;

    for (auto* child : project->children)
        if (auto* d = dynamic_cast<XQVTDorveDevice*> (child))
            dorve = d;

    ASSERT_NE (dorve, nullptr);
    EXPECT_EQ (dorve->controlPassword, "0042");
    ASSERT_EQ (dorve->children.size(), 1);

    // The element name changes on saving, but the definition ID stays 701026, and the reload still
    // yields a Dorve device.
    const auto text = elementText (*dorve);
    EXPECT_TRUE (text.startsWith ("\n<ZORUM_DEVICE DEF_ID=\"701026\"")) << text;
    auto reloaded = writeAndReload<XQVTDorveDevice> (*dorve, dorveID);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (elementText (*reloaded), text);

    // A Dorve unit is a wall controller by kind: the push goes as command 19.
    auto* unit = addRecordingUnit<XQVTDorvePhysicalDevice, XQVTDorveDeviceProxy> (6300);
    ASSERT_TRUE (dorve->XmapPhysicalDevice (6300));
    Compile compile;
    EXPECT_TRUE (compile.run (*dorve));
    EXPECT_TRUE (compile.included);
    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    EXPECT_TRUE (dorve->XpushProjectToPhysicalDevice (units, false, true, message)) << message;
    EXPECT_EQ (commandsOf (unit->XgetDeviceProxy()).joinIntoString ("|"), "19 mode0 image  Plate");

    // Without a definition the new Dorve has no panel and no editor.
    clearLog();
    auto bare = cardDevice<XQVTDorveDevice> (700100);
    EXPECT_FALSE (bare->XcreateDefaultChild());
    EXPECT_TRUE (bare->children.isEmpty());
    EXPECT_EQ (countLog ("XZorumDevice::XcreateDefaultChild: Error creating child Zorum panel"), 1);
    // Starts at a value other than 0, so the check below proves that the failing call resets it.
    int panelType = 9;
    juce::Array<XBaseObject*> editors;
    EXPECT_FALSE (bare->XcreateObjectEditor (nullptr, panelType, editors));
    EXPECT_EQ (panelType, 0);
    EXPECT_EQ (countLog ("XZorumDevice::XcreateObjectEditor: Not able to obtain Zorum panel for device"), 1);
}
