/*
 * Builds the data for a table of healthy devices. FamilyMacText turns a suffix into MAC text.
 * HealthyDatagram assembles a simulator status datagram and passes it through Wire, with its
 * identity record built from FamilyMac(suffix). RegisterHealthyDevices writes matching
 * registration columns into a Grid, using the same suffix for row r that HealthyDatagram(r) takes.
 */
#include "support/full_table.h"

#include <cstdio>
#include <vector>

#include "common/controls.h"
#include "monitor/device_table.h"
#include "support/datagram_hex.h"

namespace zol {

std::string FamilyMacText(std::uint32_t suffix) {
  char mac[32];
  // Only the low 24 bits of suffix are printed, one byte per field, so higher bits are dropped:
  // 0x1000001 gives the same text as 1, and 999 (0x0003E7) ends in 00:03:E7.
  std::snprintf(mac, sizeof mac, "02:5A:3C:%02X:%02X:%02X", (suffix >> 16) & 0xFF, (suffix >> 8) & 0xFF,
                suffix & 0xFF);
  return mac;
}

std::string HealthyDatagram(std::uint32_t suffix) {
  // Eight outlets share the same three words, and eight PING blocks each get four default targets,
  // to go with the "8,4" outlet info that registration writes.
  std::vector<sim::OutletWords> outlets(8, sim::OutletWords{1, 1, 0});
  std::vector<sim::PingBlock> blocks(8);
  for (sim::PingBlock& b : blocks) {
    b.f = {1, 1, 10, 10, 4, 1, 1, 1, 0};
    b.targets.assign(4, sim::TargetEntry{});
  }
  sim::TempFields t;
  // Only the fourth temperature action is set; cur_temp goes into the record as 2350 unchanged.
  t.actions = {0, 0, 0, 1, 0, 0, 0, 0};
  t.cur_temp = 2350;
  return Wire(sim::StatusDatagram(sim::Header(1), {sim::IdentRecord(FamilyMac(suffix)), sim::OutletRecord(outlets),
                                                   sim::PingRecord(blocks, 4, 4), sim::TempRecord(t),
                                                   sim::Rec0811(8), sim::Rec0812()}));
}

void RegisterHealthyDevices(Grid& t, int devices) {
  // Rows start at 1, so a devices count of 0 or less registers nothing and leaves row 0 alone.
  for (int r = 1; r <= devices; ++r) {
    t.SetCell(dtcol::MacAddress, r, FamilyMacText(static_cast<std::uint32_t>(r)));
    t.SetCell(dtcol::LiveBase, r, "20");
    t.SetCell(dtcol::OutletInfo, r, "8,4");
    t.SetCell(dtcol::LogFlags, r, "11111111");
    t.SetCell(dtcol::IconFlags, r, "11111111");
    t.SetCell(dtcol::ItemKinds, r, "01120000");
    t.SetCell(dtcol::DeviceName, r, "Dev" + std::to_string(r));
    t.SetCell(dtcol::OutletNames, r, "Router,Web,DB,Sensor,Out5,Out6,Out7,Out8,");
    t.SetCell(dtcol::GroupName, r, "G001 グループ1");
    t.SetCell(dtcol::ItemImages, r, "0009 0009 0009 0009 0009 0009 0009 0009 ");
  }
}

}  // namespace zol
