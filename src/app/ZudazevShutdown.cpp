#include "app/Zudazev.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "dialogs/XBaseDialog.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XLuaDriverEditorPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeels.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"
#include "model/project/XProjectContainer.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/XNetworkTimerManager.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XBackgroundRelease.h"
#include "services/XDSPDesignInfo.h"
#include "services/XDeviceFirmwareInfo.h"
#include "services/XInstanceHome.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "thirdparty/XLuaDriverContainer.h"
#include "thirdparty/XLuaDeviceDriverManager.h"

namespace
{
    constexpr int onlineProjectRow = 167;
    constexpr int testingLuaDriverRow = 436;
    constexpr int shuttingDownRow = 21;
}

bool Zudazev::xrefuseWhileOnline (bool luaDriver)
{
    const bool online = luaDriver ? (luaDriverEditorPanel != nullptr && luaDriverEditorPanel->testing)
                                  : (projectEditorPanel != nullptr && projectEditorPanel->online);

    if (online)
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (luaDriver ? testingLuaDriverRow : onlineProjectRow));

    return online;
}

juce::StringArray Zudazev::xunitsStillLoading()
{
    juce::StringArray names;
    auto* units = XPhysicalDeviceManager::XgetInstanceIfExists();
    juce::Array<juce::int64> ids;

    if (units == nullptr || ! units->XgetDeviceListWhere ([] (XPhysicalDevice& unit)
        {
            auto* proxy = unit.XgetDeviceProxy();
            return proxy != nullptr && proxy->XisDesignLoadRunning();
        }, ids))
        return names;

    for (auto id : ids)
        if (auto* unit = units->XgetDevice ((juce::uint64) id))
            names.add (unit->XgetNameAndAddress());

    return names;
}

bool Zudazev::xconfirmExitWhileLoading()
{
    const auto loading = xunitsStillLoading();

    if (loading.isEmpty() || exitCutsLoads)
        return true;

    exitCutsLoads = XMessageBox::XshowYesNoMessage (XLiteral::XformatLiteral (XMessageRow::exitWhileDevicesLoad, { loading.joinIntoString ("\n") }));
    return exitCutsLoads;
}

bool Zudazev::XcheckAndPrepareToExitApplication()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (xrefuseWhileOnline (false))
        return false;

    // A load goes on in the background after design mode; the exit would cut it.
    if (! xconfirmExitWhileLoading())
        return false;

    // A refusal from here on keeps the program: a later exit asks again.
    if ((projectContainer != nullptr && ! xcloseProject()) || xrefuseWhileOnline (true)
        || (luaDriverContainer != nullptr && ! xcloseLuaDriverEditor()))
    {
        exitCutsLoads = false;
        return false;
    }

    if (const auto cut = xunitsStillLoading(); ! cut.isEmpty() && ! std::exchange (exitCutsLoadsLogged, true))
        XLogger::Xlog (XLOG_ERROR, "Zudazev->XcheckAndPrepareToExitApplication: exiting while a load runs; left with part of a design: "
                                         + cut.joinIntoString (", "));

    exitLabel = std::make_unique<juce::Label> ("Shutdown", juce::String());
    exitLabel->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    exitLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    exitLabel->setFont (juce::Font (XLookAndFeel::C_fontSizeHuge));
    exitLabel->setText (XLiteral::XgetLiteral (shuttingDownRow), juce::dontSendNotification);
    exitLabel->setJustificationType (juce::Justification::centred);
    exitLabel->setBounds (0, 0, getWidth(), getHeight());
    addAndMakeVisible (*exitLabel);
    exitLabel->toFront (false);
    return true;
}

void Zudazev::xtakeDownPanels()
{
    if (networkViewPanel != nullptr)
        networkViewPanel->XremoveListener (this);

    networkViewPanel.reset();
    danteViewPanel.reset();
    projectEditorPanel.reset();
    xdeleteLuaDriverEditorPanel();

    // The palette keeps its tree states in the settings saved below, for the next start.
    if (auto* palette = XComponentSelectionPanel::C_Singleton)
    {
        palette->XremoveResizeListener (this);

        if (auto* display = palette->selectionDisplay.get())
            display->XrecordBranchOpenStates();
    }

    if (auto* properties = XObjectPropertyPanel::C_Singleton)
        properties->XremoveResizeListener (this);

    XComponentSelectionPanel::XdeleteInstance();
    XObjectPropertyPanel::XdeleteInstance();
    componentSelectionPanel = nullptr;
    objectPropertyPanel = nullptr;

    networkViewButton.reset();
    projectViewButton.reset();
    danteViewButton.reset();
    stopCaptureButton.reset();
    projectInfoLabel.reset();
    startupLabel.reset();
    exitLabel.reset();
    tooltipWindow.reset();
}

void Zudazev::XdeleteProxyManagers()
{
    XIP232DeviceProxyManager::XdeleteInstance();
    XDanteDeviceProxyManager::XdeleteInstance();
    XPelorandDeviceProxyManager::XdeleteInstance();
    XVarnelDeviceProxyManager::XdeleteInstance();
    XBrimcastelDeviceProxyManager::XdeleteInstance();
    XDSPProxyManager::XdeleteInstance();
}

Zudazev::~Zudazev()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    XLogger::XsetRecordingStoppedHandler ({});

    // Threads that call this object go first: the version checker and the driver downloads.
    if (C_versionChecker != nullptr)
    {
        C_versionChecker->XshutDown (this);
        C_versionChecker.reset();
    }

    urlFileLoader.XremoveDownloadListener (this);
    urlFileLoader.stopThread (10000);

    // Every thread stops before what it reaches is freed: the services and Dante first. A
    // proxy command waiting on a unit that does not answer ends now instead of holding the
    // exit for the whole reply budget while the proxies' pool is drained.
    if (servicesStarted)
    {
        XBrimcastelService::XabortRequestsForShutdown();
        xstopNetworkServices();
        xstopDante();
    }

    xtakeDownPanels();

    // The project (closed by an approved exit) and the copies go once no view shows them and
    // no service thread runs, but before the managers: their controls and devices still hold
    // the managers' shared value proxies and units, and let go of them as they are freed.
    projectContainer.reset();
    luaDriverContainer.reset();
    XBaseEditor::C_globalCopyBuffer.clear();

    XPhysicalDeviceManager::XdeleteInstance();

    // A recovery's unit is stopped before the pool waits for its thread, and freed after.
    xstopUpgradeDevice();
    XProxyProcessorPool::XdeleteInstance();
    xreplaceUpgradeDevice (nullptr, nullptr);
    XdeleteProxyManagers();
    XLuaDeviceDriverManager::XdeleteInstance();

    XNetworkTimerManager::XshutdownInstance();
    XNetworkThreadCleanupManager::XshutdownInstance();

    // No load runs any more: what this instance compiled for its loads goes with its place.
    XInstanceHome::XendRun();
    XBackgroundRelease::XshutDown();

    XGUIConstant::XreleaseConstant();
    XBaseDialog::XdeleteAllDialogs();

    XSystemSetting::XsaveSystemXML();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    XLookAndFeels::XdeleteLookAndFeels();
    XDeviceFirmwareInfo::XcleanupList();
    XDSPDesignInfo::XcleanupList();

    XDefinitionLibraryManager::XcleanupLibraries();
    XMouseMoveEventFilter::XdeleteInstance();

    deviceTreeRefreshPending = false;
    XLogger::Xlog (XLOG_INFO, "Zudazev->~Zudazev: Exiting Zudazev Application");
}
