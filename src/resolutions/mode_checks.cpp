#include "resolutions/mode_checks.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "resolutions/mode_texts.h"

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

std::string quotedName(const ModeDisplay& display) {
  const std::string& name = display.name.empty() ? std::string(kUnnamedDisplay) : display.name;
  return std::string(kNameOpen) + name + kNameClose;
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
  std::string text = sizeText(backing) + kLooksLike + halfSizeText(backing);
  if (limit.maxBackingWidth && backing.width > *limit.maxBackingWidth) {
    const std::uint32_t w = *limit.maxBackingWidth;
    return text + kChipWidthHead + std::to_string(w) + kChipWidthMiddle + halfText(w) +
           kChipWidthTail;
  }
  const std::uint64_t pixels = std::uint64_t{backing.width} * backing.height;
  return text + kChipPixelsHead + std::to_string(*limit.maxBackingPixels) + kChipPixelsMiddle +
         std::to_string(pixels) + kChipPixelsTail;
}

std::optional<ModeHint> refreshRateHint(const ModeDisplay& display) {
  if (!display.maxRefreshHz || !display.systemMajor) return std::nullopt;
  if (*display.maxRefreshHz <= kRefreshOfferedHz || *display.systemMajor < kRefreshFirstSystem) {
    return std::nullopt;
  }
  return ModeHint{HintKind::refreshRate, quotedName(display) + kRefreshMiddle +
                                             std::to_string(*display.maxRefreshHz) + kRefreshTail};
}

std::vector<ModeHint> modeHints(std::string_view mode, const ModeDisplay& display) {
  std::vector<ModeHint> hints;
  if (!display.native || display.native->width == 0 || display.native->height == 0) return hints;
  const auto parsed = parseMode(mode);
  if (!parsed) return hints;

  const Size b = *parsed;
  const Size n = *display.native;
  // Every side is below 2^32, so twice a side and any product of two sides
  // fit 64 bits.
  const std::uint64_t bw = b.width, bh = b.height, nw = n.width, nh = n.height;
  const std::string modeText = sizeText(b);
  const std::string nativeText = sizeText(n);
  const std::string name = quotedName(display);

  const bool isWorkaround = display.appleSilicon && nh >= 2 && bw == 2 * nw && bh == 2 * nh - 2;
  if (bw * nh != bh * nw && !isWorkaround) {
    hints.push_back({HintKind::aspectRatio,
                     modeText + kAspectMiddle + name + kAspectNative + nativeText + kAspectTail});
  }
  if (bw % 2 != 0 || bh % 2 != 0) {
    hints.push_back({HintKind::notEven, modeText + kOddMiddle + name + kOddTail});
  }
  if (!display.appleSilicon) return hints;

  const std::string opening = modeText + kLooksLike + halfSizeText(b);
  if (bw > 2 * nw || bh > 2 * nh) {
    hints.push_back({HintKind::largerThanNative,
                     opening + kLargerMiddle + name + kLargerNative + nativeText + kLargerTail});
  } else if (bw == 2 * nw && bh == 2 * nh) {
    std::string text = opening + kEqualMiddle + name + kEqualNative;
    if (nh >= 2) {
      // The same work-around presetsFor() offers.
      const Size looksLike{n.width, n.height - 1};
      text += sizeText(
          Size{static_cast<std::uint32_t>(2 * nw), static_cast<std::uint32_t>(2 * nh - 2)});
      text += kEqualSuggestionOpen + sizeText(looksLike) + kEqualSuggestionClose;
    }
    hints.push_back({HintKind::equalsNative, std::move(text)});
  }
  const bool limitKnown = display.limit.maxBackingWidth || display.limit.maxBackingPixels;
  if (limitKnown) {
    if (auto text = chipLimitHint(b, display.limit)) {
      hints.push_back({HintKind::pastChipLimit, std::move(*text)});
    }
  } else if (bw > 2ull * kReportedMaxLooksLikeWidth) {
    hints.push_back({HintKind::tooWide, opening + kWideMiddle +
                                            std::to_string(kReportedMaxLooksLikeWidth) + kWideTail +
                                            name + kWideEnd});
  }
  return hints;
}

bool isWarned(std::string_view mode, const ModeDisplay& display) {
  return !modeHints(mode, display).empty();
}

std::string hintText(const std::vector<std::string>& list, std::string_view typedWidth,
                     std::string_view typedHeight, const ModeDisplay& display) {
  std::vector<std::string> modes(list.begin(), list.end());
  if (!typedWidth.empty() && !typedHeight.empty()) {
    modes.push_back(std::string(typedWidth) + "x" + std::string(typedHeight));
  }
  std::string text;
  if (!modes.empty()) {
    if (auto hint = refreshRateHint(display)) text = std::move(hint->text);
  }
  // Every sentence names its mode, so a long list has as many sentences as
  // entries: looked up in a set, not a list, lest each add cost the square.
  std::unordered_set<std::string> shown;
  for (const auto& mode : modes) {
    for (auto& hint : modeHints(mode, display)) {
      if (!shown.insert(hint.text).second) continue;
      if (!text.empty()) text += '\n';
      text += hint.text;
    }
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
  out += kMoreHintsHead + std::to_string(lines.size() - (maxLines - 1)) + kMoreHintsTail;
  return out;
}

}  // namespace crispen::resolutions
