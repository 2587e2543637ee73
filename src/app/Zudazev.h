#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main controller: content of the main window, model of its menu bar and target of
    its commands. It drives the staged start-up from its timer. */
class Zudazev : public juce::Timer,
                public juce::Component,
                public juce::MenuBarModel,
                public juce::Button::Listener,
                public juce::ApplicationCommandTarget
{
public:
    Zudazev();
    ~Zudazev() override;

    /** Whether the program may end now; true once the exit has been prepared. */
    bool XcheckAndPrepareToExitApplication();

    // juce::Timer
    void timerCallback() override;

    // juce::Component
    void paint (juce::Graphics& g) override;
    void resized() override;

    // juce::Button::Listener
    void buttonClicked (juce::Button* b) override;

    // juce::MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int index, const juce::String& name) override;
    void menuItemSelected (int itemID, int topLevelMenuIndex) override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    juce::ApplicationCommandManager* commandManager = nullptr; // not owned
    int startupStage = 1;
    std::unique_ptr<juce::Label> startupLabel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    int currentView = 0;
    int leftPanelWidth = 250;
    bool leftPanelCollapsed = false;
    int rightPanelWidth = 250;
    bool rightPanelCollapsed = false;
    juce::String pendingProjectPath;
    bool startupInProgress = false;
    bool deviceTreeRefreshPending = false;
    juce::Component* menuBarComponent = nullptr; // not owned
    juce::Colour mainCanvasColour; // transparent until the GUI constants are set up

    /** True while a project document is open. */
    bool xhasProject() const noexcept { return projectOpen; }

private:
    bool projectOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zudazev)
};
