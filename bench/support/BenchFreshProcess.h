#pragma once

#include <functional>
#include <string>
#include <vector>

/** Work timed in a process of its own: the benchmark program started again in a named mode
    instead of running its cases. For work that the program does once in a fresh process (the
    definition libraries at start-up), which neither the benchmark process, full of what the
    cases before kept, nor a copy of it made by fork() (every page of it shared copy-on-write)
    would time as it runs there. */
namespace BenchFreshProcess
{
    /** A mode: does its work count times after one untimed round, writing each time in
        seconds to the output (a negative time when the work failed). */
    using Mode = std::function<void (int output, int count)>;

    /** Registers a mode under a name; at static initialisation, as the cases register. */
    bool add (const std::string& name, Mode mode);

    /** In main, after the setup the cases share: when the arguments ask for a mode, runs it
        and returns true (the process then ends without running any case). */
    bool runIfAsked (int argc, char** argv);

    /** Starts this program in the mode and reads its count times: empty when it could not be
        started, ended early or reported a failure. */
    std::vector<double> run (const std::string& name, int count);
}
