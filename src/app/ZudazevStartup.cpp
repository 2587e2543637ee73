#include "app/Zudazev.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "dialogs/XAboutDialog.h"
#include "dialogs/XZidadidRegionSetupDialog.h"
#include "dialogs/XZidadidStartUpDialog.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "gui/schematic/XGUIConstant.h"
#include "ids/XPelorandDeviceID.h"
#include "model/project/XProjectContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"

#include <utility>

namespace
{
    constexpr int offlineQuestionRow = 230;   // literal
    constexpr int abortNoticeRow = 24;        // literal
    constexpr int startupTitleRow = 524;      // label
    constexpr int startupTextRow = 525;       // label: " Startup"
    constexpr int regionTitleRow = 532;       // label
    constexpr int productTitleRow = 2;        // edition literal row

    const char* const systemDeviceMac = "00-00-00-00-00-65";

    juce::Array<juce::IPAddress> queryInterfaces()
    {
        return juce::IPAddress::getAllAddresses (false);
    }

    juce::String editionText (int row)
    {
        return XOem::C_oemLiteral[row * XOem::C_oemCount + XOem::XcurrentIndex()];
    }

    /** A menu-strip button: grey, black text, telling the controller of clicks. */
    std::unique_ptr<juce::TextButton> makeStripButton (const juce::String& text, const juce::String& tooltip,
                                                       juce::Colour colour, juce::Button::Listener* listener)
    {
        auto button = std::make_unique<juce::TextButton> (text, tooltip);
        button->setColour (juce::TextButton::buttonColourId, colour);
        button->setColour (juce::TextButton::buttonOnColourId, colour);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        button->addListener (listener);
        return button;
    }
}

std::function<juce::Array<juce::IPAddress>()> Zudazev::C_interfaceQuery = queryInterfaces;

juce::StringArray Zudazev::XfilterInterfaceAddresses (const juce::Array<juce::IPAddress>& addresses)
{
    juce::StringArray list;

    for (const auto& address : addresses)
    {
        if (address.isIPv6)
            continue;

        const auto text = address.toString();

        if (text == "127.0.0.1" || text == "0.0.0.0" || (address.address[0] & 0xF0) == 0xE0)
            continue;

        list.addIfNotAlreadyThere (text);
    }

    return list;
}

void Zudazev::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();

    const auto stage = startupStage;
    startupStage = 0;

    switch (stage)
    {
        case 1: xrunStartupStage1(); break;
        case 2: xrunStartupStage2(); break;

        case 3:
            // Not approved by the window yet: this runs its close path, whose exit check passes
            // at once now the project is closed.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            break;

        default:
            XLogger::Xlog (XLOG_ERROR, "Varnel::timerCallback: Unexpected timer event type!");
            break;
    }
}

void Zudazev::xtellUnreadableFiles()
{
    for (const auto& notice : XSystemSetting::XtakeUnreadableFileNotices())
        XMessageBox::XshowWarningMessage (notice);
}

void Zudazev::xrunStartupStage1()
{
    // Settings that did not read were set aside before anything was written: the window is up,
    // and the user hears of it first, in the language of the defaults.
    xtellUnreadableFiles();

    // A first run asks the region, then the language, whose answer runs this stage again, so
    // everything after comes in the chosen language. A project named at the start opens without
    // them, as it opens without the start-up dialog; the preferences offer both.
    if (std::exchange (firstRunPending, false) && pendingProjectPath.isEmpty())
    {
        xaskRegionAndLanguage();
        return;
    }

    const auto interfaces = XfilterInterfaceAddresses (C_interfaceQuery != nullptr ? C_interfaceQuery() : juce::Array<juce::IPAddress>());
    auto& settings = XSystemSetting::C_Singleton;
    settings.noNetworkInterface = false;

    if (interfaces.isEmpty())
    {
        settings.noNetworkInterface = true;
        XLogger::Xlog (XLOG_ERROR, "Zudazev->timerCallback:  No network interface detected.");

        if (! XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (offlineQuestionRow)))
        {
            // The start-up ends here; the window stays with its start-up text until closed.
            XMessageBox::XshowOkCancelMessage (XLiteral::XgetLiteral (abortNoticeRow));
            return;
        }
    }

    XSystemSetting::XinitializeSystemDevice (new XPelorandDeviceID(), systemDeviceMac,
                                             interfaces.isEmpty() ? juce::String() : interfaces[0], interfaces);
    xtellUnreadableFiles();

    if (settings.displayStartup && pendingProjectPath.isEmpty())
    {
        auto* dialog = XZidadidStartUpDialog::XgetInstance();
        dialog->XloadDialogData (XOem::C_oemImageName[XOem::XcurrentIndex()],
                                 editionText (productTitleRow) + XLabelText::XgetLabel (startupTextRow));
        xawaitDialogResult (C_startupDialogID);
        dialog->XshowDialog (XLabelText::XgetLabel (startupTitleRow), true, false, C_startupDialogID);
        return;
    }

    startupStage = 2;
    startTimer (100);
}

void Zudazev::xaskRegionAndLanguage()
{
    auto* dialog = XZidadidRegionSetupDialog::XgetInstance();
    dialog->XloadDialogData();
    xawaitDialogResult (C_regionDialogID);
    dialog->XshowDialog (XLabelText::XgetLabel (regionTitleRow), true, false, C_regionDialogID);
}

void Zudazev::xrunStartupStage2()
{
    startupInProgress = true;

    if (startupLabel != nullptr)
    {
        removeChildComponent (startupLabel.get());
        startupLabel.reset();
    }

    // Before any library, panel or view exists: they all read the shared look.
    XGUIConstant::XinitializeConstant();
    mainCanvasColour = XGUIConstant::C_varnelMainCanvasColour;
    repaint();

    XAboutDialog::XgetInstance()->XloadEditionData();

    xloadDefinitionLibraries();
    xbuildPanels();

    if (! XSystemSetting::C_Singleton.noNetworkInterface)
    {
        xstartNetworkServices();
        xstartDante();
    }

    xopenFirstView();
}

void Zudazev::xloadDefinitionLibraries()
{
    XLuaDriverInstallReport drivers;
    XDefinitionLibraryManager::XloadDefinitionLibraries (&urlFileLoader, &drivers);

    // The user's library files that did not read, then one box per pass of drivers that did
    // not install; the second repeats the first's lines.
    for (const auto& report : { drivers.userFiles, drivers.cachedDrivers, drivers.installedDrivers })
        if (report.isNotEmpty())
            XMessageBox::XshowWarningMessage (report);

    // Started also when nothing was queued; each finished download comes back to this object.
    urlFileLoader.XstartLoader();
}

void Zudazev::xbuildPanels()
{

    networkViewPanel = std::make_unique<XNetworkViewPanel>();
    networkViewPanel->XsetDisplay (new XNetworkViewDisplay());
    networkViewPanel->XaddListener (this);
    addAndMakeVisible (*networkViewPanel);

    danteViewPanel = std::make_unique<XDanteConnectionViewPanel>();
    addAndMakeVisible (*danteViewPanel);

    componentSelectionPanel = XComponentSelectionPanel::XgetInstance();
    componentSelectionPanel->XaddResizeListener (this);
    addAndMakeVisible (componentSelectionPanel);

    objectPropertyPanel = XObjectPropertyPanel::XgetInstance();
    objectPropertyPanel->XaddResizeListener (this);
    addAndMakeVisible (objectPropertyPanel);

    auto* strip = menuBarComponent != nullptr ? menuBarComponent : this;

    networkViewButton = makeStripButton (XLabelText::XgetLabel (0), XTooltips::XgetTooltip (168), juce::Colours::grey, this);
    strip->addAndMakeVisible (*networkViewButton);

    projectViewButton = makeStripButton (XLabelText::XgetLabel (1), XTooltips::XgetTooltip (170), juce::Colours::grey, this);
    strip->addChildComponent (*projectViewButton);

    projectInfoLabel = std::make_unique<juce::Label> ("ProjectInfo", juce::String());
    projectInfoLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    projectInfoLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    projectInfoLabel->setJustificationType (juce::Justification::centredRight);
    strip->addChildComponent (*projectInfoLabel);

    stopCaptureButton = makeStripButton (XLabelText::XgetLabel (771) + XLabelText::XgetLabel (773), {}, juce::Colours::red, this);
    strip->addChildComponent (*stopCaptureButton);

    danteViewButton = makeStripButton (XLabelText::XgetLabel (167), XTooltips::XgetTooltip (169), juce::Colours::grey, this);
    strip->addAndMakeVisible (*danteViewButton);
}

void Zudazev::xopenFirstView()
{
    if (pendingProjectPath.isNotEmpty())
    {
        auto path = pendingProjectPath;
        xopenProject (path);
        pendingProjectPath = {};

        if (projectContainer == nullptr)
            xnetworkViewSelected();
    }
    else
    {
        switch (currentView)
        {
            case 1: xdanteViewSelected(); break;
            case 2: xnewProject(); break;

            case 3:
                xopenProject();

                if (projectContainer == nullptr)
                    xnetworkViewSelected();
                break;

            default: xnetworkViewSelected(); break;
        }
    }

    resized();

    if (! XSystemSetting::C_Singleton.noNetworkInterface)
    {
        if (C_versionChecker == nullptr)
            C_versionChecker = std::make_unique<XVersionChecker>();

        C_versionChecker->listeners.add (this);
        C_versionChecker->startThread();
    }

    startupInProgress = false;
    xshowHeldDanteErrors();
}
