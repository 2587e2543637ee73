#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The commands of the main window's menus: their IDs, descriptions and the rules that
    decide, when a menu opens, whether each is enabled and ticked. */
namespace ZudazevCommandTable
{
    enum CommandID : juce::CommandID
    {
        newProject = 8192,
        openProject = 8193,
        openRecentFirst = 8194,
        openRecentLast = 8203,
        saveProject = 8225,
        saveProjectAs = 8226,
        closeProject = 8227,
        exitApplication = 8229,
        preferences = 8256,
        projectInfo = 8272,
        projectPassword = 8273,
        projectPresets = 8274,
        projectThirdPartyControls = 8275,
        printProject = 8276,
        printBillOfMaterials = 8277,
        backupToSiteManager = 8278,
        pelorandRecovery = 8288,
        pelorandDiagnostic = 8289,
        varnelMainBoardRecovery = 8290,
        varnelCpuBoardRecovery = 8291,
        varnelLogicBoardRecovery = 8292,
        varnelFrontPanelRecovery = 8293,
        dorveRecovery = 8294,
        vynBtRecovery = 8295,
        vynUsbRecovery = 8296,
        vynXlrRecovery = 8297,
        mirelRecovery = 8298,
        varnelRecoveryBoot = 8299,
        varnelQuickDiagnosticBoot = 8300,
        varnelFullDiagnosticBoot = 8301,
        firmwareUpgradeManager = 8302,
        networkView = 8303,
        danteView = 8304,
        projectView = 8305,
        luaEditor = 8464,
        heartbeatMonitor = 8480,
        networkCapture = 8481,
        luaDebug = 8482,
        about = 8496,
        help = 8515,
        updateHelpFile = 8516
    };

    /** The state the enable and tick rules read. */
    struct State
    {
        int currentView = 0;
        bool projectOpen = false;
    };

    /** Every command ID, in the order they are registered. */
    void getAllCommands (juce::Array<juce::CommandID>& commands);

    /** Fills the description of one command for the given state; an unknown ID is left untouched. */
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info, const State& state);
}
