// Which display a --display argument names. Pure.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "displays/discovery.h"

namespace crispen::cli {

// Indices into `displays` (in picker order) of every display `selector`
// names, in list order:
// - only decimal digits: the display at that 1-based position (none when
//   out of range, a name is never searched for digits alone);
// - "<hex>:<hex>": every display with that vendor and product ID (leading
//   zeros and either case allowed);
// - anything else: every display whose name holds it, ASCII letters
//   compared without case.
// One index is a choice; more than one is ambiguous; none names nothing.
std::vector<std::size_t> matchingDisplays(const std::vector<displays::Display>& displays,
                                          std::string_view selector);

}  // namespace crispen::cli
