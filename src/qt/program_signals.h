// SIGTERM and SIGINT (the end of the desktop session, a kill, Ctrl+C) end
// the console's run like the tray's "終了(&Q)": the handler only writes a
// byte into a socket pair, whose reading end wakes the event loop, which
// then runs the tray's exit. While one lives, the two signals are caught;
// its end gives them their default action back.
#pragma once

#include <memory>

class QSocketNotifier;

namespace zol {

class App;

class ProgramSignals {
 public:
  explicit ProgramSignals(App& app);
  ~ProgramSignals();
  ProgramSignals(const ProgramSignals&) = delete;
  ProgramSignals& operator=(const ProgramSignals&) = delete;

 private:
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zol
