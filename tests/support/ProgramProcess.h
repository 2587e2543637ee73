#pragma once

#include "support/XServerConnection.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

/** Whole programs as processes of their own on the test's X server: started with a home folder
    of their own, their top-level windows watched as the server maps them, and clicked and typed
    at through the server's input-test extension, as a user's hand would. Shared by the window
    tests that judge a program from outside and the benchmarks of its start and exit. */
namespace ProgramProcess
{
    using Clock = std::chrono::steady_clock;

    /** A top-level window as the X server reported its mapping. */
    struct MappedWindow
    {
        unsigned long id = 0;
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;
        Clock::time_point when;
    };

    /** A connection of its own to the X server that hears every top-level window mapped. */
    class WindowWatch
    {
    public:
        WindowWatch();

        bool isOpen() const noexcept { return display != nullptr; }

        /** The window as it is now: a menu may be moved or resized after it first shows. */
        MappedWindow now (const MappedWindow& window);

        /** Whether the window is still shown. */
        bool isMapped (unsigned long window);

        /** Waits for a window of the process, mapped after the last call, that the test accepts. */
        std::optional<MappedWindow> waitForWindow (pid_t pid, const std::function<bool (const MappedWindow&)>& accept,
                                                   std::chrono::milliseconds timeout);

        /** A click of the first mouse button at a point of a window, as a hand makes it: the
            pointer arrives, rests, and the button goes down and up. */
        void click (const MappedWindow& window, int x, int y);

        /** The Return key, pressed and released where the keyboard focus is. */
        void pressReturn();

        /** Forgets the windows mapped so far. */
        void drain();

        /** The colour (0xRRGGBB) of a pixel of a window as the server shows it; -1 when it
            cannot be read. */
        long pixel (const MappedWindow& window, int x, int y);

        /** The window as the server shows it, written to a PNG file (for a failure's record);
            false when it cannot be read or written. */
        bool writeImage (const MappedWindow& window, const juce::File& file);

    private:
        pid_t processOf (unsigned long window);
        void describe (MappedWindow& window);

        XServerConnection display;
        unsigned long pidAtom = 0;
    };

    /** A program started with a home folder of its own (its settings, logs and device list). */
    class Program
    {
    public:
        /** Started with its output (standard output and errors) in the given file when one is
            named, else thrown away. */
        Program (const char* path, const juce::File& home, const std::vector<std::string>& arguments = {},
                 const juce::File& output = {});
        ~Program() { kill(); }

        Program (const Program&) = delete;
        Program& operator= (const Program&) = delete;

        /** Waits for the process to end; false when it still runs at the deadline. */
        bool waitForEnd (std::chrono::milliseconds timeout);
        /** How the process ended (a waitpid status), once waitForEnd saw it end. */
        int endStatus() const noexcept { return status; }
        void kill();

        pid_t pid = 0;
        Clock::time_point started, ended;

    private:
        int status = 0;
    };

    /** Answers a question window with its "Ok", in the middle of its foot, and waits for it to
        go. On a loaded machine a click may come before the window takes input, or where the
        window was before it was placed, and is lost: the window is clicked again, where it is
        now, while it stays. False when it stayed through every click. */
    bool answerWithOk (WindowWatch& watch, const MappedWindow& question);

    /** Answers a question window with the button at a point of it (x from its left, y from its
        foot), as answerWithOk does with its Ok: the click is repeated, where the window is now,
        while it stays. False when it stayed through every click. */
    bool answerAt (WindowWatch& watch, const MappedWindow& question, int x, int fromFoot);

    /** How a File > Exit went. */
    struct ExitResult
    {
        bool menuOpened = false, ended = false;
        /** From the click on Exit (or on the last box's answer) to the process's end. */
        Clock::time_point clicked;
        /** What the clicks on File met, and the windows shown after the exit. */
        std::string attempts, windowsAfterExit;
        int exitClicksRepeated = 0;
    };

    /** The File menu of the program's main window, clicked open on the menu bar and shown a
        moment: a box that comes first is answered with Return and the menu asked for again, as
        is a menu that closed by itself at once. The menu as it is then, or none after the last
        try; what each click met is added to attempts. */
    std::optional<MappedWindow> openFileMenu (WindowWatch& watch, Program& program, const MappedWindow& main, std::string& attempts);

    /** How a choice from the File menu's "Open Recent Project" went. */
    struct RecentProjectChoice
    {
        /** The entry was clicked and every menu closed after it. */
        bool chosen = false;
        /** What each try met. */
        std::string attempts;
    };

    /** File > Open Recent Project > the entry of that index (from 0): the File menu is opened
        (openFileMenu), its third item clicked so that the submenu (its window also named "menu")
        shows, and the entry clicked. The items are found from the menus' heights: the File
        menu's seven items stand one height apart, with the separator above Exit; the submenu's
        entries are as high. A try that finds no submenu, or too few entries, closes the menu
        and tries again. When a folder is named, the first try's menus are written to it as
        pictures (file-menu.png, recent-menu.png). */
    RecentProjectChoice chooseRecentProject (WindowWatch& watch, Program& program, const MappedWindow& main, int entry,
                                             const juce::File& pictures = {});

    /** File > Exit of the program's main window: the File menu is clicked open on the menu bar
        and its last item, Exit, clicked; a box that asks whether to save is answered "No" (the
        middle of its three buttons), other boxes on the way with their first button. Waits up
        to endTimeout for the process to end. */
    ExitResult chooseFileExit (WindowWatch& watch, Program& program, const MappedWindow& main,
                               std::chrono::milliseconds endTimeout = std::chrono::seconds (60));

    /** The last lines of a program's output file. */
    std::string lastLines (const juce::File& output, int count = 40);
}
