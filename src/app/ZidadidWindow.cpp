#include "app/ZidadidWindow.h"

#include "app/AppConstants.h"
#include "app/Zudazev.h"

ZidadidWindow::ZidadidWindow()
    : juce::DocumentWindow (XAppConstants::C_applicationName,
                            juce::Colours::lightgrey,
                            juce::DocumentWindow::allButtons,
                            false)
{
    exitApproved = false;
    setResizable (true, false);
    setResizeLimits (XAppConstants::C_minimumWidth, XAppConstants::C_minimumHeight,
                     XAppConstants::C_maximumWidth, XAppConstants::C_maximumHeight);
    setUsingNativeTitleBar (true);

    controller = new Zudazev();
    controller->commandManager = &commandManager;

    commandManager.registerAllCommandsForTarget (controller);

    if (auto* app = juce::JUCEApplication::getInstance())
        commandManager.registerAllCommandsForTarget (app);

    // Menu items and shortcuts reach the controller whichever window holds the focus (a
    // dialog or editor window is outside the controller's component chain).
    commandManager.setFirstCommandTarget (controller);

    setContentOwned (controller, true);

    setMenuBar (controller);
    controller->menuBarComponent = getMenuBarComponent();

    // The window covers the work area of its display.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        centreWithSize (display->userArea.getWidth(), display->userArea.getHeight());

    // The window reaches the desktop once it is complete: made there at once by the frame's
    // constructor, it was made a second time for the native title bar.
    setFullScreen (false);
    addToDesktop();
    setVisible (true);
    exitApproved = false;
}

ZidadidWindow::~ZidadidWindow()
{
    stopTimer();
    setMenuBar (nullptr);
    commandManager.setFirstCommandTarget (nullptr);
    clearContentComponent(); // deletes the controller
    controller = nullptr;
}

void ZidadidWindow::closeButtonPressed()
{
    if (controller == nullptr || ! controller->XcheckAndPrepareToExitApplication())
        return;

    startTimer (XAppConstants::C_closeDelayMs);
}

void ZidadidWindow::timerCallback()
{
    stopTimer();
    exitApproved = true;

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
