// Reading the mode every display runs now, with a time limit: the window and
// crispenctl both ask system_profiler once at start, and a slow or failing
// system_profiler must cost them no more than the limit. What it gave is a
// fact to show, never an error to stop for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "displays/current_modes.h"
#include "displays/discovery.h"
#include "exec/shell.h"

namespace crispen::displays {

// How long system_profiler may take; a real Mac answers in about a second.
inline constexpr unsigned kCurrentModesSeconds = 3;

enum class ModesResult {
  read,         // the command answered with displays
  unavailable,  // it failed, ran out of time or printed nothing that reads
  notAsked,     // the system has no JSON form of it (before 10.15)
};

struct ModeReading {
  ModesResult result = ModesResult::notAsked;
  std::vector<CurrentMode> modes;  // in the command's order; empty unless read
  std::intptr_t status = 0;        // the command's exit status
};

// The bash command line that runs kCurrentModesCommand under
// kCurrentModesSeconds, its standard error not shown (a failure is a fact
// of the result).
std::string currentModesScript();

// Runs currentModesScript().
ModeReading readCurrentModes(exec::Shell& shell);

// The current mode of displays[index]: the reading's display with the same
// vendor and product IDs; where several share them, the one of the same
// name, and among units that share the name too, the one in the same place
// among them. None when the reading has no such display.
std::optional<CurrentMode> currentModeOf(const std::vector<CurrentMode>& modes,
                                         const std::vector<Display>& displays, std::size_t index);

}  // namespace crispen::displays
