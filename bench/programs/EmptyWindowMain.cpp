// The floor of the program-start benchmark: a framework application that does nothing but show
// one document window the way the program shows its main window (native title bar, centred over
// the display's work area), so that both starts are timed from the process start to a window on
// the same X server.

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class EmptyWindow : public juce::DocumentWindow
    {
    public:
        EmptyWindow()
            : juce::DocumentWindow ("Empty window", juce::Colours::lightgrey, juce::DocumentWindow::allButtons)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (new juce::Component(), false);

            if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                centreWithSize (display->userArea.getWidth(), display->userArea.getHeight());

            setVisible (true);
        }

        void closeButtonPressed() override { juce::JUCEApplicationBase::quit(); }
    };

    class EmptyWindowApplication : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "Empty window"; }
        const juce::String getApplicationVersion() override { return "1"; }
        bool moreThanOneInstanceAllowed() override { return true; }

        void initialise (const juce::String&) override { window = std::make_unique<EmptyWindow>(); }
        void shutdown() override { window.reset(); }

    private:
        std::unique_ptr<EmptyWindow> window;
    };
}

START_JUCE_APPLICATION (EmptyWindowApplication)
