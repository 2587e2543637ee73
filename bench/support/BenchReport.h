#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

/** Benchmarks of the hot paths report each measured case as a ratio to a floor measured in the
    same run (the fastest known way to do the same work, e.g. a reference parser on the same
    bytes), and the growth exponent between sizes, so that the figures compare across machines.

    A benchmark file registers its cases from a static object:

        static const bool registered = BenchReport::add ({ "Reader", "our parser", false, { 1000, 10000 },
                                                           [] (benchmark::State& state, int size) { ... } });

    and the targets the summary checks with BenchReport::target. Times are wall-clock. */
namespace BenchReport
{
    using Body = std::function<void (benchmark::State& state, int size)>;

    struct Case
    {
        std::string group;    // the work measured, e.g. "Open"
        std::string name;     // how it is done, e.g. "XProjectFile::XopenProjectFile"
        bool floor = false;   // true for the reference the other cases of the group are divided by
        std::vector<int> sizes;
        Body body;

        /** For work that is its own process (a program's start or exit): the body times each
            iteration itself (State::SetIterationTime), and runs that many iterations per
            repetition; 0 lets the framework choose and times the whole loop. */
        int fixedIterations = 0;

        /** Repetitions of the case whatever the command line asks (0: as it asks), for work
            that takes minutes; each repetition's figures count (see figure). */
        int repetitions = 0;
    };

    /** Registers the case once per size, named group/name/size. Returns true. */
    bool add (Case benchmarkCase);

    /** A line of the summary: the measured case may take at most maxRatio times the floor at
        every size (from fromSize up, when it is above 0) and, when maxExponent is above 0, grow
        with at most that exponent between its two largest sizes. Targets are reported, never
        enforced. Returns true. */
    bool target (const std::string& group, const std::string& measured, const std::string& floor,
                 double maxRatio, double maxExponent = 0, int fromSize = 0);

    /** As target, but the measured case's growth between its two largest sizes may exceed the
        floor's own growth between the same sizes by at most extraExponent (for work whose floor
        does not grow as a power of the size either). Returns true. */
    bool targetGrowthOverFloor (const std::string& group, const std::string& measured, const std::string& floor,
                                double maxRatio, double extraExponent);

    /** A line of the summary: the measured case may take at most maxSeconds at every size (for
        waits a user sees whole, such as the end of the program). Returns true. */
    bool targetSeconds (const std::string& group, const std::string& measured, double maxSeconds);

    /** A figure a case measures itself (a time a user waits, a count such as the announcements
        taken or the share of clients answered, threads, memory) and its target: a line of the
        summary among the targets, "<group>: <name>: <worst> <unit> <= <target> <unit>: met"
        (>= where more is better), the worst of every value recorded in the run (record), or
        "not measured" where its group ran and recorded none. Targets are reported, never
        enforced. Returns true. */
    struct Figure
    {
        std::string group, name;
        /** Printed after each number (" s", " MB", " of 40"). */
        std::string unit;
        double target = 0;
        bool higherIsBetter = false;
        int decimals = 2;
    };

    bool figure (Figure measured);

    /** A value of the figure, from a case's body: none where the work gave none within its
        time (a stream that did not come), which meets no target. */
    void record (const std::string& group, const std::string& name, std::optional<double> value);

    /** Whether this is the smoke run (each group at its smallest size, once): cases that take
        seconds of real time then run a short form of themselves. */
    bool smokeRun();

    /** Runs the registered benchmarks with the command line's options (Google Benchmark's own,
        e.g. --benchmark_filter, --benchmark_repetitions) and prints the summary. Returns 1
        when a case could not do its work (State::SkipWithError), never for its time. */
    int runAll (int argc, char** argv);

    /** Runs the function after the last benchmark, before the framework shuts down (to free
        what the cases built once and kept). */
    void atEnd (std::function<void()> cleanup);

    /** Reports the bytes a case handles per iteration, shown as MB/s in the summary. */
    void setBytes (benchmark::State& state, size_t bytesPerIteration);
}
