// Which mode a looks-like size stands for, what the picker lists and in
// which order, its labels, and which online display a discovered one is.
#include "displays/mode_choice.h"

#include <gtest/gtest.h>

#include "texts/language.h"

namespace crispen::displays {
namespace {

DisplayMode mode(std::uint64_t id, std::uint32_t w, std::uint32_t h, std::uint32_t pw,
                 std::uint32_t ph, double hz, bool native = false) {
  return {id, w, h, pw, ph, hz, native};
}

// A 4K display as an override leaves it: native, lower normal modes, HiDPI
// ones, some at two refresh rates.
OnlineDisplay fourK(std::uint64_t current) {
  OnlineDisplay d;
  d.id = 0x41000001;
  d.vendor = 0x1e6d;
  d.product = 0x5b10;
  d.serial = 493445;
  d.currentModeId = current;
  d.modes = {mode(11, 3840, 2160, 3840, 2160, 60, true), mode(12, 3840, 2160, 3840, 2160, 30),
             mode(13, 2560, 1440, 2560, 1440, 60),       mode(14, 1920, 1080, 1920, 1080, 60),
             mode(15, 1920, 1080, 3840, 2160, 30),       mode(16, 1920, 1080, 3840, 2160, 60),
             mode(17, 2560, 1440, 5120, 2880, 60),       mode(18, 1280, 720, 2560, 1440, 60)};
  return d;
}

TEST(ModeChoice, ALooksLikeSizeTakesHidpiThenTheHighestRefreshThenNative) {
  struct Case {
    const char* what;
    std::vector<DisplayMode> modes;
    std::uint32_t w, h;
    std::optional<std::uint64_t> expected;
  };
  const std::vector<Case> cases = {
      {"HiDPI over a normal mode of the size, even at a lower refresh",
       {mode(1, 1920, 1080, 1920, 1080, 120), mode(2, 1920, 1080, 3840, 2160, 60)},
       1920,
       1080,
       2},
      {"the highest refresh among HiDPI ones",
       {mode(1, 1920, 1080, 3840, 2160, 60), mode(2, 1920, 1080, 3840, 2160, 120),
        mode(3, 1920, 1080, 3840, 2160, 100)},
       1920,
       1080,
       2},
      {"native on a tie",
       {mode(1, 3840, 2160, 3840, 2160, 60), mode(2, 3840, 2160, 3840, 2160, 60, true)},
       3840,
       2160,
       2},
      {"refresh before native",
       {mode(1, 3840, 2160, 3840, 2160, 30, true), mode(2, 3840, 2160, 3840, 2160, 60)},
       3840,
       2160,
       2},
      {"an unknown refresh (0) loses to a known one",
       {mode(1, 1920, 1080, 3840, 2160, 0), mode(2, 1920, 1080, 3840, 2160, 59.94)},
       1920,
       1080,
       2},
      {"the first of equals",
       {mode(7, 1920, 1080, 3840, 2160, 60), mode(8, 1920, 1080, 3840, 2160, 60)},
       1920,
       1080,
       7},
      {"the height counts too", {mode(1, 1920, 1200, 3840, 2400, 60)}, 1920, 1080, std::nullopt},
      {"no mode of that size",
       {mode(1, 3840, 2160, 3840, 2160, 60, true)},
       1920,
       1080,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnlineDisplay d;
    d.modes = c.modes;
    const auto chosen = modeForLooksLike(d, c.w, c.h);
    ASSERT_EQ(chosen.has_value(), c.expected.has_value());
    if (chosen) {
      EXPECT_EQ(chosen->id, *c.expected);
    }
  }
}

std::vector<std::uint64_t> idsOf(const PickerModes& p) {
  std::vector<std::uint64_t> ids;
  for (const PickerEntry& e : p.entries) ids.push_back(e.mode.id);
  return ids;
}

TEST(ModeChoice, ThePickerListsHidpiFirstThenNativeThenLowerOnePerLabel) {
  const PickerModes p = pickerModes(fourK(11));
  // HiDPI largest first (1920x1080 at 60 Hz for its size), native, lower.
  EXPECT_EQ(idsOf(p), (std::vector<std::uint64_t>{17, 16, 18, 11, 13, 14}));
  EXPECT_FALSE(p.nothingAvailable);
  ASSERT_TRUE(p.current);
  EXPECT_EQ(*p.current, 3u);
  EXPECT_TRUE(p.entries[3].current);
}

TEST(ModeChoice, TheModeInUseIsTheEntryOfItsLabelEvenWhenAnotherOfTheSizeIsBetter) {
  const PickerModes p = pickerModes(fourK(15));  // 1920x1080 HiDPI at 30 Hz
  EXPECT_EQ(idsOf(p), (std::vector<std::uint64_t>{17, 15, 18, 11, 13, 14}));
  ASSERT_TRUE(p.current);
  EXPECT_EQ(p.entries[*p.current].mode.id, 15u);
  // The native size at 30 Hz in use: it takes the native size's entry.
  const PickerModes thirty = pickerModes(fourK(12));
  EXPECT_EQ(idsOf(thirty), (std::vector<std::uint64_t>{17, 16, 18, 12, 13, 14}));
  ASSERT_TRUE(thirty.current);
  EXPECT_EQ(*thirty.current, 3u);
  // A mode in use that the display does not list: nothing is marked.
  EXPECT_FALSE(pickerModes(fourK(99)).current);
}

TEST(ModeChoice, OnlyNormalModesMeanNothingIsAvailable) {
  OnlineDisplay d = fourK(11);
  d.modes.resize(4);
  const PickerModes p = pickerModes(d);
  EXPECT_TRUE(p.nothingAvailable);
  EXPECT_EQ(idsOf(p), (std::vector<std::uint64_t>{11, 13, 14}));
  EXPECT_TRUE(pickerModes(OnlineDisplay{}).nothingAvailable);
}

TEST(ModeChoice, LabelsInBothLanguages) {
  const DisplayMode hidpi = mode(1, 1920, 1080, 3840, 2160, 60);
  const DisplayMode normal = mode(2, 3840, 2160, 3840, 2160, 60, true);
  texts::setLanguage(texts::Language::zh);
  EXPECT_EQ(modeLabel(hidpi, false), "看起来像 1920×1080（HiDPI）");
  EXPECT_EQ(modeLabel(hidpi, true), "看起来像 1920×1080（HiDPI）（当前）");
  EXPECT_EQ(modeLabel(normal, false), "看起来像 3840×2160");
  texts::setLanguage(texts::Language::en);
  EXPECT_EQ(modeLabel(hidpi, true), "Looks like 1920×1080 (HiDPI) (current)");
  EXPECT_EQ(modeLabel(normal, true), "Looks like 3840×2160 (current)");
  texts::setLanguage(texts::Language::zh);
}

Display discovered(std::uint32_t vendor, std::uint32_t product, std::string serial,
                   std::uint32_t edidSerial = 0) {
  Display d;
  d.vendorId = vendor;
  d.productId = product;
  d.serial = std::move(serial);
  if (edidSerial != 0) {
    d.edid.assign(128, 0);
    for (int i = 0; i < 4; ++i) d.edid[12 + i] = static_cast<std::uint8_t>(edidSerial >> (8 * i));
  }
  return d;
}

OnlineDisplay online(std::uint64_t id, std::uint32_t vendor, std::uint32_t product,
                     std::uint32_t serial) {
  OnlineDisplay o;
  o.id = id;
  o.vendor = vendor;
  o.product = product;
  o.serial = serial;
  return o;
}

TEST(ModeChoice, ADiscoveredDisplayIsTheOnlineOneOfItsVendorProductAndSerial) {
  const std::vector<OnlineDisplay> twins = {online(100, 0x10ac, 0x4073, 1111),
                                            online(200, 0x10ac, 0x4073, 2222),
                                            online(300, 0x1e6d, 0x5b10, 0)};
  struct Case {
    const char* what;
    Display display;
    std::optional<std::uint64_t> expected;
  };
  const std::vector<Case> cases = {
      {"the EDID's serial number", discovered(0x10ac, 0x4073, "CFV9N1234", 2222), 200},
      {"the registry's decimal serial", discovered(0x10ac, 0x4073, "1111"), 100},
      {"twins the serial cannot tell apart", discovered(0x10ac, 0x4073, "CFV9N1234"), std::nullopt},
      {"the only one of its model, whatever the serial", discovered(0x1e6d, 0x5b10, "ABC", 9), 300},
      {"the vendor must match", discovered(0x10ad, 0x4073, "1111"), std::nullopt},
      {"the product must match", discovered(0x10ac, 0x4074, "1111"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OnlineDisplay* found = onlineDisplayFor(c.display, twins);
    ASSERT_EQ(found != nullptr, c.expected.has_value());
    if (found) {
      EXPECT_EQ(found->id, *c.expected);
    }
  }
  EXPECT_EQ(onlineDisplayFor(discovered(1, 2, "3"), {}), nullptr);
}

}  // namespace
}  // namespace crispen::displays
