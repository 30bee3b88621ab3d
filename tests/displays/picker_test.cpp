#include "displays/picker.h"

#include <gtest/gtest.h>

namespace crispen::displays {
namespace {

Display display(std::string name, std::uint32_t vendor, std::uint32_t product,
                std::optional<Size> native = std::nullopt, bool builtIn = false) {
  Display d;
  d.name = std::move(name);
  d.vendorId = vendor;
  d.productId = product;
  d.native = native;
  d.builtIn = builtIn;
  return d;
}

TEST(PickerLabel, NameIdsSizeAndBuiltInMark) {
  const std::vector<std::pair<Display, std::string>> cases = {
      {display("DELL U2312HM", 0x10ac, 0x4073, Size{1920, 1080}),
       "DELL U2312HM — 10ac:4073 — 1920×1080"},
      {display("M28U", 0x1c54, 0x2800), "M28U — 1c54:2800"},
      {display("Color LCD", 0x610, 0xa00b, Size{3024, 1964}, true),
       "Color LCD — 610:a00b — 3024×1964（内建）"},
      {display("APP a00b", 0x610, 0xa00b, std::nullopt, true), "APP a00b — 610:a00b（内建）"},
      {display("LEN 0", 0x30ae, 0, Size{1920, 1080}), "LEN 0 — 30ae:0 — 1920×1080"},
  };
  for (const auto& [d, label] : cases) EXPECT_EQ(pickerLabel(d), label);
}

TEST(PickerLabels, TwoUnitsOfOneModelAreToldApartAndEveryOtherEntryStays) {
  const Display dell = display("DELL U2312HM", 0x10ac, 0x4073, Size{1920, 1080});
  Display dellA = dell, dellB = dell;
  dellA.serial = "16843009";
  dellB.serial = "33686018";
  const Display aoc = display("AOC 2360", 0x5e3, 0x2360, Size{1920, 1080});
  const std::string d = "DELL U2312HM — 10ac:4073 — 1920×1080";
  const std::string a = "AOC 2360 — 5e3:2360 — 1920×1080";
  const std::vector<std::pair<std::vector<Display>, std::vector<std::string>>> cases = {
      {{}, {}},
      {{dellA}, {d}},
      {{dellA, aoc}, {d, a}},
      {{dellA, dellB}, {d + " — 序列号 16843009", d + " — 序列号 33686018"}},
      // No serials, or the same one: their place among them.
      {{dell, aoc, dell}, {d + " — 显示器 1/2", a, d + " — 显示器 2/2"}},
      {{dellA, dellA, dellB}, {d + " — 显示器 1/3", d + " — 显示器 2/3", d + " — 显示器 3/3"}},
  };
  for (const auto& [displays, labels] : cases) EXPECT_EQ(pickerLabels(displays), labels);
}

TEST(SharedOverrideNote, OneLinePerGroupOfDisplaysWithTheSameIds) {
  const Display dellA = display("DELL U2723QE", 0x10ac, 0x41f1);
  const Display dellB = display("DELL U2723QE", 0x10ac, 0x41f1);
  const Display dellOther = display("DELL U2312HM", 0x10ac, 0x4073);
  const Display swapped = display("MEI 41f1", 0x41f1, 0x10ac);  // IDs the other way round
  const Display lgA = display("LG UltraFine", 0x1e6d, 0x5b10);
  const Display lgB = display("GSM 5b10", 0x1e6d, 0x5b10);
  const Display lgC = display("LG UltraFine", 0x1e6d, 0x5b10, std::nullopt, true);

  const std::string dellLine =
      "共用配置文件：DELL U2723QE、DELL U2723QE（10ac:41f1）"
      "使用同一个配置文件，开启的HiDPI分辨率会同时用于这些显示器  "
      "✌️\n";
  const std::string lgLine =
      "共用配置文件：LG UltraFine、GSM 5b10、LG UltraFine（1e6d:5b10）"
      "使用同一个配置文件，开启的HiDPI分辨率会同时用于这些显示器  "
      "✌️\n";
  const std::vector<std::pair<std::vector<Display>, std::string>> cases = {
      {{}, ""},
      {{dellA}, ""},
      {{dellA, dellOther, swapped}, ""},
      {{dellA, dellOther, dellB}, dellLine},
      {{lgA, dellA, lgB, dellOther, dellB, lgC}, lgLine + dellLine},
  };
  for (const auto& [displays, note] : cases) EXPECT_EQ(sharedOverrideNote(displays), note);
}

}  // namespace
}  // namespace crispen::displays
