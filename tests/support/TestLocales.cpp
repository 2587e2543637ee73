#include "support/TestLocales.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <gnu/libc-version.h>
#include <locale.h>
#include <mutex>
#include <unistd.h>

namespace TestLocalesDetail
{
    std::mutex lock;

    /** test-locales/<C library version> beside the test program, whose folder the build tree
        owns: a locale is read only by the library that built it. */
    juce::File folder()
    {
        std::error_code failed;
        const auto link = std::filesystem::read_symlink ("/proc/self/exe", failed);
        const auto program = failed ? juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                    : juce::File (juce::String (link.string()));
        return program.getParentDirectory().getChildFile ("test-locales").getChildFile (gnu_get_libc_version());
    }

    /** LOCPATH names the folder (before what it named), once per process. */
    void addSearchPath (const juce::File& where)
    {
        const auto path = where.getFullPathName();
        const auto* current = std::getenv ("LOCPATH");
        const juce::String before = current != nullptr ? juce::String (current) : juce::String();

        if (juce::StringArray::fromTokens (before, ":", "").contains (path))
            return;

        ::setenv ("LOCPATH", (before.isEmpty() ? path : path + ":" + before).toRawUTF8(), 1);
    }

    bool built (const juce::File& where, const juce::String& name)
    {
        return where.getChildFile (name).getChildFile ("LC_NUMERIC").existsAsFile();
    }

    /** Asked only once the files are there: the C library keeps a failed lookup for the
        process. Tried with setlocale, which lets go of what it read LOCPATH into (newlocale
        keeps it). */
    bool usable (const juce::String& name)
    {
        const std::string before (std::setlocale (LC_ALL, nullptr));
        const bool taken = std::setlocale (LC_ALL, name.toRawUTF8()) != nullptr;
        std::setlocale (LC_ALL, before.c_str());
        return taken;
    }

    /** localedef into a folder of this process's own, then renamed into place: a process
        beside it that finished first keeps its own. */
    bool build (const juce::File& where, const juce::String& name, juce::String& problem)
    {
        const auto source = name.upToFirstOccurrenceOf (".", false, false);
        const auto map = name.fromFirstOccurrenceOf (".", false, false);
        const auto target = where.getChildFile (name);
        const auto staged = where.getChildFile (name + ".staged-" + juce::String ((int) ::getpid()));

        if (! where.createDirectory())
        {
            problem = "cannot create " + where.getFullPathName();
            return false;
        }

        staged.deleteRecursively();
        juce::ChildProcess localedef;

        if (! localedef.start (juce::StringArray { "localedef", "-i", source, "-f", map, staged.getFullPathName() },
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            problem = "localedef cannot be started (scripts/install-deps installs it)";
            return false;
        }

        const auto output = localedef.readAllProcessOutput();
        const bool ended = localedef.waitForProcessToFinish (60000);

        if (! ended || localedef.getExitCode() != 0 || ! staged.getChildFile ("LC_NUMERIC").existsAsFile())
        {
            staged.deleteRecursively();
            problem = "localedef -i " + source + " -f " + map + " failed (the locales package holds its sources; "
                      "scripts/install-deps installs it): " + output.trim();
            return false;
        }

        if (! staged.moveFileTo (target))
            staged.deleteRecursively();

        return true;
    }
}

bool TestLocales::make (const juce::String& name, juce::String& problem)
{
    using namespace TestLocalesDetail;
    const std::lock_guard<std::mutex> hold (lock);
    const auto where = folder();
    addSearchPath (where);

    if (! built (where, name) && ! build (where, name, problem))
        return false;

    if (! usable (name))
    {
        problem = name + " is in " + where.getFullPathName() + " but cannot be loaded";
        return false;
    }

    return true;
}

TestLocales::ScopedProcessLocale::ScopedProcessLocale (const juce::String& name)
{
    if (make (name, why) && std::setlocale (LC_ALL, name.toRawUTF8()) == nullptr)
        why = "setlocale refused " + name;
}

TestLocales::ScopedProcessLocale::~ScopedProcessLocale()
{
    std::setlocale (LC_ALL, "C");
}
