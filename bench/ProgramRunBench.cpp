// The waits of a user at the ends of the program: the start to the first thing the user can act on
// (the start-up dialog) against an empty framework program's start to its window, and File > Exit
// of an open project to the end of the process. Both programs are started as processes of their
// own on the benchmark's X server; their windows are watched there, and the Exit is chosen from
// the menu with the X server's own input (XTest), as a user's mouse would.

#include "support/BenchProjects.h"
#include "support/BenchReport.h"
#include "support/ProgramProcess.h"
#include "support/TestFolders.h"

#include "services/XLabelText.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace ProgramRunBench
{
    using ProgramProcess::Clock;
    using ProgramProcess::MappedWindow;
    using ProgramProcess::Program;
    using ProgramProcess::WindowWatch;

    constexpr int startupDialogTitleRow = 524;
    constexpr int regionDialogTitleRow = 532;
    constexpr int languageDialogTitleRow = 714;

    /** The one watch of the run (an X connection opened once). */
    WindowWatch& watch()
    {
        static WindowWatch w;
        return w;
    }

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
                else if (! ProgramProcess::answerWithOk (watch, *question))
                    steps += " \"" + title + "\" stayed through every click on its Ok;";
            }

            const auto title = dialogTitle().toStdString();

            if (watch.waitForWindow (first.pid, [&] (const MappedWindow& w) { return w.name == title; }, std::chrono::seconds (30)))
                return true;

            std::fprintf (stderr, "The program's first start did not reach \"%s\":%s\nIts last output:\n%s\n", title.c_str(),
                          steps.empty() ? " both questions were answered" : steps.c_str(), ProgramProcess::lastLines (output).c_str());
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

            // The project is open when its path heads the recent projects in the saved settings. A
            // box the start puts up before (another program on this computer holds the units'
            // ports) is answered with its first button, as a user would.
            const auto deadline = Clock::now() + std::chrono::seconds (60);
            bool open = false;

            while (main && ! open && Clock::now() < deadline)
            {
                open = settings.loadFileAsString().contains ("RECENT_0=\"" + project.getFullPathName() + "\"");

                if (! open && watch.waitForWindow (program.pid, [&] (const MappedWindow& w) { return w.id != main->id; }, std::chrono::milliseconds (20)))
                    watch.pressReturn();
            }

            if (! open)
            {
                std::fprintf (stderr, "The project did not open; the program's last output:\n%s\n", ProgramProcess::lastLines (output).c_str());
                state.SkipWithError ("the project did not open");
                break;
            }

            // The start-up's last work (services, the version check, the first paints) settles. A
            // box it put up (this machine has no Dante stack) is answered with its first button.
            while (watch.waitForWindow (program.pid, [&] (const MappedWindow& w) { return w.id != main->id; }, std::chrono::seconds (1)))
                watch.pressReturn();

            // File > Exit: a box that comes later than the wait above is answered on the way;
            // the time counts from the click on Exit, or on the last box's answer.
            const auto exit = ProgramProcess::chooseFileExit (watch, program, *main);

            if (exit.menuOpened && ! exit.attempts.empty())
                std::fprintf (stderr, "File > Exit chosen after a retry; the clicks on File before:%s\n", exit.attempts.c_str());

            if (! exit.menuOpened)
            {
                std::fprintf (stderr, "File > Exit could not be chosen; the clicks on File:%s\n", exit.attempts.c_str());
                state.SkipWithError ("the File menu did not open");
                break;
            }

            if (exit.exitClicksRepeated > 0)
                std::fprintf (stderr, "File > Exit clicked %d more time(s): the menu stayed open after the click before\n", exit.exitClicksRepeated);

            if (! exit.ended)
            {
                // What the program showed and wrote tells where it stopped.
                std::fprintf (stderr, "The program did not end after File > Exit; the clicks on File:%s windows shown after the exit:%s; its main window %s\n"
                              "Its last output:\n%s\n", exit.attempts.empty() ? " the first opened the menu;" : exit.attempts.c_str(),
                              exit.windowsAfterExit.empty() ? " none" : exit.windowsAfterExit.c_str(), watch.isMapped (main->id) ? "still shown" : "gone",
                              ProgramProcess::lastLines (output).c_str());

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

            state.SetIterationTime (secondsBetween (exit.clicked, program.ended));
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
