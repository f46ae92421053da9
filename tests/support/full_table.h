// A table of healthy 8-outlet devices, as the load benchmarks and the
// full-table tests use it: every outlet shown and logged, one group, the
// datagram each device sends while all is well.
#pragma once

#include <cstdint>
#include <string>

namespace zol {

class Grid;

// The MAC text of the family's device with the 24-bit suffix
// ("02:5A:3C:00:03:E7" for 999).
std::string FamilyMacText(std::uint32_t suffix);

// A healthy 8-outlet device with 4 PING targets and a sensor, as the
// simulator sends it; its MAC ends in suffix.
std::string HealthyDatagram(std::uint32_t suffix);

// Registers devices 1 to devices into rows 1 to devices of the device table:
// MAC FamilyMacText(r), 8 outlets with PING and temperature items, every
// outlet shown and logged, group "G001 グループ1", every item unknown.
void RegisterHealthyDevices(Grid& table, int devices);

}  // namespace zol
