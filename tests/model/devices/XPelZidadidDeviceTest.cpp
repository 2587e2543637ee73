/*
 * Runs one device class through its different definitions and checks the child it creates, its
 * validation, its compile and the push to its mapped unit. The pushes go to recording proxies,
 * whose commands and last values are then compared with a table. Compile and push work as a pair:
 * the compile prepares what the push sends, and the push uses it up. Further tests cover a console
 * without a unit, one that may not be saved, and the answers and saved attributes of a DSP
 * definition.
 */
#include "model/devices/DeviceFixtures.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "services/XLiteral.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "support/LiveUnits.h"

using namespace DeviceFixtures;

class XPelZidadidDeviceTest : public DeviceTest
{
protected:
    // Creates the default child before the console joins the project, and returns a plain pointer
    // that is valid while the project keeps the console. The null check is an EXPECT because a
    // function that returns a value can't use ASSERT.
    XPelZidadidDevice* placeConsole (XProjectContainer& project, QueltoObjectID id, const juce::String& consoleName)
    {
        auto device = make<XPelZidadidDevice> (id, &project);
        EXPECT_NE (device, nullptr);
        device->XcreateDefaultChild();
        device->XsetName (consoleName);
        auto* placed = device.get();
        project.XaddChild (device.release());
        return placed;
    }

    template <typename UnitType, typename ProxyType>
    void addRecordingUnit (juce::uint64 id)
    {
        // The proxy goes into the array first, which owns it, and the unit is built on that same
        // object. The unit is initialised before the manager adopts it under the id that devices
        // are mapped by.
        recordingProxies.add (new RecordingProxy<ProxyType> (id));
        auto* unit = new UnitType (recordingProxies.getLast());
        unit->XobjectInitialize();
        XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);
    }

    // Owns the proxies and deletes them with the fixture, so a record read through a unit stays
    // valid for the whole test.
    juce::OwnedArray<XDeviceProxy> recordingProxies;
};

TEST_F (XPelZidadidDeviceTest, EachCompileTypeHasItsChildCompileAndPush)
{
    // The ids 2 to 7 are the ones in the unit column of the table below. Each definition is mapped
    // to the kind of unit it is meant to be compiled for.
    addRecordingUnit<XPelorandTouchPhysicalDevice, XPelorandTouchDeviceProxy> (2);
    addRecordingUnit<XPelorandMiniPhysicalDevice, XPelorandMiniDeviceProxy> (3);
    addRecordingUnit<XPelorandPCPhysicalDevice, XPelorandPCDeviceProxy> (4);
    addRecordingUnit<XPelorandSMPhysicalDevice, XPelorandSMDeviceProxy> (5);
    addRecordingUnit<XVarnelControlPhysicalDevice, XVarnelControlDeviceProxy> (6);
    addRecordingUnit<XPelorandPhysicalDevice, XPelorandDeviceProxy> (7);

    struct Case
    {
        const char* what;
        QueltoObjectID id;
        juce::uint64 unit;
        const char* child;        // the default child's element, empty for none
        const char* command;      // what the unit's proxy is asked, empty for nothing
        const char* sentElement;  // the element name of the device file it is sent, if any
        // The value the push returns, which isn't the same as something being sent: the Varnel DSP
        // row expects true although its proxy is asked nothing.
        bool pushed;
    };

    const Case cases[] = {
        { "touch panel", 200001, 2, "TOUCH_PANEL", "17 mode0 image image Console", "PELPANEL_TOUCH_DEVICE", true },
        { "mini panel", 200002, 3, "MINI_PANEL", "18 mode0 image image Console 1", "PELPANEL_MINI_DEVICE", true },
        { "PC panel", 200003, 4, "PC_PANEL", "17 mode0 image image Console", "PELPANEL_PC_DEVICE", true },
        { "site manager", 200004, 5, "WEB_SERVER", "", nullptr, false },
        { "Varnel control", 200005, 6, "VARNEL_PANEL", "19 mode0 image Console", "VARNEL_CONTROL_DEVICE", true },
        { "Varnel DSP", 200006, 7, "", "", nullptr, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A project of its own for each row keeps the consoles apart, so all of them can have the
        // same id-independent name that the expected commands contain.
        auto project = make<XProjectContainer> (130001);
        auto* console = placeConsole (*project, c.id, "Console");
        const auto text = elementText (*console);
        EXPECT_TRUE (text.startsWith ("\n<PELZIDADID_DEVICE DEF_ID=\"" + juce::String (c.id) + "\"")) << text;

        if (juce::String (c.child).isNotEmpty())
            EXPECT_TRUE (text.contains ("\n<" + juce::String (c.child) + " ")) << text;
        else
            EXPECT_TRUE (console->children.isEmpty());

        QueltoResultStatus validation = QUELTO_RESULT_OK;
        juce::String validationText;
        EXPECT_TRUE (console->XvalidateDeviceForSave (validation, validationText));
        // This holds for all six rows, the Varnel DSP included. The definition 200000 in the last
        // test is the one that answers true.
        EXPECT_FALSE (console->XisDSPDevice());

        ASSERT_TRUE (console->XmapPhysicalDevice ((juce::int64) c.unit));
        XDeviceCompileMaps maps;
        // included starts as false, so the true expected below has to come from the compile.
        bool included = false, online = false;
        juce::String target, message;
        auto modified = QUELTO_NETLIST_NOT_COMPARED;
        auto status = QUELTO_RESULT_OK;
        EXPECT_TRUE (console->XcompileDevice (maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters, maps.dspTypes,
                                              included, target, online, modified, message, status)) << message;
        EXPECT_TRUE (included);
        EXPECT_EQ (target, "Unit " + juce::String ((juce::int64) c.unit));

        juce::Array<XPhysicalDevice*> units;
        message.clear();
        EXPECT_EQ (console->XpushProjectToPhysicalDevice (units, false, false, message), c.pushed) << message;

        auto& record = recordOf (console->mappedUnit->XgetDeviceProxy());
        EXPECT_EQ (record.commands.joinIntoString ("|"), c.command);

        if (c.sentElement != nullptr)
        {
            auto* sent = record.lastValues[0].getObject();
            juce::String sentText;

            // A panel's file is the first value sent. The Varnel control's is a schematic in
            // second place, so that is tried when the first value is no panel configuration. Both
            // are read with their size, without relying on a terminating zero.
            if (auto* config = dynamic_cast<XPelorandPanelConfig*> (sent))
                sentText = juce::String::fromUTF8 ((const char*) config->XgetConfig().getData(), (int) config->XgetConfig().getSize());
            else if (auto* schematic = dynamic_cast<XDSPQueltoSchematic*> (record.lastValues[1].getObject()))
                sentText = juce::String::fromUTF8 ((const char*) schematic->XgetBuffer(), (int) schematic->XgetBufferSize());

            EXPECT_TRUE (sentText.contains ("<" + juce::String (c.sentElement) + " DEF_ID=")) << sentText;
        }

        if (c.id == 200004)
        {
            EXPECT_TRUE (message.contains ("Console")) << message;
        }

        // The push took the images: a second one finds nothing compiled.
        if (c.pushed && juce::String (c.command).isNotEmpty())
        {
            message.clear();
            EXPECT_FALSE (console->XpushProjectToPhysicalDevice (units, false, false, message));
            EXPECT_EQ (message, XLiteral::XgetLiteral (68) + "Console\n");
        }
    }
}

// An unmapped console is skipped, not failed: the compile returns true with a warning, builds no
// panel configuration and reports the console as not included. The push that follows does fail.
TEST_F (XPelZidadidDeviceTest, UnmappedAndUndefinedConsoles)
{
    auto project = make<XProjectContainer> (130001);
    auto* console = placeConsole (*project, 200003, "Desk");

    XDeviceCompileMaps maps;
    // Starts as true, the opposite of the test above, so that the false expected below proves the
    // compile sets it.
    bool included = true, online = false;
    juce::String target, message;
    auto modified = QUELTO_NETLIST_NOT_COMPARED;
    auto status = QUELTO_RESULT_OK;
    EXPECT_TRUE (console->XcompileDevice (maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters, maps.dspTypes,
                                          included, target, online, modified, message, status));
    EXPECT_FALSE (included);
    EXPECT_EQ (status, QUELTO_RESULT_WARNING);
    EXPECT_EQ (console->panelConfig, nullptr);

    juce::Array<XPhysicalDevice*> units;
    EXPECT_FALSE (console->XpushProjectToPhysicalDevice (units, false, false, message));
    // message isn't cleared after the compile, so this exact comparison also fails if text from
    // the compile is still in it.
    EXPECT_EQ (message, XLiteral::XgetLiteral (12) + "Desk" + XLiteral::XgetLiteral (15) + "\n");

    // A console without a Pelorand definition is not saved.
    auto bare = make<XPelZidadidDevice> (200200);
    ASSERT_NE (bare, nullptr);
    status = QUELTO_RESULT_OK;
    message.clear();
    EXPECT_FALSE (bare->XvalidateDeviceForSave (status, message));
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_EQ (message, XLiteral::XgetLiteral (71) + "VAL0001\n");
    EXPECT_EQ (bare->XgetDeviceVendor(), "Quelto");
    EXPECT_EQ (bare->XgetDeviceImageName(), "device_default_png");
    EXPECT_TRUE (bare->XisDeviceFixedArchitecture());
    EXPECT_EQ (bare->XgetNetworkViewGUIObjectID(), 410001);
}

TEST_F (XPelZidadidDeviceTest, QueriesComeFromThePelorandDefinition)
{
    auto dsp = make<XPelZidadidDevice> (200000);
    ASSERT_NE (dsp, nullptr);
    EXPECT_TRUE (dsp->XisDSPDevice());
    EXPECT_EQ (dsp->XgetDeviceModel(), "GENERIC_PELORAND_DSP");
    EXPECT_EQ (dsp->XgetDevicePhysicalProcessorName(), "PROC_GENERIC_PELORAND");
    EXPECT_EQ (dsp->XgetNumIOPoints (4, 0), 4);
    EXPECT_EQ (dsp->XgetNumIOPoints (5, 1), 2);
    EXPECT_EQ (dsp->XgetNumIOPoints (9, 2), 0);
    EXPECT_EQ (dsp->XgetDeviceMaxAudioIO(), 16);
    EXPECT_EQ (dsp->XgetDeviceHWModuleID(), 513);
    EXPECT_TRUE (dsp->XisSupportConfigMapping());
    EXPECT_TRUE (dsp->XisSupportImportDesign() && dsp->XisSupportExportDesign());

    // Mapping attributes in the module element, read back as written.
    dsp->mappedDeviceID = -7;
    // Only the text form is set here, and the number is checked after reloading. Its low four
    // bytes are the parts of the text in order: 10, 1, 2 and 3 become 0A, 01, 02 and 03.
    dsp->controlDeviceIP = "10.1.2.3";
    auto reloaded = writeAndReload<XPelZidadidDevice> (*dsp, 200000);
    ASSERT_NE (reloaded, nullptr);
    // A negative id has to come back with its sign, so the attribute must be written and read as a
    // signed number.
    EXPECT_EQ (reloaded->mappedDeviceID, -7);
    EXPECT_EQ (reloaded->controlDeviceID, 0x0F0000000A010203ULL);
}
