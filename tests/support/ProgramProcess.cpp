/*
 * Starts a program as a child process and works its windows from outside, as a user would, through
 * X11 events and simulated input. A watch on the root window reports windows as they are mapped,
 * and their process ID property ties them to the child. On top of this, the menu and dialog
 * functions click, look at what is mapped and try again, since a click may be lost. The watch must
 * exist before the program shows a window, as earlier mappings are not reported. Waiting for a
 * window uses up the events it reads, so the order of the waits matters.
 */
#include "support/ProgramProcess.h"

#include <juce_graphics/juce_graphics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace ProgramProcess
{
    namespace
    {
        /** While it lives, X errors are ignored: a window asked about may be gone already (a
            program killed, a menu closed), which the asking code sees as an empty answer. */
        class IgnoredXErrors
        {
        public:
            // The handler is one for the whole process, and Xlib's default one ends the process on
            // an error. Instances may nest, as when writeImage() calls now(): each puts back the
            // handler it found, so they must end in reverse order.
            IgnoredXErrors() : previous (XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; })) {}
            ~IgnoredXErrors() { XSetErrorHandler (previous); }

        private:
            XErrorHandler previous;
        };
    }

    WindowWatch::WindowWatch()
    {
        if (display == nullptr)
            return;

        // Substructure events on the root window tell of its direct children, the top-level
        // windows. The XSync below makes sure that the server has the request before the
        // constructor returns, so that a program started next cannot map a window unnoticed.
        XSelectInput (display, DefaultRootWindow (display.get()), SubstructureNotifyMask);
        pidAtom = XInternAtom (display, "_NET_WM_PID", False);
        XSync (display, False);
    }

    // Works on a copy, and describe() overwrites just what it could read: for a window that is
    // gone, the last known name, place and size come back.
    MappedWindow WindowWatch::now (const MappedWindow& window)
    {
        const IgnoredXErrors ignored;
        auto current = window;
        describe (current);
        return current;
    }

    bool WindowWatch::isMapped (unsigned long window)
    {
        const IgnoredXErrors ignored;
        XWindowAttributes attributes;
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // Windows of other processes and those that accept turns down are dropped with their events,
    // and a later call does not see them again. Events behind the accepted window stay queued for
    // the next call.
    std::optional<MappedWindow> WindowWatch::waitForWindow (pid_t pid, const std::function<bool (const MappedWindow&)>& accept,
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
                // Stays in force to the end of this pass, so it covers the property and geometry
                // requests as well as accept.
                const IgnoredXErrors ignored;

                if (processOf (window.id) != pid)
                    continue;

                describe (window);

                if (accept (window))
                    return window;
            }

            // Xlib's queue is empty here, so sleeping on the socket misses nothing already read.
            // The wait is held between 1 and 100 ms: with 500 ms left it is 100, with 40 left it
            // is 40, and a deadline just passed gives 1.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
            pollfd descriptor { ConnectionNumber (display.get()), POLLIN, 0 };
            ::poll (&descriptor, 1, (int) std::max<long long> (1, std::min<long long> (left, 100)));
        }

        return std::nullopt;
    }

    void WindowWatch::click (const MappedWindow& window, int x, int y)
    {
        // The place is counted from the window's top left corner and added to the stored screen
        // position, so a window that may have moved should go through now() first.
        XTestFakeMotionEvent (display, -1, window.x + x, window.y + y, CurrentTime);
        // Each part is flushed before its pause; otherwise the requests would sit in Xlib's buffer
        // and reach the server together, with no time between motion, press and release.
        XFlush (display);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
    }

    void WindowWatch::pressReturn()
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        // XTest takes key codes, which depend on the keyboard map, so the symbol is looked up on
        // this display. The key goes to the window that holds the focus, whichever that is.
        const auto key = XKeysymToKeycode (display, XK_Return);
        XTestFakeKeyEvent (display, key, True, CurrentTime);
        XTestFakeKeyEvent (display, key, False, CurrentTime);
        XFlush (display);
    }

    void WindowWatch::drain()
    {
        // Waits until the server has handled what was sent so far, so that events already caused
        // are in the queue and get thrown away too.
        XSync (display, False);

        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
    }

    long WindowWatch::pixel (const MappedWindow& window, int x, int y)
    {
        const IgnoredXErrors ignored;
        XImage* image = XGetImage (display, window.id, x, y, 1, 1, AllPlanes, ZPixmap);

        // No image comes back for a window that is gone or hidden, or for a point outside it. The
        // -1 cannot be mistaken for a colour, as those lie between 0 and 0xFFFFFF.
        if (image == nullptr)
            return -1;

        const auto value = (long) (XGetPixel (image, 0, 0) & 0xFFFFFF);
        XDestroyImage (image);
        return value;
    }

    bool WindowWatch::writeImage (const MappedWindow& window, const juce::File& file)
    {
        const IgnoredXErrors ignored;
        // The size is read afresh because XGetImage fails as a whole when the rectangle reaches
        // beyond the window, as it would after the window shrank.
        const auto current = now (window);

        if (current.width <= 0 || current.height <= 0)
            return false;

        XImage* shown = XGetImage (display, window.id, 0, 0, (unsigned) current.width, (unsigned) current.height, AllPlanes, ZPixmap);

        if (shown == nullptr)
            return false;

        juce::Image image (juce::Image::RGB, current.width, current.height, false);

        // The server's pixel has no alpha of use here; setting the top byte makes each one opaque.
        for (int y = 0; y < current.height; ++y)
            for (int x = 0; x < current.width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (XGetPixel (shown, x, y) & 0xFFFFFF) | 0xFF000000u));

        XDestroyImage (shown);
        // JUCE's output stream appends to a file that exists, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    // Gives 0 for a window that does not carry the property or is already gone.
    pid_t WindowWatch::processOf (unsigned long window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;

        // Xlib hands out 32-bit property items as unsigned longs, 8 bytes each on 64-bit Linux,
        // which is why the value is read through that type and not as a 32-bit integer.
        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
            && data != nullptr && count == 1 && format == 32)
            pid = (pid_t) *reinterpret_cast<unsigned long*> (data);

        if (data != nullptr)
            XFree (data);

        return pid;
    }

    void WindowWatch::describe (MappedWindow& window)
    {
        // The name as the program set it (the framework writes it as UTF-8 text).
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;

        // The length is counted in units of 4 bytes, so up to 4096 bytes of the name are read. The
        // count is passed to assign, and a failed read leaves the name as it was.
        if (XGetWindowProperty (display, window.id, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success
            && data != nullptr && format == 8)
            window.name.assign (reinterpret_cast<const char*> (data), count);

        if (data != nullptr)
            XFree (data);

        XWindowAttributes attributes;

        if (XGetWindowAttributes (display, window.id, &attributes) != 0)
        {
            Window child;
            // The attributes give a position relative to the parent, which may be a frame. Clicks
            // need screen coordinates, so the window's own origin is translated to the root
            // window.
            XTranslateCoordinates (display, window.id, DefaultRootWindow (display.get()), 0, 0, &window.x, &window.y, &child);
            window.width = attributes.width;
            window.height = attributes.height;
        }
    }

    //==============================================================================
    Program::Program (const char* path, const juce::File& home, const std::vector<std::string>& arguments, const juce::File& output)
    {
        std::vector<std::string> environment;

        // Looking for the prefix at position 0 drops the inherited HOME entry but keeps names that
        // merely begin alike, such as HOMEPAGE=. The new entry is then the sole one, whichever
        // duplicate a program would have picked.
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::string (*entry).rfind ("HOME=", 0) != 0)
                environment.emplace_back (*entry);

        environment.push_back ("HOME=" + home.getFullPathName().toStdString());

        std::vector<char*> argv { const_cast<char*> (path) }, envp;

        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));

        argv.push_back (nullptr);

        // The pointers are taken once the list is complete: another push_back could move the
        // strings and leave these dangling.
        for (auto& entry : environment)
            envp.push_back (entry.data());

        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        const auto outputPath = output == juce::File() ? std::string ("/dev/null") : output.getFullPathName().toStdString();
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The actions run in the order they were added, so the error stream is joined to the
        // output after that has been redirected, and both land in one file.
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

        // Taken before the spawn, so that times measured from it include the loading of the
        // program.
        started = Clock::now();

        // posix_spawn returns its error and may leave the pid undefined, so it is set to 0, which
        // the other methods take as no process to wait for or kill.
        if (posix_spawn (&pid, path, &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = 0;

        posix_spawn_file_actions_destroy (&actions);
    }

    bool Program::waitForEnd (std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;

        while (pid != 0)
        {
            // With WNOHANG the call returns 0 while the child runs, and a timeout of 0 makes this
            // a single look. Once the child is collected its number may be given to another
            // process, so pid is cleared and a later kill() cannot hit a stranger. A pid of 0 on
            // entry counts as ended, also when the start failed.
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

    void Program::kill()
    {
        if (pid == 0)
            return;

        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
        pid = 0;
    }

    //==============================================================================
    bool answerWithOk (WindowWatch& watch, const MappedWindow& question)
    {
        return answerAt (watch, question, -1, 25);
    }

    // A question that is no longer mapped counts as answered, whatever made it go. Otherwise it is
    // clicked up to eight times, with about two seconds after each click for it to close.
    bool answerAt (WindowWatch& watch, const MappedWindow& question, int x, int fromFoot)
    {
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            // A window can be mapped before it takes clicks, so it gets a moment first.
            std::this_thread::sleep_for (std::chrono::milliseconds (300));

            if (! watch.isMapped (question.id))
                return true;

            // x < 0: the middle of the window, where it is now.
            const auto current = watch.now (question);
            // The height is counted from the foot: in a window 120 high, 25 from the foot is y =
            // 95.
            watch.click (current, x < 0 ? current.width / 2 : x, current.height - fromFoot);

            for (const auto deadline = Clock::now() + std::chrono::seconds (2); Clock::now() < deadline;)
            {
                if (! watch.isMapped (question.id))
                    return true;

                std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }
        }

        return false;
    }

    std::optional<MappedWindow> openFileMenu (WindowWatch& watch, Program& program, const MappedWindow& main, std::string& attempts)
    {
        // The framework names its menu windows "menu". The bar may take the next click or two
        // for ones that close a menu, and show nothing. No window manager hands out the keyboard
        // focus on this display: a menu opened while the main window holds the focus may close
        // again at once (the framework sees the focus leave the program for a moment), and is
        // opened again.
        for (int attempt = 0; attempt < 6; ++attempt)
        {
            // Each round is one click on the bar and one look at the first new window it brings.
            // What went wrong is added to attempts, so that a failing test can show the whole
            // course.
            watch.click (main, 20, 10);
            const auto shown = watch.waitForWindow (program.pid, [&] (const MappedWindow& w) { return w.id != main.id; },
                                                    std::chrono::seconds (5));

            if (! shown)
            {
                attempts += " nothing showed;";
            }
            else if (shown->name != "menu")
            {
                attempts += " \"" + shown->name + "\" showed and was answered;";
                // Something other than a menu is in the way, so Return is pressed to answer it
                // before the next round.
                watch.pressReturn();
            }
            else
            {
                // A menu that closes again by itself does so within this pause, so the check after
                // it accepts one that stays.
                std::this_thread::sleep_for (std::chrono::milliseconds (400));

                if (watch.isMapped (shown->id))
                    return watch.now (*shown);

                attempts += " the menu closed by itself;";
            }
        }

        return std::nullopt;
    }

    namespace
    {
        // The File menu as the program builds it: New, Open, Open Recent Project, Save, Save As,
        // Close, a separator, Exit. The framework's menus have a border of 2 pixels and
        // separators 10 pixels high; the items share one height.
        constexpr int fileMenuItems = 7, fileMenuSeparators = 1, recentProjectItem = 2;
        constexpr int menuBorder = 2, separatorHeight = 10;

        int fileMenuItemHeight (const MappedWindow& fileMenu)
        {
            // The height is worked out from the window, as it depends on the font: a menu 168 high
            // gives (168 - 4 - 10) / 7 = 22.
            return (fileMenu.height - 2 * menuBorder - fileMenuSeparators * separatorHeight) / fileMenuItems;
        }

        /** The middle of an item of a menu, counted from its top, above any separator. */
        int itemMiddle (int itemHeight, int index)
        {
            // With items 22 high, index 2 gives 2 + 44 + 11 = 57. An item below a separator would
            // need the separator's height added.
            return menuBorder + index * itemHeight + itemHeight / 2;
        }

        // The windows must all be unmapped at the same look; one that stays keeps the wait going
        // until the timeout.
        bool waitUntilGone (WindowWatch& watch, const std::vector<unsigned long>& windows, std::chrono::milliseconds timeout)
        {
            for (const auto deadline = Clock::now() + timeout; Clock::now() < deadline;)
            {
                if (std::none_of (windows.begin(), windows.end(), [&] (unsigned long w) { return watch.isMapped (w); }))
                    return true;

                std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }

            return false;
        }
    }

    RecentProjectChoice chooseRecentProject (WindowWatch& watch, Program& program, const MappedWindow& main, int entry,
                                             const juce::File& pictures)
    {
        RecentProjectChoice result;

        for (int attempt = 0; attempt < 4 && ! result.chosen; ++attempt)
        {
            // This has already tried several times by itself, so without a menu there is no
            // further round.
            const auto menu = openFileMenu (watch, program, main, result.attempts);

            if (! menu)
                return result;

            const int itemHeight = fileMenuItemHeight (*menu);

            if (attempt == 0 && pictures != juce::File())
                watch.writeImage (*menu, pictures.getChildFile ("file-menu.png"));

            // The pointer rests on the item and clicks it: either shows the submenu.
            watch.click (*menu, menu->width / 2, itemMiddle (itemHeight, recentProjectItem));
            // The File menu has the same name as its submenu, so its ID is what tells the two
            // apart.
            const auto shown = watch.waitForWindow (program.pid, [&] (const MappedWindow& w) { return w.name == "menu" && w.id != menu->id; },
                                                    std::chrono::seconds (3));

            if (! shown)
            {
                result.attempts += " no submenu showed;";
                // A click on the bar closes the open menu. Waiting for that matters, as the next
                // round's click on the bar would otherwise close the old menu and not open a new
                // one.
                watch.click (main, 20, 10);
                waitUntilGone (watch, { menu->id }, std::chrono::seconds (3));
                continue;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            // Read again after the pause, so that the clicks and the entry count rest on where the
            // submenu came to stand.
            const auto submenu = watch.now (*shown);

            if (attempt == 0 && pictures != juce::File())
                watch.writeImage (submenu, pictures.getChildFile ("recent-menu.png"));

            // A submenu 70 high with items of 22 holds (70 - 4) / 22 = 3 entries, so entry may be
            // 0 to 2. The guard avoids a division by zero for a menu whose size could not be read.
            const int entries = itemHeight > 0 ? (submenu.height - 2 * menuBorder) / itemHeight : 0;

            if (entry >= entries)
            {
                result.attempts += " the submenu held " + std::to_string (entries) + " entries;";
                watch.click (main, 20, 10);
                waitUntilGone (watch, { menu->id, submenu.id }, std::chrono::seconds (3));
                continue;
            }

            // A click that comes before the submenu takes clicks is lost: it is clicked again
            // while the menus stay.
            for (int click = 0; click < 3 && ! result.chosen; ++click)
            {
                watch.click (submenu, submenu.width / 2, itemMiddle (itemHeight, entry));
                // Success is judged by both menus closing; whether the project then opens is for
                // the caller to find out.
                result.chosen = waitUntilGone (watch, { menu->id, submenu.id }, std::chrono::seconds (3));

                if (! result.chosen)
                    result.attempts += " the menus stayed after a click on the entry;";
            }
        }

        return result;
    }

    ExitResult chooseFileExit (WindowWatch& watch, Program& program, const MappedWindow& main, std::chrono::milliseconds endTimeout)
    {
        // Exit, the File menu's last item, is clicked once the menu has shown a moment.
        ExitResult result;
        // A first value for the case that no menu opens; it is replaced by the time of the real
        // click.
        result.clicked = Clock::now();
        const auto menu = openFileMenu (watch, program, main, result.attempts);

        if (menu)
        {
            // 12 pixels above the foot falls inside the last item: in a menu 168 high with items
            // of 22, that item spans 144 to 166 and the click lands at 156.
            watch.click (*menu, menu->width / 2, menu->height - 12);
            result.clicked = Clock::now();
        }

        result.menuOpened = menu.has_value();

        if (! menu)
            return result;

        // A project the program holds as changed is offered for saving first: "No" (the middle
        // of the box's three buttons) goes on with the exit. Such a box may come late on a
        // loaded machine, so one is looked for until the process ends, as is its end meanwhile.
        const auto endDeadline = Clock::now() + endTimeout;
        // Kept apart from result.clicked, because a repeated click on Exit restarts the
        // three-second wait below but must not shift the reported time.
        auto lastExitClick = result.clicked;

        // The end is looked for before the deadline is checked, so a process that ended in time is
        // not reported as still running. This call also collects the child and notes when it
        // ended.
        while (! (result.ended = program.waitForEnd (std::chrono::milliseconds (0))) && Clock::now() < endDeadline)
        {
            // The wait is short so that the loop soon returns to the check of the process, which
            // keeps the noted end time close to the real one.
            const auto box = watch.waitForWindow (program.pid, [&] (const MappedWindow& w) { return w.id != main.id && w.id != menu->id; },
                                                  std::chrono::milliseconds (2));

            if (box)
            {
                result.windowsAfterExit += " \"" + box->name + "\"";
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                watch.click (*box, box->width / 2 - 12, box->height - 22);
                // The time moves on to this answer, so the measured exit does not include the wait
                // for the box.
                result.clicked = Clock::now();
                lastExitClick = result.clicked;
            }
            else if (watch.isMapped (menu->id) && Clock::now() - lastExitClick > std::chrono::seconds (3))
            {
                // The menu stayed open and nothing else showed: the click on Exit did not reach
                // it (on a loaded machine a click can come before the menu takes clicks). Exit is
                // clicked again; the time still counts from the first click.
                ++result.exitClicksRepeated;
                watch.click (*menu, menu->width / 2, menu->height - 12);
                lastExitClick = Clock::now();
            }
        }

        return result;
    }

    std::string lastLines (const juce::File& output, int count)
    {
        const auto lines = juce::StringArray::fromLines (output.loadFileAsString());
        return lines.joinIntoString ("\n", juce::jmax (0, lines.size() - count)).toStdString();
    }
}
