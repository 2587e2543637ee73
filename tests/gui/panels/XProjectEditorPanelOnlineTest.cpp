#include "gui/panels/TitledPanelFixtures.h"

#include "dialogs/XZidadidGoOnlineDialog.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XProjectEditorPanel.h"
#include "ids/XDanteDeviceID.h"
#include "model/devices/XBrimcastelDSPDevice.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/ModuleValueProxies.h"
#include "model/dsp/XSchematicContainer.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/dante/XDanteRefusals.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XInstanceHome.h"
#include "support/LiveUnits.h"
#include "support/TestPrograms.h"

using namespace TitledPanelFixtures;
using ModuleValueProxies::proxiesOf;
using ModuleValueProxies::valuesOf;

namespace
{
    /** A Varnel DSP device whose unit refuses to give its run-time values back. */
    class ValuesRefusingDevice : public XVarnelDSPDevice
    {
    public:
        bool XretreveDataFromPhysicalDevice (QueltoResultStatus& status, juce::String& message) override
        {
            status = QUELTO_RESULT_ERROR;
            message << "\n" << name << " kept its values";
            return false;
        }
    };

    constexpr QueltoObjectID levelModuleID = 5, polarityModuleID = 7, compressorModuleID = 9;

    /** A module of the definition, labelled, in the device's first schematic. */
    XDSPModuleComponent* addModule (XBaseContainer& device, QueltoObjectID id, const juce::String& label)
    {
        auto* schematic = device.children.isEmpty() ? nullptr : dynamic_cast<XSchematicContainer*> (device.children[0]);
        auto made = schematic != nullptr ? XObjectFactory::XcreateOwned<XDSPModuleComponent> (id, schematic) : nullptr;

        if (made == nullptr)
            return nullptr;

        made->XreConstructIOPointsFromDefinition();
        made->XsetName (label);
        auto* module = made.get();
        return schematic->XaddChild (made.release()) ? module : nullptr;
    }

    /** Every current value of the module moved off its default (a toggle flipped, a number up by 7). */
    void setOffDefaults (XCompilableComponent& module)
    {
        for (auto& [key, value] : ModuleValueProxies::valuesOf (module))
            module.XgetCurrentValues()->XsetValue (key, value.isBool() ? juce::var (! (bool) value) : juce::var ((int) value + 7));
    }
}

class XProjectEditorPanelOnlineTest : public TitledPanelTest
{
protected:
    void SetUp() override
    {
        TitledPanelTest::SetUp();
        panel = topLevel<XProjectEditorPanel> (1, 1000, 800);
        panel->XsetEditor (new XProjectEditor (project.get()));
        panel->XaddPanelListener (&listener);
        bar = panel->XgetProjectTitleBar();
        ASSERT_NE (bar, nullptr);
    }

    void TearDown() override
    {
        if (panel != nullptr)
            host.removeChildComponent (panel.get());

        panel.reset();
        XBaseDialog::XdeleteAllDialogs();
        XDSPProxyManager::XdeleteInstance();
        TitledPanelTest::TearDown();
    }

    struct Mapped
    {
        XVarnelDSPDevice* device = nullptr;
        XVarnelDSPPhysicalDevice* unit = nullptr;

        XDeviceProxy* proxy() const { return unit->XgetDeviceProxy(); }
        XVarnelDeviceID& record() const { return DeviceFixtures::identityOf<XVarnelDeviceID> (unit); }
    };

    /** A Varnel DSP device of the project mapped to a unit of its own. */
    Mapped mapped (juce::uint64 id, const juce::String& name)
    {
        Mapped m;
        m.device = placeDevice<XVarnelDSPDevice> (*project, DeviceFixtures::varnelDSPDefinitionID, name);
        m.unit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (id, name + " unit");
        EXPECT_TRUE (m.device->XmapPhysicalDevice ((juce::int64) id));
        return m;
    }

    /** Gives the unit a Dante module reporting the rate. */
    void danteRate (Mapped& m, juce::uint64 rate)
    {
        auto* dante = new XDanteDeviceProxy (new XDanteDeviceID());
        recordingProxies.add (dante);
        dynamic_cast<XDanteDeviceID*> (dante->XgetDeviceIDObject())->danteSRate = rate;
        m.unit->XsetDanteAuxDeviceProxy (dante);
    }

    /** The title bar's online button, then the step that follows 200 ms later. */
    void switchOnline()
    {
        project->XpropagateChildModifiedState (false);
        panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
        ASSERT_TRUE (panel->online);
        ASSERT_TRUE (panel->isTimerRunning());
        panel->timerCallback();
    }

    /** The device list's answer (queued before the switch) arrives; true when it was shown. */
    bool listAnswered()
    {
        const bool shown = ! boxes.requests.empty() && boxes.requests.back().kind == XMessageBoxRequest::Kind::dialog;
        drainMessageQueue();
        return shown;
    }

    /** Takes a device out of the project (its undo list keeps it). */
    void removeDevice (XBaseDevice* device)
    {
        project->XremoveChild (dynamic_cast<XBaseObject*> (device));
    }

    bool overlayShown() const { return panel->preparingLabel.getParentComponent() == panel.get(); }

    /** A DSP device of the family ("Varnel", "Pelorand" or "Brimcastel") named Rack, mapped to a
        unit of its own, with a Level whose values the user set off their defaults. */
    struct TunedRack
    {
        XBaseDevice* device = nullptr;
        XPhysicalDevice* unit = nullptr;
        XDSPModuleComponent* level = nullptr;
        std::map<juce::int32, juce::var> userValues;
        juce::uint64 id = 0;

        /** The Level's key of its first number value. */
        juce::int32 numberKey() const
        {
            for (auto& [key, value] : userValues)
                if (! value.isBool())
                    return key;

            return userValues.begin()->first;
        }
    };

    TunedRack tunedRack (const juce::String& family, juce::uint64 id)
    {
        TunedRack rack;
        rack.id = id;

        if (family == "Varnel")
        {
            rack.device = placeDevice<XVarnelDSPDevice> (*project, DeviceFixtures::varnelDSPDefinitionID, "Rack");
            rack.unit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (id, "Rack unit");
        }
        else if (family == "Pelorand")
        {
            rack.device = placeDevice<XPelorandDSPDevice> (*project, DeviceFixtures::pelorandDSPDefinitionID, "Rack");
            rack.unit = addRecordingUnit<XPelorandDSPPhysicalDevice, XPelorandDSPDeviceProxy> (id, "Rack unit");
        }
        else
        {
            rack.device = placeDevice<XBrimcastelDSPDevice> (*project, brimcastelDefinitionID, "Rack");
            rack.unit = addRecordingUnit<XBrimcastelDSPPhysicalDevice, XBrimcastelDSPDeviceProxy> (id, "Rack unit");
        }

        EXPECT_TRUE (rack.device != nullptr && rack.device->XmapPhysicalDevice ((juce::int64) id));
        rack.level = rack.device != nullptr ? addModule (*dynamic_cast<XBaseContainer*> (rack.device), levelModuleID, "Level 1") : nullptr;

        if (rack.level != nullptr)
        {
            setOffDefaults (*rack.level);
            rack.userValues = valuesOf (*rack.level);
        }

        return rack;
    }

    /** Online with the design loaded to every mapped unit, the load ended. */
    void onlineAndLoaded (std::initializer_list<XPhysicalDevice*> units)
    {
        boxes.answer (XZidadidGoOnlineDialog::C_ok);
        switchOnline();
        ASSERT_TRUE (listAnswered());

        for (auto* unit : units)
            ready (unit);

        ASSERT_FALSE (panel->monitoring);
        ASSERT_TRUE (panel->online);
    }

    /** The unit falls silent until it is shown offline (or is heard again). */
    static void unitOnline (XPhysicalDevice* unit, bool online)
    {
        unit->XgetDeviceProxy()->XsetProxyOnlineStatus (online);
        drainMessageQueue();
    }

    /** Back to design mode with "Save"; the boxes shown from the question on. */
    juce::StringArray leaveSaving()
    {
        project->XpropagateChildModifiedState (false);
        boxes.requests.clear();
        boxes.answer (1);   // Save
        panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
        return boxes.messages();
    }

    static constexpr QueltoObjectID brimcastelDefinitionID = 701500;

    /** The unit's load ends, well or not, as its pool thread ends it. */
    static void loadEnds (XPhysicalDevice* unit, bool took)
    {
        DeviceFixtures::recordOf (unit->XgetDeviceProxy()).endCommand (took);
        drainMessageQueue();
    }

    static void ready (XPhysicalDevice* unit) { loadEnds (unit, true); }

    /** The side panels show their online notice. */
    static bool sideNoticesShown()
    {
        return XComponentSelectionPanel::XgetInstance()->onlineLabel.getParentComponent() != nullptr
            && XObjectPropertyPanel::XgetInstance()->onlineLabel.getParentComponent() != nullptr;
    }

    std::unique_ptr<XProjectEditorPanel> panel;
    XProjectTitleBar* bar = nullptr;
    RecordingPanelListener listener;
};

TEST_F (XProjectEditorPanelOnlineTest, TheListedRowsArePushedAndTheOverlayStaysUntilEveryUnitIsReady)
{
    auto stage = mapped (0x7101, "Stage");
    auto foyer = mapped (0x7102, "Foyer");
    placeDevice<XVarnelDSPDevice> (*project, DeviceFixtures::varnelDSPDefinitionID, "Spare");

    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();

    // Online at once: the overlay with its bar covers the window, the side panels say why.
    EXPECT_TRUE (bar->online);
    EXPECT_TRUE (overlayShown());
    EXPECT_EQ (panel->progressBar->getParentComponent(), panel.get());
    EXPECT_EQ (panel->preparingLabel.getBounds(), juce::Rectangle<int> (0, 33, 1000, 800 - 33));
    EXPECT_EQ (panel->preparingLabel.getText(), "Preparing to go online with hardware.\n\nPlease wait...");
    EXPECT_TRUE (sideNoticesShown());

    // The list shows one row per compiled device, its unit, or that it has none.
    ASSERT_FALSE (boxes.requests.empty());
    const auto request = boxes.requests.back();
    EXPECT_EQ (request.kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (request.title, "Load Design to Device(s)");
    EXPECT_EQ (request.resultType, 1);
    EXPECT_EQ (request.cancelResult, XZidadidGoOnlineDialog::C_cancelled);
    auto* screen = XZidadidGoOnlineDialog::C_onlineScreen;
    ASSERT_NE (screen, nullptr);
    ASSERT_EQ (screen->rowCount, 3);
    EXPECT_EQ (screen->nameLabels[0]->getText(), "Stage");
    EXPECT_EQ (screen->physicalNameLabels[1]->getText(), "Foyer unit");
    EXPECT_EQ (screen->physicalNameLabels[2]->getText(), "Device Not Mapped.");
    EXPECT_EQ (panel->selectionFlags, juce::Array<bool> ({ true, true, false }));

    ASSERT_TRUE (listAnswered());

    // Both mapped units take the design with their parameters; the watch starts.
    EXPECT_TRUE (commandsOf (stage.proxy())[0].startsWith ("14 mode0")) << commandsOf (stage.proxy()).joinIntoString ("|");
    EXPECT_TRUE (commandsOf (foyer.proxy())[0].startsWith ("14 mode0"));
    EXPECT_EQ (panel->deviceMonitorList, juce::Array<XPhysicalDevice*> ({ stage.unit, foyer.unit }));
    EXPECT_TRUE (panel->monitoring);
    EXPECT_EQ (panel->operatingMode, QUELTO_GUI_CONTROL_MODE);
    EXPECT_TRUE (stage.unit->statusListeners.contains (panel.get()));
    EXPECT_TRUE (overlayShown());

    // One unit ready is not enough.
    ready (stage.unit);
    EXPECT_TRUE (panel->monitoring);
    EXPECT_TRUE (overlayShown());
    EXPECT_FALSE (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled());

    // The last one ends the watch: overlay gone, periodic reads on, "Select Preset" reported.
    ready (foyer.unit);
    EXPECT_FALSE (panel->monitoring);
    EXPECT_FALSE (overlayShown());
    EXPECT_EQ (panel->progressBar->getParentComponent(), nullptr);
    EXPECT_TRUE (panel->deviceMonitorList.isEmpty());
    EXPECT_TRUE (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled());
    EXPECT_EQ (bar->presetPicker.getSelectedId(), 201);
    EXPECT_TRUE (panel->online);

    // From the load's end until offline the window follows what its units hold.
    EXPECT_TRUE (stage.unit->statusListeners.contains (panel.get()));
    EXPECT_TRUE (foyer.unit->statusListeners.contains (panel.get()));
    panel->xgoOnline (false, false);
    EXPECT_FALSE (panel->online);
    EXPECT_FALSE (stage.unit->statusListeners.contains (panel.get()));
    EXPECT_FALSE (foyer.unit->statusListeners.contains (panel.get()));
}

TEST_F (XProjectEditorPanelOnlineTest, WhatTheCompileCouldNotPutIntoTheUnitsIsToldBeforeTheDeviceList)
{
    auto stage = mapped (0x7103, "Stage");
    const auto name = juce::String (juce::CharPointer_UTF8 ("Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mikrofon links"));
    ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (0, name, false));

    boxes.answer (1);
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();

    ASSERT_EQ (boxes.requests.size(), 2u) << boxes.messages().joinIntoString ("\n");
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests[0].message, "Device \"Stage\": these preset names are longer than the 32 bytes of UTF-8 the device keeps, so it holds "
                                          "them cut after the last whole character: 1 \"" + name + "\"");
    EXPECT_EQ (boxes.requests[1].kind, XMessageBoxRequest::Kind::dialog);

    // A warning, not a refusal: the design still goes to the unit.
    ASSERT_TRUE (listAnswered());
    EXPECT_TRUE (commandsOf (stage.proxy())[0].startsWith ("14 mode0")) << commandsOf (stage.proxy()).joinIntoString ("|");
}

TEST_F (XProjectEditorPanelOnlineTest, UnitsThatCannotTakeTheDesignStopTheSwitchWithTheirNames)
{
    struct Case
    {
        const char* name;
        std::function<void (std::vector<Mapped>&)> arrange;
        juce::String error;   // empty: the list is shown
    };

    const juce::String rateHeader = "\nDante System Sampling Rate not match\n\n";
    const Case cases[] = {
        { "firmware flagged", [] (auto& m) { m[1].record().localStatusFlags |= 0x08; },
          "\nDevice \"B unit\" has detected a firmware mismatch. Please upgrade firmware to the latest version." },
        { "other local bits", [] (auto& m) { m[1].record().localStatusFlags |= 0x07; }, {} },
        { "password not given", [] (auto& m) { m[0].record().devicePassword = "1234"; },
          "\nDevice \"A unit\" is password protected. Before loading the design to the device you must first log into the device. "
          "From the Network View, Right-click on the device and choose \"Login to Device\"." },
        { "logged in", [] (auto& m) { m[0].record().devicePassword = "1234"; m[0].record().localPassword = "1234"; }, {} },
        { "48000 and 96000", [this] (auto& m) { danteRate (m[0], 48000); danteRate (m[1], 96000); },
          rateHeader + "\nA unit - Sampling Rate:48000\nB unit - Sampling Rate:96000" },
        // A unit that does not know its rate does not make the others agree.
        { "48000, 0 and 96000", [this] (auto& m) { danteRate (m[0], 48000); danteRate (m[1], 0); danteRate (m[2], 96000); },
          rateHeader + "\nA unit - Sampling Rate:48000\nB unit - Sampling Rate:0\nC unit - Sampling Rate:96000" },
        { "48000, 0 and 48000", [this] (auto& m) { danteRate (m[0], 48000); danteRate (m[1], 0); danteRate (m[2], 48000); }, {} },
        { "one Dante unit", [this] (auto& m) { danteRate (m[2], 96000); }, {} },
        // A unit of another model than its device's (one restarted as another, a wall plate
        // under a rack's ID) would take a design made for another model.
        { "another model", [] (auto& m) { m[1].record().deviceModelName = "QVT-IO-XLR"; },
          "\nThe unit \"B unit\" is a QVT-IO-XLR, and the project's device \"B\" is a GENERIC_VARNEL_DSP. "
          "Map the device to a unit of its model before loading the design." },
        { "its own model", [] (auto& m) { m[1].record().deviceModelName = "GENERIC_VARNEL_DSP"; }, {} },
    };

    juce::uint64 id = 0x7200;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<Mapped> units;

        for (auto name : { "A", "B", "C" })
            units.push_back (mapped (++id, name));

        c.arrange (units);
        boxes.requests.clear();
        switchOnline();

        if (c.error.isEmpty())
        {
            ASSERT_TRUE (listAnswered());
            EXPECT_FALSE (panel->online) << "the list was cancelled";
        }
        else
        {
            ASSERT_EQ (boxes.requests.size(), 1u);
            EXPECT_EQ (boxes.requests[0].title, "Warning Detected.");
            EXPECT_EQ (boxes.requests[0].message, c.error + "\n\nError Setting Project ONLINE:\n\nPlease fix the following error and retry.\n\n");
            EXPECT_FALSE (listAnswered());
            EXPECT_FALSE (panel->online);
            EXPECT_FALSE (bar->online);
            EXPECT_FALSE (overlayShown());
            EXPECT_FALSE (sideNoticesShown());
        }

        for (auto& m : units)
        {
            EXPECT_TRUE (commandsOf (m.proxy()).isEmpty());
            removeDevice (m.device);
        }
    }
}

// From the load's end the window follows what its units hold: a unit whose design changed to
// none or another is marked (said once per change; the project's writes to it refused), until
// the project goes offline. A unit that goes is marked too.
TEST_F (XProjectEditorPanelOnlineTest, AfterTheLoadAUnitHoldingNoneOrAnotherDesignIsMarkedOncePerChangeUntilOffline)
{
    auto stage = mapped (0x7301, "Stage");
    auto foyer = mapped (0x7302, "Foyer");
    const auto holds = [] (Mapped& m, const juce::String& n, const juce::String& sc) { m.record().netlistHash = n; m.record().schematicHash = sc; };
    const auto designChanged = [] (Mapped& m) { m.proxy()->XsendAction (C_proxyActionDesignFiles); drainMessageQueue(); };
    const juce::String netlist ("5f0c4a8e2b7d4e1f9a3c6b8d0e2f4a6c"), schematic ("8d1e3f5a7c9b0d2e4f6a8c0b1d3e5f7a");

    // The units end their loads holding what their devices loaded.
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    ASSERT_TRUE (listAnswered());
    holds (stage, netlist, schematic);
    holds (foyer, schematic, netlist);
    ready (stage.unit);
    ready (foyer.unit);
    ASSERT_FALSE (panel->monitoring);

    const juce::String tail = " The project's controls send it nothing, and none of its values are saved into the project, until the design is loaded to it again.";
    const juce::String none = "\"Stage\": its unit \"Stage unit\" holds no design now (it was reset to its factory state)." + tail;
    const juce::String other = "\"Stage\": its unit \"Stage unit\" holds another design than the one loaded to it." + tail;

    struct Step { const char* what; juce::String netlist, schematic, said; bool marked; };
    const Step steps[] = {
        { "the design loaded", netlist, schematic, {}, false },
        { "none", {}, {}, none, true },
        { "none again: not said again", {}, {}, {}, true },
        { "another schematic", netlist, "0123456789abcdef0123456789abcdef", other, true },
        // Back to the design loaded: it stays marked until its next load or offline.
        { "the design loaded again", netlist, schematic, {}, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        holds (stage, step.netlist, step.schematic);
        boxes.requests.clear();
        designChanged (stage);
        EXPECT_EQ (boxes.messages(), step.said.isEmpty() ? juce::StringArray() : juce::StringArray (step.said));
        EXPECT_EQ (XDSPProxy::XholdsProjectDesign (0x7301), ! step.marked);
        EXPECT_TRUE (XDSPProxy::XholdsProjectDesign (0x7302));
    }

    // A load of its own that runs tells at its end: the event meanwhile marks nothing.
    holds (foyer, {}, {});
    foyer.proxy()->XbeginDesignLoad();
    boxes.requests.clear();
    designChanged (foyer);
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_TRUE (XDSPProxy::XholdsProjectDesign (0x7302));

    // Offline: nothing marked, nothing followed, nothing said of a design event.
    panel->xgoOnline (false, false);
    EXPECT_TRUE (XDSPProxy::XholdsProjectDesign (0x7301));
    EXPECT_TRUE (panel->XgetDesignMarks().empty());
    holds (stage, {}, {});
    boxes.requests.clear();
    designChanged (stage);
    EXPECT_TRUE (boxes.requests.empty());
}

TEST_F (XProjectEditorPanelOnlineTest, AFollowedUnitThatGoesIsMarkedAndItsDeviceKeepsItsID)
{
    auto stage = mapped (0x7311, "Stage");
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    ASSERT_TRUE (listAnswered());
    ready (stage.unit);

    boxes.requests.clear();
    XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (0x7311);
    drainMessageQueue();
    EXPECT_EQ (boxes.messages(), juce::StringArray ("\"Stage\": its unit \"Stage unit\" is gone from the network view (removed, or back as a "
                                                     "unit of another model). The project's controls send nothing under its ID, and none of its "
                                                     "values are saved into the project, until the design is loaded to it again."));
    EXPECT_FALSE (XDSPProxy::XholdsProjectDesign (0x7311));
    EXPECT_EQ (stage.device->mappedDeviceID, 0x7311);
    EXPECT_EQ (stage.device->mappedUnit, nullptr);
    panel->xgoOnline (false, false);
    EXPECT_TRUE (XDSPProxy::XholdsProjectDesign (0x7311));
}

TEST_F (XProjectEditorPanelOnlineTest, OnlyChosenRowsWhoseUnitIsOnlineOrThatOnlyConnectArePushed)
{
    struct Row
    {
        bool selected, online;
        QueltoDSPNetlistModifiedType kind;
        bool pushed;
    };

    const Row rows[] = { { true, true, QUELTO_NETLIST_DIFFERENT, true },
                         { false, true, QUELTO_NETLIST_DIFFERENT, false },
                         { true, false, QUELTO_NETLIST_NOT_COMPARED, false },
                         { true, false, QUELTO_NETLIST_CONTROL_IP_ONLY, true },
                         { true, true, QUELTO_NETLIST_SAME, true } };
    juce::Array<Mapped> units;

    for (int i = 0; i < (int) std::size (rows); ++i)
        units.add (mapped (0x7300 + (juce::uint64) i, "R" + juce::String (i)));

    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();

    // The user's choices, as the list leaves them in the window's rows.
    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        panel->selectionFlags.set (i, rows[i].selected);
        panel->onlineFlags.set (i, rows[i].online);
        panel->designChangeKinds.set (i, rows[i].kind);
        panel->loadParameterFlags.set (i, i != 4);
    }

    ASSERT_TRUE (listAnswered());
    juce::Array<XPhysicalDevice*> watched;

    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        SCOPED_TRACE (i);
        const auto& commands = commandsOf (units[i].proxy());
        EXPECT_EQ (! commands.isEmpty(), rows[i].pushed) << commands.joinIntoString ("|");

        if (rows[i].pushed)
        {
            watched.add (units[i].unit);
            // The row's load choice: with the parameters (14) or the design alone (13).
            EXPECT_TRUE (commands[0].startsWith (i != 4 ? "14 mode0" : "13 mode0")) << commands[0];
        }
    }

    EXPECT_EQ (panel->deviceMonitorList, watched);
}

TEST_F (XProjectEditorPanelOnlineTest, CancelledOrFailedLoadsGoBackToDesignMode)
{
    auto stage = mapped (0x7401, "Stage");

    // Cancelled: nothing pushed.
    switchOnline();
    ASSERT_TRUE (listAnswered());
    EXPECT_FALSE (panel->online);
    EXPECT_FALSE (overlayShown());
    EXPECT_TRUE (commandsOf (stage.proxy()).isEmpty());
    EXPECT_FALSE (panel->monitoring);

    // The unit refuses the load: the user is told, nothing is watched.
    DeviceFixtures::recordOf (stage.proxy()).accept = false;
    boxes.requests.clear();
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    ASSERT_TRUE (listAnswered());
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[1].title, "Warning Detected.");
    EXPECT_TRUE (boxes.requests[1].message.contains ("Stage")) << boxes.requests[1].message;
    EXPECT_FALSE (panel->online);
    EXPECT_FALSE (panel->monitoring);
    EXPECT_TRUE (panel->deviceMonitorList.isEmpty());
    EXPECT_EQ (panel->operatingMode, QUELTO_GUI_DESIGN_MODE);

    // Changes not saved yet: asked first; Cancel gives the switch up before anything is compiled.
    project->XpropagateChildModifiedState (false);
    stage.device->XpropagateParentModifiedState (true);
    boxes.requests.clear();
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    panel->timerCallback();
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Do you wish to save new changes before loading the configuration to hardware?");
    EXPECT_EQ (boxes.requests[0].buttons, juce::StringArray ({ "Yes", "Cancel" }));
    EXPECT_FALSE (panel->online);
    EXPECT_TRUE (listener.events.isEmpty());

    // Yes, but the host's save does not happen (its own question cancelled, or it failed): the
    // switch is given up before anything is compiled.
    boxes.requests.clear();
    boxes.answer (1);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    panel->timerCallback();
    EXPECT_EQ (listener.events, juce::StringArray ({ "save " + panel->XgetPanelName() }));
    EXPECT_EQ (boxes.requests.size(), 1u);
    EXPECT_FALSE (panel->online);

    // Yes: the window's listeners save, then the list follows.
    listener.events.clear();
    listener.onSave = [this] { project->XpropagateChildModifiedState (false); };
    boxes.requests.clear();
    boxes.answer (1);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    panel->timerCallback();
    EXPECT_EQ (listener.events, juce::StringArray ({ "save " + panel->XgetPanelName() }));
    EXPECT_TRUE (listAnswered());
}

TEST_F (XProjectEditorPanelOnlineTest, TheProjectFileGoesIntoTheBackupUpToTheSizeLimit)
{
    mapped (0x7501, "Stage");
    const auto backup = XProjectEditorPanel::XgetProjectBackupFile();
    EXPECT_EQ (backup, XInstanceHome::XgetCompileFile ("TempProjectXML.zip"));

    auto goOnlineAndBack = [this]
    {
        boxes.answer (XZidadidGoOnlineDialog::C_ok);
        switchOnline();
        ASSERT_TRUE (listAnswered());
        ASSERT_TRUE (panel->online);
        panel->xgoOnline (false, false);
        ASSERT_FALSE (panel->online);
    };

    // No project file: an old backup stays (the push sends none without a project file).
    ASSERT_TRUE (backup.replaceWithText ("old"));
    goOnlineAndBack();
    EXPECT_EQ (backup.loadFileAsString(), "old");

    // A project file: one entry holding it, read back by two independent readers.
    const auto projectFile = folder.child ("hall.pjxml");
    const juce::String text = "<?xml version=\"1.0\"?>\n<QUELTO><PROJECT NAME=\"hall &amp; foyer\"/></QUELTO>\n";
    ASSERT_TRUE (projectFile.replaceWithText (text));
    project->projectFilePath = projectFile.getFullPathName();
    goOnlineAndBack();

    {
        juce::ZipFile zip (backup);
        ASSERT_EQ (zip.getNumEntries(), 1);
        EXPECT_EQ (zip.getEntry (0)->filename, "zipFile.zip");
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (0));
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->readEntireStreamAsString(), projectFile.loadFileAsString());
    }

    int exitCode = -1;
    const auto listed = runProgram ({ "/usr/bin/python3", "-c",
                                      "import sys, zipfile\n"
                                      "z = zipfile.ZipFile(sys.argv[1])\n"
                                      "assert z.testzip() is None\n"
                                      "print(z.namelist(), z.getinfo('zipFile.zip').compress_type, z.read('zipFile.zip') == open(sys.argv[2], 'rb').read())",
                                      backup.getFullPathName(), projectFile.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << listed;
    EXPECT_EQ (listed.trim(), "['zipFile.zip'] 8 True");
    EXPECT_TRUE (folder.get().findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());

    // At the limit the project still goes; one byte more and the old backup is gone, no new one.
    for (auto [size, kept] : { std::pair<juce::int64, bool> (52480000, true), std::pair<juce::int64, bool> (52480001, false) })
    {
        SCOPED_TRACE (size);
        {
            juce::FileOutputStream out (projectFile);
            ASSERT_TRUE (out.openedOk());
            out.setPosition (0);
            out.truncate();
            out.writeText (text, false, false, nullptr);
            out.writeRepeatedByte (' ', (size_t) (size - text.getNumBytesAsUTF8()));
        }
        ASSERT_EQ (projectFile.getSize(), size);
        ASSERT_TRUE (backup.replaceWithText ("old"));
        goOnlineAndBack();
        EXPECT_EQ (backup.existsAsFile(), kept);

        if (kept)
        {
            juce::ZipFile zip (backup);
            ASSERT_EQ (zip.getNumEntries(), 1);
            EXPECT_EQ (zip.getEntry (0)->uncompressedSize, size);
        }
    }
}

TEST_F (XProjectEditorPanelOnlineTest, TheWatchFollowsProgressAndUnitsThatGoAway)
{
    auto stage = mapped (0x7601, "Stage");
    auto foyer = mapped (0x7602, "Foyer");
    auto booth = mapped (0x7603, "Booth");
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    ASSERT_TRUE (listAnswered());
    ASSERT_EQ (panel->deviceMonitorList.size(), 3);

    // One unit a quarter through its load, the others not busy: (0.25 + 1 + 1) / 3.
    auto* proxy = stage.proxy();
    proxy->XbeginProgressPlan (4);
    proxy->XupdateDeviceIDLocalStatusFlag (0x01, true);
    proxy->XupdateDeviceIDLocalProgress (false, true, "step", 1.0);
    drainMessageQueue();
    EXPECT_NEAR (panel->progressValue, (0.25 + 2.0) / 3.0, 1e-9);

    // A unit deleted while it is watched is dropped; the others still hold the overlay.
    ready (stage.unit);
    const auto foyerNamed = foyer.unit->XgetNameAndAddress(), boothNamed = booth.unit->XgetNameAndAddress();
    XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (0x7602);
    drainMessageQueue();
    EXPECT_EQ (panel->deviceMonitorList, juce::Array<XPhysicalDevice*> ({ stage.unit, booth.unit }));
    EXPECT_TRUE (panel->monitoring);
    EXPECT_TRUE (overlayShown());

    // The last one not ready goes away: nothing else will report, and the units that went
    // during their load did not take the design: named as they were, back to design mode.
    boxes.requests.clear();
    XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (0x7603);
    drainMessageQueue();
    EXPECT_FALSE (panel->monitoring);
    EXPECT_FALSE (overlayShown());
    EXPECT_FALSE (panel->online);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, XLiteral::XformatLiteral (XMessageRow::loadNotTakenByDevices, { foyerNamed + "\n" + boothNamed }));
    EXPECT_FALSE (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled());
}

TEST_F (XProjectEditorPanelOnlineTest, TheWatchEndsWithEachUnitsOwnLoadAndOneThatFailedNamesItsUnitsAndGoesBackToDesignMode)
{
    auto stage = mapped (0x7B01, "Stage");
    auto foyer = mapped (0x7B02, "Foyer");
    auto booth = mapped (0x7B03, "Booth");

    // A download-failed bit left from an earlier load counts for nothing.
    stage.proxy()->XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, true);
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    ASSERT_TRUE (listAnswered());
    ASSERT_TRUE (panel->monitoring);
    EXPECT_TRUE (panel->XisLoadRunning());

    // Checks that end meanwhile call no unit ready: each still loads.
    for (auto* m : { &stage, &foyer, &booth })
        m->proxy()->XsetProxyReadyStatus (1);

    drainMessageQueue();
    EXPECT_TRUE (panel->monitoring);
    EXPECT_TRUE (overlayShown());

    for (auto* m : { &stage, &foyer, &booth })
        EXPECT_EQ (m->proxy()->XgetReadyStatus(), 3);

    // Stage takes its design, Foyer does not; Booth still loads, so the watch goes on and
    // leaving still asks.
    loadEnds (stage.unit, true);
    loadEnds (foyer.unit, false);
    EXPECT_TRUE (panel->monitoring);
    EXPECT_TRUE (overlayShown());
    boxes.requests.clear();
    boxes.answer (0);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("You are trying to switch back to OFFLINE mode")) << boxes.requests[0].message;
    EXPECT_TRUE (panel->online);

    // Booth fails too: the watch ends, the user is told which units did not take their design
    // (once), and the project is back in design mode with nothing left prepared.
    boxes.requests.clear();
    loadEnds (booth.unit, false);
    EXPECT_FALSE (panel->monitoring);
    EXPECT_FALSE (panel->online);
    EXPECT_FALSE (overlayShown());
    EXPECT_EQ (panel->operatingMode, QUELTO_GUI_DESIGN_MODE);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, "Warning Detected.");
    const auto& told = boxes.requests[0].message;
    EXPECT_TRUE (told.contains ("did not take their design")) << told;
    EXPECT_TRUE (told.contains ("\nFoyer unit\nBooth unit\n")) << told;
    EXPECT_FALSE (told.contains ("Stage")) << told;
    EXPECT_EQ (countLog ("XProjectEditorPanel::xcheckMonitoredDeviceReady: the design was not loaded to Foyer unit, Booth unit"), 1);
    EXPECT_TRUE (panel->preProcessedDevices.isEmpty());
    EXPECT_TRUE (panel->deviceMonitorList.isEmpty());
    EXPECT_FALSE (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled());
    EXPECT_FALSE (booth.unit->statusListeners.contains (panel.get()));

    // Loaded again, every unit takes it: online control.
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    ASSERT_TRUE (listAnswered());
    ASSERT_TRUE (panel->monitoring);

    for (auto* m : { &stage, &foyer, &booth })
        ready (m->unit);

    EXPECT_FALSE (panel->monitoring);
    EXPECT_TRUE (panel->online);
    EXPECT_TRUE (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled());

    // Online control, nothing loading: leaving asks about the values, not row 168.
    boxes.requests.clear();
    boxes.answer (2);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Do you wish to save the hardware's run-time parameter settings to the project file?");
    EXPECT_FALSE (panel->online);
}

TEST_F (XProjectEditorPanelOnlineTest, GoingBackToDesignModeAsksWhetherTheUnitsValuesAreSaved)
{
    struct Case
    {
        const char* name;
        int answer;            // 1 Save, 2 Discard, 0 Cancel
        bool refusingDevice;
        bool online, modified;
    };

    const Case cases[] = { { "Cancel", 0, false, true, false },
                           { "Discard", 2, false, false, false },
                           { "Save", 1, false, false, true },
                           { "Save, a unit keeps its values", 1, true, true, true } };
    juce::uint64 id = 0x7700;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<ProjectFixtures::ScopedClassRegistration> refusing;

        if (c.refusingDevice)
            refusing = std::make_unique<ProjectFixtures::ScopedClassRegistration> ("XVarnelDSPDevice", [] (const void*) -> XBaseObject* { return new ValuesRefusingDevice(); });

        auto m = mapped (++id, "Stage");
        refusing.reset();
        ASSERT_EQ (dynamic_cast<ValuesRefusingDevice*> (m.device) != nullptr, c.refusingDevice);

        boxes.answer (XZidadidGoOnlineDialog::C_ok);
        switchOnline();
        ASSERT_TRUE (listAnswered());
        ready (m.unit);
        ASSERT_FALSE (panel->monitoring);
        project->XpropagateChildModifiedState (false);

        boxes.requests.clear();
        boxes.answer (c.answer);
        panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);

        ASSERT_GE (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].message, "Do you wish to save the hardware's run-time parameter settings to the project file?");
        EXPECT_EQ (boxes.requests[0].buttons, juce::StringArray ({ "Save", "Discard", "Cancel" }));
        EXPECT_EQ (panel->online, c.online);
        EXPECT_EQ (project->modified, c.modified);

        if (c.refusingDevice)
        {
            ASSERT_EQ (boxes.requests.size(), 2u);
            EXPECT_EQ (boxes.requests[1].title, "Warning Detected.");
            EXPECT_EQ (boxes.requests[1].message, "Error Setting Project OFFLINE:\n\nPlease fix the following error and retry.\n\n\nStage kept its values");
        }

        // Left online or not, the periodic reads stop unless the user cancelled.
        EXPECT_EQ (XDSPProxyManager::XgetInstance().XisPeriodicReadEnabled(), c.answer == 0);

        if (panel->online)
        {
            boxes.answer (2);
            panel->xgoOnline (false, true);
            ASSERT_FALSE (panel->online);
        }

        EXPECT_EQ (panel->operatingMode, QUELTO_GUI_DESIGN_MODE);
        EXPECT_FALSE (sideNoticesShown());
        removeDevice (m.device);
    }
}

TEST_F (XProjectEditorPanelOnlineTest, SavingTheUnitsValuesKeepsTheProjectsWhereNoUnitGaveOneAndSaysWhich)
{
    // A Level the unit holds no value of (no proxy) and a Compressor whose proxies never had
    // one keep what the user set; the Polarity the unit reported takes the unit's value.
    const juce::String families[] = { "Varnel", "Pelorand" };
    juce::uint64 id = 0x7a00;

    for (const auto& family : families)
    {
        SCOPED_TRACE (family);
        XBaseContainer* device = nullptr;

        if (family == "Varnel")
        {
            device = mapped (++id, "Stage").device;
        }
        else
        {
            auto* pelorand = placeDevice<XPelorandDSPDevice> (*project, DeviceFixtures::pelorandDSPDefinitionID, "Stage");
            addRecordingUnit<XPelorandDSPPhysicalDevice, XPelorandDSPDeviceProxy> (++id, "Stage unit");
            ASSERT_TRUE (pelorand->XmapPhysicalDevice ((juce::int64) id));
            device = pelorand;
        }

        auto* level = addModule (*device, levelModuleID, "Level 1");
        auto* compressor = addModule (*device, compressorModuleID, "Comp 1");
        auto* polarity = addModule (*device, polarityModuleID, "Pol 1");
        ASSERT_TRUE (level != nullptr && compressor != nullptr && polarity != nullptr);

        for (auto* module : { level, compressor, polarity })
            setOffDefaults (*module);

        const auto levelSet = valuesOf (*level), compressorSet = valuesOf (*compressor);
        ASSERT_EQ (levelSet.size(), 3u);
        ASSERT_EQ (compressorSet.size(), 6u);

        boxes.answer (XZidadidGoOnlineDialog::C_ok);
        switchOnline();
        ASSERT_TRUE (listAnswered());
        ready (XPhysicalDeviceManager::XgetInstance()->XgetDevice (id));
        ASSERT_FALSE (panel->monitoring);

        const auto compressorProxies = proxiesOf (*compressor, id);
        auto polarityProxies = proxiesOf (*polarity, id);
        ASSERT_EQ (polarityProxies.size(), 1u);
        juce::var reported (true);
        polarityProxies[0]->XupdateUIObject (reported);
        project->XpropagateChildModifiedState (false);

        boxes.requests.clear();
        boxes.answer (1);   // Save
        panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);

        EXPECT_FALSE (panel->online);
        EXPECT_TRUE (project->modified);
        EXPECT_EQ (valuesOf (*level), levelSet);
        EXPECT_EQ (valuesOf (*compressor), compressorSet);
        EXPECT_TRUE ((bool) valuesOf (*polarity).begin()->second);

        // Told once, which device and modules kept their values; the step still succeeded.
        ASSERT_EQ (boxes.requests.size(), 2u) << boxes.messages().joinIntoString ("\n---\n");
        const auto& told = boxes.requests[1];
        EXPECT_EQ (told.kind, XMessageBoxRequest::Kind::warning);
        EXPECT_TRUE (told.message.startsWith ("The units gave no run-time values back for some settings of these modules, which keep the "
                                              "values of the project:\nStage: ")) << told.message;
        EXPECT_TRUE (told.message.contains ("Level 1") && told.message.contains ("Comp 1")) << told.message;
        EXPECT_FALSE (told.message.contains ("Pol 1")) << told.message;
        EXPECT_EQ (panel->operatingMode, QUELTO_GUI_DESIGN_MODE);
        removeDevice (dynamic_cast<XBaseDevice*> (device));
    }
}

// A unit that went offline while the project was online still gave what its DSP proxies hold
// of it: "Save" takes what it gave after the load's end, and one box names its device. A value
// it gave before the load's end (an earlier online spell), or while marked as not holding the
// project's design, gives none; a unit back online before "Save" is read as any online unit,
// and not named. (A write it had not taken: the proxy's and the program's tests.)
TEST_F (XProjectEditorPanelOnlineTest, SavingTakesWhatAUnitGoneOfflineGaveAfterTheLoadAndNamesItsDevice)
{
    struct Case
    {
        const char* name;
        bool earlierSpell, marked, back;
        bool taken, named;
    };

    const Case cases[] = {
        { "gone", false, false, false, true, true },
        { "given in an earlier spell", true, false, false, false, false },
        { "marked", false, true, false, false, false },
        { "back online", false, false, true, true, false },
    };

    const juce::String notGivenRow ("The units gave no run-time values back for some settings of these modules, which keep the values of the project:\n"
                                    "Rack: ");
    const juce::String goneRow ("These devices take the values their units last gave before they went offline; a unit may no longer hold them "
                                "(one that lost its power comes back with its power-on values), and the next load of the design puts the "
                                "project's values on it:\nRack");
    juce::uint64 id = 0x7b00;

    for (const juce::String family : { "Varnel", "Pelorand" })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (family + ", " + c.name);
            auto rack = tunedRack (family, ++id);
            ASSERT_NE (rack.level, nullptr);
            const auto key = rack.numberKey();
            const auto user = rack.userValues;
            juce::var unitsValue ((int) user.at (key) + 5);

            if (c.earlierSpell)
            {
                // Given, then left with "Discard": thrown away with that spell.
                ASSERT_NO_FATAL_FAILURE (onlineAndLoaded ({ rack.unit }));
                ModuleValueProxies::proxyOf (*rack.level, key, rack.id)->XupdateUIObject (unitsValue);
                boxes.answer (2);
                panel->xgoOnline (false, true);
                ASSERT_FALSE (panel->online);
                ASSERT_EQ (valuesOf (*rack.level), user);
            }

            ASSERT_NO_FATAL_FAILURE (onlineAndLoaded ({ rack.unit }));
            auto proxy = ModuleValueProxies::proxyOf (*rack.level, key, rack.id);
            ASSERT_TRUE (proxy);

            // The unit took the user's value and says so.
            if (! c.earlierSpell)
                proxy->XupdateUIObject (unitsValue);

            if (c.marked)
                panel->XdeviceDesignChangedHandler (rack.unit);   // found holding no design

            unitOnline (rack.unit, false);

            if (c.back)
                unitOnline (rack.unit, true);

            const auto told = leaveSaving();
            EXPECT_FALSE (panel->online);
            EXPECT_TRUE (project->modified);

            auto expected = user;

            if (c.taken)
                expected[key] = unitsValue;

            EXPECT_EQ (valuesOf (*rack.level), expected);

            // One box after the question: the values the unit gave none of, then the device
            // whose unit had gone.
            ASSERT_EQ (told.size(), 2) << told.joinIntoString ("\n---\n");
            const auto notGiven = told[1].upToFirstOccurrenceOf ("\n\n", false, false);
            EXPECT_TRUE (notGiven.startsWith (notGivenRow) && notGiven.endsWith (", Level 1")) << notGiven;
            EXPECT_EQ (told[1].fromFirstOccurrenceOf ("\n\n", false, false), c.named ? goneRow : juce::String()) << told[1];
            removeDevice (rack.device);
        }
    }
}

// A Brimcastel DSP device's unit gives "Save" its values as a Varnel unit does, online and gone;
// a module it gave none of is named.
TEST_F (XProjectEditorPanelOnlineTest, ABrimcastelUnitGivesSaveItsValuesOnlineAndGoneAndItsDeviceIsNamedWhereItGaveNone)
{
    juce::uint64 id = 0x7c00;

    for (const bool gone : { false, true })
    {
        SCOPED_TRACE (gone ? "gone" : "online");
        auto rack = tunedRack ("Brimcastel", ++id);
        ASSERT_NE (rack.level, nullptr);
        auto* compressor = addModule (*dynamic_cast<XBaseContainer*> (rack.device), compressorModuleID, "Comp 1");
        ASSERT_NE (compressor, nullptr);
        setOffDefaults (*compressor);
        const auto compressorSet = valuesOf (*compressor);
        ASSERT_NO_FATAL_FAILURE (onlineAndLoaded ({ rack.unit }));

        // The unit reports every value of the Level; none of the compressor's.
        auto expected = rack.userValues;

        for (auto& [key, value] : expected)
        {
            value = value.isBool() ? juce::var (! (bool) value) : juce::var ((int) value - 3);
            juce::var reported (value);
            ModuleValueProxies::proxyOf (*rack.level, key, rack.id)->XupdateUIObject (reported);
        }

        if (gone)
            unitOnline (rack.unit, false);

        const auto told = leaveSaving();
        EXPECT_FALSE (panel->online);
        EXPECT_EQ (valuesOf (*rack.level), expected);
        EXPECT_EQ (valuesOf (*compressor), compressorSet);
        ASSERT_EQ (told.size(), 2) << told.joinIntoString ("\n---\n");
        const auto notGiven = told[1].upToFirstOccurrenceOf ("\n\n", false, false);
        EXPECT_TRUE (notGiven.startsWith ("The units gave no run-time values back for some settings of these modules, which keep the values "
                                          "of the project:\nRack: ")) << notGiven;
        EXPECT_TRUE (notGiven.endsWith (", Comp 1") && ! notGiven.contains ("Level 1")) << notGiven;
        EXPECT_EQ (told[1].contains ("These devices take the values their units last gave before they went offline"), gone) << told[1];
        removeDevice (rack.device);
    }
}

TEST_F (XProjectEditorPanelOnlineTest, LeavingWhileUnitsLoadStopsTheWatchWithoutAskingAboutValues)
{
    auto stage = mapped (0x7801, "Stage");
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    ASSERT_TRUE (listAnswered());
    ASSERT_TRUE (panel->monitoring);

    // No: still loading. Yes: design mode at once, the unit no longer watched.
    boxes.requests.clear();
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    EXPECT_TRUE (panel->online);
    EXPECT_TRUE (panel->monitoring);
    boxes.answer (1);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    EXPECT_FALSE (panel->online);
    EXPECT_FALSE (panel->monitoring);
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_TRUE (boxes.requests[1].message.startsWith ("You are trying to switch back to OFFLINE mode"));
    EXPECT_FALSE (stage.unit->statusListeners.contains (panel.get()));
    EXPECT_FALSE (overlayShown());

    // The same mode again is refused with a log line.
    panel->xgoOnline (false, true);
    EXPECT_EQ (countLog ("XProjectEditorPanel::xgoOnline: Already in the same mode. Abort! Mode is :Offline"), 1);

    // A switch given up before its 200 ms never compiles.
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    ASSERT_TRUE (panel->isTimerRunning());
    boxes.answer (2);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    EXPECT_FALSE (panel->isTimerRunning());
    EXPECT_FALSE (panel->online);
}

TEST_F (XProjectEditorPanelOnlineTest, AWindowClosedWhileItWatchesUnitsLeavesThemAndTheDialog)
{
    auto stage = mapped (0x7901, "Stage");
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    ASSERT_TRUE (listAnswered());
    ASSERT_TRUE (stage.unit->statusListeners.contains (panel.get()));
    auto* screen = XZidadidGoOnlineDialog::C_onlineScreen;

    auto* listener = static_cast<XPhysicalDeviceStatusListener*> (panel.get());
    host.removeChildComponent (panel.get());
    panel.reset();

    EXPECT_FALSE (stage.unit->statusListeners.contains (listener));
    EXPECT_EQ (screen->rows.selectedFlags, nullptr);
    EXPECT_EQ (screen->rowCount, 0);
    EXPECT_TRUE (XModalDialog::C_callbackListener.isEmpty());

    // The unit's later reports reach nobody.
    ready (stage.unit);
}

TEST_F (XProjectEditorPanelOnlineTest, DanteTransmitChannelsAreMutedBeforeThePushAndUnmutedOnlyWhenItEnds)
{
    using DanteUnit = DeviceFixtures::RecordingDanteUnit<XVarnelDSPPhysicalDevice>;

    // A device with two Dante outputs and two inputs on a unit of sixteen channels each way.
    const auto danteMapped = [this] (juce::uint64 id, const juce::String& name)
    {
        auto* device = placeDevice<XVarnelDSPDevice> (*project, DeviceFixtures::varnelDSPDefinitionID, name);
        setDantePorts (*device, 2, 2);
        auto* unit = addRecordingUnit<DanteUnit, XVarnelDSPDeviceProxy> (id, name + " unit");
        unit->report (16, 16);
        auto* module = new XDanteDeviceProxy (new XDanteDeviceID());
        recordingProxies.add (module);
        unit->XsetDanteAuxDeviceProxy (module);
        EXPECT_TRUE (device->XmapPhysicalDevice ((juce::int64) id));
        return std::pair { device, unit };
    };

    const juce::String mutes ("mute 0 1|mute 1 1"), unmutes ("mute 0 0|mute 1 0");
    const auto mutesOf = [] (DanteUnit& unit, bool muted)
    {
        juce::StringArray found;

        for (auto& call : unit.calls)
            if (call.startsWith ("mute ") && call.endsWith (muted ? " 1" : " 0"))
                found.add (call);

        return found.joinIntoString ("|");
    };

    auto [stage, stageUnit] = danteMapped (0x7A01, "Stage");
    auto [foyer, foyerUnit] = danteMapped (0x7A02, "Foyer");
    juce::ignoreUnused (stage, foyer);

    // The load: each unit's transmit channels are muted before the push changes a label or a
    // subscription, and stay muted while any unit is still loading.
    boxes.answer (XZidadidGoOnlineDialog::C_ok);
    switchOnline();
    ASSERT_TRUE (listAnswered());
    ASSERT_TRUE (panel->monitoring);

    for (auto* unit : { stageUnit, foyerUnit })
    {
        ASSERT_GT (unit->calls.size(), 2) << unit->calls.joinIntoString ("|");
        EXPECT_EQ (juce::StringArray (unit->calls.begin(), 2).joinIntoString ("|"), mutes) << unit->calls.joinIntoString ("|");
        EXPECT_TRUE (unit->calls[2].startsWith ("label ")) << unit->calls.joinIntoString ("|");
        EXPECT_EQ (mutesOf (*unit, false), "");
    }

    ready (stageUnit);
    EXPECT_EQ (mutesOf (*stageUnit, false), "");

    // The last unit ready: both are unmuted, once.
    ready (foyerUnit);
    EXPECT_FALSE (panel->monitoring);

    for (auto* unit : { stageUnit, foyerUnit })
    {
        EXPECT_EQ (mutesOf (*unit, false), unmutes) << unit->calls.joinIntoString ("|");
        EXPECT_EQ (juce::StringArray (unit->calls.end() - 2, 2).joinIntoString ("|"), unmutes);
    }

    EXPECT_TRUE (panel->preProcessedDevices.isEmpty());

    // A load given up: a unit refuses the design, the user goes back to design mode while the
    // units load, or the window goes away meanwhile; every muted channel is unmuted.
    panel->xgoOnline (false, false);
    ASSERT_FALSE (panel->online);

    for (const juce::String way : { "refused", "back to design mode", "not taken", "window closed" })
    {
        SCOPED_TRACE (way);
        stageUnit->calls.clear();
        foyerUnit->calls.clear();
        DeviceFixtures::recordOf (stageUnit->XgetDeviceProxy()).accept = way != "refused";
        boxes.answer (XZidadidGoOnlineDialog::C_ok);
        switchOnline();
        ASSERT_TRUE (listAnswered());

        if (way != "refused")
        {
            ASSERT_TRUE (panel->monitoring);
            EXPECT_EQ (mutesOf (*stageUnit, false), "");
        }

        if (way == "back to design mode")
        {
            boxes.answer (1);
            panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
            EXPECT_FALSE (panel->online);
        }
        else if (way == "window closed")
        {
            host.removeChildComponent (panel.get());
            panel.reset();
        }
        else if (way == "not taken")
        {
            ready (foyerUnit);
            EXPECT_EQ (mutesOf (*stageUnit, false), "");
            loadEnds (stageUnit, false);
            EXPECT_FALSE (panel->online);
        }

        if (panel != nullptr)
        {
            EXPECT_FALSE (panel->monitoring);
            EXPECT_TRUE (panel->preProcessedDevices.isEmpty());
        }

        for (auto* unit : { stageUnit, foyerUnit })
        {
            EXPECT_EQ (mutesOf (*unit, true), mutes) << unit->calls.joinIntoString ("|");
            EXPECT_EQ (mutesOf (*unit, false), unmutes) << unit->calls.joinIntoString ("|");
        }

        // The loads that went on in the background end before the next push, which would
        // otherwise wait for them (one load at a time on a unit).
        if (way == "back to design mode")
            for (auto* unit : { stageUnit, foyerUnit })
                loadEnds (unit, true);

        if (panel != nullptr && panel->online)
            panel->xgoOnline (false, false);
    }
}

TEST_F (XProjectEditorPanelOnlineTest, DanteChangesADeviceRefusesAreToldInThePushsResultAndTheNextPushSendsThemAgain)
{
    // A device with two Dante outputs and two inputs on a unit whose Dante module the network
    // reported, but which the Dante integration has no record of: every change is refused
    // before it leaves.
    auto* device = placeDevice<XVarnelDSPDevice> (*project, DeviceFixtures::varnelDSPDefinitionID, "Stage");
    setDantePorts (*device, 2, 2);
    auto* unit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (0x7A11, "Stage unit");
    auto& manager = XDanteDeviceProxyManager::XgetInstance();
    manager.XdeviceIdentityUpdateHandler ("Stage-Dante", "Maker", 1, "Module", 2, "1.0");
    manager.XdeviceNumberOfDanteIOUpdateHandler ("Stage-Dante", 16, 16);
    auto* module = manager.XgetProxyByName ("Stage-Dante");
    ASSERT_NE (module, nullptr);
    unit->XsetDanteAuxDeviceProxy (module);
    XDanteBase::XgetInstance().XaddNetworkListener (&manager);
    ASSERT_TRUE (device->XmapPhysicalDevice (0x7A11));

    const auto results = [this]
    {
        juce::StringArray found;

        for (auto& request : boxes.requests)
            if (request.message.contains (XDanteRefusals::XheadingText()))
                found.add (request.message);

        return found;
    };

    for (int push = 1; push <= 2; ++push)
    {
        SCOPED_TRACE (push);
        boxes.requests.clear();
        boxes.answer (XZidadidGoOnlineDialog::C_ok);
        switchOnline();
        ASSERT_TRUE (listAnswered());
        ASSERT_TRUE (panel->monitoring);

        // Refused at once: the module shows the device's labels and names again, and the
        // user is not told before the push ends.
        EXPECT_EQ (module->XgetDanteTransmitChannelLabel (0), "");
        EXPECT_EQ (module->XgetDanteReceiveChannelName (1), "");
        EXPECT_EQ (module->channelPendingChanges[0], 0);
        drainMessageQueue();
        EXPECT_TRUE (results().isEmpty());

        // The push ends: its result tells, once, every change the device did not take (the
        // second push asked for them all again).
        ready (unit);
        EXPECT_FALSE (panel->monitoring);
        drainMessageQueue();
        const auto told = results();
        ASSERT_EQ (told.size(), 1) << boxes.messages().joinIntoString ("\n---\n");
        EXPECT_TRUE (told[0].startsWith (XDanteRefusals::XheadingText()));

        for (const auto* line : { "\"Stage-Dante\" Output 1, label: refused before it was sent", "\"Stage-Dante\" Output 2, label: refused before it was sent",
                                  "\"Stage-Dante\" Input 1, name: refused before it was sent", "\"Stage-Dante\" Input 2, name: refused before it was sent" })
            EXPECT_TRUE (told[0].contains (line)) << line << "\n" << told[0];

        panel->xgoOnline (false, false);
        ASSERT_FALSE (panel->online);
    }

    // The units go before the Dante module's manager.
    XPhysicalDeviceManager::XdeleteInstance();
    XDanteBase::XstopDanteProcessing();
    XDanteDeviceProxyManager::XdeleteInstance();
}
