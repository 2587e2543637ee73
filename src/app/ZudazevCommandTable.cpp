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
        { 8192, 8192, "Create New Project File", "Create a project", "File", Rule::alwaysEnabled },
        { 8193, 8193, "Open Project File", "Open a Project", "File", Rule::alwaysEnabled },
        { 8194, 8203, "Open Recent Project File", "Open a Recent Project", "File", Rule::alwaysEnabled },
        { 8225, 8225, "Save Project File", "Save a project", "File", Rule::needsProject },
        { 8226, 8226, "Save Project File As", "Save a Project as..", "File", Rule::needsProject },
        { 8227, 8227, "Close Project File", "Close a Project", "File", Rule::needsProject },
        { 8229, 8229, "Exit Application", "Exit", "File", Rule::untouched },
        { 8256, 8256, "System Preferences", "Preferences ...", "Settings", Rule::untouched },
        { 8272, 8272, "Set Project Info", "Set Project Information ...", "Project", Rule::needsProject },
        { 8273, 8273, "Project Password", "Project Password ...", "Project", Rule::needsProject },
        { 8274, 8274, "Manage Project Presets", "Manage Project Presets ...", "Project", Rule::needsProject },
        { 8275, 8275, "Manage Project 3rd Party Control Elements", "Manage Project 3rd Party Control Elements ...", "Project", Rule::needsProject },
        { 8276, 8276, "Print Project", "Print Project", "Project", Rule::needsProject },
        { 8277, 8277, "Print Bill Of Material", "Print Bill Of Material", "Project", Rule::needsProject },
        { 8278, 8278, "Backup Project to Site Manager", "Backup Project to Site Manager ...", "Project", Rule::alwaysDisabled },
        { 8288, 8288, "Pelorand USB firmware recovery", "Pelorand USB firmware recovery", "Device Management", Rule::refusedWithProject },
        { 8289, 8289, "Pelorand USB firmware diagnostic", "Pelorand USB firmware diagnostic", "Device Management", Rule::refusedWithProject },
        { 8290, 8290, "Varnel USB Main board firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { 8291, 8291, "Varnel USB CPU board firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { 8292, 8292, "Varnel USB Logic board firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { 8293, 8293, "Varnel USB Front Panel firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { 8294, 8294, "Dorve firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { 8295, 8295, "VYN BT firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { 8296, 8296, "VYN USB firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { 8297, 8297, "VYN XLR firmware recovery", nullptr, "Device Management", Rule::refusedWithProject },
        { 8298, 8298, "Mirel Amp recovery", "Mirel Amp firmware recovery", "Device Management", Rule::refusedWithProject },
        { 8299, 8299, "Varnel recovery boot", nullptr, "Device Management", Rule::refusedWithProject },
        { 8300, 8300, "Varnel quick diagnostic boot", nullptr, "Device Management", Rule::refusedWithProject },
        { 8301, 8301, "Varnel full diagnostic boot", nullptr, "Device Management", Rule::refusedWithProject },
        { 8302, 8302, "Device firmware upgrade manager", nullptr, "Device Management", Rule::refusedWithProject },
        { 8303, 8303, "Network View", "Network View", "View", Rule::networkViewTick },
        { 8304, 8304, "Dante View", "Dante View", "View", Rule::danteViewTick },
        { 8305, 8305, "Project View", "Project View", "View", Rule::projectViewTick },
        { 8464, 8464, "Lua Editor", "Lua Editor", "Builder", Rule::networkViewOnly },
        { 8480, 8480, "Monitor", "Monitor", "Troubleshooting", Rule::untouched },
        { 8481, 8481, "Capture", "Capture", "Troubleshooting", Rule::untouched },
        { 8482, 8482, "Lua Debug", "Lua Debug", "Troubleshooting", Rule::untouched },
        { 8496, 8496, "About", "About", "Abort", Rule::untouched },
        { 8515, 8515, "Help", "Help", "Help", Rule::alwaysEnabled },
        { 8516, 8516, "Update Help File", "Update Help File", "Help", Rule::alwaysEnabled },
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
