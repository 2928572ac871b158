// A hold on the create run, which draws on a thread of its own: while a
// question about the run waits for its answer, the run waits too, at its
// next bank or before it puts the banks in place.
#pragma once

#include <condition_variable>
#include <mutex>

class RunHold {
public:
    // Holds the run (on), or lets it go on.
    void Hold(bool on) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            hold_ = on;
        }
        changed_.notify_all();
    }
    // On the run's thread: returns once the run is not held.
    void WaitWhileHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_ = hold_;
        changed_.wait(lock, [this] { return !hold_; });
        waiting_ = false;
    }
    // The run is waiting at the hold.
    bool Waiting() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return waiting_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool hold_ = false, waiting_ = false;
};
