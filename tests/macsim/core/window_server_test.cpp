// macsim's window server by a table: system version x folder x file content
// x chip x chosen mode -> the HiDPI modes offered and the mode that runs;
// and its result read back as the launcher keeps it.
#include "window_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "macsim_test_util.h"

namespace crispen::testkit {
namespace {

using macsim::OfferedMode;
using macsim::OverrideUse;
using macsim::PixelSize;

constexpr const char* kLibrary = "/Library/Displays/Contents/Resources/Overrides";
constexpr const char* kSystem = "/System/Library/Displays/Contents/Resources/Overrides";

std::string base64(const std::string& b) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < b.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(b[i]) << 16;
    if (i + 1 < b.size()) n |= static_cast<unsigned char>(b[i + 1]) << 8;
    if (i + 2 < b.size()) n |= static_cast<unsigned char>(b[i + 2]);
    out += t[n >> 18 & 63];
    out += t[n >> 12 & 63];
    out += i + 1 < b.size() ? t[n >> 6 & 63] : '=';
    out += i + 2 < b.size() ? t[n & 63] : '=';
  }
  return out;
}

std::string be32(unsigned v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xff),
          static_cast<char>(v >> 8 & 0xff), static_cast<char>(v & 0xff)};
}

// A HiDPI scale-resolution record of a backing size.
std::string hidpi(unsigned w, unsigned h) {
  return be32(w) + be32(h) + std::string("\x00\x00\x00\x01\x00\x20\x00\x00", 8);
}

// An override file as the program writes one: the IDs, optionally
// DisplayPixelDimensions, the records.
std::string overrideFile(const std::vector<std::string>& records, bool pixelDimensions) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "\t<key>DisplayProductID</key>\n\t<integer>23312</integer>\n"
      "\t<key>DisplayVendorID</key>\n\t<integer>7789</integer>\n";
  if (pixelDimensions) {
    x += "\t<key>DisplayPixelDimensions</key>\n\t<data>" + base64(be32(3840) + be32(2160)) +
         "</data>\n";
  }
  x += "\t<key>scale-resolutions</key>\n\t<array>\n";
  for (const auto& r : records) x += "\t\t<data>" + base64(r) + "</data>\n";
  return x + "\t</array>\n</dict>\n</plist>\n";
}

// A Mac with one display of 3840x2160, IDs 1e6d:5b10 (the LG 4K's EDID on
// Intel, its attributes on Apple Silicon).
macsim::Host mac(const char* version, bool apple, std::optional<macsim::ChipLimit> limit,
                 std::optional<PixelSize> chosen, unsigned refresh = 60) {
  macsim::Host h;
  h.productVersion = version;
  h.architecture = apple ? macsim::Architecture::appleSilicon : macsim::Architecture::intel;
  h.chipLimit = limit;
  macsim::Display d;
  d.edidPath = std::string(CRISPEN_FIXTURES) + "/edid/GSM-5b10-384.bin";
  d.appleSilicon = apple;
  d.manufacturer = "GSM";
  d.name = "LG UltraFine";
  d.legacyId = 0x1e6d;
  d.product = 0x5b10;
  d.nativeWidth = 3840;
  d.nativeHeight = 2160;
  d.refresh = refresh;
  d.chosenLooksLike = chosen;
  h.displays.push_back(d);
  return h;
}

macsim::MacFileReader reader(std::map<std::string, std::string> files) {
  return [files](const std::string& path) -> std::optional<std::string> {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
}

std::string at(const char* folder) {
  return std::string(folder) + "/DisplayVendorID-1e6d/DisplayProductID-5b10";
}

std::vector<PixelSize> hidpiLooks(const macsim::DisplayModes& m) {
  std::vector<PixelSize> out;
  for (const OfferedMode& o : m.offered) {
    if (o.hidpi()) out.push_back(o.looksLike);
  }
  return out;
}

std::string sizes(const std::vector<PixelSize>& v) {
  std::string s;
  for (const auto& p : v) s += std::to_string(p.width) + "x" + std::to_string(p.height) + " ";
  return s;
}

const macsim::ChipLimit kM1{false, {6144}};
const macsim::ChipLimit kM4{true, {6720, 7680, 7680, 7680}};
const std::string k1080 = hidpi(3840, 2160), k1440 = hidpi(5120, 2880);

TEST(WindowServer, OffersTheRecordsWhereTheSystemReadsThemAndRunsTheChosenMode) {
  struct Case {
    const char* what;
    const char* version;
    bool apple;
    std::optional<macsim::ChipLimit> limit;
    std::map<std::string, std::string> files;
    std::optional<PixelSize> chosen;
    OverrideUse use;
    std::vector<PixelSize> offered;  // HiDPI looks-like sizes
    PixelSize current;               // looks-like
    bool currentHidpi;
  };
  const PixelSize s1080{1920, 1080}, s1440{2560, 1440}, native{3840, 2160};
  const std::string both = overrideFile({k1080, k1440}, false);
  const std::string bothDpd = overrideFile({k1080, k1440}, true);
  const Case cases[] = {
      {"10.14 reads /System",
       "10.14.6",
       false,
       {},
       {{at(kSystem), both}},
       s1080,
       OverrideUse::used,
       {s1080, s1440},
       s1080,
       true},
      {"10.14 never reads /Library",
       "10.14.6",
       false,
       {},
       {{at(kLibrary), both}},
       s1080,
       OverrideUse::none,
       {},
       native,
       false},
      {"10.15 reads /System only too",
       "10.15.7",
       false,
       {},
       {{at(kLibrary), both}},
       s1080,
       OverrideUse::none,
       {},
       native,
       false},
      {"11 reads /Library",
       "11.7.10",
       false,
       {},
       {{at(kLibrary), both}},
       s1440,
       OverrideUse::used,
       {s1080, s1440},
       s1440,
       true},
      {"11 still reads /System",
       "11.7.10",
       false,
       {},
       {{at(kSystem), both}},
       s1080,
       OverrideUse::used,
       {s1080, s1440},
       s1080,
       true},
      {"11: /Library before /System",
       "11.7.10",
       false,
       {},
       {{at(kLibrary), overrideFile({k1440}, false)}, {at(kSystem), both}},
       s1080,
       OverrideUse::used,
       {s1440},
       native,
       false},
      {"native chosen",
       "10.14.6",
       false,
       {},
       {{at(kSystem), both}},
       {},
       OverrideUse::used,
       {s1080, s1440},
       native,
       false},
      {"a mode no record offers",
       "10.14.6",
       false,
       {},
       {{at(kSystem), both}},
       PixelSize{1600, 900},
       OverrideUse::used,
       {s1080, s1440},
       native,
       false},
      {"damaged: no property list",
       "10.14.6",
       false,
       {},
       {{at(kSystem), "<plist><dict>"}},
       s1080,
       OverrideUse::damaged,
       {},
       native,
       false},
      {"damaged: an array at the top",
       "11.7.10",
       false,
       {},
       {{at(kLibrary), "<plist version=\"1.0\"><array/></plist>"}},
       s1080,
       OverrideUse::damaged,
       {},
       native,
       false},
      {"records not marked HiDPI are not HiDPI modes",
       "10.14.6",
       false,
       {},
       {{at(kSystem), overrideFile({be32(3840) + be32(2160), k1440.substr(0, 12)}, false)}},
       s1080,
       OverrideUse::used,
       {},
       native,
       false},
      {"Apple Silicon with DisplayPixelDimensions",
       "15.1",
       true,
       {},
       {{at(kLibrary), bothDpd}},
       s1440,
       OverrideUse::used,
       {s1080, s1440},
       s1440,
       true},
      {"Apple Silicon without it",
       "15.1",
       true,
       {},
       {{at(kLibrary), both}},
       s1080,
       OverrideUse::ineffective,
       {},
       native,
       false},
      {"Apple Silicon before 12.4",
       "12.3",
       true,
       {},
       {{at(kLibrary), bothDpd}},
       s1080,
       OverrideUse::ineffective,
       {},
       native,
       false},
      {"Apple Silicon 12.4",
       "12.4",
       true,
       {},
       {{at(kLibrary), bothDpd}},
       s1080,
       OverrideUse::used,
       {s1080, s1440},
       s1080,
       true},
      {"Apple Silicon ignores /System",
       "15.1",
       true,
       {},
       {{at(kSystem), bothDpd}},
       s1080,
       OverrideUse::ineffective,
       {},
       native,
       false},
      {"Apple Silicon: never at or above native",
       "15.1",
       true,
       {},
       {{at(kLibrary),
         overrideFile({hidpi(7680, 4320), hidpi(8000, 4500), hidpi(7680, 4318)}, true)}},
       PixelSize{3840, 2159},
       OverrideUse::used,
       {PixelSize{3840, 2159}},
       PixelSize{3840, 2159},
       true},
      {"M1: 6144 wide at most",
       "15.1",
       true,
       kM1,
       {{at(kLibrary), overrideFile({hidpi(5120, 2880), hidpi(6400, 3600)}, true)}},
       PixelSize{3200, 1800},
       OverrideUse::used,
       {s1440},
       native,
       false},
      {"M1: the mode that fits runs",
       "15.1",
       true,
       kM1,
       {{at(kLibrary), overrideFile({hidpi(5120, 2880), hidpi(6144, 3456)}, true)}},
       PixelSize{3072, 1728},
       OverrideUse::used,
       {s1440, PixelSize{3072, 1728}},
       PixelSize{3072, 1728},
       true},
      {"M4: the first pipe's width",
       "26.0",
       true,
       kM4,
       {{at(kLibrary), overrideFile({hidpi(6720, 3780), hidpi(7040, 3960)}, true)}},
       PixelSize{3360, 1890},
       OverrideUse::used,
       {PixelSize{3360, 1890}},
       PixelSize{3360, 1890},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto modes =
        macsim::bootWindowServer(mac(c.version, c.apple, c.limit, c.chosen), reader(c.files));
    ASSERT_EQ(modes.size(), 1u);
    const macsim::DisplayModes& m = modes[0];
    EXPECT_EQ(m.use, c.use);
    EXPECT_EQ(sizes(hidpiLooks(m)), sizes(c.offered));
    EXPECT_EQ(sizes({m.current.looksLike}), sizes({c.current}));
    EXPECT_EQ(m.current.hidpi(), c.currentHidpi);
    // The native mode always comes first, drawn at its own size.
    EXPECT_EQ(m.offered.front(), (OfferedMode{native, native}));
  }
}

TEST(WindowServer, LowerModesKeepTheAspectRatioAndDuplicatesAreOfferedOnce) {
  const auto modes = macsim::bootWindowServer(
      mac("10.14.6", false, {}, {}), reader({{at(kSystem), overrideFile({k1080, k1080}, false)}}));
  std::vector<std::string> all;
  for (const OfferedMode& o : modes[0].offered) {
    all.push_back(sizes({o.looksLike}) + sizes({o.backing}));
    EXPECT_EQ(static_cast<unsigned long long>(o.looksLike.width) * 9, o.looksLike.height * 16ULL);
  }
  EXPECT_EQ(std::count(all.begin(), all.end(), "1920x1080 3840x2160 "), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "1920x1080 1920x1080 "), 1);
}

TEST(WindowServer, HidpiRunsAt60HzOn15WhereTheDisplayDoesMore) {
  const std::string file = overrideFile({k1080}, true);
  for (const auto& [version, refresh, chosen, expected] :
       std::vector<std::tuple<const char*, unsigned, bool, unsigned>>{{"15.1", 144, true, 60},
                                                                      {"15.1", 144, false, 144},
                                                                      {"14.5", 144, true, 144},
                                                                      {"15.1", 100, true, 100}}) {
    SCOPED_TRACE(std::string(version) + " " + std::to_string(refresh));
    const auto chosenSize = chosen ? std::optional<PixelSize>(PixelSize{1920, 1080}) : std::nullopt;
    const auto modes = macsim::bootWindowServer(mac(version, true, {}, chosenSize, refresh),
                                                reader({{at(kLibrary), file}}));
    EXPECT_EQ(modes[0].current.hidpi(), chosen);
    EXPECT_EQ(modes[0].refresh, expected);
  }
}

TEST(WindowServer, TheKeptResultReadsBackAndOddTextIsRefused) {
  const macsim::Host host = mac("15.1", true, kM1, PixelSize{1920, 1080});
  const auto modes =
      macsim::bootWindowServer(host, reader({{at(kLibrary), overrideFile({k1080}, true)}}));
  const std::string text = macsim::formatModes(host, modes);
  EXPECT_NE(text.find("display 1 LG UltraFine\noverride " + at(kLibrary) +
                      " used\noffered 3840x2160 3840x2160\n"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find("offered 1920x1080 3840x2160 HiDPI\ncurrent 1920x1080 3840x2160 HiDPI 60Hz\n"),
      std::string::npos)
      << text;
  const auto back = macsim::parseModes(text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ((*back)[0].offered, modes[0].offered);
  EXPECT_EQ((*back)[0].current, modes[0].current);
  EXPECT_EQ((*back)[0].refresh, 60u);
  EXPECT_EQ((*back)[0].use, OverrideUse::used);
  EXPECT_EQ((*back)[0].overrideFile, at(kLibrary));
  for (const char* bad : {"offered 1x1 1x1\n", "display 1 X\noffered 1x1\ncurrent 1x1 1x1 60Hz\n",
                          "display 1 X\noffered 1x1 1x1\n", "display 1 X\nwhat 1x1 1x1\n"}) {
    EXPECT_FALSE(macsim::parseModes(bad)) << bad;
  }
}

}  // namespace
}  // namespace crispen::testkit
