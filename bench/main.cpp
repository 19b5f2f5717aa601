// Runs the suite and then judges it: every case's median against the floor measured in the same run.
// Exits 1 when a target does not hold, so that bench/run can fail.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cases.h"

namespace {

using tarvin::bench::floor16Name;
using tarvin::bench::floor64Name;

struct Target {
    const char* prefix;
    const char* floor;
    double timesFloor;
};
// Cases outside these groups are reported without a target. An 8-bit or palette picture is 16 KiB,
// a 32-bit one (16-bit frames) 64 KiB; coding reads a 64 KiB picture.
constexpr Target targets[] = {
    {"show/8bit/", floor16Name, 8.0},
    {"show/palette/", floor16Name, 8.0},
    {"show/16bit/", floor64Name, 8.0},
    {"code/", floor64Name, 15.0},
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

    // In the order they run: floor samples before, between and after the groups.
    using namespace tarvin::bench;
    registerFloorSample(1);
    registerTrapCase();
    registerShowCases();
    registerFloorSample(2);
    registerCodeCases();
    registerFloorSample(3);
    registerFileCases();
#if TARVIN_BENCH_BMP
    registerBmpCases();
#endif
    registerFloorSample(4);

    JudgingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Each floor: the median of its samples' medians.
    std::map<std::string, double> floors;
    std::map<std::string, int> samples;
    for (const char* floorName : {floor16Name, floor64Name}) {
        std::vector<double> values;
        const std::string prefix = std::string(floorName) + "/sample";
        for (const std::string& name : reporter.order())
            if (name.rfind(prefix, 0) == 0)
                values.push_back(reporter.median(name));
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        floors[floorName] = n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
        samples[floorName] = static_cast<int>(n);
    }

    bool allHold = true;
    int judged = 0;
    std::string table = "| case | median | floor | x floor | target | holds |\n|---|---:|---|---:|---:|---|\n";
    // Through std::cout, where the library's own report went before.
    char line[200];
    std::snprintf(line, sizeof line, "\n%-44s %12s %-20s %9s %9s  %s\n", "case (median of the repetitions)", "time",
                  "floor", "x floor", "target", "holds");
    std::cout << line;
    for (const std::string& name : reporter.order()) {
        const double t = reporter.median(name);
        const Target* target = targetOf(name);
        char ratio[32] = "-";
        char limit[32] = "-";
        const char* verdict = "";
        std::string floorShown = "-";  // the floor's name without its group, and its time
        if (target != nullptr && floors[target->floor] > 0) {
            const double floor = floors[target->floor];
            floorShown = std::string(target->floor).substr(std::string("floor/").size()) + " " + formatTime(floor);
            std::snprintf(ratio, sizeof ratio, "%.2f", t / floor);
            std::snprintf(limit, sizeof limit, "<= %.0f", target->timesFloor);
            const bool holds = t <= target->timesFloor * floor;
            verdict = holds ? "yes" : "NO";
            allHold = allHold && holds;
            ++judged;
        } else if (target != nullptr) {
            verdict = "no floor";
            allHold = false;
        }
        std::snprintf(line, sizeof line, "%-44s %12s %-20s %9s %9s  %s\n", name.c_str(), formatTime(t).c_str(),
                      floorShown.c_str(), ratio, limit, verdict);
        std::cout << line;
        table += "| " + name + " | " + formatTime(t) + " | " + floorShown + " | " + ratio + " | " + limit + " | "
                 + verdict + " |\n";
    }
    std::cout << "\n";
    for (const auto& [floorName, value] : floors) {
        std::cout << floorName << ": " << formatTime(value) << ", the median of " << samples[floorName]
                  << " samples spread through the run\n";
        table += "\n" + floorName + ": " + formatTime(value) + ", median of " + std::to_string(samples[floorName])
                 + " samples\n";
    }
    std::cout << judged << " targets judged: " << (allHold ? "all hold" : "SOME DO NOT HOLD") << "\n";
    if (!markdownFile.empty()) {
        std::ofstream out(markdownFile);
        out << table;
    }
    return allHold ? 0 : 1;
}
