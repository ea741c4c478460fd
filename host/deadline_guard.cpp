/*
 * Waits on a thread of its own until stand_down sets done_ or the deadline passes, and in the
 * second case kills the process group.
 */
#include "host/deadline_guard.h"

#include <signal.h>

#include <chrono>

namespace host {

DeadlineGuard::DeadlineGuard(pid_t group, double timeout) {
    if (timeout <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeout + 0.5));
    thread_ = std::thread([this, group, deadline] {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate reads done_ under the mutex, so a stand_down before the wait begins is not
        // missed.
        if (!done_cv_.wait_until(lock, deadline, [this] { return done_; })) {
            fired_ = true;
            kill(-group, SIGKILL);
        }
    });
}

DeadlineGuard::~DeadlineGuard() { stand_down(); }

void DeadlineGuard::stand_down() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    done_cv_.notify_all();
    // Not joinable without a time-out or on a second call, as from the destructor.
    if (thread_.joinable()) thread_.join();
}

}  // namespace host
