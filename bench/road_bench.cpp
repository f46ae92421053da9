// One status datagram's whole road - reception, parser, icon view, match,
// change detection, CSV lines, counters, node icons - at 1, 100 and 999
// registered devices of 8 outlets, every outlet shown and logged, capture
// off, the datagrams round robin over the devices; the plain road (second
// argument 1) beside the incremental one (0). The cost per datagram of the
// incremental road must stay flat as the table grows. And the time-out scan
// while nothing times out at 999 x 8; and, for scale, what the system
// itself takes to append a datagram's CSV lines: 8 lines into 8 of 8,000
// files, round robin as the road writes them, beside 8 lines into one file.
// And the CPU of the whole process per datagram at 999 x 8 with the log
// lines written on the GUI thread beside the same with the log writer's
// thread.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/app.h"
#include "console/device_tree.h"
#include "console/main_window.h"
#include "monitor/debug_window.h"
#include "monitor/device_table.h"
#include "monitor/system_log.h"
#include "support/app_fixture.h"
#include "support/datagram_hex.h"
#include "support/full_table.h"

namespace zol {
namespace {

// devices registered devices, every outlet shown and logged, monitoring
// running, the tree built, every device heard once.
void Prepare(AppFixture& f, int devices, bool plain) {
  MainWindow& w = f.app->Form2();
  Grid& t = f.app->Form4().StringGrid1;
  w.icons.PlainRoad = plain;
  w.system_log.PlainLogSave = plain;
  w.LogDir = f.dir.path();
  w.SysLogMode = true;
  w.SysLogSave = true;
  RegisterHealthyDevices(t, devices);
  for (int r = 1; r <= devices; ++r) t.SetCell(dtcol::NotifyFlags, r, "11110000 00000000");
  f.app->Form4().LastDataCnt();
  f.app->tree().ComboBoxEx1.items.Add("G001 グループ1");  // the devices' group: a node per device
  f.app->tree().ReStetingData();
  w.monitoring.YabStart();
  w.monitoring.Timer4.SetEnabled(false);  // the scan has its own benchmark
  for (int r = 1; r <= devices; ++r) w.reception.NMUDP1DataReceived(HealthyDatagram(r), "192.168.0.1", 2100);
}

// One datagram's road, in a function of its own so that a profiler can
// count it (valgrind --tool=callgrind --toggle-collect='*RoadStep*').
__attribute__((noinline)) void RoadStep(MainWindow& w, const std::string& datagram) {
  w.reception.NMUDP1DataReceived(datagram, "192.168.0.1", 2100);
}

void BM_DatagramRoad(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  const bool plain = state.range(1) != 0;
  AppFixture f;
  Prepare(f, devices, plain);
  MainWindow& w = f.app->Form2();
  std::vector<std::string> datagrams;
  for (int r = 1; r <= devices; ++r) datagrams.push_back(HealthyDatagram(r));
  size_t next = 0;
  for (auto _ : state) {
    RoadStep(w, datagrams[next]);
    if (++next == datagrams.size()) next = 0;
  }
  if (w.icons.ListView1.Count() != static_cast<size_t>(8 * devices)) state.SkipWithError("not every outlet shown");
  state.SetItemsProcessed(state.iterations());
  state.counters["icons"] = static_cast<double>(w.icons.ListView1.Count());
}
BENCHMARK(BM_DatagramRoad)
    ->ArgNames({"devices", "plain"})
    ->Args({1, 0})
    ->Args({100, 0})
    ->Args({999, 0})
    ->Args({1, 1})
    ->Args({100, 1})
    ->Args({999, 1})
    ->Unit(benchmark::kMicrosecond);

// One pass of the time-out scan at 999 x 8 while every device is heard.
void BM_TimeOutScanIdle(benchmark::State& state) {
  const bool plain = state.range(0) != 0;
  AppFixture f;
  Prepare(f, 999, plain);
  MonitorControls& monitoring = f.app->Form2().monitoring;
  for (auto _ : state) monitoring.Timer4Timer();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeOutScanIdle)->ArgName("plain")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The CPU of the whole process (every thread) per datagram at 999 x 8, the
// log lines and capture files (capture: second argument 1) written on the
// GUI thread as they come, with the line writer's helper during floods
// (writer_thread 0, the road as it was), or handed to the log writer's
// thread (1). Each iteration is one round of the table, until every line
// of it is in its file; the time shown is the CPU of a round (999
// datagrams), and cpu_us_per_datagram the CPU per datagram.
void BM_DatagramRoadCpu(benchmark::State& state) {
  const bool threaded = state.range(0) != 0;
  AppFixture f;
  LogWriter& writer = f.app->system_log().log_files;
  if (threaded) writer.SetMode(LogWriter::Mode::Thread);
  Prepare(f, 999, false);
  MainWindow& w = f.app->Form2();
  w.SaveRecvData = state.range(1) != 0;
  std::vector<std::string> datagrams;
  for (int r = 1; r <= 999; ++r) datagrams.push_back(HealthyDatagram(r));
  writer.Drain();
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    for (const std::string& d : datagrams) RoadStep(w, d);
    writer.Drain();
    const double round = ProcessCpuSeconds() - start;
    cpu += round;
    state.SetIterationTime(round);
  }
  if (writer.LostLines() != 0) state.SkipWithError("lines lost");
  const double count = static_cast<double>(state.iterations()) * static_cast<double>(datagrams.size());
  state.counters["cpu_us_per_datagram"] = count > 0 ? cpu * 1e6 / count : 0;
}
BENCHMARK(BM_DatagramRoadCpu)
    ->ArgNames({"writer_thread", "capture"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 8 appends of a CSV line per datagram with write() on files opened for
// appending, over files files (8 per device), devices round robin: the
// kernel's part of the road's log lines, without any of ours.
void BM_KernelAppends(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  TempDir dir;
  std::vector<int> fds;
  for (int i = 0; i < files; ++i) {
    const std::string path = dir.File("d" + std::to_string(i) + ".csv");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) fds.push_back(fd);
  }
  const std::string line = "2026/12/10,21:05:58,999,8,1,1,0,0,1,0,1,0,23.5,0\r\n";
  size_t next = 0;
  for (auto _ : state) {
    if (fds.size() != static_cast<size_t>(files)) {
      state.SkipWithError("cannot create the files");
      break;
    }
    bool ok = true;
    for (int k = 0; k < 8; ++k) {
      ok = ::write(fds[next], line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ok;
      if (++next == fds.size()) next = 0;
    }
    if (!ok) {
      state.SkipWithError("a write failed");
      break;
    }
  }
  for (int fd : fds) ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KernelAppends)->ArgName("files")->Arg(1)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zol
