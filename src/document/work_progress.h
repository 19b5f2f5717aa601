#pragma once

// How far a long piece of work has come, and whether it is still wanted: shared by the threads that do
// the work and the one that watches it. The work counts its steps and stops at the next one once it is
// cancelled, by throwing WorkCancelled; it is written so that this leaves nothing behind.

#include <atomic>
#include <cstddef>
#include <exception>

namespace tarvin {

class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The work was cancelled."; }
};

class WorkProgress {
public:
    // The steps still to come; work that learns of more as it goes adds them then.
    void addSteps(std::size_t count) { total_ += count; }
    // Throws WorkCancelled once cancel() was called.
    void check() const
    {
        if (cancelled_)
            throw WorkCancelled();
    }
    // One step done, then check().
    void step()
    {
        ++done_;
        check();
    }
    void cancel() { cancelled_ = true; }

    bool cancelled() const { return cancelled_; }
    std::size_t done() const { return done_; }
    std::size_t total() const { return total_; }

private:
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
    std::atomic<bool> cancelled_{false};
};

// For the work that may run with nobody watching.
inline void checkProgress(const WorkProgress* progress)
{
    if (progress != nullptr)
        progress->check();
}
inline void stepProgress(WorkProgress* progress)
{
    if (progress != nullptr)
        progress->step();
}

}  // namespace tarvin
