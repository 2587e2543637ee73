#pragma once

#include "app/VarnelApplication.h"
#include "app/ZidadidWindow.h"
#include "app/Zudazev.h"
#include "services/XSystemSetting.h"
#include "support/TestFolders.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <typeinfo>

namespace AppFixtures
{
    /** A project file of this program's version with an empty project named "hall", as a
        handed-over file to open at the start. */
    inline juce::File writeEmptyProject (const juce::File& file)
    {
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n"
                              "  <QUELTO_HEADER XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\""
                              + juce::String (XSystemSetting::C_programVersion) + "\" XML_OEM_ID=\"9\"></QUELTO_HEADER>\n"
                              "  <PROJECT DEF_ID=\"130001\" NAME=\"hall\" PROJECT_ID=\"fixture-id\"/>\n</QUELTO>\n");
        return file;
    }

    /** The real application object, started the way program entry starts it, in a home folder
        of the test's own (settings, device files) and with the computer's interfaces the test
        gives (none by default: the program works offline once the question is answered Yes).
        Boxes and dialogs are answered by `boxes`. */
    struct StartedApplication
    {
        /** A home folder with nothing in it: the program's first start on a computer. */
        struct EmptyHome {};

        /** A later start: the settings file the first start left, with these attributes. */
        explicit StartedApplication (const juce::String& settingsAttributes = "DISPLAY_STARTUP=\"FALSE\"",
                                     juce::Array<juce::IPAddress> interfaces = {})
            : StartedApplication (EmptyHome(), std::move (interfaces))
        {
            const auto settingsFolder = home.child (".ZYB/ZYB");
            settingsFolder.createDirectory();
            settingsFolder.getChildFile ("Settings.xml")
                .replaceWithText ("<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"/><SYSTEM_SETTINGS " + settingsAttributes + "/></QUELTO>");
        }

        StartedApplication (EmptyHome, juce::Array<juce::IPAddress> interfaces)
            : previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        {
            ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
            previousQuery = Zudazev::C_interfaceQuery;
            Zudazev::C_interfaceQuery = [interfaces] { return interfaces; };
            XSystemSetting::XsingletonInitialization();
        }

        ~StartedApplication()
        {
            stop();
            Zudazev::C_interfaceQuery = previousQuery;
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        }

        /** Builds the window; a project path is handed over as the system hands one. */
        void start (const juce::String& projectPath = {})
        {
            app = std::make_unique<VarnelApplication>();
            app->initialise ({});

            if (projectPath.isNotEmpty())
                app->anotherInstanceStarted (projectPath);
        }

        void stop()
        {
            if (app != nullptr)
                app->shutdown();

            app.reset();
        }

        /** Waits until stage 2 has finished (the panels exist and nothing is pending). */
        bool waitForStartup (int timeoutMs = 20000)
        {
            return pumpUntil ([this] { return controller().networkViewPanel != nullptr && ! controller().startupInProgress
                                              && controller().startupStage == 0; }, timeoutMs);
        }

        ZidadidWindow& window() { return *app->XgetMainWindow(); }
        Zudazev& controller() { return *window().XgetController(); }

        /** The settings file as written at the program's end or by a save of the settings. */
        juce::File settingsFile() const { return home.child (".ZYB/ZYB/Settings.xml"); }

        ScopedTestFolder home;
        ScopedTestFolder work;
        TestMessageBoxes boxes;
        std::unique_ptr<VarnelApplication> app;

    private:
        juce::String previousHome;
        std::function<juce::Array<juce::IPAddress>()> previousQuery;
    };

    /** Real mouse events for a component, through its window's peer. */
    struct Mouse
    {
        /** Moves onto the component, presses and releases. */
        void click (juce::Component& target, bool paced = true) { click (target, target.getLocalBounds().getCentre(), paced); }

        /** paced: the message loop runs between move, press and release, as it does under a
            person's hand (a pop-up menu follows the mouse on its timer); a menu bar opens its
            menu on the press and wants the release at once. */
        void click (juce::Component& target, juce::Point<int> local, bool paced = true)
        {
            // A menu's window goes away as soon as its item is chosen.
            juce::Component::SafePointer<juce::Component> top (target.getTopLevelComponent());
            const auto at = top->getLocalPoint (&target, local).toFloat();
            send (top, at, {});
            if (paced) pause();
            send (top, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
            if (paced) pause();
            send (top, at, {});
            drainMessageQueue();
        }

        /** Two clicks of a button on a point that arrive as one double click: their events are
            stamped 20 ms apart whatever the load, as the framework tells a double click by the
            events' times. betweenClicks is what the hand does between them (closing a menu the
            first click opened, say). */
        void doubleClick (juce::Component& target, juce::Point<int> local,
                          juce::ModifierKeys button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                          const std::function<void()>& betweenClicks = {})
        {
            juce::Component::SafePointer<juce::Component> top (target.getTopLevelComponent());
            const auto at = top->getLocalPoint (&target, local).toFloat();
            send (top, at, {});

            for (int click = 0; click < 2; ++click)
            {
                if (click == 1 && betweenClicks)
                    betweenClicks();

                for (auto mods : { button, juce::ModifierKeys() })
                {
                    if (top == nullptr)
                        return;

                    time += 20;
                    sendMouseEvent (*top, at, mods, time);
                }
            }

            drainMessageQueue();
        }

        /** Moves onto a point of a component and clicks it with the given button and keys held.
            paced: the message loop runs between the press and the release as well; unpaced, the
            release follows the press at once, as the two events of a quick click reach the
            program together. A pop-up menu opened by the press watches the button on its timer:
            once it has seen the button held, a release more than a quarter of a second after it
            opened chooses the item under the pointer (press, drag onto an item, release), and a
            slow build is that late. */
        void clickWith (juce::Component& target, juce::Point<int> local, juce::ModifierKeys held, bool paced = true)
        {
            auto* top = target.getTopLevelComponent();
            const auto at = top->getLocalPoint (&target, local).toFloat();
            const auto keys = held.withoutMouseButtons();
            // The keys are held as the keyboard holds them: the framework reads them from there.
            // A window-system event handled during a pause sets them from the real keyboard, so
            // they are held again before each event.
            const auto before = juce::ModifierKeys::currentModifiers;
            const auto sendHolding = [&] (juce::ModifierKeys mods)
            {
                juce::ModifierKeys::currentModifiers = before.withFlags (keys.getRawFlags());
                send (top, at, mods);
            };
            sendHolding (keys);
            pause();
            sendHolding (held);
            if (paced) pause();
            sendHolding (keys);
            drainMessageQueue();
            juce::ModifierKeys::currentModifiers = before.withoutMouseButtons();
        }

        /** Presses at a point of the window, moves to another by steps with the button held,
            releases there. */
        void drag (juce::Component* top, juce::Point<float> from, juce::Point<float> to, int steps)
        {
            const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
            send (top, from, {});
            send (top, from, left);

            for (int step = 1; step <= steps; ++step)
            {
                send (top, from + (to - from) * (float) step / (float) steps, left);
                drainMessageQueue();
            }

            send (top, to, {});
            drainMessageQueue();
        }

        void moveOnto (juce::Component& target)
        {
            juce::Component::SafePointer<juce::Component> top (target.getTopLevelComponent());
            send (top, top->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat(), {});
        }

        static void pause() { pumpUntil ([] { return false; }, 60); }

        void send (juce::Component* top, juce::Point<float> at, juce::ModifierKeys mods)
        {
            if (top == nullptr)
                return;

            time = juce::jmax (time + 20, juce::Time::currentTimeMillis());
            sendMouseEvent (*top, at, mods, time);
        }

        juce::int64 time = juce::Time::currentTimeMillis();
    };

    /** Whether a pop-up menu item is the highlighted one (what Return would choose). */
    inline bool isHighlighted (juce::Component& item)
    {
        auto* handler = item.getAccessibilityHandler();
        return handler != nullptr && handler->getCurrentState().isFocused();
    }

    /** The item of an open pop-up menu whose text is given, or null. */
    inline juce::Component* findMenuItem (const juce::String& text)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
                for (auto* child : window->getChildren())
                    if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                        return child;

        return nullptr;
    }

    /** Chooses path (a submenu's title, then an item's ...) in the pop-up menu that is open, as a
        hand does: the pointer moves onto each title in turn, and Return chooses the last item once
        it is highlighted. False, with the step that failed in failure, when an item does not show. */
    inline bool chooseFromOpenMenu (const juce::StringArray& path, juce::String& failure)
    {
        Mouse mouse;
        juce::Component* item = nullptr;

        for (const auto& text : path)
        {
            if (! pumpUntil ([&] { return (item = findMenuItem (text)) != nullptr; }, 10000))
            {
                failure = "no menu item " + text;
                juce::PopupMenu::dismissAllActiveMenus();
                return false;
            }

            mouse.moveOnto (*item);
        }

        if (! pumpUntil ([&] { return isHighlighted (*item); }, 5000))
        {
            failure = "not highlighted: " + path[path.size() - 1];
            juce::PopupMenu::dismissAllActiveMenus();
            return false;
        }

        item->getParentComponent()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        drainMessageQueue();
        return true;
    }

    /** Whether a pop-up menu is shown. */
    inline bool isMenuShowing()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
                if (auto* handler = window->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::popupMenu)
                    return true;

        return false;
    }

    /** The message box the program shows in a window of its own, or null. */
    inline juce::AlertWindow* shownAlertWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); box != nullptr && box->isShowing())
                return box;

        return nullptr;
    }

    /** The program's own warning box, shown as the user sees it: the test's answering of boxes
        is off while it is asked for. */
    inline void showWarningUnanswered (const juce::String& text)
    {
        auto* answering = XMessageBox::XsetResponder (nullptr);
        XMessageBox::XshowWarningMessageAsync (text);
        XMessageBox::XsetResponder (answering);
    }

    /** The button of a box that shows the text, or null. */
    inline juce::Button* buttonOf (juce::Component& box, const juce::String& text)
    {
        for (auto* child : box.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }

    /** The window of the target takes the window system's focus back when it lost it (a window
        test beside this one, or a window of its own, may hold it). The focus is asked for without
        moving the pointer: a real pointer move that the framework reads between a press and its
        release would end the click elsewhere. */
    inline void regainWindowFocus (juce::Component& target)
    {
        if (auto* top = target.getTopLevelComponent(); top != nullptr && top->getPeer() != nullptr && ! top->getPeer()->isFocused())
        {
            top->toFront (true);
            pumpUntil ([top] { return top->getPeer() == nullptr || top->getPeer()->isFocused(); }, 5000);
        }
    }

    /** Clicks the target until it holds the keyboard focus (three tries). A click takes the
        focus only while the target's window holds the window system's focus; under load the
        server may hand that over after the click, and the focus then goes to the window's own
        default component. */
    inline bool clickForFocus (Mouse& mouse, juce::Component& target)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            regainWindowFocus (target);
            mouse.click (target);

            if (pumpUntil ([&target] { return target.hasKeyboardFocus (true); }))
                return true;
        }

        return false;
    }

    /** Opens a menu with open() and chooses path in it, as chooseFromOpenMenu does, up to three
        times: a menu closes itself at once while no window of the program holds the focus (a
        window test running beside this one may have taken it), and under load it may show late
        or close at the button's release. Before each try the target's window takes the focus
        back when it lost it; the menu is waited for, and opened again when none showed (the
        failure then says so with noMenu()) or the path could not be chosen. */
    template <typename Open, typename Describe>
    bool chooseFromMenuOpenedBy (juce::Component& target, Open&& open, Describe&& noMenu, const juce::StringArray& path, juce::String& failure)
    {
        juce::StringArray failures;

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            regainWindowFocus (target);
            open();

            if (! pumpUntil (isMenuShowing, 5000))
                failures.add (noMenu());
            else if (chooseFromOpenMenu (path, failure))
                return true;
            else
                failures.add (failure);

            drainMessageQueue();
        }

        failure = failures.joinIntoString ("; ");
        return false;
    }

    /** Opens the pop-up menu of a component with a right-click on a point of it and chooses path
        in it (see chooseFromMenuOpenedBy). A right-click never makes a double click with the one
        before, and it is a quick one (see Mouse::clickWith): with the button held over the
        message loop, a slow build let the menu take the release for a choice of its first item. */
    inline bool chooseFromPopupMenu (juce::Component& target, juce::Point<int> at, const juce::StringArray& path, juce::String& failure)
    {
        Mouse mouse;

        return chooseFromMenuOpenedBy (target, [&]
        {
            // Two right-clicks at one place within the double-click time make a double click
            // (which opens a block's editor).
            pumpUntil ([] { return false; }, juce::MouseEvent::getDoubleClickTimeout() + 50);
            mouse.clickWith (target, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), false);
        },
        [&]
        {
            // Say what took the click: another component may lie over the point.
            auto* top = target.getTopLevelComponent();
            auto* under = top != nullptr ? top->getComponentAt (top->getLocalPoint (&target, at)) : nullptr;
            return "no menu shown (the click reached " + (under != nullptr ? juce::String (typeid (*under).name()) : juce::String ("nothing")) + ")";
        }, path, failure);
    }

    /** Chooses an item of the window's menu bar as a person does: a press on the menu's title
        opens it, then the path is chosen (see chooseFromMenuOpenedBy). */
    inline bool chooseFromMenuBar (ZidadidWindow& window, int menuIndex, const juce::StringArray& path, juce::String& failure)
    {
        auto* bar = dynamic_cast<juce::MenuBarComponent*> (window.getMenuBarComponent());
        auto* model = bar != nullptr ? bar->getModel() : nullptr;

        if (model == nullptr || path.isEmpty())
        {
            failure = "no menu bar";
            return false;
        }

        // The bar lays its titles out left to right at the widths its look gives them.
        const auto names = model->getMenuBarNames();
        auto& look = bar->getLookAndFeel();
        int x = 0;

        for (int i = 0; i < menuIndex; ++i)
            x += look.getMenuBarItemWidth (*bar, i, names[i]);

        const juce::Point<int> title { x + look.getMenuBarItemWidth (*bar, menuIndex, names[menuIndex]) / 2, bar->getHeight() / 2 };
        Mouse mouse;

        return chooseFromMenuOpenedBy (*bar, [&]
        {
            // A press on the title of a menu still open would close it.
            juce::PopupMenu::dismissAllActiveMenus();
            pumpUntil ([] { return ! isMenuShowing(); }, 2000);
            mouse.click (*bar, title, false);
        },
        [&] { return "no menu " + names[menuIndex] + " shown"; }, path, failure);
    }
}
