#include "app/Zudazev.h"

#include "app/ZudazevCommandTable.h"
#include "dialogs/XAboutDialog.h"
#include "dialogs/XZidadid3rdPartyControlManagerDialog.h"
#include "dialogs/XZidadidBOMDialog.h"
#include "dialogs/XZidadidDeviceFirmwareManagerDialog.h"
#include "dialogs/XZidadidDocumentDataDialog.h"
#include "dialogs/XZidadidPreferenceDialog.h"
#include "dialogs/XZidadidPresetManagerDialog.h"
#include "dialogs/XZidadidProjectPasswordDialog.h"
#include "dialogs/XZidadidProjectPrintDialog.h"
#include "model/project/XProjectContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "thirdparty/XLuaDeviceDriverManager.h"

namespace
{
    constexpr int notInEditingModeRow = 683;
    constexpr int saveToProceedRow = 10;

    /** One menu entry: its label row (or a plain text) and its command. */
    struct Item
    {
        int labelRow;
        juce::CommandID command;
    };

    const juce::String& menuLabel (int row) { return XLabelText::XgetLabel (row); }

    void addItems (juce::PopupMenu& menu, juce::ApplicationCommandManager* manager, std::initializer_list<Item> items)
    {
        for (const auto& item : items)
        {
            if (item.command == 0)
                menu.addSeparator();
            else
                menu.addCommandItem (manager, item.command, menuLabel (item.labelRow));
        }
    }

    juce::PopupMenu notInEditingMode()
    {
        juce::PopupMenu menu;
        menu.addItem (juce::PopupMenu::Item (menuLabel (notInEditingModeRow)).setEnabled (false));
        return menu;
    }

    juce::String startOrStop (bool running) { return menuLabel (running ? 771 : 770); }

    /** Shows a dialog's component asynchronously, resizable, not closed by Escape. */
    template <typename Dialog>
    void showDialog (Dialog* dialog, int titleRow, int resultType)
    {
        if (dialog != nullptr)
            dialog->XshowDialog (menuLabel (titleRow), true, false, resultType);
    }
}

juce::StringArray Zudazev::getMenuBarNames()
{
    juce::StringArray names;

    for (const XLabelTextID row : { 2, 3, 5, 4, 680, 841, 775, 6, 7 })
        names.add (XLabelText::XgetLabel (row));

    return names;
}

juce::PopupMenu Zudazev::getMenuForIndex (int index, const juce::String&)
{
    using namespace ZudazevCommandTable;
    juce::PopupMenu menu;
    auto* manager = commandManager;
    const auto& settings = XSystemSetting::C_Singleton;

    switch (index)
    {
        case 0:
        {
            addItems (menu, manager, { { 8, newProject }, { 9, openProject } });

            // Each listed file keeps its own command: entry 3 is always the fourth command.
            juce::PopupMenu recent;

            for (int i = 0; i < XSystemSetting::C_recentProjectCount; ++i)
            {
                const auto& path = settings.recentProjects[i];

                if (path.isNotEmpty() && juce::File (path).existsAsFile())
                    recent.addCommandItem (manager, openRecentFirst + i, path);
            }

            menu.addSubMenu (menuLabel (954), recent);
            addItems (menu, manager, { { 10, saveProject }, { 11, saveProjectAs }, { 12, closeProject }, { 0, 0 }, { 14, exitApplication } });
            break;
        }

        case 1: addItems (menu, manager, { { 15, preferences } }); break;
        case 2: addItems (menu, manager, { { 0, networkView }, { 167, danteView }, { 1, projectView } }); break;

        case 3:
            addItems (menu, manager, { { 402, projectInfo }, { 16, projectPassword }, { 0, 0 }, { 18, projectPresets },
                                       { 544, projectThirdPartyControls }, { 0, 0 }, { 560, printProject }, { 19, printBillOfMaterials } });
            break;

        case 4:
        {
            if (projectContainer != nullptr || luaDriverContainer != nullptr)
                return notInEditingMode();

            const bool privileged = settings.superUser || settings.factoryMode;
            const bool advanced = privileged || settings.showAdvancedMenu;
            const auto edition = XOem::XcurrentIndex();

            // The updates and recoveries below take firmware files this manager downloads.
            addItems (menu, manager, { { 701, firmwareUpgradeManager }, { 0, 0 } });

            juce::PopupMenu system;
            system.addCommandItem (manager, varnelMainBoardRecovery, menuLabel (752));

            if (privileged)
                addItems (system, manager, { { 830, varnelFrontPanelRecovery }, { 754, varnelLogicBoardRecovery } });

            menu.addSubMenu (XOem::C_oemLabel[1 * XOem::C_oemCount + edition], system);

            if (advanced)
            {
                juce::PopupMenu recovery, main;
                addItems (main, manager, { { 753, varnelCpuBoardRecovery }, { 0, 0 }, { 765, varnelRecoveryBoot } });
                main.addCommandItem (manager, varnelQuickDiagnosticBoot, menuLabel (766) + " (Quick Test)");
                main.addCommandItem (manager, varnelFullDiagnosticBoot, menuLabel (766) + " (Full Test)");
                recovery.addSubMenu ("VESKA", main);

                if (privileged)
                {
                    juce::PopupMenu dorve, vyn, mirel;
                    dorve.addCommandItem (manager, dorveRecovery, menuLabel (753));
                    vyn.addCommandItem (manager, vynBtRecovery, "VYN BT " + menuLabel (753));
                    vyn.addCommandItem (manager, vynUsbRecovery, "VYN USB " + menuLabel (753));
                    vyn.addCommandItem (manager, vynXlrRecovery, "VYN XLR " + menuLabel (753));
                    mirel.addCommandItem (manager, mirelRecovery, menuLabel (753));
                    recovery.addSubMenu ("Dorve", dorve);
                    recovery.addSubMenu ("VYN", vyn);
                    recovery.addSubMenu ("Mirel", mirel);
                }

                juce::PopupMenu pelorand;
                addItems (pelorand, manager, { { 753, pelorandRecovery }, { 788, pelorandDiagnostic } });
                recovery.addSubMenu (XOem::C_oemLabel[0 * XOem::C_oemCount + edition], pelorand);
                menu.addSubMenu ("Advanced (Recovery/Diagnostics)", recovery);
            }

            break;
        }

        case 5:
            if (projectContainer != nullptr)
                return notInEditingMode();

            addItems (menu, manager, { { 842, luaEditor } });
            break;

        case 6:
            menu.addCommandItem (manager, heartbeatMonitor, startOrStop (XLogger::C_heartbeatMonitor) + menuLabel (774));
            menu.addSeparator();
            menu.addCommandItem (manager, networkCapture, startOrStop (XLogger::C_networkCapture) + menuLabel (773));
            menu.addSeparator();
            menu.addCommandItem (manager, luaDebug, XLuaDeviceDriverManager::C_queltoDarevivoLogMode ? "Turn OFF Lua Debug Logging"
                                                                                                      : "Turn ON Lua Debug Logging");
            break;

        case 7: addItems (menu, manager, { { 6, about } }); break;

        case 8:
            addItems (menu, manager, { { 7, help }, { 0, 0 } });
            menu.addCommandItem (manager, updateHelpFile, menuLabel (779) + XgetOfferedHelpVersion());
            break;
        default: break;
    }

    return menu;
}

void Zudazev::menuItemSelected (int, int)
{
    // Every item reaches its action through the command manager.
}

juce::ApplicationCommandTarget* Zudazev::getNextCommandTarget()
{
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* target = dynamic_cast<juce::ApplicationCommandTarget*> (parent))
            return target;

    return nullptr;
}

void Zudazev::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    ZudazevCommandTable::getAllCommands (commands);
}

void Zudazev::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    ZudazevCommandTable::getCommandInfo (commandID, info, { currentView, xhasProject() });
}

bool Zudazev::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace ZudazevCommandTable;
    const auto id = info.commandID;
    auto* project = projectContainer.get();

    // Printing and the bill of materials work on the saved file.
    auto passSaveGate = [this, project]
    {
        return ! project->modified
            || (XMessageBox::XshowYesCancelMessage (XLiteral::XgetLiteral (saveToProceedRow)) && xsaveAsProject());
    };

    if (id >= openRecentFirst && id <= openRecentLast)
    {
        auto path = XSystemSetting::C_Singleton.recentProjects[id - openRecentFirst];
        xopenProject (path);
        return true;
    }

    switch (id)
    {
        case newProject:     xnewProject(); return true;
        case openProject:    xopenProject(); return true;
        case saveProject:    xsaveProject(); return true;
        case saveProjectAs:  xsaveAsProject(); return true;
        case closeProject:   xcloseProject(); return true;
        case networkView:    xnetworkViewSelected(); return true;
        case danteView:      xdanteViewSelected(); return true;
        case projectView:    xprojectViewSelected(); return true;

        case exitApplication:
            // A start-up stage still waiting for its turn gives way to the exit (the restarted
            // timer runs stage 3): the exit check has closed the project and covered the window,
            // and an exit left for later kept the program under that cover.
            if (XcheckAndPrepareToExitApplication())
            {
                startupStage = 3;
                startTimer (50);
            }
            return true;

        case preferences:
        {
            auto* dialog = XZidadidPreferenceDialog::XgetInstance();
            dialog->XloadDialogData();
            showDialog (dialog, 236, 4);
            return true;
        }

        case projectInfo:
            if (project != nullptr)
            {
                auto* dialog = XZidadidDocumentDataDialog::XgetInstance();
                dialog->XsetupDialog (project, nullptr);
                xawaitDialogResult (C_projectInfoDialogID);
                showDialog (dialog, 105, C_projectInfoDialogID);
            }
            return true;

        case projectPassword:
            if (project != nullptr)
            {
                auto* dialog = XZidadidProjectPasswordDialog::XgetInstance();
                dialog->XsetupDialog (project);
                showDialog (dialog, 440, 7);
            }
            return true;

        case projectPresets:
            if (project != nullptr)
            {
                auto* dialog = XZidadidPresetManagerDialog::XgetInstance();
                dialog->XsetupDialog (project, project->XgetPresetContainer());
                dialog->XsetOnline (projectEditorPanel != nullptr && projectEditorPanel->online);
                showDialog (dialog, 237, 5);
            }
            return true;

        case projectThirdPartyControls:
            if (project != nullptr)
            {
                XZidadid3rdPartyControlManagerDialog::XsetupDialog (project);
                showDialog (XZidadid3rdPartyControlManagerDialog::XgetInstance(), 545, 8);
            }
            return true;

        case printProject:
            if (project != nullptr && passSaveGate())
            {
                auto* dialog = XZidadidProjectPrintDialog::XgetInstance();
                dialog->XsetupDialog (projectContainer.get());
                showDialog (dialog, 594, 10);
            }
            return true;

        case printBillOfMaterials:
            if (project != nullptr && passSaveGate())
            {
                XZidadidBOMDialog::XsetupDialog (projectContainer.get());
                showDialog (XZidadidBOMDialog::XgetInstance(), 554, 9);
            }
            return true;

        case networkCapture:
            if (XLogger::C_networkCapture)
            {
                XLogger::XnetworkCaptureStop();

                if (stopCaptureButton != nullptr)
                    stopCaptureButton->setVisible (false);
            }
            else
            {
                xstartNetworkMessageCapture();
            }
            return true;

        case heartbeatMonitor:
            if (XLogger::C_heartbeatMonitor)
                XLogger::XheartbeatMonitorStop();
            else
                xstartHeartbeatMonitor();
            return true;

        case luaDebug:
            XLuaDeviceDriverManager::C_queltoDarevivoLogMode = ! XLuaDeviceDriverManager::C_queltoDarevivoLogMode;
            return true;

        case about:
            showDialog (XAboutDialog::XgetInstance(), 204, 0);
            return true;

        case backupToSiteManager:
            return true;

        case help:
            xopenHelpFile();
            return true;

        case firmwareUpgradeManager:
        {
            auto* dialog = XZidadidDeviceFirmwareManagerDialog::XgetInstance();

            if (auto* screen = XZidadidDeviceFirmwareManagerDialog::C_fwScreen)
                screen->XactivateScreen();

            showDialog (dialog, 701, 0);
            return true;
        }

        case updateHelpFile:
            xofferHelpUpdate();
            return true;

        case luaEditor:
            xstartLuaDriverDialog();
            return true;

        default:
            break;
    }

    return xperformRecoveryCommand (id);
}
