/*
 * Exercises Dante devices, and the generic devices beside them, from their definition to the
 * project file, the push and the unit behind them. Devices are made from definition IDs, given
 * channel counts, pages or parameters, and then compared through their XML text, the log, or the
 * calls a recording unit has noted. File tests save and reopen a project and expect a stable text
 * from the second save on. Several tests change shared definitions, which must happen before the
 * device that uses them is made. The control test runs a real service against a simulated device
 * on the local machine.
 */
#include "model/devices/DeviceFixtures.h"
#include "model/devices/XDanteDevice.h"
#include "model/core/XLink.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/project/XProjectFile.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "ids/XGenericParameterID.h"
#include "net/NetTestSupport.h"
#include "ids/XDanteDeviceID.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "resources/XResourceLibrary.h"
#include "support/units/SimGenericDevice.h"
#include "thirdparty/XGenericDSPService.h"

#include <mutex>

using namespace DeviceFixtures;

namespace XDanteDeviceTestHelpers
{
    constexpr QueltoObjectID danteID = 900001;           // protocol 2000000 with one device parameter
    constexpr QueltoObjectID danteWithPanelID = 900002;  // CHILD names an embedded panel file
    constexpr QueltoObjectID genericID = 701004;         // CHILD names a file of ThirdPartyControlScreen

    /** A panel file of the common envelope with the given pages. */
    juce::String panelFile (int xmlType, const juce::String& pages)
    {
        // The pages go in as they are, without escaping, so the caller has to pass well-formed
        // XML. The type number decides whether a reader accepts the file: the tests use 4 for
        // panel files and 15 for the driver's file.
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<QUELTO_HEADER XML_TYPE=\"" + juce::String (xmlType)
             + "\"></QUELTO_HEADER>\n" + pages + "\n</QUELTO>\n";
    }

    juce::String page (const juce::String& pageName, const juce::String& children = {})
    {
        return "<VARNEL_PANEL DEF_ID=\"130020\" NAME=\"" + pageName + "\">" + children + "</VARNEL_PANEL>";
    }

    /** A child no factory row builds: its page fails to load. */
    const juce::String brokenChild ("<COMPONENT DEF_ID=\"999\"></COMPONENT>");   // no object has this ID
}

using namespace XDanteDeviceTestHelpers;

class XDanteDeviceTest : public DeviceTest
{
protected:
    // The project tests stand a site device in for the Dante device; here it is the real one.
    ProjectFixtures::ScopedClassRegistration realDanteDevice { "XDanteDevice", [] (const void* unit) -> XBaseObject*
                                                               { return new XDanteDevice (static_cast<XPhysicalDevice*> (const_cast<void*> (unit))); } };

    juce::File screenFolder() const { return folder.child ("ThirdPartyControlScreen"); }

    void writeScreenFile (const juce::String& name, const juce::String& text)
    {
        // The folder is created on demand, and the text replaces whatever the file held, so a loop
        // can reuse one file name for case after case.
        screenFolder().createDirectory();
        screenFolder().getChildFile (name).replaceWithText (text);
    }

    /** A built-in definition the test may change (the libraries load afresh for the next test). */
    XVarnelDeviceDefinition* definition (QueltoObjectID id)
    {
        // The change is announced before the pointer is handed out, since the libraries are shared
        // by all tests. The result is null when the library has no device definition under this
        // ID, which callers check where it matters.
        TestDefinitions::markChanged();
        return dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::C_Singleton.varnelDeviceLibrary.XgetDefinition ((juce::uint32) id));
    }
};

//==============================================================================
TEST_F (XDanteDeviceTest, TheDeviceParametersTravelWithTheProjectFile)
{
    auto device = make<XDanteDevice> (danteID);
    ASSERT_NE (device, nullptr);
    device->XsetNumOfDanteInputOutput (0, 2, 2);
    // The name holds an ampersand and quotation marks, and the parameter below holds angle
    // brackets, because these characters have to be escaped in XML and must come back unharmed.
    device->XsetName ("Stage Box & \"Co\"");
    auto* parameters = device->XgetGenericControlDeviceParameter();
    ASSERT_NE (parameters, nullptr);
    EXPECT_EQ (device->XgetGenericControlDeviceParamDescription()->size(), 1);
    parameters->XreplaceDeviceAttr (0, juce::String ("Rack <A>"));

    const auto text = elementText (*device);
    EXPECT_TRUE (text.startsWith ("\n<DANTE_DEVICE DEF_ID=\"900001\"")) << text;
    EXPECT_TRUE (text.contains ("DEV_ATTR")) << text;
    EXPECT_TRUE (text.endsWith ("\n</DANTE_DEVICE>"));

    auto reloaded = writeAndReload<XDanteDevice> (*device, danteID);
    ASSERT_NE (reloaded, nullptr);
    ASSERT_NE (reloaded->genericControlDeviceParameter, nullptr);
    const auto saved = elementText (*reloaded);
    EXPECT_TRUE (saved.contains ("Rack &lt;A&gt;")) << saved;
    EXPECT_EQ (reloaded->outputPoints.size(), 2);

    // The comparison is made between the first and the second reload. It shows that loading and
    // saving settle at once: a value escaped twice, for example, would grow with each round and
    // make the texts differ.
    auto again = writeAndReload<XDanteDevice> (*reloaded, danteID, "again.xml");
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (elementText (*again), saved);

    // A device whose definition names no protocol has no parameters and writes none.
    auto plain = make<XDanteDevice> (700058);
    EXPECT_EQ (plain->XgetGenericControlDeviceParameter(), nullptr);
    EXPECT_EQ (plain->XgetGenericControlDeviceParamDescription(), nullptr);
    EXPECT_FALSE (elementText (*plain).contains ("DEV_ATTR"));
    EXPECT_EQ (plain->allowedChildElementNameCount, 9);
}

TEST_F (XDanteDeviceTest, DanteChannelCountsMakeTheMasterCard)
{
    auto device = make<XDanteDevice> (700058);
    // The second index of XgetNumIOPoints is the direction, 0 for inputs and 1 for outputs. Here
    // -1 as first argument leaves no inputs of kind 9, while the 2 further down makes two of them.
    device->XsetNumOfDanteInputOutput (-1, 8, 8);
    EXPECT_EQ (device->XgetNumIOPoints (2, 0), 8);
    EXPECT_EQ (device->XgetNumIOPoints (2, 1), 8);
    EXPECT_EQ (device->XgetNumIOPoints (9, 0), 0);

    // A second call replaces the counts and does not add to them: 8 receive channels become 4, not
    // 12.
    device->XsetNumOfDanteInputOutput (2, 4, 1);
    EXPECT_EQ (device->XgetNumIOPoints (2, 0), 4);
    EXPECT_EQ (device->XgetNumIOPoints (9, 0), 2);
    EXPECT_TRUE (device->danteMaster);
    EXPECT_EQ (device->XgetNetworkViewGUIObjectID(), 410007);
    EXPECT_EQ (device->XgetDeviceVendor(), "Unknown");

    // Without configuration mapping the device counts as online without a unit.
    EXPECT_TRUE (device->XisOnline());
}

TEST_F (XDanteDeviceTest, ADeviceOfItsUnitsChannelCountsReopensWithEveryChannelLabelAndCable)
{
    // A stage box of 64 channels a side and a router card of 512, as their units reported them,
    // with labels and cables on channels a fixed card and a 256-point list would not reach.
    auto project = make<XProjectContainer> (130001);
    project->XsetName ("Site");
    // The helper returns a borrowed pointer; the project owns the device after XaddChild. The 1 as
    // first argument gives each device one further input beside its channels, so the box ends up
    // with 65 inputs and 64 outputs.
    const auto addDante = [&project] (const juce::String& deviceName, int channels)
    {
        auto device = XObjectFactory::XcreateOwned<XDanteDevice> (701002, project.get());
        device->XsetName (deviceName);
        device->XsetNumOfDanteInputOutput (1, channels, channels);
        auto* placed = device.release();
        project->XaddChild (placed);
        return placed;
    };

    auto* box = addDante ("Stage Box", 64);
    auto* router = addDante ("Router", 512);
    ASSERT_EQ (box->XgetNumIOPoints (2, 0), 64);
    ASSERT_EQ (router->outputPoints.size(), 512);

    // The indices are chosen at the edges: 63 is the last channel of the box, 255 and 256 lie on
    // both sides of a 256-point limit, and 511 is the last channel of the router. A list cut short
    // or shifted by one loses or moves at least one of these labels.
    const std::vector<std::tuple<XDanteDevice*, bool, int, const char*>> labels {
        { box, true, 2, "Kick" }, { box, true, 63, "Choir 64" }, { box, false, 40, "Wedge 41" },
        { router, true, 255, "Rec 256" }, { router, true, 256, "Rec 257" }, { router, true, 511, "Rec 512" }, { router, false, 300, "Bus 301" },
    };

    // Both lists have the same type, so the conditional yields the device's own list and not a
    // copy, and the label lands on the real point.
    for (const auto& [device, input, index, text] : labels)
        (input ? device->inputPoints : device->outputPoints)[index]->label = text;

    // The arguments run from source to destination: component, output index, component, input
    // index. The first cable goes from the box's last output to the router's last input, and the
    // third goes back between the same two channels.
    ASSERT_NE (box->outputPoints[63]->XcreateNewOutputLink (box->componentID, 63, router->componentID, 511), nullptr);
    ASSERT_NE (router->outputPoints[300]->XcreateNewOutputLink (router->componentID, 300, box->componentID, 10), nullptr);
    ASSERT_NE (router->outputPoints[511]->XcreateNewOutputLink (router->componentID, 511, box->componentID, 63), nullptr);

    const auto file = folder.child ("site").getChildFile ("Site.pjxml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (project->XsaveProjectXML (file));
    EXPECT_TRUE (file.loadFileAsString().contains ("DEVICE_IO_CARD DEF_ID=\"600000\" TYPE_1_IN=\"512\" TYPE_1_OUT=\"512\""));

    clearLog();
    auto reopened = XProjectFile::XopenProjectFile (file);
    ASSERT_NE (reopened, nullptr);

    const auto find = [&reopened] (const juce::String& deviceName) -> XDanteDevice*
    {
        // Names identify the devices here because the reopened project has new objects. The result
        // is null when no Dante device bears the name.
        for (auto* child : reopened->children)
            if (auto* device = dynamic_cast<XDanteDevice*> (child); device != nullptr && device->name == deviceName)
                return device;

        return nullptr;
    };

    auto* box2 = find ("Stage Box");
    auto* router2 = find ("Router");
    ASSERT_NE (box2, nullptr);
    ASSERT_NE (router2, nullptr);

    // Every channel back (and the Dante port), each label where it was.
    for (auto [device, channels] : { std::pair<XDanteDevice*, int> { box2, 64 }, { router2, 512 } })
    {
        SCOPED_TRACE (device->name.toStdString());
        EXPECT_EQ (device->XgetNumIOPoints (2, 0), channels);
        EXPECT_EQ (device->XgetNumIOPoints (2, 1), channels);
        EXPECT_EQ (device->inputCount, channels + 1);
        EXPECT_EQ (device->outputCount, channels);
        ASSERT_EQ (device->inputPoints.size(), channels + 1);
        ASSERT_EQ (device->outputPoints.size(), channels);
    }

    for (const auto& [device, input, index, text] : labels)
    {
        // The label table still points to the devices of the first project, which stays alive to
        // the end of the test. Each entry is therefore mapped to its counterpart in the reopened
        // one.
        auto* again = device == box ? box2 : router2;
        EXPECT_EQ ((input ? again->inputPoints : again->outputPoints)[index]->label, text) << text;
    }

    // Every cable back, from the channel it left to the channel it reached.
    const auto cableInto = [] (XDanteDevice* device, int input) { return dynamic_cast<XLink*> (device->inputPoints[input]->inputLink); };

    for (auto [to, input, from, output] : { std::tuple<XDanteDevice*, int, XDanteDevice*, int> { router2, 511, box2, 63 }, { box2, 10, router2, 300 },
                                            { box2, 63, router2, 511 } })
    {
        auto* link = cableInto (to, input);
        ASSERT_NE (link, nullptr) << input;
        // The check uses the component IDs of the reopened devices and then asks the source's
        // output for the very same link object. This shows that the two ends were joined again and
        // not just two matching records loaded.
        EXPECT_EQ (link->sourceComponentID, from->componentID);
        EXPECT_EQ (link->sourceIndex, output);
        EXPECT_TRUE (from->outputPoints[output]->outputLinks.contains (link));
    }

    // Saved again, it holds every point and cable once more; then it stays the same (the first
    // load gains the offsets flag, as every device with card slots does).
    const auto second = folder.child ("again").getChildFile ("Site.pjxml");
    const auto third = folder.child ("third").getChildFile ("Site.pjxml");

    for (auto& f : { second, third })
        ASSERT_TRUE (f.getParentDirectory().createDirectory());

    ASSERT_TRUE (reopened->XsaveProjectXML (second));
    auto again = XProjectFile::XopenProjectFile (second);
    ASSERT_NE (again, nullptr);
    ASSERT_TRUE (again->XsaveProjectXML (third));
    EXPECT_TRUE (third.hasIdenticalContentTo (second));
    // One source index is written per cable, so three stands for the three cables: none was lost,
    // and none was written from both of its ends.
    EXPECT_EQ (countOccurrences (second.loadFileAsString(), " SRCIDX=\""), 3);
}

TEST_F (XDanteDeviceTest, AFileOfChannelCountsNoUnitHasOpensWithThoseACardHolds)
{
    // A damaged file: 100,000 receive channels and -5 transmit channels on a Dante device. It
    // opens with the most channels a device keeps (2,000,000,000 made points until memory ran out).
    auto project = make<XProjectContainer> (130001);
    project->XsetName ("Site");
    auto device = XObjectFactory::XcreateOwned<XDanteDevice> (701002, project.get());
    device->XsetName ("Box");
    device->XsetNumOfDanteInputOutput (1, 4, 4);
    project->XaddChild (device.release());
    const auto file = folder.child ("damaged").getChildFile ("Site.pjxml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (project->XsaveProjectXML (file));
    const auto text = file.loadFileAsString();
    // String::replace leaves a text unchanged when it finds nothing. Without this assertion a
    // change in the written format would let the test go on with an undamaged file.
    ASSERT_TRUE (text.contains (" TYPE_1_IN=\"4\" TYPE_1_OUT=\"4\""));
    ASSERT_TRUE (file.replaceWithText (text.replace (" TYPE_1_IN=\"4\" TYPE_1_OUT=\"4\"", " TYPE_1_IN=\"100000\" TYPE_1_OUT=\"-5\"")));

    clearLog();
    auto reopened = XProjectFile::XopenProjectFile (file);
    ASSERT_NE (reopened, nullptr);
    XDanteDevice* box = nullptr;

    for (auto* child : reopened->children)
        if (auto* dante = dynamic_cast<XDanteDevice*> (child))
            box = dante;

    ASSERT_NE (box, nullptr);
    // The counts are cut separately: 100,000 comes down to the limit of a kind, and -5 goes up to
    // 0. The one further input is the interface that the device was given beside its channels.
    EXPECT_EQ (box->XgetNumIOPoints (2, 0), XDeviceIOCard::C_mostPointsOfAKind);
    EXPECT_EQ (box->XgetNumIOPoints (2, 1), 0);
    EXPECT_EQ (box->inputPoints.size(), XDeviceIOCard::C_mostPointsOfAKind + 1) << "and its interface";
    EXPECT_TRUE (box->outputPoints.isEmpty());
    const auto kind = XDeviceIOCard::C_mostPointsOfAKind, side = XDeviceIOCard::C_mostPointsOfASide;
    // Both counts on the card are out of range, yet one line is expected, because the cut is
    // reported once per card and not per attribute.
    EXPECT_EQ (countLog ("XDeviceIOCard::XloadXMLAttribute: point counts below 0 or beyond " + juce::String (kind) + " a kind and "
                         + juce::String (side) + " a side cut to them"), 1);

    // A side holds two counts of a kind at most, taken in the order of the kinds.
    struct Case { juce::String attributes; int inputs[12], outputs[12]; };
    const Case cases[] = {
        { "TYPE_1_IN=\"2000000000\" TYPE_1_OUT=\"512\"", { 0, kind }, { 0, 512 } },
        { "TYPE_0_IN=\"10\" TYPE_1_IN=\"" + juce::String (kind) + "\" TYPE_6_IN=\"" + juce::String (kind) + "\" TYPE_7_IN=\"3\"",
          { 10, kind, 0, 0, 0, 0, side - kind - 10 }, {} },
        { "TYPE_1_IN=\"64\" TYPE_1_OUT=\"64\" TYPE_6_IN=\"2\"", { 0, 64, 0, 0, 0, 0, 2 }, { 0, 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto element = juce::parseXML ("<DEVICE_IO_CARD DEF_ID=\"600000\" " + c.attributes + "/>");
        ASSERT_NE (element, nullptr);
        XDeviceIOCard card;
        ASSERT_TRUE (card.XloadXMLAttribute (element.get()));
        int inputs = 0, outputs = 0;

        // This kind is the loop's index and hides the limit of the same name declared above; the
        // limit was already used in the table.
        for (int kind = 0; kind < XDeviceIOCard::C_kindCount; ++kind)
        {
            EXPECT_EQ (card.inputPoints[kind], c.inputs[kind]) << kind;
            EXPECT_EQ (card.outputPoints[kind], c.outputs[kind]) << kind;
            inputs += c.inputs[kind];
            outputs += c.outputs[kind];
        }

        // The totals must be the sums after the cut. Had they been added up from the attributes,
        // they would exceed the points the card really has.
        EXPECT_EQ (card.totalInputPoints, inputs);
        EXPECT_EQ (card.totalOutputPoints, outputs);
    }
}

TEST_F (XDanteDeviceTest, NewDevicesTakeTheirPagesFromTheirPanelFile)
{
    // The Dante device finds its panel file among the embedded resources.
    auto dante = make<XDanteDevice> (danteWithPanelID);
    EXPECT_TRUE (dante->XcreateDefaultChild());
    ASSERT_EQ (dante->children.size(), 1);
    EXPECT_NE (dynamic_cast<XVarnelControlPanelContainer*> (dante->children[0]), nullptr);

    // A generic device looks in the ThirdPartyControlScreen folder only.
    auto* genericDefinition = definition (genericID);
    ASSERT_NE (genericDefinition, nullptr);
    // The definition is shared, so this change applies to the devices made from genericID after
    // it. The name follows the pattern of an embedded resource, and a generic device must not fall
    // back on one.
    genericDefinition->CHILD = "Panel_Dante_Device_xml";
    auto onlyResource = make<XGenericDevice> (genericID);
    EXPECT_FALSE (onlyResource->XcreateDefaultChild());
    EXPECT_TRUE (onlyResource->children.isEmpty());

    // A null log means that no line about XcreateDefaultChild may appear at all, so the refusals
    // without a text are expected to be silent.
    struct Case { const char* what; const char* child; juce::String file; int pages; bool result; const char* log; };
    const Case cases[] = {
        { "two pages", "Panels.xml", panelFile (4, page ("One") + page ("Two")), 2, true, nullptr },
        { "wrong XML type", "Panels.xml", panelFile (3, page ("One")), 0, false, nullptr },
        { "second page broken", "Panels.xml", panelFile (4, page ("One") + page ("Two", brokenChild)), 1, false,
          "XGenericDevice::XcreateDefaultChild: Error loading panel. Aborted!" },
        { "outside the folder", "../Panels.xml", {}, 0, false, nullptr },
        { "a folder step", "sub/Panels.xml", {}, 0, false, nullptr },
    };

    // These two files exist and are valid panels. The last two cases must therefore fail because
    // of the path in CHILD, and not because there is nothing to read.
    folder.child ("Panels.xml").replaceWithText (panelFile (4, page ("Outside")));
    screenFolder().getChildFile ("sub").createDirectory();
    screenFolder().getChildFile ("sub").getChildFile ("Panels.xml").replaceWithText (panelFile (4, page ("Below")));

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearLog();

        // Cases without a text write nothing, which leaves the files prepared above in place.
        if (c.file.isNotEmpty())
            writeScreenFile (c.child, c.file);

        genericDefinition->CHILD = c.child;
        auto device = make<XGenericDevice> (genericID);
        EXPECT_EQ (device->XcreateDefaultChild(), c.result);
        EXPECT_EQ (device->children.size(), c.pages);

        if (c.log != nullptr)
            EXPECT_EQ (countLog (c.log), 1);
        else
            EXPECT_EQ (countLog ("XcreateDefaultChild"), 0);
    }

    // The generic device writes its element without device parameters.
    genericDefinition->CHILD = "Panels.xml";
    // The file has to be written again: the last case that wrote it left a version with a broken
    // second page.
    writeScreenFile ("Panels.xml", panelFile (4, page ("One")));
    auto generic = make<XGenericDevice> (genericID);
    ASSERT_TRUE (generic->XcreateDefaultChild());
    const auto text = elementText (*generic);
    EXPECT_TRUE (text.startsWith ("\n<GENERIC_DEVICE DEF_ID=\"701004\"")) << text;
    EXPECT_TRUE (text.contains ("<VARNEL_PANEL DEF_ID=\"130020\""));
    EXPECT_FALSE (text.contains ("DEV_ATTR"));
    auto reloaded = writeAndReload<XGenericDevice> (*generic, genericID);
    ASSERT_NE (reloaded, nullptr);
    // The page comes from the element itself. A second one would mean that loading had also added
    // the default page from the panel file.
    EXPECT_EQ (reloaded->children.size(), 1);
}

TEST_F (XDanteDeviceTest, TheOffsetsFlagACardSlotDeviceGainsOnLoadIsLoggedOnceAndThenKept)
{
    // A device placed in a new project writes no CH_OFFSET_DONE; its load sets the flag (a
    // device with card slots takes its points from its cards) and says so, naming the device.
    auto project = make<XProjectContainer> (130001);
    auto device = XObjectFactory::XcreateOwned<XDanteDevice> (danteWithPanelID, project.get());
    ASSERT_NE (device, nullptr);
    // The points are built and the page is created before the device enters the project, and the
    // unique_ptr gives it up just ahead of the add. The component ID is read only after the device
    // has its place in the project.
    device->XreConstructIOPointsFromDefinition();
    ASSERT_TRUE (device->XcreateDefaultChild());
    auto* placed = device.release();
    ASSERT_TRUE (project->XaddChild (placed));
    const auto id = juce::String ((int) placed->componentID);

    const auto first = folder.child ("first").getChildFile ("Rack.pjxml");
    const auto second = folder.child ("second").getChildFile ("Rack.pjxml");
    const auto third = folder.child ("third").getChildFile ("Rack.pjxml");

    for (auto& f : { first, second, third })
        ASSERT_TRUE (f.getParentDirectory().createDirectory());

    ASSERT_TRUE (project->XsaveProjectXML (first));
    EXPECT_FALSE (first.loadFileAsString().contains ("CH_OFFSET_DONE"));

    const auto line = "XConnectivityComponent::XloadXML: DANTE_DEVICE ID " + id
                    + " CH_OFFSET_DONE absent becomes TRUE (a device with card slots takes its points from its cards)";
    clearLog();
    auto reopened = XProjectFile::XopenProjectFile (first);
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (countLog (line), 1) << logLines().joinIntoString ("\n");
    // The line above asks for the exact wording. This count adds that no other log line mentions
    // the flag, so the change is reported by one line only.
    EXPECT_EQ (countLog ("CH_OFFSET_DONE"), 1);

    // Written from then on, and read back without a word.
    ASSERT_TRUE (reopened->XsaveProjectXML (second));
    EXPECT_TRUE (second.loadFileAsString().contains (" CH_OFFSET_DONE=\"TRUE\""));
    clearLog();
    auto again = XProjectFile::XopenProjectFile (second);
    ASSERT_NE (again, nullptr);
    // The flag is now in the file, so nothing is left to set. The third file must then equal the
    // second byte for byte.
    EXPECT_EQ (countLog ("CH_OFFSET_DONE"), 0) << logLines().joinIntoString ("\n");
    ASSERT_TRUE (again->XsaveProjectXML (third));
    EXPECT_TRUE (third.hasIdenticalContentTo (second));
}

TEST_F (XDanteDeviceTest, ALuaDriverDeviceTakesThePanelsOfItsDriverOnly)
{
    // The chosen definition also names an embedded panel in CHILD, from which a Dante device
    // without a driver gets one page. With the driver type set, the same device must come out
    // empty, which shows that CHILD is no substitute for the driver's pages.
    auto* withChild = definition (danteWithPanelID);
    withChild->CTL_DRIVER_TYPE = 1;
    withChild->CTL_PCOL = 4500100;

    // No cached driver file: no panels, and CHILD is not looked at.
    clearLog();
    auto device = make<XDanteDevice> (danteWithPanelID);
    EXPECT_FALSE (device->XcreateDefaultChild());
    EXPECT_TRUE (device->children.isEmpty());

    // The driver's cache file gives its LUA_PANEL pages.
    const juce::File cache (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (4500100));
    cache.getParentDirectory().createDirectory();
    cache.replaceWithText (panelFile (15, "<LIBRARY><LUA_INTERFACE_DEF><LUA_PANEL DEF_ID=\"130020\" NAME=\"Driver Page\"></LUA_PANEL>"
                                          "<LUA_PANEL DEF_ID=\"130020\" NAME=\"Second\"></LUA_PANEL></LUA_INTERFACE_DEF></LIBRARY>"));
    // A new device is made because the first one has already tried and stayed empty. The two
    // LUA_PANEL elements must arrive as two children in file order.
    auto driven = make<XDanteDevice> (danteWithPanelID);
    EXPECT_TRUE (driven->XcreateDefaultChild());
    ASSERT_EQ (driven->children.size(), 2);
    EXPECT_EQ (dynamic_cast<XNamedComponent*> (driven->children[0])->name, "Driver Page");

    // A driver ID outside the Lua range gives nothing, without a word.
    withChild->CTL_PCOL = 3999999;
    clearLog();
    auto outside = make<XDanteDevice> (danteWithPanelID);
    EXPECT_FALSE (outside->XcreateDefaultChild());
    EXPECT_EQ (countLog ("XDanteDevice::XcreateDefaultChild"), 0);
}

TEST_F (XDanteDeviceTest, ThePushMutesEveryNetworkAudioOutputAndRegistersTheControlDriver)
{
    auto device = make<XDanteDevice> (danteID);
    int in[12] {}, io[12] {}, out[12] {};
    // The arrays count points by kind, and here the outputs add up to 2 + 3 + 1 = 6. The three
    // Dante outputs stand behind two others, so they are points 2 to 4 of the device but channels
    // 0 to 2 of the unit.
    out[0] = 2;   // audio outputs before the Dante outputs
    out[1] = 3;
    out[2] = 1;
    device->XsetCustomMasterCardConfig (in, io, out);
    ASSERT_EQ (device->outputPoints.size(), 6);

    auto* unit = addUnit<RecordingDanteUnit<>> (900);
    unit->report (0, 3);
    ASSERT_TRUE (device->XmapPhysicalDevice (900));

    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    juce::Array<XPhysicalDevice*> units;
    EXPECT_TRUE (device->XpushProjectPreProcessing (status, message));
    // The mutes must carry the unit's channel numbers, 0 to 2. Numbers from 2 to 4 would mean that
    // the points before the Dante outputs had not been subtracted. The last digit is the state: 1
    // mutes, and the post-processing sends 0 to open the channels again.
    EXPECT_EQ (unit->calls.joinIntoString ("|"), "mute 0 1|mute 1 1|mute 2 1");

    // Without a control address nothing is registered.
    unit->calls.clear();
    EXPECT_TRUE (device->XpushProjectToPhysicalDevice (units, false, true, message));
    EXPECT_TRUE (message.isEmpty());

    // With one, the generic control service is asked; it is not running, and the push says so.
    device->XsetControlDeviceID ("10.0.0.40");
    EXPECT_FALSE (device->XpushProjectToPhysicalDevice (units, false, true, message));
    EXPECT_TRUE (message.contains ("10.0.0.40")) << message;
    // The count covers both pushes of this test. One entry therefore also confirms that the push
    // without a control address never asked for a registration.
    EXPECT_EQ (countLog ("XGenericDSPService::XregisterGenericProtocolProcessing"), 1);

    EXPECT_TRUE (device->XpushProjectPostProcessing (status, message));
    // The recorded calls were last cleared before the first push, so this exact list also says
    // that neither push sent anything to the unit itself.
    EXPECT_EQ (unit->calls.joinIntoString ("|"), "mute 0 0|mute 1 0|mute 2 0");
}

TEST_F (XDanteDeviceTest, APushedControlDeviceIsRegisteredAndControlledOverItsLink)
{
    // The device behind the control address answers a mute query and reports of itself.
    SimGenericDevice controlled ([] (const std::string& m) { return m == "GETMUTE 1\r" ? std::string ("MUTE 1 OFF\r") : std::string(); });
    TestDefinitions::markChanged();
    auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) 2000000));
    ASSERT_NE (protocol, nullptr);
    // The protocol definition is pointed to the port the simulator listens on. This has to happen
    // before the push, since the push registers the device with that protocol and opens the link.
    protocol->protocol.REMOTE_PORT = controlled.tcpPort;

    struct Values : XGenericDSPServiceListener
    {
        void XDSPGenericDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool) override
        {
            // The values are collected under a lock because the service may report from another
            // thread while the test is polling. snapshot() returns a copy for the same reason, so
            // the caller never reads the list while it grows.
            const std::lock_guard<std::mutex> lock (mutex);
            // The text is the first key attribute and the value: "MUTE 1 OFF" is seen as "1=0" and
            // "MUTE 3 ON" as "3=1".
            seen.add (parameter->keyAttributes.XvalueText (0) + "=" + value.toString());
        }

        juce::StringArray snapshot()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return seen;
        }

        std::mutex mutex;
        juce::StringArray seen;
    } values;

    // No automatic tick: the test drives the service's cycles.
    XNetworkTimerManager::XshutdownInstance();
    // The service must be running before the push, otherwise the registration fails and the push
    // returns false. The listener is added ahead of the registration too, so that no value can
    // arrive unheard.
    ASSERT_TRUE (XGenericDSPService::XstartService (false));
    XGenericDSPService::XaddDSPServiceListener (&values);

    // Going online: the push registers the device, and its link opens.
    auto device = make<XDanteDevice> (danteID);
    device->XsetControlDeviceID ("127.0.0.1");
    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    XGenericDSPService::XclearAllGenericProtocolProcessing();
    EXPECT_TRUE (device->XpushProjectToPhysicalDevice (units, false, true, message)) << message;
    EXPECT_TRUE (waitUntil ([&] { return controlled.connections() == 1; }));

    // The periodic query goes out at the first cycle; the answer and what the device reports of
    // itself reach the listener.
    XGenericDSPService::XrunCycle();
    EXPECT_TRUE (waitUntil ([&] { return values.snapshot().contains ("1=0"); })) << values.snapshot().joinIntoString ("|");
    ASSERT_TRUE (controlled.push ("MUTE 3 ON\r"));
    EXPECT_TRUE (waitUntil ([&] { return values.snapshot().contains ("3=1"); })) << values.snapshot().joinIntoString ("|");

    // A parameter write reaches the device in the protocol's words.
    XDSPGenericParameterID channel2;
    channel2.IP = "127.0.0.1";
    channel2.XaddKeyAttr ((juce::int32) 2);
    juce::var on (1);
    EXPECT_TRUE (XGenericDSPService::XsendDSPTCPCommand (&protocol->protocol, protocol->protocol.messages[1], nullptr, &channel2, nullptr, on));
    EXPECT_TRUE (waitUntil ([&] { return controlled.receivedBytes().size() == 2; }));
    EXPECT_EQ (controlled.receivedBytes(), (std::vector<std::string> { "GETMUTE 1\r", "MUTE 2 ON\r" }));

    // The listener lives on the stack of this test, so it is taken off before the service is shut
    // down and before it is destroyed itself.
    XGenericDSPService::XremoveDSPServiceListener (&values);
    XGenericDSPService::XshutdownService();
    XNetworkThreadCleanupManager::XshutdownInstance();
}

//==============================================================================
TEST_F (XDanteDeviceTest, KnownVendorLogosAreFoundInTheirByteOrder)
{
    // The makers' eight-letter identifiers read as 64-bit numbers, some with the first letter in
    // the lowest byte and some in the highest.
    struct Case { juce::uint64 id; const char* logo; };
    // The ID is compared as a whole number, without swapping bytes. One maker is listed in both
    // orders and found either way. Four others give their logo in one order and an empty text when
    // the same bytes are reversed.
    const Case cases[] = {
        { 0x00006F746C657551ull, "device_quelto_png" },   { 0x5175656C746F0000ull, "" },
        { 0x4173686C79000000ull, "device_ashley_png" },   { 0x000000796C687341ull, "device_ashley_png" },
        { 0x00006168616D6159ull, "device_yamaha_png" },   { 0x59616D6168610000ull, "" },
        { 0x426F736500000000ull, "device_bose_png" },     { 0x0000000065736F42ull, "" },
        { 0x00000000004C4452ull, "device_rdl_png" },
        { 0x7466737265776F50ull, "device_powersoft_png" },
        { 0x00546F7265747441ull, "device_atterotech_png" },
        { 0x4B41727261790000ull, "device_karray_png" },   { 0x0000797261724B41ull, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) c.id));
        EXPECT_EQ (XDanteDevice::XgetKnownVendorLogo (c.id), c.logo);

        if (juce::String (c.logo).isNotEmpty())
        {
            // A logo name is of use only if the resource library holds an image under it, so each
            // name found is looked up there as well.
            EXPECT_TRUE (XResourceLibrary::XhasResource (c.logo));
        }
    }

    EXPECT_TRUE (XDanteDevice::XgetKnownVendorLogo (0).isEmpty());

    // A live Dante unit shows its maker's logo, else what its proxy says; without a proxy the default.
    auto* record = new XDanteDeviceID();
    record->danteManufacturerID = 0x426F736500000000ull;   // Bose
    IdentityProxy proxy (1);
    proxy.XsetDeviceIDObject (record);
    XDantePhysicalDevice known (&proxy);
    EXPECT_EQ (known.XgetDeviceImageName(), "device_bose_png");
    // The record is changed in place after the unit was built on the proxy. The different image
    // expected next shows that the maker is read at each call and not kept from the start.
    record->danteManufacturerID = 0x4E6F626F64790000ull;   // no maker known
    EXPECT_EQ (known.XgetDeviceImageName(), "unit_png");
    XDantePhysicalDevice bare;
    EXPECT_EQ (bare.XgetDeviceImageName(), "device_default_png");
}

TEST_F (XDanteDeviceTest, DanteAddressingAndSettingsGoToDanteUnitsOnly)
{
    auto* unit = addUnit<RecordingDanteUnit<>> (950);
    const unsigned char secondary[4] = { 169, 254, 0, 2 };
    // Interface 1 alone gets an address and DHCP. The checks below can then tell the two
    // interfaces apart: the last address byte is 2, and DHCP is on for 1 but off for 0.
    std::memcpy (unit->danteRecord().danteIP[1], secondary, 4);
    unit->danteRecord().danteDhcp[1] = true;

    // The optional is asserted to hold a value first, because dereferencing an empty one in the
    // next line would be undefined.
    ASSERT_TRUE (XBaseDevice::XgetDanteDeviceIp (unit, 1).has_value());
    EXPECT_EQ ((*XBaseDevice::XgetDanteDeviceIp (unit, 1))[3], 2);
    EXPECT_TRUE (XBaseDevice::XgetDanteDeviceDHCP (unit, 1));
    EXPECT_FALSE (XBaseDevice::XgetDanteDeviceDHCP (unit, 0));

    // The valid interfaces are 0 and 1, so 2 is the first number past the end. Each getter must
    // return nothing, or false for DHCP, and name itself in exactly one log line.
    struct Case { const char* operation; std::function<bool()> isNone; };
    const Case cases[] = {
        { "XgetDanteDeviceIp", [&] { return ! XBaseDevice::XgetDanteDeviceIp (unit, 2).has_value(); } },
        { "XgetDanteDeviceSubnetMask", [&] { return ! XBaseDevice::XgetDanteDeviceSubnetMask (unit, 2).has_value(); } },
        { "XgetDanteDeviceGateway", [&] { return ! XBaseDevice::XgetDanteDeviceGateway (unit, 2).has_value(); } },
        { "XgetDanteDeviceDHCP", [&] { return ! XBaseDevice::XgetDanteDeviceDHCP (unit, 2); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        clearLog();
        EXPECT_TRUE (c.isNone());
        EXPECT_EQ (countLog ("XBaseDevice->" + juce::String (c.operation) + ": Invalid interface Number 2"), 1);
    }

    EXPECT_FALSE (XBaseDevice::XgetDanteDeviceIp (nullptr, 0).has_value());

    // The recorded call keeps the order of the arguments: receive channel 3 is to take channel
    // "Mic" of the device "Stage".
    EXPECT_TRUE (XDanteConnectionDetailDevice::XconfigConnectDeviceReceiveChannel (unit, 3, "Stage", "Mic"));
    EXPECT_EQ (unit->calls.joinIntoString ("|"), "connect 3 Stage Mic");

    // This unit records calls like the others but is based on XPhysicalDevice and not on the Dante
    // unit. The inherited constructors let addUnit build it in the same way.
    struct PlainUnit : public RecordingDanteUnit<XPhysicalDevice>
    {
        using RecordingDanteUnit<XPhysicalDevice>::RecordingDanteUnit;
    };

    auto* plain = addUnit<PlainUnit> (951);
    EXPECT_FALSE (XDanteConnectionDetailDevice::XconfigConnectDeviceReceiveChannel (plain, 3, "Stage", "Mic"));
    // The false result alone could also come from a call that was sent and failed. The empty list
    // shows that the unit was turned down by its type, before anything was sent to it.
    EXPECT_TRUE (plain->calls.isEmpty());
    EXPECT_FALSE (XBaseDevice::XgetDanteDeviceIp (plain, 0).has_value());
}
