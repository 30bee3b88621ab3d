// The resolution list of one install, from the --mode and --looks-like
// arguments: checked as the window checks what is typed into its two
// fields, and turned into the list entries the engine writes. Pure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "displays/discovery.h"

namespace crispen::cli {

struct ModeList {
  // "<width>x<height>", the backing size, in command-line order; a
  // --looks-like W×H stands here as 2W×2H.
  std::vector<std::string> entries;
  // The looks-like sizes that were given as such, in order.
  std::vector<displays::Size> looksLike;
};

struct ModeListResult {
  std::optional<ModeList> list;
  // Why not: the argument, "：" and the window's alert body for it.
  std::string error;
};

// Each argument is "<digits>x<digits>" (an "X" counts as "x"): both sides
// above zero, the backing size within the records' 32 bits (for
// --looks-like after doubling). A --mode keeps its digits as typed, as the
// window's list does; a --looks-like entry is written in plain decimal.
// Two arguments naming the same backing size are a duplicate, compared as
// numbers ("1920x1080" and "01920x1080" are one size), whichever way each
// was given.
ModeListResult modeList(const std::vector<ModeArgument>& arguments);

}  // namespace crispen::cli
