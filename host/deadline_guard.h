// pcrun's time-out, kept even when the program holds the machine's lock and never lets go
// (pcrun's loop would then wait for the lock for ever): shortly after the deadline a thread
// of its own ends the program's process group, which frees the lock, as it is robust.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host {

class DeadlineGuard {
public:
    // Ends process group `group` half a second after `timeout` seconds (none when <= 0)
    // unless the guard has stood down by then.
    DeadlineGuard(pid_t group, double timeout);
    ~DeadlineGuard();
    DeadlineGuard(const DeadlineGuard&) = delete;
    DeadlineGuard& operator=(const DeadlineGuard&) = delete;

    // The run is over: the guard will not fire any more.
    void stand_down();
    // The guard ended the group.
    bool fired() const { return fired_; }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace host
