#include "model/project/ProjectFixtures.h"

#include "services/XPropertyDataList.h"

using namespace ProjectFixtures;

class XProjectContainerTest : public ProjectTest
{
protected:
    std::unique_ptr<XProjectContainer> newProject() { return make<XProjectContainer> (130001); }

    std::unique_ptr<XProjectContainer> loadProject (const juce::String& text, bool expected = true)
    {
        auto project = newProject();
        auto element = parse (text);
        EXPECT_EQ (project->XloadXML (element.get()), expected) << text;
        return project;
    }

    /** The attributes of the project's start tag. */
    juce::String startTag (XProjectContainer& project)
    {
        auto text = elementText (project);
        return text.upToFirstOccurrenceOf (">", true, false);
    }
};

TEST_F (XProjectContainerTest, ANewProjectOwnsItsThreeMembers)
{
    auto project = newProject();
    ASSERT_NE (project, nullptr);
    EXPECT_EQ (project->viewObjectID, C_noObjectID);
    EXPECT_EQ (project->allowedChildElementNameCount, 16);
    EXPECT_EQ (project->allowedChildElementNames[14], "BRIMCASTEL_DSP_DEVICE");
    EXPECT_EQ (project->allowedChildElementNames[15], "THIRD_PARTY_DEVICE");
    EXPECT_TRUE (project->growsOnPaste);
    EXPECT_TRUE (project->separateDrawing);
    EXPECT_EQ (project->powerOnPreset, 1000);
    EXPECT_EQ (project->projectType, 0);

    auto* presets = project->XgetPresetContainer();
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->objectID, 78100);
    EXPECT_EQ (presets->parent, static_cast<XBaseObject*> (project.get()));
    EXPECT_TRUE (presets->listeners.contains (project.get()));

    ASSERT_NE (project->XgetScheduler(), nullptr);
    EXPECT_EQ (project->XgetScheduler()->objectID, 130017);
    EXPECT_NE (project->XgetScheduler()->XgetNameRegistry(), nullptr);

    ASSERT_NE (project->XgetControlSchematic(), nullptr);
    EXPECT_EQ (project->XgetControlSchematic()->objectID, 130022);
    EXPECT_EQ (project->XgetControlSchematic()->allowedChildElementNames[0], "COMPONENT");

    EXPECT_TRUE (project->XallowComponentPaste (1));
    EXPECT_FALSE (project->XallowComponentPaste (2 | 4 | 256));
    EXPECT_TRUE (XDocumentContainer::XisProjectDocument (project.get()));
}

TEST_F (XProjectContainerTest, AttributesAreWrittenOnlyWhenSetInTheirOrderAndEscaped)
{
    auto project = newProject();
    project->XsetName ("Site");
    EXPECT_EQ (startTag (*project), "\n<PROJECT DEF_ID=\"130001\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
                                    " TEXT_COLOR=\"white\" CONTAINER_WIDTH=\"3000\" CONTAINER_HEIGHT=\"2000\" NAME=\"Site\" PROJECT_TYPE=\"0\">");

    project->companyName = "A&B";
    project->projectType = 1;
    project->projectID = "1700000000000";
    project->companyAddress = "<Main> \"St\"";
    project->author = "O'Neil";
    project->description = "d";
    project->note = "n";
    project->key = "-42";
    project->powerOnPreset = 7;
    project->title = "T";

    EXPECT_TRUE (startTag (*project).endsWith (" NAME=\"Site\" DOC_TITLE=\"T\" COMPANY_NAME=\"A&amp;B\" PROJECT_TYPE=\"1\" PROJECT_ID=\"1700000000000\""
                                               " COMPANY_ADDRESS=\"&lt;Main&gt; &quot;St&quot;\" AUTHOR=\"O&apos;Neil\" DESC=\"d\" NOTE=\"n\""
                                               " KEY=\"-42\" POWERON_PRESET=\"7\">"));

    auto reloaded = loadProject (elementText (*project));
    EXPECT_EQ (reloaded->companyAddress, "<Main> \"St\"");
    EXPECT_EQ (reloaded->author, "O'Neil");
    EXPECT_EQ (reloaded->key, "-42");
    EXPECT_EQ (reloaded->powerOnPreset, 7);
    EXPECT_EQ (reloaded->projectType, 1);
    EXPECT_EQ (elementText (*reloaded), elementText (*project));
}

TEST_F (XProjectContainerTest, TheElementCarriesChildrenThenPresetsSchedulerAndControlSchematic)
{
    auto project = newProject();
    addSiteDevice (*project, "Rack");
    project->XgetPresetContainer()->XaddProjectPresetData (2, "Two", true);

    auto text = elementText (*project);
    const int device = text.indexOf ("\n<DANTE_DEVICE");
    const int presets = text.indexOf ("\n<PROJECT_PRESET_LIST");
    const int scheduler = text.indexOf ("\n<SCHEDULER");
    const int control = text.indexOf ("\n<CTL_SCHEMATIC");
    EXPECT_TRUE (device > 0 && device < presets && presets < scheduler && scheduler < control) << text;
    EXPECT_TRUE (text.contains (" MAX_IO_BUF=\"0\""));
    EXPECT_FALSE (text.contains ("INSTALLED_DRIVERS"));
    EXPECT_TRUE (text.endsWith ("\n</CTL_SCHEMATIC>\n</PROJECT>"));
}

TEST_F (XProjectContainerTest, TheLoaderMatchesMembersInAnyCaseAndChildrenExactly)
{
    struct Case
    {
        juce::String body;
        bool loads;
        int children;
        juce::StringArray presets;
        juce::StringArray schedules;
        int maxIOBuffer;
    };

    const Case cases[] = {
        // A device element in lower case is skipped, and an unknown element; a 3rd-party device
        // is rebuilt as the project writes it.
        { "<dante_device DEF_ID=\"701002\" NAME=\"x\"/><DANTE_DEVICE DEF_ID=\"701002\" NAME=\"Rack\"/><THIRD_PARTY_DEVICE DEF_ID=\"701005\"/>"
          "<UNKNOWN_DEVICE DEF_ID=\"701002\" NAME=\"y\"/>",
          true, 2, {}, {}, 0 },
        // A list in any letter case.
        { "<project_preset_list DEF_ID=\"78100\"><PROJECT_PRESET DEF_ID=\"78101\" ID=\"1\" NAME=\"Listed\"/></project_preset_list>",
          true, 0, { "Listed" }, {}, 0 },
        // A list and bare presets: the bare ones would be lost, so the file is refused.
        { "<project_preset_list DEF_ID=\"78100\"><PROJECT_PRESET DEF_ID=\"78101\" ID=\"1\" NAME=\"Listed\"/></project_preset_list>"
          "<PROJECT_PRESET DEF_ID=\"78101\" ID=\"2\" NAME=\"Bare\"/>",
          false, 0, {}, {}, 0 },
        // Bare presets only when there is no list.
        { "<PROJECT_PRESET DEF_ID=\"78101\" ID=\"2\" NAME=\"Bare\"/><Project_Preset DEF_ID=\"78101\" ID=\"3\" NAME=\"Old\"/>",
          true, 0, { "Bare", "Old" }, {}, 0 },
        // The last SCHEDULER and the last CTL_SCHEMATIC win.
        { "<SCHEDULER DEF_ID=\"130017\"><SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"First\"/></SCHEDULER>"
          "<scheduler DEF_ID=\"130017\"><SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"Second\"/></scheduler>"
          "<CTL_SCHEMATIC DEF_ID=\"130022\" MAX_IO_BUF=\"5\"/><ctl_schematic DEF_ID=\"130022\" MAX_IO_BUF=\"9\"/>",
          true, 0, {}, { "Second" }, 9 },
    };

    for (const auto& c : cases)
    {
        auto project = loadProject ("<PROJECT DEF_ID=\"130001\" NAME=\"P\">" + c.body + "</PROJECT>", c.loads);
        EXPECT_EQ (project->children.size(), c.children) << c.body;

        juce::StringArray presets, schedules;

        for (auto* child : project->XgetPresetContainer()->children)
            presets.add (dynamic_cast<XProjectPreset*> (child)->name);

        for (auto* child : project->XgetScheduler()->children)
            schedules.add (dynamic_cast<XNamedComponent*> (child)->name);

        EXPECT_EQ (presets, c.presets) << c.body;
        EXPECT_EQ (schedules, c.schedules) << c.body;
        EXPECT_EQ (project->XgetControlSchematic()->maxIOBuffer, c.maxIOBuffer) << c.body;
        EXPECT_FALSE (project->modified);
        EXPECT_FALSE (project->XgetPresetContainer()->modified);
        EXPECT_TRUE (project->XgetUndoBuffer().empty());
    }

    auto defaults = loadProject ("<PROJECT DEF_ID=\"130001\"/>");
    EXPECT_EQ (defaults->projectType, 0);
    EXPECT_EQ (defaults->powerOnPreset, 1000);
    EXPECT_TRUE (defaults->companyName.isEmpty() && defaults->key.isEmpty() && defaults->projectID.isEmpty());
}

TEST_F (XProjectContainerTest, AChildThatCannotBeBuiltFailsTheLoad)
{
    const juce::String bodies[] = {
        "<PELORAND_DEVICE DEF_ID=\"699999\" NAME=\"An ID no class has\"/>",
        "<DANTE_DEVICE DEF_ID=\"2000001\"/>",
        "<COMPONENT DEF_ID=\"280004\"/>",   // a port cannot stand in a project
        "<SCHEDULER DEF_ID=\"130017\"><SCHEDULE_OBJECT DEF_ID=\"78103\" TYPE=\"7\"/></SCHEDULER>",
    };

    for (const auto& body : bodies)
        loadProject ("<PROJECT DEF_ID=\"130001\">" + body + "</PROJECT>", false);
}

TEST_F (XProjectContainerTest, PowerOnPresetPropertyAndItsResetWhenThePresetGoes)
{
    auto project = newProject();
    auto* presets = project->XgetPresetContainer();
    presets->XaddProjectPresetData (4, "Four", true);
    presets->XaddProjectPresetData (9, "Nine", true);

    XPropertyDataList list;
    project->XloadPropertyAttributes (list, true, true);
    EXPECT_FALSE (list.XgetPropertyData (113).present);

    project->projectType = 1;
    list.XclearAll();
    project->XloadPropertyAttributes (list, true, true);
    EXPECT_TRUE (list.XgetPropertyData (113).present);
    EXPECT_EQ (list.XgetPropertyData (113).value.toString(), "Last Power Off Value");
    EXPECT_EQ (list.XgetPropertyData (113).optionIDs, (juce::Array<int> { 201, 5, 10 }));
    EXPECT_FALSE (list.XgetPropertyData (113).readOnly);

    struct Case { juce::String text; bool changed; int stored; };
    const Case cases[] = { { "Nine", true, 9 }, { "Nine", false, 9 }, { "Unknown", true, 1000 }, { "Four", true, 4 },
                           { "Last Power Off Value", true, 1000 } };

    for (const auto& c : cases)
    {
        project->modified = false;
        juce::var value (c.text);
        EXPECT_EQ (project->XupdatePropertyAttributes (113, value), c.changed) << c.text;
        EXPECT_EQ (project->powerOnPreset, c.stored) << c.text;
        EXPECT_EQ (project->modified, c.changed) << c.text;
    }

    juce::var other ("x");
    EXPECT_FALSE (project->XupdatePropertyAttributes (112, other));

    // The preset that is the power-on preset goes: the next change message resets it.
    project->powerOnPreset = 9;
    project->modified = false;
    presets->XremoveChild (presets->XgetProjectPreset (9));
    presets->XnotifyPresetModified();
    EXPECT_EQ (project->powerOnPreset, 1000);

    project->powerOnPreset = 4;
    project->XpresetModified (nullptr);
    presets->XnotifyPresetModified();
    EXPECT_EQ (project->powerOnPreset, 4);
}

TEST_F (XProjectContainerTest, ThirdPartyRequestsReachTheDSPDeviceOfTheirComponentID)
{
    auto project = newProject();
    auto* plain = addSiteDevice (*project, "Plain");
    auto* dsp = addSiteDevice (*project, "DSP");
    dsp->dsp = true;

    struct Listener : XProject3rdPartyConfigListener
    {
        Listener (juce::StringArray& l, juce::String n) : log (l), name (n) {}
        void X3rdPartyConfigModified() override { log.add (name); }
        juce::StringArray& log;
        juce::String name;
    };

    juce::StringArray heard;
    Listener first (heard, "first"), second (heard, "second");
    project->XaddProject3rdPartyConfigListener (&first);
    project->XaddProject3rdPartyConfigListener (&second);
    project->XaddProject3rdPartyConfigListener (&first);

    juce::String nameA ("Gain_1"), nameB ("Gain_2");
    EXPECT_TRUE (project->XpropagateParentCheck3rdPartyControlConfigNameRequest (dsp->componentID, nameA));
    EXPECT_FALSE (project->XpropagateParentCheck3rdPartyControlConfigNameRequest (plain->componentID, nameA));
    EXPECT_FALSE (project->XpropagateParentCheck3rdPartyControlConfigNameRequest (999, nameA));

    EXPECT_TRUE (project->XpropagateParentSet3rdPartyControlConfigRequest (0, dsp->componentID, 3, nameA));
    EXPECT_TRUE (project->XpropagateParentSet3rdPartyControlConfigRequest (1, dsp->componentID, 3, nameB));
    EXPECT_FALSE (project->XpropagateParentSet3rdPartyControlConfigRequest (2, dsp->componentID, 3, nameA));
    EXPECT_FALSE (project->XpropagateParentSet3rdPartyControlConfigRequest (0, plain->componentID, 3, nameA));
    EXPECT_EQ (project->XpropagateParentCheck3rdPartyControlConfigCountRequest (dsp->componentID), 2);
    EXPECT_EQ (project->XpropagateParentCheck3rdPartyControlConfigCountRequest (plain->componentID), 0);
    EXPECT_FALSE (project->XpropagateParentCheck3rdPartyControlConfigNameRequest (dsp->componentID, nameB));

    EXPECT_TRUE (project->XpropagateParentRemove3rdPartyControlConfigRequest (0, dsp->componentID, 3));
    EXPECT_FALSE (project->XpropagateParentRemove3rdPartyControlConfigRequest (5, dsp->componentID, 3));
    EXPECT_EQ (heard, (juce::StringArray { "second", "first", "second", "first", "second", "first" }));
}

TEST_F (XProjectContainerTest, ControlAddressesInUseAreFoundAmongControlMappedDevices)
{
    auto project = newProject();
    auto* unmappable = addSiteDevice (*project, "One");
    auto* mapped = addSiteDevice (*project, "Two");
    unmappable->XsetControlDeviceID ("10.0.0.5");
    mapped->XsetControlDeviceID ("10.0.0.6");
    mapped->controlMapped = true;

    juce::String address ("10.0.0.6"), message;
    EXPECT_TRUE (project->XpropagateParentCheckConfigIPUsedRequest (address, message));
    EXPECT_EQ (message, "used by Two");

    juce::String other ("10.0.0.5");
    message = {};
    EXPECT_FALSE (project->XpropagateParentCheckConfigIPUsedRequest (other, message));
    EXPECT_TRUE (message.isEmpty());
}

TEST_F (XProjectContainerTest, ModifiedStateKeyProjectIDAndTitleBlockTexts)
{
    auto project = newProject();
    auto* device = addSiteDevice (*project, "Rack");
    project->XgetPresetContainer()->XaddProjectPresetData (1, "One", true);
    EXPECT_TRUE (project->modified);

    project->XpropagateChildModifiedState (false);
    EXPECT_FALSE (project->modified || device->modified || project->XgetPresetContainer()->modified
                  || project->XgetScheduler()->modified || project->XgetControlSchematic()->modified);

    project->XsetProjectKey (juce::String (juce::String ("secret").hashCode64()));
    EXPECT_TRUE (project->modified);
    EXPECT_EQ (project->key, juce::String (juce::String ("secret").hashCode64()));

    const auto before = juce::Time::currentTimeMillis();
    project->XreGenerateProjectID();
    EXPECT_GE (project->projectID.getLargeIntValue(), before);
    EXPECT_LE (project->projectID.getLargeIntValue(), juce::Time::currentTimeMillis());

    juce::String company, address, writer;
    project->XsetName ("Hall");
    project->author = "Ann";
    project->XgetProjectFrameTexts (company, address, writer);
    EXPECT_EQ (company, "Hall");
    project->companyName = "Acme";
    project->XgetProjectFrameTexts (company, address, writer);
    EXPECT_EQ (company, "Acme");
    EXPECT_EQ (writer, "Ann");
}
