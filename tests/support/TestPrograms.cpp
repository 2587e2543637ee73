#include "support/TestPrograms.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace TestProgramsDetail
{
    constexpr int C_limitMs = 60000;

    /** Closes the descriptors it holds when it goes. */
    struct Pipe
    {
        int fds[2] = { -1, -1 };

        ~Pipe()
        {
            for (int fd : fds)
                if (fd >= 0)
                    ::close (fd);
        }
    };
}

// The child is started with posix_spawn rather than fork: a sanitized test process maps
// terabytes of shadow memory, and copying its page tables for every fork costs seconds on a
// busy machine, where spawn shares them until the exec.
juce::String runProgram (const juce::StringArray& arguments, int& exitCode)
{
    using namespace TestProgramsDetail;
    exitCode = -1;

    if (arguments.isEmpty())
        return {};

    std::vector<std::string> texts;
    for (auto& argument : arguments)
        texts.push_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    Pipe output;
    if (::pipe2 (output.fds, O_CLOEXEC) != 0)
        return {};

    // Standard output and error both go to the pipe, in the order the program writes them.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, output.fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, output.fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t pid = -1;
    const int started = ::posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (output.fds[1]);
    output.fds[1] = -1;

    if (started != 0)
        return {};

    juce::MemoryOutputStream text;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) C_limitMs;
    bool timedOut = false;

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
        {
            timedOut = true;
            break;
        }

        pollfd wait { output.fds[0], POLLIN, 0 };
        const int ready = ::poll (&wait, 1, (int) (deadline - now));

        if (ready < 0 && errno == EINTR)
            continue;

        if (ready <= 0)
        {
            timedOut = ready == 0;
            break;
        }

        char buffer[4096];
        const auto n = ::read (output.fds[0], buffer, sizeof (buffer));

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            break;

        text.write (buffer, (size_t) n);
    }

    if (timedOut)
        ::kill (pid, SIGKILL);

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

    if (! timedOut && WIFEXITED (status))
        exitCode = WEXITSTATUS (status);

    return text.toString();
}

bool xmllintAccepts (const juce::File& file)
{
    int exitCode = -1;
    runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
    return exitCode == 0;
}

juce::String xmllintXPath (const juce::File& file, const juce::String& expression)
{
    int exitCode = -1;
    return runProgram ({ "xmllint", "--xpath", expression, file.getFullPathName() }, exitCode).trimEnd();
}
