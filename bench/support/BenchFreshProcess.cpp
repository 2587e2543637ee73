/*
 * Runs a named piece of work in a new process of the same executable and brings its times back
 * through a pipe as raw doubles. run() spawns the child with the mode's name and count as
 * arguments; in the child, runIfAsked() recognises them and calls the registered mode with the
 * pipe's write end.
 */
#include "support/BenchFreshProcess.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace BenchFreshProcess
{
    namespace
    {
        constexpr const char* modeOption = "--fresh-process-mode";
        constexpr int outputDescriptor = 3;

        // A local static, so modes can register from other files' static initialisers in whatever
        // order these run.
        std::map<std::string, Mode>& modes()
        {
            static std::map<std::string, Mode> registered;
            return registered;
        }
    }

    bool add (const std::string& name, Mode mode)
    {
        modes()[name] = std::move (mode);
        return true;
    }

    bool runIfAsked (int argc, char** argv)
    {
        // The program, the option, the mode's name and the count make four. An unknown name or a
        // count of zero still returns true, having written nothing, and the parent's run() then
        // gives an empty list.
        if (argc != 4 || std::strcmp (argv[1], modeOption) != 0)
            return false;

        const auto mode = modes().find (argv[2]);
        const int count = std::atoi (argv[3]);

        if (mode != modes().end() && count > 0)
            mode->second (outputDescriptor, count);

        ::close (outputDescriptor);
        return true;
    }

    std::vector<double> run (const std::string& name, int count)
    {
        int fds[2];

        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return {};

        // The child's end goes to its descriptor 3 (dup2 clears close-on-exec there); its
        // standard output and errors stay the benchmark's.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], outputDescriptor);

        const auto countText = std::to_string (count);
        std::vector<char*> argv { const_cast<char*> ("/proc/self/exe"), const_cast<char*> (modeOption), const_cast<char*> (name.c_str()),
                                  const_cast<char*> (countText.c_str()), nullptr };
        pid_t pid = 0;
        const bool started = posix_spawn (&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (fds[1]);

        std::vector<double> times;

        // The parent's write end is closed by now, so a child that ends early gives end of file
        // here instead of a read that waits for ever.
        while (started && (int) times.size() < count)
        {
            double seconds = -1;

            if (::read (fds[0], &seconds, sizeof (seconds)) != (ssize_t) sizeof (seconds) || seconds < 0)
                break;

            times.push_back (seconds);
        }

        ::close (fds[0]);

        // The read end is closed before this wait, so a child still writing cannot block on a full
        // pipe.
        if (started)
            ::waitpid (pid, nullptr, 0);

        if ((int) times.size() != count)
            times.clear();

        return times;
    }
}
