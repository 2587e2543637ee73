#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "app/ProjectWindowFixtures.h"
#include "dante/support/DanteTestNetwork.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/QueltoBaseProxy.h"
#include "services/XInstanceHome.h"
#include "support/TestProcess.h"

using AppFixtures::StartedApplication;

namespace
{
    XComponentSelectionDisplay& palette()
    {
        return *XComponentSelectionPanel::C_Singleton->selectionDisplay;
    }
}

// The program is started and ended for real, twice in one home folder.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevShutdownGui);

TEST (ZudazevShutdownGui, PaletteBranchesOpenAtTheEndAreOpenAtTheNextStart)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());

    // The user opens the DSP tree's last branch and closes its first.
    auto* dsp = palette().dspTree.get();
    ASSERT_NE (dsp, nullptr);
    ASSERT_GE (dsp->getNumSubItems(), 2);
    auto* first = dsp->getSubItem (0);
    auto* last = dsp->getSubItem (dsp->getNumSubItems() - 1);
    ASSERT_TRUE (first->mightContainSubItems() && last->mightContainSubItems());
    const auto count = dsp->getNumSubItems();
    first->setOpen (false);
    last->setOpen (true);

    // The program ends (the message loop goes on for the next start).
    started.stop();

    const auto settings = started.settingsFile().loadFileAsString();
    EXPECT_TRUE (settings.contains ("DSP_TREE=\"(")) << settings;

    // The next start in the same home folder.
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    dsp = palette().dspTree.get();

    ASSERT_EQ (dsp->getNumSubItems(), count);
    EXPECT_TRUE (dsp->getSubItem (count - 1)->isOpen());
    EXPECT_FALSE (dsp->getSubItem (0)->isOpen());
}

// A control bound to a unit's value holds that value's shared proxy (a project opened with such
// controls on a page holds them until it closes). The program ending with the project still open
// freed the proxies first, and each control then let go of a freed proxy (the sanitizers report
// the use of freed memory and fail the process).
TEST (ZudazevShutdownGui, AnOpenProjectWhoseControlsHoldUnitValuesEndsWithTheProgram)
{
    using namespace ProjectWindowFixtures;
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto* project = started.controller().projectContainer.get();
    ASSERT_NE (project, nullptr);

    auto* rack = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack");
    ASSERT_NE (rack, nullptr);
    auto* level = addLevel (*rack);
    ASSERT_NE (level, nullptr);
    auto* room = placeOnProject<XTundrikControlDevice> (*project, roomControllerID, "Room", { 60, 300 });
    ASSERT_NE (room, nullptr);

    XControlPanelContainer* page = nullptr;
    for (auto* child : room->children)
        if ((page = dynamic_cast<XVarnelControlPanelContainer*> (child)) != nullptr)
            break;
    ASSERT_NE (page, nullptr);

    // A dial on the page bound to the level's gain, online with the proxy the manager hands it.
    auto dial = XObjectFactory::XcreateOwned<XControlBaseComponent> (112009, page);
    ASSERT_NE (dial, nullptr);
    auto* gain = new XDSPQueltoParameterID();
    gain->XsetDSPType (QUELTO_DSP_VARNEL);
    gain->XsetModuleDefinitionName ("Level__0");
    gain->XsetModulePermID (level->componentID);
    gain->XsetDSPChannelID (1);
    gain->XregenerateProxyKey();
    gain->XregenerateParamKey();
    dial->bindingType = QUELTO_CONTROL_DSP;
    ASSERT_TRUE (dial->XaddDSPParameter (gain));
    ASSERT_TRUE (dial->xremapAllDSPProxy());
    ASSERT_EQ (dial->proxies.size(), 1);
    ASSERT_TRUE (page->XaddChild (dial.release()));

    // The program ends with the project open (the sanitizers watch the controls let go).
    started.stop();
}

// The proxies' commands run on the pool's threads and use their family's service. The program
// ending while one ran stopped and freed the services first, and the command then used a freed
// service (the sanitizers report it and fail the process; seen in a window test under load).
TEST (ZudazevShutdownGui, AProxyCommandRunningAtTheEndFinishesBeforeTheServicesGo)
{

    // A command that finds the service, works a while, then asks the service something, as the
    // units' online checks do.
    struct SlowCommand : XBaseProxy
    {
        bool XperformRemoteCommand (XProxyCommandType, const juce::Array<juce::var>&) override
        {
            auto* service = XVarnelService::XgetInstance();
            const auto compiled = XInstanceHome::XgetCompileFile ("systemScheduler.conf");
            entered = true;
            juce::Thread::sleep (500);
            answered = service != nullptr && service->isThreadRunning();
            compiledKept = compiled.existsAsFile();
            return true;
        }

        std::atomic<bool> entered { false }, answered { false }, compiledKept { false };
    } proxy;

    // Started online (the services run), in a network of its own.
    DANTE_REQUIRE_PRIVATE_NETWORK();

    if (::testing::Test::IsSkipped())
        return;

    StartedApplication started ("DISPLAY_STARTUP=\"FALSE\"", { juce::IPAddress ("10.77.0.1") });
    started.start();
    ASSERT_TRUE (started.waitForStartup (60000));
    ASSERT_NE (XVarnelService::XgetInstance(), nullptr);

    // What a compile wrote for a load stays while a load runs, and goes with the program.
    const auto compiled = XInstanceHome::XgetCompileFile ("systemScheduler.conf");
    ASSERT_TRUE (compiled.replaceWithText ("<QUELTO/>"));
    ASSERT_TRUE (proxy.XprocessRemoteCommand (0, C_proxyCommandOnlineAction, {}));
    ASSERT_TRUE (pumpUntil ([&] { return proxy.entered.load(); }));

    started.stop();
    EXPECT_TRUE (proxy.answered);
    EXPECT_TRUE (proxy.compiledKept) << "the folder went under a running command";
    EXPECT_FALSE (compiled.getParentDirectory().exists());
}
