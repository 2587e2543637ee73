/*
 * Saves projects that hold Lua-driven devices, changes which drivers are installed, opens the
 * files again and checks what comes back. Two tests install the driver under one ID, save, remove
 * it and install it under another ID with the same signature; the device, its controls and its
 * logic block must then carry the new ID. The third writes device elements into a saved file by
 * hand and checks the one warning shown when their drivers are missing. The current OEM and the
 * proxy manager are shared by the whole process, so the fixture puts them back after each test.
 */
#include "model/devices/DeviceFixtures.h"

#include "ids/XGenericParameterID.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/project/XProjectWebServer.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/project/XProjectFile.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XOem.h"

using namespace DeviceFixtures;

/** Projects whose devices are run by Lua drivers, opened from their files: the drivers they
    need are checked, and a custom driver installed under another ID is followed. */
class XProjectDriverRemapTest : public RecordingUnitTest
{
protected:
    // savedDriver is the ID that stands in the saved file, movedDriver the one the same driver has
    // when the file is opened again. They must differ, or the tests could not tell a followed
    // driver from an untouched one.
    static constexpr QueltoObjectID controllerID = 701012, bridgeID = 800000, movedDriver = 4500021, savedDriver = 4500077;

    void SetUp() override
    {
        RecordingUnitTest::SetUp();
        previousOEM = XOem::C_CurrentOEM;
        XOem::C_CurrentOEM = QUELTO_OEM_ZYB;
    }

    void TearDown() override
    {
        // The controls read from the file took their proxies from the manager, which keeps them.
        XDSPProxyManager::XdeleteInstance();
        // The OEM is a static that outlives the test, so the value found in SetUp is put back for
        // the tests that run after this one.
        XOem::C_CurrentOEM = previousOEM;
        RecordingUnitTest::TearDown();
    }

    /** A generic parameter of the project device with that component ID. */
    static std::unique_ptr<XDSPGenericParameterID> generic (juce::uint16 deviceComponentID, juce::int32 protocol)
    {
        auto parameter = std::make_unique<XDSPGenericParameterID>();
        parameter->XsetDeviceProjectPermID (deviceComponentID);
        parameter->PROTOCOL = protocol;
        return parameter;
    }

    static XDSPGenericParameterID* firstGeneric (XControlBaseComponent& control)
    {
        return dynamic_cast<XDSPGenericParameterID*> (control.parameters.getFirst());
    }

    /** The custom driver installed under its new ID, and a project as saved while the driver
        had its old one, with a device "Amp" of it. */
    XDanteLuaDevice* projectOfTheMovedDriver (std::unique_ptr<XProjectContainer>& project)
    {
        // Installed before the device is placed, because the device is made from this driver's ID.
        installLuaDriver (savedDriver, "moved");
        project = make<XProjectContainer> (130001);
        auto* device = placeDevice<XDanteLuaDevice> (*project, savedDriver, "Amp");

        // The signature is what the two installations have in common: the driver comes back under
        // another ID but again with "moved". The null check leaves it to the calling test to fail,
        // since this helper returns a value and cannot use ASSERT.
        if (device != nullptr)
            device->luaSignature = "moved";

        return device;
    }

    QueltoOemID previousOEM = QUELTO_OEM_QUELTO;
};

TEST_F (XProjectDriverRemapTest, ADeviceWhoseCustomDriverMovedFollowsItAndSoDoTheControlsAndBlocksThatAddressIt)
{
    // The project as saved while its driver had the ID 4500077: a device of that driver, a
    // controller page with a control of the device and one of another device, and a
    // control-logic block of the device.
    std::unique_ptr<XProjectContainer> project;
    auto* device = projectOfTheMovedDriver (project);
    ASSERT_NE (device, nullptr);
    auto* controller = placeDevice<XVarnelControlDevice> (*project, controllerID, "Desk");
    ASSERT_TRUE (controller != nullptr && ! controller->XgetPanelPages().isEmpty());
    auto* page = controller->XgetPanelPages().getFirst();

    juce::Array<XControlBaseComponent*> controls;

    // The first control names the device and its driver 4500077, the second a component 999 with
    // protocol 7. Only the first may change on opening, so the second shows that protocols are not
    // rewritten wholesale.
    for (auto target : { device->componentID, (juce::uint16) 999 })
    {
        auto control = XObjectFactory::XcreateOwned<XControlBaseComponent> (116001, page);
        ASSERT_NE (control, nullptr);
        control->bindingType = QUELTO_CONTROL_LUA_DRIVER;
        control->parameters.add (generic (target, target == device->componentID ? savedDriver : 7).release());
        // The raw pointer is noted while the unique_ptr still holds the control; release() in the
        // next step hands the control to the page.
        controls.add (control.get());
        page->XaddChild (control.release());
    }

    auto* logic = project->XgetControlSchematic();
    ASSERT_NE (logic, nullptr);
    auto bridge = XObjectFactory::XcreateOwned<XCTLIOModuleComponent> (bridgeID, logic);
    ASSERT_NE (bridge, nullptr);
    auto parameter = generic (device->componentID, savedDriver);
    // Unlike the controls' parameters, which are released into their arrays, this one stays owned
    // by the local unique_ptr and lives until the end of the test.
    bridge->XaddDSPParameter (parameter.get());
    logic->XaddChild (bridge.release());

    const auto file = folder.child ("Site.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (file));
    // Without the signature in the file, opening could not connect the old ID with the driver's
    // new one, and the checks below would fail for a less obvious reason.
    ASSERT_TRUE (file.loadFileAsString().contains ("LUA_SIGN=\"moved\""));
    // The saved project is gone before the drivers change, so everything checked later was read
    // from the file.
    project.reset();

    // The driver was removed and installed again: it has another ID now.
    XDefinitionLibraryManager::XremoveLuaDeviceAndDriverID (savedDriver);
    installLuaDriver (movedDriver, "moved");

    auto opened = XProjectFile::XopenProjectFile (file);
    ASSERT_NE (opened, nullptr) << (boxes.requests.empty() ? juce::String() : boxes.requests.back().message);
    EXPECT_TRUE (boxes.requests.empty());

    juce::Array<QueltoObjectID> luaDevices;
    XVarnelControlDevice* reopenedController = nullptr;

    for (auto* child : opened->children)
    {
        if (auto* lua = dynamic_cast<XDanteLuaDevice*> (child))
            luaDevices.add (lua->objectID);
        else if (auto* c = dynamic_cast<XVarnelControlDevice*> (child))
            reopenedController = c;
    }

    // Comparing whole arrays checks the number as well as the ID: a lost or doubled device fails
    // too.
    EXPECT_EQ (luaDevices, juce::Array<QueltoObjectID> ({ movedDriver }));
    ASSERT_NE (reopenedController, nullptr);
    juce::Array<juce::int32> protocols;

    for (auto* element : reopenedController->XgetPanelPages().getFirst()->children)
        if (auto* control = dynamic_cast<XControlBaseComponent*> (element))
            if (auto* first = firstGeneric (*control))
                protocols.add (first->PROTOCOL);

    // The protocols are gathered in the order of the page's children, which is the order the
    // controls were added in: 4500077 has become 4500021 and 7 is still 7.
    EXPECT_EQ (protocols, juce::Array<juce::int32> ({ movedDriver, 7 }));

    juce::Array<juce::int32> blockProtocols;

    for (auto* child : opened->XgetControlSchematic()->children)
        if (auto* block = dynamic_cast<XCTLIOModuleComponent*> (child))
            if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (block->XgetDSPParameter()))
                blockProtocols.add (generic->PROTOCOL);

    EXPECT_EQ (blockProtocols, juce::Array<juce::int32> ({ movedDriver }));
}

TEST_F (XProjectDriverRemapTest, AMissingDriverRefusesTheProjectWithItsMessage)
{
    installLuaDriver (4000021, "", false); // an official driver without its cache file

    // Saves an empty project and puts the device elements just before its closing tag. This way a
    // file can name drivers that are not installed, for which no device could be placed here. The
    // checks are EXPECT because the lambda returns a file.
    const auto fileOf = [this] (const juce::String& name, const juce::String& devices)
    {
        auto project = make<XProjectContainer> (130001);
        auto file = folder.child (name);
        EXPECT_TRUE (project->XsaveProjectXML (file));
        // The devices are written into the saved file as another program version would have.
        auto text = file.loadFileAsString();
        text = text.replace ("</PROJECT>", devices + "</PROJECT>");
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    };

    // The four lines that follow a driver's ID in the message. Only the first carries a value from
    // the file, the LUA_DESC text; the other three are labels alone.
    const auto details = [] (const juce::String& description)
    {
        juce::String text;
        text << "\n      - " << XLabelText::XgetLabel (405) << description << "\n      - " << XLabelText::XgetLabel (24)
             << "\n      - " << XLabelText::XgetLabel (401) << "\n      - " << XLabelText::XgetLabel (935);
        return text;
    };

    const auto unknownCustom = XLiteral::XgetLiteral (467) + "4500000" + details ("Gone");
    // A missing official driver has a first line of its own and a closing text after the details,
    // which the custom driver's message does not have.
    const auto officialMissing = XLiteral::XgetLiteral (466) + "4000021" + details ("Official") + XLiteral::XgetLiteral (468);

    struct Case { const char* name; juce::String devices; juce::String message; };
    // The second row writes one element in lower case and the other in capitals, and both are
    // expected in the message, in the order of the file. The last row expects the heading with no
    // driver named.
    const Case cases[] = {
        { "a custom driver nobody installed", "<DANTE_DEVICE DEF_ID=\"4500000\" LUA_SIGN=\"nobody\" LUA_DESC=\"Gone\"/>",
          XLiteral::XgetLiteral (2) + "\n\n" + unknownCustom },
        { "two missing drivers, both told", "<dante_device DEF_ID=\"4500000\" LUA_SIGN=\"nobody\" LUA_DESC=\"Gone\"/>"
                                            "<DANTE_DEVICE DEF_ID=\"4000021\" LUA_DESC=\"Official\"/>",
          XLiteral::XgetLiteral (2) + "\n\n" + unknownCustom + officialMissing },
        // The shape of the whole project is checked before any driver: a fault of its shape
        // after a missing driver is what the user is told of, alone.
        { "a missing driver, then a project inside the project", "<DANTE_DEVICE DEF_ID=\"4500000\" LUA_SIGN=\"nobody\" LUA_DESC=\"Gone\"/><PROJECT/>",
          XLiteral::XgetLiteral (2) + "\n\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The boxes gather over the whole test, so they are emptied before each file; the count of
        // 1 below then also proves that two missing drivers share one message.
        boxes.requests.clear();
        EXPECT_EQ (XProjectFile::XopenProjectFile (fileOf ("Site.pjxml", c.devices)), nullptr);
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests[0].message, c.message);
    }
}

TEST_F (XProjectDriverRemapTest, EveryControlThatSpeaksAMovedDriverFollowsItWhereverItIsHeld)
{
    // Controls of the driver's device on a site master's web page and on the page of a Varnel
    // DSP device's built-in controller, as well as on a controller's page.
    std::unique_ptr<XProjectContainer> project;
    auto* device = projectOfTheMovedDriver (project);
    ASSERT_NE (device, nullptr);
    auto* master = placeDevice<XPelorandSMDevice> (*project, 700070, "Site");
    auto* rack = placeDevice<XVarnelDSPDevice> (*project, 702100, "Rack");
    auto* desk = placeDevice<XVarnelControlDevice> (*project, controllerID, "Desk");
    ASSERT_TRUE (master != nullptr && rack != nullptr && desk != nullptr);

    // The default child is created only if the master has no web server container yet; the page
    // used below is that container's first child.
    if (master->XgetWebServerContainer() == nullptr)
        ASSERT_TRUE (master->XcreateDefaultChild());

    // This controller is held in the rack's own member, so a search through the project's children
    // alone would not meet it.
    rack->builtInController = XObjectFactory::XcreateOwned<XVarnelControlDevice> (controllerID, rack);
    ASSERT_NE (rack->builtInController, nullptr);
    rack->builtInController->XcreateDefaultChild();
    ASSERT_FALSE (rack->builtInController->XgetPanelPages().isEmpty());

    // The master's entry becomes null if the container has no first child or if that child is no
    // container. The loop below asserts each page before using it.
    const juce::Array<XBaseContainer*> pages { master->XgetWebServerContainer()->children.getFirst() != nullptr
                                                   ? dynamic_cast<XBaseContainer*> (master->XgetWebServerContainer()->children.getFirst()) : nullptr,
                                               rack->builtInController->XgetPanelPages().getFirst(), desk->XgetPanelPages().getFirst() };

    for (auto* page : pages)
    {
        ASSERT_NE (page, nullptr);
        auto control = XObjectFactory::XcreateOwned<XControlBaseComponent> (116001, page->XgetContainerObject());
        ASSERT_NE (control, nullptr);
        control->bindingType = QUELTO_CONTROL_LUA_DRIVER;
        control->parameters.add (generic (device->componentID, savedDriver).release());
        page->XaddChild (control.release());
    }

    const auto file = folder.child ("Site.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (file));
    project.reset();
    XDefinitionLibraryManager::XremoveLuaDeviceAndDriverID (savedDriver);
    installLuaDriver (movedDriver, "moved");

    auto opened = XProjectFile::XopenProjectFile (file);
    ASSERT_NE (opened, nullptr) << (boxes.requests.empty() ? juce::String() : boxes.requests.back().message);
    juce::StringArray protocols;

    // A std::function, because the lambda calls itself for containers within containers. The label
    // is passed down unchanged, so a control is listed under the device it was found in, however
    // deep it sits.
    const std::function<void (XBaseContainer&, const juce::String&)> collect = [&] (XBaseContainer& container, const juce::String& where)
    {
        for (auto* child : container.children)
        {
            // No else follows: a child that is a control is listed and, if it is a container as
            // well, is also searched.
            if (auto* control = dynamic_cast<XControlBaseComponent*> (child))
                if (auto* first = firstGeneric (*control))
                    protocols.add (where + " " + juce::String (first->PROTOCOL));

            if (auto* inner = dynamic_cast<XBaseContainer*> (child))
                collect (*inner, where);
        }
    };

    for (auto* child : opened->children)
    {
        // The rack is searched through its built-in controller and not through its children, so
        // that the label tells where the control was held.
        if (auto* site = dynamic_cast<XPelorandSMDevice*> (child))
            collect (*site, "web page");
        else if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child); dsp != nullptr && dsp->builtInController != nullptr)
            collect (*dsp->builtInController, "built-in controller");
        else if (auto* controller = dynamic_cast<XVarnelControlDevice*> (child))
            collect (*controller, "controller");
    }

    // Sorting makes the result independent of the order of the devices. One line per place is
    // expected, such as "controller 4500021"; a control that kept 4500077, was lost or appeared
    // twice changes the joined text.
    protocols.sort (false);
    const auto moved = juce::String (movedDriver);
    EXPECT_EQ (protocols.joinIntoString (" | "), "built-in controller " + moved + " | controller " + moved + " | web page " + moved);
}
