#include "resolutions/presets.h"

#include <algorithm>
#include <array>
#include <limits>

#include "texts/say.h"

namespace crispen::resolutions {

namespace {

// Looks-like widths people pick for scaled modes: the classic 4:3 and 16:10
// steps (1024, 1152, 1280, 1440, 1680, 1920), the 16:9 ones (1366, 1600,
// 2048, 2304, 2560, 2880, 3008, 3200, 3360, 3840), the large panels' (4096,
// 5120), half of a 1920-wide panel (960) and the 21:9 steps at 720 and 1080
// lines (1720, 2580). Only those matching a display's ratio exactly are kept,
// so a wide table costs nothing.
constexpr std::array<std::uint32_t, 21> kLooksLikeWidths = {
    960,  1024, 1152, 1280, 1366, 1440, 1600, 1680, 1720, 1920, 2048,
    2304, 2560, 2580, 2880, 3008, 3200, 3360, 3840, 4096, 5120,
};

constexpr std::uint64_t kMaxField = std::numeric_limits<std::uint32_t>::max();

// The preset looking like `looksLike`, or none when its backing size would
// not fit a record.
std::optional<Preset> presetLookingLike(Size looksLike, const ChipLimit& limit) {
  const std::uint64_t bw = 2ull * looksLike.width;
  const std::uint64_t bh = 2ull * looksLike.height;
  if (bw > kMaxField || bh > kMaxField) return std::nullopt;
  const Size backing{static_cast<std::uint32_t>(bw), static_cast<std::uint32_t>(bh)};
  const bool past = pastChipLimit(backing, limit);
  std::string label = say(past ? kPresetLabelPastLimit : kPresetLabel,
                          {{"looks", sizeText(looksLike)}, {"backing", sizeText(backing)}});
  return Preset{looksLike, backing, std::move(label), past};
}

bool pastLimit(std::uint64_t width, std::uint64_t height, const ChipLimit& limit) {
  if (limit.maxBackingWidth && width > *limit.maxBackingWidth) return true;
  // Sides up to 2^33 could overflow a product; for whole numbers
  // w × h > P exactly when h > ⌊P / w⌋.
  return limit.maxBackingPixels && width != 0 && height > *limit.maxBackingPixels / width;
}

}  // namespace

bool pastChipLimit(Size backing, const ChipLimit& limit) {
  return pastLimit(backing.width, backing.height, limit);
}

bool looksLikePastChipLimit(Size looksLike, const ChipLimit& limit) {
  return pastLimit(2ull * looksLike.width, 2ull * looksLike.height, limit);
}

std::string sizeText(Size size) {
  return std::to_string(size.width) + "\u00D7" + std::to_string(size.height);
}

std::string presetLabel(Size looksLike, Size backing) {
  return say(kPresetLabel, {{"looks", sizeText(looksLike)}, {"backing", sizeText(backing)}});
}

std::vector<Preset> presetsFor(std::optional<Size> native, bool appleSilicon,
                               const ChipLimit& limit) {
  std::vector<Preset> presets;
  if (!native || native->width == 0 || native->height == 0) return presets;
  const Size n = *native;

  std::vector<std::uint32_t> widths(kLooksLikeWidths.begin(), kLooksLikeWidths.end());
  widths.push_back(n.width);
  std::sort(widths.begin(), widths.end());
  widths.erase(std::unique(widths.begin(), widths.end()), widths.end());

  for (const std::uint32_t w : widths) {
    if (w > n.width) break;
    if (appleSilicon && w > kReportedMaxLooksLikeWidth) break;
    // Both factors are below 2^32, so the product fits 64 bits.
    const std::uint64_t scaled = std::uint64_t{w} * n.height;
    if (scaled % n.width != 0) continue;
    Size looksLike{w, static_cast<std::uint32_t>(scaled / n.width)};
    if (appleSilicon && looksLike == n) {
      if (n.height < 2) continue;
      looksLike.height = n.height - 1;
    }
    if (auto preset = presetLookingLike(looksLike, limit)) presets.push_back(std::move(*preset));
  }
  return presets;
}

}  // namespace crispen::resolutions
