// The group tab "グループ" of the main window: command entries naming script
// files, the destination list of one group with its last results, the check
// actions, and the group send, which the session engine then runs device by
// device (mode 2) while the tab shows its send log and counters.
#pragma once

#include <string>

#include "common/controls.h"
#include "common/platform.h"
#include "telnet/telnet_session.h"

namespace zol {

class App;

class GroupTab : public SessionOwner {
 public:
  explicit GroupTab(App& app);
  GroupTab(const GroupTab&) = delete;
  GroupTab& operator=(const GroupTab&) = delete;

  App& app;

  // --- Group chooser ---
  ComboBox ComboBoxEx2;  // "制御対象グループ指定": the group node texts without G000

  // --- Command entry panel ---
  Panel Panel25;
  Grid StringGrid1{3, 11};  // "No", " コマンド名称", " ファイル名"; rows 1..10 the entries
  Edit Edit1;               // 名称, at most 20 bytes
  Edit Edit2;               // ファイル: full path of the script file
  Button BitBtn4;           // browse (picture only)
  Button BitBtn7;           // "登録"
  Button BitBtn3;           // "ファイル指定"
  Button BitBtn8;           // "編集" / "キャンセル"

  // --- Send mode panel ---
  Panel Panel30;
  CheckListBox CheckListBox1;  // one line per device of the chosen group
  Panel Panel35, Panel36, Panel37;  // last results: 成功, 失敗, 未接続
  Panel Panel38, Panel39;           // start and end of the last send
  Panel Panel34, Panel40;           // destinations: 総数, 送信 (checked)
  ComboBox ComboBox1;               // the six check actions
  Button BitBtn6;                   // "変更"
  Button BitBtn5;                   // "送信開始"
  Button BitBtn2;                   // "キャンセル"
  Panel Panel23;                    // name of the command entry
  Panel Panel27;                    // status text: "送信開始", "送信完了"

  // --- Send log ---
  Memo Memo2;                       // Form2.Memo2: the send log (read-only)
  Panel Panel28;                    // 総数: queued devices
  Panel Panel24;                    // 成功: successes of the run
  Panel Panel29;                    // 失敗: failures of the run

  Memo Memo4;  // the loaded script (never shown)

  int GrpOkCount = 0, GrpNgCount = 0;
  // 0 for a "@zol" script, 1 for a "@qm" script: set when a script's header
  // is tested, and sent with every device of a run.
  int ScriptType = 0;

  // Count of queued devices, position of the current one (from 1), then the
  // queued device IDs as three-digit texts.
  std::string SendQueue;

  // --- Operations ---
  // Command mode, as the window's creation sets it up.
  void CommandMode();
  void grpListRef();
  void StringGrid1Click();     // the selected row r: its entry into Edit1, Edit2
  void StringGrid1DblClick();  // grpsendcik
  void BitBtn8Click();         // "編集" / "キャンセル"
  void BitBtn4Click();         // browse
  void BitBtn7Click();         // "登録"
  void BitBtn3Click();         // "ファイル指定"
  // Reads the script file of Edit2 and, with a good header, enters send
  // mode. The outcome tells a missing file from a bad header.
  enum class ScriptLoad { NoFile, BadHeader, Good };
  ScriptLoad grpsendcik();
  void glistcheck();
  void grplist();
  void grp_st_check();
  void BitBtn6Click();  // "変更": the check action chosen in ComboBox1
  void BitBtn5Click();  // "送信開始"
  void grpsend();
  void BitBtn2Click();  // "キャンセル"
  void ComboBoxEx2Change();  // the operator chose a group
  void cancelbtn();
  // Refills ComboBoxEx2 from the group selector ComboBoxEx1 (its items
  // without the first one beginning with "G000", its text), at the end of the
  // device tree's count refresh; never leaves send mode.
  void ComboBoxEx2Refill();

  // Operation 0: the current device ID (0 for none). Operation 1: advances
  // and returns the next device ID, 0 past the end.
  int GroupQueue(int operation);
  // The session of device id in this tab's run: its password, the script
  // (Memo4) and its type.
  SessionRequest DeviceRequest(int id);
  // Appends "hh:nn:ss" + " " + text to the send log.
  void grpmessin(const std::string& text);
  // Saves the send log as "gs" + yyyymmdd + hhnnss + ".log" (the given end
  // of the run) in the log folder, through the log writer (flushed and
  // renamed into place); a failure shows its error box when the writer
  // reports it. Always true.
  bool GroupSendLogSave(const DateTime& end);

  // A group send runs from "送信開始" (after its question) to the end of
  // its queue. Meanwhile the controls that would load another script or
  // start another send stay disabled, and the engine refuses the other
  // sessions.
  bool Sending() const { return sending_; }
  // The engine's end of a run: the controls a run holds back come back.
  void RunEnded();
  // The console ends during a run: the device in session is dropped, it and
  // the devices not reached are recorded as not sent, and the run's record
  // is kept: the send log is saved and the device file holds the results.
  void ProgramEnding();

  // The engine's reports on the devices of this tab's run.
  void GroupLog(const std::string& text) override;
  void GroupLineSent(int n) override;
  void GroupDeviceEnded(const SessionRequest& request, bool ok, const std::string& reason) override;
  void GroupDeviceDone(const SessionRequest& request) override;
  void SessionFailed(const SessionRequest& request, const std::string& text, BoxKind kind) override;

  // Whether the tab is in edit mode of the command entries.
  bool EditMode() const;

 private:
  void SendModeOff();  // Panel25 shown, Memo2 hidden, Panel30 shown
  bool LoadScript(const std::string& path);
  // Ends the run early: the current device and the rest of the queue are
  // recorded with reason (their send-log lines and result cells), then the
  // run ends as at its last device, without the completion box.
  void EndRunEarly(const std::string& current_reason);
  // The end of a run: its last line, the end time, the send log file and
  // the device file.
  void RunRecord();
  bool sending_ = false;
  bool run_started_ = false;   // the queue of the run is built
  bool device_ended_ = false;  // the current device's result is recorded
  bool ending_ = false;        // the console is ending: no run starts
};

// "gs" + yyyymmdd + hhnnss + ".log".
std::string GroupSendLogName(const DateTime& end);

// Whether the first line of a script, lower-cased, holds "@zol" or "@qm".
bool ScriptHeaderGood(const std::string& header);

// The destination list line of one device: "ID" + 3 digits, its name in 30
// bytes, its address in 16, then its last result from byte 55.
std::string GroupListLine(int id, const std::string& name, const std::string& ip, const std::string& result);

// At most the first width bytes of a Shift-JIS text, never half a
// double-byte character.
std::string CutSjis(const std::string& text, size_t width);
// The first bytes of a Shift-JIS text, padded with blanks to width; a
// double-byte character that the cut would halve becomes a blank.
std::string FitSjis(const std::string& text, size_t width);

}  // namespace zol
