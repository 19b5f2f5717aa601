#pragma once

// The built tarvin-cli run as a process of its own, its arguments passed as the bytes they are, its
// output caught in files, and never waited for without a bound.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace tarvin {

struct CliResult {
    int status = -1;      // the exit status; -1 when it ended by a signal or had to be killed
    int signal = 0;       // the signal that ended it
    bool killed = false;  // still running at the bound: it hung
    std::string out;
    std::string err;
};

class CliProcess {
public:
    // Starts the tool (or a copy of it at program) in folder; beforeExec runs in the child (dropping
    // privileges, limits, the environment).
    CliProcess(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
               const std::function<void()>& beforeExec = {}, const std::string& program = TARVIN_CLI)
    {
        std::vector<std::string> all{program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const std::string out = output_.path("stdout");
        const std::string err = output_.path("stderr");
        pid_ = ::fork();
        if (pid_ != 0)
            return;
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(126);
        if (beforeExec)
            beforeExec();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    ~CliProcess()
    {
        if (!finished_ && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }

    // Whether it is still running, after waiting at most for.
    bool running(std::chrono::milliseconds wait = std::chrono::milliseconds(0))
    {
        const auto end = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (reap(WNOHANG))
                return false;
            if (std::chrono::steady_clock::now() >= end)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Its end, killed when it runs past bound.
    CliResult finish(std::chrono::seconds bound = std::chrono::seconds(30))
    {
        if (running(bound)) {
            ::kill(pid_, SIGKILL);
            reap(0);
            result_.killed = true;
        }
        const auto text = [](const std::string& name) {
            const std::vector<std::uint8_t> bytes = support::readFile(name);
            return std::string(bytes.begin(), bytes.end());
        };
        result_.out = text(output_.path("stdout"));
        result_.err = text(output_.path("stderr"));
        return result_;
    }

private:
    bool reap(int options)
    {
        if (finished_)
            return true;
        int status = 0;
        if (::waitpid(pid_, &status, options) != pid_)
            return false;
        finished_ = true;
        if (WIFEXITED(status))
            result_.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            result_.signal = WTERMSIG(status);
        return true;
    }

    support::TempFolder output_;
    pid_t pid_ = -1;
    bool finished_ = false;
    CliResult result_;
};

inline CliResult runCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                        const std::function<void()>& beforeExec = {})
{
    CliProcess process(arguments, folder, beforeExec);
    return process.finish();
}

// For beforeExec: the unprivileged user, when started as root.
inline void dropToNobody()
{
    if (support::isRoot() && !support::becomeNobody())
        ::_exit(125);
}

}  // namespace tarvin
