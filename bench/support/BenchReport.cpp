/*
 * Collects benchmark cases, targets and figures in one registry, runs the cases through Google
 * Benchmark and prints a summary of ratios and growth. Registration happens before runAll(), which
 * orders the cases, gives each a unique name and maps that name back to its group, case and size.
 * The reporter uses the map to store one result per case and size, and the print functions read
 * these results. Cases add figure values through record() while they run. Only a case that fails,
 * or an unrecognised argument, changes the exit code; a missed target does not.
 */
#include "support/BenchReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace BenchReportDetail
{
    // A limit on one case, tied to it and to its floor by name. A maxExponent of zero means that
    // growth is not checked.
    struct Target
    {
        std::string group, measured, floor;
        double maxRatio, maxExponent;
        bool exponentOverFloor = false;   // maxExponent is added to the floor's own growth
        bool absolute = false;            // maxRatio is a time in seconds, there is no floor
        int fromSize = 0;                 // smaller sizes are shown but not held to maxRatio
    };

    struct Key
    {
        std::string group, name;
        int size;
        bool operator< (const Key& other) const
        {
            return std::tie (group, name, size) < std::tie (other.group, other.name, other.size);
        }
    };

    struct Result
    {
        double seconds = 0;
        double bytes = 0;
        // Set once the median is stored, so that a single run reported later cannot replace it.
        bool fromMedian = false;
        bool failed = false;
        std::string error;
    };

    /** The values of a figure recorded so far: the worst, and how many. */
    struct Recorded
    {
        double worst = 0;
        // Set when a case recorded an empty value. The figure then counts as not met, whatever
        // other values it has.
        bool none = false;
        int count = 0;
    };

    // Filled by registrations and then by the running cases. The lock covers what record()
    // touches; the other members are changed without it, so registration must not go on in
    // parallel.
    struct Registry
    {
        std::vector<BenchReport::Case> cases;
        std::vector<Target> targets;
        std::vector<BenchReport::Figure> figures;
        std::map<std::pair<std::string, std::string>, Recorded> recorded;
        std::mutex recordLock;
        std::map<std::string, Key> keysByName;
        std::vector<std::function<void()>> cleanups;
    };

    // A local static, so it exists for the first static initialiser that registers a case,
    // whichever file that is in.
    Registry& registry()
    {
        static Registry r;
        return r;
    }

    /** The console's own lines, and each case's time kept for the summary: the median when
        repetitions give one, else the single run. */
    class Reporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                // function_name is the name as registered, without the suffixes the library adds
                // to the full name for real time, iterations or repetitions, so it matches the key
                // stored by runAll().
                auto key = registry().keysByName.find (run.run_name.function_name);

                if (key == registry().keysByName.end())
                    continue;

                const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

                // Mean, deviation and the other aggregates are passed over; single runs go
                // through, as they are all there is for a case without repetitions.
                if (run.run_type == Run::RT_Aggregate && ! median)
                    continue;

                auto& result = results[key->second];

                if (result.fromMedian && ! median)
                    continue;

                result.fromMedian = median;
                result.failed = run.error_occurred;
                result.error = run.error_message;
                // The adjusted time is in the run's own unit, and the multiplier is the number of
                // such units in a second: 250 ms / 1000 = 0.25 s.
                result.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);

                if (auto bytes = run.counters.find ("bytes"); bytes != run.counters.end())
                    result.bytes = bytes->second.value;
            }
        }

        std::map<Key, Result> results;
    };

    // Null for a result that is absent, failed or not above zero, so a caller that has checked the
    // pointer can divide by the time and take its logarithm.
    const Result* find (const std::map<Key, Result>& results, const std::string& group, const std::string& name, int size)
    {
        auto it = results.find ({ group, name, size });
        return it == results.end() || it->second.failed || it->second.seconds <= 0 ? nullptr : &it->second;
    }

    std::string milliseconds (double seconds)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.2f ms", seconds * 1000.0);
        return text;
    }

    /** ZUDAZEV_BENCH_SMALLEST_ONLY=1: every group runs at its smallest size only. */
    bool smallestSizesOnly()
    {
        const char* value = std::getenv ("ZUDAZEV_BENCH_SMALLEST_ONLY");
        return value != nullptr && *value != 0 && std::string (value) != "0";
    }

    // The power of the size that the time grows with. Going from 1,000 to 10,000 items, a time ten
    // times as long gives 1.0 and one a hundred times as long gives 2.0. Times and sizes must be
    // positive and the sizes must differ, or the logarithms give no usable number.
    double exponent (double t1, double t2, int n1, int n2)
    {
        return std::log (t2 / t1) / std::log ((double) n2 / (double) n1);
    }

    // Prints a block for each measured case: a line for each size with its ratio to the floors,
    // then the growth between neighbouring sizes. Floors have no block of their own; their times
    // stand in brackets beside the ratios.
    void printGroup (const std::string& group, const std::map<Key, Result>& results)
    {
        std::vector<const BenchReport::Case*> floors, measured;

        for (const auto& c : registry().cases)
            if (c.group == group)
                (c.floor ? floors : measured).push_back (&c);

        std::printf ("\n== %s\n", group.c_str());

        for (const auto* c : measured)
        {
            std::printf ("  %s\n", c->name.c_str());

            for (int size : c->sizes)
            {
                const auto* r = find (results, group, c->name, size);

                if (r == nullptr)
                {
                    // find() gives null for a failed case as well as for one that never ran, so
                    // the raw map is asked again to tell the two apart.
                    auto it = results.find ({ group, c->name, size });
                    std::printf ("    %6d: %s\n", size, it != results.end() && it->second.failed ? ("failed: " + it->second.error).c_str() : "not run");
                    continue;
                }

                std::printf ("    %6d: %10s", size, milliseconds (r->seconds).c_str());

                // Bytes are per iteration, as is the time: 50,000,000 bytes in 0.25 s print as
                // 200.0 MB/s.
                if (r->bytes > 0)
                    std::printf (" %8.1f MB/s", r->bytes / r->seconds / 1.0e6);

                // A floor without a usable result at this size is left out. A case of 30 ms over a
                // floor of 20 ms prints 1.50x.
                for (const auto* f : floors)
                    if (const auto* floor = find (results, group, f->name, size))
                        std::printf ("  %.2fx %s (%s)", r->seconds / floor->seconds, f->name.c_str(), milliseconds (floor->seconds).c_str());

                std::printf ("\n");
            }

            // Starts at the second size because each exponent needs a pair; a case with one size
            // prints none.
            for (size_t i = 1; i < c->sizes.size(); ++i)
            {
                const int n1 = c->sizes[i - 1], n2 = c->sizes[i];
                const auto* a = find (results, group, c->name, n1);
                const auto* b = find (results, group, c->name, n2);

                if (a == nullptr || b == nullptr)
                    continue;

                std::printf ("    growth exponent %d -> %d: %.2f", n1, n2, exponent (a->seconds, b->seconds, n1, n2));

                for (const auto* f : floors)
                {
                    const auto* fa = find (results, group, f->name, n1);
                    const auto* fb = find (results, group, f->name, n2);

                    if (fa != nullptr && fb != nullptr)
                        std::printf ("  (%s %.2f)", f->name.c_str(), exponent (fa->seconds, fb->seconds, n1, n2));
                }

                std::printf ("\n");
            }
        }

        for (const auto* f : floors)
        {
            for (int size : f->sizes)
                if (const auto* r = find (results, group, f->name, size); r != nullptr && r->bytes > 0)
                    std::printf ("  floor %s at %d: %.1f MB/s\n", f->name.c_str(), size, r->bytes / r->seconds / 1.0e6);
        }
    }

    // Judges the worst size, not the average. If a size held to the limit has no usable result for
    // the case or its floor, nothing is printed, so a filtered run gives no verdict on part of the
    // data.
    void printTarget (const Target& t, const std::map<Key, Result>& results)
    {
        const BenchReport::Case* measured = nullptr;

        for (const auto& c : registry().cases)
            if (c.group == t.group && c.name == t.measured)
                measured = &c;

        if (measured == nullptr)
            return;

        double worst = 0;
        bool complete = true;

        for (int size : measured->sizes)
        {
            if (size < t.fromSize)
                continue;

            const auto* r = find (results, t.group, t.measured, size);
            // An absolute target has no floor, so the measurement stands in for it and the
            // completeness test below works for both kinds.
            const auto* f = t.absolute ? r : find (results, t.group, t.floor, size);

            if (r == nullptr || f == nullptr)
                complete = false;
            else
                worst = std::max (worst, t.absolute ? r->seconds : r->seconds / f->seconds);
        }

        if (! complete)
            return;

        if (t.absolute)
        {
            std::printf ("  %s: %s <= %.2f s at every size: %s (longest %.3f s)\n", t.group.c_str(), t.measured.c_str(),
                         t.maxRatio, worst <= t.maxRatio ? "met" : "NOT MET", worst);
            return;
        }

        const auto sizes = t.fromSize > 0 ? "at every size from " + std::to_string (t.fromSize) : std::string ("at every size");
        std::printf ("  %s: %s <= %.2fx %s %s: %s (largest %.2fx)\n", t.group.c_str(), t.measured.c_str(),
                     t.maxRatio, t.floor.c_str(), sizes.c_str(), worst <= t.maxRatio ? "met" : "NOT MET", worst);

        // Growth is judged between the last two sizes of the list only: with 1000, 10000 and 20000
        // that is 10000 to 20000.
        if (t.maxExponent > 0 && measured->sizes.size() >= 2)
        {
            const int n1 = measured->sizes[measured->sizes.size() - 2], n2 = measured->sizes.back();
            const auto* a = find (results, t.group, t.measured, n1);
            const auto* b = find (results, t.group, t.measured, n2);
            const double e = exponent (a->seconds, b->seconds, n1, n2);
            double limit = t.maxExponent;

            if (t.exponentOverFloor)
            {
                const auto* fa = find (results, t.group, t.floor, n1);
                const auto* fb = find (results, t.group, t.floor, n2);
                // The allowance is added to the floor's own growth: a floor exponent of 1.05 with
                // an allowance of 0.10 gives a limit of 1.15.
                limit += exponent (fa->seconds, fb->seconds, n1, n2);
                std::printf ("  %s: growth exponent %d -> %d <= the floor's + %.2f = %.2f: %s (%.2f)\n", t.group.c_str(), n1, n2,
                             t.maxExponent, limit, e <= limit ? "met" : "NOT MET", e);
                return;
            }

            std::printf ("  %s: growth exponent %d -> %d <= %.2f: %s (%.2f)\n", t.group.c_str(), n1, n2, t.maxExponent,
                         e <= limit ? "met" : "NOT MET", e);
        }
    }

    // Prints the worst recorded value against the target. The comparison turns with
    // higherIsBetter, and a value equal to the target meets it.
    void printFigure (const BenchReport::Figure& f)
    {
        const auto number = [&] (double value)
        {
            char text[64];
            std::snprintf (text, sizeof (text), "%.*f%s", f.decimals, value, f.unit.c_str());
            return std::string (text);
        };

        const auto found = registry().recorded.find ({ f.group, f.name });

        // The smoke run measures a short form of some cases only.
        if (found == registry().recorded.end())
        {
            // Missing figures are mentioned in a full run only.
            if (! smallestSizesOnly())
                std::printf ("  %s: %s: not measured\n", f.group.c_str(), f.name.c_str());

            return;
        }

        const auto& r = found->second;
        const bool met = ! r.none && (f.higherIsBetter ? r.worst >= f.target : r.worst <= f.target);
        const auto worst = r.none ? std::string ("none") : number (r.worst);
        const auto of = r.count > 1 ? " (worst of " + std::to_string (r.count) + ")" : std::string();
        std::printf ("  %s: %s: %s%s %s %s: %s\n", f.group.c_str(), f.name.c_str(), worst.c_str(), of.c_str(), f.higherIsBetter ? ">=" : "<=",
                     number (f.target).c_str(), met ? "met" : "NOT MET");
    }
}

bool BenchReport::figure (Figure measured)
{
    BenchReportDetail::registry().figures.push_back (std::move (measured));
    return true;
}

// Keeps only the worst value and a count, so a case may record the same figure in every iteration.
// The lock lets several threads record at once.
void BenchReport::record (const std::string& group, const std::string& name, std::optional<double> value)
{
    auto& r = BenchReportDetail::registry();
    const std::lock_guard<std::mutex> lock (r.recordLock);
    // The figure is looked up for its direction only. A value whose figure isn't registered is
    // treated as lower-is-better, so the largest is kept.
    const auto f = std::find_if (r.figures.begin(), r.figures.end(), [&] (const Figure& x) { return x.group == group && x.name == name; });
    auto& recorded = r.recorded[{ group, name }];

    // The first number is taken as it is, since the initial 0 would otherwise pass for the worst
    // value of a higher-is-better figure. With that direction, 40 followed by 25 keeps 25; with
    // the other it keeps 40.
    if (! value.has_value())
        recorded.none = true;
    else if (recorded.count == 0 || (f != r.figures.end() && f->higherIsBetter ? *value < recorded.worst : *value > recorded.worst))
        recorded.worst = *value;

    ++recorded.count;
}

bool BenchReport::smokeRun()
{
    return BenchReportDetail::smallestSizesOnly();
}

bool BenchReport::add (Case benchmarkCase)
{
    BenchReportDetail::registry().cases.push_back (std::move (benchmarkCase));
    return true;
}

bool BenchReport::target (const std::string& group, const std::string& measured, const std::string& floor,
                          double maxRatio, double maxExponent, int fromSize)
{
    // The values follow the order of Target's fields; the two false ones are exponentOverFloor and
    // absolute, so a field added between them must be added here too.
    BenchReportDetail::registry().targets.push_back ({ group, measured, floor, maxRatio, maxExponent, false, false, fromSize });
    return true;
}

bool BenchReport::targetGrowthOverFloor (const std::string& group, const std::string& measured, const std::string& floor,
                                         double maxRatio, double extraExponent)
{
    // The last value is exponentOverFloor, which turns extraExponent from a limit into an
    // allowance over the floor's growth.
    BenchReportDetail::registry().targets.push_back ({ group, measured, floor, maxRatio, extraExponent, true });
    return true;
}

bool BenchReport::targetSeconds (const std::string& group, const std::string& measured, double maxSeconds)
{
    // An empty floor name and an exponent of 0 go with absolute, so maxSeconds lands in maxRatio
    // and is compared with the time itself.
    BenchReportDetail::registry().targets.push_back ({ group, measured, {}, maxSeconds, 0, false, true });
    return true;
}

void BenchReport::atEnd (std::function<void()> cleanup)
{
    BenchReportDetail::registry().cleanups.push_back (std::move (cleanup));
}

// Call it after the timing loop, when iterations() holds the finished count. Three iterations of
// 1,000 bytes give the library 3,000 bytes for its own rate, while the counter keeps 1,000 for the
// summary, which divides by the time of one iteration.
void BenchReport::setBytes (benchmark::State& state, size_t bytesPerIteration)
{
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytesPerIteration);
    state.counters["bytes"] = benchmark::Counter ((double) bytesPerIteration);
}

int BenchReport::runAll (int argc, char** argv)
{
    using namespace BenchReportDetail;

    // A case runs right after its floor of the same size, so that a change in the machine's
    // load between them shows as little as possible in their ratio.
    std::vector<std::string> groups;

    // Groups keep the order in which their first case was registered; the reports below follow it
    // too.
    for (const auto& c : registry().cases)
        if (std::find (groups.begin(), groups.end(), c.group) == groups.end())
            groups.push_back (c.group);

    for (const auto& group : groups)
    {
        // The set merges the sizes of the group's cases, drops duplicates and sorts them, so the
        // group runs from its smallest size up.
        std::set<int> sizes;

        for (const auto& c : registry().cases)
            if (c.group == group)
                sizes.insert (c.sizes.begin(), c.sizes.end());

        // The smoke run (each case once, sanitized) only shows that the cases do their work:
        // their smallest size does, without painting the largest canvases under the sanitizers.
        if (smallestSizesOnly() && ! sizes.empty())
            sizes = { *sizes.begin() };

        for (int size : sizes)
        {
            // Floors are registered first, and the cases measured against them follow at the same
            // size.
            for (bool floor : { true, false })
            {
                for (const auto& c : registry().cases)
                {
                    if (c.group != group || c.floor != floor || std::find (c.sizes.begin(), c.sizes.end(), size) == c.sizes.end())
                        continue;

                    const auto name = c.group + "/" + c.name + "/" + std::to_string (size);
                    registry().keysByName[name] = { c.group, c.name, size };
                    // The lambda holds its own copy of the body and the size, as it runs long
                    // after this loop. A case with fixed iterations is put on manual time below,
                    // so its body must set the time of each iteration itself.
                    auto* b = benchmark::RegisterBenchmark (name.c_str(), [body = c.body, size] (benchmark::State& state) { body (state, size); })
                                  ->Unit (benchmark::kMillisecond);

                    // The smoke run does the work once.
                    if (c.fixedIterations > 0)
                        b->UseManualTime()->Iterations (smallestSizesOnly() ? 1 : c.fixedIterations);
                    else
                        b->UseRealTime();

                    // Repetitions make the library report a median, which the reporter then
                    // prefers to the single runs.
                    if (c.repetitions > 0)
                        b->Repetitions (smallestSizesOnly() ? 1 : c.repetitions);
                }
            }
        }
    }

    // Plain text unless asked otherwise: the output mostly lands in logs.
    std::vector<char*> arguments (argv, argv + argc);
    // Has to outlive Initialize(), since the argument list holds a pointer into its characters. It
    // is added only when the caller gave no colour option, so the caller's choice stands.
    std::string plain = "--benchmark_color=false";

    if (std::none_of (arguments.begin(), arguments.end(), [] (const char* a) { return std::string (a).rfind ("--benchmark_color", 0) == 0; }))
        arguments.push_back (plain.data());

    // Initialize() takes out the options it knows and lowers the count; what is left over is
    // reported as an error.
    int count = (int) arguments.size();
    benchmark::Initialize (&count, arguments.data());

    if (benchmark::ReportUnrecognizedArguments (count, arguments.data()))
        return 1;

    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    // Nothing was stored, for instance because the filter matched no case, so there is no summary
    // to print.
    if (reporter.results.empty())
    {
        benchmark::Shutdown();
        return 0;
    }

    std::printf ("\nRatios to the floor measured in this run (median when repeated), and growth exponents\n");

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    std::printf ("(a sanitized build: the cases show that they do their work; their times and ratios are not measurements)\n");
#endif

    for (const auto& group : groups)
    {
        bool ran = false;

        // A filter can leave out whole groups, and these get no heading.
        for (const auto& [key, result] : reporter.results)
            ran = ran || key.group == group;

        if (ran)
            printGroup (group, reporter.results);
    }

    std::printf ("\nTargets (reported, never enforced)\n");

    for (const auto& t : registry().targets)
        printTarget (t, reporter.results);

    // The figures of the groups that ran, measured by their cases.
    for (const auto& f : registry().figures)
        if (std::any_of (reporter.results.begin(), reporter.results.end(), [&] (const auto& r) { return r.first.group == f.group; }))
            printFigure (f);

    // A case that could not do its work is a fault, unlike any time it takes.
    int failed = 0;

    for (const auto& [key, result] : reporter.results)
        if (result.failed)
            ++failed;

    if (failed > 0)
        std::printf ("\n%d case(s) could not do their work (see above)\n", failed);

    std::fflush (stdout);

    // Runs in order of registration once the results are printed, while main() still has the
    // framework and the libraries up.
    for (auto& cleanup : registry().cleanups)
        cleanup();

    benchmark::Shutdown();
    return failed > 0 ? 1 : 0;
}
