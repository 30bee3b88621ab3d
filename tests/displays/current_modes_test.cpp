// The reader of `system_profiler SPDisplaysDataType -json`: the output of
// every shipped host's stand-in (macsim's system_profiler after a start
// with and without HiDPI in use), and malformed text.
#include "displays/current_modes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "host.h"
#include "system_profiler.h"
#include "window_server.h"

namespace crispen::displays {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kJson = {"SPDisplaysDataType", "-json"};

std::vector<macsim::DisplayModes> noOverrides(const macsim::Host& h) {
  return macsim::bootWindowServer(h, [](const std::string&) { return std::nullopt; });
}

TEST(CurrentModes, EveryShippedHostsSystemProfilerReadsAsItsDisplays) {
  int withJson = 0;
  for (const auto& e : fs::directory_iterator(MACSIM_HOSTS)) {
    if (e.path().extension() != ".host") continue;
    SCOPED_TRACE(e.path().filename().string());
    std::string error;
    const auto host = macsim::loadHost(e.path().string(), &error);
    ASSERT_TRUE(host) << error;
    const auto modes = macsim::bootWindowServer(*host, macsim::diskReader("/nonexistent"));
    const macsim::ToolRun run = macsim::runSystemProfiler(kJson, *host, modes);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<CurrentMode> read = currentModes(run.out);
    // Before 10.15 the tool has no -json and prints its text.
    if (host->majorVersion() == 10 && host->productVersion.rfind("10.15", 0) != 0) {
      EXPECT_TRUE(read.empty());
      continue;
    }
    ++withJson;
    ASSERT_EQ(read.size(), host->displays.size()) << run.out;
    for (std::size_t i = 0; i < read.size(); ++i) {
      const macsim::Display& d = host->displays[i];
      EXPECT_EQ(read[i].name, macsim::displayName(d));
      EXPECT_EQ(read[i].vendorId, macsim::overrideVendor(d));
      EXPECT_EQ(read[i].productId, macsim::overrideProduct(d));
      const macsim::PixelSize native = macsim::nativeSize(d);
      EXPECT_EQ(read[i].backing, (Size{native.width, native.height}));
      EXPECT_EQ(read[i].looksLike, read[i].backing);
      EXPECT_EQ(read[i].refreshHz, static_cast<double>(d.refresh));
      EXPECT_EQ(read[i].mainDisplay, i == 0);
      EXPECT_FALSE(hidpiInUse(read[i]));
    }
  }
  EXPECT_GE(withJson, 5);
}

TEST(CurrentModes, AHidpiModeAfterTheRestartIsInUse) {
  std::string error;
  auto host = macsim::loadHost(std::string(MACSIM_HOSTS) + "/sonoma.host", &error);
  ASSERT_TRUE(host) << error;
  auto modes = noOverrides(*host);
  // The Samsung 4K in the mode that looks like 1920x1080, the ASUS scaled
  // down without HiDPI.
  modes[1].current = {{1920, 1080}, {3840, 2160}};
  modes[1].refresh = 60;
  modes[2].current = {{1920, 1080}, {1920, 1080}};
  const auto read = currentModes(macsim::runSystemProfiler(kJson, *host, modes).out);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1].vendorId, 0x4c2du);
  EXPECT_EQ(read[1].productId, 0x7256u);
  EXPECT_EQ(read[1].backing, (Size{3840, 2160}));
  EXPECT_EQ(read[1].looksLike, (Size{1920, 1080}));
  EXPECT_EQ(read[1].refreshHz, 60.0);
  EXPECT_TRUE(hidpiInUse(read[1]));
  EXPECT_FALSE(hidpiInUse(read[2]));
  EXPECT_FALSE(read[1].mainDisplay);
}

std::string oneDisplay(const std::map<std::string, std::string>& replaced) {
  std::map<std::string, std::string> v = {{"_name", "\"LG\""},
                                          {"_spdisplays_display-vendor-id", "\"1e6d\""},
                                          {"_spdisplays_display-product-id", "\"5b10\""},
                                          {"_spdisplays_pixels", "\"3840 x 2160\""},
                                          {"_spdisplays_resolution", "\"1920 x 1080 @ 59.94Hz\""},
                                          {"spdisplays_main", "\"spdisplays_yes\""}};
  for (const auto& [k, x] : replaced) {
    if (x.empty()) {
      v.erase(k);
    } else {
      v[k] = x;
    }
  }
  std::string body;
  for (const auto& [k, x] : v) body += (body.empty() ? "\"" : ", \"") + k + "\" : " + x;
  return "{\"SPDisplaysDataType\" : [{\"_name\" : \"GPU\", \"spdisplays_ndrvs\" : [{" + body +
         "}]}]}";
}

TEST(CurrentModes, FieldVariantsThatRead) {
  struct Case {
    std::map<std::string, std::string> replaced;
    Size looks;
    std::optional<double> hz;
    bool main;
  };
  const Case cases[] = {
      {{}, {1920, 1080}, 59.94, true},
      {{{"_spdisplays_resolution", "\"2560 x 1440\""}}, {2560, 1440}, std::nullopt, true},
      {{{"_spdisplays_resolution", "\"1920 x 1080 @ 60 Hz\""}}, {1920, 1080}, 60.0, true},
      {{{"spdisplays_main", ""}}, {1920, 1080}, 59.94, false},
      {{{"spdisplays_main", "\"spdisplays_no\""}}, {1920, 1080}, 59.94, false},
      {{{"_spdisplays_display-vendor-id", "\"0x1E6D\""}}, {1920, 1080}, 59.94, true},
  };
  for (const Case& c : cases) {
    const std::string json = oneDisplay(c.replaced);
    SCOPED_TRACE(json);
    const auto read = currentModes(json);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "LG");
    EXPECT_EQ(read[0].vendorId, 0x1e6du);
    EXPECT_EQ(read[0].looksLike, c.looks);
    EXPECT_EQ(read[0].refreshHz, c.hz);
    EXPECT_EQ(read[0].mainDisplay, c.main);
  }
}

TEST(CurrentModes, MalformedTextGivesNoRecords) {
  const std::string bad[] = {
      "",
      "Graphics/Displays:\n\n    Apple M1:\n",
      "{",
      "[]",
      "{\"SPDisplaysDataType\" : {}}",
      "{\"SPDisplaysDataType\" : [1, \"x\", {\"spdisplays_ndrvs\" : {}}]}",
      "{\"SPDisplaysDataType\" : [{\"spdisplays_ndrvs\" : [1, [], null]}]}",
      oneDisplay({{"_spdisplays_pixels", ""}}),
      oneDisplay({{"_name", "7"}}),
      oneDisplay({{"_spdisplays_display-vendor-id", "7789"}}),
      oneDisplay({{"_spdisplays_display-vendor-id", "\"GSM\""}}),
      oneDisplay({{"_spdisplays_display-product-id", "\"123456789\""}}),
      oneDisplay({{"_spdisplays_pixels", "\"3840x2160\""}}),
      oneDisplay({{"_spdisplays_pixels", "\"0 x 2160\""}}),
      oneDisplay({{"_spdisplays_pixels", "\"99999999999 x 2160\""}}),
      oneDisplay({{"_spdisplays_pixels", "\"3840 x 2160 Retina\""}}),
      oneDisplay({{"_spdisplays_resolution", "\"1920 x 1080 @ fastHz\""}}),
      oneDisplay({{"_spdisplays_resolution", "\"1920 x 1080 @ 60.Hz\""}}),
      oneDisplay({{"_spdisplays_resolution", "\"1920 x 1080 @ 60.00\""}}),
      oneDisplay({}).substr(0, 60),
      "{\"SPDisplaysDataType\" : [{\"spdisplays_ndrvs\" : [{\"_name\" : \"\xff\xfe\"}]}]}",
      std::string(100000, '['),
  };
  for (const std::string& text : bad) {
    EXPECT_TRUE(currentModes(text).empty()) << text.substr(0, 200);
  }
}

TEST(CurrentModes, HidpiIsExactlyTwiceInBothDirections) {
  const auto mode = [](Size backing, Size looks) {
    CurrentMode m;
    m.backing = backing;
    m.looksLike = looks;
    return hidpiInUse(m);
  };
  EXPECT_TRUE(mode({3840, 2160}, {1920, 1080}));
  EXPECT_TRUE(mode({6144, 3456}, {3072, 1728}));
  EXPECT_FALSE(mode({3840, 2160}, {3840, 2160}));
  EXPECT_FALSE(mode({3840, 2160}, {1920, 1079}));
  EXPECT_FALSE(mode({5120, 2880}, {1920, 1080}));
}

}  // namespace
}  // namespace crispen::displays
