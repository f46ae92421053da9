#include "qt/program.h"

#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "common/files.h"
#include "common/posix_clock.h"
#include "console/app.h"
#include "console/main_window.h"
#include "console/splash_window.h"
#include "qt/adapters.h"
#include "qt/telnet_client.h"
#include "qt/mirror.h"
#include "qt/pictures.h"
#include "qt/program_signals.h"
#include "qt/shell.h"
#include "qt/single_instance.h"
#include "qt/console_ui.h"
#include "qt/sjis.h"

namespace zol {

ProgramServices::ProgramServices(const std::string& program_path) {
  services.clock = &clock;
  services.pump = &pump;
  services.timers = &timers;
  services.boxes = &boxes;
  services.sound = &sound;
  services.udp = &udp;
  services.telnet = &telnet;
  services.open_dialog = &open_dialog;
  services.shell = &shell;
  services.smtp = &smtp;
  services.program_path = program_path;
}

int GuardFailed(const SingleInstance& guard, MessageBoxes& boxes) {
  const QString reason = guard.Path() + QStringLiteral(": ") + guard.Failure();
  std::fprintf(stderr, "zolyab4: %s\n", reason.toLocal8Bit().constData());
  std::fflush(stderr);
  boxes.Show(ToSjis(reason), BoxKind::Error, BoxButtons::Ok);
  return 1;
}

int RunConsole(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // A file size limit makes a write fail instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  // Room for the log files the console keeps open (one per outlet of every
  // device written to in the last seconds): the soft limit of open files is
  // raised towards the hard one, to at most 16384.
  struct rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 16384 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max < 16384 ? files.rlim_max : 16384;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  SingleInstance guard(QStringLiteral("zolyab3"));
  if (!guard.Acquire()) {
    if (guard.Failure().isEmpty()) return 0;  // another instance runs: end silently
    QtMessageBoxes boxes;
    return GuardFailed(guard, boxes);
  }
  UseJapaneseFont();
  UseJapaneseQtTexts();
  QApplication::setWindowIcon(ProgramIcon());

  ProgramServices real(ProgramPath());
  QtPump& pump = real.pump;
  QtTelnetClient& telnet = real.telnet;

  int rc = 0;
  {
    App app(real.services);
    // exit, not quit: quit would first close every window, which asks the
    // main window's close question.
    app.OnTerminate = [&pump, &telnet] {
      pump.SetEnding();
      telnet.SetEnding();
      QCoreApplication::exit(0);
    };

    // SIGTERM and SIGINT end the run like the tray's "終了(&Q)".
    auto exit_signals = std::make_unique<ProgramSignals>(app);

    ConsoleUi ui(app);
    app.Start();
    ui.mirror().Poll();
    if (!app.Terminated()) rc = QApplication::exec();
    (void)rc;
    app.End();
    ui.mirror().Poll();
    exit_signals.reset();
  }
  guard.Release();
  return 0;
}

}  // namespace zol
