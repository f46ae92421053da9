// System log, per-outlet CSV log and the append-a-line writer.
#include "monitor/system_log.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/charset.h"
#include "common/files.h"
#include "common/text.h"
#include "console/app.h"
#include "console/console_settings.h"
#include "monitor/debug_window.h"
#include "monitor/device_row.h"
#include "monitor/item_state.h"

namespace zol {

namespace {

// The view holds at most this many lines: SysLoging trims beyond it, and SysLogViewLoad stops
// reading at it.
constexpr size_t kSysLogViewLines = 100;

}  // namespace

std::string SysLogLine(int code, const DateTime& now, const std::string& text) {
  // Code 200 gives "(0200) " followed by the date text, the time text and the text, so codes below
  // 10000 keep one width.
  return "(" + ZeroPad(code, 4) + ") " + DateText(now) + " " + TimeText(now) + " " + text;
}

std::string SysLogFileName(const DateTime& now) { return "syslog" + Yyyymmdd(now) + ".log"; }

std::string OutletCsvLogName(int row, int outlet, const DateTime& now) {
  // Row 7, outlet 3 gives "d00703" followed by the six date digits and ".csv".
  return "d" + ZeroPad(row, 3) + ZeroPad(outlet, 2) + Yymmdd(now) + ".csv";
}

std::string LogPath(const std::string& log_dir, const std::string& name) {
  // An empty folder setting yields the bare name, which resolves against the working directory.
  if (log_dir.empty()) return name;
  return log_dir + "/" + name;
}

SystemLog::SystemLog(App& a) : app(a) {
  // The writer's errors open an error box; FinishLogs replaces this handler once boxes can no
  // longer be seen.
  log_files.OnError = [this](const std::string& text) { app.boxes().Open(text, BoxKind::Error, nullptr); };
}

void SystemLog::LogSave(const std::string& path, const std::string& line) {
  // Every error loses the line quietly.
  if (PlainLogSave) {
    // Plain mode writes at once, in this call; otherwise the line is queued with the boot clock
    // time, which CloseIdleLogs measures idleness against.
    AppendToFile(path, line + "\r\n");
    return;
  }
  log_files.Append(path, line + "\r\n", app.clock().BootMillis());
}

void SystemLog::CloseIdleLogs() {
  // Idle files are closed first, then Poll hands the writer's pending errors to OnError, and only
  // then is the lost-line count taken.
  log_files.CloseIdle(app.clock().BootMillis(), kLogIdleMs);
  log_files.Poll();
  if (lost_box_open_) return;  // the count shown is still open: later losses wait for its close
  const uint64_t lost = log_files.TakeLostReport();
  if (lost == 0) return;
  // The flag is cleared only by the box's close callback, so at most one count box is open at a
  // time.
  lost_box_open_ = true;
  app.boxes().Open("ログフォルダへの書き込みが滞ったため、ログの " + std::to_string(lost) + " 行を書き込めませんでした。",
                   BoxKind::Warning, [this] { lost_box_open_ = false; });
}

void SystemLog::FinishLogs() {
  // Finish waits at most kExitWaitMs and returns how many lines and files it could not write.
  const LogWriter::Unwritten left = log_files.Finish(LogWriter::kExitWaitMs);
  // No box is seen any more: a file that failed at the end is named here.
  log_files.OnError = [](const std::string& text) {
    std::fprintf(stderr, "zolyab4: %s\n", SjisToUtf8(text).c_str());
    std::fflush(stderr);
  };
  // Polled after the handler is swapped, so errors from the final writes go to stderr instead of a
  // box.
  log_files.Poll();
  if (left.lines == 0 && left.files == 0) return;
  // The wait is shown in whole seconds (integer division).
  std::fprintf(stderr, "zolyab4: the log folder did not answer within %d s: %llu log lines and %llu files not written\n",
               LogWriter::kExitWaitMs / 1000, static_cast<unsigned long long>(left.lines),
               static_cast<unsigned long long>(left.files));
  std::fflush(stderr);
}

void SystemLog::SysLoging(int code, const std::string& text) {
  const ConsoleSettings& settings = app.settings();
  const bool SysLogMode = settings.SysLogMode, SysLogSave = settings.SysLogSave;
  const std::string& LogDir = settings.LogDir;
  // With the log off, neither the view nor the file is touched.
  if (!SysLogMode) return;
  const DateTime now = app.clock().Now();
  const std::string line = SysLogLine(code, now, text);
  ListBox2.Insert(0, line);
  // The single insert adds one line, so deleting from the bottom keeps the newest 100 at the top.
  for (int k = 0; k < 3; ++k) {
    if (ListBox2.Count() > kSysLogViewLines) ListBox2.Delete(ListBox2.Count() - 1);
  }
  // The file name follows now's date, so a line after midnight starts the next day's file.
  if (SysLogSave) LogSave(LogPath(LogDir, SysLogFileName(now)), line);
}

void SystemLog::SysLogViewLoad() {
  const std::string& LogDir = app.settings().LogDir;
  const std::string path = LogPath(LogDir, SysLogFileName(app.clock().Now()));
  std::string bytes;
  // A missing or unreadable file leaves the view unchanged.
  if (!ReadFile(path, &bytes)) return;
  const std::vector<std::string> lines = SplitLines(bytes);
  size_t added = 0;
  // Walking from the last line back with Add puts the newest line at index 0, matching SysLoging's
  // order.
  for (size_t i = lines.size(); i > 0 && added < kSysLogViewLines; --i, ++added) {
    ListBox2.Add(lines[i - 1]);
  }
}

void SystemLog::AddCsvLine(std::string* out, int row, int outlet) {
  const ItemRow item(app.Form4().StringGrid1, row, ReceiveClock(app.clock()), app.settings().TimeOutMin);
  const std::string code = ItemStateOf(item, outlet);
  AddCsvLine(out, item, outlet, code.empty() ? '\0' : code[0]);
}

void SystemLog::AddCsvLine(std::string* out, const ItemRow& item, int outlet, char kind) {
  const int row = item.row;
  const DeviceRow device(app.Form4().StringGrid1, row);
  // Each outlet's word is four hex characters starting at 5*(outlet-1)+1 in the cell; outlet 3
  // starts at 11.
  auto word = [&](int col) { return HexToInt(CopyView(device.Cell(col), 5 * (outlet - 1) + 1, 4)); };
  *out += device.RecvDate();
  *out += ',';
  *out += device.RecvTime();
  *out += ',';
  AppendDecimal(*out, row);  // device ID
  *out += ',';
  AppendDecimal(*out, outlet);
  *out += ',';
  // item kind
  if (kind >= '0' && kind <= '9')
    *out += kind;
  else
    *out += "99";
  *out += ',';
  AppendItemStateTriple(*out, item, outlet);  // power,ping,temperature
  *out += ',';
  AppendDecimal(*out, word(dtcol::OlWordA));
  *out += ',';
  // Integer division: a word of 0x01F4 (500) is written as 50.
  AppendDecimal(*out, word(dtcol::OlWordC) / 10);
  *out += ',';
  AppendDecimal(*out, word(dtcol::PngJudge));
  *out += ',';
  AppendDecimal(*out, word(dtcol::PngExecNum));
  *out += ',';
  *out += device.CurTemp();
  *out += ',';
  // The last field has no trailing comma; callers add the line end.
  AppendDecimal(*out, HexToInt(device.Cell(dtcol::ActionStatus)));
}

void SystemLog::logdatasave(const std::string& file, int row, int outlet) {
  line_.clear();
  AddCsvLine(&line_, row, outlet);
  LogSave(LogPath(app.settings().LogDir, file), line_);
}

void SystemLog::OutletLogSave(int row, int outlet, const DateTime& now) {
  const uint64_t ms = app.clock().BootMillis();
  // This row's time base is boot seconds, not ReceiveClock as in the row-only AddCsvLine.
  const ItemRow item(app.Form4().StringGrid1, row, static_cast<int64_t>(ms / 1000), app.settings().TimeOutMin);
  OutletLogSave(item, outlet, now, ms);
}

void SystemLog::OutletLogSave(const ItemRow& item, int outlet, const DateTime& now, uint64_t ms) {
  const int row = item.row;
  // Plain mode, or a row or outlet outside the nine-per-row table, takes the path that builds the
  // name each time.
  if (PlainLogSave || row < 0 || outlet < 0 || outlet > 8) {
    logdatasave(OutletCsvLogName(row, outlet, now), row, outlet);
    return;
  }
  const std::string& LogDir = app.settings().LogDir;
  // A changed folder makes every remembered path stale, so the table is dropped.
  if (LogDir != outlet_files_dir_) {
    outlet_files_.clear();
    outlet_files_dir_ = LogDir;
  }
  // Nine slots per row cover outlets 0 to 8; row 2, outlet 3 is slot 21.
  const size_t slot = static_cast<size_t>(row) * 9 + static_cast<size_t>(outlet);
  if (slot >= outlet_files_.size()) outlet_files_.resize(slot + 1);
  OutletFile& file = outlet_files_[slot];
  // File.day starts at -1, so an outlet's first line always builds its path.
  const int day = now.year * 10000 + now.month * 100 + now.day;
  if (file.day != day) {
    file.day = day;
    file.path = LogPath(LogDir, OutletCsvLogName(row, outlet, now));
  }
  line_.clear();
  AddCsvLine(&line_, item, outlet, ItemKindOf(item, outlet));
  // The line end is added here because the bytes bypass LogSave.
  line_ += "\r\n";
  log_files.Append(file.path, line_.data(), line_.size(), ms);
}

}  // namespace zol
