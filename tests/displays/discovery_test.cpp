#include "displays/discovery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace crispen::displays {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(CRISPEN_FIXTURES) + "/ioreg-a/" + name);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Bytes edidFixture(const std::string& file) {
  std::ifstream in(std::string(CRISPEN_FIXTURES) + "/edid/" + file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fields a test cares about, in one comparable line.
struct Summary {
  std::uint32_t vendor;
  std::uint32_t product;
  std::string manufacturer;
  std::string name;
  std::optional<Size> native;
  bool builtIn;
  std::string serial;
  friend bool operator==(const Summary& a, const Summary& b) {
    return a.vendor == b.vendor && a.product == b.product && a.manufacturer == b.manufacturer &&
           a.name == b.name && a.native == b.native && a.builtIn == b.builtIn &&
           a.serial == b.serial;
  }
  friend std::ostream& operator<<(std::ostream& out, const Summary& s) {
    out << s.vendor << ":" << s.product << " " << s.manufacturer << " [" << s.name << "] ";
    if (s.native) out << s.native->width << "x" << s.native->height;
    return out << (s.builtIn ? " built-in" : "") << " serial [" << s.serial << "]";
  }
};

std::vector<Summary> summaries(const std::vector<Display>& displays) {
  std::vector<Summary> out;
  for (const Display& d : displays) {
    out.push_back({d.vendorId, d.productId, d.manufacturer, d.name, d.native, d.builtIn, d.serial});
  }
  return out;
}

TEST(IntelDisplays, OneExternalDisplay) {
  const auto displays = intelDisplays(fixture("intel-one.xml"));
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_EQ(summaries(displays), (std::vector<Summary>{{4268, 16499, "DEL", "DELL U2312HM",
                                                        Size{1920, 1080}, false, "KF87Y34DCN7L"}}));
  EXPECT_EQ(displays[0].kind, MacKind::intel);
  EXPECT_EQ(displays[0].edid, edidFixture("DEL-4073-128.bin"));
}

TEST(IntelDisplays, BuiltInPanelAndExternalWithWrappedEdids) {
  const auto displays = intelDisplays(fixture("intel-builtin-and-external.xml"));
  EXPECT_EQ(summaries(displays),
            (std::vector<Summary>{
                {1552, 49414, "APP", "Color LCD", Size{2048, 1536}, true, ""},
                {4268, 16566, "DEL", "DELL UP2715K", Size{2560, 1440}, false, "F1JCM57U827S"},
            }));
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0].edid, edidFixture("APP-c106-128.bin"));
  EXPECT_EQ(displays[1].edid, edidFixture("DEL-40b6-384.bin"));
  EXPECT_EQ(pickerOrder(displays), (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(startupChoice(displays), 1u);
}

TEST(IntelDisplays, DisplaysWithoutANameOrWithoutAnEdidGetTheFallbackName) {
  const auto displays = intelDisplays(fixture("intel-without-name.xml"));
  EXPECT_EQ(summaries(displays),
            (std::vector<Summary>{
                {13481, 38562, "MEI", "MEI 96a2", Size{2880, 1620}, false, ""},
                {19501, 430, "SAM", "SAM 1ae", std::nullopt, false, "1129527620"},
            }));
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_FALSE(displays[0].edid.empty());
  EXPECT_TRUE(displays[1].edid.empty());
}

TEST(IntelDisplays, WrongTypesCountAsMissing) {
  // Five display dicts: an ID given as text, a negative one, one above
  // 0xFFFF, one that is no number; and a display whose IDs read (one of them
  // in hex) but whose EDID is text and whose class is a number.
  EXPECT_EQ(summaries(intelDisplays(fixture("intel-odd-types.xml"))),
            (std::vector<Summary>{{7789, 22233, "GSM", "GSM 56d9", std::nullopt, false, ""}}));
}

TEST(AppleSiliconDisplays, LaptopWithTwoExternalsAndAnIdleFramebuffer) {
  const auto displays = appleSiliconDisplays(fixture("apple-silicon-laptop.xml"));
  EXPECT_EQ(summaries(displays),
            (std::vector<Summary>{
                {1552, 41227, "APP", "Color LCD", Size{3024, 1964}, true, ""},
                {7252, 10240, "GBT", "M28U", Size{3840, 2160}, false, "22110B003245"},
                // No LegacyManufacturerID: the vendor ID comes from "DEL".
                {4268, 16881, "DEL", "DELL U2723QE", Size{3840, 2160}, false, "808531026"},
            }));
  for (const Display& d : displays) {
    EXPECT_EQ(d.kind, MacKind::appleSilicon);
    EXPECT_TRUE(d.edid.empty());
  }
  EXPECT_EQ(pickerOrder(displays), (std::vector<std::size_t>{1, 2, 0}));
  EXPECT_EQ(startupChoice(displays), 1u);
}

TEST(AppleSiliconDisplays, WrongTypesCountAsMissing) {
  // Passed over: ProductAttributes an array; ProductID text; no
  // LegacyManufacturerID and a ManufacturerID that is not three letters;
  // DisplayAttributes text. Kept with fallbacks: a LegacyManufacturerID given
  // as text beside "DEL", a blank name, pixel counts as text or negative, a
  // SerialNumber as text; and lower-case "dell" beside a good legacy ID, a
  // ProductName that is a number, a width of zero.
  EXPECT_EQ(summaries(appleSiliconDisplays(fixture("apple-silicon-odd-types.xml"))),
            (std::vector<Summary>{
                {4268, 16881, "DEL", "DEL 41f1", std::nullopt, false, ""},
                {4268, 16881, "DEL", "DEL 41f1", std::nullopt, false, ""},
            }));
}

// What the chip can draw, one line per framebuffer: ProductID, widest
// backing size, most pixels, refresh rate; "-" for not known.
std::vector<std::string> limits(const std::vector<Display>& displays) {
  const auto text = [](const auto& value) {
    return value ? std::to_string(*value) : std::string("-");
  };
  std::vector<std::string> out;
  for (const Display& d : displays) {
    out.push_back(std::to_string(d.productId) + " " + text(d.maxBackingWidth) + " " +
                  text(d.maxBackingPixels) + " " + text(d.maxRefreshHz));
  }
  return out;
}

TEST(AppleSiliconDisplays, ChipLimitAndRefreshRateAreReadOrLeftUnknown) {
  const struct {
    const char* file;
    std::vector<std::string> expected;
  } cases[] = {
      {"limit-flat.xml", {"1 6144 21233664 60"}},
      // The first pipe is the one an ordinary external display is driven by.
      {"limit-per-pipe.xml", {"2 6720 - 144"}},
      {"limit-missing.xml", {"3 - - -"}},
      {"limit-wrong-types.xml",
       {
           "10 - - -",  // texts, and a real refresh rate
           "11 - - -",  // IOMFBMaxSrcPixels an array, refresh rate a text
           "12 - - -",  // a flat zero is not passed over for the pipe list
           "13 - - -",  // negative
           "14 - - -",  // pipe list an integer, refresh rate past 32 bits
           "15 - - -",  // empty pipe list, refresh rate a boolean
           "16 - - -",  // the first pipe a text: the second is not taken instead
           "17 - - -",  // a width past 32 bits
       }},
      // Before the limit was read: no key, nothing invented.
      {"apple-silicon-laptop.xml", {"41227 - - 120", "10240 - - 144", "16881 - - 60"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(limits(appleSiliconDisplays(fixture(c.file))), c.expected) << c.file;
  }
}

TEST(IntelDisplays, KnowNoChipLimitOrRefreshRate) {
  EXPECT_EQ(limits(intelDisplays(fixture("intel-builtin-and-external.xml"))),
            (std::vector<std::string>{"49414 - - -", "16566 - - -"}));
}

TEST(Discovery, UnreadableOrEmptyListingsAndTheOtherMacsListingGiveNoDisplays) {
  const std::vector<std::pair<const char*, std::string>> listings = {
      {"empty output", ""},
      {"empty array", fixture("empty-array.xml")},
      {"truncated", fixture("truncated.xml")},
      {"ioreg -l text", "+-o Root  <class IORegistryEntry, id 0x100000100, retain 30>\n"},
  };
  for (const auto& [what, text] : listings) {
    EXPECT_TRUE(intelDisplays(text).empty()) << what;
    EXPECT_TRUE(appleSiliconDisplays(text).empty()) << what;
  }
  EXPECT_TRUE(intelDisplays(fixture("apple-silicon-laptop.xml")).empty());
  EXPECT_TRUE(appleSiliconDisplays(fixture("intel-builtin-and-external.xml")).empty());
}

TEST(Discovery, PickerOrderKeepsRegistryOrderWithinExternalsAndPanels) {
  auto make = [](std::vector<bool> builtIn) {
    std::vector<Display> displays(builtIn.size());
    for (std::size_t i = 0; i < builtIn.size(); ++i) displays[i].builtIn = builtIn[i];
    return displays;
  };
  struct Case {
    std::vector<bool> builtIn;
    std::vector<std::size_t> order;
    std::optional<std::size_t> startup;
  };
  const std::vector<Case> cases = {
      {{}, {}, std::nullopt},
      {{true}, {0}, 0},
      {{true, true}, {0, 1}, 0},
      {{false, true, false, true}, {0, 2, 1, 3}, 0},
      {{true, false, true, false}, {1, 3, 0, 2}, 1},
  };
  for (const Case& c : cases) {
    const auto displays = make(c.builtIn);
    EXPECT_EQ(pickerOrder(displays), c.order);
    EXPECT_EQ(startupChoice(displays), c.startup);
  }
}

TEST(Discovery, FallbackNameAndIdHex) {
  EXPECT_EQ(fallbackName(0x10ac, 0x4073), "DEL 4073");
  EXPECT_EQ(fallbackName(0x0610, 0), "APP 0");
  EXPECT_EQ(fallbackName(0, 0xffff), "0 ffff");  // no letters in the vendor ID
  EXPECT_EQ(idHex(0x5e3), "5e3");
  EXPECT_EQ(idHex(0xffffffff), "ffffffff");
}

}  // namespace
}  // namespace crispen::displays
