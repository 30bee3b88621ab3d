#include "resolutions/mode_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "resolutions/mode_texts.h"
#include "texts/say.h"

namespace crispen::resolutions {

namespace {

// The refresh rate above which, and the first system on which, HiDPI modes
// are reported to be offered at 60 Hz only.
constexpr std::uint32_t kRefreshOfferedHz = 60;
constexpr std::uint32_t kRefreshFirstSystem = 15;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A non-empty run of ASCII digits whose value fits 32 bits.
std::optional<std::uint32_t> parseSide(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (!isAsciiDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked at every digit, so `value` never grows past 33 bits.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Half of a backing side as the user would read it: "960" or "960.5".
std::string halfText(std::uint32_t backingSide) {
  return std::to_string(backingSide / 2) + (backingSide % 2 ? ".5" : "");
}

std::string halfSizeText(Size backing) {
  return halfText(backing.width) + "\u00D7" + halfText(backing.height);
}

// What the hints call the display (they quote it themselves).
std::string nameOf(const ModeDisplay& display) {
  return display.name.empty() ? std::string(say(kUnnamedDisplay)) : display.name;
}

}  // namespace

std::optional<Size> parseMode(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = parseSide(text.substr(0, x));
  const auto height = parseSide(text.substr(x + 1));
  if (!width || !height || *width == 0 || *height == 0) return std::nullopt;
  return Size{*width, *height};
}

Size looksLikeOf(Size backing) { return Size{backing.width / 2, backing.height / 2}; }

std::optional<std::string> chipLimitHint(Size backing, const ChipLimit& limit) {
  if (!pastChipLimit(backing, limit)) return std::nullopt;
  const std::string mode = sizeText(backing);
  const std::string looks = halfSizeText(backing);
  if (limit.maxBackingWidth && backing.width > *limit.maxBackingWidth) {
    const std::uint32_t w = *limit.maxBackingWidth;
    return say(
        kChipWidthHint,
        {{"mode", mode}, {"looks", looks}, {"width", std::to_string(w)}, {"half", halfText(w)}});
  }
  const std::uint64_t pixels = std::uint64_t{backing.width} * backing.height;
  return say(kChipPixelsHint, {{"mode", mode},
                               {"looks", looks},
                               {"limit", std::to_string(*limit.maxBackingPixels)},
                               {"pixels", std::to_string(pixels)}});
}

std::optional<ModeHint> refreshRateHint(const ModeDisplay& display) {
  if (!display.maxRefreshHz || !display.systemMajor) return std::nullopt;
  if (*display.maxRefreshHz <= kRefreshOfferedHz || *display.systemMajor < kRefreshFirstSystem) {
    return std::nullopt;
  }
  return ModeHint{HintKind::refreshRate,
                  say(kRefreshHint,
                      {{"name", nameOf(display)}, {"hz", std::to_string(*display.maxRefreshHz)}})};
}

namespace {

constexpr std::size_t kHintKinds = static_cast<std::size_t>(HintKind::refreshRate) + 1;

bool knowsNative(const ModeDisplay& display) {
  return display.native && display.native->width != 0 && display.native->height != 0;
}

// At most one kind from each group: aspect ratio, not even, larger or equal
// to native, too wide or past the limit. Held in place, as a long list asks
// for them once per entry.
struct HintKinds {
  std::array<HintKind, 4> kinds{};
  std::size_t count = 0;
  void push_back(HintKind kind) { kinds[count++] = kind; }
  const HintKind* begin() const { return kinds.data(); }
  const HintKind* end() const { return kinds.data() + count; }
  bool empty() const { return count == 0; }
};

// The kinds of hint a backing size gets, in modeHints() order, without a
// word of text: what a long list is mostly checked with. The native size is
// known.
HintKinds hintKinds(Size b, const ModeDisplay& display) {
  HintKinds kinds;
  const Size n = *display.native;
  // Every side is below 2^32, so twice a side and any product of two sides
  // fit 64 bits.
  const std::uint64_t bw = b.width, bh = b.height, nw = n.width, nh = n.height;
  const bool isWorkaround = display.appleSilicon && nh >= 2 && bw == 2 * nw && bh == 2 * nh - 2;
  if (bw * nh != bh * nw && !isWorkaround) kinds.push_back(HintKind::aspectRatio);
  if (bw % 2 != 0 || bh % 2 != 0) kinds.push_back(HintKind::notEven);
  if (!display.appleSilicon) return kinds;
  if (bw > 2 * nw || bh > 2 * nh) {
    kinds.push_back(HintKind::largerThanNative);
  } else if (bw == 2 * nw && bh == 2 * nh) {
    kinds.push_back(HintKind::equalsNative);
  }
  const bool limitKnown = display.limit.maxBackingWidth || display.limit.maxBackingPixels;
  if (limitKnown) {
    if (pastChipLimit(b, display.limit)) kinds.push_back(HintKind::pastChipLimit);
  } else if (bw > 2ull * kReportedMaxLooksLikeWidth) {
    kinds.push_back(HintKind::tooWide);
  }
  return kinds;
}

// The sentence of one kind hintKinds() gave for `b`.
std::string hintSentence(HintKind kind, Size b, const ModeDisplay& display) {
  const Size n = *display.native;
  const std::uint64_t nw = n.width, nh = n.height;
  const std::string mode = sizeText(b);
  const std::string name = nameOf(display);
  const std::string looks = halfSizeText(b);
  const std::string native = sizeText(n);
  switch (kind) {
    case HintKind::aspectRatio:
      return say(kAspectHint, {{"mode", mode}, {"name", name}, {"native", native}});
    case HintKind::notEven:
      return say(kOddHint, {{"mode", mode}, {"name", name}});
    case HintKind::largerThanNative:
      return say(kLargerHint,
                 {{"mode", mode}, {"looks", looks}, {"name", name}, {"native", native}});
    case HintKind::equalsNative: {
      if (nh < 2) return say(kEqualHint, {{"mode", mode}, {"looks", looks}, {"name", name}});
      // The same work-around presetsFor() offers.
      const Size looksLike{n.width, n.height - 1};
      const std::string suggestion = sizeText(
          Size{static_cast<std::uint32_t>(2 * nw), static_cast<std::uint32_t>(2 * nh - 2)});
      return say(kEqualHintWithSuggestion, {{"mode", mode},
                                            {"looks", looks},
                                            {"name", name},
                                            {"suggestion", suggestion},
                                            {"suggested_looks", sizeText(looksLike)}});
    }
    case HintKind::tooWide:
      return say(kWideHint, {{"mode", mode},
                             {"looks", looks},
                             {"width", std::to_string(kReportedMaxLooksLikeWidth)},
                             {"name", name}});
    case HintKind::pastChipLimit:
      return chipLimitHint(b, display.limit).value_or(std::string());
    case HintKind::refreshRate:
      break;
  }
  return {};
}

// The list entries, then the typed fields when both are filled.
template <typename Visit>
void forEachMode(const std::vector<std::string>& list, std::string_view typedWidth,
                 std::string_view typedHeight, Visit visit) {
  for (const auto& mode : list) visit(std::string_view(mode));
  if (!typedWidth.empty() && !typedHeight.empty()) {
    visit(std::string(typedWidth) + "x" + std::string(typedHeight));
  }
}

}  // namespace

std::vector<ModeHint> modeHints(std::string_view mode, const ModeDisplay& display) {
  std::vector<ModeHint> hints;
  if (!knowsNative(display)) return hints;
  const auto parsed = parseMode(mode);
  if (!parsed) return hints;
  for (const HintKind kind : hintKinds(*parsed, display)) {
    hints.push_back({kind, hintSentence(kind, *parsed, display)});
  }
  return hints;
}

bool isWarned(std::string_view mode, const ModeDisplay& display) {
  if (!knowsNative(display)) return false;
  const auto parsed = parseMode(mode);
  return parsed && !hintKinds(*parsed, display).empty();
}

std::string hintText(const std::vector<std::string>& list, std::string_view typedWidth,
                     std::string_view typedHeight, const ModeDisplay& display) {
  return shownHintText(list, typedWidth, typedHeight, display, 0);
}

std::string shownHintText(const std::vector<std::string>& list, std::string_view typedWidth,
                          std::string_view typedHeight, const ModeDisplay& display,
                          std::size_t maxLines) {
  std::vector<std::string> lines;
  bool anyMode = false;
  forEachMode(list, typedWidth, typedHeight, [&](std::string_view) { anyMode = true; });
  if (!anyMode) return {};
  if (auto hint = refreshRateHint(display)) lines.push_back(std::move(hint->text));
  const std::size_t fixedLines = lines.size();

  // A sentence is made of the size (as parsed, so "01920x1080" says what
  // "1920x1080" says), its kind and the display alone: the same size and
  // kind are the same sentence. Only the lines that can be shown are
  // written out; the others are counted, so a long list costs what parsing
  // it does, not what composing thousands of sentences would.
  std::array<std::unordered_set<std::uint64_t>, kHintKinds> seen;
  std::size_t total = fixedLines;
  const std::size_t writable = maxLines == 0 ? SIZE_MAX : maxLines;
  if (knowsNative(display)) {
    forEachMode(list, typedWidth, typedHeight, [&](std::string_view mode) {
      const auto parsed = parseMode(mode);
      if (!parsed) return;
      const std::uint64_t size = (std::uint64_t{parsed->width} << 32) | parsed->height;
      for (const HintKind kind : hintKinds(*parsed, display)) {
        if (!seen[static_cast<std::size_t>(kind)].insert(size).second) continue;
        ++total;
        if (lines.size() < writable) lines.push_back(hintSentence(kind, *parsed, display));
      }
    });
  }
  std::string text;
  const bool cut = maxLines != 0 && total > maxLines;
  const std::size_t shown = cut ? maxLines - 1 : lines.size();
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  if (cut) {
    if (shown > 0) text += '\n';
    text += say(kMoreHints, {{"count", std::to_string(total - shown)}});
  }
  return text;
}

std::string limitedHints(std::string_view hints, std::size_t maxLines) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; !hints.empty() && at <= hints.size();) {
    const std::size_t end = std::min(hints.find('\n', at), hints.size());
    lines.push_back(hints.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() <= maxLines || maxLines == 0) return std::string(hints);
  std::string out;
  for (std::size_t i = 0; i + 1 < maxLines; ++i) out.append(lines[i]).append("\n");
  out += say(kMoreHints, {{"count", std::to_string(lines.size() - (maxLines - 1))}});
  return out;
}

}  // namespace crispen::resolutions
