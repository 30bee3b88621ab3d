// The HiDPI modes offered for a display, ready for a menu. Pure: they read
// their arguments only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "displays/edid.h"
#include "texts/message.h"

namespace crispen::resolutions {

// A width and height in pixels.
using Size = displays::Size;

// The widest looks-like width reported to work on Apple Silicon. Base chips
// are reported to stop lower, somewhere from 2560 up; which chip the user has
// is not known here, so only this upper figure is used.
inline constexpr std::uint32_t kReportedMaxLooksLikeWidth = 3840;

// What the display's chip can draw as a HiDPI mode, as the registry states
// it on Apple Silicon: the widest backing size and, where given, the most
// backing pixels in all. Either is none when not known, and a limit that is
// not known is never passed.
struct ChipLimit {
  std::optional<std::uint32_t> maxBackingWidth{};
  std::optional<std::uint64_t> maxBackingPixels{};
};

// True when the chip cannot draw a HiDPI mode of this backing size: wider
// than the known widest, or more pixels than the known most.
bool pastChipLimit(Size backing, const ChipLimit& limit);

// The same for a looks-like size (backing twice as large each way), as the
// command line takes it.
bool looksLikePastChipLimit(Size looksLike, const ChipLimit& limit);

// One HiDPI mode: what the desktop looks like and the record the override
// file holds for it (twice the looks-like size in each direction).
struct Preset {
  Size looksLike;
  Size backing;
  // "看起来像 1920×1080（3840×2160）", with kPastLimitMark after it when
  // pastLimit.
  std::string label;
  // The chip cannot draw it: listed to be seen, never picked for the user.
  bool pastLimit = false;

  bool operator==(const Preset& o) const {
    return looksLike == o.looksLike && backing == o.backing && label == o.label &&
           pastLimit == o.pastLimit;
  }
};

// A preset's label, and the same when the chip cannot draw it.
inline constexpr texts::Message kPresetLabel{"看起来像 {looks}\uFF08{backing}\uFF09",
                                             "Looks like {looks} ({backing})"};
inline constexpr texts::Message kPresetLabelPastLimit{
    "看起来像 {looks}\uFF08{backing}\uFF09（超出本机芯片上限）",
    "Looks like {looks} ({backing}) (past this Mac's chip limit)"};
// What a preset's label ends in when the chip cannot draw it.
inline constexpr texts::Message kPastLimitMark{"（超出本机芯片上限）",
                                               " (past this Mac's chip limit)"};

// "1920×1080", U+00D7 between the numbers.
std::string sizeText(Size size);

// The menu label of a mode: "看起来像 " + looks-like + "（" + backing + "）",
// fullwidth parentheses.
std::string presetLabel(Size looksLike, Size backing);

// The HiDPI modes of the display's exact aspect ratio, smallest looks-like
// first (the system's own order, from larger text to more space).
//
// Candidates are the usual looks-like widths plus the native width itself;
// a width is kept when the matching height (width × native height / native
// width) is a whole number, so a 1366×768 panel, which is not exactly 16:9,
// gets no 1280×720. No mode looks larger than native, and every backing size
// fits the 32-bit fields of a record.
//
// With `appleSilicon`: no mode looks wider than kReportedMaxLooksLikeWidth,
// and the mode that would look exactly like native (reported to be refused)
// is replaced by the one looking one row shorter, native width × (native
// height − 1), backing 2W × (2H − 2). The row is taken off the looks-like
// size rather than the backing one so that the backing stays exactly twice
// the looks-like size, as in every other HiDPI record; 2H − 1 would be a
// half-pixel looks-like height.
//
// Each preset the chip cannot draw by `limit` is kept, marked pastLimit.
//
// No native size, or one with a zero side: no presets.
std::vector<Preset> presetsFor(std::optional<Size> native, bool appleSilicon,
                               const ChipLimit& limit = {});

}  // namespace crispen::resolutions
