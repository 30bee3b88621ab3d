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

// A typed mode: the two fields as the user typed them, or one --mode (the
// backing size, as the window's list holds it) or --looks-like (half of it
// each way) as given on the command line.
struct ModeArgument {
  bool looksLike = false;
  std::string text;

  bool operator==(const ModeArgument& o) const {
    return looksLike == o.looksLike && text == o.text;
  }
};

// The window's alert body for a width and height typed into the two fields
// ("" when both fit): emptiness before digits, then the size bound (a side
// of 0 or past the records' 32 bits is wrong input).
std::optional<std::string> typedProblem(const std::string& width, const std::string& height,
                                        bool bounded);
// The headline of those alerts.
std::string typedProblemHeadline();

// The entry the two fields add to `list`, or the alert body that refuses
// it: typedProblem() with the bound, then a mode the list already holds by
// value ("01920x001080" is "1920x1080").
struct Addition {
  // The alert's headline and body when the entry is refused.
  std::string headline;
  std::optional<std::string> problem;
  std::string entry;
};
Addition additionTo(const std::vector<std::string>& list, const std::string& width,
                    const std::string& height);

struct ModeList {
  // "<width>x<height>", the backing size, in command-line order; a
  // --looks-like W×H stands here as 2W×2H.
  std::vector<std::string> entries;
  // The looks-like sizes that were given as such, in order.
  std::vector<displays::Size> looksLike;
};

struct ModeListResult {
  std::optional<ModeList> list;
  // Why not: the argument and the window's alert body for it.
  std::optional<ModeArgument> failed;
  std::string body;
};

// The list of the command line's modes, checked as the window checks what
// is typed into its two fields: each argument is "<digits>x<digits>" (an
// "X" counts as "x"), both sides above zero, the backing size within the
// records' 32 bits (for --looks-like after doubling). A --mode keeps its
// digits as typed, as the window's list does; a --looks-like entry is
// written in plain decimal. Two arguments naming the same backing size are
// a duplicate, compared as numbers, whichever way each was given.
ModeListResult modeList(const std::vector<ModeArgument>& arguments);

// What the hints are about: the display (none: no hint names one) on the
// system `version`.
resolutions::ModeDisplay modeDisplayOf(const displays::Display* display,
                                       const std::optional<override::MacVersion>& version);

// Why `entries` (backing sizes, "<width>x<height>") cannot be installed for
// `display` on `version` as they stand: the first one past the chip's HiDPI
// limit as the registry states it, or larger than twice the native size on
// Apple Silicon, in the window's sentence for it; none when every one is
// within both (or they are not known). The window shows the same sentence
// as a hint under its fields, for a typed mode and a preset alike;
// crispenctl refuses without --force, for --mode and --looks-like alike.
std::optional<std::string> pastLimitRefusal(const std::vector<std::string>& entries,
                                            const displays::Display& display,
                                            const std::optional<override::MacVersion>& version);

}  // namespace crispen::service
