#pragma once

// A write's temporary file, and the signals that must remove it or wait while files are put in place.

#include <signal.h>

#include <cstddef>
#include <string>

#include "files/internal/posix_io.h"

namespace tarvin::file_internals {

inline constexpr std::size_t temporarySlots = 1024;

// A temporary file the signal handler removes while it is registered.
class Registration {
public:
    Registration() = default;
    explicit Registration(const std::string& name);
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { release(); }
    void release();

private:
    std::size_t slot_ = temporarySlots;
};

// Holds SIGINT, SIGTERM and SIGHUP back while files are put in place, so that a batch is placed whole.
class InterruptionsHeld {
public:
    InterruptionsHeld();
    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;
    ~InterruptionsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_{};
};

// A new temporary file beside target: ".NAME.tarvin-XXXXXX" (".NAME.tarvin-copy-XXXXXX" for a copy),
// or ".tarvin-XXXXXX" when the name is too long for that. Locked, so a later run sees it is alive.
FileHandle makeTemporary(const std::string& target, const std::string& fileName, std::string& temporary,
                         bool copy = false);

}  // namespace tarvin::file_internals
