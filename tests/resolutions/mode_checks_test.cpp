#include "resolutions/mode_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "resolutions/mode_texts.h"
#include "resolutions/presets.h"

namespace crispen::resolutions {
namespace {

using ::testing::HasSubstr;
using K = HintKind;

ModeDisplay mac(std::uint32_t w, std::uint32_t h, const std::string& name = "U2720Q") {
  return {name, Size{w, h}, true};
}
ModeDisplay intel(std::uint32_t w, std::uint32_t h, const std::string& name = "U2720Q") {
  return {name, Size{w, h}, false};
}

std::vector<HintKind> kinds(const std::vector<ModeHint>& hints) {
  std::vector<HintKind> k;
  for (const auto& h : hints) k.push_back(h.kind);
  return k;
}

struct Case {
  ModeDisplay display;
  std::string mode;
  std::vector<HintKind> expected;
};

TEST(ModeHints, FlagsTheReportedLimitsPerDisplay) {
  const std::vector<Case> cases = {
      // 1920×1080.
      {mac(1920, 1080), "2560x1440", {}},
      {mac(1920, 1080), "3840x2160", {K::equalsNative}},
      {mac(1920, 1080), "3840x2158", {}},  // the work-around itself
      {mac(1920, 1080), "3840x2159", {K::aspectRatio, K::notEven}},
      {mac(1920, 1080), "2560x1600", {K::aspectRatio}},
      {mac(1920, 1080), "1921x1080", {K::aspectRatio, K::notEven}},
      {mac(1920, 1080), "7680x4320", {K::largerThanNative}},  // 3840 wide is still fine
      {mac(1920, 1080), "8192x4608", {K::largerThanNative, K::tooWide}},
      {mac(1920, 1080), "3840x2400", {K::aspectRatio, K::largerThanNative}},  // only taller
      {mac(1920, 1080), "0003840x02158", {}},  // leading zeros, as typed
      {intel(1920, 1080), "3840x2160", {}},
      {intel(1920, 1080), "7680x4320", {}},                // no size limits reported on Intel
      {intel(1920, 1080), "3840x2158", {K::aspectRatio}},  // no work-around needed there
      {intel(1920, 1080), "1921x1081", {K::aspectRatio, K::notEven}},
      {intel(1920, 1080), "1920x1080", {}},
      // 2560×1440.
      {mac(2560, 1440), "5120x2880", {K::equalsNative}},
      {mac(2560, 1440), "5120x2878", {}},
      {mac(2560, 1440), "6144x3456", {K::largerThanNative}},
      // 3840×2160.
      {mac(3840, 2160), "6016x3384", {}},
      {mac(3840, 2160), "7680x4320", {K::equalsNative}},
      {mac(3840, 2160), "7680x4318", {}},
      {mac(3840, 2160), "7681x4321", {K::aspectRatio, K::notEven, K::largerThanNative, K::tooWide}},
      // 5120×2880: the width cap bites before native does.
      {mac(5120, 2880), "7680x4320", {}},
      {mac(5120, 2880), "8192x4608", {K::tooWide}},
      {mac(5120, 2880), "10240x5760", {K::equalsNative, K::tooWide}},
      {intel(5120, 2880), "10240x5760", {}},
      // 3440×1440.
      {mac(3440, 1440), "5160x2160", {}},
      {mac(3440, 1440), "3840x2160", {K::aspectRatio}},
      {mac(3440, 1440), "6880x2878", {}},
      // 2560×1600.
      {mac(2560, 1600), "2880x1800", {}},
      {mac(2560, 1600), "3840x2160", {K::aspectRatio}},
      {mac(2560, 1600), "5120x3200", {K::equalsNative}},
      // 1366×768 is not exactly 16:9.
      {mac(1366, 768), "2560x1440", {K::aspectRatio}},
      {mac(1366, 768), "2732x1536", {K::equalsNative}},
      {mac(1366, 768), "2732x1534", {}},
      // Sides at the top of the record's range: no overflow in the products.
      {mac(1920, 1080),
       "4294967295x4294967295",
       {K::aspectRatio, K::notEven, K::largerThanNative, K::tooWide}},
      {intel(4294967295u, 4294967295u), "4294967294x4294967294", {}},
      {intel(4294967295u, 4294967295u), "4294967295x4294967294", {K::aspectRatio, K::notEven}},
  };
  for (const auto& c : cases) {
    const auto hints = modeHints(c.mode, c.display);
    const std::string where =
        c.mode + " on " + sizeText(*c.display.native) + (c.display.appleSilicon ? " AS" : " Intel");
    EXPECT_EQ(kinds(hints), c.expected) << where;
    EXPECT_EQ(isWarned(c.mode, c.display), !c.expected.empty()) << where;
    const std::string shown = sizeText(*parseMode(c.mode));
    for (const auto& h : hints) {
      EXPECT_THAT(h.text, HasSubstr("“" + c.display.name + "”")) << where;
      EXPECT_THAT(h.text, HasSubstr(shown)) << where;
    }
  }
}

TEST(ModeHints, SentencesCarryTheNumbersThatMatter) {
  const auto equal = modeHints("3840x2160", mac(1920, 1080, "GBT M27Q"));
  ASSERT_EQ(equal.size(), 1u);
  EXPECT_EQ(equal[0].text,
            "3840×2160 看起来像 1920×1080，正好等于“GBT M27Q”的原生分辨率；据报告 Apple 芯片的 Mac "
            "会拒绝这个 HiDPI 模式，高度少一个像素则可以使用：请改用 3840×2158（看起来像 "
            "1920×1079）。");

  const auto aspect = modeHints("2560x1600", mac(1920, 1080));
  ASSERT_EQ(aspect.size(), 1u);
  EXPECT_THAT(aspect[0].text, HasSubstr("1920×1080"));

  const auto larger = modeHints("7681x4320", mac(1920, 1080));
  ASSERT_EQ(kinds(larger),
            (std::vector<K>{K::aspectRatio, K::notEven, K::largerThanNative, K::tooWide}));
  // An odd side has no whole looks-like size; the sentence says so exactly.
  EXPECT_THAT(larger[2].text, HasSubstr("看起来像 3840.5×2160"));
  EXPECT_THAT(larger[2].text, HasSubstr("1920×1080"));
  EXPECT_THAT(larger[3].text, HasSubstr("3840"));
  EXPECT_THAT(larger[3].text, HasSubstr("2560"));  // the base chips' lower report

  const auto unnamed = modeHints("3840x2160", ModeDisplay{"", Size{1920, 1080}, true});
  ASSERT_EQ(unnamed.size(), 1u);
  EXPECT_THAT(unnamed[0].text, HasSubstr(std::string("“") + kUnnamedDisplay + "”"));
}

TEST(ModeHints, SaysNothingWithoutANativeSizeOrAMode) {
  for (const auto& display :
       {ModeDisplay{"X", std::nullopt, true}, ModeDisplay{"X", std::nullopt, false},
        ModeDisplay{"X", Size{0, 0}, true}, ModeDisplay{"X", Size{1920, 0}, true}}) {
    for (const char* mode : {"3841x2161", "8192x4608", "3840x2160"}) {
      EXPECT_TRUE(modeHints(mode, display).empty()) << mode;
    }
  }
  // Each would draw several hints on this display if it were a size.
  for (const char* mode : {"", "x", "8193", "8193x", "x4609", "8193X4609", " 8193x4609",
                           "8193x4609 ", "8193×4609", "-8193x4609", "+8193x4609", "8193x4609x1",
                           "8193.0x4609", "0x0", "8193x0", "4294967296x4609"}) {
    EXPECT_TRUE(modeHints(mode, mac(1920, 1080)).empty()) << '"' << mode << '"';
    EXPECT_FALSE(parseMode(mode).has_value()) << '"' << mode << '"';
  }
}

TEST(ModeHints, NoPresetIsWarnedAbout) {
  const std::vector<std::optional<Size>> natives = {
      Size{1920, 1080}, Size{2560, 1440}, Size{3840, 2160}, Size{5120, 2880},
      Size{3440, 1440}, Size{2560, 1600}, Size{1366, 768},  std::nullopt};
  for (const auto& native : natives) {
    for (const bool appleSilicon : {false, true}) {
      const ModeDisplay display{"D", native, appleSilicon};
      for (const auto& preset : presetsFor(native, appleSilicon)) {
        const std::string mode =
            std::to_string(preset.backing.width) + "x" + std::to_string(preset.backing.height);
        EXPECT_EQ(parseMode(mode), preset.backing);
        EXPECT_TRUE(modeHints(mode, display).empty())
            << preset.label << (appleSilicon ? " AS" : "");
      }
    }
  }
}

TEST(HintText, OneLinePerHintForTheListThenTheTypedFields) {
  const ModeDisplay display = mac(1920, 1080, "M27Q");
  const auto line = [&](const std::string& mode, std::size_t i = 0) {
    return modeHints(mode, display).at(i).text;
  };
  EXPECT_EQ(hintText({"2560x1440", "3840x2160"}, "2560", "1600", display),
            line("3840x2160") + "\n" + line("2560x1600"));
  EXPECT_EQ(hintText({"3840x2159"}, "", "", display),
            line("3840x2159", 0) + "\n" + line("3840x2159", 1));
  // A typed size already listed is not said twice; half-typed fields say nothing.
  EXPECT_EQ(hintText({"3840x2160"}, "3840", "2160", display), line("3840x2160"));
  EXPECT_EQ(hintText({"2560x1440"}, "3840", "", display), "");
  EXPECT_EQ(hintText({"2560x1440"}, "", "2160", display), "");
  // All is well, nothing listed, or nothing known about the display.
  EXPECT_EQ(hintText({"2560x1440", "3840x2158"}, "1920", "1080", display), "");
  EXPECT_EQ(hintText({}, "", "", display), "");
  EXPECT_EQ(hintText({"3840x2160", "1x1"}, "7", "9", ModeDisplay{"M27Q", std::nullopt, true}), "");
}

// A base M1 (widest backing 6144) driving a 4K display.
ModeDisplay m1(std::optional<std::uint64_t> pixels = std::nullopt) {
  ModeDisplay d = mac(3840, 2160, "LG 4K");
  d.limit = ChipLimit{6144, pixels};
  return d;
}

TEST(ModeHints, ThePastTheChipLimitHintReplacesTheReportedWidest) {
  ModeDisplay perPipe = mac(3840, 2160, "LG 4K");
  perPipe.limit.maxBackingWidth = 6720;  // an M4's first pipe
  ModeDisplay pixelsOnly = mac(3840, 2160, "LG 4K");
  pixelsOnly.limit.maxBackingPixels = 5120ull * 2880;
  const std::vector<Case> cases = {
      {m1(), "5120x2880", {}},  // looks like 2560×1440: fits
      {m1(), "6144x3456", {}},  // exactly the widest
      {m1(), "6208x3492", {K::pastChipLimit}},
      {m1(), "6400x3600", {K::pastChipLimit}},
      // Known: the guess of 3840 looks-like is not made on top.
      {m1(), "8192x4608", {K::largerThanNative, K::pastChipLimit}},
      {perPipe, "6720x3780", {}},
      {perPipe, "7680x4320", {K::equalsNative, K::pastChipLimit}},
      // Only the total known: the width alone passes, the pixels do not.
      {pixelsOnly, "5120x2880", {}},
      {pixelsOnly, "5248x2952", {K::pastChipLimit}},
      {m1(6144ull * 3000), "6144x3456", {K::pastChipLimit}},
      // Not known: as before, the reported widest.
      {mac(3840, 2160), "8192x4608", {K::largerThanNative, K::tooWide}},
      // An Intel display has no such limit, whatever it is given.
      {[] {
         ModeDisplay d = intel(3840, 2160);
         d.limit.maxBackingWidth = 6144;
         return d;
       }(),
       "6400x3600",
       {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kinds(modeHints(c.mode, c.display)), c.expected) << c.mode;
  }
  const auto hints = modeHints("6400x3600", m1());
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints[0].text,
            "6400×3600 看起来像 3200×1800：本机芯片的HiDPI上限为 6144 像素宽（看起来像 "
            "3072），此模式重启后不会出现。");
  EXPECT_EQ(chipLimitHint(Size{6400, 3600}, m1().limit), hints[0].text);
  EXPECT_EQ(chipLimitHint(Size{5120, 2880}, m1().limit), std::nullopt);
  EXPECT_EQ(chipLimitHint(Size{5248, 2952}, pixelsOnly.limit),
            "5248×2952 看起来像 2624×1476：本机芯片的HiDPI上限为共 14745600 像素，此模式共 "
            "15492096 像素，重启后不会出现。");
}

TEST(RefreshRateHint, OnlyOnFifteenAndLaterAboveSixtyHertz) {
  const auto display = [](std::optional<std::uint32_t> hz, std::optional<std::uint32_t> major) {
    ModeDisplay d = mac(3440, 1440, "LG HDR WQHD");
    d.maxRefreshHz = hz;
    d.systemMajor = major;
    return d;
  };
  const struct {
    std::optional<std::uint32_t> hz, major;
    bool hinted;
  } cases[] = {
      {100, 15, true},
      {120, 26, true},
      {61, 15, true},
      {60, 15, false},
      {144, 14, false},
      {std::nullopt, 15, false},
      {144, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refreshRateHint(display(c.hz, c.major)).has_value(), c.hinted)
        << c.hz.value_or(0) << " Hz on " << c.major.value_or(0);
  }
  const ModeDisplay d = display(100, 15);
  const std::string sentence = refreshRateHint(d)->text;
  EXPECT_EQ(refreshRateHint(d)->kind, K::refreshRate);
  EXPECT_THAT(sentence, HasSubstr("“LG HDR WQHD”的最高刷新率为 100 Hz"));
  EXPECT_THAT(sentence, HasSubstr("60 Hz"));
  EXPECT_THAT(sentence, HasSubstr("HDR"));
  // Said once, first, and only when there is a mode to speak of.
  EXPECT_EQ(hintText({}, "", "", d), "");
  EXPECT_EQ(hintText({}, "6880", "", d), "");
  EXPECT_EQ(hintText({"5120x2160"}, "", "", d),
            sentence + "\n" + modeHints("5120x2160", d)[0].text);
  EXPECT_EQ(hintText({"5160x2160"}, "", "", d), sentence);
}

TEST(HintText, ALongListCostsNoSquareAndKeepsEveryDistinctSentence) {
  // Every entry past the limit: one sentence each, none lost to the
  // duplicate check, however many there are.
  std::vector<std::string> list;
  for (int i = 0; i < 5000; ++i) list.push_back(std::to_string(7000 + 2 * i) + "x4000");
  const std::string text = hintText(list, "", "", m1());
  std::size_t sentences = 0;
  for (const auto& mode : list) sentences += modeHints(mode, m1()).size();
  EXPECT_GE(sentences, 2 * list.size());  // aspect ratio and chip limit at least
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, static_cast<long>(sentences));
}

TEST(ShownHintText, SaysWhatTheWholeTextCutShortSays) {
  ModeDisplay fast = m1();
  fast.maxRefreshHz = 144;
  fast.systemMajor = 15;
  const std::vector<std::string> many = {"2560x1600", "3840x2159", "01920x1200", "1920x1200",
                                         "8192x4608", "6400x3600", "7x9",        "x",
                                         "5120x2880", "3840x2160"};
  const struct {
    std::vector<std::string> list;
    const char* w;
    const char* h;
  } lists[] = {
      {{}, "", ""},           {{}, "2560", "1600"}, {many, "", ""},
      {many, "3841", "2161"}, {{"1x1"}, "", ""},    {{"5120x2880"}, "", ""},
  };
  for (const ModeDisplay& display :
       {m1(), fast, intel(1920, 1080), mac(2560, 1440), ModeDisplay{"X", std::nullopt, true}}) {
    for (const auto& l : lists) {
      for (std::size_t max : {0, 1, 2, 3, 4, 50}) {
        EXPECT_EQ(shownHintText(l.list, l.w, l.h, display, max),
                  limitedHints(hintText(l.list, l.w, l.h, display), max))
            << l.list.size() << " entries, " << max << " lines on " << display.name;
      }
    }
  }
}

TEST(LimitedHints, KeepsShortHintsAndSaysHowManyMoreThereAre) {
  const struct {
    const char* hints;
    std::size_t max;
    const char* shown;
  } cases[] = {
      {"", 4, ""},
      {"a", 1, "a"},
      {"a\nb\nc", 3, "a\nb\nc"},
      {"a\nb\nc\nd", 3, "a\nb\n另有 2 条提示未显示"},
      {"a\nb", 1, "另有 2 条提示未显示"},
      {"a\nb", 0, "a\nb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(limitedHints(c.hints, c.max), c.shown) << c.hints << " / " << c.max;
  }
}

}  // namespace
}  // namespace crispen::resolutions
