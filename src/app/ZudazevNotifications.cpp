#include "app/Zudazev.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "dialogs/XZidadidLanguageSetupDialog.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

namespace
{
    constexpr int startupExit = -1;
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

    if (dialogID == C_languageDialogID)
    {
        auto& settings = XSystemSetting::C_Singleton;

        if (auto* dialog = XZidadidLanguageSetupDialog::C_Singleton)
            settings.language = juce::jmax (0, dialog->choiceBox.getSelectedId() - 1);

        settings.settingsModified = true;
        XSystemSetting::XsaveSystemXML();
        XSystemSetting::XapplyLanguageToTextTables();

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
            continue;

        // Ok continues without Dante; Cancel runs Exit.
        if (! XMessageBox::XshowOkCancelMessage (error.second))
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

void Zudazev::XsoftwareVersionModifiedHandler (bool softwareNew, bool, juce::String& version, juce::String&, juce::String&, juce::String&)
{
    if (softwareNew)
        XLogger::Xlog (XLOG_INFO, "Zudazev->XsoftwareVersionModifiedHandler: new version " + XLogger::XoutsideText (version));
}

void Zudazev::XluaDriverModifiedHandler (juce::String&)
{
    XLogger::Xlog (XLOG_INFO, "Zudazev->XluaDriverModifiedHandler: official driver list changed");
}

void Zudazev::XcreateNewProjectHandler (juce::Array<juce::int64>&)
{
    XLogger::Xlog (XLOG_INFO, "Zudazev->XcreateNewProjectHandler: not available yet");
}

void Zudazev::XpanelSaveHandler (juce::Component* panel)
{
    if (panel != nullptr && panel == projectEditorPanel.get())
        xsaveProject();
}

void Zudazev::XpanelCloseHandler (juce::Component* panel)
{
    if (panel != nullptr && panel == projectEditorPanel.get())
        xcloseProject();
}

void Zudazev::XpanelSelectedRequestHandler (juce::Component* panel)
{
    if (panel != nullptr)
        panel->toFront (true);
}

void Zudazev::XpanelPresetModifiedRequestHandler (juce::uint16)
{
}

void Zudazev::XtopLevelPanelResizedHandler (QueltoTopLevelPanelType panel)
{
    if (panel == QUELTO_TOP_LEVEL_PALETTE_PANEL && componentSelectionPanel != nullptr)
        leftPanelCollapsed = componentSelectionPanel->collapsed;
    else if (panel == QUELTO_TOP_LEVEL_PROPERTY_PANEL && objectPropertyPanel != nullptr)
        rightPanelCollapsed = objectPropertyPanel->collapsed;

    resized();
}
