#include "resolutions/presets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace crispen::resolutions {
namespace {

std::vector<Size> looksLikeSizes(const std::vector<Preset>& presets) {
  std::vector<Size> sizes;
  for (const auto& p : presets) sizes.push_back(p.looksLike);
  return sizes;
}

std::string describe(const std::vector<Size>& sizes) {
  std::string text;
  for (const auto& s : sizes) text += sizeText(s) + " ";
  return text;
}

struct Case {
  std::optional<Size> native;
  bool appleSilicon;
  std::vector<Size> expected;  // looks-like sizes, in menu order
};

// The usual 16:9 steps up to 2560 wide, shared by the 16:9 displays.
const std::vector<Size> k169To2560 = {{960, 540},   {1024, 576},  {1152, 648}, {1280, 720},
                                      {1440, 810},  {1600, 900},  {1680, 945}, {1920, 1080},
                                      {2048, 1152}, {2304, 1296}, {2560, 1440}};

std::vector<Size> joined(std::vector<Size> a, const std::vector<Size>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Size> upTo(const std::vector<Size>& sizes, std::uint32_t width) {
  std::vector<Size> kept;
  for (const auto& s : sizes)
    if (s.width <= width) kept.push_back(s);
  return kept;
}

TEST(PresetsFor, OffersTheExactRatioModesSmallestFirst) {
  const std::vector<Size> k4k =
      joined(k169To2560, {{2880, 1620}, {3008, 1692}, {3200, 1800}, {3360, 1890}, {3840, 2160}});
  const std::vector<Case> cases = {
      {Size{1920, 1080}, false, upTo(k169To2560, 1920)},
      {Size{1920, 1080}, true, joined(upTo(k169To2560, 1680), {{1920, 1079}})},
      {Size{2560, 1440}, false, k169To2560},
      {Size{2560, 1440}, true, joined(upTo(k169To2560, 2304), {{2560, 1439}})},
      {Size{3840, 2160}, false, k4k},
      {Size{3840, 2160}, true, joined(upTo(k4k, 3360), {{3840, 2159}})},
      // Above the reported width cap on Apple Silicon nothing is offered,
      // not even the work-around for native.
      {Size{5120, 2880}, false, joined(k4k, {{4096, 2304}, {5120, 2880}})},
      {Size{5120, 2880}, true, k4k},
      // 43:18: only the 21:9 steps and native divide exactly.
      {Size{3440, 1440}, false, {{1720, 720}, {2580, 1080}, {3440, 1440}}},
      {Size{3440, 1440}, true, {{1720, 720}, {2580, 1080}, {3440, 1439}}},
      {Size{2560, 1600},
       false,
       {{960, 600},
        {1024, 640},
        {1152, 720},
        {1280, 800},
        {1440, 900},
        {1600, 1000},
        {1680, 1050},
        {1720, 1075},
        {1920, 1200},
        {2048, 1280},
        {2304, 1440},
        {2560, 1600}}},
      // 1366×768 is not exactly 16:9: no 1280×720, only native.
      {Size{1366, 768}, false, {{1366, 768}}},
      {Size{1366, 768}, true, {{1366, 767}}},
      {std::nullopt, false, {}},
      {std::nullopt, true, {}},
      {Size{0, 1080}, false, {}},
      {Size{1920, 0}, true, {}},
      // A one-row panel has no row to give up.
      {Size{1920, 1}, true, {}},
      // Square and far too large for a record at native: the table's
      // widths still fit, native does not.
      {Size{3000000000u, 3000000000u},
       false,
       {{960, 960},   {1024, 1024}, {1152, 1152}, {1280, 1280}, {1366, 1366}, {1440, 1440},
        {1600, 1600}, {1680, 1680}, {1720, 1720}, {1920, 1920}, {2048, 2048}, {2304, 2304},
        {2560, 2560}, {2580, 2580}, {2880, 2880}, {3008, 3008}, {3200, 3200}, {3360, 3360},
        {3840, 3840}, {4096, 4096}, {5120, 5120}}},
  };
  for (const auto& c : cases) {
    const auto presets = presetsFor(c.native, c.appleSilicon);
    const std::string where = (c.native ? sizeText(*c.native) : std::string("none")) +
                              (c.appleSilicon ? " AS" : " Intel");
    EXPECT_EQ(describe(looksLikeSizes(presets)), describe(c.expected)) << where;
    for (const auto& p : presets) {
      EXPECT_EQ(p.backing, (Size{2 * p.looksLike.width, 2 * p.looksLike.height})) << where;
      EXPECT_EQ(p.label, presetLabel(p.looksLike, p.backing)) << where;
    }
  }
}

TEST(PresetsFor, PresetsPastTheChipLimitStayListedButMarked) {
  // A base M1 (6144 wide) and a 4K display: the same menu as without the
  // limit, the looks-like sizes above 3072 marked.
  const ChipLimit m1{6144, std::nullopt};
  const auto presets = presetsFor(Size{3840, 2160}, true, m1);
  EXPECT_EQ(looksLikeSizes(presets), looksLikeSizes(presetsFor(Size{3840, 2160}, true)));
  std::string marked;
  for (const Preset& p : presets) {
    EXPECT_EQ(p.pastLimit, p.looksLike.width > 3072) << p.label;
    EXPECT_EQ(p.pastLimit, looksLikePastChipLimit(p.looksLike, m1)) << p.label;
    EXPECT_EQ(p.label, presetLabel(p.looksLike, p.backing) + (p.pastLimit ? kPastLimitMark : ""));
    if (p.pastLimit) marked += sizeText(p.looksLike) + " ";
  }
  EXPECT_EQ(marked, "3200×1800 3360×1890 3840×2159 ");
  // The most pixels alone, and no limit known.
  const ChipLimit pixels{std::nullopt, 5120ull * 2880};
  EXPECT_FALSE(looksLikePastChipLimit(Size{2560, 1440}, pixels));
  EXPECT_TRUE(looksLikePastChipLimit(Size{2880, 1620}, pixels));
  EXPECT_FALSE(looksLikePastChipLimit(Size{4294967295u, 4294967295u}, ChipLimit{}));
  EXPECT_TRUE(looksLikePastChipLimit(Size{4294967295u, 4294967295u}, pixels));
  for (const Preset& p : presetsFor(Size{3840, 2160}, true)) EXPECT_FALSE(p.pastLimit) << p.label;
}

TEST(PresetLabel, UsesTheMultiplicationSignAndFullwidthParentheses) {
  EXPECT_EQ(presetLabel({1920, 1080}, {3840, 2160}),
            "\xE7\x9C\x8B\xE8\xB5\xB7\xE6\x9D\xA5\xE5\x83\x8F 1920\xC3\x97"
            "1080\xEF\xBC\x88"
            "3840\xC3\x97"
            "2160\xEF\xBC\x89");
  EXPECT_EQ(presetsFor(Size{1920, 1080}, true).back().label, "看起来像 1920×1079（3840×2158）");
}

}  // namespace
}  // namespace crispen::resolutions
