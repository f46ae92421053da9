// The device editor: its controls, the load and store of a device row
// (EditDataGet, EditDataPut), "登録" with its checks, and the ways in.
#include "telnet/device_editor.h"

#include <algorithm>
#include <vector>

#include "common/scramble.h"
#include "common/text.h"
#include "console/app.h"
#include "console/device_tree.h"
#include "monitor/debug_window.h"
#include "monitor/device_row.h"
#include "monitor/device_table.h"
#include "monitor/icon_view.h"
#include "monitor/monitoring.h"
#include "monitor/system_log.h"

namespace zol {

namespace {

constexpr const char* kKindPower = "電源状態";
constexpr const char* kKindPing = "死活監視";
constexpr const char* kKindTemp = "温度監視";
// Seventeen characters with a space at index 8. Positions 1–5 and 10–13 of kNotifyPos fall inside
// the two eight-character halves and never hit the space.
constexpr const char* kNotifyReset = "00000000 00000000";
// NotifyFlags character (1-based) of each notification box, in the order
// of NotifyChecks.
constexpr int kNotifyPos[9] = {1, 2, 3, 4, 5, 10, 11, 12, 13};
// Names, memo and outlet names: at most this many bytes as typed.
constexpr size_t kNameBytes = 20;
// Rows 1 to 999 are searched for a free row, matching the 999-device limit that StoreAllowed
// reports.
constexpr int kFirstFreeRowLimit = 999;

// Clamps a 1-based index into 1..N, so 0 gives the first element and 9 gives the eighth of eight.
template <typename T, size_t N>
T& Pick(const std::array<T*, N>& all, int i) {
  if (i < 1) i = 1;
  if (i > static_cast<int>(N)) i = static_cast<int>(N);
  return *all[static_cast<size_t>(i - 1)];
}

// An empty prefix always matches. A text shorter than the prefix never matches.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The kind digit of a kind box text; 0 for any text but the two others.
char KindDigit(const std::string& text) {
  if (text == kKindPing) return '1';
  if (text == kKindTemp) return '2';
  return '0';
}

// Sets an editable combo box's text, and the index of the item it names
// (-1 when its list does not hold it).
void SetBoxText(ComboBox& box, const std::string& text) {
  box.SetText(text);
  const std::vector<std::string>& items = box.items.All();
  const auto at = std::find(items.begin(), items.end(), text);
  box.SetItemIndex(at == items.end() ? -1 : static_cast<int>(at - items.begin()));
}

}  // namespace

DeviceEditor::DeviceEditor(App& a) : app(a) {
  SetCaption("機器情報　登録／編集");
  BitBtn1.SetCaption("登録");
  BitBtn2.SetCaption("キャンセル");
  BitBtn3.SetCaption("情報取得");
  BitBtn4.SetCaption("CLS");
  Edit9.SetText("ゾルユニット");
  for (Edit* e : {&Edit9, &MemoEdit}) e->SetMaxBytes(kNameBytes);
  for (int i = 1; i <= 8; ++i) {
    const std::string number = std::to_string(i);
    OutletEdit(i).SetText("Outlet" + number);
    OutletEdit(i).SetMaxBytes(kNameBytes);
    // A comma would shift the fields of OutletNames and ConnectInfo.
    OutletEdit(i).SetRefusedChar(',');
    NamePanel(i).SetCaption(number);
    IconPanel(i).SetCaption(number);
    LogPanel(i).SetCaption(number);
    IconCheck(i).SetCaption("表示する");
    LogCheck(i).SetCaption("記録する");
    // Each box starts with all three kinds. EditDataGet narrows the list to two for each loaded
    // device.
    KindBox(i).items.Assign({kKindPower, kKindPing, kKindTemp});
    KindBox(i).SetText(kKindPower);
    KindBox(i).SetItemIndex(0);
  }
  ComboBox9.items.Assign({"http", "telnet", "なし"});
  ComboBox9.SetText("なし");
  ComboBox9.SetItemIndex(2);
  Edit11.SetText("80");
  MaskEdit1.SetText("kelpo");
  Edit12.SetText("23");
  // The connection fields are stored in ConnectInfo, so the same comma rule applies to them.
  for (TextControl* c : std::initializer_list<TextControl*>{&ComboBox9, &Edit10, &Edit11, &Edit12}) c->SetRefusedChar(',');
  CheckBox26.SetCaption("受信したIPアドレスに対して接続を行う");
  RadioButton1.SetCaption("有効");
  RadioButton2.SetCaption("無効");
  // By default direct power is off and group change is on.
  RadioButton2.SetChecked(true);
  GroupChangeRow.SetCaption("グループ設定変更");
  RadioButton3.SetCaption("有効");
  RadioButton3.SetChecked(true);
  RadioButton4.SetCaption("無効");
  // The captions follow NotifyChecks' order; the last four repeat the first four names at
  // NotifyFlags positions 10 to 13.
  const char* notify[9] = {"注意時", "警報時", "回復時", "タイムアウト時", "IP/MAC アドレス情報添付",
                           "注意時", "警報時", "回復時", "タイムアウト時"};
  for (size_t i = 0; i < 9; ++i) NotifyChecks()[i]->SetCaption(notify[i]);
}

DeviceEditor::~DeviceEditor() = default;

// Each of these accessors takes a 1-based outlet number through Pick, so numbers outside 1 to 8
// fall on the first or last control.
Edit& DeviceEditor::OutletEdit(int i) {
  return Pick(std::array<Edit*, 8>{&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8}, i);
}
Panel& DeviceEditor::NamePanel(int i) {
  return Pick(std::array<Panel*, 8>{&Panel2, &Panel3, &Panel4, &Panel5, &Panel6, &Panel7, &Panel8, &Panel9}, i);
}
Panel& DeviceEditor::IconPanel(int i) {
  return Pick(std::array<Panel*, 8>{&Panel10, &Panel11, &Panel12, &Panel13, &Panel14, &Panel15, &Panel16, &Panel17}, i);
}
CheckBox& DeviceEditor::IconCheck(int i) {
  return Pick(std::array<CheckBox*, 8>{&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5, &CheckBox6,
                                       &CheckBox7, &CheckBox8},
              i);
}
ComboBox& DeviceEditor::KindBox(int i) {
  return Pick(std::array<ComboBox*, 8>{&ComboBox1, &ComboBox2, &ComboBox3, &ComboBox4, &ComboBox5, &ComboBox6,
                                       &ComboBox7, &ComboBox8},
              i);
}
Panel& DeviceEditor::LogPanel(int i) {
  return Pick(std::array<Panel*, 8>{&Panel23, &Panel24, &Panel25, &Panel26, &Panel27, &Panel28, &Panel29, &Panel30}, i);
}
Panel& DeviceEditor::FilePanel(int i) {
  return Pick(std::array<Panel*, 8>{&Panel34, &Panel36, &Panel37, &Panel38, &Panel39, &Panel40, &Panel41, &Panel42}, i);
}
CheckBox& DeviceEditor::LogCheck(int i) {
  return Pick(std::array<CheckBox*, 8>{&CheckBox9, &CheckBox10, &CheckBox11, &CheckBox12, &CheckBox13, &CheckBox14,
                                       &CheckBox15, &CheckBox16},
              i);
}
// CheckBox25 comes fifth, after CheckBox20. The order follows kNotifyPos and the captions, not the
// control numbers.
std::array<CheckBox*, 9> DeviceEditor::NotifyChecks() {
  return {&CheckBox17, &CheckBox18, &CheckBox19, &CheckBox20, &CheckBox25,
          &CheckBox21, &CheckBox22, &CheckBox23, &CheckBox24};
}

// --- Handlers ---

void DeviceEditor::FormCreate() {
  // An EditRow of 0 means a new registration, not an edit of an existing row.
  EditRow = 0;
  ClientWidth = 500;
  ClientHeight = 480;
}

void DeviceEditor::CheckFlg(int n) {
  // n is clamped to 0..8. For example, 4 shows and checks outlets 1 to 4 and hides and unchecks
  // outlets 5 to 8; EditDataGet sets the icon checks again after this call.
  const int m = std::clamp(n, 0, 8);
  for (int k = 1; k <= 8; ++k) {
    const bool visible = k <= m;
    for (Control* c : std::initializer_list<Control*>{&NamePanel(k), &OutletEdit(k), &IconPanel(k), &IconCheck(k),
                                                      &KindBox(k), &LogPanel(k), &FilePanel(k), &LogCheck(k)}) {
      c->SetVisible(visible);
    }
    IconCheck(k).SetChecked(visible);
  }
}

void DeviceEditor::BitBtn2Click() { Close(); }

void DeviceEditor::Close() {
  // A pending identity read is dropped even when the editor is already hidden. FormClose runs only
  // when it was visible.
  EndIdentityRead();
  if (!Visible()) return;
  Hide();
  FormClose();
}

// --- The identity read ---

void DeviceEditor::EndIdentityRead() {
  // Raising the load number makes any question still open in IdentityRead discard its answer.
  ++load_no_;
  // "情報取得" can be asked again.
  if (app.telnet_session().Abandon(this)) BitBtn3.SetEnabled(true);
}

void DeviceEditor::BitBtn3Click() {
  // The session reports back through owner, to IdentityRead or to SessionFailed. It uses the shown
  // IP and the telnet port field.
  SessionRequest r;
  r.mode = 0;
  r.row = 0;
  r.password = MaskEdit1.Text();
  r.host = Panel33.Caption();
  r.port = Edit12.Text();
  r.owner = this;
  app.telnet_session().Start(r);
}

void DeviceEditor::IdentityRead(const SessionRequest&, const IdentityValues& v) {
  // The load number is taken before the modal question, so a close or a new load during it can be
  // detected afterwards.
  const unsigned asked = load_no_;
  // Panel20 holds the outlet count that EditDataGet showed.
  const int n = DecimalOr(Panel20.Caption(), 0);
  std::string text = "下記の情報を設定に入力しますか？\r\r機器名称 : " + v.name + "\r\r";
  // Outlet i's name is the i-th CSV field of the answer.
  for (int i = 1; i <= n; ++i) text += "アウトレット" + std::to_string(i) + ":" + CsvField(v.outlet_names, i) + "\r";
  const bool yes = app.boxes().Show(text, BoxKind::Confirm, BoxButtons::YesNo) == BoxResult::Yes;
  // The editor closed or took another device while the question was open:
  // the values are not that device's.
  if (asked != load_no_) return;
  if (yes) {
    Edit9.SetText(v.name);
    Label1.SetCaption(v.descr);
    // At most eight outlet names are applied, however large n is.
    for (int i = 1; i <= n && i <= 8; ++i) OutletEdit(i).SetText(CsvField(v.outlet_names, i));
  }
  // This also runs when the answer is no: CLS is enabled only while Label1 holds text.
  BitBtn4.SetEnabled(!Label1.Caption().empty());
}

void DeviceEditor::SessionFailed(const SessionRequest&, const std::string& text, BoxKind kind) {
  // The button is enabled again so the read can be retried.
  BitBtn3.SetEnabled(true);
  app.boxes().Show(text, kind, BoxButtons::Ok);
}

// This enables the main form again after OpenRegistration disabled it.
void DeviceEditor::FormClose() { app.MainForm().SetEnabled(true); }

// Every method but telnet, "なし" included, sets port 80.
void DeviceEditor::ComboBox9Change() { Edit11.SetText(ComboBox9.Text() == "telnet" ? "23" : "80"); }

void DeviceEditor::MaskEdit1Change() { BitBtn3.SetEnabled(!MaskEdit1.Text().empty()); }

void DeviceEditor::BitBtn4Click() {
  Label1.SetCaption("");
  BitBtn4.SetEnabled(false);
}

// --- Load ---

void DeviceEditor::EditDataGet(int R) {
  // What an identity read would answer belongs to the device held before.
  EndIdentityRead();
  const Grid& table = app.Form4().StringGrid1;
  const Grid& unreg = app.Form4().StringGrid2;

  GroupChangeRow.SetVisible(true);
  RadioButton3.SetVisible(true);
  RadioButton4.SetVisible(true);

  // Both ways start with one outlet, used when the stored count is not a number.
  int n = 1;
  std::string t;  // one two-digit temperature action code per outlet
  std::array<bool, 8> icon{}, log{};
  std::array<int, 8> kind{};
  std::array<std::string, 8> names;
  if (R > 0) {
    const DeviceRow device(table, R);
    ComboBoxEx1.SetVisible(false);
    n = DecimalOr(device.OutletNum(), 1);
    Panel33.SetCaption(device.IpAddress());
    Edit9.SetText(device.DeviceName());
    Panel18.SetCaption(device.MacAddress());
    const std::string& kinds = device.ItemKinds();
    for (int k = 1; k <= 8; ++k) {
      icon[k - 1] = device.IconFlag(k) == '1';
      // An ItemKinds string shorter than k, or a non-digit, gives kind 0 (power). For example
      // "01200000" makes outlet 2 PING and outlet 3 temperature.
      const char c = static_cast<size_t>(k) <= kinds.size() ? kinds[static_cast<size_t>(k - 1)] : ' ';
      kind[k - 1] = c >= '0' && c <= '9' ? c - '0' : 0;
      log[k - 1] = device.LogFlag(k) == '1';
      names[k - 1] = device.OutletName(k);
    }
    const ConnectInfo connect = device.Connect();
    SetBoxText(ComboBox9, connect.ConnectMethod);
    // The password is read with mode 0; EditDataPut writes it with mode 1.
    MaskEdit1.SetText(Scramble(connect.TelnetPassword, 0));
    Edit12.SetText(std::to_string(connect.TelnetPortNumber()));
    CheckBox26.SetChecked(connect.UseRecvIp == "1");
    const bool direct = connect.DirectPower == "1";
    RadioButton1.SetChecked(direct);
    RadioButton2.SetChecked(!direct);
    // Only "0" turns group change off, so an empty value counts as on. Direct power needs exactly
    // "1".
    const bool group_change = connect.GroupChange != "0";
    RadioButton3.SetChecked(group_change);
    RadioButton4.SetChecked(!group_change);
    // The panel shows this device's own result only, never the one of the
    // device loaded before.
    const std::string& result = device.GroupSendResult();
    Panel51.SetCaption(result.empty() ? std::string() : "最終時間 " + result);
    BitBtn3.SetEnabled(!MaskEdit1.Text().empty());
    Edit11.SetText(connect.ConnectPort);
    // With CheckBox26 checked, the device's received IP is shown instead of the stored connect IP.
    Edit10.SetText(CheckBox26.Checked() ? device.IpAddress() : connect.ConnectIp);
    ComboBoxEx1.SetText(device.GroupName());
    Panel44.SetCaption(ComboBoxEx1.Text());
    MemoEdit.SetText(device.DeviceMemo());
    Label1.SetCaption(device.DeviceInfo());
    BitBtn4.SetEnabled(!Label1.Caption().empty());
    // Loading writes to the table: a non-empty TmpActions replaces TmpActionCopy, and an empty one
    // leaves the earlier copy in place.
    if (!device.Cell(dtcol::TmpActions).empty()) {
      DeviceRowWriter(app.Form4().StringGrid1, R).Set(dtcol::TmpActionCopy, device.Cell(dtcol::TmpActions));
    }
    t = device.TmpActionCopy();
    const std::array<CheckBox*, 9> boxes = NotifyChecks();
    // Each box reads its own NotifyFlags character, at the position given by kNotifyPos.
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetChecked(device.NotifyFlag(kNotifyPos[i]) == '1');
  } else {
    Label1.SetCaption("");
    BitBtn4.SetEnabled(false);
    ComboBoxEx1.SetVisible(true);
    // The MAC is read from characters 2 to 18 of the selected node's text. An empty text skips the
    // search below.
    const std::string mac = Copy(SelectedNodeText(), 2, 17);
    int u = -1;
    for (int r = 1; r < unreg.RowCount() && !mac.empty(); ++r) {
      if (unreg.Cell(5, r) == mac) {
        u = r;
        break;
      }
    }
    // The outlet count comes from column 6 of the unregistered row; a non-number gives 1.
    n = DecimalOr(unreg.Cell(6, u), 1);
    Panel33.SetCaption(unreg.Cell(3, u));
    Edit10.SetText(unreg.Cell(3, u));
    Edit9.SetText("ゾルユニット");
    MemoEdit.SetText("");
    for (int k = 1; k <= 8; ++k) {
      names[k - 1] = "Outlet" + std::to_string(k);
      icon[k - 1] = true;
    }
    SetBoxText(ComboBox9, "なし");
    Edit11.SetText("80");
    // The temperature action codes come from column 28 of the unregistered row.
    t = unreg.Cell(28, u);
    // A new device has no group command result of its own.
    Panel51.SetCaption("");
    // The password, telnet port, CheckBox26, the radio buttons, the
    // notification boxes and BitBtn3 keep what the editor last showed.
  }
  // The kind lists: power and PING for an outlet without a temperature
  // action, power and temperature for one with.
  for (int k = 1; k <= 8; ++k) {
    // The codes are three characters apart: outlet 1 reads characters 1–2 and outlet 2 reads
    // characters 4–5. A missing code or a non-number gives 0, and then PING is offered.
    const int a = DecimalOr(Copy(t, 3 * k - 2, 2), 0);
    KindBox(k).items.Assign({kKindPower, a == 0 ? kKindPing : kKindTemp});
  }
  // CheckFlg resets the icon checks to visibility, so it must run before the loaded icon values
  // are set below.
  CheckFlg(n);
  for (int k = 1; k <= 8; ++k) {
    IconCheck(k).SetChecked(icon[k - 1]);
    ComboBox& box = KindBox(k);
    // The text is set even when the box's list does not offer it.
    SetBoxText(box, kind[k - 1] == 1 ? kKindPing : kind[k - 1] == 2 ? kKindTemp : kKindPower);
    LogCheck(k).SetChecked(log[k - 1]);
  }
  // Panel20 keeps n for IdentityRead.
  Panel20.SetCaption(std::to_string(n));
  for (int k = 1; k <= 8; ++k) OutletEdit(k).SetText(names[k - 1]);
  const DateTime now = app.clock().Now();
  // With R = 0, the new device's log names are formed with row 0.
  for (int k = 1; k <= 8; ++k) FilePanel(k).SetCaption(OutletCsvLogName(R, k, now));
}

// --- Store ---

void DeviceEditor::EditDataPut(int R) {
  DebugWindow& form4 = app.Form4();
  Grid& table = form4.StringGrid1;
  Grid& unreg = form4.StringGrid2;

  // This runs even when nothing is stored later, so a selected node whose text starts with "[" is
  // always removed.
  RemoveSelectedUnregNode();

  std::string names, icon_flags, log_flags, kinds;
  for (int k = 1; k <= 8; ++k) {
    // Every name is followed by a comma, so eight names give "A,B,C,D,E,F,G,H,".
    names += OutletEdit(k).Text() + ",";
    icon_flags += IconCheck(k).Checked() ? '1' : '0';
    log_flags += LogCheck(k).Checked() ? '1' : '0';
    kinds += KindDigit(KindBox(k).Text());
  }

  // Nothing is stored before the data files are loaded: a save would then
  // write the empty table over the device file.
  if (app.group_selector().Enabled()) {
    DeviceTree& tree = app.tree();
    const std::string g = ComboBoxEx1.Text();
    if (tree.TreeView1.Selected() != tree.TreeView1.GetFirstNode()) tree.TreeView1.Select(tree.TreeView1.GetFirstNode());
    int row = 0;
    int n = 1;
    if (R == 0) {
      // The first row from 1 to 999 with an empty MacAddress is used.
      for (int r = 1; r <= kFirstFreeRowLimit && row == 0; ++r) {
        if (table.Cell(dtcol::MacAddress, r).empty()) row = r;
      }
      int u = 0;
      // The live record is matched by the MAC shown in Panel18, against column 5.
      for (int r = 1; r < unreg.RowCount() && u == 0 && !Panel18.Caption().empty(); ++r) {
        if (unreg.Cell(5, r) == Panel18.Caption()) u = r;
      }
      // Without a free row or the device's live record there is nothing to
      // register (BitBtn1Click has said why).
      if (row == 0 || u == 0) {
        Close();
        return;
      }
      // A text contained in no node places no node; the next rebuild
      // places the device by its GroupName.
      if (TreeNode* group_node = FindGroupNode(g)) {
        tree.TreeNewDataSet(group_node, DeviceIdText(row), Edit9.Text());
        tree.TreeNodeRef();
      }
      n = DecimalOr(unreg.Cell(6, u), 1);
      // The live fields are copied from the unregistered row's columns 1 onward. The row is
      // deleted only after all of them have been read.
      for (int k = 0; k < kLiveFields; ++k) table.SetCell(dtcol::Live + k, row, unreg.Cell(1 + k, u));
      form4.StringGrid2ColDelete(u);
    } else {
      row = R;
      // An edited device keeps the outlet count already in its row.
      n = DecimalOr(DeviceRow(table, row).OutletNum(), 1);
      if (TreeNode* node = DeviceNode(row)) tree.TreeView1.SetText(node, DeviceNodeText(row, Edit9.Text()));
    }

    // Column 0 holds the row number as text.
    table.SetCell(0, row, std::to_string(row));
    // SrcMac, when present, replaces MacAddress.
    if (!table.Cell(dtcol::SrcMac, row).empty()) table.SetCell(dtcol::MacAddress, row, table.Cell(dtcol::SrcMac, row));
    const std::string outlet_info = table.Cell(dtcol::PngOutlets, row) + "," + table.Cell(dtcol::PngTargets, row);
    // When both source cells are empty the joined text is just ",", and OutletInfo is left
    // unchanged.
    if (outlet_info != ",") table.SetCell(dtcol::OutletInfo, row, outlet_info);
    // The flags start from the reset pattern, so unchecked boxes are cleared. For example, with
    // only CheckBox17 and CheckBox21 checked the result is "10000000 10000000".
    std::string notify = kNotifyReset;
    const std::array<CheckBox*, 9> boxes = NotifyChecks();
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i]->Checked()) notify[static_cast<size_t>(kNotifyPos[i] - 1)] = '1';
    }
    table.SetCell(dtcol::NotifyFlags, row, notify);
    table.SetCell(dtcol::LiveBase, row, "20");
    const auto bit = [](bool on) { return on ? std::string("1") : std::string("0"); };
    ConnectInfo connect;
    connect.ConnectMethod = ComboBox9.Text();
    connect.ConnectIp = Edit10.Text();
    connect.ConnectPort = Edit11.Text();
    // The password is written with mode 1, the counterpart of EditDataGet's mode 0.
    connect.TelnetPassword = Scramble(MaskEdit1.Text(), 1);
    connect.TelnetPort = Edit12.Text();
    connect.UseRecvIp = bit(CheckBox26.Checked());
    connect.DirectPower = bit(RadioButton1.Checked());
    connect.GroupChange = bit(RadioButton3.Checked());
    DeviceRowWriter(table, row).SetConnect(connect);
    table.SetCell(dtcol::IpAddress, row, Panel33.Caption());
    table.SetCell(dtcol::LogFlags, row, log_flags);
    table.SetCell(dtcol::IconFlags, row, icon_flags);
    table.SetCell(dtcol::ItemKinds, row, kinds);
    table.SetCell(dtcol::DeviceName, row, Edit9.Text());
    table.SetCell(dtcol::GroupName, row, g);
    table.SetCell(dtcol::DeviceMemo, row, MemoEdit.Text());
    table.SetCell(dtcol::DeviceInfo, row, Label1.Caption());
    table.SetCell(dtcol::OutletNames, row, names);
    // LastRow only ever grows to cover this row; it is never lowered here.
    if (form4.LastRow < row) form4.LastRow = row;

    // Every item back to "不明"; the icons are made again and evaluated
    // against it.
    std::string images;
    for (int k = 0; k < kOutletSlots; ++k) images += "0009 ";
    table.SetCell(dtcol::ItemImages, row, images);
    IconView& icons = app.icons();
    // Outlets beyond n, or beyond kOutletSlots, keep their icons. Each outlet within them loses
    // its icon, and gets a new one only when its icon flag is set.
    for (int k = 1; k <= std::min(n, kOutletSlots); ++k) {
      icons.ListDataDel(row, k);
      if (icon_flags[static_cast<size_t>(k - 1)] == '1') icons.ListDataNew(row, k);
    }
  }
  // Close runs on every path, including when nothing was stored.
  Close();
}

// --- "登録" ---

bool DeviceEditor::StoreAllowed() {
  // The box is shown and false returned, so each check ends with a single return.
  auto refuse = [this](const std::string& text, BoxKind kind) {
    app.boxes().Show(text, kind, BoxButtons::Ok);
    return false;
  };
  if (!app.group_selector().Enabled()) {
    return refuse("データファイルが読み込まれていないため保存できません。", BoxKind::Error);
  }
  // A field holding characters that Shift-JIS cannot hold would be stored
  // with "?" in their place.
  if (const char* field = UnheldField({{&Edit9, "機器名称"},
                                       {&MemoEdit, "メモ"},
                                       {&Edit1, "アウトレット名称1"},
                                       {&Edit2, "アウトレット名称2"},
                                       {&Edit3, "アウトレット名称3"},
                                       {&Edit4, "アウトレット名称4"},
                                       {&Edit5, "アウトレット名称5"},
                                       {&Edit6, "アウトレット名称6"},
                                       {&Edit7, "アウトレット名称7"},
                                       {&Edit8, "アウトレット名称8"},
                                       {&Edit10, "IPアドレス"},
                                       {&Edit11, "PORT"},
                                       {&MaskEdit1, "パスワード"},
                                       {&Edit12, "TELNET PORT"}})) {
    return refuse(UnheldMessage(field), BoxKind::Warning);
  }
  if (EditRow == 0) {
    const std::string& g = ComboBoxEx1.Text();
    const std::vector<std::string>& groups = ComboBoxEx1.items.All();
    // An empty text, any text starting with "G000", or a text typed but not in the list is
    // refused.
    if (g.empty() || StartsWith(g, "G000") || std::find(groups.begin(), groups.end(), g) == groups.end()) {
      return refuse("登録するグループを選択してください。", BoxKind::Warning);
    }
    const Grid& table = app.Form4().StringGrid1;
    bool free_row = false;
    // This is the same row search that EditDataPut uses to pick its row.
    for (int r = 1; r <= kFirstFreeRowLimit && !free_row; ++r) free_row = table.Cell(dtcol::MacAddress, r).empty();
    if (!free_row) return refuse("登録できる機器は999台までです。", BoxKind::Error);
    const Grid& unreg = app.Form4().StringGrid2;
    bool listed = false;
    // The MAC in Panel18 is matched against column 5, as EditDataPut does.
    for (int r = 1; r < unreg.RowCount() && !listed && !Panel18.Caption().empty(); ++r) {
      listed = unreg.Cell(5, r) == Panel18.Caption();
    }
    if (!listed) return refuse("登録する機器が未登録リストにありません。", BoxKind::Error);
  } else if (!DeviceNode(EditRow)) {
    return refuse(DeviceIdText(EditRow) + "はツリーにないため保存できません。", BoxKind::Error);
  }
  return true;
}

void DeviceEditor::BitBtn1Click() {
  if (!StoreAllowed()) return;
  app.monitoring().ButtonPushMode();
  EditDataPut(EditRow);
  // A data file that cannot be written ends the registration after its box.
  if (!app.Form4().SettingDataSave()) return;
  app.tree().ReStetingData();
  app.Form4().LastDataCnt();
}

// --- The ways in ---

void DeviceEditor::OpenRegistration() {
  PageControl1.SetActivePageIndex(0);
  // The MAC is taken from characters 2 to 18 of the selected node's text, as EditDataGet does for
  // a new device.
  Panel18.SetCaption(Copy(SelectedNodeText(), 2, 17));
  const ComboBox& selector = app.group_selector();
  std::vector<std::string> groups = selector.items.All();
  if (!groups.empty()) groups.pop_back();  // the fixed group G000
  ComboBoxEx1.items.Assign(std::move(groups));
  // When the main selector shows a group that is not in the list, the index is -1 and StoreAllowed
  // refuses the group.
  SetBoxText(ComboBoxEx1, selector.Text());
  // The main form stays disabled until FormClose.
  app.MainForm().SetEnabled(false);
  // EditRow is set before the load, because StoreAllowed and BitBtn1Click read it later.
  EditRow = 0;
  EditDataGet(0);
  Show();
}

// Unlike a registration, an edit leaves the main form enabled.
void DeviceEditor::OpenEdit(int row) {
  EditRow = row;
  PageControl1.SetActivePageIndex(0);
  EditDataGet(row);
  Show();
}

// Writes a row back without showing the editor, without StoreAllowed's checks and without
// SettingDataSave. The Close at the end of EditDataPut hides nothing when the editor is not
// visible.
void DeviceEditor::EditDataGetPut(int row) {
  EditRow = row;
  EditDataGet(row);
  EditDataPut(row);
}

// --- The tree ---

std::string DeviceEditor::SelectedNodeText() const {
  const TreeNode* node = app.tree().TreeView1.Selected();
  // Empty when no node is selected.
  return node ? node->Text() : std::string();
}

void DeviceEditor::RemoveSelectedUnregNode() {
  TreeView& tree = app.tree().TreeView1;
  TreeNode* node = tree.Selected();
  // Only a node whose text starts with "[" is removed; any other selection is left in place.
  if (node && StartsWith(node->Text(), "[")) tree.Delete(node);
}

TreeNode* DeviceEditor::FindGroupNode(const std::string& group) const {
  // An empty text is contained in no node.
  if (group.empty()) return nullptr;
  for (TreeNode* node : app.tree().TreeView1.Nodes()) {
    // This is a substring match in Nodes order, so the first node whose text contains the group
    // text is returned, even if that node belongs to another group.
    if (node->Text().find(group) != std::string::npos) return node;
  }
  return nullptr;
}

TreeNode* DeviceEditor::DeviceNode(int row) const {
  // Device nodes hang under the groups; no other node's text begins with
  // "ID", and a device has one node. The rebuild has just added the node it
  // passes as its group's last child, so that place is looked at first.
  const std::string id = DeviceIdText(row);
  const TreeView& tree = app.tree().TreeView1;
  // First pass: only the last child of each top node is checked.
  for (size_t g = 0; g < tree.TopCount(); ++g) {
    const TreeNode* group = tree.Top(g);
    TreeNode* last = group->Count() ? group->Item(group->Count() - 1) : nullptr;
    if (last && StartsWith(last->Text(), id)) return last;
  }
  // Second pass: every child of every top node is checked in order.
  for (size_t g = 0; g < tree.TopCount(); ++g) {
    const TreeNode* group = tree.Top(g);
    for (size_t i = 0; i < group->Count(); ++i) {
      if (StartsWith(group->Item(i)->Text(), id)) return group->Item(i);
    }
  }
  return nullptr;
}

}  // namespace zol
