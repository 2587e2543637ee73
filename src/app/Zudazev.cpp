#include "app/Zudazev.h"

#include "app/ZudazevCommandTable.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"

#include <csignal>

Zudazev::Zudazev()
{
    // Writing to a socket the peer closed must report an error, not end the program.
    std::signal (SIGPIPE, SIG_IGN);

    startupLabel = std::make_unique<juce::Label> ("Startup", juce::String());
    startupLabel->setFont (juce::Font (32.0f));
    startupLabel->setText (XLiteral::XgetLiteral (20), juce::dontSendNotification);
    startupLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*startupLabel);

    setSize (800, 600);

    tooltipWindow = std::make_unique<juce::TooltipWindow>();

    currentView = 0;
    startupStage = 1;
    startTimer (50);

    deviceTreeRefreshPending = false;
    pendingProjectPath = {};
}

Zudazev::~Zudazev()
{
    stopTimer();

    // The shared pin shapes, cursor and images, and the mouse-move filter, go with the program.
    XGUIConstant::XreleaseConstant();
    XMouseMoveEventFilter::XdeleteInstance();
}

bool Zudazev::XcheckAndPrepareToExitApplication()
{
    // Nothing can refuse the exit yet: there is no project and no device operation.
    return true;
}

void Zudazev::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();

    if (startupStage == 1)
    {
        startupStage = 2;
        startTimer (100);
        return;
    }

    if (startupStage == 2)
    {
        // Before any library, panel or view exists: they all read the shared look.
        XGUIConstant::XinitializeConstant();
        mainCanvasColour = XGUIConstant::C_varnelMainCanvasColour;
        repaint();
    }

    startupStage = 0;
}

void Zudazev::paint (juce::Graphics& g)
{
    g.fillAll (mainCanvasColour);
}

void Zudazev::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (startupLabel != nullptr)
        startupLabel->setBounds (0, 0, w, h);
}

void Zudazev::buttonClicked (juce::Button*)
{
    juce::Component::unfocusAllComponents();
}

juce::StringArray Zudazev::getMenuBarNames()
{
    juce::StringArray names;

    for (const XLabelTextID row : { 2, 3, 5, 4, 680, 841, 775, 6 })
        names.add (XLabelText::XgetLabel (row));

    return names;
}

juce::PopupMenu Zudazev::getMenuForIndex (int, const juce::String&)
{
    return {};
}

void Zudazev::menuItemSelected (int, int)
{
}

juce::ApplicationCommandTarget* Zudazev::getNextCommandTarget()
{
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

bool Zudazev::perform (const juce::ApplicationCommandTarget::InvocationInfo&)
{
    return false;
}
