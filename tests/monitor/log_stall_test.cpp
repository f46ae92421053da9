// A log folder that stops answering while a full table reports: 999
// devices x 8 logged outlets, capture on, the datagrams through the
// receiver's handler on the simulated clock, while the log writer is held
// up as by a frozen folder. Reception goes on, nothing waits for the
// folder, and once it answers every line is in its file, in order.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "console/app.h"
#include "console/device_tree.h"
#include "console/main_window.h"
#include "monitor/debug_window.h"
#include "monitor/device_table.h"
#include "monitor/icon_view.h"
#include "monitor/system_log.h"
#include "telnet/group_tab.h"
#include "support/app_fixture.h"
#include "support/datagram_hex.h"
#include "support/full_table.h"
#include "support/stall_gate.h"

namespace zol {
namespace {

uint64_t NowUs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// Room for the 8,000 log files, as the program makes it.
class OpenFileRoom {
 public:
  OpenFileRoom() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    struct rlimit more = saved_;
    more.rlim_cur = std::min<rlim_t>(saved_.rlim_max, 16384);
    setrlimit(RLIMIT_NOFILE, &more);
  }
  ~OpenFileRoom() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  struct rlimit saved_;
};

TEST(LogStallTest, AFullTableLosesNothingWhileTheLogFolderStallsThirtySeconds) {
  constexpr int kDevices = 999;
  constexpr int kStallSeconds = 30;
  OpenFileRoom room;
  StallGate gate;  // outlives the writer
  AppFixture f;
  MainWindow& w = f.app->Form2();
  // A test in real time of the GUI thread's own work: no second rebuild of
  // the 7992 icons after each datagram (the shadow check runs in the
  // other tests).
  w.icons.ShadowCheck = false;
  Grid& t = f.app->Form4().StringGrid1;
  SystemLog& log = w.system_log;
  log.log_files.SetMode(LogWriter::Mode::Thread);
  log.log_files.SetGate(gate.AsGate());
  w.LogDir = f.dir.path();
  w.SysLogMode = true;
  w.SysLogSave = true;
  w.SaveRecvData = true;
  w.Timer5.SetEnabled(true);  // the main window's 500 ms clock
  RegisterHealthyDevices(t, kDevices);
  f.app->Form4().LastDataCnt();
  f.app->tree().ComboBoxEx1.items.Add("G001 グループ1");
  f.app->tree().ReStetingData();
  f.sim.SetNow(DateTime{2026, 12, 10, 12, 0, 0});
  std::vector<std::string> datagrams;
  for (int r = 1; r <= kDevices; ++r) datagrams.push_back(HealthyDatagram(r));

  // The folder stops answering as monitoring starts: the start line is the
  // first thing held up.
  gate.Close();
  w.monitoring.YabStart();
  ASSERT_TRUE(gate.WaitHeld());
  const std::string probe = f.dir.File("d00101" + std::string("261210") + ".csv");
  // The longest datagram, and the longest after the first second (whose
  // datagrams make the icons).
  uint64_t longest_us = 0, longest_later_us = 0, handed = 0;
  for (int second = 0; second < kStallSeconds; ++second) {
    for (int r = 1; r <= kDevices; ++r) {
      const uint64_t start = NowUs();
      w.reception.NMUDP1DataReceived(datagrams[static_cast<size_t>(r - 1)], "192.168.0.1", 2100);
      longest_us = std::max(longest_us, NowUs() - start);
      if (second > 0) longest_later_us = std::max(longest_later_us, NowUs() - start);
      ++handed;
      f.sim.Advance(1);  // the timers run too: the 500 ms clock closes idle files, in the writer's turn
    }
    f.sim.Advance(1000 - kDevices);
  }
  // Nothing went past the held-up writer, and nothing was lost.
  EXPECT_FALSE(FileExists(probe));
  EXPECT_EQ(log.log_files.LostLines(), 0u);
  // The start line, the CSV lines, each outlet's first state as a system
  // log line, the capture files.
  EXPECT_EQ(log.log_files.Waiting(), 1u + handed * 8 + kDevices * 8 + 2 * kDevices);
  std::printf("%llu datagrams in %d s of stall; the GUI thread's longest datagram: %llu us (after the first second: %llu us)\n",
              static_cast<unsigned long long>(handed), kStallSeconds, static_cast<unsigned long long>(longest_us),
              static_cast<unsigned long long>(longest_later_us));

  gate.Open();
  const uint64_t drain_start = NowUs();
  ASSERT_TRUE(log.log_files.Drain(120000));
  std::printf("written %llu ms after the folder answered\n",
              static_cast<unsigned long long>((NowUs() - drain_start) / 1000));
  EXPECT_FALSE(gate.Expired());

  // Every outlet's file holds its 30 lines, one a second, in order.
  int files_checked = 0;
  for (int r = 1; r <= kDevices; ++r) {
    for (int o = 1; o <= 8; ++o) {
      const std::string path = f.dir.File("d" + ZeroPad(r, 3) + ZeroPad(o, 2) + "261210.csv");
      const std::vector<std::string> lines = SplitLines(ReadAll(path));
      ASSERT_EQ(lines.size(), static_cast<size_t>(kStallSeconds)) << path;
      for (int s = 0; s < kStallSeconds; ++s) {
        const std::string want =
            "2026/12/10,12:00:" + ZeroPad(s, 2) + "," + std::to_string(r) + "," + std::to_string(o) + ",";
        ASSERT_EQ(lines[static_cast<size_t>(s)].substr(0, want.size()), want) << path << " line " << s;
      }
      ++files_checked;
    }
  }
  EXPECT_EQ(files_checked, kDevices * 8);
  // The capture files hold each device's last datagram, whole.
  const std::string a = ReadAll(f.dir.File("a5A3C000001.txt"));
  EXPECT_EQ(SplitLines(a).size(), 11u);
  EXPECT_EQ(SplitLines(a)[1], "12:00:29");
  EXPECT_EQ(SplitLines(ReadAll(f.dir.File("b5A3C0003E7.txt"))).size(), 41u);
  // The start line came first into the system log.
  const std::vector<std::string> syslog = SplitLines(ReadAll(f.dir.File("syslog20261210.log")));
  ASSERT_FALSE(syslog.empty());
  EXPECT_EQ(syslog[0], "(0010) 2026/12/10 12:00:00 監視開始");
  f.sim.Advance(1000);
  EXPECT_TRUE(f.boxes.shown.empty());
  EXPECT_EQ(f.boxes.OpenCount(), 0u);  // nothing lost, nothing to tell
}

// Lines past the writer's bound are lost while the folder stalls; once it
// answers the operator is told how many, in one box, and again only for
// later losses after that box was closed.
TEST(LogStallTest, LinesLostToAStallAreCountedInOneBoxOnceTheFolderAnswers) {
  StallGate gate;  // outlives the writer
  AppFixture f;
  SystemLog& log = f.app->system_log();
  f.app->Form2().Timer5.SetEnabled(true);  // the main window's 500 ms clock tells
  log.log_files.SetMode(LogWriter::Mode::Thread);
  log.log_files.SetGate(gate.AsGate());
  gate.Close();
  const std::string path = f.dir.File("d00101261210.csv");
  log.LogSave(path, "first");
  ASSERT_TRUE(gate.WaitHeld());
  for (uint64_t k = 1; k < LogWriter::kMaxLines + 40; ++k) log.LogSave(path, "2026/12/10,12:00:00,1,1,1,1,0,0");
  f.sim.Advance(1000);
  EXPECT_EQ(f.boxes.OpenCount(), 0u);  // the folder has not answered yet
  gate.Open();
  ASSERT_TRUE(log.log_files.Drain(60000));
  f.sim.Advance(1000);
  ASSERT_EQ(f.boxes.OpenCount(), 1u);
  EXPECT_EQ(f.boxes.OpenText(0), "ログフォルダへの書き込みが滞ったため、ログの 40 行を書き込めませんでした。");
  f.sim.Advance(1000);
  EXPECT_EQ(f.boxes.OpenCount(), 1u);
  f.boxes.CloseAll();
  f.sim.Advance(1000);
  EXPECT_EQ(f.boxes.OpenCount(), 0u);
}

// A group send log that cannot be written: its error box comes from the
// writer's report on the 500 ms clock, with the path and the system's reason.
TEST(LogStallTest, AGroupSendLogThatCannotBeWrittenShowsItsErrorBox) {
  AppFixture f;
  MainWindow& w = f.app->Form2();
  w.system_log.log_files.SetMode(LogWriter::Mode::Thread);
  w.Timer5.SetEnabled(true);
  w.LogDir = f.dir.File("gone");
  f.sim.SetNow(DateTime{2026, 12, 10, 12, 0, 0});
  EXPECT_TRUE(f.app->group_tab().GroupSendLogSave(f.sim.Now()));
  ASSERT_TRUE(w.system_log.log_files.Drain(10000));
  EXPECT_EQ(f.boxes.OpenCount(), 0u);  // not before the clock's turn
  f.sim.Advance(500);
  ASSERT_EQ(f.boxes.OpenCount(), 1u);
  const std::string path = f.dir.File("gone") + "/gs20261210120000.log: ";
  EXPECT_EQ(f.boxes.OpenText(0).substr(0, path.size()), path);
  EXPECT_GT(f.boxes.OpenText(0).size(), path.size());
}

}  // namespace
}  // namespace zol
