/*
 * Fills and paints the detail grid beside the device tree. A tree click takes the selected node's
 * first and second ancestor texts. A first-level text of "ID" plus a number picks the device's row
 * of the device table, and the second-level text picks which of seven views is written: states,
 * outlets, temperature, network, settings, log files or memo. The free functions turn item codes
 * and states into the words shown, and DetailTextColor colors those words when cells are drawn.
 */
#include "console/detail_grid.h"

#include <algorithm>

#include "common/text.h"
#include "console/app.h"
#include "console/device_tree.h"
#include "monitor/debug_window.h"
#include "monitor/device_row.h"
#include "monitor/device_table.h"
#include "monitor/item_state.h"
#include "monitor/system_log.h"

namespace zol {

// Mode 1 reads a power word: any nonzero number, such as "1", gives ON, while zero or a non-number
// gives OFF. Mode 3 names monitoring kind 0, 1 or 2; other numbers and other modes give an empty
// text.
std::string ItemCodeText(const std::string& code, int mode) {
  if (mode == 1) return DecimalOr(code, 0) != 0 ? "ON" : "OFF";
  if (mode == 3) {
    switch (DecimalOr(code, 0)) {
      case 0: return "電源状態";
      case 1: return "PING監視";
      case 2: return "温度監視";
      default: return std::string();
    }
  }
  return std::string();
}

std::string ItemStateText(const std::string& code) {
  // The state is all that follows the kind digit: a code of another length
  // (a kind without a code, a judgement word beyond the known ones) names no
  // state of the table.
  if (code.size() != 2) return std::string();
  // Example: "12" is kind 1, state 2, which reads 異常, and "08" gives TimeOut for any kind from 0
  // to 2. The -1 fallback lies outside every accepted range, so an unreadable digit gives an empty
  // text.
  const int k = CodeDigit(code, 0, -1);
  const int s = CodeDigit(code, 1, -1);
  if (k < 0 || k > 2) return std::string();
  if (s == 8) return "TimeOut";
  if (s == 9) return "不明";
  // An empty entry is a state its kind does not have, shown as a blank.
  static const char* const kTexts[3][4] = {
      {"電源OFF", "電源ON", "", ""},
      {"正常", "注意", "異常", "回復中"},
      {"正常", "注意", "警報", ""},
  };
  if (s < 0 || s > 3) return std::string();
  return kTexts[k][s];
}

// Column 2 colors the state words of ItemStateText and column 1 colors only ON; any other text or
// column keeps the grid's own color.
std::optional<Color> DetailTextColor(int col, const std::string& text) {
  if (col == 2) {
    if (text == "電源ON" || text == "正常") return kDetailGreen;
    if (text == "TimeOut" || text == "不明") return kDetailBlue;
    if (text == "注意") return kDetailOlive;
    if (text == "警報" || text == "異常") return kDetailRed;
  } else if (col == 1) {
    if (text == "ON") return kDetailGreen;
  }
  return std::nullopt;
}

DetailGrid::DetailGrid(App& a) : app(a) {
  // One fixed row and one fixed column; the five widths cover columns 0 to 4, of which the views
  // write only 0 to 2.
  StringGrid2.SetFixed(1, 1);
  StringGrid2.SetColWidths({16, 73, 123, 62, 62});
  StringGrid2.SetDefaultRowHeight(16);
}

void DetailGrid::StringGridSelectClear() {
  // Row -1 leaves no row selected, and the grid is scrolled back to its first non-fixed cell.
  StringGrid2.SetRow(-1);
  StringGrid2.SetLeftCol(1);
  StringGrid2.SetTopRow(1);
}

void DetailGrid::TreeView1Click() {
  const TreeNode* node = app.tree().TreeView1.Selected();
  NodeClick(DeviceTree::NodeAncestorText(node, 1), DeviceTree::NodeAncestorText(node, 2));
}

void DetailGrid::NodeClick(const std::string& level1, const std::string& level2) {
  StringGridSelectClear();
  // For "ID012" the copy reads 12. Nodes outside a device, or with an ID of 0 or no number, leave
  // the grid with its previous contents, only deselected.
  const int r = DecimalOr(Copy(level1, 3, 3), 0);
  if (level1.compare(0, 2, "ID") == 0 && r >= 1) TreeDataState(r, level2);
}

void DetailGrid::TreeDataState(int R, const std::string& category) {
  const DeviceRow device(app.Form4().StringGrid1, R);
  auto cell = [&](int col) -> const std::string& { return device.Cell(col); };
  // The outlet count of the last datagram. Devices send 1 to 8; a forged
  // count word may read up to 9999, of which only the grid's rows are shown.
  const int n = std::min(DecimalOr(cell(dtcol::OlCount), 0), kDataRows);

  Grid& g = StringGrid2;
  // Every cell is blanked first, so a view with fewer rows, or a category that none of the
  // branches below matches, leaves nothing of the previous view.
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) g.SetCell(c, r, std::string());
  auto row = [&g](int r, const std::string& c0, const std::string& c1, const std::string& c2) {
    g.SetCell(0, r, c0);
    g.SetCell(1, r, c1);
    g.SetCell(2, r, c2);
  };

  // A node without a second level, the device node itself, shows the network view.
  const std::string& cat = category.empty() ? std::string("ネットワーク") : category;
  if (cat == "状態表示") {
    row(0, "No", "設定内容", "状態");
    // Item i takes the i-th character of the item kinds as its kind and its state from the item
    // states, one row per outlet counted above.
    for (int i = 1; i <= n; ++i)
      row(i, std::to_string(i), ItemCodeText(Copy(device.ItemKinds(), i, 1), 3),
          ItemStateText(app.item_states().ItemState(R, i)));
  } else if (cat == "アウトレット") {
    row(0, "No", "電源状態", "アウトレット名称");
    for (int i = 1; i <= n; ++i)
      row(i, std::to_string(i), ItemCodeText(WordAt(cell(dtcol::PngPower), i), 1),
          std::string(device.OutletName(i)));
  } else if (cat == "温度監視") {
    row(0, "", "名", "値");
    // The ℃ suffix of all six thresholds depends on the upper alarm alone being filled; the
    // current temperature gets it only when it is itself filled.
    const std::string u = cell(dtcol::UpperAlarm).empty() ? "" : "℃";
    const std::string& cur = cell(dtcol::CurTemp);
    row(1, "", "現在温度", cur.empty() ? cur : cur + "℃");
    row(2, "", "上限警報", cell(dtcol::UpperAlarm) + u);
    row(3, "", "上限注意", cell(dtcol::UpperCaution) + u);
    row(4, "", "上限Hys", cell(dtcol::UpperHys) + u);
    row(5, "", "下限警報", cell(dtcol::LowerAlarm) + u);
    row(6, "", "下限注意", cell(dtcol::LowerCaution) + u);
    row(7, "", "下限Hys", cell(dtcol::LowerHys) + u);
    row(8, "", "UpperOff", cell(dtcol::UpperOff));
    row(9, "", "LowerOff", cell(dtcol::LowerOff));
    row(10, "", "Status", cell(dtcol::Status));
    row(11, "", "ActionStatus", cell(dtcol::ActionStatus));
    row(12, "", "TempEnabled", cell(dtcol::TempEnabled));
    row(13, "", "TestMode", cell(dtcol::TestMode));
    row(14, "", "TestSimMode", cell(dtcol::TestSimMode));
  } else if (cat == "ネットワーク") {
    row(0, "", "名", "値");
    row(1, "", "更新日時", cell(dtcol::RecvDate) + " " + cell(dtcol::RecvTime));
    const std::string& mac = device.MacAddress();
    // An address starting with FF:FF:FF carries a terminal number instead: two of its byte pairs
    // are read as one hex number and zero-padded to three digits, so hex 012C gives 300.
    if (mac.compare(0, 8, "FF:FF:FF") == 0)
      row(2, "", "ターミナルID", ZeroPad(HexToInt(Copy(mac, 13, 2) + Copy(mac, 16, 2)), 3));
    else
      row(2, "", "MACアドレス", mac);
    row(3, "", "IPアドレス", device.IpAddress());
    const ConnectInfo connect = device.Connect();
    row(4, "", "接続方式", connect.ConnectMethod);
    row(5, "", "接続IPアドレス", connect.ConnectIp);
    row(6, "", "接続PORT", connect.ConnectPort);
  } else if (cat == "設定内容") {
    row(0, "No", "名", "値");
    row(1, "", "ID番号", DeviceIdText(R));
    row(2, "", "機器名称", device.DeviceName());
    row(3, "", "グループ名", GroupBaseText(device.GroupName()));
    row(4, "", "アウトレット数", std::string(device.OutletNum()));
    row(5, "", "PING監視数", std::string(device.PingWatchNum()));
    row(6, "", "前回受信時間", device.PrevRecv());
  } else if (cat == "ログ記録") {
    row(0, "No", "記録", "ファイル名");
    const DateTime now = app.clock().Now();
    // Log file names are built for the current time on the run's clock, so the names shown follow
    // the moment of the click.
    for (int i = 1; i <= n; ++i)
      row(i, std::to_string(i), device.LogFlag(i) == '1' ? "有効" : "無効",
          OutletCsvLogName(R, i, now));
  } else if (cat == "メモ") {
    row(0, "", "", "メモ内容");
    // The memo goes into a single cell, column 2 of row 1.
    g.SetCell(2, 1, device.DeviceMemo());
  }
}

CellDrawing DetailGrid::StringGrid2DrawCell(int col, int row, const CellRect& rect) const {
  CellDrawing d;
  // Only the setting and state columns are drawn here, with the color from DetailTextColor and a
  // 2-pixel inset; other columns get the drawing back as built.
  if (col != 1 && col != 2) return d;
  d.draw = true;
  d.text = StringGrid2.Cell(col, row);
  d.color = DetailTextColor(col, d.text);
  d.x = rect.left + 2;
  d.y = rect.top + 2;
  return d;
}

}  // namespace zol
