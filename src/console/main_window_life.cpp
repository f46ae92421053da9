// The main window's life: creation, the deferred start-up, the clock,
// minimising into the tray, the settings button, closing and destruction.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>

#include "common/files.h"
#include "common/text.h"
#include "console/app.h"
#include "console/main_window.h"
#include "console/password_dialog.h"
#include "console/splash_window.h"
#include "monitor/debug_window.h"
#include "monitor/device_row.h"
#include "settings/settings_dialog.h"

namespace zol {

// Returns the timer host held by the app.
TimerHost* AppTimers(App& app) { return app.timers(); }

// Wires the timers and window-state events to this window's handlers. It also fills the no-data
// notice that Timer3Timer may later extend and show.
void MainWindow::LifeCycleSetUp() {
  Timer3.OnTimer = [this] { Timer3Timer(); };
  Timer5.OnTimer = [this] { Timer5Timer(); };
  TimePanel.SetHint("現在時刻");
  FormWSEvent1 = std::make_unique<FormWSEvent>(this);
  FormWSEvent1->OnMinimized = [this](FormWSEvent*, WindowState prev) { FormWSEvent1Minimized(prev); };
  FormWSEvent1->OnMaximized = [this](FormWSEvent*, WindowState prev) { FormWSEvent1Maximized(prev); };
  FormWSEvent1->OnRestored = [this](FormWSEvent*, WindowState prev) { FormWSEvent1Restored(prev); };
  Memo3.Assign({"監視登録データがありません。", "",
                "監視を行う機器の「状態通知機能」を有効にして監視開始ボタンを押してください。",
                "監視データを受信した場合、「G000 未登録グループ」に登録候補として入ります。", "", ""});
}

// Resets the counters and the edit lock, then loads settings through IniLoad before the log view
// and the first log entry. MailCountDate starts as today, so Timer5Timer resets MailCount only at
// the next date change.
void MainWindow::FormCreate() {
  group_tab.GrpOkCount = 0;
  group_tab.GrpNgCount = 0;
  EditUnlocked = false;
  group_tab.CommandMode();
  app.detail_grid().StringGridSelectClear();
  PageControl2.SetActivePageIndex(0);
  Timer5.SetEnabled(true);
  ClientWidth = 800;
  ClientHeight = 640;
  PageControl1.SetActivePageIndex(0);
  AppTitle = "ZOL YAB V4";
  SetCaption(AppTitle);
  IniLoad();
  system_log.SysLogViewLoad();
  icons.KeyList.clear();
  // The tree timers start stopped, with intervals of 1500 and 50.
  tree_ops.Timer1.SetEnabled(false);
  tree_ops.Timer1.SetInterval(1500);
  tree_ops.Timer2.SetEnabled(false);
  tree_ops.Timer2.SetInterval(50);
  tree.TreeViewSetUp();
  system_log.SysLoging(1, "アプリの起動");
  MailCountDate = DateText(app.clock().Now());
  alerts.MailCount = 0;
  group_tab.grpListRef();
}

void MainWindow::PageControl1Change() { group_tab.cancelbtn(); }

// Deferred start-up that runs once; the timer stops itself first. Settings data loads before the
// tree is rebuilt, the local IP is looked up, and monitoring starts only when AutoStart is set.
void MainWindow::Timer3Timer() {
  Timer3.SetEnabled(false);
  app.Form4().SettingDataLoad();
  tree.ReStetingData();
  pcipcheck();
  if (AutoStart) monitoring.YabStart();
  if (WindowMode == 1) SetWindowState(WindowState::Minimized);
  else if (WindowMode == 2) SetWindowState(WindowState::Maximized);
  tree.TreeNodeRef();
  icons.IconDataCheck();
  bool registered = false;
  const Grid& table = app.Form4().StringGrid1;
  // A device counts as registered when any of rows 1 to 999 has a MAC address; the scan stops at
  // the first one found.
  for (int r = 1; r <= 999 && !registered; ++r) registered = !DeviceRow(table, r).MacAddress().empty();
  Memo3.Add("");
  Memo3.Add("・ローカル通知先センターIP       " + LocalIp);
  Memo3.Add("・ローカル通知先センターポート   " + std::to_string(UdpPort));
  // The notice, with the center IP and port appended, is shown as one CRLF-joined text, and only
  // when no device is registered.
  if (!registered) {
    std::string text;
    for (size_t i = 0; i < Memo3.Count(); ++i) text += (i ? "\r\n" : "") + Memo3[i];
    app.boxes().Show(text, BoxKind::Info, BoxButtons::Ok);
  }
}

// Resolves this host's name and takes its first IPv4 address. If the lookup fails, LocalIp keeps
// its value; if the host name cannot be read, the label is not updated either.
void MainWindow::pcipcheck() {
  // The buffer is 129 zeroed bytes while gethostname may fill only 128, which keeps the name
  // terminated.
  char name[129] = {};
  if (gethostname(name, 128) != 0) return;
  const hostent* host = gethostbyname(name);
  if (host && host->h_addrtype == AF_INET && host->h_addr_list && host->h_addr_list[0]) {
    in_addr addr;
    std::copy(host->h_addr_list[0], host->h_addr_list[0] + sizeof addr, reinterpret_cast<char*>(&addr));
    LocalIp = inet_ntoa(addr);
  }
  app.Form8().Label2.SetCaption(LocalIp);
}

// Runs on each clock tick. It closes idle logs, updates the time, toggles Label5 while a UDP port
// is bound, and resets MailCount when the date changes.
void MainWindow::Timer5Timer() {
  system_log.CloseIdleLogs();
  const DateTime now = app.clock().Now();
  TimePanel.SetCaption(DateText(now) + " " + TimeText(now));
  if (app.udp().LocalPort() != 0) monitoring.Label5.SetVisible(!monitoring.Label5.Visible());
  const std::string today = DateText(now);
  if (today != MailCountDate) {
    alerts.MailCount = 0;
    MailCountDate = today;
  }
}

// Minimizing hides the window.
void MainWindow::FormWSEvent1Minimized(WindowState) { Hide(); }

// Maximizing and restoring both record the new state in Form1's SavedWindowState.
void MainWindow::FormWSEvent1Maximized(WindowState) { app.Form1().SavedWindowState = State(); }

void MainWindow::FormWSEvent1Restored(WindowState) { app.Form1().SavedWindowState = State(); }

// Needs editing unlocked. It disables the monitoring buttons before the settings dialog opens.
void MainWindow::ToolButton7Click() {
  if (!EditAllowed(app)) return;
  monitoring.ButtonPushMode();
  monitoring.ToolButton7.SetEnabled(false);
  monitoring.ToolButton1.SetEnabled(false);
  receive.Panel21.SetVisible(false);
  app.Form8().EditShow();
}

bool MainWindow::FormClose() {
  // A write that failed keeps the window open; a settings file held since
  // the start cannot be written in this run, so after its box the close
  // goes on.
  if (!IniSave() && !IniFileHeld) return false;
  // Any answer other than Yes keeps the window open.
  if (app.boxes().Show("終了してよろしいですか？", BoxKind::Confirm, BoxButtons::YesNo) != BoxResult::Yes) return false;
  monitoring.Timer4.SetEnabled(false);
  // Setting the local port to 0 stops UDP reception before the window hides and Form1 closes.
  app.udp().SetLocalPort(0);
  Hide();
  app.Form1().Close();
  return true;
}

void MainWindow::FormDestroy() {
  // The Destroyed flag turns a second call into a no-op, so the exit is logged and the logs
  // finished only once.
  if (Destroyed) return;
  Destroyed = true;
  system_log.SysLoging(2, "アプリの終了");
  system_log.FinishLogs();
  tree_ops.Timer1.SetEnabled(false);
  tree_ops.Timer2.SetEnabled(false);
  Timer3.SetEnabled(false);
  monitoring.Timer4.SetEnabled(false);
  Timer5.SetEnabled(false);
  icons.KeyList.clear();
}

}  // namespace zol
