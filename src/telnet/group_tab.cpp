/*
 * Runs the group command tab: it keeps up to ten named command scripts, loads one, lists the
 * devices of the chosen group and sends the script to the checked devices one at a time through
 * the telnet session engine. Each entry is stored in the settings as "name,path"; loading a script
 * fills Memo4, and a good header copies it into Memo2 and enters send mode, which builds
 * CheckListBox1 from the device table. A send fixes its device IDs in SendQueue, copies the script
 * into the device editor's Memo1 (every DeviceRequest reads it from there) and starts the first
 * device. The engine then calls GroupDeviceEnded and GroupDeviceDone for each device, which record
 * the result in the device row and start the next one; SessionFailed and ProgramEnding end the run
 * early. At the end the transcript in Memo2 is saved as a log, and the settings are saved too.
 */
#include "telnet/group_tab.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "common/files.h"
#include "common/scramble.h"
#include "common/text.h"
#include "console/app.h"
#include "console/password_dialog.h"
#include "console/console_settings.h"
#include "monitor/debug_window.h"
#include "monitor/device_row.h"
#include "monitor/device_table.h"
#include "monitor/monitoring.h"
#include "monitor/system_log.h"
#include "telnet/device_editor.h"

namespace zol {

namespace {

// The entries sit at GrpLastData[1..10], matching grid rows 1..10; row 0 is the grid's header.
constexpr int kEntries = 10;
constexpr size_t kEntryNameBytes = 20;

// The order must match CheckAction, because BitBtn6Click uses the combo box's ItemIndex as the
// action.
const char* const kCheckActions[] = {"全項目チェック", "全項目外し", "正常のみチェック",
                                     "失敗のみチェック", "未送信のみチェック", "チェック状態保存"};
enum CheckAction { kCheckAll, kUncheckAll, kCheckGood, kCheckFailed, kCheckUnsent, kSaveChecks };

// Only the ASCII letters A-Z change; every other byte is copied unchanged.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The Shift_JIS lead-byte ranges; such a byte and the byte after it form one two-byte character.
bool LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// An entry is its name, a comma and the script's full path; the path is
// everything after the first comma, so a path may hold commas.
std::string EntryName(const std::string& entry) { return entry.substr(0, entry.find(',')); }
std::string EntryFile(const std::string& entry) {
  const size_t comma = entry.find(',');
  return comma == std::string::npos ? std::string() : entry.substr(comma + 1);
}

// The mark of the last result in a list line: bytes 75-76.
std::string ResultMark(const std::string& line) { return Copy(line, 75, 2); }

// The row of a list line: its bytes 3-5.
int LineRow(const std::string& line) { return DecimalOr(Copy(line, 3, 3), 0); }

}  // namespace

// Copies at most width bytes and never splits a two-byte character. With width 2, "aあ" gives "a",
// because the character would need bytes 2-3; with width 3 it gives all three bytes. A lead byte
// at the very end of the text is copied alone.
std::string CutSjis(const std::string& text, size_t width) {
  std::string out;
  size_t i = 0;
  while (i < text.size() && out.size() < width) {
    if (LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      if (out.size() + 2 > width) break;
      out.append(text, i, 2);
      i += 2;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Cuts the text, then pads it with spaces to exactly width bytes, so that the list columns line
// up.
std::string FitSjis(const std::string& text, size_t width) {
  std::string out = CutSjis(text, width);
  out.resize(width, ' ');
  return out;
}

// Layout: "ID" and three digits (bytes 1-5), a space, the name in 30 bytes (7-36), a space, the IP
// address in 16 bytes (38-53), a space, and the stored result from byte 55 on. LineRow and
// ResultMark read the line by these positions.
std::string GroupListLine(int id, const std::string& name, const std::string& ip, const std::string& result) {
  return "ID" + ZeroPad(id, 3) + " " + FitSjis(name, 30) + " " + FitSjis(ip, 16) + " " + result;
}

// The check ignores case and matches "@zol" or "@qm" anywhere in the first line, not only at its
// start.
bool ScriptHeaderGood(const std::string& header) {
  const std::string h = Lower(header);
  return h.find("@zol") != std::string::npos || h.find("@qm") != std::string::npos;
}

GroupTab::GroupTab(App& a) : app(a) {
  ComboBoxEx2.SetHint("制御対象グループ指定");
  StringGrid1.SetCell(0, 0, "No");
  StringGrid1.SetCell(1, 0, " コマンド名称");
  StringGrid1.SetCell(2, 0, " ファイル名");
  StringGrid1.SetRow(1);
  BitBtn4.SetHint("参照");
  BitBtn7.SetCaption("登録");
  BitBtn3.SetCaption("ファイル指定");
  BitBtn8.SetCaption("編集");
  for (Control* c : std::initializer_list<Control*>{&Edit1, &Edit2, &BitBtn4, &BitBtn7}) c->SetEnabled(false);
  for (const char* action : kCheckActions) ComboBox1.items.Add(action);
  ComboBox1.SetItemIndex(0);
  ComboBox1.SetText(kCheckActions[0]);
  BitBtn6.SetCaption("変更");
  BitBtn5.SetCaption("送信開始");
  BitBtn2.SetCaption("キャンセル");
}

// Edit mode is held only by BitBtn8's caption: it reads "キャンセル" while entries are being edited.
bool GroupTab::EditMode() const { return BitBtn8.Caption() == "キャンセル"; }

// --- Command entries ---

void GroupTab::CommandMode() {
  Panel25.SetVisible(true);
  Memo2.SetVisible(false);
  Panel30.SetVisible(false);
}

// Refills all ten grid rows: the grid shows only the file's base name, while Edit2 gets the full
// path of the selected row.
void GroupTab::grpListRef() {
  const auto& data = app.settings().GrpLastData;
  for (int r = 1; r <= kEntries; ++r) {
    const std::string& entry = data[static_cast<size_t>(r)];
    StringGrid1.SetCell(0, r, std::to_string(r));
    StringGrid1.SetCell(1, r, EntryName(entry));
    StringGrid1.SetCell(2, r, BaseName(EntryFile(entry)));
  }
  const int r = StringGrid1.Row();
  if (r < 1 || r > kEntries) return;
  Edit1.SetText(EntryName(data[static_cast<size_t>(r)]));
  Edit2.SetText(EntryFile(data[static_cast<size_t>(r)]));
}

void GroupTab::StringGrid1Click() {
  const int r = StringGrid1.Row();
  if (r < 1 || r > kEntries) return;
  const std::string& entry = app.settings().GrpLastData[static_cast<size_t>(r)];
  Edit1.SetText(EntryName(entry));
  Edit2.SetText(EntryFile(entry));
  // In edit mode a row with no name is offered the name "NoName" followed by its row number;
  // outside edit mode, "ファイル指定" needs a name and a path and no running send.
  if (EditMode()) {
    if (Edit1.Text().empty()) Edit1.SetText("NoName" + std::to_string(r));
  } else {
    BitBtn3.SetEnabled(!sending_ && !Edit1.Text().empty() && !Edit2.Text().empty());
  }
}

void GroupTab::StringGrid1DblClick() {
  // A running send keeps its script: no other one is loaded meanwhile.
  if (sending_ || !StringGrid1.Enabled()) return;
  grpsendcik();
}

void GroupTab::BitBtn8Click() {
  // Toggles edit mode: entering it turns off the send-mode button and turns on the browse button
  // (unless a send is running), the register button and both fields.
  const bool start = !EditMode();
  BitBtn8.SetCaption(start ? "キャンセル" : "編集");
  BitBtn3.SetEnabled(!start && !sending_);
  BitBtn4.SetEnabled(start && !sending_);
  BitBtn7.SetEnabled(start);
  Edit1.SetEnabled(start);
  Edit2.SetEnabled(start);
}

// Memo4 is replaced only when the file can be read; otherwise it keeps its previous script.
bool GroupTab::LoadScript(const std::string& path) {
  std::string bytes;
  if (path.empty() || !FileExists(path) || !ReadFile(path, &bytes)) return false;
  Memo4.Assign(SplitLines(bytes));
  return true;
}

void GroupTab::BitBtn4Click() {
  if (sending_) return;
  std::string path;
  if (!app.open_dialog().Execute(std::string(), &path)) return;
  if (!LoadScript(path)) return;
  const std::string header = Memo4.Line(0);
  if (ScriptHeaderGood(header)) {
    // ScriptType is 1 for a "@qm" header and 0 otherwise; it is passed to the engine with each
    // device request.
    ScriptType = Lower(header).find("@qm") != std::string::npos ? 1 : 0;
    Edit2.SetText(path);
  } else {
    app.boxes().Show("設定ファイルの1行目に @ZOL を入れてください。", BoxKind::Warning, BoxButtons::Ok);
    Memo2.Clear();
  }
}

void GroupTab::BitBtn7Click() {
  const int r = StringGrid1.Row();
  // A comma in the name is refused, because EntryName splits at the first comma and the rest of
  // the name would become part of the path.
  if (r < 1 || r > kEntries || Edit1.Text().find(',') != std::string::npos) return;
  // The name field takes at most 20 bytes.
  app.settings().GrpLastData[static_cast<size_t>(r)] = CutSjis(Edit1.Text(), kEntryNameBytes) + "," + Edit2.Text();
  grpListRef();
}

void GroupTab::BitBtn3Click() {
  if (sending_ || !BitBtn3.Enabled()) return;
  grpsendcik();
}

// --- Send mode ---

GroupTab::ScriptLoad GroupTab::grpsendcik() {
  // Clears the four run status panels before a script is loaded.
  for (Panel* p : {&Panel27, &Panel28, &Panel24, &Panel29}) p->SetCaption(std::string());
  if (!LoadScript(Edit2.Text())) return ScriptLoad::NoFile;
  const std::string header = Memo4.Line(0);
  // ScriptType is set before the header check, so a failing header still changes it.
  ScriptType = Lower(header).find("@qm") != std::string::npos ? 1 : 0;
  if (!ScriptHeaderGood(header)) {
    app.boxes().Show("設定ファイルの1行目に @ZOL を入れてください。", BoxKind::Warning, BoxButtons::Ok);
    Memo4.Clear();
    return ScriptLoad::BadHeader;
  }
  // The script shown in Memo2 is the one loaded here; glistcheck then enters send mode for it.
  Memo2.Assign(Memo4.All());
  glistcheck();
  return ScriptLoad::Good;
}

void GroupTab::SendModeOff() {
  Panel25.SetVisible(true);
  Memo2.SetVisible(false);
  Panel30.SetVisible(true);
}

void GroupTab::glistcheck() {
  // Enters send mode: Memo2 replaces Panel25. When EditAllowed fails or the group has no devices,
  // SendModeOff is used instead.
  Panel23.SetCaption(Edit1.Text());
  Panel25.SetVisible(false);
  Memo2.SetVisible(true);
  Panel30.SetVisible(false);
  if (!EditAllowed(app)) {
    SendModeOff();
    return;
  }
  grplist();
  if (CheckListBox1.Count() == 0) {
    app.boxes().Show(ComboBoxEx2.Text() + "に送信先がありません。", BoxKind::Warning, BoxButtons::Ok);
    SendModeOff();
    return;
  }
  grp_st_check();
  // While in send mode the entry grid, "ファイル指定" and "編集" stay off until cancelbtn.
  StringGrid1.SetEnabled(false);
  BitBtn3.SetEnabled(false);
  BitBtn8.SetEnabled(false);
  Panel30.SetVisible(true);
  BitBtn5.SetEnabled(!sending_);
}

// Lists the group's devices from the device table, skipping rows with no MAC address. A line
// starts checked when the row's GroupChange field is "1".
void GroupTab::grplist() {
  CheckListBox1.Clear();
  const Grid& table = app.Form4().StringGrid1;
  const std::string& group = ComboBoxEx2.Text();
  // Row 0 of the table is skipped; IDs run from 1 to the smaller of the used and total row counts,
  // minus one.
  const int rows = std::min(table.UsedRowCount(), table.RowCount());
  for (int id = 1; id < rows; ++id) {
    const DeviceRow device(table, id);
    if (device.MacAddress().empty() || device.GroupName() != group) continue;
    const ConnectInfo connect = device.Connect();
    CheckListBox1.Add(GroupListLine(id, device.DeviceName(), connect.ConnectIp, device.GroupSendResult()),
                      connect.GroupChange == "1");
  }
}

void GroupTab::grp_st_check() {
  const ConsoleSettings& s = app.settings();
  Panel38.SetCaption(s.GrpLastTimeS);
  Panel39.SetCaption(s.GrpLastTimeE);
  const size_t n = CheckListBox1.Count();
  Panel34.SetCaption(std::to_string(n));
  // With no lines, the checked, good, failed and unsent panels keep their previous captions.
  if (n == 0) return;
  int checked = 0, good = 0, failed = 0, unsent = 0;
  for (size_t i = 0; i < n; ++i) {
    checked += CheckListBox1.Checked(i);
    const std::string mark = ResultMark(CheckListBox1[i]);
    good += mark == "○";
    failed += mark == "×";
    // An empty mark means the row has no result yet.
    unsent += mark.empty();
  }
  Panel40.SetCaption(std::to_string(checked));
  Panel35.SetCaption(std::to_string(good));
  Panel36.SetCaption(std::to_string(failed));
  Panel37.SetCaption(std::to_string(unsent));
}

void GroupTab::BitBtn6Click() {
  const int action = ComboBox1.ItemIndex();
  if (action < 0 || action > kSaveChecks) return;
  if (app.boxes().Show(std::string(kCheckActions[action]) + "を行います。よろしいですか？", BoxKind::Confirm,
                       BoxButtons::YesNo) == BoxResult::Yes) {
    const size_t n = CheckListBox1.Count();
    // Saving writes each line's check into its device row's GroupChange field, found by the row
    // number in bytes 3-5; out-of-range rows are skipped. The table is then saved.
    if (action == kSaveChecks) {
      Grid& table = app.Form4().StringGrid1;
      for (size_t i = 0; i < n; ++i) {
        const int row = LineRow(CheckListBox1[i]);
        if (row < 1 || row >= table.RowCount()) continue;
        DeviceRowWriter(table, row).SetGroupChange(CheckListBox1.Checked(i) ? "1" : "0");
      }
      app.Form4().SettingDataSave();
    } else {
      for (size_t i = 0; i < n; ++i) {
        const std::string mark = ResultMark(CheckListBox1[i]);
        // The other actions set every check: check all sets them all, clear all unsets them all,
        // and the three filters check only the lines whose mark matches.
        bool check = action == kCheckAll;
        if (action == kCheckGood) check = mark == "○";
        if (action == kCheckFailed) check = mark == "×";
        if (action == kCheckUnsent) check = mark.empty();
        CheckListBox1.SetChecked(i, check);
      }
    }
  }
  // The counts are refreshed even when the operator answers No.
  grp_st_check();
}

void GroupTab::BitBtn5Click() {
  if (sending_ || !BitBtn5.Enabled()) return;
  // An identity read or outlet command under way runs to its end first.
  if (app.telnet_session().Busy()) {
    app.boxes().Show(app.telnet_session().BusyText(), BoxKind::Warning, BoxButtons::Ok);
    return;
  }
  // This warning only informs; the send goes on.
  if (app.monitoring().ToolButton2.Enabled()) {
    app.boxes().Show("監視中の場合、不安定になることがあります。", BoxKind::Warning, BoxButtons::Ok);
  }
  // A script whose header failed is not sent: the devices would get an
  // empty script and their last results would be replaced.
  if (grpsendcik() == ScriptLoad::BadHeader) return;
  if (app.boxes().Show(ComboBoxEx2.Text() + "にコマンド送信します。よろしいですか？\r\rコマンド名称 : " + Edit1.Text(),
                       BoxKind::Confirm, BoxButtons::YesNo) != BoxResult::Yes) {
    return;
  }
  bool any = false;
  for (size_t i = 0; i < CheckListBox1.Count() && !any; ++i) any = CheckListBox1.Checked(i);
  if (!any) {
    app.boxes().Show("送信先がありません。", BoxKind::Warning, BoxButtons::Ok);
    cancelbtn();
    return;
  }
  Panel30.SetEnabled(false);
  Panel27.SetCaption("送信開始");
  // sending_ is set before the one-second pause, so that ProgramEnding during the pause sees a run
  // that has not started yet.
  sending_ = true;
  BitBtn5.SetEnabled(false);
  app.Delay(1000);
  grpsend();
}

void GroupTab::grpsend() {
  if (ending_) return;  // the console ended in the pause before the run
  sending_ = true;
  BitBtn5.SetEnabled(false);
  // The queue format is "count,position,ID,ID,…" with position 1 at the start. For example,
  // devices 5 and 12 give "2,1,005,012".
  GrpNgCount = 0;
  GrpOkCount = 0;
  int count = 0;
  std::string ids;
  for (size_t i = 0; i < CheckListBox1.Count(); ++i) {
    if (!CheckListBox1.Checked(i)) continue;
    ++count;
    ids += "," + Copy(CheckListBox1[i], 3, 3);
  }
  SendQueue = std::to_string(count) + ",1" + ids;
  // Panel28 shows the number of targets; Panel24 and Panel29 show the success and failure counts.
  Panel28.SetCaption(std::to_string(count));
  Panel24.SetCaption(std::to_string(GrpOkCount));
  Panel29.SetCaption(std::to_string(GrpNgCount));
  // The editor shows the script of the last send.
  app.Form5().Memo1.Assign(Memo4.All());

  Memo2.Clear();
  // With operation 0 this reads the ID at the current position, which is the first device of the
  // run.
  const int id = GroupQueue(0);
  const DateTime start = app.clock().Now();
  const std::string started = DateText(start) + " " + TimeText(start);
  Memo2.Add("開始日時   " + started);
  Memo2.Add("グループ   " + ComboBoxEx2.Text());
  Memo2.Add("対象数     " + std::to_string(count));
  Memo2.Add("ファイル名 " + BaseName(Edit2.Text()));
  Memo2.Add("");
  app.settings().GrpLastTimeS = started;

  // run_started_ tells ProgramEnding that a device may be in the engine and must be abandoned;
  // device_ended_ tells EndRunEarly whether the current device already has its result.
  if (id > 0) {
    run_started_ = true;
    device_ended_ = false;
    app.telnet_session().Start(DeviceRequest(id));
  } else {
    // Nothing to serve: the run ends here.
    grpmessin(" [書換対象がありません]");
    Panel27.SetCaption("送信完了");
    RunEnded();
  }
  Panel30.SetEnabled(true);
}

// Ends a run: clears the run flags and turns the send button back on.
void GroupTab::RunEnded() {
  sending_ = false;
  run_started_ = false;
  BitBtn5.SetEnabled(true);
  // What leaving send mode or edit mode would have given back meanwhile.
  if (StringGrid1.Enabled()) {
    if (EditMode()) BitBtn4.SetEnabled(true);
    else BitBtn3.SetEnabled(true);
  }
}

void GroupTab::BitBtn2Click() { cancelbtn(); }

// A new group makes the device list out of date, so send mode is left.
void GroupTab::ComboBoxEx2Change() { cancelbtn(); }

// Leaves send mode. "ファイル指定" stays off while a send is running or in edit mode.
void GroupTab::cancelbtn() {
  StringGrid1.SetEnabled(true);
  BitBtn3.SetEnabled(!sending_ && !EditMode());
  BitBtn8.SetEnabled(true);
  Panel30.SetVisible(false);
  Panel25.SetVisible(true);
  Memo2.SetVisible(false);
}

void GroupTab::ComboBoxEx2Refill() {
  const ComboBox& ex1 = app.group_selector();
  std::vector<std::string> items = ex1.items.All();
  // The unregistered group by its number at the start of the item; a name
  // may hold "G000" (or bytes that read so, as "烏000" does).
  for (size_t i = 0; i < items.size(); ++i) {
    // Only the first item that begins with "G000" is removed.
    if (items[i].compare(0, 4, "G000") == 0) {
      items.erase(items.begin() + static_cast<long>(i));
      break;
    }
  }
  ComboBoxEx2.items.Assign(std::move(items));
  ComboBoxEx2.SetText(ex1.Text());
}

// --- The queue and the send log ---

int GroupTab::GroupQueue(int operation) {
  // Fields are numbered from 1: field 1 is the count and field 2 the position, so the ID at
  // position p is field p + 2. With "2,1,005,012", operation 0 gives 5; operation 1 sets the
  // position to 2 and gives 12; a further operation 1 reads field 5, which the callers get as 0,
  // the end of the queue.
  const int pos = DecimalOr(CsvField(SendQueue, 2), 0);
  if (operation == 1) {
    SendQueue = CsvSetField(SendQueue, std::to_string(pos + 1), 2);
    return DecimalOr(CsvField(SendQueue, pos + 3), 0);
  }
  return DecimalOr(CsvField(SendQueue, pos + 2), 0);
}

SessionRequest GroupTab::DeviceRequest(int id) {
  SessionRequest r;
  r.mode = 2;
  r.row = id;
  // The row's stored telnet password goes through Scramble before it is placed in the request.
  r.password = Scramble(DeviceRow(app.Form4().StringGrid1, id).Connect().TelnetPassword, 0);
  // The script comes from the editor's Memo1, which grpsend filled from Memo4 when the run
  // started.
  r.script = app.Form5().Memo1.All();
  r.script_type = ScriptType;
  // Setting the owner makes the engine send its reports for this device back to this tab.
  r.owner = this;
  return r;
}

// --- The engine's reports ---

void GroupTab::GroupLog(const std::string& text) { grpmessin(text); }

void GroupTab::GroupLineSent(int n) {
  if (Memo2.Count() == 0) return;
  const size_t last = Memo2.Count() - 1;
  // Replaces the last transcript line: it keeps the line's first 15 bytes and appends the number
  // of the script line just sent.
  Memo2.SetLine(last, Copy(Memo2[last], 1, 15) + "送信中[Line:" + std::to_string(n) + "]");
}

void GroupTab::GroupDeviceEnded(const SessionRequest& r, bool ok, const std::string& reason) {
  // Marks the current device as recorded, so that EndRunEarly does not overwrite its result.
  device_ended_ = true;
  std::string result;
  if (ok) {
    ++GrpOkCount;
    grpmessin(DeviceIdText(r.row) + " 正常終了");
    result = "○ 正常終了";
  } else {
    ++GrpNgCount;
    result = "× " + reason;
    grpmessin(DeviceIdText(r.row) + " " + reason);
  }
  const DateTime now = app.clock().Now();
  // The result is stored in the device row as "date time ○ 正常終了" or "date time × reason"; grplist
  // then rebuilds the lines so the new mark is shown. The queue was fixed in grpsend, so
  // rebuilding the list does not change which devices are sent.
  DeviceRowWriter(app.Form4().StringGrid1, r.row).SetGroupSendResult(DateText(now) + " " + TimeText(now) + " " + result);
  grplist();
  Panel24.SetCaption(std::to_string(GrpOkCount));
  Panel29.SetCaption(std::to_string(GrpNgCount));
}

void GroupTab::GroupDeviceDone(const SessionRequest&) {
  // A blank line separates the transcripts of the devices.
  Memo2.Add("");
  const int id = GroupQueue(1);
  if (id > 0) {
    device_ended_ = false;
    app.telnet_session().Start(DeviceRequest(id));
    return;
  }
  RunRecord();
  Panel27.SetCaption("送信完了");
  grp_st_check();
  app.boxes().Show("送信完了しました", BoxKind::Info, BoxButtons::Ok);
  RunEnded();
}

// Writes the summary line from the count panels, stores the end time, saves the transcript as a
// log and saves the table with its new results.
void GroupTab::RunRecord() {
  grpmessin("終了 [成功 " + Panel24.Caption() + " 失敗 " + Panel29.Caption() + "]");
  const DateTime end = app.clock().Now();
  app.settings().GrpLastTimeE = DateText(end) + " " + TimeText(end);
  GroupSendLogSave(end);  // a failure has shown its box; the end goes on
  app.Form4().SettingDataSave();
}

void GroupTab::SessionFailed(const SessionRequest&, const std::string& text, BoxKind kind) {
  // The run could not start its device: nothing of it was sent.
  app.boxes().Show(text, kind, BoxButtons::Ok);
  // Only a running send is ended here; the current device counts as unsent.
  if (sending_) EndRunEarly("未送信");
}

void GroupTab::ProgramEnding() {
  if (!sending_) return;
  ending_ = true;
  if (!run_started_) {
    // Ended in the pause before the first device: nothing was sent.
    RunEnded();
    return;
  }
  // The engine is told to drop this tab's device before the rest of the queue is marked "中断" and
  // "未送信".
  app.telnet_session().Abandon(this);
  EndRunEarly("中断");
}

void GroupTab::EndRunEarly(const std::string& current_reason) {
  const DateTime now = app.clock().Now();
  const std::string stamp = DateText(now) + " " + TimeText(now) + " ";
  Grid& table = app.Form4().StringGrid1;
  int id = GroupQueue(0);
  // A device whose end is recorded already keeps its result.
  if (id > 0 && device_ended_) {
    Memo2.Add("");
    id = GroupQueue(1);
  }
  // Each device left in the queue is counted as a failure and stamped with the same time. The
  // first one the loop reaches gets current_reason and each later one gets "未送信". For example,
  // "3,2,005,012,020" with device 12 not yet recorded marks 12 with current_reason and 20 with
  // "未送信".
  for (bool current = true; id > 0; id = GroupQueue(1), current = false) {
    const std::string reason = current ? current_reason : "未送信";
    ++GrpNgCount;
    grpmessin(DeviceIdText(id) + " " + reason);
    DeviceRowWriter(table, id).SetGroupSendResult(stamp + "× " + reason);
    Memo2.Add("");
  }
  Panel24.SetCaption(std::to_string(GrpOkCount));
  Panel29.SetCaption(std::to_string(GrpNgCount));
  grplist();
  RunRecord();
  Panel27.SetCaption("送信完了");
  grp_st_check();
  RunEnded();
}

// Each transcript line starts with the current time.
void GroupTab::grpmessin(const std::string& text) {
  Memo2.Add(TimeText(app.clock().Now()) + " " + text);
}

// The log name is "gs", then the end date and time, then ".log", so each run's log has its own
// file.
std::string GroupSendLogName(const DateTime& end) {
  return "gs" + Yyyymmdd(end) + Hhnnss(end) + ".log";
}

bool GroupTab::GroupSendLogSave(const DateTime& end) {
  std::string bytes;
  for (const std::string& line : Memo2.All()) bytes += line + "\r\n";
  const std::string path = LogPath(app.settings().LogDir, GroupSendLogName(end));
  // Written by the log writer, flushed and renamed into place; a failure
  // shows its error box once the writer reports it.
  app.system_log().log_files.Replace(path, std::move(bytes), true);
  // The result is always true; the write's outcome is reported later by the log writer.
  return true;
}

}  // namespace zol
