// The rules a list of modes meets for a display, the same for the window's
// list and crispenctl's --mode and --looks-like.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "displays/discovery.h"
#include "override/install_plan.h"
#include "resolutions/mode_checks.h"
#include "resolutions/presets.h"

namespace crispen::service {

// What the hints are about: the display (none: no hint names one) on the
// system `version`.
resolutions::ModeDisplay modeDisplayOf(const displays::Display* display,
                                       const std::optional<override::MacVersion>& version);

// Why `entries` (backing sizes, "<width>x<height>") cannot be installed for
// `display` as they stand: the first one past the chip's HiDPI limit as the
// registry states it, in the window's sentence for it; none when every one
// is within it (or the limit is not known). The window shows the same
// sentence as a hint; crispenctl refuses without --force.
std::optional<std::string> pastLimitRefusal(const std::vector<std::string>& entries,
                                            const displays::Display& display);

}  // namespace crispen::service
