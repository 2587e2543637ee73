/*
 * Builds one project in memory that touches many element kinds and uses it to check what is
 * written to disk. The round trip saves the project, has an outside tool parse the XML, opens the
 * file, inspects the model and saves again, expecting identical bytes. The drawing test exports
 * the same project as DXF and lets a Python reader report what it finds, so expected positions and
 * counts depend on the numbers set in buildProject(). A third test does the same load and save for
 * a web server container alone. Children are looked up by index, so the order in which
 * buildProject() adds them is part of what the tests rely on.
 */
#include "model/project/ProjectFixtures.h"
#include "model/panels/XControlPanelWebContainer.h"

#include "model/core/XDxfDocWriter.h"
#include "services/XXMLUtility.h"

using namespace ProjectFixtures;

namespace XProjectRoundTripHelpers
{
    // Holds the five characters XML must escape and two-byte UTF-8 letters. The bytes are spelled
    // as hex escapes, so the text does not depend on the encoding of the source; the "t" after the
    // first pair is no hex digit and so ends the escape.
    const juce::String specialText = juce::String::fromUTF8 ("Q&A <\"main\"> 'hall' \xc3\xa9t\xc3\xa9");
}

using namespace XProjectRoundTripHelpers;

class XProjectRoundTripTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // Must run before a test calls addComponent(), which builds the ports of a component from
        // its definition.
        addSystemComponentDefinitions();
    }

    // Makes a system component by its definition ID, places it and adds it to the project. The
    // returned pointer is for further set-up; the project holds the component.
    XSystemComponent* addComponent (XProjectContainer& project, QueltoObjectID id, const juce::String& componentName, int x, int y)
    {
        auto* c = dynamic_cast<XSystemComponent*> (XBaseObject::XcreateObject (id, &project, nullptr));
        // Creates the ports that cable() later takes from outputPoints, so it has to come before
        // any cabling.
        c->XreConstructIOPointsFromDefinition();
        c->XsetName (componentName);
        c->x = x;
        c->y = y;
        c->width = 120;
        c->height = 90;
        project.XaddChild (c);
        return c;
    }

    // Starts a cable at one port and names the far end only by component ID and port index.
    // fromIndex must be the position of the port in its own list, as in outputPoints[1] with 1,
    // because the link is created from the index and not looked up from the port.
    static XSystemLink* cable (RUZ* from, int fromIndex, XConnectivityComponent& to, int toIndex)
    {
        auto* owner = dynamic_cast<XComponent*> (const_cast<XBaseObject*> (from->parent));
        // A port of direction 2 carries both ways and needs the combined link. In buildProject()
        // that is the LAN port, which sits among the input points although a cable starts there.
        auto* link = from->direction == 2 ? from->XcreateNewInputAndOutputSourceLink (owner->componentID, fromIndex, to.componentID, toIndex)
                                          : from->XcreateNewOutputLink (owner->componentID, fromIndex, to.componentID, toIndex);
        return dynamic_cast<XSystemLink*> (link);
    }

    /** A project with presets, schedules, a site device holding a web server with a page and a
        schedule list of its own, system components with ports and cables, and specialText text. */
    std::unique_ptr<XProjectContainer> buildProject()
    {
        auto project = make<XProjectContainer> (130001);
        project->XsetName ("Site");
        project->projectType = 1;
        project->XreGenerateProjectID();
        project->companyName = specialText;
        project->companyAddress = "1 Road\nTown";
        project->author = specialText;
        project->note = "n & m";
        project->title = specialText;
        project->date = "2025-03-09";

        auto* presets = project->XgetPresetContainer();
        // Slots 0, 5 and 199 leave gaps, so a loader that numbered presets in the order read would
        // put the second one in slot 1, and the slot 5 lookup after loading would fail.
        presets->XaddProjectPresetData (0, "Morning", true);
        presets->XaddProjectPresetData (5, specialText, false);
        presets->XaddProjectPresetData (199, "Last slot", true);
        presets->lastOnlinePreset = 5;
        project->powerOnPreset = 199;

        // Two entries with different presets and recurring types, one with angle brackets in its
        // name.
        for (auto [entryName, preset, type] : { std::tuple<const char*, int, int> { "Open", 0, 2 }, { "Close <late>", 5, 0 } })
        {
            auto* entry = dynamic_cast<XProjectScheduleComponent*> (XBaseObject::XcreateObject (78103, project->XgetScheduler(), nullptr));
            entry->XsetName (entryName);
            entry->presetID = (juce::uint16) preset;
            // Larger than 32 bits can hold, so a reader or writer that narrows the start time
            // changes the second file.
            entry->startTime = 1741503900000;
            entry->XsetRecurringType (type);
            project->XgetScheduler()->XaddChild (entry);
        }

        auto* rack = addSiteDevice (*project, "Rack " + specialText);
        rack->x = 40;
        rack->y = 300;
        // The order fixes the indices used for cabling: the two outputs become outputPoints 0 and
        // 1, "Dante In 1" becomes inputPoints 0 and "LAN" becomes inputPoints 1.
        rack->addPort (4, 1, "Out 1");
        rack->addPort (4, 1, "Out 2");
        rack->addPort (2, 0, "Dante In 1");
        rack->addPort (9, 2, "LAN");
        rack->channelOffsetsComputed = true;

        // The rack gets its children in the order web server, schedule list, third-party controls;
        // the round trip reads them back as children 0 and 2.
        auto* server = dynamic_cast<XProjectWebServerContainer*> (XBaseObject::XcreateObject (130014, rack, nullptr));
        EXPECT_TRUE (server->XcreateDefaultChild());
        rack->XaddChild (server);
        auto* deviceSchedules = dynamic_cast<XProjectScheduleContainer*> (XBaseObject::XcreateObject (130017, rack, nullptr));
        // The same class as the project's own schedule entries but under another definition ID, so
        // both IDs have to lead back to it on loading.
        auto* entry = dynamic_cast<XProjectScheduleComponent*> (XBaseObject::XcreateObject (114001, deviceSchedules, nullptr));
        entry->XsetName ("Site master entry");
        entry->presetID = 199;
        deviceSchedules->XaddChild (entry);
        rack->XaddChild (deviceSchedules);

        auto* controls = dynamic_cast<XProjectThirdPartyControlContainer*> (XBaseObject::XcreateObject (130016, rack, nullptr));
        auto* control = dynamic_cast<XProjectThirdPartyControlComponent*> (XBaseObject::XcreateObject (78105, controls, nullptr));
        control->XsetName ("Zone_Gain");
        control->precision = 1;
        control->parameter.XsetDSPType (1);
        control->parameter.XsetModuleDefinitionName (juce::String ("Gain&\"Mix\""));
        control->parameter.XsetModulePermID (12);
        control->parameter.XsetDeviceProjectPermID (rack->componentID);
        control->parameter.XsetDSPParamID (3);
        controls->XaddChild (control);
        rack->XaddChild (controls);

        // With the rack first, these become project children 1 to 4: amplifier, speaker, switch,
        // virtual transmitter. The tests fetch the speaker as child 2 and the transmitter as child
        // 4.
        auto* amplifier = addComponent (*project, 70002, "Amp", 300, 300);
        auto* speaker = addComponent (*project, 70001, "Speaker " + specialText, 600, 300);
        auto* lan = addComponent (*project, 78000, "Switch", 300, 600);
        auto* dante = addComponent (*project, 70013, "Virtual Tx", 40, 600);
        amplifier->overrideManufacturer = "Acme & Co";
        amplifier->overrideModel = "AMP-2";

        auto* c1 = cable (rack->outputPoints[1], 1, *amplifier, 0);
        c1->cableType = "CAT6";
        c1->cableID = "C1";
        c1->cableLength = "12m";
        c1->startX = 160; c1->startY = 350; c1->endX = 300; c1->endY = 350;
        // routePointCount has to match the route entries filled in on the next line. With start
        // and end the cable is drawn through 2 + 2 = 4 points.
        c1->linkType = 2; c1->routePointCount = 2;
        c1->routeX[0] = 200; c1->routeY[0] = 350; c1->routeX[1] = 200; c1->routeY[1] = 337;

        // The one cable with a colour and with special text in its description; it has no route
        // points, so it is drawn with 2.
        auto* c2 = cable (amplifier->outputPoints[0], 0, *speaker, 0);
        c2->cableID = "C2";
        c2->cableColour = "orange";
        c2->cableDescription = specialText;
        c2->startX = 420; c2->startY = 337; c2->endX = 600; c2->endY = 337;

        auto* c3 = cable (rack->inputPoints[1], 1, *lan, 2);
        c3->cableType = "Ethernet";
        c3->startX = 100; c3->startY = 420; c3->endX = 300; c3->endY = 650;

        auto* c4 = cable (dante->outputPoints[1], 1, *rack, 0);
        c4->startX = 150; c4->startY = 650; c4->endX = 40; c4->endY = 337;

        project->XgetControlSchematic()->maxIOBuffer = 17;
        project->XgetControlSchematic()->installedDriverIDs.addArray ({ 4000001u, 4500002u });
        // Comes last because the links know their far ends by ID and index, which can be resolved
        // only once the components and cables are all in place.
        project->XreConnectChildComponentLinks();
        return project;
    }
};

TEST_F (XProjectRoundTripTest, WrittenCheckedLoadedAndWrittenAgainGivesTheSameBytes)
{
    auto project = buildProject();
    auto first = folder.child ("Site.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (first));

    int exitCode = -1;
    // With --noout the tool prints only complaints, so the captured output serves as the failure
    // message.
    auto lint = runProgram ({ "xmllint", "--noout", first.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << lint;

    // Drops earlier requests, so that the check below sees only boxes raised by opening the file.
    boxes.requests.clear();
    auto loaded = XProjectFile::XopenProjectFile (first);
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (boxes.requests.empty());
    // Loading sets many values, yet a project just opened must not count as changed.
    EXPECT_FALSE (loaded->modified);

    // What came back, in the model.
    EXPECT_EQ (loaded->companyName, specialText);
    EXPECT_EQ (loaded->powerOnPreset, 199);
    EXPECT_EQ (loaded->XgetPresetContainer()->XgetSlotName (5), specialText);
    EXPECT_EQ (loaded->XgetScheduler()->children.size(), 2);
    ASSERT_EQ (loaded->children.size(), 5);
    auto* rack = dynamic_cast<TestSiteDevice*> (loaded->children[0]);
    ASSERT_NE (rack, nullptr);
    ASSERT_EQ (rack->children.size(), 3);
    EXPECT_EQ (dynamic_cast<XProjectWebServerContainer*> (rack->children[0])->children.size(), 1);
    auto* controls = dynamic_cast<XProjectThirdPartyControlContainer*> (rack->children[2]);
    ASSERT_NE (controls, nullptr);
    EXPECT_EQ (dynamic_cast<XProjectThirdPartyControlComponent*> (controls->children[0])->parameter.XgetModuleDefinitionName(), "Gain&\"Mix\"");
    // Follows the cable from its far end: it must hang on the speaker's first input again, with
    // its own texts.
    auto* speakerIn = dynamic_cast<XSystemComponent*> (loaded->children[2])->inputPoints[0];
    auto* arriving = dynamic_cast<XSystemLink*> (speakerIn->inputLink);
    ASSERT_NE (arriving, nullptr);
    EXPECT_EQ (arriving->cableDescription, specialText);
    EXPECT_EQ (arriving->cableColour, "orange");
    juce::String unit, label;
    dynamic_cast<XSystemNetworkAudioIO*> (rack->inputPoints[0])->XgetConnectedDanteSourceInfo (unit, label);
    EXPECT_TRUE (unit.isEmpty() && label.isEmpty());   // the source is a system component, not a project device
    EXPECT_EQ (loaded->XgetControlSchematic()->installedDriverIDs, (juce::Array<juce::uint32> { 4000001u, 4500002u }));

    // Same file name in another folder, so a difference between the two files cannot come from the
    // name.
    auto second = folder.child ("again").getChildFile ("Site.pjxml");
    ASSERT_TRUE (second.getParentDirectory().createDirectory());
    ASSERT_TRUE (loaded->XsaveProjectXML (second));
    EXPECT_EQ (second.loadFileAsString(), first.loadFileAsString());

    // The text comparison above gives a readable failure; this one also catches what decoding to a
    // string can hide, such as a byte order mark.
    juce::MemoryBlock a, b;
    first.loadFileAsData (a);
    second.loadFileAsData (b);
    EXPECT_TRUE (a == b);
}

TEST_F (XProjectRoundTripTest, BrimcastelWebServerComesBackAsItself)
{
    auto server = make<XProjectWebServerContainer> (130029);
    // The definition ID, not the type asked for, decides the class made: 130029 gives the derived
    // container.
    ASSERT_NE (dynamic_cast<XBrimcastelWebServerContainer*> (server.get()), nullptr);
    EXPECT_EQ (server->elementName, "BRIMCASTEL_WEB_SERVER");
    EXPECT_EQ (server->webPanelType, 1);
    ASSERT_TRUE (server->XcreateDefaultChild());
    EXPECT_EQ (dynamic_cast<XBaseContainer*> (server->children[0])->containerType, 8);
    EXPECT_EQ (dynamic_cast<XControlPanelWebContainer*> (server->children[0])->webPanelType, 1);
    EXPECT_NE (server->XgetNameRegistry(), nullptr);

    const auto text = elementText (*server);
    EXPECT_TRUE (text.startsWith ("\n<BRIMCASTEL_WEB_SERVER DEF_ID=\"130029\""));
    EXPECT_TRUE (text.endsWith ("\n</WEB_PANEL>\n</BRIMCASTEL_WEB_SERVER>"));

    auto element = parse (text);
    // Created from the DEF_ID in the element, without a default page, so the single child counted
    // below can only come from the XML.
    auto* reloaded = dynamic_cast<XProjectWebServerContainer*> (XBaseObject::XcreateObject (element->getIntAttribute ("DEF_ID"), nullptr, nullptr));
    std::unique_ptr<XProjectWebServerContainer> owner (reloaded);
    ASSERT_TRUE (reloaded->XloadXML (element.get()));
    EXPECT_EQ (reloaded->webPanelType, 1);
    EXPECT_EQ (reloaded->children.size(), 1);
    EXPECT_EQ (elementText (*reloaded), text);

    // The site master's container: type 0, kind 4; a page that cannot be made is logged.
    auto siteServer = make<XProjectWebServerContainer> (130014);
    ASSERT_TRUE (siteServer->XcreateDefaultChild());
    EXPECT_EQ (dynamic_cast<XBaseContainer*> (siteServer->children[0])->containerType, 4);
    EXPECT_EQ (dynamic_cast<XControlPanelWebContainer*> (siteServer->children[0])->webPanelType, 0);
    EXPECT_TRUE (elementText (*siteServer).startsWith ("\n<WEB_SERVER DEF_ID=\"130014\""));

    // Registers an empty creator to make page creation fail and keeps the former one. The registry
    // outlives this test, so the last line must put it back; the checks in between are EXPECTs,
    // which do not leave the test early.
    auto previous = XObjectFactory::XregisterClass ("XControlPanelWebContainer", {});
    clearLog();
    EXPECT_FALSE (siteServer->XcreateDefaultChild());
    // The failed attempt leaves the page made earlier in place and adds no empty entry.
    EXPECT_EQ (siteServer->children.size(), 1);
    EXPECT_EQ (countLog ("XProjectWebServerContainer::XcreateDefaultChild: Error creating child web panel"), 1);
    XObjectFactory::XregisterClass ("XControlPanelWebContainer", previous);
}

TEST_F (XProjectRoundTripTest, SystemViewDrawingIsReadByADXFReader)
{
    auto project = buildProject();
    auto* dante = dynamic_cast<XSystemComponent*> (project->children[4]);
    dante->outputPoints[0]->connected = false;

    juce::Array<XBaseContainer*> documents { project.get() };
    auto drawing = folder.child ("system.dxf");
    ASSERT_TRUE (XDxfDocWriter::XsaveDXF (documents, drawing));

    // Prints one tagged line per finding, so the test can search the output for plain substrings.
    // Text escapes of the form \U+XXXX are turned back into characters first, and label boxes are
    // recognised as yellow hatches, reported by their left and right edges.
    const char* script = R"PY(
import sys, re, ezdxf
from collections import Counter
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("AUDIT", len(auditor.errors))
counts = Counter(e.dxftype() for e in doc.modelspace())
for kind in sorted(counts):
    print("COUNT", kind, counts[kind])
for e in doc.modelspace():
    if e.dxftype() == "MTEXT":
        text = re.sub(r"\\U\+([0-9A-F]{4})", lambda m: chr(int(m.group(1), 16)), e.text)
        if "ID:" in text:
            print("LABEL", text, round(e.dxf.insert.x), round(e.dxf.insert.y), e.dxf.width)
    elif e.dxftype() == "HATCH" and e.dxf.hasattr("true_color") and e.dxf.true_color == 0xFFFF00:
        path = e.paths[0]
        xs = [edge.start[0] for edge in path.edges if edge.type == 1]
        print("BOX", round(min(xs)), round(max(xs)))
    elif e.dxftype() == "LWPOLYLINE" and e.dxf.hasattr("true_color"):
        print("CABLE", "%06X" % (e.dxf.true_color & 0xFFFFFF), len(list(e.get_points())))
)PY";

    int exitCode = -1;
    auto output = runProgram ({ "/usr/bin/python3", "-c", script, drawing.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << output;

    // Every picture is placed, the four components' and the five Ethernet ports' (none of
    // them is an embedded picture, so they name no image definition and a reader drops them).
    const auto lines = juce::StringArray::fromLines (drawing.loadFileAsString());
    int images = 0;

    // DXF is a list of code and value lines; an entity starts with code 0 followed by its type.
    // Comparing whole lines keeps IMAGEDEF out of the count, and starting at 1 allows the look
    // back.
    for (int i = 1; i < lines.size(); ++i)
        images += (lines[i - 1] == "0" && lines[i] == "IMAGE") ? 1 : 0;

    EXPECT_EQ (images, 9);
    EXPECT_TRUE (output.contains ("AUDIT 0")) << output;
    // Cable labels: to the right of a start point that a route leaves to the right, else to the left.
    for (auto expected : { "LABEL CAT6 ID:C1 213 ", "BOX 212 260", "LABEL ID:C2 445 ", "BOX 444 468", "BOX 110 148" })
        EXPECT_TRUE (output.contains (expected)) << expected << "\n" << output;

    // Cables in their colour (orange) or the default, through their route points.
    EXPECT_TRUE (output.contains ("CABLE FFA500 2")) << output;
    // The routed cable without a colour of its own: start, two route points and end.
    EXPECT_TRUE (output.contains ("CABLE 2020A0 4")) << output;
}
