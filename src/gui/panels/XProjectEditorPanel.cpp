#include "gui/panels/XProjectEditorPanel.h"

#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XControlPanel.h"
#include "gui/schematic/XGUIConstant.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XMessageRows.h"

namespace
{
    constexpr int appliedOnlineRow = 95, appliedDesignRow = 96, failedOnlineRow = 97, failedDesignRow = 98;
    constexpr int leaveWhileLoadingRow = 168;
    constexpr juce::uint16 selectPresetEntry = 200;   // "Select Preset": stored, never recalled
}

XProjectEditorPanel::XProjectEditorPanel (XBaseTitleBarPanel*, QueltoTitleBarTypes)
    : XEditorPanel (nullptr, 1)
{
    if (auto* bar = XgetProjectTitleBar())
    {
        bar->XsetOnlineState (false);
        bar->backgroundColour = juce::Colour (XGUIConstant::C_editorProjectTitleBarColour);
        bar->repaint();
    }

    xinitOnlineState();
}

XProjectEditorPanel::~XProjectEditorPanel()
{
    xleaveOnlineState();
    xleaveProject();
}

void XProjectEditorPanel::xleaveProject()
{
    // The preset list lives as long as its project: while it is there, so is the project.
    if (auto* presets = presetList.get())
    {
        presets->XremoveListener (this);

        if (project != nullptr)
            project->XremoveProject3rdPartyConfigListener (this);
    }

    presetList = nullptr;
    project = nullptr;
}

XProjectEditor* XProjectEditorPanel::xprojectEditor() const
{
    return dynamic_cast<XProjectEditor*> (editor);
}

XProjectContainer* XProjectEditorPanel::xproject() const
{
    auto* projectEditor = xprojectEditor();
    return projectEditor != nullptr ? dynamic_cast<XProjectContainer*> (projectEditor->modelContainer) : nullptr;
}

//==============================================================================
void XProjectEditorPanel::XsetEditor (XBaseEditor* newEditor)
{
    XEditorPanel::XsetEditor (newEditor);

    if (auto* bar = XgetProjectTitleBar())
    {
        bar->XshowButton (QUELTO_TITLE_BUTTON_SAVE);
        bar->resized();
    }

    if (xprojectEditor() == nullptr)
        return;

    if (auto* edited = xproject(); edited != nullptr && edited->XgetPresetContainer() != nullptr)
    {
        xleaveProject();
        project = edited;
        presetList = edited->XgetPresetContainer();
        edited->XaddProject3rdPartyConfigListener (this);
        presetList->XaddListener (this);
        xfillPresetPicker (*presetList);
        editor->XsetEditorComponentPresetHighlightState (presetList->lastOfflinePreset);
    }

    editor->XsetEditorComponent3rdPartyControlConfigHighlightState();
}

void XProjectEditorPanel::xfillPresetPicker (XProjectPresetContainer& presets)
{
    auto* bar = XgetProjectTitleBar();

    if (bar == nullptr)
        return;

    juce::String names[XProjectTitleBar::C_presetCount];
    juce::String* entries[XProjectTitleBar::C_presetCount];

    for (int n = 0; n < XProjectTitleBar::C_presetCount; ++n)
    {
        names[n] = presets.XgetSlotName ((juce::uint16) n);
        entries[n] = &names[n];
    }

    bar->XsetPresetItems (entries, presets.lastOfflinePreset);
}

void XProjectEditorPanel::XpresetModified (XBaseObject* source)
{
    if (auto* presets = dynamic_cast<XProjectPresetContainer*> (source))
        xfillPresetPicker (*presets);
}

void XProjectEditorPanel::X3rdPartyConfigModified()
{
    XsetPanelComponent3rdPartyControlConfigHighlightState();
}

void XProjectEditorPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The project changed: it may be saved again.
    if (auto* bar = XgetProjectTitleBar())
    {
        bar->XshowButton (QUELTO_TITLE_BUTTON_SAVE);
        bar->resized();
    }
}

//==============================================================================
void XProjectEditorPanel::XtitleButtonActionHandler (int button)
{
    switch (button)
    {
        case QUELTO_TITLE_BUTTON_TILE:
            xtileChildren();
            break;

        case QUELTO_TITLE_BUTTON_TILE_RESUME:
            xresumeChildren();
            break;

        case QUELTO_TITLE_BUTTON_SWITCH:
            if (! online)
                xgoOnline (true, true);
            else
                XleaveOnline();
            break;

        default:
            XEditorPanel::XtitleButtonActionHandler (button);
            break;
    }
}

bool XProjectEditorPanel::XleaveOnline()
{
    if (! online)
        return true;

    if (XisLoadRunning() && ! XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (leaveWhileLoadingRow)))
        return false;

    xgoOnline (false, true);
    return ! online;
}

void XProjectEditorPanel::XtitleComboBoxActionHandler (int itemID)
{
    xrecallPreset (itemID);
}

void XProjectEditorPanel::xrecallPreset (int itemID)
{
    if (itemID < 1)
        return;

    const auto preset = (juce::uint16) (itemID - 1);

    if (preset > selectPresetEntry)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectEditorPanel::XtitleComboBoxActionHandler: Invalid presetID :" + juce::String (preset));
        return;
    }

    auto* edited = xproject();
    auto* presets = edited != nullptr ? edited->XgetPresetContainer() : nullptr;

    if (presets == nullptr)
        return;

    juce::StringArray notOnUnits;

    if (preset != selectPresetEntry
        && ! XProjectEditor::XprojectActivatePreset (edited, online, preset, presets->XgetPresetName (preset), &notOnUnits))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (online ? failedOnlineRow : failedDesignRow));
        return;
    }

    // Online the units follow the preset; the design keeps its own.
    if (online)
    {
        presets->lastOnlinePreset = preset;
    }
    else if (presets->lastOfflinePreset != preset)
    {
        presets->lastOfflinePreset = preset;
        presets->XpropagateParentModifiedState (true);
    }

    XsetPanelComponentPresetHighlightState (preset);

    // The units that do not hold the preset as the project does recalled nothing: said instead
    // of the success.
    if (! notOnUnits.isEmpty())
        XMessageBox::XshowWarningMessage (XLiteral::XformatLiteral (XMessageRow::presetNotOnUnits,
                                                                   { "(" + juce::String (preset + 1) + ") - " + presets->XgetPresetName (preset),
                                                                     notOnUnits.joinIntoString ("\n") }));
    else if (preset != selectPresetEntry)
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (online ? appliedOnlineRow : appliedDesignRow));
}

//==============================================================================
void XProjectEditorPanel::xupdateTileButtons()
{
    auto* bar = XgetProjectTitleBar();

    if (bar == nullptr)
        return;

    if (tileMode)
    {
        bar->XhideButton (QUELTO_TITLE_BUTTON_TILE);
        bar->XshowButton (QUELTO_TITLE_BUTTON_TILE_RESUME);
    }
    else
    {
        bar->XhideButton (QUELTO_TITLE_BUTTON_TILE_RESUME);

        if (openChildCount >= 2 && openChildCount <= 4 && ! XisAnyChildPanelMaximized())
            bar->XshowButton (QUELTO_TITLE_BUTTON_TILE);
        else
            bar->XhideButton (QUELTO_TITLE_BUTTON_TILE);
    }

    bar->resized();
}

void XProjectEditorPanel::xtileChildren()
{
    if (tileMode)
        return;

    tileMode = true;
    juce::Array<XBaseTitleBarPanel*> candidates;

    for (auto* child : xchildPanels())
        if (! child->tiled && child->isVisible() && isParentOf (child))
            candidates.add (child);

    // Top to bottom, then left to right; equal places keep the order they were found in.
    std::stable_sort (candidates.begin(), candidates.end(), [] (const XBaseTitleBarPanel* a, const XBaseTitleBarPanel* b)
    {
        if (a->normalBounds.getY() != b->normalBounds.getY())
            return a->normalBounds.getY() < b->normalBounds.getY();

        return a->normalBounds.getX() < b->normalBounds.getX();
    });

    for (int i = 0; i < candidates.size(); ++i)
        candidates[i]->XtilePanel (openChildCount, i + 1);

    xupdateTileButtons();
}

void XProjectEditorPanel::xresumeChildren()
{
    if (! tileMode)
        return;

    tileMode = false;

    for (auto* child : xchildPanels())
        if (child->tiled && child->isVisible() && isParentOf (child))
            child->XuntilePanel();

    xupdateTileButtons();
}

void XProjectEditorPanel::XpanelCloseHandler (juce::Component* child)
{
    XEditorPanel::XpanelCloseHandler (child);
    xupdateTileButtons();
}

void XProjectEditorPanel::XeditContainerRequest (juce::uint16 componentID, QueltoContainerComponentType kind, XBaseContainer* container, int hint)
{
    XEditorPanel::XeditContainerRequest (componentID, kind, container, hint);
    xupdateTileButtons();
}

void XProjectEditorPanel::XeditDSPParameterRequest (juce::uint16 componentID, XDSPModuleComponent* module)
{
    XEditorPanel::XeditDSPParameterRequest (componentID, module);
    xupdateTileButtons();
}

void XProjectEditorPanel::XeditAWDSPParameterRequest (juce::uint16 componentID, XAWDSPModuleComponent* module)
{
    XEditorPanel::XeditAWDSPParameterRequest (componentID, module);
    xupdateTileButtons();
}

void XProjectEditorPanel::XeditDSPMicPreParameterRequest (juce::uint16 componentID, juce::String& name, XDSPModuleComponent* first,
                                                          XDSPModuleComponent* second, XDSPModuleComponent* third)
{
    XEditorPanel::XeditDSPMicPreParameterRequest (componentID, name, first, second, third);
    xupdateTileButtons();
}

void XProjectEditorPanel::XeditCTLParameterRequest (juce::uint16 componentID, XCTLModuleComponent* block)
{
    XEditorPanel::XeditCTLParameterRequest (componentID, block);
    xupdateTileButtons();
}

void XProjectEditorPanel::XeditDeviceControlContainerRequest (juce::uint16 componentID, XBaseDevice* device)
{
    XEditorPanel::XeditDeviceControlContainerRequest (componentID, device);
    xupdateTileButtons();
}

void XProjectEditorPanel::XeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, XBaseDevice* device, juce::String& title,
                                                                XDSPModuleComponent* module)
{
    XEditorPanel::XeditSimpleDSPDeviceParameterRequest (componentID, device, title, module);
    xupdateTileButtons();
}

//==============================================================================
void XProjectEditorPanel::resized()
{
    // The project's drawing is at least as large as the window shows it.
    if (auto* edited = xproject())
    {
        edited->containerWidth = juce::jmax (edited->containerWidth, getWidth() - 4);
        edited->containerHeight = juce::jmax (edited->containerHeight, getHeight() - 32);
        edited->XresizeDocumentContainerBasedOnChild();
    }

    XEditorPanel::resized();
    xlayoutPreparing();
}
