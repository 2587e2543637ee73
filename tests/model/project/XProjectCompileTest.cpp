#include <gtest/gtest.h>

#include "model/devices/DeviceFixtures.h"

#include "model/dsp/DSPFixtures.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectSchedules.h"
#include "services/XUtility.h"
#include "support/TestPrograms.h"

/** A card-slot device whose compile is recorded and answers as set. */
class RecordingCompileDevice : public XVarnelBaseDevice
{
public:
    using XVarnelBaseDevice::XVarnelBaseDevice;

    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>&,
                         juce::HashMap<short, XDeviceGenericParameterID*>&, juce::HashMap<short, QueltoDSPType>&, bool& included,
                         juce::String& target, bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override
    {
        order->add (name);
        seenDevices = deviceIDs.size();
        included = true;
        target = "unit of " + name;
        online = true;
        modifiedType = answer;

        if (fail)
        {
            message << "cannot compile " << name << "\n";
            status = QUELTO_RESULT_ERROR;
        }

        return ! fail;
    }

    juce::StringArray* order = nullptr;
    QueltoDSPNetlistModifiedType answer = QUELTO_NETLIST_DIFFERENT;
    bool fail = false;
    int seenDevices = 0;
};

class ProjectCompileTest : public DeviceFixtures::DeviceTest
{
protected:
    static constexpr QueltoObjectID controlDeviceID = 700165;   // a Varnel control device in the object table

    void SetUp() override
    {
        DeviceTest::SetUp();
        project = make<XProjectContainer> (130001);
        ASSERT_NE (project, nullptr);
    }

    RecordingCompileDevice* addDevice (QueltoObjectID id, const juce::String& deviceName)
    {
        auto device = cardDevice<RecordingCompileDevice> (id, project.get());
        device->XsetName (deviceName);
        device->order = &order;
        auto* placed = device.get();
        project->XaddChild (device.release());
        return placed;
    }

    bool compile()
    {
        devices.clear();
        return project->xcompileProject (devices, names, first, texts, second, third, modified, push, backup, backupMessage,
                                         backupAllowed, message, status);
    }

    juce::File appFile (const juce::String& name) const { return folder.child (name); }

    std::unique_ptr<XProjectContainer> project;
    juce::StringArray order;
    juce::Array<XBaseDevice*> devices;
    juce::Array<juce::String> names, texts;
    juce::Array<bool> first, second, third, push, backup;
    juce::Array<QueltoDSPNetlistModifiedType> modified;
    juce::String backupMessage, message;
    bool backupAllowed = false;
    QueltoResultStatus status = QUELTO_RESULT_OK;
};

TEST_F (ProjectCompileTest, ControlDevicesCompileFirstAndEveryDeviceReports)
{
    auto* dsp = addDevice (DeviceFixtures::varnelDSPDefinitionID, "Main DSP");
    addDevice (controlDeviceID, "Wall Control");
    dsp->answer = QUELTO_NETLIST_SAME;

    ASSERT_TRUE (compile()) << message;
    EXPECT_EQ (order, juce::StringArray ({ "Wall Control", "Main DSP" }));
    EXPECT_EQ (names, juce::Array<juce::String> ({ "Wall Control", "Main DSP" }));
    EXPECT_EQ (texts[1], "unit of Main DSP");
    EXPECT_EQ (first, juce::Array<bool> ({ true, true }));
    EXPECT_EQ (third, first);
    EXPECT_EQ (push, juce::Array<bool> ({ true, false }));   // the unit already holds the DSP design
    EXPECT_EQ (backup, juce::Array<bool> ({ false, false }));
    EXPECT_EQ (dsp->seenDevices, 2);

    // Without a project file there is nothing to back up, and that is allowed.
    EXPECT_TRUE (backupAllowed);
    EXPECT_FALSE (backupMessage.isEmpty());
}

TEST_F (ProjectCompileTest, AFailingDeviceStopsWithTheArraysSoFar)
{
    addDevice (DeviceFixtures::varnelDSPDefinitionID, "First");
    addDevice (DeviceFixtures::varnelDSPDefinitionID, "Broken")->fail = true;
    addDevice (DeviceFixtures::varnelDSPDefinitionID, "Never");

    EXPECT_FALSE (compile());
    EXPECT_EQ (order, juce::StringArray ({ "First", "Broken" }));
    EXPECT_EQ (names, juce::Array<juce::String> ({ "First" }));
    EXPECT_EQ (message, "cannot compile Broken\n");
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
}

TEST_F (ProjectCompileTest, AnEmptySchedulerGivesTheBareFileAndItsHash)
{
    ASSERT_NE (project->XgetScheduler(), nullptr);
    ASSERT_TRUE (compile()) << message;

    const auto file = appFile ("systemScheduler.conf");
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<SCHEDULE_LIST>\n</SCHEDULE_LIST>\n</QUELTO>");

    int exitCode = -1;
    const auto md5 = runProgram ({ "md5sum", file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0);
    EXPECT_EQ (XUtility::XgenerateFileHashCode (file), md5.upToFirstOccurrenceOf (" ", false, false).trim());
}

TEST_F (ProjectCompileTest, TheControlSchematicIsWrittenWithItsHighestBuffer)
{
    project->XgetControlSchematic()->maxIOBuffer = 77;
    ASSERT_TRUE (compile()) << message;

    const auto file = appFile ("ProjectControlSchematic.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/QUELTO_HEADER/@XML_TYPE)"), "1");
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/CTL_SCHEMATIC/@MAX_IO_BUF)"), "0");   // an empty schematic hands out nothing
    EXPECT_EQ (project->XgetControlSchematic()->maxIOBuffer, 0);
    EXPECT_FALSE (appFile ("temp_ProjectControlSchematic.xml").exists());
}

TEST_F (ProjectCompileTest, AFolderThatCannotBeWrittenKeepsThePreviousFiles)
{
    // The files' places are taken by folders: nothing can be renamed over them.
    appFile ("systemScheduler.conf").createDirectory();
    EXPECT_FALSE (compile());
    EXPECT_EQ (countLog ("XProjectScheduleContainer::XcompileScheduler: Cannot create config files. Scheduler NOT saved!"), 1);
    EXPECT_TRUE (appFile ("systemScheduler.conf").isDirectory());

    appFile ("systemScheduler.conf").deleteRecursively();
    appFile ("ProjectControlSchematic.xml").replaceWithText ("previous");
    appFile ("temp_ProjectControlSchematic.xml").createDirectory();
    EXPECT_FALSE (compile());
    EXPECT_EQ (countLog ("XControlSchematicContainer::XsaveControlSchematicXML: Error creating temp file"), 1);
    EXPECT_EQ (appFile ("ProjectControlSchematic.xml").loadFileAsString(), "previous");
}

/** A control-logic bridge block of a test definition. */
class ProjectCompileTestBridge : public XCTLIOModuleComponent {};

TEST_F (ProjectCompileTest, ControlLogicIsNumberedBoundToTheMappedUnitsAndListsItsDriversOnce)
{
    DSPFixtures::addDSPDefinition ("<DEFINITION ID=\"25\" NAME=\"BRIDGE_C\"><IO G_1_T_17_IN=\"1\" G_1_T_17_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/></DEFINITION>");
    DSPFixtures::ScopedClasses classes;
    classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new ProjectCompileTestBridge(); });

    auto* dsp = addDevice (DeviceFixtures::varnelDSPDefinitionID, "Main DSP");
    dsp->controlDeviceID = 0x1122;   // a device of control mapping is addressed by its control ID
    auto* logic = project->XgetControlSchematic();
    juce::Array<XCTLIOModuleComponent*> bridges;

    for (int protocol : { 7, 0, 7 })
    {
        auto bridge = XObjectFactory::XcreateOwned<XCTLIOModuleComponent> (25, logic);
        bridge->inputChannelCount = bridge->outputChannelCount = 1;
        bridge->XreConstructIOPointsFromDefinition();

        if (protocol != 0)
        {
            XDSPGenericParameterID parameter;
            parameter.PROTOCOL = protocol;
            bridge->XaddDSPParameter (&parameter);
        }
        else
        {
            XDSPQueltoParameterID parameter;
            parameter.XsetDeviceProjectPermID (dsp->componentID);
            bridge->XaddDSPParameter (&parameter);
        }

        bridges.add (bridge.get());
        logic->XaddChild (bridge.release());
    }

    // The last block feeds the first: the first runs last, the others in child order.
    ModelFixtures::linkPoints (bridges[2], 0, bridges[0], 0);
    ASSERT_TRUE (compile()) << message;

    EXPECT_EQ (bridges[1]->dynamicID, 0);
    EXPECT_EQ (bridges[2]->dynamicID, 1);
    EXPECT_EQ (bridges[0]->dynamicID, 2);
    EXPECT_EQ (bridges[0]->XgetInputBuffer (0), 2);
    EXPECT_EQ (bridges[2]->XgetOutputBuffer (0), 2);
    EXPECT_EQ (logic->maxIOBuffer, 2);
    EXPECT_EQ (bridges[1]->XgetDSPParameter()->XgetDevicePhysicalID(), 0x1122u);
    EXPECT_EQ (logic->installedDriverIDs, juce::Array<juce::uint32> ({ 7 }));

    const auto file = appFile ("ProjectControlSchematic.xml");
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/CTL_SCHEMATIC/@INSTALLED_DRIVERS)"), "7");
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/CTL_SCHEMATIC/@MAX_IO_BUF)"), "2");
    EXPECT_EQ (xmllintXPath (file, "count(/QUELTO/CTL_SCHEMATIC/COMPONENT)"), "3");
}
