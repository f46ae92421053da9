// The device editor (Form5): the dialog in which the operator registers a
// device heard but not registered yet and edits a registered device's
// settings. Its load and store pair, EditDataGet and EditDataPut, is the one
// path of a device row's settings columns: the tree rebuild passes every
// placed device through it, so it is also the row's normalising load and
// store. Its identity read ("情報取得") is a session of the telnet session
// engine (telnet/telnet_session.h) owned by the editor and by the device it
// holds: closing the editor or loading another device ends it.
#pragma once

#include <array>
#include <string>

#include "common/controls.h"
#include "common/platform.h"
#include "console/app.h"
#include "telnet/telnet_session.h"

namespace zol {

class DeviceEditor : public Form, public SessionOwner {
 public:
  explicit DeviceEditor(App& app);
  ~DeviceEditor();
  DeviceEditor(const DeviceEditor&) = delete;
  DeviceEditor& operator=(const DeviceEditor&) = delete;

  App& app;

  // Client area, the size of the panel holding all controls.
  int ClientWidth = 0, ClientHeight = 0;

  // --- Above the tabs ---
  ComboBox ComboBoxEx1;  // "登録するグループ": the group of a new device
  Panel Panel44;         // the group of a registered device (not changeable here)
  Panel Panel18;         // "MACアドレス"
  Button BitBtn1;        // "登録"
  Button BitBtn2;        // "キャンセル"
  PageControl PageControl1;  // 0 "名称登録", 1 "接続", 2 "ログ保存", 3 "通知機能", 4 "情報"

  // --- Tab "名称登録" ---
  Edit Edit9;       // "機器名称"
  Edit MemoEdit;    // "メモ"
  Panel Panel2, Panel3, Panel4, Panel5, Panel6, Panel7, Panel8, Panel9;  // outlet numbers
  Edit Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8;  // outlet names
  Panel Panel10, Panel11, Panel12, Panel13, Panel14, Panel15, Panel16, Panel17;  // icon row numbers
  CheckBox CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8;  // "表示する"
  ComboBox ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7, ComboBox8;  // item kinds
  Label Label1;     // device description (DeviceInfo)
  Button BitBtn4;   // "CLS"

  // --- Tab "接続" ---
  ComboBox ComboBox9;  // "接続方法"
  Edit Edit10;         // "IPアドレス"
  CheckBox CheckBox26; // "受信したIPアドレスに対して接続を行う"
  Edit Edit11;         // "PORT"
  Edit MaskEdit1;      // "パスワード", shown as "*"
  Edit Edit12;         // "TELNET PORT"
  RadioButton RadioButton1, RadioButton2;  // "ダイレクト電源制御": "有効", "無効"
  Panel GroupChangeRow;                    // the label of the row "グループ設定変更"
  RadioButton RadioButton3, RadioButton4;  // "グループ設定変更": "有効", "無効"
  Panel Panel51;       // time of the last group command result
  Button BitBtn3;      // "情報取得"
  Memo Memo1;          // command script of the last group send, line 0 the header
  Memo Memo2;          // session transcript (never cleared; a bounded tail)

  // --- Tab "ログ保存" ---
  Panel Panel23, Panel24, Panel25, Panel26, Panel27, Panel28, Panel29, Panel30;  // row numbers
  Panel Panel34, Panel36, Panel37, Panel38, Panel39, Panel40, Panel41, Panel42;  // CSV log file names
  CheckBox CheckBox9, CheckBox10, CheckBox11, CheckBox12, CheckBox13, CheckBox14, CheckBox15,
      CheckBox16;  // "記録する"

  // --- Tab "通知機能" ---
  // "E-MAIL 送信条件": 注意時, 警報時, 回復時, タイムアウト時, IP/MAC アドレス情報添付.
  CheckBox CheckBox17, CheckBox18, CheckBox19, CheckBox20, CheckBox25;
  // "通知音設定": 注意時, 警報時, 回復時, タイムアウト時.
  CheckBox CheckBox21, CheckBox22, CheckBox23, CheckBox24;

  // --- Tab "情報" ---
  Panel Panel20;  // "アウトレット数"
  Panel Panel33;  // "IPアドレス"

  // The eight rows of the four lists, by outlet number 1..8 (clipped).
  Edit& OutletEdit(int i);        // Edit1 .. Edit8
  Panel& NamePanel(int i);        // Panel2 .. Panel9
  Panel& IconPanel(int i);        // Panel10 .. Panel17
  CheckBox& IconCheck(int i);     // CheckBox1 .. CheckBox8
  ComboBox& KindBox(int i);       // ComboBox1 .. ComboBox8
  Panel& LogPanel(int i);         // Panel23 .. Panel30
  Panel& FilePanel(int i);        // Panel34, Panel36 .. Panel42
  CheckBox& LogCheck(int i);      // CheckBox9 .. CheckBox16
  // The nine notification boxes in the order of their NotifyFlags
  // characters 1-5 and 10-13.
  std::array<CheckBox*, 9> NotifyChecks();

  // --- The editor (telnet/device_editor.cpp) ---
  int EditRow = 0;  // the device row being edited, 0 for a new device
  void FormCreate();
  // Shows rows 1..n (n clipped to 0..8) of the four eight-row lists, hides
  // the others; a shown icon box is checked, a hidden one unchecked.
  void CheckFlg(int n);
  // Fills the controls from device row R, or for R = 0 from the
  // unregistered device selected in the tree.
  void EditDataGet(int R);
  // Stores the controls into row R, or registers the new device for R = 0;
  // closes the editor. For R = 0 the checks of BitBtn1Click come first.
  void EditDataPut(int R);
  void BitBtn1Click();  // "登録"
  void BitBtn2Click();  // "キャンセル"
  // Closes the editor (its frame, "キャンセル", ButtonPushMode, a store):
  // hidden, then FormClose.
  void Close();
  void FormClose();     // the main window comes back
  // The operator changed the connection method.
  void ComboBox9Change();
  void MaskEdit1Change();
  void BitBtn4Click();  // "CLS"
  // The ways in. Registration of the unregistered device whose node the
  // tree has selected (the main window is disabled until the editor
  // closes); editing of device row; the tree rebuild's pass of a placed
  // device, not shown.
  void OpenRegistration();
  void OpenEdit(int row);
  void EditDataGetPut(int row);

  // --- The identity read (telnet/device_editor.cpp) ---
  // "情報取得": reads the name, description and outlet names of the
  // device in the editor, for this editor and the device it holds now.
  void BitBtn3Click();
  // The engine's answers to the editor's identity read: the confirmation
  // that fills the fields (only while the editor still holds the device it
  // asked about), and the error boxes.
  void IdentityRead(const SessionRequest& request, const IdentityValues& values) override;
  void SessionFailed(const SessionRequest& request, const std::string& text, BoxKind kind) override;

 private:
  // What BitBtn1Click checks before anything closes or changes; false after
  // its message box.
  bool StoreAllowed();
  // The tree's side of the load and store: the selected node's text (empty
  // for none); the selected node removed when it is an unregistered device;
  // the first node in tree order whose text contains group (none for an
  // empty group); the first node whose text begins with the device's ID
  // text.
  std::string SelectedNodeText() const;
  void RemoveSelectedUnregNode();
  TreeNode* FindGroupNode(const std::string& group) const;
  TreeNode* DeviceNode(int row) const;

  // The editor's identity read ends, without any result, when the editor
  // closes or loads a device; a confirmation still open then fills nothing.
  void EndIdentityRead();
  unsigned load_no_ = 0;  // raised at every load and close
};

}  // namespace zol
