// A typed view of one row of the device table (Form4.StringGrid1): its
// cells by the names of their columns, and the fields inside the cells
// (ConnectInfo, the flag strings, OutletNames, OutletInfo, PrevRecv) by
// theirs. Nothing is copied out of the grid and nothing is normalised: a
// read gives the cell's own text (or the field's, as CsvField cuts it), a
// write puts the text given into the cell, so the grid and the device file
// keep their format byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "common/controls.h"
#include "monitor/device_table.h"

namespace zol {

// ConnectInfo (column 5): eight fields joined by ",", in this order.
struct ConnectInfo {
  std::string ConnectMethod;   // "telnet", "http" or "なし"
  std::string ConnectIp;       // host of the connect button and of sessions
  std::string ConnectPort;     // port of the connect button
  std::string TelnetPassword;  // stored through Scramble mode 1
  std::string TelnetPort;      // port of sessions; readers take 23 when it is no number
  std::string UseRecvIp;       // "1": sessions connect to IpAddress instead of ConnectIp
  std::string DirectPower;     // "1": the device window may switch outlets
  std::string GroupChange;     // "1": the device takes part in group sends

  // The fields of a cell as CsvField takes them (a missing field is empty).
  static ConnectInfo Of(const std::string& cell);
  // The eight fields joined by ",".
  std::string Text() const;
  // TelnetPort as a number, 23 when it is none.
  int TelnetPortNumber() const;
  // The host a session connects to: IpAddress (given) when UseRecvIp is "1",
  // else ConnectIp.
  const std::string& SessionHost(const std::string& ip_address) const {
    return UseRecvIp == "1" ? ip_address : ConnectIp;
  }
};

class DeviceRow {
 public:
  DeviceRow(const Grid& table, int row) : table_(table), row_(row) {}
  int Row() const { return row_; }
  // Any cell of the row, the live record's among them (dtcol names them).
  const std::string& Cell(int col) const { return table_.Cell(col, row_); }

  const std::string& MacAddress() const { return Cell(dtcol::MacAddress); }
  const std::string& OutletInfo() const { return Cell(dtcol::OutletInfo); }
  const std::string& ConnectInfoText() const { return Cell(dtcol::ConnectInfo); }
  const std::string& IpAddress() const { return Cell(dtcol::IpAddress); }
  const std::string& LogFlags() const { return Cell(dtcol::LogFlags); }
  const std::string& IconFlags() const { return Cell(dtcol::IconFlags); }
  const std::string& ItemKinds() const { return Cell(dtcol::ItemKinds); }
  const std::string& DeviceName() const { return Cell(dtcol::DeviceName); }
  const std::string& OutletNames() const { return Cell(dtcol::OutletNames); }
  const std::string& GroupName() const { return Cell(dtcol::GroupName); }
  const std::string& DeviceMemo() const { return Cell(dtcol::DeviceMemo); }
  const std::string& GroupSendResult() const { return Cell(dtcol::GroupSendResult); }
  const std::string& DeviceInfo() const { return Cell(dtcol::DeviceInfo); }
  const std::string& NotifyFlags() const { return Cell(dtcol::NotifyFlags); }
  const std::string& TmpActionCopy() const { return Cell(dtcol::TmpActionCopy); }
  const std::string& ItemImages() const { return Cell(dtcol::ItemImages); }
  const std::string& PrevRecv() const { return Cell(dtcol::PrevRecv); }
  const std::string& RecvTick() const { return Cell(dtcol::RecvTick); }
  const std::string& RecvDate() const { return Cell(dtcol::RecvDate); }
  const std::string& RecvTime() const { return Cell(dtcol::RecvTime); }
  const std::string& CurTemp() const { return Cell(dtcol::CurTemp); }

  ConnectInfo Connect() const { return ConnectInfo::Of(ConnectInfoText()); }
  // Field `outlet` (1-based) of OutletNames, empty when it has none.
  std::string_view OutletName(int outlet) const;
  // OutletInfo's fields: OutletNum (1) and PingWatchNum (2), as text.
  std::string_view OutletNum() const;
  std::string_view PingWatchNum() const;
  // Character pos (1-based) of LogFlags, IconFlags and NotifyFlags; '\0'
  // past the cell's end.
  char LogFlag(int outlet) const { return FlagAt(LogFlags(), outlet); }
  char IconFlag(int outlet) const { return FlagAt(IconFlags(), outlet); }
  char NotifyFlag(int pos) const { return FlagAt(NotifyFlags(), pos); }
  // PrevRecv's fields: the date and the time of the datagram before the last.
  std::string_view PrevRecvDate() const;
  std::string_view PrevRecvTime() const;

 private:
  static char FlagAt(const std::string& flags, int pos) {
    return pos >= 1 && static_cast<size_t>(pos) <= flags.size() ? flags[static_cast<size_t>(pos - 1)] : '\0';
  }
  const Grid& table_;
  int row_;
};

// A row to write: each setter puts its text into its cell as it is.
class DeviceRowWriter : public DeviceRow {
 public:
  DeviceRowWriter(Grid& table, int row) : DeviceRow(table, row), grid_(table) {}
  void Set(int col, const std::string& text) { grid_.SetCell(col, Row(), text); }
  void SetConnect(const ConnectInfo& info) { Set(dtcol::ConnectInfo, info.Text()); }
  // ConnectInfo's GroupChange field alone: a cell of fewer than eight fields
  // gains empty ones up to it, and the fields after it stay as they are.
  void SetGroupChange(const std::string& value);
  void SetGroupSendResult(const std::string& text) { Set(dtcol::GroupSendResult, text); }
  void SetItemImages(const std::string& text) { Set(dtcol::ItemImages, text); }

 private:
  Grid& grid_;
};

}  // namespace zol
