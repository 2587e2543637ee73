// The waits of a user at the ends of the program: the start to the first thing the user can act on
// (the start-up dialog) against an empty framework program's start to its window, and File > Exit
// of an open project to the end of the process. Both programs are started as processes of their
// own on the benchmark's X server; their windows are watched there, and the Exit is chosen from
// the menu with the X server's own input (XTest), as a user's mouse would.

#include "support/BenchProjects.h"
#include "support/BenchReport.h"
#include "support/TestFolders.h"

#include "services/XLabelText.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ProgramRunBench
{
    using Clock = std::chrono::steady_clock;

    constexpr int startupDialogTitleRow = 524;
    constexpr int regionDialogTitleRow = 532;
    constexpr int languageDialogTitleRow = 714;

    /** A top-level window as the X server reported its mapping. */
    struct MappedWindow
    {
        Window id = 0;
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;
        Clock::time_point when;
    };

    /** While it lives, X errors are ignored: a window asked about may be gone already (a
        program killed, a menu closed), which the asking code sees as an empty answer. */
    class IgnoredXErrors
    {
    public:
        IgnoredXErrors() : previous (XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; })) {}
        ~IgnoredXErrors() { XSetErrorHandler (previous); }

    private:
        XErrorHandler previous;
    };

    /** A connection of its own to the X server that hears every top-level window mapped. */
    class WindowWatch
    {
    public:
        WindowWatch()
            : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;

            XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
            pidAtom = XInternAtom (display, "_NET_WM_PID", False);
            XSync (display, False);
        }

        ~WindowWatch()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        bool isOpen() const noexcept { return display != nullptr; }

        /** The window as it is now: a menu may be moved or resized after it first shows. */
        MappedWindow now (const MappedWindow& window)
        {
            const IgnoredXErrors ignored;
            auto current = window;
            describe (current);
            return current;
        }

        /** Whether the window is still shown. */
        bool isMapped (Window window)
        {
            const IgnoredXErrors ignored;
            XWindowAttributes attributes;
            return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
        }

        /** Waits for a window of the process, mapped after the last call, that the test accepts. */
        std::optional<MappedWindow> waitForWindow (pid_t pid, const std::function<bool (const MappedWindow&)>& accept,
                                                   std::chrono::milliseconds timeout)
        {
            const auto deadline = Clock::now() + timeout;

            while (Clock::now() < deadline)
            {
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);

                    if (event.type != MapNotify)
                        continue;

                    MappedWindow window;
                    window.when = Clock::now();
                    window.id = event.xmap.window;
                    const IgnoredXErrors ignored;

                    if (processOf (window.id) != pid)
                        continue;

                    describe (window);

                    if (accept (window))
                        return window;
                }

                const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
                pollfd descriptor { ConnectionNumber (display), POLLIN, 0 };
                ::poll (&descriptor, 1, (int) std::max<long long> (1, std::min<long long> (left, 100)));
            }

            return std::nullopt;
        }

        /** A click of the first mouse button at a point of a window, as a hand makes it: the
            pointer arrives, rests, and the button goes down and up. */
        void click (const MappedWindow& window, int x, int y)
        {
            XTestFakeMotionEvent (display, -1, window.x + x, window.y + y, CurrentTime);
            XFlush (display);
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XFlush (display);
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XFlush (display);
        }

        /** The Return key, pressed and released where the keyboard focus is. */
        void pressReturn()
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            const auto key = XKeysymToKeycode (display, XK_Return);
            XTestFakeKeyEvent (display, key, True, CurrentTime);
            XTestFakeKeyEvent (display, key, False, CurrentTime);
            XFlush (display);
        }

        /** Forgets the windows mapped so far. */
        void drain()
        {
            XSync (display, False);

            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }
        }

    private:
        pid_t processOf (Window window)
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            pid_t pid = 0;

            if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
                && data != nullptr && count == 1 && format == 32)
                pid = (pid_t) *reinterpret_cast<unsigned long*> (data);

            if (data != nullptr)
                XFree (data);

            return pid;
        }

        void describe (MappedWindow& window)
        {
            // The name as the program set it (the framework writes it as UTF-8 text).
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, window.id, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success
                && data != nullptr && format == 8)
                window.name.assign (reinterpret_cast<const char*> (data), count);

            if (data != nullptr)
                XFree (data);

            XWindowAttributes attributes;

            if (XGetWindowAttributes (display, window.id, &attributes) != 0)
            {
                Window child;
                XTranslateCoordinates (display, window.id, DefaultRootWindow (display), 0, 0, &window.x, &window.y, &child);
                window.width = attributes.width;
                window.height = attributes.height;
            }
        }

        Display* display = nullptr;
        Atom pidAtom = None;
    };

    /** The one watch of the run (an X connection opened once). */
    WindowWatch& watch()
    {
        static WindowWatch w;
        return w;
    }

    /** A program started with a home folder of its own (its settings, logs and device list). */
    class Program
    {
    public:
        /** Started with its output (standard output and errors) in the given file when one is
            named, else thrown away. */
        Program (const char* path, const juce::File& home, const std::vector<std::string>& arguments = {},
                 const juce::File& output = {})
        {
            std::vector<std::string> environment;

            for (char** entry = environ; *entry != nullptr; ++entry)
                if (std::string (*entry).rfind ("HOME=", 0) != 0)
                    environment.emplace_back (*entry);

            environment.push_back ("HOME=" + home.getFullPathName().toStdString());

            std::vector<char*> argv { const_cast<char*> (path) }, envp;

            for (const auto& argument : arguments)
                argv.push_back (const_cast<char*> (argument.c_str()));

            argv.push_back (nullptr);

            for (auto& entry : environment)
                envp.push_back (entry.data());

            envp.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            const auto outputPath = output == juce::File() ? std::string ("/dev/null") : output.getFullPathName().toStdString();
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

            started = Clock::now();

            if (posix_spawn (&pid, path, &actions, nullptr, argv.data(), envp.data()) != 0)
                pid = 0;

            posix_spawn_file_actions_destroy (&actions);
        }

        ~Program() { kill(); }

        /** Waits for the process to end; false when it still runs at the deadline. */
        bool waitForEnd (std::chrono::milliseconds timeout)
        {
            const auto deadline = Clock::now() + timeout;

            while (pid != 0)
            {
                int status = 0;

                if (::waitpid (pid, &status, WNOHANG) == pid)
                {
                    ended = Clock::now();
                    pid = 0;
                    return true;
                }

                if (Clock::now() >= deadline)
                    return false;

                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            return true;
        }

        void kill()
        {
            if (pid == 0)
                return;

            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            pid = 0;
        }

        pid_t pid = 0;
        Clock::time_point started, ended;
    };

    double secondsBetween (Clock::time_point from, Clock::time_point to)
    {
        return std::chrono::duration<double> (to - from).count();
    }

    const juce::String& dialogTitle()
    {
        static const auto title = XLabelText::XgetLabel (startupDialogTitleRow);
        return title;
    }

    constexpr const char* firstStartFailed = "the program's first start did not reach the start-up dialog";

    /** Times each start of a program to the window the test accepts (iteration times set by
        hand); the program is killed after. */
    void timeStarts (benchmark::State& state, const char* path, const juce::File& home,
                     const std::function<bool (const MappedWindow&)>& accept)
    {
        auto& watch = ProgramRunBench::watch();

        if (! watch.isOpen())
        {
            state.SkipWithError ("no X server");
            return;
        }

        if (home == juce::File())
        {
            state.SkipWithError (firstStartFailed);
            return;
        }

        for (auto _ : state)
        {
            watch.drain();
            Program program (path, home);

            if (program.pid == 0)
            {
                state.SkipWithError ("the program does not start");
                break;
            }

            const auto window = watch.waitForWindow (program.pid, accept, std::chrono::seconds (30));

            if (! window)
            {
                state.SkipWithError ("the window never showed");
                break;
            }

            state.SetIterationTime (secondsBetween (program.started, window->when));
        }
    }

    /** Answers a question window with its "Ok", in the middle of its foot, and waits for it to
        go. On a loaded machine a click may come before the window takes input, or where the window
        was before it was placed, and is lost: the window is clicked again, where it is now, while
        it stays. False when it stayed through every click. */
    bool answerWithOk (WindowWatch& watch, const MappedWindow& question)
    {
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (300));

            if (! watch.isMapped (question.id))
                return true;

            const auto current = watch.now (question);
            watch.click (current, current.width / 2, current.height - 25);

            for (const auto deadline = Clock::now() + std::chrono::seconds (2); Clock::now() < deadline;)
            {
                if (! watch.isMapped (question.id))
                    return true;

                std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }
        }

        return false;
    }

    /** The home folder of the program's starts, once its first start made the settings, as a
        user's first start did long ago: the region and the language it asks were taken as offered.
        Empty when that start did not reach the start-up dialog; what it showed and wrote is
        printed then. */
    const juce::File& programHome()
    {
        static ScopedTestFolder home;
        static const juce::File none;
        static const bool prepared = [] {
            auto& watch = ProgramRunBench::watch();

            if (! watch.isOpen())
                return false;

            watch.drain();
            const auto output = home.get().getChildFile ("first-start-output.txt");
            Program first (ZUDAZEV_BENCH_PROGRAM, home.get(), {}, output);
            std::string steps;

            for (const auto row : { regionDialogTitleRow, languageDialogTitleRow })
            {
                const auto title = XLabelText::XgetLabel (row).toStdString();
                const auto question = watch.waitForWindow (first.pid, [&] (const MappedWindow& w) { return w.name == title; },
                                                           std::chrono::seconds (30));

                if (! question)
                    steps += " \"" + title + "\" did not show;";
                else if (! answerWithOk (watch, *question))
                    steps += " \"" + title + "\" stayed through every click on its Ok;";
            }

            const auto title = dialogTitle().toStdString();

            if (watch.waitForWindow (first.pid, [&] (const MappedWindow& w) { return w.name == title; }, std::chrono::seconds (30)))
                return true;

            const auto lines = juce::StringArray::fromLines (output.loadFileAsString());
            std::fprintf (stderr, "The program's first start did not reach \"%s\":%s\nIts last output:\n%s\n", title.c_str(),
                          steps.empty() ? " both questions were answered" : steps.c_str(),
                          lines.joinIntoString ("\n", juce::jmax (0, lines.size() - 40)).toRawUTF8());
            return false;
        }();
        return prepared ? home.get() : none;
    }

    /** File > Exit with the project open: the File menu is clicked open on the menu bar and its
        last item, Exit, clicked; timed from that click to the end of the process. */
    void timeExit (benchmark::State& state, const juce::File& project)
    {
        auto& watch = ProgramRunBench::watch();

        if (! watch.isOpen())
        {
            state.SkipWithError ("no X server");
            return;
        }

        const auto& home = programHome();

        if (home == juce::File())
        {
            state.SkipWithError (firstStartFailed);
            return;
        }

        const auto settings = home.getChildFile (".ZYB/ZYB/Settings.xml");
        const auto output = home.getChildFile ("exit-case-output.txt");

        for (auto _ : state)
        {
            settings.deleteFile();
            watch.drain();
            Program program (ZUDAZEV_BENCH_PROGRAM, home, { project.getFullPathName().toStdString() }, output);

            const auto main = watch.waitForWindow (program.pid, [] (const MappedWindow&) { return true; }, std::chrono::seconds (30));

            // The project is open when its path heads the recent projects in the saved settings.
            const auto deadline = Clock::now() + std::chrono::seconds (60);
            bool open = false;

            while (main && ! open && Clock::now() < deadline)
            {
                open = settings.loadFileAsString().contains ("RECENT_0=\"" + project.getFullPathName() + "\"");
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }

            if (! open)
            {
                state.SkipWithError ("the project did not open");
                break;
            }

            // The start-up's last work (services, the version check, the first paints) settles. A
            // box it put up (this machine has no Dante stack) is answered with its first button.
            while (watch.waitForWindow (program.pid, [&] (const MappedWindow& w) { return w.id != main->id; }, std::chrono::seconds (1)))
                watch.pressReturn();

            // File > Exit: the File menu (the framework names its menu windows "menu") is opened
            // with a click on the menu bar, and Exit, its last item, clicked once the menu has
            // shown a moment. A box that comes later than the wait above is answered like the
            // others, and the menu asked for again; the bar may take the next click or two for
            // ones that close a menu, and show nothing. No window manager hands out the keyboard
            // focus on this display: a menu opened while the main window holds the focus may
            // close again at once (the framework sees the focus leave the program for a moment),
            // and is opened again.
            std::optional<MappedWindow> menu;
            std::string attempts;
            auto clicked = Clock::now();

            for (int attempt = 0; attempt < 6 && ! menu; ++attempt)
            {
                watch.click (*main, 20, 10);
                const auto shown = watch.waitForWindow (program.pid, [&] (const MappedWindow& w) { return w.id != main->id; },
                                                        std::chrono::seconds (5));

                if (! shown)
                {
                    attempts += " nothing showed;";
                }
                else if (shown->name != "menu")
                {
                    attempts += " \"" + shown->name + "\" showed and was answered;";
                    watch.pressReturn();
                }
                else
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (400));

                    if (! watch.isMapped (shown->id))
                    {
                        attempts += " the menu closed by itself;";
                        continue;
                    }

                    menu = watch.now (*shown);
                    watch.click (*menu, menu->width / 2, menu->height - 12);
                    clicked = Clock::now();
                }
            }

            if (menu && ! attempts.empty())
                std::fprintf (stderr, "File > Exit chosen after a retry; the clicks on File before:%s\n", attempts.c_str());

            if (! menu)
            {
                std::fprintf (stderr, "File > Exit could not be chosen; the clicks on File:%s\n", attempts.c_str());
                state.SkipWithError ("the File menu did not open");
                break;
            }

            // A project the program holds as changed would be offered for saving first: "No" (the
            // middle of the box's three buttons) goes on with the exit, and the wait is timed from
            // that answer. Such a box may come late on a loaded machine, so one is looked for until
            // the process ends, as is its end meanwhile.
            const auto endDeadline = Clock::now() + std::chrono::seconds (60);
            std::string windowsAfterExit;
            bool ended = false;
            auto lastExitClick = clicked;
            int exitClicksRepeated = 0;

            while (! (ended = program.waitForEnd (std::chrono::milliseconds (0))) && Clock::now() < endDeadline)
            {
                const auto box = watch.waitForWindow (program.pid, [&] (const MappedWindow& w) { return w.id != main->id && w.id != menu->id; },
                                                      std::chrono::milliseconds (2));

                if (box)
                {
                    windowsAfterExit += " \"" + box->name + "\"";
                    std::this_thread::sleep_for (std::chrono::milliseconds (300));
                    watch.click (*box, box->width / 2 - 12, box->height - 22);
                    clicked = Clock::now();
                    lastExitClick = clicked;
                }
                else if (watch.isMapped (menu->id) && Clock::now() - lastExitClick > std::chrono::seconds (3))
                {
                    // The menu stayed open and nothing else showed: the click on Exit did not reach
                    // it (on a loaded machine a click can come before the menu takes clicks). Exit
                    // is clicked again; the time still counts from the first click, so a lost
                    // click makes the figure longer, never shorter.
                    ++exitClicksRepeated;
                    watch.click (*menu, menu->width / 2, menu->height - 12);
                    lastExitClick = Clock::now();
                }
            }

            if (exitClicksRepeated > 0)
                std::fprintf (stderr, "File > Exit clicked %d more time(s): the menu stayed open after the click before\n", exitClicksRepeated);

            if (! ended)
            {
                // What the program showed and wrote tells where it stopped.
                const auto lines = juce::StringArray::fromLines (output.loadFileAsString());
                std::fprintf (stderr, "The program did not end after File > Exit; the clicks on File:%s windows shown after the exit:%s; its main window %s, "
                              "the menu %s\nIts last output:\n%s\n", attempts.empty() ? " the first opened the menu;" : attempts.c_str(), windowsAfterExit.empty() ? " none" : windowsAfterExit.c_str(),
                              watch.isMapped (main->id) ? "still shown" : "gone", watch.isMapped (menu->id) ? "still open" : "closed",
                              lines.joinIntoString ("\n", juce::jmax (0, lines.size() - 40)).toRawUTF8());

                // Where its threads wait, when a debugger is at hand.
                if (::access ("/usr/bin/gdb", X_OK) == 0)
                {
                    std::fflush (stderr);
                    const auto command = "/usr/bin/gdb -p " + std::to_string (program.pid) + " -batch -ex 'thread apply all bt 15' 1>&2";
                    juce::ignoreUnused (std::system (command.c_str()));
                }
                state.SkipWithError ("the program did not end within 60 s of File > Exit");
                break;
            }

            state.SetIterationTime (secondsBetween (clicked, program.ended));
        }
    }

    const std::string startGroup = "Program start";
    const std::string emptyWindow = "empty framework program: start to its window";
    const std::string startupDialog = "zudazev: start to the start-up dialog";
    const std::string mainWindow = "zudazev: start to the main window";

    constexpr int startsPerRepetition = 3;

    const bool registered = [] {
        BenchReport::add ({ startGroup, emptyWindow, true, { 1 }, [] (benchmark::State& state, int) {
            ScopedTestFolder home;
            timeStarts (state, ZUDAZEV_BENCH_EMPTY_PROGRAM, home.get(), [] (const MappedWindow&) { return true; });
        }, startsPerRepetition });

        BenchReport::add ({ startGroup, mainWindow, false, { 1 }, [] (benchmark::State& state, int) {
            timeStarts (state, ZUDAZEV_BENCH_PROGRAM, programHome(), [] (const MappedWindow&) { return true; });
        }, startsPerRepetition });

        BenchReport::add ({ startGroup, startupDialog, false, { 1 }, [] (benchmark::State& state, int) {
            const auto title = dialogTitle().toStdString();
            timeStarts (state, ZUDAZEV_BENCH_PROGRAM, programHome(), [title] (const MappedWindow& w) { return w.name == title; });
        }, startsPerRepetition });

        BenchReport::target (startGroup, startupDialog, emptyWindow, 1.5);

        const auto& sizes = BenchProjects::sizes();
        BenchReport::add ({ "Program exit", "File > Exit of an open project to the process end", false, { sizes.front() },
                            [] (benchmark::State& state, int size) {
            // A project whose file is named otherwise takes the file's name as it opens, and so
            // opens changed: the copy is named as the project.
            const auto* corpus = BenchProjects::get (size);
            ScopedTestFolder folder;
            const auto file = folder.child (corpus != nullptr ? corpus->project->name + ".pjxml" : juce::String());

            if (corpus != nullptr && corpus->file.copyFileTo (file))
                timeExit (state, file);
            else
                state.SkipWithError ("the project cannot be built");
        }, 1 });

        return BenchReport::targetSeconds ("Program exit", "File > Exit of an open project to the process end", 0.5);
    }();
}
