// Runs the suite and then judges it: every case's median against the floor measured in the same run.
// Exits 1 when a target does not hold, so that bench/run can fail.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* floorCase = "floor/memcpy_64KiB";

struct Target {
    const char* prefix;
    double timesFloor;
};
// Cases outside these groups are reported without a target.
constexpr Target targets[] = {
    {"show/", 4.0},
    {"code/", 15.0},
};

const Target* targetOf(const std::string& name)
{
    for (const Target& target : targets)
        if (name.rfind(target.prefix, 0) == 0)
            return &target;
    return nullptr;
}

// The console output as usual, and each case's median (or its only run, without repetitions) kept.
class JudgingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // CPU time, which other processes on a busy machine disturb less, except for the cases that
            // wait on the disk and ask for wall time.
            const bool wall = !run.run_name.time_type.empty();
            const double seconds = (wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime())
                                   / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.function_name;
            if (!seen_.count(name)) {
                seen_.insert(name);
                order_.push_back(name);
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = seconds;
            else if (run.run_type == Run::RT_Iteration)
                singles_[name] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double median(const std::string& name) const
    {
        if (const auto m = medians_.find(name); m != medians_.end())
            return m->second;
        if (const auto s = singles_.find(name); s != singles_.end())
            return s->second;
        return 0;
    }
    const std::vector<std::string>& order() const { return order_; }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> singles_;
    std::vector<std::string> order_;
    std::set<std::string> seen_;
};

std::string formatTime(double seconds)
{
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    // Our own option, taken out before the library sees the rest: a Markdown copy of the verdict table.
    std::string markdownFile;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--markdown=", 11) == 0)
            markdownFile = argv[i] + 11;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    JudgingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double floor = reporter.median(floorCase);
    bool allHold = true;
    int judged = 0;
    std::string table = "| case | median | x floor | target | holds |\n|---|---:|---:|---:|---|\n";
    // Through std::cout, where the library's own report went before.
    char line[160];
    std::snprintf(line, sizeof line, "\n%-44s %12s %9s %9s  %s\n", "case (median of the repetitions)", "time",
                  "x floor", "target", "holds");
    std::cout << line;
    for (const std::string& name : reporter.order()) {
        const double t = reporter.median(name);
        const Target* target = targetOf(name);
        char ratio[32] = "-";
        char limit[32] = "-";
        const char* verdict = "";
        if (floor > 0) {
            std::snprintf(ratio, sizeof ratio, "%.2f", t / floor);
            if (target != nullptr) {
                std::snprintf(limit, sizeof limit, "<= %.0f", target->timesFloor);
                const bool holds = t <= target->timesFloor * floor;
                verdict = holds ? "yes" : "NO";
                allHold = allHold && holds;
                ++judged;
            }
        }
        std::snprintf(line, sizeof line, "%-44s %12s %9s %9s  %s\n", name.c_str(), formatTime(t).c_str(), ratio, limit,
                      verdict);
        std::cout << line;
        table += "| " + name + " | " + formatTime(t) + " | " + ratio + " | " + limit + " | " + verdict + " |\n";
    }
    if (floor <= 0) {
        std::cout << "\nThe floor (" << floorCase << ") was not run: no target judged.\n";
    } else {
        std::cout << "\n"
                  << judged << " targets judged against the floor " << formatTime(floor) << ": "
                  << (allHold ? "all hold" : "SOME DO NOT HOLD") << "\n";
    }
    if (!markdownFile.empty()) {
        std::ofstream out(markdownFile);
        out << table;
    }
    return allHold ? 0 : 1;
}
