#include "gui/panels/XLuaDriverEditorPanel.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "dialogs/XZidadidDeviceIPMappingDialog.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDeviceDriverProcessor.h"
#include "thirdparty/XLuaDriverContainer.h"

#include <set>

namespace XLuaPanelLayout
{
    constexpr int tabHeight = 25;
    constexpr int modifiedOnlineRow = 440;
    constexpr int formTab = 0, scriptTab = 1, pagesTab = 2;


    void setSidePanelsOnline (int mode)
    {
        XComponentSelectionPanel::XgetInstance()->XsetOnlineMode (mode);
        XObjectPropertyPanel::XgetInstance()->XsetOnlineMode (mode);
    }
}

XLuaDriverEditorPanel::XLuaDriverEditorPanel()
    : XMultiPageEditorPanel (nullptr, 2)
{
    contentTopInset = XLuaPanelLayout::tabHeight;

    if (titleBar != nullptr)
        titleBar->backgroundColour = juce::Colour (XGUIConstant::C_editorProjectTitleBarColour);

    tabBackground.setColour (juce::Label::backgroundColourId, juce::Colour (XGUIConstant::C_editorColour));
    addAndMakeVisible (tabBackground);

    juce::Array<juce::String> names { "Lua Driver", "Driver Script", "Driver Control Interface" };
    tabBar = std::make_unique<XTabSelectionTitleBar> (names, 0, juce::Colour (XGUIConstant::C_editorColour));
    tabBar->setCurrentTabIndex (XLuaPanelLayout::pagesTab, false);
    tabBar->tabListeners.add (this);
    addAndMakeVisible (*tabBar);
}

XLuaDriverEditorPanel::~XLuaDriverEditorPanel()
{
    stopTimer();

    // A panel closed while testing must not be told of the console any more.
    xleaveProcessor();

    if (driver != nullptr)
    {
        driver->removeChangeListener (this);
        driver->XremoveDestroyedListener (this);
    }

    if (scriptEditor != nullptr)
        scriptEditor->XremoveScriptEditorListener (this);

    tabBar->tabListeners.remove (this);
    XclearEditor();
    driverEditor.reset();
    scriptEditor.reset();
}

void XLuaDriverEditorPanel::XsetMultiPageEditors (XBaseObject* documentOwner, juce::Array<XBaseObject*>& editors, XBaseContainer* pages)
{
    XMultiPageEditorPanel::XsetMultiPageEditors (documentOwner, editors, pages);

    if (auto* document = dynamic_cast<XLuaDriverContainer*> (pages); document != nullptr && document != driver)
    {
        if (driver != nullptr)
        {
            driver->removeChangeListener (this);
            driver->XremoveDestroyedListener (this);
        }

        driver = document;
        driver->addChangeListener (this);
        driver->XaddDestroyedListener (this);
    }

    if (scriptEditor != nullptr)
        scriptEditor->XaddScriptEditorListener (this);

    // Page 0's editor came up as the shown one; the form stays in front until tab 2 is picked.
    if (selectedTab != XLuaPanelLayout::pagesTab && editor != nullptr && editor == xpageEditor (currentPage))
        XclearEditor();
}

void XLuaDriverEditorPanel::XcomponentDestroyedHandler (XComponent* component)
{
    if (component == driver)
        driver = nullptr;
}

void XLuaDriverEditorPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (titleBar != nullptr)
    {
        titleBar->XshowButton (QUELTO_TITLE_BUTTON_SAVE);
        titleBar->resized();
    }
}

//==============================================================================
void XLuaDriverEditorPanel::XtitleBarSelectionChanged (int tab, const juce::String&)
{
    if (! testing && tab == XLuaPanelLayout::pagesTab)
        xrebuildAvailableUINames();

    if (tab == XLuaPanelLayout::pagesTab && selectedTab != XLuaPanelLayout::pagesTab)
    {
        selectedTab = XLuaPanelLayout::pagesTab;
        showPageList = true;
        xswitchEditor (currentPage < 0 ? 0 : currentPage);
        pageList.setVisible (true);
        resized();

        if (auto* palette = XComponentSelectionPanel::XgetInstance()->selectionDisplay.get())
            palette->XsetSelectionTree (QUELTO_TREE_LUA_UI);
    }
    else if ((tab == XLuaPanelLayout::formTab || tab == XLuaPanelLayout::scriptTab) && selectedTab != tab)
    {
        selectedTab = tab;
        showPageList = false;
        // The page editor stays current, so that tab 2 shows it again.
        if (auto* shown = tab == XLuaPanelLayout::formTab ? static_cast<XBaseEditor*> (driverEditor.get()) : static_cast<XBaseEditor*> (scriptEditor.get()))
            xenableEditor (shown);

        contentLeftInset = 0;
        pageList.setVisible (false);
        resized();

        if (auto* palette = XComponentSelectionPanel::XgetInstance()->selectionDisplay.get())
            palette->XsetSelectionTree (QUELTO_TREE_NONE);
    }

    XComponentSelectionPanel::XgetInstance();

    // A tab picked by the program shows as picked (the bar then reports the tab once more).
    if (selectedTab == tab && tabBar->getCurrentTabIndex() != tab)
        tabBar->setCurrentTabIndex (tab);
}

void XLuaDriverEditorPanel::xrebuildAvailableUINames()
{
    if (driver == nullptr)
        return;

    std::set<juce::String> names;

    for (auto* child : driver->children)
    {
        auto* page = dynamic_cast<XControlPanelLuaContainer*> (child);

        if (page == nullptr)
            continue;

        for (auto* element : page->children)
        {
            auto* control = dynamic_cast<XControlBaseComponent*> (element);

            if (control == nullptr || control->bindingType != QUELTO_CONTROL_LUA_DRIVER || control->XgetParameterCount() == 0)
                continue;

            juce::String name;

            if (auto* parameter = dynamic_cast<XDSPGenericParameterID*> (control->XgetFirstParameter()))
                if (parameter->XreadKeyAttr (0, name))
                    names.insert (name);
        }
    }

    juce::String list;

    for (const auto& name : names)
        list << name << "\n";

    driver->availableUINames = list;
}

void XLuaDriverEditorPanel::resized()
{
    XMultiPageEditorPanel::resized();
    const int t = XtitleBarHeight (titleBarType);
    tabBar->setBounds (2, t + 2, getWidth() - 4, XLuaPanelLayout::tabHeight);
    tabBackground.setBounds (2, t + 2, getWidth() - 4, XLuaPanelLayout::tabHeight);

    const int w = getWidth() - 24, h = getHeight() - 60;

    if (driverEditor != nullptr && editor == driverEditor.get() && driver != nullptr)
    {
        driverEditor->viewWidth = w;
        driverEditor->viewHeight = h;
        driverEditor->displayWidth = juce::jmax (w, 600);
        driverEditor->displayHeight = juce::jmax (h, 800, XLuaDriverEditor::XminimumDisplayHeight (driverEditor->parameterRowCount));
        driver->XsetContainerSize (driverEditor->displayWidth, driverEditor->displayHeight);
    }
    else if (scriptEditor != nullptr && editor == scriptEditor.get() && driver != nullptr)
    {
        scriptEditor->viewWidth = w;
        scriptEditor->viewHeight = h;
        scriptEditor->displayWidth = juce::jmax (w, 600);
        scriptEditor->displayHeight = juce::jmax (h, testing ? 580 : 250);
        driver->XsetContainerSize (scriptEditor->displayWidth, scriptEditor->displayHeight);
        scriptEditor->resized();
    }
}

//==============================================================================
void XLuaDriverEditorPanel::XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    XMultiPageEditorPanel::XsetPanelOperatingMode (mode, deviceID, parameter);
    const bool design = mode == QUELTO_GUI_DESIGN_MODE;

    if (auto* current = dynamic_cast<XControlPanelEditor*> (xpageEditor (currentPage)); current != nullptr && current != editor)
    {
        current->XsetGUIContainerMode (mode);
        current->XsetEditingState (design);
    }

    for (auto* form : { static_cast<XBaseEditor*> (driverEditor.get()), static_cast<XBaseEditor*> (scriptEditor.get()) })
    {
        if (form != nullptr)
        {
            form->XsetGUIContainerMode (mode);
            form->XsetEditingState (design);
        }
    }

    // Testing binds the pages' controls to the device; design returns them to offline values.
    for (auto* page : pageEditors)
        if (auto* pageEditor = dynamic_cast<XControlPanelEditor*> (page))
            pageEditor->XsetDisplayAssociatedDevice (mode == QUELTO_GUI_CONTROL_MODE ? deviceID : 0, mode == QUELTO_GUI_CONTROL_MODE ? parameter : nullptr);
}

//==============================================================================
void XLuaDriverEditorPanel::XtitleButtonActionHandler (int button)
{
    if (button != QUELTO_TITLE_BUTTON_SWITCH)
    {
        XMultiPageEditorPanel::XtitleButtonActionHandler (button);
        return;
    }

    if (driver != nullptr && driver->modified)
    {
        if (! XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (435)))
            return;

        xtellListeners ([this] (XPanelListener& l) { l.XpanelSaveHandler (this); });
    }

    if (dynamic_cast<XLuaEditorTitleBar*> (titleBar.get()) == nullptr || driver == nullptr)
        return;

    driverDefinitionID = driver->driverDefinition.ID;
    driverDefinition = driverDefinitionID != C_noDriver ? XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition (driverDefinitionID) : nullptr;

    if (driverDefinition == nullptr)
        return;

    if (testing)
        xstopTesting();
    else
        xstartTesting();
}

void XLuaDriverEditorPanel::xstartTesting()
{
    deviceParameters.XclearData();
    driverDefinition->XinitializeDeviceParameterIDData (&deviceParameters);
    xopenIPDialog();
}

void XLuaDriverEditorPanel::xopenIPDialog()
{
    dialogDescriptions.clear();

    for (auto* description : driverDefinition->deviceParameters)
        dialogDescriptions.add (description);

    XModalDialog::XaddDialogResultListener (this);
    auto* dialog = XZidadidDeviceIPMappingDialog::XgetInstance();
    dialog->XsetupDialog (deviceIP, &deviceParameters, &dialogDescriptions);
    const auto size = XZidadidDeviceIPMappingDialog::XdialogSizeFor (dialogDescriptions.size());
    dialog->setSize (size.x, size.y);
    dialog->XshowDialog ("Device Control IP Setup", true, true, C_ipDialogResultType);
}

void XLuaDriverEditorPanel::XmodalDialogResultCallback (int type, int result)
{
    XModalDialog::C_callbackListener.remove (this);

    if (type != C_ipDialogResultType || result == XZidadidDeviceIPMappingDialog::C_cancelled
        || driverDefinitionID == C_noDriver || driverDefinition == nullptr)
    {
        XMultiPageEditorPanel::XmodalDialogResultCallback (type, result);
        return;
    }

    const auto ip = XZidadidDeviceIPMappingDialog::C_genericScreen != nullptr ? XZidadidDeviceIPMappingDialog::C_genericScreen->ipAddressText.trim()
                                                                              : juce::String();
    const auto address = XLuaDeviceDriverManager::XaddressOf (ip);

    if (address == 0)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (53));
        xopenIPDialog();
        return;
    }

    deviceIP = ip;
    testing = true;
    XLuaDeviceDriverManager::C_debugMode = true;
    XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, XgenericDeviceID (address), &deviceParameters);
    xshowTestingState (true);

    juce::String error;

    if (XLuaDeviceDriverManager::XregisterLuaDeviceDriverProcessing (deviceIP, driverDefinition, &deviceParameters, error))
        processor = XLuaDeviceDriverManager::XgetInstance()->XgetDeviceDriverProcessor (deviceIP);

    if (processor != nullptr)
    {
        processor->XaddDataUpdatedListener (this);
        XLuaDeviceDriverZidadidLogUpdated (processor->XgetZidadidLog());
    }
    else
    {
        XMessageBox::XshowWarningMessage (error);
        xreturnToDesign();
    }

    repaint();
}

void XLuaDriverEditorPanel::xstopTesting()
{
    if (scriptEditor != nullptr && scriptEditor->changedWhileOnline)
    {
        const int answer = XMessageBox::XshowYesNoCancelMessage (XLiteral::XgetLiteral (XLuaPanelLayout::modifiedOnlineRow));

        if (answer == 0)
            return;

        if (answer == 2)
        {
            scriptEditor->XreloadScript();
        }
        else if (driver != nullptr)
        {
            const auto text = scriptEditor->scriptDocument.getAllContent();

            if (text != driver->driverDefinition.LUA_SCRIPT)
            {
                driver->driverDefinition.LUA_SCRIPT = text;
                driver->XpropagateParentModifiedState (true);
            }
        }
    }

    XsetPanelOperatingMode (QUELTO_GUI_DESIGN_MODE, 0, nullptr);
    xleaveProcessor();

    juce::String message;

    if (! XLuaDeviceDriverManager::XunregisterLuaDeviceDriverProcessing (deviceIP, message))
        XMessageBox::XshowWarningMessage (message);

    xreturnToDesign();
}

XLuaDeviceDriverProcessor* XLuaDriverEditorPanel::xliveProcessor() const
{
    // The processor stays valid only while it is registered; one removed elsewhere may be gone
    // already, so it is looked up by its address, never touched through the kept pointer.
    auto* manager = XLuaDeviceDriverManager::C_Singleton.load();
    return processor != nullptr && manager != nullptr && manager->XgetDeviceDriverProcessor (deviceIP) == processor ? processor : nullptr;
}

void XLuaDriverEditorPanel::xleaveProcessor()
{
    if (auto* running = xliveProcessor())
        running->XremoveDataUpdatedListener (this);

    processor = nullptr;
}

void XLuaDriverEditorPanel::xreturnToDesign()
{
    testing = false;
    XLuaDeviceDriverManager::C_debugMode = false;
    xshowTestingState (false);
    XsetPanelOperatingMode (QUELTO_GUI_DESIGN_MODE, 0, nullptr);
}

void XLuaDriverEditorPanel::xshowTestingState (bool on)
{
    if (auto* bar = dynamic_cast<XLuaEditorTitleBar*> (titleBar.get()))
    {
        bar->XsetOnlineState (on);
        bar->backgroundColour = juce::Colour (on ? XGUIConstant::C_editorProjectOnlineTitleBarColour : XGUIConstant::C_editorProjectTitleBarColour);
        bar->repaint();
    }

    XsetPanelSelected (nullptr);
    XLuaPanelLayout::setSidePanelsOnline (on ? 1 : 0);
}

//==============================================================================
void XLuaDriverEditorPanel::XLuaDeviceDriverZidadidLogUpdated (const juce::String& log)
{
    const juce::ScopedLock lock (zidadidLock);

    if (scriptEditor != nullptr)
    {
        zidadidText = log;
        startTimer (10);
    }
}

void XLuaDriverEditorPanel::timerCallback()
{
    stopTimer();
    juce::String text;

    {
        const juce::ScopedLock lock (zidadidLock);
        text = zidadidText;
    }

    if (scriptEditor != nullptr)
        scriptEditor->zidadidDocument.replaceAllContent (text);
}

void XLuaDriverEditorPanel::XscriptApplied (juce::String& script)
{
    if (auto* running = xliveProcessor())
        running->XrestartProcessor (script);
}

void XLuaDriverEditorPanel::XconsoleLogClear()
{
    if (auto* running = xliveProcessor())
        running->XclearZidadidLog();
}
