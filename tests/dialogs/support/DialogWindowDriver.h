#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "support/TestGui.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** Drives dialogs in real windows: no responder answers them while it lives, and it presses
    buttons, types and closes windows through the windows' peers, as the window system does.
    Message boxes opened on the way are answered by clicking their buttons. */
class DialogWindowDriver
{
public:
    DialogWindowDriver() : previous (XMessageBox::XsetResponder (nullptr))
    {
        // The colours and outlines the program sets up at start.
        XGUIConstant::XinitializeConstant();
    }

    ~DialogWindowDriver()
    {
        stopAnsweringBoxes();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        drainMessageQueue();
        XMessageBox::XsetResponder (previous);
        XGUIConstant::XreleaseConstant();
    }

    /** The window showing a dialog, once it is on screen and its taking the keyboard focus
        has been handled (a late focus event would take the focus from a box being typed into). */
    static juce::DialogWindow* windowOf (juce::Component& content)
    {
        juce::DialogWindow* window = nullptr;
        pumpUntil ([&]
        {
            window = content.findParentComponentOfClass<juce::DialogWindow>();
            return window != nullptr && window->isShowing() && window->getPeer() != nullptr;
        });

        if (window != nullptr && window->getPeer() != nullptr)
        {
            EXPECT_TRUE (settleWindowFocus (*window)) << "the window never took the keyboard focus";
        }

        return window;
    }

    /** A left click in the middle of a component, through its window's peer. */
    void click (juce::Component& target)
    {
        clickAt (target, target.getLocalBounds().getCentre());
    }

    void clickAt (juce::Component& target, juce::Point<int> local)
    {
        auto* top = target.getTopLevelComponent();
        ASSERT_NE (top->getPeer(), nullptr);
        const auto at = top->getLocalPoint (&target, local).toFloat();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        mouse (*top, at, {});
        mouse (*top, at, left);
        mouse (*top, at, {});
        drainMessageQueue();
    }

    /** Gives a component the keyboard focus the way a click would. */
    static bool focus (juce::Component& target)
    {
        // Asked again while waiting: a window not yet focused by the window system refuses.
        return pumpUntil ([&]
        {
            if (! target.hasKeyboardFocus (true))
                target.grabKeyboardFocus();

            return target.hasKeyboardFocus (true);
        }, 10000);
    }

    /** One key press for a component, handed to it and up its parents as the window's peer
        hands a key to the focused component. Delivering to the component itself keeps a test
        independent of when the window system moves the focus. */
    static void press (juce::Component& target, const juce::KeyPress& key)
    {
        for (auto* c = &target; c != nullptr; c = c->getParentComponent())
        {
            const juce::WeakReference<juce::Component> alive (c);

            if (c->keyPressed (key) || alive == nullptr)
                break;
        }

        drainMessageQueue();
    }

    /** Gives a text box the focus, selects its text with the keyboard, deletes it and types the
        text character by character. */
    static void type (juce::TextEditor& box, const juce::String& text)
    {
        ASSERT_TRUE (focus (box));
        press (box, juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        press (box, juce::KeyPress (juce::KeyPress::backspaceKey));

        for (auto c : text)
            press (box, juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    }

    static void pressReturn (juce::Component& target) { press (target, juce::KeyPress (juce::KeyPress::returnKey)); }
    static void pressEscape (juce::Component& target) { press (target, juce::KeyPress (juce::KeyPress::escapeKey)); }

    /** What the window system does when the user clicks a window's close button. */
    static void closeByWindowButton (juce::DialogWindow& window)
    {
        window.getPeer()->handleUserClosingWindow();
        drainMessageQueue();
    }

    //==========================================================================================
    /** A message box seen by the box answerer: its title, message and the button it pressed. */
    struct SeenBox
    {
        juce::String title, message, pressed;
    };

    /** Answers every message box that comes up from now on by clicking the next queued button
        (by caption; the last one is repeated when the queue runs out). An answer "text|Ok" first
        types the text into the box's entry field. */
    void answerBoxesWith (juce::StringArray buttons)
    {
        answerer = std::make_unique<BoxAnswerer> (*this, std::move (buttons));
    }

    void stopAnsweringBoxes() { answerer.reset(); }

    std::vector<SeenBox> boxes;

private:
    struct BoxAnswerer : juce::Timer
    {
        BoxAnswerer (DialogWindowDriver& d, juce::StringArray b) : driver (d), buttons (std::move (b)) { startTimer (20); }

        void timerCallback() override
        {
            auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));

            if (alert == nullptr || ! alert->isShowing() || alert == lastAnswered || buttons.isEmpty())
                return;

            const auto caption = buttons[0].fromLastOccurrenceOf ("|", false, false);
            const auto typed = buttons[0].containsChar ('|') ? buttons[0].upToLastOccurrenceOf ("|", false, false) : juce::String();

            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    if (button->getButtonText() == caption)
                    {
                        lastAnswered = alert;
                        driver.boxes.push_back ({ alert->getName(), messageOf (*alert), caption });

                        if (buttons.size() > 1)
                            buttons.remove (0);

                        if (auto* entry = alert->getTextEditor ("UserInput"))
                        {
                            entry->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
                            entry->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));

                            for (auto c : typed)
                                entry->keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
                        }

                        driver.clickButtonOf (*alert, *button);
                        return;
                    }
        }

        DialogWindowDriver& driver;
        juce::StringArray buttons;
        juce::Component::SafePointer<juce::AlertWindow> lastAnswered;
    };

    /** The box's message: its description is the title, ". " and the message. */
    static juce::String messageOf (juce::AlertWindow& alert)
    {
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }

    void clickButtonOf (juce::Component& top, juce::Component& button)
    {
        const auto at = top.getLocalPoint (&button, button.getLocalBounds().getCentre()).toFloat();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        mouse (top, at, {});
        mouse (top, at, left);
        mouse (top, at, {});
    }

    void mouse (juce::Component& top, juce::Point<float> at, juce::ModifierKeys mods)
    {
        time += 20;
        sendMouseEvent (top, at, mods, time);
    }

    XMessageBoxResponder* previous = nullptr;
    std::unique_ptr<BoxAnswerer> answerer;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** Records the dialog results that reach XModalDialog's listeners, removing itself from the
    registry at each callback as the openers do. */
struct RecordingResultListener : XModalDialogResultListener
{
    RecordingResultListener() { XModalDialog::XaddDialogResultListener (this); }
    ~RecordingResultListener() override { XModalDialog::C_callbackListener.remove (this); }

    void XmodalDialogResultCallback (int type, int result) override
    {
        XModalDialog::C_callbackListener.remove (this);
        results.push_back ({ type, result });
    }

    bool waitForResult() { return pumpUntil ([this] { return ! results.empty(); }); }

    std::vector<std::pair<int, int>> results;
};
