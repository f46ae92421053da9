// A log folder that stops answering, on demand: the log writer's gate
// (LogWriter::SetGate) holds its thread while closed, as a write into a
// frozen folder does, and lets it go on when opened.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace zol {

class StallGate {
 public:
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = false;
    }
    changed_.notify_all();
  }
  // The writer thread's side. A gate left closed for a minute opens by
  // itself (Expired), so a caller that waits for the writer fails its test
  // instead of hanging it.
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++held_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, std::chrono::seconds(60), [this] { return !closed_; })) {
      expired_ = true;
      closed_ = false;
    }
    --held_;
  }
  bool Expired() {
    std::lock_guard<std::mutex> lock(mutex_);
    return expired_;
  }
  std::function<void()> AsGate() {
    return [this] { Pass(); };
  }
  // Waits (at most 10 s) until the writer sits in the gate.
  bool WaitHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return held_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
  bool expired_ = false;
  int held_ = 0;
};

}  // namespace zol
