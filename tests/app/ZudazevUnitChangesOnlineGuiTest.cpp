#include "app/ProjectWindowFixtures.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/dsp/ModuleValueProxies.h"
#include "model/project/XProjectFile.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLiteral.h"
#include "support/TestProcess.h"
#include "support/units/SimPelorandUnit.h"
#include "support/units/SimulatedSite.h"

#include <deque>

// The program is started and ended for real.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevUnitChangesOnlineGui);

// Named: the anonymous namespace is shared with the other files of a compile batch.
namespace UnitChangesOnline
{
    using ProjectWindowFixtures::StartedApplication;

    const char* const runTimeQuestion = "Do you wish to save the hardware's run-time parameter settings to the project file?";
    const juce::String marksTail (" The project's controls send it nothing, and none of its values are saved into the project, until the design "
                                  "is loaded to it again.");

    /** Simulated units heard as running units are, once a second; one taken out of the round
        falls silent, and its heartbeats carry the status word it is given. */
    struct RunningUnits : juce::Timer
    {
        struct Unit
        {
            SimVarnelUnit* varnel = nullptr;
            SimPelorandUnit* pelorand = nullptr;
            bool running = true;
            unsigned status = 0;
        };

        ~RunningUnits() override { stopTimer(); }

        // The round starts with its first unit, once the program (and its message loop) runs.
        Unit& add (SimVarnelUnit& unit) { units.push_back ({ &unit, nullptr }); unit.sendHeartbeat(); startTimer (1000); return units.back(); }
        Unit& add (SimPelorandUnit& unit) { units.push_back ({ nullptr, &unit }); unit.sendHeartbeat (0); startTimer (1000); return units.back(); }

        void timerCallback() override
        {
            for (auto& unit : units)
            {
                if (! unit.running)
                    continue;

                if (unit.varnel != nullptr)
                    unit.varnel->sendHeartbeat (unit.status);
                else
                    unit.pelorand->sendHeartbeat (unit.status);
            }
        }

        std::deque<Unit> units;
    };

    XDeviceProxy* proxyOf (juce::uint64 id)
    {
        auto* live = XPhysicalDeviceManager::XgetInstance()->XgetDevice (id);
        return live != nullptr ? live->XgetDeviceProxy() : nullptr;
    }

    bool onlineAndChecked (juce::uint64 id)
    {
        auto* proxy = proxyOf (id);
        return proxy != nullptr && proxy->XgetProxyOnlineStatus() && proxy->XgetReadyStatus() != 0;
    }

    /** The project window of a started program online on one simulated DSP unit: a project with
        one DSP device of the unit's family holding "Level 1", whose values the user set off
        their defaults, mapped to the unit, saved to a file and taken online with its design. */
    struct OnlineDesign
    {
        explicit OnlineDesign (bool varnelFamily) : varnel (varnelFamily) {}

        void start()
        {
            ASSERT_NO_FATAL_FAILURE (ProjectWindowFixtures::startOnSimulatedSite (started, site));

            if (varnel)
            {
                varnelUnit = std::make_unique<SimVarnelUnit> (site->network, unitID, "GENERIC_VARNEL_DSP");
                beat = &running.add (*varnelUnit);
            }
            else
            {
                pelorandUnit = std::make_unique<SimPelorandUnit> (site->network, unitID);
                beat = &running.add (*pelorandUnit);
            }

            ASSERT_NE (liveUnitOnceReady (unitID), nullptr);

            auto& controller = started.controller();
            controller.xnewProject();
            ASSERT_NE (controller.projectContainer, nullptr);
            auto& project = *controller.projectContainer;
            device = varnel ? static_cast<XBaseDevice*> (ProjectWindowFixtures::placeOnProject<XVarnelDSPDevice> (project, ProjectWindowFixtures::varnelDSPID, "Rack"))
                            : static_cast<XBaseDevice*> (ProjectWindowFixtures::placeOnProject<XPelorandDSPDevice> (project, pelorandDSPID, "Rack"));
            ASSERT_NE (device, nullptr);
            level = ProjectWindowFixtures::addLevel (*device);
            ASSERT_NE (level, nullptr);
            level->XsetName ("Level 1");

            for (auto& [key, value] : ModuleValueProxies::valuesOf (*level))
            {
                const auto own = value.isBool() ? juce::var (! (bool) value) : juce::var ((int) value - 17);
                level->XgetCurrentValues()->XsetValue (key, own);
                userValues[key] = own;
            }

            ASSERT_GE (userValues.size(), 3u);
            ASSERT_TRUE (device->XmapPhysicalDevice ((juce::int64) unitID));
        }

        /** The online switch with the list accepted, then the load to its end. */
        bool goOnlineAndLoad()
        {
            return goOnline() && pumpUntil ([&] { return ! window().monitoring && window().preparingLabel.getParentComponent() == nullptr; }, 60000)
                && window().online;
        }

        /** The online switch with the list accepted: the load starts. */
        bool goOnline()
        {
            auto* bar = window().XgetProjectTitleBar();
            auto& boxes = started.boxes;

            if (! file.existsAsFile())
            {
                boxes.answer (1);                              // save the changes first
                boxes.answer (1, file.getFullPathName());      // under this name
            }
            else if (started.controller().projectContainer->modified)
            {
                boxes.answer (1);                              // save the changes first
            }

            GoOnlineListAnswering answering (boxes);
            ProjectWindowFixtures::Mouse mouse;

            if (! pumpUntil ([&] { return bar->switchButton.isShowing(); }))
                return false;

            mouse.click (bar->switchButton);

            return pumpUntil ([&] { return answering.listsShown() == 1; }, 20000) && window().online;
        }

        /** Back to design mode keeping the units' values ("Save"), what they did not give told. */
        void goOfflineSaving()
        {
            auto& boxes = started.boxes;
            boxes.requests.clear();
            boxes.answer (1);   // Save the run-time values
            boxes.answer (1);   // Ok to what the units did not give
            ProjectWindowFixtures::Mouse mouse;
            mouse.click (window().XgetProjectTitleBar()->switchButton);
            ASSERT_TRUE (pumpUntil ([&] { return ! window().online; }));
            boxes.answers.clear();
        }

        /** The unit falls silent until the program has taken it offline, is changed meanwhile,
            and is heard again. */
        void restart (const std::function<void()>& change)
        {
            beat->running = false;
            ASSERT_TRUE (pumpUntil ([&] { auto* p = proxyOf (unitID); return p != nullptr && ! p->XgetProxyOnlineStatus(); }, 30000));
            change();
            beat->running = true;
        }

        /** The first box shown whose text holds the fragment (waited for); empty when none came. */
        juce::String said (const juce::String& fragment)
        {
            juce::String text;
            pumpUntil ([&]
            {
                for (auto& message : started.boxes.messages())
                    if (message.contains (fragment))
                        return (text = message).isNotEmpty();

                return false;
            }, 30000);
            return text;
        }

        /** The unit's proxy of a value of the Level, as the project's controls reach it. */
        XDSPProxyHold valueProxy (juce::int32 key) { return ModuleValueProxies::proxyOf (*level, key, unitID); }

        /** The Level's key of its first number value and one the user did not give it. */
        juce::int32 numberKey() const
        {
            for (auto& [key, value] : userValues)
                if (! value.isBool())
                    return key;

            return userValues.begin()->first;
        }

        /** The Level's values as the project holds them now. */
        std::map<juce::int32, juce::var> projectValues() { return ModuleValueProxies::valuesOf (*level); }

        XProjectEditorPanel& window() { return *started.controller().projectEditorPanel; }

        static constexpr QueltoObjectID pelorandDSPID = 700800;
        static constexpr juce::uint64 unitID = 0x001C2A0A0B11ull;

        const bool varnel;
        StartedApplication started;
        std::unique_ptr<SimulatedSite> site;
        std::unique_ptr<SimVarnelUnit> varnelUnit;
        std::unique_ptr<SimPelorandUnit> pelorandUnit;
        RunningUnits running;
        RunningUnits::Unit* beat = nullptr;
        XBaseDevice* device = nullptr;
        XDSPModuleComponent* level = nullptr;
        std::map<juce::int32, juce::var> userValues;
        juce::File file = started.work.child ("rack.pjxml");
    };

    /** A write as the project's controls make it: false when refused, with nothing pending. */
    bool projectWrite (XDSPProxy& proxy, int value)
    {
        juce::var v (value);
        const bool taken = proxy.XupdateNetwork (v, false, -1);
        EXPECT_EQ (taken, proxy.XgetProxyState() != XDSPProxy::C_stateIdle || proxy.XisSameValue (proxy.XgetCachedValue(), v));
        return taken;
    }

    /** The unit back from a factory reset: marked, its writes refused, nothing of it saved; the
        next load drives it again. */
    void checkFactoryReset (OnlineDesign& rack)
    {
        ASSERT_NO_FATAL_FAILURE (rack.start());
        ASSERT_TRUE (rack.goOnlineAndLoad()) << rack.started.boxes.messages().joinIntoString ("\n---\n");

        rack.restart ([&]
        {
            if (rack.varnel)
                rack.varnelUnit->factoryReset();
            else
                rack.pelorandUnit->factoryReset();
        });

        // Asked who it is, checked, found empty: the design it held is forgotten, and said once.
        const auto text = rack.said ("holds no design now");
        ASSERT_TRUE (text.isNotEmpty()) << rack.started.boxes.messages().joinIntoString ("\n---\n");
        ASSERT_TRUE (pumpUntil ([] { return onlineAndChecked (OnlineDesign::unitID); }, 30000));
        EXPECT_EQ (text, "\"Rack\": its unit \"" + proxyOf (OnlineDesign::unitID)->XgetDeviceName()
                             + "\" holds no design now (it was reset to its factory state)." + marksTail);
        EXPECT_EQ (rack.started.boxes.messages().joinIntoString ("\n").indexOf ("holds no design now"),
                   rack.started.boxes.messages().joinIntoString ("\n").lastIndexOf ("holds no design now")) << "said once";
        auto* live = XPhysicalDeviceManager::XgetInstance()->XgetDevice (OnlineDesign::unitID);
        ASSERT_NE (live, nullptr);
        EXPECT_EQ (live->XgetDesignHashes(), std::optional<juce::String> (juce::String()));

        if (auto* dsp = dynamic_cast<XVarnelDSPDeviceProxy*> (live->XgetDeviceProxy()))
        {
            const juce::ScopedLock sl (dsp->XgetDesignLock());
            EXPECT_EQ (dsp->XgetSchematicCache().XgetBufferSize(), 0u) << "the design it held is dropped";
        }
        else if (auto* pelorand = dynamic_cast<XPelorandDSPDeviceProxy*> (live->XgetDeviceProxy()))
        {
            const juce::ScopedLock sl (pelorand->XgetDesignLock());
            EXPECT_EQ (pelorand->XgetSchematicImage().XgetBufferSize(), 0u) << "the design it held is dropped";
        }

        // A control's write sends nothing, and is reported refused.
        const auto key = rack.numberKey();
        auto proxy = rack.valueProxy (key);
        ASSERT_TRUE (proxy);
        EXPECT_FALSE (projectWrite (*proxy, (int) rack.userValues[key] + 3));

        // "Save" takes nothing from it: the project keeps the user's values, and says so.
        rack.goOfflineSaving();
        EXPECT_TRUE (rack.started.boxes.messages().contains (runTimeQuestion));
        const auto notGiven = rack.started.boxes.messages().joinIntoString ("\n");
        EXPECT_TRUE (notGiven.contains ("The units gave no run-time values back for some settings of these modules")) << notGiven;
        EXPECT_TRUE (notGiven.contains ("Rack: ")) << notGiven;
        EXPECT_EQ (rack.projectValues(), rack.userValues);

        // Loaded again, it is driven again.
        ASSERT_TRUE (rack.goOnlineAndLoad()) << rack.started.boxes.messages().joinIntoString ("\n---\n");
        auto again = rack.valueProxy (key);
        ASSERT_TRUE (again);
        EXPECT_TRUE (projectWrite (*again, (int) rack.userValues[key] + 4));
        EXPECT_TRUE (pumpUntil ([&] { juce::var v; return again->XgetUnitGivenValue (v) && (int) v == (int) rack.userValues[key] + 4; }, 20000));
    }

    /** The Level's values in the project file as saved. */
    std::map<juce::int32, juce::var> savedLevelValues (const juce::File& file)
    {
        auto saved = XProjectFile::XopenProjectFile (file);

        if (saved != nullptr)
            for (auto* child : saved->children)
                if (auto* device = dynamic_cast<XBaseContainer*> (child))
                    if (auto* schematic = ProjectWindowFixtures::schematicOf (*device))
                        for (auto* module : schematic->children)
                            if (auto* level = dynamic_cast<XDSPModuleComponent*> (module); level != nullptr && level->name == "Level 1")
                                return ModuleValueProxies::valuesOf (*level);

        return {};
    }

    /** The user tunes the Level online; the unit takes one value, and is still taking another
        (its answer held) when it falls silent until the program shows it offline. "Save" takes
        what the unit took, keeps the user's value where it took nothing, and one box names
        the device; the file holds that. */
    void checkGoneUnitSave (OnlineDesign& rack)
    {
        ASSERT_NO_FATAL_FAILURE (rack.start());
        ASSERT_TRUE (rack.goOnlineAndLoad()) << rack.started.boxes.messages().joinIntoString ("\n---\n");

        const auto taken = rack.numberKey();
        juce::int32 held = taken;

        for (auto& entry : rack.userValues)
            if (entry.first != taken)
                held = entry.first;

        ASSERT_NE (held, taken);
        const auto user = rack.userValues;
        const juce::var tuned ((int) user.at (taken) + 5);
        const juce::var notTaken = user.at (held).isBool() ? juce::var (! (bool) user.at (held)) : juce::var ((int) user.at (held) + 3);

        // Taken: the unit answered the write (its cycle ended, the value still counted given).
        auto takenProxy = rack.valueProxy (taken);
        ASSERT_TRUE (takenProxy);
        ASSERT_TRUE (projectWrite (*takenProxy, (int) tuned));
        ASSERT_TRUE (pumpUntil ([&]
        {
            juce::var v;
            return takenProxy->XgetProxyState() == XDSPProxy::C_stateIdle && takenProxy->XgetUnitGivenValue (v) && v == tuned;
        }, 20000));

        // Still running: the unit holds the write unanswered.
        if (rack.varnel)
            rack.varnelUnit->script (ModuleValueProxies::addressOf (*rack.level, held, OnlineDesign::unitID).XgetControlString().toStdString(),
                                     SimBehaviour::holdUntilReleased());
        else
            rack.pelorandUnit->script ("dsp", SimBehaviour::holdUntilReleased());

        auto heldProxy = rack.valueProxy (held);
        ASSERT_TRUE (heldProxy);
        juce::var write (notTaken);
        ASSERT_TRUE (heldProxy->XupdateNetwork (write, false, -1));
        const auto heldCount = [&] { return rack.varnel ? rack.varnelUnit->heldCount() : rack.pelorandUnit->heldCount(); };
        ASSERT_TRUE (pumpUntil ([&] { return heldCount() == 1; }, 20000));

        // A power cut: silent until shown offline.
        rack.beat->running = false;
        ASSERT_TRUE (pumpUntil ([] { auto* p = proxyOf (OnlineDesign::unitID); return p != nullptr && ! p->XgetProxyOnlineStatus(); }, 30000));
        ASSERT_FALSE (rack.device->XisOnline());

        rack.goOfflineSaving();
        auto expected = user;
        expected[taken] = tuned;
        EXPECT_EQ (rack.projectValues(), expected);

        // One box after the question, naming the device whose unit had gone.
        const auto messages = rack.started.boxes.messages();
        ASSERT_EQ (messages.size(), 2) << messages.joinIntoString ("\n---\n");
        EXPECT_EQ (messages[0], runTimeQuestion);
        EXPECT_TRUE (messages[1].endsWith ("These devices take the values their units last gave before they went offline; a unit may no longer "
                                           "hold them (one that lost its power comes back with its power-on values), and the next load of the "
                                           "design puts the project's values on it:\nRack")) << messages[1];

        // The file holds them.
        ASSERT_TRUE (rack.started.controller().xsaveProject());
        EXPECT_EQ (savedLevelValues (rack.file), expected);

        if (rack.varnel)
            rack.varnelUnit->release();
        else
            rack.pelorandUnit->release();
    }
}

// A unit heard again after going offline is asked who it is before it counts as online, and
// what it is now is what the program shows and what the go-online check sees: five returns of
// a Varnel unit at once, and a Pelorand unit that answers by datagram.
TEST (ZudazevUnitChangesOnlineGui, AUnitBackFromARestartIsAskedWhoItIsBeforeItCountsAndIsCheckedAsWhatItIsNow)
{
    using namespace UnitChangesOnline;
    StartedApplication started;
    std::unique_ptr<SimulatedSite> site;
    ASSERT_NO_FATAL_FAILURE (ProjectWindowFixtures::startOnSimulatedSite (started, site));
    auto& controller = started.controller();

    // Fresh units hold no design: their online checks are not tried again after a pause, so
    // that none still runs (holding a proxy replaced meanwhile) when the program ends.
    struct NoRetryPause
    {
        const int saved = XVarnelDSPDeviceProxy::C_onlineRetryPauseMs.exchange (0);
        ~NoRetryPause() { XVarnelDSPDeviceProxy::C_onlineRetryPauseMs = saved; }
    } noRetryPause;

    // The Varnel DSP model names a CPU firmware here (the built-in one names none).
    auto* model = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ("GENERIC_VARNEL_DSP"));
    ASSERT_TRUE (model != nullptr && model->deviceModel != nullptr);
    const juce::ScopedValueSetter<juce::String> cpuFirmware (model->deviceModel->cpuFirmwareVersion, "1.0.0");

    struct Return
    {
        const char* what;
        std::function<void (XVarnelDeviceID&)> change;
        std::function<void (XDeviceProxy&, XVarnelDeviceID&)> check;
    };

    const Return returns[] = {
        { "firmware 0.9.0", [] (XVarnelDeviceID& r) { r.deviceVersion = "0.9.0"; },
          [] (XDeviceProxy& p, XVarnelDeviceID& r) { EXPECT_EQ (r.deviceVersion, "0.9.0"); EXPECT_NE (r.localStatusFlags & 0x08u, 0u) << p.XgetDeviceName(); } },
        { "firmware 9.9.9", [] (XVarnelDeviceID& r) { r.deviceVersion = "9.9.9"; },
          [] (XDeviceProxy&, XVarnelDeviceID& r) { EXPECT_EQ (r.deviceVersion, "9.9.9"); EXPECT_EQ (r.localStatusFlags & 0x0Cu, 0u); } },
        { "model QVT-IO-XLR", [] (XVarnelDeviceID& r) { r.deviceModelName = "QVT-IO-XLR"; },
          [] (XDeviceProxy& p, XVarnelDeviceID& r) { EXPECT_EQ (r.deviceModelName, "QVT-IO-XLR"); EXPECT_NE (dynamic_cast<XVarnelQVTIODeviceProxy*> (&p), nullptr); } },
        { "another serial", [] (XVarnelDeviceID& r) { r.serialNumber = "SN-OTHER"; },
          [] (XDeviceProxy&, XVarnelDeviceID& r) { EXPECT_EQ (r.serialNumber, "SN-OTHER"); } },
        { "without slot 1's card", [] (XVarnelDeviceID& r) { r.cardObjectID[1] = 0; r.cardVersion[1] = {}; },
          [] (XDeviceProxy&, XVarnelDeviceID& r) { EXPECT_EQ (r.cardObjectID[1], 0); } },
    };

    std::vector<std::unique_ptr<SimVarnelUnit>> units;
    RunningUnits running;
    constexpr juce::uint64 firstID = 0x001C2A0A0A01ull, pelorandID = 0x001C2A100A01ull;

    for (juce::uint64 i = 0; i < std::size (returns); ++i)
    {
        units.push_back (std::make_unique<SimVarnelUnit> (site->network, firstID + i, "GENERIC_VARNEL_DSP"));
        units.back()->identity.cardObjectID[1] = 600002;   // an analog input card in slot 1
        units.back()->identity.cardVersion[1] = "1.2";
        running.add (*units.back());
    }

    SimPelorandUnit pelorand (site->network, pelorandID);
    running.add (pelorand);

    for (juce::uint64 i = 0; i < std::size (returns); ++i)
        ASSERT_NE (liveUnitOnceReady (firstID + i), nullptr) << returns[i].what;

    ASSERT_NE (liveUnitOnceReady (pelorandID), nullptr);

    // A project of one Varnel DSP device per unit, each mapped to its unit.
    controller.xnewProject();
    ASSERT_NE (controller.projectContainer, nullptr);
    std::vector<XVarnelDSPDevice*> devices;

    for (juce::uint64 i = 0; i < std::size (returns); ++i)
    {
        devices.push_back (ProjectWindowFixtures::placeOnProject<XVarnelDSPDevice> (*controller.projectContainer, ProjectWindowFixtures::varnelDSPID,
                                                                                    "Rack " + juce::String ((int) i + 1), { 60 + 280 * (int) i, 60 }));
        ASSERT_NE (devices.back(), nullptr);
        ASSERT_TRUE (devices.back()->XmapPhysicalDevice ((juce::int64) (firstID + i)));
    }

    // Each falls silent until the program has taken it offline, and comes back changed.
    for (auto& beat : running.units)
        beat.running = false;

    ASSERT_TRUE (pumpUntil ([&]
    {
        for (auto& beat : running.units)
            if (auto* proxy = proxyOf (beat.varnel != nullptr ? beat.varnel->deviceID : pelorandID); proxy == nullptr || proxy->XgetProxyOnlineStatus())
                return false;

        return true;
    }, 30000));

    for (size_t i = 0; i < units.size(); ++i)
    {
        units[i]->clearReceived();
        returns[i].change (units[i]->identity);
    }

    pelorand.clearReceived();
    pelorand.editIdentity ([] (XPelorandDeviceID& r) { r.deviceVersion = "3.0.1"; });

    for (auto& beat : running.units)
        beat.running = true;

    for (size_t i = 0; i < units.size(); ++i)
    {
        SCOPED_TRACE (returns[i].what);
        const auto id = firstID + i;
        ASSERT_TRUE (pumpUntil ([&] { return onlineAndChecked (id) && (i != 2 || dynamic_cast<XVarnelQVTIOPhysicalDevice*> (XPhysicalDeviceManager::XgetInstance()->XgetDevice (id)) != nullptr); }, 30000));

        // Its identity was asked before anything of its online action.
        const auto words = units[i]->receivedWords ("control");
        ASSERT_FALSE (words.empty());
        EXPECT_EQ (words[0], "DevInfo") << words.size() << " requests";

        auto* proxy = proxyOf (id);
        auto record = proxy->XgetDeviceIDSnapshot();
        auto* varnel = dynamic_cast<XVarnelDeviceID*> (record.get());
        ASSERT_NE (varnel, nullptr);
        returns[i].check (*proxy, *varnel);

        // Its device keeps its ID and is mapped to the unit that stands under it now.
        EXPECT_EQ (devices[i]->mappedDeviceID, (juce::int64) id);
        EXPECT_EQ (devices[i]->mappedUnit, XPhysicalDeviceManager::XgetInstance()->XgetDevice (id));
    }

    // The Pelorand unit is asked by datagram before the program talks to it over its link.
    ASSERT_TRUE (pumpUntil ([&] { return onlineAndChecked (pelorandID); }, 30000));
    const auto requests = pelorand.received();
    ASSERT_FALSE (requests.empty());
    EXPECT_FALSE (requests[0].tcp);
    EXPECT_EQ (requests[0].frame.command, 14u);
    EXPECT_EQ (proxyOf (pelorandID)->XgetDeviceIDSnapshot()->deviceVersion, "3.0.1");

    // Going online, the check refuses the unit of the older firmware and the one of another
    // model, naming them; the others pass.
    started.boxes.requests.clear();
    started.boxes.answer (1);
    started.boxes.answer (1, started.work.child ("site.pjxml").getFullPathName());
    ProjectWindowFixtures::Mouse mouse;
    auto& window = *controller.projectEditorPanel;
    mouse.click (window.XgetProjectTitleBar()->switchButton);
    const juce::String refused ("\n\nError Setting Project ONLINE:");
    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.messages().joinIntoString ("\n").contains (refused) && ! window.online; }, 30000))
        << started.boxes.messages().joinIntoString ("\n---\n");
    EXPECT_EQ (started.boxes.messages()[started.boxes.messages().size() - 1],
               "\nDevice \"" + proxyOf (firstID)->XgetDeviceName() + "\" has detected a firmware mismatch. Please upgrade firmware to the latest version."
               + "\nThe unit \"" + proxyOf (firstID + 2)->XgetDeviceName() + "\" is a QVT-IO-XLR, and the project's device \"Rack 3\" is a GENERIC_VARNEL_DSP. "
               + "Map the device to a unit of its model before loading the design."
               + "\n\nError Setting Project ONLINE:\n\nPlease fix the following error and retry.\n\n");
}

TEST (ZudazevUnitChangesOnlineGui, AVarnelUnitBackFromAFactoryResetIsMarkedNotDrivenAndNotSavedFromUntilItIsLoadedAgain)
{
    using namespace UnitChangesOnline;
    OnlineDesign rack (true);
    checkFactoryReset (rack);

    // The record took the name the load gave the unit.
    EXPECT_EQ (proxyOf (OnlineDesign::unitID)->XgetDeviceName(), "Rack");
}

TEST (ZudazevUnitChangesOnlineGui, APelorandUnitBackFromAFactoryResetIsMarkedNotDrivenAndNotSavedFromUntilItIsLoadedAgain)
{
    using namespace UnitChangesOnline;
    OnlineDesign rack (false);
    checkFactoryReset (rack);
}

// Another computer loads the unit while the project is online: the unit ends that load (its
// status bit 0x20 falls), the program reads what it holds, and the project window finds it
// is not the design its device loaded.
TEST (ZudazevUnitChangesOnlineGui, AnotherComputersDesignOnTheUnitIsMarkedNotDrivenAndNotSavedFromAndItsNameFollowed)
{
    using namespace UnitChangesOnline;
    OnlineDesign rack (true);
    ASSERT_NO_FATAL_FAILURE (rack.start());
    ASSERT_TRUE (rack.goOnlineAndLoad()) << rack.started.boxes.messages().joinIntoString ("\n---\n");
    EXPECT_EQ (proxyOf (OnlineDesign::unitID)->XgetDeviceName(), "Rack") << "the record follows the name the load gave the unit";

    // The other computer's load: the unit reports itself loading, takes another schematic and
    // name, and reports the load done.
    rack.beat->status = 0x20;
    ASSERT_TRUE (pumpUntil ([] { return (proxyOf (OnlineDesign::unitID)->XgetDeviceIDSnapshot()->statusFlags & 0x20) != 0; }, 20000));
    auto& unit = *rack.varnelUnit;
    const std::string other = "<SCHEMATIC>other rack</SCHEMATIC>";
    unit.setBlob ("/Dev/Schematic", other);
    unit.setValue ("/Dev/Schematic/Hash", XUtility::XgenerateHashText (other.data(), other.size()).toStdString());
    unit.setValue ("/Dev/Schematic/Size", std::to_string (other.size()));
    unit.setValue ("/Dev/Name", "Other Rack");
    rack.beat->status = 0;

    EXPECT_EQ (rack.said ("holds another design"), "\"Rack\": its unit \"Other Rack\" holds another design than the one loaded to it." + marksTail)
        << rack.started.boxes.messages().joinIntoString ("\n---\n");
    EXPECT_EQ (proxyOf (OnlineDesign::unitID)->XgetDeviceName(), "Other Rack");

    // A control's write sends nothing into the other design.
    const auto key = rack.numberKey();
    auto proxy = rack.valueProxy (key);
    ASSERT_TRUE (proxy);
    const auto target = ModuleValueProxies::addressOf (*rack.level, key, OnlineDesign::unitID).XgetControlString();
    const auto before = unit.value (target.toStdString());
    EXPECT_FALSE (projectWrite (*proxy, (int) rack.userValues[key] + 3));
    EXPECT_EQ (unit.value (target.toStdString()), before);

    // "Save" takes nothing from it.
    rack.goOfflineSaving();
    EXPECT_EQ (rack.projectValues(), rack.userValues);
}

// A unit that falls silent (a power cut) while the user tunes it: "Save" on the way offline takes
// what it took, names it, and the file holds that.
TEST (ZudazevUnitChangesOnlineGui, AVarnelUnitGoneOfflineGivesSaveWhatItTookAndItsDeviceIsNamed)
{
    using namespace UnitChangesOnline;
    OnlineDesign rack (true);
    checkGoneUnitSave (rack);
}

TEST (ZudazevUnitChangesOnlineGui, APelorandUnitGoneOfflineGivesSaveWhatItTookAndItsDeviceIsNamed)
{
    using namespace UnitChangesOnline;
    OnlineDesign rack (false);
    checkGoneUnitSave (rack);
}

// The unit is re-flashed during its load: it holds the load's first step, falls silent until
// the program takes it offline, and is heard again as a unit of another model, which gets a
// proxy and a live unit of its own. The load fails, naming the unit as it was, the window goes
// back to design mode, and the load on the replaced proxy sends nothing more.
TEST (ZudazevUnitChangesOnlineGui, APelorandUnitBackAsAnotherModelDuringItsLoadFailsItNamedAsItWasAndIsSentNothingMore)
{
    using namespace UnitChangesOnline;
    OnlineDesign rack (false);
    ASSERT_NO_FATAL_FAILURE (rack.start());
    auto& unit = *rack.pelorandUnit;
    constexpr unsigned firstStep = 18;   // the netlist's size and hash cleared
    unit.script ((int) firstStep, SimBehaviour::holdUntilReleased());
    ASSERT_TRUE (rack.goOnline()) << rack.started.boxes.messages().joinIntoString ("\n---\n");
    ASSERT_TRUE (pumpUntil ([&] { return unit.heldCount() == 1; }, 30000)) << rack.started.boxes.messages().joinIntoString ("\n---\n");

    auto* live = XPhysicalDeviceManager::XgetInstance()->XgetDevice (OnlineDesign::unitID);
    ASSERT_NE (live, nullptr);
    const auto named = live->XgetNameAndAddress();
    auto replaced = XPelorandDeviceProxyManager::XgetInstance().XfindDeviceProxy (OnlineDesign::unitID);
    ASSERT_TRUE (replaced && replaced->XisDesignLoadRunning());

    rack.restart ([&] { unit.editIdentity ([] (XPelorandDeviceID& r) { r.deviceModelName = "GENERIC_PELORAND_IO_BOX"; }); });
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto* now = XPhysicalDeviceManager::XgetInstance()->XgetDevice (OnlineDesign::unitID);
        return now != nullptr && now->XgetDeviceProxy() != nullptr && now->XgetDeviceProxy() != replaced.get();
    }, 30000));

    const auto failure = XLiteral::XformatLiteral (XMessageRow::loadNotTakenByDevices, { named });
    EXPECT_EQ (rack.said (failure.substring (0, 20)), failure) << rack.started.boxes.messages().joinIntoString ("\n---\n");
    EXPECT_TRUE (pumpUntil ([&] { return ! rack.window().online; }, 20000));

    // Its held step answered, the replaced proxy's load ends there.
    unit.clearReceived();
    unit.release();
    ASSERT_TRUE (pumpUntil ([&] { return ! replaced->XisDesignLoadRunning(); }, 30000));
    EXPECT_EQ (replaced->XgetDesignLoad(), XDeviceProxy::XDesignLoad::failed);

    for (auto& request : unit.received())
        EXPECT_FALSE (request.tcp) << "a step of the load was sent after it: command " << request.frame.command;

    // The replaced proxy goes once nothing holds it.
    const juce::WeakReference<juce::ActionBroadcaster> retired (replaced.get());
    replaced = {};
    EXPECT_TRUE (pumpUntil ([&] { return retired == nullptr; }, 10000));
}
