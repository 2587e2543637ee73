/*
 * Builds one project with a control page, control logic blocks and several devices, and checks
 * when a protocol absent from the library blocks the project compile. addControl and addBlock bind
 * protocols to the page and the logic; compiles runs the compile and hands back its message. The
 * open warning is checked first, then a table whose rows change the same project one after
 * another, so their order is part of the test. Mapping a device to a recorded unit is what makes
 * its uses count.
 */
#include "model/devices/DeviceFixtures.h"

#include "ids/XGenericParameterID.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/project/XMissingProtocols.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

using namespace DeviceFixtures;

/** Which uses of a protocol this computer lacks stop the way online: those a unit being loaded
    would receive, and nothing that is no protocol. */
class XMissingProtocolsTest : public RecordingUnitTest
{
protected:
    // The test needs missing to be absent from the library and installed to be present; driver is
    // added by the test itself through installLuaDriver.
    static constexpr QueltoObjectID missing = 2999001, installed = 2000000, driver = 4500021;

    void TearDown() override
    {
        // Left to the member's destructor, the project with its mapped devices would go only after
        // TearDown, when the proxy manager is already deleted.
        project.reset();
        XDSPProxyManager::XdeleteInstance();
        RecordingUnitTest::TearDown();
    }

    static std::unique_ptr<XDSPGenericParameterID> generic (juce::uint16 device, QueltoObjectID protocol)
    {
        auto parameter = std::make_unique<XDSPGenericParameterID>();
        parameter->PROTOCOL = (juce::int32) protocol;
        parameter->XsetDeviceProjectPermID (device);
        return parameter;
    }

    void addControl (XControlPanelContainer& page, QueltoObjectID protocol, QueltoControlBindingType kind = QUELTO_CONTROL_GENERIC)
    {
        auto control = XObjectFactory::XcreateOwned<XControlBaseComponent> (116001, &page);
        ASSERT_NE (control, nullptr);

        if (kind == QUELTO_CONTROL_GENERIC)
            control->XcreateInitialGenericControlParameter();
        else
            control->XcreateInitialLuaDriverControlParameter();

        dynamic_cast<XDSPGenericParameterID*> (control->parameters.getFirst())->PROTOCOL = (juce::int32) protocol;
        page.XaddChild (control.release());
    }

    void addBlock (const juce::String& name, juce::uint16 device, QueltoObjectID protocol)
    {
        auto* logic = project->XgetControlSchematic();
        auto bridge = XObjectFactory::XcreateOwned<XCTLIOModuleComponent> (800000, logic);
        ASSERT_NE (bridge, nullptr);
        auto parameter = generic (device, protocol);
        bridge->XaddDSPParameter (parameter.get());
        bridge->XsetName (name);
        logic->XaddChild (bridge.release());
    }

    /** The project compile: true when it let the units be loaded; its message otherwise. */
    bool compiles (juce::String& message)
    {
        ProjectFixtures::ProjectCompile run;
        const bool compiled = run.compile (*project);
        message = run.message;
        return compiled;
    }

    std::unique_ptr<XProjectContainer> project = make<XProjectContainer> (130001);
};

TEST_F (XMissingProtocolsTest, OnlyAMissingProtocolAUnitBeingLoadedWouldReceiveStopsTheLoad)
{
    installLuaDriver (driver, "amp");
    auto* amp = placeDevice<XDanteLuaDevice> (*project, driver, "Amp");
    auto* projector = placeDevice<XGenericDevice> (*project, 701004, "Projector");
    auto* desk = placeDevice<XVarnelControlDevice> (*project, 701012, "Desk");
    auto* core = placeDevice<XVarnelDSPDevice> (*project, varnelDSPDefinitionID, "Core");
    ASSERT_TRUE (amp != nullptr && projector != nullptr && desk != nullptr && core != nullptr);
    ASSERT_TRUE (core->controllerOption);

    // Two controls of one page are one use; a Lua-driver control and an installed protocol are none.
    auto& page = *desk->XgetPanelPages().getFirst();
    page.XsetName ("Main");
    addControl (page, missing);
    addControl (page, missing);
    addControl (page, installed);
    // Another number than missing, so that it would show as a line of its own in the exact
    // comparison below if this kind counted.
    addControl (page, missing + 1, QUELTO_CONTROL_LUA_DRIVER);

    // Blocks of a Lua-driven device, of no protocol and of an installed one are no use either.
    addBlock ("Amp bridge", amp->componentID, driver);
    addBlock ("Empty bridge", projector->componentID, 0);
    addBlock ("Installed bridge", projector->componentID, installed);

    const juce::String deskUse ("Protocol 2999001: device \"Desk\", page \"Main\"");
    const juce::String blockUse ("Protocol 2999001: control logic block \"Projector bridge\"");
    // No unit is mapped yet and the page's use is reported all the same, so the open warning does
    // not wait for a mapping as the compile does. The block of the missing protocol is added only
    // in the third row, hence one line here.
    EXPECT_EQ (XMissingProtocols::XwarningOnOpen (*project),
               "This project uses 3rd-party protocols this computer's library lacks. Their bindings are kept, but the project cannot be "
               "loaded to its units until the protocols are installed:\n" + deskUse);

    struct Case { const char* what; std::function<void()> arrange; juce::StringArray refused; };
    // Each row keeps what the ones before it arranged. The logic goes to the controller, so the
    // block stops the load while core is mapped and controllerOption is true, no longer matters
    // once the option is off, and counts again in the last row. The page goes to the desk and
    // counts only when the desk is mapped, which puts its line before the block's.
    const Case cases[] = {
        { "nothing mapped", [] {}, {} },
        { "the controller mapped, its logic complete", [&] {
              addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (0x7401);
              ASSERT_TRUE (core->XmapPhysicalDevice (0x7401)); }, {} },
        { "a block of the missing protocol", [&] { addBlock ("Projector bridge", projector->componentID, missing); }, { blockUse } },
        { "the controller no longer the controller", [&] { core->controllerOption = false; }, {} },
        { "the desk mapped", [&] {
              core->controllerOption = true;
              addRecordingUnit<XVarnelControlPhysicalDevice, XVarnelControlDeviceProxy> (0x7402);
              ASSERT_TRUE (desk->XmapPhysicalDevice (0x7402)); }, { deskUse, blockUse } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.arrange();
        juce::String message;
        const bool compiled = compiles (message);
        EXPECT_EQ (compiled, c.refused.isEmpty()) << message;

        // endsWith fixes the full list and its order, one use per line with a closing line break,
        // and leaves the wording before it open.
        if (! c.refused.isEmpty())
            EXPECT_TRUE (message.endsWith ("and load again.\n" + c.refused.joinIntoString ("\n") + "\n")) << message;
        else
            EXPECT_FALSE (message.contains ("2999001")) << message;
    }

    // Compiling decides whether a load may start and sends nothing itself: no command has reached
    // a recorded unit, in the refused rows or in the others.
    for (auto* proxy : recordingProxies)
        EXPECT_TRUE (commandsOf (proxy).isEmpty());
}
