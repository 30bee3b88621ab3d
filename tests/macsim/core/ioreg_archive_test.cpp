// `ioreg -a` of every shipped host as the program reads it (the exact
// commands the display discovery runs), parsed by libplist; and the Apple
// Silicon text layout, the query options and the registry's size.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <optional>

#include "edid.h"
#include "host.h"
#include "ioreg_listing.h"
#include "macsim_test_util.h"
#include "plist_walk.h"
#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

const std::vector<std::string> kIntelQuery = {"-a", "-r", "-d", "1", "-c", "IODisplay"};
const std::vector<std::string> kAppleQuery = {"-a", "-r", "-d", "1", "-c", "IOMobileFramebuffer"};

macsim::Host shippedHost(const std::string& name) {
  std::string error;
  const auto h = macsim::loadHost(std::string(MACSIM_HOSTS) + "/" + name + ".host", &error);
  EXPECT_TRUE(h) << error;
  return h ? *h : macsim::Host{};
}

plist_t item(plist_t dict, const char* key) {
  return dict && plist_get_node_type(dict) == PLIST_DICT ? plist_dict_get_item(dict, key) : nullptr;
}
std::optional<uint64_t> integer(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_UINT) return std::nullopt;
  uint64_t v = 0;
  plist_get_uint_val(node, &v);
  return v;
}
std::string text(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_STRING) return "<none>";
  char* v = nullptr;
  plist_get_string_val(node, &v);
  std::string s = v ? v : "";
  free(v);
  return s;
}
std::string bytes(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_DATA) return {};
  char* v = nullptr;
  uint64_t n = 0;
  plist_get_data_val(node, &v, &n);
  std::string s(v ? v : "", n);
  free(v);
  return s;
}
std::vector<plist_t> items(plist_t array) {
  std::vector<plist_t> out;
  if (!array || plist_get_node_type(array) != PLIST_ARRAY) return out;
  for (uint32_t i = 0; i < plist_array_get_size(array); ++i) {
    out.push_back(plist_array_get_item(array, i));
  }
  return out;
}

struct Shown {
  unsigned vendor, product;  // legacy manufacturer ID on Apple Silicon
  unsigned width, height;    // native size (Apple Silicon)
  bool builtin;
  std::optional<uint32_t> serial;
};
struct HostCase {
  const char* host;
  bool apple;
  std::vector<Shown> displays;
};

const HostCase kShipped[] = {
    {"default", false, {{0x10ac, 0x4073, 0, 0, false, {}}}},
    {"catalina", false, {{0x9d1, 0x78a4, 0, 0, false, {}}}},
    {"sip-enabled", false, {{0x1e6d, 0x5b10, 0, 0, false, {}}}},
    {"two-displays", false, {{0x10ac, 0x4073, 0, 0, false, {}}, {0x5e3, 0x2360, 0, 0, false, {}}}},
    {"no-display", false, {}},
    {"bigsur-intel", false, {{0x410c, 0x8c3, 0, 0, false, {}}}},
    {"mojave-two",
     false,
     {{0x10ac, 0x4073, 0, 0, false, 16843009u}, {0x10ac, 0x4073, 0, 0, false, 33686018u}}},
    {"sonoma",
     true,
     {{0x610, 0xa050, 3024, 1964, true, 0u},
      {0x4c2d, 0x7256, 3840, 2160, false, {}},
      {0x6b3, 0x278d, 2560, 1440, false, {}}}},
    {"sequoia",
     true,
     {{0x1e6d, 0x5b10, 3840, 2160, false, {}}, {0x1e6d, 0x7750, 3440, 1440, false, 20221101u}}},
    {"tahoe", true, {{0x10ac, 0x40b6, 2560, 1440, false, {}}}},
    {"sequoia-m1", true, {{0x1e6d, 0x5b10, 3840, 2160, false, {}}}},
};

TEST(IoregArchive, EveryShippedHostListsItsDisplaysWithTheirIds) {
  for (const HostCase& c : kShipped) {
    SCOPED_TRACE(c.host);
    const macsim::Host h = shippedHost(c.host);
    const auto intel = macsim::runIoreg(kIntelQuery, h, 0);
    const auto apple = macsim::runIoreg(kAppleQuery, h, 0);
    ASSERT_EQ(intel.status, 0);
    ASSERT_EQ(apple.status, 0);
    // The other architecture's query, or a Mac without displays: nothing.
    EXPECT_EQ((c.apple ? intel : apple).out, "");
    const std::string& xml = c.apple ? apple.out : intel.out;
    if (c.displays.empty()) {
      EXPECT_EQ(xml, "");
      continue;
    }
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
                        "\"-//Apple//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                        "<plist version=\"1.0\">\n<array>\n\t<dict>\n\t\t<key>",
                        0),
              0u);
    const macsim::PlistPtr root = macsim::parsePlist(xml);
    ASSERT_TRUE(root);
    ASSERT_EQ(plist_get_node_type(root.get()), PLIST_ARRAY);
    std::vector<plist_t> shown;
    for (plist_t o : items(root.get())) {
      EXPECT_EQ(item(o, "IORegistryEntryChildren"), nullptr);  // -d 1
      EXPECT_NE(text(item(o, "IORegistryEntryName")), "<none>");
      if (!c.apple || item(o, "DisplayAttributes")) shown.push_back(o);
    }
    ASSERT_EQ(shown.size(), c.displays.size());
    if (c.apple) {
      // A framebuffer or two that drive nothing.
      EXPECT_GE(items(root.get()).size(), c.displays.size() + 1);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(i);
      const Shown& e = c.displays[i];
      plist_t o = shown[i];
      EXPECT_EQ(item(o, "DisplayVendorID") != nullptr, !c.apple);
      EXPECT_EQ(item(o, "IODisplayEDID") != nullptr, !c.apple);
      if (!c.apple) {
        EXPECT_EQ(text(item(o, "IOObjectClass")), "AppleDisplay");
        EXPECT_EQ(integer(item(o, "DisplayVendorID")), e.vendor);
        EXPECT_EQ(integer(item(o, "DisplayProductID")), e.product);
        const std::string edid = bytes(item(o, "IODisplayEDID"));
        ASSERT_GE(edid.size(), 128u);
        EXPECT_EQ(macsim::edidIds(edid).vendor, e.vendor);
        // The EDID is the file's; a serial of the host's is what the registry
        // reports beside it.
        EXPECT_EQ(edid, readFile(h.displays[i].edidPath));
        EXPECT_EQ(integer(item(o, "DisplaySerialNumber")),
                  e.serial ? *e.serial : macsim::edidSerial(edid));
        continue;
      }
      EXPECT_EQ(text(item(o, "IOObjectClass")), "IOMobileFramebufferShim");
      plist_t attributes = item(o, "DisplayAttributes");
      plist_t product = item(attributes, "ProductAttributes");
      EXPECT_EQ(integer(item(product, "LegacyManufacturerID")), e.vendor);
      EXPECT_EQ(integer(item(product, "ProductID")), e.product);
      EXPECT_EQ(text(item(product, "ManufacturerID")).size(), 3u);
      EXPECT_NE(text(item(product, "ProductName")), "<none>");
      EXPECT_NE(text(item(product, "AlphanumericSerialNumber")), "<none>");
      if (e.serial) {
        EXPECT_EQ(integer(item(product, "SerialNumber")), *e.serial);
      }
      for (const char* key : {"YearOfManufacture", "WeekOfManufacture"}) {
        EXPECT_TRUE(integer(item(product, key))) << key;
      }
      EXPECT_EQ(integer(item(attributes, "NativeFormatHorizontalPixels")), e.width);
      EXPECT_EQ(integer(item(attributes, "NativeFormatVerticalPixels")), e.height);
      for (const char* key :
           {"MaxHorizontalImageSize", "MaxVerticalImageSize", "MaximumRefreshRate"}) {
        EXPECT_TRUE(integer(item(attributes, key))) << key;
      }
      const std::string uuid = text(item(o, "EDID UUID"));
      char head[16];
      std::snprintf(head, sizeof head, "%02X%02X", e.vendor >> 8, e.vendor & 0xff);
      EXPECT_EQ(uuid.rfind(head, 0), 0u) << uuid;
      EXPECT_EQ(uuid.substr(8, 11), "-0000-0000-") << uuid;
      EXPECT_EQ(item(o, "BacklightMatching") != nullptr, e.builtin);
      EXPECT_EQ(item(o, "BLNitsCap") != nullptr, e.builtin);
    }
  }
}

TEST(IoregArchive, EdidUuidIsTheModelsBytes) {
  // GBT's 4K monitor as the reports show it, and a fixture's own bytes.
  std::string gbt(128, '\0');
  const unsigned char head[] = {0x1c, 0x54, 0x00, 0x28};
  const unsigned char tail[] = {0x30, 0x20, 0x01, 0x04, 0xc5, 0x3f, 0x24, 0x78};
  for (int i = 0; i < 4; ++i) gbt[8 + i] = static_cast<char>(head[i]);
  for (int i = 0; i < 4; ++i) gbt[12 + i] = '\x7f';  // the serial is left out
  for (int i = 0; i < 8; ++i) gbt[16 + i] = static_cast<char>(tail[i]);
  EXPECT_EQ(macsim::edidUuid(gbt), "1C540028-0000-0000-3020-0104C53F2478");
  const std::string del = fixture("edid/DEL-4073-128.bin");
  EXPECT_EQ(macsim::edidUuid(del).substr(0, 8), "10AC7340");
}

TEST(IoregArchive, WithoutDepthLimitChildrenAreNestedAndOptionsSelect) {
  const macsim::Host h = shippedHost("sonoma");
  const auto all = macsim::runIoreg({"-a", "-r", "-c", "IOMobileFramebuffer"}, h, 0);
  const macsim::PlistPtr root = macsim::parsePlist(all.out);
  ASSERT_TRUE(root);
  for (plist_t o : items(root.get())) {
    const auto children = items(item(o, "IORegistryEntryChildren"));
    ASSERT_FALSE(children.empty());
    EXPECT_NE(text(item(children[0], "IOObjectClass")), "<none>");
  }
  struct Case {
    std::vector<std::string> args;
    std::size_t objects;
  };
  const Case cases[] = {
      {{"-a", "-r", "-d", "1", "-k", "BLNitsCap"}, 1},
      {{"-a", "-r", "-d", "1", "-k", "DisplayAttributes"}, 3},
      {{"-a", "-r", "-d", "1", "-n", "disp0"}, 1},
      {{"-a", "-r", "-d", "1", "-n", "disp0@A8000000"}, 1},
      {{"-rad1", "-c", "IOMobileFramebufferShim"}, 5},
      {{"-a", "-r", "-d", "1", "-c", "IOMobileFramebuffer", "-k", "BLNitsCap"}, 1},
      {{"-a", "-r", "-d", "1", "-c", "AppleCLCD2"}, 0},
      {{"-a", "-r", "-d", "1", "-c", "IODisplay"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 1]);
    const auto r = macsim::runIoreg(c.args, h, 0);
    EXPECT_EQ(r.status, 0);
    if (c.objects == 0) {
      EXPECT_EQ(r.out, "");
      continue;
    }
    const macsim::PlistPtr p = macsim::parsePlist(r.out);
    EXPECT_EQ(items(p.get()).size(), c.objects);
  }
  // Without -r the root's dictionary, the whole tree below it.
  const auto whole = macsim::runIoreg({"-a", "-d", "2"}, h, 0);
  const macsim::PlistPtr p = macsim::parsePlist(whole.out);
  ASSERT_TRUE(p);
  EXPECT_EQ(text(item(p.get(), "IORegistryEntryName")), "Root");
  EXPECT_EQ(items(item(p.get(), "IORegistryEntryChildren")).size(), 2u);
  for (const auto& bad : std::vector<std::vector<std::string>>{{"-c"}, {"-d", "x"}, {"-q"}}) {
    EXPECT_EQ(macsim::runIoreg(bad, h, 0).status, 1);
  }
}

TEST(IoregArchive, ClassesDeriveAsTheRegistrysDo) {
  const struct {
    const char* cls;
    const char* wanted;
    bool derives;
  } cases[] = {{"AppleDisplay", "IODisplay", true},
               {"AppleBacklightDisplay", "IODisplay", true},
               {"IOMobileFramebufferShim", "IOMobileFramebuffer", true},
               {"AppleCLCD2", "IOMobileFramebuffer", true},
               {"IOMobileFramebufferShim", "IODisplay", false},
               {"AppleDisplay", "IOMobileFramebuffer", false},
               {"IODisplay", "AppleDisplay", false},
               {"IOPCIDevice", "IOService", true},
               {"IORegistryEntry", "IOService", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(macsim::derivesFrom(c.cls, c.wanted), c.derives) << c.cls << " " << c.wanted;
  }
}

TEST(IoregText, AppleSiliconFramebuffersInTheRealLayout) {
  macsim::Host h = shippedHost("sonoma");
  h.registrySize = 0;
  const auto run = macsim::runIoreg({"-l"}, h, 0);
  ASSERT_EQ(run.status, 0);
  for (const char* absent : {"DisplayVendorID", "DisplayProductID", "IODisplayEDID"}) {
    EXPECT_TRUE(linesWith(run.out, absent).empty()) << absent;
  }
  EXPECT_EQ(linesWith(run.out, "<class IOMobileFramebufferShim, id 0x").size(), 5u);
  const auto objects = linesWith(run.out, "+-o disp0@A8000000  <class IOMobileFramebufferShim");
  ASSERT_EQ(objects.size(), 1u);
  const auto attributes = linesWith(run.out, "\"DisplayAttributes\" = ");
  ASSERT_EQ(attributes.size(), 3u);
  // The built-in panel, known by its attributes alone; one line, no blanks
  // inside the braces.
  const std::string builtin = attributes[0].substr(attributes[0].find('"'));
  EXPECT_EQ(builtin,
            "\"DisplayAttributes\" = {\"ProductAttributes\"={\"ManufacturerID\"=\"APP\","
            "\"ProductID\"=41040,\"LegacyManufacturerID\"=1552,\"ProductName\"=\"Color LCD\","
            "\"SerialNumber\"=0,\"AlphanumericSerialNumber\"=\"\",\"YearOfManufacture\"=2022,"
            "\"WeekOfManufacture\"=1},\"NativeFormatHorizontalPixels\"=3024,"
            "\"NativeFormatVerticalPixels\"=1964,\"MaxHorizontalImageSize\"=30,"
            "\"MaxVerticalImageSize\"=19,\"MaximumRefreshRate\"=120,\"HasHDMILegacyEDID\"=No,"
            "\"Chromaticity\"={\"Red\"={\"X\"=42205,\"Y\"=21168},\"Green\"={\"X\"=17254,"
            "\"Y\"=45219},\"Blue\"={\"X\"=9863,\"Y\"=3538},\"White\"={\"X\"=20495,"
            "\"Y\"=21561}}}");
  // An external one from its EDID: the 4K Samsung.
  EXPECT_NE(attributes[1].find("{\"ProductAttributes\"={\"ManufacturerID\"=\"SAM\","
                               "\"ProductID\"=29270,\"LegacyManufacturerID\"=19501,"
                               "\"ProductName\"=\"Odyssey G8\","),
            std::string::npos);
  EXPECT_NE(attributes[1].find(",\"NativeFormatHorizontalPixels\"=3840,"
                               "\"NativeFormatVerticalPixels\"=2160,"),
            std::string::npos);
  // Property lines sit one level below their object's line.
  EXPECT_EQ(attributes[0].find('"'), objects[0].find('+') + 6);
  const auto uuid = linesWith(run.out, "\"EDID UUID\" = \"");
  ASSERT_EQ(uuid.size(), 3u);
  EXPECT_NE(uuid[1].find("\"EDID UUID\" = \"4C2D5672-0000-0000-"), std::string::npos);
  const auto backlight = linesWith(run.out, "\"BacklightMatching\" = ");
  ASSERT_EQ(backlight.size(), 1u);
  EXPECT_NE(backlight[0].find("= {\"IOPropertyMatch\"={\"backlight-control\"=Yes}}"),
            std::string::npos);
  EXPECT_EQ(linesWith(run.out, "\"BLNitsCap\" = 500").size(), 1u);
  EXPECT_EQ(linesWith(run.out, "\"external\" = No").size(), 1u);
}

// The chip's HiDPI limit on every framebuffer, flat (M1 to M3) or per pipe
// (M4), in the -a layout and the text one; none where the host states none.
TEST(IoregArchive, FramebuffersStateTheChipsLimitInBothLayouts) {
  struct Case {
    const char* host;
    const char* text;  // the property's line, from its name on
    std::vector<std::pair<const char*, uint64_t>> flat;
    std::vector<uint64_t> perPipe;
  };
  const Case cases[] = {
      {"sequoia-m1",
       "\"IOMFBMaxSrcPixels\" = {\"MaxSrcBufferWidth\"=16384,\"MaxSrcBufferHeight\"=16384,"
       "\"MaxSrcRectWidth\"=6144,\"MaxSrcRectTotal\"=21233664}",
       {{"MaxSrcRectWidth", 6144}, {"MaxSrcRectTotal", 6144u * 3456u}},
       {}},
      {"sequoia",
       "\"IOMFBMaxSrcPixels\" = {\"MaxSrcBufferWidth\"=16384,\"MaxSrcBufferHeight\"=16384,"
       "\"MaxSrcRectWidth\"=7680,\"MaxSrcRectTotal\"=33177600}",
       {{"MaxSrcRectWidth", 7680}, {"MaxSrcRectTotal", 7680u * 4320u}},
       {}},
      {"tahoe",
       "\"IOMFBMaxSrcPixels\" = {\"MaxSrcBufferWidth\"=16384,\"MaxSrcBufferHeight\"=16384,"
       "\"MaxSrcRectWidthForPipe\"=(6720,7680,7680,7680)}",
       {},
       {6720, 7680, 7680, 7680}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    macsim::Host h = shippedHost(c.host);
    h.registrySize = 0;
    const auto text = macsim::runIoreg({"-l"}, h, 0);
    const auto lines = linesWith(text.out, "\"IOMFBMaxSrcPixels\" = ");
    ASSERT_EQ(lines.size(), linesWith(text.out, "<class IOMobileFramebufferShim, id 0x").size());
    for (const auto& line : lines) EXPECT_EQ(line.substr(line.find('"')), c.text);
    const macsim::PlistPtr root = macsim::parsePlist(macsim::runIoreg(kAppleQuery, h, 0).out);
    ASSERT_TRUE(root);
    for (plist_t o : items(root.get())) {
      plist_t limit = item(o, "IOMFBMaxSrcPixels");
      ASSERT_TRUE(limit);
      for (const auto& [key, value] : c.flat) EXPECT_EQ(integer(item(limit, key)), value) << key;
      EXPECT_EQ(item(limit, "MaxSrcRectWidth") != nullptr, c.perPipe.empty());
      std::vector<uint64_t> pipes;
      for (plist_t v : items(item(limit, "MaxSrcRectWidthForPipe"))) {
        pipes.push_back(integer(v).value_or(0));
      }
      EXPECT_EQ(pipes, c.perPipe);
    }
  }
  macsim::Host none = shippedHost("sonoma");
  none.chipLimit.reset();
  none.registrySize = 0;
  EXPECT_TRUE(linesWith(macsim::runIoreg({"-l"}, none, 0).out, "IOMFBMaxSrcPixels").empty());
}

TEST(IoregText, RegistrySizeIsHonouredWithPlausibleObjects) {
  const macsim::Host intel = hostWith({{"DEL-4073-128.bin", 8}, {"AOC-2360-128.bin", 11}});
  const macsim::Host apple = shippedHost("sequoia");
  for (const macsim::Host* base : {&intel, &apple}) {
    for (std::size_t size :
         {std::size_t{200} << 10, std::size_t{1} << 20, macsim::kDefaultRegistrySize}) {
      SCOPED_TRACE(size);
      macsim::Host h = *base;
      h.registrySize = size;
      const auto run = macsim::runIoreg({"-l"}, h, 0);
      ASSERT_EQ(run.status, 0);
      EXPECT_NEAR(static_cast<double>(run.out.size()), static_cast<double>(size), size * 0.05);
      // Many objects of ordinary lines, not one giant one.
      std::size_t longest = 0, lines = 0;
      std::istringstream in(run.out);
      std::string line;
      while (std::getline(in, line)) {
        ++lines;
        if (line.find("IODisplayEDID") == std::string::npos &&
            line.find("DisplayAttributes") == std::string::npos) {
          longest = std::max(longest, line.size());
        }
      }
      EXPECT_GT(lines, size / 100);
      EXPECT_LT(longest, 400u);
      // What the program's probe greps for is still there once per display.
      const std::size_t vendorLines = linesWith(run.out, "DisplayVendorID").size();
      EXPECT_EQ(vendorLines, base == &intel ? 2u : 0u);
      EXPECT_EQ(linesWith(run.out, "\"DisplayAttributes\" = ").size(), base == &intel ? 0u : 2u);
    }
  }
  // A size below the bare registry's: no padding, nothing lost.
  macsim::Host small = intel;
  small.registrySize = 1000;
  EXPECT_EQ(linesWith(macsim::runIoreg({"-l"}, small, 0).out, "DisplayVendorID").size(), 2u);
}

}  // namespace
}  // namespace crispen::testkit
