// Hints about a resolution the user listed or typed, measured against the
// display it is meant for. Pure: they read their arguments only. A hint is a
// warning, never a refusal: the limits behind them are reported by users,
// not documented.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resolutions/presets.h"

namespace crispen::resolutions {

// The display the list is meant for.
struct ModeDisplay {
  std::string name;            // "" when not known
  std::optional<Size> native;  // the panel's own pixel size, when known
  bool appleSilicon = false;
  // What the chip can draw for it (Apple Silicon; not known on Intel).
  ChipLimit limit{};
  // Its highest refresh rate in hertz, and the system's major version
  // (15 for 15.1), when known.
  std::optional<std::uint32_t> maxRefreshHz{};
  std::optional<std::uint32_t> systemMajor{};
};

enum class HintKind {
  aspectRatio,       // the mode's ratio is not exactly the native one
  notEven,           // a backing side is odd, so no whole looks-like size
  largerThanNative,  // Apple Silicon: looks larger than native
  equalsNative,      // Apple Silicon: looks exactly like native
  tooWide,           // Apple Silicon: looks wider than kReportedMaxLooksLikeWidth
  pastChipLimit,     // Apple Silicon: past the limit the registry states
  refreshRate,       // the display: HiDPI may be offered at 60 Hz only
};

struct ModeHint {
  HintKind kind;
  std::string text;  // one Chinese sentence naming the display and the numbers

  bool operator==(const ModeHint& o) const { return kind == o.kind && text == o.text; }
};

// The backing size written as a list entry: ASCII digits, a lowercase "x",
// ASCII digits, nothing else (leading zeros allowed, as typed). None when
// the text has another shape, a side is zero, or a side does not fit the
// record's 32 bits.
std::optional<Size> parseMode(std::string_view text);

// The looks-like size of a backing size: half of it, rounded down.
Size looksLikeOf(Size backing);

// The sentence for a backing size past `limit`: "<mode> 看起来像 <size>：
// 本机芯片的HiDPI上限为 W 像素宽（看起来像 W/2），此模式重启后不会出现。",
// or, when only the most pixels are passed, the same naming that number.
// None when the size is within the limit (or the limit is not known). The
// command line prints it as the window shows it.
std::optional<std::string> chipLimitHint(Size backing, const ChipLimit& limit);

// The hints for `mode` (a list entry such as "3840x2160", the backing size)
// on `display`, in this order: aspect ratio, not even, larger than native,
// equals native, too wide or past the chip's limit. The last three apply on
// Apple Silicon only; where the chip's limit is known it replaces the
// reported widest width, which is only a guess at it.
// The Apple Silicon work-around for a native-size mode, 2W×(2H − 2), gets no
// aspect-ratio hint: it is the reported way to get that mode. No hints when
// the display's native size is unknown (or has a zero side) or when `mode`
// is not a size parseMode() accepts.
std::vector<ModeHint> modeHints(std::string_view mode, const ModeDisplay& display);

// The hint about the display itself rather than a mode: on macOS 15 and
// later, for a display whose highest refresh rate is above 60 Hz, that HiDPI
// modes may be offered only at 60 Hz or with HDR off. None when either is
// not known.
std::optional<ModeHint> refreshRateHint(const ModeDisplay& display);

// Whether modeHints() has anything to say about `mode`.
bool isWarned(std::string_view mode, const ModeDisplay& display);

// The text of a plain label under the resolution fields: the hints of every
// list entry in list order, then those of the typed fields joined as
// "<width>x<height>" (only when both are non-empty), one per line, without a
// final line feed; a sentence already shown is not repeated. When there is a
// mode to speak of at all (an entry, or both fields typed), the refresh-rate
// hint comes first, so that cutting a long text short never hides it. Empty
// when there is nothing to say.
std::string hintText(const std::vector<std::string>& list, std::string_view typedWidth,
                     std::string_view typedHeight, const ModeDisplay& display);

// What limitedHints(hintText(list, typedWidth, typedHeight, display),
// maxLines) says, without composing the sentences that would be cut: a long
// list costs about what reading its entries does.
std::string shownHintText(const std::vector<std::string>& list, std::string_view typedWidth,
                          std::string_view typedHeight, const ModeDisplay& display,
                          std::size_t maxLines);

// At most `maxLines` lines of `hints` (as hintText makes them); when there
// are more, the first maxLines - 1 and a last line saying how many more
// there are, so that a long list cannot make the hint taller than the window.
std::string limitedHints(std::string_view hints, std::size_t maxLines);

}  // namespace crispen::resolutions
