#pragma once

// Checks run in a child process: as the unprivileged user, or with limits the test process must not keep.

#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvin::support {

// The unprivileged user the tests drop to when started as root: folder and file rights stop it.
inline constexpr uid_t nobody = 65534;

inline bool isRoot()
{
    return ::geteuid() == 0;
}

// Becomes nobody for good, groups included; false when the system refuses. For a child process only.
inline bool becomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

// The exit status of a child that could not drop to the unprivileged user.
inline constexpr int cannotDropPrivileges = 77;

// Runs check in a child (dropped to the unprivileged user first when unprivileged and started as root)
// and gives its exit status, -1 when it did not exit.
inline int runInChild(const std::function<int()>& check, bool unprivileged = false)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (unprivileged && isRoot() && !becomeNobody())
            ::_exit(cannotDropPrivileges);
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

inline int runUnprivileged(const std::function<int()>& check)
{
    return runInChild(check, true);
}

}  // namespace tarvin::support
