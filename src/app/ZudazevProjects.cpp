#include "app/Zudazev.h"

#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "model/core/XObjectFactory.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectFile.h"
#include "services/XLiteral.h"
#include "services/XSystemSetting.h"

namespace
{
    constexpr int openChooserRow = 0;
    constexpr int noProjectRow = 4;
    constexpr int saveChooserRow = 5;
    constexpr int saveQuestionRow = 16;
    constexpr QueltoObjectID projectObjectID = 130001;
    const char* const projectPattern = "*.pjxml";
    const char* const newProjectName = "New Project";
}

bool Zudazev::xsaveProject()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer == nullptr)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (noProjectRow));
        return false;
    }

    if (projectContainer->projectFilePath.isEmpty())
        return xsaveAsProject();

    // The file is written beside its place and renamed over it: a failed save keeps the old
    // file whole and tells the user.
    if (! XProjectFile::XsaveProjectFile (*projectContainer, juce::File (projectContainer->projectFilePath)))
        return false;

    xafterProjectSaved();
    return true;
}

bool Zudazev::xsaveAsProject()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer == nullptr)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (noProjectRow));
        return false;
    }

    juce::File file;

    if (! XMessageBox::XbrowseForFileToSave (XLiteral::XgetLiteral (saveChooserRow), lastUsedFolder, projectPattern, true, file))
        return false;

    lastUsedFolder = file.getParentDirectory();

    // The new name and ID stay even when the save then fails.
    projectContainer->XsetName (file.getFileNameWithoutExtension());
    projectContainer->XreGenerateProjectID();

    if (! XProjectFile::XsaveProjectFile (*projectContainer, file))
        return false;

    if (projectEditorPanel != nullptr)
        projectEditorPanel->XsetPanelName (projectContainer->name);

    xafterProjectSaved();
    XSystemSetting::XupdateRecentProjectList (file.getFullPathName());
    return true;
}

void Zudazev::xafterProjectSaved()
{
    projectContainer->XpropagateChildModifiedState (false);

    if (projectEditorPanel != nullptr)
        projectEditorPanel->XgetProjectTitleBar()->XhideButton (QUELTO_TITLE_BUTTON_SAVE);
}

bool Zudazev::xcloseProject()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer == nullptr)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (noProjectRow));
        return false;
    }

    if (projectContainer->modified)
    {
        switch (XMessageBox::XshowYesNoCancelMessage (XLiteral::XgetLiteral (saveQuestionRow)))
        {
            case 1:
                if (! xsaveProject())
                    return false;
                break;

            case 2: break;
            default: return false;
        }
    }

    if (projectEditorPanel != nullptr)
    {
        if (projectEditorPanel->online)
            projectEditorPanel->xgoOnline (false, true);

        // The panel and its editor go before the document they show.
        projectEditorPanel->XremovePanelListener (this);
        removeChildComponent (projectEditorPanel.get());
        projectEditorPanel.reset();
    }

    // The palette lets go of the project's presets before they are deleted.
    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->XsetProjectPreset (nullptr);

    projectContainer.reset();

    xnetworkViewSelected();
    return true;
}

void Zudazev::xshowProjectPanel (const juce::String& name, bool showSaveButton)
{
    projectEditorPanel = std::make_unique<XProjectEditorPanel>();
    projectEditorPanel->XaddPanelListener (this);
    addAndMakeVisible (*projectEditorPanel);
    projectEditorPanel->XsetPanelName (name);
    projectEditorPanel->XsetEditor (new XProjectEditor (projectContainer.get()));
    projectEditorPanel->XsetSizeAndPosition (leftPanelWidth, 0, getWidth() - leftPanelWidth - rightPanelWidth, getHeight());

    auto* bar = projectEditorPanel->XgetProjectTitleBar();

    if (showSaveButton)
        bar->XshowButton (QUELTO_TITLE_BUTTON_SAVE);
    else
        bar->XhideButton (QUELTO_TITLE_BUTTON_SAVE);

    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->XsetProjectPreset (projectContainer->XgetPresetContainer());

    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->xminimizePanel (false);

    if (objectPropertyPanel != nullptr)
        objectPropertyPanel->xminimizePanel (false);
}

void Zudazev::xnewProject()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer != nullptr && ! xcloseProject())
        return;

    projectContainer = XObjectFactory::XcreateOwned<XProjectContainer> (projectObjectID, nullptr);

    if (projectContainer == nullptr)
        return;

    projectContainer->XreGenerateProjectID();
    projectContainer->XpropagateParentModifiedState (true);
    projectContainer->projectType = 1;

    xshowProjectPanel (newProjectName, true);
    xprojectViewSelected();
}

void Zudazev::xopenProject()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer != nullptr && ! xcloseProject())
        return;

    juce::File file;

    if (! XMessageBox::XbrowseForFileToOpen (XLiteral::XgetLiteral (openChooserRow), lastUsedFolder, projectPattern, file))
        return;

    lastUsedFolder = file.getParentDirectory();
    auto path = file.getFullPathName();
    xopenProject (path);
}

void Zudazev::xopenProject (juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer != nullptr && ! xcloseProject())
        return;

    const juce::File file (path);

    if (path.isEmpty() || ! file.existsAsFile())
        return;

    // The header checks, the backup of another version's file, the load and the password; a
    // refused file is explained to the user and leaves no project.
    projectContainer = XProjectFile::XopenProjectFile (file);

    if (projectContainer == nullptr)
        return;

    xshowProjectPanel (projectContainer->name, false);
    xprojectViewSelected();
    XSystemSetting::XupdateRecentProjectList (path);
}
