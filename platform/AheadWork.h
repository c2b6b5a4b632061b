// Work started ahead of its first use, on a thread of its own, and waited
// for at that use (or when the holder goes, at exit). Started once: a second
// Start does nothing, also after the wait. Without a thread to be had, the
// work is not done, and its user does it itself. Used from one thread only.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

class AheadWork {
 public:
  AheadWork() = default;
  AheadWork(const AheadWork&) = delete;
  AheadWork& operator=(const AheadWork&) = delete;
  ~AheadWork() { Wait(); }

  // `work` must not throw.
  template <class Work>
  void Start(Work&& work) {
    if (started_) return;
    started_ = true;
    try {
      thread_ = std::thread(std::forward<Work>(work));
    } catch (const std::system_error&) {
      // No thread: the work's user finds it not done.
    }
  }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  bool started_ = false;
  std::thread thread_;
};
