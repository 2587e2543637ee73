#include "app/Zudazev.h"

#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "dialogs/XZidadidLuaDriverBuilderDialog.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "thirdparty/XLuaDriverContainer.h"

namespace
{
    constexpr int shownNetworkView = 0;
    constexpr int shownDanteView = 1;
    constexpr int shownProjectView = 2;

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

    setShown (networkViewPanel.get(), view == shownNetworkView);
    setShown (danteViewPanel.get(), view == shownDanteView);
    setShown (projectEditorPanel.get(), view == shownProjectView);
    setShown (componentSelectionPanel, view == shownProjectView);
    setShown (objectPropertyPanel, view == shownProjectView);

    setShown (networkViewButton.get(), true);
    setViewButtonLook (networkViewButton.get(), view == shownNetworkView);
    setShown (danteViewButton.get(), true);
    setViewButtonLook (danteViewButton.get(), view == shownDanteView);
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

    if (action == XZidadidLuaDriverBuilderDialog::C_editDriver || action == XZidadidLuaDriverBuilderDialog::C_copyDriver
        || action == XZidadidLuaDriverBuilderDialog::C_newDriver)
        XLogger::Xlog (XLOG_INFO, "Zudazev->xluaDriverListClosed: the Lua driver editor is not available yet");

    // Drivers added, imported or deleted in the list change the palette's devices.
    if (componentSelectionPanel != nullptr)
        if (auto* display = componentSelectionPanel->selectionDisplay.get())
            display->XreConstructDeviceTree (true);

    xnetworkViewSelected();
}

bool Zudazev::xsaveLuaDriver()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (luaDriverContainer == nullptr)
        return false;

    const auto driverID = luaDriverContainer->driverDefinition.ID;

    if (! luaDriverContainer->XsaveDriverXML (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID)))
        return false;

    // A custom driver is installed from its cache file at once.
    if (XLuaDeviceDriverDefinition::XisCustomDriverID (driverID))
    {
        XLuaDeviceDriverDefinition::C_maxCustomDriverID = juce::jmax (XLuaDeviceDriverDefinition::C_maxCustomDriverID, driverID);
        juce::String error;

        if (! XDefinitionLibraryManager::XreInstallSpecificLuaDriverDefinition (driverID, error))
            XLogger::Xlog (XLOG_ERROR, "Zudazev->xsaveLuaDriver: " + error);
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

    luaDriverContainer.reset();
    xnetworkViewSelected();
    return true;
}
