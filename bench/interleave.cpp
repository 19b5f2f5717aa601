// Times commands interleaved, A B C A B C ..., so that a change of load during the run falls on all of
// them alike, and prints for each its minimum and median wall time, its median CPU time (user and
// system) and its median peak resident memory, from the kernel's own accounting of the child.
//
//   interleave [--runs N] [--warmup N] [--prepare 'SHELL COMMAND'] [--csv FILE] COMMAND...
//
// Each COMMAND is one argument, split at spaces into the program and its arguments and started
// without a shell (a shell's start-up would be part of every figure). --prepare runs through /bin/sh
// before every run of every command, untimed. The CSV has one line per command, in the order given:
// command,min_s,median_s,cpu_median_s,maxrss_median_kb. Exits 1 when a command fails.

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double wall;
    double cpu;
    long maxrssKb;
};

struct Command {
    std::string text;
    std::vector<std::string> argv;
    std::vector<Sample> samples;
};

std::vector<std::string> split(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

double seconds(const timespec& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Runs argv with its output thrown away; false when it could not start or did not exit with 0.
bool runOnce(const std::vector<std::string>& argv, Sample* sample)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return false;
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (sample != nullptr)
        *sample = {seconds(end) - seconds(start), seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int usage()
{
    std::fprintf(stderr, "usage: interleave [--runs N] [--warmup N] [--prepare 'CMD'] [--csv FILE] COMMAND...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 30;
    int warmup = 3;
    std::string prepare;
    std::string csv;
    std::vector<Command> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue)
            runs = std::atoi(argv[++i]);
        else if (arg == "--warmup" && hasValue)
            warmup = std::atoi(argv[++i]);
        else if (arg == "--prepare" && hasValue)
            prepare = argv[++i];
        else if (arg == "--csv" && hasValue)
            csv = argv[++i];
        else if (arg.rfind("--", 0) == 0)
            return usage();
        else if (!split(arg).empty())
            commands.push_back({arg, split(arg), {}});
    }
    if (commands.empty() || runs < 1 || warmup < 0)
        return usage();

    auto runPrepare = [&] {
        if (!prepare.empty() && std::system(prepare.c_str()) != 0) {
            std::fprintf(stderr, "interleave: the prepare command failed: %s\n", prepare.c_str());
            std::exit(1);
        }
    };
    for (int round = -warmup; round < runs; ++round) {
        for (Command& command : commands) {
            runPrepare();
            Sample sample{};
            if (!runOnce(command.argv, &sample)) {
                std::fprintf(stderr, "interleave: failed: %s\n", command.text.c_str());
                return 1;
            }
            if (round >= 0)
                command.samples.push_back(sample);
        }
    }

    FILE* out = csv.empty() ? nullptr : std::fopen(csv.c_str(), "w");
    if (!csv.empty() && out == nullptr) {
        std::fprintf(stderr, "interleave: cannot write %s\n", csv.c_str());
        return 1;
    }
    if (out != nullptr)
        std::fprintf(out, "command,min_s,median_s,cpu_median_s,maxrss_median_kb\n");
    for (const Command& command : commands) {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<long> rss;
        for (const Sample& s : command.samples) {
            wall.push_back(s.wall);
            cpu.push_back(s.cpu);
            rss.push_back(s.maxrssKb);
        }
        const double least = *std::min_element(wall.begin(), wall.end());
        // Long commands (a list of pictures) are cut short on the terminal; the CSV has them whole.
        const std::string shown = command.text.size() > 110 ? command.text.substr(0, 107) + "..." : command.text;
        std::printf("  %8.2f ms min %8.2f ms median %8.2f ms CPU %7ld kB  %s\n", least * 1e3, median(wall) * 1e3,
                    median(cpu) * 1e3, median(rss), shown.c_str());
        if (out != nullptr)
            std::fprintf(out, "\"%s\",%.6f,%.6f,%.6f,%ld\n", command.text.c_str(), least, median(wall), median(cpu),
                         median(rss));
    }
    if (out != nullptr)
        std::fclose(out);
    return 0;
}
