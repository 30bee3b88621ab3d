#include "displays/mode_reading.h"

#include "exec/time_limit.h"

namespace crispen::displays {

std::string currentModesScript() {
  return exec::timeLimited(std::string(kCurrentModesCommand) + " 2>/dev/null",
                           kCurrentModesSeconds);
}

ModeReading readCurrentModes(exec::Shell& shell) {
  // The same text as currentModesScript() where the shell is a double; the
  // real runner also stops reading at the limit.
  const exec::ShellResult r = shell.syncShellWithin(
      std::string(kCurrentModesCommand) + " 2>/dev/null", kCurrentModesSeconds);
  ModeReading reading;
  reading.status = r.status;
  reading.modes = currentModes(r.output);
  reading.result =
      r.status == 0 && !reading.modes.empty() ? ModesResult::read : ModesResult::unavailable;
  if (reading.result != ModesResult::read) reading.modes.clear();
  return reading;
}

std::optional<CurrentMode> currentModeOf(const std::vector<CurrentMode>& modes,
                                         const std::vector<Display>& displays, std::size_t index) {
  if (index >= displays.size()) return std::nullopt;
  const Display& d = displays[index];
  const auto sameIds = [&d](std::uint32_t vendor, std::uint32_t product) {
    return vendor == d.vendorId && product == d.productId;
  };
  std::vector<const CurrentMode*> byIds;
  for (const CurrentMode& m : modes) {
    if (sameIds(m.vendorId, m.productId)) byIds.push_back(&m);
  }
  if (byIds.empty()) return std::nullopt;
  if (byIds.size() == 1) return *byIds.front();
  std::vector<const CurrentMode*> byName;
  for (const CurrentMode* m : byIds) {
    if (m->name == d.name) byName.push_back(m);
  }
  if (byName.empty()) return std::nullopt;
  // Two units of one model: the n-th of them in the picker is taken for the
  // n-th in the reading.
  std::size_t place = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (sameIds(displays[i].vendorId, displays[i].productId) && displays[i].name == d.name) {
      ++place;
    }
  }
  return place < byName.size() ? std::optional<CurrentMode>(*byName[place]) : std::nullopt;
}

}  // namespace crispen::displays
