#include "app/ZudazevCommandTable.h"

namespace ZudazevCommandTable
{
namespace
{
    enum class Rule
    {
        alwaysEnabled,      // disabled flag cleared
        needsProject,       // disabled without a project
        alwaysDisabled,
        refusedWithProject, // disabled while a project is open
        untouched,          // flags left as they are
        networkViewTick,
        danteViewTick,
        projectViewTick,
        networkViewOnly
    };

    struct Row
    {
        juce::CommandID first;
        juce::CommandID last;
        const char* shortName;
        const char* description;
        const char* category;
        Rule rule;
    };

    constexpr Row commandRows[] = {
        { newProject, newProject, "Create New Project File", "Create a project", "File", Rule::alwaysEnabled },
        { openProject, openProject, "Open Project File", "Open a Project", "File", Rule::alwaysEnabled },
        { openRecentFirst, openRecentLast, "Open Recent Project File", "Open a Recent Project", "File", Rule::alwaysEnabled },
        { saveProject, saveProject, "Save Project File", "Save a project", "File", Rule::needsProject },
        { saveProjectAs, saveProjectAs, "Save Project File As", "Save a Project as..", "File", Rule::needsProject },
        { closeProject, closeProject, "Close Project File", "Close a Project", "File", Rule::needsProject },
        { exitApplication, exitApplication, "Exit Application", "Exit", "File", Rule::untouched },
        { preferences, preferences, "System Preferences", "Preferences ...", "Settings", Rule::untouched },
        { projectInfo, projectInfo, "Set Project Info", "Set Project Information ...", "Project", Rule::needsProject },
        { projectPassword, projectPassword, "Project Password", "Project Password ...", "Project", Rule::needsProject },
        { projectPresets, projectPresets, "Manage Project Presets", "Manage Project Presets ...", "Project", Rule::needsProject },
        { projectThirdPartyControls, projectThirdPartyControls, "Manage Project 3rd Party Control Elements", "Manage Project 3rd Party Control Elements ...", "Project", Rule::needsProject },
        { printProject, printProject, "Print Project", "Print Project", "Project", Rule::needsProject },
        { printBillOfMaterials, printBillOfMaterials, "Print Bill Of Material", "Print Bill Of Material", "Project", Rule::needsProject },
        { backupToSiteManager, backupToSiteManager, "Backup Project to Site Manager", "Backup Project to Site Manager ...", "Project", Rule::alwaysDisabled },
        { pelorandRecovery, pelorandRecovery, "Pelorand USB firmware recovery", "Pelorand USB firmware recovery", "Device Management", Rule::refusedWithProject },
        { pelorandDiagnostic, pelorandDiagnostic, "Pelorand USB firmware diagnostic", "Pelorand USB firmware diagnostic", "Device Management", Rule::refusedWithProject },
        { varnelMainBoardRecovery, varnelMainBoardRecovery, "Varnel USB Main board firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { varnelCpuBoardRecovery, varnelCpuBoardRecovery, "Varnel USB CPU board firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { varnelLogicBoardRecovery, varnelLogicBoardRecovery, "Varnel USB Logic board firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { varnelFrontPanelRecovery, varnelFrontPanelRecovery, "Varnel USB Front Panel firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { dorveRecovery, dorveRecovery, "Dorve firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { vynBtRecovery, vynBtRecovery, "VYN BT firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { vynUsbRecovery, vynUsbRecovery, "VYN USB firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { vynXlrRecovery, vynXlrRecovery, "VYN XLR firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { mirelRecovery, mirelRecovery, "Mirel Amp recovery", "Mirel Amp firmware recovery", "Device Management", Rule::refusedWithProject },
        { varnelRecoveryBoot, varnelRecoveryBoot, "Varnel recovery boot", nullptr, "Device Management", Rule::refusedWithProject },
        { varnelQuickDiagnosticBoot, varnelQuickDiagnosticBoot, "Varnel quick diagnostic boot", nullptr, "Device Management", Rule::refusedWithProject },
        { varnelFullDiagnosticBoot, varnelFullDiagnosticBoot, "Varnel full diagnostic boot", nullptr, "Device Management", Rule::refusedWithProject },
        { firmwareUpgradeManager, firmwareUpgradeManager, "Device firmware upgrade manager", nullptr, "Device Management", Rule::refusedWithProject },
        { networkView, networkView, "Network View", "Network View", "View", Rule::networkViewTick },
        { danteView, danteView, "Dante View", "Dante View", "View", Rule::danteViewTick },
        { projectView, projectView, "Project View", "Project View", "View", Rule::projectViewTick },
        { luaEditor, luaEditor, "Lua Editor", "Lua Editor", "Builder", Rule::networkViewOnly },
        { heartbeatMonitor, heartbeatMonitor, "Monitor", "Monitor", "Troubleshooting", Rule::untouched },
        { networkCapture, networkCapture, "Capture", "Capture", "Troubleshooting", Rule::untouched },
        { luaDebug, luaDebug, "Lua Debug", "Lua Debug", "Troubleshooting", Rule::untouched },
        { about, about, "About", "About", "Abort", Rule::untouched },
        { help, help, "Help", "Help", "Help", Rule::alwaysEnabled },
        { updateHelpFile, updateHelpFile, "Update Help File", "Update Help File", "Help", Rule::alwaysEnabled },
    };

    constexpr int luaEditorView = 4;

    void setCommandFlag (int& flags, int flag, bool on)
    {
        flags = on ? (flags | flag) : (flags & ~flag);
    }
}

void getAllCommands (juce::Array<juce::CommandID>& commands)
{
    int count = 0;

    for (const auto& row : commandRows)
        count += row.last - row.first + 1;

    commands.ensureStorageAllocated (commands.size() + count);

    for (const auto& row : commandRows)
        for (auto id = row.first; id <= row.last; ++id)
            commands.add (id);
}

void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info, const State& state)
{
    for (const auto& row : commandRows)
    {
        if (commandID < row.first || commandID > row.last)
            continue;

        info.setInfo (row.shortName, row.description != nullptr ? row.description : row.shortName, row.category, 0);

        auto& flags = info.flags;
        constexpr int disabled = juce::ApplicationCommandInfo::isDisabled;
        constexpr int ticked = juce::ApplicationCommandInfo::isTicked;

        switch (row.rule)
        {
            case Rule::alwaysEnabled:      setCommandFlag (flags, disabled, false); break;
            case Rule::needsProject:       setCommandFlag (flags, disabled, ! state.projectOpen); break;
            case Rule::alwaysDisabled:     setCommandFlag (flags, disabled, true); break;
            case Rule::refusedWithProject: setCommandFlag (flags, disabled, state.projectOpen); break;
            case Rule::untouched:          break;
            case Rule::networkViewTick:
                setCommandFlag (flags, ticked, state.currentView == 0);
                setCommandFlag (flags, disabled, state.currentView == luaEditorView);
                break;
            case Rule::danteViewTick:
                setCommandFlag (flags, ticked, state.currentView == 1);
                setCommandFlag (flags, disabled, state.currentView == luaEditorView);
                break;
            case Rule::projectViewTick:
                setCommandFlag (flags, ticked, state.currentView == 2);
                setCommandFlag (flags, disabled, ! state.projectOpen);
                break;
            case Rule::networkViewOnly:    setCommandFlag (flags, disabled, state.currentView != 0); break;
        }

        return;
    }
}
}
