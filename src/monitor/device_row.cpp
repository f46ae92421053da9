/*
 * Cuts the comma-separated cells of a device-table row into their fields and puts them back.
 * ConnectInfo is read into its eight fields and joined again. The outlet and receive fields are
 * read as views into the cells. GroupChange is replaced in place without touching the other
 * fields.
 */
#include "monitor/device_row.h"

#include "common/text.h"

namespace zol {

ConnectInfo ConnectInfo::Of(const std::string& cell) {
  ConnectInfo c;
  c.ConnectMethod = CsvField(cell, 1);
  c.ConnectIp = CsvField(cell, 2);
  c.ConnectPort = CsvField(cell, 3);
  c.TelnetPassword = CsvField(cell, 4);
  c.TelnetPort = CsvField(cell, 5);
  c.UseRecvIp = CsvField(cell, 6);
  c.DirectPower = CsvField(cell, 7);
  c.GroupChange = CsvField(cell, 8);
  return c;
}

std::string ConnectInfo::Text() const {
  return ConnectMethod + "," + ConnectIp + "," + ConnectPort + "," + TelnetPassword + "," + TelnetPort + "," +
         UseRecvIp + "," + DirectPower + "," + GroupChange;
}

int ConnectInfo::TelnetPortNumber() const { return DecimalOr(TelnetPort, 23); }

std::string_view DeviceRow::OutletName(int outlet) const { return CsvFieldView(OutletNames(), outlet); }
std::string_view DeviceRow::OutletNum() const { return CsvFieldView(OutletInfo(), 1); }
std::string_view DeviceRow::PingWatchNum() const { return CsvFieldView(OutletInfo(), 2); }
std::string_view DeviceRow::PrevRecvDate() const { return CsvFieldView(PrevRecv(), 1); }
std::string_view DeviceRow::PrevRecvTime() const { return CsvFieldView(PrevRecv(), 2); }

void DeviceRowWriter::SetGroupChange(const std::string& value) {
  constexpr int kGroupChangeField = 8;
  std::string text = ConnectInfoText();
  int fields = 1;
  for (char c : text) fields += c == ',';
  for (; fields < kGroupChangeField; ++fields) text += ',';
  Set(dtcol::ConnectInfo, CsvSetField(text, value, kGroupChangeField));
}

}  // namespace zol
