// The typed view of a device-table row: each name reads its own cell or
// field as the hand-split readers did, and a write leaves the cell's text
// exactly as given.
#include <gtest/gtest.h>

#include <string>

#include "monitor/device_row.h"

namespace zol {
namespace {

TEST(DeviceRowTest, ReadsEachCellAndFieldByItsName) {
  Grid table(70, 5);
  table.SetCell(dtcol::ConnectInfo, 2, "telnet,10.0.0.5,8080,ABCD,2323,1,0,1");
  table.SetCell(dtcol::OutletInfo, 2, "8,4");
  table.SetCell(dtcol::OutletNames, 2, "Router,Web,,DB,");
  table.SetCell(dtcol::IconFlags, 2, "101");
  table.SetCell(dtcol::NotifyFlags, 2, "00001000 01000000");
  table.SetCell(dtcol::PrevRecv, 2, "2024/05/01,09:00:00");
  table.SetCell(dtcol::IpAddress, 2, "192.168.1.9");
  const DeviceRow row(table, 2);
  const ConnectInfo c = row.Connect();
  EXPECT_EQ(c.ConnectMethod, "telnet");
  EXPECT_EQ(c.ConnectIp, "10.0.0.5");
  EXPECT_EQ(c.ConnectPort, "8080");
  EXPECT_EQ(c.TelnetPassword, "ABCD");
  EXPECT_EQ(c.TelnetPort, "2323");
  EXPECT_EQ(c.UseRecvIp, "1");
  EXPECT_EQ(c.DirectPower, "0");
  EXPECT_EQ(c.GroupChange, "1");
  EXPECT_EQ(c.TelnetPortNumber(), 2323);
  EXPECT_EQ(c.SessionHost(row.IpAddress()), "192.168.1.9");
  EXPECT_EQ(row.OutletNum(), "8");
  EXPECT_EQ(row.PingWatchNum(), "4");
  EXPECT_EQ(row.OutletName(1), "Router");
  EXPECT_EQ(row.OutletName(3), "");
  EXPECT_EQ(row.OutletName(4), "DB");
  EXPECT_EQ(row.OutletName(9), "");
  EXPECT_EQ(row.IconFlag(1), '1');
  EXPECT_EQ(row.IconFlag(2), '0');
  EXPECT_EQ(row.IconFlag(4), '\0');  // past the cell's end
  EXPECT_EQ(row.NotifyFlag(5), '1');
  EXPECT_EQ(row.NotifyFlag(11), '1');
  EXPECT_EQ(row.PrevRecvDate(), "2024/05/01");
  EXPECT_EQ(row.PrevRecvTime(), "09:00:00");
  // An empty row: every field empty, the telnet port 23, sessions to ConnectIp.
  const DeviceRow empty(table, 3);
  EXPECT_EQ(empty.Connect().Text(), ",,,,,,,");
  EXPECT_EQ(empty.Connect().TelnetPortNumber(), 23);
  EXPECT_EQ(empty.PrevRecvDate(), "");
}

TEST(DeviceRowTest, ConnectInfoGoesBackAsItCame) {
  // Short, long and odd cells: what a reader takes and writes back keeps
  // the eight fields; a cell of exactly eight fields stays byte for byte.
  for (const std::string cell : {"telnet,127.0.0.1,80,XYZ,23,0,1,1", "なし,,,,,,,", "http,host,80,,,0,0,0"}) {
    Grid table(70, 3);
    table.SetCell(dtcol::ConnectInfo, 1, cell);
    DeviceRowWriter row(table, 1);
    row.SetConnect(row.Connect());
    EXPECT_EQ(table.Cell(dtcol::ConnectInfo, 1), cell);
  }
  Grid table(70, 3);
  DeviceRowWriter row(table, 1);
  ConnectInfo c = row.Connect();
  c.GroupChange = "1";
  row.SetConnect(c);
  EXPECT_EQ(row.ConnectInfoText(), ",,,,,,,1");
}

TEST(DeviceRowTest, GroupChangeSetsItsFieldAlone) {
  // The group tab's saved check: field 8 only; a short cell is padded up to
  // it, a long one keeps what follows.
  const struct {
    const char* cell;
    const char* value;
    const char* stored;
  } cases[] = {
      {"telnet,10.0.0.5,23,AB,23,0,1,1", "0", "telnet,10.0.0.5,23,AB,23,0,1,0"},
      {"telnet,10.0.0.5,23,AB,23,0,1,0", "1", "telnet,10.0.0.5,23,AB,23,0,1,1"},
      {"", "1", ",,,,,,,1"},
      {"telnet,10.0.0.5,23", "0", "telnet,10.0.0.5,23,,,,,0"},
      {"telnet,10.0.0.5,23,AB,23,0,1", "1", "telnet,10.0.0.5,23,AB,23,0,1,1"},
      {"telnet,10.0.0.5,23,AB,23,0,1,0,extra,more", "1", "telnet,10.0.0.5,23,AB,23,0,1,1,extra,more"},
  };
  for (const auto& c : cases) {
    Grid table(70, 3);
    table.SetCell(dtcol::ConnectInfo, 2, c.cell);
    DeviceRowWriter(table, 2).SetGroupChange(c.value);
    EXPECT_EQ(table.Cell(dtcol::ConnectInfo, 2), c.stored) << c.cell;
  }
}

}  // namespace
}  // namespace zol
