/*
 * Saves a project at one test computer, opens it at another that lacks a custom protocol the
 * project uses, and checks what the user is told and what the units receive. The project travels
 * as a file: the office writes it, the site opens a copy, maps its devices to recording units and
 * switches its window online. Without the protocol, no command may reach a unit; once it is
 * installed, the same copy loads and the protocol's definition goes with it. The fixture holds the
 * project, window and units between these steps, so opening, mapping and switching must run in
 * that order.
 */
#include "gui/panels/TitledPanelFixtures.h"

#include "dialogs/XZidadidGoOnlineDialog.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XProjectEditorPanel.h"
#include "ids/XGenericParameterID.h"
#include "ids/images/XDSPCardNetlist.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/devices/XZorumDevice.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/project/TravelFixtures.h"
#include "model/project/XProjectFile.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

using namespace TitledPanelFixtures;
using TravelFixtures::TestComputer;

/** A project designed at the office with a protocol of the office's own library, loaded to its
    units from a site computer that lacks it, and again once it is installed there. */
class XProjectEditorPanelProtocolsTest : public TitledPanelTest
{
protected:
    // The same number is spelled out in the expected German messages, so a change here must be
    // made there too.
    static constexpr juce::uint32 officeProtocol = 2999001;
    // These tie the recording units to the project's devices: addUnits creates the units under
    // them and mapAndShow maps to them. None may be 0, which mapAndShow takes as "no unit".
    static constexpr juce::uint64 deskUnit = 0x7301, wallUnit = 0x7302, coreUnit = 0x7303;

    // The window and project go first, while the proxy manager still exists. The language is put
    // back to 0 because the site's messages are in another one.
    void TearDown() override
    {
        closePanel();
        XBaseDialog::XdeleteAllDialogs();
        XDSPProxyManager::XdeleteInstance();
        XTextTables::XsetCurrentLanguage (0);
        TitledPanelTest::TearDown();
    }

    /** Binds the control to the office's protocol on the projector. */
    static void bindToProtocol (XControlBaseComponent& control, juce::uint16 projector)
    {
        control.XcreateInitialGenericControlParameter();
        auto* parameter = dynamic_cast<XDSPGenericParameterID*> (control.parameters.getFirst());
        // A fatal check leaves just this helper; the caller carries on with an unbound control.
        ASSERT_NE (parameter, nullptr);
        parameter->PROTOCOL = (juce::int32) officeProtocol;
        parameter->XsetDeviceProjectPermID (projector);
    }

    /** The page's first control (a wall controller's page holds its keys from the start). */
    static XControlBaseComponent* firstControl (XControlPanelContainer& page)
    {
        // Children of other types are skipped, and a page without a control gives nullptr.
        for (auto* child : page.children)
            if (auto* control = dynamic_cast<XControlBaseComponent*> (child))
                return control;

        return nullptr;
    }

    /** The office's project: a control device, a wall controller and the control logic of the
        project controller, each with a control or block of the office's protocol. */
    juce::File designAtTheOffice()
    {
        // Nothing but the saved file is handed on, so whatever the site shows must have come
        // through the XML.
        auto designed = make<XProjectContainer> (130001);
        auto* projector = placeDevice<XGenericDevice> (*designed, 701004, "Projector");
        auto* desk = placeDevice<XVarnelControlDevice> (*designed, 701012, "Desk");
        auto* wall = placeDevice<XZorumDevice> (*designed, 701021, "Wall");
        auto* core = placeDevice<XVarnelDSPDevice> (*designed, DeviceFixtures::varnelDSPDefinitionID, "Core");

        // A method that returns a value cannot use ASSERT. The empty file returned here fails the
        // caller's existsAsFile check instead.
        if (projector == nullptr || desk == nullptr || wall == nullptr || core == nullptr)
            return {};

        EXPECT_TRUE (core->controllerOption);
        // The two page names come back word for word in the list of uses the test expects.
        desk->XgetPanelPages().getFirst()->XsetName ("Main");
        wall->XgetPanels().getFirst()->XsetName ("Hall");
        // The dial is owned here until release() hands it to the page, so it is bound to the
        // protocol before it joins the project.
        auto dial = XObjectFactory::XcreateOwned<XControlBaseComponent> (116001, desk->XgetPanelPages().getFirst());
        EXPECT_NE (dial, nullptr);
        bindToProtocol (*dial, projector->componentID);
        desk->XgetPanelPages().getFirst()->XaddChild (dial.release());

        // This key already belongs to the wall's page, so it is bound in place and not added.
        auto* key = firstControl (*wall->XgetPanels().getFirst());
        EXPECT_NE (key, nullptr);
        bindToProtocol (*key, projector->componentID);

        auto* logic = designed->XgetControlSchematic();
        auto bridge = XObjectFactory::XcreateOwned<XCTLIOModuleComponent> (800000, logic);
        EXPECT_NE (bridge, nullptr);
        auto parameter = std::make_unique<XDSPGenericParameterID>();
        parameter->PROTOCOL = (juce::int32) officeProtocol;
        parameter->XsetDeviceProjectPermID (projector->componentID);
        // Passed with get(), the parameter stays owned by this method and is deleted on return,
        // unlike the bridge, which is released to the logic.
        bridge->XaddDSPParameter (parameter.get());
        bridge->XsetName ("Projector bridge");
        logic->XaddChild (bridge.release());

        return office.keepAsSaved (*designed, "Hall.pjxml");
    }

    /** Opens the file here. */
    void openHere (const juce::File& file)
    {
        // The old window goes before the project it shows is replaced.
        closePanel();
        project = XProjectFile::XopenProjectFile (file);
        ASSERT_NE (project, nullptr) << boxes.messages().joinIntoString ("\n");
    }

    /** Maps the project's devices to their units and shows the project in its window. */
    void mapAndShow()
    {
        for (auto* child : project->children)
            if (auto* device = dynamic_cast<XBaseDevice*> (child))
            {
                const auto* named = dynamic_cast<XNamedComponent*> (child);
                // Devices are matched by the names given in designAtTheOffice. "Projector" matches
                // none of them, gets 0 and stays unmapped.
                const auto id = named->name == "Desk" ? deskUnit : named->name == "Wall" ? wallUnit : named->name == "Core" ? coreUnit : 0;

                if (id != 0)
                    ASSERT_TRUE (device->XmapPhysicalDevice ((juce::int64) id)) << named->name;
            }

        panel = topLevel<XProjectEditorPanel> (1, 1000, 800);
        // The editor gets a plain pointer to the project, so the project must outlive the window.
        panel->XsetEditor (new XProjectEditor (project.get()));
    }

    // The window is destroyed before its project, since its editor points into it. With nothing
    // open this does nothing, which lets openHere and TearDown call it at any time.
    void closePanel()
    {
        if (panel != nullptr)
            host.removeChildComponent (panel.get());

        panel.reset();
        project.reset();
    }

    /** The title bar's online button and the step that follows it. */
    void switchOnline()
    {
        // The switch starts from an unmodified project, whatever the mapping before it did to that
        // state.
        project->XpropagateChildModifiedState (false);
        panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
        // The button merely starts a timer. Once that is proved, the callback is called directly,
        // so the test need not wait for the timer to fire.
        ASSERT_TRUE (panel->isTimerRunning());
        panel->timerCallback();
    }

    // Must run before mapAndShow and everyCommand, which rely on these units. The test calls it
    // once, so both visits to the site use the same units and records.
    void addUnits()
    {
        desk = addRecordingUnit<XVarnelControlPhysicalDevice, XVarnelControlDeviceProxy> (deskUnit, "Desk unit");
        wall = addRecordingUnit<XZorumPhysicalDevice, XZorumDeviceProxy> (wallUnit, "Wall unit");
        core = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (coreUnit, "Core unit");
    }

    // An empty result means that none of the three units was sent a command.
    juce::StringArray everyCommand() const
    {
        juce::StringArray all;

        for (auto* unit : { desk, wall, core })
            all.addArray (commandsOf (unit->XgetDeviceProxy()));

        return all;
    }

    // become() makes one of the two the current computer. A protocol is added before the call, so
    // the site needs a second become() after its installation.
    TestComputer office, site { 3 };
    std::unique_ptr<XProjectEditorPanel> panel;
    XPhysicalDevice* desk = nullptr;
    XPhysicalDevice* wall = nullptr;
    XPhysicalDevice* core = nullptr;
};

TEST_F (XProjectEditorPanelProtocolsTest, ASiteWithoutTheOfficesProtocolLoadsNoUnitAndNamesEachUseUntilItIsInstalled)
{
    office.addCustomProtocol (officeProtocol, "OFFICE_PROJECTOR");
    ASSERT_TRUE (office.become());
    const auto designed = designAtTheOffice();
    ASSERT_TRUE (designed.existsAsFile());

    // On site: the open warns once, in the site's language, naming every use; the save keeps them.
    ASSERT_TRUE (site.become());
    addUnits();
    const auto copy = site.copyHere (designed);
    boxes.requests.clear();
    openHere (copy);
    // One line per use, in the order desk, wall, control logic. The bytes c3 a4 are a UTF-8 "ä";
    // the escape ends at the "t", which is no hex digit.
    const juce::String uses (juce::CharPointer_UTF8 ("Protokoll 2999001: Ger\xc3\xa4t \"Desk\", Seite \"Main\"\n"
                                                     "Protokoll 2999001: Ger\xc3\xa4t \"Wall\", Seite \"Hall\"\n"
                                                     "Protokoll 2999001: Steuerlogik-Block \"Projector bridge\""));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("Dieses Projekt verwendet Drittanbieter-Protokolle")) << boxes.requests[0].message;
    // Together with the check of the start, this leaves the wording between free but allows
    // nothing after the list.
    EXPECT_TRUE (boxes.requests[0].message.endsWith (":\n" + uses)) << boxes.requests[0].message;

    const auto savedOnSite = site.home.child ("Saved.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (savedOnSite));
    // Compared with the office's own file: an empty result means that saving without the protocol
    // lost none of its references.
    EXPECT_EQ (TravelFixtures::differingLines (savedOnSite, designed), "");
    mapAndShow();

    // Online: nothing reaches any unit, the message names each use, the window goes back.
    boxes.requests.clear();
    // The answer is set before the switch, as the dialog would ask during it. The first request
    // must still be the warning, not that dialog.
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    drainMessageQueue();
    ASSERT_FALSE (boxes.requests.empty());
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_TRUE (boxes.requests[0].message.startsWith (juce::CharPointer_UTF8 ("Es wurde auf kein Ger\xc3\xa4t geladen"))) << boxes.requests[0].message;
    // Here the list stands in the middle of the message, with more text after it, hence contains
    // and not endsWith.
    EXPECT_TRUE (boxes.requests[0].message.contains ("erneut.\n" + uses + "\n")) << boxes.requests[0].message;
    EXPECT_TRUE (everyCommand().isEmpty()) << everyCommand().joinIntoString ("|");
    EXPECT_FALSE (panel->online);

    // The protocol installed (the program started again): the open says nothing, the units
    // take their designs with it.
    closePanel();
    site.addCustomProtocol (officeProtocol, "OFFICE_PROJECTOR");
    ASSERT_TRUE (site.become());
    boxes.requests.clear();
    openHere (copy);
    EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");
    mapAndShow();

    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    drainMessageQueue();
    // The single request is the go-online dialog, so no protocol warning came before or after it.
    ASSERT_EQ (boxes.requests.size(), 1u) << boxes.messages().joinIntoString ("\n");
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_TRUE (panel->online);

    for (auto* unit : { desk, wall })
    {
        // The two panel units receive a panel configuration, while the core receives a netlist and
        // is checked separately below. A value of another type casts to nullptr, and the failure
        // then prints the commands sent.
        auto* sent = dynamic_cast<XPelorandPanelConfig*> (recordOf (unit->XgetDeviceProxy()).lastValues[0].getObject());
        ASSERT_NE (sent, nullptr) << commandsOf (unit->XgetDeviceProxy()).joinIntoString ("|");
        EXPECT_TRUE (sent->XgetGenericProtocol().toString().contains ("NAME=\"OFFICE_PROJECTOR\"")) << sent->XgetGenericProtocol().toString();
    }

    auto* netlist = dynamic_cast<XDSPCardNetlist*> (recordOf (core->XgetDeviceProxy()).lastValues[0].getObject());
    ASSERT_NE (netlist, nullptr) << commandsOf (core->XgetDeviceProxy()).joinIntoString ("|");
    // The buffer is raw bytes, so its length is passed along to bound the text read from it.
    const juce::String controlLogicProtocols (reinterpret_cast<const char*> (netlist->XgetGenericProtocolBuffer()), netlist->XgetGenericProtocolLength());
    EXPECT_TRUE (controlLogicProtocols.contains ("NAME=\"OFFICE_PROJECTOR\"")) << controlLogicProtocols;
}
