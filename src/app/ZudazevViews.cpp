#include "app/Zudazev.h"

#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XLuaDriverEditorPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "dialogs/XZidadidLuaDriverBuilderDialog.h"
#include "model/core/XObjectFactory.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "thirdparty/XLuaDriverContainer.h"

namespace
{
    constexpr int shownNetworkView = 0;
    constexpr int shownDanteView = 1;
    constexpr int shownProjectView = 2;
    constexpr int shownLuaDriverView = 4;
    constexpr QueltoObjectID luaDriverDocumentID = 130026;

    /** The button of the view shown is grey with black text; the others light grey with dark grey. */
    void setViewButtonLook (juce::TextButton* button, bool active)
    {
        if (button == nullptr)
            return;

        const auto colour = active ? juce::Colours::grey : juce::Colours::lightgrey;
        const auto text = active ? juce::Colours::black : juce::Colours::darkgrey;
        button->setColour (juce::TextButton::buttonColourId, colour);
        button->setColour (juce::TextButton::buttonOnColourId, colour);
        button->setColour (juce::TextButton::textColourOffId, text);
        button->setColour (juce::TextButton::textColourOnId, text);
    }

    void setShown (juce::Component* component, bool shown)
    {
        if (component != nullptr)
            component->setVisible (shown);
    }
}

void Zudazev::xapplyView (int view)
{
    // Shows and hides what exists; a switch creates and deletes nothing.
    currentView = view;
    const bool hasProject = projectContainer != nullptr;
    const bool luaView = view == shownLuaDriverView;
    const bool sidePanels = view == shownProjectView || luaView;

    setShown (networkViewPanel.get(), view == shownNetworkView);
    setShown (danteViewPanel.get(), view == shownDanteView);
    setShown (projectEditorPanel.get(), view == shownProjectView);
    setShown (luaDriverEditorPanel.get(), luaView);
    setShown (componentSelectionPanel, sidePanels);
    setShown (objectPropertyPanel, sidePanels);

    // The driver editor hides the network and Dante buttons; the project button stays while a
    // project is open, the way back to it.
    setShown (networkViewButton.get(), ! luaView);
    setViewButtonLook (networkViewButton.get(), view == shownNetworkView);
    setShown (danteViewButton.get(), ! luaView);
    setViewButtonLook (danteViewButton.get(), view == shownDanteView || luaView);
    setShown (projectViewButton.get(), hasProject);
    setViewButtonLook (projectViewButton.get(), view == shownProjectView);
    setShown (projectInfoLabel.get(), hasProject);
}

void Zudazev::xnetworkViewSelected()
{
    // Drivers downloaded since the last visit bring new devices to the palette.
    if (deviceTreeRefreshPending && componentSelectionPanel != nullptr)
    {
        deviceTreeRefreshPending = false;

        if (auto* display = componentSelectionPanel->selectionDisplay.get())
            display->XreConstructDeviceTree (true);
    }

    xapplyView (shownNetworkView);
}

void Zudazev::xprojectViewSelected()
{
    xapplyView (shownProjectView);
}

void Zudazev::xdanteViewSelected()
{
    xapplyView (shownDanteView);
}

//==============================================================================
void Zudazev::xstartLuaDriverDialog()
{
    // The list opens with its answer reset and tells this controller when it closes.
    awaitedDialogType = XZidadidLuaDriverBuilderDialog::C_resultType;
    XZidadidLuaDriverBuilderDialog::XopenDriverList (this);
}

void Zudazev::xluaDriverListClosed()
{
    const auto* dialog = XZidadidLuaDriverBuilderDialog::C_Singleton;
    const int action = dialog != nullptr ? dialog->exitAction : (int) QUELTO_DIALOG_SCREEN_CANCEL;
    const auto driverID = dialog != nullptr ? dialog->chosenDriverID : 0u;

    if (action == XZidadidLuaDriverBuilderDialog::C_editDriver || action == XZidadidLuaDriverBuilderDialog::C_copyDriver
        || action == XZidadidLuaDriverBuilderDialog::C_newDriver)
    {
        if (xopenLuaDriverEditor (action, driverID))
            return;
    }

    // Drivers added, imported or deleted in the list change the palette's devices.
    if (componentSelectionPanel != nullptr)
        if (auto* display = componentSelectionPanel->selectionDisplay.get())
            display->XreConstructDeviceTree (true);

    xnetworkViewSelected();
}

namespace
{
    /** A copied or new driver takes the next free custom driver ID; its first save never
        replaces a file that is there. */
    void takeNextCustomDriverID (XLuaDriverContainer& document)
    {
        const auto next = XLuaDeviceDriverDefinition::XnextFreeCustomDriverID();
        document.newDriver = true;

        if (document.driverDefinition.ID != next)
        {
            document.driverDefinition.ID = next;
            document.modified = true;
        }
    }

    juce::String unusedText (const XUniqueName& checker, juce::String text)
    {
        while (checker.XisNameUsed (text))
            text = checker.XgenerateName (text);

        return text;
    }
}

bool Zudazev::xopenLuaDriverEditor (int mode, juce::uint32 driverID)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const bool copy = mode == XZidadidLuaDriverBuilderDialog::C_copyDriver;
    const bool open = mode == XZidadidLuaDriverBuilderDialog::C_editDriver;

    // A driver still open (left for another view) is closed with its save prompt first: the
    // new one would replace it and lose its changes. Cancel keeps it and opens nothing.
    if (luaDriverContainer != nullptr && ! xcloseLuaDriverEditor())
        return false;

    auto document = XObjectFactory::XcreateOwned<XLuaDriverContainer> (luaDriverDocumentID, nullptr);

    if (document == nullptr)
        return false;

    document->containerWidth = 500;
    document->containerHeight = 500;

    if (open || copy)
    {
        // A driver whose cache file is missing or holds another driver is not opened: its
        // editor would show (and a save would write) a blank driver.
        document->XloadDriverXML (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID));

        if (document->driverDefinition.ID != driverID)
        {
            XLogger::Xlog (XLOG_ERROR, "Zudazev->xopenLuaDriverEditor: the cache file of Lua driver " + juce::String (driverID)
                                           + " does not hold that driver");
            return false;
        }
    }

    if (copy)
    {
        auto& definition = document->driverDefinition;
        takeNextCustomDriverID (*document);
        definition.name = unusedText (XLuaDeviceDriverDefinition::C_nameChecker, definition.name);
        definition.description = unusedText (XLuaDeviceDriverDefinition::C_descriptionChecker, definition.description);
        definition.AUTHOR = juce::SystemStats::getFullUserName();
        definition.C_DATE = XUtility::XgetCurrentTimeStampUpToSecond();
        definition.M_DATE = definition.C_DATE;
    }
    else if (! open)
    {
        takeNextCustomDriverID (*document);
        document->XcreateDefaultChild();
    }

    auto panel = std::make_unique<XLuaDriverEditorPanel>();
    panel->XaddPanelListener (this);

    if (auto* bar = panel->XgetTitleBar())
    {
        if (open)
            bar->XhideButton (QUELTO_TITLE_BUTTON_SAVE);
        else
            bar->XshowButton (QUELTO_TITLE_BUTTON_SAVE);
    }

    // The form, the script page and one editor per page; the panel owns them all.
    juce::Array<XBaseObject*> editors, pages;
    int panelType = 0;
    document->XcreateObjectEditor (nullptr, panelType, editors);

    for (auto* made : editors)
    {
        if (auto* form = dynamic_cast<XLuaDriverEditor*> (made))
            panel->driverEditor.reset (form);
        else if (auto* script = dynamic_cast<XLuaDriverScriptEditor*> (made))
            panel->scriptEditor.reset (script);
        else if (dynamic_cast<XControlPanelEditor*> (made) != nullptr)
            pages.add (made);
        else
            delete made;
    }

    luaDriverContainer = std::move (document);
    luaDriverEditorPanel = std::move (panel);
    addAndMakeVisible (*luaDriverEditorPanel);
    luaDriverEditorPanel->XsetMultiPageEditors (nullptr, pages, luaDriverContainer.get());
    luaDriverEditorPanel->XtitleBarSelectionChanged (0, {});
    resized();
    xapplyView (shownLuaDriverView);
    return true;
}

bool Zudazev::xsaveLuaDriver()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (luaDriverContainer == nullptr)
        return false;

    // A new driver may move to another ID on its first save: the ID is read after it.
    if (! luaDriverContainer->XsaveDriverToCache())
        return false;

    const auto driverID = luaDriverContainer->driverDefinition.ID;

    // A custom driver is installed from its cache file at once.
    if (XLuaDeviceDriverDefinition::XisCustomDriverID (driverID))
    {
        XLuaDeviceDriverDefinition::C_maxCustomDriverID = juce::jmax (XLuaDeviceDriverDefinition::C_maxCustomDriverID, driverID);
        juce::String error;

        if (! XDefinitionLibraryManager::XreInstallSpecificLuaDriverDefinition (driverID, error))
            XLogger::Xlog (XLOG_ERROR, "Zudazev->xsaveLuaDriver: " + error);
    }

    // Saved: nothing to save until the next change offers the button again.
    if (luaDriverEditorPanel != nullptr)
    {
        if (auto* bar = luaDriverEditorPanel->XgetTitleBar())
        {
            bar->XhideButton (QUELTO_TITLE_BUTTON_SAVE);
            bar->resized();
        }
    }

    return true;
}

bool Zudazev::xcloseLuaDriverEditor()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (luaDriverContainer == nullptr)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (433));
        return false;
    }

    if (luaDriverContainer->modified)
    {
        const auto answer = XMessageBox::XshowYesNoCancelMessage (XLiteral::XgetLiteral (435));

        if (answer == 0 || (answer == 1 && ! xsaveLuaDriver()))
            return false;
    }

    xdeleteLuaDriverEditorPanel();
    luaDriverContainer.reset();
    xnetworkViewSelected();
    return true;
}

void Zudazev::xdeleteLuaDriverEditorPanel()
{
    // The panel and its editors go before the document they show.
    if (luaDriverEditorPanel == nullptr)
        return;

    luaDriverEditorPanel->XremovePanelListener (this);
    removeChildComponent (luaDriverEditorPanel.get());
    luaDriverEditorPanel.reset();
}
