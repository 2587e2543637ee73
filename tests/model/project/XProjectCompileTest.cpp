#include <gtest/gtest.h>

#include "model/devices/DeviceFixtures.h"

#include "ids/XVarnelDeviceID.h"
#include "model/dsp/DSPFixtures.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectSchedules.h"
#include "services/XInstanceHome.h"
#include "services/XUtility.h"
#include "support/TestLockedFolder.h"
#include "support/TestPrograms.h"
#include "support/TestTimeZone.h"

/** A card-slot device whose compile is recorded and answers as set, with the project options
    of a DSP device. */
class RecordingCompileDevice : public XVarnelBaseDevice,
                               public XDSPBaseDevice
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

    bool XhasScheduleOption() override { return scheduleOption; }
    bool XhasControllerOption() override { return controllerOption; }

    juce::StringArray* order = nullptr;
    QueltoDSPNetlistModifiedType answer = QUELTO_NETLIST_DIFFERENT;
    bool scheduleOption = false, controllerOption = false;
    bool fail = false;
    int seenDevices = 0;
};

class ProjectCompileTest : public DeviceFixtures::DeviceTest,
                           protected ProjectFixtures::ProjectCompile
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

    bool compile() { return ProjectCompile::compile (*project); }

    /** Where this instance's compile writes a file for its loads. */
    juce::File appFile (const juce::String& name) const { return XInstanceHome::XgetCompileFile (name); }

    std::unique_ptr<XProjectContainer> project;
    juce::StringArray order;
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

TEST_F (ProjectCompileTest, SchedulesCompileInTheComputersZoneAsItIsNow)
{
    // A daily entry made at 20:00 in UTC+2; the computer's zone then changes to UTC-5 while the
    // program runs, before anything read it again: the same instant is 13:00 there.
    ScopedTimeZone zone ("Etc/GMT-2");
    ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (3, "Evening", false));
    auto* entry = dynamic_cast<XProjectScheduleComponent*> (XBaseObject::XcreateObject (78103, project->XgetScheduler(), nullptr));
    ASSERT_NE (entry, nullptr);
    entry->presetID = 3;
    project->XgetScheduler()->XaddChild (entry);
    EXPECT_FALSE (entry->XsetStart (2027, 0, 4, 20 * 60));
    ASSERT_TRUE (entry->XsetRecurringType (1));
    zone.changeUnread ("Etc/GMT+5");

    ASSERT_TRUE (compile()) << message;
    const auto text = appFile ("systemScheduler.conf").loadFileAsString();
    EXPECT_TRUE (text.contains ("<SCHEDULE TYPE=\"Daily\" PRESET=\"3\" START_DATE=\"2027-01-04\" END_DATE=\"2027-01-05\" TIME=\"13:00\" MONTH=\"1\" DAY=\"4\" DAY_OF_WEEK=\"1\">"))
        << text;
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

    // The schematic's file is a link into a folder that refuses new files: its staging file
    // cannot be made beside the real file, and nothing is written beside the link.
    appFile ("systemScheduler.conf").deleteRecursively();
    const auto shut = appFile ("shut");
    ASSERT_TRUE (shut.createDirectory());
    ASSERT_TRUE (shut.getChildFile ("ProjectControlSchematic.xml").replaceWithText ("previous"));
    ASSERT_TRUE (shut.getChildFile ("ProjectControlSchematic.xml").createSymbolicLink (appFile ("ProjectControlSchematic.xml"), true));

    {
        TestLockedFolder::Locked locked (shut);
        ASSERT_TRUE (locked.locked());
        EXPECT_FALSE (compile());
    }

    EXPECT_EQ (countLog ("XControlSchematicContainer::XsaveControlSchematicXML: Error creating temp file"), 1);
    EXPECT_EQ (appFile ("ProjectControlSchematic.xml").loadFileAsString(), "previous");
    EXPECT_TRUE (appFile ("ProjectControlSchematic.xml").isSymbolicLink());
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

TEST_F (ProjectCompileTest, AVarnelDSPUnitIsPushedWhenItsProjectRolesDifferAndTheSchedulerMasterTakesTheBackup)
{
    constexpr juce::uint64 unitID = 0x0A0B0C0D;
    constexpr QueltoObjectID varnelDSPUnit = 320008, varnelControlUnit = 320009;
    auto* unit = addUnit<XPhysicalDevice> (unitID);
    auto* dsp = addDevice (DeviceFixtures::varnelDSPDefinitionID, "Main DSP");
    ASSERT_TRUE (dsp->XmapPhysicalDevice ((juce::int64) unitID));
    dsp->answer = QUELTO_NETLIST_SAME;   // the unit already holds the design

    // The role files as the compile writes them.
    ASSERT_TRUE (compile()) << message;
    const auto schedulerHash = XUtility::XgenerateFileHashCode (appFile ("systemScheduler.conf"));
    const auto controlHash = XUtility::XgenerateFileHashCode (appFile ("ProjectControlSchematic.xml"));
    ASSERT_TRUE (schedulerHash.isNotEmpty() && controlHash.isNotEmpty());

    enum Record { none, stale, current };   // the unit's identity record: none, other hashes, the files' hashes

    struct Row
    {
        const char* what;
        bool schedule, controller;       // the device's options
        bool unitSchedules, unitControls;
        Record record;
        QueltoObjectID unitClass;
        QueltoDSPNetlistModifiedType answer;
        bool push;
    };

    const Row rows[] = {
        { "no roles on either side",                   false, false, false, false, current, varnelDSPUnit, QUELTO_NETLIST_SAME, false },
        { "scheduler asked, the unit runs none",       true,  false, false, false, current, varnelDSPUnit, QUELTO_NETLIST_SAME, true },
        { "scheduler on both sides, same file",        true,  false, true,  false, current, varnelDSPUnit, QUELTO_NETLIST_SAME, false },
        { "scheduler on both sides, other file",       true,  false, true,  false, stale,   varnelDSPUnit, QUELTO_NETLIST_SAME, true },
        { "the unit still runs a scheduler",           false, false, true,  false, stale,   varnelDSPUnit, QUELTO_NETLIST_SAME, true },
        { "controller on both sides, same file",       false, true,  false, true,  current, varnelDSPUnit, QUELTO_NETLIST_SAME, false },
        { "controller on both sides, other file",      false, true,  false, true,  stale,   varnelDSPUnit, QUELTO_NETLIST_SAME, true },
        { "the unit still runs the control logic",     false, false, false, true,  current, varnelDSPUnit, QUELTO_NETLIST_SAME, true },
        { "both roles on both sides, same files",      true,  true,  true,  true,  current, varnelDSPUnit, QUELTO_NETLIST_SAME, false },
        { "a unit without record runs no role",        true,  false, true,  false, none,    varnelDSPUnit, QUELTO_NETLIST_SAME, true },
        { "no role, a unit without record",            false, false, true,  true,  none,    varnelDSPUnit, QUELTO_NETLIST_SAME, false },
        { "a unit of another kind is not compared",    true,  true,  false, false, current, varnelControlUnit, QUELTO_NETLIST_SAME, false },
        { "a design push stays a push",                false, false, false, false, current, varnelDSPUnit, QUELTO_NETLIST_DIFFERENT, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        dsp->scheduleOption = row.schedule;
        dsp->controllerOption = row.controller;
        dsp->answer = row.answer;
        unit->objectID = row.unitClass;

        if (row.record == none)
        {
            proxies.getLast()->XsetDeviceIDObject (nullptr);
        }
        else
        {
            auto* record = new XVarnelDeviceID();
            record->schedulerEnabled = row.unitSchedules;
            record->controllerEnabled = row.unitControls;
            record->schedulerHash = row.record == current ? schedulerHash : "0123456789abcdef0123456789abcdef";
            record->controllerHash = row.record == current ? controlHash : "0123456789abcdef0123456789abcdef";
            proxies.getLast()->XsetDeviceIDObject (record);
        }

        ASSERT_TRUE (compile()) << message;
        ASSERT_EQ (push.size(), 1);
        EXPECT_EQ (push[0], row.push);
        EXPECT_EQ (backup[0], row.schedule);   // without a project file a backup is allowed
    }

    // Unmapped, the device's unit is not compared.
    dsp->scheduleOption = true;
    dsp->answer = QUELTO_NETLIST_SAME;
    proxies.getLast()->XsetDeviceIDObject (nullptr);
    unit->objectID = varnelDSPUnit;
    dsp->XunMapPhysicalDevice();
    ASSERT_TRUE (compile()) << message;
    EXPECT_FALSE (push[0]);

    // The scheduler master takes the backup only when the project file passes the size check.
    project->projectFilePath = folder.child ("gone.qpj").getFullPathName();
    ASSERT_TRUE (compile()) << message;
    EXPECT_FALSE (backupAllowed);
    EXPECT_FALSE (backup[0]);

    const auto file = folder.child ("project.qpj");
    ASSERT_TRUE (file.replaceWithText ("<QUELTO/>"));
    project->projectFilePath = file.getFullPathName();
    ASSERT_TRUE (compile()) << message;
    EXPECT_TRUE (backupAllowed);
    EXPECT_TRUE (backup[0]);

    // Devices compiled by an earlier call keep their flags: only this call's devices are checked.
    juce::Array<XBaseDevice*> earlier { nullptr };
    devices = earlier;
    names = { juce::String() };
    texts = { juce::String() };
    first = second = third = push = backup = { false };
    modified = { QUELTO_NETLIST_SAME };
    ASSERT_TRUE (project->xcompileProject (devices, names, first, texts, second, third, modified, push, backup, backupMessage,
                                           backupAllowed, message, status)) << message;
    EXPECT_EQ (devices.size(), 2);
    EXPECT_EQ (backup, juce::Array<bool> ({ false, true }));
}
