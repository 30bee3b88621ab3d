// The mode each display runs now, as `system_profiler SPDisplaysDataType
// -json` reports it after a restart, and whether that mode is HiDPI. Pure:
// it takes the command's text and never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "displays/edid.h"

namespace crispen::displays {

// The command whose output currentModes() reads (macOS 10.15 and later).
inline constexpr const char* kCurrentModesCommand = "system_profiler SPDisplaysDataType -json";

struct CurrentMode {
  std::string name;  // "_name"
  // "_spdisplays_display-vendor-id" and "-product-id": hex text, no prefix.
  std::uint32_t vendorId = 0;
  std::uint32_t productId = 0;
  // "_spdisplays_pixels": the pixels the system draws, "3840 x 2160".
  Size backing;
  // "_spdisplays_resolution": the size the desktop looks like,
  // "1920 x 1080 @ 60.00Hz".
  Size looksLike;
  // The refresh rate after the '@'; none when the text gives none.
  std::optional<double> refreshHz;
  // "spdisplays_main" is "spdisplays_yes".
  bool mainDisplay = false;
};

// One record per display of every GPU item's "spdisplays_ndrvs" array under
// the top-level "SPDisplaysDataType" array, in the output's order. A display
// whose name, IDs, pixels or looks-like size is missing, of another type or
// does not read is passed over (a mirrored or sleeping display may lack
// them). Empty for text that is not such JSON.
std::vector<CurrentMode> currentModes(std::string_view json);

// HiDPI is in use when the backing pixels are exactly twice the looks-like
// size in both directions.
bool hidpiInUse(const CurrentMode& mode);

}  // namespace crispen::displays
