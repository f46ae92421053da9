/*
 * Turns SIGTERM and SIGINT into a call of Form1's Exit1Click on the event loop: the handler only
 * writes a byte into one end of a socket pair, and a QSocketNotifier on the other end wakes the
 * loop, drains up to 16 bytes and calls it.
 */
#include "qt/program_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "console/app.h"
#include "console/splash_window.h"

namespace zol {

namespace {

int g_signal_fd = -1;

void OnSignal(int) {
  const char c = 1;
  if (g_signal_fd >= 0) (void)!write(g_signal_fd, &c, 1);
}

}  // namespace

ProgramSignals::ProgramSignals(App& app) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) {
    fds_[0] = fds_[1] = -1;
    return;
  }
  g_signal_fd = fds_[0];
  notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [&app, fd = fds_[1]] {
    char buf[16];
    (void)!read(fd, buf, sizeof buf);
    app.Form1().Exit1Click();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

ProgramSignals::~ProgramSignals() {
  // A failed socketpair left both ends at -1 and installed no handler, so nothing is undone.
  if (fds_[0] < 0) return;
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  g_signal_fd = -1;
  notifier_.reset();
  close(fds_[0]);
  close(fds_[1]);
}

}  // namespace zol
