#include "app/Zudazev.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "dialogs/XZidadidLanguageSetupDialog.h"
#include "dialogs/XZidadidLuaDriverBuilderDialog.h"
#include "dialogs/XZidadidNewSWDetectedDialog.h"
#include "dialogs/XZidadidRegionSetupDialog.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XLuaDriverEditorPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "gui/schematic/XGUIPresetMenu.h"
#include "model/project/XProjectPresets.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"

namespace
{
    constexpr int startupExit = -1;
    constexpr int newDriversRow = 439;
    constexpr int danteFatalHeadRow = 112;
    constexpr int danteFatalTailRow = 113;
    constexpr int danteWarningRow = 114;
    constexpr int versionDialogTitleRow = 739;
    constexpr int languageDialogTitleRow = 714;
    constexpr int pleaseWaitRow = 20; // literal: the start-up label's text
}

void Zudazev::xawaitDialogResult (int type)
{
    awaitedDialogType = type;
    XModalDialog::XaddDialogResultListener (this);
}

void Zudazev::XmodalDialogResultCallback (int dialogID, int result)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // One registration hears one dialog end, of whatever type.
    XModalDialog::C_callbackListener.remove (this);
    const auto awaited = awaitedDialogType;
    awaitedDialogType = 0;

    // Other parts of the program use the same numbers for their own dialogs.
    if (dialogID != awaited)
        return;

    if (dialogID >= 11 && dialogID <= 15)
    {
        xrecoveryDialogResult (dialogID, result);
        return;
    }

    // The project's title blocks show what the dialog changed, whatever the answer: a project
    // already marked modified gets no other repaint from it.
    if (dialogID == C_projectInfoDialogID)
    {
        if (projectEditorPanel != nullptr)
            projectEditorPanel->repaint();

        return;
    }

    if (dialogID == XZidadidLuaDriverBuilderDialog::C_resultType)
    {
        xluaDriverListClosed();
        return;
    }

    if (dialogID == C_regionDialogID)
    {
        auto& settings = XSystemSetting::C_Singleton;

        // A region outside the table never reaches the settings.
        if (auto* dialog = XZidadidRegionSetupDialog::C_Singleton)
            settings.region = juce::jlimit (0, XSystemSetting::C_regionCount - 1, dialog->choiceBox.getSelectedId() - 1);

        settings.settingsModified = true;
        XSystemSetting::XsaveSystemXML();

        // The language is asked next; its answer runs stage 1 again.
        auto* language = XZidadidLanguageSetupDialog::XgetInstance();
        language->XloadDialogData();
        xawaitDialogResult (C_languageDialogID);
        language->XshowDialog (XLabelText::XgetLabel (languageDialogTitleRow), true, false, C_languageDialogID);
        return;
    }

    if (dialogID == C_languageDialogID)
    {
        auto& settings = XSystemSetting::C_Singleton;

        if (auto* dialog = XZidadidLanguageSetupDialog::C_Singleton)
            settings.language = juce::jmax (0, dialog->choiceBox.getSelectedId() - 1);

        settings.settingsModified = true;
        XSystemSetting::XsaveSystemXML();
        XSystemSetting::XapplyLanguageToTextTables();

        // What shows already follows: the start-up text, and the bar, which asks its names again.
        if (startupLabel != nullptr)
            startupLabel->setText (XLiteral::XgetLiteral (pleaseWaitRow), juce::dontSendNotification);

        menuItemsChanged();

        // Stage 1 again, in the new language.
        currentView = 0;
        startupStage = 1;
        startTimer (50);
        return;
    }

    if (dialogID == C_startupDialogID)
    {
        if (result == startupExit)
        {
            XLogger::Xlog (XLOG_ERROR, "Zudazev->XmodalDialogResultCallback:  Exit Zudazev Application");

            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();

            return;
        }

        // 1 new project, 2 open project, 4 Dante view; anything else (3, a closed dialog, an
        // unknown value) the network view, so the start-up always goes on.
        switch (result)
        {
            case 1:  currentView = 2; break;
            case 2:  currentView = 3; break;
            case 4:  currentView = 1; break;
            default: currentView = 0; break;
        }

        startupStage = 2;
        startTimer (10);
    }
}

void Zudazev::XdanteSystemErrorHandler (QueltoDanteErrorType type, const juce::String& text)
{
    // Any thread: the error is shown on the message thread, never waited for; while stage 2
    // runs it is held until the start-up has finished.
    juce::Component::SafePointer<Zudazev> self (this);

    juce::MessageManager::callAsync ([self, type, text]
    {
        if (self == nullptr)
            return;

        self->heldDanteErrors.add ({ type, text });

        if (! self->startupInProgress)
            self->xshowHeldDanteErrors();
    });
}

void Zudazev::xshowHeldDanteErrors()
{
    while (! heldDanteErrors.isEmpty())
    {
        const auto error = heldDanteErrors.removeAndReturn (0);
        XLogger::Xlog (XLOG_ERROR, "Zudazev->XdanteSystemErrorHandler: " + error.second);

        if (error.first != DANTE_ERROR_FATAL)
        {
            XMessageBox::XshowWarningMessageAsync (XLiteral::XgetLiteral (danteWarningRow) + error.second);
            continue;
        }

        // Ok continues without Dante; Cancel runs Exit.
        const auto question = XLiteral::XgetLiteral (danteFatalHeadRow) + error.second + XLiteral::XgetLiteral (danteFatalTailRow);

        if (! XMessageBox::XshowOkCancelMessage (question))
        {
            juce::ApplicationCommandTarget::InvocationInfo exit (8229);
            perform (exit);
            return;
        }
    }
}

void Zudazev::XfileDownloadCompleted (juce::String localFileName, bool succeeded)
{
    // The loader's thread: the driver is installed on the message thread.
    juce::Component::SafePointer<Zudazev> self (this);

    juce::MessageManager::callAsync ([self, localFileName, succeeded]
    {
        if (self == nullptr)
            return;

        XDefinitionLibraryManager::XluaDriverDownloadCompleted (localFileName, succeeded);

        if (succeeded)
            self->deviceTreeRefreshPending = true;
    });
}

void Zudazev::XsoftwareVersionModifiedHandler (bool softwareNew, bool firmwareNew, juce::String& version, juce::String& helpVersion,
                                               juce::String& downloadURL, juce::String& versionNote)
{
    // The checker's thread: the settings and the dialog belong to the message thread, and the
    // checker never waits for it (the program's end stops the checker from there).
    juce::Component::SafePointer<Zudazev> self (this);
    XVersionReport report { softwareNew, firmwareNew, version, helpVersion, downloadURL, versionNote };

    juce::MessageManager::callAsync ([self, report]
    {
        if (self != nullptr)
            XtakeVersionReport (report);
    });
}

void Zudazev::XtakeVersionReport (const XVersionReport& report)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& settings = XSystemSetting::C_Singleton;
    const auto language = juce::jlimit (0, XSystemSetting::C_languageCount - 1, settings.language);

    // Each comparison is with the values stored before this report.
    const bool versionChanged = report.version != settings.lastDetectedSoftwareVersion;
    const bool displayWanted = settings.displayNewVersionMessage;
    bool show = report.firmwareNew || (report.softwareNew && (versionChanged || displayWanted));

    const bool helpNew = ! XgetHelpFile().existsAsFile() || report.helpVersion != settings.lastDetectedHelpVersion[language];

    if (helpNew)
    {
        settings.helpUpdatePending = true;
        settings.pendingHelpVersion = report.helpVersion;
        show = show || displayWanted;
    }

    if (versionChanged)
        settings.displayNewVersionMessage = true;

    if (show)
    {
        XVersionStatics::C_version = report.version;
        XVersionStatics::C_helpVersion = report.helpVersion;
        XVersionStatics::C_versionNote = report.versionNote;
        XVersionStatics::C_downloadURL = report.downloadURL;
        XVersionStatics::C_swChanged = report.softwareNew;
        XVersionStatics::C_fwChanged = report.firmwareNew;
        XVersionStatics::C_helpChanged = helpNew;
        XdisplayVersionDialog (nullptr);
    }

    if (versionChanged)
    {
        settings.lastDetectedSoftwareVersion = report.version;
        settings.settingsModified = true;
        XSystemSetting::XsaveSystemXML();
    }
}

void Zudazev::XluaDriverModifiedHandler (juce::String& note)
{
    // The reload changes the libraries the palette and editors read: it runs on their thread.
    juce::Component::SafePointer<Zudazev> self (this);

    juce::MessageManager::callAsync ([self, text = note]() mutable
    {
        if (self == nullptr)
            return;

        XDefinitionLibraryManager::XreloadDeviceAndDriverFromConfigFile();
        XdisplayLuaDriverDialog (&text);
    });
}

void* Zudazev::XdisplayVersionDialog (void*)
{
    XshowVersionDialog (XVersionStatics::C_swChanged, XVersionStatics::C_fwChanged, XVersionStatics::C_helpChanged, XVersionStatics::C_helpVersion);
    return nullptr;
}

void Zudazev::XshowVersionDialog (bool softwareNew, bool firmwareNew, bool helpNew, const juce::String& helpVersion)
{
    auto* dialog = XZidadidNewSWDetectedDialog::XgetInstance();
    dialog->XsetUpDialog (softwareNew, firmwareNew, helpNew, helpVersion);
    XModalDialog::XdisplayModalDialog (dialog, XLabelText::XgetLabel (versionDialogTitleRow), true, false, 0);
}

juce::File Zudazev::XgetHelpFile()
{
    const auto language = juce::jlimit (0, XSystemSetting::C_languageCount - 1, XSystemSetting::C_Singleton.language);
    const auto name = XOem::C_oemHelpFileLocalName[XOem::XcurrentIndex() * XOem::C_languageCount + language];
    return name.isEmpty() ? juce::File() : XSystemSetting::XgetApplicationDataFolder().getChildFile (name);
}

void* Zudazev::XdisplayLuaDriverDialog (void* driverText)
{
    auto message = XLiteral::XgetLiteral (newDriversRow);

    if (driverText != nullptr)
        message += *static_cast<juce::String*> (driverText);

    XMessageBox::XshowInfoMessage (message);
    return nullptr;
}

void Zudazev::XpanelSaveHandler (juce::Component* panel)
{
    if (panel == nullptr)
        return;

    if (panel == projectEditorPanel.get())
    {
        if (projectContainer != nullptr)
            xsaveProject();
    }
    else if (panel == luaDriverEditorPanel.get() && luaDriverContainer != nullptr)
    {
        xsaveLuaDriver();
    }
}

void Zudazev::XpanelCloseHandler (juce::Component* panel)
{
    if (panel == nullptr)
        return;

    if (panel == projectEditorPanel.get())
    {
        if (projectContainer == nullptr)
            XLogger::Xlog (XLOG_ERROR, "Zudazev->XpanelCloseHandler: Project object does not exists!");
        else if (! xrefuseWhileOnline (false))
            xcloseProject();
    }
    else if (panel == luaDriverEditorPanel.get())
    {
        if (luaDriverContainer == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "Zudazev->XpanelCloseHandler: Lua Driver object does not exists!");
            return;
        }

        if (xrefuseWhileOnline (true))
            return;

        // Closed: back to the driver list, as the Lua driver command opens it.
        if (xcloseLuaDriverEditor())
            xstartLuaDriverDialog();
    }
}

void Zudazev::XpanelSelectedRequestHandler (juce::Component* panel)
{
    // The project panel selects the one asking and deselects every other panel it holds.
    if (auto* titled = dynamic_cast<XBaseTitleBarPanel*> (panel); titled != nullptr && projectEditorPanel != nullptr)
        projectEditorPanel->XsetPanelSelected (titled);
}

void Zudazev::XpanelPresetModifiedRequestHandler (juce::uint16 presetID)
{
    // Only the current preset is highlighted: a change of another leaves the marks as they are.
    auto* presets = projectEditorPanel != nullptr && projectContainer != nullptr ? projectContainer->XgetPresetContainer() : nullptr;

    if (presets != nullptr && XGUIPresetMenu::XgetCurrentPreset (*presets) == (int) presetID)
        projectEditorPanel->XsetPanelComponentPresetHighlightState (presetID);
}

void Zudazev::XtopLevelPanelResizedHandler (QueltoTopLevelPanelType panel)
{
    // A side panel reports every resize and every collapse or expansion: the window keeps its
    // collapsed state and the width it last had while expanded, and lays out again on a change.
    auto follow = [] (XSidePanel* side, bool& collapsed, int& width)
    {
        if (side == nullptr)
            return false;

        if (side->minimised != collapsed)
        {
            collapsed = side->minimised;
            return true;
        }

        if (collapsed || side->getWidth() == width || side->getWidth() <= 0)
            return false;

        width = side->getWidth();
        return true;
    };

    const bool changed = panel == QUELTO_TOP_LEVEL_PALETTE_PANEL ? follow (componentSelectionPanel, leftPanelCollapsed, leftPanelWidth)
                       : panel == QUELTO_TOP_LEVEL_PROPERTY_PANEL && follow (objectPropertyPanel, rightPanelCollapsed, rightPanelWidth);

    if (changed)
        resized();
}
