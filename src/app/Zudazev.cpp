#include "app/Zudazev.h"

#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XLuaDriverEditorPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeels.h"
#include "model/project/XProjectContainer.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "thirdparty/XLuaDriverContainer.h"

#include <csignal>

namespace
{
    constexpr int startingTextRow = 20;
    constexpr int stripButtonWidth = 80;
    constexpr int stripHeight = 22;
    constexpr int collapsedPanelWidth = 20;
}

std::unique_ptr<XVersionChecker> Zudazev::C_versionChecker;

Zudazev::Zudazev()
{
    // Writing to a socket the peer closed must report an error, not end the program.
    std::signal (SIGPIPE, SIG_IGN);

    // This build is the ZYB edition: its row of the edition tables gives the product title,
    // logo and labels, and its files carry its index.
    XOem::C_CurrentOEM = QUELTO_OEM_ZYB;
    XSystemSetting::XinitializeApplication();

    // The region and language a user chose are kept as stored (the first run's questions and the
    // preferences set them); a start without a settings file asks them.
    firstRunPending = ! XSystemSetting::XgetSettingsFile().existsAsFile();

    XLogger::Xlog (XLOG_INFO, "Zudazev->Zudazev: Starting ZYB System");

    // A capture or monitor whose file fails later stops, and this object hears of it.
    XLogger::XsetRecordingStoppedHandler ([self = juce::Component::SafePointer<Zudazev> (this)] (const juce::String& text)
    {
        if (self != nullptr)
            self->xrecordingStopped (text);
    });

    if (auto* look = XLookAndFeels::C_Singleton.generalLookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (look);

    startupLabel = std::make_unique<juce::Label> ("Startup", juce::String());
    startupLabel->setFont (juce::Font (XLookAndFeel::C_fontSizeHuge));
    startupLabel->setText (XLiteral::XgetLiteral (startingTextRow), juce::dontSendNotification);
    startupLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*startupLabel);

    setSize (800, 600);

    tooltipWindow = std::make_unique<juce::TooltipWindow>();

    // Stage 1 runs at the first turn of the message loop: the window has been shown by then, and
    // stage 1 is light (the interfaces, the computer's record, the start-up dialog); the heavy
    // work waits for the dialog's answer. It is posted rather than timed: the shortest timer
    // still waited for the timer thread's next round, which only kept the user from the first
    // thing to act on.
    currentView = 0;
    startupStage = 1;
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<Zudazev> (this)] {
        if (self != nullptr && self->startupStage == 1)
            self->timerCallback();
    });

    urlFileLoader.XremoveDownloadListener (this);
    urlFileLoader.XaddDownloadListener (this);

    deviceTreeRefreshPending = false;
    pendingProjectPath = {};
}

void Zudazev::paint (juce::Graphics& g)
{
    g.fillAll (mainCanvasColour);
}

void Zudazev::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The menu strip: the view buttons from the right, the project label left of them, the
    // capture stop in the middle.
    auto x = w - 1;

    if (danteViewButton != nullptr)
    {
        x = w - (stripButtonWidth + 1);
        danteViewButton->setBounds (x, 1, stripButtonWidth, stripHeight);
    }

    if (networkViewButton != nullptr)
    {
        x -= stripButtonWidth;
        networkViewButton->setBounds (x, 1, stripButtonWidth, stripHeight);
    }

    if (projectViewButton != nullptr)
    {
        x -= stripButtonWidth;
        projectViewButton->setBounds (x, 1, stripButtonWidth, stripHeight);
    }

    if (projectInfoLabel != nullptr)
        projectInfoLabel->setBounds (x - 220, 1, 200, stripHeight);

    if (stopCaptureButton != nullptr)
        stopCaptureButton->setBounds ((w - 150) / 2, 1, 150, stripHeight);

    if (networkViewPanel != nullptr)
        networkViewPanel->setBounds (0, 0, w, h);

    if (danteViewPanel != nullptr)
        danteViewPanel->setBounds (0, 0, w, h);

    const auto left = leftPanelCollapsed ? collapsedPanelWidth : leftPanelWidth;
    const auto right = rightPanelCollapsed ? collapsedPanelWidth : rightPanelWidth;

    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->setBounds (0, 0, left, h);

    if (objectPropertyPanel != nullptr)
        objectPropertyPanel->setBounds (w - right, 0, right, h);

    if (projectEditorPanel != nullptr)
        projectEditorPanel->XsetSizeAndPosition (left, 0, w - left - right, h);

    if (luaDriverEditorPanel != nullptr)
        luaDriverEditorPanel->XsetSizeAndPosition (left, 0, w - left - right, h);

    if (startupLabel != nullptr)
        startupLabel->setBounds (0, 0, w, h);
}

void Zudazev::buttonClicked (juce::Button* b)
{
    if (b != nullptr && b == networkViewButton.get())
        xnetworkViewSelected();
    else if (b != nullptr && b == projectViewButton.get())
        xprojectViewSelected();
    else if (b != nullptr && b == danteViewButton.get())
        xdanteViewSelected();
    else if (b != nullptr && b == stopCaptureButton.get())
    {
        stopCaptureButton->setVisible (false);
        XLogger::C_networkCapture = false;
    }

    juce::Component::unfocusAllComponents();
}
